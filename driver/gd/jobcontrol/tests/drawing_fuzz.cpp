// The drawing-record entries over any bytes: the input is a run of (entry selector, length - 4,
// record bytes), and each record goes to the entry its selector names on a rendering module that accepts
// every call and checks the point lists it is handed. No crash, no read outside a record.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "driver/gd/jobcontrol/DrawingState.h"
#include "driver/gd/jobcontrol/DsplContext.h"
#include "driver/gd/jobcontrol/HotFolderOutput.h"
#include "driver/gd/jobcontrol/kit/quiet_render.h"

using namespace kv::jobcontrol;

namespace {

class Sink : public JcQuietRender {
public:
    std::int32_t SetColour(void*, std::uint32_t, std::uint32_t) override { return 0; }
    std::int32_t SetBrush(void*, const void*, std::uint32_t) override { return 0; }
    std::int32_t SetRop(void*, std::uint32_t) override { return 0; }
    std::int32_t Rectangle(void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return 0; }
    std::int32_t RoundRect(void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                           std::int32_t) override
    {
        return 0;
    }
    std::int32_t Fill(void*, std::uint32_t) override { return 0; }
    std::int32_t Call(void*, std::uint16_t) override { return 0; }
    std::int32_t CallValue(void*, std::uint16_t, std::uint32_t) override { return 0; }
    std::int32_t CallXY(void*, std::uint16_t, std::int32_t, std::int32_t) override { return 0; }
    std::int32_t Points(void*, std::uint16_t ordinal, const std::int32_t* p, std::uint32_t n) override
    {
        // Every point handed over is read, as the module would.
        const std::uint32_t count = ordinal == 1203 || ordinal == 1207 ? n : ordinal == 1213 ? 2 : 5;
        volatile std::uint32_t sum = 0;
        for (std::uint32_t i = 0; i < 2 * count; ++i) sum = sum + static_cast<std::uint32_t>(p[i]);
        return 0;
    }
    std::int32_t Mask(void*, const void* desc, std::int32_t, std::int32_t) override
    {
        // The whole mask is read, as the module would.
        const auto* b = static_cast<const DsplBitmapDesc*>(desc);
        volatile std::uint8_t sum = 0;
        for (std::int32_t i = 0; i < b->rowBytes * b->height; ++i) sum = sum + b->bits.value[i];
        return 0;
    }
    std::int32_t Dashes(void*, const std::uint32_t* list, std::uint32_t n) override
    {
        volatile std::uint32_t sum = 0;
        for (std::uint32_t i = 0; i < n; ++i) sum = sum + list[i];
        return 0;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Sink sink;
    void* job = &sink;
    CDsplDrawing d(sink, job);
    d.SetResolution(720, 360);
    d.ResetPage();
    std::size_t at = 0;
    while (at + 2 <= size) {
        const std::uint8_t type = data[at];
        const std::size_t length = std::min<std::size_t>(data[at + 1] + 4u, size - at - 2);
        // Each record in a buffer of its own length, so a read past it is caught.
        std::vector<std::uint8_t> r(data + at + 2, data + at + 2 + length);
        r.shrink_to_fit();
        if (r.size() >= 4) {
            switch (type % 8) {
            case 0: d.SetPen(r.data(), r.size()); break;
            case 1: d.SetPattern(r.data(), r.size()); break;
            case 2: d.SetColor(r.data()); d.SetMapping(r.data()); break;
            case 3: d.BeginPath(r.data()); break;
            case 4: d.EndPath(r.data()); break;
            case 5: d.SetArea(r.data(), r.size()); break;
            case 6: d.DrawPrimitive(r.data(), r.size()); break;
            case 7:
                if (r[0] & 1) {
                    d.AreaOp(r.data(), r.size(), r[1], r[2]);
                    break;
                }
                [[fallthrough]];
            default: {
                const std::int32_t box[4] = {r[0], r[1], r[2] * 3, r[3] * 5};
                d.DrawBoxCore(box, 0x123456);
                d.CloseClipLevels();
                break;
            }
            }
        }
        at += 2 + length;
    }
    return 0;
}

// Image blocks from outside: any bytes as an image block (converted to 24 bits, palette
// expanded, analysed, lightened, its pixels taken for the rendering module from a source
// rectangle given by the first bytes, run-length codes expanded, enlarged as a brush pattern,
// read as a stamp picture's BMP file),
// and as an image record read, prepared and drawn through a drawing state over a quiet module.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "driver/gd/jobcontrol/DrawingState.h"
#include "driver/gd/jobcontrol/DsplContext.h"
#include "driver/gd/jobcontrol/ImageBits.h"
#include "driver/gd/jobcontrol/ImageData.h"
#include "driver/gd/jobcontrol/ImageRecord.h"
#include "driver/gd/jobcontrol/Stamps.h"
#include "driver/gd/jobcontrol/tests/quiet_render.h"

using namespace kv::jobcontrol;

namespace {

// A module that takes every image call (and reads the whole bitmap it is handed).
struct ImageModule : JcQuietRender {
    std::int32_t SetColour(void*, std::uint32_t, std::uint32_t) override { return 0; }
    std::int32_t SetBrush(void*, const void*, std::uint32_t) override { return 0; }
    std::int32_t SetRop(void*, std::uint32_t) override { return 0; }
    std::int32_t Rectangle(void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return 0; }
    std::int32_t CallValue(void*, std::uint16_t, std::uint32_t) override { return 0; }
    std::int32_t Palette(void*, const std::uint8_t* e, std::uint32_t n) override
    {
        volatile std::uint8_t last = e[4 * n - 1];
        (void)last;
        return 0;
    }
    std::int32_t Image(void*, const void* desc, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override
    {
        const auto* d = static_cast<const DsplBitmapDesc*>(desc);
        const std::size_t bytes = static_cast<std::size_t>(d->rowBytes) * static_cast<std::size_t>(d->height);
        if (bytes > 0) {
            volatile std::uint8_t last = d->bits.value[bytes - 1];
            (void)last;
        }
        return 0;
    }
};

// Drawing entries that hand images to a drawing state over that module.
struct ImageOnly : JcDrawEntries {
    ImageModule module;
    void* job = &module;
    CDsplDrawing drawing{module, job};
    std::int32_t DrawBoxCore(const std::int32_t*, std::uint32_t) override { return 1; }
    std::int32_t SetPen(const std::uint8_t*, std::size_t) override { return 1; }
    std::int32_t SetPattern(const std::uint8_t*, std::size_t) override { return 1; }
    std::int32_t SetColor(const std::uint8_t*) override { return 1; }
    std::int32_t SetMapping(const std::uint8_t*) override { return 1; }
    std::int32_t BeginPath(const std::uint8_t*) override { return 1; }
    std::int32_t EndPath(const std::uint8_t*) override { return 1; }
    std::int32_t SetArea(const std::uint8_t*, std::size_t) override { return 1; }
    std::int32_t DrawPrimitive(const std::uint8_t*, std::size_t) override { return 1; }
    std::int32_t AreaOp(const std::uint8_t*, std::size_t, std::int32_t, std::int32_t) override { return 1; }
    std::int32_t DrawImage(const std::uint8_t* r, std::size_t size, const std::uint8_t* block, std::size_t blockSize,
                           const std::uint8_t* source) override
    {
        return drawing.DrawImage(r, size, block, blockSize, source);
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4) return 0;
    // The first 4 bytes choose a small source rectangle; the rest is the block.
    const std::int32_t source[4] = {data[0] % 16, data[1] % 16, data[0] % 16 + 1 + data[2] % 64, data[1] % 16 + 1 + data[3] % 64};
    const std::uint8_t* b = data + 4;
    const std::size_t n = size - 4;
    JcConvertTo24(b, n);
    JcExpandPalette(b, n);
    JcImageSource(b, n, source);
    JcExpandRle(b, n, (data[0] & 1) ? 8 : 4, data[1] % 64, data[2] % 64, data[3] % 64);
    std::vector<std::uint8_t> brush = {0x62, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const std::uint32_t L = static_cast<std::uint32_t>(n);
    for (int i = 0; i < 4; ++i) brush.push_back(static_cast<std::uint8_t>(L >> (8 * i)));
    brush.insert(brush.end(), b, b + n);
    JcEnlargePattern(brush.data(), brush.size(), 2 + data[0] % 3);
    // The block as a stamp picture file (or resource), its record drawn like a recorded one.
    JcStampDescription stamp;
    stamp.scale = static_cast<std::int16_t>(data[1] % 120);
    stamp.position = data[2] % 10;
    stamp.density = data[3] % 101;
    stamp.flags = (data[0] & 4) ? 0x4 : 0;
    if (auto r = JcStampRecord(b, n, (data[0] & 8) != 0, stamp, 64, 48, false)) {
        JcImageHeader h;
        if (r->size() > 40 && JcReadImageHeader(r->data() + 40, r->size() - 40, &h)) {
            const std::int32_t whole[4] = {0, 0, static_cast<std::int32_t>(h.width % 128), static_cast<std::int32_t>(JcImageRows(h.height) % 128)};
            JcImageSource(r->data() + 40, r->size() - 40, whole);
        }
    }

    // The block in a page, as image data, and the whole input as an image record's bytes.
    JcJobWords words;
    std::vector<std::uint8_t> page(kPageHeaderSize);
    page.insert(page.end(), b, b + n);
    CRecordStore store(&words, nullptr);
    store.SetMemory(page.data(), static_cast<std::uint32_t>(n));
    CRecordStore* slot = &store;
    CImageData image(&slot, 0, L, false, CImageData::kExpandPalette, nullptr);
    image.Analyse(0xCC);
    image.Lighten(data[0] % 101, 0x123456, data[1] & 1);

    std::vector<std::uint8_t> recordPage(kPageHeaderSize);
    recordPage.insert(recordPage.end(), b, b + n);
    if (n > 0) recordPage[kPageHeaderSize] = (data[0] & 2) ? 0x42 : 0x41;
    CRecordStore records(&words, nullptr);
    records.SetMemory(recordPage.data(), static_cast<std::uint32_t>(n));
    CRecordStore* recordSlot = &records;
    JcRecordContext context;
    context.words = &words;
    context.pageWidth = context.pageHeight = context.drawableWidth = context.drawableHeight = 64;
    JcPoint origin{data[2] % 32, 0}, offset{};
    RecordRect target{0, 0, 64, 64}, band{0, 0, 64, 16};
    std::uint32_t flags = 0, tile = data[3] % 4;
    context.page = {&target, &band, &offset, &origin, &flags, &tile};
    if (data[3] & 0x10) words.m_dwRunFlags |= kRunPoster;
    context.posterTiles = 4;
    if (auto r = CreateRecord(&context, &recordSlot, 0)) {
        r->Prepare();
        // Source rectangles of giant extent are drawn as shipped (a buffer of up to 1 GiB): the
        // fuzz leaves them to the unit tests and keeps its runs fast.
        JcPlacement p;
        auto* image = static_cast<CImageRecord*>(r.get());
        if (!image->RecordPlacement(&p) || std::uint64_t(p.sw) * std::uint64_t(p.sh) < (1u << 20)) {
            ImageOnly out;
            out.drawing.ResetPage();
            r->Draw(out);
        }
    }
    return 0;
}

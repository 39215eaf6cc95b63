/*
 * Places one 64-row band into the preview image cell by cell, clipped to the width and height read
 * from the image and to its byte size. The band index alone fixes the target rows, so no state
 * passes from one call to the next. Unusable input returns 1 just as a copied band does, so a
 * caller cannot tell a dropped band from the result.
 */
#include "driver/gd/jobcontrol/PreviewBandOut.h"

#include <algorithm>
#include <cstring>

namespace kv::jobcontrol {

std::int32_t JCPPreviewBandOut(const JcPreviewBand& t, std::uint16_t index, const std::uint8_t* cells)
{
    if (t.image == nullptr || cells == nullptr || t.imageSize < 52 || t.bandCells <= 0 || t.stride <= 0) return 1;
    std::int32_t W, H;
    std::memcpy(&W, t.image + 4, 4);
    std::memcpy(&H, t.image + 8, 4);
    if (W <= 0 || H <= 0) return 1;
    // The top skip: rows on a portrait page, columns on the left of every row otherwise.
    std::int32_t rowSkip = 0, columnSkip = 0;
    if (t.skipTop) {
        // A resolution of 600 at scale 0.5 gives 600 * 42 * 0.5 / 360 = 35 rows or columns.
        const std::int32_t skip = static_cast<std::int32_t>(static_cast<float>(t.portrait ? t.resY : t.resX) * 42.0f *
                                                            t.scale / 360.0f);
        (t.portrait ? rowSkip : columnSkip) = std::max(0, skip);
    }
    const std::int32_t take = std::min(W - std::min(columnSkip, W), t.bandCells - std::min(columnSkip, t.bandCells));
    if (take <= 0) return 1;
    // A band whose rows would end beyond the image's bytes is dropped whole.
    const std::int64_t last = std::min<std::int64_t>(std::int64_t{index} * 64 + 63 - rowSkip, H - 1);
    if (last < 0) return 1;
    if (52 + static_cast<std::uint64_t>(last + 1) * static_cast<std::uint64_t>(W) * 4 > t.imageSize) return 1;
    for (std::int32_t r = 0; r < 64; ++r) {
        const std::int64_t row = std::int64_t{index} * 64 + r - rowSkip;   // the image row this band row lands on
        if (row < 0) continue;                                             // inside the skipped top
        if (row >= H) break;
        const std::uint64_t offset = static_cast<std::uint64_t>(row) * static_cast<std::uint64_t>(W) * 4;
        const std::uint64_t bytes = static_cast<std::uint64_t>(W) * 4;
        // With W and bandCells 100 and a skip of 10, take is 90: unmirrored, cells 10 to 99 go to
        // columns 0 to 89; mirrored, cell 99 goes to column 10 and cell 10 to column 99.
        std::uint8_t* out = t.image + 52 + offset + (t.mirror ? 4 * static_cast<std::uint64_t>(columnSkip) : 0);
        const std::uint8_t* in = cells + static_cast<std::size_t>(r) * static_cast<std::size_t>(t.stride) + 4 * static_cast<std::size_t>(columnSkip);
        for (std::int32_t x = 0; x < take; ++x) {
            const std::uint8_t* c = in + 4 * (t.mirror ? take - 1 - x : x);
            std::uint8_t* d = out + 4 * static_cast<std::size_t>(x);
            if (t.mirror && 4 * static_cast<std::uint64_t>(columnSkip + x) >= bytes) break;
            if (t.colour) {
                std::memcpy(d, c, 4);
            } else if (c[0] == 0 && c[1] == 0 && c[2] == 0) {
                // Pure black and white get a zero fourth byte; other greys keep the one they came
                // with.
                std::memset(d, 0, 4);
            } else if (c[0] == 255 && c[1] == 255 && c[2] == 255) {
                d[0] = d[1] = d[2] = 0xFF;
                d[3] = 0;
            } else {
                const std::uint8_t l = static_cast<std::uint8_t>((30 * c[0] + 59 * c[1] + 11 * c[2]) / 100);
                d[0] = d[1] = d[2] = l;
                d[3] = c[3];
            }
        }
    }
    return 1;
}

}  // namespace kv::jobcontrol

// Fuzz target: the BMP header of a page image as the band reader sees it, with a file size cut
// from the input; an accepted layout's bands must lie within the file.
#include "station/sdk/QRMImageBands.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8) return 0;
    uint64_t fileSize = 0;
    std::memcpy(&fileSize, data, sizeof(fileSize));
    data += 8;
    size -= 8;
    qrmimage::BmpLayout layout;
    if (!qrmimage::ParseBmp24(data, size, fileSize, &layout)) return 0;
    const int32_t band = qrmimage::BandRows(layout);
    if (band < 1 || band > layout.height) std::abort();
    for (int32_t top = 0; top < layout.height; top += band) {
        const int32_t rows = layout.height - top < band ? layout.height - top : band;
        const uint64_t at = qrmimage::BandOffset(layout, top, rows);
        if (at < layout.pixelOffset || at + static_cast<uint64_t>(rows) * layout.stride > fileSize) std::abort();
        if (top > 64 * band) break;  // the first bands and the last are enough
    }
    const uint64_t last = qrmimage::BandOffset(layout, layout.height - 1, 1);
    if (last + layout.stride > fileSize) std::abort();
    return 0;
}

#include "station/sdk/QRMImageBands.h"

#include <algorithm>
#include <cstring>

namespace qrmimage {
namespace {

uint32_t U16(const uint8_t* p) { return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8; }
uint32_t U32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}
int32_t S32(const uint8_t* p)
{
    const uint32_t u = U32(p);
    int32_t s;
    std::memcpy(&s, &u, sizeof(s));
    return s;
}

}  // namespace

bool ParseBmp24(const uint8_t* header, size_t size, uint64_t fileSize, BmpLayout* layout)
{
    if (header == nullptr || layout == nullptr || size < 14 + 40) return false;
    if (header[0] != 'B' || header[1] != 'M') return false;
    const uint32_t offset = U32(header + 10);
    const uint8_t* info = header + 14;
    const uint32_t infoSize = U32(info);
    if (infoSize != 40 && infoSize != 108 && infoSize != 124) return false;
    const int32_t width = S32(info + 4);
    const int32_t height = S32(info + 8);
    if (U16(info + 12) != 1 || U16(info + 14) != 24 || U32(info + 16) != 0 /* BI_RGB */) return false;
    if (width <= 0 || height == 0 || height == INT32_MIN) return false;
    const uint64_t stride = (static_cast<uint64_t>(width) * 3 + 3) & ~uint64_t{3};
    if (stride > 0x7FFFFFFFu) return false;
    const uint64_t rows = static_cast<uint64_t>(height < 0 ? -static_cast<int64_t>(height) : height);
    if (offset < 14 + infoSize || offset > fileSize) return false;
    if (stride * rows > fileSize - offset) return false;
    layout->width = width;
    layout->height = static_cast<int32_t>(rows);
    layout->bottomUp = height > 0;
    layout->pixelOffset = offset;
    layout->stride = static_cast<uint32_t>(stride);
    return true;
}

int32_t BandRows(const BmpLayout& layout)
{
    if (layout.stride == 0 || layout.height <= 0) return 0;
    const uint64_t fit = std::max<uint64_t>(1, kBandBytes / layout.stride);
    return static_cast<int32_t>(std::min<uint64_t>(fit, static_cast<uint64_t>(layout.height)));
}

uint64_t BandOffset(const BmpLayout& layout, int32_t top, int32_t rows)
{
    const uint64_t first = layout.bottomUp ? static_cast<uint64_t>(layout.height - top - rows) : static_cast<uint64_t>(top);
    return layout.pixelOffset + first * layout.stride;
}

}  // namespace qrmimage

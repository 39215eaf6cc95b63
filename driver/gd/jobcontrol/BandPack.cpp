#include "driver/gd/jobcontrol/BandPack.h"

#include <cstring>

namespace kv::jobcontrol {

namespace {

inline std::uint32_t Load(const std::uint8_t* p)
{
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void Store(std::uint8_t* p, std::uint32_t v) { std::memcpy(p, &v, 4); }

// Cell (r, g, b, x) as a little-endian word is x << 24 | b << 16 | g << 8 | r; its pixel is the
// bytes b, g, r.
inline std::uint32_t Pixel(std::uint32_t cell)
{
    return (cell >> 16 & 0xFF) | (cell & 0xFF00) | (cell & 0xFF) << 16;
}

// One row: four cells (16 bytes) become three words (12 bytes) at a time; every group is read
// before its output is written, and the output of a group never reaches past its input.
void PackRow(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width)
{
    std::uint32_t x = 0;
    for (; x + 4 <= width; x += 4, in += 16, out += 12) {
        const std::uint32_t a = Pixel(Load(in)), b = Pixel(Load(in + 4)), c = Pixel(Load(in + 8)), d = Pixel(Load(in + 12));
        Store(out, a | b << 24);
        Store(out + 4, b >> 8 | c << 16);
        Store(out + 8, c >> 16 | d << 8);
    }
    for (; x < width; ++x, in += 4, out += 3) {
        const std::uint8_t r = in[0], g = in[1], b = in[2];
        out[0] = b, out[1] = g, out[2] = r;
    }
}

}  // namespace

std::int32_t DsplPackBand(std::uint8_t* cells, std::uint32_t stride, std::uint32_t rows, std::uint32_t rowBytes4,
                          std::uint32_t rowPad)
{
    const std::uint32_t width = rowBytes4 / 4;
    const std::uint64_t outStride = std::uint64_t{width} * 3 + rowPad;
    if (cells == nullptr || rows == 0 || width == 0) return 1;
    if (outStride > stride || rowBytes4 > stride) return 0;
    for (std::uint32_t y = 0; y < rows; ++y)
        PackRow(cells + std::uint64_t{y} * stride, cells + y * outStride, width);
    return 1;
}

}  // namespace kv::jobcontrol

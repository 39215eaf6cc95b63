#include "driver/gd/bandout/pixel_filter.h"

#include <array>

namespace kv::bandout {

namespace {

using Table = std::array<std::uint8_t, 256>;

struct Range {
    int last;    // last index of the range
    int delta;   // value = i + delta (clamped at 0)
};

template <std::size_t N>
Table MakeTable(const Range (&ranges)[N])
{
    Table t{};
    int i = 0;
    for (const Range& r : ranges)
        for (; i <= r.last; ++i) {
            int v = i + r.delta;
            t[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        }
    t[0] = 0;
    t[255] = 255;
    return t;
}

const Table kV1B1 = MakeTable({Range{44, -5}, {166, -6}, {191, -5}, {210, -4}, {226, -3}, {240, -2}, {254, -1}, {255, 0}});
const Table kV1B2 = MakeTable({Range{0, 0}, {21, 8}, {44, 9}, {73, 10}, {143, 11}, {166, 10}, {180, 9}, {192, 8},
                               {201, 7}, {210, 6}, {218, 5}, {226, 4}, {233, 3}, {240, 2}, {247, 1}, {255, 0}});
const Table kV2B1 = MakeTable({Range{191, -3}, {226, -2}, {254, -1}, {255, 0}});
const Table kV2B2 = MakeTable({Range{0, 0}, {44, 4}, {166, 5}, {192, 4}, {210, 3}, {226, 2}, {240, 1}, {255, 0}});

int Enhance(const std::uint8_t* in, std::uint8_t* out, unsigned count, const Table& t1, const Table& t2)
{
    if (!in) return 513;
    if (!out) return 514;
    if (count == 0) return 515;
    for (unsigned i = 0; i < count; ++i) {
        const std::uint8_t* p = in + 4 * i;
        int b0 = p[0], b1 = p[1], b2 = p[2];
        const int d = 2 * b0 - b1 - b2;
        if (d > 0 && d <= 256) {
            b1 = (d * t1[static_cast<std::size_t>(b1)] + (256 - d) * b1) >> 8;
            b2 = ((256 - d) * b2 + d * t2[static_cast<std::size_t>(b2)]) >> 8;
        }
        const int h = (b0 + b1 + b2) / 3;
        const int k = h >= 64 ? -12 : h >= 16 ? -768 / h : -48;
        const auto adjust = [&](int x) {
            const int v = x + (k * (x - h)) / 256;
            return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
        };
        std::uint8_t* q = out + 4 * i;
        q[0] = adjust(b0);
        q[1] = adjust(b1);
        q[2] = adjust(b2);
        if (q != p) q[3] = p[3];
    }
    return 0;
}

void Pad(std::uint8_t* line, unsigned pixels, int group, std::uint8_t value)
{
    const unsigned g = static_cast<unsigned>(group);
    const unsigned n = g - pixels % g;
    for (unsigned i = 0; i < n; ++i) line[pixels + i] = value;
}

std::uint8_t Gray(int b0, int b1, int b2, int w0, int w1, int w2)
{
    if (b0 == 0 && b1 == 0 && b2 == 0) return 0;
    if (b0 == 255 && b1 == 255 && b2 == 255) return 255;
    return static_cast<std::uint8_t>((w1 * b1 + w2 * b2 + w0 * b0) / 100);
}

}  // namespace

int EnhancePixels1(const std::uint8_t* input, std::uint8_t* output, unsigned count)
{
    return Enhance(input, output, count, kV1B1, kV1B2);
}

int EnhancePixels2(const std::uint8_t* input, std::uint8_t* output, unsigned count)
{
    return Enhance(input, output, count, kV2B1, kV2B2);
}

void CPixelFilter::Enhance(std::uint8_t* line, unsigned pixels) const
{
    if (enhanceMode_ == 1) EnhancePixels1(line, line, pixels);
    else if (enhanceMode_ == 2) EnhancePixels2(line, line, pixels);
}

void CPixelFilter::Apply(std::uint8_t* line, unsigned pixels, std::uint8_t*) const { Enhance(line, pixels); }

void CPixelFilterGray3::Apply(std::uint8_t* line, unsigned pixels, std::uint8_t*) const
{
    if (!line) return;
    for (unsigned i = 0; i < pixels; ++i) {
        const std::uint8_t* p = line + 3 * i;
        line[i] = Gray(p[0], p[1], p[2], 11, 59, 30);
    }
    Pad(line, pixels, pixelGroup_, 0xFF);
}

void CPixelFilterGray4::Apply(std::uint8_t* line, unsigned pixels, std::uint8_t* side) const
{
    if (!line) return;
    for (unsigned i = 0; i < pixels; ++i) {
        const std::uint8_t* p = line + 4 * i;
        const std::uint8_t b3 = p[3];
        line[i] = Gray(p[0], p[1], p[2], 30, 59, 11);
        if (side) side[i] = b3;
    }
    Pad(line, pixels, pixelGroup_, 0xFF);
}

void CPixelFilterByte3::Apply(std::uint8_t* line, unsigned pixels, std::uint8_t*) const
{
    if (!line) return;
    for (unsigned i = 0; i < pixels; ++i) line[i] = line[4 * i + 3];
    Pad(line, pixels, pixelGroup_, 0x00);
}

std::unique_ptr<CPixelFilter> MakePixelFilter(int printType, int colourMode, bool grayOutput, int enhance,
                                              int pixelGroup)
{
    if (colourMode == 0 || grayOutput) {
        switch (printType) {
        case 7: return std::make_unique<CPixelFilterGray4>(pixelGroup);
        case 4: return std::make_unique<CPixelFilterByte3>(pixelGroup);
        case 2: return std::make_unique<CPixelFilterGray3>(pixelGroup);
        default: return std::make_unique<CPixelFilter>(0, pixelGroup);
        }
    }
    return std::make_unique<CPixelFilter>(enhance, pixelGroup);
}

}  // namespace kv::bandout

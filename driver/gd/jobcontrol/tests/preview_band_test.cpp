// The preview's band writer: colour and grey copies, the top skip in rows and in columns,
// the mirror, and bands that would reach beyond the preview image.
#include "driver/gd/jobcontrol/PreviewBandOut.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace kv::jobcontrol {
namespace {

struct Preview {
    std::vector<std::uint8_t> bytes;
    std::int32_t w, h;
    Preview(std::int32_t width, std::int32_t height) : bytes(52 + 4 * std::size_t(width) * height, 0xEE), w(width), h(height)
    {
        std::memcpy(bytes.data() + 4, &w, 4);
        std::memcpy(bytes.data() + 8, &h, 4);
    }
    const std::uint8_t* Cell(int x, int y) const { return bytes.data() + 52 + 4 * (std::size_t(y) * w + x); }
};

// A band of 64 rows of `cells` cells: cell (x, r) = (x, r, 200, 7).
std::vector<std::uint8_t> Band(int cells, int stride)
{
    std::vector<std::uint8_t> b(std::size_t(stride) * 64, 0);
    for (int r = 0; r < 64; ++r)
        for (int x = 0; x < cells; ++x) {
            std::uint8_t* c = b.data() + r * stride + 4 * x;
            c[0] = static_cast<std::uint8_t>(x), c[1] = static_cast<std::uint8_t>(r), c[2] = 200, c[3] = 7;
        }
    return b;
}

JcPreviewBand Target(Preview& p, int cells, int stride)
{
    JcPreviewBand t;
    t.image = p.bytes.data();
    t.imageSize = p.bytes.size();
    t.colour = true;
    t.bandCells = cells;
    t.stride = stride;
    t.resX = t.resY = 300;
    return t;
}

TEST(PreviewBandOut, ColourRowsSkipsAndMirror)
{
    Preview p(10, 100);
    const auto band = Band(10, 48);
    JcPreviewBand t = Target(p, 10, 48);
    EXPECT_EQ(JCPPreviewBandOut(t, 1, band.data()), 1);
    EXPECT_EQ(p.Cell(3, 64)[0], 3);
    EXPECT_EQ(p.Cell(3, 70)[1], 6) << "band 1 covers rows 64 to 127";
    EXPECT_EQ(p.Cell(3, 63)[0], 0xEE) << "rows of other bands stay";
    EXPECT_EQ(p.Cell(3, 99)[3], 7);

    // 300 dpi with the top skip: 35 rows go; band 0's row 35 lands on row 0.
    Preview q(10, 100);
    t = Target(q, 10, 48);
    t.skipTop = true;
    EXPECT_EQ(JCPPreviewBandOut(t, 0, band.data()), 1);
    EXPECT_EQ(q.Cell(0, 0)[1], 35);
    EXPECT_EQ(q.Cell(0, 28)[1], 63);
    EXPECT_EQ(q.Cell(0, 29)[0], 0xEE);

    // Turned page: 35 columns... of a 40-cell band: 5 cells from column 35, mirrored from column 35.
    Preview m(40, 64);
    const auto wide = Band(40, 160);
    t = Target(m, 40, 160);
    t.skipTop = true;
    t.portrait = false;
    t.mirror = true;
    EXPECT_EQ(JCPPreviewBandOut(t, 0, wide.data()), 1);
    EXPECT_EQ(m.Cell(35, 0)[0], 39) << "mirrored";
    EXPECT_EQ(m.Cell(39, 0)[0], 35);
    EXPECT_EQ(m.Cell(34, 0)[0], 0xEE);
    t.mirror = false;
    EXPECT_EQ(JCPPreviewBandOut(t, 0, wide.data()), 1);
    EXPECT_EQ(m.Cell(0, 5)[0], 35) << "unmirrored rows start at column 0";
    EXPECT_EQ(m.Cell(4, 5)[0], 39);
}

TEST(PreviewBandOut, GreyKeepsBlackAndWhiteExact)
{
    Preview p(3, 64);
    std::vector<std::uint8_t> band(64 * 16, 0);
    const std::uint8_t row[12] = {0, 0, 0, 9, 255, 255, 255, 9, 200, 100, 50, 9};
    std::memcpy(band.data(), row, sizeof row);
    JcPreviewBand t = Target(p, 3, 16);
    t.colour = false;
    EXPECT_EQ(JCPPreviewBandOut(t, 0, band.data()), 1);
    const std::uint8_t want[12] = {0, 0, 0, 0, 255, 255, 255, 0, 124, 124, 124, 9};
    EXPECT_EQ(std::memcmp(p.Cell(0, 0), want, sizeof want), 0);
}

TEST(PreviewBandOut, BandsBeyondTheImageAreDropped)
{
    Preview p(4, 64);
    const auto band = Band(4, 16);
    JcPreviewBand t = Target(p, 4, 16);
    t.imageSize -= 4;   // the image's bytes end before its last row
    EXPECT_EQ(JCPPreviewBandOut(t, 0, band.data()), 1);
    EXPECT_EQ(p.Cell(0, 0)[0], 0xEE) << "a band ending beyond the image's bytes is dropped whole";
    EXPECT_EQ(JCPPreviewBandOut(t, 5, band.data()), 1) << "a band wholly below the image";
    JcPreviewBand none = t;
    none.image = nullptr;
    EXPECT_EQ(JCPPreviewBandOut(none, 0, band.data()), 1);
}

}  // namespace
}  // namespace kv::jobcontrol

// The emulated printer's colour: the ink model the preview mixes the dots with, and the chart
// read off a preview (CIELAB, CIEDE2000, the patches found inside their frame).
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <vector>

#include "layers/printer/colour_chart.h"
#include "layers/printer/ink_model.h"
#include "layers/printer/preview_png.h"

namespace {

using kv470emu::Lab;
using Planes = std::map<uint8_t, kv::raster::DecodedPlane>;

// A plane of `lines` x `columns` dots of one value.
kv::raster::DecodedPlane Solid(int lines, int columns, uint8_t dot)
{
    kv::raster::DecodedPlane p;
    for (int y = 0; y < lines; ++y) p.dots[y] = std::vector<uint8_t>(static_cast<size_t>(columns), dot);
    return p;
}

TEST(ColourChart, Ciede2000MatchesThePublishedPairs)
{
    // Pairs of the published CIEDE2000 test data (Sharma, Wu and Dalal).
    const struct {
        Lab a, b;
        double de;
    } pairs[] = {
        {{50.0, 2.6772, -79.7751}, {50.0, 0.0, -82.7485}, 2.0425},
        {{50.0, 3.1571, -77.2803}, {50.0, 0.0, -82.7485}, 2.8615},
        {{50.0, 0.0, 0.0}, {50.0, -1.0, 2.0}, 2.3669},
        {{50.0, 2.5, 0.0}, {73.0, 25.0, -18.0}, 27.1492},
        {{50.0, 2.5, 0.0}, {61.0, -5.0, 29.0}, 22.8977},
        {{50.0, 2.5, 0.0}, {56.0, -27.0, -3.0}, 31.9030},
        {{50.0, 2.5, 0.0}, {58.0, 24.0, 15.0}, 19.4535},
        {{50.0, 2.5, 0.0}, {50.0, 3.1736, 0.5854}, 1.0000},
    };
    for (const auto& p : pairs) {
        EXPECT_NEAR(kv470emu::Ciede2000(p.a, p.b), p.de, 1e-4) << p.de;
        EXPECT_NEAR(kv470emu::Ciede2000(p.b, p.a), p.de, 1e-4) << "symmetric, " << p.de;
    }
    EXPECT_EQ(kv470emu::Ciede2000({40, 10, -5}, {40, 10, -5}), 0.0);
}

TEST(ColourChart, SrgbConvertsToLabUnderD65)
{
    const struct {
        double r, g, b;
        Lab lab;
    } cases[] = {
        {255, 255, 255, {100.0, 0.0, 0.0}},   {0, 0, 0, {0.0, 0.0, 0.0}},
        {255, 0, 0, {53.24, 80.09, 67.20}},    {0, 0, 255, {32.30, 79.19, -107.86}},
        {128, 128, 128, {53.59, 0.0, 0.0}},
    };
    for (const auto& c : cases) {
        const Lab lab = kv470emu::SrgbToLab(c.r, c.g, c.b);
        EXPECT_NEAR(lab.L, c.lab.L, 0.02) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(lab.a, c.lab.a, 0.02) << c.r << " " << c.g << " " << c.b;
        EXPECT_NEAR(lab.b, c.lab.b, 0.02) << c.r << " " << c.g << " " << c.b;
    }
    EXPECT_NEAR(kv470emu::SrgbToLinear(kv470emu::LinearToSrgb(0.2140)), 0.2140, 0.003);
}

TEST(InkModel, ASolidOfLargeDotsIsItsInkAndSmallerDotsCoverLess)
{
    for (uint8_t code : {0x00, 0x01, 0x02, 0x04, 0x11, 0x12}) {
        SCOPED_TRACE(static_cast<int>(code));
        ASSERT_NE(kv470emu::InkModel::Find(code), nullptr);
        const kv470emu::Rgb ink = kv470emu::InkColour(code);
        const auto pixel = [&](uint8_t dot, int scale) {
            const kv470emu::PreviewImage p = kv470emu::RenderPreview(Planes{{code, Solid(8, 8, dot)}}, scale);
            return std::vector<uint8_t>(p.rgb.begin(), p.rgb.begin() + 3);
        };
        EXPECT_EQ(pixel(3, 1), (std::vector<uint8_t>{ink.r, ink.g, ink.b}));
        EXPECT_EQ(pixel(3, 4), (std::vector<uint8_t>{ink.r, ink.g, ink.b}));
        // Smaller dots leave more of the paper: each channel at least as light, one lighter.
        for (uint8_t dot : {1, 2}) {
            const auto lighter = pixel(dot, 4), darker = pixel(static_cast<uint8_t>(dot + 1), 4);
            int sum = 0;
            for (int c = 0; c < 3; ++c) {
                EXPECT_GE(lighter[c], darker[c]) << "dot " << int(dot) << " channel " << c;
                sum += lighter[c] - darker[c];
            }
            EXPECT_GT(sum, 0) << "dot " << int(dot);
        }
    }
    EXPECT_EQ(kv470emu::InkModel::Find(0x33), nullptr);
    EXPECT_EQ(kv470emu::InkColour(0x33).r, 255);
}

TEST(InkModel, CoverageDarkensEvenlyInLinearLightAndInksMultiply)
{
    // One ink at 0..16 small dots in a 4 x 4 cell: every step darker, none a jump of more than
    // twice the first (the dots' areas add up to the cell's coverage).
    // The dots fill the cell from its far corner, so the cell is 4 x 4 from the first dot on.
    const uint8_t code = 0x01;
    double previous = 2.0, first = 0;
    for (int n = 1; n <= 16; ++n) {
        kv::raster::DecodedPlane p;
        for (int y = 0; y < 4; ++y) p.dots[y] = std::vector<uint8_t>(4, 0);
        for (int i = 0; i < n; ++i) p.dots[3 - i / 4][static_cast<size_t>(3 - i % 4)] = 1;
        const kv470emu::PreviewImage image = kv470emu::RenderPreview(Planes{{code, p}}, 4);
        ASSERT_EQ(image.width, 1);
        ASSERT_EQ(image.height, 1);
        const double g = kv470emu::SrgbToLinear(image.rgb[1]);
        EXPECT_LT(g, previous) << n << " dots";
        if (n == 2) first = previous - g;
        if (n > 2) {
            EXPECT_LT(previous - g, 2.0 * first + 0.01) << n << " dots";
        }
        previous = g;
    }
    // Cyan and magenta solids over each other make blue: the product of their factors.
    const kv470emu::PreviewImage blue =
        kv470emu::RenderPreview(Planes{{0x02, Solid(4, 4, 3)}, {0x01, Solid(4, 4, 3)}}, 1);
    const auto* c = kv470emu::InkModel::Find(0x02);
    const auto* m = kv470emu::InkModel::Find(0x01);
    for (int ch = 0; ch < 3; ++ch)
        EXPECT_EQ(blue.rgb[static_cast<size_t>(ch)],
                  kv470emu::LinearToSrgb(c->transmittance[static_cast<size_t>(ch)] * m->transmittance[static_cast<size_t>(ch)]));
    EXPECT_LT(blue.rgb[0], 40);
    EXPECT_LT(blue.rgb[1], 40);
    EXPECT_GT(blue.rgb[2], 200);
}

// The chart page as a perfect printer would preview it: each preview pixel the mean of its
// scale x scale device pixels in linear light, on a margin of paper.
kv470emu::PreviewImage PerfectPreview(const kv470emu::ChartLayout& l, int scale, int marginX, int marginY)
{
    kv470emu::PreviewImage image;
    image.width = (l.width + scale - 1) / scale + marginX;
    image.height = (l.height + scale - 1) / scale + marginY;
    image.rgb.assign(static_cast<size_t>(image.width) * image.height * 3, 255);
    std::vector<uint8_t> row(static_cast<size_t>(l.width) * 3);
    std::vector<double> sum(static_cast<size_t>(image.width) * image.height * 3, 0.0);
    for (int y = 0; y < l.height; ++y) {
        kv470emu::ChartRow(l, y, row.data());
        for (int x = 0; x < l.width; ++x)
            for (int c = 0; c < 3; ++c)
                sum[(static_cast<size_t>(y / scale + marginY) * image.width + x / scale + marginX) * 3 + c] +=
                    kv470emu::SrgbToLinear(row[static_cast<size_t>(x) * 3 + c]);
    }
    for (int y = 0; y < l.height / scale; ++y)
        for (int x = 0; x < l.width / scale; ++x)
            for (int c = 0; c < 3; ++c) {
                const size_t at = (static_cast<size_t>(y + marginY) * image.width + x + marginX) * 3 + c;
                image.rgb[at] = kv470emu::LinearToSrgb(sum[at] / (scale * scale));
            }
    return image;
}

TEST(ColourChart, APerfectPrintReadsBackAsTheChartWhereverItLies)
{
    const kv470emu::ChartLayout l = kv470emu::MakeChartLayout(1440, 720);
    EXPECT_EQ(l.patchWidth, 288);
    EXPECT_EQ(l.patchHeight, 144);
    ASSERT_GE(l.columns * l.rows, static_cast<int>(kv470emu::ChartPatches().size()));
    for (auto [mx, my] : {std::pair{0, 0}, std::pair{37, 5}}) {
        const kv470emu::ChartReading r = kv470emu::ReadChart(PerfectPreview(l, 4, mx, my), l, 4);
        ASSERT_TRUE(r.ok) << r.error;
        ASSERT_EQ(r.patches.size(), kv470emu::ChartPatches().size());
        EXPECT_LT(r.maxDeltaE, 0.3);
        EXPECT_LT(r.maxNeutralAb, 0.1);
        EXPECT_EQ(r.patches[5].patch.r, 128);
        EXPECT_NEAR(r.patches[5].printed.L, 53.6, 0.2);
    }
    // A print a fifth lighter everywhere reads as lighter, and differs most where it is darkest.
    kv470emu::PreviewImage light = PerfectPreview(l, 4, 3, 3);
    for (auto& v : light.rgb) v = static_cast<uint8_t>(v + (255 - v) / 5);
    const kv470emu::ChartReading r = kv470emu::ReadChart(light, l, 4);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_GT(r.meanDeltaE, 3.0);
    EXPECT_GT(r.patches[9].deltaE, r.patches[2].deltaE) << "gray 26 moves further than gray 204";
    EXPECT_NE(kv470emu::FormatChartFigures(r).find("mean dE00"), std::string::npos);
}

TEST(ColourChart, APreviewWithoutTheChartIsRefused)
{
    const kv470emu::ChartLayout l = kv470emu::MakeChartLayout(1440, 720);
    kv470emu::PreviewImage blank;
    blank.width = l.width / 4, blank.height = l.height / 4;
    blank.rgb.assign(static_cast<size_t>(blank.width) * blank.height * 3, 255);
    kv470emu::ChartReading r = kv470emu::ReadChart(blank, l, 4);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("no chart frame"), std::string::npos);
    // A chart of another mode's resolution: its frame is not this layout's.
    r = kv470emu::ReadChart(PerfectPreview(kv470emu::MakeChartLayout(720, 360), 4, 0, 0), l, 4);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find("not the chart's"), std::string::npos);
    EXPECT_FALSE(kv470emu::ReadChart(kv470emu::PreviewImage{}, l, 4).ok);
}

}  // namespace

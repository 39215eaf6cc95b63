// The colour-adjustment arithmetic: the description's cases, the result codes in their check
// order, and the pixels of a fixed image over a grid of modes equal to an independent model.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "color_adjust_reference.h"
#include "driver/ui/coloradjust/ColorAdjust.h"

namespace kv::driverui {
namespace {

// A stride of 0 asks for rows rounded up to a multiple of 4 bytes: at 24 bits, 4 pixels need 12
// bytes and stay at 12, while 5 pixels need 15 and get 16.
ColorAdjustImage Image(int width, int height, int format = 2, int bits = 24, int stride = 0) {
    const int bytes = bits / 8;
    return ColorAdjustImage{width, height, bits, format, stride ? stride : (width * bytes + 3) / 4 * 4, {}};
}

// Value initialisation zeroes the other fields, so a test sets just what it wants to differ from
// "no adjustment".
ColorAdjustParams Params(int mode, int gamma = 180) {
    ColorAdjustParams p{};
    p.Mode = mode;
    p.Gamma = gamma;
    return p;
}

// A work object over a source, applied once: the destination (filled with 0xAB first) and the result.
struct Adjustment {
    // The constructor's parameters hide the members of the same name, so this->source is needed to
    // pass the object's own copy, which lives until after the work object is freed.
    Adjustment(const ColorAdjustImage& image, const std::vector<std::uint8_t>& source) : image(image), source(source) {
        EXPECT_EQ(CreateColorAdjust(&image, this->source.data(), &work), 0);
    }
    ~Adjustment() { FreeColorAdjust(work); }
    int Apply(const ColorAdjustParams& p) {
        // The fill is renewed for each call, so bytes left by an earlier Apply cannot pass for the
        // result of this one.
        destination.assign(source.size(), 0xAB);
        return ApplyColorAdjust(&p, &image, destination.data(), work);
    }
    ColorAdjustImage image;
    std::vector<std::uint8_t> source, destination;
    ColorAdjustWork* work = nullptr;
};

std::vector<std::uint8_t> AllLevels() {  // 256 pixels of format 1: level i in every channel
    std::vector<std::uint8_t> s;
    // The product i * 7 is cut to 8 bits. As 7 is odd, the 256 results all differ (36 gives 252,
    // 37 gives 3), so each of the three channels runs through every level once.
    for (int i = 0; i < 256; ++i) s.insert(s.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(255 - i),
                                                     static_cast<std::uint8_t>(i * 7)});
    return s;
}

TEST(ColorAdjust, ModesOneAndTwoWithoutAdjustmentsCopyEveryLevel) {
    // The stride of 768 is exactly 256 * 3, so there is no padding. Padding would keep its 0xAB
    // fill and make the comparison of whole vectors fail.
    Adjustment run(Image(256, 1, 1, 24, 768), AllLevels());
    for (int mode : {1, 2}) {
        ASSERT_EQ(run.Apply(Params(mode)), 0);
        EXPECT_EQ(run.destination, run.source) << "mode " << mode;
    }
}

TEST(ColorAdjust, WhiteStaysWhiteInTheOffsetModes) {
    const std::vector<std::uint8_t> white(3 * 4, 255);
    // Four 24-bit pixels fill a 12-byte row without padding, so the whole destination can be
    // compared with the source.
    Adjustment run(Image(4, 1, 2), white);
    ColorAdjustParams p = Params(1, 220);
    p.Brightness = -25;
    p.Channel1 = -25;
    p.Saturation = 25;
    ASSERT_EQ(run.Apply(p), 0);
    EXPECT_EQ(run.destination, white);
    p.Mode = 0;
    p.CircleX = 75;
    ASSERT_EQ(run.Apply(p), 0);
    EXPECT_EQ(run.destination, white);
    Adjustment almost(Image(1, 1, 2), {255, 255, 254});
    p.Mode = 1;
    ASSERT_EQ(almost.Apply(p), 0);
    EXPECT_NE(almost.destination, almost.source) << "only a pixel white in all three channels is kept";
}

TEST(ColorAdjust, SaturationWithTheThirdChannelSmallestUsesEightTenths) {
    // Format 1: channels in byte order. Channel 3 is the smallest: the others spread by 120/100.
    Adjustment run(Image(1, 1, 1), {200, 150, 100});
    ColorAdjustParams p = Params(1);
    // With the third channel smallest, 25 counts as 25 * 8 / 10 = 20, hence the factor 120 / 100.
    // The smallest channel itself does not move.
    p.Saturation = 25;
    ASSERT_EQ(run.Apply(p), 0);
    EXPECT_EQ(run.destination[0], 220);  // (200 - 100) * 120 / 100 + 100
    EXPECT_EQ(run.destination[1], 160);
    EXPECT_EQ(run.destination[2], 100);
    // The same levels with the first channel smallest take the full 25: (150 - 100) * 125 / 100 +
    // 100 is 162.5 and gives 163, and (200 - 100) * 125 / 100 + 100 is 225.
    Adjustment first(Image(1, 1, 1), {100, 150, 200});
    ASSERT_EQ(first.Apply(p), 0);
    EXPECT_EQ(first.destination[1], 163) << "(150 - 100) * 125 / 100 + 100, rounded half away";
    EXPECT_EQ(first.destination[2], 225);
}

// A large image (from which the saturation is looked up in tables of level pairs) gives the same
// bytes as the same pixels adjusted a row at a time (computed pixel by pixel): ties between
// channels, white and every level included, over modes 0 and 1 and both signs of saturation.
TEST(ColorAdjust, LargeImagesGiveTheBytesOfThePixelByPixelArithmetic) {
    constexpr int kWidth = 1024, kHeight = 384;  // 393216 pixels: the tables are used
    for (int format : {2, 8}) {
        const int bits = format == 2 ? 24 : 32;
        const ColorAdjustImage big = Image(kWidth, kHeight, format, bits);
        std::vector<std::uint8_t> source(static_cast<std::size_t>(big.Stride) * kHeight);
        // A fixed seed and unsigned wrap-around make the same pixels on every run, so a difference
        // can be reproduced.
        std::uint32_t seed = 12345;
        for (std::size_t i = 0; i < source.size(); ++i) {
            seed = seed * 1103515245u + 12345u;
            source[i] = static_cast<std::uint8_t>(seed >> 16);
        }
        // Row 0 is grey, row 7 has its outer channels equal and row 14 is white, then the pattern
        // repeats. Across 1024 columns a runs through all levels four times while b climbs once
        // from 0 to 255, so the equal pair lies above, below and level with the middle channel.
        for (int y = 0; y < kHeight; y += 7)  // rows of ties: grey, two equal channels, white
            for (int x = 0; x < kWidth; ++x) {
                std::uint8_t* px = &source[static_cast<std::size_t>(y) * big.Stride + x * (bits / 8)];
                const std::uint8_t a = static_cast<std::uint8_t>(x), b = static_cast<std::uint8_t>(x / 4);
                if (y % 3 == 0) px[0] = px[1] = px[2] = a;
                else if (y % 3 == 1) px[0] = px[2] = a, px[1] = b;
                else px[0] = px[1] = px[2] = 255;
            }
        struct Case { int mode, x, y, c1, c2, c3, saturation; };
        // Each case has a non-zero saturation, since that is the step done in two ways. The mode 1
        // cases vary the channel offsets and the mode 0 cases the circle position.
        const Case cases[] = {{1, 0, 0, 4, -3, 2, 15}, {1, 0, 0, -25, 25, 0, -25}, {1, 0, 0, 0, 0, 0, 25},
                              {0, 30, 45, 0, 0, 0, 7}, {0, -75, 0, 0, 0, 0, -9}};
        for (const Case& c : cases) {
            ColorAdjustParams p = Params(c.mode, 220);
            p.CircleX = c.x, p.CircleY = c.y, p.Channel1 = c.c1, p.Channel2 = c.c2, p.Channel3 = c.c3;
            p.Saturation = c.saturation, p.Brightness = 5, p.Contrast = -4;
            Adjustment whole(big, source);
            ASSERT_EQ(whole.Apply(p), 0);
            int differing = 0;
            for (int y = 0; y < kHeight; ++y) {
                const auto first = source.begin() + static_cast<std::ptrdiff_t>(y) * big.Stride;
                // A single row has the same stride as the big image, so its bytes line up with the
                // slice copied from the source, but its 1024 pixels are too few for the tables.
                Adjustment row(Image(kWidth, 1, format, bits), std::vector<std::uint8_t>(first, first + big.Stride));
                ASSERT_EQ(row.Apply(p), 0);
                // Counts differences rather than expecting on each byte, so a failure gives one
                // line per case and not thousands.
                for (int x = 0; x < kWidth * (bits / 8); ++x)
                    if (row.destination[x] != whole.destination[static_cast<std::size_t>(y) * big.Stride + x]) ++differing;
            }
            EXPECT_EQ(differing, 0) << "format " << format << ", mode " << c.mode << ", saturation " << c.saturation;
        }
    }
}

TEST(ColorAdjust, CircleAndOffsets) {
    struct Case {
        int x, y, o1, o2, o3;
    };
    // The three offsets add up to 0 in each case, also after rounding: (0, -75) gives -13 and -12
    // for the first two, not the same number twice, to balance the 25.
    for (const Case& c : {Case{30, 45, 16, -1, -15}, Case{75, 0, 22, -22, 0}, Case{0, 0, 0, 0, 0}, Case{0, -75, -13, -12, 25}}) {
        int o[3] = {};
        ASSERT_EQ(CircleToOffsets(c.x, c.y, &o[0], &o[1], &o[2]), 0);
        EXPECT_EQ(o[0], c.o1) << c.x << "," << c.y;
        EXPECT_EQ(o[1], c.o2) << c.x << "," << c.y;
        EXPECT_EQ(o[2], c.o3) << c.x << "," << c.y;
    }
    int o = 0;
    EXPECT_EQ(CircleToOffsets(1, 1, &o, nullptr, &o), -1);
    EXPECT_EQ(CircleToOffsets(1, 1, nullptr, &o, &o), 0) << "the first output may be left out";

    int x = 0, y = 0;
    // The result -1 does not mean that nothing was written: x and y still receive the nearest
    // position. Here (75, 0) converts back to 22, -22, 0 as in the table above, not to 25, -25, 0.
    EXPECT_EQ(OffsetsToCircle(25, -25, 0, &x, &y), -1) << "pulled onto the circle, no longer the same offsets";
    EXPECT_EQ(x, 75);
    EXPECT_EQ(y, 0);
    // These offsets survive the way there and back, so the result is 0.
    EXPECT_EQ(OffsetsToCircle(5, 5, -10, &x, &y), 0);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 30);
    EXPECT_EQ(OffsetsToCircle(1, 1, 1, nullptr, &y), -1);
}

TEST(ColorAdjust, ToneTableCorners) {
    double t[256];
    ColorAdjustParams p = Params(3);
    // Mode 3 reads these fields in its own way: Channel3 drives the dark end and Saturation
    // switches the output limit, with 1 as on.
    p.Channel3 = -50;  // the dark-end lift takes the row-2 polynomial itself
    ComputeToneTable(p, t);
    EXPECT_DOUBLE_EQ(t[0], 0.7232) << "black lifted to 0.7232 of full scale";
    p.Saturation = 1;
    p.Channel3 = 0;
    ComputeToneTable(p, t);
    // The mode 3 table runs from 0 to 1, hence the factor 255 here; the mode 1 table below is
    // already in levels from 0 to 255.
    EXPECT_NEAR(t[255] * 255, 245.0, 0.01) << "the output limit scales white to 245";
    ColorAdjustParams g = Params(1, 150);
    ComputeToneTable(g, t);
    EXPECT_GT(t[128], 128.0) << "150 lightens";
    g.Gamma = 220;
    ComputeToneTable(g, t);
    EXPECT_LT(t[128], 128.0) << "220 darkens";
    // Gamma bends the curve between its ends, while black and white stay exactly where they are.
    EXPECT_DOUBLE_EQ(t[0], 0.0);
    EXPECT_DOUBLE_EQ(t[255], 255.0);
}

TEST(ColorAdjust, ResultCodesInTheirCheckOrder) {
    const std::vector<std::uint8_t> pixels(64 * 4, 7);
    ColorAdjustWork* work = nullptr;
    // The bad descriptions serve twice: Create answers them with 4 here, and Apply answers them
    // with 6 further down, where a valid work object exists.
    ColorAdjustImage bad = Image(4, 4, 4, 24);
    EXPECT_EQ(CreateColorAdjust(&bad, pixels.data(), &work), 4) << "format 4 needs 32 bits";
    ColorAdjustImage flagged = Image(4, 4, 0x80001);
    EXPECT_EQ(CreateColorAdjust(&flagged, nullptr, &work), 13);
    EXPECT_EQ(CreateColorAdjust(&flagged, pixels.data(), nullptr), 13);
    ColorAdjustImage narrow = Image(4, 4, 1, 24, 11);
    EXPECT_EQ(CreateColorAdjust(&narrow, pixels.data(), &work), 4) << "a row shorter than its pixels";
    // The failed calls above all left work alone, so the null it started with is still there.
    EXPECT_EQ(work, nullptr) << "the output is written only on success";
    ASSERT_EQ(CreateColorAdjust(&flagged, pixels.data(), &work), 0) << "bit 19 is ignored";
    EXPECT_EQ(work->self, work);

    std::vector<std::uint8_t> out(pixels.size());
    const ColorAdjustParams ok = Params(1);
    EXPECT_EQ(ApplyColorAdjust(&ok, &flagged, out.data(), nullptr), 13) << "the work object is tested";
    EXPECT_EQ(ApplyColorAdjust(nullptr, &flagged, out.data(), work), 13);
    EXPECT_EQ(ApplyColorAdjust(&ok, &bad, out.data(), work), 6);
    EXPECT_EQ(ApplyColorAdjust(&ok, &narrow, out.data(), work), 6);
    struct Case {
        const char* what;
        ColorAdjustParams p;
        int result;
    };
    // Takes the parameters by value, so each row of the table changes a copy of its own.
    auto with = [](ColorAdjustParams p, auto change) {
        change(p);
        return p;
    };
    // Rows with two wrong values show the order: brightness 26 with mode 7 gives 81, so that range
    // is tested before the mode, and in mode 3 Channel1 = 26 wins over Saturation = 2 in the same
    // way. The one row that succeeds has to stay last for the check after the loop.
    const Case cases[] = {
        {"circle x", with(Params(1), [](auto& p) { p.CircleX = 76; }), 81},
        {"brightness before mode", with(Params(7), [](auto& p) { p.Brightness = 26; }), 81},
        {"mode 4", Params(4), 80},
        {"mode -1", Params(-1), 80},
        {"mode 3 gamma 150", Params(3, 150), 80},
        {"mode 1 gamma 140", Params(1, 140), 81},
        {"mode 1 saturation", with(Params(1), [](auto& p) { p.Saturation = -26; }), 81},
        {"mode 3 dark end", with(Params(3), [](auto& p) { p.Channel3 = 1; }), 80},
        {"mode 3 limit", with(Params(3), [](auto& p) { p.Saturation = 2; }), 80},
        {"mode 3 shadow", with(Params(3), [](auto& p) { p.Channel1 = 26; p.Saturation = 2; }), 81},
        {"mode 3 gamma 240", Params(3, 240), 0},
    };
    for (const Case& c : cases) {
        // Refilled for each row, so any byte written by a refused call shows up.
        std::fill(out.begin(), out.end(), 0xCD);
        EXPECT_EQ(ApplyColorAdjust(&c.p, &flagged, out.data(), work), c.result) << c.what;
        if (c.result != 0) {
            EXPECT_EQ(out, std::vector<std::uint8_t>(pixels.size(), 0xCD)) << c.what << ": nothing written";
        }
    }
    // Gamma 240 occurs in the last row alone, so finding it here proves that this call stored its
    // parameters.
    EXPECT_EQ(work->applied.Gamma, 240) << "the last successful parameters are kept";
    FreeColorAdjust(work);
}

TEST(ColorAdjust, PixelsEqualTheReferenceModel) {
    const std::vector<std::uint8_t> source(std::begin(kRefSource), std::end(kRefSource));
    // Bit 19 is set in the format on purpose: it must not change the pixels.
    Adjustment run(Image(kRefWidth, kRefHeight, 0x80002, 24, kRefStride), source);
    for (std::size_t i = 0; i < std::size(kRefParams); ++i) {
        const std::int32_t* r = kRefParams[i];
        // A reference row holds the first ten fields in declaration order; the eleventh is set to
        // 0.
        ColorAdjustParams p{r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8], r[9], 0};
        ASSERT_EQ(run.Apply(p), 0) << "case " << i;
        std::size_t differ = 0, first = 0;
        // Runs over the whole destination, row padding included, so the model's bytes must hold
        // 0xAB wherever the call writes nothing.
        for (std::size_t b = 0; b < run.destination.size(); ++b)
            if (run.destination[b] != kRefPixels[i][b] && differ++ == 0) first = b;
        EXPECT_EQ(differ, 0u) << "case " << i << ": first at byte " << first << " ours " << int(run.destination[first])
                              << " the model's " << int(kRefPixels[i][first]);
    }
}

}  // namespace
}  // namespace kv::driverui

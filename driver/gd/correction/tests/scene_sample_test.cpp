// Scene sample size and crop, HSV variant, cell histograms and operators, and the row sampler.
#include "driver/gd/correction/ac_scene_sample.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

namespace {

// The short side becomes 240 and the long side follows the aspect up to a cap of 320. 4000 x 3000
// gives 4000 * 240 / 3000 = 320 exactly; 100000 x 60000 would give 400 and is capped. Once the cap
// applies the sample no longer has the aspect of the source, which is what the crop makes up for.
TEST(SceneSample, SizeKeepsShortSide240AndCapsTheLongSide) {
  const int cases[][4] = {{4000, 3000, 320, 240}, {3000, 4000, 240, 320}, {1000, 240, 320, 240},
                          {300, 240, 300, 240},   {240, 300, 240, 300},   {240, 240, 240, 240},
                          {100000, 60000, 320, 240}};
  for (const auto& c : cases) {
    std::int32_t w, h;
    AcSceneSampleSize(c[0], c[1], &w, &h);
    EXPECT_EQ(c[2], w) << c[0] << "x" << c[1];
    EXPECT_EQ(c[3], h) << c[0] << "x" << c[1];
  }
  // A side of 239 is one short of the 240 that the sample needs, so setup refuses the picture even
  // though the other side is large enough.
  AcAnalysisContext small{239, 1000, 0, 8, 0, nullptr, nullptr};
  AcSceneSample s{};
  EXPECT_EQ(-1, AcSetupSceneSample(&small, &s));
}

// The crop removes what exceeds the sample's aspect, split over both sides. For 1000 x 600 and a
// 320 x 240 sample, 600 * 320 / 240 = 800 columns stay and 100 go on each side. With 1001 columns
// the surplus is 201, and the odd one goes to the right; for tall sources it goes to the bottom.
TEST(SceneSample, CropCentresTheSampleAspect) {
  struct Case { int w, h, sw, sh, left, right, top, bottom; } cases[] = {
      {1000, 600, 320, 240, 100, 100, 0, 0}, {1001, 600, 320, 240, 100, 101, 0, 0},
      {600, 1001, 240, 320, 0, 0, 100, 101}, {4000, 3000, 320, 240, 0, 0, 0, 0},
      {60000, 30000, 320, 240, 10000, 10000, 0, 0}};
  for (const auto& c : cases) {
    AcSamplingLayout l{};
    const AcSamplePart src{c.w, c.h, 0, 8}, smp{c.sw, c.sh, 0, 8};
    ASSERT_EQ(0, AcBuildSamplingLayout(&l, &src, &smp));
    EXPECT_EQ(c.left, l.cropLeft) << c.w << "x" << c.h;
    EXPECT_EQ(c.right, l.cropRight) << c.w << "x" << c.h;
    EXPECT_EQ(c.top, l.cropTop) << c.w << "x" << c.h;
    EXPECT_EQ(c.bottom, l.cropBottom) << c.w << "x" << c.h;
  }
}

TEST(SceneSample, PixelLayoutWords) {
  const std::uint32_t want8[7] = {0x13010120, 0x13012100, 0x14111230, 0x14412103, 0x14113213, 0x14410120, 0x13010120};
  for (std::uint32_t mode = 0; mode < 7; ++mode) {
    std::uint32_t w = 0;
    AcSamplePart p{1, 1, mode, 8};
    ASSERT_EQ(0, AcPixelLayoutWord(&p, &w));
    EXPECT_EQ(want8[mode], w) << mode;
    p.bitsPerChannel = 16;
    ASSERT_EQ(0, AcPixelLayoutWord(&p, &w));
    // Going from 8 to 16 bits changes only the top hex digit, from 1 to 2: 0x13010120 becomes
    // 0x23010120.
    EXPECT_EQ((want8[mode] & 0x0FFFFFFF) | 0x20000000, w) << mode;
  }
  // Colour mode 7 has no word, yet the call still returns 0 and leaves the output as it was. A
  // caller must therefore set the word beforehand, since the return value does not tell the two
  // cases apart.
  std::uint32_t w = 0xABCD;
  AcSamplePart other{1, 1, 7, 8};
  ASSERT_EQ(0, AcPixelLayoutWord(&other, &w));
  EXPECT_EQ(0xABCDu, w);
  EXPECT_EQ(-1, AcPixelLayoutWord(nullptr, &w));
}

TEST(SceneSample, HsvBytesOfTheSampleVariant) {
  // Grey comes out as (0, 0, 0), with the value byte 0 as well, so a grey pixel's brightness
  // cannot be read from these bytes. Yellow gets 41 because its hue falls just short of 60
  // degrees: 59 * 255 / 359 truncates to 41, while 60 would give 42.
  struct Case { std::uint8_t r, g, b, h, s, v; } cases[] = {
      {255, 0, 0, 0, 255, 255}, {0, 255, 0, 120 * 255 / 359, 255, 255}, {128, 128, 128, 0, 0, 0},
      {0, 0, 255, 240 * 255 / 359, 255, 255},
      {255, 255, 0, 41, 255, 255}};  // yellow: 239 quarter degrees by the reciprocal table
  for (const auto& c : cases) {
    std::uint8_t out[3];
    AcHsvBytes(c.r, c.g, c.b, out);
    EXPECT_EQ(c.h, out[0]) << int(c.r) << "," << int(c.g) << "," << int(c.b);
    EXPECT_EQ(c.s, out[1]);
    EXPECT_EQ(c.v, out[2]);
  }
  EXPECT_EQ(85, 120 * 255 / 359);
}

// A small picture held both as RGB and as HSV bytes. It owns the two buffers that Descriptor
// points into, so it has to outlive every descriptor taken from it.
struct Cell {
  std::vector<std::uint8_t> rgb, hsv;
  int w, h;
  // The colours repeat over the pixels in order, so 5 x 2 pixels with five colours hold each
  // colour twice. The list must not be empty, because its size is the divisor of the remainder
  // below.
  Cell(int w_, int h_, std::initializer_list<std::array<std::uint8_t, 3>> colours) : w(w_), h(h_) {
    rgb.resize(static_cast<std::size_t>(w) * h * 3);
    hsv.resize(rgb.size());
    std::size_t i = 0;
    for (std::size_t p = 0; p < static_cast<std::size_t>(w) * h; ++p) {
      const auto& c = *(colours.begin() + (i++ % colours.size()));
      std::memcpy(&rgb[3 * p], c.data(), 3);
      AcHsvBytes(c[0], c[1], c[2], &hsv[3 * p]);
    }
  }
  // Of the two pointers, the first follows the flag and the second is the RGB buffer in both
  // cases. That lets a histogram of RGB values be built from pixels chosen by their HSV bytes.
  AcCellDescriptor Descriptor(bool hsvVariant) const {
    return {w, h, w * 3, w * 3, 3, 3, hsvVariant ? hsv.data() : rgb.data(), rgb.data()};
  }
};

// Every range starts fully open, 0 to 255, so a test narrows just the one it is about.
AcRangeRecord Ranges(int kind, int neutral) {
  AcRangeRecord r{kind, neutral, {}};
  for (auto& p : r.range) {
    p[0] = 0;
    p[1] = 255;
  }
  return r;
}

TEST(SceneSample, HueRangeAcrossZeroAndTheNeutralFlag) {
  // Hue bytes: red 0, a pinkish red near 250, green 85, blue 170; and grey.
  const Cell cell(5, 2, {{{255, 0, 0}}, {{255, 0, 20}}, {{0, 255, 0}}, {{0, 0, 255}}, {{90, 90, 90}}});
  std::uint8_t pink[3];
  AcHsvBytes(255, 0, 20, pink);
  ASSERT_GE(pink[0], 240);
  AcRangeRecord r = Ranges(4, 0);
  // Range 4 is the hue range. A low bound above the high one means that the range wraps: bytes
  // from 240 to 255 and from 0 to 20 pass, while green at 85 and blue at 170 fall outside.
  r.range[4][0] = 240;
  r.range[4][1] = 20;
  std::vector<std::uint32_t> block(kAcHistSize, 0);
  const AcCellDescriptor d = cell.Descriptor(true);
  ASSERT_EQ(0, AcCellHistogram(&d, &r, block.data()));
  // Red, pink and grey (hue byte 0) pass; green and blue do not. RGB histograms without the flag.
  EXPECT_EQ(6u, block[kAcHistCounted]);
  EXPECT_EQ(10u, block[kAcHistPixels]);
  EXPECT_EQ(4u, block[255]);          // red channel 255: red and pink
  EXPECT_EQ(2u, block[90]);           // grey
  // With the neutral flag grey is never counted, and the histograms are HSV.
  r = Ranges(4, 1);
  std::fill(block.begin(), block.end(), 0u);
  ASSERT_EQ(0, AcCellHistogram(&d, &r, block.data()));
  EXPECT_EQ(8u, block[kAcHistCounted]);
  EXPECT_EQ(0u, block[90]);
  EXPECT_EQ(8u, block[512 + 255]);    // value 255 of the four colours
  // Grey kind: histogram 0 only, every pixel counts.
  r = Ranges(1, 0);
  // Zeroing the block before each run keeps counts of the previous run from passing as results of
  // this one.
  std::fill(block.begin(), block.end(), 0u);
  const AcCellDescriptor g = cell.Descriptor(false);
  ASSERT_EQ(0, AcCellHistogram(&g, &r, block.data()));
  EXPECT_EQ(10u, block[kAcHistCounted]);
  // Red pixels have a green value of 0, so bin 256 would be occupied if the second histogram were
  // filled for this kind.
  EXPECT_EQ(0u, block[256 + 0]);
}

TEST(SceneSample, PercentilesDeviationAndEmptyHistograms) {
  std::vector<std::uint32_t> block(kAcHistSize, 0);
  // The bins and the counted total are set by hand and have to agree: 30 + 40 + 30 = 100.
  block[12] = 30;
  block[100] = 40;
  block[200] = 30;
  block[kAcHistCounted] = 100;
  std::int32_t values[3] = {};
  AcChannelResult r{1, 1, values};
  ASSERT_EQ(0, AcLowPercentile(block.data(), 0, 0, &r));
  EXPECT_EQ(12, values[0]);
  ASSERT_EQ(0, AcHighPercentile(block.data(), 0, 0, &r));
  EXPECT_EQ(200, values[0]);
  // The running sum is 30 after bin 12 and 70 after bin 100, so bin 100 is the first to reach the
  // threshold.
  ASSERT_EQ(0, AcLowPercentile(block.data(), 0, 500, &r));  // 50 %: threshold 50
  EXPECT_EQ(100, values[0]);
  // Without pixels the low percentile is 0 and the high one 255, so an empty cell yields the full
  // range and no error.
  std::vector<std::uint32_t> empty(kAcHistSize, 0);
  ASSERT_EQ(0, AcLowPercentile(empty.data(), 0, 0, &r));
  EXPECT_EQ(0, values[0]);
  ASSERT_EQ(0, AcHighPercentile(empty.data(), 0, 0, &r));
  EXPECT_EQ(255, values[0]);
  std::vector<std::uint32_t> flat(kAcHistSize, 0);
  flat[7] = 100;
  flat[kAcHistCounted] = 100;
  ASSERT_EQ(0, AcChannelDeviation(flat.data(), 0, &r));
  EXPECT_EQ(0, values[0]);
  // Both steps truncate: the mean 10360 / 100 = 103.6 is used as 103, and the root 72.87 is stored
  // as 72.
  ASSERT_EQ(0, AcChannelDeviation(block.data(), 0, &r));
  EXPECT_EQ(72, values[0]);  // mean 103; sqrt((30 * 91^2 + 40 * 3^2 + 30 * 97^2) / 100) = sqrt(5310)
  EXPECT_EQ(-1, AcChannelDeviation(block.data(), 1, &r));  // cell outside the result
}

// A source of w x h pixels, colour mode 0 (RGB), whose pixel (x, y) is (x, y, x + y) mod 256.
struct Source {
  int w, h;
  std::vector<std::uint8_t> pixels;
  // The size of pixels is computed from the members w and h, which works because they are
  // declared, and so initialised, before it.
  Source(int w_, int h_) : w(w_), h(h_), pixels(static_cast<std::size_t>(w) * h * 3) {
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        std::uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 3];
        p[0] = static_cast<std::uint8_t>(x);
        p[1] = static_cast<std::uint8_t>(y);
        p[2] = static_cast<std::uint8_t>(x + y);
      }
    }
  }
  const std::uint8_t* Row(int y) const { return &pixels[static_cast<std::size_t>(y) * w * 3]; }
};

// EXPECT is used because ASSERT can only be placed in a function that returns void. The sample
// side stays in mode 0; only the source's colour mode varies.
AcSamplingLayout Layout(int w, int h, int sw, int sh, std::uint32_t mode = 0) {
  AcSamplingLayout l{};
  const AcSamplePart src{w, h, mode, 8}, smp{sw, sh, 0, 8};
  EXPECT_EQ(0, AcBuildSamplingLayout(&l, &src, &smp));
  return l;
}

TEST(RowSampler, HalfWidthAveragesPairsOfColumns) {
  const Source src(16, 8);
  // 16 x 8 and 8 x 4 have the same aspect, so nothing is cropped and two source columns feed each
  // sample column. For column 3 that is (6 + 7) / 2 = 6.
  const AcSamplingLayout l = Layout(16, 8, 8, 4);
  std::vector<std::uint8_t> sample(8 * 4 * 3, 0xEE);
  for (int y = 0; y < 8; ++y) ASSERT_EQ(0, AcSampleRow(&l, src.Row(y), sample.data(), 0, y, 16));
  for (int s = 0; s < 4; ++s) {
    for (int c = 0; c < 8; ++c) {
      const std::uint8_t* p = &sample[(s * 8 + c) * 3];
      EXPECT_EQ((2 * c + 2 * c + 1) / 2, p[0]) << s << "," << c;  // truncated average of columns 2c, 2c + 1
    }
  }
  // Each sample row took exactly one source row: its green value is that row.
  for (int s = 0; s < 4; ++s) EXPECT_EQ(2 * s, sample[s * 8 * 3 + 1]) << s;
}

TEST(RowSampler, RowsOutsideTheCropOrNotNearestLeaveTheSampleUntouched) {
  const Source src(10, 20);
  AcSamplingLayout l = Layout(10, 20, 10, 10);
  // Scaling 10 x 20 to a square sample keeps 10 rows and crops 5 above and 5 below. Rows 5 to 14
  // remain, so rows 4 and 15 are the nearest ones outside. Such rows return 0 like sampled ones,
  // whereas a null layout or row returns -1.
  ASSERT_EQ(5, l.cropTop);
  std::vector<std::uint8_t> sample(10 * 10 * 3, 0xEE);
  const std::vector<std::uint8_t> before = sample;
  EXPECT_EQ(0, AcSampleRow(&l, src.Row(4), sample.data(), 0, 4, 10));    // above the top crop
  EXPECT_EQ(0, AcSampleRow(&l, src.Row(15), sample.data(), 0, 15, 10));  // in the bottom crop
  EXPECT_EQ(0, AcSampleRow(&l, src.Row(5), sample.data(), 0, 5, 0));     // count 0
  EXPECT_EQ(before, sample);
  EXPECT_EQ(-1, AcSampleRow(&l, nullptr, sample.data(), 0, 5, 10));
  EXPECT_EQ(-1, AcSampleRow(nullptr, src.Row(5), sample.data(), 0, 5, 10));
}

TEST(RowSampler, NarrowCropLeavesColumnsUnwritten) {
  const Source src(5, 240);
  AcSamplingLayout l{};
  const AcSamplePart s5{5, 240, 0, 8}, s10{10, 240, 0, 8};
  ASSERT_EQ(0, AcBuildSamplingLayout(&l, &s5, &s10));
  // The computed crop would cut rows to match the wider aspect, so it is cleared to feed all 5
  // columns to the 10 of the sample.
  l.cropTop = l.cropBottom = l.cropLeft = l.cropRight = 0;  // the sampler reads the layout as it is
  std::vector<std::uint8_t> sample(10 * 240 * 3, 0xEE);
  ASSERT_EQ(0, AcSampleRow(&l, src.Row(0), sample.data(), 0, 0, 5));
  int written = 0;
  // Red equals the column number, 0 to 4, and can never be 0xEE, so a byte that differs from the
  // fill marks a written column. Five source pixels reach five columns and the rest keep the fill.
  for (int c = 0; c < 10; ++c) written += sample[c * 3] != 0xEE;
  EXPECT_EQ(5, written);
}

TEST(RowSampler, BgrAndRgbSourcesGiveTheSameSample) {
  const Source rgb(64, 48);
  std::vector<std::uint8_t> bgr = rgb.pixels;
  // Swapping the first and third byte turns the RGB copy into BGR, to match colour mode 1 given to
  // the second layout.
  for (std::size_t i = 0; i < bgr.size(); i += 3) std::swap(bgr[i], bgr[i + 2]);
  const AcSamplingLayout a = Layout(64, 48, 32, 24, 0), b = Layout(64, 48, 32, 24, 1);
  std::vector<std::uint8_t> sa(32 * 24 * 3, 0), sb(32 * 24 * 3, 0);
  for (int y = 0; y < 48; ++y) {
    ASSERT_EQ(0, AcSampleRow(&a, rgb.Row(y), sa.data(), 0, y, 64));
    ASSERT_EQ(0, AcSampleRow(&b, &bgr[static_cast<std::size_t>(y) * 64 * 3], sb.data(), 0, y, 64));
  }
  EXPECT_EQ(sa, sb);
}

TEST(RowSampler, TallSourcesTakeTheNearestRowOnce) {
  // 40 000 rows: the row products pass 2^31 from about 26 000 rows on.
  const int W = 4, H = 40000, Sw = 4, Sh = 240;
  AcSamplingLayout l{};
  const AcSamplePart src{W, H, 0, 8}, smp{Sw, Sh, 0, 8};
  ASSERT_EQ(0, AcBuildSamplingLayout(&l, &src, &smp));
  // With the crop in place only 240 of the 40 000 rows would count. Clearing it spreads the sample
  // over the full height, about 166.7 source rows for each sample row.
  l.cropTop = l.cropBottom = l.cropLeft = l.cropRight = 0;
  std::vector<int> takenBy(Sh, -1);
  std::vector<std::uint8_t> sample(Sw * Sh * 3, 0);
  std::uint8_t row[4 * 3];
  for (int y = 0; y < H; ++y) {
    for (int x = 0; x < W; ++x) {
      row[3 * x] = static_cast<std::uint8_t>(y);
      row[3 * x + 1] = static_cast<std::uint8_t>(y >> 8);
      row[3 * x + 2] = 1;
    }
    // The third channel of each source row is 1 and the sample is cleared before every call, so a
    // 1 found afterwards marks a sample row written by this very source row.
    std::fill(sample.begin(), sample.end(), 0);
    ASSERT_EQ(0, AcSampleRow(&l, row, sample.data(), 0, y, W));
    for (int s = 0; s < Sh; ++s) {
      if (sample[s * Sw * 3 + 2] == 1) {
        ASSERT_EQ(-1, takenBy[s]) << "sample row " << s << " written twice";
        takenBy[s] = y;
      }
    }
  }
  for (int s = 0; s < Sh; ++s) {
    ASSERT_NE(-1, takenBy[s]) << s;
    const double centre = static_cast<double>(s) * H / Sh;
    EXPECT_NEAR(centre, takenBy[s], 1.0) << s;
  }
}

TEST(RowSampler, YccSourceIsConvertedAndAFailedPixelRepeatsThePrevious) {
  AcAnalysisContext ctx{256, 240, 6, 8, 256 * 3, nullptr, nullptr};
  AcSceneSample s{};
  // The sample is as large as the source, so column x of the sample is pixel x of the row and the
  // values can be compared directly.
  s.width = 256;
  s.height = 240;
  ASSERT_EQ(0, AcSetupSampling(&ctx, &s));
  ASSERT_NE(nullptr, s.layout->converter);
  std::vector<std::uint8_t> row(256 * 3), sample(256 * 240 * 3, 0);
  for (int x = 0; x < 256; ++x) {
    row[3 * x] = static_cast<std::uint8_t>(x);  // Y
    row[3 * x + 1] = 128;
    row[3 * x + 2] = 128;
  }
  ASSERT_EQ(0, AcSampleRow(s.layout, row.data(), sample.data(), 0, 0, 256));
  for (int x = 0; x < 256; x += 51) EXPECT_NEAR(x, sample[3 * x + 1], 1) << x;
  // A converter of a kind the conversion does not run fails every pixel: the values of the
  // previous pixel (0 for the first) are used again.
  AcColorConverter* bad = nullptr;
  ASSERT_EQ(0, AcCreateConverter(nullptr, {6, 8, 2, 8}, &bad));
  AcColorConverter* good = s.layout->converter;
  s.layout->converter = bad;
  // The fill differs from 0, so the zeros below prove that the failed pixels were written. Pixel
  // 200 has Y 200 but reads 0, because each failure hands on the zero that the first one started
  // with.
  std::fill(sample.begin(), sample.end(), 0xEE);
  ASSERT_EQ(0, AcSampleRow(s.layout, row.data(), sample.data(), 0, 0, 256));
  EXPECT_EQ(0, sample[0]);
  EXPECT_EQ(0, sample[3 * 200]);
  // The working converter goes back into the layout before the cleanup, so that each of the two
  // converters is freed exactly once, and before the layout that points to one of them.
  s.layout->converter = good;
  AcFree(bad);
  AcFree(s.layout->converter);
  std::free(s.layout);
}

}  // namespace

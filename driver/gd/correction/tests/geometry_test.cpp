// Enlargement factor, work size, filter window and the shared tables.
#include "driver/gd/correction/ac_geometry.h"

#include <gtest/gtest.h>

namespace {

// A resolution counts as supported only on an exact match of the whole 16.16 value, so a fraction
// of a dpi is enough to refuse it.
TEST(CorrectionGeometry, SupportedResolutionsAreTheSevenExactValues) {
  for (std::uint32_t dpi : {120u, 180u, 240u, 300u, 360u, 600u, 720u}) EXPECT_TRUE(AcIsSupportedResolution(AcDpi(dpi))) << dpi;
  // AcDpi puts the dpi in the upper 16 bits: 720 * 65536 = 0x2D00000. Taking off 0x8000 gives
  // 719.5 dpi, and adding 1 is the smallest possible step above 720; neither may be rounded to the
  // supported value.
  for (std::uint32_t r : {AcDpi(150), AcDpi(720) + 1, AcDpi(0), AcDpi(1440), 0x2D00000u - 0x8000u})
    EXPECT_FALSE(AcIsSupportedResolution(r)) << std::hex << r;
}

TEST(CorrectionGeometry, EnlargementFactorsAndWorkHeights) {
  // E is the source resolution times sourceRows / destRows, for example 720 * 1000 / 4000 = 180
  // dpi. The work height then follows from the factor: g = 2 gives 2 * 1000 - 1 = 1999 rows, g = 3
  // gives 3 * 1000.
  struct Case { std::uint32_t dpi, sourceRows, destRows; std::int32_t factor, workRows; } cases[] = {
      {720, 1000, 2000, 1, 1000},   // E = 360 dpi
      {720, 1000, 4000, 2, 1999},   // E = 180 dpi: S reaches 360 at g = 2
      {720, 1000, 6000, 3, 3000},   // E just below 120 dpi by the integer division
      {180, 100, 100000, 1, 100},   // 180 dpi never enlarges
      {120, 10, 100000, 1, 10},
      {360, 1000, 1000, 1, 1000},   // E = 360 >= T
      {360, 1000, 3000, 2, 1999},   // E = 120: S 240 >= 180 at g 2, 2E = 240 <= 360
      {300, 1000, 5000, 3, 3000},   // E = 60: S 180 at g 3 > 150, 3E = 180 <= 300
      {600, 1000, 4000, 2, 1999},   // E = 150: g 2 gives 300 >= 200, 2E = 300 <= 600
      {600, 1000, 7000, 3, 3000},   // E = 85.7: g 3 gives 257 >= 200, 3E <= 600
  };
  for (const auto& c : cases) {
    const std::int32_t f = AcEnlargeFactor(AcDpi(c.dpi), c.sourceRows, c.destRows);
    std::int32_t w, h;
    AcWorkSize(f, 100, static_cast<std::int32_t>(c.sourceRows), &w, &h);
    EXPECT_EQ(c.factor, f) << c.dpi << " dpi, " << c.sourceRows << " over " << c.destRows;
    EXPECT_EQ(c.workRows, h) << c.dpi << " dpi, " << c.sourceRows << " over " << c.destRows;
  }
}

// Doubling yields 2n - 1 samples a side (100 becomes 199, 50 becomes 99), while tripling yields
// the full 3n. Buffers sized from the factor alone would be one off for factor 2.
TEST(CorrectionGeometry, WorkSizeOfEachFactor) {
  struct Case { std::int32_t factor, w, h; } cases[] = {{1, 100, 50}, {2, 199, 99}, {3, 300, 150}};
  for (const auto& c : cases) {
    std::int32_t w, h;
    AcWorkSize(c.factor, 100, 50, &w, &h);
    EXPECT_EQ(c.w, w) << "factor " << c.factor;
    EXPECT_EQ(c.h, h) << "factor " << c.factor;
  }
}

TEST(CorrectionGeometry, TallSourcesAndTinyDestinationsDoNotWrap) {
  // (Hs << 16) wraps at 32 bits from 65536 rows on; in 64 bits the factor stays 1 (E is huge).
  EXPECT_EQ(1, AcEnlargeFactor(AcDpi(720), 70000, 1));
  // 70000 * 65536 is 4587520000, already past 32 bits, so the cast has to come before the first
  // multiplication here too.
  EXPECT_EQ(static_cast<std::uint64_t>(70000) * 65536 * 720, AcEffectiveResolution(AcDpi(720), 70000, 1));
  // Zero destination rows give resolution 0 instead of a division by zero.
  EXPECT_EQ(0u, AcEffectiveResolution(AcDpi(720), 1000, 0));
  // New resolution: factor 1 the effective one, else (R / Hd) * work height.
  EXPECT_EQ(AcDpi(360), AcNewResolution(1, AcDpi(720), 1000, 2000, 1000));
  // The division comes first and drops its remainder: 47185920 / 4000 = 11796, times 1999 =
  // 23580204. Multiplying first would give 23581163, so the order is part of the expected result.
  EXPECT_EQ((AcDpi(720) / 4000) * 1999, AcNewResolution(2, AcDpi(720), 1000, 4000, 1999));
}

AcModeInfo Mode(std::int32_t modeClass, std::int32_t filterStrength) {
  AcModeInfo m{};
  m.modeClass = modeClass;
  m.filterStrength = filterStrength;
  return m;
}

TEST(CorrectionGeometry, NoiseAndSizeClassesByLongSide) {
  // The longer side decides, whichever it is. Noise classes change between 800 and 801 and between
  // 3600 and 3601, size classes between 400 and 401. With strength 0, mode class 5 still gets a
  // noise class but mode class 1 gets none; a side of zero or less gives 0 for both.
  struct Case { std::int32_t w, h, cls, strength, noise, size; } cases[] = {
      {800, 600, 1, 1, 1, 0},  {801, 600, 1, 1, 2, 0},  {1700, 10, 1, 1, 2, 0}, {10, 3600, 1, 1, 3, 0},
      {3601, 10, 1, 1, 4, 0},  {400, 300, 1, 3, 1, 1},  {401, 300, 1, 3, 1, 2}, {1000, 1, 1, 3, 2, 2},
      {2200, 1, 1, 3, 3, 3},   {3600, 1, 1, 3, 3, 4},   {5000, 1, 1, 3, 4, 5},  {5000, 1, 5, 0, 4, 0},
      {5000, 1, 1, 0, 0, 0},   {0, 100, 1, 3, 0, 0},    {100, -1, 5, 3, 0, 0},
  };
  for (const auto& c : cases) {
    const AcModeInfo m = Mode(c.cls, c.strength);
    EXPECT_EQ(c.noise, AcNoiseClass(c.w, c.h, m)) << c.w << "x" << c.h << " strength " << c.strength;
    EXPECT_EQ(c.size, AcSizeClass(c.w, c.h, m)) << c.w << "x" << c.h << " strength " << c.strength;
  }
}

TEST(CorrectionGeometry, FilterWindows) {
  struct Case { std::int32_t w, h, cls, strength, result, columns, rows; } cases[] = {
      {5000, 3000, 1, 3, 0, 41, 37},   // (17 / 2 + 21 / 2) * 2 + 1
      {600, 400, 1, 1, 0, 5, 5},       // noise window only
      {2000, 400, 1, 1, 0, 17, 17},
      {300, 200, 1, 3, 0, 5, 9},       // both windows of 5: (2 + 2) * 2 + 1 rows
      {5000, 3000, 1, 0, -1, 0, 0},    // neither window
  };
  for (const auto& c : cases) {
    AcWorkConfig config{};
    config.fullWidth = c.w;
    config.fullHeight = c.h;
    AcFilterWindow win{};
    const std::int32_t r = AcGetFilterWindow(config, Mode(c.cls, c.strength), &win);
    ASSERT_EQ(c.result, r) << c.w << "x" << c.h;
    // Without a window there are no margins to compare.
    if (r != 0) continue;
    const std::int32_t expectRows = c.rows;
    EXPECT_EQ(expectRows, win.rows) << c.w << "x" << c.h;
    EXPECT_EQ((c.columns - 1) / 2, win.left);
    EXPECT_EQ(win.left, win.right);
    EXPECT_EQ((expectRows - 1) / 2, win.top);
    EXPECT_EQ(win.top, win.bottom);
    // Both side margins count in pixels: 5000 wide with 41 columns gives 5000 + 2 * 20 = 5040.
    EXPECT_EQ(c.w + 2 * ((c.columns - 1) / 2), win.paddedRow);
  }
}

TEST(CorrectionGeometry, LumaTablesWeighTo128) {
  AcLumaTables t;
  AcBuildLumaTables(&t);
  for (std::uint32_t v : {0u, 1u, 128u, 255u}) {
    EXPECT_EQ(38 * v, t.r[v]);
    EXPECT_EQ(76 * v, t.g[v]);
    EXPECT_EQ(14 * v, t.b[v]);
    // The weights add up to 38 + 76 + 14 = 128, so the shift by 7 is exact for grey: 255 * 128 =
    // 32640, and 32640 >> 7 = 255.
    EXPECT_EQ(v, (t.r[v] + t.g[v] + t.b[v]) >> 7) << "grey " << v << " keeps its luma";
  }
}

TEST(CorrectionGeometry, InterpolationWeightTables) {
  // Weights are in 1/1024. The four for factor 3 add up to 1023 at sharpness 0 and 5 and to 1024
  // at 10, so an exact sum is checked for factor 2 only.
  struct Case { std::int32_t factor, interpolation, sharpness, w[4]; } cases[] = {
      {2, -1, 0, {0, 512, 0, 0}},        {2, 0, 0, {-192, 704, 0, 0}},      {2, 0, 5, {-256, 768, 0, 0}},
      {2, 0, 10, {-384, 896, 0, 0}},     {3, -1, 0, {-152, 834, 417, -76}}, {3, 0, 0, {-152, 834, 417, -76}},
      {3, 0, 5, {-228, 872, 493, -114}}, {3, 0, 10, {-303, 910, 569, -152}},
  };
  for (const auto& c : cases) {
    AcParams p{};
    p.interpolation = c.interpolation;
    p.sharpness = c.sharpness;
    AcInterpTables t;
    ASSERT_EQ(0, AcBuildInterpTables(c.factor, p, &t));
    EXPECT_EQ(c.factor == 2 ? 2 : 4, t.count);
    for (int k = 0; k < t.count; ++k) {
      // Entry v of a tap's table is weight * v, signed and beyond 16 bits: -192 * 255 = -48960.
      EXPECT_EQ(c.w[k] * 255, t.pointers[k][255]) << "factor " << c.factor << " sharpness " << c.sharpness << " tap " << k;
      EXPECT_EQ(c.w[k] * 7, t.table[k][7]);
    }
    if (c.factor == 2) {
      // Factor 2 stores two weights, each counted twice: 2 * -192 + 2 * 704 = 1024.
      EXPECT_EQ(1024, 2 * c.w[0] + 2 * c.w[1]) << "pairs weigh to one";
    }
  }
  AcParams p{};
  AcInterpTables t;
  // Only factors 2 and 3 interpolate; the neighbours on both sides are refused.
  EXPECT_EQ(-1, AcBuildInterpTables(1, p, &t));
  EXPECT_EQ(-1, AcBuildInterpTables(4, p, &t));
}

}  // namespace

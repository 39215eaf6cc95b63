// Colour-table adjustment: tone curves, gamma, saturation, resampling, hue and density
// controls, gray points and duty.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver/gd/halftone/standard/color_adjust.h"

namespace {

// A pool-backed identity grid: channel c of node (j, k, l) is the input value of its axis.
struct IdentityGrid {
  ZamhPool* pool = nullptr;
  ZamhColorGrid grid{};
  ZamhPlaneContext ctx{};
  explicit IdentityGrid(std::vector<std::uint8_t> axis) {
    std::int32_t st = 0;
    pool = ZamhPoolCreate(&st);
    const int n = static_cast<int>(axis.size());
    grid.channels = 3;
    grid.axes = 3;
    grid.nx = grid.ny = grid.nz = n;
    grid.gamma = 150;
    for (int a = 0; a < 3; ++a) std::memcpy(grid.axis[a], axis.data(), axis.size());
    // Holds n x n x n nodes of three bytes each. The first axis varies slowest, so node (j, k, l)
    // starts at byte ((j x n + k) x n + l) x 3; the index arithmetic in the tests below relies on
    // this order.
    grid.grid = static_cast<std::uint8_t*>(ZamhPoolAlloc(pool, static_cast<std::size_t>(n) * n * n * 3, 1, &st));
    std::size_t i = 0;
    for (int j = 0; j < n; ++j)
      for (int k = 0; k < n; ++k)
        for (int l = 0; l < n; ++l) {
          grid.grid[i++] = axis[j];
          grid.grid[i++] = axis[k];
          grid.grid[i++] = axis[l];
        }
    // With -1 the gamma acts like 150, which matches the table gamma set above, so an untouched
    // context leaves the grid as it is.
    ctx.gamma = -1;
    ctx.duty = -1;
  }
  ~IdentityGrid() { ZamhPoolDestroy(pool); }
  std::vector<std::uint8_t> Bytes() const {
    return {grid.grid, grid.grid + static_cast<std::size_t>(grid.nx) * grid.nx * grid.nx * 3};
  }
};

}  // namespace

// The values fit 5000 x ln(n), rounded per prime factor and then added. 255 = 3 x 5 x 17 gives
// 5493 + 8047 + 14166 = 27706. For 8 the sum of three rounded logs is 10398, while rounding 5000 x
// ln 8 directly would give 10397, so the last check pins down the summing.
TEST(ColorAdjust, LogTableOfSmallProducts) {
  EXPECT_EQ(ZamhLogTable(1), 0);
  EXPECT_EQ(ZamhLogTable(2), 3466);
  EXPECT_EQ(ZamhLogTable(3), 5493);
  EXPECT_EQ(ZamhLogTable(5), 8047);
  EXPECT_EQ(ZamhLogTable(255), 5493 + 8047 + 14166);
  EXPECT_EQ(ZamhLogTable(255), 27706);
  EXPECT_EQ(ZamhLogTable(8), 3 * 3466);
}

TEST(ColorAdjust, BrightnessAndContrastCurves) {
  std::int32_t c[256];
  for (int i = 0; i < 256; ++i) c[i] = i;
  ZamhGridBrightness(c, 50);  // b = 200, d = 64, c = 118
  EXPECT_EQ(c[10], 20);
  // (-128)^3 x 118 / 6553600 is -37.76, which truncates to -37 and gives 219; rounding down would
  // give 218. At 255 the cubic term truncates to 0 and the sum is 256, so the expected 255 also
  // checks the upper limit.
  EXPECT_EQ(c[128], 219);     // (-128)^3 x 118 / 6553600 + 256, truncated toward zero
  EXPECT_EQ(c[255], 255);
  // Both functions rewrite the curve in place, so it is reset to the identity before each check.
  for (int i = 0; i < 256; ++i) c[i] = i;
  // Contrast -50 halves the distance to the middle: 0 rises to 64, and 255 comes down to 191.
  ZamhGridContrast(c, -50);
  EXPECT_EQ(c[0], 64);
  EXPECT_EQ(c[255], 191);
  for (int i = 0; i < 256; ++i) c[i] = i;
  ZamhGridBrightness(c, 0);
  ZamhGridContrast(c, 0);
  for (int i = 0; i < 256; ++i) EXPECT_EQ(c[i], i);
}

TEST(ColorAdjust, GammaOfTheTableDecidesWhetherNeutralValuesChangeTheGrid) {
  IdentityGrid same({0, 64, 128, 192, 255});
  const auto before = same.Bytes();
  ZamhAdjustCurves curves;
  // The context still has gamma -1, so the table gamma alone decides the outcome: 150 here changes
  // nothing, 220 below does.
  ASSERT_EQ(ZamhAdjustGrid(&same.grid, &same.ctx, same.pool, &curves), 0);
  EXPECT_EQ(same.Bytes(), before) << "gamma 150 against a table gamma of 150: identity";

  IdentityGrid other({0, 64, 128, 192, 255});
  other.grid.gamma = 220;
  ASSERT_EQ(ZamhAdjustGrid(&other.grid, &other.ctx, other.pool, &curves), 0);
  const auto after = other.Bytes();
  EXPECT_NE(after, before);
  // The first and the last node never move.
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(after[c], before[c]);
    EXPECT_EQ(after[after.size() - 3 + c], before[before.size() - 3 + c]);
  }
}

TEST(ColorAdjust, RangesOfTheValues) {
  IdentityGrid g({0, 128, 255});
  ZamhAdjustCurves curves;
  g.ctx.adjust[0] = 51;
  EXPECT_EQ(ZamhAdjustGrid(&g.grid, &g.ctx, g.pool, &curves), 6);
  // The first value is put back in range, so the next status 6 can come only from the gamma. 300
  // is the last gamma accepted, 301 is refused.
  g.ctx.adjust[0] = 0;
  g.ctx.gamma = 301;
  EXPECT_EQ(ZamhAdjustGrid(&g.grid, &g.ctx, g.pool, &curves), 6);
  g.ctx.gamma = 300;
  EXPECT_EQ(ZamhAdjustGrid(&g.grid, &g.ctx, g.pool, &curves), 0);
  // A malformed table gamma of 1 (or 0) is computed without overflow; the curves stay in range.
  for (std::int32_t source : {1, 0}) {
    g.grid.gamma = source;
    // The grid has been adjusted in place by the earlier call and is adjusted again here, so only
    // the curves are checked and not the node bytes.
    EXPECT_EQ(ZamhAdjustGrid(&g.grid, &g.ctx, g.pool, &curves), 0);
    for (int i = 0; i < 256; ++i) {
      EXPECT_GE(curves.channel[0][i], 0);
      EXPECT_LE(curves.channel[0][i], 255);
    }
  }
}

TEST(ColorAdjust, SaturationMovesTheLargerValuesAwayFromTheSmallest) {
  // Node (100, 50, 50) with S = 20: q is below p and not above r, so p = 50 + 50 x 1.2 = 110.
  IdentityGrid g({0, 50, 100, 255});
  ZamhAdjustCurves curves;
  const std::int32_t zero[6] = {};
  // Zero adjustments and gamma -1 against 150 give identity curves, so what changes in the
  // resampled grid comes from the saturation of 20 alone.
  ASSERT_EQ(ZamhBuildAdjustCurves(&curves, zero, -1, 150, true), 0);
  std::vector<std::uint8_t> out(4 * 4 * 4 * 3);
  ZamhResampleGrid(out.data(), &g.grid, 1, 20, &curves, nullptr, 0);
  // Node (2, 1, 1) holds axis values 100, 50, 50. The output has the same four nodes an axis as
  // the source, so the index is the same in both.
  const std::size_t node = (2 * 4 + 1) * 4 + 1;
  EXPECT_EQ(out[node * 3 + 0], 110);
  EXPECT_EQ(out[node * 3 + 1], 50);
  EXPECT_EQ(out[node * 3 + 2], 50);
  // Gray nodes are not saturated.
  const std::size_t gray = (1 * 4 + 1) * 4 + 1;
  EXPECT_EQ(out[gray * 3], 50);
}

TEST(ColorAdjust, HueAndDensityControlsOfTheGraphMode) {
  ZamhAdjustRecord a{};
  a.gray_map[0] = 255;
  std::int32_t out[3];
  // The controls work on complements: 200, 100, 50 become c1 = 55, c2 = 155, c3 = 205. Taking 10
  // off c2 leaves 145, which comes back as 110.
  a.hue[0] = 10;  // c1 = 55 is the smallest: c2 -= ((155 - 55) x 10 + 50) / 100 = 10
  ZamhAdjustHue(out, 200, 100, 50, &a);
  EXPECT_EQ(out[0], 200);
  EXPECT_EQ(out[1], 110);
  EXPECT_EQ(out[2], 50);
  // The hue is cleared so that the density acts alone; out[1] returning to 100 confirms it. c3
  // goes from 205 to 180, which comes back as 75.
  a.hue[0] = 0;
  a.density[2] = 50;  // c3 = 205 is the largest: pulled halfway to 155
  ZamhAdjustHue(out, 200, 100, 50, &a);
  EXPECT_EQ(out[2], 75);
  EXPECT_EQ(out[1], 100);
}

TEST(ColorAdjust, DutyScalesBytesRoundingHalvesUp) {
  IdentityGrid g({0, 1, 3, 255});
  // 1024 is full duty and must leave the bytes unchanged, because the call below scales the same
  // grid in place and its expected values start from the unscaled ones. Node 63 is the last of the
  // 4 x 4 x 4 nodes.
  ASSERT_EQ(ZamhScaleDuty(&g.grid, 1024), 0);
  EXPECT_EQ(g.grid.grid[3 * 63], 255);
  ASSERT_EQ(ZamhScaleDuty(&g.grid, 512), 0);
  EXPECT_EQ(g.grid.grid[3 * 63], 128);   // 127.5 -> 128
  EXPECT_EQ(g.grid.grid[3 * 16 + 0], 1);  // node (1, 0, 0): 0.5 -> 1
  EXPECT_EQ(g.grid.grid[3 * 32 + 0], 2);  // node (2, 0, 0): 1.5 -> 2
  g.grid.duty_mode = 2;
  EXPECT_EQ(ZamhScaleDuty(&g.grid, 512), 14);
}

TEST(ColorAdjust, GrayPointsAreDroppedOrMovedThroughTheCurves) {
  IdentityGrid g({0, 128, 255});
  std::int32_t st = 0;
  // The gray points and their values come from the grid's pool and are released with it, so the
  // test frees nothing itself.
  auto* gray = ZamhPoolNew<ZamhGrayPoints>(g.pool, &st);
  gray->count = 3;
  gray->channels = 1;
  gray->gamma = 150;
  gray->breakpoints[0] = 0;
  gray->breakpoints[1] = 128;
  gray->breakpoints[2] = 255;
  gray->values = static_cast<std::int32_t*>(ZamhPoolAlloc(g.pool, 3 * sizeof(std::int32_t), 1, &st));
  gray->values[0] = 10;
  gray->values[1] = 100;
  gray->values[2] = 200;
  ZamhAdjustCurves curves;
  // A return of 1 means the gray points are to be dropped. An adjustment in slot 3 and a document
  // key of 4 each cause it, and each is set alone and cleared again so that the two causes stay
  // apart.
  g.ctx.adjust[3] = 5;
  EXPECT_EQ(ZamhAdjustGrayTable(gray, &g.ctx, g.pool, &curves, &st), 1);
  g.ctx.adjust[3] = 0;
  g.ctx.document_key = 4;
  EXPECT_EQ(ZamhAdjustGrayTable(gray, &g.ctx, g.pool, &curves, &st), 1);
  g.ctx.document_key = 0;
  EXPECT_EQ(ZamhAdjustGrayTable(gray, &g.ctx, g.pool, &curves, &st), 0);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(gray->values[0], 10);   // the end points keep their own breakpoints
  EXPECT_EQ(gray->values[1], 100);  // identity curves: unchanged
  EXPECT_EQ(gray->values[2], 200);
  // Two equal breakpoints are an error, yet the return value is 0 as for points that are kept.
  // Only the status, 14 here, tells the two apart, so a caller has to read it as well.
  gray->breakpoints[2] = 128;
  EXPECT_EQ(ZamhAdjustGrayTable(gray, &g.ctx, g.pool, &curves, &st), 0);
  EXPECT_EQ(st, 14);
}

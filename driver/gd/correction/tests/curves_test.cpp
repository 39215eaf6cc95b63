// Integer roots, logarithm and power table, spline, histogram statistics and extrema.
#include "driver/gd/correction/ac_curves.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include <gtest/gtest.h>

namespace {

TEST(CorrectionCurves, IntegerSquareRoot) {
  const std::int32_t cases[][2] = {{0, 0}, {1, 1}, {15, 3}, {16, 4}, {17, 4}, {65535, 255}, {65536, 256},
                                   {2147483647, 46340}, {-1, 65535}};
  // The last two cases mark the limits. 46340 squared is 2147395600 and 46341 squared no longer
  // fits below 2147483647. The input -1 is taken as unsigned 4294967295, whose root is 65535.
  for (const auto& c : cases) EXPECT_EQ(c[1], AcIntSqrt(c[0])) << c[0];
  for (std::int32_t a = 0; a < 200000; a += 7) {
    const std::int32_t r = AcIntSqrt(a);
    // Defines the result as the root rounded down: r squared does not exceed a, but the square of
    // r + 1 does.
    ASSERT_TRUE(static_cast<std::int64_t>(r) * r <= a && static_cast<std::int64_t>(r + 1) * (r + 1) > a) << a;
  }
}

TEST(CorrectionCurves, CubeAndCubeRoot) {
  EXPECT_EQ(1.0, AcCubeRoot(1.0));
  // Inputs above 1 saturate to 1, so the function is only meaningful from 0 to 1.
  EXPECT_EQ(1.0, AcCubeRoot(1.5));
  EXPECT_NEAR(0.5, AcCubeRoot(0.125), 1.0 / 1625);
  EXPECT_EQ(0.0, AcCubeRoot(0.0));
  EXPECT_EQ(0.0, AcCubeRoot(-0.5));  // saturates to the bottom of the range
  for (double x = 0.01; x < 1.0; x += 0.037) EXPECT_NEAR(std::cbrt(x), AcCubeRoot(x), 1.5 / 1625) << x;
  // Quantised to 1/512 up to 2, exact pow above.
  EXPECT_EQ(0.125, AcCube(0.5));
  // 0.3 * 512 = 153.6 is cut to 153, so the result is (153 / 512) cubed, about 0.02669 instead of
  // 0.027. The divisor is 512 cubed.
  EXPECT_EQ(std::pow(std::trunc(0.3 * 512), 3) / 134217728.0, AcCube(0.3));
  EXPECT_NEAR(27.0, AcCube(3.0), 1e-12);
}

TEST(CorrectionCurves, LogarithmBySumOfPrimeLogarithms) {
  EXPECT_EQ(3466, AcLog5000(2));
  // Gives 6932, one more than 5000 ln 4 rounded (6931), because the rounded logarithms of the
  // prime factors are added.
  EXPECT_EQ(3466 * 2, AcLog5000(4));
  EXPECT_EQ(3466 + 5493, AcLog5000(6));
  EXPECT_EQ(15677, AcLog5000(23));
  EXPECT_EQ(std::lround(5000 * std::log(29.0)), AcLog5000(29));
  EXPECT_EQ(std::lround(5000 * std::log(509.0)), AcLog5000(509));
  EXPECT_EQ(3466 + std::lround(5000 * std::log(251.0)), AcLog5000(502));
  EXPECT_EQ(0, AcLog5000(1));
  EXPECT_EQ(0, AcLog5000(0));
  // 0 also stands for arguments outside 1 to 511, so a caller cannot tell them from the true
  // logarithm of 1.
  EXPECT_EQ(0, AcLog5000(512));
  // Up to 511 a number has at most eight prime factors (256 is 2 to the 8th). Each is off by at
  // most 0.5, which gives the bound of 4.
  for (int a = 2; a <= 511; ++a) EXPECT_NEAR(5000 * std::log(a), AcLog5000(a), 4.0) << a;
}

TEST(CorrectionCurves, PowerTableFollowsItsCurve) {
  std::uint8_t t[256];
  // The exponent is in 2048ths, so 2048 is the identity, 1024 the square root and 4096 the square.
  AcPowerTable(2048, t);
  for (int v = 0; v < 256; ++v) EXPECT_NEAR(v, t[v], 1) << v;
  for (int e : {1024, 3000, 4096}) {
    AcPowerTable(e, t);
    EXPECT_EQ(0, t[0]);
    EXPECT_EQ(255, t[255]);
    for (int v = 1; v < 255; ++v) {
      EXPECT_NEAR(255 * std::pow(v / 255.0, e / 2048.0), t[v], 1.5) << "e " << e << " v " << v;
      if (v > 1) {
        EXPECT_LE(t[v - 1], t[v]);
      }
    }
  }
}

TEST(CorrectionCurves, SplineRefusesWhatItCannotFit) {
  double s[4];
  // The x value 10 appears twice, which would make a segment of width zero and a division by it.
  const std::int32_t x[] = {0, 10, 10, 20}, y[] = {0, 5, 6, 20};
  EXPECT_EQ(-1, SplineFit(x, y, s, 4));
  // The first two knots are distinct, so this refusal is about the count alone.
  EXPECT_EQ(-1, SplineFit(x, y, s, 2));
  EXPECT_EQ(-1, SplineFit(nullptr, y, s, 4));
  EXPECT_EQ(0, SplineEval(x, y, nullptr, 4, 3));
}

TEST(CorrectionCurves, SplineThroughTheIdentityIsTheIdentity) {
  const std::int32_t x[] = {0, 512, 1023}, y[] = {0, 512, 1023};
  double s[3];
  ASSERT_EQ(0, SplineFit(x, y, s, 3));
  EXPECT_EQ(300, SplineEval(x, y, s, 3, 300));
  for (int a = 0; a <= 1023; a += 31) EXPECT_EQ(a, SplineEval(x, y, s, 3, a)) << a;
}

TEST(CorrectionCurves, SplineMatchesTheNaturalCubicAndContinuesLinearly) {
  const std::int32_t x[] = {0, 64, 192, 255}, y[] = {0, 40, 220, 255};
  double s[4];
  ASSERT_EQ(0, SplineFit(x, y, s, 4));
  EXPECT_EQ(0.0, s[0]);
  EXPECT_EQ(0.0, s[3]);
  // The knots are met, and the curve lies between them.
  for (int i = 0; i < 4; ++i) EXPECT_EQ(y[i], SplineEval(x, y, s, 4, x[i])) << x[i];
  // Reference: natural cubic spline with second derivatives 6 s.
  for (int a = 1; a < 255; a += 3) {
    // A position on an inner knot belongs to the segment on its right: 64 falls in segment 1.
    const int i = a < 64 ? 0 : (a < 192 ? 1 : 2);
    const double h = x[i + 1] - x[i], t = (a - x[i]) / h;
    const double m0 = 6 * s[i], m1 = 6 * s[i + 1];
    const double want = (1 - t) * y[i] + t * y[i + 1] + h * h / 6 * ((std::pow(1 - t, 3) - (1 - t)) * m0 + (t * t * t - t) * m1);
    EXPECT_NEAR(want, SplineEval(x, y, s, 4, a), 1.0) << a;
  }
  // Outside: straight continuation of the end segments.
  EXPECT_EQ((-10 - 0) * (40 - 0) / 64 + 0, SplineEval(x, y, s, 4, -10));
  // 45 * 35 / 63 = 25 on top of 255 gives 280. The slope is that of the straight line between the
  // last two knots, and the result is not limited to the range of y.
  EXPECT_EQ((300 - 255) * (255 - 220) / 63 + 255, SplineEval(x, y, s, 4, 300));
  // The last two knots share x = 100, so there is no slope to continue with, and the fixed value
  // 100000 comes back. SplineFit would refuse these knots, so the coefficients are set by hand.
  const std::int32_t xe[] = {0, 100, 100}, ye[] = {0, 50, 60};
  const double se[3] = {0, 0, 0};
  EXPECT_EQ(100000, SplineEval(xe, ye, se, 3, 101));
}

TEST(CorrectionCurves, HistogramMeanAndMedian) {
  std::uint32_t h[256] = {};
  h[7] = 100;
  EXPECT_EQ(7u, AcHistMean(h, 100));
  EXPECT_EQ(7u, AcHistMedian(h, 100));
  EXPECT_EQ(0u, AcHistMean(h, 0));
  EXPECT_EQ(0u, AcHistMean(nullptr, 10));
  std::uint32_t g[256] = {};
  g[10] = 3;
  g[20] = 1;
  g[200] = 2;
  EXPECT_EQ((30u + 20 + 400) / 6, AcHistMean(g, 6));
  EXPECT_EQ(20u, AcHistMedian(g, 6));  // running sum 3 is not above 3; 4 is
  // The total is the caller's number, not the sum of the bins: only 6 entries are here, so half of
  // 100 is never passed.
  EXPECT_EQ(0u, AcHistMedian(g, 100));  // never exceeds 50
}

// Holds the output arrays for one search. Only the first peaks and valleys entries are meaningful
// after a run.
struct Extrema {
  std::int32_t peaks = 0, valleys = 0;
  std::int32_t peakPos[128] = {}, valleyPos[128] = {};
  std::uint32_t peakH[128] = {}, valleyH[128] = {};
  int Run(const std::uint32_t* h, std::uint32_t n, int k, int t, int c) {
    return AcHistExtrema(h, n, k, t, c, &peaks, peakPos, peakH, &valleys, valleyPos, valleyH);
  }
};

std::vector<std::uint32_t> Hills(std::initializer_list<std::pair<int, int>> centres) {
  std::vector<std::uint32_t> h(256, 0);
  for (auto [c, height] : centres) {
    for (int v = 0; v < 256; ++v) {
      const int d = std::abs(v - c);
      // A tent 20 bins wide on each side: with height 1000 the centre gets 1000, its neighbour 950
      // and the bin 19 away 50. Overlapping hills add up.
      if (d < 20) h[v] += static_cast<std::uint32_t>(height * (20 - d) / 20);
    }
  }
  return h;
}

TEST(CorrectionCurves, ExtremaOfOneHill) {
  const auto h = Hills({{100, 1000}});
  Extrema e;
  ASSERT_EQ(0, e.Run(h.data(), 20000, 2, 0, 5));
  ASSERT_EQ(1, e.peaks);
  // A hill inside the range is flanked by a valley on either side.
  EXPECT_EQ(2, e.valleys);
  EXPECT_NEAR(100, e.peakPos[0], 1);
  EXPECT_EQ(h[e.peakPos[0]], e.peakH[0]);
  EXPECT_LT(e.valleyPos[0], 100);
  EXPECT_GT(e.valleyPos[1], 100);
}

TEST(CorrectionCurves, ExtremaPruneSmallStepsAndKeepThePairLimit) {
  const auto h = Hills({{40, 1000}, {120, 30}, {200, 900}});
  Extrema e;
  ASSERT_EQ(0, e.Run(h.data(), 20000, 0, 0, 20));
  EXPECT_EQ(3, e.peaks);
  // A step threshold of 10 % of 5000 pixels removes the small hill in the middle.
  ASSERT_EQ(0, e.Run(h.data(), 5000, 0, 1000, 20));
  // The threshold is in 10000ths of the pixel count, so 1000 of 5000 pixels asks for steps of 500.
  // The hill of 30 fails that, while those of 1000 and 900 pass.
  ASSERT_EQ(2, e.peaks);
  EXPECT_NEAR(40, e.peakPos[0], 1);
  EXPECT_NEAR(200, e.peakPos[1], 1);
  // At most 2 c turning points: with c = 2 the smallest pairs go first until four or fewer
  // remain, which leaves the tallest hill.
  ASSERT_EQ(0, e.Run(h.data(), 20000, 0, 0, 2));
  ASSERT_EQ(1, e.peaks);
  EXPECT_NEAR(40, e.peakPos[0], 1);
  // One peak and its two valleys are three turning points, within the limit of four.
  EXPECT_EQ(2, e.valleys);
}

TEST(CorrectionCurves, ExtremaOfAFlatHistogramAreEmpty) {
  std::vector<std::uint32_t> flat(256, 17);
  Extrema e;
  // Preset to 99 so that the zeros below show the counts are written even when nothing is found.
  e.peaks = e.valleys = 99;
  ASSERT_EQ(0, e.Run(flat.data(), 256 * 17, 3, 10, 5));
  EXPECT_EQ(0, e.peaks);
  EXPECT_EQ(0, e.valleys);
  EXPECT_EQ(-1, AcHistExtrema(flat.data(), 1, 0, 0, 1, nullptr, e.peakPos, e.peakH, &e.valleys, e.valleyPos, e.valleyH));
}

TEST(CorrectionCurves, ExtremaOfAFallingStartBeginWithAPeak) {
  std::vector<std::uint32_t> h(256, 0);
  // Falls from 600 in bin 0 to 10 in bin 59, then stays at zero. With nothing before the peak, the
  // only valley is the one after it.
  for (int v = 0; v < 60; ++v) h[v] = static_cast<std::uint32_t>(600 - 10 * v);
  Extrema e;
  ASSERT_EQ(0, e.Run(h.data(), 20000, 0, 0, 5));
  ASSERT_EQ(1, e.peaks);
  EXPECT_EQ(0, e.peakPos[0]);
  EXPECT_EQ(1, e.valleys);
}

}  // namespace

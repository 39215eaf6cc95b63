// The shared elementary functions agree with the C library to within a few units in the last
// place over the ranges the engines use.
#include "driver/gd/exactmath/exact_math.h"

#include <cmath>

#include <gtest/gtest.h>

namespace {

TEST(ExactMath, PowMatchesLibraryOverTheCurveRange) {
  for (double x : {1e-6, 0.001, 0.0447, 0.25, 0.5, 0.999, 1.0, 1.5, 2.0, 3.0, 200.0}) {
    for (double y : {0.3, 0.6, 1 / 2.2, 1.0, 2.2, 3.0}) {
      const double want = std::pow(x, y);
      EXPECT_NEAR(want, kv_exact::Pow(x, y), 4e-15 * want) << x << "^" << y;
    }
  }
  EXPECT_EQ(0.0, kv_exact::Pow(0.0, 2.2));
  EXPECT_EQ(1.0, kv_exact::Pow(0.0, 0.0));
  EXPECT_EQ(0.0, kv_exact::Pow(-1.0, 2.0));
}

TEST(ExactMath, SinCosOverSeveralTurns) {
  for (double x = -20.0; x <= 20.0; x += 0.173) {
    EXPECT_NEAR(std::sin(x), kv_exact::Sin(x), 2e-15) << x;
    EXPECT_NEAR(std::cos(x), kv_exact::Cos(x), 2e-15) << x;
  }
  // Degrees as the engine turns them into radians.
  for (int deg = 0; deg < 360; ++deg) {
    const double r = deg * 0.017453292519888888;
    EXPECT_NEAR(std::cos(r), kv_exact::Cos(r), 2e-15) << deg;
  }
  EXPECT_EQ(0.0, kv_exact::Sin(0.0));
  EXPECT_EQ(1.0, kv_exact::Cos(0.0));
}

TEST(ExactMath, Atan2InEveryQuadrant) {
  const double pts[][2] = {{0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1},
                           {3, -7}, {-0.001, 40}, {40, -0.001}, {0, 0}};
  for (const auto& p : pts) {
    EXPECT_NEAR(std::atan2(p[0], p[1]), kv_exact::Atan2(p[0], p[1]), 4e-15) << p[0] << "," << p[1];
  }
}

TEST(ExactMath, CubeRoot) {
  for (double x : {-27.0, -0.001, 0.0, 1e-9, 0.008856, 0.125, 0.5, 1.0, 8.0, 1000.0}) {
    EXPECT_NEAR(std::cbrt(x), kv_exact::Cbrt(x), 4e-16 * std::fabs(std::cbrt(x)) + 1e-300) << x;
  }
}

}  // namespace

// The edge-following enlargement by 2: the class rules, the member symmetries and the window
// classifier.
#include "driver/gd/correction/ac_edge_enlarge.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Window cell of canonical (r, c) under member m (n = 4 for windows, 1 for blocks).
int Cell(int m, int r, int c, int n) {
  const int table[8][2][3] = {
      {{1, 0, 0}, {0, 1, 0}}, {{0, -1, 1}, {-1, 0, 1}}, {{0, 1, 0}, {-1, 0, 1}}, {{-1, 0, 1}, {0, 1, 0}},
      {{-1, 0, 1}, {0, -1, 1}}, {{0, 1, 0}, {1, 0, 0}}, {{0, -1, 1}, {1, 0, 0}}, {{1, 0, 0}, {0, -1, 1}},
  };
  const int rr = table[m][0][0] * r + table[m][0][1] * c + table[m][0][2] * n;
  const int cc = table[m][1][0] * r + table[m][1][1] * c + table[m][1][2] * n;
  return rr * (n + 1) + cc;
}

void Fill(std::uint8_t w[25], std::uint8_t v[25], unsigned seed) {
  for (int i = 0; i < 25; ++i) {
    seed = seed * 1103515245u + 12345u;
    w[i] = static_cast<std::uint8_t>(seed >> 24);
    v[i] = static_cast<std::uint8_t>(seed >> 16);
  }
}

TEST(CorrectionEdgeEnlarge, ClassRules) {
  std::uint8_t w[25], v[25];
  for (int i = 0; i < 25; ++i) w[i] = 50, v[i] = static_cast<std::uint8_t>(10 * i);
  std::int32_t b[4] = {-1, -1, -1, -1};
  AcEnlargeBlock(0, 0, 100, w, v, b);   // W7 equal to W12
  for (int i = 0; i < 4; ++i) EXPECT_EQ(120, b[i]);
  w[7] = 40;                            // centre low, W7 below it: the top pair takes mean(V7, V12)
  AcEnlargeBlock(0, 0, 100, w, v, b);
  EXPECT_EQ((70 + 120) >> 1, b[0]);
  EXPECT_EQ(120, b[2]);
  // Class 3, step 1: cell 16 differs, cells 5 and 10 agree, one of 21, 22, 23 agrees.
  for (int i = 0; i < 25; ++i) w[i] = 50;
  w[16] = 200;
  AcEnlargeBlock(3, 0, 100, w, v, b);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(120, b[i]) << "four copies of V12";
  // A cell equal to t is low: with the centre at t every cell above it differs.
  for (int i = 0; i < 25; ++i) w[i] = 100;
  w[16] = 101;
  AcEnlargeBlock(3, 0, 100, w, v, b);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(120, b[i]);
  // Class 2 with none of the first four top-right rules: member 0 mean(V7, V13); member 2
  // mean(V6, V18) read through its symmetry (window cells 8 and 16).
  for (int i = 0; i < 25; ++i) w[i] = 50;
  w[11] = w[17] = 200;             // 11 and 17 differ; 1, 5, 19, 23 agree
  w[8] = 200;                      // 8 differs: the fourth rule fails
  AcEnlargeBlock(2, 0, 100, w, v, b);
  EXPECT_EQ((70 + 130) >> 1, b[1]);
  std::uint8_t w2[25], v2[25];
  for (int r = 0; r < 5; ++r)
    for (int c = 0; c < 5; ++c) w2[Cell(2, r, c, 4)] = w[5 * r + c], v2[Cell(2, r, c, 4)] = v[5 * r + c];
  std::int32_t b2[4];
  AcEnlargeBlock(2, 2, 100, w2, v2, b2);
  EXPECT_EQ((v2[8] + v2[16]) >> 1, b2[Cell(2, 0, 1, 1)]);
  // Out-of-range class: untouched.
  std::int32_t keep[4] = {7, 7, 7, 7};
  AcEnlargeBlock(4, 0, 100, w, v, keep);
  EXPECT_EQ(7, keep[0]);
}

TEST(CorrectionEdgeEnlarge, MembersAreTheCanonicalKernelMovedBySymmetry) {
  for (int cls : {0, 1, 3}) {
    for (unsigned seed = 1; seed < 40; ++seed) {
      std::uint8_t w[25], v[25];
      Fill(w, v, seed);
      std::int32_t base[4];
      AcEnlargeBlock(cls, 0, 128, w, v, base);
      for (int m = 1; m < 8; ++m) {
        std::uint8_t wm[25], vm[25];
        for (int r = 0; r < 5; ++r)
          for (int c = 0; c < 5; ++c) wm[Cell(m, r, c, 4)] = w[5 * r + c], vm[Cell(m, r, c, 4)] = v[5 * r + c];
        std::int32_t b[4];
        AcEnlargeBlock(cls, m, 128, wm, vm, b);
        for (int i = 0; i < 2; ++i)
          for (int j = 0; j < 2; ++j)
            ASSERT_EQ(base[2 * i + j], b[Cell(m, i, j, 1)]) << "class " << cls << " member " << m << " seed " << seed;
      }
      for (std::int32_t x : base) {
        EXPECT_GE(x, 0);
        EXPECT_LE(x, 255);
      }
    }
  }
}

TEST(CorrectionEdgeEnlarge, ClassifierAndWholeImages) {
  std::uint8_t flat[25];
  for (auto& g : flat) g = 90;
  std::int32_t t, code, orientation = -1, few;
  AcClassifyWindow(flat, &t, &code, &orientation, &few);
  EXPECT_EQ(99, code);
  EXPECT_EQ((90 + 90) >> 1, t);
  EXPECT_EQ(1, few);
  // Dark top and middle rows over a light bottom row: an edge below (code 1), orientation 0.
  std::uint8_t edge[25];
  for (int i = 0; i < 25; ++i) edge[i] = static_cast<std::uint8_t>(i >= 15 ? 220 : 30 + i);
  AcClassifyWindow(edge, &t, &code, &orientation, &few);
  EXPECT_EQ(1, code);
  EXPECT_EQ(0, orientation);
  EXPECT_EQ((220 + 45) >> 1, t) << "the minimum counts as at least 45";
  EXPECT_EQ(0, few);
  // The same edge above: found in the half turn.
  std::uint8_t up[25];
  for (int i = 0; i < 25; ++i) up[24 - i] = edge[i];
  AcClassifyWindow(up, &t, &code, &orientation, &few);
  EXPECT_EQ(1, code);
  EXPECT_EQ(2, orientation);
  // A flat image stays flat; the result is (2W - 1) x (2H - 1).
  const int w = 12, h = 9;
  std::vector<std::uint8_t> in(w * h * 3), out((2 * w - 1) * (2 * h - 1) * 3);
  for (std::size_t i = 0; i < in.size(); i += 3) in[i] = 40, in[i + 1] = 150, in[i + 2] = 220;
  AcEnlarge2Edge(in.data(), w, h, out.data());
  for (std::size_t i = 0; i < out.size(); i += 3) {
    ASSERT_EQ(40, out[i]);
    ASSERT_EQ(150, out[i + 1]);
    ASSERT_EQ(220, out[i + 2]);
  }
}

}  // namespace

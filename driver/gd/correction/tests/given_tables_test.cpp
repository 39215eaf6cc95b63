// The engine's given tables, one table-driven test each: region-pass levels and windows, the
// skin falloff, and the YCbCr matrices of the colour pipeline.
#include "driver/gd/correction/ac_pipeline.h"
#include "driver/gd/correction/ac_table_set.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

// Three tests feed literal inputs to the table functions and compare the results with expected
// numbers. The first derives a table set from each pair of luma and chroma classes; the second
// follows the skin weight from the centre outwards on a hand-filled set. The third runs single
// pixels through whole pipelines built round an identity table, so that the YCbCr conversion is
// what visibly moves a value.
TEST(CorrectionGivenTables, NoiseClassesSetTheirPasses) {
  // Flags is 1 for a luma class alone, 2 for a chroma class alone and 3 for both. Combined stays 0
  // unless both classes are set: classes 2/1 have windows 5 and 5, and (5 / 2 + 5 / 2) * 2 + 1 = 9
  // in integer division.
  struct Case { int luma, chroma; std::int32_t gw, glr, gcr, skip, rw, rcr, rcc, rcm, rlc, rlm, up, lo, flags, combined; } cases[] = {
      {1, 0, 5, 4, 3, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {3, 0, 17, 13, 9, 4, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0},
      {0, 1, 0, 0, 0, 0, 5, 3, 1, 1, 2, 2, 16, 8, 2, 0},
      {0, 2, 0, 0, 0, 0, 9, 5, 2, 2, 4, 4, 16, 8, 2, 0},
      {0, 3, 0, 0, 0, 0, 13, 7, 3, 3, 6, 6, 16, 8, 2, 0},
      {0, 4, 0, 0, 0, 0, 21, 11, 5, 5, 10, 10, 18, 9, 2, 0},
      {0, 5, 0, 0, 0, 0, 21, 11, 5, 5, 10, 20, 22, 16, 2, 0},
      {4, 5, 17, 13, 9, 4, 21, 11, 5, 5, 10, 20, 22, 16, 3, 37},   // (21 / 2 + 17 / 2) * 2 + 1
      {2, 1, 5, 4, 3, 1, 5, 3, 1, 1, 2, 2, 16, 8, 3, 9},
  };
  for (const auto& c : cases) {
    AcTableSet s;
    AcSetNoiseClasses(&s, c.luma, c.chroma);
    const std::int32_t got[] = {s.gradientWindow, s.gradientLumaRows, s.gradientChromaRows, s.gradientPrimeSkip,
                                s.regionWindow, s.regionChromaRows, s.regionChromaCentre, s.regionChromaMargin,
                                s.regionLumaCentre, s.regionLumaMargin, s.regionUpper, s.regionLower, s.filterFlags,
                                s.combinedWindow};
    // Must keep the order of got: a failure names just the index, so field 13 is combinedWindow.
    const std::int32_t want[] = {c.gw, c.glr, c.gcr, c.skip, c.rw, c.rcr, c.rcc, c.rcm, c.rlc, c.rlm, c.up, c.lo,
                                 c.flags, c.combined};
    for (std::size_t i = 0; i < sizeof want / sizeof want[0]; ++i)
      EXPECT_EQ(want[i], got[i]) << "classes " << c.luma << "/" << c.chroma << " field " << i;
    EXPECT_EQ(c.luma, s.gradientLevel);
    EXPECT_EQ(c.chroma, s.regionLevel);
  }
}

TEST(CorrectionGivenTables, SkinFalloffFromCentreToEdge) {
  AcTableSet s;
  // All 256 entries are equal, so the radius does not depend on which one the index selects.
  s.skinRadius.assign(256, 1024);
  s.skinIndexScale = 590;
  s.skinAxisUNeg = s.skinAxisUPos = s.skinAxisV = 200;
  // Grey lies on the ellipse's centre line (u = 0, v = 0 for R = G = B up to 113): weight 128.
  EXPECT_EQ(128, AcSkinWeight(100, 100, 100, &s));
  // Moving along u: G - R = d gives u = floor(724 d / 1024); the weight falls to 0 at the edge.
  int previous = 128;
  // The weight may stay level between two steps but must not rise; previous starts at the centre's
  // 128.
  for (int d = 10; d <= 250; d += 20) {
    const int w = AcSkinWeight(0, d, 0, &s);
    EXPECT_LE(w, previous) << "d " << d;
    previous = w;
  }
  EXPECT_EQ(0, AcSkinWeight(0, 255, 0, &s)) << "outside the ellipse";
  AcTableSet none;
  EXPECT_EQ(0, AcSkinWeight(100, 100, 100, &none)) << "no skin radius: no weight";
}

TEST(CorrectionGivenTables, YccMatricesOfThePipeline) {
  // A table of identity samples, 17 uniform nodes.
  std::int32_t counts[3] = {17, 17, 17};
  std::vector<std::uint8_t> lists[3], samples;
  const void* pointers[3];
  std::int32_t nodes[17];
  AcUniformNodes(17, nodes);
  for (int i = 0; i < 3; ++i) lists[i].assign(nodes, nodes + 17), pointers[i] = lists[i].data();
  // Red is the outermost index and blue the fastest: node (r, g, b) starts at byte 3 * (289 r + 17
  // g + b).
  for (int r = 0; r < 17; ++r)
    for (int g = 0; g < 17; ++g)
      for (int b = 0; b < 17; ++b) samples.insert(samples.end(), {lists[0][r], lists[1][g], lists[2][b]});
  const std::int32_t srgb[9] = {4361, 3851, 1431, 2224, 7169, 606, 139, 971, 7141};
  AcSpaceDescriptor chain[3];
  // Both space descriptors get the same matrix and gamma in opposite directions, so the two
  // conversions cancel.
  AcMakeSpaceDescriptor(&chain[0], 22, srgb, 0);
  AcMakeSpaceDescriptor(&chain[1], 22, srgb, 1);
  AcMakeTableDescriptor(&chain[2], counts, samples.data(), pointers);
  // Red traced: Y = 0.299 * 255 = 76, Cb = 128 - 0.169 * 255 = 85, and Cr = 128 + 127.5 is held at
  // 255.
  struct Case { int inFormat, outFormat; std::uint8_t in[3]; std::uint8_t want[3]; int tolerance; } cases[] = {
      {6, 0, {128, 128, 128}, {128, 128, 128}, 2},   // YCbCr grey to RGB grey
      {6, 0, {200, 128, 128}, {200, 200, 200}, 2},
      {0, 6, {90, 90, 90}, {90, 128, 128}, 2},       // RGB grey to YCbCr: neutral chroma
      {0, 6, {255, 0, 0}, {76, 85, 255}, 3},         // red: Y 0.299, Cb -0.169, Cr +0.5
  };
  for (const auto& c : cases) {
    const AcRowGeometry g{1, 1, 8, 3, c.inFormat, 8, 3, c.outFormat};
    const std::int32_t flags = 0;
    std::unique_ptr<AcColorPipeline> p;
    ASSERT_EQ(0, AcCreatePipeline(chain, &g, &flags, &p)) << c.inFormat << " to " << c.outFormat;
    std::uint8_t out[3] = {};
    ASSERT_EQ(0, AcRunPipelineRow(p.get(), g, c.in, out));
    for (int k = 0; k < 3; ++k)
      EXPECT_NEAR(c.want[k], out[k], c.tolerance) << c.inFormat << " to " << c.outFormat << " channel " << k;
  }
}

}  // namespace

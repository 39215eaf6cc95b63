// The analysis of whole pictures: scene classes of characteristic scenes, and the same
// statistics and amounts in every build (checksums recorded from the native build).
#include "driver/gd/correction/tools/analysis.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Pictures of a fixed set: built from integer formulas only.
kvcorrect::Picture Scene(int kind, int w, int h) {
  kvcorrect::Picture p;
  p.width = w;
  p.height = h;
  p.rgb.resize(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* q = &p.rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      const int n = (x * 31 + y * 17) % 23;  // a little texture
      switch (kind) {
        case 0:  // dark room with a lamp
          q[0] = static_cast<std::uint8_t>(20 + n);
          q[1] = static_cast<std::uint8_t>(18 + n);
          q[2] = static_cast<std::uint8_t>(15 + n);
          if ((x - w / 3) * (x - w / 3) + (y - h / 3) * (y - h / 3) < 400) q[0] = q[1] = q[2] = 250;
          break;
        case 1:  // green meadow under blue sky
          if (y < h / 3) {
            q[0] = static_cast<std::uint8_t>(60 + n);
            q[1] = static_cast<std::uint8_t>(120 + n);
            q[2] = 230;
          } else {
            q[0] = static_cast<std::uint8_t>(40 + n);
            q[1] = static_cast<std::uint8_t>(170 + n);
            q[2] = static_cast<std::uint8_t>(30 + n);
          }
          break;
        default:  // a grey-brown street scene with a gradient
          q[0] = static_cast<std::uint8_t>(60 + x * 150 / w + n);
          q[1] = static_cast<std::uint8_t>(55 + y * 140 / h + n);
          q[2] = static_cast<std::uint8_t>(50 + (x + y) * 100 / (w + h) + n);
          break;
      }
    }
  }
  return p;
}

kvcorrect::Analysis Analyse(int kind, int w, int h, int mode) {
  const kvcorrect::Picture p = Scene(kind, w, h);
  AcParams params{};
  params.mode = mode;
  kvcorrect::Analysis a;
  EXPECT_TRUE(kvcorrect::AnalysePicture(p.rgb.data(), w, h, params, &a)) << a.failedStep;
  return a;
}

TEST(CorrectionAnalysis, ScenesFallIntoTheirClasses) {
  const kvcorrect::Analysis dark = Analyse(0, 640, 480, 6);
  EXPECT_EQ(3, dark.sceneClass);
  EXPECT_EQ(320, dark.sample.width);
  EXPECT_EQ(240, dark.sample.height);
  EXPECT_GT(dark.stats.greyMax, 200u);
  const kvcorrect::Analysis green = Analyse(1, 480, 640, 6);
  EXPECT_EQ(2, green.sceneClass);
  EXPECT_EQ(240, green.sample.width);
  EXPECT_GT(green.stats.hueLevels, 1);
  const kvcorrect::Analysis street = Analyse(2, 800, 600, 6);
  EXPECT_EQ(0, street.sceneClass);
  EXPECT_EQ(100, street.amounts.decision.ordinaryWeight);
  // A street scene of limited range gets its ends stretched.
  EXPECT_GT(street.amounts.shadow, 0);
  EXPECT_GT(street.amounts.highlight, 0);
}

TEST(CorrectionAnalysis, NoCorrectionModeGivesNoAmounts) {
  const kvcorrect::Analysis a = Analyse(2, 800, 600, -1);
  EXPECT_EQ(0, a.amounts.shadow);
  EXPECT_EQ(0, a.amounts.highlight);
  EXPECT_EQ(0, a.amounts.brightness);
  EXPECT_EQ(0, a.amounts.decision.ordinaryWeight);
}

// Checksums of the fixed set, the same in the native, x64 and x86 builds.
TEST(CorrectionAnalysis, SameResultsInEveryBuild) {
  struct Case { int kind, w, h, mode; std::uint32_t sum; } cases[] = {
      {0, 640, 480, 6, 0xe0ab3cdcu},   {1, 480, 640, 10, 0xc1644fd5u}, {2, 800, 600, 11, 0x77168730u},
      {2, 1001, 600, 12, 0x65d8184eu}, {1, 300, 240, 3, 0xfe3b7744u},
  };
  for (const auto& c : cases) {
    const std::uint32_t sum = kvcorrect::Checksum(Analyse(c.kind, c.w, c.h, c.mode));
    std::printf("scene %d %dx%d mode %d: %08x\n", c.kind, c.w, c.h, c.mode, sum);
    EXPECT_EQ(c.sum, sum) << "scene " << c.kind << " " << c.w << "x" << c.h << " mode " << c.mode;
  }
}

}  // namespace

TEST(CorrectionAnalysis, TheSampleShowsEachFaceAndTheEyesFound) {
  kvcorrect::Analysis a;
  a.sample.width = a.sample.height = 40;
  a.sample.rgb.assign(40 * 40 * 3, 200);
  a.stats.faceCount = 1;
  const std::int32_t face[8] = {5, 5, 30, 5, 5, 30, 30, 30};  // TL, TR, BL, BR
  std::copy(face, face + 8, a.stats.faces[0].sampleCorners);
  std::fill(&a.eyes.eyes[0][0], &a.eyes.eyes[0][0] + 10 * 16, -1);
  const std::int32_t left[8] = {10, 10, 10, 14, 16, 10, 16, 14};  // TL, BL, TR, BR; the right eye not found
  std::copy(left, left + 8, a.eyes.eyes[0]);
  kvcorrect::DrawFindings(&a);
  auto at = [&](int x, int y) {
    const std::uint8_t* q = &a.sample.rgb[(static_cast<std::size_t>(y) * 40 + x) * 3];
    return std::uint32_t(q[0]) << 16 | std::uint32_t(q[1]) << 8 | q[2];
  };
  const struct {
    int x, y;
    std::uint32_t rgb;
    const char* what;
  } expected[] = {
      {17, 5, 0x00FF00, "the face's top edge"},   {5, 17, 0x00FF00, "its left edge"},
      {30, 30, 0x00FF00, "its bottom-right corner"}, {20, 20, 0xC8C8C8, "inside the face"},
      {13, 10, 0xFF0000, "the eye's top edge"},   {13, 14, 0xFF0000, "its bottom edge"},
      {10, 12, 0xFF0000, "its left edge"},        {16, 12, 0xFF0000, "its right edge"},
      {13, 12, 0xC8C8C8, "inside the eye"},       {24, 12, 0xC8C8C8, "where no right eye was found"},
  };
  for (const auto& e : expected) EXPECT_EQ(at(e.x, e.y), e.rgb) << e.what;
  // Corners outside the sample are left out, not written past it.
  const std::int32_t off[8] = {-20, -20, -20, 90, 90, -20, 90, 90};
  std::copy(off, off + 8, a.eyes.eyes[0]);
  kvcorrect::DrawFindings(&a);
  EXPECT_EQ(a.sample.rgb.size(), 40u * 40u * 3u);
}

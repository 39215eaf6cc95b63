// Whole pictures through the entry points: the same corrected bytes in every build
// (checksums recorded from the native build) for every mode, factors 1 to 3, the filter
// levels and the wide-gamut image space.
#include "driver/gd/correction/tools/correct.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

// A street scene with a gradient and texture, and a warm face-coloured patch: integer formulas.
kvcorrect::Picture Street(int w, int h) {
  kvcorrect::Picture p;
  p.width = w;
  p.height = h;
  p.rgb.resize(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* q = &p.rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      const int n = (x * 31 + y * 17) % 23;
      q[0] = static_cast<std::uint8_t>(60 + x * 150 / w + n);
      q[1] = static_cast<std::uint8_t>(55 + y * 140 / h + n);
      q[2] = static_cast<std::uint8_t>(50 + (x + y) * 100 / (w + h) + n);
      if ((x - w / 2) * (x - w / 2) + (y - h / 2) * (y - h / 2) < 900) q[0] = 225, q[1] = 170, q[2] = 140;
    }
  return p;
}

TEST(CorrectionPictures, SameBytesInEveryBuild) {
  struct Case { int mode, interpolation, sharpness, filter, destRows; bool wide; std::uint32_t sum; } cases[] = {
      {-1, -1, 0, 0, 240, false, 0xe25f0a9eu},  {-1, 0, 0, 0, 960, false, 0x388fd71eu},
      {3, 0, 0, 0, 240, false, 0xe49ce26du},    {6, 0, 5, 1, 240, false, 0xcd2c37d6u},
      {7, 0, 0, 0, 1500, false, 0x7e931194u},   {8, -1, 0, 0, 240, true, 0xccfb9ed8u},
      {9, 0, 10, 0, 960, false, 0x58b66648u},   {10, 0, 0, 2, 240, false, 0x305154b2u},
      {11, 0, 10, 2, 960, true, 0xff6f752eu},   {12, 0, 5, 1, 1500, false, 0xa1d0045fu},
      {6, -1, 0, 2, 1500, true, 0xebdb6350u},
  };
  const kvcorrect::Picture in = Street(320, 240);
  for (const auto& c : cases) {
    kvcorrect::CorrectOptions o = kvcorrect::DefaultOptions(c.mode);
    o.params.interpolation = c.interpolation;
    o.params.sharpness = c.sharpness;
    o.params.filterLevel = c.filter;
    o.destHeight = c.destRows;
    o.wideGamut = c.wide;
    kvcorrect::CorrectResult r;
    ASSERT_TRUE(kvcorrect::CorrectPicture(in, o, &r)) << r.failedStep << " " << r.code;
    const std::uint32_t sum = kvcorrect::PictureChecksum(r.out);
    std::printf("mode %d interpolation %d sharpness %d filter %d rows %d wide %d: factor %d, %08x\n", c.mode,
                c.interpolation, c.sharpness, c.filter, c.destRows, c.wide, r.factor, sum);
    EXPECT_EQ(c.sum, sum) << "mode " << c.mode << " filter " << c.filter << " rows " << c.destRows;
  }
}

}  // namespace

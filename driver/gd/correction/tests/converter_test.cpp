// Converter construction and single-pixel conversions.
#include "driver/gd/correction/ac_converter.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "driver/gd/correction/ac_tables.h"

namespace {

// Deleter for the owning pointer below, so a converter goes back through AcFree even when a failed
// ASSERT leaves the test early. unique_ptr does not call it for a null pointer.
struct ConverterFree {
  void operator()(AcColorConverter* c) const { AcFree(c); }
};
using Converter = std::unique_ptr<AcColorConverter, ConverterFree>;

// The engine's definition: sRGB primaries adapted to D50 in 65536ths, gamma 2.2.
AcRgbDefinition SrgbDefinition(int invert) {
  // The rows sum to 0.96429, 0.99997 and 0.8251, nearly the D50 white point. That is why white
  // must come out close to neutral in the L*a*b* tests.
  static const double m[9] = {0.43607, 0.38515, 0.14307, 0.22249, 0.71687, 0.06061, 0.01392, 0.09708, 0.7141};
  AcRgbDefinition d{};
  for (int i = 0; i < 9; ++i) d.matrix.m[i / 3][i % 3] = {static_cast<std::int32_t>(m[i] * 65536), 65536};
  d.matrix.rows = d.matrix.columns = 3;
  // 2.2 * 65536 = 144179.2 is cut to 144179, the number the tests below expect in the exponent and
  // in the gamma function.
  d.exponent = {static_cast<std::int32_t>(2.2 * 65536), 65536};
  d.whiteSelector = 1;
  d.invertFlag = invert;
  return d;
}

// The request reads source kind, source encoding, destination kind, destination encoding. The
// definition may be null for pairs that need none. A failed creation is recorded but does not stop
// the test, and the caller then holds an empty pointer.
Converter Make(const AcRgbDefinition* d, AcConvRequest r) {
  AcColorConverter* c = nullptr;
  EXPECT_EQ(0, AcCreateConverter(d, r, &c));
  return Converter(c);
}

TEST(CorrectionConverter, ConstructionCodes) {
  // Starts as a non-null dummy, so the null check after the first call proves that a failed
  // creation overwrites the caller's pointer.
  AcColorConverter* c = reinterpret_cast<AcColorConverter*>(1);
  EXPECT_EQ(kAcConvNull, AcCreateConverter(nullptr, {0, 8, 1, 8}, &c));
  EXPECT_EQ(nullptr, c);
  EXPECT_EQ(kAcConvKindRange, AcCreateConverter(nullptr, {9, 8, 0, 8}, &c));
  EXPECT_EQ(kAcConvKindRange, AcCreateConverter(nullptr, {0, 8, -1, 8}, &c));
  // A pair with value 0 needs no definition and leaves white point, matrix and exponent empty.
  ASSERT_EQ(0, AcCreateConverter(nullptr, {0, 8, 3, -2}, &c));
  // Takes ownership at once, because c is not freed by hand anywhere in this test.
  Converter hsv(c);
  const AcColorConverter empty{};
  // One comparison covers three members, so it relies on white, matrix and exponent lying next to
  // each other in this order without padding.
  EXPECT_EQ(0, std::memcmp(&empty.white, &hsv->white, sizeof empty.white + sizeof empty.matrix + sizeof empty.exponent));
  EXPECT_EQ(kAcConvNull, AcFree(nullptr));
}

TEST(CorrectionConverter, InverseDirectionInvertsMatrixAndExponent) {
  const AcRgbDefinition d = SrgbDefinition(0);
  Converter c = Make(&d, {1, 8, 0, 8});
  // Inverting the exponent swaps its two halves: 144179 / 65536 becomes 65536 / 144179, which is 1
  // / 2.2.
  EXPECT_EQ(65536, c->exponent.num);
  EXPECT_EQ(144179, c->exponent.den);
  // The stored matrix times the definition's is the identity, entries over 100000.
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(100000, c->matrix.m[r][k].den);
      double sum = 0;
      for (int j = 0; j < 3; ++j) {
        // The two matrices have different denominators, 100000 and 65536, so each factor is scaled
        // by its own before the sum.
        sum += c->matrix.m[r][j].num / 100000.0 * d.matrix.m[j][k].num / 65536.0;
      }
      EXPECT_NEAR(r == k ? 1.0 : 0.0, sum, 1e-4) << r << "," << k;
    }
  }
  // The invert flag inverts once: flag 1 on a pair that inverts anyway still inverts once.
  const AcRgbDefinition d1 = SrgbDefinition(1);
  Converter c1 = Make(&d1, {1, 8, 0, 8});
  EXPECT_EQ(0, std::memcmp(&c->matrix, &c1->matrix, sizeof c->matrix));
  // The forward direction keeps the definition's values; D50 white.
  Converter f = Make(&d, {0, 8, 1, 8});
  EXPECT_EQ(144179, f->exponent.num);
  EXPECT_EQ(d.matrix.m[1][1].num, f->matrix.m[1][1].num);
  // White points are held in 100000ths: 96420 stands for X = 0.9642 and 82491 for Z = 0.82491.
  EXPECT_EQ(96420, f->white[0].num);
  EXPECT_EQ(82491, f->white[2].num);
}

TEST(CorrectionConverter, WhitePointOnlyAndBuiltInSpaces) {
  AcRgbDefinition d{};
  d.matrix.m[0][0].num = 2;  // read as the white selector: D65
  // With kind 8 as the source only the white point is filled in; the exponent stays 0.
  Converter w = Make(&d, {8, 16, 1, 8});
  EXPECT_EQ(95045, w->white[0].num);
  EXPECT_EQ(108905, w->white[2].num);
  EXPECT_EQ(0, w->exponent.num);
  AcRgbDefinition p{};
  p.predefined = 1;
  // The matrix and exponent in p are zero, so the values checked here can only come from the
  // built-in space that predefined selects.
  Converter b = Make(&p, {0, 8, 8, 16});
  EXPECT_EQ(18, b->exponent.num);
  EXPECT_EQ(60974, b->matrix.m[0][0].num);
  EXPECT_EQ(96420, b->white[0].num);
  EXPECT_EQ(0, AcInvertConverterMatrix(&p.matrix));  // 0 x 0: not 3 x 3
}

// L*a*b* in its 8-bit form: l runs from 0 to 255 for 0 to 100, and a and b are shifted so that 128
// is neutral.
struct Lab { int l, a, b; };

Lab ToLab(const AcColorConverter* c, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const std::uint8_t in[3] = {r, g, b};
  // Filled with ones so that the zeros expected for black must really have been written.
  std::uint8_t out[3] = {1, 1, 1};
  EXPECT_EQ(0, AcConvertPixel(c, 1, in, out));
  return {out[0], out[1], out[2]};
}

TEST(CorrectionConverter, RgbToLab) {
  const AcRgbDefinition d = SrgbDefinition(0);
  Converter c = Make(&d, {0, 8, 1, 8});
  const Lab black = ToLab(c.get(), 0, 0, 0);
  EXPECT_EQ(0, black.l);  // all-zero XYZ gives (0, 0, 0), not (0, 128, 128)
  EXPECT_EQ(0, black.a);
  EXPECT_EQ(0, black.b);
  const Lab white = ToLab(c.get(), 255, 255, 255);
  EXPECT_EQ(255, white.l);
  EXPECT_NEAR(128, white.a, 1);
  EXPECT_NEAR(128, white.b, 1);
  const Lab grey = ToLab(c.get(), 128, 128, 128);
  // (128 / 255) to the power 2.2 is about 0.22, which gives an L* of about 54. In 8 bits that is
  // 54 * 255 / 100 = 137 after integer division.
  EXPECT_NEAR(54 * 255 / 100, grey.l, 3);
  const Lab red = ToLab(c.get(), 255, 0, 0);
  EXPECT_GT(red.a, 128 + 40);
  const Lab blue = ToLab(c.get(), 0, 0, 255);
  EXPECT_LT(blue.b, 128 - 40);
}

TEST(CorrectionConverter, LabToRgbRoundTrip) {
  // The flag in inv makes no difference here, since going from L*a*b* to RGB inverts anyway.
  const AcRgbDefinition fwd = SrgbDefinition(0), inv = SrgbDefinition(1);
  Converter to = Make(&fwd, {0, 8, 1, 8});
  Converter back = Make(&inv, {1, 8, 0, 8});
  // Colours inside the 8-bit L*a*b* range; deep saturated darks lose to its quantisation.
  for (int r = 40; r < 220; r += 29) {
    for (int g = 40; g < 220; g += 31) {
      for (int b = 40; b < 220; b += 37) {
        const std::uint8_t in[3] = {std::uint8_t(r), std::uint8_t(g), std::uint8_t(b)};
        std::uint8_t lab[3], out[3];
        ASSERT_EQ(0, AcConvertPixel(to.get(), 1, in, lab));
        ASSERT_EQ(0, AcConvertPixel(back.get(), 1, lab, out));
        // The tolerance of 6 leaves room for rounding L*a*b* to bytes in the middle of the trip.
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(in[k], out[k], 6) << r << "," << g << "," << b << " ch " << k;
      }
    }
  }
}

TEST(CorrectionConverter, HsvEncodingsAndHue) {
  Converter c = Make(nullptr, {0, 8, 3, -2});
  // Hue is a fraction of the circle times 359, rounded: blue is 2/3 * 359 = 239.3, so 239, and
  // green is 119.7, so 120. Saturation and value run to 255: for (200, 100, 100) saturation is 100
  // / 200 * 255 = 127.5, so 128. Hue does not fit a byte, hence the 16-bit output.
  struct Case { std::uint8_t r, g, b; std::uint16_t h, s, v; } cases[] = {
      {255, 0, 0, 0, 255, 255}, {0, 255, 0, 120, 255, 255}, {0, 0, 255, 239, 255, 255},
      {128, 128, 128, 0, 0, 128}, {255, 255, 0, 60, 255, 255}, {200, 100, 100, 0, 128, 200},
  };
  for (const auto& k : cases) {
    const std::uint8_t in[3] = {k.r, k.g, k.b};
    std::uint16_t out[3];
    ASSERT_EQ(0, AcConvertPixel(c.get(), 1, in, out));
    EXPECT_EQ(k.h, out[0]) << int(k.r) << "," << int(k.g) << "," << int(k.b);
    EXPECT_EQ(k.s, out[1]);
    EXPECT_EQ(k.v, out[2]);
  }
  // Encoding -1 differs from -2 in the scale of saturation and value, which end at 100 instead of
  // 255.
  Converter p = Make(nullptr, {0, 8, 3, -1});
  const std::uint8_t in[3] = {255, 0, 0};
  std::uint16_t out[3];
  ASSERT_EQ(0, AcConvertPixel(p.get(), 1, in, out));
  EXPECT_EQ(100, out[1]);
  EXPECT_EQ(100, out[2]);
  // Hue 1.0 (359 of 359) is hue 0: red.
  Converter back = Make(nullptr, {3, -2, 0, 8});
  const std::uint16_t hsv[3] = {359, 255, 255};
  std::uint8_t rgb[3];
  ASSERT_EQ(0, AcConvertPixel(back.get(), 1, hsv, rgb));
  EXPECT_EQ(255, rgb[0]);
  EXPECT_EQ(0, rgb[1]);
  EXPECT_EQ(0, rgb[2]);
}

TEST(CorrectionConverter, HlsAndYccPaths) {
  Converter hls = Make(nullptr, {0, 8, 5, 8});
  const std::uint8_t grey[3] = {90, 90, 90};
  std::uint8_t out[3];
  // The output order is hue, lightness, saturation. Grey has no hue of its own, and the converter
  // must settle on 0.
  ASSERT_EQ(0, AcConvertPixel(hls.get(), 1, grey, out));
  EXPECT_EQ(0, out[0]);
  EXPECT_EQ(90, out[1]);
  EXPECT_EQ(0, out[2]);
  Converter hlsBack = Make(nullptr, {5, 8, 0, 8});
  const std::uint8_t colours[][3] = {{200, 30, 60}, {10, 220, 90}, {40, 40, 250}, {255, 255, 255}};
  for (const auto& col : colours) {
    std::uint8_t h[3], rgb[3];
    ASSERT_EQ(0, AcConvertPixel(hls.get(), 1, col, h));
    ASSERT_EQ(0, AcConvertPixel(hlsBack.get(), 1, h, rgb));
    // A byte gives hue at most 256 steps, while a channel crosses its full range within a sixth of
    // the circle. Half a step can therefore move a channel by about 0.5 / 256 * 6 * 255 = 3.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(col[k], rgb[k], 3);
  }
  // YCbCr to RGB: out-of-gamut values clamp to 0 or 255.
  Converter ycc = Make(nullptr, {4, 8, 0, 8});
  const std::uint8_t in[3] = {255, 255, 255};
  ASSERT_EQ(0, AcConvertPixel(ycc.get(), 1, in, out));
  EXPECT_EQ(255, out[0]);
  EXPECT_EQ(255, out[2]);
  const std::uint8_t mid[3] = {128, 128, 128};
  ASSERT_EQ(0, AcConvertPixel(ycc.get(), 1, mid, out));
  // With the usual factors red is 128 + 1.402 * 0.5 = 128.7, green 128 - 1.058 * 0.5 = 127.5 (just
  // under) and blue 128 + 1.772 * 0.5 = 128.9, each then rounded.
  EXPECT_EQ(129, out[0]);  // Cb and Cr of 128 lie 0.5 / 255 above neutral
  EXPECT_EQ(127, out[1]);
  EXPECT_EQ(129, out[2]);
}

TEST(CorrectionConverter, FailuresAreCodes) {
  Converter c = Make(nullptr, {0, 8, 3, -2});
  // Six bytes because this converter writes three 16-bit values.
  std::uint8_t in[3] = {}, out[6] = {};
  EXPECT_EQ(kAcConvNull, AcConvertPixel(nullptr, 1, in, out));
  EXPECT_EQ(kAcConvNull, AcConvertPixel(c.get(), 1, nullptr, out));
  // Creation accepts this pair and only the conversion refuses it, so a converter that was built
  // without error can still return a code for each pixel.
  Converter k6 = Make(nullptr, {6, 8, 2, 8});
  EXPECT_EQ(kAcConvBadKind, AcConvertPixel(k6.get(), 1, in, out));
}

TEST(CorrectionConverter, GammaTablesServeBothExponents) {
  for (double x : {0.0, 0.1, 0.5, 0.73, 1.0}) {
    // The index is cut, not rounded: 0.5 gives 127.5 and so entry 127. This is why the comparison
    // with the true power below needs a tolerance as wide as 0.02.
    const double t = ac_tables::kGamma22[static_cast<int>(255 * x)] / 65535.0;
    EXPECT_EQ(t, AcGammaPow(x, {11, 5})) << x;
    EXPECT_EQ(t, AcGammaPow(x, {22, 10})) << x;
    EXPECT_EQ(t, AcGammaPow(x, {144179, 65536})) << x;
    EXPECT_NEAR(std::pow(x, 2.2), AcGammaPow(x, {144179, 65536}), 0.02);
    EXPECT_NEAR(std::pow(x, 1 / 2.2), AcGammaPow(x, {65536, 144179}), 0.005) << x;
  }
  EXPECT_EQ(1495 / 65535.0, AcGammaPow(16 / 65536.0, {65536, 144179}));
  EXPECT_EQ(25467 / 65535.0, AcGammaPow(8192 / 65536.0, {65536, 144179}));
  // Results stay within 0 to 1: 7 to the power 1.5 would be about 18.5, and a negative base would
  // give NaN from std::pow.
  EXPECT_EQ(1.0, AcGammaPow(7.0, {3, 2}));
  EXPECT_EQ(0.0, AcGammaPow(-0.5, {3, 2}));
  // An exponent other than 2.2 or its inverse is computed directly, hence the far tighter
  // tolerance.
  EXPECT_NEAR(std::pow(0.4, 1.5), AcGammaPow(0.4, {3, 2}), 1e-15);
}

}  // namespace

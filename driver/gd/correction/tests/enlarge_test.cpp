// Enlargement kernels by 2 and 3: worked values, edge patterns and the flat and keep-the-source
// properties, on whole images enlarged row by row the way the stages call the kernels.
#include "driver/gd/correction/ac_enlarge.h"
#include "driver/gd/correction/ac_geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Image {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;  // R, G, B
  std::uint8_t* At(int x, int y) { return &px[(static_cast<std::size_t>(y) * w + x) * 3]; }
  std::uint8_t Get(int x, int y, int c = 0) const { return px[(static_cast<std::size_t>(y) * w + x) * 3 + c]; }
};

Image Flat(int w, int h, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  Image im{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
  for (int i = 0; i < w * h; ++i) {
    im.px[3 * i] = r;
    im.px[3 * i + 1] = g;
    im.px[3 * i + 2] = b;
  }
  return im;
}

AcInterpTables Tables(int factor, int interpolation, int sharpness) {
  AcParams p{};
  p.interpolation = interpolation;
  p.sharpness = sharpness;
  AcInterpTables t;
  EXPECT_EQ(0, AcBuildInterpTables(factor, p, &t));
  return t;
}

// Enlarges the whole image by f (f x f blocks, no crop), with the edge rows and the left edge
// column repeated and three repeated columns past the right edge, as the chain provides them.
Image EnlargeAll(const Image& src, int f, AcEnlargeKernel kernel, const AcInterpTables& tables) {
  const int padded = src.w + 3;
  std::vector<std::vector<std::uint8_t>> rows(src.h, std::vector<std::uint8_t>(padded * 3));
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < padded; ++x)
      for (int c = 0; c < 3; ++c) rows[y][3 * x + c] = src.Get(x < src.w ? x : src.w - 1, y, c);
  Image out{src.w * f, src.h * f, std::vector<std::uint8_t>(static_cast<std::size_t>(src.w) * f * src.h * f * 3 + 64)};
  const int span = f == 2 ? 4 : 5, back = f == 2 ? 1 : 2;
  for (int y = 0; y < src.h; ++y) {
    const std::uint8_t* window[5];
    for (int k = 0; k < span; ++k) {
      int sy = y - back + k;
      sy = sy < 0 ? 0 : sy >= src.h ? src.h - 1 : sy;
      window[k] = rows[sy].data();
    }
    // Column offsets of x - back .. at the left edge: column 0 repeated.
    std::int32_t offsets[5];
    for (int k = 0; k < span; ++k) offsets[k] = 3 * (k - back < 0 ? 0 : k - back);
    std::uint8_t* outRows[3] = {};
    for (int r = 0; r < f; ++r) outRows[r] = out.At(0, y * f + r);
    // The kernel writes one column more than asked for: give it x1s + 1 = W - 2.
    kernel(0, 0, src.w - 2, window, offsets, 0, src.w - 2, outRows, f, 3 * f, 3, 2, 1, 0, tables.pointers);
    // The last column comes from a call that starts one column further on.
    if (src.w >= 2) {
      for (int k = 0; k < span; ++k) {
        const int sx = src.w - 1 - back + k;
        offsets[k] = 3 * (sx < 0 ? 0 : sx);
      }
      std::uint8_t* lastRows[3] = {};
      for (int r = 0; r < f; ++r) lastRows[r] = out.At((src.w - 1) * f, y * f + r);
      std::vector<std::uint8_t> spare(3 * f * 2 * f);
      std::uint8_t* tmp[3] = {};
      for (int r = 0; r < f; ++r) tmp[r] = spare.data() + r * 6 * f;
      kernel(0, src.w - 1, src.w - 1, window, offsets, 0, 0, tmp, f, 3 * f, 3, 2, 1, 0, tables.pointers);
      for (int r = 0; r < f; ++r)
        for (int b = 0; b < 3 * f; ++b) lastRows[r][b] = tmp[r][b];
    }
  }
  out.px.resize(static_cast<std::size_t>(out.w) * out.h * 3);
  return out;
}

TEST(CorrectionEnlarge2, SinglePixelGivesTheCubicWeights) {
  struct Case { int kind, sharpness, interpolation, side, diagonal; } cases[] = {
      {2, 0, 0, 175, 121}, {3, 5, 0, 191, 143}, {4, 10, 0, 223, 195}, {0, 0, -1, 128, 64},
  };
  for (const auto& c : cases) {
    Image src = Flat(11, 11, 0, 0, 0);
    src.At(5, 5)[0] = src.At(5, 5)[1] = src.At(5, 5)[2] = 255;
    const Image out = EnlargeAll(src, 2, AcEnlarge2Kernel(c.kind), Tables(2, c.interpolation, c.sharpness));
    for (int ch = 0; ch < 3; ++ch) {
      EXPECT_EQ(255, out.Get(10, 10, ch)) << "kind " << c.kind << ": the source pixel itself";
      for (auto [x, y] : {std::pair{9, 10}, {11, 10}, {10, 9}, {10, 11}})
        EXPECT_EQ(c.side, out.Get(x, y, ch)) << "kind " << c.kind << " half-way at " << x << "," << y;
      for (auto [x, y] : {std::pair{9, 9}, {11, 9}, {9, 11}, {11, 11}})
        EXPECT_EQ(c.diagonal, out.Get(x, y, ch)) << "kind " << c.kind << " diagonal at " << x << "," << y;
      // One source pixel further out: the outer weight, negative, clamped to 0.
      for (auto [x, y] : {std::pair{7, 10}, {13, 10}, {10, 7}, {10, 13}})
        EXPECT_EQ(0, out.Get(x, y, ch)) << "kind " << c.kind << " outer tap at " << x << "," << y;
    }
  }
}

TEST(CorrectionEnlarge2, FlatStaysFlatAndEverySourcePixelIsKept) {
  for (int kind : {0, 2, 3, 4}) {
    const int sharpness = kind == 3 ? 5 : kind == 4 ? 10 : 0;
    const AcInterpTables t = Tables(2, kind == 0 ? -1 : 0, sharpness);
    for (std::uint8_t v : {0, 1, 77, 254, 255}) {
      const Image out = EnlargeAll(Flat(9, 7, v, v, v), 2, AcEnlarge2Kernel(kind), t);
      for (std::size_t i = 0; i < out.px.size(); ++i) ASSERT_EQ(v, out.px[i]) << "kind " << kind << " value " << int(v);
    }
    Image src = Flat(13, 9, 0, 0, 0);
    for (std::size_t i = 0; i < src.px.size(); ++i) src.px[i] = static_cast<std::uint8_t>((i * 73 + i / 7 * 31) & 0xFF);
    const Image out = EnlargeAll(src, 2, AcEnlarge2Kernel(kind), t);
    for (int y = 0; y < src.h; ++y)
      for (int x = 0; x < src.w; ++x)
        for (int c = 0; c < 3; ++c) ASSERT_EQ(src.Get(x, y, c), out.Get(2 * x, 2 * y, c)) << "kind " << kind;
  }
}

TEST(CorrectionEnlarge2, WritesTheLayoutsChannelOffsetsAndLeavesTheFiller) {
  // Four-byte output pixels with R at 1, G at 2, B at 3 (layout 4): byte 0 keeps its value.
  const std::uint8_t row[5 * 3] = {10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30};
  const std::uint8_t* rows[4] = {row, row, row, row};
  const std::int32_t offsets[4] = {0, 0, 3, 6};
  std::vector<std::uint8_t> out0(2 * 2 * 4, 0xEE), out1(2 * 2 * 4, 0xEE);
  std::uint8_t* outRows[2] = {out0.data(), out1.data()};
  const AcInterpTables t = Tables(2, 0, 0);
  AcEnlarge2Kernel(2)(0, 0, 1, rows, offsets, 0, 1, outRows, 2, 8, 4, 3, 2, 1, t.pointers);
  for (const auto* o : {&out0, &out1})
    for (int p = 0; p < 4; ++p) {
      EXPECT_EQ(0xEE, (*o)[4 * p]);
      EXPECT_EQ(10, (*o)[4 * p + 1]);
      EXPECT_EQ(20, (*o)[4 * p + 2]);
      EXPECT_EQ(30, (*o)[4 * p + 3]);
    }
}

TEST(CorrectionEnlarge3, FlatStaysFlat) {
  for (int kind : {0, 2, 3, 4}) {
    const int sharpness = kind == 3 ? 5 : kind == 4 ? 10 : 0;
    const AcInterpTables t = Tables(3, kind == 0 ? -1 : 0, sharpness);
    for (std::uint8_t v : {0, 1, 128, 200, 255}) {
      const Image out = EnlargeAll(Flat(8, 6, v, v, v), 3, AcEnlarge3Pattern(kind), t);
      for (std::size_t i = 0; i < out.px.size(); ++i) ASSERT_EQ(v, out.px[i]) << "kind " << kind << " value " << int(v);
    }
    // Every channel on its own: a coloured flat area stays flat too.
    const Image out = EnlargeAll(Flat(8, 6, 10, 128, 250), 3, AcEnlarge3Pattern(kind), t);
    for (std::size_t i = 0; i < out.px.size(); i += 3) {
      ASSERT_EQ(10, out.px[i]);
      ASSERT_EQ(128, out.px[i + 1]);
      ASSERT_EQ(250, out.px[i + 2]);
    }
  }
}

TEST(CorrectionEnlarge3, VerticalStepKeepsTheSourceAtTheStep) {
  Image src = Flat(12, 8, 40, 40, 40);
  for (int y = 0; y < src.h; ++y)
    for (int x = 6; x < src.w; ++x) src.At(x, y)[0] = src.At(x, y)[1] = src.At(x, y)[2] = 200;
  const Image out = EnlargeAll(src, 3, AcEnlarge3Pattern(0), Tables(3, -1, 0));
  // Blocks of source columns 4, 5 and 6: the cubic undershoot and overshoot remain, the
  // in-between values at the step give way to the source pixels. The block rows between the
  // source rows take the kernel's weights, the source rows the tables' (the overshoot there
  // rounds to 224: (-152 * 40 + 1175 * 200 + 512) >> 10).
  const int between[9] = {40, 40, 28, 16, 40, 40, 200, 200, 223};
  const int onSource[9] = {40, 40, 28, 16, 40, 40, 200, 200, 224};
  for (int y = 0; y < out.h; ++y)
    for (int i = 0; i < 9; ++i)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(y % 3 == 1 ? onSource[i] : between[i], out.Get(12 + i, y, c)) << "output column " << 12 + i << " row " << y;
}

// A grey window from a 5 x 5 picture of 0 (dark) and 1 (light) cells.
void Window(const char* cells, std::uint8_t grey[25]) {
  for (int i = 0; i < 25; ++i) grey[i] = cells[i] == '1' ? 200 : 20;
}

TEST(CorrectionEnlarge3, EdgePatternTypes) {
  struct Case { const char* cells; std::int32_t type; const char* what; } cases[] = {
      {"11111" "11111" "11111" "11111" "11111", -1, "flat: code 777, none"},
      {"00000" "00010" "00110" "01110" "00000", 0, "inner 001/011/111: code 137"},
      {"00000" "00010" "00010" "01110" "00000", 20, "code 117 with pixels 3 and 15 dark"},
      {"00010" "00010" "00010" "01110" "00000", -1, "code 117 with pixel 3 light: whole-window tests, none"},
      {"00000" "00010" "00010" "11110" "00000", -1, "code 117 with pixel 15 light"},
      {"01000" "00100" "00100" "00100" "00010", 28, "code 222: type 28 by the whole window"},
      {"01010" "00100" "00100" "00100" "01010", 29, "types 28 and 29 both hold: 29"},
      {"00000" "10001" "01110" "10001" "00000", 31, "types 30 and 31 both hold: 31"},
      {"01000" "01000" "01000" "01000" "01000", -1, "code 444: no type"},
      {"00000" "00000" "01110" "01110" "00000", -1, "code 077: not listed, no whole-window match"},
  };
  for (const auto& c : cases) {
    std::uint8_t grey[25];
    Window(c.cells, grey);
    EXPECT_EQ(c.type, AcEdgePatternType(grey)) << c.what;
  }
}

TEST(CorrectionEnlarge3, PatternBlocksFillTwoRegionsWithTruncatedMeans) {
  std::uint8_t w[25];
  for (int i = 0; i < 25; ++i) w[i] = static_cast<std::uint8_t>(10 * i + 1);
  struct Case { std::int32_t type; std::int32_t want[9]; } cases[] = {
      // none: the source pixel (12) everywhere
      {-1, {121, 121, 121, 121, 121, 121, 121, 121, 121}},
      // 0: AAB / ABB / BBB, A = mean(6, 7, 11) = (61 + 71 + 111) / 3, B = mean(8, 12, 16)
      {0, {81, 81, 121, 81, 121, 121, 121, 121, 121}},
      // 20: AAB / AAB / BBB, A = mean(6, 7, 11, 12) = 364 / 4, B = mean(8, 13, 16, 17, 18) = 626 / 5
      {20, {91, 91, 145, 91, 91, 145, 145, 145, 145}},
      // 31: AAA / AAA / BBA, A = mean(11, 12, 13), B = mean(16, 17, 18)
      {31, {121, 121, 121, 121, 121, 121, 171, 171, 121}},
  };
  for (const auto& c : cases) {
    std::int32_t block[9];
    AcFillPatternBlock(c.type, w, block);
    for (int i = 0; i < 9; ++i) EXPECT_EQ(c.want[i], block[i]) << "type " << c.type << " block pixel " << i;
  }
}

}  // namespace

namespace {

// Both x3 kernels and the three x2 kinds on a textured picture with edges of every direction:
// the output checksums are pinned, so a faster kernel must give the same bits in every build.
TEST(CorrectionEnlarge3, OutputIsPinned) {
  Image im = Flat(67, 23, 0, 0, 0);
  std::uint32_t seed = 99u;
  for (int y = 0; y < im.h; ++y)
    for (int x = 0; x < im.w; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int n = static_cast<int>(seed >> 28);
      const bool light = (x + 2 * y) % 19 < 8 || (x * x + y * y) % 37 < 5;
      std::uint8_t* p = im.At(x, y);
      p[0] = static_cast<std::uint8_t>((light ? 200 : 40) + n + x);
      p[1] = static_cast<std::uint8_t>((light ? 180 : 70) + n * 2);
      p[2] = static_cast<std::uint8_t>((light ? 90 : 160) + n + y);
    }
  struct Case { int factor, interpolation, sharpness; std::uint64_t sum; } cases[] = {
      {3, 0, 0, 1119463116872309664ull}, {3, 0, 5, 4598376482340524292ull}, {3, 0, 10, 15192391403107220191ull}, {2, 0, 0, 1911315230184550252ull}, {2, -1, 0, 3383375226854019387ull},
  };
  for (const auto& c : cases) {
    const AcInterpTables t = Tables(c.factor, c.interpolation, c.sharpness);
    AcEnlargeKernel k = c.factor == 3 ? AcEnlarge3Pattern(c.sharpness == 0 ? 0 : c.sharpness == 5 ? 3 : 4)
                                      : AcEnlarge2Kernel(c.interpolation == -1 ? 0 : 2);
    const Image out = EnlargeAll(im, c.factor, k, t);
    std::uint64_t h = 14695981039346656037ull;
    for (const std::uint8_t v : out.px) h = (h ^ v) * 1099511628211ull;
    EXPECT_EQ(c.sum, h) << "factor " << c.factor << " sharpness " << c.sharpness << ": " << h << "ull";
  }
}

}  // namespace

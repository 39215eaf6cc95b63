// Sharpening and the noise filter: the row operations on whole small images, walked the way
// the stages walk them.
#include "driver/gd/correction/ac_filters.h"
#include "driver/gd/correction/ac_int.h"

#include <gtest/gtest.h>

#include <cstring>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

namespace {

struct Image {
  int w = 0, h = 0;
  std::vector<std::uint8_t> px;
  std::uint8_t* Row(int y) { return &px[static_cast<std::size_t>(y) * w * 3]; }
  std::uint8_t Get(int x, int y, int c = 0) const { return px[(static_cast<std::size_t>(y) * w + x) * 3 + c]; }
  void Set(int x, int y, int r, int g, int b) {
    std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
    p[0] = static_cast<std::uint8_t>(r), p[1] = static_cast<std::uint8_t>(g), p[2] = static_cast<std::uint8_t>(b);
  }
};

Image Flat(int w, int h, int r, int g, int b) {
  Image im{w, h, std::vector<std::uint8_t>(static_cast<std::size_t>(w) * h * 3)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) im.Set(x, y, r, g, b);
  return im;
}

AcWorkConfig Config(int w) {
  AcWorkConfig c{};
  c.bitsPerChannel = 8;
  c.rowBytes = 3 * w;
  c.fullWidth = w;
  c.fullHeight = 1;
  return c;
}

// Sharpens the whole image with amount a and threshold t.
Image Sharpen(const Image& src, int amount, int threshold) {
  AcTableSet set;
  set.sharpenAmount = amount;
  set.sharpenThreshold = threshold;
  if (amount != 0) set.sharpenRows.Alloc(5, static_cast<std::size_t>(src.w + 24) * (amount < 0 ? 12 : 1));
  const AcWorkConfig c = Config(src.w);
  Image out = src;
  auto row = [&](int y) { return &src.px[static_cast<std::size_t>(y < 0 ? 0 : y >= src.h ? src.h - 1 : y) * src.w * 3]; };
  for (int y = 0; y < src.h; ++y) {
    const std::uint8_t* window[5] = {row(y - 2), row(y - 1), row(y), row(y + 1), row(y + 2)};
    if (y == 0) {
      AcPrepareSharpen(&c, &set, window);
    }
    EXPECT_EQ(0, AcSharpenRow(&c, &set, window, out.Row(y)));
  }
  return out;
}

TEST(CorrectionSharpen, ThresholdsFlatAreasAndNegativeAmounts) {
  Image src = Flat(16, 12, 100, 100, 100);
  for (int y = 0; y < 12; ++y)
    for (int x = 8; x < 16; ++x) src.Set(x, y, 150, 150, 150);
  EXPECT_EQ(src.px, Sharpen(src, 20, 255).px) << "threshold above every gradient: the centre rows";
  const Image all = Sharpen(src, 20, 0);
  EXPECT_LT(all.Get(7, 5), 100) << "threshold 0: the edge darkens on its dark side";
  EXPECT_GT(all.Get(8, 5), 150) << "and lightens on its light side";
  EXPECT_EQ(100, all.Get(2, 5)) << "flat surroundings unchanged";
  const Image flat = Flat(16, 12, 77, 120, 200);
  EXPECT_EQ(flat.px, Sharpen(flat, 50, 0).px) << "a flat image stays flat";
  EXPECT_EQ(src.px, Sharpen(src, -20, 0).px) << "a negative amount sharpens nothing";
  EXPECT_EQ(src.px, Sharpen(src, 0, 0).px) << "no sharpening rows: the centre row";
  AcTableSet set;
  AcWorkConfig c = Config(4);
  const std::uint8_t* window[5] = {src.Row(0), src.Row(0), src.Row(0), src.Row(0), src.Row(0)};
  c.rowBytes = 0;
  std::uint8_t dest[12];
  EXPECT_EQ(-1, AcSharpenRow(&c, &set, window, dest));
  const AcWorkConfig four = Config(4);
  EXPECT_EQ(-1, AcSharpenRow(&four, &set, window, nullptr));
}

// The unsharp mask as its definition reads, per pixel of a whole image: the luma of the 5 x 5
// cross around the pixel (rows and columns repeated at the edges), the change where the
// gradient energy reaches the threshold, added to each channel and clamped.
Image SharpenByDefinition(const Image& src, int amount, int threshold) {
  auto luma = [&](int x, int y) {
    x = x < 0 ? 0 : x >= src.w ? src.w - 1 : x;
    y = y < 0 ? 0 : y >= src.h ? src.h - 1 : y;
    return (76 * src.Get(x, y, 1) + 38 * src.Get(x, y, 0) + 14 * src.Get(x, y, 2)) >> 7;
  };
  Image out = src;
  const int kk = amount * 256 / 10;
  for (int y = 0; y < src.h; ++y)
    for (int x = 0; x < src.w; ++x) {
      const int u = luma(x, y), gx = luma(x - 1, y) - luma(x + 1, y), gy = luma(x, y - 1) - luma(x, y + 1);
      int dv = 0;
      if (((gx * gx + gy * gy) >> 2) >= threshold * threshold) {
        const int b = (4 * u + 2 * (luma(x - 1, y - 1) + luma(x + 1, y - 1) + luma(x - 1, y + 1) + luma(x + 1, y + 1)) +
                       luma(x, y - 2) + luma(x, y + 2) + luma(x - 2, y) + luma(x + 2, y)) >> 4;
        const long long v = u + ((static_cast<long long>(u - b) * kk) >> 8);
        dv = static_cast<int>(v < 0 ? 0 : v > 255 ? 255 : v) - u;
      }
      for (int c = 0; c < 3; ++c) {
        const int v = src.Get(x, y, c) + dv;
        out.px[(static_cast<std::size_t>(y) * src.w + x) * 3 + c] = static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
      }
    }
  return out;
}

// The row loop (eight pixels at a time where the processor has the vectors, the rest of a row
// one at a time) against the definition: widths on both sides of a block, amounts whose term
// saturates 16 bits and the first amount past it, thresholds that keep some pixels unchanged.
TEST(CorrectionSharpen, RowsMatchTheDefinitionAtEveryWidthAndAmount) {
  for (int w : {1, 2, 7, 8, 9, 15, 16, 17, 31, 40}) {
    Image src = Flat(w, 7, 0, 0, 0);
    std::uint32_t seed = 12345u + static_cast<std::uint32_t>(w);
    for (std::uint8_t& v : src.px) {
      seed = seed * 1103515245u + 12345u;
      v = static_cast<std::uint8_t>(seed >> 24);
    }
    for (int amount : {1, 10, 300, 1279, 1280, 5000})
      for (int threshold : {0, 3, 40})
        EXPECT_EQ(SharpenByDefinition(src, amount, threshold).px, Sharpen(src, amount, threshold).px)
            << "width " << w << ", amount " << amount << ", threshold " << threshold;
  }
}

// The luma of 3-byte rows in both channel orders (sixteen pixels at a time where the processor
// has the vectors): every width up to three blocks and a half, on white, black and random pixels.
TEST(CorrectionSharpen, LumaOfEveryWidthAndOrder) {
  std::uint32_t seed = 99u;
  for (int w = 1; w <= 56; ++w)
    for (int kind : {0, 1}) {
      std::vector<std::uint8_t> row(3 * static_cast<std::size_t>(w));
      for (std::size_t i = 0; i < row.size(); ++i) {
        seed = seed * 1103515245u + 12345u;
        row[i] = i / 3 % 5 == 0 ? 255 : i / 3 % 5 == 1 ? 0 : static_cast<std::uint8_t>(seed >> 24);
      }
      AcWorkConfig c = Config(w);
      c.outPixelKind = kind;
      std::vector<std::uint8_t> luma(static_cast<std::size_t>(w) + 1, 7);
      AcExtractLuma(&c, row.data(), luma.data());
      for (int x = 0; x < w; ++x) {
        const int r = row[3 * x + (kind == 0 ? 0 : 2)], g = row[3 * x + 1], b = row[3 * x + (kind == 0 ? 2 : 0)];
        ASSERT_EQ((76 * g + 38 * r + 14 * b) >> 7, luma[x]) << "width " << w << ", kind " << kind << ", pixel " << x;
      }
      EXPECT_EQ(7, luma[w]) << "width " << w << ": written past the row";
    }
}

// Runs the noise filter of the given classes over the whole image as the noise stage does; with
// `counts`, the two passes' row counters after the preparation and after every row.
Image Filter(const Image& src, int lumaClass, int chromaClass, bool combinedHandOver = true,
             std::vector<std::pair<int, int>>* counts = nullptr) {
  AcTableSet set;
  AcSetNoiseClasses(&set, lumaClass, chromaClass);
  set.combinedHandOver = combinedHandOver;
  AcWorkConfig wide = Config(src.w + 20);
  AcCorrectionSettings settings{};
  AcSceneParams scene{};
  EXPECT_EQ(0, AcAllocFilterBuffers(&wide, &settings, &scene, &set));
  const int r = set.filterFlags == 3 ? set.combinedWindow : set.filterFlags == 1 ? set.gradientWindow : set.regionWindow;
  const int c = (r - 1) / 2;
  const AcWorkConfig cfg = Config(src.w);
  Image out = src;
  auto row = [&](int y) { return &src.px[static_cast<std::size_t>(y < 0 ? 0 : y >= src.h ? src.h - 1 : y) * src.w * 3]; };
  std::vector<const std::uint8_t*> window(r);
  for (int y = 0; y < src.h; ++y) {
    for (int k = 0; k < r; ++k) window[k] = row(y - c + k);
    if (y == 0) {
      EXPECT_EQ(0, AcNoisePrepareEntry(&cfg, &set, window.data()));
      if (counts) counts->emplace_back(set.gradientRowCount, set.regionRowCount);
    }
    EXPECT_EQ(0, AcNoiseApplyEntry(&cfg, &set, window.data(), out.Row(y)));
    if (counts) counts->emplace_back(set.gradientRowCount, set.regionRowCount);
  }
  return out;
}

TEST(CorrectionNoiseFilter, ConvertersKeepGrey) {
  const std::int32_t y[2] = {128, 128}, c1[1] = {127}, c2[1] = {127};
  std::uint8_t out[6] = {};
  AcWorkConfig c = Config(2);
  AcFromLumaChroma(&c, AcDecodePixelKind(0), y, c1, c2, out);
  for (std::uint8_t v : out) EXPECT_EQ(128, v);
  // A grey pixel's chroma is 127 in both planes.
  const std::uint8_t grey[6] = {90, 90, 90, 90, 90, 90};
  std::uint8_t luma[2 + 8], p1[1 + 8], p2[1 + 8];
  AcToLumaChroma(&c, AcDecodePixelKind(0), grey, luma, p1, p2, 0, 4, 4);
  EXPECT_EQ(90, luma[4]);
  EXPECT_EQ(90, luma[0]) << "margins repeat the edge";
  EXPECT_EQ(127, p1[4]);
  EXPECT_EQ(127, p2[4]);
}

TEST(CorrectionNoiseFilter, DispatchRefusesUnknownFlags) {
  AcTableSet set;
  const AcWorkConfig c = Config(4);
  std::uint8_t row[12] = {};
  const std::uint8_t* rows[1] = {row};
  set.filterFlags = 0;
  EXPECT_EQ(-1, AcNoiseDispatch(&c, &set, rows));
  EXPECT_EQ(nullptr, set.noisePrepare) << "operations unchanged";
  EXPECT_EQ(-1, AcNoiseDispatch(&c, nullptr, rows));
  EXPECT_EQ(-1, AcNoiseApplyEntry(&c, &set, rows, row)) << "no row operation installed";
}

// True when every pixel of the image equals the first.
bool Uniform(const Image& im) {
  for (std::size_t i = 3; i < im.px.size(); ++i)
    if (im.px[i] != im.px[i % 3]) return false;
  return true;
}

TEST(CorrectionNoiseFilter, FlatStaysFlatAtEveryLevel) {
  // A coloured area stays flat (its chroma, halved into the luma/chroma form, may come back a
  // step off); a grey one comes back unchanged.
  const Image colour = Flat(40, 30, 90, 140, 60), grey = Flat(40, 30, 150, 150, 150);
  for (int luma = 0; luma <= 4; ++luma)
    for (int chroma = 0; chroma <= 5; ++chroma) {
      if (luma == 0 && chroma == 0) continue;
      const Image c = Filter(colour, luma, chroma);
      EXPECT_TRUE(Uniform(c)) << "noise class " << luma << ", size class " << chroma;
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(colour.px[k], c.px[k], 1);
      EXPECT_TRUE(grey.px == Filter(grey, luma, chroma).px) << "noise class " << luma << ", size class " << chroma;
    }
}

TEST(CorrectionNoiseFilter, GradientPassLevelOne) {
  Image spike = Flat(20, 16, 0, 0, 0);
  spike.Set(10, 8, 255, 255, 255);
  const Image out = Filter(spike, 1, 0);
  // Luma 255 among zeros: entry 1 gives (4 * 255 + 8) >> 4 = 64, the direct neighbours 16
  // (entry 0). Chroma of grey stays 127, so the pixels stay grey.
  EXPECT_EQ(64, out.Get(10, 8));
  for (auto [x, y] : {std::pair{9, 8}, {11, 8}, {10, 7}, {10, 9}}) EXPECT_EQ(16, out.Get(x, y)) << x << "," << y;
  EXPECT_EQ(out.Get(10, 8, 0), out.Get(10, 8, 2));
  Image step = Flat(20, 16, 0, 0, 0);
  for (int y = 0; y < 16; ++y)
    for (int x = 10; x < 20; ++x) step.Set(x, y, 100, 100, 100);
  const Image s = Filter(step, 1, 0);
  EXPECT_EQ(6, s.Get(9, 8)) << "the 0 next to the step: entry 0";
  EXPECT_EQ(94, s.Get(10, 8));
  EXPECT_EQ(0, s.Get(5, 8));
  EXPECT_EQ(100, s.Get(15, 8));
}

TEST(CorrectionNoiseFilter, UnpreparedPassesTheCentreRow) {
  AcTableSet set;
  AcSetNoiseClasses(&set, 1, 0);
  const AcWorkConfig c = Config(4);
  std::uint8_t rows[5][12];
  for (int r = 0; r < 5; ++r)
    for (int i = 0; i < 12; ++i) rows[r][i] = static_cast<std::uint8_t>(r * 20 + i);
  const std::uint8_t* window[5] = {rows[0], rows[1], rows[2], rows[3], rows[4]};
  std::uint8_t dest[12] = {};
  ASSERT_EQ(0, AcGradientSmoothRow(&c, &set, window, dest));
  EXPECT_EQ(0, std::memcmp(dest, rows[2], 12));
  EXPECT_EQ(-1, AcGradientSmoothPrepare(&c, &set, window)) << "no buffers";
  EXPECT_EQ(0, set.gradientPrepared);
}

TEST(CorrectionNoiseFilter, RegionTestColoursAndSigma) {
  // (230, 170, 140) is inside the region, (100, 150, 200) outside: a noisy patch of the first
  // is smoothed, one of the second passes unchanged.
  for (auto [r, g, b, inside] : {std::tuple{230, 170, 140, true}, {100, 150, 200, false}}) {
    Image im = Flat(24, 20, r, g, b);
    im.Set(12, 10, r + 6, g + 6, b + 6);
    const Image out = Filter(im, 0, 1);
    if (inside) {
      EXPECT_LT(out.Get(12, 10, 1), g + 6) << "inside: the bump is smoothed";
    } else {
      EXPECT_EQ(im.Get(12, 10, 1), out.Get(12, 10, 1)) << "outside: unchanged";
      EXPECT_TRUE(Uniform(Filter(Flat(24, 20, r, g, b), 0, 1)));
    }
  }
  // Neutral grey: outside up to luma 122, inside from 123 (a grey pixel among ones 3 lighter).
  for (auto [v, inside] : {std::pair{122, false}, {123, true}, {200, true}}) {
    Image im = Flat(24, 20, v + 3, v + 3, v + 3);
    im.Set(12, 10, v, v, v);
    const Image out = Filter(im, 0, 1);
    EXPECT_EQ(inside ? v + 3 : v, out.Get(12, 10)) << "grey " << v;
  }
  // A tap 20 above Y (t_hi 16) counts as Y: a single bright pixel next to a flat pixel leaves it.
  Image bright = Flat(24, 20, 200, 200, 200);
  bright.Set(12, 10, 220, 220, 220);
  const Image out = Filter(bright, 0, 1);
  EXPECT_EQ(200, out.Get(13, 10)) << "the neighbour ignores the 20-step tap";
  // A strong edge inside the region keeps its pixels.
  Image edge = Flat(24, 20, 140, 140, 140);
  for (int y = 0; y < 20; ++y)
    for (int x = 12; x < 24; ++x) edge.Set(x, y, 250, 250, 250);
  const Image e = Filter(edge, 0, 1);
  EXPECT_EQ(140, e.Get(11, 10));
  EXPECT_EQ(250, e.Get(12, 10));
}

TEST(CorrectionNoiseFilter, TwoContextsFilterOnTwoThreadsAlike) {
  Image a = Flat(64, 48, 200, 160, 140), b = Flat(64, 48, 60, 120, 200);
  for (int i = 0; i < 64 * 48; i += 7) a.px[3 * i] = static_cast<std::uint8_t>(190 + i % 20);
  for (int i = 0; i < 64 * 48; i += 5) b.px[3 * i + 1] = static_cast<std::uint8_t>(110 + i % 20);
  const Image wantA = Filter(a, 3, 0), wantB = Filter(b, 0, 4);
  Image gotA, gotB;
  for (int round = 0; round < 4; ++round) {
    std::thread ta([&] { gotA = Filter(a, 3, 0); });
    std::thread tb([&] { gotB = Filter(b, 0, 4); });
    ta.join();
    tb.join();
    EXPECT_EQ(wantA.px, gotA.px) << "round " << round;
    EXPECT_EQ(wantB.px, gotB.px) << "round " << round;
  }
  EXPECT_NE(a.px, wantA.px) << "the gradient pass changed the noisy image";
}

TEST(CorrectionNoiseFilter, CombinedModeRunsBothPasses) {
  Image im = Flat(48, 40, 220, 180, 150);
  for (int i = 0; i < 48 * 40; i += 3) im.px[3 * i + 1] = static_cast<std::uint8_t>(175 + i % 11);
  const Image both = Filter(im, 1, 1);
  EXPECT_NE(im.px, both.px);
  const Image flat = Flat(48, 40, 200, 200, 200);
  EXPECT_TRUE(flat.px == Filter(flat, 4, 5).px);
}

}  // namespace

namespace {

std::uint64_t Fnv(const std::vector<std::uint8_t>& bytes) {
  std::uint64_t h = 14695981039346656037ull;
  for (const std::uint8_t v : bytes) h = (h ^ v) * 1099511628211ull;
  return h;
}

// A textured picture of odd width: noisy ramps, light warm areas that the region pass treats
// (smooth and noisy), hard edges and single bright pixels.
Image Textured(int w, int h) {
  Image im = Flat(w, h, 0, 0, 0);
  std::uint32_t seed = 12345u;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      const int n = static_cast<int>(seed >> 27) - 16;
      int r = 40 + x * 180 / w + n, g = 60 + y * 120 / h + n / 2, b = 90 + (x ^ y) % 40 + n;
      if ((x / 23 + y / 17) % 3 == 0) r = 225 + n / 4, g = 175 + n / 3, b = 145 + n / 2;   // warm, light
      if (x % 61 == 30) r = g = b = 250;                                                  // a hard edge
      if ((seed >> 8) % 97 == 0) r = g = b = 255;                                         // a spike
      im.Set(x, y, r < 0 ? 0 : r > 255 ? 255 : r, g < 0 ? 0 : g > 255 ? 255 : g, b < 0 ? 0 : b > 255 ? 255 : b);
    }
  return im;
}

// Light warm patches (inside the region pass's colour region) in noise, full-range pixels and
// pixels at 0 and 255 in every channel: both filters of the region pass, its edge test at every
// luma band and the sigma limits at the ends of the range.
Image EdgeData(int w, int h, std::uint32_t seed) {
  Image im = Flat(w, h, 0, 0, 0);
  auto next = [&] { return seed = seed * 1103515245u + 12345u, seed >> 8; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t kind = next() % 10;
      int r, g, b;
      if (kind < 6) {
        const int n = static_cast<int>(next() % 41) - 20;
        r = 175 + n + static_cast<int>(next() % 60), g = 140 + n, b = 100 + n + static_cast<int>(next() % 30);
      } else if (kind < 8) {
        r = static_cast<int>(next() % 256), g = static_cast<int>(next() % 256), b = static_cast<int>(next() % 256);
      } else {
        r = next() & 1 ? 255 : 0, g = next() & 1 ? 255 : 0, b = next() & 1 ? 255 : 0;
      }
      auto clamp = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
      im.Set(x, y, clamp(r), clamp(g), clamp(b));
    }
  return im;
}

// The 256-bit forms of the passes and converters against the portable ones: every level and the
// combined mode, at widths around the eight- and sixteen-pixel blocks (the last columns done one
// at a time) and on edge data.
TEST(CorrectionNoiseFilter, WideKernelsMatchThePortableOnes) {
  if (!ac::HasAvx2()) GTEST_SKIP() << "the processor has no 256-bit integer vectors";
  const std::pair<int, int> classes[] = {{1, 0}, {2, 0}, {3, 0}, {4, 0}, {0, 1}, {0, 2}, {0, 3},
                                         {0, 4}, {0, 5}, {3, 4}, {1, 1}, {4, 5}, {2, 3}};
  for (const int w : {1, 2, 3, 7, 8, 9, 15, 16, 17, 18, 23, 24, 25, 31, 32, 33, 47, 63, 64, 65, 130}) {
    const Image in = EdgeData(w, 29, 977u * static_cast<std::uint32_t>(w));
    for (const auto& [luma, chroma] : classes) {
      ac::PortableKernelsOnly() = true;
      const Image portable = Filter(in, luma, chroma);
      ac::PortableKernelsOnly() = false;
      const Image wide = Filter(in, luma, chroma);
      EXPECT_EQ(portable.px, wide.px) << "width " << w << ", noise class " << luma << ", size class " << chroma;
    }
  }
  ac::PortableKernelsOnly() = false;
}

// The combined mode's hand-over of the gradient pass's values to the region pass against the road
// through a row of kind-6 pixels: odd and even widths (a last pixel without a chroma partner),
// both forms of the kernels.
TEST(CorrectionNoiseFilter, CombinedHandOverMatchesTheRoadThroughPixels) {
  const std::pair<int, int> classes[] = {{3, 4}, {1, 1}, {4, 5}, {2, 3}, {1, 5}};
  for (const int w : {1, 2, 3, 7, 8, 9, 16, 17, 33, 64, 65, 130}) {
    const Image in = EdgeData(w, 23, 31u * static_cast<std::uint32_t>(w) + 5u);
    for (const bool portable : {true, false}) {
      ac::PortableKernelsOnly() = portable;
      for (const auto& [luma, chroma] : classes) {
        const Image through = Filter(in, luma, chroma, false);
        EXPECT_NE(in.px, through.px) << "width " << w << ", classes " << luma << " " << chroma << " changed nothing";
        EXPECT_EQ(through.px, Filter(in, luma, chroma).px)
            << "width " << w << ", classes " << luma << " " << chroma << (portable ? ", portable" : "");
      }
    }
  }
  ac::PortableKernelsOnly() = false;
}

// The combined mode hands the gradient pass's values to the region pass, which takes chroma on
// even rows only (an odd row's chroma is the even row's: the gradient pass makes chroma on its
// even rows). That holds only while both passes are on rows of the same parity, at every pair of
// classes: from the preparation (each region window reaches an even number of rows ahead) on.
TEST(CorrectionNoiseFilter, CombinedModePassesStayOnRowsOfOneParity) {
  const Image in = EdgeData(37, 19, 4242u);
  for (int luma = 1; luma <= 4; ++luma)
    for (int chroma = 1; chroma <= 5; ++chroma) {
      std::vector<std::pair<int, int>> counts;
      const Image out = Filter(in, luma, chroma, true, &counts);
      ASSERT_EQ(counts.size(), static_cast<std::size_t>(in.h) + 1);
      EXPECT_GT(counts.front().first, 0) << "the gradient pass was prepared";
      EXPECT_GT(counts.front().second, 0) << "the region pass was prepared";
      for (std::size_t i = 0; i < counts.size(); ++i)
        ASSERT_EQ(counts[i].first & 1, counts[i].second & 1)
            << "noise class " << luma << ", size class " << chroma << ", after row " << i;
      EXPECT_NE(in.px, out.px) << "noise class " << luma << ", size class " << chroma << " changed nothing";
    }
}

// Every level of both noise passes and the combined mode on one textured picture: the output
// checksums are pinned, so a faster pass must give the same bits in every build.
TEST(CorrectionNoiseFilter, OutputIsPinnedAtEveryLevel) {
  struct Case { int luma, chroma; std::uint64_t sum; } cases[] = {
      {1, 0, 12722599622884214175ull}, {2, 0, 6783477774622936315ull}, {3, 0, 3360474814377621149ull}, {4, 0, 14116335523192606676ull}, {0, 1, 6617720246468332177ull}, {0, 2, 16090783607013138965ull},
      {0, 3, 7199800008310845750ull}, {0, 4, 7278725421811386902ull}, {0, 5, 4462709004050175530ull}, {3, 4, 2280991997511665507ull}, {1, 1, 8928436664443948743ull}, {4, 5, 4835821226832541175ull},
  };
  const Image in = Textured(257, 61);
  for (const auto& c : cases) {
    const Image out = Filter(in, c.luma, c.chroma);
    EXPECT_NE(in.px, out.px) << "noise class " << c.luma << ", size class " << c.chroma << " changed nothing";
    const std::uint64_t sum = Fnv(out.px);
    EXPECT_EQ(c.sum, sum) << "noise class " << c.luma << ", size class " << c.chroma << ": " << sum << "ull";
  }
}

}  // namespace

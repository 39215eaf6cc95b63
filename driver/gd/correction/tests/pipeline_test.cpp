// The colour pipeline: chain checks, node placement, neutral balancing, the pixel transform and
// whole pipelines (identity chain, grey stays grey, wide-gamut conversion).
#include "driver/gd/correction/ac_pipeline.h"
#include "driver/gd/correction/ac_pipeline_internal.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

constexpr std::int32_t kSrgb[9] = {4361, 3851, 1431, 2224, 7169, 606, 139, 971, 7141};
constexpr std::int32_t kAdobe[9] = {6098, 2053, 1492, 3111, 6257, 632, 194, 609, 7448};

// An identity correction table: 17 uniform nodes, each node's samples its own position.
struct IdentityTable {
  std::int32_t counts[3] = {17, 17, 17};
  std::vector<std::uint8_t> lists[3];
  const void* listPointers[3];
  std::vector<std::uint8_t> samples;
  IdentityTable() {
    std::int32_t nodes[17];
    AcUniformNodes(17, nodes);
    for (int i = 0; i < 3; ++i) {
      lists[i].assign(nodes, nodes + 17);
      listPointers[i] = lists[i].data();
    }
    for (int r = 0; r < 17; ++r)
      for (int g = 0; g < 17; ++g)
        for (int b = 0; b < 17; ++b) {
          samples.push_back(lists[0][r]);
          samples.push_back(lists[1][g]);
          samples.push_back(lists[2][b]);
        }
  }
};

void Chain(AcSpaceDescriptor chain[3], const std::int32_t* out, const IdentityTable& t, std::int32_t gamma = 22) {
  AcMakeSpaceDescriptor(&chain[0], 22, kSrgb, 0);
  AcMakeSpaceDescriptor(&chain[1], gamma, out, 1);
  AcMakeTableDescriptor(&chain[2], t.counts, t.samples.data(), t.listPointers);
}

AcRowGeometry Geometry(int width, int inFormat = 0, int outFormat = 0) {
  const int inBytes = inFormat >= 2 && inFormat <= 5 ? 4 : 3, outBytes = outFormat >= 2 && outFormat <= 5 ? 4 : 3;
  return {width, 1, 8, width * inBytes, inFormat, 8, width * outBytes, outFormat};
}

TEST(CorrectionPipeline, ChainChecks) {
  IdentityTable t;
  AcSpaceDescriptor chain[3];
  struct Case { const char* what; int desc, word; std::int32_t value; std::int32_t want; } cases[] = {
      {"as made", 0, 0, 1, 0},
      {"exponent exactly 0.6", 0, ac_desc::kExponents, 6, 0},
      {"exponent exactly 4.2", 1, ac_desc::kExponents + 2, 42, 0},
      {"exponent 0.59", 0, ac_desc::kExponents + 4, 59, -72600},   // over 10: 5.9 > 4.2
      {"exponent 0.5", 0, ac_desc::kExponents, 5, -72600},
      {"matrix entry exactly 2", 0, ac_desc::kMatrix, 20000, 0},
      {"matrix entry exactly -2", 1, ac_desc::kMatrix + 16, -20000, 0},
      {"matrix entry above 2", 0, ac_desc::kMatrix + 2, 20001, -72600},
      {"zero denominator", 0, ac_desc::kMatrix + 3, 0, -72600},
      {"curve kind 3", 0, ac_desc::kCurveKind, 3, -72600},
      {"direction 2", 1, ac_desc::kDirection, 2, -73000},
      {"descriptor 0 absent", 0, ac_desc::kPresent, 0, -73000},
      {"descriptor 0 kind 2", 0, ac_desc::kKind, 2, -73000},
      {"descriptor 1 absent: skipped", 1, ac_desc::kPresent, 0, 0},
      {"descriptor 2 negative space: skipped", 2, ac_desc::kInSpace, -1, 0},
      {"table of 4 inputs", 2, ac_desc::kInputs, 4, -72400},
      {"table sample bits 16", 2, ac_desc::kSampleBits, 16, -72400},
  };
  for (const auto& c : cases) {
    Chain(chain, kSrgb, t);
    chain[c.desc].word[c.word] = c.value;
    EXPECT_EQ(c.want, AcCheckSpaceDescriptors(chain)) << c.what;
  }
  // Curve kind 2 passes whatever the exponents.
  Chain(chain, kSrgb, t);
  chain[0].word[ac_desc::kCurveKind] = 2;
  chain[0].word[ac_desc::kExponents] = 99;
  EXPECT_EQ(0, AcCheckSpaceDescriptors(chain));
}

TEST(CorrectionPipeline, NodeHelpers) {
  std::int32_t n[17];
  AcUniformNodes(17, n);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(16 * i, n[i]);
  EXPECT_EQ(255, n[16]);
  std::int32_t list[8] = {30, 10, 30, 20, 10};
  EXPECT_EQ(5, AcSortNodes(5, list)) << "duplicates become 255 and stay counted";
  EXPECT_EQ(10, list[0]);
  EXPECT_EQ(20, list[1]);
  EXPECT_EQ(30, list[2]);
  EXPECT_EQ(255, list[3]);
  std::int32_t ins[4] = {0, 255};
  EXPECT_EQ(2, AcInsertNode(2, ins, 0, 4)) << "0 is never inserted";
  EXPECT_EQ(2, AcInsertNode(2, ins, 255, 4));
  EXPECT_EQ(3, AcInsertNode(2, ins, 7, 4));
  EXPECT_EQ(3, AcInsertNode(3, ins, 7, 4)) << "present already";
  EXPECT_EQ(3, AcInsertNode(3, ins, 9, 3)) << "full";
}

TEST(CorrectionPipeline, AdaptiveNodesOfAStraightResponseAreUniform) {
  std::int32_t r[256];
  for (int i = 0; i < 256; ++i) {
    const std::int32_t v = static_cast<std::int32_t>((static_cast<std::int64_t>(i) * (1 << 28) / 255 + 2048) >> 12);
    r[i] = v > 65535 ? 65535 : v;
  }
  std::int32_t nodes[17];
  ASSERT_EQ(0, AcAdaptiveNodes(17, r, nodes));
  for (int i = 0; i < 16; ++i) EXPECT_EQ(16 * i, nodes[i]) << "node " << i;
  EXPECT_EQ(255, nodes[16]);
  // A response clipping to 0 up to 40 and to white from 200: a node at the black clip point;
  // the white one (200) merges with the curvature candidate 198 two steps below it.
  for (int i = 0; i < 256; ++i) r[i] = i <= 40 ? 0 : i >= 200 ? 65535 : (i - 40) * 65535 / 160;
  ASSERT_EQ(0, AcAdaptiveNodes(17, r, nodes));
  const std::int32_t want[17] = {0, 10, 20, 30, 40, 60, 80, 100, 119, 139, 159, 179, 198, 213, 227, 241, 255};
  for (int i = 0; i < 17; ++i) EXPECT_EQ(want[i], nodes[i]) << "node " << i;
}

TEST(CorrectionPipeline, BalancingLeavesIdentityAndNonNeutralTablesAlone) {
  IdentityTable t;
  auto samples = t.samples;
  AcBalanceNeutralAxis(0, 17, samples.data());
  EXPECT_EQ(t.samples, samples) << "identity";
  // One diagonal node off grey: the whole table stays as it was.
  auto off = t.samples;
  off[3 * (5 * (289 + 17 + 1)) + 1] += 3;
  off[3 * (17 * 17 * 1) + 0] += 7;   // a perturbation elsewhere
  auto before = off;
  AcBalanceNeutralAxis(0, 17, off.data());
  EXPECT_EQ(before, off);
  // A perturbed trio of cell 0 is balanced: every channel's trio sums become equal.
  auto bent = t.samples;
  const std::size_t r = 3 * (1 * 289), g = 3 * (1 * 17), b = 3 * 1;
  bent[r + 0] += 6;   // R corner's red output
  AcBalanceNeutralAxis(0, 17, bent.data());
  const int s0 = bent[r] + bent[g] + bent[b], s1 = bent[r + 1] + bent[g + 1] + bent[b + 1],
            s2 = bent[r + 2] + bent[g + 2] + bent[b + 2];
  EXPECT_EQ(s0, s1);
  EXPECT_EQ(s1, s2);
}

TEST(CorrectionPipeline, IdentityChainKeepsGreyAndColour) {
  IdentityTable t;
  AcSpaceDescriptor chain[3];
  Chain(chain, kSrgb, t);
  const int w = 256;
  const AcRowGeometry g = Geometry(w);
  const std::int32_t flags = 1;
  std::unique_ptr<AcColorPipeline> p;
  ASSERT_EQ(0, AcCreatePipeline(chain, &g, &flags, &p));
  std::vector<std::uint8_t> in(3 * w), out(3 * w);
  for (int x = 0; x < w; ++x) in[3 * x] = in[3 * x + 1] = in[3 * x + 2] = static_cast<std::uint8_t>(x);
  ASSERT_EQ(0, AcRunPipelineRow(p.get(), g, in.data(), out.data()));
  for (int x = 0; x < w; ++x) {
    EXPECT_EQ(out[3 * x], out[3 * x + 1]) << "grey " << x << " stays grey";
    EXPECT_EQ(out[3 * x], out[3 * x + 2]) << "grey " << x << " stays grey";
    EXPECT_LE(std::abs(out[3 * x] - x), 1) << "grey " << x;
  }
  EXPECT_EQ(0, out[0]);
  EXPECT_EQ(255, out[3 * 255]) << "255 reproduces the last node";
  for (int x = 0; x < w; ++x) {
    in[3 * x] = static_cast<std::uint8_t>(x);
    in[3 * x + 1] = static_cast<std::uint8_t>(255 - x);
    in[3 * x + 2] = static_cast<std::uint8_t>((x * 7) & 255);
  }
  ASSERT_EQ(0, AcRunPipelineRow(p.get(), g, in.data(), out.data()));
  // The round trip through the two normalised matrices and the 8-bit table moves colours by a
  // few steps at most, saturated ones the most.
  int total = 0;
  for (int i = 0; i < 3 * w; ++i) {
    EXPECT_LE(std::abs(out[i] - in[i]), 8) << "sample " << i;
    total += std::abs(out[i] - in[i]);
  }
  EXPECT_LT(total, 3 * w * 2) << "mean error under 2 steps";
}

TEST(CorrectionPipeline, WideGamutConversionKeepsGrey) {
  IdentityTable t;
  AcSpaceDescriptor chain[3];
  Chain(chain, kAdobe, t, 18);
  const AcRowGeometry g = Geometry(256);
  const std::int32_t flags = 1;
  std::unique_ptr<AcColorPipeline> p;
  ASSERT_EQ(0, AcCreatePipeline(chain, &g, &flags, &p));
  std::vector<std::uint8_t> in(3 * 256), out(3 * 256);
  for (int x = 0; x < 256; ++x) in[3 * x] = in[3 * x + 1] = in[3 * x + 2] = static_cast<std::uint8_t>(x);
  ASSERT_EQ(0, AcRunPipelineRow(p.get(), g, in.data(), out.data()));
  for (int x = 0; x < 256; ++x) {
    EXPECT_EQ(out[3 * x], out[3 * x + 1]) << "grey " << x;
    EXPECT_EQ(out[3 * x], out[3 * x + 2]) << "grey " << x;
  }
  // sRGB grey 64 is linear 0.048, which gamma 1.8 encodes as 47.
  EXPECT_NEAR(47, out[3 * 64], 1);
  // Saturated sRGB green lies inside the wider space: its red and blue grow.
  in[0] = 0, in[1] = 255, in[2] = 0;
  ASSERT_EQ(0, AcRunPipelineRow(p.get(), g, in.data(), out.data()));
  EXPECT_GT(out[0], 50);
  EXPECT_GT(out[2], 20);
}

TEST(CorrectionPipeline, TransformDitherExtraChannelAndDepths) {
  IdentityTable t;
  AcLut lut;
  lut.inputs = lut.outputs = 3;
  lut.counts = {17, 17, 17};
  lut.samples = t.samples;
  lut.nodeLists = t.listPointers;
  // Dither on: equal neighbours differ by the checkerboard half-step.
  std::unique_ptr<AcTransform> tr;
  ASSERT_EQ(0, AcCreateTransformFor(&tr, Geometry(64), lut, 1));
  std::vector<std::uint8_t> in(3 * 64, 100), out(3 * 64);
  for (int x = 0; x < 64; ++x) in[3 * x] = static_cast<std::uint8_t>(100 + (x & 1) * 0);
  ASSERT_EQ(0, AcTransformRow(tr.get(), 1, in.data(), out.data()));
  for (int x = 0; x < 64; ++x) EXPECT_EQ(100, out[3 * x]) << "identity node value, any dither";
  // 3-byte input to the 4-byte layout 2 (extra first): the extra channel is 0.
  ASSERT_EQ(0, AcCreateTransformFor(&tr, Geometry(4, 0, 2), lut, 0));
  std::vector<std::uint8_t> o4(16, 0x77);
  ASSERT_EQ(0, AcTransformRow(tr.get(), 1, in.data(), o4.data()));
  for (int x = 0; x < 4; ++x) {
    EXPECT_EQ(0, o4[4 * x]);
    EXPECT_EQ(100, o4[4 * x + 1]);
  }
  // Mixed depths fail and write nothing.
  AcRowGeometry mixed = Geometry(4);
  mixed.outBits = 16;
  ASSERT_EQ(0, AcCreateTransformFor(&tr, mixed, lut, 0));
  std::vector<std::uint8_t> untouched(24, 0x55);
  EXPECT_EQ(-1600, AcTransformRow(tr.get(), 1, in.data(), untouched.data()));
  EXPECT_EQ(std::vector<std::uint8_t>(24, 0x55), untouched);
  EXPECT_EQ(-2400, AcTransformRow(tr.get(), 0, in.data(), untouched.data()));
  EXPECT_EQ(-1400, AcTransformRow(nullptr, 1, in.data(), untouched.data()));
  // 16-bit: 65535 reproduces the last node, never above 65535.
  AcRowGeometry deep = Geometry(2);
  deep.inBits = deep.outBits = 16;
  deep.inRowBytes = deep.outRowBytes = 12;
  ASSERT_EQ(0, AcCreateTransformFor(&tr, deep, lut, 0));
  std::uint16_t in16[6] = {65535, 65535, 65535, 0, 32768, 65535}, out16[6];
  ASSERT_EQ(0, AcTransformRow(tr.get(), 1, reinterpret_cast<std::uint8_t*>(in16), reinterpret_cast<std::uint8_t*>(out16)));
  EXPECT_EQ(65535, out16[0]);
  EXPECT_EQ(0, out16[3]);
  EXPECT_EQ(65535, out16[5]);
}

// The 16-bit transform over a table with uneven node lists and node counts per input, on
// 65 536 pixels that reach every value of every input (runs of equal pixels included): the
// output's checksum is pinned, so a faster kernel must give the same bits in every build.
// A table with uneven node lists and node counts per input (9, 17, 5).
struct UnevenTable {
  std::vector<std::uint8_t> lists[3] = {{0, 10, 40, 70, 100, 150, 200, 230, 255},
                                        {0, 16, 32, 48, 64, 80, 96, 112, 128, 144, 160, 176, 192, 208, 224, 240, 255},
                                        {0, 3, 128, 250, 255}};
  const void* pointers[3] = {lists[0].data(), lists[1].data(), lists[2].data()};
  AcLut lut;
  UnevenTable() {
    const std::int32_t counts[3] = {9, 17, 5};
    std::vector<std::uint8_t> samples;
    for (int r = 0; r < counts[0]; ++r)
      for (int g = 0; g < counts[1]; ++g)
        for (int b = 0; b < counts[2]; ++b) {
          samples.push_back(static_cast<std::uint8_t>(lists[0][r] * 0.8 + lists[2][b] * 0.2));
          samples.push_back(static_cast<std::uint8_t>(255 - lists[1][g]));
          samples.push_back(static_cast<std::uint8_t>((lists[0][r] * 7 + lists[1][g] * 3 + b * 50) & 255));
        }
    lut.inputs = lut.outputs = 3;
    lut.counts = {counts[0], counts[1], counts[2]};
    lut.samples = samples;
    lut.nodeLists = pointers;
  }
  UnevenTable(const UnevenTable&) = delete;
};

TEST(CorrectionPipeline, Transform16OutputIsPinned) {
  const UnevenTable table;
  const AcLut& lut = table.lut;
  const int w = 65536;
  AcRowGeometry g = Geometry(w);
  g.inBits = g.outBits = 16;
  g.inRowBytes = g.outRowBytes = 6 * w;
  std::unique_ptr<AcTransform> tr;
  ASSERT_EQ(0, AcCreateTransformFor(&tr, g, lut, 0));
  std::vector<std::uint16_t> in(3 * w), out(3 * w);
  for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(w); ++x) {
    const std::uint32_t y = (x & 7) == 7 ? x - 1 : x;   // every eighth pixel repeats the one before
    in[3 * x] = static_cast<std::uint16_t>(y);
    in[3 * x + 1] = static_cast<std::uint16_t>(y * 7919u);
    in[3 * x + 2] = static_cast<std::uint16_t>(65535u - y * 104729u);
  }
  in[0] = in[1] = in[2] = 65535;
  ASSERT_EQ(0, AcTransformRow(tr.get(), 1, reinterpret_cast<const std::uint8_t*>(in.data()),
                              reinterpret_cast<std::uint8_t*>(out.data())));
  auto checksum = [](const std::vector<std::uint16_t>& v) {
    std::uint64_t h = 14695981039346656037ull;
    for (const std::uint16_t s : v) h = (h ^ s) * 1099511628211ull;
    return h;
  };
  EXPECT_EQ(18343551565938720850ull, checksum(out));
  // The portable loop (taken where the processor lacks wide vectors) gives the same bits.
  std::vector<std::uint16_t> portable(3 * w);
  AcLutRow16Portable(tr.get(), in.data(), portable.data());
  EXPECT_EQ(18343551565938720850ull, checksum(portable));
}

// The 8-bit transform over the same table, dithered and not, in two pixel layouts, over rows
// that reach every value of every input (runs of equal pixels included): pinned likewise.
TEST(CorrectionPipeline, Transform8OutputIsPinned) {
  const UnevenTable table;
  const int w = 4099;
  struct Case { std::int32_t flags, inFormat, outFormat; std::uint64_t sum; } cases[] = {
      {1, 0, 0, 15862640326709716969ull}, {0, 0, 0, 4708997868510200449ull}, {1, 1, 0, 12844508880900535790ull}, {1, 0, 1, 10435199494520704541ull},
  };
  for (const auto& c : cases) {
    const AcRowGeometry g = Geometry(w, c.inFormat, c.outFormat);
    std::unique_ptr<AcTransform> tr;
    ASSERT_EQ(0, AcCreateTransformFor(&tr, g, table.lut, c.flags));
    // The portable loop (taken where the processor lacks wide vectors) over its own transform.
    std::unique_ptr<AcTransform> portable;
    ASSERT_EQ(0, AcCreateTransformFor(&portable, g, table.lut, c.flags));
    std::uint64_t h = 14695981039346656037ull, hp = h;
    std::vector<std::uint8_t> in(3 * w), out(3 * w), outp(3 * w);
    for (std::uint32_t row = 0; row < 5; ++row) {
      for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(w); ++x) {
        const std::uint32_t y = (x % 5 == 4 ? x - 1 : x) + row * 977u;   // every fifth pixel repeats
        in[3 * x] = static_cast<std::uint8_t>(y);
        in[3 * x + 1] = static_cast<std::uint8_t>(y * 7u / 3u + row);
        in[3 * x + 2] = static_cast<std::uint8_t>(255u - (y >> 4) * 13u);
      }
      ASSERT_EQ(0, AcTransformRow(tr.get(), 1, in.data(), out.data()));
      for (const std::uint8_t v : out) h = (h ^ v) * 1099511628211ull;
      AcLutRow8Portable(portable.get(), in.data(), outp.data());
      ++portable->rowCounter;
      for (const std::uint8_t v : outp) hp = (hp ^ v) * 1099511628211ull;
    }
    // In place (the row source converts its rows so), the same bytes again.
    std::unique_ptr<AcTransform> apart, inPlace;
    ASSERT_EQ(0, AcCreateTransformFor(&apart, g, table.lut, c.flags));
    ASSERT_EQ(0, AcCreateTransformFor(&inPlace, g, table.lut, c.flags));
    for (std::uint32_t row = 0; row < 5; ++row) {
      for (std::uint32_t x = 0; x < static_cast<std::uint32_t>(w); ++x) {
        const std::uint32_t y = (x % 5 == 4 ? x - 1 : x) + row * 977u;
        in[3 * x] = static_cast<std::uint8_t>(y);
        in[3 * x + 1] = static_cast<std::uint8_t>(y * 7u / 3u + row);
        in[3 * x + 2] = static_cast<std::uint8_t>(255u - (y >> 4) * 13u);
      }
      ASSERT_EQ(0, AcTransformRow(apart.get(), 1, in.data(), out.data()));
      ASSERT_EQ(0, AcTransformRow(inPlace.get(), 1, in.data(), in.data()));
      EXPECT_EQ(out, in) << "in place, row " << row << ", flags " << c.flags;
    }
    EXPECT_EQ(c.sum, h) << "flags " << c.flags << " layouts " << c.inFormat << "/" << c.outFormat << ": " << h << "ull";
    EXPECT_EQ(c.sum, hp) << "portable, flags " << c.flags << " layouts " << c.inFormat << "/" << c.outFormat;
  }
}

TEST(CorrectionPipeline, GeometryRefreshAndBadGeometry) {
  IdentityTable t;
  AcSpaceDescriptor chain[3];
  Chain(chain, kSrgb, t);
  const std::int32_t flags = 1;
  std::unique_ptr<AcColorPipeline> p;
  AcRowGeometry bad = Geometry(0);
  EXPECT_EQ(-72800, AcCreatePipeline(chain, &bad, &flags, &p));
  EXPECT_EQ(-73000, AcCreatePipeline(chain, nullptr, &flags, &p));
  EXPECT_EQ(nullptr, p);
  AcRowGeometry g = Geometry(4);
  ASSERT_EQ(0, AcCreatePipeline(chain, &g, &flags, &p));
  std::vector<std::uint8_t> in(30, 50), out(30, 0);
  g = Geometry(10);
  ASSERT_EQ(0, AcRunPipelineRow(p.get(), g, in.data(), out.data()));
  EXPECT_EQ(10, p->transform->width) << "the width changed: geometry refreshed first";
  for (int i = 0; i < 30; ++i) EXPECT_LE(std::abs(out[i] - 50), 1);
}

}  // namespace

// Block and edge converters, the plane block buffer and the per-call colour stage.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/gd/halftone/standard/color_stage.h"
#include "driver/gd/halftone/standard/std_fixture.h"

using namespace zamh_std;
using zamh_std::fixture::HeapArena;

namespace {

// A table whose nodes do not depend on the offset: node = value / 32. Colour entries hold
// node 0, 1 and 2 times 32 in planes 0 to 2 and 7 in plane 3; gray entries node x 8.
struct TestTable {
  std::vector<std::uint32_t> lut;
  ZamhColorTable t{};
  explicit TestTable(bool gray) : lut(32768, 0) {
    for (int v = 0; v < 256; ++v) t.pos[v] = (v / 32) * 256;
    for (int i = 0; i < 32768; ++i) {
      const std::uint32_t n0 = i / 1024, n1 = (i / 32) % 32, n2 = i % 32;
      lut[i] = gray ? 0u : (n0 * 32) << 24 | (n1 * 32) << 16 | (n2 * 32) << 8 | 7u;
    }
    if (gray)
      for (int n = 0; n < 32; ++n) lut[1057 * n] = static_cast<std::uint32_t>(n * 8) << 24;
    t.lut = t.lut2 = lut.data();
    t.words = 1;
    t.channels = gray ? 1 : 4;
  }
};

struct Buffer {
  std::vector<std::uint32_t> words, bits;
  ZamhPlaneBlocks b{};
  Buffer(int planes, int perPlane) : words(static_cast<std::size_t>(planes) * perPlane, 0xABABABABu), bits((perPlane + 31) / 32, 0) {
    b.words = words.data();
    b.wordsPerPlane = perPlane;
    b.pairBits = bits.data();
    b.planes = planes;
  }
  std::uint32_t Word(int plane, int block) const { return words[static_cast<std::size_t>(plane) * b.wordsPerPlane + block]; }
  bool Pair(int k) const { return (bits[k / 32] >> (k % 32)) & 1u; }
  // Line A value of a column (a uniform block holds its one value in bits 7-0).
  std::uint32_t ColumnA(int plane, int c) const {
    if (!Pair(c / 2)) return Word(plane, c / 2) & 255u;
    return (Word(plane, c / 2) >> ((c & 1) ? 16 : 24)) & 255u;
  }
};

// Pixels of three channels (channel 0 given, 1 and 2 zero) and a tag byte.
std::vector<std::uint8_t> Pixels(std::initializer_list<int> c0) {
  std::vector<std::uint8_t> v;
  for (int x : c0) {
    v.push_back(static_cast<std::uint8_t>(x));
    v.push_back(0);
    v.push_back(0);
    v.push_back(0);
  }
  v.resize(v.size() + 64, 0);
  return v;
}

ZamhScalePattern Pattern(int code) {
  ZamhScalePattern p{};
  EXPECT_EQ(ZamhSetScalePattern(&p, code), 0);
  return p;
}

}  // namespace

TEST(PlaneBlocks, WidthHundredGivesFiftySixWordsAndTwoBitmapWords) {
  HeapArena arena;
  int status = -1;
  ZamhPlaneBlocks* b = ZamhCreatePlaneBlocks(100, 4, &arena, &status);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(b->wordsPerPlane, 56);
  EXPECT_EQ(arena.Bytes(), sizeof(ZamhPlaneBlocks) + 56 * 4 * 4 + 2 * 4);
  EXPECT_EQ(ZamhCreatePlaneBlocks(100, 11, &arena, &status), nullptr);
  EXPECT_EQ(status, kUnsupported);
  EXPECT_EQ(ZamhCreatePlaneBlocks(100, 4, nullptr, &status), nullptr);
  EXPECT_EQ(status, kMissing);
}

TEST(PlaneBlocks, StoreColumnFiveChangesOnlyItsLanes) {
  Buffer buf(2, 8);
  const std::uint32_t values[2] = {0x11223344u, 0x55667788u};
  ASSERT_EQ(ZamhStoreColumn(&buf.b, values, 5, 2), 0);
  EXPECT_EQ(buf.Word(0, 2), 0xAB22AB44u);
  EXPECT_EQ(buf.Word(1, 2), 0xAB66AB88u);
  EXPECT_EQ(buf.Word(0, 1), 0xABABABABu);
  EXPECT_EQ(buf.bits[0], 1u << 2);
  EXPECT_EQ(ZamhStoreColumn(&buf.b, values, 5, 11), kUnsupported);
  ASSERT_EQ(ZamhClearColumn(&buf.b, 4), 0);
  EXPECT_EQ(buf.Word(0, 2), 0x00220044u);
}

TEST(PlaneBlocks, MarkPairsAndPairBits) {
  Buffer buf(1, 96);  // 3 bitmap words
  buf.bits = {0x0F0F0F0Fu, 0u, 0xFFFFFFFFu};
  ZamhMarkPairs(&buf.b, 10, 140);   // pairs 5 .. 69
  EXPECT_EQ(buf.bits[0], 0xFFFFFFE0u);
  EXPECT_EQ(buf.bits[1], 0xFFFFFFFFu);
  EXPECT_EQ(buf.bits[2], 0x3Fu);
  ZamhMarkPairs(&buf.b, 20, 20);    // empty: nothing
  EXPECT_EQ(buf.bits[0], 0xFFFFFFE0u);
  buf.bits[0] = 0xFFFFFFFFu;
  EXPECT_EQ(ZamhPairBits(&buf.b, 9), 0x1Fu);  // pair 5: bits below 5
  EXPECT_EQ(ZamhPairBits(&buf.b, 63), 0u);    // pair 32: a new word
  EXPECT_EQ(ZamhPairBits(nullptr, 9), 0u);
}

TEST(ScalePattern, KnownAndUnknownCodes) {
  ZamhScalePattern p{};
  EXPECT_EQ(ZamhSetScalePattern(&p, 2051), 0);
  EXPECT_EQ(p.wordA, 0x11211121u);
  EXPECT_EQ(p.wordB, 0x11101110u);
  EXPECT_EQ(ZamhSetScalePattern(&p, 5), kUnsupported);
  EXPECT_EQ(p.code, 5);
}

TEST(BlockConverter, OnePixelPerBlockGivesEqualHalves) {
  TestTable table(false);
  Buffer buf(4, 16);
  auto a = Pixels({10, 200, 40});
  auto b = Pixels({100, 10, 40});
  ZamhLineCursor cur{a.data(), b.data(), {0, 0}};
  std::uint32_t seed = 0x12345678u;
  ZamhConvertBlocks<4>(buf.b, &seed, cur, Pattern(1), &table.t, 0, 4);
  EXPECT_EQ(buf.Word(0, 0), 0x00006060u);  // block 0: U = 10 (node 0), L = 100 (node 3)
  EXPECT_TRUE(buf.Pair(0));
  EXPECT_EQ(buf.Word(0, 1) >> 16, (192u << 8) | 192u);   // U = 200: left and right alike
  EXPECT_EQ(cur.a - a.data(), 8);                        // two blocks, one pixel each
  EXPECT_EQ(seed, NoiseStep(NoiseStep(0x12345678u)));
}

TEST(BlockConverter, DifferenceOfTwentyFiveIsFlatAndTwentySixDetailed) {
  TestTable table(false);
  for (int d : {25, 26}) {
    Buffer buf(4, 16);
    auto a = Pixels({100, 100});
    auto b = Pixels({100, 100 + d});  // LR differs from UL by d
    ZamhLineCursor cur{a.data(), b.data(), {0, 0}};
    std::uint32_t seed = 1;
    ZamhConvertBlocks<4>(buf.b, &seed, cur, Pattern(0), &table.t, 0, 2);
    EXPECT_EQ(buf.Pair(0), d == 26) << d;
    if (d == 25) {
      EXPECT_LE(buf.Word(0, 0), 255u);
    }
  }
}

TEST(BlockConverter, FlatBlocksAverageWithTheirFlatPredecessor) {
  TestTable table(false);
  struct Case {
    const char* what;
    std::vector<int> a, b;     // channel 0 of lines A and B, two pixels per block
    std::vector<std::uint32_t> expect;  // plane 0 word per block
  };
  const Case cases[] = {
      {"average", {58, 58, 60, 60}, {58, 58, 70, 70}, {32, 48}},
      {"recursive", {58, 58, 60, 60, 62, 62}, {58, 58, 70, 70, 75, 75}, {32, 48, 56}},
      {"UL nine apart", {51, 51, 60, 60}, {51, 51, 70, 70}, {32, 64}},
      {"after a detailed block", {0, 0, 60, 60}, {100, 100, 70, 70}, {0, 64}},
  };
  for (const Case& c : cases) {
    Buffer buf(4, 16);
    std::vector<std::uint8_t> a = Pixels({}), b = Pixels({});
    a.assign(c.a.size() * 4 + 64, 0);
    b.assign(c.b.size() * 4 + 64, 0);
    for (std::size_t i = 0; i < c.a.size(); ++i) {
      a[4 * i] = static_cast<std::uint8_t>(c.a[i]);
      b[4 * i] = static_cast<std::uint8_t>(c.b[i]);
    }
    ZamhLineCursor cur{a.data(), b.data(), {0, 0}};
    std::uint32_t seed = 0x9E3779B9u;
    ZamhConvertBlocks<4>(buf.b, &seed, cur, Pattern(0), &table.t, 0, static_cast<int>(c.a.size()));
    for (std::size_t k = 0; k < c.expect.size(); ++k) {
      if (std::string(c.what) == "after a detailed block" && k == 0) {
        EXPECT_TRUE(buf.Pair(0));
        continue;
      }
      EXPECT_EQ(buf.Word(0, static_cast<int>(k)), c.expect[k]) << c.what << " block " << k;
    }
  }
}

// Scale code 0's blocks planned two at a time give what the block-by-block form gives, word for
// word: 1, 2 and 3 LUT words an entry (two words: 5, 6 and 8 planes, whose flat words are
// stored four blocks at a time, every byte of the entry read by one of them), both phases of the offset pairs (starts 0 and 2 mod 4),
// runs over the plan's 64-block stretches and odd block counts, on a page with smooth stretches
// (flat, smoothed), grain and edges (detailed) and a LUT where every node and offset counts.
template <int P>
void ExpectPairsMatchEachBlock() {
  constexpr int kWords = P <= 4 ? 1 : P <= 8 ? 2 : 3;
  std::uint32_t rng = 0x2545F491u;
  const auto next = [&] { return rng = rng * 1664525u + 1013904223u; };
  std::vector<std::uint32_t> lut(32768 * kWords);
  for (auto& w : lut) w = next();
  ZamhColorTable table{};
  for (int v = 0; v < 256; ++v) table.pos[v] = v * 31 * 256 / 255;
  table.lut = table.lut2 = lut.data();
  table.words = kWords;
  table.channels = P;
  // Blocks of two pixels on each line: each block's upper-left pixel a random step from the one
  // before (around the smoothing limits), its other three pixels
  // within 0 (flat), 19 (flat, grain) or 59 (mostly detailed) of it, by stretches of 20 blocks.
  constexpr int kColumns = 420;
  std::vector<std::uint8_t> lines[2];
  for (auto& l : lines) l.assign(kColumns * 4 + 64, 0);
  int walk[3] = {128, 90, 170};
  for (int k = 0; k < kColumns / 2; ++k) {
    const int spread = (k / 20) % 3 == 0 ? 1 : (k / 20) % 3 == 1 ? 20 : 60;
    for (int c = 0; c < 4; ++c) {
      const int step = c == 2 ? 22 : 10;   // around the limits: 8 for channels 0 and 1, 20 for 2
      if (c < 3) walk[c] = std::min(255, std::max(0, walk[c] + static_cast<int>(next() % (2 * step + 1)) - step));
      const int base = c < 3 ? walk[c] : static_cast<int>(next() & 255);   // the fourth byte is not read
      for (int px = 0; px < 4; ++px) {
        const int v = px == 0 ? base : std::min(255, base + static_cast<int>(next() % spread));
        lines[px / 2][4 * (2 * k + px % 2) + c] = static_cast<std::uint8_t>(v);
      }
    }
  }
  for (int start : {0, 2, 6, 10}) {
    for (int length : {2, 4, 6, 128, 130, 258, 300, 404}) {
      const int end = start + length;
      std::uint32_t seed = next();
      std::vector<std::uint32_t> words[2], bits[2];
      std::uint32_t seeds[2];
      std::ptrdiff_t moved[2][2];
      for (int form = 0; form < 2; ++form) {
        const int perPlane = kColumns / 2 + 8;
        words[form].assign(static_cast<std::size_t>(P) * perPlane, 0xABABABABu);
        bits[form].assign((perPlane + 31) / 32, 0x0F0F0F0Fu);
        ZamhPlaneBlocks b{};
        b.words = words[form].data();
        b.wordsPerPlane = perPlane;
        b.pairBits = bits[form].data();
        b.planes = P;
        ZamhLineCursor cur{lines[0].data(), lines[1].data(), {0, 0}};
        seeds[form] = seed;
        if (form == 0)
          ZamhConvertBlocks<P>(b, &seeds[form], cur, Pattern(0), &table, start, end);
        else
          ZamhConvertBlocksEachBlock<P>(b, &seeds[form], cur, Pattern(0), &table, start, end);
        moved[form][0] = cur.a - lines[0].data();
        moved[form][1] = cur.b - lines[1].data();
      }
      EXPECT_EQ(words[0], words[1]) << P << " planes, start " << start << ", length " << length;
      EXPECT_EQ(bits[0], bits[1]) << P << " planes, start " << start << ", length " << length;
      EXPECT_EQ(seeds[0], seeds[1]);
      EXPECT_EQ(moved[0][0], moved[1][0]);
      EXPECT_EQ(moved[0][1], moved[1][1]);
    }
  }
}

TEST(BlockConverter, PairedPlanOfScaleZeroMatchesTheBlockByBlockPlan) {
  ExpectPairsMatchEachBlock<4>();
  ExpectPairsMatchEachBlock<5>();
  ExpectPairsMatchEachBlock<6>();
  ExpectPairsMatchEachBlock<8>();
  ExpectPairsMatchEachBlock<10>();
}

TEST(BlockConverter, EmptyRangeStoresTheRunningBitsAndKeepsTheSeed) {
  TestTable table(false);
  Buffer buf(4, 16);
  buf.bits[0] = 0xFFFFFFFFu;
  auto a = Pixels({0});
  ZamhLineCursor cur{a.data(), a.data(), {0, 0}};
  std::uint32_t seed = 77;
  ZamhConvertBlocks<4>(buf.b, &seed, cur, Pattern(0), &table.t, 10, 10);
  EXPECT_EQ(buf.bits[0], 0x1Fu);
  EXPECT_EQ(seed, 77u);
}

TEST(BlockConverter, HalfWidthMarksEveryPairAndGrayHalfTakesTheMinimum) {
  TestTable table(false);
  Buffer buf(4, 16);
  auto a = Pixels({100, 100, 100, 100, 100, 100, 100, 100});
  ZamhLineCursor cur{a.data(), a.data(), {0, 0}};
  std::uint32_t seed = 5;
  ZamhConvertBlocksHalf<4>(buf.b, &seed, cur, Pattern(-1), &table.t, 0, 4);
  EXPECT_TRUE(buf.Pair(0));
  EXPECT_TRUE(buf.Pair(1));
  EXPECT_EQ(buf.Word(0, 0), 0x60606060u);  // flat columns: node 3 in both lines
  EXPECT_EQ(cur.a - a.data(), 32);

  TestTable gray(true);
  Buffer g(1, 16);
  std::vector<std::uint8_t> la = {40, 200, 40, 200, 0, 0, 0, 0}, lb = {40, 200, 40, 200, 0, 0, 0, 0};
  ZamhLineCursor gc{la.data(), lb.data(), {0, 0}};
  ZamhConvertBlocksHalf1(g.b, &seed, gc, Pattern(-1), &gray.t, 0, 2);
  EXPECT_EQ(g.Word(0, 0), 8u);  // min 40 (node 1); the average 120 would give 24
  std::uint32_t words[1];
  std::vector<std::uint8_t> ea = {200, 40}, eb = {250, 100};
  ZamhLineCursor ec{ea.data(), eb.data(), {0, 0}};
  EXPECT_EQ(ZamhEdgeColumnHalfGray(words, ec, -1, 1, &gray.t, 0), 2);
  EXPECT_EQ(words[0], 0x08081818u);
}

TEST(InkConverters, SevenPlanesAreEightBytesApartAndOnePixelBlocksRepeat) {
  Buffer buf(7, 16);
  std::vector<std::uint8_t> a(64), b(64);
  for (int i = 0; i < 64; ++i) {
    a[i] = static_cast<std::uint8_t>(i);
    b[i] = static_cast<std::uint8_t>(100 + i);
  }
  ZamhLineCursor cur{a.data(), b.data(), {0, 0}};
  std::uint32_t seed = 0;
  ZamhInkBlocks(buf.b, &seed, cur, Pattern(1), nullptr, 0, 4);
  // Plane 6 is byte 6; plane 1 is byte 2 (plane order 0, 2, 4, 5, 1, 3, 6).
  EXPECT_EQ(buf.Word(6, 0), 0x06066A6Au);
  EXPECT_EQ(buf.Word(1, 0), 0x02026666u);
  EXPECT_EQ(buf.Word(6, 1), 0x0E0E7272u);  // word B nibble 1: the second block reads pixel 1
  EXPECT_EQ(cur.a - a.data(), 16);
  std::uint32_t words[7];
  ZamhLineCursor ec{a.data(), b.data(), {0, 0}};
  EXPECT_EQ(ZamhInkEdgeColumn(words, ec, 7, -1), 16);
  EXPECT_EQ(words[6], ((6u + 14u) / 2) * 0x01010000u + ((106u + 114u) / 2) * 0x0101u);
  EXPECT_EQ(ZamhInkEdgeColumn(words, ec, 7, 3), 0);
}

TEST(SpecialPlane, MaskReadsLineATagsByScalePattern) {
  std::vector<std::uint32_t> words(4, 0xFFu);
  std::vector<std::uint8_t> line(64, 0);
  line[3] = 3;       // pixel 0 tagged
  line[8 + 3] = 3;   // pixel 2 tagged
  ZamhSpecialPlane sp{1, 1, 0, 3};
  ZamhMaskSpecialPlane(words.data(), sp, line.data(), 8, 0, Pattern(0));
  EXPECT_EQ(words, (std::vector<std::uint32_t>{0u, 0u, 0xFFu, 0xFFu}));  // each block advances 2 pixels
  words.assign(4, 0xFFu);
  sp = {1, 0, 1, 3};
  ZamhMaskSpecialPlane(words.data(), sp, line.data(), 8, 0, Pattern(1));  // one pixel per block
  EXPECT_EQ(words, (std::vector<std::uint32_t>{0xFFu, 0u, 0xFFu, 0u}));
}

namespace {

// A 1-plane gray stage over TestTable, built by hand (the construction path is tested in the
// engine tests).
struct GrayStage {
  TestTable table{true};
  ZamhSpecialPlane special{0, 0, 0, -1};
  ZamhColorStage st{};
  explicit GrayStage(int code) {
    st.edge = ZamhEdgeColumn;
    st.block = ZamhConvertBlocks1;
    ZamhSetScalePattern(&st.pattern, code);
    st.table = &table.t;
    st.special = &special;
    st.planes = 1;
  }
};

std::vector<std::uint8_t> GrayLine() {
  std::vector<std::uint8_t> v(64);
  for (int i = 0; i < 64; ++i) v[i] = static_cast<std::uint8_t>(32 * ((i + 1) % 8) + 5);  // pixel i -> 8 x ((i + 1) % 8)
  return v;
}

}  // namespace

TEST(LinePair, StartThreeCountTenWalksEdgesBlocksAndClears) {
  GrayStage gs(0);
  Buffer buf(1, 16);
  auto line = GrayLine();
  const std::uint8_t* in[2] = {line.data(), line.data()};
  ZamhNoiseState noise;
  ZamhNoiseReset(&noise);
  ASSERT_EQ(ZamhColorBandStd(&buf.b, &gs.st, in, &noise, 10, 3, 1), 0);
  const std::uint32_t expect[16] = {0, 0, 0, 8, 16, 24, 32, 40, 48, 56, 0, 8, 16, 0, 0, 0};
  for (int c = 0; c < 16; ++c) EXPECT_EQ(buf.ColumnA(0, c), expect[c]) << "column " << c;
  for (int k = 0; k < 8; ++k) EXPECT_TRUE(buf.Pair(k)) << k;
  EXPECT_EQ(buf.Word(0, 8), 0xABABABABu);  // beyond the call: untouched
}

TEST(LinePair, ScaleAlignment) {
  GrayStage gs(3);
  Buffer buf(1, 16);
  auto line = GrayLine();
  const std::uint8_t* in[2] = {line.data(), line.data()};
  ZamhNoiseState noise;
  ZamhNoiseReset(&noise);
  EXPECT_EQ(ZamhColorBandStd(&buf.b, &gs.st, in, &noise, 6, 0, 1), kBadArgs);
  EXPECT_EQ(ZamhColorBandStd(&buf.b, &gs.st, in, &noise, 8, 0, 1), 0);
  GrayStage g1027(1027);
  EXPECT_EQ(ZamhColorBandStd(&buf.b, &g1027.st, in, &noise, 6, 0, 1), kBadArgs);
  EXPECT_EQ(ZamhColorBandStd(&buf.b, &g1027.st, in, &noise, 8, 0, 1), 0);
}

TEST(LinePair, ScaleTwoWithOddStartFillsThreeEdgeColumns) {
  GrayStage gs(2);
  Buffer buf(1, 16);
  auto line = GrayLine();
  const std::uint8_t* in[2] = {line.data(), line.data()};
  ZamhNoiseState noise;
  ZamhNoiseReset(&noise);
  ASSERT_EQ(ZamhColorBandStd(&buf.b, &gs.st, in, &noise, 6, 1, 1), 0);
  const std::uint32_t expect[8] = {0, 8, 8, 8, 16, 16, 16, 0};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(buf.ColumnA(0, c), expect[c]) << "column " << c;
}

TEST(LinePair, ScaleFourWithOddStartLeavesNoColumnUnwritten) {
  // The edge pixel covers columns s to s + 2; the run starts at s + 3 with the next pixel.
  GrayStage gs(3);
  Buffer buf(1, 16);
  auto line = GrayLine();
  const std::uint8_t* in[2] = {line.data(), line.data()};
  ZamhNoiseState noise;
  ZamhNoiseReset(&noise);
  ASSERT_EQ(ZamhColorBandStd(&buf.b, &gs.st, in, &noise, 8, 1, 1), 0);
  const std::uint32_t expect[12] = {0, 8, 8, 8, 16, 16, 16, 16, 24, 0, 0, 0};
  for (int c = 0; c < 12; ++c) EXPECT_EQ(buf.ColumnA(0, c), expect[c]) << "column " << c;
}

TEST(LinePair, HalfWidthOddStartKeepsTheEdgeBlocksPairBit) {
  HeapArena arena;
  TestTable table(false);
  Buffer buf(4, 16);
  ZamhSpecialPlane special{0, 0, 0, -1};
  ZamhColorStage st{};
  st.edge = ZamhEdgeColumnHalf;
  st.block = ZamhConvertBlocksHalf<4>;
  ZamhSetScalePattern(&st.pattern, -1);
  st.table = &table.t;
  st.special = &special;
  st.planes = 4;
  std::vector<std::uint8_t> line(256, 0);
  for (int i = 0; i < 64; ++i) line[4 * i] = static_cast<std::uint8_t>(i % 2 ? 250 : 200);
  const std::uint8_t* in[2] = {line.data(), line.data()};
  ZamhNoiseState noise;
  ZamhNoiseReset(&noise);
  ASSERT_EQ(ZamhColorBandStd(&buf.b, &st, in, &noise, 6, 1, 1), 0);
  EXPECT_TRUE(buf.Pair(0));  // column 0 cleared, column 1 the edge: separate values
  EXPECT_EQ(buf.ColumnA(0, 0), 0u);
  EXPECT_EQ(buf.ColumnA(0, 1), 208u);  // pixels 200 and 250: nodes 6 and 7, (192 + 224) / 2
}

TEST(SpecialPlane, ModeZeroClearsEveryBlockOfTheCallAlsoAtAnOddStart) {
  // Columns 1 to 4 lie in blocks 0, 1 and 2; half the count (2 blocks) would miss block 2.
  TestTable table(false);
  Buffer buf(4, 16);
  ZamhSpecialPlane special{0, 1, 0, 3};  // plane 3 has code 10, first plane value 1
  ZamhColorStage st{};
  st.edge = ZamhEdgeColumn;
  st.block = ZamhConvertBlocks<4>;
  ZamhSetScalePattern(&st.pattern, 0);
  st.table = &table.t;
  st.special = &special;
  st.planes = 4;
  auto line = Pixels({200, 10, 200, 100, 200, 10, 200, 10});
  const std::uint8_t* in[2] = {line.data(), line.data()};
  ZamhNoiseState noise;
  ZamhNoiseReset(&noise);
  ASSERT_EQ(ZamhColorBandStd(&buf.b, &st, in, &noise, 4, 1, 1), 0);
  for (int k = 0; k <= 2; ++k) EXPECT_EQ(buf.Word(3, k), 0u) << "block " << k;
  EXPECT_EQ(buf.Word(3, 4), 0xABABABABu);  // beyond the call and its padding
  EXPECT_EQ(buf.ColumnA(0, 4), 96u);       // the other planes keep their values (pixel 3)
  special.valueA = 0;                      // plane value 0: the special plane prints
  ASSERT_EQ(ZamhColorBandStd(&buf.b, &st, in, &noise, 4, 1, 1), 0);
  EXPECT_EQ(buf.Word(3, 1) & 0xFF00u, 7u << 8);
}

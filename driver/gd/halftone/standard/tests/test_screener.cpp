// Class tables and threshold kernels on tiny matrices, with hand-computed expectations.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver/gd/halftone/standard/screener.h"
#include "driver/gd/halftone/standard/std_fixture.h"

using namespace zamh_std;
using zamh_std::fixture::ClassRecordFixture;
using zamh_std::fixture::HeapArena;
using zamh_std::fixture::KernelLine;
using zamh_std::fixture::MakeClassRecord;
using zamh_std::fixture::MakeKernelLine;

namespace {

// One 4 x 2 cell: ascending thresholds and the rank of each pixel.
const std::uint32_t kT[8] = {100, 600, 1100, 1600, 2100, 2600, 3100, 3600};
const std::uint32_t kR[8] = {3, 0, 6, 1, 7, 2, 5, 4};

MatrixView OneCell(const std::uint32_t* t = kT, const std::uint32_t* r = kR) {
  MatrixView m;
  m.thresholds = t;
  m.ranks = r;
  m.width = 4;
  m.height = 2;
  m.cellsAcross = m.cellsDown = 1;
  m.cellWidth = 4;
  m.cellHeight = 2;
  return m;
}

// Levels: L0 = 16 l; with three components L1 = 16 l - 1000, L2 = 16 l - 2000 (at least 0).
std::vector<std::uint32_t> Linear(int components) {
  std::vector<std::uint32_t> v(256 * 6, 0);
  for (int l = 0; l < 256; ++l) {
    v[6 * l] = 16u * l;
    if (components == 3) {
      v[6 * l + 1] = 16 * l > 1000 ? 16u * l - 1000 : 0;
      v[6 * l + 2] = 16 * l > 2000 ? 16u * l - 2000 : 0;
    }
  }
  return v;
}

struct Record {
  std::vector<std::uint8_t> map;
  std::vector<std::uint32_t> words;
  ZamhClassRecord rec{};
  Record(int cells, int classMax) : map(256 * cells), words(static_cast<std::size_t>(cells) * classMax) {
    rec.classMap = map.data();
    rec.codeWords = words.data();
    rec.classMax = classMax;
  }
  std::uint32_t WordOf(int cell, int level) const {
    return words[static_cast<std::size_t>(cell) * rec.classMax + map[256 * cell + level]];
  }
};

// A state whose next seed is X, chosen so that the first noise byte of a kernel is `n1`.
ZamhNoiseState StateForNoise(std::uint32_t n1) {
  const std::uint32_t inv17 = 0xF0F0F0F1u;  // 17 x inv17 = 1 (mod 2^32)
  for (std::uint32_t low = 0;; ++low) {
    const std::uint32_t x = ((n1 << 24) + low + 1u) * inv17;  // 17 x - 1 = n1 << 24 | low
    if ((x & 1u) == 0 && x >= 0x01000000u && x <= 0xFF000000u && (x >> 1) < 0x80000000u) {
      ZamhNoiseState st{{0, 0, 0, x >> 1}};
      return st;
    }
  }
}

std::vector<std::int32_t> HalfStepCurve() {
  std::vector<std::int32_t> c(256);
  for (int v = 0; v < 256; ++v) c[v] = v * 256 + 128;
  return c;
}

}  // namespace

TEST(Noise, ControlledStateGivesTheRequestedFirstNoiseByte) {
  for (std::uint32_t n : {0u, 63u, 64u, 127u, 128u, 200u, 255u}) {
    ZamhNoiseState st = StateForNoise(n);
    const std::uint32_t seed = ZamhNoiseSeed(&st);
    EXPECT_EQ(ZamhNoiseStep(seed) >> 24, n);
  }
}

TEST(ClassTable, OneComponentKernelTable) {
  const MatrixView m = OneCell();
  auto levels = Linear(1);
  Record r(1, 32);
  ASSERT_EQ(ZamhClassTable(&r.rec, m, LevelView{levels.data(), 1}), 0);
  const auto curve = HalfStepCurve();
  struct Row { std::uint32_t value, noise; std::uint8_t a, b; };
  // level = value + (noise >= 128); pixel k dots when its rank is below the count of
  // thresholds under 16 x level; the uniform first pair feeds pixels 0, 1, 4 and 5.
  const Row rows[] = {
      {6, 0, 0x00, 0x00},      // level 6: 96, no threshold below
      {6, 200, 0x40, 0x00},    // level 7: rank 0 (pixel 1)
      {50, 0, 0x40, 0x00},     // level 50: ranks 0, 1 (pixels 1, 3)
      {100, 127, 0x40, 0x40},  // level 100: ranks 0..2 (pixels 1, 3, 5)
      {100, 128, 0xC0, 0x40},  // level 101: ranks 0..3 (pixels 1, 3, 5, 0)
      {255, 0, 0xC0, 0xC0},    // curve above 0xFF00: level 255, all dots
  };
  for (const Row& row : rows) {
    ZamhNoiseState st = StateForNoise(row.noise);
    const std::uint32_t words[2] = {row.value, 0};
    const std::uint32_t bits[1] = {0};
    std::uint8_t a[2] = {0xAA, 0xAA}, b[2] = {0xAA, 0xAA};
    ASSERT_EQ(ZamhThreshold1(a, b, nullptr, nullptr, &st, &r.rec, curve.data(), words, bits, 0, 4), 0);
    EXPECT_EQ(a[0], row.a) << row.value << "/" << row.noise;
    EXPECT_EQ(b[0], row.b) << row.value << "/" << row.noise;
    EXPECT_EQ(a[1], 0xAA);
  }
}

TEST(ClassTable, ThreeComponentKernelTable) {
  const MatrixView m = OneCell();
  auto levels = Linear(3);
  Record r(1, 32);
  ASSERT_EQ(ZamhClassTable(&r.rec, m, LevelView{levels.data(), 3}), 0);
  // Level 150: thresholds 100 large, 600 and 1100 medium, 1600 and 2100 small: rank codes
  // 3, 2, 2, 1, 1 -> pixels 0..7 codes 1 3 0 2 / 0 2 0 1 = 0x72, 0x21.
  EXPECT_EQ(r.WordOf(0, 150), 0x7221u);
  EXPECT_EQ(r.WordOf(0, 131), 0x6210u);
  EXPECT_EQ(r.WordOf(0, 255), 0xF77Au);
  const auto curve = HalfStepCurve();
  struct Row { std::uint32_t value, noise; std::uint8_t a, b; };
  const Row rows[] = {
      {150, 0, 0x70, 0x20},
      {131, 127, 0x60, 0x10},
      {131, 128, 0x70, 0x20},  // level 132 has the configuration of 150
      {255, 77, 0xF0, 0x70},
      {0, 255, 0x00, 0x00},
  };
  for (const Row& row : rows) {
    ZamhNoiseState st = StateForNoise(row.noise);
    const std::uint32_t words[2] = {row.value, 0};
    const std::uint32_t bits[1] = {0};
    std::uint8_t a[1], b[1];
    ASSERT_EQ(ZamhThreshold2(a, b, nullptr, nullptr, &st, &r.rec, curve.data(), words, bits, 0, 4), 0);
    EXPECT_EQ(a[0], row.a) << row.value << "/" << row.noise;
    EXPECT_EQ(b[0], row.b) << row.value << "/" << row.noise;
  }
}

TEST(ClassTable, RankCodesOfOneLargeOneMediumTwoSmall) {
  const std::uint32_t identity[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  const MatrixView m = OneCell(kT, identity);
  std::vector<std::uint32_t> levels(256 * 6, 0);
  for (int l = 100; l < 256; ++l) {
    levels[6 * l] = 1700;
    levels[6 * l + 1] = 700;
    levels[6 * l + 2] = 150;
  }
  Record r(1, 32);
  ASSERT_EQ(ZamhClassTable(&r.rec, m, LevelView{levels.data(), 3}), 0);
  EXPECT_EQ(r.WordOf(0, 200), 0xE500u);  // codes 3, 2, 1, 1, 0, 0, 0, 0
  EXPECT_EQ((r.WordOf(0, 200) >> (14 - 2 * 2)) & 3u, 1u);  // the pixel of rank 2
  EXPECT_EQ(r.map[99], 0);
  EXPECT_EQ(r.map[100], 1);
}

TEST(ClassTable, ChangesAtOddAndEvenLevels) {
  for (int at : {7, 8}) {
    const MatrixView m = OneCell();
    std::vector<std::uint32_t> levels(256 * 6, 0);
    for (int l = at; l < 256; ++l) levels[6 * l] = 4095;
    Record r(1, 32);
    ASSERT_EQ(ZamhClassTable(&r.rec, m, LevelView{levels.data(), 1}), 0);
    EXPECT_EQ(r.map[at - 1], 0) << at;
    EXPECT_EQ(r.map[at], 1) << at;
    EXPECT_EQ(r.map[255], 1) << at;
    EXPECT_EQ(r.WordOf(0, at), 0xFFu);
  }
}

TEST(ClassTable, NoDotsAnywhereLeavesClassZero) {
  const MatrixView m = OneCell();
  std::vector<std::uint32_t> levels(256 * 6, 0);
  Record r(1, 32);
  std::fill(r.map.begin(), r.map.end(), 9);
  std::fill(r.words.begin(), r.words.end(), 9);
  ASSERT_EQ(ZamhClassTable(&r.rec, m, LevelView{levels.data(), 3}), 0);
  for (int l = 0; l < 256; ++l) EXPECT_EQ(r.map[l], 0);
  EXPECT_EQ(r.words[0], 0u);
}

TEST(ClassTable, SixComponentsGiveOwnAndExtraCodes) {
  const std::uint32_t identity[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  const MatrixView m = OneCell(kT, identity);
  std::vector<std::uint32_t> levels(256 * 6, 0);
  // Thresholds 100 .. 2600 fall one per category from the largest (below L5) down.
  const std::uint32_t L[6] = {2800, 2300, 1800, 1300, 800, 300};  // L0 .. L5
  for (int l = 50; l < 256; ++l)
    for (int c = 0; c < 6; ++c) levels[6 * l + c] = L[c];
  Record r(1, 56);
  ASSERT_EQ(ZamhClassTable(&r.rec, m, LevelView{levels.data(), 6}), 0);
  // Ranks 0..5 in categories 6..1 get (3,3) (2,3) (1,3) (0,3) (0,2) (0,1), ranks 6 and 7 none.
  const std::uint32_t own = 0b11'10'01'00'00'00'00'00u, extra = 0b11'11'11'11'10'01'00'00u;
  EXPECT_EQ(r.WordOf(0, 100), own << 16 | extra);
}

TEST(ClassTables, PlanesShareARecordOnlyWithTheSameMatrixAndLevelTable) {
  HeapArena arena;
  const MatrixView ms[1] = {OneCell()};
  auto l1 = Linear(3), l2 = Linear(3);
  const LevelView lvs[2] = {{l1.data(), 3}, {l2.data(), 3}};
  const std::int32_t pm[3] = {0, 0, 0}, pl[3] = {0, 0, 1};
  ScreenerSource src;
  src.planes = 3;
  src.matrices = ms;
  src.planeMatrix = pm;
  src.levels = lvs;
  src.planeLevel = pl;
  ZamhScreener sc{};
  ASSERT_EQ(ZamhBuildClassTables(&sc, src, arena), 0);
  EXPECT_EQ(sc.groupCount, 2);
  EXPECT_EQ(sc.planeGroup[0], 0);
  EXPECT_EQ(sc.planeGroup[1], 0);
  EXPECT_EQ(sc.planeGroup[2], 1);

  MatrixView odd = OneCell();
  odd.verticalShift = 3;
  src.matrices = &odd;
  ZamhScreener sc2{};
  EXPECT_EQ(ZamhBuildClassTables(&sc2, src, arena), kBadMatrix);
}

TEST(Screener, PairFormNeedsTwoPlanes) {
  HeapArena arena;
  const MatrixView ms[1] = {OneCell()};
  auto l = Linear(3);
  const LevelView lv[1] = {{l.data(), 3}};
  const std::int32_t zero[1] = {0}, codes[1] = {0};
  std::vector<std::int32_t> curve(256, 0);
  const std::int32_t* curves[1] = {curve.data()};
  ScreenerSource src;
  src.planes = 1;
  src.matrices = ms;
  src.planeMatrix = zero;
  src.levels = lv;
  src.planeLevel = zero;
  CurveSource cs{1, curves, codes};
  int status = -1;
  EXPECT_EQ(ZamhCreateScreener(src, 34, cs, &arena, &status), nullptr);
  EXPECT_EQ(status, kUnsupported);
  EXPECT_NE(ZamhCreateScreener(src, 2, cs, &arena, &status), nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ZamhCreateScreener(src, 3, cs, &arena, &status), nullptr);
  EXPECT_EQ(status, kUnsupported);
}

TEST(Kernel, LevelRoundingWithTheNoiseByte) {
  const MatrixView m = OneCell();
  std::vector<std::uint32_t> levels(256 * 6, 0);
  for (int l = 129; l < 256; ++l) levels[6 * l] = 4095;
  Record r(1, 32);
  ASSERT_EQ(ZamhClassTable(&r.rec, m, LevelView{levels.data(), 1}), 0);
  std::vector<std::int32_t> curve(256, 0);
  curve[1] = 0x80C0;
  for (auto [noise, expect] : {std::pair<std::uint32_t, std::uint8_t>{63, 0x00}, {64, 0xC0}}) {
    ZamhNoiseState st = StateForNoise(noise);
    const std::uint32_t words[2] = {1, 0};
    const std::uint32_t bits[1] = {0};
    std::uint8_t a[1], b[1];
    ZamhThreshold1(a, b, nullptr, nullptr, &st, &r.rec, curve.data(), words, bits, 0, 4);
    EXPECT_EQ(a[0], expect) << noise;
  }
}

namespace {

// Cells whose every level is class 1 with the cell's number as code word in both halves.
struct NumberedCells {
  Record r;
  NumberedCells(int across, int down, int v) : r(across * down, 32) {
    for (int c = 0; c < across * down; ++c) {
      std::memset(&r.map[256 * c], 1, 256);
      r.words[static_cast<std::size_t>(c) * 32 + 1] = static_cast<std::uint32_t>(c) << 8 | static_cast<std::uint32_t>(c);
    }
    r.rec.cellsAcross = across;
    r.rec.cellsDown = down;
    r.rec.cellWidth = 4;
    r.rec.cellHeight = 2;
    r.rec.verticalShift = v;
  }
};

}  // namespace

TEST(Kernel, CellIndexWrapsWithTheVerticalShift) {
  std::vector<std::int32_t> curve(256, 0);
  const std::uint32_t words[4] = {0, 0, 0, 0};
  const std::uint32_t bits[1] = {0};
  for (auto [v, next] : {std::pair<int, int>{4, 8}, {0, 0}}) {
    NumberedCells cells(4, 8, v);
    std::uint8_t a[2], b[2];
    ASSERT_EQ(ZamhThreshold2(a, b, nullptr, nullptr, nullptr, &cells.r.rec, curve.data(), words, bits, 3, 8), 0);
    EXPECT_EQ(a[0], 3);
    EXPECT_EQ(a[1], next) << "vertical shift " << v;
  }
}

TEST(Kernel, UniformPairsTakeTheirHalvesFromTwoWords) {
  // Level 1 -> class with word 0xFFFF, level 0 -> word 0: line A 0xF0, line B 0xF0.
  Record r(1, 32);
  for (int l = 1; l < 256; ++l) r.map[l] = 1;
  r.words[1] = 0xFFFF;
  r.rec.cellsAcross = r.rec.cellsDown = 1;
  r.rec.cellWidth = 4;
  r.rec.cellHeight = 2;
  std::vector<std::int32_t> curve(256);
  for (int v = 0; v < 256; ++v) curve[v] = v * 256;
  const std::uint32_t words[2] = {1, 0};
  const std::uint32_t bits[1] = {0};
  std::uint8_t a[1], b[1];
  ASSERT_EQ(ZamhThreshold2(a, b, nullptr, nullptr, nullptr, &r.rec, curve.data(), words, bits, 0, 4), 0);
  EXPECT_EQ(a[0], 0xF0);
  EXPECT_EQ(b[0], 0xF0);
  // A detailed pair: each pixel's own level.
  const std::uint32_t detailed[2] = {0x01000001u, 0};
  const std::uint32_t set[1] = {1};
  ASSERT_EQ(ZamhThreshold2(a, b, nullptr, nullptr, nullptr, &r.rec, curve.data(), detailed, set, 0, 4), 0);
  EXPECT_EQ(a[0], 0xC0);  // pixel 0 only
  EXPECT_EQ(b[0], 0x30);  // pixel 5 only
  EXPECT_EQ(ZamhThreshold2(nullptr, b, nullptr, nullptr, nullptr, &r.rec, curve.data(), words, bits, 0, 4), 1);
}

TEST(Kernel, OneBitFormWritesAHalfByteAtAnOddUnitCount) {
  Record r(1, 32);
  std::memset(r.map.data(), 1, 256);
  r.words[1] = 0xFF;
  r.rec.cellsAcross = r.rec.cellsDown = 1;
  r.rec.cellWidth = 4;
  r.rec.cellHeight = 2;
  std::vector<std::int32_t> curve(256, 0);
  const std::uint32_t words[6] = {};
  const std::uint32_t bits[1] = {0};
  std::uint8_t a[3] = {0xAA, 0xAA, 0xAA}, b[3] = {0xAA, 0xAA, 0xAA};
  ASSERT_EQ(ZamhThreshold1(a, b, nullptr, nullptr, nullptr, &r.rec, curve.data(), words, bits, 0, 12), 0);
  EXPECT_EQ(a[0], 0xFF);
  EXPECT_EQ(a[1], 0xF0);
  EXPECT_EQ(a[2], 0xAA);
  EXPECT_EQ(b[1], 0xF0);
}

TEST(Kernel, PairFormSplitsOwnAndExtraOutputs) {
  Record r(1, 56);
  std::memset(r.map.data(), 1, 256);
  r.words[1] = 0x12345678u;
  r.rec.cellsAcross = r.rec.cellsDown = 1;
  r.rec.cellWidth = 4;
  r.rec.cellHeight = 2;
  std::vector<std::int32_t> curve(256, 0);
  const std::uint32_t words[2] = {};
  const std::uint32_t bits[1] = {0};
  std::uint8_t a[1], b[1], xa[1], xb[1];
  ASSERT_EQ(ZamhThreshold2Pair(a, b, xa, xb, nullptr, &r.rec, curve.data(), words, bits, 0, 4), 0);
  EXPECT_EQ(a[0], 0x12);
  EXPECT_EQ(b[0], 0x34);
  EXPECT_EQ(xa[0], 0x56);
  EXPECT_EQ(xb[0], 0x78);
  EXPECT_EQ(ZamhThreshold2Pair(a, b, xa, nullptr, nullptr, &r.rec, curve.data(), words, bits, 0, 4), 1);
}

// The table of level codes the 2-bit kernel reads is each cell's class word of the level, cut
// to its 16 bits, for every cell and level (a matrix of several cell rows, a shifted one).
TEST(ClassTable, LevelCodesAreTheClassWordsOfEachLevel) {
  for (const std::uint32_t shift : {0u, 6u}) {
    ClassRecordFixture cells;
    MakeClassRecord(32, 16, shift, 3, 99u + shift, cells);
    ASSERT_EQ(cells.status, 0);
    ASSERT_NE(cells.rec.levelCodes, nullptr);
    const int count = cells.rec.cellsAcross * cells.rec.cellsDown;
    int differing = 0;
    for (int c = 0; c < count; ++c)
      for (int v = 0; v < 256; ++v) {
        const std::uint32_t word =
            cells.codes[static_cast<std::size_t>(c) * cells.rec.classMax + cells.map[256 * c + v]];
        if (cells.rec.levelCodes[256 * c + v] != (word & 0xFFFFu)) ++differing;
      }
    EXPECT_EQ(differing, 0) << "shift " << shift;
  }
}

// The kernels the engine runs walk the cells a stretch at a time; each gives the bytes and the
// noise state of its unit-by-unit form on every matrix walk (no shift, a shift inside the
// matrix, one past it), every start cell, widths around the unit, the pair-bit word and the
// matrix's width, and lines of flat, mixed and detailed units. The 2-bit kernel reads the
// record's table of level codes where it has one (three components, as the screener builds
// it), else the class map and the code words (also those of a six-component record, whose
// words have the high 16 bits too): both roads are held to the reference, with the kernels'
// AVX2 parts and with their portable ones, on curves with and without values below 0.
TEST(Kernel, StretchWalkMatchesTheUnitByUnitWalk) {
  struct Form {
    const char* name;
    ZamhKernel fast, reference;
    int components;
    bool pair, oneBit, withoutLevelCodes;
  };
  const Form forms[] = {
      {"1-bit", ZamhThreshold1, ZamhThreshold1EachUnit, 1, false, true, false},
      {"2-bit", ZamhThreshold2, ZamhThreshold2EachUnit, 3, false, false, false},
      {"2-bit, class map", ZamhThreshold2, ZamhThreshold2EachUnit, 3, false, false, true},
      {"2-bit, six components", ZamhThreshold2, ZamhThreshold2EachUnit, 6, false, false, false},
      {"pair 5", ZamhThreshold2Pair, ZamhThreshold2PairEachUnit, 5, true, false, false},
      {"pair 6", ZamhThreshold2Pair, ZamhThreshold2PairEachUnit, 6, true, false, false},
  };
  struct Walk {
    int width, height;
    std::uint32_t verticalShift;
  };
  // 16 x 8 with shift 20: the jump (36 cells) lies past the matrix's 16 cells.
  const Walk walks[] = {{64, 64, 0}, {64, 32, 2}, {32, 32, 6}, {16, 8, 20}, {4, 2, 0}};
  // Up to 240 a rising curve with steps of every size; above, values on both sides of 65280
  // (where a level is 255 whatever the noise). The second one has values below 0 too, whose
  // levels wrap past 255 with some noise bytes.
  std::vector<std::int32_t> rising(256), belowZero(256);
  for (int v = 0; v < 256; ++v) {
    rising[v] = v >= 240 ? 64680 + 50 * (v - 240) : v * 255 + (v * 37) % 97;
    belowZero[v] = v % 5 == 0 ? -(v * 131) - 1 : rising[v];
  }
  // The kernels' AVX2 parts where the processor has them, then their portable parts.
  std::vector<bool> portableOnly{false};
  if (HasAvx2Kernels()) portableOnly.push_back(true);
  for (const bool portable : portableOnly)
    for (const std::vector<std::int32_t>* curve : {&rising, &belowZero})
      for (const Form& f : forms)
        for (const Walk& w : walks) {
          ClassRecordFixture cells;
          MakeClassRecord(w.width, w.height, w.verticalShift, f.components, 4242u + w.width, cells);
          ASSERT_EQ(cells.status, 0) << f.name;
          ASSERT_EQ(cells.rec.levelCodes != nullptr, f.components == 3) << f.name;
          if (f.withoutLevelCodes) cells.rec.levelCodes = nullptr;
          const int A = cells.rec.cellsAcross, AD = A * cells.rec.cellsDown;
          const int ends[] = {1, 3, 4, 7, 29, 32, 36, 63, 64, 65, 4 * A - 1, 4 * A, 4 * A + 2, 257, 1001};
          for (int detailed : {0, 30, 100})
            for (int end : ends) {
              const int U = (end + 3) / 4;
              const KernelLine line = MakeKernelLine(U, detailed, 77u * end + detailed);
              for (int phase = 0; phase < AD; phase += AD > 40 ? 7 : 1) {
                SCOPED_TRACE(::testing::Message()
                             << f.name << (portable ? ", portable" : "") << ", curve "
                             << (curve == &rising ? "rising" : "below 0") << ", matrix " << w.width << " x " << w.height
                             << " shift " << w.verticalShift << ", detailed " << detailed << " %, end " << end
                             << ", phase " << phase);
                const std::size_t bytes = f.oneBit ? (U + 1) / 2 + 1 : U + 1;
                std::vector<std::uint8_t> got(4 * bytes, 0xAA), want(4 * bytes, 0xAA);
                auto run = [&](ZamhKernel k, std::vector<std::uint8_t>& out, ZamhNoiseState& st) {
                  std::uint8_t* o = out.data();
                  return k(o, o + bytes, f.pair ? o + 2 * bytes : nullptr, f.pair ? o + 3 * bytes : nullptr, &st,
                           &cells.rec, curve->data(), line.words.data(), line.bits.data(), phase, end);
                };
                ZamhNoiseState a{{0x12345678u, 0x9ABCDEF0u, 0x0F1E2D3Cu, static_cast<std::uint32_t>(phase) * 977u}};
                ZamhNoiseState b = a;
                ASSERT_EQ(run(f.reference, want, a), 0);
                PortableKernelsOnly() = portable;
                const int rc = run(f.fast, got, b);
                PortableKernelsOnly() = false;
                ASSERT_EQ(rc, 0);
                ASSERT_EQ(got, want);
                ASSERT_EQ(std::memcmp(&a, &b, sizeof a), 0);
              }
            }
        }
}

// The diffusion kernels against the reference model, and their stated properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <vector>

#include "driver/gd/halftone/diffusion/tests/reference_model.h"
#include "driver/gd/halftone/diffusion/zamh_diffusion.h"

namespace {

// Starting words of the noise generator. Kernel and reference begin from the same four words and
// each advances its own copy, so their dots can only be compared while both have been run over the
// same lines in the same order.
constexpr uint32_t kW0 = 0x207A4465, kW1 = 0x218701AE, kW2 = 0x4225CAB8, kW3 = 0x17B9061B;

// Kinds 3, 1 and 5 write two bits per dot, so four dots fill a byte; kinds 8 and 7 write one bit,
// eight dots to a byte. The output sizes and the largest start offset in the tests follow from
// this.
bool TwoBit(int kind) { return kind == 3 || kind == 1 || kind == 5; }

// One engine plane as the kernels see it, with a reference twin.
struct Plane {
  int kind;
  bool tone;
  int width;
  // Six cells per level index, of which SetLevel fills the first three; the other three stay 0.
  std::vector<int32_t> levels = std::vector<int32_t>(256 * 6, 0);
  std::vector<uint32_t> toneTable = std::vector<uint32_t>(256, 0);
  // Holds mw * mh cells plus the two that SetMatrix appends.
  std::vector<uint32_t> cells;
  uint32_t mw = 16, mh = 8, mv = 2;
  std::vector<int32_t> memory;  // the plane's block of 2 x (width + 60) cells
  // Points into `memory` once the constructor has run, so that vector must not be resized, and a
  // copied Plane would still point at the cells of the one it was copied from.
  ZamhDiffusionState state{};
  ZamhNoiseState noise{{kW0, kW1, kW2, kW3}};
  refmodel::Noise refNoise{{kW0, kW1, kW2, kW3}};
  refmodel::Rows refRows;
  // Slot of the state's per-plane arrays that the constructor fills; RunFast has to pass the same
  // number or the kernel would find no rows.
  static constexpr int kPlane = 5;

  // Splits the memory into two halves of width + 60 cells and puts column 0 at cell 30 of each,
  // which leaves 30 spare cells on either side for error spread beyond the line's ends. With width
  // 128 a half is 188 cells, so errorLine1 starts at cell 30 and errorLine2 at cell 218. Method 9
  // selects the tone form and 0 the byte form. The tone table starts as the identity and the
  // matrix as 4095 throughout.
  Plane(int k, bool t, int w) : kind(k), tone(t), width(w), memory(2 * (w + 60), 0) {
    EXPECT_EQ(0, ZamhSelectKernel(&state, TwoBit(k) ? 2 : 1, t ? 9 : 0, k));
    state.lineMemory[kPlane] = memory.data();
    state.errorLine1[kPlane] = memory.data() + 30;
    state.errorLine2[kPlane] = memory.data() + (w + 60) + 30;
    state.linePairLength = 2 * (w + 60);
    for (int i = 0; i < 256; ++i) toneTable[static_cast<size_t>(i)] = static_cast<uint32_t>(i);
    SetMatrix(std::vector<uint32_t>(mw * mh, 4095), 2);
  }
  // Repeats the first two cells after the last one, so a read that runs up to two cells past the
  // end sees the matrix wrap round: 128 cells become 130, and cell 128 equals cell 0. It leaves mw
  // and mh alone, so the caller must pass exactly mw * mh cells.
  void SetMatrix(std::vector<uint32_t> c, uint32_t v) {
    cells = std::move(c);
    cells.push_back(cells[0]);
    cells.push_back(cells[1]);
    mv = v;
  }
  // Row i starts at cell 6 * i, so index 255 fills cells 1530 to 1532. One-bit kinds are given
  // only the first value; the second and third matter to the two-bit cascade.
  void SetLevel(int i, int32_t v1, int32_t v2 = 0, int32_t v3 = 0) {
    levels[static_cast<size_t>(i * 6)] = v1;
    levels[static_cast<size_t>(i * 6 + 1)] = v2;
    levels[static_cast<size_t>(i * 6 + 2)] = v3;
  }
  // Gives the reference the same incoming error as the kernel. Call it after filling `memory` and
  // before the first RunRef, since refRows starts out empty; from then on each side carries its
  // own rows from line to line. Row a is the second half of the memory and row b the first.
  void SyncRowsToReference() {
    refRows.a.assign(memory.begin() + (width + 60), memory.end());
    refRows.b.assign(memory.begin(), memory.begin() + (width + 60));
  }
  // A copy with the margins included, so column c is at index 30 + c.
  std::vector<int32_t> RowA() const { return {memory.begin() + (width + 60), memory.end()}; }
  std::vector<int32_t> RowB() const { return {memory.begin(), memory.begin() + (width + 60)}; }

  // Runs the selected kernel over n dots from column x0, with d dots of the first output byte
  // lying before the start. The error rows, noise and state carry over to the next call. `up` and
  // `lo` are changed in place, and the dots before the start keep what they held. The input is
  // read from its first word whatever x0 is, so it must begin at the line's first block, not at
  // column 0.
  void RunFast(const std::vector<uint32_t>& input, int x0, int n, int d, uint32_t index, std::vector<uint8_t>& up,
               std::vector<uint8_t>& lo) {
    ZamhDotRows rows{up.data(), lo.data()};
    ZamhMatrix m{cells.data(), static_cast<int32_t>(mw), static_cast<int32_t>(mh), 0, mv, nullptr, 0, 0, 0, 0};
    state.kernel(&rows, levels.data(), input.data(), &m, x0, n, d, static_cast<int32_t>(index), &noise, &state,
                 toneTable.data(), kPlane);
  }
  // Takes the same arguments as RunFast and hands over the Plane's current tables, so a level or
  // matrix changed between lines reaches both sides. Only refNoise and refRows persist between
  // calls.
  void RunRef(const std::vector<uint32_t>& input, int x0, int n, int d, uint32_t index, std::vector<uint8_t>& up,
              std::vector<uint8_t>& lo) {
    refmodel::Input in;
    in.tone = tone;
    in.words = input;
    in.toneTable = toneTable;
    refmodel::Matrix m{cells, mw, mh, mv};
    refmodel::Run(kind, levels, in, m, x0, n, d, index, refNoise, refRows, up, lo);
  }
};

// Input of `blocks` blocks whose sub-pixels all use level index `li` (byte form) or tone
// li.0 (tone form).
std::vector<uint32_t> Flat(bool tone, int blocks, uint32_t li) {
  // Two words per block, each with two 16-bit tones whose high byte is the index: li = 255 gives
  // 0xFF00FF00.
  if (tone) return std::vector<uint32_t>(static_cast<size_t>(2 * blocks), (li << 24) | (li << 8));
  // One word per block with the index in all four bytes, so li must stay below 256: li = 3 gives
  // 0x03030303.
  return std::vector<uint32_t>(static_cast<size_t>(blocks), li * 0x01010101u);
}

// ----------------------------------------------------------------------------------------

TEST(DiffusionThresholds, TableEntriesOfTheKinds) {
  struct Row {
    int kind, index, value;
  } rows[] = {{8, 0, 280},   {8, 1, 320},   {8, 8, 968},   {8, 16, 698},  {8, 64, 1217}, {8, 128, 1640},
              {8, 255, 2560}, {7, 0, 356},  {7, 1, 356},   {7, 2, 474},   {7, 8, 792},   {7, 64, 1165},
              {7, 128, 1573}, {7, 255, 2568}, {1, 12, 1016}, {1, 13, 680}, {1, 255, 2568}, {5, 0, 192},
              {5, 255, 2580}, {3, 0, 280},  {3, 255, 2560}};
  // Fixed numbers catch a mistake that the kernels' table and the reference's table might share;
  // the loop after this one compares the full tables.
  for (const Row& r : rows) {
    ZamhDiffusionState s{};
    ASSERT_EQ(0, ZamhSelectKernel(&s, TwoBit(r.kind) ? 2 : 1, 0, r.kind));
    EXPECT_EQ(r.value, s.levelMap[r.index]) << "kind " << r.kind << " at " << r.index;
  }
  for (int kind : {8, 7, 3, 1, 5}) {
    ZamhDiffusionState s{};
    ASSERT_EQ(0, ZamhSelectKernel(&s, TwoBit(kind) ? 2 : 1, 0, kind));
    const std::vector<int32_t> ref = refmodel::ThresholdTable(kind);
    EXPECT_TRUE(std::equal(ref.begin(), ref.end(), s.levelMap)) << "kind " << kind;
  }
}

// Methods 0, 3 and 7 select the byte form here, 9 and 10 the tone form, while the kind has to
// agree with the number of bits.
TEST(DiffusionSelect, KernelPerCombination) {
  struct Row {
    int bits, method, kind;
    ZamhPlaneRoutine expected;
  } rows[] = {
      {1, 0, 8, ZamhKernel8Byte}, {1, 9, 8, ZamhKernel8Tone},  {1, 3, 7, ZamhKernel7Byte}, {1, 10, 7, ZamhKernel7Tone},
      {2, 0, 3, ZamhKernel3Byte}, {2, 10, 3, ZamhKernel3Tone}, {2, 7, 1, ZamhKernel1Byte}, {2, 9, 1, ZamhKernel1Tone},
      {2, 0, 5, ZamhKernel5Byte}, {2, 9, 5, ZamhKernel5Tone},
  };
  for (const Row& r : rows) {
    ZamhDiffusionState s{};
    EXPECT_EQ(0, ZamhSelectKernel(&s, r.bits, r.method, r.kind));
    EXPECT_EQ(r.expected, s.kernel);
  }
  // Bit counts that do not fit the kind, and a bit count and a kind that do not exist, must give
  // 19. The kernel pointer is set beforehand, so finding it null proves that the call cleared it.
  for (auto [bits, kind] : {std::pair{1, 5}, {1, 1}, {1, 3}, {2, 7}, {2, 8}, {3, 1}, {1, 0}}) {
    ZamhDiffusionState s{};
    s.kernel = ZamhKernel8Byte;
    EXPECT_EQ(19, ZamhSelectKernel(&s, bits, 0, kind)) << bits << " " << kind;
    EXPECT_EQ(nullptr, s.kernel);
  }
}

// ----------------------------------------------------------------------------------------
// Equality with the reference model on fixed seeds.

struct ModelCase {
  int kind;
  bool tone;
};

// Has no set-up of its own; it only carries the kind and input form to the test body, which builds
// a fresh Plane for each seed.
class DiffusionModel : public ::testing::TestWithParam<ModelCase> {};

// Fills levels, tone table and matrix from one generator. The order of the draws is part of the
// test data: adding or moving one changes everything drawn after it, including the input made
// later from the same generator.
void RandomLevels(Plane& p, std::mt19937& rng) {
  std::uniform_int_distribution<int> any(0, 4080);
  for (int i = 0; i < 256; ++i) {
    int v1 = any(rng);
    if (i == 0) v1 = 0;
    if (i == 255) v1 = 4080;
    // Four sub-pixels of one index give a block sum of 24 * i here, so index 2 gives 48, index 3
    // gives 72 and index 39 gives 936. These small sums reach the rows of the single-dot tables,
    // which the coverage check at the end of the model test asks for.
    if (i >= 1 && i < 40) v1 = i * 6;           // the single-dot bands
    // Keeps value 2 at or below value 1, and value 3 at or below half of value 2. One-bit kinds
    // get 0 for both.
    const int v2 = TwoBit(p.kind) ? std::uniform_int_distribution<int>(0, v1)(rng) : 0;
    const int v3 = TwoBit(p.kind) ? std::uniform_int_distribution<int>(0, v2 / 2)(rng) : 0;
    if (i == 255) p.SetLevel(i, 4080, 4080, TwoBit(p.kind) ? 4080 : 0);
    else p.SetLevel(i, v1, v2, v3);
  }
  // The tone table never falls, as t and i / 2 both only grow: with t = 30 at i = 100 the entry is
  // 80. The cap keeps entries usable as level indexes.
  uint32_t t = 0;
  for (int i = 0; i < 256; ++i) {
    if (std::uniform_int_distribution<int>(0, 2)(rng) == 0 && t < 255) ++t;
    p.toneTable[static_cast<size_t>(i)] = std::min<uint32_t>(255, t + static_cast<uint32_t>(i / 2));
  }
  p.toneTable[0] = 0;    // tone 0 is the empty level, tone 255.0 the full one
  p.toneTable[255] = 255;
  std::vector<uint32_t> cells(p.mw * p.mh);
  for (auto& c : cells) c = std::uniform_int_distribution<uint32_t>(0, 4095)(rng);
  // The last argument becomes mv, drawn from 0, 2 and 4.
  p.SetMatrix(cells, std::array<uint32_t, 3>{0, 2, 4}[std::uniform_int_distribution<int>(0, 2)(rng)]);
}

// Input in runs: empty, full, one index, random indexes.
std::vector<uint32_t> RandomInput(const Plane& p, int blocks, std::mt19937& rng) {
  std::vector<uint32_t> out;
  // Modes 3 and 4 both give random values, so two runs in five are random on average and one in
  // five is empty, full or of a fixed value.
  auto sub = [&](int mode, uint32_t fixed) -> uint32_t {
    switch (mode) {
      case 0: return 0;
      // Tone 255.0, or byte index 255: the full level in either form.
      case 1: return p.tone ? 0xFF00 : 255;
      case 2: return fixed;
      default: return p.tone ? std::uniform_int_distribution<uint32_t>(0, 0xFFFF)(rng)
                             : std::uniform_int_distribution<uint32_t>(0, 255)(rng);
    }
  };
  while (static_cast<int>(out.size()) < blocks * (p.tone ? 2 : 1)) {
    const int mode = std::uniform_int_distribution<int>(0, 4)(rng);
    const int run = std::uniform_int_distribution<int>(1, 20)(rng);
    // The fixed value stays low, at most tone 48.0 or index 60, so that many runs fall in the
    // single-dot bands set by RandomLevels.
    const uint32_t fixed = p.tone ? std::uniform_int_distribution<uint32_t>(0, 0x3000)(rng)
                                  : std::uniform_int_distribution<uint32_t>(0, 60)(rng);
    for (int k = 0; k < run; ++k) {
      // Four separate declarators are evaluated from left to right, which fixes the order of the
      // draws; as arguments of one call their order would be unspecified.
      const uint32_t a = sub(mode, fixed), b = sub(mode, fixed), c = sub(mode, fixed), d = sub(mode, fixed);
      if (p.tone) {
        out.push_back((a << 16) | b);
        out.push_back((c << 16) | d);
      } else {
        out.push_back((a << 24) | (b << 16) | (c << 8) | d);
      }
    }
  }
  // The last run may overshoot, by up to 19 blocks, so the surplus is cut off.
  out.resize(static_cast<size_t>(blocks * (p.tone ? 2 : 1)));
  return out;
}

TEST_P(DiffusionModel, EqualsReferenceOnFixedSeeds) {
  const ModelCase mc = GetParam();
  // Coverage is counted per kind, and the byte and tone cases share a kind; without clearing, one
  // could pass on what the other had reached.
  refmodel::Coverage(mc.kind).clear();
  for (uint32_t seed : {1u, 2u, 3u, 4u}) {
    std::mt19937 rng(seed * 7919u + static_cast<uint32_t>(mc.kind));
    const int width = 320;
    Plane p(mc.kind, mc.tone, width);
    RandomLevels(p, rng);
    // Random incoming error, margins included, so a wrong read outside the line's columns changes
    // the result as well.
    for (auto& c : p.memory) c = std::uniform_int_distribution<int32_t>(-3000, 3000)(rng);
    p.SyncRowsToReference();
    const int maxD = TwoBit(mc.kind) ? 3 : 7;
    // Lines follow one another on the same rows and noise, so an error left wrong by one line also
    // shows in later ones.
    for (int line = 0; line < 24; ++line) {
      const int d = std::uniform_int_distribution<int>(0, maxD)(rng);
      int n = std::uniform_int_distribution<int>(0, width)(rng);
      if (line % 6 == 1) n = std::uniform_int_distribution<int>(0, 3)(rng);
      // Drawn after n, since x0 + n must not pass the width.
      const int x0 = std::uniform_int_distribution<int>(0, width - n)(rng);
      // An even cell from 0 to 126 for the matrix of 128 cells.
      const uint32_t index = 2 * std::uniform_int_distribution<uint32_t>(0, p.mw * p.mh / 2 - 1)(rng);
      const std::vector<uint32_t> input = RandomInput(p, (n + d) / 2 + 2, rng);
      const int bytes = ((n + d) * (TwoBit(mc.kind) ? 2 : 1) + 7) / 8 + 6;
      std::vector<uint8_t> up(static_cast<size_t>(bytes)), lo(static_cast<size_t>(bytes));
      for (auto& b : up) b = static_cast<uint8_t>(rng());
      for (auto& b : lo) b = static_cast<uint8_t>(rng());
      // Copied before either run, because both sides keep some of the old bits and must start from
      // the same random ones.
      std::vector<uint8_t> refUp = up, refLo = lo;
      p.RunFast(input, x0, n, d, index, up, lo);
      p.RunRef(input, x0, n, d, index, refUp, refLo);
      // Stops at the first difference: the error is carried on, so the lines after it would differ
      // too and hide where it began.
      ASSERT_EQ(refUp, up) << "seed " << seed << " line " << line << " d " << d << " n " << n;
      ASSERT_EQ(refLo, lo) << "seed " << seed << " line " << line;
      ASSERT_EQ(p.refRows.a, p.RowA()) << "seed " << seed << " line " << line;
      if (TwoBit(mc.kind)) {
        ASSERT_EQ(p.refRows.b, p.RowB()) << "seed " << seed << " line " << line;
      } else {
        ASSERT_EQ(p.refRows.b, p.RowB());  // one-bit kernels leave row B alone
      }
    }
  }
  // Every case of the kind's rules ran during the comparison.
  std::vector<std::string> cases = {"empty", "drop", "full", "single", "single-none"};
  // Kinds 8 and 3 share one set of rules, kinds 7 and 1 another, and kind 5 has its own; the
  // single-dot rows below are split the same way.
  if (mc.kind == 8 || mc.kind == 3) cases.insert(cases.end(), {"test-none", "S", "P", "Q", "R"});
  else if (mc.kind == 7 || mc.kind == 1) cases.insert(cases.end(), {"P", "Q", "R"});
  else cases.insert(cases.end(), {"5a", "5b", "5c", "5d", "5e", "5f"});
  // and every row of its single-dot table ("single:<lowest sum><position>")
  const std::vector<std::string> rows8 = {"1*", "65T", "65N", "129T", "129N", "321T", "321N"};
  const std::vector<std::string> rows7 = {"1*", "65T", "65N", "129T", "129N", "385*", "577T", "577N"};
  const std::vector<std::string> rows5 = {"1*", "65*", "129*", "193*", "257*", "321*", "449*"};
  const auto& rows = (mc.kind == 8 || mc.kind == 3) ? rows8 : (mc.kind == 5 ? rows5 : rows7);
  for (const std::string& r : rows) cases.push_back("single:" + r);
  // The counts come from the reference, so a failure here means the random data no longer reaches
  // a case, not that a kernel is wrong. Changing the seeds, the level bands or the input mix can
  // cause it.
  for (const std::string& c : cases) EXPECT_GT(refmodel::Coverage(mc.kind)[c], 0) << "case " << c;
}

INSTANTIATE_TEST_SUITE_P(AllKernels, DiffusionModel,
                         ::testing::Values(ModelCase{8, false}, ModelCase{8, true}, ModelCase{7, false},
                                           ModelCase{7, true}, ModelCase{3, false}, ModelCase{3, true},
                                           ModelCase{1, false}, ModelCase{1, true}, ModelCase{5, false},
                                           ModelCase{5, true}),
                         [](const ::testing::TestParamInfo<ModelCase>& i) {
                           // Test names must be unique and may hold only letters, digits and
                           // underscores, hence forms such as Kind8Tone.
                           return "Kind" + std::to_string(i.param.kind) + (i.param.tone ? "Tone" : "Byte");
                         });

// ----------------------------------------------------------------------------------------
// Stated properties.

class DiffusionEveryKind : public ::testing::TestWithParam<ModelCase> {};

TEST_P(DiffusionEveryKind, ZeroLineWritesNoDotsAndDropsErrorAfterTheCountdown) {
  const ModelCase mc = GetParam();
  const int width = 128;
  Plane p(mc.kind, mc.tone, width);
  // Every cell carries error, so a zero found afterwards was written by the kernel.
  for (auto& c : p.memory) c = 100;
  // Number of empty blocks that still pass error on. For kind 8 columns from 12 on must be 0 while
  // column 10 is not; for kind 5 the limits are 22 and 20, for kinds 7 and 1 they are 8 and 6.
  const int countdown = mc.kind == 8 || mc.kind == 3 ? 7 : mc.kind == 5 ? 12 : 5;
  std::vector<uint8_t> up(40, 0xFF), lo(40, 0xFF);
  p.RunFast(Flat(mc.tone, 64, 0), 0, width, 0, 0, up, lo);
  const size_t bytes = TwoBit(mc.kind) ? 32 : 16;
  for (size_t i = 0; i < bytes; ++i) {
    EXPECT_EQ(0, up[i]);
    EXPECT_EQ(0, lo[i]);
  }
  EXPECT_EQ(0xFF, up[bytes]);  // nothing past the line
  // Block k (column 2k) stores cells 2k-2, 2k-1; the first dropping block is block
  // `countdown`, so from cell 2 x countdown - 2 on every cell of the next line pair is 0.
  const std::vector<int32_t> a = p.RowA();
  for (int col = 2 * countdown - 2; col < width; ++col) EXPECT_EQ(0, a[static_cast<size_t>(30 + col)]) << col;
  EXPECT_NE(0, a[static_cast<size_t>(30 + 2 * countdown - 4)]);  // still passed on before that
}

TEST_P(DiffusionEveryKind, FullLineFiresEveryDotAndPassesTheErrorOn) {
  const ModelCase mc = GetParam();
  const int width = 96;
  Plane p(mc.kind, mc.tone, width);
  p.SetLevel(255, 4080, 4080, 4080);
  // Cells of 0 lie below the level value 4080, so the matrix holds no dot back.
  p.SetMatrix(std::vector<uint32_t>(p.mw * p.mh, 0), 2);
  if (mc.tone) p.toneTable[255] = 255;
  std::vector<uint8_t> up(30, 0), lo(30, 0);
  // No incoming error: the row of the next line pair stays zero.
  p.RunFast(Flat(mc.tone, 48, 255), 0, width, 0, 0, up, lo);
  const size_t bytes = TwoBit(mc.kind) ? 24 : 12;
  for (size_t i = 0; i < bytes; ++i) {
    EXPECT_EQ(0xFF, up[i]);
    EXPECT_EQ(0xFF, lo[i]);
  }
  EXPECT_EQ(0, up[bytes]);
  // Four sub-pixels of 4080 sum to 16320, which four fired dots use up exactly, so no error
  // remains to be stored.
  for (int32_t c : p.RowA()) EXPECT_EQ(0, c);
}

TEST_P(DiffusionEveryKind, OddStartTakesTheMatrixAndKeepsEarlierDots) {
  const ModelCase mc = GetParam();
  Plane p(mc.kind, mc.tone, 64);
  // Level index 1 is one fired dot in every value; the matrix cells are all below it.
  p.SetLevel(1, 4080, 4080, 4080);
  p.SetMatrix(std::vector<uint32_t>(p.mw * p.mh, 100), 2);
  if (mc.tone) p.toneTable[1] = 1;
  const int d = 3;
  std::vector<uint8_t> up(8, 0x5A), lo(8, 0xA5);
  // One dot at offset 3 is the right column of its block, so no whole block is left for the
  // diffusion and the matrix alone decides.
  p.RunFast(Flat(mc.tone, 8, 1), 0, 1, d, 0, up, lo);
  if (!TwoBit(mc.kind)) {
    // Dots 0..2 kept from the output byte, dot 3 from the matrix, dots 4..7 zero.
    EXPECT_EQ((0x5A & 0xE0) | 0x10, up[0]);
    EXPECT_EQ((0xA5 & 0xE0) | 0x10, lo[0]);
  } else {
    // Dots 0..2 (six bits) kept, dot 3 gets code 3 from the matrix.
    EXPECT_EQ((0x5A & 0xFC) | 0x03, up[0]);
    EXPECT_EQ((0xA5 & 0xFC) | 0x03, lo[0]);
  }
  EXPECT_EQ(0x5A, up[1]);
  for (int32_t c : p.RowA()) EXPECT_EQ(0, c);  // no block processed: rows untouched
}

TEST_P(DiffusionEveryKind, LineEndingOnALeftColumnClearsTheRightOne) {
  const ModelCase mc = GetParam();
  Plane p(mc.kind, mc.tone, 64);
  p.SetLevel(255, 4080, 4080, 4080);
  p.SetMatrix(std::vector<uint32_t>(p.mw * p.mh, 0), 2);
  if (mc.tone) p.toneTable[255] = 255;
  std::vector<uint8_t> up(8, 0x77), lo(8, 0x77);
  // Five dots end on column 4, the left half of a block. The old 0x77 has bits set beyond that
  // column, so a missed clearing would show.
  p.RunFast(Flat(mc.tone, 8, 255), 0, 5, 0, 0, up, lo);
  if (!TwoBit(mc.kind)) {
    EXPECT_EQ(0xF8, up[0]);
    EXPECT_EQ(0xF8, lo[0]);
    EXPECT_EQ(0x77, up[1]);
  } else {
    EXPECT_EQ(0xFF, up[0]);
    EXPECT_EQ(0xC0, up[1]);  // dot 4 kept, dot 5 (beyond the end) cleared
    EXPECT_EQ(0xC0, lo[1]);
    EXPECT_EQ(0x77, up[2]);
  }
}

TEST_P(DiffusionEveryKind, SameNoiseSameInputSameDots) {
  const ModelCase mc = GetParam();
  std::vector<uint8_t> first;
  for (int run = 0; run < 2; ++run) {
    // Reseeding and building a new Plane restore levels, input, rows and noise. Any difference
    // between the two runs would then come from state kept outside the Plane.
    std::mt19937 rng(42);
    Plane p(mc.kind, mc.tone, 200);
    RandomLevels(p, rng);
    const std::vector<uint32_t> in = RandomInput(p, 110, rng);
    std::vector<uint8_t> up(64, 0), lo(64, 0);
    // Four lines on the same buffers: only the last line's dots are compared, but they depend on
    // the error and noise carried through the first three.
    for (int line = 0; line < 4; ++line) p.RunFast(in, 0, 200, 0, 0, up, lo);
    up.insert(up.end(), lo.begin(), lo.end());
    if (run == 0) first = up;
    else EXPECT_EQ(first, up);
  }
}

INSTANTIATE_TEST_SUITE_P(AllKernels, DiffusionEveryKind,
                         ::testing::Values(ModelCase{8, false}, ModelCase{8, true}, ModelCase{7, false},
                                           ModelCase{7, true}, ModelCase{3, false}, ModelCase{3, true},
                                           ModelCase{1, false}, ModelCase{1, true}, ModelCase{5, false},
                                           ModelCase{5, true}),
                         [](const ::testing::TestParamInfo<ModelCase>& i) {
                           return "Kind" + std::to_string(i.param.kind) + (i.param.tone ? "Tone" : "Byte");
                         });

// The single dot of a block whose sum is 64 or less spreads its error as the table says:
// kind 8 reaches x-11 .. x+16, kind 5 x-17 .. x+18, and nothing outside.
TEST(DiffusionSpread, SingleDotReachOfKinds8And5) {
  struct Row {
    int kind, left, right;
  } rows[] = {{8, 11, 16}, {5, 17, 18}, {7, 9, 10}};
  for (const Row& r : rows) {
    const int width = 120;
    Plane p(r.kind, false, width);
    // Index 1 serves the one-bit kinds; index 2 adds a second value of 16 for kind 5, whose
    // cascade reads it.
    p.SetLevel(1, 16);                // sum 64 from the four sub-pixels
    p.SetLevel(2, 16, 16, 0);
    std::vector<uint32_t> in = Flat(false, 64, 0);
    const int block = 30;             // column 60
    in[block] = TwoBit(r.kind) ? 0x02020202u : 0x01010101u;
    // A big incoming error makes the dot fire: V = 64 + 5000 > T + 60.
    const int x = 2 * block;
    // Both rows get the 5000 at column x, so it reaches the block whichever row a kernel takes it
    // from.
    p.memory[static_cast<size_t>((width + 60) + 30 + x)] = 5000;
    p.memory[static_cast<size_t>(30 + x)] = 5000;
    std::vector<uint8_t> up(40, 0), lo(40, 0);
    // The block is the line's last, so no later block overwrites the cells ahead of it.
    p.RunFast(in, 0, x + 2, 0, 0, up, lo);
    const std::vector<int32_t> a = p.RowA();
    // Impossible starting values: if no error was stored at all, both comparisons below fail.
    int minCol = 1000, maxCol = -1000;
    for (int col = 40; col < 90; ++col) {
      // The block's own columns held the incoming error, so they say nothing about how far the dot
      // spreads.
      if (col == x || col == x + 1) continue;
      if (a[static_cast<size_t>(30 + col)] != 0) {
        minCol = std::min(minCol, col);
        maxCol = std::max(maxCol, col);
      }
    }
    EXPECT_EQ(x - r.left, minCol) << "kind " << r.kind;
    EXPECT_EQ(x + r.right, maxCol) << "kind " << r.kind;
    // The bits of a two-bit row are dot codes, not dots, so counting set bits only works for kinds
    // 8 and 7.
    if (!TwoBit(r.kind)) {
      int dots = 0;
      for (uint8_t b : up) dots += __builtin_popcount(b);
      for (uint8_t b : lo) dots += __builtin_popcount(b);
      EXPECT_EQ(1, dots) << "kind " << r.kind;
    }
  }
}

// Level values above one dot (a table that passes 4080) give block sums above 16320: the
// kernels take the last threshold entry, never one past the table (the sanitizer build
// watches the reads), and agree with the reference model.
TEST(DiffusionRange, SumsAboveAFullBlockStayInsideTheThresholdTable) {
  for (int kind : {8, 7, 3, 1, 5}) {
    Plane p(kind, false, 64);
    // Four times 6000 is 24000, well above the 16320 of a full block.
    p.SetLevel(3, 6000, 5000, 4500);
    p.SyncRowsToReference();
    std::vector<uint8_t> up(20, 0), lo(20, 0), ru(20, 0), rl(20, 0);
    const std::vector<uint32_t> in = Flat(false, 32, 3);
    p.RunFast(in, 0, 64, 0, 0, up, lo);
    p.RunRef(in, 0, 64, 0, 0, ru, rl);
    EXPECT_EQ(ru, up) << kind;
    EXPECT_EQ(rl, lo) << kind;
    EXPECT_EQ(p.refRows.a, p.RowA()) << kind;
  }
}

TEST(DiffusionTone, ToneOf255GivesTheLastTableEntry) {
  std::vector<uint32_t> t(256);
  // Halving makes neighbouring entries equal or one apart: entries 10 and 11 are both 5, entry 12
  // is 6.
  for (int i = 0; i < 256; ++i) t[static_cast<size_t>(i)] = static_cast<uint32_t>(i / 2);
  EXPECT_EQ(127u, ZamhToneIndex(t.data(), 0xFF00));
  // There is no entry 256 to interpolate towards, so the fraction 0x80 must change nothing at tone
  // 255.
  EXPECT_EQ(127u, ZamhToneIndex(t.data(), 0xFF80));
  EXPECT_EQ(5u, ZamhToneIndex(t.data(), 0x0A00));
  EXPECT_EQ(5u, ZamhToneIndex(t.data(), 0x0B7F));  // 5 + (1 x 127) >> 8
  EXPECT_EQ(5u, ZamhToneIndex(t.data(), 0x0B00));
  EXPECT_EQ(6u, ZamhToneIndex(t.data(), 0x0C00));
}

// ----------------------------------------------------------------------------------------
// Two-bit cascade.

std::vector<unsigned> Codes(const std::vector<uint8_t>& row, int dots) {
  // The first dot sits in the top two bits of its byte, so 0x1B unpacks to 0, 1, 2, 3; dot 5 is in
  // byte 1, shifted down by 4.
  std::vector<unsigned> c;
  for (int i = 0; i < dots; ++i) c.push_back((row[static_cast<size_t>(i / 4)] >> (6 - 2 * (i % 4))) & 3);
  return c;
}

TEST(DiffusionCascade, MatrixCodeThreeIsNeverChanged) {
  for (int kind : {3, 1, 5}) {
    Plane p(kind, false, 64);
    p.SetLevel(7, 2000, 1000, 500);
    std::vector<uint32_t> cells(p.mw * p.mh, 4000);
    // Cells of 10 lie below all three values (2000, 1000, 500), so the matrix gives code 3 there;
    // cells of 4000 lie above all three. The cells alternate four low, four high.
    for (uint32_t i = 0; i < cells.size(); i += 8) std::fill(cells.begin() + i, cells.begin() + i + 4, 10u);
    p.SetMatrix(cells, 2);
    std::vector<uint8_t> up(20, 0), lo(20, 0);
    p.RunFast(Flat(false, 32, 7), 0, 64, 0, 0, up, lo);
    const auto cu = Codes(up, 64), cl = Codes(lo, 64);
    for (int blk = 0; blk < 32; ++blk) {
      const bool low = blk % 2 == 0;  // cells 0..3 of every 8 (every other block) are low
      if (blk >= 8) break;            // the first row pair holds 8 blocks
      for (int k = 0; k < 2; ++k) {
        if (low) {
          EXPECT_EQ(3u, cu[static_cast<size_t>(2 * blk + k)]) << kind << " " << blk;
          EXPECT_EQ(3u, cl[static_cast<size_t>(2 * blk + k)]) << kind << " " << blk;
        }
      }
    }
  }
}

TEST(DiffusionCascade, ZeroSecondAndThirdValuesGiveOnlyCodesZeroAndOne) {
  for (int kind : {3, 1, 5}) {
    std::mt19937 rng(9);
    Plane p(kind, false, 200);
    RandomLevels(p, rng);
    // Keeps the random first value and clears the other two, including those of the full index
    // 255.
    for (int i = 0; i < 256; ++i) p.SetLevel(i, p.levels[static_cast<size_t>(6 * i)], 0, 0);
    const std::vector<uint32_t> in = RandomInput(p, 110, rng);
    std::vector<uint8_t> up(60, 0), lo(60, 0);
    int ones = 0;
    for (int line = 0; line < 3; ++line) {
      p.RunFast(in, 0, 200, 0, 0, up, lo);
      for (unsigned c : Codes(up, 200)) {
        EXPECT_LE(c, 1u);
        ones += static_cast<int>(c);
      }
      for (unsigned c : Codes(lo, 200)) EXPECT_LE(c, 1u);
    }
    // Without this, rows with no dots at all would pass the checks above.
    EXPECT_GT(ones, 0);
  }
}

TEST(DiffusionCascade, StageThreeKeepsCodeTwoInKinds3And1AndMakesThreeInKind5) {
  // Value 2 = value 1 = 4080, value 3 = 0: stage 2 gives code 2 everywhere (full blocks);
  // kinds 3 and 1 leave it, kind 5's full block adds bit 0 everywhere.
  for (int kind : {3, 1, 5}) {
    Plane p(kind, false, 64);
    p.SetLevel(9, 4080, 4080, 0);
    std::vector<uint8_t> up(20, 0), lo(20, 0);
    p.RunFast(Flat(false, 32, 9), 0, 64, 0, 0, up, lo);
    for (unsigned c : Codes(up, 64)) EXPECT_EQ(kind == 5 ? 3u : 2u, c) << kind;
  }
  // Value 1 = 4080 with value 2 in the rule-set bands: kind 5 turns every code 2 into 3.
  std::mt19937 rng(5);
  Plane p(5, false, 200);
  // Index 0 gets a full first value too, so no sub-pixel is empty and only the second value
  // varies.
  for (int i = 0; i < 256; ++i) p.SetLevel(i, 4080, std::uniform_int_distribution<int>(0, 4080)(rng), 0);
  const std::vector<uint32_t> in = RandomInput(p, 110, rng);
  std::vector<uint8_t> up(60, 0), lo(60, 0);
  p.RunFast(in, 0, 200, 0, 0, up, lo);
  for (unsigned c : Codes(up, 200)) EXPECT_NE(2u, c);
}

}  // namespace

// Threshold screeners of block lines, the gray and 16-bit converters, the diffusion set-up
// and the per-call pieces of the method-7 screener.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "driver/gd/halftone/method7/zamh_mode7.h"

namespace {

// A matrix of W x H cells in arranged order with the two repeated words.
struct Matrix {
  // Holds w x h + 2 words. A column pair reads four cells from its index on, so with index w x h -
  // 2 the last two reads land in the extra words, which must equal cells 0 and 1.
  std::vector<uint32_t> cells;
  ZamhMatrix m{};
  Matrix(int w, int h, uint32_t v, uint32_t fill) : cells(static_cast<size_t>(w * h + 2), fill) {
    // The matrix points into this object's own vector. Copying a Matrix or resizing the cells
    // would leave the pointer on the wrong storage; changing values in place is fine.
    m.thresholds = cells.data();
    m.width = w;
    m.height = h;
    m.vshift = v;
  }
  // Has to be called after cells 0 or 1 change. The constructor fills the repeated words with the
  // same value as the rest, so a uniform matrix needs no call.
  void Seal() {
    cells[cells.size() - 2] = cells[0];
    cells[cells.size() - 1] = cells[1];
  }
};

// Builds 256 rows of six words in which levels 1 to 255 share the same components and level 0
// stays at zero. A dot fires when the threshold is below the component, so level 0 gives no dots
// even at threshold 0.
std::vector<int32_t> Levels(int32_t c0, int32_t c1 = 0, int32_t c2 = 0) {
  std::vector<int32_t> l(256 * 6, 0);
  for (int i = 1; i < 256; ++i) {
    l[static_cast<size_t>(i * 6)] = c0;
    l[static_cast<size_t>(i * 6 + 1)] = c1;
    l[static_cast<size_t>(i * 6 + 2)] = c2;
  }
  return l;
}

// Runs one screener over a row pair held in two vectors, which it changes in place. The vectors
// must already cover (s + n) pixels, since nothing here resizes them; the map matters to the deep
// forms and may stay null for the byte forms.
void Screen(ZamhPlaneRoutine r, std::vector<uint8_t>& a, std::vector<uint8_t>& b, const std::vector<int32_t>& levels,
         const void* data, const ZamhMatrix& m, int n, int s, int index, const uint32_t* map = nullptr) {
  ZamhDotRows rows{a.data(), b.data()};
  r(&rows, levels.data(), data, &m, 0, n, s, index, nullptr, nullptr, map, 0);
}

TEST(Mode7Screen, FullLineOf64WritesEightBytes) {
  Matrix mx(16, 4, 0, 100);
  const auto levels = Levels(4080);
  // Each word carries one column pair, so 64 pixels use 32 of the 40 words. Every pixel has level
  // 1, whose component 4080 lies above the threshold 100, so the whole line fires.
  std::vector<uint32_t> data(40, 0x01010101u);
  std::vector<uint8_t> a(12, 0x11), b(12, 0x22);
  Screen(ZamhScreen1, a, b, levels, data.data(), mx.m, 64, 0, 0);
  for (int i = 0; i < 8; ++i) {
    EXPECT_EQ(0xFF, a[static_cast<size_t>(i)]);
    EXPECT_EQ(0xFF, b[static_cast<size_t>(i)]);
  }
  // The ninth byte still holds its fill value, which shows that a line ending on a byte boundary
  // does not touch the next byte.
  EXPECT_EQ(0x11, a[8]);
  EXPECT_EQ(0x22, b[8]);
}

TEST(Mode7Screen, OddStartKeepsEarlierBitsAndZeroesTheRest) {
  // s = 3, n = 1: pixels 2 and 3 from the matrix (pixel 2 then replaced by the kept bit),
  // bits 7-5 kept, pixels 4..7 zero.
  Matrix mx(16, 4, 0, 100);
  const auto levels = Levels(4080);
  std::vector<uint32_t> data(8, 0x01010101u);
  std::vector<uint8_t> a(4, 0xA5), b(4, 0x5A);
  Screen(ZamhScreen1, a, b, levels, data.data(), mx.m, 1, 3, 0);
  // The upper byte keeps 0xA0 of 0xA5 and gains pixel 3, giving 0xB0; the lower one goes from 0x5A
  // to 0x50. The old low bits must not survive, although they lie behind the last pixel.
  EXPECT_EQ((0xA5 & 0xE0) | 0x10, a[0]);
  EXPECT_EQ((0x5A & 0xE0) | 0x10, b[0]);
  EXPECT_EQ(0xA5, a[1]);
}

TEST(Mode7Screen, OddEndLeavesTheLastRightPixelEmpty) {
  // Threshold 0 lets every pixel of level 1 fire, so an empty bit inside the second byte can come
  // only from the rule for the line end.
  Matrix mx(16, 4, 0, 0);
  const auto levels = Levels(4080);
  std::vector<uint32_t> data(8, 0x01010101u);
  std::vector<uint8_t> a(4, 0), b(4, 0);
  Screen(ZamhScreen1, a, b, levels, data.data(), mx.m, 11, 0, 0);
  EXPECT_EQ(0xFF, a[0]);
  // Pixels 8, 9 and 10 give 0xE0. Pixel 11 belongs to the last column pair and would fire too, but
  // it lies behind the end and has to be cleared.
  EXPECT_EQ(0xE0, a[1]);
  EXPECT_EQ(0, a[2]);
}

// A row pair whose first column pair fires and the rest not: where the next dots appear
// tells how the index walks past the row pair's end.
TEST(Mode7Screen, VerticalShiftDecidesTheNextRowPair) {
  // With W = 8 a row pair has 16 cells, used up by four column pairs or 8 pixels. The index then
  // reaches 16: shift 0 takes it back by 16 to the same row pair, and shift 2 lets it run on into
  // row pair 1, whose thresholds of 4000 do not fire at 2000.
  struct Row {
    uint32_t v;
    bool secondRepeatFires;
  } rows[] = {{0, true}, {2, false}};
  for (const Row& r : rows) {
    Matrix mx(8, 4, r.v, 4000);
    for (int k = 0; k < 4; ++k) mx.cells[static_cast<size_t>(k)] = 0;  // row pair 0, columns 0-1
    mx.Seal();
    const auto levels = Levels(2000);
    std::vector<uint32_t> data(16, 0x01010101u);
    std::vector<uint8_t> a(4, 0), b(4, 0);
    Screen(ZamhScreen1, a, b, levels, data.data(), mx.m, 16, 0, 0);
    EXPECT_EQ(0xC0, a[0]) << r.v;
    EXPECT_EQ(r.secondRepeatFires ? 0xC0 : 0x00, a[1]) << r.v;
  }
}

TEST(Mode7Screen, IndexTwoModFourStraddlesColumnPairsAndWrapsIntoTheRepeatedWords) {
  // W = 4, H = 2: 8 cells; index 6 reads cells 6, 7 and the two repeated words 0, 1.
  Matrix mx(4, 2, 2, 4000);
  mx.cells[0] = 0;  // (row 0, column 0)
  mx.cells[1] = 0;  // (row 1, column 0)
  // Without this call the two repeated words would still hold 4000 and the right pixel would stay
  // empty as well.
  mx.Seal();
  const auto levels = Levels(2000);
  std::vector<uint32_t> data(4, 0x01010101u);
  std::vector<uint8_t> a(4, 0), b(4, 0);
  Screen(ZamhScreen1, a, b, levels, data.data(), mx.m, 2, 0, 6);
  EXPECT_EQ(0x40, a[0]);  // the right pixel takes cells 8 and 9 = cells 0 and 1
  EXPECT_EQ(0x40, b[0]);
}

TEST(Mode7Screen, TwoBitCodes) {
  Matrix mx(8, 2, 2, 1000);
  std::vector<uint32_t> data(8, 0x01010101u);
  struct Row {
    int32_t c0, c1, c2;
    // The threshold is 1000 throughout. Components fall from c0 to c2, and the code is the number
    // of them above the threshold: (4080, 2000, 0) gives code 2, and four such pixels make 0xAA.
    uint8_t byte;
  } rows[] = {{0, 0, 0, 0x00}, {4080, 0, 0, 0x55}, {4080, 2000, 0, 0xAA}, {4080, 2000, 1500, 0xFF},
              {900, 800, 700, 0x00}};
  for (const Row& r : rows) {
    const auto levels = Levels(r.c0, r.c1, r.c2);
    std::vector<uint8_t> a(4, 0x99), b(4, 0x99);
    Screen(ZamhScreen2, a, b, levels, data.data(), mx.m, 8, 0, 0);
    EXPECT_EQ(r.byte, a[0]) << r.c0 << " " << r.c1 << " " << r.c2;
    EXPECT_EQ(r.byte, a[1]);
    // Eight pixels of two bits fill two bytes, so the third must keep its fill value.
    EXPECT_EQ(0x99, a[2]);
  }
}

TEST(Mode7Screen, DeepFormReadsLevelsThroughTheMap) {
  Matrix mx(8, 2, 2, 1000);
  // Level numbers: map[i] = 2 i, so 16-bit value 0x0380 gives 6 + (2 x 0x80 >> 8) = 7.
  std::vector<uint32_t> map(256);
  for (int i = 0; i < 256; ++i) map[static_cast<size_t>(i)] = static_cast<uint32_t>(2 * i);
  std::vector<int32_t> levels(256 * 6, 0);
  levels[7 * 6] = 4080;  // only level number 7 fires
  // The deep form takes two words for a column pair, first the upper line and then the lower, with
  // the left pixel in the high half. The value 0x0380 therefore sits at upper left and lower
  // right; the other pixels are 0 and map to level 0.
  std::vector<uint32_t> data = {0x03800000u, 0x00000380u, 0, 0};
  std::vector<uint8_t> a(4, 0), b(4, 0);
  Screen(ZamhScreenDeep1, a, b, levels, data.data(), mx.m, 4, 0, 0, map.data());
  EXPECT_EQ(0x80, a[0]);  // UL
  EXPECT_EQ(0x40, b[0]);  // LR
  // Values from 0xFF00 take the last map entry.
  EXPECT_EQ(map[255], ZamhToneIndex(map.data(), 0xFFFF));
}

// ---- Gray stage -------------------------------------------------------------------------

struct GrayRig {
  // The stage writes through a pointer into this vector, so a rig must not be copied. The zero
  // fill makes words that were not written easy to tell from converted ones.
  std::vector<uint8_t> buffer = std::vector<uint8_t>(4096, 0);
  ZamhMode7Stages st{};
  ZamhGrayStage gray{};
  explicit GrayRig(int32_t scale) {
    st.buffers[0] = buffer.data();
    gray.blocks = ZamhGrayBlocks;
    gray.edge = ZamhGrayEdgeColumn;
    EXPECT_EQ(0, ZamhSetScalePattern7(&gray.pattern, scale));
  }
  // Returns the word of column pair i. From the high byte down it holds upper left, upper right,
  // lower left and lower right; the copy avoids reading a byte buffer through a word pointer.
  uint32_t Word(int i) const {
    uint32_t w;
    std::memcpy(&w, &buffer[static_cast<size_t>(4 * i)], 4);
    return w;
  }
};

TEST(Mode7Gray, GrayOfPrimaries) {
  struct Row {
    uint8_t r, g, b;
    // The primaries give 76 + 150 + 28 = 254 while white gives 255, so adding up separately
    // rounded parts would miss white by one. The fourth byte is 99 in every row, yet black must
    // still give 0, so that byte must not count.
    uint32_t gray;
  } rows[] = {{255, 255, 255, 255}, {255, 0, 0, 76}, {0, 255, 0, 150}, {0, 0, 255, 28}, {0, 0, 0, 0}, {10, 20, 30, 18}};
  for (const Row& r : rows) {
    const uint8_t px[4] = {r.r, r.g, r.b, 99};
    EXPECT_EQ(r.gray, ZamhGrayOf(px));
  }
}

TEST(Mode7Gray, ScaleCodesSpreadPixelsOverColumns) {
  std::vector<uint8_t> lineA(64 * 4), lineB(64 * 4);
  for (int i = 0; i < 64; ++i) {
    for (int c = 0; c < 3; ++c) {
      // The three colours are equal, so the gray value is the value itself and names the source
      // pixel. The second line starts at 100 to make a mix-up of the lines visible.
      lineA[static_cast<size_t>(4 * i + c)] = static_cast<uint8_t>(i + 1);
      lineB[static_cast<size_t>(4 * i + c)] = static_cast<uint8_t>(100 + i);
    }
  }
  const uint8_t* in[2] = {lineA.data(), lineB.data()};
  struct Row {
    int32_t scale;
    // The width factor is the scale code plus one. At code 3, column 9 comes from pixel 9 / 4 = 2,
    // which reads 3 in the upper line and 102 in the lower.
    int columnsPerPixel;
  } rows[] = {{0, 1}, {1, 2}, {3, 4}, {7, 8}, {15, 16}};
  for (const Row& r : rows) {
    GrayRig rig(r.scale);
    ASSERT_EQ(0, ZamhGrayBand(&rig.st, &rig.gray, in, 64, 0, 2, 8));
    for (int col = 0; col < 64; ++col) {
      const uint32_t w = rig.Word(col / 2);
      // Even columns are the left pixels of a pair and sit in bytes 3 and 1 of the word, odd
      // columns in bytes 2 and 0.
      const uint32_t a = (col % 2 == 0) ? w >> 24 : (w >> 16) & 0xFF;
      const uint32_t b = (col % 2 == 0) ? (w >> 8) & 0xFF : w & 0xFF;
      EXPECT_EQ(static_cast<uint32_t>(col / r.columnsPerPixel + 1), a) << "scale " << r.scale << " col " << col;
      EXPECT_EQ(static_cast<uint32_t>(100 + col / r.columnsPerPixel), b);
    }
  }
  ZamhScalePattern7 p{};
  // Codes that do not stand for one of the supported widths are refused with status 20, here a
  // value between two valid codes and a negative one.
  EXPECT_EQ(20, ZamhSetScalePattern7(&p, 2));
  EXPECT_EQ(20, ZamhSetScalePattern7(&p, -1));
}

TEST(Mode7Gray, OddStartGoesThroughTheEdgeConverter) {
  std::vector<uint8_t> line(16 * 4);
  for (int i = 0; i < 16; ++i)
    for (int c = 0; c < 3; ++c) line[static_cast<size_t>(4 * i + c)] = static_cast<uint8_t>(10 * (i + 1));
  // With a line count of 1 the second input pointer is null. The expected words repeat the upper
  // line in their lower halves, so the lower lanes are filled from the one line there is.
  const uint8_t* in[2] = {line.data(), nullptr};
  GrayRig rig(0);
  ASSERT_EQ(0, ZamhGrayBand(&rig.st, &rig.gray, in, 4, 3, 1, 8));
  // Column 3 (pair 1, both lanes) from pixel 0; pair 2 (columns 4, 5) from pixels 1, 2;
  // column 6 (odd end at 7) from pixel 3 in both lanes.
  EXPECT_EQ(0x0A0A0A0Au, rig.Word(1));
  EXPECT_EQ(0x141E141Eu, rig.Word(2));
  EXPECT_EQ(0x28282828u, rig.Word(3));
}

TEST(Mode7Gray, DeepUnpackAndCursorRules) {
  std::vector<uint32_t> planes[10];
  uint32_t* lines[10];
  for (int k = 0; k < 10; ++k) {
    // The fill pattern marks words the unpacker has not written, which the checks below rely on.
    planes[k].assign(16, 0xDEADBEEF);
    lines[k] = planes[k].data();
  }
  std::vector<uint8_t> a(80), b(80);
  for (int j = 0; j < 20; ++j) {
    // Builds two pixels of ten 16-bit channels, low byte first. Channel word j reads 0x1000 + j in
    // line a and 0x2000 + j in line b, so an unpacked value tells its line, pixel and channel.
    a[static_cast<size_t>(2 * j)] = static_cast<uint8_t>(j);
    a[static_cast<size_t>(2 * j + 1)] = 0x10;
    b[static_cast<size_t>(2 * j)] = static_cast<uint8_t>(j);
    b[static_cast<size_t>(2 * j + 1)] = 0x20;
  }
  ZamhUnpackDeepPair(lines, a.data(), b.data(), 2, 7);
  ZamhUnpackDeepPair(lines, a.data(), b.data(), 2, 9);
  // The calls with 7 and 9 channels must have left the planes alone; the call with 10 channels
  // then fills the same position.
  EXPECT_EQ(0xDEADBEEFu, planes[0][2]);
  ZamhUnpackDeepPair(lines, a.data(), b.data(), 2, 10);
  // Plane 1 takes channel 2: pixel 0 channel 2 = 0x1002, pixel 1 (20 bytes on) channel 2 = 0x100C.
  EXPECT_EQ(0x1002100Cu, planes[1][2]);
  // The pair writes two words, line a at the given position and line b right after it.
  EXPECT_EQ(0x2002200Cu, planes[1][3]);
  ZamhUnpackDeepSingle(lines, a.data(), b.data(), 4, 10);
  // The single form puts the same pixel into both halves of the word, as a column at an odd edge
  // needs.
  EXPECT_EQ(0x10041004u, planes[2][4]);  // plane 2: channel 4

  ZamhMode7Stages st{};
  for (int k = 0; k < 10; ++k) st.buffers[k] = reinterpret_cast<uint8_t*>(lines[k]);
  for (int32_t scale : {1, 3, 7, 15}) {
    ZamhScalePattern7 p{};
    ASSERT_EQ(0, ZamhSetScalePattern7(&p, scale));
    // The cursors are set afresh for each scale. At these codes one pixel covers two or more
    // columns, and the edge column must leave the cursor on a pixel that later columns may still
    // use.
    ZamhLineCursors cur{a.data(), b.data()};
    ZamhDeepEdgeColumn(&st, &cur, &p, 10, 5, 6);
    EXPECT_EQ(a.data(), cur.a);
  }
  ZamhScalePattern7 p{};
  ZamhSetScalePattern7(&p, 0);
  ZamhLineCursors cur{a.data(), b.data()};
  ZamhDeepBlocks(&st, &cur, &p, 7, 0, 4);  // writes nothing, moves on two pixels per pair
  // Four columns are two pairs, and at scale 0 each pair takes two pixels of 7 channels with 2
  // bytes: 2 x 7 x 2 x 2 = 56 bytes. The cursor has to move even though nothing is unpacked.
  EXPECT_EQ(a.data() + 2 * 7 * 2 * 2, cur.a);
}

// ---- Diffusion set-up and screener pieces ---------------------------------------------------

TEST(Mode7Diffusion, RecordPerInputKind) {
  int32_t status = -1;
  ZamhPool* pool = ZamhPoolCreate(&status);
  ASSERT_NE(nullptr, pool);
  // Input kind 2 yields a valid record with status 0 but without kernel or line memory, so a null
  // kernel there is not a failure.
  ZamhDiffusionState* none = ZamhCreateDiffusionState(2, 8, 64, 1, 0, 0, pool, &status);
  ASSERT_NE(nullptr, none);
  EXPECT_EQ(0, status);
  EXPECT_EQ(nullptr, none->kernel);
  EXPECT_EQ(nullptr, none->lineMemory[0]);
  ZamhDiffusionState* ed = ZamhCreateDiffusionState(1, 8, 64, 2, 9, 5, pool, &status);
  ASSERT_NE(nullptr, ed);
  EXPECT_EQ(ZamhKernel5Tone, ed->kernel);
  // A line is 64 cells plus a margin of 30 on either side, 124 in all, and the pair takes 248. The
  // error pointers skip the left margin: the first starts at 30 and the second at 124 + 30 = 154.
  EXPECT_EQ(2 * (64 + 60), ed->linePairLength);
  EXPECT_EQ(ed->lineMemory[7] + 30, ed->errorLine1[7]);
  EXPECT_EQ(ed->lineMemory[7] + 124 + 30, ed->errorLine2[7]);
  EXPECT_EQ(192, ed->levelMap[0]);
  // The same call with bit form 1 and method 0 has no matching kernel, so it returns null and puts
  // 19 into the status.
  EXPECT_EQ(nullptr, ZamhCreateDiffusionState(1, 8, 64, 1, 0, 5, pool, &status));
  EXPECT_EQ(19, status);
  // A null pool must be refused without writing the status, whose pointer is null too.
  EXPECT_EQ(nullptr, ZamhCreateDiffusionState(1, 8, 64, 1, 0, 0, nullptr, nullptr));
  ZamhPoolDestroy(pool);
}

TEST(Mode7Screener, PlaneCurvesAndInkTables) {
  // Ink level 0xFF00 or more takes the curve's last value.
  std::vector<int32_t> curves(256 * 8);
  for (int i = 0; i < 256 * 8; ++i) curves[static_cast<size_t>(i)] = (i % 256) * 200;
  // The ramp would end at 255 x 200 = 51000. The different value 60000 shows that the last entry
  // itself is read, with no step towards an entry behind it.
  curves[255] = 60000;
  std::vector<int32_t> ink(256 * 8, 0), curved(256 * 8, 0);
  ink[0] = 0xFF00;
  ink[8] = 0x0280;  // level 1 plane 0: 2.5
  ZamhApplyPlaneCurves(curved.data(), ink.data(), curves.data(), 8);
  EXPECT_EQ(60000, curved[0]);
  // 0x0280 is index 2 with fraction 128, so the result lies half way between 400 and 600. Ink
  // values are stored by level with eight planes in a row, which makes index 8 plane 0 of level 1.
  EXPECT_EQ(500, curved[8]);

  auto levels = std::make_unique<ZamhLevels511>();
  std::memset(levels.get(), 0, sizeof(ZamhLevels511));
  levels->count = 1;
  for (int l = 0; l < 511; ++l)
    for (int c = 0; c < 3; ++c) levels->blocks[0][l * 6 + c] = static_cast<uint32_t>(l * (c + 1));
  levels->blocks[0][510 * 6 + 0] = 10;
  levels->blocks[0][510 * 6 + 1] = 20;
  levels->blocks[0][510 * 6 + 2] = 30;
  levels->blocks[0][511 * 6] = 3;
  std::vector<int32_t> c1(256, 0);
  c1[0] = 65280;        // level 510 or more
  c1[1] = 3 * 128 + 64; // half way between levels 3 and 4
  // The fill of -1 lets a component that was not written fail the checks below.
  std::vector<int32_t> out(10 * 256 * 6, -1);
  ZamhApplyInkTables(out.data(), levels.get(), c1.data(), 1, 2);
  EXPECT_EQ(60, out[0]);  // bit form 2 makes (10, 20, 30) cumulative: (60, 50, 30)
  EXPECT_EQ(50, out[1]);
  EXPECT_EQ(30, out[2]);
  // Level 3.5: components 3.5, 7, 10.5 rounded ((d x f + 64) / 128): 4, 7, 11; cumulative.
  EXPECT_EQ(4 + 7 + 11, out[6]);
  EXPECT_EQ(7 + 11, out[7]);
  EXPECT_EQ(11, out[8]);
}

TEST(Mode7Screener, RoutinesOfTheInkSets) {
  ZamhMode7Screener sc{};
  ZamhInkRecord ink{};
  ink.input_kind = 1;
  ink.bit_form = 1;
  ink.ink_set = 9;
  ASSERT_EQ(0, ZamhSelectScreeners(&sc, ZamhKernel7Byte, &ink, 8));
  // Planes 4 to 6 get the diffusion kernel passed in, and the others the threshold screener that
  // fits the bit form and the input depth.
  for (int p = 0; p < 8; ++p) EXPECT_EQ(p >= 4 && p <= 6 ? ZamhKernel7Byte : ZamhScreen1, sc.routines[p]) << p;
  // The ink record is reused and changed step by step from here on, so fields that are not set
  // again carry over into the next calls.
  ink.ink_set = 16;
  ink.bit_form = 2;
  ink.method = 9;
  ASSERT_EQ(0, ZamhSelectScreeners(&sc, ZamhKernel1Tone, &ink, 10));
  for (int p = 0; p < 10; ++p) EXPECT_EQ(p >= 4 && p <= 6 ? ZamhKernel1Tone : ZamhScreenDeep2, sc.routines[p]) << p;
  ink.ink_set = 3;
  EXPECT_EQ(20, ZamhSelectScreeners(&sc, ZamhKernel1Tone, &ink, 10));
  ink.ink_set = 9;
  // Input kind 1 is still set and ink set 9 has planes that need a kernel, so a null kernel is
  // refused.
  EXPECT_EQ(20, ZamhSelectScreeners(&sc, nullptr, &ink, 8));
  ink.input_kind = 2;
  ink.bit_form = 34;
  EXPECT_EQ(20, ZamhSelectScreeners(&sc, nullptr, &ink, 8));
}

TEST(Mode7Screener, ReorderRefusesAnInkTableOfTheWrongSize) {
  ZamhInkTable t{};
  t.channels = 8;
  t.levels = 256;
  for (int j = 0; j < 256; ++j)
    for (int c = 0; c < 8; ++c) t.values[j * 8 + c] = c;
  std::vector<int32_t> out(256 * 10);
  // The table has 8 channels but 10 are asked for, which gives 18; a wrong number of levels gives
  // 19 further down.
  EXPECT_EQ(18, ZamhReorderLevelTables(out.data(), &t, 10));
  ASSERT_EQ(0, ZamhReorderLevelTables(out.data(), &t, 8));
  // Every input value is its own channel number, so the output row names the source channel of
  // each plane: plane 1 is taken from channel 2, and channel 1 goes to plane 4.
  const int expected[8] = {0, 2, 4, 5, 1, 3, 6, 7};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(expected[i], out[static_cast<size_t>(8 * 7 + i)]);
  t.levels = 255;
  EXPECT_EQ(19, ZamhReorderLevelTables(out.data(), &t, 8));
}

TEST(Mode7Screener, MatrixPhases) {
  ZamhMatrixSet set{};
  set.matrices[0].width = 32;
  set.matrices[0].height = 16;
  set.matrices[0].hshift = 4;
  set.matrices[0].vshift = 6;
  // The offsets of plane 1 are added to the position first, turning (70, 21) into (75, 24). Rows
  // are rounded down to even because cells are stored by row pair: even row r and column c start
  // at r x W + 2 x c, here 4 x 32 + 30 = 158.
  set.offsets[1][0] = 5;
  set.offsets[1][1] = 3;
  int32_t ph[2];
  ZamhMatrixPhases7(ph, &set, 70, 21, 2);
  // Plane 0: row ((70/32) x 6 + 21) mod 16 = 1 -> 0; column ((21/16) x 4 + 70) mod 32 = 10.
  EXPECT_EQ(0 * 32 + 2 * 10, ph[0]);
  // Plane 1: row ((75/32) x 6 + 24) mod 16 = 4; column ((24/16) x 4 + 75) mod 32 = 15.
  EXPECT_EQ(4 * 32 + 2 * 15, ph[1]);
}

}  // namespace

// ---- The four screeners against a plain per-pixel model on random lines ------------------------

namespace model {

// Dot code of pixel value index li against threshold t (bits 1 or 2).
uint32_t Code(const std::vector<int32_t>& levels, uint32_t li, uint32_t t, int bits) {
  const int32_t* e = &levels[li * 6];
  if (bits == 1) return t < static_cast<uint32_t>(e[0]) ? 1 : 0;
  // Tests run from the highest code down and need components that do not rise from e[0] to e[2].
  // Starting with e[0] would turn codes 2 and 3 into 1.
  if (t < static_cast<uint32_t>(e[2])) return 3;
  if (t < static_cast<uint32_t>(e[1])) return 2;
  if (t < static_cast<uint32_t>(e[0])) return 1;
  return 0;
}

// Level index of pixel p (0 .. ) of line l (0 upper, 1 lower).
uint32_t Index(const std::vector<uint32_t>& data, bool deep, const std::vector<uint32_t>& map, int p, int l) {
  const int k = p / 2, right = p % 2;
  if (!deep) {
    const uint32_t w = data[static_cast<size_t>(k)];
    // The upper line takes the two high bytes and the lower line the two low ones, left before
    // right: the lower left pixel has shift 24 - 16 = 8.
    const int shift = 24 - 8 * (2 * l + right);
    return (w >> shift) & 0xFF;
  }
  const uint32_t w = data[static_cast<size_t>(2 * k + l)];
  const uint32_t v = right ? (w & 0xFFFF) : (w >> 16);
  const uint32_t i = v >> 8, f = v & 0xFF;
  // Index 255 has no next map entry, so it must not interpolate. The step below uses unsigned
  // numbers and therefore needs a map that does not fall.
  if (i == 255 || f == 0) return map[i];
  return map[i] + (((map[i + 1] - map[i]) * f) >> 8);
}

// Works out dot codes for whole column pairs, puts back the pixels before s, then packs full
// bytes. The index belongs to pair s / 2, whereas the data is addressed from pixel 0 of the first
// byte.
void Run(int bits, bool deep, const std::vector<int32_t>& levels, const std::vector<uint32_t>& data,
         const std::vector<uint32_t>& map, const std::vector<uint32_t>& cells, uint32_t w, uint32_t h, uint32_t v,
         int n, int s, uint32_t index, std::vector<uint8_t>& a, std::vector<uint8_t>& b) {
  // One spare entry is needed because an odd end makes the last pair write pixel s + n.
  std::vector<uint32_t> ca(static_cast<size_t>(s + n + 1)), cb(ca.size());
  // Moves on by one column pair, or four cells. At the end of a row pair, reached with remainder 0
  // or 2 depending on the phase, it skips w x (v - 2) cells. For v = 0 the unsigned product wraps,
  // but the sum is right because i is at least 2 x w there.
  auto step = [&](uint32_t i) {
    i += 4;
    if (v != 2 && (i % (2 * w) == 0 || i % (2 * w) == 2)) i += w * (v - 2);
    return i % (w * h);
  };
  const int per = 8 / bits;
  auto old = [&](const std::vector<uint8_t>& row, int p) {
    return (row[static_cast<size_t>(p / per)] >> (8 - bits * (p % per + 1))) & ((1u << bits) - 1);
  };
  for (int k = s / 2; 2 * k < s + n; ++k) {
    // cells: upper left, lower left, upper right, lower right
    for (int right = 0; right < 2; ++right) {
      const int p = 2 * k + right;
      ca[static_cast<size_t>(p)] = Code(levels, Index(data, deep, map, p, 0), cells[index + 2 * right], bits);
      cb[static_cast<size_t>(p)] = Code(levels, Index(data, deep, map, p, 1), cells[index + 2 * right + 1], bits);
    }
    index = step(index);
  }
  // Runs after the loop, since an odd s lets the first pair write pixel s - 1 too, and before the
  // packing, which overwrites the old rows.
  for (int p = 0; p < s; ++p) {
    ca[static_cast<size_t>(p)] = old(a, p);
    cb[static_cast<size_t>(p)] = old(b, p);
  }
  // A partly used last byte is written whole, with zeros behind pixel s + n; bytes after it stay
  // as they were.
  const int bytes = ((s + n) * bits + 7) / 8;
  for (int i = 0; i < bytes; ++i) {
    uint32_t va = 0, vb = 0;
    for (int q = 0; q < per; ++q) {
      const int p = i * per + q;
      va = (va << bits) | (p < s + n ? ca[static_cast<size_t>(p)] : 0);
      vb = (vb << bits) | (p < s + n ? cb[static_cast<size_t>(p)] : 0);
    }
    a[static_cast<size_t>(i)] = static_cast<uint8_t>(va);
    b[static_cast<size_t>(i)] = static_cast<uint8_t>(vb);
  }
}

}  // namespace model

TEST(Mode7Screen, FourScreenersAgreeWithAPlainModel) {
  struct Form {
    ZamhPlaneRoutine routine;
    int bits;
    bool deep;
  } forms[] = {{ZamhScreen1, 1, false}, {ZamhScreen2, 2, false}, {ZamhScreenDeep1, 1, true}, {ZamhScreenDeep2, 2, true}};
  // The fixed seed gives the same sequence in each run, so a failing trial can be repeated.
  std::mt19937 rng(77);
  for (const Form& f : forms) {
    for (int trial = 0; trial < 60; ++trial) {
      // Width and height are even because cells are arranged by row pairs and read by column
      // pairs.
      const uint32_t w = 2 * std::uniform_int_distribution<uint32_t>(1, 12)(rng);
      const uint32_t h = 2 * std::uniform_int_distribution<uint32_t>(1, 6)(rng);
      const uint32_t v = std::array<uint32_t, 3>{0, 2, 4}[trial % 3];
      std::vector<uint32_t> cells(w * h + 2);
      for (auto& c : cells) c = std::uniform_int_distribution<uint32_t>(0, 4095)(rng);
      cells[w * h] = cells[0];
      cells[w * h + 1] = cells[1];
      std::vector<int32_t> levels(65536 * 6, 0);
      for (size_t i = 0; i < 65536; ++i) {
        // Adding non-negative steps from c2 up to c0 keeps the components in the order that the
        // two-bit codes need.
        const int32_t c2 = std::uniform_int_distribution<int32_t>(0, 2000)(rng);
        const int32_t c1 = c2 + std::uniform_int_distribution<int32_t>(0, 1500)(rng);
        levels[i * 6] = c1 + std::uniform_int_distribution<int32_t>(0, 1000)(rng);
        levels[i * 6 + 1] = c1;
        levels[i * 6 + 2] = c2;
      }
      std::vector<uint32_t> map(256);
      // The map rises with steps of 249 or 256 and ends at 65028. An interpolated index therefore
      // stays inside the 65536 level rows, and the rounding of the fraction is exercised.
      for (size_t i = 0; i < 256; ++i) map[i] = static_cast<uint32_t>(i * 255 + (i % 7));
      const int s = std::uniform_int_distribution<int>(0, f.bits == 1 ? 7 : 3)(rng);
      const int n = std::uniform_int_distribution<int>(0, 120)(rng);
      // Only even indexes are valid, as two cells belong to one column. Half of the possible
      // values are 2 mod 4 and reach the repeated words.
      const uint32_t index = 2 * std::uniform_int_distribution<uint32_t>(0, w * h / 2 - 1)(rng);
      std::vector<uint32_t> data(static_cast<size_t>((s + n) / 2 + 2) * 2);
      for (auto& d : data) d = static_cast<uint32_t>(rng());
      std::vector<uint8_t> a(40), b(40);
      for (auto& x : a) x = static_cast<uint8_t>(rng());
      for (auto& x : b) x = static_cast<uint8_t>(rng());
      // Both the routine and the model change their rows in place, so the copies must be taken
      // before either runs. Comparing all 40 bytes also catches writes behind the last pixel.
      std::vector<uint8_t> ra = a, rb = b;
      ZamhMatrix m{cells.data(), static_cast<int32_t>(w), static_cast<int32_t>(h), 0, v, nullptr, 0, 0, 0, 0};
      ZamhDotRows rows{a.data(), b.data()};
      f.routine(&rows, levels.data(), data.data(), &m, 0, n, s, static_cast<int32_t>(index), nullptr, nullptr,
                map.data(), 0);
      model::Run(f.bits, f.deep, levels, data, map, cells, w, h, v, n, s, index, ra, rb);
      ASSERT_EQ(ra, a) << "bits " << f.bits << " deep " << f.deep << " s " << s << " n " << n << " V " << v;
      ASSERT_EQ(rb, b);
    }
  }
}

// ---- Tone curves of the method-7 engine ------------------------------------------------------

namespace tonecb {
int calls = 0;
int32_t firstCount = -1, laterCount = -1, lastLine = -1;
// Must outlive the callback, because the caller reads the map through the stored pointers after
// the callback has returned.
std::vector<int32_t> map(256);
int32_t Callback(uint64_t user, ZamhToneRequest* r, int32_t line) {
  EXPECT_EQ(77u, user);
  if (calls == 0) firstCount = r->plane_count;
  else laterCount = r->plane_count;
  lastLine = line;
  ++calls;
  for (int i = 0; i < 256; ++i) map[static_cast<size_t>(i)] = i * 8;  // half of every input level
  r->maps[0] = map.data();
  r->maps[1] = map.data();
  return line == 6 ? 1 : 0;
}
}  // namespace tonecb

TEST(Mode7Tone, BaseCurvesOrTheCallersMaps) {
  int32_t status = -1;
  ZamhPool* pool = ZamhPoolCreate(&status);
  auto curves = std::make_unique<ZamhCurveTable>();
  *curves = ZamhCurveTable{};
  curves->plane_count = 2;
  for (int i = 0; i < 2; ++i) {
    curves->planes[i].code = 5 + i;
    for (int j = 0; j < 256; ++j) curves->planes[i].curve[j] = j * 256 + i;
  }
  const ZamhToneCallback none{nullptr, 0};
  ZamhMode7ToneSet* base = ZamhCreateMode7ToneCurves(curves.get(), &none, pool, &status);
  ASSERT_NE(nullptr, base);
  // Without a callback the base curves arrive unchanged; the planes follow each other in steps of
  // 256 entries.
  ASSERT_EQ(0, ZamhGetMode7ToneCurves(base->source, base->area, 3));
  EXPECT_EQ(200 * 256 + 1, base->area[256 + 200]);

  const ZamhToneCallback cb{tonecb::Callback, 77};
  ZamhMode7ToneSet* set = ZamhCreateMode7ToneCurves(curves.get(), &cb, pool, &status);
  ASSERT_NE(nullptr, set);
  ASSERT_EQ(0, ZamhGetMode7ToneCurves(set->source, set->area, 3));
  EXPECT_EQ(2, tonecb::firstCount);
  EXPECT_EQ(2, tonecb::lastLine);  // the line number with its lowest bit cleared
  // Input level j maps to 16 x 8 j = 128 j: half way along the base curve.
  EXPECT_EQ(100 * 256, set->area[200]);
  EXPECT_EQ(100 * 256 + 1, set->area[256 + 200]);
  EXPECT_EQ(127 * 256 + 128, set->area[255]);  // b = 16 x 2040 = 32640: index 127, fraction 128
  ASSERT_EQ(0, ZamhGetMode7ToneCurves(set->source, set->area, 4));
  // The first request names both planes and the next one reports a plane count of 0.
  EXPECT_EQ(0, tonecb::laterCount);
  EXPECT_EQ(1, ZamhGetMode7ToneCurves(set->source, set->area, 7));  // the callback fails on line 6
  ZamhPoolDestroy(pool);
}

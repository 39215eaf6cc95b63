// The engine as a whole on synthetic tables: band entry checks, the properties of a call's
// output, tone curves, the black edge pass, the extra-plane forms and a fixed-page checksum.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "driver/gd/halftone/standard/std_fixture.h"

using namespace zamh_std;
using namespace zamh_std::fixture;

namespace {

// Makes a small engine mode from the few values the tests vary. Bit forms 34 and 66 also get input
// kind 3, so a test that compares one of them with plain form 2 has to set that kind on the plain
// engine itself. The low four bits of the form give the bits per output pixel, so 34 and 66 are
// two-bit forms like 2.
Mode SmallMode(int planes, int bitForm, int scale, std::uint32_t width = 96) {
  Mode m;
  m.name = "test";
  m.planes = planes;
  m.bitForm = bitForm;
  m.scaleCode = scale;
  m.width = width;
  if (bitForm == 34 || bitForm == 66) m.inputKind = 3;
  return m;
}

// Input lines of a page for a call at line y.
struct Call {
  std::vector<std::uint8_t> out;
  std::uint8_t* o[2];
  std::size_t lineBytes;
  int planes;
  Call(const SyntheticEngine& e, std::uint8_t fill) : lineBytes(e.OutputLineBytes()), planes(e.OutputPlanes()) {
    out.assign(2 * lineBytes * planes, fill);
    o[0] = out.data();
    o[1] = out.data() + lineBytes * planes;
  }
  // Reads one output pixel, leftmost pixel in the highest bits. With one bit, x = 3 is byte 0
  // shifted right by 4; with two bits, x = 5 is byte 1 shifted right by 4, giving a code from 0 to
  // 3.
  int Pixel(int line, int plane, int x, int bits) const {
    const std::uint8_t* p = o[line] + plane * lineBytes;
    return bits == 1 ? (p[x / 8] >> (7 - x % 8)) & 1 : (p[x / 4] >> (6 - 2 * (x % 4))) & 3;
  }
};

// Every byte `value`; colour pixels get an untagged tag byte, direct ink pixels keep it.
Page FlatPage(const SyntheticEngine& e, int width, std::uint8_t value) {
  // Two lines are enough for one call of either line kind, and the pixel size comes from the
  // engine, so the same helper serves gray, colour and direct ink input.
  Page p;
  p.width = width;
  p.height = 2;
  p.pixelBytes = e.InputPixelBytes();
  p.bytes.assign(static_cast<std::size_t>(width) * 2 * p.pixelBytes, value);
  if (p.pixelBytes == 4 && e.mode().method == 0)
    for (std::size_t i = 3; i < p.bytes.size(); i += 4) p.bytes[i] = 0;
  return p;
}

}  // namespace

// Walks through the refusals one argument at a time on one buffer filled with 0x5A. The calls that
// succeed come after the check of that buffer, since they do write.
TEST(BandEntry, ChecksItsArgumentsBeforeWriting) {
  SyntheticEngine e(SmallMode(4, 2, 0, 64));
  ASSERT_EQ(e.status(), 0);
  Page page = MakeTestPage(80, 2, 4);
  Call c(e, 0x5A);
  const std::uint8_t* in[2] = {page.Line(0), page.Line(1)};
  // Line kind 2 writes two lines, so a null second output pointer is refused even though the first
  // one is valid.
  std::uint8_t* half[2] = {c.o[0], nullptr};
  EXPECT_EQ(ZamhRunStdBand(e.stages(), in, half, static_cast<std::int64_t>(c.lineBytes), 0, 64, 0, 2, 0), kBadArgs);
  EXPECT_EQ(ZamhRunStdBand(e.stages(), in, c.o, static_cast<std::int64_t>(c.lineBytes), 0, 64, 0, 3, 0), kBadArgs);
  // Absolute column 9 plus 56 columns ends at 65, one past the engine's width of 64. The accepted
  // call further down starts at 8 and ends exactly at 64.
  EXPECT_EQ(ZamhRunStdBand(e.stages(), in, c.o, static_cast<std::int64_t>(c.lineBytes), 0, 56, 9, 2, 0), kMissing);
  EXPECT_EQ(ZamhRunStdBand(nullptr, in, c.o, static_cast<std::int64_t>(c.lineBytes), 0, 64, 0, 2, 0), 8);
  EXPECT_EQ(ZamhRunStdBand(e.stages(), in, c.o, static_cast<std::int64_t>(c.lineBytes), 5, 8, 0, 2, 0), kBadArgs);
  // An absolute column before the start column (the first output byte before column 0).
  EXPECT_EQ(ZamhRunStdBand(e.stages(), in, c.o, static_cast<std::int64_t>(c.lineBytes), 3, 8, 2, 2, 0), kBadArgs);
  for (std::uint8_t b : c.out) EXPECT_EQ(b, 0x5A);
  EXPECT_EQ(ZamhRunStdBand(e.stages(), in, c.o, static_cast<std::int64_t>(c.lineBytes), 0, 56, 8, 2, 0), 0);

  // With one bit a pixel a byte holds eight columns, so start 5 still lies in the first output
  // byte. The absolute column is 5 as well, so it is not before the start column.
  SyntheticEngine one(SmallMode(4, 1, 0, 64));
  Call d(one, 0);
  EXPECT_EQ(ZamhRunStdBand(one.stages(), in, d.o, static_cast<std::int64_t>(d.lineBytes), 5, 8, 5, 2, 0), 0);
}

// At scale code 3 the count must be a multiple of 4: 6 is refused by the colour stage and 8 is
// accepted. The untouched 0x5A bytes show that the error ends the call before any dots are
// written.
TEST(BandEntry, AFailingColourStageStopsBeforeTheScreening) {
  SyntheticEngine e(SmallMode(4, 2, 3, 64));  // four columns per input pixel
  Page page = MakeTestPage(80, 2, 4);
  Call c(e, 0x5A);
  const std::uint8_t* in[2] = {page.Line(0), page.Line(1)};
  EXPECT_EQ(ZamhRunStdBand(e.stages(), in, c.o, static_cast<std::int64_t>(c.lineBytes), 0, 6, 0, 2, 0), kBadArgs);
  for (std::uint8_t b : c.out) EXPECT_EQ(b, 0x5A);
  EXPECT_EQ(ZamhRunStdBand(e.stages(), in, c.o, static_cast<std::int64_t>(c.lineBytes), 0, 8, 0, 2, 0), 0);
}

TEST(BandEntry, StartThreeCountTwoChangesOnlyThoseBits) {
  SyntheticEngine e(SmallMode(4, 1, 0, 64));
  Page page = FlatPage(e, 80, 0);  // black: dots everywhere
  Call c(e, 0x00);
  const std::uint8_t* in[2] = {page.Line(0), page.Line(1)};
  ASSERT_EQ(ZamhRunStdBand(e.stages(), in, c.o, static_cast<std::int64_t>(c.lineBytes), 3, 2, 3, 2, 0), 0);
  // Without this flag the test would also pass if the call wrote nothing at all.
  bool any = false;
  for (std::size_t i = 0; i < c.out.size(); ++i) {
    // Each plane of each line starts at a multiple of `lineBytes`, so remainder 0 picks the first
    // byte of every plane. Columns 3 and 4 are bits 0x10 and 0x08 of it, together 0x18.
    const std::size_t inLine = i % c.lineBytes;
    if (inLine == 0) {
      EXPECT_EQ(c.out[i] & ~0x18, 0) << i;
      any = any || c.out[i] != 0;
    } else {
      EXPECT_EQ(c.out[i], 0) << i;
    }
  }
  EXPECT_TRUE(any);
}

// Runs random calls over a buffer of random content and compares each pixel outside the called
// columns with a copy taken before. The seed is fixed, so a failure comes back on the next run.
TEST(Properties, PixelsOutsideTheCallKeepTheirContent) {
  struct M { int planes, bitForm, scale; };
  const M modes[] = {{4, 2, 0}, {4, 1, 0}, {6, 34, 0}, {4, 2, -1}, {8, 2, 1}, {1, 2, 0}, {5, 1, 0}, {10, 66, 3}};
  std::mt19937 rng(7);
  for (const M& m : modes) {
    SyntheticEngine e(SmallMode(m.planes, m.bitForm, m.scale, 128));
    ASSERT_EQ(e.status(), 0) << m.planes << "/" << m.bitForm;
    const int bits = (m.bitForm & 15) == 1 ? 1 : 2;
    // The count has to be a whole number of input pixels: scale code 1 needs multiples of 2 and
    // code 3 multiples of 4, while codes 0 and -1 take any count.
    const int unit = m.scale <= 0 ? 1 : m.scale + 1;
    // At half width a column uses two input pixels, so the longest run of 99 columns needs about
    // 200 of them; 400 leaves room.
    Page page = MakeTestPage(400, 4, e.InputPixelBytes());
    for (int round = 0; round < 40; ++round) {
      // The start column must lie in the first output byte, which holds eight pixels at one bit
      // and four at two bits.
      const int s = static_cast<int>(rng() % (bits == 1 ? 8 : 4));
      // The count can come out as 0, and then no pixel at all may change.
      const int n = unit * static_cast<int>(rng() % (100 / unit));
      // The absolute column is never before the start column, which the band entry would refuse.
      const int x = s + static_cast<int>(rng() % 8) * 4;
      if (x + n > 128) continue;
      const int kind = 1 + static_cast<int>(rng() % 2);
      Call c(e, 0);
      // Random content shows a stray write whether it sets bits or clears them; a zeroed buffer
      // would hide the clearing.
      for (auto& b : c.out) b = static_cast<std::uint8_t>(rng());
      const std::vector<std::uint8_t> before = c.out;
      const std::uint8_t* in[2] = {page.Line(0), page.Line(1)};
      ASSERT_EQ(ZamhRunStdBand(e.stages(), in, c.o, static_cast<std::int64_t>(c.lineBytes), s, n, x, kind, 0), 0);
      Call old(e, 0);
      old.out = before;
      // The assignment may have moved the storage of `out`, so the line pointers are taken again.
      old.o[0] = old.out.data();
      old.o[1] = old.out.data() + old.lineBytes * old.planes;
      // Counts every pixel the line's bytes can hold, so padding past the engine's width is
      // checked too.
      const int pixels = static_cast<int>(c.lineBytes * 8 / bits);
      for (int line = 0; line < 2; ++line)
        for (int p = 0; p < c.planes; ++p)
          for (int px = 0; px < pixels; ++px) {
            if (px >= s && px < s + n && (line == 0 || kind == 2)) continue;
            ASSERT_EQ(c.Pixel(line, p, px, bits), old.Pixel(line, p, px, bits))
                << "mode " << m.planes << "/" << m.bitForm << "/" << m.scale << " s " << s << " n " << n
                << " kind " << kind << " line " << line << " plane " << p << " pixel " << px;
          }
    }
  }
}

TEST(Properties, FlatInputGivesTheSameDotsForBothLineKinds) {
  for (int bitForm : {1, 2}) {
    for (std::uint8_t value : {40, 128, 230}) {
      // Two engines, so that neither call starts from noise state the other has already moved on.
      SyntheticEngine two(SmallMode(4, bitForm, 0, 96)), one(SmallMode(4, bitForm, 0, 96));
      Page page = FlatPage(two, 120, value);
      const std::uint8_t* in[2] = {page.Line(0), page.Line(1)};
      Call a(two, 0), b(one, 0);
      ASSERT_EQ(ZamhRunStdBand(two.stages(), in, a.o, static_cast<std::int64_t>(a.lineBytes), 0, 96, 0, 2, 6), 0);
      ASSERT_EQ(ZamhRunStdBand(one.stages(), in, b.o, static_cast<std::int64_t>(b.lineBytes), 0, 96, 0, 1, 6), 0);
      // A one-line call writes the cell's two rows into the same line; the second row stays.
      EXPECT_EQ(std::memcmp(a.o[1], b.o[0], a.lineBytes * a.planes), 0) << bitForm << "/" << int(value);
    }
  }
}

// Raises the level from 0 to 255 and counts the pixels with a nonzero code, whatever the code. The
// count may stay the same from one level to the next but never drop.
TEST(Properties, DotCountNeverFallsAsTheLevelRises) {
  for (int bitForm : {1, 2}) {
    Mode m = SmallMode(4, bitForm, 0, 256);
    m.method = 8;  // direct ink data: the input byte is the plane's level
    SyntheticEngine e(m);
    // The curve rises strictly and differs per plane: plane 0 runs from 300 to 65325, plane 3 from
    // 411 to 65436. A fall in the dot count therefore cannot come from the curve.
    ASSERT_EQ(e.SetCurve([](int plane, int v) { return v * 255 + 37 * plane + 300; }), 0);
    // Starting at -1 lets level 0 pass with any count, even none.
    std::vector<int> last(4, -1);
    for (int level = 0; level < 256; ++level) {
      Page page = FlatPage(e, 300, static_cast<std::uint8_t>(level));
      const std::uint8_t* in[2] = {page.Line(0), page.Line(1)};
      Call c(e, 0);
      // Every level has to start from the same noise; otherwise the counts of two levels could
      // differ for reasons other than the level.
      ZamhResetStdNoise(e.stages());
      ASSERT_EQ(ZamhRunStdBand(e.stages(), in, c.o, static_cast<std::int64_t>(c.lineBytes), 0, 256, 0, 2, 0), 0);
      for (int p = 0; p < 4; ++p) {
        int dots = 0;
        for (int line = 0; line < 2; ++line)
          for (int x = 0; x < 256; ++x) dots += c.Pixel(line, p, x, bitForm == 1 ? 1 : 2) != 0;
        EXPECT_GE(dots, last[p]) << "bit form " << bitForm << " plane " << p << " level " << level;
        last[p] = dots;
      }
    }
    // At level 255 every pixel holds a dot: 256 columns times 2 lines is 512.
    for (int p = 0; p < 4; ++p) EXPECT_EQ(last[p], 512) << p;
  }
}

namespace {

// Records what each tone request carried and tells the callback how to answer. `map` has no
// initial values, so a test fills it before it sets `fill`. The callback hands out pointers into
// this object, so it must outlive the calls that use them.
struct CallbackLog {
  std::vector<std::int32_t> lines, counts;
  std::vector<bool> codes;
  std::int32_t map[256];
  std::int32_t* maps[10] = {};
  bool fill = false;
  int fillCount = 4;
  int result = 0;
};

// `user` carries the address of the log as an integer. When `fill` is off, the request's maps stay
// as they came, which is the case where the base curve must apply.
std::int32_t ToneCallback(std::uint64_t user, ZamhToneRequest* req, std::int32_t line) {
  auto* log = reinterpret_cast<CallbackLog*>(static_cast<std::uintptr_t>(user));
  log->lines.push_back(line);
  log->counts.push_back(req->plane_count);
  log->codes.push_back(req->plane_codes != nullptr);
  EXPECT_EQ(req->line, line);
  // All planes get the same table, so a test sets one map for the whole engine.
  if (log->fill)
    for (int i = 0; i < log->fillCount; ++i) req->maps[i] = log->map;
  return log->result;
}

}  // namespace

TEST(ToneCurves, CallbackIsAskedPerEvenLineAndLeftMapsKeepTheBase) {
  CallbackLog log;
  SyntheticEngine plain(SmallMode(4, 2, 0, 64));
  SyntheticEngine e(SmallMode(4, 2, 0, 64));
  e.source().callback = ToneCallback;
  e.source().user = reinterpret_cast<std::uintptr_t>(&log);
  // The callback is put into the source first; the build then makes the stages that use it.
  ASSERT_EQ(e.Build(), 0);
  Page page = MakeTestPage(80, 2, 4);
  const std::uint8_t* in[2] = {page.Line(0), page.Line(1)};
  Call a(e, 0), b(plain, 0);
  ASSERT_EQ(ZamhRunStdBand(e.stages(), in, a.o, static_cast<std::int64_t>(a.lineBytes), 0, 64, 0, 2, 10), 0);
  ASSERT_EQ(ZamhRunStdBand(plain.stages(), in, b.o, static_cast<std::int64_t>(b.lineBytes), 0, 64, 0, 2, 10), 0);
  EXPECT_EQ(a.out, b.out);
  ASSERT_EQ(ZamhRunStdBand(e.stages(), in, a.o, static_cast<std::int64_t>(a.lineBytes), 0, 64, 0, 1, 11), 0);
  EXPECT_EQ(log.lines, (std::vector<std::int32_t>{10, 10}));
  EXPECT_EQ(log.counts, (std::vector<std::int32_t>{4, 0}));
  EXPECT_EQ(log.codes, (std::vector<bool>{true, false}));
  // A nonzero answer from the callback makes the whole band call fail with kMissing.
  log.result = 1;
  EXPECT_EQ(ZamhRunStdBand(e.stages(), in, a.o, static_cast<std::int64_t>(a.lineBytes), 0, 64, 0, 2, 12), kMissing);
}

TEST(ToneCurves, MapsOfAnEarlierLineDoNotOutliveIt) {
  // The callback fills its maps for line 0 and leaves them for line 2: line 2 takes the base.
  CallbackLog log;
  std::fill(std::begin(log.map), std::end(log.map), 0);  // every level maps to base level 0
  log.fill = true;
  SyntheticEngine e(SmallMode(4, 2, 0, 64)), plain(SmallMode(4, 2, 0, 64));
  e.source().callback = ToneCallback;
  e.source().user = reinterpret_cast<std::uintptr_t>(&log);
  ASSERT_EQ(e.Build(), 0);
  // Black input gives dots under the base curve, so an empty result can only come from the zero
  // map.
  Page page = FlatPage(e, 80, 0);
  const std::uint8_t* in[2] = {page.Line(0), page.Line(1)};
  Call a(e, 0), b(plain, 0);
  ASSERT_EQ(ZamhRunStdBand(e.stages(), in, a.o, static_cast<std::int64_t>(a.lineBytes), 0, 64, 0, 2, 0), 0);
  for (std::uint8_t v : a.out) EXPECT_EQ(v, 0) << "all levels mapped to 0: no dots";
  log.fill = false;
  ASSERT_EQ(ZamhRunStdBand(plain.stages(), in, b.o, static_cast<std::int64_t>(b.lineBytes), 0, 64, 0, 2, 2), 0);
  ZamhResetStdNoise(plain.stages());
  ZamhResetStdNoise(e.stages());
  ASSERT_EQ(ZamhRunStdBand(plain.stages(), in, b.o, static_cast<std::int64_t>(b.lineBytes), 0, 64, 0, 2, 2), 0);
  ASSERT_EQ(ZamhRunStdBand(e.stages(), in, a.o, static_cast<std::int64_t>(a.lineBytes), 0, 64, 0, 2, 2), 0);
  EXPECT_EQ(a.out, b.out);
}

// Checks the map arithmetic without an engine. A map value counts sixteenths of a base entry: 24
// is entry 1 plus 8/16, so 256 + (512 - 256) / 2 = 384. Value 4080 is 255 x 16, the last entry;
// larger values and -1 give that last entry too.
TEST(ToneCurves, MapValuesInterpolateTheBaseCurve) {
  HeapArena arena;
  std::vector<std::int32_t> base(256);
  for (int v = 0; v < 256; ++v) base[v] = v * 256;
  const std::int32_t* curves[1] = {base.data()};
  const std::int32_t codes[1] = {0};
  CallbackLog log;
  log.fill = true;
  log.fillCount = 1;
  int status = -1;
  ZamhToneCurveSet* set =
      ZamhCreateToneCurves(CurveSource{1, curves, codes}, ToneCallback, reinterpret_cast<std::uintptr_t>(&log), &arena, &status);
  ASSERT_NE(set, nullptr);
  set->source->planes = 1;
  struct Row { std::int32_t map, level; };
  const Row rows[] = {{8, 128}, {16, 256}, {24, 384}, {4080, 255 * 256}, {5000, 255 * 256}, {-1, 255 * 256}, {0, 0}};
  for (const Row& r : rows) {
    // The whole map gets one value, so levels 0 and 200 must agree. The line is 0 in every round,
    // so the curves have to be worked out anew on each request, even for a line already asked for.
    std::fill(std::begin(log.map), std::end(log.map), r.map);
    ASSERT_EQ(ZamhGetToneCurves(set->source, set->area, 0), 0);
    EXPECT_EQ(set->area[0], r.level) << r.map;
    EXPECT_EQ(set->area[200], r.level) << r.map;
  }
}

TEST(EdgePass, RewritesBlackWhiteColumnsOfTheBlackPlane) {
  ZamhEdgeRecord edge{4, 3, 1};
  // Line A: column 0 black|white (edge), column 1 black|almost white, column 2 black|black,
  // column 3 white|black (edge). Line B: no edges.
  auto px = [](std::vector<std::uint8_t>& v, int r, int g, int b) {
    v.push_back(static_cast<std::uint8_t>(r));
    v.push_back(static_cast<std::uint8_t>(g));
    v.push_back(static_cast<std::uint8_t>(b));
    v.push_back(0);
  };
  std::vector<std::uint8_t> a, b;
  px(a, 0, 0, 0); px(a, 255, 255, 255);
  px(a, 0, 0, 0); px(a, 255, 255, 254);
  px(a, 0, 0, 0); px(a, 0, 0, 0);
  px(a, 255, 255, 255); px(a, 0, 0, 0);
  // Both pixels of every column in line B are the same gray, so none of its columns is an edge.
  for (int i = 0; i < 8; ++i) px(b, 128, 128, 128);
  const std::uint8_t* in[2] = {a.data(), b.data()};
  // One byte per plane holds the four two-bit columns, all at code 3 to begin with. Rewriting
  // columns 0 and 3 to code 0 gives 00 11 11 00 = 0x3C; to code 2 it gives 10 11 11 10 = 0xBE.
  std::vector<std::uint8_t> out(2 * 4, 0xFF);
  std::uint8_t* o[2] = {out.data(), out.data() + 4};
  ASSERT_EQ(ZamhEdgeDotPass(o, &edge, in, 4, 0, 1, 2), 0);
  // Columns 0 and 3 of line A: planes 0..2 code 0, plane 3 code 2; columns 1 and 2 stay 3.
  EXPECT_EQ(out[0], 0x3C);
  EXPECT_EQ(out[1], 0x3C);
  EXPECT_EQ(out[2], 0x3C);
  EXPECT_EQ(out[3], 0xBE);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(out[4 + p], 0xFF);  // line B judged by its own pixels

  std::fill(out.begin(), out.end(), 0xFF);
  ASSERT_EQ(ZamhEdgeDotPass(o, &edge, in, 4, 0, 1, 1), 0);
  EXPECT_EQ(out[3], 0xBE);
  for (int p = 0; p < 4; ++p) EXPECT_EQ(out[4 + p], 0xFF);  // line kind 1: line A only

  ZamhEdgeRecord gray{1, 0, 1};
  // Gray input has one byte a pixel. Column 0 is 0|255, an edge, and gets code 2; column 1 is
  // 10|255 and stays, since 10 is not full black. Columns 2 and 3 lie past the count of 2, so the
  // byte ends as 10 11 11 11 = 0xBF.
  const std::uint8_t g[4] = {0, 255, 10, 255};
  const std::uint8_t* gin[2] = {g, g};
  std::uint8_t go[1] = {0xFF};
  std::uint8_t* gout[2] = {go, go};
  ASSERT_EQ(ZamhEdgeDotPass(gout, &gray, gin, 2, 0, 1, 1), 0);
  EXPECT_EQ(go[0], 0xBF);
}

TEST(EdgePass, OnlyHalfWidthTwoBitEnginesEnableIt) {
  struct Case { int planes, bitForm, scale; std::uint32_t field; int enabled; };
  // Each disabled case differs from the first one in a single value: bit form, scale code, edge
  // field or plane count. The last case shows that one plane is allowed as well as four.
  const Case cases[] = {{4, 2, -1, 3, 1}, {4, 1, -1, 3, 0}, {4, 2, 0, 3, 0}, {4, 2, -1, 2, 0}, {6, 2, -1, 3, 0}, {1, 2, -1, 3, 1}};
  for (const Case& c : cases) {
    Mode m = SmallMode(c.planes, c.bitForm, c.scale, 64);
    m.edgeField = c.field;
    SyntheticEngine e(m);
    ASSERT_EQ(e.status(), 0);
    EXPECT_EQ(e.stages()->edge->enabled, c.enabled) << c.planes << "/" << c.bitForm << "/" << c.scale;
  }
  Mode m = SmallMode(4, 2, -1, 64);
  EXPECT_EQ(SyntheticEngine(m).stages()->edge->blackIndex, 3);  // codes 1, 2, 3, 0
}

// Compares a six-plane engine of form 34 with a plain one of form 2 on the same page. The extra
// outputs sit at positions 4 and 5, which moves planes 4 and 5 to positions 6 and 7. Planes 0 and
// 1 are not compared.
TEST(ExtraPlanes, SixPlanesOfForm34GiveEightOutputPlanes) {
  SyntheticEngine pair(SmallMode(6, 34, 0, 96)), plain(SmallMode(6, 2, 0, 96));
  // Form 2 does not get input kind 3 from the mode helper, so it is set here and the engine built
  // again; both engines must read the page in the same way.
  plain.source().ink.inputKind = 3;
  ASSERT_EQ(plain.Build(), 0);
  ASSERT_EQ(pair.OutputPlanes(), 8);
  Page page = FlatPage(pair, 120, 60);
  const std::uint8_t* in[2] = {page.Line(0), page.Line(1)};
  Call a(pair, 0), b(plain, 0);
  ASSERT_EQ(ZamhRunStdBand(pair.stages(), in, a.o, static_cast<std::int64_t>(a.lineBytes), 0, 96, 0, 2, 0), 0);
  ASSERT_EQ(ZamhRunStdBand(plain.stages(), in, b.o, static_cast<std::int64_t>(b.lineBytes), 0, 96, 0, 2, 0), 0);
  const std::size_t L = a.lineBytes;
  for (int line = 0; line < 2; ++line) {
    // Planes 2 and 3 at positions 2 and 3, planes 4 and 5 at positions 6 and 7.
    EXPECT_EQ(std::memcmp(a.o[line] + 2 * L, b.o[line] + 2 * L, 2 * L), 0);
    EXPECT_EQ(std::memcmp(a.o[line] + 6 * L, b.o[line] + 4 * L, 2 * L), 0);
    bool extra = false;
    // Scans both extra outputs together, so dots in either of them are enough.
    for (std::size_t i = 4 * L; i < 6 * L; ++i) extra = extra || a.o[line][i] != 0;
    EXPECT_TRUE(extra) << "the extra outputs of planes 0 and 1 hold dots";
  }
}

// The same page gives the same planes in the x64, x86 and native builds, and on every page.
TEST(FixedPage, ChecksumIsTheSameInEveryBuild) {
  // The sums pin the exact output bytes, so any change to the dots shows here, an intended one
  // too. A failure prints the new sum. The hex setting stays on for the rest of the message, so
  // ten planes print as a and scale -1 as ffffffff.
  struct Case { int planes, bitForm, scale; std::uint64_t sum; };
  const Case cases[] = {
      {4, 2, 0, 0xfd325eae81f6de46ull}, {8, 2, 1, 0xefd8739e16ffdd7full},  {10, 2, 0, 0xd7e1d352dc866f09ull},
      {1, 2, 0, 0xf27fa5253bc1512bull}, {4, 1, 0, 0xb593e22cfffec709ull},  {4, 2, -1, 0x9d54d93d04e70b9full},
      {6, 66, 0, 0xdf554961bb0175daull}, {5, 2, 2, 0x1a7deb2522583d7aull},
  };
  for (const Case& c : cases) {
    Mode m = SmallMode(c.planes, c.bitForm, c.scale, 504);
    // Field 3 turns the edge pass on only where the other conditions hold, which here is the
    // four-plane case at half width.
    m.edgeField = 3;
    m.gridNodes = 17;
    SyntheticEngine e(m);
    ASSERT_EQ(e.status(), 0);
    // The 23 lines are an odd number, so the page cannot be made up of line pairs alone. The 16
    // extra pixels leave a margin past the last one the width needs.
    Page page = MakeTestPage(static_cast<int>(e.InputPixels(504)) + 16, 23, e.InputPixelBytes());
    Planes first, second;
    ASSERT_EQ(RunPage(e, page, first), 0);
    // The second run must start from the same noise as the first, or the two pages would not have
    // to match.
    ZamhResetStdNoise(e.stages());
    ASSERT_EQ(RunPage(e, page, second), 0);
    EXPECT_EQ(first.bytes, second.bytes);
    const std::uint64_t sum = Checksum(first.bytes);
    EXPECT_EQ(sum, c.sum) << std::hex << "planes " << c.planes << " bit form " << c.bitForm << " scale " << c.scale
                          << ": 0x" << sum;
  }
}

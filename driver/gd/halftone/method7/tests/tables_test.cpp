// Ink table file, the 511-level curve table and the dot-set correction.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "driver/gd/halftone/method7/kit/m7_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low 16 bits, low byte first. Negative numbers go in as two's complement, and the two
// bytes must already exist.
void Put16(Bytes& b, size_t at, uint32_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
// Walks the directory: a 16-bit count at byte 20, then entries of 8 bytes from byte 24 with a
// four-letter tag and an offset, of which three bytes are read. A missing tag gives 0, which would
// address the file header.
size_t SectionOf(const Bytes& f, const char* tag) {
  const uint32_t n = f[20] | (f[21] << 8);
  for (uint32_t e = 0; e < n; ++e)
    if (std::memcmp(&f[24 + 8 * e], tag, 4) == 0) return f[28 + 8 * e] | (f[29 + 8 * e] << 8) | (f[30 + 8 * e] << 16);
  return 0;
}

// Clears the context before parsing, so values from an earlier file cannot make a check pass.
int32_t Parse(const Bytes& f, int version, ZamhMode7Context* ctx) {
  *ctx = ZamhMode7Context{};
  return ZamhParseInkTable(&ctx->ink, ctx, f.data(), f.size(), version);
}

TEST(Mode7InkTable, SectionsAndTheirRefusals) {
  auto ctx = std::make_unique<ZamhMode7Context>();
  Bytes f = m7fixture::InkTableFile(8, 5100, 22, 230);
  ASSERT_EQ(0, Parse(f, 5100, ctx.get()));
  EXPECT_EQ(230, ctx->ink_limit);
  EXPECT_EQ(22, ctx->table_gamma);
  // 65280 is 255 x 256, the top of the 8.8 scale the curves use.
  EXPECT_EQ(65280, ctx->full_scale);
  EXPECT_EQ(8, ctx->ink.channels);
  EXPECT_EQ(256, ctx->ink.levels);
  EXPECT_EQ(1, ctx->toning.percentage_mode);
  EXPECT_EQ(-75, ctx->toning.range_z[0]);
  EXPECT_EQ(75, ctx->toning.range_z[1]);
  EXPECT_EQ(-60, ctx->toning.range_points[1][0]);  // category 4
  EXPECT_EQ(14, ctx->toning.curve_points[2][5]);   // category 5

  // The changes below patch bytes relative to these section starts. The last of them writes at
  // byte 36 = 24 + 8 + 4, the offset field of the second directory entry.
  const size_t inkd = SectionOf(f, "inkd"), abwp = SectionOf(f, "abwp"), ctcn = SectionOf(f, "ctcn");
  struct Change {
    const char* what;
    std::function<void(Bytes&)> apply;
  } changes[] = {
      {"no id 20", [&](Bytes& b) { b[inkd + 7] = 21; }},
      {"scale code 4", [&](Bytes& b) { b[abwp + 12] = 4; }},
      {"11 channels", [&](Bytes& b) { b[abwp + 5] = 11; }},
      {"257 levels", [&](Bytes& b) { Put16(b, abwp + 7, 257); }},
      {"gamma 0", [&](Bytes& b) { Put16(b, abwp + 9, 0); }},
      {"range pair (75, -70)", [&](Bytes& b) { Put16(b, ctcn + 13, static_cast<uint32_t>(-70) & 0xFFFF); }},
      {"category-4 range point 80", [&](Bytes& b) { Put16(b, ctcn + 23 + 8, 80); }},
      {"category 6", [&](Bytes& b) { b[ctcn + 9] = 6; }},
      {"curve point 3 not 0", [&](Bytes& b) { Put16(b, ctcn + 47 + 4, 1); }},
      {"section past the end", [&](Bytes& b) { Put32(b, 36, static_cast<uint32_t>(b.size() + 10)); }},
  };
  for (const Change& c : changes) {
    // Each change works on a fresh copy, so a refusal has one cause.
    Bytes g = f;
    c.apply(g);
    EXPECT_EQ(14, Parse(g, 5100, ctx.get())) << c.what;
  }
  // Category 7 entries carry nothing used.
  Bytes g = f;
  // Turns the category-4 entry into category 7. The file is still accepted, but the range point
  // that read -60 before now stays at the cleared value 0.
  g[ctcn + 9] = 7;
  EXPECT_EQ(0, Parse(g, 5100, ctx.get()));
  EXPECT_EQ(0, ctx->toning.range_points[1][0]);
}

TEST(Mode7InkTable, VersionAndLimitOf5000AndAFileWithoutToning) {
  auto ctx = std::make_unique<ZamhMode7Context>();
  Bytes f = m7fixture::InkTableFile(10, 5000, 18, 310);
  // Drop the "ctcn" directory entry.
  Put32(f, 20, 2);
  ASSERT_EQ(0, Parse(f, 5000, ctx.get()));
  EXPECT_EQ(310, ctx->ink_limit);
  EXPECT_EQ(10, ctx->ink.channels);
  // A missing toning section is not an error. Its ranges stay at zero, and that is what makes the
  // toning step further down refuse the point (5, 5) with 19.
  EXPECT_EQ(0, ctx->toning.range_x[0]);
  EXPECT_EQ(0, ctx->toning.range_x[1]);
  // The toning step then refuses any non-zero toning point.
  double o[3];
  ZamhToningOffsets(o, 5, 5);
  EXPECT_EQ(19, ZamhApplyToning(&ctx->ink, &ctx->toning, o));
}

// ---- 511-level curve table ----------------------------------------------------------------

struct Rows {
  // One block serves ten tables of 511 rows with six components each. The tables keep pointers
  // into it, so a Rows object must not be copied.
  std::vector<int32_t> cells = std::vector<int32_t>(511 * 6 * 10, 0);
  ZamhCurveTable table{};
  Rows() {
    for (int k = 0; k < 10; ++k) table.tables[k].rows = reinterpret_cast<ZamhLevelRow*>(&cells[511 * 6 * k]);
    table.level_count = 511;
  }
};

TEST(Mode7Curves, WideningTo511Levels) {
  Rows r;
  r.table.table_count = 1;
  r.table.tables[0].components = 2;
  ZamhLevelRow* row = r.table.tables[0].rows;
  // The input fills rows 0 to 255, and the result is written over the same rows up to 510. Input
  // level m ends up in row 2 x m, and the odd rows are made from their two neighbours.
  for (int m = 0; m < 256; ++m) {
    row[m][0] = m;
    row[m][1] = 2 * m;
  }
  row[7][0] = 10, row[7][1] = 21, row[8][0] = 11, row[8][1] = 23;  // (10, 21), (11, 23)
  row[20][0] = 10, row[20][1] = 20, row[21][0] = 9, row[21][1] = 20;  // (10, 20), (9, 20)
  ASSERT_EQ(0, ZamhSmoothInkTable(&r.table));
  EXPECT_EQ(10, row[14][0]);
  EXPECT_EQ(21, row[14][1]);
  // The mean of 10 and 11 is rounded down to 10, and that of 21 and 23 is 22.
  EXPECT_EQ(10, row[15][0]);
  EXPECT_EQ(22, row[15][1]);
  EXPECT_EQ(10, row[40][0]);
  EXPECT_EQ(20, row[41][1]);
  EXPECT_EQ(10, row[41][0]);  // (9, 20) has sum 29, one below 30: takes (10, 20)
  // Input level 255 lands in row 510 and has no successor to average with, which is why there are
  // 511 levels and not 512.
  EXPECT_EQ(255, row[510][0]);
  EXPECT_EQ(510, row[510][1]);
  EXPECT_EQ(100, row[200][0]);
  EXPECT_EQ(100, row[201][0]);  // (100 + 101) / 2
}

struct TableRig {
  ZamhMemoryTables tables;
  ZamhPool* pool = nullptr;
  ZamhTableAccess* access = nullptr;
  ZamhPlaneList planes{};
  int32_t status = 0;
  TableRig() {
    pool = ZamhPoolCreate(&status);
    access = ZamhOpenTables(pool, &tables, &status);
    ZamhInkSetInfo(&planes, 9, 0, false);
  }
  // The access was opened with the pool, so it is closed before the pool goes away. The table
  // store is a member and outlives both.
  ~TableRig() {
    ZamhCloseTables(access);
    ZamhPoolDestroy(pool);
  }
};

TEST(Mode7Curves, ReadsA512LevelSectionAs511Levels) {
  TableRig rig;
  Bytes t = m7fixture::CurveTable(3);
  rig.tables.PutTable(20, t);
  auto table = std::make_unique<ZamhCurveTable>();
  *table = ZamhCurveTable{};
  ASSERT_EQ(0, ZamhReadInkTable(table.get(), 20, &rig.planes, 2, rig.pool, rig.access));
  EXPECT_EQ(511, table->level_count);
  const ZamhDotSizeTable& d = table->tables[0];
  EXPECT_EQ(3, d.components);
  // Reads a stored sample straight from the table bytes: a header of 32 bytes, then 16-bit values,
  // low byte first, three for each level.
  auto sample = [&](int l, int c) { return t[32 + 2 * (l * 3 + c)] | (t[33 + 2 * (l * 3 + c)] << 8); };
  EXPECT_EQ(sample(510, 2), d.rows[510][2]);
  EXPECT_EQ(sample(300, 0), d.rows[300][0]);
  EXPECT_NE(sample(511, 2), d.rows[510][2]);  // the last sample set is not read
  // Bit form 1 keeps the third component as the only one.
  auto one = std::make_unique<ZamhCurveTable>();
  *one = ZamhCurveTable{};
  ASSERT_EQ(0, ZamhReadInkTable(one.get(), 20, &rig.planes, 1, rig.pool, rig.access));
  EXPECT_EQ(1, one->tables[0].components);
  // Reducing to one component moves the third sample into component 0.
  EXPECT_EQ(sample(400, 2), one->tables[0].rows[400][0]);
  // Two components cannot be reduced for bit form 1; a version-2 table is refused.
  rig.tables.PutTable(21, m7fixture::CurveTable(2));
  auto two = std::make_unique<ZamhCurveTable>();
  *two = ZamhCurveTable{};
  EXPECT_EQ(15, ZamhReadInkTable(two.get(), 21, &rig.planes, 1, rig.pool, rig.access));
  Bytes v2 = t;
  // Byte 8 holds the version of the curve table; the rest of the table is left as it was accepted
  // above.
  Put32(v2, 8, 2);
  rig.tables.PutTable(22, v2);
  *two = ZamhCurveTable{};
  EXPECT_EQ(15, ZamhReadInkTable(two.get(), 22, &rig.planes, 2, rig.pool, rig.access));
}

// ---- Dot-set correction ---------------------------------------------------------------------

constexpr int32_t kLevelCurves = 40;

// Makes a list with a single entry: count, length of the text including its closing zero, text,
// zero, code. "MX" with code 7 becomes 1, 3, 'M', 'X', 0, 7.
Bytes NamedList(const std::string& name, uint8_t code) {
  Bytes b{1, static_cast<uint8_t>(name.size() + 1)};
  b.insert(b.end(), name.begin(), name.end());
  b.push_back(0);
  b.push_back(code);
  return b;
}

// Version 2: one entry for ink set 9 (bit form 2, any micro code), 3 components per plane,
// component m of table plane t uses value index (3 t + m) mod count.
Bytes DotSetV2(uint8_t microCode, int count) {
  Bytes b(128, 0);
  std::memcpy(&b[0], "HL<c", 4);
  Put16(b, 8, 2);
  const Bytes micro = NamedList("MX", 7), set = NamedList("S9", 3);
  // The header points at the micro list at 32, the set list at 48 and the entries at 64. The short
  // lists fit into their 16 bytes; longer names would run into the next part.
  Put32(b, 16, 32);
  std::memcpy(&b[32], micro.data(), micro.size());
  Put16(b, 20, 48);
  std::memcpy(&b[48], set.data(), set.size());
  Put16(b, 24, 64);
  b[64] = 1;
  b[65] = 9;
  b[66] = 2;
  b[67] = microCode;
  b[68] = 255;
  Put32(b, 69, 80);
  // The record covers 24 cells, 8 planes with 3 components. With a count of 24 each cell has its
  // own value, and a smaller count makes cells share values.
  b[80] = 24;
  b[81] = 1;
  for (int t = 0; t < 8; ++t)
    for (int m = 0; m < 3; ++m) b[82 + 3 * t + m] = static_cast<uint8_t>((3 * t + m) % count);
  return b;
}

// Version 1: g = 8, v = 1, n = 3; the plane entries follow the engine planes.
Bytes DotSetV1(const std::string& micro, uint8_t microByte, const ZamhPlaneList& planes) {
  Bytes b(12, 0);
  std::memcpy(&b[0], "HL<c", 4);
  Put16(b, 8, 1);
  // This is the number of records that follow, the closing one of type 255 included. It has to be
  // changed together with the calls below.
  Put16(b, 10, 6);
  // Appends a record: a 16-bit length that includes its own 3 leading bytes, the type, then the
  // data. The start is taken before the vector grows.
  auto rec = [&](uint8_t type, const Bytes& data) {
    const size_t at = b.size();
    b.resize(at + 3 + data.size());
    Put16(b, at, static_cast<uint32_t>(3 + data.size()));
    b[at + 2] = type;
    if (!data.empty()) std::memcpy(&b[at + 3], data.data(), data.size());
  };
  rec(0, {1, 8, 1, 3});
  rec(1, {2, 0, 1});
  rec(2, {0, 1, 2});
  Bytes layout{9, 0, 8, 1};
  for (int q = 0; q < 8; ++q) {
    layout.push_back(static_cast<uint8_t>(planes.codes[q]));
    layout.push_back(static_cast<uint8_t>(q));
  }
  rec(3, layout);
  Bytes names{1, 0};
  names.insert(names.end(), micro.begin(), micro.end());
  names.push_back(0);
  names.push_back(microByte);
  rec(4, names);
  rec(255, {});
  return b;
}

// Level curves for the eight engine planes: form 0 with one value everywhere, or form 1 with
// one segment for every component.
Bytes LevelCurves(const ZamhPlaneList& planes, int form, int value, const int seg[4]) {
  const int C = 3, P = 8;
  Bytes b(32 + static_cast<size_t>(P) * (2 + 2 * C), 0);
  const uint8_t magic[8] = {0xA9, 0x81, 0x55, 0x27, 0x40, 0xAA, 0x35, 0x4A};
  std::memcpy(&b[0], magic, 8);
  Put16(b, 8, 1);
  Put16(b, 14, 1);
  Put16(b, 16, 2);
  b[18] = P;
  b[19] = C;
  b[20] = static_cast<uint8_t>(form);
  // The curve follows the header and 8 rows of 2 + 2 x 3 bytes, at 32 + 64 = 96. All planes and
  // components point at this one curve.
  const size_t curve = b.size();
  if (form == 0) {
    b.resize(curve + 512);
    for (int j = 0; j < 256; ++j) Put16(b, curve + 2 * j, static_cast<uint32_t>(value));
  } else {
    b.resize(curve + 8);
    for (int j = 0; j < 4; ++j) Put16(b, curve + 2 * j, static_cast<uint32_t>(seg[j]));
  }
  for (int p = 0; p < P; ++p) {
    const size_t at = 32 + static_cast<size_t>(p) * (2 + 2 * C);
    Put16(b, at, static_cast<uint32_t>(planes.codes[p]));
    for (int c = 0; c < C; ++c) Put16(b, at + 2 + 2 * c, static_cast<uint32_t>(curve));
  }
  return b;
}

struct CurveRig : TableRig {
  // The dot-size rows point into this vector, so a rig must not be copied.
  std::vector<int32_t> cells = std::vector<int32_t>(256 * 6, 0);
  ZamhCurveTable curves{};
  std::vector<uint8_t> option;
  CurveRig() {
    curves.plane_count = 8;
    curves.table_count = 1;
    curves.level_count = 256;
    for (int i = 0; i < 8; ++i) {
      curves.planes[i].code = planes.codes[i];
      // The identity curve in 8.8 form: level j reads j x 256. CurvesUnchanged compares with
      // exactly this.
      for (int j = 0; j < 256; ++j) curves.planes[i].curve[j] = j * 256;
    }
    ZamhDotSizeTable& d = curves.tables[0];
    d.components = 3;
    d.full_scale = 4080;
    d.rows = reinterpret_cast<ZamhLevelRow*>(cells.data());
    for (int l = 0; l < 256; ++l)
      for (int c = 0; c < 3; ++c) d.rows[l][c] = l * (c + 2) + c;
    d.volumes[0] = 10;
    d.volumes[1] = 20;
    d.volumes[2] = 30;
  }
  void Values(const std::vector<uint8_t>& v) {
    // The length byte counts the zero after it as well as the values, so 24 values give 25. It is
    // a single byte, which limits a list to 254 values.
    option = {0, static_cast<uint8_t>(v.size() + 1), 0};
    option.insert(option.end(), v.begin(), v.end());
  }
  // An empty option is passed as null, meaning that no values were given. The correction changes
  // the curves in place, so a second call on the same rig starts from the result of the first.
  int32_t Apply(const char* micro = "MX", int32_t inkId = kLevelCurves, int bitForm = 2) {
    const ZamhDotSetRequest r{inkId, option.empty() ? nullptr : option.data(), nullptr, "S9", micro, &planes, 9,
                              bitForm};
    return ZamhApplyDotSet(&curves, &r, pool, access, 256);
  }
  bool CurvesUnchanged() const {
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 256; ++j)
        if (curves.planes[i].curve[j] != j * 256) return false;
    return true;
  }
};

TEST(Mode7DotSet, NothingToDoWithoutValuesOrWithZeros) {
  CurveRig rig;
  EXPECT_EQ(0, rig.Apply());  // no option 514
  rig.Values({0, 0, 0, 0});
  EXPECT_EQ(0, rig.Apply());  // all zero: no table is loaded (there is none)
  EXPECT_TRUE(rig.CurvesUnchanged());
  rig.Values({1, 2});
  EXPECT_EQ(3, rig.Apply());  // values set, dot-set table missing: the accessor's status
  // Values are still set here, but an empty micro text is refused with 6.
  EXPECT_EQ(6, rig.Apply(""));
  // A level-curve id of -1 switches the correction off: it gives 0 although values are set and the
  // dot-set table is missing.
  EXPECT_EQ(0, rig.Apply("MX", -1));
}

TEST(Mode7DotSet, NominalWeightsGiveTheIdentityMap) {
  CurveRig rig;
  rig.tables.PutTable(991, DotSetV2(255, 24));
  // A stored value of 128 means a weight of (128 + 128) x 256 = 0x10000, which is exactly 1, so
  // the corrected amounts equal the nominal ones.
  rig.tables.PutTable(kLevelCurves, LevelCurves(rig.planes, 0, 128, nullptr));
  rig.Values(std::vector<uint8_t>(24, 9));
  ASSERT_EQ(0, rig.Apply("ANY"));  // micro code 255 matches any micro text
  EXPECT_TRUE(rig.CurvesUnchanged());
}

// Each level moves to the nominal level that lays the amount the weighted dots lay there:
// heavier dots move the curve up (until it reaches the last level).
TEST(Mode7DotSet, HeavierDotsMoveTheCurveUp) {
  CurveRig rig;
  rig.tables.PutTable(991, DotSetV2(255, 24));
  // 255 is the largest stored value and gives (255 + 128) x 256 = 0x17F00, about one and a half
  // times the nominal amount.
  rig.tables.PutTable(kLevelCurves, LevelCurves(rig.planes, 0, 255, nullptr));
  rig.Values(std::vector<uint8_t>(24, 9));
  ASSERT_EQ(0, rig.Apply());
  int higher = 0;
  for (int j = 0; j < 256; ++j) {
    // Together with the upper bound this fixes the last entry, since at j = 255 both limits are
    // 65280. Lower levels may rise towards it but must not overtake it or fall back.
    EXPECT_GE(rig.curves.planes[0].curve[j], j * 256) << j;
    EXPECT_LE(rig.curves.planes[0].curve[j], 255 * 256) << j;
    if (j > 0) {
      EXPECT_GE(rig.curves.planes[0].curve[j], rig.curves.planes[0].curve[j - 1]) << j;
    }
    if (rig.curves.planes[0].curve[j] > j * 256) ++higher;
  }
  EXPECT_GT(higher, 100);
}

TEST(Mode7DotSet, SegmentWeightsAreHeldWithinTheirLimits) {
  // Form 1 extrapolated far above (and below) the limits gives the same curves as form 0 at
  // the limits: 0x17F00 = (255 + 128) x 256 and 0x8000 = (0 + 128) x 256.
  struct Row {
    // Two points, (0, 0) and (1, 255), or (10, 0) and (11, 255). At a = 2 the first line reaches
    // 510 and is held at 255; the second reaches -8 x 255 = -2040 and is held at 0.
    int seg[4];
    int formZeroValue;
  } rows[] = {{{0, 0, 1, 255}, 255}, {{10, 0, 11, 255}, 0}};
  for (const Row& r : rows) {
    // Two rigs are needed for every row because the correction overwrites the curves it works on.
    CurveRig seg, flat;
    for (CurveRig* rig : {&seg, &flat}) {
      rig->tables.PutTable(991, DotSetV2(255, 24));
      rig->Values(std::vector<uint8_t>(24, 2));  // averaged value a = 2
    }
    seg.tables.PutTable(kLevelCurves, LevelCurves(seg.planes, 1, 0, r.seg));
    flat.tables.PutTable(kLevelCurves, LevelCurves(flat.planes, 0, r.formZeroValue, nullptr));
    ASSERT_EQ(0, seg.Apply());
    ASSERT_EQ(0, flat.Apply());
    // Guards the comparison below, which would also pass if neither rig had been corrected.
    EXPECT_FALSE(seg.CurvesUnchanged());
    for (int i = 0; i < 8; ++i)
      for (int j = 0; j < 256; ++j) ASSERT_EQ(flat.curves.planes[i].curve[j], seg.curves.planes[i].curve[j]);
  }
}

TEST(Mode7DotSet, VersionOneMicroTexts) {
  {
    CurveRig rig;
    rig.tables.PutTable(991, DotSetV1("OTHER", 0x00, rig.planes));
    rig.tables.PutTable(kLevelCurves, LevelCurves(rig.planes, 0, 255, nullptr));
    rig.Values(std::vector<uint8_t>(24, 5));
    EXPECT_EQ(16, rig.Apply());  // the micro text is not in the list
  }
  {
    CurveRig rig;
    // No level curves are stored in this rig, so the code 255 has to end the work before they are
    // needed.
    rig.tables.PutTable(991, DotSetV1("MX", 255, rig.planes));
    rig.Values(std::vector<uint8_t>(24, 5));
    EXPECT_EQ(0, rig.Apply());  // 255: no correction
    EXPECT_TRUE(rig.CurvesUnchanged());
  }
  {
    CurveRig rig;
    rig.tables.PutTable(991, DotSetV1("MX", 0x00, rig.planes));
    rig.tables.PutTable(kLevelCurves, LevelCurves(rig.planes, 0, 255, nullptr));
    rig.Values(std::vector<uint8_t>(24, 5));
    EXPECT_EQ(0, rig.Apply());
    EXPECT_FALSE(rig.CurvesUnchanged());
    // One value short of 1 x 3 x 8 = 24.
    rig.Values(std::vector<uint8_t>(23, 5));  // the count must be v x n x g
    EXPECT_EQ(16, rig.Apply());
  }
}

TEST(Mode7DotSet, NamedCodesAndPlaneLists) {
  const Bytes list = {2, 3, 'A', 'B', 0, 5, 2, 'C', 0, 9};
  EXPECT_EQ(5, ZamhFindNamedCode(list.data(), list.size(), "AB"));
  EXPECT_EQ(9, ZamhFindNamedCode(list.data(), list.size(), "C"));
  // "A" is the beginning of "AB", but a name has to match in full. 254 is the answer for a name
  // that was not found.
  EXPECT_EQ(254, ZamhFindNamedCode(list.data(), list.size(), "A"));
  // The count and the first entry take exactly 6 bytes, so the second entry lies outside the given
  // size and must not be read, although the list announces two.
  EXPECT_EQ(254, ZamhFindNamedCode(list.data(), 6, "C"));  // cut short
  int32_t count = 0, codes[10], comps[10];
  ASSERT_EQ(0, ZamhDotSetPlaneList(&count, codes, comps, 11, 66));
  EXPECT_EQ(4, count);
  const int32_t expectCodes[4] = {kZamhFreePlane, 1, 2, 3};
  const int32_t expectComps[4] = {3, 6, 6, 3};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(expectCodes[i], codes[i]);
    EXPECT_EQ(expectComps[i], comps[i]);
  }
  ASSERT_EQ(0, ZamhDotSetPlaneList(&count, codes, comps, 2, 1));
  EXPECT_EQ(3, count);
  EXPECT_EQ(1, comps[0]);
  // The two refusals differ: ink set 9 with bit form 34 gives 1, and ink set 29 gives -1.
  EXPECT_EQ(1, ZamhDotSetPlaneList(&count, codes, comps, 9, 34));
  EXPECT_EQ(-1, ZamhDotSetPlaneList(&count, codes, comps, 29, 1));
}

TEST(Mode7DotSet, InkAmountInterpolatesBetweenLevels) {
  std::vector<int32_t> cells(511 * 6, 0);
  ZamhDotSizeTable d{};
  d.components = 2;
  d.rows = reinterpret_cast<ZamhLevelRow*>(cells.data());
  for (int l = 0; l < 511; ++l) {
    d.rows[l][0] = 10 * l;
    // This component falls with the level, so its step is negative and the shift rounds it down:
    // -128 >> 8 is -1, not 0.
    d.rows[l][1] = 1000 - l;
  }
  d.volumes[0] = 3;
  d.volumes[1] = 5;
  // Weights have 16 fraction bits, so these are 1 and one half. Half of the fraction is dropped
  // before the volumes are applied: the first check adds 6400 x 3 and 127616 x 5 to 657280.
  const int32_t w[2] = {0x10000, 0x8000};
  // 256 levels: v = 0x0280 is level 2 and half way to 3.
  // Component 0: 20 + (10 x 128) >> 8 = 25; component 1: 998 + (-128 >> 8) = 997.
  EXPECT_EQ(((25u * 0x10000) >> 8) * 3 + ((997u * 0x8000) >> 8) * 5, ZamhInkAmount(0x0280, &d, w, 256));
  // 511 levels: v >> 7; the last level without fraction.
  EXPECT_EQ(((5100u * 0x10000) >> 8) * 3 + ((490u * 0x8000) >> 8) * 5, ZamhInkAmount(0xFF7F, &d, w, 511));
}

}  // namespace

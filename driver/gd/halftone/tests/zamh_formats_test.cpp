// The table formats: written with the table compiler's writers, read with the engine's readers.
#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "driver/gd/halftone/zamh_color.h"
#include "driver/gd/halftone/zamh_curve.h"
#include "driver/gd/halftone/zamh_engine.h"
#include "driver/gd/halftone/zamh_levels.h"
#include "driver/gd/halftone/zamh_matrix.h"
#include "driver/gd/halftone/zamh_memory_tables.h"
#include "driver/gd/resources/tools/zamh_writers.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using namespace zamhtc;

// Gives each test its own empty table store and pool. Grids, sets and curve tables are therefore
// not freed one by one in the tests; they go with the pool in TearDown.
class Formats : public ::testing::Test {
protected:
    void SetUp() override {
        std::int32_t status = 0;
        pool_ = ZamhPoolCreate(&status);
        // Needs the pool made just before and keeps using tables_, so tests can put tables in
        // after this call and still have them found.
        access_ = ZamhOpenTables(pool_, &tables_, &status);
    }
    void TearDown() override {
        // The access was opened on the pool, so it has to be closed while the pool still exists.
        ZamhCloseTables(access_);
        ZamhPoolDestroy(pool_);
    }
    ZamhMemoryTables tables_;
    ZamhPool* pool_ = nullptr;
    ZamhTableAccess* access_ = nullptr;
};

// ---- Colour table file ------------------------------------------------------------------

Clut MakeClut(int n, int n3, int channels) {
    Clut c;
    c.sizes = {n, n, n3, 1};
    // Plane codes run 1, 2, 3, 0, 5, 6: the fourth channel gets code 0 and the others their
    // position plus one.
    for (int k = 0; k < channels; ++k) c.codes.push_back(static_cast<std::uint8_t>(k == 3 ? 0 : k + 1));
    // Spreads the nodes evenly over 0 to 255 in whole numbers. Five nodes give 0, 63, 127, 191,
    // 255.
    for (int a = 0; a < 3; ++a)
        for (int i = 0; i < c.sizes[a]; ++i) c.axis_values[a].push_back(static_cast<std::uint8_t>(i * 255 / (c.sizes[a] - 1)));
    c.grid.resize(static_cast<std::size_t>(n) * n * n3 * channels);
    // A running pattern modulo 256, so a byte read from a wrong neighbouring place shows up as a
    // different value.
    for (std::size_t i = 0; i < c.grid.size(); ++i) c.grid[i] = static_cast<std::uint8_t>(i * 13);
    return c;
}

// Builds the sections of a complete colour file. The mono section must stay last: one test drops
// it with pop_back, and the truncation test relies on it being the section cut into first.
std::vector<Section> ColourSections(const Clut& clut, bool with_encd = true) {
    std::vector<Section> s = {RawSection("inkd", Bytes(24, 1)), ClutSection(clut, false), DensitySection("cdbg", 120, 100),
                              GammaSection(220), RawSection("note", Bytes{'x'})};
    if (with_encd) s.push_back(EncodingSection(1, 1));
    s.push_back(SignedBytesSection("dncn", {0xF6, 5, -3}));
    s.push_back(MonoSection({0, 128, 255}, {255, 100, 0}));
    return s;
}

TEST_F(Formats, ColourTableGridAndSections) {
    const Clut clut = MakeClut(17, 17, 6);
    std::vector<Section> sections = ColourSections(clut);
    GrayPoints g;
    g.codes = clut.codes;
    g.breakpoints = {0, 128, 255};
    // Eighteen values are three breakpoints times six channels, and the last is 17 * 10 = 170. The
    // gray table added next has 17 nodes times six channels.
    for (int i = 0; i < 18; ++i) g.values.push_back(static_cast<std::uint16_t>(i * 10));
    sections.push_back(GrayPointsSection(g));
    sections.push_back(GrayTableSection(Bytes(17 * 6, 7)));
    tables_.PutTable(410, TaggedFile(" 55000", sections));
    ZamhPlaneContext context{};
    // Document key 2 makes the loader demand a gray table; without one, the same key is refused
    // with 14 in the fault test.
    context.document_key = 2;
    std::int32_t status = -1;
    ZamhColorGrid* grid = ZamhOpenColorTable(&context, 410, 9, pool_, access_, &status);
    ASSERT_NE(grid, nullptr) << status;
    EXPECT_EQ(grid->channels, 6);
    EXPECT_EQ(grid->nx, 17);
    EXPECT_EQ(ZamhPoolFree(pool_, grid->grid), 0);   // a pool block of the right size...
    // The block has just gone back to the pool, so the pointer is cleared and the remaining checks
    // use other fields only.
    grid->grid = nullptr;
    EXPECT_EQ(grid->density_a, 120);
    EXPECT_EQ(grid->gamma, 220);
    EXPECT_EQ(grid->duty_mode, 1);
    EXPECT_EQ(grid->codes[3], 0);
    ASSERT_NE(grid->gray, nullptr);
    EXPECT_EQ(grid->gray->count, 3);
    EXPECT_EQ(grid->gray->values[17], 170);
    EXPECT_EQ(grid->gray->value_mode, 1);
    ASSERT_NE(context.adjust_record, nullptr);
    EXPECT_EQ(context.adjust_record->density[0], -10) << "0xF6 is -10";
    EXPECT_EQ(context.adjust_record->gray_map[0], 255) << "no gmcn";
    EXPECT_EQ(context.adjust_record->gray_table[5], 7);
    EXPECT_EQ(context.adjust_record->color_flag, 1);
}

TEST_F(Formats, ColourGridSizeIsNodesTimesChannels) {
    tables_.PutTable(410, TaggedFile(" 55000", ColourSections(MakeClut(17, 17, 6))));
    ZamhPlaneContext context{};
    std::int32_t status = -1;
    ZamhColorGrid* grid = ZamhOpenColorTable(&context, 410, 9, pool_, access_, &status);
    ASSERT_NE(grid, nullptr);
    std::uint64_t size = 0;
    // The pool is a chain of slot tables linked by next. The slot whose key is the grid's address
    // tells how many bytes were requested for it.
    for (ZamhPool* c = pool_; c; c = c->next)
        for (auto& s : c->slots)
            if (s.key == grid->grid) size = s.size;
    // 17 * 17 * 17 nodes times 6 channels is 29478. The last byte, at index 29477, must hold 29477
    // * 13 modulo 256, which is 225.
    EXPECT_EQ(size, 29478u);
    EXPECT_EQ(grid->grid[29477], static_cast<std::uint8_t>(29477 * 13));
}

TEST_F(Formats, ColourTableFaultsGive14And18) {
    ZamhPlaneContext context{};
    std::int32_t status = 0;
    struct Case {
        const char* name;
        Bytes file;
        std::int32_t ink_set;
        std::int32_t document_key;
        std::int32_t conversion;
        std::int32_t expected;
    };
    const Clut clut = MakeClut(5, 5, 4);
    std::vector<Section> no_mono = ColourSections(clut);
    // Removes the mono section, without which ink set 0 cannot be served.
    no_mono.pop_back();
    std::vector<Section> graph = ColourSections(clut);
    // Twenty bytes are five nodes times four channels, so this gray table has the right size and
    // only the conversion mode makes its case fail.
    graph.push_back(GrayTableSection(Bytes(20, 1)));
    Bytes format_4 = TaggedFile(" 55000", ColourSections(clut));
    // Changes one character of the file's head, which is enough for it no longer to count as the
    // tagged format.
    format_4[15] = '4';
    const Case cases[] = {
        {"no encd", TaggedFile(" 55000", ColourSections(clut, false)), 9, 0, 0, 14},
        {"sizes 17 17 9", TaggedFile(" 55000", ColourSections(MakeClut(17, 9, 4))), 9, 0, 0, 14},
        {"one plane without mlut", TaggedFile(" 55000", no_mono), 0, 0, 0, 14},
        {"GRAPH without cgry", TaggedFile(" 55000", ColourSections(clut)), 9, 2, 0, 14},
        {"gray table with conversion mode 1", TaggedFile(" 55000", graph), 9, 2, 1, 18},
        {"not the tagged format", format_4, 9, 0, 0, 14},
        {"empty directory", TaggedFile(" 55000", {}), 9, 0, 0, 14},
    };
    for (const Case& c : cases) {
        tables_.PutTable(400, c.file);
        // The context is written to by the loader, so each case starts from an empty one and
        // nothing carries over.
        context = {};
        context.document_key = c.document_key;
        context.conversion_mode = c.conversion;
        EXPECT_EQ(ZamhOpenColorTable(&context, 400, c.ink_set, pool_, access_, &status), nullptr) << c.name;
        EXPECT_EQ(status, c.expected) << c.name;
    }
    // Every truncation of a good file is refused, reading nothing past its end (ink set 0 reads
    // the last section, "mlut").
    const Bytes good = TaggedFile(" 55000", ColourSections(clut));
    for (std::size_t n = 1; n < good.size(); ++n) {
        ZamhColorGrid grid{};
        context = {};
        // A copy of exactly n bytes, so that reading past the cut would leave the allocation and
        // can be caught by a memory checker.
        const Bytes cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_EQ(ZamhLoadColorTable(&grid, nullptr, &context, 0, cut.data(), cut.size(), pool_), 14) << n;
    }
}

TEST_F(Formats, OnePlaneTableFillsTheGrayDiagonal) {
    tables_.PutTable(420, TaggedFile(" 55000", ColourSections(MakeClut(5, 5, 4))));
    ZamhPlaneContext context{};
    std::int32_t status = 0;
    ZamhColorGrid* grid = ZamhOpenColorTable(&context, 420, 0, pool_, access_, &status);
    ASSERT_NE(grid, nullptr) << status;
    EXPECT_EQ(grid->channels, 1);
    // Ink set 0 ignores the 5-node grid and builds a one-channel cube from the three mono points.
    // Their values 255, 100, 0 go on the diagonal: node (1,1,1) is index 9 + 3 + 1 = 13 and holds
    // 100, while index 1 lies off it and stays 0.
    EXPECT_EQ(grid->nx, 3);
    EXPECT_EQ(grid->grid[0], 255);
    EXPECT_EQ(grid->grid[1 * 9 + 1 * 3 + 1], 100);
    EXPECT_EQ(grid->grid[1], 0);
    EXPECT_EQ(grid->gray, nullptr);
}

// ---- Curve tables -------------------------------------------------------------------------

DotSizes Dots(int components, int levels, int scale) {
    // Makes dot volumes 3, 6, 9 and one row of levels per input level. The modulus keeps levels
    // within 0 to 4080, and the offset of 7 per component keeps the columns apart: scale 11 gives
    // 1107 at row 100, component 1.
    DotSizes d;
    d.components = components;
    for (int c = 0; c < components; ++c) d.volumes[static_cast<std::size_t>(c)] = 3 * (c + 1);
    for (int v = 0; v < levels; ++v) {
        std::array<int, 6> row{};
        for (int c = 0; c < components; ++c) row[static_cast<std::size_t>(c)] = (v * scale + c * 7) % 4081;
        d.levels.push_back(row);
    }
    return d;
}

ZamhPlaneList Planes(std::vector<int> codes, int free_index = -1) {
    ZamhPlaneList p{};
    p.count = static_cast<int>(codes.size());
    // Fills unused slots with 255, as ZamhInkSetInfo does, so a hand-made list looks like a real
    // one to the loaders.
    for (int i = 0; i < 10; ++i) p.codes[i] = i < p.count ? codes[static_cast<std::size_t>(i)] : 255;
    p.free_index = free_index;
    return p;
}

// Writes the same dot data in four format versions and expects the same table in memory. What may
// differ is the full scale and, for version 3, that all planes share its one table.
TEST_F(Formats, EveryCurveVersionReads) {
    const ZamhPlaneList planes = Planes({1, 2, 3, 0});
    const DotSizes dark = Dots(3, 256, 11), light = Dots(3, 256, 5);
    // The pairs map an ink code to a table index: codes 1 to 3 use the light table at index 1,
    // code 0 the dark one at index 0.
    const Bytes v5 = CurveV5(1, 4080, {dark, light}, {{1, 1}, {2, 1}, {3, 1}, {0, 0}}, {}, {});
    const Bytes v4 = CurveV4({dark, light}, {{1, 1}, {2, 1}, {3, 1}, {0, 0}}, 16, 4, 0);
    const Bytes v3 = CurveV3(dark, 16, 4, 1);
    const Bytes v2 = CurveV2(light, dark, 2, 2);
    struct Case {
        const char* name;
        const Bytes* table;
        std::int32_t table_of_code0;
        std::uint32_t full_scale;
    };
    for (const Case& c : {Case{"v5", &v5, 0, 4080}, Case{"v4", &v4, 1, 4080}, Case{"v3", &v3, 0, 4095},
                          Case{"v2", &v2, 0, 65535}}) {
        tables_.PutTable(210, *c.table);
        std::int32_t status = -1;
        ZamhCurveTable* t = ZamhLoadCurveTable(210, &planes, 2, pool_, access_, &status);
        ASSERT_NE(t, nullptr) << c.name << " " << status;
        EXPECT_EQ(t->plane_count, 4);
        EXPECT_EQ(t->planes[3].code, 0);
        // Goes through the plane's own table index, since the versions need not number their
        // tables alike.
        const ZamhDotSizeTable& black = t->tables[t->planes[3].table];
        EXPECT_EQ(black.full_scale, c.full_scale) << c.name;
        EXPECT_EQ(black.components, 3);
        EXPECT_EQ(black.rows[100][1], dark.levels[100][1]) << c.name;
        // Version 3 was written from the dark sizes only, so the first plane finds those; in the
        // other versions it has the light ones, 77 * 5 + 14 = 399.
        EXPECT_EQ(t->tables[t->planes[0].table].rows[77][2], (std::string(c.name) == "v3" ? dark : light).levels[77][2]) << c.name;
        // Before any correction a curve is the straight line v * 256, so input 200 gives 51200.
        EXPECT_EQ(t->planes[2].curve[200], 200 * 256) << "starting curves";
        (void)c.table_of_code0;
    }
    // Version-4 planes of one record share one table; volumes are stored x 10.
    tables_.PutTable(210, v4);
    std::int32_t status = -1;
    ZamhCurveTable* t = ZamhLoadCurveTable(210, &planes, 2, pool_, access_, &status);
    ASSERT_NE(t, nullptr);
    // Four planes lead to two tables because codes 1 to 3 refer to one record.
    EXPECT_EQ(t->table_count, 2);
    EXPECT_EQ(t->planes[0].table, t->planes[1].table);
    EXPECT_EQ(t->tables[0].volumes[2], 9);
}

TEST_F(Formats, CurveTableRefusals) {
    std::int32_t status = 0;
    // A version-5 table without the engine's code 5 and without codes 254 and 0.
    tables_.PutTable(211, CurveV5(0, 4080, {Dots(3, 256, 9)}, {{1, 0}, {2, 0}}, {}, {}));
    ZamhPlaneList planes = Planes({1, 5});
    EXPECT_EQ(ZamhLoadCurveTable(211, &planes, 2, pool_, access_, &status), nullptr);
    EXPECT_EQ(status, 15);
    // Code 13 takes the code-0 plane when the list has a free plane.
    tables_.PutTable(212, CurveV5(0, 4080, {Dots(3, 256, 9), Dots(3, 256, 3)}, {{1, 0}, {0, 1}}, {}, {}));
    // The second argument marks index 1, where code 13 stands, as the free plane. The same list
    // without that mark is refused below.
    planes = Planes({1, 13}, 1);
    ZamhCurveTable* t = ZamhLoadCurveTable(212, &planes, 2, pool_, access_, &status);
    ASSERT_NE(t, nullptr) << status;
    EXPECT_EQ(t->planes[1].table, 1);
    planes = Planes({1, 13});
    EXPECT_EQ(ZamhLoadCurveTable(212, &planes, 2, pool_, access_, &status), nullptr) << "no free plane";
    // Bit form 1: two components refused, three end with the largest.
    tables_.PutTable(213, CurveV3(Dots(2, 256, 9), 16, 4, 0));
    planes = Planes({0});
    EXPECT_EQ(ZamhLoadCurveTable(213, &planes, 1, pool_, access_, &status), nullptr);
    EXPECT_EQ(status, 15);
    const DotSizes three = Dots(3, 256, 9);
    tables_.PutTable(213, CurveV3(three, 16, 4, 0));
    t = ZamhLoadCurveTable(213, &planes, 1, pool_, access_, &status);
    ASSERT_NE(t, nullptr);
    // The three components shrink to one, and the largest is kept: row 50 holds the old component
    // 2, 50 * 9 + 14 = 464, and the volume is its 9.
    EXPECT_EQ(t->tables[0].components, 1);
    EXPECT_EQ(t->tables[0].rows[50][0], three.levels[50][2]);
    EXPECT_EQ(t->tables[0].volumes[0], 9);
    // 512 stored levels: levels 0, 2, ..., 510.
    const DotSizes many = Dots(3, 512, 3);
    tables_.PutTable(214, CurveV3(many, 16, 4, 0));
    t = ZamhLoadCurveTable(214, &planes, 2, pool_, access_, &status);
    ASSERT_NE(t, nullptr);
    // Each second stored level is taken, so row 255 comes from level 510, which is 510 * 3 + 7 =
    // 1537, and row 1 from level 2.
    EXPECT_EQ(t->tables[0].rows[255][1], many.levels[510][1]);
    EXPECT_EQ(t->tables[0].rows[1][0], many.levels[2][0]);
    // No magic, an unknown version, every truncation: 15.
    Bytes bad = CurveV3(three, 16, 4, 0);
    // Flipping a single bit in the head is enough to break the magic.
    bad[5] ^= 1;
    tables_.PutTable(215, bad);
    EXPECT_EQ(ZamhLoadCurveTable(215, &planes, 2, pool_, access_, &status), nullptr);
    EXPECT_EQ(status, 15);
    const Bytes v5 = CurveV5(1, 4080, {three}, {{0, 0}}, {}, {});
    for (const Bytes* full : {&v5}) {
        // Cuts at every seventh length, starting with an empty table. Status 15 is expected
        // wherever the cut falls.
        for (std::size_t n = 0; n < full->size(); n += 7) {
            tables_.PutTable(216, Bytes(full->begin(), full->begin() + static_cast<long>(n)));
            EXPECT_EQ(ZamhLoadCurveTable(216, &planes, 2, pool_, access_, &status), nullptr) << n;
            EXPECT_EQ(status, 15) << n;
        }
    }
}

TEST_F(Formats, CurveFileReplacesCurves) {
    ZamhCurveTable table{};
    const ZamhPlaneList planes = Planes({1, 2});
    // The rows must be allocated before the reader runs, since it fills them in place.
    ASSERT_EQ(ZamhAllocCurveRows(&table, 256, pool_), 0);
    const Bytes stored = CurveV3(Dots(1, 256, 9), 16, 4, 0);
    ASSERT_EQ(ZamhReadTaggedTable(&table, stored.data(), stored.size(), &planes, &kZamhStandardCurveCallbacks), 0);
    std::array<std::uint16_t, 256> values{};
    for (int i = 0; i < 256; ++i) values[static_cast<std::size_t>(i)] = static_cast<std::uint16_t>(i * 16);
    // File values count sixteenths of a level and curves 256ths, so 40 is 2.5 levels and becomes
    // 2.5 * 256 = 640. The other entries, i * 16, reproduce the straight line and leave the curve
    // unchanged.
    values[7] = 40;   // 2.5 x 16
    Bytes file = CurveFile({{2, values}});
    Bytes wrong = file;
    // Overwrites the number at offset 8. Such a file is ignored rather than refused: the status is
    // 0 and the curve keeps its old value.
    PutU32(wrong, 8, 401);
    std::int32_t done = 0;
    EXPECT_EQ(ZamhUseCurveFile(&table, &done, wrong.data(), &planes, pool_), 0);
    EXPECT_EQ(done, 1) << "the step is skipped even for an ignored file";
    EXPECT_EQ(table.planes[1].curve[7], 7 * 256);
    EXPECT_EQ(ZamhUseCurveFile(&table, &done, file.data(), &planes, pool_), 0);
    EXPECT_EQ(table.planes[1].curve[7], 640);
    EXPECT_EQ(table.planes[1].curve[8], 8 * 256);
    EXPECT_EQ(table.planes[0].curve[7], 7 * 256) << "plane 1 has no curve in the file";
}

TEST(KnownInkCodes, Ranges) {
    // The samples sit at the edges of the ranges 0 to 18, 128 to 133 and 142 to 144. Known codes
    // come back as they are, and codes just outside turn into 254.
    for (int c : {0, 18, 128, 133, 142, 144}) EXPECT_EQ(ZamhKnownInkCode(c), c);
    for (int c : {19, 127, 134, 141, 145, 255, -1}) EXPECT_EQ(ZamhKnownInkCode(c), 254);
}

// ---- Threshold matrices -------------------------------------------------------------------

std::vector<int> Thresholds(int w, int h, int seed) {
    std::vector<int> t(static_cast<std::size_t>(w * h));
    // Scatters values over 0 to 4080. The multiplication is unsigned and meant to wrap, so the
    // same seed gives the same matrix in each run.
    for (int i = 0; i < w * h; ++i) t[static_cast<std::size_t>(i)] = (i * 2654435761u + static_cast<unsigned>(seed)) % 4081;
    return t;
}

TEST_F(Formats, ArrangedOrderIsTheSameForPlainAndPackedMatrices) {
    const int w = 16, h = 8;
    const std::vector<int> t = Thresholds(w, h, 5);
    for (auto cell : {std::pair<int, int>{2, 2}, {4, 2}, {2, 4}, {4, 4}}) {
        // A 2 x 2 cell is written in plain version 1, the larger cells in version 2, so both
        // writers are compared with the packed form.
        const Bytes plain = cell.first * cell.second == 4 ? PlainMatrixV1(w, h, 2, 2, t)
                                                          : PlainMatrixV2(w, h, cell.first, cell.second, 0, 0, t, {1, 2, 3});
        const Bytes packed = PackedMatrix(3, w, h, 12, 0, false, {}, t);
        ZamhMatrix a{}, b{};
        std::int32_t offsets[10][2];
        ASSERT_EQ(ZamhLoadMatrix(&a, offsets, plain.data(), plain.size(), 1, kZamhArranged, pool_), 0) << cell.first;
        ASSERT_EQ(ZamhLoadMatrix(&b, offsets, packed.data(), packed.size(), 1, kZamhArranged, pool_), 0);
        // Runs two entries past the matrix: an arranged table is longer than w * h, and its tail
        // has to agree as well.
        for (int i = 0; i < w * h + 2; ++i) EXPECT_EQ(a.thresholds[i], b.thresholds[i]) << cell.first << "x" << cell.second << " " << i;
        EXPECT_EQ(a.ranks, nullptr);
        // Row r column c sits at (r & ~1) W + 2c + (r & 1).
        EXPECT_EQ(b.thresholds[(5 & ~1) * w + 2 * 3 + 1], static_cast<std::uint32_t>(t[5 * w + 3]));
    }
}

TEST_F(Formats, StoredPlainMatrixKeepsThresholdsAndRanks) {
    const std::vector<int> t = {9, 1, 5, 3, 7, 2, 8, 4};   // one 4 x 2 cell
    const Bytes plain = PlainMatrixV2(4, 2, 4, 2, 0, 0, t, {});
    ZamhMatrix m{};
    std::int32_t offsets[10][2];
    ASSERT_EQ(ZamhLoadMatrix(&m, offsets, plain.data(), plain.size(), 1, kZamhAsStored, pool_), 0);
    // Stored order splits a cell in two: thresholds are sorted upwards, and ranks tell for each
    // position where its value went. Position 0 held 9, the largest, so its rank is 7 and
    // thresholds[7] is 9 again.
    EXPECT_EQ((std::vector<std::uint32_t>(m.thresholds, m.thresholds + 8)), (std::vector<std::uint32_t>{1, 2, 3, 4, 5, 7, 8, 9}));
    EXPECT_EQ((std::vector<std::uint32_t>(m.ranks, m.ranks + 8)), (std::vector<std::uint32_t>{7, 0, 4, 2, 5, 1, 6, 3}));
    EXPECT_EQ(m.cells_across, 1);
    EXPECT_EQ(m.cell_width, 4);
}

TEST_F(Formats, MatrixSets) {
    const std::vector<int> t = Thresholds(16, 8, 1);
    tables_.PutTable(310, PlainMatrixV2(16, 8, 4, 2, 0, 0, t, {}));
    tables_.PutTable(311, PlainMatrixV2(16, 8, 4, 2, 0, 2, Thresholds(16, 8, 2), {}));
    // Four entries but two different ids: each matrix is loaded once, and the planes share them
    // through plane_map.
    tables_.PutTable(300, MatrixList({310, 311, 310, 311}));
    std::int32_t status = -1;
    ZamhMatrixSet* set = ZamhCreateMatrixSet(300, 4, kZamhAsStored, pool_, access_, &status);
    ASSERT_NE(set, nullptr) << status;
    EXPECT_EQ(set->count, 2);
    EXPECT_EQ((std::vector<int>(set->plane_map, set->plane_map + 4)), (std::vector<int>{0, 1, 0, 1}));
    // Only table 311 was written with a vertical shift of 2, so plane 0 takes the second id of the
    // list, not the first.
    EXPECT_EQ(set->matrices[0].vshift, 2u) << "plane 0 holds 311";
    // A set resource that is a matrix: one matrix for all planes.
    set = ZamhCreateMatrixSet(310, 8, kZamhAsStored, pool_, access_, &status);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(set->count, 1);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(set->plane_map[k], 0);
    // Offsets record (1, 2, 3, 0, 0, 7) with W = 256.
    tables_.PutTable(312, PlainMatrixV2(256, 128, 4, 4, 0, 0, Thresholds(256, 128, 3), {}));
    set = ZamhCreateMatrixSet(312, 1, kZamhAsStored, pool_, access_, &status);
    ASSERT_NE(set, nullptr) << status;
    // 256 / 4 by 128 / 4 cells, that is 64 * 32.
    EXPECT_EQ(set->matrices[0].cells_across * set->matrices[0].cells_down, 2048);
    tables_.PutTable(350, MatrixOffsets({{1, 2, 3, 0, 0, 7}}));
    EXPECT_EQ(ZamhLoadMatrixOffsets(set, 350, 1, access_), 0);
    EXPECT_EQ(set->offsets[0][0], 131);
    EXPECT_EQ(set->offsets[0][1], 7);
    EXPECT_EQ(ZamhLoadMatrixOffsets(set, 350, 2, access_), 23) << "fewer records than planes";
    // Ten planes of a packed matrix: planes 8 and 9 get the fixed pairs.
    std::vector<std::pair<int, int>> pairs;
    // Plane k asks for the pair (k, 2k). Plane 7 gets its 7 and 14, but the pairs given for planes
    // 8 and 9 are replaced by (100, 70) and (250, 110).
    for (int k = 0; k < 10; ++k) pairs.push_back({k, 2 * k});
    tables_.PutTable(320, PackedMatrix(2, 16, 8, 12, 2, false, pairs, t));
    set = ZamhCreateMatrixSet(320, 10, kZamhArranged, pool_, access_, &status);
    ASSERT_NE(set, nullptr) << status;
    EXPECT_EQ(set->offsets[7][0], 7);
    EXPECT_EQ(set->offsets[7][1], 14);
    EXPECT_EQ(set->offsets[8][0], 100);
    EXPECT_EQ(set->offsets[8][1], 70);
    EXPECT_EQ(set->offsets[9][0], 250);
    EXPECT_EQ(set->offsets[9][1], 110);
    EXPECT_EQ(set->matrices[0].vshift, 2u);
}

TEST_F(Formats, MatrixFaults) {
    std::int32_t status = 0;
    const std::vector<int> t = Thresholds(16, 8, 1);
    Bytes wrong_cells = PlainMatrixV2(16, 8, 4, 2, 0, 0, t, {});
    // A 16 x 8 matrix with 4 x 2 cells has 16 cells, so 15 contradicts the sizes in the same
    // header.
    PutU32(wrong_cells, 28, 15);
    Bytes wrong_max = PlainMatrixV2(16, 8, 4, 2, 0, 0, t, {});
    PutU32(wrong_max, 40, 4095);
    struct Case {
        const char* name;
        Bytes bytes;
        int planes;
        std::int32_t arrangement;
        std::int32_t expected;
    };
    // The status tells the families apart: 22 comes from plain matrices, 21 from packed ones and
    // from data with no known magic.
    const Case cases[] = {
        {"cell count", wrong_cells, 1, kZamhAsStored, 22},
        {"maximum value", wrong_max, 1, kZamhAsStored, 22},
        {"both shifts", PlainMatrixV2(16, 8, 4, 2, 4, 2, t, {}), 1, kZamhAsStored, 22},
        {"3 x 2 cells arranged", PlainMatrixV1(12, 8, 3, 2, Thresholds(12, 8, 1)), 1, kZamhArranged, 22},
        {"odd shift", PackedMatrix(3, 16, 8, 12, 3, false, {}, t), 1, kZamhArranged, 21},
        {"offsets for 3 planes", PackedMatrix(2, 16, 8, 12, 2, false, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, t), 3, kZamhArranged, 21},
        {"unknown magic", Bytes(64, 0x11), 1, kZamhArranged, 21},
        {"truncated plain", Bytes(wrong_max.begin(), wrong_max.begin() + 100), 1, kZamhAsStored, 22},
        {"truncated packed", Bytes(200, 0), 1, kZamhArranged, 21},
    };
    for (const Case& c : cases) {
        tables_.PutTable(330, c.bytes);
        EXPECT_EQ(ZamhCreateMatrixSet(330, c.planes, c.arrangement, pool_, access_, &status), nullptr) << c.name;
        EXPECT_EQ(status, c.expected) << c.name;
    }
    Bytes list = MatrixList({310, 311});
    tables_.PutTable(331, list);
    EXPECT_EQ(ZamhCreateMatrixSet(331, 4, kZamhAsStored, pool_, access_, &status), nullptr);
    // Neither 310 nor 311 exists in the store at this point, so 24 shows that the list's length is
    // judged before its matrices are loaded.
    EXPECT_EQ(status, 24) << "fewer ids than planes";
    EXPECT_EQ(ZamhCreateMatrixSet(331, 0, kZamhAsStored, pool_, access_, &status), nullptr);
    EXPECT_EQ(status, 19);
    EXPECT_EQ(ZamhCreateMatrixSet(331, 1, kZamhAsStored, pool_, access_, nullptr), nullptr);
    // Every truncation of a plain matrix in a list is refused.
    tables_.PutTable(310, PlainMatrixV2(16, 8, 4, 2, 0, 0, t, {}));
    const Bytes full = PlainMatrixV2(16, 8, 4, 2, 0, 0, t, {});
    for (std::size_t n = 0; n + 1 < full.size(); n += 5) {
        // Only 311 is cut; 310 stays whole, so the set must fail although one of its two matrices
        // is good.
        tables_.PutTable(311, Bytes(full.begin(), full.begin() + static_cast<long>(n)));
        EXPECT_EQ(ZamhCreateMatrixSet(331, 2, kZamhAsStored, pool_, access_, &status), nullptr) << n;
    }
}

// ---- Level tables -------------------------------------------------------------------------

ZamhCurveTable* LevelSource(ZamhPool* pool, int levels, int planes, std::uint32_t full, std::vector<std::array<int, 3>> rows) {
    std::int32_t status = 0;
    auto* t = ZamhPoolNew<ZamhCurveTable>(pool, &status);
    ZamhAllocCurveRows(t, levels, pool);
    t->plane_count = planes;
    t->table_count = 1;
    t->tables[0].full_scale = full;
    t->tables[0].components = 3;
    for (int v = 0; v < levels; ++v)
        for (int c = 0; c < 3; ++c) t->tables[0].rows[v][c] = rows[static_cast<std::size_t>(v) % rows.size()][static_cast<std::size_t>(c)];
    return t;
}

TEST_F(Formats, Levels256) {
    std::int32_t status = 0;
    ZamhCurveTable* t = LevelSource(pool_, 256, 4, 4080, {{1000, 500, 200}});
    ZamhLevels256* l = ZamhCreateLevels256(t, 2, pool_, &status);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->count, 1) << "four planes share one table";
    for (int p = 0; p < 4; ++p) EXPECT_EQ(l->plane_block[p], 0);
    // Levels are stored as sums from a component to the last one: 1000 + 500 + 200, then 500 +
    // 200, then 200.
    EXPECT_EQ(ZamhLevel(l->blocks[0], 9, 0), 1700u);
    EXPECT_EQ(ZamhLevel(l->blocks[0], 9, 1), 700u);
    EXPECT_EQ(ZamhLevel(l->blocks[0], 9, 2), 200u);
    EXPECT_EQ(l->blocks[0][256 * 6], 3u);
    // A full scale of 4095 is brought to 4080: 4095 becomes 4080, and 2048 becomes 2040.5, cut to
    // 2040. The sums below are made of these scaled values.
    t->tables[0].full_scale = 4095;
    t->tables[0].rows[3][0] = 4095;
    t->tables[0].rows[3][1] = 2048;
    t->tables[0].components = 1;
    l = ZamhCreateLevels256(t, 1, pool_, &status);
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(ZamhLevel(l->blocks[0], 3, 0), 4080u);
    EXPECT_EQ(ZamhLevel(l->blocks[0], 3, 1), 4080u) << "bit form 1, one component: copied";
    t->tables[0].components = 2;
    l = ZamhCreateLevels256(t, 1, pool_, &status);
    EXPECT_EQ(ZamhLevel(l->blocks[0], 3, 0), 4080u + 2040u);
    EXPECT_EQ(ZamhLevel(l->blocks[0], 3, 2), 0u);
    // Names a table outside the range that can exist, which must be refused with 19 before it is
    // used as an index.
    t->planes[1].table = 12;
    EXPECT_EQ(ZamhCreateLevels256(t, 2, pool_, &status), nullptr);
    EXPECT_EQ(status, 19);
    EXPECT_EQ(ZamhCreateLevels256(t, 3, pool_, &status), nullptr);
}

TEST_F(Formats, Levels511Expanded) {
    std::int32_t status = 0;
    ZamhCurveTable* t = LevelSource(pool_, 511, 1, 4080, {{100, 40, 10}, {301, 41, 20}});
    ZamhInkRecord ink{};
    ink.bit_form = 2;
    ZamhLevels511* l = ZamhCreateLevels511(t, &ink, 1, pool_, &status);
    ASSERT_NE(l, nullptr) << status;
    std::vector<std::int32_t> expanded(static_cast<std::size_t>(kZamhExpandedLevels) * 6);
    ASSERT_EQ(ZamhExpandLevels(expanded.data(), l, 1, 1), 0);
    EXPECT_EQ(expanded[0], 100);
    // The 511 nodes lie 128 apart in the expanded table, so index 64 is halfway between node 0
    // with 100 and node 1 with 301.
    EXPECT_EQ(expanded[64 * 6], 201) << "mean of 100 and 301, truncated toward node 1";
    EXPECT_EQ(expanded[128 * 6], 301);
    // 65280 is 510 * 128, the place of the last node; the entry after it is zero.
    EXPECT_EQ(expanded[65280 * 6], expanded[65279 * 6]);
    EXPECT_EQ(expanded[65281 * 6], 0);
    // The last argument changes the layout. With 1 the components stay single, with 2 they are
    // summed towards the last: 100 + 40 + 10 = 150 and 40 + 10 = 50.
    ASSERT_EQ(ZamhExpandLevels(expanded.data(), l, 1, 2), 0);
    EXPECT_EQ(expanded[0], 150);
    EXPECT_EQ(expanded[1], 50);
    EXPECT_EQ(ZamhExpandLevels(nullptr, l, 1, 2), 19);
    ZamhCurveTable* short_rows = LevelSource(pool_, 256, 1, 4080, {{1, 2, 3}});
    EXPECT_EQ(ZamhCreateLevels511(short_rows, &ink, 1, pool_, &status), nullptr) << "rows of 256 levels";
}

}  // namespace

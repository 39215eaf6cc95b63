// The page geometry of the current-settings window's layout picture on the KV470 model: user
// papers measured in both units, the turning rule of each rectangle, and the margin rules
// (second margin set, symmetric margins, a page turned half way round, the output paper's
// borderless sides).
#include <gtest/gtest.h>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/modeldata/CfgDatOps.h"
#include "driver/ui/sheets/PageGeometry.h"

namespace kv::driverui::test {
namespace {

// Runs the page geometry on a model whose data file the tests can patch byte by byte. SetUp calls
// Build, which makes the driver data from the world w and puts the settings the tests vary into a
// plain portrait state. A test then picks a paper with Select, sets flag bits through D() and
// compares the rectangles that ComputePageGeometry returns. After patching the file in the margin
// test, Build has to run again, and Select after it, because Build replaces the data object and
// with it the earlier choices.
class PageGeometryOnModel : public ::testing::Test {
protected:
    void SetUp() override { Build(); }
    DriverDevMode& D() { return *data->GetDevModeBlock(); }
    // Gives each test the same start: portrait, layout 1 and the tested flag bits cleared, so that
    // a rectangle changes just by what the test sets. The assertion inside ends this function
    // alone, so callers that go on to use the data wrap the call in ASSERT_NO_FATAL_FAILURE.
    void Build() {
        data = w.Make();
        // D() dereferences data, so a failed Make has to stop here.
        ASSERT_TRUE(data);
        // As the tests below use them, 0x4 expands a borderless page, and 0x100 turns it half way
        // round unless 0x800 is set too.
        D().dwStateFlags456 &= ~(0x4u | 0x100u | 0x800u);
        // Bit 0x1 takes away the top and bottom margins, bit 0x8 the side margins.
        D().dwStateFlags468 &= ~(0x1u | 0x8u);
        D().dwPaperFlags888 &= ~(0x1u | 0x2u);
        D().dmOrientation = 1;
        D().wLayout = 1;
    }
    std::vector<std::uint8_t>& File() { return w.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"]; }
    // Built anew on each call from the file's current bytes.
    ModelFileLayout Layout() { return ModelFileLayout(File()); }
    // Paper 0's margin-set numbers (bytes 28, 30, 32) and margin entries 1 and 0.
    void PatchPaper0(std::uint16_t n28, std::uint16_t n30, std::uint16_t n32, const std::array<std::int32_t, 4>& entry1,
                     const std::array<std::int32_t, 4>& entry0) {
        // Entries 0 and 1 are overwritten below; with fewer entries the writes would land behind
        // the margin table.
        ASSERT_GE(Layout().Count(modeldata::dat_header::kTrimCount), 2u);
        modeldata::StoreU16(&File()[Layout().Paper(0) + 0x1C], n28);
        modeldata::StoreU16(&File()[Layout().Paper(0) + 0x1E], n30);
        modeldata::StoreU16(&File()[Layout().Paper(0) + 0x20], n32);
        // The margin table starts right behind the last paper record, so its offset depends on the
        // number of papers.
        const std::size_t trims = Layout().Paper(0) + Layout().Count(modeldata::dat_header::kPaperCount) * modeldata::kPaperSize;
        // Four 32-bit values per entry; entry 1 lies kTrimSize bytes after entry 0.
        for (int k = 0; k < 4; ++k) {
            modeldata::StoreU32(&File()[trims + modeldata::kTrimSize + 4 * k], static_cast<std::uint32_t>(entry1[k]));
            modeldata::StoreU32(&File()[trims + 4 * k], static_cast<std::uint32_t>(entry0[k]));
        }
    }
    // Sets both paper fields to the same code so that they cannot name different papers.
    void Select(int code) {
        D().wPaperCode = static_cast<std::uint16_t>(code);
        D().dmPaperSize = static_cast<std::int16_t>(code);
    }
    // A model paper that has margins on both sides (A4, code 9, in the KV470's table).
    static constexpr int kA4 = 9;
    // Declared before data, so it is destroyed after the data made from it.
    EngineWorld w;
    std::unique_ptr<CData> data;
};

TEST_F(PageGeometryOnModel, UserPapersMeasureInBothUnits) {
    struct Case { const char16_t* name; std::uint32_t width, height; std::int16_t unit; std::int32_t w360, h360; };
    // Unit 1 counts tenths of a millimetre and unit 0 hundredths of an inch; results are in 1/360
    // inch. 2100 x 360 / 254 = 2976.4 gives 2976, and 850 x 360 / 100 gives 3060.
    const Case cases[] = {
        {u"Metric A4", 2100, 2970, 1, 2976, 4209},
        {u"Letter in inches", 850, 1100, 0, 3060, 3960},
    };
    for (const Case& c : cases) {
        const std::int32_t code = AddUserPaper(*data, c.name, c.width, c.height, c.unit);
        // User papers have codes from 768 up, clear of the model code 9 and the unknown 700 used
        // in the other tests.
        ASSERT_GE(code, 768);
        Select(code);
        const PageGeometry g = ComputePageGeometry(*data);
        ASSERT_TRUE(g.paper.present);
        EXPECT_TRUE(g.paper.userDefined);
        EXPECT_EQ(g.paper.width, c.w360) << static_cast<int>(c.width);
        EXPECT_EQ(g.paper.height, c.h360);
        EXPECT_EQ(g.document.width, c.w360);
        EXPECT_EQ(g.document.height, c.h360);
    }
    EXPECT_EQ(UserPaperSizeTo360(2100, 1), 2976);
    EXPECT_EQ(UserPaperSizeTo360(2970, 1), 4209);
    EXPECT_EQ(UserPaperSizeTo360(850, 0), 3060);
    // Unit 2 is converted like unit 0, as hundredths of an inch.
    EXPECT_EQ(UserPaperSizeTo360(1100, 2), 3960);
}

TEST_F(PageGeometryOnModel, AnUnknownPaperIdDrawsNoRectangle) {
    Select(700);  // neither a model nor a user-defined paper
    const PageGeometry g = ComputePageGeometry(*data);
    EXPECT_FALSE(g.paper.present);
    EXPECT_FALSE(g.output.present);
    EXPECT_FALSE(g.document.present);
}

TEST(PageTurning, EachRectangleByOrientationLayoutAndAcross) {
    struct Case { PageRole role; int o, layout; bool across; std::int32_t w, h; int turned; };
    // Results are 1 for turned, 0 for not turned and -1 for a layout that has no output rectangle.
    // With layout -4 a page turns for portrait without across or landscape with it. With layout 2
    // the paper goes by its shape: portrait turns a tall sheet, landscape a wide one, and a square
    // one stays. The output paper turns for portrait in layout 2, the reverse of its rule in
    // layouts 3 and -3.
    const Case cases[] = {
        // paper
        {PageRole::Paper, 1, -4, true, 10, 20, 0},   {PageRole::Paper, 1, -4, false, 10, 20, 1},
        {PageRole::Paper, 2, -4, true, 10, 20, 1},   {PageRole::Paper, 1, 1, false, 10, 20, 0},
        {PageRole::Paper, 2, 1, false, 10, 20, 1},   {PageRole::Paper, 1, 2, false, 20, 10, 0},
        {PageRole::Paper, 1, 2, false, 10, 20, 1},   {PageRole::Paper, 2, 2, false, 10, 20, 0},
        {PageRole::Paper, 2, 2, false, 10, 10, 0},   {PageRole::Paper, 2, 2, false, 20, 10, 1},
        {PageRole::Paper, 1, -1, false, 10, 20, 0},
        // output paper
        {PageRole::Output, 1, -4, true, 10, 20, 0},  {PageRole::Output, 2, -4, false, 10, 20, 0},
        {PageRole::Output, 1, -4, false, 10, 20, 1}, {PageRole::Output, 2, -4, true, 10, 20, 1},
        {PageRole::Output, 1, 2, false, 10, 20, 1},  {PageRole::Output, 2, 2, false, 10, 20, 0},
        {PageRole::Output, 1, 3, false, 10, 20, 0},  {PageRole::Output, 2, -3, false, 10, 20, 1},
        {PageRole::Output, 1, 4, false, 10, 20, -1}, {PageRole::Output, 1, 0, false, 10, 20, -1},
        {PageRole::Output, 2, -5, false, 10, 20, -1},
        // document page
        {PageRole::Document, 2, -4, true, 10, 20, 1},  {PageRole::Document, 1, -4, false, 10, 20, 1},
        {PageRole::Document, 1, -4, true, 10, 20, 0},  {PageRole::Document, 2, -4, false, 10, 20, 0},
        {PageRole::Document, 1, 2, false, 10, 20, 0},  {PageRole::Document, 2, 3, false, 10, 20, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsTurned(c.role, c.o, c.layout, c.across, c.w, c.h), c.turned)
            << "role " << static_cast<int>(c.role) << " o " << c.o << " layout " << c.layout << " across " << c.across << " "
            << c.w << "x" << c.h;
}

TEST(PageTurning, AQuarterTurnExchangesTheSizeAndTurnsTheMargins) {
    PageRect r;
    r.width = 100;
    r.height = 200;
    // Four different values show the direction of the turn: each margin moves one place down and
    // the first becomes the last.
    r.margins = {1, 2, 3, 4};
    TurnQuarter(r);
    EXPECT_EQ(r.width, 200);
    EXPECT_EQ(r.height, 100);
    EXPECT_EQ(r.margins, (std::array<std::int32_t, 4>{2, 3, 4, 1}));
}

TEST_F(PageGeometryOnModel, LandscapeTurnsThePaperAndTheDocumentPage) {
    Select(kA4);
    const PageGeometry portrait = ComputePageGeometry(*data);
    ASSERT_TRUE(portrait.paper.present);
    ASSERT_FALSE(portrait.paper.userDefined);
    EXPECT_LT(portrait.paper.width, portrait.paper.height);
    D().dmOrientation = 2;
    const PageGeometry landscape = ComputePageGeometry(*data);
    // The portrait rectangles, turned by the helper checked above, serve as the expected values,
    // so no size of the model's A4 is written here.
    PageRect expected = portrait.paper;
    TurnQuarter(expected);
    EXPECT_EQ(landscape.paper, expected);
    expected = portrait.document;
    TurnQuarter(expected);
    EXPECT_EQ(landscape.document, expected);
    expected = portrait.output;
    TurnQuarter(expected);
    EXPECT_EQ(landscape.output, expected);
}

TEST_F(PageGeometryOnModel, MarginRules) {
    // A4 (paper 0) with two different, lopsided margin sets: the first set (byte 28) names entry
    // 1, the second (byte 30) and the size's set (byte 32) entry 0.
    const std::array<std::int32_t, 4> first{142, 100, 50, 200}, second{10, 20, 30, 40};
    // Every number differs within its set and between the sets, so a wrong entry or a swapped side
    // shows up in the result.
    ASSERT_NO_FATAL_FAILURE(PatchPaper0(1, 0, 0, first, second));
    Select(kA4);
    // Kept from the state without expansion, as the base for the growth checked at the end.
    const std::int32_t a4w = ComputePageGeometry(*data).document.width, a4h = ComputePageGeometry(*data).document.height;

    struct Case { const char* what; std::uint32_t paperFlags, state456; std::uint16_t kind; std::array<std::int32_t, 4> margins; };
    const Case cases[] = {
        {"the first set without layout flags", 0, 0, 0, first},
        {"the second set (layout flag 0x2)", 0x1, 0, 0, second},
        {"symmetric margins (layout flag 0x1)", 0x3, 0, 0, {142, 200, 142, 200}},
        {"symmetric margins of a kind-3 paper keep the bottom", 0x3, 0, 3, {142, 258, 142, 200}},
        {"turned half way round", 0, 0x100, 0, {50, 200, 142, 100}},
        {"both turning bits: not turned", 0, 0x900, 0, first},
    };
    for (const Case& c : cases) {
        // The paper's kind is at byte 6 of its record and is written before Build, so that the new
        // data object is made from the patched file.
        modeldata::StoreU16(&File()[Layout().Paper(0) + 0x06], c.kind);
        ASSERT_NO_FATAL_FAILURE(Build());
        Select(kA4);
        D().dwPaperFlags888 = (D().dwPaperFlags888 & ~0x3u) | c.paperFlags;
        // Clears 0x4, 0x100 and 0x800 together before setting the case's own bits.
        D().dwStateFlags456 = (D().dwStateFlags456 & ~0x904u) | c.state456;
        EXPECT_EQ(ComputePageGeometry(*data).document.margins, c.margins) << c.what;
    }
    // Borderless expansion (flag word A bit 4) grows the size by the size's set, converted as
    // 0.1 mm: width by (10 + 30) -> 57, height by (20 + 40) -> 85.
    modeldata::StoreU16(&File()[Layout().Paper(0) + 0x06], 0);
    ASSERT_NO_FATAL_FAILURE(Build());
    Select(kA4);
    D().dwStateFlags456 |= 0x4;
    const PageRect expanded = ComputePageGeometry(*data).document;
    // The sums are tenths of a millimetre: 40 x 360 / 254 = 56.7 rounds to 57, and 60 x 360 / 254
    // = 85.04 to 85.
    EXPECT_EQ(expanded.width, a4w + 57);
    EXPECT_EQ(expanded.height, a4h + 85);
    D().dwStateFlags456 &= ~0x4u;
    D().dwStateFlags468 |= 0x8;  // no side margins: the width alone grows
    EXPECT_EQ(ComputePageGeometry(*data).document.width, a4w + 57);
    EXPECT_EQ(ComputePageGeometry(*data).document.height, a4h);
}

TEST_F(PageGeometryOnModel, TheOutputPaperLosesTheBorderlessSidesMargins) {
    Select(kA4);
    D().dwStateFlags468 |= 0x1;  // no top and bottom margins
    const PageGeometry g = ComputePageGeometry(*data);
    ASSERT_TRUE(g.output.present);
    EXPECT_EQ(g.output.margins[1], 0);
    EXPECT_EQ(g.output.margins[3], 0);
    EXPECT_EQ(g.paper.margins[1], g.document.margins[1]) << "the paper keeps its margins";
    // Guards the zero checks above: if A4 had no such margins in the model, they would pass
    // without proving anything.
    EXPECT_NE(g.paper.margins[1] + g.paper.margins[3], 0) << "A4 has top or bottom margins in the model";
    // The two bits are tested one at a time, so the first is cleared before the other is set.
    D().dwStateFlags468 &= ~0x1u;
    D().dwStateFlags468 |= 0x8;  // no side margins; the right margin may grow to the source's printable width
    const PageGeometry sides = ComputePageGeometry(*data);
    EXPECT_EQ(sides.output.margins[0], 0);
    EXPECT_EQ(sides.output.margins[1], sides.paper.margins[1]);
    // A layout without an output rectangle.
    D().wLayout = 4;
    EXPECT_FALSE(ComputePageGeometry(*data).output.present);
}

}  // namespace
}  // namespace kv::driverui::test

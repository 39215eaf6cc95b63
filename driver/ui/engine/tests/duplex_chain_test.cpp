// The duplex chains and the layout setters on the KV470 model: the binding-margin range, the
// checked duplex change, its follow-up, the duplex types and the layout chain.
#include <algorithm>
#include <cstring>
#include <climits>
#include <iterator>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/modeldata/CfgDatOps.h"

namespace kv::driverui::test {
namespace {

using modeldata::CfgTable;
using modeldata::RecordSize;
using modeldata::test::kDriverFolder;

class DuplexChain : public EngineTest {
protected:
    void SetUp() override { Build(0x400000 | 0x100000); }
    // The roll source (0) made duplex capable or not; the settings on it, simplex, A4.
    void Build(std::uint32_t rollCaps) {
        auto& f = w.model.files[kDriverFolder + u"TAV470.DAT"];
        const std::uint32_t dat = modeldata::LoadU32(&f[modeldata::file_header::kDatOffset]);
        const std::uint8_t* h = &f[dat];
        const auto count = [&](std::size_t at) { return std::size_t(modeldata::LoadU16(h + at)); };
        const std::size_t source0 = dat + modeldata::kDatHeaderSize +
                                    count(modeldata::dat_header::kVariantCount) * modeldata::kDeviceVariantSize +
                                    count(modeldata::dat_header::kPaperCount) * RecordSize(CfgTable::Paper) +
                                    count(modeldata::dat_header::kTrimCount) * RecordSize(CfgTable::Trim);
        modeldata::StoreU32(&f[source0 + 8], rollCaps);
        data = w.Make();
        ASSERT_TRUE(data);
        D().wSourceIndex = 0;
        D().dmDefaultSource = 257;
        D().dmPaperSize = 9;
        D().wPaperCode = 9;
        D().dmOrientation = 1;
        D().wLayout = 1;
        D().dmDuplex = 1;
        D().dwBindingFlags = 0x10;
        D().wBindingEdge = 0;
    }
};

TEST_F(DuplexChain, BindingMarginRange) {
    std::uint16_t range[2] = {};
    data->GetDuplexMarginRange(range, 1);
    EXPECT_EQ(range[0], 30) << "A4's 43 / 360 inch margin is 30 (0.1 mm)";
    EXPECT_EQ(range[1], 300);
    data->GetDuplexMarginRange(range, 2);
    EXPECT_EQ(range[0], 12);
    EXPECT_EQ(range[1], 118);
    struct Case { std::uint32_t flags; std::uint16_t asked, stored; };
    for (Case c : {Case{0x10, 5, 30}, Case{0x10, 500, 300}, Case{0x10, 120, 120}, Case{0, 200, 118}, Case{0, 0, 12}}) {
        D().dwBindingFlags = c.flags;
        data->SetBindingMargin(c.asked);
        EXPECT_EQ(D().wBindingMargin, c.stored) << c.asked << " in unit " << c.flags;
    }
}

TEST_F(DuplexChain, CheckedDuplexChange) {
    D().dmCollate = 0;
    data->ChangeDuplex(2);
    EXPECT_EQ(D().dmDuplex, 2);
    EXPECT_EQ(D().dmCollate, 1) << "duplex on collates";
    // The same value again: collate and the binding edge only.
    D().dmCollate = 0;
    D().wBindingEdge = 2;  // tall A4, portrait, one page, long edge: 2 becomes 0
    data->ChangeDuplex(2);
    EXPECT_EQ(D().dmCollate, 1);
    EXPECT_EQ(D().wBindingEdge, 0);
    // Booklet forces long-edge flipping after every change.
    D().dwBindingFlags |= 0x1;
    data->ChangeDuplex(3);
    EXPECT_EQ(D().dmDuplex, 2);
    // Off: the duplex bits go, collate follows capability word E (0x20000000: the KV470 lacks it).
    data->ChangeDuplex(1);
    EXPECT_EQ(D().dmDuplex, 1);
    EXPECT_EQ(D().dwBindingFlags & 0x265, 0u);
    EXPECT_EQ(D().dmCollate, 0);
    data->ChangeDuplex(7);
    EXPECT_EQ(D().dmDuplex, 1) << "an unknown value stores simplex";
}

TEST_F(DuplexChain, PageShapeInDotsOfTwoResolutions) {
    // A4 stored at 720 x 360 dpi is 5952 x 4209 dots: still a tall page.
    D().dwResolutionX = 720;
    D().dwResolutionY = 360;
    D().szArea808[0] = 5952;
    D().szArea808[1] = 4209;
    std::fill(std::begin(D().rcArea816), std::end(D().rcArea816), 0);
    EXPECT_EQ(data->IsOutputPaperTall(), 1);
    D().dmOrientation = 1;
    EXPECT_EQ(data->IsOrientationForArea(), 1) << "portrait on a tall page";
    D().dwResolutionY = 720;
    EXPECT_EQ(data->IsOutputPaperTall(), 0) << "the same dots at 720 x 720 are a wide page";
}

TEST_F(DuplexChain, PageShapeOfExtremeStoredSizesAndResolutions) {
    // Sizes and resolutions from a stored DEVMODE, at the ends of their fields: the area's
    // lengths (dots times the other axis' resolution) pass 2^63 and are still compared exactly.
    constexpr std::int32_t kMin = INT32_MIN, kMax = INT32_MAX;
    constexpr std::uint32_t kTop = 0xFFFFFFFFu;
    const struct {
        std::int32_t extent[2], area[4];
        std::uint32_t resX, resY;
        int portrait, landscape;  // IsOrientationForArea in each orientation
        const char* what;
    } cases[] = {
        {{kMax, 0}, {kMin, 0, kMin, 0}, kTop, kTop, 0, 1, "the widest area at the largest resolutions"},
        {{0, kMax}, {0, kMin, 0, kMin}, kTop, kTop, 1, 0, "the tallest area at the largest resolutions"},
        {{kMin, 0}, {kMax, 0, kMax, 0}, kTop, kTop, 1, 0, "a width of about -3 * 2^31 is below any height"},
        {{kMax, kMax}, {kMin, kMin, kMin, kMin}, kTop, kTop, 1, 0, "a square area"},
        {{kMax, kMax}, {kMin, kMin, kMin, kMin}, kTop, kTop - 1, 1, 0, "the same dots, one dpi coarser down"},
        {{kMax, kMax}, {kMin, kMin, kMin, kMin}, kTop - 1, kTop, 0, 1, "the same dots, one dpi coarser across"},
        {{4209, 5952}, {0, 0, 0, 0}, 360, 360, 1, 0, "A4 at 360 dpi"},
        {{5952, 4209}, {0, 0, 0, 0}, 720, 360, 1, 0, "A4 at 720 x 360 dpi"},
    };
    for (const auto& c : cases) {
        std::copy(std::begin(c.extent), std::end(c.extent), D().szArea808);
        std::copy(std::begin(c.area), std::end(c.area), D().rcArea816);
        D().dwResolutionX = c.resX;
        D().dwResolutionY = c.resY;
        D().dmOrientation = 1;
        EXPECT_EQ(data->IsOrientationForArea(), c.portrait) << c.what << ", portrait";
        D().dmOrientation = 2;
        EXPECT_EQ(data->IsOrientationForArea(), c.landscape) << c.what << ", landscape";
    }
}

TEST_F(DuplexChain, SourceThatCannotPrintBothSides) {
    ASSERT_NO_FATAL_FAILURE(Build(0x400000));
    data->ChangeDuplex(2);
    EXPECT_EQ(D().dmDuplex, 1);
    EXPECT_EQ(D().wBindingMargin, 30) << "the range minimum";
}

TEST_F(DuplexChain, DuplexTypes) {
    EXPECT_EQ(data->SetDuplexType(3), 1);
    EXPECT_EQ(D().dwBindingFlags & 0x20, 0x20u);
    EXPECT_EQ(D().wBindingEdge, 0);
    D().dwBindingFlags = 0x10 | 0x1 | 0x200;
    EXPECT_EQ(data->SetDuplexType(2), 1);
    EXPECT_EQ(D().dmDuplex, 2) << "the flip for binding edge 0 on a tall portrait page";
    EXPECT_EQ(D().dwBindingFlags & (0x1 | 0x4 | 0x200), 0x205u) << "automatic, booklet and 0x200 kept";
    EXPECT_EQ(data->SetDuplexType(0), 1);
    EXPECT_EQ(D().dmDuplex, 1);
    EXPECT_EQ(data->SetDuplexType(9), 0);
}

// The second automatic kind from one-sided printing: binding edge 0 through its setter turns
// duplex on with the flip that edge takes on the page, the other kind bits give way to bit 0x20.
TEST_F(DuplexChain, SecondAutomaticKindSwitchesDuplexOn) {
    const struct {
        std::int16_t orientation, layout;
        std::uint16_t edgeBefore;
        std::int16_t duplex;
        const char* what;
    } cases[] = {
        {1, 1, 2, 2, "a tall portrait page flips on the long edge"},
        {2, 1, 0, 3, "the same page in landscape flips on the short edge"},
        {1, 2, 1, 3, "two pages per sheet turn the flip"},
    };
    for (const auto& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Build(0x400000 | 0x100000));
        D().dmOrientation = c.orientation;
        D().wLayout = c.layout;
        D().wBindingEdge = c.edgeBefore;
        D().dwBindingFlags = 0x10 | 0x4 | 0x1 | 0x40;
        ASSERT_EQ(data->IsDuplexOn(), 0) << c.what;
        EXPECT_EQ(data->SetDuplexType(3), 1) << c.what;
        EXPECT_EQ(data->IsDuplexOn(), 1) << c.what;
        EXPECT_EQ(D().dmDuplex, c.duplex) << c.what;
        EXPECT_EQ(D().wBindingEdge, 0) << c.what;
        EXPECT_EQ(data->GetDuplexKind(), 3) << c.what;
        EXPECT_EQ(data->GetDuplexOption(), 1) << c.what;
        EXPECT_EQ(D().dwBindingFlags & (0x265 | 0x80 | 0x10), 0x20u | 0x80u | 0x10u)
            << c.what << ": kind bits cleared, duplex-on bit 0x80 set, the margin unit kept";
    }
}

TEST_F(DuplexChain, PagesPerSheetRepairTheBookletEdge) {
    data->ChangeDuplex(2);
    ASSERT_EQ(D().dmDuplex, 2);
    D().dwBindingFlags |= 0x1;  // booklet
    D().wBindingEdge = 2;       // top, though the A4 page stands upright
    D().wBindingMargin = 200;
    data->SetLayout(2);
    EXPECT_EQ(D().wBindingEdge, 0) << "an upright booklet is bound on the left";
    EXPECT_EQ(D().wBindingMargin, 30) << "at the range minimum";
    EXPECT_EQ(data->IsBookletOn(), 1);
}

TEST_F(DuplexChain, LayoutChain) {
    // The same layout runs nothing.
    D().dwLayoutFlags880 = 0x5;
    data->SetLayout(1);
    EXPECT_EQ(D().dwLayoutFlags880, 0x5u);
    // A poster turns duplex off.
    data->ChangeDuplex(2);
    ASSERT_EQ(D().dmDuplex, 2);
    data->SetLayout(-1);
    EXPECT_EQ(D().wLayout, -1);
    EXPECT_EQ(D().dmDuplex, 1);
    // Back to one page: the layout words are cleared.
    D().dwLayoutFlags880 = 0x5;
    D().dwLayout876 = 3;
    data->SetLayout(1);
    EXPECT_EQ(D().dwLayoutFlags880, 0u);
    EXPECT_EQ(D().dwLayout876, 0u);
    // Two pages per sheet on an upright page: word 874 1 for 3 or 1, else 0.
    D().wLayoutWord874 = 3;
    data->SetLayout(2);
    EXPECT_EQ(D().wLayoutWord874, 1);
    // The layout-flag setters.
    data->ToggleLayoutFlags(0x3);
    EXPECT_EQ(D().dwLayoutFlags880, 0x3u);
    data->ModifyLayoutFlags(0x1, 0);
    EXPECT_EQ(D().dwLayoutFlags880, 0x2u);
    data->SetDuplexOptionFlags(1);
    EXPECT_EQ(D().dwLayoutFlags884 & 0x1, 0x1u);
    data->SetPageStateFlag(1);
    EXPECT_EQ(D().dwStateFlags456 & 0x100, 0x100u);
}

TEST_F(DuplexChain, PaperChains) {
    D().dwPaperFlags888 = 0;
    data->SetPaperSize(8);  // A3, 297 x 420 mm: 4209 x 5953 / 360 inch
    EXPECT_EQ(D().wPaperIndex, 1);
    EXPECT_EQ(D().dmPaperWidth, 2970);
    EXPECT_EQ(D().dmPaperLength, 4200);
    EXPECT_EQ(D().dmFields & (kDmPaperWidth | kDmPaperLength), kDmPaperWidth | kDmPaperLength);
    EXPECT_EQ(D().wPaperCode, 8) << "no fitting: the output paper is the document paper";
    // A code the model does not have: the default paper of the source.
    data->SetPaperSize(77);
    EXPECT_EQ(D().dmPaperSize, 9);
    EXPECT_EQ(D().wPaperIndex, 0);
    // Fitting onto another paper keeps an output code the source feeds.
    D().dwPaperFlags888 = 0x3;
    data->SetPaperCode(262);
    EXPECT_EQ(D().wPaperCode, 262);
    EXPECT_EQ(D().dmPaperSize, 9);
    // By index: the code follows.
    D().wPaperIndex = 2;
    data->ValidatePaperChange(13);
    EXPECT_EQ(D().dmPaperSize, 1) << "Letter";
    std::int32_t tenth[2] = {};
    data->GetPaperSizeInTenthMm(tenth, 2);
    EXPECT_EQ(tenth[0], 2794) << "11 x 17 inches is 279.4 x 431.8 mm";
    EXPECT_EQ(tenth[1], 4318);
}

TEST_F(DuplexChain, PaperFeaturesOfTheUserDefinedClass) {
    // The model's user-defined paper has class 2: no several pages per sheet.
    D().wLayout = 2;
    D().dwLayoutFlags880 = 0x3;
    D().dmPaperSize = 256;
    D().wPaperIndex = static_cast<std::int16_t>(data->PaperCount() - 1);   // the last model paper
    data->CheckPaperFeatures();
    EXPECT_EQ(D().wLayout, 1);
    EXPECT_EQ(D().dwLayoutFlags880, 0u);
    EXPECT_EQ(data->GetCurrentPaperCode(), 2u);
}

TEST_F(DuplexChain, FitAndScaleFlags) {
    D().dwPaperFlags888 = 0;
    D().dmPaperSize = 8;
    D().wPaperIndex = 1;
    D().wPaperCode = 17;
    data->SetPaperFlags(2);
    EXPECT_EQ(D().wPaperCode, 8) << "fitting that was off starts from the document paper";
    EXPECT_EQ(D().dwPaperFlags888, 0x7u);
    data->SetPaperFlags(8);
    EXPECT_EQ(D().dwPaperFlags888, 0x9u);
    D().wScale = 50;
    data->SetPaperFlags(0);
    EXPECT_EQ(D().dwPaperFlags888, 0u);
    EXPECT_EQ(D().wScale, 100);
    EXPECT_EQ(D().wPaperCode, 8) << "the output paper is the document paper again";
    // A poster on a roll source (capability 0x400000) ends when fitting starts.
    D().wLayout = -1;
    data->SetPaperFlags(2);
    EXPECT_EQ(D().wLayout, 1);
}

// The optional duplex unit of item 265: a model with a duplex kind, the unit present, and a paper
// source that allows one of the kinds.
TEST_F(DuplexChain, OptionalDuplexUnit) {
    data->SetDuplexUnitInfo(1);
    EXPECT_EQ(data->IsDuplexUnitUsable(0), 0) << "the KV470 offers no duplex kind";
    auto& f = w.model.files[kDriverFolder + u"TAV470.DAT"];
    const std::uint32_t dat = modeldata::LoadU32(&f[modeldata::file_header::kDatOffset]);
    modeldata::StoreU32(&f[dat + modeldata::dat_header::kCaps4], modeldata::LoadU32(&f[dat + modeldata::dat_header::kCaps4]) | 0x4);
    struct Case { std::uint32_t sourceCaps; std::uint32_t unit; int kind; int expected; const char* what; };
    const Case cases[] = {
        {0x400000 | 0x100000, 1, 0, 1, "unit present, the roll allows kinds 1 and 2"},
        {0x400000 | 0x100000, 0, 0, 0, "no unit"},
        {0x400000 | 0x100000 | 0x8000000, 1, 0, 1, "kind 2 is left"},
        {0x400000 | 0x100000 | 0x8000000, 1, 1, 0, "kind 1 asked for, refused by the source"},
        {0x400000 | 0x100000 | 0x8000000 | 0x4000000, 1, 0, 0, "kinds 1 and 2 refused, kind 3 only with option 2"},
    };
    for (const Case& c : cases) {
        ASSERT_NO_FATAL_FAILURE(Build(c.sourceCaps));
        data->SetDuplexUnitInfo(c.unit);
        EXPECT_EQ(data->IsDuplexUnitUsable(c.kind), c.expected) << c.what;
    }
    ASSERT_NO_FATAL_FAILURE(Build(0x400000 | 0x100000));
    data->SetDuplexUnitInfo(1);
    D().wSourceIndex = -1;
    EXPECT_EQ(data->IsDuplexUnitUsable(0), 0) << "no current source";
}

}  // namespace
}  // namespace kv::driverui::test

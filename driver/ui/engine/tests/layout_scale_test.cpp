// Page-layout scaling, the layout word, the normalisation of a merged DEVMODE, and the duplex,
// binding-edge, collate and special-paper rules on the KV470 model.
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/modeldata/CfgDatOps.h"

namespace kv::driverui::test {
namespace {

using modeldata::CfgTable;
using modeldata::RecordSize;
using modeldata::test::kDriverFolder;

class LayoutScale : public EngineTest {
protected:
    void SetUp() override { Build(); }
    void Build() {
        data = w.Make();
        ASSERT_TRUE(data);
    }
    // The byte offset of a paper-source record in the KV470 model file (before the object loads it).
    std::size_t SourceRecord(std::uint16_t s) {
        auto& f = w.model.files[kDriverFolder + u"TAV470.DAT"];
        const std::uint32_t dat = modeldata::LoadU32(&f[modeldata::file_header::kDatOffset]);
        const std::uint8_t* h = &f[dat];
        const auto count = [&](std::size_t at) { return std::size_t(modeldata::LoadU16(h + at)); };
        return dat + modeldata::kDatHeaderSize + count(modeldata::dat_header::kVariantCount) * modeldata::kDeviceVariantSize +
               count(modeldata::dat_header::kPaperCount) * RecordSize(CfgTable::Paper) +
               count(modeldata::dat_header::kTrimCount) * RecordSize(CfgTable::Trim) + s * RecordSize(CfgTable::Source);
    }
    void SetSourceCaps(std::uint16_t s, std::uint32_t caps, std::uint32_t caps2) {
        auto& f = w.model.files[kDriverFolder + u"TAV470.DAT"];
        modeldata::StoreU32(&f[SourceRecord(s) + 8], caps);
        modeldata::StoreU32(&f[SourceRecord(s) + 12], caps2);
        ASSERT_NO_FATAL_FAILURE(Build());
    }
    void Plain(std::uint32_t resolution) {
        D().dwResolutionX = D().dwResolutionY = resolution;
        D().wLayout = 1;
        D().dwPaperFlags888 = 0;
        D().dwStateFlags456 = D().dwStateFlags468 = D().dwStateFlags472 = 0;
        D().dmDuplex = 1;
        D().dwBindingFlags = 0;
    }
};

TEST_F(LayoutScale, LayoutWordFromTheSettings) {
    struct Case { const char* what; void (*set)(DriverDevMode&); std::uint16_t word; };
    const Case cases[] = {
        {"one page, nothing else", [](DriverDevMode&) {}, 0},
        {"fit to the output paper", [](DriverDevMode& d) { d.dwPaperFlags888 = 0x3; }, 0x1},
        {"scale to a percentage", [](DriverDevMode& d) { d.dwPaperFlags888 = 0x9; }, 0x2},
        {"two pages per sheet", [](DriverDevMode& d) { d.wLayout = 2; }, 0x4},
        {"poster", [](DriverDevMode& d) { d.wLayout = -2; }, 0x8},
        {"manual duplex", [](DriverDevMode& d) { d.dmDuplex = 2; }, 0x10},
        {"automatic duplex", [](DriverDevMode& d) { d.dmDuplex = 3; d.dwBindingFlags = 0x4; }, 0x2010},
        {"booklet", [](DriverDevMode& d) { d.dmDuplex = 2; d.dwBindingFlags = 0x1; }, 0x20},
        {"borderless expansion", [](DriverDevMode& d) { d.dwStateFlags456 = 0x4; }, 0x40},
        {"roll group, borderless sheet state", [](DriverDevMode& d) { d.dwStateFlags468 = 0x1; d.dwStateFlags472 = 0x1; }, 0x80 | 0x100 | 0x400},
        {"roll group, second and third kinds", [](DriverDevMode& d) { d.dwStateFlags468 = 0x108; d.dwStateFlags472 = 0x3; }, 0x80 | 0x200 | 0x800},
    };
    for (const Case& c : cases) {
        Plain(720);
        c.set(D());
        EXPECT_EQ(data->GetLayoutFlags(), c.word) << c.what;
    }
}

TEST_F(LayoutScale, ScalesByLayout) {
    // A4 printable 2800 x 4000 dots onto 4000 x 6000 at 720 dpi unless said otherwise.
    struct Case {
        const char* what;
        void (*set)(DriverDevMode&);
        std::int32_t p[2], q[2], s[2], o[2];
    };
    const Case cases[] = {
        // Fit: min(4000*720/2800, 720*6000/4000) = min(1028, 1080); O = rnd(2800*1028/720), rnd(4000*1028/720).
        {"fit (layout word 0)", [](DriverDevMode&) {}, {2800, 4000}, {4000, 6000}, {1028, 1028}, {3998, 5711}},
        {"fixed 50 %", [](DriverDevMode& d) { d.dwPaperFlags888 = 0x9; d.wScale = 50; }, {2800, 4000}, {4000, 6000}, {360, 360}, {1400, 2000}},
        // Two pages per sheet: cell 3000 x 4000, gap 40; min(720*2960/2800, 720*3960/4000) = min(761, 712).
        {"two pages per sheet", [](DriverDevMode& d) { d.wLayout = 2; }, {2800, 4000}, {4000, 6000}, {712, 712}, {2769, 3956}},
        // Four pages per sheet: cell 2000 x 3000; min(720*1960/2800, 720*2960/4000) = min(504, 532).
        {"four pages per sheet", [](DriverDevMode& d) { d.wLayout = 3; }, {2800, 4000}, {4000, 6000}, {504, 504}, {1960, 2800}},
        // Poster 2 x 2, no guides: min(8000*720/2800, 720*12000/4000) = min(2057, 2160).
        {"poster 2 x 2", [](DriverDevMode& d) { d.wLayout = -1; }, {2800, 4000}, {4000, 6000}, {2057, 2057}, {7999, 11427}},
        // Cover (borderless expansion): max(ceil(720*6000/4000), ceil(720*4000/2800)) = max(1080, 1029).
        {"cover", [](DriverDevMode& d) { d.dwStateFlags456 = 0x4; }, {2800, 4000}, {4000, 6000}, {1080, 1080}, {4200, 6000}},
        // Booklet with two pages per sheet is word 0x24: no computation, 100 %.
        {"no computation", [](DriverDevMode& d) { d.wLayout = 2; d.dmDuplex = 2; d.dwBindingFlags = 0x1; }, {2800, 4000}, {4000, 6000}, {720, 720}, {0, 0}},
        {"zero printable page", [](DriverDevMode&) {}, {0, 4000}, {4000, 6000}, {720, 720}, {0, 0}},
        {"zero printable paper", [](DriverDevMode& d) { d.wLayout = 2; }, {2800, 4000}, {4000, 0}, {720, 720}, {0, 0}},
    };
    for (const Case& c : cases) {
        Plain(720);
        c.set(D());
        std::int32_t s[2] = {-1, -1}, o[2] = {-1, -1};
        CData::PageGeometry g{};
        data->ComputeLayoutScale(c.p, c.q, &g, s, o);
        EXPECT_EQ(s[0], c.s[0]) << c.what;
        EXPECT_EQ(s[1], c.s[1]) << c.what;
        EXPECT_EQ(o[0], c.o[0]) << c.what;
        EXPECT_EQ(o[1], c.o[1]) << c.what;
        EXPECT_EQ(g.logical[0], s[0]) << c.what;
        EXPECT_EQ(g.scaled[1], o[1]) << c.what;
    }
    // Unequal resolutions: the same page on the same paper at 720 x 360 dpi is 100 % on both axes.
    Plain(720);
    D().dwResolutionY = 360;
    {
        std::int32_t p[2] = {2800, 2000}, q[2] = {2800, 2000}, s[2], o[2];
        data->ComputeLayoutScale(p, q, nullptr, s, o);
        EXPECT_EQ(s[0], 720);
        EXPECT_EQ(s[1], 360);
        EXPECT_EQ(o[0], 2800);
        EXPECT_EQ(o[1], 2000);
    }
    // A zero resolution selects no computation either (the pair is the resolution).
    Plain(720);
    D().dwResolutionX = 0;
    std::int32_t p[2] = {2800, 4000}, q[2] = {4000, 6000}, s[2], o[2];
    data->ComputeLayoutScale(p, q, nullptr, s, o);
    EXPECT_EQ(s[0], 0);
    EXPECT_EQ(o[0], 0);
}

// The named computations answer by themselves, whatever the layout word would choose (the same
// sizes as above: A4 printable 2800 x 4000 dots onto 4000 x 6000 at 720 dpi).
TEST_F(LayoutScale, NamedComputationsCalledDirectly) {
    using Computation = void (CData::*)(const std::int32_t*, const std::int32_t*, std::int32_t*, std::int32_t*) const;
    struct Case { const char* what; Computation f; std::int16_t layout; std::uint16_t scale; std::int32_t s, o[2]; };
    const Case cases[] = {
        {"fit", &CData::ScaleToFit, 1, 100, 1028, {3998, 5711}},
        {"cover", &CData::ScaleToCover, 1, 100, 1080, {4200, 6000}},
        {"two pages per sheet", &CData::ScaleNUp, 2, 100, 712, {2769, 3956}},
        {"four pages per sheet", &CData::ScaleNUp, 3, 100, 504, {1960, 2800}},
        {"poster 2 x 2", &CData::ScalePoster, -1, 100, 2057, {7999, 11427}},
        {"poster 2 x 2 at 50 %", &CData::ScalePosterPercent, -1, 50, 1029, {4001, 5716}},
        {"fixed 50 %", &CData::ScaleFixedPercent, 1, 50, 360, {1400, 2000}},
    };
    const std::int32_t p[2] = {2800, 4000}, q[2] = {4000, 6000};
    for (const Case& c : cases) {
        Plain(720);
        D().wLayout = c.layout;
        D().wScale = c.scale;
        std::int32_t s[2] = {-1, -1}, o[2] = {-1, -1};
        ((*data).*c.f)(p, q, s, o);
        EXPECT_EQ(s[0], c.s) << c.what;
        EXPECT_EQ(s[1], c.s) << c.what;
        EXPECT_EQ(o[0], c.o[0]) << c.what;
        EXPECT_EQ(o[1], c.o[1]) << c.what;
    }
}

TEST_F(LayoutScale, BindingHalvesTakeTheMarginOnTheBindingSide) {
    // Duplex with booklet: word 0x20. Margin 30 (0.1 mm) = 42 / 360 inch = 84 dots at 720 dpi.
    Plain(720);
    D().dmDuplex = 2;
    D().dwBindingFlags = 0x1 | 0x10;
    D().wBindingMargin = 30;
    EXPECT_EQ(data->GetBindingMarginIn360(), 42);
    std::int32_t p[2] = {2800, 4000}, tall[2] = {4000, 6000}, s[2], o[2];
    data->ComputeLayoutScale(p, tall, nullptr, s, o);
    // Tall paper: e = 84 on the long side; min((3000 - 84) * 720 / 2800, 720 * 4000 / 4000) = min(749, 720).
    EXPECT_EQ(s[0], 720);
    EXPECT_EQ(o[0], 2800);
    std::int32_t wide[2] = {6000, 4000};
    data->ComputeLayoutScale(p, wide, nullptr, s, o);
    // Wide paper: the margin goes to the short side; min(3000 * 720 / 2800, 720 * (4000 - 84) / 4000) = min(771, 704).
    EXPECT_EQ(s[0], 704);
    // Inch unit: 12 (0.01 inch): (12 * 254) / 100 = 30 (0.1 mm), 30 * 360 / 254 = 42.
    D().dwBindingFlags = 0x1;
    D().wBindingMargin = 12;
    EXPECT_EQ(data->GetBindingMarginIn360(), 42);
    D().wBindingMargin = 100;
    EXPECT_EQ(data->GetBindingMarginIn360(), 360) << "one inch";
}

TEST_F(LayoutScale, NormalisationOfAMergedDevMode) {
    DriverDevMode& d = D();
    d.wLayout = 5;
    d.wLayoutWord874 = 7;
    d.dwLayout876 = 9;
    d.dwLayoutFlags880 = 0xB;
    d.dwStateFlags464 = 0x55;
    d.dwPaperFlags888 = 0x1 | 0x8 | 0x40;
    d.dwIcmMode = 7;
    d.wOption760 = 2;
    d.wOption762 = 3;
    d.wColorMode = 5;
    d.wColorManagement = 9;
    d.sColorAdjust[2] = -40;
    d.sColorAdjust[4] = 30;
    d.wExtAIndex = 4;
    d.bMediaOption2to9[2] = 20;    // option 4
    d.bMediaOption10 = 9;          // the KV470 has no option 10
    d.dwModeFlags436 = 32;         // capability word A lacks 2048
    d.dwMediaId = 0xDEAD;
    EXPECT_EQ(data->NormalizeDevModeValues(), 1);
    EXPECT_EQ(d.wLayout, 1) << "an undefined layout is reset";
    EXPECT_EQ(d.wLayoutWord874, 0);
    EXPECT_EQ(d.dwLayout876, 0u);
    EXPECT_EQ(d.dwLayoutFlags880, 0u);
    EXPECT_EQ(d.dwStateFlags464, 0u);
    EXPECT_EQ(d.dwPaperFlags888, 9u) << "scaling keeps 1 and 8, nothing else";
    EXPECT_EQ(d.dwIcmMode, 0u);
    EXPECT_EQ(d.wOption760, 0);
    EXPECT_EQ(d.wOption762, 0);
    EXPECT_EQ(d.wColorMode, 1);
    EXPECT_EQ(d.wColorManagement, 0);
    EXPECT_EQ(d.sColorAdjust[2], -25);
    EXPECT_EQ(d.sColorAdjust[4], 25);
    EXPECT_EQ(d.wExtAIndex, 0) << "the KV470 has one row of extension list A";
    EXPECT_EQ(d.bMediaOption0, -1) << "row 0 is enabled: minus its word +2";
    EXPECT_EQ(d.bMediaOption2to9[2], 100) << "option 4 of 20 is not one of 100, 50, 30, 10, 6";
    EXPECT_EQ(d.bMediaOption10, 0);
    EXPECT_EQ(d.dwModeFlags436, 0u);
    EXPECT_EQ(d.dwMediaId, 700u) << "an unknown media becomes the first of the list";
    // Values inside the ranges stay; a second pass changes nothing.
    d.bMediaOption2to9[2] = 6;
    d.wLayout = 2;
    d.wLayoutWord874 = 3;
    EXPECT_EQ(data->NormalizeDevModeValues(), 1);
    EXPECT_EQ(d.bMediaOption2to9[2], 6);
    EXPECT_EQ(d.wLayoutWord874, 3);
    const DriverDevMode once = d;
    data->NormalizeDevModeValues();
    EXPECT_EQ(std::memcmp(&once, &d, sizeof d), 0);
}

TEST_F(LayoutScale, PrintPreviewOffClearsThePrintJobFlag) {
    data->SetBits(CDevMode::Bits::State460, kJobFlagBit, 1);
    data->NormalizeDevModeValues();
    EXPECT_EQ(D().dwJobFlagGuard, kJobFlagMarker) << "item 266 is not stored: the flag stays";
    data->Registry().SetItemDword(266, 1);
    data->NormalizeDevModeValues();
    EXPECT_EQ(D().dwJobFlagGuard, 1u);
}

TEST_F(LayoutScale, DuplexForTheBindingEdge) {
    // The output paper is tall (A4, as the page layout stored it).
    struct Case { std::int16_t orientation, layout; std::uint16_t edge; int duplex; };
    for (Case c : {Case{1, 1, 0, 2}, Case{1, 2, 0, 3}, Case{2, 1, 0, 3}, Case{2, 2, 1, 2}, Case{1, 1, 2, 3},
                   Case{1, 2, 2, 2}, Case{2, 1, 2, 2}, Case{1, 1, 3, 1}}) {
        D().dmOrientation = c.orientation;
        D().wLayout = c.layout;
        D().wBindingEdge = c.edge;
        EXPECT_EQ(data->GetDuplexForBindingEdge(), c.duplex) << c.orientation << "/" << c.layout << "/" << c.edge;
    }
    // A wide stored size turns the shape around: 10 by 6 inches in dots of each axis.
    D().szArea808[0] = static_cast<std::int32_t>(10 * D().dwResolutionX);
    D().szArea808[1] = static_cast<std::int32_t>(6 * D().dwResolutionY);
    D().dmOrientation = 1;
    D().wLayout = 1;
    D().wBindingEdge = 0;
    EXPECT_EQ(data->GetDuplexForBindingEdge(), 3);
    D().dmDuplex = 1;
    D().wBindingEdge = 3;
    data->ChooseDuplexForBindingEdge();
    EXPECT_EQ(D().dmDuplex, 1) << "no edge fits: nothing is stored";
}

TEST_F(LayoutScale, BindingEdgeFollowsTheLayout) {
    struct Case { std::int16_t orientation, layout, duplex; std::uint16_t edge, fixed; };
    // Tall A4: with long-edge flipping, portrait and one page, edge 2 becomes 0.
    for (Case c : {Case{1, 1, 2, 2, 0}, Case{1, 1, 2, 1, 1}, Case{1, 1, 3, 0, 2}, Case{2, 1, 2, 0, 2},
                   Case{2, 1, 3, 2, 0}, Case{1, 2, 2, 1, 2}, Case{1, 1, 1, 2, 2}}) {
        D().dmOrientation = c.orientation;
        D().wLayout = c.layout;
        D().dmDuplex = c.duplex;
        D().wBindingEdge = c.edge;
        data->FixBindingEdgeForLayout();
        EXPECT_EQ(D().wBindingEdge, c.fixed) << c.orientation << "/" << c.layout << "/" << c.duplex << "/" << c.edge;
    }
}

TEST_F(LayoutScale, BindingCombinationOfThePrintTicket) {
    struct Case { int duplex, edge, orientation, kind, result; };
    // Tall paper: rule A keeps edges but 2 -> 0, rule B gives 2.
    for (Case c : {Case{1, 1, 1, 1, 1}, Case{0, 2, 2, 2, 2}, Case{2, 2, 1, 1, 0}, Case{2, 1, 2, 2, 1}, Case{2, 1, 1, 2, 2},
                   Case{2, 0, 2, 1, 2}, Case{3, 1, 1, 1, 2}, Case{3, 2, 1, 2, 0}, Case{3, 1, 2, 7, 1}}) {
        EXPECT_EQ(data->CheckBindingCombination(c.duplex, c.edge, c.orientation, c.kind), c.result)
            << c.duplex << "/" << c.edge << "/" << c.orientation << "/" << c.kind;
    }
}

TEST_F(LayoutScale, CollateAndOptionClassesOfTheSource) {
    struct Case { std::uint32_t caps; int onChange; std::int16_t before, collate; };
    for (Case c : {Case{1, 1, 0, 1}, Case{1, 0, 0, 0}, Case{2, 1, 1, 0}, Case{2, 0, 1, 1}, Case{3, 0, 0, 1}, Case{4, 0, 1, 0},
                   Case{5, 1, 1, 1}}) {
        SetSourceCaps(1, c.caps, 0);
        D().wSourceIndex = 1;
        D().dmCollate = c.before;
        data->SetCollate(c.onChange);
        EXPECT_EQ(D().dmCollate, c.collate) << "class " << c.caps << " change " << c.onChange;
    }
    // Option class 0x30 always sets bit 0x80 of dwStateFlags456; flag class 0x400 clears bit 0x1 of 884.
    SetSourceCaps(1, 0x430, 0);
    D().wSourceIndex = 1;
    D().dwStateFlags456 = 0;
    D().dwLayoutFlags884 = 0x1;
    data->ApplySourceOptionClass(0);
    EXPECT_EQ(D().dwStateFlags456 & 0x80, 0x80u);
    EXPECT_EQ(D().dwLayoutFlags884 & 0x1, 0u);
    // Class 0x20 / 0x100 act on a change only.
    SetSourceCaps(1, 0x120, 0);
    D().wSourceIndex = 1;
    D().dwStateFlags456 = 0x80;
    data->ApplySourceOptionClass(0);
    EXPECT_EQ(D().dwStateFlags456 & 0x80, 0x80u);
    data->ApplySourceOptionClass(1);
    EXPECT_EQ(D().dwStateFlags456 & 0x80, 0u);
    EXPECT_EQ(D().dwLayoutFlags884 & 0x1, 0x1u);
}

TEST_F(LayoutScale, SpecialPaperModeAndDuplex) {
    D().dmDuplex = 2;
    D().dwBindingFlags = 0x80 | 0x4;
    data->SetSpecialPaperMode(1);
    EXPECT_EQ(D().wSpecialPaperMode, 1);
    EXPECT_EQ(D().dmDuplex, 1) << "special paper mode on turns duplex off";
    EXPECT_EQ(D().dwBindingFlags & 0x265, 0u);
    EXPECT_EQ(D().wExtBIndex, 0) << "row 0 of the first extension list is usable";
    EXPECT_EQ(D().wExtBValue1, std::uint16_t(-1));
    EXPECT_EQ(D().wExtBValue2, 2);
    // Re-checking a stored 1 while duplex is on clears it.
    D().dmDuplex = 3;
    data->SetSpecialPaperMode(-1);
    EXPECT_EQ(D().wSpecialPaperMode, 0);
    // Values other than 0 and 1 store 0; so does a source that cannot take the mode.
    D().dmDuplex = 1;
    data->SetSpecialPaperMode(7);
    EXPECT_EQ(D().wSpecialPaperMode, 0);
    SetSourceCaps(0, 0x400000, 0x200000);
    EXPECT_EQ(data->IsSpecialPaperModeAvailable(), 0);
    data->SetSpecialPaperMode(1);
    EXPECT_EQ(D().wSpecialPaperMode, 0);
}

TEST_F(LayoutScale, DuplexValueOfAMerge) {
    EXPECT_EQ(data->IsDuplexValueAllowed(1), 1);
    D().wOption760 = 2;
    EXPECT_EQ(data->IsDuplexValueAllowed(2), 1);
    EXPECT_EQ(D().wOption760, 1) << "the side effect of an allowed duplex value";
    SetSourceCaps(0, 0x400000 | 0x4000000, 0);
    D().wSourceIndex = 0;
    D().wOption760 = 2;
    EXPECT_EQ(data->IsDuplexValueAllowed(3), 0);
    EXPECT_EQ(D().wOption760, 2);
}

TEST_F(LayoutScale, DuplexDependencyBit) {
    // Source capability 0x20000 clears the bit; a source with bit 0x100 of its second word too.
    D().dwLayoutFlags884 = 0x2;
    SetSourceCaps(0, 0x400000 | 0x20000, 0);
    D().dmDefaultSource = 257;
    data->UpdateDuplexDependencies();
    EXPECT_EQ(D().dwLayoutFlags884 & 0x2, 0u);
    SetSourceCaps(0, 0x400000, 0x100);
    D().dmDefaultSource = 257;
    D().dwLayoutFlags884 = 0x2;
    data->RefreshDuplexDependencies();
    EXPECT_EQ(D().dwLayoutFlags884 & 0x2, 0u);
    // Otherwise the output paper decides: the KV470's A4 has capability 0x400 and duplex hint 1.
    SetSourceCaps(0, 0x400000, 0);
    D().dmDefaultSource = 257;
    D().wPaperCode = 9;
    D().dwLayoutFlags884 = 0;
    data->UpdateDuplexDependencies();
    EXPECT_EQ(D().dwLayoutFlags884 & 0x2, 0x2u);
}

TEST_F(LayoutScale, PaperSizesIn360thInch) {
    std::int32_t size[2] = {};
    struct Case { const char* what; int code; std::uint32_t w, h; std::uint16_t unit; std::int32_t sw, sh; };
    const Case cases[] = {
        {"A4 of the model", 9, 0, 0, 1, 2976, 4209},
        {"user-defined, 0.1 mm", 256, 2100, 2970, 1, 2976, 4209},
        {"user-defined, 0.01 inch: the height", 256, 850, 1100, 2, -1, 3960},
        {"unknown code, a user size: taken as metric", 77, 1000, 1000, 2, 1417, 1417},
        {"unknown code, no user size: A4", 77, 0, 0, 1, 2976, 4209},
    };
    for (const Case& c : cases) {
        Plain(360);
        D().dwUserPaperWidth = c.w;
        D().dwUserPaperHeight = c.h;
        D().wUserPaperUnit = c.unit;
        ASSERT_EQ(data->GetPaperSize(c.code, size, 0), 1);
        if (c.sw >= 0) {
            EXPECT_EQ(size[0], c.sw) << c.what;
        }
        EXPECT_EQ(size[1], c.sh) << c.what;
    }
}

TEST_F(LayoutScale, PageGeometryOfAnA4Page) {
    // A4 on A4 at 360 dpi, one page per sheet: the trim margins of 43 / 360 inch all round.
    D().dmPaperSize = 9;
    D().wPaperCode = 9;
    D().wLayout = 1;
    D().dwPaperFlags888 = 0;
    D().dmDuplex = 1;
    D().dwBindingFlags = 0;
    D().dwStateFlags456 = D().dwStateFlags468 = D().dwStateFlags472 = 0;
    D().dwLayoutFlags884 = 0;  // the first margin record (the second is the borderless one)
    D().dwResolutionX = D().dwResolutionY = 360;
    CData::PageGeometry g;
    data->ComputePageMetrics(g);
    EXPECT_EQ(g.outputSize[0], 2976);
    EXPECT_EQ(g.outputSize[1], 4209);
    EXPECT_EQ(g.outputMargins[0], 43);
    EXPECT_EQ(g.outputMargins[3], 43);
    EXPECT_EQ(g.logical[0], 360) << "fit of a page onto the same paper: 100 %";
    EXPECT_EQ(g.logicalSize[0], g.documentSize[0]);
    // Duplex without booklet raises the binding side (edge 0, portrait: the left) to the binding margin.
    D().dmDuplex = 2;
    D().dwBindingFlags = 0x80 | 0x10;
    D().wBindingMargin = 100;  // 10 mm = 141 / 360 inch
    data->ComputePageMetrics(g);
    EXPECT_EQ(g.outputMargins[0], 141);
    EXPECT_EQ(g.secondMargins[0], 141 - 43) << "the increase is returned";
    EXPECT_EQ(g.outputMargins[2], 43);
    // Borderless sheet state: no side margins.
    D().dmDuplex = 1;
    D().dwBindingFlags = 0;
    D().dwStateFlags456 = 0x4;
    data->ComputePageMetrics(g);
    EXPECT_EQ(g.outputMargins[0], 0);
    EXPECT_EQ(g.outputMargins[1], 0);
}

TEST_F(LayoutScale, ResolutionAndScaleOfTheLayoutPass) {
    // The KV470's media 700 prints at 720 x 720 with quality level 1 ("Standard").
    data->SetSettingItem(2, 1);
    data->UpdatePageLayout();
    ASSERT_EQ(D().dmPrintQuality, 720);
    ASSERT_EQ(D().dmYResolution, 720);
    D().dwStateFlags460 |= 0x20000;
    data->UpdatePageLayout();
    EXPECT_EQ(D().dmPrintQuality, 600);
    EXPECT_EQ(D().dwResolutionX, 720u);
    D().wLayout = -1;
    data->UpdatePageLayout();
    EXPECT_EQ(D().dmPrintQuality, 300);
    EXPECT_EQ(D().dwResolutionX, 360u);
    // Scale to a percentage keeps the stored scale within 10 .. 400.
    D().wLayout = 1;
    D().dwPaperFlags888 = 0x9;
    for (auto [stored, kept] : {std::pair<int, int>{5, 10}, {500, 400}, {75, 75}}) {
        D().wScale = static_cast<std::uint16_t>(stored);
        data->UpdatePageLayout();
        EXPECT_EQ(D().wScale, kept) << stored;
    }
    // Fitting the page onto the same paper: the logical resolution is the device resolution.
    D().dwPaperFlags888 = 0;
    D().wPaperCode = static_cast<std::uint16_t>(D().dmPaperSize);
    data->UpdatePageLayout();
    EXPECT_EQ(D().wScale, 100);
    EXPECT_EQ(D().ptArea800[0], static_cast<std::int32_t>(D().dwResolutionX));
    EXPECT_EQ(D().szArea848[0], D().szArea808[0]);
}

}  // namespace
}  // namespace kv::driverui::test

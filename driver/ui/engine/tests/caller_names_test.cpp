// The names the entry points, the sheets, the job-parameter builder and the print-ticket provider
// use, on the KV470 model and on variants of it: each answers as those callers expect (conflicts
// of a source or a paper, the feed kind of two sources, duplex methods and the duplex unit, setting
// item 7, the two ICM methods, the stored page geometry and the flag words).
#include <cstring>

#include "driver/ui/engine/tests/EngineFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::kDriverFolder;

class CallerNames : public EngineTest {
protected:
    void SetUp() override { Build(); }
    void Build() {
        data = w.Make();
        ASSERT_TRUE(data);
    }
    void OrCapsE(std::uint32_t bits) {
        const std::size_t at = ModelFileLayout(File()).Dat() + modeldata::dat_header::kCaps4;
        modeldata::StoreU32(&File()[at], modeldata::LoadU32(&File()[at]) | bits);
    }
    // The settings on the source with the model paper of that code (document and printed).
    void Select(int source, int code) {
        data->StoreSourceIndex(source);
        const int paper = data->FindModelPaperByCode(code);
        ASSERT_GE(paper, 0) << code;
        data->SetPaperIndex(paper);
        D().wPaperCode = static_cast<std::uint16_t>(code);
    }
};

constexpr std::uint32_t kPaperBits = kConflictDocumentPaper | kConflictPrintedPaper;

TEST_F(CallerNames, ReadyAfterConstruction) {
    EXPECT_EQ(data->IsReady(), 1);
    EXPECT_EQ(data->IsReady(), data->IsInitialized());
}

// The print-ticket provider's two uses: a paper named for both paper items against the current
// source, and a source named against the current paper.
TEST_F(CallerNames, ConflictsOfAPaperOrASource) {
    constexpr int kA3 = 8, kA4 = 9;
    // A3 only on the roll (source 0), in both roles.
    const int a3 = data->FindModelPaperByCode(kA3);
    ASSERT_GE(a3, 0);
    modeldata::StoreU32(&File()[ModelFileLayout(File()).Paper(static_cast<std::uint16_t>(a3)) + 0x10], 0x3);
    ASSERT_NO_FATAL_FAILURE(Build());
    ASSERT_NO_FATAL_FAILURE(Select(1, kA4));  // the sheet bin
    struct Case { std::uint16_t flags; std::uint16_t code; std::uint16_t source; std::uint32_t paperBits; const char* what; };
    const Case cases[] = {
        {kRequestDocumentPaper | kRequestPrintedPaper, kA4, 0, 0, "A4 on the sheet bin"},
        {kRequestDocumentPaper | kRequestPrintedPaper, kA3, 0, kPaperBits, "A3 is neither paper on the sheet bin"},
        {kRequestDocumentPaper, kA3, 0, kConflictDocumentPaper, "only the document paper named"},
        {kRequestPrintedPaper, kA3, 0, kConflictPrintedPaper, "only the printed paper named"},
        {kRequestDocumentPaper | kRequestPrintedPaper | kRequestSource, kA3, 0, 0, "A3 on the roll"},
        {kRequestDocumentPaper | kRequestPrintedPaper, 9999, 0, kPaperBits, "a code no paper has"},
    };
    for (const Case& c : cases) {
        SelectionRequest r{};
        r.flags = c.flags;
        r.documentPaper = r.printedPaper = c.code;
        r.source = c.source;
        const std::uint32_t conflicts = data->GetConflicts(r);
        EXPECT_EQ(conflicts & kPaperBits, c.paperBits) << c.what;
        EXPECT_EQ(conflicts, data->CheckSelection(reinterpret_cast<const std::uint16_t*>(&r))) << c.what;
    }
    // A source named against the current paper: A3 chosen on the roll.
    ASSERT_NO_FATAL_FAILURE(Select(0, kA3));
    SelectionRequest r{};
    r.flags = kRequestSource;
    r.source = 1;
    EXPECT_EQ(data->GetConflicts(r) & kPaperBits, kPaperBits) << "the sheet bin has no A3";
    r.source = 0;
    EXPECT_EQ(data->GetConflicts(r) & kPaperBits, 0u);
}

// The feed-kind rules of the two sources, with the class words of sources 0 and 1 replaced.
TEST_F(CallerNames, SameSourceKind) {
    struct Case { std::uint32_t a, b; int same; const char* what; };
    const Case cases[] = {
        {128, 128, 1, "both 128"},
        {64, 64 | 16, 1, "both 64 decides before 16"},
        {16, 16, 1, "both 16"},
        {16 | 64, 16, 0, "16 with 64 on the first side only"},
        {16, 16 | 64, 0, "16 with 64 on the second side only"},
        {1, 1, 1, "both 1"},
        {1, 4, 0, "different kinds"},
        {0x400000, 0x400000, 1, "both 0x400000"},
        {0x1000000, 0x1000000, 1, "the last kind"},
        {0, 0, 0, "no kind"},
    };
    ModelFileLayout layout(File());
    const std::size_t s0 = layout.Source(0), s1 = layout.Source(1);
    for (std::size_t at : {s0, s1}) {  // no capability 0x4000: the kind words alone decide
        modeldata::StoreU32(&File()[at + 8], modeldata::LoadU32(&File()[at + 8]) & ~0x4000u);
    }
    for (const Case& c : cases) {
        modeldata::StoreU32(&File()[s0 + 0x0C], c.a);
        modeldata::StoreU32(&File()[s1 + 0x0C], c.b);
        ASSERT_NO_FATAL_FAILURE(Build());
        EXPECT_EQ(data->IsSameSourceKind(0, 1), c.same) << c.what;
    }
}

TEST_F(CallerNames, DuplexMethodsAndUnit) {
    for (int m = 0; m <= 4; ++m) EXPECT_EQ(data->IsDuplexMethodSupported(m), 0) << "the KV470 has no duplex " << m;
    EXPECT_EQ(data->GetDuplexUnitState(), 0) << "no unit, and the default is stored";
    std::uint32_t stored = 7;
    EXPECT_EQ(data->Registry().GetItemDword(265, stored), 0);
    EXPECT_EQ(stored, 0u);
}

TEST_F(CallerNames, DuplexMethodsAndUnitOfADuplexModel) {
    OrCapsE(0x4 | 0x8 | 0x20);
    ASSERT_NO_FATAL_FAILURE(Build());
    const int supported[5] = {0, 0, 1, 1, 0};
    for (int m = 0; m <= 4; ++m) {
        EXPECT_EQ(data->IsDuplexMethodSupported(m), supported[m]) << m;
        EXPECT_EQ(data->HasDuplexKind(m), supported[m]) << m;
    }
    EXPECT_EQ(data->GetDuplexUnitState(), 1) << "a model with a duplex unit starts with it present";
}

TEST_F(CallerNames, ClampQualityValueKeepsTheBindingMarginInItsRange) {
    OrCapsE(0x4 | 0x20);
    ASSERT_NO_FATAL_FAILURE(Build());
    for (int metric : {1, 0}) {
        data->SetBits(CData::Bits::BindingFlags, 0x10, metric);
        std::uint16_t range[2] = {};
        data->GetDuplexMarginRangeForUnit(range);
        ASSERT_GT(range[0], 0) << metric;
        ASSERT_LT(range[0], range[1]) << metric;
        const struct { std::uint16_t value, stored; } cases[] = {
            {0, range[0]},
            {static_cast<std::uint16_t>(range[0] - 1), range[0]},
            {range[0], range[0]},
            {static_cast<std::uint16_t>(range[0] + 1), static_cast<std::uint16_t>(range[0] + 1)},
            {range[1], range[1]},
            {static_cast<std::uint16_t>(range[1] + 1), range[1]},
            {0xFFFF, range[1]},
        };
        for (const auto& c : cases) {
            data->ClampQualityValue(c.value);
            EXPECT_EQ(data->GetBindingMarginField(), c.stored) << "unit " << metric << ", value " << c.value;
        }
    }
}

TEST_F(CallerNames, SelectDuplexMethod) {
    // The roll source made two-sided capable; A4 portrait, one-sided.
    ModelFileLayout layout(File());
    modeldata::StoreU32(&File()[layout.Source(0) + 8], 0x400000 | 0x100000);
    ASSERT_NO_FATAL_FAILURE(Build());
    ASSERT_NO_FATAL_FAILURE(Select(0, 9));
    D().dmOrientation = 1;
    D().wLayout = 1;
    D().dwBindingFlags = 0x10;
    data->SelectDuplexMethod(3);
    EXPECT_EQ(D().dwBindingFlags & 0x20, 0x20u) << "manual two-sided";
    EXPECT_EQ(D().wBindingEdge, 0) << "bound on the left";
    data->SelectDuplexMethod(0);
    EXPECT_EQ(D().dmDuplex, 1);
    EXPECT_EQ(data->IsDuplexOn(), 0);
}

TEST_F(CallerNames, ItemSevenAndTheIcmMethods) {
    std::memset(data->Bytes() + 422, 0xFF, 2);
    data->SetItem(7, 4);
    EXPECT_EQ(D().wColorManagement, 4) << "no colour adjustment";
    std::uint16_t redEye = 1;
    std::memcpy(&redEye, data->Bytes() + 422, 2);
    EXPECT_EQ(redEye, 0) << "mode 4 clears the red-eye word";

    EXPECT_EQ(data->SetIcmMethodSystem(0), 0);
    EXPECT_EQ(D().dmICMMethod, 2u);
    EXPECT_EQ(D().wColorManagement, 1);
    EXPECT_EQ(D().dwIcmMode, 1u);
    EXPECT_EQ(D().dwIcmFlags & (0x08 | 0x30 | 0x04), 0x08u);
    EXPECT_EQ(D().wColorMode, 1);
    const DriverDevMode once = D();
    EXPECT_EQ(data->SetIcmMethodSystem(0), 1) << "already system colour management";
    EXPECT_EQ(std::memcmp(&once, &D(), sizeof once), 0);

    data->SetIcmMethodDriver();
    EXPECT_EQ(D().dwIcmMode, 0u);
    EXPECT_EQ(D().dmICMMethod, 3u);
    data->SetIcmOverride(1);
    data->SetIcmMethodDriver();
    EXPECT_EQ(D().dmICMMethod, 1u) << "the ICM override turns the driver method into none";
}

TEST_F(CallerNames, MediaModeColorBits) {
    const std::uint16_t n = data->MediaRecordCount();
    ASSERT_GT(n, 0);
    for (std::uint16_t i = 0; i < n; ++i) {
        std::uint32_t bits = 0;
        ASSERT_EQ(data->GetMediaModeColor(i, &bits), 1) << i;
        EXPECT_NE(bits, 0u) << i;
        EXPECT_EQ((bits & 0x1) != 0, data->MediaRecordAllowsColor(i, 0) != 0) << i;
        EXPECT_EQ((bits & 0x2) != 0, data->MediaRecordAllowsColor(i, 1) != 0) << i;
        EXPECT_EQ((bits & 0x8) != 0, data->MediaRecordAllowsColor(i, 2) != 0) << i;
    }
    std::uint32_t bits = 77;
    EXPECT_EQ(data->GetMediaModeColor(n, &bits), 0) << "past the table";
}

TEST_F(CallerNames, StoredGeometryAndFlagWords) {
    const std::int32_t margins[4] = {11, 12, 13, 14}, extension[4] = {-1, 2, -3, 4};
    std::memcpy(D().rcArea816, margins, sizeof margins);
    std::memcpy(D().rcArea832, extension, sizeof extension);
    std::int32_t out[4] = {};
    data->GetPrintMargins(out);
    EXPECT_EQ(std::memcmp(out, margins, sizeof out), 0);
    data->GetMarginExtension(out);
    EXPECT_EQ(std::memcmp(out, extension, sizeof out), 0);

    // After the layout pass the stored margins are the ones the page area gives.
    ASSERT_NO_FATAL_FAILURE(Select(1, 9));
    data->UpdatePageLayout();
    std::int32_t size[2] = {}, rect[4] = {};
    data->GetPageArea(size, rect, 1);
    data->GetPrintMargins(out);
    EXPECT_GT(size[0], 0);
    EXPECT_EQ(std::memcmp(out, rect, sizeof out), 0);

    D().wTrimMode = 2;
    EXPECT_EQ(data->GetTrimIndex(), 2);
    D().wLayout = -4;
    EXPECT_EQ(data->GetLayoutMode(), -4) << "a poster layout keeps its sign";

    struct Flags { std::uint32_t w456, w468; int rotated, noSides, noEnds, flagA4; };
    const Flags cases[] = {
        {0, 0, 0, 0, 0, 0},
        {2048, 0x8, 1, 1, 0, 0},
        {256, 0x1, 1, 0, 1, 0},
        {2048 | 256, 0x9, 0, 1, 1, 0},
        {0x4, 0, 0, 0, 0, 1},
    };
    for (const Flags& c : cases) {
        D().dwStateFlags456 = c.w456;
        D().dwStateFlags468 = c.w468;
        EXPECT_EQ(data->IsRotated180(), c.rotated) << c.w456;
        EXPECT_EQ(data->IsOutputRotated(), c.rotated) << c.w456;
        EXPECT_EQ(data->HasRollFlag(0x8), c.noSides) << c.w468;
        EXPECT_EQ(data->TestMarginFlags(0x1), c.noEnds) << c.w468;
        EXPECT_EQ(data->TestFlagsA(0x4), c.flagA4) << c.w456;
    }
}

// The job-parameter builder's reset of a job's settings: the strategy word, the change mark and
// the two-part mode selection. Each leaves a valid media record behind, and a repeated call changes
// nothing at all.
TEST_F(CallerNames, StrategyWordMarkAndModeSelection) {
    D().wFavoriteState = 2;
    data->MarkSettingsEdited();
    EXPECT_EQ(D().wFavoriteState, 5);
    EXPECT_EQ(data->IsFavoriteChanged(), 1);

    // The strategy word: an equal value is no change, not even of the mark.
    D().wFavoriteState = 2;
    const DriverDevMode before = D();
    data->SetDword140AndMark(D().wQualityMode);
    EXPECT_EQ(std::memcmp(&before, &D(), sizeof before), 0) << "the same strategy changes no byte";
    for (const std::uint16_t v : {std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{2}, std::uint16_t{0}}) {
        D().wFavoriteState = 2;
        const bool differs = D().wQualityMode != v;
        data->SetDword140AndMark(v);
        EXPECT_EQ(D().wQualityMode, v);
        EXPECT_EQ(D().wFavoriteState, differs ? 5 : 2) << v;
        EXPECT_LT(data->GetCurrentMediaIndex(), data->MediaRecordCount()) << v;
    }

    struct Case { int selection; std::uint16_t strategy; std::int16_t level; };
    const Case cases[] = {{0, 1, 0}, {1, 2, 0}, {2, 2, 1}, {0, 1, 0}, {2, 2, 1}};
    for (const Case& c : cases) {
        data->SetModeSelection(c.selection);
        EXPECT_EQ(D().wQualityMode, c.strategy) << c.selection;
        EXPECT_EQ(D().wModeWord330, c.level) << c.selection;
        EXPECT_EQ(data->GetModeSelector(), c.strategy) << c.selection;
        EXPECT_LT(data->GetCurrentMediaIndex(), data->MediaRecordCount()) << c.selection;
        // Once more: the same selection neither changes a byte nor marks the settings.
        D().wFavoriteState = 2;
        const DriverDevMode settled = D();
        data->SetModeSelection(c.selection);
        EXPECT_EQ(std::memcmp(&settled, &D(), sizeof settled), 0) << c.selection;
    }
    // A selection from a state that differs is marked.
    data->SetModeSelection(0);
    D().wFavoriteState = 2;
    data->SetModeSelection(1);
    EXPECT_EQ(D().wFavoriteState, 5);
    // Selections outside 0..2 change nothing.
    for (const int bad : {-1, 3, 100}) {
        const DriverDevMode kept = D();
        data->SetModeSelection(bad);
        EXPECT_EQ(std::memcmp(&kept, &D(), sizeof kept), 0) << bad;
    }

    // The auxiliary option word is the word at 288 as stored.
    for (const std::uint32_t w : {0u, 1u, 0x8u, 0x9u, 0xFFFFFFFFu}) {
        D().dwOptionFlags288 = w;
        EXPECT_EQ(data->GetAuxFlags(), w);
    }
}

}  // namespace
}  // namespace kv::driverui::test

namespace kv::driverui::test {
namespace {

// The property sheets' names on the KV470 model: the physical paper and the fit or scale
// choice of the physical-paper dialog, the paper list's position, the flag words they test.
TEST_F(CallerNames, PhysicalPaperAndFeedType) {
    constexpr int kA3 = 8, kA4 = 9;
    ASSERT_NO_FATAL_FAILURE(Select(0, kA4));
    struct Case {
        const char* what;
        int feedType;
        std::uint32_t fitBits;  // dwPaperFlags888 & 0xE afterwards
    } cases[] = {{"fit to the printed paper", 2, 0x6}, {"scale", 8, 0x8}, {"neither", -2, 0}};
    for (const Case& c : cases) {
        data->SetFavoriteStateField(0);
        data->SetPaperFeedType(c.feedType);
        EXPECT_EQ(data->GetFlagsF() & 0xEu, c.fitBits) << c.what;
        EXPECT_EQ(data->TestFlagsF(0x1), c.feedType == -2 ? 0 : 1) << c.what << ": the output-paper option";
        if (c.feedType == -2) {
            EXPECT_EQ(D().wPaperCode, D().dmPaperSize) << c.what << ": the printed paper is the document's again";
            continue;
        }
        data->SetPhysicalPaperId(kA3);
        EXPECT_EQ(D().wPaperCode, kA3) << c.what;
        EXPECT_EQ(D().dmPaperSize, kA4) << c.what << ": the document paper stays";
        EXPECT_EQ(data->IsFavoriteChanged(), 1) << c.what << ": marked as changed by hand";
    }
    // The paper list's position is the paper index, its id the paper's code.
    data->SetPaperListPosition(data->FindModelPaperByCode(kA3));
    EXPECT_EQ(data->GetPaperIdAtListPosition(data->GetPaperListPosition()), kA3);
    EXPECT_EQ(D().dmPaperSize, kA3);
}

TEST_F(CallerNames, FlagWordsAndLanguageOfTheSheets) {
    data->SetFlagsE(0x10000, 1);
    EXPECT_EQ(D().dwBidiFlags & 0x10000u, 0x10000u) << "flag word E is dwBidiFlags";
    EXPECT_EQ(data->TestFlagsE(0x10000), 1);
    data->SetFlagsE(0x10000, 0);
    EXPECT_EQ(data->TestFlagsE(0x10000), 0);
    data->SetFlagsC(0x20, 1);
    EXPECT_EQ(D().dwBindingFlags & 0x20u, 0x20u) << "flag word C is dwBindingFlags";
    EXPECT_EQ(data->TestFlagsC(0x20), 1);
    EXPECT_EQ(data->GetFlagsC(), D().dwBindingFlags);
    data->SetFlagsC(0x20, 0);
    EXPECT_EQ(data->TestFlagsC(0x20), 0);
    D().wUiLanguage = 0x0C04;
    EXPECT_EQ(data->GetLanguageId(), 0x0C04);
}

// The colour-control mode the media gives: the serving record's default for the colour mode and
// the colour-management mode, 3 without colour adjustment; resolving it stores it as item 12.
TEST_F(CallerNames, MediaDependentColorControlMode) {
    const std::uint16_t given = data->GetEffectiveColorControlMode();
    data->SetColorControlModeField(static_cast<std::uint16_t>(given + 1));
    data->ResolveMediaDependentMode();
    EXPECT_EQ(data->GetColorControlMode(), given);
    data->SetColorManagementMode(4);
    EXPECT_EQ(data->GetEffectiveColorControlMode(), 3) << "no colour adjustment";
}

// The duplex filter of the paper list: A4 marked not for the automatic kind (paper flag 0x10)
// drops out while that kind is in use, and only then.
TEST_F(CallerNames, PaperListDuplexFilter) {
    constexpr int kA4 = 9;
    const int paper = data->FindModelPaperByCode(kA4);
    ASSERT_GE(paper, 0);
    const auto p = static_cast<std::uint16_t>(paper);
    const std::size_t at = ModelFileLayout(File()).Paper(p) + 0x14;
    modeldata::StoreU32(&File()[at], modeldata::LoadU32(&File()[at]) | 0x10);
    ASSERT_NO_FATAL_FAILURE(Build());
    struct Case {
        const char* what;
        std::int16_t dmDuplex;
        std::uint32_t bindingFlags;
        int capable;
    } cases[] = {
        {"one-sided", 1, 0, 1}, {"manual two-sided", 2, 0, 1}, {"automatic", 2, 0x4, 0}, {"the second automatic kind", 2, 0x20, 1}};
    for (const Case& c : cases) {
        D().dmDuplex = c.dmDuplex;
        D().dwBindingFlags = c.bindingFlags;
        EXPECT_EQ(data->IsModelPaperDuplexCapable(p), c.capable) << c.what;
    }
}

}  // namespace
}  // namespace kv::driverui::test

namespace kv::driverui::test {
namespace {

// The driver-information key of the driver-side utility library (120) names a module in the
// driver folder; the path is never cut to fit a short buffer.
TEST_F(CallerNames, DriverInfoKeyPathIsWholeOrNothing) {
    Text expected;
    ASSERT_EQ(data->ReadDriverInfoKeyPath(120, expected), 1);
    ASSERT_FALSE(expected.empty());
    char16_t buffer[261] = {u'x'};
    EXPECT_EQ(data->GetDriverInfoKeyPath(120, buffer, 261), 1);
    EXPECT_EQ(Text(buffer), expected);
    EXPECT_EQ(Text(buffer).rfind(kDriverFolder, 0), 0u) << "in the driver folder";
    char16_t shortBuffer[8] = {u'x'};
    EXPECT_EQ(data->GetDriverInfoKeyPath(120, shortBuffer, 8), 0);
    EXPECT_EQ(shortBuffer[0], 0);
    EXPECT_EQ(data->GetDriverInfoKeyPath(999, buffer, 261), 0) << "a number that names no key";
    EXPECT_EQ(buffer[0], 0);
}

// The expansion amount: the printed paper's default and the reset to it.
TEST_F(CallerNames, ExpansionAmountAndItsDefault) {
    const int def = data->GetDefaultTrimIndex();
    data->SetTrimIndex(def == 2 ? 0 : 2);
    EXPECT_EQ(data->GetTrimIndex(), def == 2 ? 0 : 2);
    data->ResetTrimIndex();
    EXPECT_EQ(data->GetTrimIndex(), def);
}

}  // namespace
}  // namespace kv::driverui::test

namespace kv::driverui::test {
namespace {

// The paper list's ranged value is the binding margin: kept inside the range of the paper.
TEST_F(CallerNames, RangedValueStaysInThePapersRange) {
    std::uint16_t range[2] = {0, 0};
    data->GetPaperDependentRange(range);
    ASSERT_GT(range[0], 0);
    ASSERT_LT(range[0], range[1]);
    struct Case {
        const char* what;
        int value;
        int stored;
    } cases[] = {{"below", range[0] - 1, range[0]}, {"inside", range[0] + 1, range[0] + 1}, {"above", range[1] + 50, range[1]}};
    for (const Case& c : cases) {
        data->SetRangedValue(static_cast<std::uint16_t>(c.value));
        EXPECT_EQ(data->GetRangedValue(), c.stored) << c.what;
        EXPECT_EQ(D().wBindingMargin, c.stored) << c.what;
    }
}

}  // namespace
}  // namespace kv::driverui::test

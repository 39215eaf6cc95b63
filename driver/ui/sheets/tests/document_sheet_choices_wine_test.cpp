// The main page's choices that the settings now keep for themselves, as a person makes them in the
// printing-preferences sheet: the feed mode a roll paper's cut kind gives, the enlargement method
// of borderless printing kept from one opening of the sheet to the next, and the borderless box
// held while two-sided printing runs on a built-in duplex unit. Part of document_sheet_wine_test.
#include <windows.h>
#include <commctrl.h>
#include <compstui.h>
#include <prsht.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/MainPage.h"
#include "driver/ui/sheets/tests/SheetTestSupport.h"
#include "layers/cpsui/cpsui_control.h"
#include "tests/uidriver/SheetDriver.h"

namespace kv::driverui {
namespace {

constexpr std::uint16_t kDuplexUnitItem = 265;
constexpr std::uint32_t kDuplexUnitBuiltIn = 3, kDuplexUnitFitted = 1;

modeldata::Text U16(const std::wstring& w) { return modeldata::Text(w.begin(), w.end()); }

// A screen of this program (edition B's run writes its own files, beside edition A's).
bool Capture(HWND window, const std::wstring& name) {
    return uidriver::CaptureScreen(window, ModuleEdition().Letter() == 'B' ? name + L"_edition_b" : name);
}

// The printer of the data set with its driver folder where the test's modules lie, and the
// entry point's DEVMODE buffer, handed back on OK.
struct ChoicesSheet {
    ChoicesSheet() {
        const modeldata::Text folder = U16(uidriver::ProgramFolder());
        std::map<modeldata::Text, std::vector<std::uint8_t>> moved;
        for (const auto& [path, bytes] : world.model.files)
            if (path.rfind(modeldata::test::kDriverFolder, 0) == 0) moved[folder + path.substr(modeldata::test::kDriverFolder.size())] = bytes;
        world.model.files.insert(moved.begin(), moved.end());
        world.model.drivers[modeldata::test::kPrinter].dataFile = folder + u"TAV470.INI";
        world.model.WriteProfileValue(folder + u"TAV470.INI", u"User Mode Printer Driver Information", u"ZULCommonUtility",
                                      u"KvSheetsTestUtility.dll");
        std::unique_ptr<CData> defaults = world.Make();
        std::memcpy(&devMode, defaults->GetDevModeBlock(), sizeof devMode);
        devMode.dwStateFlags460 |= 0x400000;  // "Do not display this message again." ticked before
    }
    std::vector<std::uint8_t>& Model() { return world.model.files[U16(uidriver::ProgramFolder()) + u"TAV470.DAT"]; }
    test::EngineWorld world;
    ResourceModulePaths modules = test::DriverModules();
    DriverDevMode devMode = test::ZeroDevMode();
    CSheetState state;
};

LONG CALLBACK ChoicesSheetFunction(PPROPSHEETUI_INFO info, LPARAM lParam) {
    auto* sheet = reinterpret_cast<ChoicesSheet*>(info->lParamInit);
    switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT:
            sheet->state.context = {&sheet->devMode, reinterpret_cast<HANDLE>(test::kPrinterHandle), &sheet->world.model,
                                    &sheet->world.engine, &sheet->modules};
            if (!sheet->state.Init(1)) return -1;
            return sheet->state.resources->AddDocumentPropertyPage(info->hComPropSheet, info->pfnComPropSheet, &sheet->state,
                                                                   PSP_USEICONID, MainPageDialogProc)
                       ? 1
                       : -1;
        case PROPSHEETUI_REASON_GET_INFO_HEADER:
            reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam)->pTitle = const_cast<LPTSTR>(L"KV470 Printing Preferences");
            return 1;
        case PROPSHEETUI_REASON_DESTROY:
            sheet->state.Destroy();
            return 1;
        default:
            return 1;
    }
}

using test::ChooseListItem;
using test::ControlState;
using test::StateOf;

class SheetChoicesPage : public ::testing::Test {
protected:
    void SetUp() override {
        entry_ = host_.Entry();
        utility_ = LoadLibraryW((uidriver::ProgramFolder() + L"KvSheetsTestUtility.dll").c_str());
        ASSERT_NE(utility_, nullptr);
        ASSERT_NE(entry_, nullptr);
        SetEnvironmentVariableW(L"KV_TEST_LINKED_DRIVER", L"KV470 Linked");  // OK applies to a linked driver
        KvCpsuiReset();
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"KV_TEST_LINKED_DRIVER", nullptr);
        FreeLibrary(utility_);
    }
    // Opens the sheet, lets `look` work on the main page, then presses the button (OK by default).
    template <typename Look>
    void RunSheet(ChoicesSheet& sheet, Look look, int button = PSBTN_OK) {
        DWORD result = 0;
        uidriver::UiThread ui([&] { entry_(nullptr, ChoicesSheetFunction, reinterpret_cast<LPARAM>(&sheet), &result); });
        HWND window = ui.WaitForWindow();
        ASSERT_NE(window, nullptr);
        HWND page = uidriver::CurrentPage(window);
        RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        look(page);
        uidriver::PressSheetButton(window, button);
        EXPECT_TRUE(ui.Join());
        EXPECT_EQ(result, static_cast<DWORD>(button == PSBTN_OK ? CPSUI_OK : CPSUI_CANCEL));
    }
    // The DEVMODE handed back, read through a fresh settings object.
    std::unique_ptr<CData> Result(ChoicesSheet& sheet) {
        result_ = sheet.devMode;
        return sheet.world.Make(&result_);
    }
    // The borderless group shown (the model data's borderless switch, capability word A 0x800000),
    // with the roll source as the borderless variant of the sheet source (both of one
    // compatibility class, second flag word 128) and `source` chosen.
    static void PrepareBorderless(ChoicesSheet& sheet, int source) {
        auto& model = sheet.Model();
        const test::ModelFileLayout layout(model);
        const std::size_t caps = layout.Dat() + modeldata::dat_header::kCaps1;
        modeldata::test::Put32(model, caps, modeldata::test::Get32(model, caps) | 0x800000 | 0x8000);
        for (std::uint16_t s = 0; s < 2; ++s) {
            const std::size_t caps2 = layout.Source(s) + 0x0C;
            modeldata::test::Put32(model, caps2, modeldata::test::Get32(model, caps2) | 128);
        }
        std::unique_ptr<CData> data = sheet.world.Make(&sheet.devMode);
        data->SelectPaperSource(source, 1);
        std::memcpy(&sheet.devMode, data->GetDevModeBlock(), sizeof sheet.devMode);
    }

    ChoicesSheet sheet_;
    DriverDevMode result_ = test::ZeroDevMode();
    test::SheetHost host_{test::SheetHost::Ours()};
    HMODULE utility_ = nullptr;
    test::HostEntry entry_ = nullptr;
};

// A roll paper's cut kind (the kind byte of a paper with paper capability 1024) chooses the feed
// mode when a person picks that paper: kind 1 (single sheets) feed mode 3, kinds 2 and 3 feed
// mode 2; kind 0, another kind or a paper without the capability leave the mode the settings had
// (1 here). The live settings take it at once and OK hands it back in the DEVMODE.
struct RollCutCase {
    const char* name;
    int kind;
    bool rollCutPaper;  // paper capability 1024
    int feedMode;
    const wchar_t* screen;
};
void PrintTo(const RollCutCase& c, std::ostream* os) { *os << c.name; }
class RollCutFeedMode : public SheetChoicesPage, public ::testing::WithParamInterface<RollCutCase> {};

TEST_P(RollCutFeedMode, PickingARollPaperTakesOverItsCutKind) {
    const RollCutCase& c = GetParam();
    constexpr int kA3 = 8;
    int a3 = -1;
    {
        std::unique_ptr<CData> data = sheet_.world.Make();
        a3 = data->FindModelPaperByCode(kA3);
    }
    ASSERT_GE(a3, 0);
    auto& model = sheet_.Model();
    const std::size_t record = test::ModelFileLayout(model).Paper(static_cast<std::uint16_t>(a3));
    const std::uint32_t caps = modeldata::test::Get32(model, record + 0x14);
    modeldata::test::Put32(model, record + 0x14, c.rollCutPaper ? (caps | 1024) : (caps & ~1024u));
    model[record + 0x2F] = static_cast<std::uint8_t>(c.kind);
    sheet_.devMode.wFeedMode = 1;  // the mode a former choice left
    int live = -1, before = -1;
    std::wstring shown;
    RunSheet(sheet_, [&](HWND page) {
        before = sheet_.state.settings->GetFeedMode();
        ChooseListItem(page, 2124, L"A3 297 x 420 mm");
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        live = sheet_.state.settings->GetFeedMode();
        shown = uidriver::ControlText(page, 2124);
        if (c.screen) Capture(page, c.screen);
    });
    EXPECT_EQ(before, 1) << "the sheet opens with the DEVMODE's feed mode";
    EXPECT_EQ(shown, L"A3 297 x 420 mm");
    EXPECT_EQ(live, c.feedMode) << "the live settings";
    std::unique_ptr<CData> result = Result(sheet_);
    EXPECT_EQ(result->GetPaperSize(), kA3);
    EXPECT_EQ(result->GetFeedMode(), c.feedMode) << "the DEVMODE handed back";
}
INSTANTIATE_TEST_SUITE_P(
    CutKinds, RollCutFeedMode,
    ::testing::Values(RollCutCase{"SingleSheets", 1, true, 3, L"main_page_paper_size_roll_cut_single_sheets"},
                      RollCutCase{"KindTwo", 2, true, 2, nullptr}, RollCutCase{"KindThree", 3, true, 2, nullptr},
                      RollCutCase{"KindZeroKeepsTheMode", 0, true, 1, nullptr},
                      RollCutCase{"AnUnknownKindKeepsTheMode", 7, true, 1, nullptr},
                      RollCutCase{"NotARollCutPaper", 1, false, 1, nullptr}),
    [](const ::testing::TestParamInfo<RollCutCase>& info) { return std::string(info.param.name); });

// On the roll source with borderless printing on, a person chooses "Retain Size" (the amount's
// trackbar is disabled) and presses OK; the sheet opened again on the DEVMODE handed back shows
// "Retain Size" with the trackbar disabled, and choosing "Auto Expand" there and OK hands back
// the expanding method.
TEST_F(SheetChoicesPage, RetainSizeIsKeptWhenTheSheetIsOpenedAgain) {
    PrepareBorderless(sheet_, 0);
    std::wstring first;
    ControlState amountRetained{};
    RunSheet(sheet_, [&](HWND page) {
        first = uidriver::ControlText(page, 2176);
        ChooseListItem(page, 2176, L"Retain Size");
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        amountRetained = StateOf(page, 2177);
    });
    EXPECT_EQ(first, L"Auto Expand") << "a new DEVMODE expands";
    EXPECT_EQ(amountRetained, (ControlState{true, false}));
    EXPECT_EQ(Result(sheet_)->GetEnlargementMethod(), 1) << "OK hands back Retain Size";

    // The next opening, on the DEVMODE the first one handed back (the same model data).
    ChoicesSheet again;
    again.world.model = sheet_.world.model;
    again.devMode = sheet_.devMode;
    std::wstring reopened, afterExpand;
    ControlState box{}, method{}, amount{}, amountExpand{};
    RunSheet(again, [&](HWND page) {
        reopened = uidriver::ControlText(page, 2176);
        box = StateOf(page, 2125);
        method = StateOf(page, 2176);
        amount = StateOf(page, 2177);
        Capture(page, L"main_page_borderless_retain_size_kept");
        ChooseListItem(page, 2176, L"Auto Expand");
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        afterExpand = uidriver::ControlText(page, 2176);
        amountExpand = StateOf(page, 2177);
    });
    EXPECT_EQ(reopened, L"Retain Size") << "the method came back with the DEVMODE";
    EXPECT_EQ(box, (ControlState{true, true}));
    EXPECT_EQ(method, (ControlState{true, true}));
    EXPECT_EQ(amount, (ControlState{true, false})) << "no expansion amount while the size is retained";
    EXPECT_EQ(afterExpand, L"Auto Expand");
    EXPECT_EQ(amountExpand, (ControlState{true, true}));
    EXPECT_EQ(Result(again)->GetEnlargementMethod(), 0) << "OK hands back Auto Expand";
}

// Cancel leaves the DEVMODE's method as it was.
TEST_F(SheetChoicesPage, CancelLeavesTheEnlargementMethod) {
    PrepareBorderless(sheet_, 0);
    RunSheet(
        sheet_,
        [&](HWND page) {
            ChooseListItem(page, 2176, L"Retain Size");
            ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
            EXPECT_EQ(sheet_.state.settings->GetEnlargementMethod(), 1) << "the live settings took it";
        },
        PSBTN_CANCEL);
    EXPECT_EQ(Result(sheet_)->GetEnlargementMethod(), 0);
}

// On a model that prints two-sided (duplex kind 2), two-sided printing chosen on a built-in
// duplex unit (registry item 265 holds 3) disables the borderless box, which would print
// one-sided; a unit merely fitted, or one-sided printing, leaves it enabled.
struct DuplexLockCase {
    const char* name;
    std::uint32_t unit;
    bool twoSided;
    bool boxEnabled;
    const wchar_t* screen;
};
void PrintTo(const DuplexLockCase& c, std::ostream* os) { *os << c.name; }
class DuplexLockedBorderless : public SheetChoicesPage, public ::testing::WithParamInterface<DuplexLockCase> {};

TEST_P(DuplexLockedBorderless, TwoSidedPrintingOnABuiltInUnitHoldsTheBorderlessBox) {
    const DuplexLockCase& c = GetParam();
    auto& model = sheet_.Model();
    const std::size_t capsE = test::ModelFileLayout(model).Dat() + modeldata::dat_header::kCaps4;
    modeldata::test::Put32(model, capsE, modeldata::test::Get32(model, capsE) | 0x4);  // duplex kind 2
    PrepareBorderless(sheet_, 1);
    sheet_.world.Make()->Registry().SetItemDword(kDuplexUnitItem, c.unit);
    if (c.twoSided) {
        sheet_.devMode.dmDuplex = DMDUP_VERTICAL;
        sheet_.devMode.dwBindingFlags |= 0x4;  // the model's duplex kind 2
    }
    int duplexKind = -1;
    ControlState box{};
    RunSheet(sheet_, [&](HWND page) {
        duplexKind = sheet_.state.settings->GetDuplexKind();
        box = StateOf(page, 2125);
        if (c.screen) Capture(page, c.screen);
    });
    EXPECT_EQ(duplexKind, c.twoSided ? 2 : 0) << "the sheet prints as the DEVMODE says";
    EXPECT_EQ(box, (ControlState{true, c.boxEnabled}));
    EXPECT_EQ(Result(sheet_)->IsDuplexLocked(), c.twoSided && c.unit == kDuplexUnitBuiltIn ? 1 : 0);
}
INSTANTIATE_TEST_SUITE_P(
    UnitStates, DuplexLockedBorderless,
    ::testing::Values(DuplexLockCase{"BuiltInTwoSided", kDuplexUnitBuiltIn, true, false, L"main_page_borderless_duplex_locked"},
                      DuplexLockCase{"FittedTwoSided", kDuplexUnitFitted, true, true, nullptr},
                      DuplexLockCase{"BuiltInOneSided", kDuplexUnitBuiltIn, false, true, nullptr}),
    [](const ::testing::TestParamInfo<DuplexLockCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::driverui

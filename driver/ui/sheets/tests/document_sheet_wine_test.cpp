// The printing-preferences sheet's main page as the host shows it: the page from template 900
// of the UI module, the suppression lock of the utility library held while it exists, the
// version text, the status button and a sheet without permission to change settings.
#include <windows.h>
#include <commctrl.h>
#include <compstui.h>
#include <prsht.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <cwchar>
#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <type_traits>
#include <vector>

#include "driver/ui/engine/tests/EngineFixture.h"
#include "driver/ui/sheets/AutoBinDialog.h"
#include "driver/ui/sheets/BalloonHelp.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/ColorCorrectionDialog.h"
#include "driver/ui/sheets/CurrentSettingsWindow.h"
#include "driver/ui/sheets/MainPage.h"
#include "driver/ui/sheets/DlgMessage.h"
#include "driver/ui/sheets/PaperOptionDialogs.h"
#include "driver/ui/sheets/UserPaperDialog.h"
#include "driver/ui/sheets/PageGeometry.h"
#include "driver/ui/sheets/PanelLayout.h"
#include "platform/handles.h"
#include "layers/cpsui/cpsui_control.h"
#include "layers/platformemu/platformemu_control.h"
#include "driver/ui/sheets/tests/SheetTestSupport.h"
#include "driver/ui/system/tests/InstalledDriverKit.h"
#include "tests/uidriver/OwnDesktop.h"
#include "tests/uidriver/SheetDriver.h"
#include "tools/kit/WindowCapture.h"

namespace kv::driverui {
namespace {

// The whole program runs once per edition (edition_environment.cpp sets edition B's from the
// ctest entry's KV_SHEET_EDITION=B).
bool EditionIsB() { return ModuleEdition().Letter() == 'B'; }
// A screen of this program: edition B's run writes its own files, beside edition A's.
bool Capture(HWND window, const std::wstring& name) {
    return uidriver::CaptureScreen(window, EditionIsB() ? name + L"_edition_b" : name);
}

// A screen of pixels this program has already taken (a shot on the window's own thread).
bool WriteScreen(const std::wstring& name, const afx::testing::WindowShot& shot) {
    return uidriver::WriteScreen(EditionIsB() ? name + L"_edition_b" : name, shot.width, shot.height, shot.rgb);
}

// A balloon as a person sees it: mostly its background (the tooltip colour), and within its text
// rectangle pixels of another colour (the text). A copy of a balloon not up, or not yet painted,
// is black.
bool ShowsBalloon(const afx::testing::WindowShot& shot, const RECT& text) {
    if (shot.rgb.empty() || shot.width <= 0 || shot.height <= 0) return false;
    const COLORREF background = GetSysColor(COLOR_INFOBK);
    const auto isBackground = [&](int x, int y) {
        const std::uint8_t* p = &shot.rgb[(static_cast<std::size_t>(y) * shot.width + x) * 3];
        return RGB(p[0], p[1], p[2]) == background;
    };
    std::size_t backgroundPixels = 0, textPixels = 0;
    for (int y = 0; y < shot.height; ++y)
        for (int x = 0; x < shot.width; ++x) {
            const bool inText = x >= text.left && x < text.right && y >= text.top && y < text.bottom;
            if (isBackground(x, y)) ++backgroundPixels;
            else if (inText) ++textPixels;
        }
    return backgroundPixels * 2 > static_cast<std::size_t>(shot.width) * shot.height && textPixels > 0;
}

// A control that is on the page and disabled: one missing from the page is no disabled control.
::testing::AssertionResult DisabledOn(HWND page, int id) {
    HWND control = GetDlgItem(page, id);
    if (control == nullptr) return ::testing::AssertionFailure() << "control " << id << " is not on the page";
    if (IsWindowEnabled(control)) return ::testing::AssertionFailure() << "control " << id << " is enabled";
    return ::testing::AssertionSuccess();
}

modeldata::Text U16(const std::wstring& w) { return modeldata::Text(w.begin(), w.end()); }

// The quality level of the current media record for the colour mode (its mode word at 0x3C).
int QualityLevelOf(CData& data) {
    std::uint32_t level = 0;
    const std::uint16_t record = data.GetCurrentMediaIndex();
    data.GetColorMode() == 1 ? data.GetMediaModeWord3C_0(record, &level) : data.GetColorMode() == 2 ? data.GetMediaModeWord3C_2(record, &level)
                                                                                                : data.GetMediaModeWord3C_1(record, &level);
    return static_cast<int>(level);
}

// A person opens the page's drop-down list and picks the item of that text. The list's own
// drop-down is not shown (on closing, it would take the item under the pointer): the page is
// told that the list drops down, as it would be, and the item is selected.
void SelectListItem(HWND page, int id, const wchar_t* text) {
    HWND list = GetDlgItem(page, id);
    SendMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_DROPDOWN), reinterpret_cast<LPARAM>(list));
    SendMessageW(list, CB_SELECTSTRING, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text));
}

using test::ControlState;
using test::DriverModules;
using test::HostEntry;
using test::StateOf;
using CountFn = int (*)();

// The settings of the data set's printer with its driver folder where the test's modules lie,
// so that the driver-information key 120 names the stand-in utility library.
struct DocumentSheet {
    DocumentSheet() {
        const modeldata::Text folder = U16(uidriver::ProgramFolder());
        std::map<modeldata::Text, std::vector<std::uint8_t>> moved;
        for (const auto& [path, bytes] : world.model.files)
            if (path.rfind(modeldata::test::kDriverFolder, 0) == 0)
                moved[folder + path.substr(modeldata::test::kDriverFolder.size())] = bytes;
        world.model.files.insert(moved.begin(), moved.end());
        world.model.drivers[modeldata::test::kPrinter].dataFile = folder + u"TAV470.INI";
        world.model.WriteProfileValue(folder + u"TAV470.INI", u"User Mode Printer Driver Information", u"ZULCommonUtility",
                                      u"KvSheetsTestUtility.dll");
        std::unique_ptr<CData> defaults = world.Make();
        std::memcpy(&devMode, defaults->GetDevModeBlock(), sizeof devMode);
        devMode.dwStateFlags460 |= 0x400000;  // "Do not display this message again." ticked before
    }
    test::EngineWorld world;
    ResourceModulePaths modules = DriverModules();
    DriverDevMode devMode = test::ZeroDevMode();  // the entry point's buffer, handed back on OK
    CSheetState state;
    bool permission = true;
    LONG_PTR startPageResult = -1;
};

LONG CALLBACK DocumentSheetFunction(PPROPSHEETUI_INFO info, LPARAM lParam) {
    auto* sheet = reinterpret_cast<DocumentSheet*>(info->lParamInit);
    switch (info->Reason) {
        case PROPSHEETUI_REASON_INIT: {
            sheet->state.context = {&sheet->devMode, reinterpret_cast<HANDLE>(test::kPrinterHandle), &sheet->world.model,
                                    &sheet->world.engine, &sheet->modules};
            if (!sheet->state.Init(sheet->permission ? 1 : 0)) return -1;
            if (!sheet->state.resources->AddDocumentPropertyPage(info->hComPropSheet, info->pfnComPropSheet, &sheet->state,
                                                                 PSP_USEICONID, MainPageDialogProc))
                return -1;
            const int wanted = StartPageForMarker(sheet->state.startPageMarker);
            sheet->startPageResult = sheet->state.resources->SetStartPage(wanted ? wanted : 1);
            return 1;
        }
        case PROPSHEETUI_REASON_GET_INFO_HEADER: {
            auto* header = reinterpret_cast<PPROPSHEETUI_INFO_HEADER>(lParam);
            header->pTitle = const_cast<LPTSTR>(L"KV470 Printing Preferences");
            return 1;
        }
        case PROPSHEETUI_REASON_DESTROY:
            sheet->state.Destroy();
            return 1;
        default:
            return 1;
    }
}

class MainPageSheet : public ::testing::Test {
protected:
    void SetUp() override {
        entry_ = host_.Entry();
        utility_ = LoadLibraryW((uidriver::ProgramFolder() + L"KvSheetsTestUtility.dll").c_str());  // the page's load shares it
        ASSERT_NE(utility_, nullptr);
        locks_ = reinterpret_cast<CountFn>(GetProcAddress(utility_, "KvTestLockCalls"));
        unlocks_ = reinterpret_cast<CountFn>(GetProcAddress(utility_, "KvTestUnlockCalls"));
        ASSERT_TRUE(entry_ && locks_ && unlocks_);
        SetEnvironmentVariableW(L"KV_TEST_LINKED_DRIVER", L"KV470 Linked");
        KvCpsuiReset();
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"KV_TEST_LINKED_DRIVER", nullptr);
        SetEnvironmentVariableW(L"KV_TEST_LINKED_DRIVER_FAIL", nullptr);
        FreeLibrary(utility_);
    }
    // Key 120 names the build's own utility library (Oakridge, beside the test's modules) in place
    // of the counting stand-in; its files are the suite's (a SuiteFiles object of the case).
    void UseRealUtilityLibrary() {
        sheet_.world.model.WriteProfileValue(U16(uidriver::ProgramFolder()) + u"TAV470.INI", u"User Mode Printer Driver Information",
                                             u"ZULCommonUtility", u"Oakridge.dll");
    }
    // The DEVMODE handed back, read through a fresh settings object.
    std::unique_ptr<CData> Result() {
        result_ = sheet_.devMode;
        return sheet_.world.Make(&result_);
    }
    // The values the sheet reported through the host's set-result function.
    std::vector<LPARAM> ReportedResults() {
        std::vector<LPARAM> results;
        for (int i = 0; i < KvCpsuiCallCount(); ++i) {
            KvCpsuiCall call{};
            if (KvCpsuiGetCall(i, &call) && call.kind == KVCPSUI_FUNCTION && call.value == CPSFUNC_SET_RESULT)
                results.push_back(call.lParam2);
        }
        return results;
    }
    // Opens the sheet, lets `look` read the main page, then presses the button (OK by default)
    // and lets `after` answer what the sheet shows then.
    template <typename Look, typename After>
    void RunSheet(Look look, After after, int button = PSBTN_OK) {
        DWORD result = 0;
        uidriver::UiThread ui([&] { entry_(nullptr, DocumentSheetFunction, reinterpret_cast<LPARAM>(&sheet_), &result); });
        sheetThread_ = &ui;
        HWND window = ui.WaitForWindow();
        ASSERT_NE(window, nullptr);
        HWND page = uidriver::CurrentPage(window);
        RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        look(window, page);
        uidriver::PressSheetButton(window, button);
        after(ui);
        EXPECT_TRUE(ui.Join());
        sheetThread_ = nullptr;
        EXPECT_EQ(result, static_cast<DWORD>(button == PSBTN_OK ? CPSUI_OK : CPSUI_CANCEL));
    }
    template <typename Look>
    void RunSheet(Look look) {
        ASSERT_NO_FATAL_FAILURE(RunSheet(look, [](uidriver::UiThread&) {}));
    }
    // A notice or question the running sheet shows, as a person reads it: its whole text (a
    // message box's, or the text control of the sheets' message dialog) and its caption.
    struct Notice {
        HWND box = nullptr;  // null: none came
        std::wstring text, caption;
        bool captured = false;  // written as its screen
    };
    Notice ReadNotice(bool messageDialog = false) {
        Notice notice;
        notice.box = sheetThread_->WaitForOtherDialog();
        if (!notice.box) return notice;
        notice.text = messageDialog ? uidriver::ControlText(notice.box, CDlgMessage::kText) : uidriver::WindowText(notice.box);
        wchar_t title[128] = {};
        GetWindowTextW(notice.box, title, 128);
        notice.caption = title;
        return notice;
    }
    // Answers it with a button; with an owner (a window of the sheet's thread), returns once the
    // owner has finished what the answer started, else once the click is posted.
    static void Answer(const Notice& notice, int button, HWND owner) {
        if (owner) uidriver::AnswerDialog(notice.box, button, owner);
        else uidriver::ClickDialogButton(notice.box, button);
    }
    // Reads the notice, writes it as the named screen (none when empty) and answers it.
    Notice TakeNotice(HWND owner, int button, const std::wstring& screen = {}, bool messageDialog = false) {
        Notice notice = ReadNotice(messageDialog);
        if (!notice.box) return notice;
        if (!screen.empty()) notice.captured = Capture(notice.box, screen);
        Answer(notice, button, owner);
        return notice;
    }
    // The sheet opens on `source`; a quality level of its media other than the current one is
    // made one that `source` cannot print (the level's record loses that source's bit of its
    // source mask). level 0: the media offers a single level.
    struct UnprintableLevel {
        int level = 0;
        int recommendedSource = -1;  // the media's recommended source, read after the patch
    };
    UnprintableLevel MakeLevelTheSourceCannotPrint(int source) {
        auto& model = sheet_.world.model.files[U16(uidriver::ProgramFolder()) + u"TAV470.DAT"];
        UnprintableLevel made;
        std::unique_ptr<CData> data = sheet_.world.Make(&sheet_.devMode);
        data->SelectPaperSource(source, 1);
        std::memcpy(&sheet_.devMode, data->GetDevModeBlock(), sizeof sheet_.devMode);
        const std::uint32_t media = data->GetCurrentMediaId();
        const int colour = data->GetColorMode();
        std::vector<std::uint32_t> offered(64, 0);
        const int n = data->GetQualityListForMedia(media, colour, offered.data());
        const std::uint32_t start = static_cast<std::uint32_t>(QualityLevelOf(*data));
        for (int i = 0; i < n; ++i)
            if (offered[static_cast<std::size_t>(i)] != start) made.level = static_cast<int>(offered[static_cast<std::size_t>(i)]);
        if (made.level == 0) return made;
        EXPECT_EQ(data->GetSourceIndex(), source);
        std::uint16_t entry = 0;
        data->ResolveMediaQuality(static_cast<std::int32_t>(media), 0, made.level, colour, -1, -1, &entry);
        const test::ModelFileLayout layout(model);
        const std::size_t mask = layout.Quality(entry) + 0x10;
        modeldata::test::Put32(model, mask, modeldata::test::Get32(model, mask) & ~data->GetSourceSelectionBit(source));
        made.recommendedSource = data->GetDefaultSourceIndex();
        return made;
    }
    // On the open page, as a person does it: "Quality Options" chosen in the quality list, the
    // slider moved onto `level`, the notice that follows read (the sheets' message dialog),
    // written as `screen` and answered OK, then OK in the dialog.
    struct LevelChoice {
        Notice notice;
        int sourceAfterNotice = -1;
    };
    LevelChoice ChooseLevelInQualityDialog(HWND page, int level, const std::wstring& screen) {
        LevelChoice choice;
        HWND list = GetDlgItem(page, 2106);
        for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i)
            if (SendMessageW(list, CB_GETITEMDATA, i, 0) == 2202) SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
        PostMessageW(page, WM_COMMAND, MAKEWPARAM(2106, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        HWND dialog = sheetThread_->WaitForOtherDialog();
        if (!dialog) {
            ADD_FAILURE() << "the quality dialog did not open";
            return choice;
        }
        HWND slider = GetDlgItem(dialog, 5014);
        SendMessageW(slider, TBM_SETPOS, TRUE, level - 1);
        PostMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, level - 1), reinterpret_cast<LPARAM>(slider));
        choice.notice = TakeNotice(dialog, IDOK, screen, true);
        choice.sourceAfterNotice = sheet_.state.settings->GetSourceIndex();
        uidriver::AnswerDialog(dialog, 5022, page);
        return choice;
    }
    DriverDevMode result_ = test::ZeroDevMode();
    uidriver::UiThread* sheetThread_ = nullptr;  // the running sheet's thread, for dialogs it opens
    test::SheetHost host_{test::SheetHost::Ours()};
    HMODULE utility_ = nullptr;
    HostEntry entry_ = nullptr;
    CountFn locks_ = nullptr, unlocks_ = nullptr;
    DocumentSheet sheet_;
};

TEST_F(MainPageSheet, HoldsTheSuppressionLockWhileOpenAndShowsTheVersion) {
    const int locksBefore = locks_(), unlocksBefore = unlocks_();
    RunSheet([&](HWND window, HWND page) {
        EXPECT_EQ(locks_(), locksBefore + 1) << "LockStmOff once at initialisation";
        EXPECT_EQ(unlocks_(), unlocksBefore) << "still held while the page exists";
        EXPECT_EQ(uidriver::ControlText(page, 2175), L"Version 4.00") << "the main page's default version";
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 2170))) << "no STMSetting: status button enabled";
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, 2103)));
        for (int id : {2845, 2846})
            EXPECT_FALSE(IsWindowVisible(GetDlgItem(page, id))) << "no language list to offer: control " << id << " hidden";
        EXPECT_EQ(sheet_.state.mainPage, page);
        EXPECT_EQ(sheet_.state.permission, true);
        EXPECT_GT(sheet_.state.paperTypeItemHeight, 0) << "the selection field's height is remembered";
        EXPECT_TRUE(Capture(window, L"main_page"));
    });
    EXPECT_EQ(locks_(), locksBefore + 1);
    EXPECT_EQ(unlocks_(), unlocksBefore + 1) << "UnLockStmOff once at destruction";
    EXPECT_EQ(sheet_.startPageResult, 1) << "the main page became the start page";
}

// Not a timed test (nothing holds the figure): the time from the sheet's start call until the main
// page is shown with its own first paint done and its thread idle, for `tools/kv window-times`.
TEST_F(MainPageSheet, DISABLED_WindowTime) {
    LARGE_INTEGER frequency{}, start{}, ready{};
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    DWORD result = 0;
    uidriver::UiThread ui([&] { entry_(nullptr, DocumentSheetFunction, reinterpret_cast<LPARAM>(&sheet_), &result); });
    HWND window = ui.WaitForWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(uidriver::WaitUntilPainted(window));
    QueryPerformanceCounter(&ready);
    EXPECT_EQ(uidriver::ControlText(uidriver::CurrentPage(window), 2175), L"Version 4.00") << "the main page is shown";
    std::printf("window-time: property sheet main page: %.1f ms\n",
                1000.0 * static_cast<double>(ready.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
    uidriver::PressSheetButton(window, PSBTN_CANCEL);
    EXPECT_TRUE(ui.Join());
}

TEST_F(MainPageSheet, StatusMonitoringOffDisablesDisplayPrinterStatus) {
    const std::uint32_t off = 2;
    sheet_.world.engine.printerData[{test::kPrinterHandle, u"STMSetting"}] = {
        REG_DWORD, std::vector<std::uint8_t>(reinterpret_cast<const std::uint8_t*>(&off), reinterpret_cast<const std::uint8_t*>(&off) + 4)};
    ASSERT_NO_FATAL_FAILURE(RunSheet([&](HWND, HWND page) { EXPECT_TRUE(DisabledOn(page, 2170)); }));
}

TEST_F(MainPageSheet, ASheetWithoutPermissionDisablesEveryInputControl) {
    sheet_.permission = false;
    RunSheet([&](HWND window, HWND page) {
        for (int id : {2103, 2106, 5063, 5064, 5065, 2114, 2124, 2125, 2148, 2502, 2503, 2511, 2512, 2508, 2509, 2510,
                       2501, 2507, 2846, 2170, 2171, 2172, 2176, 2177, 2178, 2179, 2180, 2181})
            EXPECT_TRUE(DisabledOn(page, id));
        EXPECT_TRUE(Capture(window, L"main_page_read_only"));
    });
}

TEST_F(MainPageSheet, OrientationCopiesAndCollateChangeTheSettings) {
    RunSheet([&](HWND window, HWND page) {
        CData& data = *sheet_.state.settings;
        EXPECT_EQ(IsDlgButtonChecked(page, 2502), static_cast<UINT>(data.GetOrientation() == 1 ? BST_CHECKED : BST_UNCHECKED));
        SendMessageW(GetDlgItem(page, 2503), BM_CLICK, 0, 0);
        EXPECT_EQ(data.GetOrientation(), 2) << "Landscape";
        SendMessageW(GetDlgItem(page, 2502), BM_CLICK, 0, 0);
        EXPECT_EQ(data.GetOrientation(), 1) << "Portrait";

        EXPECT_EQ(uidriver::ControlText(page, 2509), std::to_wstring(data.GetCopies()));
        SetDlgItemTextW(page, 2509, L"12");
        EXPECT_EQ(data.GetCopies(), 12);
        SetDlgItemTextW(page, 2509, L"0");
        EXPECT_EQ(data.GetCopies(), 1) << "0 turns into 1";
        EXPECT_EQ(uidriver::ControlText(page, 2509), L"1") << "and the field shows it at once";
        SetDlgItemTextW(page, 2509, L"7");
        SetDlgItemTextW(page, 2509, L"xy");
        EXPECT_EQ(data.GetCopies(), 7) << "letters restore the stored count";
        EXPECT_EQ(uidriver::ControlText(page, 2509), L"7");
        SendMessageW(GetDlgItem(page, 2510), UDM_SETPOS32, 0, 30);
        EXPECT_EQ(data.GetCopies(), 30) << "the up-down control writes the edit";

        const bool collate = data.IsCollateOn() != 0;
        SendMessageW(GetDlgItem(page, 2511), BM_CLICK, 0, 0);
        EXPECT_EQ(data.IsCollateOn() != 0, !collate);
        SendMessageW(GetDlgItem(page, 2503), BM_CLICK, 0, 0);
        EXPECT_TRUE(Capture(window, L"main_page_landscape"));
    });
}

// The tool's path from the real utility library (Oakridge of the build, named by key 120, over the
// suite's module list); the tool answered by a process that ends at once. Cancel closes the sheet:
// OK would ask the library for a linked queue of a printer no spooler knows.
TEST_F(MainPageSheet, TheMaintenanceToolButtonStartsTheToolForThePrinter) {
    const driversystem::test::SuiteFiles suite;
    UseRealUtilityLibrary();
    sheet_.world.engine.locale[kLocaleIMeasure] = u"1";  // U.S. units
    KvPeClearLaunches();
    ASSERT_EQ(KvPeAnswerLaunch(L"Wrenmoor.exe", 0), KVPE_OK);
    RunSheet([&](HWND, HWND page) { SendMessageW(GetDlgItem(page, 2172), BM_CLICK, 0, 0); }, [](uidriver::UiThread&) {},
             PSBTN_CANCEL);
    ASSERT_EQ(KvPeLaunchCount(), 1);
    KvPeLaunch launch{};
    ASSERT_EQ(KvPeGetLaunch(0, &launch), KVPE_OK);
    EXPECT_EQ(std::wstring(launch.file), driversystem::test::SuiteFiles::ProgramFilesFolder() + L"Quintara\\KV470\\x86\\Wrenmoor.exe")
        << "the module list's maintenance tool";
    EXPECT_TRUE(launch.answered);
    wchar_t language[8];
    swprintf(language, 8, L"%04x", static_cast<unsigned>(GetUserDefaultUILanguage()));
    EXPECT_EQ(std::wstring(launch.parameters), std::wstring(L" /P \"KV470\" /L ") + language + L" /U INCH");
    EXPECT_EQ(launch.show, SW_SHOW);
    KvPeClearLaunches();
}

TEST_F(MainPageSheet, OkHandsTheEditedDevModeBackAndReportsOk) {
    HWND shownAfter = reinterpret_cast<HWND>(1);
    RunSheet([&](HWND, HWND page) { SendMessageW(GetDlgItem(page, 2503), BM_CLICK, 0, 0); },
             [&](uidriver::UiThread& ui) {
                 shownAfter = ui.WaitForOtherDialog();  // returns when the sheet's thread ends without one
             });
    EXPECT_EQ(shownAfter, nullptr) << "a linked driver with the warning switched off shows nothing";
    EXPECT_EQ(Result()->GetOrientation(), 2) << "Landscape reached the caller's DEVMODE";
    EXPECT_NE(sheet_.devMode.dwStateFlags460 & 0x400000u, 0u);
    EXPECT_EQ(ReportedResults(), std::vector<LPARAM>{CPSUI_OK});
}

TEST_F(MainPageSheet, CancelLeavesTheDevModeAsItWas) {
    const DriverDevMode before = sheet_.devMode;
    RunSheet(
        [&](HWND, HWND page) {
            SendMessageW(GetDlgItem(page, 2503), BM_CLICK, 0, 0);
            SetDlgItemTextW(page, 2509, L"25");
            EXPECT_EQ(sheet_.state.settings->GetCopies(), 25);
        },
        [](uidriver::UiThread&) {}, PSBTN_CANCEL);
    EXPECT_EQ(std::memcmp(&before, &sheet_.devMode, sizeof before), 0);
    EXPECT_TRUE(ReportedResults().empty());
}

TEST_F(MainPageSheet, ApplyWithoutTheUtilityLibraryAsksToRegisterAgainAndStillStores) {
    if (EditionIsB()) GTEST_SKIP() << "Apply's linked-driver step is edition A's (edition B: ApplyChecksTheLinkedDriverOnlyInEditionA)";
    sheet_.world.model.WriteProfileValue(U16(uidriver::ProgramFolder()) + u"TAV470.INI", u"User Mode Printer Driver Information",
                                         u"ZULCommonUtility", u"KvNoSuchUtility.dll");
    std::wstring text, caption;
    RunSheet([&](HWND, HWND page) { SetDlgItemTextW(page, 2509, L"3"); },
             [&](uidriver::UiThread&) {
                 const Notice notice = TakeNotice(nullptr, IDOK, L"apply_register_again");
                 ASSERT_NE(notice.box, nullptr);
                 EXPECT_TRUE(notice.captured);
                 text = notice.text;
                 caption = notice.caption;
             });
    EXPECT_EQ(text.rfind(L"Register the printer information again because it is not correct.", 0), 0u) << "string 6971";
    EXPECT_EQ(caption, L"KV470") << "the printer's name";
    EXPECT_EQ(Result()->GetCopies(), 3) << "stored all the same";
    EXPECT_EQ(ReportedResults(), std::vector<LPARAM>{CPSUI_OK});
}

TEST_F(MainPageSheet, AFailedLinkedDriverQueryAlsoAsksToRegisterAgain) {
    if (EditionIsB()) GTEST_SKIP() << "Apply's linked-driver step is edition A's (edition B: ApplyChecksTheLinkedDriverOnlyInEditionA)";
    SetEnvironmentVariableW(L"KV_TEST_LINKED_DRIVER_FAIL", L"-1001");
    std::wstring text;
    RunSheet([](HWND, HWND) {},
             [&](uidriver::UiThread&) {
                 const Notice notice = TakeNotice(nullptr, IDOK);
                 ASSERT_NE(notice.box, nullptr);
                 text = notice.text;
             });
    EXPECT_NE(text.find(L"[Maintenance Tool]"), std::wstring::npos);
    EXPECT_EQ(ReportedResults(), std::vector<LPARAM>{CPSUI_OK});
}

TEST_F(MainPageSheet, ALinkedDriverShowsTheWarningWithItsNameAndItsBoxIsKept) {
    if (EditionIsB()) GTEST_SKIP() << "the driver-choice warning is edition A's (edition B: ApplyChecksTheLinkedDriverOnlyInEditionA)";
    sheet_.devMode.dwStateFlags460 &= ~0x400000u;
    std::wstring text, caption;
    bool boxUnchecked = false;
    RunSheet([](HWND, HWND) {},
             [&](uidriver::UiThread& ui) {
                 HWND warning = ui.WaitForOtherDialog();
                 ASSERT_NE(warning, nullptr);
                 text = uidriver::ControlText(warning, 6951);
                 wchar_t title[64] = {};
                 GetWindowTextW(warning, title, 64);
                 caption = title;
                 boxUnchecked = IsDlgButtonChecked(warning, 6952) == BST_UNCHECKED;
                 SendMessageW(GetDlgItem(warning, 6952), BM_CLICK, 0, 0);
                 EXPECT_TRUE(Capture(warning, L"driver_use_warning"));
                 uidriver::ClickDialogButton(warning, 6953);
             });
    EXPECT_EQ(text, L"Use KV470 Linked instead of this printer driver.");
    EXPECT_EQ(caption, L"KV470");
    EXPECT_TRUE(boxUnchecked);
    EXPECT_NE(sheet_.devMode.dwStateFlags460 & 0x400000u, 0u) << "the ticked box reached the stored settings";
    EXPECT_EQ(ReportedResults(), std::vector<LPARAM>{CPSUI_OK});
}

// Apply in either edition, with a linked edition-B queue and the warning not switched off:
// edition A asks for the linked queue and shows the driver-choice warning (6950); edition B asks
// nothing and shows nothing; both store the DEVMODE and report OK.
TEST_F(MainPageSheet, ApplyChecksTheLinkedDriverOnlyInEditionA) {
    auto queries = reinterpret_cast<CountFn>(GetProcAddress(utility_, "KvTestLinkQueries"));
    ASSERT_NE(queries, nullptr);
    for (const CEditionPolicy* edition : {&EditionA(), &EditionB()}) {
        SCOPED_TRACE(edition->Letter());
        sheet_.devMode.dwStateFlags460 &= ~0x400000u;
        sheet_.state.edition = edition;
        KvCpsuiReset();
        const int before = queries();
        HWND shown = nullptr;
        RunSheet([](HWND, HWND page) { SetDlgItemTextW(page, 2509, L"4"); },
                 [&](uidriver::UiThread& ui) {
                     shown = ui.WaitForOtherDialog();  // null when the sheet's thread ends without one
                     if (shown) uidriver::ClickDialogButton(shown, 6953);
                 });
        const bool a = edition->Letter() == 'A';
        EXPECT_EQ(queries() - before, a ? 1 : 0) << "ZULGetLinkExDriver";
        EXPECT_EQ(shown != nullptr, a) << "the driver-choice warning";
        EXPECT_EQ(Result()->GetCopies(), 4) << "stored in both editions";
        EXPECT_EQ(ReportedResults(), std::vector<LPARAM>{CPSUI_OK});
    }
    sheet_.state.edition = &ModuleEdition();
}

TEST_F(MainPageSheet, StartPageMarkersAreTakenOverOnceAndCleared) {
    struct Case {
        std::uint32_t marker;
        std::uint32_t remembered;
        int toolStart;
        LONG_PTR startPage;  // what asking for the page gave: 1 main page set, 0 the third (not made)
        bool colourWindow;   // the colour-correction window opened with the page
    };
    const Case cases[] = {
        {kMarkerQYAD, 0, 1, 1, true},  // the main page takes 'QYAD' over: it opens the colour window
        {kMarkerQYAW, kMarkerQYAW, 1, 1, false},
        {kMarkerQYBS, 0, 1, 1, false},
        {kMarkerQYUT, kMarkerQYUT, 1, 0, false},
        {0x12345678, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.marker);
        sheet_.state.startPageMarker = 0;
        sheet_.state.toolStart = 0;
        sheet_.devMode.dwStartPageMarker = c.marker;
        std::uint32_t remembered = 1;
        int toolStart = -1;
        RunSheet([&](HWND, HWND page) {
            remembered = sheet_.state.startPageMarker;
            toolStart = sheet_.state.toolStart;
            if (c.startPage == 1) {
                // The page posted its command while it was made: it has run once the sheet's
                // thread has taken what was posted to the page.
                ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
                ASSERT_TRUE(sheet_.state.colorWindow);
                EXPECT_EQ(sheet_.state.colorWindow->shown, c.colourWindow);
                EXPECT_EQ(IsWindowVisible(sheet_.state.colorWindow->window) != FALSE, c.colourWindow);
                EXPECT_EQ(uidriver::ControlText(page, 2114), c.colourWindow ? L"Close" : L"Advanced...");
            }
            EXPECT_EQ(SheetSettings::GetWorkingDevMode(*sheet_.state.settings)->dwStartPageMarker, 0u);
        });
        EXPECT_EQ(remembered, c.remembered);
        EXPECT_EQ(toolStart, c.toolStart);
        EXPECT_EQ(sheet_.startPageResult, c.startPage);
        EXPECT_EQ(sheet_.devMode.dwStartPageMarker, 0u) << "cleared in the DEVMODE handed back";
    }
}


TEST_F(MainPageSheet, ResetToDefaultsAsksFirstAndCancelChangesNothing) {
    std::wstring text, caption;
    std::int16_t orientationAfterCancel = 0, copiesAfterCancel = 0, orientationAfterOk = 0, copiesAfterOk = 0;
    std::wstring copiesShown;
    RunSheet([&](HWND window, HWND page) {
        CData& data = *sheet_.state.settings;
        SendMessageW(GetDlgItem(page, 2503), BM_CLICK, 0, 0);
        SetDlgItemTextW(page, 2509, L"42");
        auto ask = [&](int answer) {
            uidriver::ClickDialogButton(page, 2148);  // posted: the question runs its own loop
            const Notice notice = ReadNotice();
            ASSERT_NE(notice.box, nullptr);
            text = notice.text;
            caption = notice.caption;
            if (answer == IDOK) {
                EXPECT_TRUE(Capture(window, L"reset_defaults_question"));
            }
            Answer(notice, answer, page);
        };
        RECT kept{};
        EXPECT_FALSE(ColorSettings::GetColorDialogPosition(data, kept)) << "no place kept for the colour-correction window";
        ask(IDCANCEL);
        orientationAfterCancel = data.GetOrientation();
        copiesAfterCancel = data.GetCopies();
        EXPECT_FALSE(ColorSettings::GetColorDialogPosition(data, kept)) << "Cancel keeps none either";
        ask(IDOK);
        orientationAfterOk = data.GetOrientation();
        copiesAfterOk = data.GetCopies();
        copiesShown = uidriver::ControlText(page, 2509);
        // The reset puts the colour-correction window's next show beside the sheet, whether or not
        // it was ever shown.
        RECT outer{};
        GetWindowRect(window, &outer);
        POINT client{0, 0};
        ClientToScreen(window, &client);
        ASSERT_TRUE(ColorSettings::GetColorDialogPosition(data, kept));
        EXPECT_EQ(kept.left, outer.right);
        EXPECT_EQ(kept.top, client.y);
    },
             [](uidriver::UiThread& ui) {
                 if (EditionIsB()) return;  // edition B shows no driver-choice warning on Apply
                 // The defaults do not keep "Do not display this message again.": the warning comes.
                 HWND warning = ui.WaitForOtherDialog();
                 ASSERT_NE(warning, nullptr);
                 EXPECT_EQ(uidriver::ControlText(warning, 6951), L"Use KV470 Linked instead of this printer driver.");
                 uidriver::ClickDialogButton(warning, 6953);
             });
    EXPECT_EQ(text, L"Initializes the driver's settings.");
    EXPECT_EQ(caption, L"KV470") << "the driver's name";
    EXPECT_EQ(orientationAfterCancel, 2);
    EXPECT_EQ(copiesAfterCancel, 42);
    std::unique_ptr<CData> defaults = sheet_.world.Make();
    EXPECT_EQ(orientationAfterOk, defaults->GetOrientation());
    EXPECT_EQ(copiesAfterOk, defaults->GetCopies());
    EXPECT_EQ(copiesShown, std::to_wstring(defaults->GetCopies())) << "the page shows the defaults at once";
}

TEST_F(MainPageSheet, DisplayPrinterStatusStartsTheStatusWindow) {
    if (EditionIsB()) GTEST_SKIP() << "edition B starts the print manager instead (DisplayPrinterStatusFollowsTheEdition)";
    KvPeClearLaunches();
    ASSERT_EQ(KvPeAnswerLaunch(L"Reader.exe", 0), KVPE_OK);  // a stand-in that ends at once
    ASSERT_NO_FATAL_FAILURE(RunSheet([&](HWND, HWND page) { SendMessageW(GetDlgItem(page, 2170), BM_CLICK, 0, 0); }));
    ASSERT_EQ(KvPeLaunchCount(), 1);
    KvPeLaunch launch{};
    ASSERT_EQ(KvPeGetLaunch(0, &launch), KVPE_OK);
    const std::wstring file(launch.file), parameters(launch.parameters);
    EXPECT_EQ(file.substr(file.size() - 11), L"\\Reader.exe");
    EXPECT_EQ(parameters.rfind(L" /FU \"", 0), 0u) << "the status window with its parameter file";
    EXPECT_EQ(launch.show, SW_SHOW);
    KvPeClearLaunches();
}

// "Display Printer Status" in either edition: edition A starts its status window (Reader.exe with
// its parameter file), edition B the print manager in status mode for the sheet's printer, its path
// from the real utility library over the suite's module list. Both programs are answered by
// processes that end at once, so nothing stays open; Cancel closes the sheet.
TEST_F(MainPageSheet, DisplayPrinterStatusFollowsTheEdition) {
    const driversystem::test::SuiteFiles suite;
    UseRealUtilityLibrary();
    const std::wstring manager = driversystem::test::SuiteFiles::ProgramFilesFolder() + L"Quintara\\KV470\\x86\\Garroway.exe";
    for (const CEditionPolicy* edition : {&EditionA(), &EditionB()}) {
        SCOPED_TRACE(edition->Letter());
        sheet_.state.edition = edition;
        KvPeClearLaunches();
        ASSERT_EQ(KvPeAnswerLaunch(L"Reader.exe", 0), KVPE_OK);
        ASSERT_EQ(KvPeAnswerLaunch(L"Garroway.exe", 0), KVPE_OK);
        RunSheet([&](HWND, HWND page) { SendMessageW(GetDlgItem(page, 2170), BM_CLICK, 0, 0); }, [](uidriver::UiThread&) {},
                 PSBTN_CANCEL);
        ASSERT_EQ(KvPeLaunchCount(), 1);
        KvPeLaunch launch{};
        ASSERT_EQ(KvPeGetLaunch(0, &launch), KVPE_OK);
        const std::wstring file(launch.file), parameters(launch.parameters);
        if (edition->Letter() == 'A') {
            EXPECT_EQ(file.substr(file.size() - 11), L"\\Reader.exe");
            EXPECT_EQ(parameters.rfind(L" /FU \"", 0), 0u) << "the status window with its parameter file";
        } else {
            EXPECT_EQ(file, manager) << "the module list's print manager, its path whole";
            EXPECT_EQ(parameters, L" -STM -P:\"KV470\"") << "the print manager for the sheet's printer";
        }
        EXPECT_TRUE(launch.answered);
        EXPECT_STREQ(launch.verb, L"");
        EXPECT_EQ(launch.show, SW_SHOW);
    }
    KvPeClearLaunches();
    sheet_.state.edition = &ModuleEdition();
}

TEST_F(MainPageSheet, DisplayPrinterStatusWithoutAToolShowsNothing) {
    sheet_.world.engine.statusAnswer = 0;  // the information module knows no monitor
    KvPeClearLaunches();
    HWND shown = reinterpret_cast<HWND>(1);
    RunSheet([&](HWND, HWND page) { SendMessageW(GetDlgItem(page, 2170), BM_CLICK, 0, 0); },
             [&](uidriver::UiThread& ui) { shown = ui.WaitForOtherDialog(); });
    EXPECT_EQ(KvPeLaunchCount(), 0);
    std::wstring text = shown ? uidriver::WindowText(shown) : std::wstring();
    if (shown) {
        wchar_t caption[256] = {}, cls[64] = {};
        GetWindowTextW(shown, caption, 256);
        GetClassNameW(shown, cls, 64);
        text += L" caption=" + std::wstring(caption) + L" class=" + cls + L" alive=" + std::to_wstring(IsWindow(shown)) +
                L" visible=" + std::to_wstring(IsWindowVisible(shown)) + L" children:";
        for (HWND c = GetWindow(shown, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT))
            text += L" " + std::to_wstring(GetDlgCtrlID(c));
    }
    EXPECT_EQ(shown, nullptr) << "shown: \"" << std::string(text.begin(), text.end()) << "\"";
}

TEST_F(MainPageSheet, AStatusWindowThatCannotBeBuiltIsReported) {
    if (EditionIsB()) GTEST_SKIP() << "edition B starts the print manager instead of the status tool (DisplayPrinterStatusFollowsTheEdition)";
    sheet_.world.engine.statusAnswer = -1;  // the information module cannot be asked
    std::wstring text;
    RunSheet([&](HWND, HWND page) {
        uidriver::ClickDialogButton(page, 2170);
        const Notice notice = TakeNotice(page, IDOK);
        ASSERT_NE(notice.box, nullptr);
        text = notice.text;
    });
    EXPECT_EQ(text, L"The printer status cannot be displayed. Check that the status monitor is installed.");
}


TEST_F(MainPageSheet, AdvancedSettingsOpensTheDriverSettingsDialog) {
    bool before = true, afterOk = false, afterCancel = true;
    RunSheet([&](HWND, HWND page) {
        CData& data = *sheet_.state.settings;
        auto allowed = [&] { return (SheetSettings::GetWorkingDevMode(data)->dwStateFlags456 & 0x4000u) != 0; };
        before = allowed();
        for (int answer : {6166, 6167}) {
            uidriver::ClickDialogButton(page, 2171);
            HWND dialog = sheetThread_->WaitForOtherDialog();
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(IsDlgButtonChecked(dialog, 6177), static_cast<UINT>(allowed() ? BST_CHECKED : BST_UNCHECKED));
            SendMessageW(GetDlgItem(dialog, 6177), BM_CLICK, 0, 0);
            if (answer == 6166) {
                EXPECT_TRUE(Capture(dialog, L"driver_settings_dialog"));
            }
            uidriver::AnswerDialog(dialog, answer, page);
            (answer == 6166 ? afterOk : afterCancel) = allowed();
        }
    });
    EXPECT_FALSE(before);
    EXPECT_TRUE(afterOk) << "OK lets applications set ICM";
    EXPECT_TRUE(afterCancel) << "the box clicked again, then Cancel: the setting stays as it was";
    EXPECT_NE(Result()->GetDevModeBlock()->dwStateFlags456 & 0x4000u, 0u) << "and reaches the DEVMODE handed back";
}


TEST_F(MainPageSheet, ReverseOrderIsFlagWordABit80) {
    sheet_.devMode.dwStateFlags456 &= ~0x80u;
    RunSheet([&](HWND window, HWND page) {
        CData& data = *sheet_.state.settings;
        EXPECT_EQ(IsDlgButtonChecked(page, 2512), static_cast<UINT>(BST_UNCHECKED));
        SendMessageW(GetDlgItem(page, 2512), BM_CLICK, 0, 0);
        EXPECT_NE(SheetSettings::GetWorkingDevMode(data)->dwStateFlags456 & 0x80u, 0u);
        EXPECT_TRUE(Capture(window, L"main_page_reverse_order"));
    });
    EXPECT_NE(Result()->GetDevModeBlock()->dwStateFlags456 & 0x80u, 0u) << "in the DEVMODE handed back";
}

// The colour-management modes: each button sets its mode, "Advanced..." is disabled with no
// colour adjustment, "Color Controls" takes the default gamma, and the mode reaches the caller.
TEST_F(MainPageSheet, ColorManagementButtonsSetTheModeAndTheAdvancedButtonFollows) {
    RunSheet([&](HWND window, HWND page) {
        CData& data = *sheet_.state.settings;
        EXPECT_EQ(uidriver::ControlText(page, 2114), L"Advanced...");
        struct Step { int button; int mode; bool advancedEnabled; };
        const Step steps[] = {{5065, 4, false}, {5063, 0, true}, {5064, 1, true}, {5065, 4, false}, {5064, 1, true}};
        for (const Step& step : steps) {
            SendMessageW(GetDlgItem(page, step.button), BM_CLICK, 0, 0);
            EXPECT_EQ(data.GetColorManagement(), step.mode) << "button " << step.button;
            for (int id : {5063, 5064, 5065})
                EXPECT_EQ(IsDlgButtonChecked(page, id), static_cast<UINT>(id == step.button ? BST_CHECKED : BST_UNCHECKED))
                    << "button " << step.button << ", box " << id;
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(page, 2114)) != FALSE, step.advancedEnabled) << "button " << step.button;
            if (step.mode == 0) {
                int fixed = 0;
                EXPECT_EQ(SheetSettings::GetWorkingDevMode(data)->wGamma, data.GetDefaultGamma(&fixed, 0, -1))
                    << "Color Controls selects the default gamma";
            }
        }
        // The colour-correction window: made when the button first asks for it (not with the
        // page), shown beside the sheet by the button, hidden by it again.
        ASSERT_TRUE(sheet_.state.colorWindow);
        EXPECT_EQ(sheet_.state.colorWindow->window, nullptr) << "not made while the page opens";
        SendMessageW(GetDlgItem(page, 2114), BM_CLICK, 0, 0);
        HWND colour = sheet_.state.colorWindow->window;
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(uidriver::ControlText(page, 2114), L"Close");
        EXPECT_TRUE(IsWindowVisible(colour));
        EXPECT_TRUE(IsDlgButtonChecked(colour, 5064) == BST_CHECKED) << "the window shows the mode chosen on the page before it was made";
        EXPECT_EQ(GetParent(colour), sheet_.state.currentSettingsWindow->window) << "it belongs to the current-settings window";
        RECT placed{}, outer{};
        GetWindowRect(colour, &placed);
        GetWindowRect(window, &outer);
        RECT desktop{};
        GetWindowRect(GetDesktopWindow(), &desktop);
        EXPECT_EQ(placed.left, std::min<LONG>(outer.right, desktop.right - (placed.right - placed.left))) << "beside the sheet";
        EXPECT_TRUE(Capture(window, L"main_page_icm"));
        EXPECT_TRUE(Capture(colour, L"color_correction_5060_from_main_page"));
        // Its own mode button tells the page, which follows.
        SendMessageW(GetDlgItem(colour, 5063), BM_CLICK, 0, 0);
        EXPECT_EQ(data.GetColorManagement(), 0);
        EXPECT_TRUE(IsDlgButtonChecked(page, 5063) == BST_CHECKED) << "the page redrew from the window's change";
        SendMessageW(GetDlgItem(page, 5064), BM_CLICK, 0, 0);
        EXPECT_FALSE(IsWindowVisible(colour)) << "a mode chosen on the page hides the window";
        EXPECT_EQ(uidriver::ControlText(page, 2114), L"Advanced...");
        // Shown again, it is the same window, with the settings of now.
        SendMessageW(GetDlgItem(page, 2114), BM_CLICK, 0, 0);
        EXPECT_EQ(sheet_.state.colorWindow->window, colour) << "made once";
        EXPECT_TRUE(IsWindowVisible(colour));
        EXPECT_TRUE(IsDlgButtonChecked(colour, 5064) == BST_CHECKED);
        SendMessageW(GetDlgItem(page, 2114), BM_CLICK, 0, 0);
        EXPECT_FALSE(IsWindowVisible(colour));
    });
    EXPECT_EQ(Result()->GetColorManagement(), 1) << "ICM in the DEVMODE handed back";
}

// The control that has the keyboard focus on a window's thread while the window is the thread's
// active window; none while another window has the activation: another program's, or another
// window of the thread that another program's going handed it to (the sheet itself, say), whose
// focus is no answer about this window.
HWND FocusOf(HWND window) {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(window, nullptr), &info)) return nullptr;
    return info.hwndActive == GetAncestor(window, GA_ROOT) ? info.hwndFocus : nullptr;
}

// The person clicks into a window and onto one of its controls: the window is brought to the
// front and the control takes the focus.
bool FocusControl(HWND window, HWND control) {
    SetForegroundWindow(window);
    PostMessageW(window, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control), TRUE);
    uidriver::WaitForPostedMessages(window);
    return FocusOf(window) == control;
}

// One key on its way to a window's thread. Other programs of the Wine prefix share its
// foreground: one activating a window of its own deactivates ours at any moment (the focus is
// then nobody's), and the dialog's activation coming back restores the focus it had saved. The
// thread's message hook lets the key through only when it reaches the control it was posted to
// while that control still has the focus in the active window, as a person's key would; any
// other time the key is kept from the window (its press and release become WM_NULL), so it is
// provably not handled and can be pressed again.
class KeyGate {
public:
    KeyGate(HWND window, HWND target, WPARAM key) {
        s_root = GetAncestor(window, GA_ROOT);
        s_target = target;
        s_key = key;
        s_arrived = s_withheld = false;
        hook_.reset(SetWindowsHookExW(WH_GETMESSAGE, Taken, nullptr, GetWindowThreadProcessId(window, nullptr)));
    }
    bool Hooked() const { return hook_ != nullptr; }
    // The key was taken by the window's thread and handled there as typed in the window.
    bool Handled() const { return s_arrived && !s_withheld; }

private:
    static LRESULT CALLBACK Taken(int code, WPARAM removed, LPARAM lParam) {
        MSG* msg = reinterpret_cast<MSG*>(lParam);
        if (code == HC_ACTION && removed == PM_REMOVE && msg->hwnd == s_target && msg->wParam == s_key) {
            if (msg->message == WM_KEYDOWN && !s_arrived) {
                s_arrived = true;
                s_withheld = GetFocus() != s_target || GetActiveWindow() != s_root;
                if (s_withheld) msg->message = WM_NULL;
            } else if (msg->message == WM_KEYUP && s_withheld) {
                msg->message = WM_NULL;
            }
        }
        return CallNextHookEx(nullptr, code, removed, lParam);
    }
    struct Unhook {
        void operator()(HHOOK hook) const { UnhookWindowsHookEx(hook); }
    };

    static inline HWND s_root = nullptr, s_target = nullptr;
    static inline WPARAM s_key = 0;
    static inline std::atomic<bool> s_arrived{false}, s_withheld{false};
    std::unique_ptr<std::remove_pointer_t<HHOOK>, Unhook> hook_;
};

// A key pressed on the control with the focus, as the keyboard posts it to the window's thread;
// nothing is posted when that control no longer has the focus.
void PressKey(HWND window, HWND focused, WPARAM key) {
    if (FocusOf(window) != focused) return;
    PostMessageW(focused, WM_KEYDOWN, key, 1);
    PostMessageW(focused, WM_KEYUP, key, static_cast<LPARAM>(0xC0000001u));
    uidriver::WaitForPostedMessages(window);
}

// The person clicks a control of the window and presses a key: the control the focus went to.
// A key that was not handled as typed in the window (not posted, or withheld by the gate) is
// pressed again after the click; a handled key never is. When the window lost the activation
// after the key (to another program, or to another window of the sheet's thread), the person
// clicks its caption: the window's activation gives back the focus it had when it lost it.
HWND KeyFrom(HWND window, HWND from, WPARAM key) {
    for (int attempt = 0; attempt < 20; ++attempt) {
        KeyGate gate(window, from, key);
        if (!gate.Hooked()) return nullptr;
        if (!FocusControl(window, from)) continue;
        PressKey(window, from, key);
        if (!gate.Handled()) continue;
        HWND now = FocusOf(window);
        for (int back = 0; !now && back < 20; ++back) {
            SetForegroundWindow(window);
            uidriver::WaitForPostedMessages(window);
            now = FocusOf(window);
        }
        return now;
    }
    return nullptr;
}

// The colour-correction window is no dialog of the sheet's own loop: its keys reach it through
// the page's keyboard hook. Tab and Shift+Tab go from control to control of the window, the
// arrow keys along its mode buttons, and a key of the page still works on the page.
TEST_F(MainPageSheet, TheColorCorrectionWindowTakesItsDialogKeysWhileTheSheetRuns) {
    RunSheet([&](HWND window, HWND page) {
        SendMessageW(GetDlgItem(page, 5063), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(page, 2114), BM_CLICK, 0, 0);
        ASSERT_TRUE(sheet_.state.colorWindow);
        HWND colour = sheet_.state.colorWindow->window;
        ASSERT_TRUE(IsWindowVisible(colour));
        // The person clicks into the window's first mode button, then presses Tab.
        HWND first = GetDlgItem(colour, CDlgUserColManage::kPhotoMode);
        HWND next = GetNextDlgTabItem(colour, first, FALSE);
        ASSERT_NE(next, first) << "the window has more than one tab stop";
        EXPECT_EQ(KeyFrom(colour, first, VK_TAB), next) << "Tab moves to the window's next tab stop";
        EXPECT_EQ(KeyFrom(colour, next, VK_TAB), GetNextDlgTabItem(colour, next, FALSE));
        EXPECT_TRUE(Capture(colour, L"color_correction_5060_keys_tab"));
        // The arrow keys walk a group of buttons: the adjustment method's two, each taking the
        // method it stands for (the mode buttons would change what the window shows).
        HWND circle = GetDlgItem(colour, CDlgUserColManage::kMethodCircle);
        HWND slideBar = GetDlgItem(colour, CDlgUserColManage::kMethodSlideBar);
        ASSERT_EQ(GetNextDlgGroupItem(colour, circle, FALSE), slideBar);
        EXPECT_EQ(KeyFrom(colour, circle, VK_DOWN), slideBar) << "Down moves along the group";
        EXPECT_EQ(IsDlgButtonChecked(colour, CDlgUserColManage::kMethodSlideBar), static_cast<UINT>(BST_CHECKED));
        EXPECT_EQ(KeyFrom(colour, slideBar, VK_UP), circle) << "Up moves back";
        EXPECT_EQ(IsDlgButtonChecked(colour, CDlgUserColManage::kMethodCircle), static_cast<UINT>(BST_CHECKED));
        // The page's own controls still take their keys from the sheet's loop.
        HWND portrait = GetDlgItem(page, 2502);
        HWND after = KeyFrom(window, portrait, VK_TAB);
        EXPECT_NE(after, nullptr);
        EXPECT_NE(after, portrait);
        EXPECT_NE(GetAncestor(after, GA_ROOT), colour) << "a key of the page stays in the sheet";
    });
}

// Two printing-preference sheets open at once, each on a thread of its own (two programs' print
// dialogs in one process): each sheet's current-settings window stands beside its own sheet and
// follows that sheet alone when it is moved, each page's balloon comes up over its own page on
// its own thread, and each colour-correction window takes its own keys.
TEST_F(MainPageSheet, TwoSheetsOnTwoThreadsKeepTheirOwnWindowsBalloonsAndKeys) {
    // On a desktop of its own: the desktop's cursor is this case's alone. On the prefix's shared
    // desktop another program's pointer moved the cursor over a sheet, whose page (a hit test away
    // from the explained control) or balloon (the mouse over it) then hid the balloon before it
    // was copied: a black screen.
    ASSERT_TRUE(uidriver::RunOnDesktopOfItsOwn(L"kv-two-sheets", [&] {
        DocumentSheet second;
        DocumentSheet* sheets[2] = {&sheet_, &second};
        DWORD results[2] = {0, 0};
        uidriver::UiThread first([&] { entry_(nullptr, DocumentSheetFunction, reinterpret_cast<LPARAM>(sheets[0]), &results[0]); });
        HWND frames[2] = {first.WaitForWindow(), nullptr};
        ASSERT_NE(frames[0], nullptr);
        uidriver::UiThread other([&] { entry_(nullptr, DocumentSheetFunction, reinterpret_cast<LPARAM>(sheets[1]), &results[1]); });
        frames[1] = other.WaitForWindow();
        ASSERT_NE(frames[1], nullptr);
        ASSERT_NE(frames[0], frames[1]);
        // The checks run in a block of their own: whatever they find, both sheets are closed after.
        [&] {
            const DWORD threads[2] = {GetWindowThreadProcessId(frames[0], nullptr), GetWindowThreadProcessId(frames[1], nullptr)};
            ASSERT_NE(threads[0], threads[1]);
            // The two sheets side by side, the second lower: each current-settings window beside its own.
            SetWindowPos(frames[0], nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            SetWindowPos(frames[1], nullptr, 20, 140, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            HWND current[2] = {}, pages[2] = {};
            for (int i = 0; i < 2; ++i) {
                pages[i] = uidriver::CurrentPage(frames[i]);
                ASSERT_NE(pages[i], nullptr);
                ASSERT_TRUE(sheets[i]->state.currentSettingsWindow);
                current[i] = sheets[i]->state.currentSettingsWindow->window;
                ASSERT_TRUE(IsWindow(current[i]));
                EXPECT_EQ(GetWindowThreadProcessId(current[i], nullptr), threads[i]);
                // The mouse button let go over the sheet, as at the end of a drag: the follow hook of that
                // sheet's thread places its window.
                PostMessageW(frames[i], WM_LBUTTONUP, 0, 0);
                ASSERT_TRUE(uidriver::WaitForPostedMessages(frames[i]));
                ASSERT_TRUE(uidriver::WaitForPostedMessages(pages[i]));
            }
            const auto beside = [&](int i) {
                RECT frame{}, window{};
                GetWindowRect(frames[i], &frame);
                GetWindowRect(current[i], &window);
                return window.top == frame.top && window.bottom == frame.bottom;
            };
            EXPECT_TRUE(beside(0));
            EXPECT_TRUE(beside(1));
            // The first sheet is dragged down; the second's window stays where it was.
            RECT otherBefore{};
            GetWindowRect(current[1], &otherBefore);
            SetWindowPos(frames[0], nullptr, 60, 260, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            PostMessageW(frames[0], WM_LBUTTONUP, 0, 0);
            ASSERT_TRUE(uidriver::WaitForPostedMessages(frames[0]));
            ASSERT_TRUE(uidriver::WaitForPostedMessages(pages[0]));
            ASSERT_TRUE(uidriver::WaitForPostedMessages(current[0]));
            EXPECT_TRUE(beside(0)) << "the moved sheet's window followed it";
            RECT otherAfter{};
            GetWindowRect(current[1], &otherAfter);
            EXPECT_TRUE(EqualRect(&otherBefore, &otherAfter)) << "the other sheet's window did not move";
            EXPECT_TRUE(beside(1));

            // Each page's balloon, over the paper-type list of its own page.
            HWND balloons[2] = {};
            for (int i = 0; i < 2; ++i) {
                auto* main = reinterpret_cast<CPropMain*>(GetWindowLongPtrW(pages[i], GWLP_USERDATA));
                ASSERT_NE(main, nullptr);
                ASSERT_NE(main->Balloon(), nullptr);
                balloons[i] = main->Balloon()->BalloonWindow();
                ASSERT_NE(balloons[i], nullptr);
                HWND control = GetDlgItem(pages[i], 2103);
                NMHDR shown{main->Balloon()->TooltipWindow(), reinterpret_cast<UINT_PTR>(control), static_cast<UINT>(TTN_SHOW)};
                SendMessageW(pages[i], WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&shown));
            }
            ASSERT_NE(balloons[0], balloons[1]);
            for (int i = 0; i < 2; ++i) {
                EXPECT_TRUE(IsWindowVisible(balloons[i])) << "sheet " << i << "'s balloon is up while the other's is";
                EXPECT_EQ(GetWindowThreadProcessId(balloons[i], nullptr), threads[i]);
                HWND owner = GetWindow(balloons[i], GW_OWNER);
                EXPECT_EQ(owner ? GetAncestor(owner, GA_ROOT) : nullptr, frames[i]) << "sheet " << i << "'s balloon belongs to it";
            }
            EXPECT_TRUE(Capture(frames[0], L"two_sheets_first"));
            EXPECT_TRUE(Capture(frames[1], L"two_sheets_second"));
            // The second balloon painted and copied on its own thread, with whether it is up and
            // where its text goes read there at the same moment: the screen is that picture.
            afx::testing::WindowShot shot;
            bool up = false;
            RECT textRect{};
            auto* secondPage = reinterpret_cast<CPropMain*>(GetWindowLongPtrW(pages[1], GWLP_USERDATA));
            ASSERT_TRUE(afx::testing::ShootWindow(balloons[1], shot, [&] {
                up = IsWindowVisible(balloons[1]) != FALSE;
                textRect = secondPage->Balloon()->TextRect();
            }));
            EXPECT_TRUE(up) << "the second balloon was up when it was copied";
            EXPECT_TRUE(ShowsBalloon(shot, textRect)) << "the copy shows the balloon's background and its text";
            EXPECT_TRUE(WriteScreen(L"two_sheets_second_balloon", shot));

            // Each colour-correction window: Tab moves the focus within that window, on its own thread.
            for (int i = 0; i < 2; ++i) {
                SendMessageW(GetDlgItem(pages[i], 5063), BM_CLICK, 0, 0);
                SendMessageW(GetDlgItem(pages[i], 2114), BM_CLICK, 0, 0);
            }
            for (int i = 0; i < 2; ++i) {
                ASSERT_TRUE(sheets[i]->state.colorWindow);
                HWND colour = sheets[i]->state.colorWindow->window;
                ASSERT_TRUE(IsWindowVisible(colour)) << i;
                HWND from = GetDlgItem(colour, CDlgUserColManage::kPhotoMode);
                EXPECT_EQ(KeyFrom(colour, from, VK_TAB), GetNextDlgTabItem(colour, from, FALSE)) << "sheet " << i << "'s window took its Tab";
            }
        }();
        uidriver::PressSheetButton(frames[1], PSBTN_OK);
        EXPECT_TRUE(other.Join());
        [&] {
            // The first sheet's colour window still takes its keys once the other sheet is gone.
            HWND colour = sheet_.state.colorWindow->window;
            HWND from = GetDlgItem(colour, CDlgUserColManage::kPhotoMode);
            EXPECT_EQ(KeyFrom(colour, from, VK_TAB), GetNextDlgTabItem(colour, from, FALSE)) << "the first thread's hook outlived the second's";
        }();
        uidriver::PressSheetButton(frames[0], PSBTN_OK);
        EXPECT_TRUE(first.Join());
        EXPECT_EQ(results[0], static_cast<DWORD>(CPSUI_OK));
        EXPECT_EQ(results[1], static_cast<DWORD>(CPSUI_OK));
    }));
}

// Typing a count marks the settings as edited by hand; the page's own writes do not.
TEST_F(MainPageSheet, TypedCopiesMarkTheSettingsEditedTheSpinsSetUpDoesNot) {
    RunSheet([&](HWND, HWND page) {
        CData& data = *sheet_.state.settings;
        EXPECT_FALSE(data.IsFavoriteChanged()) << "opening the page marks nothing";
        SetDlgItemTextW(page, 2509, L"3");
        EXPECT_TRUE(data.IsFavoriteChanged());
    });
    EXPECT_TRUE(Result()->IsFavoriteChanged()) << "the mark reaches the caller";
}

// Image quality: the items the current media's quality levels offer, in list order, the current
// mode selected; choosing another sets its mode; "Quality Options" opens its dialog, and Cancel
// there changes nothing and the list shows the current entry again.
TEST_F(MainPageSheet, ImageQualityListOffersTheMediasLevels) {
    RunSheet([&](HWND window, HWND page) {
        CData& data = *sheet_.state.settings;
        HWND list = GetDlgItem(page, 2106);
        const std::uint32_t media = data.GetCurrentMediaId();
        const int flags = data.GetQualityLevelFlags(media, 1) | data.GetQualityLevelFlags(media, 0);
        std::vector<LRESULT> expected;
        for (auto [id, flag] : {std::pair{2199, 8}, {2200, 2}, {2201, 4}, {2202, 1}})
            if (flags & flag) expected.push_back(id);
        std::vector<LRESULT> items;
        for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i) items.push_back(SendMessageW(list, CB_GETITEMDATA, i, 0));
        EXPECT_EQ(items, expected);
        ASSERT_FALSE(items.empty()) << "the data set's media offers quality levels";
        const auto selected = [&] { return SendMessageW(list, CB_GETITEMDATA, SendMessageW(list, CB_GETCURSEL, 0, 0), 0); };
        // Level n and quality mode n name the same item; in the mode-entry mode (1) the item is
        // that of the applied record's level.
        const std::map<int, LRESULT> itemOfMode = {{0, 2202}, {1, 2200}, {2, 2201}, {3, 2199}};
        const auto itemOfSettings = [&]() -> LRESULT {
            if (data.GetQualityMode() != 1) return itemOfMode.at(data.GetQualityMode());
            return itemOfMode.at(data.GetMediaRecordLevel(data.GetCurrentMediaIndex()));
        };
        EXPECT_EQ(selected(), itemOfSettings());
        EXPECT_EQ(uidriver::ControlText(page, 2106).empty(), false);
        for (std::size_t i = 0; i < items.size(); ++i) {
            const int before = data.GetQualityMode();
            const LRESULT itemBefore = itemOfSettings();
            SendMessageW(list, CB_SETCURSEL, i, 0);
            if (items[i] == 2202) {
                // Quality Options opens the quality-level dialog; Cancel there changes nothing.
                PostMessageW(page, WM_COMMAND, MAKEWPARAM(2106, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
                HWND dialog = sheetThread_->WaitForOtherDialog();
                ASSERT_NE(dialog, nullptr);
                EXPECT_NE(GetDlgItem(dialog, 5014), nullptr) << "the quality-level dialog";
                uidriver::AnswerDialog(dialog, 5023, page);
                EXPECT_EQ(data.GetQualityMode(), before) << "Cancel in the quality dialog changes nothing";
                EXPECT_EQ(selected(), itemBefore);
            } else {
                SendMessageW(page, WM_COMMAND, MAKEWPARAM(2106, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
                EXPECT_EQ(data.GetQualityMode(), 1) << "a named quality is a mode entry's";
                EXPECT_EQ(itemOfSettings(), items[i]) << "the applied record prints the chosen quality";
                EXPECT_EQ(selected(), items[i]);
            }
        }
        EXPECT_TRUE(Capture(window, L"main_page_quality"));
    });
}

// The quality-level dialog as a person reaches it: "Quality Options" in the image-quality list.
// The track bar spans the model's levels, the labels of levels the media does not offer are
// disabled, dragging the thumb onto an offered level applies it at once and names it; Cancel puts
// the level back, OK keeps it.
TEST_F(MainPageSheet, QualityLevelDialogAppliesOfferedLevelsAndCancelRestores) {
    RunSheet([&](HWND window, HWND page) {
        CData& data = *sheet_.state.settings;
        HWND list = GetDlgItem(page, 2106);
        LRESULT optionsAt = -1;
        for (LRESULT i = 0; i < SendMessageW(list, CB_GETCOUNT, 0, 0); ++i)
            if (SendMessageW(list, CB_GETITEMDATA, i, 0) == 2202) optionsAt = i;
        ASSERT_GE(optionsAt, 0) << "the data set's media offers Quality Options";
        std::uint32_t levels = 0;
        ASSERT_TRUE(data.GetModelByte4E(&levels));
        std::vector<std::uint32_t> offered(64, 0);
        const int n = data.GetQualityListForMedia(data.GetCurrentMediaId(), data.GetColorMode(), offered.data());
        offered.resize(static_cast<std::size_t>(std::max(n, 0)));
        auto isOffered = [&](int level) { return std::find(offered.begin(), offered.end(), std::uint32_t(level)) != offered.end(); };
        auto levelNow = [&] {
            std::uint32_t v = 0;
            const std::uint16_t r = data.GetCurrentMediaIndex();
            data.GetColorMode() == 1 ? data.GetMediaModeWord3C_0(r, &v) : data.GetColorMode() == 2 ? data.GetMediaModeWord3C_2(r, &v)
                                                                                                  : data.GetMediaModeWord3C_1(r, &v);
            return static_cast<int>(v);
        };
        const int start = levelNow();
        int target = 0;
        for (int l = 1; l <= static_cast<int>(levels); ++l)
            if (l != start && isOffered(l)) target = l;
        auto open = [&] {
            SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(optionsAt), 0);
            PostMessageW(page, WM_COMMAND, MAKEWPARAM(2106, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
            HWND dialog = sheetThread_->WaitForOtherDialog();
            EXPECT_NE(dialog, nullptr);
            return dialog;
        };
        HWND dialog = open();
        ASSERT_NE(dialog, nullptr);
        HWND slider = GetDlgItem(dialog, 5014);
        EXPECT_EQ(SendMessageW(slider, TBM_GETRANGEMAX, 0, 0), static_cast<LRESULT>(levels) - 1);
        EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), start - 1);
        EXPECT_EQ(uidriver::ControlText(dialog, 5011), sheet_.state.resources->LoadUiString(1400 + start));
        for (int p = 0; p < 5; ++p) {
            HWND label = GetDlgItem(dialog, 5015 + p);
            if (p < static_cast<int>(levels)) {
                EXPECT_EQ(IsWindowEnabled(label) != 0, isOffered(p + 1)) << "label of level " << p + 1;
            } else {
                EXPECT_FALSE(IsWindowVisible(label)) << "label " << 5015 + p << " names no level of the model";
            }
        }
        if (target != 0) {
            SendMessageW(slider, TBM_SETPOS, TRUE, target - 1);
            SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, target - 1), reinterpret_cast<LPARAM>(slider));
            EXPECT_EQ(levelNow(), target) << "an offered level is applied at once";
            EXPECT_EQ(uidriver::ControlText(dialog, 5011), sheet_.state.resources->LoadUiString(1400 + target));
        }
        for (int p = 0; p < static_cast<int>(levels); ++p)
            if (!isOffered(p + 1)) {
                const int before = levelNow();
                SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, p), reinterpret_cast<LPARAM>(slider));
                EXPECT_EQ(levelNow(), before) << "level " << p + 1 << " is not offered";
                EXPECT_EQ(SendMessageW(slider, TBM_GETPOS, 0, 0), before - 1) << "the thumb returns to the current level";
            }
        EXPECT_TRUE(Capture(dialog, L"quality_dialog_5010"));
        uidriver::AnswerDialog(dialog, 5023, page);
        EXPECT_EQ(levelNow(), start) << "Cancel puts the level back";
        ASSERT_NE(target, 0) << "the data set's media offers a second quality level";
        dialog = open();
        ASSERT_NE(dialog, nullptr);
        slider = GetDlgItem(dialog, 5014);
        SendMessageW(slider, TBM_SETPOS, TRUE, target - 1);
        SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, target - 1), reinterpret_cast<LPARAM>(slider));
        uidriver::AnswerDialog(dialog, 5022, page);
        EXPECT_EQ(levelNow(), target) << "OK keeps the level";
        EXPECT_TRUE(Capture(window, L"main_page_after_quality_dialog"));
    });
}

// A quality level the current paper source cannot print (its record's source mask patched here
// to leave that source out) moves the source, and the notice that says so names the whole
// quality and the whole source it moves to, as a person reads them in the box.
TEST_F(MainPageSheet, QualityLevelTheSourceCannotPrintNamesTheLevelAndTheNewSourceInFull) {
    const UnprintableLevel made = MakeLevelTheSourceCannotPrint(1);  // the sheet source
    ASSERT_NE(made.level, 0) << "the data set's media offers a second quality level";
    const int target = made.level, chosen = made.recommendedSource;
    std::wstring text, quality, sourceName;
    int sourceAfter = -1;
    RunSheet([&](HWND window, HWND page) {
        CData& data = *sheet_.state.settings;
        ASSERT_FALSE(data.IsRollSource(static_cast<std::uint16_t>(data.GetSourceIndex()))) << "the sheet starts on the sheet source";
        std::int32_t number = 0;
        data.GetSourceNameNumber(static_cast<std::uint16_t>(chosen), &number);
        sourceName = sheet_.state.resources->LoadUiString(1530 + number);
        quality = sheet_.state.resources->LoadUiString(1400 + target);
        const LevelChoice choice = ChooseLevelInQualityDialog(page, target, L"quality_dialog_source_replaced");
        ASSERT_NE(choice.notice.box, nullptr) << "the notice of the source change";
        text = choice.notice.text;
        sourceAfter = choice.sourceAfterNotice;
    });
    ASSERT_GT(quality.size(), 1u);
    ASSERT_GT(sourceName.size(), 1u);
    EXPECT_EQ(text, L"[" + quality + L"] was selected as the Media Type setting.\nCurrent paper source does not support this media type.[" +
                        sourceName + L"] will be selected instead.");
    EXPECT_EQ(sourceAfter, chosen) << "the media's recommended source is chosen";
}

}  // namespace
}  // namespace kv::driverui

namespace kv::driverui {
namespace {

// The paper-type list: the model's media by their own names or the store's, then the custom
// media the store names (one without a name is left out, so is a base-media record of the
// store); choosing one selects it, choosing the current one changes nothing.
TEST_F(MainPageSheet, PaperTypeListNamesTheMediaAndSelectsTheChosenOne) {
    const modeldata::Text library = U16(uidriver::ProgramFolder()) + u"KvSheetsTestUtility.dll";
    const std::uint16_t language = sheet_.devMode.wUiLanguage;
    sheet_.world.model.customMedia[library] = {{5001, 700, 0}, {5002, 701, 0}, {5003, 702, 2}};
    sheet_.world.model.mediaNames[{5001, language}] = u"Canvas of our own";
    sheet_.world.model.mediaNames[{701, language}] = u"Semigloss from the store";
    std::vector<std::wstring> items;
    std::wstring before, afterSame;
    bool editedBySame = true;
    std::uint32_t chosenId = 0;
    RunSheet([&](HWND, HWND page) {
        HWND list = GetDlgItem(page, 2103);
        const LRESULT n = SendMessageW(list, CB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) {
            wchar_t text[260] = {};
            SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        before = uidriver::ControlText(page, 2103);
        // A person opens the list and picks the matte paper; then picks it again (nothing to change).
        SelectListItem(page, 2103, L"Fine Art Matte Paper");
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(2103, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        chosenId = sheet_.state.settings->GetCurrentMediaId();
        CData& live = *sheet_.state.settings;
        DriverDevMode snapshot{};
        std::memcpy(&snapshot, live.GetDevModeBlock(), sizeof snapshot);
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(2103, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        editedBySame = std::memcmp(&snapshot, live.GetDevModeBlock(), sizeof snapshot) != 0;
        afterSame = uidriver::ControlText(page, 2103);
        Capture(page, L"main_page_paper_type");
    });
    EXPECT_EQ(items, (std::vector<std::wstring>{L"Premium Glossy Photo Paper", L"Semigloss from the store",
                                                 L"Fine Art Matte Paper", L"Canvas of our own"}))
        << "base media first (the store's name wins), then the named custom media";
    EXPECT_EQ(before, L"Premium Glossy Photo Paper");
    EXPECT_EQ(chosenId, 702u) << "the chosen media is the live settings' media at once";
    EXPECT_EQ(afterSame, L"Fine Art Matte Paper");
    EXPECT_FALSE(editedBySame) << "choosing the current media changes nothing";
    EXPECT_EQ(Result()->GetCurrentMediaId(), 702u);
}

TEST_F(MainPageSheet, PaperTypeListWithoutTheStoreKeepsTheModelsNames) {
    sheet_.world.model.customMedia[U16(uidriver::ProgramFolder()) + u"KvSheetsTestUtility.dll"] = {{5001, 700, 0}};
    sheet_.world.model.mediaNameStoreFails = true;
    std::vector<std::wstring> items;
    RunSheet([&](HWND, HWND page) {
        HWND list = GetDlgItem(page, 2103);
        for (LRESULT i = 0, n = SendMessageW(list, CB_GETCOUNT, 0, 0); i < n; ++i) {
            wchar_t text[260] = {};
            SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
    });
    EXPECT_EQ(items, (std::vector<std::wstring>{L"Premium Glossy Photo Paper", L"Premium Semigloss Photo Paper",
                                                 L"Fine Art Matte Paper"}))
        << "a store that cannot be asked: base media keep their names, custom media disappear";
}

// The paper-type list of a model that prints two-sided (duplex kind 2): while the duplex unit is
// built in (state 3), a media that may not be printed on both sides (media flag 512, here the
// semigloss paper) is left out of the list while two-sided printing is chosen; with the unit
// merely fitted or absent, one-sided printing, or a model without two-sided printing, every media
// stays. A person then picks the matte paper, which the
// settings take.
struct DuplexListCase {
    bool duplexModel;
    bool twoSided;  // two-sided printing chosen in the settings
    std::uint32_t unit;
    bool semiglossListed;
    const wchar_t* screen;
};
void PrintTo(const DuplexListCase& c, std::ostream* os) {
    *os << "duplex model " << c.duplexModel << ", two-sided " << c.twoSided << ", unit " << c.unit;
}
class DuplexUnitPaperList : public MainPageSheet, public ::testing::WithParamInterface<DuplexListCase> {};

TEST_P(DuplexUnitPaperList, ABuiltInDuplexUnitLeavesOutTheMediaThatCannotPrintOnBothSides) {
    constexpr std::uint16_t kDuplexUnitItem = 265;
    const DuplexListCase& c = GetParam();
    auto& model = sheet_.world.model.files[U16(uidriver::ProgramFolder()) + u"TAV470.DAT"];
    ASSERT_FALSE(model.empty());
    const test::ModelFileLayout layout(model);
    if (c.duplexModel) {
        const std::size_t caps = layout.Dat() + modeldata::dat_header::kCaps4;  // bit 0x4: duplex kind 2
        modeldata::test::Put32(model, caps, modeldata::test::Get32(model, caps) | 0x4);
    }
    const std::size_t flags = layout.MediaType(1) + 0x08;  // the semigloss paper: one side only
    modeldata::test::Put32(model, flags, modeldata::test::Get32(model, flags) | 512);
    sheet_.world.Make()->Registry().SetItemDword(kDuplexUnitItem, c.unit);
    if (c.twoSided) {
        sheet_.devMode.dmDuplex = DMDUP_VERTICAL;
        sheet_.devMode.dwBindingFlags |= 0x4;  // the duplex kind 2 of the model
    }
    std::vector<std::wstring> items;
    std::uint32_t chosenId = 0;
    int duplexKind = -1;
    std::wstring shown;
    RunSheet([&](HWND, HWND page) {
        duplexKind = sheet_.state.settings->GetDuplexKind();
        HWND list = GetDlgItem(page, 2103);
        for (LRESULT i = 0, n = SendMessageW(list, CB_GETCOUNT, 0, 0); i < n; ++i) {
            wchar_t text[260] = {};
            SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            items.push_back(text);
        }
        if (c.screen) Capture(page, c.screen);
        // A person opens the list and picks the matte paper.
        SelectListItem(page, 2103, L"Fine Art Matte Paper");
        SendMessageW(page, WM_COMMAND, MAKEWPARAM(2103, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
        chosenId = sheet_.state.settings->GetCurrentMediaId();
        shown = uidriver::ControlText(page, 2103);
    });
    std::vector<std::wstring> expected{L"Premium Glossy Photo Paper", L"Premium Semigloss Photo Paper", L"Fine Art Matte Paper"};
    if (!c.semiglossListed) expected.erase(expected.begin() + 1);
    EXPECT_EQ(duplexKind, c.twoSided ? 2 : 0) << "the settings print two-sided as chosen";
    EXPECT_EQ(items, expected);
    EXPECT_EQ(chosenId, 702u) << "the matte paper is chosen";
    EXPECT_EQ(shown, L"Fine Art Matte Paper") << "the list shows the chosen media";
    EXPECT_EQ(Result()->GetCurrentMediaId(), 702u);
}
INSTANTIATE_TEST_SUITE_P(UnitStates, DuplexUnitPaperList,
                         ::testing::Values(DuplexListCase{true, true, 3, false, L"main_page_paper_type_duplex_unit_built_in"},
                                           DuplexListCase{true, true, 1, true, nullptr}, DuplexListCase{true, true, 0, true, nullptr},
                                           DuplexListCase{true, false, 3, true, nullptr},
                                           DuplexListCase{false, false, 3, true, nullptr}));

// The paper-size list (2124, owner drawn): the model's sizes for the current source, then the
// papers the user saved; its label reads "Page Size" for a source that prints pages of a roll.
// A person picks A3, then the saved paper, then A3 again; the live settings follow each choice
// and OK hands back A3.
struct PaperSizeListCase {
    bool rollPages;  // the sources print pages of a roll (source capability 0x4000)
    const wchar_t* label;
    const wchar_t* screen;
};
void PrintTo(const PaperSizeListCase& c, std::ostream* os) { *os << "roll pages " << c.rollPages; }
class PaperSizeListChoice : public MainPageSheet, public ::testing::WithParamInterface<PaperSizeListCase> {
protected:
    // Stores a saved paper that every source takes; its paper code.
    std::int32_t SavePaper(const char16_t* name, std::uint32_t width, std::uint32_t height) {
        std::unique_ptr<CData> data = sheet_.world.Make();
        modeldata::UserPaperRequest paper;
        paper.name = name;
        paper.unit = 1;
        paper.width = width;
        paper.height = height;
        EXPECT_EQ(data->AddUserPaper(paper, 0, true, 0xF), 1);
        std::int32_t code = 0;
        for (std::uint16_t u = 0; u < data->UserPaperCount(); ++u) {
            std::int32_t c = 0;
            if (data->GetUserPaperCode(u, &c) && c > code) code = c;
        }
        return code;
    }
};

std::vector<std::wstring> ListItems(HWND page, int id) {
    std::vector<std::wstring> items;
    HWND list = GetDlgItem(page, id);
    for (LRESULT i = 0, n = SendMessageW(list, CB_GETCOUNT, 0, 0); i < n; ++i) {
        wchar_t text[260] = {};
        SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.push_back(text);
    }
    return items;
}

// A person opens the list, picks the item of that text and closes the list; the page's command
// is posted (a message may follow).
void PickListItem(HWND page, int id, const wchar_t* text) {
    SelectListItem(page, id, text);
    PostMessageW(page, WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(GetDlgItem(page, id)));
}

// The KV470's papers in the model's order, by the names the driver data set gives them.
std::vector<std::wstring> KV470PaperNames() {
    return {L"A4 210 x 297 mm", L"A3 297 x 420 mm", L"Letter 8 1/2 x 11 in", L"Tabloid 11 x 17 in",
            L"A3+ 329 x 483 mm (13 x 19 in)", L"A2 420 x 594 mm", L"A1 594 x 841 mm", L"A0 841 x 1189 mm",
            L"B4 (JIS) 257 x 364 mm", L"B3 (JIS) 364 x 515 mm", L"B2 (JIS) 515 x 728 mm", L"B1 (JIS) 728 x 1030 mm",
            L"Legal 8 1/2 x 14 in", L"8 x 10 in", L"11 x 14 in", L"16 x 20 in", L"US C 17 x 22 in", L"17 x 24 in",
            L"US D 22 x 34 in", L"Arch D 24 x 36 in", L"US E 34 x 44 in", L"Arch E 36 x 48 in", L"Panoramic 210 x 594 mm",
            L"Panoramic 17 x 44 in", L"User Defined"};
}

TEST_P(PaperSizeListChoice, TheListOffersTheSizesAndTheSavedPapersAndTakesTheChoice) {
    const PaperSizeListCase& c = GetParam();
    if (c.rollPages) {
        auto& model = sheet_.world.model.files[U16(uidriver::ProgramFolder()) + u"TAV470.DAT"];
        const test::ModelFileLayout layout(model);
        for (std::uint16_t s = 0; s < 2; ++s) {
            const std::size_t caps = layout.Source(s) + 0x08;
            modeldata::test::Put32(model, caps, modeldata::test::Get32(model, caps) | 0x4000);
        }
    }
    const std::int32_t saved = SavePaper(u"Gallery 400 x 500 mm", 4000, 5000);
    ASSERT_GE(saved, 0x300);
    std::vector<std::wstring> items;
    std::wstring label, before, afterA3, afterSaved;
    int sizeA3 = 0, sizeSaved = 0, sizeAgain = 0;
    RunSheet([&](HWND, HWND page) {
        CData& live = *sheet_.state.settings;
        items = ListItems(page, 2124);
        label = uidriver::ControlText(page, 2123);
        before = uidriver::ControlText(page, 2124);
        PickListItem(page, 2124, L"A3 297 x 420 mm");
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        sizeA3 = live.GetPaperSize();
        afterA3 = uidriver::ControlText(page, 2124);
        Capture(page, c.screen);
        PickListItem(page, 2124, L"Gallery 400 x 500 mm");
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        sizeSaved = live.GetPaperSize();
        afterSaved = uidriver::ControlText(page, 2124);
        PickListItem(page, 2124, L"A3 297 x 420 mm");
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        sizeAgain = live.GetPaperSize();
    });
    std::vector<std::wstring> expected = KV470PaperNames();
    expected.push_back(L"Gallery 400 x 500 mm");
    EXPECT_EQ(items, expected) << "the model's sizes in its order, then the saved paper";
    EXPECT_EQ(label, c.label);
    EXPECT_FALSE(before.empty()) << "the current size is shown";
    EXPECT_EQ(sizeA3, 8) << "A3 is the live settings' paper at once";
    EXPECT_EQ(afterA3, L"A3 297 x 420 mm");
    EXPECT_EQ(sizeSaved, saved) << "the saved paper is chosen by its code";
    EXPECT_EQ(afterSaved, L"Gallery 400 x 500 mm");
    EXPECT_EQ(sizeAgain, 8);
    EXPECT_EQ(Result()->GetPaperSize(), 8) << "OK hands back A3";
}
INSTANTIATE_TEST_SUITE_P(Sources, PaperSizeListChoice,
                         ::testing::Values(PaperSizeListCase{false, L"Paper Size", L"main_page_paper_size_a3"},
                                           PaperSizeListCase{true, L"Page Size", L"main_page_paper_size_roll_pages"}));

// Borderless on roll paper on the sheet feed, whose 3 mm side margins the layout adds to a paper
// of fixed size: a person picks A3 in the list and presses OK; the DEVMODE handed back carries
// A3's width as the paper chain gives it (3030, not the 2970 of the paper alone), the width the
// program gets again when it hands that DEVMODE in.
TEST_F(PaperSizeListChoice, UnderABorderlessRollLayoutTheChosenSizeHasThePaperChainsWidth) {
    {
        std::unique_ptr<CData> data = sheet_.world.Make(&sheet_.devMode);
        data->SelectPaperSource(2, 1);  // the sheet feed
        DriverDevMode own = *data->GetDevModeBlock();
        own.dwStateFlags456 &= ~0x4u;        // no expansion of the page
        own.dwStateFlags468 |= 0x8 | 0x100;  // borderless, on roll paper
        ASSERT_EQ(data->ImportDevMode(&own, sizeof own), 1);
        ASSERT_EQ(data->GetLayoutFlags(), 640);
        ASSERT_EQ(data->GetPaperSize(), 9) << "A4 first";
        std::memcpy(&sheet_.devMode, data->GetDevModeBlock(), sizeof sheet_.devMode);
    }
    std::int16_t liveWidth = 0;
    RunSheet([&](HWND, HWND page) {
        PickListItem(page, 2124, L"A3 297 x 420 mm");
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        liveWidth = sheet_.state.settings->GetPaperWidth();
    });
    EXPECT_EQ(liveWidth, 3030) << "A3 and 3 mm each side, in the live settings at once";
    EXPECT_EQ(sheet_.devMode.dmPaperSize, 8);
    EXPECT_EQ(sheet_.devMode.dmPaperWidth, 3030) << "OK hands back A3 with the side margins";
    EXPECT_EQ(sheet_.devMode.dmPaperLength, 4200);
    auto again = Result();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->GetLayoutFlags(), 640);
    EXPECT_EQ(again->GetPaperWidth(), sheet_.devMode.dmPaperWidth) << "the DEVMODE handed in again";
}

// A saved paper renamed while the page is open (by another dialog of the sheet): the page's next
// refresh lists the new name, the entries being otherwise the same.
TEST_F(PaperSizeListChoice, ARenamedSavedPaperIsListedUnderItsNewName) {
    ASSERT_GE(SavePaper(u"Gallery 400 x 500 mm", 4000, 5000), 0x300);
    std::vector<std::wstring> before, after;
    RunSheet([&](HWND, HWND page) {
        before = ListItems(page, 2124);
        ASSERT_TRUE(sheet_.state.settings->SetUserPaperName(0, u"Exhibition 400 x 500 mm"));
        SendMessageW(page, WM_USER, 0, 0);  // the other dialog's word that the settings changed
        after = ListItems(page, 2124);
    });
    ASSERT_EQ(before.size(), KV470PaperNames().size() + 1) << "the model's papers and the saved one";
    EXPECT_EQ(before.back(), L"Gallery 400 x 500 mm");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.back(), L"Exhibition 400 x 500 mm");
}

// Choosing "User Defined" opens the user-defined paper dialog, also when it is already the
// chosen size; Cancel there leaves the user-defined size chosen.
TEST_F(MainPageSheet, ChoosingUserDefinedOpensTheUserDefinedPaperDialogEachTime) {
    std::vector<bool> dialogs;
    int size = 0;
    std::wstring shown;
    RunSheet([&](HWND window, HWND page) {
        for (int round = 0; round < 2; ++round) {
            PickListItem(page, 2124, L"User Defined");
            HWND dialog = sheetThread_->WaitForOtherDialog();
            dialogs.push_back(dialog && GetDlgItem(dialog, CDlgUser::kList) != nullptr);
            if (!dialog) return;
            if (round == 0) Capture(dialog, L"main_page_paper_size_user_defined_dialog");
            uidriver::ClickDialogButton(dialog, CDlgUser::kCancel);
            ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        }
        size = sheet_.state.settings->GetPaperSize();
        shown = uidriver::ControlText(page, 2124);
    });
    EXPECT_EQ(dialogs, (std::vector<bool>{true, true})) << "the dialog opens on each choice";
    EXPECT_EQ(size, 256);
    EXPECT_EQ(shown, L"User Defined");
    EXPECT_EQ(Result()->GetPaperSize(), 256);
}

void PrepareBorderless(DocumentSheet& sheet, bool borderlessSwitch, bool compatible, int source, bool amountShown = false);

// A size that the roll source cannot take (A3 fed only from the sheet source here) while the
// roll source prints borderless: the sheet source of the same class takes it, so the notice that
// borderless printing goes off comes and the sheet source is chosen.
TEST_F(MainPageSheet, ASizeTheRollSourceCannotTakeTurnsBorderlessOffForTheSheetSource) {
    auto& model = sheet_.world.model.files[U16(uidriver::ProgramFolder()) + u"TAV470.DAT"];
    const test::ModelFileLayout layout(model);
    modeldata::test::Put32(model, layout.Paper(1) + 0x10, 0xC);  // A3: the sheet source's bits only
    PrepareBorderless(sheet_, true, true, 0);
    std::wstring text, caption, shown;
    int source = -1, size = 0;
    RunSheet([&](HWND window, HWND page) {
        PickListItem(page, 2124, L"A3 297 x 420 mm");
        const Notice notice = TakeNotice(page, IDOK, L"main_page_paper_size_borderless_off", true);
        ASSERT_NE(notice.box, nullptr);
        text = notice.text;
        caption = notice.caption;
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        source = sheet_.state.settings->GetSourceIndex();
        size = sheet_.state.settings->GetPaperSize();
        shown = uidriver::ControlText(page, 2124);
    });
    EXPECT_EQ(text, L"[A3 297 x 420 mm] was selected as the Media Type setting.\n[Borderless] setting does not support this media "
                    L"type.Borderless setting will be off.");
    EXPECT_EQ(caption, L"KV470");
    EXPECT_EQ(source, 1) << "the sheet source is chosen";
    EXPECT_EQ(size, 8);
    EXPECT_EQ(shown, L"A3 297 x 420 mm");
    std::unique_ptr<CData> result = Result();
    EXPECT_EQ(result->GetSourceIndex(), 1);
    EXPECT_EQ(result->GetPaperSize(), 8);
}

// A size that the current sheet source lists but cannot take as the document's paper (here the
// sheet source lists its printed papers, capability 0x2000, and A3 is one of them, but not one of
// its document papers; the roll source takes A3 both ways): the sheet is on no roll, so no sheet
// source is tried; the notice names the size and the source the media recommends, in full, and
// that source is chosen.
TEST_F(MainPageSheet, ASizeTheSheetSourceCannotTakeMovesToTheRecommendedSourceWithItsNotice) {
    auto& model = sheet_.world.model.files[U16(uidriver::ProgramFolder()) + u"TAV470.DAT"];
    const test::ModelFileLayout layout(model);
    modeldata::test::Put32(model, layout.Paper(1) + 0x10, 0x7);  // A3: both roll bits, the sheet source's printed bit
    modeldata::test::Put32(model, layout.Source(1) + 0x08, modeldata::test::Get32(model, layout.Source(1) + 0x08) | 0x2000);
    PrepareBorderless(sheet_, false, false, 1);
    std::wstring text, caption, sourceName, shown;
    int sourceBefore = -1, recommended = -1, source = -1, size = 0;
    RunSheet([&](HWND, HWND page) {
        CData& live = *sheet_.state.settings;
        sourceBefore = live.GetSourceIndex();
        recommended = live.GetDefaultSourceIndex();
        std::int32_t number = 0;
        live.GetSourceNameNumber(static_cast<std::uint16_t>(recommended), &number);
        sourceName = sheet_.state.resources->LoadUiString(1530 + number);
        PickListItem(page, 2124, L"A3 297 x 420 mm");
        const Notice notice = TakeNotice(page, IDOK, L"main_page_paper_size_source_replaced", true);
        ASSERT_NE(notice.box, nullptr) << "the notice of the source change";
        text = notice.text;
        caption = notice.caption;
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        source = live.GetSourceIndex();
        size = live.GetPaperSize();
        shown = uidriver::ControlText(page, 2124);
    });
    EXPECT_EQ(sourceBefore, 1) << "the sheet opens on the sheet source";
    EXPECT_EQ(recommended, 0) << "the media recommends the roll source";
    ASSERT_GT(sourceName.size(), 1u);
    EXPECT_EQ(text, L"[A3 297 x 420 mm] was selected as the Media Type setting.\nCurrent paper source does not support this media "
                    L"type.[" + sourceName + L"] will be selected instead.");
    EXPECT_EQ(caption, L"KV470");
    EXPECT_EQ(source, recommended);
    EXPECT_EQ(size, 8);
    EXPECT_EQ(shown, L"A3 297 x 420 mm");
    std::unique_ptr<CData> result = Result();
    EXPECT_EQ(result->GetSourceIndex(), recommended);
    EXPECT_EQ(result->GetPaperSize(), 8);
}

// On a roll source that prints borderless, a quality level the roll cannot print while the
// compatible sheet source can moves to the sheet source; the notice says that borderless
// printing goes off and names the level in full.
TEST_F(MainPageSheet, QualityLevelTheBorderlessRollCannotPrintTurnsBorderlessOffForTheSheetSource) {
    auto& model = sheet_.world.model.files[U16(uidriver::ProgramFolder()) + u"TAV470.DAT"];
    {
        const test::ModelFileLayout layout(model);
        const std::size_t caps = layout.Source(0) + 0x08;  // the roll prints borderless (not expanding)
        modeldata::test::Put32(model, caps, (modeldata::test::Get32(model, caps) | 0x40000) & ~0x400000u);
    }
    PrepareBorderless(sheet_, true, true, 0);
    const UnprintableLevel made = MakeLevelTheSourceCannotPrint(0);
    ASSERT_NE(made.level, 0) << "the data set's media offers a second quality level";
    std::wstring text, caption, quality;
    int sourceAfter = -1, levelAfter = -1;
    RunSheet([&](HWND, HWND page) {
        CData& live = *sheet_.state.settings;
        ASSERT_TRUE(live.IsRollSource(static_cast<std::uint16_t>(live.GetSourceIndex()))) << "the sheet starts on the roll";
        quality = sheet_.state.resources->LoadUiString(1400 + made.level);
        const LevelChoice choice = ChooseLevelInQualityDialog(page, made.level, L"quality_dialog_borderless_off");
        ASSERT_NE(choice.notice.box, nullptr) << "the notice that borderless printing goes off";
        text = choice.notice.text;
        caption = choice.notice.caption;
        sourceAfter = choice.sourceAfterNotice;
        levelAfter = QualityLevelOf(live);
    });
    ASSERT_GT(quality.size(), 1u);
    EXPECT_EQ(text, L"[" + quality + L"] was selected as the Media Type setting.\n[Borderless] setting does not support this "
                                     L"media type.Borderless setting will be off.");
    EXPECT_EQ(caption, L"KV470");
    EXPECT_EQ(sourceAfter, 1) << "the compatible sheet source";
    EXPECT_EQ(levelAfter, made.level);
    std::unique_ptr<CData> result = Result();
    EXPECT_EQ(result->GetSourceIndex(), 1);
    EXPECT_EQ(QualityLevelOf(*result), made.level);
}

// A new size brings the stored binding margin into the range the settings allow (tenths of a
// millimetre 30-300, or hundredths of an inch 12-118, by the margin's unit); a margin inside
// the range stays.
struct BindingMarginCase {
    const char* name;
    bool metric;             // flag 0x10 of the binding flags
    std::uint16_t stored;    // the DEVMODE's margin as the sheet opens
    std::uint16_t expected;  // after A3 is chosen
};
void PrintTo(const BindingMarginCase& c, std::ostream* os) { *os << c.name; }
class BindingMarginAfterSize : public MainPageSheet, public ::testing::WithParamInterface<BindingMarginCase> {};

TEST_P(BindingMarginAfterSize, ChoosingASizeClampsTheStoredMarginToItsRange) {
    const BindingMarginCase& c = GetParam();
    if (c.metric) sheet_.devMode.dwBindingFlags |= 0x10;
    else sheet_.devMode.dwBindingFlags &= ~0x10u;
    sheet_.devMode.wBindingMargin = c.stored;
    int before = -1, after = -1, size = 0;
    RunSheet([&](HWND, HWND page) {
        CData& live = *sheet_.state.settings;
        before = live.GetBindingMarginField();
        PickListItem(page, 2124, L"A3 297 x 420 mm");
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        EXPECT_EQ(sheetThread_->WaitForOtherDialog(0), nullptr) << "no notice comes";
        after = live.GetBindingMarginField();
        size = live.GetPaperSize();
    });
    EXPECT_EQ(before, c.stored) << "the sheet opens with the stored margin";
    EXPECT_EQ(size, 8);
    EXPECT_EQ(after, c.expected);
    EXPECT_EQ(Result()->GetBindingMarginField(), c.expected) << "handed back";
}
INSTANTIATE_TEST_SUITE_P(
    Margins, BindingMarginAfterSize,
    ::testing::Values(BindingMarginCase{"MetricAboveTheRange", true, 400, 300}, BindingMarginCase{"MetricBelowTheRange", true, 10, 30},
                      BindingMarginCase{"MetricInside", true, 150, 150}, BindingMarginCase{"InchAboveTheRange", false, 250, 118},
                      BindingMarginCase{"InchBelowTheRange", false, 5, 12}, BindingMarginCase{"InchInside", false, 50, 50}),
    [](const ::testing::TestParamInfo<BindingMarginCase>& info) { return std::string(info.param.name); });

// The list's drawing, as the list asks the page for it: the "User Defined" item of the dropped
// list carries a dotted line along its bottom when a saved paper follows it; in extended layout
// the edit part shows the size with the paper it is printed on (" -> " and the printed paper's
// name), so its text runs further right.
struct DrawnItem {
    int lineDots = 0;    // black pixels on the item's bottom row
    int rightmost = -1;  // rightmost pixel of text
};
DrawnItem DrawListItem(HWND page, int item, UINT state) {
    constexpr int kWidth = 400, kHeight = 16;
    HWND list = GetDlgItem(page, 2124);
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, kWidth, kHeight);
    ReleaseDC(nullptr, screen);
    HGDIOBJ old = SelectObject(dc, bitmap);
    DRAWITEMSTRUCT draw{};
    draw.CtlType = ODT_COMBOBOX;
    draw.CtlID = 2124;
    draw.itemID = static_cast<UINT>(item);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = state;
    draw.hwndItem = list;
    draw.hDC = dc;
    draw.rcItem = {0, 0, kWidth, kHeight};
    draw.itemData = static_cast<ULONG_PTR>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(item), 0));
    SendMessageW(page, WM_DRAWITEM, 2124, reinterpret_cast<LPARAM>(&draw));
    DrawnItem drawn;
    const COLORREF background = GetPixel(dc, kWidth - 1, 0);
    for (int x = 0; x < kWidth; ++x) {
        if (GetPixel(dc, x, kHeight - 1) == RGB(0, 0, 0)) ++drawn.lineDots;
        for (int y = 0; y < kHeight - 1; ++y)
            if (GetPixel(dc, x, y) != background) drawn.rightmost = x;
    }
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return drawn;
}

int UserDefinedItem(HWND page) {
    return static_cast<int>(SendDlgItemMessageW(page, 2124, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                reinterpret_cast<LPARAM>(L"User Defined")));
}

class PaperSizeLine : public MainPageSheet, public ::testing::WithParamInterface<bool> {};

TEST_P(PaperSizeLine, TheUserDefinedItemIsUnderlinedWhenSavedPapersFollow) {
    const bool saved = GetParam();
    if (saved) {
        std::unique_ptr<CData> data = sheet_.world.Make();
        modeldata::UserPaperRequest paper;
        paper.name = u"Gallery 400 x 500 mm";
        paper.unit = 1;
        paper.width = 4000;
        paper.height = 5000;
        ASSERT_EQ(data->AddUserPaper(paper, 0, true, 0xF), 1);
    }
    DrawnItem drawn{};
    RunSheet([&](HWND, HWND page) {
        HWND list = GetDlgItem(page, 2124);
        SendMessageW(list, CB_SHOWDROPDOWN, TRUE, 0);
        drawn = DrawListItem(page, UserDefinedItem(page), 0);
        if (saved) {
            HWND dropped = FindWindowW(L"ComboLBox", nullptr);
            if (dropped && IsWindowVisible(dropped)) Capture(dropped, L"main_page_paper_size_list_dropped");
        }
        SendMessageW(list, CB_SHOWDROPDOWN, FALSE, 0);
    });
    if (saved) {
        EXPECT_GT(drawn.lineDots, 100) << "a dotted line along the item's bottom";
        EXPECT_LT(drawn.lineDots, 400) << "dotted, not solid";
    } else {
        EXPECT_EQ(drawn.lineDots, 0) << "no saved paper: no line";
    }
}
INSTANTIATE_TEST_SUITE_P(SavedPapers, PaperSizeLine, ::testing::Bool());

TEST_F(MainPageSheet, InExtendedLayoutTheEditPartShowsThePrintedPaperAfterTheSize) {
    DrawnItem plainEdit{}, extendedEdit{}, plainListItem{};
    RunSheet([&](HWND, HWND page) {
        const int current = static_cast<int>(SendDlgItemMessageW(page, 2124, CB_GETCURSEL, 0, 0));
        plainEdit = DrawListItem(page, current, ODS_COMBOBOXEDIT);
        sheet_.state.settings->GetDevModeBlock()->dwPaperFlags888 |= 0x2;  // the page is fitted to another paper
        extendedEdit = DrawListItem(page, current, ODS_COMBOBOXEDIT);
        plainListItem = DrawListItem(page, current, 0);
    });
    EXPECT_GT(plainEdit.rightmost, 0);
    EXPECT_GT(extendedEdit.rightmost, plainEdit.rightmost + 20) << "the printed paper follows the size";
    EXPECT_EQ(plainListItem.rightmost, plainEdit.rightmost) << "the dropped list shows the size alone";
}

// The loading notes after a new size: a size printed upright only (paper flag 0x100) brings the
// plain message box; on a two-tray model (capability 0x10000) with a tray source, a Western
// envelope of the lower tray (entry kind 2, paper flag 0x200000) brings the envelope note.
struct LoadingNoteCase {
    const char* name;
    bool twoTrays;
    std::uint32_t paperFlags;
    std::uint8_t entryKind;
    bool messageDialog;  // the sheets' message dialog (else a plain message box)
    const wchar_t* text;
    const wchar_t* caption;
    const wchar_t* screen;
};
void PrintTo(const LoadingNoteCase& c, std::ostream* os) { *os << c.name; }
class LoadingNotes : public MainPageSheet, public ::testing::WithParamInterface<LoadingNoteCase> {};

TEST_P(LoadingNotes, ANewSizeBringsItsLoadingNote) {
    const LoadingNoteCase& c = GetParam();
    auto& model = sheet_.world.model.files[U16(uidriver::ProgramFolder()) + u"TAV470.DAT"];
    const test::ModelFileLayout layout(model);
    const std::size_t a3 = layout.Paper(1);
    modeldata::test::Put32(model, a3 + 0x18, modeldata::test::Get32(model, a3 + 0x18) | c.paperFlags);
    model[a3 + 0x2E] = c.entryKind;
    if (c.twoTrays) {
        const std::size_t caps = layout.Dat() + modeldata::dat_header::kCaps4;
        modeldata::test::Put32(model, caps, modeldata::test::Get32(model, caps) | 0x10000);
        for (std::uint16_t s = 0; s < 2; ++s)
            modeldata::test::Put32(model, layout.Source(s) + 0x08, modeldata::test::Get32(model, layout.Source(s) + 0x08) | 0x20000);
    }
    std::wstring text, caption;
    int size = 0;
    RunSheet([&](HWND, HWND page) {
        PickListItem(page, 2124, L"A3 297 x 420 mm");
        const Notice notice = TakeNotice(page, IDOK, c.screen, c.messageDialog);
        ASSERT_NE(notice.box, nullptr);
        text = notice.text;
        caption = notice.caption;
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        size = sheet_.state.settings->GetPaperSize();
    });
    EXPECT_EQ(text, c.text);
    EXPECT_EQ(caption, c.caption);
    EXPECT_EQ(size, 8) << "the size is taken with its note";
}
INSTANTIATE_TEST_SUITE_P(
    Papers, LoadingNotes,
    ::testing::Values(LoadingNoteCase{"UprightOnly", false, 0x100, 1, false, L"Set paper direction to portrait (tall) orientation.",
                                      L"KV470", L"main_page_paper_size_portrait_note"},
                      LoadingNoteCase{"WesternEnvelopeInTheLowerTray", true, 0x200000, 2, true,
                                      L"Load one envelope at a time with its flap side down and the flap towards the printer.",
                                      L"Notes when Loading Paper (Western Envelopes)", L"main_page_paper_size_envelope_note"}),
    [](const ::testing::TestParamInfo<LoadingNoteCase>& info) { return std::string(info.param.name); });

// The special paper mode on (wSpecialPaperMode 1) and borderless printing turned on where the
// roll source cannot take that mode (second flag word 0x200000): the settings turn it off and the
// page says so.
TEST_F(MainPageSheet, BorderlessOnASourceWithoutTheSpecialPaperModeTurnsItOffWithANotice) {
    auto& model = sheet_.world.model.files[U16(uidriver::ProgramFolder()) + u"TAV470.DAT"];
    const test::ModelFileLayout layout(model);
    modeldata::test::Put32(model, layout.Source(0) + 0x0C, modeldata::test::Get32(model, layout.Source(0) + 0x0C) | 0x200000);
    PrepareBorderless(sheet_, true, true, 1);
    std::wstring text, caption;
    int before = -1, after = -1, source = -1;
    RunSheet([&](HWND, HWND page) {
        CData& live = *sheet_.state.settings;
        live.SetSpecialPaperModeField(1);  // chosen on another page
        before = live.GetSpecialPaperModeField();
        PostMessageW(GetDlgItem(page, 2125), BM_CLICK, 0, 0);
        const Notice notice = TakeNotice(page, IDOK, L"main_page_borderless_special_paper_off");
        ASSERT_NE(notice.box, nullptr);
        text = notice.text;
        caption = notice.caption;
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        after = live.GetSpecialPaperModeField();
        source = live.GetSourceIndex();
    });
    EXPECT_EQ(before, 1);
    EXPECT_EQ(source, 0) << "the roll source is chosen";
    EXPECT_EQ(after, 0);
    EXPECT_EQ(text, L"The special paper mode is not available with the selected paper and has been turned off.");
    EXPECT_EQ(caption, L"KV470");
    EXPECT_EQ(Result()->GetSpecialPaperModeField(), 0);
}

// A two-tray model (capability 0x10000) whose tray source offers Letter in both trays (two
// records of code 1, upper 0x100000 and lower 0x200000): the list names the tray the source's
// entry feeds from; in extended layout the list shows no tray.
TEST_F(MainPageSheet, ASizeOfferedInBothTraysNamesItsTray) {
    auto& model = sheet_.world.model.files[U16(uidriver::ProgramFolder()) + u"TAV470.DAT"];
    const test::ModelFileLayout layout(model);
    const std::size_t caps = layout.Dat() + modeldata::dat_header::kCaps4;
    modeldata::test::Put32(model, caps, modeldata::test::Get32(model, caps) | 0x10000);
    for (std::uint16_t s = 0; s < 3; ++s)
        modeldata::test::Put32(model, layout.Source(s) + 0x08, modeldata::test::Get32(model, layout.Source(s) + 0x08) | 0x20000);
    const std::size_t letter = layout.Paper(2), second = layout.Paper(3);  // Tabloid becomes Letter's lower-tray record
    modeldata::test::Put32(model, letter + 0x18, modeldata::test::Get32(model, letter + 0x18) | 0x100000);
    model[second] = 1;
    model[second + 1] = 0;
    modeldata::test::Put32(model, second + 0x18, modeldata::test::Get32(model, second + 0x18) | 0x200000);
    std::vector<std::wstring> items, extended;
    RunSheet([&](HWND, HWND page) {
        items = ListItems(page, 2124);
        Capture(page, L"main_page_paper_size_tray");
        sheet_.state.settings->GetDevModeBlock()->dwPaperFlags888 |= 0x2;
        SendMessageW(page, WM_USER, 0, 0);  // the page shows the settings again
        extended = ListItems(page, 2124);
    });
    std::vector<std::wstring> trays = KV470PaperNames(), plain = KV470PaperNames();
    trays[2] = trays[3] = L"Letter 8 1/2 x 11 in (Upper Tray)";
    plain[3] = L"Letter 8 1/2 x 11 in";
    EXPECT_EQ(items, trays) << "both records of Letter: the source's entry is the upper-tray one";
    EXPECT_EQ(extended, plain) << "extended layout: the list is filled again without trays";
}

// A size the current source lists but cannot feed (A3 with the sheet source's document bit only,
// 0x8): the dialog of the paper loaded in the printer opens; Cancel there takes the choice back,
// OK keeps A3 with the loaded paper as the printed paper.
class PhysicalPaperQuestion : public MainPageSheet, public ::testing::WithParamInterface<int> {};

TEST_P(PhysicalPaperQuestion, ASizeTheSourceCannotFeedAsksForTheLoadedPaper) {
    const int answer = GetParam();
    auto& model = sheet_.world.model.files[U16(uidriver::ProgramFolder()) + u"TAV470.DAT"];
    const test::ModelFileLayout layout(model);
    modeldata::test::Put32(model, layout.Paper(1) + 0x10, 0x8);
    PrepareBorderless(sheet_, false, false, 1);
    bool dialogList = false;
    int before = 0, after = 0;
    std::wstring shown, beforeShown;
    RunSheet([&](HWND, HWND page) {
        before = sheet_.state.settings->GetPaperSize();
        beforeShown = uidriver::ControlText(page, 2124);
        PickListItem(page, 2124, L"A3 297 x 420 mm");
        HWND dialog = sheetThread_->WaitForOtherDialog();
        ASSERT_NE(dialog, nullptr);
        dialogList = GetDlgItem(dialog, CDlgPhysPapSet::kList) != nullptr;
        if (answer == IDOK) Capture(dialog, L"main_page_paper_size_loaded_paper_dialog");
        uidriver::AnswerDialog(dialog, answer == IDOK ? CDlgPhysPapSet::kOk : CDlgPhysPapSet::kCancel, page);
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        after = sheet_.state.settings->GetPaperSize();
        shown = uidriver::ControlText(page, 2124);
    });
    EXPECT_TRUE(dialogList) << "the loaded-paper dialog with its list";
    ASSERT_NE(before, 8);
    if (answer == IDOK) {
        EXPECT_EQ(after, 8);
        EXPECT_EQ(shown, L"A3 297 x 420 mm");
    } else {
        EXPECT_EQ(after, before) << "Cancel takes the choice back";
        EXPECT_EQ(shown, beforeShown);
    }
    EXPECT_EQ(Result()->GetPaperSize(), after);
}
INSTANTIATE_TEST_SUITE_P(Answers, PhysicalPaperQuestion, ::testing::Values(IDOK, IDCANCEL));

// Two-sided printing of a model with duplex kind 2: a size that cannot be printed on both sides
// (A3 here, paper capability 0x10) cancels it with the notice of the automatic form; a size that
// can keeps it.
struct DuplexPaperCase {
    const wchar_t* paper;
    bool canceled;
};
void PrintTo(const DuplexPaperCase& c, std::ostream* os) { *os << std::string(c.paper, c.paper + std::wcslen(c.paper)); }
class DuplexPaperSize : public MainPageSheet, public ::testing::WithParamInterface<DuplexPaperCase> {};

TEST_P(DuplexPaperSize, ASizeThatCannotBePrintedOnBothSidesCancelsTwoSidedPrinting) {
    const DuplexPaperCase& c = GetParam();
    auto& model = sheet_.world.model.files[U16(uidriver::ProgramFolder()) + u"TAV470.DAT"];
    const test::ModelFileLayout layout(model);
    const std::size_t caps = layout.Dat() + modeldata::dat_header::kCaps4;  // bit 0x4: duplex kind 2
    modeldata::test::Put32(model, caps, modeldata::test::Get32(model, caps) | 0x4);
    const std::size_t a3 = layout.Paper(1) + 0x14;
    modeldata::test::Put32(model, a3, modeldata::test::Get32(model, a3) | 0x10);
    sheet_.devMode.dmDuplex = DMDUP_VERTICAL;
    sheet_.devMode.dwBindingFlags |= 0x4;
    bool before = false, after = true;
    std::wstring text, caption;
    bool noticeShown = false;
    RunSheet([&](HWND window, HWND page) {
        CData& live = *sheet_.state.settings;
        before = live.IsDuplexOn() != 0;
        PickListItem(page, 2124, c.paper);
        if (c.canceled) {
            const Notice notice = TakeNotice(page, IDOK, L"main_page_paper_size_duplex_canceled");
            ASSERT_NE(notice.box, nullptr);
            noticeShown = true;
            text = notice.text;
            caption = notice.caption;
        }
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        after = live.IsDuplexOn() != 0;
    });
    EXPECT_TRUE(before) << "two-sided printing was chosen";
    EXPECT_EQ(noticeShown, c.canceled);
    EXPECT_EQ(after, !c.canceled);
    EXPECT_EQ(Result()->IsDuplexOn() != 0, !c.canceled);
    if (c.canceled) {
        EXPECT_EQ(text, L"Auto Double-Sided Printing is not available with the selected setting.\nDouble-Sided Printing setting is canceled.");
        EXPECT_EQ(caption, L"KV470");
    }
}
INSTANTIATE_TEST_SUITE_P(Papers, DuplexPaperSize,
                         ::testing::Values(DuplexPaperCase{L"A3 297 x 420 mm", true}, DuplexPaperCase{L"Letter 8 1/2 x 11 in", false}));

// The borderless group. The model data's borderless switch (capability word A 0x800000) lets the
// KV470's papers, which are borderless papers of their own, print without borders; sources of
// one compatibility class (second flag word 128) make the roll source the sheet source's
// borderless variant; with capability A 0x8000 the trackbar shows the settings' expansion amount.
void PrepareBorderless(DocumentSheet& sheet, bool borderlessSwitch, bool compatible, int source, bool amountShown) {
    auto& model = sheet.world.model.files[U16(uidriver::ProgramFolder()) + u"TAV470.DAT"];
    const test::ModelFileLayout layout(model);
    if (borderlessSwitch) {
        const std::size_t caps = layout.Dat() + modeldata::dat_header::kCaps1;
        modeldata::test::Put32(model, caps, modeldata::test::Get32(model, caps) | 0x800000 | (amountShown ? 0x8000 : 0));
    }
    if (compatible)
        for (std::uint16_t s = 0; s < 2; ++s) {
            const std::size_t caps2 = layout.Source(s) + 0x0C;
            modeldata::test::Put32(model, caps2, modeldata::test::Get32(model, caps2) | 128);
        }
    std::unique_ptr<CData> data = sheet.world.Make(&sheet.devMode);
    data->SelectPaperSource(source, 1);
    std::memcpy(&sheet.devMode, data->GetDevModeBlock(), sizeof sheet.devMode);
}

struct BorderlessCase {
    const char* name;
    bool borderlessSwitch, compatible;
    int source;  // 0 the borderless roll, 1 its bordered twin, 2 the sheet feed
    ControlState box, method, amount, button;
    bool checked;
    const wchar_t* screen;
    bool grayscaleLock = false;  // grayscale printing of a media that is never borderless in grayscale
};
void PrintTo(const BorderlessCase& c, std::ostream* os) { *os << c.name; }
class BorderlessGroup : public MainPageSheet, public ::testing::WithParamInterface<BorderlessCase> {};

TEST_P(BorderlessGroup, TheGroupShowsWhatTheSourceAndThePaperAllow) {
    const BorderlessCase& c = GetParam();
    if (c.grayscaleLock) {
        auto& model = sheet_.world.model.files[U16(uidriver::ProgramFolder()) + u"TAV470.DAT"];
        const test::ModelFileLayout layout(model);
        for (std::uint16_t m = 0; m < 3; ++m)  // media flag 0x10000: no borderless grayscale print
            modeldata::test::Put32(model, layout.MediaType(m) + 0x08, modeldata::test::Get32(model, layout.MediaType(m) + 0x08) | 0x10000);
    }
    PrepareBorderless(sheet_, c.borderlessSwitch, c.compatible, c.source);
    if (c.grayscaleLock) {
        std::unique_ptr<CData> data = sheet_.world.Make(&sheet_.devMode);
        data->SetColorMode(0);
        std::memcpy(&sheet_.devMode, data->GetDevModeBlock(), sizeof sheet_.devMode);
    }
    ControlState box{}, method{}, amount{}, button{};
    std::vector<ControlState> labels;
    bool checked = false;
    int source = -1;
    std::wstring methodShown, boxText;
    RunSheet([&](HWND, HWND page) {
        source = sheet_.state.settings->GetSourceIndex();
        box = StateOf(page, 2125);
        method = StateOf(page, 2176);
        amount = StateOf(page, 2177);
        button = StateOf(page, 2127);
        for (int id = 2178; id <= 2181; ++id) labels.push_back(StateOf(page, id));
        checked = IsDlgButtonChecked(page, 2125) == BST_CHECKED;
        methodShown = uidriver::ControlText(page, 2176);
        boxText = uidriver::ControlText(page, 2125);
        if (c.screen) Capture(page, c.screen);
    });
    EXPECT_EQ(source, c.source);
    EXPECT_EQ(box, c.box);
    EXPECT_EQ(checked, c.checked);
    EXPECT_EQ(method, c.method);
    EXPECT_EQ(amount, c.amount);
    EXPECT_EQ(labels, std::vector<ControlState>(4, c.amount)) << "the amount's labels follow the trackbar";
    EXPECT_EQ(button, c.button);
    if (c.box.shown) {
        EXPECT_EQ(boxText, L"Borderless");
    }
    if (c.method.shown) {
        EXPECT_EQ(methodShown, L"Auto Expand");
    }
}
INSTANTIATE_TEST_SUITE_P(
    Sources, BorderlessGroup,
    ::testing::Values(
        // The KV470 as shipped: its roll prints borderless (checked) and with margins on its twin.
        BorderlessCase{"TheKV470sRoll", false, false, 0, {true, true}, {true, true}, {true, true}, {true, true}, true,
                       L"main_page_borderless_roll"},
        BorderlessCase{"TheKV470sSheetFeedHasNoBorderlessVariant", false, false, 2, {false, false}, {false, false},
                       {false, false}, {false, false}, false, L"main_page_borderless_hidden"},
        BorderlessCase{"SheetSourceWithItsRollVariant", true, true, 1, {true, true}, {false, false}, {false, false}, {true, false},
                       false, L"main_page_borderless_off"},
        BorderlessCase{"RollSourceChosen", true, true, 0, {true, true}, {true, true}, {true, true}, {true, true}, true,
                       L"main_page_borderless_on"},
        BorderlessCase{"GrayscaleOfAMediaNeverBorderlessInGrayscale", true, true, 1, {true, false}, {false, false}, {false, false},
                       {true, false}, false, L"main_page_borderless_locked", true}),
    [](const ::testing::TestParamInfo<BorderlessCase>& info) { return std::string(info.param.name); });

// A person turns borderless printing on from the sheet source, moves the expansion amount to
// Max (no note), to Min (the note comes), to Max again (no note), chooses "Retain Size" (the amount's trackbar is
// disabled, the amount is the paper's default), turns borderless off and on again (the method is
// "Auto Expand" again) and presses OK.
TEST_F(MainPageSheet, BorderlessOnChoosesTheRollVariantAndTheAmountFollowsTheTrackbar) {
    PrepareBorderless(sheet_, true, true, 1, true);
    int sourceOn = -1, sourceOff = -1, sourceAgain = -1;
    int amountMin = -1, amountMax = -1, amountRetain = -1, defaultAmount = -1;
    std::wstring note, noteCaption;
    bool noteAtMax = true;
    ControlState amountAfterRetain{}, methodOff{}, amountAgain{};
    std::wstring methodAgain;
    RunSheet([&](HWND window, HWND page) {
        CData& live = *sheet_.state.settings;
        HWND bar = GetDlgItem(page, 2177);
        auto moveBar = [&](int position) {
            SendMessageW(bar, TBM_SETPOS, TRUE, position);
            PostMessageW(page, WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0), reinterpret_cast<LPARAM>(bar));
        };
        PostMessageW(GetDlgItem(page, 2125), BM_CLICK, 0, 0);  // the box toggles and tells the page
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        sourceOn = live.GetSourceIndex();
        Capture(page, L"main_page_borderless_turned_on");
        moveBar(2);
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        noteAtMax = sheetThread_->WaitForOtherDialog(0) != nullptr;
        moveBar(0);
        const Notice notice = TakeNotice(page, IDOK, L"main_page_borderless_expansion_note");
        ASSERT_NE(notice.box, nullptr);
        note = notice.text;
        noteCaption = notice.caption;
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        amountMin = live.GetTrimIndex();
        moveBar(2);
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        noteAtMax = noteAtMax || sheetThread_->WaitForOtherDialog(0) != nullptr;
        amountMax = live.GetTrimIndex();
        PickListItem(page, 2176, L"Retain Size");
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        amountRetain = live.GetTrimIndex();
        defaultAmount = live.GetDefaultTrimIndex();
        amountAfterRetain = StateOf(page, 2177);
        PostMessageW(GetDlgItem(page, 2125), BM_CLICK, 0, 0);  // the box toggles and tells the page
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        sourceOff = live.GetSourceIndex();
        methodOff = StateOf(page, 2176);
        PostMessageW(GetDlgItem(page, 2125), BM_CLICK, 0, 0);  // the box toggles and tells the page
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        sourceAgain = live.GetSourceIndex();
        methodAgain = uidriver::ControlText(page, 2176);
        amountAgain = StateOf(page, 2177);
    });
    EXPECT_EQ(sourceOn, 0) << "the roll source is the sheet source's borderless variant";
    EXPECT_EQ(note, L"If you set anything except for [Max], the amount of data that extends beyond the edge of the paper "
                    L"decreases, however there may be margins at the edge of the paper.");
    EXPECT_EQ(noteCaption, L"Auto Expand");
    EXPECT_EQ(amountMin, 0);
    EXPECT_FALSE(noteAtMax) << "Max shows no note";
    EXPECT_EQ(amountMax, 2);
    EXPECT_EQ(amountRetain, defaultAmount) << "Retain Size takes the paper's default amount";
    EXPECT_EQ(amountAfterRetain, (ControlState{true, false})) << "the trackbar is disabled while the size is retained";
    EXPECT_EQ(sourceOff, 1) << "borderless off chooses the sheet source again";
    EXPECT_EQ(methodOff, (ControlState{false, false}));
    EXPECT_EQ(sourceAgain, 0);
    EXPECT_EQ(methodAgain, L"Auto Expand") << "turning borderless on starts with Auto Expand";
    EXPECT_EQ(amountAgain, (ControlState{true, true}));
    std::unique_ptr<CData> result = Result();
    EXPECT_EQ(result->GetSourceIndex(), 0) << "OK hands back the borderless source";
}

// On the roll source, which expands borderless prints, "Amount of Extension..." opens the amount
// dialog over the sheet.
TEST_F(MainPageSheet, AmountOfExtensionOpensTheAmountDialog) {
    PrepareBorderless(sheet_, true, true, 0);
    bool slider = false;
    RunSheet([&](HWND window, HWND page) {
        uidriver::ClickDialogButton(page, 2127);
        HWND dialog = sheetThread_->WaitForOtherDialog();
        ASSERT_NE(dialog, nullptr);
        slider = GetDlgItem(dialog, CDlgTrim::kSlider) != nullptr;
        Capture(dialog, L"main_page_borderless_amount_dialog");
        uidriver::AnswerDialog(dialog, CDlgTrim::kCancel, page);
    });
    EXPECT_TRUE(slider) << "the dialog with the amount's slider";
}

// Reduce/Enlarge chosen (the page fitted to another paper, flag word F 0x2) and a borderless
// variant of the first form (source capability 0x2000): turning borderless on asks first; Cancel
// leaves the sheet source and the box as the source says, OK chooses the roll source.
struct ReduceEnlargeCase {
    int answer;
    int source;
    bool checked;
};
void PrintTo(const ReduceEnlargeCase& c, std::ostream* os) { *os << (c.answer == IDOK ? "OK" : "Cancel"); }
class ReduceEnlargeQuestion : public MainPageSheet, public ::testing::WithParamInterface<ReduceEnlargeCase> {};

TEST_P(ReduceEnlargeQuestion, TurningBorderlessOnAsksFirstWhileThePageIsFitted) {
    const ReduceEnlargeCase& c = GetParam();
    auto& model = sheet_.world.model.files[U16(uidriver::ProgramFolder()) + u"TAV470.DAT"];
    const test::ModelFileLayout layout(model);
    modeldata::test::Put32(model, layout.Source(0) + 0x08, modeldata::test::Get32(model, layout.Source(0) + 0x08) | 0x2000);
    PrepareBorderless(sheet_, true, true, 1);
    std::wstring text, caption;
    int source = -1;
    bool checked = false;
    RunSheet([&](HWND window, HWND page) {
        sheet_.state.settings->GetDevModeBlock()->dwPaperFlags888 |= 0x2;
        PostMessageW(GetDlgItem(page, 2125), BM_CLICK, 0, 0);
        const Notice notice = TakeNotice(page, c.answer, c.answer == IDOK ? L"main_page_borderless_reduce_enlarge_question" : L"");
        ASSERT_NE(notice.box, nullptr);
        text = notice.text;
        caption = notice.caption;
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        source = sheet_.state.settings->GetSourceIndex();
        checked = IsDlgButtonChecked(page, 2125) == BST_CHECKED;
    });
    EXPECT_EQ(text, L"Reduce/Enlarge is selected.\nTo enabe the [Borderless] setting, Reduce/Enlarge will be canceled, and Output "
                    L"Paper setting will be changed to \"Same as Paper  Size\".");
    EXPECT_EQ(caption, L"Roll Paper(Borderless)");
    EXPECT_EQ(source, c.source);
    EXPECT_EQ(checked, c.checked) << "the box shows what the source says";
    EXPECT_EQ(Result()->GetSourceIndex(), c.source);
}
INSTANTIATE_TEST_SUITE_P(Answers, ReduceEnlargeQuestion,
                         ::testing::Values(ReduceEnlargeCase{IDCANCEL, 1, false}, ReduceEnlargeCase{IDOK, 0, true}));

// The mouse resting on a control of the page brings up its balloon (a popup of the sheet); OK
// closes the sheet with the balloon still up. The balloon must neither be left behind nor take
// the activation the closing sheet hands on: no dialog follows OK.
class BalloonAtClose : public MainPageSheet, public ::testing::WithParamInterface<int> {};

TEST_P(BalloonAtClose, ABalloonUpWhenTheSheetClosesLeavesNoDialogBehind) {
    HWND balloon = nullptr;
    HWND after = reinterpret_cast<HWND>(1);
    RunSheet(
        [&](HWND, HWND page) {
            auto* main = reinterpret_cast<CPropMain*>(GetWindowLongPtrW(page, GWLP_USERDATA));
            ASSERT_NE(main, nullptr);
            ASSERT_NE(main->Balloon(), nullptr);
            balloon = main->Balloon()->BalloonWindow();
            ASSERT_NE(balloon, nullptr);
            // The tooltip's word that the mouse rests on the paper-type list, as the tooltip sends it.
            HWND control = GetDlgItem(page, 2103);
            NMHDR shown{main->Balloon()->TooltipWindow(), reinterpret_cast<UINT_PTR>(control), static_cast<UINT>(TTN_SHOW)};
            SendMessageW(page, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&shown));
            ASSERT_TRUE(IsWindowVisible(balloon)) << "the balloon came up over the paper-type list";
            Capture(balloon, L"main_page_balloon_paper_type");
        },
        [&](uidriver::UiThread& ui) { after = ui.WaitForOtherDialog(); }, GetParam());
    EXPECT_EQ(after, nullptr) << "the balloon took the activation of the closing sheet";
    EXPECT_FALSE(IsWindow(balloon));
}
INSTANTIATE_TEST_SUITE_P(OkAndCancel, BalloonAtClose, ::testing::Values(PSBTN_OK, PSBTN_CANCEL));

}  // namespace
}  // namespace kv::driverui

namespace kv::driverui {
namespace {

// The sheet's current-settings window: beside the sheet, shown while "Always show current
// settings." is chosen (the per-user message flags, 0x20 by default), its rows under their
// headings, pages registered once, not to be dragged, closed by Close or Escape.
// A packed DIB (40-byte header, 24 bits per pixel) of black pixels.
std::vector<std::uint8_t> BlackDib(int width, int height) {
    BITMAPINFOHEADER h{};
    h.biSize = sizeof h;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = 24;
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(((width * 24 + 31) / 32) * 4 * height);
    std::vector<std::uint8_t> dib(sizeof h + h.biSizeImage, 0);
    std::memcpy(dib.data(), &h, sizeof h);
    return dib;
}

// The colour at (x, y) after the layout picture is drawn into a white 32-bit bitmap.
COLORREF DrawnPixel(CDlgCurrentSetting& painter, const PanelRect& sheet, const PageRect& paper, const PageRect& document, int x, int y) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = 200;
    info.bmiHeader.biHeight = -200;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    platform::UniqueDC dc(CreateCompatibleDC(nullptr));
    platform::UniqueBitmap bitmap(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!dc || !bitmap) return CLR_INVALID;
    HGDIOBJ old = SelectObject(dc.get(), bitmap.get());
    RECT all{0, 0, 200, 200};
    FillRect(dc.get(), &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    painter.DrawLayoutPicture(dc.get(), sheet, paper, document);
    const COLORREF colour = GetPixel(dc.get(), x, y);
    SelectObject(dc.get(), old);
    return colour;
}

TEST_F(MainPageSheet, TheCurrentSettingsWindowStandsBesideTheSheetAndKeepsTheUsersChoice) {
    bool shownAtOpen = false, hiddenByClose = false, hiddenByEscape = false, boxAtOpen = false;
    std::size_t registered = 0;
    RECT before{}, dragged{};
    std::vector<int> rows;
    RunSheet([&](HWND sheet, HWND page) {
        ASSERT_TRUE(sheet_.state.currentSettingsWindow);
        HWND window = sheet_.state.currentSettingsWindow->window;
        ASSERT_TRUE(IsWindow(window));
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 5000, nullptr);  // its posted placement is done
        shownAtOpen = IsWindowVisible(window) != FALSE;
        boxAtOpen = SendDlgItemMessageW(window, 2962, BM_GETCHECK, 0, 0) == BST_CHECKED;
        auto* object = reinterpret_cast<CDlgCurrentSetting*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        ASSERT_NE(object, nullptr);
        SendMessageW(window, WM_USER, 2, reinterpret_cast<LPARAM>(page));  // the page again
        registered = object->Registered().size();
        rows = object->RowLabels();
        {
            // The rows' values follow the live settings.
            CData& data = *sheet_.state.settings;
            const DriverDevMode& d = *data.GetDevModeBlock();
            EXPECT_EQ(object->RowValue(2982), d.dmOrientation == 1 ? L"Portrait" : L"Landscape");
            EXPECT_EQ(object->RowValue(2985), std::to_wstring(d.dmCopies));
            EXPECT_EQ(object->RowValue(2974), d.wColorMode == 1 ? L"Color" : L"Grayscale");
            EXPECT_EQ(d.wColorMode, 1) << "the sheet opens on a new queue's colour job";
            EXPECT_EQ(object->RowValue(2970), L"") << "a heading has no value";
            EXPECT_EQ(object->RowValue(2986), L"") << "layout 1 draws no value";
            DriverDevMode& live = *data.GetDevModeBlock();
            const std::int16_t layout = live.wLayout;
            live.wLayout = -4;
            EXPECT_EQ(object->RowValue(2986), L"Poster (2 Pages)");
            live.wLayout = layout;
            const std::int16_t copies = live.dmCopies;
            live.dmCopies = 7;
            SendMessageW(window, WM_USER, 0, 0);  // refreshed from the live settings
            EXPECT_EQ(object->RowValue(2985), L"7");
            live.dmCopies = copies;
            // The mode row follows the colour management in a colour job; a grayscale job has
            // none. Its value: the colour-controls mode, the correction scene or the ICM mode.
            const std::uint16_t management = live.wColorManagement, colour = live.wColorMode;
            const std::uint32_t scene = live.dwQuality, icm = live.dwIcmMode;
            CQYRes& res = *sheet_.state.resources;
            const struct {
                std::uint16_t colour, management;
                int row;
                std::uint32_t scene, icm;
                int text;  // string of the value, 0 none
            } modeRows[] = {{1, 0, 3005, 0, 0, -1}, {1, 2, 3009, 6, 0, 1706}, {1, 2, 3009, 99, 0, 2039},
                            {1, 1, 3013, 0, 2, 5205}, {1, 1, 3013, 0, 7, 0}, {0, 0, 0, 0, 0, 0}};
            for (const auto& c : modeRows) {
                SCOPED_TRACE(c.row);
                live.wColorMode = c.colour;
                live.wColorManagement = c.management;
                live.dwQuality = c.scene;
                live.dwIcmMode = c.icm;
                const std::vector<int> labels = object->RowLabels();
                const auto at = std::find(labels.begin(), labels.end(), 3000);
                ASSERT_NE(at, labels.end());
                ASSERT_NE(at + 1, labels.end());
                EXPECT_EQ(*(at + 1), c.row);
                if (c.text > 0) {
                    EXPECT_EQ(object->RowValue(c.row), res.LoadUiString(c.text));
                }
                if (c.text == 0 && c.row) {
                    EXPECT_EQ(object->RowValue(c.row), L"");
                }
            }
            live.wColorMode = colour;
            live.wColorManagement = management;
            live.dwQuality = scene;
            live.dwIcmMode = icm;
            // The KV470's records all carry a finest-detail value.
            EXPECT_EQ(object->RowValue(3007), res.LoadUiString(2979));
        }
        Capture(window, L"current_settings_2960");
        {
            // The stamp mark: a black picture and-ed into the page at its place, only while the
            // stamp mark is on. The picture is drawn into a bitmap and its middle read back.
            DriverDevMode& live = *sheet_.state.settings->GetDevModeBlock();
            const std::vector<std::uint8_t> dib = BlackDib(4, 4);
            sheet_.state.watermarkWork = GlobalAlloc(GMEM_MOVEABLE, dib.size());
            ASSERT_NE(sheet_.state.watermarkWork, nullptr);
            std::memcpy(GlobalLock(sheet_.state.watermarkWork), dib.data(), dib.size());
            GlobalUnlock(sheet_.state.watermarkWork);
            const PageGeometry g = ComputePageGeometry(*sheet_.state.settings);
            const PageRect& p = g.output.present ? g.output : g.paper;
            ASSERT_TRUE(p.present);
            const int w = p.width >= p.height ? 120 : static_cast<int>(120LL * p.width / p.height);
            const int h = p.width >= p.height ? static_cast<int>(120LL * p.height / p.width) : 120;
            const PanelRect sheetRect{10, 10, 10 + w, 10 + h};
            const std::uint32_t flags = live.dwWatermarkFlags;
            std::uint8_t place[16];
            std::memcpy(place, live.abWatermark912, sizeof place);
            const struct {
                const char* what;
                bool on;
                std::int32_t place[4];
                bool middleBlack;
            } stamps[] = {{"the middle half", true, {2500, 2500, 7500, 7500}, true},
                          {"the top left corner", true, {0, 0, 1000, 1000}, false},
                          {"stamp mark off", false, {2500, 2500, 7500, 7500}, false}};
            for (const auto& c : stamps) {
                SCOPED_TRACE(c.what);
                live.dwWatermarkFlags = c.on ? (flags | 1u) : (flags & ~1u);
                std::memcpy(live.abWatermark912, c.place, sizeof c.place);
                const COLORREF middle = DrawnPixel(*object, sheetRect, p, g.document, (sheetRect.left + sheetRect.right) / 2,
                                                   (sheetRect.top + sheetRect.bottom) / 2);
                EXPECT_EQ(middle == RGB(0, 0, 0), c.middleBlack) << std::hex << middle;
            }
            live.dwWatermarkFlags = flags | 1u;
            std::memcpy(live.abWatermark912, stamps[0].place, sizeof stamps[0].place);
            ShowWindow(window, SW_SHOWNOACTIVATE);
            SendMessageW(window, WM_USER, 0, 0);
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            Capture(window, L"current_settings_2960_stamp_mark");
            live.dwWatermarkFlags = flags;
            std::memcpy(live.abWatermark912, place, sizeof place);
        }
        {
            // The layout picture for four pages per sheet and for a poster of four tiles.
            DriverDevMode& live = *sheet_.state.settings->GetDevModeBlock();
            const std::int16_t layout = live.wLayout;
            const bool shown = IsWindowVisible(window) != FALSE;
            ShowWindow(window, SW_SHOWNOACTIVATE);
            for (auto [value, name] : {std::pair<std::int16_t, const wchar_t*>{3, L"current_settings_2960_4_up"},
                                       std::pair<std::int16_t, const wchar_t*>{-1, L"current_settings_2960_poster"}}) {
                live.wLayout = value;
                SendMessageW(window, WM_USER, 0, 0);
                RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                Capture(window, name);
            }
            // Two-sided, one and two pages per sheet: each page turns its corner away from the binding.
            const std::int16_t duplex = live.dmDuplex;
            for (auto [value, name] : {std::pair<std::int16_t, const wchar_t*>{1, L"current_settings_2960_two_sided"},
                                       std::pair<std::int16_t, const wchar_t*>{2, L"current_settings_2960_two_sided_2_up"}}) {
                live.wLayout = value;
                live.dmDuplex = 2;
                SendMessageW(window, WM_USER, 0, 0);
                RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
                Capture(window, name);
            }
            live.dmDuplex = duplex;
            // Landscape: the orientation icon's overlay turns with the page.
            const std::int16_t orientation = live.dmOrientation;
            live.wLayout = 1;
            live.dmOrientation = 2;
            SendMessageW(window, WM_USER, 0, 0);
            RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            Capture(window, L"current_settings_2960_landscape");
            live.dmOrientation = orientation;
            live.wLayout = layout;
            SendMessageW(window, WM_USER, 0, 0);
            if (!shown) ShowWindow(window, SW_HIDE);
        }
        // A drag of the caption proposes a new place; the window keeps its own.
        GetWindowRect(window, &before);
        dragged = RECT{before.left + 40, before.top + 30, before.right + 40, before.bottom + 30};
        SendMessageW(window, WM_MOVING, WMSZ_TOP, reinterpret_cast<LPARAM>(&dragged));
        // Close hides it; shown again, Escape while it is active hides it too.
        SendMessageW(GetDlgItem(window, 2963), BM_CLICK, 0, 0);
        hiddenByClose = !IsWindowVisible(window);
        ShowWindow(window, SW_SHOW);
        // Escape counts only while the window is the active one; other programs' windows on the
        // same display may take the focus, so the person clicks it again and presses Escape again.
        const DWORD start = GetTickCount();
        while (IsWindowVisible(window) && GetTickCount() - start < 15000) {
            SetForegroundWindow(window);
            SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 1000, nullptr);
            PostMessageW(GetDlgItem(window, 2962), WM_KEYDOWN, VK_ESCAPE, 0);
            for (int i = 0; i < 20 && IsWindowVisible(window); ++i) {
                SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 200, nullptr);
                SwitchToThread();
            }
        }
        hiddenByEscape = !IsWindowVisible(window);
        // The user no longer wants it shown at the start.
        SendDlgItemMessageW(window, 2962, BM_SETCHECK, BST_UNCHECKED, 0);
        SendMessageW(window, WM_COMMAND, MAKEWPARAM(2962, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(window, 2962)));
        (void)sheet;
    });
    EXPECT_TRUE(shownAtOpen) << "always shown by default";
    EXPECT_TRUE(boxAtOpen);
    EXPECT_EQ(registered, 1u) << "registering the page twice keeps one entry";
    EXPECT_EQ(dragged.left, before.left);
    EXPECT_EQ(dragged.top, before.top);
    EXPECT_TRUE(hiddenByClose);
    EXPECT_TRUE(hiddenByEscape);
    EXPECT_EQ(rows, (std::vector<int>{2970, 2972, 2973, 2974, 2975, 3012, 3014, 2981, 2982, 2985, 2986, 2993, 2998, 2999, 3000,
                                      3005, 3015, 3006, 3007}))
        << "the roll source's page size, no duplex row, the stamp mark, the colour controls' mode row of a colour job";

    // The next sheet reads the choice from the per-user flags: the window stays hidden.
    bool shownAgain = true, boxAgain = true;
    RunSheet([&](HWND, HWND) {
        HWND window = sheet_.state.currentSettingsWindow ? sheet_.state.currentSettingsWindow->window : nullptr;
        ASSERT_TRUE(IsWindow(window));
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 5000, nullptr);
        shownAgain = IsWindowVisible(window) != FALSE;
        boxAgain = SendDlgItemMessageW(window, 2962, BM_GETCHECK, 0, 0) == BST_CHECKED;
    });
    EXPECT_FALSE(shownAgain);
    EXPECT_FALSE(boxAgain);
}

// A bitmap file of 64 x 32 pixels, 8 bits per pixel: the left half black, the right half white.
std::vector<std::uint8_t> HalfBlackBitmapFile() {
    const int w = 64, h = 32;
    std::vector<std::uint8_t> f(14 + 40 + 1024 + w * h, 0);
    const auto put = [&](std::size_t at, std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) f[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    f[0] = 'B';
    f[1] = 'M';
    put(2, static_cast<std::uint32_t>(f.size()), 4);
    put(10, 14 + 40 + 1024, 4);
    put(14, 40, 4);
    put(18, w, 4);
    put(22, h, 4);
    put(26, 1, 2);
    put(28, 8, 2);
    std::memset(&f[14 + 40], 0xFF, 3);  // entry 0 white, entry 1 black
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) f[14 + 40 + 1024 + y * w + x] = 1;
    return f;
}

// With the stamp mark on, the current-settings window loads the watermark's picture as it opens:
// its preview (1 bit, 128 pixels wide) in the sheet state and its working copy drawn into the
// pages; reset to defaults loads the default watermark's picture again.
TEST_F(MainPageSheet, TheStampMarksPictureIsLoadedWhenTheCurrentSettingsWindowOpens) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"kv_stamp_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    const std::wstring picture = folder + L"\\TAVWM00.BMP";
    {
        const std::vector<std::uint8_t> file = HalfBlackBitmapFile();
        HANDLE out = CreateFileW(picture.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(out, INVALID_HANDLE_VALUE);
        DWORD written = 0;
        WriteFile(out, file.data(), static_cast<DWORD>(file.size()), &written, nullptr);
        CloseHandle(out);
        sheet_.world.model.files[U16(picture)] = file;  // the settings' own look at the picture
        // The built-in watermarks of the UI module's texts, as the settings read them.
        for (const modeldata::Text& folder : {modeldata::test::kDriverFolder, U16(uidriver::ProgramFolder())}) {
            const modeldata::Text module = folder + u"Taviskres32.dll";
            sheet_.world.model.strings[{module, 16090}] = u"1";
            sheet_.world.model.strings[{module, 16091}] = u"L";
            sheet_.world.model.strings[{module, 16020}] = u"PROOF";
            sheet_.world.model.strings[{module, 16100}] = u"Proof";
            sheet_.world.model.strings[{module, 16120}] = u"TAVWM00.BMP";
        }
        // Watermark 0 takes that picture (kept in the watermark file), and the mark is on.
        std::unique_ptr<CData> data = sheet_.world.Make(&sheet_.devMode);
        std::vector<std::uint8_t> record(modeldata::kWatRecordSize);
        ASSERT_EQ(data->GetWatermarkRecord(0, record.data(), record.size()), 1);
        const std::wstring preview = folder + L"\\TAVWM00.SWB";
        std::memset(&record[0x1BA], 0, 520);
        std::memset(&record[0x3CA], 0, 520);
        std::memcpy(&record[0x1BA], picture.c_str(), 2 * picture.size());
        std::memcpy(&record[0x3CA], preview.c_str(), 2 * preview.size());
        record[0x006] = 3;  // a picture file
        record[0x1B8] = 100;  // full density
        ASSERT_EQ(data->SetWatermarkRecord(0, record.data(), record.size()), 1);
        ASSERT_EQ(static_cast<modeldata::CWat&>(*data).Save(), 1);
        data->SelectWatermark(0);
        data->SetWatermarkState(1);
        ASSERT_TRUE(data->IsWatermarkOn());
        // In grayscale, where the page picture under the stamp is the plain page.
        data->SetColorMode(0);
    }
    bool loaded = false, reloaded = false;
    int width = 0, height = 0;
    COLORREF inked = CLR_INVALID, plain = CLR_INVALID;
    RunSheet([&](HWND, HWND page) {
        ASSERT_TRUE(sheet_.state.currentSettingsWindow);
        HWND window = sheet_.state.currentSettingsWindow->window;
        ASSERT_TRUE(IsWindow(window));
        loaded = sheet_.state.watermarkPicture != nullptr && sheet_.state.watermarkWork != nullptr;
        if (!loaded) return;
        const auto* dib = static_cast<const BITMAPINFOHEADER*>(GlobalLock(sheet_.state.watermarkPicture));
        width = dib->biWidth;
        height = dib->biHeight;
        GlobalUnlock(sheet_.state.watermarkPicture);
        auto* object = reinterpret_cast<CDlgCurrentSetting*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        ASSERT_NE(object, nullptr);
        // The stamp over the middle of the page, its black half to the left of the middle.
        DriverDevMode& live = *sheet_.state.settings->GetDevModeBlock();
        const std::int32_t place[4] = {4000, 2500, 9000, 7500};
        std::memcpy(live.abWatermark912, place, sizeof place);
        const PageGeometry g = ComputePageGeometry(*sheet_.state.settings);
        const PageRect& p = g.output.present ? g.output : g.paper;
        const int w = p.width >= p.height ? 120 : static_cast<int>(120LL * p.width / p.height);
        const int h = p.width >= p.height ? static_cast<int>(120LL * p.height / p.width) : 120;
        const PanelRect sheetRect{10, 10, 10 + w, 10 + h};
        const int midY = (sheetRect.top + sheetRect.bottom) / 2;
        inked = DrawnPixel(*object, sheetRect, p, g.document, (sheetRect.left + sheetRect.right) / 2, midY);
        live.dwWatermarkFlags &= ~1u;
        plain = DrawnPixel(*object, sheetRect, p, g.document, (sheetRect.left + sheetRect.right) / 2, midY);
        live.dwWatermarkFlags |= 1u;
        ShowWindow(window, SW_SHOWNOACTIVATE);
        SendMessageW(window, WM_USER, 0, 0);
        RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        Capture(window, L"current_settings_2960_stamp_mark_loaded");
        // Reset to defaults: the default watermark's picture is loaded again.
        GlobalFree(sheet_.state.watermarkPicture);
        sheet_.state.watermarkPicture = nullptr;
        uidriver::ClickDialogButton(page, 2148);
        HWND box = sheetThread_->WaitForOtherDialog();
        ASSERT_NE(box, nullptr);
        uidriver::AnswerDialog(box, IDOK, page);
        reloaded = sheet_.state.watermarkPicture != nullptr;
    },
             [](uidriver::UiThread& ui) {
                 if (EditionIsB()) return;
                 HWND warning = ui.WaitForOtherDialog();
                 ASSERT_NE(warning, nullptr);
                 uidriver::ClickDialogButton(warning, 6953);
             });
    EXPECT_TRUE(loaded);
    EXPECT_EQ(width, 128);
    EXPECT_EQ(height, 64);
    EXPECT_EQ(inked, RGB(0, 0, 0)) << "the picture's black half and-ed into the page";
    EXPECT_NE(plain, RGB(0, 0, 0)) << "no stamp with the mark off";
    EXPECT_TRUE(reloaded);
    DWORD attributes = GetFileAttributesW((folder + L"\\TAVWM00.SWB").c_str());
    EXPECT_NE(attributes, INVALID_FILE_ATTRIBUTES) << "the preview file was written beside the picture";
    DeleteFileW((folder + L"\\TAVWM00.SWB").c_str());
    DeleteFileW(picture.c_str());
    RemoveDirectoryW(folder.c_str());
}

}  // namespace
}  // namespace kv::driverui

namespace kv::driverui {
namespace {

// The language list of the main page over the driver's language module: the module's languages
// (each "own name (English name)"), "Auto Select" first when the module may change its language
// in place; the entry of the settings' language is selected (a regional language falls back to
// its kind), a person chooses one, and OK applies it to the module and to the DEVMODE handed back.
struct LanguageCase {
    const char* name;
    std::vector<std::uint16_t> languages;  // the module's list
    std::uint32_t changeInPlace;           // the automatic choice is offered
    std::uint16_t settingsLanguage;        // the DEVMODE's language given to the sheet
    bool followsAutomatic;                 // the DEVMODE's flag word E, bit 16
    std::uint16_t asked;                   // the language the module was asked for (0x7FFF automatic)
    std::uint16_t current;                 // the module's current language (a plain sheet takes it)
    std::uint32_t marker;                  // the start-page marker a tool left (0 none; 'QYBS' opens the main page)
    int shownValue;                        // the selected item's value at opening (-1 none)
    int chosen;                            // the value a person picks (-1: leaves the list alone)
    int button;
    std::uint16_t resultLanguage;          // the DEVMODE handed back
    bool resultAutomatic;                  // its flag word E, bit 16
    const wchar_t* moduleChange;           // the module's change call ("" none)
    const wchar_t* moduleSelect;           // the module's selection call ("" none)
    const wchar_t* screen;
};
void PrintTo(const LanguageCase& c, std::ostream* os) { *os << c.name; }
class LanguageGroup : public MainPageSheet, public ::testing::WithParamInterface<LanguageCase> {};

TEST_P(LanguageGroup, TheListOffersTheModulesLanguagesAndOkAppliesTheChoice) {
    const LanguageCase& c = GetParam();
    auto& language = sheet_.world.model.language;
    language.available = true;
    language.languages = c.languages;
    language.changeInPlace = c.changeInPlace;
    language.current = c.current;
    language.asked = c.asked;
    sheet_.devMode.wUiLanguage = c.settingsLanguage;
    if (c.followsAutomatic) sheet_.devMode.dwBidiFlags |= 0x10000;
    else sheet_.devMode.dwBidiFlags &= ~0x10000u;
    sheet_.devMode.dwStartPageMarker = c.marker;
    std::vector<std::pair<std::wstring, LRESULT>> items;
    LRESULT shownValue = -2, afterChoice = -2;
    bool visible = false, enabled = false;
    std::uint16_t liveBeforeOk = 0;
    bool liveAutomatic = false;
    RunSheet(
        [&](HWND window, HWND page) {
            HWND list = GetDlgItem(page, 2846);
            visible = IsWindowVisible(list) && IsWindowVisible(GetDlgItem(page, 2845));
            enabled = IsWindowEnabled(list) && IsWindowEnabled(GetDlgItem(page, 2845));
            for (LRESULT i = 0, n = SendMessageW(list, CB_GETCOUNT, 0, 0); i < n; ++i) {
                wchar_t text[260] = {};
                SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                items.emplace_back(text, SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(i), 0));
            }
            const LRESULT at = SendMessageW(list, CB_GETCURSEL, 0, 0);
            shownValue = at == CB_ERR ? -1 : SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0);
            if (c.chosen >= 0) {
                // A person opens the list and picks the entry of the wanted language. (The list's own
                // drop-down is not shown: on closing, it would take the item under the pointer.)
                SendMessageW(page, WM_COMMAND, MAKEWPARAM(2846, CBN_DROPDOWN), reinterpret_cast<LPARAM>(list));
                for (std::size_t i = 0; i < items.size(); ++i)
                    if (items[i].second == c.chosen) SendMessageW(list, CB_SETCURSEL, i, 0);
                SendMessageW(page, WM_COMMAND, MAKEWPARAM(2846, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
                const LRESULT now = SendMessageW(list, CB_GETCURSEL, 0, 0);
                afterChoice = now == CB_ERR ? -1 : SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(now), 0);
            }
            liveBeforeOk = sheet_.state.settings->GetLanguageId();
            liveAutomatic = sheet_.state.settings->TestFlagsE(0x10000) != 0;
            if (c.screen) Capture(window, c.screen);
        },
        [](uidriver::UiThread&) {}, c.button);
    // The list: "Auto Select" first when offered, then each language of the module in its order.
    std::vector<LRESULT> values;
    for (const auto& [text, value] : items) values.push_back(value);
    std::vector<LRESULT> expected;
    if (c.changeInPlace) expected.push_back(0x7FFF);
    for (std::uint16_t id : c.languages) expected.push_back(id);
    EXPECT_EQ(values, expected);
    for (const auto& [text, value] : items) {
        if (value == 0x7FFF) {
            EXPECT_EQ(text, L"Auto Select");
            continue;
        }
        if (value == 0x0409) { EXPECT_EQ(text, L"English (English)"); }
        if (value == 0x0407) { EXPECT_EQ(text, L"Deutsch (German)"); }
        EXPECT_NE(text.find(L" ("), std::wstring::npos) << "own name, then the English name: " << value;
    }
    EXPECT_TRUE(visible) << "the label and the list are shown";
    EXPECT_EQ(enabled, c.marker == 0) << "a tool's sheet shows the list disabled";
    EXPECT_EQ(shownValue, c.shownValue) << "the entry of the settings' language";
    if (c.chosen >= 0) { EXPECT_EQ(afterChoice, c.chosen) << "the list shows the choice"; }
    // A plain sheet takes the module's language (and whether it follows the automatic choice);
    // a tool's keeps the DEVMODE's. The choice waits for OK.
    EXPECT_EQ(liveBeforeOk, c.marker ? c.settingsLanguage : c.current);
    EXPECT_EQ(liveAutomatic, c.changeInPlace && !c.marker ? c.asked == 0x7FFF : c.followsAutomatic);
    // The DEVMODE handed back and the module's change.
    std::unique_ptr<CData> result = Result();
    EXPECT_EQ(result->GetLanguageId(), c.resultLanguage);
    EXPECT_EQ(result->TestFlagsE(0x10000) != 0, c.resultAutomatic);
    std::wstring change;
    for (const modeldata::Text& call : language.calls)
        if (call.rfind(u"change ", 0) == 0) change = std::wstring(call.begin(), call.end());
    EXPECT_EQ(change, c.moduleChange);
    std::wstring select;
    for (const modeldata::Text& call : language.calls)
        if (call.rfind(u"select ", 0) == 0) select = std::wstring(call.begin(), call.end());
    EXPECT_EQ(select, c.moduleSelect);
}
INSTANTIATE_TEST_SUITE_P(
    Languages, LanguageGroup,
    ::testing::Values(
        // Hong Kong Chinese shows traditional Chinese; OK makes it the language.
        LanguageCase{"HongKongChineseShowsTraditionalChinese", {0x0409, 0x0404, 0x0411}, 1, 0x0409, false, 0x0C04, 0x0C04, 0,
                     0x0404, -1, PSBTN_OK, 0x0404, false, L"change 1028", L"", L"main_page_language_traditional_chinese"},
        // Swiss German with only German offered shows German.
        LanguageCase{"SwissGermanShowsGerman", {0x0409, 0x0407}, 1, 0x0409, false, 0x0807, 0x0807, 0, 0x0407, -1, PSBTN_OK,
                     0x0407, false, L"change 1031", L"", nullptr},
        // A plain sheet takes the module's language over the DEVMODE's; OK keeps it.
        LanguageCase{"APlainSheetTakesTheModulesLanguage", {0x0409, 0x0411}, 1, 0x0409, false, 0x0411, 0x0411, 0, 0x0411, -1,
                     PSBTN_OK, 0x0411, false, L"", L"", nullptr},
        // The module asked for its automatic choice: "Auto Select" is shown; OK keeps it.
        LanguageCase{"TheAutomaticChoiceShowsAutoSelect", {0x0409, 0x0411}, 1, 0x0409, false, 0x7FFF, 0x0411, 0, 0x7FFF, -1,
                     PSBTN_OK, 0x0411, true, L"", L"", L"main_page_language_auto_select"},
        // The module asked for a fixed language: a DEVMODE's automatic mark is cleared.
        LanguageCase{"AFixedLanguageClearsTheAutomaticMark", {0x0409, 0x0411}, 1, 0x0409, true, 0x0409, 0x0409, 0, 0x0409, -1,
                     PSBTN_OK, 0x0409, false, L"", L"", nullptr},
        // A person picks Japanese over English: the module and the DEVMODE take it.
        LanguageCase{"APersonPicksJapanese", {0x0409, 0x0407, 0x0411}, 1, 0x0409, false, 0x0409, 0x0409, 0, 0x0409, 0x0411,
                     PSBTN_OK, 0x0411, false, L"change 1041", L"", L"main_page_language_japanese_chosen"},
        // A person picks "Auto Select" over a fixed English: the module changes, the DEVMODE keeps
        // its language and marks the automatic choice.
        LanguageCase{"APersonPicksAutoSelect", {0x0409, 0x0411}, 1, 0x0409, false, 0x0409, 0x0409, 0, 0x0409, 0x7FFF, PSBTN_OK,
                     0x0409, true, L"change 32767", L"", nullptr},
        // Cancel after a choice leaves the DEVMODE and the module alone.
        LanguageCase{"CancelLeavesTheLanguage", {0x0409, 0x0411}, 1, 0x0409, false, 0x0409, 0x0409, 0, 0x0409, 0x0411,
                     PSBTN_CANCEL, 0x0409, false, L"", L"", nullptr},
        // Without the automatic choice the languages start the list; Austrian German shows German.
        LanguageCase{"WithoutTheAutomaticChoiceTheLanguagesStartTheList", {0x0409, 0x0407}, 0, 0x0409, false, 0x7FFF, 0x0C07,
                     0, 0x0407, -1, PSBTN_OK, 0x0407, false, L"change 1031", L"", L"main_page_language_no_auto_select"},
        // A language of another kind selects nothing without the automatic entry; OK applies none.
        LanguageCase{"ALanguageOfAnotherKindSelectsNothing", {0x0409, 0x0407}, 0, 0x0409, false, 0x7FFF, 0x0411, 0, -1, -1,
                     PSBTN_OK, 0x0411, false, L"", L"", nullptr},
        // A tool's sheet keeps the DEVMODE's language and has the module select it; the list is
        // disabled and OK applies no language.
        LanguageCase{"AToolsSheetAppliesNoLanguage", {0x0409, 0x0404}, 1, 0x0C04, false, 0x7FFF, 0x0409, kMarkerQYBS, 0x0404,
                     -1, PSBTN_OK, 0x0C04, false, L"", L"select 3076", L"main_page_language_tool_start"}),
    [](const ::testing::TestParamInfo<LanguageCase>& info) { return std::string(info.param.name); });

// List 6507, the paper-size group's variant of dialog 6500, driven as a person uses it: unlike the
// main page's list it offers the model's sizes only (no "User Defined", no saved paper), those of
// the source the automatic choice feeds from (a sheet source marked for it, else the current
// source); a choice is the live settings' paper at once and brings no loading note (A3 carries
// the upright-only note, which the main page's list shows: LoadingNotes); OK keeps it.
struct DialogPaperListCase {
    const char* name;
    int markedSource;  // the source given the automatic choice's flag 0x2000 (-1 none)
    std::vector<std::wstring> listed;
    const wchar_t* chosen;
    int chosenSize;
    const wchar_t* screen;
};
void PrintTo(const DialogPaperListCase& c, std::ostream* os) { *os << c.name; }
class DialogPaperList : public ::testing::TestWithParam<DialogPaperListCase> {
protected:
    void TearDown() override { state_.Destroy(); }
    test::EngineWorld world_;
    CSheetState state_;
};

// The KV470's sizes of fixed size the dialog offers: on the roll every one; on the sheet feed
// neither A3 (made the roll's only below) nor the four wider than the sheet feed.
std::vector<std::wstring> RollSizes() {
    std::vector<std::wstring> names = KV470PaperNames();
    names.pop_back();  // no user-defined size
    return names;
}
std::vector<std::wstring> SheetFeedSizes() {
    std::vector<std::wstring> names;
    for (const std::wstring& n : RollSizes())
        if (n != L"A3 297 x 420 mm" && n != L"A0 841 x 1189 mm" && n != L"B1 (JIS) 728 x 1030 mm" && n != L"US E 34 x 44 in" &&
            n != L"Arch E 36 x 48 in" && n != L"Panoramic 17 x 44 in")
            names.push_back(n);
    return names;
}

TEST_P(DialogPaperList, OffersTheModelsSizesOfTheAutomaticChoicesSourceAndTakesAChoiceWithoutANote) {
    const DialogPaperListCase& c = GetParam();
    auto& model = world_.model.files[modeldata::test::kDriverFolder + u"TAV470.DAT"];
    ASSERT_FALSE(model.empty());
    const test::ModelFileLayout layout(model);
    const std::size_t a3 = layout.Paper(1);
    modeldata::test::Put32(model, a3 + 0x10, 0xF);  // A3 feeds from the roll (both twins) only
    modeldata::test::Put32(model, a3 + 0x18, modeldata::test::Get32(model, a3 + 0x18) | 0x100);
    model[a3 + 0x2E] = 1;  // with the upright-only loading note
    if (c.markedSource >= 0) {
        const std::size_t caps2 = layout.Source(static_cast<std::uint16_t>(c.markedSource)) + 0x0C;
        modeldata::test::Put32(model, caps2, modeldata::test::Get32(model, caps2) | 0x2000);
    }
    {
        std::unique_ptr<CData> data = world_.Make();
        modeldata::UserPaperRequest paper;
        paper.name = u"Gallery 400 x 500 mm";
        paper.unit = 1;
        paper.width = 4000;
        paper.height = 5000;
        ASSERT_EQ(data->AddUserPaper(paper, 0, true, 0xF), 1) << "a saved paper every source takes";
    }
    state_.settings = world_.Make().release();
    state_.resources = new CQYRes(test::DriverModules(), L"KV470", L"KV470");
    ASSERT_EQ(state_.settings->GetSourceIndex(), 0) << "the settings feed from the roll";
    ASSERT_EQ(state_.settings->UserPaperCount(), 1);
    std::vector<std::wstring> items;
    std::wstring shown;
    int livePaper = 0;
    bool noteShown = true;
    const INT_PTR result =
        test::RunModalDialog(state_, CDlgAutoBinDefault::kTemplate, AutoBinDefaultDialogProc, [&](HWND dialog, uidriver::UiThread& ui) {
            HWND list = GetDlgItem(dialog, CDlgAutoBinDefault::kPaperList);
            for (LRESULT i = 0, n = SendMessageW(list, CB_GETCOUNT, 0, 0); i < n; ++i) {
                wchar_t text[260] = {};
                SendMessageW(list, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
                items.push_back(text);
            }
            SelectListItem(dialog, CDlgAutoBinDefault::kPaperList, c.chosen);
            PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(CDlgAutoBinDefault::kPaperList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(list));
            EXPECT_TRUE(uidriver::WaitForPostedMessages(dialog));
            if (HWND note = ui.WaitForOtherDialog(0)) {
                uidriver::ClickDialogButton(note, IDOK);
            } else {
                noteShown = false;
            }
            livePaper = state_.settings->GetPaperSize();
            shown = uidriver::ControlText(dialog, CDlgAutoBinDefault::kPaperList);
            uidriver::CaptureScreen(dialog, c.screen);
            uidriver::ClickDialogButton(dialog, CDlgAutoBinDefault::kOk);
        });
    EXPECT_EQ(items, c.listed);
    EXPECT_FALSE(noteShown) << "no loading note in this dialog";
    EXPECT_EQ(shown, c.chosen);
    EXPECT_EQ(livePaper, c.chosenSize) << "the choice is the live settings' paper at once";
    EXPECT_EQ(result, IDOK);
    DriverDevMode copy = *state_.settings->GetDevModeBlock();
    EXPECT_EQ(world_.Make(&copy)->GetPaperSize(), c.chosenSize) << "OK keeps it";
}
INSTANTIATE_TEST_SUITE_P(
    AutoBinSizes, DialogPaperList,
    ::testing::Values(DialogPaperListCase{"TheCurrentRollDecides", -1, RollSizes(), L"A3 297 x 420 mm", DMPAPER_A3,
                                          L"paper_list_6507_roll"},
                      DialogPaperListCase{"AMarkedSheetSourceDecides", 2, SheetFeedSizes(), L"Letter 8 1/2 x 11 in", DMPAPER_LETTER,
                                          L"paper_list_6507_sheet_source"}),
    [](const ::testing::TestParamInfo<DialogPaperListCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kv::driverui

// The printing preferences and the printer properties as an application and the printers folder
// open them: through the configuration module's own exports (DrvDocumentProperties with a
// prompt, DrvAdvancedDocumentProperties, PrinterProperties) on an installed KV470 queue. The
// emulated platform's property-sheet host (the recording stand-in) shows the real pages from
// the driver's resource modules; the test finds the sheet, uses its controls, presses OK or
// Cancel and reads back what the caller got.
#include <windows.h>
#include <winspool.h>
#include <commctrl.h>
#include <compstui.h>
#include <htmlhelp.h>
#include <prsht.h>
#include <winddiui.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/ui/engine/CData.h"
#include "driver/ui/modeldata/tests/WineTestPaths.h"
#include "driver/ui/system/DriverUiInterface.h"
#include "driver/ui/system/EntrySettings.h"
#include "driver/ui/system/tests/InstalledQueue.h"
#include "layers/cpsui/cpsui_control.h"
#include "layers/platformemu/emu_htmlhelp.h"
#include "layers/platformemu/platformemu_control.h"
#include "platform/handles.h"
#include "tests/uidriver/SheetDriver.h"

namespace kv::driversystem {
namespace {

using modeldata::test::ModuleFolder;
using test::ConfigEditionB;
using test::ConfigModule;

using DocumentPropertiesFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW, DWORD);
using AdvancedFn = LONG(WINAPI*)(HWND, HANDLE, LPWSTR, PDEVMODEW, PDEVMODEW);
using PrinterPropertiesFn = BOOL(WINAPI*)(HWND, HANDLE);

constexpr int kPortrait = 2502, kLandscape = 2503, kCopies = 2509, kVersionLine = 31105, kMainPageVersion = 2175;
constexpr int kColorWindowButton = 2114, kColorWindowMode = 5063, kColorWindowHelp = 5129;

// The printer's usage counters in HKEY_LOCAL_MACHINE: a USB id is given to the printer for the
// test (the id names the counters' key); the counters and the printer's key go with the object.
class UsageCounters {
public:
    explicit UsageCounters(const test::InstalledQueue& install)
        : m_driverKey(L"Software\\Norda\\Printer\\" + install.Driver()),
          m_counters(L"Software\\Norda\\Printer\\Log\\KV470\\USB1" + std::to_wstring(GetCurrentProcessId() % 1000)) {
        const std::wstring usb = m_counters.substr(m_counters.rfind(L'\\') + 1);
        HKEY key = nullptr;
        m_ok = RegCreateKeyExW(HKEY_LOCAL_MACHINE, (m_driverKey + L"\\" + install.Queue()).c_str(), 0, nullptr, 0, KEY_WRITE,
                               nullptr, &key, nullptr) == ERROR_SUCCESS;
        if (m_ok) {
            RegSetValueExW(key, L"USBID", 0, REG_SZ, reinterpret_cast<const BYTE*>(usb.c_str()), DWORD((usb.size() + 1) * 2));
            RegCloseKey(key);
        }
    }
    ~UsageCounters() {
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_counters.c_str());
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, m_driverKey.c_str());
    }
    UsageCounters(const UsageCounters&) = delete;
    UsageCounters& operator=(const UsageCounters&) = delete;
    bool Ok() const { return m_ok; }
    int operator()(const wchar_t* name) const {
        DWORD value = 0, size = sizeof value, type = 0;
        return RegGetValueW(HKEY_LOCAL_MACHINE, m_counters.c_str(), name, RRF_RT_REG_DWORD, &type, &value, &size) == ERROR_SUCCESS
                   ? static_cast<int>(value)
                   : 0;
    }

private:
    std::wstring m_driverKey, m_counters;
    bool m_ok = false;
};

// The topics the help control was asked to display, in order.
std::vector<std::wstring> HelpTopicsShown() {
    std::vector<std::wstring> topics;
    for (int i = 0; i < KvPeHtmlHelpCallCount(); ++i) {
        KvPeHelpCall call{};
        if (KvPeHtmlHelpGetCall(static_cast<DWORD>(i), &call) == KVPE_OK && call.command == HH_DISPLAY_TOPIC) topics.push_back(call.file);
    }
    return topics;
}

// A window of `thread` that holds a control with `id` (a modeless window of the sheet's thread).
struct ControlSearch {
    int id;
    HWND found;
};
BOOL CALLBACK TakeWindowWithControl(HWND window, LPARAM p) {
    auto* search = reinterpret_cast<ControlSearch*>(p);
    if (GetDlgItem(window, search->id) == nullptr) return TRUE;
    search->found = window;
    return FALSE;
}
HWND ThreadWindowWithControl(DWORD thread, int id) {
    ControlSearch search{id, nullptr};
    EnumThreadWindows(thread, TakeWindowWithControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

class PropertySheets : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The emulated platform, so that the module's property-sheet host seam serves the
        // recording host and its help seam the recording help control.
        emulated_ = LoadLibraryW((ModuleFolder() + L"KvPlatformEmu.dll").c_str());
        install_ = std::make_unique<test::InstalledQueue>(L"KV470 Sheets", test::DriverModules({L"Oakridge.dll"}));
        module_ = LoadLibraryW((ModuleFolder() + ConfigModule()).c_str());
    }
    static void TearDownTestSuite() {
        if (module_) FreeLibrary(module_);
        install_.reset();
    }
    void SetUp() override {
        ASSERT_NE(emulated_, nullptr);
        ASSERT_TRUE(install_->Ok()) << install_->Error();
        ASSERT_NE(module_, nullptr);
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(install_->Queue().c_str()), printer_.put(), &defaults));
        props_ = reinterpret_cast<DocumentPropertiesFn>(GetProcAddress(module_, "DrvDocumentProperties"));
        ASSERT_NE(props_, nullptr);
        KvCpsuiReset();
    }
    // The queue's DEVMODE as the driver gives it without a sheet.
    std::vector<std::uint8_t> DriverDevMode() {
        std::vector<std::uint8_t> block(1016);
        EXPECT_EQ(props_(nullptr, printer_.get(), nullptr, reinterpret_cast<PDEVMODEW>(block.data()), nullptr, DM_OUT_BUFFER),
                  IDOK);
        return block;
    }
    // A DEVMODE handed back, read through a fresh settings object of the queue.
    std::unique_ptr<driverui::CData> Read(const std::vector<std::uint8_t>& block) {
        return MakeSettings(printer_.get(), reinterpret_cast<const DEVMODEW*>(block.data()), false);
    }
    // The reasons the host called the sheet function with, and the host functions it was asked.
    static std::vector<int> Recorded(int kind) {
        std::vector<int> values;
        for (int i = 0; i < KvCpsuiCallCount(); ++i) {
            KvCpsuiCall call{};
            if (KvCpsuiGetCall(i, &call) && call.kind == kind) values.push_back(call.value);
        }
        return values;
    }
    // Runs `open` on a UI thread; once its sheet is up, `use` works the current page, then the
    // button is pressed and `after` answers what the sheet shows next.
    template <typename Open, typename Use, typename After>
    void OnSheet(Open open, Use use, int button, After after) {
        uidriver::UiThread ui(open);
        HWND window = ui.WaitForWindow();
        ASSERT_NE(window, nullptr) << "the sheet opened";
        HWND page = uidriver::CurrentPage(window);
        ASSERT_NE(page, nullptr);
        RedrawWindow(page, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        use(window, page);
        uidriver::PressSheetButton(window, button);
        after(ui);
        EXPECT_TRUE(ui.Join()) << "the sheet closed";
    }
    // After OK edition A's apply path asks to register the printer again (no linked driver is
    // set up for the test's queue): the box is answered. Edition B's queue is the linked one
    // itself: its sheet closes without a question.
    static void AnswerRegisterAgain(uidriver::UiThread& ui) {
        if (ConfigEditionB()) {
            EXPECT_TRUE(ui.Join()) << "edition B's sheet closes at once";
            EXPECT_EQ(ui.WaitForOtherDialog(0), nullptr) << "edition B asks nothing on OK";
            return;
        }
        HWND box = ui.WaitForOtherDialog();
        ASSERT_NE(box, nullptr) << "the register-again message";
        EXPECT_EQ(uidriver::WindowText(box).rfind(L"Register the printer information again", 0), 0u);
        uidriver::ClickDialogButton(box, IDOK);
    }
    // A screen of this run: edition B's beside edition A's.
    static bool Capture(HWND window, const std::wstring& name) {
        return uidriver::CaptureScreen(window, ConfigEditionB() ? name + L"_edition_b" : name);
    }

    static std::unique_ptr<test::InstalledQueue> install_;
    static HMODULE module_, emulated_;
    platform::UniquePrinter printer_;
    DocumentPropertiesFn props_ = nullptr;
};
std::unique_ptr<test::InstalledQueue> PropertySheets::install_;
HMODULE PropertySheets::module_ = nullptr;
HMODULE PropertySheets::emulated_ = nullptr;  // kept for the process: the seams never forget it

// The caller's output block carries its DEVMODE header (as an application's block from an
// earlier call does): the sheet's result goes back within its own sizes.
TEST_F(PropertySheets, PrintingPreferencesOkHandsTheChangedSettingsBack) {
    std::vector<std::uint8_t> in = DriverDevMode();
    std::vector<std::uint8_t> out = in;
    LONG returned = 0;
    OnSheet(
        [&] {
            returned = props_(nullptr, printer_.get(), const_cast<LPWSTR>(install_->Queue().c_str()),
                              reinterpret_cast<PDEVMODEW>(out.data()), reinterpret_cast<PDEVMODEW>(in.data()),
                              DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT);
        },
        [&](HWND window, HWND page) {
            EXPECT_EQ(GetDlgCtrlID(page), 0) << "a page, not a control";
            EXPECT_EQ(uidriver::ControlText(page, kMainPageVersion).rfind(L"Version ", 0), 0u) << "the main page (900)";
            EXPECT_TRUE(IsWindowEnabled(GetDlgItem(page, kLandscape)));
            SendMessageW(GetDlgItem(page, kLandscape), BM_CLICK, 0, 0);
            SetDlgItemTextW(page, kCopies, L"4");
            EXPECT_EQ(IsDlgButtonChecked(page, kLandscape), static_cast<UINT>(BST_CHECKED));
            EXPECT_TRUE(Capture(window, L"printing_preferences"));
        },
        PSBTN_OK, AnswerRegisterAgain);
    EXPECT_EQ(returned, IDOK);
    std::unique_ptr<driverui::CData> result = Read(out);
    ASSERT_NE(result, nullptr) << "the caller's DEVMODE is the driver's";
    EXPECT_EQ(result->GetOrientation(), DMORIENT_LANDSCAPE);
    EXPECT_EQ(result->GetCopies(), 4);
    EXPECT_EQ(Recorded(KVCPSUI_REASON),
              (std::vector<int>{PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_GET_INFO_HEADER, PROPSHEETUI_REASON_SET_RESULT,
                                PROPSHEETUI_REASON_DESTROY}));
    const std::vector<int> functions = Recorded(KVCPSUI_FUNCTION);
    ASSERT_FALSE(functions.empty());
    EXPECT_EQ(functions.front(), CPSFUNC_ADD_HPROPSHEETPAGE) << "the main page was added";
}

TEST_F(PropertySheets, PrintingPreferencesCancelLeavesTheCallersDevModeAlone) {
    std::vector<std::uint8_t> in = DriverDevMode();
    std::vector<std::uint8_t> out(1016, 0xCC);
    const std::vector<std::uint8_t> before = out;
    LONG returned = 0;
    OnSheet(
        [&] {
            returned = props_(nullptr, printer_.get(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()),
                              reinterpret_cast<PDEVMODEW>(in.data()), DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT);
        },
        [&](HWND, HWND page) {
            SendMessageW(GetDlgItem(page, kLandscape), BM_CLICK, 0, 0);
            SetDlgItemTextW(page, kCopies, L"9");
        },
        PSBTN_CANCEL, [](uidriver::UiThread&) {});
    EXPECT_EQ(returned, IDCANCEL);
    EXPECT_EQ(out, before) << "nothing written on Cancel";
}

TEST_F(PropertySheets, TheCallersSettingsAreShownAndANoPermissionSheetIsReadOnly) {
    std::vector<std::uint8_t> in = DriverDevMode();
    {
        std::unique_ptr<driverui::CData> data = Read(in);
        ASSERT_NE(data, nullptr);
        data->SetOrientation(DMORIENT_LANDSCAPE);
        std::memcpy(in.data(), data->GetDevModeBlock(), in.size());
    }
    std::vector<std::uint8_t> out(1016, 0);
    LONG returned = 0;
    OnSheet(
        [&] {
            returned = props_(nullptr, printer_.get(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()),
                              reinterpret_cast<PDEVMODEW>(in.data()),
                              DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT | kDmNoPermission);
        },
        [&](HWND window, HWND page) {
            EXPECT_EQ(IsDlgButtonChecked(page, kLandscape), static_cast<UINT>(BST_CHECKED)) << "the caller's orientation";
            EXPECT_EQ(IsDlgButtonChecked(page, kPortrait), static_cast<UINT>(BST_UNCHECKED));
            for (int id : {kPortrait, kLandscape, kCopies, 2103, 2148})
                EXPECT_FALSE(IsWindowEnabled(GetDlgItem(page, id))) << "control " << id;
            EXPECT_TRUE(Capture(window, L"printing_preferences_read_only"));
        },
        PSBTN_CANCEL, [](uidriver::UiThread&) {});
    EXPECT_EQ(returned, IDCANCEL);
}

TEST_F(PropertySheets, AdvancedDocumentPropertiesReportsOkAsOne) {
    auto advanced = reinterpret_cast<AdvancedFn>(GetProcAddress(module_, "DrvAdvancedDocumentProperties"));
    ASSERT_NE(advanced, nullptr);
    std::vector<std::uint8_t> in = DriverDevMode();
    std::vector<std::uint8_t> out = in;
    LONG returned = -5;
    OnSheet([&] { returned = advanced(nullptr, printer_.get(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()),
                                      reinterpret_cast<PDEVMODEW>(in.data())); },
            [&](HWND, HWND page) { SetDlgItemTextW(page, kCopies, L"2"); }, PSBTN_OK, AnswerRegisterAgain);
    EXPECT_EQ(returned, 1);
    std::unique_ptr<driverui::CData> result = Read(out);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->GetCopies(), 2);
}

TEST_F(PropertySheets, PrinterPropertiesShowsTheVersionPage) {
    auto properties = reinterpret_cast<PrinterPropertiesFn>(GetProcAddress(module_, "PrinterProperties"));
    ASSERT_NE(properties, nullptr);
    for (int button : {PSBTN_OK, PSBTN_CANCEL}) {
        KvCpsuiReset();
        BOOL returned = -1;
        std::wstring line;
        OnSheet([&] { returned = properties(nullptr, printer_.get()); },
                [&](HWND window, HWND page) {
                    line = uidriver::ControlText(page, kVersionLine);
                    if (button == PSBTN_OK) {
                        EXPECT_TRUE(Capture(window, L"printer_properties"));
                    }
                },
                button, [](uidriver::UiThread&) {});
        EXPECT_EQ(line, L"Version 5.00") << "the device page (31108)";
        EXPECT_EQ(returned, button == PSBTN_OK ? TRUE : FALSE) << "FALSE only for the host's result 0 (Cancel)";
        EXPECT_EQ(Recorded(KVCPSUI_REASON),
                  (std::vector<int>{PROPSHEETUI_REASON_INIT, PROPSHEETUI_REASON_GET_INFO_HEADER,
                                    PROPSHEETUI_REASON_SET_RESULT, PROPSHEETUI_REASON_DESTROY}));
    }
}

// Opening the printing preferences and resetting them to the defaults are counted for the
// printer (its USB id names the counters), through the registry-service module.
TEST_F(PropertySheets, OpeningAndResettingAreCountedForThePrinter) {
    const UsageCounters counter(*install_);
    ASSERT_TRUE(counter.Ok());
    std::vector<std::uint8_t> in = DriverDevMode();
    std::vector<std::uint8_t> out = in;
    LONG returned = 0;
    {
        uidriver::UiThread ui([&] {
            returned = props_(nullptr, printer_.get(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()),
                              reinterpret_cast<PDEVMODEW>(in.data()), DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT);
        });
        HWND window = ui.WaitForWindow();
        ASSERT_NE(window, nullptr);
        HWND page = uidriver::CurrentPage(window);
        EXPECT_EQ(counter(L"OpenDriverUI"), 1) << "counted when the sheet opened";
        EXPECT_EQ(counter(L"ResetDefault"), 0);
        uidriver::ClickDialogButton(page, 2148);
        HWND question = ui.WaitForOtherDialog();
        ASSERT_NE(question, nullptr) << "Reset Defaults asks first";
        uidriver::AnswerDialog(question, IDOK, page);
        EXPECT_EQ(counter(L"ResetDefault"), 1) << "counted after the user's OK";
        uidriver::PressSheetButton(window, PSBTN_CANCEL);
        EXPECT_TRUE(ui.Join());
    }
    EXPECT_EQ(returned, IDCANCEL);
}

// Help asked from the printing preferences, by the sheet's Help and by the Help button of the
// colour-correction window the page opens, shows the topic of each and is counted for the
// printer every time it is shown.
TEST_F(PropertySheets, HelpFromThePrintingPreferencesIsCountedForThePrinter) {
    const UsageCounters counter(*install_);
    ASSERT_TRUE(counter.Ok());
    KvPeHtmlHelpReset();
    std::vector<std::uint8_t> in = DriverDevMode();
    std::vector<std::uint8_t> out = in;
    std::vector<int> counted;
    {
        uidriver::UiThread ui([&] {
            props_(nullptr, printer_.get(), nullptr, reinterpret_cast<PDEVMODEW>(out.data()), reinterpret_cast<PDEVMODEW>(in.data()),
                   DM_IN_BUFFER | DM_OUT_BUFFER | DM_IN_PROMPT);
        });
        HWND window = ui.WaitForWindow();
        ASSERT_NE(window, nullptr);
        HWND page = uidriver::CurrentPage(window);
        counted.push_back(counter(L"HelpClick"));
        for (int press = 0; press < 2; ++press) {
            uidriver::PressSheetButton(window, PSBTN_HELP);
            ASSERT_TRUE(uidriver::WaitForPostedMessages(window));
            counted.push_back(counter(L"HelpClick"));
        }
        // The colour-correction window, opened from the page, and its own Help.
        SendMessageW(GetDlgItem(page, kColorWindowMode), BM_CLICK, 0, 0);
        uidriver::ClickDialogButton(page, kColorWindowButton);
        ASSERT_TRUE(uidriver::WaitForPostedMessages(page));
        HWND colour = ThreadWindowWithControl(GetWindowThreadProcessId(window, nullptr), kColorWindowHelp);
        ASSERT_NE(colour, nullptr) << "the colour-correction window";
        EXPECT_TRUE(IsWindowVisible(colour));
        uidriver::ClickDialogButton(colour, kColorWindowHelp);
        ASSERT_TRUE(uidriver::WaitForPostedMessages(colour));
        counted.push_back(counter(L"HelpClick"));
        EXPECT_TRUE(Capture(window, L"printing_preferences_after_help"));
        uidriver::PressSheetButton(window, PSBTN_CANCEL);
        EXPECT_TRUE(ui.Join());
    }
    EXPECT_EQ(counted, (std::vector<int>{0, 1, 2, 3})) << "one count per help shown, none for opening";
    const std::vector<std::wstring> topics = HelpTopicsShown();
    ASSERT_EQ(topics.size(), 3u);
    for (std::size_t i = 0; i < topics.size(); ++i) {
        const std::wstring expected = i < 2 ? L"::/html/0X2000.htm>QYHelpType1" : L"::/html/0X2300.htm>QYHelpType1";
        ASSERT_GT(topics[i].size(), expected.size()) << "the help file's path comes first";
        EXPECT_EQ(topics[i].substr(topics[i].size() - expected.size()), expected) << "display " << i;
    }
    EXPECT_EQ(counter(L"OpenDriverUI"), 1);
    KvPeHtmlHelpReset();
}

}  // namespace
}  // namespace kv::driversystem

// The non-genuine-cartridge warnings as a user meets them: a print job waits for the host's
// cartridge check (wait reason 0x1), the stand-in status window runs the warning chooser, which
// reads the emulated KV470's logo flags and RC bits, looks the user's nation (the debug nation)
// up, decides by the last warning date (the debug date) and shows the warning of the nation's
// design. The test finds the warning's window, compares its texts with our UI module's strings,
// writes a PNG of each design and template, clicks, and reads back the result and the stored
// last-warning date. Both template forms are seen: our module holds the FY11 templates, its
// standard-only form (KV470STMUI06) the standard ones.
#include "driver/statusmonitor/alerts/CsicWaitDialog.h"
#include "driver/statusmonitor/alerts/tests/job_alert_fixture.h"
#include "driver/statusmonitor/window/framework/PrnInkInfoEx.h"
#include "layers/printer/kv470emu_control.h"

#include <cstdio>

namespace {
using namespace stmalerttest;

const wchar_t kDebugKey[] = L"Software\\Norda\\Ulvex\\Debug";

void SetValue(HKEY root, const wchar_t* path, const wchar_t* name, const wchar_t* value) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    if (value == nullptr)
        RegDeleteValueW(key, name);
    else
        RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                       static_cast<DWORD>((wcslen(value) + 1) * sizeof(wchar_t)));
    RegCloseKey(key);
}

std::wstring GetValue(HKEY root, const wchar_t* path, const wchar_t* name) {
    wchar_t text[64] = {};
    DWORD size = sizeof(text) - sizeof(wchar_t);
    if (RegGetValueW(root, path, name, RRF_RT_REG_SZ, nullptr, text, &size) != ERROR_SUCCESS) return L"(none)";
    return text;
}

class CartridgeWarnings : public JobAlerts {
protected:
    static void SetUpTestSuite() {
        JobAlerts::SetUpTestSuite();
        s_standard = LoadLibraryExW((stmtest::ProgramFolder() + L"KV470STMUI06.dll").c_str(), nullptr,
                                    LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(s_standard, nullptr);
    }
    static void TearDownTestSuite() {
        ASSERT_NO_FATAL_FAILURE(SetValue(HKEY_CURRENT_USER, kDebugKey, L"Debug_Nation", nullptr));
        ASSERT_NO_FATAL_FAILURE(SetValue(HKEY_LOCAL_MACHINE, kDebugKey, L"DebugSysTimeStr", nullptr));
        JobAlerts::TearDownTestSuite();
    }
    void TearDown() override {
        TellvaneApp().m_hResource = s_ui;
        JobAlerts::TearDown();
    }
    static std::wstring Profile() { return s_printer->profile; }
    static const wchar_t* UserKey() { return TellvaneApp().m_BaseInfo.CurrentUserKey().c_str(); }

    inline static HMODULE s_standard = nullptr;
};

struct WarningCase {
    const char* what;
    int mkiwt;                  // the profile's CSIC MKIWT
    const wchar_t* nation;      // the debug nation (null: none)
    int fy12;                   // the model section's CsicType5DlgFY12andAfter
    bool standardModule;        // the module without FY11 templates
    uint16_t thirdParty, refilled;
    uint32_t field;             // KvEmuSetCartridgeFlags
    int32_t rc;                 // KvEmuSetRcBits
    const wchar_t* lastCheck;   // the stored last warning date (null: none)
    bool shown;
    UINT title;                 // the string of the title (control 32110)
    UINT text3;                 // the string of text 3 (0: not compared)
    bool text4Shown;            // text 4 (32113) visible
    bool howToBuy;              // the How-to-buy button visible
    std::vector<int> slots;     // the flagged slots named, in order
    int click;                  // 0: none
    INT_PTR result;
    const wchar_t* stored;      // the last warning date afterwards
    const wchar_t* screen;
};

TEST_F(CartridgeWarnings, TheChooserShowsTheWarningOfTheNationWhenItIsDue) {
    const WarningCase cases[] = {
        {"untimed, another maker's cartridge in slot 2: the default FY11 warning, OK stores today", 0, nullptr, 0,
         false, 0x4, 0, 0, 0, nullptr, true, 35300, 0, false, false, {2}, 32102, 1, L"2013,0004,0009",
         L"csic_warning_default_fy11"},
        {"untimed, the standard template: four texts, Cancel stores nothing", 0, nullptr, 0, true, 0x4, 0x1, 0, 0,
         nullptr, true, 33000, 33002, true, false, {0, 2}, IDCANCEL, 2, L"(none)", L"csic_warning_default_standard"},
        {"no cartridge flagged: nothing shown, nothing stored", 0, nullptr, 0, false, 0, 0, 1, 0, nullptr, false, 0,
         0, false, false, {}, 0, 1, L"(none)", nullptr},
        {"untimed, flagged outside the RC bits: nothing shown", 0, nullptr, 0, false, 0x4, 0, 0, 0x1, nullptr, false,
         0, 0, false, false, {}, 0, 1, L"(none)", nullptr},
        {"nation 244, RC 0: the second design at once; its FY11 text has no %ink%: no names", 1, L"244", 0, false, 0,
         0x1, 0, 0, L"2013,0004,0009", true, 35301, 35311, false, false, {}, 32102, 1, L"2013,0004,0009",
         L"csic_warning2_fy11"},
        {"nation 244, the standard template on a blue ground", 1, L"244", 0, true, 0, 0x1, 0, 0, nullptr, true, 33200,
         33202, true, false, {0}, 32102, 1, L"2013,0004,0009", L"csic_warning2_standard"},
        {"nation 110, RC outside the colours, timing 0: not due", 1, L"110", 0, false, 0x4, 0, 0, 0x40, nullptr,
         false, 0, 0, false, false, {}, 0, 16, L"(none)", nullptr},
        {"nation 134 (once a day): warned today, not due", 1, L"134", 0, false, 0x4, 0, 0, 0x40, L"2013,0004,0009",
         false, 0, 0, false, false, {}, 0, 16, L"2013,0004,0009", nullptr},
        {"nation 134 (once a day): warned yesterday, due", 1, L"134", 0, true, 0x4, 0, 0, 0x40, L"2013,0004,0008",
         true, 33200, 33202, true, false, {2}, 32102, 1, L"2013,0004,0009", nullptr},
        {"nation 11: the third design, cartridges named in text 4", 1, L"11", 0, false, 0x10, 0, 0, 0, nullptr, true,
         35290, 35302, true, false, {4}, 32102, 1, L"2013,0004,0009", L"csic_warning3_fy11"},
        {"nation 11: the third design's standard template", 1, L"11", 0, true, 0x10, 0, 0, 0, nullptr, true, 33400,
         33402, true, false, {4}, IDCANCEL, 2, L"(none)", L"csic_warning3_standard"},
        {"nation 45: the fourth design with How to buy", 1, L"45", 0, false, 0x8, 0, 0, 0, nullptr, true, 35303, 0,
         false, true, {3}, 32102, 1, L"2013,0004,0009", L"csic_warning4_fy11"},
        {"nation 45: the fourth design's standard template", 1, L"45", 0, true, 0x8, 0, 0, 0, nullptr, true, 33600,
         33602, true, true, {3}, 32102, 1, L"2013,0004,0009", L"csic_warning4_standard"},
        {"nation 110 with the FY12 model: the sixth design, two months", 1, L"110", 1, false, 0x20, 0, 0, 0x40,
         L"2013,0002,0008", true, 35305, 0, false, false, {5}, 32102, 1, L"2013,0004,0009", L"csic_warning6_fy11"},
        {"the sixth design: 59 days after the last warning, not due", 1, L"110", 1, false, 0x20, 0, 0, 0x40,
         L"2013,0002,0009", false, 0, 0, false, false, {}, 0, 16, L"2013,0002,0009", nullptr},
        {"the sixth design's standard template", 1, L"110", 1, true, 0x20, 0, 0, 0, nullptr, true, 34010, 34012, true,
         false, {5}, IDCANCEL, 2, L"(none)", L"csic_warning6_standard"},
        {"a nation not listed: the default design", 1, L"999999", 0, false, 0, 0x2, 0, 0x1, nullptr,
         true, 35300, 0, false, false, {1}, 32102, 1, L"2013,0004,0009", nullptr},
    };
    ASSERT_NO_FATAL_FAILURE(SetValue(HKEY_LOCAL_MACHINE, kDebugKey, L"DebugSysTimeStr", L"2013,4,9"));
    const std::wstring model = TellvaneApp().m_BaseInfo.ModelId().c_str();
    CPrnInkInfoEx inks(Name(), s_ui);
    DWORD ident = 0x900;
    for (const WarningCase& c : cases) {
        SCOPED_TRACE(c.what);
        KvEmuClearFaults(Ansi());
        ASSERT_EQ(KvEmuSetCartridgeFlags(Ansi(), c.thirdParty, c.refilled, c.field), 0);
        ASSERT_EQ(KvEmuSetRcBits(Ansi(), c.rc), 0);
        WritePrivateProfileStringW(L"CSIC", L"MKIWT", std::to_wstring(c.mkiwt).c_str(), Profile().c_str());
        WritePrivateProfileStringW(model.c_str(), L"CsicType5DlgFY12andAfter", std::to_wstring(c.fy12).c_str(),
                                   Profile().c_str());
        ASSERT_NO_FATAL_FAILURE(SetValue(HKEY_CURRENT_USER, kDebugKey, L"Debug_Nation", c.nation));
        ASSERT_NO_FATAL_FAILURE(SetValue(HKEY_CURRENT_USER, UserKey(), L"CsicLastCheck", c.lastCheck));
        HMODULE module = c.standardModule ? s_standard : s_ui;
        TellvaneApp().m_hResource = module;
        std::wstring title, text3, names[3], caption;
        bool text4 = false, buy = false, help = true, beyondInks = true;
        const Run run = RunWith(
            ++ident, kWaitCartridgeCheck,
            [&](CProgressMeter& meter, HWND owner, DWORD, DWORD) {
                CCsicWaitDialog chooser;
                chooser.m_hOwner = owner;
                return chooser.DoModal(Name(), Profile().c_str(), &meter);
            },
            [&](HWND warning, CProgressMeter&) {
                title = kv::uidriver::ControlText(warning, 32110);
                wchar_t captionText[128] = {};
                GetWindowTextW(warning, captionText, 128);
                caption = captionText;
                text3 = kv::uidriver::ControlText(warning, 32112);
                for (int i = 0; i < 3; ++i) names[i] = kv::uidriver::ControlText(warning, 32900 + i);
                text4 = IsWindowVisible(GetDlgItem(warning, 32113)) != FALSE;
                buy = IsWindowVisible(GetDlgItem(warning, 32104)) != FALSE;
                help = IsWindowVisible(GetDlgItem(warning, 32103)) != FALSE;
                // The template has eight ink texts, the KV470 six inks.
                beyondInks = IsWindowVisible(GetDlgItem(warning, 32906)) != FALSE;
                if (c.screen != nullptr) {
                    EXPECT_TRUE(kv::uidriver::CaptureScreen(warning, std::wstring(c.screen) + L"_" + kArch));
                }
                if (c.click != 0) kv::uidriver::ClickDialogButton(warning, c.click);
            });
        EXPECT_EQ(run.shown, c.shown);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(GetValue(HKEY_CURRENT_USER, UserKey(), L"CsicLastCheck"), c.stored);
        EXPECT_EQ(run.noticeAfter, run.owner);
        if (!c.shown) continue;
        EXPECT_EQ(title, UiString(module, c.title));
        EXPECT_EQ(caption, UiString(module, kCsicWrCaption));
        if (c.text3 != 0) {
            EXPECT_EQ(text3, UiString(module, c.text3));
        }
        EXPECT_EQ(text4, c.text4Shown);
        EXPECT_EQ(buy, c.howToBuy);
        EXPECT_FALSE(help);  // no help file exists
        EXPECT_FALSE(beyondInks);
        // The flagged cartridges' names stand together from the first ink text on.
        for (size_t i = 0; i < 3; ++i) {
            CStmString want;
            if (i < c.slots.size()) {
                inks.GetCsicCartName(c.slots[i], want);
                EXPECT_FALSE(want.IsEmpty()) << "slot " << c.slots[i];
            }
            EXPECT_EQ(names[i], std::wstring(want.c_str())) << "ink text " << i;
        }
    }
    ASSERT_NO_FATAL_FAILURE(SetValue(HKEY_CURRENT_USER, UserKey(), L"CsicLastCheck", nullptr));
}

// The driver's language module (our stand-in, named by the driver-information file's
// "LMWModuleI") with the languages it knows; the file and the folder are put back at the end.
class DriverLanguages {
public:
    DriverLanguages(const wchar_t* printer, const std::wstring& folder, const wchar_t* languages) : m_folder(folder) {
        HANDLE h = nullptr;
        if (OpenPrinterW(const_cast<wchar_t*>(printer), &h, nullptr)) {
            DWORD needed = 0;
            GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed);
            std::vector<BYTE> buffer(needed);
            if (needed >= sizeof(DRIVER_INFO_2W) && GetPrinterDriverW(h, nullptr, 2, buffer.data(), needed, &needed))
                m_vif = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data())->pDataFile;
            ClosePrinter(h);
        }
        if (m_vif.empty()) return;
        m_copied = stmtest::CopyBesideProgram(L"Tavlmw.dll", m_folder);
        WritePrivateProfileStringW(L"User Mode Printer Driver Information", L"LMWModuleI", L"Tavlmw.dll", m_vif.c_str());
        WritePrivateProfileStringW(L"LanguageModule", L"Languages", languages, m_vif.c_str());
        WritePrivateProfileStringW(L"LanguageModule", L"Default", languages, m_vif.c_str());
    }
    ~DriverLanguages() {
        if (m_vif.empty()) return;
        WritePrivateProfileStringW(L"User Mode Printer Driver Information", L"LMWModuleI", nullptr, m_vif.c_str());
        WritePrivateProfileStringW(L"LanguageModule", nullptr, nullptr, m_vif.c_str());
        DeleteFileW((m_folder + L"\\Tavlmw.dll").c_str());
    }
    bool Ok() const { return !m_vif.empty() && m_copied; }

private:
    std::wstring m_folder, m_vif;
    bool m_copied = false;
};

TEST_F(CartridgeWarnings, NationTwoThirtySevenShowsTheFifthDesignOnlyInTheTraditionalChineseLanguage) {
    const struct {
        const char* what;
        const wchar_t* languages;
        UINT title;
        const wchar_t* screen;
    } cases[] = {
        {"the language module answers 1028: the fifth design (its standard template)", L"1028", 33800, L"csic_warning5_standard"},
        {"another language: the second design", L"1033", 35301, nullptr},
    };
    ASSERT_NO_FATAL_FAILURE(SetValue(HKEY_LOCAL_MACHINE, kDebugKey, L"DebugSysTimeStr", L"2013,4,9"));
    ASSERT_NO_FATAL_FAILURE(SetValue(HKEY_CURRENT_USER, kDebugKey, L"Debug_Nation", L"237"));
    WritePrivateProfileStringW(L"CSIC", L"MKIWT", L"1", Profile().c_str());
    TellvaneApp().m_hResource = s_ui;
    DWORD ident = 0xA00;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DriverLanguages languages(Name(), s_printer->Folder(), c.languages);
        ASSERT_TRUE(languages.Ok());
        KvEmuClearFaults(Ansi());
        ASSERT_EQ(KvEmuSetCartridgeFlags(Ansi(), 0, 0x1, 0), 0);
        ASSERT_EQ(KvEmuSetRcBits(Ansi(), 0), 0);
        ASSERT_NO_FATAL_FAILURE(SetValue(HKEY_CURRENT_USER, UserKey(), L"CsicLastCheck", nullptr));
        std::wstring title;
        const Run run = RunWith(
            ++ident, kWaitCartridgeCheck,
            [&](CProgressMeter& meter, HWND owner, DWORD, DWORD) {
                CCsicWaitDialog chooser;
                chooser.m_hOwner = owner;
                return chooser.DoModal(Name(), Profile().c_str(), &meter);
            },
            [&](HWND warning, CProgressMeter&) {
                title = kv::uidriver::ControlText(warning, 32110);
                if (c.screen != nullptr) {
                    EXPECT_TRUE(kv::uidriver::CaptureScreen(warning, std::wstring(c.screen) + L"_" + kArch));
                }
                kv::uidriver::ClickDialogButton(warning, 32102);
            });
        EXPECT_TRUE(run.shown);
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(title, UiString(s_ui, c.title));
    }
    ASSERT_NO_FATAL_FAILURE(SetValue(HKEY_CURRENT_USER, UserKey(), L"CsicLastCheck", nullptr));
    ASSERT_NO_FATAL_FAILURE(SetValue(HKEY_CURRENT_USER, kDebugKey, L"Debug_Nation", nullptr));
}

TEST_F(CartridgeWarnings, AWarningEndsWithSixteenWhenTheJobMovesOn) {
    const struct {
        const char* what;
        UINT message;
        LPARAM lParam;
        int passedOn;
    } cases[] = {
        {"job status arrives", WM_PROGRESSIF_STATUS, 0, 0},
        {"a further wait is passed on to the status window", WM_PROGRESSIF_WAIT, 0x4712, 1},
    };
    ASSERT_NO_FATAL_FAILURE(SetValue(HKEY_LOCAL_MACHINE, kDebugKey, L"DebugSysTimeStr", L"2013,4,9"));
    WritePrivateProfileStringW(L"CSIC", L"MKIWT", L"0", Profile().c_str());
    DWORD ident = 0xA00;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(KvEmuSetCartridgeFlags(Ansi(), 0x4, 0, 0), 0);
        ASSERT_EQ(KvEmuSetRcBits(Ansi(), 0), 0);
        ASSERT_NO_FATAL_FAILURE(SetValue(HKEY_CURRENT_USER, UserKey(), L"CsicLastCheck", nullptr));
        HWND noticeWhileOpen = nullptr;
        const Run run = RunWith(
            ++ident, kWaitCartridgeCheck,
            [&](CProgressMeter& meter, HWND owner, DWORD, DWORD) {
                CCsicWaitDialog chooser;
                chooser.m_hOwner = owner;
                return chooser.DoModal(Name(), Profile().c_str(), &meter);
            },
            [&](HWND, CProgressMeter& meter) {
                meter.GetNoticeWindow(&noticeWhileOpen);
                PostMessageW(noticeWhileOpen, c.message, 0, c.lParam);
            });
        ASSERT_TRUE(run.shown);
        EXPECT_NE(noticeWhileOpen, run.owner);
        EXPECT_EQ(run.noticeAfter, run.owner);
        EXPECT_EQ(run.result, 16);
        EXPECT_EQ(GetValue(HKEY_CURRENT_USER, UserKey(), L"CsicLastCheck"), L"(none)");
        std::lock_guard<std::mutex> hold(g_lock);
        int passed = 0;
        for (const auto& m : g_owner) passed += m.first == WM_PROGRESSIF_WAIT && m.second == c.lParam ? 1 : 0;
        EXPECT_EQ(passed, c.passedOn);
    }
}

TEST_F(CartridgeWarnings, TheChooserDecidesNothingWithoutMeterPrinterOrStatus) {
    CCsicWaitDialog noMeter;
    EXPECT_EQ(noMeter.DoModal(Name(), Profile().c_str(), nullptr), 16);
    {
        SCOPED_TRACE("an empty printer name");
        CProgressMeter meter;
        CCsicWaitDialog chooser;
        EXPECT_EQ(chooser.DoModal(L"", Profile().c_str(), &meter), 16);
    }
    {
        SCOPED_TRACE("the status read fails");
        WritePrivateProfileStringW(L"CSIC", L"MKIWT", L"0", Profile().c_str());
        ASSERT_EQ(KvEmuSetCartridgeFlags(Ansi(), 0x4, 0, 0), 0);
        const Run run = RunWith(
            0xB01, kWaitCartridgeCheck,
            [&](CProgressMeter& meter, HWND owner, DWORD, DWORD) {
                KvEmuQueueFault(Ansi(), KVEMU_FAULT_RESULT, 1, -17, KVEMU_FN_GET_STATUS, 0);
                CCsicWaitDialog chooser;
                chooser.m_hOwner = owner;
                return chooser.DoModal(Name(), Profile().c_str(), &meter);
            },
            [&](HWND, CProgressMeter&) {});
        EXPECT_FALSE(run.shown);
        EXPECT_EQ(run.result, 16);
    }
}

}  // namespace

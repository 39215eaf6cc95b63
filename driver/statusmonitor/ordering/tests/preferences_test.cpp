// The monitoring preferences of an emulated KV470, opened through the status module's
// PrStartPreference and used as a person does: the model's defaults written at the first
// opening, notification rows switched by a click and by the space bar, the tray icon switched
// on and its picture chosen, OK storing the values and the tray icon's start entry, Cancel
// storing nothing, Default, and a second opening while the first is up; the pictures the dialog
// shows are gone with it.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/window/framework/kit/stm_screens.h"
#include "platform/handles.h"
#include "layers/platformemu/emu_htmlhelp.h"
#include "layers/platformemu/platformemu_control.h"
#include "tests/windriver/DialogDriver.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <commctrl.h>
#include <htmlhelp.h>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using stmtest::TellvanePrinter;

const std::string kProfile =
    "SOUND=1\r\nSimpleStatus=1\r\nSoundNotifyEnable=1\r\nEnableSimpleStatus=0\r\nTrayIconEnable=0\r\n"
    "ITEM012=1\r\nITEM011=1\r\nITEM009=0\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n";

std::wstring Target(const wchar_t* printer) {
    wchar_t path[MAX_PATH] = {};
    return GetTargetPrnKey(printer, false, path, MAX_PATH) == 0 ? path : L"";
}

DWORD Value(const std::wstring& key, const wchar_t* name) {
    CStmRegKey k;
    if (!k.Open(HKEY_CURRENT_USER, key.c_str(), KEY_READ)) return 0xEEEEEEEE;
    return k.GetDWORD(name, 0xEEEEEEEE);
}

// Whether a handle still names an icon.
bool IconAlive(HICON icon) {
    ICONINFO info{};
    if (!GetIconInfo(icon, &info)) return false;
    const kv::platform::UniqueBitmap colour(info.hbmColor), mask(info.hbmMask);  // GetIconInfo's copies
    return true;
}

// The row of the list whose item number (row parameter) is given; -1 when none.
int RowOf(HWND list, int number) {
    const int rows = ListView_GetItemCount(list);
    for (int row = 0; row < rows; ++row) {
        LVITEMW item{};
        item.mask = LVIF_PARAM;
        item.iItem = row;
        SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
        if (item.lParam == number) return row;
    }
    return -1;
}

int RowImage(HWND list, int row) {
    LVITEMW item{};
    item.mask = LVIF_IMAGE;
    item.iItem = row;
    SendMessageW(list, LVM_GETITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return item.iImage;
}

std::wstring RowText(HWND list, int row, int column) {
    wchar_t text[260] = {};
    LVITEMW item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = 260;
    SendMessageW(list, LVM_GETITEMTEXTW, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

// A click of the mouse on a row's label, with the pointer there as a person's would be.
void ClickRow(HWND list, int row) {
    ListView_EnsureVisible(list, row, FALSE);  // scrolled to, as a person would
    RECT label{};
    label.left = LVIR_LABEL;
    SendMessageW(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(&label));
    POINT at{label.left + 4, (label.top + label.bottom) / 2};
    POINT screen = at;
    ClientToScreen(list, &screen);
    SetForegroundWindow(GetParent(list));
    SetCursorPos(screen.x, screen.y);
    // Through the list's queue, as the mouse's own messages come.
    PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageW(list, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
}

// The start-up stand-in's record of the tray program's start (it runs on its own: waited for,
// so no later test of the driver folder meets it); a guard against a hang only bounds it.
std::string StartRecord(const std::wstring& log) {
    for (int i = 0; i < 400; ++i) {
        std::ifstream in(log.c_str(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        if (!text.str().empty() && text.str().back() == '\n') return text.str();
        Sleep(25);
    }
    return {};
}

struct Preferences {
    explicit Preferences(const TellvanePrinter& p, const std::wstring& ui)
        : thread([&p, ui, this] {
              result = TV_EXPORT(PrStartPreference)(p.Name(), p.driver.c_str(), L"USB001", L"KV470", p.profile.c_str(),
                                                    ui.c_str());
              done = true;
          }) {
        const std::wstring title = std::wstring(L"Monitoring Preferences : ") + p.Name();
        const DWORD start = GetTickCount();  // a guard against a hang only
        while ((dlg = FindWindowW(L"#32770", title.c_str())) == nullptr && !done && GetTickCount() - start < 20000)
            SwitchToThread();
        while (dlg != nullptr && !IsWindowVisible(dlg) && GetTickCount() - start < 20000) SwitchToThread();
    }
    bool Close(int button) {
        SendMessageW(GetDlgItem(dlg, button), BM_CLICK, 0, 0);
        return thread.Join();
    }
    std::atomic<int> result{-99};
    std::atomic<bool> done{false};
    afx::testing::UiThread thread;
    HWND dlg = nullptr;
};

TEST(MonitoringPreferences, FirstOpeningTogglingOkCancelAndDefault) {
    TellvanePrinter printer(L"Pf", "KV470", kProfile,
                            "REGENTER = DRV, \"TrayIconExe\", DRIVERDIR+\"\\KvStartup.exe\"\r\n");
    ASSERT_TRUE(printer.queue->Ok());
    // A target key another run left for a printer of this name starts the test afresh.
    const std::wstring old = Target(printer.Name());
    if (!old.empty()) RegDeleteTreeW(HKEY_CURRENT_USER, old.c_str()), RegDeleteKeyW(HKEY_CURRENT_USER, old.c_str());
    const std::wstring folder = printer.Folder();
    stmtest::CopyBesideProgram(L"KvStartup.exe", folder);
    DeleteFileW((folder + L"\\KvStartup.log").c_str());
    const std::wstring ui = folder + L"\\KV470STMUI.dll";

    {
        Preferences p(printer, ui);
        ASSERT_NE(p.dlg, nullptr);
        const std::wstring key = Target(printer.Name());
        ASSERT_FALSE(key.empty());
        // The model's defaults, written before the dialog shows.
        EXPECT_EQ(Value(key, L"SoundNotifyEnable"), 1u);
        EXPECT_EQ(Value(key, L"EnableSimpleStatus"), 0u);
        EXPECT_EQ(Value(key, L"TrayIconEnable"), 0u);
        EXPECT_EQ(Value(key, L"TrayIconSelected"), 0u);
        EXPECT_EQ(Value(key + L"\\Notify", L"012"), 1u);
        EXPECT_EQ(Value(key + L"\\Notify", L"009"), 0u);
        EXPECT_EQ(IsDlgButtonChecked(p.dlg, 202), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(p.dlg, 206), BST_UNCHECKED);
        HWND list = GetDlgItem(p.dlg, 200), chooser = GetDlgItem(p.dlg, 205);
        EXPECT_EQ(ListView_GetItemCount(list), 8);
        const int ink = RowOf(list, 12), paper = RowOf(list, 9);
        ASSERT_GE(ink, 0);
        ASSERT_GE(paper, 0);
        EXPECT_EQ(RowText(list, ink, 0), L"Ink Low");
        EXPECT_EQ(RowText(list, ink, 1), L"On");
        EXPECT_EQ(ListView_GetItemCount(chooser), 0) << "no pictures while the tray icon is off";
        // A click on "Ink Low" switches it off; the space bar on "Paper Out" switches it on.
        ClickRow(list, ink);
        for (int i = 0; i < 200 && RowImage(list, ink) != 0; ++i) p.thread.Call([] { return Sleep(5), 0; });  // the click handled
        EXPECT_EQ(RowImage(list, ink), 0);
        EXPECT_EQ(RowText(list, ink, 1), L"Off");
        SetFocus(list);
        ListView_SetItemState(list, paper, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SendMessageW(list, WM_KEYDOWN, VK_SPACE, 0);
        SendMessageW(list, WM_KEYUP, VK_SPACE, 0);
        EXPECT_EQ(RowImage(list, paper), 1);
        // The tray icon on: three pictures; the third chosen.
        SendMessageW(GetDlgItem(p.dlg, 206), BM_CLICK, 0, 0);
        EXPECT_EQ(ListView_GetItemCount(chooser), 3);
        ListView_SetItemState(chooser, 2, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
        SendMessageW(GetDlgItem(p.dlg, 31708), BM_CLICK, 0, 0);
        EXPECT_TRUE(p.thread.Call([&] { return stmtest::CaptureScreen(p.dlg, L"stm_preferences"); }));
        // A second opening while this one is up ends at once with 1.
        EXPECT_EQ(TV_EXPORT(PrStartPreference)(printer.Name(), printer.driver.c_str(), L"USB001", L"KV470",
                                               printer.profile.c_str(), ui.c_str()),
                  1);
        ASSERT_TRUE(p.Close(IDOK));
        EXPECT_EQ(p.result, 0);
        EXPECT_EQ(Value(key, L"TrayIconEnable"), 1u);
        EXPECT_EQ(Value(key, L"TrayIconSelected"), 2u);
        EXPECT_EQ(Value(key, L"EnableSimpleStatus"), 1u);
        EXPECT_EQ(Value(key + L"\\Notify", L"012"), 0u);
        EXPECT_EQ(Value(key + L"\\Notify", L"009"), 1u);
        // The tray icon's start entry, named by the target key below the list key, quoted.
        CStmRegKey run;
        ASSERT_TRUE(run.Open(HKEY_CURRENT_USER, L"software\\Microsoft\\Windows\\CurrentVersion\\Run", KEY_READ));
        const std::wstring name = key.substr(std::wstring(L"Software\\Norda\\Ulvex\\STMData\\").size());
        const std::wstring entry = run.GetString(name.c_str(), L"").c_str();
        EXPECT_EQ(entry, L"\"" + folder + L"\\KvStartup.exe\" /QYT \"" + name + L"\" /M \"KV470\" /EF \"HKCU\"");
        RegDeleteKeyValueW(HKEY_CURRENT_USER, L"software\\Microsoft\\Windows\\CurrentVersion\\Run", name.c_str());
        // The tray program started with the printer's parameter file.
        const std::string started = StartRecord(folder + L"\\KvStartup.log");
        EXPECT_EQ(started.rfind("/FU \"", 0), 0u) << started;
        DeleteFileW((folder + L"\\KvStartup.log").c_str());
    }
    {
        // Default puts the rows back to the model's items; Cancel stores nothing.
        Preferences p(printer, ui);
        ASSERT_NE(p.dlg, nullptr);
        HWND list = GetDlgItem(p.dlg, 200);
        SendMessageW(GetDlgItem(p.dlg, 203), BM_CLICK, 0, 0);
        EXPECT_EQ(RowImage(list, RowOf(list, 12)), 1);
        EXPECT_EQ(RowImage(list, RowOf(list, 9)), 0);
        EXPECT_EQ(IsDlgButtonChecked(p.dlg, 206), BST_CHECKED) << "Default keeps the tray icon";
        // The icons and the tray-icon preview its static controls show (which never destroy what
        // they are given) are the dialog's, destroyed with it.
        const auto printerIcon = reinterpret_cast<HICON>(SendDlgItemMessageW(p.dlg, 204, STM_GETICON, 0, 0));
        const auto soundIcon = reinterpret_cast<HICON>(SendDlgItemMessageW(p.dlg, 201, STM_GETICON, 0, 0));
        const auto preview = reinterpret_cast<HBITMAP>(SendDlgItemMessageW(p.dlg, 207, STM_GETIMAGE, IMAGE_BITMAP, 0));
        ASSERT_TRUE(IconAlive(printerIcon)) << "icon 611";
        ASSERT_TRUE(IconAlive(soundIcon)) << "icon 612";
        BITMAP bitmap{};
        ASSERT_NE(GetObjectW(preview, sizeof bitmap, &bitmap), 0) << "the chosen picture's preview";
        ASSERT_TRUE(p.Close(IDCANCEL));
        EXPECT_EQ(p.result, 1);
        EXPECT_FALSE(IconAlive(printerIcon)) << "icon 611 after the dialog";
        EXPECT_FALSE(IconAlive(soundIcon)) << "icon 612 after the dialog";
        EXPECT_EQ(GetObjectW(preview, sizeof bitmap, &bitmap), 0) << "the preview after the dialog";
        const std::wstring key = Target(printer.Name());
        EXPECT_EQ(Value(key + L"\\Notify", L"012"), 0u);
        EXPECT_EQ(Value(key + L"\\Notify", L"009"), 1u);
        RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    }
}

TEST(MonitoringPreferences, TheExtendedDialogOfADriverThatOrdersInkOnline) {
    TellvanePrinter printer(L"Px", "KV470", "PromotionDlg=1\r\n" + kProfile,
                            "REGENTER = DRV, \"SMRT_TRELMO\", DRIVERDIR+\"\\KvOrder.dll\"\r\n"
                            "REGENTER = DRV, \"TrayIconExe\", DRIVERDIR+\"\\KvStartup.exe\"\r\n");
    ASSERT_TRUE(printer.queue->Ok());
    stmtest::CopyBesideProgram(L"KvStartup.exe", printer.Folder());
    DeleteFileW((printer.Folder() + L"\\KvStartup.log").c_str());
    const std::wstring old = Target(printer.Name());
    if (!old.empty()) RegDeleteTreeW(HKEY_CURRENT_USER, old.c_str()), RegDeleteKeyW(HKEY_CURRENT_USER, old.c_str());
    const std::wstring io = L"Software\\Norda\\" + printer.driver + L" IO_URL";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, io.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const wchar_t url[] = L"http://ink.example.com/";
    RegSetValueExW(key, L"INK_OrderURL", 0, REG_SZ, reinterpret_cast<const BYTE*>(url), sizeof(url));
    const DWORD on = 1;
    RegSetValueExW(key, L"EnablePopup", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof(on));
    RegCloseKey(key);
    const std::wstring ui = printer.Folder() + L"\\KV470STMUI.dll";
    {
        Preferences p(printer, ui);
        ASSERT_NE(p.dlg, nullptr);
        const std::wstring target = Target(printer.Name());
        // The driver's pop-up default and the first-start values, written at the opening.
        EXPECT_EQ(Value(target, L"IoEnablePopup"), 1u);
        EXPECT_EQ(Value(target, L"First_time_start"), 1u);
        EXPECT_EQ(Value(target, L"SO_GetBanner"), 1u);
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(p.dlg, 31036)));
        EXPECT_EQ(IsDlgButtonChecked(p.dlg, 31036), BST_CHECKED);
        EXPECT_EQ(IsDlgButtonChecked(p.dlg, 31037), BST_CHECKED);
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(p.dlg, 31037)));
        wchar_t text[128] = {};
        GetDlgItemTextW(p.dlg, 31037, text, 128);
        EXPECT_STREQ(text, L"Show offers and news of the maker");
        EXPECT_TRUE(p.thread.Call([&] { return stmtest::CaptureScreen(p.dlg, L"stm_preferences_extended"); }));
        // The banner and the ink-order pop-up off, the package check on: stored by OK.
        SendMessageW(GetDlgItem(p.dlg, 31037), BM_CLICK, 0, 0);
        SendMessageW(GetDlgItem(p.dlg, 31036), BM_CLICK, 0, 0);
        if (IsDlgButtonChecked(p.dlg, 31038) != BST_CHECKED) SendMessageW(GetDlgItem(p.dlg, 31038), BM_CLICK, 0, 0);
        ASSERT_TRUE(p.Close(IDOK));
        EXPECT_EQ(p.result, 0);
        EXPECT_EQ(Value(target, L"SO_GetBanner"), 0u);
        EXPECT_EQ(Value(target, L"IoEnablePopup"), 0u);
        EXPECT_EQ(Value(target + L"\\IC_JP", L"EnvCheck"), 1u);
        // The tray icon stays off: the tray program is told to remove it ("/R").
        const std::string started = StartRecord(printer.Folder() + L"\\KvStartup.log");
        EXPECT_NE(started.find("/R\n"), std::string::npos) << started;
        DeleteFileW((printer.Folder() + L"\\KvStartup.log").c_str());
        RegDeleteTreeW(HKEY_CURRENT_USER, target.c_str());
        RegDeleteKeyW(HKEY_CURRENT_USER, target.c_str());
    }
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, io.c_str());
}

// Help: the button opens the preferences' topic (context 0x3000) of the help file the profile's
// language section names below the driver's install folder: an HTML Help file in the HTML Help
// viewer, with the file's own window type read at the opening and set again before the topic,
// in one HTML Help session from the opening to the end; any other file in Windows Help, owned
// by the dialog (the launcher journal records it).
TEST(MonitoringPreferences, HelpOpensThePreferencesTopicOfTheLanguagesHelpFile) {
    const struct {
        const char* file;
        bool html;
    } cases[] = {{"KV470.chm", true}, {"KV470.HLP", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TellvanePrinter printer(c.html ? L"Ph" : L"Pw", "KV470", kProfile + "HelpFile=" + c.file + "\r\n");
        ASSERT_TRUE(printer.queue->Ok());
        const std::wstring ui = printer.Folder() + L"\\KV470STMUI.dll";
        wchar_t install[MAX_PATH] = {};
        ASSERT_TRUE(GetInstallPath(install, printer.driver.c_str(), L"KV470", printer.Name()));
        std::wstring expected = install;
        if (expected.back() != L'\\') expected += L'\\';
        expected += std::wstring(c.file, c.file + std::strlen(c.file));
        KvPeHtmlHelpReset();
        KvPeClearLaunches();
        HWND dialog = nullptr;
        {
            Preferences p(printer, ui);
            ASSERT_NE(p.dlg, nullptr);
            dialog = p.dlg;
            SendMessageW(GetDlgItem(p.dlg, 9), BM_CLICK, 0, 0);
            if (c.html) {
                EXPECT_TRUE(p.thread.Call([&] { return stmtest::CaptureScreen(p.dlg, L"stm_preferences_help"); }));
            }
            ASSERT_TRUE(p.Close(IDCANCEL));
            EXPECT_EQ(p.result, 1);
        }
        std::vector<KvPeHelpCall> calls;
        for (int i = 0; i < KvPeHtmlHelpCallCount(); ++i) {
            KvPeHelpCall call{};
            if (KvPeHtmlHelpGetCall(static_cast<DWORD>(i), &call) == 0) calls.push_back(call);
        }
        std::vector<UINT> commands;
        for (const KvPeHelpCall& call : calls) commands.push_back(call.command);
        std::vector<KvPeLaunch> opened;
        for (int i = 0; i < KvPeLaunchCount(); ++i) {
            KvPeLaunch l{};
            if (KvPeGetLaunch(static_cast<DWORD>(i), &l) == 0) opened.push_back(l);
        }
        if (c.html) {
            const std::vector<UINT> expectedCommands = {HH_INITIALIZE, HH_GET_WIN_TYPE, HH_SET_WIN_TYPE, HH_HELP_CONTEXT,
                                                        HH_UNINITIALIZE};
            ASSERT_EQ(commands, expectedCommands);
            EXPECT_EQ(std::wstring(calls[1].file), expected + L">main") << "the file's own window type";
            EXPECT_STREQ(calls[2].type, L"main");
            EXPECT_EQ(calls[2].recordCaller, dialog);
            EXPECT_EQ(std::wstring(calls[3].file), expected);
            EXPECT_EQ(calls[3].caller, dialog);
            EXPECT_EQ(calls[3].data, 0x3000u);
            EXPECT_EQ(calls[4].data, 0x4B56000u) << "the session's own cookie ends it";
            EXPECT_TRUE(opened.empty()) << "no Windows Help";
        } else {
            const std::vector<UINT> expectedCommands = {HH_INITIALIZE, HH_UNINITIALIZE};
            EXPECT_EQ(commands, expectedCommands) << "no HTML Help topic for another file";
            ASSERT_EQ(opened.size(), 1u);
            EXPECT_STREQ(opened[0].verb, L"winhelp");
            EXPECT_EQ(std::wstring(opened[0].file), expected);
            EXPECT_STREQ(opened[0].parameters, L"12288") << "context 0x3000";
            EXPECT_EQ(opened[0].owner, reinterpret_cast<ULONG_PTR>(dialog));
        }
        const std::wstring key = Target(printer.Name());
        if (!key.empty()) RegDeleteTreeW(HKEY_CURRENT_USER, key.c_str()), RegDeleteKeyW(HKEY_CURRENT_USER, key.c_str());
    }
    KvPeHtmlHelpReset();
    KvPeClearLaunches();
}

}  // namespace

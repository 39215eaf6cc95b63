// The tray-icon offer of an emulated KV470 through the status module's PrEntryIconDlg (its
// own process: the module serves one printer per process): OK writes the printer's Run entry
// and starts the tray program with its parameter file; Cancel switches the tray icon off; a
// second offer while one runs is refused.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/window/framework/kit/stm_screens.h"
#include "tests/windriver/DialogDriver.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <fstream>
#include <string>

namespace {

using stmtest::TellvanePrinter;

struct EntryIcon {
    explicit EntryIcon(const TellvanePrinter& p)
        : thread([&p, this] {
              result = TV_EXPORT(PrEntryIconDlg)(p.Name(), p.driver.c_str(), L"USB001", L"KV470");
              done = true;
          }) {
        const DWORD start = GetTickCount();  // a guard against a hang only
        while ((dlg = FindWindowW(L"#32770", L"Tray Icon")) == nullptr && !done && GetTickCount() - start < 20000)
            SwitchToThread();
        while (dlg != nullptr && !IsWindowVisible(dlg) && GetTickCount() - start < 20000) SwitchToThread();
    }
    std::atomic<int> result{-99};
    std::atomic<bool> done{false};
    afx::testing::UiThread thread;
    HWND dlg = nullptr;
};

TEST(EntryIconDialog, OkSetsUpTheTrayIconAndCancelSwitchesItOff) {
    TellvanePrinter printer(L"Ei", "KV470", "[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n",
                            "REGENTER = DRV, \"TrayIconExe\", DRIVERDIR+\"\\KvStartup.exe\"\r\n");
    ASSERT_TRUE(printer.queue->Ok());
    stmtest::CopyBesideProgram(L"KvStartup.exe", printer.Folder());
    const std::wstring log = printer.Folder() + L"\\KvStartup.log";
    DeleteFileW(log.c_str());
    {
        EntryIcon e(printer);
        ASSERT_NE(e.dlg, nullptr);
        wchar_t text[256] = {};
        GetDlgItemTextW(e.dlg, 246, text, 256);
        EXPECT_STREQ(text, L"Show the printer's status as an icon in the notification area?");
        // One offer per printer at a time.
        EXPECT_EQ(TV_EXPORT(PrEntryIconDlg)(printer.Name(), printer.driver.c_str(), L"USB001", L"KV470"), -1);
        EXPECT_TRUE(e.thread.Call([&] { return stmtest::CaptureScreen(e.dlg, L"stm_entry_icon"); }));
        SendMessageW(GetDlgItem(e.dlg, IDOK), BM_CLICK, 0, 0);
        ASSERT_TRUE(e.thread.Join());
        EXPECT_EQ(e.result, 0);
    }
    wchar_t path[MAX_PATH] = {};
    ASSERT_EQ(GetTargetPrnKey(printer.Name(), false, path, MAX_PATH), 0);
    const std::wstring name = std::wstring(path).substr(std::wstring(L"Software\\Norda\\Ulvex\\STMData\\").size());
    CStmRegKey run(HKEY_CURRENT_USER, L"software\\Microsoft\\Windows\\CurrentVersion\\Run", false, KEY_READ);
    EXPECT_EQ(std::wstring(run.GetString(name.c_str(), L"").c_str()),
              L"\"" + printer.Folder() + L"\\KvStartup.exe\" /QYT \"" + name + L"\" /M \"KV470\" /EF \"HKCU\"");
    // The tray program started with the printer's parameter file.
    std::string started;
    for (int i = 0; i < 400 && started.empty(); ++i) {
        std::ifstream in(log.c_str(), std::ios::binary);
        std::getline(in, started);
        if (started.empty()) Sleep(25);
    }
    EXPECT_EQ(started.rfind("/FU \"", 0), 0u) << started;
    RegDeleteKeyValueW(HKEY_CURRENT_USER, L"software\\Microsoft\\Windows\\CurrentVersion\\Run", name.c_str());
    {
        EntryIcon e(printer);
        ASSERT_NE(e.dlg, nullptr);
        SendMessageW(GetDlgItem(e.dlg, IDCANCEL), BM_CLICK, 0, 0);
        ASSERT_TRUE(e.thread.Join());
        EXPECT_EQ(e.result, 0);
    }
    CStmRegKey key(HKEY_CURRENT_USER, path, false, KEY_READ);
    EXPECT_EQ(key.GetDWORD(L"TrayIconEnable", 7), 0u);
    DeleteFileW(log.c_str());
}

}  // namespace

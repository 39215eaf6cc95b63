// The print notification of an emulated KV470 through the status module's PrPrintNotifyDlg:
// found by its title (the printer name), its text, the time it records, a second request for
// the printer refused while it runs, the full-screen form, and its ends (Close, Cancel).
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/window/framework/tests/stm_screens.h"
#include "layers/afx/testing/DialogDriver.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <ctime>
#include <fstream>
#include <string>

namespace {

using stmtest::TellvanePrinter;

struct Notification {
    explicit Notification(const TellvanePrinter& p)
        : thread([&p, this] {
              result = TV_EXPORT(PrPrintNotifyDlg)(p.Name(), p.driver.c_str(), L"USB001", L"KV470");
              done = true;
          }) {
        const DWORD start = GetTickCount();  // a guard against a hang only
        while ((dlg = FindWindowW(L"#32770", p.Name())) == nullptr && !done && GetTickCount() - start < 20000)
            SwitchToThread();
        while (dlg != nullptr && !IsWindowVisible(dlg) && GetTickCount() - start < 20000) SwitchToThread();
    }
    std::atomic<int> result{-99};
    std::atomic<bool> done{false};
    afx::testing::UiThread thread;
    HWND dlg = nullptr;
};

TEST(PrintNotification, ShownOncePerPrinterRecordingItsTime) {
    TellvanePrinter printer(L"Pn", "KV470", "PrintNotifyFullScreen=1\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n");
    ASSERT_TRUE(printer.queue->Ok());
    const int64_t before = static_cast<int64_t>(std::time(nullptr));
    Notification n(printer);
    ASSERT_NE(n.dlg, nullptr);
    wchar_t text[256] = {};
    GetDlgItemTextW(n.dlg, 253, text, 256);
    EXPECT_STREQ(text, L"The printer has finished printing. Collect your prints.");
    // Full screen from the model's profile.
    RECT rect{};
    GetWindowRect(n.dlg, &rect);
    EXPECT_EQ(rect.left, 0);
    EXPECT_EQ(rect.top, 0);
    EXPECT_EQ(rect.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_EQ(rect.bottom, GetSystemMetrics(SM_CYSCREEN));
    // The time it was shown, as 8 bytes of seconds since 1970.
    wchar_t path[MAX_PATH] = {};
    ASSERT_EQ(GetTargetPrnKey(printer.Name(), false, path, MAX_PATH), 0);
    CStmRegKey key(HKEY_CURRENT_USER, path, false, KEY_READ);
    const std::vector<uint8_t> stamp = key.GetBinary(L"PrintNotifyLastCheck");
    ASSERT_EQ(stamp.size(), 8u);
    int64_t shown = 0;
    memcpy(&shown, stamp.data(), 8);
    EXPECT_GE(shown, before);
    EXPECT_LE(shown, static_cast<int64_t>(std::time(nullptr)));
    // A second request while it runs: -1, no second dialog.
    EXPECT_EQ(TV_EXPORT(PrPrintNotifyDlg)(printer.Name(), printer.driver.c_str(), L"USB001", L"KV470"), -1);
    EXPECT_TRUE(n.thread.Call([&] { return stmtest::CaptureScreen(n.dlg, L"stm_print_notify_full_screen"); }));
    SendMessageW(GetDlgItem(n.dlg, 257), BM_CLICK, 0, 0);
    ASSERT_TRUE(n.thread.Join());
    EXPECT_EQ(n.result, 0);
    // After it closed a new one shows; the window's close command ends it like Cancel.
    Notification again(printer);
    ASSERT_NE(again.dlg, nullptr);
    PostMessageW(again.dlg, WM_SYSCOMMAND, SC_CLOSE, 0);
    ASSERT_TRUE(again.thread.Join());
    EXPECT_EQ(again.result, 0);
}

}  // namespace

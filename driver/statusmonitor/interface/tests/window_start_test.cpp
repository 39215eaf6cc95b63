// PrStartView through Tellvane's exports, as the status-window launcher calls it: the status
// window of an emulated KV470 runs on the calling thread; a person's side (another thread) finds
// it by its title, waits for the printer's status in it, writes its screen and closes it; the
// export then returns 0. A start for a queue whose status monitor is switched off is refused.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/window/framework/tests/stm_screens.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>

namespace {
using stmtest::TellvanePrinter;

struct Found {
    std::wstring prefix;
    HWND window = nullptr;
};

BOOL CALLBACK FindByTitle(HWND hwnd, LPARAM lParam) {
    auto* f = reinterpret_cast<Found*>(lParam);
    wchar_t title[300] = {};
    GetWindowTextW(hwnd, title, 300);
    if (std::wstring(title).rfind(f->prefix, 0) == 0) {
        f->window = hwnd;
        return FALSE;
    }
    return TRUE;
}

std::wstring Text(HWND dlg, int id) {
    wchar_t text[300] = {};
    GetDlgItemTextW(dlg, id, text, 300);
    return text;
}

// Polls for what a person would wait to see, up to 30 s.
template <class Pred>
bool WaitFor(Pred pred) {
    for (int i = 0; i < 600; ++i) {
        if (pred()) return true;
        Sleep(50);
    }
    return false;
}

TEST(TellvaneWindowStart, TheStatusWindowRunsUntilClosed) {
    TellvanePrinter printer(L"Sw", "KV470", "InkColorNum=6\r\nMaintenanceTankNum=2\r\n");
    ASSERT_TRUE(printer.queue->Ok());
    const std::wstring ui = printer.Folder() + L"\\KV470STMUI.dll";
    std::atomic<bool> shown{false};
    std::wstring title, status;
    std::thread person([&] {
        Found f;
        f.prefix = L"KV470 Status Monitor: " + std::wstring(printer.Name());
        if (!WaitFor([&] {
                f.window = nullptr;
                EnumWindows(&FindByTitle, reinterpret_cast<LPARAM>(&f));
                return f.window != nullptr && IsWindowVisible(f.window);
            }))
            return;
        // The status arrives from the polling thread: the title leaves the no-status text.
        WaitFor([&] { return !Text(f.window, 384).empty() && Text(f.window, 212).find(L"ready") != std::wstring::npos; });
        shown = true;
        status = Text(f.window, 384);
        wchar_t t[300] = {};
        GetWindowTextW(f.window, t, 300);
        title = t;
        stmtest::CaptureScreen(f.window, L"stm_prstartview_detail");
        PostMessageW(f.window, WM_CLOSE, 0, 0);
    });
    const int result = TV_EXPORT(PrStartView)(2, printer.Name(), printer.driver.c_str(), L"USB001", L"KV470",
                                              printer.profile.c_str(), ui.c_str(), nullptr, 0);
    person.join();
    EXPECT_TRUE(shown) << "the window with the printer's status";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(status, L"Ready");
    EXPECT_EQ(title.rfind(L"KV470 Status Monitor: ", 0), 0u);
}

}  // namespace

// The status window of an emulated KV470, run as the status module runs it (its own message loop
// on this thread): it opens on template 102 of our UI resource module, shows the printer's status
// as the polling thread reads it, takes whole request blocks only, hands a second start for the
// same printer over to itself, and ends through EndProc when closed.
#include "driver/statusmonitor/window/StatusWindow.h"

#include "driver/statusmonitor/utilities/StmMapFile.h"
#include "driver/statusmonitor/window/tests/stepped_polls.h"
#include "driver/statusmonitor/window/tests/views_fixture.h"

#include <atomic>
#include <functional>
#include <set>
#include <vector>

#include <winspool.h>

// The views of this program run as the installed status module runs them.
bool viewtest::ViewsRunAsInstalled() { return true; }

namespace {
using viewtest::Views;

// The window with a hook after each status the polling thread reported.
class TestDetail : public CDetail {
public:
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kStarted) {
            if (onStarted && !EndFlag()) onStarted(*this);
            return 1;
        }
        const INT_PTR r = CDetail::DialogProc(hwnd, message, wParam, lParam);
        if (message == WM_INITDIALOG) runningWindow = hwnd;
        if (message == WM_INITDIALOG && startedPending) {
            startedPending = false;
            PostMessageW(hwnd, kStarted, 0, 0);
        }
        const bool status = message == WM_RESULT_RYXSTATUS || message == WM_STM_MODEL_ERROR || message == WM_STM_CHANNEL_ERROR;
        if (status && onStatus && !EndFlag()) {
            ++statuses;
            onStatus(*this);
        }
        return r;
    }
    INT_PTR Run(int32_t type, HMODULE ui, const uint8_t* block = nullptr, uint32_t size = 0) {
        if (onStarted) startedPending = true;
        const CTellvaneApp& app = TellvaneApp();
        // The window's time on the stepped clock, a poll a turn.
        viewtest::SteppedPolls time([this] { return runningWindow.load(); }, [this] { return EndFlag(); });
        return DoModal(app.m_BaseInfo.PrinterName().c_str(), app.m_BaseInfo.PortName().c_str(), L"KV470", L"", 0, type,
                       block, size, ui);
    }
    std::function<void(TestDetail&)> onStatus;
    std::function<void(TestDetail&)> onStarted;
    bool startedPending = false;
    static constexpr UINT kStarted = WM_APP + 17;
    int statuses = 0;
    std::atomic<HWND> runningWindow{nullptr};
};

// Distinct colours of a child control as the window's pixels show it: a drawn picture has several,
// an empty area one or two.
int ColoursOf(HWND window, int id) {
    afx::testing::WindowShot shot;
    RECT r{};
    bool shown = false;
    if (!afx::testing::ShootWindow(window, shot, [&] {
            const HWND control = GetDlgItem(window, id);
            shown = control != nullptr && IsWindowVisible(control) && GetWindowRect(control, &r);
        }) ||
        !shown)
        return 0;
    const std::vector<uint8_t>& rgb = shot.rgb;
    const int width = shot.width, height = shot.height;
    const RECT& outer = shot.window;
    std::set<uint32_t> seen;
    for (int y = r.top - outer.top; y < r.bottom - outer.top; ++y)
        for (int x = r.left - outer.left; x < r.right - outer.left; ++x) {
            if (x < 0 || x >= width || y < 0 || y >= height) continue;
            const uint8_t* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
            seen.insert((p[0] << 16) | (p[1] << 8) | p[2]);
        }
    return static_cast<int>(seen.size());
}

LRESULT Copy(HWND window, const std::vector<uint8_t>& block, size_t size) {
    COPYDATASTRUCT copy{0, static_cast<DWORD>(size), const_cast<uint8_t*>(block.data())};
    return SendMessageW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&copy));
}

TEST_F(Views, StatusWindowShowsThePrintersStatusAndEndsWhenClosed) {
    KvEmuReset(s_printer->Ansi());
    ASSERT_EQ(0, KvEmuSetTank(s_printer->Ansi(), 60));
    TestDetail window;
    int32_t number = -1;
    std::wstring title, message, boxName;
    LRESULT bad = -1, good = -1;
    int pictureColours[3] = {};
    InkMeterState box;
    bool boxLabelEnabled = false;
    window.onStatus = [&](TestDetail& w) {
        if (w.CurrentStatusNumber() == kStatusNone) return;  // not read yet
        number = w.CurrentStatusNumber();
        ASSERT_NE(w.CurrentStatus(), nullptr);
        EXPECT_TRUE(w.CurrentStatus()->HasReply());
        EXPECT_EQ(w.CurrentStatus()->Reply().InkCount, 6) << "the reply's inks";
        EXPECT_EQ(w.Views().m_InkTank.HasData(), 1) << "the meters show the reply's levels";
        title = TextOf(w.m_hWnd, 384);
        message = TextOf(w.m_hWnd, 212);
        EXPECT_TRUE(IsWindowVisible(w.m_hWnd));
        EXPECT_TRUE(IsWindowVisible(GetDlgItem(w.m_hWnd, 390))) << "the detail type shows the ink meters";
        EXPECT_TRUE(stmtest::CaptureScreen(w.m_hWnd, L"stm_status_window_detail"));
        // The printer's data where a person looks for it: the printer's, the status's and the
        // maintenance box's pictures, and the box's meter at the level the printer reports.
        const int pictures[3] = {377, 210, 452};
        for (int k = 0; k < 3; ++k) pictureColours[k] = ColoursOf(w.m_hWnd, pictures[k]);
        box = Meter(w.m_hWnd, 466);
        boxName = TextOf(w.m_hWnd, 453);
        boxLabelEnabled = IsWindowEnabled(GetDlgItem(w.m_hWnd, 451)) != FALSE;
        // A request block whose declared size is not what arrived is refused; a whole one without a
        // job asks for the detail type, which the window already has.
        const std::vector<uint8_t> block = BuildRequestBlock(-1, -1, -1, false);
        bad = Copy(w.m_hWnd, block, block.size() - 1);
        good = Copy(w.m_hWnd, block, block.size());
        PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
    EXPECT_TRUE(window.EndFlag());
    EXPECT_EQ(window.CurrentStatus(), nullptr) << "EndProc deletes the status";
    EXPECT_NE(number, -1) << "a status was read";
    EXPECT_FALSE(title.empty());
    EXPECT_FALSE(message.empty());
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(good, 1);
    for (int k = 0; k < 3; ++k) EXPECT_GT(pictureColours[k], 2) << "picture " << k << " is drawn";
    EXPECT_NE(box.command, CPrnInkInfo::GetTables()->inkGrayOut) << "the box's meter is not greyed as unknown";
    EXPECT_EQ(box.ShownLevel(), 60);
    EXPECT_EQ(boxName, L"Maintenance box");
    EXPECT_TRUE(boxLabelEnabled);
}

TEST_F(Views, ASecondStartHandsItsRequestToTheRunningWindow) {
    KvEmuReset(s_printer->Ansi());
    TestDetail first;
    INT_PTR second = -1;
    bool handedOver = false;
    first.onStatus = [&](TestDetail& w) {
        if (second != -1) return;
        TestDetail another;
        second = another.Run(STM_DLGTYPE_DETAIL, s_ui);
        handedOver = another.OtherWindow();
        EXPECT_TRUE(IsWindow(w.m_hWnd)) << "the first window runs on";
        PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(first.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
    EXPECT_EQ(second, 2);
    EXPECT_TRUE(handedOver);
    // Both ended: the printer's slot of the shared map is free again, a new window registers.
    HWND other = nullptr;
    HANDLE map = nullptr;
    const CBaseInfo& info = TellvaneApp().m_BaseInfo;
    EXPECT_EQ(MultiExecuteCheck(info.PrinterName().c_str(), info.PortName().c_str(), 1, GetDesktopWindow(), &other, &map), 0);
    if (map != nullptr) {
        DeleteMapPrinter(map, info.PrinterName().c_str(), info.PortName().c_str(), 1);
        CloseHandle(map);
    }
}

TEST_F(Views, HiddenProgressStartTakesTheJobOfItsBlockAndCloseHidesWhileAJobRemains) {
    KvEmuReset(s_printer->Ansi());
    TestDetail window;
    const std::vector<uint8_t> block = BuildRequestBlock(1234, 0, 77, false);
    bool hidden = false;
    // Looked at once the window has started, before its first status (a hidden progress window
    // that finds the printer idle closes).
    window.onStarted = [&](TestDetail& w) {
        hidden = !IsWindowVisible(w.m_hWnd) && w.Views().m_nDialogType == STM_DLGTYPE_HIDEPROGRESS;
        // WM_USER+6 brings the hidden window up in the detail type.
        SendMessageW(w.m_hWnd, WM_USERDETAIL, 0, 0);
        EXPECT_EQ(w.Views().m_nDialogType, STM_DLGTYPE_DETAIL);
        EXPECT_TRUE(IsWindowVisible(w.m_hWnd));
        w.EndWindow(2);
    };
    EXPECT_EQ(window.Run(STM_DLGTYPE_PROGRESS, s_ui, block.data(), static_cast<uint32_t>(block.size())), 2);
    EXPECT_TRUE(hidden) << "a progress start runs hidden until a job shows";
}

TEST_F(Views, AHiddenProgressWindowClosesWhenThePrinterIsIdle) {
    KvEmuReset(s_printer->Ansi());
    TestDetail window;
    // A hidden start that watches no job: the printer is idle.
    window.onStatus = [&](TestDetail& w) {
        ADD_FAILURE() << "the idle hidden window shows status " << w.CurrentStatusNumber();
        w.EndWindow(2);
    };
    EXPECT_EQ(window.Run(STM_DLGTYPE_HIDEPROGRESS, s_ui), 2);
    EXPECT_TRUE(window.EndFlag());
    EXPECT_EQ(window.statuses, 0);
}

TEST_F(Views, APrinterThatVanishesShowsTheCommunicationErrorAndTheWindowStillCloses) {
    KvEmuReset(s_printer->Ansi());
    TestDetail window;
    bool disconnected = false;
    int after = 0;
    std::wstring title;
    window.onStatus = [&](TestDetail& w) {
        const int32_t number = w.CurrentStatusNumber();
        if (!disconnected) {
            if (number == kStatusNone) return;
            // The printer was read once; now its cable goes.
            ASSERT_EQ(0, KvEmuQueueFault(s_printer->Ansi(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0));
            disconnected = true;
            return;
        }
        if (number != kStatusComError && ++after <= 10) return;
        title = TextOf(w.m_hWnd, 384);
        EXPECT_FALSE(w.CurrentStatus()->HasReply());
        EXPECT_EQ(w.Views().m_InkTank.HasData(), 0) << "no levels without the printer";
        EXPECT_TRUE(stmtest::CaptureScreen(w.m_hWnd, L"stm_status_window_com_error"));
        PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
    KvEmuClearFaults(s_printer->Ansi());
    EXPECT_TRUE(disconnected);
    CStmString expected;
    auto error = Status(nullptr, kStatusComError);
    error->LoadStatusMessage(expected);
    EXPECT_EQ(title, expected.c_str());
}

// Sets or clears the queue's work-offline attribute as the spooler's queue window does.
bool SetQueueOffline(const wchar_t* printer, bool offline) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<wchar_t*>(printer), &h, &defaults)) return false;
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed);
    bool ok = needed != 0 && GetPrinterW(h, 2, buffer.data(), needed, &needed);
    if (ok) {
        auto* info = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
        info->Attributes = offline ? (info->Attributes | PRINTER_ATTRIBUTE_WORK_OFFLINE)
                                   : (info->Attributes & ~static_cast<DWORD>(PRINTER_ATTRIBUTE_WORK_OFFLINE));
        info->pSecurityDescriptor = nullptr;
        ok = SetPrinterW(h, 2, buffer.data(), 0) != 0;
    }
    ClosePrinter(h);
    return ok;
}

TEST_F(Views, AnOfflineQueueShowsItsStatusOnAModelWithTheSwitch) {
    ASSERT_EQ(CPrnInkInfo::GetTables()->compileSw[3], 1) << "the KV470 sets compile switch 3";
    KvEmuReset(s_printer->Ansi());
    TestDetail window;
    bool offline = false, seen = false;
    int after = 0;
    window.onStatus = [&](TestDetail& w) {
        const int32_t number = w.CurrentStatusNumber();
        if (!offline) {
            if (number == kStatusNone) return;
            offline = true;
            if (!SetQueueOffline(s_printer->Name(), true)) {
                ADD_FAILURE() << "the queue does not go offline";
                PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
            }
            return;
        }
        if (number != kStatusOffline && ++after <= 10) return;
        seen = number == kStatusOffline;
        EXPECT_TRUE(stmtest::CaptureScreen(w.m_hWnd, L"stm_status_window_offline"));
        PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
    SetQueueOffline(s_printer->Name(), false);
    EXPECT_TRUE(seen) << "status 72 within ten polls";
}

}  // namespace

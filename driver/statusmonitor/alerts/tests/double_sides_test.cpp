// The two-sided printing notice as a user meets it: a two-sided job waits (reason 0x4), the
// stand-in status window runs the notice, which announces itself (WM_USER+70), shows the
// instruction behind the job's paper source line and the picture; the test reads the text,
// writes a PNG, clicks Stop (the job is cancelled, the notice stays until the meter's next
// notice) or Continue, or closes it from the status window (WM_USER+71). With the right-to-left
// module the text is in the right-to-left rich edit 3999.
#include "driver/statusmonitor/alerts/DoubleSidesDlg.h"
#include "driver/statusmonitor/alerts/tests/job_alert_fixture.h"

#include <cstdio>

namespace {
using namespace stmalerttest;

class DoubleSidesNotice : public JobAlerts {
protected:
    static void SetUpTestSuite() {
        JobAlerts::SetUpTestSuite();
        s_rtl = LoadLibraryExW((stmtest::ProgramFolder() + L"KV470STMUIR.dll").c_str(), nullptr,
                               LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(s_rtl, nullptr);
    }
    void TearDown() override {
        TellvaneApp().m_hResource = s_ui;
        JobAlerts::TearDown();
    }
    inline static HMODULE s_rtl = nullptr;
};

// The status window's side of the notice: the windows it was told of (WM_USER+70).
std::mutex g_announced;
std::vector<LPARAM> g_windows;

LRESULT CALLBACK AnnouncedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_STM_ALERT_WINDOW) {
        std::lock_guard<std::mutex> hold(g_announced);
        g_windows.push_back(lParam);
        return 0;
    }
    return OwnerProc(window, message, wParam, lParam);
}

struct NoticeCase {
    const char* what;
    DWORD reason;
    const wchar_t* paperSource;
    bool rtl;
    int action;          // 0 none, 1 Stop then job status, 2 Continue, 3 WM_USER+71
    bool shown;
    INT_PTR result;
    DWORD cancelReason;  // 0: not cancelled
    const wchar_t* screen;
};

TEST_F(DoubleSidesNotice, TheNoticeGuidesTheUserAndEndsAsTheJobOrTheUserSays) {
    const NoticeCase cases[] = {
        {"Continue, with the paper source line", kWaitDoubleSides, L"Rear Tray", false, 2, true, 1, 0,
         L"alert_two_sided"},
        {"Stop: cancelled, open until the job status", kWaitDoubleSides, L"", false, 1, true, 2, 0xFFFF0000, nullptr},
        {"closed by the status window", kWaitDoubleSides, L"", false, 3, true, 2, 0, nullptr},
        {"right-to-left module: its own rich edit", kWaitDoubleSides, L"Rear Tray", true, 2, true, 1, 0,
         L"alert_two_sided_rtl"},
        {"another wait: ends with 1 unseen", kWaitScrape, L"", false, 0, false, 1, 0, nullptr},
    };
    DWORD ident = 0xD00;
    for (const NoticeCase& c : cases) {
        SCOPED_TRACE(c.what);
        {
            std::lock_guard<std::mutex> hold(g_announced);
            g_windows.clear();
        }
        TellvaneApp().m_hResource = c.rtl ? s_rtl : s_ui;
        m_paperSource = c.paperSource;
        std::wstring text;
        bool stopEnabledAfterStop = true, ownRichEdit = false;
        const Run run = RunWith(
            ++ident, c.reason,
            [&](CProgressMeter& meter, HWND owner, DWORD pending, DWORD jobId) {
                SetWindowLongPtrW(owner, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(AnnouncedProc));
                CDoubleSidesDlg notice;
                notice.m_hOwnerWnd = owner;
                return notice.DoModal(pending, &meter, 1, Name(), jobId);
            },
            [&](HWND notice, CProgressMeter& meter) {
                ownRichEdit = GetDlgItem(notice, kDoubleSidesRtlText) != nullptr &&
                              IsWindowVisible(GetDlgItem(notice, kDoubleSidesRtlText));
                const HWND shownText = ownRichEdit ? GetDlgItem(notice, kDoubleSidesRtlText) : GetDlgItem(notice, kDoubleSidesText);
                wchar_t buffer[1024] = {};
                GetWindowTextW(shownText, buffer, 1024);
                text = buffer;
                if (c.screen != nullptr) {
                    EXPECT_TRUE(kv::uidriver::CaptureScreen(notice, std::wstring(c.screen) + L"_" + kArch));
                }
                if (c.action == 1) {
                    // Sent, so that the button's state is read after the click was handled.
                    SendMessageW(notice, WM_COMMAND, MAKEWPARAM(kDoubleSidesStop, BN_CLICKED),
                                 reinterpret_cast<LPARAM>(GetDlgItem(notice, kDoubleSidesStop)));
                    stopEnabledAfterStop = IsWindowEnabled(GetDlgItem(notice, kDoubleSidesStop)) != FALSE;
                    EXPECT_TRUE(IsWindow(notice));  // open until the meter's next notice
                    HWND current = nullptr;
                    meter.GetNoticeWindow(&current);
                    PostMessageW(current, WM_PROGRESSIF_STATUS, 0, 0);
                } else if (c.action == 2) {
                    kv::uidriver::ClickDialogButton(notice, kDoubleSidesContinue);
                } else if (c.action == 3) {
                    PostMessageW(notice, WM_STM_ALERT_CLOSE, 0, 0);
                }
            });
        EXPECT_EQ(run.shown, c.shown);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.noticeAfter, run.owner);
        const HMODULE module = c.rtl ? s_rtl : s_ui;
        if (c.shown) {
            // The paper source line (string 4300 with the name), two line breaks, then string 4000.
            std::wstring want = UiString(module, 4000);
            if (c.paperSource[0] != 0) {
                wchar_t line[256];
                std::wstring format = UiString(module, 4300) + L"\r\n\r\n";
                const size_t at = format.find(L"%s");
                ASSERT_NE(at, std::wstring::npos);
                format.replace(at, 2, L"%ls");
                std::swprintf(line, 256, format.c_str(), c.paperSource);
                want = line + want;
            }
            // A rich edit gives its line breaks back as "\r".
            std::wstring got;
            for (size_t i = 0; i < text.size(); ++i)
                if (!(text[i] == L'\n' && i > 0 && text[i - 1] == L'\r')) got += text[i];
            std::wstring expected;
            for (size_t i = 0; i < want.size(); ++i)
                if (!(want[i] == L'\n' && i > 0 && want[i - 1] == L'\r')) expected += want[i];
            EXPECT_EQ(got, expected);
            EXPECT_EQ(ownRichEdit, c.rtl);
            std::lock_guard<std::mutex> hold(g_announced);
            ASSERT_EQ(g_windows.size(), 2u);  // opened with its window, ended with 0
            EXPECT_NE(g_windows[0], 0);
            EXPECT_EQ(g_windows[1], 0);
        }
        if (c.action == 1) {
            EXPECT_FALSE(stopEnabledAfterStop);
        }
        ExpectJobCancel(c.cancelReason);
        Control<PFN_KvJobProgressReset>("KvJobProgressReset")();
    }
    m_paperSource = L"";
}

}  // namespace

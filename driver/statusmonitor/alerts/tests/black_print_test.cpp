// The black-print-mode job alerts as a user meets them: a job waits for the black-print-mode
// decision, the stand-in status window runs the alert, the test reads its message (compared with
// our module's string), writes a PNG, clicks, and reads back the result, the notice window given
// back and what was passed on to the status window.
#include "driver/statusmonitor/alerts/BlackPrintAlerts.h"
#include "driver/statusmonitor/alerts/tests/job_alert_fixture.h"

namespace {
using namespace stmalerttest;

class BlackPrintAlerts : public JobAlerts {};

struct BlackCase {
    const char* what;
    bool second;         // CBkPrintModeDlgC2
    int32_t status;      // its status number
    bool withMeter;
    UINT post;           // a notification posted to the open alert (0: none)
    LPARAM postParam;
    int click;           // 0: none
    int messageControl;
    UINT messageString;
    bool blackEnabled;   // the second form's Print in Black button
    INT_PTR result;
    int passedOn;        // wait notices the status window got from the alert
    const wchar_t* screen;
};

TEST_F(BlackPrintAlerts, EachFormEndsAsItsButtonOrTheJobSays) {
    const BlackCase cases[] = {
        {"Stop only: Stop", false, 0, true, 0, 0, kBkPrintStop, 31371, 31372, false, 2, 0, L"alert_black_print"},
        {"second form: print in black", true, 0, true, 0, 0, kBkPrintBlack, 31375, 31376, true, 1, 0,
         L"alert_black_print_c2"},
        {"second form for status 118: black disabled, Stop", true, 118, true, 0, 0, kBkPrintStop, 31375, 31376, false,
         2, 0, L"alert_black_print_c2_118"},
        {"job status ends it with 16", true, 0, true, WM_PROGRESSIF_STATUS, 0, 0, 31375, 31376, true, 16, 0, nullptr},
        {"a further wait is passed on, 16", false, 0, true, WM_PROGRESSIF_WAIT, 0x4713, 0, 31371, 31372, false, 16, 1,
         nullptr},
        {"without a meter: shown until Stop", false, 0, false, 0, 0, kBkPrintStop, 31371, 31372, false, 2, 0, nullptr},
    };
    DWORD ident = 0xC00;
    for (const BlackCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::wstring message;
        bool black = false;
        const Run run = RunWith(
            ++ident, c.second ? kWaitBlackPrintC2 : kWaitBlackPrint,
            [&](CProgressMeter& meter, HWND owner, DWORD, DWORD) {
                std::unique_ptr<CBkPrintModeDlg> alert(c.second ? new CBkPrintModeDlgC2() : new CBkPrintModeDlg());
                alert->m_hOwner = owner;
                alert->m_pProgressMeter = c.withMeter ? &meter : nullptr;
                alert->m_nStatus = c.status;
                return alert->DoModal();
            },
            [&](HWND alert, CProgressMeter& meter) {
                message = kv::uidriver::ControlText(alert, c.messageControl);
                black = IsWindowEnabled(GetDlgItem(alert, kBkPrintBlack)) != FALSE;
                if (c.screen != nullptr) {
                    EXPECT_TRUE(kv::uidriver::CaptureScreen(alert, std::wstring(c.screen) + L"_" + kArch));
                }
                if (c.post != 0) {
                    HWND notice = nullptr;
                    meter.GetNoticeWindow(&notice);
                    EXPECT_EQ(notice, alert);
                    PostMessageW(alert, c.post, 0, c.postParam);
                }
                if (c.click != 0) kv::uidriver::ClickDialogButton(alert, c.click);
            });
        ASSERT_TRUE(run.shown);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(message, UiString(s_ui, c.messageString));
        EXPECT_EQ(black, c.blackEnabled);
        EXPECT_EQ(run.noticeAfter, run.owner);
        std::lock_guard<std::mutex> hold(g_lock);
        int passed = 0;
        for (const auto& m : g_owner) passed += m.first == WM_PROGRESSIF_WAIT && m.second == c.postParam ? 1 : 0;
        EXPECT_EQ(passed, c.passedOn);
    }
}

}  // namespace

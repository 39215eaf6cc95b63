// The pop-ups of printer status 118 (black print mode) and 119 (initial ink fill) as a user meets
// them: the stand-in status window opens the pop-up while a job runs; the test reads its texts
// (compared with our module's strings), writes a PNG, presses Stop and follows the printer's
// answer to the reset on the stepped clock (the emulated KV470 answers "rs:01:OK;", or its NA or
// BUSY form), presses Replace (the printer-utility stand-in records the call), closes it, or
// closes it from the status window. On a print server Stop sends the job reset "rj" and retries
// it while the printer answers NA or BUSY. The pop-up mutexes are named with '_' for '\'.
#include "driver/statusmonitor/alerts/StatusPopups.h"
#include "driver/statusmonitor/alerts/tests/job_alert_fixture.h"
#include "layers/printer/kv470emu_control.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
using namespace stmalerttest;

class StatusPopups : public JobAlerts {
protected:
    static void SetUpTestSuite() {
        JobAlerts::SetUpTestSuite();
        const std::wstring install = TellvaneApp().m_BaseInfo.InstallPath().c_str();
        ASSERT_FALSE(install.empty());
        CopyFileW((stmtest::ProgramFolder() + L"KvPrnUtil.dll").c_str(), (install + L"\\KvPrnUtil.dll").c_str(), FALSE);
    }
    static std::string UtilityLog() {
        const std::wstring path = std::wstring(TellvaneApp().m_BaseInfo.InstallPath().c_str()) + L"\\KvPrnUtil.log";
        std::string text;
        FILE* f = _wfopen(path.c_str(), L"rb");
        if (f == nullptr) return text;
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) text.append(buffer, n);
        std::fclose(f);
        return text;
    }
    static void ClearUtilityLog() {
        DeleteFileW((std::wstring(TellvaneApp().m_BaseInfo.InstallPath().c_str()) + L"\\KvPrnUtil.log").c_str());
    }
    static int ResetCommands() {
        int n = 0;
        for (uint32_t i = 0; i < KvEmuCommandCount(Ansi()) && i < 256; ++i) {
            KvEmuCommand c{};
            if (KvEmuGetCommand(Ansi(), i, &c) == 0 && c.size == 5 && c.bytes[0] == 'r' && c.bytes[1] == 's' &&
                c.bytes[2] == 1 && c.bytes[3] == 0 && c.bytes[4] == 1)
                ++n;
        }
        return n;
    }
};

// The status window closes an open pop-up from its own thread: the stand-in status window does
// so on this message.
constexpr UINT kCloseOpenPopup = WM_APP + 5;
CStatusPopupDlg* g_openPopup = nullptr;

LRESULT CALLBACK PopupOwnerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == kCloseOpenPopup) {
        if (g_openPopup != nullptr) g_openPopup->DestroyWindow(static_cast<int32_t>(wParam));
        return 0;
    }
    return OwnerProc(window, message, wParam, lParam);
}

void Press(HWND dialog, int id) {
    // Sent: the button's work is done when this returns.
    SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}

struct PopupCase {
    const char* what;
    bool initialFill;
    const wchar_t* region;   // the application's region id
    int32_t showStop;
    int fault;               // a fault of the reset's reply (0: none)
    int action;              // 1 Stop, 2 Replace, 3 Close, 4 closed by the status window (16)
    bool stopVisibleAfter, stopEnabledAfter;
    int resets;              // "rs" commands the printer received
    INT_PTR result;
    DWORD cancelReason;
    const wchar_t* screen;
};

TEST_F(StatusPopups, ThePopUpsNameTheInksAndFollowThePrintersAnswer) {
    const PopupCase cases[] = {
        {"black print mode: Close", false, L"", 1, 0, 3, true, true, 0, 1, 0, L"popup_black_print"},
        {"black print mode: Stop, the reset confirmed hides Stop", false, L"", 1, 0, 1, false, false, 1, 1, 0x10000,
         nullptr},
        {"black print mode: Stop, NA leaves Stop to press again", false, L"", 1, KVEMU_FAULT_NA, 1, true, true, 1, 1,
         0x10000, nullptr},
        {"black print mode: Stop, BUSY leaves Stop to press again", false, L"", 1, KVEMU_FAULT_BUSY, 1, true, true, 1,
         1, 0x10000, nullptr},
        {"black print mode: Replace calls the utility", false, L"", 1, 0, 2, true, true, 0, 1, 0, nullptr},
        {"initial fill, region 40", true, L"40", 1, 0, 3, true, true, 0, 1, 0, L"popup_initial_fill"},
        {"initial fill, region 41, Stop hidden", true, L"41", 0, 0, 3, false, false, 0, 1, 0, nullptr},
        {"initial fill, another region", true, L"12", 1, 0, 3, true, true, 0, 1, 0, L"popup_initial_fill_other"},
        {"initial fill, closed by the status window", true, L"", 1, 0, 4, true, true, 0, 16, 0, nullptr},
    };
    DWORD ident = 0xE00;
    const CStmString savedRegion = TellvaneApp().m_strRID;
    for (const PopupCase& c : cases) {
        SCOPED_TRACE(c.what);
        KvEmuClearFaults(Ansi());
        KvEmuClearCommands(Ansi());
        ClearUtilityLog();
        if (c.fault != 0) {
            ASSERT_EQ(KvEmuQueueFault(Ansi(), c.fault, 1, 0, 0, 0), 0);
        }
        TellvaneApp().m_strRID = c.region;
        const bool first = std::wstring(c.region) == L"40" || std::wstring(c.region) == L"41";
        std::wstring caption, heading, message, inks;
        bool stopVisible = false, stopEnabled = false, stopShownAtStart = false;
        HWND owner = nullptr;
        const Run run = RunWith(
            ++ident, kWaitScrape,
            [&](CProgressMeter& meter, HWND window, DWORD, DWORD jobId) {
                std::unique_ptr<CStatusPopupDlg> popup(c.initialFill ? static_cast<CStatusPopupDlg*>(new CInitialFillDlg())
                                                                     : new CBkPrintModeDlgApop());
                g_openPopup = popup.get();
                owner = window;
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PopupOwnerProc));
                PopupUtilityCall utility;
                utility.type = 3;
                const INT_PTR result = popup->DoModal(Name(), L"Cyan\r\nYellow", c.showStop, jobId, &meter, nullptr, utility);
                g_openPopup = nullptr;
                return result;
            },
            [&](HWND popup, CProgressMeter&) {
                wchar_t text[256] = {};
                GetWindowTextW(popup, text, 256);
                caption = text;
                heading = kv::uidriver::ControlText(popup, c.initialFill ? 31435 : 31377);
                message = kv::uidriver::ControlText(popup, c.initialFill ? 31436 : 31379);
                if (!c.initialFill) inks = kv::uidriver::ControlText(popup, 31384);
                stopShownAtStart = IsWindowVisible(GetDlgItem(popup, kPopupStop)) != FALSE;
                if (c.screen != nullptr) {
                    EXPECT_TRUE(kv::uidriver::CaptureScreen(popup, std::wstring(c.screen) + L"_" + kArch));
                }
                const HWND stop = GetDlgItem(popup, kPopupStop);
                if (c.action == 1) {
                    Press(popup, kPopupStop);
                    EXPECT_FALSE(IsWindowEnabled(stop));
                    // The printer's answer hides Stop or enables it again.
                    EXPECT_TRUE(StepUntil([&] { return !IsWindowVisible(stop) || IsWindowEnabled(stop); }));
                } else if (c.action == 2) {
                    Press(popup, kPopupReplace);
                }
                stopVisible = IsWindowVisible(stop) != FALSE;
                stopEnabled = IsWindowEnabled(stop) != FALSE && stopVisible;
                if (c.action == 4) {
                    SendMessageW(owner, kCloseOpenPopup, 16, 0);
                } else {
                    kv::uidriver::ClickDialogButton(popup, kPopupClose);
                }
            });
        ASSERT_TRUE(run.shown);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(stopShownAtStart, c.showStop != 0);
        EXPECT_EQ(stopVisible, c.stopVisibleAfter);
        EXPECT_EQ(stopEnabled, c.stopEnabledAfter);
        EXPECT_EQ(ResetCommands(), c.resets);
        if (c.initialFill) {
            EXPECT_EQ(caption, UiString(s_ui, first ? 31437 : 31438));
            EXPECT_EQ(heading, UiString(s_ui, first ? 31439 : 31440));
            std::wstring want = UiString(s_ui, first ? 31441 : 31442);
            want.replace(want.find(L"%ink%"), 5, L"Cyan\r\nYellow");
            EXPECT_EQ(message, want);
        } else {
            EXPECT_EQ(caption, UiString(s_ui, 1100) + L" : " + Name());
            EXPECT_EQ(heading, UiString(s_ui, 31378));
            std::wstring want = UiString(s_ui, 31380);
            want.replace(want.find(L"%ink%"), 5, L"Cyan\r\nYellow");
            want.replace(want.find(L"%btn%"), 5, UiString(s_ui, 35272));
            EXPECT_EQ(message, want);
            EXPECT_EQ(inks, L"Cyan\r\nYellow");
        }
        const std::string log = UtilityLog();
        if (c.action == 2)
            EXPECT_EQ(log.rfind("UtInkReplacementW\t", 0), 0u) << log;
        else
            EXPECT_TRUE(log.empty()) << log;
        ExpectJobCancel(c.cancelReason);
        Control<PFN_KvJobProgressReset>("KvJobProgressReset")();
    }
    TellvaneApp().m_strRID = savedRegion;
}

// On a print server of type 1 Stop sends the job reset "rj" for the job's host data over the
// network channel. A printer that answers NA or BUSY gets the reset again after the pause (at
// most three resets in all); "rj:OK;" hides Stop; three refusals leave it disabled; an answer
// the pop-up does not know enables it again. A job whose host data the progress module cannot
// give gets no reset at all (the printer would not know which job), yet it is cancelled.
struct NetworkResetCase {
    const char* what;
    uint32_t fault;      // the fault of the printer's answers (0: none)
    uint32_t count;      // how many answers carry it (0: every one)
    int resets;          // "rj" commands the printer received
    bool stopVisibleAfter, stopEnabledAfter;
    bool hostData = true;  // the progress module gives the job's host data
};

TEST_F(StatusPopups, OnAPrintServerStopRetriesTheJobResetThreeTimesAtMost) {
    const NetworkResetCase cases[] = {
        {"the job reset confirmed hides Stop", 0, 0, 1, false, false},
        {"one BUSY, then confirmed", KVEMU_FAULT_BUSY, 1, 2, false, false},
        {"two NA, then confirmed", KVEMU_FAULT_NA, 2, 3, false, false},
        {"BUSY every time: three resets, then Stop stays disabled", KVEMU_FAULT_BUSY, 0, 3, true, false},
        {"NA every time: three resets, then Stop stays disabled", KVEMU_FAULT_NA, 0, 3, true, false},
        {"an answer it does not know enables Stop again", KVEMU_FAULT_GARBLED, 1, 1, true, true},
        {"without the job's host data no reset is sent and Stop stays disabled", 0, 0, 0, true, false, false},
    };
    // The job's host data: the length of the job-name table, its type, the table.
    static const uint8_t kTable[] = {'P', 'o', 's', 't', '7'};
    std::memset(m_host, 0, sizeof(m_host));
    m_host[0] = sizeof(kTable);
    m_host[1] = 2;
    std::memcpy(m_host + 2, kTable, sizeof(kTable));
    DWORD ident = 0xE40;
    for (const NetworkResetCase& c : cases) {
        SCOPED_TRACE(c.what);
        m_noHost = !c.hostData;
        ASSERT_EQ(KvEmuSetNetwork(Ansi(), KVEMU_NETWORK_D4), 0);
        KvEmuClearFaults(Ansi());
        KvEmuClearCommands(Ansi());
        std::vector<uint8_t> expected;  // the reset the printer must receive, inside the network request
        auto resets = [&] {
            int n = 0;
            for (uint32_t i = 0; i < KvEmuCommandCount(Ansi()) && i < 256; ++i) {
                KvEmuCommand k{};
                if (KvEmuGetCommand(Ansi(), i, &k) != 0 || k.channelKind != KVEMU_CHANNEL_NETWORK || expected.empty())
                    continue;
                const uint8_t* end = k.bytes + (k.size < sizeof(k.bytes) ? k.size : sizeof(k.bytes));
                const uint8_t* begin = k.bytes;
                if (std::search(begin, end, expected.begin(), expected.end()) != end) ++n;
            }
            return n;
        };
        bool stopVisible = false, stopEnabled = false, serverSeen = false, settled = false;
        int sentBeforeMore = -1;
        const Run run = RunWith(
            ++ident, kWaitScrape,
            [&](CProgressMeter& meter, HWND window, DWORD, DWORD jobId) {
                CBkPrintModeDlgApop popup;
                g_openPopup = &popup;
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(PopupOwnerProc));
                const INT_PTR result = popup.DoModal(Name(), L"Photo Black", 1, jobId, &meter, nullptr, PopupUtilityCall{});
                g_openPopup = nullptr;
                return result;
            },
            [&](HWND dialog, CProgressMeter& meter) {
                const DWORD job = meter.GetCurrentJobId();
                const size_t params = sizeof(kTable) + 6;
                expected = {'r', 'j', static_cast<uint8_t>(params), 0, 0, 2, static_cast<uint8_t>(job),
                            static_cast<uint8_t>(job >> 8), static_cast<uint8_t>(job >> 16), static_cast<uint8_t>(job >> 24)};
                expected.insert(expected.end(), kTable, kTable + sizeof(kTable));
                const HWND stop = GetDlgItem(dialog, kPopupStop);
                // Stop asks the printer for its print-server type at once; the reset leaves with
                // the command thread's first turn, so the answers' fault is set in between.
                Press(dialog, kPopupStop);
                EXPECT_FALSE(IsWindowEnabled(stop));
                if (g_openPopup->m_pChannel == nullptr) {
                    ADD_FAILURE() << "Stop made no command channel";
                    kv::uidriver::ClickDialogButton(dialog, kPopupClose);
                    return;
                }
                serverSeen = g_openPopup->m_pChannel->m_nPrintServerType == 1;
                if (c.fault != 0) {
                    EXPECT_EQ(KvEmuQueueFault(Ansi(), c.fault, c.count, 0, 0, KVEMU_CHANNEL_NETWORK), 0);
                }
                // Settled: every reset sent, none waiting to leave, and the last answer taken.
                CRyxCmdChnl& channel = *g_openPopup->m_pChannel;
                settled = StepUntil([&] {
                    if (resets() < c.resets || channel.PendingCommands() != 0) return false;
                    CMD_DATA waiting;
                    return !channel.GetReply(waiting);
                });
                // More of the printer's time brings no further reset.
                sentBeforeMore = resets();
                for (int i = 0; i < 30; ++i) {
                    KvPeClockAdvanceCapped(100, 300);
                    Sleep(1);
                }
                stopVisible = IsWindowVisible(stop) != FALSE;
                stopEnabled = IsWindowEnabled(stop) != FALSE && stopVisible;
                kv::uidriver::ClickDialogButton(dialog, kPopupClose);
            });
        KvEmuClearFaults(Ansi());
        KvEmuSetNetwork(Ansi(), KVEMU_USB);
        ASSERT_TRUE(run.shown);
        EXPECT_TRUE(serverSeen);
        EXPECT_TRUE(settled);
        EXPECT_EQ(run.result, 1);
        EXPECT_EQ(sentBeforeMore, c.resets);
        EXPECT_EQ(resets(), c.resets);
        EXPECT_EQ(stopVisible, c.stopVisibleAfter);
        EXPECT_EQ(stopEnabled, c.stopEnabledAfter);
        // Stop cancels the job whatever the printer answers.
        const std::string jobLog = Log();
        EXPECT_NE(jobLog.find("SetJobInfo " + std::to_string(m_spoolJob) + " 202 0x10000\n"), std::string::npos) << jobLog;
        Control<PFN_KvJobProgressReset>("KvJobProgressReset")();
    }
}

TEST(StatusPopupMutexes, TheMutexNamesReplaceBackslashesAndTheChecksSeeThem) {
    const struct {
        const wchar_t* printer;
        const wchar_t* bpm;
        const wchar_t* fill;
    } cases[] = {
        {L"KV470 Pm", L"_BPM_APOP_MUTEX_KV470 Pm", L"_INITIAL_FILL_MUTEX_KV470 Pm"},
        {L"\\\\server\\KV470 Pm", L"_BPM_APOP_MUTEX___server_KV470 Pm", L"_INITIAL_FILL_MUTEX___server_KV470 Pm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.printer, c.printer + wcslen(c.printer)));
        EXPECT_EQ(PopupMutexName(kBpmPopupMutexPrefix, c.printer), c.bpm);
        EXPECT_EQ(PopupMutexName(kInitialFillMutexPrefix, c.printer), c.fill);
        EXPECT_FALSE(CBkPrintModeDlgApop::CheckBPM_APopup(c.printer));
        EXPECT_FALSE(CInitialFillDlg::CheckInitiallFillPopup(c.printer));
        HANDLE bpm = CreateMutexW(nullptr, FALSE, c.bpm);
        ASSERT_NE(bpm, nullptr);
        EXPECT_TRUE(CBkPrintModeDlgApop::CheckBPM_APopup(c.printer));
        EXPECT_FALSE(CInitialFillDlg::CheckInitiallFillPopup(c.printer));
        HANDLE fill = CreateMutexW(nullptr, FALSE, c.fill);
        ASSERT_NE(fill, nullptr);
        EXPECT_TRUE(CInitialFillDlg::CheckInitiallFillPopup(c.printer));
        CloseHandle(bpm);
        CloseHandle(fill);
        EXPECT_FALSE(CBkPrintModeDlgApop::CheckBPM_APopup(c.printer));
    }
    EXPECT_FALSE(CBkPrintModeDlgApop::CheckBPM_APopup(L""));
    EXPECT_FALSE(CInitialFillDlg::CheckInitiallFillPopup(nullptr));
}

}  // namespace

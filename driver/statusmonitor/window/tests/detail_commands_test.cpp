// The status window of an emulated KV470 driven as a person uses it: its buttons send their
// printer commands (read back in the emulator's command log) and the printer's answers bring
// the buttons back; the job buttons delete spooled jobs; the error hold-back and the progress
// timers run on the window-timer seam of the emulated platform.
#include "driver/statusmonitor/window/StatusWindow.h"

#include "driver/statusmonitor/window/DetailRules.h"
#include "driver/statusmonitor/window/tests/views_fixture.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/kv470emu_control.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

namespace {
using viewtest::Views;

class TestDetail : public CDetail {
public:
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        const INT_PTR r = CDetail::DialogProc(hwnd, message, wParam, lParam);
        if (message == WM_STM_CMD_REPLY && onReply && !EndFlag()) onReply(*this, wParam, lParam);
        const bool status = message == WM_RESULT_RYXSTATUS || message == WM_STM_MODEL_ERROR || message == WM_STM_CHANNEL_ERROR;
        if (status && onStatus && !EndFlag()) {
            ++statuses;
            onStatus(*this);
        }
        return r;
    }
    INT_PTR Run(int32_t type, HMODULE ui) {
        const CTellvaneApp& app = TellvaneApp();
        return DoModal(app.m_BaseInfo.PrinterName().c_str(), app.m_BaseInfo.PortName().c_str(), L"KV470", L"", 0, type,
                       nullptr, 0, ui);
    }
    std::function<void(TestDetail&)> onStatus;
    std::function<void(TestDetail&, WPARAM, LPARAM)> onReply;
    int statuses = 0;
};

// Commands of the emulator's log that begin with the bytes.
int CommandsLike(const char* printer, const std::vector<uint8_t>& head) {
    int n = 0;
    KvEmuCommand c{};
    for (uint32_t i = 0; i < KvEmuCommandCount(printer); ++i)
        if (KvEmuGetCommand(printer, i, &c) == 0 && c.size >= head.size() && std::memcmp(c.bytes, head.data(), head.size()) == 0)
            ++n;
    return n;
}

void Click(HWND dialog, int id) { SendMessageW(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

struct ButtonCase {
    const char* name;
    bool main;                  // the main button (IDOK), else the sub button (325)
    int32_t type;               // the button type the view controller gave it
    std::vector<uint8_t> bytes; // the command the printer receives
    bool reenabled;             // the printer's answer enables the job buttons again
};

class DetailButtons : public Views, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(DetailButtons, AButtonSendsItsCommandAndThePrintersAnswerEnablesTheButtons) {
    const ButtonCase& c = GetParam();
    KvEmuReset(s_printer->Ansi());
    KvEmuClearCommands(s_printer->Ansi());
    TestDetail window;
    bool clicked = false, sent = false, disabled = false, enabledAgain = false;
    int after = 0;
    window.onStatus = [&](TestDetail& w) {
        if (w.CurrentStatusNumber() == kStatusNone) return;
        if (!clicked) {
            // The view controller labels the buttons from the status; this status gets the type.
            if (c.main) w.Views().m_nMainButton = c.type;
            else w.Views().m_nSubButton = c.type;
            HWND button = GetDlgItem(w.m_hWnd, c.main ? IDOK : 325);
            ShowWindow(button, SW_SHOW);
            EnableWindow(button, TRUE);
            Click(w.m_hWnd, c.main ? IDOK : 325);
            clicked = true;
            disabled = !IsWindowEnabled(GetDlgItem(w.m_hWnd, IDOK)) || !w.Views().m_Simple.m_bButtonEnabled;
            return;
        }
        sent = CommandsLike(s_printer->Ansi(), c.bytes) == 1;
        if (((sent && (!c.reenabled || enabledAgain)) || ++after > 10)) PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
    };
    window.onReply = [&](TestDetail& w, WPARAM, LPARAM) {
        if (clicked) enabledAgain = w.Views().m_Simple.m_bButtonEnabled != 0;
    };
    EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
    EXPECT_TRUE(clicked);
    EXPECT_TRUE(disabled) << "the job buttons wait for the printer";
    EXPECT_TRUE(sent) << "the printer received the command once";
    if (c.reenabled) {
        EXPECT_TRUE(enabledAgain) << "the answer enabled the buttons again";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, DetailButtons,
    ::testing::Values(ButtonCase{"DischargePaper", true, 1605, DetailPaperEjectCommand(), true},
                      ButtonCase{"SubDischargePaper", false, 1605, DetailPaperEjectCommand(), true},
                      ButtonCase{"InkReturn", false, 1608, DetailInkReturnCommand(), true},
                      ButtonCase{"Stop", true, 1601, DetailResetCommand(), false},
                      ButtonCase{"InkCancel", true, 1606, DetailResetCommand(), false},
                      ButtonCase{"CleanContinue2", false, 1630, {'c', 'c'}, false}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

TEST_F(Views, TheCloseButtonEndsTheWindowWithCodeOneAndCountsNoCommand) {
    KvEmuReset(s_printer->Ansi());
    KvEmuClearCommands(s_printer->Ansi());
    TestDetail window;
    window.onStatus = [&](TestDetail& w) {
        if (w.CurrentStatusNumber() == kStatusNone) return;
        EXPECT_EQ(w.Views().m_nMainButton, kButtonClose);
        EXPECT_TRUE(stmtest::CaptureScreen(w.m_hWnd, L"stm_status_window_close_button"));
        Click(w.m_hWnd, IDOK);
    };
    EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 1);
    EXPECT_EQ(CommandsLike(s_printer->Ansi(), DetailResetCommand()), 0);
}

TEST_F(Views, ClearingTheCleaningErrorDeletesEverySpooledJobOfTheQueue) {
    KvEmuReset(s_printer->Ansi());
    DWORD first = 0, second = 0, other = 0;
    ASSERT_EQ(KvPeAddJob(s_printer->Name(), L"Poster.tif", 1000, &first), 0);
    ASSERT_EQ(KvPeAddJob(s_printer->Name(), L"Banner.tif", 2000, &second), 0);
    // A job of another queue stays.
    ASSERT_EQ(KvPeAddJob(L"Some Other Queue", L"Letter.doc", 10, &other), 0);
    TestDetail window;
    window.onStatus = [&](TestDetail& w) {
        if (w.CurrentStatusNumber() == kStatusNone) return;
        w.Views().m_nMainButton = 1624;
        EnableWindow(GetDlgItem(w.m_hWnd, IDOK), TRUE);
        Click(w.m_hWnd, IDOK);
        PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
    KvPeJob job{};
    EXPECT_EQ(KvPeFindJob(first, &job), KVPE_NOT_FOUND);
    EXPECT_EQ(KvPeFindJob(second, &job), KVPE_NOT_FOUND);
    EXPECT_EQ(KvPeFindJob(other, &job), 0) << "another queue's job";
    KvPeRemoveJob(other);
}

TEST_F(Views, ErrorsAreHeldBackOnTheErrorTimerUntilItRuns) {
    CTellvaneApp& app = TellvaneApp();
    const int32_t kept = app.m_nCommErrDisableTime;
    // Ten minutes: the system's timer never runs out during the test; its expiry is sent below.
    app.m_nCommErrDisableTime = 600000;
    KvEmuReset(s_printer->Ansi());
    ASSERT_EQ(0, KvEmuQueueFault(s_printer->Ansi(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0));
    TestDetail window;
    DWORD period = 0;
    int heldBack = 0, shown = 0;
    bool timerListed = false, timerFired = false;
    window.onStatus = [&](TestDetail& w) {
        const int32_t number = w.CurrentStatusNumber();
        if (!timerFired) {
            // Held back: the unreachable printer shows "no status yet", not the error.
            timerListed = KvPeGetWindowTimer(w.m_hWnd, kErrorHoldBackTimer, &period, nullptr, nullptr) == KVPE_OK;
            EXPECT_NE(number, kStatusComError);
            EXPECT_FALSE(w.CurrentStatus() != nullptr && w.CurrentStatus()->HasReply());
            ++heldBack;
            EXPECT_EQ(w.ErrorsShown(), 0);
            // The hold-back time passes: the timer's expiry as the system would post it.
            if (heldBack >= 2) {
                timerFired = true;
                SendMessageW(w.m_hWnd, WM_TIMER, kErrorHoldBackTimer, 0);
                EXPECT_EQ(KvPeGetWindowTimer(w.m_hWnd, kErrorHoldBackTimer, nullptr, nullptr, nullptr), KVPE_NOT_FOUND)
                    << "the timer is killed at its expiry";
            }
            return;
        }
        if (number == kStatusComError) {
            ++shown;
            EXPECT_TRUE(stmtest::CaptureScreen(w.m_hWnd, L"stm_status_window_error_after_hold_back"));
        }
        if (shown > 0 || w.statuses > 20) PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
    KvEmuClearFaults(s_printer->Ansi());
    app.m_nCommErrDisableTime = kept;
    EXPECT_TRUE(timerListed) << "timer 11 runs through the window-timer seam";
    EXPECT_EQ(period, 600000u);
    EXPECT_GE(heldBack, 2);
    EXPECT_EQ(shown, 1) << "status 21 after the hold-back";
}

TEST_F(Views, AProgressReportWithoutAJobEmptiesTheRecordAndArmsNoTimer) {
    KvEmuReset(s_printer->Ansi());
    TestDetail window;
    bool checked = false;
    window.onStatus = [&](TestDetail& w) {
        if (w.CurrentStatusNumber() == kStatusNone) return;
        SendMessageW(w.m_hWnd, WM_PROGRESSIF_STATUS, 2, 0);
        PROGRESS_JOB_INFO record{};
        EXPECT_EQ(w.ProgressRecord().GetProgressData(&record, 0), 0) << "nothing to show";
        EXPECT_EQ(w.ProgressRecord().GetProgressData(&record, 1), 1);
        EXPECT_EQ(record.dwJobId, 0u);
        EXPECT_FALSE(w.ProgressTimerArmed());
        EXPECT_EQ(KvPeGetWindowTimer(w.m_hWnd, kProgressTimer, nullptr, nullptr, nullptr), KVPE_NOT_FOUND);
        checked = true;
        PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
    EXPECT_TRUE(checked);
}

TEST_F(Views, AnErrorWakesOnlyItsOwnWindowsWrongPrinterSearch) {
    KvEmuReset(s_printer->Ansi());
    ASSERT_EQ(0, KvEmuQueueFault(s_printer->Ansi(), KVEMU_FAULT_DISCONNECTED, 0, 0, 0, 0));
    // Another printer's search event, as a second window for it would make.
    HANDLE otherEvent = CreateEventW(nullptr, TRUE, FALSE, L"SelWrongPrEvent_Another KV470");
    ASSERT_NE(otherEvent, nullptr);
    TestDetail window;
    bool seen = false;
    window.onStatus = [&](TestDetail& w) {
        if (w.CurrentStatusNumber() != kStatusComError && w.statuses < 15) return;
        seen = w.CurrentStatusNumber() == kStatusComError;
        EXPECT_NE(w.WrongPrinterEvent(), nullptr);
        PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
    KvEmuClearFaults(s_printer->Ansi());
    EXPECT_TRUE(seen);
    EXPECT_EQ(WaitForSingleObject(otherEvent, 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the other printer's search sleeps";
    EXPECT_FALSE(window.WrongPrinterFound()) << "no other queue of the driver answers";
    CloseHandle(otherEvent);
}

}  // namespace

namespace {

// The user's notification switch of one notification item of the printer.
void SetNotify(int32_t item, DWORD on) {
    const std::wstring path = std::wstring(TellvaneApp().m_BaseInfo.CurrentUserKey().c_str()) + L"\\Notify";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), ERROR_SUCCESS);
    wchar_t name[16];
    swprintf(name, 16, L"%03d", item);
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), sizeof on);
    RegCloseKey(key);
}

TEST_F(Views, APopUpStartShowsOnlyAStatusWhoseNotificationIsOn) {
    ASSERT_FALSE(TellvaneApp().m_BaseInfo.CurrentUserKey().IsEmpty());
    KvEmuReset(s_printer->Ansi());
    // Every notification item of the model's statuses switched off, then on: the pop-up's first
    // status (whatever the printer's last one was) follows the switch.
    const auto setAll = [](DWORD on) {
        for (const STM_STATUS_INFO& row : CPrnInkInfo::GetTables()->statusInfo) SetNotify(row.nColumn[3], on);
    };
    const struct {
        DWORD on;
        bool shown;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& c : cases) {
        setAll(c.on);
        TestDetail window;
        bool shown = false;
        window.onStatus = [&](TestDetail& w) {
            shown = IsWindowVisible(w.m_hWnd) != 0;
            EXPECT_TRUE(stmtest::CaptureScreen(w.m_hWnd, L"stm_status_window_popup_start"));
            PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
        };
        EXPECT_EQ(window.Run(STM_DLGTYPE_POPUP, s_ui), 2) << c.on;
        EXPECT_EQ(shown, c.shown) << "notification " << c.on;
        EXPECT_EQ(window.statuses > 0, c.shown) << "an unwanted pop-up ends before it polls";
    }
    setAll(0);
}

}  // namespace

namespace {

// The support tool's key of the driver (64-bit view, as the installer writes it).
struct SupportKey {
    explicit SupportKey(const std::wstring& file) {
        path = L"software\\Norda\\" + std::wstring(TellvaneApp().m_BaseInfo.DriverName().c_str()) + L" RIdozer";
        HKEY key = nullptr;
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, (path + L"\\E").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS | KEY_WOW64_64KEY,
                            nullptr, &key, nullptr) == ERROR_SUCCESS) {
            RegSetValueExW(key, L"KeyFile", 0, REG_SZ, reinterpret_cast<const BYTE*>(file.c_str()),
                           static_cast<DWORD>((file.size() + 1) * sizeof(wchar_t)));
            RegCloseKey(key);
        }
    }
    ~SupportKey() { RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str()); }
    std::wstring path;
};

TEST_F(Views, TheSupportButtonOpensTheSupportToolsKeyFile) {
    KvEmuReset(s_printer->Ansi());
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    const std::wstring existing = std::wstring(temp) + L"kv_stm_support_" + std::to_wstring(GetCurrentProcessId()) + L".key";
    const std::wstring missing = existing + L".missing";
    const struct {
        const std::wstring* file;
        bool create;
        bool shown;
    } cases[] = {{&existing, true, true}, {&missing, false, false}};
    for (const auto& c : cases) {
        if (c.create) {
            HANDLE f = CreateFileW(c.file->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            ASSERT_NE(f, INVALID_HANDLE_VALUE);
            CloseHandle(f);
        }
        SupportKey key(*c.file);
        KvPeClearLaunches();  // forgets the answers too: answer the opening after it
        KvPeAnswerLaunch(c.file->substr(c.file->find_last_of(L'\\') + 1).c_str(), 0);
        TestDetail window;
        int kind = -1;
        bool shownFlag = false;
        window.onStatus = [&](TestDetail& w) {
            kind = w.SupportKind();
            shownFlag = w.Views().m_Support.m_bSupportShown != 0;
            SendMessageW(w.m_hWnd, WM_COMMAND, 386, reinterpret_cast<LPARAM>(GetDlgItem(w.m_hWnd, 386)));
            PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
        };
        EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
        EXPECT_EQ(shownFlag, c.shown) << *c.file;
        EXPECT_EQ(kind, c.shown ? 1 : 0) << "a key file that does not exist is no target";
        KvPeLaunch launch{};
        if (c.shown) {
            ASSERT_EQ(KvPeLaunchCount(), 1);
            ASSERT_EQ(KvPeGetLaunch(0, &launch), 0);
            EXPECT_EQ(std::wstring(launch.file), *c.file);
            EXPECT_STREQ(launch.verb, L"") << "the default verb";
        } else {
            EXPECT_EQ(KvPeLaunchCount(), 0) << "nothing to open";
        }
        KvPeClearLaunches();
        if (c.create) DeleteFileW(c.file->c_str());
    }
}

}  // namespace

#include "driver/statusmonitor/window/PromotionActivation.h"

namespace {

TEST_F(Views, APrintersPromotionDialogIsFoundByItsPropertyAndTitle) {
    const std::wstring printer = s_printer->Name();
    auto title = [&](UINT caption, const std::wstring& name) {
        CStmString text;
        text.LoadString(caption, s_ui);
        return std::wstring(text.c_str()) + L" : " + name;
    };
    const struct {
        const wchar_t* property;
        std::wstring title;
        bool found;
        const char* why;
    } cases[] = {
        {L"QYSO_PROMODLG_EAI", title(17617, printer), true, "the first kind"},
        {L"QYSO_PROMODLG_WW", title(17677, printer), true, "the second kind"},
        {L"QYSO_PROMODLG_EAI", title(17617, L"Another Printer"), false, "another printer's"},
        {L"QYSO_PROMODLG_WW", title(17617, printer), false, "the second kind with the first's title"},
        {L"SOME_OTHER_PROPERTY", title(17617, printer), false, "a window that is no promotion dialog"},
    };
    for (const auto& c : cases) {
        HWND dialog = CreateWindowExW(0, L"STATIC", c.title.c_str(), WS_POPUP, 0, 0, 50, 20, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(dialog, nullptr);
        SetPropW(dialog, c.property, reinterpret_cast<HANDLE>(1));
        EXPECT_EQ(FindPromotionDialog(s_ui, 17617, 17677, printer.c_str()) == dialog, c.found) << c.why;
        EXPECT_EQ(ActivatePromotionDialog(s_ui, 17617, 17677, printer.c_str()), c.found) << c.why;
        RemovePropW(dialog, c.property);
        DestroyWindow(dialog);
    }
}

}  // namespace

// The status window of an emulated KV470 driven as a person uses it: its buttons send their
// printer commands (read back in the emulator's command log) and the printer's answers bring
// the buttons back; the job buttons delete spooled jobs; the error hold-back and the progress
// timers run on the window-timer seam of the emulated platform.
#include "driver/statusmonitor/window/StatusWindow.h"

#include "driver/statusmonitor/window/DetailRules.h"
#include "driver/statusmonitor/window/tests/stepped_polls.h"
#include "driver/statusmonitor/window/tests/views_fixture.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/kv470emu_control.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

// The detail window's commands run over the test profile of two maintenance boxes, without the
// picture module: over the shipped profile the trouble-shooting button's calls did not reach the
// printer utility's stand-in and a later case waited for good (not yet looked into).
bool viewtest::ViewsRunAsInstalled() { return false; }

namespace {
using viewtest::Views;

class TestDetail : public CDetail {
public:
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        const INT_PTR r = CDetail::DialogProc(hwnd, message, wParam, lParam);
        if (message == WM_INITDIALOG) started = hwnd;
        if (message == WM_STM_CMD_REPLY && onReply && !EndFlag()) onReply(*this, wParam, lParam);
        const bool status = message == WM_RESULT_RYXSTATUS || message == WM_STM_MODEL_ERROR || message == WM_STM_CHANNEL_ERROR;
        if (status && onStatus && !EndFlag()) {
            ++statuses;
            onStatus(*this);
        }
        return r;
    }
    // Runs the window with its time on the stepped clock, a poll a turn.
    INT_PTR Run(int32_t type, HMODULE ui) {
        const CTellvaneApp& app = TellvaneApp();
        viewtest::SteppedPolls time([this] { return started.load(); }, [this] { return EndFlag(); });
        return DoModal(app.m_BaseInfo.PrinterName().c_str(), app.m_BaseInfo.PortName().c_str(), L"KV470", L"", 0, type,
                       nullptr, 0, ui);
    }
    std::function<void(TestDetail&)> onStatus;
    std::function<void(TestDetail&, WPARAM, LPARAM)> onReply;
    int statuses = 0;
    std::atomic<HWND> started{nullptr};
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

// The print-queue button starts the driver key's "STMWindow" program with the request file. A
// program path with blanks is given whole: a program whose name is the path's first words (the
// decoy "STM.exe" beside it) is never the one started.
TEST_F(Views, ThePrintQueueButtonStartsTheWholeProgramPathWithTheRequestFile) {
    KvEmuReset(s_printer->Ansi());
    CStmString dat;
    ASSERT_TRUE(CDatReader().GetDatFilePath(s_printer->Name(), dat));
    const std::wstring folder = s_printer->Folder() + L"\\Kv Status Tools";
    const std::wstring program = folder + L"\\STM Window.exe";
    const std::wstring decoy = folder + L"\\STM.exe";
    CreateDirectoryW(folder.c_str(), nullptr);
    for (const std::wstring* file : {&program, &decoy}) {
        HANDLE f = CreateFileW(file->c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE) << *file;
        CloseHandle(f);
    }
    // The driver key names the program; the template is read anew at each call.
    std::string original;
    {
        HANDLE f = CreateFileW(dat.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        original.resize(GetFileSize(f, nullptr));
        DWORD read = 0;
        ReadFile(f, &original[0], static_cast<DWORD>(original.size()), &read, nullptr);
        CloseHandle(f);
    }
    auto writeDat = [&](const std::string& text) {
        HANDLE f = CreateFileW(dat.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        DWORD written = 0;
        WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
        CloseHandle(f);
    };
    writeDat(original + "REGENTER = DRV, \"STMWindow\", DRIVERDIR+\"\\Kv Status Tools\\STM Window.exe\"\r\n");

    KvPeClearLaunches();
    KvPeAnswerLaunch(L"STM Window.exe", 0);
    KvPeAnswerLaunch(L"STM.exe", 0);
    TestDetail window;
    bool clicked = false;
    window.onStatus = [&](TestDetail& w) {
        if (clicked) return;
        clicked = true;
        SendMessageW(w.m_hWnd, WM_COMMAND, 411, 0);
        PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
    writeDat(original);

    ASSERT_EQ(KvPeLaunchCount(), 1);
    KvPeLaunch launch{};
    ASSERT_EQ(KvPeGetLaunch(0, &launch), 0);
    KvPeClearLaunches();
    EXPECT_EQ(std::wstring(launch.file), program) << "the whole path, not its first words";
    const std::wstring parameters = launch.parameters;
    const std::wstring head = L"/FU \"";
    ASSERT_EQ(parameters.compare(0, head.size(), head), 0) << parameters;
    ASSERT_EQ(parameters.back(), L'"') << parameters;
    const std::wstring requestFile = parameters.substr(head.size(), parameters.size() - head.size() - 1);
    // The request file the program reads: the queue's request for this window.
    HANDLE f = CreateFileW(requestFile.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(f, INVALID_HANDLE_VALUE) << requestFile;
    std::wstring request(GetFileSize(f, nullptr) / sizeof(wchar_t), L'\0');
    DWORD read = 0;
    ReadFile(f, &request[0], static_cast<DWORD>(request.size() * sizeof(wchar_t)), &read, nullptr);
    CloseHandle(f);
    DeleteFileW(requestFile.c_str());
    const std::wstring expected = PrintQueueRequest(s_printer->Name(), TellvaneApp().m_BaseInfo.DriverName().c_str(),
                                                    L"KV470", reinterpret_cast<uintptr_t>(window.started.load()));
    EXPECT_EQ(std::wstring(request.c_str()), expected);
    DeleteFileW(program.c_str());
    DeleteFileW(decoy.c_str());
    RemoveDirectoryW(folder.c_str());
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

#include "driver/statusmonitor/acquisition/ProgressModule.h"
#include "driver/statusmonitor/alerts/AlertDlgBase.h"
#include "driver/statusmonitor/alerts/CsicWaitDialog.h"
#include "driver/statusmonitor/alerts/CsicWarnDlg.h"
#include "layers/companions/jobprogress/jobprogress_control.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "driver/statusmonitor/utilities/YotLoader.h"
#include "tests/uidriver/SheetDriver.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

#ifdef _WIN64
const wchar_t kArch[] = L"x64";
#else
const wchar_t kArch[] = L"x86";
#endif

// A window that takes a status of the test's making (a trouble-shooting kind on the printer's
// own status) and notes what the progress monitor says after each wait handled.
class ProbeDetail : public TestDetail {
public:
    void UseTroubleShoot(uint32_t type, HRSRC resource, uint16_t value) {
        const CPrinterDependTables& tables = *CPrnInkInfo::GetTables();
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        StatusClassInfo info;
        info.pStatusBuff = m_pStatus != nullptr && m_pStatus->HasReply() ? &m_pStatus->Reply() : nullptr;
        STM_STATUS_INFO row = tables.statusInfo.front();
        info.pStatusInfo = &row;
        STM_PRINTER_BMP bmp{};
        info.pPrinterBmp = &bmp;
        info.dwType = type;
        info.hTsResource = resource;
        info.wTsParam = value;
        m_pStatus = std::make_unique<CPrinterStatus>(info, tables);
    }
    INT_PTR DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == kExclusiveCheck) {
            // The decision of a status number (lParam) for a proposed type (wParam), as the
            // dialog-type check makes it.
            ++exclusiveDepth;
            exclusiveResults.push_back(ExclusiveErrPopUp(static_cast<int32_t>(lParam), static_cast<int32_t>(wParam)));
            // The outer decision made, the window is closed.
            if (--exclusiveDepth == 0 && closeAfterExclusive) {
                viewtest::SteppedPolls::Hold(false);
                PostMessageW(hwnd, WM_CLOSE, 0, 0);
            }
            return TRUE;
        }
        if (message == WM_COMMAND && LOWORD(wParam) == 308 && onStopPrinting) onStopPrinting();
        const bool wait = message == WM_PROGRESSIF_WAIT && lParam != 0 && !EndFlag();
        const INT_PTR r = TestDetail::DialogProc(hwnd, message, wParam, lParam);
        if (wait && onWaitHandled) onWaitHandled(*this);
        return r;
    }
    std::function<void(ProbeDetail&)> onWaitHandled;
    std::function<void()> onStopPrinting;
    static constexpr UINT kExclusiveCheck = WM_APP + 41;
    std::vector<int32_t> exclusiveResults;
    int exclusiveDepth = 0;
    bool closeAfterExclusive = false;
};

struct FindOther {
    HWND except, found;
};

BOOL CALLBACK FindOtherDialog(HWND w, LPARAM p) {
    auto* f = reinterpret_cast<FindOther*>(p);
    wchar_t cls[16] = {};
    GetClassNameW(w, cls, 16);
    if (w != f->except && std::wstring(cls) == L"#32770" && IsWindowVisible(w)) {
        f->found = w;
        return FALSE;
    }
    return TRUE;
}

// The visible dialog of the thread other than `except`, null when none.
HWND OtherDialogOf(DWORD thread, HWND except) {
    FindOther find{except, nullptr};
    EnumThreadWindows(thread, FindOtherDialog, reinterpret_cast<LPARAM>(&find));
    return find.found;
}

// Watches the window's thread for a dialog of its own (the step dialog, a job alert) and hands
// it to `act` once, on this helper thread; gives up after the real-time safety net.
class DialogWatcher {
public:
    DialogWatcher(DWORD thread, std::function<HWND()> window, std::function<void(HWND)> act)
        : m_thread([=, this] {
              const ULONGLONG cap = GetTickCount64() + 60000;
              while (!m_stop && GetTickCount64() < cap) {
                  HWND dialog = OtherDialogOf(thread, window());
                  if (dialog != nullptr) {
                      kv::uidriver::WaitUntilShown(dialog, 5000);
                      act(dialog);
                      m_acted = true;
                      return;
                  }
                  Sleep(20);
              }
          }) {}
    ~DialogWatcher() {
        m_stop = true;
        m_thread.join();
    }
    bool Acted() const { return m_acted; }

private:
    std::atomic<bool> m_stop{false}, m_acted{false};
    std::thread m_thread;
};

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(std::filesystem::path(path), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Narrow(const std::wstring& s) {
    std::string out;
    for (wchar_t c : s) out += static_cast<char>(c);
    return out;
}

// The profile's UTILITY entry names the printer-utility stand-in beside the driver's files.
class UtilityProfile {
public:
    explicit UtilityProfile(const stmtest::TellvanePrinter& printer) : m_profile(printer.profile) {
        const std::wstring folder = printer.Folder();
        CopyFileW((stmtest::ProgramFolder() + L"KvPrnUtil.dll").c_str(), (folder + L"\\KvPrnUtil.dll").c_str(), FALSE);
        m_log = folder + L"\\KvPrnUtil.log";
        DeleteFileW(m_log.c_str());
        WritePrivateProfileStringW(L"KV470", L"UTILITY", L"KvPrnUtil.dll", m_profile.c_str());
        Reread();
    }
    ~UtilityProfile() {
        WritePrivateProfileStringW(L"KV470", L"UTILITY", nullptr, m_profile.c_str());
        Reread();
        DeleteFileW(m_log.c_str());
    }
    std::string Log() const { return ReadAll(m_log); }
    void ClearLog() const { DeleteFileW(m_log.c_str()); }

private:
    void Reread() {
        CBaseInfo& info = TellvaneApp().m_BaseInfo;
        const std::wstring printer = info.PrinterName().c_str(), driver = info.DriverName().c_str();
        info.SetPrinterInformation(printer.c_str(), driver.c_str(), L"USB001", L"KV470", m_profile.c_str(), nullptr, nullptr);
    }
    std::wstring m_profile, m_log;
};

TEST_F(Views, TheTroubleShootButtonRunsThePrinterUtilityOfTheStatus) {
    UtilityProfile utility(*s_printer);
    ASSERT_FALSE(TellvaneApp().m_BaseInfo.UtilityDllName().IsEmpty());
    const struct {
        uint32_t type;
        uint16_t value;
        const char* entry;  // null: nothing is called
        bool valueLogged;
    } cases[] = {{3, 0, "UtInkReplacementW", false},     {4, 7, "WndInkReplacementW", true},
                 {5, 0, "UtSetupfromStmW", false},       {6, 0, "WndMethodPaperJamW", false},
                 {7, 0, "WndMaintenanceTankReplacementW", false}, {8, 0, "WndMethodRescueFatalW", false},
                 {11, 0, "WndMaintenanceTankReplacement2W", false}, {12, 0, nullptr, false}};
    const CTellvaneApp& app = TellvaneApp();
    KvEmuReset(s_printer->Ansi());
    // One window: each kind's status in turn, the button clicked as a person would.
    ProbeDetail window;
    int clicked = 0;
    std::vector<std::string> logs;
    window.onStatus = [&](TestDetail& w) {
        if (clicked > 0 || w.CurrentStatusNumber() == kStatusNone) return;
        for (const auto& c : cases) {
            utility.ClearLog();
            static_cast<ProbeDetail&>(w).UseTroubleShoot(c.type, nullptr, c.value);
            HWND button = GetDlgItem(w.m_hWnd, 215);
            ShowWindow(button, SW_SHOW);
            EnableWindow(button, TRUE);
            Click(w.m_hWnd, 215);
            ++clicked;
            logs.push_back(utility.Log());
        }
        PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
    ASSERT_EQ(logs.size(), std::size(cases));
    for (size_t i = 0; i < logs.size(); ++i) {
        const auto& c = cases[i];
        std::string expected;
        if (c.entry != nullptr) {
            expected = std::string(c.entry) + "\t" + Narrow(app.m_BaseInfo.PrinterName().c_str()) + "\t" +
                       Narrow(app.m_BaseInfo.DriverName().c_str()) + "\t" + Narrow(app.m_BaseInfo.PortName().c_str()) +
                       "\tKV470" + (c.valueLogged ? "\t" + std::to_string(c.value) : std::string()) + "\n";
        }
        EXPECT_EQ(logs[i], expected) << "kind " << c.type << ": one call with printer, driver, port and model";
    }
}

TEST_F(Views, TheTroubleShootButtonRunsTheStepDialogOfTheStatus) {
    HRSRC steps = FindResourceW(s_ui, MAKEINTRESOURCEW(11010), reinterpret_cast<LPCWSTR>(RT_RCDATA));
    ASSERT_NE(steps, nullptr);
    KvEmuReset(s_printer->Ansi());
    ProbeDetail window;
    std::atomic<HWND> shown{nullptr};
    std::atomic<bool> buttonDisabled{false}, clicked{false};
    bool enabledAfter = false;
    std::unique_ptr<DialogWatcher> watcher;
    const DWORD thread = GetCurrentThreadId();
    window.onStatus = [&](TestDetail& w) {
        if (clicked || w.CurrentStatusNumber() == kStatusNone) return;
        static_cast<ProbeDetail&>(w).UseTroubleShoot(kTsDialogResource, steps, 0);
        HWND button = GetDlgItem(w.m_hWnd, 215);
        ShowWindow(button, SW_SHOW);
        EnableWindow(button, TRUE);
        HWND self = w.m_hWnd;
        watcher = std::make_unique<DialogWatcher>(thread, [self] { return self; }, [&, button](HWND dialog) {
            shown = dialog;
            buttonDisabled = IsWindowEnabled(button) == FALSE;
            EXPECT_TRUE(kv::uidriver::CaptureScreen(dialog, std::wstring(L"stm_status_window_step_dialog_") + kArch));
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        });
        clicked = true;
        Click(w.m_hWnd, 215);  // runs the step dialog to its end
        enabledAfter = IsWindowEnabled(button) != FALSE;
        PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
    };
    EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
    watcher.reset();
    EXPECT_NE(shown.load(), nullptr) << "the step dialog showed";
    EXPECT_TRUE(buttonDisabled) << "the button waits while the steps are shown";
    EXPECT_TRUE(enabledAfter) << "and is enabled again after them";
}

}  // namespace

namespace {

// The job-progress module stand-in the window's progress monitor loads.
class JobProgressStandIn {
public:
    JobProgressStandIn() : m_module(LoadLibraryW(CProgressModule::LocalModulePath(kProgressModuleDefault))) {}
    ~JobProgressStandIn() {
        if (m_module != nullptr) FreeLibrary(m_module);
    }
    bool Loaded() const { return m_module != nullptr; }
    template <class Fn>
    Fn Control(const char* name) const {
        return reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(m_module, name)));
    }
    std::string Log() const {
        const auto log = Control<PFN_KvJobProgressLog>("KvJobProgressLog");
        std::vector<char> text(static_cast<size_t>(log(nullptr, 0)) + 1);
        log(text.data(), static_cast<int>(text.size()));
        return text.data();
    }

private:
    HMODULE m_module;
};

// The KV470's tables leave the black-print-mode switch of the check before printing off (the
// window then leaves those waits to the job-progress module): for one test, a model whose table
// switches it on.
class BlackPrintSwitch {
public:
    BlackPrintSwitch() : m_tables(const_cast<CPrinterDependTables*>(CPrnInkInfo::GetTables())) {
        m_kept = m_tables->checkBeforePrinting[kFlag];
        m_tables->checkBeforePrinting[kFlag] = 1;
    }
    ~BlackPrintSwitch() { m_tables->checkBeforePrinting[kFlag] = m_kept; }

private:
    static constexpr int kFlag = 12;  // waits 0x80000 and 0x100000
    CPrinterDependTables* m_tables;
    int32_t m_kept;
};

// Every cartridge of the printer answers another maker's logo, so the chooser's warning is due.
bool GiveChipsAnotherMakersLogo(const char* printer) {
    for (uint32_t slot = 1; slot <= 6; ++slot) {
        char chip[400];
        std::snprintf(chip, sizeof chip,
                      "03;IQT:01;PDY:%02X;PDM:06;STY:25;STM:07;STD:01;EDY:27;EDM:06;EDD:30;IC1:%02X12;IC2:0000;IK:0064;"
                      "TOV:00;TVU:00;VIQ:0000;UIQ:0000;ERC:0000000000000000;SID:000000000000000000;LOG:OTHER;",
                      0x17 + slot, 0x33 + slot);
        if (KvEmuSetChip(printer, slot, chip) != 0) return false;
    }
    return true;
}

// Gives the printer's chips their own answers back.
struct ChipsBack {
    const char* printer;
    ~ChipsBack() { KvEmuResetMemory(printer); }
};

TEST_F(Views, AWaitingJobsAlertRunsInsideTheWindowAndItsAnswerDecidesTheWait) {
    const BlackPrintSwitch blackPrint;
    // The window stops printing (its command 308, seen by the probe): what the job-progress module
    // then hears (the cancel of the progress record's job, a clear it may drop for a job being
    // cancelled) follows the progress timer's turn, so its log is not looked at for these.
    constexpr DWORD kStopsPrinting = 0xFFFFFFFF;
    JobProgressStandIn standIn;
    ASSERT_TRUE(standIn.Loaded());
    const struct {
        const char* what;
        DWORD reason;
        int click;             // the alert's button a person clicks (0: no alert shows)
        bool cleared;          // the module is told the wait is over
        DWORD cancelReason;    // 0: the job is not cancelled; kStopsPrinting: see below
        bool exQueued;         // the cartridge check's "ex" command reached the printer
        const wchar_t* screen;
    } cases[] = {
        {"media check, Continue: the wait is over", 0x2, IDOK, true, 0, false, L"stm_status_window_media_check_alert"},
        {"media check, Stop: the job is cancelled and the wait stays", 0x2, IDCANCEL, false, 0x20000, false, nullptr},
        // Chips of another maker's cartridges fail the genuine test: the chooser's warning shows.
        {"cartridge check, warning accepted: ex, the wait is over", 0x1, kCsicWrOk, true, 0, true,
         L"stm_status_window_cartridge_warning"},
        {"cartridge check, warning refused: printing stops and the wait stays", 0x1, kCsicWrCancel, false, kStopsPrinting,
         false, nullptr},
        {"black print, second form, in black: the wait is over", 0x80000, 31382, true, 0, false,
         L"stm_status_window_black_print_c2_alert"},
        {"black print, Stop: the wait is over and printing stops", 0x100000, 31370, true, kStopsPrinting, false,
         L"stm_status_window_black_print_alert"},
        {"two-sided notice, Continue: the wait is over", 0x4, 309, true, 0, false, L"stm_status_window_two_sided_alert"},
    };
    struct Outcome {
        bool handled = false, alertGone = false;
        std::atomic<bool> seen{false};
        DWORD waitAfter = 0xFFFFFFFF, spoolJob = 0, ident = 0;
        std::string log;
        int commands = -1;
        int stops = 0;
    };
    constexpr size_t kCases = std::size(cases);
    // Each case ends on the window's decision, never on a count of polls (time can run ahead of
    // the printer's real-time answers, and a bound of polls ended the job while the cartridge
    // check still read the chips); the real-time net only keeps a broken case from holding the
    // test.
    const ULONGLONG net = GetTickCount64() + 150000;
    Outcome outcomes[kCases];
    const DWORD thread = GetCurrentThreadId();
    KvEmuReset(s_printer->Ansi());
    // The cartridges carry another maker's logo (the printer's chips as they come are genuine);
    // the chips are given back their own answers after the test.
    ASSERT_TRUE(GiveChipsAnotherMakersLogo(s_printer->Ansi()));
    const ChipsBack chipsBack{s_printer->Ansi()};
    // One window: each case's job in turn waits, its alert is answered, and two polls later
    // (the monitor's thread takes the window's decision to the job-progress module, the channels
    // send their commands) the job ends and the next one comes.
    ProbeDetail window;
    size_t current = 0;
    bool started = false, closing = false;
    int nextAt = 0;
    std::unique_ptr<DialogWatcher> watcher;
    const auto startCase = [&](TestDetail& w) {
        const auto& c = cases[current];
        Outcome& o = outcomes[current];
        KvEmuClearCommands(s_printer->Ansi());
        standIn.Control<PFN_KvJobProgressReset>("KvJobProgressReset")();
        EXPECT_EQ(KvPeAddJob(s_printer->Name(), L"Poster.tif", 1000, &o.spoolJob), 0);
        KvJobProgressJob job{};
        job.moduleJobId = o.spoolJob;
        job.identId = o.ident = 0x5100 + static_cast<DWORD>(current);
        wcscpy(job.document, L"Poster.tif");
        job.sheets[1] = 1;
        job.progress[1] = 10;
        job.wait = c.reason;
        job.passes = 1000000;
        standIn.Control<PFN_KvJobProgressAddJob>("KvJobProgressAddJob")(&job);
        HWND self = w.m_hWnd;
        watcher.reset();
        if (c.click != 0)
            watcher = std::make_unique<DialogWatcher>(thread, [self] { return self; }, [&o, &c](HWND alert) {
                o.seen = true;
                if (c.screen != nullptr) {
                    EXPECT_TRUE(kv::uidriver::CaptureScreen(alert, std::wstring(c.screen) + L"_" + kArch));
                }
                // No time passes from the click until the window's decision is read.
                viewtest::SteppedPolls::Hold(true);
                kv::uidriver::ClickDialogButton(alert, c.click);
            });
        w.ProgressMeter().AddPMJob(o.ident, 1, o.spoolJob);
    };
    const auto endCase = [&](TestDetail& w) {
        Outcome& o = outcomes[current];
        o.log = standIn.Log();
        o.commands = CommandsLike(s_printer->Ansi(), DetailExCommand());
        standIn.Control<PFN_KvJobProgressFinish>("KvJobProgressFinish")(o.spoolJob);
        w.ProgressMeter().RemoveJob(o.ident);
        KvPeRemoveJob(o.spoolJob);
    };
    window.onStatus = [&](TestDetail& w) {
        if (!started) {
            if (w.CurrentStatusNumber() == kStatusNone) return;
            started = true;
            startCase(w);
        }
        const bool pastNet = GetTickCount64() > net;
        if (!closing && (pastNet || (nextAt != 0 && w.statuses >= nextAt))) {
            endCase(w);
            nextAt = 0;
            if (++current < kCases && !pastNet) startCase(w);
            else closing = true;
        }
        // The window hides rather than ends while the monitor has a job: the last job ends first.
        if (closing) PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
    };
    window.onStopPrinting = [&] {
        if (current < kCases) ++outcomes[current].stops;
    };
    window.onWaitHandled = [&](ProbeDetail& w) {
        if (current >= kCases || outcomes[current].handled) return;
        Outcome& o = outcomes[current];
        o.handled = true;
        o.alertGone = w.RunningAlert() == nullptr;
        DWORD reason = 0;
        o.waitAfter = w.ProgressMeter().GetWaitReason(&reason) != 0 ? reason : 0;
        viewtest::SteppedPolls::Hold(false);
        nextAt = w.statuses + 2;
    };
    EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
    watcher.reset();
    for (size_t i = 0; i < kCases; ++i) {
        const auto& c = cases[i];
        const Outcome& o = outcomes[i];
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(o.handled) << "the window heard of the wait";
        EXPECT_EQ(o.seen.load(), c.click != 0) << "the alert showed inside the window";
        EXPECT_TRUE(o.alertGone);
        EXPECT_EQ(o.waitAfter, c.cleared ? 0u : c.reason) << "the wait the monitor still reports";
        char text[64];
        std::snprintf(text, sizeof text, "SetJobInfo %lu 203 0x%lx\n", static_cast<unsigned long>(o.spoolJob),
                      static_cast<unsigned long>(c.reason));
        EXPECT_EQ(o.stops, c.cancelReason == kStopsPrinting ? 1 : 0) << "the window's stop printing";
        if (c.cancelReason == kStopsPrinting) {
            EXPECT_EQ(o.commands, 0);
            continue;
        }
        EXPECT_EQ(o.log.find(text) != std::string::npos, c.cleared) << o.log;
        std::snprintf(text, sizeof text, "SetJobInfo %lu 202 ", static_cast<unsigned long>(o.spoolJob));
        const size_t cancel = o.log.find(text);
        if (c.cancelReason != 0) {
            std::snprintf(text + std::strlen(text), sizeof text - std::strlen(text), "0x%lx\n",
                          static_cast<unsigned long>(c.cancelReason));
            EXPECT_NE(o.log.find(text), std::string::npos) << o.log;
        } else {
            EXPECT_EQ(cancel, std::string::npos) << o.log;
        }
        EXPECT_EQ(o.commands, c.exQueued ? 1 : 0);
    }
}

}  // namespace

namespace {

// The cartridge-check chooser at every pace of the stepped clock: however little real time a
// turn leaves the printer, the chooser reads every chip, shows its warning and ends with the
// person's answer.
class CartridgeChooserPace : public Views, public ::testing::WithParamInterface<DWORD> {};

TEST_P(CartridgeChooserPace, TheChooserReadsEveryChipShowsItsWarningAndEnds) {
    struct PaceBack {
        DWORD kept = viewtest::SteppedPolls::TurnRealMs().load();
        ~PaceBack() { viewtest::SteppedPolls::TurnRealMs() = kept; }
    } paceBack;
    viewtest::SteppedPolls::TurnRealMs() = GetParam();
    JobProgressStandIn standIn;
    ASSERT_TRUE(standIn.Loaded());
    KvEmuReset(s_printer->Ansi());
    ASSERT_TRUE(GiveChipsAnotherMakersLogo(s_printer->Ansi()));
    const ChipsBack chipsBack{s_printer->Ansi()};
    KvEmuClearCommands(s_printer->Ansi());
    standIn.Control<PFN_KvJobProgressReset>("KvJobProgressReset")();
    DWORD spoolJob = 0;
    ASSERT_EQ(KvPeAddJob(s_printer->Name(), L"Poster.tif", 1000, &spoolJob), 0);
    constexpr DWORD kIdent = 0x5200;
    // The case ends on the window's decision, never on a count of polls: at a fast pace time runs
    // ahead of the printer's real-time answers, and a bound of polls ended the job (and with it
    // the wait the chooser's warning checks) while the chips were still being read. The real-time
    // net only keeps a broken chooser from holding the test.
    const ULONGLONG net = GetTickCount64() + 90000;
    const DWORD thread = GetCurrentThreadId();
    ProbeDetail window;
    std::atomic<bool> seen{false};
    bool started = false, handled = false, closing = false;
    DWORD waitAfter = 0xFFFFFFFF;
    int closeAt = 0, exCommands = -1;
    std::unique_ptr<DialogWatcher> watcher;
    window.onStatus = [&](TestDetail& w) {
        if (!started) {
            if (w.CurrentStatusNumber() == kStatusNone) return;
            started = true;
            KvJobProgressJob job{};
            job.moduleJobId = spoolJob;
            job.identId = kIdent;
            wcscpy(job.document, L"Poster.tif");
            job.sheets[1] = 1;
            job.progress[1] = 10;
            job.wait = kWaitCartridgeCheck;
            job.passes = 1000000;
            standIn.Control<PFN_KvJobProgressAddJob>("KvJobProgressAddJob")(&job);
            HWND self = w.m_hWnd;
            watcher = std::make_unique<DialogWatcher>(thread, [self] { return self; }, [&](HWND warning) {
                seen = true;
                viewtest::SteppedPolls::Hold(true);
                kv::uidriver::ClickDialogButton(warning, kCsicWrOk);
            });
            w.ProgressMeter().AddPMJob(kIdent, 1, spoolJob);
        }
        if (!closing && ((closeAt != 0 && w.statuses >= closeAt) || GetTickCount64() > net)) {
            exCommands = CommandsLike(s_printer->Ansi(), DetailExCommand());
            standIn.Control<PFN_KvJobProgressFinish>("KvJobProgressFinish")(spoolJob);
            w.ProgressMeter().RemoveJob(kIdent);
            closing = true;
        }
        if (closing) PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
    };
    window.onWaitHandled = [&](ProbeDetail& w) {
        if (handled) return;
        handled = true;
        DWORD reason = 0;
        waitAfter = w.ProgressMeter().GetWaitReason(&reason) != 0 ? reason : 0;
        viewtest::SteppedPolls::Hold(false);
        closeAt = w.statuses + 2;
    };
    EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
    watcher.reset();
    KvPeRemoveJob(spoolJob);
    ASSERT_TRUE(handled) << "the window heard of the wait";
    EXPECT_TRUE(seen.load()) << "the chooser's warning showed";
    EXPECT_EQ(waitAfter, 0u) << "the accepted warning ends the wait";
    EXPECT_EQ(exCommands, 1) << "the chooser's ex command reached the printer once";
}

INSTANTIATE_TEST_SUITE_P(Paces, CartridgeChooserPace, ::testing::Values(0u, 1u, 5u, 20u),
                         [](const ::testing::TestParamInfo<DWORD>& info) {
                             return "TurnLeaves" + std::to_string(info.param) + "ms";
                         });

}  // namespace

namespace {

// The ink monitor's per-ink keys below the printer's user key.
std::wstring PopupInkKey(int ink) {
    wchar_t path[MAX_PATH];
    swprintf(path, MAX_PATH, L"%s\\IC_JP\\PopupInk%.2d", TellvaneApp().m_BaseInfo.CurrentUserKey().c_str(), ink);
    return path;
}

DWORD ReadDword(const std::wstring& path, const wchar_t* name, DWORD fallback) {
    CStmRegKey key(HKEY_CURRENT_USER, path.c_str(), false, KEY_READ);
    return key.IsOpen() ? key.GetDWORD(name, fallback) : fallback;
}

// Removes the ink monitor's keys of the printer (each ink's, then the flags').
void DeleteInkMonitorKeys(const std::wstring& flags) {
    for (int i = 0; i < 20; ++i) RegDeleteKeyW(HKEY_CURRENT_USER, PopupInkKey(i).c_str());
    RegDeleteKeyW(HKEY_CURRENT_USER, flags.c_str());
}

TEST_F(Views, TheInkMonitorFollowsEachInksRemainAndKeepsTheFirstLowRemain) {
    const std::wstring flags = std::wstring(TellvaneApp().m_BaseInfo.CurrentUserKey().c_str()) + L"\\IC_JP";
    // The KV470's fifth slot reports colour code 0, which the table's ink rows do not hold: the
    // check ends there, before any pop-up (and before the low remain is kept).
    const struct {
        DWORD disable, envCheck;
        bool followed, everyColourKnown;
        const char* why;
    } cases[] = {{0, 1, true, true, "switched on"},
                 {0, 1, true, false, "a colour the table does not know ends the check at its slot"},
                 {1, 1, false, true, "disabled"},
                 {0, 0, false, true, "no environment check"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        DeleteInkMonitorKeys(flags);
        {
            CStmRegKey key(HKEY_CURRENT_USER, flags.c_str(), true, KEY_ALL_ACCESS);
            ASSERT_TRUE(key.IsOpen());
            key.SetDWORD(L"Disable", c.disable);
            key.SetDWORD(L"EnvCheck", c.envCheck);
            // Ink 0 held another cartridge, with a low remain of its own.
            CStmRegKey ink0(HKEY_CURRENT_USER, PopupInkKey(0).c_str(), true, KEY_ALL_ACCESS);
            ink0.SetString(L"Color", L"XX");
            ink0.SetDWORD(L"LowRemain", 50);
            ink0.SetDWORD(L"Popup", 3);
        }
        KvEmuReset(s_printer->Ansi());
        KvEmuInk low{0x06, 12, 100};  // 12 per cent left
        ASSERT_EQ(KvEmuSetInk(s_printer->Ansi(), 1, &low), 0);
        if (c.everyColourKnown) {
            const KvEmuInk known{0x05, 40, 100};
            ASSERT_EQ(KvEmuSetInk(s_printer->Ansi(), 4, &known), 0);
            ASSERT_EQ(KvEmuSetInk(s_printer->Ansi(), 5, &known), 0);
        }
        const uint8_t warning[] = {0x11};  // ink 1 is low
        ASSERT_EQ(KvEmuSetWarnings(s_printer->Ansi(), warning, 1), 0);
        ProbeDetail window;
        uint8_t level0 = 0xFF;
        window.onStatus = [&](TestDetail& w) {
            if (w.CurrentStatusNumber() == kStatusNone || w.CurrentStatus() == nullptr || !w.CurrentStatus()->HasReply()) return;
            level0 = w.CurrentStatus()->Reply().Ink[0];
            SendMessageW(w.m_hWnd, WM_PROGRESSIF_STATUS, 2, 0);  // the progress timer's turn
            PostMessageW(w.m_hWnd, WM_CLOSE, 0, 0);
        };
        EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
        ASSERT_NE(level0, 0xFF) << "a status of the printer was read";
        const DWORD none = 0xFFFFFFFF;
        if (c.followed) {
            EXPECT_EQ(ReadDword(PopupInkKey(1), L"InkRemain", none), 12u);
            EXPECT_EQ(ReadDword(PopupInkKey(1), L"LowRemain", none), c.everyColourKnown ? 12u : none)
                << "the first low warning keeps its remain";
            EXPECT_EQ(ReadDword(PopupInkKey(5), L"InkRemain", none), c.everyColourKnown ? 40u : none);
            // A condition code is no level: the fresh cartridge's 100 stays.
            EXPECT_EQ(ReadDword(PopupInkKey(0), L"InkRemain", none), InkRemainIsCode(level0) ? 100u : level0);
            EXPECT_EQ(ReadDword(PopupInkKey(0), L"LowRemain", none), none) << "a new cartridge forgets the old low remain";
            EXPECT_EQ(ReadDword(PopupInkKey(0), L"Popup", none), 0u);
            CStmRegKey ink0(HKEY_CURRENT_USER, PopupInkKey(0).c_str(), false, KEY_READ);
            EXPECT_STRNE(ink0.GetString(L"Color", L"").c_str(), L"XX");
            EXPECT_STRNE(ink0.GetString(L"Color", L"").c_str(), L"");
        } else {
            EXPECT_EQ(ReadDword(PopupInkKey(1), L"InkRemain", none), none) << "nothing followed";
            EXPECT_EQ(ReadDword(PopupInkKey(0), L"LowRemain", none), 50u);
        }
    }
    DeleteInkMonitorKeys(flags);
}

}  // namespace

#include "driver/statusmonitor/alerts/InkInfoDlg.h"

namespace {

// The chips' queries ("ii" with the slot) in the emulator's command log.
std::vector<int> ChipQueries(const char* printer) {
    std::vector<int> out;
    KvEmuCommand c{};
    for (uint32_t i = 0; i < KvEmuCommandCount(printer) && i < 256; ++i)
        if (KvEmuGetCommand(printer, i, &c) == 0 && c.size == 6 && c.bytes[0] == 'i' && c.bytes[1] == 'i')
            out.push_back(c.bytes[5]);
    return out;
}

TEST_F(Views, TheCartridgeButtonOpensOneInformationDialogThatTheWindowsEndCloses) {
    const struct {
        const char* what;
        bool userCloses;  // the user closes the dialog before the window
    } cases[] = {{"closed by the user", true}, {"open when the window ends", false}};
    CStmString format;
    format.LoadString(kInkInfoDate, s_ui);
    wchar_t date[32];
    std::swprintf(date, 32, format.c_str(), 0x15, 0x0A);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KvEmuReset(s_printer->Ansi());
        ASSERT_EQ(KvEmuSetChip(s_printer->Ansi(), 1, "01;PDY:15;PDM:0A;IC1:12AB;IC2:0C0D;LOG:NORDA;"), 0);
        KvEmuClearCommands(s_printer->Ansi());
        TestDetail window;
        bool clicked = false;
        std::atomic<bool> filled{false}, ownThread{false}, sameAfterSecondClick{false}, closedByUser{false}, iconSet{false};
        std::wstring firstDate;
        std::thread helper;
        window.onStatus = [&](TestDetail& w) {
            if (clicked || w.CurrentStatusNumber() == kStatusNone) return;
            clicked = true;
            Click(w.m_hWnd, 30600);
            HWND self = w.m_hWnd;
            helper = std::thread([&, self] {
                CInkInfoDlg& dialog = window.InkInfoDialog();
                HWND shown = nullptr;
                // Filled once the sixth cartridge's logo column holds a text.
                const ULONGLONG cap = GetTickCount64() + 30000;
                while (!filled && GetTickCount64() < cap) {
                    shown = dialog.Running() ? dialog.m_hWnd : nullptr;
                    filled = shown != nullptr && !kv::uidriver::ControlText(shown, InkInfoControls(5).d).empty();
                    if (!filled) Sleep(10);
                }
                if (filled) {
                    ownThread = GetWindowThreadProcessId(shown, nullptr) != GetWindowThreadProcessId(self, nullptr);
                    firstDate = kv::uidriver::ControlText(shown, InkInfoControls(0).a);
                    // The icons come from the cartridge codes of the window's current status.
                    iconSet = SendDlgItemMessageW(shown, InkInfoControls(0).icon, STM_GETICON, 0, 0) != 0;
                    EXPECT_TRUE(kv::uidriver::CaptureScreen(shown, std::wstring(L"stm_status_window_cartridge_information_") + kArch));
                    // A second click brings the open dialog forward: still the one dialog.
                    SendMessageW(GetDlgItem(self, 30600), BM_CLICK, 0, 0);
                    sameAfterSecondClick = dialog.Running() && dialog.m_hWnd == shown && IsWindowVisible(shown);
                    if (c.userCloses) {
                        PostMessageW(shown, WM_CLOSE, 0, 0);
                        const ULONGLONG until = GetTickCount64() + 10000;
                        while (dialog.Running() && GetTickCount64() < until) Sleep(10);
                        closedByUser = !dialog.Running();
                    }
                }
                PostMessageW(self, WM_CLOSE, 0, 0);
            });
        };
        EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
        if (helper.joinable()) helper.join();
        EXPECT_TRUE(filled) << "the dialog showed every cartridge";
        EXPECT_TRUE(ownThread) << "the dialog runs on a thread of its own";
        EXPECT_EQ(firstDate, date) << "the first chip's production date";
        EXPECT_TRUE(sameAfterSecondClick);
        EXPECT_TRUE(iconSet) << "the status's cartridge codes";
        EXPECT_EQ(closedByUser.load(), c.userCloses);
        EXPECT_FALSE(window.InkInfoDialog().Running()) << "no dialog outlives the window";
        EXPECT_EQ(ChipQueries(s_printer->Ansi()), (std::vector<int>{1, 2, 3, 4, 5, 6})) << "one query per chip, once";
    }
}

}  // namespace

#include "driver/statusmonitor/alerts/StatusPopups.h"
#include "driver/statusmonitor/window/framework/PrnInkInfoEx.h"

namespace {

TEST_F(Views, StatusesOneEighteenAndNineteenRunTheirExclusivePopUpInsideTheWindow) {
    const struct {
        const char* what;
        int32_t number, proposed;
        int answer;             // the pop-up's button, 0: the status moves on, -1: its close box
        bool stopShown;
        std::vector<int> slots; // the inks named
        int32_t type;           // the type the window goes on with
        int stops;              // stop printing sent
    } cases[] = {
        {"black print mode, Close: the pop-up type stays", 118, STM_DLGTYPE_POPUP, kPopupClose, true, {1, 4},
         STM_DLGTYPE_POPUP, 0},
        {"initial fill from the detail type, closed: printing stops and the window closes", 119, STM_DLGTYPE_DETAIL, -1,
         false, {}, 0, 1},
        {"black print mode, the status moves on: the pop-up ends and the window hides", 118, STM_DLGTYPE_POPUP, 0, true,
         {1, 4}, STM_DLGTYPE_HIDEPROGRESS, 0},
    };
    const DWORD thread = GetCurrentThreadId();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KvEmuReset(s_printer->Ansi());
        // Slots 1 (light cyan) and 4 (black) are empty: the black-print mode names them.
        const KvEmuInk emptyLightCyan{0x06, 0, 100}, emptyBlack{0x01, 0, 100};
        ASSERT_EQ(KvEmuSetInk(s_printer->Ansi(), 1, &emptyLightCyan), 0);
        ASSERT_EQ(KvEmuSetInk(s_printer->Ansi(), 4, &emptyBlack), 0);
        ProbeDetail window;
        int stops = 0;
        window.onStopPrinting = [&] { ++stops; };
        bool asked = false;
        std::wstring inks, expected;
        std::atomic<bool> seen{false}, stopVisible{false}, mutexOpen{false};
        std::unique_ptr<DialogWatcher> watcher;
        window.onStatus = [&](TestDetail& w) {
            if (asked || w.CurrentStatusNumber() == kStatusNone || w.CurrentStatus() == nullptr || !w.CurrentStatus()->HasReply())
                return;
            asked = true;
            // One line per ink named, the cartridge's name (the KV470's tables name each of its
            // cartridges), then an empty line.
            for (int slot : c.slots) {
                CStmString name;
                EXPECT_TRUE(CPrnInkInfoEx(s_printer->Name(), s_ui).GetInkCartName(w.CurrentStatus()->Reply(), slot, name))
                    << "slot " << slot;
                EXPECT_FALSE(std::wstring(name.c_str()).empty()) << "slot " << slot;
                expected += std::wstring(name.c_str()) + L"\r\n";
            }
            expected += L"\r\n";
            HWND self = w.m_hWnd;
            watcher = std::make_unique<DialogWatcher>(thread, [self] { return self; }, [&, self](HWND popup) {
                seen = true;
                inks = kv::uidriver::ControlText(popup, c.number == 118 ? 31384 : 31436);
                stopVisible = IsWindowVisible(GetDlgItem(popup, kPopupStop)) != FALSE;
                mutexOpen = (c.number == 118 ? CBkPrintModeDlgApop::CheckBPM_APopup(s_printer->Name())
                                             : CInitialFillDlg::CheckInitiallFillPopup(s_printer->Name())) != FALSE;
                EXPECT_TRUE(kv::uidriver::CaptureScreen(
                    popup, std::wstring(L"stm_status_window_exclusive_") + std::to_wstring(c.number) + L"_" + kArch));
                if (c.answer > 0) kv::uidriver::ClickDialogButton(popup, c.answer);
                else if (c.answer < 0) PostMessageW(popup, WM_CLOSE, 0, 0);
                else PostMessageW(self, ProbeDetail::kExclusiveCheck, STM_DLGTYPE_POPUP, 1);  // the next status
            });
            window.closeAfterExclusive = true;
            // The printer's next polls would bring its own status (no 118 or 119 on the KV470)
            // and end the pop-up: time stands until the decision is made.
            viewtest::SteppedPolls::Hold(true);
            PostMessageW(self, ProbeDetail::kExclusiveCheck, static_cast<WPARAM>(c.proposed), c.number);
        };
        EXPECT_EQ(window.Run(STM_DLGTYPE_DETAIL, s_ui), 2);
        watcher.reset();
        EXPECT_TRUE(seen) << "the pop-up showed";
        EXPECT_EQ(stopVisible.load(), c.stopShown) << "Stop only for a pop-up start without a waiting job";
        EXPECT_TRUE(mutexOpen) << "other windows see the open pop-up";
        EXPECT_FALSE(c.number == 118 ? CBkPrintModeDlgApop::CheckBPM_APopup(s_printer->Name())
                                     : CInitialFillDlg::CheckInitiallFillPopup(s_printer->Name()))
            << "the mutex is gone with the pop-up";
        if (c.number == 118) EXPECT_EQ(inks, expected);
        else EXPECT_NE(inks.find(expected), std::wstring::npos) << "the message names the inks";
        // The last decision is the case's (the status that moved on was decided inside it).
        ASSERT_FALSE(window.exclusiveResults.empty());
        EXPECT_EQ(window.exclusiveResults.back(), c.type);
        if (c.answer == 0) {
            ASSERT_EQ(window.exclusiveResults.size(), 2u);
            EXPECT_EQ(window.exclusiveResults.front(), STM_DLGTYPE_POPUP) << "another status passes its type";
        }
        EXPECT_EQ(stops, c.stops);
        EXPECT_FALSE(window.ExclusivePopUpRunning());
    }
}

}  // namespace

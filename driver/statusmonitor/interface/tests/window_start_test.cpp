// PrStartView through Tellvane's exports, as the status-window launcher calls it: the status
// window of an emulated KV470 runs on the calling thread; a person's side (another thread) finds
// it by its title, waits for the printer's status in it, writes its screen and closes it; the
// export then returns 0. A start for a queue whose status monitor is switched off is refused.
// Before the window, the first run of a printer with the promotion and a tray icon without its
// start entry start the status-window launcher with its parameter files (read back from the
// emulated platform's launcher journal).
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/window/framework/tests/stm_screens.h"
#include "layers/platformemu/platformemu_control.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <cstring>
#include <cwchar>
#include <iterator>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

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

// The launcher's file, one per test program, in the driver's folder (named by the driver key).
std::wstring LauncherName() { return L"KvTvLauncher_" + std::to_wstring(GetCurrentProcessId()) + L".exe"; }

// One printer for the whole program: the module keeps the first printer's information.
TellvanePrinter& Printer() {
    static const std::wstring launcher = LauncherName();
    static TellvanePrinter printer(L"Sw", "KV470", "InkColorNum=6\r\nMaintenanceTankNum=2\r\nPromotionDlg=1\r\n",
                                   "REGENTER = DRV, \"StatusWindowExe\", DRIVERDIR+\"\\" +
                                       std::string(launcher.begin(), launcher.end()) + "\"\r\n");
    return printer;
}

// The queue's window on the calling thread until the person's side closes it; with
// waitForStatus the side waits for the printer's status and writes the screen first.
struct WindowRun {
    int result = -1;
    bool shown = false;
    std::wstring title, status;
};

WindowRun RunStatusWindow(bool waitForStatus) {
    TellvanePrinter& printer = Printer();
    const std::wstring ui = printer.Folder() + L"\\KV470STMUI.dll";
    WindowRun run;
    std::thread person([&] {
        Found f;
        f.prefix = L"KV470 Status Monitor: " + std::wstring(printer.Name());
        if (!WaitFor([&] {
                f.window = nullptr;
                EnumWindows(&FindByTitle, reinterpret_cast<LPARAM>(&f));
                return f.window != nullptr && IsWindowVisible(f.window);
            }))
            return;
        if (waitForStatus) {
            // The status arrives from the polling thread: the title leaves the no-status text.
            WaitFor([&] { return !Text(f.window, 384).empty() && Text(f.window, 212).find(L"ready") != std::wstring::npos; });
            run.status = Text(f.window, 384);
            wchar_t t[300] = {};
            GetWindowTextW(f.window, t, 300);
            run.title = t;
            stmtest::CaptureScreen(f.window, L"stm_prstartview_detail");
        }
        run.shown = true;
        PostMessageW(f.window, WM_CLOSE, 0, 0);
    });
    run.result = TV_EXPORT(PrStartView)(2, printer.Name(), printer.driver.c_str(), L"USB001", L"KV470",
                                        printer.profile.c_str(), ui.c_str(), nullptr, 0);
    person.join();
    return run;
}

TEST(TellvaneWindowStart, TheStatusWindowRunsUntilClosed) {
    ASSERT_TRUE(Printer().queue->Ok());
    KvPeClearLaunches();
    KvPeAnswerLaunch(LauncherName().c_str(), 0);
    const WindowRun run = RunStatusWindow(true);
    EXPECT_TRUE(run.shown) << "the window with the printer's status";
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.status, L"Ready");
    EXPECT_EQ(run.title.rfind(L"KV470 Status Monitor: ", 0), 0u);
}

// The launcher starts of one run: the request line of each parameter file ("/PR", "/TD"), after
// checking the whole file and the command line; the files are removed. After failed starts,
// "deleted" for each start whose parameter file is gone again ("kept" otherwise).
std::vector<std::wstring> LauncherRequests(bool failed) {
    std::vector<std::wstring> requests;
    const std::wstring name = Printer().Name();
    const std::wstring printerLine = L"\n/P" + std::to_wstring(name.size()) + L" \"" + name + L"\"";
    for (int i = 0; i < KvPeLaunchCount(); ++i) {
        KvPeLaunch l{};
        if (KvPeGetLaunch(static_cast<DWORD>(i), &l) != KVPE_OK) continue;
        const std::wstring file = l.file, parameters = l.parameters;
        EXPECT_EQ(file, Printer().Folder() + L"\\" + LauncherName());
        EXPECT_EQ(parameters.rfind(L"/FU \"", 0), 0u) << std::string(parameters.begin(), parameters.end());
        EXPECT_EQ(parameters.back(), L'"');
        if (parameters.size() < 7) continue;
        const std::wstring path = parameters.substr(5, parameters.size() - 6);
        if (failed) {
            const bool gone = GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES;
            requests.push_back(gone ? L"deleted" : L"kept");
            DeleteFileW(path.c_str());
            continue;
        }
        std::ifstream in(path.c_str(), std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        DeleteFileW(path.c_str());
        std::wstring text(bytes.size() / sizeof(wchar_t), L'\0');
        if (!text.empty()) std::memcpy(&text[0], bytes.data(), text.size() * sizeof(wchar_t));
        // UTF-16 text with its terminating zero: the request, then the printer.
        EXPECT_EQ(bytes.size() % 2, 0u);
        EXPECT_FALSE(text.empty() || text.back() != L'\0') << "the terminating zero";
        if (!text.empty()) text.pop_back();
        const size_t line = text.find(L'\n');
        EXPECT_EQ(line == std::wstring::npos ? std::wstring() : text.substr(line), printerLine);
        requests.push_back(text.substr(0, line));
    }
    return requests;
}

TEST(TellvaneWindowStart, TheLauncherOffersThePromotionAndTheTrayIconEntryBeforeTheWindow) {
    TellvanePrinter& printer = Printer();
    ASSERT_TRUE(printer.queue->Ok());
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring launcher = printer.Folder() + L"\\" + LauncherName();
    ASSERT_TRUE(CopyFileW(self, launcher.c_str(), FALSE));
    const std::wstring io = L"Software\\Norda\\" + printer.driver + L" IO_URL";
    HKEY ioKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, io.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &ioKey, nullptr),
              ERROR_SUCCESS);
    RegCloseKey(ioKey);
    wchar_t path[MAX_PATH] = {};
    if (GetTargetPrnKey(printer.Name(), false, path, MAX_PATH) != 0) AddTargetPrnKey(printer.Name(), false, path, MAX_PATH);
    CStmRegKey target(HKEY_CURRENT_USER, path, false, KEY_ALL_ACCESS);
    ASSERT_TRUE(target.IsOpen());
    for (const wchar_t* v : {L"SO_GetBanner", L"SO_ShowPromotionDlg", L"First_time_start"}) RegDeleteValueW(target.Handle(), v);
    const wchar_t* runKey = L"software\\Microsoft\\Windows\\CurrentVersion\\Run";
    // The start entry's name: the target key's path below the status monitor's list key.
    const std::wstring byKey = std::wstring(path).substr(std::wcslen(L"Software\\Norda\\Ulvex\\STMData\\"));
    CStmRegKey run;
    run.Create(HKEY_CURRENT_USER, runKey, KEY_ALL_ACCESS);
    ASSERT_TRUE(run.IsOpen());

    // Each round (a window run costs seconds): the internet answers, the start entry's value name
    // (none, the target key's, the printer's), whether the launcher is a program; what the
    // launcher was asked to show, and the internet questions.
    const struct {
        std::vector<BOOL> internet;
        std::wstring runValue;
        bool program;
        std::vector<std::wstring> requests;
        int questions;
    } rounds[] = {
        // The first run: the first-start values; online at the second question.
        {{FALSE, TRUE}, L"", true, {L"/PR", L"/TD"}, 2},
        // Offline: no promotion; the entry under the target key's name: no offer.
        {{FALSE, FALSE}, byKey, true, {}, 2},
        // The entry under the printer's name: the promotion only; a launcher that is not a
        // program: its start fails and its parameter file is deleted again.
        {{TRUE}, printer.Name(), false, {L"deleted"}, 1},
    };
    target.SetDWORD(L"TrayIconEnable", 1);
    for (size_t i = 0; i < std::size(rounds); ++i) {
        const auto& r = rounds[i];
        RegDeleteValueW(run.Handle(), byKey.c_str());
        RegDeleteValueW(run.Handle(), printer.Name());
        if (!r.runValue.empty()) run.SetString(r.runValue.c_str(), L"\"C:\\tray.exe\" /QYT");
        if (!r.program) {
            std::ofstream broken(launcher.c_str(), std::ios::binary | std::ios::trunc);
            broken << "not a program";
        }
        KvPeClearLaunches();
        if (r.program) KvPeAnswerLaunch(LauncherName().c_str(), 0);
        ASSERT_EQ(KvPeSetInternetAnswers(r.internet.data(), static_cast<DWORD>(r.internet.size())), KVPE_OK);
        const WindowRun window = RunStatusWindow(false);
        EXPECT_TRUE(window.shown) << i;
        EXPECT_EQ(window.result, 0) << i;
        EXPECT_EQ(LauncherRequests(!r.program), r.requests) << i;
        EXPECT_EQ(KvPeInternetQueryCount(), r.questions) << i;
        if (i == 0) {
            EXPECT_EQ(target.GetDWORD(L"First_time_start", 0), 1u);
            EXPECT_EQ(target.GetDWORD(L"SO_GetBanner", 0), 1u);
            HKEY consent = nullptr;
            EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Norda\\UsageInformation", 0, KEY_READ, &consent),
                      ERROR_SUCCESS);
            if (consent != nullptr) RegCloseKey(consent);
        }
    }
    KvPeClearLaunches();
    ASSERT_EQ(KvPeSetInternetAnswers(nullptr, 0), KVPE_OK);
    DeleteFileW(launcher.c_str());

    for (const wchar_t* v : {L"SO_GetBanner", L"SO_ShowPromotionDlg", L"First_time_start", L"TrayIconEnable"})
        RegDeleteValueW(target.Handle(), v);
    RegDeleteValueW(run.Handle(), byKey.c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, io.c_str());
}

}  // namespace

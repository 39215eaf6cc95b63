// PrStartView through Tellvane's exports, as the status-window launcher calls it: the status
// window of an emulated KV470 runs on the calling thread; a person's side (another thread) finds
// it by its title, waits for the printer's status in it, writes its screen and closes it; the
// export then returns 0. A start for a queue whose status monitor is switched off is refused.
// Before the window, the first run of a printer with the promotion and a tray icon without its
// start entry start the status-window launcher with its parameter files (read back from the
// emulated platform's launcher journal).
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "layers/driverinstall/driver_install.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/window/framework/kit/stm_screens.h"
#include "driver/statusmonitor/window/framework/kit/stm_windows.h"
#include "driver/statusmonitor/window/tests/stepped_polls.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/kv470emu_control.h"
#include "tests/uidriver/SheetDriver.h"

#include <gtest/gtest.h>
#include <windows.h>
#include <winspool.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {
using stmtest::TellvanePrinter;

using stmtest::Found;
using stmtest::FindByTitle;
using stmtest::Text;
using stmtest::WaitFor;
using stmtest::WaitForVisible;

// The launcher's file, one per test program, in the driver's folder (named by the driver key).
std::wstring LauncherName() { return L"KvTvLauncher_" + std::to_wstring(GetCurrentProcessId()) + L".exe"; }

// One printer for the whole program: the module keeps the first printer's information.
TellvanePrinter& Printer() {
    static const std::wstring launcher = LauncherName();
    static TellvanePrinter printer(L"Sw", "KV470", "InkColorNum=6\r\nMaintenanceTankNum=1\r\nPromotionDlg=1\r\n",
                                   "REGENTER = DRV, \"StatusWindowExe\", DRIVERDIR+\"\\" +
                                       std::string(launcher.begin(), launcher.end()) + "\"\r\n");
    return printer;
}

// The status window of the thread whose title starts with the prefix, null when none. The title
// is read as the window keeps it, without a message to the window's thread: the stepped time's
// helper looks, and a window thread asleep in the clock (in its start, before its loop) would
// answer a WM_GETTEXT only once that helper had moved time.
BOOL CALLBACK FindByKeptTitle(HWND hwnd, LPARAM lParam) {
    auto* f = reinterpret_cast<Found*>(lParam);
    wchar_t title[300] = {};
    InternalGetWindowText(hwnd, title, 300);
    if (std::wstring(title).rfind(f->prefix, 0) == 0) {
        f->window = hwnd;
        return FALSE;
    }
    return TRUE;
}

HWND WindowOfThread(DWORD thread, const std::wstring& prefix) {
    Found f;
    f.prefix = prefix;
    EnumThreadWindows(thread, &FindByKeptTitle, reinterpret_cast<LPARAM>(&f));
    return f.window;
}

// PrStartView of the printer's window on the calling thread, its time on the emulated platform's
// stepped clock: the window's polls, its command channels, its watchdog and its end (which joins
// them) wait on the clock, which moves a poll a turn once the window's thread has handled what
// was posted to it (the person's side waits in real time only for what the window shows). Time
// moves from the window's showing on; once the window hides on its way out it moves without
// waiting for the window, whose thread joins the workers.
int StartView(TellvanePrinter& printer, const wchar_t* port = L"USB001") {
    const std::wstring ui = printer.Folder() + L"\\KV470STMUI.dll";
    const DWORD thread = GetCurrentThreadId();
    const std::wstring prefix = L"KV470 Status Monitor: " + std::wstring(printer.Name());
    std::atomic<HWND> shown{nullptr};
    const auto window = [&]() -> HWND {
        if (shown.load() == nullptr) {
            HWND w = WindowOfThread(thread, prefix);
            if (w != nullptr && IsWindowVisible(w)) shown = w;
        }
        return shown.load();
    };
    const auto ending = [&] {
        HWND w = shown.load();
        return w != nullptr && (!IsWindow(w) || !IsWindowVisible(w));
    };
    viewtest::SteppedPolls time(window, ending);
    return TV_EXPORT(PrStartView)(2, printer.Name(), printer.driver.c_str(), port, L"KV470", printer.profile.c_str(),
                                  ui.c_str(), nullptr, 0);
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
    WindowRun run;
    std::thread person([&] {
        Found f;
        f.prefix = L"KV470 Status Monitor: " + std::wstring(printer.Name());
        if (!WaitForVisible(f)) return;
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
    run.result = StartView(printer);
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

// A second printer's window asked of the module that serves the first: refused at once, as the
// module serves one printer (its caller loads the module afresh for another); a window for it
// here would keep the first printer's keys, profile and texts. The first printer's window still
// opens afterwards.
TEST(TellvaneWindowStart, AnotherPrintersWindowIsRefusedByTheModuleServingTheFirst) {
    TellvanePrinter& printer = Printer();
    ASSERT_TRUE(printer.queue->Ok());
    ASSERT_EQ(TV_EXPORT(PrReleaseRegistry)(printer.Name(), printer.driver.c_str(), L"USB001", L"KV470"), 0);
    TellvanePrinter other(L"Sw2", "KV470", "InkColorNum=6\r\nMaintenanceTankNum=1\r\n");
    ASSERT_TRUE(other.queue->Ok());
    // A window that would open anyway is found and closed, so that the call returns.
    std::atomic<bool> returned{false}, opened{false};
    std::thread person([&] {
        Found f;
        f.prefix = L"KV470 Status Monitor: " + std::wstring(other.Name());
        while (!returned) {
            f.window = nullptr;
            EnumWindows(&FindByTitle, reinterpret_cast<LPARAM>(&f));
            if (f.window != nullptr) {
                opened = true;
                PostMessageW(f.window, WM_CLOSE, 0, 0);
            }
            Sleep(20);
        }
    });
    const int result = StartView(other, L"USB002");
    returned = true;
    person.join();
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(opened.load()) << "no window for the other printer";
    KvPeClearLaunches();
    KvPeAnswerLaunch(LauncherName().c_str(), 0);
    const WindowRun run = RunStatusWindow(true);
    EXPECT_TRUE(run.shown) << "the served printer's window";
    EXPECT_EQ(run.result, 0);
    EXPECT_EQ(run.status, L"Ready");
}

// The printer unplugged while its window is open (its USB device taken off the emulated
// platform's list, which takes the printer off its cable): the window tells the communication
// error; plugged back, it shows the printer's status again.
TEST(TellvaneWindowStart, APrinterUnpluggedWhileItsWindowIsOpenComesBackToItsStatus) {
    TellvanePrinter& printer = Printer();
    ASSERT_TRUE(printer.queue->Ok());
    const std::wstring serial = L"TVUNPLUG" + std::to_wstring(GetCurrentProcessId());
    ASSERT_EQ(KvPePlugPrinter(printer.Name(), 0x1A2B, 0x0470, serial.c_str()), KVPE_OK);
    KvPeClearLaunches();
    KvPeAnswerLaunch(LauncherName().c_str(), 0);
    std::wstring ready, away, back;
    bool shown = false, unplugged = false, pluggedBack = false;
    std::thread person([&] {
        Found f;
        f.prefix = L"KV470 Status Monitor: " + std::wstring(printer.Name());
        if (!WaitForVisible(f)) return;
        shown = true;
        WaitFor([&] { return Text(f.window, 384) == L"Ready"; });
        ready = Text(f.window, 384);
        unplugged = KvPeUnplug(printer.Name()) == KVPE_OK;
        WaitFor([&] { return !Text(f.window, 384).empty() && Text(f.window, 384) != L"Ready"; });
        away = Text(f.window, 384);
        stmtest::CaptureScreen(f.window, L"stm_prstartview_unplugged");
        pluggedBack = KvPePlugPrinter(printer.Name(), 0x1A2B, 0x0470, serial.c_str()) == KVPE_OK;
        WaitFor([&] { return Text(f.window, 384) == L"Ready"; });
        back = Text(f.window, 384);
        stmtest::CaptureScreen(f.window, L"stm_prstartview_plugged_back");
        PostMessageW(f.window, WM_CLOSE, 0, 0);
    });
    // The window's polls and its hold-back of errors run on the stepped clock.
    const int result = StartView(printer);
    person.join();
    if (!pluggedBack) KvPePlugPrinter(printer.Name(), 0x1A2B, 0x0470, serial.c_str());  // for the cases after it
    EXPECT_TRUE(shown);
    EXPECT_TRUE(unplugged && pluggedBack) << "the device was on the list to be taken off and put back";
    EXPECT_EQ(result, 0);
    EXPECT_EQ(ready, L"Ready");
    EXPECT_EQ(away, L"Communication Error");
    EXPECT_EQ(back, L"Ready");
}

// Not a timed test (nothing holds the figure): the time from PrStartView until the status window is
// shown with its own first paint done and its thread idle, for `tools/kv window-times`. The person's
// side looks for the window without pausing, so the figure is the window's and not the poll's.
TEST(TellvaneWindowStart, DISABLED_WindowTime) {
    ASSERT_TRUE(Printer().queue->Ok());
    KvPeClearLaunches();
    KvPeAnswerLaunch(LauncherName().c_str(), 0);
    TellvanePrinter& printer = Printer();
    const std::wstring ui = printer.Folder() + L"\\KV470STMUI.dll";
    LARGE_INTEGER frequency{}, start{}, ready{};
    QueryPerformanceFrequency(&frequency);
    std::atomic<bool> painted{false};
    std::thread person([&] {
        Found f;
        f.prefix = L"KV470 Status Monitor: " + std::wstring(printer.Name());
        const ULONGLONG until = GetTickCount64() + 30000;
        while (GetTickCount64() < until) {
            f.window = nullptr;
            EnumWindows(&FindByTitle, reinterpret_cast<LPARAM>(&f));
            if (f.window != nullptr && IsWindowVisible(f.window)) break;
            SwitchToThread();
        }
        if (f.window == nullptr) return;
        if (kv::uidriver::WaitUntilPainted(f.window)) {
            QueryPerformanceCounter(&ready);
            painted = true;
        }
        PostMessageW(f.window, WM_CLOSE, 0, 0);
    });
    QueryPerformanceCounter(&start);
    const int result = TV_EXPORT(PrStartView)(2, printer.Name(), printer.driver.c_str(), L"USB001", L"KV470",
                                              printer.profile.c_str(), ui.c_str(), nullptr, 0);
    person.join();
    ASSERT_TRUE(painted) << "the status window was shown and painted";
    EXPECT_EQ(result, 0);
    std::printf("window-time: status window: %.1f ms\n",
                1000.0 * static_cast<double>(ready.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart));
}

std::string ReadAll(const std::wstring& path) {
    std::ifstream in(path.c_str(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The shell opens of the launcher journal whose file is the given address ("verb|show" each).
std::vector<std::wstring> OpensOf(const std::wstring& address) {
    std::vector<std::wstring> opens;
    for (int i = 0; i < KvPeLaunchCount(); ++i) {
        KvPeLaunch l{};
        if (KvPeGetLaunch(static_cast<DWORD>(i), &l) == KVPE_OK && address == l.file)
            opens.push_back(std::wstring(l.verb) + L"|" + std::to_wstring(l.show) + L"|" + l.parameters);
    }
    return opens;
}

// The ink-order button as a person uses it: the detail window's buy-ink button clicked, the
// purchase confirmation found by its title over the window, answered OK or Cancel; OK opens the
// purchase page the URL service gave for the button's click text, Cancel opens nothing. Without
// a page (the service answers none) no confirmation comes at all.
TEST(TellvaneWindowStart, TheInkOrderButtonAsksTheServiceConfirmsAndOpensThePurchasePage) {
    TellvanePrinter& printer = Printer();
    ASSERT_TRUE(printer.queue->Ok());
    const std::wstring dataFile = kv::layers::QueueDataFile(printer.Name());
    ASSERT_FALSE(dataFile.empty());
    const std::wstring folder = dataFile.substr(0, dataFile.rfind(L'\\'));
    stmtest::CopyBesideProgram(L"KvGoNorda.dll", folder);
    constexpr wchar_t kInfo[] = L"User Mode Printer Driver Information";
    WritePrivateProfileStringW(kInfo, L"GoNordaModuleI32", L"", dataFile.c_str());
    WritePrivateProfileStringW(kInfo, L"GoNordaModuleI", L"KvGoNorda.dll", dataFile.c_str());
    const std::wstring log = folder + L"\\KvGoNorda.log", ini = folder + L"\\KvGoNorda.ini";
    const std::wstring address = L"https://shop.example.test/kv470/buy?id=" + std::to_wstring(GetCurrentProcessId());
    const std::wstring io = L"Software\\Norda\\" + printer.driver + L" IO_URL";
    HKEY ioKey = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, io.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &ioKey, nullptr),
              ERROR_SUCCESS);
    const wchar_t gonorda[] = L"GONORDA";
    RegSetValueExW(ioKey, L"INK_OrderURL", 0, REG_SZ, reinterpret_cast<const BYTE*>(gonorda), sizeof(gonorda));
    RegCloseKey(ioKey);
    const BOOL offline = FALSE;  // no promotion before the window

    const struct {
        bool page;       // the service has a purchase page
        int answer;      // the person's answer to the confirmation (IDOK / IDCANCEL)
        bool confirmed;  // a confirmation came
        bool opened;     // the page was opened
    } rounds[] = {{true, IDOK, true, true}, {true, IDCANCEL, true, false}, {false, IDOK, false, false}};
    for (size_t i = 0; i < std::size(rounds); ++i) {
        const auto& r = rounds[i];
        DeleteFileW(log.c_str());
        DeleteFileW(ini.c_str());
        if (r.page) WritePrivateProfileStringW(L"Urls", L"2", address.c_str(), ini.c_str());
        KvPeClearLaunches();
        KvPeAnswerLaunch(LauncherName().c_str(), 0);
        ASSERT_EQ(KvPeSetInternetAnswers(&offline, 1), KVPE_OK);
        bool clicked = false, confirmed = false, enabled = false;
        std::vector<std::wstring> opens;
        std::thread person([&] {
            Found w;
            w.prefix = L"KV470 Status Monitor: " + std::wstring(printer.Name());
            if (!WaitForVisible(w)) return;
            WaitFor([&] { return Text(w.window, 212).find(L"ready") != std::wstring::npos; });
            HWND buy = GetDlgItem(w.window, 388);
            enabled = buy != nullptr && IsWindowVisible(buy) && IsWindowEnabled(buy);
            if (enabled) {
                KvPeClearLaunches();
                DWORD_PTR done = 0;
                // With a confirmation to come the click is posted (the person answers it);
                // without one it is sent and returns once the window has handled it.
                clicked = r.confirmed ? PostMessageW(buy, BM_CLICK, 0, 0) != FALSE
                                      : SendMessageTimeoutW(buy, BM_CLICK, 0, 0, SMTO_BLOCK, 30000, &done) != 0;
                Found c;
                c.prefix = L"Online Ink Purchase Utility";
                // The confirmation, owned by the status window; none comes without a page,
                // which the window shows by staying responsive (the send returns).
                if (r.confirmed) {
                    confirmed = WaitForVisible(c);
                } else {
                    c.window = nullptr;
                    EnumWindows(&FindByTitle, reinterpret_cast<LPARAM>(&c));
                    confirmed = c.window != nullptr && GetWindow(c.window, GW_OWNER) == w.window;
                }
                if (confirmed && c.window != nullptr) {
                    EXPECT_EQ(GetWindow(c.window, GW_OWNER), w.window) << i;
                    if (i == 0) stmtest::CaptureScreen(c.window, L"stm_ink_order_confirmation");
                    PostMessageW(GetDlgItem(c.window, r.answer), BM_CLICK, 0, 0);
                    WaitFor([&] { return !IsWindow(c.window); });
                    if (r.opened) WaitFor([&] { return !OpensOf(address).empty(); });
                    DWORD_PTR ignored = 0;
                    SendMessageTimeoutW(w.window, WM_NULL, 0, 0, SMTO_BLOCK, 30000, &ignored);
                    if (i == 0) stmtest::CaptureScreen(w.window, L"stm_ink_order_after_purchase");
                }
                opens = OpensOf(address);
            }
            PostMessageW(w.window, WM_CLOSE, 0, 0);
        });
        const int result = StartView(printer);
        person.join();
        EXPECT_EQ(result, 0) << i;
        EXPECT_TRUE(enabled) << i << ": the buy-ink button offered for a driver with an ordering key";
        EXPECT_TRUE(clicked) << i;
        EXPECT_EQ(confirmed, r.confirmed) << i;
        const std::vector<std::wstring> expected =
            r.opened ? std::vector<std::wstring>{L"open|" + std::to_wstring(SW_SHOWNORMAL) + L"|"} : std::vector<std::wstring>{};
        EXPECT_EQ(opens, expected) << i;
        // The service was asked for the ink purchase page (category 2) of this printer with the
        // button's click text.
        const std::string calls = ReadAll(log);
        const std::wstring name = printer.Name();
        EXPECT_EQ(calls.rfind("VQ_GetURL2W\t2\t" + std::string(name.begin(), name.end()) + "\t", 0), 0u) << i << calls;
        EXPECT_NE(calls.find("CLK=1"), std::string::npos) << i << calls;
    }
    KvPeClearLaunches();
    ASSERT_EQ(KvPeSetInternetAnswers(nullptr, 0), KVPE_OK);
    DeleteFileW(log.c_str());
    DeleteFileW(ini.c_str());
    WritePrivateProfileStringW(kInfo, L"GoNordaModuleI", nullptr, dataFile.c_str());
    WritePrivateProfileStringW(kInfo, L"GoNordaModuleI32", nullptr, dataFile.c_str());
    RegDeleteKeyW(HKEY_LOCAL_MACHINE, io.c_str());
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

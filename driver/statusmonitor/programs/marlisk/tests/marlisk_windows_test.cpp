// Two status windows in two processes, as a user has them open for two printers: each launcher
// (Marlisk.exe / Marlisk32.exe, started on the emulated platform of the test's control folder)
// opens the real status module's window for its own printer of a driver of its own; the windows
// poll their printers every second (the driver key's LocalMonitoringTimer), as the status
// window's own tests do (on the free clock a window's polls and its watchdog would race, and the
// window would show its printer's data only between them). Each driver has a second
// queue whose printer answers, so each window's wrong-printer search has something to find and
// every search it makes is seen as a status read at that queue's printer. One printer is
// unplugged while both windows are open: its window shows the printer unreachable and its
// search runs again at every error it shows; the other window stays on its printer's status
// and its search sleeps. Plugged back, the first window shows its printer again.
#include "driver/statusmonitor/interface/tests/tellvane_printer.h"
#include "driver/statusmonitor/programs/common/kit/stm_program_test.h"
#include "driver/statusmonitor/programs/marlisk/tests/marlisk_run.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/emu_queue.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/handles.h"
#include "tests/uidriver/SheetDriver.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using marlisktest::kMarlisk;

std::string Narrow(const std::wstring& text) { return std::string(text.begin(), text.end()); }

// A printer with its own driver, whose profile names the real status module, and a second
// queue of the same driver.
struct HostPrinter {
    explicit HostPrinter(const std::wstring& tag)
        : printer(tag, "KV470",
                  "PrnDll=" + Narrow(stmtest::ProgramFolder() + L"statusmodule\\" + stmtest::kTellvaneFile) +
                      "\r\nInkColorNum=6\r\nMaintenanceTankNum=1\r\n[Language]\r\nENG=9,1\r\n[ENG]\r\nResDll=KV470STMUI.dll\r\n",
                  "REGENTER = DRV, \"LocalMonitoringTimer\", \"1\"\r\n"),
          other(std::make_unique<kv470emu::EmuQueue>(L"KV470 tv " + tag + L" other " + std::to_wstring(GetCurrentProcessId()),
                                                     L"KV470RYX.dll", printer.driver)),
          otherAnsi(other->AnsiName()) {
        KvEmuReset(otherAnsi.c_str());
    }
    ~HostPrinter() {
        stmtest::DeleteTargetKeysOf(printer.Name());
        other.reset();
    }
    bool Ok() const { return printer.queue->Ok() && other->Ok(); }
    // Status reads that reached the other queue's printer: the searches of the printer's window.
    uint32_t SearchReads() const { return KvEmuStatusReads(otherAnsi.c_str()); }

    stmtest::TellvanePrinter printer;
    std::unique_ptr<kv470emu::EmuQueue> other;
    std::string otherAnsi;
};

struct WindowSearch {
    std::wstring title;
    DWORD pid;
    HWND found;
};

BOOL CALLBACK FindWindowOf(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<WindowSearch*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t title[300] = {};
    GetWindowTextW(window, title, 300);
    if (pid == search->pid && IsWindowVisible(window) && std::wstring(title).rfind(search->title, 0) == 0) {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// A launcher showing one printer's status window.
class Host {
public:
    // Started with this process's environment, which names the control folder.
    explicit Host(const HostPrinter& p) : m_name(p.printer.Name()) {
        std::wstring line = L"\"" + stmtest::ProgramFolder() + kMarlisk + L"\" /P \"" + m_name + L"\"";
        STARTUPINFOW si{};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi{};
        if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) return;
        CloseHandle(pi.hThread);
        m_process.reset(pi.hProcess);
        m_pid = pi.dwProcessId;
    }
    ~Host() {
        if (!m_process) return;
        if (WaitForSingleObject(m_process.get(), 0) != WAIT_OBJECT_0) {
            // A guard only: the test closes its windows itself.
            TerminateProcess(m_process.get(), 1);
            WaitForSingleObject(m_process.get(), 30000);
        }
    }
    bool Started() const { return static_cast<bool>(m_process); }
    // The status window of the host's printer, once it is shown (a guard of 60 s).
    HWND Window() {
        for (int look = 0; look < 1200 && m_window == nullptr; ++look) {
            WindowSearch search{L"KV470 Status Monitor: " + m_name, m_pid, nullptr};
            EnumWindows(FindWindowOf, reinterpret_cast<LPARAM>(&search));
            m_window = search.found;
            if (m_window == nullptr && WaitForSingleObject(m_process.get(), 50) == WAIT_OBJECT_0) break;
        }
        return m_window;
    }
    // The status text of the window (the title line of the printer's status).
    std::wstring Status() { return kv::uidriver::ControlText(Window(), 384); }
    // Closes the window as its close box does; the launcher's exit code (a guard of 60 s).
    DWORD Close() {
        PostMessageW(Window(), WM_CLOSE, 0, 0);
        DWORD code = 259;
        if (WaitForSingleObject(m_process.get(), 60000) == WAIT_OBJECT_0) GetExitCodeProcess(m_process.get(), &code);
        return code;
    }

private:
    std::wstring m_name;
    kv::platform::UniqueHandle m_process;
    DWORD m_pid = 0;
    HWND m_window = nullptr;
};

// Polls for what a person would wait to see (a guard of 60 s).
bool Until(const std::function<bool()>& pred) {
    for (int i = 0; i < 1200; ++i) {
        if (pred()) return true;
        Sleep(50);
    }
    return pred();
}

// The count once it has not changed for a while: a search under way ends within it.
uint32_t Settled(const HostPrinter& p) {
    uint32_t last = p.SearchReads();
    for (int i = 0; i < 100; ++i) {
        Sleep(100);
        const uint32_t now = p.SearchReads();
        if (now == last) return now;
        last = now;
    }
    return last;
}

TEST(MarliskStatusWindows, AnErrorOnOnePrinterWakesOnlyItsOwnWindowsWrongPrinterSearch) {
    HostPrinter a(L"TwA"), b(L"TwB");
    ASSERT_TRUE(a.Ok() && b.Ok());
    // Both printers on USB in the platform the launchers share with the test.
    const std::wstring control = stmtest::MakeControlFolder(L"mkwin");
    SetEnvironmentVariableW(L"KVPLATFORMEMU_DIR", control.c_str());
    ASSERT_EQ(KvPeReset(), KVPE_OK);
    ASSERT_EQ(KvPePlugPrinter(a.printer.Name(), 0x1A2B, 0x0470, L"TWOHOSTA"), KVPE_OK);
    ASSERT_EQ(KvPePlugPrinter(b.printer.Name(), 0x1A2B, 0x0470, L"TWOHOSTB"), KVPE_OK);

    Host hostA(a), hostB(b);
    ASSERT_TRUE(hostA.Started() && hostB.Started());
    const HWND windowA = hostA.Window(), windowB = hostB.Window();
    ASSERT_NE(windowA, nullptr) << "the first printer's status window";
    ASSERT_NE(windowB, nullptr) << "the second printer's status window";
    EXPECT_TRUE(Until([&] { return hostA.Status() == L"Ready" && hostB.Status() == L"Ready"; }))
        << "both show their printer ready: " << Narrow(hostA.Status()) << " / " << Narrow(hostB.Status());
    // Each window searched once as it opened, and found its driver's other queue answering.
    EXPECT_TRUE(Until([&] { return a.SearchReads() > 0 && b.SearchReads() > 0; })) << "the start-up searches";
    // Side by side, as a user would place them to see both.
    RECT r{};
    GetWindowRect(windowA, &r);
    SetWindowPos(windowA, nullptr, 10, 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(windowB, nullptr, 30 + (r.right - r.left), 10, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    EXPECT_TRUE(kv::uidriver::CaptureScreen(windowA, L"stm_two_hosts_first_ready"));
    EXPECT_TRUE(kv::uidriver::CaptureScreen(windowB, L"stm_two_hosts_second_ready"));
    const uint32_t searchedA = Settled(a), searchedB = Settled(b);

    // The first printer is unplugged: its window shows it unreachable, and its own search runs
    // again at the errors it shows.
    ASSERT_EQ(KvPeUnplug(a.printer.Name()), KVPE_OK);
    std::wstring away;
    EXPECT_TRUE(Until([&] {
        away = hostA.Status();
        return !away.empty() && away != L"Ready";
    })) << "the unplugged printer's window leaves its ready status";
    EXPECT_TRUE(Until([&] { return a.SearchReads() >= searchedA + 4; }))
        << "the first window searched again: " << a.SearchReads() << " reads, " << searchedA << " before";
    // Its search found the printer's other queue answering: the window shows the status of a
    // printer reached through another queue (its caption the queue and its port).
    EXPECT_TRUE(Until([&] {
        return kv::uidriver::ControlText(windowA, 212) == L"The printer did not answer in time. Check the connection.";
    })) << "it says " << Narrow(kv::uidriver::ControlText(windowA, 212));
    EXPECT_EQ(kv::uidriver::WindowText(windowA).rfind(std::wstring(a.printer.Name()) + L" - ", 0), 0u)
        << Narrow(kv::uidriver::WindowText(windowA));
    EXPECT_TRUE(kv::uidriver::CaptureScreen(windowA, L"stm_two_hosts_first_unplugged"));
    EXPECT_TRUE(kv::uidriver::CaptureScreen(windowB, L"stm_two_hosts_second_still_ready"));
    EXPECT_EQ(hostB.Status(), L"Ready") << "the other printer's window keeps its status";
    EXPECT_EQ(Settled(b), searchedB) << "the other window's search slept";

    // Plugged back: the first window shows its printer again.
    ASSERT_EQ(KvPePlugPrinter(a.printer.Name(), 0x1A2B, 0x0470, L"TWOHOSTA"), KVPE_OK);
    EXPECT_TRUE(Until([&] { return hostA.Status() == L"Ready"; })) << "back, it says " << Narrow(hostA.Status());
    EXPECT_TRUE(kv::uidriver::CaptureScreen(windowA, L"stm_two_hosts_first_plugged_back"));
    EXPECT_EQ(Settled(b), searchedB) << "the other window's search slept throughout";

    EXPECT_EQ(hostA.Close(), 0u);
    EXPECT_EQ(hostB.Close(), 0u);
    SetEnvironmentVariableW(L"KVPLATFORMEMU_DIR", nullptr);
}

}  // namespace

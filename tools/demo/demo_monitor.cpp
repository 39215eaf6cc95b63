// The demo's monitor step: the print-time monitor Marlisk "/MON" started for the status demo's
// queue as the driver starts it, on the emulated platform's free clock (its sleeps return at
// once) with the control folder this process shares with it, so that the job the demo prints is
// in the spooler's job table it reads, and the emulated printer reports that job's id while it
// prints.
#include "tools/demo/demo_monitor.h"

#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/programs/common/kit/stm_program_test.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "tools/kit/PngWriter.h"
#include "tools/kit/WindowCapture.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/emulated_forms.h"
#include "platform/handles.h"

#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

namespace kvdemo {

namespace {

#ifdef _WIN64
constexpr wchar_t kMarlisk[] = L"Marlisk.exe";
#else
constexpr wchar_t kMarlisk[] = L"Marlisk32.exe";
#endif
constexpr wchar_t kMonitorTitle[] = L"UlvexS BackMon";
constexpr wchar_t kDocument[] = L"kvdemo monitored photo";

// The value of the per-printer monitor mapping: 0xFFFFFFFF when there is none.
uint32_t MonitorMapping(const std::wstring& queue) {
    std::wstring name = std::wstring(kStmMonitorMapPrefix) + queue;
    for (wchar_t& c : name)
        if (c == L'\\') c = L'/';
    kv::platform::UniqueHandle mapping(OpenFileMappingW(FILE_MAP_READ, FALSE, name.c_str()));
    if (!mapping) return 0xFFFFFFFFu;
    const kv::platform::UniqueView view(MapViewOfFile(mapping.get(), FILE_MAP_READ, 0, 0, 4));
    return view ? *view.as<const uint32_t>() : 0xFFFFFFFEu;
}

// The whole screen as a PNG.
bool WriteScreen(const std::wstring& path) {
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    if (w <= 0 || h <= 0) return false;
    const auto screen = kv::platform::UniqueWindowDC::Get(nullptr);
    const std::vector<uint8_t> rgb = afx::testing::CopyPixels(screen.get(), RECT{0, 0, w, h});
    if (rgb.empty()) return false;
    return afx::testing::WritePng(path, static_cast<uint32_t>(w), static_cast<uint32_t>(h), rgb);
}

// This process's environment with the control folder and the free clock.
std::wstring FreeClockEnvironment(const std::wstring& control) {
    std::wstring block;
    wchar_t* env = GetEnvironmentStringsW();
    for (const wchar_t* p = env; *p != 0; p += wcslen(p) + 1) {
        const std::wstring entry(p);
        if (entry.rfind(L"KVPLATFORMEMU_", 0) == 0) continue;
        block += entry + L'\0';
    }
    FreeEnvironmentStringsW(env);
    return block + KV_PLATFORM_EMU_DIR_VARIABLE + L"=" + control + L'\0' + L"KVPLATFORMEMU_CLOCK=free" + L'\0' + L'\0';
}

// The queue on a printer port: a file port ("FILE:") gives the monitor's file-port form, which
// hands the job to the status module and ends at once.
bool SetPrinterPort(const std::wstring& queue, const wchar_t* port) {
    kv::platform::UniquePrinter printer;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(queue.c_str()), printer.put(), &defaults)) return false;
    const HANDLE h = printer.get();
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed > 0 ? needed : 1);
    bool ok = needed > 0 && GetPrinterW(h, 2, info.data(), needed, &needed);
    if (ok) {
        auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
        p2->pPortName = const_cast<LPWSTR>(port);
        p2->pSecurityDescriptor = nullptr;
        ok = SetPrinterW(h, 2, info.data(), 0) != FALSE;
    }
    return ok;
}

// The status reply the printer gives now, in the binary form the status module reads on a
// printer's status channel.
std::vector<uint8_t> PrinterReply(const char* printer) {
    std::vector<uint8_t> reply(1024);
    int32_t n = KvEmuStatusReply(printer, reply.data(), static_cast<uint32_t>(reply.size()));
    if (n == -4) {
        reply.resize(4096);
        n = KvEmuStatusReply(printer, reply.data(), static_cast<uint32_t>(reply.size()));
    }
    reply.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return reply;
}

// The status the monitor's status module read last, as it leaves it in the printer's target key
// for the status window and the tray ("Status"); empty while there is none.
std::vector<uint8_t> PublishedStatus(HKEY target) {
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(target, L"Status", nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_BINARY ||
        size == 0)
        return {};
    std::vector<uint8_t> bytes(size);
    if (RegQueryValueExW(target, L"Status", nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS) return {};
    bytes.resize(size);
    return bytes;
}

// Waits until the monitor has read the printer's status `expected` (the monitor deletes the
// value when it starts, before its window exists, so what is there now the monitor read): each
// change of the target key's values wakes the wait. False when the monitor ended first or when
// the guard (against a hang only) passed.
bool WaitForMonitorRead(const std::wstring& queue, const std::vector<uint8_t>& expected, HANDLE process) {
    wchar_t path[MAX_PATH] = {};
    if (expected.empty() || GetTargetPrnKey(queue.c_str(), false, path, MAX_PATH) != 0) return false;
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_QUERY_VALUE | KEY_NOTIFY, &raw) != ERROR_SUCCESS) return false;
    kv::platform::UniqueHKey target(raw);
    kv::platform::UniqueHandle changed(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!changed) return false;
    const DWORD start = GetTickCount();
    constexpr DWORD kGuardMs = 60000;
    for (;;) {
        // Armed before the value is read, so that a write in between wakes the wait.
        if (RegNotifyChangeKeyValue(target.get(), FALSE, REG_NOTIFY_CHANGE_LAST_SET, changed.get(), TRUE) !=
            ERROR_SUCCESS)
            return false;
        if (PublishedStatus(target.get()) == expected) return true;
        const DWORD spent = GetTickCount() - start;
        if (spent >= kGuardMs) return false;
        const HANDLE both[2] = {changed.get(), process};
        if (WaitForMultipleObjects(2, both, FALSE, kGuardMs - spent) != WAIT_OBJECT_0) return false;
    }
}

HWND FindMonitorWindow(DWORD pid) {
    HWND window = nullptr;
    while ((window = FindWindowExW(nullptr, window, kStmMonitorWindowClass, kMonitorTitle)) != nullptr) {
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        if (owner == pid) return window;
    }
    return nullptr;
}

}  // namespace

DemoControlFolder::DemoControlFolder() {
    wchar_t value[MAX_PATH] = {};
    const DWORD n = GetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, value, MAX_PATH);
    if (n > 0 && n < MAX_PATH) return;
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring folder = std::wstring(temp) + L"kvdemo_emu_" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    m_own = SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, folder.c_str()) != FALSE;
}

DemoControlFolder::~DemoControlFolder() {
    if (m_own) SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, nullptr);
}

bool WatchJobWithMonitor(const std::wstring& queue, const std::string& printer, MonitorRun& run, const Say& say,
                         std::string* error) {
    // The control folder this process's emulated platform uses (the run set one when it had none).
    wchar_t folder[MAX_PATH] = {};
    const DWORD chars = GetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, folder, MAX_PATH);
    if (chars == 0 || chars >= MAX_PATH) {
        *error = "the emulated platform has no control folder to share with the monitor";
        return false;
    }
    const std::wstring control = folder;
    // The monitor keeps the printer's settings under target keys of the user: they go with the queue.
    struct TargetKeys {
        const std::wstring& queue;
        ~TargetKeys() { stmtest::DeleteTargetKeysOf(queue); }
    } targetKeys{queue};

    if (!SetPrinterPort(queue, L"LPT1:")) {
        *error = "the status queue cannot be put on the printer port LPT1:";
        return false;
    }
    say("the queue on the printer port LPT1: (a file port gives the monitor's file-port form)");

    // The job: in the spooler's job table, its bytes to the printer, which prints it with its id in
    // the status's job field until the demo has seen the monitor watch it.
    DWORD job = 0;
    const uint8_t bytes[] = {0x1B, 0x40};
    if (KvPeAddJob(queue.c_str(), kDocument, sizeof bytes, &job) != KVPE_OK) {
        *error = "the monitored job cannot be spooled";
        return false;
    }
    run.jobId = job;
    struct JobRemover {
        DWORD job;
        ~JobRemover() {
            if (job != 0) KvPeRemoveJob(job);
        }
    } jobRemover{job};
    const char* p = printer.c_str();
    if (KvEmuSetWorkPolls(p, 0) != 0 || KvEmuBeginJobWithId(p, Narrow(kDocument).c_str(), job) != 0 ||
        KvEmuFeedJob(p, bytes, sizeof bytes) != 0 || KvEmuEndJob(p) != 0 || KvEmuSetState(p, KVEMU_PRINTING) != 0 ||
        KvEmuSetJobState(p, 3) != 0) {
        *error = "the emulated printer cannot print the monitored job";
        return false;
    }
    const std::vector<uint8_t> printingReply = PrinterReply(p);
    struct Idler {
        const char* printer;
        ~Idler() {
            KvEmuSetJobState(printer, 0);
            KvEmuSetState(printer, KVEMU_IDLE);
        }
    } idler{p};
    say("job " + std::to_string(job) + " \"" + Narrow(kDocument) + "\" spooled; the printer prints it: its id and "
        "the state printing (3) in the status's job field");

    std::wstring line = L"\"" + ProgramFolder() + kMarlisk + L"\" /MON /P \"" + queue + L"\"";
    std::wstring environment = FreeClockEnvironment(control);
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, FALSE, CREATE_UNICODE_ENVIRONMENT, &environment[0],
                        nullptr, &si, &pi)) {
        *error = "the monitor cannot be started: " + Narrow(line);
        return false;
    }
    const kv::platform::UniqueHandle thread(pi.hThread);
    kv::platform::UniqueHandle process(pi.hProcess);
    struct Closer {
        HANDLE process;
        DWORD pid;
        ~Closer() {
            if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return;
            if (HWND w = FindMonitorWindow(pid)) PostMessageW(w, WM_CLOSE, 0, 0);
            if (WaitForSingleObject(process, 30000) != WAIT_OBJECT_0) TerminateProcess(process, 1);
        }
    } closer{process.get(), pi.dwProcessId};
    say(Narrow(line) + " started as the driver starts it (free clock: its sleeps return at once)");

    // Its window, while the job prints (a guard, not a time-out the step waits out).
    HWND window = nullptr;
    for (int turn = 0; turn < 2400 && window == nullptr; ++turn) {
        if (WaitForSingleObject(process.get(), 0) == WAIT_OBJECT_0) break;
        window = FindMonitorWindow(pi.dwProcessId);
        if (window == nullptr || MonitorMapping(queue) != static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window))) {
            window = nullptr;
            Sleep(25);
        }
    }
    if (window == nullptr) {
        DWORD code = 259;
        GetExitCodeProcess(process.get(), &code);
        *error = "the monitor did not watch the printing job (exit " + std::to_string(code) + ")";
        return false;
    }
    run.windowFound = true;
    wchar_t title[128] = {};
    GetWindowTextW(window, title, 128);
    run.windowTitle = title;
    run.windowVisible = IsWindowVisible(window) != FALSE;
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    run.windowOfMonitor = owner == pi.dwProcessId;
    run.mappingHeldWindow = MonitorMapping(queue) == static_cast<uint32_t>(reinterpret_cast<uintptr_t>(window));
    CreateDirectoryW((ProgramFolder() + L"screens").c_str(), nullptr);
    run.screenPng = ProgramFolder() + L"screens\\kvdemo_monitor.png";
    if (!WriteScreen(run.screenPng)) run.screenPng.clear();
    run.runningWhilePrinting = WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT;
    say("the monitor's window \"" + Narrow(run.windowTitle) + "\" (" + (run.windowVisible ? "shown" : "hidden") +
        "), held by the printer's monitor mapping; " +
        (run.screenPng.empty() ? std::string("no screen") : "the screen in " + Narrow(run.screenPng)));

    // The printer prints on until the monitor has read it printing the job: a printer that ended
    // before the monitor's first poll is one the monitor never saw print, and (no quit timer in
    // the profile) it watches that idle printer until its window is closed.
    say("the printer prints on until the monitor's status module has read it printing (the status it leaves in "
        "the printer's target key)");
    run.readWhilePrinting = WaitForMonitorRead(queue, printingReply, process.get());
    if (!run.readWhilePrinting) {
        DWORD code = 259;
        GetExitCodeProcess(process.get(), &code);
        *error = "the monitor did not read the printing job's status (exit " + std::to_string(code) + ")";
        return false;
    }
    say("the monitor read the printing job's status");

    // The spooler has handed the job's bytes over: the job leaves the spooler's table while the
    // printer still prints it. Then the printer has printed it and is idle, its queue empty: the
    // monitor ends by itself. (A job still queued when printing ends keeps the monitor for it.)
    if (KvPeRemoveJob(job) != KVPE_OK) {
        *error = "the monitored job cannot leave the spooler's table";
        return false;
    }
    jobRemover.job = 0;
    if (KvEmuSetJobState(p, 0) != 0 || KvEmuSetState(p, KVEMU_IDLE) != 0) {
        *error = "the monitored job cannot be ended";
        return false;
    }
    run.endedByItself = WaitForSingleObject(process.get(), 60000) == WAIT_OBJECT_0;
    DWORD code = 259;
    GetExitCodeProcess(process.get(), &code);
    run.exitCode = code;
    run.mappingGone = MonitorMapping(queue) == 0xFFFFFFFFu;
    run.windowGone = IsWindow(window) == FALSE;
    say("job printed and gone from the queue: the monitor " +
        std::string(run.endedByItself ? "ended by itself" : "did not end") + " with exit code " +
        std::to_string(code) + (run.mappingGone ? ", its mapping gone" : ", its mapping left"));
    if (!run.endedByItself || code != 0) {
        *error = "the monitor did not end after the job";
        return false;
    }
    return true;
}

}  // namespace kvdemo

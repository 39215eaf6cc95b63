// What the launcher's process tests share: a run of a started program in which this thread
// pumps its messages (the windows the program talks to may be this thread's) and reads and
// answers every message box the program shows, as a person would.
#pragma once

#include "layers/driverinstall/module_names.h"

#include <windows.h>
#include <winspool.h>

#include <functional>
#include <string>
#include <vector>

namespace marlisktest {

using kv::layers::modules::kMarlisk;

struct RunResult {
    DWORD exitCode = 259;
    std::vector<std::wstring> boxes;  // "caption|text" of every message box, answered with OK
};

struct BoxSearch {
    DWORD pid;
    HWND found;
};

inline BOOL CALLBACK FindBox(HWND window, LPARAM data) {
    auto* search = reinterpret_cast<BoxSearch*>(data);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    wchar_t cls[64] = {};
    GetClassNameW(window, cls, 64);
    if (pid == search->pid && IsWindowVisible(window) && std::wstring(cls) == L"#32770") {
        search->found = window;
        return FALSE;
    }
    return TRUE;
}

// Pumps and answers until the process ends (1200 turns of at most 50 ms bound a hung run).
inline RunResult AnswerUntilEnd(HANDLE process, DWORD pid) {
    RunResult run;
    for (int turn = 0; turn < 1200; ++turn) {
        if (MsgWaitForMultipleObjects(1, &process, FALSE, 50, QS_ALLINPUT) == WAIT_OBJECT_0) break;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        BoxSearch search{pid, nullptr};
        EnumWindows(FindBox, reinterpret_cast<LPARAM>(&search));
        if (search.found != nullptr) {
            wchar_t caption[256] = {}, text[512] = {};
            GetWindowTextW(search.found, caption, 256);
            GetDlgItemTextW(search.found, 0xFFFF, text, 512);
            run.boxes.push_back(std::wstring(caption) + L"|" + text);
            SendMessageW(search.found, WM_COMMAND, IDOK, 0);
        }
    }
    GetExitCodeProcess(process, &run.exitCode);
    return run;
}

// Gives a running monitor's quit timer up to `turns` turns (WM_TIMER 9 to its hidden window, as
// the timer would send it; the program runs with held timers). Each turn is decided at the start
// of the monitor's next pass. The polls are counted once the turn was taken (the sent message
// returned): the pass under way may have looked for a turn before it came, the pass after it
// cannot have, so two polls from then on mean the turn was decided and the next one cannot fall
// on it. A count taken before the send could include passes that began before the turn and let
// two turns merge into one decision. The turn at which the program ended, 0 when it still runs,
// -1 when a turn could not be given.
inline int GiveQuitTimerTurns(HANDLE process, HWND window, int turns, const std::function<size_t()>& polls) {
    for (int turn = 1; turn <= turns; ++turn) {
        DWORD_PTR answer = 0;
        if (SendMessageTimeoutW(window, WM_TIMER, 9, 0, SMTO_NORMAL, 20000, &answer) == 0)
            return WaitForSingleObject(process, 0) == WAIT_OBJECT_0 ? turn : -1;
        const size_t taken = polls();
        for (int look = 0; look < 2400; ++look) {
            if (WaitForSingleObject(process, 0) == WAIT_OBJECT_0) return turn;
            if (polls() >= taken + 2) break;
            Sleep(25);
        }
    }
    return 0;
}

// Sets the queue's port (the monitor checks it against the printer's own); true when set.
inline bool SetPrinterPort(const wchar_t* printer, const wchar_t* port) {
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(const_cast<LPWSTR>(printer), &h, &defaults)) return false;
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed > 0 ? needed : 1);
    bool set = needed > 0 && GetPrinterW(h, 2, info.data(), needed, &needed);
    if (set) {
        auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
        p2->pPortName = const_cast<LPWSTR>(port);
        p2->pSecurityDescriptor = nullptr;
        set = SetPrinterW(h, 2, info.data(), 0) != FALSE;
    }
    ClosePrinter(h);
    return set;
}

}  // namespace marlisktest

// The two shared-printer services of a driver (the print monitor's and the bidirectional
// library's): their state in the service manager, where their programs go, installing ("/IS"),
// removing ("/R") and refreshing them from a newer program of the install folder. Programs start
// through the launcher seam; the refresh polls on the clock seam.
#pragma once

#include <windows.h>

#include <string>

// The internal service names used when the driver key gives none.
constexpr wchar_t kStmDefaultServiceName[] = L"NORDA_PM_RPCV2_01";
constexpr wchar_t kRyxDefaultServiceName[] = L"NORDA_RYX_RPCV4_01";
// The status monitor's shared-service folder under "<common program files>\NORDA" (the set-up
// program makes it and copies the service programs there).
constexpr wchar_t kStmSharedServiceFolder[] = L"Ulvex";

// Whether the thread's token (else the process's) holds BUILTIN\Administrators among its groups.
bool IsUserAdmin();

// The state of a service by name, asked through the service seam: -2 no service manager, -1 not
// installed, 0 status unknown, 1 installed and not running, 2 running.
int ServiceState(const wchar_t* name);

// Where a service program goes: with an internal name, "<common program files>\NORDA\Ulvex",
// else (or when that folder is missing or too long) the system directory; then the source's
// file name. Empty when no destination can be formed within 260 characters.
std::wstring ServiceDestination(const std::wstring& source, bool named);

// What an OK does with one service after the agent step: 1 install, 0 remove, -1 nothing.
// state: its Check(); mode: 1 switched on, 0 off; agentResult: the agent step's; allowed: the
// agent's answer whether it allows monitoring.
int ServiceStepAfterOk(int state, int mode, int agentResult, bool allowed);
// The same at dialog start: 1 install, 0 remove, 2 refresh, -1 nothing.
int ServiceStepAtStart(int state, bool allowed);

// One service of a printer's driver (the dialog's ChkSRP ... GetRyxSrpDestination).
struct CSharedService {
    std::wstring driver, model, printer;
    std::wstring internalName;  // the driver key's; empty: the default name, the system directory
    bool ryx = false;           // the bidirectional library's service

    // The program in the install folder (it may not exist); empty when none can be named.
    std::wstring Source() const;
    const wchar_t* Name() const;
    int Check() const;
    // 1 started; 0 the program could not be started; -1 no source or destination (or the
    // command line is too long); -2 the source cannot be read. Installing copies it first.
    int Set(int install) const;
    // -1 no destination, -3 the source cannot be opened or its time read, 0 the copy is current
    // (its last write not earlier than the source's), 1 it must be refreshed; out (260
    // characters) gets the destination in both 0 and 1 cases.
    int GetDestination(const wchar_t* source, wchar_t* out) const;
    // -1 no source, -3 as above, 0 nothing to do (or the old service could not be asked to go),
    // 1 replaced: removed, polled 20 x 500 ms while it exists, copied and installed.
    int Update() const;
};

// What the programs' process tests read of the emulated platform's shared journals: the starts
// and shell opens, and the notification icons, of the programs a test started on its control
// folder (the test links kvplatformemu).
#pragma once

#include "layers/platformemu/platformemu_control.h"

#include <windows.h>

#include <string>
#include <vector>

namespace stmtest {

// Names the control folder in this process's environment while it lives, so the emulated
// platform's control functions read the folder the test's programs share.
class SharedControlFolder {
public:
    explicit SharedControlFolder(const std::wstring& folder) { SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, folder.c_str()); }
    ~SharedControlFolder() { SetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, nullptr); }
    SharedControlFolder(const SharedControlFolder&) = delete;
    SharedControlFolder& operator=(const SharedControlFolder&) = delete;
};

// The shared journal's starts once it holds at least `count` (a started program records its
// starts on its own time); what it holds after a bounded wait otherwise.
inline std::vector<KvPeSharedLaunch> SharedLaunchesOnce(size_t count) {
    std::vector<KvPeSharedLaunch> out;
    for (int turn = 0; turn < 800; ++turn) {
        const int n = KvPeSharedLaunchCount();
        if (n >= 0 && static_cast<size_t>(n) >= count) break;
        Sleep(25);
    }
    const int n = KvPeSharedLaunchCount();
    for (int i = 0; i < n; ++i) {
        KvPeSharedLaunch entry{};
        if (KvPeGetSharedLaunch(static_cast<DWORD>(i), &entry) == KVPE_OK) out.push_back(entry);
    }
    return out;
}

// The notification-icon calls of one process so far, oldest first.
inline std::vector<KvPeNotifyIconCall> NotifyIconCallsOf(DWORD pid) {
    std::vector<KvPeNotifyIconCall> out;
    const int n = KvPeNotifyIconCallCount();
    for (int i = 0; i < n; ++i) {
        KvPeNotifyIconCall call{};
        if (KvPeGetNotifyIconCall(static_cast<DWORD>(i), &call) == KVPE_OK && call.processId == pid) out.push_back(call);
    }
    return out;
}

// The file-name part of a path.
inline std::wstring FileNameOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L"\\/");
    return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

}  // namespace stmtest

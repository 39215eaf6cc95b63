// A stand-in of the driver-side utility library for the sheets' tests: GetMaintenanceToolPath
// answers the path in the variable KV_TEST_MAINTENANCE_TOOL, GetExDriverToolPath the one in
// KV_TEST_EXDRIVER_TOOL, each failing (1) without it; the
// status-monitor suppression lock counts its calls (KvTestLockCalls, KvTestUnlockCalls; an
// unlock counts only with the handle the lock gave).
#include <windows.h>

#include <cwchar>

namespace {
LONG g_locks = 0, g_unlocks = 0;
void* const kLockHandle = reinterpret_cast<void*>(0x5107);
}  // namespace

extern "C" int GetMaintenanceToolPath(wchar_t* path) {
    if (!path) return 1;
    const DWORD n = GetEnvironmentVariableW(L"KV_TEST_MAINTENANCE_TOOL", path, 1024);
    return n > 0 && n < 1024 ? 0 : 1;
}

// The print manager's path: the variable KV_TEST_EXDRIVER_TOOL, or a failure (1) without it.
extern "C" int GetExDriverToolPath(wchar_t* path) {
    if (!path) return 1;
    const DWORD n = GetEnvironmentVariableW(L"KV_TEST_EXDRIVER_TOOL", path, 1024);
    return n > 0 && n < 1024 ? 0 : 1;
}

extern "C" void* LockStmOff() {
    InterlockedIncrement(&g_locks);
    return kLockHandle;
}

extern "C" bool UnLockStmOff(void* handle) {
    if (handle != kLockHandle) return false;
    InterlockedIncrement(&g_unlocks);
    return true;
}

// The linked driver: the name in KV_TEST_LINKED_DRIVER ("" when unset); KV_TEST_LINKED_DRIVER_FAIL
// set makes the query fail with that number.
LONG g_linkQueries = 0;
extern "C" int ZULGetLinkExDriver(const wchar_t* printer, wchar_t* name) {
    InterlockedIncrement(&g_linkQueries);
    if (!printer || !name) return -1;
    wchar_t failure[16] = {};
    if (GetEnvironmentVariableW(L"KV_TEST_LINKED_DRIVER_FAIL", failure, 16) > 0) return _wtoi(failure);
    name[0] = L'\0';
    const DWORD n = GetEnvironmentVariableW(L"KV_TEST_LINKED_DRIVER", name, 512);
    if (n >= 512) name[0] = L'\0';
    return 0;
}

extern "C" int KvTestLockCalls() { return static_cast<int>(g_locks); }
extern "C" int KvTestUnlockCalls() { return static_cast<int>(g_unlocks); }
extern "C" int KvTestLinkQueries() { return static_cast<int>(g_linkQueries); }

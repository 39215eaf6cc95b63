// A stand-in of the driver-side utility library for the sheets' tests: GetMaintenanceToolPath
// answers the path in the variable KV_TEST_MAINTENANCE_TOOL, or fails (1) without it; the
// status-monitor suppression lock counts its calls (KvTestLockCalls, KvTestUnlockCalls; an
// unlock counts only with the handle the lock gave).
#include <windows.h>

namespace {
LONG g_locks = 0, g_unlocks = 0;
void* const kLockHandle = reinterpret_cast<void*>(0x5107);
}  // namespace

extern "C" int GetMaintenanceToolPath(wchar_t* path) {
    if (!path) return 1;
    const DWORD n = GetEnvironmentVariableW(L"KV_TEST_MAINTENANCE_TOOL", path, 1024);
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

extern "C" int KvTestLockCalls() { return static_cast<int>(g_locks); }
extern "C" int KvTestUnlockCalls() { return static_cast<int>(g_unlocks); }

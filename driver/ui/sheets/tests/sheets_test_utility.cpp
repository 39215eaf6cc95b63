// A stand-in of the driver-side utility library for the document sheets' tests, for what the real
// library cannot be made to give over the in-memory engine's printer: the status-monitor
// suppression lock counts its calls (KvTestLockCalls, KvTestUnlockCalls; an unlock counts only with
// the handle the lock gave), and the linked-queue query answers a scripted name or failure and
// counts its calls (KvTestLinkQueries). The tool paths are the real library's.
#include <windows.h>

#include <cwchar>

namespace {
LONG g_locks = 0, g_unlocks = 0;
void* const kLockHandle = reinterpret_cast<void*>(0x5107);
}  // namespace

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

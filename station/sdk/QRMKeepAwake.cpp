/*
 * Counts keep-awake requests for the whole process and holds the system's required state while
 * some remain. The raise from 0 to 1 starts a detached thread, which sets the state, sleeps on a
 * condition variable and clears the state once the count is back at 0. Requests and releases
 * change the count under one exclusive lock, and a release wakes the thread to look again.
 */
#include "station/sdk/QRMKeepAwake.h"

#include "platform/system_state.h"
#include "common/ZULLog.h"
#include "station/sdk/QRMThread.h"

#include <windows.h>

#include <system_error>

namespace {
SRWLOCK g_lock = SRWLOCK_INIT;
CONDITION_VARIABLE g_changed = CONDITION_VARIABLE_INIT;
int g_count = 0;
volatile LONG g_threads = 0;

// The execution state belongs to the thread that set it, so this thread lives for as long as
// the requirement holds; it is detached and owned by nobody.
DWORD WINAPI SleepModeOffThread(void*)
{
    AcquireSRWLockExclusive(&g_lock);
    EXECUTION_STATE previous = kv::platform::SetExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED);
    ZUL_LOG(5, "SetThreadExecutionState() ret[%x]", static_cast<unsigned>(previous));
    // The sleep gives up the lock while it waits and has it again on return. The count is read
    // anew each time, because a release from 2 to 1 wakes the thread too.
    while (g_count > 0) {
        SleepConditionVariableSRW(&g_changed, &g_lock, INFINITE, 0);
    }
    previous = kv::platform::SetExecutionState(ES_CONTINUOUS);
    ZUL_LOG(5, "SetThreadExecutionState() ret[%x]", static_cast<unsigned>(previous));
    InterlockedDecrement(&g_threads);
    ReleaseSRWLockExclusive(&g_lock);
    return 0;
}
}  // namespace

void QRMKeepAwakeRequest()
{
    AcquireSRWLockExclusive(&g_lock);
    ++g_count;
    if (g_count <= 1) {
        // Counted before the thread exists, so QRMKeepAwakeThreads includes it even before it
        // first runs; a failed start takes it back.
        InterlockedIncrement(&g_threads);
        try {
            CQRMThread([] { SleepModeOffThread(nullptr); }).detach();
        } catch (const std::system_error&) {
            InterlockedDecrement(&g_threads);
            ZUL_LOG(1, "Error : %d", -2006);
        }
    }
    ReleaseSRWLockExclusive(&g_lock);
}

void QRMKeepAwakeRelease(bool clear)
{
    AcquireSRWLockExclusive(&g_lock);
    if (clear) {
        g_count = 0;
    } else if (g_count > 0) {
        --g_count;
    }
    ReleaseSRWLockExclusive(&g_lock);
    WakeAllConditionVariable(&g_changed);
}

int QRMKeepAwakeCount()
{
    AcquireSRWLockShared(&g_lock);
    const int count = g_count;
    ReleaseSRWLockShared(&g_lock);
    return count;
}

int QRMKeepAwakeThreads() { return static_cast<int>(InterlockedCompareExchange(&g_threads, 0, 0)); }

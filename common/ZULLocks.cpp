#include "common/ZULLocks.h"

#include "platform/clock.h"

ZULScopedMutexLock::ZULScopedMutexLock(HANDLE mutex, DWORD timeoutMs) : m_mutex(mutex), m_wait(WAIT_FAILED) {
    if (m_mutex != nullptr) m_wait = kv::platform::WaitForObject(m_mutex, timeoutMs);
}

ZULScopedMutexLock::~ZULScopedMutexLock() {
    if (Locked()) ReleaseMutex(m_mutex);
}

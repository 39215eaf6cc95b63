#include "driver/statusmonitor/interface/QueryLock.h"

#include <utility>

bool CStmQueryLock::Acquire() {
    if (m_hMutex) return true;
    // Another query owns the name.
    if (kv::platform::UniqueHandle(OpenMutexW(SYNCHRONIZE, FALSE, kStmQueryLockName))) return false;
    kv::platform::UniqueHandle mutex(CreateMutexW(nullptr, TRUE, kStmQueryLockName));
    if (!mutex) return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS) return false;  // made by another query in between
    m_hMutex = std::move(mutex);
    m_dwThread = GetCurrentThreadId();
    return true;
}

void CStmQueryLock::Release() {
    if (!m_hMutex || m_dwThread != GetCurrentThreadId()) return;
    ReleaseMutex(m_hMutex.get());
    m_hMutex.reset();
    m_dwThread = 0;
}

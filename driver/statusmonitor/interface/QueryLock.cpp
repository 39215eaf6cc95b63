#include "driver/statusmonitor/interface/QueryLock.h"

bool CStmQueryLock::Acquire() {
    if (m_hMutex != nullptr) return true;
    HANDLE other = OpenMutexW(SYNCHRONIZE, FALSE, kStmQueryLockName);
    if (other != nullptr) {
        CloseHandle(other);  // another query owns the name
        return false;
    }
    HANDLE mutex = CreateMutexW(nullptr, TRUE, kStmQueryLockName);
    if (mutex == nullptr) return false;
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        CloseHandle(mutex);  // made by another query in between
        return false;
    }
    m_hMutex = mutex;
    m_dwThread = GetCurrentThreadId();
    return true;
}

void CStmQueryLock::Release() {
    if (m_hMutex == nullptr || m_dwThread != GetCurrentThreadId()) return;
    ReleaseMutex(m_hMutex);
    CloseHandle(m_hMutex);
    m_hMutex = nullptr;
    m_dwThread = 0;
}

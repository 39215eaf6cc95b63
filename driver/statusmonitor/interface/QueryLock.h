// The query lock of the level-based status and ink queries: the named mutex
// "STMYOT_MUTEX_RYXAPI" of the user's logon. A query owns it while the named object exists
// through its handle; a second query (of any process of the logon) fails at once instead of
// waiting. Only the owning thread releases it.
#pragma once

#include "platform/handles.h"

#include <windows.h>

class CStmQueryLock {
public:
    CStmQueryLock() = default;
    ~CStmQueryLock() { Release(); }
    CStmQueryLock(const CStmQueryLock&) = delete;
    CStmQueryLock& operator=(const CStmQueryLock&) = delete;

    // False when another query holds the lock (the name exists) or it cannot be made.
    bool Acquire();
    void Release();
    bool Held() const { return static_cast<bool>(m_hMutex); }

private:
    kv::platform::UniqueHandle m_hMutex;
    DWORD m_dwThread = 0;
};

constexpr wchar_t kStmQueryLockName[] = L"STMYOT_MUTEX_RYXAPI";

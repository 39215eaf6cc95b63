// Lock holders of the common library.
#pragma once

#include <windows.h>

#include <cstdint>

// A critical section that deletes itself.
class MCCriticalSection {
public:
    MCCriticalSection() { InitializeCriticalSection(&m_cs); }
    virtual ~MCCriticalSection() { DeleteCriticalSection(&m_cs); }
    MCCriticalSection(const MCCriticalSection&) = delete;
    MCCriticalSection& operator=(const MCCriticalSection&) = delete;
    void Enter() { EnterCriticalSection(&m_cs); }
    void Leave() { LeaveCriticalSection(&m_cs); }

private:
    CRITICAL_SECTION m_cs;
};

// Holds a critical section for its scope.
class MCScopedLock {
public:
    explicit MCScopedLock(MCCriticalSection& cs) : m_cs(cs) { m_cs.Enter(); }
    virtual ~MCScopedLock() { m_cs.Leave(); }
    MCScopedLock(const MCScopedLock&) = delete;
    MCScopedLock& operator=(const MCScopedLock&) = delete;

private:
    MCCriticalSection& m_cs;
};

// Waits for a mutex (through the clock seam) and releases it on destruction unless the wait
// timed out or failed. An abandoned mutex counts as acquired.
class ZULScopedMutexLock {
public:
    ZULScopedMutexLock(HANDLE mutex, DWORD timeoutMs);
    ~ZULScopedMutexLock();
    ZULScopedMutexLock(const ZULScopedMutexLock&) = delete;
    ZULScopedMutexLock& operator=(const ZULScopedMutexLock&) = delete;
    bool Locked() const { return m_wait == WAIT_OBJECT_0 || m_wait == WAIT_ABANDONED; }
    DWORD WaitResult() const { return m_wait; }

private:
    HANDLE m_mutex;
    DWORD m_wait;
};

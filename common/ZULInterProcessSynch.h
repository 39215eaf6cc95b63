// The status-monitor-off guard: a named 4-byte counter, guarded by a named mutex, that the
// driver's property sheet raises while the station must not initialise the printer. Both names
// come from printer-identity values of the module list:
//   mutex   "GUARD_" + <stm_off_uuid> + "_" + <driver_name>
//   counter <value of the counter's key> + "_" + <driver_name>
// The default constructor opens the counter read-only (the print-job SDK only reads it); the
// driver-side utility library uses CreateObject(key, false) to raise and lower it.
//
// Beside the counter, the read-write side keeps an owner list: a second mapping named
// <counter name> + "_OWNERS" with the holds of each process (process id and start time). Every
// LockObject and UnLockObject first takes the holds of processes that have ended (crashed
// without unlocking) off the counter, so a dead holder cannot hold the station off for ever.
// The counter itself keeps its 4-byte layout for the readers.
#pragma once

#include <windows.h>

#include "platform/handles.h"

#include <cstdint>
#include <string>

class CZULInterProcessSynch {
public:
    // Builds the read-only guard on key 6 (stm_off_uuid). Raises the integer 0 when an identity
    // value cannot be read, the mutex cannot be made or the counter cannot be opened.
    CZULInterProcessSynch();
    // Tests and the read-write side: only the guard mutex; call CreateObject next.
    struct NoCounter {};
    explicit CZULInterProcessSynch(NoCounter);
    virtual ~CZULInterProcessSynch();
    CZULInterProcessSynch(const CZULInterProcessSynch&) = delete;
    CZULInterProcessSynch& operator=(const CZULInterProcessSynch&) = delete;

    virtual bool CreateObject(int keyId, bool readOnly);
    virtual bool LockObject();
    virtual bool IsLockedObject();
    virtual bool UnLockObject();

    // Tests: the holds the owner list gives this process (-1 without an owner list).
    int OwnHolds();

private:
    bool MakeGuardMutex();
    void OpenOwnerList();
    // Under the guard mutex: drops the entries (and counts) of ended processes.
    void DropDeadOwners();
    // Under the guard mutex: this process's entry, made when `add` (null when full or absent).
    struct Owner;
    Owner* OwnEntry(bool add);
    volatile int32_t* Counter() const { return m_counter.as<volatile int32_t>(); }

    std::wstring m_wstrCounterName;
    std::wstring m_wstrGuardName;
    // Declared so that they close in this order: the counter's view, its mapping, the mutex.
    kv::platform::UniqueHandle m_hMutex;
    kv::platform::UniqueHandle m_hMapping;
    kv::platform::UniqueView m_counter;
    bool m_bReadOnly = true;
    int m_nKeyId = -1;
    bool m_bCreatedNew = false;
    kv::platform::UniqueHandle m_ownerMapping;
    kv::platform::UniqueView m_ownerView;
};

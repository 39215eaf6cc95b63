// The SDK lock: one per printer, shared by every process that uses the SDK, kept in two words
// of a named 8-byte mapping guarded by a named mutex (both in Local\, named with the maker,
// the model and the printer name exactly as given). The rules live in QRMLockRules.h.
#pragma once

#include "platform/handles.h"
#include "station/sdk/QRMLockRules.h"

#include <windows.h>

#include <cstdint>
#include <string>

// The names of a printer's lock objects.
std::wstring QRMLockMutexName(const std::wstring& printer);
std::wstring QRMLockMappingName(const std::wstring& printer);

class CQRMLock {
public:
    // Throws the int -1001 when the shared objects cannot be made (the owner then works
    // without a lock object).
    explicit CQRMLock(const wchar_t* printerName);
    virtual ~CQRMLock();
    CQRMLock(const CQRMLock&) = delete;
    CQRMLock& operator=(const CQRMLock&) = delete;

    virtual int Initialize();
    virtual int Finalize();
    // Whether a process is alive: one that has ended or does not exist is not; one this
    // account may not open (access denied) is.
    virtual bool IsProcessAlive(uint32_t processId);
    virtual int Lock(eTarget target, uint32_t* current);
    virtual void UnlockAll();
    virtual int Unlock(eTarget target);
    virtual int CheckLock(uint32_t targets, uint32_t* current);

    const std::wstring& PrinterName() const { return m_strPrinterName; }

private:
    // Holds the named mutex for a read-modify-write of the words.
    class Held;

    std::wstring m_strPrinterName;
    uint32_t m_dwProcessId;
    kv::platform::UniqueHandle m_hLockMap;
    kv::platform::UniqueView m_pLockMapView;
    kv::platform::UniqueHandle m_pLockMapMutex;
};

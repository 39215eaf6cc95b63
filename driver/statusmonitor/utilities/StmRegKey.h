// CStmRegKey: the status monitor's registry key object, and the per-user target keys of the
// monitored printers: "Software\Norda\Ulvex\STMData\QYLTarget" (local printers, by printer
// name) and "...\QYNTarget" (network printers, by port name), entries "P%016d" with Name,
// Setting and Timer.
#pragma once

#include "driver/statusmonitor/utilities/StmObject.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "platform/handles.h"

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

constexpr wchar_t kLocalTargetList[] = L"Software\\Norda\\Ulvex\\STMData\\QYLTarget";
constexpr wchar_t kNetworkTargetList[] = L"Software\\Norda\\Ulvex\\STMData\\QYNTarget";

class CStmRegKey : public CStmObject {
public:
    CStmRegKey() = default;
    // Access 0: KEY_ALL_ACCESS to create, KEY_READ to open.
    CStmRegKey(HKEY root, const wchar_t* path, bool create, REGSAM access = 0);
    ~CStmRegKey() override { Close(); }
    CStmRegKey(const CStmRegKey&) = delete;
    CStmRegKey& operator=(const CStmRegKey&) = delete;

    // True only when the key was newly created (an existing key opens, but gives false).
    bool Create(HKEY root, const wchar_t* path, REGSAM access);
    bool Open(HKEY root, const wchar_t* path, REGSAM access);
    void Close();
    bool IsOpen() const { return m_bOpen; }
    HKEY Handle() const { return m_hKey.get(); }

    CStmString EnumKey(DWORD index) const;
    CStmString EnumValue(DWORD index) const;
    bool DeleteKeyTree(const wchar_t* subkey);
    CStmString GetString(const wchar_t* name, const wchar_t* fallback, DWORD size = 0) const;
    bool SetString(const wchar_t* name, const wchar_t* text);
    DWORD GetDWORD(const wchar_t* name, DWORD fallback) const;
    DWORD GetDWORDRaw(const wchar_t* name) const;
    bool SetDWORD(const wchar_t* name, DWORD value);
    DWORD GetValueSize(const wchar_t* name) const;
    std::vector<uint8_t> GetBinary(const wchar_t* name) const;

private:
    kv::platform::UniqueHKey m_hKey;
    bool m_bOpen = false;
    REGSAM m_access = 0;
};

// Serialises the making and the clean-up of target keys among the user's processes (a named
// mutex of the user's name, held for the life of the object): without it one process's clean-up
// could delete a key another has just made and not yet named. Re-entrant on one thread.
class CTargetKeyLock {
public:
    CTargetKeyLock();
    ~CTargetKeyLock();
    CTargetKeyLock(const CTargetKeyLock&) = delete;
    CTargetKeyLock& operator=(const CTargetKeyLock&) = delete;
    // The mutex name of the calling user.
    static std::wstring MutexName();

private:
    kv::platform::UniqueHandle m_hMutex;
    bool m_bOwned = false;
};

// 0 found (path: list path, backslash, entry), 1 not found or the path does not fit, 4 the list
// key does not open.
int GetTargetPrnKey(const wchar_t* name, bool network, wchar_t* path, size_t pathChars);
// 0 created; 1 Setting does not read back 0; 2 Name not written; 3 no entry; 4 no list key;
// 5 the path does not fit; 6 the entry path cannot be formatted.
int AddTargetPrnKey(const wchar_t* name, bool network, wchar_t* path, size_t pathChars);
// Removes the local entries whose printers the spooler says are gone (or whose queue has no
// driver or print processor) and the network entries without Name. An entry is kept while the
// driver installer refuses opens. 0, or -1 when a list key does not open.
int DeleteInvalidTargetPrnKeys();
// 0 deleted with everything below it, -1 when a key does not open or delete.
int DeleteRegKeyTree(const wchar_t* path);

bool GetPrinterDriverName(const wchar_t* printerName, wchar_t* driver, size_t chars);
bool GetPrinterDriverAndPort(const wchar_t* printerName, wchar_t* driver, size_t driverChars, wchar_t* port,
                             size_t portChars);

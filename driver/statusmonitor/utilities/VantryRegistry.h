// The usage-data registry layer: machine-wide values of the status monitor (usage consent,
// serial-id data, ordering and link settings) under HKEY_LOCAL_MACHINE, reached through the
// usage-data registry module that the printer's driver names (key "Vantry0164" of the
// driver-information file, ordinals standing for the Windows registry functions) while it is
// loaded, and straight through the registry otherwise.
//
// Process-wide state: the first successful VantryRegistry::Initialize decides which printer's
// module serves every key until Close. Initialize and Close are not locked (the status module's
// exports do not run them concurrently).
#pragma once

#include "driver/statusmonitor/utilities/StmObject.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// The module's file name when the driver-information file names none.
#ifdef _WIN64
constexpr wchar_t kVantryDefaultModule[] = L"Vantry64.dll";
#else
constexpr wchar_t kVantryDefaultModule[] = L"Vantry32.dll";
#endif
// A module function that is missing.
constexpr LONG kVantryMissing = 12;

namespace VantryRegistry {
// Kind 1: a printer name, 2: a driver name. 1 loaded (at once when already initialised), 0 on a
// system older than NT 5, -1 when the module cannot be found or loaded.
int Initialize(int kind, const wchar_t* name);
void Close();
bool IsInitialized();
// Tests: the system's major version as Initialize sees it (0: the real one).
void SetMajorVersionForTests(DWORD major);
}  // namespace VantryRegistry

// Ordinal 4 with HKEY_LOCAL_MACHINE, ordinal 11; 12 when the module function is missing.
LONG VantryRegOpenKeyEx(const wchar_t* path, REGSAM access, HKEY* key);
LONG VantryRegQueryValueEx(HKEY key, const wchar_t* name, DWORD* type, BYTE* data, DWORD* size);

// A key under HKEY_LOCAL_MACHINE, through the module while the layer is initialised.
class CVantryRegKey : public CStmObject {
public:
    CVantryRegKey() = default;
    // The root is always HKEY_LOCAL_MACHINE. Access 0: KEY_ALL_ACCESS to create, KEY_READ to open.
    CVantryRegKey(HKEY root, const wchar_t* path, bool create, REGSAM access = 0);
    ~CVantryRegKey() override { Close(); }
    CVantryRegKey(const CVantryRegKey&) = delete;
    CVantryRegKey& operator=(const CVantryRegKey&) = delete;

    // True only when the key was newly created.
    bool Create(const wchar_t* path, REGSAM access);
    bool Open(const wchar_t* path, REGSAM access);
    void Close();
    bool IsOpen() const { return m_bOpen; }

    CStmString GetString(const wchar_t* name, const wchar_t* fallback, DWORD size = 0) const;
    DWORD GetDWORD(const wchar_t* name, DWORD fallback) const;
    bool SetAccept(DWORD value);
    DWORD GetValueSize(const wchar_t* name) const;
    // The buffer holds GetValueSize bytes.
    bool GetBinary(void* buffer, const wchar_t* name) const;
    bool SetBinary(const wchar_t* name, const void* bytes, DWORD count);

private:
    HKEY m_hKey = nullptr;  // closed by Close(): through the module while it serves, else by the registry
    bool m_bOpen = false;
    REGSAM m_access = 0;
};

// The cached paths of one printer's driver: its directory, its driver-information file and the
// usage-data registry module.
class CDriverPathInfo {
public:
    bool GetDriverDirectory(const wchar_t* printerName, CStmString& out);
    bool GetVifPath(const wchar_t* printerName, CStmString& out);
    bool GetVantryModulePath(const wchar_t* printerName, CStmString& out);
    bool GetVantryModulePathByDriver(const wchar_t* driverName, CStmString& out);

private:
    bool Fill(const wchar_t* driverPath, const wchar_t* dataFile);
    static CStmString ModulePath(const CStmString& directory, const CStmString& vif);
    bool m_bFilled = false;
    CStmString m_strDirectory;
    CStmString m_strVif;
};

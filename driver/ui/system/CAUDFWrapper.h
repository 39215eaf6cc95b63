// The registry-service module that the driver-information file names by key "Vantry0164" (x86:
// "Vantry01"): its registry functions bound by ordinal, used in place of the Windows registry
// functions for the driver's own keys (installed region, shortcut language). Each returns 0 on success, like the
// Windows function of the same arguments; a function the module lacks answers
// ERROR_INVALID_FUNCTION. Windows builds.
#pragma once

#include <windows.h>

#include <string>

#include "platform/handles.h"

namespace kv::driversystem {

class CAUDFWrapper {
public:
    CAUDFWrapper() = default;
    virtual ~CAUDFWrapper() = default;
    CAUDFWrapper(const CAUDFWrapper&) = delete;
    CAUDFWrapper& operator=(const CAUDFWrapper&) = delete;

    // Loads the module from the folder of the driver-information file: S_OK once loaded.
    HRESULT LoadModule(const wchar_t* driverInfoFile);
    bool IsLoaded() const { return static_cast<bool>(m_module); }

    LONG CreateKey(HKEY root, const wchar_t* subKey, REGSAM access, HKEY* key, DWORD* disposition);
    LONG OpenKey(HKEY root, const wchar_t* subKey, REGSAM access, HKEY* key);
    LONG CloseKey(HKEY key);
    LONG QueryValue(HKEY key, const wchar_t* name, DWORD* type, BYTE* data, DWORD* size);
    LONG DeleteValue(HKEY key, const wchar_t* name);
    LONG SetValue(HKEY key, const wchar_t* name, DWORD type, const BYTE* data, DWORD size);
    // Ordinal 20, which the printer and driver events call with KEY_WRITE and two zeroed 32-bit
    // outputs when the module has it (its answer and outputs are not used).
    bool HasAccessCheck() const { return m_checkAccess != nullptr; }
    LONG CheckAccess(REGSAM access, DWORD* first, DWORD* second);

private:
    using CreateFn = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY, LPDWORD);
    using OpenFn = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);
    using CloseFn = LONG(WINAPI*)(HKEY);
    using QueryFn = LONG(WINAPI*)(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
    using DeleteValueFn = LONG(WINAPI*)(HKEY, LPCWSTR);
    using SetFn = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD);
    using AnyFn = FARPROC;

    platform::UniqueModule m_module;
    CreateFn m_create = nullptr;          // 2
    OpenFn m_open = nullptr;              // 4
    AnyFn m_deleteKey = nullptr;          // 6, bound, not called through the wrapper
    CloseFn m_close = nullptr;            // 7
    AnyFn m_enumKey = nullptr;            // 9
    QueryFn m_query = nullptr;            // 11
    DeleteValueFn m_deleteValue = nullptr;  // 13
    SetFn m_set = nullptr;                // 15
    AnyFn m_flush = nullptr;              // 17
    AnyFn m_queryInfo = nullptr;          // 19
    using CheckAccessFn = LONG(WINAPI*)(REGSAM, DWORD*, DWORD*);
    CheckAccessFn m_checkAccess = nullptr;  // 20
};

}  // namespace kv::driversystem

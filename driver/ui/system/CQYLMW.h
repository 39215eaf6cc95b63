// The driver's binding of the language module (key "LMWModuleI" of the driver-information file):
// CQYLMW loads the module on first use from the driver directory, binds its functions by name and
// turns its results into HRESULTs; CQYMLManager adds the initialisation for a printer and the
// language choice. The region, language-information and shortcut operations of the printer
// events build on these. Windows builds only.
#pragma once

#include <windows.h>

#include <string>

#include "driver/ui/system/LanguageModuleRecord.h"
#include "platform/handles.h"

namespace kv::driversystem {

class CQYLMW {
public:
    CQYLMW() = default;
    virtual ~CQYLMW();
    CQYLMW(const CQYLMW&) = delete;
    CQYLMW& operator=(const CQYLMW&) = delete;

    // Module results: 1 S_OK, -6 S_FALSE, -4 E_INVALIDARG, -3 E_OUTOFMEMORY, others E_FAIL.
    static HRESULT ToHResult(int result);

    HRESULT SetNames(const wchar_t* driverName, const wchar_t* infoFilePath);
    // Loads and initialises the module (for the printer when one is set, else for the driver).
    HRESULT LoadModule();
    HRESULT InitializeContext(int mode, const LmwInitRecord* record);
    HRESULT GetLibraryPath(const wchar_t* key, wchar_t* out, DWORD* size);
    HRESULT GetLibraryPath2(const wchar_t* key, wchar_t* out, DWORD* size);
    HRESULT GetInformation(int type, const void* request, int requestSize, void* out, DWORD* size);
    HRESULT CleanUp();

protected:
    using InitializeFn = int(WINAPI*)(int, const void*, void**);
    using UnInitializeFn = int(WINAPI*)(void*);
    using LibraryPathFn = int(WINAPI*)(void*, const wchar_t*, const wchar_t*, wchar_t*, DWORD*);
    using InformationFn = int(WINAPI*)(void*, int, const void*, int, void*, DWORD*);
    using ContextFn = int(WINAPI*)(void*);

    HRESULT EnsureLoaded() { return m_loaded ? S_OK : LoadModule(); }

    platform::UniqueModule m_module;
    InitializeFn m_initialize = nullptr;
    UnInitializeFn m_unInitialize = nullptr;
    LibraryPathFn m_getLibraryPath = nullptr;
    LibraryPathFn m_getLibraryPath2 = nullptr;
    InformationFn m_getInformation = nullptr;
    ContextFn m_cleanUp = nullptr;
    void* m_context = nullptr;
    std::wstring m_driverName;
    std::wstring m_infoFilePath;
    std::wstring m_printerName;
    HANDLE m_printer = nullptr;
    bool m_byPrinter = false;
    bool m_loaded = false;
};

class CQYMLManager : public CQYLMW {
public:
    // E_INVALIDARG when the driver name or the file path is null; printer name and handle may be
    // null (a manager for the driver).
    HRESULT Initialize(const wchar_t* driverName, const wchar_t* infoFilePath, const wchar_t* printerName, HANDLE printer);
    // 0xFFFF: the module's default language.
    HRESULT SelectLanguage(std::uint16_t language);
};

}  // namespace kv::driversystem

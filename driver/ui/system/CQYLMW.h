// The driver's binding of the language module (key "LMWModuleI" of the driver-information file):
// CQYLMW loads the module on first use from the driver directory, binds its functions by name and
// turns its results into HRESULTs; CQYMLManager adds the initialisation for a printer and the
// language choice. The region, language-information and shortcut operations of the printer
// events build on these. Windows builds only.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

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
    // The module's language change in place (LMWChangeLanguage) and the removal of its region
    // and language information (LMWDestroyLangInfomation), on the loaded module's context;
    // E_FAIL (-1) when the function or the context is missing.
    HRESULT ChangeLanguage(unsigned language);
    HRESULT DestroyLangInformation();
    // The manager was initialised with a printer handle.
    bool HasPrinterHandle() const { return m_printer != nullptr; }

protected:
    using InitializeFn = int(WINAPI*)(int, const void*, void**);
    using UnInitializeFn = int(WINAPI*)(void*);
    using LibraryPathFn = int(WINAPI*)(void*, const wchar_t*, const wchar_t*, wchar_t*, DWORD*);
    using InformationFn = int(WINAPI*)(void*, int, const void*, int, void*, DWORD*);
    using ContextFn = int(WINAPI*)(void*);
    using LanguageFn = int(WINAPI*)(void*, unsigned);
    using RegionFn = int(WINAPI*)(void*, const wchar_t*);

    HRESULT EnsureLoaded() { return m_loaded ? S_OK : LoadModule(); }

    platform::UniqueModule m_module;
    InitializeFn m_initialize = nullptr;
    UnInitializeFn m_unInitialize = nullptr;
    LibraryPathFn m_getLibraryPath = nullptr;
    LibraryPathFn m_getLibraryPath2 = nullptr;
    InformationFn m_getInformation = nullptr;
    LanguageFn m_createLangInformation = nullptr;
    RegionFn m_createRegionInformation = nullptr;
    ContextFn m_destroyLangInformation = nullptr;
    LanguageFn m_changeLanguage = nullptr;  // the settings object's language change in place
    ContextFn m_cleanUp = nullptr;
    void* m_context = nullptr;
    std::wstring m_driverName;
    std::wstring m_infoFilePath;
    std::wstring m_printerName;
    HANDLE m_printer = nullptr;
    bool m_byPrinter = false;
    bool m_loaded = false;
};

// One program shortcut of the driver-information file's "ShortcutInfo" section.
struct ShortcutRecord {
    std::wstring linkPath;
    std::wstring target;
    std::wstring arguments;
    std::wstring itemName;  // the section that defined it
};

class CQYMLManager : public CQYLMW {
public:
    // E_INVALIDARG when the driver name or the file path is null; printer name and handle may be
    // null (a manager for the driver).
    HRESULT Initialize(const wchar_t* driverName, const wchar_t* infoFilePath, const wchar_t* printerName, HANDLE printer);
    // 0xFFFF: the module's default language.
    HRESULT SelectLanguage(std::uint16_t language);

    // Language information for the language the installer chose ("InstallDefaultLang").
    HRESULT CreateLangInformation();
    // The region the installer handed over ("InstalledRegion"), applied once per printer unless
    // always is set; without one, the driver-information file's region is stored for later.
    HRESULT UpdateInstalledRegion(int always);
    // Creates the program shortcuts once per driver (S_FALSE when "ShortcutLangID" says they
    // exist); items of the kinds in skipKinds (501-503) are left out.
    HRESULT UpdateShortcuts(const int* skipKinds, int count);
    // Deletes the shortcuts (or marks them for deletion at restart) and their emptied folders.
    HRESULT RemoveShortcuts();
    // A folder by code: 10 Windows, 11 system, 0x4000 + a common shell folder id, 40000 the
    // driver's folder. *size: characters in, the path's length + 1 out.
    HRESULT GetFolderPath(int code, wchar_t* out, DWORD* size);

    // Exposed for tests.
    HRESULT ReadShortcutProfile();
    const std::vector<ShortcutRecord>& Shortcuts() const { return m_shortcuts; }
    const std::wstring& ProfilePath() const { return m_profilePath; }
    std::wstring ExpandMacros(const std::wstring& text);
    // Removes empty folders from the link's folder up to the shortcut root: 0 at the root, 1 when
    // a folder is not empty, E_FAIL when one cannot be deleted (it is marked for restart).
    HRESULT RemoveEmptyFolders(const std::wstring& linkPath);

private:
    std::wstring DriverKey() const;
    bool ReadInstallDefaultLang(std::uint16_t& language) const;
    std::wstring InfoValue(const wchar_t* section, const wchar_t* key, DWORD chars) const;

    std::wstring m_profilePath;
    std::vector<ShortcutRecord> m_shortcuts;
};

// Writes shortcut files through the shell's link object.
class CQYShortcutHelper {
public:
    CQYShortcutHelper();
    virtual ~CQYShortcutHelper();
    CQYShortcutHelper(const CQYShortcutHelper&) = delete;
    CQYShortcutHelper& operator=(const CQYShortcutHelper&) = delete;

    bool IsUsable() const { return m_usable; }
    HRESULT CreateShortcut(const ShortcutRecord* record);
    // Creates the folder of a path and its missing parents.
    static HRESULT CreateFolderChain(const std::wstring& path);

private:
    bool m_usable = false;
    bool m_uninitialize = false;
};

}  // namespace kv::driversystem

#include "driver/statusmonitor/utilities/VantryRegistry.h"

#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/handles.h"

#include <winspool.h>

#include <cstring>
#include <cwchar>
#include <vector>

namespace {

using PFN_CREATE = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY, LPDWORD);
using PFN_OPEN = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);
using PFN_CLOSE = LONG(WINAPI*)(HKEY);
using PFN_QUERY = LONG(WINAPI*)(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
using PFN_SET = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD);

constexpr WORD kRegistryOrdinals[] = {2, 4, 6, 9, 11, 13, 15, 17, 19};
constexpr WORD kExtendedOrdinals[] = {2, 4, 6, 9, 11, 13, 15, 17, 19, 7, 20};

template <size_t N>
struct FunctionTable {
    FARPROC entries[N] = {};
    bool bound = false;

    // Bound whole: one missing ordinal clears every entry.
    void Bind(HMODULE module, const WORD (&ordinals)[N]) {
        Clear();
        if (module == nullptr) return;
        for (size_t i = 0; i < N; ++i) {
            entries[i] = GetProcAddress(module, MAKEINTRESOURCEA(ordinals[i]));
            if (entries[i] == nullptr) {
                Clear();
                return;
            }
        }
        bound = true;
    }
    void Clear() {
        for (FARPROC& e : entries) e = nullptr;
        bound = false;
    }
    template <typename F>
    F At(size_t index) const {
        return reinterpret_cast<F>(reinterpret_cast<void*>(entries[index]));
    }
};

struct CVantryModule {
    // Freed by VantryRegistry::Close only, never at process exit (the loader lock is held then).
    HMODULE module = nullptr;
    CStmString path;
    bool loadedHere = false;
    FunctionTable<9> registry;
    FunctionTable<11> extended;

    bool LoadFrom(const CStmString& modulePath) {
        if (module != nullptr) {
            registry.Bind(module, kRegistryOrdinals);
            return true;
        }
        WIN32_FIND_DATAW found{};
        const bool exists = !modulePath.IsEmpty() && kv::platform::UniqueFind(FindFirstFileW(modulePath, &found));
        if (exists) {
            // By its full path, never through the search path.
            module = LoadLibraryExW(modulePath, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
            if (module != nullptr) {
                path = modulePath;
                loadedHere = true;
            }
        }
        if (module != nullptr) registry.Bind(module, kRegistryOrdinals);
        else registry.Clear();
        return module != nullptr;
    }
};

CVantryModule g_module;
bool g_initialized = false;
DWORD g_majorForTests = 0;

bool NtFiveOrLater() {
    if (g_majorForTests != 0) return g_majorForTests >= 5;
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof(info);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    if (!GetVersionExW(&info)) return false;
#pragma GCC diagnostic pop
    return info.dwPlatformId == VER_PLATFORM_WIN32_NT && info.dwMajorVersion >= 5;
}

// Registry table slots.
constexpr size_t kCreate = 0, kOpen = 1, kQuery = 4, kSet = 6;
// Extended table slot of ordinal 7.
constexpr size_t kClose = 9;

LONG ModuleCreate(HKEY root, const wchar_t* path, REGSAM access, HKEY* key, DWORD* disposition) {
    if (!g_module.registry.bound) return kVantryMissing;
    CStmString copy(path);  // the module gets a copy of the path
    return g_module.registry.At<PFN_CREATE>(kCreate)(root, copy, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr,
                                                    key, disposition);
}

LONG ModuleOpen(HKEY root, const wchar_t* path, REGSAM access, HKEY* key) {
    if (!g_module.registry.bound) return kVantryMissing;
    CStmString copy(path);
    return g_module.registry.At<PFN_OPEN>(kOpen)(root, copy, 0, access, key);
}

LONG Query(HKEY key, const wchar_t* name, DWORD* type, BYTE* data, DWORD* size) {
    if (g_initialized) {
        if (!g_module.registry.bound) return kVantryMissing;
        return g_module.registry.At<PFN_QUERY>(kQuery)(key, name, nullptr, type, data, size);
    }
    return RegQueryValueExW(key, name, nullptr, type, data, size);
}

LONG Set(HKEY key, const wchar_t* name, DWORD type, const BYTE* data, DWORD size) {
    if (g_initialized) {
        if (!g_module.registry.bound) return kVantryMissing;
        return g_module.registry.At<PFN_SET>(kSet)(key, name, 0, type, data, size);
    }
    return RegSetValueExW(key, name, 0, type, data, size);
}

}  // namespace

namespace VantryRegistry {

int Initialize(int kind, const wchar_t* name) {
    if (g_initialized) return 1;
    if (!NtFiveOrLater()) return 0;
    CDriverPathInfo paths;
    CStmString modulePath;
    bool found = false;
    if (kind == 1 && name != nullptr && *name != 0) found = paths.GetVantryModulePath(name, modulePath);
    else if (kind == 2 && name != nullptr && *name != 0) found = paths.GetVantryModulePathByDriver(name, modulePath);
    if (!found && g_module.module == nullptr) return -1;
    if (!g_module.LoadFrom(modulePath)) return -1;
    g_module.extended.Bind(g_module.module, kExtendedOrdinals);
    g_initialized = true;
    return 1;
}

void Close() {
    if (!g_initialized) return;
    g_module.extended.Clear();
    g_module.registry.Clear();
    if (g_module.loadedHere) {
        g_module.path.Empty();
        FreeLibrary(g_module.module);  // loaded by LoadFrom, freed here only
        g_module.module = nullptr;
        g_module.loadedHere = false;
    }
    g_initialized = false;
}

bool IsInitialized() { return g_initialized; }

void SetMajorVersionForTests(DWORD major) { g_majorForTests = major; }

}  // namespace VantryRegistry

LONG VantryRegOpenKeyEx(const wchar_t* path, REGSAM access, HKEY* key) {
    return ModuleOpen(HKEY_LOCAL_MACHINE, path, access, key);
}

LONG VantryRegQueryValueEx(HKEY key, const wchar_t* name, DWORD* type, BYTE* data, DWORD* size) {
    if (!g_module.registry.bound) return kVantryMissing;
    return g_module.registry.At<PFN_QUERY>(kQuery)(key, name, nullptr, type, data, size);
}

CVantryRegKey::CVantryRegKey(HKEY, const wchar_t* path, bool create, REGSAM access) {
    if (create) Create(path, access != 0 ? access : KEY_ALL_ACCESS);
    else Open(path, access != 0 ? access : KEY_READ);
}

bool CVantryRegKey::Create(const wchar_t* path, REGSAM access) {
    Close();
    if (path == nullptr) return false;
    HKEY key = nullptr;
    DWORD disposition = 0;
    const LONG rc = g_initialized ? ModuleCreate(HKEY_LOCAL_MACHINE, path, access, &key, &disposition)
                                  : RegCreateKeyExW(HKEY_LOCAL_MACHINE, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access,
                                                    nullptr, &key, &disposition);
    if (rc != ERROR_SUCCESS) return false;
    m_hKey = key;
    m_bOpen = true;
    m_access = access;
    return disposition == REG_CREATED_NEW_KEY;
}

bool CVantryRegKey::Open(const wchar_t* path, REGSAM access) {
    Close();
    if (path == nullptr) return false;
    HKEY key = nullptr;
    const LONG rc = g_initialized ? ModuleOpen(HKEY_LOCAL_MACHINE, path, access, &key)
                                  : RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, access, &key);
    if (rc != ERROR_SUCCESS) return false;
    m_hKey = key;
    m_bOpen = true;
    m_access = access;
    return true;
}

void CVantryRegKey::Close() {
    if (!m_bOpen) return;
    // Through the module while it serves; a key left open across Close goes to the registry.
    if (g_initialized && g_module.extended.bound) g_module.extended.At<PFN_CLOSE>(kClose)(m_hKey);
    else RegCloseKey(m_hKey);
    m_hKey = nullptr;
    m_bOpen = false;
}

CStmString CVantryRegKey::GetString(const wchar_t* name, const wchar_t* fallback, DWORD size) const {
    CStmString result(fallback);
    if (!m_bOpen) return result;
    DWORD type = 0;
    if (size == 0 && Query(m_hKey, name, &type, nullptr, &size) != ERROR_SUCCESS) return result;
    if (size == 0) return result;
    std::vector<uint8_t> buffer(static_cast<size_t>(size) + 2, 0);
    DWORD got = size;
    if (Query(m_hKey, name, &type, buffer.data(), &got) != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ))
        return result;
    result = reinterpret_cast<const wchar_t*>(buffer.data());
    return result;
}

DWORD CVantryRegKey::GetDWORD(const wchar_t* name, DWORD fallback) const {
    if (!m_bOpen) return fallback;
    DWORD type = 0, value = 0, size = sizeof(value);
    if (Query(m_hKey, name, &type, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS || type != REG_DWORD)
        return fallback;
    return value;
}

bool CVantryRegKey::SetAccept(DWORD value) {
    if (!m_bOpen) return false;
    return Set(m_hKey, L"Accept", REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) == ERROR_SUCCESS;
}

DWORD CVantryRegKey::GetValueSize(const wchar_t* name) const {
    if (!m_bOpen) return 0;
    DWORD type = 0, size = 0;
    return Query(m_hKey, name, &type, nullptr, &size) == ERROR_SUCCESS ? size : 0;
}

bool CVantryRegKey::GetBinary(void* buffer, const wchar_t* name) const {
    DWORD size = GetValueSize(name);
    if (size == 0 || buffer == nullptr) return false;
    DWORD type = 0;
    return Query(m_hKey, name, &type, static_cast<BYTE*>(buffer), &size) == ERROR_SUCCESS;
}

bool CVantryRegKey::SetBinary(const wchar_t* name, const void* bytes, DWORD count) {
    if (!m_bOpen) return false;
    return Set(m_hKey, name, REG_BINARY, static_cast<const BYTE*>(bytes), count) == ERROR_SUCCESS;
}

bool CDriverPathInfo::Fill(const wchar_t* driverPath, const wchar_t* dataFile) {
    const CStmString path(driverPath);
    const wchar_t* slash = std::wcsrchr(path, L'\\');
    m_strDirectory = slash ? path.Left(static_cast<size_t>(slash - path.c_str())) : CStmString();
    const CStmString data(dataFile);
    if (std::wcschr(data, L'\\') == nullptr && !m_strDirectory.IsEmpty()) m_strVif = m_strDirectory + L"\\" + data;
    else m_strVif = data;
    m_bFilled = !m_strVif.IsEmpty();
    return m_bFilled;
}

CStmString CDriverPathInfo::ModulePath(const CStmString& directory, const CStmString& vif) {
    wchar_t name[65] = {};
    GetPrivateProfileStringW(L"User Mode Printer Driver Information", L"Vantry0164", L"", name, 65, vif);
    const wchar_t* file = name[0] != 0 ? name : kVantryDefaultModule;
    // A name with a folder of its own stays as it is.
    if (std::wcschr(file, L'\\') != nullptr || directory.IsEmpty()) return CStmString(file);
    return directory + L"\\" + file;
}

bool CDriverPathInfo::GetDriverDirectory(const wchar_t* printerName, CStmString& out) {
    if (!m_bFilled) {
        CDatReader reader;
        CStmString vif;
        if (!reader.GetVifPathByPrinter(printerName, vif)) return false;
        m_strDirectory = CDatReader::GetDriverDirectory(printerName);
        m_strVif = vif;
        m_bFilled = true;
    }
    out = m_strDirectory;
    return !out.IsEmpty();
}

bool CDriverPathInfo::GetVifPath(const wchar_t* printerName, CStmString& out) {
    CStmString directory;
    GetDriverDirectory(printerName, directory);
    out = m_strVif;
    return !out.IsEmpty();
}

bool CDriverPathInfo::GetVantryModulePath(const wchar_t* printerName, CStmString& out) {
    CStmString vif;
    if (!GetVifPath(printerName, vif)) return false;
    out = ModulePath(m_strDirectory, vif);
    return !out.IsEmpty();
}

bool CDriverPathInfo::GetVantryModulePathByDriver(const wchar_t* driverName, CStmString& out) {
    if (driverName == nullptr || *driverName == 0) return false;
    DWORD needed = 0, returned = 0;
    EnumPrinterDriversW(nullptr, nullptr, 2, nullptr, 0, &needed, &returned);
    if (needed == 0) return false;
    std::vector<uint8_t> buffer(needed);
    if (!EnumPrinterDriversW(nullptr, nullptr, 2, buffer.data(), needed, &needed, &returned)) return false;
    const auto* drivers = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < returned; ++i) {
        if (drivers[i].pName == nullptr || _wcsicmp(drivers[i].pName, driverName) != 0) continue;
        if (!Fill(drivers[i].pDriverPath ? drivers[i].pDriverPath : L"", drivers[i].pDataFile ? drivers[i].pDataFile : L""))
            return false;
        out = ModulePath(m_strDirectory, m_strVif);
        return !out.IsEmpty();
    }
    return false;
}

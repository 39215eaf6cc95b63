#include "driver/ui/modeldata/Win32ModelHost.h"

#include <windows.h>
#include <aclapi.h>
#include <shlobj.h>
#include <winspool.h>

#include <cstring>
#include <string>
#include <memory>

#include "driver/ui/modeldata/CQYFile.h"
#include "driver/ui/modeldata/CustomMediaCache.h"
#include "driver/ui/modeldata/StatusMonitorInfo.h"
#include "driver/ui/system/CQYLMW.h"
#include "platform/clock.h"
#include "platform/handles.h"

namespace kv::modeldata {

static_assert(sizeof(wchar_t) == sizeof(char16_t), "UTF-16 text is passed to the wide functions as it is");

namespace {

const wchar_t* W(const Text& t) { return reinterpret_cast<const wchar_t*>(t.c_str()); }
Text T(const wchar_t* w) { return w ? Text(reinterpret_cast<const char16_t*>(w)) : Text(); }

HKEY RootKey(RegRoot root) {
    switch (root) {
    case RegRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegRoot::Users: return HKEY_USERS;
    }
    return HKEY_LOCAL_MACHINE;
}

REGSAM ViewFlag(RegView view) {
    switch (view) {
    case RegView::View64: return KEY_WOW64_64KEY;
    case RegView::View32: return KEY_WOW64_32KEY;
    default: return 0;
    }
}

using platform::UniqueHKey;
using platform::UniqueModule;
using platform::UniquePrinter;

UniquePrinter OpenForRead(const Text& printer) {
    UniquePrinter h;
    PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(const_cast<LPWSTR>(W(printer)), h.put(), &defaults)) return UniquePrinter();
    return h;
}

}  // namespace

bool Win32ModelHost::FileExists(const Text& path) {
    return path.size() < MAX_PATH && GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES;
}

bool Win32ModelHost::ReadWholeFile(const Text& path, std::vector<std::uint8_t>& bytes) {
    CQYFile file;
    if (!file.SetFileName(W(path)) || !file.Open(0)) return false;
    const long long size = file.Size();
    if (size < 0 || size > 64 * 1024 * 1024) return false;
    bytes.assign(static_cast<std::size_t>(size), 0);
    if (size == 0) return true;
    return file.Read(bytes.data(), static_cast<DWORD>(size)) == size;
}

bool Win32ModelHost::WriteFileReplacing(const Text& path, const std::uint8_t* data, std::size_t size) {
    if (path.size() + 16 >= MAX_PATH) return false;
    const Text temp = path + u"." + T(std::to_wstring(GetCurrentProcessId()).c_str()) + u".tmp";
    {
        CQYFile file(W(temp));
        DeleteFileW(W(temp));
        if (!file.CreateNew()) return false;
        if (size && file.Write(data, static_cast<DWORD>(size)) != static_cast<long>(size)) {
            file.Close();
            DeleteFileW(W(temp));
            return false;
        }
    }
    if (!MoveFileExW(W(temp), W(path), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        DeleteFileW(W(temp));
        return false;
    }
    return true;
}

bool Win32ModelHost::ReadProfileString(const Text& file, const Text& section, const Text& key, Text& value) {
    CQYIniFile ini;
    if (!ini.SetFileName(W(file))) return false;
    wchar_t buffer[MAX_PATH] = {};
    if (ini.GetString(W(section), W(key), buffer, MAX_PATH) == 0 && buffer[0] == 0) {
        // Missing key, missing file, or an empty value: an empty value is found.
        wchar_t probe[4] = {};
        if (GetFileAttributesW(W(file)) == INVALID_FILE_ATTRIBUTES) return false;
        GetPrivateProfileStringW(W(section), W(key), L"\x1", probe, 4, W(file));
        if (probe[0] == 1) return false;
    }
    value = T(buffer);
    return true;
}

long Win32ModelHost::RegRead(RegRoot root, RegView view, const Text& key, const Text& value, RegType& type,
                             std::vector<std::uint8_t>& data) {
    UniqueHKey k;
    LONG rc = RegOpenKeyExW(RootKey(root), W(key), 0, KEY_QUERY_VALUE | ViewFlag(view), k.put());
    if (rc != ERROR_SUCCESS) return rc;
    HKEY raw = k.get();
    DWORD t = 0, size = 0;
    rc = RegQueryValueExW(raw, W(value), nullptr, &t, nullptr, &size);
    if (rc != ERROR_SUCCESS) return rc;
    data.assign(size, 0);
    rc = RegQueryValueExW(raw, W(value), nullptr, &t, data.data(), &size);
    if (rc != ERROR_SUCCESS) return rc;
    data.resize(size);
    type = static_cast<RegType>(t);
    return 0;
}

long Win32ModelHost::RegWrite(RegRoot root, RegView view, const Text& key, const Text& value, RegType type,
                              const std::uint8_t* data, std::size_t size, bool create) {
    UniqueHKey k;
    LONG rc;
    if (create)
        rc = RegCreateKeyExW(RootKey(root), W(key), 0, nullptr, 0, KEY_SET_VALUE | ViewFlag(view), nullptr, k.put(), nullptr);
    else
        rc = RegOpenKeyExW(RootKey(root), W(key), 0, KEY_SET_VALUE | ViewFlag(view), k.put());
    if (rc != ERROR_SUCCESS) return rc;
    return RegSetValueExW(k.get(), W(value), 0, static_cast<DWORD>(type), data, static_cast<DWORD>(size));
}

bool Win32ModelHost::RegKeyExists(RegRoot root, RegView view, const Text& key) {
    UniqueHKey k;
    return RegOpenKeyExW(RootKey(root), W(key), 0, KEY_QUERY_VALUE | ViewFlag(view), k.put()) == ERROR_SUCCESS;
}

namespace {
class Win32RegKeyReader : public IRegKeyReader {
public:
    explicit Win32RegKeyReader(UniqueHKey key) : key_(std::move(key)) {}
    long EnumSubKey(std::uint32_t index, Text& name) override {
        wchar_t buffer[256];  // the longest key name the registry allows, with its terminator
        DWORD length = 256;
        const LONG rc = RegEnumKeyExW(key_.get(), index, buffer, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_SUCCESS) name.assign(reinterpret_cast<const char16_t*>(buffer), length);
        return rc;
    }

private:
    UniqueHKey key_;
};
}  // namespace

std::unique_ptr<IRegKeyReader> Win32ModelHost::RegOpenKeyForRead(RegRoot root, RegView view, const Text& key) {
    UniqueHKey k;
    if (RegOpenKeyExW(RootKey(root), W(key), 0, KEY_READ | ViewFlag(view), k.put()) != ERROR_SUCCESS) return nullptr;
    return std::make_unique<Win32RegKeyReader>(std::move(k));
}

long Win32ModelHost::RegDeleteKeyDirect(RegRoot root, const Text& key) {
    if (key.empty()) return ERROR_INVALID_PARAMETER;
    {
        UniqueHKey k;
        const LONG rc = RegOpenKeyExW(RootKey(root), W(key), 0, KEY_ALL_ACCESS, k.put());
        if (rc != ERROR_SUCCESS) return rc;
    }
    return ::RegDeleteKeyW(RootKey(root), W(key));
}

long Win32ModelHost::RegKeyCreate(RegRoot root, RegView view, const Text& key, std::uint32_t& disposition) {
    if (key.empty()) return ERROR_INVALID_PARAMETER;
    UniqueHKey k;
    DWORD d = 0;
    const LONG rc = RegCreateKeyExW(RootKey(root), W(key), 0, nullptr, 0, KEY_ALL_ACCESS | ViewFlag(view), nullptr, k.put(), &d);
    if (rc == ERROR_SUCCESS) disposition = d;
    return rc;
}

long Win32ModelHost::RegKeyDelete(RegRoot root, RegView view, const Text& key) {
    if (key.empty()) return ERROR_INVALID_PARAMETER;
    return RegDeleteKeyExW(RootKey(root), W(key), ViewFlag(view), 0);
}

long Win32ModelHost::RegQueryKeyCounts(RegRoot root, RegView view, const Text& key, RegKeyCounts& counts) {
    UniqueHKey k;
    LONG rc = RegOpenKeyExW(RootKey(root), W(key), 0, KEY_READ | ViewFlag(view), k.put());
    if (rc != ERROR_SUCCESS) return rc;
    DWORD subKeys = 0, values = 0;
    rc = RegQueryInfoKeyW(k.get(), nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr,
                          nullptr, nullptr);
    if (rc == ERROR_SUCCESS) counts = {subKeys, values};
    return rc;
}

long Win32ModelHost::RegEnumSubKeys(RegRoot root, RegView view, const Text& key, std::vector<Text>& names) {
    UniqueHKey k;
    const LONG rc = RegOpenKeyExW(RootKey(root), W(key), 0, KEY_READ | ViewFlag(view), k.put());
    if (rc != ERROR_SUCCESS) return rc;
    names.clear();
    for (DWORD i = 0;; ++i) {
        wchar_t buffer[256];  // the longest key name the registry allows, with its terminator
        DWORD length = 256;
        if (RegEnumKeyExW(k.get(), i, buffer, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(reinterpret_cast<const char16_t*>(buffer), length);
    }
    return ERROR_SUCCESS;
}

long Win32ModelHost::RegRemoveValue(RegRoot root, RegView view, const Text& key, const Text& value) {
    UniqueHKey k;
    const LONG rc = RegOpenKeyExW(RootKey(root), W(key), 0, KEY_SET_VALUE | ViewFlag(view), k.put());
    if (rc != ERROR_SUCCESS) return rc;
    return ::RegDeleteValueW(k.get(), W(value));
}

namespace {

// The registry-service module, bound by ordinal. A key opened through it is used, closed and
// read through it alone; an ordinal the module lacks answers 13.
class Win32RegistryService : public IRegistryService {
public:
    explicit Win32RegistryService(UniqueModule module) : module_(std::move(module)) {
        create_ = Bind<CreateFn>(2);
        open_ = Bind<OpenFn>(4);
        close_ = Bind<CloseFn>(7);
        query_ = Bind<QueryFn>(11);
        deleteValue_ = Bind<DeleteValueFn>(13);
        set_ = Bind<SetFn>(15);
        deleteKey_ = Bind<DeleteKeyFn>(6);
        enum_ = Bind<EnumFn>(9);
        info_ = Bind<InfoFn>(19);
    }

    long CreateKey(RegView view, const Text& key, std::uint32_t& disposition) override {
        if (!create_ || !close_) return ERROR_INVALID_DATA;
        if (key.empty()) return ERROR_INVALID_PARAMETER;
        HKEY k = nullptr;
        DWORD d = 0;
        const LONG rc = create_(HKEY_LOCAL_MACHINE, W(key), 0, nullptr, 0, KEY_ALL_ACCESS | ViewFlag(view), nullptr, &k, &d);
        if (rc != ERROR_SUCCESS) return rc;
        disposition = d;
        close_(k);
        return rc;
    }

    // The module's delete takes a root and a sub-key: the parent is opened through the module in
    // the view asked for, so the key of that view is the one deleted.
    long DeleteKey(RegView view, const Text& key) override {
        if (!open_ || !close_ || !deleteKey_) return ERROR_INVALID_DATA;
        const std::size_t slash = key.rfind(u'\\');
        if (key.empty() || slash == 0 || slash + 1 == key.size()) return ERROR_INVALID_PARAMETER;
        if (slash == Text::npos) return deleteKey_(HKEY_LOCAL_MACHINE, W(key));
        HKEY parent = nullptr;
        LONG rc = open_(HKEY_LOCAL_MACHINE, W(key.substr(0, slash)), 0, KEY_ALL_ACCESS | ViewFlag(view), &parent);
        if (rc != ERROR_SUCCESS) return rc;
        rc = deleteKey_(parent, W(key.substr(slash + 1)));
        close_(parent);
        return rc;
    }

    long QueryKeyCounts(RegView view, const Text& key, RegKeyCounts& counts) override {
        if (!open_ || !close_ || !info_) return ERROR_INVALID_DATA;
        HKEY k = nullptr;
        LONG rc = open_(HKEY_LOCAL_MACHINE, W(key), 0, KEY_READ | ViewFlag(view), &k);
        if (rc != ERROR_SUCCESS) return rc;
        DWORD subKeys = 0, values = 0;
        rc = info_(k, nullptr, nullptr, nullptr, &subKeys, nullptr, nullptr, &values, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_SUCCESS) counts = {subKeys, values};
        close_(k);
        return rc;
    }

    long EnumSubKeys(RegView view, const Text& key, std::vector<Text>& names) override {
        if (!open_ || !close_ || !enum_) return ERROR_INVALID_DATA;
        HKEY k = nullptr;
        const LONG rc = open_(HKEY_LOCAL_MACHINE, W(key), 0, KEY_READ | ViewFlag(view), &k);
        if (rc != ERROR_SUCCESS) return rc;
        names.clear();
        for (DWORD i = 0;; ++i) {
            wchar_t buffer[256];
            DWORD length = 256;
            if (enum_(k, i, buffer, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            names.emplace_back(reinterpret_cast<const char16_t*>(buffer), length);
        }
        close_(k);
        return ERROR_SUCCESS;
    }

    long Read(RegView view, const Text& key, const Text& value, RegType& type, std::vector<std::uint8_t>& data) override {
        if (!open_ || !close_ || !query_) return ERROR_INVALID_DATA;
        HKEY k = nullptr;
        LONG rc = open_(HKEY_LOCAL_MACHINE, W(key), 0, KEY_READ | ViewFlag(view), &k);
        if (rc != ERROR_SUCCESS) return rc;
        DWORD t = 0, size = 0;
        rc = query_(k, W(value), nullptr, &t, nullptr, &size);
        if (rc == ERROR_SUCCESS) {
            data.assign(size, 0);
            rc = query_(k, W(value), nullptr, &t, data.data(), &size);
            data.resize(size);
            type = static_cast<RegType>(t);
        }
        close_(k);
        return rc;
    }

    long Write(RegView view, const Text& key, const Text& value, RegType type, const std::uint8_t* data, std::size_t size,
               bool create) override {
        if (!open_ || !close_ || !set_) return ERROR_INVALID_DATA;
        HKEY k = nullptr;
        LONG rc = open_(HKEY_LOCAL_MACHINE, W(key), 0, KEY_READ | KEY_SET_VALUE | KEY_CREATE_SUB_KEY | ViewFlag(view), &k);
        if (rc == ERROR_FILE_NOT_FOUND && create) {
            if (!create_) return ERROR_INVALID_DATA;
            rc = create_(HKEY_LOCAL_MACHINE, W(key), 0, nullptr, 0, KEY_ALL_ACCESS | ViewFlag(view), nullptr, &k, nullptr);
        }
        if (rc != ERROR_SUCCESS) return rc;
        rc = set_(k, W(value), 0, static_cast<DWORD>(type), data, static_cast<DWORD>(size));
        close_(k);
        return rc;
    }

    long DeleteValue(RegView view, const Text& key, const Text& value) override {
        if (!open_ || !close_ || !deleteValue_) return ERROR_INVALID_DATA;
        HKEY k = nullptr;
        LONG rc = open_(HKEY_LOCAL_MACHINE, W(key), 0, KEY_READ | KEY_SET_VALUE | ViewFlag(view), &k);
        if (rc != ERROR_SUCCESS) return rc;
        rc = deleteValue_(k, W(value));
        close_(k);
        return rc;
    }

    bool KeyExists(RegView view, const Text& key) override {
        if (!open_ || !close_) return false;
        HKEY k = nullptr;
        if (open_(HKEY_LOCAL_MACHINE, W(key), 0, KEY_QUERY_VALUE | ViewFlag(view), &k) != ERROR_SUCCESS) return false;
        close_(k);
        return true;
    }

private:
    using CreateFn = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY, LPDWORD);
    using OpenFn = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);
    using CloseFn = LONG(WINAPI*)(HKEY);
    using QueryFn = LONG(WINAPI*)(HKEY, LPCWSTR, LPDWORD, LPDWORD, LPBYTE, LPDWORD);
    using DeleteValueFn = LONG(WINAPI*)(HKEY, LPCWSTR);
    using SetFn = LONG(WINAPI*)(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD);
    using DeleteKeyFn = LONG(WINAPI*)(HKEY, LPCWSTR);
    using EnumFn = LONG(WINAPI*)(HKEY, DWORD, LPWSTR, LPDWORD, LPDWORD, LPWSTR, LPDWORD, PFILETIME);
    using InfoFn = LONG(WINAPI*)(HKEY, LPWSTR, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD, LPDWORD,
                                 LPDWORD, PFILETIME);

    template <typename Fn>
    Fn Bind(int ordinal) {
        return reinterpret_cast<Fn>(GetProcAddress(module_.get(), MAKEINTRESOURCEA(ordinal)));
    }

    UniqueModule module_;
    CreateFn create_ = nullptr;
    OpenFn open_ = nullptr;
    CloseFn close_ = nullptr;
    QueryFn query_ = nullptr;
    DeleteValueFn deleteValue_ = nullptr;
    SetFn set_ = nullptr;
    DeleteKeyFn deleteKey_ = nullptr;
    EnumFn enum_ = nullptr;
    InfoFn info_ = nullptr;
};

}  // namespace

std::unique_ptr<IRegistryService> Win32ModelHost::LoadRegistryService(const Text& modulePath) {
    if (modulePath.empty() || modulePath.size() >= MAX_PATH) return nullptr;
    UniqueModule module(LoadLibraryExW(W(modulePath), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!module) return nullptr;
    return std::make_unique<Win32RegistryService>(std::move(module));
}

bool Win32ModelHost::GetDriverFiles(const Text& printer, DriverFiles& files) {
    UniquePrinter h = OpenForRead(printer);
    if (!h) return false;
    DWORD needed = 0;
    GetPrinterDriverW(h.get(), nullptr, 2, nullptr, 0, &needed);
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return false;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterDriverW(h.get(), nullptr, 2, buffer.data(), needed, &needed)) return false;
    const auto* info = reinterpret_cast<const DRIVER_INFO_2W*>(buffer.data());
    files.driverName = T(info->pName);
    files.driverPath = T(info->pConfigFile);
    files.dataFile = T(info->pDataFile);
    return true;
}

bool Win32ModelHost::GetPrinterDataDword(const Text& printer, const Text& value, std::uint32_t& out) {
    UniquePrinter h = OpenForRead(printer);
    if (!h) return false;
    DWORD type = 0, needed = 0, v = 0;
    if (GetPrinterDataW(h.get(), const_cast<LPWSTR>(W(value)), &type, reinterpret_cast<LPBYTE>(&v), sizeof v, &needed) != ERROR_SUCCESS)
        return false;
    out = v;
    return true;
}

std::uint16_t Win32ModelHost::UserDefaultLangId() { return GetUserDefaultLangID(); }

Text Win32ModelHost::UserName() {
    wchar_t name[257] = {};
    DWORD size = 257;
    return GetUserNameW(name, &size) ? T(name) : Text();
}

void Win32ModelHost::LocalTime(std::uint16_t fields[8]) {
    const SYSTEMTIME t = platform::LocalTimeNow();
    const WORD v[8] = {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
    for (int i = 0; i < 8; ++i) fields[i] = v[i];
}

Text Win32ModelHost::CommonAppDataFolder() {
    wchar_t path[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_APPDATA, TRUE)) return Text();
    return T(path);
}

bool Win32ModelHost::CreateFolder(const Text& path, bool everyoneReadWrite) {
    if (path.size() >= MAX_PATH) return false;
    if (GetFileAttributesW(W(path)) != INVALID_FILE_ATTRIBUTES) return true;
    if (!CreateDirectoryW(W(path), nullptr)) return GetLastError() == ERROR_ALREADY_EXISTS;
    if (!everyoneReadWrite) return true;
    // Everyone may read and write files in the data-files folder (favourites, papers,
    // watermarks of every user), nothing more.
    SID_IDENTIFIER_AUTHORITY world = SECURITY_WORLD_SID_AUTHORITY;
    PSID everyone = nullptr;
    if (!AllocateAndInitializeSid(&world, 1, SECURITY_WORLD_RID, 0, 0, 0, 0, 0, 0, 0, &everyone)) return false;
    PACL old = nullptr, updated = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    bool ok = false;
    if (GetNamedSecurityInfoW(W(path), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old, nullptr, &sd) == ERROR_SUCCESS) {
        EXPLICIT_ACCESSW ea = {};
        ea.grfAccessPermissions = FILE_GENERIC_READ | FILE_GENERIC_WRITE;
        ea.grfAccessMode = GRANT_ACCESS;
        ea.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
        ea.Trustee.TrusteeForm = TRUSTEE_IS_SID;
        ea.Trustee.TrusteeType = TRUSTEE_IS_WELL_KNOWN_GROUP;
        ea.Trustee.ptstrName = static_cast<LPWSTR>(everyone);
        if (SetEntriesInAclW(1, &ea, old, &updated) == ERROR_SUCCESS) {
            ok = SetNamedSecurityInfoW(const_cast<LPWSTR>(W(path)), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr,
                                       updated, nullptr) == ERROR_SUCCESS;
            LocalFree(updated);
        }
        LocalFree(sd);
    }
    FreeSid(everyone);
    // The folder exists; a failed access entry leaves it to its inherited rights.
    (void)ok;
    return true;
}

Text Win32ModelHost::WindowsDirectory() {
    wchar_t path[MAX_PATH] = {};
    GetWindowsDirectoryW(path, MAX_PATH);
    Text t = T(path);
    if (t.empty() || t.back() != u'\\') t.push_back(u'\\');
    return t;
}

Text Win32ModelHost::SystemDirectory() {
    wchar_t path[MAX_PATH] = {};
    GetSystemDirectoryW(path, MAX_PATH);
    Text t = T(path);
    if (t.empty() || t.back() != u'\\') t.push_back(u'\\');
    return t;
}

namespace {

// The driver-side utility library's custom-media exports, bound by name.
class Win32CustomMediaLibrary : public ICustomMediaLibrary {
public:
    bool Load(const Text& path) override {
        module_.reset(LoadLibraryW(W(path)));
        return static_cast<bool>(module_);
    }
    void Unload() override { module_.reset(); }
    bool Has(Export e) override { return Proc(e) != nullptr; }
    int GetFileCachePath(Text& recordCache, Text& stringCache) override {
        using Fn = int (*)(wchar_t*, wchar_t*);
        auto fn = reinterpret_cast<Fn>(Proc(FileCachePath));
        if (!fn) return -1003;
        std::vector<wchar_t> bin(1024, 0), str(1024, 0);
        const int rc = fn(bin.data(), str.data());
        bin.back() = str.back() = 0;
        recordCache = T(bin.data());
        stringCache = T(str.data());
        return rc;
    }
    void* OpenParser() override {
        using Fn = void* (*)();
        auto fn = reinterpret_cast<Fn>(Proc(Handle));
        return fn ? fn() : nullptr;
    }
    void CloseParser(void* parser) override {
        using Fn = void (*)(void*);
        auto fn = reinterpret_cast<Fn>(GetProcAddress(module_.get(), "CloseCustomMediaHandle"));
        if (fn && parser) fn(parser);
    }
    int GetSummary(void* parser, CustomMediaSummary* records, std::uint32_t& count, bool& exists) override {
        using Fn = int (*)(void*, void*, std::uint32_t*, std::uint8_t*);
        auto fn = reinterpret_cast<Fn>(Proc(Summary));
        if (!fn) return -1003;
        std::uint8_t flag = 0;
        const int rc = fn(parser, records, &count, &flag);
        exists = flag != 0;
        return rc;
    }
    int GetName(void* parser, int mediaId, const Text& languageKey, Text& name, bool& found) override {
        using Fn = int (*)(void*, int, const wchar_t*, wchar_t*, std::uint8_t*);
        auto fn = reinterpret_cast<Fn>(Proc(Name));
        if (!fn) return -1003;
        wchar_t buffer[256] = {};
        std::uint8_t flag = 0;
        const int rc = fn(parser, mediaId, W(languageKey), buffer, &flag);
        buffer[255] = 0;
        name = T(buffer);
        found = flag != 0;
        return rc;
    }
    int GetProfile(int mediaId, int quality, Text& name) override {
        using Fn = int (*)(int, int, wchar_t*);
        auto fn = reinterpret_cast<Fn>(Proc(Profile));
        if (!fn) return -1003;
        wchar_t buffer[MAX_PATH] = {};
        const int rc = fn(mediaId, quality, buffer);
        buffer[MAX_PATH - 1] = 0;
        name = T(buffer);
        return rc;
    }
    int ConvertID(int kind, int sourceUnit, int id, int targetUnit, int& out) override {
        using Fn = int (*)(int, int, int, int, int*);
        auto fn = reinterpret_cast<Fn>(Proc(Convert));
        return fn ? fn(kind, sourceUnit, id, targetUnit, &out) : -1003;
    }

private:
    FARPROC Proc(Export e) {
        static const char* const kNames[] = {"GetCustomMediaFileCachePath", "GetCustomMediaHandle", "GetCustomMediaSummaryInfo",
                                             "GetCustomMediaMediaNameInfo", "GetCustomMediaICCProfileInfo", "ConvertID"};
        return module_ ? GetProcAddress(module_.get(), kNames[e]) : nullptr;
    }
    UniqueModule module_;
};

}  // namespace

bool Win32ModelHost::GetCustomMediaSummary(const Text& modulePath, std::vector<CustomMediaSummary>& records) {
    Win32CustomMediaLibrary library;
    CustomMediaCache cache(*this, library);
    return cache.ZULGetSummaryInfo(modulePath, records) == kZulNoError && !records.empty();
}

IModelHost::PrintCheck Win32ModelHost::CheckPrintSetting(const Text& modulePath, const Text& printer, int mediaType,
                                                        int paperWidth, int& result, std::uint8_t& mediaMatches,
                                                        std::uint8_t& widthMatches) {
    using CheckFn = int (*)(const wchar_t*, int, int, std::uint8_t*, std::uint8_t*);
    UniqueModule module(LoadLibraryExW(W(modulePath), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!module) return PrintCheck::NoModule;
    auto check = reinterpret_cast<CheckFn>(GetProcAddress(module.get(), "CheckPrintSetting"));
    if (!check) return PrintCheck::NoFunction;
    mediaMatches = widthMatches = 0;
    result = check(W(printer), mediaType, paperWidth, &mediaMatches, &widthMatches);
    return PrintCheck::Called;
}

bool Win32ModelHost::GetCustomMediaName(const Text& modulePath, std::uint32_t mediaNumber, std::uint16_t languageId,
                                        Text& name) {
    Win32CustomMediaLibrary library;
    CustomMediaCache cache(*this, library);
    name.clear();
    return cache.ZULGetMediaNameInfo(modulePath, mediaNumber, languageId, name) == kZulNoError;
}

bool Win32ModelHost::GetCustomMediaProfile(const Text& modulePath, std::uint32_t mediaNumber, int quality, Text& name) {
    Win32CustomMediaLibrary library;
    CustomMediaCache cache(*this, library);
    return cache.ZULGetICCProfileInfo(modulePath, mediaNumber, quality, name) == kZulNoError;
}

bool Win32ModelHost::WriteProfileValue(const Text& file, const Text& section, const Text& key, const Text& value) {
    return WritePrivateProfileStringW(W(section), W(key), W(value), W(file)) != FALSE;
}

bool Win32ModelHost::RemoveFile(const Text& path) { return DeleteFileW(W(path)) != FALSE; }

bool Win32ModelHost::LoadResourceString(const Text& module, std::uint32_t id, Text& text) {
    UniqueModule m(LoadLibraryExW(W(module), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!m) return false;
    const wchar_t* resource = nullptr;
    const int n = LoadStringW(m.get(), id, reinterpret_cast<LPWSTR>(&resource), 0);
    if (n <= 0 || !resource) return false;
    text = Text(reinterpret_cast<const char16_t*>(resource), static_cast<std::size_t>(n));
    return true;
}

std::uint16_t Win32ModelHost::ResourceLanguage(const Text& module) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(W(module), &ignored);
    if (size == 0) return 1033;
    std::vector<BYTE> info(size);
    if (!GetFileVersionInfoW(W(module), 0, size, info.data())) return 1033;
    WORD* translation = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation), &length) ||
        length < 4 || !translation)
        return 1033;
    return translation[0];
}

bool Win32ModelHost::CreateTextWatermarkImage(const Text& watermarkModule, const Text& resourceModule, const Text& text,
                                              const Text& imagePath) {
    UniqueModule module(LoadLibraryW(W(watermarkModule)));
    UniqueModule resources(LoadLibraryExW(W(resourceModule), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    if (!module || !resources) return false;
    using ParseFn = int(WINAPI*)(const wchar_t*, void*);
    using CreateFn = int(WINAPI*)(HMODULE, const void*, const wchar_t*);
    auto parse = reinterpret_cast<ParseFn>(GetProcAddress(module.get(), "PreParseWBFCreateInfo"));
    auto create = reinterpret_cast<CreateFn>(GetProcAddress(module.get(), "PreCreateTextWBF"));
    if (!parse || !create) return false;
    std::vector<BYTE> info(1564, 0);
    parse(W(text), info.data());
    return create(resources.get(), info.data(), W(imagePath)) != 0 && FileExists(imagePath);
}

bool Win32ModelHost::CreateTempFile(const Text& prefix, Text& path) {
    wchar_t folder[MAX_PATH] = {}, file[MAX_PATH] = {};
    if (!GetTempPathW(MAX_PATH, folder) || !GetTempFileNameW(folder, W(prefix), 0, file)) return false;
    path = T(file);
    return true;
}

bool Win32ModelHost::StartHiddenProgram(const Text& application, const Text& commandLine) {
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_HIDE;
    PROCESS_INFORMATION process = {};
    std::vector<wchar_t> line(commandLine.begin(), commandLine.end());
    line.push_back(0);
    if (!CreateProcessW(W(application), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) return false;
    platform::UniqueHandle thread(process.hThread), child(process.hProcess);
    return true;
}

int Win32ModelHost::QueryStatusMonitorInfo(const Text& module, const Text& printer, const Text& driver, Text& readerFile,
                                           Text& statusModule, std::uint32_t& value48) {
    UniqueModule m(LoadLibraryW(W(module)));
    if (!m) return -1;
    using Fn = int(WINAPI*)(const wchar_t*, const wchar_t*, unsigned short, void*, DWORD, DWORD*);
    auto fn = reinterpret_cast<Fn>(GetProcAddress(m.get(), "ZUV_GetInfoW"));
    if (!fn) return -1;
    using Layout = StatusMonitorInfoLayout;
    DWORD needed = 0;
    if (fn(W(printer), W(driver), 3, nullptr, 0, &needed) == -1 || needed < Layout::kSize || needed > 65536) return -1;
    // A zero-filled global-memory block of the size asked for, as the module expects.
    HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, needed);
    if (!block) return -1;
    auto* record = static_cast<std::uint8_t*>(block);
    const int answer = fn(W(printer), W(driver), 3, record, needed, &needed);
    if (answer != -1 && answer != 0) {
        // The strings must end inside the block: a pointer outside it, or a string without its
        // terminator, reads as no name.
        const auto inside = [&](std::size_t offset) {
            const wchar_t* p = LoadInfoPointer<wchar_t>(record, offset);
            const auto* begin = reinterpret_cast<const std::uint8_t*>(p);
            if (!p || begin < record || begin >= record + needed) return Text();
            Text t;
            for (const std::uint8_t* c = begin; c + 1 < record + needed; c += 2) {
                const char16_t ch = static_cast<char16_t>(c[0] | (c[1] << 8));
                if (ch == 0) return t;
                t.push_back(ch);
            }
            return Text();
        };
        readerFile = inside(Layout::kReaderProgram);
        statusModule = inside(Layout::kStatusModule);
        std::memcpy(&value48, record + Layout::kMonitorKind, 4);
    }
    GlobalFree(block);
    return answer;
}

int Win32ModelHost::GetLiveStatusReply(const Text& statusModule, const Text& printer, std::vector<std::uint8_t>& reply,
                                       bool& newer, std::uint8_t& genuine) {
    reply.clear();
    if (statusModule.size() >= MAX_PATH) return 0;
    UniqueModule m(LoadLibraryExW(W(statusModule), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    if (!m) return 0;
    using Status3 = int(WINAPI*)(const wchar_t*, BYTE**, BYTE*, HANDLE);
    using Status2 = int(WINAPI*)(const wchar_t*, BYTE**, BYTE*);
    using Release = void(WINAPI*)(BYTE*);
    using Status = int(WINAPI*)(const char*, HGLOBAL*);
    auto status3 = reinterpret_cast<Status3>(GetProcAddress(m.get(), "PrGetPrinterStatus3"));
    auto status2 = reinterpret_cast<Status2>(GetProcAddress(m.get(), "PrGetPrinterStatus2"));
    auto release = reinterpret_cast<Release>(GetProcAddress(m.get(), "PrReleasePrinterStatus"));
    auto status = reinterpret_cast<Status>(GetProcAddress(m.get(), "PrGetPrinterStatus"));
    newer = false;
    genuine = 0;
    if (status3 || (status2 && release)) {
        // A module with PrGetPrinterStatus3 but without the release call would leave its reply
        // behind: the reply is still copied, and the module's block is left to the module.
        newer = true;
        BYTE* data = nullptr;
        const int length = status3 ? status3(W(printer), &data, &genuine, nullptr) : status2(W(printer), &data, &genuine);
        if (length > 0 && data) reply.assign(data, data + length);
        if (data && release) release(data);
        return length > 0 && data ? length : 0;
    }
    if (!status) return 0;
    const int n = WideCharToMultiByte(CP_ACP, 0, W(printer), -1, nullptr, 0, nullptr, nullptr);
    if (n <= 0) return 0;
    std::string ansi(static_cast<std::size_t>(n), '\0');
    WideCharToMultiByte(CP_ACP, 0, W(printer), -1, ansi.data(), n, nullptr, nullptr);
    HGLOBAL data = nullptr;
    const int length = status(ansi.c_str(), &data);
    if (length > 0 && data) {
        const auto* bytes = static_cast<const BYTE*>(GlobalLock(data));
        if (bytes) reply.assign(bytes, bytes + length);
        GlobalUnlock(data);
    }
    if (data) GlobalFree(data);
    return length > 0 && !reply.empty() ? length : 0;
}

namespace {

// The language manager of the driver over the language module.
class Win32LanguageManager : public ILanguageManager {
public:
    long Initialize(const Text& driver, const Text& infoFile, const Text& printer, void* printerHandle) override {
        return manager_.Initialize(W(driver), W(infoFile), printer.empty() ? nullptr : W(printer),
                                   static_cast<HANDLE>(printerHandle));
    }
    long GetLibraryPath(const Text& key, Text& path) override { return Path(key, path, false); }
    long GetLibraryPath2(const Text& key, Text& path) override { return Path(key, path, true); }
    long GetInformation(int kind, const void* request, std::size_t requestSize, void* out, std::size_t& size) override {
        DWORD n = static_cast<DWORD>(size);
        const HRESULT hr = manager_.GetInformation(kind, request, static_cast<int>(requestSize), out, &n);
        size = n;
        return hr;
    }
    long SelectLanguage(std::uint16_t language) override { return manager_.SelectLanguage(language); }
    long ChangeLanguage(std::uint16_t language) override { return manager_.ChangeLanguage(language); }
    long DestroyLangInformation() override { return manager_.DestroyLangInformation(); }
    bool HoldsPrinter() const override { return manager_.HasPrinterHandle(); }
    long UpdateInstalledRegion(int always) override { return manager_.UpdateInstalledRegion(always); }
    long UpdateShortcuts(const int* skipKinds, int count) override { return manager_.UpdateShortcuts(skipKinds, count); }
    long RemoveShortcuts() override { return manager_.RemoveShortcuts(); }
    long CreateLangInformation() override { return manager_.CreateLangInformation(); }

private:
    long Path(const Text& key, Text& path, bool second) {
        wchar_t buffer[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        const HRESULT hr = second ? manager_.GetLibraryPath2(W(key), buffer, &size) : manager_.GetLibraryPath(W(key), buffer, &size);
        if (hr != S_OK) return FAILED(hr) ? hr : E_FAIL;  // a size-only answer does not fit 260 characters
        buffer[MAX_PATH - 1] = 0;
        path = T(buffer);
        return S_OK;
    }
    driversystem::CQYMLManager manager_;
};

}  // namespace

std::unique_ptr<ILanguageManager> Win32ModelHost::CreateLanguageManager() {
    return std::make_unique<Win32LanguageManager>();
}

IModelHost& SystemModelHost() {
    static Win32ModelHost host;
    return host;
}

}  // namespace kv::modeldata

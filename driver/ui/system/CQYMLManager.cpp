// What the driver does with the language module: the installer's language and region, and the
// program shortcuts the driver-information file lists (created once per driver, removed with it).
#include <windows.h>
#include <winspool.h>
#include <shlobj.h>
#include <shobjidl.h>
#include <objidl.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <cwchar>
#include <vector>

#include "driver/ui/system/CAUDFWrapper.h"
#include "driver/ui/system/CQYLMW.h"
#include "platform/clock.h"
#include "platform/handles.h"

namespace kv::driversystem {

namespace {

constexpr wchar_t kDriverSection[] = L"User Mode Printer Driver Information";
constexpr wchar_t kShortcutSection[] = L"ShortcutInfo";
constexpr wchar_t kMissing[] = L"error";
constexpr REGSAM kReadWrite = 0x2001F;  // KEY_READ with KEY_SET_VALUE and KEY_CREATE_SUB_KEY
constexpr int kInfoLanguage = kLmwInfoLanguageId, kInfoString = kLmwInfoString;
constexpr std::uint32_t kRequestShortcutLanguage = 5, kRequestInstallLanguage = 6;
constexpr int kFolderWindows = 10, kFolderSystem = 11, kFolderShell = 0x4000, kFolderDriver = 40000;
constexpr int kShellFolders[] = {0x16, 0x17, 0x18, 0x19, 0x1F, 0x23, 0x26, 0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E};
constexpr int kFolderWaitRounds = 5;
constexpr std::uint32_t kFolderWaitMs = 1000;

struct KnownItem { const wchar_t* name; int kind; };
constexpr KnownItem kKnownItems[] = {{L"SC_UPDATE_NT", 501}, {L"SC_GONORDA_NT", 502}, {L"SC_STM_NT", 503}};

int KindOf(const std::wstring& item) {
    for (const KnownItem& k : kKnownItems)
        if (item == k.name) return k.kind;
    return 0;
}

// A key opened through the registry-service module, closed through it.
class ServiceKey {
public:
    explicit ServiceKey(CAUDFWrapper& service) : service_(service) {}
    ~ServiceKey() {
        if (key_) service_.CloseKey(key_);
    }
    ServiceKey(const ServiceKey&) = delete;
    ServiceKey& operator=(const ServiceKey&) = delete;
    HKEY* put() { return &key_; }
    HKEY get() const { return key_; }

private:
    CAUDFWrapper& service_;
    HKEY key_ = nullptr;
};

std::wstring FolderOf(const std::wstring& path) {
    std::wstring folder = path.substr(0, path.find_last_of(L"\\/") == std::wstring::npos ? 0 : path.find_last_of(L"\\/"));
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder;
}

std::wstring Lower(std::wstring s) {
    CharLowerBuffW(s.data(), static_cast<DWORD>(s.size()));
    return s;
}

// Whether folder lies strictly inside root.
bool IsInside(const std::wstring& folder, const std::wstring& root) {
    const std::wstring f = Lower(folder), r = Lower(root);
    return !r.empty() && f.size() > r.size() + 1 && f.compare(0, r.size(), r) == 0 && (f[r.size()] == L'\\' || f[r.size()] == L'/');
}

// 0 empty, 1 holds a file, 2 holds only folders.
int FolderContents(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    const kv::platform::UniqueFind find(FindFirstFileW((folder + L"\\*").c_str(), &found));
    if (!find) return 0;
    int contents = 0;
    do {
        if (!std::wcscmp(found.cFileName, L".") || !std::wcscmp(found.cFileName, L"..")) continue;
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
            contents = 1;
            break;
        }
        contents = 2;
    } while (FindNextFileW(find.get(), &found));
    return contents;
}

bool ShellDelete(const std::wstring& folder) {
    std::vector<wchar_t> from(folder.begin(), folder.end());
    from.resize(folder.size() + 2, 0);  // the operation's double terminator
    SHFILEOPSTRUCTW op = {};
    op.wFunc = FO_DELETE;
    op.pFrom = from.data();
    op.fFlags = FOF_NORECURSION | FOF_SILENT | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_NOCONFIRMMKDIR;
    return SHFileOperationW(&op) == 0 && GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES;
}

template <class T>
struct ComRef {
    T* p = nullptr;
    ~ComRef() {
        if (p) p->Release();
    }
};

}  // namespace

std::wstring CQYMLManager::DriverKey() const { return L"SOFTWARE\\Norda\\PRINTER\\" + m_driverName; }

std::wstring CQYMLManager::InfoValue(const wchar_t* section, const wchar_t* key, DWORD chars) const {
    std::vector<wchar_t> buffer(chars, 0);
    GetPrivateProfileStringW(section, key, kMissing, buffer.data(), chars, m_infoFilePath.c_str());
    return buffer.data();
}

bool CQYMLManager::ReadInstallDefaultLang(std::uint16_t& language) const {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, DriverKey().c_str(), L"InstallDefaultLang", RRF_RT_REG_DWORD, nullptr, &value,
                     &size) != ERROR_SUCCESS)
        return false;
    language = static_cast<std::uint16_t>(value & 0xFFFF);
    return true;
}

HRESULT CQYMLManager::CreateLangInformation() {
    HRESULT hr = EnsureLoaded();
    if (FAILED(hr)) return hr;
    std::uint16_t language = 0xFFFF;
    ReadInstallDefaultLang(language);
    if (m_createLangInformation && m_context) m_createLangInformation(m_context, language);
    return S_OK;
}

HRESULT CQYMLManager::UpdateInstalledRegion(int always) {
    HRESULT hr = EnsureLoaded();
    if (FAILED(hr)) return hr;
    DWORD active = 0, type = 0, needed = 0;
    if (m_printer &&
        GetPrinterDataW(m_printer, const_cast<LPWSTR>(L"ActiveRegionInfo"), &type, reinterpret_cast<BYTE*>(&active),
                        sizeof active, &needed) != ERROR_SUCCESS)
        active = 0;
    if (!always) {
        if (active == 1) return S_OK;
        const DWORD one = 1;
        if (m_printer)
            SetPrinterDataW(m_printer, const_cast<LPWSTR>(L"ActiveRegionInfo"), REG_DWORD,
                            reinterpret_cast<BYTE*>(const_cast<DWORD*>(&one)), sizeof one);
    }
    wchar_t region[16] = {};
    DWORD regionSize = sizeof region;
    if (RegGetValueW(HKEY_LOCAL_MACHINE, DriverKey().c_str(), L"InstalledRegion", RRF_RT_REG_SZ, nullptr, region,
                     &regionSize) != ERROR_SUCCESS)
        region[0] = 0;
    const int answer = m_createRegionInformation && m_context
                           ? m_createRegionInformation(m_context, region[0] ? region : nullptr)
                           : kLmwFailed;
    hr = ToHResult(answer);
    auto deleteRegistryRegion = [this] {
        kv::platform::UniqueHKey key;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, DriverKey().c_str(), 0, KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE,
                          key.put()) == ERROR_SUCCESS)
            RegDeleteValueW(key.get(), L"InstalledRegion");
    };
    if (SUCCEEDED(hr)) {
        deleteRegistryRegion();
    } else {
        const std::wstring fileRegion = InfoValue(L"Region Setting", L"Region", 32);
        if (fileRegion != kMissing) {
            wchar_t stored[32] = {};
            lstrcpynW(stored, fileRegion.c_str(), 32);
            CAUDFWrapper service;
            const HRESULT loaded = service.LoadModule(m_infoFilePath.c_str());
            if (SUCCEEDED(loaded)) {
                ServiceKey key(service);
                DWORD disposition = 0;
                if (service.CreateKey(HKEY_LOCAL_MACHINE, DriverKey().c_str(), kReadWrite, key.put(), &disposition) ==
                    ERROR_SUCCESS)
                    service.SetValue(key.get(), L"InstalledRegion", REG_SZ, reinterpret_cast<const BYTE*>(stored),
                                     sizeof stored);
            }
            if (m_printer)
                SetPrinterDataW(m_printer, const_cast<LPWSTR>(L"InstalledRegion"), REG_SZ, reinterpret_cast<BYTE*>(stored),
                                sizeof stored);
            if (SUCCEEDED(loaded)) deleteRegistryRegion();
            hr = loaded;
        }
    }
    CreateLangInformation();
    return hr;
}

HRESULT CQYMLManager::GetFolderPath(int code, wchar_t* out, DWORD* size) {
    if (!size) return E_INVALIDARG;
    wchar_t path[MAX_PATH] = {};
    if (code == kFolderWindows) {
        if (!GetWindowsDirectoryW(path, MAX_PATH)) return E_FAIL;
    } else if (code == kFolderSystem) {
        if (!GetSystemDirectoryW(path, MAX_PATH)) return E_FAIL;
    } else if (code == kFolderDriver) {
        if (m_infoFilePath.empty()) return E_FAIL;
        lstrcpynW(path, FolderOf(m_infoFilePath).c_str(), MAX_PATH);
    } else if (code > kFolderShell && std::find(std::begin(kShellFolders), std::end(kShellFolders), code - kFolderShell) !=
                                          std::end(kShellFolders)) {
        const HRESULT hr = SHGetFolderPathW(nullptr, code - kFolderShell, nullptr, SHGFP_TYPE_CURRENT, path);
        if (FAILED(hr)) return hr;
    } else {
        return E_INVALIDARG;
    }
    if (out && *size) lstrcpynW(out, path, static_cast<int>(*size));
    *size = static_cast<DWORD>(std::wcslen(path) + 1);
    return S_OK;
}

std::wstring CQYMLManager::ExpandMacros(const std::wstring& text) {
    std::wstring result;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t open = text.find(L'%', at);
        const std::size_t close = open == std::wstring::npos ? std::wstring::npos : text.find(L'%', open + 1);
        if (close == std::wstring::npos) {
            result += text.substr(at);
            break;
        }
        result += text.substr(at, open - at);
        const std::wstring name = text.substr(open + 1, close - open - 1);
        std::wstring value;
        // The module's string table first.
        std::uint64_t request[2] = {reinterpret_cast<std::uintptr_t>(L"ShortcutInfo.Strings"),
                                    reinterpret_cast<std::uintptr_t>(name.c_str())};
        DWORD chars = 0;
        if (GetInformation(kInfoString, request, sizeof request, nullptr, &chars) == S_FALSE && chars > 0) {
            std::vector<wchar_t> buffer(chars + 1, 0);
            if (SUCCEEDED(GetInformation(kInfoString, request, sizeof request, buffer.data(), &chars))) value = buffer.data();
        }
        if (value.empty() && !name.empty() && std::all_of(name.begin(), name.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; })) {
            wchar_t folder[MAX_PATH] = {};
            DWORD size = MAX_PATH;
            if (name.size() < 9 && SUCCEEDED(GetFolderPath(std::stoi(name), folder, &size))) value = folder;
        }
        result += value.empty() ? name : value;
        at = close + 1;
    }
    return result;
}

HRESULT CQYMLManager::ReadShortcutProfile() {
    m_shortcuts.clear();
    const std::wstring items = InfoValue(kShortcutSection, L"ProfileItems", MAX_PATH);
    const std::wstring root = InfoValue(kShortcutSection, L"ProfilePath", MAX_PATH);
    if (items == kMissing || root == kMissing) return E_FAIL;
    m_profilePath = ExpandMacros(root);
    while (!m_profilePath.empty() && (m_profilePath.back() == L'\\' || m_profilePath.back() == L'/')) m_profilePath.pop_back();
    std::size_t at = 0;
    while (at <= items.size()) {
        const std::size_t comma = std::min(items.find(L',', at), items.size());
        const std::wstring item = items.substr(at, comma - at);
        at = comma + 1;
        if (item.empty()) continue;
        const std::wstring subDir = InfoValue(item.c_str(), L"SubDir", MAX_PATH), name = InfoValue(item.c_str(), L"Name", MAX_PATH),
                           app = InfoValue(item.c_str(), L"AppName", MAX_PATH), cmd = InfoValue(item.c_str(), L"CmdLine", MAX_PATH);
        if (subDir == kMissing || name == kMissing || app == kMissing || cmd == kMissing) return E_FAIL;
        m_shortcuts.push_back({ExpandMacros(root + L"\\" + subDir + L"\\" + name + L".lnk"), ExpandMacros(app), ExpandMacros(cmd), item});
    }
    return S_OK;
}

HRESULT CQYMLManager::UpdateShortcuts(const int* skipKinds, int count) {
    HRESULT hr = EnsureLoaded();
    if (FAILED(hr)) return hr;
    CAUDFWrapper service;
    hr = service.LoadModule(m_infoFilePath.c_str());
    if (FAILED(hr)) return hr;
    {
        ServiceKey key(service);
        DWORD type = 0, value = 0, size = sizeof value;
        if (service.OpenKey(HKEY_LOCAL_MACHINE, DriverKey().c_str(), KEY_READ, key.put()) == ERROR_SUCCESS &&
            service.QueryValue(key.get(), L"ShortcutLangID", &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS)
            return S_FALSE;  // made before
    }
    std::uint16_t language = 0;
    bool haveLanguage = ReadInstallDefaultLang(language);
    if (!haveLanguage) {
        DWORD size = 2;
        haveLanguage = SUCCEEDED(GetInformation(kInfoLanguage, &kRequestInstallLanguage, 4, &language, &size));
    }
    if (haveLanguage) {
        const LmwInitRecord record{m_driverName.c_str(), m_infoFilePath.c_str(), language, 0, 0, nullptr, nullptr};
        InitializeContext(kLmwForDriver, &record);
    }
    ReadShortcutProfile();
    CQYShortcutHelper helper;
    for (const ShortcutRecord& r : m_shortcuts) {
        const int kind = KindOf(r.itemName);
        if (skipKinds && kind != 0 && std::find(skipKinds, skipKinds + std::max(count, 0), kind) != skipKinds + std::max(count, 0))
            continue;
        helper.CreateShortcut(&r);
    }
    std::uint16_t created = 0;
    DWORD size = 2;
    hr = GetInformation(kInfoLanguage, &kRequestShortcutLanguage, 4, &created, &size);
    if (SUCCEEDED(hr)) {
        ServiceKey key(service);
        DWORD disposition = 0;
        const DWORD value = created;
        if (service.CreateKey(HKEY_LOCAL_MACHINE, DriverKey().c_str(), kReadWrite, key.put(), &disposition) == ERROR_SUCCESS)
            service.SetValue(key.get(), L"ShortcutLangID", REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    }
    return hr;
}

HRESULT CQYMLManager::RemoveShortcuts() {
    HRESULT hr = EnsureLoaded();
    if (FAILED(hr)) return hr;
    CAUDFWrapper service;
    if (m_infoFilePath.empty()) return E_INVALIDARG;
    const HRESULT loaded = service.LoadModule(m_infoFilePath.c_str());
    if (SUCCEEDED(loaded)) {
        ServiceKey key(service);
        if (service.OpenKey(HKEY_LOCAL_MACHINE, DriverKey().c_str(), KEY_READ | KEY_SET_VALUE, key.put()) == ERROR_SUCCESS) {
            DWORD type = 0, value = 0, size = sizeof value;
            if (service.QueryValue(key.get(), L"ShortcutLangID", &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS) {
                // The names resolve as they did when the shortcuts were made.
                const LmwInitRecord record{m_driverName.c_str(), m_infoFilePath.c_str(), static_cast<std::uint16_t>(value), 0,
                                           0, nullptr, nullptr};
                InitializeContext(kLmwForDriver, &record);
            }
            service.DeleteValue(key.get(), L"ShortcutLangID");
        }
    }
    ReadShortcutProfile();
    for (const ShortcutRecord& r : m_shortcuts) {
        if (!DeleteFileW(r.linkPath.c_str()) && GetFileAttributesW(r.linkPath.c_str()) != INVALID_FILE_ATTRIBUTES)
            MoveFileExW(r.linkPath.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
        RemoveEmptyFolders(r.linkPath);
    }
    return loaded;
}

HRESULT CQYMLManager::RemoveEmptyFolders(const std::wstring& linkPath) {
    std::wstring folder = FolderOf(linkPath);
    // Only folders inside the shortcut root are ever removed.
    while (IsInside(folder, m_profilePath)) {
        int contents = FolderContents(folder);
        for (int round = 0; contents == 2 && round < kFolderWaitRounds; ++round) {
            platform::CurrentClock().SleepMs(kFolderWaitMs);
            contents = FolderContents(folder);
        }
        if (contents != 0) return 1;
        if (!ShellDelete(folder)) {
            MoveFileExW(folder.c_str(), nullptr, MOVEFILE_DELAY_UNTIL_REBOOT);
            return E_FAIL;
        }
        folder = FolderOf(folder);
    }
    return 0;
}

CQYShortcutHelper::CQYShortcutHelper() {
    const HRESULT hr = CoInitialize(nullptr);
    m_usable = SUCCEEDED(hr) || hr == RPC_E_CHANGED_MODE;
    m_uninitialize = SUCCEEDED(hr);
}

CQYShortcutHelper::~CQYShortcutHelper() {
    if (m_uninitialize) CoUninitialize();
}

HRESULT CQYShortcutHelper::CreateFolderChain(const std::wstring& path) {
    const std::wstring folder = FolderOf(path);
    if (folder.empty()) return E_FAIL;
    if (GetFileAttributesW(folder.c_str()) != INVALID_FILE_ATTRIBUTES || CreateDirectoryW(folder.c_str(), nullptr)) return S_OK;
    if (FolderOf(folder) == folder || FAILED(CreateFolderChain(folder))) return E_FAIL;
    return CreateDirectoryW(folder.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS ? S_OK : E_FAIL;
}

HRESULT CQYShortcutHelper::CreateShortcut(const ShortcutRecord* record) {
    if (!record) return E_INVALIDARG;
    if (!m_usable) return E_FAIL;
    HRESULT hr = CreateFolderChain(record->linkPath);
    if (FAILED(hr)) return hr;
    ComRef<IShellLinkW> link;
    hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW, reinterpret_cast<void**>(&link.p));
    if (FAILED(hr)) return hr;
    link.p->SetPath(record->target.c_str());
    link.p->SetArguments(record->arguments.c_str());
    ComRef<IPersistFile> file;
    hr = link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file.p));
    if (FAILED(hr)) return hr;
    return file.p->Save(record->linkPath.c_str(), TRUE);
}

}  // namespace kv::driversystem

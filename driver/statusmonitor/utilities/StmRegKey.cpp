#include "driver/statusmonitor/utilities/StmRegKey.h"

#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "platform/spooler.h"

#include <winspool.h>

#include <cwchar>
#include <string>

CStmRegKey::CStmRegKey(HKEY root, const wchar_t* path, bool create, REGSAM access) {
    if (access == 0) access = create ? KEY_ALL_ACCESS : KEY_READ;
    m_access = access;
    if (create)
        Create(root, path, access);
    else
        Open(root, path, access);
}

bool CStmRegKey::Create(HKEY root, const wchar_t* path, REGSAM access) {
    Close();
    m_access = access;
    DWORD disposition = 0;
    HKEY created = nullptr;
    if (RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, access, nullptr, &created, &disposition) !=
        ERROR_SUCCESS)
        return false;
    m_hKey.reset(created);
    m_bOpen = true;
    return disposition == REG_CREATED_NEW_KEY;
}

bool CStmRegKey::Open(HKEY root, const wchar_t* path, REGSAM access) {
    Close();
    m_access = access == 0 ? KEY_READ : access;
    HKEY opened = nullptr;
    m_bOpen = RegOpenKeyExW(root, path, 0, m_access, &opened) == ERROR_SUCCESS;
    if (m_bOpen) m_hKey.reset(opened);
    return m_bOpen;
}

void CStmRegKey::Close() {
    m_hKey.reset();
    m_bOpen = false;
}

CStmString CStmRegKey::EnumKey(DWORD index) const {
    if (!m_bOpen) return CStmString();
    wchar_t name[256] = {}, cls[256] = {};
    DWORD nameChars = 256, classChars = 256;
    if (RegEnumKeyExW(m_hKey.get(), index, name, &nameChars, nullptr, cls, &classChars, nullptr) != ERROR_SUCCESS)
        return CStmString();
    return CStmString(name);
}

CStmString CStmRegKey::EnumValue(DWORD index) const {
    if (!m_bOpen) return CStmString();
    wchar_t name[256] = {};
    DWORD chars = 256;
    if (RegEnumValueW(m_hKey.get(), index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return CStmString();
    return CStmString(name);
}

bool CStmRegKey::DeleteKeyTree(const wchar_t* subkey) {
    if (!m_bOpen || subkey == nullptr) return false;
    {
        CStmRegKey child;
        child.Open(m_hKey.get(), subkey, m_access);
        for (CStmString name = child.EnumKey(0); !name.IsEmpty(); name = child.EnumKey(0))
            if (!child.IsOpen() || !child.DeleteKeyTree(name)) return false;
    }
    return RegDeleteKeyW(m_hKey.get(), subkey) == ERROR_SUCCESS;
}

CStmString CStmRegKey::GetString(const wchar_t* name, const wchar_t* fallback, DWORD size) const {
    if (!m_bOpen) return CStmString(fallback);
    DWORD type = 0;
    if (size == 0 && RegQueryValueExW(m_hKey.get(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return CStmString(fallback);
    std::vector<uint8_t> buffer(size + 2, 0);
    DWORD got = size;
    if (RegQueryValueExW(m_hKey.get(), name, nullptr, &type, buffer.data(), &got) != ERROR_SUCCESS || type != REG_SZ)
        return CStmString(fallback);
    return CStmString(reinterpret_cast<const wchar_t*>(buffer.data()));
}

bool CStmRegKey::SetString(const wchar_t* name, const wchar_t* text) {
    if (!m_bOpen || text == nullptr) return false;
    const DWORD bytes = static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t));
    return RegSetValueExW(m_hKey.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), bytes) == ERROR_SUCCESS;
}

DWORD CStmRegKey::GetDWORD(const wchar_t* name, DWORD fallback) const {
    if (!m_bOpen) return fallback;
    DWORD value = fallback, size = sizeof(value);
    if (RegQueryValueExW(m_hKey.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        return fallback;
    return value;
}

DWORD CStmRegKey::GetDWORDRaw(const wchar_t* name) const {
    DWORD value = static_cast<DWORD>(-1), size = sizeof(value);
    if (RegQueryValueExW(m_hKey.get(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) != ERROR_SUCCESS)
        return static_cast<DWORD>(-1);
    return value;
}

bool CStmRegKey::SetDWORD(const wchar_t* name, DWORD value) {
    if (!m_bOpen) return false;
    return RegSetValueExW(m_hKey.get(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value)) ==
           ERROR_SUCCESS;
}

DWORD CStmRegKey::GetValueSize(const wchar_t* name) const {
    DWORD size = 0;
    if (!m_bOpen || RegQueryValueExW(m_hKey.get(), name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) return 0;
    return size;
}

std::vector<uint8_t> CStmRegKey::GetBinary(const wchar_t* name) const {
    const DWORD size = GetValueSize(name);
    if (size == 0) return {};
    std::vector<uint8_t> out(size);
    DWORD got = size;
    if (RegQueryValueExW(m_hKey.get(), name, nullptr, nullptr, out.data(), &got) != ERROR_SUCCESS) return {};
    out.resize(got);
    return out;
}

namespace {

bool CopyPath(const std::wstring& path, wchar_t* out, size_t chars) {
    if (out == nullptr || path.size() + 1 > chars) return false;
    wcscpy(out, path.c_str());
    return true;
}

// Whether the spooler says the local entry's printer is gone.
bool PrinterGone(const CStmString& name) {
    if (name.IsEmpty()) return true;
    CQyOpenPrinter guard;
    HANDLE printer = nullptr;
    auto& spooler = kv::platform::CurrentSpooler();
    const int opened = guard.QyOpenPrinter(name, &printer, nullptr);
    if (opened != 1) {
        // Only a name the spooler does not know; a refusal of the installer guard keeps the entry.
        return opened == 0 && spooler.GetLastError() == ERROR_INVALID_PRINTER_NAME;
    }
    bool gone = false;
    DWORD needed = 0;
    spooler.GetPrinter(printer, 2, nullptr, 0, &needed);
    if (needed > 0) {
        std::vector<BYTE> buffer(needed);
        if (spooler.GetPrinter(printer, 2, buffer.data(), needed, &needed)) {
            const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
            gone = info->pDriverName == nullptr || info->pDriverName[0] == 0 || info->pPrintProcessor == nullptr ||
                   info->pPrintProcessor[0] == 0;
        }
    }
    guard.QyClosePrinter(printer);
    return gone;
}

}  // namespace

CTargetKeyLock::CTargetKeyLock() {
    m_hMutex.reset(CreateMutexW(nullptr, FALSE, MutexName().c_str()));
    if (!m_hMutex) return;
    // No time-out: the holder only makes or removes keys; an ended holder leaves it abandoned.
    const DWORD waited = WaitForSingleObject(m_hMutex.get(), INFINITE);
    m_bOwned = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
}

CTargetKeyLock::~CTargetKeyLock() {
    if (m_bOwned) ReleaseMutex(m_hMutex.get());
}

std::wstring CTargetKeyLock::MutexName() {
    wchar_t user[257] = {};
    DWORD chars = 257;
    if (!GetUserNameW(user, &chars)) user[0] = 0;
    std::wstring name = L"KV470StmTargetKeys_";
    for (const wchar_t* c = user; *c != 0; ++c) name += *c == L'\\' ? L'/' : *c;
    return name;
}

int GetTargetPrnKey(const wchar_t* name, bool network, wchar_t* path, size_t pathChars) {
    const wchar_t* list = network ? kNetworkTargetList : kLocalTargetList;
    CStmRegKey key(HKEY_CURRENT_USER, list, false, KEY_READ);
    if (!key.IsOpen()) return 4;
    for (DWORD i = 0;; ++i) {
        const CStmString entry = key.EnumKey(i);
        if (entry.IsEmpty()) return 1;
        CStmRegKey sub(key.Handle(), entry, false, KEY_READ);
        if (!sub.IsOpen()) continue;
        const CStmString stored = sub.GetString(L"Name", L"", 520);
        if (!stored.IsEmpty() && name != nullptr && lstrcmpiW(stored, name) == 0)
            return CopyPath(std::wstring(list) + L"\\" + entry.c_str(), path, pathChars) ? 0 : 1;
    }
}

int AddTargetPrnKey(const wchar_t* name, bool network, wchar_t* path, size_t pathChars) {
    CTargetKeyLock lock;
    const wchar_t* list = network ? kNetworkTargetList : kLocalTargetList;
    CStmRegKey listKey;
    listKey.Create(HKEY_CURRENT_USER, list, KEY_ALL_ACCESS);
    if (!listKey.IsOpen()) return 4;
    for (int index = 0; index < 0x7FFFFFFE; ++index) {
        wchar_t entryPath[MAX_PATH];
        if (_snwprintf(entryPath, MAX_PATH, L"%s\\P%016d", list, index) < 0) return 6;
        CStmRegKey entry;
        const bool created = entry.Create(HKEY_CURRENT_USER, entryPath, KEY_ALL_ACCESS);
        if (!entry.IsOpen()) return 3;
        if (!created) continue;
        if (!entry.SetString(L"Name", name != nullptr ? name : L"")) return 2;
        if (!CopyPath(entryPath, path, pathChars)) return 5;
        entry.SetDWORD(L"Setting", 0);
        entry.SetDWORD(L"Timer", 10);
        return entry.GetDWORD(L"Setting", 1) == 0 ? 0 : 1;
    }
    return 3;
}

int DeleteRegKeyTree(const wchar_t* path) {
    if (path == nullptr) return -1;
    {
        kv::platform::UniqueHKey key;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_ALL_ACCESS, key.put()) != ERROR_SUCCESS) return -1;
        for (;;) {
            wchar_t name[261] = {};
            DWORD chars = 261;
            if (RegEnumKeyExW(key.get(), 0, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS || name[0] == 0)
                break;
            if (DeleteRegKeyTree((std::wstring(path) + L"\\" + name).c_str()) != 0) return -1;
        }
    }  // closed before the key itself is deleted
    return RegDeleteKeyW(HKEY_CURRENT_USER, path) == ERROR_SUCCESS ? 0 : -1;
}

int DeleteInvalidTargetPrnKeys() {
    CTargetKeyLock lock;
    {
        CStmRegKey list(HKEY_CURRENT_USER, kLocalTargetList, false, KEY_ALL_ACCESS);
        if (!list.IsOpen()) return -1;
        // An entry deleted moves the next one to its index: the index steps only past kept ones.
        for (DWORD i = 0;;) {
            const CStmString entry = list.EnumKey(i);
            if (entry.IsEmpty()) break;
            CStmString name;
            bool opened = false;
            {
                CStmRegKey sub(list.Handle(), entry, false, KEY_ALL_ACCESS);
                opened = sub.IsOpen();
                if (opened) name = sub.GetString(L"Name", L"", 520);
            }
            if (!opened || !PrinterGone(name)) {
                ++i;
                continue;
            }
            const std::wstring path = std::wstring(kLocalTargetList) + L"\\" + entry.c_str();
            {
                CStmRegKey sub(HKEY_CURRENT_USER, path.c_str(), false, KEY_ALL_ACCESS);
                sub.SetDWORD(L"Setting", 255);
            }
            if (DeleteRegKeyTree(path.c_str()) != 0) ++i;
        }
    }
    CStmRegKey list(HKEY_CURRENT_USER, kNetworkTargetList, false, KEY_ALL_ACCESS);
    if (!list.IsOpen()) return -1;
    for (DWORD i = 0;;) {
        const CStmString entry = list.EnumKey(i);
        if (entry.IsEmpty()) break;
        bool remove = false;
        {
            CStmRegKey sub(list.Handle(), entry, false, KEY_ALL_ACCESS);
            remove = sub.IsOpen() && sub.GetString(L"Name", L"", 520).IsEmpty();
        }
        if (!remove || DeleteRegKeyTree((std::wstring(kNetworkTargetList) + L"\\" + entry.c_str()).c_str()) != 0) ++i;
    }
    return 0;
}

bool GetPrinterDriverAndPort(const wchar_t* printerName, wchar_t* driver, size_t driverChars, wchar_t* port,
                             size_t portChars) {
    if (driver != nullptr && driverChars > 0) driver[0] = 0;
    if (port != nullptr && portChars > 0) port[0] = 0;
    if (printerName == nullptr || (driver == nullptr && port == nullptr)) return false;
    CQyOpenPrinter guard;
    HANDLE printer = nullptr;
    if (guard.QyOpenPrinter(printerName, &printer, nullptr) != 1) return false;
    auto& spooler = kv::platform::CurrentSpooler();
    bool copied = false;
    DWORD needed = 0;
    spooler.GetPrinter(printer, 2, nullptr, 0, &needed);
    if (needed > 0) {
        std::vector<BYTE> buffer(needed);
        if (spooler.GetPrinter(printer, 2, buffer.data(), needed, &needed)) {
            const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
            if (driver != nullptr && info->pDriverName != nullptr && wcslen(info->pDriverName) < driverChars) {
                wcscpy(driver, info->pDriverName);
                copied = true;
            }
            if (port != nullptr && info->pPortName != nullptr && wcslen(info->pPortName) < portChars) {
                wcscpy(port, info->pPortName);
                copied = true;
            }
        }
    }
    guard.QyClosePrinter(printer);
    return copied;
}

bool GetPrinterDriverName(const wchar_t* printerName, wchar_t* driver, size_t chars) {
    return driver != nullptr && GetPrinterDriverAndPort(printerName, driver, chars, nullptr, 0);
}

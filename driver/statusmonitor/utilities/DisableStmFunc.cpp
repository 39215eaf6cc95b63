#include "driver/statusmonitor/utilities/DisableStmFunc.h"

#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "platform/handles.h"
#include "platform/spooler.h"

#include <cwchar>
#include <string>

namespace {

constexpr wchar_t kDriverDataKey[] = L"PrinterDriverData";

// The printer opened through the guard with all access, else default access.
class GuardedPrinter {
public:
    explicit GuardedPrinter(const wchar_t* name) {
        PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        m_result = m_guard.QyOpenPrinter(name, &m_printer, &all);
        if (m_printer == nullptr && m_result != -1) m_result = m_guard.QyOpenPrinter(name, &m_printer, nullptr);
    }
    ~GuardedPrinter() {
        if (m_printer != nullptr) m_guard.QyClosePrinter(m_printer);
    }
    HANDLE get() const { return m_printer; }
    int result() const { return m_result; }

private:
    CQyOpenPrinter m_guard;
    HANDLE m_printer = nullptr;
    int m_result = 0;
};

LONG ReadData(const wchar_t* printerName, const wchar_t* key, const wchar_t* value, BYTE* buffer, DWORD size, DWORD* needed) {
    if (printerName == nullptr || *printerName == 0) return -99;
    GuardedPrinter printer(printerName);
    if (printer.get() == nullptr) return printer.result();
    DWORD type = 0, got = 0;
    const DWORD r = kv::platform::CurrentSpooler().GetPrinterDataEx(printer.get(), key, value, &type, buffer, size, &got);
    if (needed != nullptr) *needed = got;
    return static_cast<LONG>(r);
}

// Create or open the key; existed tells whether it was there before.
kv::platform::UniqueHKey OpenTargetKey(const std::wstring& path, REGSAM access, bool& existed) {
    HKEY key = nullptr;
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, access, nullptr, &key, &disposition) != ERROR_SUCCESS)
        return kv::platform::UniqueHKey();
    existed = disposition == REG_OPENED_EXISTING_KEY;
    return kv::platform::UniqueHKey(key);
}

void SetDword(HKEY key, const wchar_t* name, DWORD value) {
    RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
}

}  // namespace

const wchar_t* const kNotifyItemOfBit[10] = {L"012", L"011", L"009", L"501", L"015", L"016", L"013", L"017", L"502", L"503"};

DWORD GetStmSettingFromPrinter(const wchar_t* printerName) {
    if (printerName == nullptr || *printerName == 0) return 0;
    GuardedPrinter printer(printerName);
    if (printer.get() == nullptr) return printer.result() == -1 ? 0 : 1;
    DWORD type = 0, value = 0, needed = 0;
    if (kv::platform::CurrentSpooler().GetPrinterDataEx(printer.get(), kDriverDataKey, L"STMSetting", &type,
                                                        reinterpret_cast<BYTE*>(&value), sizeof(value), &needed) != ERROR_SUCCESS)
        return 0;
    return value;
}

LONG GetDisableStmFuncData(const wchar_t* printerName, BYTE* buffer, DWORD size, DWORD* needed) {
    return ReadData(printerName, kDriverDataKey, L"QY_DISABLE_STMFUNC", buffer, size, needed);
}

LONG GetDisableUpdateData(const wchar_t* printerName, BYTE* buffer, DWORD* needed) {
    return ReadData(printerName, kDriverDataKey, L"QY_DISABLE_UPDATE", buffer, 4, needed);
}

int CDisableStmFunc::ParseBlock(const std::vector<uint8_t>& block) {
    auto byte = [&](size_t i, uint8_t absent) { return i < block.size() ? block[i] : absent; };
    if (byte(0, 0) > 1) return -99;
    // An absent function byte means enabled (not 0); absent notification bits their default (set).
    uint32_t* d[] = {&D1, &D2, &D3, &D4, &D5};
    for (size_t i = 0; i < 5; ++i) *d[i] = byte(i + 1, 1) == 0 ? 1 : 0;
    const uint8_t n0 = byte(6, 0xFF), n8 = byte(7, 0x03);
    for (int i = 0; i < 8; ++i) N[i] = (n0 >> i) & 1;
    N[8] = n8 & 1;
    N[9] = (n8 >> 1) & 1;
    D8 = block.size() > 8 && block[8] == 0 ? 1 : 0;
    D9 = block.size() > 9 && block[9] == 0 ? 1 : 0;
    m_bLoaded = true;
    return 0;
}

int CDisableStmFunc::Load(const wchar_t* printerName) {
    if (m_bLoaded) return 0;
    if (m_block.empty()) {
        DWORD needed = 0;
        LONG r = GetDisableStmFuncData(printerName, nullptr, 0, &needed);
        if (r == ERROR_MORE_DATA || (r == ERROR_SUCCESS && needed > 0)) {
            std::vector<uint8_t> block(needed, 0);
            r = GetDisableStmFuncData(printerName, block.data(), needed, &needed);
            if (r != ERROR_SUCCESS) return -99;
            block.resize(std::min<size_t>(needed, block.size()));
            m_block = std::move(block);
        } else if (r != ERROR_SUCCESS) {
            return -99;
        } else {
            return 0;  // nothing to read: not loaded
        }
    }
    return ParseBlock(m_block);
}

int CDisableStmFunc::LoadUpdateFlag(const wchar_t* printerName) {
    if (m_bUpdateLoaded) return 0;
    DWORD value = 0, needed = 0;
    if (GetDisableUpdateData(printerName, reinterpret_cast<BYTE*>(&value), &needed) != ERROR_SUCCESS) return -99;
    if (value != 0) UpdatesDisabled = 1;
    m_bUpdateLoaded = true;
    return 0;
}

LONG CDisableStmFunc::ApplyNotifyDefaults(const wchar_t* keyPath) const {
    if (!m_bLoaded || keyPath == nullptr) return 157;
    bool existed = false;
    auto key = OpenTargetKey(std::wstring(keyPath) + L"\\Notify", KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, existed);
    if (!key) return 157;
    if (existed)
        for (int i = 0; i < 10; ++i)
            if (N[i] == 0) SetDword(key.get(), kNotifyItemOfBit[i], 0);
    return 0;
}

LONG CDisableStmFunc::ApplyIoPopupDefault(const wchar_t* keyPath) const {
    if (!m_bLoaded || keyPath == nullptr) return 157;
    bool existed = false;
    auto key = OpenTargetKey(keyPath, KEY_READ | KEY_SET_VALUE, existed);
    if (!key) return 157;
    if (existed && D5 != 0) SetDword(key.get(), L"IoEnablePopup", 0);
    return 0;
}

LONG CDisableStmFunc::ApplyTrayIconDefault(const wchar_t* keyPath) const {
    if (!m_bLoaded || keyPath == nullptr) return 157;
    bool existed = false;
    auto key = OpenTargetKey(keyPath, KEY_ALL_ACCESS, existed);
    if (!key) return 157;
    if (existed) SetDword(key.get(), L"TrayIconEnable", 0);
    return 0;
}

bool InitNotifyItems(const wchar_t* keyPath, const wchar_t* section, const wchar_t* iniFile, bool* written) {
    if (written != nullptr) *written = false;
    if (keyPath == nullptr || section == nullptr || iniFile == nullptr) return false;
    bool existed = false;
    auto key = OpenTargetKey(std::wstring(keyPath) + L"\\Notify", KEY_ALL_ACCESS, existed);
    if (!key) return false;
    const UINT itemNum = GetPrivateProfileIntW(section, L"ITEMNUM", 0, iniFile);
    if (itemNum == 0) return false;
    std::vector<wchar_t> buffer(32767, 0);
    const DWORD got = GetPrivateProfileSectionW(section, buffer.data(), static_cast<DWORD>(buffer.size()), iniFile);
    if (got >= 32765) return false;
    UINT counted = 0;
    for (const wchar_t* entry = buffer.data(); *entry != 0 && counted < itemNum; entry += wcslen(entry) + 1) {
        const wchar_t* item = wcsstr(entry, L"ITEM");
        if (item == nullptr) continue;
        const wchar_t* digits = item + 4;
        if (!iswdigit(digits[0]) || !iswdigit(digits[1]) || !iswdigit(digits[2]) || digits[3] != L'=') continue;
        const std::wstring name(digits, 3);
        const DWORD value = static_cast<DWORD>(_wtoi(digits + 4));
        ++counted;
        if (existed && RegQueryValueExW(key.get(), name.c_str(), nullptr, nullptr, nullptr, nullptr) == ERROR_SUCCESS) continue;
        SetDword(key.get(), name.c_str(), value);
        if (written != nullptr) *written = true;
    }
    return true;
}

namespace {
struct PropSearch {
    const wchar_t* property;
    const wchar_t* title;
    HWND found;
};

BOOL CALLBACK PropWindow(HWND window, LPARAM param) {
    auto* s = reinterpret_cast<PropSearch*>(param);
    HWND stored = static_cast<HWND>(GetPropW(window, s->property));
    if (stored == nullptr) return TRUE;
    if (s->title == nullptr) {
        s->found = stored;
        return FALSE;
    }
    wchar_t text[261] = {};
    GetWindowTextW(stored, text, 261);
    if (wcscmp(text, s->title) == 0) {
        s->found = stored;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND FindWindowByProp(const wchar_t* property, const wchar_t* title) {
    if (property == nullptr) return nullptr;
    PropSearch s = {property, title, nullptr};
    EnumWindows(PropWindow, reinterpret_cast<LPARAM>(&s));
    return s.found;
}

#include "common/ZULErrorTblUtil.h"

#include "common/ZULErrors.h"
#include "common/ZULLog.h"

#include <windows.h>

#include "platform/handles.h"

#include <mutex>
#include <vector>

namespace {

std::mutex g_keyLock;
std::wstring g_testKey;

constexpr DWORD kTextSize = 4096;

std::wstring ReadText(const std::wstring& file, const wchar_t* section, const wchar_t* key) {
    std::vector<wchar_t> buffer(kTextSize, L'\0');
    GetPrivateProfileStringW(section, key, L"", buffer.data(), kTextSize, file.c_str());
    return buffer.data();
}

}  // namespace

void ZULSetErrorTableKeyForTests(const std::wstring& subKey) {
    std::lock_guard<std::mutex> lock(g_keyLock);
    g_testKey = subKey;
}

std::wstring ZULErrorTableKey() {
    {
        std::lock_guard<std::mutex> lock(g_keyLock);
        if (!g_testKey.empty()) return g_testKey;
    }
    wchar_t key[256];
    swprintf(key, 256, L"SOFTWARE\\Wow6432Node\\%ls\\%ls", ZULFirmName, ZULModelName);
    return key;
}

CZULErrorTblUtil::CZULErrorTblUtil() {
    std::wstring subKey = ZULErrorTableKey();
    kv::platform::UniqueHKey key;
    LONG r = RegOpenKeyExW(HKEY_LOCAL_MACHINE, subKey.c_str(), 0, KEY_READ, key.put());
    if (r != ERROR_SUCCESS) {
        static_cast<void>(key.release());
        ZUL_LOG_W(3, L"Error : reg.open %s %d", subKey.c_str(), static_cast<int>(r));
        return;
    }
    wchar_t valueName[64];
    swprintf(valueName, 64, L"ErrorTable_%ls", L"EN");
    DWORD type = 0, size = 0;
    r = RegQueryValueExW(key.get(), valueName, nullptr, &type, nullptr, &size);
    if (r == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ)) {
        // One byte more than the value's size, zeroed: a value stored without its terminator
        // still ends inside the buffer.
        std::vector<BYTE> buffer(size + sizeof(wchar_t) + 1, 0);
        DWORD bytes = size;
        r = RegQueryValueExW(key.get(), valueName, nullptr, &type, buffer.data(), &bytes);
        if (r == ERROR_SUCCESS) {
            m_wstrTablePath.assign(reinterpret_cast<const wchar_t*>(buffer.data()));
            ZUL_LOG_W(3, L"Load LangName %s", L"EN");
        }
    }
    if (r != ERROR_SUCCESS || m_wstrTablePath.empty()) ZUL_LOG_W(3, L"Error : reg.getString EN %d", static_cast<int>(r));
}

int CZULErrorTblUtil::GetErrorInfo(uint32_t errorCode, int flags, ZULErrorTableEntry* out) const {
    if (m_wstrTablePath.empty() || out == nullptr) return 0;
    wchar_t section[16];
    swprintf(section, 16, L"%d", static_cast<int>(errorCode));
    const std::wstring& file = m_wstrTablePath;
    if (flags & ZULErrorField_ErrorID) out->ErrorID = ReadText(file, section, L"ErrorID");
    if (flags & ZULErrorField_Message1) out->Message1 = ReadText(file, section, L"Message1");
    if (flags & ZULErrorField_Message2) out->Message2 = ReadText(file, section, L"Message2");
    if (flags & ZULErrorField_Message3) out->Message3 = ReadText(file, section, L"Message3");
    if (flags & ZULErrorField_Buttons) {
        out->NumberOfButton = static_cast<int32_t>(GetPrivateProfileIntW(section, L"NumberOfButton", 0, file.c_str()));
        for (int i = 1; i <= 4 && i <= out->NumberOfButton; ++i) {
            wchar_t key[32];
            swprintf(key, 32, L"ButtonString%d", i);
            out->ButtonString[i - 1] = ReadText(file, section, key);
        }
    }
    if (flags & ZULErrorField_Comment) out->Comment = ReadText(file, section, L"Comment");
    if (flags & ZULErrorField_AutoRecovery)
        out->AutoRecovery = static_cast<int32_t>(GetPrivateProfileIntW(section, L"AutoRecovery", 0, file.c_str()));
    if (flags & ZULErrorField_AutoRecoveryForDriver)
        out->AutoRecoveryForDriver = static_cast<int32_t>(GetPrivateProfileIntW(section, L"AutoRecoveryForDriver", 0, file.c_str()));
    return 1;
}

bool CZULErrorTblUtil::IsValidButtonIndex(uint32_t errorCode, int buttonNumber) const {
    ZULErrorTableEntry entry;
    if (GetErrorInfo(errorCode, ZULErrorField_Buttons, &entry) == 0) return false;
    return buttonNumber > 0 && entry.NumberOfButton >= buttonNumber;
}

bool CZULErrorTblUtil::GetInkNames(std::wstring (&out)[7]) const {
    if (m_wstrTablePath.empty()) return false;
    for (int i = 0; i < 7; ++i) {
        wchar_t key[8];
        swprintf(key, 8, L"%d", i);
        out[i] = ReadText(m_wstrTablePath, L"MACRO_INK", key);
    }
    return true;
}

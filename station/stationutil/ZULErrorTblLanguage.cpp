// CZULErrorTblUtil::SetLCID: the error-text table of a Windows locale, found in the registry by
// the locale's tag, else by its two-letter language name.
#include "station/stationutil/ZULErrorTblLanguage.h"

#include "common/ZULErrorTblUtil.h"
#include "common/ZULErrors.h"
#include "common/ZULLog.h"
#include "common/ZULRegKey.h"

#include <windows.h>

#include <cwctype>
#include <string>

namespace {

// "SOFTWARE\<firm>\<model>", in the registry view of the running program; the tests' key when
// they set one.
std::wstring ErrorTableSubKey() {
    std::wstring key = ZULErrorTableKey();
    if (key == std::wstring(L"SOFTWARE\\Wow6432Node\\") + ZULFirmName + L"\\" + ZULModelName) {
        key = std::wstring(L"SOFTWARE\\") + ZULFirmName + L"\\" + ZULModelName;
    }
    return key;
}

}  // namespace

bool CZULErrorTblUtil::SetLCID(uint32_t localeId) {
    static const char kFunction[] = "CZULErrorTblUtil::SetLCID";
    bool result = false;
    wchar_t tag[16] = {};
    std::wstring subKey = ErrorTableSubKey();
    CZULRegKey key;
    std::wstring path;
    if (GetErrorTableLanguageTag(localeId, tag) != ZULERROR_NO_ERROR) {
        ZULLogCheckBail(__FILE__, __LINE__, "GetErrorTableLanguageTag(localeId, tag) == ZULERROR_NO_ERROR");
        return false;
    }
    if (!key.Open(HKEY_LOCAL_MACHINE, subKey.c_str(), KEY_READ)) {
        ZULLogMessageW(3, __FILE__, __LINE__, kFunction, L"Error : reg.open %s %d", subKey.c_str(),
                       static_cast<int>(::GetLastError()));
        return false;
    }
    if (key.GetString((std::wstring(L"ErrorTable_") + tag).c_str(), path)) {
        SetTablePath(path);
        result = true;
    } else {
        wchar_t language[16] = {};
        if (::GetLocaleInfoW(localeId, LOCALE_SISO639LANGNAME, language, 16) > 0) {
            std::wstring name(language);
            if (name.size() == 2 && std::towlower(name[0]) == L'j' && std::towlower(name[1]) == L'a') name = L"jp";
            if (key.GetString((L"ErrorTable_" + name).c_str(), path)) {
                SetTablePath(path);
                result = true;
            }
        }
        if (!result) {
            ZULLogMessageW(3, __FILE__, __LINE__, kFunction, L"Error : reg.getString LCID=0x%X %d", localeId,
                           static_cast<int>(::GetLastError()));
        }
    }
    return result;
}

#include "driver/statusmonitor/interface/CsicDates.h"

#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"

#include <windows.h>

#include <cwchar>

void GetDebugSystemTime(StmDate& out) {
    CStmRegKey debug;
    if (debug.Open(HKEY_LOCAL_MACHINE, L"Software\\Norda\\Ulvex\\Debug", KEY_READ)) {
        const CStmString text = debug.GetString(L"DebugSysTimeStr", L"");
        if (!text.IsEmpty()) {
            ParseDateText(text, out);
            return;
        }
    }
    SYSTEMTIME now{};
    GetSystemTime(&now);
    out.year = now.wYear;
    out.month = now.wMonth;
    out.day = now.wDay;
}

int GetCsicLastCheckTime(StmDate& out) {
    out = StmDate{};
    const CStmString& key = TellvaneApp().m_BaseInfo.CurrentUserKey();
    if (key.IsEmpty()) return 0;
    CStmRegKey user;
    if (!user.Open(HKEY_CURRENT_USER, key, KEY_READ)) return 0;
    const CStmString text = user.GetString(L"CsicLastCheck", L"");
    if (text.IsEmpty()) return 0;
    ParseDateText(text, out);
    return 1;
}

bool SetCsicLastCheckTime(const StmDate& today) {
    const CStmString& key = TellvaneApp().m_BaseInfo.CurrentUserKey();
    if (key.IsEmpty()) return false;
    CStmRegKey user;
    if (!user.Open(HKEY_CURRENT_USER, key, KEY_ALL_ACCESS)) return false;
    wchar_t text[32] = {};
    std::swprintf(text, 32, L"%04d,%04d,%04d", today.year, today.month, today.day);
    return user.SetString(L"CsicLastCheck", text);
}

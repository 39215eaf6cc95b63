#include "platform/console_session.h"

#include "platform/emulated_forms.h"

namespace kv::platform {

bool ConsoleUserSid(std::wstring& sid)
{
    wchar_t text[256] = {};
    if (!CurrentForms().GetConsoleUserSidW(text, 256) || text[0] == 0) return false;
    sid.assign(text);
    return true;
}

int ConsoleUserLocaleInfo(LCTYPE type, wchar_t* buffer, int chars)
{
    if (buffer == nullptr || chars <= 0) return 0;
    return CurrentForms().GetConsoleUserLocaleInfoW(type, buffer, chars);
}

BOOL SetCallerDefaultPrinter(const wchar_t* printerName) { return CurrentForms().SetDefaultPrinterW(printerName); }

}  // namespace kv::platform

// The console-session seam: the user logged on at the active console session (the spooler's
// events make a printer that user's default, and read locale settings as that user) and the
// calling context's default printer. With the emulated platform loaded (platform/emulated_forms.h)
// they come from its module: the console user is the one a test sets (none until then), locale
// texts are read for the calling context, and a default printer set for the calling context is
// recorded, never made the prefix's own.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <string>

namespace kv::platform {

// The string security identifier of the user at the active console session
// (WTSGetActiveConsoleSessionId from kernel32, WTSQueryUserToken from wtsapi32, the token's user);
// false when there is no console session, no token or no identifier.
bool ConsoleUserSid(std::wstring& sid);
// GetLocaleInfoW of the user default locale, read while impersonating the console user: the
// characters written (with the terminator), 0 when it was not read as that user (an empty
// buffer, no console user, a failed impersonation or read).
int ConsoleUserLocaleInfo(LCTYPE type, wchar_t* buffer, int chars);
// SetDefaultPrinterW for the calling context.
BOOL SetCallerDefaultPrinter(const wchar_t* printerName);

}  // namespace kv::platform
#endif

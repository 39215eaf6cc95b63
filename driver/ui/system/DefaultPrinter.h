// The user's default printer at a queue's installation: the pre-installation choice (the
// application-interface file's [PreInstall] DefaultPrinter, else the driver's "DefaultPrinter"
// under HKLM "SOFTWARE\Norda\PreInstall\<driver>") makes the queue the default printer of the
// user at the console once; deleting the queue arms the choice again. Windows builds.
#pragma once

#include <windows.h>

#include <string>

#include "driver/ui/engine/CData.h"

namespace kv::driversystem {

// The string security identifier of the user at the active console session (console-session
// seam); 1, or 0 when there is none.
int GetConsoleUserSid(std::wstring& sid);
// The console user's "Device" text for the printer: the printer name, a comma and that user's
// "Devices" value named by the printer name's file-name part (up to its first comma), at most
// 520 bytes. 1, or 0 when the user has no such value or it does not fit.
int BuildUserDeviceValue(const std::wstring& printerName, const std::wstring& sid, std::wstring& out);
// Makes the printer the console user's default ("Device" under that user's key); without a
// console user, the calling context's default (SetDefaultPrinterW). 1 on success.
int SetConsoleUserDefaultPrinter(const std::wstring& printerName);
// GetLocaleInfoW as the console user: non-zero only when read as that user.
int GetConsoleUserLocaleInfo(LCTYPE type, wchar_t* buffer, int chars);

// When the pre-installation choice is 1: the printer becomes the console user's default and the
// choice is reset to 0 where it was read (the file first, else the driver's registry value).
void ApplyDefaultPrinterOnInstall(driverui::CData& data, const std::wstring& printerName, const std::wstring& driverName);
// A choice of 0 is set back to 1 (where it is kept).
void ReArmDefaultPrinterOnDelete(driverui::CData& data, const std::wstring& driverName);

}  // namespace kv::driversystem

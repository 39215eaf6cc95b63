// The tray-icon start-up for the printers of one driver that the running launcher serves
// (behind PrIconInstall): each printer's target key made when it has no tray setting, its
// start-up entry under the user's Run key, a short wait for the driver's ordering key, and the
// tray program started with a parameter file naming the printer and model. With the name
// routines that turn a caller's printer name into the queue name, and the test whether a
// printer belongs to the running launcher.
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"

#include <windows.h>

// 1 when the printers were walked (also when none matched); 0 without a model id or when a
// printer's tray setting could not be prepared (the walk then ends at that printer).
int StartCallingIcon(const wchar_t* printer, const wchar_t* driver, const wchar_t* model);
// Non-zero when the tray program was started for the printer.
int ExecuteIcon(const wchar_t* printer, const wchar_t* driver, const wchar_t* model, DWORD traySetting);
// Starts the program with its options (through the platform's launcher); non-zero when started.
int Execute(const wchar_t* program, const wchar_t* options);
bool GetIconPath(const wchar_t* driver, CStmString& path, const wchar_t* printer, const wchar_t* model);
bool GetModelID(const wchar_t* driver, CStmString& model, const wchar_t* printer);
// Whether the printer's "DepExe" is the running program (compared without case).
bool IsMyTargetPrinter(const wchar_t* printer, int kind = 1);
// Whether a local target key named after the printer holds "TrayIconEnable" (the setting).
bool GetTrayIconInfo(const wchar_t* printer, DWORD* setting);
// Writes the printer's start-up entry (the port's when the printer name is empty).
void RegStartupEntry(const wchar_t* printer, const wchar_t* driver, const wchar_t* port, const wchar_t* model);
// Waits up to three rounds of 1000 ms (on the clock seam) for the driver's ordering key.
void CheckInkOrderReg(const wchar_t* driver);
// The printer's queue name (a cluster spooler's revised name ahead of it), or "".
CStmString GetRealFriendlyName(const wchar_t* name);
bool IsWow64();
// The key made or found for the printer, the model's defaults handed to PrSetRegDefaultValue:
// 1 when both happened, 0 otherwise.
int CreateDefaultRegistry(const wchar_t* printer, const wchar_t* driver, const wchar_t* model, const wchar_t* port);

// The registration programs' shared functions (the automatic printer register and the USB
// watcher): module paths, the backup of the registered-printer database, starting a program and
// waiting for its exit code, placing a dialog on top, and the time stamps of their log lines.
#pragma once

#include <windows.h>

#include <string>

namespace PrinterRegisterUtility {

// ZULUtilGetModulePath with the x86 entry: kind ZULModuleKind_Module or _Data, fullPath
// ZULPath_Full or _NameOnly; false on a non-zero result (logged).
bool GetModulePath(int id, int kind, int fullPath, std::wstring& out);

// Copies the registered-printer database and its companion files (every file of its folder
// whose name starts with the database's name up to its last ".") into the log folder's
// "<base>_YYYYMMDD_hhmmss" folder, overwriting; reports nothing (a failed backup never stops a
// replacement).
void BackupPrinterDB();

// How a program is started: the register's way (hidden, no verb) or the watcher's (shown,
// "runas" when elevate is set).
enum class StartStyle { Hidden, Shown };
// Starts the program through the launcher seam and waits for its end; true when it ran and its
// exit code was read.
bool RunApplication(const std::wstring& program, const std::wstring& parameters, bool elevate, DWORD& exitCode,
                    StartStyle style = StartStyle::Hidden);

// Moves the window, unsized, into the top-most band, centred on the desktop work area.
bool TopMost(HWND window);

// After an executed replacement (the watcher): restarts Windows when the settings' Reboot is
// "Enable" (the default; the shutdown privilege taken first, false when it cannot be), else shows
// the message box "reboot" and returns true once it is dismissed.
bool Reboot();

// "%02d:%02d.%03d": minutes (not wrapped), seconds, milliseconds of a signed 32-bit count.
std::wstring TickCountToString(int milliseconds);

}  // namespace PrinterRegisterUtility

// The tray icon program's start entry under the current user's Run key, and its start with the
// printer's parameters ("/R" when the tray icon is switched off).
#pragma once

#include <string>

// 1. enable 1 writes the printer's Run value, 0 removes it (old entries removed first).
int SetTrayIconRunEntry(int enable, const wchar_t* printer, const wchar_t* driver, const wchar_t* port,
                        const wchar_t* model);
// True when the tray icon program was started.
bool LaunchTrayIcon(int enable, const wchar_t* printer, const wchar_t* driver, const wchar_t* port, const wchar_t* model);
// The Run value's name of a target key path ("Software\Norda\Ulvex\STMData\" removed).
std::wstring TrayRunValueName(const wchar_t* targetKeyPath);

// Ordering for every printer of one driver: the launcher started once per queue that uses the
// driver, with the smart ordering ("/ASMRT") or the plain ordering ("/A") options.
#pragma once

#include <string>

// The options after the program for one queue (the printer name in the length form; the port
// after "/O" without a blank).
std::wstring SameDriverOrderOptions(bool smart, const wchar_t* mode, const wchar_t* printer, const wchar_t* port,
                                    const wchar_t* driver, const wchar_t* model);
// 1 when the printers were walked (also when none used the driver), 0 for a mode other than
// "MENU" or a printer list that cannot be read.
int ExecuteInkOrderWithSameDrivers(const wchar_t* driver, const wchar_t* model, const wchar_t* mode);

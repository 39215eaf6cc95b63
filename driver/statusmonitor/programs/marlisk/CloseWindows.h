// The launcher's "/U": close the print-time monitors and the status windows (of a printer, or
// all of them), and let the ordering library close its pop-up.
#pragma once

#include "driver/statusmonitor/utilities/StmParam.h"

#include <windows.h>

#include <string>

// How long a window may take to answer WM_CLOSE, and how often ExitStms finds one window again
// (500 ms apart) before it gives up on it.
constexpr UINT kStmCloseAnswerMs = 5000;
constexpr int kStmCloseRetries = 20;

// The per-printer mapping's name: prefix + printer (else port), backslashes as slashes.
std::wstring MonitorMappingName(const wchar_t* printer, const wchar_t* port);
void ExitPrnStms(const wchar_t* printer, const wchar_t* port);
void CloseMapPrinterWindows(const wchar_t* printer, const wchar_t* port);
void ExitStms();
void CloseAllMapWindows();
void CloseFY07Trelmo(const CStmParam& param);
// The open status window of the printer (the first window slot of its record in the printer's
// open-window map, ASCII case ignored); null when none.
HWND FindMappedStatusWindow(const wchar_t* printer);
// The whole "/U" command.
void CloseWindows(const CStmParam& param);

// The launcher's "/MON": the print-time monitor of one printer. A per-printer mapping holds the
// owning monitor's window; a hidden window carries the message loop and a monitoring thread
// polls the printer's status through the status module until printing is over.
#pragma once

#include "driver/statusmonitor/utilities/StmParam.h"

#include <windows.h>

constexpr wchar_t kMonitorWindowTitle[] = L"UlvexS BackMon";
constexpr UINT kMonitorResume = WM_USER + 7;
constexpr UINT_PTR kMonitorQuitTimer = 9;
// The monitor's own request to its window's thread: start the quit timer with the period in
// wParam (milliseconds), or stop it (0).
constexpr UINT kMonitorQuitTimerControl = WM_APP + 9;

// Runs the monitor for the parsed record; 0.
int RunMonitor(HINSTANCE instance, const CStmParam& param);

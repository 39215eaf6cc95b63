// The dates of the cartridge checks: today (the debug date of HKEY_LOCAL_MACHINE
// "Software\Norda\Ulvex\Debug" value "DebugSysTimeStr" when set, else the UTC date) and the last
// check ("CsicLastCheck" under the printer's key of the current user).
#pragma once

#include "driver/statusmonitor/interface/DateText.h"

void GetDebugSystemTime(StmDate& out);
// 1 with the date when a last-check date is stored, else 0.
int GetCsicLastCheckTime(StmDate& out);
// Writes today as the last-check date ("%04d,%04d,%04d").
bool SetCsicLastCheckTime(const StmDate& today);

// The launcher's calls of the status module's entry points: for each call the printer's copy of
// the status module is found (the profile's "PrnDll"), loaded, the entry point bound by name,
// called and the module unloaded again. Each dispatcher answers the entry point's result, or 2
// when the call did not happen (the launcher's exit code stays 0 whatever it is).
#pragma once

#include "driver/statusmonitor/utilities/StmParam.h"

// Kinds of ProcExecute: 0 preferences ("/E"), 1 status window, 2 error pop-up ("/S"), 4 job
// progress ("/JI", with a block), 5 alternative view ("/ZM").
int ProcExecute(const CStmParam& param, int kind, const BYTE* block);
// View mode of PrStartView for a kind: 1 -> 2, 2 -> 1, 4 -> 3, 5 -> 7, else 0.
int ViewModeOfKind(int kind);
int SpoolJobUI(const CStmParam& param);
int EntryIconDlg(const CStmParam& param);
int FirstPromoDlg(const CStmParam& param);
int PrintNotifyDlg(const CStmParam& param);
// Kinds 0 "/DP", 1 "/I", 2 "/A", 3 "/ASMRT".
int ProcExecute2(const CStmParam& param, int kind);
int ProcExecute3(const CStmParam& param);
int ProcExecMaintenance(const CStmParam& param);
int ProcExecMaintenanceFY11(const CStmParam& param);
// "/A" or "/ASMRT" without printer and port: the ordering of every printer of the driver.
int ProcExecTrelmShCut(const CStmParam& param);

constexpr wchar_t kNoInformationText[] = L"No information is available for this printer.";
constexpr wchar_t kInstallerRunningText[] = L"Cannot launch this program while the printer driver setup program is running.";

// The companion programs the printer events start, as the driver-information file names them:
// the stamp and set-up programs ("ExeNameI"), the task registration ("TASKCORE" of section
// "TaskScheduler") and the shared-printer services ("RyxPPrgSrvI", "RyxPRyxAPISrvI"). Each
// starts through the launcher seam with the program as its own file and its arguments apart;
// a command line over 260 characters is refused, not cut. Windows builds.
#pragma once

#include <windows.h>

#include <string>

#include "driver/ui/engine/CData.h"

namespace kv::driversystem {

// The attribute change of PRINTER_EVENT_ATTRIBUTES_CHANGED.
struct PrinterEventAttributes {
    DWORD cbSize;
    DWORD dwOldAttributes;
    DWORD dwNewAttributes;
};

// A text in the system's ANSI code page (the sharing-agent installer's arguments).
std::string AnsiText(const std::wstring& text);

// Key "ExeNameI" of the driver-information file: 1 with the list read.
int GetExeNameList(HANDLE printer, std::wstring& list);
// The program after "Stamp:" / "Setup:" in the list: 1 when started (hidden). The stamp program
// gets the system directory, the set-up program the quoted printer name and "/s".
int RunStampProgram(HANDLE printer, const std::wstring& list);
int RunSetupProgram(HANDLE printer, const std::wstring& list, const std::wstring& printerName);
// 1 when "DelayPopup" under the driver's key was 1; the value is deleted after every read.
int IsDelayPopupSet(const std::wstring& driverName);
// Registers (1) or unregisters (0) the printer with the task program; unregistering waits for
// it (at most 300000 ms on the clock seam). 1 when started.
int RegisterTaskProgram(HANDLE printer, const std::wstring& printerName, int registering);
// The status monitor of a queue, by the generation of the bidirectional library ("RyxAPIX"):
// none or "3" calls PrInstallQuorelEx of the sharing-agent installer module ("SAInstI") with the
// agent's data file ("SADatI") and the printer name, both ANSI, and without that module or entry
// starts the status monitor's installer; "4" starts the installer module's set-up hidden with
// "/IU:", "/P:", "/V:" and "/TIOFF" (the queue's "STMSetting" non-zero) or "/TION". Nothing
// without the printer name, the driver's data file or "SAInstI". version4Only: the second branch
// alone (a connection). 1.
int InstallStatusMonitor(HANDLE printer, const std::wstring& printerName, driverui::CData& data, bool version4Only);
// The generation-4 bidirectional library's removal at the driver's removal: the installer
// module's program ("SAInstI" beside the driver-information file) hidden with "/RU:" and the
// quoted driver name, "/V:" and the quoted information file, waited for (at most 300000 ms on
// the clock seam). 1 when it ran.
int RunBidiLibraryRemoval(const std::wstring& dataFile, const std::wstring& driverName);
// Both shared-printer services with "/IS" (on) or "/IR" (off): the number started.
int RunSharedPrinterService(HANDLE printer, const std::wstring& printerName, int on);

}  // namespace kv::driversystem

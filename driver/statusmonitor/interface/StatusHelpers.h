// Shared status helpers of the status module's windows and exports: the notification items,
// the user's nation, the model check of a printer, the machine-wide ordering flags copied for the
// user, the promotion banner state, the spooler questions, the ordering site number, the
// ordering key of a driver and the clean-up of an old tray-icon start entry.
#pragma once

#include "driver/statusmonitor/tables/FennickTables.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include <windows.h>

#include <cstdint>
#include <vector>

// The printer's model name from its driver-information file ("ModelNameI", else "DeviceName"
// of section "User Mode Printer Driver Information"); empty when there is none.
CStmString ReadModelName(const wchar_t* printerName);

// 0 and the next index when an item was delivered; 1 and index 0 at the end.
int GetNotifyItemByIndex(HMODULE strings, int32_t* index, wchar_t* text, int32_t* notifyId,
                         const std::vector<STM_MONITOR_SETTING>& monitorSetting);
// The debug nation, else the user's geographic nation; -1 when unknown.
int GetUserNation();
// 1 the printer reports the model, -1 another model, no printer or no library; the library's
// negative code when the device id cannot be read.
int CheckModelID(const wchar_t* printerName, const wchar_t* modelId);
// 1 the user key existed; 0 it was made now; -1 failure.
int CheckIniFlagIC_JP(const wchar_t* driverName, DWORD* envCheck);
// 1 accepted, 0 declined, 2 open.
int GetPromotionBannerFlags(const wchar_t* printerName);
// "PromotionDlg" of the model's profile: the regional section first (model year 12 or more), else the model
// section; 0 when missing.
int GetPromotionDlgSetting(const wchar_t* model, const wchar_t* profile);
bool PrintingSpoolJob(const wchar_t* printerName);
bool AllJobsDeleted(HANDLE printer);
// "s=" and the ordering site number; empty when unknown or an argument is null.
CStmString GetSiteNum(const wchar_t* printerName, const wchar_t* modelId, const wchar_t* profile);
bool HasIoUrlKey(const wchar_t* driverName);
// The printer's cartridge-information help file: the profile's "VifCsicHelp" (language section
// of the user's language) names a key of the driver-information file; the module-information
// module's library path for it, else its value there joined to the install folder. Empty when
// unknown.
CStmString GetCsicHelpPath(const wchar_t* printerName, const wchar_t* driverName, const wchar_t* modelId,
                           const wchar_t* profile);
// Left/top (origin) or right/bottom (end) of the work area of the monitor showing the foreground
// window; 0, 0 on the primary monitor or without a foreground window. 0 only when y is null.
int GetForegroundMonitorWorkOrigin(int32_t* x, int32_t* y);
int GetForegroundMonitorWorkEnd(int32_t* x, int32_t* y);
// The rule of both over a monitor already found (`found` false: no foreground window).
int MonitorWorkCorner(bool found, bool primary, const RECT& work, bool end, int32_t* x, int32_t* y);
// Deletes the parameter file that an old tray-icon start entry (value `valueName` of the user's
// Run key) names after its "/F" option. The entry stays.
void DelOldIconRegFile(HKEY root, const wchar_t* subkey, const wchar_t* valueName);

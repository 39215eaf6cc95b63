// A printer's default print settings edited on the driver's own property sheet (no owner
// window) and stored as widely as the user's rights allow: the printer's whole record (level 2,
// administrators only), else the printer's default DEVMODE (level 8), else the user's (level 9).
// Every call goes through the spooler seam (platform/spooler.h), under the printer-open guard.
#pragma once

#include <windows.h>
#include <winspool.h>

// 1 when the user confirmed the sheet and the settings were stored, else 0 (an empty name, a
// printer of another launcher, Windows NT 4 or older, any failure, a cancelled sheet).
int EditPrinterDefaults(const wchar_t* printer);
int EditPrinterDefaultsNT(const wchar_t* printer);
// The other platform family: the driver's sheet stores the printer's default itself.
int EditPrinterDefaults9x(const wchar_t* printer);
// The sheet on the DEVMODE of `info` (input), its result stored; 1 stored, 0 cancelled or not
// stored. The sheet's result goes into a buffer of the driver's full DEVMODE size, which then
// stands in `info` (a stored DEVMODE may be shorter than the one the driver writes back).
int StorePrinterDefaults(HANDLE printer, const wchar_t* printerName, PRINTER_INFO_2W* info, bool userAccess);
// The printing preferences of one of this module's target printers; true when accepted.
bool CallDocumentProperties(const wchar_t* printer);

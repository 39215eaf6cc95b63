// What the export families of the status module share inside the module.
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>

class CPrinterDependInfoManager;

// The process's table manager: made once (under a lock) from the printer information in force,
// else from the bitmap-and-table module of the printer named (by handle when one is given).
// Null while none can be made.
CPrinterDependInfoManager* CreatePrinterDependInfoManager(const wchar_t* printerName, HANDLE printer);

// The module serves the first printer whose information became complete in it: a call for
// another printer is refused instead of answering with the first one's data.
bool ServesOtherPrinter(const wchar_t* printer);

// The checks of the level-based query exports: 0 go on; -50 no name or size pointer (or no
// record where one is needed), -51 an empty name, -58 another level (the supported level 1 is
// written when its pointer is given).
int32_t CheckLevelArguments(const wchar_t* printerName, DWORD level, DWORD* supportLevel, const void* record,
                            const DWORD* size);

// A named mutex name: the prefix and the printer name with every '\' turned into '/'.
std::wstring PrinterMutexName(const wchar_t* prefix, const wchar_t* printerName);

// The maintenance pop-up's mutex: "/KEY " and the last part of the printer's target key path,
// "/MOD " and the file name of the calling program.
std::wstring MaintenancePopUpMutexName(const wchar_t* targetKeyPath, const wchar_t* programPath);

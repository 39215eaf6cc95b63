// CDatReader: the status monitor's per-model settings, read from the registry template of the
// model data file that the printer's driver installs (RegTemplate.h) instead of the registry.
// Every call finds the driver's files, reads the whole model data file and asks it once.
//
// Driver files: the driver's DRIVER_INFO_3 (through the printer, an open printer handle, or the
// installed driver of that name); the driver directory is its driver path up to the last
// backslash; the driver-information file is its data file (joined with the driver directory
// when it has no folder); the model data file is key "SADatI" of section "User Mode Printer
// Driver Information" there, joined with the driver directory.
#pragma once

#include "driver/statusmonitor/utilities/RegTemplate.h"
#include "driver/statusmonitor/utilities/StmObject.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include <windows.h>

#include <cstdint>

class CDatReader : public CStmObject {
public:
    // Empty / -1 when an argument is empty, the template cannot be opened or nothing matches.
    CStmString GetPrivateRegString(const wchar_t* printerName, const wchar_t* keyPath, const wchar_t* valueName);
    int32_t GetPrivateRegInt(const wchar_t* printerName, const wchar_t* keyPath, const wchar_t* valueName);
    CStmString GetPrivateRegStringByDriver(const wchar_t* driverName, const wchar_t* keyPath, const wchar_t* valueName);
    int32_t GetPrivateRegIntByDriver(const wchar_t* driverName, const wchar_t* keyPath, const wchar_t* valueName);
    CStmString GetPrivateRegStringByHandle(HANDLE printer, const wchar_t* printerName, const wchar_t* keyPath,
                                           const wchar_t* valueName);
    int32_t GetPrivateRegIntByHandle(HANDLE printer, const wchar_t* printerName, const wchar_t* keyPath, const wchar_t* valueName);

    bool GetVifPathByPrinter(const wchar_t* printerName, CStmString& out);
    bool GetVifPathByDriver(const wchar_t* driverName, CStmString& out);
    bool GetVifPathByHandle(HANDLE printer, CStmString& out);
    bool GetDatFilePath(const wchar_t* printerName, CStmString& out);
    bool GetDatFilePathByDriver(const wchar_t* driverName, CStmString& out);
    bool GetDatFilePathByHandle(HANDLE printer, CStmString& out);

    static CStmString GetDriverDirectory(const wchar_t* printerName);
    static CStmString GetDriverDirectoryByHandle(HANDLE printer);
    // The name of the printer's driver; empty when unknown.
    static CStmString GetDriverName(const wchar_t* printerName);
};

// The environment of this process for the template: driver and system directories, the
// system's version, the module's build.
CRegTemplateEnvironment StmTemplateEnvironment(const CStmString& driverDirectory);

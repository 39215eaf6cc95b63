// The steps of the printer events (DrvPrinterEvent) that other entry points share, and the copy
// of the two switch values to a queue opened with all access. Windows builds.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "driver/ui/engine/CData.h"
#include "platform/spooler.h"

namespace kv::driversystem {

// "QY_DISABLE_UPDATE" (REG_DWORD) and "QY_DISABLE_STMFUNC" (REG_BINARY): from the event's
// handle's printer data, else from the driver's key, written to the queue opened by name with all
// access.
class CInitRegCopy {
public:
    struct Row {
        const wchar_t* name;
        DWORD type;
    };
    static const Row kRows[2];

    CInitRegCopy() = default;
    virtual ~CInitRegCopy() = default;
    // 1 when the queue of the handle could be opened with all access.
    int Init(HANDLE printer);
    // TRUE when at least one row was copied and no write failed.
    BOOL CopyValues();
    // "QY_DISABLE_UPDATE" when exactly 4 bytes were read, else 0.
    DWORD GetDisableUpdate() const;

private:
    bool ReadPrinterValue(const Row& row, std::vector<BYTE>& value) const;
    bool ReadDriverKeyValue(const Row& row, std::vector<BYTE>& value) const;

    HANDLE m_source = nullptr;
    std::wstring m_printer;
    std::wstring m_driver;
    platform::SpoolerPrinter m_target;
};

// Section "PrinterDriverData" of the driver-information file as printer data (REG_SZ each); 0
// when nothing was written or the last write failed. A section over 32 KB is logged and skipped.
int CopyDriverDataToPrinter(HANDLE printer);
// The driver's and the queue's keys under HKLM "SOFTWARE\Norda\PRINTER" (both views; no access
// entry for everyone: they name files the driver and the spooler load) and item 105
// QYFilesPath, the driver's folder in the common application-data folder, when it is missing or
// shorter than 2 bytes; 1.
int InitDriverRegistryKey(driverui::CData& data);
// Item 126, the full path of the driver-information key "APFRES" (the driver's folder and the
// key's file), in both views; 1 when both were written, 0 without the key.
int StoreApfParamFile(const std::wstring& dataFile, driverui::CData& data);
// Ordinal 20 of the registry-service module of the driver-information file, with KEY_WRITE and
// two zeroed 32-bit outputs, when the module has it (its answer is not used).
void CallRegistryServiceAccessCheck(const std::wstring& dataFile);
// Deletes items 103 TempFilePath and 105 QYFilesPath (both views) when present; 1.
int DeleteTempPathItems(driverui::CData& data);
// The queue's printer data and items of its model (the driver's keys, items 105 and 126, "CBT
// Enable", 121, 115, 265, 266, "DeviceSupport"),
// with the full flag (an upgrade) also the driver-information file's printer data; 1, or 0
// without a settings object or driver information.
int InitializePrinterSettings(HANDLE printer, bool full);
// 1 for a name "\\server\..." whose server is not this computer (letter case aside).
int IsRemotePrinterName(const wchar_t* name);
// The program shortcuts of a queue's driver through the language manager: a remote printer's
// leave out the kinds 501-503 (with the language information first and the active region reset
// after when the region was not applied); a local printer's leave out 501 when the queue has
// "QY_DISABLE_UPDATE", else none. The region of a printer is applied before (remote: always).
class CQYMLManager;
void UpdateProgramShortcuts(CQYMLManager& language, HANDLE printer, bool remote, bool regionApplied);
// The language manager for a queue: its driver's name and data file, the printer; false without
// driver information.
bool InitLanguageManager(CQYMLManager& language, HANDLE printer, const wchar_t* printerName);
// The roll-width class of a width in 1/360 inch (0, 1446, 1800, 2154, 2877 or 2976).
unsigned GetRollWidthClass(unsigned width);

}  // namespace kv::driversystem

// DEVMODE conversion, the colour profile, job attributes and printer upgrade of the driver
// configuration module's printer-driver interface.
#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/Win32EngineHost.h"
#include "driver/ui/modeldata/Win32ModelHost.h"
#include "driver/ui/system/DevModeCopy.h"
#include "driver/ui/system/DriverUiInterface.h"
#include "driver/ui/system/EntrySettings.h"
#include "driver/ui/system/PrinterEvents.h"
#include "driver/ui/system/VirtualizedAppData.h"
#include "platform/handles.h"

using kv::driverui::CData;
using kv::driverui::DriverDevMode;
using kv::driverui::kDevModeSize;
using namespace kv::driversystem;

namespace {

using kv::platform::UniquePrinter;

// The printer name as a path with its drive and extension dropped: directory and file name.
std::wstring PrinterNameWithoutDriveAndExtension(const std::wstring& name) {
    wchar_t dir[MAX_PATH] = {}, file[MAX_PATH] = {};
    if (_wsplitpath_s(name.c_str(), nullptr, 0, dir, MAX_PATH, file, MAX_PATH, nullptr, 0) != 0) return name;
    return std::wstring(dir) + file;
}

BOOL BuildDefaultDevMode(DEVMODEW* out, HANDLE printer, const std::wstring& cutName) {
    std::memset(out, 0, kDevModeSize);
    // The driver name, at most 31 characters.
    const std::wstring driver = QueueDriverName(printer).substr(0, 31);
    if (driver.empty()) return FALSE;
    const std::wstring name = PrinterNameWithoutDriveAndExtension(cutName);
    const std::u16string printerName(name.begin(), name.end()), driverName(driver.begin(), driver.end());
    CData data(kv::modeldata::SystemModelHost(), kv::driverui::SystemEngineHost(), reinterpret_cast<DriverDevMode*>(out),
               printer, printerName.c_str(), driverName.c_str(), 1, 1);
    if (!data.IsInitialized()) return FALSE;
    if (!data.ResetDevModeToDefaults(driverName.c_str())) return FALSE;
    // The device name: the printer name, at most 31 characters.
    std::memset(out->dmDeviceName, 0, sizeof out->dmDeviceName);
    lstrcpynW(out->dmDeviceName, cutName.c_str(), 32);
    return TRUE;
}

BOOL ConvertDevModeByMode(HANDLE printer, const std::wstring& cutName, const DEVMODEW* in, DEVMODEW* out, LONG* size,
                          DWORD mode) {
    switch (mode) {
    case kCdmConvert: {
        if (!out || !in) break;
        const DevModeHeader declared = ReadDevModeHeader(out);
        const LONG needed = static_cast<LONG>(declared.size) + declared.driverExtra;
        if (*size < needed || declared.size < kDevModeHeaderEnd || CopyDevModeForCaller(out, in) <= 0) break;
        // The settings object works on a whole block of its own: the caller's output may be
        // smaller than the driver's DEVMODE, and only its declared sizes go back.
        std::unique_ptr<CData> data = MakeSettings(printer, out, true);
        if (!data) break;
        WriteDevModeHeader(out, declared);
        if (CopyDevModeForCaller(out, data->GetDevModeBlock()) < 0) break;
        *size = needed;
        return TRUE;
    }
    case kCdmDriverDefault:
        if (!out || *size < static_cast<LONG>(kDevModeSize)) {
            *size = static_cast<LONG>(kDevModeSize);
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        *size = static_cast<LONG>(kDevModeSize);
        return BuildDefaultDevMode(out, printer, cutName);
    case kCdmConvert351: break;
    default: return FALSE;
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

}  // namespace

extern "C" BOOL WINAPI DrvConvertDevMode(LPWSTR printerName, PDEVMODEW in, PDEVMODEW out, PLONG size, DWORD mode) {
    std::wstring name = printerName ? std::wstring(printerName).substr(0, 260) : std::wstring();
    name = name.substr(0, name.find(L','));
    UniquePrinter printer;
    // A printer that cannot be opened is a failure with the spooler's error (not a silent TRUE).
    if (!OpenPrinterW(const_cast<LPWSTR>(name.c_str()), printer.put(), nullptr)) return FALSE;
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ConvertDevModeByMode(printer.get(), name, in, out, size, mode);
}

extern "C" BOOL WINAPI DrvQueryColorProfile(HANDLE printer, PDEVMODEW devMode, ULONG queryMode, VOID* buffer,
                                            ULONG* size, FLONG* flags) {
    if (!printer || !buffer || !size || !flags || queryMode != kQcpDeviceProfile) return FALSE;
    if (*size < MAX_PATH) {
        *size = MAX_PATH;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::unique_ptr<CData> data = MakeSettings(printer, devMode, false);
    if (!data) return FALSE;
    const int management = data->GetColorManagement();
    if (management == 4 || (management == 0 && data->GetColorControlMode() == 10)) return FALSE;
    // ICM: the selected printer profile comes with the settings engine's profile handling; until
    // then there is no profile to name.
    if (management == 1) return FALSE;
    const std::wstring profile = L"sRGB Color Space Profile.icm";
    // The size is in bytes: the name and its terminator in 16-bit characters.
    const ULONG needed = static_cast<ULONG>((profile.size() + 1) * sizeof(wchar_t));
    if (*size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, profile.c_str(), needed);
    *flags = kQcpProfileDisk;
    return TRUE;
}

extern "C" BOOL WINAPI DrvQueryJobAttributes(HANDLE printer, PDEVMODEW devMode, DWORD level, LPBYTE info) {
    if ((level != 1 && level != 2) || !devMode || !info) return FALSE;
    std::unique_ptr<CData> data = MakeSettings(printer, devMode, false);
    if (!data) return FALSE;
    auto* attributes = reinterpret_cast<AttributeInfo1*>(info);
    attributes->dwJobNumberOfPagesPerSide = 1;
    attributes->dwDrvNumberOfPagesPerSide = 1;
    attributes->dwNupBorderFlags = kBorderNoPrint;
    // Pages in reverse order come with the settings engine's option test; until then in order.
    attributes->dwJobPageOrderFlags = 0;
    attributes->dwDrvPageOrderFlags = 0;
    attributes->dwJobNumberOfCopies = static_cast<DWORD>(data->GetCopies());
    attributes->dwDrvNumberOfCopies = static_cast<DWORD>(data->GetCopies());
    if (level == 2) reinterpret_cast<AttributeInfo2*>(info)->dwColorOptimization = 0;
    return TRUE;
}

extern "C" BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info) {
    auto* upgrade = reinterpret_cast<DriverUpgradeInfo1*>(info);
    UniquePrinter printer;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (level != 1 || !upgrade || !upgrade->pPrinterName || !OpenPrinterW(upgrade->pPrinterName, printer.put(), &all)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The printer's initialisation, then its stored DEVMODE refreshed: merged into a new settings
    // object and written back validated.
    if (!InitializePrinterSettings(printer.get(), true)) return FALSE;
    DWORD needed = 0;
    GetPrinterW(printer.get(), 2, nullptr, 0, &needed);
    if (needed == 0) return FALSE;
    std::vector<BYTE> buffer(needed);
    if (!GetPrinterW(printer.get(), 2, buffer.data(), needed, &needed)) return FALSE;
    auto* p2 = reinterpret_cast<PRINTER_INFO_2W*>(buffer.data());
    if (!p2->pDevMode) return TRUE;
    std::unique_ptr<CData> data = MakeSettings(printer.get(), p2->pDevMode, true);
    if (!data) return FALSE;
    DriverDevMode validated;
    std::memcpy(&validated, data->GetDevModeBlock(), kDevModeSize);
    p2->pDevMode = reinterpret_cast<DEVMODEW*>(&validated);
    p2->pSecurityDescriptor = nullptr;
    return SetPrinterW(printer.get(), 2, buffer.data(), 0) != FALSE;
}

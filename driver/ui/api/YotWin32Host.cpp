/*
 * Answers the settings API's host calls from the running Windows system: the default printer from
 * the profile, handles from the current spooler, metrics from GDI and the driver's own dialog. The
 * host keeps no state of its own, so a handle from OpenPrinterByName is the caller's to give back
 * to ClosePrinterHandle. Text is viewed as wchar_t, or copied into a std::wstring where a writable
 * string is passed.
 */
#include "driver/ui/api/YotWin32Host.h"

#include <windows.h>

#include <string>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/Win32EngineHost.h"
#include "driver/ui/modeldata/Win32ModelHost.h"
#include "driver/ui/system/UiHelpers.h"
#include "platform/handles.h"
#include "platform/spooler.h"

namespace kv::driverui {

modeldata::IModelHost& YotWin32Host::Model() { return modeldata::SystemModelHost(); }
IEngineHost& YotWin32Host::Engine() { return SystemEngineHost(); }

std::size_t YotWin32Host::ReadDefaultPrinterEntry(Text& entry) {
    wchar_t buffer[260] = {};
    // With no such entry the default ",,," comes back, so n is 3 and the fields between the commas
    // are empty; n leaves out the terminator.
    const DWORD n = GetProfileStringW(L"windows", L"device", L",,,", buffer, 260);
    entry.assign(reinterpret_cast<const char16_t*>(buffer), n);
    return n;
}

PrinterHandle YotWin32Host::OpenPrinterByName(const Text& name) {
    std::wstring text(name.begin(), name.end());
    HANDLE printer = nullptr;
    if (!platform::CurrentSpooler().OpenPrinter(text.data(), &printer, nullptr)) return nullptr;
    return printer;
}

// The host's close of the handles OpenPrinterByName gives (the settings API holds them as host handles).
void YotWin32Host::ClosePrinterHandle(PrinterHandle printer) {
    if (printer) platform::CurrentSpooler().ClosePrinter(static_cast<HANDLE>(printer));
}

bool YotWin32Host::ReadDeviceCaps(const Text& driver, const Text& printer, const std::uint8_t* devMode, std::int32_t caps[6]) {
    const platform::UniqueDC ic(CreateICW(reinterpret_cast<LPCWSTR>(driver.c_str()), reinterpret_cast<LPCWSTR>(printer.c_str()),
                                          nullptr, reinterpret_cast<const DEVMODEW*>(devMode)));
    if (!ic) return false;
    // Heights come before widths: caps[0] is the physical height, caps[1] the width. On failure
    // caps stays untouched.
    static const int kCaps[6] = {PHYSICALHEIGHT, PHYSICALWIDTH, VERTRES, HORZRES, LOGPIXELSY, LOGPIXELSX};
    for (int i = 0; i < 6; ++i) caps[i] = GetDeviceCaps(ic.get(), kCaps[i]);
    return true;
}

Text YotWin32Host::PrinterShortName(CData& settings) {
    wchar_t name[32] = {};
    driversystem::GetPrinterShortName(name, 32, &settings);
    return Text(reinterpret_cast<const char16_t*>(name));
}

int YotWin32Host::ShowDocumentProperties(PrinterHandle printer, const Text& printerName, std::uint8_t* devMode) {
    std::wstring name(printerName.begin(), printerName.end());
    auto* dm = reinterpret_cast<DEVMODEW*>(devMode);
    // One block is both input and output, so it needs room for the driver's private data too. 1
    // means confirmed, 2 cancelled, negative failed.
    return static_cast<int>(DocumentPropertiesW(GetForegroundWindow(), static_cast<HANDLE>(printer), name.data(), dm, dm,
                                                DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER));
}

IYotHost& SystemYotHost() {
    static YotWin32Host host;
    return host;
}

}  // namespace kv::driverui

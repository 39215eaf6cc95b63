/*
 * Lets the user edit a printer's default settings in the driver's property sheet and stores the
 * outcome. EditPrinterDefaults checks the printer and picks a path by Windows platform. The NT
 * path reads the current settings, or the driver's own when none are stored, and hands them to
 * StorePrinterDefaults, which shows the sheet and saves through SetPrinter. The 9x path leaves the
 * saving to the driver. A result of 1 means stored, and 0 covers cancelling as well as failure.
 */
#include "driver/statusmonitor/ordering/DefaultSettings.h"

#include "driver/statusmonitor/ordering/TrayIconStartup.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/spooler.h"
#include "platform/system_state.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// An open printer of the guard, closed through it.
class GuardedPrinter {
public:
    GuardedPrinter(const wchar_t* name, PRINTER_DEFAULTSW* defaults) {
        // A null handle stands for a failed open; callers test get() for it, and the destructor
        // then skips the close.
        if (m_guard.QyOpenPrinter(name, &m_handle, defaults) != 1) m_handle = nullptr;
    }
    ~GuardedPrinter() {
        if (m_handle != nullptr) m_guard.QyClosePrinter(m_handle);
    }
    // A copy would close the same handle a second time.
    GuardedPrinter(const GuardedPrinter&) = delete;
    GuardedPrinter& operator=(const GuardedPrinter&) = delete;
    HANDLE get() const { return m_handle; }

private:
    CQyOpenPrinter m_guard;
    HANDLE m_handle = nullptr;
};

// A zeroed block of the driver's DEVMODE size (empty when the driver gives no size).
std::vector<BYTE> DriverDevModeBlock(HANDLE printer, const wchar_t* name, size_t atLeast = 0) {
    const LONG size = kv::platform::CurrentSpooler().DocumentProperties(nullptr, printer, const_cast<LPWSTR>(name),
                                                                        nullptr, nullptr, 0);
    // The comparison is signed so that a negative error result also ends here; cast to size_t
    // first, -1 would ask for an enormous block. The minimum reaches up to dmFields, which covers
    // dmSize and dmDriverExtra.
    if (size < static_cast<LONG>(offsetof(DEVMODEW, dmFields))) return {};
    return std::vector<BYTE>(std::max(static_cast<size_t>(size), atLeast), 0);
}

// A DEVMODE is the public part followed directly by the driver's private data, so both sizes
// count.
size_t DevModeBytes(const DEVMODEW* dm) { return static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra; }

}  // namespace

// Callers must not use info->pDevMode after this returns, because it is pointed at a local buffer.
int StorePrinterDefaults(HANDLE printer, const wchar_t* printerName, PRINTER_INFO_2W* info, bool userAccess) {
    CStmTrace trace(L"StorePrinterDefaults");
    if (info == nullptr || info->pDevMode == nullptr) return 0;
    auto& spooler = kv::platform::CurrentSpooler();
    // The block is at least as large as the incoming settings: a driver size of 1000 with stored
    // settings of 1200 bytes gives 1200.
    std::vector<BYTE> result = DriverDevModeBlock(printer, printerName, DevModeBytes(info->pDevMode));
    if (result.empty()) return 0;
    auto* edited = reinterpret_cast<DEVMODEW*>(result.data());
    if (spooler.DocumentProperties(nullptr, printer, const_cast<LPWSTR>(printerName), edited, info->pDevMode,
                                   DM_IN_BUFFER | DM_IN_PROMPT | DM_OUT_BUFFER) != IDOK) {
        trace.Trace(L"cancelled\n");
        return 0;
    }
    info->pDevMode = edited;
    // The saves run from widest to narrowest: the full printer record, skipped when the printer
    // was opened without administer rights, then the global defaults at level 8, then the current
    // user's at level 9. The first success ends it.
    if (!userAccess && spooler.SetPrinter(printer, 2, reinterpret_cast<LPBYTE>(info), 0)) return 1;
    PRINTER_INFO_8W global{edited};
    if (spooler.SetPrinter(printer, 8, reinterpret_cast<LPBYTE>(&global), 0)) return 1;
    PRINTER_INFO_9W user{edited};
    if (spooler.SetPrinter(printer, 9, reinterpret_cast<LPBYTE>(&user), 0)) return 1;
    trace.Trace(L"SetPrinter error %d\n", static_cast<int>(spooler.GetLastError()));
    return 0;
}

int EditPrinterDefaultsNT(const wchar_t* printer) {
    CStmTrace trace(L"EditPrinterDefaultsNT");
    PRINTER_DEFAULTSW rights{nullptr, nullptr, PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER};
    bool userAccess = false;
    // Administer access is tried first. If it is refused, the printer is reopened with default
    // rights and userAccess tells StorePrinterDefaults to skip level 2.
    auto opened = std::make_unique<GuardedPrinter>(printer, &rights);
    if (opened->get() == nullptr) {
        userAccess = true;
        opened = std::make_unique<GuardedPrinter>(printer, nullptr);
        if (opened->get() == nullptr) return 0;
    }
    const HANDLE handle = opened->get();
    auto& spooler = kv::platform::CurrentSpooler();
    DWORD needed = 0;
    // This call is expected to fail; it only reports the size needed. The record's strings lie in
    // the same block behind it, so the block has to be that large and outlive info.
    spooler.GetPrinter(handle, 2, nullptr, 0, &needed);
    if (needed < sizeof(PRINTER_INFO_2W)) return 0;
    std::vector<BYTE> block(needed, 0);
    if (!spooler.GetPrinter(handle, 2, block.data(), needed, &needed)) return 0;
    auto* info = reinterpret_cast<PRINTER_INFO_2W*>(block.data());
    if (info->pDevMode != nullptr) return StorePrinterDefaults(handle, printer, info, userAccess);
    // No stored settings: the driver's own, then the sheet on them.
    std::vector<BYTE> own = DriverDevModeBlock(handle, printer);
    if (own.empty()) return 0;
    auto* dm = reinterpret_cast<DEVMODEW*>(own.data());
    if (spooler.DocumentProperties(nullptr, handle, const_cast<LPWSTR>(printer), dm, nullptr, DM_OUT_BUFFER) != IDOK)
        return 0;
    // The own block stays alive until the return below, so the pointer is valid for the whole
    // call.
    info->pDevMode = dm;
    return StorePrinterDefaults(handle, printer, info, userAccess);
}

int EditPrinterDefaults9x(const wchar_t* printer) {
    GuardedPrinter opened(printer, nullptr);
    if (opened.get() == nullptr) return 0;
    std::vector<BYTE> block = DriverDevModeBlock(opened.get(), printer);
    if (block.empty()) return 0;
    // DM_OUT_DEFAULT has the driver write the new defaults itself, so no SetPrinter call follows
    // and the block is not read back.
    const LONG answer = kv::platform::CurrentSpooler().DocumentProperties(
        nullptr, opened.get(), const_cast<LPWSTR>(printer), reinterpret_cast<DEVMODEW*>(block.data()), nullptr,
        DM_IN_PROMPT | DM_OUT_DEFAULT);
    return answer == IDOK ? 1 : 0;
}

int EditPrinterDefaults(const wchar_t* printer) {
    CStmTrace trace(L"EditPrinterDefaults");
    if (printer == nullptr || *printer == 0) return 0;
    if (!IsMyTargetPrinter(printer)) {
        trace.Trace(L"not a target printer\n");
        return 0;
    }
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof(version);
    if (!kv::platform::WindowsVersion(version)) return 0;
    if (version.dwPlatformId == VER_PLATFORM_WIN32_WINDOWS) return EditPrinterDefaults9x(printer);
    // Needs NT 5.0 or later; NT 4.0 matches neither branch and gives 0.
    if (version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion > 4) return EditPrinterDefaultsNT(printer);
    return 0;
}

bool CallDocumentProperties(const wchar_t* printer) { return EditPrinterDefaults(printer) == 1; }

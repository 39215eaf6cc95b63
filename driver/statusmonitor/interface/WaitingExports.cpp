// The exports whose work belongs to the status window, the alerts and the ordering and
// preference modules, which join the module later: each checks its arguments as it will and
// answers without a window (the preferences refuse with 1, the
// cartridge checks cannot select their channel, the pop-ups show nothing).
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/alerts/CsicGenuine.h"

#include "driver/statusmonitor/interface/GetPrinterStatus.h"
#include "driver/statusmonitor/interface/TellvaneExports.h"
#include "driver/statusmonitor/ordering/DefaultSettings.h"
#include "driver/statusmonitor/ordering/TrayIconStartup.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/handles.h"

#include <process.h>

#include <cstdlib>
#include <cwchar>

std::wstring PrinterMutexName(const wchar_t* prefix, const wchar_t* printerName) {
    std::wstring name(prefix);
    for (const wchar_t* p = printerName; p != nullptr && *p != 0; ++p) name += *p == L'\\' ? L'/' : *p;
    return name;
}

int32_t CheckLevelArguments(const wchar_t* printerName, DWORD level, DWORD* supportLevel, const void* record,
                            const DWORD* size) {
    if (printerName == nullptr || size == nullptr) return -50;
    if (*printerName == 0) return -51;
    if (level != 1) {
        if (supportLevel != nullptr) *supportLevel = 1;
        return -58;
    }
    (void)record;  // each query checks its record after its size
    return 0;
}

// ---- Window start and preferences --------------------------------------------------------------

int WINAPI PrDocumentProperties(LPCWSTR printer) {
    if (printer == nullptr || *printer == 0) return 0;
    const bool opened = !VantryRegistry::IsInitialized() && VantryRegistry::Initialize(1, printer) >= 0;
    // The printer's own guard: a name keeping the printer's backslashes could not be created.
    const std::wstring name = PrinterMutexName(L"Ulvex CallDocumentProperties /DP_", printer);
    int result = 0;
    {
        const kv::platform::UniqueHandle mutex(CreateMutexW(nullptr, TRUE, name.c_str()));
        if (mutex && GetLastError() != ERROR_ALREADY_EXISTS) {
            CallDocumentProperties(printer);  // the sheet of the printer's default settings
            ReleaseMutex(mutex.get());
            result = 1;
        }
    }
    if (opened) VantryRegistry::Close();
    return result;
}

int WINAPI PrIconInstall(LPCWSTR printer, LPCWSTR driver, LPCWSTR modelId) {
    const bool opened = !VantryRegistry::IsInitialized() && VantryRegistry::Initialize(2, driver) >= 0;
    // One tray-icon start-up at a time across processes. The holder only walks the driver's
    // printers (each at most three seconds of waiting), so the wait is for its end, not timed.
    if (const kv::platform::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, L"Ulvex StartCallingIcon /I")); mutex) {
        const DWORD waited = WaitForSingleObject(mutex.get(), INFINITE);
        if (waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED) {
            StartCallingIcon(printer, driver, modelId);
            ReleaseMutex(mutex.get());
        }
    }
    if (opened) VantryRegistry::Close();
    return 1;
}

// ---- Genuine cartridges --------------------------------------------------------------------

// The check exports themselves are in GenuineCheckExports.cpp.

namespace {

struct GenuineCall {
    const wchar_t* printer;
    BYTE** reply;
    DWORD* mask;
    int32_t result;
};

// The status read of the status getter, then the logo results of its reply as a bit mask.
unsigned __stdcall GenuineWorker(void* p) {
    auto* call = static_cast<GenuineCall*>(p);
    CGetPrinterStatus getter;
    const int32_t read = getter.ProcMain(call->printer, call->reply, nullptr);
    if (call->mask == nullptr) return 0;
    *call->mask = 0;
    if (read <= 0 || call->reply == nullptr || *call->reply == nullptr) return 0;
    if (CreatePrinterDependInfoManager(call->printer, nullptr) == nullptr) return 0;
    int32_t results[kCsicCartridgeMax];
    if (!CsicReplyLogoResults(call->printer, getter.Channel(), getter.ChannelMode(), *call->reply, read, results))
        return 0;
    call->result = CsicInkCount();
    *call->mask = CsicGenuineMask(results);
    return 0;
}

}  // namespace

int WINAPI PrGetGenuineCartridge(LPCWSTR printer, BYTE** reply, DWORD* mask) {
    if (mask != nullptr) *mask = 0;
    if (reply == nullptr) return 0;
    GenuineCall call{printer, reply, mask, 0};
    const kv::platform::UniqueHandle thread(
        reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, GenuineWorker, &call, 0, nullptr)));
    if (!thread) return kGpsNoThread;
    WaitForSingleObject(thread.get(), INFINITE);
    return call.result;
}

// ---- Pop-ups, promotion dialogs, URLs ----------------------------------------------------------

// PrSmrtTrelmoPopUp is in SmrtTrelmoPopUp.cpp, PrPackagePopUp in PackagePopUpExport.cpp.

// One function under two names (the .def file exports PrGoNordaUrlFreeForDriver as this one).
void WINAPI PrGoNordaUrlFree(wchar_t* url) { std::free(url); }


// The status module's entry point, its table-value exports and the making of the table manager
// for a printer named by a caller that has not identified one.
#include "driver/statusmonitor/interface/TellvaneApi.h"
#include "driver/statusmonitor/interface/TellvaneExports.h"

#include "driver/statusmonitor/acquisition/FaultGuard.h"
#include "driver/statusmonitor/interface/PrinterDependInfoManager.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"

#include <winspool.h>

#include <mutex>
#include <vector>

namespace {

// Held through the whole check-and-make in CreatePrinterDependInfoManager, printer and registry
// queries included, so two threads arriving together cannot both make a manager: the second finds
// the pointer the first one stored.
std::mutex g_createLock;

// With a handle the name comes from the printer's level 2 information and printerName is not
// looked at; without one it comes from GetPrinterDriverName. Failure on either path gives an empty
// name, which the caller turns into no manager.
CStmString DriverOfPrinter(const wchar_t* printerName, HANDLE printer) {
    if (printer != nullptr) {
        DWORD needed = 0;
        // This call passes no buffer, so it is expected to fail and only report the bytes needed;
        // zero means no size came back and nothing can be read.
        GetPrinterW(printer, 2, nullptr, 0, &needed);
        if (needed == 0) return CStmString();
        std::vector<BYTE> info(needed);
        if (!GetPrinterW(printer, 2, info.data(), needed, &needed)) return CStmString();
        const auto* p2 = reinterpret_cast<const PRINTER_INFO_2W*>(info.data());
        return CStmString(p2->pDriverName != nullptr ? p2->pDriverName : L"");
    }
    wchar_t driver[MAX_PATH] = {};
    if (printerName == nullptr || !GetPrinterDriverName(printerName, driver, MAX_PATH)) return CStmString();
    return CStmString(driver);
}

// No printer is named here, so a manager comes only from one already made or from the module path
// in force. Otherwise the defaults answer, and since that outcome is not stored, a later call
// tries again.
const CPrinterDependTables& Tables() {
    static const CPrinterDependTables kDefaults;
    const CPrinterDependInfoManager* manager = CreatePrinterDependInfoManager(nullptr, nullptr);
    return manager != nullptr ? manager->Tables() : kDefaults;
}

}  // namespace

CPrinterDependInfoManager* CreatePrinterDependInfoManager(const wchar_t* printerName, HANDLE printer) {
    CTellvaneApp& app = TellvaneApp();
    std::lock_guard<std::mutex> lock(g_createLock);
    // Once a manager is set, both arguments are ignored and a caller naming a different printer
    // gets the same tables; ServesOtherPrinter is the separate check for that.
    if (app.m_pPrinterDependInfoManager != nullptr) return app.m_pPrinterDependInfoManager;
    CStmString path = app.m_BaseInfo.BmpResName();
    if (path.IsEmpty() && printerName != nullptr && *printerName != 0) {
        const CStmString driver = DriverOfPrinter(printerName, printer);
        if (driver.IsEmpty()) return nullptr;
        CDatReader reader;
        const CStmString key = CStmString(kStmDriverKeyPrefix) + driver;
        const CStmString model = printer != nullptr ? reader.GetPrivateRegStringByHandle(printer, printerName, key, L"ModelID")
                                                    : reader.GetPrivateRegString(printerName, key, L"ModelID");
        wchar_t module[MAX_PATH] = {};
        const BOOL found = printer != nullptr ? GetBmpDllPathByHandle(printer, module, MAX_PATH, driver, model, printerName)
                                              : GetBmpDllPath(module, MAX_PATH, driver, model, printerName);
        if (!found) return nullptr;
        path = module;
    }
    if (path.IsEmpty()) return nullptr;
    // A null result leaves the pointer null, so the next call goes through the search again.
    app.m_pPrinterDependInfoManager = GetPrinterDependInfoManager(path);
    return app.m_pPrinterDependInfoManager;
}

// Answers false while the information is incomplete, when the caller gives no name or when none is
// held. Case is ignored, so "Office" and "OFFICE" count as the same printer.
bool ServesOtherPrinter(const wchar_t* printer) {
    const CBaseInfo& info = TellvaneApp().m_BaseInfo;
    const CStmString& fixed = info.PrinterName();
    return info.IsEnablePrnInfo() == 1 && printer != nullptr && *printer != 0 && !fixed.IsEmpty() &&
           _wcsicmp(fixed, printer) != 0;
}

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
        TellvaneApp().m_hInstance = instance;
    }
    // Nothing is freed or joined at DLL_PROCESS_DETACH: the application object lives with the
    // process. Unloaded by FreeLibrary (not at process exit), the module takes its exception
    // handler out: the process goes on and its exceptions must not reach this module's code.
    if (reason == DLL_PROCESS_DETACH && reserved == nullptr) RemoveFaultGuard();
    return TRUE;
}

// ---- Table values ----------------------------------------------------------------------------

int WINAPI GetPrinterTypeID() { return Tables().printerTypeId; }
int WINAPI GetCountryID() { return Tables().countryId; }
int WINAPI GetInkGrayOut() { return Tables().inkGrayOut; }
int WINAPI GetPrinterModel() { return Tables().printerModel; }
// Either pointer may be null when the caller wants only the other number.
int WINAPI GetInkSelectNumber(int32_t* first, int32_t* second) {
    const CPrinterDependTables& tables = Tables();
    if (first != nullptr) *first = tables.inkSelectNumber[0];
    if (second != nullptr) *second = tables.inkSelectNumber[1];
    return 1;
}

int WINAPI PrTrelmoPopUp(LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR, LPCWSTR) { return 1; }

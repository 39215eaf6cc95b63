// PrStartPreference: the monitoring preferences of one printer on the caller's thread, until
// they close; PrTrelmSameDrvs: ordering for every printer of a driver.
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/ordering/EntryIconDlg.h"
#include "driver/statusmonitor/ordering/PrintNotifyDlg.h"
#include "driver/statusmonitor/ordering/TrayIconEntry.h"
#include "driver/statusmonitor/ordering/SameDriverOrder.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "platform/handles.h"

#include <ctime>
#include "driver/statusmonitor/ordering/StmEnvDlg.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"
#include "driver/statusmonitor/utilities/DisableStmFunc.h"
#include "driver/statusmonitor/utilities/StmTrace.h"

int WINAPI PrStartPreference(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId, LPCWSTR profile,
                             LPCWSTR resourcePath) {
    CStmTrace trace(L"PrStartPreference");
    CTellvaneApp& app = TellvaneApp();
    const int set = app.m_BaseInfo.SetPrinterInformation(printer, driver, port, modelId, nullptr, nullptr, nullptr);
    if (printer != nullptr && *printer != 0 && GetStmSettingFromPrinter(printer) != 0) {
        trace.Trace(L"func = PrStartPreference, Stm is Invalid.\n");
        return 1;
    }
    if (set < 0) return 1;
    // Without the caller's files, the printer information's own (never an empty module path).
    const CStmString dat = profile != nullptr && *profile != 0 ? CStmString(profile) : app.m_BaseInfo.ProfileName();
    const CStmString ui =
        resourcePath != nullptr && *resourcePath != 0 ? CStmString(resourcePath) : app.m_BaseInfo.UiResourcePath();
    return StatusMonitorSetting(printer, driver, port, modelId, dat, ui);
}

int WINAPI PrTrelmSameDrvs(LPCWSTR driver, LPCWSTR modelId, LPCWSTR mode) {
    CStmTrace trace(L"PrTrelmSameDrvs");
    trace.Trace(L"PrTrelmSameDrvs\n");
    // The layer is closed again only when this call opened it.
    const bool opened = !VantryRegistry::IsInitialized() && VantryRegistry::Initialize(2, driver) >= 0;
    ExecuteInkOrderWithSameDrivers(driver, modelId, mode);
    if (opened) VantryRegistry::Close();
    return 1;
}

int WINAPI PrPrintNotifyDlg(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId) {
    CStmTrace trace(L"PrPrintNotifyDlg");
    CTellvaneApp& app = TellvaneApp();
    if (app.m_BaseInfo.SetPrinterInformation(printer, driver, port, modelId, nullptr, nullptr, nullptr) < 0) return -1;
    kv::platform::UniqueModule ui(LoadLibraryExW(app.m_BaseInfo.UiResourcePath(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!ui) return -1;
    const HMODULE previous = app.SetResourceModule(ui.get());
    kv::platform::UniqueModule pictures(LoadLibraryExW(app.m_BaseInfo.BmpResName(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    int result = -1;
    CStmRegKey key;
    kv::platform::UniqueHandle mutex;  // the dialog's mutex, made by its CreateMutex for this call to close
    if (!pictures || !key.Open(HKEY_CURRENT_USER, app.m_BaseInfo.CurrentUserKey(), KEY_READ | KEY_SET_VALUE)) {
        result = -1;
    } else if (CPrintNotifyDlg::CreateMutex(printer, mutex.put()) != 1) {
        trace.Trace(L"Error CreateMutex(muiti execute error)\n");
    } else {
        CPrintNotifyDlg dialog(printer, static_cast<int64_t>(std::time(nullptr)));
        dialog.m_hResource = ui.get();
        const INT_PTR end = dialog.DoModal();
        trace.Trace(end == IDCLOSE ? L"PrintNotifyDlg ID = IDCLOSE\n" : L"PrintNotifyDlg ID = Cancel\n");
        ReleaseMutex(mutex.get());
        mutex.reset();
        result = 0;
    }
    app.SetResourceModule(previous);
    return result;
}

int WINAPI PrEntryIconDlg(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId) {
    CStmTrace trace(L"PrEntryIconDlg");
    CTellvaneApp& app = TellvaneApp();
    if (app.m_BaseInfo.SetPrinterInformation(printer, driver, port, modelId, nullptr, nullptr, nullptr) < 0) return -1;
    CStmUsageLog log;
    kv::platform::UniqueModule ui(LoadLibraryExW(app.m_BaseInfo.UiResourcePath(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!ui) {
        log.WriteStmLogFile();
        return -1;
    }
    const HMODULE previous = app.SetResourceModule(ui.get());
    kv::platform::UniqueModule pictures(LoadLibraryExW(app.m_BaseInfo.BmpResName(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    int result = -1;
    CStmRegKey key;
    kv::platform::UniqueHandle mutex;  // the dialog's mutex, made by its CreateMutex for this call to close
    if (!pictures || !key.Open(HKEY_CURRENT_USER, app.m_BaseInfo.CurrentUserKey(), KEY_READ | KEY_SET_VALUE)) {
        result = -1;
    } else if (CEntryIconDlg::CreateMutex(printer, mutex.put()) != 1) {
        trace.Trace(L"Error CreateMutex(muiti execute error)\n");
    } else {
        CEntryIconDlg dialog(printer, pictures.get(), nullptr);
        dialog.m_hResource = ui.get();
        if (dialog.DoModal() == IDOK) {
            SetTrayIconRunEntry(1, printer, driver, port, modelId);
            LaunchTrayIcon(1, printer, driver, port, modelId);
            log.Increment(2, 20, printer);
        } else {
            trace.Trace(L"EntryDlg ID = Cancel\n");
            key.SetDWORD(L"TrayIconEnable", 0);
            log.Increment(2, 21, printer);
        }
        ReleaseMutex(mutex.get());
        mutex.reset();
        result = 0;
    }
    app.SetResourceModule(previous);
    log.WriteStmLogFile();
    return result;
}

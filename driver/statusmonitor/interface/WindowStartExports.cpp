// PrStartView: the status window of one printer on the caller's thread, until it closes.
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/interface/StmContext.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/DisableStmFunc.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/window/StatusWindow.h"

#include <cwchar>
#include <memory>

int WINAPI PrStartView(int viewType, LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId, LPCWSTR profile,
                       LPCWSTR resourcePath, const BYTE* block, DWORD blockSize) {
    CStmTrace trace(L"PrStartView");
    if (printer != nullptr && *printer != 0 && GetStmSettingFromPrinter(printer) != 0) {
        trace.Trace(L"func = PrStartView, Stm is Invalid.\n");
        return 1;
    }
    CTellvaneApp& app = TellvaneApp();
    int32_t created = 0;
    if (app.m_BaseInfo.SetPrinterInformation(printer, driver, port, modelId, profile, resourcePath, &created) < 0) return 1;
    app.ReadProfileValue(modelId, profile);
    if (resourcePath == nullptr || *resourcePath == 0) return 1;
    HMODULE ui = LoadLibraryExW(resourcePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (ui == nullptr) return 1;
    app.SetResourceModule(ui);
    StmSetResourceModule(ui);
    app.FillContext(StmContext());
    StmContext().uiResourceModule = ui;
    CStmString period;
    period.LoadString(1340, ui);
    const long seconds = std::wcstol(period.c_str(), nullptr, 10);
    DefaultAlertPeriod() = seconds > 60 || seconds < 2 ? 10 : static_cast<int32_t>(seconds);
    HMODULE bitmap = nullptr;
    if (!app.m_BaseInfo.BmpResName().IsEmpty()) {
        bitmap = LoadLibraryExW(app.m_BaseInfo.BmpResName().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        if (bitmap != nullptr) app.m_hBitmap = bitmap;
    }
    // The first-run promotion and the tray icon's entry dialog are started by the launcher's
    // programs; the window itself:
    int result = 0;
    {
        auto window = std::make_unique<CDetail>();
        RunningStatusWindow() = window.get();
        const bool keepBlock = viewType == STM_DLGTYPE_PROGRESS && block != nullptr && blockSize >= 4;
        window->DoModal(printer, port, modelId, profile, 0, viewType, keepBlock ? block : nullptr,
                        keepBlock ? blockSize : 0, ui);
        RunningStatusWindow() = nullptr;
    }
    StmContext().uiResourceModule = nullptr;
    StmSetResourceModule(nullptr);
    app.m_hResource = nullptr;
    FreeLibrary(ui);
    if (bitmap != nullptr) {
        app.m_hBitmap = nullptr;
        FreeLibrary(bitmap);
    }
    trace.Trace(L"PrStartView() Exit\n");
    return result;
}

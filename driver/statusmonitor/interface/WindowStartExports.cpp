// PrStartView: the status window of one printer on the caller's thread, until it closes.
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/StmContext.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/TellvaneExports.h"
#include "driver/statusmonitor/ordering/EntryIconDlg.h"
#include "driver/statusmonitor/ordering/TrayIconEntry.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/utilities/DisableStmFunc.h"
#include "driver/statusmonitor/utilities/StmParam.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"
#include "driver/statusmonitor/window/StatusWindow.h"
#include "platform/system_state.h"
#include "platform/handles.h"

#include <cwchar>
#include <memory>
#include <string>

namespace {

constexpr DWORD kMissing = 0xFFFFFFFF;
constexpr wchar_t kRunKey[] = L"software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The status-window launcher of the driver; empty when it is not there.
std::wstring LauncherPath(const wchar_t* driver, const wchar_t* model, const wchar_t* printer) {
    wchar_t path[MAX_PATH] = {};
    if (!GetDriverFilePath(path, kStmViewProgramValue, kStmViewProgramDefault, driver, model, printer)) return {};
    return path;
}

// Writes the launcher's parameter file (the request line, then the printer) and starts the
// launcher with it, not waiting; the file is deleted when the start fails. False then.
bool StartLauncherWith(const std::wstring& launcher, const wchar_t* request, const wchar_t* printer,
                       const wchar_t* paramTrace) {
    const std::wstring name = printer != nullptr ? printer : L"";
    const std::wstring text = std::wstring(request) + L"\n/P" + std::to_wstring(name.size()) + L" \"" + name + L"\"";
    CTempFile file;
    DWORD written = 0;
    if (!file.Write(text.c_str(), static_cast<DWORD>((text.size() + 1) * sizeof(wchar_t)), &written) || file.Name() == nullptr)
        return false;
    file.CloseHandle();
    // The launcher's path quoted, so a folder with blanks starts the program it names.
    const std::wstring command = L"\"" + launcher + L"\" /FU \"" + file.Name() + L"\"";
    if (paramTrace != nullptr) {
        CStmTrace trace(L"PrStartView");
        trace.Trace(paramTrace, command.c_str());
    }
    if (!StartProcess(command.c_str())) {
        file.Delete();
        file.FreeName();
        return false;
    }
    file.FreeName();  // the launcher reads and deletes it
    return true;
}

// Connected to the internet: asked a second time when the first answer is no.
bool ConnectedToInternet() { return kv::platform::InternetConnected() || kv::platform::InternetConnected(); }

// The first run of a printer with the promotion: its first-start values, then (while the
// promotion waits for an answer and the computer is online) the launcher's promotion dialog.
void StartFirstPromotion(const wchar_t* printer, const wchar_t* driver, const wchar_t* model, const wchar_t* profile) {
    CStmTrace trace(L"PrStartView");
    if (!HasIoUrlKey(driver)) return;
    const int setting = GetPromotionDlgSetting(model, profile);
    if (setting == 1) {
        wchar_t path[MAX_PATH] = {};
        CStmRegKey target;
        if (printer == nullptr || GetTargetPrnKey(printer, false, path, MAX_PATH) != 0) {
            trace.Trace(L"ERROR : GetTargetPrnKey Not Found!!\n");
        } else if (target.Open(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS) &&
                   target.GetDWORD(L"First_time_start", kMissing) == kMissing) {
            target.SetDWORD(L"First_time_start", 1);
            target.SetDWORD(L"SO_GetBanner", 1);
            const bool opened = !VantryRegistry::IsInitialized() && VantryRegistry::Initialize(1, printer) >= 0;
            {
                CVantryRegKey consent;
                if (!consent.Open(kStmUsageKey, KEY_READ)) {
                    CVantryRegKey made;
                    if (made.Create(kStmUsageKey, KEY_ALL_ACCESS)) made.SetAccept(0);
                }
            }
            if (opened) VantryRegistry::Close();
        }
    }
    if (setting == 0 || GetPromotionBannerFlags(printer) != 2 || !ConnectedToInternet()) return;
    const std::wstring launcher = LauncherPath(driver, model, printer);
    if (launcher.empty()) return;
    if (!StartLauncherWith(launcher, L"/PR", printer, nullptr)) trace.Trace(L"Kick Error First Promotion dialog\n");
}

// The tray icon's entry dialog, offered by the launcher while the printer's tray icon is on and
// its start entry is missing.
void StartEntryIconOffer(const CStmString& targetKey, const wchar_t* printer, const wchar_t* driver, const wchar_t* model) {
    CStmTrace trace(L"PrStartView");
    CStmRegKey target;
    if (targetKey.IsEmpty() || !target.Open(HKEY_CURRENT_USER, targetKey.c_str(), KEY_READ) ||
        target.GetDWORD(L"TrayIconEnable", 0) == 0)
        return;
    target.Close();
    CStmRegKey run;
    if (run.Open(HKEY_CURRENT_USER, kRunKey, KEY_READ)) {
        const std::wstring name = TrayRunValueName(targetKey.c_str());
        if (!run.GetString(name.c_str(), L"").IsEmpty()) return;
        if (printer != nullptr && !run.GetString(printer, L"").IsEmpty()) return;
    }
    const std::wstring launcher = LauncherPath(driver, model, printer);
    if (launcher.empty() || CEntryIconDlg::MultiEntryIconDlgCheck(printer)) return;
    if (!StartLauncherWith(launcher, L"/TD", printer, L"Entry icon param : %s\n"))
        trace.Trace(L"Kick Error Entry icon dialog\n");
}

}  // namespace

int WINAPI PrStartView(int viewType, LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId, LPCWSTR profile,
                       LPCWSTR resourcePath, const BYTE* block, DWORD blockSize) {
    CStmTrace trace(L"PrStartView");
    if (printer != nullptr && *printer != 0 && GetStmSettingFromPrinter(printer) != 0) {
        trace.Trace(L"func = PrStartView, Stm is Invalid.\n");
        return 1;
    }
    CTellvaneApp& app = TellvaneApp();
    if (ServesOtherPrinter(printer)) {
        // The window would read and write the served printer's keys and profile for this one.
        trace.Trace(L"PrStartView : another printer is served by this module\n");
        return 1;
    }
    int32_t created = 0;
    if (app.m_BaseInfo.SetPrinterInformation(printer, driver, port, modelId, profile, resourcePath, &created) < 0) return 1;
    app.ReadProfileValue(modelId, profile);
    if (resourcePath == nullptr || *resourcePath == 0) return 1;
    kv::platform::UniqueModule uiModule(LoadLibraryExW(resourcePath, nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!uiModule) return 1;
    const HMODULE ui = uiModule.get();  // lent to the application and the context until the window ends
    app.SetResourceModule(ui);
    StmSetResourceModule(ui);
    app.FillContext(StmContext());
    StmContext().uiResourceModule = ui;
    CStmString period;
    period.LoadString(1340, ui);
    const long seconds = std::wcstol(period.c_str(), nullptr, 10);
    DefaultAlertPeriod() = seconds > 60 || seconds < 2 ? 10 : static_cast<int32_t>(seconds);
    kv::platform::UniqueModule bitmap;
    if (!app.m_BaseInfo.BmpResName().IsEmpty()) {
        bitmap.reset(LoadLibraryExW(app.m_BaseInfo.BmpResName().c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        if (bitmap) app.m_hBitmap = bitmap.get();
    }
    // The launcher's first-run promotion and the tray icon's entry offer; then the window.
    StartFirstPromotion(printer, driver, modelId, app.m_BaseInfo.ProfileName());
    StartEntryIconOffer(app.m_BaseInfo.CurrentUserKey(), printer, driver, modelId);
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
    uiModule.reset();
    if (bitmap) {
        app.m_hBitmap = nullptr;
        bitmap.reset();
    }
    trace.Trace(L"PrStartView() Exit\n");
    return result;
}

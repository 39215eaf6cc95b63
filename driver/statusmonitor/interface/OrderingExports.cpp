// The ordering pop-up of the maintenance box (the driver's ordering library) and the
// ink-purchase messages: the message box of the texts the caller's module holds, shown when the
// model's profile asks for it.
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/TellvaneExports.h"
#include "driver/statusmonitor/ordering/InkOrder.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "platform/handles.h"

#include <cwchar>

namespace {

using PFN_FY11MaintenancePopUp = int(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*, const wchar_t*);
using PFN_FY09MaintenancePopUp = int(WINAPI*)(const wchar_t*, const wchar_t*, const wchar_t*);

// The ordering library the driver names, from the driver's install folder only.
kv::platform::UniqueModule LoadOrderingLibrary(const CBaseInfo& info) {
    CStmTrace trace(L"LoadOrderingLibrary");
    CDatReader reader;
    const CStmString key = CStmString(kStmDriverKeyPrefix) + info.DriverName();
    const CStmString name = reader.GetPrivateRegString(info.PrinterName(), key, L"SMRT_TRELMO");
    if (name.IsEmpty() || std::wcspbrk(name, L"\\/:") != nullptr) return {};
    CStmString path = info.InstallPath();
    if (path.IsEmpty()) return {};
    if (path.c_str()[path.GetLength() - 1] != L'\\') path += L"\\";
    path += name;
    kv::platform::UniqueModule module(LoadLibraryExW(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
    trace.Trace(L"%s : %d\n", path.c_str(), module ? 0 : static_cast<int>(GetLastError()));
    return module;
}

// Steps shared by the purchase messages: the model, the data file, whether to show. False when
// an argument or the model is missing (the caller answers IDOK).
struct BuyInk {
    CStmString model, dat;
    bool show = true;
    int language = 0;
    bool Prepare(HMODULE texts, const wchar_t* printer) {
        CStmTrace trace(L"PrBuyInkMsgDlg");
        if (printer != nullptr) model = ReadModelName(printer);
        if (texts == nullptr || printer == nullptr || model.IsEmpty()) {
            trace.Trace(L"parameter error\n");
            return false;
        }
        // The module's printer information serves only its own printer: another printer's
        // profile is looked up for that printer.
        const CBaseInfo& info = TellvaneApp().m_BaseInfo;
        if (_wcsicmp(info.PrinterName(), printer) == 0) dat = info.ProfileName();
        if (dat.IsEmpty()) {
            wchar_t driver[MAX_PATH] = {}, path[MAX_PATH] = {};
            if (GetPrinterDriverName(printer, driver, MAX_PATH) && GetProfilePath(path, driver, model, printer)) dat = path;
        }
        trace.Trace(L"DatPath = %s\n", dat.c_str());
        if (dat.IsEmpty()) return true;
        show = GetPrivateProfileIntW(model, L"BuyInkMsgDlg", 1, dat) == 1;
        const CTellvaneApp& app = TellvaneApp();
        const CStmString& region = !app.m_strREGION.IsEmpty() ? app.m_strREGION : app.m_strRID;
        if (app.m_nModelYear >= 12 && !region.IsEmpty()) {
            CStmString section;
            section.Format(L"%s:%s", model.c_str(), region.c_str());
            language = static_cast<int>(GetPrivateProfileIntW(section, L"Language", 0, dat));
        }
        if (language == 0) language = static_cast<int>(GetPrivateProfileIntW(model, L"Language", 0, dat));
        return true;
    }
};

CStmString Text(HMODULE module, UINT id) {
    CStmString text;
    text.LoadString(id, module);
    return text;
}

INT_PTR BuyInkMsgDlgSub(HWND parent, HMODULE texts, const wchar_t* printer) {
    CStmTrace trace(L"PrBuyInkMsgDlgSub");
    BuyInk buy;
    if (!buy.Prepare(texts, printer)) return IDOK;
    if (!buy.show) return IDOK;
    const CStmString message = Text(texts, buy.language == 4 ? 31088 : 31080);
    CStmString caption = Text(texts, 31090);
    if (caption.IsEmpty()) caption = L"Online Ink Purchase Utility";
    const int answer = StmMessageBox(parent, message, caption, MB_OKCANCEL | MB_ICONINFORMATION);
    trace.Trace(L"Buy Norda ink : %d\n", answer);
    return answer;
}

INT_PTR BuyInkMsgDlgSubEx(HWND parent, HMODULE texts, const wchar_t* printer, int mode) {
    CStmTrace trace(L"PrBuyInkMsgDlgSubEx");
    BuyInk buy;
    if (!buy.Prepare(texts, printer)) return IDOK;
    if (!buy.show) return IDOK;
    const CStmString message = Text(texts, 31089);
    const CStmString caption = mode == 1 ? Text(texts, 31091) : CStmString();
    if (mode == 1) trace.Trace(L"SendMobilePhoeMsg = %s\n", caption.c_str());
    const int answer = StmMessageBox(parent, message, caption, MB_OKCANCEL | MB_ICONINFORMATION);
    trace.Trace(L"Buy Norda ink Ex : %d\n", answer);
    return answer;
}

}  // namespace

INT_PTR WINAPI PrMaintenancePopUpFY11(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId, LPCWSTR banner) {
    CStmTrace trace(L"PrMaintenancePopUpFY11");
    CBaseInfo& info = TellvaneApp().m_BaseInfo;
    if (ServesOtherPrinter(printer)) return 1;
    if (info.SetPrinterInformation(printer, driver, port, modelId, nullptr, nullptr, nullptr) < 0) return 1;
    if (!HasIoUrlKey(info.DriverName())) {
        trace.Trace(L"IO_URL Not Found!!\n");
        return 1;
    }
    const kv::platform::UniqueModule library = LoadOrderingLibrary(info);
    if (!library) return 1;
    const auto popup = reinterpret_cast<PFN_FY11MaintenancePopUp>(
        reinterpret_cast<void*>(GetProcAddress(library.get(), "FY11TrelmoMaintenancePopUpW")));
    if (popup != nullptr) {
        const int result = popup(info.PrinterName(), info.BmpResName(), info.UiResourcePath(), banner);
        trace.Trace(L"result %d\n", result);
    }
    return 1;
}

std::wstring MaintenancePopUpMutexName(const wchar_t* targetKeyPath, const wchar_t* programPath) {
    std::wstring key(targetKeyPath != nullptr ? targetKeyPath : L"");
    key = key.substr(key.find_last_of(L'\\') == std::wstring::npos ? 0 : key.find_last_of(L'\\') + 1);
    std::wstring program(programPath != nullptr ? programPath : L"");
    program = program.substr(program.find_last_of(L"\\/") == std::wstring::npos ? 0 : program.find_last_of(L"\\/") + 1);
    return L"/KEY " + key + L"/MOD " + program;
}

INT_PTR WINAPI PrMaintenancePopUp(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId) {
    CStmTrace trace(L"PrMaintenancePopUp");
    wchar_t target[MAX_PATH] = {};
    if (printer == nullptr || GetTargetPrnKey(printer, false, target, MAX_PATH) != 0) {
        trace.Trace(L"ERROR : GetTargetPrnKey Not Found!!\n");
        return 1;
    }
    // One maintenance offer per printer and calling program.
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    const std::wstring name = MaintenancePopUpMutexName(target, program);
    if (kv::platform::UniqueHandle(OpenMutexW(SYNCHRONIZE, FALSE, name.c_str()))) return 1;
    const kv::platform::UniqueHandle mutex(CreateMutexW(nullptr, FALSE, name.c_str()));
    if (!mutex) return 1;
    const bool opened = !VantryRegistry::IsInitialized() && VantryRegistry::Initialize(1, printer) >= 0;
    CBaseInfo& info = TellvaneApp().m_BaseInfo;
    if (!ServesOtherPrinter(printer) &&
        info.SetPrinterInformation(printer, driver, port, modelId, nullptr, nullptr, nullptr) >= 0) {
        if (!HasIoUrlKey(info.DriverName())) {
            trace.Trace(L"IO_URL Not Found!!\n");
        } else if (const kv::platform::UniqueModule library = LoadOrderingLibrary(info)) {
            const auto popup = reinterpret_cast<PFN_FY09MaintenancePopUp>(
                reinterpret_cast<void*>(GetProcAddress(library.get(), "FY09TrelmoMaintenancePopUpW")));
            if (popup != nullptr) {
                const int result = popup(info.PrinterName(), info.BmpResName(), info.UiResourcePath());
                trace.Trace(L"result %d\n", result);
                CMainteOrder order(info.PrinterName(), info.DriverName(), info.ModelId(), info.PortName());
                order.SetMainteDisableState(info.CurrentUserKey(), result == 1 ? 1 : 0);
            }
        }
    }
    if (opened) VantryRegistry::Close();
    ReleaseMutex(mutex.get());
    trace.Trace(L"PrMaintenancePopUp() Exit\n");
    return 1;
}

INT_PTR WINAPI PrBuyInkMsgDlg(HMODULE texts, LPCWSTR printer) { return BuyInkMsgDlgSub(nullptr, texts, printer); }
INT_PTR WINAPI PrBuyInkMsgDlg2(HWND parent, HMODULE texts, LPCWSTR printer) {
    return BuyInkMsgDlgSub(parent, texts, printer);
}
INT_PTR WINAPI PrBuyInkMsgDlgEx(HMODULE texts, LPCWSTR printer, int mode) {
    return BuyInkMsgDlgSubEx(nullptr, texts, printer, mode);
}
INT_PTR WINAPI PrBuyInkMsgDlg2Ex(HWND parent, HMODULE texts, LPCWSTR printer, int mode) {
    return BuyInkMsgDlgSubEx(parent, texts, printer, mode);
}

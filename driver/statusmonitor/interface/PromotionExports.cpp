// The promotion queries: whether the printer's user accepted the offers, whether the dialog may
// be offered again, the first-start defaults, the state without any answer; and the driver's
// region and support-address lookups (16.114) beside them. Values live in the printer's target
// key under HKEY_CURRENT_USER; the usage consent under HKEY_LOCAL_MACHINE through the usage-data
// registry layer.
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/TellvaneExports.h"
#include "driver/statusmonitor/ordering/OrderingRules.h"
#include "driver/statusmonitor/ordering/PromoDlg.h"
#include "driver/statusmonitor/utilities/DisableStmFunc.h"
#include "driver/statusmonitor/utilities/UsageLog.h"
#include "platform/handles.h"
#include "platform/launcher.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/Lmw.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"

#include <cwchar>

namespace {

// Default passed to GetDWORD so that an absent value can be told from a stored 0 or 1. For
// SO_GetBanner 1 is accepted and 0 declined; kMissing means no answer has been stored yet. A
// stored 0xFFFFFFFF would read as absent too.
constexpr DWORD kMissing = 0xFFFFFFFF;
constexpr wchar_t kConsentKey[] = L"SOFTWARE\\Norda\\UsageInformation";

// The printer information of the query exports: model name, driver, profile; the model's
// profile values read. False without a model name.
struct PromotionPrinter {
    CStmString model, driver, profile;
    // Only a missing model name makes this fail. The driver and profile may stay empty after a
    // true return, so callers must not take them as found.
    bool Read(const wchar_t* printer) {
        CStmTrace trace(L"PromotionPrinter::Read");
        model = ReadModelName(printer);
        trace.Trace(L"ModelID = %s\n", model.c_str());
        if (model.IsEmpty()) {
            trace.Trace(L"parameter error\n");
            return false;
        }
        wchar_t d[MAX_PATH] = {}, port[MAX_PATH] = {};
        GetPrinterDriverAndPort(printer, d, MAX_PATH, port, MAX_PATH);
        driver = d;
        trace.Trace(L"Driver = %s\n", d);
        trace.Trace(L"Port = %s\n", port);
        wchar_t path[MAX_PATH] = {};
        if (GetProfilePath(path, d, model, printer)) profile = path;
        trace.Trace(L"DatPath = %s\n", profile.c_str());
        // Works on the process-wide application object, not on this struct. The callers ask
        // GetPromotionDlgSetting only after this has run, and it runs with an empty profile path
        // as well.
        TellvaneApp().ReadProfileValue(model, profile);
        return true;
    }
};

// The printer's target key (local list), opened with full access.
bool OpenTarget(const wchar_t* printer, CStmRegKey& key) {
    wchar_t path[MAX_PATH] = {};
    if (GetTargetPrnKey(printer, false, path, MAX_PATH) != 0) {
        CStmTrace trace(L"OpenTarget");
        trace.Trace(L"ERROR : GetTargetPrnKey Not Found!!\n");
        return false;
    }
    // Full access is needed because some callers write the defaults and answers through this key.
    // The pure queries share it, so a user without write access gets 0 from them even where the
    // values exist.
    return key.Open(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
}

// The shell open of an offer's address (only a web address; through the launcher).
bool OpenWebAddress(const wchar_t* address) {
    // Checked before the launch, because the shell verb "open" on a plain file path would start
    // that file instead of showing a page.
    if (!IsOpenableWebAddress(address)) return false;
    kv::platform::LaunchRequest request;
    request.verb = L"open";
    request.file = address;
    DWORD error = 0;
    kv::platform::Launch(request, &error);
    // Success is judged by the error value alone; what Launch returns is not used.
    return error == 0;
}

// kMissing gives false, so an absent SO_ShowPromotionDlg never counts as an answer.
bool AnsweredOrDeclined(DWORD shown) { return shown == 0 || shown == 1; }

// The usage consent key made with Accept 0 when it does not exist (an existing one is kept).
void CreateConsentKey(const wchar_t* driver) {
    // True only when this call itself started the registry layer. The dialog functions have
    // normally started it before they come here, and closing it then would take it away from under
    // their later WriteAccept.
    const bool opened = !VantryRegistry::IsInitialized() && VantryRegistry::Initialize(2, driver) >= 0;
    {
        // The inner block destroys both key objects before the layer is closed below.
        CVantryRegKey consent;
        if (!consent.Open(kConsentKey, KEY_READ)) {
            CVantryRegKey made;
            if (made.Create(kConsentKey, KEY_ALL_ACCESS)) made.SetAccept(0);
        }
    }
    if (opened) VantryRegistry::Close();
}

}  // namespace

// Answers 1 only for a stored decline with a stored SO_ShowPromotionDlg; every failure gives 0,
// the same as "do not offer again".
int WINAPI PrIsRetryPromotion(LPCWSTR printer) {
    CStmTrace trace(L"PrIsRetryPromotion");
    if (printer == nullptr) return 0;
    trace.Trace(L"lpszPrinterName = %s\n", printer);
    PromotionPrinter info;
    if (!info.Read(printer)) return 0;
    const int setting = GetPromotionDlgSetting(info.model, info.profile);
    CStmRegKey key;
    if (!OpenTarget(printer, key)) return 0;
    const DWORD banner = key.GetDWORD(L"SO_GetBanner", kMissing);
    const DWORD shown = key.GetDWORD(L"SO_ShowPromotionDlg", kMissing);
    // With banner 0 and shown 0, setting 2 gives 1 but setting 1 gives 0. Under setting 1 only a
    // stored value other than 0 and 1 can still lead to 1.
    return banner == 0 && shown != kMissing && !(setting == 1 && AnsweredOrDeclined(shown)) ? 1 : 0;
}

// Needs neither model nor profile: two registry values decide. A printer whose key cannot be
// opened is reported as not accepted.
int WINAPI PrIsAcceptPromotion(LPCWSTR printer) {
    CStmTrace trace(L"PrIsAcceptPromotion");
    if (printer == nullptr) return 0;
    trace.Trace(L"lpszPrinterName = %s\n", printer);
    CStmRegKey key;
    if (!OpenTarget(printer, key)) return 0;
    return key.GetDWORD(L"SO_GetBanner", kMissing) == 1 && AnsweredOrDeclined(key.GetDWORD(L"SO_ShowPromotionDlg", kMissing))
               ? 1
               : 0;
}

// Unlike PrIsAcceptPromotion this can write. With setting 1 it answers 1 whatever was stored,
// filling in the defaults on the way; with other settings it applies the same test as
// PrIsAcceptPromotion and changes nothing.
int WINAPI PrIsAcceptPromotion2(LPCWSTR printer, int kind) {
    CStmTrace trace(L"PrIsAcceptPromotion2");
    trace.Trace(L"iKind = %d\n", kind);
    if (printer == nullptr) return 0;
    trace.Trace(L"lpszPrinterName = %s\n", printer);
    CStmRegKey key;
    if (!OpenTarget(printer, key)) return 0;
    // Both values are read before any default is written, so the tests below see the state the
    // call found and not its own writes.
    const DWORD banner = key.GetDWORD(L"SO_GetBanner", kMissing);
    const DWORD shown = key.GetDWORD(L"SO_ShowPromotionDlg", kMissing);
    PromotionPrinter info;
    if (!info.Read(printer)) return 0;
    const int setting = GetPromotionDlgSetting(info.model, info.profile);
    if (setting != 1) return banner == 1 && AnsweredOrDeclined(shown) ? 1 : 0;
    // Leaves before the defaults, so an accepted printer asked with kind 2 keeps its stored values
    // untouched.
    if (kind == 2 && banner == 1) return 1;
    // The first-start defaults.
    key.SetDWORD(L"SO_ShowPromotionDlg", 1);
    // The marker limits the banner and consent defaults to one time. Without it a later decline,
    // SO_GetBanner 0, would be turned back into 1 by the next query.
    if (key.GetDWORD(L"First_time_start", kMissing) == kMissing) {
        key.SetDWORD(L"SO_GetBanner", 1);
        CreateConsentKey(info.driver);
        // Written last, so if the steps above are cut short the next call finds no marker and
        // repeats them.
        key.SetDWORD(L"First_time_start", 1);
    }
    return 1;
}

// Resets nothing: it reports 1 when neither answer value exists. A target key that cannot be
// opened gives 0, so 1 means the key was there and held no answer.
int WINAPI PrResetPromotionCondition(LPCWSTR printer) {
    CStmTrace trace(L"PrResetPromotionCondition");
    if (printer == nullptr) return 0;
    trace.Trace(L"lpszPrinterName = %s\n", printer);
    CStmRegKey key;
    if (!OpenTarget(printer, key)) return 0;
    return key.GetDWORD(L"SO_GetBanner", kMissing) == kMissing &&
                   key.GetDWORD(L"SO_ShowPromotionDlg", kMissing) == kMissing
               ? 1
               : 0;
}

// ---- The promotion dialogs -------------------------------------------------------------------

namespace {

// Accept of the usage consent: the key opened, else created with full access.
void WriteAccept(DWORD value) {
    CVantryRegKey consent;
    if (consent.Open(kConsentKey, KEY_ALL_ACCESS) || consent.Create(kConsentKey, KEY_ALL_ACCESS)) consent.SetAccept(value);
}

// The first-start defaults of the first form, once per printer.
void FirstStartDefaults(CStmRegKey& key, const wchar_t* driver) {
    if (key.GetDWORD(L"First_time_start", kMissing) != kMissing) return;
    key.SetDWORD(L"SO_GetBanner", 1);
    CreateConsentKey(driver);
    key.SetDWORD(L"First_time_start", 1);
}

// What the user answered: accepted; declined (for good when the check box was ticked); any
// other end writes nothing.
void StoreAnswer(CStmRegKey& key, INT_PTR result, int32_t checked, bool declineAccept) {
    if (result == kPromoAccept) {
        key.SetDWORD(L"SO_GetBanner", 1);
        key.SetDWORD(L"SO_ShowPromotionDlg", 1);
        WriteAccept(1);
    } else if (result == kPromoDecline) {
        key.SetDWORD(L"SO_GetBanner", 0);
        // An unticked decline leaves the old value as it is rather than writing 0, so an earlier 1
        // stays.
        if (checked != 0) key.SetDWORD(L"SO_ShowPromotionDlg", 1);
        if (declineAccept) WriteAccept(0);
    }
}

// The promotion is switched off by the printer's function-disable data.
bool PromotionDisabled(const wchar_t* printer) {
    CDisableStmFunc disable;
    // Load answers 0 on success. Disable data that cannot be loaded counts as not disabled, and an
    // empty printer name is turned away before Load is tried.
    return printer != nullptr && *printer != 0 && disable.Load(printer) == 0 && disable.D3 == 1;
}

// Returns 1 for accepted and 2 for everything else: declined, closed, switched off or failed.
// Stored answers are tested before any dialog is built, so a user who has answered is not asked
// again.
int PrQyPromoMsgDlgSub(HWND parent, HINSTANCE instance, const wchar_t* printer) {
    CStmTrace trace(L"PrQyPromoMsgDlgSub");
    if (printer == nullptr) return 2;
    trace.Trace(L"lpszPrinterName = %s\n", printer);
    PromotionPrinter info;
    if (instance == nullptr || !info.Read(printer)) {
        trace.Trace(L"parameter error\n");
        return 2;
    }
    if (PromotionDisabled(printer)) return 2;
    wchar_t driver[MAX_PATH] = {}, port[MAX_PATH] = {};
    // Asked a second time because PromotionPrinter keeps the driver but not the port, which the
    // first form needs.
    GetPrinterDriverAndPort(printer, driver, MAX_PATH, port, MAX_PATH);
    const int setting = GetPromotionDlgSetting(info.model, info.profile);
    if (setting == 0) return 2;
    const int banner = GetPromotionBannerFlags(printer);
    if (banner == 1) return 1;
    if (banner == 0) return 2;
    CStmRegKey key;
    if (!OpenTarget(printer, key)) return 2;
    // Started before the defaults and the dialog, so the consent writes inside them find the layer
    // open. No return lies between here and the matching Close.
    const bool opened = !VantryRegistry::IsInitialized() && VantryRegistry::Initialize(2, info.driver) >= 0;
    CStmUsageLog log;
    int result = 2;
    if (setting == 1) {
        FirstStartDefaults(key, info.driver);
        // The template from the UI resource module the module keeps; the texts from the caller's.
        CQyPromoDlg dialog(nullptr, instance, &log);
        dialog.m_openAddress = OpenWebAddress;
        // The profile path is worked out from the values handed to the callback, not taken from
        // info, so it belongs to the printer the dialog names.
        dialog.m_openPreferences = [&](const wchar_t* p, const wchar_t* d, const wchar_t* o, const wchar_t* m) {
            wchar_t profile[MAX_PATH] = {};
            GetProfilePath(profile, d, m, p);
            PrStartPreference(p, d, o, m, profile, TellvaneApp().m_BaseInfo.UiResourcePath());
        };
        const INT_PTR answer = dialog.DoModal(printer, driver, port, info.model);
        // A decline in this form is not stored: the first-start defaults stay and the result
        // remains 2. The second form below stores both answers.
        if (answer == kPromoAccept) {
            StoreAnswer(key, answer, dialog.m_bMsgChk, true);
            result = 1;
        }
    } else if (setting == 2) {
        CQyPromoDlg2 dialog(instance, instance, &log);
        // The parent window reaches only this form; with setting 1 it is not used.
        dialog.m_hParent = parent;
        const INT_PTR answer = dialog.DoModal(printer, 0);
        StoreAnswer(key, answer, dialog.m_bMsgChk, true);
        result = answer == kPromoAccept ? 1 : 2;
    }
    if (opened) VantryRegistry::Close();
    log.WriteStmLogFile();
    return result;
}

}  // namespace

int WINAPI PrQyPromoMsgDlg(HINSTANCE instance, LPCWSTR printer) {
    CStmTrace trace(L"PrQyPromoMsgDlg");
    // The casts keep the low 32 bits of the handle to match %#x, so a 64-bit trace shows a
    // shortened value.
    trace.Trace(L"hInst = %#x, lpszPrinterName = %s\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(instance)),
                printer != nullptr ? printer : L"");
    return PrQyPromoMsgDlgSub(nullptr, instance, printer);
}

int WINAPI PrQyPromoMsgDlg2(HWND parent, HINSTANCE instance, LPCWSTR printer) {
    CStmTrace trace(L"PrQyPromoMsgDlg2");
    trace.Trace(L"hParent = %#x, hInst = %#x, lpszPrinterName = %s\n",
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(parent)),
                static_cast<unsigned>(reinterpret_cast<uintptr_t>(instance)), printer != nullptr ? printer : L"");
    return PrQyPromoMsgDlgSub(parent, instance, printer);
}

// Returns -1 when the promotion cannot run or is switched off, 0 when it must not be shown, and 1
// otherwise. That 1 does not mean accepted: it also comes back after a decline in the dialog.
int WINAPI PrFirstPromoDlg(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId) {
    CStmTrace trace(L"PrFirstPromoDlg");
    CTellvaneApp& app = TellvaneApp();
    // Replaces the process-wide printer information. It has to come first, since the profile name
    // and UI resource path used below are asked from the same object.
    if (app.m_BaseInfo.SetPrinterInformation(printer, driver, port, modelId, nullptr, nullptr, nullptr) < 0) return -1;
    app.ReadProfileValue(modelId, app.m_BaseInfo.ProfileName());
    CStmRegKey key;
    if (printer == nullptr || !OpenTarget(printer, key)) return -1;
    const int setting = GetPromotionDlgSetting(modelId, app.m_BaseInfo.ProfileName());
    if (setting == 0) return -1;
    if (PromotionDisabled(printer)) return -1;
    const int banner = GetPromotionBannerFlags(printer);
    if (banner == 1) return 1;
    // The default here is 0, not kMissing, so an absent value does not hold the dialog back:
    // banner 2 with no stored value goes on, banner 2 with 1 returns 0.
    const DWORD shown = key.GetDWORD(L"SO_ShowPromotionDlg", 0);
    if (banner == 0 || (banner == 2 && shown == 1)) return 0;
    kv::platform::UniqueModule ui(LoadLibraryExW(app.m_BaseInfo.UiResourcePath(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!ui) return -1;
    const HMODULE previous = app.SetResourceModule(ui.get());
    const bool opened = !VantryRegistry::IsInitialized() && VantryRegistry::Initialize(2, driver) >= 0;
    CStmUsageLog log;
    if (setting == 1) {
        // Setting 1 shows no dialog in this function; only the defaults are written.
        FirstStartDefaults(key, driver);
    } else if (setting == 2) {
        CQyPromoDlg2 dialog(ui.get(), ui.get(), &log);
        const INT_PTR answer = dialog.DoModal(printer, 1);
        StoreAnswer(key, answer, dialog.m_bMsgChk, true);
    }
    if (opened) VantryRegistry::Close();
    // Must happen before the return, where ui unloads its module; otherwise the application would
    // keep a handle to an unloaded module.
    app.SetResourceModule(previous);
    log.WriteStmLogFile();
    return 1;
}

// ---- Region and support address of the driver ----------------------------------------------

int WINAPI PrGetREGION(LPCWSTR printer, wchar_t* region, DWORD* size) {
    CStmTrace trace(L"PrGetREGION");
    if (printer == nullptr) {
        trace.Trace(L"PrGetREGION()  assumption check Err\r\n");
        return -1;
    }
    wchar_t driver[MAX_PATH] = {};
    if (!GetPrinterDriverName(printer, driver, MAX_PATH) || driver[0] == 0) {
        trace.Trace(L"GetDriverPortName Err\r\n");
        return -1;
    }
    CDatReader reader;
    const CStmString model =
        reader.GetPrivateRegString(printer, CStmString(kStmDriverKeyPrefix) + driver, L"ModelID");
    CMultiLangCtrl lmw(printer, driver, model);
    if (!lmw.IsLoaded() || size == nullptr) return 0;
    return lmw.GetREGION(region, size);
}

int WINAPI PrGetGoNordaUrlForDriver(LPCWSTR printer, DWORD category, DWORD counter, DWORD* length, wchar_t** url) {
    CStmTrace trace(L"PrGetGoNordaUrlForDriver");
    if (printer == nullptr) {
        trace.Trace(L"PrGetGoNordaUrlForDriver()  assumption check Err\r\n");
        return -1;
    }
    wchar_t driver[MAX_PATH] = {}, port[MAX_PATH] = {};
    if (!GetPrinterDriverAndPort(printer, driver, MAX_PATH, port, MAX_PATH)) {
        trace.Trace(L"GetDriverPortName Err\r\n");
        return -1;
    }
    CDatReader reader;
    const CStmString model =
        reader.GetPrivateRegString(printer, CStmString(kStmDriverKeyPrefix) + driver, L"ModelID");
    CStmString additional;
    // Only the low byte selects this case: category 0x0102 with counter 5 gives "CLK=5", while
    // category 0x0201 gives no extra text and a null pointer is passed. The whole category is
    // still handed on.
    if ((category & 0xFF) == 2) additional.Format(L"CLK=%d", static_cast<int>(counter));
    return PrGetGoNordaUrl2(printer, driver, port, model, category, additional.IsEmpty() ? nullptr : additional.c_str(),
                            length, url);
}

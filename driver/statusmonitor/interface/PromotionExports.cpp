// The promotion queries: whether the printer's user accepted the offers, whether the dialog may
// be offered again, the first-start defaults, the state without any answer; and the driver's
// region and support-address lookups (16.114) beside them. Values live in the printer's target
// key under HKEY_CURRENT_USER; the usage consent under HKEY_LOCAL_MACHINE through the usage-data
// registry layer.
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/TellvaneExports.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/Lmw.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"

#include <cwchar>

namespace {

constexpr DWORD kMissing = 0xFFFFFFFF;
constexpr wchar_t kConsentKey[] = L"SOFTWARE\\Norda\\UsageInformation";

// The printer information of the query exports: model name, driver, profile; the model's
// profile values read. False without a model name.
struct PromotionPrinter {
    CStmString model, driver, profile;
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
    return key.Open(HKEY_CURRENT_USER, path, KEY_ALL_ACCESS);
}

bool AnsweredOrDeclined(DWORD shown) { return shown == 0 || shown == 1; }

// The usage consent key made with Accept 0 when it does not exist (an existing one is kept).
void CreateConsentKey(const wchar_t* driver) {
    const bool opened = !VantryRegistry::IsInitialized() && VantryRegistry::Initialize(2, driver) >= 0;
    {
        CVantryRegKey consent;
        if (!consent.Open(kConsentKey, KEY_READ)) {
            CVantryRegKey made;
            if (made.Create(kConsentKey, KEY_ALL_ACCESS)) made.SetAccept(0);
        }
    }
    if (opened) VantryRegistry::Close();
}

}  // namespace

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
    return banner == 0 && shown != kMissing && !(setting == 1 && AnsweredOrDeclined(shown)) ? 1 : 0;
}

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

int WINAPI PrIsAcceptPromotion2(LPCWSTR printer, int kind) {
    CStmTrace trace(L"PrIsAcceptPromotion2");
    trace.Trace(L"iKind = %d\n", kind);
    if (printer == nullptr) return 0;
    trace.Trace(L"lpszPrinterName = %s\n", printer);
    CStmRegKey key;
    if (!OpenTarget(printer, key)) return 0;
    const DWORD banner = key.GetDWORD(L"SO_GetBanner", kMissing);
    const DWORD shown = key.GetDWORD(L"SO_ShowPromotionDlg", kMissing);
    PromotionPrinter info;
    if (!info.Read(printer)) return 0;
    const int setting = GetPromotionDlgSetting(info.model, info.profile);
    if (setting != 1) return banner == 1 && AnsweredOrDeclined(shown) ? 1 : 0;
    if (kind == 2 && banner == 1) return 1;
    // The first-start defaults.
    key.SetDWORD(L"SO_ShowPromotionDlg", 1);
    if (key.GetDWORD(L"First_time_start", kMissing) == kMissing) {
        key.SetDWORD(L"SO_GetBanner", 1);
        CreateConsentKey(info.driver);
        key.SetDWORD(L"First_time_start", 1);
    }
    return 1;
}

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
    if ((category & 0xFF) == 2) additional.Format(L"CLK=%d", static_cast<int>(counter));
    return PrGetGoNordaUrl2(printer, driver, port, model, category, additional.IsEmpty() ? nullptr : additional.c_str(),
                            length, url);
}

// The web addresses of the maker by category: from the driver's registry keys (through the
// module-information module first), with the printer's ink status for the ink purchase and
// mail pages, else ("GONORDA") from the URL service.
#include "driver/statusmonitor/interface/TellvaneApi.h"

#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/interface/GetPrinterStatus.h"
#include "driver/statusmonitor/interface/PrinterDependInfoManager.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/interface/TellvaneExports.h"
#include "driver/statusmonitor/ordering/GoNordaUrl.h"
#include "driver/statusmonitor/ordering/OrderUrls.h"
#include "driver/statusmonitor/ordering/OrderingRules.h"
#include "driver/statusmonitor/utilities/Lmw.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "platform/handles.h"

#include <cstdlib>
#include <cstring>
#include <cwchar>

namespace {

constexpr wchar_t kGoNorda[] = L"GONORDA";
// Besides a registry value of "GONORDA", an unknown category and a missing buffer give this result
// too, so PrGetGoNordaUrl goes on to the service in those cases as well.
constexpr int kAskService = -1;

// The second try looks in the 32-bit registry view, so a 64-bit process also finds keys that exist
// only there.
bool OpenLocalMachine(const wchar_t* path, CStmRegKey& key) {
    return key.Open(HKEY_LOCAL_MACHINE, path, KEY_READ) || key.Open(HKEY_LOCAL_MACHINE, path, KEY_READ | KEY_WOW64_32KEY);
}

// The module-information module's address of a value under a key path; empty without it.
CStmString LmwUrl(CMultiLangCtrl& lmw, const wchar_t* qualifier, const wchar_t* name) {
    if (!lmw.IsLoaded()) return CStmString();
    wchar_t url[1024] = {};
    // The size goes in as bytes, not characters: 1024 wide characters make 2048.
    DWORD size = sizeof(url);
    if (!lmw.GetUrl(qualifier, name, url, &size)) return CStmString();
    return CStmString(url);
}

// The size rule over the caller's buffer: 0 copied, 2 too small, -1 without a buffer; the
// needed size stored in every case.
int CopyBySizeRule(const CStmString& url, DWORD* size, wchar_t* buffer) {
    CStmTrace trace(L"GetGoNordaUrlFromRegistry");
    uint32_t callerSize = size != nullptr ? *size : 0;
    int result = UrlSizeRule(url.GetLength(), &callerSize);
    // A missing buffer overrides the size rule's result but not the size it worked out, which is
    // still stored below. PrGetGoNordaUrl2 measures the address this way on its first pass.
    if (buffer == nullptr) {
        result = kAskService;
    } else if (result == 0) {
        std::memcpy(buffer, url.c_str(), UrlByteSize(url.GetLength()));
    }
    if (size != nullptr) *size = callerSize;
    // The buffer is traced only after a copy; otherwise it still holds whatever the caller left in
    // it.
    trace.Trace(L"GoNordaUrl : %s\n", buffer != nullptr && result == 0 ? buffer : L"");
    trace.Trace(L"nSize : %d\n", static_cast<int>(callerSize));
    trace.Trace(L"nRes : %d\n", result);
    return result;
}

// Searches in four steps and stops at the first address found: the module for the "E" subkey, the
// module for each subkey in turn, then the registry itself in the same order. Without the main key
// nothing else is tried.
CStmString SupportUrl(const wchar_t* printer, const wchar_t* driver, const wchar_t* model, bool* keyFound) {
    const CStmString path = CStmString(L"software\\Norda\\") + driver + L" TS_URL";
    CStmRegKey support;
    *keyFound = OpenLocalMachine(path, support);
    if (!*keyFound) return CStmString();
    CMultiLangCtrl lmw(printer, driver, model);
    CStmString url = LmwUrl(lmw, path + L"\\E", L"TSupportURL");
    // An empty subkey name marks the end of the enumeration. The loop is skipped when "E" already
    // gave an address or the module is not loaded.
    for (DWORD i = 0; url.IsEmpty() && lmw.IsLoaded(); ++i) {
        const CStmString sub = support.EnumKey(i);
        if (sub.IsEmpty()) break;
        url = LmwUrl(lmw, path + L"\\" + sub, L"TSupportURL");
    }
    if (!url.IsEmpty()) return url;
    CStmRegKey e;
    if (OpenLocalMachine(path + L"\\E", e)) url = e.GetString(L"TSupportURL", L"", 260 * sizeof(wchar_t));
    for (DWORD i = 0; url.IsEmpty(); ++i) {
        const CStmString sub = support.EnumKey(i);
        if (sub.IsEmpty()) break;
        CStmRegKey child;
        // A subkey that cannot be opened is passed over, so the ones after it still get their
        // turn.
        if (!OpenLocalMachine(path + L"\\" + sub, child)) continue;
        url = child.GetString(L"TSupportURL", L"", 260 * sizeof(wchar_t));
    }
    return url;
}

// The ordering-key address of a category: module-information module, else the registry.
bool OrderUrl(const wchar_t* printer, const wchar_t* driver, const wchar_t* model, int category, const wchar_t* name,
              CStmString& url) {
    CStmString path;
    if (OrderingKeyPath(driver, path)) {
        CMultiLangCtrl lmw(printer, driver, model);
        url = LmwUrl(lmw, path, name);
    }
    if (!url.IsEmpty()) return true;
    // Reached when there is no ordering key path or the module gave nothing. The registry reader's
    // answer is then also this function's answer, and category 11 has a reader of its own.
    return category == 11 ? GetSmrtTrelmoIntroURL(name, driver, 2, url) : GetNewInkOrderURL(name, driver, 2, url);
}

// The printer's ink parameters from one status read (empty without a status object).
CStmString InkParameters(const wchar_t* printer, int headerFlag) {
    CStmTrace trace(L"GetGoNordaUrlFromRegistry");
    trace.Trace(L"get printer status\n");
    CStmString text;
    CGetPrinterStatus getter;
    BYTE* reply = nullptr;
    const int32_t length = getter.ProcMain(printer, &reply, nullptr);
    const CPrinterDependInfoManager* manager = CreatePrinterDependInfoManager(printer, nullptr);
    // Without a reply or a table manager the text stays empty, and callers then add no ink
    // parameters.
    if (length > 0 && reply != nullptr && manager != nullptr) {
        CStatusInfo info(manager->Tables(), TellvaneApp().m_nInkColorNum);
        const auto status = info.CreateStatusObject(getter.Channel(), reply, length, 0, 0, 0);
        if (status != nullptr) status->GetInkStatusURL(text, &status->Reply(), headerFlag);
    }
    trace.Trace(L"release printer status\n");
    // The status object was built from this reply and ends with the block above, so the reply must
    // not be freed any earlier.
    if (reply != nullptr) GlobalFree(reply);
    return text;
}

// Makes joined parameters fit to stand first: "&a=1&b=2" becomes "a=1&b=2". Text without a leading
// '&' comes back unchanged.
CStmString TrimLeadingAmpersand(const CStmString& text) {
    return !text.IsEmpty() && text.c_str()[0] == L'&' ? text.Mid(1) : text;
}

}  // namespace

// Finds the registry address for a category, adds parameters where the category takes them, and
// copies it by the size rule. A result of 1 means no address or no resource module; kAskService
// sends the caller to the URL service with outAdditional.
int GetGoNordaUrlFromRegistry(const wchar_t* printer, const wchar_t* driver, const wchar_t* port, const wchar_t* model,
                              DWORD category, const wchar_t* additional, DWORD* size, wchar_t* buffer, CStmString& outAdditional) {
    (void)port;
    CStmTrace trace(L"GetGoNordaUrlFromRegistry");
    outAdditional = additional;
    // Only the low byte selects the category here: 0x0126 gives 0x26, which is 38. The service
    // later receives the full value.
    const int kind = static_cast<int>(category & 0xFF);
    const wchar_t* name = nullptr;
    switch (kind) {
    case 2: trace.Trace(L"Category : VQ_CT_BUYINK\n"); name = L"INK_OrderURL"; break;
    // No value name is set because this category goes through SupportUrl, which reads a fixed one.
    case 6: trace.Trace(L"Category : VQ_CT_ELINK\n"); break;
    case 7: trace.Trace(L"Category : VQ_CT_SMART\n"); name = L"INK_SmartURL"; break;
    case 11: trace.Trace(L"Category : VQ_CT_SINTRO\n"); name = L"INK_IntroURL"; break;
    case 29: trace.Trace(L"Category : VQ_CT_WPERRMSG (VQ_CT_INKPAD)\n"); name = L"INK_PadURL"; break;
    case 38: trace.Trace(L"Category : VQ_CT_MAIL\n"); name = L"INK_MailURL"; break;
    case 65: trace.Trace(L"Category : VQ_CT_WPBANNER\n"); name = L"INK_PadURL"; break;
    default:
        trace.Trace(L"GoNordaUrl(Registry) : %s\n", L"");
        trace.Trace(L"nRes : %d\n", kAskService);
        return kAskService;
    }
    CStmString url;
    if (kind == 6) {
        bool keyFound = false;
        url = SupportUrl(printer, driver, model, &keyFound);
        if (url.IsEmpty()) return 1;
    } else if (!OrderUrl(printer, driver, model, kind, name, url)) {
        return 1;
    }
    // The match is exact, case included; any other text is treated as an address.
    const bool askService = std::wcscmp(url, kGoNorda) == 0;
    if (kind == 2 || kind == 38) {
        CTellvaneApp& app = TellvaneApp();
        kv::platform::UniqueModule resources(
            LoadLibraryExW(app.m_BaseInfo.UiResourcePath(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
        if (!resources) return 1;
        // The module is lent to the application while the status and site texts are made. The
        // previous one must be put back before this block ends, because UniqueModule then frees
        // the loaded one; an early return in between would leave a stale handle.
        const HMODULE previous = app.SetResourceModule(resources.get());
        // The flag is 1 when the parameters are appended to an address and 0 when they go to the
        // service as separate text.
        const CStmString p = InkParameters(printer, askService ? 0 : 1);
        const CStmString a(additional);
        CStmString site;
        const CPrinterDependInfoManager* manager = CreatePrinterDependInfoManager(printer, nullptr);
        if (kind == 2 && manager != nullptr && manager->Tables().compileSw[2] == 1)
            site = GetSiteNum(printer, model, app.m_BaseInfo.ProfileName());
        app.SetResourceModule(previous);
        // With p "?i=1", a "b=2" and site "s=3", the address gains "?i=1&b=2&s=3".
        if (kind == 2 && !askService) {
            url += p;
            if (!a.IsEmpty()) {
                url += CStmString(L"&") + a;
                if (!site.IsEmpty()) url += CStmString(L"&") + site;
            }
        } else if (kind == 2) {
            // With p "&i=1", a "b=2" and site "s=3", the service gets "i=1&b=2&s=3". An '&'
            // already leading a is not doubled. When p is empty, outAdditional keeps the caller's
            // text.
            if (!p.IsEmpty()) {
                CStmString text = TrimLeadingAmpersand(p);
                if (!a.IsEmpty()) text += a.c_str()[0] == L'&' ? a : CStmString(L"&") + a;
                if (!site.IsEmpty()) text += CStmString(L"&") + site;
                outAdditional = text;
            }
        } else if (!askService) {
            url += p;
        } else if (!p.IsEmpty()) {
            outAdditional = TrimLeadingAmpersand(p);
        }
    }
    if (askService) {
        trace.Trace(L"GoNordaUrl(Registry) : %s\n", buffer != nullptr ? buffer : L"");
        trace.Trace(L"nRes : %d\n", kAskService);
        return kAskService;
    }
    return CopyBySizeRule(url, size, buffer);
}

int WINAPI PrGetGoNordaUrl(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId, DWORD category,
                           LPCWSTR additional, DWORD* size, wchar_t* buffer) {
    CStmTrace trace(L"PrGetGoNordaUrl");
    CTellvaneApp& app = TellvaneApp();
    // Must come before the lookup, which takes the resource path and profile name from m_BaseInfo.
    if (app.m_BaseInfo.SetPrinterInformation(printer, driver, port, modelId, nullptr, nullptr, nullptr) < 0) return -1;
    app.ReadProfileValue(modelId, app.m_BaseInfo.ProfileName());
    CStmString more;
    const int c = GetGoNordaUrlFromRegistry(printer, driver, port, modelId, category, additional, size, buffer, more);
    // Results 0, 1 and 2 are final; only kAskService leads on to the service.
    if (c != kAskService) return c;
    trace.Trace(L"Additional = %s\n", more.c_str());
    CGoNordaUrl service(printer);
    const int result = service.GetGoNordaUrl(buffer, more.IsEmpty() ? nullptr : more.c_str(), category, size);
    trace.Trace(L"GoNordaUrl : %s\n", result == 0 && buffer != nullptr ? buffer : L"");
    trace.Trace(L"nRes : %d\n", result);
    return result;
}

// Like PrGetGoNordaUrl, but hands out a calloc block that the caller releases with
// PrGoNordaUrlFree. *size is only written, never read.
int WINAPI PrGetGoNordaUrl2(LPCWSTR printer, LPCWSTR driver, LPCWSTR port, LPCWSTR modelId, DWORD category,
                            LPCWSTR additional, DWORD* size, wchar_t** block) {
    CStmTrace trace(L"PrGetGoNordaUrl2");
    CTellvaneApp& app = TellvaneApp();
    if (app.m_BaseInfo.SetPrinterInformation(printer, driver, port, modelId, nullptr, nullptr, nullptr) < 0) return -1;
    app.ReadProfileValue(modelId, app.m_BaseInfo.ProfileName());
    CStmString more;
    DWORD needed = 0;
    // First pass, for the size alone; its result is ignored. Each pass is a full lookup, so
    // categories 2 and 38 read the printer's status twice.
    GetGoNordaUrlFromRegistry(printer, driver, port, modelId, category, additional, &needed, nullptr, more);
    // One character more than needed, so &found[0] is valid even when needed is 0: 40 bytes give
    // 21 characters.
    std::wstring found(needed / sizeof(wchar_t) + 1, L'\0');
    DWORD bytes = needed;
    int r = GetGoNordaUrlFromRegistry(printer, driver, port, modelId, category, additional, &bytes, &found[0], more);
    CStmString url = r == 0 ? CStmString(found.c_str()) : CStmString();
    if (r == kAskService) {
        trace.Trace(L"Additional = %s\n", more.c_str());
        CGoNordaUrl service(printer);
        r = service.GetGoNordaUrl2(url, more.IsEmpty() ? nullptr : more.c_str(), category, &bytes);
        trace.Trace(L"GoNordaUrl2 : %s\n", url.c_str());
        trace.Trace(L"nRes : %d\n", r);
    }
    // The block holds the address found (an empty text when none), always terminated.
    const size_t chars = r == 0 ? url.GetLength() : 0;
    auto* out = static_cast<wchar_t*>(std::calloc(chars + 1, sizeof(wchar_t)));
    // Copies the characters without a terminator; the extra zeroed element from calloc supplies
    // it.
    if (out != nullptr && chars != 0) std::memcpy(out, url.c_str(), chars * sizeof(wchar_t));
    if (size != nullptr) *size = UrlByteSize(chars);
    // Without a block pointer nobody could free the text, so it is released here, while the size
    // and result are still given.
    if (block != nullptr) *block = out;
    else std::free(out);
    return r;
}

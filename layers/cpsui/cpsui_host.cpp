// The common property-sheet host stand-in: runs a driver's sheet function as the platform's
// common property-sheet library does and shows its pages in a modal property sheet.
#include <windows.h>
#include <commctrl.h>
// The header's declaration of the host function takes a sheet function without a calling
// convention (wrong in the x86 build); ours takes KvSheetFunction.
#define CommonPropertySheetUIW KvCpsuiHeaderDeclaration
#include <compstui.h>
#undef CommonPropertySheetUIW
#include <prsht.h>

#include <mutex>
#include <string>
#include <vector>

#include "layers/cpsui/cpsui_control.h"

namespace {

std::mutex g_lock;
std::vector<KvCpsuiCall> g_calls;

// The title bar as the library makes it: the sheet function's title (a string or a resource of
// its module), then "Default" and "Properties" as its flags ask, unless it asked for the title
// as it stands. A sheet without a title gets an empty caption, never the property sheet's own
// template text.
std::wstring SheetCaption(const PROPSHEETUI_INFO_HEADER& header) {
    std::wstring title;
    if (header.pTitle && !IS_INTRESOURCE(header.pTitle)) {
        title = header.pTitle;
    } else if (header.pTitle) {
        wchar_t text[256] = {};
        if (LoadStringW(header.hInst, static_cast<UINT>(reinterpret_cast<ULONG_PTR>(header.pTitle)),
                        text, 256) > 0)
            title = text;
    }
    if (title.empty() || (header.Flags & PSUIHDRF_EXACT_PTITLE)) return title;
    if (header.Flags & PSUIHDRF_DEFTITLE) title += L" Default";
    if (header.Flags & PSUIHDRF_PROPTITLE) title += L" Properties";
    return title;
}

void Record(int kind, int value, LPARAM a, LPARAM b, LONG_PTR answer) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.push_back({kind, value, a, b, answer});
}

// One sheet being built: its pages and start page.
struct Sheet {
    std::vector<HPROPSHEETPAGE> pages;
    int startPage = 0;
    LPARAM result = CPSUI_CANCEL;
};

LONG_PTR CALLBACK HostFunction(HANDLE handle, UINT function, LPARAM lParam1, LPARAM lParam2) {
    auto* sheet = static_cast<Sheet*>(handle);
    LONG_PTR answer = 0;
    if (sheet) {
        switch (function) {
            case CPSFUNC_ADD_HPROPSHEETPAGE:
                if (lParam1) {
                    sheet->pages.push_back(reinterpret_cast<HPROPSHEETPAGE>(lParam1));
                    answer = lParam1;
                }
                break;
            case CPSFUNC_SET_HSTARTPAGE:
                for (std::size_t i = 0; i < sheet->pages.size(); ++i)
                    if (reinterpret_cast<LPARAM>(sheet->pages[i]) == lParam1) {
                        sheet->startPage = static_cast<int>(i);
                        answer = 1;
                    }
                break;
            case CPSFUNC_SET_RESULT:
                sheet->result = lParam2;
                answer = 1;
                break;
            default:
                break;  // recorded, answered 0
        }
    }
    Record(KVCPSUI_FUNCTION, static_cast<int>(function), lParam1, lParam2, answer);
    return answer;
}

LONG CallSheet(KvSheetFunction function, PROPSHEETUI_INFO& info, WORD reason, LPARAM lParam) {
    info.Reason = reason;
    const LONG result = function(&info, lParam);
    Record(KVCPSUI_REASON, reason, reason == PROPSHEETUI_REASON_SET_RESULT ? reinterpret_cast<const SETRESULT_INFO*>(lParam)->Result : 0,
           0, result);
    return result;
}

}  // namespace

extern "C" LONG WINAPI CommonPropertySheetUIW(HWND owner, KvSheetFunction function, LPARAM lParam, LPDWORD result) {
    if (!function) return ERR_CPSUI_GETLASTERROR;
    Sheet sheet;
    PROPSHEETUI_INFO info{};
    info.cbSize = sizeof info;
    info.Version = PROPSHEETUI_INFO_VERSION;
    info.hComPropSheet = &sheet;
    info.pfnComPropSheet = HostFunction;
    info.lParamInit = lParam;
    if (CallSheet(function, info, PROPSHEETUI_REASON_INIT, lParam) <= 0) {
        CallSheet(function, info, PROPSHEETUI_REASON_DESTROY, 0);
        return ERR_CPSUI_GETLASTERROR;
    }
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof header;
    header.Flags = PSUIHDRF_PROPTITLE;  // the library's default before it asks
    header.hWndParent = owner;
    CallSheet(function, info, PROPSHEETUI_REASON_GET_INFO_HEADER, reinterpret_cast<LPARAM>(&header));

    LONG answer = CPSUI_CANCEL;
    if (!sheet.pages.empty()) {
        PROPSHEETHEADERW psh{};
        psh.dwSize = sizeof psh;
        psh.dwFlags = (header.Flags & PSUIHDRF_NOAPPLYNOW) ? PSH_NOAPPLYNOW : 0;
        psh.hwndParent = header.hWndParent;
        psh.hInstance = header.hInst;
        const std::wstring caption = SheetCaption(header);
        psh.pszCaption = caption.c_str();
        psh.nPages = static_cast<UINT>(sheet.pages.size());
        psh.nStartPage = static_cast<UINT>(sheet.startPage);
        psh.phpage = sheet.pages.data();
        answer = PropertySheetW(&psh) > 0 ? CPSUI_OK : CPSUI_CANCEL;
    }
    SETRESULT_INFO set{};
    set.cbSize = sizeof set;
    set.hSetResult = &sheet;
    set.Result = answer;
    CallSheet(function, info, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&set));
    CallSheet(function, info, PROPSHEETUI_REASON_DESTROY, answer == CPSUI_OK);
    if (result) *result = static_cast<DWORD>(answer);
    return answer;
}

extern "C" int KvCpsuiCallCount(void) {
    std::lock_guard<std::mutex> hold(g_lock);
    return static_cast<int>(g_calls.size());
}

extern "C" int KvCpsuiGetCall(int index, KvCpsuiCall* out) {
    std::lock_guard<std::mutex> hold(g_lock);
    if (!out || index < 0 || index >= static_cast<int>(g_calls.size())) return 0;
    *out = g_calls[static_cast<std::size_t>(index)];
    return 1;
}

extern "C" void KvCpsuiReset(void) {
    std::lock_guard<std::mutex> hold(g_lock);
    g_calls.clear();
}

#include "driver/statusmonitor/window/PromotionActivation.h"

#include "driver/statusmonitor/utilities/StmString.h"

#include <string>

namespace {

struct Search {
    const wchar_t* property;
    std::wstring title;
    HWND found = nullptr;
};

BOOL CALLBACK Look(HWND window, LPARAM context) {
    auto* search = reinterpret_cast<Search*>(context);
    if (GetPropW(window, search->property) == nullptr) return TRUE;
    wchar_t title[512] = {};
    GetWindowTextW(window, title, 512);
    if (search->title != title) return TRUE;
    search->found = window;
    return FALSE;
}

HWND Find(const wchar_t* property, HMODULE texts, UINT caption, const wchar_t* printer) {
    CStmString text;
    text.LoadString(caption, texts);
    Search search{property, std::wstring(text.c_str()) + L" : " + (printer != nullptr ? printer : L"")};
    EnumWindows(&Look, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

}  // namespace

HWND FindPromotionDialog(HMODULE texts, UINT eaiTitle, UINT wwTitle, const wchar_t* printer) {
    if (HWND found = Find(L"QYSO_PROMODLG_EAI", texts, eaiTitle, printer)) return found;
    return Find(L"QYSO_PROMODLG_WW", texts, wwTitle, printer);
}

bool ActivatePromotionDialog(HMODULE texts, UINT eaiTitle, UINT wwTitle, const wchar_t* printer) {
    HWND dialog = FindPromotionDialog(texts, eaiTitle, wwTitle, printer);
    if (dialog == nullptr) return false;
    if (!SetForegroundWindow(dialog)) {
        const UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW;
        SetWindowPos(dialog, HWND_TOPMOST, 0, 0, 0, 0, flags);
        SetWindowPos(dialog, HWND_NOTOPMOST, 0, 0, 0, 0, flags);
    }
    return true;
}

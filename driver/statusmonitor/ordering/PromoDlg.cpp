#include "driver/statusmonitor/ordering/PromoDlg.h"

#include "driver/statusmonitor/utilities/DisableStmFunc.h"
#include "driver/statusmonitor/utilities/StmTrace.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "platform/clock.h"

#include <cwchar>
#include <iterator>

namespace {

constexpr wchar_t kPropertyEai[] = L"QYSO_PROMODLG_EAI";
constexpr wchar_t kPropertyWw[] = L"QYSO_PROMODLG_WW";

void BringToFront(HWND hwnd, bool show) {
    if (SetForegroundWindow(hwnd)) return;
    const UINT flags = SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | (show ? SWP_SHOWWINDOW : 0);
    SetWindowPos(hwnd, HWND_TOPMOST, 0, 0, 0, 0, flags);
    SetWindowPos(hwnd, HWND_NOTOPMOST, 0, 0, 0, 0, flags);
}

// A decimal number of a string, used only when the string is not empty.
void NumberFrom(const CStmString& text, int32_t* value) {
    if (!text.IsEmpty()) *value = static_cast<int32_t>(std::wcstol(text, nullptr, 10));
}

}  // namespace

// ---- The common part -------------------------------------------------------------------------

CQyPromoDlgBase::CQyPromoDlgBase(const wchar_t* property, UINT captionString, HMODULE strings, CStmUsageLog* log)
    : m_pszProperty(property), m_nCaption(captionString), m_hStrings(strings), m_pLog(log) {}

CStmString CQyPromoDlgBase::String(UINT id) const {
    CStmString text;
    text.LoadString(id, m_hStrings);
    return text;
}

INT_PTR CQyPromoDlgBase::Run(const wchar_t* printer, bool keepOpen) {
    if (printer != nullptr) m_strPrinter = printer;
    m_strTitle = String(m_nCaption) + L" : " + m_strPrinter;
    m_bReplace = 0;
    m_hServerWnd = nullptr;
    if (HWND open = FindWindowByProp(m_pszProperty, m_strTitle)) {
        BringToFront(open, false);
        if (keepOpen) return 2;
        m_hServerWnd = open;
        m_bReplace = 1;
    }
    return CStmDialog::DoModal();
}

void CQyPromoDlgBase::End(HWND hwnd, INT_PTR result) {
    if (m_hSyncWnd != nullptr) {
        PostMessageW(m_hSyncWnd, WM_PROMO_SYNC_CLIENT, static_cast<WPARAM>(LOWORD(result)), m_bMsgChk != 0 ? 1 : 0);
        m_hSyncWnd = nullptr;
    }
    if (IsWindow(hwnd)) {
        m_bHiding = 1;
        SetWindowPos(hwnd, nullptr, 0, 0, 0, 0, SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
        kv::platform::SleepMs(10);
    }
    EndDialog(hwnd, result);
}

INT_PTR CQyPromoDlgBase::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
        if (m_bReplace != 0 && m_hServerWnd != nullptr) {
            PostMessageW(m_hServerWnd, WM_CLOSE, 0, 0);
            m_hServerWnd = nullptr;
            m_bReplace = 0;
        }
        m_bMsgChk = 0;
        SetWindowTextW(hwnd, m_strTitle);
        SetTexts(hwnd);
        // Marked before it shows: a request that sees the window also finds it by its mark.
        SetPropW(hwnd, m_pszProperty, hwnd);
        ShowWindow(hwnd, SW_SHOWNA);
        BringToFront(hwnd, true);
        return 1;
    case WM_WINDOWPOSCHANGING: {
        auto* pos = reinterpret_cast<WINDOWPOS*>(lParam);
        if ((m_bReplace != 0 && m_hServerWnd != nullptr) || m_bHiding != 0) {
            pos->flags = (pos->flags | SWP_HIDEWINDOW) & ~static_cast<UINT>(SWP_SHOWWINDOW);
        } else {
            // Kept shown: a hide is refused; a window already shown is not shown again (that
            // would start another round of position changes).
            pos->flags &= ~static_cast<UINT>(SWP_HIDEWINDOW);
            if (!IsWindowVisible(hwnd)) pos->flags |= SWP_SHOWWINDOW;
        }
        return 0;
    }
    case WM_COMMAND: {
        const WORD id = LOWORD(wParam);
        if (id == kPromoAccept || id == kPromoDecline) {
            CStmTrace trace(id == kPromoAccept ? L"CQyPromoDlg::OnAccept" : L"CQyPromoDlg::OnDecline");
            m_bMsgChk = IsDlgButtonChecked(hwnd, 17603) == BST_CHECKED ? 1 : 0;
            RemovePropW(hwnd, m_pszProperty);
            if (m_pLog != nullptr && id == kPromoAccept) m_pLog->Increment(2, 22, m_strPrinter);
            if (id == kPromoDecline) CountDecline();
            End(hwnd, id);
            return 1;
        }
        if (id == IDCANCEL) {  // the close command and Escape end the dialog as WM_CLOSE does
            SendMessageW(hwnd, WM_CLOSE, 0, 0);
            return 1;
        }
        return OnOtherCommand(hwnd, id);
    }
    case WM_CLOSE: {
        CStmTrace trace(L"CQyPromoDlg::OnClose");
        RemovePropW(hwnd, m_pszProperty);
        End(hwnd, IDCANCEL);
        return 1;
    }
    case WM_PROMO_SYNC_SERVER: {
        CStmTrace trace(L"CQyPromoDlg::OnSyncPromotionServer");
        SetForegroundWindow(hwnd);
        SetForegroundWindow(GetLastActivePopup(hwnd));
        const HWND waiting = reinterpret_cast<HWND>(lParam);
        if (waiting != nullptr && IsWindow(waiting)) m_hSyncWnd = waiting;
        return 1;
    }
    case WM_PROMO_SYNC_CLIENT: {
        CStmTrace trace(L"CQyPromoDlg::OnSyncPromotionClient");
        m_bMsgChk = lParam != 0 ? 1 : 0;
        m_hSyncWnd = nullptr;
        End(hwnd, LOWORD(wParam));
        return 1;
    }
    default:
        return 0;
    }
}

// ---- The first form ---------------------------------------------------------------------------

CQyPromoDlg::CQyPromoDlg(HMODULE resources, HMODULE strings, CStmUsageLog* log)
    : CQyPromoDlgBase(kPropertyEai, 17617, strings, log) {
    m_nTemplateId = kTemplate;
    m_hResource = resources;
}

INT_PTR CQyPromoDlg::DoModal(const wchar_t* printer, const wchar_t* driver, const wchar_t* port, const wchar_t* model) {
    if (driver != nullptr) m_strDriver = driver;
    if (port != nullptr) m_strPort = port;
    if (model != nullptr) m_strModel = model;
    return Run(printer, true);
}

void CQyPromoDlg::SetTexts(HWND hwnd) {
    SetDlgItemTextW(hwnd, kPromoAccept, String(17615));
    const CStmString size = String(17713), weight = String(17714);
    CStyledText* styled[2] = {&m_text1, &m_text2};
    const int ids[2] = {17604, 17606};
    const UINT texts[2] = {17610, 17612};
    for (int i = 0; i < 2; ++i) {
        styled[i]->m_hWnd = GetDlgItem(hwnd, ids[i]);
        NumberFrom(size, &styled[i]->m_nSize);
        NumberFrom(weight, &styled[i]->m_nWeight);
        styled[i]->ApplyFont();
        SetWindowTextW(styled[i]->m_hWnd, String(texts[i]));
    }
    SetDlgItemTextW(hwnd, 17605, String(17611));
    SetDlgItemTextW(hwnd, 17607, String(17613));
    SetDlgItemTextW(hwnd, 17708, String(17711));
    m_strLinkTarget = String(17710);
    CLinkLabel* links[2] = {&m_link1, &m_link2};
    const int linkIds[2] = {17707, 17709};
    const UINT linkTexts[2] = {17710, 17712};
    for (int i = 0; i < 2; ++i) {
        HWND control = GetDlgItem(hwnd, linkIds[i]);
        RECT rect{};
        GetClientRect(control, &rect);
        links[i]->m_nMaxSize = rect.right - rect.left;
        links[i]->m_nCommandId = linkIds[i];
        links[i]->m_crText = 0xFF0000;
        links[i]->m_nUnderline = 1;
        links[i]->Attach(control);
        SetWindowTextW(control, String(linkTexts[i]));
    }
}

INT_PTR CQyPromoDlg::DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CTLCOLORSTATIC) {
        const HWND control = reinterpret_cast<HWND>(lParam);
        for (const CStyledText* t : {&m_text1, &m_text2})
            if (control == t->m_hWnd) return reinterpret_cast<INT_PTR>(t->CtlColor(reinterpret_cast<HDC>(wParam)));
        return 0;
    }
    return CQyPromoDlgBase::DialogProc(hwnd, message, wParam, lParam);
}

INT_PTR CQyPromoDlg::OnOtherCommand(HWND hwnd, WORD id) {
    if (id == 17707) {
        // Environment variables expanded; only a web address is handed to the shell.
        wchar_t expanded[2 * 2048 + 2] = {};
        const DWORD n = ExpandEnvironmentStringsW(m_strLinkTarget, expanded, static_cast<DWORD>(std::size(expanded)));
        const bool opened = n > 0 && n <= std::size(expanded) && m_openAddress && m_openAddress(expanded);
        if (!opened) StmMessageBox(hwnd, L"Can not open brawser.", m_strTitle, MB_OK);
        return 1;
    }
    if (id == 17709) {
        if (m_openPreferences) m_openPreferences(m_strPrinter, m_strDriver, m_strPort, m_strModel);
        return 1;
    }
    return 0;
}

void CQyPromoDlg::CountDecline() {
    if (m_pLog != nullptr) m_pLog->Increment(2, 23, m_strPrinter);
}

// ---- The worldwide form -----------------------------------------------------------------------

CQyPromoDlg2::CQyPromoDlg2(HMODULE resources, HMODULE strings, CStmUsageLog* log)
    : CQyPromoDlgBase(kPropertyWw, 17677, strings, log) {
    m_nTemplateId = kTemplate;
    m_hResource = resources;
}

INT_PTR CQyPromoDlg2::DoModal(const wchar_t* printer, int mode) { return Run(printer, mode == 1); }

void CQyPromoDlg2::SetTexts(HWND hwnd) {
    SetDlgItemTextW(hwnd, kPromoAccept, String(17678));
    SetDlgItemTextW(hwnd, kPromoDecline, String(17679));
    SetDlgItemTextW(hwnd, 17603, String(17676));
    for (int i = 0; i < 4; ++i) SetDlgItemTextW(hwnd, 17604 + i, String(17672 + static_cast<UINT>(i)));
}

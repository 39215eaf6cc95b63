#include "station/maintenance/gray/GrayPaneDlg.h"

#include "station/maintenance/gray/GrayAdjustBaseDlg.h"

namespace ZULGray {

BOOL CGrayPaneDlg::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && msg->hwnd != nullptr &&
        ::IsChild(m_hWnd, msg->hwnd)) {
        const LRESULT code = ::SendMessageW(msg->hwnd, WM_GETDLGCODE, 0, 0);
        if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            ::PostMessageW(msg->hwnd, BM_CLICK, 0, 0);
            return TRUE;
        }
    }
    return CZULBaseDlg::PreTranslateMessage(msg);
}

CColorAdjust* CGrayPaneDlg::Model() const { return m_pBase->Model(); }

void CGrayPaneDlg::SetItem0Text(CComboBox& list, const CString& text)
{
    const int selected = list.GetCurSel();
    list.DeleteString(0);
    list.InsertString(0, text);
    list.SetCurSel(selected);
}

}  // namespace ZULGray

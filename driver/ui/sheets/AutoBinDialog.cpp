/*
 * Runs the dialog by handing its two lists to a media group and a paper-size group, which
 * OnInitHook creates once the window exists. OnCommand passes list events to the matching group
 * and announces a change to the sheets only when that group returns true; OnMessage lets the paper
 * list draw its own items.
 */
#include "driver/ui/sheets/AutoBinDialog.h"

#include <new>

#include "driver/ui/sheets/PaperOptionDialogs.h"

namespace kv::driverui {

void CDlgAutoBinDefault::OnInitHook() {
    // With no state or settings both groups stay null. The handlers below test the pointers, so
    // the lists do nothing while OK, Cancel and Help still respond.
    if (!m_pState || !m_pState->settings) return;
    m_pMedia.reset(new (std::nothrow) CMediaUI(m_hWnd, m_pState, kMediaList));
    m_pPaperSize.reset(new (std::nothrow) CPaperSizeList(m_hWnd, m_pState, kPaperList));
    if (m_pMedia) NotifySheetChanged(m_pState);  // the stored default media may now be the settings'
}

bool CDlgAutoBinDefault::OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR& result) {
    // Returning false leaves result untouched and marks the message as not handled here.
    if (message != WM_DRAWITEM) return false;
    const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
    if (!item || static_cast<int>(item->CtlID) != kPaperList || !m_pPaperSize) return false;
    m_pPaperSize->DrawItem(item);
    result = TRUE;
    return true;
}

void CDlgAutoBinDefault::OnCommand(WORD id, WORD code) {
    switch (id) {
        case kMediaList:
            if (m_pMedia && m_pMedia->OnCommand(code)) NotifySheetChanged(m_pState);
            break;
        case kPaperList:
            if (m_pPaperSize && m_pPaperSize->OnCommand(code)) NotifySheetChanged(m_pState);
            break;
        case kOk:
        case IDOK:
            OnOK();
            break;
        case kCancel:
        case IDCANCEL:
            OnCancel();
            break;
        case kHelp:
            OnHelp();
            break;
        default:
            break;
    }
}

INT_PTR CALLBACK AutoBinDefaultDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ComDialogProc<CDlgAutoBinDefault>(window, message, wParam, lParam);
}

}  // namespace kv::driverui

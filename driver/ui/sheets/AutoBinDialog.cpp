#include "driver/ui/sheets/AutoBinDialog.h"

#include <new>

#include "driver/ui/sheets/PaperOptionDialogs.h"

namespace kv::driverui {

void CDlgAutoBinDefault::OnInitHook() {
    if (!m_pState || !m_pState->settings) return;
    m_pMedia.reset(new (std::nothrow) CMediaUI(m_hWnd, m_pState, kMediaList));
    if (m_pMedia) NotifySheetChanged(m_pState);  // the stored default media may now be the settings'
}

void CDlgAutoBinDefault::OnCommand(WORD id, WORD code) {
    switch (id) {
        case kMediaList:
            if (m_pMedia && m_pMedia->OnCommand(code)) NotifySheetChanged(m_pState);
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

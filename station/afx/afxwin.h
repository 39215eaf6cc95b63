// The framework in place of the class library: include this one header.
#pragma once

#include "station/afx/AfxString.h"
#include "station/afx/AfxMsgMap.h"
#include "station/afx/AfxWnd.h"
#include "station/afx/AfxDialog.h"
#include "station/afx/AfxCtrls.h"
#include "station/afx/AfxGdi.h"
#include "station/afx/AfxApp.h"
#include "station/afx/AfxFile.h"
#include "station/afx/AfxSeams.h"

template <class T>
LRESULT AfxCtlColorThunk(T* self, UINT message, WPARAM wParam, LPARAM lParam) {
    UINT kind = CTLCOLOR_DLG;
    switch (message) {
        case WM_CTLCOLORSTATIC: kind = CTLCOLOR_STATIC; break;
        case WM_CTLCOLOREDIT: kind = CTLCOLOR_EDIT; break;
        case WM_CTLCOLORBTN: kind = CTLCOLOR_BTN; break;
        case WM_CTLCOLORLISTBOX: kind = CTLCOLOR_LISTBOX; break;
        // WM_CTLCOLORDLG lands here and keeps the initial CTLCOLOR_DLG.
        default: break;
    }
    return reinterpret_cast<LRESULT>(self->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                      CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), kind));
}

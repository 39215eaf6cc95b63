// The framework in place of the class library: include this one header.
#pragma once

#include "layers/afx/AfxString.h"
#include "layers/afx/AfxMsgMap.h"
#include "layers/afx/AfxWnd.h"
#include "layers/afx/AfxDialog.h"
#include "layers/afx/AfxCtrls.h"
#include "layers/afx/AfxGdi.h"
#include "layers/afx/AfxApp.h"
#include "layers/afx/AfxFile.h"
#include "layers/afx/AfxSeams.h"

// Turns a WM_CTLCOLOR* message into a call of OnCtlColor on self, whose static type T decides
// which handler runs. wParam carries the device context and lParam the control's window; the
// handler's result goes back as the message result, which Windows uses as background brush.
template <class T>
LRESULT AfxCtlColorThunk(T* self, UINT message, WPARAM wParam, LPARAM lParam) {
    // Stays in force for any message the switch does not list.
    UINT kind = CTLCOLOR_DLG;
    switch (message) {
        case WM_CTLCOLORSTATIC: kind = CTLCOLOR_STATIC; break;
        case WM_CTLCOLOREDIT: kind = CTLCOLOR_EDIT; break;
        case WM_CTLCOLORBTN: kind = CTLCOLOR_BTN; break;
        case WM_CTLCOLORLISTBOX: kind = CTLCOLOR_LISTBOX; break;
        default: break;
    }
    return reinterpret_cast<LRESULT>(self->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(wParam)),
                                                      CWnd::FromHandle(reinterpret_cast<HWND>(lParam)), kind));
}

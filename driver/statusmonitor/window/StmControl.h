// CStmControl: one control of a status view whose text is fitted into it: a text too wide for
// the control's client area loses characters from its end, one per pass, "..." appended, until
// it is narrower than the control (a text that cannot fit at all shows "...").
#pragma once

#include "driver/statusmonitor/utilities/StmObject.h"

#include <windows.h>

class CStmControl : public CStmObject {
public:
    void SetFittedText(const wchar_t* text);
    HWND m_hWnd = nullptr;
};

// Two controls that subclass a control of a dialog template:
//   CLinkLabel   a static text made a link: sized to its text (at most m_nMaxSize wide), painted
//                in its own font and colours, the hand cursor, a click sent to the parent as
//                WM_COMMAND with the command id;
//   CIconButton  an owner-drawn push button: a three-dimensional frame, a background colour, an
//                optional icon and a centred caption in its own font.
#pragma once

#include "driver/statusmonitor/utilities/StmObject.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/window/framework/StmDialog.h"
#include "platform/handles.h"

#include <windows.h>

#include <cstdint>

class CLinkLabel : public CStyledText {
public:
    CLinkLabel() = default;
    ~CLinkLabel() override;

    void Attach(HWND control);
    virtual LRESULT WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnSetText(WPARAM wParam, const wchar_t* text);
    // The text at (0, 0) in the label's font and colours (WM_PAINT and WM_PRINTCLIENT).
    void Paint(HDC dc);
    static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    WNDPROC m_pOldProc = nullptr;
    int32_t m_nMaxSize = 0;
    int32_t m_nCommandId = 0;
};

class CIconButton : public CStmObject {
public:
    CIconButton() = default;
    ~CIconButton() override;
    CIconButton(const CIconButton&) = delete;
    CIconButton& operator=(const CIconButton&) = delete;

    void Attach(HWND control);
    bool ApplyFont();
    virtual void DrawItem(const DRAWITEMSTRUCT* item);
    static LRESULT CALLBACK StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;
    int32_t m_nIconMargin = 0, m_nIconHeight = 0, m_nIconWidth = 0;
    HICON m_hIcon = nullptr, m_hAltIcon = nullptr;
    CStmString m_strCaption;
    int32_t m_nBlinkPhase = 0;
    UINT_PTR m_nBlinkTimer = 0;
    kv::platform::UniqueBrush m_hBackBrush;  // null: the button face colour
    kv::platform::UniqueFont m_hFont;
    int32_t m_nWeight = 0;
    int32_t m_nSize = 8;
    CStmString m_strFaceName{L"MS Shell Dlg 2"};
    WNDPROC m_pOldProc = nullptr;
};

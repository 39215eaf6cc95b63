/*
 * Replaces the window procedure of two kinds of dialog control. Attach stores the object in the
 * window's user data and swaps the procedure; the static procedure finds the object there again
 * for later messages, and the destructor undoes both. The link label handles its messages itself
 * and leaves the rest to the default procedure, whereas the icon button passes messages on to its
 * old procedure and is painted through DrawItem, which its owner calls. The object must stay at
 * one address while attached, since the window holds a raw pointer to it.
 */
#include "driver/statusmonitor/window/LinkLabel.h"
#include "platform/window_timers.h"

#include "driver/statusmonitor/utilities/StmTrace.h"

CLinkLabel::~CLinkLabel() {
    // The window may have been destroyed before the object, so IsWindow is asked before the old
    // procedure is put back.
    if (m_hWnd != nullptr && m_pOldProc != nullptr && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pOldProc));
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    }
}

void CLinkLabel::Attach(HWND control) {
    // A null argument means the handle already in m_hWnd.
    if (control != nullptr) m_hWnd = control;
    if (m_hWnd == nullptr) return;
    // Set before the procedure is swapped, so StaticWndProc finds the object from its first
    // message on. Attach once per window: a second call would save StaticWndProc itself as the old
    // procedure.
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_pOldProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CLinkLabel::StaticWndProc)));
}

LRESULT CALLBACK CLinkLabel::StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* label = reinterpret_cast<CLinkLabel*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    return label != nullptr ? label->WindowProc(hwnd, message, wParam, lParam) : 0;
}

LRESULT CLinkLabel::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SETTEXT:
        return OnSetText(wParam, reinterpret_cast<const wchar_t*>(lParam));
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(hwnd, &paint);
        if (dc != nullptr) Paint(dc);
        // EndPaint validates the window; without the pair WM_PAINT would keep coming back.
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:  // the same painting into the given context (screens, tests)
        Paint(reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_SETCURSOR:
        // Not passed to the default procedure, which would set the class cursor again.
        SetCursor(LoadCursorW(nullptr, IDC_HAND));
        return 0;
    case WM_LBUTTONUP:
        // lParam is the click position from the mouse message, not a control handle, so the parent
        // has to recognise the link by its command id.
        SendMessageW(GetParent(hwnd), WM_COMMAND, static_cast<WPARAM>(m_nCommandId), lParam);
        return 0;
    default:
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }
}

void CLinkLabel::Paint(HDC dc) {
    CStmString text;
    GetWindowTextString(m_hWnd, text);
    // Saving the whole state lets one RestoreDC undo the font and both colours, which matters for
    // a context supplied by WM_PRINTCLIENT.
    const int saved = SaveDC(dc);
    if (m_hFont) SelectObject(dc, m_hFont.get());  // RestoreDC puts the previous font back
    SetTextColor(dc, m_crText);
    ::SetBkColor(dc, m_crBack);
    TextOutW(dc, 0, 0, text, static_cast<int>(text.GetLength()));
    RestoreDC(dc, saved);
}

// Resizes the label to the new text before the text is stored, keeping its top left corner. The
// width is the smaller of the text's and m_nMaxSize: with a maximum of 200, a text 150 wide gives
// 150 and one 260 wide gives 200. The maximum must be set beforehand, as its default of 0 gives a
// label without width. A null text is measured as an empty one.
LRESULT CLinkLabel::OnSetText(WPARAM wParam, const wchar_t* text) {
    CStmTrace trace(L"CLinkLabel::OnSetText");
    const wchar_t* value = text != nullptr ? text : L"";
    SIZE size{};
    if (const auto dc = kv::platform::UniqueWindowDC::Get(m_hWnd)) {
        // Measured in the font Paint uses, otherwise the width would not match the drawn text.
        const kv::platform::SelectedObject font(dc.get(), m_hFont.get());
        GetTextExtentPoint32W(dc.get(), value, static_cast<int>(wcslen(value)), &size);
    }
    trace.Trace(L"GetTextExtentPoint32 cx=%d, cy=%d\n", size.cx, size.cy);
    RECT rect{};
    GetWindowRect(m_hWnd, &rect);
    trace.Trace(L"GetWindowRect right=%d, top=%d, left=%d, bottom=%d\n", rect.right, rect.top, rect.left, rect.bottom);
    POINT topLeft{rect.left, rect.top};
    // GetWindowRect answers in screen coordinates, but MoveWindow places a child in its parent's
    // client coordinates.
    ScreenToClient(GetParent(m_hWnd), &topLeft);
    trace.Trace(L"ScreenToClient x=%d, y=%d\n", topLeft.x, topLeft.y);
    trace.Trace(L"m_nMaxSize = %d\n", m_nMaxSize);
    const bool fits = m_nMaxSize > size.cx;
    trace.Trace(fits ? L"if(m_nMaxSize > size.cx) = true\n" : L"if(m_nMaxSize > size.cx) = false\n");
    const int width = fits ? size.cx : m_nMaxSize;
    trace.Trace(L"MoveWindow left=%d, top=%d, witdth=%d, height=%d\n", topLeft.x, topLeft.y, width, size.cy);
    MoveWindow(m_hWnd, topLeft.x, topLeft.y, width, size.cy, TRUE);
    InvalidateRect(m_hWnd, nullptr, TRUE);
    // The default procedure stores the text, and Paint reads it back from the window.
    return DefWindowProcW(m_hWnd, WM_SETTEXT, wParam, reinterpret_cast<LPARAM>(text));
}

CIconButton::~CIconButton() {
    if (m_hWnd != nullptr && m_pOldProc != nullptr && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pOldProc));
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    }
}

void CIconButton::Attach(HWND control) {
    if (control != nullptr) m_hWnd = control;
    if (m_hWnd == nullptr) return;
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_pOldProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CIconButton::StaticWndProc)));
}

LRESULT CALLBACK CIconButton::StaticWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* button = reinterpret_cast<CIconButton*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (button == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_DESTROY:
        if (button->m_nBlinkTimer != 0) {
            // The timer belongs to the window, so it ends with it; clearing the id also stops the
            // alternate icon from being chosen.
            kv::platform::KillWindowTimer(hwnd, button->m_nBlinkTimer);
            button->m_nBlinkTimer = 0;
        }
        break;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        // For a pure focus action DrawItem refills the face without redrawing icon and caption, so
        // a full repaint is requested to bring them back. No erase is needed because DrawItem
        // fills the background.
        InvalidateRect(hwnd, nullptr, FALSE);
        break;
    case WM_TIMER:
        // Other timers of the same window pass by untouched; the zero test keeps a stopped blink
        // from matching.
        if (button->m_nBlinkTimer != 0 && wParam == button->m_nBlinkTimer) {
            button->m_nBlinkPhase = button->m_nBlinkPhase != 0 ? 0 : 1;
            InvalidateRect(hwnd, nullptr, FALSE);
        }
        break;
    default:
        break;
    }
    return CallWindowProcW(button->m_pOldProc, hwnd, message, wParam, lParam);
}

bool CIconButton::ApplyFont() {
    if (m_hWnd == nullptr) return false;
    // The font is made once and kept, so size, weight and face name must be set before the first
    // call.
    if (!m_hFont) {
        int dpi = 96;
        if (const auto dc = kv::platform::UniqueWindowDC::Get(m_hWnd)) dpi = GetDeviceCaps(dc.get(), LOGPIXELSY);
        // Points become pixels by the screen's resolution: size 8 at 96 dpi gives 11, at 144 dpi
        // 16. The minus sign asks for character height, not cell height. The window does not own
        // the font, so m_hFont has to outlive its use there.
        m_hFont.reset(CreateFontW(-MulDiv(m_nSize, dpi, 72), 0, 0, 0, m_nWeight, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                                  OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_SWISS, m_strFaceName));
    }
    SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont.get()), TRUE);
    return true;
}

namespace {

void FrameWith(HDC dc, int left, int top, int right, int bottom, HBRUSH brush) {
    const RECT rect{left, top, right, bottom};
    FrameRect(dc, &rect, brush);
}

}  // namespace

void CIconButton::DrawItem(const DRAWITEMSTRUCT* item) {
    if (item == nullptr) return;
    HDC dc = item->hDC;
    const RECT r = item->rcItem;
    // The face is the button's own brush, else one made for this drawing.
    kv::platform::UniqueBrush madeFace;
    if (!m_hBackBrush) madeFace.reset(CreateSolidBrush(GetSysColor(COLOR_BTNFACE)));
    const HBRUSH face = m_hBackBrush ? m_hBackBrush.get() : madeFace.get();
    const kv::platform::UniqueBrush highlightBrush(CreateSolidBrush(GetSysColor(COLOR_BTNHIGHLIGHT)));
    const kv::platform::UniqueBrush darkBrush(CreateSolidBrush(GetSysColor(COLOR_3DDKSHADOW)));
    const kv::platform::UniqueBrush shadowBrush(CreateSolidBrush(GetSysColor(COLOR_BTNSHADOW)));
    const HBRUSH highlight = highlightBrush.get(), dark = darkBrush.get(), shadow = shadowBrush.get();
    SetBkMode(dc, TRANSPARENT);
    const RECT inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    FillRect(dc, &inner, face);
    // The frames overlap on purpose, and later ones win: the highlight covers this one's top and
    // left, leaving shadow one pixel inside the right and bottom edges. The dark lines then
    // replace the highlight on the outer right and bottom.
    FrameWith(dc, r.left, r.top, r.right - 1, r.bottom - 1, shadow);
    FrameWith(dc, r.left, r.top, r.right, r.bottom, highlight);
    {
        const kv::platform::UniquePen darkPen(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DDKSHADOW)));
        const kv::platform::SelectedObject selected(dc, darkPen.get());
        MoveToEx(dc, r.right - 1, r.top, nullptr);
        // LineTo leaves out its end point, so running to r.bottom colours the last pixel row as
        // well.
        LineTo(dc, r.right - 1, r.bottom);
        MoveToEx(dc, r.left, r.bottom - 1, nullptr);
        LineTo(dc, r.right, r.bottom - 1);
    }
    const bool pressed = (item->itemState & ODS_SELECTED) != 0;
    const bool focused = (item->itemState & ODS_FOCUS) != 0;
    // Pressed wins over focused, as a held button normally has both states.
    if (pressed) {
        FrameWith(dc, r.left, r.top, r.right, r.bottom, dark);
        FrameWith(dc, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, shadow);
    } else if (focused) {
        // Again the order makes the picture: the last two frames give a dark outline that is two
        // pixels thick at the right and bottom, with highlight inside the top left.
        FrameWith(dc, r.left, r.top, r.right - 2, r.bottom - 2, shadow);
        FrameWith(dc, r.left + 1, r.top + 1, r.right, r.bottom, highlight);
        FrameWith(dc, r.left, r.top, r.right, r.bottom, dark);
        FrameWith(dc, r.left, r.top, r.right - 1, r.bottom - 1, dark);
    }
    RECT focusRect{r.left + 4, r.top + 4, r.right - 4, r.bottom - 4};
    if (item->itemAction == ODA_DRAWENTIRE || item->itemAction == ODA_SELECT) {
        const int p = pressed ? 1 : 0;
        if (m_nIconWidth != 0 && m_nIconHeight != 0) {
            const int boxLeft = r.left + m_nIconMargin;
            // Centres the icon by height: a button 30 high with an icon of 16 gives 7.
            const int boxTop = ((r.bottom - r.top) - m_nIconHeight) / 2;
            const RECT box{boxLeft, boxTop, boxLeft + m_nIconWidth + 1, boxTop + m_nIconHeight + 1};
            FillRect(dc, &box, face);
            // The alternate icon shows in phase 1 while the timer runs. If it is null, nothing is
            // drawn in that phase and the icon blinks on and off.
            const HICON icon = m_nBlinkTimer != 0 && m_nBlinkPhase == 1 ? m_hAltIcon : m_hIcon;
            if (icon != nullptr)
                DrawIconEx(dc, boxLeft + 2 + p, boxTop + p, icon, m_nIconWidth, m_nIconHeight, 0, nullptr, DI_NORMAL);
        }
        if (!m_strCaption.IsEmpty()) {
            // The caption is centred in the space right of the icon, not in the whole button, and
            // shifts by 2 when pressed to look pushed in.
            RECT text{r.left + m_nIconMargin + m_nIconWidth, r.top, r.right - m_nIconMargin, r.bottom};
            if (pressed) OffsetRect(&text, 2, 2);
            const kv::platform::SelectedObject font(dc, m_hFont.get());
            DrawTextW(dc, m_strCaption, -1, &text, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
        if (focused) DrawFocusRect(dc, &focusRect);
    } else if (item->itemAction == ODA_FOCUS && focused) {
        DrawFocusRect(dc, &focusRect);
    }
}

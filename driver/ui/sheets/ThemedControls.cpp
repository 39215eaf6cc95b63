/*
 * Gives buttons, edits and spin controls a visual-styles look by subclassing them, and wraps
 * UxTheme.dll so that its functions are looked up at run time. Installing makes a record with an
 * open theme handle and the old window procedure, and stores it in the window's GWLP_USERDATA; the
 * new procedures and the drawing code find it there. Removing closes the handle, puts the old
 * procedure back and frees the record. Small combo box helpers, among them an owner-draw routine,
 * complete the set.
 */
#include "driver/ui/sheets/ThemedControls.h"

#include <commctrl.h>

#include <cwchar>
#include <memory>
#include <new>

#include "platform/handles.h"

namespace kv::driverui {

namespace {

constexpr int kThemePart = 1;
constexpr int kThemeColorWindow = COLOR_WINDOW;    // 5
constexpr int kThemeColorButtonFace = COLOR_BTNFACE;  // 15

// Any non-zero user data is taken for a record, so a window handled here must not use
// GWLP_USERDATA for anything else. Null means that no record is attached.
ThemedControlRecord* RecordOf(HWND window) {
    return reinterpret_cast<ThemedControlRecord*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// The control keeps its own behaviour because messages go on to the procedure it had before
// Attach; DefWindowProcW stands in when there is none.
LRESULT PassOn(ThemedControlRecord* record, HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return record && record->oldProc ? CallWindowProcW(record->oldProc, window, message, wParam, lParam)
                                     : DefWindowProcW(window, message, wParam, lParam);
}

// A theme handle belongs to the theme that was current when it was opened, so a theme change needs
// a new one. The class list must be the one the record was made with. The result may be null,
// which is why closing tests the handle first.
void ReopenTheme(ThemedControlRecord* record, const wchar_t* classList) {
    if (record->themeData) record->theme.CloseThemeData(record->themeData);
    record->themeData = record->theme.OpenThemeData(record->window, classList);
    InvalidateRect(record->window, nullptr, TRUE);
}

// Tracks the normal, hot and disabled states in the record and asks for a repaint at each change.
// No message is swallowed: each one still reaches the old procedure.
LRESULT CALLBACK ThemedButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ThemedControlRecord* record = RecordOf(window);
    if (!record) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_ENABLE:
            if (record->theme.IsThemeActive()) {
                record->state = wParam ? kThemeStateNormal : kThemeStateDisabled;
                InvalidateRect(window, nullptr, TRUE);
            }
            break;
        case WM_MOUSEMOVE:
            // Mouse moves arrive in a stream; the test for the normal state lets just the first
            // one arm the tracking and repaint, and keeps a disabled button from turning hot.
            if (record->theme.IsThemeActive() && record->state == kThemeStateNormal) {
                TRACKMOUSEEVENT track{sizeof track, TME_LEAVE, window, 0};
                // The hot state is set only when leave tracking was armed, because without a
                // WM_MOUSELEAVE nothing would take the button back to normal.
                if (TrackMouseEvent(&track)) {
                    record->state = kThemeStateHot;
                    InvalidateRect(window, nullptr, TRUE);
                }
            }
            break;
        case WM_MOUSELEAVE:
            if (record->theme.IsThemeActive() && record->state == kThemeStateHot) {
                record->state = kThemeStateNormal;
                InvalidateRect(window, nullptr, TRUE);
            }
            break;
        case WM_THEMECHANGED:
            ReopenTheme(record, L"Button");
            break;
        default:
            break;
    }
    return PassOn(record, window, message, wParam, lParam);
}

LRESULT CALLBACK ThemedEditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ThemedControlRecord* record = RecordOf(window);
    if (!record) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_NCPAINT && record->theme.IsThemeActive()) {
        // The old procedure paints the border first; the line drawn afterwards would otherwise be
        // painted over. With no active theme the message takes the plain path below.
        PassOn(record, window, message, wParam, lParam);
        platform::UniqueWindowDC dc(window, GetWindowDC(window));
        RECT clip{};
        GetClipBox(dc.get(), &clip);
        platform::UniqueGdi<HPEN> pen(CreatePen(PS_SOLID, 1, record->theme.GetThemeSysColor(record->themeData, kThemeColorWindow)));
        HGDIOBJ old = SelectObject(dc.get(), pen.get());
        // Covers the left border in the window colour, sparing the corners. LineTo leaves out its
        // end point, so a clip box from 0 to 20 gets pixels 1 to 18.
        MoveToEx(dc.get(), clip.left, clip.top + 1, nullptr);
        LineTo(dc.get(), clip.left, clip.bottom - 1);
        // A pen cannot be deleted while it is selected into a device context, so the old one goes
        // back before the pen's holder releases it.
        SelectObject(dc.get(), old);
        return 0;
    }
    if (message == WM_THEMECHANGED) ReopenTheme(record, L"Edit");
    return PassOn(record, window, message, wParam, lParam);
}

LRESULT CALLBACK ThemedSpinProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    ThemedControlRecord* record = RecordOf(window);
    if (!record) return DefWindowProcW(window, message, wParam, lParam);
    if (message == WM_THEMECHANGED) ReopenTheme(record, L"Edit");
    return PassOn(record, window, message, wParam, lParam);
}

// Returns null only when memory runs out; a theme that does not open just leaves themeData null.
// The window is not changed until Attach.
std::unique_ptr<ThemedControlRecord> MakeRecord(HWND window, const CUxThemeDll& holder, const wchar_t* classList) {
    std::unique_ptr<ThemedControlRecord> record(new (std::nothrow) ThemedControlRecord(holder.Module()));
    if (!record) return nullptr;
    record->window = window;
    record->themeData = record->theme.OpenThemeData(window, classList);
    record->state = kThemeStateNormal;
    return record;
}

// Takes over a non-null record. The order matters: the record, with oldProc filled in, must be in
// the user data before the new procedure is set, as that procedure looks it up on every message.
void Attach(std::unique_ptr<ThemedControlRecord> record, WNDPROC procedure) {
    HWND window = record->window;
    record->oldProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(window, GWLP_WNDPROC));
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(record.release()));
    SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(procedure));
}

// Does nothing for a window without a record, so a second removal has no effect. The old procedure
// is restored before the user data is cleared, and the record is freed on return, when the window
// no longer refers to it.
void Detach(HWND window) {
    std::unique_ptr<ThemedControlRecord> record(RecordOf(window));
    if (!record) return;
    if (record->themeData) record->theme.CloseThemeData(record->themeData);
    if (record->oldProc) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(record->oldProc));
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
}

}  // namespace

void CQYWnd::EnableAndShow(BOOL on) {
    EnableWindow(m_hWnd, on ? TRUE : FALSE);
    ShowWindow(m_hWnd, on ? SW_SHOW : SW_HIDE);
}

// Compares the item data of the entries in order, so the first of several equal values wins.
// Returns the selected index, or -1 with the selection left alone when no entry matches.
LRESULT CQYComboBox::SelectByValue(LPARAM value) {
    const LRESULT count = SendMessageW(m_hWnd, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < count; ++i)
        if (SendMessageW(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == value)
            return SendMessageW(m_hWnd, CB_SETCURSEL, static_cast<WPARAM>(i), 0);
    return -1;
}

LRESULT CQYComboBox::GetSelectedValue() const {
    const LRESULT selected = SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR) return CB_ERR;
    return SendMessageW(m_hWnd, CB_GETITEMDATA, static_cast<WPARAM>(selected), 0);
}

// CB_GETLBTEXT has no length argument: the caller's buffer must hold the longest entry and its
// terminating null.
LRESULT CQYComboBox::GetSelectedText(wchar_t* buffer) const {
    const LRESULT selected = SendMessageW(m_hWnd, CB_GETCURSEL, 0, 0);
    if (selected == CB_ERR || !buffer) return CB_ERR;
    return SendMessageW(m_hWnd, CB_GETLBTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(buffer));
}

LRESULT CQYComboBox::SetItemValue(int index, LPARAM value) {
    // GetSelectedValue returns CB_ERR, which is -1, for no selection; refusing -1 as item data
    // keeps the two apart.
    if (value == -1) return -1;
    return SendMessageW(m_hWnd, CB_SETITEMDATA, static_cast<WPARAM>(index), value);
}

// Paints one owner-drawn entry with the given text or, when text is null, with the entry's own. A
// maxLength of 0 or less means at most 259 characters.
void CQYComboBox::DrawItem(const DRAWITEMSTRUCT* item, const wchar_t* text, int maxLength) {
    if (!item) return;
    wchar_t own[260] = {};
    if (!text) {
        // Item -1 stands for an empty box or no selection, so there is no entry to read; a text
        // passed in is still drawn.
        if (item->itemID == static_cast<UINT>(-1)) return;
        const LRESULT length = SendMessageW(item->hwndItem, CB_GETLBTEXTLEN, item->itemID, 0);
        // The buffer takes 259 characters and the null; a longer entry is not drawn at all rather
        // than overrunning it.
        if (length == CB_ERR || length >= 260) return;
        if (SendMessageW(item->hwndItem, CB_GETLBTEXT, item->itemID, reinterpret_cast<LPARAM>(own)) == CB_ERR) return;
        text = own;
    }
    const bool selected = (item->itemState & ODS_SELECTED) != 0;
    const bool disabled = (item->itemState & ODS_DISABLED) != 0;
    const COLORREF oldText = SetTextColor(
        item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
    const COLORREF oldBack = SetBkColor(item->hDC, GetSysColor(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    TEXTMETRICW metrics{};
    GetTextMetricsW(item->hDC, &metrics);
    const RECT& r = item->rcItem;
    // The indent is two horizontal dialog units, divided first: a base width of 8 gives 4 pixels,
    // and 7 gives 2.
    const int x = (LOWORD(GetDialogBaseUnits()) / 4) * 2;
    // Centres the line vertically: a 20-pixel row and a 16-pixel font start the text 2 pixels
    // below the top.
    const int y = r.top + (r.bottom - r.top - metrics.tmHeight) / 2;
    const int length = static_cast<int>(wcsnlen(text, maxLength > 0 ? static_cast<std::size_t>(maxLength) : 259));
    // ETO_OPAQUE fills the whole row with the background colour, so the highlight covers more than
    // the text. The device context's colours are put back afterwards because the caller owns it.
    ExtTextOutW(item->hDC, r.left + x, y, ETO_CLIPPED | ETO_OPAQUE, &r, text, static_cast<UINT>(length), nullptr);
    SetTextColor(item->hDC, oldText);
    SetBkColor(item->hDC, oldBack);
}

// A module passed in is borrowed: m_owned does not take it, so it must stay loaded while this
// object is in use. Otherwise the library is loaded by its full system-folder path, not through
// the search order, and m_owned holds it.
CUxThemeDll::CUxThemeDll(HMODULE module) {
    if (module) {
        m_hModule = module;
        return;
    }
    wchar_t folder[MAX_PATH] = {}, path[MAX_PATH] = {};
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    // A result of MAX_PATH or more is the size needed, not a length written, so the folder is
    // unusable then.
    if (n == 0 || n >= MAX_PATH) return;
    if (swprintf(path, MAX_PATH, L"%ls\\%ls", folder, L"UxTheme.dll") < 0) return;
    m_owned.reset(LoadLibraryW(path));
    m_hModule = m_owned.get();
}

CUxThemeDll::~CUxThemeDll() = default;

// Looks a function up on first use and keeps its address in the slot, so a slot must always go
// with the same name. A failed lookup leaves the slot null and is tried again next time. The
// wrappers below turn a null result into FALSE, a null handle or 0; as an HRESULT, 0 counts as
// success.
template <typename Fn>
Fn CUxThemeDll::Resolve(FARPROC& slot, const char* name) {
    if (!m_hModule) return nullptr;
    if (!slot) slot = GetProcAddress(m_hModule, name);
    return reinterpret_cast<Fn>(reinterpret_cast<void*>(slot));
}

BOOL CUxThemeDll::IsThemeActive() {
    auto fn = Resolve<BOOL(WINAPI*)()>(m_pfnIsThemeActive, "IsThemeActive");
    return fn && fn() ? TRUE : FALSE;
}

HTHEME CUxThemeDll::OpenThemeData(HWND window, const wchar_t* classList) {
    auto fn = Resolve<HTHEME(WINAPI*)(HWND, LPCWSTR)>(m_pfnOpenThemeData, "OpenThemeData");
    return fn ? fn(window, classList) : nullptr;
}

HRESULT CUxThemeDll::CloseThemeData(HTHEME theme) {
    auto fn = Resolve<HRESULT(WINAPI*)(HTHEME)>(m_pfnCloseThemeData, "CloseThemeData");
    return fn ? fn(theme) : 0;
}

HRESULT CUxThemeDll::EnableThemeDialogTexture(HWND window, DWORD flags) {
    auto fn = Resolve<HRESULT(WINAPI*)(HWND, DWORD)>(m_pfnEnableThemeDialogTexture, "EnableThemeDialogTexture");
    return fn ? fn(window, flags) : 0;
}

BOOL CUxThemeDll::IsThemeBackgroundPartiallyTransparent(HTHEME theme, int state) {
    auto fn = Resolve<BOOL(WINAPI*)(HTHEME, int, int)>(m_pfnIsThemeBackgroundPartiallyTransparent,
                                                        "IsThemeBackgroundPartiallyTransparent");
    return fn ? fn(theme, kThemePart, state) : FALSE;
}

HRESULT CUxThemeDll::DrawThemeParentBackground(HWND window, HDC dc, const RECT* rect) {
    auto fn = Resolve<HRESULT(WINAPI*)(HWND, HDC, const RECT*)>(m_pfnDrawThemeParentBackground, "DrawThemeParentBackground");
    return fn ? fn(window, dc, rect) : 0;
}

HRESULT CUxThemeDll::DrawThemeBackground(HTHEME theme, HDC dc, int state, const RECT* rect, const RECT* clip) {
    auto fn = Resolve<HRESULT(WINAPI*)(HTHEME, HDC, int, int, const RECT*, const RECT*)>(m_pfnDrawThemeBackground,
                                                                                        "DrawThemeBackground");
    return fn ? fn(theme, dc, kThemePart, state, rect, clip) : 0;
}

COLORREF CUxThemeDll::GetThemeSysColor(HTHEME theme, int colorId) {
    auto fn = Resolve<COLORREF(WINAPI*)(HTHEME, int)>(m_pfnGetThemeSysColor, "GetThemeSysColor");
    return fn ? fn(theme, colorId) : 0;
}

HRESULT CUxThemeDll::DrawThemeText(HTHEME theme, HDC dc, int state, const wchar_t* text, const RECT* rect) {
    auto fn = Resolve<HRESULT(WINAPI*)(HTHEME, HDC, int, int, LPCWSTR, int, DWORD, DWORD, const RECT*)>(m_pfnDrawThemeText,
                                                                                                      "DrawThemeText");
    return fn ? fn(theme, dc, kThemePart, state, text, -1, DT_CENTER | DT_VCENTER | DT_SINGLELINE, 0, rect) : 0;
}

bool InstallThemedButton(HWND button, const CUxThemeDll& holder) {
    if (!button) return false;
    std::unique_ptr<ThemedControlRecord> record = MakeRecord(button, holder, L"Button");
    if (!record) {
        // Clears the user data so that later lookups for this window find no record.
        SetWindowLongPtrW(button, GWLP_USERDATA, 0);
        return false;
    }
    Attach(std::move(record), ThemedButtonProc);
    return true;
}

void RemoveThemedButton(HWND button) { Detach(button); }

bool InstallThemedSpinPair(HWND edit, HWND spin, const CUxThemeDll& holder) {
    if (!edit || !spin) return false;
    // Both records are made before either control is subclassed, so a failure leaves both with
    // their old procedures.
    std::unique_ptr<ThemedControlRecord> first = MakeRecord(edit, holder, L"Edit");
    std::unique_ptr<ThemedControlRecord> second = first ? MakeRecord(spin, holder, L"Edit") : nullptr;
    if (!first || !second) {
        // Freeing a record is kept apart from closing its theme handle, as in Detach, so the first
        // one's handle is closed here by hand.
        if (first && first->themeData) first->theme.CloseThemeData(first->themeData);
        SetWindowLongPtrW(edit, GWLP_USERDATA, 0);
        SetWindowLongPtrW(spin, GWLP_USERDATA, 0);
        return false;
    }
    Attach(std::move(first), ThemedEditProc);
    Attach(std::move(second), ThemedSpinProc);
    return true;
}

void RemoveThemedSpinPair(HWND edit, HWND spin) {
    Detach(edit);
    Detach(spin);
}

// Draws from the enabled argument, not from the record's tracked state. Returns 1 when done and 0
// when there is no item or record, or a theme call fails.
int DrawThemedSpinButton(const DRAWITEMSTRUCT* item, const wchar_t* text, BOOL enabled) {
    if (!item) return 0;
    ThemedControlRecord* record = RecordOf(item->hwndItem);
    if (!record) return 0;
    const int state = enabled ? kThemeStateNormal : kThemeStateDisabled;
    RECT clip{};
    GetClipBox(item->hDC, &clip);
    // Rounded or see-through parts let the parent show, so its background must be drawn before the
    // button's own.
    if (record->theme.IsThemeBackgroundPartiallyTransparent(record->themeData, state))
        record->theme.DrawThemeParentBackground(item->hwndItem, item->hDC, &clip);
    if (FAILED(record->theme.DrawThemeBackground(record->themeData, item->hDC, state, &item->rcItem, &clip))) return 0;
    // The first character alone picks the face: "+5" is drawn as "+", and a null, empty or other
    // text as a blank.
    const wchar_t* face = text && text[0] == L'+' ? L"+" : text && text[0] == L'-' ? L"-" : L" ";
    if (FAILED(record->theme.DrawThemeText(record->themeData, item->hDC, state, face, &item->rcItem))) return 0;
    const COLORREF colour =
        record->theme.GetThemeSysColor(record->themeData, enabled ? kThemeColorWindow : kThemeColorButtonFace);
    platform::UniqueGdi<HPEN> pen(CreatePen(PS_SOLID, 1, colour));
    HGDIOBJ old = SelectObject(item->hDC, pen.get());
    // Redraws the rightmost pixel column between the corners, in the window colour when enabled
    // and the button-face colour when not.
    MoveToEx(item->hDC, item->rcItem.right - 1, item->rcItem.top + 1, nullptr);
    LineTo(item->hDC, item->rcItem.right - 1, item->rcItem.bottom - 1);
    SelectObject(item->hDC, old);
    return 1;
}

// The record stays owned by the window; the pointer is valid until the control's theming is
// removed.
const ThemedControlRecord* FindThemedRecord(HWND window) { return RecordOf(window); }

}  // namespace kv::driverui

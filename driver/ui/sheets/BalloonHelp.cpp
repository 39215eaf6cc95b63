/*
 * Explains a dialog's controls in a balloon window, using a system tooltip only as the trigger.
 * The constructor registers the controls with the tooltip and creates the balloon hidden from use
 * until a notification arrives. OnNotify first supplies the tip text, then on TTN_SHOW has the
 * text copied, measured and placed at the cursor while the tooltip is put away. Measure must run
 * before the balloon is painted, because Paint relies on the text rectangle and format it stores.
 */
#include "driver/ui/sheets/BalloonHelp.h"

#include <algorithm>
#include <cwchar>
#include <memory>
#include <new>

#include "driver/ui/common/SafeString.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/ComDlg.h"
#include "driver/ui/sheets/SheetState.h"
#include "platform/handles.h"

namespace kv::driverui {

namespace {

constexpr int kBalloonTemplate = 16150, kBalloonBitmap = 16151, kFontSize = 16152, kFontFace = 16153;

// Looks up the module by the address of this very function, so it finds the DLL or program that
// holds the code. The reference count is left unchanged: the handle must not be freed, and it
// doesn't keep the module loaded.
HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

// The balloon window's own state.
struct BalloonWindowState {
    // Not owned; BalloonProc calls back through it to paint and to hide.
    CBalloonHelp* owner = nullptr;
    HWND window = nullptr;
    platform::UniqueBrush brush;  // the info-tip colour of the balloon's background
};

INT_PTR CALLBACK BalloonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* state = reinterpret_cast<BalloonWindowState*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (message == WM_INITDIALOG) {
        std::unique_ptr<BalloonWindowState> made(new (std::nothrow) BalloonWindowState);
        if (!made) return FALSE;
        made->owner = reinterpret_cast<CBalloonHelp*>(lParam);
        made->window = window;
        made->brush.reset(CreateSolidBrush(GetSysColor(COLOR_INFOBK)));
        // From here the window owns the state through its user data, and WM_DESTROY takes it back.
        // If the allocation failed, the user data stays 0 and every later message gets the default
        // handling.
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(made.release()));
        return FALSE;  // the balloon never takes the focus (nor the activation) from its dialog
    }
    // Messages can arrive before WM_INITDIALOG and after WM_DESTROY, when there is no state to
    // use.
    if (!state) return FALSE;
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            state->owner->Paint(dc);
            EndPaint(window, &ps);
            return TRUE;
        }
        case WM_CTLCOLORDLG:
        case WM_CTLCOLORSTATIC:
            // For these colour messages the dialog manager takes the brush straight from the
            // return value. The brush still belongs to the state, so it must live as long as the
            // window does.
            return reinterpret_cast<INT_PTR>(state->brush.get());
        case WM_MOUSEMOVE:
            if (state->owner->IsShown()) state->owner->Hide();
            return TRUE;
        case WM_DESTROY: {
            // The user data is cleared before this pointer goes out of scope, so messages that
            // follow WM_DESTROY don't reach freed memory.
            const std::unique_ptr<BalloonWindowState> gone(state);  // the window's state goes with it
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            return FALSE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

// Leaves 10 pixels between bitmap and text and 10 after the text. A single line of 100 x 13 beside
// a 24 x 26 bitmap gives a width of 100 + 24 + 20 = 144 and a height of max(28, 31) = 31; the text
// runs from x 34 to 134 and, centred by font height, from y 9 to 22. Several lines are centred by
// the height of the whole text instead.
BalloonLayout ComputeBalloonLayout(SIZE text, int fontHeight, SIZE bitmap, bool severalLines) {
    BalloonLayout layout;
    layout.format = severalLines ? DT_WORDBREAK : DT_SINGLELINE;
    layout.size.cx = text.cx + bitmap.cx + 20;
    layout.size.cy = std::max<LONG>(text.cy + 15, bitmap.cy + 5 + (severalLines ? 10 : 0));
    layout.text.left = bitmap.cx + 10;
    layout.text.top = severalLines ? (layout.size.cy - text.cy) / 2 : (layout.size.cy - fontHeight) / 2;
    layout.text.right = layout.text.left + text.cx;
    layout.text.bottom = layout.text.top + text.cy;
    return layout;
}

// On a work area with a negative left edge, x = 0 counts as the right border: with the cursor at
// -50, a balloon 144 wide would end at 94, so it moves to -144. Elsewhere it is pushed back from
// limit.right. Vertically, a balloon that would pass the bottom goes 5 pixels above the cursor: 31
// high at y 1060 with a bottom of 1080 lands at 1024. Otherwise it takes the top of the reference
// rectangle, plus one.
POINT PlaceBalloon(SIZE balloon, POINT cursor, const RECT& limit, bool workArea, const RECT& reference) {
    POINT at{};
    if (!workArea || limit.left >= 0)
        at.x = cursor.x + balloon.cx > limit.right ? limit.right - balloon.cx : cursor.x;
    else
        at.x = cursor.x + balloon.cx <= 0 ? cursor.x : -balloon.cx;
    at.y = cursor.y + balloon.cy > limit.bottom ? cursor.y - balloon.cy - 5 : reference.top + 1;
    return at;
}

CBalloonHelp::CBalloonHelp(HWND owner, int dialogId, CSheetState* state)
    : m_hModule(ThisModule()), m_hOwner(owner), m_nDialogId(dialogId), m_pState(state) {
    if (state && state->resources) m_hUiModule = state->resources->UiModule();
    m_hTooltip = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                                 CW_USEDEFAULT, owner, nullptr, m_hModule, nullptr);
    // RegisterTool reads this flag to choose between adding and deleting, so it must be set before
    // the children are walked.
    m_bRegistering = true;
    if (m_hTooltip) {
        EnumChildWindows(owner, EnumToolChild, reinterpret_cast<LPARAM>(this));
        // The tooltip's own settings, once for all its tools: it stays up for twenty double-click
        // times and wraps at the screen's width.
        SendMessageA(m_hTooltip, TTM_SETDELAYTIME, TTDT_AUTOPOP, MAKELPARAM(LOWORD(20 * GetDoubleClickTime()), 0));
        platform::UniqueWindowDC screen(nullptr, GetDC(nullptr));
        SendMessageA(m_hTooltip, TTM_SETMAXTIPWIDTH, 0, GetDeviceCaps(screen.get(), HORZRES));
    }
    // Balloons stay enabled when there is no state or no settings; only the stored flag turns them
    // off.
    m_bEnabled = !(state && state->settings &&
                   SheetSettings::TestMessageFlagsInSettings(*state->settings, SheetSettings::kBalloonsOff));
    m_uFormat = DT_SINGLELINE;
    // The balloon's template is a resource of the UI module. Whenever m_hBalloon is null, OnNotify
    // ignores every notification.
    if (m_hUiModule)
        m_hBalloon = CreateDialogParamW(m_hUiModule, MAKEINTRESOURCEW(kBalloonTemplate), owner, BalloonProc,
                                        reinterpret_cast<LPARAM>(this));
}

CBalloonHelp::~CBalloonHelp() { Destroy(); }

// EnumChildWindows also visits nested children, so controls inside other controls are registered
// too. Static texts are skipped. The same walk serves for removal in Destroy.
BOOL CALLBACK CBalloonHelp::EnumToolChild(HWND child, LPARAM self) {
    wchar_t name[64] = {};
    GetClassNameW(child, name, 64);
    if (_wcsicmp(name, L"Static") != 0) reinterpret_cast<CBalloonHelp*>(self)->RegisterTool(child);
    return TRUE;
}

void CBalloonHelp::RegisterTool(HWND child) {
    TTTOOLINFOA tool{};
    tool.cbSize = sizeof tool;
    // TTF_SUBCLASS lets the tooltip watch the control's mouse messages by itself, with no relaying
    // by the dialog. TTF_IDISHWND makes the tool's id the window handle, which OnNotify later
    // turns into a control id.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = m_hOwner;
    tool.uId = reinterpret_cast<UINT_PTR>(child);
    // No text is stored with the tool; the tooltip asks the owner for it through a notification
    // each time it needs it.
    tool.lpszText = LPSTR_TEXTCALLBACKA;
    SendMessageA(m_hTooltip, m_bRegistering ? TTM_ADDTOOLA : TTM_DELTOOLA, 0, reinterpret_cast<LPARAM>(&tool));
}

// SWP_NOMOVE keeps the tooltip's corner where it was, so its top can still serve as the reference
// for placing the balloon.
void CBalloonHelp::HideTooltip() {
    if (m_hTooltip)
        SetWindowPos(m_hTooltip, nullptr, 0, 0, 1, 1, SWP_HIDEWINDOW | SWP_NOACTIVATE | SWP_NOZORDER | SWP_NOMOVE);
}

std::wstring CBalloonHelp::UiString(int id) const {
    return m_pState && m_pState->resources ? m_pState->resources->LoadUiString(id) : std::wstring();
}

// The text comes from the caller either directly or as a string id, as isStringId tells. When
// balloons are disabled, the tooltip is given an empty text, with which it doesn't appear.
void CBalloonHelp::OnNotify(const wchar_t* text, int stringId, NMHDR* header, bool isStringId) {
    if (!m_hBalloon || !header) return;
    switch (header->code) {
        case TTN_GETDISPINFOW: {
            auto* info = reinterpret_cast<NMTTDISPINFOW*>(header);
            if (m_bEnabled) ProvideText(info, text, stringId, isStringId);
            else ProvideText(info, L"", 0, false);
            HideTooltip();
            break;
        }
        case TTN_SHOW:
            if (m_bEnabled) {
                // The id is a window handle only for tools of this object's own tooltip; for
                // another sender the control id is 0.
                const int control = (header->hwndFrom == m_hTooltip) ? GetDlgCtrlID(reinterpret_cast<HWND>(header->idFrom)) : 0;
                ShowForControl(text, stringId, isStringId, control);
            }
            break;
        // The property page is losing its activation, and the balloon would otherwise stay up over
        // the next page.
        case PSN_KILLACTIVE:
            Hide();
            break;
        default:
            break;
    }
}

// The tooltip reads the text after this returns, so a loaded string is kept in a member and a
// direct one in the notification's own 80-character szText. That limit doesn't shorten the
// balloon, which takes its text from the source again in ShowForControl.
void CBalloonHelp::ProvideText(NMTTDISPINFOW* info, const wchar_t* text, int stringId, bool isStringId) {
    if (isStringId) {
        info->hinst = m_hUiModule;
        m_szTipText.fill(L'\0');
        SafeStrCopyW(m_szTipText.data(), m_szTipText.size(), UiString(stringId).c_str());
        info->lpszText = m_szTipText.data();
    } else {
        info->hinst = nullptr;
        SafeStrCopyW(info->szText, 80, text ? text : L"");
        info->lpszText = info->szText;
    }
}

// While a balloon is up, a further call only puts the tooltip away; the text and position stay
// until Hide clears m_bShown.
void CBalloonHelp::ShowForControl(const wchar_t* text, int stringId, bool isStringId, int controlId) {
    if (!m_bShown) {
        m_bShown = true;
        m_nControlId = controlId;
        std::wstring loaded = isStringId ? UiString(stringId) : std::wstring(text ? text : L"");
        if (loaded.size() > 259) loaded.resize(259);
        SafeStrCopyW(m_szText.data(), m_szText.size(), loaded.c_str());
        SIZE size{};
        if (m_hBalloon && Measure(size)) {
            RECT reference{};
            GetWindowRect(m_hTooltip, &reference);
            PlaceAtCursor(size, reference);
        } else {
            m_bShown = false;  // nothing to explain: no balloon
        }
    }
    HideTooltip();
}

// Size and face are UI strings, so they follow the UI resources. Measure and Paint both get their
// font here, which keeps the measured rectangle fitting the drawn text. The caller owns the font.
HFONT CBalloonHelp::CreateTextFont(HDC dc) const {
    return CreateSheetFont(dc, UiString(kFontSize), UiString(kFontFace));
}

// Finds the widest line first, then the height of the whole text at that width. Returns false for
// an empty text, which means no balloon.
bool CBalloonHelp::Measure(SIZE& size) {
    const std::wstring text(m_szText.data());
    if (text.empty()) return false;
    platform::UniqueWindowDC dc(m_hBalloon, GetDC(m_hBalloon));
    platform::UniqueFont font(CreateTextFont(dc.get()));
    HGDIOBJ old = SelectObject(dc.get(), font.get());
    SetTextAlign(dc.get(), TA_LEFT);
    LONG widest = 0;
    bool several = false;
    // Splits at line feeds: "ab\ncd" is measured as "ab" from 0 and "cd" from 3, and the search
    // then finds no further line feed and ends the loop.
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find(L'\n', start);
        const std::wstring line = text.substr(start, end == std::wstring::npos ? std::wstring::npos : end - start);
        RECT r{0, 0, 0, 0};
        DrawTextW(dc.get(), line.c_str(), static_cast<int>(line.size()), &r, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
        widest = std::max(widest, r.right - r.left);
        if (end == std::wstring::npos) break;
        several = true;
        start = end + 1;
    }
    RECT r{0, 0, widest, 0};
    DrawTextW(dc.get(), text.c_str(), static_cast<int>(text.size()), &r,
              DT_CALCRECT | DT_NOPREFIX | (several ? DT_WORDBREAK : DT_SINGLELINE));
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc.get(), &metrics);
    // The font must be out of the device context before its wrapper deletes it.
    SelectObject(dc.get(), old);
    // These sizes apply when the bitmap can't be loaded. The bitmap is only measured, to reserve
    // room beside the text; DrawInfoIcon draws the system's information icon there.
    SIZE bitmapSize{24, 26};
    if (m_pState && m_pState->resources) {
        platform::UniqueBitmap bitmap(static_cast<HBITMAP>(
            LoadImageW(m_hUiModule, MAKEINTRESOURCEW(kBalloonBitmap), IMAGE_BITMAP, 0, 0, 0)));
        BITMAP info{};
        if (bitmap && GetObjectW(bitmap.get(), sizeof info, &info)) bitmapSize = {info.bmWidth, info.bmHeight};
    }
    const BalloonLayout layout =
        ComputeBalloonLayout({several ? widest : r.right - r.left, r.bottom - r.top}, metrics.tmHeight, bitmapSize, several);
    m_uFormat = layout.format;
    m_rcText = layout.text;
    size = layout.size;
    return true;
}

// The work area is used only on a secondary monitor whose work area doesn't start at 0,0;
// otherwise the desktop window's rectangle is the limit. The workArea flag tells PlaceBalloon that
// coordinates may be negative.
void CBalloonHelp::PlaceAtCursor(SIZE size, const RECT& reference) {
    HMONITOR monitor = MonitorFromWindow(GetForegroundWindow(), MONITOR_DEFAULTTONEAREST);
    MONITORINFO info{};
    info.cbSize = sizeof info;
    RECT limit{};
    bool workArea = false;
    if (monitor && GetMonitorInfoW(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY) &&
        (info.rcWork.left != 0 || info.rcWork.top != 0)) {
        limit = info.rcWork;
        workArea = true;
    } else {
        GetWindowRect(GetDesktopWindow(), &limit);
    }
    POINT cursor{};
    GetCursorPos(&cursor);
    const POINT at = PlaceBalloon(size, cursor, limit, workArea, reference);
    SetWindowPos(m_hBalloon, HWND_TOP, at.x, at.y, size.cx, size.cy, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    // Paints at once, even if the new balloon has the same size and place as the last one and only
    // its text differs.
    RedrawWindow(m_hBalloon, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
}

// Draws the icon on a tip-coloured bitmap two pixels larger than the icon, then scales that to 24
// x 24; a 32-pixel icon goes through a 34 x 34 bitmap. The pen has the brush's colour, so the
// rectangle shows no border.
void CBalloonHelp::DrawInfoIcon(HDC dc) {
    const int w = GetSystemMetrics(SM_CXICON) + 2, h = GetSystemMetrics(SM_CYICON) + 2;
    platform::UniqueDC memory(CreateCompatibleDC(dc));
    platform::UniqueBitmap bitmap(CreateCompatibleBitmap(dc, w, h));
    HGDIOBJ oldBitmap = SelectObject(memory.get(), bitmap.get());
    platform::UniquePen pen(CreatePen(PS_SOLID, 1, GetSysColor(COLOR_INFOBK)));
    platform::UniqueBrush brush(CreateSolidBrush(GetSysColor(COLOR_INFOBK)));
    HGDIOBJ oldPen = SelectObject(memory.get(), pen.get());
    HGDIOBJ oldBrush = SelectObject(memory.get(), brush.get());
    Rectangle(memory.get(), 0, 0, w, h);
    DrawIcon(memory.get(), 0, 2, LoadIconW(nullptr, IDI_INFORMATION));
    SetStretchBltMode(dc, HALFTONE);
    StretchBlt(dc, 5, m_uFormat == DT_WORDBREAK ? 5 : 0, 24, 24, memory.get(), 0, 0, w, h, SRCCOPY);
    SelectObject(memory.get(), oldPen);
    SelectObject(memory.get(), oldBrush);
    SelectObject(memory.get(), oldBitmap);
}

// Composes icon and text in a memory bitmap and copies it in one step, which avoids flicker.
void CBalloonHelp::Paint(HDC dc) {
    RECT client{};
    GetClientRect(m_hBalloon, &client);
    platform::UniqueDC memory(CreateCompatibleDC(dc));
    platform::UniqueBitmap bitmap(CreateCompatibleBitmap(dc, client.right, client.bottom));
    HGDIOBJ oldBitmap = SelectObject(memory.get(), bitmap.get());
    SetBkMode(memory.get(), TRANSPARENT);
    platform::UniqueBrush brush(CreateSolidBrush(GetSysColor(COLOR_INFOBK)));
    FillRect(memory.get(), &client, brush.get());
    SetTextColor(memory.get(), GetSysColor(COLOR_INFOTEXT));
    DrawInfoIcon(memory.get());
    platform::UniqueFont font(CreateTextFont(memory.get()));
    HGDIOBJ oldFont = SelectObject(memory.get(), font.get());
    RECT text = m_rcText;
    DrawTextW(memory.get(), m_szText.data(), static_cast<int>(wcsnlen(m_szText.data(), 255)), &text, m_uFormat | DT_NOPREFIX);
    SelectObject(memory.get(), oldFont);
    // Leaves a rim one pixel wide uncopied: for a client width of 144, columns 1 to 142 are
    // written.
    BitBlt(dc, client.left + 1, client.top + 1, client.right - 2, client.bottom - 2, memory.get(), 1, 1, SRCCOPY);
    SelectObject(memory.get(), oldBitmap);
}

void CBalloonHelp::Hide() {
    if (!m_bShown) return;
    ShowWindow(m_hBalloon, SW_HIDE);
    m_bShown = false;
}

// Can be called again without harm, since each handle is cleared once its window is destroyed.
void CBalloonHelp::Destroy() {
    if (m_hBalloon) {
        // Sends WM_DESTROY before returning, and so frees the balloon's window state.
        DestroyWindow(m_hBalloon);
        m_hBalloon = nullptr;
    }
    if (m_hTooltip) {
        // Turns RegisterTool to deleting. The tools are removed while the tooltip still exists,
        // and only if the owner window is still there to have its children walked.
        m_bRegistering = false;
        if (IsWindow(m_hOwner)) EnumChildWindows(m_hOwner, EnumToolChild, reinterpret_cast<LPARAM>(this));
        DestroyWindow(m_hTooltip);
        m_hTooltip = nullptr;
    }
    m_bShown = false;
}

}  // namespace kv::driverui

/*
 * Turns button types and view modes into the captions, visibility and enabled state of the status
 * window's buttons. Each view first lets CStatusView do the common part and then treats its own
 * controls, whose handles Initialize has to fetch before anything else is called. A type whose
 * string is empty means that there is no such button, and that answer is kept in availability
 * flags. EnableWindow and, in CButtonView, ShowWindow rebuild the controls from these flags, so
 * hiding and showing a view does not bring back a button that was not offered. SetItemState
 * changes the controls from outside and updates the flags to match, except through the alias id
 * 310.
 */
#include "driver/statusmonitor/window/ButtonViews.h"

#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/utilities/StmString.h"

#include <cwchar>

namespace {

constexpr int kSub = 325, kSubAlias = 310, kBuyInk = 388, kLink = 410;

// Id 0 and a string that cannot be loaded both give an empty text, which SetButtons takes as "no
// button".
CStmString Text(UINT id, HMODULE module) {
    CStmString text;
    if (id != 0) text.LoadString(id, module);
    return text;
}

// A dialog form need not contain every control, so a null handle is passed over here and in
// Enable.
void Show(HWND control, bool show) {
    if (control != nullptr) ::ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

void Enable(HWND control, bool enable) {
    if (control != nullptr) ::EnableWindow(control, enable);
}

// A visible but disabled control gives kItemVisible alone; a missing one gives kItemUnknown, which
// is not the same as hidden and disabled.
uint32_t StateOf(HWND control) {
    if (control == nullptr) return kItemUnknown;
    // The control's own visibility, whether or not the window is shown yet.
    const bool shown = (GetWindowLongW(control, GWL_STYLE) & WS_VISIBLE) != 0;
    return (shown ? kItemVisible : 0) | (IsWindowEnabled(control) ? kItemEnabled : 0);
}

}  // namespace

void AttachBuyInkButton(CIconButton& button, HWND control, HMODULE context) {
    if (control == nullptr) return;
    button.Attach(control);
    // The brush is made once and kept by the button, so attaching again does not create a second
    // one.
    if (!button.m_hBackBrush) button.m_hBackBrush.reset(CreateSolidBrush(RGB(255, 204, 0)));
    button.m_strCaption = Text(31299, context);
    button.m_nWeight = 700;
    const CStmString face = Text(170, context), size = Text(171, context);
    if (!face.IsEmpty()) button.m_strFaceName = face;
    // The size string is read as a decimal number; text that does not begin with one gives 0.
    // Caption, weight, face and size are all set before ApplyFont.
    if (!size.IsEmpty()) button.m_nSize = static_cast<int32_t>(std::wcstol(size.c_str(), nullptr, 10));
    button.ApplyFont();
}

HFONT TwelvePointFont(HWND control) {
    int dpi = 96;
    if (const auto dc = kv::platform::UniqueWindowDC::Get(control)) dpi = GetDeviceCaps(dc.get(), LOGPIXELSY);
    // The negative sign asks for the character height instead of the cell height. At 96 dpi 12
    // points give -16, at 120 dpi -20.
    const int height = -MulDiv(12, dpi, 72);
    LOGFONTW lf{};
    // WM_GETFONT returns null for a control that uses the system font; that case, or a font that
    // cannot be read, goes to the new roman font below.
    if (auto font = reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0));
        font != nullptr && GetObjectW(font, sizeof lf, &lf) == sizeof lf) {
        lf.lfHeight = height;
        // Width 0 lets Windows choose the width that fits the new height; the old width would
        // distort the letters.
        lf.lfWidth = 0;
        return CreateFontIndirectW(&lf);
    }
    return CreateFontW(height, 0, 0, 0, 0, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_ROMAN, L"");
}

// --- CButtonView -------------------------------------------------------------------------------

bool CButtonView::Initialize(HWND dialog, HMODULE context, LPARAM extra) {
    CStatusView::Initialize(dialog, context, extra);
    m_SubButton.m_hWnd = GetDlgItem(dialog, kSub);
    AttachBuyInkButton(m_BuyInk, GetDlgItem(dialog, kBuyInk), context);
    // Until SetButtons runs, the main button counts as offered and the sub button does not.
    m_bMainAvailable = 1;
    m_bSubAvailable = 0;
    InitRect(381, 379, false);
    return true;
}

// Zero, negative ids and ids without a string all hide and disable the button and clear its
// caption. The two flags set here decide what EnableWindow and ShowWindow do later.
void CButtonView::SetButtons(int32_t mainType, int32_t subType) {
    HWND ok = GetDlgItem(m_hDlg, IDOK);
    const CStmString main = Text(static_cast<UINT>(mainType > 0 ? mainType : 0), m_hContext);
    m_bMainAvailable = !main.IsEmpty() ? 1 : 0;
    Enable(ok, m_bMainAvailable != 0);
    Show(ok, m_bMainAvailable != 0);
    if (ok != nullptr) SetWindowTextW(ok, main.c_str());
    const CStmString sub = Text(static_cast<UINT>(subType > 0 ? subType : 0), m_hContext);
    m_bSubAvailable = !sub.IsEmpty() ? 1 : 0;
    Enable(m_SubButton.m_hWnd, m_bSubAvailable != 0);
    Show(m_SubButton.m_hWnd, m_bSubAvailable != 0);
    if (m_SubButton.m_hWnd != nullptr) SetWindowTextW(m_SubButton.m_hWnd, sub.c_str());
    // With a last parameter of 0 and a first of 1 the message moves the focus to the previous tab
    // stop. It goes through the dialog, which also keeps the default button's frame right, as
    // SetFocus would not.
    if (m_bSubAvailable && subType != 1614) SendMessageW(m_hDlg, WM_NEXTDLGCTL, 1, 0);
}

// Modes 1 and 2 offer both command buttons as far as they are available; mode 6 leaves out the sub
// button and the link. The result is what the base class returned, not the outcome for the single
// buttons.
bool CButtonView::EnableWindow(bool enable) {
    const bool previous = CStatusView::EnableWindow(enable);
    HWND ok = GetDlgItem(m_hDlg, IDOK), buy = GetDlgItem(m_hDlg, kBuyInk), link = GetDlgItem(m_hDlg, kLink);
    if ((m_nViewMode == 1 || m_nViewMode == 2) && enable) {
        Enable(ok, m_bMainAvailable != 0);
        Enable(m_SubButton.m_hWnd, m_bSubAvailable != 0);
        Enable(buy, true);
        Enable(link, true);
    } else if (m_nViewMode == 6 && enable) {
        Enable(ok, m_bMainAvailable != 0);
        Enable(m_SubButton.m_hWnd, false);
        Enable(buy, true);
        Enable(link, false);
    } else {
        // Reached for disabling in any mode and for enabling in the remaining modes. There the
        // buy-ink button and the link follow the request while the two command buttons stay
        // disabled.
        Enable(m_SubButton.m_hWnd, false);
        Enable(ok, false);
        Enable(buy, enable);
        Enable(link, enable);
    }
    return previous;
}

// Follows the same modes as EnableWindow, with two differences: the buy-ink button also needs
// m_bBuyInkAllowed, and the remaining modes hide all four controls even when the view is shown.
bool CButtonView::ShowWindow(bool show) {
    const bool previous = CStatusView::ShowWindow(show);
    HWND ok = GetDlgItem(m_hDlg, IDOK), buy = GetDlgItem(m_hDlg, kBuyInk), link = GetDlgItem(m_hDlg, kLink);
    if ((m_nViewMode == 1 || m_nViewMode == 2) && show) {
        Show(ok, m_bMainAvailable != 0);
        Show(m_SubButton.m_hWnd, m_bSubAvailable != 0);
        Show(buy, m_bBuyInkAllowed != 0);
        Show(link, true);
    } else if (m_nViewMode == 6 && show) {
        Show(ok, m_bMainAvailable != 0);
        Show(m_SubButton.m_hWnd, false);
        Show(buy, m_bBuyInkAllowed != 0);
        Show(link, false);
    } else {
        Show(m_SubButton.m_hWnd, false);
        Show(ok, false);
        Show(buy, false);
        Show(link, false);
    }
    return previous;
}

bool CButtonView::SetDefaultFocus() {
    if (!IsEnabled() || !IsVisible()) return false;
    HWND target = nullptr;
    if (m_nViewMode == 1) target = m_SubButton.m_hWnd;
    else if (m_nViewMode == 2 || m_nViewMode == 6) target = GetDlgItem(m_hDlg, IDOK);
    // In mode 1 without a sub button the target is hidden, so the focus stays where it is and the
    // caller gets false. IsWindowVisible also looks at the parents, so nothing is focused in a
    // hidden window either.
    if (target == nullptr || !IsWindowVisible(target)) return false;
    SetFocus(target);
    return true;
}

uint32_t CButtonView::GetItemState(int32_t id) const {
    if (id == IDOK) return StateOf(GetDlgItem(m_hDlg, IDOK));
    if (id == kSub || id == kSubAlias) return StateOf(m_SubButton.m_hWnd);
    return kItemUnknown;
}

bool CButtonView::SetItemState(int32_t id, uint32_t bits) {
    if (id == IDOK) {
        HWND ok = GetDlgItem(m_hDlg, IDOK);
        ApplyItemState(ok, bits);
        // The flag is read back from the control, so a button disabled here also stays disabled at
        // the next EnableWindow(true) and is hidden by the next ShowWindow(true).
        m_bMainAvailable = ok != nullptr && IsWindowEnabled(ok) ? 1 : 0;
        return true;
    }
    if (id == kSub) {
        ApplyItemState(m_SubButton.m_hWnd, bits);
        m_bSubAvailable = m_SubButton.m_hWnd != nullptr && IsWindowEnabled(m_SubButton.m_hWnd) ? 1 : 0;
        return true;
    }
    // The alias changes the same control as 325 but leaves m_bSubAvailable alone, so the next
    // EnableWindow or ShowWindow goes back to the earlier availability.
    if (id == kSubAlias) {
        ApplyItemState(m_SubButton.m_hWnd, bits);
        return true;
    }
    return false;
}

void CButtonView::Move(int32_t x, int32_t y) {
    m_controls = {kSub, IDOK, kBuyInk, kLink};
    CStatusView::Move(x, y);
}

void CButtonView::OnDrawItem(int32_t id, const DRAWITEMSTRUCT* item) {
    if (id == kBuyInk) m_BuyInk.DrawItem(item);
}

// --- CSimpleStatusView -------------------------------------------------------------------------

CSimpleStatusView::~CSimpleStatusView() = default;

bool CSimpleStatusView::Initialize(HWND dialog, HMODULE context, LPARAM extra) {
    CStatusView::Initialize(dialog, context, extra);
    m_Icon.m_hWnd = GetDlgItem(dialog, 31704);
    m_Message.m_hWnd = GetDlgItem(dialog, 31701);
    m_Button.m_hWnd = GetDlgItem(dialog, 31702);
    m_Extra1.m_hWnd = GetDlgItem(dialog, 31707);
    m_Extra2.m_hWnd = GetDlgItem(dialog, 31703);
    m_hIconFull.reset(static_cast<HICON>(LoadImageW(context, MAKEINTRESOURCEW(31705), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR)));
    m_hIconEmpty.reset(static_cast<HICON>(LoadImageW(context, MAKEINTRESOURCEW(31706), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR)));
    m_bButtonEnabled = 1;
    m_controls = {31704, 31701, 31702, 31707, 31703};
    // From marker 31700 to the bottom of the window, less the frame.
    if (HWND marker = GetDlgItem(dialog, 31700)) {
        RECT a{}, w{};
        GetWindowRect(marker, &a);
        GetWindowRect(dialog, &w);
        const int frame = GetSystemMetrics(SM_CYDLGFRAME);
        // The differences of screen positions make this independent of where the window stands.
        // For a window from 100 to 500 with the marker at 300 and a frame of 3, the bottom becomes
        // 497 - 300 = 197 and the origin below 300 - 100 = 200.
        m_rcView = RECT{frame, 0, (w.right - w.left) - frame, (w.bottom - frame) - a.top};
        m_nOriginX = frame;
        m_nOriginY = a.top - w.top;
        ::ShowWindow(marker, SW_HIDE);
    }
    if (m_Message.m_hWnd != nullptr) {
        // WM_SETFONT does not hand over ownership, so the view keeps the font for as long as the
        // control may draw with it.
        m_hFont.reset(TwelvePointFont(m_Message.m_hWnd));
        SendMessageW(m_Message.m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(m_hFont.get()), TRUE);
    }
    return true;
}

bool CSimpleStatusView::SetViewStatus(CPrinterStatus* status, CProgressInfo*) {
    if (status == nullptr) return true;
    CStmString message;
    status->LoadStatusMessage(message);
    if (m_Message.m_hWnd != nullptr) SetWindowTextW(m_Message.m_hWnd, message.c_str());
    const int32_t bitmap = status->PrinterBmp().nBitmapId;
    HICON icon = nullptr;
    bool set = true;
    // For 512 and 510 a missing icon leaves the present picture. Other bitmap ids keep set true
    // with a null icon, which clears the picture.
    if (bitmap == 512) set = (icon = m_hIconFull.get()) != nullptr;
    else if (bitmap == 510) set = (icon = m_hIconEmpty.get()) != nullptr;
    if (set && m_Icon.m_hWnd != nullptr) SendMessageW(m_Icon.m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(icon), 0);
    return true;
}

void CSimpleStatusView::SetMainButton(int32_t mainType) {
    // Unlike CButtonView::SetButtons, a type of 0 or without text changes nothing here: the button
    // keeps its last caption and state. A call on a hidden view is ignored too.
    if (mainType == 0 || !IsVisible() || m_Button.m_hWnd == nullptr) return;
    CStmString text;
    if (!text.LoadString(static_cast<UINT>(mainType), m_hContext) || text.IsEmpty()) return;
    m_bButtonEnabled = 1;
    ::EnableWindow(m_Button.m_hWnd, TRUE);
    ::ShowWindow(m_Button.m_hWnd, SW_SHOW);
    SetWindowTextW(m_Button.m_hWnd, text.c_str());
}

bool CSimpleStatusView::SetDefaultFocus() {
    if (m_Button.m_hWnd == nullptr || !IsWindowVisible(m_Button.m_hWnd)) return false;
    SetFocus(m_Button.m_hWnd);
    return true;
}

uint32_t CSimpleStatusView::GetItemState(int32_t id) const {
    return id == 31702 ? StateOf(m_Button.m_hWnd) : kItemUnknown;
}

bool CSimpleStatusView::SetItemState(int32_t id, uint32_t bits) {
    if (id != 31702) return false;
    ApplyItemState(m_Button.m_hWnd, bits);
    // Remembered for EnableWindow, which would otherwise switch the button on again together with
    // the view.
    m_bButtonEnabled = m_Button.m_hWnd != nullptr && IsWindowEnabled(m_Button.m_hWnd) ? 1 : 0;
    return true;
}

bool CSimpleStatusView::EnableWindow(bool enable) {
    const bool previous = CStatusView::EnableWindow(enable);
    // The button is left out of this loop because it also depends on m_bButtonEnabled.
    for (const CStmControl* c : {&m_Icon, &m_Message, &m_Extra1, &m_Extra2}) Enable(c->m_hWnd, enable);
    Enable(m_Button.m_hWnd, enable && m_bButtonEnabled);
    return previous;
}

bool CSimpleStatusView::ShowWindow(bool show) {
    const bool previous = CStatusView::ShowWindow(show);
    for (const CStmControl* c : {&m_Icon, &m_Message, &m_Button, &m_Extra1, &m_Extra2}) Show(c->m_hWnd, show);
    return previous;
}

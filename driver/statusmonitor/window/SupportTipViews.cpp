/*
 * Runs the support controls and the rotating tips of the status window. Initialize binds the
 * controls and builds the tip list from string resources; after that, showing or hiding the view
 * starts or stops a timer on the tip text control, whose replaced window procedure hands the ticks
 * to the view. SetViewStatus brings in printer and job data, which add or remove reserved tips,
 * advance the tip on a new job and hold it when little time is left. These paths share the list
 * and its current index, so code that changes the list must keep the index in step.
 */
#include "driver/statusmonitor/window/SupportTipViews.h"
#include "platform/window_timers.h"

#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/acquisition/ProgressMeter.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/window/JobProgressView.h"

#include <algorithm>
#include <cwchar>

namespace {

constexpr int kSupport = 386, kInkViewButton = 387;
constexpr int kTipCaption = 317, kTipText = 318, kTipLink = 320, kTipIcon = 319, kTipFrame = 216;
// One bit in each hex digit; a single one of them set in WarningBits is enough to list the low-ink
// tip.
constexpr uint64_t kLowInkWarnings = 0x11111111111ull;
constexpr int32_t kRestartCountdown = 5;

// An id counts only if its string exists and is not empty, so a blank resource entry keeps its tip
// out of the list.
bool Loads(UINT id, HMODULE module) {
    CStmString text;
    return text.LoadString(id, module) && !text.IsEmpty();
}

void Show(HWND control, bool show) {
    if (control != nullptr) ::ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

void Enable(HWND control, bool enable) {
    if (control != nullptr) ::EnableWindow(control, enable);
}

}  // namespace

// --- CSupportView ------------------------------------------------------------------------------

bool CSupportView::Initialize(HWND dialog, HMODULE context, LPARAM extra) {
    CStatusView::Initialize(dialog, context, extra);
    if (HWND support = GetDlgItem(dialog, kSupport)) {
        CStmString caption;
        caption.LoadString(TellvaneApp().m_nLanguage == 4 ? 1626 : 1625, context);
        SetWindowTextW(support, caption.c_str());
    }
    InitRect(380, 385, false);
    m_hInkTankViewCtrlBtn.m_hWnd = GetDlgItem(dialog, kInkViewButton);
    // While this is 0, ShowWindow keeps the button hidden whatever the view mode is.
    m_bInkViewButtonAllowed = 0;
    m_bInkViewState = 1;
    return true;
}

bool CSupportView::EnableWindow(bool enable) {
    const bool previous = CStatusView::EnableWindow(enable);
    // Enabling needs the button's own flag as well; disabling takes effect regardless of it.
    Enable(GetDlgItem(m_hDlg, kSupport), m_bSupportEnableAllowed ? enable : false);
    return previous;
}

bool CSupportView::ShowWindow(bool show) {
    const bool previous = CStatusView::ShowWindow(show);
    Show(GetDlgItem(m_hDlg, kSupport), show && m_bSupportShown);
    if (m_hInkTankViewCtrlBtn.m_hWnd != nullptr) {
        Show(m_hInkTankViewCtrlBtn.m_hWnd, show && m_bInkViewButtonAllowed && m_nViewMode == 3);
        SetInkTankViewCtrlButtonText();
    }
    return previous;
}

void CSupportView::SetInkTankViewCtrlButtonText() {
    if (m_hInkTankViewCtrlBtn.m_hWnd == nullptr) return;
    CStmString caption;
    caption.LoadString(m_bInkViewState ? 1619 : 1618, m_hContext);
    SetWindowTextW(m_hInkTankViewCtrlBtn.m_hWnd, caption.c_str());
}

void CSupportView::Move(int32_t x, int32_t y) {
    m_controls = {kSupport};  // 387 keeps its place in the template
    CStatusView::Move(x, y);
}

// --- CTipView ----------------------------------------------------------------------------------

CTipView::~CTipView() {
    StopTipTimer();
    // The control may already be gone when the view is destroyed. If it still exists it gets its
    // old procedure back, since otherwise its next message would be handed to a view that no
    // longer exists.
    if (m_Text.m_hWnd != nullptr && m_pOldTextProc != nullptr && IsWindow(m_Text.m_hWnd)) {
        SetWindowLongPtrW(m_Text.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pOldTextProc));
        SetWindowLongPtrW(m_Text.m_hWnd, GWLP_USERDATA, 0);
    }
}

bool CTipView::Initialize(HWND dialog, HMODULE context, LPARAM extra) {
    CStatusView::Initialize(dialog, context, extra);
    m_Caption.m_hWnd = GetDlgItem(dialog, kTipCaption);
    m_Text.m_hWnd = GetDlgItem(dialog, kTipText);
    m_Link.m_hWnd = GetDlgItem(dialog, kTipLink);
    m_Icon.m_hWnd = GetDlgItem(dialog, kTipIcon);
    if (m_Icon.m_hWnd != nullptr) {
        m_hIcon.reset(static_cast<HICON>(LoadImageW(StmImageModule(context), MAKEINTRESOURCEW(631), IMAGE_ICON, 0, 0, LR_DEFAULTCOLOR)));
        if (m_hIcon) SendMessageW(m_Icon.m_hWnd, STM_SETICON, reinterpret_cast<WPARAM>(m_hIcon.get()), 0);
    }
    if (m_Text.m_hWnd != nullptr) {
        // The view pointer goes in before the procedure, so that the first message through
        // TipTextWndProc finds its view.
        SetWindowLongPtrW(m_Text.m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_pOldTextProc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_Text.m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CTipView::TipTextWndProc)));
    }
    CStmString count;
    int32_t n = 0;
    // A missing or non-numeric count string gives 0, and no tips are read.
    if (count.LoadString(2200, context)) n = static_cast<int32_t>(std::wcstol(count.c_str(), nullptr, 10));
    // A count past the ids the plain tips have (2300-2399) is cut there.
    n = std::clamp<int32_t>(n, 0, 100);
    m_tips.clear();
    if (n != 0) {
        // A reserved pair that loads is taken out of the count. With a count of 7 and all three
        // pairs loaded, n becomes 4 and the plain tips tried are 2300 to 2303; with a count of 1
        // it becomes -2 and the loop below does not run. A pair that fails to load keeps text id
        // 0, which the Add methods take as "no such tip".
        const auto reserve = [&](TipEntry& pair, int32_t text, int32_t action) {
            if (Loads(static_cast<UINT>(text), context) && Loads(static_cast<UINT>(action), context)) {
                pair = TipEntry{text, action};
                --n;
            } else {
                pair = TipEntry{};
            }
        };
        reserve(m_LowInk, 2201, 2202);
        reserve(m_NonGenuine, 2304, 2404);
        reserve(m_Third, 2305, 2404);
        for (int32_t k = 0; k < n; ++k)
            if (Loads(static_cast<UINT>(2300 + k), context) && Loads(static_cast<UINT>(2400 + k), context))
                m_tips.push_back(TipEntry{2300 + k, 2400 + k});
    }
    InitRect(379, 382, false);
    if (HWND first = GetDlgItem(dialog, 379); first != nullptr && m_Text.m_hWnd != nullptr) {
        RECT a{}, t{};
        GetWindowRect(first, &a);
        GetWindowRect(m_Text.m_hWnd, &t);
        // Both rectangles are in screen coordinates, so the difference is the height above the tip
        // text, which GetSize reports while tips are off.
        m_nCompactHeight = t.top - a.top;
    }
    ChangeNextTip();
    ShowTip();
    m_nCountdown = kRestartCountdown;
    return true;
}

void CTipView::Terminate() { StopTipTimer(); }

// Steps forward and wraps: with three tips the index goes from -1 to 0, 1, 2 and back to 0. With
// an empty list it becomes 0, which the readers of the index check against the list size.
void CTipView::ChangeNextTip() {
    if (m_iNowIndex < 0 || m_iNowIndex + 1 >= static_cast<int32_t>(m_tips.size())) m_iNowIndex = 0;
    else ++m_iNowIndex;
}

CStmString CTipView::GetTipString() const {
    CStmString text;
    if (m_iNowIndex >= 0 && m_iNowIndex < static_cast<int32_t>(m_tips.size()))
        text.LoadString(static_cast<UINT>(m_tips[static_cast<size_t>(m_iNowIndex)].textId), m_hContext);
    return text;
}

int32_t CTipView::CurrentAction() const {
    return m_iNowIndex >= 0 && m_iNowIndex < static_cast<int32_t>(m_tips.size()) ? m_tips[static_cast<size_t>(m_iNowIndex)].actionId : 0;
}

void CTipView::ShowTip() {
    if (m_Text.m_hWnd != nullptr) SetWindowTextW(m_Text.m_hWnd, GetTipString().c_str());
}

void CTipView::StartTipTimer() {
    // An already running timer is left alone, so showing the view twice does not delay the next
    // tick.
    if (m_nTimer == 0 && m_Text.m_hWnd != nullptr) m_nTimer = kv::platform::SetWindowTimer(m_Text.m_hWnd, kTipTimer, kTipTimerMs);
}

void CTipView::StopTipTimer() {
    if (m_nTimer != 0 && m_Text.m_hWnd != nullptr) kv::platform::KillWindowTimer(m_Text.m_hWnd, kTipTimer);
    m_nTimer = 0;
    // With -1 here, the next ChangeNextTip lands on the first tip; RestartAtFront relies on this.
    m_iNowIndex = -1;
}

// Starting from 5, four ticks only count down and the fifth acts. With a valid remaining time of
// 14 seconds or less the tip stays, but the countdown still starts again, so the next decision is
// five ticks away.
void CTipView::OnTipTimer() {
    if (--m_nCountdown >= 1) return;
    if (!(m_bTimeLeftValid && m_dwSecondsLeft <= 14)) {
        ChangeNextTip();
        ShowTip();
    }
    m_nCountdown = kRestartCountdown;
}

LRESULT CALLBACK CTipView::TipTextWndProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* view = reinterpret_cast<CTipView*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (view == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_TIMER && wParam == kTipTimer) view->OnTipTimer();
    // The tick is passed on too; the view only listens in and the control's own procedure still
    // sees every message that gets here.
    return CallWindowProcW(view->m_pOldTextProc, hwnd, message, wParam, lParam);
}

void CTipView::SetDisplayTips(bool on) {
    if ((m_bDisplayTips != 0) == on) return;
    m_bDisplayTips = on ? 1 : 0;
    ShowTipControls();
}

// Combines the tip switch with the view's own enabled and visible state, so switching tips on in a
// hidden view does not bring the controls up.
void CTipView::ShowTipControls() {
    for (HWND c : {m_Text.m_hWnd, m_Link.m_hWnd, m_Icon.m_hWnd}) {
        Enable(c, m_bDisplayTips && IsEnabled());
        Show(c, m_bDisplayTips && IsVisible());
    }
}

bool CTipView::ShowWindow(bool show) {
    const bool previous = CStatusView::ShowWindow(show);
    Show(m_Caption.m_hWnd, show);
    for (HWND c : {m_Text.m_hWnd, m_Link.m_hWnd, m_Icon.m_hWnd}) Show(c, show && m_bDisplayTips);
    // The timer follows the view's visibility, not the tip switch.
    if (show) StartTipTimer();
    else StopTipTimer();
    return previous;
}

bool CTipView::EnableWindow(bool enable) {
    const bool previous = CStatusView::EnableWindow(enable);
    Enable(m_Caption.m_hWnd, enable);
    for (HWND c : {m_Text.m_hWnd, m_Link.m_hWnd, m_Icon.m_hWnd}) Enable(c, enable && m_bDisplayTips);
    if (IsWindow(m_hDlg) && m_Caption.m_hWnd != nullptr) SetFocus(m_Caption.m_hWnd);
    return previous;
}

void CTipView::GetSize(int32_t& width, int32_t& height) const {
    width = m_rcView.right - m_rcView.left;
    height = m_bDisplayTips ? m_rcView.bottom - m_rcView.top : m_nCompactHeight;
}

void CTipView::Move(int32_t x, int32_t y) {
    // The list is assigned afresh on each call, so the four extra ids added for a progress view do
    // not pile up.
    m_controls = {kTipFrame, kTipCaption, kTipText, kTipLink, kTipIcon};
    if (m_pProgressView != nullptr) m_controls.insert(m_controls.end(), {308, 309, 389, 411});
    CStatusView::Move(x, y);
}

void CTipView::RestartAtFront() {
    StopTipTimer();
    ChangeNextTip();
    ShowTip();
    m_nCountdown = kRestartCountdown;
    StartTipTimer();
}

// The bit in m_dwReserved prevents a second entry. Appending leaves the index pointing at the same
// tip.
void CTipView::AddLowInk() {
    if ((m_dwReserved & 0x1) != 0 || m_LowInk.textId == 0) return;
    m_tips.push_back(m_LowInk);
    m_dwReserved |= 0x1;
}

// Inserting in front moves the other tips up by one, so the caller follows with RestartAtFront to
// bring the index back to the new first entry.
void CTipView::AddNonGenuine() {
    if ((m_dwReserved & 0x2) != 0 || m_NonGenuine.textId == 0) return;
    m_tips.insert(m_tips.begin(), m_NonGenuine);
    m_dwReserved |= 0x2;
}

// When the last entry goes, the index steps back: with three tips and index 2, removing the third
// leaves index 1. Returns false if the id is not listed.
bool CTipView::Remove(int32_t textId) {
    const auto at = std::find_if(m_tips.begin(), m_tips.end(), [&](const TipEntry& e) { return e.textId == textId; });
    if (at == m_tips.end()) return false;
    const bool last = at + 1 == m_tips.end();
    m_tips.erase(at);
    if (last && m_iNowIndex > 0) --m_iNowIndex;
    return true;
}

// Returns true in all cases; without progress data or a printer reply the tips and the remembered
// job stay as they were.
bool CTipView::SetViewStatus(CPrinterStatus* status, CProgressInfo* progress) {
    PROGRESS_JOB_INFO record{};
    if (progress == nullptr || progress->GetProgressData(&record, 0) == 0) return true;
    if (status == nullptr || !status->HasReply()) return true;
    const CStatusReply& reply = status->Reply();
    // The low-ink tip is withdrawn only when both fields are zero. If other bits remain but no
    // low-ink warning is among them, the list is left unchanged.
    if (reply.InkStateBits == 0 && reply.WarningBits == 0) {
        if ((m_dwReserved & 0x1) != 0) {
            Remove(m_LowInk.textId);
            m_dwReserved &= ~0x1u;
        }
    } else if ((reply.WarningBits & kLowInkWarnings) != 0) {
        AddLowInk();
    }
    const bool nonGenuine = status->HasNonGenuineInk() == 1;
    if (nonGenuine && (m_dwReserved & 0x2) == 0 && m_NonGenuine.textId != 0) {
        AddNonGenuine();
        RestartAtFront();
    } else if (!nonGenuine && (m_dwReserved & 0x2) != 0) {
        Remove(m_NonGenuine.textId);
        m_dwReserved &= ~0x2u;
        RestartAtFront();
    }
    // The first job seen does not advance the tip. Id 0 does not either, but it is remembered
    // below, so the sequence 7, 0, 7 advances at the second 7.
    if (m_bJobSeen && record.dwJobId != 0 && record.dwJobId != m_dwLastJobId) {
        ChangeNextTip();
        ShowTip();
        m_nCountdown = kRestartCountdown;
    }
    m_bTimeLeftValid = record.bInfo104Valid != 0 ? 1 : 0;
    // OnTipTimer reads this to decide whether the current tip stays.
    m_dwSecondsLeft = m_bTimeLeftValid ? record.dwInfo104 : 0;
    m_dwLastJobId = record.dwJobId;
    m_bJobSeen = 1;
    return true;
}

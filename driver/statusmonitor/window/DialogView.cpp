/*
 * Controls the status window: it holds one table of view pointers and drives every view through
 * it, in index order. Initialize has to succeed first, since it stores the window and module
 * handles that the other methods use. A new status goes through SetViewStatus, which corrects the
 * status row, hands it to the views and then settles the title and the buttons. A change of type
 * goes through ChangeDialogType, which sets up the views, restacks them, corrects the window's
 * position and shows it. Both paths share m_nDialogType, m_nMainButton and m_nSubButton, so the
 * buttons chosen by the last status survive a change of type.
 */
#include "driver/statusmonitor/window/DialogView.h"

#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/acquisition/ProgressMeter.h"
#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/window/PromotionActivation.h"
#include "driver/statusmonitor/window/framework/PrnInkInfoEx.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr wchar_t kDisplayTips[] = L"DisplayTips";

}  // namespace

// m_pMaintenance has to be created before the table is filled, because the table keeps only the
// raw pointer. The other entries point at members, so the table owns nothing. The index order is
// also the top-to-bottom order in which AdjustLayout stacks the views.
CDialogView::CDialogView() {
    if (CompileSwitch(5) == 2) m_pMaintenance = std::make_unique<CMaintenanceTankViewCusCtrl>();
    else m_pMaintenance = std::make_unique<CMaintenanceTankViewNormal>();
    m_views[kViewStatusMessage] = &m_StatusMessage;
    m_views[kViewJobProgress] = &m_JobProgress;
    m_views[kViewSupport] = &m_Support;
    m_views[kViewInkTank] = &m_InkTank;
    m_views[kViewMaintenanceTank] = m_pMaintenance.get();
    m_views[kViewButton] = &m_Buttons;
    m_views[kViewTip] = &m_Tip;
    m_views[kViewSimple] = &m_Simple;
}

CDialogView::~CDialogView() = default;

// Without tables, or with an index outside 0 to 9, the answer is 0, so callers take their default
// branch. For index 5 that means the constructor creates CMaintenanceTankViewNormal.
int32_t CDialogView::CompileSwitch(int index) const {
    const CPrinterDependTables* tables = CPrnInkInfo::GetTables();
    return tables != nullptr && index >= 0 && index < 10 ? tables->compileSw[index] : 0;
}

bool CDialogView::Initialize(HWND window, HMODULE context, LPARAM extra) {
    m_hWnd = window;
    m_hContext = context;
    // The first view that fails ends the set-up at once, so the tip settings, the window size and
    // the buttons below are then not assigned.
    for (CStatusView* view : m_views)
        if (view != nullptr && !view->Initialize(window, context, extra)) return false;
    m_Tip.SetProgressView(&m_JobProgress);
    const CStmString& user = TellvaneApp().m_BaseInfo.CurrentUserKey();
    // With no user key, or one that cannot be opened, the tip view keeps the state it already has.
    if (!user.IsEmpty()) {
        CStmRegKey key(HKEY_CURRENT_USER, user.c_str(), true, KEY_ALL_ACCESS);
        if (key.IsOpen()) m_Tip.SetDisplayTips(key.GetDWORD(kDisplayTips, 0) != 0);
    }
    RECT r{};
    GetWindowRect(window, &r);
    m_nWidth = r.right - r.left;
    // Only the frame and the caption for now; AdjustLayout replaces this with the full height once
    // the views are stacked.
    m_nHeight = GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
    m_nMainButton = kButtonClose;
    m_nSubButton = 0;
    return true;
}

// Ends the views without destroying them: they are members of this object and go with it.
void CDialogView::Terminate() {
    for (CStatusView* view : m_views)
        if (view != nullptr) view->Terminate();
}

// Built from the current m_nDialogType, so a caller that changes the type must store it before
// asking for the title.
std::wstring CDialogView::GetWindowTitle() const {
    const CBaseInfo& info = TellvaneApp().m_BaseInfo;
    CStmString app;
    app.LoadString(1100, m_hContext);
    const std::wstring title = WindowTitle(m_nDialogType, info.PrinterName().c_str(), info.PortName().c_str(), app.c_str());
    return MarkedTitle(title, CPrnInkInfoEx::IsRtlReading(m_hContext) == 1);
}

void CDialogView::SetTitle(const std::wstring& title) const {
    if (m_hWnd != nullptr) SetWindowTextW(m_hWnd, title.c_str());
}

// GetSystemMenu with FALSE returns the window's own menu for editing; TRUE would reset it and lose
// the state set here.
void CDialogView::SetCloseCommand(bool enabled) const {
    if (HMENU menu = GetSystemMenu(m_hWnd, FALSE))
        EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (enabled ? MF_ENABLED : MF_GRAYED));
}

int32_t CDialogView::ChangeDialogType(int32_t type) {
    // The type alone is not enough to skip the work: when the ink view has been switched on or off
    // in m_bInkViewState, the same type must be laid out again.
    if (type == m_nDialogType && m_InkTank.IsVisible() == (m_Support.m_bInkViewState != 0)) return m_nDialogType;
    const int32_t old = m_nDialogType;
    // Stored before anything else, because GetWindowTitle and PositionAutoAdjust below read the
    // member and not the parameter.
    m_nDialogType = type;
    SetTitle(GetWindowTitle());
    const StmDialogTypeRow row = DialogTypeRow(type, TellvaneApp().m_nCsicKind, m_Support.m_bInkViewState != 0);
    // Runs before the loop, so that both button views and the close command below already see
    // Close instead of Stop.
    if (row.stopBecomesClose && m_nMainButton == kButtonStop) m_nMainButton = kButtonClose;
    for (int v = 0; v < kViewCount; ++v) {
        CStatusView* view = m_views[v];
        if (view == nullptr) continue;
        const StmViewSetting& s = row.views[v];
        // Mode 0 means the row has no opinion, and the view keeps the mode it had. Three views
        // keep their mode in a place of their own and so need their own case.
        if (s.mode != 0) {
            switch (v) {
            case kViewStatusMessage: m_StatusMessage.SetMode(s.mode); break;
            case kViewSupport: m_Support.m_nViewMode = s.mode; break;
            case kViewButton: m_Buttons.m_nViewMode = s.mode; break;
            default: view->m_nMode = s.mode; break;
            }
        }
        view->ShowWindow(s.show);
        view->EnableWindow(s.enable);
        if (v == kViewButton && row.setButtons) m_Buttons.SetButtons(m_nMainButton, m_nSubButton);
        if (v == kViewSimple && row.setMainButton) m_Simple.SetMainButton(m_nMainButton);
    }
    SetCloseCommand(CloseEnabled(type, m_nMainButton, CompileSwitch(3)));
    if (HMENU menu = GetSystemMenu(m_hWnd, FALSE))
        EnableMenuItem(menu, SC_MINIMIZE, MF_BYCOMMAND | (row.minimize ? MF_ENABLED : MF_GRAYED));
    // The minimize box in the caption and the menu command are separate settings, and both follow
    // row.minimize.
    LONG_PTR style = GetWindowLongPtrW(m_hWnd, GWL_STYLE);
    style = row.minimize ? (style | WS_MINIMIZEBOX) : (style & ~static_cast<LONG_PTR>(WS_MINIMIZEBOX));
    SetWindowLongPtrW(m_hWnd, GWL_STYLE, style);
    // A minimized window reports the rectangle of its icon. It must be restored before
    // AdjustLayout, which takes the window width from GetWindowRect.
    if (IsIconic(m_hWnd)) ::ShowWindow(m_hWnd, SW_RESTORE);
    // SendMessageW returns only after the dialog has handled WM_CLOSE. IsWindow covers a handle
    // left over from a dialog that is already gone.
    if (type != STM_DLGTYPE_DETAIL && m_hInkInfoDlg != nullptr && IsWindow(m_hInkInfoDlg))
        SendMessageW(m_hInkInfoDlg, WM_CLOSE, 0, 0);
    // The order matters: the layout fixes the height, the position correction needs the resulting
    // bottom edge, and only then is the window shown in its place.
    AdjustLayout();
    PositionAutoAdjust();
    ShowDialog(type);
    // The progress type is shown without activation, so it gets no default focus either.
    if (type == STM_DLGTYPE_SIMPLE || type == STM_DLGTYPE_SIMPLEPOPUP) m_Simple.SetDefaultFocus();
    else if (type != STM_DLGTYPE_PROGRESS) m_Buttons.SetDefaultFocus();
    return old;
}

// Type 0 stands for the current type. While m_bShowAllowed is 0 nothing happens at all, so the
// hiding type does not hide the window either.
void CDialogView::ShowDialog(int32_t type) {
    if (!m_bShowAllowed) return;
    if (type == 0) type = m_nDialogType;
    if (type == STM_DLGTYPE_HIDEPROGRESS) {
        ::ShowWindow(m_hWnd, SW_HIDE);
        return;
    }
    if (type == STM_DLGTYPE_PROGRESS) {
        ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
        // Going topmost and straight back lifts the window above the other normal windows without
        // activating it, so the user's typing is not interrupted.
        const UINT flags = SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_SHOWWINDOW;
        SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, flags);
        SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, flags);
    } else {
        SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_SHOWWINDOW);
        SetForegroundWindow(m_hWnd);
    }
    // This printer's open promotion dialog stays in front of the status window.
    ActivatePromotionDialog(m_hContext, 17617, 17677, TellvaneApp().m_BaseInfo.PrinterName().c_str());
}

// Stacks the visible views below the caption and fits the window height to them; the width stays
// as it is. With a frame of 3, a caption of 22 and visible views 100 and 40 high, the views go to
// y 25 and 125, and the window becomes 168 high. Hidden views take no room.
void CDialogView::AdjustLayout() {
    const int32_t frame = GetSystemMetrics(SM_CYDLGFRAME);
    const int32_t x = frame;
    int32_t y = frame + GetSystemMetrics(SM_CYCAPTION);
    for (CStatusView* view : m_views) {
        if (view == nullptr || !view->IsVisible()) continue;
        view->Move(x, y);
        int32_t w = 0, h = 0;
        view->GetSize(w, h);
        y += h;
    }
    RECT r{};
    GetWindowRect(m_hWnd, &r);
    m_nWidth = r.right - r.left;
    m_nHeight = y + frame;
    SetWindowPos(m_hWnd, nullptr, 0, 0, m_nWidth, m_nHeight, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    InvalidateRect(m_hWnd, nullptr, TRUE);
}

// Moves the window vertically only and returns whether it moved. A positive correction moves it
// up: with top 500 and a correction of 40 the new top is 460.
bool CDialogView::PositionAutoAdjust() {
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    GetForegroundMonitorWorkOrigin(&left, &top);
    GetForegroundMonitorWorkEnd(&right, &bottom);
    RECT r{};
    GetWindowRect(m_hWnd, &r);
    const int32_t screen = GetSystemMetrics(SM_CYFULLSCREEN) + GetSystemMetrics(SM_CYCAPTION);
    const int32_t up = PositionCorrection(screen, top, right, bottom, r.bottom, m_nDialogType);
    if (up == 0) return false;
    SetWindowPos(m_hWnd, nullptr, r.left, r.top - up, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    return true;
}

int32_t CDialogView::CompareJobID(const CPrinterStatus* status, CProgressInfo* progress) const {
    PROGRESS_JOB_INFO record{};
    if (progress == nullptr || progress->GetProgressData(&record, 1) == 0) return 0;
    static const PROGRESS_JOB_INFO zero{};
    // A record that was delivered but holds only zeros counts as no job information, the same as
    // no record.
    if (std::memcmp(&record, &zero, sizeof record) == 0) return 0;
    if (status == nullptr || !status->HasReply()) return 2;
    const CStatusReply& reply = status->Reply();
    if (reply.JobId != record.dwJobId) return 2;
    // The record's host information: a length byte, then the bytes; the reply's behind the job id.
    const uint8_t* recordHost = record.HostInfo + 1;
    const uint8_t* replyHost = reply.JobInfo;
    bool same = false;
    if (record.HostInfo[0] == 1) {  // kind 1: compared over the record's length
        // For kind 1, byte 1 is the length and the text starts at byte 2. The length is cut to
        // what both arrays can hold, so a large length byte cannot make memcmp read past either
        // one.
        const size_t length = std::min<size_t>(record.HostInfo[1], sizeof record.HostInfo - 2);
        same = std::memcmp(record.HostInfo + 2, replyHost, std::min(length, sizeof reply.JobInfo)) == 0;
    } else {
        // For other kinds the text starts at byte 1 and may lack a terminator, hence strnlen with
        // the array sizes. The lengths must agree too, so a host name that merely begins like the
        // other does not match.
        const size_t a = strnlen(reinterpret_cast<const char*>(recordHost), sizeof record.HostInfo - 1);
        const size_t b = strnlen(reinterpret_cast<const char*>(replyHost), sizeof reply.JobInfo);
        same = a == b && std::memcmp(recordHost, replyHost, a) == 0;
    }
    return same ? 1 : 2;
}

// The corrections are written into the status's own row, so they must come before the views and
// the button decision, which read that same row. A null status still reaches the views and the
// title, but leaves the buttons alone.
void CDialogView::SetViewStatus(CPrinterStatus* status, CProgressInfo* progress) {
    m_bJobMismatch = 0;
    const CTellvaneApp& app = TellvaneApp();
    const wchar_t* printer = app.m_BaseInfo.PrinterName().c_str();
    if (status != nullptr) {
        STM_STATUS_INFO& row = status->StatusInfoRow();
        const int32_t number = row.nColumn[1];
        const int32_t sw4 = CompileSwitch(4);
        if ((sw4 == 1 || sw4 == 2) && (number == 109 || number == 70 || number == 71) && !PrintingSpoolJob(printer)) {
            // Status 70 without a spool job, for example, gets 3612 in column 4 and 3173 in column
            // 5. Columns 12 and 13 are the main and sub buttons read further down, so the row now
            // asks for Close and no sub button.
            row.nColumn[4] = number == 109 ? 3602 : number == 70 ? 3612 : 3603;
            row.nColumn[5] = number == 109 ? 3134 : number == 70 ? 3173 : 3135;
            row.nColumn[12] = kButtonClose;
            row.nColumn[13] = 0;
            // Replaces the low word and keeps the high one: 0x00120034 becomes 0x0012FFFF. The
            // unsigned casts keep the masking free of sign effects.
            row.nColumn[8] = static_cast<int32_t>((static_cast<uint32_t>(row.nColumn[8]) & 0xFFFF0000u) | 0xFFFFu);
            row.nColumn[9] = 0;
            status->SetTroubleShootType(0);
        }
        // Regions 40 and 41 keep the row's own message for status 119.
        const std::wstring region = app.m_strRID.c_str();
        if (number == 119 && region != L"40" && region != L"41") row.nColumn[5] = 4054;
    }
    for (CStatusView* view : m_views)
        if (view != nullptr) view->SetViewStatus(status, progress);
    const int32_t type = m_nDialogType;
    PROGRESS_JOB_INFO record{};
    // A minimized window shows only its title, so the progress is put in front of it there. If no
    // progress data comes back, the title stays as it was.
    if (type == STM_DLGTYPE_PROGRESS && IsIconic(m_hWnd)) {
        if (progress != nullptr && progress->GetProgressData(&record, 0) != 0)
            SetTitle(MarkedTitle(IconicProgressPrefix(record.dwProgress[0], record.dwProgress[1]) + GetWindowTitle(),
                                 false));
    } else if (type == 1 || type == 2 || type == 6 || type == 7 || type == 8) {
        const int32_t number = status != nullptr ? status->StatusInfoRow().nColumn[1] : 0;
        // These three statuses get the plain printer and port names instead of the title that
        // belongs to the type.
        if (number == 72 || number == 110 || number == 111) {
            const CBaseInfo& info = app.m_BaseInfo;
            SetTitle(MarkedTitle(std::wstring(info.PrinterName().c_str()) + L" - " + info.PortName().c_str(),
                                 CPrnInkInfoEx::IsRtlReading(m_hContext) == 1));
        } else {
            SetTitle(GetWindowTitle());
        }
    }
    // The button decision needs a status row. Without one the buttons stay and m_bJobMismatch
    // remains 0 from the start of the method.
    if (status == nullptr) return;
    StmButtonInput in;
    in.type = type;
    in.main = status->StatusInfoRow().nColumn[12];
    in.sub = status->StatusInfoRow().nColumn[13];
    in.jobKnown = status->HasReply() && status->Reply().JobId != 0;
    in.compareJobId = in.jobKnown ? CompareJobID(status, progress) : 0;
    in.compileSwitch3 = CompileSwitch(3);
    in.statusNumber = status->StatusInfoRow().nColumn[1];
    // The spool job is asked about only for status 118; for other numbers the field is false
    // without the call.
    in.printingSpoolJob = in.statusNumber == 118 && PrintingSpoolJob(printer);
    const StmButtonDecision d = DecideButtons(in);
    if (!d.applies) return;
    m_bJobMismatch = d.jobMismatch ? 1 : 0;
    // The views are touched only when the pair really changes. Both button views, the two members
    // and the close command are updated together, since ChangeDialogType later rebuilds the views
    // from the members.
    if (d.main != m_nMainButton || d.sub != m_nSubButton) {
        m_Buttons.SetButtons(d.main, d.sub);
        m_Simple.SetMainButton(d.main);
        m_nMainButton = d.main;
        m_nSubButton = d.sub;
        SetCloseCommand(CloseEnabledByRuleA(d.main, CompileSwitch(3)));
    }
}

// The layout is redone before the registry is touched, so the window follows the choice even when
// it cannot be saved. Initialize reads the saved value back.
void CDialogView::SetDisplayTips(bool on) {
    if (m_Tip.DisplayTips() == on) return;
    m_Tip.SetDisplayTips(on);
    AdjustLayout();
    const CStmString& user = TellvaneApp().m_BaseInfo.CurrentUserKey();
    if (user.IsEmpty()) return;
    CStmRegKey key(HKEY_CURRENT_USER, user.c_str(), true, KEY_ALL_ACCESS);
    if (key.IsOpen()) key.SetDWORD(kDisplayTips, on ? 1 : 0);
}

// Controls that the window does not have are skipped. The flag in m_Simple is set even when
// control 31702 is absent.
void CDialogView::EnableButtons(bool enable) {
    for (HWND c : {GetDlgItem(m_hWnd, 325), GetDlgItem(m_hWnd, IDOK)})
        if (c != nullptr) ::EnableWindow(c, enable);
    if (HWND simple = GetDlgItem(m_hWnd, 31702)) ::EnableWindow(simple, enable);
    m_Simple.m_bButtonEnabled = enable ? 1 : 0;
}

// Leaves m_Simple.m_bButtonEnabled as it is; only the controls themselves are disabled.
void CDialogView::DisableStopButtons() {
    for (int id : {308, 31702})
        if (HWND c = GetDlgItem(m_hWnd, id)) ::EnableWindow(c, FALSE);
}

void CDialogView::DisablePauseButton() {
    if (HWND c = GetDlgItem(m_hWnd, 309)) ::EnableWindow(c, FALSE);
}

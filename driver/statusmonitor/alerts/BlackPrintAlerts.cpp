/*
 * Shows one of two forms of the same alert and returns the user's choice or the reason it closed.
 * BindControls must run before OnInitDialog, which writes the message text and may disable the
 * black button. The owner, meter and status number must be set before the run, because
 * OnInitDialog already reads the last two. DialogProc turns commands and progress messages into
 * EndDialog calls, and the m_bSecond flag selects the texts, the extra button and which counters
 * are raised.
 */
#include "driver/statusmonitor/alerts/BlackPrintAlerts.h"

#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmString.h"

namespace {

constexpr int kUsageShown = 41;
constexpr int kUsageBlack = 42;
constexpr int kUsageStop = 43;
constexpr int32_t kStatusBlackPrintMode = 118;

void Count(int counter) { TellvaneApp().m_StmLog.Increment(1, counter, TellvaneApp().m_BaseInfo.PrinterName()); }

}  // namespace

CBkPrintModeDlg::CBkPrintModeDlg(int32_t templateId, int messageControl, bool second)
    : m_nMessageControl(messageControl), m_bSecond(second) {
    // Set in the body because an inherited member cannot stand in this constructor's initializer
    // list.
    m_nTemplateId = templateId;
}

void CBkPrintModeDlg::BindControls(HWND hwnd, WPARAM, LPARAM) {
    m_hMessage = GetDlgItem(hwnd, m_nMessageControl);
    if (m_bSecond) m_hBlackButton = GetDlgItem(hwnd, kBkPrintBlack);
}

BOOL CBkPrintModeDlg::OnInitDialog() {
    // The meter is optional here: without one the alert still opens, but it neither takes over
    // notices nor checks for a pending wait.
    if (m_pProgressMeter != nullptr) {
        HWND notice = nullptr;
        if (m_pProgressMeter->GetNoticeWindow(&notice) == 0) notice = nullptr;
        m_hSavedNotice = notice;
        m_pProgressMeter->SetOption(1, reinterpret_cast<uintptr_t>(m_hWnd));
        DWORD reason = 0;
        if (m_pProgressMeter->GetWaitReason(&reason) == 0) {
            // Ends before the window is shown, so this case does not raise the shown counter.
            EndDialog(16);
            return FALSE;
        }
    }
    if (m_bSecond && m_nStatus == kStatusBlackPrintMode && m_hBlackButton != nullptr) EnableWindow(m_hBlackButton, FALSE);
    const bool loading = TellvaneApp().m_nLoadingLanguage == 1;
    // For example, the second form uses text 31386 while m_nLoadingLanguage is 1 and 31376
    // otherwise.
    const UINT id = m_bSecond ? (loading ? 31386 : 31376) : (loading ? 31385 : 31372);
    CStmString text;
    text.LoadString(id, TellvaneApp().m_hResource);
    SetWindowTextW(m_hMessage, text);
    if (!SetForegroundWindow(m_hWnd)) {
        SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
        SetWindowPos(m_hWnd, HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW | SWP_NOACTIVATE);
    }
    ShowWindow(m_hWnd, SW_SHOW);
    if (!m_bSecond) Count(kUsageShown);
    return TRUE;
}

// The first result stands. The saved window gets the notices back before the run ends, so the
// meter is not left pointing at a closed alert.
void CBkPrintModeDlg::EndDialog(INT_PTR result) {
    if (RunEnded()) return;
    if (m_hSavedNotice != nullptr && m_pProgressMeter != nullptr)
        m_pProgressMeter->SetOption(1, reinterpret_cast<uintptr_t>(m_hSavedNotice));
    EndRun(static_cast<int32_t>(result));
}

INT_PTR CBkPrintModeDlg::DialogProc(HWND, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        EndDialog(2);
        return TRUE;
    case WM_INITDIALOG:
        return OnInitDialog();
    case WM_COMMAND:
        if (LOWORD(wParam) == kBkPrintStop) {
            if (m_bSecond) Count(kUsageStop);
            EndDialog(2);
            return TRUE;
        }
        // The first form has no such button, so this command falls through to FALSE there.
        if (m_bSecond && LOWORD(wParam) == kBkPrintBlack) {
            if (m_hBlackButton != nullptr) EnableWindow(m_hBlackButton, FALSE);
            EndDialog(1);
            Count(kUsageBlack);
            return TRUE;
        }
        return FALSE;
    case WM_USER + 30:
        EndDialog(16);
        return TRUE;
    case WM_USER + 31:
        // The further wait belongs to the owner, so it is posted on unchanged before this alert
        // closes with 16.
        if (m_hOwner != nullptr) PostMessageW(m_hOwner, WM_USER + 31, wParam, lParam);
        EndDialog(16);
        return TRUE;
    default:
        return FALSE;
    }
}

/*
 * Shows the register's three modal dialogs and turns the way each one ends into a result. Text,
 * time-out and executor are read in OnInitDialog, so they must be set before the dialog is run.
 * The question and the message end by a button or by their timer. The progress dialog starts its
 * executor on a second thread, which stores the result and then sends WM_CLOSE, so the dialog
 * itself is ended on its own thread.
 */
#include "station/register/calloway/RegisterDialogs.h"

#include "common/ZULLog.h"
#include "station/register/calloway/AutoReplace.h"
#include "station/register/common/PrinterRegisterUtility.h"

#include <thread>

namespace {
// The dialogs stand alone: no taskbar button forced by the extended style.
void ClearTaskbarStyle(CWnd& dialog) { dialog.ModifyStyleEx(WS_EX_APPWINDOW, 0); }

// Seconds to the milliseconds SetTimer takes: 600 gives 600000. Zero and negative values give 0,
// as a negative number cast to UINT would become a very long wait.
UINT TimeOutMs(int seconds) { return seconds > 0 ? static_cast<UINT>(seconds) * 1000u : 0u; }
}  // namespace

// ---- the question ----

BEGIN_MESSAGE_MAP(CAskDlg, CDialogEx)
    ON_BN_CLICKED(IDC_CALLOWAY_YES, &CAskDlg::OnYes)
    ON_BN_CLICKED(IDC_CALLOWAY_NO, &CAskDlg::OnNo)
    ON_WM_TIMER()
END_MESSAGE_MAP()

void CAskDlg::SetMessage(const std::wstring& text)
{
    ZUL_LOG_W(3, L"Message=%ls", text.c_str());
    m_strMessage = text;
}

void CAskDlg::SetTimeOut(int seconds)
{
    ZUL_LOG(3, "Timer=%d", seconds);
    m_nTimeOut = seconds;
}

BOOL CAskDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    SetDlgItemText(IDC_CALLOWAY_ASK_TEXT, m_strMessage.c_str());
    SetTimer(kCallowayTimeOutTimer, TimeOutMs(m_nTimeOut));
    ClearTaskbarStyle(*this);
    PrinterRegisterUtility::TopMost(GetSafeHwnd());
    return TRUE;
}

void CAskDlg::OnYes()
{
    // Kept in the member as well as in the dialog result, so Answer() still works after the modal
    // loop has ended.
    m_nAnswer = kCallowayAnswerYes;
    EndDialog(kCallowayAnswerYes);
}

void CAskDlg::OnNo()
{
    m_nAnswer = kCallowayAnswerNo;
    EndDialog(kCallowayAnswerNo);
}

// Escape arrives here and counts as No.
void CAskDlg::OnCancel() { OnNo(); }

void CAskDlg::OnTimer(UINT_PTR id)
{
    if (id != kCallowayTimeOutTimer) {
        CDialogEx::OnTimer(id);
        return;
    }
    m_nAnswer = kCallowayAnswerNo;
    // A timer repeats until it is killed, so it is stopped before the dialog ends.
    KillTimer(kCallowayTimeOutTimer);
    EndDialog(kCallowayAnswerNo);
}

// ---- the message ----

BEGIN_MESSAGE_MAP(CMessageDlg, CDialogEx)
    ON_BN_CLICKED(IDC_CALLOWAY_OK, &CMessageDlg::OnOk)
    ON_WM_TIMER()
END_MESSAGE_MAP()

void CMessageDlg::SetMessage(const std::wstring& text)
{
    ZUL_LOG_W(3, L"Message=%ls", text.c_str());
    m_strMessage = text;
}

void CMessageDlg::SetTimeOut(int seconds)
{
    ZUL_LOG(3, "Timer=%d", seconds);
    m_nTimeOut = seconds;
}

BOOL CMessageDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    SetDlgItemText(IDC_CALLOWAY_TEXT, m_strMessage.c_str());
    SetTimer(kCallowayTimeOutTimer, TimeOutMs(m_nTimeOut));
    ClearTaskbarStyle(*this);
    PrinterRegisterUtility::TopMost(GetSafeHwnd());
    return TRUE;
}

void CMessageDlg::OnOk() { EndDialog(IDOK); }

void CMessageDlg::OnTimer(UINT_PTR id)
{
    if (id != kCallowayTimeOutTimer) {
        CDialogEx::OnTimer(id);
        return;
    }
    KillTimer(kCallowayTimeOutTimer);
    // The time-out ends with IDCANCEL and the button with IDOK, which lets the caller tell them
    // apart.
    EndDialog(IDCANCEL);
}

// ---- the progress ----

BEGIN_MESSAGE_MAP(CExecuteDlg, CDialogEx)
    ON_WM_TIMER()
    ON_WM_CLOSE()
    ON_WM_SYSCOMMAND()
END_MESSAGE_MAP()

void CExecuteDlg::SetExecuter(IAutoExecute* executer)
{
    m_pExecuter = executer;
    m_strMessage = executer ? executer->ExecMessage() : std::wstring();
}

// Runs on the caller's thread, unlike Execute, which the worker thread runs.
int CExecuteDlg::PreExecute() { return m_pExecuter ? m_pExecuter->PreExecute() : kCallowayNoExecuter; }

int CExecuteDlg::GetResult() const
{
    const int result = m_nResult.load();
    ZUL_LOG(3, "Result=%d", result);
    return result;
}

BOOL CExecuteDlg::OnInitDialog()
{
    CDialogEx::OnInitDialog();
    SetDlgItemText(IDC_CALLOWAY_TEXT, m_strMessage.c_str());
    ClearTaskbarStyle(*this);
    // The dialog outlives the worker: the worker's last act is the close message, which ends
    // the modal loop only once it has been handled.
    std::thread([this] { Execute(); }).detach();
    PrinterRegisterUtility::TopMost(GetSafeHwnd());
    SetTimer(kCallowayTopMostTimer, kCallowayTopMostPeriodMs);
    return TRUE;
}

void CExecuteDlg::Execute()
{
    const int result = m_pExecuter ? m_pExecuter->Execute() : kCallowayNoExecuter;
    ZUL_LOG(3, "result=%d", result);
    // Stored before the close message is sent, so GetResult has the final value once the modal
    // loop is over.
    m_nResult = result;
    ::SendMessageW(GetSafeHwnd(), WM_CLOSE, 0, 0);
}

BOOL CExecuteDlg::PreTranslateMessage(MSG* msg)
{
    // Swallowed before the dialog handling can turn Enter into OK or Escape into Cancel.
    if (msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        ZUL_LOG(3, "skip key event");
        return TRUE;
    }
    return CDialogEx::PreTranslateMessage(msg);
}

void CExecuteDlg::OnTimer(UINT_PTR id)
{
    if (id != kCallowayTopMostTimer) {
        CDialogEx::OnTimer(id);
        return;
    }
    ::SetWindowPos(GetSafeHwnd(), HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    ::SetForegroundWindow(GetSafeHwnd());
}

void CExecuteDlg::OnClose()
{
    // Only the worker's close message comes here (the system menu's close is ignored); the timer
    // stops on the dialog's own thread, where it was started.
    KillTimer(kCallowayTopMostTimer);
    // IDOK whatever the executor returned; the outcome is read with GetResult.
    EndDialog(IDOK);
}

void CExecuteDlg::OnSysCommand(UINT id, LPARAM)
{
    // Windows uses the low four bits of the command itself, so they are masked off first: 0xF063
    // becomes 0xF060, which is SC_CLOSE. The worker sends WM_CLOSE directly and so does not pass
    // this filter.
    if ((id & 0xFFF0) == SC_CLOSE) {
        ZUL_LOG(3, "skip key SC_CLOSE");
        return;
    }
    Default();
}

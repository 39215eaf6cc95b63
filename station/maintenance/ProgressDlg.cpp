/*
 * Shows a marquee dialog over an owner window and keeps that owner disabled until Close. Open
 * creates the window; OnInitDialog, which runs inside Create, starts the on-top timer and disables
 * the owner, and Close undoes both before it destroys the window. Title, message and on-top mode
 * are read during creation, so they must be set before Open.
 */
#include "station/maintenance/ProgressDlg.h"

IMPLEMENT_DYNAMIC(CProgressDlg, CZULBaseDlg)

BEGIN_MESSAGE_MAP(CProgressDlg, CZULBaseDlg)
    ON_WM_TIMER()
END_MESSAGE_MAP()

CProgressDlg::CProgressDlg() : CZULBaseDlg(150) {}

CProgressDlg::~CProgressDlg()
{
    // Goes through Close because the owner would otherwise stay disabled after the dialog is gone.
    if (GetSafeHwnd()) Close();
}

void CProgressDlg::DoDataExchange(CDataExchange* dx)
{
    CZULBaseDlg::DoDataExchange(dx);
    DDX_Control(dx, 1081, m_progress);
    DDX_Text(dx, 1126, m_strMessage);
}

BOOL CProgressDlg::Open(CWnd* owner)
{
    m_nFinished = 0;
    // Stored before Create, because OnInitDialog reads it during that call.
    m_pOpenOwner = owner;
    if (!Create(150, owner)) return FALSE;
    ShowWindow(SW_SHOW);
    UpdateWindow();
    return TRUE;
}

BOOL CProgressDlg::OnInitDialog()
{
    CZULBaseDlg::OnInitDialog();
    if (m_bTopMost) {
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        m_nTopTimer = SetTimer(kOnTopTimer, kOnTopPeriodMs, nullptr);
    }
    m_progress.SetMarquee(TRUE, 20);
    if (!m_strTitle.IsEmpty()) SetWindowText(m_strTitle);
    // The owner given to Open (the window's owner), disabled while the dialog is shown.
    HWND owner = m_pOpenOwner ? m_pOpenOwner->GetSafeHwnd() : ::GetWindow(m_hWnd, GW_OWNER);
    if (owner) {
        ::EnableWindow(owner, FALSE);
        m_hDisabledOwner = owner;
    }
    UpdateData(FALSE);
    return TRUE;
}

void CProgressDlg::OnTimer(UINT_PTR id)
{
    if (id == m_nTopTimer && m_nTopTimer != 0) {
        ::SetWindowPos(m_hWnd, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ::SetForegroundWindow(m_hWnd);
    }
}

void CProgressDlg::Close()
{
    m_nFinished = 1;
    // The owner is enabled before the window is destroyed; were it still disabled then, Windows
    // would activate some other window.
    if (m_hDisabledOwner) {
        ::EnableWindow(m_hDisabledOwner, TRUE);
        m_hDisabledOwner = nullptr;
    }
    if (m_bTopMost && m_nTopTimer != 0 && GetSafeHwnd()) {
        KillTimer(m_nTopTimer);
        m_nTopTimer = 0;
    }
    if (GetSafeHwnd()) DestroyWindow();
}

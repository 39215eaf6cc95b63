// The "Processing" dialog (150): shown modeless over a screen while a printer operation or a
// worker runs; it disables the screen until it is closed. In on-top mode it comes back to the
// front every five seconds, over other programs too.
#pragma once

#include "station/maintenance/ZULBaseDlg.h"

class CProgressDlg : public CZULBaseDlg {
    DECLARE_DYNAMIC(CProgressDlg)
public:
    CProgressDlg();
    ~CProgressDlg() override;

    // The caption (empty keeps "Processing") and the message text, before Open.
    void SetTitle(const CString& title) { m_strTitle = title; }
    void SetMessage(const CString& message) { m_strMessage = message; }
    // Creates the dialog over the owner, shows it at once and disables the owner.
    BOOL Open(CWnd* owner);
    // Enables the owner again, stops the on-top timer and destroys the window.
    void Close();

    static constexpr UINT_PTR kOnTopTimer = 2;
    static constexpr UINT kOnTopPeriodMs = 5000;

    int m_nFinished = 0;       // 1 once Close ran
    BOOL m_bTopMost = FALSE;   // on-top mode, set before Open

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnTimer(UINT_PTR id);
    DECLARE_MESSAGE_MAP()

private:
    UINT_PTR m_nTopTimer = 0;
    CString m_strTitle;
    HWND m_hDisabledOwner = nullptr;
    CWnd* m_pOpenOwner = nullptr;
    CProgressCtrl m_progress;
    CString m_strMessage;
};

// CDetail's job alerts: the alert dialog that answers each reason the printer's job waits (the
// cartridge check, black print mode, two-sided printing, media, tray and power alerts), one at a
// time, and what the window does with each answer.
#include "driver/statusmonitor/window/StatusWindow.h"

#include "driver/statusmonitor/alerts/BlackPrintAlerts.h"
#include "driver/statusmonitor/alerts/CsicWaitDialog.h"
#include "driver/statusmonitor/alerts/DoubleSidesDlg.h"
#include "driver/statusmonitor/alerts/InkInfoDlg.h"
#include "driver/statusmonitor/alerts/PaperPathAlerts.h"
#include "driver/statusmonitor/alerts/WatchAlerts.h"
#include "driver/statusmonitor/interface/StatusHelpers.h"
#include "driver/statusmonitor/window/DetailRules.h"
#include "platform/window_timers.h"

#include <atomic>

namespace {

// A two-sided printing notice runs in this process (one at a time).
std::atomic<bool>& DoubleSidesRunning() {
    static std::atomic<bool> running{false};
    return running;
}

}  // namespace

INT_PTR CDetail::RunJobAlert(uint32_t waitReason, DWORD jobId) {
    const JobAlert kind = JobAlertOf(waitReason);
    if (kind == JobAlert::CsicWait) {
        // The chooser: the printer's cartridge check, then its warning when one is due.
        CCsicWaitDialog chooser;
        chooser.m_hOwner = m_hWnd;
        m_pRunningCsic = &chooser;
        m_endRunningDialog = [&chooser] { chooser.EndDialog(16); };
        const INT_PTR result = chooser.DoModal(m_strPrinter.c_str(), m_strDat.c_str(), &m_ProgressMeter);
        m_endRunningDialog = nullptr;
        m_pRunningCsic = nullptr;
        return result;
    }
    if (kind == JobAlert::BkPrintModeC2 || kind == JobAlert::BkPrintMode) {
        std::unique_ptr<CBkPrintModeDlg> dialog;
        if (kind == JobAlert::BkPrintModeC2) {
            dialog = std::make_unique<CBkPrintModeDlgC2>();
            dialog->m_pProgressMeter = &m_ProgressMeter;
            dialog->m_nStatus = CurrentStatusNumber();
        } else {
            dialog = std::make_unique<CBkPrintModeDlg>();  // the owner only
        }
        dialog->m_hOwner = m_hWnd;
        CBkPrintModeDlg* running = dialog.get();
        m_endRunningDialog = [running] { running->EndDialog(2); };
        const INT_PTR result = dialog->DoModal();
        m_endRunningDialog = nullptr;
        return result;
    }
    std::unique_ptr<CAlertDlgBase> alert;
    switch (kind) {
    case JobAlert::MediaCheck: alert = std::make_unique<CMediaCheckAlertDlg>(); break;
    case JobAlert::DoubleSides: alert = std::make_unique<CDoubleSidesDlg>(); break;
    case JobAlert::InkSet: alert = std::make_unique<CInkSetDlg2>(); break;
    case JobAlert::RollPaper: alert = std::make_unique<CRollPaperAlertDlg>(); break;
    case JobAlert::Scrape: alert = std::make_unique<CScrapeDlg>(); break;
    case JobAlert::Photo: alert = std::make_unique<CPhotoAlertDlg>(); break;
    case JobAlert::CdDvdTray: alert = std::make_unique<CCdDvdTrayAlertDlg2>(); break;
    case JobAlert::AsfTray: alert = std::make_unique<CAsfTrayAlertDlg2>(); break;
    case JobAlert::Power: alert = std::make_unique<CPwAlertDlg>(); break;
    case JobAlert::ReelWait: alert = std::make_unique<CReelWaitDlg>(); break;
    default: return kAlertWaitOver;  // no alert handles the reason: it counts as handled
    }
    alert->m_hOwnerWnd = m_hWnd;
    // The two-sided notice may run while another alert is open: that one is the running one again
    // afterwards.
    CAlertDlgBase* const outer = m_pRunningAlert;
    m_pRunningAlert = alert.get();
    INT_PTR result;
    if (JobAlertTakesPrinterAndModel(kind))
        result = static_cast<CWatchAlertDlg*>(alert.get())
                     ->DoModal(m_bUsePort ? nullptr : m_strPrinter.c_str(), m_strPort.c_str(), m_strModel.c_str(),
                               &m_ProgressMeter, jobId);
    else
        result = alert->DoModal(waitReason, &m_ProgressMeter, m_bUsePort ? 0 : 1,
                                m_bUsePort ? m_strPort.c_str() : m_strPrinter.c_str(), jobId);
    m_pRunningAlert = m_bEnd ? nullptr : outer;
    return result;
}

INT_PTR CDetail::RunDoubleSidesNotice(DWORD jobId) {
    DoubleSidesRunning() = true;
    // The hidden window moves along with the notice; it stays up for the communication errors
    // (20, 32) outside the progress type.
    const int32_t number = CurrentStatusNumber();
    const bool keepShown = (number == 20 || number == 32) && m_View.m_nDialogType != STM_DLGTYPE_PROGRESS;
    const bool hidden = !keepShown && IsWindowVisible(m_hWnd) != FALSE;
    if (hidden) ::ShowWindow(m_hWnd, SW_HIDE);
    const INT_PTR result = RunJobAlert(kWaitDoubleSides, jobId);
    DoubleSidesRunning() = false;
    if (hidden && !m_bEnd && m_View.m_nDialogType != STM_DLGTYPE_HIDEPROGRESS) ::ShowWindow(m_hWnd, SW_SHOWNOACTIVATE);
    return result;
}

void CDetail::OnProgressIFWait(WPARAM, LPARAM jobId) {
    if (jobId == 0) return;
    DWORD reason = 0;
    if (m_ProgressMeter.GetWaitReason(&reason) != 0 && reason == QYM_WAIT_REMAINPAPER) return;
    if (m_bMoving) {
        m_dwWaitJob = static_cast<DWORD>(jobId);
        kv::platform::SetWindowTimer(m_hWnd, kWaitTimer, 100);
        return;
    }
    m_bAlertShowing = 1;
    if (IsIconic(m_hWnd)) ShowWindow(m_hWnd, SW_RESTORE);
    // Each reported wait, one at a time, through its alert; the passes are bounded by the 32
    // wait bits.
    for (int pass = 0; pass < 32 && !m_bEnd && m_ProgressMeter.GetWaitReason(&reason) != 0; ++pass) {
        if (reason == QYM_WAIT_REMAINPAPER) break;
        if (reason != kWaitCartridgeCheck && reason != kWaitDoubleSides && m_pRunningAlert != nullptr) {
            // The running alert's own handler finishes the work.
            if (!ErrorPopupDue() && !IsWindowVisible(m_pRunningAlert->m_hWnd)) m_pRunningAlert->ShowAlert();
            return;
        }
        if (reason == kWaitCartridgeCheck && m_pRunningCsic != nullptr) {
            // The running chooser's warning comes back into view.
            CCsicFY06WrDlg* warning = m_pRunningCsic->m_CsicModalBox;
            if (!ErrorPopupDue() && warning != nullptr && warning->m_hWnd != nullptr && !IsWindowVisible(warning->m_hWnd))
                ::ShowWindow(warning->m_hWnd, SW_SHOW);
            return;
        }
        if (reason == kWaitDoubleSides && DoubleSidesRunning()) return;
        const JobAlert kind = JobAlertOf(reason);
        if ((kind == JobAlert::BkPrintModeC2 || kind == JobAlert::BkPrintMode || kind == JobAlert::DoubleSides) &&
            ErrorPopupDue()) {
            m_bAlertShowing = 0;
            return;
        }
        m_dwWaitJob = 0;
        const INT_PTR result = kind == JobAlert::DoubleSides ? RunDoubleSidesNotice(static_cast<DWORD>(jobId))
                                                             : RunJobAlert(reason, static_cast<DWORD>(jobId));
        if (m_bEnd) return;
        const WaitResultStep step = WaitResultStepOf(reason, result);
        if (step.queueEx && m_channels[kResetChannel] != nullptr) m_channels[kResetChannel]->QueueCommand(DetailExCommand());
        if (step.clearReason) m_ProgressMeter.ClearWaitReason(reason);
        if (step.markNotStarted) {
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            m_ProgressInfo.m_dwOwnerFlag1 = 0;
        }
        if (step.stopPrinting) SendMessageW(m_hWnd, WM_COMMAND, 308, 0);
        if (!step.next) break;
    }
    m_bAlertShowing = 0;
    if (!m_bEnd) SendMessageW(m_hWnd, WM_PROGRESSIF_STATUS, 2, 0);
}

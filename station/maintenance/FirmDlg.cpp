/*
 * Starts a firmware update and waits for its end message under a progress dialog. The open
 * progress dialog doubles as the sign that a run of this screen is active: it blocks a second
 * start and lets OnFinishProcess ignore end messages that belong to no run.
 */
#include "station/maintenance/FirmDlg.h"

#include "common/ZULLog.h"
#include "station/maintenance/MainteUtil.h"
#include "station/maintenance/PrinterManagementDlg.h"
#include "station/stationutil/ZULFirmUpdate.h"

namespace {

constexpr UINT kCaption = 200;

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CFirmDlg, CZULBaseDlg)
    ON_BN_CLICKED(1001, &CFirmDlg::OnBnClickedButtonUpdate)
    ON_BN_CLICKED(1220, &CFirmDlg::OnBnClickedClose)
    ON_MESSAGE(WM_FINISH_FIRMUPDATE, &CFirmDlg::OnFinishProcess)
END_MESSAGE_MAP()

void CFirmDlg::OnBnClickedButtonUpdate()
{
    if (m_progress.GetSafeHwnd()) return;
    CZULFirmUpdate& firmware = CZULFirmUpdate::GetInstance();
    // Set before the update starts, so that the end message has a window to go to.
    firmware.SetWindow(GetSafeHwnd());
    int started = 0;
    {
        CWaitCursor wait;
        started = firmware.UpdateFirmware(false);
    }
    // Nothing was started, so no end message is awaited and the progress dialog stays shut.
    // GetError separates a failure (529) from having nothing to update (527).
    if (started == 0) {
        if (firmware.GetError()) {
            ZUL_LOG(3, "Mainte CFirmDlg::OnBnClickedButtonUpdate Result : ERROR Count=0");
            ShowMessageBox(this, 529, kCaption, MB_OK);
        } else {
            ZUL_LOG(3, "Mainte CFirmDlg::OnBnClickedButtonUpdate Result : OK Count=0");
            ShowMessageBox(this, 527, kCaption, MB_OK);
        }
        return;
    }
    m_progress.SetTitle(LoadText(199));
    m_progress.SetMessage(LoadText(530));
    m_progress.m_bTopMost = TRUE;
    m_progress.Open(this);
}

LRESULT CFirmDlg::OnFinishProcess(WPARAM, LPARAM)
{
    if (!m_progress.GetSafeHwnd()) return 0;  // no run of this screen
    // Closed before the result is shown, which also allows the next start.
    m_progress.Close();
    if (CZULFirmUpdate::GetInstance().GetError()) {
        ZUL_LOG(3, "Mainte CFirmDlg::OnFinishProcess Result : ERROR");
        ShowMessageBox(this, 529, kCaption, MB_OK);
    } else {
        ZUL_LOG(3, "Mainte CFirmDlg::OnFinishProcess Result : OK");
        ShowMessageBox(this, 527, kCaption, MB_OK);
    }
    return 0;
}

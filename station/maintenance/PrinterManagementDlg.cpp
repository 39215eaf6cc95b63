#include "station/maintenance/PrinterManagementDlg.h"

#include "common/ZULLog.h"
#include "station/maintenance/FirmDlg.h"
#include "station/maintenance/MainteUtil.h"
#include "station/maintenance/PrinterReplaceDlgs.h"
#include "station/maintenance/SpoolFolderDlg.h"
#include "station/maintenance/UpdateMediaInfoDlg.h"
#include "station/maintenance/WrenmoorApp.h"
#include "station/stationutil/ZULFirmUpdate.h"

namespace {

constexpr UINT kCaption = 204;

CString LoadText(UINT id)
{
    CString text;
    text.LoadString(id);
    return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CPrinterManagementDlg, CZULBaseDlg)
    ON_BN_CLICKED(1025, &CPrinterManagementDlg::OnBnClickedFirmwareUpdate)
    ON_BN_CLICKED(1133, &CPrinterManagementDlg::OnBnClickedRegisterDelete)
    ON_BN_CLICKED(1024, &CPrinterManagementDlg::OnBnClickedReplace)
    ON_BN_CLICKED(1026, &CPrinterManagementDlg::OnBnClickedSpoolFolder)
    ON_BN_CLICKED(1279, &CPrinterManagementDlg::OnBnClickedUpdatePaperInformation)
    ON_BN_CLICKED(1219, &CPrinterManagementDlg::OnBnClickedOk)
    ON_MESSAGE(WM_FINISH_FIRMUPDATE, &CPrinterManagementDlg::OnFinishFirmUpdate)
END_MESSAGE_MAP()

void CPrinterManagementDlg::OnBnClickedFirmwareUpdate()
{
    CFirmDlg dlg;
    dlg.DoModal();
}

void CPrinterManagementDlg::OnBnClickedRegisterDelete()
{
    CPrinterAddRemoveDlg dlg;
    dlg.m_nParentApplied = m_nApplied;
    dlg.DoModal();
    m_nApplied |= dlg.m_nApplied;
}

void CPrinterManagementDlg::OnBnClickedReplace()
{
    CPrinterReplaceDlg dlg;
    dlg.m_pPrinterList = m_pPrinterList;
    dlg.m_nMeasureUnit = m_nMeasureUnit;
    dlg.m_nLCID = m_nLCID;
    dlg.DoModal();
    m_nApplied |= dlg.m_nApplied;
}

void CPrinterManagementDlg::OnBnClickedSpoolFolder()
{
    CSpoolFolderDlg dlg;
    dlg.DoModal();
    m_nApplied |= dlg.m_nApplied;
}

void CPrinterManagementDlg::OnBnClickedUpdatePaperInformation()
{
    CUpdateMediaInfoDlg dlg;
    dlg.DoModal();
    m_nApplied |= dlg.m_nApplied;
}

void CPrinterManagementDlg::OfferRestart()
{
    if (ShowMessageBox(this, 531, kCaption, MB_YESNO) == IDYES) {
        ZUL_LOG(3, "Reboot");
        Reboot();
    }
}

void CPrinterManagementDlg::OnBnClickedOk()
{
    if (m_progress.GetSafeHwnd()) return;  // the firmware updates are running
    if (m_nApplied == 0) {
        EndDialog(IDOK);
        return;
    }
    CZULFirmUpdate& firmware = CZULFirmUpdate::GetInstance();
    int needed = 0;
    {
        CWaitCursor wait;
        needed = firmware.UpdateFirmware(true);
    }
    if (needed > 0) {
        ShowMessageBox(this, 537, kCaption, MB_OK);
        firmware.SetWindow(GetSafeHwnd());
        int started = 0;
        {
            CWaitCursor wait;
            started = firmware.UpdateFirmware(false);
        }
        if (started > 0) {
            m_progress.SetTitle(LoadText(199));
            m_progress.SetMessage(LoadText(530));
            m_progress.m_bTopMost = TRUE;
            m_progress.Open(this);
            return;  // the menu stays until the updates end (0x4C7)
        }
        if (firmware.GetError()) {
            ZUL_LOG(3, "UpdateFirmware(FALSE) ERROR Count=0");
            ShowMessageBox(this, 529, kCaption, MB_OK);
        }
    } else if (firmware.GetError()) {
        ZUL_LOG(3, "UpdateFirmware(TRUE) ERROR Count=0");
        ShowMessageBox(this, 529, kCaption, MB_OK);
    }
    OfferRestart();
    EndDialog(IDOK);
}

LRESULT CPrinterManagementDlg::OnFinishFirmUpdate(WPARAM, LPARAM)
{
    if (!m_progress.GetSafeHwnd()) return 0;  // no update of this menu runs
    m_progress.Close();
    if (CZULFirmUpdate::GetInstance().GetError()) {
        ZUL_LOG(3, "Result : ERROR");
        ShowMessageBox(this, 529, kCaption, MB_OK);
    } else {
        ZUL_LOG(3, "Result : OK");
    }
    OfferRestart();
    EndDialog(IDOK);
    return 0;
}

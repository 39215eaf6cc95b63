#include "station/maintenance/OperationConditionDlgs.h"

#include "common/ZULLog.h"
#include "station/maintenance/MainteUtil.h"
#include "station/maintenance/WrenmoorApp.h"
#include "station/sdk/AshgroveApi.h"
#include "station/sdk/QRMErrors.h"

BEGIN_MESSAGE_MAP(CPrinterSettingDlg, CZULBaseDlg)
    ON_BN_CLICKED(1038, &CPrinterSettingDlg::OnBnClickedBuzzer)
    ON_BN_CLICKED(1005, &CPrinterSettingDlg::OnBnClickedSaving)
    ON_BN_CLICKED(1006, &CPrinterSettingDlg::OnBnClickedAid)
    ON_BN_CLICKED(1211, &CPrinterSettingDlg::OnBnClickedClose)
END_MESSAGE_MAP()

void CPrinterSettingDlg::OnBnClickedBuzzer()
{
    CBuzzerDlg dlg;
    dlg.m_hPrinter = m_hPrinter;
    dlg.DoModal();
}

void CPrinterSettingDlg::OnBnClickedSaving()
{
    CSavingDlg dlg;
    dlg.m_hPrinter = m_hPrinter;
    dlg.DoModal();
}

void CPrinterSettingDlg::OnBnClickedAid()
{
    CAIDDlg dlg;
    dlg.m_hPrinter = m_hPrinter;
    dlg.DoModal();
}

BOOL COperationSettingDlg::OnInitDialog()
{
    CZULBaseDlg::OnInitDialog();
    const int localizeCheck = GetIniFlag(L"localizecheck", 0);
    if (m_hPrinter == 0 && localizeCheck == 0) {
        ShowMessageBox(this, 400, m_captionId, MB_OK);
        ZUL_LOG(3, "Error : NoHandle");
        PostMessage(WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    FillChoices();
    CWaitCursor wait;
    int32_t value = 0;
    const int read = QRM_GetPrinterInformation(SdkHandle(m_hPrinter), m_infoId, &value);
    if (read != 0) {
        if (localizeCheck != 0) {
            m_nSetting = 0;  // the first choice
            UpdateData(FALSE);
            return TRUE;
        }
        ZUL_LOG(3, "Mainte %s::OnInitDialog Error : %d", m_name, read);
        ShowMessageBox(this, 400, m_captionId, MB_OK);
        PostMessage(WM_COMMAND, IDOK, 0);
        return TRUE;
    }
    m_nSetting = value - m_offset;
    UpdateData(FALSE);
    return TRUE;
}

void COperationSettingDlg::WriteSetting()
{
    UpdateData(TRUE);
    CWaitCursor wait;
    int32_t value = m_nSetting + m_offset;
    const int written = QRM_SetPrinterInformation(SdkHandle(m_hPrinter), m_infoId, &value);
    if (written == 0) {
        ShowMessageBox(this, 513, m_captionId, MB_OK);
    } else if (written == QRMERROR_OFFLINE) {
        ShowMessageBox(this, 400, m_captionId, MB_OK);
    } else {
        ZUL_LOG(3, "Mainte %s Set Error : %d", m_name, written);
        ShowMessageBox(this, 514, m_captionId, MB_OK);
    }
}

BEGIN_MESSAGE_MAP(CBuzzerDlg, COperationSettingDlg)
    ON_BN_CLICKED(1086, &CBuzzerDlg::OnBnClickedButtonBuzzersetting)
    ON_BN_CLICKED(1210, &CBuzzerDlg::OnBnClickedClose)
END_MESSAGE_MAP()

void CBuzzerDlg::DoDataExchange(CDataExchange* dx)
{
    COperationSettingDlg::DoDataExchange(dx);
    DDX_Radio(dx, 1009, m_nSetting);
}

void CBuzzerDlg::OnBnClickedButtonBuzzersetting() { WriteSetting(); }

BEGIN_MESSAGE_MAP(CSavingDlg, COperationSettingDlg)
    ON_BN_CLICKED(1088, &CSavingDlg::OnBnClickedButtonSavingsetting)
    ON_BN_CLICKED(1212, &CSavingDlg::OnBnClickedClose)
END_MESSAGE_MAP()

void CSavingDlg::DoDataExchange(CDataExchange* dx)
{
    COperationSettingDlg::DoDataExchange(dx);
    DDX_Control(dx, 1042, m_cmbSaving);
    DDX_CBIndex(dx, 1042, m_nSetting);
}

void CSavingDlg::FillChoices()
{
    // Values 1 ("5 mins") to 6 ("2 hours"); "Earliest" is not offered.
    for (UINT id = 1002; id <= 1007; ++id) {
        CString text;
        text.LoadString(id);
        m_cmbSaving.AddString(text);
    }
}

void CSavingDlg::OnBnClickedButtonSavingsetting() { WriteSetting(); }

BEGIN_MESSAGE_MAP(CAIDDlg, COperationSettingDlg)
    ON_BN_CLICKED(1260, &CAIDDlg::OnBnClickedButtonAidSetting)
    ON_BN_CLICKED(1262, &CAIDDlg::OnBnClickedClose)
END_MESSAGE_MAP()

void CAIDDlg::DoDataExchange(CDataExchange* dx)
{
    COperationSettingDlg::DoDataExchange(dx);
    DDX_Radio(dx, 1264, m_nSetting);
}

void CAIDDlg::OnBnClickedButtonAidSetting() { WriteSetting(); }

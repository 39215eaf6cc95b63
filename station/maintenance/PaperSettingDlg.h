// The paper settings screen (133): the paper width the printer reports, the printer's paper
// types, the remaining length the printer keeps for the chosen type (asked by machine control),
// and Set, which writes the type and the length in centimetres.
#pragma once

#include "station/maintenance/ZULBaseDlg.h"

#include <cstdint>

class IMachineCtrlIF;

class CPaperSettingDlg : public CZULBaseDlg {
public:
    CPaperSettingDlg() : CZULBaseDlg(133) {}
    ~CPaperSettingDlg() override;

    uint32_t m_hPrinter = 0;
    CString m_strQueueName;
    int m_nMeasureUnit = 0;  // 0 metric, 1 inch
    int m_nLCID = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnBnClickedButtonPapersetting();
    void OnCbnSelchangePaperType();
    void OnBnClickedBack() { EndDialog(IDCANCEL); }
    void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    // Asks the printer for the remaining length of the selected paper type and shows it.
    void UpdatePaperInfo();
    // Width in mm, remaining length in cm, maximum in metres, into the members shown.
    void SetPaperDisplay(int32_t widthMm, int32_t remainCm, int32_t maxMetres);
    void Show(UINT textId);
    void Close() { PostMessage(WM_COMMAND, IDCANCEL, 0); }
    void ReleaseMachine();

    int32_t m_nMaxLength = 0;   // in the unit shown
    int32_t m_nPaperWidth = 0;  // mm, as last read
    IMachineCtrlIF* m_pMachine = nullptr;
    CComboBox m_cmbPaperType;
    CSpinButtonCtrl m_spin;
    int m_nPaperType = -1;  // list index
    CString m_strWidth;
    CString m_strWidthUnit;
    CString m_strRemain;  // edit 1036: the remaining length, in the unit shown
    CString m_strLengthUnit;
    CString m_strRange;
};

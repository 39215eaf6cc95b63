// The density pane (148): one value from -5 (light) to +5 (dark), set with the slider or from
// the chosen variant of a printed density pattern (direction "D+" or "D-" and shift value).
#pragma once

#include "station/maintenance/gray/GrayPaneDlg.h"

namespace ZULGray {

class CGrayAdjustColorDensityDlg : public CGrayPaneDlg {
public:
    explicit CGrayAdjustColorDensityDlg(CGrayAdjustBaseDlg* base) : CGrayPaneDlg(148, base) {}

    virtual void SetAdjustValue();
    virtual void GetAdjustValue();
    virtual void UpdateAdjustValue();

    bool m_bFromPattern = false;
    CString m_strShiftItem0 = L"0";

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnHScroll(UINT code, UINT pos, CScrollBar* bar);
    void OnBnClickedClearButton();
    void OnBnClickedSettingButton();
    void OnBnClickedPatternPrint();
    void OnCbnSelchangeDirCombo() { OnPatternChoice(); }
    void OnCbnSelchangeValCombo();
    void OnCbnSelendCancelCombo();
    void OnCbnDropdownCombo();
    DECLARE_MESSAGE_MAP()

private:
    void OnPatternChoice();
    void ShowManual();

    CComboBox m_cmbDirection;
    CComboBox m_cmbShift;
    CSliderCtrl m_slider;
};

}  // namespace ZULGray

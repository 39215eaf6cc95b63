// The colour balance pane (147): red, green and blue offsets from -5 to +5, set with three
// sliders or from the chosen patch of a printed pattern (direction and shift value); and the
// pattern's step dialog (158).
#pragma once

#include "station/maintenance/gray/GrayPaneDlg.h"

namespace ZULGray {

class CGrayAdjustColorBalanceDlg : public CGrayPaneDlg {
public:
    explicit CGrayAdjustColorBalanceDlg(CGrayAdjustBaseDlg* base) : CGrayPaneDlg(147, base) {}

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
    void ShowSliderValues();

    CComboBox m_cmbDirection;
    CComboBox m_cmbShift;
    CSliderCtrl m_sliders[3];
};

class CGrayAdjustColorBalancePrintDlg : public CZULBaseDlg {
public:
    explicit CGrayAdjustColorBalancePrintDlg(CWnd* parent = nullptr) : CZULBaseDlg(158, parent) {}
    virtual int GetShiftValue() const { return m_nShift; }
    virtual void SetShiftValue(int shift) { m_nShift = shift; }

protected:
    BOOL OnInitDialog() override;
    void OnBnClickedPrint();
    void OnBnClickedCancelPrint();
    DECLARE_MESSAGE_MAP()

private:
    int m_nShift = 0;
};

}  // namespace ZULGray

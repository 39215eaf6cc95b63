// The gradation pane (149): three points P1, P2, P3, each with a brightness (its input level, in
// percent) and an output level per colour, set by hand or from the chosen patch of a printed
// gradation pattern; and the pattern's shift dialog (160).
#pragma once

#include "station/maintenance/gray/GrayPaneDlg.h"

#include <array>

namespace ZULGray {

constexpr UINT WM_GRAY_BRIGHTNESS_SPIN = 0x8095;  // word parameter: the point 0..2
constexpr UINT WM_GRAY_OUTPUT_SPIN = 0x8096;

// Brightness (percent) to level and back, each rounded and clamped.
int GrayPercentToLevel(int percent);
int GrayLevelToPercent(int level);

class CGrayAdjustColorGradateDlg : public CGrayPaneDlg {
public:
    explicit CGrayAdjustColorGradateDlg(CGrayAdjustBaseDlg* base) : CGrayPaneDlg(149, base) {}

    virtual void SetAdjustValue();
    virtual void GetAdjustValue();
    virtual void ClearAdjustValue();
    virtual void OnDeltaposLSpin(int point);
    virtual void OnDeltaposSpin(int point);
    virtual void OnCbnSelchangeCombo(int point);
    virtual void OnCbnSelendCancelCombo(CComboBox& list, int point);
    virtual void OnCbnDropdownCombo(CComboBox& list, int point);
    virtual void OnEnChangeEdit(const CString& text, int point, int id);

    std::array<std::array<CString, 3>, 3> m_strOutput;  // [channel][point]
    std::array<CString, 3> m_strBrightness;
    std::array<CString, 3> m_strShiftItem0 = {L"0", L"0", L"0"};
    int m_nReady = 0;
    unsigned char m_bFromPattern = 0;
    unsigned char m_bBrightnessEdited = 0;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnBrightnessSpinNotify(UINT id, NMHDR* header, LRESULT* result);
    void OnOutputSpinNotify(UINT id, NMHDR* header, LRESULT* result);
    LRESULT OnBrightnessSpin(WPARAM point, LPARAM);
    LRESULT OnOutputSpin(WPARAM point, LPARAM);
    void OnListSelchange(UINT id);
    void OnShiftDropdown(UINT id);
    void OnShiftSelendCancel(UINT id);
    void OnOutputEditChange(UINT id);
    void OnBrightnessEditChange(UINT id);
    void OnBrightnessKillFocus(UINT id);
    void OnBnClickedPatternPrint();
    void OnBnClickedClearButton();
    void OnBnClickedSettingButton();
    DECLARE_MESSAGE_MAP()

private:
    int PointOfControl(UINT id) const;
    void SetBrightnessRanges();
    void ShowManual(int point);
    int BrightnessLevel(int point) const;
    void TextsToControls();
    void ControlsToTexts();

    CComboBox m_cmbDirection[3];
    CComboBox m_cmbShift[3];
    CSpinButtonCtrl m_spinBrightness[3];
    CSpinButtonCtrl m_spinOutput[3][3];  // [channel][point]
};

class CGrayAdjustColorGradatePrintDlg : public CZULBaseDlg {
public:
    explicit CGrayAdjustColorGradatePrintDlg(CWnd* parent = nullptr) : CZULBaseDlg(160, parent) {}
    std::array<int, 3> m_shifts = {1, 1, 1};

protected:
    BOOL OnInitDialog() override;
    void OnBnClickedPrint();
    void OnBnClickedCancelPrint();
    DECLARE_MESSAGE_MAP()
};

}  // namespace ZULGray

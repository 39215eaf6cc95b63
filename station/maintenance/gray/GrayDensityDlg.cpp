/*
 * Keeps one density value in step between the slider, its text, two lists and the model.
 * SetAdjustValue takes the slider's position into the model, and GetAdjustValue brings the model's
 * value back to the controls. A list choice goes to the model first, comes back to the slider and
 * then redraws the base dialog's graph; a slider move goes straight in and turns the lists to "-".
 * m_bFromPattern tells the two apart and lasts until the next GetAdjustValue.
 */
#include "station/maintenance/gray/GrayDensityDlg.h"

#include "common/ZULLog.h"
#include "station/maintenance/gray/ColorAdjust.h"
#include "station/maintenance/gray/GrayAdjustBaseDlg.h"
#include "station/maintenance/gray/GrayDll.h"
#include "station/maintenance/gray/GrayResources.h"

namespace ZULGray {

namespace {
CString Number(int value)
{
    CString text;
    text.Format(L"%d", value);
    return text;
}
}  // namespace

BEGIN_MESSAGE_MAP(CGrayAdjustColorDensityDlg, CGrayPaneDlg)
    ON_WM_HSCROLL()
    ON_BN_CLICKED(1138, &CGrayAdjustColorDensityDlg::OnBnClickedClearButton)
    ON_BN_CLICKED(1197, &CGrayAdjustColorDensityDlg::OnBnClickedSettingButton)
    ON_BN_CLICKED(1136, &CGrayAdjustColorDensityDlg::OnBnClickedPatternPrint)
    ON_CBN_SELCHANGE(148, &CGrayAdjustColorDensityDlg::OnCbnSelchangeDirCombo)
    ON_CBN_SELCHANGE(1137, &CGrayAdjustColorDensityDlg::OnCbnSelchangeValCombo)
    ON_CONTROL(CBN_SELENDCANCEL, 1137, &CGrayAdjustColorDensityDlg::OnCbnSelendCancelCombo)
    ON_CBN_DROPDOWN(1137, &CGrayAdjustColorDensityDlg::OnCbnDropdownCombo)
END_MESSAGE_MAP()

void CGrayAdjustColorDensityDlg::DoDataExchange(CDataExchange* dx)
{
    CGrayPaneDlg::DoDataExchange(dx);
    DDX_Control(dx, 148, m_cmbDirection);
    DDX_Control(dx, 1137, m_cmbShift);
    DDX_Control(dx, 1048, m_slider);
}

BOOL CGrayAdjustColorDensityDlg::OnInitDialog()
{
    CGrayPaneDlg::OnInitDialog();
    // Runs DoDataExchange, since the control members are used from here on.
    UpdateData(FALSE);
    m_slider.SetRange(-5, 5, TRUE);
    m_slider.SetTicFreq(1);
    m_slider.SetLineSize(1);
    m_slider.SetPageSize(1);
    for (const wchar_t* name : {L"-", L"D+", L"D-"}) m_cmbDirection.AddString(name);
    for (int i = 0; i <= 5; ++i) m_cmbShift.AddString(Number(i));
    // Clearing writes the slider's 0 through to the model and redraws the base dialog's graph, so
    // it has to follow the slider's range and the filling of the lists.
    OnBnClickedClearButton();
    m_cmbDirection.SetCurSel(1);
    m_cmbShift.SetCurSel(0);
    GetAdjustValue();
    GetDlgItem(1136)->SetFocus();
    // The focus was set by hand; TRUE would let the dialog manager move it.
    return FALSE;
}

void CGrayAdjustColorDensityDlg::SetAdjustValue()
{
    const int value = m_slider.GetPos();
    Model()->SetDensity(&value);
    SetDlgItemText(1103, Number(Model()->GetDensity()));
}

void CGrayAdjustColorDensityDlg::ShowManual()
{
    m_cmbDirection.SetCurSel(0);
    m_strShiftItem0 = L"-";
    SetItem0Text(m_cmbShift, m_strShiftItem0);
    m_cmbShift.SetCurSel(0);
}

// Moving the slider by code raises no WM_HSCROLL, so this does not run back into OnHScroll.
void CGrayAdjustColorDensityDlg::GetAdjustValue()
{
    const int density = Model()->GetDensity();
    m_slider.SetPos(density);
    SetDlgItemText(1103, Number(density));
    if (density != 0 && !m_bFromPattern) ShowManual();
    m_bFromPattern = false;
}

void CGrayAdjustColorDensityDlg::UpdateAdjustValue()
{
    SetAdjustValue();
    m_pBase->UpdateColorGraph();
}

void CGrayAdjustColorDensityDlg::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
    if (!m_bFromPattern) ShowManual();
    SetDlgItemText(1103, Number(m_slider.GetPos()));
    UpdateAdjustValue();
}

void CGrayAdjustColorDensityDlg::OnCbnSelchangeValCombo()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorDensityDlg::OnCbnSelchangeValCombo");
    m_strShiftItem0 = L"0";
    SetItem0Text(m_cmbShift, m_strShiftItem0);
    OnPatternChoice();
}

// List index and shift value are equal, as the list holds 0 to 5: "D-" (index 2) with shift 3
// gives -3, and "-" gives 0 at any shift. The flag must be up before GetAdjustValue, or a non-zero
// result would reset the lists just used.
void CGrayAdjustColorDensityDlg::OnPatternChoice()
{
    m_bFromPattern = true;
    const int direction = m_cmbDirection.GetCurSel();
    const int shift = m_cmbShift.GetCurSel() < 0 ? 0 : m_cmbShift.GetCurSel();
    const int value = direction == 1 ? shift : direction == 2 ? -shift : 0;
    Model()->SetDensity(&value);
    GetAdjustValue();
    UpdateAdjustValue();
    Invalidate();
}

// Item 0 serves as both "0" and "-". It reads "0" while the list is open so that 0 can be picked;
// after a cancel m_strShiftItem0 is put back, and a slider value shows "-" again.
void CGrayAdjustColorDensityDlg::OnCbnDropdownCombo()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorDensityDlg::OnCbnDropdownCombo");
    if (m_cmbShift.GetCurSel() == 0) SetItem0Text(m_cmbShift, L"0");
}

void CGrayAdjustColorDensityDlg::OnCbnSelendCancelCombo()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorDensityDlg::OnCbnSelendCancelCombo");
    SetItem0Text(m_cmbShift, m_strShiftItem0);
}

void CGrayAdjustColorDensityDlg::OnBnClickedClearButton()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorDensityDlg::OnBnClickedClearButton");
    m_strShiftItem0 = L"0";
    m_cmbDirection.SetCurSel(1);
    SetItem0Text(m_cmbShift, m_strShiftItem0);
    m_cmbShift.SetCurSel(0);
    m_slider.SetPos(0);
    SetDlgItemText(1103, Number(0));
    UpdateAdjustValue();
}

void CGrayAdjustColorDensityDlg::OnBnClickedSettingButton()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorDensityDlg::OnBnClickedSettingButton");
    m_pBase->DoApply();
}

void CGrayAdjustColorDensityDlg::OnBnClickedPatternPrint()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorDensityDlg::OnBnClickedPatternPrint");
    m_pBase->ShowProgress(true, false);
    CRgbImage sample;
    LoadResourceImage(sample, GetResDllPath(), GetSampleBaseImagePath());
    CRgbImage canvas;
    // Five samples wide and three high plus 180 pixels: a 200 x 100 sample gives a 1000 x 480
    // canvas.
    canvas.whiteBoad(5 * sample.Width(), 3 * sample.Height() + 180);
    Model()->MakeDensityPattern(m_pBase->m_pDllGray, canvas, sample);
    m_pBase->GoPrintJob(2, canvas);
    Invalidate();
}

}  // namespace ZULGray

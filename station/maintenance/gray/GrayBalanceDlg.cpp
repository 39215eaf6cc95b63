/*
 * Keeps the three colour offsets in step between the sliders, the number fields, the pattern lists
 * and the engine model. A slider move goes from the controls into the model; a patch choice goes
 * into the model first and comes back to the sliders. Both end in UpdateAdjustValue, which writes
 * the model and then has the frame redraw its curves. m_bFromPattern tells the two ways apart
 * while values are read back.
 */
#include "station/maintenance/gray/GrayBalanceDlg.h"

#include "common/ZULLog.h"
#include "station/maintenance/gray/ColorAdjust.h"
#include "station/maintenance/gray/GrayAdjustBaseDlg.h"
#include "station/maintenance/gray/GrayResources.h"
#include "station/maintenance/gray/GrayDll.h"

namespace ZULGray {

namespace {
// Both tables run red, green, blue: an index means the same colour here, in m_sliders and in
// GetAdjustValue, so reordering one of them alone would swap colours.
constexpr int kSliderIds[3] = {1097, 1049, 1050};
constexpr int kValueIds[3] = {1098, 1099, 1100};

CString Number(int value)
{
    CString text;
    text.Format(L"%d", value);
    return text;
}
}  // namespace

BEGIN_MESSAGE_MAP(CGrayAdjustColorBalanceDlg, CGrayPaneDlg)
    ON_WM_HSCROLL()
    ON_BN_CLICKED(1173, &CGrayAdjustColorBalanceDlg::OnBnClickedClearButton)
    ON_BN_CLICKED(1196, &CGrayAdjustColorBalanceDlg::OnBnClickedSettingButton)
    ON_BN_CLICKED(1161, &CGrayAdjustColorBalanceDlg::OnBnClickedPatternPrint)
    ON_CBN_SELCHANGE(1101, &CGrayAdjustColorBalanceDlg::OnCbnSelchangeDirCombo)
    ON_CBN_SELCHANGE(1102, &CGrayAdjustColorBalanceDlg::OnCbnSelchangeValCombo)
    ON_CONTROL(CBN_SELENDCANCEL, 1102, &CGrayAdjustColorBalanceDlg::OnCbnSelendCancelCombo)
    ON_CBN_DROPDOWN(1102, &CGrayAdjustColorBalanceDlg::OnCbnDropdownCombo)
END_MESSAGE_MAP()

void CGrayAdjustColorBalanceDlg::DoDataExchange(CDataExchange* dx)
{
    CGrayPaneDlg::DoDataExchange(dx);
    DDX_Control(dx, 1101, m_cmbDirection);
    DDX_Control(dx, 1102, m_cmbShift);
    for (int i = 0; i < 3; ++i) DDX_Control(dx, kSliderIds[i], m_sliders[i]);
}

BOOL CGrayAdjustColorBalanceDlg::OnInitDialog()
{
    CGrayPaneDlg::OnInitDialog();
    // Runs DoDataExchange, which attaches the slider and list members to their windows; the calls
    // below need that.
    UpdateData(FALSE);
    for (CSliderCtrl& slider : m_sliders) {
        slider.SetRange(-5, 5, TRUE);
        slider.SetPos(0);
        slider.SetTicFreq(1);
        slider.SetLineSize(1);
        slider.SetPageSize(1);
    }
    for (const wchar_t* name : kDirectionListNames) m_cmbDirection.AddString(name);
    // Item n has to stand for shift n, since OnPatternChoice passes the list index on as the shift
    // value.
    for (int i = 0; i <= 5; ++i) m_cmbShift.AddString(Number(i));
    OnBnClickedClearButton();
    m_cmbDirection.SetCurSel(1);
    m_cmbShift.SetCurSel(0);
    GetAdjustValue();
    GetDlgItem(1161)->SetFocus();
    // FALSE because the focus was set here; TRUE would let Windows move it to the default control.
    return FALSE;
}

void CGrayAdjustColorBalanceDlg::SetAdjustValue()
{
    Model()->SetBalance(static_cast<signed char>(m_sliders[0].GetPos()), static_cast<signed char>(m_sliders[1].GetPos()),
                        static_cast<signed char>(m_sliders[2].GetPos()));
}

void CGrayAdjustColorBalanceDlg::ShowManual()
{
    // Offsets set by hand match no patch: both lists say so.
    m_cmbDirection.SetCurSel(0);
    m_strShiftItem0 = L"-";
    SetItem0Text(m_cmbShift, m_strShiftItem0);
    m_cmbShift.SetCurSel(0);
}

void CGrayAdjustColorBalanceDlg::ShowSliderValues()
{
    for (int i = 0; i < 3; ++i) SetDlgItemText(kValueIds[i], Number(m_sliders[i].GetPos()));
}

void CGrayAdjustColorBalanceDlg::GetAdjustValue()
{
    const CColorAdjust* model = Model();
    const int values[3] = {model->GetBalanceR(), model->GetBalanceG(), model->GetBalanceB()};
    for (int i = 0; i < 3; ++i) {
        SetDlgItemText(kValueIds[i], Number(values[i]));
        m_sliders[i].SetPos(values[i]);
    }
    // Offsets such as 2, 0, -1 that did not come from a patch choice switch the lists to manual;
    // three zeros leave them alone. The flag counts for one read and is then cleared.
    if ((values[0] != 0 || values[1] != 0 || values[2] != 0) && !m_bFromPattern) ShowManual();
    m_bFromPattern = false;
}

void CGrayAdjustColorBalanceDlg::UpdateAdjustValue()
{
    SetAdjustValue();
    m_pBase->UpdateColorGraph();
}

// Serves all three sliders: the arguments stay unused and each position is read from its control,
// so it does not matter which one moved.
void CGrayAdjustColorBalanceDlg::OnHScroll(UINT, UINT, CScrollBar*)
{
    Default();
    if (!m_bFromPattern) ShowManual();
    ShowSliderValues();
    UpdateAdjustValue();
}

void CGrayAdjustColorBalanceDlg::OnCbnSelchangeValCombo()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorBalanceDlg::OnCbnSelchangeValCombo");
    m_strShiftItem0 = L"0";
    SetItem0Text(m_cmbShift, m_strShiftItem0);
    OnPatternChoice();
}

void CGrayAdjustColorBalanceDlg::OnPatternChoice()
{
    m_bFromPattern = true;
    const int direction = m_cmbDirection.GetCurSel() < 0 ? 0 : m_cmbDirection.GetCurSel();
    const int shift = m_cmbShift.GetCurSel() < 0 ? 0 : m_cmbShift.GetCurSel();
    // The model turns the patch into offsets and GetAdjustValue brings them to the sliders.
    // UpdateAdjustValue must be called as well, because SetPos sends no scroll message and so
    // OnHScroll does not run.
    Model()->SetBalanceFromPattern(&direction, &shift);
    GetAdjustValue();
    UpdateAdjustValue();
}

void CGrayAdjustColorBalanceDlg::OnCbnDropdownCombo()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorBalanceDlg::OnCbnDropdownCombo");
    // While the list is open, item 0 reads 0 even if the pane showed a dash. m_strShiftItem0 keeps
    // the earlier text, so that a cancel can put the dash back.
    if (m_cmbShift.GetCurSel() == 0) SetItem0Text(m_cmbShift, L"0");
}

void CGrayAdjustColorBalanceDlg::OnCbnSelendCancelCombo()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorBalanceDlg::OnCbnSelendCancelCombo");
    SetItem0Text(m_cmbShift, m_strShiftItem0);
}

void CGrayAdjustColorBalanceDlg::OnBnClickedClearButton()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorBalanceDlg::OnBnClickedClearButton");
    m_strShiftItem0 = L"0";
    m_cmbDirection.SetCurSel(1);
    SetItem0Text(m_cmbShift, m_strShiftItem0);
    m_cmbShift.SetCurSel(0);
    for (CSliderCtrl& slider : m_sliders) slider.SetPos(0);
    ShowSliderValues();
    UpdateAdjustValue();
}

void CGrayAdjustColorBalanceDlg::OnBnClickedSettingButton()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorBalanceDlg::OnBnClickedSettingButton");
    m_pBase->DoApply();
}

void CGrayAdjustColorBalanceDlg::OnBnClickedPatternPrint()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorBalanceDlg::OnBnClickedPatternPrint");
    CGrayAdjustColorBalancePrintDlg step(m_pBase);
    step.SetShiftValue(1);
    if (step.DoModal() != IDOK) {
        Invalidate();
        return;
    }
    // GoPrintJob closes the progress window when it refuses the job, and otherwise the frame
    // closes it with the outcome, so a way out between here and GoPrintJob would leave it open.
    m_pBase->ShowProgress(true, false);
    CRgbImage sample;
    LoadResourceImage(sample, GetResDllPath(), GetSampleBaseImagePath());
    CRgbImage canvas;
    // Six samples across and three down, plus 180 rows: a 400 x 300 sample gives a canvas of 2400
    // x 1080.
    canvas.whiteBoad(6 * sample.Width(), 3 * sample.Height() + 180);
    Model()->MakeBalancePattern(m_pBase->m_pDllGray, canvas, sample, step.GetShiftValue());
    m_pBase->GoPrintJob(1, canvas);
    Invalidate();
}

// ---- the pattern's step ----

BEGIN_MESSAGE_MAP(CGrayAdjustColorBalancePrintDlg, CZULBaseDlg)
    ON_BN_CLICKED(1256, &CGrayAdjustColorBalancePrintDlg::OnBnClickedPrint)
    ON_BN_CLICKED(1257, &CGrayAdjustColorBalancePrintDlg::OnBnClickedCancelPrint)
END_MESSAGE_MAP()

BOOL CGrayAdjustColorBalancePrintDlg::OnInitDialog()
{
    CZULBaseDlg::OnInitDialog();
    CComboBox* list = static_cast<CComboBox*>(GetDlgItem(1150));
    for (int i = 1; i <= 5; ++i) list->AddString(Number(i));
    list->SetCurSel(m_nShift < 1 ? 0 : m_nShift - 1);
    return TRUE;
}

void CGrayAdjustColorBalancePrintDlg::OnBnClickedPrint()
{
    ZUL_LOG(3, "CGrayAdjustColorBalancePrintDlg::OnBnClickedPrint");
    UpdateData(TRUE);
    // Item 2 is shift 3, the reverse of OnInitDialog. The member keeps it because the caller asks
    // after DoModal, when the list's window is gone.
    m_nShift = static_cast<CComboBox*>(GetDlgItem(1150))->GetCurSel() + 1;
    EndDialog(IDOK);
}

void CGrayAdjustColorBalancePrintDlg::OnBnClickedCancelPrint()
{
    ZUL_LOG(3, "CGrayAdjustColorBalancePrintDlg::OnBnClickedCancelPrint");
    EndDialog(IDCANCEL);
}

}  // namespace ZULGray

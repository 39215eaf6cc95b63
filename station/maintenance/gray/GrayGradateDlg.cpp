/*
 * Edits a gradation curve through three points, each with a brightness in percent and an output
 * level for red, green and blue. Values pass through member texts, edit boxes and spins on their
 * way to the model, where points 0 to 2 hold the input levels and 3 to 5 the outputs.
 * SetAdjustValue carries the pane into the model, GetAdjustValue the model into the pane. Spin
 * notifications are posted back to the pane and handled later, and g_writing keeps the pane's own
 * writes from being taken for typing. A second, modal dialog asks for the shifts of the printed
 * pattern.
 */
#include "station/maintenance/gray/GrayGradateDlg.h"

#include "common/ZULLog.h"
#include "station/maintenance/gray/ColorAdjust.h"
#include "station/maintenance/gray/GrayAdjustBaseDlg.h"

#include <algorithm>
#include <cwchar>

namespace ZULGray {

namespace {

// The tables are indexed by point. The ids of one kind are not all consecutive, so PointOfControl
// searches the tables instead of calculating.
constexpr int kBrightnessEdit[3] = {1104, 1105, 1054};
constexpr int kBrightnessSpin[3] = {1045, 1055, 1056};
constexpr int kDirectionList[3] = {1106, 1047, 1053};
constexpr int kShiftList[3] = {1057, 1058, 1059};
// The percentages and the levels below must agree through GrayPercentToLevel (25 gives 64, 50
// gives 128, 75 gives 191). Otherwise a cleared pane would write other levels than the defaults,
// and GetAdjustValue would show it as set by hand.
constexpr int kDefaultPercent[3] = {25, 50, 75};
constexpr int kDefaultLevel[3] = {64, 128, 191};
constexpr int kCanvasWidth = 2180;
constexpr int kCanvasHeight = 1100;
constexpr int kSampleWidth = 120;
constexpr int kSampleHeight = 150;

// Three channels to a point: channel 2 of point 1 is edit 1065 and spin 1074. The message map's
// ranges and the division in PointOfControl rely on this layout.
int OutputEdit(int channel, int point) { return 1060 + 3 * point + channel; }
int OutputSpin(int channel, int point) { return 1069 + 3 * point + channel; }

CString Number(int value)
{
    CString text;
    text.Format(L"%d", value);
    return text;
}

// Gives 0 for an empty text or one that does not start with a number.
int ToInt(const CString& text) { return static_cast<int>(std::wcstol(static_cast<LPCWSTR>(text), nullptr, 10)); }

// Texts the pane writes itself are no typing: their change notifications are not the operator's.
class Writing {
public:
    // A depth and not a flag, because the scopes nest: ClearAdjustValue holds one while
    // SetBrightnessRanges and TextsToControls open and close their own. The edit boxes send
    // EN_CHANGE while the text is being set, so the handler runs inside the scope and sees the
    // depth above 0.
    explicit Writing(int& depth) : m_depth(depth) { ++m_depth; }
    ~Writing() { --m_depth; }
    Writing(const Writing&) = delete;
    Writing& operator=(const Writing&) = delete;

private:
    int& m_depth;
};

int g_writing = 0;  // the UI thread's depth of the pane's own writes

}  // namespace

// Rounds to the nearest level and limits the result: 30 percent is 76.5, which becomes 77. A
// percentage from 0 to 100 survives the way to a level and back.
int GrayPercentToLevel(int percent)
{
    return std::clamp(static_cast<int>(static_cast<double>(percent) * 255.0 / 100.0 + 0.5), 0, 255);
}

// Several levels share one percentage, so a level may not survive the round trip: 65 gives 25
// percent, and 25 percent gives 64.
int GrayLevelToPercent(int level)
{
    return std::clamp(static_cast<int>(static_cast<double>(level) / 255.0 * 100.0 + 0.5), 0, 100);
}

// Controls of one kind whose ids lie apart need several ranges that share a handler; the handler
// finds the point from the id.
BEGIN_MESSAGE_MAP(CGrayAdjustColorGradateDlg, CGrayPaneDlg)
    ON_NOTIFY_RANGE(UDN_DELTAPOS, 1045, 1045, &CGrayAdjustColorGradateDlg::OnBrightnessSpinNotify)
    ON_NOTIFY_RANGE(UDN_DELTAPOS, 1055, 1056, &CGrayAdjustColorGradateDlg::OnBrightnessSpinNotify)
    ON_NOTIFY_RANGE(UDN_DELTAPOS, 1069, 1077, &CGrayAdjustColorGradateDlg::OnOutputSpinNotify)
    ON_MESSAGE(WM_GRAY_BRIGHTNESS_SPIN, &CGrayAdjustColorGradateDlg::OnBrightnessSpin)
    ON_MESSAGE(WM_GRAY_OUTPUT_SPIN, &CGrayAdjustColorGradateDlg::OnOutputSpin)
    ON_CONTROL_RANGE(CBN_SELCHANGE, 1106, 1106, &CGrayAdjustColorGradateDlg::OnListSelchange)
    ON_CONTROL_RANGE(CBN_SELCHANGE, 1047, 1047, &CGrayAdjustColorGradateDlg::OnListSelchange)
    ON_CONTROL_RANGE(CBN_SELCHANGE, 1053, 1053, &CGrayAdjustColorGradateDlg::OnListSelchange)
    ON_CONTROL_RANGE(CBN_SELCHANGE, 1057, 1059, &CGrayAdjustColorGradateDlg::OnListSelchange)
    ON_CONTROL_RANGE(CBN_DROPDOWN, 1057, 1059, &CGrayAdjustColorGradateDlg::OnShiftDropdown)
    ON_CONTROL_RANGE(CBN_SELENDCANCEL, 1057, 1059, &CGrayAdjustColorGradateDlg::OnShiftSelendCancel)
    ON_CONTROL_RANGE(EN_CHANGE, 1060, 1068, &CGrayAdjustColorGradateDlg::OnOutputEditChange)
    ON_CONTROL_RANGE(EN_CHANGE, 1104, 1105, &CGrayAdjustColorGradateDlg::OnBrightnessEditChange)
    ON_CONTROL_RANGE(EN_CHANGE, 1054, 1054, &CGrayAdjustColorGradateDlg::OnBrightnessEditChange)
    ON_CONTROL_RANGE(EN_KILLFOCUS, 1104, 1105, &CGrayAdjustColorGradateDlg::OnBrightnessKillFocus)
    ON_CONTROL_RANGE(EN_KILLFOCUS, 1054, 1054, &CGrayAdjustColorGradateDlg::OnBrightnessKillFocus)
    ON_BN_CLICKED(1177, &CGrayAdjustColorGradateDlg::OnBnClickedPatternPrint)
    ON_BN_CLICKED(1096, &CGrayAdjustColorGradateDlg::OnBnClickedClearButton)
    ON_BN_CLICKED(1194, &CGrayAdjustColorGradateDlg::OnBnClickedSettingButton)
END_MESSAGE_MAP()

void CGrayAdjustColorGradateDlg::DoDataExchange(CDataExchange* dx)
{
    CGrayPaneDlg::DoDataExchange(dx);
    for (int k = 0; k < 3; ++k) {
        DDX_Control(dx, kDirectionList[k], m_cmbDirection[k]);
        DDX_Control(dx, kShiftList[k], m_cmbShift[k]);
        DDX_Control(dx, kBrightnessSpin[k], m_spinBrightness[k]);
        for (int c = 0; c < 3; ++c) DDX_Control(dx, OutputSpin(c, k), m_spinOutput[c][k]);
    }
}

// Writes just the texts that differ, so an edit box that is already right keeps its caret and
// sends no change notification.
void CGrayAdjustColorGradateDlg::TextsToControls()
{
    Writing writing(g_writing);
    for (int k = 0; k < 3; ++k) {
        CString current;
        GetDlgItemText(kBrightnessEdit[k], current);
        if (current != m_strBrightness[k]) SetDlgItemText(kBrightnessEdit[k], m_strBrightness[k]);
        for (int c = 0; c < 3; ++c) {
            GetDlgItemText(OutputEdit(c, k), current);
            if (current != m_strOutput[c][k]) SetDlgItemText(OutputEdit(c, k), m_strOutput[c][k]);
        }
    }
}

void CGrayAdjustColorGradateDlg::ControlsToTexts()
{
    for (int k = 0; k < 3; ++k) {
        GetDlgItemText(kBrightnessEdit[k], m_strBrightness[k]);
        for (int c = 0; c < 3; ++c) GetDlgItemText(OutputEdit(c, k), m_strOutput[c][k]);
    }
}

BOOL CGrayAdjustColorGradateDlg::OnInitDialog()
{
    CGrayPaneDlg::OnInitDialog();
    UpdateData(FALSE);
    for (int k = 0; k < 3; ++k) {
        for (const wchar_t* name : kDirectionListNames) m_cmbDirection[k].AddString(name);
        m_cmbDirection[k].SetCurSel(1);
        for (int i = 0; i <= 5; ++i) m_cmbShift[k].AddString(Number(i));
        m_cmbShift[k].SetCurSel(0);
        for (int c = 0; c < 3; ++c) {
            m_spinOutput[c][k].SetRange32(0, 255);
            static_cast<CEdit*>(GetDlgItem(OutputEdit(c, k)))->SetLimitText(3);
        }
    }
    // Puts the defaults into the model as well, so the read that follows starts from them.
    ClearAdjustValue();
    GetAdjustValue();
    for (int k = 0; k < 3; ++k) static_cast<CEdit*>(GetDlgItem(kBrightnessEdit[k]))->SetLimitText(2);
    // Raised once the controls are filled. Until then the handlers neither redraw the base
    // dialog's graph nor count a change as an edit.
    m_nReady = 1;
    GetDlgItem(1177)->SetFocus();
    // FALSE keeps the focus that was just set on the pattern button.
    return FALSE;
}

// Keeps the three brightnesses in rising order, at least 1 percent apart, by bounding each spin
// with its neighbours: 25, 50 and 75 give the ranges 1 to 49, 26 to 74 and 51 to 99. Moving one
// point changes the limits of others, so all three are set again. The ranges come before the
// positions, because a spin limits a position to its current range.
void CGrayAdjustColorGradateDlg::SetBrightnessRanges()
{
    const int p1 = ToInt(m_strBrightness[0]);
    const int p2 = ToInt(m_strBrightness[1]);
    const int p3 = ToInt(m_strBrightness[2]);
    Writing writing(g_writing);
    m_spinBrightness[0].SetRange32(1, p2 - 1);
    m_spinBrightness[1].SetRange32(p1 + 1, p3 - 1);
    m_spinBrightness[2].SetRange32(p2 + 1, 99);
    for (int k = 0; k < 3; ++k) {
        m_spinBrightness[k].SetPos32(ToInt(m_strBrightness[k]));
        m_spinBrightness[k].Invalidate();
    }
}

// Reads the spin and not the text, so a new brightness must have reached the spin before this is
// called.
int CGrayAdjustColorGradateDlg::BrightnessLevel(int point) const
{
    return GrayPercentToLevel(m_spinBrightness[point].GetPos32());
}

// Resets texts, lists, spins and model, but does not redraw the graph; callers do that where it is
// wanted. Input and output levels become equal, so no point bends the curve.
void CGrayAdjustColorGradateDlg::ClearAdjustValue()
{
    Writing writing(g_writing);
    for (int k = 0; k < 3; ++k) {
        m_strShiftItem0[static_cast<size_t>(k)] = L"0";
        m_cmbDirection[k].SetCurSel(1);
        SetItem0Text(m_cmbShift[k], L"0");
        m_cmbShift[k].SetCurSel(0);
        m_strBrightness[static_cast<size_t>(k)] = Number(kDefaultPercent[k]);
        for (int c = 0; c < 3; ++c) m_strOutput[static_cast<size_t>(c)][static_cast<size_t>(k)] = Number(kDefaultLevel[k]);
    }
    // Works from m_strBrightness, so the texts have to be filled first.
    SetBrightnessRanges();
    for (int k = 0; k < 3; ++k) {
        Model()->SetGradationPoint(k, kDefaultLevel[k], kDefaultLevel[k], kDefaultLevel[k]);
        Model()->SetGradationPoint(3 + k, kDefaultLevel[k], kDefaultLevel[k], kDefaultLevel[k]);
    }
    TextsToControls();
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) m_spinOutput[c][k].SetPos32(kDefaultLevel[k]);
}

// The three channels share one input level per point and differ in their outputs alone.
void CGrayAdjustColorGradateDlg::SetAdjustValue()
{
    ControlsToTexts();
    for (int k = 0; k < 3; ++k) {
        const int level = BrightnessLevel(k);
        Model()->SetGradationPoint(k, level, level, level);
        Model()->SetGradationPoint(3 + k, m_spinOutput[0][k].GetPos32(), m_spinOutput[1][k].GetPos32(),
                                   m_spinOutput[2][k].GetPos32());
    }
}

// Reads the red input levels for all channels, since this pane writes the same input to each. A
// list shorter than three points is filled up with the defaults.
void CGrayAdjustColorGradateDlg::GetAdjustValue()
{
    const CColorAdjust* model = Model();
    std::vector<int> outputs[3] = {model->GetOutputLevelsR(), model->GetOutputLevelsG(), model->GetOutputLevelsB()};
    std::vector<int> inputs = model->GetInputLevelsR();
    bool changed = false;
    for (int k = 0; k < 3; ++k) {
        const size_t at = static_cast<size_t>(k);
        const int input = at < inputs.size() ? inputs[at] : kDefaultLevel[k];
        if (input != kDefaultLevel[k]) changed = true;
        m_strBrightness[at] = Number(GrayLevelToPercent(input));
        for (int c = 0; c < 3; ++c) {
            const int output = at < outputs[c].size() ? outputs[c][at] : kDefaultLevel[k];
            if (output != kDefaultLevel[k]) changed = true;
            m_strOutput[static_cast<size_t>(c)][at] = Number(output);
        }
    }
    SetBrightnessRanges();
    // Values that differ from the defaults and did not come from a list choice cannot be shown as
    // direction and shift, so the lists go to "-". The flag is lowered afterwards, so it covers a
    // single call.
    if (changed && !m_bFromPattern) {
        for (int k = 0; k < 3; ++k) ShowManual(k);
    }
    m_bFromPattern = 0;
    TextsToControls();
    Writing writing(g_writing);
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c) m_spinOutput[c][k].SetPos32(ToInt(m_strOutput[static_cast<size_t>(c)][static_cast<size_t>(k)]));
}

// Sets item 0 of both lists as current; m_strShiftItem0 keeps the "-" so that a cancelled
// drop-down can bring it back.
void CGrayAdjustColorGradateDlg::ShowManual(int point)
{
    m_cmbDirection[point].SetCurSel(0);
    m_strShiftItem0[static_cast<size_t>(point)] = L"-";
    SetItem0Text(m_cmbShift[point], L"-");
    m_cmbShift[point].SetCurSel(0);
}

// Gives the point 0 to 2 that a control belongs to, or -1 for other ids. Edit 1065 gives 5 / 3,
// which is point 1.
int CGrayAdjustColorGradateDlg::PointOfControl(UINT id) const
{
    for (int k = 0; k < 3; ++k) {
        if (static_cast<int>(id) == kDirectionList[k] || static_cast<int>(id) == kShiftList[k] ||
            static_cast<int>(id) == kBrightnessEdit[k] || static_cast<int>(id) == kBrightnessSpin[k])
            return k;
    }
    if (id >= 1060 && id <= 1068) return static_cast<int>(id - 1060) / 3;
    if (id >= 1069 && id <= 1077) return static_cast<int>(id - 1069) / 3;
    return -1;
}

// UDN_DELTAPOS arrives before the spin takes its new position. Posting a message lets the work run
// after that, when GetPos32 gives the new value; reading it here would give the old one.
void CGrayAdjustColorGradateDlg::OnBrightnessSpinNotify(UINT id, NMHDR*, LRESULT*)
{
    const int point = PointOfControl(id);
    if (point >= 0) PostMessage(WM_GRAY_BRIGHTNESS_SPIN, static_cast<WPARAM>(point), 0);
}

void CGrayAdjustColorGradateDlg::OnOutputSpinNotify(UINT id, NMHDR*, LRESULT*)
{
    const int point = PointOfControl(id);
    if (point >= 0) PostMessage(WM_GRAY_OUTPUT_SPIN, static_cast<WPARAM>(point), 0);
}

LRESULT CGrayAdjustColorGradateDlg::OnBrightnessSpin(WPARAM point, LPARAM)
{
    // WPARAM is unsigned, so this one test keeps the index within the three points.
    if (point < 3) OnDeltaposLSpin(static_cast<int>(point));
    return 0;
}

LRESULT CGrayAdjustColorGradateDlg::OnOutputSpin(WPARAM point, LPARAM)
{
    if (point < 3) OnDeltaposSpin(static_cast<int>(point));
    return 0;
}

// An output level was changed by hand, so the lists no longer describe the point.
void CGrayAdjustColorGradateDlg::OnDeltaposSpin(int point)
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorGradateDlg::OnDeltaposSpin");
    ShowManual(point);
    SetAdjustValue();
    if (m_nReady) m_pBase->UpdateColorGraph();
}

// Moving a point's brightness sets its three outputs to the same level, which drops an earlier
// shift: at 30 percent, input and outputs all become 77.
void CGrayAdjustColorGradateDlg::OnDeltaposLSpin(int point)
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorGradateDlg::OnDeltaposLSpin");
    ShowManual(point);
    const int percent = m_spinBrightness[point].GetPos32();
    const int level = GrayPercentToLevel(percent);
    for (int c = 0; c < 3; ++c) m_strOutput[static_cast<size_t>(c)][static_cast<size_t>(point)] = Number(level);
    m_strBrightness[static_cast<size_t>(point)] = Number(percent);
    TextsToControls();
    {
        Writing writing(g_writing);
        for (int c = 0; c < 3; ++c) m_spinOutput[c][point].SetPos32(level);
        m_spinBrightness[point].SetPos32(percent);
    }
    // The neighbours' limits follow the new brightness. This also sets the spin positions that
    // SetAdjustValue reads next.
    SetBrightnessRanges();
    SetAdjustValue();
    if (m_nReady) m_pBase->UpdateColorGraph();
}

void CGrayAdjustColorGradateDlg::OnListSelchange(UINT id)
{
    const int point = PointOfControl(id);
    if (point >= 0) OnCbnSelchangeCombo(point);
}

// A list choice starts again from the point's brightness and not from its present outputs, so
// choices do not add up. With level 128, shift 2 and a table row whose red step is -3, red becomes
// 122. Shift 0 or direction "-" puts the outputs back to the level itself.
void CGrayAdjustColorGradateDlg::OnCbnSelchangeCombo(int point)
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorGradateDlg::OnCbnSelchangeCombo");
    // Must be raised before GetAdjustValue, which would otherwise turn the lists of all three
    // points to "-".
    m_bFromPattern = 1;
    m_strShiftItem0[static_cast<size_t>(point)] = L"0";
    SetItem0Text(m_cmbShift[point], L"0");
    const int shift = m_cmbShift[point].GetCurSel();
    const int direction = m_cmbDirection[point].GetCurSel();
    const int level = BrightnessLevel(point);
    if (shift < 1 || direction < 1 || direction >= kDirectionCount) {
        Model()->SetGradationPoint(point, level, level, level);
        Model()->SetGradationPoint(3 + point, level, level, level);
    } else {
        const StepRow& row = kDirectionTable[direction];
        Model()->SetGradationPoint(3 + point, level + shift * row.red, level + shift * row.green, level + shift * row.blue);
    }
    GetAdjustValue();
    if (m_nReady) m_pBase->UpdateColorGraph();
    Invalidate();
}

void CGrayAdjustColorGradateDlg::OnShiftDropdown(UINT id)
{
    const int point = PointOfControl(id);
    if (point >= 0) OnCbnDropdownCombo(m_cmbShift[point], point);
}

void CGrayAdjustColorGradateDlg::OnShiftSelendCancel(UINT id)
{
    const int point = PointOfControl(id);
    if (point >= 0) OnCbnSelendCancelCombo(m_cmbShift[point], point);
}

// The entry reads "0" while the list is open so that 0 can be chosen. Its former text is saved
// first, and OnCbnSelendCancelCombo puts it back if nothing is picked.
void CGrayAdjustColorGradateDlg::OnCbnDropdownCombo(CComboBox& list, int point)
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorGradateDlg::OnCbnDropdownCombo");
    if (list.GetCurSel() == 0) {
        CString text;
        list.GetLBText(0, text);
        m_strShiftItem0[static_cast<size_t>(point)] = text;
        SetItem0Text(list, L"0");
    }
}

void CGrayAdjustColorGradateDlg::OnCbnSelendCancelCombo(CComboBox& list, int point)
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorGradateDlg::OnCbnSelendCancelCombo");
    SetItem0Text(list, m_strShiftItem0[static_cast<size_t>(point)]);
}

void CGrayAdjustColorGradateDlg::OnOutputEditChange(UINT id)
{
    if (g_writing > 0) return;
    CString text;
    GetDlgItemText(static_cast<int>(id), text);
    OnEnChangeEdit(text, PointOfControl(id), static_cast<int>(id));
}

// Brings a typed level into 0 to 255 and into plain form: "300" becomes "255", an empty box "0"
// and "007" becomes "7".
void CGrayAdjustColorGradateDlg::OnEnChangeEdit(const CString& text, int point, int id)
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorGradateDlg::OnEnChangeEdit");
    if (!m_nReady || point < 0) return;
    SetAdjustValue();
    m_pBase->UpdateColorGraph();
    const CString clamped = Number(std::clamp(ToInt(text), 0, 255));
    if (clamped != text) {
        // Without this scope the corrected text would call this handler again.
        Writing writing(g_writing);
        SetDlgItemText(id, clamped);
    }
    // The model was filled before the text was corrected, so the posted message fills it once more
    // and marks the point as set by hand.
    PostMessage(WM_GRAY_OUTPUT_SPIN, static_cast<WPARAM>(point), 0);
}

// Just notes the edit. Checking waits until the box loses the focus, because a half-typed number,
// such as the 5 of 50, would be moved to a neighbour's limit at once.
void CGrayAdjustColorGradateDlg::OnBrightnessEditChange(UINT)
{
    if (g_writing > 0) return;
    if (m_nReady) m_bBrightnessEdited = 1;
}

// Fits a typed brightness between the neighbouring points. With 25, 50 and 75, a middle value of
// 80 becomes 74 and one of 10 becomes 26; a first value of 60 becomes 49 and a last value of 40
// becomes 51.
void CGrayAdjustColorGradateDlg::OnBrightnessKillFocus(UINT id)
{
    if (!m_bBrightnessEdited) return;
    m_bBrightnessEdited = 0;
    const int point = PointOfControl(id);
    if (point < 0) return;
    ControlsToTexts();
    int value = ToInt(m_strBrightness[static_cast<size_t>(point)]);
    const int p1 = m_spinBrightness[0].GetPos32();
    const int p2 = m_spinBrightness[1].GetPos32();
    const int p3 = m_spinBrightness[2].GetPos32();
    if (point == 0) {
        value = std::min(value, p2 - 1);
    } else if (point == 1) {
        if (value < p1 + 1)
            value = p1 + 1;
        else
            value = std::min(value, p3 - 1);
    } else {
        value = std::max(value, p2 + 1);
    }
    m_strBrightness[static_cast<size_t>(point)] = Number(value);
    TextsToControls();
    {
        Writing writing(g_writing);
        m_spinBrightness[point].SetPos32(value);
    }
    // Takes the same path as a click on the spin, so the outputs, ranges, model and graph follow
    // the typed value.
    PostMessage(WM_GRAY_BRIGHTNESS_SPIN, static_cast<WPARAM>(point), 0);
}

void CGrayAdjustColorGradateDlg::OnBnClickedClearButton()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorGradateDlg::OnBnClickedClearButton");
    ClearAdjustValue();
    SetAdjustValue();
    if (m_nReady) m_pBase->UpdateColorGraph();
}

void CGrayAdjustColorGradateDlg::OnBnClickedSettingButton()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorGradateDlg::OnBnClickedSettingButton");
    m_pBase->DoApply();
}

// Prints three patterns side by side, one per point, each built around a plain gray sample of that
// point's level and using the shift chosen in the dialog. A cancelled dialog prints nothing.
void CGrayAdjustColorGradateDlg::OnBnClickedPatternPrint()
{
    ZUL_LOG(3, "ZULGray::CGrayAdjustColorGradateDlg::OnBnClickedPatternPrint");
    CGrayAdjustColorGradatePrintDlg shifts(m_pBase);
    shifts.m_shifts = {1, 1, 1};
    if (shifts.DoModal() == IDOK) {
        m_pBase->ShowProgress(true, false);
        CRgbImage canvas;
        canvas.whiteBoad(kCanvasWidth, kCanvasHeight);
        for (int k = 0; k < 3; ++k) {
            // The columns start at 10, 730 and 1450, so the last one ends 10 pixels short of the
            // 2180 wide canvas.
            const int xOffset = 10 + 720 * k;
            const int level = BrightnessLevel(k);
            CRgbImage sample;
            sample.whiteBoad(kSampleWidth, kSampleHeight);
            // The same level goes into all three bytes, which makes a neutral gray: 128 gives
            // 0x808080.
            const std::uint32_t gray = static_cast<std::uint32_t>(level | (level << 8) | (level << 16));
            for (int y = 0; y < kSampleHeight; ++y)
                for (int x = 0; x < kSampleWidth; ++x) sample.SetData(x, y, gray);
            Model()->MakeGradationPattern(m_pBase->m_pDllGray, canvas, sample, shifts.m_shifts[static_cast<size_t>(k)], xOffset);
            wchar_t label[8];
            std::swprintf(label, 8, L"P%d", k + 1);
            // Two sample widths into the column, at height 550 - 225 + 30 = 355.
            canvas.DrawImageText(label, xOffset + 2 * kSampleWidth, kCanvasHeight / 2 - 3 * kSampleHeight / 2 + 30);
        }
        m_pBase->GoPrintJob(3, canvas);
    }
    Invalidate();
}

// ---- the pattern's shifts ----

BEGIN_MESSAGE_MAP(CGrayAdjustColorGradatePrintDlg, CZULBaseDlg)
    ON_BN_CLICKED(1151, &CGrayAdjustColorGradatePrintDlg::OnBnClickedPrint)
    ON_BN_CLICKED(1152, &CGrayAdjustColorGradatePrintDlg::OnBnClickedCancelPrint)
END_MESSAGE_MAP()

namespace {
// Two of these ids also occur in the pane, but they are looked up in this dialog's own window.
constexpr int kPrintLists[3] = {1046, 1047, 1053};
}

// The lists start at 1, so index and shift differ by one: shift 3 selects index 2. A shift below 1
// selects the first entry.
BOOL CGrayAdjustColorGradatePrintDlg::OnInitDialog()
{
    CZULBaseDlg::OnInitDialog();
    for (int k = 0; k < 3; ++k) {
        CComboBox* list = static_cast<CComboBox*>(GetDlgItem(kPrintLists[k]));
        for (int i = 1; i <= 5; ++i) list->AddString(Number(i));
        const int shift = m_shifts[static_cast<size_t>(k)];
        list->SetCurSel(shift < 1 ? 0 : shift - 1);
    }
    return TRUE;
}

// The choices are copied into m_shifts because the caller reads them after DoModal, when the lists
// no longer exist.
void CGrayAdjustColorGradatePrintDlg::OnBnClickedPrint()
{
    ZUL_LOG(3, "CGrayAdjustColorGradatePrintDlg::OnBnClickedPrint");
    for (int k = 0; k < 3; ++k)
        m_shifts[static_cast<size_t>(k)] = static_cast<CComboBox*>(GetDlgItem(kPrintLists[k]))->GetCurSel() + 1;
    EndDialog(IDOK);
}

// Leaves m_shifts as the caller set it.
void CGrayAdjustColorGradatePrintDlg::OnBnClickedCancelPrint()
{
    ZUL_LOG(3, "CGrayAdjustColorGradatePrintDlg::OnBnClickedCancelPrint");
    EndDialog(IDCANCEL);
}

}  // namespace ZULGray

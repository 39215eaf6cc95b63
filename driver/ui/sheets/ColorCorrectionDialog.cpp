// The colour-correction dialog: the settings words it keeps, its construction and the refresh of
// every group from the settings, the six sliders and the density slider, and the colour circle
// with its coordinate edits and spins. Drawing is in ColorCorrectionDrawing.cpp, the commands,
// placement and messages in ColorCorrectionCommands.cpp.
#include "driver/ui/sheets/ColorCorrectionDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "driver/ui/engine/CData.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/IcmGroup.h"
#include "driver/ui/sheets/ThemedControls.h"

namespace kv::driverui {

// Settings words -------------------------------------------------------------------------------

namespace ColorSettings {
namespace {
// Byte offsets of two 16-bit words in the settings block, which must therefore reach at least to
// byte 423.
constexpr std::size_t kMethodAt = 400, kRedEyeAt = 422;
std::uint16_t ReadWord(const CData& d, std::size_t at) {
    std::uint16_t v = 0;
    // Copied bytewise, so the offset needs no particular alignment and no pointer of another type
    // is dereferenced.
    std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(d.GetDevModeBlock()) + at, 2);
    return v;
}
void WriteWord(CData& d, std::size_t at, std::uint16_t v) {
    std::memcpy(reinterpret_cast<std::uint8_t*>(d.GetDevModeBlock()) + at, &v, 2);
}
}  // namespace

int GetScene(const CData& d) { return static_cast<int>(d.GetQuality()); }
int GetPhotoOption1(const CData& d) { return static_cast<int>(d.GetModeDword356()); }
int GetPhotoOption1Level(const CData& d) { return static_cast<int>(d.GetModeDword360()); }
void SetPhotoOption1Level(CData& d, int level) { d.SetModeDword360(static_cast<std::uint32_t>(level)); }
int GetPhotoOption2(const CData& d) { return static_cast<int>(d.GetModeDword364()); }
int TestImageOptionFlag(const CData& d, unsigned mask) { return d.TestBits(CData::Bits::ModeFlags370, mask); }
void SetImageOptionFlag(CData& d, unsigned mask, bool on) { d.SetBits(CData::Bits::ModeFlags370, mask, on ? 1 : 0); }
int GetFixRedEye(const CData& d) { return ReadWord(d, kRedEyeAt); }
void SetFixRedEye(CData& d, int value) { WriteWord(d, kRedEyeAt, static_cast<std::uint16_t>(value)); }
int GetAdjustMethod(const CData& d) { return ReadWord(d, kMethodAt); }
void SetAdjustMethod(CData& d, int method) { WriteWord(d, kMethodAt, static_cast<std::uint16_t>(method)); }

// The value is narrowed to 16 signed bits, which keeps the -1 used for an option that is off.
void SetUIItem(CData& d, int item, int value) {
    d.SetSettingItem(static_cast<std::uint16_t>(item), static_cast<std::int16_t>(value));
    // Mode 4 also clears the red-eye word, matching RefreshOptions, which disables the red-eye box
    // in that mode.
    if (item == 7 && value == 4) SetFixRedEye(d, 0);
}

bool GetColorDialogPosition(CData& d, RECT& rect) {
    std::int32_t r[4] = {};
    // GetDialogPosition reports success as 0. On a false return the caller's rectangle is left
    // untouched.
    if (d.GetDialogPosition(reinterpret_cast<std::uint8_t*>(r)) != 0) return false;
    // A value never stored reads as zeros: no position is kept.
    if (r[2] <= r[0] || r[3] <= r[1]) return false;
    rect = RECT{r[0], r[1], r[2], r[3]};
    return true;
}

void SetColorDialogPosition(CData& d, const RECT& rect) {
    const std::int32_t r[4] = {rect.left, rect.top, rect.right, rect.bottom};
    d.SetDialogPosition(reinterpret_cast<const std::uint8_t*>(r));
}
}  // namespace ColorSettings

namespace {

using namespace ColorSettings;

// Track positions run from 0 to 50 for the values -25 to 25, so -10 sits at position 15.
constexpr int kTrackCentre = 25;
constexpr int kDecimalSeparator = 14995;

// This helper and those below skip an id the dialog has no control for. SW_SHOWNA shows the
// control without changing the activation.
void Show(HWND dialog, int id, bool shown) {
    if (HWND c = GetDlgItem(dialog, id)) ShowWindow(c, shown ? SW_SHOWNA : SW_HIDE);
}
void Enable(HWND dialog, int id, bool enabled) {
    if (HWND c = GetDlgItem(dialog, id)) EnableWindow(c, enabled ? TRUE : FALSE);
}
void Check(HWND dialog, int id, bool checked) {
    if (GetDlgItem(dialog, id)) CheckDlgButton(dialog, id, checked ? BST_CHECKED : BST_UNCHECKED);
}
void Invalidate(HWND dialog, int id) {
    if (HWND c = GetDlgItem(dialog, id)) InvalidateRect(c, nullptr, TRUE);
}
// A missing control gives an all-zero rectangle, which callers then measure as width 0.
RECT ScreenRectOf(HWND dialog, int id) {
    RECT r{};
    if (HWND c = GetDlgItem(dialog, id)) GetWindowRect(c, &r);
    return r;
}
// Copies unit by unit, which is enough because wchar_t holds UTF-16 units on Windows.
std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }
std::u16string Narrow(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }
std::wstring ControlText(HWND dialog, int id, int limit) {
    // One element more than the limit, for the terminating zero. Longer text is cut: with a limit
    // of 3, "1234" is read as "123".
    std::vector<wchar_t> buffer(static_cast<std::size_t>(limit) + 1, L'\0');
    GetDlgItemTextW(dialog, id, buffer.data(), limit + 1);
    return buffer.data();
}

// Refills a combo box with (text, value) entries only when its values differ.
void FillCombo(HWND combo, const std::vector<std::pair<std::wstring, int>>& entries) {
    const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    // Comparing first spares an unchanged list the reset, which would also drop its selection.
    // Only the values are compared, not the labels. After a refill nothing is selected until
    // SelectValue runs.
    bool same = n == static_cast<LRESULT>(entries.size());
    for (std::size_t i = 0; same && i < entries.size(); ++i)
        same = SendMessageW(combo, CB_GETITEMDATA, i, 0) == entries[i].second;
    if (same) return;
    SendMessageW(combo, CB_RESETCONTENT, 0, 0);
    for (const auto& [text, value] : entries) {
        const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        // The index returned by CB_ADDSTRING is used because a sorted combo box may insert the
        // entry elsewhere. A negative one reports failure.
        if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, at, value);
    }
}
// When no entry carries the value, the selection stays as it is. CB_SETCURSEL sends no
// CBN_SELCHANGE, so selecting here does not come back as a command.
void SelectValue(HWND combo, int value) {
    const LRESULT n = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    for (LRESULT i = 0; i < n; ++i)
        if (SendMessageW(combo, CB_GETITEMDATA, i, 0) == value) {
            if (SendMessageW(combo, CB_GETCURSEL, 0, 0) != i) SendMessageW(combo, CB_SETCURSEL, i, 0);
            return;
        }
}

}  // namespace

// Construction and refresh -------------------------------------------------------------------------

CDlgUserColManage::CDlgUserColManage()
    : CComDlg(kTemplate),
      m_sliders{{{5081, 5083, 5082, 5084, 5085, 5086, 0},
                 {5087, 5089, 5088, 5090, 5091, 5092, 1},
                 {5093, 5095, 5094, 5096, 5097, 5098, 2},
                 {5100, 5102, 5101, 5103, 5104, 5105, 3},
                 {5107, 5109, 5108, 5110, 5111, 5112, 4},
                 {5114, 5116, 5115, 5117, 5118, 5119, 5},
                 {5179, 5180, 5181, 5182, 5183, 5184, kDensityItem}}} {}

// Defined where IcmGroup.h is included, since destroying m_pIcm needs the complete CIcmStep2UI
// type.
CDlgUserColManage::~CDlgUserColManage() = default;

void CDlgUserColManage::OnInitHook() {
    if (!m_pState || !m_pState->settings) return;
    // Widths: the full ones, and those of the narrow and wide forms, from the hidden size marker.
    RECT dialog{}, group = ScreenRectOf(m_hWnd, kGroup), marker = ScreenRectOf(m_hWnd, kSizeMarker),
         wide = ScreenRectOf(m_hWnd, kWideGroup);
    GetWindowRect(m_hWnd, &dialog);
    // The widths must be measured before the first RefreshAll, because ApplyWidth resizes the very
    // windows they are taken from.
    m_widths.dialog = dialog.right - dialog.left;
    m_widths.group = group.right - group.left;
    const int n = marker.right - marker.left;
    // The marker's width plus the group's margins on both sides. With the dialog at 0 to 600, the
    // group at 10 to 590 and a marker from 10 to 310, the narrow dialog is 300 + 10 + 10 = 320. If
    // the wide group ends at 450, the wide dialog is 320 + 140 = 460.
    m_widths.narrowDialog = n + (group.left - dialog.left) + (dialog.right - group.right);
    m_widths.wideDialog = m_widths.narrowDialog + (wide.right - marker.right);
    // The group box has the same width in both forms; only the dialog grows to take in the wide
    // group.
    m_widths.narrowGroup = m_widths.wideGroup = n;
    for (Slider& s : m_sliders) {
        HWND track = GetDlgItem(m_hWnd, s.track);
        SendMessageW(track, TBM_SETRANGE, TRUE, MAKELPARAM(0, 2 * kTrackCentre));
        SendMessageW(track, TBM_SETPAGESIZE, 0, 5);
        SendMessageW(track, TBM_SETPOS, TRUE, kTrackCentre);
        // Leaves a single tick, at the centre that stands for 0.
        SendMessageW(track, TBM_CLEARTICS, TRUE, 0);
        SendMessageW(track, TBM_SETTIC, 0, kTrackCentre);
    }
    for (auto [spin, edit] : {std::pair{kSpinX, kCoordinateX}, std::pair{kSpinY, kCoordinateY}}) {
        SendDlgItemMessageW(m_hWnd, spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(m_hWnd, edit)), 0);
        SendDlgItemMessageW(m_hWnd, spin, UDM_SETRANGE32, static_cast<WPARAM>(-75), 75);
        SendDlgItemMessageW(m_hWnd, edit, EM_LIMITTEXT, 4, 0);
    }
    // The circle: a 151-pixel square centred on its place, kept disabled so the mouse reaches the
    // dialog.
    if (HWND circle = GetDlgItem(m_hWnd, kCircle)) {
        RECT r{};
        GetWindowRect(circle, &r);
        // MoveWindow takes a child's position in the parent's client coordinates, while
        // GetWindowRect gives screen coordinates.
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&r), 2);
        // The coordinates -75 to 75 are 75 + 1 + 75 = 151 pixels across, so both edges and the
        // centre have a pixel of their own.
        MoveWindow(circle, r.left + (r.right - r.left - 150) / 2, r.top + (r.bottom - r.top - 150) / 2, 151, 151, FALSE);
        EnableWindow(circle, FALSE);
    }
    m_circle = ShownValuesToCircle(-Data().GetColorAdjustValue(3), -Data().GetColorAdjustValue(4), -Data().GetColorAdjustValue(5));
    // The scene list.
    if (m_pState->resources) {
        // Pairs of text id and scene value, in list order. The id cannot be computed from the
        // value: 1704 goes with scene 7.
        static constexpr std::pair<int, int> kScenes[] = {{1706, 6}, {1710, 10}, {1711, 11}, {1712, 12}, {1703, 3}, {1704, 7}};
        std::vector<std::pair<std::wstring, int>> scenes;
        for (auto [text, value] : kScenes) scenes.emplace_back(m_pState->resources->LoadUiString(text), value);
        FillCombo(GetDlgItem(m_hWnd, kScene), scenes);
    }
    // Created before RefreshAll, because RefreshIcm does nothing while m_pIcm is null.
    m_pIcm = std::make_unique<CIcmStep2UI>(m_hWnd, m_pState);
    RefreshAll();
}

void CDlgUserColManage::RefreshAll() {
    // The group refreshes read the settings without checking them again, so this test has to come
    // first.
    if (!m_pState || !m_pState->settings) return;
    ApplyWidth();
    RefreshPhoto();
    RefreshColorControls();
    RefreshIcm();
    RefreshOptions();
}

void CDlgUserColManage::ApplyWidth() {
    CData& d = Data();
    // The narrow form is the default. The full width is needed for the colour controls and
    // whenever the colour mode is not 1; the wide form belongs to management mode 1 with ICM mode
    // 3.
    int dialog = m_widths.narrowDialog, group = m_widths.narrowGroup;
    if (d.GetColorMode() != 1 || d.GetColorManagementMode() == 0) {
        dialog = m_widths.dialog;
        group = m_widths.group;
    } else if (d.GetColorManagementMode() == 1 && d.GetIcmMode() == 3) {
        dialog = m_widths.wideDialog;
        group = m_widths.wideGroup;
    }
    RECT r{};
    GetWindowRect(m_hWnd, &r);
    // The width is set only when it differs, since this runs on every refresh and resizing would
    // repaint the window each time.
    if (r.right - r.left != dialog) SetWindowWidth(m_hWnd, true, dialog);
    RECT g = ScreenRectOf(m_hWnd, kGroup);
    if (g.right - g.left != group) SetWindowWidth(GetDlgItem(m_hWnd, kGroup), false, group);
}

void CDlgUserColManage::RefreshPhoto() {
    CData& d = Data();
    const bool on = d.GetColorManagementMode() == 2;
    Check(m_hWnd, kPhotoMode, on);
    Enable(m_hWnd, kPhotoMode, d.GetColorMode() == 1);
    // All photo controls are first shown and enabled together; the steps below then disable single
    // ones. Moving this loop further down would enable those again.
    for (int id : {kSceneLabel, kScene, kOption1, kOption1Standard, kOption1High, kOption2, kOption2Standard, kOption2High, kScenePicture}) {
        Show(m_hWnd, id, on);
        Enable(m_hWnd, id, on);
    }
    // The scene picture stays disabled: it is a picture, not a button.
    Enable(m_hWnd, kScenePicture, false);
    SelectValue(GetDlgItem(m_hWnd, kScene), GetScene(d));
    // The value 0 means the first option is on, the reverse of the second option further down.
    const bool first = GetPhotoOption1(d) == 0;
    Check(m_hWnd, kOption1, first);
    if (!first) {
        for (int id : {kOption1Standard, kOption1High}) {
            Enable(m_hWnd, id, false);
            Check(m_hWnd, id, false);
        }
    } else {
        Enable(m_hWnd, kOption1Standard, on);
        Enable(m_hWnd, kOption1High, on);
        Check(m_hWnd, kOption1High, GetPhotoOption1Level(d) == 3);
        // Any level other than 3 is shown as Standard, so exactly one of the two buttons is
        // ticked.
        Check(m_hWnd, kOption1Standard, GetPhotoOption1Level(d) != 3);
    }
    const int scene = GetScene(d);
    // These scenes do not offer the second option, whatever value is stored for it.
    if (scene == 7 || scene == 8 || scene == 9) {
        for (int id : {kOption2, kOption2Standard, kOption2High}) {
            Enable(m_hWnd, id, false);
            Check(m_hWnd, id, false);
        }
    } else {
        const int second = GetPhotoOption2(d);
        Check(m_hWnd, kOption2, second != 0);
        for (int id : {kOption2Standard, kOption2High}) Enable(m_hWnd, id, on && second != 0);
        Check(m_hWnd, kOption2High, second == 2);
        // A stored 1, or any other nonzero value except 2, shows as Standard.
        Check(m_hWnd, kOption2Standard, second != 0 && second != 2);
    }
    if (on) Invalidate(m_hWnd, kScenePicture);
}

void CDlgUserColManage::RefreshOptions() {
    CData& d = Data();
    const int mode = d.GetColorManagementMode();
    Check(m_hWnd, kNoAdjustment, mode == 4);
    Enable(m_hWnd, kNoAdjustment, d.GetColorMode() == 1);
    Enable(m_hWnd, kWebSmoothing, mode != 2);
    // In photo mode the box is unticked and disabled, but the stored flag is left alone and shows
    // again when the mode changes.
    Check(m_hWnd, kWebSmoothing, mode != 2 && TestImageOptionFlag(d, 1));
    RefreshFinestDetail();
    RefreshGloss();
    const bool special = d.IsSpecialQualityMode() != 0;
    Show(m_hWnd, kMarker, special);
    if (special) Invalidate(m_hWnd, kMarker);
    Check(m_hWnd, kRedEye, GetFixRedEye(d) != 0);
    Enable(m_hWnd, kRedEye, mode != 4);
}

void CDlgUserColManage::RefreshFinestDetail() {
    CData& d = Data();
    // The capability bit works in reverse: a model that has it does not get the finest-detail box.
    const bool offered = !d.HasCapability(8);
    for (int id : {kFinestDetail, kFinestPicture}) Show(m_hWnd, id, offered);
    if (!offered) return;
    // The colour-mode record's finest-detail state: a fixed state (1 on, any other value off)
    // disables the box; a free one shows the record's finest-detail value.
    const std::uint16_t record = d.GetMediaIndexForColor(d.GetColorMode());
    std::uint32_t fixed = 0;
    // A failed query counts as a free state, so the box stays usable and shows the record's value.
    if (!d.GetFinestDetailState(record, d.GetColorMode(), &fixed)) fixed = 0;
    Enable(m_hWnd, kFinestDetail, fixed == 0);
    Check(m_hWnd, kFinestDetail, fixed == 0 ? d.GetMediaRecordModeValue(record) != 0 : fixed == 1);
    Invalidate(m_hWnd, kFinestPicture);
}

void CDlgUserColManage::RefreshGloss() {
    CData& d = Data();
    // The gloss option: on models with capability word B 0x400, the values the colour-mode
    // record's choice bits offer.
    const bool offered = d.TestModelCapsB(0x400) != 0;
    for (int id : {kGloss, kGlossPicture, kGlossLabel}) Show(m_hWnd, id, offered);
    if (!offered) {
        Enable(m_hWnd, kGloss, false);
        return;
    }
    std::uint32_t choices = 0;
    // A failed query leaves no choices, which empties the list and disables the combo box.
    if (!d.GetGlossOptionFlags(d.GetCurrentMediaIndex(), d.GetColorMode(), &choices)) choices = 0;
    const std::vector<int> values = OfferedGlossOptions(choices);
    HWND combo = GetDlgItem(m_hWnd, kGloss);
    // Refilled only when its entries differ from the values.
    bool same = SendMessageW(combo, CB_GETCOUNT, 0, 0) == static_cast<LRESULT>(values.size());
    for (std::size_t i = 0; same && i < values.size(); ++i)
        same = SendMessageW(combo, CB_GETITEMDATA, i, 0) == values[i];
    if (!same) {
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        for (int v : values) {
            const std::wstring text = m_pState->resources ? m_pState->resources->LoadUiString(GlossOptionText(v)) : std::wstring();
            const LRESULT at = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            if (at >= 0) SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(at), v);
        }
    }
    // With a single value there is nothing to choose, so the box is shown but disabled.
    Enable(m_hWnd, kGloss, values.size() != 1 && !values.empty());
    // Choice bits 9 give the values 3 and 0 in that order; with flag 0x200 set, value 0 is in
    // force and entry 1 is selected. For an empty list the index is -1, which clears the
    // selection.
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(SelectedGlossEntry(values, d.GetDevModeBlock()->dwQualityFlags)), 0);
}

void CDlgUserColManage::RefreshIcm() {
    if (m_pIcm) m_pIcm->Refresh();
}

void CDlgUserColManage::RefreshColorControls() {
    CData& d = Data();
    const bool active = d.GetColorManagementMode() == 0;
    const bool colour = d.GetColorMode() == 1;
    Check(m_hWnd, kColorControls, active);
    // Gamma, whatever the mode.
    HWND gamma = GetDlgItem(m_hWnd, kGamma);
    std::uint32_t count = 0;
    std::vector<CData::GammaChoiceState> states;
    // The first call asks only for the number of choices and the second fills the array sized from
    // it. If either fails, the gamma controls are hidden.
    bool gammaShown = d.IsGammaModeAvailable(0, -1) && d.GetGammaChoiceStates(&count, nullptr) && count > 0;
    if (gammaShown) {
        states.resize(count);
        gammaShown = d.GetGammaChoiceStates(&count, states.data()) != 0;
    }
    Show(m_hWnd, kGammaLabel, gammaShown);
    Show(m_hWnd, kGamma, gammaShown);
    Enable(m_hWnd, kGamma, gammaShown);
    if (gammaShown) {
        std::wstring separator = m_pState->resources ? m_pState->resources->LoadUiString(kDecimalSeparator) : L"";
        if (separator.empty()) separator = L".";
        // The list is rebuilt on every refresh, which drops the selection; SelectValue restores it
        // afterwards. If the current gamma is not among the enabled choices, nothing is selected.
        SendMessageW(gamma, CB_RESETCONTENT, 0, 0);
        for (const auto& s : states) {
            if (!s.enabled) continue;
            const std::wstring label = Wide(GammaLabel(static_cast<int>(s.value), Narrow(separator)));
            const LRESULT at = SendMessageW(gamma, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(label.c_str()));
            if (at >= 0) SendMessageW(gamma, CB_SETITEMDATA, at, s.value);
        }
        SelectValue(gamma, d.GetGamma(0, 0, -1));
    }
    // Mode.
    Show(m_hWnd, kModeLabel, active);
    Show(m_hWnd, kMode, active);
    Enable(m_hWnd, kMode, active && colour);
    if (!d.HasCapability(0x8000000) && m_pState->resources) {
        std::vector<std::pair<std::wstring, int>> entries;
        // Without colour the entries stay empty, so FillCombo clears the mode list.
        if (colour)
            for (int m : OfferedColorControlModes(d.GetMediaColorControlBits())) {
                // The text id follows from the mode, so mode 14 uses 1514. Mode 4 has a second
                // label, 1529, on models with that capability.
                int text = 1500 + m;
                if (m == 4 && d.HasCapability2(0x2000000)) text = 1529;
                entries.emplace_back(m_pState->resources->LoadUiString(text), m);
            }
        FillCombo(GetDlgItem(m_hWnd, kMode), entries);
    }
    // Modes 6, 8 and 9 stand for the mode the media gives: that one is shown selected.
    SelectValue(GetDlgItem(m_hWnd, kMode), d.IsModeValue6Or8Or9() ? d.GetEffectiveColorControlMode() : d.GetColorControlMode());
    // Brightness, contrast and saturation.
    for (int i = 0; i < 3; ++i) {
        ShowSlider(m_sliders[i], active);
        // Hidden sliders are updated too, so they hold the current values when they appear.
        DisplaySlider(m_sliders[i]);
    }
    // Method.
    for (int id : {kMethodGroup, kMethodCircle, kMethodSlideBar}) {
        Show(m_hWnd, id, active);
        Enable(m_hWnd, id, colour);
    }
    Check(m_hWnd, kMethodCircle, GetAdjustMethod(d) == 0);
    Check(m_hWnd, kMethodSlideBar, GetAdjustMethod(d) == 1);
    // Must run before the density slider is displayed below, because it may replace m_circle,
    // where SliderValue finds the density.
    RefreshCircleControls();
    for (int i = 3; i < 6; ++i) {
        ShowSlider(m_sliders[i], SlideBarActive());
        DisplaySlider(m_sliders[i]);
    }
    for (int id : {5099, 5106, 5113}) Show(m_hWnd, id, SlideBarActive());
    ShowSlider(m_sliders[6], CircleActive());
    DisplaySlider(m_sliders[6]);
    // Pictures.
    for (int id : {kOriginal, kArrow, kAdjusted, kOriginalCaption, kAdjustedCaption}) Show(m_hWnd, id, active);
    m_previewState = active ? (colour ? 1 : 2) : 0;
    // The original picture is redrawn only when the state changes between hidden, colour and not
    // colour. The adjusted one depends on the slider values and is redrawn on every refresh.
    if (m_previewState != m_lastPreviewState) Invalidate(m_hWnd, kOriginal);
    m_lastPreviewState = m_previewState;
    Invalidate(m_hWnd, kAdjusted);
    Show(m_hWnd, kReset, active);
}

// The condition for everything the circle does: its controls' visibility, the mouse hit test and
// the density slider. It and SlideBarActive are never true together, as they need different
// methods.
bool CDlgUserColManage::CircleActive() {
    CData& d = Data();
    return d.GetColorManagementMode() == 0 && d.GetColorMode() == 1 && GetAdjustMethod(d) == 0;
}
bool CDlgUserColManage::SlideBarActive() {
    CData& d = Data();
    return d.GetColorManagementMode() == 0 && d.GetColorMode() == 1 && GetAdjustMethod(d) == 1;
}

void CDlgUserColManage::RefreshCircleControls() {
    const bool shown = CircleActive();
    for (int id : {kCircle, 5167, 5168, 5169, 5170, 5171, 5172, 5173, kCoordinateX, kSpinX, 5176, kCoordinateY, kSpinY}) Show(m_hWnd, id, shown);
    CData& d = Data();
    const CirclePoint stored = ShownValuesToCircle(-d.GetColorAdjustValue(3), -d.GetColorAdjustValue(4), -d.GetColorAdjustValue(5));
    // A copy is converted, because CircleToShownValues writes the point it kept back into its
    // argument.
    CirclePoint probe = m_circle;
    const ShownValues now = CircleToShownValues(probe);
    const ShownValues held{-d.GetColorAdjustValue(3), -d.GetColorAdjustValue(4), -d.GetColorAdjustValue(5)};
    // Several combinations of point and density give the same three values, so m_circle is kept as
    // long as it still yields the stored ones. Replacing it on every refresh could make the user's
    // point jump to another equivalent one.
    if (!(now == held)) {
        m_circle = stored;
        Invalidate(m_hWnd, kCircle);
    }
    if (shown) WriteCoordinateEdits();
}

void CDlgUserColManage::WriteCoordinateEdits() {
    // SetDlgItemInt raises EN_CHANGE before it returns. The flag makes OnCoordinateEdit ignore it;
    // otherwise writing X would be treated as typing while the Y edit still holds its old text.
    m_settingCoordinate = true;
    SetDlgItemInt(m_hWnd, kCoordinateX, static_cast<UINT>(m_circle.x), TRUE);
    SetDlgItemInt(m_hWnd, kCoordinateY, static_cast<UINT>(m_circle.y), TRUE);
    SendDlgItemMessageW(m_hWnd, kSpinX, UDM_SETPOS32, 0, m_circle.x);
    SendDlgItemMessageW(m_hWnd, kSpinY, UDM_SETPOS32, 0, m_circle.y);
    m_settingCoordinate = false;
}

// Sliders -----------------------------------------------------------------------------------------

CDlgUserColManage::Slider* CDlgUserColManage::FindSlider(int control, bool byTrack) {
    for (Slider& s : m_sliders)
        if ((byTrack ? s.track : s.edit) == control || (!byTrack && s.sign == control)) return &s;
    return nullptr;
}

// Colour-control mode 3 disables every slider. In a colour mode other than 1, only items 0 and 1
// stay usable.
bool CDlgUserColManage::SliderEnabled(const Slider& s) {
    CData& d = Data();
    return d.GetColorControlMode() != 3 && (d.GetColorMode() == 1 || s.item == 0 || s.item == 1);
}

void CDlgUserColManage::ShowSlider(Slider& s, bool shown) {
    for (int id : {s.label, s.edit, s.sign, s.track, s.plus, s.minus}) Show(m_hWnd, id, shown);
}

// Gives the value as the user sees it. Items 3 to 5 are stored with the opposite sign, so a stored
// -10 is shown as 10; the density exists only in m_circle.
int CDlgUserColManage::SliderValue(const Slider& s) {
    if (s.item == kDensityItem) return m_circle.density;
    const int v = Data().GetColorAdjustValue(s.item);
    return s.item >= 3 ? -v : v;
}

void CDlgUserColManage::SetEditText(Slider& s, const std::u16string& text) {
    // Bit 4 marks text set by code. The edit sends EN_CHANGE during the call, and OnSliderEdit
    // returns at once while the bit is set, so the rewrite is not parsed as input.
    s.flags |= 4;
    SetDlgItemTextW(m_hWnd, s.edit, Wide(text).c_str());
    // Replacing the text moves the caret to the start, so it is put back at the end for typing to
    // go on.
    SendDlgItemMessageW(m_hWnd, s.edit, EM_SETSEL, text.size(), text.size());
    s.flags &= ~4;
}

void CDlgUserColManage::DisplaySlider(Slider& s) {
    const int v = SliderValue(s);
    // The edit shows only the magnitude, as the sign has its own button. A value of -7 gives "7"
    // in the edit and track position 18.
    const std::string magnitude = std::to_string(v < 0 ? -v : v);
    SetEditText(s, std::u16string(magnitude.begin(), magnitude.end()));
    SendDlgItemMessageW(m_hWnd, s.track, TBM_SETPOS, TRUE, v + kTrackCentre);
    const bool enabled = SliderEnabled(s);
    // Bit 1 of the flags records that the slider is enabled.
    s.flags = static_cast<std::uint16_t>(enabled ? (s.flags | 1) : (s.flags & ~1));
    for (int id : {s.label, s.edit, s.sign, s.track, s.plus, s.minus}) Enable(m_hWnd, id, enabled);
    Invalidate(m_hWnd, s.sign);
}

void CDlgUserColManage::ApplyValue(int item, int value) {
    // A density is not stored by itself: ApplyPoint turns it, together with the current point,
    // into new cyan, magenta and yellow values.
    if (item == kDensityItem) {
        CirclePoint p = m_circle;
        p.density = value;
        ApplyPoint(p, false, false);
        return;
    }
    // Takes the shown value and undoes the sign change made by SliderValue, so the two must stay
    // in step.
    Data().SetColorAdjustValue(item, static_cast<std::int16_t>(item >= 3 ? -value : value));
    Invalidate(m_hWnd, kAdjusted);
}

void CDlgUserColManage::OnSliderEdit(Slider& s, int code) {
    if (s.flags & 4) return;
    if (code == EN_CHANGE) {
        // The held sign and previous value are passed along because the text itself is usually
        // only a magnitude.
        const SliderEditResult r = ParseSliderEdit(Narrow(ControlText(m_hWnd, s.edit, 3)), (s.flags & 2) != 0, SliderValue(s));
        // The text is touched only when the parser asks for it, so acceptable typing keeps the
        // caret where it is.
        if (r.rewrite) SetEditText(s, *r.rewrite);
        if (r.negativePending) s.negativePending = true;
        // Bit 2 remembers the negative sign between changes, which the next parse needs.
        s.flags = static_cast<std::uint16_t>(r.negative ? (s.flags | 2) : (s.flags & ~2));
        SendDlgItemMessageW(m_hWnd, s.track, TBM_SETPOS, TRUE, r.value + kTrackCentre);
        ApplyValue(s.item, r.value);
        Invalidate(m_hWnd, s.sign);
    } else if (code == EN_KILLFOCUS) {
        // On leaving the edit, a minus sign waiting on a 0 is dropped and the text is replaced by
        // the magnitude of the value in force, whatever was left there.
        s.negativePending = false;
        const int v = SliderValue(s);
        const std::string magnitude = std::to_string(v < 0 ? -v : v);
        SetEditText(s, std::u16string(magnitude.begin(), magnitude.end()));
        ApplyValue(s.item, v);
        Invalidate(m_hWnd, s.sign);
    }
}

void CDlgUserColManage::OnSliderMoved(HWND track) {
    Slider* s = FindSlider(GetDlgCtrlID(track), true);
    if (!s || !m_pState->settings) return;
    // Position 15 stands for -10.
    const int v = static_cast<int>(SendMessageW(track, TBM_GETPOS, 0, 0)) - kTrackCentre;
    const std::string magnitude = std::to_string(v < 0 ? -v : v);
    SetEditText(*s, std::u16string(magnitude.begin(), magnitude.end()));
    s->flags = static_cast<std::uint16_t>(v < 0 ? (s->flags | 2) : (s->flags & ~2));
    ApplyValue(s->item, v);
    Invalidate(m_hWnd, s->sign);
    // Slider movement arrives as WM_HSCROLL and does not pass through OnCommand, so marking and
    // notifying are done here.
    Data().MarkSettingsEdited();
    if (m_notify) SendMessageW(m_notify, WM_USER, 0, 0);
}

void CDlgUserColManage::OnSignClicked(Slider& s) {
    // The edit needs no new text, as the magnitude stays the same: 7 becomes -7 and the track
    // moves from 32 to 18. A 0 stays 0 and clears the negative bit.
    const int v = -SliderValue(s);
    SendDlgItemMessageW(m_hWnd, s.track, TBM_SETPOS, TRUE, v + kTrackCentre);
    s.flags = static_cast<std::uint16_t>(v < 0 ? (s.flags | 2) : (s.flags & ~2));
    ApplyValue(s.item, v);
    Invalidate(m_hWnd, s.sign);
}

// The circle --------------------------------------------------------------------------------------

void CDlgUserColManage::ApplyPoint(CirclePoint point, bool force, bool refreshEdits) {
    // Without force an unchanged point stops here, so nothing is written or redrawn.
    if (point == m_circle && !force) return;
    // The conversion may correct the point it is given, so it has to come before the assignment to
    // m_circle, which must hold the point that matches the stored values.
    ShownValues shown = CircleToShownValues(point);
    m_circle = point;
    CData& d = Data();
    d.SetColorAdjustValue(3, static_cast<std::int16_t>(-shown.cyan));
    d.SetColorAdjustValue(4, static_cast<std::int16_t>(-shown.magenta));
    d.SetColorAdjustValue(5, static_cast<std::int16_t>(-shown.yellow));
    Invalidate(m_hWnd, kCircle);
    // Callers handling typed text pass false, so the edit in use is not rewritten under the caret.
    if (refreshEdits) WriteCoordinateEdits();
    // The conversion may have changed the density too, so its slider is displayed again.
    if (CircleActive()) {
        ShowSlider(m_sliders[6], true);
        DisplaySlider(m_sliders[6]);
    }
    Invalidate(m_hWnd, kAdjusted);
}

void CDlgUserColManage::OnCoordinateEdit(int id, int code) {
    if (m_settingCoordinate || (code != EN_CHANGE && code != EN_KILLFOCUS)) return;
    const std::wstring typed = ControlText(m_hWnd, id, 15);
    CoordinateText t = ParseCoordinateText(Narrow(typed));
    CirclePoint p = m_circle;
    // A reference into the copied point, so the assignment below changes that point as well.
    int& edited = id == kCoordinateX ? p.x : p.y;
    const int other = id == kCoordinateX ? p.y : p.x;
    // At (60, 60) the sum of squares is 7200, above 75 * 75 = 5625, so the point is outside. With
    // the other coordinate at 60, the edge lies at 45.
    edited = PullIntoCircle(t.value, other);
    const bool pulled = edited != t.value;
    // Text that was read completely and lies inside the circle is left as typed. Leaving the edit
    // always writes the number out.
    if (t.dropped || pulled || code == EN_KILLFOCUS) {
        m_settingCoordinate = true;
        SetDlgItemInt(m_hWnd, id, static_cast<UINT>(edited), TRUE);
        const int length = GetWindowTextLengthW(GetDlgItem(m_hWnd, id));
        SendDlgItemMessageW(m_hWnd, id, EM_SETSEL, length, length);
        m_settingCoordinate = false;
    }
    SendDlgItemMessageW(m_hWnd, id == kCoordinateX ? kSpinX : kSpinY, UDM_SETPOS32, 0, edited);
    ApplyPoint(p, false, false);
}

void CDlgUserColManage::OnSpin(int id) {
    // The spin holds the coordinate it stands for (the edits are written with it).
    const int value = static_cast<int>(SendDlgItemMessageW(m_hWnd, id, UDM_GETPOS32, 0, 0));
    CirclePoint p = m_circle;
    // The spin's own range is -75 to 75 whatever the other coordinate is, so the value may still
    // lie outside the circle.
    if (id == kSpinX) p.x = PullIntoCircle(value, p.y);
    else p.y = PullIntoCircle(value, p.x);
    ApplyPoint(p, false, true);
}

bool CDlgUserColManage::HitCircle(POINT screen, CirclePoint& point) {
    if (!CircleActive()) return false;
    const RECT r = ScreenRectOf(m_hWnd, kCircle);
    const POINT at{screen.x - 1, screen.y - 1};
    if (!PtInRect(&r, at)) return false;
    // Offsets are taken from the centre pixel, 75 from each edge, with y turned to grow upward. A
    // spot 105 pixels from the left and 35 from the top is (30, 40).
    const int x = at.x - r.left - 75, y = r.top - at.y + 75;
    // Excludes the corners of the square that lie outside the circle: (30, 40) gives 2500 and is a
    // hit, (60, 60) gives 7200 and is not.
    if (x * x + y * y > 75 * 75) return false;
    point = CirclePoint{x, y, m_circle.density};
    return true;
}

void CDlgUserColManage::SetCursorFor(POINT screen) {
    // Saved only once; a later save could pick up the circle cursor set below and lose the
    // original.
    if (!m_cursorSaved) {
        m_savedCursor = reinterpret_cast<HCURSOR>(GetClassLongPtrW(m_hWnd, GCLP_HCURSOR));
        m_cursorSaved = true;
    }
    CirclePoint ignored;
    HCURSOR cursor = m_savedCursor;
    // After OnOK the first call gives the saved cursor even over the circle, and the flag is then
    // cleared. If the circle cursor cannot be loaded, the saved one stays.
    if (!m_cursorReset && HitCircle(screen, ignored) && m_pState->resources && m_pState->resources->CommonModule())
        if (HCURSOR circle = LoadCursorW(m_pState->resources->CommonModule(), MAKEINTRESOURCEW(kCircleCursor))) cursor = circle;
    m_cursorReset = false;
    SetClassLongPtrW(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(cursor));
}

void CDlgUserColManage::OnMouse(UINT message, WPARAM keys, LPARAM at) {
    // Client coordinates can be negative, so the words are read as signed: -5 would otherwise
    // become 65531.
    POINT screen{static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    ClientToScreen(m_hWnd, &screen);
    // A drag counts only with the left button alone; with Shift or Ctrl held, keys differs from
    // MK_LBUTTON and the point stays put.
    if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK || (message == WM_MOUSEMOVE && keys == MK_LBUTTON)) {
        CirclePoint p;
        // A drag that leaves the circle changes nothing, so the point stays at the last spot hit.
        if (HitCircle(screen, p)) {
            const CirclePoint before = m_circle;
            ApplyPoint(p, false, true);
            SetFocus(GetDlgItem(m_hWnd, kCoordinateX));
            // Clicking the spot already chosen neither marks the settings as edited nor notifies.
            if (!(before == m_circle)) {
                Data().MarkSettingsEdited();
                if (m_notify) SendMessageW(m_notify, WM_USER, 0, 0);
            }
        }
    }
    if (message == WM_MOUSEMOVE || message == WM_LBUTTONUP) SetCursorFor(screen);
}

}  // namespace kv::driverui

#include "driver/ui/sheets/IcmGroup.h"

#include <commctrl.h>

#include "driver/ui/common/DrvLog.h"
#include "driver/ui/engine/CData.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/ComDlg.h"
#include "driver/ui/sheets/SheetState.h"
#include "driver/ui/sheets/ThemedControls.h"

namespace kv::driverui {

namespace {

constexpr std::size_t kNameChars = 260;
constexpr int kStandardText = 5211;
constexpr int kIntentTexts[4] = {5207, 5208, 5209, 5210};  // saturation, perception, relative, absolute

using Text = modeldata::Text;

void Show(HWND dialog, int id, bool shown) {
    if (HWND c = GetDlgItem(dialog, id)) ShowWindow(c, shown ? SW_SHOWNA : SW_HIDE);
}
void Enable(HWND dialog, int id, bool enabled) {
    if (HWND c = GetDlgItem(dialog, id)) EnableWindow(c, enabled ? TRUE : FALSE);
}
LRESULT Count(HWND dialog, int id) { return SendDlgItemMessageW(dialog, id, CB_GETCOUNT, 0, 0); }
void Empty(HWND dialog, int id) {
    if (Count(dialog, id) > 0) SendDlgItemMessageW(dialog, id, CB_RESETCONTENT, 0, 0);
}
void Append(HWND dialog, int id, const std::wstring& text, LPARAM value, bool front = false) {
    const LRESULT at = SendDlgItemMessageW(dialog, id, front ? CB_INSERTSTRING : CB_ADDSTRING, front ? 0 : 0,
                                           reinterpret_cast<LPARAM>(text.c_str()));
    if (at >= 0) SendDlgItemMessageW(dialog, id, CB_SETITEMDATA, at, value);
}
void SelectValue(HWND dialog, int id, LPARAM value) {
    const LRESULT n = Count(dialog, id);
    for (LRESULT i = 0; i < n; ++i)
        if (SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, i, 0) == value) {
            if (SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0) != i) SendDlgItemMessageW(dialog, id, CB_SETCURSEL, i, 0);
            return;
        }
}
LRESULT Selected(HWND dialog, int id) {
    const LRESULT at = SendDlgItemMessageW(dialog, id, CB_GETCURSEL, 0, 0);
    return at < 0 ? CB_ERR : SendDlgItemMessageW(dialog, id, CB_GETITEMDATA, at, 0);
}
bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
std::wstring Wide(const Text& t) { return std::wstring(t.begin(), t.end()); }
bool Same(const Text& a, const Text& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const char16_t x = a[i] >= u'a' && a[i] <= u'z' ? a[i] - 32 : a[i];
        const char16_t y = b[i] >= u'a' && b[i] <= u'z' ? b[i] - 32 : b[i];
        if (x != y) return false;
    }
    return true;
}

}  // namespace

const std::array<CIcmStep2UI::Item, 3>& CIcmStep2UI::Items() {
    static const std::array<Item, 3> items{{{5132, 5133, 5134, 5135, 5136, 5137, 5138, 8, 64, 1, 0},
                                            {5143, 5144, 5145, 5146, 5147, 5148, 5149, 16, 128, 2, 3},
                                            {5151, 5152, 5153, 5154, 5155, 5156, 5157, 32, 256, 3, 6}}};
    return items;
}

CIcmStep2UI::CIcmStep2UI(HWND dialog, CSheetState* state) : m_hWnd(dialog), m_pState(state) {}

CData& CIcmStep2UI::Data() { return *m_pState->settings; }

std::wstring CIcmStep2UI::UiText(int id) { return m_pState->resources ? m_pState->resources->LoadUiString(id) : std::wstring(); }

Text CIcmStep2UI::InputOf(const Item& item) {
    char16_t name[kNameChars] = {};
    Data().GetInputProfile(item.set, name, kNameChars);
    return name;
}

Text CIcmStep2UI::OutputOf(const Item& item) {
    char16_t name[kNameChars] = {};
    Data().GetOutputProfile(item.set, name, kNameChars);
    return name;
}

int CIcmStep2UI::IntentOf(const Item& item) { return static_cast<int>(Data().GetProfileParam(item.set)); }

void CIcmStep2UI::SetIntent(const Item& item, int intent) {
    if (item.set == 1) Data().SetIcmIntent(static_cast<std::uint32_t>(intent));
    else if (item.set == 2) Data().SetIcmIntent2(static_cast<std::uint32_t>(intent));
    else Data().SetIcmIntent3(static_cast<std::uint32_t>(intent));
}

// Lists -------------------------------------------------------------------------------------------

int CIcmStep2UI::FillInputList(const Item& item) {
    CData& d = Data();
    if (d.GetIcmMode() == 1) {
        Empty(m_hWnd, item.input);
        return 0;
    }
    const int n = d.GetInputProfileCount(1);
    std::vector<int> list;
    if (d.TestBits(CData::Bits::IcmFlags, kFlagShowAll)) {
        for (int i = 0; i < n; ++i) list.push_back(i);
    } else {
        int i = 0;
        if (d.GetSrgbProfileIndex(&i)) list.push_back(i);
        if (d.GetAdobeRgbProfileIndex(&i)) list.push_back(i);
        if (d.GetColorMatchProfileIndex(&i)) list.push_back(i);
    }
    if (Count(m_hWnd, item.input) != static_cast<LRESULT>(list.size())) {
        SendDlgItemMessageW(m_hWnd, item.input, CB_RESETCONTENT, 0, 0);
        for (int i : list) {
            char16_t shown[kNameChars] = {};
            if (!d.GetInputProfileDescription(i, shown, kNameChars) || !shown[0]) d.GetInputProfileName(i, shown, kNameChars, 0);
            Append(m_hWnd, item.input, Wide(shown), i);
        }
    }
    return static_cast<int>(list.size());
}

int CIcmStep2UI::FillOutputList(const Item& item) {
    CData& d = Data();
    const int n = d.GetOutputProfileCount(1);
    char16_t reasonable[kNameChars] = {};
    d.GetReasonableOutputProfile(reasonable, kNameChars);
    const bool showAll = d.TestBits(CData::Bits::IcmFlags, kFlagShowAll) != 0;
    std::vector<int> list;
    bool found = false;
    for (int i = 0; i < n; ++i) {
        if (reasonable[0] && d.IsOutputProfileNameAt(i, Text(reasonable))) {
            wchar_t line[128];
            swprintf(line, 128, L"Find current setting profile(index:%d,bShowAll:%d)", i, showAll ? 1 : 0);
            KV_DRV_LOG_W(3, "CIcmStep2UI::SetOutProfileCombo", line);
            found = true;
        }
        if (showAll) list.push_back(i);
    }
    if (found) list.insert(list.begin(), n + 1);
    if (Count(m_hWnd, item.output) != static_cast<LRESULT>(list.size())) {
        KV_DRV_LOG_W(3, "CIcmStep2UI::SetOutProfileCombo", L"Reset output profile");
        SendDlgItemMessageW(m_hWnd, item.output, CB_RESETCONTENT, 0, 0);
        for (int i : list) {
            if (i == n + 1) continue;
            char16_t shown[kNameChars] = {};
            if (!d.GetOutputProfileDescription(i, shown, kNameChars) || !shown[0]) d.GetOutputProfileName(i, shown, kNameChars, 0);
            Append(m_hWnd, item.output, Wide(shown), i);
        }
        if (found) Append(m_hWnd, item.output, UiText(kStandardText), n + 1, true);
    }
    return static_cast<int>(list.size());
}

void CIcmStep2UI::FillIntentList(const Item& item, int preset) {
    if (preset == 0) {
        if (Count(m_hWnd, item.intent) != 1 || SendDlgItemMessageW(m_hWnd, item.intent, CB_GETITEMDATA, 0, 0) != 2) {
            SendDlgItemMessageW(m_hWnd, item.intent, CB_RESETCONTENT, 0, 0);
            Append(m_hWnd, item.intent, UiText(kIntentTexts[1]), 2);
        }
        SelectValue(m_hWnd, item.intent, 2);
        return;
    }
    if (Count(m_hWnd, item.intent) != 4) {
        SendDlgItemMessageW(m_hWnd, item.intent, CB_RESETCONTENT, 0, 0);
        for (int intent = 1; intent <= 4; ++intent) Append(m_hWnd, item.intent, UiText(kIntentTexts[intent - 1]), intent);
    }
    SelectValue(m_hWnd, item.intent, preset);
}

// Refresh -----------------------------------------------------------------------------------------

void CIcmStep2UI::RefreshItem(const Item& item, bool active) {
    CData& d = Data();
    const int ids[] = {item.check, item.inputLabel, item.input, item.intentLabel, item.intent, item.outputLabel, item.output};
    if (!active) {
        Empty(m_hWnd, item.input);
        Empty(m_hWnd, item.intent);
        Empty(m_hWnd, item.output);
        for (int id : ids) {
            Show(m_hWnd, id, false);
            Enable(m_hWnd, id, false);
        }
        return;
    }
    const bool on = d.TestBits(CData::Bits::IcmFlags, item.onFlag) != 0;
    const int inputs = FillInputList(item);
    if (inputs > 0 && on) SelectValue(m_hWnd, item.input, d.FindInputProfile(InputOf(item)));
    else Empty(m_hWnd, item.input);
    const int outputs = FillOutputList(item);
    const std::uint32_t empty = 1u << item.bit, recommended = 2u << item.bit, standard = 4u << item.bit;
    if (outputs > 0 && on) {
        const Text output = OutputOf(item);
        if (d.TestBits(CData::Bits::IcmFlags, item.standardFlag)) {
            SelectValue(m_hWnd, item.output, d.GetOutputProfileCount(0) + 1);
            m_state |= standard;
        } else {
            SelectValue(m_hWnd, item.output, d.FindOutputProfile(output));
        }
        if (d.IsReasonableOutputProfile(output)) m_state |= recommended;
    } else {
        Empty(m_hWnd, item.output);
        m_state |= empty;
    }
    if (m_state & empty) Empty(m_hWnd, item.intent);
    else FillIntentList(item, (m_state & recommended) ? 0 : IntentOf(item));
    const int mode = static_cast<int>(d.GetIcmMode());
    const bool haveOutputs = !(m_state & empty);
    for (int id : ids) Show(m_hWnd, id, true);
    if (item.set == 1 && mode == 1) {
        // Host ICM: no input profile of the driver's.
        Enable(m_hWnd, item.check, false);
        Show(m_hWnd, item.inputLabel, false);
        Show(m_hWnd, item.input, false);
        for (int id : {item.intentLabel, item.intent, item.outputLabel, item.output}) Enable(m_hWnd, id, haveOutputs);
    } else if (item.set == 1 && mode != 3) {
        Enable(m_hWnd, item.check, false);
        Enable(m_hWnd, item.inputLabel, inputs > 0);
        Enable(m_hWnd, item.input, inputs > 0);
        for (int id : {item.intentLabel, item.intent, item.outputLabel, item.output}) Enable(m_hWnd, id, haveOutputs);
    } else {
        Enable(m_hWnd, item.check, true);
        Enable(m_hWnd, item.inputLabel, inputs > 0 && on);
        Enable(m_hWnd, item.input, inputs > 0 && on);
        for (int id : {item.intentLabel, item.intent, item.outputLabel, item.output}) Enable(m_hWnd, id, on && haveOutputs);
    }
    CheckDlgButton(m_hWnd, item.check, on ? BST_CHECKED : BST_UNCHECKED);
}

void CIcmStep2UI::Refresh() {
    if (!m_pState || !m_pState->settings || !m_pState->resources) return;
    CData& d = Data();
    m_state = 0;
    const bool icm = d.GetColorManagementMode() == 1;
    const int mode = static_cast<int>(d.GetIcmMode());
    CheckDlgButton(m_hWnd, kRadio, icm ? BST_CHECKED : BST_UNCHECKED);
    Enable(m_hWnd, kRadio, d.GetColorMode() == 1);
    Show(m_hWnd, kShowAll, icm);
    Enable(m_hWnd, kShowAll, mode != 1);
    CheckDlgButton(m_hWnd, kShowAll, d.TestBits(CData::Bits::IcmFlags, kFlagShowAll) ? BST_CHECKED : BST_UNCHECKED);
    Show(m_hWnd, kModeLabel, icm);
    Show(m_hWnd, kMode, icm);
    if (icm) {
        if (Count(m_hWnd, kMode) != 3) {
            SendDlgItemMessageW(m_hWnd, kMode, CB_RESETCONTENT, 0, 0);
            Append(m_hWnd, kMode, UiText(5205), 2);
            Append(m_hWnd, kMode, UiText(5206), 3);
            Append(m_hWnd, kMode, UiText(5204), 1);
        }
        SelectValue(m_hWnd, kMode, mode);
    }
    const auto& items = Items();
    RefreshItem(items[0], icm);
    RefreshItem(items[1], icm && mode == 3);
    RefreshItem(items[2], icm && mode == 3);
    // The recommended printer profile's description, while the image item shows "Standard".
    const bool standard = (m_state & 4u) != 0;
    Show(m_hWnd, kDescriptionLabel, icm);
    Show(m_hWnd, kDescription, icm);
    Enable(m_hWnd, kDescriptionLabel, standard);
    Enable(m_hWnd, kDescription, standard);
    std::wstring description;
    if (standard) {
        char16_t text[kNameChars] = {};
        if (d.GetOutputProfileDescriptionByName(OutputOf(items[0]), text, kNameChars)) description = Wide(text);
    }
    SetDlgItemTextW(m_hWnd, kDescription, description.c_str());
    Show(m_hWnd, kSeparator, icm && mode == 3);
    Show(m_hWnd, kAdvancedGroup, icm && mode == 3);
}

// Commands ----------------------------------------------------------------------------------------

bool CIcmStep2UI::OnEnable(const Item& item) {
    CData& d = Data();
    const bool checked = Checked(m_hWnd, item.check);
    if (checked == (d.TestBits(CData::Bits::IcmFlags, item.onFlag) != 0)) return false;
    d.SetBits(CData::Bits::IcmFlags, item.onFlag, checked ? 1 : 0);
    if (checked) {
        char16_t input[kNameChars] = {}, output[kNameChars] = {};
        d.GetDefaultInputProfile(input, kNameChars);
        d.SetInputProfile(item.set, Text(input));
        const bool standard = d.GetReasonableOutputProfileName(output, kNameChars) != 0;
        d.SetBits(CData::Bits::IcmFlags, item.standardFlag, standard ? 1 : 0);
        d.SetOutputProfile(item.set, Text(output));
    } else {
        d.SetInputProfile(item.set, Text());
        d.SetOutputProfile(item.set, Text());
        d.SetBits(CData::Bits::IcmFlags, item.standardFlag, 0);
    }
    const bool imageOn = d.TestBits(CData::Bits::IcmFlags, Items()[0].onFlag) != 0;
    SetIntent(item, imageOn ? static_cast<int>(d.GetProfileParam(1)) : 2);
    return true;
}

bool CIcmStep2UI::OnInput(const Item& item) {
    const LRESULT index = Selected(m_hWnd, item.input);
    if (index == CB_ERR) return false;
    char16_t name[kNameChars] = {};
    Data().GetInputProfileName(static_cast<int>(index), name, kNameChars, 1);
    if (Same(Text(name), InputOf(item))) return false;
    Data().SetInputProfile(item.set, Text(name));
    return true;
}

bool CIcmStep2UI::OnIntent(const Item& item) {
    LRESULT intent = Selected(m_hWnd, item.intent);
    if (intent < 1 || intent > 4) intent = 0;
    if (intent == IntentOf(item)) return false;
    SetIntent(item, static_cast<int>(intent));
    return true;
}

bool CIcmStep2UI::OnOutput(const Item& item) {
    CData& d = Data();
    const LRESULT value = Selected(m_hWnd, item.output);
    if (value == CB_ERR) return false;
    const int n = d.GetOutputProfileCount(0);
    char16_t name[kNameChars] = {};
    bool standard = false;
    if (value < n) {
        d.GetOutputProfileName(static_cast<int>(value), name, kNameChars, 0);
    } else {
        d.GetReasonableOutputProfile(name, kNameChars);
        standard = name[0] != 0;
    }
    bool changed = false;
    if (standard != (d.TestBits(CData::Bits::IcmFlags, item.standardFlag) != 0)) {
        d.SetBits(CData::Bits::IcmFlags, item.standardFlag, standard ? 1 : 0);
        changed = true;
    }
    if (!Same(Text(name), OutputOf(item))) {
        d.ApplyOutputProfile(item.set, Text(name));
        changed = true;
    }
    return changed;
}

bool CIcmStep2UI::Command(int id, int code) {
    if (!m_pState || !m_pState->settings) return false;
    CData& d = Data();
    if (id == kRadio) {
        if (d.GetColorManagementMode() == 1) return false;
        HCURSOR previous = SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        d.SelectDriverIcmBasic(1);
        SetCursor(previous);
        return true;
    }
    if (id == kMode) {
        if (code != CBN_SELCHANGE) return false;
        const LRESULT mode = Selected(m_hWnd, kMode);
        if (mode == CB_ERR || mode == static_cast<LRESULT>(d.GetIcmMode())) return false;
        if (mode == 1) d.SelectHostIcm(1);
        else if (mode == 3) d.SelectDriverIcmAdvanced(1);
        else d.SelectDriverIcmBasic(1);
        return true;
    }
    if (id == kShowAll) {
        const bool checked = Checked(m_hWnd, kShowAll);
        if (checked == (d.TestBits(CData::Bits::IcmFlags, kFlagShowAll) != 0)) return false;
        d.SetBits(CData::Bits::IcmFlags, kFlagShowAll, checked ? 1 : 0);
        d.RepairInputProfiles();
        d.ApplyReasonableOutputProfiles(1);
        return true;
    }
    for (const Item& item : Items()) {
        if (id == item.check) return OnEnable(item);
        const bool combo = id == item.input || id == item.intent || id == item.output;
        if (!combo) continue;
        if (code == CBN_DROPDOWN) {
            CDlgItemBase base(m_hWnd, m_pState);
            CQYComboBox box(m_hWnd, id);
            base.FitDropDownWidth(box);
            return false;
        }
        if (code != CBN_SELCHANGE) return false;
        if (id == item.input) return OnInput(item);
        if (id == item.intent) return OnIntent(item);
        return OnOutput(item);
    }
    return false;
}

}  // namespace kv::driverui

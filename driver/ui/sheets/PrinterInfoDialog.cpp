#include "driver/ui/sheets/PrinterInfoDialog.h"

#include <algorithm>
#include <string>

#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/GroupLayout.h"
#include "driver/ui/sheets/ThemedControls.h"
#include "driver/ui/system/CRemoteCmd.h"
#include "platform/clock.h"

namespace kv::driverui {

namespace {

constexpr DWORD kSendWaitMs = 1000;
constexpr std::uint32_t kCapsEDuplexUnitAbsent = 0x80000;
constexpr std::uint32_t kCapsEDuplexDependencies = 0x4000;  // duplex-dependent items follow duplex
constexpr std::uint32_t kFlagsCAutoDuplex = 0x4;            // automatic duplex through the unit
constexpr std::uint32_t kFlagsCDuplexBits = 0x265;          // the duplex kind and binding bits

std::wstring UiString(CSheetState* state, int id) {
    return state && state->resources ? state->resources->LoadUiString(id) : std::wstring();
}

std::wstring Wide(const Text& text) { return std::wstring(text.begin(), text.end()); }

// The label's format with its one string placeholder ("%s") replaced; a format without one is
// followed by the text.
std::wstring FormatLabel(const std::wstring& format, const std::wstring& text) {
    const auto at = format.find(L"%s");
    if (at == std::wstring::npos) return format.empty() ? text : format + L" " + text;
    std::wstring out = format;
    out.replace(at, 2, text);
    return out;
}

}  // namespace

// Timer groups --------------------------------------------------------------------------------

bool CTimerSettingUI::Init() {
    if (!m_pState || !m_pState->settings) return false;
    CData& data = *m_pState->settings;
    wchar_t own[260] = {};
    GetDlgItemTextW(m_hDialog, m_kind.label, own, 260);
    m_labelFormat = own;

    const Text none;
    const Text def = data.GetDriverInfoString(m_kind.section, m_kind.defaultKey, &none, nullptr);
    if (!IsUsableTimerDefault(def)) return false;
    m_choices = ParseTimerChoices(data.GetDriverInfoString(m_kind.section, m_kind.choicesKey, &none, nullptr), m_kind);
    if (m_choices.empty()) return false;
    const std::vector<TimerChoice> defaults = ParseTimerChoices(def, m_kind);  // "," alone gives none: 0
    m_default = defaults.empty() ? 0 : defaults.front().value;

    std::uint32_t stored = 0;
    bool writeBack = true;
    if (data.Registry().GetItemDword(static_cast<std::uint16_t>(m_kind.registryItem), stored) != 0) {
        m_value = m_default;
    } else {
        const PlacedTimer placed = PlaceTimerValue(static_cast<std::int32_t>(stored), m_choices);
        m_value = placed.value;
        writeBack = placed.writeBack;  // a value below the choices stays as stored
    }
    if (writeBack) StoreValue(m_value);

    HWND list = GetDlgItem(m_hDialog, m_kind.list);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    for (const TimerChoice& c : m_choices) {
        const std::wstring text = UiString(m_pState, c.textId);
        const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        if (at >= 0) SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), static_cast<LPARAM>(c.value));
    }
    CQYComboBox(m_hDialog, m_kind.list).SelectByValue(m_value);  // a value below the choices selects none
    ShowLabel(m_kind.unknownText);
    return true;
}

void CTimerSettingUI::ShowLabel(int textId) {
    SetDlgItemTextW(m_hDialog, m_kind.label, FormatLabel(m_labelFormat, UiString(m_pState, textId)).c_str());
}

void CTimerSettingUI::StoreValue(std::int32_t value) {
    if (!m_pState || !m_pState->settings) return;
    m_pState->settings->Registry().SetItemDword(static_cast<std::uint16_t>(m_kind.registryItem), static_cast<std::uint32_t>(value));
}

void CTimerSettingUI::OnCommand(WORD id, WORD code) {
    if (id == m_kind.list && code == CBN_SELCHANGE) {
        const LRESULT value = CQYComboBox(m_hDialog, m_kind.list).GetSelectedValue();
        if (value != CB_ERR) m_value = static_cast<std::int32_t>(value);
    } else if (id == m_kind.setButton && code == BN_CLICKED) {
        SendValue();
    }
}

void CTimerSettingUI::SendValue() {
    ShowLabel(m_kind.sendingText);
    UpdateWindow(GetDlgItem(m_hDialog, m_kind.label));
    driversystem::CRemoteCmd command(m_kind.registryItem == 268 ? 1u : 0u);
    if (command.SetTimerValue(static_cast<unsigned>(std::max(m_value, 0))) && m_pState->context.printer)
        command.SendByPrintJob(m_pState->context.printer);
    platform::SleepMs(kSendWaitMs);  // the printer takes the setting job
    StoreValue(m_value);
    m_printerValue = -1;
    ShowLabel(m_kind.unknownText);  // the printer's own value is not read back here
}

// Duplex group --------------------------------------------------------------------------------

CPrinterInfDuplexUI::CPrinterInfDuplexUI(HWND dialog, CSheetState* state) : m_hDialog(dialog), m_pState(state) {
    CData& data = *m_pState->settings;
    const int unit = data.GetDuplexUnitState();
    m_fixed = unit == 3;
    m_checked = m_fixed || data.GetDuplexUnitInfo() == 1;
    CheckDlgButton(m_hDialog, CPrinterInfoUI2::kDuplexBox, m_checked ? BST_CHECKED : BST_UNCHECKED);
    EnableWindow(GetDlgItem(m_hDialog, CPrinterInfoUI2::kDuplexBox), m_fixed ? FALSE : TRUE);
}

void CPrinterInfDuplexUI::OnClick() { m_checked = IsDlgButtonChecked(m_hDialog, CPrinterInfoUI2::kDuplexBox) == BST_CHECKED; }

bool CPrinterInfDuplexUI::Store() {
    if (m_fixed || !m_pState || !m_pState->settings) return false;
    CData& data = *m_pState->settings;
    const bool unitChanged = data.GetDuplexUnitInfo() != (m_checked ? 1 : 0);
    data.SetDuplexUnitInfo(m_checked ? 1u : 0u);
    // Without the unit, automatic duplex printing of the settings is switched off.
    if (m_checked || !data.IsDuplexOn() || !data.TestFlagsC(kFlagsCAutoDuplex)) return unitChanged;
    data.ChangeDuplex(1);
    data.SetFlagsC(kFlagsCDuplexBits, 0);
    if (data.HasCapability2(kCapsEDuplexDependencies)) {
        data.UpdateDuplexDependencies(-1, -1, -1);
        data.EnsureSettingsInvariants();
    }
    return true;
}

// The dialog -------------------------------------------------------------------------------------

void CPrinterInfoUI2::OnInitHook() {
    if (!m_pState || !m_pState->settings) return;
    CData& data = *m_pState->settings;
    std::vector<int> hidden;
    m_timers[0] = std::make_unique<CPowerOffSettingUI>(m_hWnd, m_pState);
    m_timers[1] = std::make_unique<CSleepTimerSettingUI>(m_hWnd, m_pState);
    for (int kind = 0; kind < 2; ++kind) {
        if (!m_timers[kind]->Init()) {
            m_timers[kind].reset();
            hidden.push_back(kind == 0 ? kPowerOffGroup : kSleepGroup);
        }
    }
    const bool duplexKinds = data.HasDuplexKind(2) || data.HasDuplexKind(3);
    if (!duplexKinds || data.TestModelCapsE(kCapsEDuplexUnitAbsent)) hidden.push_back(kDuplexGroup);
    else m_duplex = std::make_unique<CPrinterInfDuplexUI>(m_hWnd, m_pState);
    // The printer-ID group needs the model's flag words, which the model data does not give: it
    // stays hidden, as on a model without the printer ID.
    hidden.push_back(kPrinterIdGroup);
    hidden.push_back(kSpareGroup);
    Layout(hidden);
}

void CPrinterInfoUI2::Layout(const std::vector<int>& hiddenGroups) {
    // The controls of each group, and the button row.
    static const std::vector<std::pair<int, std::vector<int>>> kGroups = {
        {kPowerOffGroup, {6751, 6752, 6753, 6754}},
        {kSleepGroup, {6766, 6767, 6768, 6769}},
        {kDuplexGroup, {6755, 6756}},
        {kPrinterIdGroup, {6757, 6758, 6759, 6760, 6761, 6762}},
        {kSpareGroup, {6770, 6771, 6772, 6773, 6774, 6900, 6901, 6902}},
        {kOk, {kOk, kCancel, kHelp}},
    };
    std::vector<std::uint16_t> ids;
    for (const auto& g : kGroups) ids.push_back(static_cast<std::uint16_t>(g.first));
    std::vector<LayoutRow> rows(ids.size());
    RecordLayoutRows(m_hWnd, rows.data(), ids.data(), ids.size());
    for (int id : hiddenGroups) MarkLayoutRowAbsent(static_cast<std::uint16_t>(id), rows.data(), rows.size());
    ComputeLayout(rows.data(), rows.size());
    int shrink = 0;
    for (const LayoutRow& row : rows) {
        const auto group = std::find_if(kGroups.begin(), kGroups.end(), [&](const auto& g) { return g.first == row.id; });
        if (group == kGroups.end()) continue;
        for (int id : group->second) ApplyLayoutRow(m_hWnd, id, row);
        if (row.id == kOk) shrink = -row.shiftY;
    }
    GrowWindowHeight(m_hWnd, true, -shrink);
}

void CPrinterInfoUI2::OnCommand(WORD id, WORD code) {
    for (auto& timer : m_timers)
        if (timer) timer->OnCommand(id, code);
    if (id == kDuplexBox && code == BN_CLICKED && m_duplex) {
        m_duplex->OnClick();
    } else if (id == kOk || id == IDOK) {
        // The open main page redraws when the unit or the duplex setting changed.
        if (m_duplex && m_duplex->Store() && m_pState && m_pState->mainPage) SendMessageW(m_pState->mainPage, WM_USER, 0, 0);
        OnOK();
    } else if (id == kCancel || id == IDCANCEL) {
        OnCancel();
    } else if (id == kHelp) {
        OnHelp();
    }
}

INT_PTR CALLBACK PrinterInfoDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ComDialogProc<CPrinterInfoUI2>(window, message, wParam, lParam);
}

}  // namespace kv::driverui

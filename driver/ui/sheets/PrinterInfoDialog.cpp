#include "driver/ui/sheets/PrinterInfoDialog.h"

#include <algorithm>
#include <cwchar>
#include <string>

#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/GroupLayout.h"
#include "driver/ui/sheets/ThemedControls.h"
#include "driver/ui/system/CRemoteCmd.h"
#include "driver/ui/system/StatusRefresh.h"
#include "driver/ui/modeldata/CReg.h"
#include "platform/clock.h"
#include "platform/spooler.h"
#include "platform/window_timers.h"

namespace kv::driverui {

namespace {

constexpr DWORD kSendWaitMs = 1000;
constexpr std::uint32_t kCapsEDuplexUnitAbsent = 0x80000;
constexpr std::uint32_t kCapsEDuplexDependencies = 0x4000;  // duplex-dependent items follow duplex
constexpr std::uint32_t kFlagsCAutoDuplex = 0x4;            // automatic duplex through the unit
constexpr std::uint32_t kFlagsCDuplexBits = 0x265;          // the duplex kind and binding bits
constexpr std::uint32_t kModelFlag2PrinterId = 0x2;         // the model keeps a printer ID
constexpr std::uint32_t kModelCapsALeadIn = 32;             // the setting sheet starts quietly
constexpr std::uint32_t kModelFlagTimeStamp = 0x2000;       // the setting sheet carries the time
constexpr std::uint32_t kModelCapsALiveStatus = 4;          // the status is asked of the printer
constexpr int kPrinterIdScopeBothViews = 4;

std::wstring UiString(CSheetState* state, int id) {
    return state && state->resources ? state->resources->LoadUiString(id) : std::wstring();
}

// The label's format with its one string placeholder ("%s") replaced; a format without one is
// followed by the text.
std::wstring FormatLabel(const std::wstring& format, const std::wstring& text) {
    const auto at = format.find(L"%s");
    if (at == std::wstring::npos) return format.empty() ? text : format + L" " + text;
    std::wstring out = format;
    out.replace(at, 2, text);
    return out;
}

// Reads the printer's status into `status` for the duplex and printer-ID groups: with the status
// reader's mode 2 and without model capability 4 the stored reply, else (or when none is stored)
// the printer's live reply.
void ReadStatusForGroups(CData& data, modeldata::CBidi& status) {
    if (status.GetBsrMode() == 2 && !data.TestModelCapsA(kModelCapsALiveStatus) && status.ReadStoredReply() == 0) return;
    status.GetPrinterStatus();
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

void CTimerSettingUI::AskPrinter() {
    if (m_printerValue != -1 || !m_pState || !m_pState->settings) return;
    CData& data = *m_pState->settings;
    int value = -1;
    std::unique_ptr<modeldata::CBidi> status = driversystem::CreateBidiStatus(data);
    if (status && status->GetPrinterStatus() >= 1) {
        const modeldata::ConnectionRecord connection = status->GetConnectionRecord();
        char16_t module[260] = {};
        if (connection.connected != 0 && connection.channel == modeldata::kRemoteCommandChannel) {
            const std::int16_t installed = data.QueryPrinterInfo(module, 260, 6, 0);
            if (installed == 3 || installed == 4) {
                driversystem::CRemoteCmd query(m_kind.registryItem == 268 ? 1u : 0u);
                const auto* printer = reinterpret_cast<const wchar_t*>(data.GetPrinterName());
                int answered = 0;
                if (query.SendByStm(printer, reinterpret_cast<const wchar_t*>(module), &answered) == 1 && answered != -1)
                    value = answered;
            }
        }
    }
    if (value == -1) {
        ShowLabel(m_kind.unknownText);
        return;
    }
    m_printerValue = value;
    m_value = value;
    ShowLabel(m_kind.textBase + value / std::max(m_kind.divisor, 1));
    CQYComboBox(m_hDialog, m_kind.list).SelectByValue(value);
    StoreValue(value);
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
    AskPrinter();  // what the printer holds now
}

// Duplex group --------------------------------------------------------------------------------

CPrinterInfDuplexUI::CPrinterInfDuplexUI(HWND dialog, CSheetState* state) : m_hDialog(dialog), m_pState(state) {
    CData& data = *m_pState->settings;
    const int unit = data.GetDuplexUnitState();
    m_fixed = unit == 3;
    m_checked = m_fixed || data.GetDuplexUnitInfo() == 1;
}

void CPrinterInfDuplexUI::Refresh(const modeldata::CBidi* status) {
    HWND box = GetDlgItem(m_hDialog, CPrinterInfoUI2::kDuplexBox);
    bool enabled = !m_fixed;
    if (!m_fixed && status) {
        const modeldata::DuplexUnitRecord unit = status->GetDuplexUnitRecord();
        if (unit.known == 1) {
            // The printer says whether the unit is there: the box shows it and cannot be changed.
            m_checked = (unit.state & modeldata::kDuplexUnitPresent) != 0;
            if (m_pState && m_pState->settings) m_pState->settings->SetDuplexUnitInfo(m_checked ? 1u : 0u);
            enabled = false;
        }
    }
    CheckDlgButton(m_hDialog, CPrinterInfoUI2::kDuplexBox, m_checked ? BST_CHECKED : BST_UNCHECKED);
    const bool hadFocus = GetFocus() == box;
    EnableWindow(box, enabled ? TRUE : FALSE);
    if (hadFocus && !enabled) SendMessageW(m_hDialog, WM_NEXTDLGCTL, 0, FALSE);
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

// Printer-ID group -----------------------------------------------------------------------------

CPrinterIDSettingUI::CPrinterIDSettingUI(HWND dialog, CSheetState* state) : m_hDialog(dialog), m_pState(state) {
    if (m_pState && m_pState->settings) m_pState->settings->EnsurePrinterRegistryKey(kPrinterIdScopeBothViews);
    SendDlgItemMessageW(m_hDialog, CPrinterInfoUI2::kPrinterIdEdit, EM_LIMITTEXT, 3, 0);
}

void CPrinterIDSettingUI::Refresh(modeldata::CBidi* status) {
    if (!m_pState || !m_pState->settings) return;
    CData& data = *m_pState->settings;
    // The ID the printer reports, else the stored record (else the model's default).
    std::uint8_t record[8] = {};
    if (!status || status->GetBinStatBytes(record, sizeof record) != 1) data.GetHtInfo(record);
    SetDlgItemTextW(m_hDialog, CPrinterInfoUI2::kPrinterIdEdit, std::to_wstring(record[1]).c_str());
    const int mode = status ? status->GetBsrMode() : -1;  // -1: the reader never ran
    m_state = NextPrinterIdState(m_state, mode);
    const PrinterIdControls controls = PrinterIdControlsFor(m_state);
    SetDlgItemTextW(m_hDialog, CPrinterInfoUI2::kPrinterIdState, UiString(m_pState, controls.stateText).c_str());
    EnableWindow(GetDlgItem(m_hDialog, CPrinterInfoUI2::kPrinterIdEdit), controls.idEdit ? TRUE : FALSE);
    EnableWindow(GetDlgItem(m_hDialog, CPrinterInfoUI2::kSettingSheet), controls.sheetButton ? TRUE : FALSE);
    EnableWindow(GetDlgItem(m_hDialog, CPrinterInfoUI2::kOk), controls.ok ? TRUE : FALSE);
    EnableWindow(GetDlgItem(m_hDialog, CPrinterInfoUI2::kCancel), TRUE);
}

bool CPrinterIDSettingUI::PrintSettingSheet() {
    if (!m_pState || !m_pState->settings) return false;
    CData& data = *m_pState->settings;
    SettingSheetOptions options;
    options.leadIn = data.TestModelCapsA(kModelCapsALeadIn) != 0;
    options.timeStamp = data.HasModelFlag(kModelFlagTimeStamp) != 0;
    options.printerId = data.HasModelFlag2(kModelFlag2PrinterId) != 0;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    options.year = now.wYear;
    options.month = static_cast<std::uint8_t>(now.wMonth);
    options.day = static_cast<std::uint8_t>(now.wDay);
    options.hour = static_cast<std::uint8_t>(now.wHour);
    options.minute = static_cast<std::uint8_t>(now.wMinute);
    options.second = static_cast<std::uint8_t>(now.wSecond);
    const std::vector<std::uint8_t> stream = BuildSettingSheetStream(options);
    const auto* name = reinterpret_cast<const wchar_t*>(data.GetPrinterName());
    platform::SpoolerPrinter printer(name, PRINTER_ACCESS_USE);
    // Every step of the raw job is checked: a sheet that did not reach the printer leaves the ID
    // closed, so the person is not asked for an ID the printer never printed.
    bool printed = false;
    if (printer) {
        platform::Spooler& spooler = printer.spooler();
        wchar_t document[] = L"Setting Sheet";
        wchar_t datatype[] = L"RAW";
        DOC_INFO_1W info{document, nullptr, datatype};
        if (spooler.StartDocPrinter(printer.get(), 1, reinterpret_cast<LPBYTE>(&info)) != 0) {
            bool ok = spooler.StartPagePrinter(printer.get()) != FALSE;
            if (ok) {
                RawJobBuffer buffer([&](const std::uint8_t* bytes, std::size_t size) {
                    DWORD written = 0;
                    return spooler.WritePrinter(printer.get(), const_cast<std::uint8_t*>(bytes), static_cast<DWORD>(size), &written) &&
                           written == size;
                });
                ok = buffer.Write(stream.data(), stream.size()) && buffer.Flush();
                ok = spooler.EndPagePrinter(printer.get()) != FALSE && ok;
            }
            printed = spooler.EndDocPrinter(printer.get()) != FALSE && ok;
        }
    }
    if (!printed) return false;
    m_state = 3;
    std::unique_ptr<modeldata::CBidi> status = driversystem::CreateBidiStatus(data);
    if (status) ReadStatusForGroups(data, *status);
    Refresh(status.get());
    return true;
}

std::wstring CPrinterIDSettingUI::IdText() const {
    wchar_t text[16] = {};
    GetDlgItemTextW(m_hDialog, CPrinterInfoUI2::kPrinterIdEdit, text, 16);
    return text;
}

bool CPrinterIDSettingUI::CheckText() {
    const std::wstring text = IdText();
    if (IsValidPrinterIdText(std::u16string(text.begin(), text.end()))) return true;
    const std::wstring format = UiString(m_pState, 6355);
    wchar_t message[512] = {};
    std::swprintf(message, 512, format.empty() ? L"%d - %d" : format.c_str(), 0, 255);
    ::MessageBoxW(m_hDialog, message, UiString(m_pState, 6357).c_str(), MB_OK | MB_ICONERROR);
    return false;
}

bool CPrinterIDSettingUI::Store() {
    if (!CheckText()) return false;
    if (!m_pState || !m_pState->settings) return true;
    CData& data = *m_pState->settings;
    const std::wstring text = IdText();
    const auto record = PrinterIdRecord(static_cast<std::uint8_t>(std::wcstoul(text.c_str(), nullptr, 10)));
    data.SetHtInfo(record.data());
    return true;
}

// The dialog -------------------------------------------------------------------------------------

void CPrinterInfoUI2::OnInitHook() {
    if (!m_pState || !m_pState->settings) return;
    CData& data = *m_pState->settings;
    StartStatusReader();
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
    if (data.HasModelFlag2(kModelFlag2PrinterId)) m_printerId = std::make_unique<CPrinterIDSettingUI>(m_hWnd, m_pState);
    else hidden.push_back(kPrinterIdGroup);
    hidden.push_back(kSpareGroup);
    Layout(hidden);
    RefreshFromStatus();
    // The timers' printer values are asked once the dialog shows.
    if (m_timers[0] || m_timers[1]) platform::SetWindowTimer(m_hWnd, kPrinterValueTimer, kPrinterValueWaitMs);
}

CPrinterInfoUI2::~CPrinterInfoUI2() {
    if (m_hWnd) {
        platform::KillWindowTimer(m_hWnd, kReaderTimer);
        platform::KillWindowTimer(m_hWnd, kPrinterValueTimer);
    }
}

void CPrinterInfoUI2::StartStatusReader() {
    std::unique_ptr<modeldata::CBidi> status = driversystem::CreateBidiStatus(*m_pState->settings);
    if (!status) return;
    status->RunStatusReader();
    if (status->UpdateStatus() == 0) return;  // a fresh reply is stored already
    m_readerWaitStart = platform::NowMs();
    m_readerWaitMs = kReaderFirstWaitMs;
    platform::SetWindowTimer(m_hWnd, kReaderTimer, m_readerWaitMs);
}

void CPrinterInfoUI2::OnReaderTimer() {
    platform::KillWindowTimer(m_hWnd, kReaderTimer);
    if (!m_pState || !m_pState->settings) return;
    std::unique_ptr<modeldata::CBidi> status = driversystem::CreateBidiStatus(*m_pState->settings);
    if (status && status->GetBsrMode() != 0) {
        m_readerWaitMs = 0;
        RefreshFromStatus();
        return;
    }
    // No mode yet: look again later, less often the longer it takes, and give up at the deadline.
    m_readerWaitMs = NextReaderWaitMs(m_readerWaitMs, platform::NowMs() - m_readerWaitStart);
    if (m_readerWaitMs != 0) platform::SetWindowTimer(m_hWnd, kReaderTimer, m_readerWaitMs);
}

void CPrinterInfoUI2::RefreshFromStatus() {
    if (!m_pState || !m_pState->settings) return;
    CData& data = *m_pState->settings;
    if (!m_duplex && !m_printerId) return;
    std::unique_ptr<modeldata::CBidi> status = driversystem::CreateBidiStatus(data);
    if (status) ReadStatusForGroups(data, *status);
    if (m_duplex) m_duplex->Refresh(status.get());
    if (m_printerId) m_printerId->Refresh(status.get());
}

bool CPrinterInfoUI2::OnMessage(UINT message, WPARAM wParam, LPARAM, INT_PTR& result) {
    if (message == WM_TIMER && wParam == kReaderTimer) {
        OnReaderTimer();
        result = TRUE;
        return true;
    }
    if (message == WM_TIMER && wParam == kPrinterValueTimer) {
        platform::KillWindowTimer(m_hWnd, kPrinterValueTimer);
        for (auto& timer : m_timers)
            if (timer) timer->AskPrinter();
        result = TRUE;
        return true;
    }
    return false;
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
    } else if (id == kSettingSheet && code == BN_CLICKED && m_printerId) {
        m_printerId->PrintSettingSheet();
    } else if (id == kPrinterIdEdit && code == EN_KILLFOCUS && m_printerId) {
        m_printerId->CheckText();
    } else if (id == kOk || id == IDOK) {
        if (m_printerId && !m_printerId->Store()) return;  // an invalid ID keeps the dialog open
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

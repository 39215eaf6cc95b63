/*
 * Drives the ink meters, name and code labels, notice and buttons of the ink-tank part of a status
 * dialog. Initialize loads the table rows and control handles the other methods rely on;
 * SetViewStatus then turns a printer reply into levels and marks. Condition row i, ink i and
 * record value i + 1 belong together throughout. One record, m_Record, is reused for the meter
 * commands, so a method that borrows its fields leaves traces the next sender has to set again.
 * Meters receive initialisation first, then levels, then warnings, then errors, as the last
 * command decides what they show.
 */
#include "driver/statusmonitor/window/InkTankView.h"

#include "driver/statusmonitor/acquisition/PrinterStatus.h"
#include "driver/statusmonitor/interface/PrnInkInfo.h"
#include "driver/statusmonitor/interface/TellvaneApp.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "driver/statusmonitor/window/InkMeter.h"
#include "driver/statusmonitor/window/TrackBar.h"
#include "driver/statusmonitor/window/framework/PrnInkInfoEx.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int kInkButton = 311, kCartInfoButton = 30600, kDetailInkButton = 30602, kNotice = 30601,
              kHeading = 30677, kNameLabel = 2700;
// Both masks are tested against an error row's own qwMask in SetViewStatus, to decide whether an
// unselected tank gets an error mark.
constexpr uint64_t kNotInstalledBits = 0x88888888888ull, kGenuineUnknownBits = 0x7FF00000000000ull;

CStmString Text(UINT id, HMODULE module) {
    CStmString text;
    text.LoadString(id, module);
    return text;
}

// Controls absent from the dialog template have a null handle; this helper and the next two skip
// them, so callers need no test of their own.
void SetText(const CStmControl& control, const wchar_t* text) {
    if (control.m_hWnd != nullptr) SetWindowTextW(control.m_hWnd, text);
}

void Show(const CStmControl& control, int command) {
    if (control.m_hWnd != nullptr) ::ShowWindow(control.m_hWnd, command);
}

void Enable(const CStmControl& control, bool enable) {
    if (control.m_hWnd != nullptr) ::EnableWindow(control.m_hWnd, enable);
}

}  // namespace

// The classes must be registered before a dialog whose template uses them is created, or that
// creation fails. The 0xFF fill stands for "no levels seen yet", so a first reply with any other
// byte counts as a change.
CInkTankView::CInkTankView() {
    std::memset(m_bLastInk, 0xFF, sizeof m_bLastInk);
    HMODULE module = TellvaneApp().m_hResource;
    RegisterInkMeterClass(module);
    RegisterTrackBarClass(module);
}

// UnregisterClassW fails while a window of the class still exists, so the dialog has to be
// destroyed before this runs. The module must be the one the constructor registered with.
void CInkTankView::Terminate() {
    HMODULE module = TellvaneApp().m_hResource;
    UnregisterClassW(kInkMeterClass, module);
    UnregisterClassW(kTrackBarClass, module);
}

// SendMessageW returns after the meter has handled the command, and the meter's state copies the
// values it needs, so the caller may change the record straight afterwards.
void CInkTankView::SendMeter(int32_t meterId, int64_t command, const InkMeterRecord* record) const {
    if (HWND meter = GetDlgItem(m_hDlg, meterId))
        SendMessageW(meter, WM_USER, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(record));
}

// Without tables the row lists stay empty and the remaining setup still runs. The order matters:
// rows and the image module go first, because InitInkMeters reads them, and the handles must be
// found before SetInkNames writes to the labels.
bool CInkTankView::Initialize(HWND dialog, HMODULE context, LPARAM extra) {
    CStatusView::Initialize(dialog, context, extra);
    const CTellvaneApp& app = TellvaneApp();
    m_nInkColorNum = app.m_nInkColorNum;
    m_nCsicKind = app.m_nCsicKind;
    if (const CPrinterDependTables* tables = CPrnInkInfo::GetTables()) {
        for (const STM_INK_CONDITION_ID& row : tables->inkConditionId) {
            // A row with meter id 0 ends the list, so the lists kept here contain non-zero ids
            // only.
            if (row.nMeterId == 0) break;
            m_conditions.push_back(row);
        }
        for (const STM_INK_REPORT_ID& row : tables->inkErrReportId) {
            if (row.nMeterId == 0) break;
            m_errors.push_back(row);
        }
        for (const STM_INK_REPORT_ID& row : tables->inkWrnReportId) {
            if (row.nMeterId == 0) break;
            m_warnings.push_back(row);
        }
        m_bTwoSelectable = tables->compileSw[8] == 1 ? 1 : 0;
        // The table counts inks from 1, the view from 0. A table value of 0 becomes -1, which the
        // users of these indexes reject.
        m_nSelFirst = tables->inkSelectNumber[0] - 1;
        m_nSelSecond = tables->inkSelectNumber[1] - 1;
        m_nGrayOut = tables->inkGrayOut;
        m_nInks = InkTankInkCount(tables->inkCountMax, tables->inkCount);
    }
    // More condition rows than labels are not driven: every loop over rows stops at the inks.
    if (m_conditions.size() > static_cast<size_t>(kInkTankMaxInks)) m_conditions.resize(kInkTankMaxInks);
    const uint64_t image = reinterpret_cast<uintptr_t>(context);
    m_Record.value[64] = static_cast<int32_t>(image & 0xFFFFFFFFu);
    m_Record.value[65] = static_cast<int32_t>(image >> 32);
    const CBaseInfo& info = app.m_BaseInfo;
    CPrnInkInfoEx(info.PrinterName(), context).GetDefCartridgeCode(m_wLastCodes, sizeof m_wLastCodes);
    InitInkMeters(dialog, m_wLastCodes);
    // InitInkMeters leaves the last row's colour number in value 0. It also has to run before this
    // loop, since slot-based level commands are refused until a slot is stored.
    m_Record.value[0] = 0;
    for (const STM_INK_CONDITION_ID& row : m_conditions)
        SendMeter(row.nMeterId, static_cast<int64_t>(row.qwMessage), &m_Record);
    m_InkButton.m_hWnd = GetDlgItem(dialog, kInkButton);
    m_DetailInkButton.m_hWnd = GetDlgItem(dialog, kDetailInkButton);
    m_CartInfoButton.m_hWnd = GetDlgItem(dialog, kCartInfoButton);
    m_Notice.m_hWnd = GetDlgItem(dialog, kNotice);
    m_Heading.m_hWnd = GetDlgItem(dialog, kHeading);
    SetText(m_Heading, Text(30678, context).c_str());
    SetText(m_Notice, L"");
    // The profile default is 1, so the button disappears only on an explicit 0. The flag then
    // keeps ShowWindow from bringing it back.
    if (!info.ModelId().IsEmpty() && !info.ProfileName().IsEmpty() &&
        GetPrivateProfileIntW(info.ModelId().c_str(), L"CsicInfoDlg", 1, info.ProfileName().c_str()) == 0) {
        Show(m_CartInfoButton, SW_HIDE);
        m_bCartInfoAllowed = 0;
    }
    for (int i = 0; i < m_nInks; ++i) {
        m_NameLabels[i].m_hWnd = GetDlgItem(dialog, kNameLabel + i);
        // An ink without a condition row falls back to consecutive ids: ink index 3 looks for
        // control 362.
        const int codeId = i < static_cast<int>(m_conditions.size()) ? m_conditions[i].nSecondId : 359 + i;
        m_CodeLabels[i].m_hWnd = GetDlgItem(dialog, codeId);
    }
    SetInkNames(m_wLastCodes);
    InitRect(385, 381, false);
    if (HWND first = GetDlgItem(dialog, 385), compact = GetDlgItem(dialog, 30603); first && compact) {
        RECT a{}, b{};
        GetWindowRect(first, &a);
        GetWindowRect(compact, &b);
        // The compact height is the distance between the tops of controls 385 and 30603: screen
        // tops of 300 and 420 give 120. The second control serves as the lower edge and is hidden.
        m_rcCompact = RECT{m_rcView.left, 0, m_rcView.right, b.top - a.top};
        ::ShowWindow(compact, SW_HIDE);
    } else {
        m_rcCompact = m_rcView;
    }
    return true;
}

// Gives each meter its colour, slot and height, which also resets what it displayed, so levels
// must be sent again afterwards. `codes` needs an entry per driven row; when it is null the colour
// number is 0.
void CInkTankView::InitInkMeters(HWND, const uint16_t* codes) {
    // The status object keeps a pointer to its tables: they must outlive it (a temporary copy
    // would leave the colour look-ups reading freed memory).
    static const CPrinterDependTables kNoTables{};
    const CPrinterDependTables* tables = CPrnInkInfo::GetTables();
    CPrinterStatus lookup(StatusClassInfo{}, tables != nullptr ? *tables : kNoTables);
    const uint32_t white = 0xFFFFFF;
    const int rows = std::min<int>(m_nInks, static_cast<int>(m_conditions.size()));
    for (int i = 0; i < rows; ++i) {
        const STM_INK_CONDITION_ID& row = m_conditions[static_cast<size_t>(i)];
        m_Record.value[0] = codes != nullptr ? lookup.LookupPrinterTableValue(codes[i]) : 0;
        m_Record.value[66] = i + 1;
        m_Record.value[67] = row.nInitValue;
        m_Record.value[68] = 0;
        m_Record.value[69] = -1;
        // Background and alternate black go before the initialising command, because the meter
        // keeps the latest command and takes its family from it.
        if (HWND meter = GetDlgItem(m_hDlg, row.nMeterId))
            SendMessageW(meter, WM_USER, kMeterBackground, reinterpret_cast<LPARAM>(&white));
        if (m_bTwoSelectable && (i == m_nSelFirst || i == m_nSelSecond))
            SendMeter(row.nMeterId, kMeterAlternateBlack, nullptr);
        // The command is joined from two 32-bit halves; the cast to uint32_t stops a negative low
        // half from filling the high one with ones.
        const int64_t init = static_cast<int64_t>(static_cast<uint32_t>(row.nValue8)) |
                             (static_cast<int64_t>(row.nValue12) << 32);
        SendMeter(row.nMeterId, init, &m_Record);
    }
}

// The looked-up text holds the name, a line break and the code. Without a break the whole text is
// the name and the code is empty. Code labels are written for kind 0 alone; for other kinds they
// keep their present text.
void CInkTankView::SetInkNames(const uint16_t* codes) {
    if (codes == nullptr) return;
    CPrnInkInfoEx info(TellvaneApp().m_BaseInfo.PrinterName(), m_hContext);
    for (int i = 0; i < m_nInks; ++i) {
        CStmString text;
        info.GetInkCartVertical(codes[i], 0, i, text);
        std::wstring all = text.c_str(), name = all, code;
        const size_t at = all.find(L"\r\n");
        if (at != std::wstring::npos) {
            name = all.substr(0, at);
            code = all.substr(at + 2);
        }
        SetText(m_NameLabels[i], L"");
        SetText(m_NameLabels[i], name.c_str());
        if (m_nCsicKind == 0) {
            SetText(m_CodeLabels[i], L"");
            SetText(m_CodeLabels[i], code.c_str());
        }
    }
}

// Labels without a code end up blank: with three inks, "ia:00;A,B;" gives "A", "B" and an empty
// third label.
void CInkTankView::ChangeDispTcode(std::wstring text) {
    const std::vector<std::wstring> labels = CartridgeCodeLabels(text, m_nInks);
    for (size_t i = 0; i < labels.size(); ++i) {
        SetText(m_CodeLabels[i], L"");
        if (!labels[i].empty()) SetText(m_CodeLabels[i], labels[i].c_str());
    }
}

// Hiding also clears the text. Other methods fill the notice when its length is 0, so a text left
// behind would keep them from writing a new one.
void CInkTankView::ShowNonGenuineNotice(bool show) {
    if (!show) SetText(m_Notice, L"");
    Show(m_Notice, show ? SW_SHOWNORMAL : SW_HIDE);
}

void CInkTankView::SetInkNonGenuineStr(const CPrinterStatus& status) {
    const auto noticeEmpty = [this] { return m_Notice.m_hWnd == nullptr || GetWindowTextLengthW(m_Notice.m_hWnd) == 0; };
    if (status.HasNonGenuineInk() == 1) {
        if (noticeEmpty()) SetText(m_Notice, Text(30695, m_hContext).c_str());
        m_bDetailCsicGrp = 1;
        return;
    }
    SetText(m_Notice, L"");
    m_bDetailCsicGrp = 0;
    if (m_nCsicKind == 2 || m_nCsicKind == 3) {
        SetText(m_Notice, Text(30699, m_hContext).c_str());
        m_bDetailCsicGrp = 1;
    }
}

// Greys out the tank that `character` names: 'Q' the first, '1' the second, any other value none.
// Value 0 and the ink's level are put back for later sends, but values 66 to 69 keep what is set
// here.
void CInkTankView::DisableUnUsedTank(uint8_t character, int32_t first, int32_t second) {
    int32_t k = -1;
    if (character == 'Q') k = first;
    else if (character == '1') k = second;
    // Also catches the -1 that comes from an unset selection number in the table.
    if (k < 0 || k >= m_nInks || k >= static_cast<int32_t>(m_conditions.size())) return;
    const int32_t meter = m_conditions[static_cast<size_t>(k)].nMeterId;
    const int32_t kept = m_Record.value[k + 1];
    m_Record.value[0] = 1;
    m_Record.value[k + 1] = 100;
    m_Record.value[68] = 0;
    m_Record.value[69] = -1;
    m_Record.value[66] = k + 1;
    m_Record.value[67] = 100;
    SendMeter(meter, kMeterAlternateBlack, nullptr);
    // Initialisation comes before the grey-out, which the meter refuses while it has no slot.
    SendMeter(meter, kMeterInitialize, &m_Record);
    m_Record.value[0] = m_nInkColorNum;
    m_Record.value[k + 1] = kept;
    // Sent with the real level restored. Value 68 is still 0, so no mark is drawn, whatever value
    // 69 holds.
    SendMeter(meter, kQyInkGrayOut, &m_Record);
}

void CInkTankView::GrayAllMeters() {
    // Stops at value 63 because 64 and 65 hold the image module, which a later initialisation
    // still needs.
    std::fill(m_Record.value, m_Record.value + 64, 0);
    m_Record.value[0] = m_nInkColorNum;
    for (const STM_INK_CONDITION_ID& row : m_conditions) {
        m_Record.value[68] = 0;
        SendMeter(row.nMeterId, m_nGrayOut, &m_Record);
    }
}

// In mode 2 the cartridge-info button follows the status number alone and ignores `enable`.
void CInkTankView::EnableInkButtons(bool enable, int32_t statusNumber) {
    if (m_nMode == 2) {
        Enable(m_DetailInkButton, enable);
        Enable(m_CartInfoButton, statusNumber != 16);
    } else {
        Enable(m_InkButton, enable);
    }
}

// Without a usable reply the meters turn grey and the method returns early. Otherwise it handles
// changed codes or selection, fills the levels into m_Record and sends them, then sends the
// warning and error rows. It returns true on each path.
bool CInkTankView::SetViewStatus(CPrinterStatus* status, CProgressInfo*) {
    const int32_t statusNumber = status != nullptr ? status->StatusInfoRow().nColumn[1] : 0;
    if (status == nullptr || !status->HasReply()) {
        m_bHasData = 0;
        GrayAllMeters();
        ShowNonGenuineNotice(false);
        EnableInkButtons(false, statusNumber);
        return true;
    }
    const CStatusReply& reply = status->Reply();
    bool usable[kInkTankMaxInks];
    std::fill(usable, usable + kInkTankMaxInks, true);
    // Levels are matched to meters by position, so a reply with another ink count cannot be used.
    // Resetting m_bLastInk makes the next matching reply count as a change and rewrite the names.
    if (reply.InkCount != m_nInkColorNum) {
        m_bHasData = 0;
        ShowNonGenuineNotice(false);
        EnableInkButtons(false, statusNumber);
        GrayAllMeters();
        std::memset(m_bLastInk, 0xFF, sizeof m_bLastInk);
        SetInkNames(m_wLastCodes);
        return true;
    }
    m_Record.value[0] = m_nInkColorNum;
    if (m_bTwoSelectable) {
        if (reply.Code27 != m_cInkSelect) {
            // Called with the old selection: the tank used until now turns grey, and the newly
            // selected one gets its normal level command further down.
            DisableUnUsedTank(m_cInkSelect, m_nSelFirst, m_nSelSecond);
            m_cInkSelect = reply.Code27;
        }
    } else {
        if ((m_nCsicKind == 2 || m_nCsicKind == 3) && m_Notice.m_hWnd != nullptr &&
            GetWindowTextLengthW(m_Notice.m_hWnd) == 0) {
            SetText(m_Notice, Text(30699, m_hContext).c_str());
            Show(m_Notice, SW_SHOWNORMAL);
        }
        bool changed = false;
        if (std::memcmp(reply.InkCode, m_wLastCodes, sizeof m_wLastCodes) != 0) {
            std::memcpy(m_wLastCodes, reply.InkCode, sizeof m_wLastCodes);
            // New codes can mean new colours, so the meters are initialised again; the level loop
            // below then refills them.
            InitInkMeters(m_hDlg, m_wLastCodes);
            changed = true;
        }
        if (std::memcmp(reply.Ink, m_bLastInk, sizeof m_bLastInk) != 0) {
            std::memcpy(m_bLastInk, reply.Ink, sizeof m_bLastInk);
            changed = true;
        }
        if (changed) SetInkNames(m_wLastCodes);
    }
    m_bHasData = 1;
    if (m_nMode == 2) Enable(m_DetailInkButton, true);
    else Enable(m_InkButton, true);
    const int colours = std::clamp(m_nInkColorNum, 0, kInkTankMaxInks);
    // Set again because InitInkMeters may have left a row's colour number here.
    m_Record.value[0] = m_nInkColorNum;
    for (int i = 0; i < colours; ++i) {
        // A byte of 0x32 gives level 50 and 0x78 (120) is limited to 100. 0xFE stores 100 but
        // marks the ink unusable, so its meter gets no level command below.
        const InkLevel level = InkLevelOf(reply.Ink[i]);
        m_Record.value[i + 1] = level.value;
        usable[i] = level.usable;
    }
    if (m_nMode == 2) {
        SetInkNonGenuineStr(*status);
        Show(m_Notice, SW_SHOWNORMAL);
        Enable(m_CartInfoButton, statusNumber != 16);
    }
    // A disabled view takes over the levels in m_Record but leaves its meters as they are.
    if (!IsEnabled()) return true;
    for (size_t i = 0; i < m_conditions.size(); ++i) {
        const STM_INK_CONDITION_ID& row = m_conditions[i];
        // The global function is named with :: because the class has its own EnableWindow. It
        // precedes the level command, since enabling alone does not restore a meter's cleared
        // levels.
        if (HWND meter = GetDlgItem(m_hDlg, row.nMeterId)) ::EnableWindow(meter, TRUE);
        if (i >= static_cast<size_t>(colours) || !usable[i]) continue;
        const int32_t k = static_cast<int32_t>(i);
        if (m_bTwoSelectable && k == m_nSelFirst && m_cInkSelect != 'Q') DisableUnUsedTank('Q', m_nSelFirst, m_nSelSecond);
        else if (m_bTwoSelectable && k == m_nSelSecond && m_cInkSelect != '1') DisableUnUsedTank('1', m_nSelFirst, m_nSelSecond);
        else SendMeter(row.nMeterId, static_cast<int64_t>(row.qwMessage), &m_Record);
    }
    const auto unselectedMeter = [this](int32_t meterId) {
        if (!m_bTwoSelectable) return false;
        const auto meterAt = [this](int32_t index) {
            // An index outside the rows yields 0, which matches no report row because id 0 ends
            // those lists.
            return index >= 0 && index < static_cast<int32_t>(m_conditions.size()) ? m_conditions[static_cast<size_t>(index)].nMeterId : 0;
        };
        return (meterId == meterAt(m_nSelFirst) && m_cInkSelect != 'Q') ||
               (meterId == meterAt(m_nSelSecond) && m_cInkSelect != '1');
    };
    const auto report = [&](const std::vector<STM_INK_REPORT_ID>& rows, uint64_t mask, bool errors) {
        if (mask == 0) return;
        for (const STM_INK_REPORT_ID& row : rows) {
            if ((row.qwMask & mask) == 0) continue;
            if (unselectedMeter(row.nMeterId)) {
                // Value 68 asks for a mark and value 69 makes it an error mark. A row mask of 0x1
                // touches neither constant, so the grey tank shows the error mark; 0x8 lies in
                // kNotInstalledBits, so it shows none.
                m_Record.value[68] = errors ? ((row.qwMask & (kNotInstalledBits | kGenuineUnknownBits)) == 0 ? 1 : 0) : 1;
                m_Record.value[69] = errors ? 1 : 0;
                SendMeter(row.nMeterId, kQyInkGrayOut, &m_Record);
                continue;
            }
            // A row that carries no data sends a null record. The meter refuses that for commands
            // that read one, so such rows suit fixed commands like 12 or 16.
            const InkMeterRecord* record = nullptr;
            if (row.nCarriesData == 1) {
                m_Record.value[68] = row.nFlag1;
                m_Record.value[69] = row.nFlag2;
                record = &m_Record;
            }
            SendMeter(row.nMeterId, static_cast<int64_t>(row.qwMessage), record);
        }
    };
    // Warnings go before errors: when both name the same meter, the error command arrives last and
    // determines the mark.
    report(m_warnings, reply.WarningBits, false);
    report(m_errors, reply.InkStateBits, true);
    return true;
}

// Disabling greys the meters without a mark and disables buttons and labels. Enabling restores
// buttons and labels if there is data, but sends the meters nothing; they stay grey until the next
// SetViewStatus.
bool CInkTankView::EnableWindow(bool enable) {
    const bool previous = CStatusView::EnableWindow(enable);
    if (!enable) {
        for (const STM_INK_CONDITION_ID& row : m_conditions) {
            m_Record.value[68] = 0;
            SendMeter(row.nMeterId, m_nGrayOut, &m_Record);
        }
        Enable(m_nMode == 2 ? m_DetailInkButton : m_InkButton, false);
        for (int i = 0; i < m_nInks; ++i) {
            Enable(m_NameLabels[i], false);
            Enable(m_CodeLabels[i], false);
        }
    } else if (m_bHasData == 1) {
        Enable(m_nMode == 2 ? m_DetailInkButton : m_InkButton, true);
        for (int i = 0; i < m_nInks; ++i) {
            Enable(m_NameLabels[i], true);
            Enable(m_CodeLabels[i], true);
        }
    }
    return previous;
}

// Mode 2 swaps the plain ink button for the detail and cartridge-info buttons. In the other modes
// the notice stays for kinds 2 and 3 and is otherwise cleared and hidden.
bool CInkTankView::ShowWindow(bool show) {
    const bool previous = CStatusView::ShowWindow(show);
    const int command = show ? SW_SHOW : SW_HIDE;
    m_bHasData = show ? 1 : 0;
    for (const STM_INK_CONDITION_ID& row : m_conditions)
        if (HWND meter = GetDlgItem(m_hDlg, row.nMeterId)) ::ShowWindow(meter, command);
    if (m_nMode == 2) {
        Show(m_DetailInkButton, command);
        if (m_bCartInfoAllowed) Show(m_CartInfoButton, command);
        Show(m_Notice, SW_SHOWNORMAL);
        Show(m_InkButton, SW_HIDE);
    } else {
        Show(m_DetailInkButton, SW_HIDE);
        Show(m_CartInfoButton, SW_HIDE);
        if (m_nCsicKind == 2 || m_nCsicKind == 3) Show(m_Notice, SW_SHOWNORMAL);
        else ShowNonGenuineNotice(false);
        Show(m_InkButton, command);
    }
    for (int i = 0; i < m_nInks; ++i) {
        Show(m_NameLabels[i], command);
        Show(m_CodeLabels[i], command);
    }
    return previous;
}

void CInkTankView::GetSize(int32_t& width, int32_t& height) const {
    const RECT& r = m_nMode == 2 ? m_rcCompact : m_rcView;
    width = r.right - r.left;
    height = r.bottom - r.top;
}

// Controls are shifted by the difference to the last origin: from (10, 20) to (30, 20) is dx 20,
// dy 0, and repeating the call moves nothing. A control must therefore be moved once per call, and
// the origin stored last.
void CInkTankView::Move(int32_t x, int32_t y) {
    const int32_t dx = x - m_nOriginX, dy = y - m_nOriginY;
    const auto move = [&](HWND control) {
        if (control != nullptr) MoveControl(control, dx, dy);
    };
    for (const STM_INK_CONDITION_ID& row : m_conditions) {
        move(GetDlgItem(m_hDlg, row.nMeterId));
        // Code labels travel here by their row's id; moving m_CodeLabels as well would shift them
        // twice.
        move(GetDlgItem(m_hDlg, row.nSecondId));
    }
    move(m_InkButton.m_hWnd);
    move(m_Heading.m_hWnd);
    for (int i = 0; i < m_nInks; ++i) move(m_NameLabels[i].m_hWnd);
    move(m_DetailInkButton.m_hWnd);
    move(m_CartInfoButton.m_hWnd);
    move(m_Notice.m_hWnd);
    m_nOriginX = x;
    m_nOriginY = y;
}

#include "driver/ui/sheets/UserPaperDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>

#include "driver/ui/engine/CData.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/UserPaperValues.h"
#include "platform/handles.h"

namespace kv::driverui {

namespace {

constexpr int kUserDefinedText = 256;
constexpr int kCaption = 5600, kSaveDefaultName = 5601, kListFull = 5602, kOverwrite = 5603, kDeleteQuestion = 5604;
constexpr std::uint32_t kRollCaps = 0x400000 | 0x40000;
constexpr int kNameChars = 32;

std::wstring Wide(const std::u16string& s) { return std::wstring(s.begin(), s.end()); }
std::u16string U16(const std::wstring& s) { return std::u16string(s.begin(), s.end()); }

std::wstring ItemText(HWND window, int id) {
    wchar_t text[64] = {};
    GetDlgItemTextW(window, id, text, 64);
    return text;
}

}  // namespace

std::wstring CDlgUser::Load(int id) { return m_pState->resources ? m_pState->resources->LoadUiString(id) : std::wstring(); }

int CDlgUser::SavedCount() {
    std::uint32_t n = 0;
    return m_pState->settings->GetUserPaperCount(&n) ? static_cast<int>(n) : 0;
}

std::wstring CDlgUser::SavedName(int index) {
    char16_t name[65] = {};
    m_pState->settings->GetUserPaperName(static_cast<std::uint16_t>(index), name, 65);
    std::wstring text = Wide(name);
    if (text.size() > 32) text.resize(32);
    return text;
}

bool CDlgUser::SavedUsable(int index, std::uint32_t mask) {
    std::uint32_t sources = 0, flags = 0;
    CData& data = *m_pState->settings;
    data.GetUserPaperAvailability(static_cast<std::uint16_t>(index), &sources);
    data.GetUserPaperFlags3C(static_cast<std::uint16_t>(index), &flags);
    return (sources & mask) != 0 && (!m_bRollMode || (flags & 1));
}

// The current source's bit, and the bit of the first compatible source that is no roll.
std::uint32_t CDlgUser::UsableMask() {
    CData& data = *m_pState->settings;
    const int s = data.GetSourceIndex();
    if (s < 0 || s >= 16) return 0;
    std::uint32_t mask = 1u << (2 * s);
    for (std::uint16_t j = 0; j < data.SourceCount(); ++j)
        if (data.AreSourcesCompatible(static_cast<std::uint16_t>(s), j) && !data.HasSourceCapability(j, kRollCaps)) {
            mask |= data.GetSourcePaperMask(j);
            break;
        }
    return mask;
}

void CDlgUser::ReadRange() {
    std::int32_t minimum[2] = {}, maximum[2] = {};
    if (!m_pState->settings->GetUserPaperLimitsForUnit(minimum, maximum, m_nUnit)) return;
    for (int k = 0; k < 2; ++k) {
        m_min[k] = minimum[k];
        m_max[k] = maximum[k];
    }
}

void CDlgUser::OnInitHook() {
    if (!m_pState || !m_pState->settings) return;
    CData& data = *m_pState->settings;
    if (data.GetPaperSize() != 256) data.SetUserPaperUnit(data.IsMetricLocale() ? kUnitMetric : kUnitInch);
    m_nUnit = data.GetUserPaperUnitField() == kUnitInch ? kUnitInch : kUnitMetric;
    ReadRange();
    m_nWidth = static_cast<int>(data.GetUserPaperWidth());
    m_nLength = static_cast<int>(data.GetUserPaperHeight());
    if (m_nWidth < m_min[0] || m_nWidth > m_max[0] || m_nLength < m_min[1] || m_nLength > m_max[1]) {
        data.ResetUserPaperDefaults();
        m_nWidth = static_cast<int>(data.GetUserPaperWidth());
        m_nLength = static_cast<int>(data.GetUserPaperHeight());
    }
    HWND spin = GetDlgItem(m_hWnd, kLengthSpin);
    SendMessageW(spin, UDM_SETBUDDY, reinterpret_cast<WPARAM>(GetDlgItem(m_hWnd, kLength)), 0);
    const int s = data.GetSourceIndex();
    int roll = -1, other = -1;
    if (s >= 0) data.FindCompatibleSources(nullptr, &roll, &other, static_cast<std::uint16_t>(s));
    m_bRollMode = s >= 0 && (roll >= 0 || other >= 0) && data.IsRollSource(static_cast<std::uint16_t>(s));
    CheckDlgButton(m_hWnd, kRollBox, m_bRollMode ? BST_CHECKED : BST_UNCHECKED);
    CheckRadioButton(m_hWnd, kMetric, kInch, m_nUnit == kUnitMetric ? kMetric : kInch);
    FillWidthList();
    ReadAndClamp();
    ShowSize();
    FillList();
    SelectEntry(0);
    m_bDeleteAllowed = false;
    Refresh();
}

void CDlgUser::FillWidthList() {
    CData& data = *m_pState->settings;
    HWND list = GetDlgItem(m_hWnd, kWidthList);
    const LRESULT previous = std::max<LRESULT>(SendMessageW(list, CB_GETCURSEL, 0, 0), 0);
    SendMessageW(list, CB_RESETCONTENT, 0, 0);
    modeldata::Text path, value;
    if (data.GetDriverInfoFilePath(path)) data.Host().ReadProfileString(path, u"ZULPaperInfo", u"UserDefineWidth", value);
    std::uint32_t papers = 0;
    data.GetPaperCount(&papers);
    m_widths = ParseUserDefineWidths(Wide(value), m_nUnit, m_min[0], m_max[0], papers);
    for (std::size_t i = 0; i < m_widths.size(); ++i) {
        const std::wstring text = FormatDisplaySize(m_widths[i], m_nUnit);
        if (SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str())) != CB_ERR) continue;
        const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
        SendMessageW(list, CB_SETITEMDATA, at, static_cast<LPARAM>(i));
    }
    SendMessageW(list, CB_SETCURSEL, previous, 0);
}

void CDlgUser::ShowWidth() {
    HWND list = GetDlgItem(m_hWnd, kWidthList);
    for (int delta : {0, -1, 1}) {
        const std::wstring text = FormatDisplaySize(m_nWidth + delta, m_nUnit);
        const LRESULT at = SendMessageW(list, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str()));
        if (at != CB_ERR) {
            SendMessageW(list, CB_SETCURSEL, at, 0);
            return;
        }
    }
    SendMessageW(list, CB_SETCURSEL, 0, 0);
}

void CDlgUser::ReadAndClamp() {
    const std::wstring width = ItemText(m_hWnd, kWidthEdit), length = ItemText(m_hWnd, kLength);
    if (IsNumericSizeText(width)) m_nWidth = ParseDisplaySize(width, m_nUnit);
    if (IsNumericSizeText(length)) m_nLength = ParseDisplaySize(length, m_nUnit);
    m_nWidth = std::clamp(m_nWidth, m_min[0], std::max(m_min[0], m_max[0]));
    m_nLength = std::clamp(m_nLength, m_min[1], std::max(m_min[1], m_max[1]));
    StoreSize();
}

void CDlgUser::StoreSize() {
    m_pState->settings->SetUserPaperSize(m_nWidth, m_nLength);
    SendDlgItemMessageW(m_hWnd, kLengthSpin, UDM_SETRANGE32, m_min[1], m_max[1]);
    SendDlgItemMessageW(m_hWnd, kLengthSpin, UDM_SETPOS32, 0, m_nLength);
}

void CDlgUser::ShowSize() {
    m_bUpdating = true;
    SetDlgItemTextW(m_hWnd, kWidthEdit, FormatDisplaySize(m_nWidth, m_nUnit).c_str());
    SetDlgItemTextW(m_hWnd, kLength, FormatDisplaySize(m_nLength, m_nUnit).c_str());
    m_bUpdating = false;
    const std::wstring low = FormatDisplaySize(m_min[1], m_nUnit), high = FormatDisplaySize(m_max[1], m_nUnit);
    wchar_t range[64] = {};
    std::swprintf(range, 64, L"(%5ls - %5ls)", low.c_str(), high.c_str());
    SetDlgItemTextW(m_hWnd, kLengthRange, range);
    SendDlgItemMessageW(m_hWnd, kLength, EM_LIMITTEXT, high.size(), 0);
    ShowWidth();
}

void CDlgUser::FillList() {
    HWND list = GetDlgItem(m_hWnd, kList);
    SendMessageW(list, LB_RESETCONTENT, 0, 0);
    const std::wstring user = Load(kUserDefinedText);
    SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(user.c_str()));
    SendMessageW(list, LB_SETITEMDATA, 0, kUserDefinedData);
    for (int i = 0; i < SavedCount(); ++i) {
        const std::wstring name = SavedName(i);
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
        SendMessageW(list, LB_SETITEMDATA, at, i);
    }
}

void CDlgUser::SelectEntry(int position) {
    HWND list = GetDlgItem(m_hWnd, kList);
    if (position > 0 && !SavedUsable(position - 1, UsableMask())) position = m_nAccepted;  // refused: back to the last
    m_nPosition = m_nAccepted = position;
    SendMessageW(list, LB_SETCURSEL, position, 0);
    m_nItemData = static_cast<int>(SendMessageW(list, LB_GETITEMDATA, position, 0));
    m_bUpdating = true;
    if (position == 0) {
        m_name = Load(kUserDefinedText);
        CData& data = *m_pState->settings;
        m_nWidth = static_cast<int>(data.GetUserPaperWidth());
        m_nLength = static_cast<int>(data.GetUserPaperHeight());
        m_bDeleteAllowed = false;
        m_bOkAllowed = false;
    } else {
        const auto u = static_cast<std::uint16_t>(position - 1);
        CData& data = *m_pState->settings;
        std::int32_t size[2] = {}, unit = 1;
        data.GetUserPaperExtentRaw(u, size, sizeof size);
        data.GetUserPaperUnit(u, &unit);
        const int recordUnit = unit == 1 ? kUnitMetric : kUnitInch;
        if (recordUnit != m_nUnit) {
            m_nUnit = recordUnit;
            data.SetUserPaperUnit(m_nUnit);
            CheckRadioButton(m_hWnd, kMetric, kInch, m_nUnit == kUnitMetric ? kMetric : kInch);
            ReadRange();
            FillWidthList();
        }
        m_nWidth = size[0];
        m_nLength = size[1];
        m_name = SavedName(u);
        m_bOkAllowed = m_bDeleteAllowed = true;
    }
    SetDlgItemTextW(m_hWnd, kName, m_name.c_str());
    m_bUpdating = false;
    m_bModified = false;
    StoreSize();
    ShowSize();
}

void CDlgUser::OnNameChange() {
    std::wstring name = ItemText(m_hWnd, kName);
    if (static_cast<int>(name.size()) >= kNameChars) {
        name.resize(kNameChars - 1);
        if (!name.empty() && IS_HIGH_SURROGATE(name.back())) name.pop_back();
        m_bUpdating = true;
        SetDlgItemTextW(m_hWnd, kName, name.c_str());
        SendDlgItemMessageW(m_hWnd, kName, EM_SETSEL, name.size(), name.size());
        m_bUpdating = false;
    }
    m_name = name;
    SendDlgItemMessageW(m_hWnd, kList, LB_SETCURSEL, static_cast<WPARAM>(-1), 0);
    m_bNameAcceptable = false;
    if (name.empty()) {
        m_bOkAllowed = m_bModified = m_bDeleteAllowed = false;
        return;
    }
    if (name.find_first_not_of(L" \t") == std::wstring::npos) {
        m_bModified = m_bDeleteAllowed = false;
        return;
    }
    std::wstring trimmed = name;
    trimmed.erase(trimmed.find_last_not_of(L' ') + 1);
    CData& data = *m_pState->settings;
    std::uint32_t papers = 0;
    data.GetPaperCount(&papers);
    for (std::uint16_t p = 0; p < papers; ++p) {
        std::int32_t id = 0;
        if (data.GetPaperId(p, &id) && Load(id) == trimmed) {
            m_bModified = m_bOkAllowed = m_bDeleteAllowed = false;  // a standard paper's name
            return;
        }
    }
    m_bOkAllowed = false;
    m_bDeleteAllowed = false;
    for (int i = 0; i < SavedCount(); ++i)
        if (SavedName(i) == trimmed) {
            SelectEntry(i + 1);
            m_bOkAllowed = m_nPosition == i + 1;
            m_bDeleteAllowed = true;
            m_bUpdating = true;
            SetDlgItemTextW(m_hWnd, kName, name.c_str());
            m_bUpdating = false;
            break;
        }
    m_name = name;
    m_bNameAcceptable = true;
    m_bModified = true;
}

void CDlgUser::OnUnit(int unit) {
    if (unit == m_nUnit) return;
    const int width = unit == kUnitMetric ? (m_nWidth * 254 + 50) / 100 : (m_nWidth * 100 + 127) / 254;
    m_nLength = unit == kUnitMetric ? (m_nLength * 254 + 50) / 100 : (m_nLength * 100 + 127) / 254;
    m_nUnit = unit;
    if (unit != m_pState->settings->GetUserPaperUnitField()) m_pState->settings->SetUserPaperUnit(unit);
    ReadRange();
    FillWidthList();
    m_nWidth = width;
    ShowWidth();
    HWND list = GetDlgItem(m_hWnd, kWidthList);
    wchar_t text[64] = {};
    const LRESULT at = SendMessageW(list, CB_GETCURSEL, 0, 0);
    if (at != CB_ERR && SendMessageW(list, CB_GETLBTEXT, at, reinterpret_cast<LPARAM>(text)) != CB_ERR && IsNumericSizeText(text))
        m_nWidth = ParseDisplaySize(text, m_nUnit);
    m_nWidth = std::clamp(m_nWidth, m_min[0], std::max(m_min[0], m_max[0]));
    m_nLength = std::clamp(m_nLength, m_min[1], std::max(m_min[1], m_max[1]));
    StoreSize();
    ShowSize();
    m_bModified = true;
}

int CDlgUser::Message(int id, UINT style, int number) {
    std::wstring text = Load(id);
    if (number >= 0) {
        wchar_t buffer[520] = {};
        std::swprintf(buffer, 520, text.c_str(), number);
        text = buffer;
    }
    return CDlgItemBase(m_hWnd, m_pState).MessageBox(text.c_str(), Load(kCaption).c_str(), style);
}

void CDlgUser::OnSave() {
    CData& data = *m_pState->settings;
    ReadAndClamp();
    if (m_name == Load(kUserDefinedText)) {
        Message(kSaveDefaultName, MB_OK);
        return;
    }
    int existing = -1;
    for (int i = 0; i < SavedCount(); ++i)
        if (SavedName(i) == m_name) existing = i;
    if (existing >= 0) {
        if (Message(kOverwrite, MB_OKCANCEL) != IDOK) return;
    } else {
        std::uint32_t maximum = 0;
        data.GetMaxUserPapers(&maximum);
        if (static_cast<std::uint32_t>(SavedCount()) >= maximum) {
            Message(kListFull, MB_OK, static_cast<int>(maximum));
            return;
        }
    }
    // The source the paper is for: the roll (the current one, or the one standing in for it).
    std::uint32_t sources = 0;
    const int s = data.GetSourceIndex();
    int roll = -1, other = -1;
    if (s >= 0) data.FindCompatibleSources(nullptr, &roll, &other, static_cast<std::uint16_t>(s));
    if (s >= 0 && (roll >= 0 || other >= 0)) {
        const int r = data.IsRollSource(static_cast<std::uint16_t>(s)) ? s : data.FindAlternativeSource(static_cast<std::uint16_t>(s));
        if (r >= 0 && r < 16) sources = 1u << (2 * r);
    }
    modeldata::UserPaperRequest paper;
    paper.name = U16(m_name);
    paper.unit = static_cast<std::int16_t>(m_nUnit == kUnitMetric ? 1 : 2);
    paper.width = static_cast<std::uint32_t>(m_nWidth);
    paper.height = static_cast<std::uint32_t>(m_nLength);
    if (data.AddUserPaper(paper, 1, true, sources) != 1) return;  // refused by the file: the list stays
    int index = existing;
    if (existing >= 0) {
        std::int32_t code = 0;
        if (data.GetUserPaperCode(static_cast<std::uint16_t>(existing), &code)) data.SyncUserPaperSelection(code);
    } else {
        index = SavedCount() - 1;
        HWND list = GetDlgItem(m_hWnd, kList);
        const LRESULT at = SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(SavedName(index).c_str()));
        SendMessageW(list, LB_SETITEMDATA, at, index);
    }
    m_nPosition = m_nAccepted = index + 1;
    m_nItemData = index;
    SendDlgItemMessageW(m_hWnd, kList, LB_SETCURSEL, m_nPosition, 0);
    m_bModified = false;
    m_bDeleteAllowed = m_bOkAllowed = true;
    SetFocus(GetDlgItem(m_hWnd, kList));
}

void CDlgUser::OnDelete() {
    int existing = -1;
    for (int i = 0; i < SavedCount(); ++i)
        if (SavedName(i) == m_name) existing = i;
    if (existing < 0 || Message(kDeleteQuestion, MB_OKCANCEL) != IDOK) return;
    CData& data = *m_pState->settings;
    std::int32_t code = 0;
    if (!data.GetUserPaperCode(static_cast<std::uint16_t>(existing), &code)) return;
    data.DeleteUserPaper(code);
    FillList();
    SelectEntry(0);
    m_bModified = m_bDeleteAllowed = m_bOkAllowed = false;
    SetFocus(GetDlgItem(m_hWnd, kList));
}

void CDlgUser::Refresh() {
    const bool userDefined = m_name == Load(kUserDefinedText);
    EnableWindow(GetDlgItem(m_hWnd, kSave), !userDefined && m_bModified && m_bNameAcceptable);
    EnableWindow(GetDlgItem(m_hWnd, kDelete), !userDefined && m_bDeleteAllowed);
    EnableWindow(GetDlgItem(m_hWnd, kOk), !userDefined && m_bOkAllowed);
    bool missingRoll = false;
    for (int i = 0; i < SavedCount() && m_bRollMode; ++i) {
        std::uint32_t flags = 0;
        m_pState->settings->GetUserPaperFlags3C(static_cast<std::uint16_t>(i), &flags);
        if (!(flags & 1)) missingRoll = true;
    }
    ShowWindow(GetDlgItem(m_hWnd, kRollNote), m_bRollMode && missingRoll ? SW_SHOW : SW_HIDE);
    InvalidateRect(GetDlgItem(m_hWnd, kList), nullptr, TRUE);
}

void CDlgUser::OnCommand(WORD id, WORD code) {
    if (!m_pState || !m_pState->settings) return;
    HideBalloon();
    switch (id) {
        case kList:
            if (code != LBN_SELCHANGE) return;
            SelectEntry(static_cast<int>(SendDlgItemMessageW(m_hWnd, kList, LB_GETCURSEL, 0, 0)));
            break;
        case kName:
            if (code != EN_CHANGE || m_bUpdating) return;
            OnNameChange();
            break;
        case kWidthList:
            if (code != CBN_SELCHANGE) return;
            {
                wchar_t text[64] = {};
                HWND list = GetDlgItem(m_hWnd, kWidthList);
                SendMessageW(list, CB_GETLBTEXT, SendMessageW(list, CB_GETCURSEL, 0, 0), reinterpret_cast<LPARAM>(text));
                m_bUpdating = true;
                SetDlgItemTextW(m_hWnd, kWidthEdit, text);
                m_bUpdating = false;
                ReadAndClamp();
                ShowSize();
                m_bModified = true;
                if (m_nPosition > 0) m_bOkAllowed = false;
            }
            break;
        case kLength:
            if (m_bUpdating) return;
            if (code == EN_CHANGE) {
                bool removed = false;
                const std::wstring text = ItemText(m_hWnd, kLength), kept = FilterSizeText(text, L'.', &removed);
                if (removed) {
                    m_bUpdating = true;
                    SetDlgItemTextW(m_hWnd, kLength, kept.c_str());
                    SendDlgItemMessageW(m_hWnd, kLength, EM_SETSEL, kept.size(), kept.size());
                    m_bUpdating = false;
                }
                if (m_nPosition > 0) m_bOkAllowed = false;
                m_bModified = true;
            } else if (code == EN_KILLFOCUS) {
                ReadAndClamp();
                ShowSize();
                m_bModified = true;
            } else {
                return;
            }
            break;
        case kMetric:
        case kInch:
            if (code != BN_CLICKED) return;
            OnUnit(id == kMetric ? kUnitMetric : kUnitInch);
            break;
        case kSave:
            OnSave();
            break;
        case kDelete:
            OnDelete();
            break;
        case IDOK:
        case kOk:
            if (!IsWindowEnabled(GetDlgItem(m_hWnd, kOk))) return;
            EndWith(m_nPosition);
            return;
        case IDCANCEL:
        case kCancel: {
            // The model's custom-size entry takes the custom size, in 1/360 inch.
            CData& data = *m_pState->settings;
            const std::int64_t w = data.GetUserPaperWidth(), h = data.GetUserPaperHeight();
            const bool metric = data.GetUserPaperUnitField() != kUnitInch;
            std::int32_t size[2] = {static_cast<std::int32_t>(metric ? (w * 360 + 127) / 254 : (w * 360 + 50) / 100),
                                    static_cast<std::int32_t>(metric ? (h * 360 + 127) / 254 : (h * 360 + 50) / 100)};
            const int custom = data.FindModelPaperByCode(256);
            if (custom >= 0) data.SetPaperDimensions(static_cast<std::uint16_t>(custom), size, sizeof size);
            CancelWith(-1);
            data.SetPaperSize(256);
            return;
        }
        case kHelp:
            OnHelp();
            return;
        default:
            return;
    }
    Refresh();
}

bool CDlgUser::OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR& result) {
    if (!m_pState || !m_pState->settings) return false;
    if (message == WM_VSCROLL && reinterpret_cast<HWND>(lParam) == GetDlgItem(m_hWnd, kLengthSpin)) {
        const int position = static_cast<int>(SendDlgItemMessageW(m_hWnd, kLengthSpin, UDM_GETPOS32, 0, 0));
        const std::wstring typed = ItemText(m_hWnd, kLength);
        const int base = IsNumericSizeText(typed) ? ParseDisplaySize(typed, m_nUnit) : m_nLength;
        m_nLength = std::clamp(base + (position - m_nLength), m_min[1], std::max(m_min[1], m_max[1]));
        StoreSize();
        ShowSize();
        m_bModified = true;
        Refresh();
        result = 0;
        return true;
    }
    if (message == WM_MEASUREITEM) {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != static_cast<UINT>(kList)) return false;
        TEXTMETRICW metrics{};
        {
            const auto dc = platform::UniqueWindowDC::Get(m_hWnd);
            const platform::SelectedObject font(dc.get(), reinterpret_cast<HGDIOBJ>(SendMessageW(m_hWnd, WM_GETFONT, 0, 0)));
            GetTextMetricsW(dc.get(), &metrics);
        }
        item->itemHeight = static_cast<UINT>(metrics.tmHeight);
        result = TRUE;
        return true;
    }
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != static_cast<UINT>(kList) || item->itemID == static_cast<UINT>(-1)) return false;
        const int position = static_cast<int>(item->itemID);
        const bool grayed = position > 0 && !SavedUsable(position - 1, UsableMask());
        const bool selected = !grayed && (item->itemState & ODS_SELECTED);
        FillRect(item->hDC, &item->rcItem, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
        SetBkMode(item->hDC, TRANSPARENT);
        SetTextColor(item->hDC, grayed ? RGB(210, 210, 210) : GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
        wchar_t text[80] = {};
        SendMessageW(item->hwndItem, LB_GETTEXT, item->itemID, reinterpret_cast<LPARAM>(text));
        RECT r = item->rcItem;
        r.left += (LOWORD(GetDialogBaseUnits()) / 4) * 2;
        DrawTextW(item->hDC, text, -1, &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        if (position == 0) {
            LOGBRUSH brush{BS_SOLID, GetSysColor(COLOR_GRAYTEXT), 0};
            const platform::UniquePen pen(ExtCreatePen(PS_COSMETIC | PS_ALTERNATE, 1, &brush, 0, nullptr));
            const platform::SelectedObject selected(item->hDC, pen.get());
            MoveToEx(item->hDC, item->rcItem.left, item->rcItem.bottom - 1, nullptr);
            LineTo(item->hDC, item->rcItem.right, item->rcItem.bottom - 1);
        }
        result = TRUE;
        return true;
    }
    return false;
}

INT_PTR CALLBACK UserPaperDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ComDialogProc<CDlgUser>(window, message, wParam, lParam);
}

}  // namespace kv::driverui

/*
 * Drives the print-quality level dialog on the live settings: opening it sizes the track bar to
 * the model's level count and marks which levels the current media and colour mode offer.
 * Track-bar messages pass through OnMessage to OnScroll, which lets ResolveSliderStep pick a
 * position and hands a new, offered level to ApplyLevel. ApplyLevel moves the paper source first
 * when the current one conflicts with the level. Levels count from 1 and positions from 0, so
 * position p stands for level p + 1. The level in force is not stored here but read back from the
 * settings.
 */
#include "driver/ui/sheets/QualityLevelDialog.h"

#include <commctrl.h>

#include <algorithm>
#include <cwchar>

#include "driver/ui/engine/CData.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/PaperOptionDialogs.h"
#include "driver/ui/sheets/PaperSizeValues.h"
#include "driver/ui/sheets/QualityLevels.h"

namespace kv::driverui {

namespace {

constexpr int kQualityNameBase = 1400;  // kSourceNameBase: PaperSizeValues.h
constexpr int kAskSourceChange = 2289, kAskSourceChangeTail = 2290;
constexpr int kSourceReplaced = 2270, kBorderlessOff = 2273, kBorderlessExpanding = 2977, kBorderlessPlain = 2978;
constexpr std::uint32_t kFlagAsk = 0x2000;
constexpr std::uint32_t kSourceExpanding = 0x400000, kSourceBorderless = 0x40000;

// The quality word of a media-quality entry's colour-mode block: the entry's quality level.
bool EntryLevel(CData& data, std::uint16_t entry, int colorMode, std::uint32_t& level) {
    // The mode is not the suffix of the getter: mode 1 reads _0, mode 2 reads _2, and mode 0 or an
    // unexpected mode reads _1.
    switch (colorMode) {
        case 1: return data.GetMediaModeWord3C_0(entry, &level) != 0;
        case 2: return data.GetMediaModeWord3C_2(entry, &level) != 0;
        default: return data.GetMediaModeWord3C_1(entry, &level) != 0;
    }
}

}  // namespace

// Derived anew on each call, so it follows every change to the settings. The 0 for "no level"
// matches no position, as positions start at level 1.
int CDlgDetailRes::CurrentLevel() {
    if (!m_pState || !m_pState->settings) return 0;
    CData& data = *m_pState->settings;
    std::uint32_t level = 0;
    return EntryLevel(data, data.GetCurrentMediaIndex(), data.GetColorMode(), level) ? static_cast<int>(level) : 0;
}

// m_pState and its settings must have been checked by the caller; missing resources or an
// unreadable level give an empty name.
std::wstring CDlgDetailRes::QualityName(std::uint16_t entry, int colorMode) {
    std::uint32_t level = 0;
    if (!m_pState->resources || !EntryLevel(*m_pState->settings, entry, colorMode, level)) return {};
    std::wstring name = m_pState->resources->LoadUiString(kQualityNameBase + static_cast<int>(level));
    if (name.size() > 260) name.resize(260);
    return name;
}

bool CDlgDetailRes::BuildLevels() {
    if (m_nLevelCount <= 0) return false;
    CData& data = *m_pState->settings;
    // Every level starts as not offered, so a rebuild leaves no mark from an earlier media or
    // colour mode.
    m_levels.assign(static_cast<std::size_t>(m_nLevelCount), Level{});
    for (int p = 0; p < m_nLevelCount; ++p) m_levels[p].label = QualityLevelLabel(p);
    const std::uint32_t media = data.GetCurrentMediaId();
    // Called without an array first, to learn the count; the second call below fills the list.
    const int count = data.GetQualityListForMedia(media, data.GetColorMode(), nullptr);
    std::uint32_t records = 0;
    data.GetMediaCount(&records);
    // Sized for the larger of the two counts plus one, with a negative count taken as 0: 12 media
    // records and 3 levels give 13 slots.
    std::vector<std::uint32_t> offered(std::max<std::size_t>(records, static_cast<std::size_t>(std::max(count, 0))) + 1, 0);
    const int n = count > 0 ? data.GetQualityListForMedia(media, data.GetColorMode(), offered.data()) : 0;
    for (int k = 0; k < n && k < static_cast<int>(offered.size()); ++k) {
        const int level = static_cast<int>(offered[k]);
        // With five levels, an offered 5 marks index 4, while 0 or 6 is ignored rather than
        // written outside the table.
        if (level >= 1 && level <= m_nLevelCount) m_levels[level - 1].available = true;
    }
    return true;
}

void CDlgDetailRes::OnInitHook() {
    if (!m_pState || !m_pState->settings) return;
    CData& data = *m_pState->settings;
    std::uint32_t count = 0;
    // The model's number of quality levels: one byte of the model header (0 without model data).
    m_nLevelCount = data.GetModelByte4E(&count) ? static_cast<int>(count) : 0;
    HWND slider = GetDlgItem(m_hWnd, kSlider);
    // One stop per level: five levels give 0 to 4. Without levels the range is 0 to 0, as an upper
    // end of -1 would turn into 65535 in the 16-bit half.
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, m_nLevelCount > 0 ? m_nLevelCount - 1 : 0));
    SendMessageW(slider, TBM_SETPAGESIZE, 0, 1);
    if (BuildLevels())
        for (const Level& level : m_levels)
            if (level.label && !level.available) EnableWindow(GetDlgItem(m_hWnd, level.label), FALSE);
    // The template labels five positions; a label beyond the model's levels names none.
    for (int p = std::max(m_nLevelCount, 0); QualityLevelLabel(p) != 0; ++p) ShowWindow(GetDlgItem(m_hWnd, QualityLevelLabel(p)), SW_HIDE);
    // Must follow the range message, because the track bar clamps a position to the range it has
    // at that moment.
    RefreshSlider();
    RefreshOption();
}

void CDlgDetailRes::RefreshSlider() {
    CData& data = *m_pState->settings;
    // Level 3 goes to position 2. With no level the position is -1, which the track bar clamps to
    // its lowest stop.
    SendMessageW(GetDlgItem(m_hWnd, kSlider), TBM_SETPOS, TRUE, CurrentLevel() - 1);
    SetDlgItemTextW(m_hWnd, kLevelText, QualityName(data.GetCurrentMediaIndex(), data.GetColorMode()).c_str());
}

void CDlgDetailRes::RefreshOption() {
    CData& data = *m_pState->settings;
    CData::MediaColorOptions options{};
    if (data.GetMediaColorOptions(&options)) {
        // A state other than 0 to 3, or options that cannot be read, leaves the box enabled or
        // disabled as it was.
        const int state = options.word[2];
        if (state == 0 || state == 3) EnableWindow(GetDlgItem(m_hWnd, kOption), TRUE);
        else if (state == 1 || state == 2) EnableWindow(GetDlgItem(m_hWnd, kOption), FALSE);
    }
    CheckDlgButton(m_hWnd, kOption, data.TestBits(CData::Bits::QualityFlags, 0x4) ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgDetailRes::RefreshAndNotify() {
    RefreshSlider();
    RefreshOption();
    NotifySheetChanged(m_pState);
}

int CDlgDetailRes::OnScroll(int code, int thumb) {
    if (m_levels.empty() && !BuildLevels()) return 0;
    std::vector<bool> available;
    for (const Level& level : m_levels) available.push_back(level.available);
    HWND slider = GetDlgItem(m_hWnd, kSlider);
    // The track bar has already moved when it notifies, so this is where the key or click landed,
    // not where it started.
    const int position = static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
    const SliderStep step = ResolveSliderStep(available, code, thumb, position);
    if (step.moveTrack) SendMessageW(slider, TBM_SETPOS, TRUE, step.position);
    const int p = step.position;
    // Leaving out the current level keeps repeated drag notifications from applying it again and
    // from repeating ApplyLevel's message. The bounds tests must precede the lookup in available.
    if (p + 1 != CurrentLevel() && p >= 0 && p < static_cast<int>(available.size()) && available[p] && m_pState->settings)
        ApplyLevel(p + 1);
    // Answers 1 even when nothing was applied: the caller then refreshes, which returns the track
    // bar to the level in force after a stop on a level not offered or a cancelled change.
    return 1;
}

void CDlgDetailRes::ApplyLevel(int level) {
    CData& data = *m_pState->settings;
    // Kept, like the current source further down, for putting things back when the user cancels;
    // both must be read before anything is applied.
    const int previous = CurrentLevel();
    const auto media = static_cast<std::int32_t>(data.GetCurrentMediaId());
    const int colour = data.GetColorMode();
    auto apply = [&](int l) { data.ResolveMediaQuality(media, 0, l, colour, -1, -1, nullptr); };
    std::uint16_t entry = 0;
    // Finds the media-quality entry of the wanted level, which the conflict query, the flag test
    // and the message text all use.
    data.ResolveMediaQuality(media, 0, level, colour, -1, -1, &entry);
    SelectionRequest query{};
    query.flags = 0x20;
    query.media = entry;
    if (!(data.GetConflicts(query) & kConflictQuality)) {
        apply(level);
        return;
    }
    // The paper source must change: the media's recommended source, or for a roll the first
    // compatible source that is neither borderless kind when that one can print the level.
    const int current = data.GetSourceIndex();
    int chosen = data.GetDefaultSourceIndex();
    bool alternative = false;
    if (current >= 0 && data.IsRollSource(static_cast<std::uint16_t>(current))) {
        // Starts as the current source, so when the loop finds no match the second query simply
        // asks about the roll the user already has.
        int candidate = current;
        for (std::uint16_t i = 0; i < data.SourceCount(); ++i)
            if (data.AreSourcesCompatible(static_cast<std::uint16_t>(current), i) &&
                !data.HasSourceCapability(i, kSourceExpanding) && !data.HasSourceCapability(i, kSourceBorderless)) {
                candidate = i;
                break;
            }
        SelectionRequest withSource = query;
        withSource.flags = 0x20 | kRequestSource;
        withSource.source = static_cast<std::uint16_t>(candidate);
        if (!(data.GetConflicts(withSource) & kConflictQuality)) {
            chosen = candidate;
            alternative = true;
        }
    }
    // Source before level, since the level conflicts with the old source. Both are in the settings
    // before a message appears, so a cancel has to undo them.
    data.SetSourceIndex(chosen, 1);
    apply(level);
    CDlgItemBase base(m_hWnd, m_pState);
    const std::wstring caption = [&] {
        const char16_t* name = data.GetPrinterName();
        std::wstring s;
        for (; name && *name; ++name) s.push_back(static_cast<wchar_t>(*name));
        return s;
    }();
    const auto load = [&](int id) { return m_pState->resources ? m_pState->resources->LoadUiString(id) : std::wstring(); };
    if (data.HasMediaFlag(entry, kFlagAsk)) {
        const std::wstring text = load(kAskSourceChange) + load(kAskSourceChangeTail);
        if (base.ShowMessage(text.c_str(), text.size(), caption.c_str(), caption.size(), 7) == IDCANCEL) {
            // The same order as above: the old source returns first, then the level that was in
            // force with it.
            data.SetSourceIndex(current, 1);
            apply(previous);
        }
        return;
    }
    const std::wstring quality = QualityName(entry, colour);
    std::wstring text;
    if (alternative) {
        // Tests the source being left, not the chosen one, because the text names the borderless
        // kind that is given up.
        const int borderless = data.HasSourceCapability(static_cast<std::uint16_t>(current), kSourceExpanding)
                                   ? kBorderlessExpanding
                                   : data.HasSourceCapability(static_cast<std::uint16_t>(current), kSourceBorderless) ? kBorderlessPlain : 0;
        const std::wstring name = borderless ? load(borderless) : std::wstring();
        text = FillPlaceholders(load(kBorderlessOff), {quality, name, name});
    } else {
        std::int32_t number = 0;
        data.GetSourceNameNumber(static_cast<std::uint16_t>(chosen), &number);
        const std::wstring source = load(kSourceNameBase + number);
        text = FillPlaceholders(load(kSourceReplaced), {quality, source});
    }
    base.ShowMessage(text.c_str(), text.size(), caption.c_str(), caption.size(), 3);
}

// Nothing is written here, as each change went into the live settings when it was made.
void CDlgDetailRes::OnOK() { EndWith(IDOK); }

void CDlgDetailRes::OnCommand(WORD id, WORD) {
    if (!m_pState) return;
    HideBalloon();
    switch (id) {
        // Esc and Enter arrive as IDCANCEL and IDOK, so these share the path of the template's own
        // buttons.
        case IDCANCEL:
        case kCancel:
            OnCancel();
            break;
        case kOption:
            if (!m_pState->settings) return;
            m_pState->settings->SetSettingItem(15, IsDlgButtonChecked(m_hWnd, kOption) == BST_CHECKED ? 1 : 0);
            SheetSettings::MarkSettingsEdited(*m_pState->settings);
            RefreshAndNotify();
            break;
        case IDOK:
        case kOk:
            OnOK();
            break;
        case kHelp:
            OnHelp();
            break;
        default:
            break;
    }
}

bool CDlgDetailRes::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    if (!m_pState || !m_pState->settings) return false;
    if (message == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == GetDlgItem(m_hWnd, kSlider)) {
        // The high word carries a position for the thumb codes only, which is why OnScroll reads
        // the track bar for the others.
        if (OnScroll(LOWORD(wParam), static_cast<short>(HIWORD(wParam)))) RefreshAndNotify();
        result = 0;
        return true;
    }
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != static_cast<UINT>(kPicture)) return false;
        // A focus-only redraw paints nothing but is still answered as handled.
        if (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
            FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
            CDlgItemBase(m_hWnd, m_pState).DrawCenteredBitmap(item, kPicture, kPictureBitmap);
        }
        result = TRUE;
        return true;
    }
    return false;
}

INT_PTR CALLBACK DetailResDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ComDialogProc<CDlgDetailRes>(window, message, wParam, lParam);
}

}  // namespace kv::driverui

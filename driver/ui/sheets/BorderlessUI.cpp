/*
 * Keeps the borderless controls of a dialog in step with the settings in CData. Borderless
 * printing has no flag of its own here: the box is ticked when the current paper source has a
 * borderless capability, and toggling it selects another source. Refresh rewrites the controls
 * from the settings, while OnCommand and OnTrackEnd store what the user chose. The check box and
 * the method list end in another Refresh, because each decides which other controls are shown or
 * enabled.
 */
#include "driver/ui/sheets/BorderlessUI.h"

#include <commctrl.h>


#include "driver/ui/engine/CData.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/PaperOptionDialogs.h"
#include "driver/ui/sheets/PaperSizeList.h"
#include "driver/ui/sheets/PaperSizeValues.h"
#include "driver/ui/sheets/SheetState.h"

namespace kv::driverui {

namespace {
constexpr std::uint32_t kRollCaps = kSourceExpandingBorderless | kSourcePlainBorderless;
constexpr std::uint32_t kModelBorderless = 0x800000;      // the model's own borderless switch (capability word A)
constexpr std::uint32_t kModelAmountLevels = 0x8000;      // the expansion amount follows the settings
constexpr std::uint32_t kMediaNoMonochromeBorderless = 0x10000;
constexpr std::uint32_t kExtendedLayoutBits = 0x2 | 0x8;  // flag word F
constexpr int kBorderlessText = 2205, kBorderlessPlainText = 2206;
constexpr int kAutoExpand = 17302, kRetainSize = 17303, kExpansionNote = 17304;
constexpr int kReduceEnlargeQuestion = 2274;
constexpr int kAmountMax = 2;
constexpr int kDuplexUnitBuiltIn = 3;
}  // namespace

bool HasBorderlessVariant(CData& data, int source) {
    // A negative index means no source and has to be turned away before the cast, which would make
    // 65535 of -1.
    if (source < 0) return false;
    const auto s = static_cast<std::uint16_t>(source);
    if (data.HasSourceCapability(s, kRollCaps)) return true;
    // The source's own capability did not answer, so one compatible source that has it is enough.
    for (std::uint16_t i = 0; i < data.SourceCount(); ++i)
        if (data.AreSourcesCompatible(s, i) && data.HasSourceCapability(i, kRollCaps)) return true;
    return false;
}

// The controls are filled at once, so they must exist in the dialog by now; ShowControl skips
// those it cannot find.
CBorderlessUI::CBorderlessUI(HWND dialog, CSheetState* state) : m_base(dialog, state) { Refresh(); }

std::wstring CBorderlessUI::Load(int id) { return m_base.resources ? m_base.resources->LoadUiString(id) : std::wstring(); }

bool CBorderlessUI::IsBorderlessSource(int source) {
    return source >= 0 && m_base.settings->HasSourceCapability(static_cast<std::uint16_t>(source), kRollCaps);
}

bool CBorderlessUI::IsBorderlessPaper() {
    CData& data = *m_base.settings;
    const int current = data.GetSourceIndex();
    // A tray source answers false whatever the paper is, so the paper cannot make
    // IsBorderlessAvailable fail for it.
    if (current >= 0 && data.HasSourceCapability(static_cast<std::uint16_t>(current), kSourceTray)) return false;
    const int kind = GetRollCutKindAt(data, data.GetPaperListPosition());
    return kind == 0 || kind == 3;
}

bool CBorderlessUI::IsBorderlessAvailable() {
    if (!m_base.settings) return false;
    CData& data = *m_base.settings;
    if (!HasBorderlessVariant(data, data.GetSourceIndex())) return false;
    // A true IsBorderlessPaper counts against the group. Without kModelBorderless, a source that
    // is not a tray and a paper of cut kind 0 or 3 make the whole group disappear.
    return data.HasCapability(kModelBorderless) || !IsBorderlessPaper();
}

bool CBorderlessUI::IsBorderlessLocked() {
    // The settings must be present: unlike IsBorderlessAvailable, this does not check for them.
    CData& data = *m_base.settings;
    // Two-sided printing held on a built-in duplex unit (borderless pages print one-sided).
    if ((data.HasDuplexKind(2) || data.HasDuplexKind(3)) && data.GetDuplexUnitState() == kDuplexUnitBuiltIn &&
        data.IsDuplexLocked())
        return true;
    // The other lock needs both parts: colour mode 0 and a medium that carries the flag.
    return data.GetColorMode() == 0 && data.TestMediaFlags08(data.GetMediaEntryIndex(), kMediaNoMonochromeBorderless);
}

void CBorderlessUI::ShowControl(int id, bool shown, bool enabled) {
    HWND control = GetDlgItem(m_base.window, id);
    if (!control) return;
    ShowWindow(control, shown ? SW_SHOW : SW_HIDE);
    // Missing permission greys a control but does not hide it. Without a sheet state, permission
    // counts as given.
    EnableWindow(control, enabled && (!m_base.state || m_base.state->permission));
}

void CBorderlessUI::Refresh() {
    if (!m_base.settings) return;
    CData& data = *m_base.settings;
    const int current = data.GetSourceIndex();
    const int roll = GetRollSourceFor(data, current);
    const bool available = IsBorderlessAvailable();
    const bool checked = available && IsBorderlessSource(current);
    const int method = data.GetEnlargementMethod();
    if (available) {
        ShowControl(m_nCheckId, true, !IsBorderlessLocked());
        if (m_bOwnLabel) {
            const bool plain = roll >= 0 && data.HasSourceCapability(static_cast<std::uint16_t>(roll), kSourcePlainBorderless);
            SetDlgItemTextW(m_base.window, m_nCheckId, Load(plain ? kBorderlessPlainText : kBorderlessText).c_str());
        }
        CheckDlgButton(m_base.window, m_nCheckId, checked ? BST_CHECKED : BST_UNCHECKED);
        HWND list = GetDlgItem(m_base.window, m_nMethodId);
        // The list is emptied first, since Refresh runs after every handled change and would
        // otherwise add the two entries again.
        SendMessageW(list, CB_RESETCONTENT, 0, 0);
        for (int value : {0, 1}) {
            const std::wstring text = Load(value == 0 ? kAutoExpand : kRetainSize);
            const LRESULT at = SendMessageW(list, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            if (at >= 0) {
                // The method travels as item data, so OnCommand does not depend on the position at
                // which the list placed the text. CB_SETCURSEL sends no CBN_SELCHANGE, so filling
                // the list does not lead back into OnCommand.
                SendMessageW(list, CB_SETITEMDATA, static_cast<WPARAM>(at), value);
                if (value == method) SendMessageW(list, CB_SETCURSEL, static_cast<WPARAM>(at), 0);
            }
        }
        ShowControl(m_nMethodId, checked, checked);
        // The bar and its labels stay visible with the other method but are greyed, as the amount
        // can be set only with method 0.
        ShowControl(m_nAmountId, checked, checked && method == 0);
        for (int id = kFirstLabel; id <= kLastLabel; ++id) ShowControl(id, checked, checked && method == 0);
    } else {
        ShowControl(m_nCheckId, false, false);
        ShowControl(m_nMethodId, false, false);
        ShowControl(m_nAmountId, false, false);
        for (int id = kFirstLabel; id <= kLastLabel; ++id) ShowControl(id, false, false);
    }
    if (m_bOwnLabel) {
        const bool shown = available && roll >= 0 && data.HasSourceCapability(static_cast<std::uint16_t>(roll), kSourceExpandingBorderless);
        // The button appears as soon as the borderless counterpart of the source can expand, but
        // it is enabled only once the current source itself can.
        ShowControl(m_nButtonId, shown,
                    shown && current >= 0 && data.HasSourceCapability(static_cast<std::uint16_t>(current), kSourceExpandingBorderless));
    }
    HWND bar = GetDlgItem(m_base.window, m_nAmountId);
    // The range has to come before the position, because the trackbar limits a position to the
    // range it has at that moment.
    SendMessageW(bar, TBM_SETRANGE, TRUE, MAKELPARAM(0, kAmountMax));
    int position = kAmountMax;
    if (data.HasCapability(kModelAmountLevels)) {
        std::uint32_t levels = 0;
        data.GetTrimCount(&levels);
        // Refresh also repairs the settings here. The unsigned comparison catches negative indexes
        // too: with 3 levels, both 5 and -1 are replaced by 2. Without kModelAmountLevels the
        // stored index is left alone and the bar stands at 2.
        if (static_cast<std::uint32_t>(data.GetTrimIndex()) >= levels) data.SetTrimIndex(kAmountMax);
        position = data.GetTrimIndex();
    }
    SendMessageW(bar, TBM_SETPOS, TRUE, position);
}

void CBorderlessUI::OnBorderlessToggled() {
    CData& data = *m_base.settings;
    const int current = data.GetSourceIndex();
    const bool checked = IsDlgButtonChecked(m_base.window, m_nCheckId) == BST_CHECKED;
    const int s = checked ? GetRollSourceFor(data, current) : GetSheetSourceFor(data, current);
    if ((data.GetFlagsF() & kExtendedLayoutBits) && s >= 0 && data.HasSourceCapability(static_cast<std::uint16_t>(s), kSourceFirstForm)) {
        const std::wstring borderless =
            Load(data.HasSourceCapability(static_cast<std::uint16_t>(s), kSourceExpandingBorderless) ? kBorderlessExpandingName
                                                                                                   : kBorderlessPlainName);
        std::int32_t number = 0;
        data.GetSourceNameNumber(static_cast<std::uint16_t>(s), &number);
        const std::wstring text = FillPlaceholders(Load(kReduceEnlargeQuestion), {borderless});
        const std::wstring caption = FillPlaceholders(L"%s(%s)", {Load(kSourceNameBase + number), borderless});
        // Cancel leaves before any setting is written. The Refresh that follows in OnCommand then
        // puts the box back to what the source says.
        if (m_base.MessageBox(text.c_str(), caption.c_str(), MB_OKCANCEL | MB_ICONINFORMATION) != IDOK) return;
        const int code = data.GetPaperSize();
        std::uint16_t entry = 0;
        if (data.FindPaperForMode(0, code, &entry, s)) data.SetPaperListPosition(entry);
        else if (data.FindUserPaperForMode(0, code, &entry, s)) data.SetPaperListPosition(data.PaperCount() + entry);
        data.SetPaperFeedType(-2);
    }
    // The duplex check is given the new source while the old one is still selected.
    CheckDuplexAfterChange(m_base, s);
    data.SelectPaperSource(s, 1);
    // Only a step from off to on starts again with method 0 and a reset amount. m_bLastChecked
    // starts false and follows completed toggles, not Refresh, so the first tick after
    // construction also resets them.
    if (!m_bLastChecked && checked) {
        data.SetEnlargementMethod(0);
        data.ResetTrimIndex();
    }
    m_bLastChecked = checked;
    CheckSpecialPaperMode(m_base);
    data.MarkSettingsEdited();
}

int CBorderlessUI::OnCommand(WORD control, WORD notification) {
    if (!m_base.settings) return 0;
    CData& data = *m_base.settings;
    if (control == m_nCheckId) {
        if (notification != BN_CLICKED) return 0;
        OnBorderlessToggled();
        Refresh();
        return 1;
    }
    if (control == m_nButtonId) {
        if (notification != BN_CLICKED) return 0;
        // The top-level window is passed as the parent, because a modal dialog has to disable the
        // whole sheet and not just a page within it.
        m_base.DialogBox(CDlgTrim::kTemplate, GetAncestor(m_base.window, GA_ROOT), TrimDialogProc, reinterpret_cast<LPARAM>(m_base.state));
        return 1;
    }
    if (control == m_nMethodId) {
        if (notification != CBN_SELCHANGE) return 0;
        HWND list = GetDlgItem(m_base.window, m_nMethodId);
        const LRESULT at = SendMessageW(list, CB_GETCURSEL, 0, 0);
        if (at == CB_ERR) return 0;
        const int method = static_cast<int>(SendMessageW(list, CB_GETITEMDATA, static_cast<WPARAM>(at), 0));
        data.SetEnlargementMethod(method);
        // Method 1 greys the amount bar, so the default amount is stored here, where the user
        // could no longer set it.
        if (method == 1) data.SetTrimIndex(data.GetDefaultTrimIndex());
        Refresh();
        return 1;
    }
    return 0;
}

void CBorderlessUI::OnTrackEnd() {
    if (!m_base.settings) return;
    CData& data = *m_base.settings;
    // The old index must be read before it is overwritten, since the note depends on both values.
    // The note only informs; the new amount is already stored when it appears.
    const int before = data.GetTrimIndex();
    const int after = static_cast<int>(SendDlgItemMessageW(m_base.window, m_nAmountId, TBM_GETPOS, 0, 0));
    data.SetTrimIndex(after);
    if (!ShowsExpansionNote(before, after)) return;
    const std::wstring text = Load(kExpansionNote), caption = Load(kAutoExpand);
    m_base.MessageBox(text.c_str(), caption.c_str(), MB_OK | MB_ICONINFORMATION);
}

}  // namespace kv::driverui

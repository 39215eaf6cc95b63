/*
 * Runs three small dialogs that edit the one settings object held by the sheet state, so a change
 * is in the settings before OK is pressed. The trim and roll dialogs follow the same path: write
 * the field, revalidate, set the controls again from what the settings now hold, then notify the
 * main page. The physical-paper dialog leaves the work to a paper-size list made in its init hook,
 * and forwards its commands, drawing and measuring to it.
 */
#include "driver/ui/sheets/PaperOptionDialogs.h"

#include <commctrl.h>

#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/PaperSizeList.h"

namespace kv::driverui {

namespace {
// Added to the same index as kFirstLabel, so text ids and label ids must both stay consecutive.
constexpr int kTrimLabelText = 5740;  // 5740..5742
constexpr int kTrimBitmapA = 5800, kTrimBitmapB = 5801;

// Run after a setter and before any control is refreshed: callers read the settings again
// afterwards instead of relying on the value they wrote.
void Revalidate(CData& data) {
    data.EnsureSettingsInvariants();
    SheetSettings::MarkSettingsEdited(data);
}
}  // namespace

// SendMessage returns after the page has handled WM_USER, so the settings must be in their final
// state before this call. Without a state or a main page it does nothing.
void NotifySheetChanged(CSheetState* state) {
    if (state && state->mainPage) SendMessageW(state->mainPage, WM_USER, 0, 0);
}

// Physical paper --------------------------------------------------------------------------------

CDlgPhysPapSet::CDlgPhysPapSet() : CComDlg(kTemplate) {}
// Defined here because the unique_ptr member needs the complete CPaperSizeList, which the header
// merely declares.
CDlgPhysPapSet::~CDlgPhysPapSet() = default;

// Without settings, or when the allocation fails, the list stays null; the handlers below check
// for that.
void CDlgPhysPapSet::OnInitHook() {
    if (!m_pState || !m_pState->settings) return;
    m_pList.reset(new (std::nothrow) CPaperSizeList(m_hWnd, m_pState, kList));
}

bool CDlgPhysPapSet::OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR& result) {
    // Messages that arrive before the init hook are left unhandled; the list's constructor sets
    // the row heights itself.
    if (!m_pList) return false;
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != static_cast<UINT>(kList)) return false;
        m_pList->DrawItem(item);
        result = TRUE;
        return true;
    }
    if (message == WM_MEASUREITEM) {
        auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
        if (!item || item->CtlID != static_cast<UINT>(kList) || m_pState->paperTypeItemHeight <= 0) return false;
        item->itemHeight = static_cast<UINT>(m_pState->paperTypeItemHeight);
        result = TRUE;
        return true;
    }
    return false;
}

// OK applies the selected entry even if the user never touched the list, so the preselected paper
// counts as a choice. Settings and page are updated before the dialog closes.
void CDlgPhysPapSet::OnCommand(WORD id, WORD code) {
    if (id == kList) {
        if (m_pList && m_pList->OnCommand(code)) NotifySheetChanged(m_pState);
    } else if (id == kOk || id == IDOK) {
        // The chosen entry, as a choice of the list would set it.
        if (m_pList) m_pList->OnPhysicalPaperChange();
        NotifySheetChanged(m_pState);
        OnOK();
    } else if (id == kCancel || id == IDCANCEL) {
        OnCancel();
    }
}

// Trim ------------------------------------------------------------------------------------------

void CDlgTrim::OnInitHook() {
    if (!m_pState || !m_pState->settings) return;
    HWND slider = GetDlgItem(m_hWnd, kSlider);
    SendMessageW(slider, TBM_SETRANGE, TRUE, MAKELPARAM(0, 2));
    SendMessageW(slider, TBM_SETPAGESIZE, 0, 1);
    SendMessageW(slider, TBM_CLEARTICS, TRUE, 0);
    // Clearing keeps the ticks at both ends, which the track bar makes itself, so the middle one
    // is all that has to be added.
    SendMessageW(slider, TBM_SETTIC, 0, 1);
    // The track bar runs against the index: mode 0 stands at position 2 and mode 2 at position 0.
    // OnScroll undoes this with the same subtraction.
    SendMessageW(slider, TBM_SETPOS, TRUE, 2 - m_pState->settings->GetTrimMode());
    if (m_pState->resources)
        for (int i = 0; i < 3; ++i)
            SetDlgItemTextW(m_hWnd, kFirstLabel + i, m_pState->resources->LoadUiString(kTrimLabelText + i).c_str());
}

void CDlgTrim::OnScroll() {
    CData& data = *m_pState->settings;
    HWND slider = GetDlgItem(m_hWnd, kSlider);
    const int index = 2 - static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
    // One drag sends several scroll messages; those that leave the index unchanged stop here,
    // without revalidating or redrawing.
    if (index == data.GetTrimMode()) return;
    data.SetTrimModeField(static_cast<std::uint16_t>(index));
    Revalidate(data);
    // Revalidation may have settled on another mode, so the thumb is put where the settings are.
    SendMessageW(slider, TBM_SETPOS, TRUE, 2 - data.GetTrimMode());
    NotifySheetChanged(m_pState);
}

bool CDlgTrim::OnMessage(UINT message, WPARAM, LPARAM lParam, INT_PTR& result) {
    if (!m_pState || !m_pState->settings) return false;
    if (message == WM_HSCROLL && reinterpret_cast<HWND>(lParam) == GetDlgItem(m_hWnd, kSlider)) {
        OnScroll();
        result = 0;
        return true;
    }
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        // A change of focus alone draws nothing but is still reported as handled.
        if (item && (item->itemAction & (ODA_DRAWENTIRE | ODA_SELECT))) {
            CDlgItemBase base(m_hWnd, m_pState);
            FillRect(item->hDC, &item->rcItem, GetSysColorBrush(COLOR_BTNFACE));
            base.DrawCenteredBitmap(item, kPictureA, kTrimBitmapA);
            base.DrawCenteredBitmap(item, kPictureB, kTrimBitmapB);
        }
        result = TRUE;
        return true;
    }
    return false;
}

void CDlgTrim::OnCommand(WORD id, WORD) {
    if (id == kOk || id == IDOK) OnOK();
    else if (id == kCancel || id == IDCANCEL) OnCancel();
    else if (id == kHelp) OnHelp();
}

// Roll options ----------------------------------------------------------------------------------

void CDlgRollOpt::OnInitHook() { ShowGroups(); }

// Both check boxes are loaded, but just the current mode's is shown: with state 0x140, mode 0 is
// selected and option 1 is checked yet hidden. The hidden box is also disabled, since hiding alone
// would leave its access key working.
void CDlgRollOpt::ShowGroups() {
    if (!m_pState || !m_pState->settings) return;
    CData& data = *m_pState->settings;
    const bool mode0 = data.TestBits(CData::Bits::State468, kRollMode0) != 0;
    CheckRadioButton(m_hWnd, kMode0, kMode1, mode0 ? kMode0 : kMode1);
    CheckDlgButton(m_hWnd, kOption0, data.TestBits(CData::Bits::State468, kRollOption0) ? BST_CHECKED : BST_UNCHECKED);
    CheckDlgButton(m_hWnd, kOption1, data.TestBits(CData::Bits::State468, kRollOption1) ? BST_CHECKED : BST_UNCHECKED);
    for (const auto& [option, on] : {std::pair<int, bool>{kOption0, mode0}, std::pair<int, bool>{kOption1, !mode0}}) {
        EnableWindow(GetDlgItem(m_hWnd, option), on ? TRUE : FALSE);
        ShowWindow(GetDlgItem(m_hWnd, option), on ? SW_SHOW : SW_HIDE);
    }
}

void CDlgRollOpt::OnCommand(WORD id, WORD) {
    if (id == kOk || id == IDOK) {
        OnOK();
        return;
    }
    if (id == kCancel || id == IDCANCEL) {
        OnCancel();
        return;
    }
    if (id == kHelp) {
        OnHelp();
        return;
    }
    // Checked after the closing commands, so the dialog can be closed without settings.
    if (!m_pState || !m_pState->settings) return;
    CData& data = *m_pState->settings;
    const bool mode0 = data.TestBits(CData::Bits::State468, kRollMode0) != 0;
    switch (id) {
        case kMode0:
            if (mode0) return;  // already the mode: nothing changes
            // The setter takes the mode number, not the bit: 0 here, although mode 0 is the state
            // in which bit 256 tests as set.
            data.SetStateFlag468Bit256Inverse(0);
            break;
        case kMode1:
            if (!mode0) return;
            data.SetStateFlag468Bit256Inverse(1);
            break;
        case kOption0:
            data.SetStateFlag468Bit32(IsDlgButtonChecked(m_hWnd, kOption0) == BST_CHECKED);
            break;
        case kOption1:
            data.SetStateFlag468Bit64(IsDlgButtonChecked(m_hWnd, kOption1) == BST_CHECKED);
            break;
        default:
            return;
    }
    Revalidate(data);
    ShowGroups();
    NotifySheetChanged(m_pState);
}

// CPaperSizeList::OnCommand opens this dialog with the sheet state as its parameter and compares
// the result with IDCANCEL.
INT_PTR CALLBACK PhysicalPaperDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ComDialogProc<CDlgPhysPapSet>(window, message, wParam, lParam);
}

INT_PTR CALLBACK TrimDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ComDialogProc<CDlgTrim>(window, message, wParam, lParam);
}

INT_PTR CALLBACK RollOptionDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ComDialogProc<CDlgRollOpt>(window, message, wParam, lParam);
}

}  // namespace kv::driverui

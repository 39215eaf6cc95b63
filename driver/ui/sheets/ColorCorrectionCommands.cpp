// The colour-correction dialog's commands (modes, photo correction, colour controls, ICM, the
// print options), its placement beside the property sheet (or where it was kept, on the
// screen), and its message handling.
#include "driver/ui/sheets/ColorCorrectionDialog.h"

#include <commctrl.h>

#include <algorithm>

#include "driver/ui/engine/CData.h"
#include "driver/ui/sheets/IcmGroup.h"
#include "driver/ui/sheets/ThemedControls.h"

namespace kv::driverui {

namespace {

using namespace ColorSettings;

bool Checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }
// Gives the item data of the selected entry, or CB_ERR when nothing is selected. Callers must test
// for CB_ERR before using the value.
LRESULT SelectedValue(HWND dialog, int id) {
    HWND combo = GetDlgItem(dialog, id);
    const LRESULT at = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    return at < 0 ? CB_ERR : SendMessageW(combo, CB_GETITEMDATA, at, 0);
}

}  // namespace

// Commands ----------------------------------------------------------------------------------------

void CDlgUserColManage::Notify() {
    // m_notify is null until a WM_USER message with wParam 2 supplies it. SendMessageW returns
    // only after that window has handled the message, so the settings must already be written when
    // this runs.
    if (m_notify) SendMessageW(m_notify, WM_USER, 0, 0);
}

// True means a setting was written, which makes OnCommand refresh the groups, mark the settings as
// edited and notify. Choosing the value already in force returns false for the mode and the scene.
bool CDlgUserColManage::PhotoCommand(int id, int code) {
    CData& d = Data();
    switch (id) {
        case kPhotoMode:
            if (d.GetColorManagementMode() == 2) return false;
            SetUIItem(d, 7, 2);
            return true;
        case kScene: {
            if (code != CBN_SELCHANGE) return false;
            const LRESULT scene = SelectedValue(m_hWnd, kScene);
            if (scene == CB_ERR || scene == GetScene(d)) return false;
            SetUIItem(d, 9, static_cast<int>(scene));
            // RefreshPhoto disables and unticks the second option for these scenes, so item 11 is
            // cleared with the scene.
            if (scene == 7 || scene == 8 || scene == 9) SetUIItem(d, 11, 0);
            return true;
        }
        case kOption1:
            // The sense is reversed: 0 stands for ticked and -1 for unticked, and RefreshPhoto
            // ticks the box when GetPhotoOption1 gives 0. Unticking also puts the level back to 2,
            // the Standard choice.
            if (Checked(m_hWnd, kOption1)) {
                SetUIItem(d, 10, 0);
            } else {
                SetUIItem(d, 10, -1);
                SetPhotoOption1Level(d, 2);
            }
            return true;
        case kOption1Standard: SetPhotoOption1Level(d, 2); return true;
        case kOption1High: SetPhotoOption1Level(d, 3); return true;
        // Item 11 holds 0 for off, 1 for Standard and 2 for High, so ticking the box starts at
        // Standard.
        case kOption2: SetUIItem(d, 11, Checked(m_hWnd, kOption2) ? 1 : 0); return true;
        case kOption2Standard: SetUIItem(d, 11, 1); return true;
        case kOption2High: SetUIItem(d, 11, 2); return true;
        default: return false;
    }
}

// True asks OnCommand for a full refresh. Slider and coordinate edits do their own updating and
// end in false, because a refresh would rewrite the text while the user is still typing.
bool CDlgUserColManage::ColorCommand(int id, int code) {
    CData& d = Data();
    if (id == kColorControls) {
        if (d.GetColorManagementMode() == 0) return false;
        SetUIItem(d, 7, 0);
        d.SelectDefaultGamma();
        return true;
    }
    if (id == kGamma) {
        if (code != CBN_SELCHANGE) return false;
        const LRESULT gamma = SelectedValue(m_hWnd, kGamma);
        if (gamma == CB_ERR || gamma == d.GetGamma(0, 0, -1)) return false;
        static constexpr int kGammas[] = {150, 180, 220};
        // Item 13 takes the position in the table, not the gamma itself: 180 is stored as 1.
        for (int i = 0; i < 3; ++i)
            if (kGammas[i] == gamma) SetUIItem(d, 13, i);
        return true;
    }
    if (id == kMode) {
        if (code != CBN_SELCHANGE) return false;
        const LRESULT mode = SelectedValue(m_hWnd, kMode);
        // The comparison is with the stored mode, which can differ from the one shown. With 8
        // stored and 4 shown in its place, a selection change that ends on 4 still stores 4.
        if (mode == CB_ERR || mode == d.GetColorControlMode()) return false;
        SetUIItem(d, 12, static_cast<int>(mode));
        d.SelectDefaultGamma();
        return true;
    }
    if (id == kMethodCircle || id == kMethodSlideBar) {
        const int method = id == kMethodCircle ? 0 : 1;
        if (method == GetAdjustMethod(d)) return false;
        // The method is written before ApplyPoint runs, since ApplyPoint updates the density
        // slider only when CircleActive finds method 0 in the settings.
        SetAdjustMethod(d, method);
        if (method == 0) {
            const CirclePoint derived = ShownValuesToCircle(-d.GetColorAdjustValue(3), -d.GetColorAdjustValue(4), -d.GetColorAdjustValue(5));
            // Forced, so that the values are written even when the derived point equals m_circle.
            // Slide-bar values the circle cannot stand for arrive here as (0, 0) with density 0
            // and are replaced accordingly.
            ApplyPoint(derived, true, true);
        }
        return true;
    }
    if (id == kCoordinateX || id == kCoordinateY) {
        OnCoordinateEdit(id, code);
        return false;
    }
    if (id == kReset) {
        // The density has no stored value of its own. The refresh that follows derives the point
        // and density anew when m_circle no longer matches the zeros.
        for (int i = 0; i < 6; ++i) d.SetColorAdjustValue(i, 0);
        return true;
    }
    for (Slider& s : m_sliders) {
        if (s.edit == id && (code == EN_CHANGE || code == EN_KILLFOCUS)) OnSliderEdit(s, code);
        if (s.sign == id && code == BN_CLICKED) OnSignClicked(s);
    }
    return false;
}

bool CDlgUserColManage::IcmCommand(int id, int code) { return m_pIcm && m_pIcm->Command(id, code); }

void CDlgUserColManage::OnCommand(WORD id, WORD code) {
    // While the dialog is hidden, notifications raised by filling its controls must not be taken
    // for user input.
    if (!m_pState || !m_pState->settings || !IsWindowVisible(m_hWnd)) return;
    HideBalloon();
    CData& d = Data();
    bool changed = false;
    switch (id) {
        // Escape closes just as the Close button does. Settings are written as each control
        // changes, so there is nothing to undo here.
        case IDCANCEL:
        case kClose: OnOK(); return;
        case kHelp: OnHelp(); return;
        case kNoAdjustment:
            if (d.GetColorManagementMode() != 4) {
                SetUIItem(d, 7, 4);
                changed = true;
            }
            break;
        case kWebSmoothing:
            SetImageOptionFlag(d, 1, Checked(m_hWnd, kWebSmoothing));
            changed = true;
            break;
        case kFinestDetail:
            // The record of the current media and quality whose finest-detail value is the box's.
            d.ResolveMediaQuality(-1, -1, -1, -1, -1, Checked(m_hWnd, kFinestDetail) ? 1 : 0, nullptr);
            changed = true;
            break;
        case kGloss:
            if (code == CBN_SELCHANGE) {
                const LRESULT at = SendDlgItemMessageW(m_hWnd, kGloss, CB_GETCURSEL, 0, 0);
                if (at != CB_ERR) {
                    SetUIItem(d, 20, static_cast<int>(SendDlgItemMessageW(m_hWnd, kGloss, CB_GETITEMDATA, static_cast<WPARAM>(at), 0)));
                    changed = true;
                }
            }
            break;
        case kRedEye: {
            const int want = Checked(m_hWnd, kRedEye) ? 1 : 0;
            // Any nonzero stored word counts as on, so both sides are reduced to 0 or 1 before
            // they are compared.
            if (want != (GetFixRedEye(d) != 0 ? 1 : 0)) {
                SetFixRedEye(d, want);
                changed = true;
            }
            break;
        }
        default:
            // The remaining ids are routed by range: photo controls, then the ICM group up to 5157
            // without kWideGroup. Everything else, sliders and coordinate edits included, goes to
            // ColorCommand, so a new id in one of these ranges lands in that group's handler.
            if (id == kPhotoMode || (id >= kScene && id <= kOption2High)) changed = PhotoCommand(id, code);
            else if (id == kIcm || (id >= kIcmMode && id <= 5157 && id != kWideGroup)) changed = IcmCommand(id, code);
            else changed = ColorCommand(id, code);
            break;
    }
    // Notify comes last because the notified window runs at once and should find the settings
    // already marked as edited.
    if (changed) {
        RefreshAll();
        d.MarkSettingsEdited();
        Notify();
    }
    // Sent even when changed is false, because slider and coordinate edits write their values
    // without setting it.
    if (m_pState->currentSettingsWindow && m_pState->currentSettingsWindow->shown && m_pState->currentSettingsWindow->window)
        SendMessageW(m_pState->currentSettingsWindow->window, WM_USER, 0, 0);
}

void CDlgUserColManage::OnOK() {
    // The class cursor is shared by all windows of the class, so it is put back before the dialog
    // hides. The flag makes the next SetCursorFor call use the saved cursor once, even over the
    // circle.
    m_cursorReset = true;
    if (m_cursorSaved) SetClassLongPtrW(m_hWnd, GCLP_HCURSOR, reinterpret_cast<LONG_PTR>(m_savedCursor));
    if (m_pState && m_pState->colorWindow && m_pState->colorWindow->window == m_hWnd) m_pState->colorWindow->Hide();
    else ShowWindow(m_hWnd, SW_HIDE);
    if (m_notify) {
        SendMessageW(m_notify, WM_USER, 0, 0);
        SetFocus(m_notify);
    }
}

// Placement ---------------------------------------------------------------------------------------

RECT CDlgUserColManage::DefaultRect() {
    RECT own{};
    GetWindowRect(m_hWnd, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    // The parent's parent is preferred as the frame, then the parent itself. With neither, the
    // rectangle starts at (0, 0).
    HWND parent = GetParent(m_hWnd);
    HWND frame = parent ? GetParent(parent) : nullptr;
    if (!frame) frame = parent;
    RECT r{0, 0, width, height};
    if (frame) {
        RECT outer{};
        GetWindowRect(frame, &outer);
        POINT client{0, 0};
        ClientToScreen(frame, &client);
        // The dialog's left side touches the frame's right edge and its top meets the frame's
        // client area. With a frame ending at 800, a client top of 130 and a 300 by 400 dialog,
        // this gives 800, 130, 1100, 530.
        r = RECT{outer.right, client.y, outer.right + width, client.y + height};
    }
    return r;
}

// Only the corner of the kept rectangle is used. The size is the window's present one, because
// ApplyWidth changes the width with the mode.
RECT CDlgUserColManage::PlacementRect() {
    RECT own{};
    GetWindowRect(m_hWnd, &own);
    const int width = own.right - own.left, height = own.bottom - own.top;
    RECT kept{};
    if (m_pState && m_pState->settings && GetColorDialogPosition(Data(), kept))
        return RECT{kept.left, kept.top, kept.left + width, kept.top + height};
    return DefaultRect();
}

void CDlgUserColManage::Place() {
    const RECT wanted = PlacementRect();
    RECT area{};
    // The desktop window's rectangle covers the primary monitor. It is replaced by a work area
    // only when the foreground window is on another monitor whose work area does not begin at (0,
    // 0).
    GetWindowRect(GetDesktopWindow(), &area);
    if (HWND foreground = GetForegroundWindow()) {
        MONITORINFO info{};
        // GetMonitorInfoW fails unless the size is filled in first.
        info.cbSize = sizeof info;
        HMONITOR monitor = MonitorFromWindow(foreground, MONITOR_DEFAULTTONEAREST);
        if (monitor && GetMonitorInfoW(monitor, &info) && !(info.dwFlags & MONITORINFOF_PRIMARY) &&
            (info.rcWork.left != 0 || info.rcWork.top != 0))
            area = info.rcWork;
    }
    const ScreenRect placed = KeepOnScreen({wanted.left, wanted.top, wanted.right, wanted.bottom},
                                           {area.left, area.top, area.right, area.bottom});
    MoveWindow(m_hWnd, placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top, TRUE);
}

// Messages ----------------------------------------------------------------------------------------

bool CDlgUserColManage::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    if (!m_pState) return false;
    switch (message) {
        case WM_DRAWITEM:
            OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            result = TRUE;
            return true;
        case WM_HSCROLL:
            // A zero lParam means the message comes from a scroll bar of the window itself, not
            // from a slider.
            if (m_pState->settings && lParam) OnSliderMoved(reinterpret_cast<HWND>(lParam));
            return true;
        case WM_VSCROLL:
            if (m_pState->settings && lParam) {
                const int id = GetDlgCtrlID(reinterpret_cast<HWND>(lParam));
                if (id == kSpinX || id == kSpinY) OnSpin(id);
            }
            return true;
        case WM_NOTIFY: {
            // A horizontal spin reports its change as a notification only.
            const auto* header = reinterpret_cast<const NMHDR*>(lParam);
            if (header && header->code == UDN_DELTAPOS && m_pState->settings &&
                (header->idFrom == static_cast<UINT_PTR>(kSpinX) || header->idFrom == static_cast<UINT_PTR>(kSpinY))) {
                const auto* delta = reinterpret_cast<const NMUPDOWN*>(lParam);
                const int id = static_cast<int>(header->idFrom);
                // UDN_DELTAPOS arrives before the control moves, so the new position is set here
                // for OnSpin to read. A position of 74 with a step of 5 gives 79 and is held at
                // 75. The TRUE result keeps the control from adding the step again.
                SendDlgItemMessageW(m_hWnd, id, UDM_SETPOS32, 0, std::clamp(delta->iPos + delta->iDelta, -75, 75));
                OnSpin(id);
                result = TRUE;
                return true;
            }
            return false;
        }
        case WM_MOUSEMOVE:
        case WM_LBUTTONUP:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONDBLCLK:
            if (m_pState->settings) OnMouse(message, wParam, lParam);
            return true;
        // The private message other windows steer the dialog with: wParam 0 refreshes, 1 places
        // the window, 2 names the window to notify and 3 stores the default rectangle as the kept
        // position. The last does not move the window; a later 1 does.
        case WM_USER:
            if (!m_pState->settings) return true;
            if (wParam == 0) RefreshAll();
            else if (wParam == 1) Place();
            else if (wParam == 2) m_notify = reinterpret_cast<HWND>(lParam);
            else if (wParam == 3) SetColorDialogPosition(Data(), DefaultRect());
            result = TRUE;
            return true;
        default: return false;
    }
}

INT_PTR CALLBACK ColorCorrectionDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ComDialogProc<CDlgUserColManage>(window, message, wParam, lParam);
}

}  // namespace kv::driverui

#include "driver/ui/sheets/CurrentSettingsWindow.h"

#include <algorithm>

#include "driver/ui/engine/CData.h"
#include "driver/ui/sheets/BalloonHelp.h"
#include "driver/ui/sheets/CQYRes.h"
#include "driver/ui/sheets/ThreadHookTable.h"
#include "driver/ui/system/UiHelpers.h"
#include "driver/ui/system/UsageCounter.h"
#include "platform/handles.h"

namespace kv::driverui {

namespace {

// The follow hook's table (the page of each thread) and the keyboard hook's (the window).
ThreadHookTable<HWND, HHOOK> g_followHooks;
ThreadHookTable<HWND, HHOOK> g_keyboardHooks;

LRESULT CALLBACK FollowHookProc(int code, WPARAM wParam, LPARAM lParam) {
    const auto entry = g_followHooks.Find(GetCurrentThreadId());
    if (!entry) return 0;
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code >= 0 && message && (message->message == WM_MOUSEMOVE || message->message == WM_LBUTTONUP))
        PostMessageW(entry->window, WM_USER, 1, 0);
    return CallNextHookEx(entry->hook, code, wParam, lParam);
}

LRESULT CALLBACK KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam) {
    const auto entry = g_keyboardHooks.Find(GetCurrentThreadId());
    if (!entry) return 0;
    auto* message = reinterpret_cast<MSG*>(lParam);
    if (code >= 0 && wParam == PM_REMOVE && message && message->message >= WM_KEYFIRST && message->message <= WM_KEYLAST &&
        IsWindow(entry->window)) {
        const bool active = GetActiveWindow() == entry->window;
        if (message->message == WM_KEYDOWN && message->wParam == VK_ESCAPE && active) {
            PostMessageW(entry->window, WM_COMMAND, MAKEWPARAM(CDlgCurrentSetting::kClose, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(entry->window, CDlgCurrentSetting::kClose)));
            *message = MSG{message->hwnd, 0, 0, 0, message->time, message->pt};
        } else if (active && IsDialogMessageW(entry->window, message)) {
            *message = MSG{message->hwnd, 0, 0, 0, message->time, message->pt};
        }
    }
    return CallNextHookEx(entry->hook, code, wParam, lParam);
}

void Install(ThreadHookTable<HWND, HHOOK>& table, HOOKPROC procedure, HWND window) {
    const DWORD thread = GetCurrentThreadId();
    if (table.Find(thread)) return;  // the thread's hook is in place
    HHOOK hook = SetWindowsHookExW(WH_GETMESSAGE, procedure, nullptr, thread);
    if (hook && !table.Set(thread, window, hook)) UnhookWindowsHookEx(hook);  // a full table: no hook
}

}  // namespace

bool CDlgCurrentSetting::AlwaysShow(CData& data) {
    std::uint32_t flags = 0;
    if (data.Registry().GetItemDword(kMessageFlagsItem, flags) != 0) flags = SheetSettings::kMessageFlagDefault;
    return (flags & kAlwaysShowBit) != 0;
}

void CDlgCurrentSetting::InstallHooks(HWND page, HWND window) {
    Install(g_followHooks, FollowHookProc, page);
    Install(g_keyboardHooks, KeyboardHookProc, window);
}

void CDlgCurrentSetting::RemoveHooks() {
    const DWORD thread = GetCurrentThreadId();
    if (const auto hook = g_followHooks.Release(thread)) UnhookWindowsHookEx(*hook);
    if (const auto hook = g_keyboardHooks.Release(thread)) UnhookWindowsHookEx(*hook);
}

void CDlgCurrentSetting::OnInitDialog(HWND window, CSheetState* state) {
    CComDlg::OnInitDialog(window, state);
    RefreshCheckBox();
}

void CDlgCurrentSetting::OnActivate(WPARAM state) {
    UpdateWindow(m_hWnd);
    CComDlg::OnActivate(state);  // a deactivated window hides its balloon
}

void CDlgCurrentSetting::RefreshCheckBox() {
    if (!m_pState || !m_pState->settings) return;
    CheckDlgButton(m_hWnd, kAlwaysShow, AlwaysShow(*m_pState->settings) ? BST_CHECKED : BST_UNCHECKED);
}

void CDlgCurrentSetting::Register(HWND window) {
    if (window && std::find(m_windows.begin(), m_windows.end(), window) == m_windows.end()) m_windows.push_back(window);
}

void CDlgCurrentSetting::CloseWindow() {
    if (m_pState->currentSettingsWindow) m_pState->currentSettingsWindow->shown = false;
    ShowWindow(m_hWnd, SW_HIDE);
    for (HWND registered : m_windows)
        if (IsWindowVisible(registered)) {
            SendMessageW(registered, WM_USER, 0, 0);
            break;
        }
    if (m_pState->settings) driversystem::CountUsageEvent(m_pState->settings, u"ShowSetting");
}

void CDlgCurrentSetting::OnCommand(WORD id, WORD) {
    if (!m_pState || !m_pState->settings) return;
    HideBalloon();
    CData& data = *m_pState->settings;
    switch (id) {
        case kAlwaysShow: {
            // The choice lives in the per-user message flags, where the next sheet reads it; the
            // settings' word carries it too (its reader clears the bit, so it is not read back).
            const bool on = IsDlgButtonChecked(m_hWnd, kAlwaysShow) == BST_CHECKED;
            std::uint32_t flags = 0;
            if (data.Registry().GetItemDword(kMessageFlagsItem, flags) != 0) flags = SheetSettings::kMessageFlagDefault;
            std::uint32_t word = SheetSettings::GetMessageFlagsInSettings(data);
            flags = on ? flags | kAlwaysShowBit : flags & ~kAlwaysShowBit;
            word = on ? word | kAlwaysShowBit : word & ~kAlwaysShowBit;
            SheetSettings::SetMessageFlagsWord(data, word);
            data.Registry().SetItemDword(kMessageFlagsItem, flags);
            break;
        }
        case kClose:
        case IDCANCEL:
            CloseWindow();
            break;
        default:
            return;
    }
    RefreshCheckBox();
}

std::vector<int> CDlgCurrentSetting::RowLabels() const {
    std::vector<int> rows;
    if (!m_pState || !m_pState->settings) return rows;
    CData& data = *m_pState->settings;
    const bool roll = data.GetSourceIndex() >= 0 && data.IsRollSource(static_cast<std::uint16_t>(data.GetSourceIndex()));
    rows = {2970, 2972, 2973, 2974, 2975, roll ? 3012 : 2976, 3014, 2981, 2982, 2985, 2986, 2993};
    if (data.HasCapability(1024)) rows.push_back(2995);
    if (!data.HasCapability(128)) rows.push_back(2998);
    const int management = data.GetColorManagement();
    rows.insert(rows.end(), {2999, 3000, management == 1 ? 3013 : management == 0 ? 3009 : 3005, 3015, 3006});
    if (!data.HasCapability(8)) rows.push_back(3007);
    if (data.HasCapability3(1024)) rows.push_back(3008);
    return rows;
}

void CDlgCurrentSetting::DrawPanel(HDC dc, const RECT& client) {
    if (!m_pState || !m_pState->settings || !m_pState->resources) return;
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    platform::UniqueFont font(CDlgItemBase(m_hWnd, m_pState).CreateUIFont(dc));
    HGDIOBJ old = SelectObject(dc, font.get());
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    const int line = metrics.tmHeight + 2;
    int row = 1;
    for (int id : RowLabels()) {
        const bool heading = id == 2970 || id == 2981 || id == 2999;
        if (heading && row > 1) row += 1;  // a gap before each later heading
        const std::wstring text = m_pState->resources->LoadUiString(id);
        RECT r{client.left + (heading ? 4 : 12), client.top + row * line - line + 2, client.right - 4, client.top + row * line + 2};
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
        ++row;
    }
    SelectObject(dc, old);
}

bool CDlgCurrentSetting::OnMessage(UINT message, WPARAM wParam, LPARAM lParam, INT_PTR& result) {
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT ps;
            BeginPaint(m_hWnd, &ps);
            if (m_pState && !m_pState->permission)
                for (int id : {kPanel, kAlwaysShow, kClose}) EnableWindow(GetDlgItem(m_hWnd, id), FALSE);
            EndPaint(m_hWnd, &ps);
            result = TRUE;
            return true;
        }
        case WM_DRAWITEM: {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
            if (!item || item->CtlID != kPanel) return false;
            RECT client = item->rcItem;
            platform::UniqueDC memory(CreateCompatibleDC(item->hDC));
            platform::UniqueBitmap bitmap(CreateCompatibleBitmap(item->hDC, client.right, client.bottom));
            HGDIOBJ old = SelectObject(memory.get(), bitmap.get());
            DrawPanel(memory.get(), client);
            FrameRect(item->hDC, &client, GetSysColorBrush(COLOR_BTNSHADOW));
            BitBlt(item->hDC, 1, 1, client.right - 2, client.bottom - 2, memory.get(), 1, 1, SRCCOPY);
            SelectObject(memory.get(), old);
            result = TRUE;
            return true;
        }
        case WM_MOVING: {
            // The window moves only with the sheet: the proposed place is its current one.
            auto* proposed = reinterpret_cast<RECT*>(lParam);
            if (proposed) GetWindowRect(m_hWnd, proposed);
            result = TRUE;
            return true;
        }
        case WM_WINDOWPOSCHANGED:
            driversystem::PlaceBesideParent(m_hWnd, &m_nSide);
            result = 0;
            return false;
        case WM_USER:
            if (wParam == 0) {
                InvalidateRect(GetDlgItem(m_hWnd, kPanel), nullptr, FALSE);
                RefreshCheckBox();
            } else if (wParam == 1) {
                driversystem::PlaceBesideParent(m_hWnd, &m_nSide);
            } else if (wParam == 2) {
                Register(reinterpret_cast<HWND>(lParam));
            }
            result = TRUE;
            return true;
        default:
            return false;
    }
}

INT_PTR CALLBACK CurrentSettingsDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return ComDialogProc<CDlgCurrentSetting>(window, message, wParam, lParam);
}

}  // namespace kv::driverui

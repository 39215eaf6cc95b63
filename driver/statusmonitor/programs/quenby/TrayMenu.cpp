// The tray's notification icon, its context menu (menu 801 with the printer's item and the
// driver's owner-drawn extension items) and the driver-key lookups the menu reads.
#include "driver/statusmonitor/programs/common/ProgramUtil.h"
#include "driver/statusmonitor/programs/common/TrayRules.h"
#include "driver/statusmonitor/programs/quenby/TrayFrame.h"
#include "driver/statusmonitor/utilities/DatReader.h"
#include "driver/statusmonitor/utilities/DisableStmFunc.h"
#include "driver/statusmonitor/utilities/Lmw.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "driver/statusmonitor/utilities/VantryRegistry.h"

#include "platform/handles.h"
#include "platform/notify_icon.h"

#include <cwchar>

// Every failure gives an empty string, so callers can't tell a missing value from an empty one.
// The subkey is appended as it stands and must bring its own backslash, as in "\Menu".
std::wstring CMainFrame::DriverValue(const wchar_t* subkey, const wchar_t* name, bool byDriver) {
    const std::wstring key = std::wstring(kStmDriverKeyPrefix) + driver + subkey;
    // The setting is read from the profile on each call; without a profile the lookup goes to the
    // DAT template.
    const int base = profile.empty() ? 0 : static_cast<int>(GetPrivateProfileIntW(model.c_str(), L"RegistryBaseSTM", 0, profile.c_str()));
    if (base == 1) {
        HKEY raw = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return std::wstring();
        kv::platform::UniqueHKey open(raw);
        // The array has 131 characters, but 260 bytes (130 characters) are offered to the read, so
        // the last element ends the text even if the stored value has no terminator.
        wchar_t value[131] = {};
        DWORD bytes = 260, type = 0;  // a value of more than 129 characters reads as empty
        if (RegQueryValueExW(raw, name, nullptr, &type, reinterpret_cast<BYTE*>(value), &bytes) != ERROR_SUCCESS || type != REG_SZ)
            return std::wstring();
        value[130] = 0;
        return value;
    }
    // A tray without a printer name can't be looked up by printer, so it goes by driver name
    // whatever byDriver says.
    CDatReader reader;
    const CStmString value = byDriver || printer.empty() ? reader.GetPrivateRegStringByDriver(driver.c_str(), key.c_str(), name)
                                                         : reader.GetPrivateRegString(printer.c_str(), key.c_str(), name);
    return value.c_str();
}

// With add set, the icon is registered and its identity stored in m_nid; without it, the icon
// already registered is changed. A change therefore needs an earlier add, since the shell finds
// the icon by the hWnd and uID kept there.
BOOL CMainFrame::ModifyIcon(DWORD index, BOOL add) {
    // An index outside the three icons takes the first.
    if (index > 2) index = 0;
    const std::wstring tip = printer.empty() ? port : printer;
    // The tip holds 127 characters and a terminator. A printer name of 130 characters is cut to
    // its first 127, while a port name of that length makes the call fail.
    if (printer.empty() && tip.size() >= 128) return FALSE;
    wcsncpy(m_nid.szTip, tip.c_str(), 127);
    m_nid.szTip[127] = 0;
    if (!add) {
        m_nid.uFlags = NIF_TIP | NIF_ICON | NIF_MESSAGE;
        // The system icon stands in for a picture that could not be loaded. It is a shared icon
        // that must not be destroyed, so it is not put into m_icons.
        m_nid.hIcon = m_icons[index] ? m_icons[index].get() : LoadIconW(nullptr, IDI_APPLICATION);
        kv::platform::NotifyIcon(NIM_MODIFY, m_nid);
        return TRUE;
    }
    m_nid.cbSize = sizeof m_nid;
    m_nid.hWnd = m_hWnd;
    m_nid.uID = 0;
    m_nid.uFlags = NIF_TIP | NIF_ICON | NIF_MESSAGE;
    m_nid.uCallbackMessage = kTrayCallback;
    // The pictures are loaded on the first add, while StartUp still holds the modules. Later
    // changes work from m_icons and don't need m_image.
    if (!m_iconsLoaded) {
        for (int i = 0; i < 3; ++i)
            m_icons[i].reset(static_cast<HICON>(
                LoadImageW(m_image, MAKEINTRESOURCEW(kTrayIconFirst + i), IMAGE_ICON, 16, 16, LR_DEFAULTCOLOR)));
        m_iconsLoaded = true;
    }
    m_nid.hIcon = m_icons[index] ? m_icons[index].get() : LoadIconW(nullptr, IDI_APPLICATION);
    m_iconAdded = kv::platform::NotifyIcon(NIM_ADD, m_nid) != FALSE;
    StmRunLog().Int(L"ModifyIcon icon", kTrayIconFirst + static_cast<long long>(index));
    return m_iconAdded ? TRUE : FALSE;
}

// Handles the message a second tray process posts from DuplicationChk when this one already holds
// the slot. An unreadable key gives 0; a key without the value keeps the present selection and
// still gives 1.
int CMainFrame::OnReloadSelection() {
    DWORD value = 0;
    bool read = false;
    {
        kv::platform::UniqueHKey key;
        if (targetKey.empty() || RegOpenKeyExW(HKEY_CURRENT_USER, targetKey.c_str(), 0, KEY_READ, key.put()) != ERROR_SUCCESS)
            return 0;
        DWORD type = 0, size = sizeof value;
        read = RegQueryValueExW(key.get(), L"TrayIconSelected", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) ==
               ERROR_SUCCESS;
    }
    if (read) {
        // A stored 5 becomes 0 here too, so that SelectedIcon agrees with the picture shown.
        m_selected = value > 2 ? 0 : value;
        if (m_iconAdded) ModifyIcon(m_selected, FALSE);
    }
    UpdateWindow(m_hWnd);
    return 1;
}

void CMainFrame::OnTrayNotify(UINT mouse) {
    switch (mouse) {
    case WM_LBUTTONDOWN:
        // A double click also begins with this message, so the single click waits for the
        // double-click time. The timer is stopped below if the second click comes.
        SetTimer(m_hWnd, kTimerDoubleClick, GetDoubleClickTime(), nullptr);
        break;
    case WM_LBUTTONDBLCLK:
        KillTimer(m_hWnd, kTimerDoubleClick);
        // With iconInstall set the printer check is skipped and the status window opens at once.
        // Otherwise a deleted printer closes the tray instead.
        if (iconInstall || ChkDelPrn() == 1) {
            OnStatusWindow();
        } else {
            StmRunLog().Text(L"Post WM_CLOSE(1)");
            PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
        }
        break;
    case WM_RBUTTONDOWN: {
        if (!iconInstall && ChkDelPrn() != 1) {
            StmRunLog().Text(L"Post WM_CLOSE(2)");
            PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
            break;
        }
        // The menu is built anew for each right click, so changes of language or driver settings
        // show without a restart.
        ReloadMenu();
        // A popup menu of a window that is not in the foreground would not close when the user
        // clicks elsewhere.
        SetForegroundWindow(m_hWnd);
        SetFocus(m_hWnd);
        // Holding Ctrl, Shift and Space during the right click closes the tray instead of showing
        // the menu. The high bit of each key state means the key is down.
        if ((GetKeyState(VK_CONTROL) & 0x8000) && (GetKeyState(VK_SHIFT) & 0x8000) && (GetKeyState(VK_SPACE) & 0x8000)) {
            StmRunLog().Text(L"Post WM_CLOSE(3)");
            PostMessageW(m_hWnd, WM_CLOSE, 0, 0);
            break;
        }
        HMENU submenu = m_hMenu ? GetSubMenu(m_hMenu.get(), 0) : nullptr;
        if (submenu == nullptr) break;
        POINT at{};
        GetCursorPos(&at);
        // The menu's owner should be a top-level window. The frame's window is created without
        // WS_CHILD, so the loop leaves it as it is.
        HWND owner = m_hWnd;
        while ((GetWindowLongW(owner, GWL_STYLE) & WS_CHILD) != 0 && GetParent(owner) != nullptr) owner = GetParent(owner);
        DrawMenuBar(owner);
        // The chosen command is not returned here but arrives in WndProc as WM_COMMAND; the
        // owner-drawn items are measured and drawn through WndProc as well.
        TrackPopupMenu(submenu, TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr);
        // The empty message forces a task switch to the owner, so that the menu closes properly
        // the next time it is shown.
        PostMessageW(owner, WM_NULL, 0, 0);
        break;
    }
    default:
        break;
    }
}

// The modules were released after the last build and have to be loaded again for this one. They
// are loaded before the old menu is touched, so a failed load leaves that menu usable.
void CMainFrame::ReloadMenu() {
    wchar_t path[kStmPathChars] = {};
    CMultiLangCtrl language(printer.c_str(), driver.c_str(), model.c_str());
    if (language.GetUiResourcePath(path, kStmPathChars, driver.c_str(), model.c_str(), printer.c_str()) && path[0] != 0)
        resourcePath = path;
    if (!LoadResourceModules()) return;  // the menu built before is shown
    // The menu goes before its items are cleared, because its owner-drawn entries point at their
    // text.
    m_hMenu.reset();
    for (ExMenuItem& item : m_items) item = ExMenuItem{};  // its bitmap goes with it
    BuildContextMenu();
    FreeResourceModules();
}

// Needs the resource modules loaded, so it runs between LoadResourceModules and
// FreeResourceModules. The result tells only whether the menu and its first submenu exist; if
// AddExMenu stops early, the fixed commands still make a usable menu.
bool CMainFrame::BuildContextMenu() {
    m_hMenu.reset(LoadMenuW(m_resource.get(), MAKEINTRESOURCEW(kTrayMenuResource)));
    HMENU submenu = m_hMenu ? GetSubMenu(m_hMenu.get(), 0) : nullptr;
    if (submenu == nullptr) return false;
    m_rtl = IsRtlOS(submenu);
    std::wstring text = printer.empty() ? port : printer;
    // The left-to-right mark at the end keeps closing punctuation, such as the bracket in "Office
    // (2)", in place inside a right-to-left menu.
    if (m_rtl) text += L'\x200E';
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_ID | MIIM_STRING;
    info.wID = IDM_STATUS_WINDOW;
    info.dwTypeData = &text[0];
    // The item is addressed by position and gets its id here; the call below can then find it by
    // that id. The menu copies the text, so a local string is enough.
    SetMenuItemInfoW(submenu, 0, TRUE, &info);
    MENUITEMINFOW state{};
    state.cbSize = sizeof state;
    state.fMask = MIIM_STATE | MIIM_FTYPE;
    state.fState = MFS_DEFAULT;
    state.fType = MFT_STRING | (m_rtl ? MFT_RIGHTORDER | MFT_RIGHTJUSTIFY : 0);
    SetMenuItemInfoW(submenu, IDM_STATUS_WINDOW, FALSE, &state);
    if (m_rtl) {
        MENUITEMINFOW env{};
        env.cbSize = sizeof env;
        env.fMask = MIIM_FTYPE;
        env.fType = MFT_STRING | MFT_RIGHTORDER | MFT_RIGHTJUSTIFY;
        SetMenuItemInfoW(submenu, IDM_SET_ENV, FALSE, &env);
    }
    AddExMenu(submenu);
    return true;
}

// Goes by the text of the preferences item in the loaded menu, not by a system setting, so the
// direction follows the language of the resource. A missing or empty item counts as left to right.
int CMainFrame::IsRtlOS(HMENU submenu) {
    const int size = GetMenuStringW(submenu, IDM_SET_ENV, nullptr, 0, MF_BYCOMMAND);
    StmRunLog().Int(L"StringSize", size);
    if (size <= 0) return 0;
    // The size reported leaves out the terminator, hence the extra character; the string is then
    // cut back to the text itself.
    std::wstring text(static_cast<size_t>(size) + 1, L'\0');
    GetMenuStringW(submenu, IDM_SET_ENV, &text[0], size + 1, MF_BYCOMMAND);
    text.resize(wcslen(text.c_str()));
    StmRunLog().Str(L"IDM_SET_ENV string =", text.c_str());
    const bool rtl = HasRightToLeftChars(text.c_str());
    StmRunLog().Str(L"RtlReading", rtl ? L"TRUE" : L"FALSE");
    return rtl ? 1 : 0;
}

// Walks the extension ids in order and appends an item for each one that has a driver value and a
// text and isn't held back. It expects empty m_items entries and a fresh submenu, as ReloadMenu
// provides. A 0 means it stopped early; items added before that stay.
int CMainFrame::AddExMenu(HMENU submenu) {
    DWORD disabled = 0, needed = 0;
    const bool updatesDisabled =
        GetDisableUpdateData(printer.c_str(), reinterpret_cast<BYTE*>(&disabled), &needed) == ERROR_SUCCESS && disabled != 0;
    CDisableStmFunc functions;
    functions.Load(printer.c_str());
    AppendMenuW(submenu, MF_SEPARATOR, 0, nullptr);
    std::wstring toolName;
    GetDepExeName(toolName);
    const bool orderingKey = IsEnableInkOrder();
    UINT inkOrderId = 0;
    // The search ends at the first id whose command names the ordering tool. If none does,
    // inkOrderId stays 0 and the test further down matches no item.
    for (UINT id = kTrayExMenuFirst; id <= kTrayExMenuLast && inkOrderId == 0; ++id)
        if (IsInkOrderMenu(id, toolName)) inkOrderId = id;
    std::wstring updateName;
    const bool driverUpdate = GetDriverUpdateExeName(updateName, nullptr);
    if (driverUpdate) StmRunLog().Text(L"CMainFrame::AddExMenu  bIsDriverUpdate = TRUE");
    const std::wstring list = DriverValue(L"\\Menu", L"Separators");
    if (list.size() >= kTrayValueChars) return 0;
    const std::vector<int> separators = ParseTraySeparators(list);
    size_t nextSeparator = 0;
    int shown = 0;
    int slot = 0;
    for (UINT id = kTrayExMenuFirst; id <= kTrayExMenuLast; ++id) {
        std::wstring value = MenuValue(id);
        bool suppressed = false;
        // A command with " /UPNAVI" always counts as an update item. One with " /DRVUPDATE" does
        // so only when the driver names no update program of its own; otherwise it is treated like
        // an ordinary item.
        const bool updateForm = (!driverUpdate && value.find(L" /DRVUPDATE") != std::wstring::npos) ||
                                value.find(L" /UPNAVI") != std::wstring::npos;
        if (updateForm) {
            if (webNavi.empty()) {
                StmRunLog().Text(L"m_csWebNaviString is Empty");
                // Clearing the command makes the test below skip the item.
                value.clear();
            }
            if (updatesDisabled) suppressed = true;
        }
        if (value.empty()) continue;
        wchar_t text[kTrayValueChars + 1] = {};
        // The caption comes from the string resource with the same number as the menu id. If there
        // is none, the text stays empty and the item is left out.
        LoadStringW(m_resource.get(), id, text, static_cast<int>(kTrayValueChars));
        StmRunLog().Str(L"MenuName", text);
        // The ordering item needs both the driver's IO_URL key and a D9 of 0; otherwise its
        // caption is emptied and it is skipped.
        if (id == inkOrderId && !(orderingKey && functions.D9 == 0)) text[0] = 0;
        if (text[0] == 0 || suppressed) continue;
        ++shown;
        // Positions count the items shown, not the ids, and a separator goes in front of its item.
        // With positions 3 and 5 and the second id hidden, the first separator precedes the fourth
        // id, which is the third item shown. The positions must ascend from 1, as one already
        // passed would hold back those after it.
        if (nextSeparator < separators.size() && shown == separators[nextSeparator]) {
            AppendMenuW(submenu, MF_SEPARATOR, 0, nullptr);
            ++nextSeparator;
        }
        if (wcslen(text) >= kTrayValueChars || slot >= m_itemCount) return 0;
        // The entry is chosen by id, not by slot, so a hidden item leaves its entry unused.
        // OnMeasureItem and OnDrawItem rely on this when they subtract the first id.
        ExMenuItem& item = m_items[static_cast<size_t>(id - kTrayExMenuFirst)];
        item.id = id;
        item.bitmap.reset(static_cast<HBITMAP>(LoadImageW(m_image, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
        wcscpy(item.text, text);
        // For an owner-drawn item the menu stores just this pointer, not a copy of the text, so
        // the entry must stay in place as long as the menu exists.
        AppendMenuW(submenu, MF_OWNERDRAW, id, reinterpret_cast<const wchar_t*>(item.text));
        ++slot;
    }
    return 1;
}

void CMainFrame::OnMeasureItem(MEASUREITEMSTRUCT* measure) {
    // The range test protects the index into m_items; menu items outside it are not measured here.
    if (measure == nullptr || measure->CtlType != ODT_MENU || measure->itemID < kTrayExMenuFirst ||
        measure->itemID >= kTrayExMenuFirst + static_cast<UINT>(m_itemCount))
        return;
    const ExMenuItem& item = m_items[measure->itemID - kTrayExMenuFirst];
    // An information context is enough, as text is only measured and nothing is drawn.
    const kv::platform::UniqueDC dc(CreateICW(L"DISPLAY", nullptr, nullptr, nullptr));
    NONCLIENTMETRICSW metrics{};
    // SystemParametersInfoW refuses a structure size it doesn't know, so the full size is tried
    // when 500 is not accepted.
    metrics.cbSize = 500;
    if (!SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) {
        metrics.cbSize = sizeof metrics;
        SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0);
    }
    SIZE extent{};
    {
        const kv::platform::UniqueFont font(CreateFontIndirectW(&metrics.lfMenuFont));
        // Declared after the font, so the selection ends first; a font must not be deleted while
        // it is selected into a device context.
        const kv::platform::SelectedObject selection(dc.get(), font.get());
        GetTextExtentPoint32W(dc.get(), item.text, static_cast<int>(wcslen(item.text)), &extent);
    }
    measure->itemWidth = static_cast<UINT>(GetSystemMetrics(SM_CXMENUCHECK) + extent.cx);
    measure->itemHeight = static_cast<UINT>(GetSystemMetrics(SM_CYMENU));
}

// Repaints the whole item on each call: background, bitmap, shield if needed, then text. The
// action field is not looked at, so a change of selection is drawn the same way as the first
// display.
void CMainFrame::OnDrawItem(const DRAWITEMSTRUCT* draw) {
    if (draw == nullptr || draw->CtlType != ODT_MENU || draw->itemID < kTrayExMenuFirst ||
        draw->itemID >= kTrayExMenuFirst + static_cast<UINT>(m_itemCount))
        return;
    const ExMenuItem& item = m_items[draw->itemID - kTrayExMenuFirst];
    const bool selected = (draw->itemState & ODS_SELECTED) != 0;
    const int fill = selected ? COLOR_HIGHLIGHT : COLOR_MENU;
    FillRect(draw->hDC, &draw->rcItem, GetSysColorBrush(fill));
    const RECT& r = draw->rcItem;
    // Used when there is no bitmap. It equals the offset of a 16-pixel bitmap (16 + 4), so both
    // kinds of text start 30 pixels from the edge.
    int offset = 20;
    if (item.bitmap) {
        BITMAP bm{};
        GetObjectW(item.bitmap.get(), sizeof bm, &bm);
        // In a right-to-left menu the layout is mirrored: a 16-pixel bitmap starts 20 pixels
        // before the right edge instead of 4 pixels after the left one.
        const int x = m_rtl ? r.right - bm.bmWidth - 4 : r.left + 4;
        const int y = r.top + (r.bottom - r.top - bm.bmHeight) / 2;
        {
            const kv::platform::UniqueDC memory(CreateCompatibleDC(draw->hDC));
            // A bitmap can be selected into only one device context at a time, so the selection is
            // kept to this block and ends before the memory context is deleted.
            const kv::platform::SelectedObject selection(memory.get(), item.bitmap.get());
            BitBlt(draw->hDC, x, y, bm.bmWidth, bm.bmHeight, memory.get(), 0, 0, SRCCOPY);
        }
        offset = bm.bmWidth + 4;
        // Looks up the driver's values again for each drawing. An item without a bitmap never gets
        // here and so has no shield.
        if (IsDriverUpdateItem(item.id)) {
            // The shield over the bitmap, from the shell's stock icons when it has them.
            if (HMODULE shell = GetModuleHandleW(L"Shell32.dll")) {
                using StockInfo = HRESULT(WINAPI*)(int, UINT, SHSTOCKICONINFO*);
                // The function is looked up at run time, so a shell without it just leaves the
                // shield out.
                if (auto get = reinterpret_cast<StockInfo>(reinterpret_cast<void*>(GetProcAddress(shell, "SHGetStockIconInfo")))) {
                    SHSTOCKICONINFO stock{};
                    stock.cbSize = sizeof stock;
                    if (SUCCEEDED(get(77, 257, &stock)) && stock.hIcon != nullptr) {
                        const kv::platform::UniqueIcon shield(stock.hIcon);  // the caller's copy of the stock icon
                        DrawIconEx(draw->hDC, x + 5, y + 5, shield.get(), bm.bmWidth - 4, bm.bmHeight - 4, 0, nullptr, DI_NORMAL);
                    }
                }
            }
        }
    }
    // The device context belongs to the menu, so its colours are saved here and put back at the
    // end.
    const COLORREF oldText = SetTextColor(draw->hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT));
    const COLORREF oldBack = SetBkColor(draw->hDC, GetSysColor(fill));
    SIZE extent{};
    const int length = static_cast<int>(wcslen(item.text));
    GetTextExtentPoint32W(draw->hDC, item.text, length, &extent);
    const int y = r.top + (r.bottom - r.top - extent.cy) / 2;
    if (m_rtl) {
        const UINT oldAlign = SetTextAlign(draw->hDC, TA_RTLREADING | TA_RIGHT);
        if (oldAlign == GDI_ERROR) StmRunLog().Text(L"GDI Error");
        // With right alignment x is the right end of the text, so it runs leftwards from 30 pixels
        // before the edge for a 16-pixel bitmap.
        TextOutW(draw->hDC, r.right - offset - 10, y, item.text, length);
        // The old alignment is put back only when the call above returned a usable one.
        if (oldAlign != GDI_ERROR) SetTextAlign(draw->hDC, oldAlign);
    } else {
        TextOutW(draw->hDC, r.left + offset + 10, y, item.text, length);
    }
    SetTextColor(draw->hDC, oldText);
    SetBkColor(draw->hDC, oldBack);
}

// A value "C:\Tools\Order.exe" gives the name "ORDER.EXE" and, if asked for, the full value as
// path. Without a backslash the result is true but the name stays empty, and IsInkOrderMenu then
// matches nothing. On failure path is left unchanged.
bool CMainFrame::GetDepExeName(std::wstring& name, std::wstring* path) {
    name.clear();
    const std::wstring value = DriverValue(L"", L"DepExe");
    if (value.empty() || value.size() >= kTrayValueChars) return false;
    if (path != nullptr) *path = value;
    const size_t slash = value.rfind(L'\\');
    if (slash != std::wstring::npos) name = UpperCase(value.substr(slash + 1));
    return true;
}

bool CMainFrame::IsInkOrderMenu(UINT id, const std::wstring& toolName) {
    // An empty name has to be refused, because a search for it would succeed in any command.
    if (toolName.empty()) return false;
    std::wstring value;
    kv::platform::UniqueHKey menu;
    const std::wstring menuKey = std::wstring(kStmDriverKeyPrefix) + driver + L"\\Menu";
    // The machine's registry is read directly, whatever RegistryBaseSTM says. MenuValue is asked
    // only when the key can't be opened; a key that opens but lacks the id gives no match.
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, menuKey.c_str(), 0, KEY_READ, menu.put()) == ERROR_SUCCESS) {
        wchar_t text[131] = {};
        DWORD bytes = 260;
        if (RegQueryValueExW(menu.get(), std::to_wstring(id).c_str(), nullptr, nullptr, reinterpret_cast<BYTE*>(text), &bytes) ==
            ERROR_SUCCESS)
            value = text;
    } else {
        value = MenuValue(id);
    }
    const std::wstring upper = UpperCase(value);
    // The command must contain both the tool's name and "MENU". toolName has to be in upper case
    // already, as GetDepExeName delivers it.
    return upper.find(toolName) != std::wstring::npos && upper.find(L"MENU") != std::wstring::npos;
}

// Only the presence of the key named after the driver counts; none of its values is read.
bool CMainFrame::IsEnableInkOrder() {
    const std::wstring key = L"Software\\Norda\\" + driver + L" IO_URL";
    kv::platform::UniqueHKey probe;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, probe.put()) == ERROR_SUCCESS) return true;
    if (VantryRegistry::IsInitialized()) return VantryRegOpenKeyEx(key.c_str(), KEY_READ, probe.put()) == ERROR_SUCCESS;
    return RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, probe.put()) == ERROR_SUCCESS;
}

// A value "C:\Upd\Setup.exe" gives the name "SETUP.EXE" and the folder "C:\Upd\" with its closing
// backslash. A part too long for its buffer makes the split fail; folder is then left unchanged
// and name is empty.
bool CMainFrame::GetDriverUpdateExeName(std::wstring& name, std::wstring* folder) {
    name.clear();
    const std::wstring value = DriverValue(L"", L"DriverUpdateName");
    if (value.empty()) return false;
    wchar_t drive[_MAX_DRIVE] = {}, dir[_MAX_DIR] = {}, file[_MAX_FNAME] = {}, ext[_MAX_EXT] = {};
    if (_wsplitpath_s(value.c_str(), drive, dir, file, ext) != 0) return false;
    const std::wstring fileName = std::wstring(file) + ext;
    if (fileName.size() >= kTrayValueChars) return false;
    name = UpperCase(fileName);
    if (folder != nullptr) *folder = std::wstring(drive) + dir;
    return true;
}

bool CMainFrame::IsDriverUpdateMenu(UINT id, const std::wstring& programName) {
    // Without this test an empty program name would be found in the command of every item. The
    // name must be in upper case, as GetDriverUpdateExeName delivers it.
    if (programName.empty()) return false;
    return UpperCase(MenuValue(id)).find(programName) != std::wstring::npos;
}

bool CMainFrame::IsDriverUpdateItem(UINT id) {
    std::wstring name;
    return GetDriverUpdateExeName(name, nullptr) && IsDriverUpdateMenu(id, name);
}

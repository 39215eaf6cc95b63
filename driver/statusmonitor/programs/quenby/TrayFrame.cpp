/*
 * Runs the life of one tray icon, from window creation to clean-up. CreateMainWindow comes first,
 * because the open-window map, the icon and the timers all take m_hWnd. StartUp then claims the
 * map slot, reads the settings, shows the icon, builds the menu and arms the timers, and it stops
 * at the first step that fails. From then on messages reach WndProc through TrayProc and are
 * handed to the handlers. DestroyWindow undoes the set-up once, whether it is reached from
 * WM_DESTROY or from the destructor.
 */
#include "driver/statusmonitor/programs/quenby/TrayFrame.h"

#include "driver/statusmonitor/programs/common/ProgramUtil.h"
#include "driver/statusmonitor/programs/common/StmProgramNames.h"
#include "driver/statusmonitor/utilities/DisableStmFunc.h"
#include "driver/statusmonitor/utilities/Lmw.h"
#include "driver/statusmonitor/utilities/QyOpenPrinter.h"
#include "driver/statusmonitor/utilities/StmMapFile.h"
#include "driver/statusmonitor/utilities/StmPaths.h"
#include "driver/statusmonitor/utilities/StmRegKey.h"
#include "driver/statusmonitor/utilities/StmUtil.h"
#include "common/ZULLog.h"

#include "platform/handles.h"
#include "platform/notify_icon.h"

#include <winspool.h>

#include <vector>

namespace {

constexpr wchar_t kRunKey[] = L"software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The Run value named after a target key: its path below "Software\Norda\Ulvex\STMData" without
// the leading backslash ("QYLTarget\P0000000000000001").
std::wstring TargetEntryName(const std::wstring& path) {
    const std::wstring root = L"Software\\Norda\\Ulvex\\STMData";
    // The comparison is case-sensitive. The root has 28 characters, so the name starts at index
    // 29, past the backslash; a path of 29 characters or fewer has no name below the root and
    // gives an empty string.
    if (path.compare(0, root.size(), root) != 0 || path.size() <= root.size() + 1) return std::wstring();
    return path.substr(root.size() + 1);
}

// An empty printer name means the tray stands for a port, and the port then selects the key. An
// empty result means the lookup returned an error, which LoadRegSet takes as the cue to add the
// key.
std::wstring TargetKeyOf(const std::wstring& printer, const std::wstring& port) {
    wchar_t path[kStmPathChars] = {};
    const bool network = printer.empty();
    if (GetTargetPrnKey(network ? port.c_str() : printer.c_str(), network, path, kStmPathChars) != 0) return std::wstring();
    return path;
}

// Gives false only when the list is known not to hold the name, because ChkDelPrn deletes registry
// entries on false. The first call passes no buffer and just learns the size; its success means
// there was nothing to return. Names are compared without regard to case.
bool PrinterListed(const std::wstring& name) {
    DWORD needed = 0, count = 0;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    if (EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count)) return false;  // no printer at all
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return true;       // unknown: kept
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count)) return true;  // unknown: kept
    // The name pointers in these records point into the same buffer, so the buffer has to outlive
    // the loop.
    const auto* p = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (p[i].pPrinterName != nullptr && _wcsicmp(p[i].pPrinterName, name.c_str()) == 0) return true;
    return false;
}

}  // namespace

// A printer name takes precedence: its two values are deleted and the parameter file is ignored.
// Only without a printer are the values searched for the file's name. Missing values are no error,
// as the results of the deletions are not read.
void DeleteStartupReg(const std::wstring& printer, const std::wstring& parameterFile) {
    HKEY raw = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRunKey, 0, KEY_ALL_ACCESS, &raw) != ERROR_SUCCESS) return;
    kv::platform::UniqueHKey run(raw);
    if (!printer.empty()) {
        RegDeleteValueW(raw, printer.c_str());
        const std::wstring entry = TargetEntryName(TargetKeyOf(printer, L""));
        if (!entry.empty()) RegDeleteValueW(raw, entry.c_str());
        return;
    }
    if (parameterFile.empty()) return;
    for (DWORD index = 0;; ++index) {
        wchar_t name[261] = {};
        // The buffer holds 521 characters, but only 1040 bytes (520 characters) are offered to the
        // read, so text stored without a terminator still ends in the last zero.
        std::vector<wchar_t> data(521, 0);
        DWORD chars = 261, bytes = 1040, type = 0;
        if (RegEnumValueW(raw, index, name, &chars, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &bytes) != ERROR_SUCCESS ||
            data[0] == 0)
            break;
        if (std::wstring(data.data()).find(parameterFile) != std::wstring::npos) {
            // Deleting a value shifts the indexes of those after it, so the walk ends here and at
            // most one value is removed per call.
            RegDeleteValueW(raw, name);
            break;
        }
    }
}

// m_items gets its full size here and must not be resized while a menu exists: the menu items keep
// pointers to the text inside its elements. The counter callback captures this, which holds
// because the frame can't be copied.
CMainFrame::CMainFrame() : m_items(kTrayExMenuCount) {
    m_itemCount = kTrayExMenuCount;
    m_uty.onCounter = [this](int counter) { Count(counter); };
}

CMainFrame::~CMainFrame() {
    // The clean-up runs first, while the window handle is still valid. Destroying the window then
    // sends WM_DESTROY to WndProc, whose own call of the clean-up returns at once because
    // m_destroyed is set. IsWindow covers a window that has already gone through WM_DESTROY.
    DestroyWindow();
    if (m_hWnd != nullptr && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

LRESULT CALLBACK TrayProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    // CreateWindowExW hands over the frame pointer with WM_NCCREATE. Messages sent before that
    // find no pointer and get the default handling.
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
    auto* frame = reinterpret_cast<CMainFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return frame != nullptr ? frame->WndProc(window, message, w, l) : DefWindowProcW(window, message, w, l);
}

bool CMainFrame::CreateMainWindow(const wchar_t* className, const wchar_t* title, HINSTANCE instance) {
    WNDCLASSW wc{};
    wc.style = CS_BYTEALIGNWINDOW;
    wc.lpfnWndProc = TrayProc;
    wc.hInstance = instance;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(1);
    wc.lpszClassName = className;
    RegisterClassW(&wc);
    // WndProc already runs inside this call, before m_hWnd is assigned, which is why it passes its
    // own window argument to DefWindowProcW. Without WS_VISIBLE the window stays hidden.
    m_hWnd = CreateWindowExW(0, className, title, WS_MINIMIZE | WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, nullptr, nullptr, instance, this);
    return m_hWnd != nullptr;
}

// Gives 1 only when this process took the map slot and may go on. If another tray holds it and its
// window is known, that tray gets the request instead; any other result shows a message.
int CMainFrame::DuplicationChk() {
    HWND running = nullptr;
    const int r = MultiExecuteCheck(printer.c_str(), port.c_str(), kTrayMapKind, m_hWnd, &running, m_hMap.put());
    StmRunLog().Int(L"exit : MultiExecuteCheck result", r);
    if (r == kStmMapRegistered) return 1;
    if (r == kStmMapShown && running != nullptr) {
        // With remove set the running tray is asked to close; otherwise it reads its icon
        // selection again in OnReloadSelection.
        PostMessageW(running, remove ? WM_CLOSE : kTrayReload, 0, 0);
        StmRunLog().Text(remove ? L"Post WM_CLOSE" : L"Post WM_USER+200");
    } else {
        StmMessageBox(nullptr, m_texts[3].c_str(), m_texts[0].c_str(), MB_OK);
    }
    // Emptying the handle also keeps DestroyWindow from deleting the map entry, which it does only
    // while m_hMap is held.
    m_hMap.reset();
    return 0;
}

// Gives 0 when the icon is switched off. The registry key takes precedence over the profile: once
// it opens, the profile is not asked, and a missing TrayIconEnable counts as off just like a
// stored 0.
int CMainFrame::LoadRegSet() {
    targetKey = TargetKeyOf(printer, port);
    if (targetKey.empty()) {
        wchar_t path[kStmPathChars] = {};
        const bool network = printer.empty();
        if (AddTargetPrnKey(network ? port.c_str() : printer.c_str(), network, path, kStmPathChars) == 0) targetKey = path;
    }
    if (targetKey.size() >= 260) return 0;
    HKEY raw = nullptr;
    if (!targetKey.empty() && RegOpenKeyExW(HKEY_CURRENT_USER, targetKey.c_str(), 0, KEY_READ, &raw) == ERROR_SUCCESS) {
        kv::platform::UniqueHKey key(raw);
        DWORD value = 0, type = 0, size = sizeof value;
        if (RegQueryValueExW(raw, L"TrayIconSelected", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS)
            m_selected = value;
        DWORD enable = 0;
        // The query before this one wrote the stored length into size, so it is set again.
        size = sizeof enable;
        if (RegQueryValueExW(raw, L"TrayIconEnable", nullptr, &type, reinterpret_cast<BYTE*>(&enable), &size) != ERROR_SUCCESS ||
            enable == 0)
            return 0;
    } else if (!profile.empty()) {
        m_selected = GetPrivateProfileIntW(model.c_str(), L"TrayIconSelected", 0, profile.c_str());
        if (GetPrivateProfileIntW(model.c_str(), L"TrayIconEnable", 0, profile.c_str()) == 0) return 0;
    }
    wchar_t path[kStmPathChars] = {};
    CMultiLangCtrl language(printer.c_str(), driver.c_str(), model.c_str());
    if (language.GetUiResourcePath(path, kStmPathChars, driver.c_str(), model.c_str(), printer.c_str())) resourcePath = path;
    return 1;
}

int CMainFrame::LoadResDll() {
    if (!LoadResourceModules()) {
        // The error code is taken before the logging calls, which could overwrite it.
        const DWORD error = GetLastError();
        ZUL_LOG_W(1, L"Load DLL failed. ErrCode=%d, File=%s", static_cast<int>(error), resourcePath.c_str());
        StmRunLog().Str(L"CMainFrame::LoadResDll Load DLL failed. File", resourcePath.c_str());
        StmMessageBox(m_hWnd, m_texts[4].c_str(), m_texts[0].c_str(), MB_OK);
        return 0;
    }
    return 1;
}

// The modules are mapped as data files, since just their resources are read. Only the main module
// is required: when the picture module is missing or fails to load, m_image falls back to the main
// one. On failure both are released.
bool CMainFrame::LoadResourceModules() {
    FreeResourceModules();
    m_resource.reset(LoadLibraryExW(resourcePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    if (!m_resource) return false;
    wchar_t path[kStmPathChars] = {};
    // The path is looked up until it is found once and then kept in tablePath for later loads.
    if (tablePath.empty() && GetBmpDllPath(path, kStmPathChars, driver.c_str(), model.c_str(), printer.c_str())) tablePath = path;
    if (!tablePath.empty()) m_imageModule.reset(LoadLibraryExW(tablePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE));
    m_image = m_imageModule ? m_imageModule.get() : m_resource.get();
    return true;
}

void CMainFrame::FreeResourceModules() {
    // m_image is a plain alias of one of the two modules, so it is cleared before they are
    // unloaded.
    m_image = nullptr;
    m_imageModule.reset();
    m_resource.reset();
}

int CMainFrame::StartUp() {
    // The texts are set before anything else because DuplicationChk and LoadResDll show them in
    // their message boxes.
    m_texts[0] = StmProductCaption();
    m_texts[1] = L"\r\nUnable to open Printer Status window for this printer.";
    m_texts[2] = L"\r\nUnable to open Monitoring Preferences window for this printer.";
    m_texts[3] = L"Insufficient memory.";
    m_texts[4] = L"Could not find specified file.";
    if (!DuplicationChk()) return 0;
    // A removal gets here only when no other tray held the slot. The slot just claimed is given
    // back and the start ends.
    if (remove) {
        DeleteMapPrinter(m_hMap.get(), printer.c_str(), port.c_str(), kTrayMapKind);
        m_hMap.reset();
        return 0;
    }
    if (!printer.empty() && GetStmSettingFromPrinter(printer.c_str()) != 0) {
        StmRunLog().Text(L"Stm is invalid.");
        return -2;
    }
    wchar_t path[kStmPathChars] = {};
    if (!GetProfilePath(path, driver.c_str(), model.c_str(), printer.c_str()) || path[0] == 0) return -1;
    profile = path;
    StmRunLog().Str(L"m_szDatPath", profile.c_str());
    // LoadRegSet has to come first, as it finds the resource path LoadResDll loads from. The icon
    // follows both because ModifyIcon reads its pictures from the loaded module.
    if (!LoadRegSet() || !LoadResDll()) return -1;
    if (!ModifyIcon(m_selected, TRUE)) return 0;
    wchar_t text[1024] = {};
    // The two texts are copied now, since the modules are released before StartUp ends.
    if (LoadStringW(m_resource.get(), 1100, text, 1024) > 0) m_busyCaption = text;
    if (LoadStringW(m_resource.get(), 35277, text, 1024) > 0) m_busyText = text;
    {
        CLmw lmw(printer.c_str(), driver.c_str(), model.c_str());
        const CStmString vif = lmw.GetVifName(printer.c_str());
        StmRunLog().Str(L"StartUP csVifName", vif.c_str());
        if (!vif.IsEmpty()) {
            const CStmString navi = CLmw::GetVifDriverDataStr(L"Download", L"UPNAVIEXE", vif.c_str());
            // A path of 260 characters or more is dropped. AddExMenu leaves out the update items
            // while webNavi is empty.
            if (navi.GetLength() < 260) webNavi = navi.c_str();
            StmRunLog().Str(L"StartUP csWebNaviString", webNavi.c_str());
        }
    }
    if (!printer.empty()) {
        CQyOpenPrinter guard;
        HANDLE h = nullptr;
        PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
        if (guard.QyOpenPrinter(printer.c_str(), &h, &defaults) == 1) {
            DWORD needed = 0;
            // This call only reports the size needed; the one below reads the record.
            GetPrinterW(h, 4, nullptr, 0, &needed);
            std::vector<BYTE> info(needed > 0 ? needed : 1);
            if (needed > 0 && GetPrinterW(h, 4, info.data(), needed, &needed) &&
                (reinterpret_cast<PRINTER_INFO_4W*>(info.data())->Attributes & PRINTER_ATTRIBUTE_NETWORK) != 0) {
                StmRunLog().Text(L"PRINTER_ATTRIBUTE_NETWORK");
                // A network printer gets no web navigation, whatever the driver data named.
                webNavi.clear();
            }
            guard.QyClosePrinter(h);
        }
    }
    // The context menu (menu 801's first submenu): without it the tray does not start.
    if (!BuildContextMenu()) return 0;
    // The menu, icons and bitmaps are copies of their own by now, so the modules need not stay
    // loaded.
    FreeResourceModules();
    ArmTimers();
    Count(1);
    // The usage counters have a period of 900000 ms, which is 15 minutes.
    SetTimer(m_hWnd, kTimerUsageLog, 900000, nullptr);
    StmRunLog().Text(L"StartUp done");
    return 1;
}

// After this write LoadRegSet gives 0 at the next start, so StartUp ends with -1. A missing key is
// not created; the result is then false.
bool CMainFrame::DisableIconReg() {
    const std::wstring key = TargetKeyOf(printer, port);
    kv::platform::UniqueHKey target;
    if (key.empty() || RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, target.put()) != ERROR_SUCCESS)
        return false;
    const DWORD zero = 0;
    return RegSetValueExW(target.get(), L"TrayIconEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero) ==
           ERROR_SUCCESS;
}

// In doubt the printer counts as present, because the path to 0 removes its registry entries. A
// tray that stands for a port gives 1 without a check. OnTrayNotify closes the tray on 0.
int CMainFrame::ChkDelPrn() {
    if (!m_uty.CheckUtyCall(false)) return 1;  // a utility runs
    if (printer.empty()) return 1;
    CQyOpenPrinter guard;
    HANDLE h = nullptr;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    const int r = guard.QyOpenPrinter(printer.c_str(), &h, &defaults);
    if (r == 1) {
        guard.QyClosePrinter(h);
        return 1;
    }
    // Only a printer the spooler no longer lists is gone (not one the installer holds, nor one
    // that failed to open for another reason).
    if (r == -1 || PrinterListed(printer)) return 1;
    if (m_hWnd != nullptr) {
        KillTimer(m_hWnd, kTimerPrinterCheck);
        KillTimer(m_hWnd, kTimerInvitation);
    }
    m_invitationMs = 0;
    // The Run entries go before the target key, because DeleteStartupReg derives the name of the
    // second entry from that key's path.
    DeleteStartupReg(printer, L"");
    const std::wstring key = TargetKeyOf(printer, port);
    // The path is split into parent and last part: "...\QYLTarget\P0000000000000001" opens
    // "...\QYLTarget" and deletes "P0000000000000001" in it.
    const size_t slash = key.rfind(L'\\');
    if (slash != std::wstring::npos) {
        kv::platform::UniqueHKey list;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, key.substr(0, slash).c_str(), 0, KEY_ALL_ACCESS, list.put()) == ERROR_SUCCESS)
            RegDeleteKeyW(list.get(), key.substr(slash + 1).c_str());
    }
    // The ordering library hears of the deleted printer.
    const std::wstring library = DriverValue(L"", L"SMRT_TRELMO", true);
    if (!library.empty()) {
        if (const kv::platform::UniqueModule ordering{LoadLibraryW(library.c_str())}) {
            using Close = int(WINAPI*)(const wchar_t*);
            if (auto close =
                    reinterpret_cast<Close>(reinterpret_cast<void*>(GetProcAddress(ordering.get(), "FY07TrelmoCloseExW"))))
                StmRunLog().Int(L"FY07TrelmoCloseExW", close(printer.c_str()));
        }
    }
    return 0;
}

// Shares its name with the Win32 function but does not destroy the window itself; code that means
// the window writes ::DestroyWindow.
int CMainFrame::DestroyWindow() {
    if (m_destroyed) return 0;
    m_destroyed = true;
    StmRunLog().Text(L"CMainFrame::DestroyWindow");
    if (m_hWnd != nullptr) KillTimer(m_hWnd, kTimerMaskCheck);
    if (m_hMap) {
        DeleteMapPrinter(m_hMap.get(), printer.c_str(), port.c_str(), kTrayMapKind);
        m_hMap.reset();
    }
    // The icon leaves the notification area before its picture is freed below, as m_nid only
    // borrows the handle from m_icons.
    if (m_iconAdded) kv::platform::NotifyIcon(NIM_DELETE, m_nid);
    m_iconAdded = false;
    m_hMenu.reset();
    if (m_hWnd != nullptr) {
        KillTimer(m_hWnd, kTimerPrinterCheck);
        KillTimer(m_hWnd, kTimerInvitation);
    }
    m_invitationMs = 0;
    // Called for its side effect: if the printer was deleted in the meantime, its registry entries
    // are removed on the way out.
    ChkDelPrn();
    if (m_hWnd != nullptr) KillTimer(m_hWnd, kTimerUsageLog);
    for (kv::platform::UniqueIcon& icon : m_icons) icon.reset();
    FreeResourceModules();
    return 0;
}

LRESULT CMainFrame::WndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case WM_DESTROY:
        StmRunLog().Text(L"WM_DESTROY");
        StmRunLog().Text(L"CMainFrame::CheckUtyCall");
        // The utility check comes before the flush, so whatever is counted during it is still part
        // of the last write.
        m_uty.CheckUtyCall(true);
        FlushUsageLog();
        DestroyWindow();
        PostQuitMessage(0);
        break;
    // Only logged here. DefWindowProcW below destroys the window, and the clean-up follows in
    // WM_DESTROY.
    case WM_CLOSE:
        StmRunLog().Text(L"WM_CLOSE");
        break;
    case WM_MEASUREITEM:
        OnMeasureItem(reinterpret_cast<MEASUREITEMSTRUCT*>(l));
        break;
    case WM_DRAWITEM:
        OnDrawItem(reinterpret_cast<const DRAWITEMSTRUCT*>(l));
        break;
    case WM_COMMAND: {
        const UINT id = LOWORD(w);
        if (id == IDM_STATUS_WINDOW) OnStatusWindow();
        else if (id == IDM_SET_ENV) OnPreferences();
        else if (id >= 920 && id <= 999) OnUniAux(id);
        break;
    }
    case WM_TIMER:
        OnTimer(w);
        break;
    case kTrayCallback:
        // For this icon the mouse message itself arrives in lParam.
        OnTrayNotify(static_cast<UINT>(l));
        break;
    case kTrayReload:
        OnReloadSelection();
        break;
    case kTrayInvitation:
        OnStartDepExe();
        break;
    case WM_ULVEX_CHECK_WEBNAVI:
        OnCheckWebNavi();
        break;
    case WM_ULVEX_FLUSH_STMLOG:
        FlushUsageLog();
        break;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        // ::DestroyWindow sends WM_DESTROY before it returns, so the counters are written and the
        // slot is released while the process still runs; it can be ended once this message is
        // answered. A zero w means the session goes on.
        if (w) ::DestroyWindow(window);  // the session ends: shut down as on WM_CLOSE
        return 0;
    default:
        break;
    }
    return DefWindowProcW(window, message, w, l);
}

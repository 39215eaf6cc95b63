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

#include "platform/handles.h"

#include <winspool.h>

#include <vector>

namespace {

constexpr wchar_t kRunKey[] = L"software\\Microsoft\\Windows\\CurrentVersion\\Run";

// The Run value named after a target key: its path below "Software\Norda\Ulvex\STMData" without
// the leading backslash ("QYLTarget\P0000000000000001").
std::wstring TargetEntryName(const std::wstring& path) {
    const std::wstring root = L"Software\\Norda\\Ulvex\\STMData";
    if (path.compare(0, root.size(), root) != 0 || path.size() <= root.size() + 1) return std::wstring();
    return path.substr(root.size() + 1);
}

std::wstring TargetKeyOf(const std::wstring& printer, const std::wstring& port) {
    wchar_t path[kStmPathChars] = {};
    const bool network = printer.empty();
    if (GetTargetPrnKey(network ? port.c_str() : printer.c_str(), network, path, kStmPathChars) != 0) return std::wstring();
    return path;
}

bool PrinterListed(const std::wstring& name) {
    DWORD needed = 0, count = 0;
    const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
    if (EnumPrintersW(flags, nullptr, 4, nullptr, 0, &needed, &count)) return false;  // no printer at all
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER || needed == 0) return true;       // unknown: kept
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(flags, nullptr, 4, buffer.data(), needed, &needed, &count)) return true;  // unknown: kept
    const auto* p = reinterpret_cast<const PRINTER_INFO_4W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (p[i].pPrinterName != nullptr && _wcsicmp(p[i].pPrinterName, name.c_str()) == 0) return true;
    return false;
}

}  // namespace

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
        std::vector<wchar_t> data(521, 0);
        DWORD chars = 261, bytes = 1040, type = 0;
        if (RegEnumValueW(raw, index, name, &chars, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &bytes) != ERROR_SUCCESS ||
            data[0] == 0)
            break;
        if (std::wstring(data.data()).find(parameterFile) != std::wstring::npos) {
            RegDeleteValueW(raw, name);
            break;
        }
    }
}

CTrayFrame::~CTrayFrame() {
    DestroyWindow();
    if (m_hWnd != nullptr && IsWindow(m_hWnd)) ::DestroyWindow(m_hWnd);
}

LRESULT CALLBACK TrayProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    if (message == WM_NCCREATE)
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams));
    auto* frame = reinterpret_cast<CTrayFrame*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    return frame != nullptr ? frame->WndProc(window, message, w, l) : DefWindowProcW(window, message, w, l);
}

bool CTrayFrame::Create(HINSTANCE instance) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = TrayProc;
    wc.hInstance = instance;
    wc.lpszClassName = kTrayWindowClass;
    RegisterClassW(&wc);
    m_hWnd = CreateWindowW(kTrayWindowClass, kTrayWindowTitle, WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr, nullptr, instance, this);
    return m_hWnd != nullptr;
}

int CTrayFrame::DuplicationChk() {
    HWND running = nullptr;
    const int r = MultiExecuteCheck(printer.c_str(), port.c_str(), kTrayMapKind, m_hWnd, &running, &m_hMap);
    StmRunLog().Int(L"exit : MultiExecuteCheck result", r);
    if (r == kStmMapRegistered) return 1;
    if (r == kStmMapShown && running != nullptr) {
        PostMessageW(running, remove ? WM_CLOSE : kTrayReload, 0, 0);
        StmRunLog().Text(remove ? L"Post WM_CLOSE" : L"Post WM_USER+200");
    } else {
        StmMessageBox(nullptr, L"Insufficient memory.", StmProductCaption(), MB_OK);
    }
    if (m_hMap != nullptr) CloseHandle(m_hMap);
    m_hMap = nullptr;
    return 0;
}

int CTrayFrame::LoadRegSet() {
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

int CTrayFrame::LoadResDll() {
    m_resource = LoadLibraryExW(resourcePath.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (m_resource == nullptr) {
        StmMessageBox(m_hWnd, L"Could not find specified file.", StmProductCaption(), MB_OK);
        return 0;
    }
    for (int i = 0; i < 3; ++i)
        m_icons[i] = static_cast<HICON>(LoadImageW(m_resource, MAKEINTRESOURCEW(700 + i), IMAGE_ICON, 16, 16, 0));
    return 1;
}

bool CTrayFrame::AddIcon() {
    // An index outside the three icons takes the first.
    if (m_selected > 2) m_selected = 0;
    m_nid.cbSize = sizeof m_nid;
    m_nid.hWnd = m_hWnd;
    m_nid.uID = 1;
    m_nid.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    m_nid.uCallbackMessage = kTrayCallback;
    m_nid.hIcon = m_icons[m_selected] != nullptr ? m_icons[m_selected] : LoadIconW(nullptr, IDI_APPLICATION);
    const std::wstring tip = printer.empty() ? port : printer;
    wcsncpy(m_nid.szTip, tip.c_str(), 127);
    m_iconAdded = Shell_NotifyIconW(NIM_ADD, &m_nid) != FALSE;
    return m_iconAdded;
}

void CTrayFrame::ReadSelectedIcon() {
    HKEY raw = nullptr;
    if (targetKey.empty() || RegOpenKeyExW(HKEY_CURRENT_USER, targetKey.c_str(), 0, KEY_READ, &raw) != ERROR_SUCCESS) return;
    DWORD value = 0, type = 0, size = sizeof value;
    if (RegQueryValueExW(raw, L"TrayIconSelected", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS)
        m_selected = value > 2 ? 0 : value;
    RegCloseKey(raw);
    if (m_iconAdded) {
        m_nid.hIcon = m_icons[m_selected] != nullptr ? m_icons[m_selected] : LoadIconW(nullptr, IDI_APPLICATION);
        m_nid.uFlags = NIF_ICON;
        Shell_NotifyIconW(NIM_MODIFY, &m_nid);
    }
}

int CTrayFrame::StartUp() {
    if (!DuplicationChk()) return 0;
    if (remove) {
        DeleteMapPrinter(m_hMap, printer.c_str(), port.c_str(), kTrayMapKind);
        CloseHandle(m_hMap);
        m_hMap = nullptr;
        return 0;
    }
    if (!printer.empty() && GetStmSettingFromPrinter(printer.c_str()) != 0) {
        StmRunLog().Text(L"Stm is invalid.");
        return -2;
    }
    wchar_t path[kStmPathChars] = {};
    if (!GetProfilePath(path, driver.c_str(), model.c_str(), printer.c_str()) || path[0] == 0) return -1;
    profile = path;
    if (!LoadRegSet() || !LoadResDll()) return -1;
    if (!AddIcon()) return 0;
    StmRunLog().Text(L"StartUp done");
    return 1;
}

bool CTrayFrame::DisableIconReg() {
    const std::wstring key = TargetKeyOf(printer, port);
    HKEY raw = nullptr;
    if (key.empty() || RegOpenKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, KEY_ALL_ACCESS, &raw) != ERROR_SUCCESS) return false;
    const DWORD zero = 0;
    const bool ok = RegSetValueExW(raw, L"TrayIconEnable", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&zero), sizeof zero) ==
                    ERROR_SUCCESS;
    RegCloseKey(raw);
    return ok;
}

int CTrayFrame::ChkDelPrn() {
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
    DeleteStartupReg(printer, L"");
    const std::wstring key = TargetKeyOf(printer, port);
    const size_t slash = key.rfind(L'\\');
    if (slash != std::wstring::npos) {
        HKEY list = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, key.substr(0, slash).c_str(), 0, KEY_ALL_ACCESS, &list) == ERROR_SUCCESS) {
            RegDeleteKeyW(list, key.substr(slash + 1).c_str());
            RegCloseKey(list);
        }
    }
    return 0;
}

int CTrayFrame::DestroyWindow() {
    if (m_destroyed) return 0;
    m_destroyed = true;
    if (m_hMap != nullptr) {
        DeleteMapPrinter(m_hMap, printer.c_str(), port.c_str(), kTrayMapKind);
        CloseHandle(m_hMap);
        m_hMap = nullptr;
    }
    if (m_iconAdded) Shell_NotifyIconW(NIM_DELETE, &m_nid);
    m_iconAdded = false;
    ChkDelPrn();
    for (HICON& icon : m_icons)
        if (icon != nullptr) DestroyIcon(icon), icon = nullptr;
    if (m_resource != nullptr) FreeLibrary(m_resource);
    m_resource = nullptr;
    return 0;
}

LRESULT CTrayFrame::WndProc(HWND window, UINT message, WPARAM w, LPARAM l) {
    switch (message) {
    case kTrayReload:
        ReadSelectedIcon();
        return 0;
    case WM_DESTROY:
        StmRunLog().Text(L"WM_DESTROY");
        DestroyWindow();
        PostQuitMessage(0);
        return 0;
    case WM_QUERYENDSESSION:
        return TRUE;
    case WM_ENDSESSION:
        if (w) ::DestroyWindow(window);  // the session ends: shut down as on WM_CLOSE
        return 0;
    default:
        return DefWindowProcW(window, message, w, l);
    }
}

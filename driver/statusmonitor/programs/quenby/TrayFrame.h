// Quenby's tray frame: one tray process per printer (the open-window map's tray slot), the
// settings that switch the tray on, the notification icon, its context menu with the driver's
// extension items, the menu commands, the timers and their jobs (printer presence, status-monitor
// switch, ordering invitation, web navigation, usage counters), and the clean-up when the tray is
// switched off, its printer is deleted or it shuts down.
#pragma once

#include "driver/statusmonitor/programs/common/TrayRules.h"
#include "driver/statusmonitor/programs/quenby/UtyCall.h"
#include "driver/statusmonitor/utilities/UsageLog.h"
#include "platform/handles.h"

#include <windows.h>
#include <shellapi.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

constexpr wchar_t kTrayWindowClass[] = L"TrayIconWClass";
constexpr wchar_t kTrayWindowTitle[] = L"Ulvex TrayIcon";
constexpr UINT kTrayCallback = WM_USER + 100;
constexpr UINT kTrayReload = WM_USER + 200;
constexpr UINT kTrayInvitation = WM_USER + 300;
constexpr UINT WM_ULVEX_CHECK_WEBNAVI = WM_USER + 400;
constexpr UINT WM_ULVEX_FLUSH_STMLOG = WM_USER + 500;
constexpr int kTrayMapKind = 3;
constexpr UINT IDM_STATUS_WINDOW = 900;
constexpr UINT IDM_SET_ENV = 901;
constexpr int kTrayMenuResource = 801;
constexpr int kTrayIconFirst = 700;

// Timer ids.
constexpr UINT_PTR kTimerPrinterCheck = 2;
constexpr UINT_PTR kTimerMaskCheck = 4;
constexpr UINT_PTR kTimerInvitation = 10;
constexpr UINT_PTR TMID_WEBNAVI = 20;
constexpr UINT_PTR kTimerUsageLog = 30;
constexpr UINT_PTR kTimerDoubleClick = 513;

#ifdef _WIN64
static_assert(sizeof(NOTIFYICONDATAW) == 976, "the notification-icon record at its full size");
#endif

// One owner-drawn extension item.
struct ExMenuItem {
    UINT id = 0;
    kv::platform::UniqueBitmap bitmap;  // loaded from the picture module for the item
    wchar_t text[260] = {};
};

class CMainFrame {
public:
    CMainFrame();
    ~CMainFrame();
    CMainFrame(const CMainFrame&) = delete;
    CMainFrame& operator=(const CMainFrame&) = delete;

    bool CreateMainWindow(const wchar_t* className, const wchar_t* title, HINSTANCE instance);
    // 1 running; 0 stop; -1 the tray icon is switched off; -2 the status monitor is off.
    int StartUp();
    int DuplicationChk();
    int LoadRegSet();
    int LoadResDll();
    bool DisableIconReg();
    // 1 the printer is present (or a utility runs); 0 it is gone (its entries were removed).
    int ChkDelPrn();
    int DestroyWindow();
    LRESULT WndProc(HWND window, UINT message, WPARAM w, LPARAM l);
    HWND Window() const { return m_hWnd; }
    HMENU Menu() const { return m_hMenu.get(); }
    DWORD SelectedIcon() const { return m_selected; }
    HICON ShownIcon() const { return m_iconAdded ? m_nid.hIcon : nullptr; }
    HICON Icon(int index) const { return index >= 0 && index < 3 ? m_icons[index].get() : nullptr; }
    UINT InvitationPeriod() const { return m_invitationMs; }

    // The icon and the menu.
    BOOL ModifyIcon(DWORD index, BOOL add);
    void OnTrayNotify(UINT mouseMessage);
    int OnReloadSelection();
    void ReloadMenu();
    int IsRtlOS(HMENU submenu);
    int AddExMenu(HMENU submenu);
    void OnMeasureItem(MEASUREITEMSTRUCT* measure);
    void OnDrawItem(const DRAWITEMSTRUCT* draw);
    bool GetDepExeName(std::wstring& name, std::wstring* path = nullptr);
    bool IsInkOrderMenu(UINT id, const std::wstring& toolName);
    bool IsEnableInkOrder();
    bool GetDriverUpdateExeName(std::wstring& name, std::wstring* folder);
    bool IsDriverUpdateMenu(UINT id, const std::wstring& programName);
    bool IsDriverUpdateItem(UINT id);

    // The commands.
    void OnStatusWindow();
    void OnPreferences();
    int StartSTMExe(const std::wstring& programPath, int preferences);
    BOOL StartExe(const std::wstring& commandLine);
    void OnUniAux(UINT id);
    LRESULT OnStartDepExe();
    LRESULT OnCheckWebNavi();
    int IsGetPrinterStatus();
    void OnTimer(UINT_PTR id);

    // A value of the driver key (subkey empty) or its Menu key by the driver-key lookup rule:
    // from HKLM when the profile's RegistryBaseSTM is 1 (a 260-byte read), else from the DAT
    // template, looked up by printer name or, with byDriver, by driver name.
    std::wstring DriverValue(const wchar_t* subkey, const wchar_t* name, bool byDriver = false);
    std::wstring MenuValue(UINT id) { return DriverValue(L"\\Menu", std::to_wstring(id).c_str()); }

    std::wstring printer, port, model, driver, targetKey, profile, resourcePath, tablePath, webNavi;
    int remove = 0, iconInstall = 0;

private:
    bool BuildContextMenu();
    void FreeResourceModules();
    bool LoadResourceModules();
    bool InstallerBusy();
    void ShowInstallerBusy();
    void ArmTimers();
    void Count(int counter);
    // Writes the usage counters and empties them, so that the next write hands over only what
    // is counted from now on.
    void FlushUsageLog();
    std::wstring ProgramFolderOfDriver();
    bool WriteParameterFile(const std::wstring& text, std::wstring& path);
    DWORD m_selected = 0;
    HWND m_hWnd = nullptr;
    kv::platform::UniqueMenu m_hMenu;
    kv::platform::UniqueHandle m_hMap;
    kv::platform::UniqueModule m_resource;
    kv::platform::UniqueModule m_imageModule;  // the picture module when it is not m_resource
    HMODULE m_image = nullptr;                 // the picture module in use: m_imageModule, else m_resource
    kv::platform::UniqueIcon m_icons[3];       // shown through m_nid, which does not own them
    bool m_iconsLoaded = false;
    NOTIFYICONDATAW m_nid{};
    bool m_iconAdded = false;
    bool m_destroyed = false;
    int m_rtl = 0;
    std::vector<ExMenuItem> m_items;
    int m_itemCount = 0;
    std::wstring m_texts[5];
    std::wstring m_busyCaption, m_busyText;
    UINT m_printerCheckMs = 0;
    UINT m_invitationMs = 0;
    CUtyCall m_uty;
    // The counters since the last write (a fresh object after each write), under their lock:
    // the utility worker counts too.
    std::mutex m_usageLock;
    std::unique_ptr<CStmUsageLog> m_usage = std::make_unique<CStmUsageLog>();
};

// The Run key's tray entries of a printer: the printer-named value, the target-key-named value
// ("QYLTarget\P..."), and a value whose text names the parameter file.
void DeleteStartupReg(const std::wstring& printer, const std::wstring& parameterFile);

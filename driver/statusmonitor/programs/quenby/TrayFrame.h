// Quenby's tray frame: one tray process per printer (the open-window map's tray slot), the
// settings that switch the tray on, the notification icon, and the clean-up when the tray is
// switched off, its printer is deleted or it shuts down.
#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

constexpr wchar_t kTrayWindowClass[] = L"TrayIconWClass";
constexpr wchar_t kTrayWindowTitle[] = L"Ulvex TrayIcon";
constexpr UINT kTrayReload = WM_USER + 200;
constexpr UINT kTrayCallback = WM_USER + 100;
constexpr int kTrayMapKind = 3;

#ifdef _WIN64
static_assert(sizeof(NOTIFYICONDATAW) == 976, "the notification-icon record at its full size");
#endif

class CTrayFrame {
public:
    CTrayFrame() = default;
    ~CTrayFrame();
    bool Create(HINSTANCE instance);
    // 1 running; 0 stop; -1 the tray icon is switched off; -2 the status monitor is off.
    int StartUp();
    int DuplicationChk();
    int LoadRegSet();
    int LoadResDll();
    bool DisableIconReg();
    // 1 the printer is present; 0 it is gone (its entries were removed).
    int ChkDelPrn();
    int DestroyWindow();
    LRESULT WndProc(HWND window, UINT message, WPARAM w, LPARAM l);
    HWND Window() const { return m_hWnd; }

    std::wstring printer, port, model, driver, targetKey, profile, resourcePath;
    int remove = 0, iconInstall = 0;

private:
    bool AddIcon();
    void ReadSelectedIcon();
    HWND m_hWnd = nullptr;
    HANDLE m_hMap = nullptr;
    HMODULE m_resource = nullptr;
    HICON m_icons[3] = {};
    DWORD m_selected = 0;
    NOTIFYICONDATAW m_nid{};
    bool m_iconAdded = false;
    bool m_destroyed = false;
};

// The Run key's tray entries of a printer: the printer-named value, the target-key-named value
// ("QYLTarget\P..."), and a value whose text names the parameter file.
void DeleteStartupReg(const std::wstring& printer, const std::wstring& parameterFile);

// Hollins, the USB device-change watcher: a resident program with a tray icon whose menu switches
// the automatic replacement on and off. On each device-node change it compares the lists of new
// printers and of replace candidates with the ones it last saw and, when they differ, runs the
// automatic printer register: "0" to ask, then on 100 "1" to execute (elevated from Windows 6.2
// on); on 103 it restarts Windows (or shows "reboot") and ends.
#pragma once

#include "station/afx/afxwin.h"
#include "platform/handles.h"
#include "common/PrinterDBAccessor.h"
#include "station/register/common/ConfigFile.h"
#include "station/register/hollins/HollinsResource.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

// The tray icon's callback message.
constexpr UINT WM_HOLLINS_TRAY = 0x466;

extern const wchar_t kHollinsMutexName[];
extern const wchar_t kHollinsExecEventName[];

// The about box the system menu's about entry opens.
class CHollinsAboutDlg : public CDialogEx {
public:
    CHollinsAboutDlg() : CDialogEx(IDD_HOLLINS_ABOUTBOX) {}
};

class CHollinsDlg : public CDialogEx {
    DECLARE_DYNAMIC(CHollinsDlg)
public:
    explicit CHollinsDlg(CWnd* parent = nullptr) : CDialogEx(IDD_HOLLINS_DIALOG, parent) {}
    ~CHollinsDlg() override;

    static bool HasDifference(const std::vector<ZULPrinterInfo>& a, const std::vector<ZULPrinterInfo>& b);
    static bool NeedAdministratorPermissions(DWORD major, DWORD minor);
    bool NeedAdministratorPermissions();

    bool IsDevListChanged();
    void UpdateDevList();
    // 0, the register's exit code, -10 (no path), -11 (not started); runs are serialised. After an
    // executed replacement the process ends (m_endProcess).
    int TryExecute();
    int Ask(const std::wstring& registerPath);
    int Execute(const std::wstring& registerPath);
    void AutoExecuteThread();

    // What tests set or read: the Windows version (major, minor; 0: the system's), how the process
    // ends after a replacement, the comparisons made and an event signalled after each.
    DWORD m_versionMajor = 0, m_versionMinor = 0;
    std::function<void(UINT)> m_endProcess = [](UINT code) { ::ExitProcess(code); };
    std::atomic<int> m_nComparisons{0};
    kv::platform::UniqueHandle m_hCompared{::CreateEventW(nullptr, FALSE, FALSE, nullptr)};
    bool MenuChecked() const { return m_menuChecked; }

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    void OnWindowPosChanging(WINDOWPOS* position);
    BOOL OnDeviceChange(UINT eventType, DWORD_PTR data);
    void OnMenuEnableReplace();
    void OnBnClickedStart();
    void OnBnClickedClose();
    void OnClose();
    void OnSysCommand(UINT id, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void ShowTrayMenu();
    void StopWorker();

    ConfigFile m_config;
    std::mutex m_eventLock, m_stopLock, m_executeLock;
    int m_nDeviceEvent = 0;
    bool m_bThreadEnd = false;
    kv::platform::UniqueHandle m_hExecEvent, m_worker;
    std::vector<ZULPrinterInfo> m_vecNewPrinter, m_vecReplaceCandidate;
    std::wstring m_strRegisterPath;
    bool m_menuChecked = false;
    CString m_menuText;
    NOTIFYICONDATAW m_tray{};
    bool m_trayAdded = false;
};

class CHollinsApp : public CWinApp {
public:
    explicit CHollinsApp(LPCWSTR appName = nullptr) : CWinApp(appName) {}
    BOOL InitInstance() override;
    int ExitInstance() override;
    bool IsExecuted();
    kv::platform::UniqueHandle m_hLocalMutex;
    // Tests: called with the dialog before it runs.
    std::function<void(CHollinsDlg&)> m_prepareDialog;

private:
    bool m_comInitialised = false;
};

// The small wait dialog (template 111 of the UI resource module) that covers the switching of a
// printer-sharing agent from the monitoring preferences: it starts the agent operation 100 ms
// after it opens, on the agent module's worker or through the bidirectional library's setup
// program, and closes at the completion message (1034 from the setup program, 1035 from the
// worker) or at the latest 10 000 ms after the start. Its timers run on the window-timer seam.
#pragma once

#include "driver/statusmonitor/acquisition/CheckBid.h"
#include "driver/statusmonitor/utilities/StmString.h"
#include "platform/handles.h"

#include <windows.h>

class CWaitDlg {
public:
    static constexpr int kTemplate = 111;
    static constexpr UINT kSetupMessage = WM_USER + 10;  // 1034, from the setup program
    static constexpr UINT kAgentMessage = WM_USER + 11;  // 1035, from the agent worker
    static constexpr UINT_PTR kStartTimer = 1;
    static constexpr UINT kStartDelayMs = 100;
    static constexpr UINT_PTR kWaitTimer = 10;
    static constexpr UINT kWaitMs = 10000;

    CWaitDlg(const wchar_t* driver, const wchar_t* printer, const wchar_t* resourcePath, HWND owner);
    virtual ~CWaitDlg();
    CWaitDlg(const CWaitDlg&) = delete;
    CWaitDlg& operator=(const CWaitDlg&) = delete;

    bool IsResourceLoaded() const { return static_cast<bool>(m_hResource); }
    // Whether the resource module holds dialog template 111.
    bool HasTemplate() const;
    void SetMode(int mode) { m_nMode = mode; }
    // Runs template 111 modally (it performs the operation); the dialog's end code.
    INT_PTR DoModal();
    // The agent operation for the mode (0 off, 1 on, else install only): with the agent module,
    // 1 when its worker was started, else 0; without it, the setup program's start (modes 0, 1).
    int SetSAgentEx(int mode);
    int Result() const { return m_nResult; }

    HWND m_hWnd = nullptr;

protected:
    virtual void Start();
    bool RunRyxSetup(bool on);
    void OnTimer(UINT_PTR id);
    void KillCurrentTimer();
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hOwner = nullptr;
    kv::platform::UniqueModule m_hResource;  // the UI resource module, loaded as data
    int m_nResult = 0;
    UINT_PTR m_nTimer = 0;
    bool m_bStartPending = false;
    int m_nMode = 0;
    CStmString m_strDriver, m_strPrinter;
    CAgentControl m_agent;
};

// The setup program of the bidirectional library, in its "InstallDir" (HKEY_LOCAL_MACHINE
// "Software\Norda\RYXAPIInfo"); the installer and that library agree on the name.
constexpr wchar_t kRyxSetupProgram[] = L"RyxSetup.exe";
// The command line of the setup program: the quoted path, the fixed options, the window and
// message to post back (lower-case hexadecimal) and the agent switch.
std::wstring RyxSetupCommandLine(const std::wstring& program, HWND window, UINT message, bool on);

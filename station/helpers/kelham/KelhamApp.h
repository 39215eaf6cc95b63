// Kelham, the print-manager watchdog: starts the print manager, waits for its end and, when it
// ended abnormally, asks the user whether to start it again. It stops watching without asking
// when the print manager ended with one of its own exit codes (0, 2, -100 to -103) or wrote the
// session-end marker. No visible window; one per session; exit code 0.
#pragma once

#include "station/afx/afxwin.h"
#include "platform/handles.h"
#include "station/helpers/kelham/KelhamResource.h"

#include <string>

// The watch thread's question to the dialog's thread (the answer, IDOK or IDCANCEL, is the
// result of the sent message).
constexpr UINT WM_KELHAM_ASK_RESTART = WM_APP + 1;

extern const wchar_t kKelhamMutexName[];

// Whether the print manager's exit code ends the watch without a question.
bool IsExpectedPrintManagerExit(int exitCode);
// The question's message for a primary language id: 129 for Japanese (17), else 130.
UINT KelhamRestartMessage(WORD primaryLanguage);
// The marker the print manager of process `processId` leaves in the data folder: the folder
// followed by "procid" and the id (the folder's text taken as it is, never as a format).
std::wstring KelhamProcessMarker(const std::wstring& dataFolder, DWORD processId);

class CKelhamDlg : public CDialogEx {
    DECLARE_DYNAMIC(CKelhamDlg)
public:
    explicit CKelhamDlg(CWnd* parent = nullptr) : CDialogEx(IDD_KELHAM_DIALOG, parent) {}
    ~CKelhamDlg() override;

    // Starts the program ("open", shown normally), waits for its end; false when it could not start.
    static bool RunApplication(const std::wstring& path, const std::wstring& parameters, DWORD& exitCode, DWORD& processId);
    // The watch loop (on the watch thread); ends by posting the dialog its close request.
    void ProcessWatch();

    // Taken at start (the low 10 bits of the user's default language id); tests may set it after.
    WORD m_wPrimaryLanguage = 0;
    std::wstring m_strPrintManager;  // module DriverTool (13), x86
    std::wstring m_strDataFolder;    // SystemProgramData, where the print manager leaves its markers
    std::wstring m_strEndSession;    // SystemProgramData followed by "endsession"
    // The watch thread, for tests to wait on (kept until the dialog goes).
    HANDLE WatchThread() const { return m_watch.get(); }

protected:
    BOOL OnInitDialog() override;
    void OnWindowPosChanging(WINDOWPOS* position);
    LRESULT OnAskRestart(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    kv::platform::UniqueHandle m_watch;
};

class CKelhamApp : public CWinApp {
public:
    explicit CKelhamApp(LPCWSTR appName = nullptr) : CWinApp(appName) {}
    BOOL InitInstance() override;
    int ExitInstance() override;
    // Creates the single-instance mutex; true when another watchdog holds it.
    bool IsExecuted();

    kv::platform::UniqueHandle m_hLocalMutex;
};

// The maintenance tool's application object: one instance per logon, the print-job SDK brought
// up and ended, the command line and the user's locale read, the language module loaded, and
// the main dialog run modally. Also the tool's settings flags and the restart of Windows.
#pragma once

#include "station/afx/afxwin.h"
#include "platform/handles.h"

// The single-instance mutex (logon-local), followed directly by the model name.
constexpr wchar_t kWrenmoorMutexName[] = L"Local\\ZUL_Maintenance Local Mutex" L"KV470";

class CWrenmoorApp : public CWinApp {
public:
    CWrenmoorApp();
    ~CWrenmoorApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;
    HINSTANCE LoadAppLangResourceDLL() override;
    virtual HINSTANCE LoadLangResourceDLLFromUserLocale(LPCWSTR pattern, LPCWSTR folder, LCID& lcid);
    virtual HINSTANCE LoadLangResourceDLLForLocale(LPCWSTR pattern, LCID lcid);

    // Another instance runs under this logon (the mutex is created and kept either way).
    BOOL IsExecuted();
    // Fills the printer name, language id, date order and measurement system from the command
    // line (m_lpCmdLine when the start set it, else the process's).
    void ParseCommandLine();
    // Date order and measurement system from the user's locale where the line left them open.
    void GetOSLocalizeInfo();

    CString m_strPrinterName;
    int m_nLCID = 0;
    int m_nDateFormat = 3;
    int m_nMeasureUnit = 2;
    kv::platform::UniqueHandle m_hLocalMutex;

    DECLARE_MESSAGE_MAP()
};

// An integer of section "flags" of the settings file beside the executable (its path with
// ".ini" in place of ".exe"), read afresh each time; the default when the key or file is missing.
int GetIniFlag(LPCWSTR key, int defaultValue);

// Restarts Windows unless the flag "reboot" is 0 (then TRUE at once). FALSE when the shutdown
// privilege cannot be enabled or the restart is refused.
BOOL Reboot();

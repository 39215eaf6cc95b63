// Calloway, the automatic printer register: started by the USB watcher, it decides whether the
// one new printer should take the place of the one registered printer that cannot be reached,
// asks the user (run "0": exit 100 to go on, 101 to stop) and performs the replacement in a
// progress dialog (run "1": exit 103 so that Windows restarts, 0 when the printers could not be
// locked, -7 on failure); -9 for any other argument. No message loop runs: the start-up does
// the work and the exit routine's result is the exit code.
#pragma once

#include "station/afx/afxwin.h"
#include "station/register/calloway/SDKAccessor.h"

#include <memory>

class AutoReplace;

// Exit codes and the executor decision's results.
enum : int {
    kCallowayGoOn = 100,
    kCallowayStop = 101,
    kCallowayRestart = 103,
    kCallowayFailed = -7,
    kCallowayInvalidParameter = -9,
    kCallowayNoAnswer = 102,  // logged when nobody was asked
};

class CCallowayApp : public CWinApp {
public:
    explicit CCallowayApp(LPCWSTR appName = nullptr) : CWinApp(appName) {}
    BOOL InitInstance() override;
    int ExitInstance() override;

    void main();
    // 100 without an argument, else the first argument's leading decimal number (0 for text
    // that does not start with one).
    int AnalyzeParam();
    int Ask();
    int Execute();
    // 0 with or without an executor (out), -1, -3, -4 or -5.
    int CreateExecuter(std::unique_ptr<AutoReplace>& out);
    // The message of the message file in the message dialog, with the display time-out.
    void ShowMessage(int messageId);
    void ShowText(const std::wstring& text);

    std::unique_ptr<SDKAccessor> m_pQRMSDK;  // the process's one accessor
    int m_nExitCode = 0;

private:
    bool m_bComInitialised = false;
};

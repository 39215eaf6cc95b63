// CQYUserProc: starting a command line plainly or as the user logged on at the console (the
// set-up program runs elevated in its starter's context, the programs it starts belong to the
// desktop session). CQyWtsApi binds the terminal-services library at run time.
#pragma once

#include "driver/statusmonitor/utilities/StmString.h"
#include "platform/handles.h"

#include <windows.h>

#include <string>

class CQyWtsApi {
public:
    ~CQyWtsApi();
    bool Load();
    bool IsTerminalService();
    BOOL QyWTSQuerySessionInformation(DWORD session, int infoClass, wchar_t** buffer, DWORD* bytes);
    void QyWTSFreeMemory(void* memory);
    BOOL QyWTSQueryUserToken(DWORD session, HANDLE* token);

private:
    kv::platform::UniqueModule m_hModule;
    int m_bEnable = 0;
    int m_bTerminalService = 0;
};

class CQYUserProc {
public:
    // CreateProcessW of the command line; waits for its end when asked (at most five minutes).
    BOOL WinExec(const wchar_t* commandLine, bool wait);
    // As the logged-on user when one is known, else (or when that fails) plainly.
    BOOL WinExecAsNowUser(const wchar_t* commandLine, bool wait);
    bool IsUserTokenNow();
    bool GetCurrentUserSID();
    BOOL QYCreateProcessAsUser(const wchar_t* commandLine, STARTUPINFOW* startup, PROCESS_INFORMATION* info);
    BOOL CreateProcessAsSessionId(DWORD session, const wchar_t* commandLine, PROCESS_INFORMATION* info);
    std::wstring QYGetUserStringSid();
    int GetProcessList(DWORD* ids);

    CStmString m_strOwnUser, m_strOwnDomain, m_strUser, m_strDomain;

private:
    // The first process of the target user: its token (the caller closes it); null when none.
    HANDLE FindUserToken(DWORD* pid, int skip);  // the caller closes the token
};

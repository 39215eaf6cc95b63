// The session seam: the logged-on user's session and the tokens a program starts others with.
// The active console session, a session's terminal-services texts and user token, the running
// processes with their sessions and their tokens' accounts, a token duplicated as primary, and
// starting a command line plainly or with a token. The system forms are the Windows calls (the
// terminal-services and process-status libraries bound by name from the system folder); with
// the emulated platform loaded (emulated_forms.h) the sessions, users and processes are the
// ones a test set, and every start is journaled across the processes of its control folder.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <string>

namespace kv::platform {

// WTSGetActiveConsoleSessionId of kernel32, taken by name; 0 without it.
DWORD ActiveConsoleSessionId();
// WTSQuerySessionInformationW of the current server (infoClass as WTS_INFO_CLASS); the text is
// released with FreeSessionText. FALSE with the system's error, ERROR_PROC_NOT_FOUND without
// the library's function.
BOOL QuerySessionText(DWORD session, int infoClass, wchar_t** text, DWORD* bytes);
void FreeSessionText(void* text);
// WTSQueryUserToken: the user token of the session's logged-on user (the caller closes it).
BOOL QuerySessionUserToken(DWORD session, HANDLE* token);
// EnumProcesses of the process-status library: up to `capacity` ids; the count, 0 on failure.
int ListProcessIds(DWORD* ids, DWORD capacity);
// Opens the process (query access) and its token with `access`; the caller closes the token.
BOOL OpenProcessTokenById(DWORD pid, DWORD access, HANDLE* token);
// ProcessIdToSessionId.
BOOL SessionOfProcess(DWORD pid, DWORD* session);
// The token's user account (names of at most 260 characters); FALSE when it cannot be read.
BOOL TokenAccount(HANDLE token, std::wstring& name, std::wstring& domain);
// The token's user as a string security identifier; empty when it cannot be read.
std::wstring TokenUserSid(HANDLE token);
// DuplicateTokenEx as a primary token with maximum access at identification level.
BOOL DuplicatePrimaryToken(HANDLE token, HANDLE* primary);
// CreateProcessAsUserW with the token: no application name, default security, no inherited
// handles, no folder of its own.
BOOL StartProcessAsUser(HANDLE token, wchar_t* commandLine, DWORD flags, void* environment, STARTUPINFOW* startup,
                        PROCESS_INFORMATION* info);
// CreateProcessW of the command line in the caller's context: no application name, default
// security, no inherited handles, no environment or folder of its own.
BOOL StartProcess(wchar_t* commandLine, DWORD flags, STARTUPINFOW* startup, PROCESS_INFORMATION* info);

}  // namespace kv::platform
#endif

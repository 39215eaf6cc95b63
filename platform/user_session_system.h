// The session seam's system forms, for the platform's forms record (emulated_forms.cpp).
#pragma once

#ifdef _WIN32
#include <windows.h>

namespace kv::platform::session_system {

DWORD WINAPI ActiveConsoleSessionId(void);
BOOL WINAPI QuerySessionInformationW(DWORD session, int infoClass, LPWSTR* buffer, DWORD* bytes);
void WINAPI FreeSessionMemory(PVOID memory);
BOOL WINAPI QuerySessionUserToken(ULONG session, PHANDLE token);
BOOL WINAPI ListProcessIds(DWORD* ids, DWORD bytes, DWORD* returned);
BOOL WINAPI OpenProcessTokenById(DWORD pid, DWORD access, PHANDLE token);
BOOL WINAPI SessionOfProcess(DWORD pid, DWORD* session);
BOOL WINAPI GetTokenAccountW(HANDLE token, LPWSTR name, DWORD nameChars, LPWSTR domain, DWORD domainChars);
BOOL WINAPI GetTokenUserSidW(HANDLE token, LPWSTR sid, DWORD chars);
BOOL WINAPI DuplicatePrimaryToken(HANDLE token, PHANDLE primary);
BOOL WINAPI StartProcessAsUser(HANDLE token, LPWSTR commandLine, DWORD flags, LPVOID environment, LPSTARTUPINFOW startup,
                               LPPROCESS_INFORMATION info);
BOOL WINAPI StartProcess(LPWSTR commandLine, DWORD flags, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info);

}  // namespace kv::platform::session_system
#endif

// The session seam's emulated forms (user_session.h): the session, users and processes a test
// set in the shared state; tokens stand for them; every start is journaled.
#pragma once

#include <windows.h>

namespace kvpe {

DWORD WINAPI EmuActiveConsoleSessionId(void);
BOOL WINAPI EmuQuerySessionInformationW(DWORD session, int infoClass, LPWSTR* buffer, DWORD* bytes);
void WINAPI EmuFreeSessionMemory(PVOID memory);
BOOL WINAPI EmuQuerySessionUserToken(ULONG session, PHANDLE token);
BOOL WINAPI EmuListProcessIds(DWORD* ids, DWORD bytes, DWORD* returned);
BOOL WINAPI EmuOpenProcessTokenById(DWORD pid, DWORD access, PHANDLE token);
BOOL WINAPI EmuSessionOfProcess(DWORD pid, DWORD* session);
BOOL WINAPI EmuGetTokenAccountW(HANDLE token, LPWSTR name, DWORD nameChars, LPWSTR domain, DWORD domainChars);
BOOL WINAPI EmuGetTokenUserSidW(HANDLE token, LPWSTR sid, DWORD chars);
BOOL WINAPI EmuDuplicatePrimaryToken(HANDLE token, PHANDLE primary);
BOOL WINAPI EmuStartProcessAsUser(HANDLE token, LPWSTR commandLine, DWORD flags, LPVOID environment, LPSTARTUPINFOW startup,
                                  LPPROCESS_INFORMATION info);
BOOL WINAPI EmuStartProcess(LPWSTR commandLine, DWORD flags, LPSTARTUPINFOW startup, LPPROCESS_INFORMATION info);

}  // namespace kvpe

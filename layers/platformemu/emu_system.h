// The emulated platform's system-state forms: the user's region, threads' execution states, the
// event source and event logs, the internet connection, local RPC servers, restart requests,
// the property-sheet host, the Windows version, the test folder root, the console session and
// the service states, each as a test set it.
#pragma once

#include <windows.h>
#include <rpc.h>

namespace kvpe {

GEOID WINAPI EmuGetUserGeoID(GEOCLASS geoClass);
EXECUTION_STATE WINAPI EmuSetThreadExecutionState(EXECUTION_STATE flags);
BOOL WINAPI EmuReportSourceEventA(LPCSTR source, WORD type, WORD category, DWORD eventId, PSID user, WORD count,
                                  LPCSTR* strings);
BOOL WINAPI EmuInternetGetConnectedState(LPDWORD flags, DWORD reserved);
RPC_STATUS RPC_ENTRY EmuRpcBindingFromStringBindingW(RPC_WSTR stringBinding, RPC_BINDING_HANDLE* binding);
BOOL WINAPI EmuExitWindowsEx(UINT flags, DWORD reason);
HMODULE WINAPI EmuLoadPropertySheetHost();
HMODULE WINAPI EmuLoadSnmpLibrary();
BOOL WINAPI EmuGetVersionExW(LPOSVERSIONINFOW info);
HANDLE WINAPI EmuOpenEventLogW(LPCWSTR server, LPCWSTR source);
BOOL WINAPI EmuBackupEventLogW(HANDLE log, LPCWSTR backupFile);
BOOL WINAPI EmuCloseEventLog(HANDLE log);
BOOL WINAPI EmuSetTestFolderRoot(LPCWSTR root);
DWORD WINAPI EmuGetTestFolderRoot(LPWSTR buffer, DWORD capacity);
BOOL WINAPI EmuGetConsoleUserSidW(LPWSTR buffer, DWORD capacity);
int WINAPI EmuGetConsoleUserLocaleInfoW(LCTYPE type, LPWSTR buffer, int chars);
BOOL WINAPI EmuSetDefaultPrinterW(LPCWSTR printerName);
int WINAPI EmuQueryServiceCurrentState(LPCWSTR serviceName, LPDWORD state);

}  // namespace kvpe

// The emulated platform's spooler forms: queues and printer data pass through to the system's
// spooler; documents go into the shared job table instead, and their bytes to the emulated
// printer of their queue; change watches of this process see the table's changes with job items.
#pragma once

#include "layers/platformemu/emu_shared.h"

#include <windows.h>
#include <winspool.h>

namespace kvpe {

BOOL WINAPI EmuOpenPrinterW(LPWSTR name, LPHANDLE printer, LPPRINTER_DEFAULTSW defaults);
BOOL WINAPI EmuClosePrinter(HANDLE printer);
DWORD WINAPI EmuStartDocPrinterW(HANDLE printer, DWORD level, LPBYTE docInfo);
BOOL WINAPI EmuWritePrinter(HANDLE printer, LPVOID data, DWORD count, LPDWORD written);
BOOL WINAPI EmuEndDocPrinter(HANDLE printer);
BOOL WINAPI EmuStartPagePrinter(HANDLE printer);
BOOL WINAPI EmuEndPagePrinter(HANDLE printer);
BOOL WINAPI EmuGetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
BOOL WINAPI EmuSetPrinterW(HANDLE printer, DWORD level, LPBYTE buffer, DWORD command);
BOOL WINAPI EmuSetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD command);
BOOL WINAPI EmuEnumJobsW(HANDLE printer, DWORD firstJob, DWORD jobCount, DWORD level, LPBYTE buffer, DWORD size,
                         LPDWORD needed, LPDWORD returned);
BOOL WINAPI EmuGetJobW(HANDLE printer, DWORD jobId, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed);
DWORD WINAPI EmuGetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR value, LPDWORD type, LPBYTE data, DWORD size,
                                  LPDWORD needed);
DWORD WINAPI EmuSetPrinterDataExW(HANDLE printer, LPCWSTR key, LPCWSTR value, DWORD type, LPBYTE data, DWORD size);
BOOL WINAPI EmuEnumPrintersW(DWORD flags, LPWSTR name, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed,
                             LPDWORD returned);
HANDLE WINAPI EmuAddPrinterW(LPWSTR server, DWORD level, LPBYTE buffer);
BOOL WINAPI EmuDeletePrinter(HANDLE printer);
BOOL WINAPI EmuEnumPortsW(LPWSTR server, DWORD level, LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD returned);
BOOL WINAPI EmuXcvDataW(HANDLE xcv, PCWSTR dataName, PBYTE input, DWORD inputSize, PBYTE output, DWORD outputSize,
                        PDWORD needed, PDWORD status);
// The driver's document settings: a DEVMODE of the emulated driver (its own private part),
// the caller's fields merged in, and a scripted sheet for DM_IN_PROMPT (KvPeScriptDocumentSheet).
LONG WINAPI EmuDocumentPropertiesW(HWND owner, HANDLE printer, LPWSTR device, PDEVMODEW output, PDEVMODEW input,
                                   DWORD mode);
HANDLE WINAPI EmuFindFirstPrinterChangeNotification(HANDLE printer, DWORD filter, DWORD options, LPVOID notifyOptions);
BOOL WINAPI EmuFindNextPrinterChangeNotification(HANDLE change, PDWORD changes, LPVOID notifyOptions,
                                                 LPVOID* notifyInfo);
BOOL WINAPI EmuFindClosePrinterChangeNotification(HANDLE change);
BOOL WINAPI EmuFreePrinterNotifyInfo(PPRINTER_NOTIFY_INFO info);

// Tells this process's watches of the printer about a change of a job (0: no job item).
void NotifyJob(const SharedJob& job, DWORD changes, bool removed);
void NotifyPrinter(const WCHAR* printer, DWORD changes);
void SetFeedPrinter(bool feed);
// A document of the recording device context: in the job table, but not fed to the printer as
// a raw job (the DC hands its pages to the printer's job information itself).
DWORD StartDeviceDocument(HANDLE printer, DOC_INFO_1W* info);

}  // namespace kvpe

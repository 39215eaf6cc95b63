// The functions of Ashgrove.dll, the print-job SDK, for the library and its clients (records,
// callback types and result codes: Ashgrove.h). All are cdecl and exported by plain name,
// except QRM_CancelPreparePrint, which is exported under its type-encoded name only: bind it
// with GetProcAddress(module, QRM_CANCEL_PREPARE_PRINT_EXPORT) as PFN_QRM_CancelPreparePrint,
// or link the import library (ashgrove_client), which maps the C name to that export.
// A handle is the number 1, 2, 3 ... of a successful open (only its low 32 bits are read).
#pragma once

#include "station/sdk/Ashgrove.h"

#include <windows.h>

#include <cstdint>

#ifdef _WIN64
#define QRM_CANCEL_PREPARE_PRINT_EXPORT "?QRM_CancelPreparePrint@@YAHQEAX@Z"
#else
#define QRM_CANCEL_PREPARE_PRINT_EXPORT "?QRM_CancelPreparePrint@@YAHQAX@Z"
#endif

extern "C" {

int __cdecl QRM_InitInstance(void);
int __cdecl QRM_ExitInstance(void);
int __cdecl QRM_OpenPrinter(const wchar_t* printerName, void** handle, QRMEventCallback onEvent,
                            QRMFinishPrintCallback onPrint, QRMFinishMaintenanceCallback onMaintenance,
                            QRMFinishInitializeCallback onInitialize);
int __cdecl QRM_OpenPrinterEx(const wchar_t* printerName, void** handle, QRMEventCallback onEvent,
                              QRMFinishPrintCallback onPrint, QRMFinishMaintenanceCallback onMaintenance,
                              QRMFinishInitializeCallback onInitialize, QRMChangeStateCallback2 onChangeState,
                              uint32_t flags);
int __cdecl QRM_ClosePrinter(void* handle);
int __cdecl QRM_EnumRegisteredPrinters(QRMRegisteredPrinter* buffer, uint32_t size, uint32_t* needed);
int __cdecl QRM_GetSDKVersion(wchar_t* buffer);  // at least 16 characters
int __cdecl QRM_GetPrinterStatus(void* handle, int32_t* state);
int __cdecl QRM_GetPrinterInformation(void* handle, int32_t id, void* record);
int __cdecl QRM_SetPrinterInformation(void* handle, int32_t id, void* record);
int __cdecl QRM_PreparePrint(void* handle);
int __cdecl QRM_ResetEvent(void* handle, int32_t eventCode);
int __cdecl QRM_ResetEventEx(void* handle, int32_t eventCode, int32_t button);
int __cdecl QRM_PerformMaintenance(void* handle, int32_t id, void* parameter, void* result);
int __cdecl QRM_InitializePrinter(void* handle, uint16_t flags);
// settings: the extended print settings, or null.
int __cdecl QRM_BeginJob(void* handle, DEVMODEW* devmode, uint32_t* jobId, QRMPrintCompletionCallback callback,
                         HDC printDC, QRMPrintSettingEX* settings);
// kind QRM_PRINT_IMAGE_SOURCE_FILE (image: wide path) or _STREAM (image: IStream*); placement
// null: centred; callbackOnly 1: no image, the drawing function draws the page; draw and
// context: the drawing function (on the printing thread) and its context.
int __cdecl QRM_PrintRequest(void* handle, uint32_t jobId, uint32_t kind, const void* image, const RECT* placement,
                             uint32_t copies, uint32_t* printId, DEVMODEW* devmode, uint8_t callbackOnly,
                             QRMOptionalDrawCallback draw, void* context);
int __cdecl QRM_EndJob(void* handle, uint32_t jobId);
int __cdecl QRM_CancelJob(void* handle, uint32_t jobId);
int __cdecl QRM_GetPrintingInformation(void* handle, QRMPrintingInformation* info);
int __cdecl QRM_Lock(void* handle, uint32_t target);
int __cdecl QRM_Unlock(void* handle, uint32_t target);
int __cdecl QRM_CheckLock(void* handle, uint32_t target, int32_t* state);

typedef int(__cdecl* PFN_QRM_CancelPreparePrint)(void* const handle);
// Through the import library only (the library itself has no export of this name).
__declspec(dllimport) int __cdecl QRM_CancelPreparePrint(void* const handle);

}  // extern "C"

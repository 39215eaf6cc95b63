// The print-job SDK's public header, for the library and its clients: the records that the
// SDK's callbacks hand to the application. Every record starts with the handle of the
// receiving client (its low 32 bits are the handle; the rest is zero) and is zero-filled
// before it is written; the SDK frees it after the callback returns. Layouts are fixed for
// both builds (x64 and x86), pinned at the end of this header.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>

extern "C" {

// ---- Types -------------------------------------------------------------------------------

// TYPE_EVENT (1): an event occurred or was reset. 96 bytes in both builds.
struct QRMEventCallbackData {
    void* Handle;              // x64 0, x86 0: the receiving client
    uint32_t EventCode;        // x64 8, x86 4
    uint32_t FatalErrorCode;   // x64 12, x86 8: the status's service code (occurred events of a poll), else 0
    int64_t NotifyTime;        // 16: seconds since 1970-01-01 UTC
    uint32_t IsEventOccurred;  // 24: 1 occurred, 0 reset
    uint32_t IsResetRequired;  // 28: 1 the event stays until the client answers it (occurred events)
    uint32_t Parameter[8];     // 32: the event's parameters (occurred events)
    uint8_t Reserved[32];      // 64: zero
};

// TYPE_FINISH_PRINT (2): the printer finished a job. x64 304 bytes, x86 300.
struct QRMFinishPrintCallbackData {
    void* Handle;                // 0
    wchar_t DocumentName[128];   // x64 8, x86 4: the job's name, zero-terminated
    uint32_t Number;             // x64 264, x86 260: the printer's printed-job number
    uint8_t Reserved[36];        // zero
};

// TYPE_FINISH_MAINTENANCE (3): a maintenance operation ended. x64 56 bytes, x86 48.
struct QRMFinishMaintenanceCallbackData {
    void* Handle;           // 0
    uint32_t MaintenanceID; // x64 8, x86 4
    uint32_t Result;        // x64 12, x86 8: 1 the operation succeeded, 0 it failed
    void* ResultTarget;     // x64 16, x86 12: the caller's result target given with the request
    uint8_t Reserved[32];   // zero
};

// TYPE_FINISH_INITIALIZE (4): an initialisation ended. x64 48 bytes, x86 44.
struct QRMFinishInitializeCallbackData {
    void* Handle;            // 0
    uint32_t InitializeFlag; // x64 8, x86 4
    uint32_t Result;         // x64 12, x86 8: 1 success, 0 failure
    uint8_t Reserved[32];    // zero
};

// TYPE_CHANGE_STATE (5): the SDK printer state changed. x64 48 bytes, x86 44.
struct QRMChangeStateCallbackData {
    void* Handle;          // 0
    uint32_t stNewStatus;  // x64 8, x86 4: SDK printer state
    uint32_t stOldStatus;  // x64 12, x86 8
    uint8_t Reserved[32];  // zero
};

// One registered printer of QRM_EnumRegisteredPrinters: 368 wide characters (736 bytes), each
// string zero-terminated in its field.
struct QRMRegisteredPrinter {
    wchar_t PrinterName[256];  // the queue name
    wchar_t ModelName[32];     // "Quintara KV470"
    wchar_t SerialNo[32];
    wchar_t USBID[32];
    wchar_t Reserved[16];      // not written
};

// ---- Functions the application registers --------------------------------------------------

typedef void(CALLBACK* QRMEventCallback)(QRMEventCallbackData* data);
typedef void(CALLBACK* QRMFinishPrintCallback)(QRMFinishPrintCallbackData* data);
typedef void(CALLBACK* QRMFinishMaintenanceCallback)(QRMFinishMaintenanceCallbackData* data);
typedef void(CALLBACK* QRMFinishInitializeCallback)(QRMFinishInitializeCallbackData* data);
// The first argument is always null.
typedef void(CALLBACK* QRMChangeStateCallback2)(void* reserved, QRMChangeStateCallbackData* data);

}  // extern "C"

// ---- Layouts -------------------------------------------------------------------------------

static_assert(sizeof(QRMRegisteredPrinter) == 736, "registered printer");
static_assert(offsetof(QRMRegisteredPrinter, ModelName) == 512, "registered printer");
static_assert(offsetof(QRMRegisteredPrinter, SerialNo) == 576, "registered printer");
static_assert(offsetof(QRMRegisteredPrinter, USBID) == 640, "registered printer");
static_assert(sizeof(QRMEventCallbackData) == 96, "event record");
static_assert(offsetof(QRMEventCallbackData, NotifyTime) == 16, "event record");
static_assert(offsetof(QRMEventCallbackData, IsEventOccurred) == 24, "event record");
static_assert(offsetof(QRMEventCallbackData, Parameter) == 32, "event record");
#if defined(_WIN64)
static_assert(offsetof(QRMEventCallbackData, EventCode) == 8, "event record");
static_assert(offsetof(QRMEventCallbackData, FatalErrorCode) == 12, "event record");
static_assert(sizeof(QRMFinishPrintCallbackData) == 304, "finish-print record");
static_assert(offsetof(QRMFinishPrintCallbackData, DocumentName) == 8, "finish-print record");
static_assert(offsetof(QRMFinishPrintCallbackData, Number) == 264, "finish-print record");
static_assert(sizeof(QRMFinishMaintenanceCallbackData) == 56, "finish-maintenance record");
static_assert(offsetof(QRMFinishMaintenanceCallbackData, MaintenanceID) == 8, "finish-maintenance record");
static_assert(offsetof(QRMFinishMaintenanceCallbackData, Result) == 12, "finish-maintenance record");
static_assert(offsetof(QRMFinishMaintenanceCallbackData, ResultTarget) == 16, "finish-maintenance record");
static_assert(sizeof(QRMFinishInitializeCallbackData) == 48, "finish-initialise record");
static_assert(offsetof(QRMFinishInitializeCallbackData, Result) == 12, "finish-initialise record");
static_assert(sizeof(QRMChangeStateCallbackData) == 48, "change-state record");
static_assert(offsetof(QRMChangeStateCallbackData, stOldStatus) == 12, "change-state record");
#else
static_assert(offsetof(QRMEventCallbackData, EventCode) == 4, "event record");
static_assert(offsetof(QRMEventCallbackData, FatalErrorCode) == 8, "event record");
static_assert(sizeof(QRMFinishPrintCallbackData) == 300, "finish-print record");
static_assert(offsetof(QRMFinishPrintCallbackData, DocumentName) == 4, "finish-print record");
static_assert(offsetof(QRMFinishPrintCallbackData, Number) == 260, "finish-print record");
static_assert(sizeof(QRMFinishMaintenanceCallbackData) == 48, "finish-maintenance record");
static_assert(offsetof(QRMFinishMaintenanceCallbackData, MaintenanceID) == 4, "finish-maintenance record");
static_assert(offsetof(QRMFinishMaintenanceCallbackData, Result) == 8, "finish-maintenance record");
static_assert(offsetof(QRMFinishMaintenanceCallbackData, ResultTarget) == 12, "finish-maintenance record");
static_assert(sizeof(QRMFinishInitializeCallbackData) == 44, "finish-initialise record");
static_assert(offsetof(QRMFinishInitializeCallbackData, Result) == 8, "finish-initialise record");
static_assert(sizeof(QRMChangeStateCallbackData) == 44, "change-state record");
static_assert(offsetof(QRMChangeStateCallbackData, stOldStatus) == 8, "change-state record");
#endif

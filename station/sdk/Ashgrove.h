// The print-job SDK's public header, for the library and its clients: the records that the
// SDK's callbacks hand to the application. Every record starts with the handle of the
// receiving client (its low 32 bits are the handle; the rest is zero) and is zero-filled
// before it is written; the SDK frees it after the callback returns. Layouts are fixed for
// both builds (x64 and x86), pinned at the end of this header.
#pragma once

#ifdef _WIN32
#include <windows.h>
#else
#define CALLBACK  // plain C++ users of the records (rules, fuzz targets)
#define __cdecl
typedef void* HDC;
#endif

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

// ---- Information records (QRM_GetPrinterInformation / QRM_SetPrinterInformation) ----------

enum QRMPrinterInfoID : int32_t {
    QRM_INFO_ID_PRINTERINFO = 0,
    QRM_INFO_ID_FIRMWAREVERSION = 1,
    QRM_INFO_ID_PAPER = 2,
    QRM_INFO_ID_INK = 3,
    QRM_INFO_ID_MAINTENANCETANK = 4,
    QRM_INFO_ID_BUZZER = 5,
    QRM_INFO_ID_ENERGYSAVING = 6,
    QRM_INFO_ID_TOTALNUMBERPRINT = 7,
    QRM_INFO_ID_BIDADJUST = 8,
    QRM_INFO_ID_ALL = 9,
    QRM_INFO_ID_PAPERFEED = 10,
    QRM_INFO_ID_PERIODICNOZZLECHECK = 100,
    QRM_INFO_ID_MEDIATABLE = 101,
    QRM_INFO_ID_HEATER = 102,
    QRM_INFO_ID_PAPERFEED_NOCHECK = 103,
    QRM_INFO_ID_BIDADJUST_NOCHECK = 104,
    QRM_INFO_ID_PAPER_PRINTERID = 105,
    QRM_INFO_ID_STM = 106,
    QRM_INFO_ID_CSICINFO = 107,
    QRM_INFO_ID_CSICTCODE = 108,
};

struct QRMPrinterInfo {            // id 0
    wchar_t ModelName[32];         // the queue's driver name
    wchar_t SerialNumber[32];
};
struct QRMFirmwareVersionInfo {    // id 1
    wchar_t FirmwareVersion[32];
    uint32_t VersionStatus;        // 1 the firmware file is newer, 2 the printer's is newer, 0 otherwise
};
struct QRMPaperInfo {              // ids 2, 105
    int32_t PaperType;             // SDK media id (105: the printer's media id)
    uint32_t PaperRemaining;
    int32_t PaperWidth;            // millimetres (read only)
};
struct QRMInkInfo {                // id 3: Y, LC, C, LM, BK, M, then two slots that are always -1
    int32_t InkRemainingAmount[8];
};
struct QRMMaintenanceTankInfo {    // id 4
    int32_t MaintenanceTank;
};
struct QRMBuzzerInfo {             // id 5: 0 on, 1 off
    uint32_t Buzzer;
};
struct QRMEnergySavingInfo {       // id 6: 1-6
    uint32_t EnergySaving;
};
struct QRMTotalPrintInfo {         // id 7
    uint32_t TotalNumberPrint;
};
struct QRMBidAdjustInfo {          // ids 8, 104
    int32_t PaperType;
    int32_t Quality;
    int32_t Gap;
};
struct QRMAllInfo {                // id 9: ids 2, 3 and 4 one after the other
    QRMPaperInfo Paper;
    QRMInkInfo Ink;
    QRMMaintenanceTankInfo MaintenanceTank;
};
struct QRMPaperFeedInfo {          // ids 10, 103
    int32_t PaperType;             // -2 for none
    int32_t ePaperWidth;           // width class 0-6, or 255
    int32_t ePf;                   // feed correction
};
struct QRMPeriodicNozzleCheckInfo {  // id 100: 0 on, 1 off
    uint32_t ePeriodNozzleCheck;
};
struct QRMMediaTableInfo {         // id 101 (the printer's 113-byte record, field by field)
    uint8_t Index;
    uint8_t Reserved[3];
    uint8_t A;
    uint8_t B[7];
    uint16_t C;
    uint16_t D[7];
    uint16_t E[7];
    uint8_t F;
    uint8_t G;
    uint16_t H[8];
    uint16_t I[8];
    uint8_t J;
    uint8_t K[4][7];
    uint8_t L;
    uint8_t M;
    uint8_t N;
    uint32_t O;
    uint32_t P;
};
struct QRMHeaterInfo {             // id 102: 0 on, 1 off
    uint32_t eHeater;
};
struct QRMSTMInfo {                // id 106: 0 the status monitor may run, 1 it must stay off
    uint32_t eSTM;
};
struct QRMCSICInfo {               // id 107 (the printer's 216-byte record widened)
    uint32_t Slot;                 // in: the ink slot in the first byte
    uint32_t Value[25];            // printer bytes 0-99
    uint64_t Value64[12];          // printer bytes 100-195
    uint32_t Flag[20];             // printer bytes 196-215, one each
};
struct QRMCSICTCodeInfo {          // id 108
    wchar_t TCode[6][16];
};

// ---- Maintenance and initialisation -------------------------------------------------------

enum QRMMaintenanceID : int32_t {
    QRM_MAINTENANCE_ID_CLEANING = 0,
    QRM_MAINTENANCE_ID_NOZZLECHECK = 1,
    QRM_MAINTENANCE_ID_DIAGNOSISCLEANING = 2,
    QRM_MAINTENANCE_ID_AUTONOZZLECHECK = 3,
    QRM_MAINTENANCE_ID_GAPADJUST = 4,
    QRM_MAINTENANCE_ID_FIRMWAREUPDATE = 5,
    QRM_MAINTENANCE_ID_PAPERFEEDADJUST = 6,
    QRM_MAINTENANCE_ID_FORCEFIRMWAREUPDATE = 100,
    QRM_MAINTENANCE_ID_PRINTPRNFILE = 101,
};

// The parameter of id 101.
struct QRMPrinterFileInfo {
    wchar_t FilePath[260];         // the file to send
    wchar_t JobName[64];           // at most 63 characters; the printer reports the job under it
};

// Nozzle results written through the result target of ids 2 and 3.
enum : uint32_t {
    QRM_NOZZLE_RESULT_OK = 0,
    QRM_NOZZLE_RESULT_CLOGGED = 1,
    QRM_NOZZLE_RESULT_UNKNOWN = 2,
};

// Initialisation flags.
enum : uint16_t {
    QRM_INIT_STATUSMONITOR_OFF = 0x1,
    QRM_INIT_PREPAREPRINT_NOZZLECHECK = 0x2,
    QRM_INIT_NO_FIRMWARE_UPDATE = 0x80,
};

// ---- Print jobs ---------------------------------------------------------------------------

// What the completion function given to QRM_BeginJob receives for each page and once for the
// job. x64 64 bytes, x86 60.
struct QRMPrintCompletionData {
    void* Handle;             // the printer handle of QRM_BeginJob
    uint32_t nNJobID;         // x64 8, x86 4: the notification job
    uint32_t nPageID;         // the page's print id (0 for the job)
    int32_t eCompleteObject;  // 0 the job, 1 a page
    int32_t eCompleteResult;  // QRM_PRINT_COMPLETE_RESULT_SUCCESS 0, _CANCEL 1, _FAILED 2
    uint32_t stPrintProgress[2];  // a page: its copy number and the copies of its request
    uint8_t Reserved[32];
};

// The extended print settings of QRM_BeginJob: taken only when the first header value is 0;
// each pointer null when its setting is not given. x64 56 bytes, x86 32.
struct QRMPrintSettingEX {
    uint32_t Header[2];           // 0: the first value must be 0
    int32_t* pnMedia;             // x64 8, x86 8: the driver's media id
    int32_t* pnColorManagementEx; // x64 16, x86 12
    int32_t* pnQualityType;       // x64 24, x86 16: the quality to ask for (inside the recommended range)
    int32_t* pnMargins;           // x64 32, x86 20
    void* pstPaperSize;           // x64 40, x86 24: two 32-bit values (width, length; tenths of a millimetre)
    uint8_t* pIsGrayAdjust;       // x64 48, x86 28: 1 gray adjustment on
};

// What the drawing function given to QRM_PrintRequest receives, on the printing thread, with
// the page started on the DC. x64 64 bytes, x86 52.
struct QRMOptionalDrawData {
    void* Handle;        // the printer handle of QRM_BeginJob
    HDC hPrintDC;        // x64 8, x86 4: the printer DC, StartPage done
    uint32_t nNJobID;    // x64 16, x86 8
    uint32_t nPrintID;   // x64 20, x86 12
    void* pContext;      // x64 24, x86 16: the context given to QRM_PrintRequest
    uint8_t Reserved[32];
};

// QRM_GetPrintingInformation. x64 48 bytes, x86 44.
struct QRMPrintingInformation {
    void* Handle;
    uint32_t nSDKTotal;    // x64 8, x86 4: pages of the SDK not yet finished
    uint32_t nInSpooler;   // x64 12, x86 8: of them, pages spooling or printing
    uint8_t Reserved[32];
};

// Image sources of QRM_PrintRequest.
enum : uint32_t {
    QRM_PRINT_IMAGE_SOURCE_FILE = 0,    // the image is a wide file path
    QRM_PRINT_IMAGE_SOURCE_STREAM = 1,  // the image is an IStream*
};

// ---- Functions the application registers --------------------------------------------------

typedef void(CALLBACK* QRMEventCallback)(QRMEventCallbackData* data);
typedef void(CALLBACK* QRMFinishPrintCallback)(QRMFinishPrintCallbackData* data);
typedef void(CALLBACK* QRMFinishMaintenanceCallback)(QRMFinishMaintenanceCallbackData* data);
typedef void(CALLBACK* QRMFinishInitializeCallback)(QRMFinishInitializeCallbackData* data);
// The first argument is always null.
typedef void(CALLBACK* QRMChangeStateCallback2)(void* reserved, QRMChangeStateCallbackData* data);
// The completion function of QRM_BeginJob (each page, then the job) and the drawing function
// of QRM_PrintRequest: in the exports' convention (cdecl).
typedef void(__cdecl* QRMPrintCompletionCallback)(QRMPrintCompletionData* data);
typedef void(__cdecl* QRMOptionalDrawCallback)(QRMOptionalDrawData* data);

}  // extern "C"

// ---- Layouts -------------------------------------------------------------------------------

#ifdef _WIN32

static_assert(sizeof(QRMPrinterInfo) == 128, "information record 0");
static_assert(sizeof(QRMFirmwareVersionInfo) == 68, "information record 1");
static_assert(sizeof(QRMPaperInfo) == 12, "information record 2");
static_assert(sizeof(QRMAllInfo) == 48, "information record 9");
static_assert(sizeof(QRMMediaTableInfo) == 116, "media-table entry");
static_assert(offsetof(QRMMediaTableInfo, C) == 12 && offsetof(QRMMediaTableInfo, F) == 42, "media-table entry");
static_assert(offsetof(QRMMediaTableInfo, H) == 44 && offsetof(QRMMediaTableInfo, J) == 76, "media-table entry");
static_assert(offsetof(QRMMediaTableInfo, L) == 105 && offsetof(QRMMediaTableInfo, O) == 108, "media-table entry");
static_assert(sizeof(QRMCSICInfo) == 280, "ink-chip record");
static_assert(offsetof(QRMCSICInfo, Value64) == 104 && offsetof(QRMCSICInfo, Flag) == 200, "ink-chip record");
static_assert(sizeof(QRMCSICTCodeInfo) == 192, "T-code record");
static_assert(sizeof(QRMPrinterFileInfo) == 648, "printer-file record");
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
static_assert(sizeof(QRMPrintCompletionData) == 64, "completion record");
static_assert(offsetof(QRMPrintCompletionData, nNJobID) == 8 && offsetof(QRMPrintCompletionData, stPrintProgress) == 24,
              "completion record");
static_assert(sizeof(QRMPrintSettingEX) == 56 && offsetof(QRMPrintSettingEX, pIsGrayAdjust) == 48, "print settings");
static_assert(sizeof(QRMOptionalDrawData) == 64 && offsetof(QRMOptionalDrawData, nNJobID) == 16 &&
                  offsetof(QRMOptionalDrawData, pContext) == 24, "drawing record");
static_assert(sizeof(QRMPrintingInformation) == 48 && offsetof(QRMPrintingInformation, nInSpooler) == 12,
              "printing information");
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
static_assert(sizeof(QRMPrintCompletionData) == 60, "completion record");
static_assert(offsetof(QRMPrintCompletionData, nNJobID) == 4 && offsetof(QRMPrintCompletionData, stPrintProgress) == 20,
              "completion record");
static_assert(sizeof(QRMPrintSettingEX) == 32 && offsetof(QRMPrintSettingEX, pIsGrayAdjust) == 28, "print settings");
static_assert(sizeof(QRMOptionalDrawData) == 52 && offsetof(QRMOptionalDrawData, nNJobID) == 8 &&
                  offsetof(QRMOptionalDrawData, pContext) == 16, "drawing record");
static_assert(sizeof(QRMPrintingInformation) == 44 && offsetof(QRMPrintingInformation, nInSpooler) == 8,
              "printing information");
static_assert(offsetof(QRMFinishMaintenanceCallbackData, MaintenanceID) == 4, "finish-maintenance record");
static_assert(offsetof(QRMFinishMaintenanceCallbackData, Result) == 8, "finish-maintenance record");
static_assert(offsetof(QRMFinishMaintenanceCallbackData, ResultTarget) == 12, "finish-maintenance record");
static_assert(sizeof(QRMFinishInitializeCallbackData) == 44, "finish-initialise record");
static_assert(offsetof(QRMFinishInitializeCallbackData, Result) == 8, "finish-initialise record");
static_assert(sizeof(QRMChangeStateCallbackData) == 44, "change-state record");
static_assert(offsetof(QRMChangeStateCallbackData, stOldStatus) == 8, "change-state record");
#endif
#endif  // _WIN32

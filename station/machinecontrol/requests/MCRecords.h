// The records that requests carry in their values, byte for byte as they cross the
// machine-control interface. Wide texts are UTF-16 (char16_t, the size of the Windows wchar_t);
// pointer-sized fields are fixed at 64 bits so that x64 and x86 modules share one layout.
#pragma once

#include <cstddef>
#include <cstdint>

// MCTag_MC_BidiCommand (25): the head of a raw bidirectional command; the command bytes follow.
struct MC_BidiCommandHeader {
    uint32_t dwLength;   // command bytes
    uint32_t dwKind;     // channel kind: 0x10010003, 0x10010004 or 0x10000005
    uint32_t dwMode;     // 0 exchange, 1 exchange with reply, 2 send-through
    uint32_t dwReserved;
};
static_assert(sizeof(MC_BidiCommandHeader) == 16, "raw command head");

// Tag 26: one piece of a file job (the address of the bytes and their count).
struct MC_JobFileResult {
    uint64_t qwAddress;
    int32_t nLength;
    int32_t nReserved;
};
static_assert(sizeof(MC_JobFileResult) == 16, "job-file piece");

// MCTag_MC_JobFileInfo (45).
struct MC_JobFileInfo {
    char16_t wstrFilePath[512];
    char16_t wstrDocName[64];
};
static_assert(sizeof(MC_JobFileInfo) == 1152, "job-file record");

// MCTag_MC_JobDeleteInfo (37).
enum : int32_t { MCJobDelete_All = 0, MCJobDelete_ById = 1, MCJobDelete_ByName = 2 };
struct MC_JobDeleteInfo {
    int32_t nDeleteType;
    uint32_t dwJobId;
    char16_t wstrJobName[512];
};
static_assert(sizeof(MC_JobDeleteInfo) == 1032, "job-delete record");

// MCTag_MC_PreparePrintInfo (38).
struct MC_PreparePrintInfo {
    uint32_t dwM3;
    int32_t nM4;  // 0 off, 1 on
};
static_assert(sizeof(MC_PreparePrintInfo) == 8, "prepare-print record");

// MCTag_MC_JobInfo (33).
enum : int32_t {
    MCJobState_Pending = 0,
    MCJobState_Printing = 1,
    MCJobState_Completed = 2,
    MCJobState_Canceled = 3,
    MCJobState_Aborted = 4,
    MCJobState_None = 0x7FFFFFFF,
};
struct MC_JobInfo {
    uint8_t byType;
    uint8_t bySecond;
    uint16_t usJobId;
    int32_t nKind;
    int32_t nState;
    char16_t wstrFirstName[32];
    char16_t wstrJobName[64];
    char16_t wstrThirdName[32];
    uint32_t dwCode;
    int32_t nCounters[8];
    int64_t tmStart;
    int64_t tmEnd;
    uint32_t dwValue;
    uint32_t dwPictureCount;
};
static_assert(sizeof(MC_JobInfo) == 328, "job-information record");
static_assert(offsetof(MC_JobInfo, wstrJobName) == 76 && offsetof(MC_JobInfo, wstrThirdName) == 204, "job names");
static_assert(offsetof(MC_JobInfo, dwCode) == 268 && offsetof(MC_JobInfo, tmStart) == 304, "job counters and times");
static_assert(offsetof(MC_JobInfo, dwPictureCount) == 324, "picture count");

// MCTag_MC_NVRAMInfo (32).
struct MC_NVRAMInfo {
    uint16_t usStartAddr;
    uint16_t usCount;
    uint32_t dwReserved;
    uint64_t qwData;  // address of the caller's bytes (writes)
};
static_assert(sizeof(MC_NVRAMInfo) == 16, "NVRAM record");

// Tag 39: current settings.
struct MC_CurrentSettings {
    uint8_t bySerial[10];
    uint8_t byUsbId[18];
    uint32_t dwTotalPrint;
    int64_t tmCutter;
    int64_t tmClock;
    uint8_t byNozzleCheck;
    uint8_t byCleaning;
    uint8_t byReserved1[2];
    uint32_t dwEco;
    uint8_t byBuzzer;
    uint8_t byReserved2[7];
};
static_assert(sizeof(MC_CurrentSettings) == 64, "current settings");
static_assert(offsetof(MC_CurrentSettings, dwTotalPrint) == 28 && offsetof(MC_CurrentSettings, tmCutter) == 32,
              "current settings counters");
static_assert(offsetof(MC_CurrentSettings, dwEco) == 52 && offsetof(MC_CurrentSettings, byBuzzer) == 56, "eco, buzzer");

// Tag 42: device-id texts MFG, CMD, MDL, CLS, DES, RID.
constexpr int MCDeviceId_TextCount = 6;
constexpr int MCDeviceId_TextUnits = 64;
struct MC_DeviceID {
    char16_t wstrText[MCDeviceId_TextCount][MCDeviceId_TextUnits];
};
static_assert(sizeof(MC_DeviceID) == 768, "device-id record");

// Tag 29: one cartridge chip.
constexpr int MCInkCart_Count = 6;
struct MC_CsicInfo {
    int32_t nReplyCode;
    uint32_t dwValue[24];           // PDY at [1] (byte 8), PDM at [2] (12), IC1 at [9] (40)
    char16_t wstrText[3][16];       // LOG at [2] (byte 164)
    uint8_t byPresent[20];          // PDY [1] (197), PDM [2] (198), IC1 [9] (205), LOG [19] (215)
};
static_assert(sizeof(MC_CsicInfo) == 216, "cartridge record");
static_assert(offsetof(MC_CsicInfo, wstrText) == 100 && offsetof(MC_CsicInfo, byPresent) == 196, "cartridge texts");

// Tag 30: T-codes; tag 31: colour values.
struct MC_CsicTCode {
    char16_t wstrTCode[MCInkCart_Count][16];
};
static_assert(sizeof(MC_CsicTCode) == 192, "T-code table");
struct MC_CsicColorInfo {
    int32_t nColor[MCInkCart_Count][3];
};
static_assert(sizeof(MC_CsicColorInfo) == 72, "colour table");

// Tags 40 and 41: one error-history entry.
struct MC_ErrorHistoryEntry {
    uint16_t usErrorCode;
    uint8_t byValue[6];  // m2 .. m7
    uint8_t byReserved[2];
};
static_assert(sizeof(MC_ErrorHistoryEntry) == 10, "error-history entry");
constexpr int MCErrorHistory_PageEntries = 20;

// MCTag_MC_PaperRemain (44).
struct MC_PaperRemain {
    int32_t nValue[4];
};
static_assert(sizeof(MC_PaperRemain) == 16, "paper-remain record");

// MCTag_MC_PaperExchangeInfo (34).
struct MC_PaperExchangeInfo {
    int32_t nPaperType;
    int32_t nMaxLength;
    int32_t nRemainLength;
};
static_assert(sizeof(MC_PaperExchangeInfo) == 12, "paper-exchange record");

// MCTag_MC_Bidi (43), MCTag_MC_PaperFeed (46).
struct MC_Bidi {
    int32_t nType;
    int32_t nQuality;
    int32_t nGap;
};
static_assert(sizeof(MC_Bidi) == 12, "BiD record");
struct MC_PaperFeed {
    uint8_t byType;
    uint8_t byWidth;
    uint8_t byReserved[2];
    int32_t nAdjust;
};
static_assert(sizeof(MC_PaperFeed) == 8, "paper-feed record");

// MCTag_MC_MediaTableInfo (47), MCTag_MC_MediaTableRequest (48).
constexpr int MCMediaTable_Count = 10;
constexpr int MCMediaTable_EntrySize = 112;
struct MC_MediaTableInfo {
    uint8_t byEntry[MCMediaTable_EntrySize];
};
static_assert(sizeof(MC_MediaTableInfo) == 112, "media-table entry");
struct MC_MediaTableRequest {
    uint8_t byIndex;
    uint8_t byEntry[MCMediaTable_EntrySize];
};
static_assert(sizeof(MC_MediaTableRequest) == 113, "media-table request");

// Request ids.
enum : uint32_t {
    MC_REQ_OP_RESET = 0x10003,
    MC_REQ_OP_NOZZLECHECKAUTO = 0x10006,
    MC_REQ_OP_DIAGNOSIS_CLEANING = 0x10008,
    MC_REQ_OP_HEADCLEANING_NORMAL = 0x10009,
    MC_REQ_OP_HEADCLEANING_STRONG = 0x1000a,
    MC_REQ_OP_SET_TIME = 0x1000b,
    MC_REQ_OP_SET_BID = 0x1000c,
    MC_REQ_OP_SET_PAPERFEED = 0x1000d,
    MC_REQ_OP_SET_MEDIATABLE = 0x1000e,
    MC_REQ_OP_SET_HEATER_ON = 0x1000f,
    MC_REQ_OP_SET_HEATER_OFF = 0x10010,

    MC_REQ_ST_SLEEPTIME = 0x20001,
    MC_REQ_ST_PERIODICNOZZLECHECK_ON = 0x20002,
    MC_REQ_ST_PERIODICNOZZLECHECK_OFF = 0x20003,
    MC_REQ_ST_STARTUPCLEANING_ON = 0x20004,
    MC_REQ_ST_STARTUPCLEANING_OFF = 0x20005,
    MC_REQ_ST_BUZZER_ON = 0x20006,
    MC_REQ_ST_BUZZER_OFF = 0x20007,
    MC_REQ_ST_SET_EXCHANGEDPAPERINFO = 0x20008,
    MC_REQ_ST_STATUSCODE = 0x20009,
    MC_REQ_ST_GET_BRS = 0x2000A,
    MC_REQ_ST_STATUS = 0x2000B,
    MC_REQ_ST_NOZZLECHECKRESULT = 0x2000C,
    MC_REQ_ST_GET_COLORBASE = 0x2000F,
    MC_REQ_ST_VERSION = 0x20012,
    MC_REQ_ST_DEVICEID = 0x20013,
    MC_REQ_ST_GET_CURRENTSETTINGS = 0x20014,
    MC_REQ_ST_GET_USBID = 0x20015,
    MC_REQ_ST_SET_NOZZLECHECK_PERMITTED = 0x20016,
    MC_REQ_ST_SET_NOZZLECHECK_NOTPERMITTED = 0x20017,
    MC_REQ_ST_GET_ERRORHISTORYNORMAL = 0x20019,
    MC_REQ_ST_GET_ERRORHISTORYFATAL = 0x20020,
    MC_REQ_ST_CANCEL_INKCHANGEDFLG = 0x20040,
    MC_REQ_ST_CANCEL_PAPERCHANGEFLG = 0x20041,
    MC_REQ_ST_CANCEL_CLEANING_FAILED = 0x20042,
    MC_REQ_ST_PAPER_REMAIN_INFO = 0x20045,
    MC_REQ_ST_GET_CSICINFO = 0x20100,
    MC_REQ_ST_GET_CSIC_TCODE = 0x20101,
    MC_REQ_ST_GET_CSIC_COLORINFO = 0x20102,
    MC_REQ_ST_GET_BRS_SIZE = 0x20103,
    MC_REQ_ST_GET_COLORBASE_SIZE = 0x20104,
    MC_REQ_ST_GET_CSICINFO_ALL = 0x20105,
    MC_REQ_ST_GET_MEDIATABLE = 0x20110,
    MC_REQ_ST_GET_HEATER = 0x20111,

    MC_REQ_JB_FILE = 0x30003,
    MC_REQ_JB_DELETE = 0x30004,
    MC_REQ_JB_GET_JOBINFO = 0x3000d,
    MC_REQ_JB_PREPARE_PRINT = 0x3000e,
    MC_REQ_JB_SET_PREPARE_PRINT_AID_ON = 0x30010,
    MC_REQ_JB_SET_PREPARE_PRINT_AID_OFF = 0x30011,

    MC_REQ_FA_GET_NVRAM = 0x40001,
    MC_REQ_FA_SET_NVRAM = 0x40002,
    MC_REQ_FA_GET_NVRAMALL = 0x40005,
    MC_REQ_FA_SET_NVRAMALL = 0x40006,
};

// NVRAM geometry.
constexpr uint32_t NVRAM_Addr_Start = 0;
constexpr uint32_t NVRAM_Addr_End = 8191;
constexpr uint32_t NVRAM_Size = NVRAM_Addr_End + 1;
constexpr uint32_t NVRAM_ReadPiece = 64;
constexpr uint32_t NVRAM_WritePiece = 128;

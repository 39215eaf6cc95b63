// The printer status record that the status request returns (444 bytes, little-endian), and the
// decoders of the printer's binary status reply ("@BDC ST2" 0D 0A, a 2-byte body length, then
// fields of a header byte, a size byte and a value) into it.
#pragma once

#include <cstddef>
#include <cstdint>

// Printer state codes (`eState`).
enum MCPrtStt : int32_t {
    MCPrtStt_Error = 0,
    MCPrtStt_SelfPrinting = 1,
    MCPrtStt_Printing = 2,
    MCPrtStt_Idle = 3,
    MCPrtStt_Canceling = 5,
    MCPrtStt_Cleaning = 6,
    MCPrtStt_InkDrying = 7,
    MCPrtStt_PowerSave = 8,
    MCPrtStt_Unknown = 0x7FFFFFFF,
};

// Error codes (a selection has names; the others are used by value).
enum MCPrtErr : int32_t {
    MCPrtErr_Fatal = 1,
    MCPrtErr_InkError = 20,
    MCPrtErr_Residual_PaperJam = 30,
    MCPrtErr_NoMainteBox = 41,
    MCPrtErr_AID = 50,
    MCPrtErr_Unknown = 0x7FFFFFFF,
};

constexpr int32_t kMCStatusNotKnown = 0x7FFFFFFF;

#pragma pack(push, 1)
struct QRMInkSlot {
    uint8_t replaceFlag;   // the masked bit of the 0E field (1, 2, 4 ... 0x20) or 0
    uint8_t colorCode;     // colour code of the slot's 0F element
    uint8_t reserved0[2];
    int32_t state;         // cartridge letter code: 1 "i", 2 "w", 3 "r", 4 "n", 5 "g", 0 other
    int32_t rawValue;      // the cartridge byte as received when it is none of the letters
    uint8_t info2First;    // bit i of the 24 field's first value
    uint8_t info2Second;   // bit i of the 24 field's second value
    uint8_t reserved1[2];
};

struct QRMPrinterStatusRecord {
    uint8_t stStateValid;
    uint8_t reserved0[3];
    int32_t eState;
    uint8_t errorValid;
    uint8_t reserved1[3];
    int32_t errorCode;
    uint8_t warningsPresent;
    uint8_t warningCount;
    uint8_t reserved2[2];
    int32_t warningCodes[16];
    int32_t fatalServiceCode;
    int32_t fatalMainteCode;
    int32_t cleaningTime;
    int32_t tankState;
    int32_t tankRawValue;
    QRMInkSlot ink[6];
    int32_t cancelCode;
    int32_t paperJamCode;
    uint16_t jobName[64];      // UTF-16, zero-terminated
    int32_t jobCounter1;
    int32_t jobCounter2;
    uint8_t jobNamePresent;
    uint8_t reserved3[3];
    uint8_t serial[10];
    uint8_t highPrecisionPresent;
    uint8_t highPrecisionId[60];
    uint8_t reserved4;
    int32_t paperRemain;
    int32_t paperWidth;
    int32_t paperKind;
    uint8_t formExchange;
    uint8_t reserved5[3];
    int32_t aidStop;
    int32_t headGradient;
};
#pragma pack(pop)

static_assert(sizeof(QRMInkSlot) == 16, "ink slot");
static_assert(sizeof(QRMPrinterStatusRecord) == 444, "status record");
static_assert(offsetof(QRMPrinterStatusRecord, eState) == 4, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, errorCode) == 12, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, warningCount) == 17, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, warningCodes) == 20, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, fatalServiceCode) == 84, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, tankRawValue) == 100, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, ink) == 104, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, cancelCode) == 200, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, jobName) == 208, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, jobCounter1) == 336, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, jobNamePresent) == 344, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, serial) == 348, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, highPrecisionPresent) == 358, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, highPrecisionId) == 359, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, paperRemain) == 420, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, paperWidth) == 424, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, paperKind) == 428, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, formExchange) == 432, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, aidStop) == 436, "offset");
static_assert(offsetof(QRMPrinterStatusRecord, headGradient) == 440, "offset");

// The header of the binary status reply.
constexpr char kMCStatusReplyHeader[] = "@BDC ST2\r\n";
constexpr size_t kMCStatusReplyHeaderSize = 10;
constexpr size_t kMCStatusReplyBodyOffset = 12;

// Full decode into the record (cleared first). True when the whole reply was understood; a
// failed decode keeps every field decoded so far. Reads nothing outside [reply, reply+length).
bool MCDecodePrinterStatus(const uint8_t* reply, size_t length, QRMPrinterStatusRecord& record);
// Decodes only the state field (01) into the record (cleared first); true when it was present
// (eState is then the state code, MCPrtStt_Unknown for a byte without one).
bool MCDecodePrinterState(const uint8_t* reply, size_t length, QRMPrinterStatusRecord& record);

// Code tables of the decoder (exposed for the emulator's tests and for readers of the record).
int32_t MCStateCodeOfByte(uint8_t value);
int32_t MCErrorCodeOfByte(uint8_t value);
int32_t MCWarningCodeOfByte(uint8_t value);  // 0 for a byte that has no warning code
int32_t MCLetterCode(uint8_t value);         // 0 for a byte that is none of the letters

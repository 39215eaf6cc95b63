// The records of the exchange-block exports: the Mabel request the rendering module hands to
// CreateMabelInfo, its job-options record, the Mabel information block whose address is the
// job's handle, and the job block VeskInfo inside it. Little-endian, natural alignment; x64 and
// x86 layouts pinned at the end.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/gd/bandout/job_blocks.h"

extern "C" {

// Job-option flags of the job-options record.
enum : std::uint32_t {
    kJobOptionDuplexFirst = 0x1,     // which duplex flag is set
    kJobOptionDuplexSide = 0x4,      // the duplex-side flag
    kJobOptionResetColour = 0x10,    // the settings' colour adjustments reset for the job
    kJobOptionsPassed = 0x20 | 0x80 | 0x100 | 0x200 | 0x400 | 0x800,
};

// Job flags of VeskInfo.
enum : std::uint32_t {
    kJobFlagAlways = 0x1,
    kJobFlagDuplexFirst = 0x2,
    kJobFlagDuplexOther = 0x4,
    kJobFlagDuplexSide = 0x8,
    kJobFlagOption20 = 0x10,
    kJobFlagProfileValue = 0x800,
    kJobFlagOption800 = 0x1000,
};

struct MabelJobOptions {          // x64 16, x86 8
    void* writerUser;             // 0: the writer's user value
    std::uint32_t flags;          // 8 (x86 4): job-option flags
};

struct MabelRequest {             // x64 48, x86 24
    const void* devMode;          // 0: the job's DEVMODE (1016 bytes, the driver's own)
    const MabelJobOptions* options;   // 8
    const wchar_t* userText;      // 16: zero-terminated
    const wchar_t* documentText;  // 24: zero-terminated
    BandWriterFn writer;          // 32
    const wchar_t* printerName;   // 40
};

struct VeskInfo {                 // x64 104, x86 64
    std::uint32_t reserved0;      // 0 (x64 also 4)
    void* settings;               // 8 (x86 4): the job's settings object
    std::uint32_t jobFlags;       // 16 (x86 8)
    std::uint32_t reserved20;     // 20 (x86 12)
    std::uint8_t* statusReply;    // 24 (x86 16): the stored status reply and one zero byte, or null
    std::uint32_t statusLength;   // 32 (x86 20)
    wchar_t* userText;            // 40 (x86 24)
    std::uint32_t userLength;     // 48 (x86 28): characters
    wchar_t* documentText;        // 56 (x86 32)
    std::uint32_t documentLength; // 64 (x86 36)
    BandWriterFn writer;          // 72 (x86 40)
    void* writerUser;             // 80 (x86 44)
    std::int32_t dmColor;         // 88 (x86 48)
    std::int32_t profileValue;    // 92 (x86 52): 0 no profile, -1 no value, else the value (99)
    std::uint32_t reserved96;     // 96 (x86 56)
    std::uint32_t reserved100;    // 100 (x86 60)
};

struct MabelInfo {                // x64 40, x86 24
    void* builder;                // 0: the job's builder
    VeskInfo* job;                // 8 (x86 4)
    void* printer;                // 16 (x86 8): the printer handle, open for the block's life
    std::uintptr_t reserved[2];   // 24, 32 (x86 12, 16)
#if UINTPTR_MAX == 0xFFFFFFFFu
    std::uint32_t reserved20;     // x86 20
#endif
};

// Records of DRVUIExFunc1 (natural alignment in both builds).
struct DrvUiJobRequest {          // functions 3 and 6: x64 16, x86 8
    const void* devMode;          // 0: the job's DEVMODE
    const wchar_t* printerName;   // 8 (x86 4)
};

struct DrvUiJobHandle {           // the handle of functions 3 and 4 (a moveable global block): x64 16, x86 8
    void* settings;               // 0: the settings object
    void* printer;                // 8 (x86 4): the printer handle
};

struct DrvUiTextRequest {         // function 5: x64 16, x86 8
    std::uint32_t chars;          // 0: the buffer's size in characters
    wchar_t* buffer;              // 8 (x86 4)
};

struct DrvUiSourceValues {        // function 7: 20 bytes
    std::uint32_t value44;        // 0: +0x44 of the current source's entry
    std::uint32_t value40;        // 4: +0x40
    std::uint32_t value38Low;     // 8: the 64-bit value +0x38, low half
    std::uint32_t value38High;    // 12: high half
    std::uint32_t filled;         // 16: 1 when the values were filled
};

struct DrvUiDeviceStringRequest { // function 10: x64 32, x86 16
    void* printer;                // 0: the printer handle
    const wchar_t* driverName;    // 8 (x86 4): not used; the queue's own driver counts
    const wchar_t* printerName;   // 16 (x86 8)
    std::int32_t flag;            // 24 (x86 12): 0 the string is asked of the printer
};

struct DrvUiDeviceStringResult {  // function 10: x64 16, x86 8
    wchar_t* buffer;              // 0: 520 bytes of this module, freed with function 11
    std::uint32_t length;         // 8 (x86 4): characters plus one
};

struct DrvUiPrePrintRequest {     // function 8: x64 24, x86 12
    const void* devMode;          // 0: the job's DEVMODE
    void* printer;                // 8 (x86 4): the printer handle
    void* status;                 // 16 (x86 8): a printer-status object of function 8, or null
};

struct DrvUiPrePrintStatus {      // function 8's pre-print status block: x64 1650 bytes, x86 1642
    std::uint32_t flags;          // 0: the pre-print flags
    void* status;                 // 8 (x86 4): the printer-status object, freed with function 9
    std::int32_t layoutKind;      // 16 (x86 8): as the job data's
    std::int32_t positioned;      // 20 (x86 12)
    std::int16_t paperId;         // 24 (x86 16)
    wchar_t names[3][260];        // 26 (x86 18): source, media and paper names
    std::uint8_t reserved[64];    // 1586 (x86 1578): zero
};

}  // extern "C"

// The bytes of the pre-print status block the caller gives (without the record's tail padding).
inline constexpr std::size_t kDrvUiPrePrintStatusBytes = offsetof(DrvUiPrePrintStatus, reserved) + 64;

static_assert(sizeof(DrvUiSourceValues) == 20, "source values");
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(sizeof(DrvUiPrePrintRequest) == 24 && offsetof(DrvUiPrePrintStatus, status) == 8 &&
                  offsetof(DrvUiPrePrintStatus, layoutKind) == 16 && offsetof(DrvUiPrePrintStatus, paperId) == 24 &&
                  offsetof(DrvUiPrePrintStatus, names) == 26 && kDrvUiPrePrintStatusBytes == 1650,
              "x64 pre-print status");
#else
static_assert(sizeof(DrvUiPrePrintRequest) == 12 && offsetof(DrvUiPrePrintStatus, status) == 4 &&
                  offsetof(DrvUiPrePrintStatus, layoutKind) == 8 && offsetof(DrvUiPrePrintStatus, paperId) == 16 &&
                  offsetof(DrvUiPrePrintStatus, names) == 18 && kDrvUiPrePrintStatusBytes == 1642,
              "x86 pre-print status");
#endif
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(sizeof(DrvUiJobRequest) == 16 && sizeof(DrvUiJobHandle) == 16 && sizeof(DrvUiTextRequest) == 16 &&
                  offsetof(DrvUiTextRequest, buffer) == 8 && sizeof(DrvUiDeviceStringRequest) == 32 &&
                  offsetof(DrvUiDeviceStringRequest, flag) == 24 && sizeof(DrvUiDeviceStringResult) == 16,
              "x64 DRVUIExFunc1 records");
#else
static_assert(sizeof(DrvUiJobRequest) == 8 && sizeof(DrvUiJobHandle) == 8 && sizeof(DrvUiTextRequest) == 8 &&
                  offsetof(DrvUiTextRequest, buffer) == 4 && sizeof(DrvUiDeviceStringRequest) == 16 &&
                  offsetof(DrvUiDeviceStringRequest, flag) == 12 && sizeof(DrvUiDeviceStringResult) == 8,
              "x86 DRVUIExFunc1 records");
#endif

#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(sizeof(MabelJobOptions) == 16 && offsetof(MabelJobOptions, flags) == 8, "x64 job options");
static_assert(sizeof(MabelRequest) == 48 && offsetof(MabelRequest, writer) == 32 && offsetof(MabelRequest, printerName) == 40,
              "x64 Mabel request");
static_assert(sizeof(VeskInfo) == 104 && offsetof(VeskInfo, settings) == 8 && offsetof(VeskInfo, jobFlags) == 16 &&
                  offsetof(VeskInfo, statusReply) == 24 && offsetof(VeskInfo, statusLength) == 32 &&
                  offsetof(VeskInfo, userText) == 40 && offsetof(VeskInfo, userLength) == 48 &&
                  offsetof(VeskInfo, documentText) == 56 && offsetof(VeskInfo, documentLength) == 64 &&
                  offsetof(VeskInfo, writer) == 72 && offsetof(VeskInfo, writerUser) == 80 &&
                  offsetof(VeskInfo, dmColor) == 88 && offsetof(VeskInfo, profileValue) == 92,
              "x64 VeskInfo");
static_assert(sizeof(MabelInfo) == 40 && offsetof(MabelInfo, job) == 8 && offsetof(MabelInfo, printer) == 16, "x64 Mabel block");
#else
static_assert(sizeof(MabelJobOptions) == 8 && offsetof(MabelJobOptions, flags) == 4, "x86 job options");
static_assert(sizeof(MabelRequest) == 24 && offsetof(MabelRequest, writer) == 16 && offsetof(MabelRequest, printerName) == 20,
              "x86 Mabel request");
static_assert(sizeof(VeskInfo) == 64 && offsetof(VeskInfo, settings) == 4 && offsetof(VeskInfo, jobFlags) == 8 &&
                  offsetof(VeskInfo, statusReply) == 16 && offsetof(VeskInfo, statusLength) == 20 &&
                  offsetof(VeskInfo, userText) == 24 && offsetof(VeskInfo, userLength) == 28 &&
                  offsetof(VeskInfo, documentText) == 32 && offsetof(VeskInfo, documentLength) == 36 &&
                  offsetof(VeskInfo, writer) == 40 && offsetof(VeskInfo, writerUser) == 44 &&
                  offsetof(VeskInfo, dmColor) == 48 && offsetof(VeskInfo, profileValue) == 52,
              "x86 VeskInfo");
static_assert(sizeof(MabelInfo) == 24 && offsetof(MabelInfo, job) == 4 && offsetof(MabelInfo, printer) == 8, "x86 Mabel block");
#endif

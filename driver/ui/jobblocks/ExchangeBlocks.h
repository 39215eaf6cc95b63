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

}  // extern "C"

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

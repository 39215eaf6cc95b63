// The initialisation record that the driver passes to the language module's LMWInitialize, and
// the module's result codes. The record crosses into the module: natural alignment in both
// builds, so the x64 offsets are those of the driver's interface and the x86 build packs its
// 4-byte pointers the same way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::driversystem {

struct LmwInitRecord {
    const wchar_t* driverName;    // x64 0, x86 0
    const wchar_t* infoFilePath;  // x64 8, x86 4: the driver-information file
    std::uint16_t languageId;     // x64 16, x86 8: 0xFFFF = the module's default
    std::uint16_t reserved;       // 0
    std::uint32_t byPrinter;      // x64 20, x86 12: 1 when initialised for a printer
    const wchar_t* printerName;   // x64 24, x86 16
    void* printerHandle;          // x64 32, x86 20
};

#if defined(_WIN64) || (!defined(_WIN32) && UINTPTR_MAX > 0xFFFFFFFFu)
static_assert(offsetof(LmwInitRecord, infoFilePath) == 8 && offsetof(LmwInitRecord, languageId) == 16 &&
              offsetof(LmwInitRecord, byPrinter) == 20 && offsetof(LmwInitRecord, printerName) == 24 &&
              offsetof(LmwInitRecord, printerHandle) == 32 && sizeof(LmwInitRecord) == 40);
#else
static_assert(offsetof(LmwInitRecord, infoFilePath) == 4 && offsetof(LmwInitRecord, languageId) == 8 &&
              offsetof(LmwInitRecord, byPrinter) == 12 && offsetof(LmwInitRecord, printerName) == 16 &&
              offsetof(LmwInitRecord, printerHandle) == 20 && sizeof(LmwInitRecord) == 24);
#endif

// Mode of LMWInitialize.
enum : int { kLmwForDriver = 1, kLmwForPrinter = 2 };

// Module results.
enum : int {
    kLmwOk = 1,
    kLmwFailed = -1,
    kLmwOutOfMemory = -3,
    kLmwInvalidArgument = -4,
    kLmwSizeOnly = -6,  // the answer's size was stored, nothing else
};

// Information kinds of LMWGetInformation the driver asks.
enum : int {
    kLmwInfoLanguageId = 1,   // the current language id (2 bytes)
    kLmwInfoLanguage = 3,     // request: two pointers in 8-byte slots; answer: id (2 bytes) and name
    kLmwInfoWatermarkFile = 4,
    kLmwInfoString = 5,       // request: section and name pointers in 8-byte slots; answer in characters
    kLmwInfoRegion = 7,       // region letter, at most 32 characters
};

}  // namespace kv::driversystem

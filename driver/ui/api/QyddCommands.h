// The driver-data command API: a caller's driver-data block (a header naming the printer and
// driver, then this driver's DEVMODE) read and changed one setting at a time by command id,
// through a settings object built over the DEVMODE inside the block. QYDD_Open gives a block a
// work block, so that the following commands share one settings object and printer handle;
// QYDD_Close releases them. Plain C++ over the API's host seam; the exports are in Tavisk.
//
// Everything in the block is outside input: the DEVMODE offset is refused when negative, the
// names are read within their fields, the DEVMODE's header words are checked before a settings
// object works on it, and only work blocks this module handed out are used.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/ui/api/YotHost.h"

extern "C" {

// The header fields of QYDD_DATA the module reads and writes (x64 offsets in both builds).
enum : std::size_t {
    QYDD_DEVMODE_OFFSET = 130,  // i16: offset of the DEVMODE (the size of the header)
    QYDD_DRIVER = 136,          // ANSI driver name, up to the printer name's field
    QYDD_PRINTER = 646,         // ANSI printer name, 260 bytes
    QYDD_WORK = 912,            // 8 bytes: the work block's handle (headers of 1184 bytes or more)
    QYDD_WORK_HEADER = 1184,    // the smallest header with a work-block slot
    QYDD_DRIVER_BYTES = QYDD_PRINTER - QYDD_DRIVER,
    QYDD_PRINTER_BYTES = 260,
};

#pragma pack(push, 1)
struct QYDD_DRIVINFO {
    std::uint16_t wInfoId;  // 48
    char szDriver[32];
};
#pragma pack(pop)

// A list handed out: first with a null pItems for the count and item size, then into a buffer
// of nCount items.
struct QYDD_LIST {
    std::int16_t nCount;
    std::int16_t nItemSize;  // 2, or 4 (command 236)
    void* pItems;
};

// The records of the paper, automatic-mode, ink and rendering-area commands. Pointers travel in
// 8-byte slots in both builds, so that every record keeps its x64 size and offsets.
#pragma pack(push, 1)
struct QYDD_PAPERSIZE {
    std::int16_t nWidth, nLength;
    std::uint16_t wPaper;
};
struct QYDD_PAPERINFO {
    std::int16_t nPaperWidth, nPaperLength, nPrintWidth, nPrintLength, nLeft, nTop;
    std::uint16_t wPaper;
};
struct QYDD_PAPERRANGE {
    std::int16_t nMaxWidth, nMaxLength, nMinWidth, nMinLength, nCount;
    std::uint64_t pPapers;  // u16 paper codes, or 0
};
#pragma pack(pop)
struct QYDD_PAPERSIZEEX {
    std::int32_t dwVersion, dwSize, nWidth, nLength, nPaper;
};
struct QYDD_PAPERINFOEX {
    std::int32_t dwVersion, dwSize, nPaperWidth, nPaperLength, nPrintWidth, nPrintLength, nLeft, nTop, nPaper;
};
struct QYDD_PAPERRANGEEX {
    std::int32_t dwVersion, dwSize, nMaxWidth, nMaxLength, nMinWidth, nMinLength, nCount, reserved;
    std::uint64_t pPapers;
};
struct QYDD_AUTOMODE {
    std::int16_t nMode, nLevel, nMedia, nColor;
};
struct QYDD_INKINFO {
    std::int32_t dwVersion, dwSize, dwMediaType, nInkSet, nModeWord, reserved;
};
struct QYDD_STRING {
    std::int32_t dwVersion, dwSize;
    std::int32_t cbText;  // out: the bytes the kind needs (kind 10: in, the caller's buffer)
    std::int32_t nKind, nId, reserved;
    std::uint64_t pText;  // the caller's buffer, or 0 to learn cbText
};
struct QYDD_AREA {
    std::int32_t dwVersion, dwSize;
    std::int32_t nLeft, nTop, nWidth, nLength;
    std::int32_t ptArea[2];
    std::int32_t nResolutionX, nResolutionY;
    std::int32_t reserved[2];
};

}  // extern "C"

static_assert(sizeof(QYDD_PAPERSIZE) == 6 && sizeof(QYDD_PAPERINFO) == 14 && sizeof(QYDD_PAPERRANGE) == 18 &&
                  offsetof(QYDD_PAPERRANGE, pPapers) == 10,
              "16-bit paper records");
static_assert(sizeof(QYDD_PAPERSIZEEX) == 20 && sizeof(QYDD_PAPERINFOEX) == 36 && sizeof(QYDD_PAPERRANGEEX) == 40 &&
                  offsetof(QYDD_PAPERRANGEEX, pPapers) == 32,
              "32-bit paper records");
static_assert(sizeof(QYDD_STRING) == 32 && offsetof(QYDD_STRING, pText) == 24, "QYDD_STRING");
static_assert(sizeof(QYDD_AUTOMODE) == 8 && sizeof(QYDD_INKINFO) == 24 && sizeof(QYDD_AREA) == 48 &&
                  offsetof(QYDD_AREA, nResolutionX) == 32,
              "automatic mode, ink and area records");
static_assert(sizeof(QYDD_DRIVINFO) == 34, "QYDD_DRIVINFO");
#if UINTPTR_MAX == 0xFFFFFFFFu
static_assert(sizeof(QYDD_LIST) == 8 && offsetof(QYDD_LIST, pItems) == 4, "x86 QYDD_LIST");
#else
static_assert(sizeof(QYDD_LIST) == 16 && offsetof(QYDD_LIST, pItems) == 8, "QYDD_LIST");
#endif

namespace kv::driverui {

// The exports' work (results as the exports give them).
std::int32_t QyddOpen(void* block);
std::int32_t QyddClose(IYotHost& host, void* block);
std::int32_t QyddGetOrgDevMode(IYotHost& host, const void* block, void* devMode);
std::int32_t QyddGetDrivInfo(const void* block, QYDD_DRIVINFO* info);
std::int32_t QyddGetCmdLevel(std::int32_t command);
enum class QyddOperation { Get, Set, GetRange };
std::int32_t QyddRun(IYotHost& host, void* block, std::int32_t command, std::intptr_t argument, QyddOperation op);

}  // namespace kv::driverui

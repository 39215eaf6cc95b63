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

}  // extern "C"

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

// The status-monitor table module of the KV470: constants, cartridge bit functions and the
// tables (FennickData.inc, written from fennick_tables.py), handed out by copy.
#include "driver/statusmonitor/tables/FennickTables.h"

#include <windows.h>

#include <cstring>

namespace {

#include "FennickData.inc"

template <class Row, size_t N>
int32_t CopyTable(const Row (&table)[N], void* buffer, uint32_t* size, int32_t* count) {
    constexpr uint32_t bytes = static_cast<uint32_t>(sizeof(table));
    if (size == nullptr || count == nullptr) return 0;
    if (buffer == nullptr) {
        *size = bytes;
        *count = static_cast<int32_t>(N);
        return 1;
    }
    if (*size == 0 || *size != bytes) return 0;
    std::memcpy(buffer, table, bytes);
    *count = static_cast<int32_t>(N);
    return 1;
}

}  // namespace

extern "C" {

int32_t GetPrinterTypeID() { return kPrinterTypeId; }
int32_t GetCountryID() { return kCountryId; }
// One body for the three counts.
int32_t GetInkCount() { return kInkCount; }
int32_t GetInkGrayOut() { return kInkGrayOut; }
int32_t RCALLCOLOR() { return kRcAllColor; }
// Cartridge flags of the reply: bits 16 to 21 and bits 0 to 5 of the word.
uint16_t GETW3RDPARTY(uint32_t word) { return static_cast<uint16_t>((word >> 16) & 0x3F); }
uint16_t GETWRCMASK(uint32_t word) { return static_cast<uint16_t>(word & 0x3F); }

int32_t GetStatusCode(void* b, uint32_t* s, int32_t* c) { return CopyTable(kStatusCode, b, s, c); }
int32_t GetStatusInfo(void* b, uint32_t* s, int32_t* c) { return CopyTable(kStatusInfo, b, s, c); }
int32_t GetInkCartTable(void* b, uint32_t* s, int32_t* c) { return CopyTable(kInkCart, b, s, c); }
int32_t GetInkCsicCartTable(void* b, uint32_t* s, int32_t* c) { return CopyTable(kInkCsicCart, b, s, c); }
int32_t GetInkIOCartSxTable(void* b, uint32_t* s, int32_t* c) { return CopyTable(kInkIOCartSx, b, s, c); }
int32_t GetInkIOCartTable(void* b, uint32_t* s, int32_t* c) { return CopyTable(kInkIOCart, b, s, c); }
int32_t GetInkStatusInfo(void* b, uint32_t* s, int32_t* c) { return CopyTable(kInkStatusInfo, b, s, c); }
int32_t GetColorNotifyTable(void* b, uint32_t* s, int32_t* c) { return CopyTable(kColorNotify, b, s, c); }
int32_t GetMonitorSettingInfo(void* b, uint32_t* s, int32_t* c) { return CopyTable(kMonitorSetting, b, s, c); }
int32_t GetPrinterBmpTable(void* b, uint32_t* s, int32_t* c) { return CopyTable(kPrinterBmp, b, s, c); }
int32_t GetCsicCheck(void* b, uint32_t* s, int32_t* c) { return CopyTable(kCsicCheck, b, s, c); }
int32_t GetInkConditionIDTable(void* b, uint32_t* s, int32_t* c) { return CopyTable(kInkConditionId, b, s, c); }
int32_t GetInkErrReportIDTable(void* b, uint32_t* s, int32_t* c) { return CopyTable(kInkErrReportId, b, s, c); }
int32_t GetInkWrnReportIDTable(void* b, uint32_t* s, int32_t* c) { return CopyTable(kInkWrnReportId, b, s, c); }
int32_t GetCartColorCode(void* b, uint32_t* s, int32_t* c) { return CopyTable(kCartColorCode, b, s, c); }

int32_t GetCheckBeforePrintingTable(void* buffer) {
    static_assert(sizeof(kCheckBeforePrinting) == kCheckBeforePrintingBytes, "60 bytes");
    if (buffer == nullptr) return 0;
    std::memcpy(buffer, kCheckBeforePrinting, sizeof(kCheckBeforePrinting));
    return 1;
}

int32_t GetCompileSw(void* buffer) {
    static_assert(sizeof(kCompileSw) == kCompileSwBytes, "40 bytes");
    if (buffer == nullptr) return 0;
    std::memcpy(buffer, kCompileSw, sizeof(kCompileSw));
    return 1;
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

}  // extern "C"

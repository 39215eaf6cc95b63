// A table module for the cartridge-code tests of printer type 340 (a model whose slot 2 takes
// one of two cartridges): four slots, a cartridge-check table with two rows for slot 2, the
// colour-notify table's default codes.
#include "driver/statusmonitor/tables/FennickTables.h"

#include <windows.h>

#include <cstring>

namespace {

const STM_INK_CART kCsic[] = {{30667, 2, 3, 0}, {30665, 4, 11, 2}, {30666, 5, 13, 2}, {-1, 17, 0, -1}};
const STM_INK_CART kCart[] = {{4152, 2, 3, 0}, {4150, 4, 11, 2}, {-1, 17, 0, -1}};
const STM_COLOR_NOTIFY kNotify[] = {{0, 0, 21, 0, 0}, {1, 0, 22, 0, 0}, {2, 0, 23, 0, 0}, {3, 0, 24, 0, 0},
                                    {-1, -1, 255, 65535, 0}};

template <class Row, size_t N>
int32_t Table(const Row (&rows)[N], void* buffer, uint32_t* size, int32_t* count) {
    if (size == nullptr) return 0;
    if (count != nullptr) *count = static_cast<int32_t>(N);
    if (buffer == nullptr) {
        *size = sizeof(rows);
        return 1;
    }
    if (*size < sizeof(rows)) return 0;
    std::memcpy(buffer, rows, sizeof(rows));
    *size = sizeof(rows);
    return 1;
}

}  // namespace

extern "C" {
int32_t GetPrinterTypeID() { return 340; }
int32_t GetInkCount() { return 4; }
int32_t GetInkCsicCartTable(void* b, uint32_t* s, int32_t* c) { return Table(kCsic, b, s, c); }
int32_t GetInkCartTable(void* b, uint32_t* s, int32_t* c) { return Table(kCart, b, s, c); }
int32_t GetColorNotifyTable(void* b, uint32_t* s, int32_t* c) { return Table(kNotify, b, s, c); }
}

BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

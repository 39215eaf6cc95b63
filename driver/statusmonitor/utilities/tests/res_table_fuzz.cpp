// Fuzz target: a data block through the item table.
#include "driver/statusmonitor/utilities/ResTable.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CResTable table;
    if (!table.Load(data, size)) return 0;
    uint8_t out[256];
    for (uint32_t i = 0; i < 64; ++i) {
        uint32_t row[4];
        if (!table.GetRow(i, row)) break;
        table.GetItem(i, out, row[1] < sizeof(out) ? row[1] : sizeof(out));
    }
    return 0;
}

// Fuzz target: a status reply (binary or ASCII) through the conversion, the status number and
// the row, button and picture choice of the KV470.
#include "driver/statusmonitor/acquisition/StatusInfo.h"
#include "driver/statusmonitor/acquisition/kit/kv470_tables.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const CPrinterDependTables tables = kv470::Tables();
    if (size > 0x10000) return 0;
    const CStatusInfo info(tables, 6);
    const int32_t n = static_cast<int32_t>(size);
    for (uint32_t channel : {kChannelLocalStatus, kChannelStatus}) {
        StatusSelection s;
        info.SelectStatus(channel, data, n, 0, channel == kChannelStatus ? 0x8000 : 0, 0, [] { return int64_t{0}; }, s);
    }
    CStatusReply a, b;
    info.ConvertBinaryStatus(a, data, n);
    info.ConvertAsciiStatus(b, data, n);
    return 0;
}

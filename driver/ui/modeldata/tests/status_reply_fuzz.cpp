// Fuzz target: both forms of the status reply, with and without an ink layout, and the ink
// flags read from what was parsed, and the duplex-unit and connection records.
#include <cstddef>
#include <cstdint>

#include "driver/ui/modeldata/StatusReply.h"

using namespace kv::modeldata;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const InkLayoutBlock layouts[] = {{0, 6, 1, 0, 0}, {0, 4, 2, 1, 0}};
    StatusFields fields;
    bool binary = false;
    ParseStatusReply(data, size, nullptr, fields, binary);
    for (const InkLayoutBlock& layout : layouts) {
        if (ParseStatusReply(data, size, &layout, fields, binary) == 0) {
            InkErrorFlags(fields, binary, &layout, 0);
            InkErrorFlags(fields, binary, &layout, 0x2F);
            InkRecord record{};
            FillInkLevels(fields, &layout, record);
            const DuplexUnitRecord unit = DuplexUnitOf(fields);
            const ConnectionRecord connection = ConnectionOf(fields);
            if (unit.known > 1 || connection.connected > 1) __builtin_trap();  // each only says whether the field was there
        }
    }
    return 0;
}

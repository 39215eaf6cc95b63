// Fuzzes reply identification and cutting: every reply definition parses arbitrary bytes.
#include "station/machinecontrol/printercommand/PrtCtrlCmdDefMgr.h"
#include "table_loader.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool loaded = EnsureCommandTable();
    if (!loaded) {
        __builtin_trap();
    }
    uint32_t id = 0;
    size_t length = 0;
    if (CPrtCtrlCmdDefMgr::FindReply(data, size, id, length)) {
        std::unique_ptr<CPrtCtrlCmd> reply;
        if (CPrtCtrlCmdDefMgr::CreateReply(id, reply)) {
            if (reply->ParseReply(nullptr, data, size) > size) {
                __builtin_trap();
            }
            std::vector<std::wstring> fields;
            reply->GetFieldsWithData(nullptr, fields);
        }
    }
    // Also cut the bytes with a definition chosen by the first byte, matched or not.
    static const uint32_t ids[] = {0x1020003, 0x1020001, 0x1020005, 0x1020007, 0x1020012, 0x1020049, 0x1010003};
    std::unique_ptr<CPrtCtrlCmd> any;
    if (size > 0 && CPrtCtrlCmdDefMgr::CreateReply(ids[data[0] % 7], any)) {
        if (any->ParseReply(nullptr, data + 1, size - 1) > size - 1) {
            __builtin_trap();
        }
    }
    return 0;
}

// The cartridge-code list of the "ia:00;" reply on any bytes: byte 0 gives the ink count (0-31,
// above 20 read as 20), the rest is the reply.
#include "driver/statusmonitor/alerts/CsicCartridgeInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    std::string items[kCsicCartridgeMax];
    CsicSplitCodeList(data + 1, size - 1, data[0] & 31, items);
    for (const std::string& item : items) {
        if (item.size() >= size) std::abort();                  // an item is a part of the reply
        if (item.find("NAVL") != std::string::npos) std::abort();
        if (!item.empty() && item.back() == ' ') std::abort();
    }
    return 0;
}

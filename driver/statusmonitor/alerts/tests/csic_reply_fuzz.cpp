// The cartridge-information reply parser on any bytes; the first byte picks the record index
// (outside the array too).
#include "driver/statusmonitor/alerts/CsicCartridgeInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    CsicCartridgeInfo records[kCsicCartridgeMax];
    const int32_t index = static_cast<int32_t>(data[0] % (kCsicCartridgeMax + 4)) - 2;
    const char* step = nullptr;
    const int r = CsicAnalyzeReply(data + 1, static_cast<int32_t>(size - 1), records, index, &step);
    if (r != 1 && r != -1) std::abort();
    if (r == 1 && step != nullptr) std::abort();
    return 0;
}

// The printer-information range record as the maintenance tool reads it: the input as a whole
// record of any length, and laid over a full record from the count on (so that short inputs
// reach the count and the entries).
#include "station/maintenance/YotItemList.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (ReadYotRangeIds(data, size).size() > kYotRangeMaxEntries) __builtin_trap();
    std::vector<uint8_t> record(kYotRangeInfoSize, 0);
    const size_t room = kYotRangeInfoSize - kYotRangeCountOffset;
    if (size > 0) std::memcpy(&record[kYotRangeCountOffset], data, size < room ? size : room);
    if (ReadYotRangeIds(record.data(), record.size()).size() > kYotRangeMaxEntries) __builtin_trap();
    return 0;
}

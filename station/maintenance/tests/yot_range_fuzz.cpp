// The printer-information range record as the maintenance tool reads it: the input as a whole
// record of any length, and laid over a full record from the media count on and from the
// paper-size count on (so that short inputs reach each count and its entries).
#include "station/maintenance/YotItemList.h"

#include <algorithm>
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

    const auto inside = [](const uint8_t* found, const uint8_t* base, size_t length) {
        if (found == nullptr) return true;
        const size_t at = static_cast<size_t>(found - base);
        return at >= kYotRangePaperEntriesOffset && (at - kYotRangePaperEntriesOffset) % kYotRangePaperEntrySize == 0 &&
               at + kYotRangePaperEntrySize <= length && at + kYotRangePaperEntrySize <= kYotRangePrintModeOffset;
    };
    int32_t id = 256;
    if (size >= 4) std::memcpy(&id, data, 4);
    if (!inside(FindYotRangePaperSize(data, size, id), data, size)) __builtin_trap();
    std::fill(record.begin(), record.end(), 0);
    const size_t paperRoom = kYotRangeInfoSize - kYotRangePaperCountOffset;
    if (size > 0) std::memcpy(&record[kYotRangePaperCountOffset], data, size < paperRoom ? size : paperRoom);
    if (!inside(FindYotRangePaperSize(record.data(), record.size(), id), record.data(), record.size())) __builtin_trap();
    return 0;
}

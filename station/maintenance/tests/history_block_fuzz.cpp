// The printer's error-history data blocks of any size as the history screen reads them: the rows
// (bounded by the block and the table's size) and the saved file's text and bytes.
#include "station/maintenance/MainteHistory.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const int order = size > 0 ? data[0] % 4 : 2;
    const std::vector<ErrorHistoryRow> fatal = HistoryRowsOfBlock(data, size, kFatalHistoryRows, order);
    const std::vector<ErrorHistoryRow> normal = HistoryRowsOfBlock(data, size, kNormalHistoryRows, order);
    if (fatal.size() > kFatalHistoryRows || normal.size() > kNormalHistoryRows) __builtin_trap();
    if (fatal.size() * kErrorHistoryEntrySize > size) __builtin_trap();
    const std::wstring text = ErrorHistoryText(&fatal, &normal);
    if (ErrorHistoryFileBytes(text).size() < 2 + 2 * text.size()) __builtin_trap();
    if (size >= 8) {
        int64_t seconds = 0;
        for (int i = 0; i < 8; ++i) seconds |= static_cast<int64_t>(data[i]) << (8 * i);
        if (HistoryDateText(seconds, order).empty()) __builtin_trap();
    }
    return 0;
}

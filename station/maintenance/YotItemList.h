// The paper types of the printer-information SDK's range record as the maintenance tool lists
// them: the record's layout as far as the list reads it, and the items it yields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// YOT_RANGEINFW, 18000 bytes: the entry count and room for 102 entries of 48 bytes.
constexpr size_t kYotRangeInfoSize = 18000;
constexpr size_t kYotRangeCountOffset = 13060;   // 32-bit entry count
constexpr size_t kYotRangeEntriesOffset = 13104;  // first entry
constexpr size_t kYotRangeEntrySize = 48;         // id (32-bit) at 0, availability flag (32-bit) at 4
constexpr size_t kYotRangeMaxEntries = (kYotRangeInfoSize - kYotRangeEntriesOffset) / kYotRangeEntrySize;
static_assert(kYotRangeMaxEntries == 102, "the range record holds 102 entries");

// One printer-information item: a display text (at most 260 characters kept) and the item's id.
constexpr size_t kYotItemTextChars = 260;
struct YotItem {
    std::wstring Text;
    uint32_t Id = 0;
};

// The ids of the available entries of a range record, in order. A count over 102 takes the first
// 102; a record shorter than the full size yields only the entries that lie wholly inside it.
std::vector<uint32_t> ReadYotRangeIds(const uint8_t* record, size_t size);

// The paper-size block of the same record: a 32-bit count at 3220 and 48-byte entries from 3264
// (the size id at 0, the least and greatest length and width in 1/10 mm at 8, 12, 16 and 20), no
// more of them than lie before 14548, where the print-mode block begins.
constexpr size_t kYotRangePaperCountOffset = 3220;
constexpr size_t kYotRangePaperEntriesOffset = 3264;
constexpr size_t kYotRangePaperEntrySize = 48;
constexpr size_t kYotRangePrintModeOffset = 14548;
constexpr size_t kYotRangeMaxPaperEntries =
    (kYotRangePrintModeOffset - kYotRangePaperEntriesOffset) / kYotRangePaperEntrySize;
static_assert(kYotRangeMaxPaperEntries == 235, "the paper-size block holds 235 entries");

// The first entry of the paper size id among the counted ones, or null. The count is outside
// data: a negative one finds nothing, one over 235 searches 235, and only entries wholly inside
// the record are searched.
const uint8_t* FindYotRangePaperSize(const uint8_t* record, size_t size, int32_t id);

// A display text as an item keeps it: cut at the first zero and to 260 characters.
std::wstring YotItemText(const wchar_t* text, size_t capacity);

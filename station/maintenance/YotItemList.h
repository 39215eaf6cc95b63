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

// A display text as an item keeps it: cut at the first zero and to 260 characters.
std::wstring YotItemText(const wchar_t* text, size_t capacity);

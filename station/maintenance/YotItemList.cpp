/*
 * Reads entries out of a range record held as raw bytes, checking each offset against the record's
 * size before use, and trims display texts.
 */
#include "station/maintenance/YotItemList.h"

#include <algorithm>

namespace {

// The lowest byte comes first: 01 02 00 00 is 513. The cast keeps the top byte out of the sign bit
// of an int.
uint32_t U32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }

}  // namespace

std::vector<uint32_t> ReadYotRangeIds(const uint8_t* record, size_t size)
{
    std::vector<uint32_t> ids;
    if (!record || size < kYotRangeCountOffset + 4) return ids;
    size_t count = U32(record + kYotRangeCountOffset);
    if (count > kYotRangeMaxEntries) count = kYotRangeMaxEntries;
    for (size_t i = 0; i < count; ++i) {
        const size_t at = kYotRangeEntriesOffset + i * kYotRangeEntrySize;
        // Only the id and the flag, 8 bytes, have to lie inside the record here.
        if (at + 8 > size) break;
        if (U32(record + at + 4) != 0) ids.push_back(U32(record + at));
    }
    return ids;
}

const uint8_t* FindYotRangePaperSize(const uint8_t* record, size_t size, int32_t id)
{
    if (!record || size < kYotRangePaperCountOffset + 4) return nullptr;
    const int32_t count = static_cast<int32_t>(U32(record + kYotRangePaperCountOffset));
    if (count <= 0) return nullptr;
    const size_t searched = std::min(static_cast<size_t>(count), kYotRangeMaxPaperEntries);
    for (size_t i = 0; i < searched; ++i) {
        const size_t at = kYotRangePaperEntriesOffset + i * kYotRangePaperEntrySize;
        if (at + kYotRangePaperEntrySize > size) break;
        if (static_cast<int32_t>(U32(record + at)) == id) return record + at;
    }
    return nullptr;
}

std::wstring YotItemText(const wchar_t* text, size_t capacity)
{
    // The capacity is tested first, so a text without a zero is not read past its end.
    size_t n = 0;
    while (n < capacity && text[n] != L'\0') ++n;
    if (n > kYotItemTextChars) n = kYotItemTextChars;
    return std::wstring(text, n);
}

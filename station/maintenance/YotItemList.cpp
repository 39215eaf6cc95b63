#include "station/maintenance/YotItemList.h"

namespace {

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
        if (at + 8 > size) break;
        if (U32(record + at + 4) != 0) ids.push_back(U32(record + at));
    }
    return ids;
}

std::wstring YotItemText(const wchar_t* text, size_t capacity)
{
    size_t n = 0;
    while (n < capacity && text[n] != L'\0') ++n;
    if (n > kYotItemTextChars) n = kYotItemTextChars;
    return std::wstring(text, n);
}

#include "layers/printprocessor/page_writer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>

#include "driver/gd/jobcontrol/RecordFormat.h"

namespace kv::printprocessor {

using namespace kv::jobcontrol;

RecordedPageWriter::RecordedPageWriter() : m_bytes(kPageHeaderSize) {}

RecordedPageWriter& RecordedPageWriter::Raw(const std::vector<std::uint8_t>& record)
{
    m_recordStarts.push_back(m_bytes.size() - kPageHeaderSize);
    m_bytes.insert(m_bytes.end(), record.begin(), record.end());
    return *this;
}

RecordedPageWriter& RecordedPageWriter::PageBegin() { return Raw({kRecPageBegin, 0, 0, 0}); }

RecordedPageWriter& RecordedPageWriter::Color(std::uint32_t rgb)
{
    return Raw({kRecColor, static_cast<std::uint8_t>(rgb), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb >> 16)});
}

RecordedPageWriter& RecordedPageWriter::Mix(std::uint8_t rop) { return Raw({kRecMix, rop, 0, 0}); }

RecordedPageWriter& RecordedPageWriter::ClipAreaReset() { return Raw({kRecClipAreaReset, 0, 0, 0}); }

RecordedPageWriter& RecordedPageWriter::CachedObject(std::int32_t x, std::int32_t y, std::uint16_t id, std::int32_t w,
                                                     std::int32_t h)
{
    const auto fits16 = [](std::int64_t v) { return v >= INT16_MIN && v <= INT16_MAX; };
    const std::int64_t rows = std::int64_t{std::max(w, 0) + 7} / 8 * std::max(h, 0);
    const std::uint32_t dataLength = static_cast<std::uint32_t>(std::clamp<std::int64_t>(rows, 1, UINT32_MAX - 32));
    // The short inline form holds a 16-bit data size and 16-bit sides; the long form (size 0,
    // then a 32-bit size and 32-bit sides) the rest.
    const bool shortForm = dataLength <= 0xFFFF && fits16(w) && fits16(h);
    std::vector<std::uint8_t> inline_((shortForm ? 8 : 16) + dataLength, 0xFF);
    std::memcpy(inline_.data(), &id, 2);
    if (shortForm) {
        const std::uint16_t a = static_cast<std::uint16_t>(dataLength);
        const std::int16_t w16 = static_cast<std::int16_t>(w), h16 = static_cast<std::int16_t>(h);
        std::memcpy(inline_.data() + 2, &a, 2);
        std::memcpy(inline_.data() + 4, &w16, 2);
        std::memcpy(inline_.data() + 6, &h16, 2);
    } else {
        std::memset(inline_.data() + 2, 0, 2);
        std::memcpy(inline_.data() + 4, &dataLength, 4);
        std::memcpy(inline_.data() + 8, &w, 4);
        std::memcpy(inline_.data() + 12, &h, 4);
    }
    while (inline_.size() % 4) inline_.push_back(0);
    // The 16-bit record takes the inline size as a positive 16-bit reference and a 16-bit
    // position; a larger object or a position beyond 16 bits needs the 32-bit record.
    std::vector<std::uint8_t> record;
    if (fits16(static_cast<std::int64_t>(inline_.size())) && fits16(x) && fits16(y)) {
        const std::int16_t r = static_cast<std::int16_t>(inline_.size());
        const std::int16_t x16 = static_cast<std::int16_t>(x), y16 = static_cast<std::int16_t>(y);
        record.resize(8);
        record[0] = kRecCachedObject16;
        std::memcpy(record.data() + 2, &r, 2);
        std::memcpy(record.data() + 4, &x16, 2);
        std::memcpy(record.data() + 6, &y16, 2);
    } else {
        const std::int32_t r = static_cast<std::int32_t>(inline_.size());
        record.resize(16);
        record[0] = kRecCachedObject32;
        std::memcpy(record.data() + 4, &r, 4);
        std::memcpy(record.data() + 8, &x, 4);
        std::memcpy(record.data() + 12, &y, 4);
    }
    record.insert(record.end(), inline_.begin(), inline_.end());
    return Raw(record);
}

RecordedPageWriter& RecordedPageWriter::CachedReference(std::int16_t x, std::int16_t y, std::uint16_t id)
{
    const std::int16_t r = static_cast<std::int16_t>(-static_cast<std::int32_t>(id));
    std::vector<std::uint8_t> record(8);
    record[0] = kRecCachedObject16;
    std::memcpy(record.data() + 2, &r, 2);
    std::memcpy(record.data() + 4, &x, 2);
    std::memcpy(record.data() + 6, &y, 2);
    return Raw(record);
}

RecordedPageWriter& RecordedPageWriter::PageEnd(std::uint8_t flags, std::uint8_t hint, std::uint8_t weight)
{
    return Raw({kRecPageEnd, flags, hint, weight});
}

RecordedPageWriter& RecordedPageWriter::FeedShift(std::int32_t shift)
{
    std::memcpy(m_bytes.data() + kHeaderFeedShift, &shift, 4);
    return *this;
}

std::vector<std::pair<std::u16string, std::vector<std::uint8_t>>> RecordedPageWriter::Segments(
    const std::u16string& stem, std::size_t limit) const
{
    std::vector<std::pair<std::u16string, std::vector<std::uint8_t>>> out;
    const std::size_t total = m_bytes.size() - kPageHeaderSize;
    std::size_t record = 0, at = 0;
    while (at < total || out.empty()) {
        // Whole records up to the limit (at least one).
        std::size_t end = at;
        while (record < m_recordStarts.size() && m_recordStarts[record] == end) {
            const std::size_t next = record + 1 < m_recordStarts.size() ? m_recordStarts[record + 1] : total;
            if (end > at && next - at > limit) break;
            end = next;
            ++record;
        }
        std::vector<std::uint8_t> file(m_bytes.begin(), m_bytes.begin() + kPageHeaderSize);
        std::memset(file.data() + kHeaderNextSegment, 0, kHeaderNextSegmentChars * 2);
        file.insert(file.end(), m_bytes.begin() + kPageHeaderSize + at, m_bytes.begin() + kPageHeaderSize + end);
        char16_t suffix[5] = {u'.', static_cast<char16_t>(u'0' + out.size() / 100 % 10),
                              static_cast<char16_t>(u'0' + out.size() / 10 % 10), static_cast<char16_t>(u'0' + out.size() % 10), 0};
        out.emplace_back(stem + suffix, std::move(file));
        at = end;
        if (end == total) break;
    }
    // Each segment names the next one by its bare file name.
    for (std::size_t i = 0; i + 1 < out.size(); ++i) {
        std::u16string next = out[i + 1].first;
        const std::size_t slash = next.find_last_of(u"\\/");
        if (slash != std::u16string::npos) next = next.substr(slash + 1);
        next.resize(std::min<std::size_t>(next.size(), kHeaderNextSegmentChars - 1));
        std::memcpy(out[i].second.data() + kHeaderNextSegment, next.data(), next.size() * 2);
    }
    return out;
}

}  // namespace kv::printprocessor

// The print-processor stand-in's recorded-page writer: a page header of 748 bytes and drawing
// records appended one by one, written as one block of memory or as a chain of segment files
// (each segment its own header, the next segment's bare name at header offset 32).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::printprocessor {

class RecordedPageWriter {
public:
    RecordedPageWriter();
    RecordedPageWriter& PageBegin();
    RecordedPageWriter& Color(std::uint32_t rgb);
    RecordedPageWriter& Mix(std::uint8_t rop);
    RecordedPageWriter& ClipAreaReset();
    // A cached-object record at (x, y) with an inline mask of w x h (identifier, size): the
    // 16-bit record and the short inline form where they hold it, else the 32-bit record and the
    // long form.
    RecordedPageWriter& CachedObject(std::int32_t x, std::int32_t y, std::uint16_t id, std::int32_t w, std::int32_t h);
    // A 16-bit cached-object record drawing the object registered under `id`.
    RecordedPageWriter& CachedReference(std::int16_t x, std::int16_t y, std::uint16_t id);
    RecordedPageWriter& Raw(const std::vector<std::uint8_t>& record);
    // The page-end record: flags (0x02 ask for the blank test, 0x10 weight flag), size hint, weight.
    RecordedPageWriter& PageEnd(std::uint8_t flags = 0, std::uint8_t hint = 0, std::uint8_t weight = 0);
    // The header's feed shift (i32 at 740).
    RecordedPageWriter& FeedShift(std::int32_t shift);

    // The page as one block (header first).
    std::vector<std::uint8_t> Block() const { return m_bytes; }
    // The page as segment files of at most `segmentRecordBytes` record bytes each (records are
    // not split), named `stem` + ".000", ".001", ...: file names and contents in chain order.
    std::vector<std::pair<std::u16string, std::vector<std::uint8_t>>> Segments(const std::u16string& stem,
                                                                               std::size_t segmentRecordBytes) const;

private:
    std::vector<std::uint8_t> m_bytes;
    std::vector<std::size_t> m_recordStarts;
};

}  // namespace kv::printprocessor

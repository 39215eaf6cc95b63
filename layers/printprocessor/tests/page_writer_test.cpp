// The recorded-page writer read back by job control's store: one block, and segment chains at
// several limits (whole records per segment, bare next names, the page-end record last).
#include "layers/printprocessor/page_writer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "driver/gd/jobcontrol/CachedObjects.h"
#include "driver/gd/jobcontrol/RecordFormat.h"
#include "driver/gd/jobcontrol/RecordStore.h"
#include "driver/gd/jobcontrol/tests/memory_segment_files.h"

namespace kv::printprocessor {
namespace {

using namespace kv::jobcontrol;

// Builds the same small page on each call, so the block and the segments under comparison come
// from equal writers. The 16 by 2 mask takes 2 bytes a row, 4 in all.
RecordedPageWriter Page()
{
    RecordedPageWriter w;
    w.PageBegin().Color(0x112233).Mix(13).CachedObject(5, 6, 1, 16, 2).CachedReference(40, 6, 1).ClipAreaReset().PageEnd(0x02, 1, 2);
    return w;
}

TEST(PageWriter, BlockAndSegmentChainsReadBackAlike)
{
    const std::vector<std::uint8_t> block = Page().Block();
    const std::size_t records = block.size() - kPageHeaderSize;
    // The sizes follow the calls in Page(): 48 bytes, where the 20-byte record is the inline mask
    // and the 8-byte one the reference.
    EXPECT_EQ(records, 4u + 4 + 4 + 20 + 8 + 4 + 4);
    // The limit of 4 is smaller than two of the records, 10 and 24 fall between record sums, and
    // 1000 holds the whole page in one segment.
    for (std::size_t limit : {std::size_t{4}, std::size_t{10}, std::size_t{24}, std::size_t{1000}}) {
        testing::MemorySegmentFiles files;
        const auto segments = Page().Segments(u"page", limit);
        for (const auto& s : segments) files.files[s.first] = s.second;
        JcJobWords words;
        CRecordStore store(&words, &files);
        // Only the first segment is named; the store has to find the others through the names the
        // segments carry.
        ASSERT_EQ(store.Open(segments.front().first), 1) << limit;
        EXPECT_EQ(store.SegmentCount(), segments.size()) << limit;
        ASSERT_EQ(store.RecordSize(), records) << limit;
        // Every offset is asked for, not just record starts, so a segment boundary misplaced by a
        // single byte would show up.
        for (std::size_t at = 0; at < records; ++at) {
            const std::uint8_t* p = store.RecordAt(at);
            ASSERT_NE(p, nullptr) << limit << " " << at;
            EXPECT_EQ(*p, block[kPageHeaderSize + at]) << limit << " " << at;
        }
        const std::uint8_t* end = store.EndRecord();
        ASSERT_NE(end, nullptr);
        EXPECT_EQ(end[0], kRecPageEnd);
        EXPECT_EQ(end[2], 1);
    }
    // At limit 4 a record longer than the limit is not split but gets a segment to itself, hence
    // seven segments for seven records.
    EXPECT_EQ(Page().Segments(u"page", 4).size(), 7u) << "one record a segment, the 20-byte one whole";
}

// Masks of every size come back whole through job control's store and cached objects: the
// 240 x 240 mask in the 16-bit record, the 600 x 600 one (45 000 bytes, more than a 16-bit
// reference holds) in the 32-bit record, and one of more than 64 KiB in the long inline form.
TEST(PageWriter, CachedMasksOfEverySizeReadBackWhole)
{
    // The data sizes are 30 * 240 = 7200, 75 * 600 = 45000 and 125 * 1000 = 125000 bytes. The last
    // mask has only 4 bytes, so its position alone forces the wide record.
    const struct {
        std::int32_t x, y, w, h;
        std::uint8_t record;
        bool longForm;
    } cases[] = {
        {5, 6, 240, 240, kRecCachedObject16, false},
        {5, 6, 600, 600, kRecCachedObject32, false},
        {5, 6, 1000, 1000, kRecCachedObject32, true},
        {40000, -70000, 16, 2, kRecCachedObject32, false},   // a position beyond 16 bits
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        RecordedPageWriter w;
        w.PageBegin().CachedObject(c.x, c.y, 0, c.w, c.h).PageEnd();
        std::vector<std::uint8_t> block = w.Block();
        JcJobWords words;
        CRecordStore store(&words, nullptr);
        // The pointer includes the page header but the size counts the records only.
        store.SetMemory(block.data(), static_cast<std::uint32_t>(block.size() - kPageHeaderSize));
        // Offset 4 skips the page-begin record.
        const std::uint8_t* r = store.RecordAt(4);
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r[0], c.record);
        const RecordMeasure m = MeasureRecord(r, block.size() - kPageHeaderSize - 4);
        ASSERT_EQ(m.status, MeasureStatus::Ok);
        EXPECT_EQ(block.size() - kPageHeaderSize, 4 + m.length + 4) << "the page-end record right behind it";
        // The two records place the same three values differently: 32-bit values at 4, 8 and 12,
        // or 16-bit ones at 2, 4 and 6. The narrow ones pass through int16_t so that negative
        // values keep their sign.
        const bool wide = r[0] == kRecCachedObject32;
        std::int32_t reference, x, y;
        if (wide) {
            std::memcpy(&reference, r + 4, 4);
            std::memcpy(&x, r + 8, 4);
            std::memcpy(&y, r + 12, 4);
        } else {
            reference = static_cast<std::int16_t>(r[2] | (r[3] << 8));
            x = static_cast<std::int16_t>(r[4] | (r[5] << 8));
            y = static_cast<std::int16_t>(r[6] | (r[7] << 8));
        }
        EXPECT_GE(reference, 1) << "an inline object, not a reference to an identifier";
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        CRecordStore* slot = &store;
        // The object's own block starts behind the record's fixed part, 16 bytes in the wide form
        // and 8 in the narrow one, counted from the record at offset 4.
        const std::unique_ptr<CCachedObject> object = CCachedObject::Make(&slot, 4 + (wide ? 16 : 8));
        ASSERT_TRUE(object);
        std::int32_t width = 0, height = 0;
        ASSERT_TRUE(object->Size(&width, &height));
        EXPECT_EQ(width, c.w);
        EXPECT_EQ(height, c.h);
        // Mask rows are one bit a pixel, rounded up to whole bytes.
        EXPECT_EQ(object->DataSize(), static_cast<std::uint32_t>((c.w + 7) / 8 * c.h));
        // Zero in both bytes 2 and 3 of the object's block marks the long form.
        EXPECT_EQ(object->Block()[2] == 0 && object->Block()[3] == 0, c.longForm);
    }
}

}  // namespace
}  // namespace kv::printprocessor

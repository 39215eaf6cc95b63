// The recorded-page writer read back by job control's store: one block, and segment chains at
// several limits (whole records per segment, bare next names, the page-end record last).
#include "layers/printprocessor/page_writer.h"

#include <gtest/gtest.h>

#include "driver/gd/jobcontrol/RecordFormat.h"
#include "driver/gd/jobcontrol/RecordStore.h"
#include "driver/gd/jobcontrol/tests/memory_segment_files.h"

namespace kv::printprocessor {
namespace {

using namespace kv::jobcontrol;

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
    EXPECT_EQ(records, 4u + 4 + 4 + 20 + 8 + 4 + 4);
    for (std::size_t limit : {std::size_t{4}, std::size_t{10}, std::size_t{24}, std::size_t{1000}}) {
        testing::MemorySegmentFiles files;
        const auto segments = Page().Segments(u"page", limit);
        for (const auto& s : segments) files.files[s.first] = s.second;
        JcJobWords words;
        CRecordStore store(&words, &files);
        ASSERT_EQ(store.Open(segments.front().first), 1) << limit;
        EXPECT_EQ(store.SegmentCount(), segments.size()) << limit;
        ASSERT_EQ(store.RecordSize(), records) << limit;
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
    EXPECT_EQ(Page().Segments(u"page", 4).size(), 7u) << "one record a segment, the 20-byte one whole";
}

}  // namespace
}  // namespace kv::printprocessor

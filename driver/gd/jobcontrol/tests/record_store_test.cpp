// The recorded page store over segment files in memory: chains, offsets and views, memory mode,
// and chains that name folders, loop or break.
#include "driver/gd/jobcontrol/RecordStore.h"

#include <gtest/gtest.h>

#include "driver/gd/jobcontrol/RecordFormat.h"
#include "driver/gd/jobcontrol/tests/memory_segment_files.h"

namespace kv::jobcontrol {
namespace {

using testing::MemorySegmentFiles;
using testing::SegmentFile;

// Byte i holds first + i modulo 256, so a byte read back tells which offset it came from.
std::vector<std::uint8_t> Data(std::size_t n, std::uint8_t first)
{
    std::vector<std::uint8_t> d(n);
    for (std::size_t i = 0; i < n; ++i) d[i] = static_cast<std::uint8_t>(first + i);
    return d;
}

// Three segments of 100, 50 and 20 data bytes; the last four are a page-end record.
void ThreeSegments(MemorySegmentFiles* files)
{
    // The data values run on across the segments from 0, 100 and 150, so up to the end record the
    // byte at chain offset n is n. The stored next names are bare; they are looked up in the
    // folder of the first segment.
    files->files[u"C:\\spool\\p1.seg"] = SegmentFile(u"p2.seg", Data(100, 0));
    files->files[u"C:\\spool\\p2.seg"] = SegmentFile(u"p3.seg", Data(50, 100));
    std::vector<std::uint8_t> last = Data(20, 150);
    // The page-end record takes the last four bytes, chain offsets 166 to 169.
    last[16] = 0x14, last[17] = 0x02, last[18] = 7, last[19] = 9;
    files->files[u"C:\\spool\\p3.seg"] = SegmentFile(u"", last);
}

TEST(RecordStore, SingleSegment)
{
    MemorySegmentFiles files;
    files.files[u"C:\\s\\one"] = SegmentFile(u"", Data(40, 1));
    JcJobWords job;
    CRecordStore store(&job, &files);
    ASSERT_EQ(1, store.Open(u"C:\\s\\one"));
    ASSERT_EQ(1u, store.SegmentCount());
    EXPECT_EQ(40u, store.RecordSize());
    EXPECT_EQ(0, files.openViews) << "views are unmapped after the walk";
    std::size_t available = 0;
    const std::uint8_t* p = store.RecordAt(39, &available);
    ASSERT_NE(nullptr, p);
    // Data starts at 1, so offset 39 holds 40, the last byte, with one byte available.
    EXPECT_EQ(40, *p);
    EXPECT_EQ(1u, available);
    EXPECT_EQ(nullptr, store.RecordAt(40)) << "at the record size";
}

TEST(RecordStore, ThreeSegmentsMapOneViewAtATime)
{
    // Without the keep flag, mapping one segment for reading releases the one read before; with
    // it, the views stay until UnmapAll.
    for (bool keep : {false, true}) {
        MemorySegmentFiles files;
        ThreeSegments(&files);
        JcJobWords job;
        if (keep) job.m_dwSecondFlags = kSecondKeepMapped;
        CRecordStore store(&job, &files);
        ASSERT_EQ(1, store.Open(u"C:\\spool\\p1.seg"));
        ASSERT_EQ(3u, store.SegmentCount());
        EXPECT_EQ(170u, store.RecordSize());
        std::size_t available = 0;
        ASSERT_NE(nullptr, store.RecordAt(10));
        // Offset 120 is byte 20 of the second segment, which covers 100 to 149. The available
        // count stops at 150 although the chain goes on, because the next segment is a separate
        // view.
        const std::uint8_t* p = store.RecordAt(120, &available);
        ASSERT_NE(nullptr, p);
        EXPECT_EQ(120, *p);
        EXPECT_EQ(30u, available) << "to the end of the second segment";
        EXPECT_EQ(keep, store.Segment(0).view != nullptr) << "keep " << keep;
        // The page-end record maps the third segment even while the first is being read.
        ASSERT_NE(nullptr, store.RecordAt(0));
        const std::uint8_t* end = store.EndRecord();
        ASSERT_NE(nullptr, end);
        EXPECT_EQ(0x14, end[0]);
        EXPECT_EQ(7, end[2]);
        EXPECT_NE(nullptr, store.Segment(2).view);
        EXPECT_EQ(keep, store.Segment(0).view != nullptr);
        EXPECT_EQ(1, store.UnmapAll());
        EXPECT_EQ(0, files.openViews);
        // The header can still be had after all views were released.
        EXPECT_NE(nullptr, store.Header());
    }
}

TEST(RecordStore, MemoryMode)
{
    MemorySegmentFiles files;
    JcJobWords job;
    CRecordStore store(&job, &files);
    // A store that was never opened reports 0 here, where an opened one reports 1.
    EXPECT_EQ(0, store.UnmapAll()) << "unopened";
    EXPECT_EQ(nullptr, store.Header());
    std::vector<std::uint8_t> block = SegmentFile(u"", Data(12, 5));
    // The size counts the record bytes only, without the 748 header bytes in front of them.
    store.SetMemory(block.data(), 12);
    EXPECT_EQ(block.data() + 748, store.RecordAt(0));
    // The end record is simply the last four bytes, 12 - 4 = 8; its type byte here is 13, not
    // 0x14.
    EXPECT_EQ(block.data() + 748 + 8, store.EndRecord());
    EXPECT_EQ(block.data(), store.Header());
    EXPECT_EQ(nullptr, store.RecordAt(12)) << "reads stay inside the block";
    EXPECT_EQ(12u, store.RecordSize());
}

TEST(RecordStore, PreviewViewsAreCopies)
{
    MemorySegmentFiles files;
    ThreeSegments(&files);
    JcJobWords preview;
    preview.m_dwRunFlags = kRunPreview;
    {
        CRecordStore store(&preview, &files);
        ASSERT_EQ(1, store.Open(u"C:\\spool\\p1.seg"));
        *store.RecordAt(3) = 0xEE;
        // The second call has to return the same private copy, or the write would be lost within
        // the preview itself.
        EXPECT_EQ(0xEE, *store.RecordAt(3));
    }
    JcJobWords job;
    CRecordStore store(&job, &files);
    ASSERT_EQ(1, store.Open(u"C:\\spool\\p1.seg"));
    EXPECT_EQ(3, *store.RecordAt(3)) << "the preview's write did not reach the file";
}

TEST(RecordStore, BrokenAndHostileChains)
{
    // An error flag is expected only for the file that cannot be opened. A refused name or a loop
    // makes Open return 0 without a flag, and the first segment stays listed. P1.SEG counts as a
    // loop because names are compared without regard to case.
    struct Case {
        const char* what;
        std::u16string secondName;
        bool secondExists;
        std::uint32_t error;
        std::size_t listed;
    } cases[] = {
        {"missing second file", u"gone.seg", false, kErrorOpenSegment, 1},
        {"a name with a folder", u"..\\other.seg", true, 0, 1},
        {"a drive", u"D:x.seg", true, 0, 1},
        {"dot dot", u"..", true, 0, 1},
        {"a loop back to the first", u"P1.SEG", true, 0, 1},
    };
    for (const Case& c : cases) {
        MemorySegmentFiles files;
        files.files[u"C:\\spool\\p1.seg"] = SegmentFile(c.secondName, Data(10, 0));
        // The second file is present, so it is the name that stops the chain and not a failed
        // open.
        if (c.secondExists) files.files[u"C:\\spool\\" + c.secondName] = SegmentFile(u"", Data(10, 0));
        JcJobWords job;
        {
            CRecordStore store(&job, &files);
            EXPECT_EQ(0, store.Open(u"C:\\spool\\p1.seg")) << c.what;
            EXPECT_EQ(c.error, job.m_dwErrorFlags) << c.what;
            EXPECT_EQ(c.listed, store.SegmentCount()) << c.what;
        }
        // Checked after the store is destroyed, since that is when its last handles have to be
        // closed.
        EXPECT_EQ(files.opened, files.closed) << c.what << ": every handle closed";
    }
    // A two-file loop: a -> b -> a.
    MemorySegmentFiles files;
    files.files[u"C:\\s\\a"] = SegmentFile(u"b", Data(8, 0));
    files.files[u"C:\\s\\b"] = SegmentFile(u"a", Data(8, 0));
    JcJobWords job;
    CRecordStore store(&job, &files);
    EXPECT_EQ(0, store.Open(u"C:\\s\\a"));
    // Both files are listed once; the way back to the first ends the walk.
    EXPECT_EQ(2u, store.SegmentCount());
    // A file shorter than its header, and one whose mapping fails.
    MemorySegmentFiles shortFiles;
    // 100 bytes cannot hold the 748-byte header, so the file never becomes a segment.
    shortFiles.files[u"C:\\s\\short"] = std::vector<std::uint8_t>(100);
    shortFiles.files[u"C:\\s\\empty"] = {};
    for (const char16_t* name : {u"C:\\s\\short", u"C:\\s\\empty"}) {
        JcJobWords j;
        CRecordStore s(&j, &shortFiles);
        EXPECT_EQ(0, s.Open(name));
        EXPECT_EQ(0u, s.SegmentCount());
    }
    // Fresh job words, so that the flag tested below can only come from this one open.
    JcJobWords j;
    CRecordStore s(&j, &shortFiles);
    EXPECT_EQ(0, s.Open(u"C:\\s\\empty"));
    EXPECT_EQ(kErrorMapping, j.m_dwErrorFlags) << "a file of size 0 cannot be mapped";
    EXPECT_EQ(0, s.Open(std::u16string(300, u'a'))) << "a path past 260 characters";
}

TEST(RecordStore, BareNames)
{
    for (const char16_t* good : {u"page.seg", u"a", u"x y.002"}) EXPECT_TRUE(IsBareSegmentName(good)) << "good";
    // The empty name is refused as a file name, although in a header it is the regular end of a
    // chain. The last entry has 32 ordinary characters and fails by its length alone.
    for (const char16_t* bad : {u"", u".", u"..", u"a\\b", u"a/b", u"c:x", u"\x01", u"abcdefghijabcdefghijabcdefghijab"})
        EXPECT_FALSE(IsBareSegmentName(bad));
}

}  // namespace
}  // namespace kv::jobcontrol

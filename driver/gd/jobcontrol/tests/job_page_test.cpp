// The page object over pages in memory and page files in memory: paths, rotation codes, the
// page-end queries of the replay, the blank mark, the record list built once, the feed shift and
// the release of what the page owns.
#include "driver/gd/jobcontrol/JobPage.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/PageQueue.h"
#include "driver/gd/jobcontrol/kit/accepting_output.h"
#include "driver/gd/jobcontrol/tests/memory_segment_files.h"

namespace kv::jobcontrol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The header stays all zero, so a page made here has zero in each header field until a test writes
// one, as the watermark and feed-shift tests do with memcpy. The records follow with no padding,
// so record offsets begin at kPageHeaderSize.
Bytes Page(std::vector<Bytes> records)
{
    Bytes b(kPageHeaderSize);
    for (const auto& r : records) b.insert(b.end(), r.begin(), r.end());
    return b;
}
// The four bytes are the record code, the flags, the hint and the weight. The replay looks for
// this record in the last 4 bytes of the page, so a test that wants the page-end queries to answer
// puts it last.
Bytes End(std::uint8_t flags, std::uint8_t hint, std::uint8_t weight) { return {kRecPageEnd, flags, hint, weight}; }
const Bytes kBegin = {kRecPageBegin, 0, 0, 0};
const Bytes kColor = {kRecColor, 0, 0, 0};

// Each test gets a fresh job, whose file access is pointed at the in-memory files before the body
// runs. Pages keep their open store in a slot of the job, so they must be gone before the fixture
// is.
class JobPageTest : public ::testing::Test {
protected:
    CJobCon job;
    testing::MemorySegmentFiles files;
    void SetUp() override { job.m_pSegmentFiles = &files; }
    // The page gets a raw pointer into the block, so callers pass a named vector that outlives the
    // page, not a temporary. Each page made here uses store slot 0, which is why a test resets one
    // page before it makes the next.
    std::unique_ptr<CJobPage> Memory(const Bytes& block, std::uint32_t flag = 0)
    {
        return std::make_unique<CJobPage>(&job, block.data(), static_cast<std::uint32_t>(block.size()), nullptr, flag,
                                          &job.m_pStoreSlot[0]);
    }
};

TEST_F(JobPageTest, PathLimitFlagsAndRotation)
{
    // 259 characters is the longest path that fits a 260-character Windows path buffer with its
    // terminator; one more and the page drops the whole path instead of cutting it.
    const std::u16string p259(259, u'a'), p260(260, u'a');
    CJobPage kept(&job, nullptr, 0, p259.c_str(), 5, &job.m_pStoreSlot[0]);
    EXPECT_EQ(kept.m_szPagePath, p259);
    // The flag argument was 5, yet the page's flags must equal kPageCallerFlag with no other bit
    // beside it.
    EXPECT_EQ(kept.m_dwFlags, kPageCallerFlag);
    EXPECT_EQ(kept.m_nRenderKind, 3u);
    CJobPage dropped(&job, nullptr, 0, p260.c_str(), 0, &job.m_pStoreSlot[1]);
    EXPECT_TRUE(dropped.m_szPagePath.empty());
    EXPECT_EQ(dropped.QueryBlank(), 2) << "no path and no data";
    // With neither a path nor a block the queries answer zero rather than fail, so callers need no
    // check of their own first.
    EXPECT_EQ(dropped.RecordSize(), 0u);
    EXPECT_EQ(dropped.SizeHint(), 0);

    // All eight combinations of selector, orientation and feed toggle are listed. For either
    // selector each of the codes 1 to 4 comes up once, so a mix-up of two inputs cannot go
    // unnoticed.
    struct Case {
        std::uint16_t sel;
        std::int16_t orientation;
        bool turned;
        std::uint32_t rotation;
    } cases[] = {{0, 1, false, 1}, {0, 1, true, 2}, {0, 2, false, 4}, {0, 2, true, 3},
                 {1, 1, false, 3}, {1, 1, true, 4}, {1, 2, false, 1}, {1, 2, true, 2}};
    for (const auto& c : cases) {
        // A new job for each case keeps the preview flag set at the end of one case out of the
        // next.
        CJobCon j;
        j.m_block.m_wRotateSel = c.sel;
        j.m_block.m_wOrientation = c.orientation;
        j.m_block.m_wLayoutFlags = c.turned ? kLayoutFeedToggle : 0;
        EXPECT_EQ(JcPageRotation(j), c.rotation) << c.sel << c.orientation << c.turned;
        j.m_words.m_dwRunFlags = kRunPreview;
        // The layout fields still hold the case's values here, so this shows that a preview
        // overrides them: selector 0, landscape, not turned gives 4 in a real run and 1 in a
        // preview.
        EXPECT_EQ(JcPageRotation(j), 1u);
    }
}

TEST_F(JobPageTest, PageEndQueries)
{
    // Three 4-byte records after the header give the record size of 12 checked below. The end
    // record carries hint 3, which comes back both as the size hint and as the image count.
    const Bytes block = Page({kBegin, kColor, End(0x10, 3, 4)});
    auto page = Memory(block);
    EXPECT_EQ(page->SizeHint(), 3);
    // Starts at a value the query would not return, so the 2000 below must have been written by
    // the call. The weight byte of the end record is 4.
    std::uint32_t weight = 7;
    EXPECT_EQ(page->EndWeight(&weight), 1);
    EXPECT_EQ(weight, 2000u);
    JcPageEnd end;
    ASSERT_TRUE(page->EndRecord(&end));
    EXPECT_TRUE(end.weightFlag);
    EXPECT_EQ(end.imageCount, 3);
    EXPECT_EQ(page->RecordSize(), 12u);
    EXPECT_EQ(page->QueryBlank(), 0);
    // The test never called OpenStore itself: the queries above opened the store on demand and
    // left it in the slot given to the constructor.
    EXPECT_NE(job.m_pStoreSlot[0], nullptr);
    page.reset();
    EXPECT_EQ(job.m_pStoreSlot[0], nullptr) << "the page's store leaves the slot with the page";

    // A header alone holds no records: nothing to read; a block shorter than a header opens nothing.
    const Bytes header(kPageHeaderSize), tooShort(100), noEndBlock = Page({kBegin, kColor});
    // The slot is free again because the page before was reset first; the same order is kept for
    // each page that follows.
    auto headerOnly = Memory(header);
    EXPECT_EQ(headerOnly->OpenStore(), 1);
    EXPECT_EQ(headerOnly->m_nDataBytes, 0u);
    EXPECT_EQ(headerOnly->SizeHint(), 0);
    EXPECT_EQ(headerOnly->EndWeight(&weight), 0);
    // The variable still holds 2000 from the first page, so a query that fails must leave the
    // caller's value alone.
    EXPECT_EQ(weight, 2000u) << "untouched";
    headerOnly.reset();
    auto shortBlock = Memory(tooShort);
    EXPECT_EQ(shortBlock->OpenStore(), 0);
    // A block too short to open is not the same as no block: this page answers 0, while the page
    // with neither path nor data in the first test answers 2.
    EXPECT_EQ(shortBlock->QueryBlank(), 0);
    // The last 4 bytes are no page-end record.
    shortBlock.reset();
    // The last record is a colour, so a reader that took the last 4 bytes without checking the
    // record code would report a false hint.
    auto noEnd = Memory(noEndBlock);
    EXPECT_EQ(noEnd->SizeHint(), 0);
    EXPECT_FALSE(noEnd->EndRecord(&end));
}

TEST_F(JobPageTest, BlankMarks)
{
    // Flag 0x02 in the end record asks for the test and 0x04 answers that the page is not blank,
    // so 0x06 gives 0. Mark 2 needs exactly a begin and an end. The colour-and-end page also has
    // two records but gets 1, so counting records is not enough.
    struct Case {
        const char* what;
        Bytes block;
        std::uint32_t second;
        int mark;
    } cases[] = {
        {"begin and end asking for the test", Page({kBegin, End(0x02, 0, 0)}), 0, 2},
        {"a colour and an end asking", Page({kColor, End(0x02, 0, 0)}), 0, 1},
        {"a longer page asking", Page({kBegin, kColor, End(0x02, 0, 0)}), 0, 1},
        {"not blank", Page({kBegin, End(0x06, 0, 0)}), 0, 0},
        {"not asked", Page({kBegin, End(0x00, 0, 0)}), 0, 0},
        {"the job skips the test", Page({kBegin, End(0x02, 0, 0)}), kSecondNoBlankTest, 0},
    };
    for (const auto& c : cases) {
        // Set anew for each case, since the job is shared by the whole loop and kSecondNoBlankTest
        // would otherwise carry over.
        job.m_words.m_dwSecondFlags = c.second;
        auto page = Memory(c.block);
        EXPECT_EQ(page->QueryBlank(), c.mark) << c.what;
    }
}

// An output kind whose drawing entries note the type code of every record drawn.
class NotingOutput : public JcAcceptingKind, public JcDrawEntries {
public:
    // Codes are joined by single spaces in call order, so one string comparison checks both which
    // records were drawn and their sequence.
    std::string drawn;
    // One object plays both the output kind and its drawing entries, so the replay's calls land in
    // the same string the test reads.
    JcDrawEntries* Drawing() override { return this; }
    // The top edge is added to the name so that two boxes on one page can be told apart, as box0
    // and box200.
    std::int32_t DrawBoxCore(const std::int32_t box[4], std::uint32_t) override { return Note("box" + std::to_string(box[1])); }
    std::int32_t SetPen(const std::uint8_t*, std::size_t) override { return Note("pen"); }
    std::int32_t SetPattern(const std::uint8_t*, std::size_t) override { return Note("brush"); }
    std::int32_t SetColor(const std::uint8_t*) override { return Note("colour"); }
    std::int32_t SetMapping(const std::uint8_t*) override { return Note("mix"); }
    std::int32_t BeginPath(const std::uint8_t*) override { return Note("begin"); }
    std::int32_t EndPath(const std::uint8_t*) override { return Note("end"); }
    std::int32_t SetArea(const std::uint8_t* r, std::size_t) override
    {
        // The rectangle starts after the 4-byte record head. It is copied byte by byte because a
        // record in a byte buffer need not be aligned for a 32-bit read.
        for (int i = 0; i < 4; ++i) std::memcpy(&area[i], r + 4 + 4 * i, 4);
        return Note("clip");
    }
    // Holds the last area set, since each SetArea call overwrites it; a test that reads it must do
    // so before another area is set.
    std::int32_t area[4] = {};
    std::int32_t DrawPrimitive(const std::uint8_t*, std::size_t) override { return Note("segment"); }
    std::int32_t AreaOp(const std::uint8_t*, std::size_t, std::int32_t, std::int32_t) override { return Note("glyph"); }
    std::int32_t DrawImage(const std::uint8_t*, std::size_t, const std::uint8_t* block, std::size_t, const std::uint8_t*) override
    {
        return Note(block ? "image" : "image none");
    }

private:
    // Returns 1, the success value, so that the walk goes on to the next record after each drawing
    // call.
    std::int32_t Note(const std::string& what)
    {
        drawn += (drawn.empty() ? "" : " ") + what;
        return 1;
    }
};

void Put(Bytes& b, std::int32_t v)
{
    // Writes the lowest byte first: 300, which is 0x12C, becomes 2C 01 00 00. The cast to unsigned
    // makes the shift well defined for negative values too.
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}
Bytes Box(std::int32_t top)
{
    // The record is 48 bytes: a 4-byte head, the bounds, 8 zero bytes, then the same rectangle
    // again and a zero. Both copies follow top, so Box(200) covers 200 to 210 throughout.
    Bytes b = {kRecCompound32, 0x02, 0, 0};
    for (std::int32_t v : {0, top, 100, top + 10}) Put(b, v);
    b.insert(b.end(), 8, 0);
    for (std::int32_t v : {0, top, 100, top + 10, 0}) Put(b, v);
    return b;
}

TEST_F(JobPageTest, BandedRecordWalkDrawsWhatTouchesTheBandAndSkipsMissedPathsWhole)
{
    // The path lies between 300 and 310. Its begin record carries those bounds, while its end
    // record has none, so whether the end is drawn must be decided from the begin.
    Bytes begin = {kRecPathBegin, 0x81, 0, 0};
    for (std::int32_t v : {0, 300, 100, 310}) Put(begin, v);
    Bytes segment = {kRecPathSegment, 0x80, 18, 0};
    for (std::int32_t v : {2, 0, 300, 100, 310}) Put(segment, v);
    const Bytes end = {kRecPathEnd, 0x04, 0, 0};
    const Bytes block = Page({kBegin, kColor, Box(0), Box(200), begin, segment, end, End(0, 0, 0)});
    auto output = std::make_unique<NotingOutput>();
    // The job takes ownership in the next step, so this plain pointer is the way to read the
    // notes; it is valid until the output kind is reset at the end.
    NotingOutput* noted = output.get();
    job.m_pOutputKind[1] = std::move(output);
    auto page = Memory(block);
    page->m_rcTarget = {0, 0, 1000, 1000};
    job.m_words.m_dwRunFlags |= kRunBanded;
    // The band covers 0 to 64. Box(0) spans 0 to 10 and touches it; Box(200) and the path from 300
    // to 310 do not, and the path drops out with its begin, segment and end together.
    page->SetBand({0, 0, 1000, 64});
    ASSERT_EQ(page->RenderPage(), 1);
    EXPECT_EQ(noted->drawn, "clip colour box0 clip")
        << "the page area, markers never, attributes always, the rest when it touches the band; the passes' sheet area";
    noted->drawn.clear();
    // The band from 290 to 354 now meets the path and neither box. The colour is sent again,
    // because a later band must not depend on attributes skipped along with earlier records.
    page->SetBand({0, 290, 1000, 354});
    ASSERT_EQ(page->RenderPage(), 1);
    EXPECT_EQ(noted->drawn, "clip colour begin segment end clip");
    noted->drawn.clear();
    // The band set above stays in the page, so this pass also shows that without the run flag it
    // is ignored.
    job.m_words.m_dwRunFlags &= ~kRunBanded;
    ASSERT_EQ(page->RenderPage(), 1);
    EXPECT_EQ(noted->drawn, "clip colour box0 box200 begin segment end clip") << "not banded: every record";
    job.m_pOutputKind[1].reset();
}

TEST_F(JobPageTest, TheHeadersWatermarkFieldSetsClearsOrKeepsTheRunFlag)
{
    job.m_pOutputKind[1] = std::make_unique<NotingOutput>();
    // The header field has three outcomes: 1 sets the flag, 0 clears it, and other values, here 7
    // and -1, leave it as it was. The value 7 is tried from both starting states to prove it does
    // neither.
    const struct {
        std::int32_t field;
        bool before, after;
    } cases[] = {{1, false, true}, {0, true, false}, {7, true, true}, {7, false, false}, {-1, true, true}};
    for (const auto& c : cases) {
        Bytes block = Page({kBegin, End(0, 0, 0)});
        // The field sits inside a plain byte block, so it is written with memcpy at its header
        // offset, before the page is made from the block.
        std::memcpy(block.data() + kHeaderWatermark, &c.field, sizeof c.field);
        auto page = Memory(block);
        job.m_words.m_dwRunFlags = c.before ? kRunWatermark : 0;
        ASSERT_EQ(page->RenderPage(), 1);
        EXPECT_EQ((job.m_words.m_dwRunFlags & kRunWatermark) != 0, c.after) << c.field << " " << c.before;
    }
    // A page without recorded data draws nothing and does not fail.
    CJobPage empty(&job, nullptr, 0, nullptr, 0, &job.m_pStoreSlot[2]);
    // Rendering such a page succeeds, although building its record list reports failure, as the
    // record list test shows.
    EXPECT_EQ(empty.RenderPage(), 1);
    // Never in a preview.
    Bytes block = Page({kBegin, End(0, 0, 0)});
    const std::int32_t on = 1;
    // The field asks for the watermark, so a clear flag afterwards can come only from the preview
    // rule.
    std::memcpy(block.data() + kHeaderWatermark, &on, sizeof on);
    auto page = Memory(block);
    job.m_words.m_dwRunFlags = kRunPreview;
    ASSERT_EQ(page->RenderPage(), 1);
    EXPECT_EQ(job.m_words.m_dwRunFlags & kRunWatermark, 0u);
    job.m_words.m_dwRunFlags = 0;
    job.m_pOutputKind[1].reset();
}

TEST_F(JobPageTest, PageAreaByFramesGuidesLengthsMarginsAndTarget)
{
    const Bytes block = Page({kBegin, End(0, 0, 0)});
    // The wanted areas are the sheet moved by the offset (5, 7). For the portrait length case the
    // sheet is 1000 by 2000: left 0 - 5 = -5, top 42 - 7 = 35, right 1000 - 5 = 995, bottom 2000 -
    // 42 - 7 = 1951. With t = 240 the bottom margin is 240 - 42 = 198, so the bottom is 2000 - 198
    // - 7 = 1795; the variant puts the 198 at the top, giving 191.
    const struct {
        std::uint32_t run, setting, output;
        std::int16_t orientation;
        std::int32_t want[4];
    } cases[] = {
        {0, 0, 0, 1, {10, 20, 500, 700}},                        // the target (one more, within it); sheet offset (5, 7)
        {kRunFrames, 0, 0, 1, {0, 0, 301, 401}},                 // the source widened by one
        {kRunPosterGuides, 0, 0, 1, {10, 20, 500, 700}},         // (ox - x, oy - y, ...) within the target
        {0, kSettingUiMargins, 0, 1, {10, 20, 500, 700}},
        {0, kSettingUiLength, 0, 1, {-5, 35, 995, 1951}},        // e = 42, t = 84 at 360 dpi, portrait
        {0, kSettingUiLength, 0, 2, {37, -7, 1953, 1993}},       // landscape
        {0, kSettingUiLength, kOutputUiMargins, 1, {-5, 35, 995, 1795}},   // t = 240
        {0, kSettingUiLength | kSettingMarginVariant, kOutputUiMargins, 1, {-5, 191, 995, 1951}},   // e = 198
        {0, 0, kOutputUiMargins, 1, {-5, -7, 995, 1837}},        // 156 at the bottom
        {0, kSettingMarginVariant, kOutputUiMargins, 2, {156, -7, 2000, 1993}},
    };
    for (const auto& c : cases) {
        auto output = std::make_unique<NotingOutput>();
        NotingOutput* noted = output.get();
        auto page = Memory(block);
        // Portrait gives a width of 1000 and landscape 2000 with the same height, so a swap of the
        // two axes shows in the portrait results.
        job.m_block.m_nPrintWidth = 2000 / (c.orientation == 1 ? 2 : 1);
        job.m_block.m_nPrintHeight = 2000;
        job.m_block.m_wOrientation = c.orientation;
        job.m_block.m_wResX = job.m_block.m_wResY = 360;
        job.m_words.m_dwRunFlags = c.run;
        job.m_block.m_dwSettingFlags = c.setting;
        job.m_block.m_dwOutputFlags = c.output;
        page->m_ptSheetOffset = {5, 7};
        page->m_rcSource = {0, 0, 300, 400};
        page->m_rcTarget = {10, 20, 500, 700};
        // Kept aside because the frames case works on the page's target during the call and has to
        // put it back.
        const RecordRect target = page->m_rcTarget;
        // Called directly with the output, without RenderPage, so the one area noted is the one
        // this call computed.
        EXPECT_EQ(page->SetPageArea(*noted), 1);
        EXPECT_EQ(std::vector<std::int32_t>(noted->area, noted->area + 4), std::vector<std::int32_t>(c.want, c.want + 4))
            << c.run << " " << c.setting << " " << c.output << " " << c.orientation;
        if (c.run & kRunFrames) {
            EXPECT_EQ(page->m_rcTarget.right, target.right) << "the target is restored after frames";
        }
    }
    job.m_words.m_dwRunFlags = 0;
    job.m_block.m_dwSettingFlags = job.m_block.m_dwOutputFlags = 0;
}

TEST_F(JobPageTest, RecordListIsBuiltOnceAndFreedWithThePage)
{
    const Bytes block = Page({kBegin, kColor, kColor, End(0, 0, 0)});
    auto page = Memory(block);
    ASSERT_EQ(page->BuildRecordList(), 1);
    ASSERT_NE(page->m_pRecords, nullptr);
    // Begin and end markers count as list entries along with the two colours, although the replay
    // draws nothing for them.
    EXPECT_EQ(page->m_pRecords->Count(), 4u);
    EXPECT_TRUE(page->m_dwFlags & kPagePrepared);
    EXPECT_EQ(job.m_recordState.penInflation, 5);
    // The address is remembered because an equal count would not show whether RenderPage had
    // thrown the list away and parsed the page again.
    CRecordList* list = page->m_pRecords;
    EXPECT_EQ(page->RenderPage(), 1);
    EXPECT_EQ(page->m_pRecords, list) << "not parsed again";
    // A record of no kind ends the build with failure; cancel stops it.
    auto bad = std::make_unique<CJobPage>(&job, nullptr, 0, nullptr, 0, &job.m_pStoreSlot[1]);
    EXPECT_EQ(bad->BuildRecordList(), 0);
    // The unknown record stands between two good ones, so the build fails with an entry already
    // read. That partial list must not pass for the page on a later call.
    const Bytes unknown = Page({kBegin, Bytes{0x7F, 0, 0, 0}, End(0, 0, 0)});
    auto u = std::make_unique<CJobPage>(&job, unknown.data(), static_cast<std::uint32_t>(unknown.size()), nullptr, 0,
                                        &job.m_pStoreSlot[2]);
    EXPECT_EQ(u->BuildRecordList(), 0);
    // Its records before the bad one are not the page: asked again (the next band), it fails again.
    EXPECT_EQ(u->BuildRecordList(), 0);
    EXPECT_EQ(u->RenderPage(), 0);
    // The prepared flag marks a complete list, so it must stay clear after a failed build;
    // otherwise the next render would draw a page cut short.
    EXPECT_FALSE(u->m_dwFlags & kPagePrepared);
    // This run flag is the cancel request, set before the build starts.
    job.m_words.m_dwRunFlags |= 0x1000000;
    auto cancelled = std::make_unique<CJobPage>(&job, block.data(), static_cast<std::uint32_t>(block.size()), nullptr, 0,
                                                &job.m_pStoreSlot[3]);
    EXPECT_EQ(cancelled->BuildRecordList(), 0);
    job.m_words.m_dwRunFlags = 0;
    // The request has been withdrawn by now, so the failure comes from the page remembering its
    // broken build, not from the flag.
    EXPECT_EQ(cancelled->BuildRecordList(), 0) << "a cancelled build is not taken for the page";
    // A borrowed list survives the page.
    job.m_words.m_dwRunFlags = 0;
    // Declared outside the inner block so that it outlives the page that borrows it.
    CRecordList borrowed;
    {
        CJobPage preview(&job, block.data(), static_cast<std::uint32_t>(block.size()), nullptr, 0, &job.m_pStoreSlot[3],
                         &borrowed);
        // The flag must be set before the page is destroyed, as it tells the page that the list
        // belongs to someone else and is not to be freed.
        preview.m_dwFlags |= kPageBorrowedList;
        EXPECT_EQ(preview.BuildRecordList(), 1);
        EXPECT_EQ(preview.m_pRecords, &borrowed);
    }
    // Reading the list after the page is gone shows the object still exists; it no longer holds
    // entries.
    EXPECT_EQ(borrowed.Count(), 0u);
    // The sizes do not grow by a fixed factor: the steps are 4, 2 and 4 times. The four sizes add
    // up to 184320 entries.
    EXPECT_EQ(CRecordList::ChunkEntries(0), 4096u);
    EXPECT_EQ(CRecordList::ChunkEntries(1), 16384u);
    EXPECT_EQ(CRecordList::ChunkEntries(2), 32768u);
    EXPECT_EQ(CRecordList::ChunkEntries(3), 131072u);
}

TEST_F(JobPageTest, FilePagesAndTheFeedShift)
{
    Bytes file = Page({kBegin, kColor, End(0x10, 2, 1)});
    const std::int32_t shift = -42;
    // A negative shift is used so that a lost sign would show in the results below.
    std::memcpy(file.data() + kHeaderFeedShift, &shift, sizeof shift);
    files.files[u"page.spl"] = file;
    CJobPage page(&job, nullptr, 0, u"page.spl", 0, &job.m_pStoreSlot[0]);
    EXPECT_EQ(page.RecordSize(), 12u);
    EXPECT_EQ(page.SizeHint(), 2);
    // Starts at (1, 1), so the zeros below prove that the call writes both coordinates even when
    // the job takes no shift, and still returns 1.
    JcPoint out{1, 1};
    EXPECT_EQ(page.GetFeedShift(&out), 1);
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 0) << "the job does not take the shift from the header";
    job.m_block.m_wLayoutFlags = 0x4;
    job.m_block.m_dwSettingFlags = 0x40;
    job.m_block.m_wFeedDir = 1;
    EXPECT_EQ(page.GetFeedShift(&out), 1);
    EXPECT_EQ(out.y, -42);
    // The feed direction picks the axis: 1 puts the -42 in y, 2 puts it in x and sets the other
    // back to 0, so nothing from the previous call is left in out.
    job.m_block.m_wFeedDir = 2;
    EXPECT_EQ(page.GetFeedShift(&out), 1);
    EXPECT_EQ(out.x, -42);
    EXPECT_EQ(out.y, 0);
    // A missing file opens nothing.
    CJobPage missing(&job, nullptr, 0, u"gone.spl", 0, &job.m_pStoreSlot[1]);
    EXPECT_EQ(missing.OpenStore(), 0);
    EXPECT_EQ(missing.RecordSize(), 0u);
    // A failed open must leave the slot empty, so that nobody later finds a store there that was
    // never opened.
    EXPECT_EQ(job.m_pStoreSlot[1], nullptr);
}

}  // namespace
}  // namespace kv::jobcontrol

// The preview's analysis file (signature, entries, whole-entry count), the job-data file checked
// against its size, bare names, the sheet layout of the job data; the preview output context: made over the preview's rendering module into slot 1, the render
// job on first use (one column less at scale 1.0 with an even width), the scaled page transform
// and scale, the page objects' origins scaled while the unscaled shift is kept, the end of a
// render and the context freed.
#include "driver/gd/jobcontrol/PreviewOutput.h"
#include "driver/gd/jobcontrol/PreviewAnalysis.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace kv::jobcontrol {
namespace {

// Drives the preview's output context and its analysis, layout and page-data helpers directly,
// over byte buffers built in memory. NotedModule stands in for the rendering module: the calls it
// notes become strings, so a test compares order and arguments in one step, while the overrides
// that return without noting leave no trace. The output tests go through create, begin, origins
// and end or free, and clear the notes where only the later calls matter. The other tests need no
// module: they fill a job or a byte vector, call a helper and read its results, partly at fixed
// byte offsets.
struct NotedModule : JcRenderModule {
    std::vector<std::string> calls;
    // Makes CreatePreviewJob answer null, but only after the call is noted and the target taken.
    bool refuseJob = false;
    // Only its address is used, as a non-null job handle; the overrides ignore the handle they
    // receive.
    int token = 0;
    // A bare pointer, not a copy, so the scale test reads it before it frees the context.
    const JcPreviewBand* target = nullptr;
    void Note(const std::string& s) { calls.push_back(s); }
    // The preview path goes through CreatePreviewJob; a job asked for here would be null and leave
    // no note.
    void* CreateJob(CHotFolderOutput*, std::uint32_t, std::uint16_t, std::int32_t, std::int32_t, std::int32_t) override
    {
        return nullptr;
    }
    void* CreatePreviewJob(const JcPreviewBand* t, std::uint32_t flags, std::uint16_t res, std::int32_t w,
                           std::int32_t h, std::int32_t lines) override
    {
        target = t;
        // Each note begins with a number fixed for its entry, followed by the arguments, so one
        // string pins both which entry ran and what it got.
        Note("1000 " + std::to_string(flags) + " " + std::to_string(res) + " " + std::to_string(w) + "x" +
             std::to_string(h) + " " + std::to_string(lines));
        return refuseJob ? nullptr : &token;
    }
    // The comma operator notes first and then returns 0. Begin and end of a render still report 1
    // with these zeros, so 0 counts as success here.
    std::int32_t EndJob(void*) override { return Note("1001"), 0; }
    std::int32_t StartPage(void*, std::uint16_t mode) override { return Note("1100 " + std::to_string(mode)), 0; }
    std::int32_t EndPage(void*) override { return Note("1101"), 0; }
    std::int32_t AbortPage(void*) override { return Note("1102"), 0; }
    std::int32_t PageOption(void*, std::int32_t) override { return 0; }
    std::int32_t SetTransform(void*, const std::int32_t xf[6]) override
    {
        std::string s = "1400";
        for (int i = 0; i < 6; ++i) s += " " + std::to_string(xf[i]);
        return Note(s), 0;
    }
    std::int32_t StartBand(void*, std::uint32_t) override { return 0; }
    std::int32_t ShiftOrigin(void*, std::int32_t dx, std::int32_t dy) override
    {
        return Note("1401 " + std::to_string(dx) + " " + std::to_string(dy)), 0;
    }
    std::int32_t SetScale(void*, float s) override { return Note("1402 " + std::to_string(s)), 0; }
    std::int32_t Call(void*, std::uint16_t ordinal) override { return Note(std::to_string(ordinal)), 0; }
};

// Builds a 52-byte header with the width at byte 4 and the height at byte 8, then four bytes per
// pixel without row padding: 100x50 gives 52 + 20000 bytes. The 0x11 fill lets a test tell pixels
// that were written from untouched ones.
std::vector<std::uint8_t> Image(std::int32_t w, std::int32_t h)
{
    std::vector<std::uint8_t> image(52 + 4 * static_cast<std::size_t>(w) * h, 0x11);
    std::memcpy(image.data() + 4, &w, 4);
    std::memcpy(image.data() + 8, &h, 4);
    return image;
}

TEST(PreviewOutput, AContextInSlotOneAndItsRenderJobByScale)
{
    CJobCon job;
    job.m_block.m_nPrintWidth = 600;
    job.m_block.m_nPrintHeight = 400;
    job.m_block.m_wResX = job.m_block.m_wResY = 300;
    NotedModule module;
    EXPECT_EQ(JCPCreateRenderContext(nullptr, &module), 0);
    EXPECT_EQ(JCPCreateRenderContext(&job, nullptr), 0) << "the preview holds no rendering module";
    EXPECT_EQ(JCPFreeRenderContext(&job), 0) << "no context: nothing freed";
    // Only the first case loses a column: 100 is even and the scale is 1.0, so 99. An odd width,
    // or a scale of 0.5, keeps the image's own width.
    struct Case {
        std::int32_t width;
        float scale;
        std::int32_t renderWidth;
    } cases[] = {{100, 1.0f, 99}, {101, 1.0f, 101}, {100, 0.5f, 100}};
    for (const Case& c : cases) {
        // Each pass makes and frees its own context, so the notes must start empty for the indexes
        // 0 to 3 below to hold.
        module.calls.clear();
        ASSERT_EQ(JCPCreateRenderContext(&job, &module), 1);
        CPreviewOutput* context = JcPreviewContext(&job);
        ASSERT_NE(context, nullptr);
        EXPECT_EQ(context->m_nPageWidth, 600u);
        EXPECT_EQ(context->m_nMargin, 1);
        EXPECT_EQ(context->m_dwRenderFlags, 0x203Fu);
        auto image = Image(c.width, 50);
        JcPreviewRequest request{image.data(), image.size(), 10, 20, c.scale};
        ASSERT_EQ(JCPBeginRenderPage(&job, &request), 1);
        ASSERT_GE(module.calls.size(), 4u);
        // 270399 is 0x4203F: the context's render flags 0x203F with 0x40000 added for the job. The
        // resolution 300 comes from the job block, and the height stays that of the image.
        EXPECT_EQ(module.calls[0], "1000 270399 300 " + std::to_string(c.renderWidth) + "x50 64");
        EXPECT_EQ(module.calls[1], "1100 3");
        // The request's offset is negated and scaled, so 10 and 20 become -10 and -20 at scale 1.0
        // and -5 and -10 at 0.5. The expected value is cut to an integer the same way for each
        // case.
        const std::int32_t tx = static_cast<std::int32_t>(10 * -1.0f * c.scale), ty = static_cast<std::int32_t>(20 * -1.0f * c.scale);
        EXPECT_EQ(module.calls[2], "1400 1 0 0 1 " + std::to_string(tx) + " " + std::to_string(ty));
        EXPECT_EQ(module.calls[3], "1402 " + std::to_string(c.scale));
        EXPECT_EQ(context->m_fPreviewScale, c.scale);
        // The context holds the request's address, not a copy, so the request has to outlive the
        // render.
        EXPECT_EQ(context->m_pPreviewRequest, &request);
        // The reduced width must reach the band target too; if only the job had 99 columns, the
        // two would disagree about the length of a row.
        EXPECT_EQ(module.target->bandCells, c.renderWidth);
        EXPECT_EQ(JCPFreeRenderContext(&job), 1);
        EXPECT_EQ(JcPreviewContext(&job), nullptr);
    }
}

TEST(PreviewOutput, OriginsAreScaledAndTheEndDeliversIntoAWhiteImage)
{
    CJobCon job;
    job.m_block.m_nPrintWidth = job.m_block.m_nPrintHeight = 400;
    NotedModule module;
    ASSERT_EQ(JCPCreateRenderContext(&job, &module), 1);
    auto image = Image(40, 30);
    JcPreviewRequest request{image.data(), image.size(), 0, 0, 0.5f};
    ASSERT_EQ(JCPBeginRenderPage(&job, &request), 1);
    CPreviewOutput* context = JcPreviewContext(&job);
    // Drops the notes of the begin, so that the comparison below sees the origin shifts alone.
    module.calls.clear();
    // At scale 0.5 a shift of 101 is 50.5 and arrives as 50. Going back to zero is -50.5 and
    // arrives as -50, so the fraction is dropped toward zero in both directions.
    ASSERT_EQ(context->SetOrigin(&job, {101, 40}), 1);
    // The same origin again is still sent to the module, as a shift of 0 0. It is zero because the
    // context remembers the unscaled 101, 40 and subtracts before scaling.
    ASSERT_EQ(context->SetOrigin(&job, {101, 40}), 1);
    ASSERT_EQ(context->SetOrigin(&job, {0, 0}), 1);
    EXPECT_EQ(module.calls, (std::vector<std::string>{"1401 50 20", "1401 0 0", "1401 -50 -20"}))
        << "scaled shifts against the unscaled origin";
    module.calls.clear();
    ASSERT_EQ(JCPEndRender(&job), 1);
    // The page has to end before its job does.
    EXPECT_EQ(module.calls, (std::vector<std::string>{"1101", "1001"}));
    // Byte 52 is the first byte of the first pixel, byte 55 its fourth, and size - 2 the third
    // byte of the last pixel. All began as 0x11, so the whole range from first to last pixel is
    // probed with three reads.
    EXPECT_EQ(image[52], 0xFF);
    EXPECT_EQ(image[55], 0);
    EXPECT_EQ(image[image.size() - 2], 0xFF);
    EXPECT_EQ(JcPreviewContext(&job), nullptr) << "the context goes with the render";
    // A render job the module refuses frees the context.
    module.refuseJob = true;
    ASSERT_EQ(JCPCreateRenderContext(&job, &module), 1);
    EXPECT_EQ(JCPBeginRenderPage(&job, &request), 0);
    EXPECT_EQ(JcPreviewContext(&job), nullptr);
    // Requests without an image are refused.
    module.refuseJob = false;
    ASSERT_EQ(JCPCreateRenderContext(&job, &module), 1);
    // Unlike a refused job, a request without an image leaves the context in place: the free below
    // returns 1, which it does only while a context exists.
    JcPreviewRequest none{};
    EXPECT_EQ(JCPBeginRenderPage(&job, &none), 0);
    EXPECT_EQ(JCPFreeRenderContext(&job), 1);
}

TEST(PreviewAnalysis, EntriesAndTheirCountOfWholeEntries)
{
    // The signature is the start of the file and the entries are appended straight after it, so
    // the first entry begins at byte 32.
    std::vector<std::uint8_t> file = JcAnalysisSignature();
    ASSERT_EQ(file.size(), 32u);
    EXPECT_EQ(file[0], 'N');
    EXPECT_EQ(file[30], 'r');
    // Entry 1, counted from zero, is page 2: the blank one with an empty name. This lets the reads
    // below tell index from page number.
    for (std::int32_t page : {1, 2, 3}) {
        auto e = JcAnalysisEntry(page, page == 2, page == 2 ? u"" : u"page0001.spl");
        ASSERT_TRUE(e.has_value());
        file.insert(file.end(), e->begin(), e->end());
    }
    EXPECT_FALSE(JcAnalysisEntry(4, false, std::u16string(32, u'a')).has_value()) << "32 characters cannot be entered";
    // 31 characters is the longest name that can be entered.
    EXPECT_TRUE(JcAnalysisEntry(4, false, std::u16string(31, u'a')).has_value());
    EXPECT_EQ(JcAnalysisEntryCount(file.size()), 3u);
    // A partial trailing entry does not count.
    file.resize(file.size() + 40, 0);
    EXPECT_EQ(JcAnalysisEntryCount(file.size()), 3u);
    // The count works from the size alone: a file of just the signature, or with one byte more,
    // has no entries.
    EXPECT_EQ(JcAnalysisEntryCount(32), 0u);
    EXPECT_EQ(JcAnalysisEntryCount(33), 0u);
    auto second = JcReadAnalysisEntry(file.data(), file.size(), 1);
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(second->page, 2);
    EXPECT_TRUE(second->blank);
    EXPECT_TRUE(second->name.empty());
    EXPECT_EQ(JcReadAnalysisEntry(file.data(), file.size(), 2)->name, u"page0001.spl");
    // The 40 bytes left over would be index 3, but they are no whole entry, so the read yields
    // nothing instead of running past the end.
    EXPECT_FALSE(JcReadAnalysisEntry(file.data(), file.size(), 3).has_value());
    // One changed byte in the signature refuses the whole file, even though entry 0 itself is
    // intact.
    file[0] = 'X';
    EXPECT_FALSE(JcReadAnalysisEntry(file.data(), file.size(), 0).has_value()) << "no signature";
}

TEST(PreviewAnalysis, BareNamesAndTheJobDataFile)
{
    // Spaces and a missing extension are allowed in a bare name.
    for (const char16_t* good : {u"job.dat", u"a b.spl", u"x"}) EXPECT_TRUE(JcIsBareFileName(good)) << "good";
    // Both kinds of slash, a drive colon and an empty name are refused, and so are two dots in a
    // row anywhere, even inside x..y.
    for (const char16_t* bad : {u"", u"..", u"..\\job.dat", u"sub\\job.dat", u"C:job.dat", u"a/b", u"x..y"})
        EXPECT_FALSE(JcIsBareFileName(bad));
    // A job-data file: 32 bytes, the job block, a DEVMODE of 220 + 8 bytes.
    std::vector<std::uint8_t> file(2448 + 228, 0);
    JCJobBlock block{};
    block.m_wLayoutKind = 3;
    block.m_nPrintWidth = 777;
    std::memcpy(file.data() + 32, &block, sizeof block);
    // In a wide DEVMODE, dmSize lies at byte 68 and dmDriverExtra at byte 70. Their sum, 228, must
    // equal the size the caller passes.
    const std::uint16_t dmSize = 220, dmExtra = 8;
    std::memcpy(file.data() + 2448 + 68, &dmSize, 2);
    std::memcpy(file.data() + 2448 + 70, &dmExtra, 2);
    JCJobBlock read{};
    std::vector<std::uint8_t> devmode;
    ASSERT_TRUE(JcReadJobData(file.data(), file.size(), 228, &read, &devmode));
    EXPECT_EQ(read.m_nPrintWidth, 777u);
    EXPECT_EQ(devmode.size(), 228u);
    // The file ends at 2448 + 228 = 2676, so 229 reaches one byte too far.
    EXPECT_FALSE(JcReadJobData(file.data(), file.size(), 229, &read, &devmode)) << "past the file's end";
    // 200 bytes would fit in the file; they are refused because the DEVMODE itself says 228.
    EXPECT_FALSE(JcReadJobData(file.data(), file.size(), 200, &read, &devmode)) << "the DEVMODE's sizes disagree";
    // The job block ends at 2448, so 2000 bytes are too few even with no DEVMODE asked for.
    EXPECT_FALSE(JcReadJobData(file.data(), 2000, 0, &read, &devmode)) << "no whole job block";
}

TEST(PreviewAnalysis, TheSheetLayoutOfTheJobData)
{
    struct Case {
        std::uint16_t layoutKind;
        std::int16_t posterKind;
        // Layout kinds 1 and 2 both put two pages on a sheet and kind 3 puts four. The negative
        // poster kinds -1 to -4 give 4, 9, 16 and 2 tiles.
        std::uint32_t pages, tiles;
    } cases[] = {{0, 0, 1, 1}, {1, 0, 2, 1}, {2, 0, 2, 1}, {3, 0, 4, 1}, {0, -1, 1, 4}, {0, -2, 1, 9}, {0, -3, 1, 16},
                 {0, -4, 1, 2}};
    for (const Case& c : cases) {
        CJobCon job;
        job.m_block.m_wLayoutKind = c.layoutKind;
        job.m_block.m_wPosterKind = c.posterKind;
        job.m_block.m_wOrientation = 1;
        job.m_block.m_nPrintWidth = 100;
        job.m_block.m_nPrintHeight = 200;
        JcPreviewLayout layout;
        for (int i = 0; i < 4; ++i) layout.margins[i] = 10 * (i + 1);   // left 10, top 20, right 30, bottom 40
        JcApplyPreviewLayout(&job, &layout);
        EXPECT_EQ(layout.pagesPerSheet, c.pages) << c.layoutKind;
        EXPECT_EQ(job.m_nPosterTiles, c.tiles) << c.posterKind;
        // Two pages or two tiles divide the sheet one way only, so its print width and height
        // change places: 100x200 becomes 200x100. The counts 4, 9 and 16 keep the sheet upright.
        const bool swapped = c.pages == 2 || c.tiles == 2;
        EXPECT_EQ(job.m_block.m_nPrintWidth, swapped ? 200u : 100u);
        // Two tiles also turn the preview's own orientation and move each margin one side on: 10,
        // 20, 30, 40 becomes 20, 30, 40, 10. Two pages leave both as they were.
        if (c.tiles == 2) {
            EXPECT_EQ(layout.orientation, 2);
            EXPECT_EQ(layout.margins[0], 20) << "left takes the top";
            EXPECT_EQ(layout.margins[1], 30);
            EXPECT_EQ(layout.margins[2], 40);
            EXPECT_EQ(layout.margins[3], 10);
        } else {
            EXPECT_EQ(layout.orientation, 1);
            EXPECT_EQ(layout.margins[0], 10);
        }
    }
    // Several pages on a sheet (not four) turn the block's orientation; the turn flag once more.
    CJobCon job;
    job.m_block.m_wLayoutKind = 1;
    job.m_block.m_wOrientation = 1;
    job.m_block.m_wLayoutFlags = kLayoutSeveral;
    JcPreviewLayout layout;
    JcApplyPreviewLayout(&job, &layout);
    EXPECT_EQ(job.m_block.m_wOrientation, 2);
    EXPECT_EQ(layout.orientation, 1) << "the preview shows the sheet as the job had it";
    // The call above changed the orientation in the block, so it is set back before the second
    // run.
    job.m_block.m_wOrientation = 1;
    job.m_block.m_wLayoutFlags = kLayoutSeveral | kLayoutTurn;
    JcApplyPreviewLayout(&job, &layout);
    // Two turns cancel out: 1 becomes 2 for several pages, and the turn flag brings it back to 1.
    EXPECT_EQ(job.m_block.m_wOrientation, 1);
}

// Holds the raw page record and the separate gap record. Fields are read by byte offset and copied
// out with memcpy, since a byte array gives no promise of alignment for a 32-bit read.
struct PageData {
    std::uint8_t bytes[kPageDataSize];
    std::uint8_t gap[kGapRecordSize];
    std::int32_t At(std::size_t offset) const
    {
        std::int32_t v;
        std::memcpy(&v, bytes + offset, 4);
        return v;
    }
    // Four consecutive values in the order left, top, right, bottom.
    std::vector<std::int32_t> Rect(std::size_t offset) const { return {At(offset), At(offset + 4), At(offset + 8), At(offset + 12)}; }
    std::int32_t Gap(std::size_t offset) const
    {
        std::int32_t v;
        std::memcpy(&v, gap + offset, 4);
        return v;
    }
};

// A portrait job whose page and printable area are both 300x400, so that shifts in the results
// come from margins, tiles or gap and not from a difference between the two.
void PreviewJob(CJobCon& job)
{
    job.m_block.m_nPrintWidth = job.m_block.m_nPageWidth = 300;
    job.m_block.m_nPrintHeight = job.m_block.m_nPageHeight = 400;
    job.m_block.m_wResX = job.m_block.m_wResY = 360;
    job.m_block.m_wOrientation = 1;
    job.m_words.m_dwRunFlags = kRunPreview;
}

TEST(PreviewPageData, OnePagePerSheetBlankCellsAndOverlapMarks)
{
    CJobCon job;
    PreviewJob(job);
    JcPageDataInput in;
    in.page = 1;
    const std::int32_t margins[4] = {10, 20, 30, 40};
    std::copy(margins, margins + 4, in.margins);
    // Left uninitialised on purpose of the checks: a zero read back below was written by the call.
    PageData d;
    JcPreviewPageData(&job, in, d.bytes, d.gap);
    // 10 + 300 + 30 = 340 across and 20 + 400 + 40 = 460 down.
    EXPECT_EQ(d.At(0), 340) << "the sheet: margins around the printable area";
    EXPECT_EQ(d.At(4), 460);
    EXPECT_EQ(d.Rect(8), (std::vector<std::int32_t>{10, 20, 30, 40}));
    EXPECT_EQ(d.Rect(24), (std::vector<std::int32_t>{10, 20, 310, 420})) << "cell area";
    EXPECT_EQ(d.Rect(88), (std::vector<std::int32_t>{10, 20, 310, 420})) << "page area";
    EXPECT_EQ(d.Rect(40), (std::vector<std::int32_t>{0, 0, 0, 0})) << "a cell beyond the pages per sheet";
    EXPECT_EQ(d.At(152), 1);
    EXPECT_EQ(d.At(164), 0);
    EXPECT_EQ(d.At(172), 0);
    // A page length from the UI module, a blank cell, overlap marks.
    in.pageLength = 900;
    in.blankCell[0] = true;
    job.m_block.m_dwPosterFlags = 0x6;
    // The gap record is optional; null leaves it out.
    JcPreviewPageData(&job, in, d.bytes, nullptr);
    // The given length replaces the first dimension, 340, and leaves the second at 460.
    EXPECT_EQ(d.At(0), 900);
    EXPECT_EQ(d.At(4), 460);
    EXPECT_EQ(d.Rect(24), (std::vector<std::int32_t>{0, 0, 0, 0})) << "a blank entry's cell";
    // Both marks were 0 in the first call and take a size only with the poster flags set, here at
    // 360 dpi.
    EXPECT_EQ(d.At(164), 142);
    EXPECT_EQ(d.At(168), 98);
}

TEST(PreviewPageData, PosterTilesAndTheirPrintMask)
{
    CJobCon job;
    PreviewJob(job);
    job.m_block.m_dwSettingFlags = kSettingPoster;
    job.m_nPosterTiles = 4;
    const std::uint32_t mask = 0x8;   // only tile 3 printed
    // The print mask lies at byte 2064 of the block, one bit per tile counted from zero, so 0x8 is
    // tile 3.
    std::memcpy(reinterpret_cast<std::uint8_t*>(&job.m_block) + 2064, &mask, 4);
    JcPageDataInput in;
    in.page = 4;
    in.tile = 3;
    PageData d;
    JcPreviewPageData(&job, in, d.bytes, nullptr);
    EXPECT_EQ(d.Rect(24), (std::vector<std::int32_t>{0, 0, 300, 400})) << "the tile's cell is the printable area";
    const auto page = d.Rect(88);
    EXPECT_EQ(page[0] - page[2], -300);
    EXPECT_EQ(page[2] - page[0], 300);
    EXPECT_EQ(d.At(152), 1) << "tile 3 printed";
    in.tile = 2;
    JcPreviewPageData(&job, in, d.bytes, nullptr);
    EXPECT_EQ(d.At(152), 0);
    // Tile 2 lies one tile down and in the first column: its page is drawn from there.
    const auto tile2 = d.Rect(88), tile3 = page;
    // With four tiles in two columns, tile 3 is the right neighbour of tile 2. To show the next
    // column, the page area moves left by one printable width, 300, and its top stays.
    EXPECT_EQ(tile3[0], tile2[0] - 300);
    EXPECT_EQ(tile3[1], tile2[1]);
}

TEST(PreviewPageData, TheGapGoesToTheSideOfTheFeedByParity)
{
    CJobCon job;
    PreviewJob(job);
    job.m_block.m_wLayoutFlags = kLayoutRollTurn;
    job.m_block.m_wPageGap = 5;
    job.m_block.m_wFeedDir = 0;
    JcPageDataInput in;
    const std::int32_t margins[4] = {10, 20, 30, 40};
    std::copy(margins, margins + 4, in.margins);
    PageData d;
    in.page = 1;   // odd: the gap on the left, margins left and right exchanged first
    JcPreviewPageData(&job, in, d.bytes, d.gap);
    // The exchange turns 10, 20, 30, 40 into 30, 20, 10, 40, and the gap of 5 is then added on the
    // left: 35. In the other order the gap would end up on the right.
    EXPECT_EQ(d.Rect(8), (std::vector<std::int32_t>{35, 20, 10, 40}));
    EXPECT_EQ(d.Gap(0), 0);
    in.page = 2;   // even: the orientation turns half, the gap on the right
    JcPreviewPageData(&job, in, d.bytes, d.gap);
    EXPECT_EQ(d.At(172) & 2, 0);
    EXPECT_EQ(d.Gap(0), -5) << "the right margin grew by the gap";
}

}  // namespace
}  // namespace kv::jobcontrol

// Preview rendering over pages in memory and a recording rendering module: a sheet drawn into
// the host's image and its lists kept for the next rendering, the sheet's flags from the job,
// two-page sheets with a missing page, poster tiles, heavy sheets, failures; the progress
// fraction, the whole-poster geometry, the automatic-correction question; a cancel and progress
// from a second thread while the rendering draws.
#include "driver/gd/jobcontrol/PreviewRender.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "driver/gd/jobcontrol/RedEye.h"
#include "driver/gd/jobcontrol/kit/preview_test_pages.h"

namespace kv::jobcontrol {
namespace {

using namespace preview_test;

// Records the boxes and the page and job calls; every drawing entry succeeds.
struct RecordingModule : QuietPreviewRender {
    // Holds the calls in the order they arrive. Render empties it first, so it describes the
    // latest rendering only.
    std::vector<std::string> calls;
    // Runs inside a drawing call, on the rendering's own thread. Tests use it to look at the job
    // in the middle of a sheet or to hold the rendering still.
    std::function<void()> onBox;
    void* CreatePreviewJob(const JcPreviewBand*, std::uint32_t, std::uint16_t, std::int32_t w, std::int32_t h,
                           std::int32_t) override
    {
        calls.push_back("job " + std::to_string(w) + "x" + std::to_string(h));
        return &token;
    }
    std::int32_t EndJob(void*) override { return calls.push_back("end job"), 0; }
    std::int32_t StartPage(void*, std::uint16_t) override { return calls.push_back("page"), 0; }
    std::int32_t EndPage(void*) override { return calls.push_back("end page"), 0; }
    // Notes position and size, not corners: a box made from 40, 20, 240, 80 is noted as 40 20 200
    // 60.
    std::int32_t Rectangle(void*, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h) override
    {
        calls.push_back("box " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(w) + " " +
                        std::to_string(h));
        // The box is noted before the hook runs, so a rendering cancelled inside the hook still
        // counts that box.
        if (onBox) onBox();
        return 0;
    }

    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> out;
        // A match at position 0 means the text starts with box; the notes for jobs and pages start
        // differently and drop out.
        for (const auto& c : calls)
            if (c.rfind("box", 0) == 0) out.push_back(c);
        return out;
    }
};

// Pages by name in memory; what the rendering asked of it.
struct MemoryServices : JcPreviewServices {
    // An opened page points into these bytes, so an entry may be replaced only between renderings,
    // when its page has been released.
    std::map<std::u16string, Bytes> pages;
    // A name missing here has no recorded number, which the lookup reports as an empty optional
    // and not as 0.
    std::map<std::u16string, std::int32_t> numbers;
    JcRenderModule* module = nullptr;
    CRedEye redEye{nullptr};
    // When false, attaching is counted but the job gets no red-eye object.
    bool bindRedEye = false;
    int attached = 0, detached = 0;
    std::vector<std::string> allocs;   // "name kept" or "name new" ("-" for a cell without page)
    // The job's flags at the moment a page is opened. They are copied here because the job's own
    // words may change later in the sheet. Render does not clear them, so tests look at the last
    // element.
    std::vector<std::uint32_t> runAtAlloc, stampAtAlloc;
    std::vector<std::uint32_t> tiles;  // the poster tile of each page released
    std::vector<bool> reduced;
    std::uint64_t heapSize = 0;
    int heap = 0;
    bool refuseHeap = false;

    JcRenderModule* RenderModule(CJobCon*) override { return module; }
    void AttachRedEye(CJobCon* job) override
    {
        ++attached;
        if (bindRedEye) job->m_pRedEye = &redEye;
    }
    void DetachRedEye(CJobCon* job) override
    {
        ++detached;
        job->m_pRedEye = nullptr;
    }
    std::optional<std::int32_t> RecordedPageNumber(const std::u16string& name) override
    {
        auto it = numbers.find(name);
        if (it == numbers.end()) return std::nullopt;
        return it->second;
    }
    // Three outcomes: an empty name gives a page without data for an empty cell, a known name a
    // page over its bytes, and an unknown name null, as if the file could not be opened. The kept
    // list is passed on to the page, and the note tells whether there was one.
    CJobPage* AllocPage(CJobCon* job, const std::u16string& name, std::uint32_t cell, CRecordList* kept) override
    {
        allocs.push_back((name.empty() ? std::string("-") : std::string(name.begin(), name.end())) +
                         (kept ? " kept" : " new"));
        runAtAlloc.push_back(job->m_words.m_dwRunFlags);
        stampAtAlloc.push_back(job->m_dwStampFlags);
        if (name.empty()) return new CJobPage(job, nullptr, 0, nullptr, 0, &job->m_pStoreSlot[cell], kept);
        auto it = pages.find(name);
        if (it == pages.end()) return nullptr;
        return new CJobPage(job, it->second.data(), static_cast<std::uint32_t>(it->second.size()), nullptr, 0,
                            &job->m_pStoreSlot[cell], kept);
    }
    void ReleasePage(CJobCon*, CJobPage* page) override
    {
        // Has to be read before the delete, because the page holds it.
        tiles.push_back(page->m_nCellIndex);
        delete page;
    }
    void* CreateRecordHeap(std::uint64_t size) override
    {
        // The size is noted even when the heap is then refused.
        heapSize = size;
        return refuseHeap ? nullptr : &heap;
    }
    // A fixed 8 GiB, so that results do not depend on the machine running the tests.
    std::uint64_t AvailablePhysicalMemory() override { return 1ull << 33; }
    void SetRedEyeReduced(CJobCon*, bool on) override { reduced.push_back(on); }
};

class PreviewRenderTest : public ::testing::Test {
protected:
    CJobCon job;
    RecordingModule module;
    MemoryServices services;
    // Lives as long as the test, so a list recorded by one rendering is there for the next.
    JcPreviewKeptCells kept;
    std::vector<JcAnalysisEntryView> entries;
    std::mutex lock;
    // 150x100 is the 300x200 area at the scale of 0.5 that Render uses. The 0x11 fill shows which
    // pixels were whitened.
    Bytes image = Image(150, 100, 0x11);
    const std::int32_t area[4] = {0, 0, 300, 200};

    void SetUp() override
    {
        JCJobBlock& b = job.m_block;
        b.m_nPrintWidth = b.m_nPageWidth = 300;
        b.m_nPrintHeight = b.m_nPageHeight = 200;
        b.m_wResX = b.m_wResY = 360;
        b.m_wOrientation = 1;
        b.m_nCacheCapacity = 16;
        job.m_words.m_dwRunFlags = kRunPreview;
        services.module = &module;
    }
    void Entry(std::int32_t page, const char16_t* name, bool blank = false)
    {
        entries.push_back(JcAnalysisEntryView{page, blank, name});
    }
    // Clears the module's calls and the page notes, but not the kept cells, tiles, reduced
    // switches or counters. Tests that look at those clear them themselves.
    std::int32_t Render(std::int32_t page, std::uint32_t perSheet = 1)
    {
        module.calls.clear();
        services.allocs.clear();
        JcPreviewSheet sheet{&entries, perSheet, &lock};
        return JcPreviewRenderRect(&job, kept, services, sheet, page,
                                   JcPreviewTarget{image.data(), static_cast<std::uint32_t>(image.size())}, area, 0.5f);
    }
};

TEST_F(PreviewRenderTest, ASheetIsDrawnIntoAWhiteImageAndItsListKeptUntilAnotherPageTakesTheCell)
{
    services.pages[u"a.spl"] = BoxPage({{40, 20, 240, 80}});
    services.pages[u"b.spl"] = BoxPage({{10, 10, 20, 20}, {30, 30, 60, 60}});
    Entry(1, u"a.spl");
    Entry(2, u"b.spl");
    ASSERT_EQ(Render(1), 1);
    EXPECT_EQ(module.calls.front(), "job 150x100");
    // The page's area as its clip, then its box.
    EXPECT_EQ(module.Boxes(), (std::vector<std::string>{"box 0 0 300 200", "box 40 20 200 60"}));
    const std::vector<std::string> tail(module.calls.end() - 2, module.calls.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"end page", "end job"})) << "the bands arrive as the page ends";
    // Gathers 15000 pixels into one flag, so a failure is reported once and not for each pixel.
    bool white = true;
    for (std::size_t i = 52; i + 4 <= image.size(); i += 4)
        white = white && image[i] == 0xFF && image[i + 1] == 0xFF && image[i + 2] == 0xFF && image[i + 3] == 0;
    EXPECT_TRUE(white) << "every pixel word becomes 0x00FFFFFF before the bands";
    EXPECT_EQ(JcPreviewContext(&job), nullptr) << "the output context lives for one call";
    EXPECT_EQ(services.heapSize, 8u << 20) << "size hint 7: a record heap of 8 MiB";

    struct Step {
        std::int32_t page;
        const char* alloc;
        std::size_t boxes;
    } steps[] = {{1, "a.spl kept", 2}, {2, "b.spl new", 3}, {2, "b.spl kept", 3}, {1, "a.spl new", 2}};
    for (const Step& s : steps) {
        ASSERT_EQ(Render(s.page), 1) << s.page;
        EXPECT_EQ(services.allocs, (std::vector<std::string>{s.alloc})) << s.page;
        EXPECT_EQ(module.Boxes().size(), s.boxes) << "a kept list draws as a new one: " << s.alloc;
    }
}

TEST_F(PreviewRenderTest, FailuresDrawNothingAndForgetTheKeptList)
{
    services.pages[u"a.spl"] = BoxPage({{40, 20, 240, 80}});
    Entry(1, u"a.spl");
    Entry(2, u"gone.spl");
    services.module = nullptr;
    EXPECT_EQ(Render(1), 0) << "no rendering module";
    // The missing module is noticed before any page is opened.
    EXPECT_TRUE(services.allocs.empty());
    services.module = &module;
    ASSERT_EQ(Render(1), 1);
    // The entry exists but its name is not among the pages, so the failure comes from opening the
    // page, after the render job was made.
    EXPECT_EQ(Render(2), 0) << "a page that cannot be opened";
    EXPECT_TRUE(module.Boxes().empty());
    EXPECT_EQ(module.calls.back(), "end job") << "the render job still ends";
    ASSERT_EQ(Render(1), 1);
    EXPECT_EQ(services.allocs, (std::vector<std::string>{"a.spl new"})) << "parsed again after the failure";
    // No record heap: 0, and the page is released.
    CJobCon fresh;
    fresh.m_block = job.m_block;
    fresh.m_words.m_dwRunFlags = kRunPreview;
    services.refuseHeap = true;
    JcPreviewKeptCells none;
    JcPreviewSheet sheet{&entries, 1, &lock};
    EXPECT_EQ(JcPreviewRenderRect(&fresh, none, services, sheet, 1,
                                  JcPreviewTarget{image.data(), static_cast<std::uint32_t>(image.size())}, area, 1.0f),
              0);
    // The cell must not go on pointing at a page that has been released.
    EXPECT_EQ(fresh.m_pCellPage[0], nullptr);
    // A block of the header alone renders and is not painted.
    services.refuseHeap = false;
    Bytes bare = Image(1, 1);
    // Cuts off the only pixel, 56 bytes down to 52. The size passed with the target says so, and
    // the rendering still succeeds.
    bare.resize(52);
    EXPECT_EQ(JcPreviewRenderRect(&job, kept, services, sheet, 1, JcPreviewTarget{bare.data(), 52}, area, 1.0f), 1);
}

TEST_F(PreviewRenderTest, TwoPagesPerSheetWithTheSecondMissingDrawTheFirstWithAnEmptyCell)
{
    job.m_block.m_wLayoutFlags = kLayoutSeveral;
    job.m_block.m_wLayoutKind = 1;
    services.pages[u"a.spl"] = BoxPage({{40, 20, 240, 80}});
    Entry(1, u"a.spl");
    // The sheet wants two pages and there is one entry. The second cell is opened with an empty
    // name, and the sheet does not fail.
    ASSERT_EQ(Render(1, 2), 1);
    EXPECT_EQ(services.allocs, (std::vector<std::string>{"a.spl new", "- new"}));
    EXPECT_EQ(module.Boxes().size(), 2u) << "the first page's area and box; nothing for the empty cell";
    // Page order 5 exchanges the cells of a two-up sheet: the page's list is kept in cell 1.
    job.m_block.m_wPageOrder = 5;
    // Without this, cell 0 would still hold the list of the rendering above and the check for null
    // would prove nothing.
    kept.ForgetAll();
    ASSERT_EQ(Render(1, 2), 1);
    EXPECT_TRUE(kept.list[1] != nullptr);
    EXPECT_TRUE(kept.list[0] == nullptr);
}

TEST_F(PreviewRenderTest, TheFirstEntrySetsTheSheetsFlagsFromTheJob)
{
    services.pages[u"a.spl"] = BoxPage({{40, 20, 240, 80}});
    // Both entries are page 1 of the preview, so the even-page stamp can only come from the
    // recorded numbers 4 and 3.
    services.numbers[u"a.spl"] = 4;
    services.numbers[u"b.spl"] = 3;
    // The same drawing under both names leaves the recorded number as the only difference.
    services.pages[u"b.spl"] = services.pages[u"a.spl"];
    struct Case {
        const char* what;
        std::function<void(JCJobBlock&)> set;
        bool blank;
        const char16_t* name;
        std::uint32_t run, stamp;   // expected beyond the preview sheet's 0x420000
    } cases[] = {
        {"an even recorded page", [](JCJobBlock&) {}, false, u"a.spl", 0, kStampEvenPage},
        {"an odd one", [](JCJobBlock&) {}, false, u"b.spl", 0, 0},
        {"roll media", [](JCJobBlock& b) { b.m_wMediaMode = 3; }, false, u"b.spl", 0x10000, 0},
        {"poster guides", [](JCJobBlock& b) { b.m_dwPosterFlags = kPosterGuides; }, false, u"b.spl", 0x200000, 0},
        {"poster guides, blank", [](JCJobBlock& b) { b.m_dwPosterFlags = kPosterGuides; }, true, u"b.spl", 0, 0},
        {"poster marks", [](JCJobBlock& b) { b.m_dwPosterFlags = kPosterMarks; }, false, u"b.spl", 0, 0x40},
        {"cut lines", [](JCJobBlock& b) { b.m_dwSettingFlags = 0x8; }, false, u"b.spl", 0x800000, 0},
        {"frames", [](JCJobBlock& b) { b.m_wLayoutFlags = kLayoutFrames; }, false, u"b.spl", 0x100, 0},
        {"date stamp", [](JCJobBlock& b) { b.m_byStampOptions = 0x4; }, false, u"b.spl", 0, 0x800000},
        {"automatic correction, level 2",
         [](JCJobBlock& b) {
             // Mode and level are also copied in at bytes 1382 and 1388 of the block, and the two
             // correction flags are expected with all three set.
             b.m_wCorrectionMode = 2;
             const std::int16_t level = 2, mode = 2;
             std::memcpy(reinterpret_cast<std::uint8_t*>(&b) + 1388, &level, 2);
             std::memcpy(reinterpret_cast<std::uint8_t*>(&b) + 1382, &mode, 2);
         },
         false, u"b.spl", kRunCorrection, kStampCorrection},
    };
    for (const Case& c : cases) {
        entries.clear();
        kept.ForgetAll();
        // Each case changes the block. Putting it back keeps one case's settings out of the next.
        const JCJobBlock saved = job.m_block;
        c.set(job.m_block);
        Entry(1, c.name, c.blank);
        ASSERT_EQ(Render(1), 1) << c.what;
        ASSERT_EQ(services.runAtAlloc.size(), services.stampAtAlloc.size());
        // Roll media, for example, gives 0x420000 | 0x10000 = 0x430000. The comparison is exact,
        // so an extra flag fails as well as a missing one. Poster guides on a blank entry add
        // nothing.
        EXPECT_EQ(services.runAtAlloc.back(), 0x420000u | c.run) << c.what;
        EXPECT_EQ(services.stampAtAlloc.back(), c.stamp) << c.what;
        job.m_block = saved;
    }
    // A red-eye binding marks the sheet; it is attached and detached around the call.
    entries.clear();
    Entry(1, u"b.spl");
    job.m_block.m_wRedEyeMode = 1;
    services.bindRedEye = true;
    ASSERT_EQ(Render(1), 1);
    EXPECT_EQ(services.runAtAlloc.back(), 0x420000u | kRunRedEye);
    // One, although ten renderings came before: attaching happens only when the red-eye mode is
    // set.
    EXPECT_EQ(services.attached, 1);
    EXPECT_EQ(services.detached, 1);
}

TEST_F(PreviewRenderTest, HeavySheetsGiveUpRedEyeRemovalThenCorrectionForOneRendering)
{
    job.m_block.m_wRedEyeMode = 1;
    services.bindRedEye = true;
    std::uint32_t seen = 0;
    // The flags have to be taken while the sheet is drawn, because they are switched back on at
    // its end and would look unchanged afterwards.
    module.onBox = [&] { seen = job.m_words.m_dwRunFlags; };
    struct Case {
        std::uint8_t weight, flags;
        bool redEye, reduced;
    } cases[] = {{0, 0, true, false}, {1, 0, true, true}, {2, 0, false, true}, {10, 0, false, true}, {0, 0x10, false, false}};
    for (const Case& c : cases) {
        services.pages[u"h.spl"] = BoxPage({{0, 0, 10, 10}}, c.weight, c.flags);
        entries.clear();
        kept.ForgetAll();
        Entry(1, u"h.spl");
        // After this the first element is the first switch of this sheet and the last its closing
        // one. Even a sheet that was not reduced makes the closing call with false.
        services.reduced.clear();
        ASSERT_EQ(Render(1), 1) << int(c.weight);
        // The messages give the weight times 500, so the step from 1 to 2 reads as 500 to 1000.
        EXPECT_EQ((seen & kRunRedEye) != 0, c.redEye) << "weight " << c.weight * 500;
        const bool reducedSeen = !services.reduced.empty() && services.reduced.front();
        EXPECT_EQ(reducedSeen, c.reduced) << "weight " << c.weight * 500;
        ASSERT_FALSE(services.reduced.empty());
        EXPECT_FALSE(services.reduced.back()) << "cleared at the end of the sheet";
        EXPECT_TRUE(job.m_words.m_dwRunFlags & kRunRedEye) << "switched back on after the sheet";
    }
}

TEST_F(PreviewRenderTest, PosterTilesTakeTheirIndexFromTheEntriesThatFollow)
{
    job.m_block.m_dwSettingFlags = kSettingPoster;
    job.m_nPosterTiles = 4;
    services.pages[u"p.spl"] = BoxPage({{0, 0, 10, 10}});
    // All four entries share one name, so the tile cannot come from the page's data, only from the
    // entry's place in the list: page 1 is tile 0 and page 4 is tile 3.
    for (std::int32_t n = 1; n <= 4; ++n) Entry(n, u"p.spl");
    for (std::uint32_t tile = 0; tile < 4; ++tile) {
        services.tiles.clear();
        ASSERT_EQ(Render(static_cast<std::int32_t>(tile) + 1), 1);
        ASSERT_EQ(services.tiles.size(), 1u);
        EXPECT_EQ(services.tiles[0], tile);
    }
}

TEST(PreviewProgress, TheSheetFractionFromTheCellsPartsAndNeverBack)
{
    CJobCon job;
    std::int32_t out[2] = {-1, -1};
    // Without a cell count there is no sheet to be part of, and the call returns 0.
    EXPECT_EQ(JcPreviewProgress(&job, out), 0) << "nothing before any rendering";
    EXPECT_EQ(JcPreviewProgress(nullptr, out), 0);
    struct Case {
        std::uint32_t T, O, B, D, C, N;
        std::int32_t num, den;   // den 0: no fraction
    } cases[] = {
        {0, 0, 0, 0, 0, 1, 0, 1},             // a cell begun
        {100, 50, 0, 0, 0, 1, 50, 200},       // preparing: the first half
        {0, 0, 8, 2, 0, 1, 2, 8},             // a kept list drawing
        {100, 100, 8, 6, 1, 2, 14 + 16, 32},  // the second of two cells three quarters through
        {10000, 6000, 0, 0, 0, 1, 750, 2500},            // halved until the cell's count is 4096 or less
    };
    for (const Case& c : cases) {
        // A new job for each case, since a job never reports less than it did before and an
        // earlier case would cover a smaller fraction.
        CJobCon j;
        JcRenderProgress& p = j.m_renderProgress;
        p.recordTotal = c.T, p.recordOffset = c.O, p.bandCount = c.B, p.bandsDone = c.D, p.cellsDone = c.C,
        p.cellCount = c.N;
        ASSERT_EQ(JcPreviewProgress(&j, out), 1) << c.T << " " << c.B;
        EXPECT_EQ(out[0], c.num) << c.T << " " << c.B;
        EXPECT_EQ(out[1], c.den) << c.T << " " << c.B;
    }
    // Half of the second of two cells drawn: 0.875 of the sheet; a later lower reading keeps it.
    JcRenderProgress& p = job.m_renderProgress;
    // The second cell is recorded in full and half drawn: 0.5 + 0.25 = 0.75. With the first cell
    // done that is 1.75 / 2 = 0.875.
    p.recordTotal = 40, p.recordOffset = 40, p.bandCount = 4, p.bandsDone = 2, p.cellsDone = 1, p.cellCount = 2;
    ASSERT_EQ(JcPreviewProgress(&job, out), 1);
    EXPECT_DOUBLE_EQ(double(out[0]) / out[1], 0.875);
    // These values alone would give (1 + 0.5) / 2 = 0.75, so the 0.875 below is the remembered
    // one.
    p.bandsDone = 0;
    ASSERT_EQ(JcPreviewProgress(&job, out), 1);
    EXPECT_DOUBLE_EQ(double(out[0]) / out[1], 0.875) << "the reported progress never goes back";
    p.bandsDone = 4;
    ASSERT_EQ(JcPreviewProgress(&job, out), 1);
    // All bands drawn in the last cell is the whole sheet, so the fraction reaches exactly 1.
    EXPECT_EQ(out[0], out[1]);
}

TEST(PreviewPoster, TheWholePosterAreaAndScaleAndTheSettingsRestored)
{
    struct Case {
        const char* what;
        std::uint32_t tiles, printW, printH, posterFlags;
        std::int32_t width, height;
        float scale;
    } cases[] = {
        // 360 dpi: u = 196, t = 142 with overlap and marks; t = 100 with overlap alone; +6 guides.
        {"2 landscape tiles, no overlap", 2, 600, 400, 0, 600, 800, 0.5f * 200 / 800},
        {"2 portrait tiles, overlap", 2, 400, 600, kPosterOverlap, 700, 600, 0.5f * 300 / 700},
        {"4 tiles, overlap and marks", 4, 1000, 800, kPosterOverlap | kPosterMarks,
         (1000 - 196 - 142) * 2 + 142, (800 - 196 - 142) * 2 + 142, 0.5f * 200 / ((800 - 196 - 142) * 2 + 142)},
        {"9 tiles, overlap and guides", 9, 500, 500, kPosterOverlap | kPosterGuides, (500 - 106) * 3 + 106,
         (500 - 106) * 3 + 106, 0.5f * 200 / ((500 - 106) * 3 + 106)},
    };
    for (const Case& c : cases) {
        CJobCon job;
        JCJobBlock& b = job.m_block;
        b.m_wResX = b.m_wResY = 360;
        b.m_wOrientation = 1;
        b.m_nPrintWidth = b.m_nPageWidth = c.printW;
        b.m_nPrintHeight = b.m_nPageHeight = c.printH;
        b.m_dwSettingFlags = kSettingPoster;
        b.m_dwPosterFlags = c.posterFlags;
        b.m_wLayoutFlags = 0x1 | 0x1000;   // no first-tile offset
        job.m_nPosterTiles = c.tiles;
        job.m_words.m_dwRunFlags = kRunPreview;
        // The position 5, 6 is not zero, so a call that reset the left edge would show; the last
        // two values are the width and height that get replaced.
        std::int32_t area[4] = {5, 6, 300, 200};
        float scale = 0.5f;
        JcPosterSaved saved;
        // Turns the job into one large sheet for a while: the print size becomes that of the whole
        // poster, and the poster setting and marks are switched off. What it changed goes into
        // saved.
        JcPosterWholeArea(&job, area, &scale, &saved);
        EXPECT_EQ(area[0], 5) << c.what;
        EXPECT_EQ(area[2], c.width) << c.what;
        EXPECT_EQ(area[3], c.height) << c.what;
        EXPECT_FLOAT_EQ(scale, c.scale) << c.what;
        EXPECT_EQ(b.m_nPrintWidth, static_cast<std::uint32_t>(c.width)) << c.what;
        EXPECT_FALSE(b.m_dwSettingFlags & kSettingPoster) << c.what;
        EXPECT_FALSE(b.m_dwPosterFlags & kPosterMarks) << c.what;
        // Must follow with the same saved values, or the job would keep the enlarged size and lose
        // its poster setting.
        JcPosterRestore(&job, saved);
        EXPECT_EQ(b.m_nPrintWidth, c.printW) << c.what;
        EXPECT_EQ(b.m_nPrintHeight, c.printH) << c.what;
        EXPECT_EQ(b.m_dwSettingFlags, kSettingPoster) << c.what;
        EXPECT_EQ(b.m_dwPosterFlags, c.posterFlags) << c.what;
    }
}

TEST(PreviewCorrection, AutomaticCorrectionIsNeededWhenTheEngineWouldMeasure)
{
    struct Case {
        std::int16_t mode;
        std::uint32_t setting;
        std::uint16_t layout;
        std::uint32_t output;
        std::int32_t needed;
    } cases[] = {
        {2, 0, 0, 0, 1},                    // mode 3 for the engine: measured
        {-5, 0, 0, 0, 0},                   // no mode, plain type: nothing to measure
        {2, kSettingCorrection, 0, 0, 0},   // the strict setting
        {2, 0, kLayoutMargins, 0, 0},       // margins without the borderless roll
        {2, 0, kLayoutMargins, 0x40, 1},
    };
    for (const Case& c : cases) {
        CJobCon job;
        // The mode lies at byte 1382 of the block and the type at byte 1392, both copied in as
        // bytes.
        std::memcpy(reinterpret_cast<std::uint8_t*>(&job.m_block) + 1382, &c.mode, 2);
        const std::uint32_t type = 0;
        std::memcpy(reinterpret_cast<std::uint8_t*>(&job.m_block) + 1392, &type, 4);
        job.m_block.m_dwSettingFlags = c.setting;
        job.m_block.m_wLayoutFlags = c.layout;
        job.m_block.m_dwOutputFlags = c.output;
        EXPECT_EQ(JCPNeedsAutoCorrection(&job), c.needed) << c.mode << " " << c.setting << " " << c.layout;
    }
    // No job answers 0, the same as a job that needs no correction.
    EXPECT_EQ(JCPNeedsAutoCorrection(nullptr), 0);
}

TEST_F(PreviewRenderTest, ACancelFromAnotherThreadStopsTheRenderingAndTheNextOneClearsIt)
{
    std::vector<Box> boxes;
    // Six separate boxes, so that a walk stopped after the first is clearly shorter than a
    // complete one.
    for (int i = 0; i < 6; ++i) boxes.push_back({10 * i, 0, 10 * i + 5, 5});
    services.pages[u"c.spl"] = BoxPage(boxes);
    Entry(1, u"c.spl");
    // Guards drawing and cancelled, the two steps of the handshake: the rendering announces its
    // first record, and the host answers once it has cancelled.
    std::mutex m;
    std::condition_variable cv;
    bool drawing = false, cancelled = false;
    int drawn = 0;
    std::int32_t seen[2] = {};
    std::int32_t seenResult = -1;
    module.onBox = [&] {
        std::unique_lock<std::mutex> hold(m);
        // The page's area comes first; the walk waits in its first record.
        if (drawing || ++drawn < 2) return;
        drawing = true;
        cv.notify_all();
        // Waiting releases the mutex, which the host needs before it can look at the job. The
        // predicate covers a wake-up without cause.
        cv.wait(hold, [&] { return cancelled; });
    };
    // Started before the rendering; the predicate makes either order work. The rendering must
    // reach a second box, otherwise this thread waits for ever and the join below never returns.
    std::thread host([&] {
        std::unique_lock<std::mutex> hold(m);
        cv.wait(hold, [&] { return drawing; });
        // Read while the rendering is held in its hook, so the fraction cannot move between this
        // reading and the cancel.
        seenResult = JcPreviewProgress(&job, seen);
        JcPreviewCancel(&job);
        cancelled = true;
        cv.notify_all();
    });
    const std::int32_t result = Render(1);
    // Joined before seen and seenResult are checked, so the host's writes are complete and visible
    // here.
    host.join();
    EXPECT_EQ(result, 0) << "a cancelled rendering fails";
    EXPECT_EQ(seenResult, 1);
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[0], 0);
    EXPECT_LT(seen[0], seen[1]) << "the first record of the only cell drawn";
    // The page's area and the first record; the other five boxes were never drawn.
    EXPECT_EQ(module.Boxes().size(), 2u) << "the record walk stopped";
    // The module belongs to the fixture and outlives the locals that the hook captures by
    // reference.
    module.onBox = nullptr;
    ASSERT_EQ(Render(1), 1) << "the next rendering clears the cancel";
    // All six boxes and the page's area make seven, so no trace of the cancel is left.
    EXPECT_EQ(module.Boxes().size(), boxes.size() + 1);
}

}  // namespace
}  // namespace kv::jobcontrol

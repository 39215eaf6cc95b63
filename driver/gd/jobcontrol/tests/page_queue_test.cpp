// The page queue and the sheet replay over fake pages, a fake output kind and fake services:
// cell orders, partial last sheets, poster tile runs, colour kinds and the mono verdict, heavy
// sheets, banded replay, pause and cancel, progress, and every failure of the sheet.
#include "driver/gd/jobcontrol/PageQueue.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace kv::jobcontrol {
namespace {

// One log shared by the services, the pages and the output kinds, so the order of calls across
// them can be checked. Count wants the whole entry, while Filter below matches its beginning.
struct Events {
    std::vector<std::string> log;
    void Add(std::string s) { log.push_back(std::move(s)); }
    std::size_t Count(const std::string& s) const
    {
        std::size_t n = 0;
        for (const auto& e : log) n += e == s;
        return n;
    }
};

// Scripted answers of one page. The defaults describe a light page that is not blank, has an end
// record and draws without error.
struct PageSetup {
    std::uint8_t images = 0;
    int blank = 0;
    std::uint32_t records = 100;
    JcPageEnd end{};
    bool hasEnd = true;
    bool renderFails = false;
};

// A page that answers from its setup and logs what it is told to draw. The id is its place in the
// order of allocation, not its cell on the sheet.
class FakePage : public JcSheetPage {
public:
    FakePage(Events* events, int id, std::uint32_t flag, PageSetup setup) : m_events(events), id(id), flag(flag), setup(setup) {}
    std::uint8_t SizeHint() override { return setup.images; }
    bool EndRecord(JcPageEnd* end) override
    {
        // Without an end record the caller's structure stays as it was, so the result has to be
        // checked first.
        if (setup.hasEnd) *end = setup.end;
        return setup.hasEnd;
    }
    std::uint32_t RecordSize() override { return setup.records; }
    int QueryBlank() override { return setup.blank; }
    bool Placed() const override { return placed; }
    void SetRenderKind(std::int32_t k) override { kind = k; }
    void SetBand(const RecordRect& b) override { band = b; }
    void SetPosterTile(std::uint32_t t) override { m_events->Add("tile " + std::to_string(id) + ":" + std::to_string(t)); }
    JcPoint SheetOffset() const override { return {}; }
    void DeleteTemporaryImages() override { m_events->Add("delete images " + std::to_string(id)); }
    std::int32_t RenderPage() override
    {
        // The kind and the band are logged as they stand at the moment of drawing, which proves
        // that the replay set them before the call.
        m_events->Add("render " + std::to_string(id) + " kind " + std::to_string(kind) + " band " + std::to_string(band.top));
        return setup.renderFails ? 0 : 1;
    }

    Events* m_events;
    int id;
    std::uint32_t flag;
    PageSetup setup;
    bool placed = false;
    std::int32_t kind = 0;
    RecordRect band;
};

struct KindScript {
    std::uint32_t bands = 1;            // 0: StartPage fails
    std::int32_t bandHeight = 64;
    // Bands count from 0, so 1 fails the second feed; -1 matches no band.
    std::int32_t feedFailsAt = -1;      // band number whose FeedLines fails
    bool endPageFails = false, originFails = false, endDocFails = false;
};

// An output kind that hands out a scripted number of bands. StartPage sets up the count, FeedLines
// moves the band on, and EndPage records whether the sheet was cancelled.
class FakeKind : public JcOutputKind {
public:
    FakeKind(Events* events, KindScript script) : m_events(events), m_script(script) {}
    std::int32_t EndDoc(CJobCon*) override
    {
        m_events->Add("end doc");
        return m_script.endDocFails ? 0 : 1;
    }
    std::int32_t AbortDoc(CJobCon*) override
    {
        m_events->Add("abort doc");
        return 1;
    }
    std::uint32_t StartPage(CJobCon* job, JcBandPlan* plan) override
    {
        // The height is read from the job during the call, so a temporary change that is undone
        // afterwards still shows in the log.
        m_events->Add("start page " + std::to_string(job->m_block.m_nPrintHeight));
        plan->bandHeight = m_script.bandHeight;
        plan->band = {0, 0, 100, 0};
        // The kind lives on over several sheets or tiles, so the band count has to restart with
        // each page.
        m_fed = 0;
        return m_script.bands;
    }
    std::int32_t EndPage(CJobCon*, std::int32_t cancelled) override
    {
        m_events->Add("end page " + std::to_string(cancelled));
        return m_script.endPageFails ? 0 : 1;
    }
    std::int32_t FeedLines(CJobCon* job, RecordRect* band, std::int32_t height) override
    {
        m_events->Add("feed " + std::to_string(height) + " at " + std::to_string(job->m_block.m_nPrintHeight));
        // The feed is logged before it can fail, so the log also holds the failing call.
        if (static_cast<std::int32_t>(m_fed) == m_script.feedFailsAt) return 0;
        band->top = band->bottom;
        band->bottom = band->top + height;
        // The result is 2 with the last band and 1 before it: three bands give 1, 1, 2.
        return ++m_fed >= m_script.bands ? 2 : 1;
    }
    std::int32_t SetOrigin(CJobCon*, JcPoint) override { return m_script.originFails ? 0 : 1; }
    std::uint32_t SlotCount() const override { return 7; }
    std::uint32_t ByteBudget() const override { return 4096; }
    std::uint32_t CacheMaxWidth() const override { return 300; }
    std::uint32_t CacheMaxHeight() const override { return 200; }

private:
    Events* m_events;
    KindScript m_script;
    std::uint32_t m_fed = 0;
};

// Hands out pages, output kinds and record heaps and keeps a balance of what is still held. Pages
// and kinds store the address of the event log, so the services must outlive the job that uses
// them.
class FakeServices : public JcReplayServices {
public:
    Events events;
    std::vector<PageSetup> setups;        // page i of the job (by allocation), default setup past the end
    // Pages stay here after their release, so a test can still read what the replay set on them.
    std::vector<std::unique_ptr<FakePage>> pages;
    KindScript script;
    bool startDocFails = false, heapFails = false, hotFolderOnly = true;
    // One entry is used up by each read of the control word, so the list also fixes how many reads
    // a test expects before the answer falls back to 0.
    std::vector<std::int32_t> controls;  // answers of ReadMonitorControl in turn (then 0)
    std::size_t nextControl = 0;
    std::uint32_t sheets[2] = {5, 9};
    std::vector<std::pair<std::uint32_t, std::uint32_t>> progress;
    std::uint32_t slept = 0;
    bool redEye = false, redEyeReduced = false, redEyeReducedSeen = false;
    int livePages = 0, heaps = 0;

    JcSheetPage* AllocPage(CJobCon*, const JcPageSource&, std::uint32_t flag, std::uint32_t cell) override
    {
        const std::size_t i = pages.size();
        pages.push_back(std::make_unique<FakePage>(&events, static_cast<int>(i), flag, i < setups.size() ? setups[i] : PageSetup{}));
        events.Add("alloc " + std::to_string(i) + " cell " + std::to_string(cell) + " flag " + std::to_string(flag));
        ++livePages;
        // The pointer stays good when the vector grows, since the vector moves only the owning
        // pointers and not the pages.
        return pages.back().get();
    }
    void ReleasePage(CJobCon*, JcSheetPage* page) override
    {
        events.Add("release " + std::to_string(static_cast<FakePage*>(page)->id));
        // Releasing only lowers the balance. A leaked page leaves it above 0, and a double release
        // takes it below.
        --livePages;
    }
    void PlacePage(CJobCon*, std::uint32_t cell, JcSheetPage* page, std::uint32_t table) override
    {
        static_cast<FakePage*>(page)->placed = true;
        events.Add("place " + std::to_string(cell) + " table " + std::to_string(table));
    }
    std::int32_t DsplStartDoc(CJobCon* job) override
    {
        events.Add("start doc");
        // Under the default setting a job without the hot-folder flag gets no output kind, which
        // the failure test uses.
        if (startDocFails || (hotFolderOnly && !(job->m_block.m_wJobFlags & kJobHotFolder))) return 0;
        // A hot-folder job has its single kind in slot 1. A restart after a change of verdict puts
        // a new one there with a fresh band count.
        job->m_pOutputKind[1] = std::make_unique<FakeKind>(&events, script);
        return 1;
    }
    void* CreateRecordHeap(std::uint64_t size) override
    {
        // The size is logged in whole MiB and before the failure check, so a failed attempt is
        // visible too.
        events.Add("heap " + std::to_string(size >> 20));
        if (heapFails) return nullptr;
        ++heaps;
        // Any non-null pointer will do as the handle; DestroyRecordHeap does not look at it.
        return this;
    }
    void DestroyRecordHeap(void*) override
    {
        events.Add("heap gone");
        --heaps;
    }
    std::uint64_t AvailablePhysicalMemory() override { return 1ull << 34; }
    void ReadMonitorSheets(JCMonitorBlock*, std::uint32_t out[2]) override
    {
        out[0] = sheets[0];
        out[1] = sheets[1];
    }
    void WriteMonitorProgress(JCMonitorBlock*, std::uint32_t done, std::uint32_t total) override
    {
        progress.emplace_back(done, total);
    }
    std::int32_t ReadMonitorControl(JCMonitorBlock*) override
    {
        // Once the script has run out the answer is 0, which lets the replay go on.
        return nextControl < controls.size() ? controls[nextControl++] : 0;
    }
    void WriteMonitorSheets(JCMonitorBlock*, const std::uint32_t in[2]) override
    {
        sheets[0] = in[0];
        sheets[1] = in[1];
    }
    void SetWriterFlags(CJobCon*, std::uint32_t bits, bool set) override
    {
        events.Add(std::string(set ? "writer set " : "writer clear ") + std::to_string(bits));
    }
    // The time is only added up, so pauses cost the test nothing.
    void Sleep(std::uint32_t ms) override { slept += ms; }
    void TraceMark(const char*, const char* marker) override { events.Add(marker); }
    bool HasRedEye(CJobCon*) override { return redEye; }
    void SetRedEyeReduced(CJobCon*, bool reduced) override
    {
        redEyeReduced = reduced;
        // The replay clears the reduced state at the end of the sheet, so this second flag
        // remembers that it was once set.
        redEyeReducedSeen = redEyeReducedSeen || reduced;
    }
};

// A monitor block whose holder leads to two usage counters.
struct CountingMonitor {
    JCMonitorBlock block{};
    std::uint32_t counters[2] = {0, 0};
    // The counter pointer sits at offset 8 of the holder. The block points into this object, so it
    // must not be copied or moved.
    std::uint8_t holder[16] = {};
    CountingMonitor()
    {
        JcSlot<std::uint32_t*> slot;
        slot.value = counters;
        // The slot is copied bytewise because a byte array gives no promise of alignment for a
        // pointer.
        std::memcpy(holder + 8, &slot, sizeof slot);
        block.pCounters.value = holder;
    }
};

// The base job of the tests: one page per sheet, 1000 by 2000, no poster, no bands and no monitor.
// The cache capacity of 8 is the number of object table entries checked further down.
std::unique_ptr<CJobCon> HotFolderJob()
{
    auto job = std::make_unique<CJobCon>();
    job->m_block.m_wJobFlags = kJobHotFolder;
    job->m_block.m_nPrintWidth = 1000;
    job->m_block.m_nPrintHeight = 2000;
    job->m_block.m_wOrientation = 1;
    job->m_block.m_nCacheCapacity = 8;
    return job;
}

std::uint32_t Send(CJobCon* job, FakeServices& s, std::uint32_t flag = 0, std::uint32_t tiles = 0)
{
    return JcSendPage(job, s, JcPageSource{}, flag, tiles, nullptr);
}

std::vector<std::string> Filter(const Events& e, const std::string& prefix)
{
    std::vector<std::string> out;
    for (const auto& l : e.log)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}

TEST(PageQueue, CellOrdersOfFourAndTwoPagesPerSheet)
{
    struct Case {
        std::uint16_t kind;
        std::int16_t order;
        // Entry k is the cell that page k goes to. With order 1, page 0 takes cell 2 and page 1
        // takes cell 0.
        std::vector<std::uint32_t> cells;
    } cases[] = {{3, 0, {0, 2, 1, 3}}, {3, 1, {2, 0, 3, 1}}, {3, 3, {2, 3, 0, 1}}, {3, 2, {0, 1, 2, 3}},
                 {1, 5, {1, 0}},       {2, 0, {0, 1}}};
    for (const auto& c : cases) {
        auto job = HotFolderJob();
        job->m_block.m_wLayoutFlags = kLayoutSeveral;
        job->m_block.m_wLayoutKind = c.kind;
        job->m_block.m_wPageOrder = c.order;
        ASSERT_EQ(JcPagesPerSheet(*job), c.cells.size());
        for (std::uint32_t k = 0; k < c.cells.size(); ++k) EXPECT_EQ(JcCellOfPage(*job, k), c.cells[k]) << c.order;
    }
    // Without the flag for several pages the sheet holds one page, whatever the other layout
    // fields say.
    auto one = HotFolderJob();
    EXPECT_EQ(JcPagesPerSheet(*one), 1u);
    EXPECT_EQ(JcKindIndex(1), 2);
    EXPECT_EQ(JcKindIndex(2), 1);
    EXPECT_EQ(JcKindIndex(3), 0);
    EXPECT_EQ(JcKindIndex(4), 1);
}

TEST(PageQueue, FourUpSheetReplaysOnTheFourthPageAndFlushesAPartialFifth)
{
    FakeServices s;
    auto job = HotFolderJob();
    job->m_block.m_wLayoutFlags = kLayoutSeveral;
    job->m_block.m_wLayoutKind = 3;
    job->m_block.m_wPageOrder = 1;
    // The first three pages are only stored; the fourth completes the sheet and starts the replay
    // within its own send.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Send(job.get(), s), 1u);
    EXPECT_EQ(s.events.Count("start page 2000"), 0u) << "nothing replays before the sheet is full";
    EXPECT_EQ(Send(job.get(), s), 1u);
    // Allocation follows the order of the pages and the cells follow order 1: 2, 0, 3, 1.
    EXPECT_EQ(Filter(s.events, "alloc"),
              (std::vector<std::string>{"alloc 0 cell 2 flag 0", "alloc 1 cell 0 flag 0", "alloc 2 cell 3 flag 0",
                                        "alloc 3 cell 1 flag 0"}));
    // Drawn in cell order: cell 0 holds page 1, cell 1 page 3, ...
    EXPECT_EQ(Filter(s.events, "render"), (std::vector<std::string>{"render 1 kind 3 band 0", "render 3 kind 3 band 0",
                                                                    "render 0 kind 3 band 0", "render 2 kind 3 band 0"}));
    // Placement runs through the cells from 0 to 3, not through the pages in the order they were
    // sent.
    EXPECT_EQ(Filter(s.events, "place"), (std::vector<std::string>{"place 0 table 2", "place 1 table 2", "place 2 table 2",
                                                                   "place 3 table 2"}));
    EXPECT_EQ(s.livePages, 0);
    // A fifth page waits; the flush replays it with cells 1..3 empty.
    EXPECT_EQ(Send(job.get(), s), 1u);
    EXPECT_EQ(job->FlushPages(s), 1u);
    // Ids count allocations from 0, so the fifth page is number 4.
    EXPECT_EQ(s.events.Count("release 4"), 1u);
    EXPECT_EQ(s.events.Count("start page 2000"), 2u);
    EXPECT_EQ(s.livePages, 0);
    // A job whose last sheet was full flushes nothing; so does one without pages.
    EXPECT_EQ(Send(job.get(), s), 1u);
    EXPECT_EQ(Send(job.get(), s), 1u);
    EXPECT_EQ(Send(job.get(), s), 1u);
    // Three more pages are enough for the third replay: the flush did not start the count of four
    // anew, and the eighth page completes the group that the fifth began.
    EXPECT_EQ(s.events.Count("start page 2000"), 3u);
    EXPECT_EQ(job->FlushPages(s), 1u);
    EXPECT_EQ(s.events.Count("start page 2000"), 3u);
    auto empty = HotFolderJob();
    empty->m_block.m_wLayoutFlags = kLayoutSeveral;
    empty->m_block.m_wLayoutKind = 3;
    // A flush with nothing waiting is a success and not an error.
    EXPECT_EQ(empty->FlushPages(s), 1u);
    EXPECT_EQ(s.events.Count("start page 2000"), 3u);
    EXPECT_EQ(s.heaps, 0) << "each sheet's record heap goes with the sheet";
}

TEST(PageQueue, PosterTileRuns)
{
    struct Case {
        bool backwards;
        // Each bit of the mask selects the tile of its number: 0b0101 prints tiles 0 and 2, and a
        // backwards layout takes 2 first.
        std::uint32_t mask, flag;
        std::vector<std::string> tiles;
        std::string alloc;
        bool deleted;
    } cases[] = {
        {true, 0b0101, 1, {"tile 0:2", "tile 0:0"}, "alloc 0 cell 0 flag 0", true},
        {false, 0b1111, 1, {"tile 0:0", "tile 0:1", "tile 0:2", "tile 0:3"}, "alloc 0 cell 0 flag 0", true},
        {false, 0b1000, 1, {"tile 0:3"}, "alloc 0 cell 0 flag 1", false},
        {false, 0b0011, 2, {"tile 0:0", "tile 0:1"}, "alloc 0 cell 0 flag 2", false},
    };
    for (const auto& c : cases) {
        FakeServices s;
        auto job = HotFolderJob();
        job->m_words.m_dwRunFlags = kRunPoster;
        job->m_nPosterTiles = 4;
        if (c.backwards) job->m_block.m_wLayoutFlags = kLayoutTilesBackwards;
        EXPECT_EQ(Send(job.get(), s, c.flag, c.mask), 1u);
        EXPECT_EQ(Filter(s.events, "tile"), c.tiles) << c.mask;
        EXPECT_EQ(Filter(s.events, "alloc"), std::vector<std::string>{c.alloc});
        // In these rows flag 1 with several tiles allocates the page with flag 0 and deletes the
        // temporary images once, after the run, because later tiles still need them. With a single
        // tile flag 1 reaches the page unchanged and nothing is deleted here.
        EXPECT_EQ(s.events.Count("delete images 0"), c.deleted ? 1u : 0u) << c.mask;
        EXPECT_EQ(s.livePages, 0);
        // A page without images asks for (0 + 1) MiB, and the four tiles of the second row share
        // that one heap.
        EXPECT_EQ(s.events.Count("heap 1"), 1u) << "a poster keeps its record heap over the tiles";
    }
    // No tile selected: nothing is made, the result is 1.
    FakeServices s;
    auto job = HotFolderJob();
    job->m_words.m_dwRunFlags = kRunPoster;
    job->m_nPosterTiles = 4;
    // An empty mask counts as success, and no page is allocated that would have to be released.
    EXPECT_EQ(Send(job.get(), s, 0, 0), 1u);
    EXPECT_TRUE(Filter(s.events, "alloc").empty());
    // A failing tile stops the run.
    FakeServices f;
    f.script.endPageFails = true;
    auto failing = HotFolderJob();
    failing->m_words.m_dwRunFlags = kRunPoster;
    failing->m_nPosterTiles = 4;
    EXPECT_EQ(Send(failing.get(), f, 0, 0b1111), 0u);
    // The end of tile 0 reports the failure, so tiles 1 to 3 are not tried, and the page is still
    // released.
    EXPECT_EQ(Filter(f.events, "tile"), std::vector<std::string>{"tile 0:0"});
    EXPECT_EQ(f.livePages, 0);
}

TEST(PageQueue, ColourKinds)
{
    // A row holds the job's settings, the page's blank answer, the render kind expected on the
    // page and the run flags expected after the sheet.
    struct Case {
        const char* what;
        std::int16_t mediaMode, color, selA, selB;
        std::uint8_t colorOptions;
        std::uint32_t run;
        std::vector<int> blanks;
        std::int32_t kind;
        std::uint32_t runAfter;
    } cases[] = {
        {"roll media", 3, 0, 1, 0, 0x2, 0, {0}, 4, 0},
        {"monochrome job", 0, 1, 1, 0, 0x2, 0, {0}, 1, 0},
        {"colour choice gives 2", 0, 0, 1, 0, 0x2, 0, {0}, 2, 0},
        {"no colour choice bit gives 3", 0, 0, 1, 0, 0x0, 0, {0}, 3, 0},
        {"selector A not 1 gives 3", 0, 0, 2, 0, 0x2, 0, {0}, 3, 0},
        {"watermark and selector B", 0, 0, 1, 1, 0x2, kRunWatermark, {0}, 3, kRunWatermark},
        {"automatic monochrome of blank pages", 0, 0, 1, 0, 0x2, kRunAutoMono, {1}, 1, kRunAutoMono},
        {"automatic monochrome ends at a printed page", 0, 0, 1, 0, 0x2, kRunAutoMono, {0}, 2, 0},
    };
    for (const auto& c : cases) {
        FakeServices s;
        s.setups.push_back(PageSetup{});
        // The blank answer matters only in the two automatic rows: 1 keeps the job in monochrome
        // with kind 1, while 0 drops the automatic flag and gives kind 2.
        s.setups[0].blank = c.blanks[0];
        auto job = HotFolderJob();
        job->m_block.m_wMediaMode = c.mediaMode;
        job->m_block.m_wColor = c.color;
        job->m_block.m_wColorSelA = c.selA;
        job->m_block.m_wColorSelB = c.selB;
        job->m_block.m_byColorOptions = c.colorOptions;
        job->m_words.m_dwRunFlags = c.run;
        EXPECT_EQ(Send(job.get(), s), 1u) << c.what;
        EXPECT_EQ(s.pages[0]->kind, c.kind) << c.what;
        // The last-band flag belongs to the state of the replay and not to the settings under
        // test, so it is masked out.
        EXPECT_EQ(job->m_words.m_dwRunFlags & ~kRunLastBand, c.runAfter) << c.what;
        // The render kind varies from 1 to 4 over the rows, but the slot of the output kind does
        // not follow it.
        EXPECT_EQ(job->m_nOutputKind, 1) << c.what << ": a hot-folder job has one output context";
    }
}

TEST(PageQueue, RollMonochromeVerdictCarriesOverAndChangesTheOutputKind)
{
    FakeServices s;
    // Sheets of marks: 2 (first sheet takes the start verdict 1), 0, 2 (takes 0), 1.
    for (int mark : {2, 0, 2, 1}) {
        PageSetup p;
        p.blank = mark;
        s.setups.push_back(p);
    }
    CountingMonitor counting;
    JCMonitorBlock& monitor = counting.block;
    std::uint32_t* counters = counting.counters;
    auto job = HotFolderJob();
    job->m_pMonitor = &monitor;
    job->m_block.m_wMediaMode = 3;
    job->m_words.m_dwRunFlags = kRunAutoMono;
    std::vector<bool> mono;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Send(job.get(), s), 1u);
        // The verdict is read right after each send, since the next sheet overwrites the flag.
        mono.push_back((job->m_dwStampFlags & kStampMonoSheet) != 0);
    }
    // A mark of 2 keeps the verdict before it and 0 or 1 sets a new one: the marks 2, 0, 2, 1
    // after the start verdict 1 give 1, 0, 0, 1.
    EXPECT_EQ(mono, (std::vector<bool>{true, false, false, true}));
    EXPECT_EQ(counters[0], 2u);
    // The verdict changed at sheets 2 and 4 (at sheet 1 there is no output kind yet): each
    // change ends the output kind and marks the monitor block.
    EXPECT_EQ(s.events.Count("end doc"), 2u);
    // One start belongs to the first sheet, and one follows each of the two ended kinds.
    EXPECT_EQ(s.events.Count("start doc"), 3u);
    EXPECT_TRUE(monitor.dwFlags & kMonitorKindChanged);
}

TEST(PageQueue, HeavySheetsSuspendCorrectionAndRedEyeForOneSheet)
{
    struct Case {
        // The weight rows step through the effects: at 600 red eye is reduced, at 1200 it is off,
        // and at 5000 correction goes too. Only the 5000 and weight-flag rows raise the second
        // counter; too many records have the same effect on the sheet without being counted.
        const char* what;
        std::uint32_t weight;
        bool weightFlag;
        std::uint32_t records;
        bool correctionOn, redEyeOn, reduced;
        std::uint32_t secondCount;
    } cases[] = {
        {"light", 0, false, 100, true, true, false, 0},
        {"600: reduced red eye", 600, false, 100, true, true, true, 0},
        {"1200: no red eye", 1200, false, 100, true, false, false, 0},
        {"5000: nothing", 5000, false, 100, false, false, false, 1},
        {"weight flag: nothing", 0, true, 100, false, false, false, 1},
        {"over 256 MiB of records: nothing, uncounted", 0, false, 0x10000001, false, false, false, 0},
    };
    for (const auto& c : cases) {
        FakeServices s;
        s.redEye = true;
        PageSetup p;
        p.end.weight = c.weight;
        p.end.weightFlag = c.weightFlag;
        p.records = c.records;
        s.setups.push_back(p);
        CountingMonitor counting;
        const std::uint32_t* counters = counting.counters;
        auto job = HotFolderJob();
        job->m_pMonitor = &counting.block;
        job->m_words.m_dwRunFlags = kRunCorrection | kRunRedEye;
        job->m_dwStampFlags = kStampCorrectionSetting;
        EXPECT_EQ(Send(job.get(), s), 1u) << c.what;
        // This looks at the remembered state, as the current one is already cleared when the send
        // returns.
        EXPECT_EQ(s.redEyeReducedSeen, c.reduced) << c.what;
        EXPECT_FALSE(s.redEyeReduced) << c.what << ": cleared at the sheet's end";
        EXPECT_EQ(counters[1], c.secondCount) << c.what;
        // Everything is restored for the next sheet.
        EXPECT_EQ(job->m_words.m_dwRunFlags & (kRunCorrection | kRunRedEye), kRunCorrection | kRunRedEye) << c.what;
        // The setting is back and the suspended mark is gone; a mark left behind would carry the
        // suspension into the next sheet.
        EXPECT_EQ(job->m_dwStampFlags & (kStampCorrectionSetting | kStampSuspended), kStampCorrectionSetting) << c.what;
    }
}

// The flags a page sees while it draws.
TEST(PageQueue, FlagsSeenWhileDrawing)
{
    // Samples the run flags when a page is placed, which lies between their suspension and their
    // return. After the send they look untouched, so only a sample from within the replay shows
    // the effect.
    struct Probe : FakeServices {
        CJobCon* job = nullptr;
        std::vector<std::uint32_t> runSeen;
        JcSheetPage* AllocPage(CJobCon* j, const JcPageSource& src, std::uint32_t flag, std::uint32_t cell) override
        {
            job = j;
            return FakeServices::AllocPage(j, src, flag, cell);
        }
        void PlacePage(CJobCon* j, std::uint32_t cell, JcSheetPage* page, std::uint32_t table) override
        {
            runSeen.push_back(j->m_words.m_dwRunFlags);
            FakeServices::PlacePage(j, cell, page, table);
        }
    };
    // A weight of 1200 drops red eye for the sheet; borderless roll drops correction.
    Probe p;
    PageSetup heavy;
    heavy.end.weight = 1200;
    p.setups.push_back(heavy);
    auto job = HotFolderJob();
    job->m_words.m_dwRunFlags = kRunCorrection | kRunRedEye;
    job->m_block.m_wLayoutFlags = kLayoutMargins;
    EXPECT_EQ(Send(job.get(), p), 1u);
    ASSERT_EQ(p.runSeen.size(), 1u);
    // Two causes act together here: the weight of 1200 takes red eye away and the margin layout
    // takes correction.
    EXPECT_EQ(p.runSeen[0] & (kRunCorrection | kRunRedEye), 0u);
    EXPECT_EQ(job->m_words.m_dwRunFlags & (kRunCorrection | kRunRedEye), kRunCorrection | kRunRedEye);
    // With output flag 0x40 the borderless sheet keeps correction.
    Probe q;
    auto kept = HotFolderJob();
    kept->m_words.m_dwRunFlags = kRunCorrection;
    kept->m_block.m_wLayoutFlags = kLayoutMargins;
    kept->m_block.m_dwOutputFlags = kOutputRollBorderless;
    EXPECT_EQ(Send(kept.get(), q), 1u);
    // The page has the default weight of 0, so nothing but the layout could have removed
    // correction.
    EXPECT_EQ(q.runSeen[0] & kRunCorrection, kRunCorrection);
}

TEST(PageQueue, BandedReplayWithDoubledBandsProgressAndSheetCounter)
{
    FakeServices s;
    s.script.bands = 3;
    PageSetup p;
    p.images = 4;   // image class bit 1: bands after the first are twice as high
    s.setups.push_back(p);
    JCMonitorBlock monitor{};
    int mapping = 0;
    // Any non-null address will do for the mapping, since the fake services ignore the block they
    // are given.
    monitor.hViewMapping.value = &mapping;
    auto job = HotFolderJob();
    job->m_pMonitor = &monitor;
    job->m_words.m_dwRunFlags = kRunBanded;
    job->m_block.m_wTraceLevel = 1;
    EXPECT_EQ(Send(job.get(), s), 1u);
    // The first band keeps the 64 lines of the plan and the later ones are doubled to 128.
    EXPECT_EQ(Filter(s.events, "feed"), (std::vector<std::string>{"feed 64 at 2000", "feed 128 at 2000", "feed 128 at 2000"}));
    // A band starts where the previous one ended: 0, then 64, then 64 + 128 = 192.
    EXPECT_EQ(Filter(s.events, "render"), (std::vector<std::string>{"render 0 kind 3 band 0", "render 0 kind 3 band 64",
                                                                    "render 0 kind 3 band 192"}));
    // The done figure goes up by 1 for the first band and by 2 for the doubled second one. It
    // stays at the total of 3 after the third, where another 2 would pass it, and the last pair
    // resets it to 0.
    EXPECT_EQ(s.progress, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 3}, {1, 3}, {3, 3}, {3, 3}, {0, 3}}));
    // The counter was read as 5 and rises by one for the finished sheet, not by one for each band.
    EXPECT_EQ(s.sheets[0], 6u);
    EXPECT_EQ(s.sheets[1], 9u) << "the second counter is written back as read";
    EXPECT_EQ(job->m_byImageClass, 2);
    // Entry 0 is the allocation of the page, which comes before the replay starts.
    EXPECT_EQ(s.events.log.at(1), "ReplayJob(JobCon)_Start");
    // The end mark comes last, so the page and the heap are already released when it is written.
    EXPECT_EQ(s.events.log.back(), "ReplayJob(JobCon)_End");
    // A job without packets leaves state 3 and clears writer flag 16; the packet test at the end
    // shows states 2 and 4 with that flag set.
    EXPECT_EQ(monitor.nSheetState, 3);
    EXPECT_EQ(s.events.Count("writer clear 16"), 1u);
    EXPECT_EQ(s.events.Count("heap 5"), 1u) << "(4 images + 1) MiB";
}

TEST(PageQueue, TemporaryLengthsAroundStartAndFeed)
{
    FakeServices s;
    auto job = HotFolderJob();
    job->m_words.m_dwRunFlags = kRunBanded;
    job->m_block.m_dwSettingFlags = kSettingMargins;
    job->m_block.m_wLayoutFlags = kLayoutMargins;
    job->m_nUiMarginY = 720;
    EXPECT_EQ(Send(job.get(), s), 1u);
    // The margin is taken off the height for the call: 2000 - 720 = 1280.
    EXPECT_EQ(s.events.Count("start page 1280"), 1u);
    EXPECT_EQ(s.events.Count("feed 64 at 1280"), 1u);
    // The height must come back after each call, or the feed and the next sheet would subtract the
    // margin again.
    EXPECT_EQ(job->m_block.m_nPrintHeight, 2000u) << "undone after each call";
    FakeServices u;
    auto length = HotFolderJob();
    length->m_block.m_dwSettingFlags = kSettingUiLength;
    length->m_nUiLength = 1500;
    EXPECT_EQ(Send(length.get(), u), 1u);
    // The user's length replaces the height instead of being subtracted from it.
    EXPECT_EQ(u.events.Count("start page 1500"), 1u);
    EXPECT_EQ(length->m_block.m_nPrintHeight, 2000u);
}

TEST(PageQueue, PauseAndCancel)
{
    FakeServices s;
    // Each 1 makes the replay sleep 1000 ms and read the word again, so three of them add up to
    // 3000 before 0 lets the band be drawn.
    s.controls = {1, 1, 1, 0};
    JCMonitorBlock monitor{};
    auto job = HotFolderJob();
    job->m_pMonitor = &monitor;
    EXPECT_EQ(Send(job.get(), s), 1u);
    EXPECT_EQ(s.slept, 3000u);
    EXPECT_EQ(s.events.Count("render 0 kind 3 band 0"), 1u);

    FakeServices c;
    c.script.bands = 3;
    // The first band reads 0 and is drawn. The second reads 1, waits, then reads 3, which cancels
    // it before drawing.
    c.controls = {0, 1, 3};
    JCMonitorBlock m2{};
    auto cancelled = HotFolderJob();
    cancelled->m_pMonitor = &m2;
    cancelled->m_words.m_dwRunFlags = kRunBanded;
    EXPECT_EQ(Send(cancelled.get(), c), 0u);
    EXPECT_EQ(Filter(c.events, "render").size(), 1u) << "nothing is drawn after the cancel";
    // The band loop is not broken off by the cancel, so the output kind still sees the page
    // through to its last band.
    EXPECT_EQ(Filter(c.events, "feed").size(), 3u) << "the bands still run to the last";
    EXPECT_EQ(c.nextControl, 3u) << "the control word is not read again";
    // EndPage receives 1 as its argument, which tells the output kind that the sheet was
    // cancelled.
    EXPECT_EQ(c.events.Count("end page 1"), 1u);
    EXPECT_EQ(c.livePages, 0);
}

TEST(PageQueue, SheetFailures)
{
    struct Case {
        const char* what;
        // Captureless lambdas convert to this pointer type, so a row can change both the services
        // and the job just before the send.
        void (*arrange)(FakeServices&, CJobCon&);
        std::uint32_t error;
        // Tells whether the sheet gets as far as a regular EndPage. Origin and render failures do:
        // they set no error flag, and only the result of the send reports them.
        bool endPage;
    } cases[] = {
        {"not a hot-folder job", [](FakeServices&, CJobCon& j) { j.m_block.m_wJobFlags = 0; }, kErrorDraw, false},
        {"start doc fails", [](FakeServices& s, CJobCon&) { s.startDocFails = true; }, kErrorDraw, false},
        {"record heap fails", [](FakeServices& s, CJobCon&) { s.heapFails = true; }, kErrorDraw, false},
        {"start page fails", [](FakeServices& s, CJobCon&) { s.script.bands = 0; }, kErrorDraw, false},
        {"feed fails", [](FakeServices& s, CJobCon& j) { s.script.bands = 3; s.script.feedFailsAt = 1;
                                                         j.m_words.m_dwRunFlags = kRunBanded; }, kErrorDraw, false},
        {"end page fails", [](FakeServices& s, CJobCon&) { s.script.endPageFails = true; }, kErrorDraw | kErrorSheetEnded, true},
        {"origin fails", [](FakeServices& s, CJobCon&) { s.script.originFails = true; }, 0, true},
        {"render fails", [](FakeServices& s, CJobCon&) { s.setups.assign(1, PageSetup{}); s.setups[0].renderFails = true; }, 0, true},
    };
    for (const auto& c : cases) {
        FakeServices s;
        auto job = HotFolderJob();
        // The failure is arranged on fresh services and a fresh job, so no error flag can carry
        // over from the row before.
        c.arrange(s, *job);
        EXPECT_EQ(Send(job.get(), s), 0u) << c.what;
        EXPECT_EQ(job->m_words.m_dwErrorFlags, c.error) << c.what;
        EXPECT_EQ(s.events.Count("end page 0"), c.endPage ? 1u : 0u) << c.what;
        EXPECT_EQ(s.livePages, 0) << c.what;
        // The cell must be empty after a failure too, or the job would keep a pointer to a page
        // that has been released.
        EXPECT_EQ(job->m_pCellPage[0], nullptr) << c.what;
    }
    // An origin failure draws nothing more of the sheet.
    FakeServices o;
    o.script.originFails = true;
    auto job = HotFolderJob();
    EXPECT_EQ(Send(job.get(), o), 0u);
    // The page is never asked to draw, because its position on the sheet is unknown once the
    // origin has failed.
    EXPECT_TRUE(Filter(o.events, "render").empty());
}

TEST(PageQueue, ReleaseOutputKindsEndsAbortsAndReportsAFailedEnd)
{
    // In all three modes the caches are dropped. Mode 0 keeps the output kind, mode 1 ends its
    // document and mode 2 aborts it.
    for (int mode : {0, 1, 2}) {
        FakeServices s;
        s.script.endDocFails = true;
        auto job = HotFolderJob();
        // The send creates the output kind, its slot cache and the object table that are released
        // below.
        EXPECT_EQ(Send(job.get(), s), 1u);
        ASSERT_TRUE(job->m_pOutputKind[1]);
        EXPECT_TRUE(job->m_pOutputKind[1]->m_pSlotCache);
        // The slots and the width come from the output kind, while the 8 table entries come from
        // the job's cache capacity.
        EXPECT_EQ(job->m_pOutputKind[1]->m_pSlotCache->m_nSlots, 7u);
        EXPECT_EQ(job->m_nCacheMaxWidth, 300u);
        ASSERT_TRUE(job->m_pObjectTable);
        EXPECT_EQ(job->m_pObjectTable->m_entries.size(), 8u);
        // The scripted EndDoc failure can show only in mode 1, since the other two modes do not
        // call EndDoc.
        EXPECT_EQ(job->ReleaseOutputKinds(mode), mode == 1 ? 0 : 1);
        EXPECT_FALSE(job->m_pObjectTable);
        EXPECT_EQ(static_cast<bool>(job->m_pOutputKind[1]), mode == 0);
        if (mode == 0) {
            EXPECT_FALSE(job->m_pOutputKind[1]->m_pSlotCache);
        }
        EXPECT_EQ(s.events.Count("end doc"), mode == 1 ? 1u : 0u);
        EXPECT_EQ(s.events.Count("abort doc"), mode == 2 ? 1u : 0u);
    }
}

TEST(PageQueue, PacketJobsSheetStatesAndWriterFlags)
{
    FakeServices s;
    JCMonitorBlock monitor{};
    int mapping = 0;
    monitor.hViewMapping.value = &mapping;
    JCOutputWriter writer{};
    auto job = HotFolderJob();
    job->m_pMonitor = &monitor;
    job->m_pWriter = &writer;
    job->m_block.m_dwOutputFlags = kOutputPackets | kOutputWriterMark;
    EXPECT_EQ(Send(job.get(), s), 1u);
    EXPECT_EQ(monitor.nSheetState, 2);
    // The writer takes over the view's finished-sheet counter, 5 at the start, which its answer to
    // a job query subtracts.
    EXPECT_EQ(writer.nSheetsDone, 5);
    EXPECT_TRUE(job->m_dwStampFlags & kStampFirstSheet);
    // Flag 16 turns on packet parsing, and flag 64 is sent here because the job also carries the
    // writer mark.
    EXPECT_EQ(Filter(s.events, "writer"), (std::vector<std::string>{"writer set 16", "writer set 64"}));
    // The later sheets of the same job: state 4, packets still parsed, the done counter and the
    // query answer left as the first sheet set them.
    for (int sheet = 2; sheet <= 3; ++sheet) {
        SCOPED_TRACE(sheet);
        s.events.log.clear();
        // A value that differs from the view's counter reveals any second takeover by a later
        // sheet.
        writer.nSheetsDone = 9;
        EXPECT_EQ(Send(job.get(), s), 1u);
        EXPECT_EQ(monitor.nSheetState, 4);
        EXPECT_FALSE(job->m_dwStampFlags & kStampFirstSheet);
        EXPECT_TRUE(job->m_dwStampFlags & kStampStart40);
        EXPECT_EQ(writer.nSheetsDone, 9);
        // Flag 16 is sent again for each sheet, flag 64 only with the first.
        EXPECT_EQ(Filter(s.events, "writer"), (std::vector<std::string>{"writer set 16"}));
    }
    // A block that an earlier job without packets left at 3 starts a packet job at its first
    // sheet (packets parsed, not left cleared).
    monitor.nSheetState = 3;
    auto packets = HotFolderJob();
    packets->m_pMonitor = &monitor;
    packets->m_pWriter = &writer;
    // The writer mark is left out here, so flag 64 must not appear even on a first sheet.
    packets->m_block.m_dwOutputFlags = kOutputPackets;
    s.events.log.clear();
    EXPECT_EQ(Send(packets.get(), s), 1u);
    EXPECT_EQ(monitor.nSheetState, 2);
    EXPECT_TRUE(packets->m_dwStampFlags & kStampFirstSheet);
    // The counter began at 5 and three sheets have finished, so the new job's first sheet replaces
    // the 9 with 8.
    EXPECT_EQ(writer.nSheetsDone, 8) << "the view's sheets-finished counter after three sheets";
    EXPECT_EQ(Filter(s.events, "writer"), (std::vector<std::string>{"writer set 16"}));
}

}  // namespace
}  // namespace kv::jobcontrol

// The IRAC_ entry points: checks, states and codes; complete raster streams for the three
// shipped modes decoded back into the input; memory figures; failures free everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driver/gd/raster/irac.h"
#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/job.h"
#include "driver/gd/raster/stream/raster_stream_decoder.h"
#include "driver/gd/raster/tests/testkit.h"

namespace kv::raster {
namespace {

using test::Bytes;
using test::Harness;
using test::Page;

// One print mode as the tests see it: the key goes into IracJobParam, while the resolutions and
// start line set up RasterStreamDecoder to read the output back.
struct ModeInfo {
    int key;
    int vres, hres;
    int32_t startLine;
};
// Tests pick modes by position and PageSetupCommands pairs this order with its own table, so
// reordering breaks them. The start line is the same distance at either resolution: 708 lines at
// 360 equals 1416 at 720.
const ModeInfo kModes[] = {{64, 360, 720, -708}, {80, 720, 720, -1416}, {112, 720, 1440, -1416}};

// Plane k gets key k, which lets ExpectStreamEqualsPage look up the stream's colour code by plane
// index.
const uint8_t kKeys[6] = {0, 1, 2, 3, 4, 5};

// Owns one job with its parameters and the harness behind its callbacks. The destructor body runs
// while the members are still alive, so closing the job can still call into the harness. Change
// options, resources or failure points before Start.
struct Job {
    Harness h;
    IracJob* job = nullptr;
    IracJobParam jp{};
    IracSizeParam size{};
    IracOptionParam options{};
    int16_t headLines[2] = {0, 0};

    // The default jobMode of 3 selects variant 3 of the mode record, the one the synthetic records
    // further down patch.
    Job(int key, int32_t lineBytes, int32_t lines, int planes = 6, int jobMode = 3) {
        jp = {key, jobMode};
        size = {lineBytes, lines, static_cast<int16_t>(planes), 0};
    }
    // Cleans up when a test leaves early on a fatal failure. An open page (state 3) is ended
    // first, and the state is read again afterwards because IRAC_EndPage changes it.
    ~Job() {
        if (!job) return;
        if (job->state == 3) IRAC_EndPage(job);
        if (job->state == 2) IRAC_AbortJob(job);
        else IRAC_EndJob(job);
    }
    int Start() { return IRAC_StartJob(&job, &jp, &size, &options, headLines, &h.callbacks); }
    // Clearing the pointer keeps the destructor from ending the same job a second time. Tests that
    // call IRAC_EndJob themselves must clear it too.
    void End() {
        IRAC_EndJob(job);
        job = nullptr;
    }
};

// Compares the decoded stream with the page: every inked dot once, nothing else.
void ExpectStreamEqualsPage(const Bytes& stream, const ModeInfo& mode, Page& page, int32_t leftDots,
                            RasterStreamStats* statsOut = nullptr, int32_t inkSetShift = 0) {
    // A fresh decoder for each call starts at the mode's start line, so the stream passed in must
    // hold one page from its beginning.
    RasterStreamDecoder dec(mode.vres, mode.hres, mode.startLine);
    dec.inkSetShift = inkSetShift;
    // Three of the colour codes sit a fixed distance off the others: one line at 360, two lines at
    // 720, which is the same height. The decoder takes this out so that all planes compare by page
    // line.
    const int32_t rowOffset = mode.vres == 360 ? -1 : -2;
    dec.rowOffsets = {{0x11, rowOffset}, {0x04, rowOffset}, {0x12, rowOffset}};
    std::string error;
    // A fatal assertion returns from this helper only, so callers have to test HasFatalFailure
    // themselves before going on.
    ASSERT_TRUE(dec.Decode(stream.data(), stream.size(), &error)) << error;
    const uint8_t codes[6] = {0x00, 0x02, 0x01, 0x04, 0x12, 0x11};  // keys 0..5 through the colour list
    // A dot takes two bits, so a byte holds four: a 40-byte line has 160 dots.
    const int32_t dotsPerLine = page.lineBytes * 4;
    int64_t inked = 0;
    for (int k = 0; k < page.planes; ++k) {
        // A colour the stream never mentions counts as blank. That is right for an empty plane and
        // fails at the first inked dot otherwise.
        const DecodedPlane* plane = dec.planes.count(codes[k]) ? &dec.planes.at(codes[k]) : nullptr;
        for (int32_t y = 0; y < page.lines; ++y) {
            const std::vector<uint8_t>* dots = nullptr;
            const std::vector<uint8_t>* hits = nullptr;
            // The hits are fetched with at(), which relies on the decoder recording hits for each
            // line that has dots.
            if (plane && plane->dots.count(y)) {
                dots = &plane->dots.at(y);
                hits = &plane->hits.at(y);
            }

            for (int32_t x = 0; x < dotsPerLine; ++x) {
                const uint8_t want = page.Dot(y, k, x);
                // Page dot 0 lands in stream column leftDots, so with a left margin of 37 dot 5 is
                // looked up in column 42. Columns beyond the decoded width read as 0.
                const size_t col = static_cast<size_t>(leftDots + x);
                const uint8_t got = dots && col < dots->size() ? (*dots)[col] : 0;
                const uint8_t n = hits && col < hits->size() ? (*hits)[col] : 0;
                if (want) ++inked;
                // The value alone would not reveal a dot printed twice, so the firing count must
                // match too: exactly 1 where the page has ink and 0 where it has none.
                if (got != want || n != (want ? 1 : 0)) {
                    FAIL() << "mode " << mode.key << " plane " << k << " line " << y << " dot " << x << ": want "
                           << int(want) << " got " << int(got) << " fired " << int(n);
                }
            }
            // Nothing outside the page's dots.
            if (dots) {
                // The loop above visits only the page's own columns. This one catches ink in the
                // left margin or past the last dot.
                for (size_t col = 0; col < dots->size(); ++col) {
                    if ((*dots)[col] && (col < static_cast<size_t>(leftDots) || col >= static_cast<size_t>(leftDots + dotsPerLine)))
                        FAIL() << "dot outside the line at " << col;
                }
            }
        }
        // The start line is negative and passes can reach past the page, so the decoder may hold
        // lines below 0 or from page.lines on. They may exist, but must be blank.
        if (plane) {
            for (const auto& [line, v] : plane->dots) {
                if (line >= 0 && line < page.lines) continue;
                for (uint8_t d : v) ASSERT_EQ(d, 0) << "dot on line " << line;
            }
        }
    }
    // Two blank pages would also compare equal; this makes sure there was ink to compare.
    EXPECT_GT(inked, 0);
    if (statsOut) *statsOut = dec.stats;
}

TEST(RadwellJob, StreamsDecodeBackToTheDotLines) {
    for (const ModeInfo& mode : kModes)
        for (int32_t left : {0, 1, 6, 37}) {
            SCOPED_TRACE(testing::Message() << "mode " << mode.key << " left " << left);
            // The page is 90 bytes wide, or 360 dots. Left margins of 1, 6 and 37 are not
            // multiples of four, so the dots do not stay aligned to the bytes of the input line.
            Job j(mode.key, 90, 1100);
            ASSERT_EQ(j.Start(), 0);
            // The seed differs for each of the twelve cases: 704 to 741 for mode 64, 880 to 917
            // for mode 80 and 1232 to 1269 for mode 112.
            Page page = test::MakePage(90, 6, 1100, 11u * mode.key + left);
            ASSERT_EQ(IRAC_StartPage(j.job, left, kKeys), 0);
            ASSERT_EQ(test::FeedPage(j.job, page), 0);
            ASSERT_EQ(IRAC_EndPage(j.job), 0);
            RasterStreamStats stats;
            ExpectStreamEqualsPage(j.h.output, mode, page, left, &stats);
            // The comparison runs in a helper, so its fatal failure has to be picked up here; the
            // Job destructor then closes the job.
            if (HasFatalFailure()) return;
            if (mode.key == 112) EXPECT_EQ(stats.codedHeaders, stats.headers);  // two column phases
            else EXPECT_GT(stats.codedHeaders, 0);
            EXPECT_EQ(stats.planePasses, stats.headers);
            j.End();
            EXPECT_EQ(j.h.liveBlocks, 0);
        }
}

TEST(RadwellJob, SeveralPagesAndVerticalAdjustment) {
    // The adjustments lie inside the range -128 to 127 that ParameterChecks pins down, and are set
    // before Start because that call receives the options.
    for (int adjust : {0, 100, -57}) {
        SCOPED_TRACE(adjust);
        Job j(80, 40, 800);
        j.options.adjust = static_cast<int16_t>(adjust);
        ASSERT_EQ(j.Start(), 0);
        for (int pageNo = 0; pageNo < 2; ++pageNo) {
            // Emptying the output between pages makes the second page decode on its own, which
            // proves that a page does not depend on commands written for the one before.
            j.h.output.clear();
            Page page = test::MakePage(40, 6, 800, 99 + pageNo);
            ASSERT_EQ(IRAC_StartPage(j.job, 3, kKeys), 0);
            ASSERT_EQ(test::FeedPage(j.job, page), 0);
            ASSERT_EQ(IRAC_EndPage(j.job), 0);
            // Only an unadjusted page can be compared dot by dot, because the helper expects each
            // plane at its nominal line.
            if (adjust == 0) ExpectStreamEqualsPage(j.h.output, kModes[1], page, 3);
            else {
                // Planes move by whole lines: the decoded lines of each plane shift by its offset,
                // but every dot is still fired once.
                RasterStreamDecoder dec(720, 720, -1416);
                std::string error;
                ASSERT_TRUE(dec.Decode(j.h.output.data(), j.h.output.size(), &error)) << error;
                // The positions have moved, so totals are compared: the inked dots of the page
                // against the firings in the stream, with no dot fired more than once. The 160
                // below is 40 bytes of four dots.
                int64_t want = 0, got = 0;
                for (int k = 0; k < 6; ++k)
                    for (int32_t y = 0; y < page.lines; ++y)
                        for (int32_t x = 0; x < 160; ++x) want += page.Dot(y, k, x) != 0;
                for (const auto& [code, plane] : dec.planes)
                    for (const auto& [line, hits] : plane.hits)
                        for (uint8_t n : hits) {
                            ASSERT_LE(n, 1);
                            got += n;
                        }
                EXPECT_EQ(got, want);
            }
            if (HasFatalFailure()) return;
        }
    }
}

TEST(RadwellJob, PageSetupCommands) {
    // Runs parallel to kModes and is advanced once per mode, so a mode added there needs an entry
    // here.
    const uint8_t dotSize[] = {0x21, 0x22, 0x23};
    int i = 0;
    for (const ModeInfo& mode : kModes) {
        Job j(mode.key, 16, 100);
        ASSERT_EQ(j.Start(), 0);
        // The job reports the head lines as positive numbers: the start line with its sign turned,
        // then the row offset the decoder uses, 1 at 360 and 2 at 720.
        EXPECT_EQ(j.headLines[0], mode.vres == 720 ? 1416 : 708);
        EXPECT_EQ(j.headLines[1], mode.vres == 720 ? 2 : 1);
        ASSERT_EQ(IRAC_StartPage(j.job, 0, kKeys), 0);
        // These 22 bytes must be in the output as soon as IRAC_StartPage returns. Only the mode
        // key and the last byte differ between the modes.
        const Bytes want = {0x1B, 0x28, 0x44, 0x04, 0x00, 0x40, 0x38, 0x50, 0x14, 0x1B, 0x28, 0x6D, 0x01, 0x00,
                            static_cast<uint8_t>(mode.key), 0x1B, 0x28, 0x65, 0x02, 0x00, 0x00, dotSize[i++]};
        EXPECT_EQ(j.h.output, want);
        ASSERT_EQ(IRAC_EndPage(j.job), 0);
        EXPECT_EQ(j.h.output.size(), want.size());  // a blank page writes no pass
    }
}

TEST(RadwellJob, ParameterChecks) {
    Harness h;
    IracJob* job = nullptr;
    IracJobParam jp{112, 3};
    IracSizeParam size{10, 100, 4, 0};
    IracOptionParam options{};
    int16_t head[2];
    EXPECT_EQ(IRAC_StartJob(&job, &jp, &size, &options, head, nullptr), kIracNoCallbacks);
    // The callback struct is treated as an array of pointers, so the numbers follow its member
    // order. Entries 9, 11 and 13 are left out of the required set; inserting or moving a member
    // means revising this list.
    for (int entry : {0, 1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14}) {
        IracCallbacks cb = h.callbacks;
        reinterpret_cast<void**>(&cb)[entry] = nullptr;
        EXPECT_EQ(IRAC_StartJob(&job, &jp, &size, &options, head, &cb), kIracMissingCallback) << entry;
    }
    {
        // The log function and the output user pointer may both be null, and the job still starts.
        IracCallbacks cb = h.callbacks;
        cb.log = nullptr;
        cb.outputUser = nullptr;
        ASSERT_EQ(IRAC_StartJob(&job, &jp, &size, &options, head, &cb), 0);
        IRAC_EndJob(job);
    }
    // The parameter block and the array that receives the head lines are both required.
    EXPECT_EQ(IRAC_StartJob(&job, nullptr, &size, &options, head, &h.callbacks), kIracNullParameter);
    EXPECT_EQ(IRAC_StartJob(&job, &jp, &size, &options, nullptr, &h.callbacks), kIracNullParameter);
    struct Range {
        int16_t planes;
        int16_t adjust;
        int mode;
        int32_t lineBytes;
        int expected;
    };
    // Values on either side of each limit: 16 planes pass while 17 and 0 do not, and adjustments
    // of -128 and 127 pass while -129 and 128 do not. Mode 2 lies inside the range but its variant
    // is empty, hence the separate code.
    const Range ranges[] = {{16, 0, 3, 10, 0},   {17, 0, 3, 10, 9},   {0, 0, 3, 10, 9},    {4, -128, 3, 10, 0},
                            {4, 127, 3, 10, 0},  {4, 128, 3, 10, 9},  {4, -129, 3, 10, 9}, {4, 0, 5, 10, 9},
                            {4, 0, -1, 10, 9},   {4, 0, 3, 0, 9},     {4, 0, 2, 10, kIracEmptyVariant}};
    for (const Range& r : ranges) {
        IracJobParam p{112, r.mode};
        IracSizeParam s{r.lineBytes, 100, r.planes, 0};
        IracOptionParam o{};
        o.adjust = r.adjust;
        // Reset for each row, so that a non-null pointer below means this row's call created a job
        // that must be ended.
        job = nullptr;
        EXPECT_EQ(IRAC_StartJob(&job, &p, &s, &o, head, &h.callbacks), r.expected) << r.planes << " " << r.adjust;
        if (job) IRAC_EndJob(job);
    }
    // Covers the refused starts as well as the good ones: blocks and loaded resources must balance
    // over the whole test.
    EXPECT_EQ(h.liveBlocks, 0);
    EXPECT_EQ(h.resourceLoads, h.resourceFrees);
}

TEST(RadwellJob, StatesAndCodes) {
    Job j(64, 20, 400);
    ASSERT_EQ(j.Start(), 0);
    IracPassFacts facts{};
    // Query 1 needs a started page and succeeds further down once there is one; query 0 works as
    // soon as the job exists, and query 2 is unknown.
    EXPECT_EQ(IRAC_GetValue(j.job, 1, &facts), kIracStateGetValue);
    EXPECT_EQ(IRAC_GetValue(j.job, 2, &facts), kIracBadValueQuery);
    EXPECT_EQ(IRAC_GetValue(j.job, 0, &facts), 0);
    EXPECT_TRUE(facts.hasTopGroup);
    EXPECT_FALSE(facts.hasBottomGroup);
    // The null band goes unnoticed here because the state is checked first.
    EXPECT_EQ(IRAC_DrawData(j.job, nullptr), kIracStateDrawData);
    EXPECT_EQ(IRAC_EndPage(j.job), kIracStateEndPage);
    // A bad left margin does more than return a code: the job moves to state 4. The next bad
    // argument is therefore tried on a new job.
    EXPECT_EQ(IRAC_StartPage(j.job, -1, kKeys), kIracBadLeftOrKeys);
    EXPECT_EQ(j.job->state, 4);
    IRAC_EndJob(j.job);
    j.job = nullptr;

    Job k(64, 20, 400);
    ASSERT_EQ(k.Start(), 0);
    // Only the last key is unknown, so the check has to look through all six.
    const uint8_t badKeys[6] = {0, 1, 2, 3, 4, 9};
    EXPECT_EQ(IRAC_StartPage(k.job, 0, badKeys), kIracUnknownColourKey);
    IRAC_EndJob(k.job);
    k.job = nullptr;
    EXPECT_EQ(k.h.liveBlocks, 0);

    Job m(64, 20, 400);
    ASSERT_EQ(m.Start(), 0);
    ASSERT_EQ(IRAC_StartPage(m.job, 0, kKeys), 0);
    // A page start in the wrong state is refused without touching the job, unlike the bad argument
    // above: state 2 stays and the page can go on.
    EXPECT_EQ(IRAC_StartPage(m.job, 0, kKeys), kIracStateStartPage);
    EXPECT_EQ(m.job->state, 2);
    EXPECT_EQ(IRAC_GetValue(m.job, 1, &facts), 0);
    EXPECT_EQ(facts.firstLine % 2, 0);
    // One line pointer covers all six planes, 20 bytes each. The byte 0x55 sets each two-bit dot
    // to 1.
    Bytes line(6 * 20, 0x55);
    const uint8_t* lines[2] = {line.data(), line.data()};
    IracBand band{lines, 20, 2, 10};
    ASSERT_EQ(IRAC_DrawData(m.job, &band), 0);
    band.firstLine = 11;  // before the next expected line (12)
    EXPECT_EQ(IRAC_DrawData(m.job, &band), kIracBadBand);
    EXPECT_EQ(m.job->state, 3);
    IRAC_AbortJob(m.job);  // does nothing in state 3
    EXPECT_EQ(m.job->state, 3);
    // A refused band leaves the page open, and it can still be ended normally.
    EXPECT_EQ(IRAC_EndPage(m.job), 0);
    EXPECT_EQ(m.job->state, 4);
    IRAC_EndJob(m.job);
    m.job = nullptr;
    EXPECT_EQ(m.h.liveBlocks, 0);

    // Each entry point has its own code for a null job, while abort and end have nothing to return
    // and simply must not crash.
    EXPECT_EQ(IRAC_StartPage(nullptr, 0, kKeys), kIracNullJobStartPage);
    EXPECT_EQ(IRAC_EndPage(nullptr), kIracNullJobEndPage);
    EXPECT_EQ(IRAC_DrawData(nullptr, &band), kIracNullJobDrawData);
    IRAC_AbortJob(nullptr);
    IRAC_EndJob(nullptr);
}

TEST(RadwellJob, BandChecks) {
    Job j(80, 20, 300, 6, 3);
    ASSERT_EQ(j.Start(), 0);
    ASSERT_EQ(IRAC_StartPage(j.job, 0, kKeys), 0);
    Bytes line(6 * 20, 0x0F);
    const uint8_t* lines[2] = {line.data(), line.data()};
    // Three lines are refused where bands of two pass. The pointer array has only two entries, so
    // the refusal must come before the third line is read.
    IracBand band{lines, 20, 3, 0};
    EXPECT_EQ(IRAC_DrawData(j.job, &band), kIracBadBand);
    EXPECT_EQ(IRAC_EndPage(j.job), 0);
    IRAC_EndJob(j.job);
    j.job = nullptr;

    // A gap: lines 12 to 39 are fed as blank lines.
    Job g(80, 20, 300);
    ASSERT_EQ(g.Start(), 0);
    ASSERT_EQ(IRAC_StartPage(g.job, 0, kKeys), 0);
    IracBand b1{lines, 20, 2, 10};
    ASSERT_EQ(IRAC_DrawData(g.job, &b1), 0);
    IracBand b2{lines, 20, 2, 40};
    ASSERT_EQ(IRAC_DrawData(g.job, &b2), 0);
    // The skipped lines count as stored: 10 blank lines before the first band, its 2, 28 blank
    // lines for the gap and the last 2 make 42.
    EXPECT_EQ(g.job->linesStored, 42);
    EXPECT_EQ(g.job->nextLine, 42);
    EXPECT_EQ(IRAC_EndPage(g.job), 0);
}

TEST(RadwellJob, OpenEndedPageGrowsByWholePageLengths) {
    const ModeInfo& mode = kModes[2];
    Job j(mode.key, 30, 500);
    ASSERT_EQ(j.Start(), 0);
    Page page = test::MakePage(30, 6, 1300, 5);
    ASSERT_EQ(IRAC_StartPage(j.job, 2, kKeys), 0);
    ASSERT_EQ(test::FeedPage(j.job, page), 0);
    // 1300 lines on a page declared with 500 need three page lengths, hence 1500 rather than 1300.
    EXPECT_EQ(j.job->pageLength, 1500);
    ASSERT_EQ(IRAC_EndPage(j.job), 0);
    Page all = page;
    all.lines = 1300;
    ExpectStreamEqualsPage(j.h.output, mode, all, 2);
}

TEST(RadwellJob, MemoryFiguresMatchTheJob) {
    for (const ModeInfo& mode : kModes) {
        SCOPED_TRACE(mode.key);
        Job j(mode.key, 120, 1500);
        IracMemoryFigures fig{};
        // Without a place for the result the call gives up before it loads a resource, as the load
        // count shows.
        EXPECT_EQ(IRAC_GetMemorySize(&j.jp, &j.size, &j.options, nullptr, &j.h.callbacks), kIracNoMemoryResult);
        EXPECT_EQ(j.h.resourceLoads, 0);
        ASSERT_EQ(IRAC_GetMemorySize(&j.jp, &j.size, &j.options, &fig, &j.h.callbacks), 0);
        EXPECT_EQ(j.h.liveBlocks, 0);
        // The size query goes through the same callbacks, so the peak is cleared to measure the
        // real job alone. The forecast must then match it to the byte, not merely bound it.
        j.h.peakBytes = 0;
        ASSERT_EQ(j.Start(), 0);
        Page page = test::MakePage(120, 6, 1500, 3);
        ASSERT_EQ(IRAC_StartPage(j.job, 0, kKeys), 0);
        ASSERT_EQ(test::FeedPage(j.job, page), 0);
        ASSERT_EQ(IRAC_EndPage(j.job), 0);
        EXPECT_EQ(fig.workBytes, j.h.peakBytes);
        // The ring holds passSpan lines for each of the six planes, at the padded width rather
        // than the 120 bytes handed in.
        EXPECT_EQ(fig.ringBytes, 6 * j.job->paddedWidth * j.job->record->passSpan);
        EXPECT_EQ(fig.outputBytes % 65536, 0);
        EXPECT_GT(fig.outputBytes, 0);
    }
}

// Every allocation of the job start may fail: the code comes back and nothing stays.
TEST(RadwellJob, FailedStartFreesEverything) {
    // Counts failed starts, not different codes.
    int codes = 0;
    // Each round fails one allocation later. First the job start fails, then the page start, and
    // the loop ends at the first n that hits neither; 400 is only an upper bound.
    for (int n = 0; n < 400; ++n) {
        Job j(112, 64, 900);
        j.h.failAllocationAt = n;
        const int rc = j.Start();
        if (rc == 0) {
            // Past the job start: the page start may fail too.
            const int pc = IRAC_StartPage(j.job, 0, kKeys);
            // A failed page start leaves the job in state 4, to be closed by IRAC_EndJob alone.
            if (pc) {
                EXPECT_EQ(j.job->state, 4);
            } else {
                EXPECT_EQ(IRAC_EndPage(j.job), 0);
            }
            IRAC_EndJob(j.job);
            j.job = nullptr;
            EXPECT_EQ(j.h.liveBlocks, 0) << n;
            if (!pc) break;
            continue;
        }
        ++codes;
        // A failed start must hand back no job, which also means the destructor has nothing to do.
        EXPECT_EQ(j.job, nullptr);
        EXPECT_EQ(j.h.liveBlocks, 0) << "allocation " << n << " code " << rc;
        EXPECT_EQ(j.h.resourceLoads, j.h.resourceFrees);
    }
    // At least 21 allocations of the start must have failed, or the loop tested too little.
    EXPECT_GT(codes, 20);
}

TEST(RadwellJob, OutputFailuresReturnTheirCodes) {
    // A run without failures records the start of each output call. The same parameters and page
    // give the same sequence of calls, so an index found here can be used as the failing call in a
    // later job.
    Job probe(80, 40, 700);
    ASSERT_EQ(probe.Start(), 0);
    Page page = test::MakePage(40, 6, 700, 8);
    ASSERT_EQ(IRAC_StartPage(probe.job, 64, kKeys), 0);
    ASSERT_EQ(test::FeedPage(probe.job, page), 0);
    ASSERT_EQ(IRAC_EndPage(probe.job), 0);
    // The first output call of every command kind, and a spread of raster lines.
    std::map<Bytes, int> firstCall;
    for (int i = 0; i < static_cast<int>(probe.h.callHeads.size()); ++i) {
        Bytes key = probe.h.callHeads[i];
        // Data that begins with neither 0x1B nor 0x0D is raster data and shares one key; otherwise
        // each distinct line would count as a command kind.
        if (!key.empty() && key[0] != 0x1B && key[0] != 0x0D) key = {0};  // raster line
        if (key.size() > 3) key.resize(3);
        // An existing entry is not replaced by emplace, so the lowest call index of each kind is
        // kept.
        firstCall.emplace(key, i);
    }
    std::vector<int> calls;
    for (const auto& kv : firstCall) calls.push_back(kv.second);
    // Twenty calls spread evenly over the run: with 1000 calls these would be 0, 50, 100 and so on
    // up to 950.
    for (int i = 0; i < 20; ++i) calls.push_back(static_cast<int>(probe.h.callHeads.size() * i / 20));
    std::vector<int> seen;
    for (int n : calls) {
        Job j(80, 40, 700);
        j.h.failOutputAt = n;
        ASSERT_EQ(j.Start(), 0);
        // The failure may surface in any of the three phases, and rc keeps the code of the first
        // one. A page that broke off while being fed is still in state 3 and must then end with 0.
        int rc = IRAC_StartPage(j.job, 64, kKeys);
        if (!rc) rc = test::FeedPage(j.job, page);
        if (!rc) {
            rc = IRAC_EndPage(j.job);
        } else if (j.job->state == 3) {
            EXPECT_EQ(IRAC_EndPage(j.job), 0);
        }
        EXPECT_TRUE(rc >= 331 && rc <= 344) << n << " " << rc;
        // For the positioning command the exact code is known from the recorded bytes, so the test
        // is stricter than the range above.
        if (n < static_cast<int>(probe.h.callHeads.size()) && probe.h.callHeads[n].size() == 3 &&
            probe.h.callHeads[n][2] == 0x24) {
            EXPECT_EQ(rc, kIracOutPosition) << n;
        }
        seen.push_back(rc);
        IRAC_EndJob(j.job);
        j.job = nullptr;
        EXPECT_EQ(j.h.liveBlocks, 0);
    }
    // The range check would pass if one code stood for everything, so each kind of output must
    // have reported its own code at least once.
    for (int code : {kIracOutResolution, kIracOutPrintMode, kIracOutDotSize, kIracOutFeed, kIracOutPosition,
                     kIracOutRasterHeader, kIracOutRasterLine, kIracOutEndOfPass})
        EXPECT_NE(std::find(seen.begin(), seen.end(), code), seen.end()) << code;
}

}  // namespace
}  // namespace kv::raster

namespace kv::raster {
namespace {

// A page with ink at both ends and a blank stretch [gapFrom, gapTo) in every plane.
Page GapPage(int32_t lines, int32_t gapFrom, int32_t gapTo, uint32_t seed) {
    // The 40-byte width and six planes match the Job that PrintWith creates.
    Page page = test::MakePage(40, 6, lines, seed);
    for (int32_t y = gapFrom; y < gapTo; ++y)
        for (int k = 0; k < 6; ++k) std::fill_n(page.Line(y, k), 40, 0);
    return page;
}

// Variants are 11 bytes long, so variant 3 starts at byte 97: three flag bytes, the pass span at
// 100 and the end offset at 104, four bytes each.
constexpr int kVariant3 = 64 + 3 * 11;  // blankSkip, endTemplate, firstInkMark, passSpan, endOffset of variant 3
// Template indices are two bytes each, so type t lies at 457 + 2t: type 1 at 459, type 2 at 461
// and type 3 at 463.
constexpr int kTemplateIndex3 = 433 + 3 * 8;

// A record that skips blank stretches over the window [from, to], restarts with the
// page-start template (type 2 = template 0) and keeps a ring of `span` lines.
Bytes BlankSkipRecord(int key, int from, int to, int span) {
    // Each pair is a byte offset in the record and the bytes to put there.
    return test::SyntheticRecord(key, {{kVariant3, {1}}, {119, test::LE32(from)}, {123, test::LE32(to)},
                                       {kVariant3 + 3, test::LE32(span)}, {kTemplateIndex3 + 4, test::LE16(0)}},
                                 {});
}

// Copies of what a test inspects, since the job and its state are gone by the time PrintWith
// returns.
struct Printed {
    Bytes output;
    BlankSkipState blank;
    IracMonoState mono;
};

// Prints one page in a job of its own, with the given record or, for null, the harness's own. It
// uses EXPECT throughout because the fatal assertions cannot be used in a function that returns a
// value.
Printed PrintWith(const ModeInfo& mode, const Bytes* record, Page& page, int32_t lines, uint64_t flags = 0) {
    Job j(mode.key, 40, lines);
    // Has to be in place before Start, which loads the record.
    if (record) j.h.resources[mode.key] = *record;
    j.options.flags = flags;
    EXPECT_EQ(j.Start(), 0);
    if (!j.job) return {};
    EXPECT_EQ(IRAC_StartPage(j.job, 0, kKeys), 0);
    EXPECT_EQ(test::FeedPage(j.job, page), 0);
    const BlankSkipState before = j.job->blank;
    EXPECT_EQ(IRAC_EndPage(j.job), 0);
    // Taken after the page end, which still changes these states, and before End gives the job up.
    Printed p{j.h.output, j.job->blank, j.job->mono};
    (void)before;
    j.End();
    EXPECT_EQ(j.h.liveBlocks, 0);
    return p;
}

TEST(BlankSkip, RestartBelowAGapKeepsEveryDotExactlyOnce) {
    struct Case {
        int mode;  // index into kModes
        int from, to;
    };
    const Case cases[] = {{0, 0, 450}, {0, 360, 900}, {1, 0, 100}, {1, 100, 300}, {2, 0, 100}, {2, 100, 200}};
    for (const Case& c : cases) {
        const ModeInfo& mode = kModes[c.mode];
        SCOPED_TRACE(testing::Message() << "mode " << mode.key << " window " << c.from << ".." << c.to);
        Page page = GapPage(3000, 400, 2200, 5);
        const Bytes rec = BlankSkipRecord(mode.key, c.from, c.to, 2000);
        const Printed p = PrintWith(mode, &rec, page, 3000);
        EXPECT_EQ(p.blank.restarts, 1);
        ExpectStreamEqualsPage(p.output, mode, page, 0);
        if (HasFatalFailure()) return;
    }
}

TEST(BlankSkip, PagesWithSeveralGapsRoundTrip) {
    // Gaps of many lengths and places, in every mode and several windows: restarts happen
    // where they pay, and every dot still arrives exactly once.
    int restarts = 0;
    for (int m = 0; m < 3; ++m)
        for (uint32_t seed = 1; seed <= 4; ++seed) {
            const ModeInfo& mode = kModes[m];
            SCOPED_TRACE(testing::Message() << "mode " << mode.key << " seed " << seed);
            const int32_t g1 = 150 + 97 * static_cast<int32_t>(seed), len1 = 300 + 401 * static_cast<int32_t>(seed);
            const int32_t g2 = g1 + len1 + 60 + 13 * static_cast<int32_t>(seed);
            Page page = GapPage(4000, g1, g1 + len1, seed);
            for (int32_t y = g2; y < std::min<int32_t>(g2 + 1300, 4000); ++y)
                for (int k = 0; k < 6; ++k) std::fill_n(page.Line(y, k), 40, 0);
            const Bytes rec = BlankSkipRecord(mode.key, static_cast<int>(seed) * 40, 200 + static_cast<int>(seed) * 90, 2100);
            const Printed p = PrintWith(mode, &rec, page, 4000);
            restarts += p.blank.restarts;
            ExpectStreamEqualsPage(p.output, mode, page, 0);
            if (HasFatalFailure()) return;
        }
    // Without this the test would also pass if the plan never restarted and simply printed through
    // the gaps.
    EXPECT_GT(restarts, 6);
}

// A blank-skipping record with monochrome sections: monochrome colour 0x00 (plane 0), the
// monochrome plan from template `monoTemplate`, ink-set byte `inkSet`, line C `lineC`.
Bytes MonoRecord(int key, int from, int to, int monoTemplate, int inkSet, int lineC) {
    // The monochrome block goes at the end of the record and starts with the ink-set byte, whose
    // lowest bit decides whether the command is written.
    Bytes mono = {static_cast<uint8_t>(inkSet)};
    for (const Bytes& b : {test::LE32(10), test::LE32(200), test::LE32(lineC), test::LE16(0), test::LE16(1), Bytes{0x00},
                           test::LE16(0)})
        mono.insert(mono.end(), b.begin(), b.end());
    return test::SyntheticRecord(key,
                                 {{kVariant3, {1}}, {119, test::LE32(from)}, {123, test::LE32(to)},
                                  {kVariant3 + 3, test::LE32(2000)}, {kTemplateIndex3 + 4, test::LE16(0)},
                                  {kTemplateIndex3 + 2, test::LE16(monoTemplate)}, {152, {1}}},
                                 mono);
}

// Colour ink to line 400, a blank gap, only plane 0 (monochrome) over [2400, 3600), a blank
// gap, colour ink again from 5600.
Page MonoPage(uint32_t seed) {
    Page page = GapPage(6400, 400, 2400, seed);
    for (int32_t y = 2400; y < 5600; ++y)
        for (int k = y < 3600 ? 1 : 0; k < 6; ++k) std::fill_n(page.Line(y, k), 40, 0);
    return page;
}

TEST(MonoSections, SectionsSwitchPlansAndKeepEveryDotExactlyOnce) {
    struct Case {
        int mode;
        int from, to;
        int monoTemplate, inkSet, lineC;
    };
    const Case cases[] = {{1, 0, 100, 0, 1, 20}, {1, 100, 300, 0, 1, -7}, {0, 0, 450, 0, 1, 5},
                          {2, 0, 100, 0, 1, 30}, {1, 0, 100, 0, 0, 20}, {2, 100, 200, 0, 3, 0}};
    for (const Case& c : cases) {
        const ModeInfo& mode = kModes[c.mode];
        SCOPED_TRACE(testing::Message() << "mode " << mode.key << " window " << c.from << ".." << c.to << " ink set "
                                        << c.inkSet << " line C " << c.lineC);
        Page page = MonoPage(21 + c.mode);
        const Bytes rec = MonoRecord(mode.key, c.from, c.to, c.monoTemplate, c.inkSet, c.lineC);
        const Printed p = PrintWith(mode, &rec, page, 6400);
        // One restart for the gap before the section and one for the gap after it, at least.
        EXPECT_GE(p.blank.restarts, 2);
        EXPECT_EQ(p.mono.entered, 1);
        EXPECT_EQ(p.mono.left, 1);
        EXPECT_EQ(p.mono.inMono, 0);
        RasterStreamStats stats;
        // The shift is handed to the decoder so that the section's dots come back to their page
        // lines.
        ExpectStreamEqualsPage(p.output, mode, page, 0, &stats, p.mono.monoShift);
        if (HasFatalFailure()) return;
        // One command on entering the section and one on leaving it, if bit 0 is set: sets 1 and 3
        // give two, set 0 gives none.
        EXPECT_EQ(stats.inkSets, (c.inkSet & 1) ? 2 : 0);
        // With the ink-set command the writer's line moves by the set's shift: decoding
        // without the shift puts the section's dots elsewhere.
        if ((c.inkSet & 1) && p.mono.monoShift != 0) {
            RasterStreamDecoder dec(mode.vres, mode.hres, mode.startLine);
            std::string error;
            ASSERT_TRUE(dec.Decode(p.output.data(), p.output.size(), &error)) << error;
            // The section's dots land monoShift lines lower, next to the section.
            const DecodedPlane& black = dec.planes.at(0x00);
            const int32_t s = p.mono.monoShift;
            bool moved = false;
            for (int32_t y = s > 0 ? 3600 : 2400 + s; y < (s > 0 ? 3600 + s : 2400); ++y)
                if (black.dots.count(y))
                    for (uint8_t d : black.dots.at(y)) moved |= d != 0;
            EXPECT_TRUE(moved);
        }
    }
}

TEST(MonoSections, ColourInkOrTheOffSwitchesKeepTheColourPlan) {
    const ModeInfo& mode = kModes[1];
    // Colour ink in the would-be section (plane 3 every 50 lines): no section, the same stream
    // as blank skipping alone.
    Page page = MonoPage(31);
    // Ink on 24 lines of a single byte column in one colour plane is enough to rule the section
    // out.
    for (int32_t y = 2400; y < 3600; y += 50) page.Line(y, 3)[7] = 0x10;
    const Bytes rec = MonoRecord(mode.key, 0, 100, 0, 1, 20);
    const Printed mono = PrintWith(mode, &rec, page, 6400);
    // The same window and ring span as MonoRecord, so that a difference in the output could only
    // come from the monochrome part.
    const Bytes plainRec = BlankSkipRecord(mode.key, 0, 100, 2000);
    const Printed plain = PrintWith(mode, &plainRec, page, 6400);
    EXPECT_EQ(mono.mono.entered, 0);
    EXPECT_EQ(mono.output, plain.output);
    ExpectStreamEqualsPage(mono.output, mode, page, 0);
    // Option flag bit 2 turns the feature off: the stream is blank skipping's alone.
    Page monoPage = MonoPage(32);
    const Printed off = PrintWith(mode, &rec, monoPage, 6400, 4);
    const Printed plain2 = PrintWith(mode, &plainRec, monoPage, 6400);
    EXPECT_EQ(off.mono.active, 0);
    EXPECT_EQ(off.output, plain2.output);
    // A section that runs to the page end returns to the colour set at the page end.
    Page tail = GapPage(6400, 400, 2400, 33);
    for (int32_t y = 2400; y < 6400; ++y)
        for (int k = 1; k < 6; ++k) std::fill_n(tail.Line(y, k), 40, 0);
    const Printed t = PrintWith(mode, &rec, tail, 6400);
    EXPECT_EQ(t.mono.entered, 1);
    EXPECT_EQ(t.mono.left, 1);
    RasterStreamStats stats;
    ExpectStreamEqualsPage(t.output, mode, tail, 0, &stats, t.mono.monoShift);
    // The second command is the return to the colour set, written although nothing follows on the
    // page.
    EXPECT_EQ(stats.inkSets, 2);
}

TEST(MonoSections, AnInkSetCommandThatCannotBeWrittenFailsWith343) {
    const ModeInfo& mode = kModes[1];
    const Bytes rec = MonoRecord(mode.key, 0, 100, 0, 1, 20);
    Page page = MonoPage(41);
    Job probe(mode.key, 40, 6400);
    probe.h.resources[mode.key] = rec;
    ASSERT_EQ(probe.Start(), 0);
    ASSERT_EQ(IRAC_StartPage(probe.job, 0, kKeys), 0);
    ASSERT_EQ(test::FeedPage(probe.job, page), 0);
    ASSERT_EQ(IRAC_EndPage(probe.job), 0);
    std::vector<int> inkSetCalls;
    for (int i = 0; i < static_cast<int>(probe.h.callHeads.size()); ++i) {
        const Bytes& head = probe.h.callHeads[i];
        // Finds the ink-set commands by their first three bytes; their call indices then serve as
        // the failing calls.
        if (head.size() >= 3 && head[0] == 0x1B && head[1] == 0x28 && head[2] == 0x4B) inkSetCalls.push_back(i);
    }
    ASSERT_EQ(inkSetCalls.size(), 2u);  // entering and leaving the section
    for (int n : inkSetCalls) {
        Job j(mode.key, 40, 6400);
        j.h.resources[mode.key] = rec;
        j.h.failOutputAt = n;
        ASSERT_EQ(j.Start(), 0);
        int rc = IRAC_StartPage(j.job, 0, kKeys);
        if (!rc) rc = test::FeedPage(j.job, page);
        // If feeding broke off, the page is ended separately and must return 0, while rc keeps the
        // output failure that is checked below.
        if (!rc) rc = IRAC_EndPage(j.job);
        else if (j.job->state == 3) {
            EXPECT_EQ(IRAC_EndPage(j.job), 0);
        }
        EXPECT_EQ(rc, kIracOutInkSet) << n;
        IRAC_EndJob(j.job);
        j.job = nullptr;
        EXPECT_EQ(j.h.liveBlocks, 0);
    }
}

TEST(BlankSkip, NoRestartWithoutAGapInEveryPlane) {
    // Plane 5 keeps ink through the gap of the others (and the page generator's own 13-line
    // blank stretches are too short to pay): the stream is the plain record's, byte for byte.
    for (const ModeInfo& mode : {kModes[0], kModes[2]}) {
        SCOPED_TRACE(mode.key);
        Page page = GapPage(3000, 400, 2200, 6);
        Page other = test::MakePage(40, 6, 3000, 7, 90);
        for (int32_t y = 400; y < 2200; ++y) std::copy_n(other.Line(y, 5), 40, page.Line(y, 5));
        // Ink every 50 lines limits a blank run in plane 5 to 49 lines, whatever the copied page
        // holds.
        for (int32_t y = 400; y < 2200; y += 50) page.Line(y, 5)[3] = 0x40;  // no long blank run in plane 5
        const Bytes rec = BlankSkipRecord(mode.key, 0, 450, 2000);
        const Printed skipping = PrintWith(mode, &rec, page, 3000);
        // Changes only the ring span, giving both records the same ring, so the streams can be
        // compared byte for byte.
        const Bytes same = test::SyntheticRecord(mode.key, {{kVariant3 + 3, test::LE32(2000)}}, {});
        const Printed plain = PrintWith(mode, &same, page, 3000);
        EXPECT_EQ(skipping.blank.restarts, 0);
        EXPECT_EQ(skipping.output, plain.output);
        ExpectStreamEqualsPage(skipping.output, mode, page, 0);
    }
}

TEST(BlankSkip, ABlankPageTailEndsThePlan) {
    // Nothing after line 400: the plan may restart in the gap while the page's end has not
    // arrived, then the remaining passes are left out; the dots are all there.
    const ModeInfo& mode = kModes[0];
    Page page = GapPage(3000, 400, 3000, 8);
    const Bytes rec = BlankSkipRecord(mode.key, 0, 450, 2000);
    const Printed p = PrintWith(mode, &rec, page, 3000);
    // Shows that passes really were left out; the comparison after it shows that none of them
    // carried ink.
    EXPECT_GT(p.blank.droppedPasses, 0);
    ExpectStreamEqualsPage(p.output, mode, page, 0);
}

}  // namespace
}  // namespace kv::raster

namespace kv::raster {
namespace {

// A record that ends its pages with the end template (type 3 = template 0), the end line
// given by endOffset.
Bytes EndTemplateRecord(int key, int endOffset) {
    // Sets the end flag, the end offset and the index of template type 3 and leaves the rest of
    // the variant alone.
    return test::SyntheticRecord(key, {{kVariant3 + 1, {1}}, {kVariant3 + 7, test::LE32(endOffset)},
                                       {kTemplateIndex3 + 6, test::LE16(0)}},
                                 {});
}

TEST(EndTemplate, APageWhoseInkEndsInTheBodyEndsWithTheEndPlan) {
    // The 720 x 360 mode: its last body pass starts inside the page (the others find no body
    // start on a page this short and keep the body plan).
    for (const ModeInfo& mode : {kModes[0]}) {
        SCOPED_TRACE(mode.key);
        Page page = GapPage(1100, 1060, 1100, 9);
        // endOffset makes the end line the page length: the end plan covers the same lines.
        const int32_t headLines = static_cast<int32_t>((static_cast<int64_t>(mode.vres) * -178 - 360 + 1) / 360);
        const Bytes rec = EndTemplateRecord(mode.key, -headLines);
        const Printed p = PrintWith(mode, &rec, page, 1100);
        EXPECT_EQ(p.blank.endSwitched, 1);
        ExpectStreamEqualsPage(p.output, mode, page, 0);
        if (HasFatalFailure()) return;
        // Option bit 1 turns the end template off: the plain record's stream.
        const Printed off = PrintWith(mode, &rec, page, 1100, 2);
        const Printed plain = PrintWith(mode, nullptr, page, 1100);
        EXPECT_EQ(off.blank.endSwitched, 0);
        EXPECT_EQ(off.output, plain.output);
    }
}

TEST(EndTemplate, InkToThePageEndKeepsTheBodyPlan) {
    const ModeInfo& mode = kModes[1];
    Page page = test::MakePage(40, 6, 1100, 10);
    // Puts ink on the last line of each plane, so the outcome does not depend on where the page
    // generator happens to stop.
    for (int k = 0; k < 6; ++k) page.Line(1099, k)[5] = 0x30;
    const Bytes rec = EndTemplateRecord(mode.key, 356 * 2);
    const Printed p = PrintWith(mode, &rec, page, 1100);
    const Printed plain = PrintWith(mode, nullptr, page, 1100);
    EXPECT_EQ(p.blank.endSwitched, 0);
    EXPECT_EQ(p.output, plain.output);
}

TEST(EndTemplate, AVariantWithoutAnEndTemplatePrintsWithTheBodyPlan) {
    // endTemplate set, no template of type 3: the page ends as without the flag.
    const ModeInfo& mode = kModes[1];
    Page page = GapPage(1100, 500, 1100, 11);
    // Only the flag is patched; the index for template type 3 stays as SyntheticRecord fills it.
    const Bytes rec = test::SyntheticRecord(mode.key, {{kVariant3 + 1, {1}}}, {});
    const Printed p = PrintWith(mode, &rec, page, 1100);
    const Printed plain = PrintWith(mode, nullptr, page, 1100);
    EXPECT_EQ(p.blank.endSwitched, 0);
    EXPECT_EQ(p.output, plain.output);
}

}  // namespace
}  // namespace kv::raster

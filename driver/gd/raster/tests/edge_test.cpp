// Edge cases of the commands and the page: feeds and positions that write nothing, header
// limits, coding off, the first-ink mark, page margins, job modes and blank passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "driver/gd/raster/command_writer.h"
#include "driver/gd/raster/irac.h"
#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/job.h"
#include "driver/gd/raster/stream/raster_stream_decoder.h"
#include "driver/gd/raster/tests/testkit.h"

namespace kv::raster {
namespace {

using test::Bytes;
using test::Harness;
using test::LE16;
using test::LE32;
using test::Page;

// These tests drive the raster code at two levels and judge it by the bytes it emits. Writer calls
// the command writer directly, so the expected output is spelled out byte by byte. PageJob runs a
// whole job, whose pages go through start, feed and end before the captured output is decoded.
// Decode then turns that output back into dots, and Differences compares them with the source
// page. WithVariant supplies records with chosen margins for the window and job mode tests.
const uint8_t kKeys[6] = {0, 1, 2, 3, 4, 5};
// Plane k of a page appears in the stream under kCodes[k]. The codes are not in numeric order, so
// both sides of a comparison must use the same k.
const uint8_t kCodes[6] = {0x00, 0x02, 0x01, 0x04, 0x12, 0x11};

struct Writer {
    Harness h;
    CbMemory mem;
    IracRasterOptions options;
    IracCommandWriter w;
    Writer() {
        mem.callbacks = &h.callbacks;
        options.baseUnit = 14400;
        options.columnResolution = 720;
        options.rowResolution = 180;
        options.bitsPerDot = 2;
        options.runParameter = -3;
        EXPECT_EQ(w.Create(&mem, &options, 40000), 0);
    }
};

TEST(Commands, FeedAndPositionThatMoveNothingWriteNothing) {
    Writer t;
    t.w.currentLine = 100;
    EXPECT_EQ(t.w.IracWriteFeed(100), 0);
    EXPECT_EQ(t.w.IracWriteHPosition(0), 0);
    EXPECT_TRUE(t.h.output.empty());
    EXPECT_EQ(t.w.IracWriteHPosition(-1), kIracNegativePosition);
    // Going back is allowed for feeds, unlike positions: 90 - 100 = -10 is written as the 32-bit
    // little-endian value F6 FF FF FF after the length 04 00.
    EXPECT_EQ(t.w.IracWriteFeed(90), 0);
    EXPECT_EQ(t.h.output, (Bytes{0x1B, 0x28, 0x76, 0x04, 0x00, 0xF6, 0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(t.w.currentLine, 90);
    t.h.failOutputAt = t.h.outputCalls;
    EXPECT_EQ(t.w.IracWriteFeed(95), kIracOutFeed);
    EXPECT_EQ(t.w.currentLine, 90);  // a failed feed keeps the old line
}

TEST(Commands, RasterHeaderLimits) {
    Writer t;
    std::vector<uint8_t> blank(40000, 0);
    IracRasterHeader h;
    h.colour = 0x02;
    h.lineCount = 1;
    // 32767 is the largest width accepted and goes out low byte first as FF 7F; one more is
    // refused, and the same limit holds for the line count.
    h.bytesPerLine = 32767;
    EXPECT_EQ(t.w.IracWriteRasterHeader(h, blank.data()), 0);
    EXPECT_EQ(t.h.output, (Bytes{0x1B, 0x69, 0x02, 0x00, 0x02, 0xFF, 0x7F, 0x01, 0x00}));
    h.bytesPerLine = 32768;
    EXPECT_EQ(t.w.IracWriteRasterHeader(h, blank.data()), kIracHeaderTooLarge);
    h.bytesPerLine = 10;
    h.lineCount = 32768;
    EXPECT_EQ(t.w.IracWriteRasterHeader(h, blank.data()), kIracHeaderTooLarge);
    // Coding asked for: the blank line is coded once and reused.
    t.h.output.clear();
    h.lineCount = 2;
    h.compress = 1;
    ASSERT_EQ(t.w.IracWriteRasterHeader(h, blank.data()), 0);
    ASSERT_EQ(t.w.IracWriteRasterData(blank.data(), true), 0);
    // The fourth byte is now 01 because coding is on. The header still gives the uncoded width, 0A
    // 00, and F7 00 is a run: F7 is -9 as a signed byte, which repeats the next byte 10 times, one
    // whole blank line.
    EXPECT_EQ(t.h.output, (Bytes{0x1B, 0x69, 0x02, 0x01, 0x02, 0x0A, 0x00, 0x02, 0x00, 0xF7, 0x00}));
}

struct PageJob {
    // The job is given a pointer to these callbacks, so the harness must outlive it. The
    // destructor body ends the job before any member is destroyed.
    Harness h;
    IracJob* job = nullptr;
    int16_t head[2];
    int code = -1;
    PageJob(int key, const Bytes* record, int jobMode, int32_t lineBytes, int32_t lines, uint64_t flags = 0) {
        // Without a record the harness keeps whatever resource it already has under this key.
        if (record) h.resources[key] = *record;
        IracJobParam jp{key, jobMode};
        IracSizeParam size{lineBytes, lines, 6, 0};
        IracOptionParam options{};
        options.flags = flags;
        // The result is stored, not asserted, so that tests of refused jobs can read it.
        code = IRAC_StartJob(&job, &jp, &size, &options, head, &h.callbacks);
    }
    ~PageJob() {
        if (job) IRAC_EndJob(job);
    }
};

RasterStreamDecoder Decode(const Bytes& stream) {
    RasterStreamDecoder dec(720, 720, -1416);
    // Must be set before decoding, since dots are placed on their lines as the stream is read.
    // Without the offsets these three planes would land two lines away from the page.
    dec.rowOffsets = {{0x11, -2}, {0x04, -2}, {0x12, -2}};
    std::string error;
    // A gtest ASSERT needs a function returning void, so a malformed stream is only recorded here
    // and the partly filled decoder is still returned.
    EXPECT_TRUE(dec.Decode(stream.data(), stream.size(), &error)) << error;
    return dec;
}

// Dots that differ between the decoded stream (from page line `first`) and the page.
int64_t Differences(const RasterStreamDecoder& dec, Page& page, int32_t first) {
    int64_t bad = 0;
    for (int k = 0; k < 6; ++k) {
        for (int32_t y = 0; y < page.lines; ++y)
            for (int32_t x = 0; x < page.lineBytes * 4; ++x) {
                const uint8_t want = y >= first ? page.Dot(y, k, x) : 0;
                uint8_t fired = 0;
                const uint8_t got = dec.Dot(kCodes[k], y - first, x, &fired);
                // The value alone is not enough: an inked dot must fire exactly once and a blank
                // one not at all, so overlapping passes that print a dot twice are caught. A dot
                // adds at most 1.
                bad += got != want || fired != (want ? 1 : 0);
            }
    }
    return bad;
}

TEST(Emission, OddWindowsArePaddedAndCodingCanBeOff) {
    Page page = test::MakePage(41, 6, 600, 41);
    PageJob j(80, nullptr, 3, 41, 600);
    ASSERT_EQ(j.code, 0);
    ASSERT_EQ(IRAC_StartPage(j.job, 0, kKeys), 0);
    ASSERT_EQ(test::FeedPage(j.job, page), 0);
    ASSERT_EQ(IRAC_EndPage(j.job), 0);
    const RasterStreamDecoder a = Decode(j.h.output);
    // The page is 41 bytes wide, so an unpadded full-width window would give an odd width here.
    for (int32_t w : a.widthLog) EXPECT_EQ(w % 2, 0);
    EXPECT_GT(a.stats.codedHeaders, 0);
    // runParameter 0: no header asks for coding, whatever the emission would like.
    const Bytes rec = test::SyntheticRecord(80, {{166, {0}}}, {});
    PageJob k(80, &rec, 3, 41, 600);
    ASSERT_EQ(k.code, 0);
    ASSERT_EQ(IRAC_StartPage(k.job, 0, kKeys), 0);
    ASSERT_EQ(test::FeedPage(k.job, page), 0);
    ASSERT_EQ(IRAC_EndPage(k.job), 0);
    const RasterStreamDecoder b = Decode(k.h.output);
    EXPECT_EQ(b.stats.codedHeaders, 0);
    EXPECT_EQ(Differences(b, page, 0), 0);
}

TEST(Emission, BlankPassesWriteNothingAndTheNextFeedSpansThem) {
    // Ink only in the first and the last 40 lines of a long page.
    Page page = test::MakePage(20, 6, 3000, 42);
    for (int32_t y = 40; y < 2960; ++y)
        for (int k = 0; k < 6; ++k) std::fill(page.Line(y, k), page.Line(y, k) + 20, 0);
    PageJob j(80, nullptr, 3, 20, 3000);
    ASSERT_EQ(IRAC_StartPage(j.job, 0, kKeys), 0);
    ASSERT_EQ(test::FeedPage(j.job, page), 0);
    ASSERT_EQ(IRAC_EndPage(j.job), 0);
    const RasterStreamDecoder dec = Decode(j.h.output);
    EXPECT_EQ(Differences(dec, page, 0), 0);
    // The gap is 2920 lines. If each blank pass fed the paper itself, the distance would be split
    // into many short feeds and none would be this long.
    EXPECT_TRUE(std::any_of(dec.feedLog.begin(), dec.feedLog.end(), [](int32_t f) { return f > 2000; }));
    EXPECT_LT(dec.stats.headers, 6 * 30);
}

TEST(Emission, FirstInkMarkComesRightBeforeTheFirstPass) {
    // The variant entries start at byte 64 and take 11 bytes each, so variant 3 starts at 97 and
    // its first-ink flag is byte 99.
    const int variant3 = 64 + 3 * 11;
    const Bytes rec = test::SyntheticRecord(80, {{variant3 + 2, {1}}}, {});
    Page page = test::MakePage(20, 6, 500, 43);
    // Blank lines at the top give the mark something to wait for before the first inked pass.
    for (int32_t y = 0; y < 100; ++y)
        for (int k = 0; k < 6; ++k) std::fill(page.Line(y, k), page.Line(y, k) + 20, 0);
    PageJob j(80, &rec, 3, 20, 500);
    ASSERT_EQ(j.code, 0);
    ASSERT_EQ(IRAC_StartPage(j.job, 0, kKeys), 0);
    ASSERT_EQ(test::FeedPage(j.job, page), 0);
    ASSERT_EQ(IRAC_EndPage(j.job), 0);
    const RasterStreamDecoder dec = Decode(j.h.output);
    ASSERT_EQ(dec.markOffsets.size(), 1u);
    ASSERT_FALSE(dec.headerOffsets.empty());
    EXPECT_LT(dec.markOffsets[0], dec.headerOffsets[0]);
    EXPECT_EQ(Differences(dec, page, 0), 0);
}

// Variant 3 copied into variant `to`, with top and bottom margins.
Bytes WithVariant(int to, int32_t top, int32_t bottom) {
    Bytes b = test::ShippedResources().at(80);
    // Copies entry 3 of a table over entry `to`; `at` is the table's start and `width` its entry
    // size. For the table at 64 with `to` 0, bytes 97 to 107 go to 64 to 74.
    auto copy = [&](size_t at, size_t width) {
        std::copy(b.begin() + at + 3 * width, b.begin() + at + 4 * width, b.begin() + at + to * width);
    };
    copy(24, 4);
    copy(44, 4);
    copy(64, 11);
    copy(433, 8);
    copy(475, 4);
    const Bytes t = LE32(top), m = LE32(bottom);
    // The margins go in after the copies, which would otherwise overwrite them with those of
    // variant 3.
    std::copy(t.begin(), t.end(), b.begin() + 24 + 4 * to);
    std::copy(m.begin(), m.end(), b.begin() + 44 + 4 * to);
    return b;
}

TEST(PageWindow, MarginsCutTheBandLines) {
    // Job mode 0: the window is page lines 12 to 380; lines outside it are dropped.
    {
        const Bytes rec = WithVariant(0, 12, 20);
        Page page = test::MakePage(20, 6, 400, 44);
        PageJob j(80, &rec, 0, 20, 400);
        ASSERT_EQ(j.code, 0);
        ASSERT_EQ(IRAC_StartPage(j.job, 0, kKeys), 0);
        EXPECT_EQ(j.job->pageLength, 400 - 32);
        ASSERT_EQ(test::FeedPage(j.job, page), 0);
        ASSERT_EQ(IRAC_EndPage(j.job), 0);
        Page inner = page;
        for (int32_t y = 400 - 20; y < 400; ++y)
            for (int k = 0; k < 6; ++k) std::fill(inner.Line(y, k), inner.Line(y, k) + 20, 0);
        EXPECT_EQ(Differences(Decode(j.h.output), inner, 12), 0);
    }
    // Job mode 3: band lines are compared with the page length as they stand, so the last
    // lines grow the page by one page length and are printed too.
    {
        const Bytes rec = WithVariant(3, 12, 20);
        Page page = test::MakePage(20, 6, 400, 45);
        PageJob j(80, &rec, 3, 20, 400);
        ASSERT_EQ(j.code, 0);
        ASSERT_EQ(IRAC_StartPage(j.job, 0, kKeys), 0);
        ASSERT_EQ(test::FeedPage(j.job, page), 0);
        // Checked after feeding because the bands cause the growth: 400 - 12 - 20 = 368, then one
        // more 368 is added.
        EXPECT_EQ(j.job->pageLength, 2 * 368);
        ASSERT_EQ(IRAC_EndPage(j.job), 0);
        EXPECT_EQ(Differences(Decode(j.h.output), page, 12), 0);
    }
}

TEST(JobModes, APageLengthBeyond32BitsIsRefused)
{
    // pageLines less the record's margins, at the ends of the 32-bit range.
    const struct {
        int32_t top, bottom, lines;
        int expected;
    } cases[] = {
        {-2, 0, INT32_MAX, kIracParameterRange},              // one past the largest length
        {0, -1, INT32_MAX, kIracParameterRange},
        {INT32_MAX, INT32_MAX, 1, kIracParameterRange},       // far below the smallest
        {INT32_MAX, 3, 1, kIracParameterRange},               // one below it: 1 - (2^31 - 1) - 3
        {INT32_MAX, 2, 1, kIracOk},                           // exactly INT32_MIN: not refused
        {0, 0, INT32_MAX, kIracOk},
        {12, 20, 400, kIracOk},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.top) + " " + std::to_string(c.bottom) + " " + std::to_string(c.lines));
        const Bytes rec = WithVariant(3, c.top, c.bottom);
        if (c.expected != kIracOk) {   // the memory figures start the same job
            Harness h;
            h.resources[80] = rec;
            IracJobParam jp{80, 3};
            IracSizeParam size{20, c.lines, 6, 0};
            IracOptionParam options{};
            IracMemoryFigures figures{};
            EXPECT_EQ(IRAC_GetMemorySize(&jp, &size, &options, &figures, &h.callbacks), c.expected);
        }
        // Accepted extremes only start and end the job; no page is fed, so lengths near the 32-bit
        // limits cost no printing.
        PageJob j(80, &rec, 3, 20, c.lines);
        EXPECT_EQ(j.code, c.expected);
    }
}

TEST(JobModes, OtherModesRefuseBandsBeyondThePageAndModeTwoReportsTheMargin) {
    for (int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        const Bytes rec = WithVariant(mode, 6, 0);
        PageJob j(80, &rec, mode, 20, 100);
        ASSERT_EQ(j.code, 0);
        ASSERT_EQ(IRAC_StartPage(j.job, 0, kKeys), 0);
        IracPassFacts facts{};
        ASSERT_EQ(IRAC_GetValue(j.job, 0, &facts), 0);
        EXPECT_EQ(facts.topMargin, mode == 2 ? 6 : 0);
        // One buffer holds the six planes of a line one after another, 20 bytes each, and serves
        // as both lines of the band.
        Bytes line(6 * 20, 0x33);
        const uint8_t* lines[2] = {line.data(), line.data()};
        IracBand band{lines, 20, 2, 98};
        ASSERT_EQ(IRAC_DrawData(j.job, &band), 0);
        band.firstLine = 100;
        EXPECT_EQ(IRAC_DrawData(j.job, &band), kIracBadBand);
        EXPECT_EQ(IRAC_EndPage(j.job), 0);
    }
}

TEST(JobModes, ModeTwoWithOptionBitZeroWritesTheMarkAtPageStart) {
    Bytes rec = WithVariant(2, 0, 0);
    rec[64 + 2 * 11 + 2] = 1;  // firstInkMark of variant 2
    PageJob j(80, &rec, 2, 20, 300, 1);
    ASSERT_EQ(j.code, 0);
    ASSERT_EQ(IRAC_StartPage(j.job, 0, kKeys), 0);
    const Bytes mark = {0x1B, 0x28, 0x64, 0x01, 0x00, 0x00};
    ASSERT_GE(j.h.output.size(), mark.size());
    // Right after the page start the mark must be the last thing written. The size check above
    // keeps end() - 6 inside the output.
    EXPECT_TRUE(std::equal(mark.begin(), mark.end(), j.h.output.end() - 6));
    Bytes line(6 * 20, 0x33);
    const uint8_t* lines[2] = {line.data(), line.data()};
    IracBand band{lines, 20, 2, 0};
    ASSERT_EQ(IRAC_DrawData(j.job, &band), 0);
    ASSERT_EQ(IRAC_EndPage(j.job), 0);
    // The inked band would bring out a second mark if the one at page start did not replace the
    // one before the first pass.
    EXPECT_EQ(Decode(j.h.output).stats.firstInkMarks, 1);
}

}  // namespace
}  // namespace kv::raster

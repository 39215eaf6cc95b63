// Optional features of the print-mode record on synthetic records: feed pattern, column shift
// pattern and head skew; features this build does not carry are refused at job start.
#include <gtest/gtest.h>

#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "driver/gd/raster/dot_tables.h"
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
using test::Page;

const uint8_t kKeys[6] = {0, 1, 2, 3, 4, 5};

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct FeatureJob {
    Harness h;
    IracJob* job = nullptr;
    IracOptionParam options{};
    int8_t skew[16] = {};
    int16_t head[2] = {0, 0};
    int startCode = -1;

    FeatureJob(int key, const Bytes* record, int8_t skew0 = 0) {
        if (record) h.resources[key] = *record;
        skew[0] = skew0;
        options.skewTable = skew;
        IracJobParam jp{key, 3};
        IracSizeParam size{40, 700, 6, 0};
        startCode = IRAC_StartJob(&job, &jp, &size, &options, head, &h.callbacks);
    }
    ~FeatureJob() {
        if (job) IRAC_EndJob(job);
    }
    // Prints the page and decodes the stream.
    RasterStreamDecoder Print(Page& page, int32_t left, int vres = 720, int hres = 720) {
        EXPECT_EQ(IRAC_StartPage(job, left, kKeys), 0);
        EXPECT_EQ(test::FeedPage(job, page), 0);
        EXPECT_EQ(IRAC_EndPage(job), 0);
        RasterStreamDecoder dec(vres, hres, vres == 360 ? -708 : -1416);
        const int32_t off = vres == 360 ? -1 : -2;
        dec.rowOffsets = {{0x11, off}, {0x04, off}, {0x12, off}};
        std::string error;
        EXPECT_TRUE(dec.Decode(h.output.data(), h.output.size(), &error)) << error;
        return dec;
    }
};

// Record offsets of the flags (fixed part).
constexpr int kShiftFlag = 147, kShiftScale = 148, kShiftSteps = 150, kFeedFlag = 154, kSkewFlag = 163;

TEST(FeedPattern, UnitFeedsEqualPlainFeeds) {
    Page page = test::MakePage(40, 6, 700, 21);
    FeatureJob plain(80, nullptr);
    ASSERT_EQ(plain.startCode, 0);
    const RasterStreamDecoder a = plain.Print(page, 0);
    const Bytes rec = test::SyntheticRecord(80, {{kFeedFlag, {1}}}, Cat({LE16(720), LE16(1), LE16(0)}));
    FeatureJob fed(80, &rec);
    ASSERT_EQ(fed.startCode, 0);
    const RasterStreamDecoder b = fed.Print(page, 0);
    EXPECT_EQ(a.feedLog, b.feedLog);
    EXPECT_EQ(fed.h.output, plain.h.output);
}

TEST(FeedPattern, OwnUnitWithCyclicCorrections) {
    Page page = test::MakePage(40, 6, 700, 22);
    FeatureJob plain(80, nullptr);
    const RasterStreamDecoder a = plain.Print(page, 0);
    const Bytes rec = test::SyntheticRecord(80, {{kFeedFlag, {1}}}, Cat({LE16(1440), LE16(2), LE16(1), LE16(-1)}));
    FeatureJob fed(80, &rec);
    ASSERT_EQ(fed.startCode, 0);
    EXPECT_EQ(fed.head[0], 2832);  // the head span in the feed unit
    const RasterStreamDecoder b = fed.Print(page, 0);
    ASSERT_EQ(a.feedLog.size(), b.feedLog.size());
    ASSERT_FALSE(a.feedLog.empty());
    // Every feed is twice the line distance plus the corrections of the passes it spans
    // (+1 for the first step, then -1, +1, ... one per pass): the sum of a pair of passes is 0.
    int64_t sumA = 0, sumB = 0;
    for (size_t i = 0; i < a.feedLog.size(); ++i) {
        sumA += a.feedLog[i];
        sumB += b.feedLog[i];
        const int64_t extra = sumB - 2 * sumA;
        EXPECT_TRUE(extra == 0 || extra == 1) << i << " " << extra;
    }
}

TEST(ShiftPattern, StepsMoveThePositionsOfAlternatePasses) {
    Page page = test::MakePage(40, 6, 700, 23);
    FeatureJob plain(80, nullptr);
    const RasterStreamDecoder a = plain.Print(page, 64);
    const Bytes rec = test::SyntheticRecord(
        80, {{kShiftFlag, {1}}, {kShiftScale, LE16(720)}, {kShiftSteps, LE16(2)}},
        Cat({LE16(1), LE16(1), LE16(0), LE16(100)}));
    FeatureJob shifted(80, &rec);
    ASSERT_EQ(shifted.startCode, 0);
    const RasterStreamDecoder b = shifted.Print(page, 64);
    ASSERT_EQ(a.positionLog.size(), b.positionLog.size());
    std::set<int32_t> diffs;
    for (size_t i = 0; i < a.positionLog.size(); ++i) diffs.insert(b.positionLog[i] - a.positionLog[i]);
    EXPECT_EQ(diffs, (std::set<int32_t>{0, 100}));
}

TEST(HeadSkew, OffsetKernelEdgeCases) {
    Harness h;
    uint16_t table[256];
    for (int k = 0; k < 256; ++k) table[k] = static_cast<uint16_t>(k << 8);
    IracMaskContext mc;
    mc.table = table;
    uint8_t dst[16];
    std::memset(dst, 0xAA, sizeof dst);
    // n = 0: z zero bytes, one more, then margin - z.
    IracKernelOffset(nullptr, 0, mc, 5, 3, 2, dst, &h.callbacks);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dst[i], 0) << i;
    EXPECT_EQ(dst[4], 0xAA);
    // shift x bits = 10: one zero byte, then the line moved right by 2 bits.
    const uint8_t src[2] = {0xFF, 0x81};
    std::memset(dst, 0xAA, sizeof dst);
    IracKernelOffset(src, 2, mc, 5, 2, 2, dst, &h.callbacks);
    EXPECT_EQ(dst[0], 0x00);
    EXPECT_EQ(dst[1], 0x3F);
    EXPECT_EQ(dst[2], 0xE0);
    EXPECT_EQ(dst[3], 0x40);
    EXPECT_EQ(dst[4], 0x00);  // margin 2 - z 1 = one byte
    EXPECT_EQ(dst[5], 0xAA);
}

// One dot per line, so every fired dot shows the shift of the nozzle that fired it.
Page OneDotPage(int lines) {
    Page p;
    p.lineBytes = 40;
    p.planes = 6;
    p.lines = lines;
    p.data.assign(static_cast<size_t>(lines) * 6 * 40, 0);
    for (int y = 0; y < lines; ++y)
        for (int k = 0; k < 6; ++k) {
            const int x = (y * 7 + k * 13) % 150;
            p.Line(y, k)[x / 4] = static_cast<uint8_t>(3 << (6 - 2 * (x % 4)));
        }
    return p;
}

TEST(HeadSkew, NozzleBlocksMoveSideways) {
    const Bytes rec = test::SyntheticRecord(80, {{kSkewFlag, {1}}}, LE16(720));
    FeatureJob skewed(80, &rec, 3);
    ASSERT_EQ(skewed.startCode, 0);
    EXPECT_EQ(skewed.job->skewCount, 4);
    EXPECT_EQ(skewed.job->skewBytes, 1);
    Page page = OneDotPage(700);
    const RasterStreamDecoder dec = skewed.Print(page, 0);
    const uint8_t codes[6] = {0x00, 0x02, 0x01, 0x04, 0x12, 0x11};
    std::set<int> shifts;
    for (int k = 0; k < 6; ++k) {
        const DecodedPlane& plane = dec.planes.at(codes[k]);
        for (int y = 0; y < 700; ++y) {
            const int x = (y * 7 + k * 13) % 150;
            auto it = plane.hits.find(y);
            ASSERT_NE(it, plane.hits.end()) << k << " " << y;
            int fired = 0, at = -1;
            for (size_t c = 0; c < it->second.size(); ++c)
                if (it->second[c]) {
                    fired += it->second[c];
                    at = static_cast<int>(c);
                }
            ASSERT_EQ(fired, 1) << k << " " << y;
            ASSERT_GE(at - x, 0);
            ASSERT_LE(at - x, 3);
            shifts.insert(at - x);
        }
    }
    EXPECT_EQ(shifts.size(), 4u);
}

TEST(HeadSkew, ZeroSkewAndRefusals) {
    Page page = test::MakePage(40, 6, 700, 24);
    FeatureJob plain(80, nullptr);
    plain.Print(page, 0);
    const Bytes rec = test::SyntheticRecord(80, {{kSkewFlag, {1}}}, LE16(720));
    FeatureJob zero(80, &rec, 0);
    ASSERT_EQ(zero.startCode, 0);
    zero.Print(page, 0);
    EXPECT_EQ(zero.h.output, plain.h.output);  // skew 0: one step, no skew bytes, inactive
    // Interleave 2 cannot be corrected; a unit that rounds to 0 cannot drive the correction.
    const Bytes wide = test::SyntheticRecord(112, {{kSkewFlag, {1}}}, LE16(720));
    FeatureJob w(112, &wide, 1);
    EXPECT_EQ(w.startCode, kIracHeadSkew);
    EXPECT_EQ(w.h.liveBlocks, 0);
    const Bytes tiny = test::SyntheticRecord(80, {{kSkewFlag, {1}}}, LE16(3));
    FeatureJob t(80, &tiny, 1);
    EXPECT_EQ(t.startCode, kIracHeadSkew);
}

// Dots of the page that the stream does not reproduce exactly once (keys 0..5 through the
// colour list; `layer` additionally expects the black plane under that colour code).
int64_t Mismatches(const RasterStreamDecoder& dec, Page& page, int32_t left, int layer = -1) {
    const uint8_t codes[6] = {0x00, 0x02, 0x01, 0x04, 0x12, 0x11};
    int64_t bad = 0;
    for (int pass = 0; pass < (layer >= 0 ? 2 : 1); ++pass)
        for (int k = 0; k < page.planes; ++k) {
            if (pass == 1 && k != 0) continue;
            const uint8_t code = pass == 1 ? static_cast<uint8_t>(layer) : codes[k];
            for (int32_t y = 0; y < page.lines; ++y)
                for (int32_t x = 0; x < page.lineBytes * 4; ++x) {
                    const uint8_t want = page.Dot(y, k, x);
                    uint8_t fired = 0;
                    const uint8_t got = dec.Dot(code, y, left + x, &fired);
                    bad += got != want || fired != (want ? 1 : 0);
                }
        }
    return bad;
}

constexpr int kLayeredFlag = 155, kDotCountFlag = 161;

Bytes LayeredSection() { return Cat({{0x00}, LE16(2), {0x00, 0x40}}); }

TEST(LayeredPlane, TheLayeredColourIsPrintedOncePerLayerCode) {
    const Bytes rec = test::SyntheticRecord(80, {{kLayeredFlag, {1}}}, LayeredSection());
    FeatureJob j(80, &rec);
    ASSERT_EQ(j.startCode, 0);
    Page page = test::MakePage(40, 6, 700, 31);
    const RasterStreamDecoder dec = j.Print(page, 5);
    EXPECT_EQ(Mismatches(dec, page, 5, 0x40), 0);
}

Bytes DotCountSection(int high) {
    // weights 1 1 1, low 0, high, run 3, gap 2, two sweeps, one colour (0x02) with offsets 0 and 1.
    return Cat({{1, 1, 1}, test::LE32(0), test::LE32(high), LE16(3), LE16(2), LE16(2), {1}, {0x02}, test::LE32(0),
                test::LE32(1)});
}

TEST(DenseSweeps, DensePassesArePrintedInTwoSweeps) {
    const Bytes rec = test::SyntheticRecord(80, {{kLayeredFlag, {1}}, {kDotCountFlag, {1}}},
                                            Cat({LayeredSection(), DotCountSection(40)}));
    for (int density : {100, 2}) {
        SCOPED_TRACE(density);
        FeatureJob j(80, &rec);
        ASSERT_EQ(j.startCode, 0);
        Page page = test::MakePage(40, 6, 700, 32, density);
        if (density < 100) {
            // A light page: one dot every few lines.
            std::fill(page.data.begin(), page.data.end(), 0);
            for (int32_t y = 0; y < page.lines; y += 3)
                for (int k = 0; k < 6; ++k) page.Line(y, k)[(y + k) % 40] = 0x40;
        }
        const RasterStreamDecoder dec = j.Print(page, 0);
        EXPECT_EQ(Mismatches(dec, page, 0, 0x40), 0);
        int zeroFeeds = 0;
        for (int32_t f : dec.feedLog) zeroFeeds += f == 0;
        if (density == 100) EXPECT_GT(zeroFeeds, 3);
        else EXPECT_EQ(zeroFeeds, 0);
    }
    // Without the rule's colour no plane triggers sweeps.
    const Bytes other = test::SyntheticRecord(
        80, {{kLayeredFlag, {1}}, {kDotCountFlag, {1}}},
        Cat({LayeredSection(), {1, 1, 1}, test::LE32(0), test::LE32(40), LE16(3), LE16(2), LE16(2), {1}, {0x77},
             test::LE32(0), test::LE32(1)}));
    FeatureJob j(80, &other);
    ASSERT_EQ(j.startCode, 0);
    Page page = test::MakePage(40, 6, 700, 33, 100);
    const RasterStreamDecoder dec = j.Print(page, 0);
    for (int32_t f : dec.feedLog) EXPECT_NE(f, 0);
}

// Row groups: every row has two codes, the plane's even nozzles print with its own code and the
// odd ones with code | 0x40; together they must give the page once.
Bytes RowGroupSection() {
    Bytes b = LE16(2);
    for (uint8_t c : {0x11, 0x02, 0x04, 0x01, 0x12, 0x00}) {
        b.push_back(c);
        b.push_back(static_cast<uint8_t>(c | 0x40));
    }
    return b;
}

// splitSecond: the second colour of a split plane 1 (0x02), printed in its first group row.
int64_t GroupMismatches(const Bytes& stream, Page& page, uint8_t altCode = 0xFF, uint8_t splitSecond = 0xFF) {
    RasterStreamDecoder dec(720, 720, -1416);
    if (splitSecond != 0xFF) {
        dec.rowOffsets[splitSecond] = 0;
        dec.lineSteps[splitSecond] = 2;
    }
    const uint8_t codes[6] = {0x00, 0x02, 0x01, 0x04, 0x12, 0x11};
    for (int k = 0; k < 6; ++k) {
        const int32_t off = (codes[k] == 0x11 || codes[k] == 0x04 || codes[k] == 0x12) ? -2 : 0;
        dec.rowOffsets[codes[k]] = off;
        dec.rowOffsets[static_cast<uint8_t>(codes[k] | 0x40)] = off + 4;
        dec.lineSteps[codes[k]] = 2;
        dec.lineSteps[static_cast<uint8_t>(codes[k] | 0x40)] = 2;
        if (codes[k] == altCode) {
            // The plane of the per-pass table prints at pitch 1 in the alternate geometry.
            dec.rowOffsets[static_cast<uint8_t>(codes[k] | 0x40)] = off + 1;
            dec.lineStepLines[codes[k]] = 2;
            dec.lineStepLines[static_cast<uint8_t>(codes[k] | 0x40)] = 2;
        }
    }
    std::string error;
    EXPECT_TRUE(dec.Decode(stream.data(), stream.size(), &error)) << error;
    int64_t bad = 0;
    for (int k = 0; k < 6; ++k)
        for (int32_t y = 0; y < page.lines; ++y)
            for (int32_t x = 0; x < page.lineBytes * 4; ++x) {
                uint8_t got = 0, fired = 0;
                for (uint8_t code : {codes[k], static_cast<uint8_t>(codes[k] | 0x40), k == 1 ? splitSecond : uint8_t{0xFF}}) {
                    if (code == 0xFF) continue;
                    uint8_t f = 0;
                    got |= dec.Dot(code, y, x, &f);
                    fired += f;
                }
                const uint8_t want = page.Dot(y, k, x);
                bad += got != want || fired != (want ? 1 : 0);
            }
    return bad;
}

constexpr int kRowGroupFlag = 153;

TEST(RowGroups, SubPassesSplitThePlaneAmongTheGroupCodes) {
    const Bytes rec = test::SyntheticRecord(80, {{kRowGroupFlag, {1}}}, RowGroupSection());
    FeatureJob j(80, &rec);
    ASSERT_EQ(j.startCode, 0);
    EXPECT_EQ(j.job->record->passSpan, 4 * (2 * 180 - 1) + 2 + 1);  // the head span of two rows
    Page page = test::MakePage(40, 6, 700, 34);
    ASSERT_EQ(IRAC_StartPage(j.job, 0, kKeys), 0);
    ASSERT_EQ(test::FeedPage(j.job, page), 0);
    ASSERT_EQ(IRAC_EndPage(j.job), 0);
    EXPECT_EQ(GroupMismatches(j.h.output, page), 0);
}

// Row groups with a layered plane: the layered colour (black) is printed once per layer, each
// layer through the row group of the layer's colour (black's own rows, then the rows of 0x02,
// whose plane is blank here), one sub-pass per group position.
TEST(RowGroups, ALayeredPlanePrintsEachLayerThroughItsRowGroup) {
    const Bytes rec = test::SyntheticRecord(80, {{kRowGroupFlag, {1}}, {kLayeredFlag, {1}}},
                                            Cat({RowGroupSection(), {0x00}, LE16(2), {0x00, 0x02}}));
    FeatureJob j(80, &rec);
    ASSERT_EQ(j.startCode, 0);
    Page page = test::MakePage(40, 6, 700, 36);
    for (int32_t y = 0; y < page.lines; ++y) std::memset(page.Line(y, 1), 0, 40);
    ASSERT_EQ(IRAC_StartPage(j.job, 0, kKeys), 0);
    ASSERT_EQ(test::FeedPage(j.job, page), 0);
    ASSERT_EQ(IRAC_EndPage(j.job), 0);
    Page want = page;
    for (int32_t y = 0; y < page.lines; ++y) std::memcpy(want.Line(y, 1), page.Line(y, 0), 40);
    EXPECT_EQ(GroupMismatches(j.h.output, want), 0);
    // A layer colour without a row of its own cannot be grouped.
    const Bytes bad = test::SyntheticRecord(80, {{kRowGroupFlag, {1}}, {kLayeredFlag, {1}}},
                                            Cat({RowGroupSection(), {0x00}, LE16(2), {0x00, 0x40}}));
    FeatureJob k(80, &bad);
    ASSERT_EQ(k.startCode, 0);
    EXPECT_EQ(IRAC_StartPage(k.job, 0, kKeys), kIracRowGroupColour);
}

TEST(DenseSweeps, RowGroupedPlanesSweepToo) {
    const Bytes rec = test::SyntheticRecord(80, {{kRowGroupFlag, {1}}, {kDotCountFlag, {1}}},
                                            Cat({RowGroupSection(), DotCountSection(40)}));
    FeatureJob j(80, &rec);
    ASSERT_EQ(j.startCode, 0);
    Page page = test::MakePage(40, 6, 700, 35, 100);
    ASSERT_EQ(IRAC_StartPage(j.job, 0, kKeys), 0);
    ASSERT_EQ(test::FeedPage(j.job, page), 0);
    ASSERT_EQ(IRAC_EndPage(j.job), 0);
    EXPECT_EQ(GroupMismatches(j.h.output, page), 0);
    RasterStreamDecoder dec(720, 720, -1416);
    std::string error;
    ASSERT_TRUE(dec.Decode(j.h.output.data(), j.h.output.size(), &error)) << error;
    EXPECT_GT(std::count(dec.feedLog.begin(), dec.feedLog.end(), 0), 3);
}

constexpr int kPerPassFlag = 160;

TEST(PerPassTable, ListedPlanesPrintOncePerCycleInTheAlternateGeometry) {
    const Bytes rec = test::SyntheticRecord(80, {{kRowGroupFlag, {1}}, {kPerPassFlag, {1}}},
                                            Cat({RowGroupSection(), LE16(1), {0x02}}));
    FeatureJob j(80, &rec);
    ASSERT_EQ(j.startCode, 0);
    Page page = test::MakePage(40, 6, 1400, 36);
    ASSERT_EQ(IRAC_StartPage(j.job, 0, kKeys), 0);
    ASSERT_EQ(test::FeedPage(j.job, page), 0);
    ASSERT_EQ(IRAC_EndPage(j.job), 0);
    EXPECT_EQ(GroupMismatches(j.h.output, page, 0x02), 0);
    RasterStreamDecoder dec(720, 720, -1416);
    std::string error;
    ASSERT_TRUE(dec.Decode(j.h.output.data(), j.h.output.size(), &error)) << error;
    // The listed plane (code 0x02) prints in one pass of every four, the others in most passes.
    EXPECT_GT(dec.headersByColour[0x00], 2 * dec.headersByColour[0x02]);
    EXPECT_GT(dec.headersByColour[0x02], 0);
}

// The memory query reports what a job with the feature really allocates at its peak.
// Split plane: the plane of code 0x02 is printed as two sub-passes (0x02 and 0x62) through
// complementary constant masks (item 1: flags 0x20, four mask bytes that keep whole dots).
Bytes SplitRecord() {
    Bytes b = test::SyntheticRecord(80, {{156, {1}}, {141, LE16(2)}},
                                    Cat({LE16(0x20), LE16(4), LE16(0xCC), LE16(0x33), LE16(0xF0), LE16(0x3C),
                                         {0x02, 0x62}, LE16(1)}));
    return b;
}

TEST(SplitPlane, TheTwoSubPassesShareTheDotsOnce) {
    const Bytes rec = SplitRecord();
    FeatureJob j(80, &rec);
    ASSERT_EQ(j.startCode, 0);
    Page page = test::MakePage(40, 6, 900, 38);
    ASSERT_EQ(IRAC_StartPage(j.job, 3, kKeys), 0);
    ASSERT_EQ(test::FeedPage(j.job, page), 0);
    ASSERT_EQ(IRAC_EndPage(j.job), 0);
    RasterStreamDecoder dec(720, 720, -1416);
    dec.rowOffsets = {{0x11, -2}, {0x04, -2}, {0x12, -2}};
    std::string error;
    ASSERT_TRUE(dec.Decode(j.h.output.data(), j.h.output.size(), &error)) << error;
    int64_t bad = 0, first = 0, second = 0;
    for (int32_t y = 0; y < page.lines; ++y)
        for (int32_t x = 0; x < 160; ++x) {
            uint8_t got = 0, fired = 0;
            for (uint8_t code : {0x02, 0x62}) {
                uint8_t f = 0;
                got |= dec.Dot(code, y, 3 + x, &f);
                fired += f;
                if (f) (code == 0x02 ? first : second)++;
            }
            const uint8_t want = page.Dot(y, 1, x);
            if (got != want || fired != (want ? 1 : 0)) {
                if (bad < 5) ADD_FAILURE() << "line " << y << " dot " << x << " want " << int(want) << " got " << int(got) << " fired " << int(fired);
                ++bad;
            }
        }
    EXPECT_EQ(bad, 0);
    EXPECT_GT(first, 1000);
    EXPECT_GT(second, 1000);
    EXPECT_EQ(dec.planes.count(0x62), 1u);
}

// Overcoat without the block map: the plane of the overcoat colour (black here) prints the
// tile pattern of the directory's pattern set wherever its own data has ink.
const uint8_t kTile[8] = {0xFF, 0x00, 0xF0, 0x0F, 0x0F, 0xCC, 0xFF, 0x33};  // 4 x 2 bytes

Bytes DirectoryWithPatternSet() {
    Bytes d = test::ShippedResources().at(256);
    const Bytes count = test::LE32(1);
    std::copy(count.begin(), count.end(), d.begin() + 55);
    const Bytes set = Cat({test::LE32(1), test::LE32(4), test::LE32(2), Bytes(kTile, kTile + 8)});
    d.insert(d.end() - 15, set.begin(), set.end());  // before the three 5-byte entries
    return d;
}

TEST(Overcoat, ThePlanePrintsItsPatternWhereItHasInk) {
    const Bytes rec = test::SyntheticRecord(80, {{162, {1}}}, Cat({{0x00, 0x00}, test::LE32(0)}));
    Harness h;
    h.resources[80] = rec;
    h.resources[256] = DirectoryWithPatternSet();
    IracJobParam jp{80, 3};
    IracSizeParam size{40, 700, 6, 0};
    IracOptionParam options{};
    int16_t head[2];
    IracJob* job = nullptr;
    ASSERT_EQ(IRAC_StartJob(&job, &jp, &size, &options, head, &h.callbacks), 0);
    Page page = test::MakePage(40, 6, 700, 39);
    ASSERT_EQ(IRAC_StartPage(job, 0, kKeys), 0);
    ASSERT_EQ(test::FeedPage(job, page), 0);
    ASSERT_EQ(IRAC_EndPage(job), 0);
    IRAC_EndJob(job);
    EXPECT_EQ(h.liveBlocks, 0);
    RasterStreamDecoder dec(720, 720, -1416);
    // The overcoat plane is planned at the smallest plane offset.
    dec.rowOffsets = {{0x11, -2}, {0x04, -2}, {0x12, -2}, {0x00, -2}};
    std::string error;
    ASSERT_TRUE(dec.Decode(h.output.data(), h.output.size(), &error)) << error;
    Page want = page;
    for (int32_t y = 0; y < page.lines; ++y)
        for (int32_t b = 0; b < 40; ++b) want.Line(y, 0)[b] &= kTile[(y % 2) * 4 + b % 4];
    EXPECT_EQ(Mismatches(dec, want, 0), 0);
}

// The overcoat's block map: a directory whose pattern set has `bands` patterns of 4 x 2 bytes,
// each filled with `fill`.
Bytes DirectoryWithBlockPatterns(int bands, uint8_t fill) {
    Bytes d = test::ShippedResources().at(256);
    const Bytes count = test::LE32(1);
    std::copy(count.begin(), count.end(), d.begin() + 55);
    const Bytes set = Cat({test::LE32(bands), test::LE32(4), test::LE32(2), Bytes(8 * bands, fill)});
    d.insert(d.end() - 15, set.begin(), set.end());
    return d;
}

struct InkRegion {
    int32_t firstLine, endLine, firstByte, endByte;
};

// Plane 0 (the overcoat colour) has dots on every line; the other planes only inside the
// regions, the same bytes on both lines of each 2-line band.
Page OvercoatPage(const std::vector<InkRegion>& regions, uint32_t seed) {
    Page page;
    page.lineBytes = 40;
    page.planes = 6;
    page.lines = 700;
    page.data.assign(static_cast<size_t>(page.lines) * page.planes * page.lineBytes, 0);
    uint32_t x = seed;
    auto next = [&x]() {
        x = x * 1664525u + 1013904223u;
        return static_cast<uint8_t>(x >> 24);
    };
    for (int32_t y = 0; y < page.lines; ++y)
        for (int32_t b = 0; b < page.lineBytes; ++b) page.Line(y, 0)[b] = next() | 0x40;
    for (const InkRegion& r : regions)
        for (int32_t y = r.firstLine; y < r.endLine; y += 2)
            for (int k = 1; k < page.planes; ++k)
                for (int32_t b = r.firstByte; b < r.endByte; ++b) {
                    const uint8_t v = (b % 4 == k % 4) ? (next() | 0x80) : 0;
                    page.Line(y, k)[b] = v;
                    page.Line(y + 1, k)[b] = v;
                }
    return page;
}

TEST(Overcoat, TheBlockMapKeepsThePatternToBlocksWithOtherInk) {
    const std::vector<InkRegion> regions = {{100, 300, 0, 20}, {400, 500, 20, 40}, {610, 612, 8, 12}, {0, 4, 36, 40}};
    Page page = OvercoatPage(regions, 5);
    auto inRegion = [&](int32_t y, int32_t byte) {
        for (const InkRegion& r : regions)
            if (y >= r.firstLine && y < r.endLine && byte >= r.firstByte && byte < r.endByte) return true;
        return false;
    };
    // This head's overcoat passes have one band of nozzles. One pattern: that band is the last
    // one, so blocks without other ink print the plane's own dots and the others its dots
    // under the pattern. Two patterns: the band is not the last one, so blocks without other
    // ink stay blank.
    struct Case {
        int bands;
        uint8_t fill;
        uint8_t inside, outside;  // masks of the plane's dots printed inside and outside the regions
    };
    for (const Case& c : {Case{1, 0x33, 0x33, 0xFF}, Case{2, 0xFF, 0xFF, 0x00}}) {
        SCOPED_TRACE(c.bands);
        const Bytes rec = test::SyntheticRecord(80, {{162, {1}}}, Cat({{0x00, 0x01}, test::LE32(0)}));
        Harness h;
        h.resources[80] = rec;
        h.resources[256] = DirectoryWithBlockPatterns(c.bands, c.fill);
        IracJobParam jp{80, 3};
        IracSizeParam size{40, 700, 6, 0};
        IracOptionParam options{};
        int16_t head[2];
        IracMemoryFigures fig{};
        ASSERT_EQ(IRAC_GetMemorySize(&jp, &size, &options, &fig, &h.callbacks), 0);
        h.peakBytes = 0;
        IracJob* job = nullptr;
        ASSERT_EQ(IRAC_StartJob(&job, &jp, &size, &options, head, &h.callbacks), 0);
        for (int pageNo = 0; pageNo < 2; ++pageNo) {
            SCOPED_TRACE(pageNo);
            h.output.clear();
            ASSERT_EQ(IRAC_StartPage(job, 0, kKeys), 0);
            ASSERT_EQ(test::FeedPage(job, page), 0);
            ASSERT_EQ(IRAC_EndPage(job), 0);
            RasterStreamDecoder dec(720, 720, -1416);
            dec.rowOffsets = {{0x11, -2}, {0x04, -2}, {0x12, -2}, {0x00, -2}};
            std::string error;
            ASSERT_TRUE(dec.Decode(h.output.data(), h.output.size(), &error)) << error;
            const uint8_t codes[6] = {0x00, 0x02, 0x01, 0x04, 0x12, 0x11};
            int64_t bad = 0, inside = 0, outside = 0;
            for (int k = 0; k < 6; ++k)
                for (int32_t y = 0; y < page.lines; ++y)
                    for (int32_t x = 0; x < 160; ++x) {
                        uint8_t want = page.Dot(y, k, x);
                        if (k == 0) {
                            const uint8_t mask = inRegion(y, x / 4) ? c.inside : c.outside;
                            want &= (mask >> (6 - 2 * (x % 4))) & 3;
                            (inRegion(y, x / 4) ? inside : outside) += want != 0;
                        }
                        uint8_t fired = 0;
                        const uint8_t got = dec.Dot(codes[k], y, x, &fired);
                        if (got != want || fired != (want ? 1 : 0)) {
                            if (bad < 5)
                                ADD_FAILURE() << "plane " << k << " line " << y << " dot " << x << ": " << int(got)
                                              << " for " << int(want) << ", fired " << int(fired);
                            ++bad;
                        }
                    }
            EXPECT_EQ(bad, 0);
            EXPECT_GT(inside, 1000);
            if (c.outside) {
                EXPECT_GT(outside, 10000);
            }
        }
        IRAC_EndJob(job);
        EXPECT_EQ(fig.workBytes, h.peakBytes);
        EXPECT_EQ(h.liveBlocks, 0);
    }
}

// Density remap per row (perPageDotTables): every nozzle's mask item goes through the table.
Bytes DensityRecord(int16_t rowOneValue) {
    Bytes values;
    for (int r = 0; r < 6; ++r) {
        const Bytes v = LE16(r == 1 ? rowOneValue : 0);
        values.insert(values.end(), v.begin(), v.end());
    }
    return test::SyntheticRecord(80, {{157, {1}}, {158, LE16(1)}}, values);
}

TEST(DensityRemap, MapsTheMaskItemOfEveryNozzle) {
    Page page = test::MakePage(40, 6, 700, 40);
    FeatureJob plain(80, nullptr);
    plain.Print(page, 0);
    const Bytes same = DensityRecord(0);
    FeatureJob a(80, &same);
    ASSERT_EQ(a.startCode, 0);
    a.Print(page, 0);
    EXPECT_EQ(a.h.output, plain.h.output);
    // Row 1 (code 0x02) mapped to no item: its overlap lines print in full in both passes.
    const Bytes none = DensityRecord(-1);
    FeatureJob b(80, &none);
    ASSERT_EQ(b.startCode, 0);
    const RasterStreamDecoder dec = b.Print(page, 0);
    int twice = 0;
    for (const auto& [line, hits] : dec.planes.at(0x02).hits)
        for (uint8_t n : hits) twice += n == 2;
    EXPECT_GT(twice, 100);
    for (const auto& [line, hits] : dec.planes.at(0x01).hits)
        for (uint8_t n : hits) ASSERT_LE(n, 1);
}

// A split plane with row groups: the second colour's sub-pass follows the split colour's, and
// the group's later codes keep their sub-passes.
TEST(SplitPlane, RowGroupedSplitKeepsTheLaterGroupCodes) {
    Bytes rec = test::SyntheticRecord(80, {{156, {1}}, {141, LE16(2)}, {kRowGroupFlag, {1}}},
                                      Cat({LE16(0x20), LE16(4), LE16(0xCC), LE16(0x33), LE16(0xF0), LE16(0x3C),
                                           RowGroupSection(), {0x02, 0x62}, LE16(1)}));
    FeatureJob j(80, &rec);
    ASSERT_EQ(j.startCode, 0);
    Page page = test::MakePage(40, 6, 900, 42);
    ASSERT_EQ(IRAC_StartPage(j.job, 0, kKeys), 0);
    const uint8_t* codes = j.job->subPassCodes.data() + 1 * j.job->subPassLength;  // plane 1 (0x02)
    ASSERT_EQ(j.job->subPassLength, 3);
    EXPECT_EQ(Bytes(codes, codes + 3), (Bytes{0x02, 0x62, 0x42}));
    const uint8_t* black = j.job->subPassCodes.data();
    EXPECT_EQ(Bytes(black, black + 3), (Bytes{0x00, 0x40, 0xFF}));
    ASSERT_EQ(test::FeedPage(j.job, page), 0);
    ASSERT_EQ(IRAC_EndPage(j.job), 0);
    EXPECT_EQ(GroupMismatches(j.h.output, page, 0xFF, 0x62), 0);
}

TEST(OptionalFeatures, MemoryFiguresMatchTheJob) {
    const std::vector<Bytes> records = {
        test::SyntheticRecord(80, {{kRowGroupFlag, {1}}, {kPerPassFlag, {1}}}, Cat({RowGroupSection(), LE16(1), {0x02}})),
        test::SyntheticRecord(80, {{kLayeredFlag, {1}}, {kDotCountFlag, {1}}}, Cat({LayeredSection(), DotCountSection(40)})),
        test::SyntheticRecord(80, {{kSkewFlag, {1}}}, LE16(720)),
        test::SyntheticRecord(80, {{kFeedFlag, {1}}}, Cat({LE16(1440), LE16(2), LE16(1), LE16(-1)})),
        SplitRecord(),
        DensityRecord(0),
    };
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(i);
        Harness h;
        h.resources[80] = records[i];
        int8_t skew[16] = {3};
        IracJobParam jp{80, 3};
        IracSizeParam size{40, 700, 6, 0};
        IracOptionParam options{};
        options.skewTable = skew;
        IracMemoryFigures fig{};
        ASSERT_EQ(IRAC_GetMemorySize(&jp, &size, &options, &fig, &h.callbacks), 0);
        EXPECT_EQ(h.liveBlocks, 0);
        h.peakBytes = 0;
        IracJob* job = nullptr;
        int16_t head[2];
        ASSERT_EQ(IRAC_StartJob(&job, &jp, &size, &options, head, &h.callbacks), 0);
        for (int pageNo = 0; pageNo < 2; ++pageNo) {
            Page page = test::MakePage(40, 6, 700, 37 + pageNo);
            ASSERT_EQ(IRAC_StartPage(job, 0, kKeys), 0);
            ASSERT_EQ(test::FeedPage(job, page), 0);
            ASSERT_EQ(IRAC_EndPage(job), 0);
        }
        IRAC_EndJob(job);
        EXPECT_EQ(fig.workBytes, h.peakBytes);
        EXPECT_EQ(h.liveBlocks, 0);
    }
}

TEST(OptionalFeatures, CombinationsThisBuildLacksAreRefused) {
    // Paired rows with a feature only the other emissions write (more: paired_rows_test.cpp).
    const Bytes paired = test::SyntheticRecord(80, {{132, {1}}, {162, {1}}}, Cat({{0x00, 0x01}, test::LE32(0)}));
    FeatureJob r(80, &paired);
    EXPECT_EQ(r.startCode, kIracUnsupportedFeature);
    EXPECT_EQ(r.h.liveBlocks, 0);
    // A per-pass plane table without row groups.
    const Bytes perPass = test::SyntheticRecord(80, {{kPerPassFlag, {1}}}, Cat({LE16(1), {0x02}}));
    FeatureJob q(80, &perPass);
    EXPECT_EQ(q.startCode, kIracUnsupportedFeature);
    EXPECT_EQ(q.h.liveBlocks, 0);
    // Monochrome sections are carried: such a record prints (without blank skipping, with
    // the colour plan throughout; sections and their switches: job_test.cpp).
    const Bytes mono = test::SyntheticRecord(
        80, {{152, {1}}}, Cat({{0x01}, test::LE32(10), test::LE32(200), test::LE32(20), LE16(0), LE16(1), {0x00}, LE16(0)}));
    FeatureJob m(80, &mono);
    ASSERT_EQ(m.startCode, 0);
    Page page = test::MakePage(40, 6, 700, 41);
    const RasterStreamDecoder dec = m.Print(page, 0);
    EXPECT_EQ(Mismatches(dec, page, 0), 0);
    EXPECT_EQ(dec.stats.inkSets, 0);
}

}  // namespace
}  // namespace kv::raster

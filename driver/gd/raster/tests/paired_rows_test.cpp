// Paired nozzle rows: four planes matched to row pairs, each pair written with its two codes
// (or one code whose raster lines merge two nozzle lines), the black row carried by another
// pair, the match failure, the memory figures and the line-merge kernels.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "driver/gd/raster/irac.h"
#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/job.h"
#include "driver/gd/raster/paired_rows.h"
#include "driver/gd/raster/stream/raster_stream_decoder.h"
#include "driver/gd/raster/tests/testkit.h"

namespace kv::raster {
namespace {

using test::Bytes;
using test::Harness;
using test::Page;

// The 720 x 720 record: nozzle pitch 4 lines, 180 nozzles, page start -1416, rows 0 to 5 with
// line offsets 2, 0, 2, 0, 2, 0; keys 0..5 map to the codes below.
constexpr int kKey = 80;
constexpr int32_t kPitch = 4;
constexpr int32_t kStart = -1416;
const int16_t kRowOffsets[6] = {2, 0, 2, 0, 2, 0};
const uint8_t kKeys[6] = {0, 1, 2, 3, 4, 5};
const uint8_t kPlaneCodes[6] = {0x00, 0x02, 0x01, 0x04, 0x12, 0x11};
const uint8_t kShippedRows[6] = {0x11, 0x02, 0x04, 0x01, 0x12, 0x00};

Bytes PairedRecord(const uint8_t rows[6], const uint8_t pairs[8], std::vector<std::pair<int, Bytes>> more = {},
                   const Bytes& sections = {}, int key = kKey) {
    more.push_back({132, {1}});
    more.push_back({133, Bytes(pairs, pairs + 8)});
    Bytes b = test::SyntheticRecord(key, more, sections);
    const auto at = std::search(b.begin() + 495, b.end(), std::begin(kShippedRows), std::end(kShippedRows));
    EXPECT_NE(at, b.end());
    std::copy(rows, rows + 6, at);
    return b;
}

struct Case {
    const char* name;
    uint8_t rows[6];
    uint8_t pairs[8];  // per row 0..3
    int32_t left;
};

// What the test expects of the match: the position of each plane, its codes and the black row.
struct Model {
    int plane[4] = {};
    int row[4] = {};
    uint8_t codes[4][2] = {};
    int black = -1, blackSkip = 0, host = -1;
    int32_t off0 = 0, start = 0;

    explicit Model(const Case& c) {
        int n = 0;
        for (int p = 0; p < 6; ++p)
            for (int r = 0; r < 4; ++r)
                if (c.rows[r] == kPlaneCodes[p]) {
                    plane[n] = p;
                    row[n] = r;
                    codes[n][0] = c.pairs[2 * r];
                    codes[n][1] = c.pairs[2 * r + 1];
                    if (kPlaneCodes[p] == 0) black = n;
                    ++n;
                }
        EXPECT_EQ(n, 4);
        if (black >= 0) {
            blackSkip = codes[black][0] == 0;
            if (codes[black][0] != codes[black][1]) host = black == 0 ? 1 : 0;
        }
        // Every pair prints with the first position's nozzle lines.
        int16_t lo = 99;
        for (int i = 0; i < 4; ++i) lo = std::min(lo, kRowOffsets[row[i]]);
        off0 = lo - kRowOffsets[row[0]];
        start = kStart - lo;
    }
    bool Equal(int i) const { return codes[i][0] == codes[i][1]; }
    bool BlackHosted() const { return host >= 0; }
};

// Line class: the two nozzle lines an equal-code raster line merges (L and L + pitch) are of
// different classes. Lines of class 0 carry ink in dots 0..63 only, class 1 in 64..127; the
// black plane, when another pair carries its row, in 128..191. So a merged line can be taken
// apart again.
int Class(int32_t y) { return (((y % (2 * kPitch)) + 2 * kPitch) % (2 * kPitch)) / kPitch; }  // also above the page

Page RegionPage(const Model& m, int32_t lines, uint32_t seed) {
    Page p;
    p.lineBytes = 48;
    p.planes = 6;
    p.lines = lines;
    p.data.assign(static_cast<size_t>(48) * 6 * lines, 0);
    std::mt19937 rng(seed);
    for (int32_t y = 0; y < lines; ++y) {
        if (y % 97 >= 84) continue;
        for (int k = 0; k < 6; ++k) {
            if (rng() % 9 == 0) continue;  // a blank plane now and then
            const bool blackRegion = m.BlackHosted() && k == m.plane[m.black];
            const int region = blackRegion ? 2 : Class(y);
            uint8_t* line = p.Line(y, k);
            const int32_t from = 16 * region + static_cast<int32_t>(rng() % 8);
            const int32_t to = std::min<int32_t>(16 * region + 16, from + 1 + static_cast<int32_t>(rng() % 16));
            for (int32_t x = from; x < to; ++x) {
                const uint32_t r = rng();
                if (r % 100 < 60) line[x] = static_cast<uint8_t>(r >> 8);
                else if (r % 5 == 0) line[x] = 0xFF;
            }
        }
    }
    return p;
}

struct PairedJob {
    Harness h;
    IracJob* job = nullptr;
    int startCode = -1;
    explicit PairedJob(const Bytes& rec, int32_t lineBytes = 48, int planes = 6, int key = kKey, int32_t lines = 700) {
        h.resources[key] = rec;
        IracJobParam jp{key, 3};
        IracSizeParam size{lineBytes, lines, static_cast<int16_t>(planes), 0};
        IracOptionParam options{};
        int16_t head[2];
        startCode = IRAC_StartJob(&job, &jp, &size, &options, head, &h.callbacks);
    }
    ~PairedJob() {
        if (job) IRAC_EndJob(job);
    }
};

// Takes every fired dot of the stream back to the plane line it came from by the merge rules
// and counts the faults: dots fired twice, dots that are not in the page, dots of the four
// planes that were never printed, and codes that no pair has.
int64_t PairedFaults(const Bytes& stream, const Model& m, Page& page, int32_t left) {
    RasterStreamDecoder dec(720, 720, m.start);
    std::map<uint8_t, std::pair<int, int>> written;  // code -> (position, code index)
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < (m.Equal(i) ? 1 : 2); ++j) {
            if (i == m.black && j == m.blackSkip && m.BlackHosted()) continue;
            const uint8_t c = m.codes[i][j];
            written[c] = {i, j};
            dec.rowOffsets[c] = m.off0 + (m.Equal(i) ? 0 : j * kPitch);
            dec.lineStepLines[c] = 2 * kPitch;
        }
    std::string error;
    EXPECT_TRUE(dec.Decode(stream.data(), stream.size(), &error)) << error;
    int64_t faults = 0;
    auto fault = [&](const std::string& what) {
        if (faults++ < 8) ADD_FAILURE() << what;
    };
    std::map<int, std::map<int32_t, std::vector<uint8_t>>> printed;  // plane -> line -> times per dot
    for (const auto& [code, plane] : dec.planes) {
        auto w = written.find(code);
        if (w == written.end()) {
            fault("code " + std::to_string(code) + " printed");
            continue;
        }
        const int i = w->second.first, j = w->second.second;
        for (const auto& [y, hits] : plane.hits) {
            const std::vector<uint8_t>& dots = plane.dots.at(y);
            for (size_t col = 0; col < hits.size(); ++col) {
                if (!hits[col]) continue;
                const int32_t x = static_cast<int32_t>(col) - left;
                const int region = x / 64;
                int p = m.plane[i];
                int32_t line = y;
                if (m.BlackHosted() && i == m.host && (m.Equal(i) || j == m.blackSkip) && region == 2) {
                    p = m.plane[m.black];
                    if (m.Equal(i)) line = y + m.blackSkip * kPitch;
                } else if (m.Equal(i)) {
                    if (region > 1) {
                        fault("dot outside the merged regions");
                        continue;
                    }
                    if (region != Class(y)) line = y + kPitch;
                }
                const std::string where = "code " + std::to_string(code) + " line " + std::to_string(y) + " dot " +
                                          std::to_string(x);
                if (hits[col] > 1) fault(where + " fired twice");
                if (x < 0 || x >= 192 || line < 0 || line >= page.lines) {
                    fault(where + " off the page");
                    continue;
                }
                if (page.Dot(line, p, x) != dots[col]) {
                    fault(where + " is not the dot of plane " + std::to_string(p) + " line " + std::to_string(line));
                    continue;
                }
                auto& times = printed[p][line];
                if (times.empty()) times.assign(192, 0);
                ++times[x];
            }
        }
    }
    for (int i = 0; i < 4; ++i) {
        const int p = m.plane[i];
        for (int32_t y = 0; y < page.lines; ++y)
            for (int32_t x = 0; x < 192; ++x) {
                if (!page.Dot(y, p, x)) continue;
                auto pl = printed[p].find(y);
                const int times = pl == printed[p].end() ? 0 : pl->second[x];
                if (times != 1)
                    fault("plane " + std::to_string(p) + " line " + std::to_string(y) + " dot " + std::to_string(x) +
                          " printed " + std::to_string(times) + " times");
            }
    }
    return faults;
}

const Case kCases[] = {
    // No black row among the four: two pairs of two codes, two of one code.
    {"two codes and one code", {0x11, 0x02, 0x04, 0x01, 0x12, 0x00}, {0x21, 0x31, 0x22, 0x22, 0x24, 0x34, 0x25, 0x25}, 0},
    {"a left offset inside a byte", {0x11, 0x02, 0x04, 0x01, 0x12, 0x00}, {0x21, 0x31, 0x22, 0x22, 0x24, 0x34, 0x25, 0x25}, 5},
    // Black (first code 0): its second row is carried by the next pair, of one code (a
    // three-line merge) or of two codes.
    {"black carried by a one-code pair", {0x00, 0x02, 0x04, 0x01, 0x12, 0x11}, {0x00, 0x30, 0x22, 0x22, 0x24, 0x34, 0x25, 0x35}, 0},
    {"black carried by a two-code pair", {0x00, 0x02, 0x04, 0x01, 0x12, 0x11}, {0x00, 0x30, 0x22, 0x32, 0x24, 0x24, 0x25, 0x35}, 3},
    // Black with the 0 second: its first row is carried.
    {"black first row carried", {0x04, 0x02, 0x00, 0x01, 0x12, 0x11}, {0x24, 0x34, 0x22, 0x22, 0x30, 0x00, 0x25, 0x35}, 0},
    // Black pair of one code prints all of its own lines.
    {"black of one code", {0x00, 0x02, 0x04, 0x01, 0x12, 0x11}, {0x00, 0x00, 0x22, 0x32, 0x24, 0x24, 0x25, 0x35}, 0},
};

TEST(PairedRows, EveryDotOfTheFourPlanesPrintsOnceInTheMergedRows) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const Model m(c);
        const Bytes rec = PairedRecord(c.rows, c.pairs);
        PairedJob j(rec);
        ASSERT_EQ(j.startCode, 0);
        for (int pageNo = 0; pageNo < 2; ++pageNo) {
            j.h.output.clear();
            Page page = RegionPage(m, 700, 50 + pageNo);
            ASSERT_EQ(IRAC_StartPage(j.job, c.left, kKeys), 0);
            EXPECT_EQ(j.job->paired.black, m.black);
            EXPECT_EQ(j.job->paired.host, m.host);
            ASSERT_EQ(test::FeedPage(j.job, page), 0);
            ASSERT_EQ(IRAC_EndPage(j.job), 0);
            EXPECT_EQ(PairedFaults(j.h.output, m, page, c.left), 0);
            // Every raster header announces half the nozzles.
            RasterStreamDecoder dec(720, 720, m.start);
            std::string error;
            ASSERT_TRUE(dec.Decode(j.h.output.data(), j.h.output.size(), &error));
            EXPECT_EQ(dec.stats.rasterLines, 90 * dec.stats.headers);
        }
    }
}

TEST(PairedRows, BlankStretchRestartsKeepEveryDotOnce) {
    // Blank skipping over the window 0..100, restarting with the page-start template, a ring
    // of 2000 lines; the page has a blank gap from line 400 to 2200.
    const int variant3 = 64 + 3 * 11, templateIndex3 = 433 + 3 * 8;
    const std::vector<std::pair<int, Bytes>> skip = {{variant3, {1}},
                                                     {119, test::LE32(0)},
                                                     {123, test::LE32(100)},
                                                     {variant3 + 3, test::LE32(2000)},
                                                     {templateIndex3 + 4, test::LE16(0)}};
    for (const Case& c : {kCases[0], kCases[3]}) {
        SCOPED_TRACE(c.name);
        const Model m(c);
        const Bytes rec = PairedRecord(c.rows, c.pairs, skip);
        PairedJob j(rec, 48, 6, kKey, 3000);
        ASSERT_EQ(j.startCode, 0);
        Page page = RegionPage(m, 3000, 80);
        std::fill(page.data.begin() + 400 * 6 * 48, page.data.begin() + 2200 * 6 * 48, 0);
        ASSERT_EQ(IRAC_StartPage(j.job, c.left, kKeys), 0);
        ASSERT_EQ(test::FeedPage(j.job, page), 0);
        ASSERT_EQ(IRAC_EndPage(j.job), 0);
        EXPECT_GE(j.job->blank.restarts, 1);
        EXPECT_EQ(PairedFaults(j.h.output, m, page, c.left), 0);
    }
}

TEST(PairedRows, OnlyTheMatchedPlanesAreStoredAndPlanned) {
    const Case& c = kCases[0];
    const Bytes rec = PairedRecord(c.rows, c.pairs);
    PairedJob j(rec);
    ASSERT_EQ(j.startCode, 0);
    ASSERT_EQ(IRAC_StartPage(j.job, 0, kKeys), 0);
    // Planes 1 (0x02), 2 (0x01), 3 (0x04) and 5 (0x11); 0 (0x00) and 4 (0x12) have no row.
    EXPECT_EQ(j.job->paired.planeBits, 0x2E);
    EXPECT_EQ(j.job->ring.planeSelectMask, 0x2E);
    EXPECT_EQ(j.job->ps().planeCount, 4);
    const int8_t want[4] = {1, 2, 3, 5};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(j.job->paired.inputPlane[i], want[i]);
    EXPECT_EQ(j.job->paired.pair[1][0], 0x25);  // plane 2 (0x01) took row 3's pair
    EXPECT_EQ(IRAC_EndPage(j.job), 0);
}

TEST(PairedRows, PlanesThatDoNotMatchFourRowsFailThePage) {
    const Case& c = kCases[0];
    const Bytes rec = PairedRecord(c.rows, c.pairs);
    struct Bad {
        int planes;
        uint8_t keys[6];
    };
    const Bad bad[] = {
        {6, {0, 0, 0, 0, 0, 0}},  // no plane has a paired row
        {6, {1, 1, 2, 3, 5, 4}},  // 0x02 twice: the second has no row left
        {3, {1, 2, 3}},           // three planes
        {6, {1, 2, 3, 4, 0, 4}},  // 0x11 missing
    };
    for (const Bad& b : bad) {
        PairedJob j(rec, 48, b.planes);
        ASSERT_EQ(j.startCode, 0);
        EXPECT_EQ(IRAC_StartPage(j.job, 0, b.keys), kIracPairedRowsMismatch);
        EXPECT_EQ(j.h.output.size(), 0u);
        IRAC_EndJob(j.job);
        j.job = nullptr;
        EXPECT_EQ(j.h.liveBlocks, 0);
    }
}

TEST(PairedRows, MemoryFiguresMatchTheJobAndHalveTheOutput) {
    const Case& c = kCases[2];
    const Bytes rec = PairedRecord(c.rows, c.pairs);
    Harness h;
    h.resources[kKey] = rec;
    IracJobParam jp{kKey, 3};
    IracSizeParam size{400, 700, 6, 0};
    IracOptionParam options{};
    IracMemoryFigures fig{};
    ASSERT_EQ(IRAC_GetMemorySize(&jp, &size, &options, &fig, &h.callbacks), 0);
    EXPECT_EQ(h.liveBlocks, 0);
    // 6 planes x (90 raster lines x (406 + 4) bytes + 19) + 65547, down to a multiple of 65536.
    EXPECT_EQ(fig.outputBytes, 262144);
    h.peakBytes = 0;
    IracJob* job = nullptr;
    int16_t head[2];
    ASSERT_EQ(IRAC_StartJob(&job, &jp, &size, &options, head, &h.callbacks), 0);
    for (int pageNo = 0; pageNo < 2; ++pageNo) {
        Page page = test::MakePage(400, 6, 700, 60 + pageNo);
        ASSERT_EQ(IRAC_StartPage(job, 0, kKeys), 0);
        ASSERT_EQ(test::FeedPage(job, page), 0);
        ASSERT_EQ(IRAC_EndPage(job), 0);
    }
    IRAC_EndJob(job);
    EXPECT_EQ(fig.workBytes, h.peakBytes);
    EXPECT_EQ(h.liveBlocks, 0);
}

TEST(PairedRows, AFailingAllocationLeaksNothing) {
    const Case& c = kCases[2];
    const Bytes rec = PairedRecord(c.rows, c.pairs);
    const Model m(c);
    for (int n = 0;; ++n) {
        SCOPED_TRACE(n);
        Harness h;
        h.resources[kKey] = rec;
        h.failAllocationAt = n;
        IracJobParam jp{kKey, 3};
        IracSizeParam size{48, 300, 6, 0};
        IracOptionParam options{};
        int16_t head[2];
        IracJob* job = nullptr;
        const int rc = IRAC_StartJob(&job, &jp, &size, &options, head, &h.callbacks);
        if (rc == 0) {
            Page page = RegionPage(m, 300, 70);
            if (IRAC_StartPage(job, 0, kKeys) == 0) {
                test::FeedPage(job, page);
                IRAC_EndPage(job);
            }
            IRAC_EndJob(job);
        }
        EXPECT_EQ(h.liveBlocks, 0);
        if (h.allocations <= n) {
            EXPECT_EQ(rc, 0);
            break;
        }
        EXPECT_TRUE(rc != 0 || job != nullptr);
    }
}

TEST(PairedRows, RecordsThePairedEmissionCannotPrintAreRefused) {
    const Case& c = kCases[0];
    struct Refused {
        const char* what;
        int key;
        std::vector<std::pair<int, Bytes>> patches;
        Bytes sections;
    };
    const Refused refused[] = {
        {"two column phases of 1440-dpi data", 112, {}, {}},
        {"head skew", kKey, {{163, {1}}}, test::LE16(720)},
        {"row groups", kKey, {{153, {1}}}, Bytes{0x01, 0x00, 0x11, 0x02, 0x04, 0x01, 0x12, 0x00}},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.what);
        const Bytes rec = PairedRecord(c.rows, c.pairs, r.patches, r.sections, r.key);
        PairedJob j(rec, 48, 6, r.key);
        EXPECT_EQ(j.startCode, kIracUnsupportedFeature);
        EXPECT_EQ(j.h.liveBlocks, 0);
    }
}

TEST(PairedRows, MergeKernelsOrTheSourcesThroughTheShiftTable) {
    uint16_t identity[256], shifted[256];
    for (int k = 0; k < 256; ++k) {
        identity[k] = static_cast<uint16_t>(k << 8);
        shifted[k] = static_cast<uint16_t>(k << 6);  // two bits to the right
    }
    const uint8_t a[4] = {0xC0, 0x00, 0x0F, 0x99}, b[4] = {0x03, 0x30, 0x0F, 0x00}, d[4] = {0x00, 0x00, 0xF0, 0x42};
    const uint8_t* one[1] = {a};
    const uint8_t* two[2] = {a, b};
    const uint8_t* three[3] = {a, b, d};
    IracMaskContext mc;
    mc.shiftTables = identity;
    uint8_t out[8];
    std::fill(std::begin(out), std::end(out), 0xAA);
    IracMergeLines1(one, 1, 3, mc, out);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{0x00, 0x0F, 0x99, 0x00, 0xAA}));
    IracMergeLines2(two, 0, 4, mc, out);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{0xC3, 0x30, 0x0F, 0x99, 0x00}));
    IracMergeLines3(three, 0, 4, mc, out);
    EXPECT_EQ(Bytes(out, out + 5), (Bytes{0xC3, 0x30, 0xFF, 0xDB, 0x00}));
    mc.shiftTables = shifted;
    IracMergeLines2(two, 0, 2, mc, out);
    EXPECT_EQ(Bytes(out, out + 3), (Bytes{0x30, 0xCC, 0x00}));
    std::fill(std::begin(out), std::end(out), 0xAA);
    IracMergeLines3(three, 0, 0, mc, out);
    EXPECT_EQ(out[0], 0x00);
    EXPECT_EQ(out[1], 0xAA);
}

}  // namespace
}  // namespace kv::raster

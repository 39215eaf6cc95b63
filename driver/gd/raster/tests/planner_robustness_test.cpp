// The planner's bottom, reference and transition phases on hand-made templates: every page
// height plans, every pass assigns, and every printing nozzle lies on a line of the page. (No
// shipped record has these phases; this runs their code under the sanitizers.)
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "driver/gd/raster/irac.h"
#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/mode_record.h"
#include "driver/gd/raster/pass_plan.h"
#include "driver/gd/raster/stream/raster_stream_decoder.h"
#include "driver/gd/raster/tests/testkit.h"

namespace kv::raster {
namespace {

using test::Bytes;
using test::LE16;
using test::LE32;

struct Group {
    int kind;
    int32_t first, last;
    std::vector<int16_t> feeds;
    std::vector<std::pair<int16_t, int16_t>> ranges;
    std::vector<int16_t> phases{1};
    std::vector<int16_t> tags{0};
    bool mask = false;
};

void Put(Bytes& b, const Bytes& v) { b.insert(b.end(), v.begin(), v.end()); }

Bytes TemplateBytes(int16_t pitch, int16_t lineOffset, const std::vector<Group>& groups,
                    const std::vector<std::vector<int16_t>>& bRows, const std::vector<std::vector<int16_t>>& cRows) {
    Bytes b;
    Put(b, LE16(pitch));
    Put(b, LE16(lineOffset));
    Put(b, LE32(static_cast<int>(groups.size())));
    Put(b, LE16(0));
    b.push_back(1);  // small field 1
    b.push_back(1);  // reportable
    Put(b, LE16(0));
    Put(b, LE16(static_cast<int>(bRows.size())));
    Put(b, LE16(static_cast<int>(cRows.size())));
    for (const Group& g : groups) {
        Put(b, LE16(g.kind));
        Put(b, LE32(g.first));
        Put(b, LE32(g.last));
        Put(b, LE16(static_cast<int>(g.feeds.size())));
        Put(b, LE16(static_cast<int>(g.phases.size())));
        Put(b, LE16(static_cast<int>(g.tags.size())));
        Put(b, LE16(g.mask ? 1 : 0));
        Put(b, LE16(0));
        Put(b, LE16(0));
        Put(b, LE16(0));
        int sum = 0;
        for (int16_t f : g.feeds) sum += f;
        Put(b, LE16(sum));
        for (int16_t f : g.feeds) Put(b, LE16(f));
        for (const auto& r : g.ranges) {
            Put(b, LE16(r.first));
            Put(b, LE16(r.second));
        }
        for (int16_t p : g.phases) Put(b, LE16(p));
        for (int16_t t : g.tags) Put(b, LE16(t));
        if (g.mask)
            for (size_t i = 0; i < g.feeds.size(); ++i) Put(b, LE16(0));
    }
    for (int col = 0; col < 4; ++col)
        for (const auto& row : bRows) Put(b, LE16(row[col]));
    for (int col = 0; col < 3; ++col)
        for (const auto& row : cRows) Put(b, LE16(row[col]));
    return b;
}

// The 720 x 720 record with its template replaced; with `shareMasks` its dot-mask item also
// carries the complementary byte masks that lines shared between two share tags print
// through (the shipped item has none: such a line would be printed in full twice).
Bytes RecordWithTemplate(const Bytes& templ, bool shareMasks = false) {
    const Bytes shipped = test::ShippedResources().at(80);
    Bytes b(shipped.begin(), shipped.begin() + 593);  // up to the template sizes
    if (shareMasks) {
        b[495] |= 0x20;  // the mask item's flags: its levels are byte masks as well
        const int levels = b[497] | (b[498] << 8);
        for (int j = 0; j < levels; ++j) {  // whole dots: 0x33 takes dots 1 and 3 of a byte
            b[499 + 2 * j] = 0x33;
            b[500 + 2 * j] = 0;
        }
    }
    Put(b, LE32(static_cast<int>(templ.size())));
    Put(b, templ);
    return b;
}

// A print-mode record loaded through the callbacks, with a pass state bound to it.
struct LoadedRecord {
    test::Harness h;
    CbMemory mem;
    IracModeRecord* rec = nullptr;
    IracOptionParam options{};
    CbArray<IracPassState> state;

    explicit LoadedRecord(const Bytes& record) {
        h.resources[80] = record;
        mem.callbacks = &h.callbacks;
        IracJobParam jp{80, 3};
        EXPECT_EQ(IracLoadModeRecord(&mem, jp, &rec), 0);
        if (!rec || !state.Allocate(&mem, 1)) return;
        IracPassState& st = state[0];
        st.options = &options;
        st.mem = &mem;
        st.summary = &rec->summary;
        st.record = rec;
    }
    ~LoadedRecord() { Release(); }
    LoadedRecord(const LoadedRecord&) = delete;
    LoadedRecord& operator=(const LoadedRecord&) = delete;
    bool ok() const { return rec && !state.empty(); }
    IracPassState& ps() { return state[0]; }
    void Release() {
        state.Reset();
        if (rec) IracFreeModeRecord(&mem, rec);
        rec = nullptr;
    }
};

void PlanEverything(const Bytes& record) {
    LoadedRecord loaded(record);
    ASSERT_TRUE(loaded.ok());
    IracPassState& ps = loaded.ps();
    const uint8_t colours[2] = {0x02, 0x11};
    int planned = 0, bottomPasses = 0, transitionPasses = 0;
    std::vector<int32_t> heights;
    for (int32_t G = 150; G < 5000; G += 97) heights.push_back(G);
    for (int32_t G : heights) {
        SCOPED_TRACE(G);
        int32_t start = 0, first = 0;
        int16_t special = -1;
        ASSERT_EQ(IracStartPassState(&ps, G, 2, colours, 0xFFFF, &start, &special), 0);
        const int rc = IracPlanPasses(&ps, &first);
        if (rc) {
            EXPECT_TRUE(rc == 244 || rc == 246) << rc;  // refused as unplannable, never a crash
            IracEndPassState(&ps);
            continue;
        }
        const IracPassPlan& plan = ps.plan;
        ++planned;
        bottomPasses += plan.bottomPassCount;
        transitionPasses += plan.transitionPassCount;
        const int total = plan.topPassCount + plan.bodyPassCount + plan.transitionPassCount + plan.bottomPassCount;
        EXPECT_GT(total, 0);
        for (int p = 0; p < total; ++p) {
            ps.passCounter = p;
            for (int plane = 0; plane < 2; ++plane) {
                IracPassNozzles* nz = nullptr;
                int32_t count = 0, pitch = 0;
                ASSERT_EQ(IracGetPlanePass(&ps, plane, &nz, &count, &pitch), 0) << p;
                for (int k = 0; k < count; ++k) {
                    const int s = nz->states[k];
                    if (!s) continue;
                    EXPECT_TRUE(s <= 3 || (s >= 5 && s <= 7)) << s;
                    const int32_t line = nz->topLine + k * pitch;
                    EXPECT_GE(line, 0);
                    EXPECT_LT(line, G);
                }
            }
        }
        int16_t facts = 0;
        (void)facts;
        int32_t value = 0;
        (void)IracGetPassValue(&ps, &value);
        (void)IracGetPassValue2(&ps, &value);
        IracEndPassState(&ps);
    }
    EXPECT_GE(planned, static_cast<int>(heights.size()) / 2);
    EXPECT_GT(bottomPasses + transitionPasses, 0);
    int64_t bytes = 0;
    EXPECT_EQ(IracCalcPassMemory(&ps, 1500, 2, &bytes), 0);
    EXPECT_GT(bytes, 0);
    loaded.Release();
    EXPECT_EQ(loaded.h.liveBlocks, 0);
}

const Group kTop{0, 0, 15, {5, 5, 5, 5}, {{0, 78}, {0, 112}, {0, 146}, {0, 180}}};

TEST(PlannerPhases, BottomAndReferencePasses) {
    const std::vector<Group> groups = {
        kTop,
        {1, 160, -300, {141}, {{38, 143}}},
        {3, 160, -300, {141}, {{2, 38}}, {1}, {0}, true},
        {4, 160, -300, {141}, {{143, 179}}, {1}, {0}, true},
        {5, 160, 0, {141}, {{38, 143}}},
        {2, -500, 0, {20, 20, 20, 20}, {{0, 180}, {0, 180}, {0, 180}, {0, 180}}},
    };
    ASSERT_NO_FATAL_FAILURE(PlanEverything(RecordWithTemplate(TemplateBytes(4, 12, groups, {{141, 0, 0, 0}, {141, 1, 2, 1}}, {}))));
}

// Group lines and page lengths beyond any page are refused as unplannable, not summed past
// 32 bits; the same template plans at the largest length it accepts.
TEST(PlannerPhases, LinesBeyondAnyPageAreRefused) {
    const uint8_t colours[2] = {0x02, 0x11};
    auto plan = [&](int32_t bottomFirst, int32_t bodyLast, int32_t G) {
        const std::vector<Group> groups = {
            kTop,
            {1, 160, bodyLast, {141}, {{38, 143}}},
            {3, 160, -300, {141}, {{2, 38}}, {1}, {0}, true},
            {4, 160, -300, {141}, {{143, 179}}, {1}, {0}, true},
            {5, 160, 0, {141}, {{38, 143}}},
            {2, bottomFirst, 0, {20, 20, 20, 20}, {{0, 180}, {0, 180}, {0, 180}, {0, 180}}},
        };
        LoadedRecord loaded(RecordWithTemplate(TemplateBytes(4, 12, groups, {{141, 0, 0, 0}, {141, 1, 2, 1}}, {})));
        EXPECT_TRUE(loaded.ok());
        if (!loaded.ok()) return -1;
        IracPassState& ps = loaded.ps();
        int32_t start = 0, first = 0;
        int16_t special = -1;
        EXPECT_EQ(IracStartPassState(&ps, G, 2, colours, 0xFFFF, &start, &special), 0);
        const int rc = IracPlanPasses(&ps, &first);
        IracEndPassState(&ps);
        return rc;
    };
    EXPECT_EQ(plan(-500, -300, 2000), 0);
    EXPECT_EQ(plan(INT32_MIN + 45, -300, 2000), kIracTemplateUnplannable);
    EXPECT_EQ(plan(-500, INT32_MAX, 2000), kIracTemplateUnplannable);
    EXPECT_EQ(plan(-(1 << 28) - 1, -300, 2000), kIracTemplateUnplannable);
    EXPECT_EQ(plan(-500, -300, (1 << 28) + 1), kIracTemplateUnplannable);
    EXPECT_EQ(plan(-500, -300, INT32_MAX), kIracTemplateUnplannable);
}

// A cycle whose feeds add up beyond 16 bits is refused, also when the sum would wrap to a
// small forward feed (the walk would go backwards for ever).
TEST(PlannerPhases, CycleFeedsBeyondSixteenBitsAreRefused) {
    const uint8_t colours[2] = {0x02, 0x11};
    for (const std::vector<int16_t>& feeds : {std::vector<int16_t>{-30000, -30000, -5535}, {30000, 30000, 5537}}) {
        const std::vector<Group> groups = {
            kTop,
            {1, 160, -300, feeds, {{38, 143}, {38, 143}, {38, 143}}},
            {5, 160, 0, {141}, {{38, 143}}},
            {2, -500, 0, {20, 20, 20, 20}, {{0, 180}, {0, 180}, {0, 180}, {0, 180}}},
        };
        LoadedRecord loaded(RecordWithTemplate(TemplateBytes(4, 12, groups, {{141, 0, 0, 0}, {141, 1, 2, 1}}, {})));
        ASSERT_TRUE(loaded.ok());
        IracPassState& ps = loaded.ps();
        int32_t start = 0, first = 0;
        int16_t special = -1;
        ASSERT_EQ(IracStartPassState(&ps, 2000, 2, colours, 0xFFFF, &start, &special), 0);
        EXPECT_EQ(IracPlanPasses(&ps, &first), kIracTemplateUnplannable) << feeds[0];
        IracEndPassState(&ps);
    }
}

// The 720 x 720 record with row groups (two rows per colour), with the per-pass plane table
// for colour 0x02 when `perPass`, and its template replaced.
Bytes GroupedRecordWithTemplate(const Bytes& templ, bool perPass) {
    Bytes sections = LE16(2);
    for (uint8_t c : {0x11, 0x02, 0x04, 0x01, 0x12, 0x00}) {
        sections.push_back(c);
        sections.push_back(static_cast<uint8_t>(c | 0x40));
    }
    std::vector<std::pair<int, Bytes>> patches = {{153, {1}}};
    if (perPass) {
        Put(sections, Bytes{0x01, 0x00, 0x02});
        patches.push_back({160, {1}});
    }
    Bytes rec = test::SyntheticRecord(80, patches, sections);
    rec.resize(593 + sections.size());  // up to the template sizes
    Put(rec, LE32(static_cast<int>(templ.size())));
    Put(rec, templ);
    return rec;
}

// The per-pass plane table with bottom passes: plane 0 (0x02, listed) is planned in the
// alternate geometry, whose bottom table gives only every fourth pass (the cycle length)
// nozzles; a whole page prints through a job.
TEST(PlannerPhases, BottomPassesInTheAlternateGeometry) {
    const std::vector<Group> groups = {
        kTop,
        {1, 160, -300, {141}, {{38, 143}}},
        {3, 160, -300, {141}, {{2, 38}}, {1}, {0}, true},
        {4, 160, -300, {141}, {{143, 179}}, {1}, {0}, true},
        {5, 160, 0, {141}, {{38, 143}}},
        {2, -500, 0, {20, 20, 20, 20}, {{0, 180}, {0, 180}, {0, 180}, {0, 180}}},
    };
    const Bytes templ = TemplateBytes(4, 12, groups, {{141, 0, 0, 0}, {141, 1, 2, 1}}, {});
    const Bytes record = GroupedRecordWithTemplate(templ, true);
    ASSERT_NO_FATAL_FAILURE(PlanEverything(record));

    LoadedRecord loaded(record);
    ASSERT_TRUE(loaded.ok());
    IracPassState& ps = loaded.ps();
    const IracModeRecord* rec = loaded.rec;
    const uint8_t colours[2] = {0x02, 0x11};
    const int32_t F = rec->passCycleLength;
    ASSERT_GT(F, 1);
    int altBottomPrinting = 0;
    for (int32_t G = 1400; G < 1400 + 4 * 141; G += 23) {
        SCOPED_TRACE(G);
        int32_t start = 0, first = 0;
        int16_t special = -1;
        ASSERT_EQ(IracStartPassState(&ps, G, 2, colours, 0xFFFF, &start, &special), 0);
        ASSERT_EQ(IracPlanPasses(&ps, &first), 0);
        const IracPassPlan& plan = ps.plan;
        ASSERT_GT(plan.bottomPassCount, 0);
        ASSERT_TRUE(plan.altSet.present);
        const int32_t firstBottom = plan.topPassCount + plan.bodyPassCount;
        for (int32_t p = firstBottom; p < firstBottom + plan.bottomPassCount; ++p) {
            ps.passCounter = p;
            IracPassNozzles* nz = nullptr;
            int32_t count = 0, pitch = 0;
            ASSERT_EQ(IracGetPlanePass(&ps, 0, &nz, &count, &pitch), 0);
            EXPECT_EQ(pitch, 1);
            int on = 0;
            for (int32_t k = 0; k < count; ++k) on += nz->states[k] != 0;
            if ((p - plan.topPassCount) % F != 0) {
                EXPECT_EQ(on, 0) << p;
            }
            altBottomPrinting += on > 0;
            // The other plane keeps the main geometry.
            ASSERT_EQ(IracGetPlanePass(&ps, 1, &nz, &count, &pitch), 0);
            EXPECT_EQ(pitch, 4);
        }
        IracEndPassState(&ps);
    }
    EXPECT_GT(altBottomPrinting, 0);
    loaded.Release();
    EXPECT_EQ(loaded.h.liveBlocks, 0);

    // Through a job (such records were refused before the alternate bottom table).
    test::Harness& h = loaded.h;
    IracJobParam jp{80, 3};
    IracOptionParam options{};
    IracJob* job = nullptr;
    IracSizeParam size{40, 1420, 6, 0};
    int16_t head[2];
    IracMemoryFigures fig{};
    ASSERT_EQ(IRAC_GetMemorySize(&jp, &size, &options, &fig, &h.callbacks), 0);
    h.peakBytes = 0;
    ASSERT_EQ(IRAC_StartJob(&job, &jp, &size, &options, head, &h.callbacks), 0);
    const uint8_t keys[6] = {0, 1, 2, 3, 4, 5};
    test::Page page = test::MakePage(40, 6, 1400, 44);
    EXPECT_EQ(IRAC_StartPage(job, 0, keys), 0);
    EXPECT_EQ(test::FeedPage(job, page), 0);
    EXPECT_EQ(IRAC_EndPage(job), 0);
    IRAC_EndJob(job);
    EXPECT_EQ(fig.workBytes, h.peakBytes);
    EXPECT_EQ(h.liveBlocks, 0);
    RasterStreamDecoder dec(720, 720, -1416);
    std::string error;
    EXPECT_TRUE(dec.Decode(h.output.data(), h.output.size(), &error)) << error;
}

// A bottom phase meant to finish the body pattern: the reference group continues the body
// with one range per pass that holds the body's full and upper-overlap nozzles (so the
// reference passes tile the lines below the body exactly once), the bottom passes start
// above the first reference line of every residue of the pitch, and their feed steps through
// all four residues. The bottom-alignment table keeps the bottom passes on the body grid in
// its first segment and fixes them to the page end (stretching) in its second.
std::vector<Group> FinishingBottomTemplate(bool bottomListedFirst) {
    const Group bottom{2, -500, 0, {21, 21, 21, 21}, {{0, 180}, {0, 180}, {0, 180}, {0, 180}}};
    std::vector<Group> groups = {
        kTop,
        {1, 160, -300, {141}, {{38, 143}}},
        {3, 160, -300, {141}, {{2, 38}}, {1}, {0}, true},
        {4, 160, -300, {141}, {{143, 179}}, {1}, {0}, true},
        {5, 160, 0, {141}, {{2, 143}}},
    };
    groups.insert(bottomListedFirst ? groups.begin() + 2 : groups.end(), bottom);
    return groups;
}
const std::vector<std::vector<int16_t>> kFinishingAlignment = {{141, 0, 0, 0}, {141, 1, 2, 1}};

// Pages (of those listed) on which some line is not printed exactly once: by one nozzle that
// prints every dot, by two nozzles of two passes through the two masks of the same mask item
// and row, or by two nozzles of two passes that share the line through the two sides of the
// share masks (state 6 the first, 7 the second, 5 the side its share tag picks: with column
// phase 1, tag 1 the first and tag 0 the second). `out` tells the first bad line of the first bad page.
int BadPages(const Bytes& record, const std::vector<int32_t>& heights, std::string* out) {
    LoadedRecord loaded(record);
    if (!loaded.ok()) return -1;
    IracPassState& ps = loaded.ps();
    const uint8_t colours[1] = {0x02};
    int bad = 0;
    struct Hit {
        int state, row, item, pass, tag;
    };
    for (int32_t G : heights) {
        int32_t start = 0, first = 0;
        int16_t special = -1;
        EXPECT_EQ(IracStartPassState(&ps, G, 1, colours, 0xFFFF, &start, &special), 0);
        if (IracPlanPasses(&ps, &first) != 0) {
            ++bad;
            IracEndPassState(&ps);
            continue;
        }
        const IracPassPlan& plan = ps.plan;
        EXPECT_GT(plan.bottomPassCount, 0) << G;
        std::vector<std::vector<Hit>> hits(G);
        const int total = plan.topPassCount + plan.bodyPassCount + plan.transitionPassCount + plan.bottomPassCount;
        for (int p = 0; p < total; ++p) {
            ps.passCounter = p;
            IracPassNozzles* nz = nullptr;
            int32_t count = 0, pitch = 0;
            EXPECT_EQ(IracGetPlanePass(&ps, 0, &nz, &count, &pitch), 0);
            for (int k = 0; k < count; ++k) {
                const int32_t line = nz->topLine + k * pitch;
                if (nz->states[k] && line >= 0 && line < G)
                    hits[line].push_back({nz->states[k], nz->maskRows[k], nz->maskItems[k], p, nz->shareTag});
            }
        }
        for (int32_t y = 0; y < G; ++y) {
            const std::vector<Hit>& v = hits[y];
            const bool once = v.size() == 1 && v[0].state == 1;
            const bool two = v.size() == 2 && v[0].pass != v[1].pass;
            const bool masked = two && v[0].item == v[1].item && v[0].row == v[1].row &&
                                ((v[0].state == 2 && v[1].state == 3) || (v[0].state == 3 && v[1].state == 2));
            // Shared lines: states 5 (the mask side follows from share tag and column phase), 6
            // (first side) and 7 (second side); the two nozzles take opposite sides. (Their mask
            // rows are not compared: a nozzle in state 5 keeps the row of its own range, so the
            // records here give the share masks the same bytes on every row.)
            auto side = [](const Hit& x) { return x.state == 6 ? 0 : x.state == 7 ? 1 : x.state == 5 ? (x.tag == 1 ? 0 : 1) : -1; };
            const bool shared = two && side(v[0]) >= 0 && side(v[1]) >= 0 && side(v[0]) != side(v[1]);
            if (once || masked || shared) continue;
            if (bad == 0 && out) {
                *out = "page " + std::to_string(G) + " line " + std::to_string(y) + ":";
                for (const Hit& x : v) *out += " pass " + std::to_string(x.pass) + " state " + std::to_string(x.state);
            }
            ++bad;
            break;
        }
        IracEndPassState(&ps);
    }
    return bad;
}

// Every line of every page is printed exactly once, whichever of the bottom and lower-overlap
// groups the template lists first (the bottom pass is placed before its lines of the body's
// lower-overlap ranges are masked).
TEST(PlannerPhases, BottomPhaseFinishesEveryLineOnce) {
    std::vector<int32_t> heights;
    for (int32_t G = 1000; G <= 5000; G += 13) heights.push_back(G);
    // The page ends at both edges of both segments of the alignment table.
    for (int32_t q = 2; q < 16; ++q)
        for (int32_t edge : {0, 140, 141, 281}) heights.push_back(648 + 282 * q + edge);
    for (bool bottomFirst : {true, false}) {
        SCOPED_TRACE(bottomFirst);
        std::string first;
        const Bytes record = RecordWithTemplate(TemplateBytes(4, 12, FinishingBottomTemplate(bottomFirst), kFinishingAlignment, {}));
        EXPECT_EQ(BadPages(record, heights, &first), 0) << first;
    }
}

// A whole page through a job: every dot is fired exactly once (the stream decoded).
void ExpectEveryDotOnce(const Bytes& record, int32_t lines) {
    SCOPED_TRACE(lines);
    test::Harness h;
    h.resources[80] = record;
    IracJobParam jp{80, 3};
    IracSizeParam size{40, lines + 20, 6, 0};
    IracOptionParam options{};
    int16_t head[2];
    IracJob* job = nullptr;
    ASSERT_EQ(IRAC_StartJob(&job, &jp, &size, &options, head, &h.callbacks), 0);
    const uint8_t keys[6] = {0, 1, 2, 3, 4, 5};
    test::Page page = test::MakePage(40, 6, lines, 91);
    EXPECT_EQ(IRAC_StartPage(job, 0, keys), 0);
    EXPECT_EQ(test::FeedPage(job, page), 0);
    EXPECT_EQ(IRAC_EndPage(job), 0);
    IRAC_EndJob(job);
    RasterStreamDecoder dec(720, 720, -1416);
    dec.rowOffsets = {{0x11, -2}, {0x04, -2}, {0x12, -2}};
    std::string error;
    ASSERT_TRUE(dec.Decode(h.output.data(), h.output.size(), &error)) << error;
    const uint8_t codes[6] = {0x00, 0x02, 0x01, 0x04, 0x12, 0x11};
    int64_t bad = 0, dots = 0;
    for (int k = 0; k < page.planes; ++k) {
        for (int32_t y = 0; y < page.lines; ++y)
            for (int32_t x = 0; x < page.lineBytes * 4; ++x) {
                const uint8_t want = page.Dot(y, k, x);
                uint8_t fired = 0;
                const uint8_t got = dec.Dot(codes[k], y, x, &fired);
                dots += want != 0;
                if (got != want || fired != (want ? 1 : 0)) {
                    if (bad < 3)
                        ADD_FAILURE() << "plane " << k << " line " << y << " dot " << x << " want " << int(want)
                                      << " got " << int(got) << " fired " << int(fired);
                    ++bad;
                }
            }
    }
    EXPECT_EQ(bad, 0);
    EXPECT_GT(dots, 0);
    EXPECT_EQ(h.liveBlocks, 0);
}

TEST(PlannerPhases, BottomPhasePrintsEveryDotOnceThroughAJob) {
    const Bytes record = RecordWithTemplate(TemplateBytes(4, 12, FinishingBottomTemplate(false), kFinishingAlignment, {}));
    for (int32_t lines : {1400, 1537}) ExpectEveryDotOnce(record, lines);
}

// A transition phase between body and bottom: the transition passes continue the body's feed
// with one range that holds its full and upper-overlap nozzles, under another share tag, so
// the last body passes share their lower-overlap lines with the first transition passes
// (both through the share-tag masks); the reference group continues the transition and the
// bottom passes take over its lines as above. The transition-alignment table puts the
// transition one body feed after the body's last line; the bottom passes keep a fixed
// distance from the transition's last line.
std::vector<Group> ContinuingTransitionTemplate() {
    return {
        kTop,
        {1, 160, -1460, {141}, {{38, 143}}},
        {2, -450, 0, {21, 21, 21, 21}, {{0, 180}, {0, 180}, {0, 180}, {0, 180}}},
        {3, 160, -1460, {141}, {{2, 38}}, {1}, {0}, true},
        {4, 160, -1460, {141}, {{143, 179}}, {1}, {0}, true},
        {6, -1600, -300, {141}, {{2, 143}}, {1}, {1}},
        {5, -1600, 0, {141}, {{2, 143}}, {1}, {1}},
    };
}

TEST(PlannerPhases, TransitionPhaseFinishesEveryLineOnce) {
    // Shorter pages leave fewer body passes than the top phase's overlap needs: the top passes
    // know only the top, body and upper-overlap groups.
    std::vector<int32_t> heights;
    for (int32_t G = 2171; G <= 5000; G += 11) heights.push_back(G);
    const Bytes record =
        RecordWithTemplate(TemplateBytes(4, 12, ContinuingTransitionTemplate(), {{141, 0, 0, 0}}, {{141, 141, 0}}), true);
    std::string first;
    EXPECT_EQ(BadPages(record, heights, &first), 0) << first;
    ExpectEveryDotOnce(record, 2300);
}

// A transition of its own feed (105 in place of the body's 141) between body and bottom:
// the transition passes overlap each other by 36 nozzles (the upper overlap group B at the
// top of the range, group A at its bottom) and alternate their share tag every four passes,
// so that two passes on one line always differ; the reference group continues the
// transition with its range less the lower overlap. The lines the transition shares with
// the last body passes, with other transition passes and with the bottom passes are printed
// through the two transition masks.
std::vector<Group> OverlappingTransitionTemplate(int32_t transitionLast = -300, int32_t bottomFirst = -450) {
    const std::vector<int16_t> tags = {1, 1, 1, 1, 0, 0, 0, 0};
    return {
        kTop,
        {1, 160, -1460, {141}, {{38, 143}}},
        {2, bottomFirst, 0, {21, 21, 21, 21}, {{0, 180}, {0, 180}, {0, 180}, {0, 180}}},
        {3, 160, -1460, {141}, {{2, 38}}, {1}, {0}, true},
        {4, 160, -1460, {141}, {{143, 179}}, {1}, {0}, true},
        {6, -1600, transitionLast, {105}, {{2, 143}}, {1}, tags},
        {7, -1600, transitionLast, {105}, {{2, 38}}, {1}, tags, true},
        {8, -1600, transitionLast, {105}, {{107, 143}}, {1}, tags, true},
        {5, -1600, 0, {105}, {{2, 107}}, {1}, tags},
    };
}

// Second case: a short transition (about two passes) with the bottom passes starting within
// the reach of the body's lower overlap, so that the bottom passes are aligned to the
// transition (bottom passes on lines of body passes that no transition pass shares are
// extended upward); the lines stay printed exactly once.
TEST(PlannerPhases, TransitionWithOverlapGroupsFinishesEveryLineOnce) {
    std::vector<int32_t> heights;
    for (int32_t G = 2171; G <= 5000; G += 11) heights.push_back(G);
    for (const auto& [transitionLast, bottomFirst] : {std::pair{-300, -450}, std::pair{-1400, -1450}}) {
        SCOPED_TRACE(transitionLast);
        const Bytes record = RecordWithTemplate(
            TemplateBytes(4, 12, OverlappingTransitionTemplate(transitionLast, bottomFirst), {{105, 0, 0, 0}}, {{141, 141, 0}}),
            true);
        std::string first;
        EXPECT_EQ(BadPages(record, heights, &first), 0) << first;
        ExpectEveryDotOnce(record, 2400);
    }
}

TEST(PlannerPhases, TransitionPhaseWithOverlapGroups) {
    const std::vector<Group> groups = {
        kTop,
        {1, 160, -400, {141}, {{38, 143}}, {1}, {0, 1}},
        {3, 160, -400, {141}, {{2, 38}}, {1}, {0, 1}, true},
        {4, 160, -400, {141}, {{143, 179}}, {1}, {0, 1}, true},
        {6, -600, -150, {100}, {{20, 160}}, {1}, {1, 0}},
        {7, -600, -150, {100}, {{0, 20}}, {1}, {1, 0}, true},
        {8, -600, -150, {100}, {{160, 180}}, {1}, {1, 0}, true},
        {5, 160, 0, {141}, {{38, 143}}},
        {2, -300, 0, {30, 30}, {{0, 180}, {0, 180}}},
    };
    PlanEverything(RecordWithTemplate(
        TemplateBytes(4, 12, groups, {{141, 0, 0, 0}}, {{100, 40, 0}, {41, 60, 0}})));
}

TEST(PlannerPhases, TrimOfTheTransitionPhase) {
    const std::vector<Group> groups = {
        kTop,
        {1, 160, -400, {141}, {{38, 143}}},
        {3, 160, -400, {141}, {{2, 38}}, {1}, {0}, true},
        {6, -600, 0, {100}, {{20, 160}}},
        {7, -600, 0, {100}, {{0, 20}}, {1}, {0}, true},
    };
    ASSERT_NO_FATAL_FAILURE(PlanEverything(RecordWithTemplate(TemplateBytes(4, 12, groups, {{141, 0, 0, 0}}, {{100, 100, 0}}))));
}

}  // namespace
}  // namespace kv::raster

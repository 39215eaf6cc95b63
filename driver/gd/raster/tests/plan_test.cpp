// Pass plans of the shipped print-mode records: positions, state layout, queries and the
// property that matters most: every line of the page is printed exactly once.
#include <gtest/gtest.h>

#include <vector>

#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/mode_record.h"
#include "driver/gd/raster/pass_plan.h"
#include "driver/gd/raster/tests/testkit.h"

namespace kv::raster {
namespace {

using test::Harness;

// Owns everything one plan needs: the loaded record, the options and a single pass state bound to
// them. The pass state and the memory wrapper hold pointers to members of this object, so it has
// to stay where it was constructed.
struct LoadedMode {
    Harness h;
    CbMemory mem;
    IracModeRecord* rec = nullptr;
    IracOptionParam options{};
    CbArray<IracPassState> state;

    explicit LoadedMode(int key, int adjust = 0) {
        mem.callbacks = &h.callbacks;
        IracJobParam jp{key, 3};
        EXPECT_EQ(IracLoadModeRecord(&mem, jp, &rec), 0);
        options.adjust = static_cast<int16_t>(adjust);
        // The pass state comes from the same callbacks as the record, so both are released through
        // mem.
        EXPECT_TRUE(state.Allocate(&mem, 1));
        IracPassState& ps = state[0];
        ps.options = &options;
        ps.mem = &mem;
        ps.summary = &rec->summary;
        ps.record = rec;
    }
    // The body runs before the members are destroyed, so the harness behind the callbacks still
    // exists here. The pass state is ended before its storage goes, and the record is freed last
    // because the state points into it.
    ~LoadedMode() {
        IracEndPassState(&state[0]);
        state.Reset();
        IracFreeModeRecord(&mem, rec);
    }
    IracPassState& ps() { return state[0]; }

    // Starts the pass state for the planes of the given printer colour codes and plans.
    int Plan(int32_t lines, std::vector<uint8_t> colours) {
        // The first nonzero code of either step is returned, so a caller can expect one particular
        // error without knowing which step raised it. The start position is kept only when the
        // first step succeeds.
        int32_t start = 0, first = 0;
        int16_t special = -1;
        int rc = IracStartPassState(&ps(), lines, static_cast<int>(colours.size()), colours.data(), 0xFFFF, &start,
                                    &special);
        if (rc) return rc;
        startPosition = start;
        return IracPlanPasses(&ps(), &first);
    }
    int32_t startPosition = 0;
};

// Pass numbers run from 0 to this sum less one, which makes it the loop bound and also the first
// invalid pass number.
int TotalPasses(const IracPassPlan& p) {
    return p.topPassCount + p.bodyPassCount + p.transitionPassCount + p.bottomPassCount;
}

TEST(IracPassPlan, ShippedHighResolutionPositions) {
    LoadedMode m(112);
    ASSERT_EQ(m.Plan(1000, {0x02}), 0);  // one plane of row offset 0: topShift 0
    const IracPassPlan& plan = m.ps().plan;
    EXPECT_EQ(plan.pitch, 4);
    EXPECT_EQ(plan.topPassCount, 8);
    EXPECT_EQ(plan.bodyPassCount, 14);
    EXPECT_EQ(plan.nozzleCount, 178);
    const std::vector<int32_t> expected = {-42, -36, -29, -23, -16, -10, -3, 3, 74, 144, 215, 285, 356, 426, 497,
                                           567, 638, 708, 779, 849, 920, 990};
    std::vector<int32_t> tops;
    for (int p = 0; p < TotalPasses(plan); ++p) {
        ASSERT_TRUE(IracAssignPassNozzles(&m.ps(), 0, p));
        tops.push_back(m.ps().nozzles.topLine);
    }
    EXPECT_EQ(tops, expected);
    EXPECT_FALSE(IracAssignPassNozzles(&m.ps(), 0, TotalPasses(plan)));
}

TEST(IracPassPlan, BodyPassNozzleStates) {
    LoadedMode m(112);
    ASSERT_EQ(m.Plan(5000, {0x02}), 0);
    const IracPassPlan& plan = m.ps().plan;
    ASSERT_TRUE(IracAssignPassNozzles(&m.ps(), 0, plan.topPassCount + 3));
    const IracPassNozzles& nz = m.ps().nozzles;
    for (int k = 0; k < plan.nozzleCount; ++k) {
        SCOPED_TRACE(k);
        if (k >= 37 && k < 143) EXPECT_EQ(nz.states[k], 1);
        else if (k >= 2 && k < 37) {
            EXPECT_EQ(nz.states[k], 2);
            EXPECT_EQ(nz.maskRows[k], k - 2);
            EXPECT_EQ(nz.maskItems[k], 0);
        } else if (k >= 143 && k < 178) {
            EXPECT_EQ(nz.states[k], 3);
            EXPECT_EQ(nz.maskRows[k], k - 143);
        } else EXPECT_EQ(nz.states[k], 0);
    }
    EXPECT_EQ(nz.sequenceA, 3);
    EXPECT_EQ(nz.sequenceB, 3 + 8);
    EXPECT_EQ(nz.maskParity, 1);
}

TEST(IracPassPlan, StateLayoutAndRanks) {
    LoadedMode m(80);
    // Printer codes in row order: offsets 2 0 2 0 2 0.
    ASSERT_EQ(m.Plan(2000, {0x11, 0x02, 0x04, 0x01, 0x12, 0x00}), 0);
    const IracPassState& ps = m.ps();
    // A row's line offset enters with its sign reversed, so the largest plane offset is 0 and the
    // others are negative. The reference plane is the first one at 0, and topShift is the smallest
    // offset.
    const int16_t offsets[] = {-2, 0, -2, 0, -2, 0};
    const int16_t ranks[] = {1, 0, 1, 0, 1, 0};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ps.planeOffsets[i], offsets[i]) << i;
        EXPECT_EQ(ps.planeRanks[i], ranks[i]) << i;
    }
    EXPECT_EQ(ps.referencePlane, 1);
    EXPECT_EQ(ps.topShift, -2);
    EXPECT_EQ(m.startPosition, -1416);
}

TEST(IracPassPlan, VerticalAdjustmentRoundsToWholeLines) {
    // q = ((c - h) x adj x 10 / c) x res / 25400, rounded half away from zero by tenths:
    // adj 100 on a 720-line mode moves the row at head offset 0 by 3 lines, the row at the
    // largest head offset (776) by none; the largest plane offset is then moved back to 0.
    {
        LoadedMode m(80, 100);
        ASSERT_EQ(m.Plan(2000, {0x11, 0x00}), 0);
        // 100 x 10 x 720 / 25400 is 28.3 tenths of a line, rounded to 3 lines, and the row's own
        // offset of -2 becomes -5.
        EXPECT_EQ(m.ps().planeOffsets[0], -5);
        EXPECT_EQ(m.ps().planeOffsets[1], 0);
        EXPECT_EQ(m.ps().referencePlane, 1);
        EXPECT_EQ(m.ps().topShift, -5);
        int16_t spread = 0;
        // The last of 180 nozzles is 179 pitches of 4 lines below the first; the plane spread of 5
        // and the line itself come on top, 722 in all.
        EXPECT_EQ(IracRingDepth(m.rec->summary, m.options, &spread), 4 * 179 + 5 + 1);
    }
    {
        LoadedMode m(80, -100);
        ASSERT_EQ(m.Plan(2000, {0x11, 0x00}), 0);
        // Here the row moves the other way, from -2 to 1. Taking the largest offset back to 0 then
        // lowers both planes by 1, giving 0 and -1.
        EXPECT_EQ(m.ps().planeOffsets[0], 0);
        EXPECT_EQ(m.ps().planeOffsets[1], -1);
        EXPECT_EQ(m.ps().topShift, -1);
    }
}

TEST(IracPassPlan, UnknownPlaneColourFails) {
    LoadedMode m(64);
    // No row has this code. The destructor still ends the pass state after the failed plan.
    EXPECT_EQ(m.Plan(500, {0x33}), kIracPlaneColourNotInRows);
}

TEST(PassPlanQueries, ShippedFigures) {
    struct Row {
        int key;
        int32_t depth;
        int16_t spread;
        int32_t scan;
        int32_t lead;
    };
    const Row rows[] = {{112, 719, -2, 35, 207}, {80, 719, -2, 36, 141}, {64, 360, -1, 89, 177}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        LoadedMode m(r.key);
        int16_t spread = 0;
        // Ring depth and scan width are read from the record before any planning; only the lead
        // edge needs a plan. For key 80 the depth is 4 x 179 + 2 + 1 = 719.
        EXPECT_EQ(IracRingDepth(m.rec->summary, m.options, &spread), r.depth);
        EXPECT_EQ(spread, r.spread);
        EXPECT_LE(r.depth, m.rec->passSpan);
        int32_t width = 0;
        EXPECT_EQ(IracScanPassTable(m.rec->summary, &width), 0);
        EXPECT_EQ(width, r.scan);
        ASSERT_EQ(m.Plan(3000, {0x02}), 0);
        EXPECT_EQ(IracLeadEdgeSpan(m.ps().plan), r.lead);
    }
}

// For every line of [0, G) and every column phase: printed once by a nozzle in state 1, or
// once by a state-2 nozzle and once by a state-3 nozzle of another pass with the same mask row.
void CheckCoverage(int key, int32_t G, int32_t topShift) {
    LoadedMode m(key);
    // topShift acts as a flag, not a distance: nonzero adds a second plane, whose row offset can
    // differ from the first.
    const std::vector<uint8_t> colours = topShift ? std::vector<uint8_t>{0x02, 0x11} : std::vector<uint8_t>{0x02};
    ASSERT_EQ(m.Plan(G, colours), 0);
    IracPassState& ps = m.ps();
    const int phases = m.rec->columnPhaseCount;
    const int planes = static_cast<int>(colours.size());
    struct Hit {
        int full = 0, first = 0, second = 0, firstRow = -1, secondRow = -1, other = 0;
    };
    for (int plane = 0; plane < planes; ++plane) {
        std::vector<Hit> hits(static_cast<size_t>(G) * phases);
        ps.passCounter = 0;
        for (int p = 0; p < TotalPasses(ps.plan); ++p) {
            ps.passCounter = p;
            // The pass is selected through passCounter, so it must be set before the plane's
            // nozzles are fetched.
            IracPassNozzles* nz = nullptr;
            int32_t count = 0, pitch = 0;
            ASSERT_EQ(IracGetPlanePass(&ps, plane, &nz, &count, &pitch), 0);
            for (int k = 0; k < count; ++k) {
                const int s = nz->states[k];
                if (!s) continue;
                const int32_t line = nz->topLine + k * pitch;
                // Nozzles beyond either page edge must have state 0. With a top line of -42 and
                // pitch 4, for example, nozzles 0 to 10 lie above the page.
                ASSERT_GE(line, 0);
                ASSERT_LT(line, G);
                Hit& h = hits[static_cast<size_t>(line) * phases + (nz->columnPhase - 1)];
                if (s == 1) ++h.full;
                else if (s == 2) {
                    ++h.first;
                    h.firstRow = nz->maskRows[k];
                } else if (s == 3) {
                    ++h.second;
                    h.secondRow = nz->maskRows[k];
                } else ++h.other;
            }
        }
        for (int32_t line = 0; line < G; ++line)
            for (int v = 0; v < phases; ++v) {
                const Hit& h = hits[static_cast<size_t>(line) * phases + v];
                // Nozzles of one pass lie on different lines, so a masked pair on one line comes
                // from two passes. Equal mask rows are required because the two masks complete
                // each other only within the same row.
                const bool once = (h.full == 1 && !h.first && !h.second) ||
                                  (!h.full && h.first == 1 && h.second == 1 && h.firstRow == h.secondRow);
                ASSERT_TRUE(once && !h.other) << "mode " << key << " G " << G << " plane " << plane << " line "
                                              << line << " phase " << v + 1 << ": full " << h.full << " first "
                                              << h.first << " second " << h.second;
            }
    }
}

TEST(PassPlanCoverage, EveryLinePrintedExactlyOnce) {
    for (int key : {64, 80, 112})
        for (int32_t G : {1, 2, 7, 50, 100, 211, 500, 719, 720, 1000, 1001, 1417, 2879, 5000})
            for (int32_t shift : {0, 1}) {
                SCOPED_TRACE(testing::Message() << key << " " << G << " " << shift);
                ASSERT_NO_FATAL_FAILURE(CheckCoverage(key, G, shift));
                if (HasFatalFailure()) return;
            }
}

TEST(IracPassPlan, AdvancePassReportsDoneAtTheEnd) {
    LoadedMode m(64);
    ASSERT_EQ(m.Plan(300, {0x02}), 0);
    const int total = TotalPasses(m.ps().plan);
    int32_t line = 0;
    bool done = false;
    for (int i = 1; i < total; ++i) {
        ASSERT_EQ(IracAdvancePass(&m.ps(), &line, &done), 0);
        EXPECT_FALSE(done);
    }
    // Once the last pass is reached, further calls report done and leave the counter there,
    // however often they are repeated.
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(IracAdvancePass(&m.ps(), &line, &done), 0);
        EXPECT_TRUE(done);
        EXPECT_EQ(m.ps().passCounter, total - 1);
    }
}

TEST(IracPassPlan, RestartWithNegativeOffsetMovesStoredLinesUp) {
    LoadedMode m(112);
    ASSERT_EQ(m.Plan(3000, {0x02}), 0);
    int32_t first = 0;
    ASSERT_EQ(IracReplanPasses(&m.ps(), 0, -10, &first), 0);
    EXPECT_EQ(first, -42 - 10);
    // The offset counts from the planned position and not from the previous restart: after -52 the
    // result is -22, not -32.
    ASSERT_EQ(IracReplanPasses(&m.ps(), 0, 20, &first), 0);
    EXPECT_EQ(first, -42 + 20);  // stored first line 0 moves down by a
}

}  // namespace
}  // namespace kv::raster

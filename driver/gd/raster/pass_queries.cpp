// Pass-plan queries and memory sizing: ring depth, spans, first and last nozzles, the body
// start, the memory of a plan and the values the interface reports.
#include "driver/gd/raster/pass_plan.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "driver/gd/raster/int_math.h"
#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/pass_plan_internal.h"

namespace kv::raster {

using namespace planner;

int32_t IracRingDepth(const IracModeSummary& s, const IracOptionParam& o, int16_t* spread) {
    const int adj = o.adjust;
    int32_t c = 0;
    if (s.headRowAdjust && adj != 0)
        for (int16_t k = 0; k < s.rowCount && k < s.headRowOffsets.size(); ++k) c = std::max<int32_t>(c, s.headRowOffsets[k]);
    int32_t lo = 0, hi = 0;
    for (int16_t k = 0; k < s.rowCount; ++k) {
        int32_t f = -s.rowLineOffsets[k];
        // c is the divisor below, so a largest head-row offset of zero has to take the unadjusted
        // path.
        if (s.headRowAdjust && adj != 0 && c != 0) {
            const int32_t h = k < s.headRowOffsets.size() ? s.headRowOffsets[k] : 0;
            // q is in tenths of a line and is rounded half away from zero. With c = 100, h = 50,
            // adj = 100 and a resolution of 720, 500 * 720 / 25400 gives q = 14, and (14 + 5) / 10
            // moves the row by 1 line. IracStartPassState repeats this formula for the plane
            // offsets, so change both together.
            const int16_t q = static_cast<int16_t>(((c - h) * adj * 10 / c) * s.verticalResolution / 25400);
            f = (adj > 0 ? (q + 5) / 10 : (q - 5) / 10) - s.rowLineOffsets[k];
        }
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    *spread = static_cast<int16_t>(lo - hi);
    const IracPassTemplate* t = TemplateOfType(s, 0);
    const int32_t W = t ? t->pitch : 1;
    return W * (s.nozzlesPerRow * s.rowGroupSize - 1) + hi - lo + 1;
}

// Reads templates[0] directly, not through templateIndex, and leaves width unwritten when there is
// no template or no kind 3 group.
int IracScanPassTable(const IracModeSummary& s, int32_t* width) {
    if (s.templates.empty()) return kIracNoUpperOverlap;
    const IracPassTemplate& t = s.templates[0];
    const IracPassGroup* g = FirstOfKind(t.groups.data(), t.groups.size(), 3);
    if (!g) return kIracNoUpperOverlap;
    int32_t w = 0;
    for (int16_t i = 0; i < g->passCount; ++i) w = std::max<int32_t>(w, g->ranges[i].end - g->ranges[i].first);
    *width = static_cast<int16_t>(w);
    return kIracOk;
}

int32_t IracLeadEdgeSpan(const IracPassPlan& plan) {
    const IracPassGroup* g = FirstOfKind(plan.groups.data(), plan.groups.size(), 3);
    if (!g) return 0;
    int64_t lo = INT64_MAX, hi = INT64_MIN, sj = 0;
    for (int16_t j = 0; j < g->passCount; ++j) {
        lo = std::min<int64_t>(lo, sj + static_cast<int64_t>(plan.pitch) * g->ranges[j].first);
        hi = std::max<int64_t>(hi, sj + static_cast<int64_t>(plan.pitch) * (g->ranges[j].end - 1) + 1);
        sj += g->feeds[j];
    }
    return static_cast<int32_t>(hi - lo);
}

int32_t IracTemplateSpan(const IracPassState& st, int type) {
    const IracModeSummary& s = *st.summary;
    const IracPassTemplate* t = TemplateOfType(s, type);
    if (!t) return -1;
    int32_t span = t->pitch * (s.rowGroupSize * s.nozzleLimit - 1) + 1;
    if (type != 1 && s.headFlag) span += st.topShift;
    // The last feed of the cycle is left out because it leads to the next cycle: n passes are only
    // n - 1 feeds apart.
    if (const IracPassGroup* g = FirstOfKind(t->groups.data(), t->groups.size(), 1))
        for (int16_t i = 0; i + 1 < g->passCount; ++i) span += g->feeds[i];
    return span;
}

int32_t IracMaxBodyFeed(const IracPassPlan& plan) {
    const IracPassGroup* g = FirstOfKind(plan.groups.data(), plan.groups.size(), 1);
    if (!g) return 0;
    int32_t m = 0;
    for (int16_t i = 0; i < g->passCount; ++i) m = std::max<int32_t>(m, g->feeds[i]);
    return m;
}

// The loop does not stop at a match, so the last group of kind 1 or 3 decides. The position wraps
// around that group's cycle, and 0 is returned when no group matches.
int32_t IracBodyFirstNozzleAt(const IracModeSummary& s, int32_t a) {
    const IracPassTemplate* t = TemplateOfType(s, 0);
    int32_t r = 0;
    if (t)
        for (const auto& g : t->groups)
            if (g.kind == 1 || g.kind == 3) r = g.ranges[PosMod(a, g.passCount)].first;
    return r;
}

// Mirrors IracBodyFirstNozzleAt with kinds 1 and 4. Range ends are exclusive, hence end - 1.
int32_t IracBodyLastNozzleAt(const IracModeSummary& s, int32_t a) {
    const IracPassTemplate* t = TemplateOfType(s, 0);
    int32_t r = 0;
    if (t)
        for (const auto& g : t->groups)
            if (g.kind == 1 || g.kind == 4) r = g.ranges[PosMod(a, g.passCount)].end - 1;
    return r;
}

// Searches the last group of kind 6, 1 or 3 for the line where the body starts. line includes
// topShift, but rest is counted from the line before that shift. Neither is written when a code
// other than kIracOk is returned.
int IracFindBodyStart(IracPassState* st, int32_t* line, int32_t* rest) {
    const IracPassPlan& plan = st->plan;
    const IracModeSummary& s = *st->summary;
    const IracPassGroup* X = nullptr;
    for (const auto& g : plan.groups)
        if (g.kind == 6 || g.kind == 1 || g.kind == 3) X = &g;
    if (!X) return 241;
    const int32_t W = plan.pitch;
    int64_t d;
    if (s.summaryValue & 2) {
        d = X->firstLine + static_cast<int64_t>(W) * X->ranges[PosMod(X->passPhase, X->passCount)].first;
    } else {
        const int64_t b = plan.planLines +
                          (static_cast<int64_t>(s.verticalResolution) * s.headOffset - s.headResolution + 1) / s.headResolution -
                          static_cast<int64_t>(W) * (s.nozzlesPerRow * s.rowGroupSize - 1);
        // A target above the group's first line would give a negative cycle count below.
        if (b < X->firstLine) return 245;
        // Whole cycles are skipped by division, then single passes are stepped until d reaches b;
        // i counts the passes. With a first line of 100, a cycle feed of 40 over 4 passes and b =
        // 190, two cycles give i = 8 and d = 180, and a feed of 10 ends at i = 9.
        int64_t i = ((b - X->firstLine) / X->cycleFeed) * X->passCount;
        d = X->firstLine + (i / X->passCount) * X->cycleFeed;
        int32_t pos = X->passPhase;
        for (int n = 0; n < X->passCount && d < b; ++n) {
            d += X->feeds[pos];
            pos = (pos + 1) % X->passCount;
            ++i;
        }
        if ((X->kind == 6 && i >= plan.transitionPassCount) || (X->kind == 1 && i >= plan.bodyPassCount)) return 240;
    }
    *line = static_cast<int32_t>(d + st->topShift);
    *rest = static_cast<int32_t>(static_cast<int64_t>(st->endPlanLines) - d);
    return kIracOk;
}

// Lays out each available template without allocating and keeps the largest byte count, since a
// state holds one plan at a time. It restarts st, so a plan already held there is lost and must be
// started again afterwards.
int IracCalcPassMemory(IracPassState* st, int32_t planLines, int planeCount, int64_t* size) {
    const IracModeSummary& s = *st->summary;
    uint8_t colours[16] = {};
    for (int i = 0; i < 16 && i < s.rowCount; ++i) colours[i] = s.rowColourCodes[i];
    int32_t start = 0;
    int16_t special = -1;
    int code = IracStartPassState(st, planLines, std::min<int>(planeCount, s.rowCount), colours, 15, &start, &special);
    if (code) return code;
    int64_t best = 0;
    for (int type = 0; type < 4; ++type) {
        if (!TemplateOfType(s, type)) continue;
        code = IracLoadPassTemplate(st, type);
        if (code) {
            IracFreePassTables(st);
            return code;
        }
        st->plan.specialPlane = (s.overcoatFlag && type != 1) ? 1 : 0;
        code = IracLayoutPasses(st, planLines, st->topShift, false);
        if (code) {
            IracFreePassTables(st);
            return code;
        }
        const IracPassPlan& p = st->plan;
        int64_t bytes = static_cast<int64_t>(p.groupCount) * sizeof(IracPassGroup) +
                        static_cast<int64_t>(p.groupCount) * sizeof(CbArray<NozzleRange>);
        for (const auto& g : p.groups) bytes += static_cast<int64_t>(g.passCount) * sizeof(NozzleRange);
        // The three sizes match the elements of maskRows, states and maskItems in IracPassNozzles.
        bytes += static_cast<int64_t>(p.nozzleBufferSize) * (sizeof(int32_t) + sizeof(uint8_t) + sizeof(int16_t));
        // With an alternative nozzle set the bottom table counts twice, because spareBottomTable
        // holds the one for the geometry not in use.
        if (p.bottomPassCount > 0)
            bytes += static_cast<int64_t>(p.bottomPassCount * (p.altSet.present ? 2 : 1) + std::max(p.referencePassCount, 0)) *
                     sizeof(IracBottomPassEntry);
        if (p.altSet.present) {
            bytes += static_cast<int64_t>(p.groupCount) * (sizeof(CbArray<NozzleRange>) + sizeof(NozzleRange*));
            for (const auto& g : p.groups) bytes += static_cast<int64_t>(g.passCount) * sizeof(NozzleRange);
        }
        best = std::max(best, bytes);
        IracFreePassTables(st);
    }
    *size = best;
    IracEndPassState(st);
    return kIracOk;
}

// Measures from the last body pass to the pass after it, then adds the body feed at index
// bodyPassCount. The nozzle assignments overwrite st->nozzles, so on return it no longer describes
// the current pass.
int IracGetPassValue(IracPassState* st, int32_t* value) {
    const IracModeSummary& s = *st->summary;
    IracPassPlan& plan = st->plan;
    const IracPassTemplate* t0 = TemplateOfType(s, 0);
    const bool small2 = !s.templates.empty() && (s.templates[0].smallField2 & 1);
    if (plan.transitionPassCount > 0 || small2 || !t0 || t0->smallField1 == 0 || TemplateOfType(s, 3)) {
        *value = 0;
        return kIracOk;
    }
    int32_t feed = 0;
    if (const IracPassGroup* b = FirstOfKind(plan.groups.data(), plan.groups.size(), 1))
        feed = b->feeds[PosMod(static_cast<int64_t>(b->passPhase) + plan.bodyPassCount, b->passCount)];
    const int32_t last = plan.topPassCount + plan.bodyPassCount;
    if (!IracAssignPassNozzles(st, st->topShift, last)) return kIracPassValue;
    // The top line must be copied before the next assignment replaces it.
    const int32_t second = st->nozzles.topLine;
    if (!IracAssignPassNozzles(st, st->topShift, last - 1)) return kIracPassValue;
    const int32_t first = st->nozzles.topLine;
    *value = second - first + feed;
    // A negative result is still stored in value along with the error code.
    return *value < 0 ? kIracPassValueNegative : kIracOk;
}

int IracGetPassValue2(IracPassState* st, int32_t* value) {
    const IracModeSummary& s = *st->summary;
    IracPassPlan& plan = st->plan;
    const IracPassTemplate* t0 = TemplateOfType(s, 0);
    int32_t v = 0;
    if (plan.transitionPassCount > 0) {
        const int32_t n2 = plan.groupCount > 1 ? plan.groups[1].passCount : 1;
        // Steps back from the last body pass to a multiple of n2 within the body. With 3 top
        // passes, 10 body passes and n2 = 4, body index 9 drops to 8, which is pass 11.
        const int32_t pass = plan.topPassCount + plan.bodyPassCount - 1 - PosMod(plan.bodyPassCount - 1, n2);
        if (!IracAssignPassNozzles(st, st->topShift, pass)) return kIracPassValue2;
        v = st->nozzles.topLine;
    } else {
        const bool small2 = !s.templates.empty() && (s.templates[0].smallField2 & 1);
        if (small2 || TemplateOfType(s, 3) || plan.bottomPassCount <= 0) {
            *value = 0;
            return kIracOk;
        }
        // With smallField1 set, the value is the line just before the first pass after the body;
        // otherwise it is the top line of the last body pass.
        const bool f1 = t0 && t0->smallField1;
        const int32_t pass = plan.topPassCount + plan.bodyPassCount - (f1 ? 0 : 1);
        if (!IracAssignPassNozzles(st, st->topShift, pass)) return kIracPassValue2;
        v = st->nozzles.topLine - (f1 ? 1 : 0);
    }
    // Positive odd values go up to the next even line, 7 to 8; zero and negative values stay as
    // they are.
    if (v > 0 && (v & 1)) v += 1;
    *value = v;
    return kIracOk;
}

}  // namespace kv::raster

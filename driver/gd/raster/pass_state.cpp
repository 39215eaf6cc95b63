// The pass state and the pass sequence: start, plan and replan, advance from pass to pass, end.
#include "driver/gd/raster/pass_plan.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "driver/gd/raster/int_math.h"
#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/pass_plan_internal.h"

namespace kv::raster {

using namespace planner;

// Resets the state and derives plane offsets, ranks and the top shift from the mode summary. It
// has to run before IracPlanPasses, which takes planLines and topShift from here. st->summary must
// be set, while missing options count as no adjustment.
int IracStartPassState(IracPassState* st, int32_t planLines, int planeCount, const uint8_t* planeColours,
                       uint16_t planeMask, int32_t* startPosition, int16_t* specialPlane) {
    const IracModeSummary& s = *st->summary;
    const int adj = st->options ? st->options->adjust : 0;
    const int res = s.verticalResolution;
    IracFreePassTables(st);
    st->endPlanLines = 0;
    st->passCounter = 0;
    st->topShift = 0;
    st->referencePlane = 0;
    st->restartOffset = 0;
    st->plan = IracPassPlan();
    std::fill(std::begin(st->altPlanes), std::end(st->altPlanes), 0);
    st->cutLine = -1;
    st->plan.altSet.present = s.perPassTableFlag != 0;
    st->plan.planLines = st->plan.endLimitLine = planLines;
    st->plan.startLimitLine = 0;
    int32_t c = 0;
    if (s.headRowAdjust && adj != 0)
        for (int16_t k = 0; k < s.rowCount && k < s.headRowOffsets.size(); ++k) c = std::max<int32_t>(c, s.headRowOffsets[k]);
    int16_t rankKey[16] = {};
    int j = 0, minPlane = 0;
    int32_t d = 0;
    for (int i = 0; i < planeCount && i < 16; ++i) {
        // Kept planes are packed, so planeOffsets and planeRanks are indexed by j, not by the
        // caller's i. A mask of 5 over three planes puts plane 2 in slot 1.
        if (s.pairedRows && !(planeMask & (1u << i))) continue;
        int k = -1;
        for (int r = 0; r < s.rowCount; ++r)
            if (s.rowColourCodes[r] == planeColours[i]) {
                k = r;
                break;
            }
        if (k < 0) return kIracPlaneColourNotInRows;
        const int16_t rlo = s.rowLineOffsets[k];
        st->planeOffsets[j] = static_cast<int16_t>(-rlo);
        // d follows the unadjusted offsets and never rises above zero.
        d = std::min<int32_t>(d, -rlo);
        if (s.headRowAdjust && adj != 0 && c != 0) {
            const int32_t h = k < s.headRowOffsets.size() ? s.headRowOffsets[k] : 0;
            const int16_t q = static_cast<int16_t>(((c - h) * adj * 10 / c) * res / 25400);
            st->planeOffsets[j] = static_cast<int16_t>((adj > 0 ? (q + 5) / 10 : (q - 5) / 10) - rlo);
        }
        // The strict comparisons let the first plane win a tie, both for the highest and the
        // lowest offset.
        if (st->planeOffsets[j] > st->planeOffsets[st->referencePlane]) st->referencePlane = static_cast<int16_t>(j);
        if (st->planeOffsets[j] < st->planeOffsets[minPlane]) minPlane = j;
        rankKey[j] = rlo;
        ++j;
    }
    st->planeCount = static_cast<int16_t>(j);
    // Offsets become relative to the reference plane, which ends at 0 with the others at or below
    // it. Row offsets 4 and 12 without adjustment give -4 and -12, then 0 and -8, so topShift is
    // -8 and the start position is variantOffset + 8 - 12.
    const int16_t e = st->planeOffsets[st->referencePlane];
    if (e != 0)
        for (int i = 0; i < j; ++i) st->planeOffsets[i] = static_cast<int16_t>(st->planeOffsets[i] - e);
    st->topShift = st->planeOffsets[minPlane];
    const int64_t start = static_cast<int64_t>(s.variantOffset) - st->topShift + d;
    if (start < INT32_MIN || start > INT32_MAX) return kIracModeRecordDamaged;
    *startPosition = static_cast<int32_t>(start);
    // Equal keys share a rank and leave no gap: 8, 0, 8, 16 rank as 1, 0, 1, 2.
    for (int i = 0; i < j; ++i) {
        int rank = 0;
        // Rank = number of distinct keys smaller than this one.
        for (int a = 0; a < j; ++a) {
            if (rankKey[a] >= rankKey[i]) continue;
            bool seen = false;
            for (int b = 0; b < a; ++b)
                if (rankKey[b] == rankKey[a]) seen = true;
            if (!seen) ++rank;
        }
        st->planeRanks[i] = static_cast<int16_t>(rank);
    }
    if (s.perPassTableFlag) {
        for (int i = 0; i < planeCount && i < 16; ++i)
            for (int c = 0; c < s.perPassColours.size(); ++c)
                if (s.perPassColours[c] == planeColours[i]) st->altPlanes[i] = 1;
    }
    *specialPlane = -1;
    st->specialPlaneIndex = -1;
    st->plan.specialPlane = 0;
    if (s.overcoatFlag) {
        for (int i = 0; i < planeCount && i < 16; ++i)
            if (planeColours[i] == s.overcoatColour) {
                st->plan.specialPlane = 1;
                *specialPlane = st->specialPlaneIndex = static_cast<int16_t>(i);
                break;
            }
        // With an overcoat plane and fewer planes than rows, the shift is taken from all rows
        // instead of the planes in use. The start position has already been computed from the
        // earlier shift.
        if (st->specialPlaneIndex >= 0 && planeCount < s.rowCount) {
            int16_t mx = 0;
            for (int r = 0; r < s.rowCount; ++r) mx = std::max(mx, s.rowLineOffsets[r]);
            st->topShift = static_cast<int16_t>(-mx);
        }
    }
    return kIracOk;
}

// Plans from the type 0 template and takes the current line from the first group of kind 0 or 1,
// without assigning nozzles for that pass.
int IracPlanPasses(IracPassState* st, int32_t* firstLine) {
    int code = IracLoadPassTemplate(st, 0);
    if (code) return code;
    code = IracLayoutPasses(st, st->plan.planLines, st->topShift, true);
    if (code) return code;
    for (const auto& g : st->plan.groups)
        if (g.kind == 0 || g.kind == 1) {
            st->currentLine = g.firstLine;
            break;
        }
    // Without top passes, bit 2 of the flags gives way to bit 4.
    if (st->plan.topPassCount == 0) {
        st->plan.flags = static_cast<int16_t>((st->plan.flags & ~2) | 4);
    }
    *firstLine = st->currentLine;
    return kIracOk;
}

// Moves the range starts by b - a lines, as whole nozzles plus a remainder. Kind 3 ranges move at
// both ends, while kind 1 ranges only lose nozzles at the start. With a = 10, b = 31 and pitch 4,
// each range moves by 5 nozzles and one cycle position takes 1 more.
void IracShiftBodyRanges(IracPassPlan* plan, int32_t a, int32_t b) {
    const int32_t W = plan->pitch;
    const int32_t c = (b - a) / W;
    IracPassGroup* upper = LastOfKind(*plan, 3);
    IracPassGroup* body = LastOfKind(*plan, 1);
    for (auto& g : plan->groups) {
        if (g.kind == 3)
            for (int16_t i = 0; i < g.passCount; ++i) {
                g.ranges[i].first = static_cast<int16_t>(g.ranges[i].first + c);
                g.ranges[i].end = static_cast<int16_t>(g.ranges[i].end + c);
            }
        if (g.kind == 1)
            for (int16_t i = 0; i < g.passCount; ++i) g.ranges[i].first = static_cast<int16_t>(g.ranges[i].first + c);
    }
    int32_t n = (b - a) % W;
    if (n <= 0 || !body) return;
    IracPassGroup* X = upper ? upper : body;
    // The upper group may have a shorter cycle than the body, so its index wraps while the body's
    // does not.
    auto bump = [&](int i) {
        if (upper) {
            upper->ranges[i % upper->passCount].first++;
            upper->ranges[i % upper->passCount].end++;
        }
        body->ranges[i].first++;
    };
    // Positions beyond the body cycle cannot take more lines: the shift stops there.
    if (static_cast<int32_t>(X->ranges[0].first - c) * W == plan->lineOffset) {
        for (int i = 0; i < body->passCount && n > 0; ++i, --n) bump(i);
    } else {
        for (int i = body->passCount - 1; i >= 0 && n > 0; --i, --n) bump(i);
    }
}

// Rebuilds the plan from a freshly loaded template and continues at passCounter. Types 0, 1 and 2
// restart at pass 0 and store a as the restart offset; types -1 and 3 keep the counter, so the
// sequence resumes at the same pass number. Type -1 loads template 0 and takes a as the new page
// length.
int IracReplanPasses(IracPassState* st, int type, int32_t a, int32_t* firstLine) {
    IracFreePassTables(st);
    int code = IracLoadPassTemplate(st, type < 0 ? 0 : type);
    if (code) return code;
    IracPassPlan& plan = st->plan;
    switch (type) {
        case -1: plan.planLines = a; break;
        case 0:
        case 1:
            st->restartOffset = a;
            st->passCounter = 0;
            if (a <= 0) {
                plan.lineOffset = static_cast<int16_t>(plan.lineOffset - a);
            } else {
                // Groups with a negative first line are left where they are.
                for (auto& g : plan.groups)
                    if (g.firstLine >= 0) g.firstLine += a;
                if (plan.startLimitLine > a) IracShiftBodyRanges(&plan, a, plan.startLimitLine);
            }
            break;
        case 2:
            st->restartOffset = a;
            st->passCounter = 0;
            for (auto& g : plan.groups)
                if (g.firstLine >= 0) g.firstLine += a;
            break;
        case 3:
            // The reload brought back the template's own lines, so the offset stored by the
            // earlier restart is added again.
            if (st->restartOffset > 0)
                for (auto& g : plan.groups)
                    if (g.firstLine >= 0) g.firstLine += st->restartOffset;
            plan.planLines = static_cast<int32_t>(st->endPlanLines);
            break;
        default: break;
    }
    if (st->summary->overcoatFlag) plan.specialPlane = type == 1 ? 0 : 1;
    code = IracLayoutPasses(st, plan.planLines, st->topShift, true);
    if (code) return code;
    // Assignment needs the finished layout, and currentLine is then read from the nozzles it
    // filled.
    if (!IracAssignPassNozzles(st, st->planeOffsets[st->referencePlane], st->passCounter)) return kIracPassBeyondPlanReplan;
    st->currentLine = st->nozzles.topLine;
    *firstLine = st->currentLine;
    return kIracOk;
}

// Steps to the next pass and reads its top line. On the last pass it sets done and changes nothing
// in the state, so calling it again is harmless.
int IracAdvancePass(IracPassState* st, int32_t* currentLine, bool* done) {
    const IracPassPlan& plan = st->plan;
    const int32_t total = plan.topPassCount + plan.bodyPassCount + plan.transitionPassCount + plan.bottomPassCount;
    if (st->passCounter >= total - 1) {
        *done = true;
        *currentLine = st->currentLine;
        return kIracOk;
    }
    *done = false;
    // The counter moves before the assignment and stays moved if that fails.
    st->passCounter += 1;
    if (!IracAssignPassNozzles(st, st->planeOffsets[st->referencePlane], st->passCounter)) return kIracPassBeyondPlanAdvance;
    st->currentLine = st->nozzles.topLine;
    *currentLine = st->currentLine;
    // Flags and cutLine last until the next cycle boundary: with a cycle of 4 they are cleared on
    // reaching passes 4, 8 and so on. A cycle length below 1 counts as 1, which avoids a modulo by
    // zero.
    if (st->passCounter % std::max<int16_t>(st->summary->passCycleLength, 1) == 0) {
        st->plan.flags = 0;
        st->cutLine = -1;
    }
    return kIracOk;
}

void IracEndPassState(IracPassState* st) { IracFreePassTables(st); }

}  // namespace kv::raster

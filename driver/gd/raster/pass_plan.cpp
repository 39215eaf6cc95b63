// The pass planner: the groups of a template laid out over the page, phase by phase (top,
// body, transition and bottom passes, the bottom alignment, the alternate nozzle geometry).
#include "driver/gd/raster/pass_plan.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "driver/gd/raster/int_math.h"
#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/pass_plan_internal.h"

namespace kv::raster {

using namespace planner;

// Turns a pass template into a schedule for one page: the line of each pass, the nozzles it may
// use and the pass count of each phase. IracLoadPassTemplate copies the template's groups into the
// plan; IracLayoutPasses then turns their relative lines into page lines, counts passes and fills
// the bottom table by claiming lines from the reference group. The group helpers map a pass index
// to its place in repeating cycles. Layout rewrites the copied groups in place, so another layout
// needs a fresh load. Two nozzle geometries share one plan, and only one is active at a time.
int32_t GroupCyclePos(const IracPassGroup& g, int32_t p) { return PosMod(static_cast<int64_t>(g.passPhase) + p, g.passCount); }

// Whole cycles are added at once through cycleFeed, so IracLayoutPasses must have set it; only the
// remainder is walked from passPhase. With feeds {3, 5}, passPhase 1 and p = 3, the one full cycle
// adds 8 and the single leftover step adds feeds[1] = 5, giving firstLine + 13. The index p has to
// be zero or more.
int32_t GroupPassLine(const IracPassGroup& g, int32_t p) {
    const int32_t n = g.passCount;
    int64_t line = g.firstLine + static_cast<int64_t>(p / n) * g.cycleFeed;
    const int32_t rest = p % n;
    for (int32_t j = 0; j < rest; ++j) line += g.feeds[PosMod(static_cast<int64_t>(g.passPhase) + j, n)];
    return static_cast<int32_t>(line);
}

// Column phases repeat over phaseCount from columnPhaseStart, and share tags likewise over
// tagCount, both independent of the feed cycle. The same pass index can therefore sit at three
// different cycle positions.
int16_t GroupColumnPhase(const IracPassGroup& g, int32_t p) {
    return g.columnPhases[PosMod(static_cast<int64_t>(g.columnPhaseStart) + p, g.phaseCount)];
}

int16_t GroupShareTag(const IracPassGroup& g, int32_t p) {
    return g.shareTags[PosMod(static_cast<int64_t>(g.tagPhaseStart) + p, g.tagCount)];
}

// ---------------------------------------------------------------- planner

void IracFreePassTables(IracPassState* st) {
    IracPassPlan& plan = st->plan;
    // Going back to the main geometry has to come first: it reads mainRanges and swaps the bottom
    // tables, and until then the groups point into altRanges, which is released next.
    if (plan.altSet.inUse) IracUseMainNozzleSet(&plan);
    plan.altSet.altRanges.Reset();
    plan.altSet.mainRanges.Reset();
    plan.altSet.spareBottomTable.Reset();
    plan.bottomPassTable.Reset();
    plan.referenceScratch.Reset();
    plan.rangeCopies.Reset();
    plan.groups.Reset();
    st->nozzles.maskRows.Reset();
    st->nozzles.states.Reset();
    st->nozzles.maskItems.Reset();
}

// A failed allocation returns at once and leaves what was already copied in the plan, to be
// released by IracFreePassTables. The source pointer is kept because layout still reads the b and
// c alignment tables from the template.
int IracLoadPassTemplate(IracPassState* st, int type) {
    const IracPassTemplate* t = TemplateOfType(*st->summary, type);
    if (!t) return kIracNoTemplate;
    IracPassPlan& plan = st->plan;
    plan.source = t;
    plan.pitch = t->pitch;
    plan.lineOffset = t->lineOffset;
    plan.groupCount = t->groupCount;
    if (!plan.groups.Allocate(st->mem, t->groupCount)) return kIracAllocPlanCopy;
    for (int32_t i = 0; i < t->groupCount; ++i) plan.groups[i] = t->groups[i];
    if (!plan.rangeCopies.Allocate(st->mem, t->groupCount)) return kIracAllocPlanCopy;
    for (int32_t i = 0; i < t->groupCount; ++i) {
        IracPassGroup& g = plan.groups[i];
        if (!plan.rangeCopies[i].Allocate(st->mem, g.passCount)) return kIracAllocPlanCopy;
        for (int16_t j = 0; j < g.passCount; ++j) plan.rangeCopies[i][j] = t->groups[i].ranges[j];
        // Copying a group copies only its ranges pointer, which still leads into the template.
        // Repointing it gives the plan its own ranges, and IracUseAltNozzleSet can later redirect
        // the same pointer.
        g.ranges = plan.rangeCopies[i].data();
    }
    return kIracOk;
}

// Does nothing unless the alternate ranges were built for the current groups, which the size
// comparison detects. The active bottom table is always reached through bottomPassTable while the
// other geometry's waits in spareBottomTable. The swap is skipped when the spare is empty, so both
// tables must be allocated for the exchange to be reversible.
void IracUseAltNozzleSet(IracPassPlan* plan) {
    IracAltNozzleSet& a = plan->altSet;
    if (!a.present || a.inUse || a.altRanges.size() != plan->groups.size()) return;
    plan->pitch = a.altPitch;
    plan->nozzleCount = a.altNozzleCount;
    for (int32_t g = 0; g < plan->groups.size(); ++g) plan->groups[g].ranges = a.altRanges[g].data();
    if (!a.spareBottomTable.empty()) std::swap(plan->bottomPassTable, a.spareBottomTable);
    a.inUse = true;
}

void IracUseMainNozzleSet(IracPassPlan* plan) {
    IracAltNozzleSet& a = plan->altSet;
    if (!a.inUse) return;
    plan->pitch = a.mainPitch;
    plan->nozzleCount = a.mainNozzleCount;
    for (int32_t g = 0; g < plan->groups.size(); ++g) plan->groups[g].ranges = a.mainRanges[g];
    if (!a.spareBottomTable.empty()) std::swap(plan->bottomPassTable, a.spareBottomTable);
    a.inUse = false;
}

namespace {

// IracBuildAltNozzleSet: every factor-th cycle position prints in the alternate geometry,
// with pitch 1 and factor times the nozzles.
int IracBuildAltNozzleSet(IracPassState* st) {
    IracPassPlan& plan = st->plan;
    IracAltNozzleSet& a = plan.altSet;
    if (!st->summary->perPassTableFlag || !a.present) return kIracOk;
    // A cycle length below 1 is raised to 1, since the factor serves as a divisor below. With
    // factor 4, a range of 3 to 10 becomes 12 to 40; nozzle 12 at pitch 1 lies 12 lines down, just
    // as nozzle 3 does at pitch 4. Positions 1, 2 and 3 get no range here and stay as Allocate
    // left them.
    const int32_t factor = std::max<int16_t>(st->summary->passCycleLength, 1);
    a.altPitch = 1;
    a.altNozzleCount = static_cast<int16_t>(factor * plan.nozzleCount);
    a.mainPitch = plan.pitch;
    a.mainNozzleCount = plan.nozzleCount;
    if (!a.altRanges.Allocate(st->mem, plan.groups.size()) || !a.mainRanges.Allocate(st->mem, plan.groups.size()))
        return 205;
    for (int32_t g = 0; g < plan.groups.size(); ++g) {
        const IracPassGroup& grp = plan.groups[g];
        if (!a.altRanges[g].Allocate(st->mem, grp.passCount)) return 205;
        for (int16_t i = 0; i < grp.passCount; ++i)
            if (i % factor == 0)
                a.altRanges[g][i] = NozzleRange{static_cast<int16_t>(grp.ranges[i].first * factor),
                                                static_cast<int16_t>(grp.ranges[i].end * factor)};
        // Only the pointer is remembered, so the main ranges must outlive the alternate set for
        // the switch back to work.
        a.mainRanges[g] = grp.ranges;
    }
    return kIracOk;
}

// Finds the reference pass whose unclaimed range starts exactly at `line`, takes its lines up to
// `limit` and returns its index in the scratch table, or -1. A phase of 0 accepts any column
// phase. Claiming shrinks the scratch entry, so the same lines cannot be claimed twice. The depth
// limit bounds the recursion by the number of reference passes.
int32_t IracClaimReferenceLines(IracPassPlan& plan, const IracPassGroup& ref, int32_t a, int64_t line, int64_t limit,
                            int phase, int32_t R, int depth) {
    if (depth > plan.referencePassCount + 1) return -1;
    int64_t t = static_cast<int64_t>(GroupPassLine(ref, a)) + R;
    if (t > ref.lastLine) return -1;
    for (int32_t j = 0; j < plan.referencePassCount; ++j) {
        if (j > 0) t += ref.feeds[GroupCyclePos(ref, a + j - 1)];
        if (t > ref.lastLine) return -1;
        IracBottomPassEntry& e = plan.referenceScratch[j];
        if (e.firstNozzle >= e.endNozzle) continue;
        if (phase != 0 && e.columnPhase != phase) continue;
        if (static_cast<int64_t>(plan.pitch) * e.firstNozzle + t != line) continue;
        const int64_t c = (limit - t) / plan.pitch;
        if (e.endNozzle < c) {
            e.firstNozzle = e.endNozzle;
            IracClaimReferenceLines(plan, ref, a, t + static_cast<int64_t>(plan.pitch) * e.endNozzle, limit,
                                e.columnPhase, R, depth + 1);
        } else {
            e.firstNozzle = static_cast<int16_t>(c);
        }
        return j;
    }
    return -1;
}

// Only bottom passes whose global number a + k is a multiple of `factor` get entries.
void IracBuildBottomPassTable(IracPassPlan& plan, const IracPassGroup& bottom, const IracPassGroup* ref, int32_t a, int32_t R,
                          int32_t factor = 1) {
    // The scratch table is refilled on each call because claiming consumes it, and because the
    // ranges differ between the two geometries. Entry j describes reference pass a + j, where a is
    // the number of passes that came before.
    if (ref && plan.referencePassCount > 0) {
        for (int32_t j = 0; j < plan.referencePassCount; ++j) {
            const NozzleRange& rg = ref->ranges[GroupCyclePos(*ref, a + j)];
            IracBottomPassEntry& e = plan.referenceScratch[j];
            e.firstNozzle = rg.first;
            e.endNozzle = rg.end;
            e.columnPhase = static_cast<uint8_t>(GroupColumnPhase(*ref, a + j));
            e.shareTag = static_cast<uint8_t>(GroupShareTag(*ref, a + j));
        }
    }
    int64_t u = static_cast<int64_t>(R) + bottom.firstLine;
    for (int32_t k = 0; u <= bottom.lastLine && k < plan.bottomPassTable.size(); ++k) {
        const NozzleRange& rg = bottom.ranges[GroupCyclePos(bottom, k)];
        if (rg.first < rg.end && ref && (static_cast<int64_t>(a) + k) % std::max(factor, 1) == 0) {
            const int64_t limit = u + static_cast<int64_t>(plan.pitch) * rg.end;
            // Tries the pass's nozzles from the lowest up until one lands on the start of an
            // unclaimed reference range. The entry then runs from that nozzle to the end of the
            // range and inherits the column phase and share tag of the claimed pass. If no nozzle
            // matches, the entry stays as allocated.
            for (int32_t n = rg.first; n < rg.end; ++n) {
                const int32_t j = IracClaimReferenceLines(plan, *ref, a, u + static_cast<int64_t>(plan.pitch) * n, limit,
                                                      0, R, 0);
                if (j >= 0) {
                    IracBottomPassEntry& e = plan.bottomPassTable[k];
                    e.firstNozzle = static_cast<int16_t>(n);
                    e.endNozzle = rg.end;
                    e.columnPhase = plan.referenceScratch[j].columnPhase;
                    e.shareTag = plan.referenceScratch[j].shareTag;
                    break;
                }
            }
        }
        u += bottom.feeds[GroupCyclePos(bottom, k)];
    }
}

void IracExtendBottomPass(IracPassPlan& plan, const IracPassGroup& bottom, int64_t line, int phase, int tag) {
    int64_t u = bottom.firstLine;
    for (int32_t k = 0; u <= bottom.lastLine && k < plan.bottomPassTable.size(); ++k) {
        IracBottomPassEntry& e = plan.bottomPassTable[k];
        if (e.firstNozzle < e.endNozzle && e.columnPhase == phase && e.shareTag != tag &&
            (u - line) % plan.pitch == 0) {
            const int64_t n = std::max<int64_t>((line - u) / plan.pitch, 0);
            if (n < e.firstNozzle) e.firstNozzle = static_cast<int16_t>(n);
            return;
        }
        u += bottom.feeds[GroupCyclePos(bottom, k)];
    }
}

// Widens bottom passes where body and transition passes lack a counterpart with the same column
// phase, another share tag and a matching line modulo the pitch. It edits entries that
// IracBuildBottomPassTable has already filled, so it must run after it. Missing groups of kind 3,
// 4 or 7 are replaced by the body or transition group itself.
void IracAlignBottomToTransition(IracPassState* st) {
    IracPassPlan& plan = st->plan;
    const IracPassGroup* S = LastOfKind(plan, 1);
    const IracPassGroup* T = LastOfKind(plan, 6);
    const IracPassGroup* bottom = LastOfKind(plan, 2);
    if (!S || !T || !bottom) return;
    const IracPassGroup* U = LastOfKind(plan, 3);
    const IracPassGroup* Wg = LastOfKind(plan, 4);
    const IracPassGroup* Y = LastOfKind(plan, 7);
    if (!U) U = S;
    if (!Wg) Wg = S;
    if (!Y) Y = T;
    const int32_t W = plan.pitch;
    int32_t n = plan.bodyPassCount;
    int64_t e = GroupPassLine(*S, n);
    int32_t i = GroupCyclePos(*S, n);
    const int32_t n0 = n;
    // Steps back from the index just past the last body pass while the lowest nozzle of the pass
    // still reaches the bottom group's first line. The index is decremented before its feed is
    // subtracted, because feeds[i] is the step from pass i to the next. Nothing is changed if the
    // walk gets below pass 1 or never moves.
    while (bottom->firstLine <= static_cast<int64_t>(Wg->ranges[i % Wg->passCount].end - 1) * W + e) {
        n -= 1;
        if (n < 1) return;
        i = PosMod(i - 1, S->passCount);
        e -= S->feeds[i];
    }
    if (n == n0) return;
    // The loop stopped on a pass that falls short of the bottom group, so the next one is the
    // first that reaches it.
    n += 1;
    const int64_t o = GroupPassLine(*S, n);
    int64_t w = o;
    for (int32_t p = n; w <= S->lastLine; ++p) {
        const int P = GroupColumnPhase(*S, p), Q = GroupShareTag(*S, p);
        const int32_t cp = GroupCyclePos(*S, p);
        bool shared = false;
        GroupWalk tw(*T);
        for (int guard = 0; tw.c <= T->lastLine && guard < kWalkLimit; ++guard, tw.Next()) {
            if (GroupColumnPhase(*T, tw.p) == P && GroupShareTag(*T, tw.p) != Q && (tw.c - w) % W == 0) {
                shared = true;
                break;
            }
        }
        if (!shared) IracExtendBottomPass(plan, *bottom, w + static_cast<int64_t>(W) * U->ranges[cp % U->passCount].first, P, Q);
        w += S->feeds[cp];
    }
    // With fewer transition passes than a full cycle, each one asks a bottom pass to start at its
    // own first printed line, or at the end of its body counterpart if that lies further down.
    if (plan.transitionPassCount < st->summary->passCycleLength) {
        GroupWalk tw(*T);
        for (int guard = 0; tw.c <= T->lastLine && guard < kWalkLimit; ++guard, tw.Next()) {
            const int P = GroupColumnPhase(*T, tw.p), Q = GroupShareTag(*T, tw.p);
            int64_t H = tw.c + static_cast<int64_t>(W) * Y->ranges[tw.cp() % Y->passCount].first;
            int64_t C = o;
            for (int32_t p = n; C <= S->lastLine; ++p) {
                const int32_t cp = GroupCyclePos(*S, p);
                if (GroupColumnPhase(*S, p) == P && GroupShareTag(*S, p) != Q && (tw.c - C) % W == 0) {
                    H = std::max<int64_t>(H, C + static_cast<int64_t>(W) * Wg->ranges[cp % Wg->passCount].end);
                    break;
                }
                C += S->feeds[cp];
            }
            IracExtendBottomPass(plan, *bottom, H, P, Q);
        }
    }
}

}  // namespace

int IracLayoutPasses(IracPassState* st, int32_t G, int32_t topShift, bool allocate) {
    IracPassPlan& plan = st->plan;
    const IracModeSummary& sum = *st->summary;
    const IracPassTemplate& tp = *plan.source;
    // Only a negative shift has an effect; it moves the start of the bottom and reference passes
    // up the page, which raises their pass counts.
    const int32_t R = topShift <= 0 ? topShift : 0;
    plan.endLimitLine = G;
    plan.topPassCount = plan.bodyPassCount = plan.transitionPassCount = 0;
    plan.bottomPassCount = plan.referencePassCount = 0;
    plan.nozzleCount = 0;
    int32_t SB = 0, SC = 0;
    for (int16_t i = 0; i < tp.bCount; ++i) SB += tp.b[0][i];
    for (int16_t i = 0; i < tp.cCount; ++i) SC += tp.c[0][i];
    int32_t bodyFirst = 0, lastBodyFeed = 0, bottomFirst = 0, transFirst = 0;
    bool hasTransition = false, hasBottom = false;
    if (G < -kLineLimit || G > kLineLimit) return kIracTemplateUnplannable;
    for (auto& g : plan.groups) {
        if (g.firstLine < -kLineLimit || g.firstLine > kLineLimit || g.lastLine < -kLineLimit || g.lastLine > kLineLimit)
            return kIracTemplateUnplannable;
        int32_t cf = 0;
        for (int16_t j = 0; j < g.passCount; ++j) {
            cf += g.feeds[j];
            plan.nozzleCount = std::max<int16_t>(plan.nozzleCount, g.ranges[j].end);
        }
        // A cycle's feed is kept in 16 bits: one that does not fit would walk the wrong way.
        if (cf < INT16_MIN || cf > INT16_MAX) return kIracTemplateUnplannable;
        g.cycleFeed = static_cast<int16_t>(cf);
        // These kinds are counted by dividing by cycleFeed and walking until the line passes
        // lastLine, so a zero or negative cycle would divide by zero or never finish.
        if (IsKind(g, {0, 1, 2, 5, 6}) && g.cycleFeed <= 0) return kIracTemplateUnplannable;
        if (g.kind == 1) {
            bodyFirst = g.firstLine;
            lastBodyFeed = g.feeds[g.passCount - 1];
        } else if (g.kind == 2) {
            bottomFirst = g.firstLine;
            hasBottom = true;
        } else if (g.kind == 6) {
            transFirst = g.firstLine;
            hasTransition = true;
        }
    }
    plan.bodyFirstLine = bodyFirst;
    plan.bottomFirstLine = bottomFirst;
    plan.transitionFirstLine = transFirst;
    if (int rc = IracBuildAltNozzleSet(st)) return rc;
    // With the alternate set in play the buffers take its nozzle count, factor times the main one,
    // so one allocation serves both geometries.
    plan.nozzleBufferSize = sum.perPassTableFlag && plan.altSet.present ? plan.altSet.altNozzleCount
                            : plan.specialPlane                         ? sum.rowGroupSize * sum.nozzleLimit
                                                                        : plan.nozzleCount;
    if (allocate) {
        IracPassNozzles& nz = st->nozzles;
        if (!nz.maskRows.Allocate(st->mem, plan.nozzleBufferSize) || !nz.states.Allocate(st->mem, plan.nozzleBufferSize) ||
            !nz.maskItems.Allocate(st->mem, plan.nozzleBufferSize))
            return kIracAllocPlanTables;
    }
    // Bottom alignment.
    const int32_t L = plan.lineOffset;
    int32_t f = 0, s4 = 0, aa = 0, ad = 0, e = 0, t = 0, v = 0;
    if (hasTransition) {
        if (SC <= 0 || SB <= 0) return kIracTemplateUnplannable;
        // Reduces the page end to an offset f in the transition cycle, then finds the row of c
        // holding it. With row lengths {4, 4, 8} and f = 6, the first row is passed, s4 becomes 4
        // and row 1 is chosen with 2 lines left over.
        f = CMod(L + lastBodyFeed - bodyFirst + transFirst + G, SC);
        int32_t a1 = 0, w = 0;
        while (w < tp.cCount - 1 && tp.c[0][w] <= f - s4) {
            s4 += tp.c[0][w];
            a1 += tp.c[1][w];
            ++w;
        }
        aa = tp.c[1][w];
        ad = tp.c[2][w];
        e = CMod(bottomFirst - transFirst - s4 + f, SB);
        int32_t row = w;
        for (int guard = 0; e - t >= tp.c[1][row]; ++guard) {
            // A row that advances by zero or less could keep this loop from ending, so such a
            // template is rejected.
            if (guard > kWalkLimit || tp.c[1][row] <= 0) return kIracTemplateUnplannable;
            t += tp.c[1][row];
            row = (row + 1) % tp.cCount;
        }
        v = CMod(a1 + t, SB);
    } else if (SB > 0) {
        e = CMod(L - bodyFirst + bottomFirst + G, SB);
    } else if (hasBottom) {
        return kIracTemplateUnplannable;
    }
    int32_t s = 0, ak = 0, am = 0;
    if (SB > 0) {
        int32_t row = 0;
        // First skips the rows already covered by v, then adds row lengths to s until the
        // remainder fits in the current row. With lengths {4, 4}, v = 0, t = 0 and e = 6, row 0
        // sets s to 4 and row 1 is chosen with 2 lines over.
        for (int guard = 0;; ++guard) {
            if (guard > kWalkLimit) return kIracTemplateUnplannable;
            if (v > 0) {
                v -= tp.b[0][row];
            } else if (e - t - s < tp.b[0][row]) {
                break;
            } else {
                s += tp.b[0][row];
            }
            row = (row + 1) % tp.bCount;
        }
        ak = tp.b[2][row] + (tp.b[1][row] ? e - s : 0);
        am = tp.b[3][row];
    }
    const int32_t d = e - t;
    plan.bottomAlignLine = G - d;
    // Group lines.
    for (auto& g : plan.groups) {
        // Lines of zero or more count from the page top and negative ones from the end limit,
        // while a lastLine of 0 means up to G - 1. Without a transition, a body lastLine of -10
        // with G = 1000, d = 6 and s = 4 becomes 988. The signs are read before being overwritten,
        // so this conversion can run only once per loaded template.
        if (g.firstLine >= 0) g.firstLine -= L;
        else if (g.kind == 2) g.firstLine = g.firstLine - d + s + ak + G;
        else if (IsKind(g, {6, 7, 8}) || (g.kind == 5 && hasTransition)) g.firstLine = g.firstLine - f + s4 + aa + G;
        else g.firstLine = g.firstLine - d + G;
        if (g.lastLine == 0) g.lastLine = G - 1;
        else if (g.lastLine > 0) g.lastLine -= L;
        else if (g.kind == 2) g.lastLine = g.lastLine - d + s + ak + G;
        else if (IsKind(g, {1, 3, 4}) && hasTransition) g.lastLine = g.lastLine - f + s4 + G;
        else g.lastLine = g.lastLine - d + s + G;
        g.passPhase = 0;
        g.columnPhaseStart = 0;
        if (g.kind == 2) g.passPhase = static_cast<int16_t>(PosMod(am, g.passCount));
        if (hasTransition && IsKind(g, {5, 6, 7, 8})) g.passPhase = static_cast<int16_t>(PosMod(ad, g.passCount));
    }
    // Pass counts.
    auto countPasses = [](const IracPassGroup& g, int32_t r) -> int32_t {
        const int64_t span = static_cast<int64_t>(g.lastLine) - g.firstLine - r;
        if (span < 0) return 0;
        int64_t h = (span / g.cycleFeed) * g.passCount;
        int64_t u = (h / g.passCount) * g.cycleFeed + g.firstLine + r;
        int32_t pos = g.passPhase;
        while (u <= g.lastLine) {
            u += g.feeds[pos];
            pos = (pos + 1) % g.passCount;
            ++h;
        }
        return static_cast<int32_t>(std::min<int64_t>(h, INT_MAX / 2));
    };
    const IracPassGroup* body = nullptr;
    for (auto& g : plan.groups) {
        if (g.kind == 1) body = &g;
        if (!IsKind(g, {0, 1, 2, 5, 6})) continue;
        const int32_t h = countPasses(g, (g.kind == 2 || g.kind == 5) ? R : 0);
        switch (g.kind) {
            case 0: plan.topPassCount = h; break;
            case 1:
                plan.bodyPassCount = h;
                plan.bodyFirstLine = g.firstLine;
                break;
            case 2:
                plan.bottomPassCount = h;
                plan.bottomFirstLine = g.firstLine;
                break;
            // The reference group is counted from its own start, so the passes of the phase before
            // it are taken off. That count must already be set, which makes the order of groups in
            // the template matter.
            case 5:
                if (hasTransition) {
                    plan.referencePassCount = h - plan.transitionPassCount;
                    if (body) {
                        g.columnPhaseStart = static_cast<int16_t>(plan.bodyPassCount % body->phaseCount);
                        g.tagPhaseStart = static_cast<int16_t>((body->tagPhaseStart + plan.bodyPassCount) % body->tagCount);
                    }
                } else {
                    plan.referencePassCount = h - plan.bodyPassCount;
                }
                break;
            case 6:
                plan.transitionPassCount = h;
                plan.transitionFirstLine = g.firstLine;
                break;
        }
    }
    if (const IracPassGroup* b = LastOfKind(plan, 1)) {
        for (auto& g : plan.groups)
            if (IsKind(g, {6, 7, 8})) {
                // Transition passes restart their index at 0 but carry on the body's column and
                // tag cycles. After 10 body passes with 4 column phases they start at phase 2.
                g.columnPhaseStart = static_cast<int16_t>(plan.bodyPassCount % b->phaseCount);
                g.tagPhaseStart = static_cast<int16_t>((b->tagPhaseStart + plan.bodyPassCount) % b->tagCount);
            }
    }
    if (!allocate) return kIracOk;
    if (plan.bottomPassCount == 0) {
        // Trim the last phase to the passes that still print a line above G.
        IracPassGroup* X = nullptr;
        int32_t* count = nullptr;
        std::initializer_list<int> checkTrans = {6, 7}, checkBody = {1, 3};
        const std::initializer_list<int>* check = nullptr;
        if (plan.transitionPassCount != 0) {
            X = LastOfKind(plan, 6);
            count = &plan.transitionPassCount;
            check = &checkTrans;
        } else if (plan.bodyPassCount != 0) {
            X = LastOfKind(plan, 1);
            count = &plan.bodyPassCount;
            check = &checkBody;
        }
        if (X) {
            int32_t n = *count;
            if (R != 0) n = countPasses(*X, R);
            int32_t V = n;
            int32_t l = PosMod(static_cast<int64_t>(X->passPhase) + V, X->passCount);
            int64_t u = static_cast<int64_t>(GroupPassLine(*X, V)) + R;
            for (;;) {
                if (V < 0) {
                    *count = 0;
                    break;
                }
                bool prints = false;
                for (auto& g : plan.groups) {
                    if (!IsKind(g, *check)) continue;
                    if (static_cast<int64_t>(plan.pitch) * g.ranges[l % g.passCount].first + u < G) {
                        prints = true;
                        break;
                    }
                }
                if (prints) {
                    *count = V + 1;
                    break;
                }
                l = PosMod(l - 1, X->passCount);
                u -= X->feeds[l];
                V -= 1;
            }
        }
        return kIracOk;
    }
    if (plan.referencePassCount < 1) return kIracNoReferencePasses;
    if (!plan.referenceScratch.Allocate(st->mem, plan.referencePassCount)) return kIracAllocPlanTables;
    const IracPassGroup* bottom = LastOfKind(plan, 2);
    const IracPassGroup* ref = LastOfKind(plan, 5);
    if (sum.perPassTableFlag && plan.altSet.present) {
        // Both geometries get a bottom table: the alternate one prints only every F-th pass.
        IracAltNozzleSet& alt = plan.altSet;
        if (!alt.spareBottomTable.Allocate(st->mem, plan.bottomPassCount) ||
            !plan.bottomPassTable.Allocate(st->mem, plan.bottomPassCount)) {
            alt.spareBottomTable.Reset();
            plan.referenceScratch.Reset();
            return kIracAllocAltBottomTable;
        }
        // The builder writes to whichever table is active, so the geometry is switched before each
        // build. The switch back parks the alternate table in the spare slot and leaves the plan
        // in the main geometry.
        IracUseAltNozzleSet(&plan);
        IracBuildBottomPassTable(plan, *bottom, LastOfKind(plan, 5), plan.bodyPassCount, R,
                             std::max<int16_t>(sum.passCycleLength, 1));
        IracUseMainNozzleSet(&plan);
        IracBuildBottomPassTable(plan, *bottom, ref, plan.bodyPassCount, R);
    } else if (!plan.bottomPassTable.Allocate(st->mem, plan.bottomPassCount)) {
        plan.referenceScratch.Reset();
        return kIracAllocPlanTables;
    } else if (hasTransition) {
        IracBuildBottomPassTable(plan, *bottom, ref, plan.transitionPassCount, R);
        IracAlignBottomToTransition(st);
    } else {
        IracBuildBottomPassTable(plan, *bottom, ref, plan.bodyPassCount, R);
    }
    plan.referenceScratch.Reset();
    // Drops trailing bottom passes that are empty or start at or below G. Empty passes between
    // printing ones still count, since their feeds are part of the walk. At least one pass remains
    // even if none prints, and the table keeps its allocated size.
    int32_t lastGood = 0;
    int64_t u = static_cast<int64_t>(R) + bottom->firstLine;
    for (int32_t k = 0; u <= bottom->lastLine && k < plan.bottomPassTable.size(); ++k) {
        const IracBottomPassEntry& en = plan.bottomPassTable[k];
        if (en.firstNozzle < en.endNozzle && static_cast<int64_t>(plan.pitch) * en.firstNozzle + u < G) lastGood = k;
        u += bottom->feeds[GroupCyclePos(*bottom, k)];
    }
    plan.bottomPassCount = lastGood + 1;
    return kIracOk;
}

}  // namespace kv::raster

#include "driver/gd/raster/pass_plan.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/int_math.h"

namespace kv::raster {
namespace {

// Remainder with the sign of the dividend, as the planner's arithmetic is defined.
int32_t CMod(int32_t a, int32_t n) { return n == 0 ? 0 : a % n; }

bool IsKind(const PassGroup& g, std::initializer_list<int> kinds) {
    for (int k : kinds)
        if (g.kind == k) return true;
    return false;
}

PassGroup* LastOfKind(PassPlan& plan, int kind) {
    PassGroup* found = nullptr;
    for (auto& g : plan.groups)
        if (g.kind == kind) found = &g;
    return found;
}

const PassGroup* FirstOfKind(const PassGroup* groups, int32_t count, int kind) {
    for (int32_t i = 0; i < count; ++i)
        if (groups[i].kind == kind) return &groups[i];
    return nullptr;
}

const PassTemplate* TemplateOfType(const ModeSummary& s, int type) {
    if (type < 0 || type > 3) return nullptr;
    const int16_t idx = s.templateIndex[type];
    if (idx < 0 || idx >= s.templates.size()) return nullptr;
    return &s.templates[idx];
}

// Walks a group's passes from pass 0: c is the top line, p the pass number.
struct GroupWalk {
    const PassGroup& g;
    int32_t p = 0;
    int64_t c = 0;
    explicit GroupWalk(const PassGroup& group) : g(group), c(group.firstLine) {}
    void Next() {
        c += g.feeds[PosMod(static_cast<int64_t>(g.passPhase) + p, g.passCount)];
        ++p;
    }
    // Skips whole cycles, then passes, until the line exceeds `line`.
    void SkipTo(int64_t line) {
        if (c > line) return;
        if (g.cycleFeed > 0) {
            const int64_t cycles = (line - c) / g.cycleFeed;
            p += static_cast<int32_t>(cycles * g.passCount);
            c += cycles * g.cycleFeed;
        }
        int guard = 0;
        while (c <= line && guard++ < 1 << 20) Next();
    }
    int32_t cp() const { return PosMod(static_cast<int64_t>(g.passPhase) + p, g.passCount); }
};

constexpr int kWalkLimit = 1 << 22;
// Page lengths and group lines the planner places, far beyond any page, so that its sums of a
// few of them and of 16-bit feeds and offsets stay within 32 bits.
constexpr int32_t kLineLimit = 1 << 28;

}  // namespace

int32_t GroupCyclePos(const PassGroup& g, int32_t p) { return PosMod(static_cast<int64_t>(g.passPhase) + p, g.passCount); }

int32_t GroupPassLine(const PassGroup& g, int32_t p) {
    const int32_t n = g.passCount;
    int64_t line = g.firstLine + static_cast<int64_t>(p / n) * g.cycleFeed;
    const int32_t rest = p % n;
    for (int32_t j = 0; j < rest; ++j) line += g.feeds[PosMod(static_cast<int64_t>(g.passPhase) + j, n)];
    return static_cast<int32_t>(line);
}

int16_t GroupColumnPhase(const PassGroup& g, int32_t p) {
    return g.columnPhases[PosMod(static_cast<int64_t>(g.columnPhaseStart) + p, g.phaseCount)];
}

int16_t GroupShareTag(const PassGroup& g, int32_t p) {
    return g.shareTags[PosMod(static_cast<int64_t>(g.tagPhaseStart) + p, g.tagCount)];
}

// ---------------------------------------------------------------- planner

void IracFreePassTables(PassState* st) {
    PassPlan& plan = st->plan;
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

int IracLoadPassTemplate(PassState* st, int type) {
    const PassTemplate* t = TemplateOfType(*st->summary, type);
    if (!t) return kIracNoTemplate;
    PassPlan& plan = st->plan;
    plan.source = t;
    plan.pitch = t->pitch;
    plan.lineOffset = t->lineOffset;
    plan.groupCount = t->groupCount;
    if (!plan.groups.Allocate(st->mem, t->groupCount)) return kIracAllocPlanCopy;
    for (int32_t i = 0; i < t->groupCount; ++i) plan.groups[i] = t->groups[i];
    if (!plan.rangeCopies.Allocate(st->mem, t->groupCount)) return kIracAllocPlanCopy;
    for (int32_t i = 0; i < t->groupCount; ++i) {
        PassGroup& g = plan.groups[i];
        if (!plan.rangeCopies[i].Allocate(st->mem, g.passCount)) return kIracAllocPlanCopy;
        for (int16_t j = 0; j < g.passCount; ++j) plan.rangeCopies[i][j] = t->groups[i].ranges[j];
        g.ranges = plan.rangeCopies[i].data();
    }
    return kIracOk;
}

void IracUseAltNozzleSet(PassPlan* plan) {
    AltNozzleSet& a = plan->altSet;
    if (!a.present || a.inUse || a.altRanges.size() != plan->groups.size()) return;
    plan->pitch = a.altPitch;
    plan->nozzleCount = a.altNozzleCount;
    for (int32_t g = 0; g < plan->groups.size(); ++g) plan->groups[g].ranges = a.altRanges[g].data();
    if (!a.spareBottomTable.empty()) std::swap(plan->bottomPassTable, a.spareBottomTable);
    a.inUse = true;
}

void IracUseMainNozzleSet(PassPlan* plan) {
    AltNozzleSet& a = plan->altSet;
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
int BuildAltNozzleSet(PassState* st) {
    PassPlan& plan = st->plan;
    AltNozzleSet& a = plan.altSet;
    if (!st->summary->perPassTableFlag || !a.present) return kIracOk;
    const int32_t factor = std::max<int16_t>(st->summary->passCycleLength, 1);
    a.altPitch = 1;
    a.altNozzleCount = static_cast<int16_t>(factor * plan.nozzleCount);
    a.mainPitch = plan.pitch;
    a.mainNozzleCount = plan.nozzleCount;
    if (!a.altRanges.Allocate(st->mem, plan.groups.size()) || !a.mainRanges.Allocate(st->mem, plan.groups.size()))
        return 205;
    for (int32_t g = 0; g < plan.groups.size(); ++g) {
        const PassGroup& grp = plan.groups[g];
        if (!a.altRanges[g].Allocate(st->mem, grp.passCount)) return 205;
        for (int16_t i = 0; i < grp.passCount; ++i)
            if (i % factor == 0)
                a.altRanges[g][i] = NozzleRange{static_cast<int16_t>(grp.ranges[i].first * factor),
                                                static_cast<int16_t>(grp.ranges[i].end * factor)};
        a.mainRanges[g] = grp.ranges;
    }
    return kIracOk;
}

int32_t ClaimReferenceLines(PassPlan& plan, const PassGroup& ref, int32_t a, int64_t line, int64_t limit,
                            int phase, int32_t R, int depth) {
    if (depth > plan.referencePassCount + 1) return -1;
    int64_t t = static_cast<int64_t>(GroupPassLine(ref, a)) + R;
    if (t > ref.lastLine) return -1;
    for (int32_t j = 0; j < plan.referencePassCount; ++j) {
        if (j > 0) t += ref.feeds[GroupCyclePos(ref, a + j - 1)];
        if (t > ref.lastLine) return -1;
        BottomPassEntry& e = plan.referenceScratch[j];
        if (e.firstNozzle >= e.endNozzle) continue;
        if (phase != 0 && e.columnPhase != phase) continue;
        if (static_cast<int64_t>(plan.pitch) * e.firstNozzle + t != line) continue;
        const int64_t c = (limit - t) / plan.pitch;
        if (e.endNozzle < c) {
            e.firstNozzle = e.endNozzle;
            ClaimReferenceLines(plan, ref, a, t + static_cast<int64_t>(plan.pitch) * e.endNozzle, limit,
                                e.columnPhase, R, depth + 1);
        } else {
            e.firstNozzle = static_cast<int16_t>(c);
        }
        return j;
    }
    return -1;
}

// Only bottom passes whose global number a + k is a multiple of `factor` get entries.
void BuildBottomPassTable(PassPlan& plan, const PassGroup& bottom, const PassGroup* ref, int32_t a, int32_t R,
                          int32_t factor = 1) {
    if (ref && plan.referencePassCount > 0) {
        for (int32_t j = 0; j < plan.referencePassCount; ++j) {
            const NozzleRange& rg = ref->ranges[GroupCyclePos(*ref, a + j)];
            BottomPassEntry& e = plan.referenceScratch[j];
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
            for (int32_t n = rg.first; n < rg.end; ++n) {
                const int32_t j = ClaimReferenceLines(plan, *ref, a, u + static_cast<int64_t>(plan.pitch) * n, limit,
                                                      0, R, 0);
                if (j >= 0) {
                    BottomPassEntry& e = plan.bottomPassTable[k];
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

void ExtendBottomPass(PassPlan& plan, const PassGroup& bottom, int64_t line, int phase, int tag) {
    int64_t u = bottom.firstLine;
    for (int32_t k = 0; u <= bottom.lastLine && k < plan.bottomPassTable.size(); ++k) {
        BottomPassEntry& e = plan.bottomPassTable[k];
        if (e.firstNozzle < e.endNozzle && e.columnPhase == phase && e.shareTag != tag &&
            (u - line) % plan.pitch == 0) {
            const int64_t n = std::max<int64_t>((line - u) / plan.pitch, 0);
            if (n < e.firstNozzle) e.firstNozzle = static_cast<int16_t>(n);
            return;
        }
        u += bottom.feeds[GroupCyclePos(bottom, k)];
    }
}

void AlignBottomToTransition(PassState* st) {
    PassPlan& plan = st->plan;
    const PassGroup* S = LastOfKind(plan, 1);
    const PassGroup* T = LastOfKind(plan, 6);
    const PassGroup* bottom = LastOfKind(plan, 2);
    if (!S || !T || !bottom) return;
    const PassGroup* U = LastOfKind(plan, 3);
    const PassGroup* Wg = LastOfKind(plan, 4);
    const PassGroup* Y = LastOfKind(plan, 7);
    if (!U) U = S;
    if (!Wg) Wg = S;
    if (!Y) Y = T;
    const int32_t W = plan.pitch;
    int32_t n = plan.bodyPassCount;
    int64_t e = GroupPassLine(*S, n);
    int32_t i = GroupCyclePos(*S, n);
    const int32_t n0 = n;
    while (bottom->firstLine <= static_cast<int64_t>(Wg->ranges[i % Wg->passCount].end - 1) * W + e) {
        n -= 1;
        if (n < 1) return;
        i = PosMod(i - 1, S->passCount);
        e -= S->feeds[i];
    }
    if (n == n0) return;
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
        if (!shared) ExtendBottomPass(plan, *bottom, w + static_cast<int64_t>(W) * U->ranges[cp % U->passCount].first, P, Q);
        w += S->feeds[cp];
    }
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
            ExtendBottomPass(plan, *bottom, H, P, Q);
        }
    }
}

}  // namespace

int IracLayoutPasses(PassState* st, int32_t G, int32_t topShift, bool allocate) {
    PassPlan& plan = st->plan;
    const ModeSummary& sum = *st->summary;
    const PassTemplate& tp = *plan.source;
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
    if (int rc = BuildAltNozzleSet(st)) return rc;
    plan.nozzleBufferSize = sum.perPassTableFlag && plan.altSet.present ? plan.altSet.altNozzleCount
                            : plan.specialPlane                         ? sum.rowGroupSize * sum.nozzleLimit
                                                                        : plan.nozzleCount;
    if (allocate) {
        PassNozzles& nz = st->nozzles;
        if (!nz.maskRows.Allocate(st->mem, plan.nozzleBufferSize) || !nz.states.Allocate(st->mem, plan.nozzleBufferSize) ||
            !nz.maskItems.Allocate(st->mem, plan.nozzleBufferSize))
            return kIracAllocPlanTables;
    }
    // Bottom alignment.
    const int32_t L = plan.lineOffset;
    int32_t f = 0, s4 = 0, aa = 0, ad = 0, e = 0, t = 0, v = 0;
    if (hasTransition) {
        if (SC <= 0 || SB <= 0) return kIracTemplateUnplannable;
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
    auto countPasses = [](const PassGroup& g, int32_t r) -> int32_t {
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
    const PassGroup* body = nullptr;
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
    if (const PassGroup* b = LastOfKind(plan, 1)) {
        for (auto& g : plan.groups)
            if (IsKind(g, {6, 7, 8})) {
                g.columnPhaseStart = static_cast<int16_t>(plan.bodyPassCount % b->phaseCount);
                g.tagPhaseStart = static_cast<int16_t>((b->tagPhaseStart + plan.bodyPassCount) % b->tagCount);
            }
    }
    if (!allocate) return kIracOk;
    if (plan.bottomPassCount == 0) {
        // Trim the last phase to the passes that still print a line above G.
        PassGroup* X = nullptr;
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
    const PassGroup* bottom = LastOfKind(plan, 2);
    const PassGroup* ref = LastOfKind(plan, 5);
    if (sum.perPassTableFlag && plan.altSet.present) {
        // Both geometries get a bottom table: the alternate one prints only every F-th pass.
        AltNozzleSet& alt = plan.altSet;
        if (!alt.spareBottomTable.Allocate(st->mem, plan.bottomPassCount) ||
            !plan.bottomPassTable.Allocate(st->mem, plan.bottomPassCount)) {
            alt.spareBottomTable.Reset();
            plan.referenceScratch.Reset();
            return kIracAllocAltBottomTable;
        }
        IracUseAltNozzleSet(&plan);
        BuildBottomPassTable(plan, *bottom, LastOfKind(plan, 5), plan.bodyPassCount, R,
                             std::max<int16_t>(sum.passCycleLength, 1));
        IracUseMainNozzleSet(&plan);
        BuildBottomPassTable(plan, *bottom, ref, plan.bodyPassCount, R);
    } else if (!plan.bottomPassTable.Allocate(st->mem, plan.bottomPassCount)) {
        plan.referenceScratch.Reset();
        return kIracAllocPlanTables;
    } else if (hasTransition) {
        BuildBottomPassTable(plan, *bottom, ref, plan.transitionPassCount, R);
        AlignBottomToTransition(st);
    } else {
        BuildBottomPassTable(plan, *bottom, ref, plan.bodyPassCount, R);
    }
    plan.referenceScratch.Reset();
    int32_t lastGood = 0;
    int64_t u = static_cast<int64_t>(R) + bottom->firstLine;
    for (int32_t k = 0; u <= bottom->lastLine && k < plan.bottomPassTable.size(); ++k) {
        const BottomPassEntry& en = plan.bottomPassTable[k];
        if (en.firstNozzle < en.endNozzle && static_cast<int64_t>(plan.pitch) * en.firstNozzle + u < G) lastGood = k;
        u += bottom->feeds[GroupCyclePos(*bottom, k)];
    }
    plan.bottomPassCount = lastGood + 1;
    return kIracOk;
}

// ---------------------------------------------------------------- pass state

int IracStartPassState(PassState* st, int32_t planLines, int planeCount, const uint8_t* planeColours,
                       uint16_t planeMask, int32_t* startPosition, int16_t* specialPlane) {
    const ModeSummary& s = *st->summary;
    const int adj = st->options ? st->options->adjust : 0;
    const int res = s.verticalResolution;
    IracFreePassTables(st);
    st->endPlanLines = 0;
    st->passCounter = 0;
    st->topShift = 0;
    st->referencePlane = 0;
    st->restartOffset = 0;
    st->plan = PassPlan();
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
        d = std::min<int32_t>(d, -rlo);
        if (s.headRowAdjust && adj != 0 && c != 0) {
            const int32_t h = k < s.headRowOffsets.size() ? s.headRowOffsets[k] : 0;
            const int16_t q = static_cast<int16_t>(((c - h) * adj * 10 / c) * res / 25400);
            st->planeOffsets[j] = static_cast<int16_t>((adj > 0 ? (q + 5) / 10 : (q - 5) / 10) - rlo);
        }
        if (st->planeOffsets[j] > st->planeOffsets[st->referencePlane]) st->referencePlane = static_cast<int16_t>(j);
        if (st->planeOffsets[j] < st->planeOffsets[minPlane]) minPlane = j;
        rankKey[j] = rlo;
        ++j;
    }
    st->planeCount = static_cast<int16_t>(j);
    const int16_t e = st->planeOffsets[st->referencePlane];
    if (e != 0)
        for (int i = 0; i < j; ++i) st->planeOffsets[i] = static_cast<int16_t>(st->planeOffsets[i] - e);
    st->topShift = st->planeOffsets[minPlane];
    const int64_t start = static_cast<int64_t>(s.variantOffset) - st->topShift + d;
    if (start < INT32_MIN || start > INT32_MAX) return kIracModeRecordDamaged;
    *startPosition = static_cast<int32_t>(start);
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
        if (st->specialPlaneIndex >= 0 && planeCount < s.rowCount) {
            int16_t mx = 0;
            for (int r = 0; r < s.rowCount; ++r) mx = std::max(mx, s.rowLineOffsets[r]);
            st->topShift = static_cast<int16_t>(-mx);
        }
    }
    return kIracOk;
}

int IracPlanPasses(PassState* st, int32_t* firstLine) {
    int code = IracLoadPassTemplate(st, 0);
    if (code) return code;
    code = IracLayoutPasses(st, st->plan.planLines, st->topShift, true);
    if (code) return code;
    for (const auto& g : st->plan.groups)
        if (g.kind == 0 || g.kind == 1) {
            st->currentLine = g.firstLine;
            break;
        }
    if (st->plan.topPassCount == 0) {
        st->plan.flags = static_cast<int16_t>((st->plan.flags & ~2) | 4);
    }
    *firstLine = st->currentLine;
    return kIracOk;
}

void IracShiftBodyRanges(PassPlan* plan, int32_t a, int32_t b) {
    const int32_t W = plan->pitch;
    const int32_t c = (b - a) / W;
    PassGroup* upper = LastOfKind(*plan, 3);
    PassGroup* body = LastOfKind(*plan, 1);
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
    PassGroup* X = upper ? upper : body;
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

int IracReplanPasses(PassState* st, int type, int32_t a, int32_t* firstLine) {
    IracFreePassTables(st);
    int code = IracLoadPassTemplate(st, type < 0 ? 0 : type);
    if (code) return code;
    PassPlan& plan = st->plan;
    switch (type) {
        case -1: plan.planLines = a; break;
        case 0:
        case 1:
            st->restartOffset = a;
            st->passCounter = 0;
            if (a <= 0) {
                plan.lineOffset = static_cast<int16_t>(plan.lineOffset - a);
            } else {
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
    if (!IracAssignPassNozzles(st, st->planeOffsets[st->referencePlane], st->passCounter)) return kIracPassBeyondPlanReplan;
    st->currentLine = st->nozzles.topLine;
    *firstLine = st->currentLine;
    return kIracOk;
}

int IracAdvancePass(PassState* st, int32_t* currentLine, bool* done) {
    const PassPlan& plan = st->plan;
    const int32_t total = plan.topPassCount + plan.bodyPassCount + plan.transitionPassCount + plan.bottomPassCount;
    if (st->passCounter >= total - 1) {
        *done = true;
        *currentLine = st->currentLine;
        return kIracOk;
    }
    *done = false;
    st->passCounter += 1;
    if (!IracAssignPassNozzles(st, st->planeOffsets[st->referencePlane], st->passCounter)) return kIracPassBeyondPlanAdvance;
    st->currentLine = st->nozzles.topLine;
    *currentLine = st->currentLine;
    if (st->passCounter % std::max<int16_t>(st->summary->passCycleLength, 1) == 0) {
        st->plan.flags = 0;
        st->cutLine = -1;
    }
    return kIracOk;
}

void IracEndPassState(PassState* st) { IracFreePassTables(st); }

// ---------------------------------------------------------------- nozzle assignment

namespace {

struct Assign {
    PassState* st;
    PassPlan& plan;
    PassNozzles& nz;
    int32_t W, Z;
    Assign(PassState* s) : st(s), plan(s->plan), nz(s->nozzles), W(s->plan.pitch), Z(s->plan.nozzleCount) {
        Z = std::min<int32_t>(Z, nz.states.size());
    }
    int64_t reach() const { return static_cast<int64_t>(nz.topLine) + static_cast<int64_t>(W) * (Z - 1); }

    // Calls fn(k, row) for the current nozzles that print the lines of a pass at top c with range r.
    template <class Fn>
    bool Affected(int64_t c, NozzleRange r, Fn fn) {
        const int64_t diff = c - nz.topLine;
        if (diff % W != 0) return false;
        const int64_t A = r.first + diff / W;
        const int64_t lo = std::max<int64_t>(A, 0);
        const int64_t hi = std::min<int64_t>(A + r.end - r.first, Z);
        bool any = false;
        for (int64_t k = lo; k < hi; ++k) any |= fn(static_cast<int32_t>(k), static_cast<int32_t>(k - A));
        return any;
    }

    void MarkGroupPass(const PassGroup& X, int s, int32_t p) {
        const int32_t cp = GroupCyclePos(X, p);
        if (s == 1) {
            nz.topLine = GroupPassLine(X, p);
            nz.columnPhase = GroupColumnPhase(X, p);
            nz.shareTag = GroupShareTag(X, p);
        }
        const NozzleRange r = X.ranges[cp];
        for (int32_t k = std::max<int32_t>(r.first, 0); k < std::min<int32_t>(r.end, Z); ++k) {
            nz.states[k] = static_cast<uint8_t>(s);
            nz.maskRows[k] = k - r.first;
            if (X.hasMaskItems) nz.maskItems[k] = X.maskItems[cp];
        }
    }
    void PlaceGroupPass(const PassGroup& X, int32_t p) {
        nz.topLine = GroupPassLine(X, p);
        nz.columnPhase = GroupColumnPhase(X, p);
        nz.shareTag = GroupShareTag(X, p);
        const NozzleRange r = X.ranges[GroupCyclePos(X, p)];
        for (int32_t k = std::max<int32_t>(r.first, 0); k < std::min<int32_t>(r.end, Z); ++k) {
            nz.states[k] = 1;
            nz.maskRows[k] = k - r.first;
        }
    }
    void MarkSharedNozzles(const PassGroup& X, int s, int32_t p) {
        const int32_t cp = GroupCyclePos(X, p);
        const NozzleRange r = X.ranges[cp];
        for (int32_t k = std::max<int32_t>(r.first, 0); k < std::min<int32_t>(r.end, Z); ++k) {
            if (nz.states[k] != 5) continue;
            nz.states[k] = static_cast<uint8_t>(s);
            nz.maskRows[k] = k - r.first;
            if (X.hasMaskItems) nz.maskItems[k] = X.maskItems[cp];
        }
    }
    void DropLaterLines(const PassGroup& X) {
        const int64_t lim = std::min<int64_t>(X.lastLine, reach());
        GroupWalk w(X);
        for (int guard = 0; w.c <= lim && guard < kWalkLimit; ++guard, w.Next()) {
            if (w.c <= nz.topLine || GroupColumnPhase(X, w.p) != nz.columnPhase) continue;
            Affected(w.c, X.ranges[w.cp()], [&](int32_t k, int32_t) {
                if (nz.states[k] == 1) nz.states[k] = 0;
                return false;
            });
        }
    }
    void MarkOverlapLines(const PassGroup& X, int s) {
        const int64_t lim = std::min<int64_t>(X.lastLine, reach());
        GroupWalk w(X);
        for (int guard = 0; w.c <= lim && guard < kWalkLimit; ++guard, w.Next()) {
            if (GroupColumnPhase(X, w.p) != nz.columnPhase) continue;
            if (s == 3 && w.c <= nz.topLine) continue;
            const int32_t cp = w.cp();
            const bool changed = Affected(w.c, X.ranges[cp], [&](int32_t k, int32_t row) {
                if (nz.states[k] != 1) return false;
                nz.states[k] = static_cast<uint8_t>(s);
                nz.maskRows[k] = row;
                if (X.hasMaskItems) nz.maskItems[k] = X.maskItems[cp];
                return true;
            });
            if (changed) {
                if (s == 2) nz.sequenceA = w.p;
                if (s == 3) nz.sequenceB = w.p;
            }
        }
    }
    // The walk shared by the transition and bottom handlers; fn(walk) per pass up to the limit.
    template <class Fn>
    void TransitionWalk(const PassGroup& X, int64_t limit, Fn fn) {
        if (plan.transitionPassCount <= 0) return;
        const int64_t span = static_cast<int64_t>(W) * (Z - 1);
        if (X.firstLine > nz.topLine + span || X.lastLine + span < nz.topLine) return;
        GroupWalk w(X);
        if (X.firstLine < nz.topLine - span) w.SkipTo(nz.topLine - span);
        for (int guard = 0; w.c <= limit && guard < kWalkLimit; ++guard, w.Next())
            if (!fn(w)) break;
    }
    void ResolveBodyOverlap(const PassGroup& X) {
        TransitionWalk(X, std::min<int64_t>(X.lastLine, reach()), [&](GroupWalk& w) {
            if (w.c == nz.topLine || GroupColumnPhase(X, w.p) != nz.columnPhase) return true;
            const bool sameTag = GroupShareTag(X, w.p) == nz.shareTag;
            Affected(w.c, X.ranges[w.cp()], [&](int32_t k, int32_t) {
                if (nz.states[k] >= 1 && nz.states[k] <= 3) nz.states[k] = sameTag ? 0 : 5;
                return false;
            });
            return true;
        });
    }
    void ShareTransitionLines(const PassGroup& X, int32_t planeOffset) {
        TransitionWalk(X, std::min<int64_t>(static_cast<int64_t>(X.lastLine) - planeOffset, reach()), [&](GroupWalk& w) {
            if (w.p >= plan.transitionPassCount) return false;
            if (w.c == nz.topLine || GroupColumnPhase(X, w.p) != nz.columnPhase || GroupShareTag(X, w.p) == nz.shareTag)
                return true;
            Affected(w.c, X.ranges[w.cp()], [&](int32_t k, int32_t) {
                if (nz.states[k] >= 1 && nz.states[k] <= 3) nz.states[k] = 5;
                return false;
            });
            return true;
        });
    }
    void ShareBottomLines(const PassGroup& X) {
        TransitionWalk(X, std::min<int64_t>(X.lastLine, reach()), [&](GroupWalk& w) {
            if (w.p >= plan.bottomPassTable.size()) return false;
            const BottomPassEntry& e = plan.bottomPassTable[w.p];
            if (w.c == nz.topLine || static_cast<int8_t>(e.columnPhase) != nz.columnPhase ||
                static_cast<int8_t>(e.shareTag) == nz.shareTag)
                return true;
            Affected(w.c, NozzleRange{e.firstNozzle, e.endNozzle}, [&](int32_t k, int32_t) {
                if (nz.states[k] >= 1 && nz.states[k] <= 3) nz.states[k] = 5;
                return false;
            });
            return true;
        });
    }
    void MarkTransitionOverlap(const PassGroup& X, int s, int32_t planeOffset) {
        TransitionWalk(X, std::min<int64_t>(static_cast<int64_t>(X.lastLine) - planeOffset, reach()), [&](GroupWalk& w) {
            if (w.p >= plan.transitionPassCount) return false;
            if (w.c == nz.topLine || GroupColumnPhase(X, w.p) != nz.columnPhase || GroupShareTag(X, w.p) == nz.shareTag)
                return true;
            const int32_t cp = w.cp();
            Affected(w.c, X.ranges[cp], [&](int32_t k, int32_t row) {
                if (nz.states[k] == 0) return false;
                nz.states[k] = static_cast<uint8_t>(s);
                nz.maskRows[k] = row;
                if (X.hasMaskItems) nz.maskItems[k] = X.maskItems[cp];
                return false;
            });
            return true;
        });
    }
    void PlaceBottomPass(const PassGroup& X, int32_t p) {
        if (p >= plan.bottomPassTable.size()) return;
        const BottomPassEntry& e = plan.bottomPassTable[p];
        nz.columnPhase = static_cast<int8_t>(e.columnPhase);
        nz.shareTag = static_cast<int8_t>(e.shareTag);
        nz.topLine = GroupPassLine(X, p);
        for (int32_t k = std::max<int32_t>(e.firstNozzle, 0); k < std::min<int32_t>(e.endNozzle, Z); ++k) nz.states[k] = 1;
    }
};

int32_t Parity(int32_t seq, int32_t F) { return ((seq / F) % 2 + seq % F) % 2; }

}  // namespace

bool IracAssignPassNozzles(PassState* st, int32_t planeOffset, int32_t b) {
    PassPlan& plan = st->plan;
    PassNozzles& nz = st->nozzles;
    const int32_t F = std::max<int16_t>(st->summary->passCycleLength, 1);
    nz.maskParity = -1;
    nz.sequenceA = nz.sequenceB = -1;
    for (int32_t k = 0; k < nz.states.size(); ++k) {
        nz.states[k] = 0;
        nz.maskRows[k] = 0;
        nz.maskItems[k] = -1;
    }
    const int32_t nTop = plan.topPassCount, nBody = plan.bodyPassCount, nTrans = plan.transitionPassCount,
                  nBottom = plan.bottomPassCount;
    if (b < 0 || b >= nTop + nBody + nTrans + nBottom) return false;
    Assign as(st);
    enum Phase { kTop, kBody, kTrans, kBottom } phase;
    int32_t g = b - nTop, t = g - nBody, u = t - nTrans;
    if (b < nTop) phase = kTop;
    else if (g < nBody) phase = kBody;
    else if (t < nTrans) phase = kTrans;
    else phase = kBottom;
    if (phase == kBottom)
        for (const auto& X : plan.groups)
            if (X.kind == 2) as.PlaceBottomPass(X, u);
    for (int sweep = 1; sweep <= 3; ++sweep) {
        for (const auto& X : plan.groups) {
            switch (phase) {
                case kTop:
                    if (sweep != 1) break;
                    if (X.kind == 0) {
                        as.MarkGroupPass(X, 1, b);
                        as.DropLaterLines(X);
                    } else if (X.kind == 1) {
                        as.DropLaterLines(X);
                    } else if (X.kind == 3) {
                        as.MarkOverlapLines(X, 3);
                    }
                    break;
                case kBody:
                    if (sweep != 1) break;
                    switch (X.kind) {
                        case 1: as.MarkGroupPass(X, 1, g); break;
                        case 2: as.ShareBottomLines(X); break;
                        case 3:
                            if (plan.flags & 2) as.MarkOverlapLines(X, 0);
                            else if (plan.flags & 4) as.MarkGroupPass(X, 1, g);
                            else as.MarkGroupPass(X, 2, g);
                            break;
                        case 4: as.MarkGroupPass(X, (plan.flags & 1) ? 1 : 3, g); break;
                        case 6: as.ShareTransitionLines(X, planeOffset); break;
                        case 7: as.MarkTransitionOverlap(X, 7, planeOffset); break;
                        case 8: as.MarkTransitionOverlap(X, 6, planeOffset); break;
                    }
                    break;
                case kTrans:
                    if (sweep == 1 && X.kind == 6) as.PlaceGroupPass(X, t);
                    if (sweep == 2) {
                        if (X.kind == 1 || X.kind == 4) as.ResolveBodyOverlap(X);
                        else if (X.kind == 2) as.ShareBottomLines(X);
                        else if (X.kind == 6) as.ShareTransitionLines(X, planeOffset);
                        else if (X.kind == 7) as.MarkTransitionOverlap(X, 7, planeOffset);
                        else if (X.kind == 8) as.MarkTransitionOverlap(X, 6, planeOffset);
                    }
                    if (sweep == 3) {
                        if (X.kind == 7) as.MarkSharedNozzles(X, 6, t);
                        else if (X.kind == 8) as.MarkSharedNozzles(X, 7, t);
                    }
                    break;
                case kBottom:
                    // The bottom pass is placed before the lower-overlap lines are marked,
                    // wherever the template lists its bottom group: marking first would read
                    // the previous pass's position and find no nozzle to mask, so the
                    // overlap lines would be printed in full on top of the body's mask.
                    if (sweep == 1 && X.kind == 4) as.MarkOverlapLines(X, (plan.flags & 1) ? 0 : 2);
                    if (sweep == 2) {
                        if (X.kind == 1) as.ResolveBodyOverlap(X);
                        else if (X.kind == 6) as.ShareTransitionLines(X, planeOffset);
                        else if (X.kind == 7) as.MarkTransitionOverlap(X, 7, planeOffset);
                        else if (X.kind == 8) as.MarkTransitionOverlap(X, 6, planeOffset);
                    }
                    break;
            }
        }
    }
    nz.topLine += planeOffset;
    switch (phase) {
        case kTop:
            if (nz.sequenceB != -1) nz.maskParity = Parity(nz.sequenceB, F) == 0 ? 1 : 0;
            break;
        case kBody:
            nz.sequenceA = g;
            nz.maskParity = static_cast<int16_t>(Parity(g, F));
            nz.sequenceB = g + F;
            break;
        case kTrans: break;
        case kBottom:
            if (nz.sequenceA != -1) {
                nz.maskParity = Parity(nz.sequenceA, F) == 0 ? 1 : 0;
                nz.sequenceA += F;
            }
            break;
    }
    return true;
}

int IracGetPlanePass(PassState* st, int plane, PassNozzles** record, int32_t* nozzleCount, int32_t* pitch) {
    PassPlan& plan = st->plan;
    const bool special = plan.specialPlane && plane == st->specialPlaneIndex;
    const int32_t offset = special ? st->topShift : st->planeOffsets[plane];
    struct MainSetAgain {
        PassPlan& plan;
        ~MainSetAgain() { IracUseMainNozzleSet(&plan); }
    } restore{plan};
    if (plane >= 0 && plane < 16 && st->altPlanes[plane]) IracUseAltNozzleSet(&plan);
    if (!IracAssignPassNozzles(st, offset, st->passCounter)) return kIracPassBeyondPlanPlane;
    PassNozzles& nz = st->nozzles;
    const int32_t W = plan.pitch;
    const int32_t Z = std::min<int32_t>(plan.nozzleCount, nz.states.size());
    auto ceilDiv = [W](int64_t a) { return static_cast<int64_t>((a + W - 1) / W); };
    if (st->cutLine >= 0) {
        const int64_t lim = ceilDiv(static_cast<int64_t>(st->cutLine) + offset - nz.topLine);
        for (int64_t k = 0; k < std::min<int64_t>(lim, Z); ++k) nz.states[k] = 0;
    }
    int32_t n = Z;
    if (special) {
        const int32_t Rr = st->summary->rowGroupSize * st->summary->nozzlesPerRow;
        for (int32_t base = Rr; Rr > 0 && base < nz.states.size(); base += Rr)
            for (int32_t k = 0; k < Z && base + k < nz.states.size(); ++k) {
                nz.states[base + k] = nz.states[k];
                nz.maskRows[base + k] = nz.maskRows[k];
                nz.maskItems[base + k] = nz.maskItems[k];
            }
        n = nz.states.size();
    }
    // Division truncates toward zero, so a start line above the pass clears nothing.
    const int64_t startLim = std::min<int64_t>(n, (static_cast<int64_t>(plan.startLimitLine) - nz.topLine + W - 1) / W);
    for (int64_t k = 0; k < startLim; ++k) nz.states[k] = 0;
    const int64_t endFrom = std::max<int64_t>(0, (static_cast<int64_t>(plan.endLimitLine) - nz.topLine + W - 1) / W);
    for (int64_t k = endFrom; k < n; ++k) nz.states[k] = 0;
    *record = &nz;
    *nozzleCount = n;
    *pitch = W;
    return kIracOk;
}

// ---------------------------------------------------------------- queries

int32_t IracRingDepth(const ModeSummary& s, const IracOptionParam& o, int16_t* spread) {
    const int adj = o.adjust;
    int32_t c = 0;
    if (s.headRowAdjust && adj != 0)
        for (int16_t k = 0; k < s.rowCount && k < s.headRowOffsets.size(); ++k) c = std::max<int32_t>(c, s.headRowOffsets[k]);
    int32_t lo = 0, hi = 0;
    for (int16_t k = 0; k < s.rowCount; ++k) {
        int32_t f = -s.rowLineOffsets[k];
        if (s.headRowAdjust && adj != 0 && c != 0) {
            const int32_t h = k < s.headRowOffsets.size() ? s.headRowOffsets[k] : 0;
            const int16_t q = static_cast<int16_t>(((c - h) * adj * 10 / c) * s.verticalResolution / 25400);
            f = (adj > 0 ? (q + 5) / 10 : (q - 5) / 10) - s.rowLineOffsets[k];
        }
        lo = std::min(lo, f);
        hi = std::max(hi, f);
    }
    *spread = static_cast<int16_t>(lo - hi);
    const PassTemplate* t = TemplateOfType(s, 0);
    const int32_t W = t ? t->pitch : 1;
    return W * (s.nozzlesPerRow * s.rowGroupSize - 1) + hi - lo + 1;
}

int IracScanPassTable(const ModeSummary& s, int32_t* width) {
    if (s.templates.empty()) return kIracNoUpperOverlap;
    const PassTemplate& t = s.templates[0];
    const PassGroup* g = FirstOfKind(t.groups.data(), t.groups.size(), 3);
    if (!g) return kIracNoUpperOverlap;
    int32_t w = 0;
    for (int16_t i = 0; i < g->passCount; ++i) w = std::max<int32_t>(w, g->ranges[i].end - g->ranges[i].first);
    *width = static_cast<int16_t>(w);
    return kIracOk;
}

int32_t IracLeadEdgeSpan(const PassPlan& plan) {
    const PassGroup* g = FirstOfKind(plan.groups.data(), plan.groups.size(), 3);
    if (!g) return 0;
    int64_t lo = INT64_MAX, hi = INT64_MIN, sj = 0;
    for (int16_t j = 0; j < g->passCount; ++j) {
        lo = std::min<int64_t>(lo, sj + static_cast<int64_t>(plan.pitch) * g->ranges[j].first);
        hi = std::max<int64_t>(hi, sj + static_cast<int64_t>(plan.pitch) * (g->ranges[j].end - 1) + 1);
        sj += g->feeds[j];
    }
    return static_cast<int32_t>(hi - lo);
}

int32_t IracTemplateSpan(const PassState& st, int type) {
    const ModeSummary& s = *st.summary;
    const PassTemplate* t = TemplateOfType(s, type);
    if (!t) return -1;
    int32_t span = t->pitch * (s.rowGroupSize * s.nozzleLimit - 1) + 1;
    if (type != 1 && s.headFlag) span += st.topShift;
    if (const PassGroup* g = FirstOfKind(t->groups.data(), t->groups.size(), 1))
        for (int16_t i = 0; i + 1 < g->passCount; ++i) span += g->feeds[i];
    return span;
}

int32_t IracMaxBodyFeed(const PassPlan& plan) {
    const PassGroup* g = FirstOfKind(plan.groups.data(), plan.groups.size(), 1);
    if (!g) return 0;
    int32_t m = 0;
    for (int16_t i = 0; i < g->passCount; ++i) m = std::max<int32_t>(m, g->feeds[i]);
    return m;
}

int32_t IracBodyFirstNozzleAt(const ModeSummary& s, int32_t a) {
    const PassTemplate* t = TemplateOfType(s, 0);
    int32_t r = 0;
    if (t)
        for (const auto& g : t->groups)
            if (g.kind == 1 || g.kind == 3) r = g.ranges[PosMod(a, g.passCount)].first;
    return r;
}

int32_t IracBodyLastNozzleAt(const ModeSummary& s, int32_t a) {
    const PassTemplate* t = TemplateOfType(s, 0);
    int32_t r = 0;
    if (t)
        for (const auto& g : t->groups)
            if (g.kind == 1 || g.kind == 4) r = g.ranges[PosMod(a, g.passCount)].end - 1;
    return r;
}

int IracFindBodyStart(PassState* st, int32_t* line, int32_t* rest) {
    const PassPlan& plan = st->plan;
    const ModeSummary& s = *st->summary;
    const PassGroup* X = nullptr;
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
        if (b < X->firstLine) return 245;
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

int IracCalcPassMemory(PassState* st, int32_t planLines, int planeCount, int64_t* size) {
    const ModeSummary& s = *st->summary;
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
        const PassPlan& p = st->plan;
        int64_t bytes = static_cast<int64_t>(p.groupCount) * sizeof(PassGroup) +
                        static_cast<int64_t>(p.groupCount) * sizeof(CbArray<NozzleRange>);
        for (const auto& g : p.groups) bytes += static_cast<int64_t>(g.passCount) * sizeof(NozzleRange);
        bytes += static_cast<int64_t>(p.nozzleBufferSize) * (sizeof(int32_t) + sizeof(uint8_t) + sizeof(int16_t));
        if (p.bottomPassCount > 0)
            bytes += static_cast<int64_t>(p.bottomPassCount * (p.altSet.present ? 2 : 1) + std::max(p.referencePassCount, 0)) *
                     sizeof(BottomPassEntry);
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

int IracGetPassValue(PassState* st, int32_t* value) {
    const ModeSummary& s = *st->summary;
    PassPlan& plan = st->plan;
    const PassTemplate* t0 = TemplateOfType(s, 0);
    const bool small2 = !s.templates.empty() && (s.templates[0].smallField2 & 1);
    if (plan.transitionPassCount > 0 || small2 || !t0 || t0->smallField1 == 0 || TemplateOfType(s, 3)) {
        *value = 0;
        return kIracOk;
    }
    int32_t feed = 0;
    if (const PassGroup* b = FirstOfKind(plan.groups.data(), plan.groups.size(), 1))
        feed = b->feeds[PosMod(static_cast<int64_t>(b->passPhase) + plan.bodyPassCount, b->passCount)];
    const int32_t last = plan.topPassCount + plan.bodyPassCount;
    if (!IracAssignPassNozzles(st, st->topShift, last)) return kIracPassValue;
    const int32_t second = st->nozzles.topLine;
    if (!IracAssignPassNozzles(st, st->topShift, last - 1)) return kIracPassValue;
    const int32_t first = st->nozzles.topLine;
    *value = second - first + feed;
    return *value < 0 ? kIracPassValueNegative : kIracOk;
}

int IracGetPassValue2(PassState* st, int32_t* value) {
    const ModeSummary& s = *st->summary;
    PassPlan& plan = st->plan;
    const PassTemplate* t0 = TemplateOfType(s, 0);
    int32_t v = 0;
    if (plan.transitionPassCount > 0) {
        const int32_t n2 = plan.groupCount > 1 ? plan.groups[1].passCount : 1;
        const int32_t pass = plan.topPassCount + plan.bodyPassCount - 1 - PosMod(plan.bodyPassCount - 1, n2);
        if (!IracAssignPassNozzles(st, st->topShift, pass)) return kIracPassValue2;
        v = st->nozzles.topLine;
    } else {
        const bool small2 = !s.templates.empty() && (s.templates[0].smallField2 & 1);
        if (small2 || TemplateOfType(s, 3) || plan.bottomPassCount <= 0) {
            *value = 0;
            return kIracOk;
        }
        const bool f1 = t0 && t0->smallField1;
        const int32_t pass = plan.topPassCount + plan.bodyPassCount - (f1 ? 0 : 1);
        if (!IracAssignPassNozzles(st, st->topShift, pass)) return kIracPassValue2;
        v = st->nozzles.topLine - (f1 ? 1 : 0);
    }
    if (v > 0 && (v & 1)) v += 1;
    *value = v;
    return kIracOk;
}

}  // namespace kv::raster

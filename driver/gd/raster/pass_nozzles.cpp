// Nozzle assignment of a pass: which nozzle prints which line of the current pass, by the
// handlers of the group kinds, and the plane pass a plane prints.
#include "driver/gd/raster/pass_plan.h"

#include <algorithm>
#include <climits>
#include <iterator>

#include "driver/gd/raster/int_math.h"
#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/pass_plan_internal.h"

namespace kv::raster {

using namespace planner;

namespace {

// Edits the state's nozzle record in place, one plan group at a time. State 0 is off and 1 is the
// plain placement; 2, 3, 5, 6 and 7 mark nozzles whose lines are also reached by an overlap,
// transition or bottom pass. Nozzle k stands on line topLine + k * W, so a handler that places the
// pass must run before the handlers that compare other passes with it.
struct Assign {
    IracPassState* st;
    IracPassPlan& plan;
    IracPassNozzles& nz;
    int32_t W, Z;
    // W and Z are copied once here, so the nozzle set of the plane has to be selected before the
    // object is built. Z is then clipped to the states array, which bounds the nozzle indices of
    // the handlers.
    Assign(IracPassState* s) : st(s), plan(s->plan), nz(s->nozzles), W(s->plan.pitch), Z(s->plan.nozzleCount) {
        Z = std::min<int32_t>(Z, nz.states.size());
    }
    // The line of the last nozzle; a pass whose top line lies below it cannot share a line through
    // nozzles counted from 0.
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
        // The |= does not short-circuit, so fn still runs for the remaining nozzles after one of
        // them has reported a change.
        for (int64_t k = lo; k < hi; ++k) any |= fn(static_cast<int32_t>(k), static_cast<int32_t>(k - A));
        return any;
    }

    // Only s = 1 moves the pass to the group's line, phase and tag. Any other state is laid over
    // the position that another group has already set.
    void IracMarkGroupPass(const IracPassGroup& X, int s, int32_t p) {
        const int32_t cp = GroupCyclePos(X, p);
        if (s == 1) {
            nz.topLine = GroupPassLine(X, p);
            nz.columnPhase = GroupColumnPhase(X, p);
            nz.shareTag = GroupShareTag(X, p);
        }
        const NozzleRange r = X.ranges[cp];
        for (int32_t k = std::max<int32_t>(r.first, 0); k < std::min<int32_t>(r.end, Z); ++k) {
            nz.states[k] = static_cast<uint8_t>(s);
            // The row counts from the unclipped start of the range: with r.first = -2, nozzle 0
            // gets mask row 2, so clipping does not shift the mask.
            nz.maskRows[k] = k - r.first;
            if (X.hasMaskItems) nz.maskItems[k] = X.maskItems[cp];
        }
    }
    // Unlike the marking above with s = 1, this leaves maskItems at -1; a mask item comes only
    // from a later overlap handler.
    void IracPlaceGroupPass(const IracPassGroup& X, int32_t p) {
        nz.topLine = GroupPassLine(X, p);
        nz.columnPhase = GroupColumnPhase(X, p);
        nz.shareTag = GroupShareTag(X, p);
        const NozzleRange r = X.ranges[GroupCyclePos(X, p)];
        for (int32_t k = std::max<int32_t>(r.first, 0); k < std::min<int32_t>(r.end, Z); ++k) {
            nz.states[k] = 1;
            nz.maskRows[k] = k - r.first;
        }
    }
    // Second half of the sharing scheme: only nozzles that an earlier sweep left in state 5 are
    // converted, so it has no effect before that sweep. A nozzle still at 5 afterwards was in no
    // range passed here.
    void IracMarkSharedNozzles(const IracPassGroup& X, int s, int32_t p) {
        const int32_t cp = GroupCyclePos(X, p);
        const NozzleRange r = X.ranges[cp];
        for (int32_t k = std::max<int32_t>(r.first, 0); k < std::min<int32_t>(r.end, Z); ++k) {
            if (nz.states[k] != 5) continue;
            nz.states[k] = static_cast<uint8_t>(s);
            nz.maskRows[k] = k - r.first;
            if (X.hasMaskItems) nz.maskItems[k] = X.maskItems[cp];
        }
    }
    // Where a pass further down the page in the same column phase covers a line again, this pass
    // gives the line up, so it is not printed by both. Nozzles already in an overlap state are
    // left alone.
    void IracDropLaterLines(const IracPassGroup& X) {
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
    // Because only state 1 is changed, the first pass of the walk that meets a nozzle decides its
    // mask row. State 3 looks only at passes starting below this one. The sequence fields keep the
    // number of the last pass that changed something, from which the caller derives the mask
    // parity; s = 0 just switches nozzles off.
    void IracMarkOverlapLines(const IracPassGroup& X, int s) {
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
    void TransitionWalk(const IracPassGroup& X, int64_t limit, Fn fn) {
        // Without transition passes all handlers built on this walk do nothing, including the one
        // for bottom lines. The next test rejects groups lying wholly out of reach above or below,
        // and SkipTo passes over those too far above to meet a nozzle.
        if (plan.transitionPassCount <= 0) return;
        const int64_t span = static_cast<int64_t>(W) * (Z - 1);
        if (X.firstLine > nz.topLine + span || X.lastLine + span < nz.topLine) return;
        GroupWalk w(X);
        if (X.firstLine < nz.topLine - span) w.SkipTo(nz.topLine - span);
        for (int guard = 0; w.c <= limit && guard < kWalkLimit; ++guard, w.Next())
            if (!fn(w)) break;
    }
    // Same share tag: the line is left to the other pass and the nozzle goes off. Different tag:
    // both take part, marked 5. Neither result lies in 1 to 3, so the first pass met settles the
    // nozzle.
    void IracResolveBodyOverlap(const IracPassGroup& X) {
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
    void IracShareTransitionLines(const IracPassGroup& X, int32_t planeOffset) {
        // The plane offset is not in topLine yet, so the group's last line is moved back by it to
        // compare in the same coordinates.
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
    // Phase, tag and nozzle range come from the bottom pass table instead of the group's cyclic
    // ranges; the group supplies only the lines of the walk.
    void IracShareBottomLines(const IracPassGroup& X) {
        TransitionWalk(X, std::min<int64_t>(X.lastLine, reach()), [&](GroupWalk& w) {
            if (w.p >= plan.bottomPassTable.size()) return false;
            const IracBottomPassEntry& e = plan.bottomPassTable[w.p];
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
    void IracMarkTransitionOverlap(const IracPassGroup& X, int s, int32_t planeOffset) {
        TransitionWalk(X, std::min<int64_t>(static_cast<int64_t>(X.lastLine) - planeOffset, reach()), [&](GroupWalk& w) {
            if (w.p >= plan.transitionPassCount) return false;
            if (w.c == nz.topLine || GroupColumnPhase(X, w.p) != nz.columnPhase || GroupShareTag(X, w.p) == nz.shareTag)
                return true;
            const int32_t cp = w.cp();
            Affected(w.c, X.ranges[cp], [&](int32_t k, int32_t row) {
                // Any nozzle that is on is overwritten, state 5 included, so here the last
                // matching pass of the walk decides the mask row, not the first.
                if (nz.states[k] == 0) return false;
                nz.states[k] = static_cast<uint8_t>(s);
                nz.maskRows[k] = row;
                if (X.hasMaskItems) nz.maskItems[k] = X.maskItems[cp];
                return false;
            });
            return true;
        });
    }
    void IracPlaceBottomPass(const IracPassGroup& X, int32_t p) {
        if (p >= plan.bottomPassTable.size()) return;
        const IracBottomPassEntry& e = plan.bottomPassTable[p];
        nz.columnPhase = static_cast<int8_t>(e.columnPhase);
        nz.shareTag = static_cast<int8_t>(e.shareTag);
        nz.topLine = GroupPassLine(X, p);
        for (int32_t k = std::max<int32_t>(e.firstNozzle, 0); k < std::min<int32_t>(e.endNozzle, Z); ++k) nz.states[k] = 1;
    }
};

// Alternates from pass to pass and flips after each cycle of F, so passes F apart get opposite
// values. With F = 4, pass 9 gives (0 + 1) % 2 = 1 and pass 13 gives (1 + 1) % 2 = 0.
int32_t Parity(int32_t seq, int32_t F) { return ((seq / F) % 2 + seq % F) % 2; }

}  // namespace

// Rebuilds the nozzle record for pass b of the plan, numbered top, body, transition, bottom. On
// false the record has already been cleared and holds no printing nozzle.
bool IracAssignPassNozzles(IracPassState* st, int32_t planeOffset, int32_t b) {
    IracPassPlan& plan = st->plan;
    IracPassNozzles& nz = st->nozzles;
    const int32_t F = std::max<int16_t>(st->summary->passCycleLength, 1);
    nz.maskParity = -1;
    nz.sequenceA = nz.sequenceB = -1;
    // The whole array is cleared, not just the nozzles of the set, because the special plane fills
    // entries beyond them.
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
    // Pass number within each phase; only the one of the chosen phase is meaningful. With 3 top,
    // 10 body and 2 transition passes, b = 14 gives g = 11 and t = 1: the second transition pass.
    int32_t g = b - nTop, t = g - nBody, u = t - nTrans;
    if (b < nTop) phase = kTop;
    else if (g < nBody) phase = kBody;
    else if (t < nTrans) phase = kTrans;
    else phase = kBottom;
    if (phase == kBottom)
        for (const auto& X : plan.groups)
            if (X.kind == 2) as.IracPlaceBottomPass(X, u);
    // Top and body passes are finished in the first sweep, in the order the plan lists the groups.
    // Transition passes need three: place, compare with other passes, then convert what is left
    // shared.
    for (int sweep = 1; sweep <= 3; ++sweep) {
        for (const auto& X : plan.groups) {
            switch (phase) {
                case kTop:
                    if (sweep != 1) break;
                    if (X.kind == 0) {
                        as.IracMarkGroupPass(X, 1, b);
                        as.IracDropLaterLines(X);
                    } else if (X.kind == 1) {
                        as.IracDropLaterLines(X);
                    } else if (X.kind == 3) {
                        as.IracMarkOverlapLines(X, 3);
                    }
                    break;
                case kBody:
                    if (sweep != 1) break;
                    switch (X.kind) {
                        case 1: as.IracMarkGroupPass(X, 1, g); break;
                        case 2: as.IracShareBottomLines(X); break;
                        case 3:
                            // Bit 2 takes precedence over bit 4 when both are set.
                            if (plan.flags & 2) as.IracMarkOverlapLines(X, 0);
                            else if (plan.flags & 4) as.IracMarkGroupPass(X, 1, g);
                            else as.IracMarkGroupPass(X, 2, g);
                            break;
                        // Bit 1 has to be read the same way in the bottom phase: either the body
                        // prints these lines in full and the bottom pass switches them off, or the
                        // two use states 3 and 2.
                        case 4: as.IracMarkGroupPass(X, (plan.flags & 1) ? 1 : 3, g); break;
                        case 6: as.IracShareTransitionLines(X, planeOffset); break;
                        case 7: as.IracMarkTransitionOverlap(X, 7, planeOffset); break;
                        case 8: as.IracMarkTransitionOverlap(X, 6, planeOffset); break;
                    }
                    break;
                case kTrans:
                    if (sweep == 1 && X.kind == 6) as.IracPlaceGroupPass(X, t);
                    if (sweep == 2) {
                        if (X.kind == 1 || X.kind == 4) as.IracResolveBodyOverlap(X);
                        else if (X.kind == 2) as.IracShareBottomLines(X);
                        else if (X.kind == 6) as.IracShareTransitionLines(X, planeOffset);
                        else if (X.kind == 7) as.IracMarkTransitionOverlap(X, 7, planeOffset);
                        else if (X.kind == 8) as.IracMarkTransitionOverlap(X, 6, planeOffset);
                    }
                    if (sweep == 3) {
                        // The values are swapped against the second sweep: for kind 7 a pass that
                        // meets the group marks 7 while the group's own pass marks 6, and the
                        // reverse for kind 8, so the two sides of a shared line differ.
                        if (X.kind == 7) as.IracMarkSharedNozzles(X, 6, t);
                        else if (X.kind == 8) as.IracMarkSharedNozzles(X, 7, t);
                    }
                    break;
                case kBottom:
                    // The bottom pass is placed before the lower-overlap lines are marked,
                    // wherever the template lists its bottom group: marking first would read
                    // the previous pass's position and find no nozzle to mask, so the
                    // overlap lines would be printed in full on top of the body's mask.
                    if (sweep == 1 && X.kind == 4) as.IracMarkOverlapLines(X, (plan.flags & 1) ? 0 : 2);
                    if (sweep == 2) {
                        if (X.kind == 1) as.IracResolveBodyOverlap(X);
                        else if (X.kind == 6) as.IracShareTransitionLines(X, planeOffset);
                        else if (X.kind == 7) as.IracMarkTransitionOverlap(X, 7, planeOffset);
                        else if (X.kind == 8) as.IracMarkTransitionOverlap(X, 6, planeOffset);
                    }
                    break;
            }
        }
    }
    // Added only after the sweeps, since group lines carry no plane offset and an earlier shift
    // would spoil the line comparisons.
    nz.topLine += planeOffset;
    switch (phase) {
        case kTop:
            // The opposite parity of the body pass that shares the lines, so the two masks differ.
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
                // Moves the number to the pass one cycle on, whose parity equals the maskParity
                // just set: with F = 4, 9 has parity 1, the mask gets 0, and 13 has parity 0.
                nz.sequenceA += F;
            }
            break;
    }
    return true;
}

// The record returned is the state's own, so the next call for another plane overwrites it. On
// failure the output parameters are not written.
int IracGetPlanePass(IracPassState* st, int plane, IracPassNozzles** record, int32_t* nozzleCount, int32_t* pitch) {
    IracPassPlan& plan = st->plan;
    const bool special = plan.specialPlane && plane == st->specialPlaneIndex;
    const int32_t offset = special ? st->topShift : st->planeOffsets[plane];
    // The destructor selects the main nozzle set again on every return, the failing one included;
    // W and Z below are copies and keep the plane's values.
    struct MainSetAgain {
        IracPassPlan& plan;
        ~MainSetAgain() { IracUseMainNozzleSet(&plan); }
    } restore{plan};
    if (plane >= 0 && plane < 16 && st->altPlanes[plane]) IracUseAltNozzleSet(&plan);
    if (!IracAssignPassNozzles(st, offset, st->passCounter)) return kIracPassBeyondPlanPlane;
    IracPassNozzles& nz = st->nozzles;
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
        // Repeats the assignment in every band of Rr nozzles: with Rr = 180, nozzle 5 is copied to
        // 185, 365 and so on to the end of the array. The cut above is copied along, whereas the
        // page limits below are applied afterwards, to each nozzle's real line.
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

}  // namespace kv::raster

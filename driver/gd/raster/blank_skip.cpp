#include "driver/gd/raster/blank_skip.h"

#include <algorithm>
#include <climits>

#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/job.h"

namespace kv::raster {

int32_t IracBlankRunLength(const IracJob* job, int32_t from, int32_t count, int32_t limit, const int16_t* planes,
                           int32_t planeCount) {
    const IracPassRing& ring = job->ring;
    uint16_t mask = 0;
    for (int32_t i = 0; i < planeCount; ++i)
        if (planes[i] >= 0 && planes[i] < kMaxPlanes) mask = static_cast<uint16_t>(mask | (1u << planes[i]));
    int32_t n = 0;
    for (; n < count; ++n) {
        const int64_t line = static_cast<int64_t>(from) + n;
        if (line < limit || line < 0 || line >= job->pageLength) continue;  // blank without a look
        // A line the ring no longer (or not yet) holds is never taken for blank: skipping over
        // a line that was not seen could lose its dots.
        if (!ring.Holds(static_cast<int32_t>(line))) break;
        if (ring.lineMask[ring.Slot(static_cast<int32_t>(line))] & mask) break;
    }
    return n;
}

int IracStartBlankSkip(IracJob* job) {
    const IracModeRecord& rec = *job->record;
    IracPassState& ps = job->ps();
    BlankSkipState& b = job->blank;
    b = BlankSkipState();
    if (!rec.blankSkip) return kIracOk;
    b.active = 1;
    const IracPassPlan& plan = ps.plan;
    if (plan.bottomPassCount > 0 || plan.transitionPassCount > 0) {
        // The first pass after the top and body passes, with the largest plane offset.
        if (!IracAssignPassNozzles(&ps, ps.planeOffsets[ps.referencePlane], plan.topPassCount + plan.bodyPassCount))
            return kIracBottomLimit;
        b.bottomLimitSet = 1;
        b.bottomLimit = ps.nozzles.topLine;
        // The nozzle record belongs to the current pass again.
        if (!IracAssignPassNozzles(&ps, ps.planeOffsets[ps.referencePlane], ps.passCounter)) return kIracBottomLimit;
    }
    return kIracOk;
}

void IracStartEndTemplate(IracJob* job) {
    const IracModeRecord& rec = *job->record;
    const IracModeSummary& s = rec.summary;
    IracPassState& ps = job->ps();
    BlankSkipState& b = job->blank;
    b.endPending = 0;
    if (!rec.endTemplate) return;
    const int16_t idx = s.templateIndex[3];
    // The end plan needs its template; a variant that names none prints its page end with
    // the body plan (the job start does not refuse it).
    if (idx < 0 || idx >= s.templates.size()) return;
    int64_t c = (static_cast<int64_t>(s.verticalResolution) * s.headOffset - s.headResolution + 1) / s.headResolution +
                ps.plan.planLines;
    if (s.endOffset != 0) {
        c += s.endOffset;
    } else {
        const IracPassTemplate& t = s.templates[idx];
        int64_t first = INT64_MIN, last = 0;
        for (const auto& g : t.groups)
            if (g.kind == 2) {
                first = std::max<int64_t>(first, g.firstLine);
                last = std::min<int64_t>(last, g.lastLine);
            }
        // Without a bottom group there is no figure to end the page on: the end plan is not used.
        if (first == INT64_MIN) return;
        c += first - last;
    }
    // An end line above the page start cannot be planned (the figure is unsigned).
    if (c <= 0 || c > INT_MAX) return;
    b.endPending = 1;
    ps.endPlanLines = static_cast<uint32_t>(c);
    if (rec.blankSkip) {
        c += ps.topShift - static_cast<int64_t>(s.nozzlesPerRow * s.rowGroupSize - 1) * ps.plan.pitch - 2;
        if (!b.bottomLimitSet || c < b.bottomLimit) {
            b.bottomLimit = static_cast<int32_t>(std::max<int64_t>(c, INT_MIN));
            b.bottomLimitSet = 1;
        }
    }
}

int IracEndTemplateSwitch(IracJob* job) {
    BlankSkipState& b = job->blank;
    if (!b.endPending || job->linesStored < job->pageLength) return kIracOk;
    // The end plan continues the colour plan's passes; inside a monochrome section the
    // monochrome plan prints the page end (a colour plan laid over the monochrome one would
    // print lines twice or leave them out).
    if (job->mono.inMono) return kIracOk;
    b.endPending = 0;
    IracPassState& ps = job->ps();
    int32_t a = 0, n = 0;
    // Without a body start the page ends with the body plan.
    if (IracFindBodyStart(&ps, &a, &n) != kIracOk) return kIracOk;
    const IracPassRing& ring = job->ring;
    const int32_t last = job->linesStored - 1;
    // Lines the ring no longer holds are unknown: the switch needs the tail seen blank.
    bool tailInk = false, bodyInk = false;
    for (int64_t L = std::max<int64_t>(static_cast<int64_t>(a) + n, 0); L <= last && !tailInk; ++L)
        tailInk = !ring.Holds(static_cast<int32_t>(L)) || ring.lineMask[ring.Slot(static_cast<int32_t>(L))] != 0;
    for (int64_t L = std::max<int32_t>(a, 0); L < static_cast<int64_t>(a) + n && L <= last && !bodyInk; ++L)
        bodyInk = ring.Holds(static_cast<int32_t>(L)) && ring.lineMask[ring.Slot(static_cast<int32_t>(L))] != 0;
    if (tailInk || !bodyInk) return kIracOk;
    b.active = 0;
    const int32_t before = ps.currentLine;
    int32_t t = 0;
    const int rc = IracReplanPasses(&ps, 3, 0, &t);
    if (rc) return rc;
    // The end plan continues from the current pass; one that would start above it would
    // print lines twice.
    if (t < before) return kIracReplanUpward;
    b.endSwitched = 1;
    IracUpdateEmitLimit(job);
    return kIracOk;
}

int IracBlankSkipStep(IracJob* job, bool* skip) {
    const IracModeRecord& rec = *job->record;
    IracPassState& ps = job->ps();
    BlankSkipState& b = job->blank;
    const int32_t passTop = ps.currentLine;
    if (passTop < job->leadStart) return kIracOk;
    const int64_t t = static_cast<int64_t>(passTop) + rec.blankSkipTo;
    if ((b.bottomLimitSet && t >= b.bottomLimit) || t >= job->pageLength - 1) {
        b.active = 0;
        return kIracOk;
    }
    // The restart is made only where it provably keeps every dot exactly once:
    // - the passes of the running plan still to come print no line above passTop + topShift,
    //   so every inked line above it is finished;
    // - the lines from there down to the restart line a, and the reach of the plane offsets
    //   above it, are blank in every plane and have all arrived (the ring holds them);
    // - no dot has been written on line a or below, so the new plan, which prints from a on
    //   as a page start does from line 0, prints no line twice.
    // The stretch must be at least the record's window (blankSkipTo - blankSkipFrom + 1 lines)
    // long, so a restart is made only where it saves passes.
    const int64_t margin = 1 - static_cast<int64_t>(ps.topShift);
    const int64_t from = static_cast<int64_t>(passTop) + ps.topShift;
    // The ring holds at most depth lines; lines above the page are blank without a look.
    const int64_t count = std::min<int64_t>(static_cast<int64_t>(job->linesStored) - from,
                                            static_cast<int64_t>(job->ring.depth) + std::max<int64_t>(-from, 0));
    if (count <= 0 || count > INT_MAX || from < INT_MIN) return kIracOk;
    int16_t planes[kMaxPlanes];
    for (int p = 0; p < job->ring.planes; ++p) planes[p] = static_cast<int16_t>(p);
    const int64_t run = IracBlankRunLength(job, static_cast<int32_t>(from), static_cast<int32_t>(count), INT_MIN,
                                           planes, job->ring.planes);
    const int64_t need = std::max<int64_t>(static_cast<int64_t>(rec.blankSkipTo) - rec.blankSkipFrom + 1, 1) + 2 * margin;
    if (run < need) return kIracOk;
    // A restarted plan has no top passes: it begins with its body passes at the body group's
    // first line below the restart line, and the lines within the head's reach of that first
    // pass are printed only in part. From there on every line is covered by the same passes
    // as in the middle of a page, so the restart is made that far above the first inked line.
    const IracModeSummary& sm = rec.summary;
    // Monochrome sections: the restarted plan is the monochrome one when the lines below the
    // stretch are seen without colour ink for long enough.
    const int32_t inkFrom = static_cast<int32_t>(std::min<int64_t>(from + run, INT_MAX));
    const int type = IracMonoRestartType(job, inkFrom);
    const int16_t idx2 = sm.templateIndex[type];
    // The reach is the restarted plan's own: its pitch and its widest nozzle range (a
    // monochrome plan may use more nozzles than a row has).
    int64_t lead = 0;
    if (idx2 >= 0 && idx2 < sm.templates.size()) {
        const IracPassTemplate& t = sm.templates[idx2];
        int64_t nozzles = static_cast<int64_t>(sm.rowGroupSize) * sm.nozzleLimit, bodyFirst = 0;
        for (const auto& g : t.groups) {
            if (g.kind == 1) bodyFirst = std::max<int64_t>(bodyFirst, g.firstLine);
            for (int16_t i = 0; i < g.passCount; ++i) nozzles = std::max<int64_t>(nozzles, g.ranges[i].end);
        }
        lead = static_cast<int64_t>(t.pitch) * (nozzles - 1) + 1 + bodyFirst;
    }
    // Without a restart template only the blank page tail above is left out.
    if (idx2 < 0 || idx2 >= sm.templates.size()) return kIracOk;
    if (from + run >= job->pageLength && run >= need) {
        // Everything that is left of the page is blank: no pass needs to be written.
        const IracPassPlan& plan = ps.plan;
        const int64_t total = static_cast<int64_t>(plan.topPassCount) + plan.bodyPassCount + plan.transitionPassCount +
                              plan.bottomPassCount;
        b.droppedPasses += static_cast<int32_t>(std::max<int64_t>(total - ps.passCounter, 0));
        b.active = 0;
        job->endOfPlan = true;
        *skip = true;
        return kIracOk;
    }
    if (run < need + lead) return kIracOk;
    // With monochrome sections the plan is chosen from the lines below the stretch: the
    // restart waits until the first of them has arrived (the passes meanwhile sweep blank
    // lines only, so a later restart in the same stretch is still verified).
    if (job->mono.active && from + run < job->pageLength && !job->ring.Holds(static_cast<int32_t>(from + run)))
        return kIracOk;
    const int64_t a = from + run - margin - lead;
    if (a <= job->writtenTo) return kIracOk;
    int32_t first = 0;
    int rc = IracMonoSwitch(job, type, inkFrom);
    if (rc) return rc;
    rc = IracReplanPasses(&ps, type, static_cast<int32_t>(a), &first);
    if (rc) return rc;
    if (first < passTop) return kIracReplanUpward;
    job->passCounter = 0;
    IracUpdateEmitLimit(job);
    ++b.restarts;
    *skip = true;
    return kIracOk;
}

}  // namespace kv::raster

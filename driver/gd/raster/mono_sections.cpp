#include "driver/gd/raster/mono_sections.h"

#include <algorithm>
#include <climits>

#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/job.h"

namespace kv::raster {

void IracStartMonoSections(IracJob* job) {
    const IracModeRecord& rec = *job->record;
    const IracModeSummary& s = rec.summary;
    IracMonoState& m = job->mono;
    m = IracMonoState();
    job->ring.inkPlaneMask = 0;
    if (!rec.monoSectionFlag) return;
    // Both plans are needed; a variant without them prints the page with the colour plan.
    for (int type : {1, 2})
        if (s.templateIndex[type] < 0 || s.templateIndex[type] >= s.templates.size()) return;
    // The switches are made at the restarts of blank skipping only.
    if (!job->blank.active) return;
    const IracPassState& ps = job->ps();
    for (int p = 0; p < job->ring.planes; ++p) {
        // The overcoat plane follows the image: its ink is neither colour nor monochrome ink.
        if (rec.overcoatFlag && ps.specialPlaneIndex == p) continue;
        bool mono = false;
        for (int c = 0; c < rec.mono.colours.size(); ++c) mono |= rec.mono.colours[c] == job->planeCodes[p];
        if (mono) m.monoPlane = static_cast<int16_t>(p);
        else m.colourMask = static_cast<uint16_t>(m.colourMask | (1u << p));
    }
    if (m.monoPlane < 0) return;  // no monochrome plane on this page: nothing to switch to
    m.monoShift = static_cast<int32_t>(std::clamp<int64_t>(
        static_cast<int64_t>(rec.mono.lineC) - ps.planeOffsets[m.monoPlane], INT_MIN / 4, INT_MAX / 4));
    const int64_t diff = static_cast<int64_t>(rec.mono.lineB) - rec.mono.lineA;
    const int64_t window = static_cast<int64_t>(rec.blankSkipTo) - rec.blankSkipFrom + 1;
    m.runNeeded = static_cast<int32_t>(std::clamp<int64_t>(std::max(diff, window), 1, INT_MAX / 4));
    job->ring.inkPlaneMask = m.colourMask;
    m.active = 1;
}

int IracMonoRestartType(const IracJob* job, int32_t inkFrom) {
    const IracMonoState& m = job->mono;
    if (!m.active) return 2;
    const IracPassRing& ring = job->ring;
    // The lines that have arrived decide: colour ink within runNeeded lines keeps the colour
    // plan. The first line must have arrived; later ones not yet arrived are taken for
    // monochrome (the choice only decides the plan, every plane prints in either).
    const int32_t start = std::max<int32_t>(inkFrom, 0);
    if (start < job->pageLength && !ring.Holds(start)) return 2;
    int64_t n = 0;
    for (int64_t L = start; L < job->pageLength && n < m.runNeeded; ++L, ++n) {
        if (!ring.Holds(static_cast<int32_t>(L))) break;
        if (ring.lineMask[ring.Slot(static_cast<int32_t>(L))] & m.colourMask) return 2;
    }
    return 1;
}

int IracMonoSwitch(IracJob* job, int type, int32_t inkFrom) {
    IracMonoState& m = job->mono;
    if (!m.active) return kIracOk;
    const bool toMono = type == 1;
    if (toMono == (m.inMono != 0)) return kIracOk;
    // The monochrome set's nozzles sit monoShift lines from the colour set's; the move is
    // taken up by the next feed, no feed is written for it. Without the ink-set command the
    // printer keeps its set, so the writer's line is not moved either (moving it would place
    // every later dot monoShift lines off).
    if (job->record->mono.inkSet & 1) {
        const int rc = job->writer.IracWriteKCommand(toMono ? 1 : 2);
        if (rc) return rc;
        job->writer.currentLine += toMono ? -m.monoShift : m.monoShift;
    }
    // The overcoat hands over at the switch: every pass before it belongs to the old plan and
    // prints no line at or below the restart, every pass after it to the new one. Inside the
    // section the overcoat plane prints its own data; its window opens at the section's first
    // inked line. Back in colour, the pattern restarts its phase at the first line the colour
    // plan prints (the window end); lines above it keep the previous phase.
    if (job->record->overcoatFlag) {
        if (toMono) {
            job->overcoatActive = false;
            job->overcoatWindowStart = inkFrom;
        } else {
            job->overcoatActive = true;
            job->overcoatPreviousEnd = job->overcoatWindowEnd;
            job->overcoatWindowEnd = inkFrom;
        }
    }
    ++(toMono ? m.entered : m.left);
    m.inMono = toMono ? 1 : 0;
    return kIracOk;
}

int IracMonoLayers(const IracJob* job, int plane) {
    const IracMonoState& m = job->mono;
    const IracModeRecord& rec = *job->record;
    if (!m.active || !m.inMono || plane != m.monoPlane || !(rec.mono.inkSet & 2)) return 0;
    return rec.mono.second.size();
}

bool IracMonoLayersSupported(const IracModeRecord& rec) {
    if (!rec.monoSectionFlag || !(rec.mono.inkSet & 2) || rec.mono.second.size() == 0) return true;
    return !rec.rowGroupFlag && !rec.layeredPlaneFlag && !rec.splitPlaneFlag;
}

int IracMonoPageEnd(IracJob* job) {
    const int rc = IracMonoSwitch(job, 2, job->pageLength);
    job->mono.active = 0;
    return rc;
}

}  // namespace kv::raster

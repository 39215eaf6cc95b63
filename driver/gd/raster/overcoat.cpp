#include "driver/gd/raster/overcoat.h"

#include <algorithm>
#include <climits>

#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/int_math.h"
#include "driver/gd/raster/job.h"

namespace kv::raster {
namespace {

// IracMarkInkBlocks: map row r covers lines [c, c + n): a block is marked when a stored plane
// other than the overcoat plane has ink in it, counting from the first line of the band on
// which an ink-mask plane has ink at or after the first line with overcoat ink.
void MarkInkBlocks(IracJob* job, int32_t r, int32_t c, int32_t n) {
    IracOvercoatState& m = job->overcoatMap;
    const IracPassRing& ring = job->ring;
    const int oc = job->ps().specialPlaneIndex;
    const int32_t W = job->record->patternSets[job->record->overcoatSet].width;
    uint8_t* row = m.blocks.data() + static_cast<int64_t>(r) * m.blocksPerLine;
    std::fill(row, row + m.blocksPerLine, 0);
    int32_t from = c;
    while (from < c + n && !ring.IracRingLine(from, oc)) ++from;
    while (from < c + n && !(ring.Holds(from) && (ring.lineMask[ring.Slot(from)] & m.inkMask))) ++from;
    for (int32_t L = from; L < c + n; ++L)
        for (int p = 0; p < ring.planes; ++p) {
            if (p == oc) continue;
            int32_t first = 0, blankRight = 0;
            if (!ring.IracRingInkBounds(L, p, &first, &blankRight)) continue;
            const uint8_t* line = ring.IracRingLine(L, p);
            const int32_t end = ring.stride - blankRight;
            for (int32_t x = std::max(first, 0); x < end; ++x) {
                if (!line[x]) continue;
                const int32_t b = x / W;
                if (b >= m.blocksPerLine) break;
                row[b] = 1;
                x = (b + 1) * W - 1;  // the rest of this block is decided
            }
        }
}

}  // namespace

int IracAllocOvercoat(IracJob* job) {
    const IracModeRecord& rec = *job->record;
    const IracModeSummary& s = rec.summary;
    CbMemory* mem = &job->mem;
    if (rec.overcoatSet < 0 || rec.overcoatSet >= rec.patternSets.size() || rec.patternSetSize < 1 ||
        rec.patternSets[rec.overcoatSet].width < 1 || rec.patternSets[rec.overcoatSet].height < 1)
        return kIracModeRecordDamaged;
    if (!job->overcoatThresholds.Allocate(mem, rec.patternSetSize - 1)) return kIracAllocOvercoat;
    const int64_t G = rec.rowGroupFlag ? s.rowGroupSize : 1;
    const int64_t band = G * s.nozzlesPerRow;
    for (int32_t i = 0; i + 1 < rec.patternSetSize; ++i)
        job->overcoatThresholds[i] = static_cast<int32_t>(std::min<int64_t>(band * (i + 1), INT_MAX));
    if (!rec.overcoatMode) return kIracOk;
    IracOvercoatState& m = job->overcoatMap;
    const PatternSet& set = rec.patternSets[rec.overcoatSet];
    const int64_t W = set.width, H = set.height;
    // The blocks cover the whole stored line, which the pass window can reach (the padded
    // width, not only the caller's line bytes).
    m.blocksPerLine = static_cast<int32_t>(CeilDiv(job->ring.stride > 0 ? job->ring.stride : job->paddedWidth, W));
    const int64_t a = IracBodyFirstNozzleAt(s, 0), b = IracBodyLastNozzleAt(s, 0);
    int32_t g = 0;
    if (IracScanPassTable(s, &g) != kIracOk) g = 0;
    const int64_t rows = CeilDiv(std::max<int64_t>(a + band - b - 1, 0), H) + CeilDiv(std::max(g, 0), H) +
                         G * s.nozzleLimit / H + rec.patternSetSize + 1;
    // Enough rows for every band the ring can hold (a band's marks must outlive the passes
    // that print it; nozzles lie a pitch of lines apart).
    const int64_t ringBands = CeilDiv(std::max(job->ring.depth, 1), H) + 2;
    const int64_t need = std::max(rows, ringBands);
    if (need > (1 << 20) || static_cast<int64_t>(m.blocksPerLine) * need > (int64_t{1} << 30)) return kIracAllocOvercoat;
    m.mapRows = static_cast<int32_t>(need);
    if (!m.blocks.Allocate(mem, static_cast<int64_t>(m.mapRows) * m.blocksPerLine) ||
        !m.rowFirst.Allocate(mem, m.mapRows) || !m.rowLast.Allocate(mem, m.mapRows) ||
        !m.scratch.Allocate(mem, job->lineBufferBytes + kKernelReadMargin))
        return kIracAllocOvercoat;
    return kIracOk;
}

void IracStartOvercoat(IracJob* job) {
    const IracModeRecord& rec = *job->record;
    job->overcoatActive = true;
    job->overcoatWindowEnd = 0;
    job->overcoatWindowStart = INT_MAX;
    job->overcoatPreviousEnd = 0;
    if (!rec.overcoatMode) return;
    IracOvercoatState& m = job->overcoatMap;
    std::fill(m.blocks.begin(), m.blocks.end(), 0);
    std::fill(m.rowFirst.begin(), m.rowFirst.end(), 0);
    std::fill(m.rowLast.begin(), m.rowLast.end(), -1);
    const IracPassState& ps = job->ps();
    const int oc = ps.specialPlaneIndex;
    // Without monochrome sections every plane but the overcoat plane starts the counting;
    // with them, the colour planes do.
    m.inkMask = job->mono.active ? job->ring.inkPlaneMask
                                 : static_cast<uint16_t>(((1u << job->ring.planes) - 1) & ~(oc >= 0 ? 1u << oc : 0u));
}

namespace {

// The map row of the band of line L (H lines from the window end, or from the previous window
// end above it), marked now when no row holds it yet. Rows are reused by band number, and
// there are enough of them for every band the ring still holds, so a band keeps its marks
// while any nozzle can still print it.
const uint8_t* BandRow(IracJob* job, int32_t L) {
    IracOvercoatState& m = job->overcoatMap;
    const int32_t H = job->record->patternSets[job->record->overcoatSet].height;
    const int32_t e = L < job->overcoatWindowEnd ? job->overcoatPreviousEnd : job->overcoatWindowEnd;
    const int64_t band = (static_cast<int64_t>(L) - e - PosMod(static_cast<int64_t>(L) - e, H)) / H;
    const int32_t r = PosMod(band, m.mapRows);
    uint8_t* row = m.blocks.data() + static_cast<int64_t>(r) * m.blocksPerLine;
    if (m.rowFirst[r] <= L && L <= m.rowLast[r]) return row;
    const int64_t first = e + band * H;
    int64_t end = std::min<int64_t>(first + H, job->pageLength);
    if (job->overcoatWindowEnd > first && L < job->overcoatWindowEnd) end = std::min<int64_t>(end, job->overcoatWindowEnd);
    if (end <= L) end = static_cast<int64_t>(L) + 1;
    m.rowFirst[r] = static_cast<int32_t>(first);
    m.rowLast[r] = static_cast<int32_t>(end - 1);
    MarkInkBlocks(job, r, static_cast<int32_t>(first), static_cast<int32_t>(end - first));
    return row;
}

}  // namespace

void IracOvercoatBlocks(IracJob* job, const IracPassNozzles& nz, int32_t count, int32_t step) {
    const IracModeRecord& rec = *job->record;
    const IracPassState& ps = job->ps();
    const IracOvercoatState& m = job->overcoatMap;
    if (!rec.overcoatMode || !job->overcoatActive || !ps.plan.specialPlane || m.mapRows <= 0) return;
    // The bands the last nozzle band reaches are marked when it first prints them.
    const int32_t last = job->overcoatThresholds.empty() ? 0 : job->overcoatThresholds[job->overcoatThresholds.size() - 1];
    step = std::max(step, 1);
    for (int32_t n = last; n < count; ++n) {
        if (!nz.states[n]) continue;
        const int64_t c = static_cast<int64_t>(nz.topLine) + static_cast<int64_t>(n) * step;
        if (c < 0 || c >= job->pageLength || !job->ring.Holds(static_cast<int32_t>(c))) continue;
        BandRow(job, static_cast<int32_t>(c));
    }
}

const uint8_t* IracOvercoatMapRow(IracJob* job, int32_t L) {
    if (job->overcoatMap.mapRows <= 0) return nullptr;
    return BandRow(job, L);
}

}  // namespace kv::raster

#include "driver/gd/raster/job.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/int_math.h"

namespace kv::raster {

const uint8_t* PassRing::Line(int32_t line, int plane) const {
    if (!Holds(line) || plane < 0 || plane >= planes) return nullptr;
    const int32_t slot = Slot(line);
    if (!(lineMask[slot] & (1u << plane))) return nullptr;
    return store[plane].data() + static_cast<int64_t>(slot) * stride;
}

bool PassRing::InkBounds(int32_t line, int plane, int32_t* first, int32_t* last) const {
    if (!Line(line, plane)) return false;
    const int32_t slot = Slot(line);
    *first = firstInk[plane][slot];
    *last = lastInk[plane][slot];
    return true;
}

void IracUpdateEmitLimit(IracJob* job) {
    const ModeRecord& rec = *job->record;
    PassState& ps = job->ps();
    int64_t limit = static_cast<int64_t>(ps.currentLine) + rec.passSpan + ps.topShift;
    if (!(job->jobParam.jobMode == 3 && job->pageOpen) && limit > job->pageLength) limit = job->pageLength;
    job->emitLimit = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(limit, INT_MAX), INT_MIN));
}

namespace {

struct PlanePassWindow {
    int32_t windowStart = 0;
    int32_t windowBytes = 0;
    int32_t position = 0;
};

PlanePassWindow PassWindow(IracJob* job, int phaseIndex, int32_t left, int32_t right) {
    const ModeRecord& rec = *job->record;
    PlanePassWindow w;
    w.windowStart = left - left % job->alignUnit;
    const int32_t c = job->interleave;
    w.windowBytes = c * ((job->paddedWidth - w.windowStart - right + c - 1) / c);
    if (w.windowBytes < 0) w.windowBytes = 0;
    int64_t position = job->alignedLeft;
    if (w.windowStart > 0) position += static_cast<int64_t>(w.windowStart) * 8 / rec.dotBits;
    if (rec.shiftPatternFlag) {
        const int32_t idx = rec.columnPhaseCount * job->shiftStep + phaseIndex;
        const int32_t off = idx < rec.shiftOffsets.size() ? rec.shiftOffsets[idx] : 0;
        position = off + position * rec.shiftScale / rec.horizontalResolution;
    } else {
        position += phaseIndex;
    }
    w.position = static_cast<int32_t>(position);
    return w;
}

int16_t MaskPhaseOffset(const ModeRecord& rec, int rank, int32_t value) {
    const int p = rec.permutation.size(), q = rec.permutationOffsets.size();
    if (p == 0 || q == 0 || value < 0) return 0;
    const int idx = PosMod(static_cast<int64_t>(value) + rec.permutationOffsets[std::min(rank, q - 1)], p);
    return static_cast<int16_t>((rec.permutation[idx] % 16) * 4);
}

bool CodingExceeds(IracJob* job, int plane, int32_t count, int32_t step, const PassNozzles& nz, int32_t windowStart,
                   int32_t windowBytes) {
    const int64_t budget = static_cast<int64_t>(windowBytes) * count;
    int64_t sum = 0;
    int blankSize = -1;
    for (int32_t n = 0; n < count; ++n) {
        const uint8_t* line = nz.states[n] ? job->ring.Line(nz.topLine + n * step, plane) : nullptr;
        int sz;
        if (line) {
            sz = job->writer.PackedSize(line + windowStart, windowBytes);
        } else {
            if (blankSize < 0) blankSize = job->writer.PackedSize(job->passBuffer.data(), windowBytes);
            sz = blankSize;
        }
        if (sz == INT_MAX) return true;
        sum += sz;
        if (sum > budget) return true;
    }
    return false;
}

// Chooses the kernel for nozzle n of a plane pass and points the mask context at its tables.
int SelectKernel(IracJob* job, int plane, int32_t n, const PassNozzles& nz) {
    const ModeRecord& rec = *job->record;
    DotTables& dt = job->dots;
    MaskContext& mc = job->mask;
    const int s = nz.states[n] & 0x7F;
    const int32_t d = nz.maskRows[n];
    int32_t e = nz.maskItems[n];
    if (rec.densityCount > 0 && e >= 0 && !dt.density.empty()) {
        const int64_t idx = PosMod(plane, dt.densityPlanes) + static_cast<int64_t>(dt.densityPlanes) * e;
        e = idx < dt.density.size() ? dt.density[idx] : -1;
    }
    const bool haveItem = e >= 0 && e < rec.maskItems.size();
    const uint16_t flags = (s != 1 && haveItem) ? rec.maskItems[e].flags : 0;
    const int D = flags & 0x1CF;
    int kernel = 0, table = 0, pattern = 0;  // table: 0 shift, 1 mask A, 2 mask B; pattern: 1 A, 2 B
    const bool parity = nz.maskParity > 0;
    switch (s) {
        case 2:
        case 3:
            if (D) {
                kernel = 2;
                pattern = s == 2 ? 1 : 2;
            } else if (flags & 0x10) {
                kernel = 1;
                table = parity ? 2 : 1;
            } else if (flags & 0x20) {
                kernel = 1;
                table = s == 2 ? 1 : 2;
            }
            break;
        case 5:
            kernel = 1;
            table = nz.shareTag == nz.columnPhase ? 1 : 2;
            break;
        case 6:
        case 7:
            if (flags & 0x0F) {
                kernel = 2;
                pattern = s == 6 ? 1 : 2;
            } else {
                kernel = 1;
                table = s == 6 ? 1 : 2;
            }
            break;
        default: break;
    }
    if (kernel == 2 && (!haveItem || e >= dt.items.size() || dt.items[e].height == 0 || dt.items[e].width == 0)) {
        kernel = 0;
        pattern = 0;
    }
    if (kernel == 1 && dt.maskCount == 0) table = 0;
    const int64_t phaseOff = static_cast<int64_t>(job->interleave) * PosMod(nz.columnPhase - 1, dt.phases) * 256;
    if (table == 0) mc.table = dt.ShiftTable() + phaseOff;
    else {
        const int j = PosMod(d, dt.maskCount);
        mc.table = (table == 1 ? dt.MaskTableA(j) : dt.MaskTableB(j)) + phaseOff;
    }
    if (kernel == 2) {
        const MaskTables& mt = dt.items[e];
        int64_t row = static_cast<int64_t>(PosMod(d, mt.height)) * mt.width;
        if (flags & 3) row += static_cast<int64_t>(mc.maskRow) * mt.rowLength;
        mc.patternRow = (pattern == 1 ? mt.patternA : mt.patternB).data() + row;
        const int32_t c = (flags & 0x8000) ? (pattern == 1 ? mc.maskColumnA : mc.maskColumnB) : 0;
        mc.patternColumn = static_cast<int16_t>(PosMod(static_cast<int64_t>(mc.windowStart) / job->interleave + c, mt.width));
        mc.patternWidth = static_cast<int32_t>(mt.width);
    }
    return kernel;
}

// IracSplitPhase: the mask-row phase of the split plane in this pass, so that its pattern
// continues from pass to pass.
int32_t SplitPhase(IracJob* job, const PassNozzles& nz, int32_t c, int32_t step) {
    const PassState& ps = job->ps();
    const PassPlan& plan = ps.plan;
    const int32_t items = job->splitItems, N = job->splitN, startRow = job->splitStartRow;
    if (items <= 1 || N <= 0) return 0;
    const int32_t a = ps.passCounter, b = std::max<int16_t>(job->record->passCycleLength, 1);
    auto wrap = [items](int64_t g) { return PosMod(g, items); };
    auto firstActive = [&]() {
        int32_t m = std::max(startRow - 1, 0);
        while (m < c && nz.states[m] == 0) m += step;
        return m;
    };
    if (a < b || ps.currentLine < plan.bodyFirstLine) {
        const int32_t m = firstActive();
        const int32_t h = (step - startRow + m) / step;
        int32_t r = -1;
        for (int32_t n = 0; n < c; ++n)
            if (nz.states[n]) r = n;
        const int32_t g = wrap(static_cast<int64_t>(items) + h - (step - startRow + r + 1) / step);
        if (a % b < N) job->splitLast[PosMod(nz.sequenceB == -1 ? a : nz.sequenceB, N)] = items - 1;
        return g - h;
    }
    const int32_t idx = PosMod(nz.sequenceA == -1 ? a : nz.sequenceA, N);
    int32_t g;
    if (a % b < N) {
        g = wrap(static_cast<int64_t>(job->splitLast[idx]) - job->splitOverlap[idx] + 1);
        job->splitPhase[idx] = g;
    } else {
        g = job->splitPhase[idx];
    }
    if (a >= plan.topPassCount + plan.bodyPassCount) return g - (step - startRow + firstActive()) / step;
    const int32_t h = job->splitFirstNozzle[idx];
    job->splitLast[PosMod(nz.sequenceB, N)] = wrap(static_cast<int64_t>(job->splitLastNozzle[idx]) - h + g);
    return g - h;
}

// IracSplitKernel: the kernel of a split-plane nozzle; `first` is the sub-pass with the split
// colour, the other the one with the second colour (complementary masks).
int SplitKernel(IracJob* job, int k, int32_t n, int32_t subPassCount, int32_t phase, bool first,
                const PassNozzles& nz) {
    const ModeRecord& rec = *job->record;
    const DotTables& dt = job->dots;
    MaskContext& mc = job->mask;
    const int e = rec.splitMaskItem;
    if (e < 0 || e >= rec.maskItems.size()) return k;
    const uint16_t F = rec.maskItems[e].flags;
    const int32_t row = PosMod(static_cast<int64_t>(n / std::max(subPassCount, 1)) + phase, job->splitItems);
    const int g = (F & 0x0C) ? 2 : (F & 0x20) ? 1 : 0;
    if (g == 0) return 0;
    const int64_t phaseOff = static_cast<int64_t>(job->interleave) * PosMod(nz.columnPhase - 1, dt.phases) * 256;
    if (g == 1) {
        if (dt.maskCount == 0) return k;
        const int j = PosMod(row, dt.maskCount);
        const uint16_t* table = (first ? dt.MaskTableA(j) : dt.MaskTableB(j)) + phaseOff;
        if (k == 1) {
            mc.constMask = first ? &dt.constBytes[j] : &dt.constComplements[j];
            return 3;
        }
        mc.table = table;
        return k == 2 ? 4 : 1;
    }
    if (e >= dt.items.size() || dt.items[e].height == 0) return k;
    const MaskTables& mt = dt.items[e];
    const uint8_t* pattern = (first ? mt.patternA : mt.patternB).data() + static_cast<int64_t>(PosMod(row, mt.height)) * 64;
    const int32_t o = (F & 0x8000) ? (first ? mc.maskColumnA : mc.maskColumnB) : 0;
    const int16_t column = static_cast<int16_t>(PosMod(static_cast<int64_t>(mc.windowStart) / job->interleave + o, 64));
    if (k == 2) {
        mc.patternRow2 = pattern;
        mc.patternColumn2 = column;
        mc.patternWidth2 = 64;
        return 5;
    }
    mc.patternRow = pattern;
    mc.patternColumn = column;
    mc.patternWidth = 64;
    return k == 1 ? 4 : 2;
}

// IracOvercoatLine: the overcoat plane prints the tile pattern of its nozzle's band over its
// own dots. Without the block map the whole window carries the pattern; with it, only the
// blocks the map marks for the line do, the others are blank, or in the last band carry the
// plane's own dots.
int OvercoatLine(IracJob* job, const PassNozzles& nz, int32_t n, int32_t L, const uint8_t* line, int plane) {
    const ModeRecord& rec = *job->record;
    MaskContext& mc = job->mask;
    int32_t i = 0;
    for (int32_t t : job->overcoatThresholds) i += t <= n;
    const PatternSet& set = rec.patternSets[rec.overcoatSet];
    const int32_t W = set.width, H = set.height;
    const uint8_t* map = rec.overcoatMode ? IracOvercoatMapRow(job, L) : nullptr;
    const int32_t e = L < job->overcoatWindowEnd ? job->overcoatPreviousEnd : job->overcoatWindowEnd;
    const uint8_t* pattern = set.patterns.data() + static_cast<int64_t>(i) * W * H + static_cast<int64_t>(PosMod(L - e, H)) * W;
    const int k = SelectKernel(job, plane, n, nz);
    const uint8_t* src = line + mc.windowStart;
    const int32_t steps = mc.windowBytes > 0 ? (mc.windowBytes - 1) / job->interleave + 1 : 0;
    const bool lastBand = i == rec.patternSetSize - 1;
    uint8_t* out = job->lineBuffer.data();
    // The plane's own dots (for the unmarked blocks of the last band), before the context is
    // pointed at the pattern.
    if (map && lastBand) job->dots.kernels[k](src, mc.windowBytes, mc, job->overcoatMap.scratch.data());
    const int16_t column = static_cast<int16_t>(PosMod(mc.windowStart, W));
    int kernel;
    if (k == 2) {
        mc.patternRow2 = pattern;
        mc.patternColumn2 = column;
        mc.patternWidth2 = W;
        kernel = 5;
    } else {
        mc.patternRow = pattern;
        mc.patternColumn = column;
        mc.patternWidth = W;
        kernel = k == 1 ? 4 : 2;
    }
    job->dots.kernels[kernel](src, mc.windowBytes, mc, out);
    if (map) {
        // Output byte j holds the dots of input bytes windowStart + j x interleave on (the
        // last one the final spill): its block decides.
        const uint8_t* own = job->overcoatMap.scratch.data();
        const int32_t blocks = job->overcoatMap.blocksPerLine;
        for (int32_t j = 0; j <= steps; ++j) {
            const int64_t x = static_cast<int64_t>(mc.windowStart) + static_cast<int64_t>(std::min(j, steps - 1)) * job->interleave;
            const int32_t b = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(x, 0) / W, blocks - 1));
            if (!map[b]) out[j] = lastBand ? own[j] : 0;
        }
    }
    return job->writer.WriteRasterData(out, false);
}

// One plane's sub-passes (IracWritePlanePass): the codes from `codes` on, nozzles from
// startNozzle with the given stride below nozzleCount, printing those in [firstNozzle,
// endNozzle). *used tells how many codes were taken.
int WritePlanePass(IracJob* job, const PassNozzles& nz, int32_t firstNozzle, int32_t endNozzle, int32_t position,
                   int32_t startNozzle, int32_t nozzleCount, int32_t stride, const RasterHeader& header, int32_t step,
                   int plane, const uint8_t* codes, int* used) {
    const ModeRecord& rec = *job->record;
    CommandWriter& w = job->writer;
    const bool split = !rec.layeredPlaneFlag && rec.splitPlaneFlag && codes[0] == rec.splitColour;
    const int subs = rec.layeredPlaneFlag ? rec.layerCodes.size() : split ? 2 : 1;
    if (used) *used = subs;
    const int32_t splitPhase = split ? SplitPhase(job, nz, nozzleCount, stride) : 0;
    const bool overcoat = job->overcoatActive && job->ps().plan.specialPlane && plane == job->ps().specialPlaneIndex;
    for (int sub = 0; sub < subs; ++sub) {
        const uint8_t code = codes[sub];
        if (code == 0xFF) continue;
        int rc = w.WriteHPosition(position);
        if (rc) return rc;
        RasterHeader h = header;
        h.colour = code;
        if ((rc = w.WriteRasterHeader(h, job->passBuffer.data()))) return rc;
        for (int32_t n = startNozzle; n < nozzleCount; n += stride) {
            const bool on = nz.states[n] && n >= firstNozzle && n < endNozzle;
            const uint8_t* line = on ? job->ring.Line(nz.topLine + n * step, plane) : nullptr;
            if (line && overcoat) {
                const int32_t L = nz.topLine + n * step;
                const bool inside = job->overcoatWindowEnd >= job->overcoatWindowStart
                                        ? (job->overcoatWindowStart <= L && L < job->overcoatWindowEnd)
                                        : !(job->overcoatWindowEnd <= L && L < job->overcoatWindowStart);
                const int32_t lastThreshold =
                    job->overcoatThresholds.empty() ? 0 : job->overcoatThresholds[job->overcoatThresholds.size() - 1];
                if (inside && n < lastThreshold) line = nullptr;  // inside the window: blank below the last band
                else if (!inside) {
                    rc = OvercoatLine(job, nz, n, L, line, plane);
                    if (rc) return rc;
                    job->writtenTo = std::max(job->writtenTo, L);
                    continue;
                }
            }
            if (line) {
                int k = SelectKernel(job, plane, n, nz);
                if (split) k = SplitKernel(job, k, n, stride, splitPhase, sub == 0, nz);
                const uint8_t* src = line + job->mask.windowStart;
                if (job->skewActive) {
                    // Blocks of nozzles are moved sideways by the head-skew table.
                    if (k > 2) return kIracHeadSkew;
                    const int32_t block = std::min<int32_t>(n / job->rowsPerStep, job->skewCount - 1);
                    const int shift = std::abs(job->skewTable[block]);
                    if (k == 2) {
                        IracKernelOffsetMask(src, job->mask.windowBytes, job->mask, shift, job->skewBytes, rec.dotBits,
                                             job->lineBuffer.data(), &job->callbacks);
                    } else {
                        IracKernelOffset(src, job->mask.windowBytes, job->mask, shift, job->skewBytes, rec.dotBits,
                                         job->lineBuffer.data(), &job->callbacks);
                    }
                } else if (k == 0 && job->dots.identityShift && job->mask.table == job->dots.ShiftTable()) {
                    // The identity table of 720-dpi data without a sub-byte shift: a plain copy.
                    job->callbacks.copy(job->lineBuffer.data(), src, job->mask.windowBytes);
                    job->lineBuffer[job->mask.windowBytes] = 0;
                } else {
                    job->dots.kernels[k](src, job->mask.windowBytes, job->mask, job->lineBuffer.data());
                }
                rc = w.WriteRasterData(job->lineBuffer.data(), false);
                job->writtenTo = std::max(job->writtenTo, nz.topLine + n * step);
            } else {
                rc = w.WriteRasterData(job->passBuffer.data(), true);
            }
            if (rc) return rc;
        }
        if ((rc = w.WriteEndOfPass())) return rc;
    }
    return kIracOk;
}

// Ink bounds of the nozzles [lo, hi) of a plane pass; false when none has ink.
bool PassInkBounds(IracJob* job, const PassNozzles& nz, int plane, int32_t step, int32_t lo, int32_t hi,
                   int32_t* left, int32_t* right) {
    *left = *right = job->paddedWidth;
    bool ink = false;
    for (int32_t n = lo; n < hi; ++n) {
        int32_t f, l;
        if (nz.states[n] && job->ring.InkBounds(nz.topLine + n * step, plane, &f, &l)) {
            *left = std::min(*left, f);
            *right = std::min(*right, l);
            ink = true;
        }
    }
    return ink;
}

// Window, header, coding decision and mask phase of one plane pass (steps 4 to 7 of the
// plain emission).
RasterHeader PreparePlanePass(IracJob* job, const PassNozzles& nz, int plane, int32_t count, int32_t step,
                              int32_t left, int32_t right, int32_t* position) {
    const ModeRecord& rec = *job->record;
    PassState& ps = job->ps();
    const int phaseIndex = PosMod(nz.columnPhase - 1, std::max<int>(rec.columnPhaseCount, 1));
    const PlanePassWindow win = PassWindow(job, phaseIndex, left, right);
    RasterHeader h;
    h.bytesPerLine = win.windowBytes / job->interleave + (job->extraByte ? 1 : 0) + job->skewBytes;
    if (h.bytesPerLine & 1) {
        job->lineBuffer[h.bytesPerLine] = 0;
        h.bytesPerLine += 1;
    }
    h.lineCount = count;
    h.compress = 1;
    if (rec.columnPhaseCount < 2)
        h.compress = CodingExceeds(job, plane, count, step, nz, win.windowStart, win.windowBytes) ? 0 : 1;
    MaskContext& mc = job->mask;
    const int r = ps.planeRanks[plane];
    const int t6 = rec.byteTables[2].size();
    mc.maskRow = static_cast<int16_t>(t6 < 2 ? 0 : std::min(r, t6 - 1));
    mc.maskColumnA = MaskPhaseOffset(rec, r, nz.sequenceA);
    mc.maskColumnB = MaskPhaseOffset(rec, r, nz.sequenceB);
    mc.windowStart = win.windowStart;
    mc.windowBytes = win.windowBytes;
    *position = win.position;
    return h;
}

// ------------------------------------------------------------ dot-count rule

// Weight of dot column x under the pass (IracCountDots), over the plane's rule row.
int64_t CountDots(IracJob* job, int32_t x, int32_t topLine, int32_t end, int32_t start, int plane, int32_t step,
                  int32_t first, int32_t last) {
    const ModeRecord& rec = *job->record;
    const DotCountRule& rule = rec.dotCount;
    const DotCountBlock& blk = job->dotCount[plane];
    const int d = rec.dotBits, perByte = 8 / d;
    int64_t counts[4] = {0, 0, 0, 0};
    const bool groups = rec.rowGroupFlag != 0;
    const int32_t stride = groups ? step * rule.rows : step;
    for (int32_t k = 0; k < rule.rows; ++k) {
        const int32_t v = x - rule.offsets[static_cast<int64_t>(k) * rule.colours.size() + blk.row];
        if (v < start || v >= end) continue;
        for (int32_t w = groups ? k * step : 0; w < last; w += stride) {
            if (w < first) continue;
            const uint8_t* line = job->ring.Line(topLine + w, plane);
            if (!line) continue;
            const uint8_t byte = line[v / perByte];
            const int value = (byte >> (8 - d * (v % perByte + 1))) & ((1 << d) - 1);
            ++counts[value];
        }
    }
    return rule.weights[0] * counts[1] + rule.weights[1] * counts[2] + rule.weights[2] * counts[3];
}

// IracDotCountDecide: does the pass carry a dense stretch in this plane?
bool DotCountDense(IracJob* job, const PassNozzles& nz, int plane, int32_t count, int32_t step) {
    const ModeRecord& rec = *job->record;
    const DotCountRule& rule = rec.dotCount;
    DotCountBlock& blk = job->dotCount[plane];
    int32_t firstOn = -1, lastOn = -1;
    for (int32_t n = 0; n < count; ++n)
        if (nz.states[n]) {
            if (firstOn < 0) firstOn = n;
            lastOn = n;
        }
    if (firstOn < 0 || !PassInkBounds(job, nz, plane, step, 0, count, &blk.left, &blk.right)) return false;
    const int d = 8 / rec.dotBits;
    const int32_t end = job->paddedWidth * d;
    const int32_t first = step * firstOn, last = step * lastOn + 1;
    auto weight = [&](int32_t x) { return CountDots(job, x, nz.topLine, end, 0, plane, step, first, last); };
    int32_t r = 0, s = 0, f = -1;
    for (int32_t x = blk.lowMargin + blk.left * d; x < (job->paddedWidth - blk.right) * d + blk.highMargin; ++x) {
        const int64_t t = weight(x);
        if (t >= rule.highLimit) {
            if (++r == 1) s = x;
        } else if (t <= rule.lowLimit) {
            if (r > 0 && --r == 0) f = s;
        } else if (r == 0) {
            f = x;
        }
        if (r > rule.runLength) {
            if (f >= 0 && s - f <= rule.gapLength) return true;
            for (int32_t g = 1; g <= rule.gapLength; ++g)
                if (weight(x + g) > rule.lowLimit) return true;
            r = 0;
            f = -1;
            x += rule.gapLength;
        }
    }
    return false;
}

}  // namespace

void IracStartDotCount(IracJob* job) {
    const ModeRecord& rec = *job->record;
    const DotCountRule& rule = rec.dotCount;
    for (int p = 0; p < job->size.planeCount; ++p) {
        DotCountBlock& blk = job->dotCount[p];
        blk = DotCountBlock();
        for (int j = 0; j < rule.colours.size(); ++j) {
            if (rule.colours[j] != job->planeCodes[p]) continue;
            blk.active = 1;
            blk.row = static_cast<int16_t>(j);
            int32_t m = 1;
            while (static_cast<int64_t>(rec.summary.nozzleLimit) * m < rule.highLimit / 100) ++m;
            for (int32_t k = 0; k < rule.rows; ++k)
                job->dotCountWork[k] = rule.offsets[static_cast<int64_t>(k) * rule.colours.size() + j];
            std::sort(job->dotCountWork.begin(), job->dotCountWork.end());
            const int32_t mm = std::min(rule.rows, m);
            blk.lowMargin = job->dotCountWork[mm - 1];
            blk.highMargin = job->dotCountWork[rule.rows - mm];
            break;
        }
    }
}

namespace {

// Monochrome layers: layer l prints the l-th block of nozzlesPerRow nozzles (the last block up
// to the pass's count) under code l of the second monochrome list.
int WriteMonoLayers(IracJob* job, const PassNozzles& nz, int32_t lo, int32_t hi, int32_t position, int32_t count,
                    const RasterHeader& h, int32_t step, int plane, int layers) {
    const ModeRecord& rec = *job->record;
    const int32_t rows = rec.summary.nozzlesPerRow;
    for (int l = 0; l < layers; ++l) {
        const int32_t b0 = std::min<int32_t>(l * rows, count);
        const int32_t b1 = l == layers - 1 ? count : std::min<int32_t>((l + 1) * rows, count);
        if (b1 <= b0) continue;
        RasterHeader hl = h;
        hl.lineCount = b1 - b0;
        const int rc = WritePlanePass(job, nz, lo, hi, position, b0, b1, 1, hl, step, plane, rec.mono.second.data() + l,
                                      nullptr);
        if (rc) return rc;
    }
    return kIracOk;
}

}  // namespace

// IracEmitSweepPass for the dot-count rule: a dense pass is printed in several sweeps, each
// with its share of the nozzles, a zero feed between them.
int IracEmitSweepPass(IracJob* job) {
    const ModeRecord& rec = *job->record;
    PassState& ps = job->ps();
    int sweeps = 1;
    // On a page with monochrome sections the dense decision runs inside the sections only, and
    // there for the monochrome plane alone.
    const MonoState& mono = job->mono;
    if (rec.dotCountRuleFlag && !(mono.active && !mono.inMono)) {
        for (int plane = 0; plane < job->size.planeCount && sweeps == 1; ++plane) {
            if (!job->dotCount[plane].active) continue;
            if (mono.inMono && plane != mono.monoPlane) continue;
            PassNozzles* nz = nullptr;
            int32_t count = 0, step = 1;
            const int rc = IracGetPlanePass(&ps, plane, &nz, &count, &step);
            if (rc) return rc;
            if (DotCountDense(job, *nz, plane, count, step)) sweeps = std::max<int>(rec.dotCount.sweepCount, 1);
        }
    }
    // The overcoat's block map is marked once per pass, before any sweep writes the plane.
    if (rec.overcoatFlag && rec.overcoatMode && job->overcoatActive && ps.plan.specialPlane &&
        ps.specialPlaneIndex >= 0) {
        PassNozzles* nz = nullptr;
        int32_t count = 0, step = 1;
        const int rc = IracGetPlanePass(&ps, ps.specialPlaneIndex, &nz, &count, &step);
        if (rc) return rc;
        IracOvercoatBlocks(job, *nz, count, step);
    }
    bool fed = false;
    for (int i = 0; i < sweeps; ++i) {
        if (i > 0) {
            const int rc = job->writer.WriteZeroFeed();
            if (rc) return rc;
        }
        for (int plane = 0; plane < job->size.planeCount; ++plane) {
            PassNozzles* nz = nullptr;
            int32_t count = 0, step = 1;
            int rc = IracGetPlanePass(&ps, plane, &nz, &count, &step);
            if (rc) return rc;
            // The per-pass plane table: 0 prints with its count of sub-passes, 1 with the row
            // group's, 2 leaves the plane out of this pass.
            int subs = job->subPassCount;
            if (rec.perPassTableFlag) {
                const int32_t F = std::max<int16_t>(rec.passCycleLength, 1);
                const int32_t value = job->perPassValues[static_cast<int64_t>(plane) * F + job->passCounter % F];
                if (value == 2) continue;
                subs = value == 1 ? rec.summary.rowGroupSize : job->perPassCount;
            }
            const int32_t share = count / sweeps;
            const int32_t lo = i * share, hi = i == sweeps - 1 ? count : (i + 1) * share;
            int32_t left, right;
            if (!PassInkBounds(job, *nz, plane, step, lo, hi, &left, &right)) continue;
            if (!fed) {
                if ((rc = job->writer.WriteFeed(ps.currentLine))) return rc;
                fed = true;
            }
            int32_t position = 0;
            const RasterHeader h = PreparePlanePass(job, *nz, plane, count, step, left, right, &position);
            if (const int layers = IracMonoLayers(job, plane)) {
                if ((rc = WriteMonoLayers(job, *nz, lo, hi, position, count, h, step, plane, layers))) return rc;
                continue;
            }
            // Sub-pass k prints the nozzles k, k + G, ... with its own colour code.
            const uint8_t* codes = job->subPassCodes.data() + static_cast<int64_t>(plane) * job->subPassLength;
            int cursor = 0;
            for (int k = 0; k < subs; ++k) {
                RasterHeader hk = h;
                hk.lineCount = (count - k + subs - 1) / subs;
                int used = 0;
                rc = WritePlanePass(job, *nz, lo, hi, position, k, count, subs, hk, step, plane, codes + cursor, &used);
                if (rc) return rc;
                cursor += used;
            }
        }
    }
    return kIracOk;
}

namespace {

}  // namespace

int IracEmitPass(IracJob* job) {
    PassState& ps = job->ps();
    bool fed = false;
    for (int plane = 0; plane < job->size.planeCount; ++plane) {
        PassNozzles* nz = nullptr;
        int32_t count = 0, step = 1;
        int rc = IracGetPlanePass(&ps, plane, &nz, &count, &step);
        if (rc) return rc;
        int32_t left, right;
        if (!PassInkBounds(job, *nz, plane, step, 0, count, &left, &right)) continue;
        if (!fed) {
            if ((rc = job->writer.WriteFeed(ps.currentLine))) return rc;
            fed = true;
        }
        int32_t position = 0;
        const RasterHeader h = PreparePlanePass(job, *nz, plane, count, step, left, right, &position);
        rc = WritePlanePass(job, *nz, 0, count, position, 0, count, 1, h, step, plane,
                            job->subPassCodes.data() + static_cast<int64_t>(plane) * job->subPassLength, nullptr);
        if (rc) return rc;
    }
    return kIracOk;
}

int IracFinishPass(IracJob* job) {
    const ModeRecord& rec = *job->record;
    PassState& ps = job->ps();
    int32_t line = 0;
    bool done = false;
    if (const int rc = IracAdvancePass(&ps, &line, &done)) return rc;
    if (done) job->endOfPlan = true;
    job->passCounter += 1;
    IracUpdateEmitLimit(job);
    if (rec.feedPatternFlag) IracNextFeedStep(job, ps.currentLine);
    if (rec.shiftPatternFlag && rec.shiftStepCount > 0) {
        if (++job->shiftStepPasses >= rec.stepPasses[job->shiftStep]) {
            job->shiftStepPasses = 0;
            job->shiftStep = (job->shiftStep + 1) % rec.shiftStepCount;
        }
    }
    return kIracOk;
}

int IracAdvanceLine(IracJob* job) {
    const ModeRecord& rec = *job->record;
    PassState& ps = job->ps();
    const int32_t F = std::max<int16_t>(rec.passCycleLength, 1);
    int guard = 0;
    while (job->linesStored >= job->emitLimit && !job->endOfPlan) {
        if (++guard > (1 << 22)) return kIracReplanUpward;
        BlankSkipState& blank = job->blank;
        bool skip = false;
        int rc = IracEndTemplateSwitch(job);
        if (rc) return rc;
        if (blank.active && job->passCounter % F == 0 && (rc = IracBlankSkipStep(job, &skip))) return rc;
        if (skip) continue;
        if (job->pageGrew) {
            job->pageGrew = false;
            int32_t t = 0;
            const int32_t before = ps.currentLine;
            rc = IracReplanPasses(&ps, -1, job->pageLength, &t);
            if (rc) return rc;
            if (t > before) {
                IracUpdateEmitLimit(job);
                continue;
            }
            if (t < before) return kIracReplanUpward;
        }
        rc = rec.pairedRows ? IracEmitPairedPass(job)
             : (rec.dotCountRuleFlag || rec.rowGroupFlag || rec.overcoatFlag || rec.monoSectionFlag)
                 ? IracEmitSweepPass(job)
                 : IracEmitPass(job);
        if (rc) return rc;
        if ((rc = IracFinishPass(job))) return rc;
    }
    return kIracOk;
}

void IracNextFeedStep(IracJob* job, int32_t line) {
    const ModeRecord& rec = *job->record;
    int64_t c = (static_cast<int64_t>(line) - job->feedLastLine) * rec.feedResolution;
    if (job->feedStepCount <= 0) c += rec.verticalResolution - 1;
    c /= rec.verticalResolution;
    const int32_t n = rec.feedCorrections.size();
    const int32_t corr = n > 0 ? rec.feedCorrections[job->feedStepCount % n] : 0;
    job->writer.explicitFeed = static_cast<int32_t>(job->writer.explicitFeed + c + corr);
    job->feedLastLine = line;
    ++job->feedStepCount;
}

int IracStoreBlankLine(IracJob* job, bool countRun) {
    PassRing& ring = job->ring;
    ring.lineMask[ring.Slot(job->linesStored)] = 0;
    ++job->linesStored;
    ring.linesStored = job->linesStored;
    if (countRun) ++job->runLines;
    return IracAdvanceLine(job);
}

int IracStoreLine(IracJob* job, const IracBand& band, int index) {
    PassRing& ring = job->ring;
    const IracCallbacks& cb = job->callbacks;
    const int32_t lineBytes = job->size.lineBytes;
    const int32_t slot = ring.Slot(job->linesStored);
    ring.lineMask[slot] = 0;
    for (int j = 0, k = 0; j < job->size.planeCount; ++j) {
        if (ring.selectPlanes && !(ring.planeSelectMask & (1u << j))) continue;
        const uint8_t* src = band.lines[index] + static_cast<int64_t>(j) * band.planeStride;
        const int u = cb.leadingZeros(src, lineBytes);
        if (u < lineBytes) {
            ring.lineMask[slot] = static_cast<uint16_t>(ring.lineMask[slot] | (1u << k));
            uint8_t* dst = ring.store[k].data() + static_cast<int64_t>(slot) * ring.stride + ring.leftOffset;
            cb.copy(dst, src, lineBytes);
            ring.firstInk[k][slot] = u + ring.leftOffset;
            ring.lastInk[k][slot] = cb.trailingZeros(src, lineBytes) + ring.rightPad;
        }
        ++k;
    }
    ++job->linesStored;
    ring.linesStored = job->linesStored;
    ++job->runLines;
    if (job->firstInkPending && ring.lineMask[slot] != 0) {
        const int rc = job->writer.WriteFeedAndMark(job->ps().currentLine);
        if (rc) return rc;
        job->firstInkPending = false;
    }
    return IracAdvanceLine(job);
}

// The parts of the plain emission that the paired-row emission (paired_rows.cpp) uses too.
void IracSharedPassWindow(IracJob* job, int phaseIndex, int32_t left, int32_t right, int32_t* windowStart,
                          int32_t* windowBytes, int32_t* position) {
    const PlanePassWindow w = PassWindow(job, phaseIndex, left, right);
    *windowStart = w.windowStart;
    *windowBytes = w.windowBytes;
    *position = w.position;
}

void IracSharedMaskPhase(IracJob* job, int rank, const PassNozzles& nz) {
    const ModeRecord& rec = *job->record;
    MaskContext& mc = job->mask;
    const int t6 = rec.byteTables[2].size();
    mc.maskRow = static_cast<int16_t>(t6 < 2 ? 0 : std::min(rank, t6 - 1));
    mc.maskColumnA = MaskPhaseOffset(rec, rank, nz.sequenceA);
    mc.maskColumnB = MaskPhaseOffset(rec, rank, nz.sequenceB);
}

int IracSharedSelectKernel(IracJob* job, int plane, int32_t n, const PassNozzles& nz) {
    return SelectKernel(job, plane, n, nz);
}

}  // namespace kv::raster

namespace kv::raster {

// IracStartSplitPlane: the per-cycle nozzle figures of the split plane for this page.
void StartSplitPlane(IracJob* job) {
    const ModeRecord& rec = *job->record;
    const ModeSummary& s = rec.summary;
    const PassPlan& plan = job->ps().plan;
    const int e = rec.splitMaskItem;
    job->splitItems = (e >= 0 && e < rec.maskItems.size()) ? std::max<int>(rec.maskItems[e].count, 1) : 1;
    job->splitStartRow = 1;
    const int G = s.rowGroupSize;
    if (rec.rowGroupFlag) {
        int pos = 0;
        for (int64_t i = 0; i < rec.rowGroupTable.size(); ++i)
            if (rec.rowGroupTable[i] == rec.splitColour) {
                pos = static_cast<int>(i);
                break;
            }
        job->splitStartRow = 1 + pos % G;
    }
    const PassGroup* upper = nullptr;
    for (const auto& g : plan.groups)
        if (g.kind == 3) {
            upper = &g;
            break;
        }
    const int32_t N = job->splitN, startRow = job->splitStartRow;
    for (int32_t i = 0; i < N; ++i) {
        job->splitOverlap[i] = upper ? upper->ranges[i % upper->passCount].end - upper->ranges[i % upper->passCount].first : 0;
        const int32_t c = IracBodyFirstNozzleAt(s, i), d = IracBodyLastNozzleAt(s, i);
        if (!rec.rowGroupFlag) {
            job->splitFirstNozzle[i] = c;
            job->splitLastNozzle[i] = d;
        } else {
            const int32_t ee = (G + c - startRow) / G;
            job->splitOverlap[i] = (job->splitOverlap[i] + G + c - startRow) / G - ee;
            job->splitFirstNozzle[i] = ee;
            job->splitLastNozzle[i] = (d + G - startRow + 1) / G - 1;
        }
    }
}

}  // namespace kv::raster

// ==================================================================== entry points

using namespace kv::raster;

namespace {

bool FeatureSupported(const ModeRecord& r) {
    // The per-pass plane table's alternate geometry (every cycle-th pass at pitch 1) is made for
    // row groups: without them the listed planes print their lines twice and the others not at
    // all, so such a record is refused.
    if (r.perPassTableFlag && !r.rowGroupFlag) return false;
    return PairedRowsSupported(r);
}

void DestroyJob(IracJob* job) {
    const IracFreeFn freeFn = job->callbacks.free;
    if (!job->passState.empty()) IracEndPassState(&job->ps());
    job->passState.Reset();
    IracFreeModeRecord(&job->mem, job->record);
    job->record = nullptr;
    job->~IracJob();
    freeFn(job);
}

}  // namespace

extern "C" {

int IRAC_StartJob(IracJob** handle, const IracJobParam* jp, const IracSizeParam* size, const IracOptionParam* options,
                  int16_t headLines[2], const IracCallbacks* cb) {
    if (!cb) return kIracNoCallbacks;
    if (!cb->allocate || !cb->reallocate || !cb->free || !cb->copy || !cb->move || !cb->fill || !cb->leadingZeros ||
        !cb->trailingZeros || !cb->output || !cb->resourceLoad || !cb->resourceFree || !cb->resourceSize)
        return kIracMissingCallback;
    if (!handle || !jp || !size || !options || !headLines) return kIracNullParameter;
    if (jp->jobMode < 0 || jp->jobMode > 4 || size->lineBytes < 1 || size->pageLines < 1 || size->planeCount < 1 ||
        size->planeCount > kMaxPlanes || options->adjust < -128 || options->adjust > 127 ||
        size->lineBytes > (1 << 24))
        return kIracParameterRange;
    CbMemory boot;
    boot.callbacks = cb;
    void* p = boot.Allocate(sizeof(IracJob));
    if (!p) return kIracAllocJob;
    IracJob* job = new (p) IracJob();
    job->callbacks = *cb;
    job->mem = boot;
    job->mem.callbacks = &job->callbacks;
    job->state = 1;
    job->jobParam = *jp;
    job->size = *size;
    job->options = *options;
    CbMemory* mem = &job->mem;
    auto fail = [&](int code) {
        DestroyJob(job);
        return code;
    };
    int rc = IracLoadModeRecord(mem, *jp, &job->record);
    if (rc) return fail(rc);
    ModeRecord& rec = *job->record;
    // Option bits and job mode 2 turn features off before anything is sized for them.
    if ((options->flags & 2) && rec.endTemplate) rec.endTemplate = 0;
    if (((options->flags & 4) || jp->jobMode == 2) && rec.monoSectionFlag) {
        rec.monoSectionFlag = 0;
        // A dot-count rule without a layered plane serves the sections only.
        if (rec.dotCountRuleFlag && !rec.layeredPlaneFlag) {
            rec.dotCountRuleFlag = 0;
            rec.dotCount.colours.Reset();
            rec.dotCount.offsets.Reset();
        }
    }
    if (!FeatureSupported(rec)) return fail(kIracUnsupportedFeature);
    if (!IracMonoLayersSupported(rec)) return fail(kIracUnsupportedFeature);
    IracSelectMaskKernels(&job->dots, rec);
    if (!job->dots.kernels[0]) return fail(kIracUnsupportedFeature);
    if ((rc = IracSetupJobSizes(mem, &job->dots, rec))) return fail(rc);
    const int c = job->dots.factor;
    job->interleave = c;
    job->alignUnit = rec.dotBits * c * rec.dotBits;
    job->paddedWidth = c * ((size->lineBytes + job->alignUnit + c - 1) / c);
    if (rec.headSkewFlag) {
        if (c != 1) return fail(kIracHeadSkew);
        int32_t unit = rec.skewUnit * 1000 / rec.horizontalResolution;
        const int32_t rem = unit % 10;
        unit = unit - rem + (rem >= 5 ? 10 : 0);
        // A unit that rounds to 0 cannot drive the correction: such a record is refused.
        if (unit <= 0) return fail(kIracHeadSkew);
        job->skewUnit = static_cast<int16_t>(unit);
        const int32_t t0 = options->skewTable ? options->skewTable[0] : 0;
        job->skewShift = static_cast<int16_t>(t0 * 1000 / unit);
        const int32_t mag = std::abs(job->skewShift);
        job->skewCount = static_cast<int16_t>(mag + 1);
        const int dotsPerByte = 8 / rec.dotBits;
        job->skewBytes = (mag + dotsPerByte - 1) / dotsPerByte;
    }
    job->lineBufferBytes = job->skewBytes + 2 * ((job->paddedWidth / c + 2) / 2);
    const int64_t lineBufferAlloc =
        rec.pairedRows ? PairedLineBufferBytes(job->lineBufferBytes) : job->lineBufferBytes + kKernelReadMargin;
    if (!job->lineBuffer.Allocate(mem, lineBufferAlloc)) return fail(kIracAllocLineBuffer);
    if (!job->passState.Allocate(mem, 1)) return fail(kIracAllocPassState);
    PassState& ps = job->ps();
    ps.options = &job->options;
    ps.mem = mem;
    ps.summary = &rec.summary;
    ps.record = &rec;
    {
        // A pass can be written only when its lowest line has arrived, and its highest line
        // must still be in the ring: the ring needs at least the head span plus the spread of
        // the plane offsets, which a vertical adjustment widens beyond the stored figure.
        int16_t spread = 0;
        const int32_t need = IracRingDepth(rec.summary, job->options, &spread);
        if (rec.passSpan < need) rec.passSpan = need;
    }
    if (rec.headSkewFlag) {
        if (!job->skewTable.Allocate(mem, job->skewCount)) return fail(kIracAllocSkewTable);
        const int32_t L = rec.rowGroupFlag ? rec.summary.rowGroupSize * rec.summary.nozzleLimit : rec.summary.nozzleLimit;
        job->rowsPerStep = std::max<int32_t>(L / job->skewCount, 1);
    }
    if (!rec.perPageDotTables && (rc = IracPrepareDotTables(mem, &job->dots, rec, nullptr, size->planeCount)))
        return fail(rc);
    PassRing& ring = job->ring;
    ring.depth = rec.passSpan;
    ring.stride = job->paddedWidth;
    ring.planes = size->planeCount;
    for (int k = 0; k < ring.planes; ++k) {
        const int64_t bytes = static_cast<int64_t>(ring.depth) * ring.stride;
        if (bytes > 0 && !ring.store[k].Allocate(mem, bytes + kKernelReadMargin)) return fail(kIracAllocRingStore);
        if (!ring.firstInk[k].Allocate(mem, ring.depth) || !ring.lastInk[k].Allocate(mem, ring.depth))
            return fail(kIracAllocRingInk);
    }
    if (!ring.lineMask.Allocate(mem, ring.depth)) return fail(kIracAllocRingMask);
    if ((rc = job->writer.Create(mem, &rec.raster, job->lineBufferBytes))) return fail(rc);
    if (!job->passBuffer.Allocate(mem, static_cast<int64_t>(c) * job->lineBufferBytes + kKernelReadMargin))
        return fail(kIracAllocPassBuffer);
    // Sub-pass k of a plane takes the codes from position k x layers on: one per layer when
    // the record has a layered plane (every plane takes that many), else one.
    const int32_t layers = rec.layeredPlaneFlag ? std::max(rec.layerCodes.size(), 1) : 1;
    job->subPassCount = rec.rowGroupFlag ? rec.rowGroupSize : 1;
    job->subPassLength = job->subPassCount * layers;
    if (rec.splitPlaneFlag && !rec.layeredPlaneFlag) job->subPassLength += 1;
    if (rec.splitPlaneFlag) {
        const ModeSummary& sm = rec.summary;
        if (sm.templateIndex[0] < 0) return fail(kIracAllocSplitState);
        job->splitN = 0;
        if (!sm.templates.empty()) {
            const PassTemplate& t0 = sm.templates[0];
            for (const auto& g : t0.groups)
                if (g.kind == 1) {
                    job->splitN = g.passCount;
                    break;
                }
        }
        for (auto* a : {&job->splitOverlap, &job->splitPhase, &job->splitLast, &job->splitFirstNozzle,
                        &job->splitLastNozzle})
            if (!a->Allocate(mem, job->splitN)) return fail(kIracAllocSplitState);
    }
    if (rec.overcoatFlag && (rc = IracAllocOvercoat(job))) return fail(rc);
    if (rec.perPassTableFlag &&
        !job->perPassValues.Allocate(mem, static_cast<int64_t>(size->planeCount) * std::max<int16_t>(rec.passCycleLength, 1)))
        return fail(kIracAllocPerPassValues);
    if (rec.dotCountRuleFlag) {
        if (!job->dotCount.Allocate(mem, size->planeCount)) return fail(kIracAllocDotCountBlocks);
        if (!job->dotCountWork.Allocate(mem, rec.dotCount.rows)) return fail(kIracAllocDotCountWork);
    }
    if (!job->subPassCodes.Allocate(mem, static_cast<int64_t>(size->planeCount) * job->subPassLength))
        return fail(kIracAllocSubPassCodes);
    const ModeSummary& s = rec.summary;
    const int64_t v = rec.feedPatternFlag ? rec.feedResolution : rec.verticalResolution;
    headLines[0] = static_cast<int16_t>((s.headSpan * v + s.headResolution - 1) / s.headResolution);
    headLines[1] = static_cast<int16_t>((s.headTail * v + s.headResolution - 1) / s.headResolution);
    *handle = job;
    return kIracOk;
}

void IRAC_EndJob(IracJob* job) {
    if (!job || (job->state != 1 && job->state != 4)) return;
    DestroyJob(job);
}

int IRAC_StartPage(IracJob* job, int32_t leftDots, const uint8_t* colourKeys) {
    if (!job) return kIracNullJobStartPage;
    if (job->state != 1) return kIracStateStartPage;
    job->state = 2;
    ModeRecord& rec = *job->record;
    PassState& ps = job->ps();
    bool passStateStarted = false;
    auto fail = [&](int code) {
        if (passStateStarted) IracEndPassState(&ps);
        job->state = 4;
        return code;
    };
    if (leftDots < 0 || !colourKeys) return fail(kIracBadLeftOrKeys);
    for (int i = 0; i < job->size.planeCount; ++i) {
        int found = -1;
        for (int k = 0; k < rec.colourCount; ++k)
            if (rec.colourKeys[k] == colourKeys[i]) {
                found = k;
                break;
            }
        if (found < 0) return fail(kIracUnknownColourKey);
        job->planeCodes[i] = rec.colourCodes[found];
    }
    job->linesStored = job->runLines = job->nextLine = job->passCounter = 0;
    job->pageGrew = job->endOfPlan = false;
    job->pageOpen = true;
    job->ring.linesStored = 0;
    job->pageLength = job->size.pageLines - rec.topMargin - rec.bottomMargin;
    job->firstInkPending = rec.firstInkMark != 0;
    const int unitDots = job->alignUnit * 8 / rec.dotBits;
    job->alignedLeft = unitDots * (leftDots / unitDots);
    const int r = leftDots - job->alignedLeft;
    job->byteOffset = r * rec.dotBits / 8;
    job->subDots = r % (8 / rec.dotBits);
    job->extraByte = job->subDots != 0;
    if (rec.pairedRows) {
        const int prc = IracStartPairedPage(job);
        if (prc) return fail(prc);
    }
    IracBuildPageMasks(&job->dots, rec.dotBits, job->subDots);
    int16_t special = -1;
    int rc = IracStartPassState(&ps, job->pageLength, job->size.planeCount, job->planeCodes,
                                rec.pairedRows ? job->paired.planeBits : 0xFFFF, &job->startPosition, &special);
    passStateStarted = true;
    if (rc) return fail(rc);
    if ((rc = IracPlanPasses(&ps, &job->firstPassLine))) return fail(rc);
    if (rec.perPageDotTables &&
        (rc = IracPrepareDotTables(&job->mem, &job->dots, rec, job->planeCodes, job->size.planeCount)))
        return fail(rc);
    job->leadEdgeSpan = IracLeadEdgeSpan(ps.plan);
    job->shiftStep = job->shiftStepPasses = 0;
    bool hasTop = false;
    for (const auto& g : ps.plan.groups)
        if (g.kind == 0) hasTop = true;
    job->leadStart = hasTop ? ps.plan.bodyFirstLine
                            : ps.topShift - (rec.summary.nozzlesPerRow * rec.summary.rowGroupSize - 1) * ps.plan.pitch - 1;
    if (rec.headSkewFlag) {
        job->skewActive = rec.summary.headFlag == 0 || rec.rowCount == 1;
        if (job->skewCount == 1) {
            job->skewActive = false;
            job->skewTable[0] = 0;
        } else {
            for (int i = 0; i < job->skewCount; ++i)
                job->skewTable[i] = static_cast<int16_t>(job->skewShift < 0 ? -i : job->skewCount - 1 - i);
        }
    }
    for (int i = 0; i < job->size.planeCount && rec.rowGroupFlag; ++i) {
        // The plane's row among the nozzle rows gives its row-group codes.
        int row = -1;
        for (int r = 0; r < rec.rowCount; ++r)
            if (rec.summary.rowColourCodes[r] == job->planeCodes[i]) {
                row = r;
                break;
            }
        if (row < 0) return fail(kIracRowGroupColour);
        job->planeRows[i] = static_cast<int16_t>(row);
    }
    auto rowOf = [&](uint8_t code) {
        for (int r = 0; r < rec.rowCount; ++r)
            if (rec.summary.rowColourCodes[r] == code) return r;
        return -1;
    };
    for (int i = 0; i < job->size.planeCount; ++i) {
        uint8_t* codes = job->subPassCodes.data() + static_cast<int64_t>(i) * job->subPassLength;
        const int32_t G = rec.rowGroupSize;
        if (rec.rowGroupFlag && rec.layeredPlaneFlag) {
            // Row groups with a layered plane: sub-pass k, layer l. The layered plane prints
            // each layer as a plane of the layer's colour would, through position k of that
            // colour's row group; the other planes print through their own row group, once.
            const int32_t layers = job->subPassLength / G;
            const bool layered = job->planeCodes[i] == rec.layeredColour;
            for (int32_t k = 0; k < G; ++k)
                for (int32_t l = 0; l < layers; ++l) {
                    int row = job->planeRows[i];
                    if (layered && (row = rowOf(rec.layerCodes[l])) < 0) return fail(kIracRowGroupColour);
                    codes[k * layers + l] =
                        layered || l == 0 ? rec.rowGroupTable[static_cast<int64_t>(row) * G + k] : 0xFF;
                }
            continue;
        }
        if (rec.rowGroupFlag) {
            // The position after the group (the split plane's second colour) starts empty.
            for (int l = 0; l < job->subPassLength; ++l)
                codes[l] = l < G ? rec.rowGroupTable[static_cast<int64_t>(job->planeRows[i]) * G + l] : 0xFF;
            continue;
        }
        const bool layered = rec.layeredPlaneFlag && job->planeCodes[i] == rec.layeredColour;
        for (int l = 0; l < job->subPassLength; ++l)
            job->subPassCodes[static_cast<int64_t>(i) * job->subPassLength + l] =
                layered ? rec.layerCodes[l] : l == 0 ? job->planeCodes[i] : 0xFF;
    }
    if (rec.splitPlaneFlag) {
        // The split colour's sub-pass is followed by the second colour's: the code is inserted
        // after it (the sub-passes take two codes there), so the codes of the later sub-passes
        // keep their places after it. A layered plane takes its layer codes as they are.
        for (int i = 0; i < job->size.planeCount && !rec.layeredPlaneFlag; ++i) {
            uint8_t* codes = job->subPassCodes.data() + static_cast<int64_t>(i) * job->subPassLength;
            const int32_t n = std::min(job->subPassCount, job->subPassLength);
            int32_t inserts = 0;
            for (int32_t l = 0; l < n; ++l) inserts += codes[l] == rec.splitColour;
            // From the back, so no code is overwritten before it has moved.
            for (int32_t l = n - 1, w = n + inserts - 1; l >= 0; --l) {
                if (codes[l] == rec.splitColour) {
                    if (w < job->subPassLength) codes[w] = rec.secondColour;
                    --w;
                }
                if (w < job->subPassLength) codes[w] = codes[l];
                --w;
            }
            for (int32_t l = n + inserts; l < job->subPassLength; ++l) codes[l] = 0xFF;
        }
        StartSplitPlane(job);
    }
    if (rec.dotCountRuleFlag) IracStartDotCount(job);
    if (rec.perPassTableFlag) {
        const int32_t F = std::max<int16_t>(rec.passCycleLength, 1);
        for (int i = 0; i < job->size.planeCount; ++i) {
            bool listed = false;
            for (int c = 0; c < rec.perPassColours.size(); ++c) listed |= rec.perPassColours[c] == job->planeCodes[i];
            for (int32_t row = 0; row < F; ++row)
                job->perPassValues[static_cast<int64_t>(i) * F + row] = listed ? (row == 0 ? 1 : 2) : 0;
        }
        job->perPassCount = 0;
        if (rec.rowGroupFlag) {
            job->perPassCount = rec.rowGroupSize;
            for (int l = 0; l < rec.rowGroupSize; ++l)
                if (rec.rowGroupTable[l] == 0xFF) {
                    job->perPassCount = l;
                    break;
                }
        }
    }
    job->monoEndLine = INT_MAX;
    job->writtenTo = -1;
    if ((rc = IracStartBlankSkip(job))) return fail(rc);
    IracStartEndTemplate(job);
    IracUpdateEmitLimit(job);
    PassRing& ring = job->ring;
    ring.leftOffset = job->byteOffset;
    ring.rightPad = ring.stride - job->size.lineBytes - ring.leftOffset;
    ring.selectPlanes = rec.pairedRows ? 1 : 0;
    ring.planeSelectMask = rec.pairedRows ? job->paired.planeBits : 0;
    ring.inkPlaneMask = 0;
    for (int k = 0; k < ring.planes; ++k)
        if (!ring.store[k].empty()) job->callbacks.fill(ring.store[k].data(), 0, static_cast<uint32_t>(ring.store[k].size()));
    job->writer.currentLine = job->startPosition;
    IracStartMonoSections(job);
    if (rec.overcoatFlag) IracStartOvercoat(job);
    job->writer.explicitFeed = 0;
    if (rec.feedPatternFlag) {
        job->feedLastLine = job->startPosition;
        job->feedStepCount = 0;
        IracNextFeedStep(job, ps.currentLine);
    }
    const bool markNow = rec.firstInkMark && job->jobParam.jobMode == 2 && (job->options.flags & 1);
    if ((rc = job->writer.WritePageSetup(job->firstPassLine, markNow))) return fail(rc);
    if (markNow) job->firstInkPending = false;
    return kIracOk;
}

int IRAC_DrawData(IracJob* job, const IracBand* band) {
    if (!job) return kIracNullJobDrawData;
    if (job->state != 2) return kIracStateDrawData;
    auto fail = [&](int code) {
        job->state = 3;
        return code;
    };
    if (!band) return fail(kIracNullBand);
    if (!band->lines || band->lineCount < 1 || band->lineCount > 2 || band->firstLine < job->nextLine)
        return fail(kIracBadBand);
    for (int i = 0; i < band->lineCount; ++i)
        if (!band->lines[i]) return fail(kIracBadBand);
    const ModeRecord& rec = *job->record;
    const int64_t top = rec.topMargin;
    const int64_t end = static_cast<int64_t>(band->firstLine) + band->lineCount;
    if (job->jobParam.jobMode != 3) {
        if (job->nextLine >= job->size.pageLines) return fail(kIracBadBand);
    } else if (end > job->pageLength) {
        const int64_t L = static_cast<int64_t>(job->size.pageLines) - top - rec.bottomMargin;
        if (L <= 0) return fail(kIracBadBand);
        if (L + top + end < INT_MAX) {
            job->pageLength = static_cast<int32_t>(L * ((end + L - 1) / L));
        } else if (top + end > INT_MAX) {
            return fail(kIracBadBand);
        } else {
            job->pageLength = static_cast<int32_t>(INT_MAX - top);
        }
        job->pageGrew = true;
    }
    const int64_t windowEnd = top + job->pageLength;
    auto inWindow = [&](int64_t line) { return line >= top && line < windowEnd; };
    int rc;
    for (int64_t line = job->nextLine; line < band->firstLine; ++line)
        if (inWindow(line) && (rc = IracStoreBlankLine(job, true))) return fail(rc);
    for (int i = 0; i < band->lineCount; ++i)
        if (inWindow(static_cast<int64_t>(band->firstLine) + i) && (rc = IracStoreLine(job, *band, i))) return fail(rc);
    job->nextLine = static_cast<int32_t>(end);
    return kIracOk;
}

int IRAC_EndPage(IracJob* job) {
    if (!job) return kIracNullJobEndPage;
    PassState& ps = job->ps();
    if (job->state == 3) {
        IracEndPassState(&ps);
        job->state = 4;
        return kIracOk;
    }
    if (job->state != 2) return kIracStateEndPage;
    job->state = 1;
    int rc = kIracOk;
    while (!rc && job->linesStored < job->pageLength) rc = IracStoreBlankLine(job, false);
    if (!rc) {
        job->pageOpen = false;
        IracUpdateEmitLimit(job);
        rc = IracAdvanceLine(job);
    }
    if (!rc) rc = IracMonoPageEnd(job);
    IracEndPassState(&ps);
    if (rc) job->state = 4;
    return rc;
}

int IRAC_GetMemorySize(const IracJobParam* jp, const IracSizeParam* size, const IracOptionParam* options,
                       IracMemoryFigures* out, const IracCallbacks* cb) {
    if (!out) return kIracNoMemoryResult;
    IracJob* job = nullptr;
    int16_t headLines[2] = {0, 0};
    int rc = IRAC_StartJob(&job, jp, size, options, headLines, cb);
    if (rc) return rc;
    ModeRecord& rec = *job->record;
    const uint8_t* rowColours = rec.summary.rowColourCodes.data();
    if (rec.perPageDotTables &&
        (rc = IracPrepareDotTables(&job->mem, &job->dots, rec, rowColours, std::min<int>(size->planeCount, rec.rowCount)))) {
        IRAC_EndJob(job);
        return rc;
    }
    const int32_t pageLength = size->pageLines - rec.topMargin - rec.bottomMargin;
    int64_t passBytes = 0;
    if ((rc = IracCalcPassMemory(&job->ps(), pageLength, size->planeCount, &passBytes))) {
        IRAC_EndJob(job);
        return rc;
    }
    int32_t T = 0;
    for (const auto& t : rec.summary.templates)
        for (const auto& g : t.groups)
            for (int16_t i = 0; i < g.passCount; ++i) T = std::max<int32_t>(T, g.ranges[i].end);
    if (rec.pairedRows) T /= 2;
    const int64_t lbb = job->lineBufferBytes;
    const int64_t planes = size->planeCount;
    out->ringBytes = static_cast<int32_t>(planes * job->paddedWidth * rec.passSpan);
    out->workBytes = static_cast<int32_t>(std::min<int64_t>(job->mem.liveBytes + passBytes, INT_MAX));
    const int64_t outBytes = planes * (T * (lbb + (lbb + 127) / 128) + 19) + 65547;
    out->outputBytes = static_cast<int32_t>(std::min<int64_t>(outBytes - outBytes % 65536, INT_MAX));
    IRAC_EndJob(job);
    return kIracOk;
}

void IRAC_AbortJob(IracJob* job) {
    if (!job) return;
    if (job->state == 2) {
        IracEndPassState(&job->ps());
        job->state = 1;
        IRAC_EndJob(job);
    } else if (job->state == 1) {
        IRAC_EndJob(job);
    }
}

int IRAC_GetValue(IracJob* job, int32_t selector, IracPassFacts* out) {
    if (!job || !out || (selector != 0 && selector != 1)) return kIracBadValueQuery;
    if (selector == 0 && job->state != 1 && job->state != 2) return kIracStateGetValue;
    if (selector == 1 && job->state != 2) return kIracStateGetValue;
    const ModeRecord& rec = *job->record;
    const ModeSummary& s = rec.summary;
    const int16_t idx = s.templateIndex[0];
    if (idx < 0 || idx >= s.templates.size() || !s.templates[idx].reportable) return kIracTemplateNotReportable;
    if (rec.blankSkip) return kIracBlankSkipNoValue;
    if (selector == 0) {
        const PassTemplate& t = s.templates[idx];
        bool top = false, bottom = false;
        for (const auto& g : t.groups) {
            if (g.kind == 0) top = true;
            if (g.kind == 2) bottom = true;
        }
        const bool type3 = s.templateIndex[3] >= 0;
        out->topMargin = job->jobParam.jobMode == 2 ? rec.topMargin : 0;
        out->hasTopGroup = top;
        out->hasBottomGroup = bottom || type3;
        out->hasType3Template = type3;
        return kIracOk;
    }
    int32_t first = 0, distance = 0;
    int rc = IracGetPassValue2(&job->ps(), &first);
    if (rc) return rc;
    rc = IracGetPassValue(&job->ps(), &distance);
    out->firstLine = first;
    out->lineDistance = distance;
    return rc;
}

}  // extern "C"

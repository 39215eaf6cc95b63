// Pass emission: the window, mask phase and kernel of a plane pass, the plain, sub-pass, sweep
// (dot-count rule), overcoat and monochrome-layer emissions.
#include "driver/gd/raster/job.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/int_math.h"

namespace kv::raster {

namespace {

// windowStart and windowBytes count bytes of a stored ring line, with the interleave still in;
// position is the horizontal start handed to the position command, so the two must not be mixed.
struct PlanePassWindow {
    int32_t windowStart = 0;
    int32_t windowBytes = 0;
    int32_t position = 0;
};

// Left and right are blank margins in bytes, not coordinates. The start is rounded down to
// alignUnit and the length up to whole interleave groups, so no ink is cut off. With alignUnit 4,
// interleave 2, paddedWidth 100, left 13 and right 5, the window starts at 12 and takes 2 * ((100
// - 12 - 5 + 1) / 2) = 84 bytes.
PlanePassWindow IracPassWindow(IracJob* job, int phaseIndex, int32_t left, int32_t right) {
    const IracModeRecord& rec = *job->record;
    PlanePassWindow w;
    w.windowStart = left - left % job->alignUnit;
    const int32_t c = job->interleave;
    w.windowBytes = c * ((job->paddedWidth - w.windowStart - right + c - 1) / c);
    // Margins that meet or cross would give a negative length; an empty window is returned
    // instead.
    if (w.windowBytes < 0) w.windowBytes = 0;
    // The position is worked out in 64 bits because the byte offset times 8, and later times
    // shiftScale, can leave the 32-bit range before the division brings it back.
    int64_t position = job->alignedLeft;
    if (w.windowStart > 0) position += static_cast<int64_t>(w.windowStart) * 8 / rec.dotBits;
    if (rec.shiftPatternFlag) {
        // The offset table is read as rows of columnPhaseCount entries, one row per shift step. An
        // index past its end gives offset 0. The offset is added after the scaling, so it is
        // already in the scaled unit.
        const int32_t idx = rec.columnPhaseCount * job->shiftStep + phaseIndex;
        const int32_t off = idx < rec.shiftOffsets.size() ? rec.shiftOffsets[idx] : 0;
        position = off + position * rec.shiftScale / rec.horizontalResolution;
    } else {
        position += phaseIndex;
    }
    w.position = static_cast<int32_t>(position);
    return w;
}

// A negative value, such as the -1 that stands for no sequence, and an empty table both give phase
// 0. Ranks past the offset list share its last entry. The permutation entry is reduced modulo 16
// and multiplied by 4, so an entry of 18 gives 8.
int16_t IracMaskPhaseOffset(const IracModeRecord& rec, int rank, int32_t value) {
    const int p = rec.permutation.size(), q = rec.permutationOffsets.size();
    if (p == 0 || q == 0 || value < 0) return 0;
    const int idx = PosMod(static_cast<int64_t>(value) + rec.permutationOffsets[std::min(rank, q - 1)], p);
    return static_cast<int16_t>((rec.permutation[idx] % 16) * 4);
}

// Tells whether packing the pass would take more bytes than sending it raw. The sizes are taken
// from the stored lines, before any kernel has masked them, so this is an estimate of what will be
// sent. With 4 lines of 100 bytes a sum of 400 still counts as worth packing and 401 does not.
bool IracCodingExceeds(IracJob* job, int plane, int32_t count, int32_t step, const IracPassNozzles& nz, int32_t windowStart,
                   int32_t windowBytes) {
    const int64_t budget = static_cast<int64_t>(windowBytes) * count;
    int64_t sum = 0;
    int blankSize = -1;
    for (int32_t n = 0; n < count; ++n) {
        const uint8_t* line = nz.states[n] ? job->ring.IracRingLine(nz.topLine + n * step, plane) : nullptr;
        int sz;
        if (line) {
            sz = job->writer.IracPackedSize(line + windowStart, windowBytes);
        } else {
            // A blank line packs to the same size each time, so it is measured once, on
            // passBuffer, and the result reused for the other unused nozzles.
            if (blankSize < 0) blankSize = job->writer.IracPackedSize(job->passBuffer.data(), windowBytes);
            sz = blankSize;
        }
        // INT_MAX from the size function ends the test at once; adding it to the sum would serve
        // no purpose, as the answer is already that packing does not pay.
        if (sz == INT_MAX) return true;
        sum += sz;
        if (sum > budget) return true;
    }
    return false;
}

// Chooses the kernel for nozzle n of a plane pass and points the mask context at its tables.
int IracSelectKernel(IracJob* job, int plane, int32_t n, const IracPassNozzles& nz) {
    const IracModeRecord& rec = *job->record;
    DotTables& dt = job->dots;
    IracMaskContext& mc = job->mask;
    // The top bit of the state is masked off here, while callers test the whole byte for non-zero
    // to see whether the nozzle prints.
    const int s = nz.states[n] & 0x7F;
    const int32_t d = nz.maskRows[n];
    int32_t e = nz.maskItems[n];
    // With density tables the nozzle's mask item is replaced by the one listed for this plane. The
    // table holds densityPlanes entries per item, so plane 1 of 4 with item 3 reads entry 1 + 4 *
    // 3 = 13. An index past the end yields -1, which means no item.
    if (rec.densityCount > 0 && e >= 0 && !dt.density.empty()) {
        const int64_t idx = PosMod(plane, dt.densityPlanes) + static_cast<int64_t>(dt.densityPlanes) * e;
        e = idx < dt.density.size() ? dt.density[idx] : -1;
    }
    const bool haveItem = e >= 0 && e < rec.maskItems.size();
    const uint16_t flags = (s != 1 && haveItem) ? rec.maskItems[e].flags : 0;
    // These bits ask for a pattern and win over bits 0x10 and 0x20, which ask for a mask table and
    // are looked at when none of the pattern bits is set.
    const int D = flags & 0x1CF;
    // Kernel 0 applies the shift table alone, 1 goes through mask table A or B, and 2 combines the
    // shift table with a pattern row. States not listed in the switch, 1 among them, keep kernel
    // 0.
    int kernel = 0, table = 0, pattern = 0;  // table: 0 shift, 1 mask A, 2 mask B; pattern: 1 A, 2 B
    const bool parity = nz.maskParity > 0;
    switch (s) {
        case 2:
        case 3:
            if (D) {
                kernel = 2;
                pattern = s == 2 ? 1 : 2;
            } else if (flags & 0x10) {
                // Here the state does not matter: the nozzle's parity alone picks the table. Under
                // bit 0x20 below it is the other way round.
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
    // An item without built tables falls back to the plain shift kernel. This check must stay
    // ahead of the pattern code below, which takes remainders by the item's height and width.
    if (kernel == 2 && (!haveItem || e >= dt.items.size() || dt.items[e].height == 0 || dt.items[e].width == 0)) {
        kernel = 0;
        pattern = 0;
    }
    // Without mask tables the nozzle keeps kernel 1 but reads the shift table, so it prints
    // unmasked and no remainder by a zero maskCount is taken.
    if (kernel == 1 && dt.maskCount == 0) table = 0;
    // The tables hold interleave * 256 entries per column phase, and phases count from 1. With
    // interleave 2 and 4 phases, column phase 3 starts at 2 * 2 * 256 = 1024.
    const int64_t phaseOff = static_cast<int64_t>(job->interleave) * PosMod(nz.columnPhase - 1, dt.phases) * 256;
    if (table == 0) mc.table = dt.ShiftTable() + phaseOff;
    else {
        const int j = PosMod(d, dt.maskCount);
        mc.table = (table == 1 ? dt.MaskTableA(j) : dt.MaskTableB(j)) + phaseOff;
    }
    if (kernel == 2) {
        const IracMaskTables& mt = dt.items[e];
        int64_t row = static_cast<int64_t>(PosMod(d, mt.height)) * mt.width;
        // Bits 0 and 1 select a variant of the pattern by plane rank: maskRow, set when the plane
        // pass is prepared, skips that many blocks of rowLength.
        if (flags & 3) row += static_cast<int64_t>(mc.maskRow) * mt.rowLength;
        mc.patternRow = (pattern == 1 ? mt.patternA : mt.patternB).data() + row;
        const int32_t c = (flags & 0x8000) ? (pattern == 1 ? mc.maskColumnA : mc.maskColumnB) : 0;
        // The start column follows from the window's place on the page, so the pattern does not
        // move when blank margins change the window. With windowStart 24, interleave 2, offset 20
        // and width 64 it is 12 + 20 = 32.
        mc.patternColumn = static_cast<int16_t>(PosMod(static_cast<int64_t>(mc.windowStart) / job->interleave + c, mt.width));
        mc.patternWidth = static_cast<int32_t>(mt.width);
    }
    return kernel;
}

// IracSplitPhase: the mask-row phase of the split plane in this pass, so that its pattern
// continues from pass to pass.
int32_t IracSplitPhase(IracJob* job, const IracPassNozzles& nz, int32_t c, int32_t step) {
    const IracPassState& ps = job->ps();
    const IracPassPlan& plan = ps.plan;
    const int32_t items = job->splitItems, N = job->splitN, startRow = job->splitStartRow;
    // With a single item or no split sequence there is nothing to continue, and returning here
    // keeps the remainders by items and N below from dividing by zero.
    if (items <= 1 || N <= 0) return 0;
    const int32_t a = ps.passCounter, b = std::max<int16_t>(job->record->passCycleLength, 1);
    auto wrap = [items](int64_t g) { return PosMod(g, items); };
    // Finds the first working nozzle of the sub-pass that begins at startRow, moving by the
    // sub-pass stride. It stops at c, so a pass with no working nozzle there still ends.
    auto firstActive = [&]() {
        int32_t m = std::max(startRow - 1, 0);
        while (m < c && nz.states[m] == 0) m += step;
        return m;
    };
    // Before the body there is no earlier pass to continue from, so the phase is chosen to put the
    // last working nozzle on the last item. With 8 items, stride 1, startRow 1 and nozzles 3 to 12
    // working, h is 3, g is (8 + 3 - 13) mod 8 = 6 and the result 3; nozzle 12 then gets (12 + 3)
    // mod 8 = 7.
    if (a < b || ps.currentLine < plan.bodyFirstLine) {
        const int32_t m = firstActive();
        const int32_t h = (step - startRow + m) / step;
        int32_t r = -1;
        for (int32_t n = 0; n < c; ++n)
            if (nz.states[n]) r = n;
        const int32_t g = wrap(static_cast<int64_t>(items) + h - (step - startRow + r + 1) / step);
        // Leaves the end row for the pass that will continue this sequence. A missing sequenceB,
        // -1, is replaced by the pass counter.
        if (a % b < N) job->splitLast[PosMod(nz.sequenceB == -1 ? a : nz.sequenceB, N)] = items - 1;
        return g - h;
    }
    const int32_t idx = PosMod(nz.sequenceA == -1 ? a : nz.sequenceA, N);
    int32_t g;
    // The first N passes of a cycle work out a new starting item and store it; later passes of the
    // cycle reuse it. With 8 items, a last item of 7 and an overlap of 3 the next start is 7 - 3 +
    // 1 = 5, so items 5, 6 and 7 are repeated across the joint.
    if (a % b < N) {
        g = wrap(static_cast<int64_t>(job->splitLast[idx]) - job->splitOverlap[idx] + 1);
        job->splitPhase[idx] = g;
    } else {
        g = job->splitPhase[idx];
    }
    // Past the body the working nozzles no longer match the stored first and last nozzle, so the
    // first one is looked up in this pass. splitLast is left as it was.
    if (a >= plan.topPassCount + plan.bodyPassCount) return g - (step - startRow + firstActive()) / step;
    const int32_t h = job->splitFirstNozzle[idx];
    // Records the item this pass ends on under sequenceB, where a later pass finds it through its
    // own sequenceA. The function therefore changes job state and is called once per
    // WritePlanePass call, not once per nozzle.
    job->splitLast[PosMod(nz.sequenceB, N)] = wrap(static_cast<int64_t>(job->splitLastNozzle[idx]) - h + g);
    return g - h;
}

// IracSplitKernel: the kernel of a split-plane nozzle; `first` is the sub-pass with the split
// colour, the other the one with the second colour (complementary masks).
int SplitKernel(IracJob* job, int k, int32_t n, int32_t subPassCount, int32_t phase, bool first,
                const IracPassNozzles& nz) {
    const IracModeRecord& rec = *job->record;
    const DotTables& dt = job->dots;
    IracMaskContext& mc = job->mask;
    const int e = rec.splitMaskItem;
    if (e < 0 || e >= rec.maskItems.size()) return k;
    const uint16_t F = rec.maskItems[e].flags;
    // Dividing by the stride turns the nozzle number into its row within the sub-pass, so
    // neighbouring rows get neighbouring items whatever the stride is.
    const int32_t row = PosMod(static_cast<int64_t>(n / std::max(subPassCount, 1)) + phase, job->splitItems);
    const int g = (F & 0x0C) ? 2 : (F & 0x20) ? 1 : 0;
    if (g == 0) return 0;
    const int64_t phaseOff = static_cast<int64_t>(job->interleave) * PosMod(nz.columnPhase - 1, dt.phases) * 256;
    if (g == 1) {
        if (dt.maskCount == 0) return k;
        const int j = PosMod(row, dt.maskCount);
        const uint16_t* table = (first ? dt.MaskTableA(j) : dt.MaskTableB(j)) + phaseOff;
        // The split mask is laid on top of what IracSelectKernel chose. A kernel 1 nozzle already
        // has its table in the context, so the split goes in as a constant mask with kernel 3;
        // otherwise the table slot is replaced, giving kernel 4 with a pattern and 1 without.
        if (k == 1) {
            mc.constMask = first ? &dt.constBytes[j] : &dt.constComplements[j];
            return 3;
        }
        mc.table = table;
        return k == 2 ? 4 : 1;
    }
    if (e >= dt.items.size() || dt.items[e].height == 0) return k;
    const IracMaskTables& mt = dt.items[e];
    const uint8_t* pattern = (first ? mt.patternA : mt.patternB).data() + static_cast<int64_t>(PosMod(row, mt.height)) * 64;
    const int32_t o = (F & 0x8000) ? (first ? mc.maskColumnA : mc.maskColumnB) : 0;
    const int16_t column = static_cast<int16_t>(PosMod(static_cast<int64_t>(mc.windowStart) / job->interleave + o, 64));
    // A nozzle that already has a pattern keeps it, and the split pattern goes into the second
    // slot for kernel 5. Otherwise the first slot is free, and kernel 4 or 2 is used depending on
    // whether a mask table is in force.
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
int IracOvercoatLine(IracJob* job, const IracPassNozzles& nz, int32_t n, int32_t L, const uint8_t* line, int plane) {
    const IracModeRecord& rec = *job->record;
    IracMaskContext& mc = job->mask;
    int32_t i = 0;
    // The band number is the count of thresholds at or below the nozzle: with thresholds 10 and
    // 20, nozzle 15 is in band 1. It selects the tile within the pattern set.
    for (int32_t t : job->overcoatThresholds) i += t <= n;
    const PatternSet& set = rec.patternSets[rec.overcoatSet];
    const int32_t W = set.width, H = set.height;
    const uint8_t* map = rec.overcoatMode ? IracOvercoatMapRow(job, L) : nullptr;
    // Tile rows are counted from a window edge, the previous one for lines above the current end,
    // so the tile keeps its vertical phase from pass to pass. PosMod covers lines above that edge.
    const int32_t e = L < job->overcoatWindowEnd ? job->overcoatPreviousEnd : job->overcoatWindowEnd;
    const uint8_t* pattern = set.patterns.data() + static_cast<int64_t>(i) * W * H + static_cast<int64_t>(PosMod(L - e, H)) * W;
    const int k = IracSelectKernel(job, plane, n, nz);
    const uint8_t* src = line + mc.windowStart;
    const int32_t steps = mc.windowBytes > 0 ? (mc.windowBytes - 1) / job->interleave + 1 : 0;
    const bool lastBand = i == rec.patternSetSize - 1;
    uint8_t* out = job->lineBuffer.data();
    // The plane's own dots (for the unmarked blocks of the last band), before the context is
    // pointed at the pattern.
    if (map && lastBand) job->dots.kernels[k](src, mc.windowBytes, mc, job->overcoatMap.scratch.data());
    const int16_t column = static_cast<int16_t>(PosMod(mc.windowStart, W));
    int kernel;
    // The nozzle's own masking is kept and the tile added to it: kernel 2 already fills the first
    // pattern slot, so the tile takes the second; kernel 1 keeps its mask table.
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
            // With windowStart 32, interleave 2 and W 16, output byte 5 stands for input byte 42
            // and so block 2. The spill byte j = steps shares the block of the byte before it, and
            // the limits on b keep the lookup inside the map.
            const int64_t x = static_cast<int64_t>(mc.windowStart) + static_cast<int64_t>(std::min(j, steps - 1)) * job->interleave;
            const int32_t b = static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(x, 0) / W, blocks - 1));
            if (!map[b]) out[j] = lastBand ? own[j] : 0;
        }
    }
    return job->writer.IracWriteRasterData(out, false);
}

// One plane's sub-passes (IracWritePlanePass): the codes from `codes` on, nozzles from
// startNozzle with the given stride below nozzleCount, printing those in [firstNozzle,
// endNozzle). *used tells how many codes were taken.
int WritePlanePass(IracJob* job, const IracPassNozzles& nz, int32_t firstNozzle, int32_t endNozzle, int32_t position,
                   int32_t startNozzle, int32_t nozzleCount, int32_t stride, const IracRasterHeader& header, int32_t step,
                   int plane, const uint8_t* codes, int* used) {
    const IracModeRecord& rec = *job->record;
    IracCommandWriter& w = job->writer;
    // The first code decides: a plane whose code is splitColour takes two codes, one for each half
    // of the complementary mask. A layered plane takes all layer codes and is not split.
    const bool split = !rec.layeredPlaneFlag && rec.splitPlaneFlag && codes[0] == rec.splitColour;
    const int subs = rec.layeredPlaneFlag ? rec.layerCodes.size() : split ? 2 : 1;
    if (used) *used = subs;
    const int32_t splitPhase = split ? IracSplitPhase(job, nz, nozzleCount, stride) : 0;
    const bool overcoat = job->overcoatActive && job->ps().plan.specialPlane && plane == job->ps().specialPlaneIndex;
    for (int sub = 0; sub < subs; ++sub) {
        const uint8_t code = codes[sub];
        // A code of 0xFF prints nothing, yet it still counts in *used, so the caller's position in
        // the code list stays right.
        if (code == 0xFF) continue;
        int rc = w.IracWriteHPosition(position);
        if (rc) return rc;
        IracRasterHeader h = header;
        h.colour = code;
        if ((rc = w.IracWriteRasterHeader(h, job->passBuffer.data()))) return rc;
        // A data line goes out for each nozzle of the stride, blank where it is off or outside the
        // range, because the header has already announced the line count.
        for (int32_t n = startNozzle; n < nozzleCount; n += stride) {
            const bool on = nz.states[n] && n >= firstNozzle && n < endNozzle;
            const uint8_t* line = on ? job->ring.IracRingLine(nz.topLine + n * step, plane) : nullptr;
            if (line && overcoat) {
                const int32_t L = nz.topLine + n * step;
                // The window is half-open and may wrap. With start 100 and end 20, lines below 20
                // and lines from 100 on are inside, and 20 to 99 are outside.
                const bool inside = job->overcoatWindowEnd >= job->overcoatWindowStart
                                        ? (job->overcoatWindowStart <= L && L < job->overcoatWindowEnd)
                                        : !(job->overcoatWindowEnd <= L && L < job->overcoatWindowStart);
                const int32_t lastThreshold =
                    job->overcoatThresholds.empty() ? 0 : job->overcoatThresholds[job->overcoatThresholds.size() - 1];
                if (inside && n < lastThreshold) line = nullptr;  // inside the window: blank below the last band
                else if (!inside) {
                    rc = IracOvercoatLine(job, nz, n, L, line, plane);
                    if (rc) return rc;
                    job->writtenTo = std::max(job->writtenTo, L);
                    continue;
                }
            }
            if (line) {
                int k = IracSelectKernel(job, plane, n, nz);
                if (split) k = SplitKernel(job, k, n, stride, splitPhase, sub == 0, nz);
                const uint8_t* src = line + job->mask.windowStart;
                if (job->skewActive) {
                    // Blocks of nozzles are moved sideways by the head-skew table.
                    if (k > 2) return kIracHeadSkew;
                    // Nozzles past the last full block use the last entry of the skew table, so
                    // the index stays in range when rowsPerStep does not divide the nozzle count.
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
                    // The kernels produce one spill byte after the window, which a plain copy does
                    // not; without this the byte of an earlier line would remain in the buffer.
                    job->lineBuffer[job->mask.windowBytes] = 0;
                } else {
                    job->dots.kernels[k](src, job->mask.windowBytes, job->mask, job->lineBuffer.data());
                }
                rc = w.IracWriteRasterData(job->lineBuffer.data(), false);
                // writtenTo moves downwards only, and blank lines do not touch it.
                job->writtenTo = std::max(job->writtenTo, nz.topLine + n * step);
            } else {
                rc = w.IracWriteRasterData(job->passBuffer.data(), true);
            }
            if (rc) return rc;
        }
        if ((rc = w.WriteEndOfPass())) return rc;
    }
    return kIracOk;
}

// Ink bounds of the nozzles [lo, hi) of a plane pass; false when none has ink.
bool IracPassInkBounds(IracJob* job, const IracPassNozzles& nz, int plane, int32_t step, int32_t lo, int32_t hi,
                   int32_t* left, int32_t* right) {
    *left = *right = job->paddedWidth;
    bool ink = false;
    // Both results are blank margins, so the smallest of each gives a window wide enough for all
    // lines. Lines with margins 10 and 4 and margins 6 and 20 give left 6 and right 4.
    for (int32_t n = lo; n < hi; ++n) {
        int32_t f, l;
        if (nz.states[n] && job->ring.IracRingInkBounds(nz.topLine + n * step, plane, &f, &l)) {
            *left = std::min(*left, f);
            *right = std::min(*right, l);
            ink = true;
        }
    }
    return ink;
}

// Window, header, coding decision and mask phase of one plane pass (steps 4 to 7 of the
// plain emission).
IracRasterHeader PreparePlanePass(IracJob* job, const IracPassNozzles& nz, int plane, int32_t count, int32_t step,
                              int32_t left, int32_t right, int32_t* position) {
    const IracModeRecord& rec = *job->record;
    IracPassState& ps = job->ps();
    const int phaseIndex = PosMod(nz.columnPhase - 1, std::max<int>(rec.columnPhaseCount, 1));
    const PlanePassWindow win = IracPassWindow(job, phaseIndex, left, right);
    IracRasterHeader h;
    // One output byte covers one interleave group, plus the optional extra byte and the skew
    // bytes. The length is then made even: 84 window bytes at interleave 2 with the extra byte
    // give 43, so byte 43 is cleared and 44 are announced.
    h.bytesPerLine = win.windowBytes / job->interleave + (job->extraByte ? 1 : 0) + job->skewBytes;
    if (h.bytesPerLine & 1) {
        job->lineBuffer[h.bytesPerLine] = 0;
        h.bytesPerLine += 1;
    }
    h.lineCount = count;
    h.compress = 1;
    // With two or more column phases no size estimate is made and the pass stays packed.
    if (rec.columnPhaseCount < 2)
        h.compress = IracCodingExceeds(job, plane, count, step, nz, win.windowStart, win.windowBytes) ? 0 : 1;
    IracMaskContext& mc = job->mask;
    const int r = ps.planeRanks[plane];
    const int t6 = rec.byteTables[2].size();
    // The mask context must be complete before a kernel is selected, since IracSelectKernel reads
    // maskRow, both column offsets and windowStart from it. Ranks past the table share its last
    // row.
    mc.maskRow = static_cast<int16_t>(t6 < 2 ? 0 : std::min(r, t6 - 1));
    mc.maskColumnA = IracMaskPhaseOffset(rec, r, nz.sequenceA);
    mc.maskColumnB = IracMaskPhaseOffset(rec, r, nz.sequenceB);
    mc.windowStart = win.windowStart;
    mc.windowBytes = win.windowBytes;
    *position = win.position;
    return h;
}

// ------------------------------------------------------------ dot-count rule

// Weight of dot column x under the pass (IracCountDots), over the plane's rule row.
int64_t CountDots(IracJob* job, int32_t x, int32_t topLine, int32_t end, int32_t start, int plane, int32_t step,
                  int32_t first, int32_t last) {
    const IracModeRecord& rec = *job->record;
    const DotCountRule& rule = rec.dotCount;
    const DotCountBlock& blk = job->dotCount[plane];
    const int d = rec.dotBits, perByte = 8 / d;
    int64_t counts[4] = {0, 0, 0, 0};
    const bool groups = rec.rowGroupFlag != 0;
    // With row groups, rule row k looks at every rule.rows-th pass line starting at k; otherwise
    // each rule row looks at all of them.
    const int32_t stride = groups ? step * rule.rows : step;
    for (int32_t k = 0; k < rule.rows; ++k) {
        const int32_t v = x - rule.offsets[static_cast<int64_t>(k) * rule.colours.size() + blk.row];
        if (v < start || v >= end) continue;
        for (int32_t w = groups ? k * step : 0; w < last; w += stride) {
            // The loop starts from the group's own origin and skips forward to first; starting at
            // first itself would shift the grouping.
            if (w < first) continue;
            const uint8_t* line = job->ring.IracRingLine(topLine + w, plane);
            if (!line) continue;
            const uint8_t byte = line[v / perByte];
            // Dots are packed from the high bits down. With 2 bits per dot, v = 6 lies in byte 1
            // at place 2, so the byte is shifted right by 8 - 2 * 3 = 2. Value 0 is counted but
            // carries no weight.
            const int value = (byte >> (8 - d * (v % perByte + 1))) & ((1 << d) - 1);
            ++counts[value];
        }
    }
    return rule.weights[0] * counts[1] + rule.weights[1] * counts[2] + rule.weights[2] * counts[3];
}

// IracDotCountDecide: does the pass carry a dense stretch in this plane?
bool DotCountDense(IracJob* job, const IracPassNozzles& nz, int plane, int32_t count, int32_t step) {
    const IracModeRecord& rec = *job->record;
    const DotCountRule& rule = rec.dotCount;
    DotCountBlock& blk = job->dotCount[plane];
    int32_t firstOn = -1, lastOn = -1;
    for (int32_t n = 0; n < count; ++n)
        if (nz.states[n]) {
            if (firstOn < 0) firstOn = n;
            lastOn = n;
        }
    // Besides the test, this stores the pass's blank margins in the block, and the scan below
    // takes its limits from them.
    if (firstOn < 0 || !IracPassInkBounds(job, nz, plane, step, 0, count, &blk.left, &blk.right)) return false;
    const int d = 8 / rec.dotBits;
    const int32_t end = job->paddedWidth * d;
    const int32_t first = step * firstOn, last = step * lastOn + 1;
    auto weight = [&](int32_t x) { return CountDots(job, x, nz.topLine, end, 0, plane, step, first, last); };
    // r is a run counter that dense columns raise and sparse ones lower, s the column where the
    // run began, and f the last earlier column that had a middling weight or began a run that has
    // since died out. Middling columns leave a run in progress as it is.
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
        // With runLength 3, dense columns 40 and 41, a sparse 42 and dense 43 to 45 take r through
        // 1, 2, 1, 2, 3, 4, so column 45 triggers with s = 40. The run counts if there was
        // printing within gapLength columns before s or there is some just after x; an isolated
        // run is dropped and the gap skipped.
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


namespace {

// Monochrome layers: layer l prints the l-th block of nozzlesPerRow nozzles (the last block up
// to the pass's count) under code l of the second monochrome list.
int WriteMonoLayers(IracJob* job, const IracPassNozzles& nz, int32_t lo, int32_t hi, int32_t position, int32_t count,
                    const IracRasterHeader& h, int32_t step, int plane, int layers) {
    const IracModeRecord& rec = *job->record;
    const int32_t rows = rec.summary.nozzlesPerRow;
    for (int l = 0; l < layers; ++l) {
        const int32_t b0 = std::min<int32_t>(l * rows, count);
        // The last layer takes what is left: 400 nozzles with 180 per row and two layers give 0 to
        // 179 and 180 to 399. Layers that start beyond the count are empty and send nothing.
        const int32_t b1 = l == layers - 1 ? count : std::min<int32_t>((l + 1) * rows, count);
        if (b1 <= b0) continue;
        IracRasterHeader hl = h;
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
    const IracModeRecord& rec = *job->record;
    IracPassState& ps = job->ps();
    int sweeps = 1;
    // On a page with monochrome sections the dense decision runs inside the sections only, and
    // there for the monochrome plane alone.
    const IracMonoState& mono = job->mono;
    if (rec.dotCountRuleFlag && !(mono.active && !mono.inMono)) {
        // One dense plane is enough to split the whole pass, so the search stops at the first.
        for (int plane = 0; plane < job->size.planeCount && sweeps == 1; ++plane) {
            if (!job->dotCount[plane].active) continue;
            if (mono.inMono && plane != mono.monoPlane) continue;
            IracPassNozzles* nz = nullptr;
            int32_t count = 0, step = 1;
            const int rc = IracGetPlanePass(&ps, plane, &nz, &count, &step);
            if (rc) return rc;
            if (DotCountDense(job, *nz, plane, count, step)) sweeps = std::max<int>(rec.dotCount.sweepCount, 1);
        }
    }
    // The overcoat's block map is marked once per pass, before any sweep writes the plane.
    if (rec.overcoatFlag && rec.overcoatMode && job->overcoatActive && ps.plan.specialPlane &&
        ps.specialPlaneIndex >= 0) {
        IracPassNozzles* nz = nullptr;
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
            IracPassNozzles* nz = nullptr;
            int32_t count = 0, step = 1;
            int rc = IracGetPlanePass(&ps, plane, &nz, &count, &step);
            if (rc) return rc;
            // The per-pass plane table: 0 prints with its count of sub-passes, 1 with the row
            // group's, 2 leaves the plane out of this pass.
            int subs = job->subPassCount;
            if (rec.perPassTableFlag) {
                const int32_t F = std::max<int16_t>(rec.passCycleLength, 1);
                // The table is stored plane by plane: with a cycle of 4, plane 2 in pass 9 reads
                // entry 2 * 4 + 1 = 9.
                const int32_t value = job->perPassValues[static_cast<int64_t>(plane) * F + job->passCounter % F];
                if (value == 2) continue;
                subs = value == 1 ? rec.summary.rowGroupSize : job->perPassCount;
            }
            const int32_t share = count / sweeps;
            // The last sweep takes the remainder, so no nozzle is lost: 10 nozzles in 3 sweeps
            // give 0 to 2, 3 to 5 and 6 to 9.
            const int32_t lo = i * share, hi = i == sweeps - 1 ? count : (i + 1) * share;
            int32_t left, right;
            if (!IracPassInkBounds(job, *nz, plane, step, lo, hi, &left, &right)) continue;
            // The feed waits for the first plane with ink and is written once for all planes and
            // sweeps, so a pass without ink leaves the paper where it is.
            if (!fed) {
                if ((rc = job->writer.IracWriteFeed(ps.currentLine))) return rc;
                fed = true;
            }
            int32_t position = 0;
            // The header is built for the full count although the sweep prints part of it; nozzles
            // outside lo to hi go out as blank lines.
            const IracRasterHeader h = PreparePlanePass(job, *nz, plane, count, step, left, right, &position);
            if (const int layers = IracMonoLayers(job, plane)) {
                if ((rc = WriteMonoLayers(job, *nz, lo, hi, position, count, h, step, plane, layers))) return rc;
                continue;
            }
            // Sub-pass k prints the nozzles k, k + G, ... with its own colour code.
            const uint8_t* codes = job->subPassCodes.data() + static_cast<int64_t>(plane) * job->subPassLength;
            int cursor = 0;
            for (int k = 0; k < subs; ++k) {
                IracRasterHeader hk = h;
                // This is the number of nozzles k, k + subs, ... below count, and must match the
                // lines WritePlanePass sends: 10 nozzles in 3 sub-passes give 4, 3 and 3.
                hk.lineCount = (count - k + subs - 1) / subs;
                int used = 0;
                rc = WritePlanePass(job, *nz, lo, hi, position, k, count, subs, hk, step, plane, codes + cursor, &used);
                if (rc) return rc;
                // A split or layered sub-pass uses several codes, so the cursor moves by what was
                // taken and not by one.
                cursor += used;
            }
        }
    }
    return kIracOk;
}

namespace {

}  // namespace

// The plain path: one sweep over all nozzles and a stride of 1, with no dense test, block map,
// per-pass table or monochrome layers. As in the sweep path, the feed is held back until a plane
// has ink.
int IracEmitPass(IracJob* job) {
    IracPassState& ps = job->ps();
    bool fed = false;
    for (int plane = 0; plane < job->size.planeCount; ++plane) {
        IracPassNozzles* nz = nullptr;
        int32_t count = 0, step = 1;
        int rc = IracGetPlanePass(&ps, plane, &nz, &count, &step);
        if (rc) return rc;
        int32_t left, right;
        if (!IracPassInkBounds(job, *nz, plane, step, 0, count, &left, &right)) continue;
        if (!fed) {
            if ((rc = job->writer.IracWriteFeed(ps.currentLine))) return rc;
            fed = true;
        }
        int32_t position = 0;
        const IracRasterHeader h = PreparePlanePass(job, *nz, plane, count, step, left, right, &position);
        rc = WritePlanePass(job, *nz, 0, count, position, 0, count, 1, h, step, plane,
                            job->subPassCodes.data() + static_cast<int64_t>(plane) * job->subPassLength, nullptr);
        if (rc) return rc;
    }
    return kIracOk;
}

// The parts of the plain emission that the paired-row emission (paired_rows.cpp) uses too.
void IracSharedPassWindow(IracJob* job, int phaseIndex, int32_t left, int32_t right, int32_t* windowStart,
                          int32_t* windowBytes, int32_t* position) {
    const PlanePassWindow w = IracPassWindow(job, phaseIndex, left, right);
    *windowStart = w.windowStart;
    *windowBytes = w.windowBytes;
    *position = w.position;
}

// Repeats the mask phase part of PreparePlanePass, and the two must stay in step or paired rows
// would be masked differently. It does not set windowStart, which the caller must put in the
// context before selecting a kernel.
void IracSharedMaskPhase(IracJob* job, int rank, const IracPassNozzles& nz) {
    const IracModeRecord& rec = *job->record;
    IracMaskContext& mc = job->mask;
    const int t6 = rec.byteTables[2].size();
    mc.maskRow = static_cast<int16_t>(t6 < 2 ? 0 : std::min(rank, t6 - 1));
    mc.maskColumnA = IracMaskPhaseOffset(rec, rank, nz.sequenceA);
    mc.maskColumnB = IracMaskPhaseOffset(rec, rank, nz.sequenceB);
}

// Gives other source files access to IracSelectKernel, which is local to this one. The call also
// changes job->mask, so the returned kernel must run before the next selection.
int IracSharedSelectKernel(IracJob* job, int plane, int32_t n, const IracPassNozzles& nz) {
    return IracSelectKernel(job, plane, n, nz);
}

}  // namespace kv::raster

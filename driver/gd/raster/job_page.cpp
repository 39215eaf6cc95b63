// The page of a job: the pass ring, the line advance (storing lines, the emission limit, a pass
// finished and the next one), the page-start set-up of the split plane and the dot-count rule,
// and the page start itself (IRAC_StartPage).
#include "driver/gd/raster/job.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/int_math.h"

namespace kv::raster {

// Gives the start of a plane's ring row, or null. Null covers a line the ring no longer holds, a
// plane out of range and a plane without ink on that line, so a caller can't tell these apart. The
// pointer is to the row's first byte, and the copied data starts leftOffset bytes later.
const uint8_t* IracPassRing::IracRingLine(int32_t line, int plane) const {
    if (!Holds(line) || plane < 0 || plane >= planes) return nullptr;
    const int32_t slot = Slot(line);
    if (!(lineMask[slot] & (1u << plane))) return nullptr;
    return store[plane].data() + static_cast<int64_t>(slot) * stride;
}

// Leaves both outputs untouched when it returns false. The two figures count from opposite ends of
// the row: first is the zero bytes before the ink from the left, last the zero bytes after it from
// the right, both with the row's padding included.
bool IracPassRing::IracRingInkBounds(int32_t line, int plane, int32_t* first, int32_t* last) const {
    if (!IracRingLine(line, plane)) return false;
    const int32_t slot = Slot(line);
    *first = firstInk[plane][slot];
    *last = lastInk[plane][slot];
    return true;
}

// Sets how many lines must be stored before the current pass can be emitted. It has to run again
// whenever the current line moves, or IracAdvanceLine tests against the limit of an earlier pass.
void IracUpdateEmitLimit(IracJob* job) {
    const IracModeRecord& rec = *job->record;
    IracPassState& ps = job->ps();
    int64_t limit = static_cast<int64_t>(ps.currentLine) + rec.passSpan + ps.topShift;
    // The page length caps the limit, so the last passes don't wait for lines beyond the page. In
    // job mode 3 the cap doesn't hold while the page is open.
    if (!(job->jobParam.jobMode == 3 && job->pageOpen) && limit > job->pageLength) limit = job->pageLength;
    job->emitLimit = static_cast<int32_t>(std::max<int64_t>(std::min<int64_t>(limit, INT_MAX), INT_MIN));
}


// Resets the block of each plane, then activates those whose colour the rule lists. The position
// in the rule's colour list becomes the block's row and picks the column of the offset table to
// read.
void IracStartDotCount(IracJob* job) {
    const IracModeRecord& rec = *job->record;
    const DotCountRule& rule = rec.dotCount;
    for (int p = 0; p < job->size.planeCount; ++p) {
        DotCountBlock& blk = job->dotCount[p];
        blk = DotCountBlock();
        for (int j = 0; j < rule.colours.size(); ++j) {
            if (rule.colours[j] != job->planeCodes[p]) continue;
            blk.active = 1;
            blk.row = static_cast<int16_t>(j);
            // Finds the smallest m whose nozzleLimit * m reaches highLimit / 100. With nozzleLimit
            // 400 and highLimit 100000 the target is 1000, so m goes 1, 2, 3 and stops at 1200.
            // ParseDirectory refuses a nozzleLimit below 1, so the loop ends.
            int32_t m = 1;
            while (static_cast<int64_t>(rec.summary.nozzleLimit) * m < rule.highLimit / 100) ++m;
            for (int32_t k = 0; k < rule.rows; ++k)
                job->dotCountWork[k] = rule.offsets[static_cast<int64_t>(k) * rule.colours.size() + j];
            std::sort(job->dotCountWork.begin(), job->dotCountWork.end());
            // The margins are the mm-th smallest and mm-th largest offset. With 4 rows and m 3
            // they are sorted entries 2 and 1, so the low margin can lie above the high one.
            // Capping at the row count keeps both indexes inside the sorted rows.
            const int32_t mm = std::min(rule.rows, m);
            blk.lowMargin = job->dotCountWork[mm - 1];
            blk.highMargin = job->dotCountWork[rule.rows - mm];
            break;
        }
    }
}

// Moves the plan to its next pass once one has been emitted. The plan advances first, since the
// emission limit and the feed step below are both worked out from the new current line.
int IracFinishPass(IracJob* job) {
    const IracModeRecord& rec = *job->record;
    IracPassState& ps = job->ps();
    int32_t line = 0;
    bool done = false;
    if (const int rc = IracAdvancePass(&ps, &line, &done)) return rc;
    if (done) job->endOfPlan = true;
    job->passCounter += 1;
    IracUpdateEmitLimit(job);
    if (rec.feedPatternFlag) IracNextFeedStep(job, ps.currentLine);
    if (rec.shiftPatternFlag && rec.shiftStepCount > 0) {
        // Each shift step lasts stepPasses passes, then the next begins and the last wraps to the
        // first. With stepPasses {2, 1} the steps run 0, 0, 1, 0, 0, 1.
        if (++job->shiftStepPasses >= rec.stepPasses[job->shiftStep]) {
            job->shiftStepPasses = 0;
            job->shiftStep = (job->shiftStep + 1) % rec.shiftStepCount;
        }
    }
    return kIracOk;
}

int IracAdvanceLine(IracJob* job) {
    const IracModeRecord& rec = *job->record;
    IracPassState& ps = job->ps();
    const int32_t F = std::max<int16_t>(rec.passCycleLength, 1);
    int guard = 0;
    while (job->linesStored >= job->emitLimit && !job->endOfPlan) {
        // Skips and replans go round the loop without emitting, so the turns are bounded at
        // 4194304 in case neither the limit nor the end of the plan is reached.
        if (++guard > (1 << 22)) return kIracReplanUpward;
        BlankSkipState& blank = job->blank;
        bool skip = false;
        int rc = IracEndTemplateSwitch(job);
        if (rc) return rc;
        // Blank skipping is tried only at the start of a pass cycle, when passCounter is a
        // multiple of F. After a skip the loop condition is tested again, because the limit or the
        // end of the plan may have changed.
        if (blank.active && job->passCounter % F == 0 && (rc = IracBlankSkipStep(job, &skip))) return rc;
        if (skip) continue;
        // A page that grew is planned again before the next pass goes out. If the plan now resumes
        // further down, the limit is renewed and the stored lines are checked against it; if it
        // resumes higher up, the job stops with an error.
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

// Converts the distance from the last feed line into feed units and adds it, with a correction, to
// the writer's pending feed. It adds rather than replaces, so a feed still pending there is kept.
void IracNextFeedStep(IracJob* job, int32_t line) {
    const IracModeRecord& rec = *job->record;
    int64_t c = (static_cast<int64_t>(line) - job->feedLastLine) * rec.feedResolution;
    // The first step of a page rounds up and later ones truncate. For 5 lines at vertical
    // resolution 600 and feed resolution 300, the first step gives (1500 + 599) / 600 = 3, a later
    // one 1500 / 600 = 2.
    if (job->feedStepCount <= 0) c += rec.verticalResolution - 1;
    c /= rec.verticalResolution;
    const int32_t n = rec.feedCorrections.size();
    const int32_t corr = n > 0 ? rec.feedCorrections[job->feedStepCount % n] : 0;
    job->writer.explicitFeed = static_cast<int32_t>(job->writer.explicitFeed + c + corr);
    job->feedLastLine = line;
    ++job->feedStepCount;
}

int IracStoreBlankLine(IracJob* job, bool countRun) {
    IracPassRing& ring = job->ring;
    // Clearing the mask is enough to make the line blank. The old bytes and ink bounds stay in the
    // slot, hidden because IracRingLine tests the mask before it gives out a row.
    ring.lineMask[ring.Slot(job->linesStored)] = 0;
    ++job->linesStored;
    ring.linesStored = job->linesStored;
    if (countRun) ++job->runLines;
    return IracAdvanceLine(job);
}

// Copies one line of the band into the ring, plane by plane, then lets IracAdvanceLine emit what
// has become due. The slot's mask is cleared first, so bits of the line that used the slot before
// don't survive.
int IracStoreLine(IracJob* job, const IracBand& band, int index) {
    IracPassRing& ring = job->ring;
    const IracCallbacks& cb = job->callbacks;
    const int32_t lineBytes = job->size.lineBytes;
    const int32_t slot = ring.Slot(job->linesStored);
    ring.lineMask[slot] = 0;
    for (int j = 0, k = 0; j < job->size.planeCount; ++j) {
        // Selected planes are packed together in the ring: with select mask 1010 binary, planes 1
        // and 3 go to stores 0 and 1. k also advances past a selected plane without ink, so a
        // plane's store doesn't depend on the line's content.
        if (ring.selectPlanes && !(ring.planeSelectMask & (1u << j))) continue;
        const uint8_t* src = band.lines[index] + static_cast<int64_t>(j) * band.planeStride;
        const int u = cb.leadingZeros(src, lineBytes);
        // A count equal to lineBytes means the plane is blank here: its bit stays clear and
        // nothing is copied.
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
    // The first line with ink writes the feed and mark, ahead of any pass this line releases. The
    // pending flag is dropped only once the write has succeeded.
    if (job->firstInkPending && ring.lineMask[slot] != 0) {
        const int rc = job->writer.IracWriteFeedAndMark(job->ps().currentLine);
        if (rc) return rc;
        job->firstInkPending = false;
    }
    return IracAdvanceLine(job);
}


// IracStartSplitPlane: the per-cycle nozzle figures of the split plane for this page.
void IracStartSplitPlane(IracJob* job) {
    const IracModeRecord& rec = *job->record;
    const IracModeSummary& s = rec.summary;
    const IracPassPlan& plan = job->ps().plan;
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
        // Start row is the split colour's position within its row group, counted from 1. Table
        // index 5 with groups of 2 gives 1 + 5 % 2 = 2. A colour missing from the table counts as
        // index 0.
        job->splitStartRow = 1 + pos % G;
    }
    const IracPassGroup* upper = nullptr;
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
            // Turns nozzle numbers into numbers within one row of the group, rounding the first up
            // and the last down. With G 2, start row 1, c 5, d 12 and an overlap of 4, the first
            // is 6 / 2 = 3, the last 14 / 2 - 1 = 6 and the overlap 10 / 2 - 3 = 2.
            const int32_t ee = (G + c - startRow) / G;
            job->splitOverlap[i] = (job->splitOverlap[i] + G + c - startRow) / G - ee;
            job->splitFirstNozzle[i] = ee;
            job->splitLastNozzle[i] = (d + G - startRow + 1) / G - 1;
        }
    }
}

}  // namespace kv::raster

using namespace kv::raster;

extern "C" {

// Takes a job from state 1 to state 2, or to state 4 on a failure after the state check. A null
// job or a wrong state returns before anything is changed.
int IRAC_StartPage(IracJob* job, int32_t leftDots, const uint8_t* colourKeys) {
    if (!job) return kIracNullJobStartPage;
    if (job->state != 1) return kIracStateStartPage;
    job->state = 2;
    IracModeRecord& rec = *job->record;
    IracPassState& ps = job->ps();
    bool passStateStarted = false;
    auto fail = [&](int code) {
        // The pass state is ended only if IracStartPassState was called, and also when that call
        // itself failed, since the flag is set before its result is tested.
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
    job->pageLength = static_cast<int32_t>(IracPageLength(job->size, rec));
    job->firstInkPending = rec.firstInkMark != 0;
    // Splits the left margin into an aligned part, whole bytes and leftover dots. With alignUnit 2
    // and 2 bits per dot a unit is 8 dots, so leftDots 21 gives alignedLeft 16, r 5, byteOffset 1
    // and subDots 1, and the leftover dot asks for an extra byte.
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
            // With three entries the table is 0, -1, -2 for a negative shift and 2, 1, 0
            // otherwise.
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
    // Fills each plane's sub-pass codes. 0xFF marks a sub-pass in which the plane has no code, so
    // a plain plane gets its own code first and 0xFF in the rest.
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
        IracStartSplitPlane(job);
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
            // Only the codes ahead of the first 0xFF in the first row's group count.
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
    IracPassRing& ring = job->ring;
    ring.leftOffset = job->byteOffset;
    ring.rightPad = ring.stride - job->size.lineBytes - ring.leftOffset;
    ring.selectPlanes = rec.pairedRows ? 1 : 0;
    ring.planeSelectMask = rec.pairedRows ? job->paired.planeBits : 0;
    ring.inkPlaneMask = 0;
    // IracStoreLine writes just lineBytes at leftOffset, so the padding on both sides of a row
    // stays zero only because of this fill.
    for (int k = 0; k < ring.planes; ++k)
        if (!ring.store[k].empty()) job->callbacks.fill(ring.store[k].data(), 0, static_cast<uint32_t>(ring.store[k].size()));
    job->writer.currentLine = job->startPosition;
    IracStartMonoSections(job);
    if (rec.overcoatFlag) IracStartOvercoat(job);
    job->writer.explicitFeed = 0;
    // The first feed step covers the way from the start position to the first pass. It needs
    // explicitFeed and feedStepCount at zero, the latter also selecting the rounding up.
    if (rec.feedPatternFlag) {
        job->feedLastLine = job->startPosition;
        job->feedStepCount = 0;
        IracNextFeedStep(job, ps.currentLine);
    }
    const bool markNow = rec.firstInkMark && job->jobParam.jobMode == 2 && (job->options.flags & 1);
    if ((rc = job->writer.IracWritePageSetup(job->firstPassLine, markNow))) return fail(rc);
    if (markNow) job->firstInkPending = false;
    return kIracOk;
}

}  // extern "C"

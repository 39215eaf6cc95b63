// The job: its states and the entry points (IRAC_StartJob, IRAC_EndJob, IRAC_DrawData,
// IRAC_EndPage, IRAC_GetMemorySize, IRAC_AbortJob, IRAC_GetValue); the page start is in
// job_page.cpp, the emission in job_emission.cpp.
#include "driver/gd/raster/job.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <new>

#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/int_math.h"

// ==================================================================== entry points

using namespace kv::raster;

namespace {

bool FeatureSupported(const IracModeRecord& r) {
    // The per-pass plane table's alternate geometry (every cycle-th pass at pitch 1) is made for
    // row groups: without them the listed planes print their lines twice and the others not at
    // all, so such a record is refused.
    if (r.perPassTableFlag && !r.rowGroupFlag) return false;
    return PairedRowsSupported(r);
}

// Tears down a job in any stage of construction, since a failing IRAC_StartJob comes here too; the
// pass state is ended only if it was allocated. The order matters: the pass state holds pointers
// to the record, the options and the memory object, so it goes first, and the record is freed
// through job->mem while the job still exists.
void DestroyJob(IracJob* job) {
    // The callback table is a member of the job, so the free function is copied out before the
    // destructor ends that member's life.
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

// Builds a job in state 1, ready for a page. DrawData accepts only state 2, a failure there moves
// the job to 3, and EndPage leads back to 1, or to 4 after an error. Every failure after the job
// is allocated goes through `fail`, which destroys it, and the handle is written only at the very
// end, so on an error the caller's handle is untouched and there is nothing to release.
int IRAC_StartJob(IracJob** handle, const IracJobParam* jp, const IracSizeParam* size, const IracOptionParam* options,
                  int16_t headLines[2], const IracCallbacks* cb) {
    // The table is checked before the other parameters, so a call with several mistakes reports
    // the missing callback first. Only `log` may be null.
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
    // The job's memory object takes over the state of `boot` but must point at the job's own copy
    // of the table, so the caller's table need not outlive this call.
    job->mem.callbacks = &job->callbacks;
    job->state = 1;
    job->jobParam = *jp;
    job->size = *size;
    // This copy is shallow: skewTable still points at the caller's array.
    job->options = *options;
    CbMemory* mem = &job->mem;
    auto fail = [&](int code) {
        DestroyJob(job);
        return code;
    };
    int rc = IracLoadModeRecord(mem, *jp, &job->record);
    if (rc) return fail(rc);
    IracModeRecord& rec = *job->record;
    // A page length that 32 bits cannot hold is refused before anything is sized for it.
    const int64_t length = IracPageLength(*size, rec);
    if (length < INT32_MIN || length > INT32_MAX) return fail(kIracParameterRange);
    // Option bits and job mode 2 turn features off before anything is sized for them.
    if ((options->flags & 2) && rec.endTemplate) rec.endTemplate = 0;
    if (((options->flags & 4) || jp->jobMode == 2) && rec.monoSectionFlag) {
        rec.monoSectionFlag = 0;
        // A dot-count rule without a layered plane serves the sections only.
        if (rec.dotCountRuleFlag && !rec.layeredPlaneFlag) {
            // Clearing the flag also skips the dot-count blocks and work array allocated further
            // down.
            rec.dotCountRuleFlag = 0;
            rec.dotCount.colours.Reset();
            rec.dotCount.offsets.Reset();
        }
    }
    // Both checks come after the option bits have been applied, so the record is judged by the
    // features that remain switched on.
    if (!FeatureSupported(rec)) return fail(kIracUnsupportedFeature);
    if (!IracMonoLayersSupported(rec)) return fail(kIracUnsupportedFeature);
    IracSelectMaskKernels(&job->dots, rec);
    // Kernel slots start out null, so an empty first slot means that no kernels were chosen for
    // this record.
    if (!job->dots.kernels[0]) return fail(kIracUnsupportedFeature);
    if ((rc = IracSetupJobSizes(mem, &job->dots, rec))) return fail(rc);
    const int c = job->dots.factor;
    job->interleave = c;
    job->alignUnit = rec.dotBits * c * rec.dotBits;
    // The line plus one alignment unit is rounded up to a multiple of c. With dotBits 2 and c 4
    // the unit is 16, so 1001 line bytes give 1017, padded to 1020.
    job->paddedWidth = c * ((size->lineBytes + job->alignUnit + c - 1) / c);
    if (rec.headSkewFlag) {
        // Only the factor 1 kernels can shift a line by single dots, so skew correction is refused
        // with any other factor.
        if (c != 1) return fail(kIracHeadSkew);
        // The unit is scaled by 1000 and rounded to the nearest ten: a skewUnit of 50 at
        // resolution 1200 gives 41 and then 40, while 55 gives 45 and then 50.
        int32_t unit = rec.skewUnit * 1000 / rec.horizontalResolution;
        const int32_t rem = unit % 10;
        unit = unit - rem + (rem >= 5 ? 10 : 0);
        // A unit that rounds to 0 cannot drive the correction: such a record is refused.
        if (unit <= 0) return fail(kIracHeadSkew);
        job->skewUnit = static_cast<int16_t>(unit);
        const int32_t t0 = options->skewTable ? options->skewTable[0] : 0;
        // The unit is at least 10 here and the table entry is a signed byte, so the shift stays
        // within 12800 either way and fits 16 bits. An entry of -9 with unit 40 gives -225, hence
        // 226 steps counting the zero shift, and with 2-bit dots 57 extra bytes.
        job->skewShift = static_cast<int16_t>(t0 * 1000 / unit);
        const int32_t mag = std::abs(job->skewShift);
        job->skewCount = static_cast<int16_t>(mag + 1);
        const int dotsPerByte = 8 / rec.dotBits;
        job->skewBytes = (mag + dotsPerByte - 1) / dotsPerByte;
    }
    // The part after skewBytes is even and always larger than paddedWidth / c: 255 becomes 256,
    // and 256 becomes 258.
    job->lineBufferBytes = job->skewBytes + 2 * ((job->paddedWidth / c + 2) / 2);
    const int64_t lineBufferAlloc =
        rec.pairedRows ? PairedLineBufferBytes(job->lineBufferBytes) : job->lineBufferBytes + kKernelReadMargin;
    if (!job->lineBuffer.Allocate(mem, lineBufferAlloc)) return fail(kIracAllocLineBuffer);
    if (!job->passState.Allocate(mem, 1)) return fail(kIracAllocPassState);
    IracPassState& ps = job->ps();
    ps.options = &job->options;
    ps.mem = mem;
    ps.summary = &rec.summary;
    ps.record = &rec;
    {
        // A pass can be written only when its lowest line has arrived, and its highest line
        // must still be in the ring: the ring needs at least the head span plus the spread of
        // the plane offsets, which a vertical adjustment widens beyond the stored figure.
        int16_t spread = 0;
        // This must run before the ring is allocated, because passSpan becomes the ring depth;
        // IRAC_GetMemorySize reads the raised value as well.
        const int32_t need = IracRingDepth(rec.summary, job->options, &spread);
        if (rec.passSpan < need) rec.passSpan = need;
    }
    if (rec.headSkewFlag) {
        if (!job->skewTable.Allocate(mem, job->skewCount)) return fail(kIracAllocSkewTable);
        const int32_t L = rec.rowGroupFlag ? rec.summary.rowGroupSize * rec.summary.nozzleLimit : rec.summary.nozzleLimit;
        // The rows are shared out among the skew steps, 400 rows over 9 steps giving 44 each. The
        // lower bound of 1 covers a head with fewer rows than steps.
        job->rowsPerStep = std::max<int32_t>(L / job->skewCount, 1);
    }
    // Tables that depend on the page's colours are not built here. For the rest, the null colour
    // list means that planes are taken in row order.
    if (!rec.perPageDotTables && (rc = IracPrepareDotTables(mem, &job->dots, rec, nullptr, size->planeCount)))
        return fail(rc);
    IracPassRing& ring = job->ring;
    ring.depth = rec.passSpan;
    ring.stride = job->paddedWidth;
    ring.planes = size->planeCount;
    for (int k = 0; k < ring.planes; ++k) {
        const int64_t bytes = static_cast<int64_t>(ring.depth) * ring.stride;
        // The margin lets the line kernels read a full group past the last stored line without
        // leaving the allocation.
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
    // With a row group of 2 and three layer codes, a layered record gets 6 codes per plane; the
    // same group without layers gets 2, or 3 when the plane is split.
    job->subPassCount = rec.rowGroupFlag ? rec.rowGroupSize : 1;
    job->subPassLength = job->subPassCount * layers;
    if (rec.splitPlaneFlag && !rec.layeredPlaneFlag) job->subPassLength += 1;
    if (rec.splitPlaneFlag) {
        const IracModeSummary& sm = rec.summary;
        if (sm.templateIndex[0] < 0) return fail(kIracAllocSplitState);
        job->splitN = 0;
        if (!sm.templates.empty()) {
            const IracPassTemplate& t0 = sm.templates[0];
            // The split arrays take their length from the first group of kind 1 in the first
            // template; without such a group the length stays 0.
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
    const IracModeSummary& s = rec.summary;
    const int64_t v = rec.feedPatternFlag ? rec.feedResolution : rec.verticalResolution;
    // Head distances are converted to lines and rounded up, so a partly covered line counts: a
    // span of 321 at head resolution 1200 and 600 lines is 160.5, reported as 161.
    headLines[0] = static_cast<int16_t>((s.headSpan * v + s.headResolution - 1) / s.headResolution);
    headLines[1] = static_cast<int16_t>((s.headTail * v + s.headResolution - 1) / s.headResolution);
    *handle = job;
    return kIracOk;
}

// A job with a page open (state 2) or failed (state 3) is left alone, so a failed page has to pass
// through IRAC_EndPage before the job can be released.
void IRAC_EndJob(IracJob* job) {
    if (!job || (job->state != 1 && job->state != 4)) return;
    DestroyJob(job);
}

// Takes bands of one or two lines in ascending order. Once the state is accepted, any error moves
// the job to state 3, after which further bands are refused until IRAC_EndPage has been called.
int IRAC_DrawData(IracJob* job, const IracBand* band) {
    if (!job) return kIracNullJobDrawData;
    if (job->state != 2) return kIracStateDrawData;
    auto fail = [&](int code) {
        job->state = 3;
        return code;
    };
    if (!band) return fail(kIracNullBand);
    // A band may skip lines but never go back: firstLine below nextLine would store a line twice.
    if (!band->lines || band->lineCount < 1 || band->lineCount > 2 || band->firstLine < job->nextLine)
        return fail(kIracBadBand);
    // All line pointers are checked before anything is stored, so a null second line does not
    // leave the first one half accepted.
    for (int i = 0; i < band->lineCount; ++i)
        if (!band->lines[i]) return fail(kIracBadBand);
    const IracModeRecord& rec = *job->record;
    const int64_t top = rec.topMargin;
    const int64_t end = static_cast<int64_t>(band->firstLine) + band->lineCount;
    // Only job mode 3 lets the page grow with the data; in the other modes a band is refused once
    // nextLine has reached pageLines.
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
    // Lines in the margins are dropped without an error, yet they still count towards nextLine.
    auto inWindow = [&](int64_t line) { return line >= top && line < windowEnd; };
    int rc;
    for (int64_t line = job->nextLine; line < band->firstLine; ++line)
        if (inWindow(line) && (rc = IracStoreBlankLine(job, true))) return fail(rc);
    for (int i = 0; i < band->lineCount; ++i)
        if (inWindow(static_cast<int64_t>(band->firstLine) + i) && (rc = IracStoreLine(job, *band, i))) return fail(rc);
    job->nextLine = static_cast<int32_t>(end);
    return kIracOk;
}

// Completes the page by storing blank lines up to pageLength and then advancing the emission with
// the page marked closed. The first error skips the remaining steps, but the pass state is ended
// on every path from states 2 and 3.
int IRAC_EndPage(IracJob* job) {
    if (!job) return kIracNullJobEndPage;
    IracPassState& ps = job->ps();
    // A page that failed while drawing is dropped without further output. The call itself
    // succeeds, and state 4 leaves only the release of the job.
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

// Starts a real job, reads the sizes from it and ends it again, so the figures follow the same
// rules as printing and the call can return any error of IRAC_StartJob. The job stays in state 1
// throughout, which IRAC_EndJob needs to free it.
int IRAC_GetMemorySize(const IracJobParam* jp, const IracSizeParam* size, const IracOptionParam* options,
                       IracMemoryFigures* out, const IracCallbacks* cb) {
    if (!out) return kIracNoMemoryResult;
    IracJob* job = nullptr;
    int16_t headLines[2] = {0, 0};
    int rc = IRAC_StartJob(&job, jp, size, options, headLines, cb);
    if (rc) return rc;
    IracModeRecord& rec = *job->record;
    const uint8_t* rowColours = rec.summary.rowColourCodes.data();
    // IRAC_StartJob leaves per-page tables unbuilt, so they are prepared here with the record's
    // own row colours to be counted in liveBytes. The plane count is limited to the number of
    // rows.
    if (rec.perPageDotTables &&
        (rc = IracPrepareDotTables(&job->mem, &job->dots, rec, rowColours, std::min<int>(size->planeCount, rec.rowCount)))) {
        IRAC_EndJob(job);
        return rc;
    }
    const int32_t pageLength = static_cast<int32_t>(IracPageLength(*size, rec));
    int64_t passBytes = 0;
    if ((rc = IracCalcPassMemory(&job->ps(), pageLength, size->planeCount, &passBytes))) {
        IRAC_EndJob(job);
        return rc;
    }
    int32_t T = 0;
    // T becomes the highest range end over all passes of all templates, and so the tallest pass in
    // rows.
    for (const auto& t : rec.summary.templates)
        for (const auto& g : t.groups)
            for (int16_t i = 0; i < g.passCount; ++i) T = std::max<int32_t>(T, g.ranges[i].end);
    if (rec.pairedRows) T /= 2;
    const int64_t lbb = job->lineBufferBytes;
    const int64_t planes = size->planeCount;
    out->ringBytes = static_cast<int32_t>(planes * job->paddedWidth * rec.passSpan);
    out->workBytes = static_cast<int32_t>(std::min<int64_t>(job->mem.liveBytes + passBytes, INT_MAX));
    // Each row is counted with one extra byte per started 128 bytes. Adding 65547 before cutting
    // to a multiple of 65536 rounds the total up: 4 planes, T 100 and 256-byte rows need 103276
    // bytes and report 131072.
    const int64_t outBytes = planes * (T * (lbb + (lbb + 127) / 128) + 19) + 65547;
    out->outputBytes = static_cast<int32_t>(std::min<int64_t>(outBytes - outBytes % 65536, INT_MAX));
    IRAC_EndJob(job);
    return kIracOk;
}

// Ends an open page without filling or emitting the rest of it. The state is set back to 1 first
// because IRAC_EndJob ignores a job in state 2.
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

// Selector 0 reports facts fixed by the record and works with or without an open page; selector 1
// asks the pass state and needs an open page. Each fills only its own fields of `out` and leaves
// the others as the caller set them.
int IRAC_GetValue(IracJob* job, int32_t selector, IracPassFacts* out) {
    if (!job || !out || (selector != 0 && selector != 1)) return kIracBadValueQuery;
    if (selector == 0 && job->state != 1 && job->state != 2) return kIracStateGetValue;
    if (selector == 1 && job->state != 2) return kIracStateGetValue;
    const IracModeRecord& rec = *job->record;
    const IracModeSummary& s = rec.summary;
    const int16_t idx = s.templateIndex[0];
    // The index is checked before it is used, as a negative value marks a template the record does
    // not have.
    if (idx < 0 || idx >= s.templates.size() || !s.templates[idx].reportable) return kIracTemplateNotReportable;
    if (rec.blankSkip) return kIracBlankSkipNoValue;
    if (selector == 0) {
        const IracPassTemplate& t = s.templates[idx];
        bool top = false, bottom = false;
        for (const auto& g : t.groups) {
            if (g.kind == 0) top = true;
            if (g.kind == 2) bottom = true;
        }
        // A template of type 3 also counts as a bottom group, even when the main template has no
        // group of kind 2.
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

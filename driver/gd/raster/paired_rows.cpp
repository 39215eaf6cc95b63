#include "driver/gd/raster/paired_rows.h"

#include <algorithm>
#include <iterator>

#include "driver/gd/raster/irac_codes.h"
#include "driver/gd/raster/job.h"

namespace kv::raster {
namespace {

template <int U>
void MergeLines(const uint8_t* const* src, int32_t start, int32_t n, const IracMaskContext& params, uint8_t* dst) {
    const uint16_t* table = params.shiftTables;
    // The sources in locals: the stores to dst could otherwise alias the pointer array.
    const uint8_t* s0 = src[0] + start;
    const uint8_t* s1 = U > 1 ? src[1] + start : nullptr;
    const uint8_t* s2 = U > 2 ? src[2] + start : nullptr;
    uint32_t carry = 0;  // the low byte of the previous entry: the bits that spill over
    for (int32_t i = 0; i < n; ++i) {
        uint32_t b = s0[i];
        if constexpr (U > 1) b |= s1[i];
        if constexpr (U > 2) b |= s2[i];
        const uint32_t v = table[b];
        dst[i] = static_cast<uint8_t>(carry | (v >> 8));
        carry = v & 0xFF;
    }
    dst[n > 0 ? n : 0] = static_cast<uint8_t>(n > 0 ? carry : 0);
}

// One input of a merged raster line: a stored plane under a nozzle of the pass.
struct Source {
    int plane = 0;
    int32_t nozzle = 0;
};

// The inputs that row k of (position i, code index j) merges, before the ink test. The black
// position's skipped row is carried by the host: with equal codes the host merges the black
// plane under nozzle k + blackSkip, with different codes under nozzle k in the row whose code
// index is blackSkip.
int RowSources(const PairedRows& pr, int i, int j, bool equal, int32_t k, int32_t N, Source out[3]) {
    int n = 0;
    if (i == pr.host && (equal || j == pr.blackSkip)) {
        const int32_t kb = equal ? k + pr.blackSkip : k;
        if (kb < N) out[n++] = {pr.black, kb};
    }
    out[n++] = {i, k};
    if (equal && k + 1 < N) out[n++] = {i, k + 1};
    return n;
}

// The inputs of a row that print: nozzle on and ink in the ring.
int LiveSources(IracJob* job, const IracPassNozzles& nz, int32_t s, const Source* all, int count, Source* live,
                const uint8_t** lines) {
    int u = 0;
    for (int q = 0; q < count; ++q) {
        const Source& src = all[q];
        if (!nz.states[src.nozzle]) continue;
        const uint8_t* line = job->ring.IracRingLine(nz.topLine + src.nozzle * s, src.plane);
        if (!line) continue;
        live[u] = src;
        lines[u] = line;
        ++u;
    }
    return u;
}

// IracPairedInkBounds: the ink bounds over every ring line the row reads; false without ink.
bool IracPairedInkBounds(IracJob* job, const IracPassNozzles& nz, int32_t N, int32_t s, int i, int j, bool equal,
                         int32_t* left, int32_t* right) {
    const PairedRows& pr = job->paired;
    *left = *right = job->paddedWidth;
    bool ink = false;
    for (int32_t k = j; k < N; k += 2) {
        Source all[3], live[3];
        const uint8_t* lines[3];
        const int u = LiveSources(job, nz, s, all, RowSources(pr, i, j, equal, k, N, all), live, lines);
        for (int q = 0; q < u; ++q) {
            int32_t f, l;
            job->ring.IracRingInkBounds(nz.topLine + live[q].nozzle * s, live[q].plane, &f, &l);
            *left = std::min(*left, f);
            *right = std::min(*right, l);
            ink = true;
        }
    }
    return ink;
}

// One merged raster line into the line buffer. Sources whose nozzle prints through a mask
// (overlap lines shared with another pass) go through their own kernel and are ORed in, so
// the pass keeps only its share of such a line.
void MergeRow(IracJob* job, const IracPassNozzles& nz, const Source* live, const uint8_t* const* lines, int u) {
    const PairedRows& pr = job->paired;
    IracMaskContext& mc = job->mask;
    const int32_t ws = mc.windowStart, wb = mc.windowBytes;
    bool plain = true;
    for (int q = 0; q < u && plain; ++q) {
        const int k = IracSharedSelectKernel(job, pr.inputPlane[live[q].plane], live[q].nozzle, nz);
        plain = k <= 1 && mc.table == job->dots.ShiftTable();
    }
    uint8_t* out = job->lineBuffer.data();
    if (plain) {
        pr.merge[u - 1](lines, ws, wb, mc, out);
        return;
    }
    uint8_t* scratch = out + PairedLineBufferBytes(job->lineBufferBytes) / 2;
    for (int q = 0; q < u; ++q) {
        const int k = IracSharedSelectKernel(job, pr.inputPlane[live[q].plane], live[q].nozzle, nz);
        uint8_t* dst = q == 0 ? out : scratch;
        job->dots.kernels[k](lines[q] + ws, wb, mc, dst);
        if (q > 0)
            for (int32_t b = 0; b <= wb; ++b) out[b] = static_cast<uint8_t>(out[b] | scratch[b]);
    }
}

}  // namespace

void IracMergeLines1(const uint8_t* const* sources, int32_t start, int32_t n, const IracMaskContext& params, uint8_t* dst) {
    MergeLines<1>(sources, start, n, params, dst);
}
void IracMergeLines2(const uint8_t* const* sources, int32_t start, int32_t n, const IracMaskContext& params, uint8_t* dst) {
    MergeLines<2>(sources, start, n, params, dst);
}
void IracMergeLines3(const uint8_t* const* sources, int32_t start, int32_t n, const IracMaskContext& params, uint8_t* dst) {
    MergeLines<3>(sources, start, n, params, dst);
}

int64_t PairedLineBufferBytes(int32_t lineBufferBytes) {
    return 2 * (static_cast<int64_t>(lineBufferBytes) + kKernelReadMargin);
}

bool PairedRowsSupported(const IracModeRecord& rec) {
    if (!rec.pairedRows) return true;
    // The merge reads whole bytes through one shift table: one column phase at 720-dpi data.
    // The sub-pass features and the head skew are written only by the other emissions.
    return rec.headColumnResolution > 0 && rec.horizontalResolution / rec.headColumnResolution == 1 &&
           rec.columnPhaseCount == 1 && !rec.rowGroupFlag && !rec.layeredPlaneFlag && !rec.splitPlaneFlag &&
           !rec.overcoatFlag && !rec.dotCountRuleFlag && !rec.monoSectionFlag && !rec.perPassTableFlag &&
           !rec.headSkewFlag;
}

int IracBuildPlaneBits(const IracModeRecord& rec, const uint8_t* planeCodes, int planeCount, PairedRows* out) {
    const IracModeSummary& s = rec.summary;
    if (s.rowCount < kPairedPositions || s.rowColourCodes.size() < kPairedPositions) return kIracPairedRowsMismatch;
    PairedRows pr;
    pr.merge[0] = out->merge[0];
    pr.merge[1] = out->merge[1];
    pr.merge[2] = out->merge[2];
    for (int r = 0; r < kPairedPositions; ++r) {
        pr.rowCode[r] = s.rowColourCodes[r];
        pr.pair[r][0] = rec.rowPairs[2 * r];
        pr.pair[r][1] = rec.rowPairs[2 * r + 1];
    }
    const uint8_t listed[kPairedPositions] = {pr.rowCode[0], pr.rowCode[1], pr.rowCode[2], pr.rowCode[3]};
    int n = 0;
    for (int p = 0; p < planeCount && p < 16; ++p) {
        if (std::find(std::begin(listed), std::end(listed), planeCodes[p]) == std::end(listed)) continue;
        // A second plane of a colour already taken has no row left: it could not be printed.
        int r = n;
        while (r < kPairedPositions && pr.rowCode[r] != planeCodes[p]) ++r;
        if (r == kPairedPositions) return kIracPairedRowsMismatch;
        std::swap(pr.rowCode[n], pr.rowCode[r]);
        std::swap(pr.pair[n][0], pr.pair[r][0]);
        std::swap(pr.pair[n][1], pr.pair[r][1]);
        pr.inputPlane[n] = static_cast<int8_t>(p);
        pr.planeBits = static_cast<uint16_t>(pr.planeBits | (1u << p));
        ++n;
    }
    if (n != kPairedPositions) return kIracPairedRowsMismatch;
    for (int i = 0; i < kPairedPositions && pr.black < 0; ++i)
        if (pr.rowCode[i] == 0) pr.black = static_cast<int8_t>(i);
    if (pr.black >= 0) {
        pr.blackSkip = pr.pair[pr.black][0] == 0 ? 1 : 0;
        // Only a black pair of two codes skips a row; it is carried by one other position.
        if (pr.pair[pr.black][0] != pr.pair[pr.black][1]) pr.host = static_cast<int8_t>(pr.black == 0 ? 1 : 0);
    }
    *out = pr;
    return kIracOk;
}

int IracStartPairedPage(IracJob* job) {
    PairedRows& pr = job->paired;
    pr.merge[0] = IracMergeLines1;
    pr.merge[1] = IracMergeLines2;
    pr.merge[2] = IracMergeLines3;
    job->mask.shiftTables = job->dots.ShiftTable();
    return IracBuildPlaneBits(*job->record, job->planeCodes, job->size.planeCount, &pr);
}

int IracEmitPairedPass(IracJob* job) {
    IracPassState& ps = job->ps();
    const PairedRows& pr = job->paired;
    IracCommandWriter& w = job->writer;
    IracPassNozzles* nz = nullptr;
    int32_t N = 0, s = 1;
    int rc = IracGetPlanePass(&ps, 0, &nz, &N, &s);
    if (rc) return rc;
    N = std::min<int32_t>(N, nz->states.size());
    bool fed = false;
    bool phaseSet = false;
    for (int i = 0; i < kPairedPositions; ++i) {
        const bool equal = pr.pair[i][0] == pr.pair[i][1];
        for (int j = 0; j < (equal ? 1 : 2); ++j) {
            if (i == pr.black && j == pr.blackSkip && pr.host >= 0) continue;
            int32_t left, right;
            if (!IracPairedInkBounds(job, *nz, N, s, i, j, equal, &left, &right)) continue;
            if (!fed) {
                if ((rc = w.IracWriteFeed(ps.currentLine))) return rc;
                fed = true;
            }
            if (!phaseSet) {
                // Every plane prints with the first plane's nozzle record: its mask phase too.
                IracSharedMaskPhase(job, ps.planeRanks[0], *nz);
                phaseSet = true;
            }
            int32_t ws = 0, wb = 0, position = 0;
            IracSharedPassWindow(job, 0, left, right, &ws, &wb, &position);
            job->mask.windowStart = ws;
            job->mask.windowBytes = wb;
            IracRasterHeader h;
            h.colour = pr.pair[i][j];
            h.bytesPerLine = wb + (job->extraByte ? 1 : 0);
            if (h.bytesPerLine & 1) {
                job->lineBuffer[h.bytesPerLine] = 0;
                h.bytesPerLine += 1;
            }
            h.lineCount = (N - j + 1) / 2;  // the rows written below
            h.compress = 1;
            if ((rc = w.IracWriteHPosition(position))) return rc;
            if ((rc = w.IracWriteRasterHeader(h, job->passBuffer.data()))) return rc;
            for (int32_t k = j; k < N; k += 2) {
                Source all[3], live[3];
                const uint8_t* lines[3];
                const int u = LiveSources(job, *nz, s, all, RowSources(pr, i, j, equal, k, N, all), live, lines);
                if (u == 0) {
                    rc = w.IracWriteRasterData(job->passBuffer.data(), true);
                } else {
                    MergeRow(job, *nz, live, lines, u);
                    rc = w.IracWriteRasterData(job->lineBuffer.data(), false);
                    for (int q = 0; q < u; ++q)
                        job->writtenTo = std::max(job->writtenTo, nz->topLine + live[q].nozzle * s);
                }
                if (rc) return rc;
            }
            if ((rc = w.WriteEndOfPass())) return rc;
        }
    }
    return kIracOk;
}

}  // namespace kv::raster

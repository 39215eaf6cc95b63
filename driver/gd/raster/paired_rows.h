// Paired nozzle rows: four planes, each printed through a pair of head rows with one colour
// code per row (or one code for both rows, whose two nozzle lines are then merged into one
// raster line). The planes are matched to the rows at page start; every pass is written with
// the first matched plane's nozzle record.
#pragma once

#include <cstdint>

#include "driver/gd/raster/dot_tables.h"
#include "driver/gd/raster/mode_record.h"
#include "driver/gd/raster/pass_plan.h"

struct IracJob;

namespace kv::raster {

constexpr int kPairedPositions = 4;

// Line-merge kernels (factor 1): byte i is the OR of byte start + i of every source line; it
// goes through the page's shift table (params.shiftTables) as in the plain kernel, so the
// output is n + 1 bytes.
using MergeKernel = void (*)(const uint8_t* const* sources, int32_t start, int32_t n, const IracMaskContext& params,
                             uint8_t* dst);
void IracMergeLines1(const uint8_t* const* sources, int32_t start, int32_t n, const IracMaskContext& params, uint8_t* dst);
void IracMergeLines2(const uint8_t* const* sources, int32_t start, int32_t n, const IracMaskContext& params, uint8_t* dst);
void IracMergeLines3(const uint8_t* const* sources, int32_t start, int32_t n, const IracMaskContext& params, uint8_t* dst);

// The page's match of planes to row pairs.
struct PairedRows {
    MergeKernel merge[3] = {};
    uint16_t planeBits = 0;                    // input planes matched (only they are stored)
    int8_t inputPlane[kPairedPositions] = {};  // input plane at each position (= stored plane)
    uint8_t rowCode[kPairedPositions] = {};    // the row's colour code at each position
    uint8_t pair[kPairedPositions][2] = {};    // the two row codes of each position's pair
    int8_t black = -1;                         // position whose row code is 0, or -1
    uint8_t blackSkip = 0;                     // 1 when the black pair's first code is 0
    // Position whose rows carry the black position's skipped row (-1: black prints all of
    // its own rows).
    int8_t host = -1;
};

// False for records whose paired rows this build cannot print exactly once (see README).
bool PairedRowsSupported(const IracModeRecord& rec);

// Matches the page's planes (their printer colour codes) to the first four rows and their
// pairs. 15 unless exactly four planes match four distinct rows.
int IracBuildPlaneBits(const IracModeRecord& rec, const uint8_t* planeCodes, int planeCount, PairedRows* out);

// Page start with paired rows: the merge kernels and the plane match (15).
int IracStartPairedPage(IracJob* job);

// Emission of the current pass with paired rows.
int IracEmitPairedPass(IracJob* job);

// Bytes of the job's line buffer with paired rows: the output line and a scratch line for
// sources that need a masked kernel.
int64_t PairedLineBufferBytes(int32_t lineBufferBytes);

// What the paired emission shares with the plain emission (defined with it in job_emission.cpp).
void IracSharedPassWindow(IracJob* job, int phaseIndex, int32_t left, int32_t right, int32_t* windowStart,
                          int32_t* windowBytes, int32_t* position);
void IracSharedMaskPhase(IracJob* job, int rank, const IracPassNozzles& nz);
int IracSharedSelectKernel(IracJob* job, int plane, int32_t n, const IracPassNozzles& nz);

}  // namespace kv::raster

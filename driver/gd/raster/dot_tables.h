// Column-phase shift tables, dot-mask tables and the line kernels of the pass emission.
#pragma once

#include <cstdint>

#include "driver/gd/raster/cb_memory.h"
#include "driver/gd/raster/mode_record.h"

namespace kv::raster {

// Bytes the kernels may read past the n-th input byte (up to one group of 16 bytes).
constexpr int kKernelReadMargin = 16;

struct IracMaskTables {
    uint32_t rowLength = 0;
    uint32_t width = 0;
    uint32_t height = 0;
    CbArray<uint8_t> patternA;
    CbArray<uint8_t> patternB;
};

// IracMaskContext: the emission state the kernels read.
struct IracMaskContext {
    int16_t interleave = 1;
    const uint16_t* shiftTables = nullptr;
    const uint16_t* maskTablesA = nullptr;
    const uint16_t* maskTablesB = nullptr;
    int16_t maskRow = 0;
    int16_t maskColumnA = 0;
    int16_t maskColumnB = 0;
    const uint16_t* table = nullptr;
    const uint8_t* patternRow = nullptr;
    const uint8_t* patternRow2 = nullptr;
    int16_t patternColumn = 0;
    int16_t patternColumn2 = 0;
    int32_t patternWidth = 1;
    int32_t patternWidth2 = 1;
    const uint8_t* constMask = nullptr;
    int32_t windowStart = 0;
    int32_t windowBytes = 0;
};

using LineKernel = void (*)(const uint8_t* src, int n, const IracMaskContext& params, uint8_t* dst);

// Offset kernels (factor 1): the line moved right by `shift` dots inside `margin` extra bytes;
// `masked` applies the cyclic mask of the pattern row.
void IracKernelOffset(const uint8_t* src, int n, const IracMaskContext& params, int shift, int margin, int bitsPerDot,
                      uint8_t* dst, const IracCallbacks* callbacks);
void IracKernelOffsetMask(const uint8_t* src, int n, const IracMaskContext& params, int shift, int margin,
                          int bitsPerDot, uint8_t* dst, const IracCallbacks* callbacks);

// The six kernel slots for factor c (1, 2, 4, 8, 16): false for another factor. Factor 2's
// kernels without a second mask run thirty-two bytes at a time with AVX2, or sixteen with
// SSSE3, where the processor has it (chosen at run time).
bool SelectLineKernels(int c, LineKernel slots[6]);
// Factor 2's slots with the kernels of one vector width (16: SSSE3, 32: AVX2) for the masks
// they take; false for another factor or width, or where the processor lacks the form.
bool SelectVectorLineKernels(int c, int width, LineKernel slots[6]);
// The same slots with every kernel byte by byte: the reference the faster forms are held to.
bool SelectByteLineKernels(int c, LineKernel slots[6]);

// The job's dot tables (shift-table block, mask bytes, per-item mask tables, density remap).
struct DotTables {
    int32_t factor = 1;       // c
    int32_t phases = 1;       // g
    int32_t tableBytes = 0;   // T
    int32_t maskCount = 0;    // m
    CbArray<uint16_t> block;  // (2m + 1) x T bytes
    CbArray<uint16_t> maskBytes;
    CbArray<uint16_t> maskComplements;
    CbArray<uint8_t> constBytes;  // the mask bytes and their complements as constant masks
    CbArray<uint8_t> constComplements;
    CbArray<IracMaskTables> items;
    CbArray<int16_t> density;
    int32_t densityPlanes = 1;
    LineKernel kernels[6] = {};
    bool identityShift = false;  // factor 1, one phase, no shift: the shift table copies bytes

    const uint16_t* ShiftTable() const { return block.data(); }
    const uint16_t* MaskTableA(int j) const { return block.data() + (T16() * (1 + j)); }
    const uint16_t* MaskTableB(int j) const { return block.data() + (T16() * (1 + maskCount + j)); }
    int32_t T16() const { return tableBytes / 2; }
};

int IracSelectMaskKernels(DotTables* t, const IracModeRecord& rec);
int IracSetupJobSizes(CbMemory* mem, DotTables* t, const IracModeRecord& rec);
void IracBuildPageMasks(DotTables* t, int d, int e);
// planeColours: the page's printer colour codes (null at job start: row order is taken).
int IracPrepareDotTables(CbMemory* mem, DotTables* t, const IracModeRecord& rec, const uint8_t* planeColours,
                         int planeCount);

int32_t IracMaskLevel(const IracDotMaskItem& item, int32_t i);
int32_t IracRotationRows(int A, int32_t count, const CbArray<int8_t>& steps);

}  // namespace kv::raster

// Error-diffusion dot kernels of the halftone engine and the records they share
// with the engine: the diffusion state (error rows, threshold table, kernel), the
// dot rows, the threshold matrix as the kernels see it and the level-table layout.
//
// Plain C++ with no platform dependency; built into every build of the engine.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/gd/halftone/zamh_matrix.h"  // ZamhMatrix: the threshold matrix of a plane
#include "driver/gd/halftone/zamh_noise.h"   // ZamhNoiseState, ZamhNoiseNext (the kernels only advance it)

// Level tables: per plane 256 (or more) entries of six signed 32-bit values, laid out
// entry after entry. Value 1 of an entry (index 0) is the level of a dot, 0..4080 where
// 4080 is one fired dot; the two-bit kernels also read values 2 and 3 (indexes 1, 2).
constexpr int kZamhLevelStride = 6;
constexpr int32_t kZamhFullDot = 4080;
constexpr int kZamhMaxPlanes = 10;
constexpr int kZamhRowMargin = 30;  // spare cells before column 0 and after the last column

// Output of one plane for the current line pair: the bytes that hold the first dot of
// the upper and of the lower line.
struct ZamhDotRows {
  uint8_t* upper;
  uint8_t* lower;
};

// The threshold matrix of a plane (ZamhMatrix) as the kernels read it: thresholds stored by
// row pairs (upper cell, lower cell per column), width W, height H and the vertical shift V;
// the array holds W x H cells and two more that repeat the first two.

struct ZamhDiffusionState;

// One plane's routine for a line pair (diffusion kernel or threshold screener):
// dot rows, level table, input at the block of the first output byte's first two dots,
// matrix, x0 (error-row column of the line's first dot), n (dots), d (position of the
// first dot in its byte), matrix cell index of the line's first block, noise state,
// diffusion state, tone table (32-bit tone input only) and plane number.
using ZamhPlaneRoutine = void (*)(const ZamhDotRows* rows, const int32_t* levels, const void* input,
                                  const ZamhMatrix* matrix, int32_t x0, int32_t n, int32_t d,
                                  int32_t index, ZamhNoiseState* noise, ZamhDiffusionState* state,
                                  const uint32_t* tone, int32_t plane);

// The engine's error-diffusion record (from the engine's zero-filling pool). For each plane
// one block of 2 x (width + 60) cells: error row B (also called error line 1) starts 30
// cells into the block, error row A (error line 2) 30 cells into its second half. The
// one-bit kernels use row A; the two-bit kernels use row A for the value-1 stage and
// row B for the value-2 stage. The threshold table is the 256-entry level map.
struct ZamhDiffusionState {
  int32_t* lineMemory[kZamhMaxPlanes];
  int32_t* errorLine2[kZamhMaxPlanes];  // row A
  int32_t* errorLine1[kZamhMaxPlanes];  // row B
  int32_t linePairLength;
  int32_t levelMap[256];
  ZamhPlaneRoutine kernel;
};
#if UINTPTR_MAX > 0xFFFFFFFFu
static_assert(sizeof(ZamhDiffusionState) == 1280, "x64 layout of the diffusion state");
#else
static_assert(sizeof(ZamhDiffusionState) == 1152, "x86 layout of the diffusion state");
#endif
static_assert(offsetof(ZamhDiffusionState, levelMap) == 30 * sizeof(void*) + 4, "level map place");

// The ten kernels: kinds 8 and 7 (one bit per dot), 3, 1 and 5 (two bits per dot); Byte
// members read 8-bit level input (4 bytes per block: BR, BL, TR, TL), Tone members 32-bit
// tone input (two words per block, 8.8 tones through the plane's tone table).
void ZamhKernel8Byte(const ZamhDotRows*, const int32_t*, const void*, const ZamhMatrix*, int32_t, int32_t,
                     int32_t, int32_t, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t*, int32_t);
void ZamhKernel8Tone(const ZamhDotRows*, const int32_t*, const void*, const ZamhMatrix*, int32_t, int32_t,
                     int32_t, int32_t, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t*, int32_t);
void ZamhKernel7Byte(const ZamhDotRows*, const int32_t*, const void*, const ZamhMatrix*, int32_t, int32_t,
                     int32_t, int32_t, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t*, int32_t);
void ZamhKernel7Tone(const ZamhDotRows*, const int32_t*, const void*, const ZamhMatrix*, int32_t, int32_t,
                     int32_t, int32_t, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t*, int32_t);
void ZamhKernel3Byte(const ZamhDotRows*, const int32_t*, const void*, const ZamhMatrix*, int32_t, int32_t,
                     int32_t, int32_t, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t*, int32_t);
void ZamhKernel3Tone(const ZamhDotRows*, const int32_t*, const void*, const ZamhMatrix*, int32_t, int32_t,
                     int32_t, int32_t, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t*, int32_t);
void ZamhKernel1Byte(const ZamhDotRows*, const int32_t*, const void*, const ZamhMatrix*, int32_t, int32_t,
                     int32_t, int32_t, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t*, int32_t);
void ZamhKernel1Tone(const ZamhDotRows*, const int32_t*, const void*, const ZamhMatrix*, int32_t, int32_t,
                     int32_t, int32_t, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t*, int32_t);
void ZamhKernel5Byte(const ZamhDotRows*, const int32_t*, const void*, const ZamhMatrix*, int32_t, int32_t,
                     int32_t, int32_t, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t*, int32_t);
void ZamhKernel5Tone(const ZamhDotRows*, const int32_t*, const void*, const ZamhMatrix*, int32_t, int32_t,
                     int32_t, int32_t, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t*, int32_t);

// Level-table index of a 16-bit 8.8 tone through a 256-entry tone table:
// T[i] + (((T[i+1] - T[i]) x f) >> 8), unsigned. A tone whose integer part is 255 maps to
// T[255] whatever its fraction (the table has no 257th entry).
inline uint32_t ZamhToneIndex(const uint32_t* tone, uint32_t v) {
  const uint32_t i = (v >> 8) & 0xFF, f = v & 0xFF;
  if (i == 255 || f == 0) return tone[i];
  return tone[i] + (((tone[i + 1] - tone[i]) * f) >> 8);
}

// Matrix index step after a block: +4; crossing a row pair's end adds W x (V - 2) unless
// V is 2; then modulo W x H (all in unsigned 32-bit arithmetic).
inline uint32_t ZamhStepMatrixIndex(uint32_t index, uint32_t w, uint32_t h, uint32_t v) {
  index += 4;
  if (v != 2) {
    const uint32_t m = index % (2 * w);
    if (m == 0 || m == 2) index += w * (v - 2);
  }
  if (index >= w * h) index %= w * h;
  return index;
}

// The same step for a run of blocks without a division per block: the place inside the row
// pair is carried along and computed again only where the row pair or the matrix ends.
struct ZamhMatrixWalk {
  uint32_t index, pos, w2, wh, add;
  bool plain;  // V = 2: no jump at a row pair's end
  ZamhMatrixWalk(uint32_t start, uint32_t w, uint32_t h, uint32_t v)
      : index(start), pos(start % (2 * w)), w2(2 * w), wh(w * h), add(w * (v - 2)), plain(v == 2) {}
  void Step() {
    index += 4;
    pos += 4;
    if (pos >= w2) pos -= w2;
    if (!plain && (pos == 0 || pos == 2)) {
      index += add;
      if (index >= wh) index %= wh;
      pos = index % w2;
    } else if (index >= wh) {
      index %= wh;
      pos = index % w2;
    }
  }
};

// Threshold one block against the four cells at cells[0..3] (TL, BL, TR, BR) and set its
// dots (one bit) or dot codes (two bits) in the accumulators: the left column at bit `bit`
// (one bit) or bits bit..bit-1 (two bits), the right column just below.
void ZamhDitherBlock1(uint32_t* upper, uint32_t* lower, uint32_t block, const uint32_t* cells,
                      const int32_t* levels, int bit);
void ZamhDitherBlock1Tone(uint32_t* upper, uint32_t* lower, const uint32_t* block, const uint32_t* cells,
                          const int32_t* levels, const uint32_t* tone, int bit);
void ZamhDitherBlock2(uint32_t* upper, uint32_t* lower, uint32_t block, const uint32_t* cells,
                      const int32_t* levels, int bit);
void ZamhDitherBlock2Tone(uint32_t* upper, uint32_t* lower, const uint32_t* block, const uint32_t* cells,
                          const int32_t* levels, const uint32_t* tone, int bit);

// Line start: when d is odd, the block holding the first dot is thresholded against the
// matrix at *index, which then steps on; for any d above 0 the first byte of each
// accumulator keeps the first d dots (2d bits) already in the output row.
void ZamhStartLine1(uint32_t* upper, uint32_t* lower, const ZamhDotRows* rows, uint32_t* index,
                    const void* input, const uint32_t* cells, int32_t w, int32_t h, uint32_t v,
                    const int32_t* levels, int32_t d);
void ZamhStartLine1Tone(uint32_t* upper, uint32_t* lower, const ZamhDotRows* rows, uint32_t* index,
                        const void* input, const uint32_t* cells, int32_t w, int32_t h, uint32_t v,
                        const int32_t* levels, const uint32_t* tone, int32_t d);
void ZamhStartLine2(uint32_t* upper, uint32_t* lower, const ZamhDotRows* rows, uint32_t* index,
                    const void* input, const uint32_t* cells, int32_t w, int32_t h, uint32_t v,
                    const int32_t* levels, int32_t d);
void ZamhStartLine2Tone(uint32_t* upper, uint32_t* lower, const ZamhDotRows* rows, uint32_t* index,
                        const void* input, const uint32_t* cells, int32_t w, int32_t h, uint32_t v,
                        const int32_t* levels, const uint32_t* tone, int32_t d);

// Threshold curves of the kinds (breakpoints and values) and the 256-entry table built
// from one: entry i = 4 x the straight-line interpolation at i, rounded to nearest.
struct ZamhThresholdCurve {
  const int32_t* x;
  const int32_t* y;
  int count;
};
// Curve of a kind (8, 7, 3, 5; 1 shares kind 7's); count 0 for any other kind.
ZamhThresholdCurve ZamhKindCurve(int kind);
void ZamhBuildLevelMap(int32_t* map, const int32_t* x, const int32_t* y, int count);

// Kernel of a combination: bits per dot 1 or 2, tone input or byte input, kind. Null when
// the combination has none.
ZamhPlaneRoutine ZamhKernelFor(int bits, bool tone, int kind);

// Stores the kernel of (bits per dot, conversion method, kind) in the state and fills its
// threshold table from the kind's curve; conversion methods 9 and 10 take the tone
// kernels. Returns 0, or 19 with no kernel for a combination that has none.
int ZamhSelectKernel(ZamhDiffusionState* state, int bits, int method, int kind);

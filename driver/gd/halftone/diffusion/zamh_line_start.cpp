// Line-start routines, block dithering, threshold curves and kernel selection.
#include "driver/gd/halftone/diffusion/zamh_diffusion.h"

#include <cstring>

namespace {

// Copying through memcpy lets a pixel word start at any address and avoids an aliasing cast; the
// bytes arrive in the host's order.
inline uint32_t Load32(const void* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

// Unsigned result, so a negative level would compare as a huge one and set the dot against almost
// any cell.
inline uint32_t Level1(const int32_t* levels, uint32_t index) {
  return static_cast<uint32_t>(levels[index * kZamhLevelStride]);
}

// Dot code of one sub-pixel against one cell: 3 below value 3, 2 below value 2, 1 below value 1.
inline uint32_t Code(const int32_t* levels, uint32_t index, uint32_t cell) {
  // The smallest value must be tested first, so entries are expected to satisfy e[2] <= e[1] <=
  // e[0]. With values 1600, 800 and 400, a cell of 500 fails the first test, passes the second and
  // yields 2. The comparisons are strict, so a level of 0 sets no dot.
  const int32_t* e = levels + index * kZamhLevelStride;
  if (cell < static_cast<uint32_t>(e[2])) return 3;
  if (cell < static_cast<uint32_t>(e[1])) return 2;
  if (cell < static_cast<uint32_t>(e[0])) return 1;
  return 0;
}

// Compares the four pixels of a 2 x 2 block with four matrix cells and ORs the dots into the two
// row accumulators. Bits are set but not cleared, so the caller must supply zeros at these
// positions. `bit` is the left column's position and must be at least 1.
void Dither1(uint32_t* upper, uint32_t* lower, const uint32_t idx[4], const uint32_t* cells,
             const int32_t* levels, int bit) {
  // idx: TL, TR, BL, BR; cells: TL, BL, TR, BR.
  if (cells[0] < Level1(levels, idx[0])) *upper |= 1u << bit;
  // Indexes run by row but cells run by column, so the top right pixel pairs with cell 2, not cell
  // 1.
  if (cells[2] < Level1(levels, idx[1])) *upper |= 1u << (bit - 1);
  if (cells[1] < Level1(levels, idx[2])) *lower |= 1u << bit;
  if (cells[3] < Level1(levels, idx[3])) *lower |= 1u << (bit - 1);
}

// Two-bit counterpart of Dither1 with the same crossed pairing of indexes and cells. `bit` is the
// upper bit of the left code and must be at least 3, or the right column's shift goes negative.
void Dither2(uint32_t* upper, uint32_t* lower, const uint32_t idx[4], const uint32_t* cells,
             const int32_t* levels, int bit) {
  // The left column's code takes bits bit..bit-1, the right column's bit-2..bit-3.
  *upper |= Code(levels, idx[0], cells[0]) << (bit - 1);
  *upper |= Code(levels, idx[1], cells[2]) << (bit - 3);
  *lower |= Code(levels, idx[2], cells[1]) << (bit - 1);
  *lower |= Code(levels, idx[3], cells[3]) << (bit - 3);
}

// The top left pixel sits in the highest byte, so 0x10203040 gives 0x10, 0x20, 0x30, 0x40 in the
// order TL, TR, BL, BR.
void ByteIndexes(uint32_t w, uint32_t idx[4]) {
  idx[0] = w >> 24;
  idx[1] = (w >> 16) & 0xFF;
  idx[2] = (w >> 8) & 0xFF;
  idx[3] = w & 0xFF;
}

// A tone block is two words, one per row, with the left pixel in the high half. Each 16-bit value
// passes through the tone table to become a level index, after which the dither step is the same
// as for bytes.
void ToneIndexes(const uint32_t* words, const uint32_t* tone, uint32_t idx[4]) {
  idx[0] = ZamhToneIndex(tone, words[0] >> 16);
  idx[1] = ZamhToneIndex(tone, words[0] & 0xFFFF);
  idx[2] = ZamhToneIndex(tone, words[1] >> 16);
  idx[3] = ZamhToneIndex(tone, words[1] & 0xFFFF);
}

// Keeps the first `bits` bits of each row's first output byte in the accumulators' top
// byte, the rest of that byte from the accumulator; the lower 24 bits are cleared.
void MergeFirstByte(uint32_t* upper, uint32_t* lower, const ZamhDotRows* rows, int bits) {
  // For bits = 3 the shift gives 0x7F8 >> 0 style overflow above the byte, which the mask trims to
  // 0xE0. More than 8 bits would make the shift count negative.
  const uint32_t keep = (0xFFu << (8 - bits)) & 0xFFu;  // top `bits` bits of a byte
  *upper = (((rows->upper[0] & keep) | ((*upper >> 24) & ~keep)) & 0xFF) << 24;
  *lower = (((rows->lower[0] & keep) | ((*lower >> 24) & ~keep)) & 0xFF) << 24;
}

// Handles a line whose first d dots in the output byte belong to earlier content. An odd d falls
// in the middle of a 2 x 2 block, so that block is dithered whole and MergeFirstByte then puts the
// old left column back. With one bit and d = 3, the block lands on bits 29 and 28, and the mask
// 0xE0 restores bits 31 to 29, leaving the new dot at 28. Bits * d must not exceed 8.
template <int Bits, bool Tone>
void StartLine(uint32_t* upper, uint32_t* lower, const ZamhDotRows* rows, uint32_t* index, const void* input,
               const uint32_t* cells, int32_t w, int32_t h, uint32_t v, const int32_t* levels,
               const uint32_t* tone, int32_t d) {
  // With an even d no block is split, so the matrix index stays put; with d = 0 the accumulators
  // are untouched too.
  if (d & 1) {
    // The input pointer stays at the byte's first dot, so the split block is found by offset: d =
    // 3 gives block 1, four bytes in for byte input or two words in for tone input.
    const int block = (d - 1) / 2;
    uint32_t idx[4];
    if (Tone)
      ToneIndexes(static_cast<const uint32_t*>(input) + 2 * block, tone, idx);
    else
      ByteIndexes(Load32(static_cast<const uint8_t*>(input) + 4 * block), idx);
    if (Bits == 1)
      Dither1(upper, lower, idx, cells + *index, levels, 31 - (d - 1));
    else
      Dither2(upper, lower, idx, cells + *index, levels, 31 - 2 * (d - 1));
    *index = ZamhStepMatrixIndex(*index, static_cast<uint32_t>(w), static_cast<uint32_t>(h), v);
  }
  if (d > 0) MergeFirstByte(upper, lower, rows, Bits * d);
}

// Knots of the threshold curves, levels against values. The x arrays must rise strictly from 0 to
// 255, because ZamhBuildLevelMap divides by their differences. Neighbouring knots such as 8 and 9
// make a deliberate-looking step, here from 242 down to 150.
const int32_t kCurve8X[] = {0, 1, 2, 5, 8, 9, 14, 23, 40, 41, 48, 49, 102, 180, 255};
const int32_t kCurve8Y[] = {70, 80, 100, 183, 242, 150, 170, 190, 220, 280, 280, 290, 340, 550, 640};
const int32_t kCurve7X[] = {0, 1, 3, 6, 12, 13, 24, 35, 52, 53, 102, 125, 144, 160, 170, 190, 210, 255};
const int32_t kCurve7Y[] = {89, 89, 148, 170, 254, 170, 238, 260, 260, 280, 330, 390, 410, 460, 510, 560, 550, 642};
const int32_t kCurve3X[] = {0, 1, 2, 5, 8, 14, 23, 40, 41, 48, 49, 102, 180, 255};
const int32_t kCurve3Y[] = {70, 80, 100, 183, 242, 170, 190, 220, 280, 280, 290, 340, 550, 640};
const int32_t kCurve5X[] = {0, 5, 8, 9, 16, 17, 24, 28, 29, 38, 48, 49, 55, 70, 85, 100, 120, 135, 150, 165, 180, 200, 220, 230, 255};
const int32_t kCurve5Y[] = {48, 127, 171, 204, 302, 208, 236, 241, 243, 271, 277, 294, 287, 294, 327, 341, 382, 402, 430, 482, 546, 549, 586, 605, 645};

// Both arrays share N, so tables of unequal length don't compile. The result points into the
// static arrays and owns nothing.
template <size_t N>
ZamhThresholdCurve Curve(const int32_t (&x)[N], const int32_t (&y)[N]) {
  return ZamhThresholdCurve{x, y, static_cast<int>(N)};
}

}  // namespace

void ZamhDitherBlock1(uint32_t* upper, uint32_t* lower, uint32_t block, const uint32_t* cells,
                      const int32_t* levels, int bit) {
  uint32_t idx[4];
  ByteIndexes(block, idx);
  Dither1(upper, lower, idx, cells, levels, bit);
}

// Reads two words from `block`, where the byte form takes its single word by value.
void ZamhDitherBlock1Tone(uint32_t* upper, uint32_t* lower, const uint32_t* block, const uint32_t* cells,
                          const int32_t* levels, const uint32_t* tone, int bit) {
  uint32_t idx[4];
  ToneIndexes(block, tone, idx);
  Dither1(upper, lower, idx, cells, levels, bit);
}

void ZamhDitherBlock2(uint32_t* upper, uint32_t* lower, uint32_t block, const uint32_t* cells,
                      const int32_t* levels, int bit) {
  uint32_t idx[4];
  ByteIndexes(block, idx);
  Dither2(upper, lower, idx, cells, levels, bit);
}

void ZamhDitherBlock2Tone(uint32_t* upper, uint32_t* lower, const uint32_t* block, const uint32_t* cells,
                          const int32_t* levels, const uint32_t* tone, int bit) {
  uint32_t idx[4];
  ToneIndexes(block, tone, idx);
  Dither2(upper, lower, idx, cells, levels, bit);
}

// The byte variants pass a null tone table, which StartLine doesn't read when Tone is false.
void ZamhStartLine1(uint32_t* upper, uint32_t* lower, const ZamhDotRows* rows, uint32_t* index,
                    const void* input, const uint32_t* cells, int32_t w, int32_t h, uint32_t v,
                    const int32_t* levels, int32_t d) {
  StartLine<1, false>(upper, lower, rows, index, input, cells, w, h, v, levels, nullptr, d);
}

void ZamhStartLine1Tone(uint32_t* upper, uint32_t* lower, const ZamhDotRows* rows, uint32_t* index,
                        const void* input, const uint32_t* cells, int32_t w, int32_t h, uint32_t v,
                        const int32_t* levels, const uint32_t* tone, int32_t d) {
  StartLine<1, true>(upper, lower, rows, index, input, cells, w, h, v, levels, tone, d);
}

void ZamhStartLine2(uint32_t* upper, uint32_t* lower, const ZamhDotRows* rows, uint32_t* index,
                    const void* input, const uint32_t* cells, int32_t w, int32_t h, uint32_t v,
                    const int32_t* levels, int32_t d) {
  StartLine<2, false>(upper, lower, rows, index, input, cells, w, h, v, levels, nullptr, d);
}

void ZamhStartLine2Tone(uint32_t* upper, uint32_t* lower, const ZamhDotRows* rows, uint32_t* index,
                        const void* input, const uint32_t* cells, int32_t w, int32_t h, uint32_t v,
                        const int32_t* levels, const uint32_t* tone, int32_t d) {
  StartLine<2, true>(upper, lower, rows, index, input, cells, w, h, v, levels, tone, d);
}

// Kinds 1 and 7 share a curve. An unknown kind gives null pointers and a zero count, which
// ZamhBuildLevelMap can't take.
ZamhThresholdCurve ZamhKindCurve(int kind) {
  switch (kind) {
    case 8: return Curve(kCurve8X, kCurve8Y);
    case 7:
    case 1: return Curve(kCurve7X, kCurve7Y);
    case 3: return Curve(kCurve3X, kCurve3Y);
    case 5: return Curve(kCurve5X, kCurve5Y);
    default: return ZamhThresholdCurve{nullptr, nullptr, 0};
  }
}

// Interpolates between knots and stores four times the value, rounded to nearest by the dx / 2
// term. On the kind 8 curve, level 3 lies between (2, 100) and (5, 183): (332 + 1200 + 1) / 3 =
// 511. At least two knots are needed.
void ZamhBuildLevelMap(int32_t* map, const int32_t* x, const int32_t* y, int count) {
  int seg = 0;  // segment [x[seg], x[seg + 1]]
  for (int i = 0; i < 256; ++i) {
    // The count test keeps x[seg + 1] inside the array once the last segment is reached.
    if (seg + 2 < count && i > x[seg + 1]) ++seg;  // at most one segment per step
    const int32_t x0 = x[seg], x1 = x[seg + 1], y0 = y[seg], y1 = y[seg + 1];
    const int32_t dx = x1 - x0;
    map[i] = (4 * (y1 - y0) * (i - x0) + 4 * y0 * dx + dx / 2) / dx;
  }
}

// Kinds 7 and 8 exist for one bit, kinds 1, 3 and 5 for two; other pairs yield null.
ZamhPlaneRoutine ZamhKernelFor(int bits, bool tone, int kind) {
  if (bits == 1) {
    if (kind == 8) return tone ? ZamhKernel8Tone : ZamhKernel8Byte;
    if (kind == 7) return tone ? ZamhKernel7Tone : ZamhKernel7Byte;
  } else if (bits == 2) {
    if (kind == 3) return tone ? ZamhKernel3Tone : ZamhKernel3Byte;
    if (kind == 1) return tone ? ZamhKernel1Tone : ZamhKernel1Byte;
    if (kind == 5) return tone ? ZamhKernel5Tone : ZamhKernel5Byte;
  }
  return nullptr;
}

// Stores the kernel before testing it, so a failed selection leaves a null kernel and the old
// level map. That test also keeps unknown kinds away from the map builder.
int ZamhSelectKernel(ZamhDiffusionState* state, int bits, int method, int kind) {
  if (state == nullptr) return 19;
  const ZamhPlaneRoutine k = ZamhKernelFor(bits, method == 9 || method == 10, kind);
  state->kernel = k;
  if (k == nullptr) return 19;
  const ZamhThresholdCurve c = ZamhKindCurve(kind);
  ZamhBuildLevelMap(state->levelMap, c.x, c.y, c.count);
  return 0;
}

// Threshold screeners of block lines: one 2 x 2 block per step against four consecutive
// thresholds of the arranged matrix, bits gathered in 32-bit accumulators.
#include <cstring>

#include "driver/gd/halftone/method7/zamh_mode7.h"

namespace {

// Turns packed 2 x 2 blocks into one-bit or two-bit dots on an upper and a lower output line. The
// four public screeners pick a template instance by dot depth and input form. Start helpers
// prepare the accumulators and matrix index, the main loop compares each block with four
// thresholds, and a tail writes what remains. Accumulators fill from the top bit and go out high
// byte first, so the leftmost dot is the top bit of the first byte.
inline void Put(std::uint8_t* out, std::uint32_t acc, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<std::uint8_t>(acc >> (24 - 8 * i));
}

// The cast makes the comparisons unsigned, so a level of 0 sets no dot: no threshold lies below
// it.
inline std::uint32_t Comp(const int32_t* levels, std::uint32_t index, int c) {
  return static_cast<std::uint32_t>(levels[index * kZamhLevelStride + c]);
}

// Tests the highest code first. With levels 200, 120 and 40, a threshold of 30 gives 3, 100 gives
// 2, 150 gives 1, and 200 gives 0.
inline std::uint32_t Code2(const int32_t* levels, std::uint32_t index, std::uint32_t t) {
  if (t < Comp(levels, index, 2)) return 3;
  if (t < Comp(levels, index, 1)) return 2;
  if (t < Comp(levels, index, 0)) return 1;
  return 0;
}

// Level-table indexes of block k: UL, UR, LL, LR.
template <bool Deep>
inline void Indexes(const void* data, int k, const uint32_t* map, std::uint32_t idx[4]) {
  if (Deep) {
    const std::uint32_t* w = static_cast<const std::uint32_t*>(data) + 2 * k;
    idx[0] = ZamhToneIndex(map, w[0] >> 16);
    idx[1] = ZamhToneIndex(map, w[0] & 0xFFFF);
    idx[2] = ZamhToneIndex(map, w[1] >> 16);
    idx[3] = ZamhToneIndex(map, w[1] & 0xFFFF);
  } else {
    std::uint32_t w;
    // The gray packer builds these words with shifts, so reading one whole and shifting back gives
    // the same order on either byte order. Copying also avoids an alignment requirement.
    std::memcpy(&w, static_cast<const std::uint8_t*>(data) + 4 * k, 4);
    idx[0] = w >> 24;
    idx[1] = (w >> 16) & 0xFF;
    idx[2] = (w >> 8) & 0xFF;
    idx[3] = w & 0xFF;
  }
}

// Screens columns s to s + n - 1. The main loop begins at the first block that starts at or after
// s, so it does not visit column s when s is odd; the start helpers run before it and get up, lo
// and idx by address.
template <int Bits, bool Deep>
void Screen(const ZamhDotRows* rows, const int32_t* levels, const void* data, const ZamhMatrix* m, int32_t, int32_t n,
            int32_t s, int32_t index, const uint32_t* map) {
  std::uint32_t up = 0, lo = 0;
  std::uint32_t idx = static_cast<std::uint32_t>(index);
  const std::uint32_t* t = m->thresholds;
  const std::uint32_t w = static_cast<std::uint32_t>(m->width), h = static_cast<std::uint32_t>(m->height);
  const std::uint32_t v = m->vshift;
  if (Bits == 1) {
    if (Deep)
      ZamhStartLine1Tone(&up, &lo, rows, &idx, data, t, m->width, m->height, v, levels, map, s);
    else
      ZamhStartLine1(&up, &lo, rows, &idx, data, t, m->width, m->height, v, levels, s);
  } else {
    if (Deep)
      ZamhStartLine2Tone(&up, &lo, rows, &idx, data, t, m->width, m->height, v, levels, map, s);
    else
      ZamhStartLine2(&up, &lo, rows, &idx, data, t, m->width, m->height, v, levels, s);
  }
  const int top = Bits == 1 ? 31 : 30;
  // Bit position of the left dot of the loop's first block. For s = 5 that is block 3, so g is 25
  // with one bit per dot and 18 with two.
  int g = top - Bits * 2 * ((s + 1) / 2);
  std::uint8_t* outA = rows->upper;
  std::uint8_t* outB = rows->lower;
  const int end = s + n;
  ZamhMatrixWalk walk(idx, w, h, v);
  for (int k = (s + 1) / 2; 2 * k < end; ++k) {
    std::uint32_t li[4];
    Indexes<Deep>(data, k, map, li);
    const std::uint32_t* c = t + walk.index;
    if (Bits == 1) {
      // Thresholds run down the columns while the indexes run along the rows, so c[2] belongs to
      // the upper right dot and c[1] to the lower left.
      if (c[0] < Comp(levels, li[0], 0)) up |= 1u << g;
      if (c[2] < Comp(levels, li[1], 0)) up |= 1u << (g - 1);
      if (c[1] < Comp(levels, li[2], 0)) lo |= 1u << g;
      if (c[3] < Comp(levels, li[3], 0)) lo |= 1u << (g - 1);
    } else {
      up |= (Code2(levels, li[0], c[0]) << g) | (Code2(levels, li[1], c[2]) << (g - 2));
      lo |= (Code2(levels, li[2], c[1]) << g) | (Code2(levels, li[3], c[3]) << (g - 2));
    }
    walk.Step();
    g -= 2 * Bits;
    // g falls below Bits once 32 bits are filled. When the last block reaches past end, the write
    // is left to the tail, which has to clear the extra dot first.
    if (g < Bits && 2 * k + 1 < end) {
      Put(outA, up, 4);
      Put(outB, lo, 4);
      outA += 4;
      outB += 4;
      up = lo = 0;
      g = top;
    }
  }
  // A g below top means bits are still pending, which also holds when s is above 0 and the loop
  // handled no block.
  if (g < top) {
    const int per = 32 / Bits;
    const int mm = end % per;
    // With an odd end, the last block may have set one dot too many. For end = 37 at one bit per
    // dot, mm is 5, the top five bits survive and one byte goes to each line.
    if (mm & 1) {
      up &= ~(0xFFFFFFFFu >> (Bits * mm));
      lo &= ~(0xFFFFFFFFu >> (Bits * mm));
    }
    const int bytes = (mm * Bits + 7) / 8;
    Put(outA, up, bytes);
    Put(outB, lo, bytes);
  }
}

}  // namespace

void ZamhScreen1(const ZamhDotRows* rows, const int32_t* levels, const void* data, const ZamhMatrix* m, int32_t f,
                 int32_t n, int32_t s, int32_t index, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t*, int32_t) {
  // Gray samples index the level table directly, so no tone map is passed.
  Screen<1, false>(rows, levels, data, m, f, n, s, index, nullptr);
}
void ZamhScreen2(const ZamhDotRows* rows, const int32_t* levels, const void* data, const ZamhMatrix* m, int32_t f,
                 int32_t n, int32_t s, int32_t index, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t*, int32_t) {
  Screen<2, false>(rows, levels, data, m, f, n, s, index, nullptr);
}
void ZamhScreenDeep1(const ZamhDotRows* rows, const int32_t* levels, const void* data, const ZamhMatrix* m, int32_t f,
                     int32_t n, int32_t s, int32_t index, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t* map,
                     int32_t) {
  // Deep samples are 16 bits wide and reach the level table through the map.
  Screen<1, true>(rows, levels, data, m, f, n, s, index, map);
}
void ZamhScreenDeep2(const ZamhDotRows* rows, const int32_t* levels, const void* data, const ZamhMatrix* m, int32_t f,
                     int32_t n, int32_t s, int32_t index, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t* map,
                     int32_t) {
  Screen<2, true>(rows, levels, data, m, f, n, s, index, map);
}

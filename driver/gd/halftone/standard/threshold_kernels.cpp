// Threshold kernels: one plane of one call, a class-table look-up per level. The kernels the
// engine runs walk the units a stretch of consecutive cells at a time; the unit-by-unit forms
// (`...EachUnit`) are kept as the reference the tests hold them to.
#include <algorithm>

#include "driver/gd/halftone/standard/screener.h"

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define ZAMH_AVX2_KERNELS 1
#endif

namespace zamh_std {

bool& PortableKernelsOnly() {
  static bool only = false;
  return only;
}

bool HasAvx2Kernels() {
#ifdef ZAMH_AVX2_KERNELS
  static const bool has = __builtin_cpu_supports("avx2");
  return has && !PortableKernelsOnly();
#else
  return false;
#endif
}

namespace {

inline std::uint32_t LevelOf(const std::int32_t* curve, std::uint32_t v, std::uint32_t noise) {
  const std::int32_t w = curve[v];
  if (w >= 65280) return 255;
  return ((static_cast<std::uint32_t>(w) + noise) >> 8) & 255u;
}

// LevelOf over the curve's copy with every value from 65280 up cut to 65280, which gives 255
// with any noise byte: the same level without the test.
struct CurveLevels {
  const std::int32_t* curve;
  std::uint32_t operator()(std::uint32_t v, std::uint32_t noise) const { return LevelOf(curve, v, noise); }
};
struct ClampedLevels {
  const std::uint32_t* clamped;
  std::uint32_t operator()(std::uint32_t v, std::uint32_t noise) const { return ((clamped[v] + noise) >> 8) & 255u; }
};

// Code word of a unit of the cell whose words `word(level)` gives: built of the words of its
// two pairs, by `Merge` (both pairs uniform: one level a pair, kMaskW1 keeps the first pair's
// pixels) or `Pick` (pixel by pixel). Pixel k: 0..3 line A columns, 4..7 line B columns; n1 and
// n3 are the two pairs' noise bytes.
template <std::uint32_t kMaskW1, typename Levels, typename Word, typename PixelMask>
[[gnu::always_inline]] inline std::uint32_t UnitCode(Levels level, Word word, std::uint32_t w0, std::uint32_t w1,
                                                     std::uint32_t flags, std::uint32_t n1, std::uint32_t n3,
                                                     PixelMask pixelMask) {
  if ((flags & 3u) == 0) {
    const std::uint32_t W1 = word(level(w0 & 255u, n1));
    const std::uint32_t W2 = word(level(w1 & 255u, n3));
    return (W1 & kMaskW1) | (W2 & ~kMaskW1);
  }
  std::uint32_t lv[8];
  if (flags & 1u) {
    lv[0] = level(w0 >> 24, n1);
    lv[1] = level((w0 >> 16) & 255u, n1);
    lv[4] = level((w0 >> 8) & 255u, n1);
    lv[5] = level(w0 & 255u, n1);
  } else {
    lv[0] = lv[1] = lv[4] = lv[5] = level(w0 & 255u, n1);
  }
  if (flags & 2u) {
    lv[2] = level(w1 >> 24, n3);
    lv[3] = level((w1 >> 16) & 255u, n3);
    lv[6] = level((w1 >> 8) & 255u, n3);
    lv[7] = level(w1 & 255u, n3);
  } else {
    lv[2] = lv[3] = lv[6] = lv[7] = level(w1 & 255u, n3);
  }
  std::uint32_t code = 0;
  for (int k = 0; k < 8; ++k) code |= word(lv[k]) & pixelMask(k);
  return code;
}

// The bits of one pair of a unit (the first, kFirst 0: pixels 0, 1, 4, 5; the second, kFirst
// 2: pixels 2, 3, 6, 7) in its code word, as UnitCode makes them: one level of the pair's low
// byte kept by `pairMask` where the pair is uniform, else a level a pixel.
template <int kFirst, typename Levels, typename Word, typename PixelMask>
[[gnu::always_inline]] inline std::uint32_t PairCode(Levels level, Word word, std::uint32_t w, std::uint32_t detailed,
                                                     std::uint32_t n, std::uint32_t pairMask, PixelMask pixelMask) {
  if (!detailed) return word(level(w & 255u, n)) & pairMask;
  return (word(level(w >> 24, n)) & pixelMask(kFirst)) | (word(level((w >> 16) & 255u, n)) & pixelMask(kFirst + 1)) |
         (word(level((w >> 8) & 255u, n)) & pixelMask(kFirst + 4)) | (word(level(w & 255u, n)) & pixelMask(kFirst + 5));
}

// Walks the units of a plane: noise, levels, class words and the cell index. The cell's rows
// of the class map and code words are kept as pointers; the index wraps only at the end of a
// cell row of the matrix.
struct UnitWalker {
  const std::int32_t* curve;
  const std::uint32_t* words;
  std::uint32_t x;
  int c, col, A, AD, jump, M;
  bool shifted, wrapOnce = false;
  const std::uint8_t* map;
  const std::uint32_t* codes;
  const std::uint8_t* mapRow;
  const std::uint32_t* codeRow;

  UnitWalker(NoiseWords* noise, const ZamhClassRecord* r, const std::int32_t* cv, const std::uint32_t* w, int phase)
      : curve(cv), words(w), x(DrawSeed(noise)), c(phase), col(phase % r->cellsAcross),
        A(r->cellsAcross), AD(r->cellsAcross * r->cellsDown),
        jump(r->verticalShift > 0 ? r->cellsAcross * (r->verticalShift / 2 - 1) : 0), M(r->classMax),
        shifted(r->verticalShift > 0), map(r->classMap), codes(r->codeWords) {
    // The index at a row's end is at most AD, so (jump + c) % AD is one subtraction when jump
    // lies inside the matrix (the cell index always does).
    wrapOnce = jump >= 0 && jump < AD && c >= 0 && c < AD;
    Point();
  }

  void Point() {
    mapRow = map + static_cast<std::size_t>(c) * 256;
    codeRow = codes + static_cast<std::size_t>(c) * M;
  }

  inline std::uint32_t Word(std::uint32_t level) const { return codeRow[mapRow[level]]; }

  inline void NextCell() {
    ++c;
    if (++col == A) {
      col = 0;
      if (!shifted) {
        c -= A;
      } else if (wrapOnce) {
        c += jump;
        if (c >= AD) c -= AD;
      } else {
        c = (jump + c) % AD;
      }
      Point();
    } else {
      mapRow += 256;
      codeRow += M;
    }
  }

  // Code word of unit u (see UnitCode); `flags`: the unit's two pair bits in its low bits
  // (bitmap word u / 16, shifted by u % 16 pairs; the kernels walk the units sixteen to a word).
  template <std::uint32_t kMaskW1, typename PixelMask>
  inline std::uint32_t Unit(int u, std::uint32_t flags, PixelMask pixelMask) {
    const std::uint32_t w0 = words[2 * u], w1 = words[2 * u + 1];
    // Steps 1, 3 and 4 of 17x - 1 from x directly (mod 2^32), so that only one multiply per
    // unit lies on the chain: x1 = 17x - 1, x3 = 4913x - 307, x4 = 83521x - 5220.
    const std::uint32_t n1 = (x * 17u - 1u) >> 24;
    const std::uint32_t n3 = (x * 4913u - 307u) >> 24;
    x = x * 83521u - 5220u;
    const std::uint32_t code = UnitCode<kMaskW1>(
        CurveLevels{curve}, [this](std::uint32_t lv) { return Word(lv); }, w0, w1, flags, n1, n3, pixelMask);
    NextCell();
    return code;
  }
};

// The pixel masks of the three forms: the bits of pixel k in a code word.
struct OneBitPixels {
  std::uint32_t operator()(int k) const { return 1u << (7 - k); }
};
struct TwoBitPixels {
  std::uint32_t operator()(int k) const { return 3u << (14 - 2 * k); }
};
struct PairPixels {
  std::uint32_t operator()(int k) const { return 3u << (30 - 2 * k) | 3u << (14 - 2 * k); }
};

// The cell walk of one call, stepped a stretch at a time: the units from the cell index to the
// end of its row of the matrix (or to the last unit) lie in consecutive cells.
struct StretchWalk {
  int A, AD, M, jump, c, col;
  bool shifted, wrapOnce;
  StretchWalk(const ZamhClassRecord* r, int phase)
      : A(r->cellsAcross), AD(r->cellsAcross * r->cellsDown), M(r->classMax),
        jump(r->verticalShift > 0 ? r->cellsAcross * (r->verticalShift / 2 - 1) : 0), c(phase),
        col(phase % r->cellsAcross), shifted(r->verticalShift > 0) {
    wrapOnce = jump >= 0 && jump < AD && c >= 0 && c < AD;
  }
  // Units of the stretch from the current cell, at most `left`.
  int Run(int left) const { return left < A - col ? left : A - col; }
  // Past `run` units: the index wraps as NextCell wraps it.
  void Advance(int run) {
    c += run;
    col += run;
    if (col == A) {
      col = 0;
      if (!shifted) {
        c -= A;
      } else if (wrapOnce) {
        c += jump;
        if (c >= AD) c -= AD;
      } else {
        c = (jump + c) % AD;
      }
    }
  }
};

// The pair bits of unit u in the low bits.
inline std::uint32_t PairBitsOf(const std::uint32_t* bits, int u) { return bits[u >> 4] >> ((u & 15) * 2); }

// The noise bytes of a block of units, worked out ahead of the block's units: unit k's state
// is x moved on k units, A^k x + C_k (mod 2^32, A = 83521, C_k the sum of the steps' -5220s), so
// its two noise bytes are (17 A^k x + 17 C_k - 1) >> 24 and (4913 A^k x + 4913 C_k - 307) >> 24:
// one multiply and one add each from the block's x, none of them waiting on another. The
// level loops then read them (32-bit, one add with a memory operand each) instead of working
// out two multiplies, a shift-and-add and four shifts and adds per unit on their way.
constexpr int kNoiseBlock = 64;  // units: four pair-bit words
struct NoiseJumps {
  std::uint32_t m1[kNoiseBlock], a1[kNoiseBlock], m3[kNoiseBlock], a3[kNoiseBlock];
  std::uint32_t mBlock, aBlock;  // x of the next block: mBlock x + aBlock
};
constexpr NoiseJumps MakeNoiseJumps() {
  NoiseJumps j{};
  std::uint32_t m = 1, a = 0;  // unit k's x: m x + a
  for (int k = 0; k < kNoiseBlock; ++k) {
    j.m1[k] = 17u * m;
    j.a1[k] = 17u * a - 1u;
    j.m3[k] = 4913u * m;
    j.a3[k] = 4913u * a - 307u;
    m *= 83521u;
    a = a * 83521u - 5220u;
  }
  j.mBlock = m;
  j.aBlock = a;
  return j;
}
constexpr NoiseJumps kJumps = MakeNoiseJumps();

struct BlockNoise {
  std::uint32_t n1[kNoiseBlock];
  std::uint32_t n3[kNoiseBlock];
};

void FillNoisePortable(std::uint32_t x, BlockNoise& b) {
  for (int k = 0; k < kNoiseBlock; ++k) {
    b.n1[k] = (x * kJumps.m1[k] + kJumps.a1[k]) >> 24;
    b.n3[k] = (x * kJumps.m3[k] + kJumps.a3[k]) >> 24;
  }
}

#ifdef ZAMH_AVX2_KERNELS
// The block's words by unaligned stores: GCC for 64-bit Windows does not align a stack
// variable beyond 16 bytes, so the block (on the stack) may not be 32-byte aligned.
__attribute__((target("avx2"))) void FillNoiseAvx2(std::uint32_t x, BlockNoise& b) {
  const __m256i vx = _mm256_set1_epi32(static_cast<int>(x));
  for (int k = 0; k < kNoiseBlock; k += 8) {
    const __m256i m1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kJumps.m1 + k));
    const __m256i a1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kJumps.a1 + k));
    const __m256i m3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kJumps.m3 + k));
    const __m256i a3 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kJumps.a3 + k));
    const __m256i n1 = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(vx, m1), a1), 24);
    const __m256i n3 = _mm256_srli_epi32(_mm256_add_epi32(_mm256_mullo_epi32(vx, m3), a3), 24);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(b.n1 + k), n1);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(b.n3 + k), n3);
  }
}
#endif

// The noise of the walk a block at a time: Fill() writes the next block's noise bytes (the
// blocks in order from unit 0) and moves x on to the block after it.
struct NoiseBlocks {
  std::uint32_t x;
  bool wide;
  BlockNoise b;
  explicit NoiseBlocks(std::uint32_t seed) : x(seed), wide(HasAvx2Kernels()) {}
  void Fill() {
#ifdef ZAMH_AVX2_KERNELS
    if (wide)
      FillNoiseAvx2(x, b);
    else
#endif
      FillNoisePortable(x, b);
    x = x * kJumps.mBlock + kJumps.aBlock;
  }
};

// The words of a cell of the walk by level: through the class map and the code words, or from
// the record's table of both (`levelCodes`, the low 16 bits). Next() moves to the next cell.
struct MapCells {
  const std::uint8_t* mapRow;
  const std::uint32_t* codeRow;
  int M;
  MapCells(const ZamhClassRecord* r, int c)
      : mapRow(r->classMap + static_cast<std::size_t>(c) * 256),
        codeRow(r->codeWords + static_cast<std::size_t>(c) * r->classMax), M(r->classMax) {}
  std::uint32_t operator()(std::size_t level) const { return codeRow[mapRow[level]]; }
  void Next() {
    mapRow += 256;
    codeRow += M;
  }
};
struct LevelCells {
  const std::uint16_t* row;
  LevelCells(const ZamhClassRecord* r, int c) : row(r->levelCodes + static_cast<std::size_t>(c) * 256) {}
  std::uint32_t operator()(std::size_t level) const { return row[level]; }
  void Next() { row += 256; }
};

// The walk of UnitWalker a block of kNoiseBlock units at a time (its noise worked out ahead,
// NoiseBlocks) and within it a stretch of consecutive cells at a time: the stretch's loop steps
// the cell's rows by constants and carries nothing else of the walk. The levels come from the
// clamped copy of the curve, and the units of a pair-bit word with no pair pixel by pixel
// (nearly all of a photograph) go through a loop that tests no pair bits. `store(u, code)`
// takes each unit's code word, `flush(first, end)` is called after the block's last unit.
//
// In that loop a level is (clamped + noise) >> 8 without the mask to 8 bits where the clamped
// copy holds only values of 0..65280 (a curve value below 0 is kept by its low 16 bits, the
// bits that make the level, and then the sum can pass 65535: `kWraps`, the masked form).
template <bool kWraps, std::uint32_t kMaskW1, typename PixelMask, typename Cells, typename Store, typename Flush>
[[gnu::always_inline]] inline void WalkBlocks(NoiseWords* noise, const ZamhClassRecord* r, const std::uint32_t* clamped,
                                              const std::uint32_t* words, const std::uint32_t* bits, int phase,
                                              int U, Store& store, Flush& flush) {
  NoiseBlocks x(DrawSeed(noise));
  const ClampedLevels level{clamped};
  StretchWalk walk(r, phase);
  int u = 0;
  while (u < U) {
    const int blockStart = u;
    x.Fill();
    const std::uint32_t* n1 = x.b.n1 - u;  // indexed by the unit
    const std::uint32_t* n3 = x.b.n3 - u;
    const int blockEnd = std::min(U, u + kNoiseBlock);
    while (u < blockEnd) {
      const int run = walk.Run(blockEnd - u);
      Cells cell(r, walk.c);
      const int stop = u + run;
      while (u < stop) {
        // Up to the end of the stretch or of the pair-bit word.
        const int part = std::min(stop, (u | 15) + 1);
        std::uint32_t g = PairBitsOf(bits, u);
        const std::uint32_t used = part - u == 16 ? 0xFFFFFFFFu : (1u << (2 * (part - u))) - 1u;
        if ((g & used) == 0) {
          for (; u < part; ++u) {
            std::size_t l1 = static_cast<std::size_t>(clamped[words[2 * u] & 255u] + n1[u]) >> 8;
            std::size_t l3 = static_cast<std::size_t>(clamped[words[2 * u + 1] & 255u] + n3[u]) >> 8;
            if (kWraps) {
              l1 &= 255u;
              l3 &= 255u;
            }
            const std::uint32_t W1 = cell(l1);
            const std::uint32_t W2 = cell(l3);
            store(u, (W1 & kMaskW1) | (W2 & ~kMaskW1));
            cell.Next();
          }
        } else {
          for (; u < part; ++u, g >>= 2) {
            store(u, PairCode<0>(level, cell, words[2 * u], g & 1u, n1[u], kMaskW1, PixelMask()) |
                         PairCode<2>(level, cell, words[2 * u + 1], g & 2u, n3[u], ~kMaskW1, PixelMask()));
            cell.Next();
          }
        }
      }
      walk.Advance(run);
    }
    flush(blockStart, blockEnd);
  }
}

// The 2-bit form's bytes of n code words: high bytes to `hi`, low bytes to `lo`. The kernel's
// AVX2 form keeps a block's words and writes them out so: two byte stores a unit in its loop
// held it up more than the rest of the unit's work.
#ifdef ZAMH_AVX2_KERNELS
__attribute__((target("avx2"))) void SplitCodesAvx2(const std::uint16_t* codes, int n, std::uint8_t* hi,
                                                    std::uint8_t* lo) {
  const __m256i low = _mm256_set1_epi16(0x00FF);
  int k = 0;
  for (; k + 32 <= n; k += 32) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + k));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + k + 16));
    // The packing interleaves the lanes (words 0-7, 16-23 | 8-15, 24-31): back in order.
    const __m256i h =
        _mm256_permute4x64_epi64(_mm256_packus_epi16(_mm256_srli_epi16(a, 8), _mm256_srli_epi16(b, 8)), 0xD8);
    const __m256i l = _mm256_permute4x64_epi64(
        _mm256_packus_epi16(_mm256_and_si256(a, low), _mm256_and_si256(b, low)), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(hi + k), h);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(lo + k), l);
  }
  for (; k < n; ++k) {
    hi[k] = static_cast<std::uint8_t>(codes[k] >> 8);
    lo[k] = static_cast<std::uint8_t>(codes[k]);
  }
}

// The pair form's bytes of n code words: bytes 3, 2, 1 and 0 of each to b3, b2, b1 and b0.
__attribute__((target("avx2"))) void SplitWordsAvx2(const std::uint32_t* codes, int n, std::uint8_t* b3,
                                                    std::uint8_t* b2, std::uint8_t* b1, std::uint8_t* b0) {
  // In each lane the four words' bytes 3, then 2, 1 and 0; then the lanes' dwords of each
  // byte side by side: one 8-byte group a byte.
  const __m256i byByte = _mm256_setr_epi8(3, 7, 11, 15, 2, 6, 10, 14, 1, 5, 9, 13, 0, 4, 8, 12, 3, 7, 11, 15, 2, 6,
                                          10, 14, 1, 5, 9, 13, 0, 4, 8, 12);
  const __m256i lanes = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
  int k = 0;
  for (; k + 8 <= n; k += 8) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(codes + k));
    const __m256i g = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(v, byByte), lanes);
    const __m128i lo = _mm256_castsi256_si128(g), hi = _mm256_extracti128_si256(g, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(b3 + k), lo);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(b2 + k), _mm_unpackhi_epi64(lo, lo));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(b1 + k), hi);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(b0 + k), _mm_unpackhi_epi64(hi, hi));
  }
  for (; k < n; ++k) {
    b3[k] = static_cast<std::uint8_t>(codes[k] >> 24);
    b2[k] = static_cast<std::uint8_t>(codes[k] >> 16);
    b1[k] = static_cast<std::uint8_t>(codes[k] >> 8);
    b0[k] = static_cast<std::uint8_t>(codes[k]);
  }
}
#endif

struct NoFlush {
  void operator()(int, int) const {}
};

// WalkBlocks over the clamped copy of the curve: every value from 65280 up cut to 65280 (which
// gives 255 with any noise byte: the same level without the test), a value below 0 kept by its
// low 16 bits.
template <std::uint32_t kMaskW1, typename PixelMask, typename Cells = MapCells, typename Store, typename Flush = NoFlush>
[[gnu::always_inline]] inline void WalkStretches(NoiseWords* noise, const ZamhClassRecord* r, const std::int32_t* curve,
                                                 const std::uint32_t* words, const std::uint32_t* bits, int phase,
                                                 int U, Store store, Flush flush = {}) {
  std::uint32_t clamped[256];
  bool wraps = false;
  for (int v = 0; v < 256; ++v) {
    const std::int32_t w = std::min(curve[v], 65280);
    clamped[v] = w < 0 ? static_cast<std::uint32_t>(w) & 0xFFFFu : static_cast<std::uint32_t>(w);
    wraps |= clamped[v] > 65280u;
  }
  if (wraps)
    WalkBlocks<true, kMaskW1, PixelMask, Cells>(noise, r, clamped, words, bits, phase, U, store, flush);
  else
    WalkBlocks<false, kMaskW1, PixelMask, Cells>(noise, r, clamped, words, bits, phase, U, store, flush);
}

}  // namespace

int ZamhThreshold2EachUnit(std::uint8_t* outA, std::uint8_t* outB, std::uint8_t*, std::uint8_t*, NoiseWords* noise,
                   const ZamhClassRecord* rec, const std::int32_t* curve, const std::uint32_t* words,
                   const std::uint32_t* bits, int phase, int end) {
  UnitWalker walk(noise, rec, curve, words, phase);
  const int U = (end + 3) / 4;
  if (!outA || !outB) return 1;
  for (int first = 0; first < U; first += 16) {
    std::uint32_t g = bits[first / 16];
    const int last = std::min(U, first + 16);
    for (int u = first; u < last; ++u, g >>= 2) {
      const std::uint32_t code = walk.Unit<0xF0F0u>(u, g, [](int k) { return 3u << (14 - 2 * k); });
      outA[u] = static_cast<std::uint8_t>(code >> 8);
      outB[u] = static_cast<std::uint8_t>(code);
    }
  }
  return 0;
}

int ZamhThreshold1EachUnit(std::uint8_t* outA, std::uint8_t* outB, std::uint8_t*, std::uint8_t*, NoiseWords* noise,
                   const ZamhClassRecord* rec, const std::int32_t* curve, const std::uint32_t* words,
                   const std::uint32_t* bits, int phase, int end) {
  UnitWalker walk(noise, rec, curve, words, phase);
  const int U = (end + 3) / 4;
  if (!outA || !outB) return 1;
  std::uint32_t hiA = 0, hiB = 0;
  for (int first = 0; first < U; first += 16) {
    std::uint32_t g = bits[first / 16];
    const int last = std::min(U, first + 16);
    for (int u = first; u < last; ++u, g >>= 2) {
      const std::uint32_t code = walk.Unit<0xCCu>(u, g, [](int k) { return 1u << (7 - k); });
      const std::uint32_t a = (code >> 4) & 15u, b = code & 15u;
      if ((u & 1) == 0) {
        hiA = a;
        hiB = b;
        if (u == U - 1) {
          outA[u / 2] = static_cast<std::uint8_t>(hiA << 4);
          outB[u / 2] = static_cast<std::uint8_t>(hiB << 4);
        }
      } else {
        outA[u / 2] = static_cast<std::uint8_t>(hiA << 4 | a);
        outB[u / 2] = static_cast<std::uint8_t>(hiB << 4 | b);
      }
    }
  }
  return 0;
}

int ZamhThreshold2PairEachUnit(std::uint8_t* outA, std::uint8_t* outB, std::uint8_t* extraA, std::uint8_t* extraB,
                       NoiseWords* noise, const ZamhClassRecord* rec, const std::int32_t* curve,
                       const std::uint32_t* words, const std::uint32_t* bits, int phase, int end) {
  UnitWalker walk(noise, rec, curve, words, phase);
  const int U = (end + 3) / 4;
  if (!outA || !outB || !extraA || !extraB) return 1;
  for (int first = 0; first < U; first += 16) {
    std::uint32_t g = bits[first / 16];
    const int last = std::min(U, first + 16);
    for (int u = first; u < last; ++u, g >>= 2) {
      const std::uint32_t code =
          walk.Unit<0xF0F0F0F0u>(u, g, [](int k) { return 3u << (30 - 2 * k) | 3u << (14 - 2 * k); });
      outA[u] = static_cast<std::uint8_t>(code >> 24);
      outB[u] = static_cast<std::uint8_t>(code >> 16);
      extraA[u] = static_cast<std::uint8_t>(code >> 8);
      extraB[u] = static_cast<std::uint8_t>(code);
    }
  }
  return 0;
}

int ZamhThreshold2(std::uint8_t* outA, std::uint8_t* outB, std::uint8_t*, std::uint8_t*, NoiseWords* noise,
                   const ZamhClassRecord* rec, const std::int32_t* curve, const std::uint32_t* words,
                   const std::uint32_t* bits, int phase, int end) {
  if (!outA || !outB) {
    DrawSeed(noise);  // as the unit-by-unit form, which draws the seed before it checks
    return 1;
  }
  const int U = (end + 3) / 4;
  // Only the code words' low 16 bits make the 2-bit form's bytes. With AVX2 a block's words are
  // kept and their high and low bytes written out at the block's end (SplitCodesAvx2); the portable
  // form stores each unit's two bytes.
  const auto walk = [&](auto store, auto flush) {
    if (rec->levelCodes)
      WalkStretches<0xF0F0u, TwoBitPixels, LevelCells>(noise, rec, curve, words, bits, phase, U, store, flush);
    else
      WalkStretches<0xF0F0u, TwoBitPixels>(noise, rec, curve, words, bits, phase, U, store, flush);
  };
#ifdef ZAMH_AVX2_KERNELS
  if (HasAvx2Kernels()) {
    std::uint16_t codes[kNoiseBlock];
    walk([&codes](int u, std::uint32_t code) { codes[u & (kNoiseBlock - 1)] = static_cast<std::uint16_t>(code); },
         [&codes, outA, outB](int first, int last) { SplitCodesAvx2(codes, last - first, outA + first, outB + first); });
    return 0;
  }
#endif
  walk(
      [outA, outB](int u, std::uint32_t code) {
        outA[u] = static_cast<std::uint8_t>(code >> 8);
        outB[u] = static_cast<std::uint8_t>(code);
      },
      NoFlush{});
  return 0;
}

int ZamhThreshold1(std::uint8_t* outA, std::uint8_t* outB, std::uint8_t*, std::uint8_t*, NoiseWords* noise,
                   const ZamhClassRecord* rec, const std::int32_t* curve, const std::uint32_t* words,
                   const std::uint32_t* bits, int phase, int end) {
  if (!outA || !outB) {
    DrawSeed(noise);
    return 1;
  }
  const int U = (end + 3) / 4;
  std::uint32_t hiA = 0, hiB = 0;
  WalkStretches<0xCCu, OneBitPixels>(noise, rec, curve, words, bits, phase, U, [&](int u, std::uint32_t code) {
    const std::uint32_t a = (code >> 4) & 15u, b = code & 15u;
    if ((u & 1) == 0) {
      hiA = a;
      hiB = b;
      if (u == U - 1) {
        outA[u / 2] = static_cast<std::uint8_t>(hiA << 4);
        outB[u / 2] = static_cast<std::uint8_t>(hiB << 4);
      }
    } else {
      outA[u / 2] = static_cast<std::uint8_t>(hiA << 4 | a);
      outB[u / 2] = static_cast<std::uint8_t>(hiB << 4 | b);
    }
  });
  return 0;
}

int ZamhThreshold2Pair(std::uint8_t* outA, std::uint8_t* outB, std::uint8_t* extraA, std::uint8_t* extraB,
                       NoiseWords* noise, const ZamhClassRecord* rec, const std::int32_t* curve,
                       const std::uint32_t* words, const std::uint32_t* bits, int phase, int end) {
  if (!outA || !outB || !extraA || !extraB) {
    DrawSeed(noise);
    return 1;
  }
  const int U = (end + 3) / 4;
  // As the 2-bit form: with AVX2 a block's words are kept and split into the four bytes at the
  // block's end (SplitWordsAvx2), the portable form stores each unit's four bytes.
#ifdef ZAMH_AVX2_KERNELS
  if (HasAvx2Kernels()) {
    std::uint32_t codes[kNoiseBlock];
    WalkStretches<0xF0F0F0F0u, PairPixels>(
        noise, rec, curve, words, bits, phase, U,
        [&codes](int u, std::uint32_t code) { codes[u & (kNoiseBlock - 1)] = code; },
        [&](int first, int last) {
          SplitWordsAvx2(codes, last - first, outA + first, outB + first, extraA + first, extraB + first);
        });
    return 0;
  }
#endif
  WalkStretches<0xF0F0F0F0u, PairPixels>(noise, rec, curve, words, bits, phase, U, [&](int u, std::uint32_t code) {
    outA[u] = static_cast<std::uint8_t>(code >> 24);
    outB[u] = static_cast<std::uint8_t>(code >> 16);
    extraA[u] = static_cast<std::uint8_t>(code >> 8);
    extraB[u] = static_cast<std::uint8_t>(code);
  });
  return 0;
}

}  // namespace zamh_std

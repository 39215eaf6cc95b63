// Gradient smoothing pass of the noise filter: every luma sample, and every chroma sample of
// every second row, replaced by one of four 16-tap averages chosen by the gradient energies.
#include <algorithm>
#include <cstring>

#include "driver/gd/correction/ac_filters.h"
#include "driver/gd/correction/ac_int.h"

#ifdef AC_HAVE_AVX2_KERNELS
#include <immintrin.h>
#endif

namespace {

// One sample offset, in rows and columns from the centre. An offset repeated within the sixteen
// taps acts as a weight: the first luma entry lists the centre twelve times and its four direct
// neighbours once, giving (12c + n + s + w + e + 8) >> 4.
struct Tap {
  std::int8_t dr, dc;
};
using Taps = Tap[16];

// Luma entries 0..3, chroma entries 0..3.
constexpr Taps kLuma[4] = {
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0},
     {-1, 0}, {0, -1}, {0, 1}, {1, 0}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {-1, 0}, {-1, 0}, {0, -1}, {0, -1}, {0, 1}, {0, 1}, {1, 0}, {1, 0},
     {-1, -1}, {-1, 1}, {1, -1}, {1, 1}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1},
     {-2, 0}, {0, -2}, {0, 2}, {2, 0}},
    {{0, 0}, {0, 0}, {-4, 0}, {4, 0}, {0, -4}, {0, 4}, {-2, 0}, {2, 0}, {-3, -3}, {-3, 3}, {3, -3}, {3, 3},
     {-1, -2}, {-1, 2}, {1, -2}, {1, 2}},
};
// The narrow form uses entries 0 and 2 here and luma entries 0 and 1, which must stay within one
// row and column of the centre because its windows hold no rows further out. The wide form uses
// entries 1 and 3 and the four luma entries, which may reach four. Entries 2 and 3 leave out the
// centre sample altogether.
constexpr Taps kChroma[4] = {
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {-1, 0}, {-1, 0}, {0, -1}, {0, -1}, {0, 1}, {0, 1}, {1, 0}, {1, 0},
     {-1, -1}, {-1, 1}, {1, -1}, {1, 1}},
    {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1},
     {-2, 0}, {0, -2}, {0, 2}, {2, 0}},
    {{-1, -1}, {-1, -1}, {-1, 0}, {-1, 0}, {-1, 1}, {-1, 1}, {0, -1}, {0, -1}, {0, 1}, {0, 1}, {1, -1}, {1, -1},
     {1, 0}, {1, 0}, {1, 1}, {1, 1}},
    {{-4, -4}, {-4, 0}, {-4, 4}, {0, -4}, {0, 4}, {4, -4}, {4, 0}, {4, 4}, {-2, -2}, {-2, 2}, {2, -2}, {2, 2},
     {-1, 0}, {1, 0}, {0, -1}, {0, 1}},
};

// t[0] and t[1] bound the first energy for luma, t[2] the second energy for luma, and t[3] the
// second energy for chroma. The narrow form reads only t[0] and t[3]. In the wide form t[1] must
// be below t[0], since it marks the smoother part of the same range.
struct Limits {
  std::int32_t t[4];
  std::int32_t wide;
};
constexpr Limits kLimits[5] = {
    {{0, 0, 0, 0}, 0}, {{500, 250, 100, 500}, 0}, {{5000, 1000, 500, 1500}, 0},
    {{30000, 3000, 1000, 500}, 1}, {{50000, 10000, 2000, 1500}, 1},
};

// A window of rows around a centre row: P(dr, dc) = row dr (-4..4) at column x + dc. The row
// pointers are taken once per output row.
struct Window {
  // Index 4 is the centre row. Entries beyond the reach stay null, so a tap with a larger dr than
  // the reach given to the constructor would read through a null pointer.
  const std::uint8_t* row[9];
  Window(const std::uint8_t* const* rows, std::int32_t centre, std::int32_t reach) {
    for (const std::uint8_t*& r : row) r = nullptr;
    for (int d = -reach; d <= reach; ++d) row[d + 4] = rows[centre + d];
  }
  std::int32_t P(std::int32_t x, std::int32_t dr, std::int32_t dc) const { return row[dr + 4][x + dc]; }
};

template <int kN, int kM>
inline void Energies(const Window& w, std::int32_t x, std::int32_t* e1, std::int32_t* e2) {
  // Compares sums of three samples on the four sides of the centre. e1 grows when opposite sides
  // differ, e2 when a side differs from the line through the centre. In the narrow form, a left
  // column of 10 beside columns of 20 gives lc = 30, rc = cc = 60 and equal row sums, so e1 = e2 =
  // 900. A single column of 20 between columns of 10 gives e1 = 0 but e2 = 1800, which is how a
  // thin line shows up.
  const std::int32_t lc = w.P(x, -kN, -kM) + w.P(x, 0, -kM) + w.P(x, kN, -kM);
  const std::int32_t rc = w.P(x, -kN, kM) + w.P(x, 0, kM) + w.P(x, kN, kM);
  const std::int32_t cc = w.P(x, -kM, 0) + w.P(x, 0, 0) + w.P(x, kM, 0);
  const std::int32_t tr = w.P(x, -kM, -kN) + w.P(x, -kM, 0) + w.P(x, -kM, kN);
  const std::int32_t br = w.P(x, kM, -kN) + w.P(x, kM, 0) + w.P(x, kM, kN);
  const std::int32_t cr = w.P(x, 0, -kM) + w.P(x, 0, 0) + w.P(x, 0, kM);
  *e1 = (lc - rc) * (lc - rc) + (tr - br) * (tr - br);
  *e2 = (lc - cc) * (lc - cc) + (rc - cc) * (rc - cc) + (tr - cr) * (tr - cr) + (br - cr) * (br - cr);
}

// The 16-tap average of one entry, unrolled over its fixed taps.
template <const Taps* kTable, int kEntry>
inline std::int32_t AverageOf(const Window& w, std::int32_t x) {
  std::int32_t sum = 0;
  for (const Tap& t : kTable[kEntry]) sum += w.P(x, t.dr, t.dc);
  // Adding 8 rounds to the nearest value. Sixteen taps of 255 make 4088 >> 4 = 255, so the result
  // stays within a byte.
  return (sum + 8) >> 4;
}

// The average of the entry chosen among two (kFirst, kFirst + kStep) or, with kFour, among
// entries 0..3: every candidate is computed and one selected, without branches, so the loops
// over a row vectorise.
template <const Taps* kTable, int kFirst, int kStep>
inline std::int32_t SelectTwo(const Window& w, std::int32_t x, bool second) {
  const std::int32_t a = AverageOf<kTable, kFirst>(w, x), b = AverageOf<kTable, kFirst + kStep>(w, x);
  return second ? b : a;
}
template <const Taps* kTable>
inline std::int32_t SelectFour(const Window& w, std::int32_t x, std::int32_t entry) {
  const std::int32_t a0 = AverageOf<kTable, 0>(w, x), a1 = AverageOf<kTable, 1>(w, x);
  const std::int32_t a2 = AverageOf<kTable, 2>(w, x), a3 = AverageOf<kTable, 3>(w, x);
  const std::int32_t low = entry == 1 ? a1 : a0, high = entry == 3 ? a3 : a2;
  return entry >= 2 ? high : low;
}

// One luma result and one chroma result (entry (e2 < t3 ? 2 : 0) + (wide ? 1 : 0)) at column x.
template <bool kWide>
inline std::int32_t LumaAt(const Window& lw, std::int32_t x, const std::int32_t* t) {
  constexpr std::int32_t n = kWide ? 2 : 1, far = kWide ? 4 : 1;
  std::int32_t e1, e2;
  Energies<n, far>(lw, x, &e1, &e2);
  // A low first energy picks the stronger average. With e1 = 900, level 1 (limit 500) keeps entry
  // 0 and level 2 (limit 5000) takes entry 1; for a left column of 10 beside 20s the results are
  // 318 >> 4 = 19 and 288 >> 4 = 18.
  if (!kWide) return SelectTwo<kLuma, 0, 1>(lw, x, e1 < t[0]);
  // Flatter surroundings move the entry up towards wider averages. At level 3, e1 = 5000 is under
  // 30000 but not under 3000 and adds 1, and e2 = 400 is under 1000 and adds 1, so entry 2 is
  // used.
  const std::int32_t entry = (e2 < t[2] ? 1 : 0) + (e1 < t[1] ? 2 : e1 < t[0] ? 1 : 0);
  return SelectFour<kLuma>(lw, x, entry);
}
template <bool kWide>
inline std::int32_t ChromaAt(const Window& cw, std::int32_t j, const std::int32_t* t) {
  constexpr std::int32_t n = kWide ? 2 : 1, far = kWide ? 4 : 1;
  std::int32_t e1, e2;
  Energies<n, far>(cw, j, &e1, &e2);
  // Only the second energy counts for chroma. The step of 2 pairs entry 0 with 2 in the narrow
  // form and 1 with 3 in the wide one.
  return SelectTwo<kChroma, kWide ? 1 : 0, 2>(cw, j, e2 < t[3]);
}

// The windows and outputs of one row.
struct GradientRow {
  Window luma, chroma[2];
  std::int32_t* lumaOut;
  std::int32_t* chromaOut[2];
  // margin is the column of pixel 0 in the ring rows, for luma and chroma alike, while the outputs
  // start at index 0. The taps read up to one column beyond either end of the row in the narrow
  // form and four in the wide form, so the ring rows need that much filled padding on both sides.
  std::int32_t margin, width, parity;
  std::int32_t t[4];
};

template <bool kWide>
GradientRow RowOf(AcTableSet* set, std::int32_t w, std::int32_t parity) {
  constexpr std::int32_t reach = kWide ? 4 : 1;
  auto& luma = set->gradientLuma.rows;
  auto& ch1 = set->gradientChroma1.rows;
  auto& ch2 = set->gradientChroma2.rows;
  // Counted back from the newest row at the end of the ring, so the centre follows the window size
  // and not the ring's length: with 9 chroma rows it lies 4 before the last. The luma centre below
  // is found the same way from gradientWindow.
  const std::int32_t centre = static_cast<std::int32_t>(ch1.size()) - 1 - (set->gradientChromaRows - 1) / 2;
  return GradientRow{
      Window(luma.data(), static_cast<std::int32_t>(luma.size()) - 1 - (set->gradientWindow - 1) / 2, reach),
      {Window(ch1.data(), centre, reach), Window(ch2.data(), centre, reach)},
      set->gradientLumaOut.data(),
      {set->gradientChroma1Out.data(), set->gradientChroma2Out.data()},
      set->gradientMargin,
      w,
      parity,
      {set->gradientLimits[0], set->gradientLimits[1], set->gradientLimits[2], set->gradientLimits[3]}};
}

// The luma results of a row and, on even rows, the chroma results, a column at a time from
// column `from` (in a form the compiler vectorises).
template <bool kWide>
__attribute__((always_inline)) inline void FilterRowBody(const GradientRow& r, std::int32_t from, std::int32_t chromaFrom) {
  for (std::int32_t x = from; x < r.width; ++x) r.lumaOut[x] = LumaAt<kWide>(r.luma, r.margin + x, r.t);
  // On odd rows the chroma outputs keep the values of the even row before, and the conversion back
  // to pixels uses them again. The two output buffers must therefore survive from one row to the
  // next.
  if (r.parity != 0) return;
  for (int p = 0; p < 2; ++p)
    for (std::int32_t j = chromaFrom; j < (r.width + 1) / 2; ++j)
      r.chromaOut[p][j] = ChromaAt<kWide>(r.chroma[p], r.margin + j, r.t);
}

template <bool kWide>
void FilterRowPortable(const GradientRow& r) {
  FilterRowBody<kWide>(r, 0, 0);
}

#ifdef AC_HAVE_AVX2_KERNELS
// Sixteen columns at a time in 16-bit lanes (every tap sum stays below 2^12); the energies, up
// to 2^22, in 32-bit lanes from multiply-adds of interleaved differences, compared there and the
// comparisons packed back into the columns' order. Every candidate average is computed and one
// selected by the comparisons, as in the column-at-a-time form, so the same bits. The last
// columns (fewer than sixteen) are done a column at a time.
__attribute__((target("avx2"))) inline __m256i Load16(const Window& w, std::int32_t x, std::int32_t dr, std::int32_t dc) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(w.row[dr + 4] + x + dc)));
}

template <const Taps* kTable, int kEntry>
__attribute__((target("avx2"))) inline __m256i AverageOf16(const Window& w, std::int32_t x) {
  // Taps at the centre counted once and multiplied.
  constexpr int centre = [] {
    int c = 0;
    for (const Tap& t : kTable[kEntry]) c += t.dr == 0 && t.dc == 0 ? 1 : 0;
    return c;
  }();
  // An entry without centre taps multiplies by 0 here and gets its whole sum from the loop below.
  // The rounding 8 is added at the start.
  __m256i sum = _mm256_add_epi16(_mm256_mullo_epi16(Load16(w, x, 0, 0), _mm256_set1_epi16(centre)),
                                 _mm256_set1_epi16(8));
  for (const Tap& t : kTable[kEntry])
    if (t.dr != 0 || t.dc != 0) sum = _mm256_add_epi16(sum, Load16(w, x, t.dr, t.dc));
  return _mm256_srli_epi16(sum, 4);
}

// Whether a < limit for the 32-bit values a (columns 0..3 and 8..11) and b (4..7 and 12..15),
// as 16-bit masks in the columns' order.
__attribute__((target("avx2"))) inline __m256i Below(__m256i a, __m256i b, std::int32_t limit) {
  const __m256i t = _mm256_set1_epi32(limit);
  // The comparison is written as limit > a because AVX2 has only a signed greater-than for
  // integers. The pack works within 128-bit halves, which undoes the unpacking in SquareSums and
  // puts columns 0 to 15 back in order.
  return _mm256_packs_epi32(_mm256_cmpgt_epi32(t, a), _mm256_cmpgt_epi32(t, b));
}
// d * d + e * e in 32-bit lanes, columns 0..3, 8..11 (lo) and 4..7, 12..15 (hi).
__attribute__((target("avx2"))) inline void SquareSums(__m256i d, __m256i e, __m256i* lo, __m256i* hi) {
  // Interleaving d with e lets one multiply-add form d * d + e * e per column. The differences are
  // at most 765 in size and fit signed 16-bit lanes, while their squares need the 32-bit result.
  const __m256i l = _mm256_unpacklo_epi16(d, e), h = _mm256_unpackhi_epi16(d, e);
  *lo = _mm256_madd_epi16(l, l);
  *hi = _mm256_madd_epi16(h, h);
}

template <int kN, int kM>
__attribute__((target("avx2"))) inline void Energies16(const Window& w, std::int32_t x, __m256i e1[2], __m256i e2[2]) {
  // The same sums as in Energies, with the centre loaded once for both cc and cr. A change to
  // either function has to be made in the other, or the result would depend on the processor.
  const __m256i centre = Load16(w, x, 0, 0);
  const __m256i lc = _mm256_add_epi16(_mm256_add_epi16(Load16(w, x, -kN, -kM), Load16(w, x, 0, -kM)), Load16(w, x, kN, -kM));
  const __m256i rc = _mm256_add_epi16(_mm256_add_epi16(Load16(w, x, -kN, kM), Load16(w, x, 0, kM)), Load16(w, x, kN, kM));
  const __m256i cc = _mm256_add_epi16(_mm256_add_epi16(Load16(w, x, -kM, 0), centre), Load16(w, x, kM, 0));
  const __m256i tr = _mm256_add_epi16(_mm256_add_epi16(Load16(w, x, -kM, -kN), Load16(w, x, -kM, 0)), Load16(w, x, -kM, kN));
  const __m256i br = _mm256_add_epi16(_mm256_add_epi16(Load16(w, x, kM, -kN), Load16(w, x, kM, 0)), Load16(w, x, kM, kN));
  const __m256i cr = _mm256_add_epi16(_mm256_add_epi16(Load16(w, x, 0, -kM), centre), Load16(w, x, 0, kM));
  SquareSums(_mm256_sub_epi16(lc, rc), _mm256_sub_epi16(tr, br), &e1[0], &e1[1]);
  __m256i a0, a1, b0, b1;
  SquareSums(_mm256_sub_epi16(lc, cc), _mm256_sub_epi16(rc, cc), &a0, &a1);
  SquareSums(_mm256_sub_epi16(tr, cr), _mm256_sub_epi16(br, cr), &b0, &b1);
  e2[0] = _mm256_add_epi32(a0, b0);
  e2[1] = _mm256_add_epi32(a1, b1);
}

// Sixteen 16-bit results (0..255) stored as 32-bit values.
__attribute__((target("avx2"))) inline void Store16(std::int32_t* out, __m256i v) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_cvtepu16_epi32(_mm256_castsi256_si128(v)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_cvtepu16_epi32(_mm256_extracti128_si256(v, 1)));
}

template <bool kWide>
__attribute__((target("avx2"))) void FilterRowAvx2(const GradientRow& r) {
  constexpr std::int32_t n = kWide ? 2 : 1, far = kWide ? 4 : 1;
  // Rounded down to a multiple of sixteen: a width of 100 gives 96 columns here and leaves 4 to
  // FilterRowBody, and a width below 16 leaves the whole row to it.
  const std::int32_t m = r.margin, blocks = r.width & ~15;
  const __m256i one = _mm256_set1_epi16(1), two = _mm256_set1_epi16(2);
  for (std::int32_t x = 0; x < blocks; x += 16) {
    __m256i e1[2], e2[2];
    Energies16<n, far>(r.luma, m + x, e1, e2);
    __m256i out;
    if (!kWide) {
      out = _mm256_blendv_epi8(AverageOf16<kLuma, 0>(r.luma, m + x), AverageOf16<kLuma, 1>(r.luma, m + x),
                               Below(e1[0], e1[1], r.t[0]));
    } else {
      // entry = (e2 < t2 ? 1 : 0) + (e1 < t1 ? 2 : e1 < t0 ? 1 : 0)
      const __m256i entry = _mm256_add_epi16(
          _mm256_and_si256(Below(e2[0], e2[1], r.t[2]), one),
          _mm256_blendv_epi8(_mm256_and_si256(Below(e1[0], e1[1], r.t[0]), one), two, Below(e1[0], e1[1], r.t[1])));
      const __m256i a0 = AverageOf16<kLuma, 0>(r.luma, m + x), a1 = AverageOf16<kLuma, 1>(r.luma, m + x);
      const __m256i a2 = AverageOf16<kLuma, 2>(r.luma, m + x), a3 = AverageOf16<kLuma, 3>(r.luma, m + x);
      // low matters only for entries 0 and 1 and high only for 2 and 3; the last blend picks
      // between them, so a wrong candidate in the other half has no effect.
      const __m256i low = _mm256_blendv_epi8(a0, a1, _mm256_cmpeq_epi16(entry, one));
      const __m256i high = _mm256_blendv_epi8(a2, a3, _mm256_cmpeq_epi16(entry, _mm256_set1_epi16(3)));
      out = _mm256_blendv_epi8(low, high, _mm256_cmpgt_epi16(entry, one));
    }
    Store16(r.lumaOut + x, out);
  }
  // Zero on odd rows, where FilterRowBody also returns before its chroma loop. On even rows a
  // width of 100 has 50 chroma columns, 48 of them done here.
  const std::int32_t chromaBlocks = r.parity == 0 ? ((r.width + 1) / 2) & ~15 : 0;
  for (int p = 0; p < 2; ++p)
    for (std::int32_t j = 0; j < chromaBlocks; j += 16) {
      const Window& cw = r.chroma[p];
      __m256i e1[2], e2[2];
      Energies16<n, far>(cw, m + j, e1, e2);
      const __m256i out = _mm256_blendv_epi8(AverageOf16<kChroma, kWide ? 1 : 0>(cw, m + j),
                                             AverageOf16<kChroma, kWide ? 3 : 2>(cw, m + j), Below(e2[0], e2[1], r.t[3]));
      Store16(r.chromaOut[p] + j, out);
    }
  FilterRowBody<kWide>(r, blocks, chromaBlocks);
}
#endif

template <bool kWide>
void FilterRow(AcTableSet* set, std::int32_t w, std::int32_t parity) {
  const GradientRow r = RowOf<kWide>(set, w, parity);
#ifdef AC_HAVE_AVX2_KERNELS
  // Chosen at run time, so one build also runs on processors without AVX2.
  if (ac::HasAvx2()) return FilterRowAvx2<kWide>(r);
#endif
  FilterRowPortable<kWide>(r);
}

}  // namespace

std::int32_t AcGradientSmoothPrepare(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows) {
  if (config == nullptr || set == nullptr || rows == nullptr) return -1;
  // Cleared first, so that a failure further down leaves the pass unprepared and
  // AcGradientSmoothRow copies the centre row instead of filtering with half-filled rings.
  set->gradientPrepared = 0;
  set->gradientSource = AcDecodePixelKind(config->pixelKind);
  set->gradientDest = set->filterFlags == 3 ? AcDecodePixelKind(6) : set->gradientSource;
  if (set->gradientLevel < 1 || set->gradientLevel > 4 || set->gradientLuma.empty() || set->gradientChroma1.empty() ||
      set->gradientChroma2.empty() || set->gradientToYC == nullptr)
    return -1;
  const Limits& l = kLimits[set->gradientLevel];
  for (int i = 0; i < 4; ++i) set->gradientLimits[i] = l.t[i];
  set->gradientWide = l.wide;
  set->gradientRowCount = 0;
  const std::int32_t m = set->gradientMargin;
  // Loads every window row but the last, which GradientRow converts when it produces its output.
  // With an odd window the count ends even (4 for a window of 5), so the first output row has
  // parity 0 and computes its chroma before an odd row reuses it.
  for (std::int32_t i = 0; i < set->gradientWindow - 1; ++i) {
    // The first gradientPrimeSkip + 1 rows share slot 0 and the last one written stays. With a
    // skip of 4, rows 0 to 4 go to slot 0 and row 5 to slot 1. Chroma is not skipped, since two
    // input rows share one chroma row.
    const std::int32_t slot = std::max(i - set->gradientPrimeSkip, 0);
    const std::size_t cs = static_cast<std::size_t>(i >> 1);
    if (static_cast<std::size_t>(slot) >= set->gradientLuma.rows.size() || cs >= set->gradientChroma1.rows.size())
      return -1;
    set->gradientToYC(config, set->gradientSource, rows[i], set->gradientLuma.rows[slot],
                      set->gradientChroma1.rows[cs], set->gradientChroma2.rows[cs], i & 1, m, m);
    ++set->gradientRowCount;
  }
  set->gradientPrepared = 1;
  return 0;
}

namespace {

// The row's filtered values; with dest, also its pixels.
std::int32_t GradientRow(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows,
                         std::uint8_t* dest) {
  const AcKindLayout& src = set->gradientSource;
  if (!set->gradientPrepared) {
    const AcKindLayout k = AcDecodePixelKind(config->pixelKind);
    const std::uint8_t* centre = rows[set->gradientWindow >> 1];
    if (k.channels == 0 || centre == nullptr || dest == nullptr ||
        (config->bitsPerChannel != 8 && config->bitsPerChannel != 16))
      return -1;
    AcCopyCentreRow(config, k, centre, dest);
    return 0;
  }
  const std::int32_t bpp = src.channels * config->bitsPerChannel / 8;
  if (bpp == 0) return -1;
  const std::int32_t centreRow = set->gradientWindow >> 1;
  // The copy has to come before gradientFromYC, so that any byte of a four-channel pixel the
  // conversion leaves alone holds the centre row's value.
  if (dest != nullptr && src.channels == 4 && set->filterFlags == 1)
    std::memcpy(dest, rows[centreRow], static_cast<std::size_t>(config->rowBytes));
  const std::int32_t w = AcRowPixels(config, src);
  const std::int32_t m = set->gradientMargin;
  auto& luma = set->gradientLuma.rows;
  auto& ch1 = set->gradientChroma1.rows;
  auto& ch2 = set->gradientChroma2.rows;
  const std::int32_t parity = set->gradientRowCount & 1;
  // Converts the newest window row into the last ring slot, which must happen before filtering
  // because the windows are counted back from that slot.
  set->gradientToYC(config, src, rows[set->gradientWindow - 1], luma.back(), ch1.back(), ch2.back(), parity, m, m);
  if (set->gradientWide) FilterRow<true>(set, w, parity);
  else FilterRow<false>(set, w, parity);
  if (dest != nullptr)
    set->gradientFromYC(config, set->gradientDest, set->gradientLumaOut.data(), set->gradientChroma1Out.data(),
                        set->gradientChroma2Out.data(), dest);
  AcRotateRing(&luma);
  // The chroma rings turn only after the odd row, because both rows of a pair are converted into
  // the same last slot. Turning them on each row would break that pairing and the position of the
  // centre.
  if (parity == 1) {
    AcRotateRing(&ch1);
    AcRotateRing(&ch2);
  }
  ++set->gradientRowCount;
  return 0;
}

}  // namespace

std::int32_t AcGradientSmoothRow(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows,
                                 std::uint8_t* dest) {
  if (config == nullptr || set == nullptr || rows == nullptr || dest == nullptr) return -1;
  return GradientRow(config, set, rows, dest);
}

std::int32_t AcGradientSmoothValues(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows) {
  // An unprepared pass is refused here, since its fallback copies pixels to a destination and
  // there is none; the value buffers would hold nothing for this row.
  if (config == nullptr || set == nullptr || rows == nullptr || !set->gradientPrepared) return -1;
  return GradientRow(config, set, rows, nullptr);
}

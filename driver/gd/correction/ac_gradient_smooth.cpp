// Gradient smoothing pass of the noise filter: every luma sample, and every chroma sample of
// every second row, replaced by one of four 16-tap averages chosen by the gradient energies.
#include <algorithm>
#include <cstring>

#include "driver/gd/correction/ac_filters.h"
#include "driver/gd/correction/ac_int.h"

namespace {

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
  const std::uint8_t* row[9];
  Window(const std::uint8_t* const* rows, std::int32_t centre, std::int32_t reach) {
    for (const std::uint8_t*& r : row) r = nullptr;
    for (int d = -reach; d <= reach; ++d) row[d + 4] = rows[centre + d];
  }
  std::int32_t P(std::int32_t x, std::int32_t dr, std::int32_t dc) const { return row[dr + 4][x + dc]; }
};

template <int kN, int kM>
inline void Energies(const Window& w, std::int32_t x, std::int32_t* e1, std::int32_t* e2) {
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

// The luma results of a row and, on even rows, the chroma results (inlined into the portable
// and the 256-bit forms below).
template <bool kWide>
__attribute__((always_inline)) inline void FilterRowBody(AcTableSet* set, std::int32_t w, std::int32_t parity) {
  constexpr std::int32_t n = kWide ? 2 : 1, far = kWide ? 4 : 1, reach = kWide ? 4 : 1;
  const std::int32_t t0 = set->gradientLimits[0], t1 = set->gradientLimits[1], t2 = set->gradientLimits[2],
                     t3 = set->gradientLimits[3];
  const std::int32_t m = set->gradientMargin;
  auto& luma = set->gradientLuma.rows;
  const Window lw(luma.data(), static_cast<std::int32_t>(luma.size()) - 1 - (set->gradientWindow - 1) / 2, reach);
  std::int32_t* out = set->gradientLumaOut.data();
  for (std::int32_t x = 0; x < w; ++x) {
    std::int32_t e1, e2;
    Energies<n, far>(lw, m + x, &e1, &e2);
    if (!kWide) {
      out[x] = SelectTwo<kLuma, 0, 1>(lw, m + x, e1 < t0);
    } else {
      const std::int32_t entry = (e2 < t2 ? 1 : 0) + (e1 < t1 ? 2 : e1 < t0 ? 1 : 0);
      out[x] = SelectFour<kLuma>(lw, m + x, entry);
    }
  }
  if (parity != 0) return;
  auto& ch1 = set->gradientChroma1.rows;
  auto& ch2 = set->gradientChroma2.rows;
  const std::int32_t centre = static_cast<std::int32_t>(ch1.size()) - 1 - (set->gradientChromaRows - 1) / 2;
  const Window planes[2] = {Window(ch1.data(), centre, reach), Window(ch2.data(), centre, reach)};
  std::int32_t* outs[2] = {set->gradientChroma1Out.data(), set->gradientChroma2Out.data()};
  for (int p = 0; p < 2; ++p) {
    const Window& cw = planes[p];
    std::int32_t* o = outs[p];
    for (std::int32_t j = 0; j < (w + 1) / 2; ++j) {
      std::int32_t e1, e2;
      Energies<n, far>(cw, m + j, &e1, &e2);
      // Entry (e2 < t3 ? 2 : 0) + (wide ? 1 : 0).
      o[j] = SelectTwo<kChroma, kWide ? 1 : 0, 2>(cw, m + j, e2 < t3);
    }
  }
}

template <bool kWide>
void FilterRowPortable(AcTableSet* set, std::int32_t w, std::int32_t parity) {
  FilterRowBody<kWide>(set, w, parity);
}
#ifdef AC_HAVE_AVX2_KERNELS
template <bool kWide>
__attribute__((target("avx2"))) void FilterRowAvx2(AcTableSet* set, std::int32_t w, std::int32_t parity) {
  FilterRowBody<kWide>(set, w, parity);
}
#endif

template <bool kWide>
void FilterRow(AcTableSet* set, std::int32_t w, std::int32_t parity) {
#ifdef AC_HAVE_AVX2_KERNELS
  if (ac::HasAvx2()) return FilterRowAvx2<kWide>(set, w, parity);
#endif
  FilterRowPortable<kWide>(set, w, parity);
}

}  // namespace

std::int32_t AcGradientSmoothPrepare(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows) {
  if (config == nullptr || set == nullptr || rows == nullptr) return -1;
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
  for (std::int32_t i = 0; i < set->gradientWindow - 1; ++i) {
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

std::int32_t AcGradientSmoothRow(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows,
                                 std::uint8_t* dest) {
  if (config == nullptr || set == nullptr || rows == nullptr || dest == nullptr) return -1;
  const AcKindLayout& src = set->gradientSource;
  if (!set->gradientPrepared) {
    const AcKindLayout k = AcDecodePixelKind(config->pixelKind);
    const std::uint8_t* centre = rows[set->gradientWindow >> 1];
    if (k.channels == 0 || centre == nullptr || (config->bitsPerChannel != 8 && config->bitsPerChannel != 16))
      return -1;
    AcCopyCentreRow(config, k, centre, dest);
    return 0;
  }
  const std::int32_t bpp = src.channels * config->bitsPerChannel / 8;
  if (bpp == 0) return -1;
  const std::int32_t centreRow = set->gradientWindow >> 1;
  if (src.channels == 4 && set->filterFlags == 1)
    std::memcpy(dest, rows[centreRow], static_cast<std::size_t>(config->rowBytes));
  const std::int32_t w = AcRowPixels(config, src);
  const std::int32_t m = set->gradientMargin;
  auto& luma = set->gradientLuma.rows;
  auto& ch1 = set->gradientChroma1.rows;
  auto& ch2 = set->gradientChroma2.rows;
  const std::int32_t parity = set->gradientRowCount & 1;
  set->gradientToYC(config, src, rows[set->gradientWindow - 1], luma.back(), ch1.back(), ch2.back(), parity, m, m);
  if (set->gradientWide) FilterRow<true>(set, w, parity);
  else FilterRow<false>(set, w, parity);
  set->gradientFromYC(config, set->gradientDest, set->gradientLumaOut.data(), set->gradientChroma1Out.data(),
                      set->gradientChroma2Out.data(), dest);
  AcRotateRing(&luma);
  if (parity == 1) {
    AcRotateRing(&ch1);
    AcRotateRing(&ch2);
  }
  ++set->gradientRowCount;
  return 0;
}

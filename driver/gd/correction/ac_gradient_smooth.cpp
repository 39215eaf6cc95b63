// Gradient smoothing pass of the noise filter: every luma sample, and every chroma sample of
// every second row, replaced by one of four 16-tap averages chosen by the gradient energies.
#include <algorithm>
#include <cstring>

#include "driver/gd/correction/ac_filters.h"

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

// A window of rows around a centre row: P(dr, dc) = rows[centre + dr][column + dc].
struct Window {
  const std::uint8_t* const* rows;
  std::int32_t centre;
  std::int32_t P(std::int32_t x, std::int32_t dr, std::int32_t dc) const { return rows[centre + dr][x + dc]; }
};

void Energies(const Window& w, std::int32_t x, std::int32_t n, std::int32_t m, std::int32_t* e1, std::int32_t* e2) {
  const std::int32_t lc = w.P(x, -n, -m) + w.P(x, 0, -m) + w.P(x, n, -m);
  const std::int32_t rc = w.P(x, -n, m) + w.P(x, 0, m) + w.P(x, n, m);
  const std::int32_t cc = w.P(x, -m, 0) + w.P(x, 0, 0) + w.P(x, m, 0);
  const std::int32_t tr = w.P(x, -m, -n) + w.P(x, -m, 0) + w.P(x, -m, n);
  const std::int32_t br = w.P(x, m, -n) + w.P(x, m, 0) + w.P(x, m, n);
  const std::int32_t cr = w.P(x, 0, -m) + w.P(x, 0, 0) + w.P(x, 0, m);
  *e1 = (lc - rc) * (lc - rc) + (tr - br) * (tr - br);
  *e2 = (lc - cc) * (lc - cc) + (rc - cc) * (rc - cc) + (tr - cr) * (tr - cr) + (br - cr) * (br - cr);
}

std::int32_t Average(const Window& w, std::int32_t x, const Taps& taps) {
  std::int32_t sum = 0;
  for (const Tap& t : taps) sum += w.P(x, t.dr, t.dc);
  return (sum + 8) >> 4;
}

void CopyCentre(const AcWorkConfig* config, const AcKindLayout& k, const std::uint8_t* centre, std::uint8_t* dest) {
  const std::int32_t n = AcRowPixels(config, k);
  const std::int32_t bytes = config->bitsPerChannel == 16 ? 2 : 1;
  const std::int32_t bpp = k.channels * bytes;
  for (std::int32_t x = 0; x < n; ++x)
    for (std::int32_t off : {k.r, k.g, k.b})
      std::memcpy(dest + static_cast<std::size_t>(x) * bpp + off * bytes,
                  centre + static_cast<std::size_t>(x) * bpp + off * bytes, static_cast<std::size_t>(bytes));
}

void Rotate(std::vector<std::uint8_t*>& ring) {
  if (!ring.empty()) std::rotate(ring.begin(), ring.begin() + 1, ring.end());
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
    CopyCentre(config, k, centre, dest);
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
  const std::int32_t wide = set->gradientWide;
  const std::int32_t n = wide ? 2 : 1, far = wide ? 4 : 1;
  const std::int32_t* t = set->gradientLimits;
  const Window lw{reinterpret_cast<const std::uint8_t* const*>(luma.data()),
                  static_cast<std::int32_t>(luma.size()) - 1 - (set->gradientWindow - 1) / 2};
  for (std::int32_t x = 0; x < w; ++x) {
    std::int32_t e1, e2;
    Energies(lw, m + x, n, far, &e1, &e2);
    std::int32_t entry;
    if (!wide) entry = e1 < t[0] ? 1 : 0;
    else entry = (e2 < t[2] ? 1 : 0) + (e1 < t[1] ? 2 : e1 < t[0] ? 1 : 0);
    set->gradientLumaOut[x] = Average(lw, m + x, kLuma[entry]);
  }
  if (parity == 0) {
    const std::int32_t centre = static_cast<std::int32_t>(ch1.size()) - 1 - (set->gradientChromaRows - 1) / 2;
    const Window planes[2] = {{reinterpret_cast<const std::uint8_t* const*>(ch1.data()), centre},
                              {reinterpret_cast<const std::uint8_t* const*>(ch2.data()), centre}};
    std::vector<std::int32_t>* outs[2] = {&set->gradientChroma1Out, &set->gradientChroma2Out};
    for (int p = 0; p < 2; ++p)
      for (std::int32_t j = 0; j < (w + 1) / 2; ++j) {
        std::int32_t e1, e2;
        Energies(planes[p], m + j, n, far, &e1, &e2);
        const std::int32_t entry = (e2 < t[3] ? 2 : 0) + wide;
        (*outs[p])[j] = Average(planes[p], m + j, kChroma[entry]);
      }
  }
  set->gradientFromYC(config, set->gradientDest, set->gradientLumaOut.data(), set->gradientChroma1Out.data(),
                      set->gradientChroma2Out.data(), dest);
  Rotate(luma);
  if (parity == 1) {
    Rotate(ch1);
    Rotate(ch2);
  }
  ++set->gradientRowCount;
  return 0;
}

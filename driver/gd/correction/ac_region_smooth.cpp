// Region smoothing pass of the noise filter: inside a fixed ellipsoid of light warm colours,
// edge-aware blending of the luma (a sigma filter in flat surroundings) and smoothing of the
// chroma on every second row; elsewhere the row passes unchanged.
#include <algorithm>
#include <cstring>

#include "driver/gd/correction/ac_filters.h"

namespace {

struct Tap {
  std::int8_t dr, dc;
};
constexpr Tap kSigmaTaps[5][16] = {
    {{-2, -2}, {-2, 0}, {-2, 2}, {-1, -1}, {-1, 0}, {-1, 1}, {0, -2}, {0, -1}, {0, 1}, {0, 2}, {1, -1}, {1, 0},
     {1, 1}, {2, -2}, {2, 0}, {2, 2}},
    {{-4, 0}, {-2, -2}, {-2, 0}, {-2, 2}, {-1, -1}, {-1, 1}, {0, -4}, {0, -2}, {0, 2}, {0, 4}, {1, -1}, {1, 1},
     {2, -2}, {2, 0}, {2, 2}, {4, 0}},
    {{-6, 0}, {-4, -4}, {-4, 4}, {-3, 0}, {-2, -2}, {-2, 2}, {0, -6}, {0, -3}, {0, 3}, {0, 6}, {2, -2}, {2, 2},
     {3, 0}, {4, -4}, {4, 4}, {6, 0}},
    {{-10, 0}, {-6, 0}, {-4, -4}, {-4, 4}, {-7, -7}, {-7, 7}, {0, -10}, {0, -6}, {0, 6}, {0, 10}, {7, -7}, {7, 7},
     {4, -4}, {4, 4}, {6, 0}, {10, 0}},
    {{-10, 0}, {-6, 0}, {-5, -9}, {-5, 9}, {-2, -4}, {-2, 4}, {0, -20}, {0, -14}, {0, 14}, {0, 20}, {2, -4}, {2, 4},
     {5, -9}, {5, 9}, {6, 0}, {10, 0}},
};
constexpr std::int32_t kEdgeShift[8] = {0, 3, 7, 7, 7, 7, 4, 2};

}  // namespace

std::int32_t AcRegionSmoothPrepare(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows) {
  if (config == nullptr || set == nullptr || rows == nullptr) return -1;
  set->regionPrepared = 0;
  set->regionSource = AcDecodePixelKind(set->filterFlags == 3 ? 6 : config->pixelKind);
  set->regionDest = AcDecodePixelKind(config->pixelKind);
  if (set->regionLuma.empty() || set->regionChroma1.empty() || set->regionChroma2.empty() ||
      set->regionToYC == nullptr || set->regionLumaOut.empty())
    return -1;
  set->regionRowCount = 0;
  for (std::int32_t i = 0; i <= set->regionWindow - 2; ++i) {
    const std::size_t cs = static_cast<std::size_t>(i >> 1);
    if (static_cast<std::size_t>(i) >= set->regionLuma.rows.size() || cs >= set->regionChroma1.rows.size()) return -1;
    set->regionToYC(config, set->regionSource, rows[i], set->regionLuma.rows[i], set->regionChroma1.rows[cs],
                    set->regionChroma2.rows[cs], set->regionRowCount & 1, set->regionLumaMargin,
                    set->regionChromaMargin);
    ++set->regionRowCount;
  }
  set->regionPrepared = 1;
  return 0;
}

std::int32_t AcRegionSmoothRow(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows,
                               std::uint8_t* dest) {
  if (config == nullptr || set == nullptr || rows == nullptr || dest == nullptr) return -1;
  const std::int32_t lr = set->regionLumaCentre;
  if (!set->regionPrepared) {
    const AcKindLayout k = AcDecodePixelKind(config->pixelKind);
    if (lr == 0 || rows[lr] == nullptr || k.channels == 0 ||
        (config->bitsPerChannel != 8 && config->bitsPerChannel != 16))
      return -1;
    AcCopyCentreRow(config, k, rows[lr], dest);
    return 0;
  }
  const AcKindLayout& src = set->regionSource;
  const std::int32_t bpp = src.channels * config->bitsPerChannel / 8;
  if (bpp == 0 || set->regionLevel < 1 || set->regionLevel > 5) return -1;
  if (set->regionDest.channels == 4) std::memcpy(dest, rows[lr], static_cast<std::size_t>(config->rowBytes));
  const std::int32_t w = AcRowPixels(config, src);
  const std::int32_t lc = set->regionLumaMargin, cr = set->regionChromaCentre, cc = set->regionChromaMargin;
  auto& luma = set->regionLuma.rows;
  auto& ch1 = set->regionChroma1.rows;
  auto& ch2 = set->regionChroma2.rows;
  const std::int32_t parity = set->regionRowCount & 1;
  set->regionToYC(config, src, rows[2 * lr], luma[static_cast<std::size_t>(2 * lr)],
                  ch1[static_cast<std::size_t>(2 * cr)], ch2[static_cast<std::size_t>(2 * cr)], parity, lc, cc);
  // Row pointers of the luma window (dr = -lr .. lr) with the margin applied, taken once per row.
  const std::uint8_t* window[21] = {};
  for (std::int32_t d = -lr; d <= lr && d <= 10; ++d) window[d + 10] = luma[static_cast<std::size_t>(lr + d)] + lc;
  auto P = [&](std::int32_t x, std::int32_t dr, std::int32_t dc) -> std::int32_t { return window[dr + 10][x + dc]; };
  const Tap* taps = kSigmaTaps[set->regionLevel - 1];
  const std::int32_t h = cr >> 1, k = cc >> 1;
  const std::int32_t upperStep = set->regionUpper, lowerStep = set->regionLower;
  std::int32_t* lumaOut = set->regionLumaOut.data();
  std::int32_t* chroma1Out = set->regionChroma1Out.data();
  std::int32_t* chroma2Out = set->regionChroma2Out.data();
  const std::uint8_t* centre = window[10];
  const std::uint8_t* centre1 = ch1[cr] + cc;
  const std::uint8_t* centre2 = ch2[cr] + cc;
  // First every column as outside the region (unchanged), and the list of the columns inside
  // it; the filters then run on the listed columns only.
  const std::uint8_t* tapAt[16];
  for (int t = 0; t < 16; ++t) tapAt[t] = window[taps[t].dr + 10] + taps[t].dc;
  std::int32_t* inside = set->regionInside.data();
  std::int32_t count = 0;
  for (std::int32_t x = 0; x < w; ++x) {
    const std::int32_t y = centre[x];
    const std::int32_t c1 = centre1[x >> 1], c2 = centre2[x >> 1];
    const std::int32_t q = 16 * (100 * (c2 - 224) * c2 + (y - 420) * y) + (1276 * c1 - 375000) * c1 + 47338500;
    lumaOut[x] = y;
    inside[count] = x;
    count += q < 0 ? 1 : 0;
  }
  if (parity == 0)
    for (std::int32_t k = 0; k < (w + 1) / 2; ++k) {
      chroma1Out[k] = centre1[k];
      chroma2Out[k] = centre2[k];
    }
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t x = inside[i];
    const std::int32_t y = P(x, 0, 0);
    const std::int32_t j = cc + (x >> 1);
    std::int32_t out;
    const std::int32_t gx = P(x, -1, -1) + 2 * P(x, 0, -1) + P(x, 1, -1) - P(x, -1, 1) - 2 * P(x, 0, 1) - P(x, 1, 1);
    const std::int32_t gy = P(x, -1, -1) + 2 * P(x, -1, 0) + P(x, -1, 1) - P(x, 1, -1) - 2 * P(x, 1, 0) - P(x, 1, 1);
    const std::int32_t g = gx * gx + gy * gy;
    const std::int32_t s = kEdgeShift[y >> 5];
    const std::int32_t b = 256 << s;
    if (g > b) {
      const std::int32_t wgt = (std::min(g - b, b) * 16) >> (s + 8);
      const std::int32_t s8 = P(x, -1, -1) + P(x, -1, 0) + P(x, -1, 1) + P(x, 0, -1) + P(x, 0, 1) + P(x, 1, -1) +
                              P(x, 1, 0) + P(x, 1, 1);
      out = (wgt * y + ((s8 * (16 - wgt)) >> 3)) >> 4;
    } else {
      const std::int32_t upper = y + upperStep < 255 ? y + upperStep : 256;
      const std::int32_t lower = y - lowerStep < 0 ? 0 : y - lowerStep;
      std::int32_t sum = 16 * y;   // each tap inside (lower, upper) replaces one y by itself
      for (int t = 0; t < 16; ++t) {
        const std::int32_t p = tapAt[t][x];
        sum += (p - y) * ((lower < p) & (p < upper));
      }
      out = sum >> 4;
    }
    lumaOut[x] = out;
    if (parity == 0 && (x & 1) == 0) {
      auto smooth = [&](const std::vector<std::uint8_t*>& c) {
        auto C = [&](std::int32_t dr, std::int32_t dc) -> std::int32_t { return c[cr + dr][j + dc]; };
        return (8 * C(0, 0) + C(-cr, 0) + C(cr, 0) + C(0, -cc) + C(0, cc) + C(-h, -k) + C(-h, k) + C(h, -k) +
                C(h, k) + 8) >> 4;
      };
      chroma1Out[x >> 1] = smooth(ch1);
      chroma2Out[x >> 1] = smooth(ch2);
    }
  }
  set->regionFromYC(config, set->regionDest, set->regionLumaOut.data(), set->regionChroma1Out.data(),
                    set->regionChroma2Out.data(), dest);
  AcRotateRing(&luma);
  if (parity == 1) {
    AcRotateRing(&ch1);
    AcRotateRing(&ch2);
  }
  ++set->regionRowCount;
  return 0;
}

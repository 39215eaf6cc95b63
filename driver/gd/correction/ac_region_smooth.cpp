// Region smoothing pass of the noise filter: inside a fixed ellipsoid of light warm colours,
// edge-aware blending of the luma (a sigma filter in flat surroundings) and smoothing of the
// chroma on every second row; elsewhere the row passes unchanged.
#include <algorithm>
#include <cstring>

#include "driver/gd/correction/ac_filters.h"
#include "driver/gd/correction/ac_int.h"

#ifdef AC_HAVE_AVX2_KERNELS
#include <immintrin.h>
#endif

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

// What one row of the region pass reads and writes: the luma window's rows (index dr + 10, the
// margin applied), the sigma taps' rows with their column offsets, the chroma rows of the
// smoothing (centre, -cr, +cr, -h, +h; margin applied) for both planes, and the outputs.
struct RegionRow {
  const std::uint8_t* window[21];
  const std::uint8_t* tapAt[16];
  const std::uint8_t* chroma[2][5];
  std::int32_t cc, k, upperStep, lowerStep, width, parity;
  std::int32_t* lumaOut;
  std::int32_t* chromaOut[2];
  std::int32_t* inside;
};

// Whether a pixel's luma and chroma lie inside the colour region (an ellipsoid of light warm
// colours).
inline bool Inside(std::int32_t y, std::int32_t c1, std::int32_t c2) {
  return 16 * (100 * (c2 - 224) * c2 + (y - 420) * y) + (1276 * c1 - 375000) * c1 + 47338500 < 0;
}

// The filtered luma of a column inside the region: blended towards its 8 neighbours across an
// edge, a sigma filter of the level's 16 taps elsewhere.
inline std::int32_t LumaAt(const RegionRow& r, std::int32_t x) {
  auto P = [&](std::int32_t dr, std::int32_t dc) -> std::int32_t { return r.window[dr + 10][x + dc]; };
  const std::int32_t y = P(0, 0);
  const std::int32_t gx = P(-1, -1) + 2 * P(0, -1) + P(1, -1) - P(-1, 1) - 2 * P(0, 1) - P(1, 1);
  const std::int32_t gy = P(-1, -1) + 2 * P(-1, 0) + P(-1, 1) - P(1, -1) - 2 * P(1, 0) - P(1, 1);
  const std::int32_t g = gx * gx + gy * gy;
  const std::int32_t s = kEdgeShift[y >> 5];
  const std::int32_t b = 256 << s;
  if (g > b) {
    const std::int32_t wgt = (std::min(g - b, b) * 16) >> (s + 8);
    const std::int32_t s8 =
        P(-1, -1) + P(-1, 0) + P(-1, 1) + P(0, -1) + P(0, 1) + P(1, -1) + P(1, 0) + P(1, 1);
    return (wgt * y + ((s8 * (16 - wgt)) >> 3)) >> 4;
  }
  const std::int32_t upper = y + r.upperStep < 255 ? y + r.upperStep : 256;
  const std::int32_t lower = y - r.lowerStep < 0 ? 0 : y - r.lowerStep;
  std::int32_t sum = 16 * y;   // each tap inside (lower, upper) replaces one y by itself
  for (int t = 0; t < 16; ++t) {
    const std::int32_t p = r.tapAt[t][x];
    sum += (p - y) * ((lower < p) & (p < upper));
  }
  return sum >> 4;
}

// The smoothed chroma sample j of plane p (of a column inside the region, on an even row).
inline std::int32_t ChromaAt(const RegionRow& r, int p, std::int32_t j) {
  const std::uint8_t* const* c = r.chroma[p];
  const std::int32_t cc = r.cc, k = r.k;
  return (8 * c[0][j] + c[1][j] + c[2][j] + c[0][j - cc] + c[0][j + cc] + c[3][j - k] + c[3][j + k] + c[4][j - k] +
          c[4][j + k] + 8) >> 4;
}

// The row a column at a time: first every column as outside the region (unchanged), and the
// list of the columns inside it; the filters then run on the listed columns only.
void FilterRegionRowPortable(const RegionRow& r) {
  const std::int32_t w = r.width;
  const std::uint8_t* centre = r.window[10];
  const std::uint8_t* centre1 = r.chroma[0][0];
  const std::uint8_t* centre2 = r.chroma[1][0];
  std::int32_t* inside = r.inside;
  std::int32_t count = 0;
  for (std::int32_t x = 0; x < w; ++x) {
    const std::int32_t y = centre[x];
    r.lumaOut[x] = y;
    inside[count] = x;
    count += Inside(y, centre1[x >> 1], centre2[x >> 1]) ? 1 : 0;
  }
  if (r.parity == 0)
    for (std::int32_t j = 0; j < (w + 1) / 2; ++j) {
      r.chromaOut[0][j] = centre1[j];
      r.chromaOut[1][j] = centre2[j];
    }
  for (std::int32_t i = 0; i < count; ++i) {
    const std::int32_t x = inside[i];
    r.lumaOut[x] = LumaAt(r, x);
    if (r.parity == 0 && (x & 1) == 0) {
      r.chromaOut[0][x >> 1] = ChromaAt(r, 0, x >> 1);
      r.chromaOut[1][x >> 1] = ChromaAt(r, 1, x >> 1);
    }
  }
}

#ifdef AC_HAVE_AVX2_KERNELS
// The same row eight columns at a time in 32-bit lanes: every lane computes the region test,
// both luma filters and the chroma smoothing, and the results are selected by the tests (the
// integer operations of the column-at-a-time form, so the same bits). A block of eight columns
// outside the region is passed on after its test. The last columns (fewer than eight) are done
// a column at a time.
__attribute__((target("avx2"))) inline __m256i Load8x32(const std::uint8_t* p) {
  return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}
__attribute__((target("avx2"))) inline __m256i Load4Doubled(const std::uint8_t* p) {
  std::int32_t v;
  std::memcpy(&v, p, 4);
  return _mm256_permutevar8x32_epi32(_mm256_cvtepu8_epi32(_mm_cvtsi32_si128(v)),
                                     _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3));
}

__attribute__((target("avx2"))) void FilterRegionRowAvx2(const RegionRow& r) {
  const std::int32_t w = r.width, blocks = w & ~7;
  const std::uint8_t* centre = r.window[10];
  const std::uint8_t* centre1 = r.chroma[0][0];
  const std::uint8_t* centre2 = r.chroma[1][0];
  const std::uint8_t* above = r.window[9];
  const std::uint8_t* below = r.window[11];
  const __m256i zero = _mm256_setzero_si256();
  const __m256i shifts = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(kEdgeShift));
  const __m256i upperStep = _mm256_set1_epi32(r.upperStep), lowerStep = _mm256_set1_epi32(r.lowerStep);
  const __m256i c16 = _mm256_set1_epi32(16), c254 = _mm256_set1_epi32(254), c256 = _mm256_set1_epi32(256);
  std::int32_t* inside = r.inside;
  for (std::int32_t x = 0; x < blocks; x += 8) {
    const __m256i y = Load8x32(centre + x);
    const __m256i c1 = Load4Doubled(centre1 + (x >> 1)), c2 = Load4Doubled(centre2 + (x >> 1));
    // 16 * (100 * (c2 - 224) * c2 + (y - 420) * y) + (1276 * c1 - 375000) * c1 + 47338500 < 0
    const __m256i qa = _mm256_mullo_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(100), _mm256_sub_epi32(c2, _mm256_set1_epi32(224))), c2);
    const __m256i qb = _mm256_mullo_epi32(_mm256_sub_epi32(y, _mm256_set1_epi32(420)), y);
    const __m256i qc = _mm256_mullo_epi32(
        _mm256_sub_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(1276), c1), _mm256_set1_epi32(375000)), c1);
    const __m256i q = _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(_mm256_add_epi32(qa, qb), 4), qc),
                                       _mm256_set1_epi32(47338500));
    const __m256i in = _mm256_cmpgt_epi32(zero, q);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(inside + x), in);
    if (_mm256_testz_si256(in, in)) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.lumaOut + x), y);
      continue;
    }
    // Across an edge: the weight of the centre from the Sobel energy.
    const __m256i nw = Load8x32(above + x - 1), n = Load8x32(above + x), ne = Load8x32(above + x + 1);
    const __m256i wv = Load8x32(centre + x - 1), e = Load8x32(centre + x + 1);
    const __m256i sw = Load8x32(below + x - 1), s = Load8x32(below + x), se = Load8x32(below + x + 1);
    const __m256i gx = _mm256_sub_epi32(_mm256_add_epi32(_mm256_add_epi32(nw, sw), _mm256_slli_epi32(wv, 1)),
                                        _mm256_add_epi32(_mm256_add_epi32(ne, se), _mm256_slli_epi32(e, 1)));
    const __m256i gy = _mm256_sub_epi32(_mm256_add_epi32(_mm256_add_epi32(nw, ne), _mm256_slli_epi32(n, 1)),
                                        _mm256_add_epi32(_mm256_add_epi32(sw, se), _mm256_slli_epi32(s, 1)));
    // gx * gx + gy * gy with both in one lane's 16-bit halves (|gx|, |gy| <= 1020).
    const __m256i gxy = _mm256_blend_epi16(gx, _mm256_slli_epi32(gy, 16), 0xAA);
    const __m256i g = _mm256_madd_epi16(gxy, gxy);
    const __m256i sh = _mm256_permutevar8x32_epi32(shifts, _mm256_srli_epi32(y, 5));
    const __m256i b = _mm256_sllv_epi32(c256, sh);
    const __m256i edge = _mm256_cmpgt_epi32(g, b);
    // (min(g - b, b) * 16) >> (s + 8), the same as min(g - b, b) >> (s + 4) for g > b.
    const __m256i wgt = _mm256_srlv_epi32(_mm256_min_epi32(_mm256_sub_epi32(g, b), b),
                                          _mm256_add_epi32(sh, _mm256_set1_epi32(4)));
    const __m256i s8 = _mm256_add_epi32(_mm256_add_epi32(_mm256_add_epi32(nw, n), _mm256_add_epi32(ne, wv)),
                                        _mm256_add_epi32(_mm256_add_epi32(e, sw), _mm256_add_epi32(s, se)));
    const __m256i blended = _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(wgt, y), _mm256_srli_epi32(_mm256_mullo_epi32(s8, _mm256_sub_epi32(c16, wgt)), 3)),
        4);
    // Elsewhere the sigma filter.
    const __m256i up = _mm256_add_epi32(y, upperStep);
    const __m256i upper = _mm256_blendv_epi8(up, c256, _mm256_cmpgt_epi32(up, c254));
    const __m256i lower = _mm256_max_epi32(_mm256_sub_epi32(y, lowerStep), zero);
    __m256i sum = _mm256_slli_epi32(y, 4);
    for (int t = 0; t < 16; ++t) {
      const __m256i p = Load8x32(r.tapAt[t] + x);
      const __m256i take = _mm256_and_si256(_mm256_cmpgt_epi32(p, lower), _mm256_cmpgt_epi32(upper, p));
      sum = _mm256_add_epi32(sum, _mm256_and_si256(_mm256_sub_epi32(p, y), take));
    }
    const __m256i sigma = _mm256_srli_epi32(sum, 4);
    const __m256i out = _mm256_blendv_epi8(y, _mm256_blendv_epi8(sigma, blended, edge), in);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.lumaOut + x), out);
  }
  for (std::int32_t x = blocks; x < w; ++x) {
    const bool in = Inside(centre[x], centre1[x >> 1], centre2[x >> 1]);
    inside[x] = in ? -1 : 0;
    r.lumaOut[x] = in ? LumaAt(r, x) : centre[x];
  }
  if (r.parity != 0) return;
  // The chroma sample j belongs to column 2j: eight samples take the even columns' tests.
  const std::int32_t half = (w + 1) / 2, chromaBlocks = half & ~7;
  const __m256i evens = _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7);
  for (std::int32_t j = 0; j < chromaBlocks; j += 8) {
    const __m256i lo = _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(inside + 2 * j)), evens);
    const __m256i hi =
        _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(inside + 2 * j + 8)), evens);
    const __m256i in = _mm256_permute2x128_si256(lo, hi, 0x20);
    for (int p = 0; p < 2; ++p) {
      const std::uint8_t* const* c = r.chroma[p];
      const __m256i centreC = Load8x32(c[0] + j);
      if (_mm256_testz_si256(in, in)) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.chromaOut[p] + j), centreC);
        continue;
      }
      __m256i sum = _mm256_add_epi32(_mm256_slli_epi32(centreC, 3), _mm256_set1_epi32(8));
      sum = _mm256_add_epi32(sum, _mm256_add_epi32(Load8x32(c[1] + j), Load8x32(c[2] + j)));
      sum = _mm256_add_epi32(sum, _mm256_add_epi32(Load8x32(c[0] + j - r.cc), Load8x32(c[0] + j + r.cc)));
      sum = _mm256_add_epi32(sum, _mm256_add_epi32(Load8x32(c[3] + j - r.k), Load8x32(c[3] + j + r.k)));
      sum = _mm256_add_epi32(sum, _mm256_add_epi32(Load8x32(c[4] + j - r.k), Load8x32(c[4] + j + r.k)));
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(r.chromaOut[p] + j),
                          _mm256_blendv_epi8(centreC, _mm256_srli_epi32(sum, 4), in));
    }
  }
  for (std::int32_t j = chromaBlocks; j < half; ++j)
    for (int p = 0; p < 2; ++p) r.chromaOut[p][j] = inside[2 * j] ? ChromaAt(r, p, j) : r.chroma[p][0][j];
}
#endif

void FilterRegionRow(const RegionRow& r) {
#ifdef AC_HAVE_AVX2_KERNELS
  if (ac::HasAvx2()) return FilterRegionRowAvx2(r);
#endif
  FilterRegionRowPortable(r);
}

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

namespace {

// The row; fromGradient: its newest input row is the gradient pass's output values.
std::int32_t SmoothRegionRow(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows, std::uint8_t* dest,
                       bool fromGradient) {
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
  if (fromGradient)
    AcValuesToLumaChroma(config, src, set->gradientLumaOut.data(), set->gradientChroma1Out.data(),
                         set->gradientChroma2Out.data(), luma[static_cast<std::size_t>(2 * lr)],
                         ch1[static_cast<std::size_t>(2 * cr)], ch2[static_cast<std::size_t>(2 * cr)], parity, lc, cc);
  else
    set->regionToYC(config, src, rows[2 * lr], luma[static_cast<std::size_t>(2 * lr)],
                    ch1[static_cast<std::size_t>(2 * cr)], ch2[static_cast<std::size_t>(2 * cr)], parity, lc, cc);
  // Row pointers of the luma window (dr = -lr .. lr) with the margin applied, taken once per row.
  RegionRow r{};
  for (std::int32_t d = -lr; d <= lr && d <= 10; ++d) r.window[d + 10] = luma[static_cast<std::size_t>(lr + d)] + lc;
  const Tap* taps = kSigmaTaps[set->regionLevel - 1];
  for (int t = 0; t < 16; ++t) r.tapAt[t] = r.window[taps[t].dr + 10] + taps[t].dc;
  // The chroma rows read by the smoothing: the centre, cr rows above and below, h = cr / 2 rows
  // above and below; columns at 0, +-cc and +-k = cc / 2 from the centre.
  const std::int32_t h = cr >> 1;
  const std::int32_t rowAt[5] = {cr, 0, 2 * cr, cr - h, cr + h};
  for (int i = 0; i < 5; ++i) {
    r.chroma[0][i] = ch1[static_cast<std::size_t>(rowAt[i])] + cc;
    r.chroma[1][i] = ch2[static_cast<std::size_t>(rowAt[i])] + cc;
  }
  r.cc = cc, r.k = cc >> 1;
  r.upperStep = set->regionUpper, r.lowerStep = set->regionLower;
  r.width = w, r.parity = parity;
  r.lumaOut = set->regionLumaOut.data();
  r.chromaOut[0] = set->regionChroma1Out.data();
  r.chromaOut[1] = set->regionChroma2Out.data();
  r.inside = set->regionInside.data();
  FilterRegionRow(r);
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

}  // namespace

std::int32_t AcRegionSmoothRow(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows,
                               std::uint8_t* dest) {
  if (config == nullptr || set == nullptr || rows == nullptr || dest == nullptr) return -1;
  return SmoothRegionRow(config, set, rows, dest, false);
}

std::int32_t AcRegionSmoothRowFromGradient(const AcWorkConfig* config, AcTableSet* set,
                                           const std::uint8_t* const* rows, std::uint8_t* dest) {
  if (config == nullptr || set == nullptr || rows == nullptr || dest == nullptr || !set->regionPrepared) return -1;
  return SmoothRegionRow(config, set, rows, dest, true);
}

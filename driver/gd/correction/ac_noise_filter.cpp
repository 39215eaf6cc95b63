// The noise filter's dispatcher, its combined mode and the luma/chroma converters.
#include <algorithm>
#include <cstring>

#include "driver/gd/correction/ac_filters.h"
#include "driver/gd/correction/ac_int.h"

std::int32_t AcRowPixels(const AcWorkConfig* config, const AcKindLayout& kind) {
  const std::int32_t bpp = kind.channels * config->bitsPerChannel / 8;
  std::int32_t n = config->fullWidth;
  if (bpp > 0 && config->rowBytes / bpp < n) n = config->rowBytes / bpp;
  return n < 0 ? 0 : n;
}

void AcCopyCentreRow(const AcWorkConfig* config, const AcKindLayout& k, const std::uint8_t* centre, std::uint8_t* dest) {
  const std::int32_t n = AcRowPixels(config, k);
  const std::int32_t bytes = config->bitsPerChannel == 16 ? 2 : 1;
  const std::int32_t bpp = k.channels * bytes;
  for (std::int32_t x = 0; x < n; ++x)
    for (std::int32_t off : {k.r, k.g, k.b})
      std::memcpy(dest + static_cast<std::size_t>(x) * bpp + off * bytes,
                  centre + static_cast<std::size_t>(x) * bpp + off * bytes, static_cast<std::size_t>(bytes));
}

void AcRotateRing(std::vector<std::uint8_t*>* ring) {
  if (!ring->empty()) std::rotate(ring->begin(), ring->begin() + 1, ring->end());
}

namespace {

void RepeatEdges(std::uint8_t* row, std::int32_t margin, std::int32_t n) {
  if (n <= 0) return;
  for (std::int32_t i = 0; i < margin; ++i) {
    row[i] = row[margin];
    row[margin + n + i] = row[margin + n - 1];
  }
}

// Luma and chroma of one row; kind 6 rows hold Y, C2, C1.
template <bool kKind6Only>
void ToLumaChroma(const AcWorkConfig* config, const AcKindLayout& kind, const std::uint8_t* source,
                  std::uint8_t* luma, std::uint8_t* c1, std::uint8_t* c2, std::int32_t parity, std::int32_t my,
                  std::int32_t mc, bool kind6) {
  const std::int32_t n = AcRowPixels(config, kind);
  const std::int32_t bpp = kind.channels * config->bitsPerChannel / 8;
  if (!kKind6Only || kind6) {
    std::int32_t held1 = 0, held2 = 0;
    for (std::int32_t x = 0; x < n; ++x) {
      const std::uint8_t* p = source + static_cast<std::size_t>(x) * bpp;
      std::int32_t y, v1, v2;
      if (kind6) {
        y = p[0];
        v2 = p[1];
        v1 = p[2];
      } else {
        const std::int32_t r = p[kind.r], g = p[kind.g], b = p[kind.b];
        y = (76 * g + 38 * r + 14 * b + 64) >> 7;
        v1 = (r - y + 255) >> 1;
        v2 = (b - y + 255) >> 1;
      }
      luma[my + x] = static_cast<std::uint8_t>(y);
      if ((x & 1) == 0) {
        held1 = v1, held2 = v2;
        if (x + 1 < n) continue;   // the pair completes with the next pixel
      } else {
        held1 = (held1 + v1) >> 1, held2 = (held2 + v2) >> 1;
      }
      const std::int32_t j = mc + x / 2;
      c1[j] = static_cast<std::uint8_t>(parity == 0 ? held1 : (c1[j] + held1) >> 1);
      c2[j] = static_cast<std::uint8_t>(parity == 0 ? held2 : (c2[j] + held2) >> 1);
    }
  }
  RepeatEdges(luma, my, n);
  RepeatEdges(c1, mc, (n + 1) / 2);
  RepeatEdges(c2, mc, (n + 1) / 2);
}

inline std::uint8_t Clamp8(std::int32_t v) { return static_cast<std::uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); }

}  // namespace

void AcToLumaChroma(const AcWorkConfig* config, const AcKindLayout& kind, const std::uint8_t* source,
                    std::uint8_t* luma, std::uint8_t* c1, std::uint8_t* c2, std::int32_t parity, std::int32_t my,
                    std::int32_t mc) {
  ToLumaChroma<false>(config, kind, source, luma, c1, c2, parity, my, mc, kind.kind == 6);
}

void AcToLumaChromaK6(const AcWorkConfig* config, const AcKindLayout& kind, const std::uint8_t* source,
                      std::uint8_t* luma, std::uint8_t* c1, std::uint8_t* c2, std::int32_t parity, std::int32_t my,
                      std::int32_t mc) {
  ToLumaChroma<true>(config, kind, source, luma, c1, c2, parity, my, mc, kind.kind == 6);
}

void AcFromLumaChroma(const AcWorkConfig* config, const AcKindLayout& kind, const std::int32_t* luma,
                      const std::int32_t* c1, const std::int32_t* c2, std::uint8_t* dest) {
  const std::int32_t n = AcRowPixels(config, kind);
  const std::int32_t bpp = kind.channels * config->bitsPerChannel / 8;
  if (kind.kind == 6) {
    AcFromLumaChromaK6(config, kind, luma, c1, c2, dest);
    return;
  }
  for (std::int32_t x = 0; x < n; ++x) {
    const std::int32_t y = luma[x], v1 = c1[x / 2], v2 = c2[x / 2];
    std::uint8_t* d = dest + static_cast<std::size_t>(x) * bpp;
    d[kind.r] = Clamp8(y + 2 * v1 - 254);
    d[kind.g] = Clamp8(y - v1 + ((22309 - 47 * v2) >> 7));
    d[kind.b] = Clamp8(y + 2 * v2 - 254);
  }
}

void AcFromLumaChromaK6(const AcWorkConfig* config, const AcKindLayout& kind, const std::int32_t* luma,
                        const std::int32_t* c1, const std::int32_t* c2, std::uint8_t* dest) {
  if (kind.kind != 6) return;
  const std::int32_t n = AcRowPixels(config, kind);
  const std::int32_t bpp = kind.channels * config->bitsPerChannel / 8;
  for (std::int32_t x = 0; x < n; ++x) {
    std::uint8_t* d = dest + static_cast<std::size_t>(x) * bpp;
    d[kind.r] = static_cast<std::uint8_t>(luma[x]);
    d[kind.g] = static_cast<std::uint8_t>(c2[x / 2]);
    d[kind.b] = static_cast<std::uint8_t>(c1[x / 2]);
  }
}

std::int32_t AcNoiseDispatch(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows) {
  if (config == nullptr || set == nullptr || rows == nullptr) return -1;
  switch (set->filterFlags) {
    case 1:
      set->noisePrepare = &AcGradientSmoothPrepare;
      set->noiseApply = &AcGradientSmoothRow;
      set->gradientToYC = &AcToLumaChroma;
      set->gradientFromYC = &AcFromLumaChroma;
      break;
    case 2:
      set->noisePrepare = &AcRegionSmoothPrepare;
      set->noiseApply = &AcRegionSmoothRow;
      set->regionToYC = &AcToLumaChroma;
      set->regionFromYC = &AcFromLumaChroma;
      break;
    case 3:
      set->noisePrepare = &AcNoisePrepareBoth;
      set->noiseApply = &AcNoiseApplyBoth;
      set->gradientToYC = &AcToLumaChroma;
      set->gradientFromYC = &AcFromLumaChromaK6;
      set->regionToYC = &AcToLumaChromaK6;
      set->regionFromYC = &AcFromLumaChroma;
      break;
    default:
      return -1;
  }
  return set->noisePrepare(config, set, rows);
}

std::int32_t AcNoisePrepareEntry(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows) {
  if (config == nullptr || set == nullptr || rows == nullptr) return -1;
  return AcNoiseDispatch(config, set, rows);
}

std::int32_t AcNoiseApplyEntry(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows,
                               std::uint8_t* dest) {
  if (config == nullptr || set == nullptr || rows == nullptr || dest == nullptr || set->noiseApply == nullptr)
    return -1;
  return set->noiseApply(config, set, rows, dest);
}

std::int32_t AcNoisePrepareBoth(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows) {
  const std::int32_t g = (set->gradientWindow - 1) / 2, h = (set->regionWindow - 1) / 2;
  const std::int32_t c = (set->combinedWindow - 1) / 2;
  if (set->sharedRows.rows.size() < static_cast<std::size_t>(h + 1) ||
      set->regionRowList.size() < static_cast<std::size_t>(2 * h + 1) || c - g < 0)
    return -1;
  auto& list = set->regionRowList;
  for (std::int32_t i = 0; i <= h; ++i) list[i] = set->sharedRows.rows[0];
  for (std::int32_t j = 1; j <= h; ++j) list[h + j] = set->sharedRows.rows[j];
  std::int32_t r = AcGradientSmoothPrepare(config, set, rows + (c - g));
  if (r != 0) return r;
  for (std::int32_t i = 0; i < h; ++i) {
    r = AcGradientSmoothRow(config, set, rows + (c - g + i), const_cast<std::uint8_t*>(list[h + i]));
    if (r != 0) return r;
  }
  return AcRegionSmoothPrepare(config, set, list.data());
}

std::int32_t AcNoiseApplyBoth(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* rows,
                              std::uint8_t* dest) {
  const std::int32_t g = (set->gradientWindow - 1) / 2, h = (set->regionWindow - 1) / 2;
  const std::int32_t c = (set->combinedWindow - 1) / 2;
  if (set->regionRowList.size() < static_cast<std::size_t>(2 * h + 1)) return -1;
  if (set->gradientSource.channels == 4) std::memcpy(dest, rows[c], static_cast<std::size_t>(config->rowBytes));
  std::int32_t r =
      AcGradientSmoothRow(config, set, rows + (c - g + h), const_cast<std::uint8_t*>(set->regionRowList[2 * h]));
  if (r != 0) return r;
  return AcRegionSmoothRow(config, set, set->regionRowList.data(), dest);
}

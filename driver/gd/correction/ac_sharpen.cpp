// Luminance unsharp masking of the sharpening stage.
#include <cstring>

#include "driver/gd/correction/ac_filters.h"
#include "driver/gd/correction/ac_int.h"

void AcExtractLuma(const AcWorkConfig* config, const std::uint8_t* source, std::uint8_t* luma) {
  const AcKindLayout k = AcDecodePixelKind(config->outPixelKind);
  const std::int32_t bpp = k.channels * config->bitsPerChannel / 8;
  if (bpp <= 0) return;
  const std::int32_t n = config->rowBytes / bpp;
  for (std::int32_t x = 0; x < n; ++x) {
    const std::uint8_t* p = source + static_cast<std::size_t>(x) * bpp;
    luma[x] = config->outPixelKind == 6 ? p[0]
                                        : static_cast<std::uint8_t>((76 * p[k.g] + 38 * p[k.r] + 14 * p[k.b]) >> 7);
  }
}

namespace {

// Luma of a window row into sharpening row i from index 2, with two repeated samples each side.
// The right-hand repeats follow the row's own last pixel (the fetched row may be shorter than
// the image), so no sample is read that was not written for this row.
void FillRow(const AcWorkConfig* config, AcTableSet* set, int i, const std::uint8_t* source) {
  std::uint8_t* row = set->sharpenRows.rows[i];
  AcExtractLuma(config, source, row + 2);
  const AcKindLayout k = AcDecodePixelKind(config->outPixelKind);
  const std::int32_t bpp = k.channels * config->bitsPerChannel / 8;
  const std::int32_t w = bpp > 0 ? config->rowBytes / bpp : 0;
  if (w <= 0) return;
  row[0] = row[1] = row[2];
  row[w + 2] = row[w + 3] = row[w + 1];
}

}  // namespace

std::int32_t AcPrepareSharpen(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* window) {
  // A negative amount sharpens nothing (the rows would be read as the wrong type).
  if (set->sharpenAmount <= 0 || set->sharpenRows.empty()) return 0;
  for (int i = 0; i < 4; ++i) FillRow(config, set, i, window[i]);
  return 0;
}

std::int32_t AcSharpenRow(const AcWorkConfig* config, AcTableSet* set, const std::uint8_t* const* window,
                          std::uint8_t* dest) {
  if (config->rowBytes == 0 || dest == nullptr) return -1;
  const AcKindLayout k = AcDecodePixelKind(config->outPixelKind);
  const std::int32_t bpp = k.channels * config->bitsPerChannel / 8;
  if (bpp <= 0) return -1;
  const std::uint8_t* centre = window[2];
  const std::int32_t n = config->rowBytes / bpp;
  if (set->sharpenAmount <= 0 || set->sharpenRows.empty()) {
    for (std::int32_t x = 0; x < n; ++x) {
      const std::uint8_t* s = centre + static_cast<std::size_t>(x) * bpp;
      std::uint8_t* d = dest + static_cast<std::size_t>(x) * bpp;
      d[k.r] = s[k.r], d[k.g] = s[k.g], d[k.b] = s[k.b];
    }
    return 0;
  }
  FillRow(config, set, 4, window[4]);
  const std::int32_t kk = (set->sharpenAmount * 256) / 10;
  const std::int32_t t2 = set->sharpenThreshold * set->sharpenThreshold;
  std::uint8_t* const* s = set->sharpenRows.rows.data();
  const std::uint8_t *s0 = s[0], *s1 = s[1], *s2 = s[2], *s3 = s[3], *s4 = s[4];
  const bool kind6 = config->outPixelKind == 6;
  for (std::int32_t x = 0; x < n; ++x) {
    const std::int32_t u = s2[x + 2];
    const std::int32_t gx = s2[x + 1] - s2[x + 3], gy = s1[x + 2] - s3[x + 2];
    std::int32_t v = u;
    if (((gx * gx + gy * gy) >> 2) >= t2) {
      const std::int32_t b = (4 * u + 2 * (s1[x + 1] + s1[x + 3] + s3[x + 1] + s3[x + 3]) + s0[x + 2] + s4[x + 2] +
                              s2[x] + s2[x + 4]) >> 4;
      v = ac::Clamp(u + (((u - b) * kk) >> 8), 0, 255);
    }
    const std::int32_t dv = v - u;
    const std::uint8_t* p = centre + static_cast<std::size_t>(x) * bpp;
    std::uint8_t* d = dest + static_cast<std::size_t>(x) * bpp;
    if (kind6) {
      d[0] = static_cast<std::uint8_t>(ac::Clamp(p[0] + dv, 0, 255));
      d[1] = p[1], d[2] = p[2];
    } else {
      d[k.r] = static_cast<std::uint8_t>(ac::Clamp(p[k.r] + dv, 0, 255));
      d[k.g] = static_cast<std::uint8_t>(ac::Clamp(p[k.g] + dv, 0, 255));
      d[k.b] = static_cast<std::uint8_t>(ac::Clamp(p[k.b] + dv, 0, 255));
    }
  }
  // Rotate: row 0 takes row 1's buffer, ..., row 4 the old buffer of row 0.
  std::uint8_t* first = set->sharpenRows.rows[0];
  for (int i = 0; i < 4; ++i) set->sharpenRows.rows[i] = set->sharpenRows.rows[i + 1];
  set->sharpenRows.rows[4] = first;
  return 0;
}

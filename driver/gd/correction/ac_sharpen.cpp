// Luminance unsharp masking of the sharpening stage.
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

#include "driver/gd/correction/ac_filters.h"
#include "driver/gd/correction/ac_int.h"
#include "driver/gd/correction/ac_pixels3.h"

namespace {

// The luma of a row of pixels of a fixed layout (kBpp bytes, channel offsets kR, kG, kB): the
// general loop's values in a form the compiler vectorises.
template <int kBpp, int kR, int kG, int kB>
void LumaFixed(const std::uint8_t* source, std::uint8_t* luma, std::int32_t n) {
  for (std::int32_t x = 0; x < n; ++x) {
    const std::uint8_t* p = source + static_cast<std::size_t>(x) * kBpp;
    luma[x] = static_cast<std::uint8_t>((76 * p[kG] + 38 * p[kR] + 14 * p[kB]) >> 7);
  }
}

#ifdef AC_HAVE_AVX2_KERNELS
// The same luma sixteen pixels at a time: the channels split by byte shuffles, the sum in 16-bit
// lanes (below 2^15). The fixed loop finishes the row.
template <int kR, int kG, int kB>
__attribute__((target("avx2"))) void Luma3Avx2(const std::uint8_t* source, std::uint8_t* luma, std::int32_t n) {
  const ac::Shuffles3& s = ac::Shuffles();
  const std::int32_t blocks = n / 16;
  for (std::int32_t i = 0; i < blocks; ++i) {
    __m128i a, b, d;
    ac::Load48(source + 48 * i, &a, &b, &d);
    const __m256i r = _mm256_cvtepu8_epi16(ac::Channel(s, kR, a, b, d));
    const __m256i g = _mm256_cvtepu8_epi16(ac::Channel(s, kG, a, b, d));
    const __m256i bl = _mm256_cvtepu8_epi16(ac::Channel(s, kB, a, b, d));
    const __m256i y = _mm256_srli_epi16(
        _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(g, _mm256_set1_epi16(76)),
                                          _mm256_mullo_epi16(r, _mm256_set1_epi16(38))),
                         _mm256_mullo_epi16(bl, _mm256_set1_epi16(14))),
        7);
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(y, y), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(luma + 16 * i), _mm256_castsi256_si128(packed));
  }
  LumaFixed<3, kR, kG, kB>(source + 48 * blocks, luma + 16 * blocks, n - 16 * blocks);
}
#endif

template <int kR, int kG, int kB>
void Luma3(const std::uint8_t* source, std::uint8_t* luma, std::int32_t n) {
#ifdef AC_HAVE_AVX2_KERNELS
  if (ac::HasAvx2()) return Luma3Avx2<kR, kG, kB>(source, luma, n);
#endif
  LumaFixed<3, kR, kG, kB>(source, luma, n);
}

}  // namespace

void AcExtractLuma(const AcWorkConfig* config, const std::uint8_t* source, std::uint8_t* luma) {
  const AcKindLayout k = AcDecodePixelKind(config->outPixelKind);
  const std::int32_t bpp = k.channels * config->bitsPerChannel / 8;
  if (bpp <= 0) return;
  const std::int32_t n = config->rowBytes / bpp;
  if (bpp == 3 && config->outPixelKind == 0) return Luma3<0, 1, 2>(source, luma, n);
  if (bpp == 3 && config->outPixelKind == 1) return Luma3<2, 1, 0>(source, luma, n);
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

// One sharpened row of a fixed 3-byte layout (channel offsets kR, kG, kB): the general loop's
// values, the threshold's choice taken as a select, in a form the compiler vectorises.
template <int kR, int kG, int kB>
void SharpenFixed(const std::uint8_t* const* s, const std::uint8_t* centre, std::uint8_t* dest, std::int32_t n,
                  std::int32_t kk, std::int32_t t2) {
  const std::uint8_t *s0 = s[0], *s1 = s[1], *s2 = s[2], *s3 = s[3], *s4 = s[4];
  for (std::int32_t x = 0; x < n; ++x) {
    const std::int32_t u = s2[x + 2];
    const std::int32_t gx = s2[x + 1] - s2[x + 3], gy = s1[x + 2] - s3[x + 2];
    const std::int32_t b = (4 * u + 2 * (s1[x + 1] + s1[x + 3] + s3[x + 1] + s3[x + 3]) + s0[x + 2] + s4[x + 2] +
                            s2[x] + s2[x + 4]) >> 4;
    const std::int32_t sharp = ac::Clamp(u + (((u - b) * kk) >> 8), 0, 255);
    const std::int32_t dv = ((gx * gx + gy * gy) >> 2) >= t2 ? sharp - u : 0;
    const std::uint8_t* p = centre + static_cast<std::size_t>(x) * 3;
    std::uint8_t* d = dest + static_cast<std::size_t>(x) * 3;
    d[kR] = static_cast<std::uint8_t>(ac::Clamp(p[kR] + dv, 0, 255));
    d[kG] = static_cast<std::uint8_t>(ac::Clamp(p[kG] + dv, 0, 255));
    d[kB] = static_cast<std::uint8_t>(ac::Clamp(p[kB] + dv, 0, 255));
  }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// SharpenFixed<0, 1, 2> eight pixels at a time in 128-bit lanes (16-bit luma arithmetic, the
// gradient energy and the amount's product in 32 bits), the change added to the three channels
// with saturation: the same values, as no intermediate leaves its lanes (kk below 2^15; a
// saturated amount term still clamps to the same end). Returns the pixels done.
__attribute__((target("ssse3"))) std::int32_t SharpenBlocks8(const std::uint8_t* const* s, const std::uint8_t* centre,
                                                             std::uint8_t* dest, std::int32_t n, std::int32_t kk,
                                                             std::int32_t t2) {
  const std::uint8_t *s0 = s[0], *s1 = s[1], *s2 = s[2], *s3 = s[3], *s4 = s[4];
  const __m128i zero = _mm_setzero_si128();
  const __m128i amount = _mm_set1_epi16(static_cast<short>(kk));
  const __m128i threshold = _mm_set1_epi32(t2 - 1);
  const __m128i top = _mm_set1_epi16(255);
  // Pixel k's change to bytes 3k, 3k + 1, 3k + 2 of the 24 bytes of eight pixels.
  const __m128i spreadLo = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  const __m128i spreadHi = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, -1, -1, -1, -1, -1, -1, -1, -1);
  auto load = [&](const std::uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
  };
  std::int32_t x = 0;
  for (; x + 8 <= n; x += 8) {
    const __m128i u = load(s2 + x + 2);
    const __m128i gx = _mm_sub_epi16(load(s2 + x + 1), load(s2 + x + 3));
    const __m128i gy = _mm_sub_epi16(load(s1 + x + 2), load(s3 + x + 2));
    const __m128i e0 = _mm_madd_epi16(_mm_unpacklo_epi16(gx, gy), _mm_unpacklo_epi16(gx, gy));
    const __m128i e1 = _mm_madd_epi16(_mm_unpackhi_epi16(gx, gy), _mm_unpackhi_epi16(gx, gy));
    const __m128i edge = _mm_packs_epi32(_mm_cmpgt_epi32(_mm_srai_epi32(e0, 2), threshold),
                                         _mm_cmpgt_epi32(_mm_srai_epi32(e1, 2), threshold));
    const __m128i ring = _mm_add_epi16(_mm_add_epi16(load(s1 + x + 1), load(s1 + x + 3)),
                                       _mm_add_epi16(load(s3 + x + 1), load(s3 + x + 3)));
    const __m128i far = _mm_add_epi16(_mm_add_epi16(load(s0 + x + 2), load(s4 + x + 2)),
                                      _mm_add_epi16(load(s2 + x), load(s2 + x + 4)));
    const __m128i b = _mm_srli_epi16(
        _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(u, 2), _mm_slli_epi16(ring, 1)), far), 4);
    const __m128i d = _mm_sub_epi16(u, b);
    const __m128i lo = _mm_mullo_epi16(d, amount), hi = _mm_mulhi_epi16(d, amount);
    const __m128i t = _mm_packs_epi32(_mm_srai_epi32(_mm_unpacklo_epi16(lo, hi), 8),
                                      _mm_srai_epi32(_mm_unpackhi_epi16(lo, hi), 8));
    const __m128i sharp = _mm_min_epi16(_mm_max_epi16(_mm_adds_epi16(u, t), zero), top);
    const __m128i dv = _mm_and_si128(_mm_sub_epi16(sharp, u), edge);
    const __m128i up = _mm_packus_epi16(dv, dv);
    const __m128i down = _mm_packus_epi16(_mm_sub_epi16(zero, dv), zero);
    const std::uint8_t* p = centre + 3 * static_cast<std::size_t>(x);
    std::uint8_t* o = dest + 3 * static_cast<std::size_t>(x);
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i c = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o),
                     _mm_subs_epu8(_mm_adds_epu8(a, _mm_shuffle_epi8(up, spreadLo)), _mm_shuffle_epi8(down, spreadLo)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o + 16),
                     _mm_subs_epu8(_mm_adds_epu8(c, _mm_shuffle_epi8(up, spreadHi)), _mm_shuffle_epi8(down, spreadHi)));
  }
  return x;
}

bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has && !ac::PortableKernelsOnly();
}
#endif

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
  if (bpp == 3 && config->outPixelKind == 0) {
    std::int32_t done = 0;
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
    if (kk < 32768 && HasSsse3()) done = SharpenBlocks8(s, centre, dest, n, kk, t2);
#endif
    std::uint8_t* const rows[5] = {s[0] + done, s[1] + done, s[2] + done, s[3] + done, s[4] + done};
    SharpenFixed<0, 1, 2>(rows, centre + 3 * done, dest + 3 * done, n - done, kk, t2);
  }
  else if (bpp == 3 && config->outPixelKind == 1) SharpenFixed<2, 1, 0>(s, centre, dest, n, kk, t2);
  else {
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
  }
  // Rotate: row 0 takes row 1's buffer, ..., row 4 the old buffer of row 0.
  std::uint8_t* first = set->sharpenRows.rows[0];
  for (int i = 0; i < 4; ++i) set->sharpenRows.rows[i] = set->sharpenRows.rows[i + 1];
  set->sharpenRows.rows[4] = first;
  return 0;
}

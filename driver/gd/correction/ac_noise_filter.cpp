// The noise filter's dispatcher, its combined mode and the luma/chroma converters.
#include <algorithm>
#include <cstring>

#include "driver/gd/correction/ac_filters.h"
#include "driver/gd/correction/ac_int.h"
#include "driver/gd/correction/ac_pixels3.h"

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

// Luma and chroma of a row of 8-bit pixels of a fixed layout (kBpp bytes, channel offsets kR,
// kG, kB), a pair of pixels at a time: the same values as the general loop below, in a form the
// compiler vectorises.
// With kKind6 the pixels already hold Y, C2, C1 (at kR, kG, kB).
template <int kBpp, int kR, int kG, int kB, bool kKind6>
__attribute__((always_inline)) inline void ToLumaChromaPixel(const std::uint8_t* p, std::int32_t* y, std::int32_t* v1,
                                                             std::int32_t* v2) {
  if (kKind6) {
    *y = p[kR], *v2 = p[kG], *v1 = p[kB];
    return;
  }
  const std::int32_t r = p[kR], g = p[kG], b = p[kB];
  *y = (76 * g + 38 * r + 14 * b + 64) >> 7;
  *v1 = (r - *y + 255) >> 1;
  *v2 = (b - *y + 255) >> 1;
}

// The pairs of a row; kSecond: the chroma rows hold the first row of the pair, and take the
// mean. The rows do not overlap, so the loop vectorises.
template <int kBpp, int kR, int kG, int kB, bool kKind6, bool kSecond>
__attribute__((always_inline)) inline void ToLumaChromaPairLoop(const std::uint8_t* __restrict__ source,
                                                                std::uint8_t* __restrict__ luma,
                                                                std::uint8_t* __restrict__ c1,
                                                                std::uint8_t* __restrict__ c2, std::int32_t pairs) {
  for (std::int32_t k = 0; k < pairs; ++k) {
    std::int32_t ya, a1, a2, yb, b1, b2;
    ToLumaChromaPixel<kBpp, kR, kG, kB, kKind6>(source + 2 * k * kBpp, &ya, &a1, &a2);
    ToLumaChromaPixel<kBpp, kR, kG, kB, kKind6>(source + (2 * k + 1) * kBpp, &yb, &b1, &b2);
    luma[2 * k] = static_cast<std::uint8_t>(ya);
    luma[2 * k + 1] = static_cast<std::uint8_t>(yb);
    const std::int32_t h1 = (a1 + b1) >> 1, h2 = (a2 + b2) >> 1;
    c1[k] = static_cast<std::uint8_t>(kSecond ? (c1[k] + h1) >> 1 : h1);
    c2[k] = static_cast<std::uint8_t>(kSecond ? (c2[k] + h2) >> 1 : h2);
  }
}

template <int kBpp, int kR, int kG, int kB, bool kKind6 = false>
__attribute__((always_inline)) inline void ToLumaChromaPairs(const std::uint8_t* source, std::uint8_t* luma, std::uint8_t* c1, std::uint8_t* c2,
                       std::int32_t parity, std::int32_t n) {
  auto convert = [](const std::uint8_t* p, std::int32_t* y, std::int32_t* v1, std::int32_t* v2) {
    ToLumaChromaPixel<kBpp, kR, kG, kB, kKind6>(p, y, v1, v2);
  };
  const std::int32_t pairs = n / 2;
  if (parity == 0) ToLumaChromaPairLoop<kBpp, kR, kG, kB, kKind6, false>(source, luma, c1, c2, pairs);
  else ToLumaChromaPairLoop<kBpp, kR, kG, kB, kKind6, true>(source, luma, c1, c2, pairs);
  if (n & 1) {   // the last pixel has no partner: its own chroma
    std::int32_t y, v1, v2;
    convert(source + (n - 1) * kBpp, &y, &v1, &v2);
    luma[n - 1] = static_cast<std::uint8_t>(y);
    c1[pairs] = static_cast<std::uint8_t>(parity == 0 ? v1 : (c1[pairs] + v1) >> 1);
    c2[pairs] = static_cast<std::uint8_t>(parity == 0 ? v2 : (c2[pairs] + v2) >> 1);
  }
}

// The fixed-layout loop of an 8-bit pixel kind 0..5, or false for another row (inlined into the
// portable and the 256-bit forms below).
__attribute__((always_inline)) inline bool ToLumaChromaFixedBody(const AcKindLayout& kind, std::int32_t bpp,
                                                                 const std::uint8_t* source, std::uint8_t* luma,
                                                                 std::uint8_t* c1, std::uint8_t* c2,
                                                                 std::int32_t parity, std::int32_t n) {
  if (bpp != kind.channels) return false;
  switch (kind.kind) {
    case 0: ToLumaChromaPairs<3, 0, 1, 2>(source, luma, c1, c2, parity, n); return true;
    case 1: ToLumaChromaPairs<3, 2, 1, 0>(source, luma, c1, c2, parity, n); return true;
    case 2: ToLumaChromaPairs<4, 1, 2, 3>(source, luma, c1, c2, parity, n); return true;
    case 3: ToLumaChromaPairs<4, 2, 1, 0>(source, luma, c1, c2, parity, n); return true;
    case 4: ToLumaChromaPairs<4, 3, 2, 1>(source, luma, c1, c2, parity, n); return true;
    case 5: ToLumaChromaPairs<4, 0, 1, 2>(source, luma, c1, c2, parity, n); return true;
    case 6: ToLumaChromaPairs<3, 0, 1, 2, true>(source, luma, c1, c2, parity, n); return true;
    default: return false;
  }
}

#ifdef AC_HAVE_AVX2_KERNELS
// Rows of 3-byte pixels sixteen pixels at a time: the 48 bytes split into their three channels
// by byte shuffles, the luma and chroma computed in 16-bit lanes (the values of the pair loop:
// the sums stay below 2^15) and each pair's chroma from one multiply-add. The pair loop finishes
// the row.
// Eight 32-bit values (0..255) into eight bytes, in order.
__attribute__((target("avx2"))) inline __m128i Narrow32(__m256i v) {
  const __m256i p = _mm256_packus_epi16(_mm256_packus_epi32(v, v), v);
  return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(p, _mm256_setr_epi32(0, 4, 0, 0, 0, 0, 0, 0)));
}

template <int kR, int kG, int kB, bool kKind6>
__attribute__((target("avx2"))) void ToLumaChroma3Avx2(const std::uint8_t* source, std::uint8_t* luma, std::uint8_t* c1,
                                                       std::uint8_t* c2, std::int32_t parity, std::int32_t n) {
  const ac::Shuffles3& s = ac::Shuffles();
  const std::int32_t blocks = n / 16;
  const __m256i ones = _mm256_set1_epi16(1), k255 = _mm256_set1_epi16(255);
  for (std::int32_t i = 0; i < blocks; ++i) {
    __m128i a, b, d;
    ac::Load48(source + 48 * i, &a, &b, &d);
    const __m256i x = _mm256_cvtepu8_epi16(ac::Channel(s, kR, a, b, d));
    const __m256i y0 = _mm256_cvtepu8_epi16(ac::Channel(s, kG, a, b, d));
    const __m256i z = _mm256_cvtepu8_epi16(ac::Channel(s, kB, a, b, d));
    __m256i y, v1, v2;
    if (kKind6) {
      y = x, v2 = y0, v1 = z;
    } else {
      // (76 G + 38 R + 14 B + 64) >> 7; (R - Y + 255) >> 1; (B - Y + 255) >> 1
      y = _mm256_srli_epi16(
          _mm256_add_epi16(_mm256_add_epi16(_mm256_mullo_epi16(y0, _mm256_set1_epi16(76)),
                                            _mm256_mullo_epi16(x, _mm256_set1_epi16(38))),
                           _mm256_add_epi16(_mm256_mullo_epi16(z, _mm256_set1_epi16(14)), _mm256_set1_epi16(64))),
          7);
      v1 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_sub_epi16(x, y), k255), 1);
      v2 = _mm256_srli_epi16(_mm256_add_epi16(_mm256_sub_epi16(z, y), k255), 1);
    }
    const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(y, y), 0x08);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(luma + 16 * i), _mm256_castsi256_si128(packed));
    // Pair means in 32-bit lanes, pairs 0..7 in order.
    __m256i h1 = _mm256_srli_epi32(_mm256_madd_epi16(v1, ones), 1);
    __m256i h2 = _mm256_srli_epi32(_mm256_madd_epi16(v2, ones), 1);
    std::uint8_t* o1 = c1 + 8 * i;
    std::uint8_t* o2 = c2 + 8 * i;
    if (parity != 0) {
      h1 = _mm256_srli_epi32(_mm256_add_epi32(h1, _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(o1)))), 1);
      h2 = _mm256_srli_epi32(_mm256_add_epi32(h2, _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(o2)))), 1);
    }
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o1), Narrow32(h1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o2), Narrow32(h2));
  }
  const std::int32_t done = 16 * blocks;
  ToLumaChromaPairs<3, kR, kG, kB, kKind6>(source + 3 * done, luma + done, c1 + done / 2, c2 + done / 2, parity,
                                           n - done);
}

__attribute__((target("avx2"))) bool ToLumaChromaFixedAvx2(const AcKindLayout& kind, std::int32_t bpp,
                                                           const std::uint8_t* source, std::uint8_t* luma,
                                                           std::uint8_t* c1, std::uint8_t* c2, std::int32_t parity,
                                                           std::int32_t n) {
  if (bpp == 3 && kind.channels == 3) {
    switch (kind.kind) {
      case 0: ToLumaChroma3Avx2<0, 1, 2, false>(source, luma, c1, c2, parity, n); return true;
      case 1: ToLumaChroma3Avx2<2, 1, 0, false>(source, luma, c1, c2, parity, n); return true;
      case 6: ToLumaChroma3Avx2<0, 1, 2, true>(source, luma, c1, c2, parity, n); return true;
      default: break;
    }
  }
  return ToLumaChromaFixedBody(kind, bpp, source, luma, c1, c2, parity, n);
}
#endif

bool ToLumaChromaFixed(const AcKindLayout& kind, std::int32_t bpp, const std::uint8_t* source, std::uint8_t* luma,
                       std::uint8_t* c1, std::uint8_t* c2, std::int32_t parity, std::int32_t n) {
#ifdef AC_HAVE_AVX2_KERNELS
  if (ac::HasAvx2()) return ToLumaChromaFixedAvx2(kind, bpp, source, luma, c1, c2, parity, n);
#endif
  return ToLumaChromaFixedBody(kind, bpp, source, luma, c1, c2, parity, n);
}

// Luma and chroma of one row; kind 6 rows hold Y, C2, C1.
template <bool kKind6Only>
void ToLumaChroma(const AcWorkConfig* config, const AcKindLayout& kind, const std::uint8_t* source,
                  std::uint8_t* luma, std::uint8_t* c1, std::uint8_t* c2, std::int32_t parity, std::int32_t my,
                  std::int32_t mc, bool kind6) {
  const std::int32_t n = AcRowPixels(config, kind);
  const std::int32_t bpp = kind.channels * config->bitsPerChannel / 8;
  if ((!kKind6Only || kind6) && ToLumaChromaFixed(kind, bpp, source, luma + my, c1 + mc, c2 + mc, parity, n)) {
    // done by the layout's own loop
  } else if (!kKind6Only || kind6) {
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

// Pixels of a fixed 8-bit layout from luma and chroma, a pair at a time (as ToLumaChromaPairs).
// With kKind6 the pixels take Y, C2, C1 as they are (at kR, kG, kB).
template <int kBpp, int kR, int kG, int kB, bool kKind6 = false>
__attribute__((always_inline)) inline void FromLumaChromaPairs(const std::int32_t* __restrict__ luma,
                                                               const std::int32_t* __restrict__ c1,
                                                               const std::int32_t* __restrict__ c2,
                                                               std::uint8_t* __restrict__ dest, std::int32_t n) {
  auto put = [](std::uint8_t* d, std::int32_t y, std::int32_t v1, std::int32_t v2) {
    if (kKind6) {
      d[kR] = static_cast<std::uint8_t>(y), d[kG] = static_cast<std::uint8_t>(v2), d[kB] = static_cast<std::uint8_t>(v1);
      return;
    }
    d[kR] = Clamp8(y + 2 * v1 - 254);
    d[kG] = Clamp8(y - v1 + ((22309 - 47 * v2) >> 7));
    d[kB] = Clamp8(y + 2 * v2 - 254);
  };
  const std::int32_t pairs = n / 2;
  for (std::int32_t k = 0; k < pairs; ++k) {
    put(dest + 2 * k * kBpp, luma[2 * k], c1[k], c2[k]);
    put(dest + (2 * k + 1) * kBpp, luma[2 * k + 1], c1[k], c2[k]);
  }
  if (n & 1) put(dest + (n - 1) * kBpp, luma[n - 1], c1[pairs], c2[pairs]);
}

__attribute__((always_inline)) inline bool FromLumaChromaFixedBody(const AcKindLayout& kind, std::int32_t bpp,
                                                                   const std::int32_t* luma, const std::int32_t* c1,
                                                                   const std::int32_t* c2, std::uint8_t* dest,
                                                                   std::int32_t n) {
  if (bpp != kind.channels) return false;
  switch (kind.kind) {
    case 0: FromLumaChromaPairs<3, 0, 1, 2>(luma, c1, c2, dest, n); return true;
    case 1: FromLumaChromaPairs<3, 2, 1, 0>(luma, c1, c2, dest, n); return true;
    case 2: FromLumaChromaPairs<4, 1, 2, 3>(luma, c1, c2, dest, n); return true;
    case 3: FromLumaChromaPairs<4, 2, 1, 0>(luma, c1, c2, dest, n); return true;
    case 4: FromLumaChromaPairs<4, 3, 2, 1>(luma, c1, c2, dest, n); return true;
    case 5: FromLumaChromaPairs<4, 0, 1, 2>(luma, c1, c2, dest, n); return true;
    case 6: FromLumaChromaPairs<3, 0, 1, 2, true>(luma, c1, c2, dest, n); return true;
    default: return false;
  }
}

#ifdef AC_HAVE_AVX2_KERNELS
// Sixteen pixels of 32-bit luma (and eight chroma pairs) at a time into 3-byte pixels: the
// channels computed in 32-bit lanes, clamped by the saturating packs (32 to 16 bits signed,
// then 16 to 8 unsigned: Clamp8 for any value) and interleaved by byte shuffles. Kind 6 keeps
// the low byte of each value, as the pair loop's casts do. The pair loop finishes the row.
// Sixteen values (two vectors of eight) into sixteen bytes in order, clamped to 0..255 or, with
// kLowByte, their low bytes.
template <bool kLowByte>
__attribute__((target("avx2"))) inline __m128i Narrow16(__m256i a, __m256i b) {
  if (kLowByte) {
    const __m256i low8 = _mm256_set1_epi32(0xFF);
    a = _mm256_and_si256(a, low8), b = _mm256_and_si256(b, low8);
  }
  const __m256i p = _mm256_packs_epi32(a, b);   // lane 0: a0..3 b0..3, lane 1: a4..7 b4..7
  const __m256i q = _mm256_packus_epi16(p, p);
  return _mm256_castsi256_si128(_mm256_permutevar8x32_epi32(q, _mm256_setr_epi32(0, 4, 1, 5, 0, 0, 0, 0)));
}
// y + 2 v - 254 and y - v1 + ((22309 - 47 v2) >> 7), before the clamp.
__attribute__((target("avx2"))) inline __m256i RedOrBlue(__m256i y, __m256i v) {
  return _mm256_sub_epi32(_mm256_add_epi32(y, _mm256_add_epi32(v, v)), _mm256_set1_epi32(254));
}
__attribute__((target("avx2"))) inline __m256i Green(__m256i y, __m256i v1, __m256i v2) {
  return _mm256_add_epi32(
      _mm256_sub_epi32(y, v1),
      _mm256_srai_epi32(_mm256_sub_epi32(_mm256_set1_epi32(22309), _mm256_mullo_epi32(_mm256_set1_epi32(47), v2)), 7));
}

template <int kR, int kG, int kB, bool kKind6>
__attribute__((target("avx2"))) void FromLumaChroma3Avx2(const std::int32_t* luma, const std::int32_t* c1,
                                                         const std::int32_t* c2, std::uint8_t* dest, std::int32_t n) {
  const ac::Shuffles3& s = ac::Shuffles();
  const std::int32_t blocks = n / 16;
  const __m256i lowHalf = _mm256_setr_epi32(0, 0, 1, 1, 2, 2, 3, 3), highHalf = _mm256_setr_epi32(4, 4, 5, 5, 6, 6, 7, 7);
  for (std::int32_t i = 0; i < blocks; ++i) {
    const __m256i ya = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma + 16 * i));
    const __m256i yb = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(luma + 16 * i + 8));
    const __m256i u1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c1 + 8 * i));
    const __m256i u2 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(c2 + 8 * i));
    const __m256i v1a = _mm256_permutevar8x32_epi32(u1, lowHalf), v1b = _mm256_permutevar8x32_epi32(u1, highHalf);
    const __m256i v2a = _mm256_permutevar8x32_epi32(u2, lowHalf), v2b = _mm256_permutevar8x32_epi32(u2, highHalf);
    __m128i ch[3];
    if (kKind6) {
      ch[kR] = Narrow16<true>(ya, yb), ch[kG] = Narrow16<true>(v2a, v2b), ch[kB] = Narrow16<true>(v1a, v1b);
    } else {
      ch[kR] = Narrow16<false>(RedOrBlue(ya, v1a), RedOrBlue(yb, v1b));
      ch[kG] = Narrow16<false>(Green(ya, v1a, v2a), Green(yb, v1b, v2b));
      ch[kB] = Narrow16<false>(RedOrBlue(ya, v2a), RedOrBlue(yb, v2b));
    }
    ac::Join3(s, ch, dest + 48 * i);
  }
  const std::int32_t done = 16 * blocks;
  FromLumaChromaPairs<3, kR, kG, kB, kKind6>(luma + done, c1 + done / 2, c2 + done / 2, dest + 3 * done, n - done);
}

__attribute__((target("avx2"))) bool FromLumaChromaFixedAvx2(const AcKindLayout& kind, std::int32_t bpp,
                                                             const std::int32_t* luma, const std::int32_t* c1,
                                                             const std::int32_t* c2, std::uint8_t* dest,
                                                             std::int32_t n) {
  if (bpp == 3 && kind.channels == 3) {
    switch (kind.kind) {
      case 0: FromLumaChroma3Avx2<0, 1, 2, false>(luma, c1, c2, dest, n); return true;
      case 1: FromLumaChroma3Avx2<2, 1, 0, false>(luma, c1, c2, dest, n); return true;
      case 6: FromLumaChroma3Avx2<0, 1, 2, true>(luma, c1, c2, dest, n); return true;
      default: break;
    }
  }
  return FromLumaChromaFixedBody(kind, bpp, luma, c1, c2, dest, n);
}
#endif

bool FromLumaChromaFixed(const AcKindLayout& kind, std::int32_t bpp, const std::int32_t* luma, const std::int32_t* c1,
                         const std::int32_t* c2, std::uint8_t* dest, std::int32_t n) {
#ifdef AC_HAVE_AVX2_KERNELS
  if (ac::HasAvx2()) return FromLumaChromaFixedAvx2(kind, bpp, luma, c1, c2, dest, n);
#endif
  return FromLumaChromaFixedBody(kind, bpp, luma, c1, c2, dest, n);
}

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

void AcValuesToLumaChroma(const AcWorkConfig* config, const AcKindLayout& kind, const std::int32_t* luma,
                          const std::int32_t* c1, const std::int32_t* c2, std::uint8_t* lumaRow, std::uint8_t* c1Row,
                          std::uint8_t* c2Row, std::int32_t parity, std::int32_t my, std::int32_t mc) {
  // A kind-6 pixel holds the low bytes of its luma and of its pair's chroma; read back, a pair's
  // mean of two equal chroma bytes is that byte, and a last pixel without a partner has its own.
  const std::int32_t n = AcRowPixels(config, kind), pairs = (n + 1) / 2;
  std::uint8_t* __restrict__ y = lumaRow + my;
  for (std::int32_t x = 0; x < n; ++x) y[x] = static_cast<std::uint8_t>(luma[x]);
  RepeatEdges(lumaRow, my, n);
  // Chroma comes with even rows only. The gradient pass computes chroma on its even rows, and in
  // the combined mode its rows and the region pass's have the same parity (every region window
  // reaches an even number of rows ahead); so on an odd row `c1` and `c2` still hold the even
  // row's values, which the chroma rows already have: the mean of the two rows is what is there.
  if (parity != 0) return;
  std::uint8_t* __restrict__ d1 = c1Row + mc;
  std::uint8_t* __restrict__ d2 = c2Row + mc;
  for (std::int32_t k = 0; k < pairs; ++k) {
    d1[k] = static_cast<std::uint8_t>(c1[k]);
    d2[k] = static_cast<std::uint8_t>(c2[k]);
  }
  RepeatEdges(c1Row, mc, pairs);
  RepeatEdges(c2Row, mc, pairs);
}

void AcFromLumaChroma(const AcWorkConfig* config, const AcKindLayout& kind, const std::int32_t* luma,
                      const std::int32_t* c1, const std::int32_t* c2, std::uint8_t* dest) {
  const std::int32_t n = AcRowPixels(config, kind);
  const std::int32_t bpp = kind.channels * config->bitsPerChannel / 8;
  if (kind.kind == 6) {
    AcFromLumaChromaK6(config, kind, luma, c1, c2, dest);
    return;
  }
  if (FromLumaChromaFixed(kind, bpp, luma, c1, c2, dest, n)) return;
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
  if (FromLumaChromaFixed(kind, bpp, luma, c1, c2, dest, n)) return;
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
  // Rows of three 8-bit channels: the gradient pass's values straight into the region pass's
  // luma and chroma rows (the pixels between them are read by nothing else).
  const AcKindLayout& between = set->gradientDest;
  if (set->combinedHandOver && config->bitsPerChannel == 8 && set->gradientPrepared && set->regionPrepared &&
      between.kind == 6 && between.channels == 3 && set->regionSource.kind == 6 && set->regionSource.channels == 3 &&
      set->regionDest.channels == 3) {
    const std::int32_t r = AcGradientSmoothValues(config, set, rows + (c - g + h));
    if (r != 0) return r;
    return AcRegionSmoothRowFromGradient(config, set, set->regionRowList.data(), dest);
  }
  std::int32_t r =
      AcGradientSmoothRow(config, set, rows + (c - g + h), const_cast<std::uint8_t*>(set->regionRowList[2 * h]));
  if (r != 0) return r;
  return AcRegionSmoothRow(config, set, set->regionRowList.data(), dest);
}

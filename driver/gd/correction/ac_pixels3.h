// Rows of 3-byte pixels in 128-bit lanes: sixteen pixels (48 bytes) split into their three
// channels and joined again by byte shuffles (SSSE3, used by the AVX2 kernels).
#pragma once

#include <cstdint>

#include "driver/gd/correction/ac_int.h"

#ifdef AC_HAVE_AVX2_KERNELS
#include <immintrin.h>

namespace ac {

struct Shuffles3 {
  // split[c][v]: channel c's bytes from the v-th 16 bytes; join[v][c]: the v-th 16 bytes of the
  // pixels from channel c.
  alignas(16) std::uint8_t split[3][3][16];
  alignas(16) std::uint8_t join[3][3][16];
  Shuffles3() {
    for (int c = 0; c < 3; ++c)
      for (int v = 0; v < 3; ++v)
        for (int i = 0; i < 16; ++i) {
          const int from = 3 * i + c;
          split[c][v][i] = static_cast<std::uint8_t>(from / 16 == v ? from % 16 : 0x80);
          const int at = 16 * v + i;
          join[v][c][i] = static_cast<std::uint8_t>(at % 3 == c ? at / 3 : 0x80);
        }
  }
};
inline const Shuffles3& Shuffles() {
  static const Shuffles3 s;
  return s;
}

__attribute__((target("avx2"))) inline __m128i Mask(const std::uint8_t* m) {
  return _mm_load_si128(reinterpret_cast<const __m128i*>(m));
}

// Channel c of the sixteen pixels whose bytes are a, b, d.
__attribute__((target("avx2"))) inline __m128i Channel(const Shuffles3& s, int c, __m128i a, __m128i b, __m128i d) {
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a, Mask(s.split[c][0])), _mm_shuffle_epi8(b, Mask(s.split[c][1]))),
                      _mm_shuffle_epi8(d, Mask(s.split[c][2])));
}

// The 48 bytes of sixteen pixels from their channels ch[0..2], stored at dest.
__attribute__((target("avx2"))) inline void Join3(const Shuffles3& s, const __m128i ch[3], std::uint8_t* dest) {
  for (int v = 0; v < 3; ++v) {
    const __m128i out = _mm_or_si128(
        _mm_or_si128(_mm_shuffle_epi8(ch[0], Mask(s.join[v][0])), _mm_shuffle_epi8(ch[1], Mask(s.join[v][1]))),
        _mm_shuffle_epi8(ch[2], Mask(s.join[v][2])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest + 16 * v), out);
  }
}

// The 48 bytes of sixteen pixels at p.
__attribute__((target("avx2"))) inline void Load48(const std::uint8_t* p, __m128i* a, __m128i* b, __m128i* d) {
  *a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  *b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
  *d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
}

}  // namespace ac

#endif

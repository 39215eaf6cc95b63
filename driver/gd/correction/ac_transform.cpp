// The pixel transform: rows through a final table with 8-bit samples by trilinear
// interpolation, with the per-input index tables and corner offsets computed at creation and a
// dithered 8-bit output.
#include <algorithm>
#include <cstring>
#include <new>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#endif

#include "driver/gd/correction/ac_int.h"
#include "driver/gd/correction/ac_pipeline.h"

namespace {

// Samples per pixel and sample positions of channels 0, 1, 2 and of the extra channel (-1 none).
struct Layout {
  std::int32_t samples;
  std::int32_t pos[3];
  std::int32_t extra;
};
Layout LayoutOf(std::int32_t layout) {
  switch (layout) {
    case 0: case 6: case 8: case 9: return {3, {0, 1, 2}, -1};
    case 1: return {3, {2, 1, 0}, -1};
    case 2: return {4, {1, 2, 3}, 0};
    case 3: return {4, {3, 2, 1}, 0};
    case 4: return {4, {0, 1, 2}, 3};
    case 5: return {4, {2, 1, 0}, 3};
    case 7: return {4, {0, 1, 2}, -1};
    case 10: return {1, {0, 0, 0}, -1};
    default: return {layout - 6, {0, 1, 2}, -1};   // 11..15: 5..9 samples in order
  }
}

// Index table of one input for input depth bits (8 or 16) over c nodes of a byte node list.
void BuildIndex(std::int32_t bits, std::int32_t c, const std::uint8_t* list, std::vector<std::uint8_t>* index,
                std::vector<std::uint32_t>* weight) {
  const std::int64_t size = std::int64_t{1} << bits;
  std::vector<std::int64_t> p(static_cast<std::size_t>(c));
  for (std::int32_t k = 0; k < c; ++k) {
    if (list != nullptr) p[k] = static_cast<std::int64_t>(list[k] * static_cast<double>(size) / 256.0 + 0.5);
    else p[k] = static_cast<std::int64_t>((bits == 8 ? 256.0 : 65536.0) / (c - 1) * k);
  }
  p[0] = 0;
  p[c - 1] = size - 1;
  const std::uint32_t full = bits == 8 ? 255 : 65535;
  const double f = bits == 8 ? 255.0 : 65536.0;
  index->assign(static_cast<std::size_t>(size), 0);
  weight->assign(static_cast<std::size_t>(size), 0);
  std::int32_t l = 0;
  for (std::int64_t m = 0; m < size; ++m) {
    std::uint32_t idx, frac;
    if (l < c && m == p[l]) {
      if (l == 0) idx = 0, frac = 0;
      else if (m == size - 1) idx = static_cast<std::uint32_t>(l - 1), frac = full;
      else idx = static_cast<std::uint32_t>(l), frac = 0;
      ++l;
    } else {
      const std::int64_t a = p[l - 1], b = p[l];
      idx = static_cast<std::uint32_t>(l - 1);
      frac = static_cast<std::uint32_t>(static_cast<double>(m - a) / static_cast<double>(b - a) * f + 0.5);
    }
    (*index)[static_cast<std::size_t>(m)] = static_cast<std::uint8_t>(idx);
    (*weight)[static_cast<std::size_t>(m)] = frac + (m == size - 1 ? 1 : 0);
  }
}

// a * (65536 - w) + b * w + 0x8000 stays below 2^32 for a, b <= 65535 and w <= 65536, and equals
// a * 65536 + (b - a) * w + 0x8000 modulo 2^32, so the one-multiply form gives the same bits.
inline std::uint32_t Lerp16(std::uint32_t a, std::uint32_t b, std::uint32_t w) {
  return ((a << 16) + (b - a) * w + 0x8000) >> 16;
}

// An interpolated 16-bit sum to 8 bits with the rounding or dither offset d, at most 255.
inline std::uint8_t Quantise8(std::uint32_t r, std::uint32_t d) {
  return static_cast<std::uint8_t>(std::min<std::uint32_t>((r + d) >> 8, 255));
}

}  // namespace

std::int32_t AcCreateTransformFor(std::unique_ptr<AcTransform>* out, const AcRowGeometry& g, const AcLut& table,
                                  std::int32_t flags) {
  if (out == nullptr) return AcMapTransformError(-1400);
  // Table part and image format checks.
  if (table.sampleFormat != 0 || table.inputs < 1 || table.inputs > 9 || table.outputs < 1 || table.outputs > 9 ||
      table.counts.size() < static_cast<std::size_t>(table.inputs))
    return AcMapTransformError(-1600);
  for (std::int32_t i = 0; i < table.inputs; ++i) {
    if (table.counts[i] < 2 || table.counts[i] > 255) return AcMapTransformError(-1601);
    if (table.nodeLists != nullptr) {
      const auto* list = static_cast<const std::uint8_t*>(table.nodeLists[i]);
      if (list[0] != 0 || list[table.counts[i] - 1] != 255) return AcMapTransformError(-1601);
      for (std::int32_t k = 1; k < table.counts[i]; ++k)
        if (list[k] <= list[k - 1]) return AcMapTransformError(-1601);
    }
  }
  const std::int32_t inLayout = AcPixelLayoutOf(g.inFormat), outLayout = AcPixelLayoutOf(g.outFormat);
  if (g.width < 1 || g.height < 1 || g.inRowBytes < 1 || g.outRowBytes < 1 || g.inBits < 1 || g.inBits > 32 ||
      g.outBits < 1 || g.outBits > 32)
    return AcMapTransformError(-2200);
  try {
    auto t = std::make_unique<AcTransform>();
    t->inputs = table.inputs;
    t->outputs = table.outputs;
    t->counts = table.counts;
    t->samples = table.samples.data();
    t->noDither = (flags & 1) ? 0 : 1;
    t->width = g.width;
    t->height = g.height;
    t->inBits = g.inBits;
    t->inRowBytes = g.inRowBytes;
    t->inLayout = inLayout;
    t->outBits = g.outBits;
    t->outRowBytes = g.outRowBytes;
    t->outLayout = outLayout;
    if (t->inputs == 3 && t->outputs == 3) {
      for (int i = 0; i < 3; ++i) {
        const auto* list = table.nodeLists ? static_cast<const std::uint8_t*>(table.nodeLists[i]) : nullptr;
        std::vector<std::uint32_t> w;
        BuildIndex(8, table.counts[i], list, &t->index8[i], &w);
        t->weight8[i].assign(w.begin(), w.end());
        std::vector<std::uint8_t> index16;
        BuildIndex(16, table.counts[i], list, &index16, &w);
        t->node16[i].resize(w.size());
        for (std::size_t v = 0; v < w.size(); ++v) t->node16[i][v] = std::uint32_t{index16[v]} << 17 | w[v];
      }
      t->stride[2] = t->outputs;
      t->stride[1] = t->stride[2] * t->counts[2];
      t->stride[0] = t->stride[1] * t->counts[1];
      for (int j = 0; j < 8; ++j)
        t->corner[j] = (j & 1 ? t->stride[0] : 0) + (j & 2 ? t->stride[1] : 0) + (j & 4 ? t->stride[2] : 0);
      if (static_cast<std::int64_t>(t->stride[0]) * t->counts[0] < (std::int64_t{1} << 22))
        for (int i = 0; i < 3; ++i) {
          t->node8[i].resize(256);
          for (int v = 0; v < 256; ++v) t->node8[i][v] = t->index8[i][v] * t->stride[i] << 9 | t->weight8[i][v];
        }
    }
    *out = std::move(t);
    return 0;
  } catch (const std::bad_alloc&) {
    return AcMapTransformError(-1000);
  }
}

void AcLutRow8Portable(AcTransform* t, const std::uint8_t* in, std::uint8_t* out) {
  // Everything the loop reads is held in locals: the output bytes may alias any memory, so
  // fields read through t would be reloaded after every store.
  const Layout li = LayoutOf(t->inLayout), lo = LayoutOf(t->outLayout);
  const std::int32_t ia = li.pos[0], ib = li.pos[1], ic = li.pos[2], is = li.samples;
  const std::int32_t oa = lo.pos[0], ob = lo.pos[1], oc = lo.pos[2], os = lo.samples;
  const std::int32_t row = t->rowCounter, width = t->width;
  const bool dither = t->noDither == 0;
  std::uint32_t seed = t->seed;
  std::uint32_t key = 0xFFFFFFFFu;
  std::uint32_t r0 = 0, r1 = 0, r2 = 0;
  std::uint8_t v0 = 0, v1 = 0, v2 = 0;
  const std::uint8_t* s = t->samples;
  const std::uint8_t* idx0 = t->index8[0].data();
  const std::uint8_t* idx1 = t->index8[1].data();
  const std::uint8_t* idx2 = t->index8[2].data();
  const std::uint16_t* w0t = t->weight8[0].data();
  const std::uint16_t* w1t = t->weight8[1].data();
  const std::uint16_t* w2t = t->weight8[2].data();
  const std::int32_t s0 = t->stride[0], s1 = t->stride[1], s2 = t->stride[2];
  const std::int32_t c1 = t->corner[1], c2 = t->corner[2], c3 = t->corner[3], c4 = t->corner[4], c5 = t->corner[5],
                     c6 = t->corner[6], c7 = t->corner[7];
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint32_t a = in[ia], b = in[ib], c = in[ic];
    const std::uint32_t k = a << 16 | b << 8 | c;
    const bool fresh = k != key;
    if (fresh) {
      key = k;
      const std::uint32_t wa = w0t[a], wb = w1t[b], wc = w2t[c];
      const std::uint8_t* p = s + idx0[a] * s0 + idx1[b] * s1 + idx2[c] * s2;
      // Corner weights: bit 0 input 0, bit 1 input 1, bit 2 input 2 (sum 2^24).
      const std::uint32_t ua = 256 - wa, ub = 256 - wb, uc = 256 - wc;
      const std::uint32_t q0 = ua * ub, q1 = wa * ub, q2 = ua * wb, q3 = wa * wb;
      const std::uint32_t w0 = q0 * uc, w1 = q1 * uc, w2 = q2 * uc, w3 = q3 * uc;
      const std::uint32_t w4 = q0 * wc, w5 = q1 * wc, w6 = q2 * wc, w7 = q3 * wc;
      auto sum = [&](int o) {
        return (w0 * p[o] + w1 * p[c1 + o] + w2 * p[c2 + o] + w3 * p[c3 + o] + w4 * p[c4 + o] + w5 * p[c5 + o] +
                w6 * p[c6 + o] + w7 * p[c7 + o] + 0x8000) >> 16;
      };
      r0 = sum(0), r1 = sum(1), r2 = sum(2);
      if (!dither) {
        v0 = Quantise8(r0, 128);
        v1 = Quantise8(r1, 128);
        v2 = Quantise8(r2, 128);
      }
    }
    if (dither) {
      seed = seed * 13 + 1;
      const std::uint32_t d = 128 * static_cast<std::uint32_t>((row + x) & 1) + (seed >> 25);
      v0 = Quantise8(r0, d);
      v1 = Quantise8(r1, d);
      v2 = Quantise8(r2, d);
    }
    out[oa] = v0;
    out[ob] = v1;
    out[oc] = v2;
    in += is;
    out += os;
  }
  t->seed = seed;
}

void AcLutRow16Portable(AcTransform* t, const std::uint16_t* in, std::uint16_t* out) {
  // As in AcLutRow8, the loop's state is held in locals (the stores may alias), and a pixel equal
  // to the one before it repeats its result. The table has three outputs, so the corners along
  // input 2 lie 3 bytes on: four corner pointers a pixel and constant offsets, few enough values
  // for the registers.
  const Layout li = LayoutOf(t->inLayout), lo = LayoutOf(t->outLayout);
  const std::int32_t ia = li.pos[0], ib = li.pos[1], ic = li.pos[2], is = li.samples;
  const std::int32_t oa = lo.pos[0], ob = lo.pos[1], oc = lo.pos[2], os = lo.samples;
  const std::int32_t width = t->width;
  const std::uint8_t* s = t->samples;
  const std::uint32_t* n0 = t->node16[0].data();
  const std::uint32_t* n1 = t->node16[1].data();
  const std::uint32_t* n2 = t->node16[2].data();
  const std::ptrdiff_t s0 = t->stride[0], s1 = t->stride[1];
  std::uint64_t key = ~std::uint64_t{0};
  std::uint16_t v0 = 0, v1 = 0, v2 = 0;
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint32_t a = in[ia], b = in[ib], c = in[ic];
    const std::uint64_t k = std::uint64_t{a} << 32 | b << 16 | c;
    if (k != key) {
      key = k;
      const std::uint32_t na = n0[a], nb = n1[b], nc = n2[c];
      const std::uint32_t wa = na & 0x1FFFF, wb = nb & 0x1FFFF, wc = nc & 0x1FFFF;
      // Corners 0, 1 (input 0), 2 (input 1), 3 (both); each + 3 for input 2.
      const std::uint8_t* p0 = s + static_cast<std::ptrdiff_t>(na >> 17) * s0 + static_cast<std::ptrdiff_t>(nb >> 17) * s1 +
                               static_cast<std::ptrdiff_t>(nc >> 17) * 3;
      const std::uint8_t* p1 = p0 + s0;
      const std::uint8_t* p2 = p0 + s1;
      const std::uint8_t* p3 = p1 + s1;
      auto channel = [&](int o) {
        const std::uint32_t e0 = Lerp16(p0[o] * 257u, p1[o] * 257u, wa);
        const std::uint32_t e2 = Lerp16(p2[o] * 257u, p3[o] * 257u, wa);
        const std::uint32_t e4 = Lerp16(p0[3 + o] * 257u, p1[3 + o] * 257u, wa);
        const std::uint32_t e6 = Lerp16(p2[3 + o] * 257u, p3[3 + o] * 257u, wa);
        const std::uint32_t r = Lerp16(Lerp16(e0, e2, wb), Lerp16(e4, e6, wb), wc);
        return static_cast<std::uint16_t>(r > 65535 ? 65535 : r);
      };
      v0 = channel(0), v1 = channel(1), v2 = channel(2);
    }
    out[oa] = v0;
    out[ob] = v1;
    out[oc] = v2;
    in += is;
    out += os;
  }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
namespace {

// The same interpolation eight 32-bit lanes at a time: one vector holds a corner pair's six
// bytes (the three outputs at input 2's lower and upper node), so a pixel takes four lerps of
// vectors in place of 21 scalar ones. Lerp16 is exact modulo 2^32, as the lanes compute it, so
// the bits are those of the portable loop.
__attribute__((target("avx2"))) inline __m256i Lerp16x8(__m256i a, __m256i b, __m256i w) {
  const __m256i t = _mm256_add_epi32(_mm256_slli_epi32(a, 16), _mm256_mullo_epi32(_mm256_sub_epi32(b, a), w));
  return _mm256_srli_epi32(_mm256_add_epi32(t, _mm256_set1_epi32(0x8000)), 16);
}

// Six table bytes of a corner pair widened to lanes 2..7 and scaled by 257. The corner at the
// table's start is read from its first byte and moved up; the others from two bytes before, so
// no read leaves the table (the strides keep them two bytes or more inside it).
__attribute__((target("avx2"))) inline __m256i Widen(__m128i bytes) {
  const __m256i v = _mm256_cvtepu8_epi32(bytes);
  return _mm256_add_epi32(_mm256_slli_epi32(v, 8), v);
}
__attribute__((target("avx2"))) inline __m128i Load8(const std::uint8_t* p) {
  return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p));
}

__attribute__((target("avx2"))) void AcLutRow16Avx2(AcTransform* t, const std::uint16_t* in, std::uint16_t* out) {
  const Layout li = LayoutOf(t->inLayout), lo = LayoutOf(t->outLayout);
  const std::int32_t ia = li.pos[0], ib = li.pos[1], ic = li.pos[2], is = li.samples;
  const std::int32_t oa = lo.pos[0], ob = lo.pos[1], oc = lo.pos[2], os = lo.samples;
  const std::int32_t width = t->width;
  const std::uint8_t* s = t->samples;
  const std::uint32_t* n0 = t->node16[0].data();
  const std::uint32_t* n1 = t->node16[1].data();
  const std::uint32_t* n2 = t->node16[2].data();
  const std::ptrdiff_t s0 = t->stride[0], s1 = t->stride[1];
  // Lanes 5..7 (the upper node along input 2) moved down to 2..4.
  const __m256i upper = _mm256_setr_epi32(0, 1, 5, 6, 7, 5, 6, 7);
  const __m256i full = _mm256_set1_epi32(65535);
  std::uint64_t key = ~std::uint64_t{0};
  std::uint16_t v0 = 0, v1 = 0, v2 = 0;
  for (std::int32_t x = 0; x < width; ++x) {
    const std::uint32_t a = in[ia], b = in[ib], c = in[ic];
    const std::uint64_t k = std::uint64_t{a} << 32 | b << 16 | c;
    if (k != key) {
      key = k;
      const std::uint32_t na = n0[a], nb = n1[b], nc = n2[c];
      const __m256i wa = _mm256_set1_epi32(static_cast<int>(na & 0x1FFFF));
      const __m256i wb = _mm256_set1_epi32(static_cast<int>(nb & 0x1FFFF));
      const __m256i wc = _mm256_set1_epi32(static_cast<int>(nc & 0x1FFFF));
      const std::uint8_t* p0 = s + static_cast<std::ptrdiff_t>(na >> 17) * s0 + static_cast<std::ptrdiff_t>(nb >> 17) * s1 +
                               static_cast<std::ptrdiff_t>(nc >> 17) * 3;
      const std::uint8_t* p1 = p0 + s0;
      const std::uint8_t* p2 = p0 + s1;
      const std::uint8_t* p3 = p1 + s1;
      const __m256i c0 = Widen(_mm_slli_si128(Load8(p0), 2));
      const __m256i c1 = Widen(Load8(p1 - 2));
      const __m256i c2 = Widen(Load8(p2 - 2));
      const __m256i c3 = Widen(Load8(p3 - 2));
      const __m256i e01 = Lerp16x8(c0, c1, wa);   // e0 | e4 of each output
      const __m256i e23 = Lerp16x8(c2, c3, wa);   // e2 | e6
      const __m256i f = Lerp16x8(e01, e23, wb);
      const __m256i r = _mm256_min_epu32(Lerp16x8(f, _mm256_permutevar8x32_epi32(f, upper), wc), full);
      const __m128i lo4 = _mm256_castsi256_si128(r);
      v0 = static_cast<std::uint16_t>(_mm_extract_epi32(lo4, 2));
      v1 = static_cast<std::uint16_t>(_mm_extract_epi32(lo4, 3));
      v2 = static_cast<std::uint16_t>(_mm256_extract_epi32(r, 4));
    }
    out[oa] = v0;
    out[ob] = v1;
    out[oc] = v2;
    in += is;
    out += os;
  }
}

// Adds weight w times the three bytes after the first of the gathered corner words to the sums.
__attribute__((target("avx2"), always_inline)) inline void AddCorner(const int* base, __m256i off, __m256i w,
                                                                      __m256i* r0, __m256i* r1, __m256i* r2) {
  const __m256i byte = _mm256_set1_epi32(255);
  const __m256i g = _mm256_i32gather_epi32(base, off, 1);
  *r0 = _mm256_add_epi32(*r0, _mm256_mullo_epi32(w, _mm256_and_si256(_mm256_srli_epi32(g, 8), byte)));
  *r1 = _mm256_add_epi32(*r1, _mm256_mullo_epi32(w, _mm256_and_si256(_mm256_srli_epi32(g, 16), byte)));
  *r2 = _mm256_add_epi32(*r2, _mm256_mullo_epi32(w, _mm256_srli_epi32(g, 24)));
}

// Eight 3-byte pixels at a time, one pixel a lane: the node offsets and fractions of the three
// inputs gathered from their packed tables, the eight corners' bytes gathered from the samples, and the
// sum of weight times byte over the corners in 32 bits. Every weight and product is the portable
// loop's, and the sum is exact (below 2^32), so the bits are the same. The dither's seed steps
// once a pixel, so the eight seeds of a block are those of one step of 13^k and its offset.
// Returns the pixels done (a multiple of eight); the caller finishes the row.
__attribute__((target("avx2"))) std::int32_t LutBlocks8(const AcTransform* t, const std::uint8_t* in,
                                                        std::uint8_t* out, std::uint32_t* seedInOut) {
  const Layout li = LayoutOf(t->inLayout), lo = LayoutOf(t->outLayout);
  const std::int32_t width = t->width;
  const std::int32_t blocks = width / 8;
  if (blocks == 0 || t->node8[0].empty() || t->stride[2] != 3) return 0;
  const bool dither = t->noDither == 0;
  // Input: the 16 bytes from pixel 0 in the low lane and from pixel 4 less 4 bytes (so that no
  // byte after the block is read) in the high lane; each 32-bit lane takes its pixel's inputs
  // 0, 1, 2 as bytes 0, 1, 2.
  alignas(32) std::int8_t inMask[32], outMask[32];
  for (int k = 0; k < 4; ++k) {
    for (int j = 0; j < 3; ++j) {
      inMask[4 * k + j] = static_cast<std::int8_t>(3 * k + li.pos[j]);
      inMask[16 + 4 * k + j] = static_cast<std::int8_t>(4 + 3 * k + li.pos[j]);
    }
    inMask[4 * k + 3] = inMask[16 + 4 * k + 3] = -128;
  }
  // Output: lane k holds outputs 0, 1, 2 as bytes 0, 1, 2; each half packs its four pixels into
  // its low 12 bytes at the output layout's positions.
  for (int i = 0; i < 16; ++i) outMask[i] = outMask[16 + i] = -128;
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 3; ++j) {
      outMask[3 * k + lo.pos[j]] = static_cast<std::int8_t>(4 * k + j);
      outMask[16 + 3 * k + lo.pos[j]] = static_cast<std::int8_t>(4 * k + j);
    }
  const __m256i inShuffle = _mm256_load_si256(reinterpret_cast<const __m256i*>(inMask));
  const __m256i outShuffle = _mm256_load_si256(reinterpret_cast<const __m256i*>(outMask));
  const __m256i pack = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7);
  const __m256i byte = _mm256_set1_epi32(255);
  const __m256i full = _mm256_set1_epi32(256);
  const __m256i round = _mm256_set1_epi32(0x8000);
  const __m256i top = _mm256_set1_epi32(255);
  // Seeds of the block's pixels from the seed before it: s_k = 13^(k+1) s + (13^(k+1) - 1) / 12.
  std::uint32_t mul[8], add[8];
  {
    std::uint32_t m = 1, a = 0;
    for (int k = 0; k < 8; ++k) {
      m *= 13u;
      a = a * 13u + 1u;
      mul[k] = m;
      add[k] = a;
    }
  }
  const __m256i seedMul = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(mul));
  const __m256i seedAdd = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(add));
  // 128 for the pixels whose (row + x) is odd; blocks start at even x.
  const __m256i parity = (t->rowCounter & 1) ? _mm256_setr_epi32(128, 0, 128, 0, 128, 0, 128, 0)
                                             : _mm256_setr_epi32(0, 128, 0, 128, 0, 128, 0, 128);
  const __m256i plain = _mm256_set1_epi32(128);
  std::uint32_t seed = *seedInOut;
  const int* n0 = t->node8[0].data();
  const int* n1 = t->node8[1].data();
  const int* n2 = t->node8[2].data();
  const __m256i fraction = _mm256_set1_epi32(511);
  const std::uint8_t* s = t->samples;
  // Corners p and p + 4 (input 2's lower and upper node) lie 3 bytes apart: one 8-byte read gives
  // a pair's six bytes, four reads a pixel. Pair 0 is read from its own first byte (bytes 0..5),
  // the others from two bytes before theirs (bytes 2..7), so that no read leaves the table (the
  // last corner's three bytes end it).
  const long long* pairBase[4];
  pairBase[0] = reinterpret_cast<const long long*>(s);
  for (int j = 1; j < 4; ++j) pairBase[j] = reinterpret_cast<const long long*>(s + t->corner[j] - 2);
  // Each channel's lower and upper byte as the 16-bit halves of a lane, pixels 0, 1 of each half
  // of the first read in lanes 0, 1 and pixels 0, 1 of each half of the second in lanes 2, 3: the
  // lanes hold pixels 0 1 4 5 2 3 6 7, and the weights are put in that order too.
  __m256i pick[2][3][2];
  for (int first = 0; first < 2; ++first)
    for (int ch = 0; ch < 3; ++ch) {
      alignas(32) std::int8_t m[2][32];
      const int d = first == 0 ? 0 : 2;
      for (int i = 0; i < 32; ++i) m[0][i] = m[1][i] = -128;
      for (int half = 0; half < 2; ++half)
        for (int q = 0; q < 2; ++q) {
          const int at = 16 * half + 4 * q;
          m[0][at] = m[1][at + 8] = static_cast<std::int8_t>(8 * q + d + ch);
          m[0][at + 2] = m[1][at + 10] = static_cast<std::int8_t>(8 * q + d + 3 + ch);
        }
      pick[first][ch][0] = _mm256_load_si256(reinterpret_cast<const __m256i*>(m[0]));
      pick[first][ch][1] = _mm256_load_si256(reinterpret_cast<const __m256i*>(m[1]));
    }
  const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);   // its own inverse
  for (std::int32_t blk = 0; blk < blocks; ++blk) {
    const __m128i lo16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
    const __m128i hi16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + 8));
    const __m256i pix = _mm256_shuffle_epi8(_mm256_set_m128i(hi16, lo16), inShuffle);
    const __m256i a = _mm256_and_si256(pix, byte);
    const __m256i b = _mm256_and_si256(_mm256_srli_epi32(pix, 8), byte);
    const __m256i c = _mm256_srli_epi32(pix, 16);
    const __m256i na = _mm256_i32gather_epi32(n0, a, 4);
    const __m256i nb = _mm256_i32gather_epi32(n1, b, 4);
    const __m256i nc = _mm256_i32gather_epi32(n2, c, 4);
    const __m256i off = _mm256_add_epi32(_mm256_add_epi32(_mm256_srli_epi32(na, 9), _mm256_srli_epi32(nb, 9)),
                                         _mm256_srli_epi32(nc, 9));
    const __m256i wa = _mm256_permutevar8x32_epi32(_mm256_and_si256(na, fraction), order);
    const __m256i wb = _mm256_permutevar8x32_epi32(_mm256_and_si256(nb, fraction), order);
    const __m256i wc = _mm256_permutevar8x32_epi32(_mm256_and_si256(nc, fraction), order);
    const __m256i ua = _mm256_sub_epi32(full, wa), ub = _mm256_sub_epi32(full, wb), uc = _mm256_sub_epi32(full, wc);
    const __m256i q[4] = {_mm256_mullo_epi32(ua, ub), _mm256_mullo_epi32(wa, ub), _mm256_mullo_epi32(ua, wb),
                          _mm256_mullo_epi32(wa, wb)};
    // uc and wc (both at most 256) as the 16-bit halves of a lane: a multiply-add gives a pair's
    // uc * lower + wc * upper of a channel.
    const __m256i along = _mm256_or_si256(uc, _mm256_slli_epi32(wc, 16));
    const __m128i offLo = _mm256_castsi256_si128(off), offHi = _mm256_extracti128_si256(off, 1);
    __m256i r0 = round, r1 = round, r2 = round;
    for (int p = 0; p < 4; ++p) {
      const __m256i g0 = _mm256_i32gather_epi64(pairBase[p], offLo, 1);
      const __m256i g1 = _mm256_i32gather_epi64(pairBase[p], offHi, 1);
      const int f = p == 0 ? 0 : 1;
      __m256i* r[3] = {&r0, &r1, &r2};
      for (int ch = 0; ch < 3; ++ch) {
        const __m256i pair = _mm256_or_si256(_mm256_shuffle_epi8(g0, pick[f][ch][0]), _mm256_shuffle_epi8(g1, pick[f][ch][1]));
        *r[ch] = _mm256_add_epi32(*r[ch], _mm256_mullo_epi32(q[p], _mm256_madd_epi16(pair, along)));
      }
    }
    r0 = _mm256_permutevar8x32_epi32(r0, order);
    r1 = _mm256_permutevar8x32_epi32(r1, order);
    r2 = _mm256_permutevar8x32_epi32(r2, order);
    r0 = _mm256_srli_epi32(r0, 16);
    r1 = _mm256_srli_epi32(r1, 16);
    r2 = _mm256_srli_epi32(r2, 16);
    __m256i d = plain;
    if (dither) {
      const __m256i seeds = _mm256_add_epi32(_mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(seed)), seedMul), seedAdd);
      seed = static_cast<std::uint32_t>(_mm256_extract_epi32(seeds, 7));
      d = _mm256_add_epi32(parity, _mm256_srli_epi32(seeds, 25));
    }
    const __m256i v0 = _mm256_min_epu32(_mm256_srli_epi32(_mm256_add_epi32(r0, d), 8), top);
    const __m256i v1 = _mm256_min_epu32(_mm256_srli_epi32(_mm256_add_epi32(r1, d), 8), top);
    const __m256i v2 = _mm256_min_epu32(_mm256_srli_epi32(_mm256_add_epi32(r2, d), 8), top);
    const __m256i packed = _mm256_or_si256(v0, _mm256_or_si256(_mm256_slli_epi32(v1, 8), _mm256_slli_epi32(v2, 16)));
    const __m256i bytes = _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(packed, outShuffle), pack);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm256_castsi256_si128(bytes));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + 16), _mm256_extracti128_si256(bytes, 1));
    in += 24;
    out += 24;
  }
  *seedInOut = seed;
  return 8 * blocks;
}

// The 8-bit loop with the eight-corner sum in lanes: corner pair j (corners j and j + 4, whose
// bytes lie three apart) holds its six bytes in lanes 2..7 with weight w_j in lanes 2..4 and
// w_(j+4) in 5..7. The sum is exact (it stays below 2^32), so its order does not change the bits.
__attribute__((target("avx2"))) void AcLutRow8Avx2(AcTransform* t, const std::uint8_t* in, std::uint8_t* out) {
  const Layout li = LayoutOf(t->inLayout), lo = LayoutOf(t->outLayout);
  const std::int32_t ia = li.pos[0], ib = li.pos[1], ic = li.pos[2], is = li.samples;
  const std::int32_t oa = lo.pos[0], ob = lo.pos[1], oc = lo.pos[2], os = lo.samples;
  const std::int32_t row = t->rowCounter, width = t->width;
  const bool dither = t->noDither == 0;
  std::uint32_t seed = t->seed;
  std::uint32_t key = 0xFFFFFFFFu;
  std::uint32_t r0 = 0, r1 = 0, r2 = 0;
  std::uint8_t v0 = 0, v1 = 0, v2 = 0;
  const std::uint8_t* s = t->samples;
  const std::uint8_t* idx0 = t->index8[0].data();
  const std::uint8_t* idx1 = t->index8[1].data();
  const std::uint8_t* idx2 = t->index8[2].data();
  const std::uint16_t* w0t = t->weight8[0].data();
  const std::uint16_t* w1t = t->weight8[1].data();
  const std::uint16_t* w2t = t->weight8[2].data();
  const std::int32_t s0 = t->stride[0], s1 = t->stride[1], s2 = t->stride[2];
  const std::int32_t c1 = t->corner[1], c2 = t->corner[2], c3 = t->corner[3];
  const __m256i upper = _mm256_setr_epi32(0, 1, 5, 6, 7, 5, 6, 7);
  const __m256i round = _mm256_set1_epi32(0x8000);
  std::int32_t x = 0;
  if (is == 3 && os == 3) {
    x = LutBlocks8(t, in, out, &seed);
    in += 3 * x;
    out += 3 * x;
  }
  for (; x < width; ++x) {
    const std::uint32_t a = in[ia], b = in[ib], c = in[ic];
    const std::uint32_t k = a << 16 | b << 8 | c;
    if (k != key) {
      key = k;
      const std::uint32_t wa = w0t[a], wb = w1t[b], wc = w2t[c];
      const std::uint8_t* p = s + idx0[a] * s0 + idx1[b] * s1 + idx2[c] * s2;
      const std::uint32_t ua = 256 - wa, ub = 256 - wb, uc = 256 - wc;
      // uc for the lower node along input 2 (lanes 2..4), wc for the upper (5..7).
      const __m256i w2 = _mm256_blend_epi32(_mm256_set1_epi32(static_cast<int>(uc)),
                                            _mm256_set1_epi32(static_cast<int>(wc)), 0xE0);
      const __m256i q0 = _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(ua * ub)), w2);
      const __m256i q1 = _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(wa * ub)), w2);
      const __m256i q2 = _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(ua * wb)), w2);
      const __m256i q3 = _mm256_mullo_epi32(_mm256_set1_epi32(static_cast<int>(wa * wb)), w2);
      const __m256i b0 = _mm256_cvtepu8_epi32(_mm_slli_si128(Load8(p), 2));
      const __m256i b1 = _mm256_cvtepu8_epi32(Load8(p + c1 - 2));
      const __m256i b2 = _mm256_cvtepu8_epi32(Load8(p + c2 - 2));
      const __m256i b3 = _mm256_cvtepu8_epi32(Load8(p + c3 - 2));
      const __m256i sum = _mm256_add_epi32(
          _mm256_add_epi32(_mm256_mullo_epi32(q0, b0), _mm256_mullo_epi32(q1, b1)),
          _mm256_add_epi32(_mm256_mullo_epi32(q2, b2), _mm256_mullo_epi32(q3, b3)));
      const __m256i r = _mm256_srli_epi32(
          _mm256_add_epi32(_mm256_add_epi32(sum, _mm256_permutevar8x32_epi32(sum, upper)), round), 16);
      const __m128i lo4 = _mm256_castsi256_si128(r);
      r0 = static_cast<std::uint32_t>(_mm_extract_epi32(lo4, 2));
      r1 = static_cast<std::uint32_t>(_mm_extract_epi32(lo4, 3));
      r2 = static_cast<std::uint32_t>(_mm256_extract_epi32(r, 4));
      if (!dither) {
        v0 = Quantise8(r0, 128);
        v1 = Quantise8(r1, 128);
        v2 = Quantise8(r2, 128);
      }
    }
    if (dither) {
      seed = seed * 13 + 1;
      const std::uint32_t d = 128 * static_cast<std::uint32_t>((row + x) & 1) + (seed >> 25);
      v0 = Quantise8(r0, d);
      v1 = Quantise8(r1, d);
      v2 = Quantise8(r2, d);
    }
    out[oa] = v0;
    out[ob] = v1;
    out[oc] = v2;
    in += is;
    out += os;
  }
  t->seed = seed;
}

bool HasAvx2() { return ac::HasAvx2(); }

}  // namespace

void AcLutRow8(AcTransform* t, const std::uint8_t* in, std::uint8_t* out) {
  if (HasAvx2()) AcLutRow8Avx2(t, in, out);
  else AcLutRow8Portable(t, in, out);
}

void AcLutRow16(AcTransform* t, const std::uint16_t* in, std::uint16_t* out) {
  if (HasAvx2()) AcLutRow16Avx2(t, in, out);
  else AcLutRow16Portable(t, in, out);
}
#else
void AcLutRow8(AcTransform* t, const std::uint8_t* in, std::uint8_t* out) { AcLutRow8Portable(t, in, out); }
void AcLutRow16(AcTransform* t, const std::uint16_t* in, std::uint16_t* out) { AcLutRow16Portable(t, in, out); }
#endif

namespace {

void CopyExtraChannel(const AcTransform& t, const std::uint8_t* in, std::uint8_t* out) {
  if (t.outLayout < 2 || t.outLayout > 5) return;
  const Layout li = LayoutOf(t.inLayout), lo = LayoutOf(t.outLayout);
  const bool fromExtra = t.inLayout >= 2 && t.inLayout <= 5;
  if (!fromExtra && t.inLayout > 1) return;
  for (std::int32_t x = 0; x < t.width; ++x) {
    std::uint32_t v = 0;
    if (fromExtra) {
      const std::size_t at = static_cast<std::size_t>(x) * li.samples + li.extra;
      if (t.inBits == 16) {
        std::uint16_t w;
        std::memcpy(&w, in + 2 * at, 2);
        v = w;
      } else {
        v = in[at];
      }
      if (t.inBits == 8 && t.outBits == 16) v *= 257;
      if (t.inBits == 16 && t.outBits == 8) v = (v + 128) >> 8 > 255 ? 255 : (v + 128) >> 8;
    }
    const std::size_t to = static_cast<std::size_t>(x) * lo.samples + lo.extra;
    if (t.outBits == 16) {
      const std::uint16_t w = static_cast<std::uint16_t>(v);
      std::memcpy(out + 2 * to, &w, 2);
    } else {
      out[to] = static_cast<std::uint8_t>(v);
    }
  }
}

}  // namespace

std::int32_t AcTransformRow(AcTransform* t, std::int32_t rows, const std::uint8_t* in, std::uint8_t* out) {
  if (t == nullptr || in == nullptr || out == nullptr) return -1400;
  if (rows < 1) return -2400;
  if (t->inputs != 3 || t->outputs != 3) return -1600;
  if (t->inBits == 8 && t->outBits == 8) AcLutRow8(t, in, out);
  else if (t->inBits == 16 && t->outBits == 16)
    AcLutRow16(t, reinterpret_cast<const std::uint16_t*>(in), reinterpret_cast<std::uint16_t*>(out));
  else return -1600;
  ++t->rowCounter;
  CopyExtraChannel(*t, in, out);
  return 0;
}

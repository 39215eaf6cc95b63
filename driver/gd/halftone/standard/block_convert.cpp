// Block converters: a run of column pairs of a line pair into block words of every plane.
// One routine per plane count (a template instance), so no plane loop runs inside the
// pixel loop beyond the fixed, unrolled one of the instance.
#include <cstdlib>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "driver/gd/halftone/standard/color_stage.h"

namespace zamh_std {

namespace {

template <int P>
struct Layout;
template <> struct Layout<1> { static constexpr int kWords = 1; static constexpr int kOff[1] = {3}; };
template <> struct Layout<4> { static constexpr int kWords = 1; static constexpr int kOff[4] = {3, 2, 1, 0}; };
template <> struct Layout<5> { static constexpr int kWords = 2; static constexpr int kOff[5] = {3, 1, 7, 5, 2}; };
template <> struct Layout<6> { static constexpr int kWords = 2; static constexpr int kOff[6] = {3, 1, 7, 5, 2, 0}; };
template <> struct Layout<7> { static constexpr int kWords = 2; static constexpr int kOff[7] = {3, 1, 7, 5, 2, 0, 6}; };
template <> struct Layout<8> {
  static constexpr int kWords = 2;
  static constexpr int kOff[8] = {3, 1, 7, 5, 2, 0, 6, 4};
};
template <> struct Layout<10> {
  static constexpr int kWords = 3;
  static constexpr int kOff[10] = {3, 1, 7, 5, 2, 0, 6, 4, 11, 9};
};

template <int P>
inline std::uint32_t PlaneByte(const std::uint32_t* entry, int k) {
  const int off = Layout<P>::kOff[k];
  return (entry[off >> 2] >> ((off & 3) * 8)) & 255u;
}

template <int P, int K>
inline std::uint32_t ByteAt(const std::uint32_t* entry) {
  constexpr int off = Layout<P>::kOff[K];
  return (entry[off >> 2] >> ((off & 3) * 8)) & 255u;
}

// Plane words of a detailed block (four entries) and of a flat one (one packed value), with
// every plane's byte position a constant of the instance.
template <int P, std::size_t... K>
inline void StoreDetailed(std::uint32_t* words, int W, int block, const std::uint32_t* e0, const std::uint32_t* e1,
                          const std::uint32_t* e2, const std::uint32_t* e3, std::index_sequence<K...>) {
  ((words[K * W + block] = ByteAt<P, K>(e0) << 24 | ByteAt<P, K>(e1) << 16 | ByteAt<P, K>(e2) << 8 | ByteAt<P, K>(e3)),
   ...);
}
template <int P, std::size_t... K>
inline void StoreFlat(std::uint32_t* words, int W, int block, const std::uint32_t* val, std::index_sequence<K...>) {
  ((words[K * W + block] = ByteAt<P, K>(val)), ...);
}

#if defined(__SSE2__)
// One plane's words of four flat blocks in one store: the byte at LUT offset kOff of each, from
// the four values' bytes transposed (`low` bytes 0 to 3 of each block, `high` 4 to 7).
template <int kOff>
inline void StorePlane4(std::uint32_t* to, __m128i low, __m128i high, __m128i zero) {
  const __m128i bytes = _mm_srli_si128(kOff < 4 ? low : high, 4 * (kOff & 3));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(to), _mm_unpacklo_epi16(_mm_unpacklo_epi8(bytes, zero), zero));
}

// StoreFlat of four consecutive flat blocks of a two-word entry (values as 64-bit words, word 1
// high): the same words, a plane at a time.
template <int P, std::size_t... K>
inline void StoreFlat4(std::uint32_t* words, int W, int block, const std::uint64_t* v, std::index_sequence<K...>) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i v01 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v));
  const __m128i v23 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(v + 2));
  const __m128i a = _mm_unpacklo_epi8(v01, v23);  // blocks 0 and 2, byte by byte
  const __m128i b = _mm_unpackhi_epi8(v01, v23);  // blocks 1 and 3
  const __m128i low = _mm_unpacklo_epi8(a, b), high = _mm_unpackhi_epi8(a, b);
  (StorePlane4<Layout<P>::kOff[K]>(words + K * W + block, low, high, zero), ...);
}
#endif

inline int Dist(int a, int b) { return a > b ? a - b : b - a; }

// The offset half a turn on: f + 128 below 128, f - 128 from there. Every offset is a byte (the
// noise word's top byte, or 0), where that is the flip of bit 7: no comparison.
inline std::uint32_t Complement(std::uint32_t f) { return f ^ 128u; }

// Entry of three channel values at offset r.
template <int P>
inline const std::uint32_t* EntryAt(const ZamhColorTable* t, const std::uint8_t* px, std::int32_t r) {
  const std::int32_t* pos = t->pos;
  const std::uint32_t idx = static_cast<std::uint32_t>(((pos[px[0]] + r) >> 8) * 1024 + ((pos[px[1]] + r) >> 8) * 32 +
                                                       ((pos[px[2]] + r) >> 8));
  return t->lut + idx * Layout<P>::kWords;
}

template <int P>
inline const std::uint32_t* EntryNodes(const ZamhColorTable* t, const std::int32_t p[3], std::int32_t add) {
  const std::uint32_t idx =
      static_cast<std::uint32_t>(((p[0] + add) >> 8) * 1024 + ((p[1] + add) >> 8) * 32 + ((p[2] + add) >> 8));
  return t->lut + idx * Layout<P>::kWords;
}

inline const std::uint32_t* GrayEntry(const ZamhColorTable* t, std::int32_t p) {
  return t->lut + static_cast<std::uint32_t>(p >> 8) * 1057u * static_cast<std::uint32_t>(t->words);
}

// Every comparison is made (no early exit): in a photograph nearly every block is flat, and the
// straight-line form costs less than nine branches.
inline bool Detailed3(const std::uint8_t* ul, const std::uint8_t* ur, const std::uint8_t* ll,
                      const std::uint8_t* lr) {
  bool d = false;
  for (int c = 0; c < 3; ++c) d = d | (Dist(ul[c], lr[c]) > 25) | (Dist(ur[c], ul[c]) > 25) | (Dist(ur[c], ll[c]) > 25);
  return d;
}

// Per-byte mean of two packed words: (a + b) >> 1, or (a + b + 1) >> 1 with `up` (0 or 1), in
// every byte lane at once. Without a branch: the rounding bit of each lane is (a ^ b) & 1.
inline std::uint32_t ByteMean(std::uint32_t a, std::uint32_t b, std::uint32_t up) {
  const std::uint32_t d = a ^ b;
  return (a & b) + ((d >> 1) & 0x7F7F7F7Fu) + (d & (0x01010101u & (0u - up)));
}

// The test of a block of two pixels on each line (ul and ur at a, ll and lr at b, 4-byte
// pixels) and the sums of its four pixels per channel, as Detailed3 and FlatEntry read them.
// With SSE2 (every build of the driver) the nine distances are taken at once.
inline bool ProbeBlock(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t sum[3]) {
#if defined(__SSE2__)
  const __m128i ulur = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(a));
  const __m128i lllr = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b));
  const __m128i ur = _mm_srli_epi64(ulur, 32), lr = _mm_srli_epi64(lllr, 32);
  const auto dist = [](__m128i p, __m128i q) { return _mm_or_si128(_mm_subs_epu8(p, q), _mm_subs_epu8(q, p)); };
  const __m128i far = _mm_max_epu8(_mm_max_epu8(dist(ulur, lr), dist(ur, ulur)), dist(ur, lllr));
  const __m128i zero = _mm_setzero_si128();
  const int near = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(far, _mm_set1_epi8(25)), zero));
  __m128i s = _mm_add_epi16(_mm_unpacklo_epi8(ulur, zero), _mm_unpacklo_epi8(lllr, zero));
  s = _mm_add_epi16(s, _mm_srli_si128(s, 8));
  sum[0] = static_cast<std::uint32_t>(_mm_extract_epi16(s, 0));
  sum[1] = static_cast<std::uint32_t>(_mm_extract_epi16(s, 1));
  sum[2] = static_cast<std::uint32_t>(_mm_extract_epi16(s, 2));
  return (near & 7) != 7;
#else
  for (int c = 0; c < 3; ++c) sum[c] = a[c] + a[4 + c] + b[c] + b[4 + c];
  return Detailed3(a, a + 4, b, b + 4);
#endif
}

// Flat values of one column or block as packed LUT words (channel averages of the sums with
// term t, offset r / 2, the two entries averaged with bit 22 when they differ).
template <int P>
[[gnu::always_inline]] inline void FlatEntrySums(const ZamhColorTable* t, const std::uint32_t sum[3], std::uint32_t x,
                                                 std::uint32_t r, std::uint32_t out[Layout<P>::kWords]) {
  const std::uint32_t term = (x >> 23) & 3u;
  std::int32_t p[3];
  for (int c = 0; c < 3; ++c) p[c] = t->pos[(sum[c] + term) >> 2] + static_cast<std::int32_t>(r / 2);
  const std::uint32_t* e1 = EntryNodes<P>(t, p, 0);
  const std::uint32_t* e2 = EntryNodes<P>(t, p, 128);
  // The mean of an entry with itself is the entry: one form for both cases, no branch.
  const std::uint32_t b22 = (x >> 22) & 1u;
  for (int w = 0; w < Layout<P>::kWords; ++w) out[w] = ByteMean(e1[w], e2[w], b22);
}

// The same on the two words of a 5- to 8-plane entry as one 64-bit value (word 1 high), eight
// lanes at once.
inline std::uint64_t ByteMean64(std::uint64_t a, std::uint64_t b, std::uint32_t up) {
  const std::uint64_t d = a ^ b;
  return (a & b) + ((d >> 1) & 0x7F7F7F7F7F7F7F7Full) + (d & (0x0101010101010101ull & (0ull - up)));
}

inline std::uint64_t Words64(const std::uint32_t* e) { return static_cast<std::uint64_t>(e[1]) << 32 | e[0]; }

#if defined(__SSE2__)
// ByteMean64 in a vector's low eight bytes: the rounded-up mean is pavgb's; the rounded-down
// one is the complement of pavgb of the complements (with s = a + b, (511 - s) >> 1 is 255 -
// floor(s / 2)). `down` is all ones to round down, 0 to round up.
inline __m128i ByteMeanVec(__m128i a, __m128i b, __m128i down) {
  return _mm_xor_si128(_mm_avg_epu8(_mm_xor_si128(a, down), _mm_xor_si128(b, down)), down);
}

// The masks a flat block's two means and its smoothing take, by the block's three bits (bit 0
// the entries' mean rounds up, bit 1 the smoothed mean rounds up, bit 2 smoothed): the two
// rounding masks of ByteMeanVec and the smoothing mask.
struct FlatMasks {
  __m128i entries, smooth, near;
};
struct FlatMaskSet {
  FlatMasks of[8];
};
inline const FlatMasks* FlatMaskTable() {
  static const FlatMaskSet set = [] {
    FlatMaskSet t;
    for (int k = 0; k < 8; ++k) {
      t.of[k].entries = _mm_set1_epi32(k & 1 ? 0 : -1);
      t.of[k].smooth = _mm_set1_epi32(k & 2 ? 0 : -1);
      t.of[k].near = _mm_set1_epi32(k & 4 ? -1 : 0);
    }
    return t;
  }();
  return set.of;
}
#endif

struct PatternWalk {
  std::uint32_t a, b;
  const ZamhScalePattern& pat;
  explicit PatternWalk(const ZamhScalePattern& p) : a(p.wordA), b(p.wordB), pat(p) {}
  unsigned NibbleA() const { return a & 15u; }
  unsigned NibbleB() const { return b & 15u; }
  void Next() {
    a >>= 4;
    b >>= 4;
    if (a == 0) {
      a = pat.wordA;
      b = pat.wordB;
    }
  }
};

// Pair bits of the run: stored after every 32nd block and after the last one.
struct RunBits {
  ZamhPlaneBlocks& buf;
  std::uint32_t run;
  RunBits(ZamhPlaneBlocks& b, int start) : buf(b), run(ZamhPairBits(&b, start)) {}
  void Set(int block) { run |= 1u << (block & 31); }
  void AfterBlock(int block) {
    if ((block & 31) == 31) {
      buf.pairBits[block >> 5] = run;
      run = 0;
    }
  }
  void Finish(int lastBlock) {
    if (lastBlock >= 0 && ((lastBlock + 1) & 31) != 0) buf.pairBits[lastBlock >> 5] = run;
  }
};

inline int LastBlock(int start, int end) {
  if (start >= end) return (start - 2) / 2;
  const int lastColumn = start + ((end - 1 - start) / 2) * 2;
  return lastColumn / 2;
}

}  // namespace

namespace {

// What the first pass over a stretch of blocks finds of each: the two LUT entries of its flat
// value, where its pixels are (bytes from the call's first pixel of line A; line B's lie the
// same distance from line B's) and one word of the rest: its offset, the two noise bits the
// flat value takes, whether it is detailed or a single column, and whether its upper-left pixel
// is near the previous block's. The plan's blocks follow each other, so the block number is the
// stretch's first plus the entry's place. Sixteen bytes an entry: the first pass is bound by its
// stores, four an entry.
struct BlockPlan {
  std::uint32_t entry1, entry2;
  std::uint32_t at;
  std::uint32_t flags;
};
constexpr std::uint32_t kPlanOffset = 0xFFu;       // the block's offset r (even, < 256)
constexpr std::uint32_t kPlanMean = 1u << 8;       // noise bit 22: the two entries' mean rounds up
constexpr std::uint32_t kPlanSmooth = 1u << 9;     // noise bit 20: the smoothed mean rounds up
constexpr std::uint32_t kPlanDetailed = 1u << 10;
constexpr std::uint32_t kPlanNear = 1u << 11;
constexpr std::uint32_t kPlanSingle = 1u << 12;

inline std::uint32_t PlanFlags(std::uint32_t x, std::uint32_t r, bool detailed, bool near, bool single) {
  return r | ((x >> 22) & 1u) << 8 | ((x >> 20) & 1u) << 9 | static_cast<std::uint32_t>(detailed) << 10 |
         static_cast<std::uint32_t>(near) << 11 | static_cast<std::uint32_t>(single) << 12;
}

// Blocks planned at once: the second pass's table reads then depend on nothing computed in it,
// so that the reads of several blocks are under way together.
constexpr int kPlannedBlocks = 64;

template <int P>
inline std::uint32_t EntryIndex(const ZamhColorTable* t, const std::int32_t p[3], std::int32_t add) {
  return static_cast<std::uint32_t>(((p[0] + add) >> 8) * 1024 + ((p[1] + add) >> 8) * 32 + ((p[2] + add) >> 8)) *
         Layout<P>::kWords;
}

#if defined(__SSE2__)
// The first pass of scale code 0, where every block is two pixels of each line and the next
// block starts 8 bytes on, two blocks at a time: the nine distances, the channel sums and the
// smoothing test of both from one 16-byte read of each line. The plan is the block-by-block
// form's, entry for entry. Plans pairs from column i while two blocks remain before `end`
// and the plan has room; returns the blocks planned.
template <int P>
int PlanPairs(BlockPlan* plan, int& i, int end, ZamhLineCursor& cur, const std::uint8_t* origin, std::uint32_t& x,
              std::uint32_t& f, const std::uint8_t*& prevUL, const ZamhColorTable* table) {
  constexpr int kW = Layout<P>::kWords;
  const __m128i zero = _mm_setzero_si128();
  const __m128i detailLimit = _mm_set1_epi8(25);
  const __m128i nearLimit = _mm_setr_epi8(8, 8, 20, -1, 0, 0, 0, 0, 8, 8, 20, -1, 0, 0, 0, 0);
  // An entry's index from its three channel positions: (p >> 8) * 1024 + ... in words, as one
  // multiply-add of 16-bit lanes (every position is under 8192 with its 128 added).
  const __m128i weights = _mm_setr_epi16(1024 * kW, 32 * kW, kW, 0, 1024 * kW, 32 * kW, kW, 0);
  const __m128i half = _mm_set1_epi16(128);
  const auto dist = [](__m128i p, __m128i q) { return _mm_or_si128(_mm_subs_epu8(p, q), _mm_subs_epu8(q, p)); };
  const std::int32_t* pos = table->pos;
  // Every pair starts at the same column parity (i goes on by 4): either the first block's offset
  // is drawn and the second's is its complement, or the first's is the complement of the one
  // before and the second's is drawn.
  const bool odd = (i & 2) != 0;
  // The upper-left pixel of the block before the pair, in the low lane: the previous block's,
  // then the pair's second block's.
  bool havePrevious = prevUL != nullptr;
  __m128i last = zero;
  if (havePrevious) {
    std::uint32_t before;
    std::memcpy(&before, prevUL, 4);
    last = _mm_cvtsi32_si128(static_cast<int>(before));
  }
  int n = 0;
  for (; i + 2 < end && n + 2 <= kPlannedBlocks; i += 4, n += 2) {
    // Pixels 0 and 1 of each line are the first block's, 2 and 3 the second's.
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur.a));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cur.b));
    const __m128i ur = _mm_srli_epi64(a, 32), lr = _mm_srli_epi64(b, 32);
    const __m128i far = _mm_max_epu8(_mm_max_epu8(dist(a, lr), dist(ur, a)), dist(ur, b));
    const int within = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(far, detailLimit), zero));
    const __m128i lo = _mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero));
    const __m128i hi = _mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero));
    const __m128i sums = _mm_add_epi16(_mm_unpacklo_epi64(lo, hi), _mm_unpackhi_epi64(lo, hi));
    // Each block's upper-left pixel against the one before it.
    const __m128i previous = _mm_unpacklo_epi64(last, a);
    last = _mm_srli_si128(a, 8);
    const int close = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(dist(a, previous), nearLimit), zero));
    const bool near0 = havePrevious && (close & 7) == 7, near1 = ((close >> 8) & 7) == 7;
    havePrevious = true;
    // Both blocks' noise words, offsets and table indexes (sum + term) / 4 of every channel.
    const std::uint32_t x0 = x, x1 = NoiseStep(x0);
    x = NoiseStep(x1);
    const std::uint32_t drawn0 = (x0 >> 24) & 0xFEu, drawn1 = (x1 >> 24) & 0xFEu;
    const std::uint32_t r0 = odd ? Complement(f) : drawn0;
    const std::uint32_t r1 = odd ? drawn1 : Complement(drawn0);
    f = odd ? drawn1 : drawn0;
    // The sums go through memory: six scalar reads cost less than building the terms' vector
    // and taking six lanes out of it.
    alignas(16) std::uint16_t sum[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(sum), sums);
    const std::uint32_t t0 = (x0 >> 23) & 3u, t1 = (x1 >> 23) & 3u;
    const auto at = [pos](std::uint32_t s, std::uint32_t t) { return _mm_cvtsi32_si128(pos[(s + t) >> 2]); };
    const __m128i p0 = _mm_unpacklo_epi64(_mm_unpacklo_epi32(at(sum[0], t0), at(sum[1], t0)), at(sum[2], t0));
    const __m128i p1 = _mm_unpacklo_epi64(_mm_unpacklo_epi32(at(sum[4], t1), at(sum[5], t1)), at(sum[6], t1));
    // Lanes 0 to 2 the first block's positions, 4 to 6 the second's, each with its half offset.
    const __m128i h = _mm_cvtsi32_si128(static_cast<int>(r0 / 2 | (r1 / 2) << 16));
    const __m128i hh = _mm_unpacklo_epi16(h, h);
    const __m128i p = _mm_add_epi16(_mm_packs_epi32(p0, p1), _mm_unpacklo_epi32(hh, hh));
    const __m128i e1 = _mm_madd_epi16(_mm_srai_epi16(p, 8), weights);
    const __m128i e2 = _mm_madd_epi16(_mm_srai_epi16(_mm_add_epi16(p, half), 8), weights);
    // Lane pairs summed: the first block's two entries, then the second's.
    const __m128 e1f = _mm_castsi128_ps(e1), e2f = _mm_castsi128_ps(e2);
    const __m128i entries = _mm_shuffle_epi32(
        _mm_add_epi32(_mm_castps_si128(_mm_shuffle_ps(e1f, e2f, _MM_SHUFFLE(2, 0, 2, 0))),
                      _mm_castps_si128(_mm_shuffle_ps(e1f, e2f, _MM_SHUFFLE(3, 1, 3, 1)))),
        _MM_SHUFFLE(3, 1, 2, 0));
    BlockPlan& b0 = plan[n];
    BlockPlan& b1 = plan[n + 1];
    const std::uint32_t offset = static_cast<std::uint32_t>(cur.a - origin);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&b0.entry1), entries);
    b0.at = offset;
    b0.flags = PlanFlags(x0, r0, (within & 7) != 7, near0, false);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(&b1.entry1), _mm_unpackhi_epi64(entries, entries));
    b1.at = offset + 8;
    b1.flags = PlanFlags(x1, r1, ((within >> 8) & 7) != 7, near1, false);
    cur.a += 16;
    cur.b += 16;
  }
  if (n) prevUL = cur.a - 8;
  return n;
}
#endif

// The block converter; kPairs: scale code 0's first pass two blocks at a time.
template <int P, bool kPairs>
void ConvertBlocks(ZamhPlaneBlocks& buf, std::uint32_t* seed, ZamhLineCursor& cur, const ZamhScalePattern& pat,
                   const ZamhColorTable* table, int start, int end) {
  constexpr int kWords = Layout<P>::kWords;
  RunBits bits(buf, start);
  std::uint32_t x = *seed;
  std::uint32_t f = 0;  // no earlier block: a first block at an odd pair uses 0's complement
  bool prevFlat = false;
  const std::uint8_t* prevUL = nullptr;
  std::uint32_t prevVal[kWords] = {};
  std::uint64_t prev64 = 0;   // prevVal of the two-word entries
#if defined(__SSE2__)
  __m128i prevVec = _mm_setzero_si128();   // the same in the paired form, in a vector
  const FlatMasks* const masks = FlatMaskTable();
#endif
  PatternWalk walk(pat);
  const int W = buf.wordsPerPlane;
  std::uint32_t* words = buf.words;
  const std::uint32_t* lut = table->lut;
  BlockPlan plan[kPlannedBlocks];
  // Where the plan's pixels are: line A's from the call's first, line B's the same distance on.
  const std::uint8_t* const originA = cur.a;
  const std::ptrdiff_t lineB = cur.b - cur.a;
  for (int i = start; i < end;) {
    // First pass: everything but the table reads of the flat values.
    const int firstBlock = i / 2;
    int n = 0;
#if defined(__SSE2__)
    if (kPairs && pat.code == 0) n = PlanPairs<P>(plan, i, end, cur, originA, x, f, prevUL, table);
#endif
    for (; i < end && n < kPlannedBlocks; i += 2, ++n) {
      BlockPlan& b = plan[n];
      std::uint32_t r;
      if ((i & 2) == 0) {
        r = (x >> 24) & 0xFEu;
        f = r;
      } else {
        r = Complement(f);
      }
      std::uint32_t sum[3];
      const bool single = walk.NibbleA() == 1;
      bool detailed;
      if (single) {
        detailed = Dist(cur.a[0], cur.b[0]) > 25 || Dist(cur.a[1], cur.b[1]) > 25 || Dist(cur.a[2], cur.b[2]) > 25;
        for (int c = 0; c < 3; ++c) sum[c] = 2u * (cur.a[c] + cur.b[c]);
      } else {
        detailed = ProbeBlock(cur.a, cur.b, sum);
      }
      // The flat value's entries, also of a detailed block (whose sums give indexes inside the
      // LUT as well): no branch here.
      const std::uint32_t term = (x >> 23) & 3u;
      std::int32_t p[3];
      for (int c = 0; c < 3; ++c) p[c] = table->pos[(sum[c] + term) >> 2] + static_cast<std::int32_t>(r / 2);
      b.entry1 = EntryIndex<P>(table, p, 0);
      b.entry2 = EntryIndex<P>(table, p, 128);
      // Smoothing asks for the previous flat block's upper-left pixel: it is the previous
      // block's, as only a flat block right before is smoothed with.
      const std::uint8_t* ul = cur.a;
      const bool near =
          prevUL && (Dist(ul[0], prevUL[0]) <= 8) & (Dist(ul[1], prevUL[1]) <= 8) & (Dist(ul[2], prevUL[2]) <= 20);
      prevUL = ul;
      b.at = static_cast<std::uint32_t>(cur.a - originA);
      b.flags = PlanFlags(x, r, detailed, near, single);
      const std::size_t step = 4u * walk.NibbleB();
      cur.a += step;
      cur.b += step;
      walk.Next();
      x = NoiseStep(x);
    }
    // Second pass: the values and their words. The paired form's flat values of two-word
    // entries are kept and stored after the pass, four blocks a plane store where four flat
    // blocks follow each other.
#if defined(__SSE2__)
    constexpr bool kGroupFlat = kPairs && kWords == 2;
#else
    constexpr bool kGroupFlat = false;
#endif
    std::uint64_t flatValues[kGroupFlat ? kPlannedBlocks : 1];
    std::uint64_t flatMask = 0;   // the plan's flat entries
    for (int k = 0; k < n; ++k) {
      const BlockPlan& b = plan[k];
      const int block = firstBlock + k;
      const std::uint32_t flags = b.flags;
      if (flags & kPlanDetailed) {
        const std::uint8_t* a = originA + b.at;
        const std::uint8_t* lb = a + lineB;
        const bool single = (flags & kPlanSingle) != 0;
        const std::uint8_t* px[4] = {a, single ? a : a + 4, lb, single ? lb : lb + 4};
        const std::int32_t r = static_cast<std::int32_t>(flags & kPlanOffset);
        StoreDetailed<P>(words, W, block, EntryAt<P>(table, px[0], r), EntryAt<P>(table, px[1], r),
                         EntryAt<P>(table, px[2], r), EntryAt<P>(table, px[3], r), std::make_index_sequence<P>());
        bits.Set(block);
        prevFlat = false;
      } else {
        // The two entries' mean (an entry's mean with itself is the entry), smoothed with the
        // previous flat block when the two are near: chosen by masks, as the grain of a
        // photograph makes either test a coin toss for the branch predictor.
        const std::uint32_t b22 = (flags & kPlanMean) != 0, b20 = (flags & kPlanSmooth) != 0;
        const bool near = prevFlat & ((flags & kPlanNear) != 0);
        std::uint32_t val[kWords];
#if defined(__SSE2__)
        if constexpr (kGroupFlat) {
          // In a vector: the chain from one flat block's value to the next, which bounds this
          // pass, is then five steps long (the scalar form's, seven).
          const FlatMasks& m = masks[((flags >> 8) & 3u) | static_cast<std::uint32_t>(near) << 2];
          const __m128i v = ByteMeanVec(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lut + b.entry1)),
                                        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lut + b.entry2)), m.entries);
          // Not smoothed: the mean of the value with itself.
          const __m128i with = _mm_or_si128(_mm_and_si128(m.near, prevVec), _mm_andnot_si128(m.near, v));
          prevVec = ByteMeanVec(v, with, m.smooth);
          _mm_storel_epi64(reinterpret_cast<__m128i*>(flatValues + k), prevVec);
          flatMask |= 1ull << k;
          prevFlat = true;
          bits.AfterBlock(block);
          continue;
        }
#endif
        if constexpr (kWords == 2) {
          const std::uint64_t v = ByteMean64(Words64(lut + b.entry1), Words64(lut + b.entry2), b22);
          const std::uint64_t smooth = 0ull - static_cast<std::uint64_t>(near);
          prev64 = (ByteMean64(v, prev64, b20) & smooth) | (v & ~smooth);
          val[0] = static_cast<std::uint32_t>(prev64);
          val[1] = static_cast<std::uint32_t>(prev64 >> 32);
        } else {
          const std::uint32_t smooth = 0u - static_cast<std::uint32_t>(near);
          for (int w = 0; w < kWords; ++w) {
            const std::uint32_t v = ByteMean(lut[b.entry1 + w], lut[b.entry2 + w], b22);
            val[w] = (ByteMean(v, prevVal[w], b20) & smooth) | (v & ~smooth);
            prevVal[w] = val[w];
          }
        }
        StoreFlat<P>(words, W, block, val, std::make_index_sequence<P>());
        prevFlat = true;
      }
      bits.AfterBlock(block);
    }
#if defined(__SSE2__)
    if constexpr (kGroupFlat) {
      for (int k = 0; k < n; k += 4) {
        if (((flatMask >> k) & 15u) == 15u) {
          StoreFlat4<P>(words, W, firstBlock + k, flatValues + k, std::make_index_sequence<P>());
          continue;
        }
        for (int j = k; j < k + 4 && j < n; ++j)
          if ((flatMask >> j) & 1u) {
            const std::uint32_t val[2] = {static_cast<std::uint32_t>(flatValues[j]),
                                          static_cast<std::uint32_t>(flatValues[j] >> 32)};
            StoreFlat<P>(words, W, firstBlock + j, val, std::make_index_sequence<P>());
          }
      }
    }
#endif
  }
  bits.Finish(LastBlock(start, end));
  *seed = x;
}

}  // namespace

template <int P>
void ZamhConvertBlocks(ZamhPlaneBlocks& buf, std::uint32_t* seed, ZamhLineCursor& cur, const ZamhScalePattern& pat,
                       const ZamhColorTable* table, int start, int end) {
  ConvertBlocks<P, true>(buf, seed, cur, pat, table, start, end);
}

template <int P>
void ZamhConvertBlocksEachBlock(ZamhPlaneBlocks& buf, std::uint32_t* seed, ZamhLineCursor& cur,
                                const ZamhScalePattern& pat, const ZamhColorTable* table, int start, int end) {
  ConvertBlocks<P, false>(buf, seed, cur, pat, table, start, end);
}

template <int P>
void ZamhConvertBlocksHalf(ZamhPlaneBlocks& buf, std::uint32_t* seed, ZamhLineCursor& cur, const ZamhScalePattern&,
                           const ZamhColorTable* table, int start, int end) {
  ZamhMarkPairs(&buf, start, end);
  std::uint32_t x = *seed;
  std::uint32_t last = (x >> 24) & 0xFEu;
  const int W = buf.wordsPerPlane;
  std::uint32_t* words = buf.words;
  for (int i = start; i < end; i += 2) {
    const int block = i / 2;
    // Per side: the packed line A and line B values (LUT entry layout).
    std::uint32_t lineA[2][Layout<P>::kWords], lineB[2][Layout<P>::kWords];
    const std::uint32_t rr = (x >> 24) & 0xFEu;
    const std::uint32_t offsets[2] = {Complement(last), rr};
    last = rr;
    for (int side = 0; side < 2; ++side) {
      const std::uint8_t* px[4] = {cur.a + 8 * side, cur.a + 8 * side + 4, cur.b + 8 * side, cur.b + 8 * side + 4};
      const std::uint32_t r = offsets[side];
      std::uint32_t sum[3];
      if (ProbeBlock(px[0], px[2], sum)) {
        const std::uint32_t* e0 = EntryAt<P>(table, px[0], static_cast<std::int32_t>(r));
        const std::uint32_t* e1 = EntryAt<P>(table, px[1], static_cast<std::int32_t>(r));
        const std::uint32_t* e2 = EntryAt<P>(table, px[2], static_cast<std::int32_t>(r));
        const std::uint32_t* e3 = EntryAt<P>(table, px[3], static_cast<std::int32_t>(r));
        for (int w = 0; w < Layout<P>::kWords; ++w) {
          lineA[side][w] = ByteMean(e0[w], e1[w], 0);
          lineB[side][w] = ByteMean(e2[w], e3[w], 0);
        }
      } else {
        FlatEntrySums<P>(table, sum, x, r, lineA[side]);
        for (int w = 0; w < Layout<P>::kWords; ++w) lineB[side][w] = lineA[side][w];
      }
    }
    StoreDetailed<P>(words, W, block, lineA[0], lineA[1], lineB[0], lineB[1], std::make_index_sequence<P>());
    cur.a += 16;
    cur.b += 16;
    x = NoiseStep(x);
  }
  *seed = x;
}

namespace {

// The one-plane members after their values are read: shared by the normal and the half form.
struct GrayBlockState {
  std::uint32_t f = 0;
  bool prevFlat = false;
  int prevUL = 0;
  std::uint32_t prevVal = 0;
};

inline void GrayBlock(ZamhPlaneBlocks& buf, RunBits& bits, GrayBlockState& st, const ZamhColorTable* table,
                      int i, std::uint32_t x, int ul, int ur, int ll, int lr, bool single) {
  const int block = i / 2;
  std::uint32_t r;
  if ((i & 2) == 0) {
    r = (x >> 24) & 0xFEu;
    st.f = r;
  } else {
    r = Complement(st.f);
  }
  const bool detailed = single ? Dist(ul, ll) > 25 : (Dist(ul, lr) > 25 || Dist(ur, ul) > 25 || Dist(ur, ll) > 25);
  const std::int32_t* pos = table->pos;
  std::uint32_t* word = buf.words + block;
  if (detailed) {
    const std::int32_t ri = static_cast<std::int32_t>(r);
    *word = (GrayEntry(table, pos[ul] + ri)[0] >> 24) << 24 | (GrayEntry(table, pos[ur] + ri)[0] >> 24) << 16 |
            (GrayEntry(table, pos[ll] + ri)[0] >> 24) << 8 | (GrayEntry(table, pos[lr] + ri)[0] >> 24);
    bits.Set(block);
    st.prevFlat = false;
    return;
  }
  const std::uint32_t term = (x >> 23) & 3u;
  const std::uint32_t a = (static_cast<std::uint32_t>(ul + ur + ll + lr) + term) >> 2;
  const std::int32_t p = pos[a] + static_cast<std::int32_t>(r / 2);
  const std::uint32_t* e1 = GrayEntry(table, p);
  const std::uint32_t* e2 = GrayEntry(table, p + 128);
  std::uint32_t v = e1[0] >> 24;
  if (e1 != e2) v = (v + (e2[0] >> 24) + ((x >> 22) & 1u)) >> 1;
  if (st.prevFlat && Dist(ul, st.prevUL) <= 8) v = (v + st.prevVal + ((x >> 20) & 1u)) >> 1;
  *word = v;
  st.prevVal = v;
  st.prevUL = ul;
  st.prevFlat = true;
}

}  // namespace

void ZamhConvertBlocks1(ZamhPlaneBlocks& buf, std::uint32_t* seed, ZamhLineCursor& cur, const ZamhScalePattern& pat,
                        const ZamhColorTable* table, int start, int end) {
  RunBits bits(buf, start);
  GrayBlockState st;
  PatternWalk walk(pat);
  std::uint32_t x = *seed;
  for (int i = start; i < end; i += 2) {
    if (walk.NibbleA() == 1)
      GrayBlock(buf, bits, st, table, i, x, cur.a[0], cur.a[0], cur.b[0], cur.b[0], true);
    else
      GrayBlock(buf, bits, st, table, i, x, cur.a[0], cur.a[1], cur.b[0], cur.b[1], false);
    const std::size_t step = walk.NibbleB();
    cur.a += step;
    cur.b += step;
    walk.Next();
    bits.AfterBlock(i / 2);
    x = NoiseStep(x);
  }
  bits.Finish(LastBlock(start, end));
  *seed = x;
}

void ZamhConvertBlocksHalf1(ZamhPlaneBlocks& buf, std::uint32_t* seed, ZamhLineCursor& cur, const ZamhScalePattern&,
                            const ZamhColorTable* table, int start, int end) {
  RunBits bits(buf, start);
  GrayBlockState st;
  std::uint32_t x = *seed;
  for (int i = start; i < end; i += 2) {
    const std::uint8_t* a = cur.a;
    const std::uint8_t* b = cur.b;
    const int ul = a[0] < a[1] ? a[0] : a[1], ur = a[2] < a[3] ? a[2] : a[3];
    const int ll = b[0] < b[1] ? b[0] : b[1], lr = b[2] < b[3] ? b[2] : b[3];
    GrayBlock(buf, bits, st, table, i, x, ul, ur, ll, lr, false);
    cur.a += 4;
    cur.b += 4;
    bits.AfterBlock(i / 2);
    x = NoiseStep(x);
  }
  bits.Finish(LastBlock(start, end));
  *seed = x;
}

template void ZamhConvertBlocks<4>(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                                   const ZamhColorTable*, int, int);
template void ZamhConvertBlocks<5>(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                                   const ZamhColorTable*, int, int);
template void ZamhConvertBlocks<6>(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                                   const ZamhColorTable*, int, int);
template void ZamhConvertBlocks<7>(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                                   const ZamhColorTable*, int, int);
template void ZamhConvertBlocks<8>(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                                   const ZamhColorTable*, int, int);
template void ZamhConvertBlocks<10>(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                                    const ZamhColorTable*, int, int);
template void ZamhConvertBlocksEachBlock<4>(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&,
                                            const ZamhScalePattern&, const ZamhColorTable*, int, int);
template void ZamhConvertBlocksEachBlock<5>(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&,
                                            const ZamhScalePattern&, const ZamhColorTable*, int, int);
template void ZamhConvertBlocksEachBlock<6>(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&,
                                            const ZamhScalePattern&, const ZamhColorTable*, int, int);
template void ZamhConvertBlocksEachBlock<8>(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&,
                                            const ZamhScalePattern&, const ZamhColorTable*, int, int);
template void ZamhConvertBlocksEachBlock<10>(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&,
                                             const ZamhScalePattern&, const ZamhColorTable*, int, int);
template void ZamhConvertBlocksHalf<4>(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                                       const ZamhColorTable*, int, int);
template void ZamhConvertBlocksHalf<5>(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                                       const ZamhColorTable*, int, int);
template void ZamhConvertBlocksHalf<6>(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                                       const ZamhColorTable*, int, int);
template void ZamhConvertBlocksHalf<7>(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                                       const ZamhColorTable*, int, int);
template void ZamhConvertBlocksHalf<8>(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                                       const ZamhColorTable*, int, int);
template void ZamhConvertBlocksHalf<10>(ZamhPlaneBlocks&, std::uint32_t*, ZamhLineCursor&, const ZamhScalePattern&,
                                        const ZamhColorTable*, int, int);

int LutByteOfPlane(int planes, int k) {
  switch (planes) {
    case 1: return Layout<1>::kOff[k];
    case 4: return Layout<4>::kOff[k];
    case 5: return Layout<5>::kOff[k];
    case 6: return Layout<6>::kOff[k];
    case 7: return Layout<7>::kOff[k];
    case 8: return Layout<8>::kOff[k];
    case 10: return Layout<10>::kOff[k];
    default: return -1;
  }
}

ZamhBlockConverter ZamhSelectBlockConverter(int planes, int method, int scaleCode) {
  const bool half = scaleCode < 0;
  if (method == 6 || (method >= 8 && method <= 12)) return half ? ZamhInkBlocksHalf : ZamhInkBlocks;
  switch (planes) {
    case 1: return half ? ZamhConvertBlocksHalf1 : ZamhConvertBlocks1;
    case 4: return half ? ZamhConvertBlocksHalf<4> : ZamhConvertBlocks<4>;
    case 5: return half ? ZamhConvertBlocksHalf<5> : ZamhConvertBlocks<5>;
    case 6: return half ? ZamhConvertBlocksHalf<6> : ZamhConvertBlocks<6>;
    case 7: return half ? ZamhConvertBlocksHalf<7> : ZamhConvertBlocks<7>;
    case 8: return half ? ZamhConvertBlocksHalf<8> : ZamhConvertBlocks<8>;
    case 10: return half ? ZamhConvertBlocksHalf<10> : ZamhConvertBlocks<10>;
    default: return nullptr;
  }
}

}  // namespace zamh_std

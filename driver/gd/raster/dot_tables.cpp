/*
 * Builds the lookup tables and dot masks of a job and supplies the line kernels that turn input
 * bytes into output bytes through them. IracSelectMaskKernels comes first and sets the factor, the
 * phases and the mask count; IracSetupJobSizes allocates from these figures, and
 * IracBuildPageMasks then fills the block for a given shift. IracPrepareDotTables works apart from
 * that chain and makes the density table and the pattern rows of the leading mask items. A table
 * entry is 16 bits wide: its high byte belongs to the current output byte and its low byte spills
 * into the next, which is why a kernel writes one byte more than it has steps.
 */
#include "driver/gd/raster/dot_tables.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#define IRAC_SSSE3_KERNELS 1
#endif

#include "driver/gd/raster/irac_codes.h"

namespace kv::raster {
namespace {

// ---------------------------------------------------------------- kernels

enum class MaskKind { kPlain, kConst, kCyclic, kTwo };

// The line kernels, four families of five: IracKernelPlain1..16 (K = kPlain), IracKernelConst1..16
// (kConst), IracKernelMask1..16 (kCyclic) and IracKernelTwoMasks1..16 (kTwo); C is the member's
// number, the factor 1, 2, 4, 8 or 16 (SelectLineKernels fills a job's slots with one factor's).
// Output byte i takes the high byte of step i's table value and the low byte (the bits that
// spill over) of step i - 1, under the mask byte of output byte i; the last byte is the final
// spill. (Byte for byte the same as or-ing the high part into dst[i] and storing the low part
// into dst[i + 1] step by step, without the read-modify-write.)
template <int C, MaskKind K>
void Kernel(const uint8_t* src, int n, const IracMaskContext& p, uint8_t* dst) {
    // An empty line still yields one zero byte.
    dst[0] = 0;
    if (n <= 0) return;
    // The step count is n / C rounded up, and a step reads C whole bytes. With n = 5 and C = 2
    // there are 3 steps that read 6 bytes, so the source must be readable up to the next multiple
    // of C. The output takes steps + 1 bytes.
    const int steps = (n - 1) / C + 1;
    const uint16_t* t = p.table;
    int32_t a = p.patternColumn, b = p.patternColumn2;
    const int32_t wa = p.patternWidth, wb = p.patternWidth2;
    // The constant mask is read only by the kind that uses it, so the other kinds may leave its
    // pointer unset.
    const uint8_t cm = K == MaskKind::kConst ? *p.constMask : 0xFF;
    // Called exactly once per output byte, the final spill included, because a call also moves the
    // pattern column on. The columns are local copies, so the context stays as it was for the next
    // line.
    auto mask = [&]() -> uint32_t {
        if (K == MaskKind::kPlain) return 0xFF;
        if (K == MaskKind::kConst) return cm;
        uint32_t m = p.patternRow[a];
        if (++a >= wa) a = 0;
        if (K == MaskKind::kTwo) {
            // The second pattern has its own width and wraps on its own, so the two may drift
            // against each other along the line.
            m &= p.patternRow2[b];
            if (++b >= wb) b = 0;
        }
        return m;
    };
    uint32_t prev = 0;
    for (int i = 0; i < steps; ++i) {
        uint32_t v = 0;
        const uint8_t* g = src + i * C;
        // Each of the C input bytes has its own 256 entries, and OR joins their dots into one
        // output value.
        for (int k = 0; k < C; ++k) v |= t[k * 256 + g[k]];
        dst[i] = static_cast<uint8_t>(mask() & ((v >> 8) | prev));
        // Take an entry 0x1FE0, which is 0xFF moved right by 3: this step gives 0x1F and the next
        // output byte receives 0xE0.
        prev = v & 0xFF;
    }
    dst[steps] = static_cast<uint8_t>(mask() & prev);
}

// Slots 0 and 1 share the plain kernel, and slots 2 and 4 the cyclic one.
template <int C>
void FillSlots(LineKernel slots[6]) {
    slots[0] = slots[1] = &Kernel<C, MaskKind::kPlain>;
    slots[2] = slots[4] = &Kernel<C, MaskKind::kCyclic>;
    slots[3] = &Kernel<C, MaskKind::kConst>;
    slots[5] = &Kernel<C, MaskKind::kTwo>;
}

#if defined(IRAC_SSSE3_KERNELS)
// Factor 2 with SSSE3, sixteen output bytes at a time. A shift table holds, for each input
// byte, the OR of what each of its dots gives (a dot moved to its place, the mask bits kept),
// so its entry for byte g is the OR of its entries for g's high nibble alone and g's low nibble
// alone: the kernel looks the four nibbles of a step's two input bytes up in 16-byte tables of
// the entries' high and low bytes (PSHUFB). It checks that form on the call's table first and
// leaves any other table, a pattern column outside the pattern or a pattern wider than 240
// bytes to the byte-by-byte kernel; the bytes are the same.
bool HasSsse3() {
    // The static makes the processor query happen once, on the first call.
    static const bool has = __builtin_cpu_supports("ssse3");
    return has;
}

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// The nibble tables of the two members of a factor-2 table (hi, lo: the entries' high and low
// bytes; [k][0] of the high nibbles, [k][1] of the low ones); false when the table does not
// split so.
__attribute__((target("ssse3"))) bool SplitByNibbles(const uint16_t* t, uint8_t hi[2][2][16], uint8_t lo[2][2][16]) {
    for (int k = 0; k < 2; ++k) {
        const uint16_t* m = t + 256 * k;
        for (int n = 0; n < 16; ++n) {
            // An entry for 0xA5 must equal the entry for 0xA0 OR the entry for 0x05, so sixteen
            // values per nibble can stand for all 256.
            hi[k][0][n] = static_cast<uint8_t>(m[n << 4] >> 8);
            lo[k][0][n] = static_cast<uint8_t>(m[n << 4]);
            hi[k][1][n] = static_cast<uint8_t>(m[n] >> 8);
            lo[k][1][n] = static_cast<uint8_t>(m[n]);
        }
        const __m128i low0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m));
        const __m128i low1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 8));
        __m128i same = _mm_set1_epi8(-1);
        // Row h covers the entries h * 16 to h * 16 + 15, so the sixteen rounds compare the whole
        // member. Row 0 also checks that entry 0 adds no bits the other entries of its row lack.
        for (int h = 0; h < 16; ++h) {
            const __m128i high = _mm_set1_epi16(static_cast<short>(m[h << 4]));
            const __m128i row0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 16 * h));
            const __m128i row1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m + 16 * h + 8));
            same = _mm_and_si128(same, _mm_cmpeq_epi16(row0, _mm_or_si128(high, low0)));
            same = _mm_and_si128(same, _mm_cmpeq_epi16(row1, _mm_or_si128(high, low1)));
        }
        // One differing entry clears bits in the running result, and the caller then falls back to
        // the byte kernel.
        if (_mm_movemask_epi8(same) != 0xFFFF) return false;
    }
    return true;
}

// The cyclic pattern of width `wa` written out to `n` bytes from its column 0: a copy of the
// row at a time (byte by byte with an index modulo the width took a division a byte).
void RepeatPattern(const uint8_t* row, int32_t wa, uint8_t* out, int32_t n) {
    // The last copy is cut to what is left: width 10 and 26 bytes give copies of 10, 10 and 6. The
    // width must be at least 1, or the loop would not advance.
    for (int32_t j = 0; j < n; j += wa) std::memcpy(out + j, row, static_cast<std::size_t>(std::min(wa, n - j)));
}

template <MaskKind K>
__attribute__((target("ssse3"))) void KernelPairsSsse3(const uint8_t* src, int n, const IracMaskContext& p,
                                                        uint8_t* dst) {
    // A two-mask job keeps the byte kernel in slot 5.
    static_assert(K != MaskKind::kTwo, "two masks go byte by byte");
    uint8_t hi[2][2][16], lo[2][2][16];
    const int32_t wa = p.patternWidth;
    int32_t a = p.patternColumn;
    // The pattern limits apply to the cyclic kind alone, as the others don't read the pattern. An
    // empty line is caught first, before the table is split for nothing.
    if (n <= 0 || !SplitByNibbles(p.table, hi, lo) || (K == MaskKind::kCyclic && (wa < 1 || wa > 240 || a < 0 || a >= wa))) {
        Kernel<2, K>(src, n, p, dst);
        return;
    }
    const int steps = (n - 1) / 2 + 1;
    // The cyclic pattern written out past its end, so that sixteen masks from any column are
    // one read.
    uint8_t pattern[256];
    // The widest pattern allowed, 240, fills the buffer exactly: 240 + 16 = 256. The last start
    // column, wa - 1, reads up to index wa + 14.
    if (K == MaskKind::kCyclic)
        RepeatPattern(p.patternRow, wa, pattern, wa + 16);
    const uint8_t cm = K == MaskKind::kConst ? *p.constMask : 0xFF;
    const auto load = [](const uint8_t* table) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(table)); };
    const __m128i h00 = load(hi[0][0]), h01 = load(hi[0][1]), h10 = load(hi[1][0]), h11 = load(hi[1][1]);
    const __m128i l00 = load(lo[0][0]), l01 = load(lo[0][1]), l10 = load(lo[1][0]), l11 = load(lo[1][1]);
    const __m128i nibble = _mm_set1_epi8(0x0F), evenBytes = _mm_set1_epi16(0x00FF);
    const __m128i constant = _mm_set1_epi8(static_cast<char>(cm));
    __m128i carry = _mm_setzero_si128();   // the previous group's low bytes
    int i = 0;
    // Only full groups enter, so the 32 source bytes and 16 output bytes of a round stay within
    // what the byte kernel would touch.
    for (; i + 16 <= steps; i += 16) {
        const __m128i x0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i));
        const __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + 2 * i + 16));
        // The first byte of each step is isolated in a 16-bit lane before packing; values up to
        // 255 pass the saturating pack unchanged.
        const __m128i g0 = _mm_packus_epi16(_mm_and_si128(x0, evenBytes), _mm_and_si128(x1, evenBytes));
        const __m128i g1 = _mm_packus_epi16(_mm_srli_epi16(x0, 8), _mm_srli_epi16(x1, 8));
        // There is no byte-wise shift, so the 16-bit shift drags in bits of the neighbouring byte.
        // The nibble mask removes them and keeps each index at 15 or below; PSHUFB would give zero
        // for an index with its top bit set.
        const __m128i g0h = _mm_and_si128(_mm_srli_epi16(g0, 4), nibble), g0l = _mm_and_si128(g0, nibble);
        const __m128i g1h = _mm_and_si128(_mm_srli_epi16(g1, 4), nibble), g1l = _mm_and_si128(g1, nibble);
        // Four lookups per step, two nibbles of each input byte, are joined for the high bytes;
        // the low bytes follow the same path.
        const __m128i vh = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(h00, g0h), _mm_shuffle_epi8(h01, g0l)),
                                        _mm_or_si128(_mm_shuffle_epi8(h10, g1h), _mm_shuffle_epi8(h11, g1l)));
        const __m128i vl = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(l00, g0h), _mm_shuffle_epi8(l01, g0l)),
                                        _mm_or_si128(_mm_shuffle_epi8(l10, g1h), _mm_shuffle_epi8(l11, g1l)));
        // Output byte j: the high byte of step j and the low byte of step j - 1.
        __m128i out = _mm_or_si128(vh, _mm_alignr_epi8(vl, carry, 15));
        if (K == MaskKind::kConst) out = _mm_and_si128(out, constant);
        if (K == MaskKind::kCyclic) {
            out = _mm_and_si128(out, _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern + a)));
            // A pattern narrower than the group may need several subtractions: with width 5,
            // column 3 becomes 19 and then 4.
            a += 16;
            while (a >= wa) a -= wa;
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i), out);
        // The whole vector is kept, but the next round uses only its last byte, the spill of this
        // group's final step.
        carry = vl;
    }
    // The rest byte by byte, from the last group's spill.
    const uint16_t* t = p.table;
    // Byte 15 of the carry is the upper half of 16-bit word 7. It is taken this way because the
    // byte extract instruction needs SSE4.1. If no full group ran, nothing spills in.
    uint32_t prev = i > 0 ? static_cast<uint32_t>(_mm_extract_epi16(carry, 7)) >> 8 : 0;
    const auto mask = [&]() -> uint32_t {
        if (K == MaskKind::kPlain) return 0xFF;
        if (K == MaskKind::kConst) return cm;
        const uint32_t m = p.patternRow[a];
        if (++a >= wa) a = 0;
        return m;
    };
    // At most 15 steps are left here, and the pattern column continues where the groups stopped.
    for (; i < steps; ++i) {
        const uint32_t v = t[src[2 * i]] | t[256 + src[2 * i + 1]];
        dst[i] = static_cast<uint8_t>(mask() & ((v >> 8) | prev));
        prev = v & 0xFF;
    }
    // The closing spill takes a mask byte of its own, as in the byte kernel.
    dst[steps] = static_cast<uint8_t>(mask() & prev);
}

// A 16-byte table in both lanes.
__attribute__((target("avx2"))) inline __m256i BothLanes(const uint8_t* table) {
    // The 256-bit shuffle looks up within each 128-bit lane, so both lanes need the complete
    // table.
    return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table)));
}

// The same with AVX2, thirty-two output bytes at a time: the nibble tables in both lanes, the
// steps' even and odd input bytes put back in order across the lanes after the packing, and
// each output byte's low part (the previous step's) shifted in across the lane boundary.
template <MaskKind K>
__attribute__((target("avx2"))) void KernelPairsAvx2(const uint8_t* src, int n, const IracMaskContext& p,
                                                      uint8_t* dst) {
    static_assert(K != MaskKind::kTwo, "two masks go byte by byte");
    uint8_t hi[2][2][16], lo[2][2][16];
    const int32_t wa = p.patternWidth;
    int32_t a = p.patternColumn;
    // The conditions match the sixteen-byte version, so both give the same lines to the byte
    // kernel.
    if (n <= 0 || !SplitByNibbles(p.table, hi, lo) || (K == MaskKind::kCyclic && (wa < 1 || wa > 240 || a < 0 || a >= wa))) {
        Kernel<2, K>(src, n, p, dst);
        return;
    }
    const int steps = (n - 1) / 2 + 1;
    // The cyclic pattern written out past its end, so that thirty-two masks from any column
    // are one read.
    uint8_t pattern[288];
    // The widest pattern needs 240 + 32 = 272 bytes of the 288.
    if (K == MaskKind::kCyclic)
        RepeatPattern(p.patternRow, wa, pattern, wa + 32);
    const uint8_t cm = K == MaskKind::kConst ? *p.constMask : 0xFF;
    const __m256i h00 = BothLanes(hi[0][0]), h01 = BothLanes(hi[0][1]), h10 = BothLanes(hi[1][0]),
                  h11 = BothLanes(hi[1][1]);
    const __m256i l00 = BothLanes(lo[0][0]), l01 = BothLanes(lo[0][1]), l10 = BothLanes(lo[1][0]),
                  l11 = BothLanes(lo[1][1]);
    const __m256i nibble = _mm256_set1_epi8(0x0F), evenBytes = _mm256_set1_epi16(0x00FF);
    const __m256i constant = _mm256_set1_epi8(static_cast<char>(cm));
    __m256i carry = _mm256_setzero_si256();   // the previous group's low bytes
    int i = 0;
    // A round takes 64 source bytes; the byte loop below handles up to 31 remaining steps.
    for (; i + 32 <= steps; i += 32) {
        const __m256i x0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * i));
        const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + 2 * i + 32));
        // The packing interleaves the lanes (steps 0-7, 16-23 | 8-15, 24-31): back in order.
        const __m256i g0 = _mm256_permute4x64_epi64(
            _mm256_packus_epi16(_mm256_and_si256(x0, evenBytes), _mm256_and_si256(x1, evenBytes)), 0xD8);
        // The control 0xD8 picks the 64-bit quarters 0, 2, 1, 3, which undoes the lane
        // interleaving.
        const __m256i g1 = _mm256_permute4x64_epi64(
            _mm256_packus_epi16(_mm256_srli_epi16(x0, 8), _mm256_srli_epi16(x1, 8)), 0xD8);
        const __m256i g0h = _mm256_and_si256(_mm256_srli_epi16(g0, 4), nibble), g0l = _mm256_and_si256(g0, nibble);
        const __m256i g1h = _mm256_and_si256(_mm256_srli_epi16(g1, 4), nibble), g1l = _mm256_and_si256(g1, nibble);
        const __m256i vh =
            _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(h00, g0h), _mm256_shuffle_epi8(h01, g0l)),
                            _mm256_or_si256(_mm256_shuffle_epi8(h10, g1h), _mm256_shuffle_epi8(h11, g1l)));
        const __m256i vl =
            _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(l00, g0h), _mm256_shuffle_epi8(l01, g0l)),
                            _mm256_or_si256(_mm256_shuffle_epi8(l10, g1h), _mm256_shuffle_epi8(l11, g1l)));
        // Output byte j: the high byte of step j and the low byte of step j - 1 (from the
        // previous group for j = 0, from the low lane for j = 16).
        const __m256i before = _mm256_permute2x128_si256(carry, vl, 0x21);
        __m256i out = _mm256_or_si256(vh, _mm256_alignr_epi8(vl, before, 15));
        if (K == MaskKind::kConst) out = _mm256_and_si256(out, constant);
        if (K == MaskKind::kCyclic) {
            out = _mm256_and_si256(out, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pattern + a)));
            a += 32;
            while (a >= wa) a -= wa;
        }
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i), out);
        carry = vl;
    }
    // The rest byte by byte, from the last group's spill.
    const uint16_t* t = p.table;
    // Byte 31 is the low part of the last step done by the groups.
    uint32_t prev = i > 0 ? static_cast<uint32_t>(_mm256_extract_epi8(carry, 31)) : 0;
    const auto mask = [&]() -> uint32_t {
        if (K == MaskKind::kPlain) return 0xFF;
        if (K == MaskKind::kConst) return cm;
        const uint32_t m = p.patternRow[a];
        if (++a >= wa) a = 0;
        return m;
    };
    for (; i < steps; ++i) {
        const uint32_t v = t[src[2 * i]] | t[256 + src[2 * i + 1]];
        dst[i] = static_cast<uint8_t>(mask() & ((v >> 8) | prev));
        prev = v & 0xFF;
    }
    dst[steps] = static_cast<uint8_t>(mask() & prev);
}
#endif

uint64_t RotateRight(uint64_t x, int s) {
    s &= 63;
    // A zero rotation is returned as is, since the other form would shift by 64, which C++ leaves
    // undefined.
    return s ? (x >> s) | (x << (64 - s)) : x;
}

// Writes the word with its top byte first, so that the highest bit becomes the leftmost dot, and
// the complement of each byte to the second target.
void Put64(uint8_t* a, uint8_t* b, uint64_t x) {
    for (int i = 0; i < 8; ++i) {
        a[i] = static_cast<uint8_t>(x >> (56 - 8 * i));
        b[i] = static_cast<uint8_t>(~a[i]);
    }
}

// Signs are dropped first because the rotation sum may be negative. With b = 0 the result is the
// absolute value of a.
int32_t Gcd(int32_t a, int32_t b) {
    a = std::abs(a);
    b = std::abs(b);
    while (b) {
        const int32_t t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// With flag 0x4000 the level is computed from the item's range; otherwise it is the stored one,
// and an index past the stored levels gives 0.
int32_t ItemLevel(const IracDotMaskItem& item, int32_t i) {
    if (item.flags & 0x4000) return IracMaskLevel(item, i);
    return i < item.levels.size() ? item.levels[i] : 0;
}

// Works with one table entry per input byte and moves the finished line right by a number of dots.
// For a shift within the margin the output has margin + n + 1 bytes, whatever the shift is, so
// lines with different shifts keep one length.
template <bool Masked>
void OffsetKernel(const uint8_t* src, int n, const IracMaskContext& p, int shift, int margin, int bitsPerDot, uint8_t* dst,
                  const IracCallbacks* cb) {
    const int o = shift * bitsPerDot;
    // The shift splits into whole bytes and leftover bits: 5 dots of 2 bits are 10 bits, so one
    // zero byte and a further move by 2 bits.
    const int z = o / 8, t = o % 8;
    dst[0] = 0;
    if (z > 0) cb->fill(dst, 0, static_cast<uint32_t>(z));
    uint8_t* q = dst + z;
    uint32_t prev = 0, carry = 0;
    int32_t col = p.patternColumn;
    for (int i = 0; i < n; ++i) {
        const uint32_t v = p.table[src[i]];
        uint32_t w = (prev | (v >> 8)) & 0xFF;
        if (Masked) {
            // The mask is applied before the bit shift, so the pattern moves along with the dots
            // and does not stay fixed to the output bytes.
            w &= p.patternRow[col];
            if (++col >= p.patternWidth) col = 0;
        }
        q[i] = static_cast<uint8_t>((w >> t) | carry);
        // The bits pushed out of this byte open the next one. With t = 2, a byte 0xFF leaves 0x3F
        // here and carries 0xC0.
        carry = t ? (w << (8 - t)) & 0xFF : 0;
        prev = v & 0xFF;
    }
    uint32_t w = prev;
    if (Masked) w &= p.patternRow[col];
    q[n] = static_cast<uint8_t>((w >> t) | carry);
    // The part of the margin not used on the left is cleared on the right, so no bytes of an
    // earlier line remain there.
    if (z < margin) cb->fill(q + n + 1, 0, static_cast<uint32_t>(margin - z));
}

}  // namespace

// This form does not read the pattern row; the masked one below needs a row and a start column
// inside it.
void IracKernelOffset(const uint8_t* src, int n, const IracMaskContext& params, int shift, int margin, int bitsPerDot,
                      uint8_t* dst, const IracCallbacks* callbacks) {
    OffsetKernel<false>(src, n, params, shift, margin, bitsPerDot, dst, callbacks);
}

void IracKernelOffsetMask(const uint8_t* src, int n, const IracMaskContext& params, int shift, int margin,
                          int bitsPerDot, uint8_t* dst, const IracCallbacks* callbacks) {
    OffsetKernel<true>(src, n, params, shift, margin, bitsPerDot, dst, callbacks);
}

// Fills the slots only for factor 2 and a width the processor supports. On false the slots are
// untouched, so the caller can try another width or fall back.
bool SelectVectorLineKernels(int c, int width, LineKernel slots[6]) {
    if (c != 2 || (width != 16 && width != 32)) return false;
#if defined(IRAC_SSSE3_KERNELS)
    if (width == 32 && HasAvx2()) {
        // The byte kernels go in first because slot 5, the two-mask one, has no vector form and
        // must keep its entry.
        FillSlots<2>(slots);
        slots[0] = slots[1] = &KernelPairsAvx2<MaskKind::kPlain>;
        slots[2] = slots[4] = &KernelPairsAvx2<MaskKind::kCyclic>;
        slots[3] = &KernelPairsAvx2<MaskKind::kConst>;
        return true;
    }
    if (width == 16 && HasSsse3()) {
        FillSlots<2>(slots);
        slots[0] = slots[1] = &KernelPairsSsse3<MaskKind::kPlain>;
        slots[2] = slots[4] = &KernelPairsSsse3<MaskKind::kCyclic>;
        slots[3] = &KernelPairsSsse3<MaskKind::kConst>;
        return true;
    }
#endif
    return false;
}

// Factors other than 1, 2, 4, 8 and 16 return false and leave the slots as they were.
bool SelectLineKernels(int c, LineKernel slots[6]) {
    switch (c) {
        case 1: FillSlots<1>(slots); return true;
        case 2:
            // The wider kernels are tried first, then the sixteen-byte ones; without either,
            // factor 2 runs byte by byte.
            if (SelectVectorLineKernels(2, 32, slots) || SelectVectorLineKernels(2, 16, slots)) return true;
            FillSlots<2>(slots);
            return true;
        case 4: FillSlots<4>(slots); return true;
        case 8: FillSlots<8>(slots); return true;
        case 16: FillSlots<16>(slots); return true;
        default: return false;
    }
}

// The same choice without the vector kernels, for callers that want the byte kernels for factor 2
// as well.
bool SelectByteLineKernels(int c, LineKernel slots[6]) {
    switch (c) {
        case 1: FillSlots<1>(slots); return true;
        case 2: FillSlots<2>(slots); return true;
        case 4: FillSlots<4>(slots); return true;
        case 8: FillSlots<8>(slots); return true;
        case 16: FillSlots<16>(slots); return true;
        default: return false;
    }
}

int IracSelectMaskKernels(DotTables* t, const IracModeRecord& rec) {
    // The factor is the number of input bytes per output byte: 720 over a head resolution of 360
    // gives 2. The head resolution must not be zero.
    t->factor = rec.horizontalResolution / rec.headColumnResolution;
    t->phases = rec.columnPhaseCount;
    SelectLineKernels(t->factor, t->kernels);
    t->maskCount = 0;
    // The first item with a flag of 0x30 sets the count; without such an item it stays 0 and the
    // block holds just the plain table.
    for (const auto& item : rec.maskItems)
        if (item.flags & 0x30) {
            t->maskCount = item.count;
            break;
        }
    return kIracOk;
}

int IracSetupJobSizes(CbMemory* mem, DotTables* t, const IracModeRecord& rec) {
    // A table has 256 entries of two bytes for each factor member and phase, hence 512.
    t->tableBytes = t->factor * t->phases * 512;
    // The block holds the plain table, one table per mask and one per complement. Factor 2, two
    // phases and 3 masks make 2048 bytes a table, 7 tables and 7168 entries; the division by 2
    // turns bytes into entries.
    if (!t->block.Allocate(mem, static_cast<int64_t>(2 * t->maskCount + 1) * t->tableBytes / 2)) return kIracAllocShiftTables;
    if (t->maskCount > 0) {
        if (!t->maskBytes.Allocate(mem, t->maskCount) || !t->maskComplements.Allocate(mem, t->maskCount) ||
            !t->constBytes.Allocate(mem, t->maskCount) || !t->constComplements.Allocate(mem, t->maskCount))
            return kIracAllocMaskBytes;
        // This must find the same item as IracSelectMaskKernels did, since the mask count came
        // from there.
        for (const auto& item : rec.maskItems)
            if (item.flags & 0x30) {
                for (int j = 0; j < t->maskCount; ++j) {
                    // Masks without a stored level become 0, and so their complements pass
                    // everything.
                    t->maskBytes[j] = static_cast<uint16_t>(j < item.levels.size() ? item.levels[j] & 0xFF : 0);
                    // The 16-bit complement also has its upper byte set, while the byte copy does
                    // not: level 0x0F gives 0xFFF0 here and 0xF0 below. Users of the wide form
                    // must cut it to 8 bits.
                    t->maskComplements[j] = static_cast<uint16_t>(~t->maskBytes[j]);
                    t->constBytes[j] = static_cast<uint8_t>(t->maskBytes[j]);
                    t->constComplements[j] = static_cast<uint8_t>(~t->maskBytes[j]);
                }
                break;
            }
    }
    return kIracOk;
}

// Here d is the bits per dot and e the shift in input dots. The block is overwritten in place, so
// a new shift needs no new allocation, and lines made afterwards use the new tables.
void IracBuildPageMasks(DotTables* t, int d, int e) {
    const int c = t->factor, g = t->phases, m = t->maskCount;
    // Without a block or a factor there is nothing to fill, and the call changes nothing.
    if (t->block.empty() || c < 1) return;
    // Entries are ordered by phase, then by input byte within the step, then by byte value, so a
    // kernel can walk one phase's c * 256 entries in one piece.
    auto entry = [&](int v, int b, int k) -> int64_t { return (static_cast<int64_t>(v) * c + b) * 256 + k; };
    auto store = [&](int v, int b, int k, uint32_t bits, int s) {
        // Placing the bits at 8 - s puts them in the high byte moved right by s, with the rest in
        // the low byte. Bits 0xFF and s = 3 give 0x1FE0.
        const uint16_t val = static_cast<uint16_t>((bits << (8 - s)) & 0xFFFF);
        t->block[entry(v, b, k)] = val;
        for (int j = 0; j < m; ++j) {
            const uint32_t mb = t->maskBytes[j] & 0xFFu;
            // The mask is moved by the same s as the dots, so it selects the same dots at any
            // shift. Mask 0xF0 on the value 0x1FE0 keeps 0x1E00, and its complement keeps 0x01E0;
            // together they restore the value.
            const uint16_t a = static_cast<uint16_t>(((mb << 8) >> s) & val);
            const uint16_t bb = static_cast<uint16_t>((((~mb << 8) & 0xFF00u) >> s) & val);
            // The masked tables follow the plain one, and the complements come after all of the
            // masks, at 1 + m + j.
            t->block[t->T16() * (1 + j) + entry(v, b, k)] = a;
            t->block[t->T16() * (1 + m + j) + entry(v, b, k)] = bb;
        }
    };
    t->identityShift = false;
    // With one phase no dots are picked out: each entry is its own byte value moved by the shift.
    if (g == 1) {
        const int s = e > 0 ? d * (e / c) : 0;
        // True only when the table would hand a byte through unchanged: one phase, factor 1 and no
        // shift.
        t->identityShift = c == 1 && s == 0;
        for (int b = 0; b < c; ++b)
            for (int k = 0; k < 256; ++k) store(0, b, k, static_cast<uint32_t>(k), s);
        return;
    }
    for (int v = 0; v < g; ++v) {
        int w0 = v, s = 0;
        if (e > 0) {
            // A shift that is no multiple of the phase count changes which input column a phase
            // reads; adding g keeps the result from going negative. With two phases and e = 1,
            // phase 0 reads column 1 and phase 1 reads column 0.
            w0 = (v - e % g + g) % g;
            // The remainder of e / c is spread over the first phases, which move one dot further.
            // With c = 2, e = 1 and one bit per dot, phase 0 moves by 1 and phase 1 by 0.
            s = d * (e / c + (v < e % c ? 1 : 0));
        }
        // bit is the phase's next dot position in the input bytes of a step, and out is the
        // position it gets in the output byte.
        int bit = w0 * d, out = 0;
        const int gd = g * d;
        for (int b = 0; b < c; ++b) {
            // When dots lie more than a byte apart, some input bytes hold none of this phase.
            // Their entries are zero, and the position waits for the byte that contains it. With
            // 16 phases of one bit, phase 9 skips byte 0 and starts in byte 1.
            if (bit < 8 * b || bit > 8 * b + 7) {
                for (int k = 0; k < 256; ++k) store(v, b, k, 0, 0);
                continue;
            }
            int dx = 0, dy = 0;
            for (int k = 0; k < 256; ++k) {
                int x = bit % 8, y = out;
                uint32_t bits = 0;
                // The selector starts on the phase's first dot, one or two bits wide, and moves
                // right with x.
                uint32_t sel = (d == 2 ? 0xC0u : 0x80u) >> ((w0 * d) % 8);
                const int x0 = x, y0 = y;
                // Gathers every g-th dot and packs them closer together. With g = 2, c = 2 and one
                // bit per dot, phase 0 takes bits 0, 2, 4 and 6 of byte 0 to places 0 to 3, so
                // 0xAA becomes 0xF0; byte 1 fills places 4 to 7, and 0xAA gives 0x0F there.
                while (x < 8) {
                    const uint32_t dot = k & sel;
                    bits |= y >= x ? dot >> (y - x) : dot << (x - y);
                    x += gd;
                    y += gd / c;
                    sel >>= gd;
                }
                store(v, b, k, bits & 0xFF, s);
                // The distances depend on positions alone, not on k, so the values left by the
                // last round hold for all 256.
                dx = x - x0;
                dy = y - y0;
            }
            // The advance comes after the whole byte is tabulated, because all of its entries must
            // start from the same positions.
            bit += dx;
            out += dy;
        }
    }
}

// Spreads the levels of a range evenly over the item's count. For the range 10 to 19 and a count
// of 5, index 0 gives 2 + 10 = 12 and index 4 gives the top, 19.
int32_t IracMaskLevel(const IracDotMaskItem& item, int32_t i) {
    const int32_t lo = item.range[0], hi = item.range[1];
    const int32_t c = hi - lo + 1;
    if (item.count <= 0) return 1;
    const int32_t r = (i + 1) * c / item.count;
    // A count larger than the range rounds the first steps down to 0; they are raised to 1.
    if (r < 1) return 1;
    // The last index lands on the full width of the range, where adding the low end would give one
    // more than the top.
    if (r == c) return hi;
    if (r > c) return r;
    return r + lo;
}

// Counts the rows until the rotation comes back to its start, so that no more rows than the cycle
// needs are stored. The item's count caps the result, and an empty step list gives 0 rows.
int32_t IracRotationRows(int A, int32_t count, const CbArray<int8_t>& steps) {
    int32_t p = 64 / A;
    int16_t sum = 0;
    for (int8_t s : steps) sum = static_cast<int16_t>(sum + s);
    const int32_t q = sum % p;
    // For A = 1, four steps that add up to 24 need 64 / gcd(24, 64) = 8 rounds, as 8 * 24 = 192 is
    // a multiple of 64. That makes 32 rows. A sum that is already a multiple needs one round.
    p = q != 0 ? p / Gcd(q, p) : 1;
    return std::min<int32_t>(steps.size() * p, count);
}

int IracPrepareDotTables(CbMemory* mem, DotTables* t, const IracModeRecord& rec, const uint8_t* planeColours,
                         int planeCount) {
    // Without mask items the call leaves the tables as they are, the density table included.
    if (rec.maskItems.empty()) return kIracOk;
    if (rec.densityCount > 0) {
        const int n = rec.densityCount;
        // With per-page tables the density values are stored per plane, at least one; otherwise a
        // single column serves all planes.
        const int P = rec.perPageDotTables ? std::max(planeCount, 1) : 1;
        // The previous block goes first, so a page start never holds two of them.
        t->density.Reset();
        CbArray<int16_t> table;
        if (!table.Allocate(mem, static_cast<int64_t>(n) * P)) return kIracAllocRemapTable;
        for (int k = 0; k < n; ++k)
            for (int p = 0; p < P; ++p) {
                int i = 0;
                // A plane takes the values of the first row with its colour code. Without a match,
                // or without colours, it takes the row of its own number, held to the last row:
                // plane 4 of a record with 3 rows uses row 2.
                if (rec.perPageDotTables) {
                    i = p;
                    if (planeColours)
                        for (int r = 0; r < rec.rowCount; ++r)
                            if (rec.summary.rowColourCodes[r] == planeColours[p]) {
                                i = r;
                                break;
                            }
                    i = std::min<int>(i, std::max<int>(rec.rowCount - 1, 0));
                    table[static_cast<int64_t>(k) * P + p] = rec.densityValues[static_cast<int64_t>(k) * rec.rowCount + i];
                } else {
                    table[k] = rec.densityValues[k];
                }
            }
        // The table is handed over only once it is complete.
        t->density = std::move(table);
        t->densityPlanes = P;
    }
    t->items.Reset();
    // Only the leading run of items with a flag in 0x1CF gets tables, and the first item without
    // one ends it. Item n of the tables therefore matches item n of the record.
    int n = 0;
    while (n < rec.maskItems.size() && (rec.maskItems[n].flags & 0x1CF)) ++n;
    if (n == 0) return kIracOk;
    if (!t->items.Allocate(mem, n)) return kIracAllocMaskTables;
    const int d = rec.dotBits;
    // Without group offsets one group is still made, and its offset is 0.
    const int groupCount = std::max(rec.byteTables[2].size(), 1);
    for (int idx = 0; idx < n; ++idx) {
        const IracDotMaskItem& item = rec.maskItems[idx];
        IracMaskTables& mt = t->items[idx];
        const int count = item.count;
        // The branches are tested in order, so an item with flags of several kinds is built as the
        // first that fits. Here the groups lie one after another, each with count rows of 64
        // bytes.
        if (item.flags & 0x03) {
            const int A = (item.flags & 1) ? 1 : 2;
            const CbArray<int8_t>& steps = A == 1 ? rec.byteTables[0] : rec.byteTables[1];
            mt.width = 64;
            mt.height = count;
            mt.rowLength = static_cast<uint32_t>(count) * 64;
            const int64_t bytes = static_cast<int64_t>(groupCount) * mt.rowLength;
            if (!mt.patternA.Allocate(mem, bytes) || !mt.patternB.Allocate(mem, bytes)) return kIracAllocRotatedMask;
            for (int r = 0; r < groupCount; ++r) {
                const int S = rec.byteTables[2].size() > r ? rec.byteTables[2][r] : 0;
                int k = 0;
                for (int i = 0; i < count; ++i) {
                    // Computed levels start at 1 and are lowered to a 0-based index, whereas
                    // stored levels are used directly.
                    const int j = (item.flags & 0x4000) ? IracMaskLevel(item, i) - 1 : ItemLevel(item, i);
                    const CbArray<int32_t>& pat = rec.wordTables[0];
                    // A level without a word pair leaves the word 0, so its row is all zero in
                    // pattern A and all ones in pattern B.
                    uint64_t x = 0;
                    if (j >= 0 && 2 * j + 1 < pat.size())
                        x = (static_cast<uint64_t>(static_cast<uint32_t>(pat[2 * j])) << 32) |
                            static_cast<uint32_t>(pat[2 * j + 1]);
                    uint8_t* rowA = mt.patternA.data() + (static_cast<int64_t>(r) * count + i) * 64;
                    uint8_t* rowB = mt.patternB.data() + (static_cast<int64_t>(r) * count + i) * 64;
                    // The eight chunks are successive rotations of the same word: each starts from
                    // the one before, not from the stored pattern.
                    for (int chunk = 0; chunk < 8; ++chunk) {
                        if (k >= steps.size()) k = 0;
                        const int step = steps.empty() ? 0 : steps[k];
                        // The remainder of a negative sum is negative in C++, so 64 is added and
                        // the remainder taken again: offset and step of -3 with A = 2 give -6 and
                        // then 58, a left turn by 6.
                        const int s = (((S + step) * A) % 64 + 64) % 64;
                        ++k;
                        x = RotateRight(x, s);
                        Put64(rowA + chunk * 8, rowB + chunk * 8, x);
                    }
                    // One step is passed over between rows, so a row begins nine steps after the
                    // previous one. With 16 steps, row 0 uses steps 0 to 7 and row 1 begins at
                    // step 9.
                    if (k >= steps.size()) k = 0;
                    k += 1;
                }
            }
        } else if (item.flags & 0x0C) {
            const int A = (item.flags & 4) ? 1 : 2;
            const CbArray<int8_t>& steps = A == 1 ? rec.byteTables[0] : rec.byteTables[1];
            // Unlike the rotated kind, only one rotation cycle is stored, so the height may be
            // smaller than the item's count.
            const int R = IracRotationRows(A, count, steps);
            mt.width = 64;
            mt.height = R;
            mt.rowLength = static_cast<uint32_t>(R) * 64;
            if (!mt.patternA.Allocate(mem, mt.rowLength) || !mt.patternB.Allocate(mem, mt.rowLength))
                return kIracAllocStridedMask;
            const CbArray<int32_t>& pat = A == 1 ? rec.wordTables[1] : rec.wordTables[2];
            uint64_t x = pat.size() >= 2 ? (static_cast<uint64_t>(static_cast<uint32_t>(pat[0])) << 32) |
                                               static_cast<uint32_t>(pat[1])
                                         : 0;
            int k = 0;
            // A single run of rotations serves all eight columns: column q of a row takes the
            // state 180 * q further on. Row 0 uses the states 0, 180 and so on up to 1260, which
            // is why the run is 7 * 180 longer than the row count.
            for (int i = 0; i < R + 1260; ++i) {
                const int step = steps.empty() ? 0 : steps[k];
                if (!steps.empty()) k = (k + 1) % steps.size();
                x = RotateRight(x, ((A * step) % 64 + 64) % 64);
                for (int q = 0; q < 8; ++q)
                    if (180 * q <= i && i < R + 180 * q) {
                        // One state can land in several columns at once, in a different row for
                        // each.
                        const int row = i - 180 * q;
                        Put64(mt.patternA.data() + row * 64 + 8 * q, mt.patternB.data() + row * 64 + 8 * q, x);
                    }
            }
        } else if (item.flags & 0x40) {
            // A negative row size counts as 0, which leaves the patterns empty.
            const int rowBytes = std::max<int>(item.thresholdRowBytes, 0);
            mt.width = rowBytes;
            mt.height = count;
            mt.rowLength = static_cast<uint32_t>(rowBytes) * count;
            if (!mt.patternA.Allocate(mem, mt.rowLength) || !mt.patternB.Allocate(mem, mt.rowLength))
                return kIracAllocThresholdMask;
            // An index past the matrices gives no matrix, and each threshold then reads as 0.
            const ThresholdMatrix* mx =
                item.thresholdMatrix < rec.matrices.size() ? &rec.matrices[item.thresholdMatrix] : nullptr;
            const int mw = mx ? mx->width : 0, mh = mx ? mx->height : 0;
            const int dotsPerByte = 8 / d;
            // A dot that is on sets all of its bits: one for d = 1, otherwise two.
            const uint32_t on = d == 1 ? 1 : 3;
            for (int i = 0; i < count; ++i) {
                int L = ItemLevel(item, i) & 0xFF;
                int k = i;
                bool upper = false;
                // The upper half mirrors the lower one. With a count of 16, row 12 starts at
                // matrix row 4, its level 192 becomes 63, and the comparison is reversed. If row 4
                // has level 63, the two rows are exact complements.
                if (i > count / 2) {
                    k = count - i;
                    L = 255 - L;
                    upper = true;
                }
                int mr = mh ? k % mh : 0, mc = 0;
                for (int byte = 0; byte < rowBytes; ++byte) {
                    uint32_t value = 0;
                    for (int dot = 0; dot < dotsPerByte; ++dot) {
                        const int mv = (mw && mh) ? mx->bytes[mr * mw + mc] : 0;
                        // The matrix column runs on across byte borders. At the end of a matrix
                        // row the next repeat starts thresholdRowStep rows further down, so
                        // repeats along a line are staggered. A width of 16 with one bit per dot
                        // changes row every two bytes.
                        if (mw && ++mc >= mw) {
                            mc = 0;
                            mr = (mr + item.thresholdRowStep) % mh;
                        }
                        const bool gt = L > mv;
                        const bool dotOn = upper ? !gt : gt;
                        // The first dot ends up in the top bits: with two bits per dot, on, off,
                        // off, on gives 0xC3.
                        value = (value << d) | (dotOn ? on : 0);
                    }
                    mt.patternA[static_cast<int64_t>(i) * rowBytes + byte] = static_cast<uint8_t>(value);
                    mt.patternB[static_cast<int64_t>(i) * rowBytes + byte] = static_cast<uint8_t>(~value);
                }
            }
        } else if (item.flags & 0x180) {
            const int A = (item.flags & 0x80) ? 1 : 2;
            const int RB = std::max<int>(item.bitmapRowBytes, 0), SB = std::max<int>(item.bitmapStoredRow, 0);
            mt.width = RB;
            mt.height = count;
            mt.rowLength = static_cast<uint32_t>(count) * RB;
            if (!mt.patternA.Allocate(mem, mt.rowLength) || !mt.patternB.Allocate(mem, mt.rowLength))
                return kIracAllocPatternMask;
            // A bitmap stored at the wanted depth is copied; otherwise its bits are widened to two
            // per dot.
            const bool same = A == item.bitmapBitsPerDot;
            const int C = same ? SB : A * SB;
            for (int r = 0; r < count && C > 0; ++r) {
                const uint8_t* stored = item.bitmap.data() + static_cast<int64_t>(r) * SB;
                uint8_t made[512];
                int madeLen = 0;
                // The limit leaves room for two more bytes, so widening ends after 256 stored
                // bytes and cannot run past the buffer.
                for (int i = 0; i < SB && madeLen + 2 <= static_cast<int>(sizeof made); ++i) {
                    if (same) {
                        made[madeLen++] = stored[i];
                    } else {
                        // Each nibble becomes one byte with every bit doubled: stored 0xA0 gives
                        // 0xCC and then 0x00.
                        for (int half = 0; half < 2; ++half) {
                            const uint8_t nib = half == 0 ? stored[i] >> 4 : stored[i] & 0x0F;
                            uint8_t o = 0;
                            for (int bit = 0; bit < 4; ++bit)
                                if (nib & (8 >> bit)) o |= static_cast<uint8_t>(0xC0 >> (2 * bit));
                            made[madeLen++] = o;
                        }
                    }
                }
                uint8_t* row = mt.patternA.data() + static_cast<int64_t>(r) * RB;
                // The prepared bytes repeat to fill the row and are cut at its end: 8 bytes in a
                // row of 20 appear twice and then half.
                for (int b = 0; b < RB && madeLen > 0; ++b) row[b] = made[b % madeLen];
                // The complement is taken from the finished row, so both patterns repeat alike.
                for (int b = 0; b < RB; ++b) mt.patternB[static_cast<int64_t>(r) * RB + b] = static_cast<uint8_t>(~row[b]);
            }
        }
    }
    return kIracOk;
}

}  // namespace kv::raster

#include "driver/gd/raster/packbits.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace kv::raster {
namespace {

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Index of the first zero byte of v (little-endian), or 8.
inline int FirstZeroByte(uint64_t v) {
    const uint64_t t = (v - 0x0101010101010101ull) & ~v & 0x8080808080808080ull;
    return t ? __builtin_ctzll(t) >> 3 : 8;
}

// Length of the run of bytes equal to p[0], at most limit (limit >= 1).
inline int RunAt(const uint8_t* p, int limit) {
    const uint8_t b = p[0];
    int n = 1;
    const uint64_t pattern = 0x0101010101010101ull * b;
    while (n + 8 <= limit) {
        const uint64_t x = Load64(p + n) ^ pattern;
        if (x) return n + (__builtin_ctzll(x) >> 3);
        n += 8;
    }
    while (n < limit && p[n] == b) ++n;
    return n;
}

// Whether the first m bytes at p are equal (2 <= m <= 8, 8 bytes readable at p).
inline bool StartsRun(const uint8_t* p, int m) {
    const uint64_t v = Load64(p);
    const uint64_t mask = m == 8 ? ~0ull : (1ull << (8 * m)) - 1;
    return ((v ^ (0x0101010101010101ull * (v & 255u))) & mask) == 0;
}

// First i in [from, len - m] where the m bytes from i are equal; len when there is none.
inline int FindRun(const uint8_t* in, int from, int len, int m) {
    int i = from;
    if (m <= 8) {
        while (i + m - 1 + 8 <= len) {
            uint64_t d = 0;
            const uint64_t first = Load64(in + i);
            uint64_t prev = first;
            for (int j = 1; j < m; ++j) {
                const uint64_t next = Load64(in + i + j);
                d |= prev ^ next;
                prev = next;
            }
            const int z = FirstZeroByte(d);
            if (z < 8) return i + z;
            i += 8;
        }
    }
    for (; i + m <= len; ++i) {
        int j = 1;
        while (j < m && in[i + j] == in[i]) ++j;
        if (j == m) return i;
    }
    return len;
}

}  // namespace

// The coder walks the input in maximal runs. A literal ends before the first run of at least
// m bytes that starts inside it; instead of measuring every short run one by one, the next
// such run is found by a word-wise scan, which gives the same segmentation.
int PackBitsCode(const uint8_t* in, int len, int m, bool negative, uint8_t* out, CopyBytesFn copy) {
    if (len <= 0) return 0;
    const int need = std::max(m, 1);
    int pos = 0, o = 0, carried = -1;
    auto literal = [&](int k) {
        if (out) {
            out[o] = static_cast<uint8_t>(k - 1);
            if (copy) copy(out + o + 1, in + pos, k);
            else std::memcpy(out + o + 1, in + pos, static_cast<size_t>(k));
        }
        o += k + 1;
        pos += k;
    };
    while (len - pos >= need) {
        const int remaining = len - pos;
        const int run = carried >= 0 ? carried : RunAt(in + pos, std::min(remaining, 128));
        carried = -1;
        if (run >= need) {
            if (out) {
                out[o] = static_cast<uint8_t>(1 - run);
                out[o + 1] = in[pos];
            }
            o += 2;
            pos += run;
            continue;
        }
        const int k0 = negative ? run : need;
        if (k0 >= remaining) {
            literal(remaining);
            continue;
        }
        // A long run right where the literal's first segment ends (a dot between blanks, the
        // common case of a light ink): the scan below would find it there, so the literal is
        // that segment alone.
        if (need <= 8 && remaining - k0 >= 8 && StartsRun(in + pos + k0, need)) {
            carried = RunAt(in + pos + k0, std::min(remaining - k0, 128));
            literal(k0);
            continue;
        }
        // The first segment starts at pos + k0; later segments are maximal runs.
        const int start = pos + k0;
        int s = FindRun(in, start, len, need);
        if (s < len) {
            while (s > start && in[s - 1] == in[s]) --s;
        }
        if (s - pos <= 127) {
            if (s < len) carried = RunAt(in + s, std::min(len - s, 128));
            literal(s - pos);
        } else {
            // Cut at 127 bytes; the rest of the short run there is carried.
            const int cut = pos + 127;
            int e = cut;
            while (e < len && in[e] == in[cut]) ++e;
            carried = e - cut;
            literal(127);
        }
    }
    // The final literal only when bytes remain: an empty one would be a count with no data.
    if (len - pos >= 1) literal(len - pos);
    return o;
}

int IracPackedSizeFor(int8_t runParameter, const uint8_t* in, int len) {
    if (runParameter == 0) return INT_MAX;
    if (runParameter > 0) return PackBitsCode(in, len, runParameter, false, nullptr);
    return PackBitsCode(in, len, -static_cast<int>(runParameter), true, nullptr);
}

int PackBitsDecode(const uint8_t* in, int inLen, int expected, std::vector<uint8_t>* out) {
    int i = 0, produced = 0;
    while (produced < expected) {
        if (i >= inLen) return -1;
        const uint8_t c = in[i++];
        if (c <= 127) {
            const int n = c + 1;
            if (i + n > inLen || produced + n > expected) return -1;
            out->insert(out->end(), in + i, in + i + n);
            i += n;
            produced += n;
        } else if (c >= 129) {
            const int n = 257 - c;
            if (i >= inLen || produced + n > expected) return -1;
            out->insert(out->end(), static_cast<size_t>(n), in[i++]);
            produced += n;
        }
    }
    return i;
}

}  // namespace kv::raster

#include "driver/gd/raster/packbits.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace kv::raster {
namespace {

inline int RunAt(const uint8_t* p, int limit) {
    int n = 1;
    const uint8_t b = p[0];
    while (n < limit && p[n] == b) ++n;
    return n;
}

}  // namespace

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
        int run = carried >= 0 ? carried : RunAt(in + pos, std::min(remaining, 128));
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
        int k = negative ? run : need;
        while (k < remaining) {
            const int r2 = RunAt(in + pos + k, std::min(remaining - k, 128));
            if (r2 >= need) {
                carried = r2;
                break;
            }
            k += r2;
            if (k >= 128) {
                carried = k - 127;
                k = 127;
                break;
            }
        }
        literal(k);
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

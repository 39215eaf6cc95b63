// Integer helpers of the pass layout.
#pragma once

#include <cstdint>

namespace kv::raster {

// a mod n in [0, n) (0 when n <= 0).
inline int32_t PosMod(int64_t a, int64_t n) {
    if (n <= 0) return 0;
    const int64_t r = a % n;
    return static_cast<int32_t>(r < 0 ? r + n : r);
}

// a / b rounded up for a >= 0 (0 when b <= 0).
inline int64_t CeilDiv(int64_t a, int64_t b) { return b <= 0 ? 0 : (a + b - 1) / b; }

}  // namespace kv::raster

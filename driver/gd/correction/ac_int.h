// Integer helpers of the correction engine: 32-bit arithmetic that wraps as the engine's
// integer formulas do (defined behaviour, the same in every build), and double-to-integer
// conversions that saturate instead of being undefined out of range.
#pragma once

#include <cmath>
#include <cstdint>

namespace ac {

inline std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
inline std::int32_t Add32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}
inline std::int32_t Sub32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) - static_cast<std::uint32_t>(b));
}
inline std::int32_t Mul32(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) * static_cast<std::uint32_t>(b));
}
// a / b truncating; b = 0 gives 0 and INT32_MIN / -1 wraps to INT32_MIN.
inline std::int32_t Div32(std::int32_t a, std::int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return Sub32(0, a);
  return a / b;
}
inline std::int32_t Shl32(std::int32_t a, int s) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) << s);
}

// trunc(x) saturated to the int32 range; NaN gives 0.
inline std::int32_t TruncSat(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return INT32_MAX;
  if (x <= -2147483648.0) return INT32_MIN;
  return static_cast<std::int32_t>(x);
}
// trunc(x) saturated to 0 .. UINT32_MAX; NaN gives 0.
inline std::uint32_t TruncSatU(double x) {
  if (!(x > 0)) return 0;
  if (x >= 4294967295.0) return UINT32_MAX;
  return static_cast<std::uint32_t>(x);
}

template <class T>
inline T Clamp(T v, T lo, T hi) { return v < lo ? lo : v > hi ? hi : v; }

// Whether the processor runs 256-bit integer vectors: the kernels built twice (the portable
// form and a target("avx2") form of the same loop, integer code, so the same bits) take the
// wide one where it does. Asked once.
#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define AC_HAVE_AVX2_KERNELS 1
#endif
// Set, every kernel takes its portable form whatever the processor runs (the tests hold the
// wide forms to the portable ones with it, and the benchmarks time both).
inline bool& PortableKernelsOnly() {
  static bool only = false;
  return only;
}
#ifdef AC_HAVE_AVX2_KERNELS
inline bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has && !PortableKernelsOnly();
}
#else
inline bool HasAvx2() { return false; }
#endif

}  // namespace ac

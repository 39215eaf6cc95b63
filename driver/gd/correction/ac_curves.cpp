/*
 * Works out roots, logarithms, curves and histogram figures, mostly in integer or fixed-point
 * arithmetic and without state between calls. AcPowerTable compares powers through AcLog5000. A
 * spline needs SplineFit first, then SplineEval with the same points and the s it filled.
 * AcHistExtrema smooths the counts, marks where the slope changes sign, prunes weak turning points
 * in pairs and fills the caller's lists.
 */
#include "driver/gd/correction/ac_curves.h"

#include <vector>

#include "driver/gd/correction/ac_int.h"
#include "driver/gd/correction/ac_tables.h"
#include "driver/gd/exactmath/exact_math.h"

std::int32_t AcIntSqrt(std::int32_t a) {
  if (a < 0) return 65535;
  std::uint32_t x = static_cast<std::uint32_t>(a), r = 0, bit = 1u << 30;
  while (bit > x) bit >>= 2;
  // r is the partial root scaled to the current bit, x the remainder. For a = 10, bit 4 leaves x =
  // 6, r = 4, and bit 1 leaves x = 1, r = 3, the result.
  while (bit != 0) {
    if (x >= r + bit) {
      x -= r + bit;
      r = (r >> 1) + bit;
    } else {
      r >>= 1;
    }
    bit >>= 2;
  }
  return static_cast<std::int32_t>(r);
}

double AcCube(double x) {
  if (x > 2) return kv_exact::Pow(x, 3.0);
  const double q = ac::TruncSat(x * 512);
  return q * q * q / 134217728.0;
}

double AcCubeRoot(double x) {
  if (x > 1) return 1.0;
  std::uint64_t a = ac::TruncSatU(x * 4294967295.0);
  std::uint64_t r = 0;
  for (int shift = 30; shift >= 0; shift -= 3) {
    r <<= 1;
    // This is (r + 1)^3 - r^3, the price of setting the new low digit. x = 1 ends at r = 1625, the
    // largest integer whose cube fits in 32 bits, hence the divisor; x = 0.125 gives 812 / 1625.
    const std::uint64_t candidate = (3 * r * (r + 1) + 1) << shift;
    if (a >= candidate) {
      a -= candidate;
      r |= 1;
    }
  }
  return static_cast<double>(r) / 1625.0;
}

std::int32_t AcLog5000(std::int32_t a) {
  if (a < 1 || a > 511) return 0;
  std::int32_t sum = 0;
  for (int i = 0; i < 9; ++i) {  // 2, 3, 5, ..., 23
    const std::int32_t p = ac_tables::kPrimes[i];
    while (a % p == 0) {
      a /= p;
      sum += ac_tables::kPrimeLog5000[i];
    }
  }
  // With the primes up to 23 divided out, a composite rest would be at least 29 * 29 = 841, past
  // the 511 limit, so one lookup completes the sum.
  if (a > 1) {
    // What is left is a prime between 29 and 509.
    for (int i = 9; i < 97; ++i) {
      if (ac_tables::kPrimes[i] == a) return sum + ac_tables::kPrimeLog5000[i];
    }
  }
  return sum;
}

void AcPowerTable(std::int32_t e, std::uint8_t out[256]) {
  out[0] = 0;
  out[255] = 255;
  const std::int64_t b = static_cast<std::int64_t>(e) * 27706 - 63855256;
  std::int32_t d = 1;
  // d is odd, so the comparison sits midway between two levels. It carries over from v to v, which
  // relies on a curve that does not fall. With e = 2048, v = 100 takes d past 199 to 201 and
  // stores 100.
  for (std::int32_t v = 1; v <= 254; ++v) {
    const std::int64_t limit = static_cast<std::int64_t>(e) * AcLog5000(v);
    // d stays within the logarithm's domain: d / 2 is a level of the table.
    while (d + 2 <= 511 && 2048 * static_cast<std::int64_t>(AcLog5000(d)) + b <= limit) d += 2;
    out[v] = static_cast<std::uint8_t>(d / 2);
  }
}

int SplineFit(const std::int32_t* x, const std::int32_t* y, double* s, int n) {
  if (x == nullptr || y == nullptr || s == nullptr || n <= 2) return -1;
  // Equal neighbours would divide by zero below. Order is not tested, yet SplineEval's halving
  // needs ascending x.
  for (int i = 0; i + 1 < n; ++i) {
    if (x[i] == x[i + 1]) return -1;
  }
  std::vector<double> h(n), q(n), r(n), m(n);
  for (int i = 0; i + 1 < n; ++i) {
    h[i] = static_cast<double>(x[i + 1]) - x[i];
    q[i + 1] = (static_cast<double>(y[i + 1]) - y[i]) / h[i];
  }
  s[0] = 0;
  s[n - 1] = 0;
  r[1] = q[2] - q[1];
  m[1] = 2.0 * (static_cast<double>(x[2]) - x[0]);
  // Forward elimination: f removes s[k - 1] from row k, and the loop after it substitutes back.
  // Both are empty for n = 3: points (0, 0), (10, 10), (20, 0) give r[1] = -2, m[1] = 40, s[1] =
  // -0.05.
  for (int k = 2; k <= n - 2; ++k) {
    const double f = h[k - 1] / m[k - 1];
    r[k] = q[k + 1] - q[k] - f * r[k - 1];
    m[k] = 2.0 * (static_cast<double>(x[k + 1]) - x[k - 1]) - f * h[k - 1];
  }
  s[n - 2] = r[n - 2] / m[n - 2];
  for (int k = n - 3; k >= 1; --k) s[k] = (r[k] - h[k] * s[k + 1]) / m[k];
  return 0;
}

std::int32_t SplineEval(const std::int32_t* x, const std::int32_t* y, const double* s, int n, std::int32_t a) {
  using namespace ac;
  if (x == nullptr || y == nullptr || s == nullptr || n <= 2) return 0;
  if (a < x[0]) {
    return Add32(Div32(Mul32(Sub32(a, x[0]), Sub32(y[1], y[0])), Sub32(x[1], x[0])), y[0]);
  }
  if (a > x[n - 1]) {
    if (x[n - 1] == x[n - 2]) return 100000;
    return Add32(Div32(Mul32(Sub32(a, x[n - 1]), Sub32(y[n - 1], y[n - 2])), Sub32(x[n - 1], x[n - 2])), y[n - 1]);
  }
  // First i with x(i) >= a, by halving.
  int lo = 0, hi = n - 1;
  while (lo < hi) {
    const int mid = (lo + hi) / 2;
    if (x[mid] >= a) hi = mid; else lo = mid + 1;
  }
  int i = lo;
  if (i > 0) --i;
  if (i + 1 >= n) i = n - 2;
  const std::int32_t mi = TruncSat(s[i] * 524288.0), mj = TruncSat(s[i + 1] * 524288.0);
  const std::int32_t t = Sub32(a, x[i]), w = Sub32(x[i + 1], x[i]);
  const std::int32_t inner = Add32(Mul32(3, mi), Div32(Mul32(Sub32(mj, mi), t), w));
  const std::int32_t slope = Div32(Shl32(Sub32(y[i + 1], y[i]), 19), w);
  const std::int32_t bracket = Sub32(Add32(Mul32(t, inner), slope), Mul32(w, Add32(mj, Mul32(2, mi))));
  // 1 << 18 is half a unit, so the shift rounds. For (0, 0), (10, 10), (20, 0) at a = 5, bracket
  // is 720893 and sum 3866609, giving 7 for 6.875.
  const std::int32_t sum = Add32(Add32(Shl32(y[i], 19), Mul32(t, bracket)), 1 << 18);
  return sum >> 19;
}

std::uint32_t AcHistMean(const std::uint32_t h[256], std::int32_t n) {
  if (h == nullptr || n <= 0) return 0;
  std::uint64_t sum = 0;
  for (int v = 0; v < 256; ++v) sum += static_cast<std::uint64_t>(v) * h[v];
  return static_cast<std::uint32_t>(sum / static_cast<std::uint64_t>(n));
}

std::uint32_t AcHistMedian(const std::uint32_t h[256], std::uint32_t n) {
  if (h == nullptr) return 0;
  std::uint64_t run = 0;
  for (int v = 0; v < 256; ++v) {
    run += h[v];
    if (run > (n >> 1)) return static_cast<std::uint32_t>(v);
  }
  return 0;
}

int AcHistExtrema(const std::uint32_t h[256], std::uint32_t n, std::int32_t k, std::int32_t t, std::int32_t c,
                  std::int32_t* peakCount, std::int32_t* peakPos, std::uint32_t* peakHeight,
                  std::int32_t* valleyCount, std::int32_t* valleyPos, std::uint32_t* valleyHeight) {
  if (h == nullptr || peakCount == nullptr || peakPos == nullptr || peakHeight == nullptr ||
      valleyCount == nullptr || valleyPos == nullptr || valleyHeight == nullptr) {
    return -1;
  }
  const int kk = ac::Clamp<std::int32_t>(k, 0, 5);
  std::int64_t g[256];
  for (int v = kk; v <= 255 - kk; ++v) {
    std::int64_t sum = 0;
    for (int j = v - kk; j <= v + kk; ++j) sum += h[j];
    g[v] = sum / (2 * kk + 1);
  }
  for (int v = 255 - kk + 1; v <= 255; ++v) g[v] = g[255 - kk];
  for (int v = 0; v < kk; ++v) g[v] = g[kk];
  std::int64_t d[256];
  for (int v = 0; v < 255; ++v) d[v] = g[v + 1] - g[v];
  d[255] = d[254];

  *peakCount = 0;
  *valleyCount = 0;
  int first = 0;
  while (first < 256 && d[first] == 0) ++first;
  if (first == 256) return 0;  // no turning point at all

  std::vector<int> e;
  e.reserve(258);
  e.push_back(first);
  const bool rising = d[first] >= 1;
  int last = first;
  for (int m = first + 1; m < 256; ++m) {
    if (d[m] == 0) continue;
    // A flat stretch puts the turning point in its middle: slopes at 10 and 14 with zeros between
    // give (14 + 10 + 1) / 2 = 12.
    if ((d[m] > 0) != (d[last] > 0)) e.push_back((m + last + 1) / 2);
    last = m;
  }
  e.push_back(last + 1 > 255 ? 255 : last + 1);

  auto step = [&](std::size_t j) {
    const std::int64_t diff = g[e[j + 1]] - g[e[j]];
    return diff < 0 ? -diff : diff;
  };
  const std::int64_t threshold = ac::TruncSat(static_cast<double>(t) / 10000.0 * static_cast<double>(n));
  // Points go in neighbouring pairs and both ends stay, so peaks and valleys keep alternating and
  // the parity test below holds. j stays put after an erase to test the pair that moved up.
  for (std::size_t j = 1; j + 2 < e.size();) {
    if (step(j) < threshold) {
      e.erase(e.begin() + static_cast<std::ptrdiff_t>(j), e.begin() + static_cast<std::ptrdiff_t>(j) + 2);
    } else {
      ++j;
    }
  }
  const std::size_t limit = static_cast<std::size_t>(ac::Clamp<std::int32_t>(c, 1, 128));
  while (e.size() > 2 * limit && e.size() >= 4) {
    std::size_t best = 1;
    for (std::size_t o = 2; o + 2 < e.size(); ++o) {
      if (step(o) < step(best)) best = o;
    }
    e.erase(e.begin() + static_cast<std::ptrdiff_t>(best), e.begin() + static_cast<std::ptrdiff_t>(best) + 2);
  }

  std::int32_t peaks = 0, valleys = 0;
  for (std::size_t j = 0; j < e.size(); ++j) {
    const bool peak = rising ? (j % 2 == 1) : (j % 2 == 0);
    if (peak) {
      // Needed when limit is 1: three points cannot be pruned further and may hold two peaks, of
      // which only the first fits the caller's list. Heights come from the unsmoothed counts.
      if (static_cast<std::size_t>(peaks) < limit) {
        peakPos[peaks] = e[j];
        peakHeight[peaks] = h[e[j]];
        ++peaks;
      }
    } else if (static_cast<std::size_t>(valleys) < limit) {
      valleyPos[valleys] = e[j];
      valleyHeight[valleys] = h[e[j]];
      ++valleys;
    }
  }
  *peakCount = peaks;
  *valleyCount = valleys;
  return 0;
}

// Elementary functions built from +, -, x, / and sqrt only, so that formulas give the same
// doubles in every build (the runtime libraries of the two Windows targets and the native one
// do not compute exp, log, pow or the trigonometric functions alike). Used by the halftone
// engine's curves and by the image correction engine.
//
// Each function is accurate to a few units in the last place over the stated range; what
// matters more is that it is the same function everywhere.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace kv_exact {

inline constexpr double kLn2 = 0.6931471805599453094;
inline constexpr double kPi = 3.14159265358979323846;

// ln x for x > 0.
inline double Log(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, 8);
  int e = static_cast<int>((bits >> 52) & 0x7FF) - 1023;
  bits = (bits & 0x000FFFFFFFFFFFFFull) | 0x3FF0000000000000ull;  // mantissa in [1, 2)
  double m;
  std::memcpy(&m, &bits, 8);
  if (m > 1.4142135623730951) {
    m *= 0.5;
    ++e;
  }
  // ln m = 2 atanh(s), s = (m - 1) / (m + 1), |s| < 0.172
  const double s = (m - 1.0) / (m + 1.0), s2 = s * s;
  double term = s, sum = 0.0;
  for (int k = 1; k < 40; k += 2) {
    sum += term / k;
    term *= s2;
  }
  return 2.0 * sum + e * kLn2;
}

// e^x for |x| below 700.
inline double Exp(double x) {
  const double kf = std::floor(x / kLn2 + 0.5);
  const double r = x - kf * kLn2;  // |r| <= ln2 / 2
  double term = 1.0, sum = 1.0;
  for (int k = 1; k < 30; ++k) {
    term *= r / k;
    sum += term;
  }
  return std::ldexp(sum, static_cast<int>(kf));
}

inline double Atan(double x) {
  // Reduce |x| to below tan(pi/12) with atan x = 2 atan(x / (1 + sqrt(1 + x^2))).
  int doublings = 0;
  while (std::fabs(x) > 0.2679491924311228) {
    x = x / (1.0 + std::sqrt(1.0 + x * x));
    ++doublings;
  }
  const double x2 = x * x;
  double term = x, sum = 0.0;
  for (int k = 1; k < 60; k += 2) {
    sum += term / k;
    term *= -x2;
  }
  return std::ldexp(sum, doublings);
}

// asin x for |x| <= 1.
inline double Asin(double x) {
  if (x >= 1.0) return kPi / 2;
  if (x <= -1.0) return -kPi / 2;
  return 2.0 * Atan(x / (1.0 + std::sqrt(1.0 - x * x)));
}

// x^y for x >= 0 (0^y is 0 for y > 0 and 1 for y = 0); a negative x gives 0.
inline double Pow(double x, double y) {
  if (y == 0.0) return 1.0;
  if (!(x > 0.0)) return 0.0;
  if (x == 1.0) return 1.0;
  const double l = y * Log(x);
  if (l > 709.0) return HUGE_VAL;
  if (l < -745.0) return 0.0;
  return Exp(l);
}

// Angle argument reduced to r in [-pi/4, pi/4] and the quadrant q (x = q * pi/2 + r). The
// reduction is exact enough for the angles the engines use (a few turns at most).
inline void ReduceQuarter(double x, double* r, int* q) {
  const double k = std::floor(x / (kPi / 2) + 0.5);
  // pi/2 split into a head with few significant bits and a tail, so k * head is exact.
  constexpr double kHead = 1.570796251296997;
  constexpr double kTail = 7.549789954891882e-08;
  *r = (x - k * kHead) - k * kTail;
  const double m = std::fmod(k, 4.0);
  *q = static_cast<int>(m < 0 ? m + 4.0 : m);
}

inline double SinSeries(double r) {
  const double r2 = r * r;
  double term = r, sum = 0.0;
  for (int k = 1; k < 30; k += 2) {
    sum += term;
    term *= -r2 / ((k + 1) * (k + 2));
  }
  return sum;
}

inline double CosSeries(double r) {
  const double r2 = r * r;
  double term = 1.0, sum = 0.0;
  for (int k = 0; k < 30; k += 2) {
    sum += term;
    term *= -r2 / ((k + 1) * (k + 2));
  }
  return sum;
}

inline double Sin(double x) {
  if (!std::isfinite(x)) return 0.0;
  double r;
  int q;
  ReduceQuarter(x, &r, &q);
  switch (q) {
    case 0: return SinSeries(r);
    case 1: return CosSeries(r);
    case 2: return -SinSeries(r);
    default: return -CosSeries(r);
  }
}

inline double Cos(double x) {
  if (!std::isfinite(x)) return 1.0;
  double r;
  int q;
  ReduceQuarter(x, &r, &q);
  switch (q) {
    case 0: return CosSeries(r);
    case 1: return -SinSeries(r);
    case 2: return -CosSeries(r);
    default: return SinSeries(r);
  }
}

// atan2(y, x) in (-pi, pi]; atan2(0, 0) is 0.
inline double Atan2(double y, double x) {
  if (x > 0) return Atan(y / x);
  if (x < 0) return y >= 0 ? Atan(y / x) + kPi : Atan(y / x) - kPi;
  if (y > 0) return kPi / 2;
  if (y < 0) return -kPi / 2;
  return 0.0;
}

// Real cube root.
inline double Cbrt(double x) {
  if (x == 0.0 || !std::isfinite(x)) return x;
  const double a = std::fabs(x);
  double r = Exp(Log(a) / 3.0);
  r = r - (r * r * r - a) / (3.0 * r * r);  // one Newton step
  return x < 0 ? -r : r;
}

}  // namespace kv_exact

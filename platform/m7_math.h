// Logarithm, exponential and arc sine built from +, -, x, / and sqrt only, so that the curve
// formulas give the same doubles in every build (the runtime libraries of the two Windows
// targets do not compute these functions alike).
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

namespace zamh_m7 {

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

}  // namespace zamh_m7

// Small numeric routines shared by the measurement, the scene calculators and the table
// builders: integer square and cube roots, the integer logarithm and power-curve table, a
// natural cubic spline with fixed-point evaluation, histogram statistics and the histogram
// peak and valley finder. Free functions without state.
#pragma once

#include <cstdint>

// floor(sqrt(a)) by the bit-pair method; a negative a gives 65535.
std::int32_t AcIntSqrt(std::int32_t a);

// x^3: pow(x, 3) above 2, else with x quantised to 1/512 as trunc(512 x)^3 / 2^27.
double AcCube(double x);
// Cube root of 0 .. 1 by the integer digit method on 32-bit fractions (1.0 above 1).
double AcCubeRoot(double x);

// 5000 ln a as the sum of the rounded logarithms of a's prime factors, 1 <= a <= 511; 0 outside.
std::int32_t AcLog5000(std::int32_t a);
// 256-byte table of 255 (v / 255)^(e / 2048) in the engine's integer form.
void AcPowerTable(std::int32_t e, std::uint8_t out[256]);

// Natural cubic spline through n points (one sixth of the second derivatives into s).
// -1 for a null pointer, n <= 2, or two consecutive equal x values; else 0.
int SplineFit(const std::int32_t* x, const std::int32_t* y, double* s, int n);
// The spline at a, rounded, in 19-bit fixed point; linear outside the points. 0 for null
// pointers or n <= 2.
std::int32_t SplineEval(const std::int32_t* x, const std::int32_t* y, const double* s, int n, std::int32_t a);

// Sum of v * h[v] / n (0 when n <= 0).
std::uint32_t AcHistMean(const std::uint32_t h[256], std::int32_t n);
// First level at which the running sum exceeds n >> 1 (0 when none does).
std::uint32_t AcHistMedian(const std::uint32_t h[256], std::uint32_t n);

// Peaks and valleys of a histogram of n pixels: smoothing radius k (at most 5), pairs whose
// smoothed step is below t / 10000 of n removed, at most 2 * clamp(c, 1, 128) turning points
// kept. Each output list receives at most clamp(c, 1, 128) entries. A histogram without turning
// points gives empty lists. -1 for a null pointer, else 0.
int AcHistExtrema(const std::uint32_t h[256], std::uint32_t n, std::int32_t k, std::int32_t t, std::int32_t c,
                  std::int32_t* peakCount, std::int32_t* peakPos, std::uint32_t* peakHeight,
                  std::int32_t* valleyCount, std::int32_t* valleyPos, std::uint32_t* valleyHeight);

// Rule tables of the correction engine, written at build time by tools/make_tables.py.
#pragma once

#include <cstdint>

namespace ac_tables {
extern const std::uint16_t kGamma22[256];      // (i / 255)^2.2 in 65535ths
extern const std::uint16_t kGamma45[512];      // x^(1/2.2) in 65535ths over the index mapping of AcGammaPow
extern const std::int32_t kPrimes[97];         // the primes 2 .. 509
extern const std::int32_t kPrimeLog5000[97];   // nearest integer to 5000 ln p
extern const std::uint16_t kActivation[256];   // logistic activation of the scene classifier
extern const std::uint8_t kBrighten[256];      // 255 (v / 255)^0.6, the face detector's dark-image curve
extern const std::int32_t kReciprocal[256];    // 32768 / n, entry 0 is 0
}  // namespace ac_tables

// Length conversions of the station programs: printer lengths into the units shown or sent, all
// rounding half away from zero.
#pragma once

#include <cstdint>

// value x factor, rounded half away from zero (worked at tenfold precision in 64 bits).
int32_t ZULUtilMulRound(int64_t value, double factor);
// A length in dots at a resolution in dots per inch (0: 360) as tenths of a millimetre.
int32_t ZULUtilDotsToTenthMM(int32_t dots, int32_t dpi);
// A length in feet as centimetres.
int32_t ZULUtilFeetToCentimetres(uint32_t feet);

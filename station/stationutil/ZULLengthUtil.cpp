/*
 * Converts lengths through one shared rounding helper.
 */
#include "station/stationutil/ZULLengthUtil.h"

int32_t ZULUtilMulRound(int64_t value, double factor) {
    int64_t p = static_cast<int64_t>(static_cast<double>(value * 10) * factor);
    // Half a unit at tenfold scale: 12.5 is held as 125, becomes 130 and gives 13.
    p += p >= 0 ? 5 : -5;
    return static_cast<int32_t>(static_cast<double>(p) * 0.1);
}

int32_t ZULUtilDotsToTenthMM(int32_t dots, int32_t dpi) {
    if (dpi == 0) dpi = 360;
    return ZULUtilMulRound(dots, 25.4 / (dpi * 0.1));
}

int32_t ZULUtilFeetToCentimetres(uint32_t feet) {
    // Hundredths of a centimetre: 10 feet give 30480, then 305.
    int32_t r = ZULUtilMulRound(static_cast<int64_t>(feet) * 120000, 0.0254);
    double x = r / 100.0;
    return x > 0 ? static_cast<int32_t>(x + 0.5) : static_cast<int32_t>(x - 0.5);
}

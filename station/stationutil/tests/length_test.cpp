// Length conversions: rounding half away from zero in every direction.
#include "station/stationutil/ZULLengthUtil.h"

#include <gtest/gtest.h>

namespace {

TEST(LengthUtil, MulRoundRoundsHalvesAwayFromZero) {
    struct Case {
        int64_t value;
        double factor;
        int32_t expected;
    } cases[] = {
        {5, 0.5, 3},     {-5, 0.5, -3},   {4, 0.5, 2},     {-4, 0.5, -2},   {0, 123.0, 0},
        {7, 0.1, 1},     {-7, 0.1, -1},   {3, 0.1, 0},     {1000, 2.54, 2540}, {-1, 0.45, 0},
        {1, 0.45, 0},    {1, 0.46, 0},    {3, 0.5, 2},     {-3, 0.5, -2},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZULUtilMulRound(c.value, c.factor), c.expected) << c.value << " x " << c.factor;
    }
}

TEST(LengthUtil, DotsToTenthMillimetres) {
    struct Case {
        int32_t dots, dpi, expected;
    } cases[] = {
        {360, 0, 254}, {720, 720, 254}, {1, 360, 1}, {0, 360, 0}, {-360, 360, -254},
        {14400, 360, 10160}, {2, 720, 1}, {1, 720, 0}, {5, 1440, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZULUtilDotsToTenthMM(c.dots, c.dpi), c.expected) << c.dots << " dots at " << c.dpi;
    }
}

TEST(LengthUtil, FeetToCentimetres) {
    struct Case {
        uint32_t feet;
        int32_t expected;
    } cases[] = {{0, 0}, {1, 30}, {2, 61}, {10, 305}, {100, 3048}, {328, 9997}};
    for (const auto& c : cases) {
        EXPECT_EQ(ZULUtilFeetToCentimetres(c.feet), c.expected) << c.feet << " ft";
    }
}

}  // namespace

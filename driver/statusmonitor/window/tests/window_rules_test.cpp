// The status window's plain rules (every build).
#include "driver/statusmonitor/window/MediaWidth.h"

#include <gtest/gtest.h>

namespace {

TEST(RoundMediaWidth, SnapsToTheNearestStandardRollWidth) {
    const struct {
        uint16_t raw, snapped;
    } cases[] = {{0, 0},       {1, 1446},    {1446, 1446}, {1622, 1446}, {1623, 1800}, {1976, 1800},
                 {1977, 2154}, {2515, 2154}, {2516, 2877}, {2926, 2877}, {2927, 2976}, {65535, 2976}};
    for (const auto& c : cases) EXPECT_EQ(RoundMediaWidth(c.raw), c.snapped) << c.raw;
}

}  // namespace

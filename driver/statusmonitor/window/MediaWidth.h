// The printer's paper width (16-bit, 1/360 inch) snapped to the nearest standard roll width
// before it is shown: 1446 (102 mm), 1800 (127 mm), 2154 (152 mm), 2877 (203 mm), 2976 (210 mm);
// 0 (no paper) stays 0. Plain C++ in every build.
#pragma once

#include <cstdint>

uint16_t RoundMediaWidth(uint16_t width);

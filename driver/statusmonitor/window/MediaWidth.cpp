#include "driver/statusmonitor/window/MediaWidth.h"

uint16_t RoundMediaWidth(uint16_t width) {
    if (width == 0) return 0;
    if (width < 1623) return 1446;
    if (width < 1977) return 1800;
    if (width <= 2515) return 2154;
    if (width < 2927) return 2877;
    return 2976;
}

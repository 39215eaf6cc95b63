// Where the status window opens, plain C++ in every build. Without a kept position it is
// centred on the primary screen, moved by the origin of the foreground window's monitor work
// area. With one (PopupPOSX / PopupPOSY of the printer key; 0x70000000 when none is kept) the
// kept place is used when it lies on the area, else the default place (bottom right for the
// progress types, the centre for the others); then the window is pulled back inside the area.
#pragma once

#include <cstdint>

constexpr int32_t kNoKeptPosition = 0x70000000;

struct PopupArea {
    int32_t fullWidth = 0, fullHeight = 0;  // full-screen client width; its height plus the caption
    int32_t originX = 0, originY = 0;       // the foreground monitor's work area (0, 0 on the primary)
    int32_t endX = 0, endY = 0;             // its right and bottom (0, 0 on the primary)
    int32_t screenWidth = 0, screenHeight = 0;  // the primary screen, for the centred start
};

struct PopupPlacement {
    int32_t x = 0, y = 0;           // where the window moves (screen coordinates)
    bool changed = false;           // the kept place was replaced or corrected: write it back
    int32_t keptX = 0, keptY = 0;   // what is written back
};

// `keep`: the window keeps its position; `keptX`, `keptY` as read; `type` the dialog type.
PopupPlacement PopupWindowPosition(bool keep, int32_t keptX, int32_t keptY, int32_t width, int32_t height,
                                   int32_t type, const PopupArea& area);

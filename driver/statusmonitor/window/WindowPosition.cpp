/*
 * Computes where a window opens from its kept place, its size and the monitor's area. The kept
 * coordinates are relative to the area's origin, which is added for the screen position and left
 * out of the values to write back.
 */
#include "driver/statusmonitor/window/WindowPosition.h"

#include "driver/statusmonitor/window/DialogTypes.h"

PopupPlacement PopupWindowPosition(bool keep, int32_t keptX, int32_t keptY, int32_t w, int32_t h, int32_t type,
                                   const PopupArea& a) {
    PopupPlacement p;
    const int64_t ox = a.originX, oy = a.originY, ex = a.endX, ey = a.endY;
    if (!keep) {
        p.x = static_cast<int32_t>((static_cast<int64_t>(a.screenWidth) - w) / 2 + ox);
        p.y = static_cast<int32_t>((static_cast<int64_t>(a.screenHeight) - h) / 2 + oy);
        return p;
    }
    const bool secondary = ox != 0 || oy != 0 || ex != 0 || ey != 0;
    int64_t width = a.fullWidth, height = a.fullHeight;
    if (secondary) {
        if (ex - ox > 0) width = ex - ox;
        if (ey - oy > 0) height = ey - oy;
    }
    const bool progress = type == STM_DLGTYPE_PROGRESS || type == STM_DLGTYPE_HIDEPROGRESS;
    const int64_t defX = progress ? width - w : (width - w) / 2;
    const int64_t defY = progress ? height - h : (height - h) / 2;
    // 64-bit throughout: a kept value near the 32-bit limits cannot wrap past the checks.
    int64_t x = keptX, y = keptY;
    // A coordinate off the area is replaced on its own axis. kNoKeptPosition is larger than a real
    // screen width, so it ends up here too.
    if (x > width || x + w < 0) {
        x = defX;
        p.changed = true;
    }
    if (y > height || y + h < 0) {
        y = defY;
        p.changed = true;
    }
    if (y < 0) {
        y = 0;
        p.changed = true;
    }
    // cx and cy are the amounts to pull back. On an area from 1920 to 3840, x 1800 with width 400
    // would end at 4120, so cx is 280, the kept x becomes 1520 and the window ends at 3840.
    int64_t cx = 0, cy = 0;
    if (secondary) {
        if (ex < x + w + ox) cx = x + w + ox - ex;
        if (ey < y + h + oy) cy = y + h + oy - ey;
        if (ox <= 0 && x + w < ox) cx = x - ox;
        if (oy <= 0 && y + h < oy) cy = y - oy;
    }
    if (ox == 0 && oy == 0) {
        if (width < x + w) cx = x + w - width;
        if (height < y + h) cy = y + h - height;
        if (x + w < 0) cx = x;
        if (y + h < 0) cy = y;
    }
    if (cx != 0 || cy != 0) p.changed = true;
    p.x = static_cast<int32_t>(x - cx + ox);
    p.y = static_cast<int32_t>(y - cy + oy);
    p.keptX = static_cast<int32_t>(x - cx);
    p.keptY = static_cast<int32_t>(y - cy);
    return p;
}

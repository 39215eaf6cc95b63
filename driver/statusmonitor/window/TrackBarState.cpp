/*
 * Maps a slider's integer positions to pixels and back, and applies mouse and key input to the
 * position. Positions are offsets 0..rangeMax over rangeBase; SetRange, SetPosition and SetMark
 * convert absolute values on entry. Create and SetRange run Layout, which sets the scale and
 * intervals that XOf reads, so a new width needs Layout before XOf, Snap or thumbX are right. The
 * key functions own no timer and return what the caller must do.
 */
#include "driver/statusmonitor/window/TrackBarState.h"

#include <algorithm>

namespace {

constexpr uint32_t kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;

// Counts the multiples of interval in 1..p: (3, 10) gives 3. Interval 0 means unused and must not
// reach the division.
int32_t Multiples(int32_t interval, int32_t p) { return interval > 0 && p > 0 ? p / interval : 0; }

}  // namespace

int32_t TrackArrowDirection(uint32_t key) {
    if (key == kLeft || key == kUp) return -1;
    if (key == kRight || key == kDown) return 1;
    return 0;
}

void TrackBarState::Create(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    *this = TrackBarState();
    clientLeft = left;
    clientTop = top;
    clientRight = right;
    clientBottom = bottom;
    const bool tall = bottom - top > 22;
    insetX = tall ? 0 : 2;
    insetTop = tall ? 0 : 3;
    insetBottom = tall ? 0 : 4;
    thumbWidth = tall ? 14 : 8;
    rightMargin = tall ? 10 : 6;
    leftMargin = tall ? 12 : 7;
    thumbX = left + leftMargin;
    thumbY = 10 - insetTop;
    rangeMin = 0;
    rangeMax = 1;
    pageSize = 1;
    tickFrequency = 1;
    enabled = 1;
    Layout(right - left);
}

void TrackBarState::SetRange(int32_t min, int32_t max) {
    rangeBase = min;
    // An empty or reversed range is 0..1.
    rangeMax = max > min ? max - min : 1;
    rangeMin = 0;
    // The offset is what survives a new range, so the absolute position moves with the base:
    // offset 7 reads 7 over base 0 and 17 over base 10.
    position = std::clamp(position, 0, rangeMax);
    Layout(clientRight - clientLeft);
}

// With 100 pixels and a maximum of 70, scale is 1 and 30 pixels are left: interval 3 hands out 23,
// interval 10 the other 7, and position 70 lands on pixel 100. With a maximum of 250 the range is
// dense: 3 positions share a pixel, using 83, and interval 14 adds 17.
void TrackBarState::Layout(int32_t clientWidth) {
    interval1 = interval2 = interval3 = 0;
    onePixelRest = 0;
    trackLength = std::max(clientWidth - thumbWidth - rightMargin, 1);
    const int32_t max = std::max(rangeMax, 1);
    int32_t used = 0;
    if (trackLength < max) {
        dense = 1;
        int32_t n = 1;
        while (max / n > trackLength) ++n;
        scale = n;
        used = max / n;
    } else {
        dense = 0;
        scale = trackLength / max;
        used = scale * max;
    }
    int32_t rest = trackLength - used;
    int32_t* intervals[3] = {&interval1, &interval2, &interval3};
    for (int k = 0; k < 3 && rest > 0; ++k) {
        // A single left-over pixel gets no interval, so the last position ends one pixel short of
        // the track.
        if (rest == 1) {
            *intervals[k] = 0;
            onePixelRest = 1;
            break;
        }
        int32_t interval = std::max(max / rest, 1);
        while (max / interval > rest) ++interval;
        *intervals[k] = interval;
        if (max / interval == rest) break;
        rest -= max / interval;
    }
    thumbX = XOf(position);
}

int32_t TrackBarState::XOf(int32_t p, int32_t offset) const {
    int32_t extra = Multiples(interval1, p);
    if (interval1 > 0) extra += Multiples(interval2, p);
    if (interval2 > 0) extra += Multiples(interval3, p);
    const int32_t base = dense ? p / std::max(scale, 1) : p * scale;
    return base + extra + leftMargin + clientLeft + offset;
}

// Finds the first position at or right of the wanted pixel, then compares its left neighbour; a
// tie goes right. With positions at pixels 12 and 15, pixel 13 gives the left one and 14 the right
// one.
int32_t TrackBarState::Snap(int32_t d) const {
    const int32_t b = XOf(position) + d;
    if (b > XOf(rangeMax)) return rangeMax;
    if (b < XOf(rangeMin)) return rangeMin;
    for (int32_t i = rangeMin; i <= rangeMax; ++i) {
        const int32_t xi = XOf(i);
        if (xi < b) continue;
        if (i > rangeMin && b - XOf(i - 1) < xi - b) return i - 1;
        return i;
    }
    return rangeMax;
}

void TrackBarState::SetPosition(int32_t absolute) {
    const int32_t p = absolute - rangeBase;
    previous = position;
    // In a range of 10..30, 35 becomes offset 25 and falls back to 10, not to the nearer end.
    position = p < rangeMin || p > rangeMax ? rangeMin : p;
    thumbX = XOf(position);
}

bool TrackBarState::SetMark(int32_t absolute) {
    const int32_t p = absolute - rangeBase;
    if (p < rangeMin || p > rangeMax) {
        mark = -1;
        return false;
    }
    mark = p;
    return true;
}

bool TrackBarState::Step(int32_t direction) {
    if (direction == 0 || (direction < 0 && position <= rangeMin) || (direction > 0 && position >= rangeMax)) return false;
    previous = position;
    position = dragging ? Snap(direction) : std::clamp(position + direction, rangeMin, rangeMax);
    thumbX = XOf(position);
    return position != previous;
}

bool TrackBarState::Page(int32_t direction) {
    if ((direction < 0 && position <= rangeMin) || (direction > 0 && position >= rangeMax)) return false;
    previous = position;
    position = std::clamp(position + direction * pageSize, rangeMin, rangeMax);
    thumbX = XOf(position);
    return position != previous;
}

bool TrackBarState::HitsThumb(int32_t x, int32_t y) const {
    return x >= thumbX + insetX - 5 && x <= thumbX - insetX + 5 && y >= thumbY + insetTop - 8 &&
           y <= thumbY - insetBottom + 12;
}

// keyState 0 is idle, 1 a first press already stepped, 2 the timer repeating repeatKey, 3 a second
// arrow having taken over the running timer. Holding Right steps once and goes to 1, its first
// repeat starts the timer (2), and pressing Left then goes to 3.
TrackKeyAction TrackKeyDown(TrackBarState& s, uint32_t key, bool repeat) {
    TrackKeyAction a;
    if (TrackArrowDirection(key) == 0) return a;
    s.keepFocus = 1;
    switch (s.keyState) {
    case 0:
        if (repeat) return a;
        s.keyState = 1;
        s.repeatKey = s.lastKey = key;
        a.step = TrackArrowDirection(key);
        break;
    case 1:
        if (repeat && key == s.repeatKey) {
            s.keyState = 2;
            a.startTimer = true;
        }
        break;
    case 2:
        if (key != s.repeatKey) {
            s.keyState = 3;
            s.repeatKey = s.lastKey = key;
        }
        break;
    default:
        break;
    }
    return a;
}

TrackKeyAction TrackKeyUp(TrackBarState& s, uint32_t key) {
    TrackKeyAction a;
    const auto idle = [&] {
        s.keyState = 0;
        s.repeatKey = s.lastKey = 0;
        s.keepFocus = 0;
    };
    switch (s.keyState) {
    case 1: idle(); break;
    case 2:
        if (key == s.repeatKey) {
            idle();
            a.killTimer = true;
        }
        break;
    case 3:
        if (key == s.repeatKey) {
            idle();
            a.killTimer = true;
        } else {
            // The first key was released while the second is still held, so the timer goes on for
            // the second.
            s.keyState = 2;
        }
        break;
    default: break;
    }
    return a;
}

// The track bar's state and its rules, plain C++ in every build: the range (normalised to
// 0..max over a base), the pixel layout (pixels per position, or positions per pixel when the
// range is denser than the track, left-over pixels spread over up to three intervals), the
// position-to-pixel mapping, the snap of a dragged thumb, paging and the arrow keys' auto-repeat
// states. The track is at least one pixel and an empty or reversed range is 0..1, so the layout
// never divides by zero or loops.
#pragma once

#include <cstdint>

struct TrackBarState {
    int32_t thumbX = 0, thumbY = 0;
    int32_t rangeMax = 1, rangeMin = 0;
    int32_t pageSize = 1;
    int32_t ticks = 0;
    int32_t focused = 0;
    int32_t dragging = 0;
    int32_t mark = 0;
    int32_t tickFrequency = 1;
    int32_t rangeBase = 0;
    int32_t keepFocus = 0;
    int32_t clientLeft = 0, clientTop = 0, clientRight = 0, clientBottom = 0;
    int32_t trackLength = 0;
    int32_t scale = 1;
    int32_t insetX = 0, insetTop = 0, insetBottom = 0;
    int32_t thumbWidth = 14, rightMargin = 10, leftMargin = 12;
    int32_t position = 0, previous = 0;
    int32_t interval1 = 0;
    int32_t enabled = 1;
    int32_t keyState = 0;
    uint32_t repeatKey = 0, lastKey = 0;
    int32_t dense = 0;
    int32_t onePixelRest = 0;
    int32_t interval2 = 0, interval3 = 0;
    int32_t notifyStyle = 0;

    // WM_CREATE: metrics by height (tall above 22 pixels), range 0..1, page 1, frequency 1.
    void Create(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Sub-commands 0 and 8: the range normalised (base = min), then the layout again.
    void SetRange(int32_t min, int32_t max);
    // The pixel layout for the current client width.
    void Layout(int32_t clientWidth);
    int32_t XOf(int32_t p, int32_t offset = 0) const;
    // The position nearest the thumb moved by d pixels.
    int32_t Snap(int32_t d) const;
    // Sub-command 2 (absolute; outside the range: the low end).
    void SetPosition(int32_t absolute);
    // Sub-command 5: true when it lies in the range, else the mark is removed (-1).
    bool SetMark(int32_t absolute);
    int32_t Absolute() const { return rangeBase + position; }
    int32_t AbsoluteMax() const { return rangeBase + rangeMax; }
    // One step (arrow key, timer, sub-command 7): -1 or +1; false when already at that end.
    bool Step(int32_t direction);
    // A page towards min (-1) or max (+1); false when already at that end.
    bool Page(int32_t direction);
    // The thumb's hit rectangle contains (x, y).
    bool HitsThumb(int32_t x, int32_t y) const;
};

// What the control does for a key: the step to take (-1, 0, +1) and the timer.
struct TrackKeyAction {
    int32_t step = 0;
    bool startTimer = false;
    bool killTimer = false;
};
// Arrow keys' auto-repeat machine: key down (repeat: bit 30 of the key data) and key up.
TrackKeyAction TrackKeyDown(TrackBarState& s, uint32_t key, bool repeat);
TrackKeyAction TrackKeyUp(TrackBarState& s, uint32_t key);
// The direction of an arrow key (Left, Up: -1; Right, Down: +1; others 0).
int32_t TrackArrowDirection(uint32_t key);

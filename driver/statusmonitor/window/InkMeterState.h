// The ink meter's state and its rules, plain C++ in every build: the commands of the views
// (WM_USER, wParam the command, lParam the 280-byte record), the family of each command and the
// level it shows, the ink colours and the tank geometry. Ink numbers and slots index values 1
// to 15 and colour sets are 2 to 8: a command naming another stores nothing, so no value
// outside the 64 of the state or the 70 of the record is read or written.
#pragma once

#include <cstdint>

// The record a view fills (70 32-bit values, both builds): value 0 the colour number or colour
// set; 1 to 63 levels by ink number; 64 and 65 the image module (low and high half); 66 the
// ink number (slot); 67 the height percent; 68 mark value A (or bottom-aligned, or the label
// flag); 69 mark value B (or the click command id). Commands 0, 5 and 9 take the module from
// values 2 and 3.
struct InkMeterRecord {
    int32_t value[70];
};
static_assert(sizeof(InkMeterRecord) == 280, "the ink-meter record is 280 bytes in both builds");

constexpr int kQyInkGrayOut = 33;  // QYINK_GRAYOUT
constexpr uint32_t kInkMeterTransparent = 0x00808000;  // RGB(0,128,128)

enum class InkMeterFamily { None, Single, Multi, Pair, Quad, Numbered, Slot, Framed };
enum class InkMeterLook { None, Tank, Segmented, Framed };

struct InkMeterState {
    int32_t values[64] = {};
    int32_t command = 0;
    int32_t valid = 1;
    uint64_t imageModule = 0;
    int32_t slot = 0;
    int32_t heightPercent = 0;
    int32_t labelFlag = 1;
    int32_t clickCommandId = -1;
    int32_t bottomAligned = 0;
    int32_t markValueB = 0, markValueA = 0;
    uint32_t background = kInkMeterTransparent;  // COLORREF
    int32_t ownBackground = 0;
    int32_t alternateBlack = 0;

    // A view's command; false when it stored nothing (a number or set out of range, or no
    // record where one is read). `colour` is command 26's COLORREF.
    bool Apply(int32_t cmd, const InkMeterRecord* record, const uint32_t* colour = nullptr);
    // WM_ENABLE: valid = enabled; disabling clears levels 1 to 15.
    void Enable(bool enabled);

    InkMeterFamily Family() const;
    static InkMeterLook LookOf(int32_t cmd);
    // The level the meter shows (0..100).
    int32_t ShownLevel() const;
    // The ink colour (COLORREF) of the numbered, slot and framed families; black for the
    // others; `face` when the meter is not valid.
    uint32_t InkColour(uint32_t face) const;
    // Warning or error mark wanted (valid meters only); `error` says which bitmap.
    bool WantsMark(bool* error) const;
    bool IsWarningCommand() const;
    // The percentage label is drawn for this command (when the label flag is set).
    bool LabelCommand() const;
};

// Where the tank is drawn in a client rectangle.
struct InkTankGeometry {
    int32_t left = 0, top = 0, right = 0, bottom = 0;  // the tank's rectangle
    int32_t cap = 0;          // cap depth c
    int32_t scaleHeight = 0;  // e
    int32_t freeHeight = 0;
    int32_t insideTop = 0;    // top + 3c/2
    int32_t levelY = 0;       // the ink surface's row
};
InkTankGeometry TankGeometry(const InkMeterState& state, int32_t left, int32_t top, int32_t right, int32_t bottom);

// The segments of the segmented look: count and the per-cent width of each; colours by set.
int32_t SegmentCount(const InkMeterState& state);
int32_t SegmentPercent(int32_t colourSet);
// COLORREF of segment i of the colour set; white for missing entries.
uint32_t SegmentColour(int32_t colourSet, int32_t index);

// The colour-correction dialog's value rules, plain C++: what a typed slider text stands for, the
// colour circle against the stored cyan, magenta and yellow values, the typed circle coordinates,
// the gamma and mode lists and keeping a window's rectangle on its screen.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kv::driverui {

// A slider's edit after a change: the value (-25..25), the text the edit is rewritten with (none:
// left as typed), the sign the slider now holds and whether the sign button shows "-" for a 0.
struct SliderEditResult {
    int value = 0;
    std::optional<std::u16string> rewrite;
    bool negative = false;
    bool negativePending = false;
};
// typed: the edit's text (its first three characters are read); negative: the sign the slider
// held; previous: its value before the change.
SliderEditResult ParseSliderEdit(std::u16string_view typed, bool negative, int previous);

// A point of the colour circle (x to the right, y upward, -75..75) and the common density.
struct CirclePoint {
    int x = 0;
    int y = 0;
    int density = 0;
    bool operator==(const CirclePoint& o) const { return x == o.x && y == o.y && density == o.density; }
};
// The shown cyan, magenta and yellow values (stored = -shown) as a circle point and density; a
// set the circle cannot stand for gives (0, 0) with density 0.
CirclePoint ShownValuesToCircle(int cyan, int magenta, int yellow);
// A circle point and density as shown cyan, magenta and yellow values, each within -25..25; the
// point and density kept (a point outside -75..75 keeps neither) are written back into `point`.
struct ShownValues {
    int cyan = 0, magenta = 0, yellow = 0;
    bool operator==(const ShownValues& o) const { return cyan == o.cyan && magenta == o.magenta && yellow == o.yellow; }
};
ShownValues CircleToShownValues(CirclePoint& point);

// A coordinate typed into an edit of the circle (at most 15 characters read): the number and
// whether a character was dropped.
struct CoordinateText {
    int value = 0;
    bool dropped = false;
};
CoordinateText ParseCoordinateText(std::u16string_view typed);
// The coordinate pulled onto the circle's edge when (value, other) lies outside it.
int PullIntoCircle(int value, int other);

// The label of a gamma choice: its first digit, the separator and its second digit (180: "1.8").
std::u16string GammaLabel(int gamma, std::u16string_view separator);

// The colour-controls modes a colour-mode record offers (bit m of its word for mode m), in the
// dialog's order: 5, 4, 2, 14, 1, 0, 10.
std::vector<int> OfferedColorControlModes(unsigned flags);

// The gloss-option values a colour-mode record offers, from its choice bits: 8 adds value 3
// ("Off"), 1 value 0 ("On"), 2 value 1 ("On(Auto)"), 4 value 2 ("On(Full Page)"), in that order.
std::vector<int> OfferedGlossOptions(unsigned choiceBits);
// The text of a gloss-option value: 5200, 5202, 5203, 5201 for 0 to 3; 0 for another.
int GlossOptionText(int value);
// The entry to select: the first whose value the settings' print-option flags set (0: 0x200,
// 1: 0x400, 2: 0x800, 3: none of 0xE00), else the first; -1 for an empty list.
int SelectedGlossEntry(const std::vector<int>& values, unsigned printOptionFlags);

// A rectangle kept inside a screen area: moved left to end at the area's right edge when it lies
// beyond it (on an area that begins left of 0, whenever its right edge is above 0), right to the
// area's left edge, and then the same for bottom and top; its size unchanged.
struct ScreenRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ScreenRect& o) const {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};
ScreenRect KeepOnScreen(ScreenRect rect, const ScreenRect& area);

}  // namespace kv::driverui

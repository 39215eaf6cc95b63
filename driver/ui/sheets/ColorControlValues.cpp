/*
 * Converts between what the colour controls show or receive and the values behind them, without
 * keeping state or calling windows. Typed text becomes limited numbers, the three shown colour
 * values become a circle point with a density and go back again, and option bits become ordered
 * lists. The circle geometry itself comes from `OffsetsToCircle` and `CircleToOffsets`, where a
 * result other than 0 counts as failure.
 */
#include "driver/ui/sheets/ColorControlValues.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "driver/ui/coloradjust/ColorAdjust.h"

namespace kv::driverui {

namespace {

constexpr int kLimit = 25;
constexpr int kRadius = 75;

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

std::u16string Decimal(int v) {
    const std::string text = std::to_string(v);
    return std::u16string(text.begin(), text.end());
}

}  // namespace

// Moves the sign out of the text into a flag and keeps the digits: "-7" gives the value -7 and
// rewrites the text to "7".
SliderEditResult ParseSliderEdit(std::u16string_view typed, bool negative, int previous) {
    // Three characters and a terminator.
    char16_t buffer[4] = {0, 0, 0, 0};
    for (std::size_t i = 0; i < 3 && i < typed.size() && typed[i] != 0; ++i) buffer[i] = typed[i];
    bool sign = negative;
    bool marked = false;
    for (int i = 0; i < 3 && buffer[i] != 0; ++i) {
        const char16_t c = buffer[i];
        if (IsDigit(c)) continue;
        marked = true;
        if (c == u'+') sign = false;
        if (c == u'-') sign = true;
        if (i < 2) {
            // What lies behind moves one place left; position 2 keeps its character, and the
            // one that moved in is not examined.
            for (int k = i; k < 2; ++k) buffer[k] = buffer[k + 1];
        }
    }
    SliderEditResult result;
    const std::u16string text(buffer);
    // A lone "-" leaves an empty text. The value 0 cannot carry the sign, so the two flags do.
    if (text.empty() || text == u"0") {
        result.value = 0;
        result.rewrite = text;
        result.negative = sign;
        result.negativePending = sign;
        return result;
    }
    int magnitude = 0;
    bool rewrite = marked;
    // A filled third position is more than the two digits accepted, so the previous magnitude
    // returns: "123" after -8 gives 8, or -8 when `negative` is set.
    if (buffer[2] != 0) {
        magnitude = std::abs(previous);
        rewrite = true;
    } else {
        // Read as a number: its leading digits (a character that moved in unexamined ends it).
        magnitude = 0;
        for (int i = 0; buffer[i] != 0 && IsDigit(buffer[i]); ++i) magnitude = magnitude * 10 + (buffer[i] - u'0');
        if (magnitude > kLimit) {
            magnitude = kLimit;
            rewrite = true;
        }
    }
    result.value = sign ? -magnitude : magnitude;
    result.negative = sign;
    if (rewrite) result.rewrite = Decimal(magnitude);
    return result;
}

CirclePoint ShownValuesToCircle(int cyan, int magenta, int yellow) {
    const int s = cyan + magenta + yellow;
    const int sigma = s < 0 ? -1 : 1;
    int density = s / 3;
    int y = yellow;
    // The three offsets must sum to 0, so yellow and the density absorb the remainder. 5, 3, 2 sum
    // to 10: density 3 and yellow taken as 1 give -2, 0, 2. 5, 4, 2 sum to 11: density 4 and
    // yellow taken as 3 give -1, 0, 1.
    const int remainder = std::abs(s) % 3;
    if (remainder == 1) y = yellow - sigma;
    if (remainder == 2) {
        density += sigma;
        y = yellow + sigma;
    }
    const int d1 = density - cyan, d2 = density - magenta, d3 = density - y;
    auto inRange = [](int v) { return v >= -kLimit && v <= kLimit; };
    CirclePoint point;
    int px = 0, py = 0;
    if (inRange(d1) && inRange(d2) && inRange(d3) && OffsetsToCircle(d1, d2, d3, &px, &py) == 0) {
        point.x = px;
        point.y = py;
        point.density = density;
    }
    return point;
}

ShownValues CircleToShownValues(CirclePoint& point) {
    int o1 = 0, o2 = 0, o3 = 0;
    const bool inside = point.x >= -kRadius && point.x <= kRadius && point.y >= -kRadius && point.y <= kRadius;
    if (!inside || CircleToOffsets(point.x, point.y, &o1, &o2, &o3) != 0) {
        o1 = o2 = o3 = 0;
        point = CirclePoint{};
    }
    // The density gives way to keep the shown values within 25 either side of 0, and the caller's
    // point is updated to match. Offsets -20, 5, 15 with density 10 would show 30; density 5 gives
    // 25, 0, -10.
    const int high = std::max({-o1, -o2, -o3});
    const int low = std::min({-o1, -o2, -o3});
    int density = point.density;
    if (high + density > kLimit) density = kLimit - high;
    if (low + density < -kLimit) density = -kLimit - low;
    point.density = density;
    return ShownValues{-o1 + density, -o2 + density, -o3 + density};
}

CoordinateText ParseCoordinateText(std::u16string_view typed) {
    CoordinateText result;
    bool negative = false;
    long long magnitude = 0;
    for (std::size_t i = 0; i < typed.size() && i < 15 && typed[i] != 0; ++i) {
        const char16_t c = typed[i];
        if (IsDigit(c)) {
            // Fifteen digits cannot overflow; the value is limited to what an int holds.
            magnitude = std::min<long long>(magnitude * 10 + (c - u'0'), 1000000000LL);
            continue;
        }
        // Characters other than digits are skipped wherever they stand and the last sign wins, so
        // "1-2" reads as -12. A sign also counts as dropped.
        result.dropped = true;
        if (c == u'-') negative = true;
        if (c == u'+') negative = false;
    }
    result.value = static_cast<int>(negative ? -magnitude : magnitude);
    return result;
}

int PullIntoCircle(int value, int other) {
    const long long v = value, o = other;
    if (v * v + o * o <= static_cast<long long>(kRadius) * kRadius) return value;
    const long long room = std::max<long long>(0, static_cast<long long>(kRadius) * kRadius - o * o);
    // Only `value` moves, and rounding down keeps it inside: 70 with 45 leaves room 3600 and
    // becomes 60. With `other` at 75 or beyond the result is 0.
    const int edge = static_cast<int>(std::sqrt(static_cast<double>(room)));
    return value < 0 ? -edge : edge;
}

// Shows the first two digits without the sign: 18 gives "1.8" and 5 gives "5.0".
std::u16string GammaLabel(int gamma, std::u16string_view separator) {
    const std::u16string digits = Decimal(std::abs(gamma));
    std::u16string label;
    label += digits.size() > 0 ? digits[0] : u'0';
    label += separator.empty() ? std::u16string_view(u".") : separator;
    label += digits.size() > 1 ? digits[1] : u'0';
    return label;
}

std::vector<int> OfferedColorControlModes(unsigned flags) {
    static constexpr int kOrder[] = {5, 4, 2, 14, 1, 0, 10};
    std::vector<int> modes;
    // The result follows `kOrder`, not the bit order: flags 0x21 give 5, then 0.
    for (int m : kOrder)
        if (flags & (1u << m)) modes.push_back(m);
    return modes;
}

ScreenRect KeepOnScreen(ScreenRect r, const ScreenRect& area) {
    const int width = r.right - r.left, height = r.bottom - r.top;
    const bool beyondRight = area.left < 0 ? r.right > 0 : r.right > area.right;
    if (beyondRight) r.left = area.right - width;
    if (r.left < area.left) r.left = area.left;
    if (r.top + height > area.bottom) r.top = area.bottom - height;
    // Left and top are corrected after right and bottom, so a rectangle larger than the area keeps
    // its top left corner in view.
    if (r.top < area.top) r.top = area.top;
    r.right = r.left + width;
    r.bottom = r.top + height;
    return r;
}

std::vector<int> OfferedGlossOptions(unsigned choiceBits) {
    std::vector<int> values;
    if (choiceBits & 8) values.push_back(3);
    if (choiceBits & 1) values.push_back(0);
    if (choiceBits & 2) values.push_back(1);
    if (choiceBits & 4) values.push_back(2);
    return values;
}

int GlossOptionText(int value) {
    switch (value) {
        case 0: return 5200;
        case 1: return 5202;
        case 2: return 5203;
        case 3: return 5201;
        default: return 0;
    }
}

// Returns a position in `values`, not a value: for the list 3, 0, 1 and flag 0x400 it is 2. Value
// 3 matches when none of the three bits is set; without a match the first entry is chosen.
int SelectedGlossEntry(const std::vector<int>& values, unsigned printOptionFlags) {
    if (values.empty()) return -1;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const int v = values[i];
        const bool set = v == 0   ? (printOptionFlags & 0x200) != 0
                         : v == 1 ? (printOptionFlags & 0x400) != 0
                         : v == 2 ? (printOptionFlags & 0x800) != 0
                                  : (printOptionFlags & 0xE00) == 0;
        if (set) return static_cast<int>(i);
    }
    return 0;
}

}  // namespace kv::driverui

// Fuzz target: texts typed into the colour-correction dialog's slider and circle-coordinate edits
// (UTF-16 little-endian after two bytes of state). A slider keeps a value within -25..25 and is
// rewritten only with a magnitude it can hold; a coordinate pulled into the circle lies inside it;
// the circle's values stay within their range.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "driver/ui/sheets/ColorControlValues.h"

using namespace kv::driverui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const bool negative = data[0] & 1;
    const int previous = static_cast<int>(data[0] % 51) - 25;
    const int other = static_cast<int>(data[1] % 151) - 75;
    std::u16string text;
    for (std::size_t i = 2; i + 1 < size; i += 2) text.push_back(static_cast<char16_t>(data[i] | data[i + 1] << 8));

    const SliderEditResult slider = ParseSliderEdit(text, negative, previous);
    if (slider.value < -25 || slider.value > 25) std::abort();
    if (slider.rewrite) {
        if (slider.rewrite->size() > 2) std::abort();
        for (char16_t c : *slider.rewrite)
            if (c < u'0' || c > u'9') std::abort();
    }
    if (slider.negativePending && slider.value != 0) std::abort();

    const CoordinateText coordinate = ParseCoordinateText(text);
    const int pulled = PullIntoCircle(coordinate.value, other);
    const long long p = pulled, o = other;
    if (p * p + o * o > 75LL * 75) std::abort();
    if ((pulled < 0) != (coordinate.value < 0) && pulled != 0) std::abort();

    CirclePoint point{pulled, other, previous};
    const ShownValues shown = CircleToShownValues(point);
    for (int v : {shown.cyan, shown.magenta, shown.yellow})
        if (v < -25 || v > 25) std::abort();
    const CirclePoint back = ShownValuesToCircle(shown.cyan, shown.magenta, shown.yellow);
    if (back.x * back.x + back.y * back.y > 75 * 75 + 2 * 75) std::abort();
    return 0;
}

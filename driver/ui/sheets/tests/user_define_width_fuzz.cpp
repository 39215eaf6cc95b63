// Fuzzes the roll-width list of "UserDefineWidth" and the size texts: every listed width lies in
// the range, the list is ascending, and each listed text is unique.
#include <cstdint>
#include <string>

#include "driver/ui/sheets/UserPaperValues.h"

using namespace kv::driverui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int unit = data[0] & 1 ? kUnitInch : kUnitMetric;
    const std::size_t maxCount = data[1] % 40;
    std::wstring text;
    for (std::size_t i = 2; i < size; ++i) text.push_back(static_cast<wchar_t>(data[i]));
    const std::vector<int> widths = ParseUserDefineWidths(text, unit, 100, 20000, maxCount);
    if (widths.size() > maxCount) __builtin_trap();
    for (std::size_t i = 0; i < widths.size(); ++i) {
        if (widths[i] < 100 || widths[i] > 20000) __builtin_trap();
        if (i && FormatDisplaySize(widths[i - 1], unit) == FormatDisplaySize(widths[i], unit)) __builtin_trap();
        if (i && widths[i - 1] > widths[i]) __builtin_trap();
    }
    const std::wstring filtered = FilterSizeText(text);
    if (!filtered.empty() && filtered != L"." && !IsNumericSizeText(filtered)) __builtin_trap();
    const int parsed = ParseDisplaySize(text, unit);
    if (parsed < -1) __builtin_trap();
    return 0;
}

// Plain helpers of the paper selection: the roll-width classes, the inch width snapping of the
// user-defined size and the model's "UserDefineWidth" list (outside input: the driver-information
// file), kept apart so that the list parser is fuzzed on its own.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::driverui {

// Width class in 1/360 inch of a roll width in 1/360 inch: 0 for 0; below 1623 1446; below 1977
// 1800; up to 2515 2154; below 2927 2877; else 2976.
std::int32_t GetRollWidthClass(std::int32_t width);

// A user-defined width in 0.01 inch snapped to its class: 0 stays 0, up to 450 402, up to 548
// 500, up to 698 598, below 813 799, else 827.
inline std::int32_t SnapInchWidth(std::int32_t w) {
    if (w <= 0) return 0;
    if (w <= 450) return 402;
    if (w <= 548) return 500;
    if (w <= 698) return 598;
    if (w < 813) return 799;
    return 827;
}

// The comma-separated widths (1/360 inch) of a "UserDefineWidth" value, each converted to 0.1 mm
// ((v x 254 + 180) / 360) and kept when within [minimum, maximum], ascending. Entries that are
// not decimal numbers, or too large to convert, are skipped.
std::vector<std::int32_t> ParseWidthList(const std::u16string& list, std::int32_t minimum, std::int32_t maximum);

// The width of a sorted list for a default: below 0 the largest; at or below the smallest the
// smallest; below the largest the first at least the default; else the largest.
std::int32_t ChooseWidth(const std::vector<std::int32_t>& sorted, std::int32_t nDefault);

}  // namespace kv::driverui

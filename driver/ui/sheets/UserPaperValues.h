// The values of the user-defined paper dialog: sizes in display units (unit 1: tenths of a
// millimetre shown with one decimal; unit 2: hundredths of an inch shown with two), the size
// boxes' text rules, and the roll-width list of the driver-information file's "UserDefineWidth"
// (widths in 1/360 inch, comma-separated). Plain C++.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace kv::driverui {

inline constexpr int kUnitMetric = 1, kUnitInch = 2;

// "123.4" for 1234 in unit 1, "12.34" for 1234 in unit 2, with the given decimal separator.
std::wstring FormatDisplaySize(int value, int unit, wchar_t separator = L'.');
// Not empty, only digits and at most one separator.
bool IsNumericSizeText(const std::wstring& text, wchar_t separator = L'.');
// A numeric text in display units: the number x 10 or x 100, + 0.5, truncated; -1 for a text
// that is not numeric or too large for the size range of a paper.
int ParseDisplaySize(const std::wstring& text, int unit, wchar_t separator = L'.');
// Keeps digits and the first separator only ("12.3.4" gives "12.34"); removed: whether anything was.
std::wstring FilterSizeText(const std::wstring& text, wchar_t separator = L'.', bool* removed = nullptr);
// A width in 1/360 inch in display units: (v x 254 + 180) / 360 or (v x 100 + 180) / 360.
long long ToDisplayUnits(long long v360, int unit);

// The roll-width list: items that are decimal integers (others are dropped), converted to display
// units, kept when inside [minimum, maximum], at most maxCount of them (the first ones), sorted
// ascending, each text once.
std::vector<int> ParseUserDefineWidths(const std::wstring& value, int unit, int minimum, int maximum, std::size_t maxCount);

}  // namespace kv::driverui

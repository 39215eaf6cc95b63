// Value helpers shared by the pages and dialogs of the property sheets: decimal texts of sizes
// typed by the user and a growable list of integers. Plain C++; the decimal point is the one of
// the run-time library's current locale ("." when the locale gives none).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kv::driverui {

inline constexpr std::size_t kValueTextSize = 260;  // buffers of the decimal helpers, in characters

// decimals < 0: value / 10^-decimals with -decimals digits after the point (1234, -2: "12.34");
// decimals >= 0: value * 10^decimals as a whole number. 1 when the text fitted into size
// characters (terminator included), else 0 with the debug hook and the text cut.
int FormatScaledNumber(std::int32_t value, wchar_t* buffer, std::size_t size, int decimals);
// Reads the text as a decimal number, scales it by 10^decimals, adds 0.5 and truncates toward
// zero ("12.34", 2: 1234). A number beyond the 32-bit range saturates at its end. 1 when the text
// starts with a number (value written), else 0 (value untouched).
int ParseScaledNumber(const wchar_t* text, std::int32_t* value, int decimals);
// 1 when the text is not empty and holds digits with at most one decimal point, within its
// first kValueTextSize characters.
int IsValidDecimalText(const wchar_t* text);
// Removes, within the first kValueTextSize characters, every character that is neither a digit
// nor the first decimal point. 1 when something was removed and the text is not empty afterwards.
int RemoveInvalidDecimalChars(wchar_t* text);
// The decimal point of the current locale.
wchar_t LocaleDecimalPoint();

// A growable list of 32-bit integers.
class CIntList {
public:
    // 1, or 0 when the array cannot grow (the list then holds no items).
    int Append(std::int32_t value);
    // 1, or 0 for an index at or beyond the count or when the array cannot grow; an empty list appends.
    int InsertAt(std::int32_t value, std::size_t index);
    std::size_t Count() const { return m_items.size(); }
    std::int32_t At(std::size_t index) const { return m_items.at(index); }
    const std::vector<std::int32_t>& Items() const { return m_items; }

private:
    std::vector<std::int32_t> m_items;
};

}  // namespace kv::driverui

// Fuzz target: a size typed by the user (UTF-16 little-endian, first byte: the decimals). The
// cleaned text (of at most 260 characters) must be a valid decimal text, parse, and format back
// into the buffer size.
#include <cstdlib>
#include <cwchar>

#include "driver/ui/sheets/ValueHelpers.h"

using namespace kv::driverui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int decimals = static_cast<int>(data[0] % 7) - 3;
    std::vector<wchar_t> text;
    for (std::size_t i = 1; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
    text.push_back(0);
    std::int32_t value = 0;
    ParseScaledNumber(text.data(), &value, decimals);
    const int valid = IsValidDecimalText(text.data());
    const std::size_t length = std::wcslen(text.data());
    const int removed = RemoveInvalidDecimalChars(text.data());
    if (removed && valid) std::abort();  // a valid text has nothing to remove within its checked part
    // Only the first 260 characters are cleaned: a longer text keeps its tail as it was.
    if (text[0] && length <= kValueTextSize && !IsValidDecimalText(text.data())) std::abort();
    if (text[0] && IsValidDecimalText(text.data()) && !ParseScaledNumber(text.data(), &value, decimals) &&
        std::wcscmp(text.data(), L".") != 0)
        std::abort();
    wchar_t buffer[kValueTextSize];
    if (!FormatScaledNumber(value, buffer, kValueTextSize, decimals)) std::abort();
    return 0;
}

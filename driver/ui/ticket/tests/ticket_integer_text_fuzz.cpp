// Fuzz target of the integer-text reader: outside text as an integer Value of a ticket. The value
// read agrees with the digits as a plain reading gives them (white space, one sign, the digit run,
// saturated at the 32-bit range), and the decimal text of that value reads back as it.
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/ui/ticket/PTXmlHandler.h"

using namespace kv::ticket;

namespace {

// The digit run after white space and one sign, as a value clamped to the 32-bit range.
std::int64_t PlainReading(const Text& text) {
    std::size_t i = text.find_first_not_of(u" \t\r\n");
    if (i == Text::npos) return 0;
    bool negative = false;
    if (text[i] == u'-' || text[i] == u'+') negative = text[i++] == u'-';
    std::string digits;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        if (!digits.empty() || text[i] != u'0') digits.push_back(static_cast<char>(text[i]));
    if (digits.empty()) return 0;
    const std::int64_t v = digits.size() > 11 ? INT64_C(99999999999) : std::stoll(digits);
    const std::int64_t signedValue = negative ? -v : v;
    return signedValue < INT32_MIN ? INT32_MIN : signedValue > INT32_MAX ? INT32_MAX : signedValue;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Text text = Utf8ToText(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::int32_t value = ParseIntegerText(text);
    if (value != PlainReading(text)) abort();
    const std::string decimal = std::to_string(value);
    if (ParseIntegerText(Text(decimal.begin(), decimal.end())) != value) abort();
    return 0;
}

// Fuzz target of the user-paper name reader: outside text as a private PageMediaSize option name.
// Only the prefix followed by decimal digits of a code in 0..2^31-1 is read, as that code; the name
// written for a code (the prefix and its decimal digits) reads back as that code.
#include <cstdlib>
#include <string>
#include <string_view>

#include "driver/ui/ticket/KwMediaSize.h"
#include "driver/ui/ticket/PtNamespaces.h"

using namespace kv::ticket;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Text text = Utf8ToText(std::string_view(reinterpret_cast<const char*>(data), size));
    std::int32_t code = -1;
    const PtHr hr = CQYInkPageMediaSize::ParseUserPaperName({text, kNsPrivate}, &code);
    // The plain reading: the prefix, then one or more digits whose value fits.
    const Text prefix = kUserPaperPrefix;
    bool plain = text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
    long long value = 0;
    for (std::size_t i = prefix.size(); plain && i < text.size(); ++i) {
        plain = text[i] >= u'0' && text[i] <= u'9';
        value = value * 10 + (text[i] - u'0');
        if (value > 0x7FFFFFFF) plain = false;
    }
    if ((hr == kPtOk) != plain) abort();
    if (hr != kPtOk) return 0;
    if (code != value) abort();
    const std::string digits = std::to_string(code);
    std::int32_t back = -1;
    if (CQYInkPageMediaSize::ParseUserPaperName({Text(kUserPaperPrefix) + Text(digits.begin(), digits.end()), kNsPrivate},
                                                &back) != kPtOk ||
        back != code)
        abort();
    return 0;
}

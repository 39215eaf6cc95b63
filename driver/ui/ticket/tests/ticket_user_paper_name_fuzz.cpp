// Fuzz target of the user-paper name reader: outside text as a private PageMediaSize option name.
// A name of prefix characters only is refused; any other gives a code in 0..2^31-1, and the name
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
    const bool prefixOnly = text.find_first_not_of(Text(kUserPaperPrefix)) == Text::npos;
    if ((hr == kPtOk) == prefixOnly) abort();
    if (hr != kPtOk) return 0;
    if (code < 0) abort();
    const std::string digits = std::to_string(code);
    std::int32_t back = -1;
    if (CQYInkPageMediaSize::ParseUserPaperName({Text(kUserPaperPrefix) + Text(digits.begin(), digits.end()), kNsPrivate},
                                                &back) != kPtOk ||
        back != code)
        abort();
    return 0;
}

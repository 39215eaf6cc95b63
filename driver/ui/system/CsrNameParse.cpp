/*
 * Cuts the server out of a printer name between a fixed prefix and the next backslash.
 */
#include "driver/ui/system/CsrNameParse.h"

namespace kv::driversystem {

std::uint32_t ParseCsrServer(const char16_t* name, std::u16string& server) {
    server.clear();
    if (!name) return 87;
    static constexpr char16_t kPrefix[] = u"\\\\CSR|";
    // The terminator is left out, so six characters are compared; a shorter name fails at its own
    // terminator.
    for (std::size_t i = 0; i + 1 < sizeof kPrefix / sizeof kPrefix[0]; ++i)
        if (name[i] != kPrefix[i]) return 13;
    const char16_t* start = name + 6;
    const char16_t* end = start;
    while (*end && *end != u'\\') ++end;
    if (*end != u'\\' || end == start) return 87;
    server.assign(start, end);
    return 0;
}

}  // namespace kv::driversystem

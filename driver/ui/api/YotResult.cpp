/*
 * Maps the profile reader's codes through a table and filters a requested extension set down to
 * the granted one.
 */
#include "driver/ui/api/YotResult.h"

namespace kv::driverui {

std::int32_t MapProfileCode(std::int32_t code)
{
    static const std::int32_t kMapped[] = {0, 4, 5, 6, 7, 1, 3, 2, 9, 10, 11};
    // Code 4 gives 7; a negative code or one above 10 gives YOTERROR_UNEXPECTED.
    if (code < 0 || code >= static_cast<std::int32_t>(sizeof(kMapped) / sizeof(kMapped[0]))) return YOTERROR_UNEXPECTED;
    return kMapped[code];
}

std::uint32_t YotGrantedExtensions(std::uint32_t requested, bool item50Readable, bool resetToDefaults)
{
    if (requested & 0x01u) return 0;
    std::uint32_t granted = requested & (0x02u | 0x08u | 0x10u | 0x80u);
    if ((requested & 0x04u) && item50Readable) granted |= 0x04u;
    // 0x20 is granted even when it was not asked for.
    if (resetToDefaults) granted |= 0x20u;
    return granted;
}

}  // namespace kv::driverui

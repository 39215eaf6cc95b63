#include "driver/ui/api/YotResult.h"

namespace kv::driverui {

std::int32_t MapProfileCode(std::int32_t code)
{
    static const std::int32_t kMapped[] = {0, 4, 5, 6, 7, 1, 3, 2, 9, 10, 11};
    if (code < 0 || code >= static_cast<std::int32_t>(sizeof(kMapped) / sizeof(kMapped[0]))) return YOTERROR_UNEXPECTED;
    return kMapped[code];
}

}  // namespace kv::driverui

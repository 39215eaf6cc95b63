// A printer's device id as it arrives from the printer (any UTF-16 text up to the cache's size):
// the FID "DP" question and the RID entry of the settings' bidirectional-access object.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "driver/ui/engine/DeviceId.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    kv::driverui::CQYMSBIDI bidi(nullptr, u"KV470");
    char16_t* cache = bidi.Cache();
    const std::size_t chars = std::min(size / 2, kv::driverui::CQYMSBIDI::CacheCapacity() - 1);
    std::memcpy(cache, data, chars * 2);
    cache[chars] = 0;
    const int none = bidi.IsDeviceIdFidDpNone();
    if (none != 0 && none != 1) __builtin_trap();
    kv::modeldata::Text rid;
    if (bidi.GetRid(rid) && (rid.empty() || rid.size() >= kv::driverui::CQYMSBIDI::CacheCapacity())) __builtin_trap();
    return 0;
}

// Fuzz target: the "UserDefineWidth" list of the driver-information file. The input is the value
// as UTF-16 little-endian; the first four bytes give the limits. The kept widths must lie within
// the limits, ascending, and the chosen width must be one of them.
#include <cstdlib>
#include <cstring>

#include "driver/ui/engine/PaperLists.h"

using namespace kv::driverui;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 6) return 0;
    std::uint16_t lo = 0, hi = 0;
    std::memcpy(&lo, data, 2);
    std::memcpy(&hi, data + 2, 2);
    std::int16_t def = 0;
    std::memcpy(&def, data + 4, 2);
    std::u16string list;
    for (std::size_t i = 6; i + 1 < size; i += 2) list.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    const auto kept = ParseWidthList(list, lo, hi);
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i] < lo || kept[i] > hi) std::abort();
        if (i && kept[i - 1] > kept[i]) std::abort();
    }
    if (!kept.empty()) {
        const std::int32_t w = ChooseWidth(kept, def);
        bool member = false;
        for (std::int32_t k : kept) member = member || k == w;
        if (!member) std::abort();
    }
    return 0;
}

/*
 * Parses a text list of roll widths into sorted 0.1 mm values and picks one of them for a default;
 * the pick relies on that ascending order.
 */
#include "driver/ui/engine/PaperLists.h"

#include <algorithm>

namespace kv::driverui {

std::vector<std::int32_t> ParseWidthList(const std::u16string& list, std::int32_t minimum, std::int32_t maximum) {
    std::vector<std::int32_t> kept;
    std::size_t i = 0;
    while (i <= list.size()) {
        const std::size_t end = std::min(list.find(u',', i), list.size());
        std::int64_t v = 0;
        bool digits = false, ok = true;
        for (std::size_t k = i; k < end; ++k) {
            const char16_t c = list[k];
            if (c == u' ' || c == u'\t') continue;
            // Checked before the multiplication, so v stays near 1e9 at most and v * 254 fits 64
            // bits.
            if (c < u'0' || c > u'9' || v > 100000000) { ok = false; break; }
            v = v * 10 + (c - u'0');
            digits = true;
        }
        if (ok && digits) {
            // Adding 180 rounds to nearest: 3000 gives 762180 / 360 = 2117.
            const std::int64_t tenth = (v * 254 + 180) / 360;
            if (tenth >= minimum && tenth <= maximum) kept.push_back(static_cast<std::int32_t>(tenth));
        }
        // After the last entry this is size + 1, which ends the loop.
        i = end + 1;
    }
    std::sort(kept.begin(), kept.end());
    return kept;
}

std::int32_t ChooseWidth(const std::vector<std::int32_t>& sorted, std::int32_t nDefault) {
    if (sorted.empty()) return 0;
    if (nDefault < 0) return sorted.back();
    if (nDefault <= sorted.front()) return sorted.front();
    if (nDefault < sorted.back())
        for (std::int32_t w : sorted)
            if (w >= nDefault) return w;
    return sorted.back();
}

}  // namespace kv::driverui

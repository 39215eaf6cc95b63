#include "driver/ui/sheets/LanguageChoice.h"

namespace kv::driverui {

namespace {

constexpr std::uint16_t kPrimaryMask = 0x03FF;

}  // namespace

LanguageSelection ChooseLanguagePosition(const std::vector<std::uint32_t>& listA, const std::vector<std::uint16_t>& listB,
                                         bool followsAutomatic, std::uint16_t languageId) {
    LanguageSelection result;
    if (followsAutomatic) {
        result.automatic = true;
        return result;
    }
    const bool useA = !listA.empty();
    std::vector<std::uint16_t> ids;
    if (useA)
        for (std::uint32_t record : listA) ids.push_back(static_cast<std::uint16_t>(record & 0xFFFF));
    else
        ids = listB;
    if (ids.empty()) return result;
    auto find = [&](std::uint16_t id) -> int {
        for (std::size_t k = 0; k < ids.size(); ++k)
            if (ids[k] == id) return static_cast<int>(k) + 1;
        return -1;
    };
    if ((result.position = find(languageId)) > 0) return result;
    if (languageId == 0x0C04 || languageId == 0x1404 || languageId == 0x1004) {
        // Hong Kong and Macao Chinese fall back to traditional Chinese, Singapore to simplified.
        if ((result.position = find(languageId == 0x1004 ? 0x0804 : 0x0404)) > 0) return result;
        result.position = 1;
        if (useA)
            for (std::size_t k = 0; k < listA.size(); ++k)
                if ((listA[k] >> 16) & kPreferredLanguageFlag) {
                    result.position = static_cast<int>(k) + 1;
                    break;
                }
        return result;
    }
    // The same primary language with the smallest sub-language, the first of equal ones.
    result.position = 0;
    int bestSub = 0x40;
    for (std::size_t k = 0; k < ids.size(); ++k) {
        if ((ids[k] & kPrimaryMask) != (languageId & kPrimaryMask)) continue;
        const int sub = ids[k] >> 10;
        if (sub < bestSub) {
            bestSub = sub;
            result.position = static_cast<int>(k) + 1;
        }
    }
    return result;
}

}  // namespace kv::driverui

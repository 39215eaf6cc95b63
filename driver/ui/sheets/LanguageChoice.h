// The language list of the main page: which entry matches the settings' language. Plain C++ over
// the two lists the settings object gives (list A: 4-byte records, the language id in the low 16
// bits and a flag byte after it, bit 2 the module's preferred entry; list B: 16-bit ids).
#pragma once

#include <cstdint>
#include <vector>

namespace kv::driverui {

inline constexpr std::uint16_t kAutoLanguageValue = 0x7FFF;  // item value of "Auto Select"
inline constexpr std::uint32_t kPreferredLanguageFlag = 0x04;

struct LanguageSelection {
    bool automatic = false;  // select the entry whose value is kAutoLanguageValue
    int position = -1;       // else this list position (the language at index k is at k + 1); -1 none
};

// followsAutomatic: bit 16 of the settings' flag word E. listA may be empty (then list B is used).
LanguageSelection ChooseLanguagePosition(const std::vector<std::uint32_t>& listA, const std::vector<std::uint16_t>& listB,
                                         bool followsAutomatic, std::uint16_t languageId);

}  // namespace kv::driverui

// Fuzz target: a profile's "Language" section (entries as the private-profile functions give
// them) through the parser and the choice for every user language the input names.
#include "driver/statusmonitor/utilities/LanguageSections.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint16_t language = static_cast<uint16_t>(data[0] | data[1] << 8);
    std::vector<wchar_t> text;
    for (size_t i = 2; i + 1 < size; i += 2) text.push_back(static_cast<wchar_t>(data[i] | data[i + 1] << 8));
    const auto entries = ParseLanguageSection(text.data(), text.size());
    const int chosen = ChooseLanguageSection(entries, language, [&](const LanguageEntry& e) {
        return !e.section.empty() && (e.section[0] & 1) != 0;
    });
    if (chosen >= static_cast<int>(entries.size())) __builtin_trap();
    return 0;
}

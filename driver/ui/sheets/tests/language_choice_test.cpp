// Which entry of the language list matches the settings' language.
#include <gtest/gtest.h>

#include "driver/ui/sheets/LanguageChoice.h"

namespace kv::driverui {
namespace {

std::uint32_t Record(std::uint16_t id, std::uint8_t flags = 0) { return id | std::uint32_t{flags} << 16; }

TEST(LanguageChoice, PositionsFromTheListsOfTheLanguageModule) {
    const std::vector<std::uint16_t> listB = {0x0409, 0x0407, 0x0404, 0x0804, 0x0411};
    struct Case { std::uint16_t language; int position; };
    const Case cases[] = {
        {0x0409, 1},  // found: index + 1
        {0x0411, 5},
        {0x0C04, 3},  // Hong Kong Chinese: traditional Chinese
        {0x1404, 3},  // Macao Chinese: traditional Chinese
        {0x1004, 4},  // Singapore Chinese: simplified Chinese
        {0x0807, 2},  // Swiss German: German
        {0x0809, 1},  // British English: English
        {0x040C, 0},  // French: nothing of its primary language
    };
    for (const Case& c : cases) {
        const LanguageSelection s = ChooseLanguagePosition({}, listB, false, c.language);
        EXPECT_FALSE(s.automatic);
        EXPECT_EQ(s.position, c.position) << std::hex << c.language;
    }
}

TEST(LanguageChoice, AutomaticAndPreferredEntries) {
    EXPECT_TRUE(ChooseLanguagePosition({}, {0x0409}, true, 0x0409).automatic) << "bit 16 of flag word E wins";
    EXPECT_EQ(ChooseLanguagePosition({}, {}, false, 0x0409).position, -1) << "without lists nothing is selected";

    // List A is asked first; a Chinese language without traditional Chinese takes the preferred record.
    const std::vector<std::uint32_t> listA = {Record(0x0409), Record(0x0411, kPreferredLanguageFlag), Record(0x0407)};
    EXPECT_EQ(ChooseLanguagePosition(listA, {0x0404}, false, 0x0C04).position, 2);
    EXPECT_EQ(ChooseLanguagePosition({Record(0x0409), Record(0x0411)}, {}, false, 0x0C04).position, 1) << "no preferred record";
    EXPECT_EQ(ChooseLanguagePosition({}, {0x0409, 0x0411}, false, 0x1004).position, 1);
    EXPECT_EQ(ChooseLanguagePosition(listA, {}, false, 0x0407).position, 3);
    // The smallest sub-language of the primary language, the first of equal ones.
    EXPECT_EQ(ChooseLanguagePosition({}, {0x0C07, 0x0807, 0x0807}, false, 0x1007).position, 2);
}

}  // namespace
}  // namespace kv::driverui

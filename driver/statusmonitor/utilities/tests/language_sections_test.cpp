// The profile's "Language" entries and the choice of a language section.
#include "driver/statusmonitor/utilities/LanguageSections.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

std::vector<LanguageEntry> Parse(const std::wstring& lines) {
    std::wstring text = lines;
    for (wchar_t& c : text)
        if (c == L'|') c = 0;
    text.push_back(0);
    return ParseLanguageSection(text.data(), text.size());
}

TEST(LanguageSections, EntriesAreSplitIntoSectionAndHexIds) {
    const auto entries = Parse(L"JPN=11,1|ENG=9, 1|DEU=07,01,ignored|noequals|=9,1|X=1a");
    ASSERT_EQ(entries.size(), 4u);
    EXPECT_EQ(entries[0].section, L"JPN");
    EXPECT_EQ(entries[0].primary, 0x11u);
    EXPECT_EQ(entries[0].sub, 1u);
    EXPECT_EQ(entries[1].sub, 1u);  // the blank is skipped
    EXPECT_EQ(entries[2].primary, 7u);
    EXPECT_EQ(entries[2].sub, 1u);
    EXPECT_EQ(entries[3].primary, 0x1Au);
    EXPECT_EQ(entries[3].sub, 0u);
    EXPECT_TRUE(ParseLanguageSection(nullptr, 4).empty());
}

TEST(LanguageSections, TheChoiceFollowsTheUsersLanguageThenEnglishThenTheFirst) {
    const auto entries = Parse(L"A=11,1|B=9,1|C=9,2|D=7,1");
    const std::set<std::wstring> all = {L"A", L"B", L"C", L"D"};
    const struct {
        uint16_t language;
        std::set<std::wstring> present;
        int chosen;
    } cases[] = {
        {0x0411, all, 0},                 // both ids
        {0x0411, {L"B", L"C", L"D"}, 1},  // A's module missing: 1033 gives B
        {0x0809, all, 2},                 // English (UK): 9,2
        {0x0C07, all, 3},                 // German (Austria): the primary id
        {0x040C, all, 1},                 // French: the first English entry
        {0x040C, {L"D"}, 3},              // no English module: the first present
        {0x0411, {}, -1},
    };
    for (const auto& c : cases) {
        const int chosen = ChooseLanguageSection(entries, c.language, [&](const LanguageEntry& e) { return c.present.count(e.section) > 0; });
        EXPECT_EQ(chosen, c.chosen) << std::hex << c.language;
    }
    // Without an English entry the first entry is taken.
    const auto noEnglish = Parse(L"A=11,1|D=7,1");
    EXPECT_EQ(ChooseLanguageSection(noEnglish, 0x040C, [](const LanguageEntry&) { return true; }), 0);
    EXPECT_EQ(ChooseLanguageSection({}, 0x0409, [](const LanguageEntry&) { return true; }), -1);
}

}  // namespace

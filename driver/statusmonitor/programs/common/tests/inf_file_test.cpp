// The set-up program's INF reader over file texts: sections, keys by prefix, repeated keys in
// order, quoted commas, the eight-value limit and the section cut at the next "[".
#include "driver/statusmonitor/programs/common/InfFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Passes the bytes with their length, so the reader gets no terminator to rely on.
bool Open(CInfFile& inf, const std::string& text, const wchar_t* section) {
    return inf.OpenText(reinterpret_cast<const uint8_t*>(text.data()), text.size(), section);
}

// Values are numbered from 1; one that the line does not have reads as empty.
std::wstring V(const CInfFile& inf, int i) { return inf.Value(i).c_str(); }

// Both sections hold special cases: keys that are prefixes of each other, an empty key, a repeated
// key, a quoted comma, more than eight values and a "[" inside a value. The last line has no line
// end on purpose.
const std::string kFile =
    "; the driver's INF\r\n"
    "[Strings]\r\n"
    "LANGUAGEMON = \"one\"\r\n"
    "LANGUAGEMON1 = \"two\"\r\n"
    "=empty key\r\n"
    "[Install]\r\n"
    "  REGPATH = DRV, \"HKEY_LOCAL_MACHINE\\Software\\Norda\"  \r\n"
    "REGENTER = DRV, \"a,b\", 0x10\r\n"
    "; a comment\r\n"
    "\r\n"
    "KickModule = 1,2,3,4,5,6,7,8,9,10\r\n"
    "REGENTER = DRV, \"[x]\", 1\r\n"
    "After = cut\r\n"
    "[Last]\r\n"
    "k = v";

// The key in the file must be a prefix of the name searched for, and the first such line wins.
// This is why "LANGUAGEMON1" finds the line of "LANGUAGEMON", which comes earlier.
TEST(InfFile, KeysMatchByPrefixOfTheSearchAndEmptyKeysNever) {
    CInfFile inf;
    ASSERT_TRUE(Open(inf, kFile, L"Strings"));
    ASSERT_TRUE(inf.Read(L"LANGUAGEMON1"));
    EXPECT_EQ(V(inf, 1), L"\"one\"") << "the file's shorter key is a prefix of the search";
    ASSERT_TRUE(inf.Read(L"LANGUAGEMON"));
    EXPECT_EQ(V(inf, 1), L"\"one\"");
    EXPECT_FALSE(inf.Read(L"LANGUAGE")) << "a longer key does not match a shorter search";
    EXPECT_FALSE(inf.Read(L"REGPATH")) << "another section's key, and the empty key matches nothing";
}

// ReadNext walks the entries in file order, skipping comments and blank lines. Read then finds
// keys although the walk has reached the end, so it does not continue from the walk's position.
TEST(InfFile, RepeatedKeysInOrderWithQuotesKeptAndTheSectionCutAtTheNextBracket) {
    CInfFile inf;
    ASSERT_TRUE(Open(inf, kFile, L"Install"));
    std::vector<std::wstring> seen;
    CStmString key;
    while (inf.ReadNext(key)) seen.push_back(std::wstring(key.c_str()) + L":" + V(inf, 1) + L"|" + V(inf, 2) + L"|" + V(inf, 3));
    const std::vector<std::wstring> expected = {
        L"REGPATH:DRV|\"HKEY_LOCAL_MACHINE\\Software\\Norda\"|",
        L"REGENTER:DRV|\"a,b\"|0x10",
        L"KickModule:1|2|3",
        L"REGENTER:DRV|\"|",  // the "[" inside the value ends the section there
    };
    EXPECT_EQ(seen, expected);
    ASSERT_TRUE(inf.Read(L"KickModule"));
    EXPECT_EQ(V(inf, 8), L"8");
    EXPECT_EQ(V(inf, 9), L"") << "at most eight values";
    // Of the two lines with this key, Read answers the first, whose quoted comma did not split the
    // value.
    ASSERT_TRUE(inf.Read(L"REGENTER"));
    EXPECT_EQ(std::wstring(StripQuotes(inf.Value(2)).c_str()), L"a,b");
    // This key stands behind the "[" that ended the section.
    EXPECT_FALSE(inf.Read(L"After"));
}

// Only a line ended by a line feed counts, for section headers and keys alike. The same object is
// opened repeatedly to show that a failed open also drops the text of the one before.
TEST(InfFile, SectionsThatCannotBeFound) {
    CInfFile inf;
    EXPECT_FALSE(Open(inf, "[A]\r\nk=v\r\n[Last]", L"Last")) << "the last line without LF is not a line";
    ASSERT_TRUE(Open(inf, kFile, L"Last"));
    EXPECT_FALSE(inf.Read(L"k")) << "nor is a key line without LF";
    EXPECT_FALSE(Open(inf, kFile, L"Missing"));
    EXPECT_FALSE(inf.Read(L"k")) << "a failed open keeps no text";
    EXPECT_TRUE(Open(inf, kFile, L"")) << "an empty name selects the first section";
    EXPECT_TRUE(inf.Read(L"LANGUAGEMON"));
    // An empty name needs some section to select, and an empty text has none.
    EXPECT_FALSE(Open(inf, "", L""));
}

// Lines end at CR LF. A lone line feed is ordinary text, so "b = 3" becomes part of the second
// value instead of a key.
TEST(InfFile, ALineEndedByLineFeedAloneRunsItsLastValueOn) {
    CInfFile inf;
    ASSERT_TRUE(Open(inf, "[S]\r\na = 1, 2\nb = 3\r\n", L"S"));
    ASSERT_TRUE(inf.Read(L"a"));
    EXPECT_EQ(V(inf, 1), L"1");
    EXPECT_EQ(V(inf, 2), L"2\nb = 3");
}

// Outer blanks go first, then a single pair of quotes, so doubled quotes keep their inner pair. A
// lone quote becomes empty, while an opening quote without its partner stays.
TEST(InfFile, StripQuotesRemovesOnePairAndBlanks) {
    struct Case {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {{L"  \"a,b\"  ", L"a,b"}, {L"\"\"x\"\"", L"\"x\""}, {L"\"", L""}, {L"plain", L"plain"}, {L"\"open", L"\"open"}};
    for (const Case& c : cases) EXPECT_EQ(std::wstring(StripQuotes(c.in).c_str()), c.out) << c.in;
}

}  // namespace

// The decimal texts and the integer list of the property sheets.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "driver/ui/common/SafeString.h"
#include "driver/ui/sheets/ValueHelpers.h"

namespace kv::driverui {
namespace {

// Checks the helpers that turn scaled integers into decimal text and back, the checking and
// cleaning of typed decimal text, and the sheets' integer list. The two directions count decimals
// with opposite signs: 1234 is written with -2 as 12.34, and 12.34 is read with 2 as 1234. Tables
// of cases are run by loops, with messages that name the failing case. The count of bounded-string
// failures outlives a single call, so it is compared with a reading taken just before.
TEST(ValueHelpers, FormatScaledNumber) {
    struct Case { std::int32_t value; int decimals; const wchar_t* text; };
    const Case cases[] = {
        {1234, -2, L"12.34"}, {5, -1, L"0.5"}, {7, -2, L"0.07"}, {-1234, -2, L"-12.34"},
        {-5, -1, L"-0.5"},    {12, 0, L"12"},  {12, 2, L"1200"}, {INT_MAX, 1, L"21474836470"},
    };
    for (const Case& c : cases) {
        wchar_t buffer[kValueTextSize];
        EXPECT_EQ(FormatScaledNumber(c.value, buffer, kValueTextSize, c.decimals), 1) << c.value;
        EXPECT_STREQ(buffer, c.text) << c.value << " with " << c.decimals;
    }
    // Room for three characters and the terminator, so 12.34 is cut right after its point.
    wchar_t small[4];
    const unsigned long before = BoundedFailureCount();
    EXPECT_EQ(FormatScaledNumber(1234, small, 4, -2), 0);
    EXPECT_STREQ(small, L"12.") << "cut, terminated";
    EXPECT_EQ(BoundedFailureCount(), before + 1) << "a text that does not fit runs the hook";
}

// The result is the number times ten to the power of `decimals`, rounded by adding a half and
// dropping the fraction: 0.05 with 1 gives 0.5 + 0.5 = 1.
TEST(ValueHelpers, ParseScaledNumberRoundsAndSaturates) {
    struct Case { const wchar_t* text; int decimals; int result; std::int32_t value; };
    const Case cases[] = {
        {L"12.34", 2, 1, 1234},
        {L"0.5", 1, 1, 5},
        {L"0.04", 1, 1, 0},    // 0.4 + 0.5 truncates to 0
        {L"0.05", 1, 1, 1},
        {L"1200", -2, 1, 12},
        {L"12", 0, 1, 12},
        {L".5", 1, 1, 5},
        {L"99999999999999999999999", 0, 1, INT_MAX},  // saturates
        {L"-99999999999999999999999", 0, 1, INT_MIN},
        {L"2147483647", 1, 1, INT_MAX},
        {L"", 1, 0, -7},       // no number: the value stays
        {L"abc", 1, 0, -7},
        {L".", 1, 0, -7},
    };
    for (const Case& c : cases) {
        // No case parses to -7, so a value still at -7 shows that a refused text wrote nothing.
        std::int32_t value = -7;
        EXPECT_EQ(ParseScaledNumber(c.text, &value, c.decimals), c.result) << "\"" << std::wstring(c.text).size() << "\"";
        EXPECT_EQ(value, c.value) << "text of " << std::wstring(c.text).size() << " characters, decimals " << c.decimals;
    }
    const std::wstring overlong(5000, L'9');
    std::int32_t value = 0;
    EXPECT_EQ(ParseScaledNumber(overlong.c_str(), &value, 3), 1);
    EXPECT_EQ(value, INT_MAX) << "an overlong number saturates";
}

TEST(ValueHelpers, DecimalTextChecksAndCleaning) {
    EXPECT_EQ(IsValidDecimalText(L"123"), 1);
    EXPECT_EQ(IsValidDecimalText(L"12.5"), 1);
    EXPECT_EQ(IsValidDecimalText(L"1.2.5"), 0) << "two decimal points";
    EXPECT_EQ(IsValidDecimalText(L""), 0);
    EXPECT_EQ(IsValidDecimalText(L"12a"), 0);
    // The x stands at index 260, just past the part that is checked.
    std::wstring longText(kValueTextSize, L'1');
    longText += L"x";
    EXPECT_EQ(IsValidDecimalText(longText.c_str()), 1) << "only the first 260 characters count";

    struct Case { const wchar_t* before; int result; const wchar_t* after; };
    const Case cases[] = {
        {L"1ab2", 1, L"12"}, {L"a", 0, L""}, {L"12.3.4", 1, L"12.34"}, {L"123", 0, L"123"}, {L"-5", 1, L"5"},
    };
    for (const Case& c : cases) {
        // The cleaning works in place and needs a writable copy. Its result is not a plain sign of
        // change: "a" loses its one character and still gives 0.
        wchar_t text[16];
        SafeStrCopyW(text, 16, c.before);
        EXPECT_EQ(RemoveInvalidDecimalChars(text), c.result) << std::wstring(c.before).size();
        EXPECT_STREQ(text, c.after);
    }
}

TEST(ValueHelpers, IntListInsertsBeforeExistingItems) {
    CIntList list;
    EXPECT_EQ(list.InsertAt(5, 9), 1) << "an empty list appends";
    EXPECT_EQ(list.Items(), (std::vector<std::int32_t>{5}));
    CIntList ordered;
    ordered.Append(1);
    ordered.Append(2);
    EXPECT_EQ(ordered.InsertAt(7, 0), 1);
    EXPECT_EQ(ordered.Items(), (std::vector<std::int32_t>{7, 1, 2}));
    // The empty list above took an index past its end, but once there are items even the index
    // equal to their count is refused.
    EXPECT_EQ(ordered.InsertAt(8, 3), 0) << "index 3 of a list of three is refused";
    EXPECT_EQ(ordered.InsertAt(8, 2), 1);
    EXPECT_EQ(ordered.Items(), (std::vector<std::int32_t>{7, 1, 8, 2}));
}

}  // namespace
}  // namespace kv::driverui

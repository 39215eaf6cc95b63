// The user-defined paper dialog's values: display units, the size boxes' text rules and the
// roll-width list of "UserDefineWidth".
#include <gtest/gtest.h>

#include "driver/ui/sheets/UserPaperValues.h"

namespace kv::driverui {
namespace {

TEST(UserPaperValues, SizesInDisplayUnits) {
    // Sizes are whole numbers in tenths of a millimetre or hundredths of an inch, so 2100 is 210.0
    // mm and 850 is 8.50 in.
    EXPECT_EQ(FormatDisplaySize(2100, kUnitMetric), L"210.0");
    EXPECT_EQ(FormatDisplaySize(850, kUnitInch), L"8.50");
    EXPECT_EQ(FormatDisplaySize(1234, kUnitInch, L','), L"12,34");
    struct Case {
        const wchar_t* text;
        int unit;
        int value;
    };
    // Surplus decimals are rounded: 210.06 mm is 2100.6 tenths and gives 2101. Malformed, signed
    // and too large texts all give -1, which no real size can be.
    for (const Case& c : {Case{L"210", kUnitMetric, 2100}, Case{L"210.06", kUnitMetric, 2101}, Case{L"8.5", kUnitInch, 850},
                          Case{L"12.34", kUnitInch, 1234}, Case{L".5", kUnitInch, 50}, Case{L"12.3.4", kUnitInch, -1},
                          Case{L"", kUnitMetric, -1}, Case{L"1e3", kUnitMetric, -1}, Case{L"-5", kUnitMetric, -1},
                          Case{L"99999999999", kUnitMetric, -1}})
        EXPECT_EQ(ParseDisplaySize(c.text, c.unit), c.value) << static_cast<const void*>(c.text);
    EXPECT_EQ(ParseDisplaySize(L"12,3", kUnitMetric, L','), 123);
    // 360 units are one inch: 25.4 mm, or 254 tenths.
    EXPECT_EQ(ToDisplayUnits(360, kUnitMetric), 254);
    EXPECT_EQ(ToDisplayUnits(360, kUnitInch), 100);
    EXPECT_EQ(ToDisplayUnits(1, kUnitInch), 0) << "(100 + 180) / 360";
}

TEST(UserPaperValues, SizeBoxesKeepDigitsAndTheFirstSeparator) {
    bool removed = false;
    EXPECT_EQ(FilterSizeText(L"12.3.4", L'.', &removed), L"12.34");
    EXPECT_TRUE(removed);
    EXPECT_EQ(FilterSizeText(L"a1b2", L'.', &removed), L"12");
    // The flag is still true from the call before, so this also shows that a clean text resets it.
    EXPECT_EQ(FilterSizeText(L"210.5", L'.', &removed), L"210.5");
    EXPECT_FALSE(removed);
    EXPECT_TRUE(IsNumericSizeText(L"12.34"));
    EXPECT_FALSE(IsNumericSizeText(L"12.3.4"));
    EXPECT_FALSE(IsNumericSizeText(L""));
}

TEST(UserPaperValues, RollWidthsInRangeSortedAndOnce) {
    // 1/360 inch: 3600 = 10 in = 254.0 mm; 7200 = 508.0 mm; 4320 = 12 in.
    const std::vector<int> metric = ParseUserDefineWidths(L"7200, 3600,4320,3600,x,,12a", kUnitMetric, 2540, 5080, 10);
    EXPECT_EQ(metric, (std::vector<int>{2540, 3048, 5080})) << "the maximum kept, duplicates once, junk dropped";
    // 7201 * 254 / 360 is 5080.7, rounded to 5081. The range is checked on the rounded value.
    EXPECT_EQ(ParseUserDefineWidths(L"7201", kUnitMetric, 2540, 5080, 10), std::vector<int>{}) << "one above the maximum";
    // The limit of 2 leaves out the third width, 2000.
    EXPECT_EQ(ParseUserDefineWidths(L"3600,4320,7200", kUnitInch, 0, 100000, 2), (std::vector<int>{1000, 1200}))
        << "at most as many as the model has papers";
    EXPECT_EQ(ParseUserDefineWidths(L"", kUnitMetric, 0, 100000, 10), std::vector<int>{});
    // Two widths that show the same text are listed once.
    EXPECT_EQ(ParseUserDefineWidths(L"3601,3600", kUnitInch, 0, 100000, 10), std::vector<int>{1000});
}

}  // namespace
}  // namespace kv::driverui

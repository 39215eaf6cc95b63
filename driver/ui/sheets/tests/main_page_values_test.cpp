// The copies field and the pictures of the main page.
#include <gtest/gtest.h>

#include "driver/ui/sheets/MainPageValues.h"

namespace kv::driverui {
namespace {

TEST(MainPageValues, CopiesFieldTexts) {
    struct Case { const wchar_t* text; int stored; int value; bool rewrite; };
    const Case cases[] = {
        {L"3", 1, 3, false},     {L"0", 5, 1, true},        // 0 turns into 1 at once
        {L"abc", 7, 7, true},    {L"", 7, 7, true},         // letters restore the stored count
        {L"12000", 1, 9999, true}, {L"-4", 2, 1, true},
        {L"9999", 1, 9999, false}, {L"007", 1, 7, true},    // rewritten as its decimal text
        {L"99999999999999999999", 1, 9999, true},
    };
    for (const Case& c : cases) {
        const CopiesEntry e = ReadCopiesText(c.text, c.stored);
        EXPECT_EQ(e.value, c.value) << "text of " << std::wstring(c.text).size() << " characters";
        EXPECT_EQ(e.rewrite, c.rewrite) << e.value;
    }
}

TEST(MainPageValues, PictureIds) {
    EXPECT_EQ(OrientationPictureId(true, true, false, false), 2636) << "landscape monochrome, both flags clear";
    EXPECT_EQ(OrientationPictureId(false, false, false, false), 2630);
    EXPECT_EQ(OrientationPictureId(true, true, true, true), 2645);
    EXPECT_EQ(CollatePictureId(false, true, true), 2648) << "collated, reversed, colour";
    EXPECT_EQ(CollatePictureId(true, false, false), 2651);
    EXPECT_EQ(CollatePictureId(false, true, false), 2649);
}

}  // namespace
}  // namespace kv::driverui

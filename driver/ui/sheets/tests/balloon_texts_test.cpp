// Which balloon text a control shows.
#include <gtest/gtest.h>

#include "driver/ui/common/SafeString.h"
#include "driver/ui/sheets/BalloonTexts.h"

namespace kv::driverui {
namespace {

// Each named context departs from the default in one field, so a changed id can be put down to
// that field: control 2114 of template 900 gives 2405 plain and 2431 with colourWindowShown. Id 0
// means no balloon. The last row shows that the template counts too: control 2103 has a text under
// 900 but none under 4242.
TEST(BalloonTexts, StringIdsByTemplateControlAndSetting) {
    BalloonContext plain;
    BalloonContext shown;
    shown.colourWindowShown = true;
    BalloonContext roll;
    roll.rollSource = true;
    BalloonContext layout3;
    layout3.layoutMode = 3;
    BalloonContext cap;
    cap.capability100000 = true;
    BalloonContext count2;
    count2.modelCount6400 = 2;
    struct Case { int templ; int control; const BalloonContext* context; int id; };
    const Case cases[] = {
        {900, 2103, &plain, 2400}, {900, 2114, &plain, 2405},  {900, 2114, &shown, 2431}, {900, 2124, &plain, 2409},
        {900, 2124, &roll, 2432},  {900, 2165, &plain, 2440},  {900, 2170, &plain, 0},    {901, 2509, &plain, 2704},
        {901, 2510, &plain, 2704}, {901, 2515, &roll, 2728},   {901, 2517, &plain, 2708}, {909, 2853, &plain, 2945},
        {5060, 5153, &plain, 5331}, {5850, 5858, &plain, 0},   {5850, 5858, &layout3, 5938}, {5850, 5855, &plain, 5932},
        {6050, 6072, &plain, 0},   {6050, 6073, &cap, 6128},   {6400, 6481, &count2, 6491}, {6400, 6483, &count2, 6492},
        {6750, 6769, &plain, 6795}, {31108, 31105, &plain, 0}, {4242, 2103, &plain, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetBalloonTextId(c.templ, c.control, *c.context), c.id) << "template " << c.templ << ", control " << c.control;
}

// Codes and kinds are two numberings, the kind one above the code: 1 becomes 2 and 15 becomes 16.
// Codes outside 1 to 15 give kind 0. Key and description are looked up separately, so a kind can
// have one without the other.
TEST(BalloonTexts, InkKindsKeysAndComposedTexts) {
    EXPECT_EQ(InkCodeToKind(1), 2);
    EXPECT_EQ(InkCodeToKind(15), 16);
    EXPECT_EQ(InkCodeToKind(0), 0);
    EXPECT_EQ(InkCodeToKind(16), 0);
    EXPECT_EQ(GetInkKey(InkCodeToKind(7)), "DY") << "code 7 is kind 8";
    EXPECT_EQ(InkDescriptionId(8), 0) << "kind 8 has no description";
    EXPECT_EQ(GetInkKey(1), "CL");
    EXPECT_EQ(GetInkKey(14), "CL");
    EXPECT_EQ(GetInkKey(15), "LLK");
    EXPECT_EQ(GetInkKey(17), "");
    EXPECT_EQ(InkDescriptionId(10), 2421);
    EXPECT_EQ(InkDescriptionId(16), 2434);

    EXPECT_EQ(ComposeInkBalloonText(L"Photo Black ink", L"PK1"), L"Photo Black ink PK1");
    EXPECT_EQ(ComposeInkBalloonText(L"", L"DY1"), L"DY1") << "no description: the name alone";
    EXPECT_EQ(ComposeInkBalloonText(L"Cyan ink", L"C"), L"Cyan ink") << "a one-character name counts as none";
    const unsigned long before = BoundedFailureCount();
    // 70 characters, a space and 20 more make 91, which is too long. The counter is compared with
    // its earlier reading, so failures counted before this call do not matter.
    const std::wstring cut = ComposeInkBalloonText(std::wstring(70, L'd'), std::wstring(20, L'n'));
    EXPECT_EQ(cut.size(), kInkBalloonChars - 1);
    EXPECT_EQ(BoundedFailureCount(), before + 1) << "a text that does not fit runs the hook";
}

}  // namespace
}  // namespace kv::driverui

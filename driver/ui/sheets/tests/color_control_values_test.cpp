// The colour-correction dialog's value rules: typed slider texts, the colour circle against the
// cyan, magenta and yellow values, typed circle coordinates, gamma labels, the offered modes and a
// window kept on its screen.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "driver/ui/coloradjust/ColorAdjust.h"
#include "driver/ui/sheets/ColorControlValues.h"

namespace kv::driverui {
namespace {

// Narrows each UTF-16 unit to one char. That is right for ASCII only, which covers the digits and
// separators compared here.
std::string Utf8(const std::u16string& s) { return std::string(s.begin(), s.end()); }

// The previous value matters once a third character is left in the text: its magnitude is then
// kept and the typed digits are ignored, so "123" over 12 stays 12. The sign is still taken from
// the text, which is why "5--" over 7 gives -7.
TEST(ColorSliderEdit, TypedTextsGiveTheValueTheSignAndTheRewrittenText) {
    struct Case {
        const char* what;
        std::u16string typed;
        bool negative;
        int previous;
        int value;
        // No value means the edit field is left as typed; an empty string is a real rewrite that
        // blanks the field, as after a lone minus.
        std::optional<std::u16string> rewrite;
        // A value of 0 cannot carry a sign, so both flags are checked on their own. "-0" ends at 0
        // with the sign negative and pending, while "-a" also ends at 0 and negative but with
        // nothing pending.
        bool negativeAfter, pending;
    };
    const Case cases[] = {
        {"a minus before the digit: negative, the sign leaves the text", u"-7", false, 0, -7, u"7", true, false},
        {"above 25 is limited and rewritten", u"30", false, 4, 25, u"25", false, false},
        {"a third digit keeps the previous magnitude", u"123", false, 12, 12, u"12", false, false},
        {"a third digit keeps a negative slider's magnitude and sign", u"123", true, -9, -9, u"9", true, false},
        {"a plain number within range is left as typed", u"7", false, 3, 7, std::nullopt, false, false},
        {"the slider's sign holds for digits alone", u"7", true, -3, -7, std::nullopt, true, false},
        {"a plus turns a negative slider positive", u"+5", true, -2, 5, u"5", false, false},
        {"a letter first is dropped", u"a5", false, 0, 5, u"5", false, false},
        {"a letter second is dropped", u"5a", false, 0, 5, u"5", false, false},
        {"a non-digit third stays and counts as a third character", u"12a", false, 6, 6, u"6", false, false},
        {"empty gives 0 with the empty text", u"", false, 9, 0, u"", false, false},
        {"a lone minus: 0 and the sign button shows minus", u"-", false, 3, 0, u"", true, true},
        {"minus zero: 0 shown as 0 and pending minus", u"-0", false, 3, 0, u"0", true, true},
        {"0 on a negative slider keeps the minus pending", u"0", true, -4, 0, u"0", true, true},
        {"only the first three characters are read", u"1234", false, 8, 8, u"8", false, false},
        {"a letter that moved in unexamined reads as no number", u"ab", false, 7, 0, u"0", false, false},
        {"a letter behind a minus moves in unexamined: no number, the minus kept", u"-a", false, 7, 0, u"0", true, false},
        {"a minus third stays: the previous magnitude, now negative", u"5--", false, 7, -7, u"7", true, false},
    };
    for (const Case& c : cases) {
        const SliderEditResult r = ParseSliderEdit(c.typed, c.negative, c.previous);
        EXPECT_EQ(r.value, c.value) << c.what;
        // Presence is compared first, since a missing rewrite and an empty one differ. The texts
        // are read only when both exist, as reading an empty optional is undefined.
        EXPECT_EQ(r.rewrite.has_value(), c.rewrite.has_value()) << c.what;
        if (r.rewrite && c.rewrite) {
            EXPECT_EQ(Utf8(*r.rewrite), Utf8(*c.rewrite)) << c.what;
        }
        EXPECT_EQ(r.negative, c.negativeAfter) << c.what;
        EXPECT_EQ(r.negativePending, c.pending) << c.what;
    }
}

TEST(ColorSliderEdit, TwoSignsScanAsTheDialogScansThem) {
    // "-+4": the minus moves "+4" left; the plus that moved in is not examined, the 4 at
    // position 1 is a digit, and position 2 still holds the 4 it kept: a third character, so the
    // previous magnitude stays with the minus sign.
    const SliderEditResult r = ParseSliderEdit(u"-+4", false, 6);
    EXPECT_EQ(r.value, -6);
    ASSERT_TRUE(r.rewrite.has_value());
    EXPECT_EQ(Utf8(*r.rewrite), "6");
}

// The circle works on offsets, which are the shown values with the density taken out and the sign
// turned. For -2, -2, 13 the sum is 9, so the density is 3; the deviations -5, -5, 10 become
// offsets 5, 5, -10, the same point as in the row before it.
TEST(ColorCircle, StoredValuesGiveThePointAndDensity) {
    struct Case {
        const char* what;
        int cyan, magenta, yellow;
        CirclePoint expected;
    };
    const Case cases[] = {
        {"equal values are pure density", 10, 10, 10, {0, 0, 10}},
        {"offsets 25, -25, 0 do not convert back within one: the centre", -25, 25, 0, {0, 0, 0}},
        {"offsets 5, 5, -10 lie straight up", -5, -5, 10, {0, 30, 0}},
        {"the same deviations over a density of 3", -2, -2, 13, {0, 30, 3}},
        {"a deviation past 25 gives the centre", 25, 25, -25, {0, 0, 0}},
        {"nothing set", 0, 0, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const CirclePoint p = ShownValuesToCircle(c.cyan, c.magenta, c.yellow);
        EXPECT_EQ(p.x, c.expected.x) << c.what;
        EXPECT_EQ(p.y, c.expected.y) << c.what;
        EXPECT_EQ(p.density, c.expected.density) << c.what;
    }
}

// The three offsets must sum to 0 to name a point. Cyan 1 alone leaves a remainder of 1 after
// dividing by three; taking it from yellow gives 1, 0, -1, whose offsets are -1, 0, 1.
TEST(ColorCircle, ARemainderOfOneMovesTheYellowUsed) {
    // Cyan 1 and nothing else: density 0, and the deviations are taken with yellow -1.
    int x = 99, y = 99;
    // A return of 0 is success. The 99s lie outside -75..75, so outputs left unwritten could not
    // match a real point.
    ASSERT_EQ(OffsetsToCircle(-1, 0, 1, &x, &y), 0);
    const CirclePoint p = ShownValuesToCircle(1, 0, 0);
    EXPECT_EQ(p.density, 0);
    EXPECT_EQ(p.x, x);
    EXPECT_EQ(p.y, y);
    int plainX = 0, plainY = 0;
    OffsetsToCircle(-1, 0, 0, &plainX, &plainY);
    EXPECT_NE(std::make_pair(p.x, p.y), std::make_pair(plainX, plainY)) << "the yellow used was moved";
    // A remainder of two raises the density by the sign: 1 + 1 + 0 gives density 1.
    EXPECT_EQ(ShownValuesToCircle(1, 1, 0).density, 1);
    // 2 / 3 and -2 / 3 are both 0 in C++, so here the remainder alone moves the density, up or
    // down by its sign.
    EXPECT_EQ(ShownValuesToCircle(-1, -1, 0).density, -1);
}

// Each shown value is the density minus its offset. At (75, 0) with density 10, magenta would be
// 10 + 22 = 32, so the density drops to 25 - 22 = 3, which gives 3 - 22 = -19, 25 and 3. The point
// itself stays; only the density gives way.
TEST(ColorCircle, APointBecomesValuesWithinTheirRange) {
    struct Case {
        const char* what;
        CirclePoint point;
        ShownValues values;
        CirclePoint kept;
    };
    const Case cases[] = {
        {"the centre with density 10", {0, 0, 10}, {10, 10, 10}, {0, 0, 10}},
        {"(75, 0) is offsets 22, -22, 0", {75, 0, 0}, {-22, 22, 0}, {75, 0, 0}},
        {"(30, 45) is offsets 16, -1, -15", {30, 45, 0}, {-16, 1, 15}, {30, 45, 0}},
        {"a density that would pass 25 is lowered", {75, 0, 10}, {-19, 25, 3}, {75, 0, 3}},
        {"a density that would pass -25 is raised", {75, 0, -10}, {-25, 19, -3}, {75, 0, -3}},
        {"a point outside -75..75 keeps neither point nor density", {80, 0, 5}, {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        // CircleToShownValues writes the point and density it kept back into its argument, so each
        // case hands over a copy and checks that as well.
        CirclePoint p = c.point;
        const ShownValues v = CircleToShownValues(p);
        EXPECT_EQ(v.cyan, c.values.cyan) << c.what;
        EXPECT_EQ(v.magenta, c.values.magenta) << c.what;
        EXPECT_EQ(v.yellow, c.values.yellow) << c.what;
        EXPECT_TRUE(p == c.kept) << c.what << ": kept (" << p.x << ", " << p.y << ", " << p.density << ")";
    }
}

TEST(ColorCircle, EveryPointOfTheCircleGivesValuesInRange) {
    for (int x = -75; x <= 75; x += 5)
        for (int y = -75; y <= 75; y += 5) {
            // The square's corners are not in the circle: (75, 75) gives 11250 against 5625.
            // Points on the rim, such as (75, 0), count as inside.
            if (x * x + y * y > 75 * 75) continue;
            // Densities of -25 and 25 leave no room on one side, so an offset of the wrong sign
            // forces the density to give way.
            for (int density : {-25, 0, 25}) {
                CirclePoint p{x, y, density};
                const ShownValues v = CircleToShownValues(p);
                for (int value : {v.cyan, v.magenta, v.yellow}) {
                    EXPECT_GE(value, -25) << x << "," << y << " density " << density;
                    EXPECT_LE(value, 25) << x << "," << y << " density " << density;
                }
            }
        }
}

// Unlike the slider text, signs and letters are dropped wherever they stand, and the last sign
// read decides. In the row of fifteen zeros the minus is the sixteenth character, so it neither
// counts nor sets dropped. The limit of 1000000000 still fits a 32-bit int, which fifteen nines
// would not.
TEST(ColorCircle, TypedCoordinatesAreCleanedAndPulledIn) {
    struct Case {
        const char* what;
        std::u16string typed;
        int value;
        bool dropped;
    };
    const Case cases[] = {
        {"digits", u"75", 75, false},
        {"a minus is dropped and makes it negative", u"-7", -7, true},
        {"letters between digits are dropped", u"1a2", 12, true},
        {"the last sign wins", u"-+3", 3, true},
        {"a minus after the digits still counts", u"3-", -3, true},
        {"empty is 0", u"", 0, false},
        {"only fifteen characters are read", u"000000000000000-", 0, false},
        {"a long run of digits is limited, not wrapped", u"999999999999999", 1000000000, false},
    };
    for (const Case& c : cases) {
        const CoordinateText t = ParseCoordinateText(c.typed);
        EXPECT_EQ(t.value, c.value) << c.what;
        EXPECT_EQ(t.dropped, c.dropped) << c.what;
    }
    struct Pull { int value, other, expected; };
    // The other coordinate is kept and only the first shrinks, until the sum of squares is at most
    // 5625. Beside 10 that leaves 5525, whose root is 74.3, so 75 becomes 74; 53 beside 53 gives
    // 5618 and stays. The square of 1000000000 does not fit a 32-bit int, so that row also covers
    // overflow.
    const Pull pulls[] = {{75, 10, 74}, {-75, 10, -74}, {10, 75, 0}, {3, 4, 3}, {75, 0, 75}, {1000000000, 0, 75}, {53, 53, 53}, {54, 53, 53}};
    for (const Pull& p : pulls) EXPECT_EQ(PullIntoCircle(p.value, p.other), p.expected) << p.value << " beside " << p.other;
}

// Gamma is held as a hundredfold integer and shown with one decimal, so 180 reads 1.8. The
// separator comes from the caller.
TEST(ColorControls, GammaLabelsAndOfferedModes) {
    EXPECT_EQ(Utf8(GammaLabel(180, u".")), "1.8");
    EXPECT_EQ(Utf8(GammaLabel(150, u",")), "1,5");
    EXPECT_EQ(Utf8(GammaLabel(220, u"")), "2.2") << "no separator text: a point";
    struct Case { unsigned flags; std::vector<int> modes; };
    // Bit n offers mode n, but the result follows the dialog's own order, 5, 4, 2, 14, 1, 0, 10,
    // and not the bit order. Flags 0x3 therefore give 1 before 0.
    const Case cases[] = {
        {(1u << 0) | (1u << 1) | (1u << 2) | (1u << 4) | (1u << 5) | (1u << 10) | (1u << 14), {5, 4, 2, 14, 1, 0, 10}},
        {0x3, {1, 0}},
        {(1u << 3) | (1u << 6), {}},  // modes the dialog does not list
        {0, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(OfferedColorControlModes(c.flags), c.modes) << std::hex << c.flags;
}

TEST(ColorDialogPlacement, ARectangleIsKeptOnItsScreen) {
    const ScreenRect screen{0, 0, 1024, 768};
    // A screen to the left of the main one has negative coordinates, so its right edge is 0 and a
    // plain test against 0 on the left would be wrong.
    const ScreenRect left{-1280, 0, 0, 1024};
    struct Case { const char* what; ScreenRect rect, area, expected; };
    // The rectangle is moved and never resized. A right edge of 1200 is 176 past 1024, so left
    // goes from 1000 to 824. A window 1200 wide cannot satisfy both edges and keeps left at 0.
    const Case cases[] = {
        {"inside stays", {100, 100, 300, 300}, screen, {100, 100, 300, 300}},
        {"beyond the right edge ends there", {1000, 100, 1200, 300}, screen, {824, 100, 1024, 300}},
        {"left of and above the area moves in", {-50, -20, 150, 180}, screen, {0, 0, 200, 200}},
        {"beyond the bottom right corner", {900, 700, 1100, 900}, screen, {824, 568, 1024, 768}},
        {"wider than the area: its left edge wins", {0, 0, 1200, 100}, screen, {0, 0, 1200, 100}},
        {"an area left of 0: a right edge above 0 moves in", {-100, 10, 100, 210}, left, {-200, 10, 0, 210}},
        {"an area left of 0: left of its left edge", {-1400, 10, -1200, 210}, left, {-1280, 10, -1080, 210}},
    };
    for (const Case& c : cases) EXPECT_TRUE(KeepOnScreen(c.rect, c.area) == c.expected) << c.what;
}

TEST(ColorControlValues, GlossOptionsFollowTheRecordsChoicesAndTheSettings) {
    EXPECT_EQ(OfferedGlossOptions(0), (std::vector<int>{}));
    // Bit n offers value n, with value 3 placed first and the others rising after it, so 0x9 gives
    // 3 and then 0.
    EXPECT_EQ(OfferedGlossOptions(0xF), (std::vector<int>{3, 0, 1, 2}));
    EXPECT_EQ(OfferedGlossOptions(0x9), (std::vector<int>{3, 0}));
    EXPECT_EQ(OfferedGlossOptions(0x6), (std::vector<int>{1, 2}));
    // Indexed by option value. The ids do not rise with it: 5201 belongs to value 3.
    const int texts[] = {5200, 5202, 5203, 5201};
    for (int v = 0; v < 4; ++v) EXPECT_EQ(GlossOptionText(v), texts[v]);
    EXPECT_EQ(GlossOptionText(4), 0);
    // The entry is a position in the offered list, not an option value. Flags 0x200, 0x400 and
    // 0x800 stand for values 0, 1 and 2, and none of them for 3. With 3, 0, 1, 2 offered, 0x400
    // means value 1, found at position 2. An empty list gives -1, so a caller must check before
    // using it as an index.
    struct Case { std::vector<int> values; unsigned flags; int entry; };
    const Case cases[] = {
        {{3, 0, 1, 2}, 0, 0},        // none set: "Off"
        {{3, 0, 1, 2}, 0x200, 1},
        {{3, 0, 1, 2}, 0x400, 2},
        {{3, 0, 1, 2}, 0x800, 3},
        {{0, 1}, 0, 0},              // nothing matches: the first
        {{1, 2}, 0x800 | 0x400, 0},  // the first entry whose value is set
        {{2}, 0x200, 0},             // one entry: that one
        {{}, 0x200, -1},
    };
    for (const Case& c : cases) EXPECT_EQ(SelectedGlossEntry(c.values, c.flags), c.entry) << c.flags;
}

}  // namespace
}  // namespace kv::driverui

// The page geometry of the job-data exports: the margins by orientation, margin set, rotation
// and print option; case A (driver-positioned image) in both orientations with and without a
// width match; case B; case C on a roll source in dots of each axis; layout kind and the
// positioning flag; a missing resolution; the UI-data margins.
#include <gtest/gtest.h>

#include "driver/ui/jobblocks/JobDataGeometry.h"

namespace kv::jobblocks {
namespace {

// 720 x 720 dpi, A4 extent (5952 x 8418 dots), print margins 120/120/120/240 dots.
JobDataInputs Base() {
    // None of the layout, source or duplex inputs that position the image is set here, so the case
    // a test adds is the one that acts. The four values of marginSet[1] and of paperMargin differ
    // from each other, which makes a swapped side visible.
    JobDataInputs in;
    in.resolutionX = in.resolutionY = 720;
    in.paperWidth = 5952;
    in.paperLength = 8418;
    in.printMargins = {120, 120, 120, 240};
    in.marginSet[0] = {36, 36, 36, 72};
    in.marginSet[1] = {10, 20, 30, 40};
    in.paperMargin = {20, 30, 40, 50};
    in.paperSize = 9;
    in.currentPaperId = 9;
    return in;
}

void ExpectMargins(const Margins& m, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
    EXPECT_EQ(m.left, l);
    EXPECT_EQ(m.top, t);
    EXPECT_EQ(m.right, r);
    EXPECT_EQ(m.bottom, b);
}

TEST(JobDataGeometry, MarginsByOrientationSetRotationAndPrintOption) {
    // Margins come out in dots, twice the set's values at 720 dpi. Landscape moves each side on by
    // one: left takes top, top takes right, right takes bottom and bottom takes left. Layout mode
    // 2 reverses which orientation is turned, so {10, 20, 30, 40} gives {40, 60, 80, 20} in
    // portrait and stays {20, 40, 60, 80} in landscape.
    struct Case {
        const char* name;
        // Runs on a fresh Base() in each pass, so no change carries over. The rotated case swaps
        // left with right and top with bottom; print option 8 swaps left and right but leaves top
        // and bottom.
        void (*arrange)(JobDataInputs&);
        Margins expected;
    } cases[] = {
        {"portrait", [](JobDataInputs&) {}, {72, 72, 72, 144}},
        {"landscape turns the set", [](JobDataInputs& i) { i.orientation = 2; }, {72, 72, 144, 72}},
        {"second set", [](JobDataInputs& i) { i.layoutFlags = 0x2; }, {20, 40, 60, 80}},
        {"rotated", [](JobDataInputs& i) { i.layoutFlags = 0x2; i.rotated180 = true; }, {60, 80, 20, 40}},
        {"print option 8", [](JobDataInputs& i) { i.layoutFlags = 0x2; i.printOption8 = true; }, {60, 40, 20, 80}},
        {"layout mode 2 landscape", [](JobDataInputs& i) { i.layoutFlags = 0x2; i.orientation = 2; i.layoutMode = 2; },
         {20, 40, 60, 80}},
        {"layout mode 2 portrait", [](JobDataInputs& i) { i.layoutFlags = 0x2; i.layoutMode = 2; }, {40, 60, 80, 20}},
        {"flag C 0x2 portrait", [](JobDataInputs& i) { i.layoutFlags = 0x2; i.flagsC = 0x2; }, {40, 60, 80, 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobDataInputs in = Base();
        c.arrange(in);
        JobDataGeometry g;
        ASSERT_TRUE(ComputeJobDataGeometry(in, &g));
        ExpectMargins(g.margins, c.expected.left, c.expected.top, c.expected.right, c.expected.bottom);
        // Margins are worked out even when no case applies, while the extent and the adjustments
        // stay at zero.
        EXPECT_EQ(g.extent, 0);
        ExpectMargins(g.adjustments, 0, 0, 0, 0);
        EXPECT_EQ(g.layoutKind, 0);
        EXPECT_EQ(g.positioned, 0);
        EXPECT_EQ(g.paperId, 9);
    }
}

TEST(JobDataGeometry, CaseADriverPositionedImage) {
    struct Case {
        const char* name;
        std::int16_t orientation;
        std::uint32_t F, A, W;
        // Sizes 256 and 769 count as user sizes here and 790 does not, with userPaperCount at 4.
        // For a user size the width match matters; for the others it changes nothing.
        std::int16_t paperSize;
        bool widthMatch;
        // The extent loses the two adjustments lying along it. In portrait 5856 - 60 - 60 = 5736,
        // in landscape 8202 - 60 - 100 = 8042. With F bits 0x1 and 0x100 together those two are
        // zero in landscape, so 8202 remains.
        std::int32_t extent;
        // The negative values are paper margins doubled into dots: 30 gives -60, 50 gives -100
        // and, with W 0x2, 20 gives -40. A user size without a width match moves one side by 144
        // dots, from -60 to 84: the right side in portrait, the top in landscape. The extent does
        // not change with it.
        Margins adj;
        // In these landscape rows F bit 0x1 gives 2, and bit 0x100 along with it gives 3. In
        // portrait, 0x100 without 0x1 leaves the kind at 0.
        std::int32_t layoutKind;
    } cases[] = {
        {"portrait", 1, 0x8, 0, 0, 9, false, 5736, {-60, -60, -60, -100}, 0},
        {"portrait by flag A 0x4", 1, 0, 0x4, 0, 9, false, 5736, {-60, -60, -60, -100}, 0},
        {"portrait user size without match", 1, 0x8, 0, 0, 256, false, 5736, {-60, -60, 84, -100}, 0},
        {"portrait user size with match", 1, 0x8, 0, 0, 256, true, 5736, {-60, -60, -60, -100}, 0},
        {"portrait user paper without match", 1, 0x8, 0, 0, 769, false, 5736, {-60, -60, 84, -100}, 0},
        {"portrait beyond the user papers", 1, 0x8, 0, 0, 790, false, 5736, {-60, -60, -60, -100}, 0},
        {"portrait E false", 1, 0x108, 0, 0, 9, false, 5736, {-60, 0, -60, 0}, 0},
        {"portrait E false with W 0x2", 1, 0x108, 0, 0x2, 9, false, 5736, {-60, -40, -60, -40}, 0},
        {"landscape", 2, 0x8, 0, 0, 9, false, 8042, {-60, -60, -100, -60}, 0},
        {"landscape user size without match", 2, 0x8, 0, 0, 256, false, 8042, {-60, 84, -100, -60}, 0},
        {"landscape F 0x1 and 0x100 keep the extent", 2, 0x109, 0, 0, 9, false, 8202, {0, -60, 0, -60}, 3},
        {"landscape F 0x1", 2, 0x9, 0, 0, 9, false, 8042, {-60, -60, -100, -60}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobDataInputs in = Base();
        in.orientation = c.orientation;
        in.layoutOption = c.F;
        in.flagsA = c.A;
        in.layoutOption2 = c.W;
        in.paperSize = c.paperSize;
        in.userPaperCount = 4;
        in.paperWidthMatch = c.widthMatch;
        JobDataGeometry g;
        ASSERT_TRUE(ComputeJobDataGeometry(in, &g));
        EXPECT_EQ(g.extent, c.extent);
        ExpectMargins(g.adjustments, c.adj.left, c.adj.top, c.adj.right, c.adj.bottom);
        EXPECT_EQ(g.layoutKind, c.layoutKind);
        EXPECT_EQ(g.positioned, 1);
    }
}

TEST(JobDataGeometry, CaseBExtentByFlagWordF) {
    struct Case {
        std::int16_t orientation;
        std::uint32_t F2;
        // Without flags this is the full paper width in portrait and the full length in landscape.
        // Bit 0x2 shortens it, by 96 dots to 5856 or by 216 to 8202. In portrait 0x8 does the
        // same, while 0x4 has no effect in landscape.
        std::int32_t extent;
    } cases[] = {{1, 0, 5952}, {2, 0, 8418}, {1, 0x2, 5856}, {2, 0x2, 8202}, {1, 0x8, 5856}, {2, 0x4, 8418}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.orientation << " " << c.F2);
        JobDataInputs in = Base();
        in.orientation = c.orientation;
        // Bit 0x1 without 0x8 keeps the image out of case A. It still counts as positioned, but
        // has no adjustments.
        in.layoutOption = 0x1;
        in.flagsF = c.F2;
        JobDataGeometry g;
        ASSERT_TRUE(ComputeJobDataGeometry(in, &g));
        EXPECT_EQ(g.extent, c.extent);
        ExpectMargins(g.adjustments, 0, 0, 0, 0);
        EXPECT_EQ(g.layoutKind, 2);
        EXPECT_EQ(g.positioned, 1);
    }
}

TEST(JobDataGeometry, CaseCRollSourceInDotsOfEachAxis) {
    struct Case {
        const char* name;
        std::int16_t orientation;
        std::uint32_t B;
        bool rotated, print8;
        std::int32_t xres;
        std::int32_t extent;
        // One side gets the roll width left over beside the paper: 31680 - 8418 = 23262 against
        // the length, or 31680 - 5952 = 25728 against the width. Rotation moves this gap to the
        // opposite side, and so does print option 8 in the 0x200 landscape row.
        Margins adj;
    } cases[] = {
        {"0x200 landscape", 2, 0x200, false, false, 720, 31680, {23262, 0, 0, 0}},
        {"0x200 landscape rotated", 2, 0x200, true, false, 720, 31680, {0, 0, 23262, 0}},
        {"0x200 landscape print option", 2, 0x200, false, true, 720, 31680, {0, 0, 23262, 0}},
        {"0x200 portrait", 1, 0x200, false, false, 720, 5952, {0, 23262, 0, 0}},
        {"0x200 portrait rotated", 1, 0x200, true, false, 720, 5952, {0, 0, 0, 23262}},
        {"landscape", 2, 0, false, false, 720, 8418, {0, 25728, 0, 0}},
        {"landscape rotated", 2, 0, true, false, 720, 8418, {0, 0, 0, 25728}},
        {"portrait", 1, 0, false, false, 720, 31680, {0, 0, 25728, 0}},
        {"portrait rotated", 1, 0, true, false, 720, 31680, {25728, 0, 0, 0}},
        // 1440 across: the roll width and the paper width in horizontal dots.
        {"portrait 1440 x 720", 1, 0, false, false, 1440, 63360, {0, 0, 51456, 0}},
        // Landscape 0x200 sets S against the length: vertical dots.
        {"0x200 landscape 1440 x 720", 2, 0x200, false, false, 1440, 31680, {23262, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobDataInputs in = Base();
        in.resolutionX = c.xres;
        // Keeps the paper at the same physical width when the horizontal resolution changes: 11904
        // dots at 1440 dpi. The gap is then 63360 - 11904 = 51456.
        in.paperWidth = 5952 * c.xres / 720;
        in.orientation = c.orientation;
        in.flagsB = c.B;
        in.rotated180 = c.rotated;
        in.printOption8 = c.print8;
        in.sourceFlags = kSourceRollFlag;
        // 44 inches in units of 1/360 inch, which is 31680 dots at 720 dpi and 63360 at 1440.
        in.sourceRollWidth = 44 * 360;
        JobDataGeometry g;
        ASSERT_TRUE(ComputeJobDataGeometry(in, &g));
        EXPECT_EQ(g.extent, c.extent);
        ExpectMargins(g.adjustments, c.adj.left, c.adj.top, c.adj.right, c.adj.bottom);
        EXPECT_EQ(g.layoutKind, 2) << "the roll flag adds 0x2";
        EXPECT_EQ(g.positioned, 0);
    }
}

TEST(JobDataGeometry, PositioningFlagSources) {
    // The duplex unit counts when it is of a suitable kind, selected and in state 3. The three
    // rows after the ready one use kind 1, drop the selection or set state 2, and each of them
    // gives 0.
    struct Case {
        const char* name;
        void (*arrange)(JobDataInputs&);
        std::int32_t positioned;
    } cases[] = {
        {"nothing", [](JobDataInputs&) {}, 0},
        {"model capability 0x80", [](JobDataInputs& i) { i.caps0 = 0x80; }, 1},
        {"source flag 0x10000", [](JobDataInputs& i) { i.sourceFlags = 0x10000; }, 1},
        {"duplex unit ready", [](JobDataInputs& i) { i.duplexKind = 3; i.duplexSelected = true; i.duplexUnitState = 3; }, 1},
        {"duplex kind 1", [](JobDataInputs& i) { i.duplexKind = 1; i.duplexSelected = true; i.duplexUnitState = 3; }, 0},
        {"duplex not selected", [](JobDataInputs& i) { i.duplexKind = 2; i.duplexUnitState = 3; }, 0},
        {"duplex unit state 2", [](JobDataInputs& i) { i.duplexKind = 2; i.duplexSelected = true; i.duplexUnitState = 2; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JobDataInputs in = Base();
        c.arrange(in);
        JobDataGeometry g;
        ASSERT_TRUE(ComputeJobDataGeometry(in, &g));
        EXPECT_EQ(g.positioned, c.positioned);
    }
}

TEST(JobDataGeometry, MissingResolutionLeavesTheRecord) {
    // Clears one resolution at a time, horizontal first, because either one alone must stop the
    // calculation.
    for (int axis = 0; axis < 2; ++axis) {
        JobDataInputs in = Base();
        (axis ? in.resolutionY : in.resolutionX) = 0;
        // With both resolutions present this option gives case A and an extent of 5736, so the
        // false result comes from the missing one.
        in.layoutOption = 0x8;
        JobDataGeometry g;
        // A marker value: finding it unchanged shows that a refused call does not write the
        // extent.
        g.extent = 77;
        EXPECT_FALSE(ComputeJobDataGeometry(in, &g));
        EXPECT_EQ(g.extent, 77);
    }
}

TEST(UiDataMargins, TopAndBottomOnlyForLayoutOptionsOneAndEight) {
    // Bits 0x1 and 0x8 are both needed, and either 0x100 or W 0x2 sets the margins back to zero.
    // The 30 and 50 are paperMargin's own numbers, not turned into dots as in case A, where they
    // become 60 and 100.
    struct Case {
        std::uint32_t F, W;
        std::int32_t top, bottom;
    } cases[] = {{0x9, 0, 30, 50}, {0x9, 0x2, 0, 0}, {0x109, 0, 0, 0}, {0x1, 0, 0, 0}, {0x8, 0, 0, 0}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.F << " " << c.W);
        JobDataInputs in = Base();
        in.layoutOption = c.F;
        in.layoutOption2 = c.W;
        ExpectMargins(ComputeUiDataMargins(in), 0, c.top, 0, c.bottom);
    }
}

}  // namespace
}  // namespace kv::jobblocks

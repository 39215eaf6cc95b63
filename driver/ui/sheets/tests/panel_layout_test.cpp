// The current-settings window's layout picture: poster tiles, page cells, cells narrowed to the
// document page, the folded corner, the sample bitmaps and their order on the sheet.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "driver/ui/sheets/PanelLayout.h"

namespace kv::driverui {
namespace {

// Checks the arithmetic of the layout picture with hand-computed pixel rectangles, without
// drawing. The tests follow the picture from the outside in: a sheet is split into poster tiles or
// page cells, a cell is narrowed to the document page's shape, and sample bitmaps are put in order
// on the sheet. Later tests cover the binding side and the folded corner that depends on it, then
// the orientation icon, the gloss text and the stamp's place. Rectangles are left, top, right,
// bottom, with y growing downwards.
TEST(PanelLayout, PosterTilesCoverTheSheetWithGapsOfTwo) {
    const PanelRect sheet{10, 20, 110, 160};  // 100 x 140
    struct Case { int layout; bool sideBySide; std::size_t tiles; int columns; };
    // Layouts -1 to -3 give 2 x 2, 3 x 3 and 4 x 4 tiles. Layout -4 gives two, and the flag
    // decides whether they lie side by side or one above the other.
    const Case cases[] = {{-1, false, 4, 2}, {-2, false, 9, 3}, {-3, false, 16, 4}, {-4, true, 2, 2}, {-4, false, 2, 1}};
    for (const Case& c : cases) {
        const auto tiles = PosterTiles(sheet, c.layout, c.sideBySide);
        // Stops before front, back and the indexing below could read past a shorter list.
        ASSERT_EQ(tiles.size(), c.tiles) << c.layout;
        const int rows = static_cast<int>(c.tiles) / c.columns;
        EXPECT_EQ(tiles.front().left, sheet.left);
        EXPECT_EQ(tiles.front().top, sheet.top);
        // The tiles' extent is kept in hundredths of a pixel: the last ends within a pixel of the edge.
        EXPECT_LE(sheet.right - tiles.back().right, 1) << c.layout;
        EXPECT_GE(sheet.right - tiles.back().right, 0) << c.layout;
        EXPECT_LE(sheet.bottom - tiles.back().bottom, 1) << c.layout;
        EXPECT_GE(sheet.bottom - tiles.back().bottom, 0) << c.layout;
        // Tiles are stored row by row, so the left neighbour of a tile is the element before it.
        for (int r = 0; r < rows; ++r)
            for (int k = 1; k < c.columns; ++k)
                EXPECT_EQ(tiles[r * c.columns + k].left - tiles[r * c.columns + k - 1].right, 2) << c.layout << " row " << r;
        for (int r = 1; r < rows; ++r) EXPECT_EQ(tiles[r * c.columns].top - tiles[(r - 1) * c.columns].bottom, 2) << c.layout;
    }
    // 3 x 3 over 100 pixels: (100 - 4) x 100 / 3 = 3200 hundredths per tile.
    const auto nine = PosterTiles(sheet, -2, false);
    EXPECT_TRUE((nine[0] == PanelRect{10, 20, 42, nine[0].bottom}));
    // The second tile starts at 42 + 2 = 44 and ends 32 pixels on.
    EXPECT_TRUE((nine[1] == PanelRect{44, 20, 76, nine[1].bottom}));
    // Layouts that are not posters give no tiles.
    EXPECT_TRUE(PosterTiles(sheet, 1, false).empty());
    EXPECT_TRUE(PosterTiles(sheet, 2, false).empty());
}

TEST(PanelLayout, PageCellsSplitTheLongerSide) {
    struct Case { PanelRect printable; int pages; std::vector<PanelRect> cells; };
    // Two pages divide the longer side, four divide both. Each cell is then drawn in by one pixel
    // all round: halving 100 gives 0 to 50 and 50 to 100, which become 1 to 49 and 51 to 99. Four
    // cells run row by row.
    const Case cases[] = {
        {{0, 0, 100, 60}, 2, {{1, 1, 49, 59}, {51, 1, 99, 59}}},
        {{0, 0, 60, 100}, 2, {{1, 1, 59, 49}, {1, 51, 59, 99}}},
        {{0, 0, 100, 80}, 4, {{1, 1, 49, 39}, {51, 1, 99, 39}, {1, 41, 49, 79}, {51, 41, 99, 79}}},
        {{5, 5, 50, 70}, 1, {{6, 6, 49, 69}}},
    };
    for (const Case& c : cases) {
        const auto cells = PageCells(c.printable, c.pages);
        ASSERT_EQ(cells.size(), c.cells.size()) << c.pages;
        for (std::size_t i = 0; i < cells.size(); ++i) EXPECT_TRUE(cells[i] == c.cells[i]) << c.pages << " cell " << i;
    }
}

TEST(PanelLayout, CellsTakeTheDocumentPagesShape) {
    struct Case { PanelRect cell; long long w, h; PanelRect expected; };
    // The height fits whole, so the width is 100 x 2100 / 2970 = 70.7, cut to 70, and (100 - 70) /
    // 2 = 15 is left on both sides. A zero page width has no shape to follow and leaves the cell
    // as it is.
    const Case cases[] = {
        {{0, 0, 100, 100}, 2100, 2970, {15, 0, 85, 100}},  // A4 upright in a square: 70 wide, centred
        {{0, 0, 100, 100}, 2970, 2100, {0, 15, 100, 85}},
        {{0, 0, 80, 40}, 0, 100, {0, 0, 80, 40}},           // no page: the cell
    };
    for (const Case& c : cases) EXPECT_TRUE(FitToPage(c.cell, c.w, c.h) == c.expected) << c.w << "x" << c.h;
    // The cut is a tenth of the longer side, whichever that is.
    EXPECT_EQ(FoldedCornerCut({0, 0, 70, 100}), 10);
    EXPECT_EQ(FoldedCornerCut({0, 0, 120, 30}), 12);
}

TEST(PanelLayout, SampleBitmapsAndTheirOrder) {
    EXPECT_EQ(SampleBitmap(2, false, 0), 2654);
    EXPECT_EQ(SampleBitmap(1, false, 0), 2655);
    EXPECT_EQ(SampleBitmap(1, true, 0), 2660);
    EXPECT_EQ(SampleBitmap(2, true, 3), 2663);
    // An index with no bitmap gives 0 instead of an id.
    EXPECT_EQ(SampleBitmap(1, false, 4), 0);
    const std::vector<int> four = {1, 2, 3, 4}, two = {1, 2};
    struct Case { std::vector<int> pages; int order; bool flip; std::vector<int> expected; };
    // Read as slots row by row, order 1 swaps each row, order 2 runs down the columns and order 3
    // does so from the right column. With four pages the flip exchanges the two slots of each row,
    // turning {3, 1, 4, 2} into {1, 3, 2, 4}. Two pages in order 2 keep their order even when
    // flipped, and a single page has nothing to exchange.
    const Case cases[] = {
        {four, 0, false, {1, 2, 3, 4}}, {four, 1, false, {2, 1, 4, 3}}, {four, 2, false, {1, 3, 2, 4}},
        {four, 3, false, {3, 1, 4, 2}}, {two, 1, false, {2, 1}},        {two, 2, false, {1, 2}},
        {four, 0, true, {2, 1, 4, 3}},  {four, 1, true, {1, 2, 3, 4}},  {four, 3, true, {1, 3, 2, 4}},
        {two, 0, true, {2, 1}},         {two, 2, true, {1, 2}},         {{7}, 1, true, {7}},
    };
    for (const Case& c : cases) EXPECT_EQ(PageBitmapOrder(c.pages, c.order, c.flip), c.expected) << c.order << (c.flip ? " flipped" : "");
}

TEST(PanelLayout, TheBindingSideFollowsTheEnginesMarginRule) {
    struct Case { bool portrait, twoUpTall; int edge, side; };
    // Portrait alone and landscape with two tall pages share one table, in which edge 1 gives side
    // 2 and edge 2 gives side 1. Where both or neither of the flags hold, edge 0 gives side 1 and
    // edge 1 side 3. The edge value 7, which neither table knows, falls back to side 0.
    const Case cases[] = {
        {true, false, 0, 0}, {true, false, 1, 2}, {true, false, 2, 1}, {true, false, 7, 0},    // portrait alone
        {false, true, 1, 2}, {false, true, 2, 1},                                              // landscape, two up, tall
        {false, false, 0, 1}, {false, false, 1, 3}, {false, false, 2, 2}, {false, false, 7, 0}, // landscape
        {true, true, 0, 1}, {true, true, 1, 3},                                                 // portrait, two up, tall
    };
    for (const Case& c : cases)
        EXPECT_EQ(BindingSide(c.portrait, c.twoUpTall, c.edge), c.side) << c.portrait << c.twoUpTall << " edge " << c.edge;
}

TEST(PanelLayout, ATwoSidedPageTurnsTheCornerAwayFromItsBinding) {
    const PanelRect page{10, 20, 110, 160};  // 100 x 140: the cut is 14
    struct Case {
        int side, corner;
        std::array<PanelPoint, 6> outline;
        std::array<PanelPoint, 3> flap;
    };
    // Corner 1 is the top right, 2 the bottom right and 3 the bottom left; sides 0 and 1 share
    // corner 2. The outline has five corners and repeats its first point to close the line. The
    // flap joins the two ends of the cut with the point inside the page, for corner 2 at (110 -
    // 14, 160 - 14) = (96, 146).
    const Case cases[] = {
        {0, 2, {{{10, 20}, {110, 20}, {110, 146}, {96, 160}, {10, 160}, {10, 20}}}, {{{110, 146}, {96, 160}, {96, 146}}}},
        {1, 2, {{{10, 20}, {110, 20}, {110, 146}, {96, 160}, {10, 160}, {10, 20}}}, {{{110, 146}, {96, 160}, {96, 146}}}},
        {2, 3, {{{10, 20}, {110, 20}, {110, 160}, {24, 160}, {10, 146}, {10, 20}}}, {{{24, 160}, {10, 146}, {24, 146}}}},
        {3, 1, {{{10, 20}, {96, 20}, {110, 34}, {110, 160}, {10, 160}, {10, 20}}}, {{{96, 20}, {110, 34}, {96, 34}}}},
    };
    for (const Case& c : cases) {
        const FoldedPage f = FoldPage(page, c.side);
        EXPECT_EQ(f.corner, c.corner) << c.side;
        for (std::size_t i = 0; i < 6; ++i)
            EXPECT_TRUE(f.outline[i] == c.outline[i]) << "side " << c.side << " point " << i << ": " << f.outline[i].x << "," << f.outline[i].y;
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_TRUE(f.flap[i] == c.flap[i]) << "side " << c.side << " flap " << i << ": " << f.flap[i].x << "," << f.flap[i].y;
    }
    // A wide page cuts by a tenth of its width.
    EXPECT_EQ(FoldPage(PanelRect{0, 0, 200, 50}, 0).flap[2], (PanelPoint{180, 30}));
}

TEST(PanelLayout, TheOrientationIconFollowsShapeSourceAndModel) {
    struct Case {
        const char* what;
        OrientationIconQuery q;
        int bitmap, overlay;
    };
    // Starts from a default query and changes just the members a case names, so each row shows
    // what sets it apart from plain portrait.
    auto with = [](auto change) {
        OrientationIconQuery q;
        change(q);
        return q;
    };
    // The overlay is the bitmap's id plus an offset for the turn: 1 for plain portrait, 6 with
    // flag 2048, 11 for landscape and 16 for rotated landscape. Flag 2048 and the rotation
    // together cancel out to 1. The bitmap follows the paper's shape unless a source rule applies
    // first. Flag 2 goes before flag 4 and flag 128 before the roll; the sheet source gives way to
    // the shape once duplex is on.
    const Case cases[] = {
        {"plain portrait", with([](auto&) {}), 3100, 3101},
        {"plain landscape", with([](auto& q) { q.orientation = 2; }), 3100, 3111},
        {"flag 2048 without rotation", with([](auto& q) { q.flag2048 = true; }), 3100, 3106},
        {"rotated landscape", with([](auto& q) { q.orientation = 2, q.rotate180 = true; }), 3100, 3116},
        {"both flags", with([](auto& q) { q.flag2048 = q.rotate180 = true; }), 3100, 3101},
        {"shape 1", with([](auto& q) { q.paperShape = 1; }), 3150, 3151},
        {"shape 2 narrow", with([](auto& q) { q.paperShape = 2, q.narrowerThanLong = true; }), 3200, 3201},
        {"shape 4 wide", with([](auto& q) { q.paperShape = 4; }), 3250, 3251},
        {"shape 3", with([](auto& q) { q.paperShape = 3; }), 3300, 3301},
        {"shape 5", with([](auto& q) { q.paperShape = 5; }), 3350, 3351},
        {"sheet source one-sided",
         with([](auto& q) { q.modelSheetSource = q.source2Flag64 = q.mediaFlag800000 = q.paperFlag4096 = true; }), 3500, 3501},
        {"sheet source two-sided",
         with([](auto& q) { q.modelSheetSource = q.source2Flag64 = q.mediaFlag800000 = q.paperFlag4096 = q.duplexOn = true; }), 3100, 3101},
        {"variant by the engine's test", with([](auto& q) { q.modelVariants = q.source2Flag64 = q.variantTest = true; }), 3500, 3501},
        {"variant test fails", with([](auto& q) { q.modelVariants = q.source2Flag64 = true; }), 3100, 3101},
        {"variant by flag 8192", with([](auto& q) { q.modelVariants = q.sourceFlag8192 = true, q.paperShape = 1; }), 3550, 3551},
        {"variant model ignores flag 4", with([](auto& q) { q.modelVariants = q.sourceFlag4 = true; }), 3100, 3101},
        {"flag 4", with([](auto& q) { q.sourceFlag4 = true; }), 3450, 3451},
        {"flag 4 shape 3 word D", with([](auto& q) { q.sourceFlag4 = q.modelWordD1 = true, q.paperShape = 3; }), 4070, 4071},
        {"flag 128", with([](auto& q) { q.sourceFlag128 = q.sourceRoll = true; }), 4050, 4051},
        {"roll", with([](auto& q) { q.sourceRoll = true, q.orientation = 2; }), 3400, 3411},
        {"flag 2 wins, no overlay", with([](auto& q) { q.sourceFlag2 = q.sourceFlag4 = true; }), 4000, 0},
    };
    for (const Case& c : cases) {
        const OrientationIcon icon = ChooseOrientationIcon(c.q);
        EXPECT_EQ(icon.bitmap, c.bitmap) << c.what;
        EXPECT_EQ(icon.overlay, c.overlay) << c.what;
    }
}

TEST(PanelLayout, TheGlossOptionTextNeedsTheMediasChoice) {
    struct Case { std::uint32_t choices, flags; int text; };
    // A flag counts when the media offers the matching choice: 512 with choice 1, 1024 with 2,
    // 2048 with 4. If several match, the highest flag wins, so choices 7 with all three flags give
    // 5203. Without a match the text is 5201.
    const Case cases[] = {
        {0, 512 | 1024 | 2048, 5201},  // the media offers no gloss option: "Off" whatever is set
        {1, 0, 5201}, {1, 512, 5200},
        {2, 512, 5201},                // flag 512 without choice 1
        {2, 1024, 5202}, {3, 512 | 1024, 5202},
        {4, 2048, 5203}, {7, 512 | 1024 | 2048, 5203}, {4, 1024, 5201}, {8, 2048, 5201},
    };
    for (const Case& c : cases) EXPECT_EQ(GlossOptionTextId(c.choices, c.flags), c.text) << c.choices << "/" << c.flags;
}

TEST(PanelLayout, TheStampMarkIsPlacedInHundredthsOfAPercentOfThePage) {
    struct Case { const char* what; PanelRect page; std::int32_t place[4]; PanelRect expected; };
    // Places count in ten-thousandths of the page's size and are added to its corner: 10 + 100 x
    // 2500 / 10000 = 35. The results agree with adding a half and cutting towards zero: 4.95
    // becomes 5, while -5 becomes -4.5 and then -4, which is why the place beyond the page starts
    // at -4.
    const Case cases[] = {
        {"the whole page", {10, 20, 110, 220}, {0, 0, 10000, 10000}, {10, 20, 110, 220}},
        {"the middle half", {10, 20, 110, 220}, {2500, 2500, 7500, 7500}, {35, 70, 85, 170}},
        {"rounded to the nearest pixel", {0, 0, 33, 33}, {1500, 4500, 8500, 5500}, {5, 15, 28, 18}},
        {"an empty page", {5, 5, 5, 5}, {2500, 2500, 7500, 7500}, {5, 5, 5, 5}},
        // A place beyond the page (a centred stamp wider than it) stays outside; the drawing clips.
        {"beyond the page", {0, 0, 100, 100}, {-500, 0, 10500, 10000}, {-4, 0, 105, 100}},
    };
    for (const Case& c : cases) EXPECT_EQ(StampRect(c.page, c.place), c.expected) << c.what;
}

}  // namespace
}  // namespace kv::driverui

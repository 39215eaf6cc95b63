// The current-settings window's layout picture, plain C++: the poster tiles of a sheet, the page
// cells of pages per sheet, a cell narrowed to the document page's shape, the folded corner's cut,
// the sample bitmap of each page and their order on the sheet.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace kv::driverui {

struct PanelRect {
    int left = 0, top = 0, right = 0, bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool operator==(const PanelRect& o) const { return left == o.left && top == o.top && right == o.right && bottom == o.bottom; }
};

// The stamp mark's rectangle in a page: its place (left, top, right, bottom) given in hundredths
// of a percent of the page (0 to 10000), each taken as width or height * place / 100, then
// + 50 / 100.
PanelRect StampRect(const PanelRect& page, const std::int32_t place[4]);

// The tiles of a poster layout (-1, -2, -3: 2 x 2, 3 x 3, 4 x 4; -4: two tiles, side by side or
// one above the other), in rows, 2 pixels between neighbours, together the sheet to within a
// pixel (the tiles' extent is kept in hundredths of a pixel); none for another layout.
std::vector<PanelRect> PosterTiles(const PanelRect& sheet, int layout, bool sideBySide);

// The page cells of a printable area: two pages halve it across its longer side, four quarter it
// at its middle lines, anything else is one cell; every cell inset by 1 pixel.
std::vector<PanelRect> PageCells(const PanelRect& printable, int pagesPerSheet);

// The cell narrowed, centred, to a page of width x height (any units); the cell itself for an
// empty page.
PanelRect FitToPage(const PanelRect& cell, long long width, long long height);

// The folded corner's cut: the larger of a tenth of the page's width and of its height.
int FoldedCornerCut(const PanelRect& page);

// The side of a page its binding lies on (0 left, 1 top, 2 right, 3 bottom), as the engine
// places the binding margin: when portrait differs from "two pages per sheet on a tall printable
// area", edge 1 is the right, edge 2 the top, other edges the left; otherwise edge 0 is the top,
// 1 the bottom, 2 the right, other edges the left.
int BindingSide(bool portrait, bool twoUpOnTallArea, int bindingEdge);

// A two-sided page's folded corner: the corner (0 top left, 1 top right, 2 bottom right, 3
// bottom left) is the lower one away from the binding (the upper one for a binding at the
// bottom); the outline is the page with that corner cut by FoldedCornerCut, six points clockwise
// from the top left (the cut's two ends stand for the corner, the outline's last point repeats
// its first); the flap is the folded-over triangle: the cut's two ends and the corner moved in.
struct PanelPoint {
    int x = 0, y = 0;
    bool operator==(const PanelPoint& o) const { return x == o.x && y == o.y; }
};
struct FoldedPage {
    int corner = 0;
    std::array<PanelPoint, 6> outline{};
    std::array<PanelPoint, 3> flap{};
};
int FoldedCorner(int bindingSide);
FoldedPage FoldPage(const PanelRect& page, int bindingSide);

// The orientation icon of the summary and its overlay, from the paper's shape, the selected
// source's flags and the model's, in this order: a double-sided-sheet source (model capability
// word B 0x40000, source flag 64 of word 2, its media 0x800000, its paper 4096) gives 3500 while
// printing one-sided; on models with word E 64 the icon's "+ 400" variant (source flag 64 with
// the engine's variant test, or a source without it but with flag 8192); on other models a
// source with flag 4 (4070 for shape 3 with word D 1, else 3450), else flag 128 (4050), else a
// roll source (3400); a source with flag 2 gives 4000 whatever came before, without overlay.
// The overlay is the icon's family id ending in 1, + 10 x orientation - 10, or - 5 instead of
// - 10 when the settings' flag 2048 at byte 456 differs from rotate-by-180.
struct OrientationIconQuery {
    int paperShape = 0;          // 1 to 5; others the plain shape
    bool narrowerThanLong = false;
    bool modelSheetSource = false, modelVariants = false, modelWordD1 = false;  // word B 0x40000, E 64, D 1
    bool source2Flag64 = false, sourceFlag8192 = false, sourceFlag4 = false, sourceFlag128 = false, sourceRoll = false,
         sourceFlag2 = false;
    bool mediaFlag800000 = false, paperFlag4096 = false, duplexOn = false, variantTest = false;
    int orientation = 1;
    bool flag2048 = false, rotate180 = false;
};
struct OrientationIcon {
    int bitmap = 0;
    int overlay = 0;  // 0: none
};
OrientationIcon ChooseOrientationIcon(const OrientationIconQuery& q);

// The gloss option's text of the summary: 5201 "Off" by default; with choice bit 1 of the media
// record, setting flag 512 gives 5200 "On" (else 5201); with choice 2 and flag 1024, 5202
// "On(Auto)"; with choice 4 and flag 2048, 5203 "On(Full Page)".
int GlossOptionTextId(std::uint32_t choiceBits, std::uint32_t settingFlags);

// The sample bitmap of page i (0 to 3) by the DEVMODE colour field and orientation.
int SampleBitmap(int dmColor, bool landscape, int page);
// The bitmaps of the sheet's pages in their places: the pages' own bitmaps re-ordered by the
// N-up page order (0 to 3) and, with more than one page, flip horizontal.
std::vector<int> PageBitmapOrder(const std::vector<int>& bitmaps, int order, bool flip);

}  // namespace kv::driverui

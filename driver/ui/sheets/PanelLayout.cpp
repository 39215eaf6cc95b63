/*
 * Computes the rectangles, outlines and resource numbers from which a page picture is put
 * together, in whole pixels with y growing downwards. The functions keep no state and draw
 * nothing; each result depends on the arguments alone. Poster sheets are split with gaps, shared
 * sheets are cut into inset cells, and pages are fitted into a cell by their proportions. The
 * binding side chooses the folded corner, from which the page outline and its flap follow. The
 * remaining functions choose icon, text and bitmap numbers and put page bitmaps in order.
 */
#include "driver/ui/sheets/PanelLayout.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

namespace kv::driverui {

namespace {

// n tiles from start over total pixels, 2 pixels between neighbours: the tile extent in
// hundredths of a pixel is (total - 2 (n - 1)) x 100 / n.
std::vector<std::pair<int, int>> Split(int start, int total, int n) {
    // Each edge is computed from the start, not from the previous tile, so rounding does not add
    // up: 100 pixels in 3 tiles give an extent of 3200 and spans 0-32, 34-66 and 68-100.
    std::vector<std::pair<int, int>> spans;
    // An area smaller than its gaps gives tiles of zero extent instead of negative ones. n must
    // not be 0.
    const long long extent = std::max<long long>(0, static_cast<long long>(total - 2 * (n - 1))) * 100 / n;
    for (int k = 0; k < n; ++k)
        spans.emplace_back(start + 2 * k + static_cast<int>(extent * k / 100), start + 2 * k + static_cast<int>(extent * (k + 1) / 100));
    return spans;
}

// Cells that share an edge end up 2 pixels apart.
PanelRect Inset(PanelRect r) {
    r.left += 1;
    r.top += 1;
    r.right -= 1;
    r.bottom -= 1;
    return r;
}

}  // namespace

// A place value of 10000 is the full extent, and results round to the nearest pixel: 2550 of 200
// pixels is 5100 hundredths, so 51.
PanelRect StampRect(const PanelRect& page, const std::int32_t place[4]) {
    const auto along = [](int extent, std::int32_t hundredths) {
        return static_cast<int>((std::int64_t{extent} * hundredths / 100 + 50) / 100);
    };
    return PanelRect{page.left + along(page.Width(), place[0]), page.top + along(page.Height(), place[1]),
                     page.left + along(page.Width(), place[2]), page.top + along(page.Height(), place[3])};
}

// Tiles run row by row, left to right. A layout that is no poster gives an empty list, and
// sideBySide counts only for layout -4.
std::vector<PanelRect> PosterTiles(const PanelRect& sheet, int layout, bool sideBySide) {
    int columns = 0, rows = 0;
    switch (layout) {
        case -1: columns = rows = 2; break;
        case -2: columns = rows = 3; break;
        case -3: columns = rows = 4; break;
        case -4:
            columns = sideBySide ? 2 : 1;
            rows = sideBySide ? 1 : 2;
            break;
        default: return {};
    }
    const auto across = Split(sheet.left, sheet.Width(), columns);
    const auto down = Split(sheet.top, sheet.Height(), rows);
    std::vector<PanelRect> tiles;
    for (const auto& [top, bottom] : down)
        for (const auto& [left, right] : across) tiles.push_back({left, top, right, bottom});
    return tiles;
}

// Two pages divide the longer side, a square counting as wide. Halving rounds down, so of 101
// pixels the first cell gets 50 and the second 51. Any count other than 2 or 4 gives one cell.
std::vector<PanelRect> PageCells(const PanelRect& p, int pagesPerSheet) {
    std::vector<PanelRect> cells;
    if (pagesPerSheet == 2) {
        if (p.Width() >= p.Height()) {
            const int middle = p.left + p.Width() / 2;
            cells = {{p.left, p.top, middle, p.bottom}, {middle, p.top, p.right, p.bottom}};
        } else {
            const int middle = p.top + p.Height() / 2;
            cells = {{p.left, p.top, p.right, middle}, {p.left, middle, p.right, p.bottom}};
        }
    } else if (pagesPerSheet == 4) {
        const int x = p.left + p.Width() / 2, y = p.top + p.Height() / 2;
        cells = {{p.left, p.top, x, y}, {x, p.top, p.right, y}, {p.left, y, x, p.bottom}, {x, y, p.right, p.bottom}};
    } else {
        cells = {p};
    }
    for (PanelRect& c : cells) c = Inset(c);
    return cells;
}

// Keeps the page's proportions and centres it in the cell. Cross-multiplying compares the shapes
// without division: a 210 x 297 page in a 100 x 100 cell has ratio 707, so it becomes 70 wide and
// starts 15 from the left. Sizes of zero or less return the cell unchanged.
PanelRect FitToPage(const PanelRect& cell, long long width, long long height) {
    if (width <= 0 || height <= 0 || cell.Width() <= 0 || cell.Height() <= 0) return cell;
    PanelRect r = cell;
    // The ratio scaled by 1000, as the picture's other proportions.
    if (static_cast<long long>(cell.Width()) * height > static_cast<long long>(cell.Height()) * width) {
        const long long ratio = width * 1000 / height;
        const int w = static_cast<int>(cell.Height() * ratio / 1000);
        r.left = cell.left + (cell.Width() - w) / 2;
        r.right = r.left + w;
    } else {
        const long long ratio = height * 1000 / width;
        const int h = static_cast<int>(cell.Width() * ratio / 1000);
        r.top = cell.top + (cell.Height() - h) / 2;
        r.bottom = r.top + h;
    }
    return r;
}

int FoldedCornerCut(const PanelRect& page) { return std::max(page.Width() / 10, page.Height() / 10); }

// The results are the codes FoldedCorner reads: 2 right, 3 bottom, the others left or top. The two
// flags cancel each other when both are set. Edge 1, for example, gives 2 when exactly one flag is
// set and 3 otherwise.
int BindingSide(bool portrait, bool twoUpOnTallArea, int bindingEdge) {
    if (portrait != twoUpOnTallArea) return bindingEdge == 1 ? 2 : bindingEdge == 2 ? 1 : 0;
    return bindingEdge == 0 ? 1 : bindingEdge == 1 ? 3 : bindingEdge == 2 ? 2 : 0;
}

int FoldedCorner(int bindingSide) {
    switch (bindingSide) {
        case 2: return 3;  // bound at the right: the lower left corner turns
        case 3: return 1;  // bound at the bottom: the upper right corner turns
        default: return 2; // bound at the left or the top: the lower right corner turns
    }
}

// One corner gives way to the two ends of the cut, so the outline has five points, and a sixth
// repeats the first to close it. The flap is the triangle of the cut's ends and the point where
// the corner lands.
FoldedPage FoldPage(const PanelRect& page, int bindingSide) {
    FoldedPage f;
    f.corner = FoldedCorner(bindingSide);
    const int c = FoldedCornerCut(page);
    // Clockwise from the upper left; FoldedCorner's numbers index this array.
    const PanelPoint corners[4] = {{page.left, page.top}, {page.right, page.top}, {page.right, page.bottom}, {page.left, page.bottom}};
    // The cut's ends: along the edge coming into the corner (clockwise) and along the edge leaving it.
    const int sx = f.corner == 0 || f.corner == 3 ? 1 : -1, sy = f.corner == 0 || f.corner == 1 ? 1 : -1;
    const PanelPoint at = corners[f.corner];
    // The cut's ends must follow the clockwise walk, or the outline would cross itself. On a 100 x
    // 140 page at 0,0 with corner 3 the cut is 14: in is (14,140) and out is (0,126).
    const bool horizontalFirst = f.corner == 1 || f.corner == 3;  // clockwise: top edge into corner 1, bottom into 3
    const PanelPoint alongX{at.x + sx * c, at.y}, alongY{at.x, at.y + sy * c};
    const PanelPoint in = horizontalFirst ? alongX : alongY, out = horizontalFirst ? alongY : alongX;
    std::size_t k = 0;
    for (int i = 0; i < 4; ++i) {
        if (i == f.corner) {
            f.outline[k++] = in;
            f.outline[k++] = out;
        } else {
            f.outline[k++] = corners[i];
        }
    }
    f.outline[5] = f.outline[0];
    f.flap = {in, out, PanelPoint{at.x + sx * c, at.y + sy * c}};
    return f;
}

// The paper shape gives the base number, and the first source rule that applies replaces or shifts
// it.
OrientationIcon ChooseOrientationIcon(const OrientationIconQuery& q) {
    int id = 3100;
    switch (q.paperShape) {
        case 1: id = 3150; break;
        case 2:
        case 4: id = q.narrowerThanLong ? 3200 : 3250; break;
        case 3: id = 3300; break;
        case 5: id = 3350; break;
        default: break;
    }
    if (q.modelSheetSource && q.source2Flag64 && q.mediaFlag800000 && q.paperFlag4096 && !q.duplexOn) {
        id = 3500;
    } else if (q.modelVariants) {
        // Adds to the shape's base, so 3200 becomes 3600. Once modelVariants is set, the source
        // branches below are skipped even when nothing is added.
        if ((q.source2Flag64 && q.variantTest) || (!q.source2Flag64 && q.sourceFlag8192)) id += 400;
    } else if (q.sourceFlag4) {
        id = q.paperShape == 3 && q.modelWordD1 ? 4070 : 3450;
    } else if (q.sourceFlag128) {
        id = 4050;
    } else if (q.sourceRoll) {
        id = 3400;
    }
    // Overrides every choice above and has no second icon, hence the 0.
    if (q.sourceFlag2) return {4000, 0};
    // Each orientation takes ten numbers, and the second five apply when exactly one of the two
    // flags is set: base 3200 with orientation 2 and one flag gives 3200 and 3216.
    const int step = q.flag2048 != q.rotate180 ? 10 * q.orientation - 5 : 10 * q.orientation - 10;
    return {id, id + 1 + step};
}

// The tests run in rising order and the last match wins: choice bits 7 with flags 512 and 2048
// give 5203. With no match the result is 5201.
int GlossOptionTextId(std::uint32_t choiceBits, std::uint32_t settingFlags) {
    int id = 5201;
    if (choiceBits & 1) id = (settingFlags & 512) ? 5200 : 5201;
    if ((choiceBits & 2) && (settingFlags & 1024)) id = 5202;
    if ((choiceBits & 4) && (settingFlags & 2048)) id = 5203;
    return id;
}

// Colour changes only the bitmap of page 0; pages 1 to 3 are the same in both tables. A page
// outside 0..3 gives 0.
int SampleBitmap(int dmColor, bool landscape, int page) {
    static constexpr int kColourField2[2][4] = {{2654, 2656, 2657, 2658}, {2659, 2661, 2662, 2663}};
    static constexpr int kOtherField[2][4] = {{2655, 2656, 2657, 2658}, {2660, 2661, 2662, 2663}};
    if (page < 0 || page > 3) return 0;
    return (dmColor == 2 ? kColourField2 : kOtherField)[landscape ? 1 : 0][page];
}

// Lists of fewer than two bitmaps come back unchanged, and orders 2 and 3 act only on four. Flip
// runs after the order and exchanges the pages within each pair: order 2 turns 1 2 3 4 into 1 3 2
// 4, and flip makes that 3 1 4 2. With order 1, flip restores the original sequence.
std::vector<int> PageBitmapOrder(const std::vector<int>& bitmaps, int order, bool flip) {
    std::vector<int> b = bitmaps;
    const std::size_t n = b.size();
    // Pages are counted from 1 in the rules: page k is b[k - 1].
    auto swap = [&](std::size_t x, std::size_t y) {
        if (x <= n && y <= n) std::swap(b[x - 1], b[y - 1]);
    };
    if (n >= 2) {
        if (order == 1) {
            swap(1, 2);
            if (n == 4) swap(3, 4);
        } else if (order == 2 && n == 4) {
            swap(2, 3);
        } else if (order == 3 && n == 4) {
            b = {bitmaps[2], bitmaps[0], bitmaps[3], bitmaps[1]};
        }
        if (flip) {
            if (order == 0 || order == 1) {
                swap(1, 2);
                if (n == 4) swap(3, 4);
            } else if (n == 4) {
                swap(1, 2);
                swap(3, 4);
            }
        }
    }
    return b;
}

}  // namespace kv::driverui

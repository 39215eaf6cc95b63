/*
 * Works out where a page lies on its sheet and which part of it may be drawn. PlacePage runs once
 * per page and builds up the sheet offset in steps: cell origin, margins, centring, poster, feed
 * and cutter adjustments. It leaves the offset and the source and target rectangles in the page.
 * HitsBand and SetPageArea read these for every band and so need a placed page; the first tests a
 * record's bounds against the band, the second sets the clip area. The tile and cell functions
 * hold the geometry of posters and of several pages per sheet, and their table numbers must agree
 * with the ones the replay passes in.
 */
#include "driver/gd/jobcontrol/Placement.h"

#include "driver/gd/jobcontrol/SheetPasses.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace kv::jobcontrol {

namespace {

constexpr std::uint16_t kLayoutFit = 0x1, kLayoutClip = 0x2, kLayoutGap = 0x4, kLayoutCentre = 0x1000,
                        kLayoutMirror = 0x2000;
// kSettingWholeArea joins two bits, and the tests below are met by either of them.
constexpr std::uint32_t kSettingMarginArea = 0x4, kSettingTileSize = 0x1000, kSettingWholeArea = 0x400000 | 0x2000000;
constexpr std::uint32_t kOutputCutReserve = 0x4000, kOutputCutSide = 0x800000;
constexpr std::uint32_t kStampCutSide = 0x200000;

std::int32_t I(std::uint32_t v) { return static_cast<std::int32_t>(v); }
std::int32_t Abs(std::int32_t v) { return v < 0 ? -v : v; }
// Halves as an unsigned number. For lengths from 0 up this is the ordinary half rounded down, but
// -2 gives 2147483647, so a value that may be negative needs / 2 or Abs first.
std::int32_t UHalf(std::int32_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v) >> 1); }

RecordRect Intersect(const RecordRect& a, const RecordRect& b)
{
    RecordRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    // Rectangles that do not meet give all zeros instead of edges in reverse order, so the result
    // can be stored as a target.
    if (r.Empty()) r = RecordRect{};
    return r;
}

bool Several(const JCJobBlock& b) { return (b.m_wLayoutFlags & kLayoutSeveral) != 0; }
bool Roll(const JCJobBlock& b) { return b.m_wMediaMode == 3; }
bool Landscape(const JCJobBlock& b) { return b.m_wOrientation == 2; }
// Layout kind 2 has a feed direction field of its own, with its own value for "down".
bool GapAlongY(const JCJobBlock& b) { return b.m_wLayoutKind == 2 ? b.m_wFeedDir2 == 3 : b.m_wFeedDir == 1; }

// The feed-direction pair rule of the gap centring: (direction 0, cutter side clear) or (2, set).
bool PairRule(const CJobCon& job)
{
    const bool side = (job.m_dwStampFlags & kStampCutSide) != 0;
    return (job.m_block.m_wFeedDir == 0 && !side) || (job.m_block.m_wFeedDir == 2 && side);
}

// The overlap allowance G and tile margin F of posters.
void Overlap(const CJobCon& job, bool withGuides, std::int32_t* g, std::int32_t* f)
{
    const JCJobBlock& b = job.m_block;
    // The horizontal resolution is used for both axes. The margin F is set only when the overlap
    // is drawn with marks; plain overlap has G alone.
    const std::int32_t res = b.m_wResX;
    *g = *f = 0;
    if ((b.m_dwPosterFlags & kPosterOverlap) && (job.m_dwStampFlags & kStampPosterMarks)) {
        *g = To360(142, res);
        *f = To360(196, res);
    } else if (b.m_dwPosterFlags & kPosterOverlap) {
        *g = To360(100, res);
    }
    // Guides widen G even where there is no overlap. JcTileOrigin asks for this, the poster
    // centring in PlacePage does not.
    if (withGuides && (b.m_dwPosterFlags & kPosterGuides)) *g += To360(6, res);
}

// The given tile size in device pixels, turned with the sheet.
JcPoint GivenTile(const JCJobBlock& b)
{
    // A turned sheet swaps width and height, and each takes the resolution of the axis it ends up
    // on.
    if (Landscape(b)) return {To360(b.m_nTileHeight360, b.m_wResY), To360(b.m_nTileWidth360, b.m_wResX)};
    return {To360(b.m_nTileWidth360, b.m_wResX), To360(b.m_nTileHeight360, b.m_wResY)};
}

// Tiles along one side of a square poster: 4 gives 2, 9 gives 3 and 16 gives 4. Posters of two
// tiles are dealt with by the callers before they come here.
std::uint32_t TileSide(std::uint32_t tiles)
{
    return tiles >= 16 ? 4 : tiles >= 9 ? 3 : 2;
}

// Half of what remains of a length after a margin on both sides, the page and the gap. A length of
// 1000 with margin 20, size 800 and gap 40 gives 60; a page too large gives a negative value.
std::int32_t V(std::int32_t len, std::int32_t margin, std::int32_t size, std::int32_t gap)
{
    return (len - 2 * margin - size - gap) / 2;
}

// The gap goes to one axis only, the feed axis, and the other stays 0. `anyKind2` lets layout kind
// 2 have its gap without the fit and clip conditions.
void Gaps(const CJobCon& job, bool anyKind2, std::int32_t* gx, std::int32_t* gy)
{
    const JCJobBlock& b = job.m_block;
    *gx = *gy = 0;
    const bool fitNoClip = (b.m_wLayoutFlags & kLayoutFit) && !(b.m_wLayoutFlags & kLayoutClip);
    if ((b.m_wLayoutFlags & kLayoutGap) && ((anyKind2 && b.m_wLayoutKind == 2) || fitNoClip))
        (GapAlongY(b) ? *gy : *gx) = b.m_wPageGap;
}

// Moves a page within its half of the sheet so that it is centred there, yet stays a minimum
// distance away from the middle and from the outer edge. Along the other axis it is simply
// centred. `offset` already holds the cell origin and the margins in `out`.
void CentreTwoUp(const CJobCon& job, const CJobPage& page, JcPoint* offset, JcPoint out, std::uint32_t cell,
                 std::uint32_t table, std::int32_t W, std::int32_t H)
{
    const JCJobBlock& b = job.m_block;
    const std::int32_t h = To360(42, b.m_wResY) / 2, m = To360(42, b.m_wResX) / 2;
    const RecordRect& r = page.m_rcSource;
    const bool kind2 = b.m_wLayoutKind == 2;
    std::int32_t gx, gy;
    Gaps(job, true, &gx, &gy);
    const bool pair = PairRule(job);
    const bool sideBySide = static_cast<std::uint32_t>(H) < static_cast<std::uint32_t>(W) || (W == H && Landscape(b));
    if (sideBySide) {
        const std::int32_t A = out.x, w = out.y;
        // B is the room left in one half. With W = 2000, A = 20, a page 800 wide and a gap of 40,
        // B = 1000 - 40 - 800 = 160. C takes off half the gap and gives 70; layout kind 2 takes
        // off the whole gap and gives 60.
        const std::int32_t B = W / 2 - 2 * A - r.right;
        const std::int32_t C = (B - gx / 2) / 2;
        const std::int32_t D = kind2 ? (B - gx) / 2 : C;
        // The distance that would remain between the centred page and the gap. With the numbers
        // above, 1000 - 20 - 70 - 20 - 800 = 90.
        const std::int32_t bb = UHalf(W) + (kind2 ? -((B - gx) / 2) - gx : -(gx / 2) - C) - A - r.right;
        // The cell at the left of the sheet, which is cell 0 in table 4 and cell 1 in table 5, as
        // JcCellOrigin places them.
        const bool first = (table == 4 && cell == 0) || (table == 5 && cell == 1);
        if (kind2) {
            // A page larger than its half is left where it is.
            if (D >= 0) offset->x += D;
        } else if (first) {
            // When the distance is too small the page moves less, so that exactly m remains. For
            // bb = 90, D = 70 and m = 100 the move is 60 and the distance grows from 90 to 100.
            if (bb >= m) offset->x += D;
            else if (D >= 0 || !pair) offset->x += bb + D - m;
        } else if (A + D < m) {
            // The right cell keeps its minimum at its left edge instead: m - A brings margin and
            // move together to m. An oversized page under the pair rule moves by twice its
            // overflow.
            offset->x += (D < 0 && pair) ? 2 * Abs(D) : m - A;
        } else {
            offset->x += D;
        }
        offset->y += V(H, w, r.bottom, gy);
    } else {
        const std::int32_t A = out.x, w = out.y;
        // The same sums along the feed, with the halves one above the other. Cell 0 is the upper
        // one here whatever the table, and `downNoSide` takes the part of the pair rule.
        const std::int32_t B = H / 2 - 2 * w - r.bottom;
        const std::int32_t C = (B - gy / 2) / 2;
        const std::int32_t D = kind2 ? (B - gy) / 2 : C;
        const std::int32_t bb = UHalf(H) - gy / 2 - w - r.bottom - C;
        const bool downNoSide = b.m_wFeedDir == 1 && !(job.m_dwStampFlags & kStampCutSide);
        if (kind2) {
            if (D >= 0) offset->y += D;
        } else if (cell == 0) {
            if (bb >= h) offset->y += D;
            else if (!(D < 0 && downNoSide)) offset->y += bb + D - h;
        } else if (w + D >= h) {
            offset->y += D;
        } else {
            offset->y += (D < 0 && downNoSide) ? 2 * Abs(D) : h - w;
        }
        offset->x += V(W, A, r.right, gx);
    }
}

void CentreFourUp(const CJobCon& job, const CJobPage& page, JcPoint* offset, JcPoint out, std::uint32_t cell,
                  std::uint32_t table, std::int32_t W, std::int32_t H)
{
    const JCJobBlock& b = job.m_block;
    // Here h belongs to the horizontal axis and m to the vertical one, the reverse of CentreTwoUp.
    const std::int32_t h = To360(42, b.m_wResX) / 2, m = To360(42, b.m_wResY) / 2;
    const RecordRect& r = page.m_rcSource;
    std::int32_t gx, gy;
    Gaps(job, false, &gx, &gy);
    const bool pair = PairRule(job);
    const bool downNoSide = b.m_wFeedDir == 1 && !(job.m_dwStampFlags & kStampCutSide);
    // v is the centring move and a the distance to the gap before any move. For W = 2000, gap 40,
    // margin 20 and a page 800 wide, v = 70 and a = 160, so a - v = 90 remains after centring.
    const std::int32_t v = (W / 2 - gx / 2 - 2 * out.x - r.right) / 2;
    const std::int32_t a = UHalf(W) - gx / 2 - r.right - out.x;
    // Lists the cells of the left column for each table, and `top` below those of the upper row.
    // Both must follow the tables in JcCellOrigin, or pages would keep their distance from the
    // wrong edge.
    const bool left = (table == 0 && (cell == 0 || cell == 2)) || (table == 1 && (cell == 1 || cell == 3)) ||
                      (table == 2 && (cell == 0 || cell == 1)) || (table == 3 && (cell == 2 || cell == 3));
    if (left) {
        // The minimum is kept towards the middle here, and in the right column towards the cell's
        // left edge.
        if (a - v >= h) offset->x += v;
        else if (v >= 0 || !pair) offset->x += a - h;
    } else if (out.x + v < h) {
        offset->x += (v < 0 && pair) ? 2 * Abs(v) : h - out.x;
    } else {
        offset->x += v;
    }
    const std::int32_t B = (H / 2 - gy / 2 - 2 * out.y - r.bottom) / 2;
    const std::int32_t bb = UHalf(H) - gy / 2 - r.bottom - out.y;
    const bool top = ((table == 0 || table == 1) && (cell == 0 || cell == 1)) ||
                     ((table == 2 || table == 3) && (cell == 0 || cell == 2));
    if (top) {
        if (bb - B >= m) offset->y += B;
        else if (!(B < 0 && downNoSide)) offset->y += bb - m;
    } else if (out.y + B < m) {
        offset->y += (B >= 0 || !downNoSide) ? m - out.y : 2 * Abs(B);
    } else {
        offset->y += B;
    }
}

}  // namespace

JcPoint JcTileOrigin(const CJobCon& job, std::uint32_t d)
{
    if (!(job.m_words.m_dwRunFlags & kRunPoster)) return {};
    const JCJobBlock& b = job.m_block;
    std::int32_t g, f;
    Overlap(job, true, &g, &f);
    JcPoint step;
    // A given tile size is the step as it stands; otherwise the step is the print area less margin
    // and overlap, so that neighbouring tiles share a strip.
    if (b.m_dwSettingFlags & kSettingTileSize) step = GivenTile(b);
    else step = {I(b.m_nPrintWidth) - f - g, I(b.m_nPrintHeight) - f - g};
    // Two tiles lie one above the other when the print area is wider than high, and side by side
    // otherwise.
    if (job.m_nPosterTiles == 2) {
        const std::int32_t i = static_cast<std::int32_t>(d % 2);
        if (b.m_nPrintHeight < b.m_nPrintWidth) return {0, i * step.y};
        return {i * step.x, 0};
    }
    const std::uint32_t k = TileSide(job.m_nPosterTiles);
    // Tiles are numbered along the rows. With nine tiles, tile 5 lies in column 2 and row 1, at
    // twice the horizontal step and once the vertical one.
    return {step.x * static_cast<std::int32_t>(d % k), step.y * static_cast<std::int32_t>(d / k)};
}

// True in the first column, where the left edge of the page may lie inside the tile. HitsBand adds
// the page offset to the left edge of the target only there.
bool JcTileAppliesX(const CJobCon& job, std::uint32_t d)
{
    if (!(job.m_words.m_dwRunFlags & kRunPoster)) return true;
    if (job.m_nPosterTiles == 2) return d % 2 == 0;
    return d % TileSide(job.m_nPosterTiles) == 0;
}

bool JcTileAppliesY(const CJobCon& job, std::uint32_t d)
{
    if (!(job.m_words.m_dwRunFlags & kRunPoster)) return true;
    if (job.m_nPosterTiles == 2) return d < 2;
    return d / TileSide(job.m_nPosterTiles) == 0;
}

JcPoint JcCellOrigin(const CJobCon& job, std::uint32_t cell, std::uint32_t table, std::uint32_t halfW, std::uint32_t halfH)
{
    const JCJobBlock& b = job.m_block;
    // Also turns away layout kinds outside 1 to 3, which have no cell geometry.
    if (!Several(b) || b.m_wLayoutKind == 0 || b.m_wLayoutKind > 3) return {};
    const std::int32_t hw = I(halfW), hh = I(halfH);
    if (b.m_wLayoutKind == 3) {
        // Each entry is the column and row of a cell. Table 1 runs along rows from the right, 2
        // down columns from the left, 3 down columns from the right, and any other table along
        // rows from the left.
        static constexpr std::uint8_t kT1[4][2] = {{1, 0}, {0, 0}, {1, 1}, {0, 1}}, kT2[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}},
                                      kT3[4][2] = {{1, 0}, {1, 1}, {0, 0}, {0, 1}}, kTx[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        const auto& t = table == 1 ? kT1 : table == 2 ? kT2 : table == 3 ? kT3 : kTx;
        const std::uint32_t c = cell & 3;
        return {t[c][0] * hw, t[c][1] * hh};
    }
    const std::int32_t i = static_cast<std::int32_t>(cell & 1);
    // Table 6 stacks the two pages, 5 puts the first one on the right, and the rest put it on the
    // left.
    if (table == 6) return {0, i * hh};
    if (table == 5) return {(1 - i) * hw, 0};
    return {i * hw, 0};
}

JcPoint ScaleCellMargins(JcPoint m, std::int32_t kind, std::uint32_t percent)
{
    auto scale = [&](std::int32_t v) {
        // Rounds down and keeps 16 bits. Margins of (70, 35) at 50 percent become (35, 17) for
        // kind 4.
        return static_cast<std::int32_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v) * percent / 100));
    };
    if (kind == 4) return {scale(m.x), scale(m.y)};
    // Kind 2 is for pages turned on the sheet, so the margins change places: the example above
    // gives (17, 35).
    if (kind == 2) return {scale(m.y), scale(m.x)};
    return {};
}

void CJobCon::PlacePage(std::uint32_t cell, CJobPage* page, std::uint32_t table,
                        const std::function<void(CJobCon*)>& uiMargins)
{
    CJobCon* job = this;
    const JCJobBlock& b = job->m_block;
    const bool preview = job->m_words.Preview();
    const bool poster = (job->m_words.m_dwRunFlags & kRunPoster) != 0;
    const bool several = Several(b), roll = Roll(b);
    const std::uint16_t layout = b.m_wLayoutFlags;
    const std::uint16_t kind = b.m_wLayoutKind;
    const std::int32_t gap = b.m_wPageGap;
    const bool reserve = (b.m_dwOutputFlags & kOutputCutReserve) && !preview;
    // 1. Sizes.
    std::int32_t W = I(b.m_nPrintWidth), H = I(b.m_nPrintHeight);
    const std::int32_t W0 = W, H0 = H, PW = I(b.m_nPageWidth), PH = I(b.m_nPageHeight);
    // The reserve comes off the feed length, which is the width on a landscape sheet. Step 12 may
    // add it to the offset again; the two must use the same condition.
    if (reserve) (Landscape(b) ? W : H) -= b.m_nCutReserve;
    std::int32_t halfW = UHalf(W), halfH = UHalf(H);
    // Step 4 may shorten the halves by part of the gap, and some of the sums in steps 9 and later
    // need the full ones.
    const std::int32_t halfW1 = halfW, halfH1 = halfH;
    // 2, 3.
    RecordRect r{0, 0, PW, PH};
    page->m_rcTarget = page->m_rcSource = r;
    JcPoint fs;
    // Returns before kPagePlaced is set, so the page does not pass as placed.
    if (page->GetFeedShift(&fs) == 0) return;
    JcPoint offset;
    // `offset` is a local value, and nothing reaches the page until this runs. The steps that
    // change it call this again, including each one that returns early.
    auto store = [&] {
        page->m_ptSheetOffset = offset;
        page->m_dwFlags |= kPagePlaced;
    };
    // 4. Roll feed with a gap.
    if (roll && (layout & kLayoutGap)) {
        if (kind == 2) {
            if (b.m_wFeedDir2 == 3) {
                const std::int32_t cap = halfH - gap;
                // Scales the page rectangle down in proportion to fit half the sheet less the gap.
                // With halfH = 1000 and gap = 100 the cap is 900, and a page of 800 by 1200
                // becomes 600 by 900. The test for PH > 0 guards the division.
                if (PH > cap && PH > 0) {
                    r.bottom = cap;
                    r.right = static_cast<std::int32_t>(static_cast<std::uint32_t>(cap) * static_cast<std::uint32_t>(PW) /
                                                        static_cast<std::uint32_t>(PH));
                }
            } else {
                const std::int32_t cap = halfW - gap;
                if (PW > cap && PW > 0) {
                    r.right = cap;
                    r.bottom = static_cast<std::int32_t>(static_cast<std::uint32_t>(PH) * static_cast<std::uint32_t>(cap) /
                                                         static_cast<std::uint32_t>(PW));
                }
            }
            page->m_rcTarget = page->m_rcSource = r;
        } else {
            if ((kind == 1 || kind == 3) && (layout & kLayoutFit) && !(layout & kLayoutClip))
                (b.m_wFeedDir == 1 ? halfH : halfW) -= gap / 2;
            if (!several && (layout & kLayoutClip)) page->m_rcTarget = Intersect({0, 0, W, H}, {0, 0, PW, PH});
        }
    }
    // 5. One page per sheet off the roll: only centred.
    if (!several && !roll) {
        // Centres only along the axis with the larger difference. A sheet of 2000 by 3000 and a
        // page of 1600 by 2900 differ by 400 and 100, so the offset is (200, 0).
        if ((layout & kLayoutFit) && (layout & kLayoutCentre)) {
            const std::int32_t ex = Abs(W0 - PW), ey = Abs(H0 - PH);
            offset = ex > ey ? JcPoint{UHalf(ex), 0} : JcPoint{0, UHalf(ey)};
        }
        store();
        // Leaves before the poster, feed, cutter and mark steps, none of which applies to such a
        // sheet.
        return;
    }
    // 6, 7. Cell origin and scaled cell margins.
    const JcPoint origin = JcCellOrigin(*job, cell, table, static_cast<std::uint32_t>(halfW), static_cast<std::uint32_t>(halfH));
    JcPoint m;
    // Off the roll, and for layout kind 2, the margins stay 0 and so do the scaled ones.
    if (roll && kind != 2) m = {To360(42, b.m_wResX), To360(42, b.m_wResY)};
    std::uint32_t percent;
    std::int32_t scaleKind;
    auto div = [](std::int32_t n, std::int32_t d) {
        return d == 0 ? 0u : static_cast<std::uint32_t>(n) * 100u / static_cast<std::uint32_t>(d);
    };
    if (!several) {
        percent = div(PW, W);
        // ScaleCellMargins gives no margins for kind 1, so the percentage has no effect on a
        // single page.
        scaleKind = 1;
    } else {
        // On the roll the usable half is measured against the whole sheet: for W = 2000 and a
        // margin of 70, (1000 - 70) * 100 / 2000 gives 46 percent and a scaled margin of 32.
        const std::int32_t base = roll ? halfW - m.x : PW;
        if (kind == 3) {
            percent = div(base, W);
            scaleKind = 4;
        } else {
            percent = div(base, H);
            scaleKind = 2;
        }
    }
    const JcPoint out = ScaleCellMargins(m, scaleKind, static_cast<std::uint16_t>(percent));
    offset = {origin.x + out.x, origin.y + out.y};
    store();
    // 8. The cell rectangle.
    if (several && (layout & kLayoutFit) && kind != 2) {
        if (kind == 3) {
            r.right = halfW - 2 * out.x;
            r.bottom = halfH - 2 * out.y;
        } else if (kind == 1) {
            // Two pages share the longer side, so only that side is halved.
            if (H > W) {
                r.right = W - 2 * out.x;
                r.bottom = halfH - 2 * out.y;
            } else {
                r.right = halfW - 2 * out.x;
                r.bottom = H - 2 * out.y;
            }
        }
        // With clipping the cell becomes the source and the target is the part of it the page
        // covers; without, both remain the whole page, which may be larger than its cell.
        if (layout & kLayoutClip) {
            page->m_rcSource = r;
            page->m_rcTarget = Intersect(r, {0, 0, PW, PH});
        } else {
            page->m_rcTarget = page->m_rcSource = {0, 0, PW, PH};
        }
    }
    // 9. Centring.
    const RecordRect& target = page->m_rcTarget;
    if ((layout & kLayoutFit) && (layout & kLayoutCentre) && !poster) {
        std::int32_t aw, ah;
        if (several) {
            if (kind == 1) {
                std::int32_t w1 = W, h1 = H;
                // The gap comes off first and the sides are compared afterwards, so a nearly
                // square sheet can be split the other way because of it.
                if (layout & kLayoutGap) (b.m_wFeedDir == 1 ? h1 : w1) -= gap;
                if (h1 > w1) {
                    aw = w1 - 2 * out.x;
                    ah = halfH - 2 * out.y;
                } else {
                    aw = halfW - 2 * out.x;
                    ah = h1 - 2 * out.y;
                }
            } else if (kind == 2) {
                if (b.m_wFeedDir2 == 3) {
                    aw = W;
                    ah = halfH1 - gap;
                } else {
                    aw = halfW1 - gap;
                    ah = H;
                }
            } else {
                aw = halfW - 2 * out.x;
                ah = halfH - 2 * out.y;
            }
        } else if (roll && (layout & kLayoutGap)) {
            aw = W - 2 * out.x - (b.m_wFeedDir == 1 ? 0 : gap);
            ah = H - 2 * out.y - (b.m_wFeedDir == 1 ? gap : 0);
        } else {
            aw = W - 2 * out.x;
            ah = H - 2 * out.y;
        }
        std::int32_t sx = aw - target.right, sy = ah - target.bottom;
        // Unless the whole area is asked for, the sign is dropped and an oversized page counts by
        // the size of its overflow. The tile size case below brings a sign back.
        if (!(b.m_dwSettingFlags & kSettingWholeArea)) {
            sx = Abs(sx);
            sy = Abs(sy);
        }
        // With margins from the UI the page is centred across the feed only. Along the feed it is
        // moved back by the UI margin, or not at all when kSettingNoMargins is set.
        if (roll && job->m_pDevMode && (b.m_dwSettingFlags & kSettingMargins) && (layout & kLayoutMargins)) {
            if (b.m_dwSettingFlags & kSettingNoMargins) {
                (Landscape(b) ? offset.y : offset.x) -= (Landscape(b) ? sy : sx) / 2;
            } else {
                // The margins are fetched only when needed, and 0 stands for "not known yet".
                if (job->m_nUiMarginY == 0 && uiMargins) uiMargins(job);
                if (Landscape(b)) {
                    if (!preview) offset.x -= job->m_nUiMarginY;
                    offset.y -= sy / 2;
                } else {
                    offset.x -= sx / 2;
                    if (!preview) offset.y -= job->m_nUiMarginY;
                }
            }
        } else if (b.m_dwSettingFlags & kSettingTileSize) {
            // A difference of 300 moves the page back by 150 without the whole-area setting, and
            // forward by 150 with it.
            const std::int32_t sign = (b.m_dwSettingFlags & kSettingWholeArea) ? 1 : -1;
            offset.x += sign * (sx / 2);
            offset.y += sign * (sy / 2);
        } else if ((layout & kLayoutGap) && several) {
            if (kind == 1 || kind == 2) CentreTwoUp(*job, *page, &offset, out, cell, table, W, H);
            else CentreFourUp(*job, *page, &offset, out, cell, table, W, H);
        } else if (Abs(sx) > Abs(sy)) {
            offset.x += sx / 2;
        } else {
            offset.y += sy / 2;
        }
        store();
    } else if (roll && several) {
        // Without the centring option, roll sheets with several pages are still centred within
        // their cells.
        if (layout & kLayoutGap) {
            if (kind == 1 || kind == 2) CentreTwoUp(*job, *page, &offset, out, cell, table, W, H);
            else CentreFourUp(*job, *page, &offset, out, cell, table, W, H);
        } else if (kind == 1 || kind == 2) {
            const RecordRect& s = page->m_rcSource;
            std::int32_t sx, sy;
            if (W > H || (W == H && Landscape(b))) {
                sx = halfW1 - 2 * out.x - s.right;
                sy = H - 2 * out.y - s.bottom;
            } else {
                sx = W - 2 * out.x - s.right;
                sy = halfH1 - 2 * out.y - s.bottom;
            }
            // A page larger than its cell less the margins (a page of the cell's size) is centred
            // on the cell along that side: moved back by half the overflow, so it stays inside its
            // cell and the sheet, not pushed out by the overflow's size.
            if (sx < 0) offset.x += sx / 2;
            if (sy < 0) offset.y += sy / 2;
            // Free room is used along one axis only, the one with more of it, while the overflow
            // above is taken on both. For sx = -40 and sy = 200 the page moves by (-20, 100).
            const std::int32_t hx = sx > 0 ? UHalf(sx) : 0, hy = sy > 0 ? UHalf(sy) : 0;
            if (hx > hy) offset.x += hx;
            else offset.y += hy;
        }
        store();
    }
    // 10. Poster centring.
    if (poster && !((layout & kLayoutFit) && (layout & kLayoutClip))) {
        std::int32_t g, f;
        Overlap(*job, false, &g, &f);
        const bool given = (b.m_dwSettingFlags & kSettingTileSize) != 0;
        JcPoint tile{W, H};
        if (given) tile = GivenTile(b);
        // C and B are the tile's sides; lw and lh are what a given tile leaves free of the sheet.
        const std::int32_t C = tile.x, B = tile.y, lw = given ? W - C : 0, lh = given ? H - B : 0;
        std::int32_t L = 0, K = 0;
        // L and K are the size of the assembled poster: n tiles less their margins, minus the n -
        // 1 overlaps between them. Kind -2 with C = 1000, F = 50 and G = 30 gives 3 * 950 - 60 =
        // 2790.
        switch (b.m_wPosterKind) {
        case -1: L = 2 * (C - f) - g + lw, K = 2 * (B - f) - g + lh; break;
        case -2: L = 3 * (C - f) - 2 * g + lw, K = 3 * (B - f) - 2 * g + lh; break;
        case -3: L = 4 * (C - f) - 3 * g + lw, K = 4 * (B - f) - 3 * g + lh; break;
        case -4:
            // Two tiles are joined along their shorter side, in keeping with the arrangement in
            // JcTileOrigin.
            if (C > B) L = C - f + lw, K = 2 * (B - f) - g + lh;
            else L = 2 * (C - f) - g + lw, K = B - f + lh;
            break;
        default: break;
        }
        const std::int32_t ax = Abs(L - target.right), ay = Abs(K - target.bottom);
        if (given) {
            offset.x -= UHalf(ax);
            offset.y -= UHalf(ay);
        } else if (ax > ay) {
            offset.x += UHalf(ax);
        } else {
            offset.y += UHalf(ay);
        }
        store();
    }
    // 11. Feed adjustments.
    if (roll && (layout & kLayoutGap)) {
        if ((layout & kLayoutFit) && !(layout & kLayoutClip) && gap > 0 && kind != 2) {
            const bool down = b.m_wFeedDir == 1;
            std::int32_t J;
            // J is what the pages leave free along the feed. It counts two pages where the layout
            // sets them one after the other in that direction, and one page otherwise.
            if (kind == 1) J = !Landscape(b) ? (down ? H0 - 2 * PH : W0 - PW) : (down ? H0 - PH : W0 - 2 * PW);
            else if (kind == 3) J = down ? H0 - 2 * PH : W0 - 2 * PW;
            else J = down ? H0 - PH : W0 - PW;
            if (reserve) {
                const bool s = ((b.m_dwOutputFlags >> 26) & 1) != ((b.m_dwOutputFlags >> 24) & 1);
                // The reserve is subtracted only for the combinations of orientation, feed
                // direction and output bits listed here.
                if ((!Landscape(b) && down && !s) || (Landscape(b) && b.m_wFeedDir == 0 && !s) ||
                    (Landscape(b) && b.m_wFeedDir == 2 && s))
                    J -= b.m_nCutReserve;
            }
            if (J < gap) {
                // q is negative and tells by how much the gap falls short. With H0 = 3000, two
                // pages of 1480 and a gap of 100, J = 40 and q = -60.
                const std::int32_t q = J - gap;
                const bool side = (job->m_dwStampFlags & kStampCutSide) != 0;
                const bool mirror = (layout & kLayoutMirror) != 0;
                const std::int16_t dir = b.m_wFeedDir;
                if (dir == 1 && side) {
                    // An offset that is already negative is added to the shortfall: with offset.y
                    // = -10 the stored shift is -70. The feed shift is replaced by q, which is
                    // added to the offset below.
                    page->m_ptShortfallShift = {0, q + std::min(offset.y, 0)};
                    fs.y = q;
                } else if ((mirror && ((dir == 0 && !side) || (dir == 2 && side))) ||
                           (!mirror && ((dir == 0 && side) || (dir == 2 && !side)))) {
                    page->m_ptShortfallShift = {q + std::min(offset.x, 0), 0};
                    fs.x = q;
                } else {
                    // In the other directions the shortfall is not made up by moving the page; it
                    // is only kept from starting before the sheet.
                    offset.x = std::max(offset.x, 0);
                    offset.y = std::max(offset.y, 0);
                }
            }
        }
        // A preview does not show a forward feed shift, except for layout kind 2.
        if (!(preview && kind != 2 && (fs.x > 0 || fs.y > 0))) {
            offset.x += fs.x;
            offset.y += fs.y;
        }
    } else {
        offset.x += (layout & kLayoutMirror) ? -b.m_wShiftX : b.m_wShiftX;
        offset.y += b.m_wShiftY;
    }
    store();
    // 12. Cutter side.
    if (reserve) {
        bool c = (job->m_dwStampFlags & kStampCutSide) || (b.m_dwOutputFlags & kOutputCutSide);
        // Two output bits that differ turn the side round, for either regular orientation.
        if ((((b.m_dwOutputFlags >> 24) & 1) != ((b.m_dwOutputFlags >> 26) & 1)) &&
            (b.m_wOrientation == 1 || b.m_wOrientation == 2))
            c = !c;
        // Moves the page past the reserve when the cutter's side is the leading one. On the other
        // side the shorter length from step 1 is enough.
        if (c) (Landscape(b) ? offset.x : offset.y) += b.m_nCutReserve;
    }
    // 13. Overlap marks.
    if (b.m_dwPosterFlags & kPosterMarks) {
        offset.x += To360(98, b.m_wResX);
        offset.y += To360(98, b.m_wResY);
    }
    store();
}

bool CJobPage::HitsBand(const RecordRect& band, const RecordRect& record) const
{
    const CJobPage& page = *this;
    const CJobCon& job = *page.m_pJob;
    const JcPoint o = page.m_ptSheetOffset, t = page.m_ptCellOrigin;
    // Recorded bounds reach the ends of 32 bits: the sums stop there.
    auto add = [](std::int32_t a, std::int32_t b) {
        // Added in 64 bits and clamped, so that a bound near the limit cannot wrap round to the
        // opposite side and make the record miss its band.
        const std::int64_t v = std::int64_t{a} + b;
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
    };
    // Record and band are brought to common coordinates: the record by the page's sheet offset,
    // the band by the origin of the cell or tile.
    const RecordRect rr{add(record.left, o.x), add(record.top, o.y), add(record.right, o.x), add(record.bottom, o.y)};
    const RecordRect br{add(band.left, t.x), add(band.top, t.y), add(band.right, t.x), add(band.bottom, t.y)};
    // A record without area would vanish in any intersection, so only its vertical range is
    // compared, with both ends included.
    if (rr.Empty()) return rr.bottom >= br.top && rr.top <= br.bottom;
    const std::uint32_t d = page.m_nCellIndex;
    // On later tiles the page started on an earlier one, so its left or top edge is not moved by
    // the offset, whereas the right and bottom edges are in every case.
    const RecordRect tr{add(page.m_rcTarget.left, JcTileAppliesX(job, d) ? o.x : 0),
                        add(page.m_rcTarget.top, JcTileAppliesY(job, d) ? o.y : 0), add(page.m_rcTarget.right, o.x),
                        add(page.m_rcTarget.bottom, o.y)};
    RecordRect ir = Intersect(tr, br);
    if (ir.Empty()) return false;
    // One pixel more on each side, so that rounding at the edge of the target leads to a needless
    // drawing rather than a missing one.
    ir = {add(ir.left, -1), add(ir.top, -1), add(ir.right, 1), add(ir.bottom, 1)};
    return !Intersect(ir, rr).Empty();
}

std::int32_t CJobPage::SetPageArea(JcDrawEntries& out)
{
    CJobPage& page = *this;
    const CJobCon& job = *page.m_pJob;
    const JCJobBlock& b = job.m_block;
    const std::uint32_t run = job.m_words.m_dwRunFlags, setting = b.m_dwSettingFlags, output = b.m_dwOutputFlags;
    // The mark belongs to the previous band and would otherwise carry over to this one.
    page.m_dwFlags &= ~kPageClipOutside;
    const std::int32_t x = page.m_ptSheetOffset.x, y = page.m_ptSheetOffset.y;
    const std::int32_t ox = page.m_ptCellOrigin.x, oy = page.m_ptCellOrigin.y;
    const std::int32_t W0 = static_cast<std::int32_t>(b.m_nPrintWidth), H0 = static_cast<std::int32_t>(b.m_nPrintHeight);
    // Anything but orientation 1 counts as landscape here, while Landscape() above accepts only 2.
    const bool landscape = b.m_wOrientation != 1;
    const RecordRect saved = page.m_rcTarget;
    bool restore = false;
    RecordRect r;
    if (run & kRunFrames) {
        const RecordRect& s = page.m_rcSource;
        r = {0, 0, s.right + 1, s.bottom + 1};
        // The target is widened only for the clip and the watermark below; the saved one is put
        // back at the end, since HitsBand reads it for later records.
        page.m_rcTarget = {s.left, s.top, s.right + 1, s.bottom + 1};
        restore = true;
    } else if ((run & kRunPosterGuides) || (job.m_dwStampFlags & kStampPosterMarks)) {
        // The rectangle is in page coordinates, so the area of the sheet is moved back by the
        // page's offset.
        r = {ox - x, oy - y, W0 - x + ox, H0 - y + oy};
    } else if (setting & kSettingUiMargins) {
        r = {-x, -y, W0 - x, H0 - y};
    } else if (setting & kSettingUiLength) {
        const bool margins = (output & kOutputUiMargins) != 0, variant = (setting & kSettingMarginVariant) != 0;
        const std::int32_t res = landscape ? b.m_wResX : b.m_wResY;   // along the page's length
        // e is the strip left out at the start and t the sum of both strips. Without UI margins
        // that is 42 at each end; with them the total is 240, split 42 and 198, or 198 and 42 in
        // the variant.
        const std::int32_t e = To360(margins && variant ? 198 : 42, res), t = To360(margins ? 240 : 84, res);
        if (landscape) {
            r.left = -x + e, r.top = -y, r.right = W0 - t + r.left, r.bottom = H0 - y;
        } else {
            r.left = -x, r.top = -y + e, r.right = W0 - x, r.bottom = H0 - t + r.top;
        }
        // Unlike the frame case, this target stays with the page after the call, and HitsBand then
        // tests against it.
        page.m_rcTarget = r;
    } else if (output & kOutputUiMargins) {
        if (!(setting & kSettingMarginVariant))
            r = landscape ? RecordRect{-x, -y, W0 - To360(156, b.m_wResX) - x, H0 - y}
                          : RecordRect{-x, -y, W0 - x, H0 - To360(156, b.m_wResY) - y};
        else
            r = landscape ? RecordRect{To360(156, b.m_wResX), -y, W0, H0 - y}
                          : RecordRect{-x, To360(156, b.m_wResX), W0 - x, H0};
        page.m_rcTarget = r;
    } else {
        r = {0, 0, page.m_rcTarget.right + 1, page.m_rcTarget.bottom + 1};
    }
    // The clip-area record, executed once through its record object with its rectangle within
    // the page's target (outside the band it marks the page instead); a failed clip is the
    // record's own matter: the result is 1.
    page.BindDrawing();
    JcPassRecords(page.m_pJob->m_passMemory).Clip(r.left, r.top, r.right, r.bottom).Execute(&page.m_pJob->m_recordState, out);
    // The watermark drawn under the page.
    if ((run & kRunWatermark) && (run & kRunWatermarkUnder)) page.DrawStamp(out);
    if (restore) page.m_rcTarget = saved;
    return 1;
}

}  // namespace kv::jobcontrol

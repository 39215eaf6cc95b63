// Placement over pages in memory: one page centred, cells of two and four pages per sheet,
// poster tile origins and the tile rule, poster centring, shifts, the cutter reserve, pages that
// cannot be opened, the preview's feed shift and the band hit test.
#include "driver/gd/jobcontrol/Placement.h"
#include "driver/gd/jobcontrol/PageQueue.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <cstring>
#include <vector>

namespace kv::jobcontrol {
namespace {

std::vector<std::uint8_t> Block(std::int32_t feedShift = 0)
{
    std::vector<std::uint8_t> b(kPageHeaderSize);
    std::memcpy(b.data() + kHeaderFeedShift, &feedShift, 4);
    for (std::uint8_t t : {kRecPageBegin, kRecPageEnd}) b.insert(b.end(), {t, 0, 0, 0});
    return b;
}

struct Sheet {
    CJobCon job;
    std::vector<std::uint8_t> data = Block();
    Sheet(std::uint32_t w0, std::uint32_t h0, std::uint32_t pw, std::uint32_t ph)
    {
        job.m_block.m_nPrintWidth = w0;
        job.m_block.m_nPrintHeight = h0;
        job.m_block.m_nPageWidth = pw;
        job.m_block.m_nPageHeight = ph;
        job.m_block.m_wOrientation = 1;
        job.m_block.m_wResX = job.m_block.m_wResY = 360;
    }
    JcPoint Place(std::uint32_t cell = 0, std::uint32_t table = 4)
    {
        CJobPage page(&job, data.data(), static_cast<std::uint32_t>(data.size()), nullptr, 0, &job.m_pStoreSlot[cell & 3]);
        job.PlacePage(cell, &page, table);
        EXPECT_TRUE(page.Placed());
        target = page.m_rcTarget;
        return page.m_ptSheetOffset;
    }
    RecordRect target;
};

}  // namespace
std::ostream& operator<<(std::ostream& o, JcPoint p) { return o << "(" << p.x << ", " << p.y << ")"; }
namespace {

TEST(Placement, OnePageCentredAndShifted)
{
    Sheet s(1000, 2000, 900, 1960);
    s.job.m_block.m_wLayoutFlags = 0x1 | 0x1000;
    EXPECT_EQ(s.Place(), (JcPoint{50, 0}));
    Sheet even(1000, 2000, 900, 1900);
    even.job.m_block.m_wLayoutFlags = 0x1 | 0x1000;
    EXPECT_EQ(even.Place(), (JcPoint{0, 50})) << "equal slack moves it along y";
    Sheet plain(1000, 2000, 900, 1960);
    EXPECT_EQ(plain.Place(), (JcPoint{0, 0}));
}

TEST(Placement, CellsOfFourAndTwoPagesPerSheet)
{
    Sheet s(1000, 2000, 500, 1000);
    s.job.m_block.m_wLayoutFlags = kLayoutSeveral;
    s.job.m_block.m_wLayoutKind = 3;
    s.job.m_block.m_wShiftX = 3;
    s.job.m_block.m_wShiftY = -2;
    // Order 0 puts pages 0..3 into cells 0, 2, 1, 3: top-left, top-right, bottom-left, bottom-right.
    const JcPoint expected[4] = {{3, -2}, {503, -2}, {3, 998}, {503, 998}};
    for (std::uint32_t k = 0; k < 4; ++k) EXPECT_EQ(s.Place(JcCellOfPage(s.job, k), 2), expected[k]) << k;
    s.job.m_block.m_wLayoutFlags |= 0x2000;   // mirror: the shift runs the other way
    EXPECT_EQ(s.Place(0, 2), (JcPoint{-3, -2}));

    Sheet two(2000, 1000, 1000, 1000);
    two.job.m_block.m_wLayoutFlags = kLayoutSeveral;
    two.job.m_block.m_wLayoutKind = 1;
    EXPECT_EQ(two.Place(0, 4), (JcPoint{0, 0}));
    EXPECT_EQ(two.Place(1, 4), (JcPoint{1000, 0}));
    EXPECT_EQ(two.Place(1, 6), (JcPoint{0, 500}));
    EXPECT_EQ(two.Place(0, 5), (JcPoint{1000, 0}));
    // Fit and centre inside the half sheet.
    two.job.m_block.m_wLayoutFlags = kLayoutSeveral | 0x1 | 0x1000;
    two.job.m_block.m_nPageWidth = 800;
    EXPECT_EQ(two.Place(1, 4), (JcPoint{1100, 0}));
}

TEST(Placement, PosterTilesAndTheTileRule)
{
    CJobCon job;
    job.m_block.m_nPrintWidth = 1000;
    job.m_block.m_nPrintHeight = 2000;
    job.m_words.m_dwRunFlags = kRunPoster;
    job.m_nPosterTiles = 9;
    EXPECT_EQ(JcTileOrigin(job, 4), (JcPoint{1000, 2000}));
    EXPECT_EQ(JcTileOrigin(job, 8), (JcPoint{2000, 4000}));
    EXPECT_FALSE(JcTileAppliesX(job, 4));
    EXPECT_FALSE(JcTileAppliesY(job, 4));
    EXPECT_TRUE(JcTileAppliesX(job, 3));
    EXPECT_FALSE(JcTileAppliesY(job, 3));
    EXPECT_FALSE(JcTileAppliesX(job, 1));
    EXPECT_TRUE(JcTileAppliesY(job, 1));
    // Overlap margins and guides shorten the step.
    job.m_block.m_wResX = 360;
    job.m_block.m_dwPosterFlags = kPosterOverlap | kPosterGuides;
    EXPECT_EQ(JcTileOrigin(job, 4), (JcPoint{1000 - 106, 2000 - 106}));
    // Two tiles on a sheet wider than high stand one above the other; a given tile size.
    CJobCon two;
    two.m_block.m_nPrintWidth = 2000;
    two.m_block.m_nPrintHeight = 1000;
    two.m_words.m_dwRunFlags = kRunPoster;
    two.m_nPosterTiles = 2;
    EXPECT_EQ(JcTileOrigin(two, 1), (JcPoint{0, 1000}));
    EXPECT_TRUE(JcTileAppliesY(two, 1));
    EXPECT_FALSE(JcTileAppliesX(two, 1));
    two.m_block.m_dwSettingFlags = 0x1000;
    two.m_block.m_nTileWidth360 = 360;
    two.m_block.m_nTileHeight360 = 720;
    two.m_block.m_wResX = two.m_block.m_wResY = 100;
    EXPECT_EQ(JcTileOrigin(two, 1), (JcPoint{0, 200}));
    CJobCon none;
    EXPECT_EQ(JcTileOrigin(none, 3), (JcPoint{0, 0}));
    EXPECT_TRUE(JcTileAppliesX(none, 3));
}

TEST(Placement, PosterCentringAndOverlapMarks)
{
    Sheet s(1000, 2000, 1500, 3000);
    s.job.m_words.m_dwRunFlags = kRunPoster;
    s.job.m_nPosterTiles = 4;
    s.job.m_block.m_wPosterKind = -1;
    s.job.m_block.m_wMediaMode = 3;   // off the roll one page per sheet is only centred
    // The poster is 2000 x 4000; the page 1500 x 3000: centred along the longer slack.
    EXPECT_EQ(s.Place(), (JcPoint{0, 500}));
    s.job.m_block.m_dwPosterFlags = kPosterMarks;
    EXPECT_EQ(s.Place(), (JcPoint{98, 598}));
}

TEST(Placement, CutterReserveUnopenablePagesAndThePreviewShift)
{
    Sheet s(1000, 2000, 1000, 1900);
    s.job.m_block.m_dwOutputFlags = 0x4000 | 0x800000;
    s.job.m_block.m_nCutReserve = 100;
    s.job.m_block.m_wLayoutFlags = 0x1 | 0x1000;
    EXPECT_EQ(s.Place(), (JcPoint{0, 50})) << "step 5 centres on the full sheet and ends";
    s.job.m_block.m_wLayoutFlags = kLayoutSeveral;
    s.job.m_block.m_wLayoutKind = 1;
    EXPECT_EQ(s.Place(0, 4), (JcPoint{0, 100})) << "the cutter side takes the reserve";

    CJobCon job;
    CJobPage missing(&job, nullptr, 0, u"no such page", 0, &job.m_pStoreSlot[0]);
    job.PlacePage(0, &missing, 4);
    EXPECT_FALSE(missing.Placed());

    // Roll feed with a gap: the header's feed shift is added, except a positive one in a preview.
    Sheet roll(1000, 2000, 1000, 1000);
    roll.data = Block(30);
    roll.job.m_block.m_wMediaMode = 3;
    roll.job.m_block.m_wLayoutFlags = 0x4;
    roll.job.m_block.m_dwSettingFlags = 0x40;
    roll.job.m_block.m_wFeedDir = 1;
    EXPECT_EQ(roll.Place(), (JcPoint{0, 30}));
    roll.job.m_words.m_dwRunFlags = kRunPreview;
    EXPECT_EQ(roll.Place(), (JcPoint{0, 0}));
}

// Two pages per sheet on the roll without the fit flag: each page is centred inside its half of
// the sheet, less the roll's cell margins (42/360 inch scaled to the cell). A page smaller than
// that area moves by half its slack along the side with more of it; a page of the cell's own
// size, larger than the area, is centred on its cell and stays inside the sheet (it used to be
// pushed out by the overflow, its ink past the sheet's edge).
TEST(Placement, TwoPagesOnTheRollStayInsideTheirCells)
{
    constexpr std::int32_t kW = 2000, kH = 1000;   // side by side: two cells of 1000 x 1000
    const struct {
        const char* what;
        std::uint32_t pageWidth, pageHeight;
        JcPoint first, second;   // the offsets of cells 0 and 1
    } cases[] = {
        // The margins: 42 scaled by (1000 - 42) / 1000 -> 95 %: 39 on each side.
        {"a page smaller than its cell's area", 900, 900, {39, 50}, {1039, 50}},
        {"a page narrower, as high as the area", 800, 922, {100, 39}, {1100, 39}},
        {"a page of the cell's size", 1000, 1000, {0, 0}, {1000, 0}},
        {"a page wider than the area, lower", 1000, 800, {0, 100}, {1000, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Sheet s(kW, kH, c.pageWidth, c.pageHeight);
        s.job.m_block.m_wMediaMode = 3;
        s.job.m_block.m_wLayoutFlags = kLayoutSeveral;
        s.job.m_block.m_wLayoutKind = 1;
        for (std::uint32_t cell = 0; cell < 2; ++cell) {
            const JcPoint at = s.Place(cell, 4);
            EXPECT_EQ(at, cell == 0 ? c.first : c.second) << "cell " << cell;
            const std::int32_t left = static_cast<std::int32_t>(cell) * kW / 2;
            EXPECT_GE(at.x, left) << "cell " << cell << " starts inside its cell";
            EXPECT_LE(at.x + static_cast<std::int32_t>(c.pageWidth), left + kW / 2) << "cell " << cell << " ends in it";
            EXPECT_GE(at.y, 0) << "cell " << cell;
            EXPECT_LE(at.y + static_cast<std::int32_t>(c.pageHeight), kH) << "cell " << cell << " within the sheet";
        }
    }
}

TEST(Placement, ScaledMarginsAndBandHits)
{
    EXPECT_EQ(ScaleCellMargins({42, 84}, 4, 50), (JcPoint{21, 42}));
    EXPECT_EQ(ScaleCellMargins({42, 84}, 2, 50), (JcPoint{42, 21}));
    EXPECT_EQ(ScaleCellMargins({42, 84}, 1, 50), (JcPoint{0, 0}));

    CJobCon job;
    CJobPage page(&job, nullptr, 0, nullptr, 0, &job.m_pStoreSlot[0]);
    page.m_rcTarget = {0, 0, 100, 1000};
    page.m_ptSheetOffset = {10, 20};
    const RecordRect band{0, 64, 200, 128};
    EXPECT_TRUE(page.HitsBand(band, {0, 50, 50, 60})) << "moved into the band by the offset";
    EXPECT_FALSE(page.HitsBand(band, {0, 200, 50, 300}));
    EXPECT_TRUE(page.HitsBand(band, {5, 100, 5, 100})) << "a point in the band's rows";
    EXPECT_FALSE(page.HitsBand(band, {5, 120, 5, 120}));
    EXPECT_FALSE(page.HitsBand(band, {150, 50, 190, 60})) << "outside the page's target";
    // Recorded bounds at the ends of 32 bits, moved by the offset, stop there.
    EXPECT_TRUE(page.HitsBand(band, {0, 60, INT32_MAX, INT32_MAX})) << "a record reaching to the far end";
    EXPECT_FALSE(page.HitsBand(band, {INT32_MIN, INT32_MIN, INT32_MIN + 5, INT32_MIN + 5}));
}

}  // namespace
}  // namespace kv::jobcontrol

// The sheet passes drawn around a page (frames, poster guides and overlap marks, sheet cut lines,
// the target mark, the roll margin and the cutter reserve) as the records reach the output, the
// clip-area record's draw (target, poster cell, band) and the page rendering's steps around them.
#include "driver/gd/jobcontrol/SheetPasses.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/DateStamp.h"
#include "driver/gd/jobcontrol/JobPage.h"
#include "driver/gd/jobcontrol/PageQueue.h"
#include "driver/gd/jobcontrol/Stamps.h"
#include "driver/gd/jobcontrol/kit/accepting_output.h"
#include "driver/gd/jobcontrol/tests/memory_segment_files.h"

namespace kv::jobcontrol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Reads four bytes in the machine's own byte order. The memcpy lets p sit at an address that is
// not aligned for a 32-bit read, as fields in the middle of a byte vector may.
std::int32_t I32(const std::uint8_t* p)
{
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
// The cast to int16_t carries the sign: the bytes FE FF join to 0xFFFE and come back as -2, not
// 65534.
std::int32_t I16(const std::uint8_t* p) { return static_cast<std::int16_t>(p[0] | (p[1] << 8)); }
// The first byte lands in the low bits, so a colour whose bytes are FF 00 00 is printed as "FF"
// and one whose bytes are 00 00 FF as "FF0000". The pen and brush lines expected by the tests
// depend on this.
std::uint32_t Rgb(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16); }

// A 2 x 2 24-bit picture file (rows of 8 bytes, bottom-up), a stamp's picture.
Bytes TwoByTwoBmp()
{
    // Lays out the file header, the 40-byte information header and the pixels by hand. put appends
    // the low n bytes of a value, lowest first, which is the byte order a BMP file uses.
    Bytes bmp = {'B', 'M'};
    auto put = [&bmp](std::uint32_t v, int n) {
        for (int i = 0; i < n; ++i) bmp.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    // The first value is the file's length: 14 + 40 + 16 = 70 bytes. The 54 is where the pixels
    // start, right after both headers, and 40, 2, 2 are the information header's size, the width
    // and the height.
    for (std::uint32_t v : {14u + 40u + 16u, 0u, 54u, 40u, 2u, 2u}) put(v, 4);
    put(1, 2), put(24, 2);
    // After one plane of 24 bits come compression 0 and the pixel bytes: a row is 2 x 3 = 6 bytes
    // padded to 8, so two rows make 16. The last four fields may stay zero.
    for (std::uint32_t v : {0u, 16u, 0u, 0u, 0u, 0u}) put(v, 4);
    for (std::uint8_t v : {10, 20, 30, 40, 50, 60, 0, 0, 70, 80, 90, 100, 110, 120, 0, 0}) bmp.push_back(v);
    return bmp;
}

// The records as they reach the output, one readable line each.
class RecordingOutput : public JcAcceptingKind, public JcDrawEntries {
public:
    // Lines are kept in order of arrival, so a test can check the sequence as well as the presence
    // of a call. Tests that render more than once clear the list between steps.
    std::vector<std::string> calls;
    // The object is both the output kind and its drawing entries, so whatever is drawn through the
    // job's output ends up in the same list as what a test passes in directly.
    JcDrawEntries* Drawing() override { return this; }

    std::int32_t DrawBoxCore(const std::int32_t box[4], std::uint32_t) override { return Note("box " + Ints(box, 4)); }
    // Prints the style byte in hex, the 16-bit width and the colour. A low style digit of 7 means
    // dashes, which covers both 0x87 and 7: the count is at byte 16 and the lengths start at byte
    // 20. Just the first length is printed, so two dashes of 12 read "dash2x12".
    std::int32_t SetPen(const std::uint8_t* r, std::size_t) override
    {
        std::string s = "pen " + Hex(r[2]) + " w" + std::to_string(r[6] | (r[7] << 8)) + " " + Hex(Rgb(r + 8));
        if ((r[2] & 0xF) == 7) s += " dash" + std::to_string(I32(r + 16)) + "x" + std::to_string(I32(r + 20));
        return Note(s);
    }
    std::int32_t SetPattern(const std::uint8_t* r, std::size_t) override { return Note("brush " + Hex(Rgb(r + 4))); }
    std::int32_t SetColor(const std::uint8_t*) override { return Note("colour"); }
    std::int32_t SetMapping(const std::uint8_t* r) override { return Note("mix " + std::to_string(r[2])); }
    std::int32_t BeginPath(const std::uint8_t*) override { return Note("begin"); }
    std::int32_t EndPath(const std::uint8_t* r) override { return Note("end " + std::to_string(r[1])); }
    // Bit 0 of byte 1 says whether there is a clip at all, and bit 7 whether its four coordinates
    // are 32-bit or 16-bit. Both widths produce the same line, so an expectation does not depend
    // on which form the record took.
    std::int32_t SetArea(const std::uint8_t* r, std::size_t) override
    {
        if (!(r[1] & 1)) return Note("clip none");
        std::int32_t v[4];
        for (int i = 0; i < 4; ++i) v[i] = (r[1] & 0x80) ? I32(r + 4 + 4 * i) : I16(r + 4 + 2 * i);
        return Note("clip " + Ints(v, 4));
    }
    // The count at byte 4 is in points, so twice as many coordinates follow from byte 8. A
    // two-point line of kind 18 reads "seg18 997,2,997,1997"; bit 7 of byte 1 selects the
    // coordinate width as it does for the clip.
    std::int32_t DrawPrimitive(const std::uint8_t* r, std::size_t) override
    {
        const bool wide = (r[1] & 0x80) != 0;
        const std::uint32_t n = static_cast<std::uint32_t>(I32(r + 4));
        std::vector<std::int32_t> v;
        for (std::uint32_t i = 0; i < 2 * n; ++i) v.push_back(wide ? I32(r + 8 + 4 * i) : I16(r + 8 + 2 * i));
        return Note("seg" + std::to_string(r[2] | (r[3] << 8)) + " " + Ints(v.data(), v.size()));
    }
    std::int32_t AreaOp(const std::uint8_t*, std::size_t, std::int32_t, std::int32_t) override { return Note("glyph"); }
    // A null block is noted as "image none", which still starts with "image". Counting by that
    // prefix therefore takes in images with and without picture data.
    std::int32_t DrawImage(const std::uint8_t*, std::size_t, const std::uint8_t* block, std::size_t, const std::uint8_t*) override
    {
        return Note(block ? "image" : "image none");
    }

    // Matches the start of a line, not the whole of it. Counting "pen 0 w1 FF" also finds "pen 0
    // w1 FF0000", and the expected numbers in the tests include such overlaps.
    std::size_t Count(const std::string& prefix) const
    {
        return static_cast<std::size_t>(std::count_if(calls.begin(), calls.end(), [&](const std::string& c) {
            return c.compare(0, prefix.size(), prefix) == 0;
        }));
    }
    // Needs the whole line to be equal, unlike Count, so use this where trailing coordinates or
    // dash lengths matter.
    bool Has(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }

private:
    static std::string Hex(std::uint32_t v)
    {
        // A 32-bit value has at most eight hex digits, so 16 characters hold it with its
        // terminator.
        char b[16];
        std::snprintf(b, sizeof b, "%X", v);
        return b;
    }
    static std::string Ints(const std::int32_t* v, std::size_t n)
    {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += (i ? "," : "") + std::to_string(v[i]);
        return s;
    }
    // Every recorded call reports 1, the same result the tests expect back from Draw, DrawPasses
    // and RenderPage.
    std::int32_t Note(std::string s)
    {
        calls.push_back(std::move(s));
        return 1;
    }
};

// Gives each test a portrait job of 1000 x 2000 at 360 dpi. The job, the output and the page's
// bytes are members, so they outlive the CJobPage objects that tests create as locals and that
// point into them.
class SheetPassesTest : public ::testing::Test {
protected:
    CJobCon job;
    testing::MemorySegmentFiles files;
    RecordingOutput out;
    // The smallest recorded page: a zeroed page header followed by a begin and an end record of
    // four bytes each. With no drawing records between them, what a test sees in the output comes
    // from the passes.
    const Bytes page = [] {
        Bytes b(kPageHeaderSize);
        for (std::uint8_t v : {static_cast<std::uint8_t>(kRecPageBegin), std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}}) b.push_back(v);
        for (std::uint8_t v : {static_cast<std::uint8_t>(kRecPageEnd), std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}}) b.push_back(v);
        return b;
    }();
    void SetUp() override
    {
        job.m_pSegmentFiles = &files;
        // The record state reads the run flags through this pointer, so a test that changes
        // m_dwRunFlags affects the next record drawn without setting anything up again.
        job.m_recordState.words = &job.m_words;
        job.m_block.m_nPrintWidth = 1000;
        job.m_block.m_nPrintHeight = 2000;
        job.m_block.m_wResX = job.m_block.m_wResY = 360;
        job.m_block.m_wOrientation = 1;
    }
    // Builds a page over the job's first store slot whose target is the full sheet and whose
    // source is 800 x 1500, so a line shows which rectangle it came from. Tests go on changing the
    // page's target, band and cell origin afterwards, and records executed with the job's record
    // state follow those changes.
    std::unique_ptr<CJobPage> Page()
    {
        auto p = std::make_unique<CJobPage>(&job, page.data(), static_cast<std::uint32_t>(page.size()), nullptr, 0,
                                            &job.m_pStoreSlot[0]);
        p->m_rcTarget = {0, 0, 1000, 2000};
        p->m_rcSource = {0, 0, 800, 1500};
        p->BindDrawing();
        return p;
    }
};

// A stamp over a banded page with automatic correction: the stamp's image object, which the job
// keeps from band to band, stays out of the page's correction set (which ran before the first
// band and goes with the page) and is drawn as it is.
TEST_F(SheetPassesTest, TheStampOfACorrectedBandedPageStaysOutOfItsCorrectionSet)
{
    // Hands out the same picture whatever path is asked for and has no resources, so the stamp can
    // come from the file route alone.
    struct OneStamp : JcStampFiles {
        Bytes bmp;
        std::optional<std::vector<std::uint8_t>> Read(const std::u16string&) override { return bmp; }
        std::optional<std::vector<std::uint8_t>> Resource(std::uint16_t) override { return std::nullopt; }
    } stamps;
    stamps.bmp = TwoByTwoBmp();
    Bytes stamped(kPageHeaderSize);
    const std::int32_t watermark = 1;
    const std::int16_t scale = 100, correction = 2;
    // The three header fields that matter here: a watermark number other than zero so that a stamp
    // is drawn, a stamp scale of 100 %, and the word that asks for correction. The rest of the
    // header stays zero.
    std::memcpy(stamped.data() + kHeaderWatermark, &watermark, 4);
    std::memcpy(stamped.data() + kHeaderStamp + 542, &scale, 2);
    std::memcpy(stamped.data() + kHeaderCorrectionWord, &correction, 2);
    for (std::uint8_t code : {static_cast<std::uint8_t>(kRecPageBegin), static_cast<std::uint8_t>(kRecPageEnd)})
        stamped.insert(stamped.end(), {code, 0, 0, 0});
    job.m_pStampFiles = &stamps;
    job.m_words.m_dwRunFlags = kRunBanded | kRunCorrection;
    auto output = std::make_unique<RecordingOutput>();
    // The reference is taken before the pointer moves into the job. Moving a unique_ptr leaves the
    // object where it is, so the reference holds until the output slot is reset at the end of the
    // test.
    const RecordingOutput& drawn = *output;
    job.m_pOutputKind[1] = std::move(output);
    CJobPage p(&job, stamped.data(), static_cast<std::uint32_t>(stamped.size()), nullptr, 0, &job.m_pStoreSlot[0]);
    p.m_rcTarget = {0, 0, 1000, 2000};
    // The two bands split the 2000-high target in half without overlap, and the same page object
    // renders both, as it would in banded printing.
    for (const RecordRect& band : {RecordRect{0, 0, 1000, 1000}, RecordRect{0, 1000, 1000, 2000}}) {
        p.SetBand(band);
        EXPECT_EQ(p.RenderPage(), 1) << band.top;
    }
    // Must stop the test on failure, because the next check reads through this pointer.
    ASSERT_NE(p.m_pCorrection, nullptr) << "the page's word asks for correction";
    EXPECT_EQ(p.m_pCorrection->m_nImages, 0u) << "no stamp joined the page's correction set";
    EXPECT_EQ(drawn.Count("image"), 2u) << "the stamp over each band";
    // The stamp source is a local while the job belongs to the fixture and lives longer, so the
    // pointer is taken out before the local goes away.
    job.m_pStampFiles = nullptr;
    job.m_pOutputKind[1].reset();
}

// The stamp's picture is read and built on the first band that draws it and kept in the job: a
// later band and the next page with the same stamp draw it as it was built, without reading its
// file; a page whose stamp differs builds it anew; a file that cannot be read is tried again on
// every band, each band noting the error.
TEST_F(SheetPassesTest, TheStampIsBuiltOnceAndAgainWhenItChanges)
{
    struct CountedStamp : JcStampFiles {
        Bytes bmp;
        int reads = 0;
        std::optional<std::vector<std::uint8_t>> Read(const std::u16string&) override
        {
            // Counted before the picture is looked at, so that failed attempts show up in the
            // number too.
            ++reads;
            if (bmp.empty()) return std::nullopt;
            return bmp;
        }
        std::optional<std::vector<std::uint8_t>> Resource(std::uint16_t) override { return std::nullopt; }
    } stamps;
    // The destination of each image drawn.
    struct PlacedImages : RecordingOutput {
        // Replaces the plain "image" line with the destination rectangle, read from four 32-bit
        // fields at bytes 4 to 16. It keeps the "image" prefix so the filter in the loop below
        // still finds it.
        std::int32_t DrawImage(const std::uint8_t* r, std::size_t, const std::uint8_t* block, std::size_t, const std::uint8_t*) override
        {
            calls.push_back("image " + std::to_string(I32(r + 4)) + "," + std::to_string(I32(r + 8)) + "," +
                            std::to_string(I32(r + 12)) + "," + std::to_string(I32(r + 16)) + (block ? "" : " none"));
            return 1;
        }
    };
    stamps.bmp = TwoByTwoBmp();
    // A page whose stamp, from a file, is `scale` % of the page in its centre.
    auto stamped = [](std::int16_t scale) {
        Bytes b(kPageHeaderSize);
        const std::int32_t watermark = 1;
        std::memcpy(b.data() + kHeaderWatermark, &watermark, 4);
        const std::u16string path = u"C:\\Stamps\\draft copy.bmp";
        // Copies the path's UTF-16 units without a terminator; the zeroed header behind them
        // supplies it. The path is the same on every page, so the scale is what makes one stamp
        // differ from another.
        std::memcpy(b.data() + kHeaderStamp + 8, path.data(), path.size() * 2);
        std::memcpy(b.data() + kHeaderStamp + 542, &scale, 2);
        for (std::uint8_t code : {static_cast<std::uint8_t>(kRecPageBegin), static_cast<std::uint8_t>(kRecPageEnd)})
            b.insert(b.end(), {code, 0, 0, 0});
        return b;
    };
    // The stamp's place follows from this size. The picture is square, so at 100 % it is 1000 wide
    // and 1000 high and is centred at (2000 - 1000) / 2 = 500 from the top. At 50 % it is 500 x
    // 500, starting at 250, 750.
    job.m_block.m_nPageWidth = 1000;
    job.m_block.m_nPageHeight = 2000;
    job.m_pStampFiles = &stamps;
    job.m_words.m_dwRunFlags = kRunBanded;
    auto output = std::make_unique<PlacedImages>();
    PlacedImages& drawn = *output;
    job.m_pOutputKind[1] = std::move(output);
    // The read counts run on from page to page because the counter is not reset: one read for the
    // first page, none for the second, one more for the new size, then two for the unreadable
    // file, one per band. The order of the rows therefore matters.
    const struct {
        std::int16_t scale;
        bool readable;
        int reads;                    // the file's reads after the page's two bands
        std::string image;            // each band's image
        bool error;
    } pages[] = {
        {100, true, 1, "image 0,500,1000,1500", false},
        {100, true, 1, "image 0,500,1000,1500", false},   // the same stamp on the next page
        {50, true, 2, "image 250,750,750,1250", false},   // another size: built anew
        {40, false, 4, "", true},                         // unreadable: tried on each band
    };
    for (const auto& c : pages) {
        // An empty picture makes Read fail. It is not filled again, so an unreadable case has to
        // come after the readable ones.
        if (!c.readable) stamps.bmp.clear();
        const Bytes page = stamped(c.scale);
        // Each page is a new object that is gone at the end of its turn, so a stamp reused on the
        // next page can only have been kept by the job.
        CJobPage p(&job, page.data(), static_cast<std::uint32_t>(page.size()), nullptr, 0, &job.m_pStoreSlot[0]);
        p.m_rcTarget = {0, 0, 1000, 2000};
        drawn.calls.clear();
        // Cleared for each page so that the error bit checked below belongs to this page and not
        // to an earlier one.
        job.m_words.m_dwErrorFlags = 0;
        for (const RecordRect& band : {RecordRect{0, 0, 1000, 1000}, RecordRect{0, 1000, 1000, 2000}}) {
            p.SetBand(band);
            p.RenderPage();
        }
        EXPECT_EQ(stamps.reads, c.reads) << "scale " << c.scale;
        std::vector<std::string> images;
        for (const std::string& call : drawn.calls)
            if (call.rfind("image", 0) == 0) images.push_back(call);
        // An unreadable stamp must leave no image line at all; an image drawn without its block
        // would be listed with " none" and fail the comparison.
        const std::vector<std::string> expected = c.readable ? std::vector<std::string>{c.image, c.image} : std::vector<std::string>{};
        EXPECT_EQ(images, expected) << "scale " << c.scale;
        EXPECT_EQ((job.m_words.m_dwErrorFlags & kErrorOpenSegment) != 0, c.error) << "scale " << c.scale;
    }
    job.m_pStampFiles = nullptr;
    job.m_pOutputKind[1].reset();
}

TEST_F(SheetPassesTest, CuttingGuidesFollowTheTilesPosition)
{
    // Both flags are set for the guides. At 720 dpi the three 1/360 inch of pen width become 3 x
    // 720 / 360 = 6 dots, which keeps the pen's half width visible in the coordinates: the far
    // edges are 1000 - 3 = 997 and 2000 - 3 = 1997.
    job.m_words.m_dwRunFlags = kRunPoster | kRunPosterGuides;
    job.m_block.m_wResX = 720;   // pen width To360(3, 720) = 6, half 3
    struct Case {
        std::uint32_t tiles, tile;
        JcPoint origin;
        std::vector<std::string> lines;
    } cases[] = {
        // Two tiles on a portrait sheet stand side by side. The output sees tile coordinates: the
        // lines in sheet coordinates (902 for a tile at 900) arrive off the tile's origin.
        {2, 0, {0, 0}, {"seg18 997,2,997,1997"}},
        {2, 1, {900, 0}, {"seg18 2,2,2,1997"}},
        // The top-left tile of four: right and bottom; the last tile: left and top.
        {4, 0, {0, 0}, {"seg18 997,2,997,1997", "seg18 2,1997,997,1997"}},
        {4, 3, {900, 1800}, {"seg18 2,2,2,1997", "seg18 2,2,997,2"}},
        // The middle tile of nine draws all four edges.
        {9, 4, {900, 1800}, {"seg18 2,2,2,1997", "seg18 2,2,997,2", "seg18 997,2,997,1997", "seg18 2,1997,997,1997"}},
    };
    for (const auto& c : cases) {
        // Tiles count from zero, row by row, so of four tiles 0 is the top left and 3 the bottom
        // right. A guide is expected on each side that has a neighbouring tile.
        job.m_nPosterTiles = c.tiles;
        auto p = Page();
        p->m_ptCellOrigin = c.origin;
        p->m_nCellIndex = c.tile;
        out.calls.clear();
        p->DrawCuttingGuides(out);
        std::vector<std::string> lines;
        for (const auto& call : out.calls)
            if (call.rfind("seg", 0) == 0) lines.push_back(call);
        // Compares the whole list, so the order counts as well: left, top, right, bottom, leaving
        // out the sides that have no guide.
        EXPECT_EQ(lines, c.lines) << c.tiles << " tiles, tile " << c.tile;
        EXPECT_TRUE(out.Has("pen 0 w6 0")) << "a solid black pen three 1/360 inch wide";
    }
}

TEST_F(SheetPassesTest, SheetCutLinesDashByResolutionAcrossTheSheet)
{
    // The upper line lies at this margin. On a landscape sheet the same value is used from the
    // left instead, as the last checks of this test show.
    job.m_nUiMarginY = 30;
    for (const auto& [dpi, dash] : {std::pair{120, 20}, {150, 15}, {180, 15}, {360, 12}}) {
        job.m_block.m_wResX = static_cast<std::uint16_t>(dpi);
        auto p = Page();
        // An offset other than zero shows two things: the cut lines still arrive at sheet
        // coordinates such as 0,30, and the pass puts the offset back when it is done.
        p->m_ptSheetOffset = {5, 9};
        out.calls.clear();
        p->DrawSheetCutLines(out);
        ASSERT_GE(out.calls.size(), 2u);
        const std::string dashes = " dash2x" + std::to_string(dash);
        // Each of the two lines is drawn twice, once with the white pen and once with the black
        // one. That gives two pens of each colour and four finished paths. The far ends lie on the
        // last dot: 1000 - 1 = 999 and 2000 - 1 = 1999.
        EXPECT_EQ(out.Count("pen 87 w1 FFFFFF" + dashes), 2u) << dpi << " " << ::testing::PrintToString(out.calls);
        EXPECT_EQ(out.Count("pen 7 w1 0" + dashes), 2u) << dpi;
        EXPECT_EQ(out.Count("seg18 0,30,999,30"), 2u) << "portrait: across at the top margin, white then black";
        EXPECT_EQ(out.Count("seg18 0,1999,999,1999"), 2u);
        EXPECT_EQ(out.Count("end 4"), 4u);
        EXPECT_EQ(p->m_ptSheetOffset, (JcPoint{5, 9})) << "restored after the pass";
        // The dash entries themselves.
        JcPassRecords r;
        // A pen record is 20 bytes plus 4 for each dash entry, so two entries give 28 and the
        // first sits at byte 20, where the recording output reads it.
        r.Pen(0x87, 0, 1, 0xFFFFFF, 0, {static_cast<std::uint32_t>(dash), static_cast<std::uint32_t>(dash)});
        EXPECT_EQ(r.Bytes().size(), 28u);
        EXPECT_EQ(I32(r.Bytes().data() + 20), dash);
    }
    // The resolution is still 360 from the loop's last turn. The lines now run down the sheet, at
    // x = 30 and x = 999.
    job.m_block.m_wOrientation = 2;
    auto p = Page();
    out.calls.clear();
    p->DrawSheetCutLines(out);
    EXPECT_EQ(out.Count("seg18 30,0,30,1999"), 2u) << "landscape: down the sheet";
    EXPECT_EQ(out.Count("seg18 999,0,999,1999"), 2u);
}

TEST_F(SheetPassesTest, OverlapMarksInColourOrBlack)
{
    job.m_words.m_dwRunFlags = kRunPoster;
    job.m_nPosterTiles = 4;
    // The value 1 is the monochrome setting and 2 stands for colour; the page is built anew for
    // each so that no state carries over.
    for (const std::int16_t colour : {std::int16_t{2}, std::int16_t{1}}) {
        job.m_block.m_wColor = colour;
        auto p = Page();
        out.calls.clear();
        p->DrawOverlapMarks(out);
        EXPECT_EQ(out.Count("seg6 "), 8u) << "eight mark boxes";
        EXPECT_EQ(out.Count("brush FFFFFF"), 4u) << "four white edge strips";
        EXPECT_TRUE(out.Has("seg18 97,0,0,0,0,2000,97,2000")) << "the left strip, 98/100 of a hundred 1/360 inch";
        // Boxes include their last dot: 98 + 142 - 1 = 239 and 84 - 1 = 83. The mark starts at 98,
        // directly after the strip that covers 0 to 97.
        EXPECT_TRUE(out.Has("seg6 98,0,239,83")) << "mark 0 at (98, 0), 142 x 84";
        // Red ("FF") and blue ("FF0000") pens: lines on marks 1, 3, 5, 7; monochrome: black only.
        EXPECT_EQ(out.Count("pen 0 w1 FF"), colour == 1 ? 0u : 8u);
        EXPECT_EQ(out.Count("pen 0 w1 FF0000"), colour == 1 ? 0u : 4u);
        // The red prefix also matches the blue pens, so 8 means four red and four blue. In
        // monochrome those eight turn black, which is why the black count goes from 9 to 9 + 8 =
        // 17.
        EXPECT_EQ(out.Count("pen 0 w1 0"), colour == 1 ? 17u : 9u);
    }
}

TEST_F(SheetPassesTest, TargetMarkFrameRollMarginAndCutterReserve)
{
    // Target mark: outer 36, inner 18 (1/360 inch) at (400, 500) with the origin (100, 100).
    const std::uint32_t mark[5] = {36, 18, 400, 500, 1};
    std::memcpy(job.m_targetMark, mark, sizeof mark);
    const std::int32_t origin[2] = {100, 100};
    std::memcpy(job.m_block.reserved2072, origin, sizeof origin);
    auto p = Page();
    // The centre is the mark's position less the origin: (400 - 100, 500 - 100) = (300, 400). The
    // outer radius 36 gives the box 264,364 to 336,436 and the inner radius 18 gives 282,382 to
    // 318,418.
    p->DrawTargetMark(out);
    EXPECT_TRUE(out.Has("seg3 264,364,336,436,300,364,300,436")) << "left half: the arc down its right side";
    EXPECT_TRUE(out.Has("seg18 300,2000,0,2000,0,0,300,0"));
    EXPECT_TRUE(out.Has("seg3 264,364,336,436,300,436,300,364"));
    EXPECT_TRUE(out.Has("seg7 282,382,318,418")) << "the circle";
    EXPECT_TRUE(out.Has("clip 0,0,1000,2000"));
    // An inner radius of 0 draws nothing; nor does a mark not enabled.
    for (const std::uint32_t at : {1u, 4u}) {
        // Starts from the full mark on each turn so that a single field is zero: entry 1 is the
        // inner radius and entry 4 the enable value.
        std::uint32_t off[5] = {36, 18, 400, 500, 1};
        off[at] = 0;
        std::memcpy(job.m_targetMark, off, sizeof off);
        out.calls.clear();
        p->DrawTargetMark(out);
        EXPECT_TRUE(out.calls.empty()) << at;
    }
    // Mirrored portrait: x from the right.
    std::memcpy(job.m_targetMark, mark, sizeof mark);
    // With this layout flag the centre's x becomes 1000 - 300 = 700, so the circle spans 682 to
    // 718 while its height on the sheet stays the same.
    job.m_block.m_wLayoutFlags = 0x2000;
    out.calls.clear();
    p->DrawTargetMark(out);
    EXPECT_TRUE(out.Has("seg7 682,382,718,418"));
    job.m_block.m_wLayoutFlags = 0;

    out.calls.clear();
    p->DrawPageFrame(out);
    // The frame follows the source rectangle, not the target, and the exact list shows that
    // nothing but the mix mode and the pen comes before it.
    EXPECT_EQ(out.calls, (std::vector<std::string>{"mix 13", "pen 0 w1 0", "seg6 0,0,800,1500"}));

    // The cutter reserve: the side by the stamp and output flags, never in a preview.
    job.m_block.m_nCutReserve = 50;
    // The strip is 50 deep. Portrait puts it at the bottom (1950 to 2000), or at the top with
    // 0x800000. Landscape puts it on the left with either the stamp flag 0x200000 or the output
    // flag 0x1000000, and adding 0x4000000 moves it to the right (950 to 1000).
    const struct {
        std::uint32_t output, stamp;
        std::int16_t orientation;
        const char* strip;
    } reserve[] = {
        {0x4000, 0, 1, "seg18 0,1950,0,2000,1000,2000,1000,1950"},
        {0x4000 | 0x800000, 0, 1, "seg18 0,0,0,50,1000,50,1000,0"},
        {0x4000, 0x200000, 2, "seg18 0,0,0,2000,50,2000,50,0"},
        {0x4000 | 0x1000000, 0, 2, "seg18 0,0,0,2000,50,2000,50,0"},
        {0x4000 | 0x1000000 | 0x4000000, 0, 2, "seg18 950,0,950,2000,1000,2000,1000,0"},
    };
    for (const auto& r : reserve) {
        job.m_block.m_dwOutputFlags = r.output;
        job.m_dwStampFlags = r.stamp;
        job.m_block.m_wOrientation = r.orientation;
        out.calls.clear();
        p->BlankCutterReserve(out);
        EXPECT_TRUE(out.Has(r.strip)) << r.strip;
        EXPECT_TRUE(out.Has("brush FFFFFF"));
    }
    // The reserve and the output flags of the last case are still set, so the preview flag alone
    // is what keeps the output empty.
    job.m_words.m_dwRunFlags = kRunPreview;
    out.calls.clear();
    p->BlankCutterReserve(out);
    EXPECT_TRUE(out.calls.empty());
    job.m_words.m_dwRunFlags = 0;
    job.m_block.m_dwOutputFlags = 0;
    job.m_dwStampFlags = 0;
    job.m_block.m_wOrientation = 1;

    // The roll margin: an L right of and below the page, clipped first with feed gaps.
    job.m_block.m_wLayoutFlags = 0x1 | 0x4;
    out.calls.clear();
    p->m_rcTarget = {0, 0, 900, 1800};
    // The target is smaller than the sheet here, 900 x 1800, which leaves room for the L. Its
    // outer edge reaches 1008 and 2008, eight dots past the sheet, so a clip cut to the target
    // would hide it.
    p->DrawPasses(out);
    EXPECT_TRUE(out.Has("clip 0,0,1008,2008")) << "the gap's clip, not within the target";
    EXPECT_TRUE(out.Has("seg18 1008,0,900,0,900,1800,0,1800,0,2008,1008,2008"));
}

TEST_F(SheetPassesTest, DrawPassesChoosesOneDecoration)
{
    // Each row sets more than one flag where a choice is to be made: frames win over cut lines,
    // and so do the poster's marks or guides. The stamp flag decides between marks and guides. The
    // guides show as a pen of width 3 because the job is at 360 dpi.
    const struct {
        std::uint32_t run, stamp;
        const char* has;
        const char* lacks;
    } cases[] = {
        {kRunFrames | kRunCutLines, 0, "seg6 0,0,800,1500", "pen 87"},
        {kRunPosterGuides | kRunCutLines | kRunPoster, kStampPosterMarks, "seg6 98,0,239,83", "pen 87"},
        {kRunPosterGuides | kRunCutLines | kRunPoster, 0, "pen 0 w3 0", "pen 87"},
        {kRunCutLines, 0, "pen 87 w1 FFFFFF dash2x12", "seg6"},
    };
    job.m_nPosterTiles = 4;
    for (const auto& c : cases) {
        job.m_words.m_dwRunFlags = c.run;
        job.m_dwStampFlags = c.stamp;
        auto p = Page();
        p->m_nCellIndex = 0;
        out.calls.clear();
        EXPECT_EQ(p->DrawPasses(out), 1);
        // The strings are prefixes, so "seg6" in the last row rules out every box and "pen 87"
        // every white cut line, whatever follows.
        EXPECT_GE(out.Count(c.has), 1u) << c.has;
        EXPECT_EQ(out.Count(c.lacks), 0u) << c.lacks;
        EXPECT_EQ(p->m_rcTarget, (RecordRect{0, 0, 1000, 2000})) << "the target is restored";
    }
    job.m_words.m_dwRunFlags = 0;
    job.m_dwStampFlags = 0;
}

TEST_F(SheetPassesTest, ClipAreaWithinTargetPosterCellAndBand)
{
    auto p = Page();
    // The first clip is cut to the overlap with this target, giving 100,100,300,300. The second
    // has no overlap and is dropped. The same clip passes unchanged when Execute gets 1 as its
    // last argument, which accounts for two lines from three calls.
    p->m_rcTarget = {100, 100, 500, 500};
    JcPassRecords r;
    // Within the target; wholly outside it nothing reaches the output.
    r.Clip(0, 0, 300, 300).Execute(&job.m_recordState, out);
    r.Clip(600, 600, 700, 700).Execute(&job.m_recordState, out);
    r.Clip(600, 600, 700, 700).Execute(&job.m_recordState, out, 1);
    EXPECT_EQ(out.calls, (std::vector<std::string>{"clip 100,100,300,300", "clip 600,600,700,700"}));
    // Poster printing: off the cell origin.
    job.m_words.m_dwRunFlags = kRunPoster;
    // The clip is cut to the target first and then moved: 100 - 50 = 50 and 100 - 20 = 80 for the
    // near corner, 250 and 280 for the far one.
    p->m_ptCellOrigin = {50, 20};
    out.calls.clear();
    r.Clip(0, 0, 300, 300).Execute(&job.m_recordState, out);
    EXPECT_EQ(out.calls, (std::vector<std::string>{"clip 50,80,250,280"}));
    // Banded: a clip that misses the band (moved by the sheet offset) marks the page.
    job.m_words.m_dwRunFlags = kRunBanded;
    p->m_ptCellOrigin = {};
    // With this offset the clip's rows 100 to 300 count as 1100 to 1300 when compared with the
    // band, so the band 0 to 64 misses them.
    p->m_ptSheetOffset = {0, 1000};
    p->m_rcBand = {0, 0, 1000, 64};
    out.calls.clear();
    r.Clip(100, 100, 300, 300).Execute(&job.m_recordState, out);
    EXPECT_TRUE(out.calls.empty());
    EXPECT_TRUE(p->m_dwFlags & kPageClipOutside);
    // Cleared by hand so that the last check shows the second clip did not set it. That clip meets
    // the band at 1100 to 1164 and still reaches the output whole, neither moved by the offset nor
    // cut to the band.
    p->m_dwFlags &= ~kPageClipOutside;
    p->m_rcBand = {0, 1100, 1000, 1164};
    r.Clip(100, 100, 300, 300).Execute(&job.m_recordState, out);
    EXPECT_EQ(out.calls, (std::vector<std::string>{"clip 100,100,300,300"}));
    EXPECT_FALSE(p->m_dwFlags & kPageClipOutside);
    job.m_words.m_dwRunFlags = 0;
}

// Filled boxes (compound records with part B) in both widths: at their place on a plain sheet,
// off the cell origin on a poster tile, like the clip around them.
TEST_F(SheetPassesTest, FilledBoxesFollowThePosterCell)
{
    // Builds a record with nothing but a box in part B: the header and zeroes up to byte 28 (wide)
    // or 16, then the box and its value. The wide form ends at 48 bytes and the 16-bit one at 28,
    // since its value also takes four bytes.
    auto box = [](bool wide, std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b) {
        Bytes rec = {static_cast<std::uint8_t>(wide ? kRecCompound32 : kRecCompound16), 0x02, 0, 0};
        rec.resize(wide ? 28 : 16, 0);
        for (std::int32_t v : {l, t, r, b, 0x00336699}) {
            for (int k = 0; k < (wide ? 4 : 2); ++k) rec.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
        }
        if (!wide) {   // the 16-bit form's value is a u32 too
            rec.pop_back(), rec.pop_back();
            for (int k = 0; k < 4; ++k) rec.push_back(static_cast<std::uint8_t>(0x00336699 >> (8 * k)));
        }
        return rec;
    };
    // Puts the record behind a zeroed page header, as a store expects it, but gives the store the
    // record's length without that header. The store and its slot are declared before the record,
    // so they are still there when the record is destroyed. A record that cannot be created gives
    // -1.
    auto draw = [&](const Bytes& rec) {
        Bytes block(kPageHeaderSize);
        block.insert(block.end(), rec.begin(), rec.end());
        CRecordStore store(&job.m_words, nullptr);
        store.SetMemory(block.data(), static_cast<std::uint32_t>(rec.size()));
        CRecordStore* slot = &store;
        std::unique_ptr<CRecord> r = CreateRecord(&job.m_recordState, &slot, 0);
        return r ? r->Draw(out) : -1;
    };
    auto p = Page();
    for (const bool wide : {true, false}) {
        SCOPED_TRACE(wide);
        job.m_words.m_dwRunFlags = 0;
        p->m_ptCellOrigin = {};
        out.calls.clear();
        ASSERT_EQ(draw(box(wide, 100, 200, 300, 400)), 1);
        EXPECT_EQ(out.calls, (std::vector<std::string>{"box 100,200,300,400"}));
        job.m_words.m_dwRunFlags = kRunPoster;
        p->m_ptCellOrigin = {50, 120};
        out.calls.clear();
        ASSERT_EQ(draw(box(wide, 100, 200, 300, 400)), 1);
        EXPECT_EQ(out.calls, (std::vector<std::string>{"box 50,80,250,280"}));
        // Not a poster: the cell origin is not looked at.
        job.m_words.m_dwRunFlags = 0;
        // The cell origin is still 50,120 from the poster step, so an unchanged box shows that it
        // is the run flag that switches the shift on.
        out.calls.clear();
        ASSERT_EQ(draw(box(wide, 100, 200, 300, 400)), 1);
        EXPECT_EQ(out.calls, (std::vector<std::string>{"box 100,200,300,400"}));
    }
    // Far off the origin the coordinates stay within 32 bits.
    job.m_words.m_dwRunFlags = kRunPoster;
    // Left minus origin would be 2000000000 + 2000000000, beyond the largest 32-bit value, so it
    // stops at 2147483647. The vertical differences stop at -2147483648 in the same way instead of
    // wrapping round.
    p->m_ptCellOrigin = {-2000000000, 2000000000};
    out.calls.clear();
    ASSERT_EQ(draw(box(true, 2000000000, -2000000000, 2100000000, -1900000000)), 1);
    EXPECT_EQ(out.calls, (std::vector<std::string>{"box 2147483647,-2147483648,2147483647,-2147483648"}));
    job.m_words.m_dwRunFlags = 0;
    p->m_ptCellOrigin = {};
}

TEST_F(SheetPassesTest, RenderingAroundThePasses)
{
    job.m_pOutputKind[1] = std::make_unique<RecordingOutput>();
    // A plain pointer for reading the calls; the job owns the output, so it must not be used after
    // the slot is reset at the end.
    auto* noted = static_cast<RecordingOutput*>(job.m_pOutputKind[1].get());
    // A page without recorded data gets the cut lines only, without frames.
    job.m_words.m_dwRunFlags = kRunCutLines | kRunFrames | kRunWatermark;
    {
        // No data and a length of zero make a page with nothing recorded. The frame and watermark
        // flags are set so that the checks can show they have no effect here and are back in place
        // afterwards.
        CJobPage empty(&job, nullptr, 0, nullptr, 0, &job.m_pStoreSlot[1]);
        empty.m_rcTarget = {0, 0, 1000, 2000};
        empty.m_rcSource = {0, 0, 800, 1500};
        EXPECT_EQ(empty.RenderPage(), 1);
        EXPECT_EQ(noted->Count("pen 87"), 2u);
        EXPECT_EQ(noted->Count("seg6"), 0u) << "no page frame";
        EXPECT_EQ(job.m_words.m_dwRunFlags, kRunCutLines | kRunFrames | kRunWatermark) << "restored";
    }
    noted->calls.clear();
    job.m_words.m_dwRunFlags = 0;
    {
        CJobPage empty(&job, nullptr, 0, nullptr, 0, &job.m_pStoreSlot[1]);
        EXPECT_EQ(empty.RenderPage(), 1);
        EXPECT_TRUE(noted->calls.empty()) << "no cut lines: nothing";
    }
    // A page with a box record: the frame follows the records; in a band that misses the page's
    // area only the passes run.
    Bytes block(kPageHeaderSize);
    const std::int32_t keepWatermark = 7;
    std::memcpy(block.data() + kHeaderWatermark, &keepWatermark, sizeof keepWatermark);
    for (std::uint8_t v : {static_cast<std::uint8_t>(kRecPageBegin), std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}}) block.push_back(v);
    Bytes box = {kRecCompound32, 0x02, 0, 0};
    auto put = [&](std::int32_t v) {
        for (int i = 0; i < 4; ++i) box.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
    };
    // Bounds, eight zero bytes and then the box with its value: 4 + 16 + 8 = 28 bytes come before
    // part B, the same wide layout the filled box test uses.
    for (std::int32_t v : {0, 10, 100, 20}) put(v);
    box.insert(box.end(), 8, 0);
    for (std::int32_t v : {0, 10, 100, 20, 0}) put(v);
    block.insert(block.end(), box.begin(), box.end());
    for (std::uint8_t v : {static_cast<std::uint8_t>(kRecPageEnd), std::uint8_t{0}, std::uint8_t{0}, std::uint8_t{0}}) block.push_back(v);
    CJobPage p(&job, block.data(), static_cast<std::uint32_t>(block.size()), nullptr, 0, &job.m_pStoreSlot[2]);
    p.m_rcTarget = {0, 0, 500, 500};
    // One less than the target on both sides, so the frame's line cannot be mistaken for the page
    // area's clip.
    p.m_rcSource = {0, 0, 499, 499};
    job.m_words.m_dwRunFlags = kRunFrames;
    noted->calls.clear();
    ASSERT_EQ(p.RenderPage(), 1);
    // Must hold before the first, second and last entries are looked at.
    ASSERT_GE(noted->calls.size(), 3u);
    EXPECT_EQ(noted->calls[0], "clip 0,0,500,500") << "the page area first";
    EXPECT_EQ(noted->calls[1], "box 0,10,100,20");
    EXPECT_EQ(noted->calls.back(), "seg6 0,0,499,499") << "the frame last";
    job.m_words.m_dwRunFlags = kRunFrames | kRunBanded | kRunWatermark;
    // The page's area ends at row 500 and this band starts at 1000. The same page object is
    // rendered again, so the missing box comes from the band and not from different records.
    p.SetBand({0, 1000, 1000, 1064});
    noted->calls.clear();
    ASSERT_EQ(p.RenderPage(), 1);
    EXPECT_EQ(noted->Count("box"), 0u) << "the page's area lies outside the band";
    EXPECT_EQ(noted->Count("seg6"), 1u) << "the passes still run";
    EXPECT_TRUE(job.m_words.m_dwRunFlags & kRunWatermark) << "restored after the passes";
    job.m_words.m_dwRunFlags = 0;
    job.m_pOutputKind[1].reset();
}

// A renderer of a 16 x 4 picture that counts its calls.
struct CountingRenderer : JcDateRenderer {
    int calls = 0;
    bool lastMirror = false;
    std::optional<JcDatePicture> Render(const JcSystemTime&, std::uint32_t, bool mirror) override
    {
        ++calls;
        lastMirror = mirror;
        JcDatePicture p;
        p.width = 16, p.height = 4, p.stride = 4;
        // At one bit per dot a row of 16 takes two bytes, padded to the stride of four, and four
        // rows make the 16 bytes.
        p.bits.assign(16, 0xF0);
        return p;
    }
};

TEST_F(SheetPassesTest, TheDateStampAtTheSheetsTopCornerBuiltOncePerPosition)
{
    // Shared by all the stamps in this test and declared first, because each of them keeps a
    // pointer to it. The call count also shows whether a stamp was drawn afresh.
    CountingRenderer renderer;
    CDateStamp stamp(&renderer);
    const RecordRect area{0, 0, 1000, 2000};
    const auto* r = stamp.BuildRecord({}, {0, 0}, {3, 5}, area, 360, false, false);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ((*r)[0], kRecImage32);
    EXPECT_EQ((*r)[2], 0xCC);
    EXPECT_EQ(I32(r->data() + 4), 1000 - 16 + 3) << "top right, moved by the shift";
    EXPECT_EQ(I32(r->data() + 8), 5);
    EXPECT_EQ(I32(r->data() + 12), 1000 + 3);
    EXPECT_EQ(I32(r->data() + 16), 4 + 5);
    // The same pointer comes back for the same arguments, so the record belongs to the stamp and
    // must not outlive it.
    EXPECT_EQ(stamp.BuildRecord({}, {0, 0}, {3, 5}, area, 360, false, false), r);
    EXPECT_EQ(renderer.calls, 1) << "the next band of the same page reuses it";
    // Mirror: the left edge; poster printing: at the tile's position.
    CDateStamp mirrored(&renderer);
    r = mirrored.BuildRecord({}, {0, 0}, {}, area, 360, true, false);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(I32(r->data() + 4), 0);
    EXPECT_TRUE(renderer.lastMirror);
    CDateStamp poster(&renderer);
    r = poster.BuildRecord({}, {200, 300}, {}, area, 360, false, true);
    ASSERT_NE(r, nullptr);
    // The tile's position is added to the place in the corner: 200 + 1000 - 16 = 1184 across and
    // 300 down.
    EXPECT_EQ(I32(r->data() + 4), 200 + 1000 - 16);
    EXPECT_EQ(I32(r->data() + 8), 300);

    // Through the passes: an image over the whole sheet's clip, not band by band.
    CDateStamp jobStamp(&renderer);
    job.m_pDateStamp = &jobStamp;
    job.m_dwStampFlags = kStampDate;
    job.m_words.m_dwRunFlags = kRunBanded;
    auto p = Page();
    // The band is 64 rows high, yet the expected clip covers all 2000: the pass sets banding aside
    // for the date stamp and restores the run flags afterwards.
    p->m_rcBand = {0, 0, 1000, 64};
    out.calls.clear();
    p->DrawPasses(out);
    EXPECT_TRUE(out.Has("clip 0,0,1000,2000")) << "the date stamp's area";
    EXPECT_EQ(out.Count("image"), 1u);
    EXPECT_EQ(job.m_words.m_dwRunFlags, kRunBanded) << "restored";
    EXPECT_EQ(p->m_rcTarget, (RecordRect{0, 0, 1000, 2000}));
    // The stamp is a local of this test and the job is not, so the pointer is cleared while the
    // stamp still exists.
    job.m_pDateStamp = nullptr;
    job.m_dwStampFlags = 0;
    job.m_words.m_dwRunFlags = 0;
}

}  // namespace
}  // namespace kv::jobcontrol

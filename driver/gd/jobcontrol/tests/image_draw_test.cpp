// What an image record's draw hands the drawing entries, band after band: the record's fixed
// part with the placement written into it, the source rectangle and the picture's block in place.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/ImageData.h"
#include "driver/gd/jobcontrol/ImageRecord.h"
#include "driver/gd/jobcontrol/RecordFormat.h"
#include "driver/gd/jobcontrol/kit/accepting_drawing.h"
#include "driver/gd/jobcontrol/tests/image_record_bytes.h"

namespace kv::jobcontrol {
namespace {

using namespace kv::jobcontrol::testing;

// What one image draw received: the record's first bytes up to its source rectangle's end, the
// size, the source rectangle as given and where the block was.
struct Received {
    // Copied out, while the block is kept only as a pointer so the test can compare its address.
    Bytes fixed;
    std::size_t size = 0;
    std::array<std::int32_t, 4> source{};
    bool withSource = false;
    const std::uint8_t* block = nullptr;
    std::size_t blockSize = 0;
};

// Each DrawImage call appends one Received, so got holds the draws in call order.
struct NotedImages : JcAcceptingDrawing {
    std::vector<Received> got;
    std::int32_t DrawImage(const std::uint8_t* r, std::size_t size, const std::uint8_t* block, std::size_t blockSize,
                           const std::uint8_t* source) override
    {
        const bool wide = r[0] == kRecImage32;
        // Bytes per coordinate. The record's first byte selects the layout: 4 for kRecImage32,
        // otherwise 2.
        const std::size_t c = wide ? 4 : 2;
        Received g;
        // The 4 leading bytes and four destination coordinates make 20 or 12 bytes, and the source
        // rectangle adds 16 or 8, so 36 or 20 are kept. A shorter record is copied only as far as
        // size goes, which the test's size checks then report.
        g.fixed.assign(r, r + std::min<std::size_t>(size, (wide ? 20 : 12) + 4 * c));
        g.size = size;
        g.withSource = source != nullptr;
        // Both widths are stored as 32-bit values so one comparison serves either layout. A null
        // source leaves the zeros.
        for (int i = 0; source != nullptr && i < 4; ++i) g.source[i] = wide ? ReadI32(source + 4 * i) : ReadI16(source + 2 * i);
        g.block = block;
        g.blockSize = blockSize;
        got.push_back(std::move(g));
        return 1;
    }
};

// Reads four consecutive coordinates starting at byte offset at. There is no bounds check, so the
// caller must first make sure fixed reaches past the fourth one.
std::array<std::int32_t, 4> Coords(const Bytes& fixed, std::size_t at, bool wide)
{
    std::array<std::int32_t, 4> v{};
    for (int i = 0; i < 4; ++i) v[i] = wide ? ReadI32(fixed.data() + at + 4 * i) : ReadI16(fixed.data() + at + 2 * i);
    return v;
}

struct DrawCase {
    std::string name;
    bool wide;
    Bytes block;
    // Both are left, top, right, bottom.
    std::array<std::int32_t, 4> dst, src;
    // drawnDst is again four edges, but drawnSrc is left, top, width, height.
    std::array<std::int32_t, 4> drawnDst, drawnSrc;   // what the entries get
    bool padded = true;
};

const Bytes kGrey = [] {
    Bytes t;
    for (int i = 0; i < 256; ++i) t.insert(t.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0});
    return t;
}();
const Bytes kTwo = {0, 0, 0, 0, 255, 255, 255, 0};

TEST(ImageDraw, EntriesGetThePlacedFixedPartAndThePictureInPlace)
{
    // Placements are cut to the 1000 by 1000 page and the source shrinks in proportion. In the
    // left-cut case, destination -50..50 loses half its width, so source 10..90 loses 40 of its 80
    // columns and starts at 50 with width 40; rows 20..80 stay whole, giving {50, 20, 40, 60}.
    const std::vector<DrawCase> cases = {
        {"palette, bottom-up", true, Block(2, 40, 30, 40, kGrey), {100, 100, 140, 130}, {0, 0, 40, 30},
         {100, 100, 140, 130}, {0, 0, 40, 30}},
        {"24-bit, top-down", true, Block(5, 20, -10, 60, {}), {0, 0, 20, 10}, {0, 0, 20, 10}, {0, 0, 20, 10}, {0, 0, 20, 10}},
        {"1-bit, 16-bit record", false, Block(0, 64, 16, 8, kTwo), {10, 20, 74, 36}, {0, 0, 64, 16}, {10, 20, 74, 36},
         {0, 0, 64, 16}},
        {"24-bit cut at the right", true, Block(5, 200, 20, 600, {}), {900, 0, 1100, 20}, {0, 0, 200, 20},
         {900, 0, 1000, 20}, {0, 0, 100, 20}},
        {"palette cut at the bottom, 16-bit", false, Block(2, 10, 400, 12, kGrey), {0, 800, 10, 1200}, {0, 0, 10, 400},
         {0, 800, 10, 1000}, {0, 0, 10, 200}},
        {"part of the picture, cut at the left", true, Block(5, 100, 100, 300, {}), {-50, 0, 50, 100}, {10, 20, 90, 80},
         {0, 0, 50, 100}, {50, 20, 40, 60}},
        {"unpadded at the segment's end", false, Block(0, 3, 1, 1, kTwo), {1, 1, 4, 2}, {0, 0, 3, 1}, {1, 1, 4, 2},
         {0, 0, 3, 1}, false},
    };
    for (const DrawCase& k : cases) {
        SCOPED_TRACE(k.name);
        const Bytes record = ImageRecord(k.wide, k.block, k.dst, k.src, k.padded);
        MemoryPage page(record);
        JcRecordContext c;
        c.words = &page.words;
        c.pageWidth = c.pageHeight = c.drawableWidth = c.drawableHeight = 1000;
        auto r = CreateRecord(&c, &page.slot, 0);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->Length(), record.size());
        // The cast is unchecked; it relies on every case building an image record.
        auto* image = static_cast<CImageRecord*>(r.get());
        ASSERT_NE(image->Source(), nullptr);
        ASSERT_EQ(r->Prepare(), 1);
        NotedImages out;
        ASSERT_EQ(r->Draw(out), 1);
        // The second draw must give the same result as the first, so a cut placement may not be
        // cut again.
        ASSERT_EQ(r->Draw(out), 1) << "drawn again";
        ASSERT_EQ(out.got.size(), 2u);
        const std::size_t header = k.wide ? 20 : 12, c4 = k.wide ? 16 : 8;
        std::size_t blockSize = 0;
        const std::uint8_t* block = image->Source()->Block(&blockSize);
        for (const Received& g : out.got) {
            // These stop the test before Coords reads beyond the copied bytes.
            ASSERT_GE(g.size, header + c4);
            ASSERT_EQ(g.fixed.size(), header + c4);
            EXPECT_TRUE(std::equal(g.fixed.begin(), g.fixed.begin() + 4, record.begin()));
            EXPECT_EQ(Coords(g.fixed, 4, k.wide), k.drawnDst);
            const std::array<std::int32_t, 4> src = Coords(g.fixed, header, k.wide);
            // Width and height become right and bottom edges here: {50, 20, 40, 60} is expected as
            // {50, 20, 90, 80}.
            EXPECT_EQ(src, (std::array<std::int32_t, 4>{k.drawnSrc[0], k.drawnSrc[1], k.drawnSrc[0] + k.drawnSrc[2],
                                                         k.drawnSrc[1] + k.drawnSrc[3]}));
            EXPECT_TRUE(g.withSource);
            EXPECT_EQ(g.source, src) << "the source rectangle is the one in the fixed part";
            EXPECT_EQ(g.block, block) << "the picture's block itself, not a copy";
            EXPECT_EQ(g.blockSize, blockSize);
        }
        // Checked after both draws: the adjusted placement must reach the entries without being
        // written back into the page's record.
        EXPECT_TRUE(std::equal(record.begin(), record.end(), page.bytes.begin() + kPageHeaderSize)) << "the page unchanged";
    }
}

}  // namespace
}  // namespace kv::jobcontrol

// Image data and image records: conversions to 24 bits and their bounds, temporary image files,
// colour analysis, lightening, pattern enlargement, the pixels handed to the rendering module
// (bit and nibble copies, run-length expansion) and the clip of a placement.
#include "driver/gd/jobcontrol/ImageBits.h"
#include "driver/gd/jobcontrol/ImageData.h"
#include "driver/gd/jobcontrol/ImageRecord.h"
#include "driver/gd/jobcontrol/Stamps.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/JobPage.h"
#include "driver/gd/jobcontrol/RecordFormat.h"
#include "driver/gd/jobcontrol/kit/accepting_drawing.h"
#include "driver/gd/jobcontrol/tests/image_record_bytes.h"

namespace kv::jobcontrol {
namespace {

using namespace kv::jobcontrol::testing;

// An image block: header, table, pixels.
Bytes Block(std::uint16_t format, std::uint16_t coding, std::uint32_t width, std::uint32_t height, std::uint32_t stride,
            const Bytes& table, const Bytes& pixels, std::uint32_t identity = 0)
{
    Bytes b;
    Put16(b, format);
    Put16(b, coding);
    for (std::uint32_t v : {width, height, stride, static_cast<std::uint32_t>(table.size()),
                            static_cast<std::uint32_t>(pixels.size()), identity})
        Put32(b, v);
    b.insert(b.end(), table.begin(), table.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

JcImageHeader HeaderOf(const CImageData& d)
{
    std::size_t size = 0;
    const std::uint8_t* b = d.Block(&size);
    JcImageHeader h;
    EXPECT_TRUE(b != nullptr && JcReadImageHeader(b, size, &h));
    return h;
}

struct FakeFiles : JcImageFiles {
    std::map<std::string, Bytes> files;
    std::vector<std::string> deleted;
    std::optional<Bytes> Read(const std::string& path) override
    {
        auto it = files.find(path);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    void Delete(const std::string& path) override { deleted.push_back(path); }
};

TEST(ImageData, ConversionsTo24Bits)
{
    // An 8-bit palette picture of width 3 and stride 4 becomes width 4, stride 12; an index past
    // the table takes entry 0.
    const Bytes table = {10, 20, 30, 0, 40, 50, 60, 0};
    MemoryPage palette(Block(2, 0, 3, 1, 4, table, {1, 0, 7, 1}));
    CImageData p(&palette.slot, 0, static_cast<std::uint32_t>(palette.bytes.size() - kPageHeaderSize), false,
                 CImageData::kExpandPalette, nullptr);
    JcImageHeader h = HeaderOf(p);
    EXPECT_EQ(h.format, 5);
    EXPECT_EQ(h.width, 4u);
    EXPECT_EQ(h.stride, 12u);
    EXPECT_EQ(h.tableSize, 0u);
    EXPECT_EQ(h.pixelSize, 12u);
    EXPECT_TRUE(p.Flags() & kImageOwned);
    EXPECT_TRUE(p.Flags() & kImageExpanded);
    const std::uint8_t* px = p.Block() + kImageHeader;
    EXPECT_EQ(Bytes(px, px + 12), (Bytes{40, 50, 60, 10, 20, 30, 10, 20, 30, 40, 50, 60}));
    EXPECT_EQ(palette.bytes[kPageHeaderSize], 2) << "the recorded page stays as it was";

    // A 16-bit picture of stride 6 (3 pixels): 12-byte rows, three zero bytes of padding.
    Bytes sixteen;
    for (std::uint16_t v : {std::uint16_t{0x7FFF}, std::uint16_t{0x001F}, std::uint16_t{0x7C00}}) Put16(sixteen, v);
    MemoryPage s16(Block(4, 0, 3, 1, 6, {}, sixteen));
    CImageData d16(&s16.slot, 0, static_cast<std::uint32_t>(sixteen.size() + kImageHeader), false, 1, nullptr);
    h = HeaderOf(d16);
    EXPECT_EQ(h.stride, 12u);
    const std::uint8_t* q = d16.Block() + kImageHeader;
    EXPECT_EQ(Bytes(q, q + 12), (Bytes{255, 255, 255, 255, 0, 0, 0, 0, 255, 0, 0, 0})) << "blue, green, red per pixel";

    // 32 bits with bit fields (red in the low byte).
    Bytes masks;
    for (std::uint32_t m : {0xFFu, 0xFF00u, 0xFF0000u}) Put32(masks, m);
    Bytes px32;
    Put32(px32, 0x00332211);
    MemoryPage s32(Block(7, 3, 1, 1, 4, masks, px32));
    CImageData d32(&s32.slot, 0, static_cast<std::uint32_t>(s32.bytes.size() - kPageHeaderSize), false, 1, nullptr);
    q = d32.Block() + kImageHeader;
    EXPECT_EQ(Bytes(q, q + 3), (Bytes{0x33, 0x22, 0x11}));
    EXPECT_EQ(HeaderOf(d32).stride, 4u);

    // Pixel data shorter than stride x rows: no image, nothing read past the block.
    MemoryPage shortRows(Block(4, 0, 3, 4, 6, {}, sixteen));
    CImageData none(&shortRows.slot, 0, static_cast<std::uint32_t>(shortRows.bytes.size() - kPageHeaderSize), false, 1, nullptr);
    EXPECT_FALSE(none.HasImage());
    // A header whose table reaches past the block: no image.
    Bytes lying = Block(5, 0, 1, 1, 4, {}, {1, 2, 3, 0});
    lying[16] = 0xFF;
    MemoryPage bad(lying);
    CImageData refused(&bad.slot, 0, static_cast<std::uint32_t>(lying.size()), false, 1, nullptr);
    EXPECT_FALSE(refused.HasImage());
}

TEST(ImageData, TemporaryFilesAreDeletedOnlyAfterAGoodReadWhenAsked)
{
    FakeFiles files;
    files.files["C:\\spool\\img1.tmp"] = Block(5, 0, 1, 1, 4, {}, {1, 2, 3, 0});
    Bytes part = {'C', ':', '\\', 's', 'p', 'o', 'o', 'l', '\\', 'i', 'm', 'g', '1', '.', 't', 'm', 'p', 0, 0, 0};
    MemoryPage page(part);
    {
        CImageData kept(&page.slot, 0, 1, false, 1, &files);
        EXPECT_TRUE(kept.HasImage());
        EXPECT_EQ(kept.FilePath(), "C:\\spool\\img1.tmp");
        EXPECT_TRUE(files.deleted.empty()) << "not the last replay";
    }
    CImageData taken(&page.slot, 0, 1, true, 1, &files);
    EXPECT_TRUE(taken.HasImage());
    EXPECT_TRUE(taken.Flags() & kImageOwned);
    EXPECT_EQ(files.deleted, (std::vector<std::string>{"C:\\spool\\img1.tmp"}));
    // A file that cannot be read (or holds no image block) is kept and gives no image.
    files.deleted.clear();
    files.files["C:\\spool\\img1.tmp"] = {1, 2, 3};
    CImageData broken(&page.slot, 0, 1, true, 1, &files);
    EXPECT_FALSE(broken.HasImage());
    files.files.clear();
    CImageData missing(&page.slot, 0, 1, true, 1, &files);
    EXPECT_FALSE(missing.HasImage());
    EXPECT_TRUE(files.deleted.empty());
}

TEST(ImageData, ColourAnalysisLighteningAndPatterns)
{
    const struct {
        Bytes table;
        std::uint32_t result;
    } cases[] = {
        {{0, 0, 0, 0, 255, 255, 255, 0}, kImageBlackWhite},
        {{0, 0, 0, 0, 128, 128, 128, 0, 30, 30, 30, 0}, kImageBlackWhite},
        {{40, 40, 40, 0, 128, 128, 128, 0, 30, 30, 30, 0}, kImageGrey},
        {{40, 40, 40, 0, 10, 200, 30, 0, 30, 30, 30, 0}, kImageColoured},
        {{40, 40, 40, 0}, kImageGrey | kImageFewColours},
    };
    for (const auto& c : cases) {
        MemoryPage page(Block(1, 0, 1, 1, 4, c.table, {0, 0, 0, 0}));
        CImageData d(&page.slot, 0, static_cast<std::uint32_t>(page.bytes.size() - kPageHeaderSize), false, 1, nullptr);
        EXPECT_EQ(d.Analyse(0xCC), c.result) << c.table.size();
        EXPECT_EQ(d.Analyse(0xF0), 0u) << "a pattern copy does not read the source";
    }
    // Lightening: half of black is 128; black replaced by a colour first.
    MemoryPage page(Block(0, 0, 1, 1, 4, {0, 0, 0, 0, 255, 255, 255, 0}, {0, 0, 0, 0}));
    CImageData d(&page.slot, 0, static_cast<std::uint32_t>(page.bytes.size() - kPageHeaderSize), false, 1, nullptr);
    d.Lighten(50, 0, false);
    const std::uint8_t* t = d.Block() + kImageHeader;
    EXPECT_EQ(Bytes(t, t + 8), (Bytes{128, 128, 128, 0, 255, 255, 255, 0}));
    MemoryPage page2(Block(0, 0, 1, 1, 4, {0, 0, 0, 0}, {0, 0, 0, 0}));
    CImageData e(&page2.slot, 0, static_cast<std::uint32_t>(page2.bytes.size() - kPageHeaderSize), false, 1, nullptr);
    e.Lighten(100, 0x0000FF, true);
    t = e.Block() + kImageHeader;
    EXPECT_EQ(Bytes(t, t + 3), (Bytes{0, 0, 255})) << "red (0x0000FF) in blue, green, red order";

    EXPECT_EQ(JcPatternFactor(720), 4u);
    EXPECT_EQ(JcPatternFactor(540), 3u);
    EXPECT_EQ(JcPatternFactor(360), 2u);
    EXPECT_EQ(JcPatternFactor(150), 2u);
    // A 2 x 2 one-bit pattern (rows 10, 01) enlarged twice: rows 1100, 1100, 0011, 0011.
    const Bytes pattern = Block(0, 0, 2, 2, 1, {0, 0, 0, 0, 255, 255, 255, 0}, {0x80, 0x40});
    Bytes brush = {kRecBrush, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put32(brush, static_cast<std::uint32_t>(pattern.size()));
    brush.insert(brush.end(), pattern.begin(), pattern.end());
    const auto big = JcEnlargePattern(brush.data(), brush.size(), 2);
    ASSERT_TRUE(big.has_value());
    JcImageHeader h;
    ASSERT_TRUE(JcReadImageHeader(big->data() + 16, big->size() - 16, &h));
    EXPECT_EQ(h.width, 4u);
    EXPECT_EQ(h.height, 4u);
    EXPECT_EQ(h.stride, 1u);
    EXPECT_EQ(ReadU32(big->data() + 12), h.pixelSize + 8 + kImageHeader);
    const std::uint8_t* rows = big->data() + 16 + kImageHeader + 8;
    EXPECT_EQ(Bytes(rows, rows + 4), (Bytes{0xC0, 0xC0, 0x30, 0x30}));
    EXPECT_FALSE(JcEnlargePattern(brush.data(), brush.size() - 1, 2).has_value()) << "a pattern past its record";
}

TEST(ImageBits, CopiesRunLengthsAndSourceRectangles)
{
    std::uint8_t d[4] = {};
    const std::uint8_t bits[] = {0b10110011, 0b11110000};
    DsplCopyBits(bits, d, 6, 3, 1);
    EXPECT_EQ(d[0], 0b10011100);
    const std::uint8_t nibbles[] = {0x12, 0x34, 0x56};
    std::memset(d, 0, sizeof d);
    DsplCopyBits(nibbles, d, 3, 1, 4);
    EXPECT_EQ(d[0], 0x23);
    EXPECT_EQ(d[1], 0x40);

    // RLE8: bottom row first; end of line, a delta and end of bitmap; pixels skipped stay 0.
    const std::uint8_t rle[] = {3, 7, 0, 0, 0, 2, 1, 0, 1, 9, 0, 1};
    const Bytes out = JcExpandRle(rle, sizeof rle, 8, 4, 3, 4);
    EXPECT_EQ(out, (Bytes{0, 0, 0, 0, 0, 9, 0, 0, 7, 7, 7, 0}));
    // Runs past the row are clipped; codes cut short end the expansion.
    const std::uint8_t wide[] = {200, 5, 0, 3, 1, 2};
    EXPECT_EQ(JcExpandRle(wide, sizeof wide, 8, 4, 1, 4), (Bytes{5, 5, 5, 5}));
    // RLE4: a run alternates the two nibbles; an absolute run of 3 nibbles.
    const std::uint8_t rle4[] = {4, 0x12, 0, 3, 0x34, 0x50};
    EXPECT_EQ(JcExpandRle(rle4, sizeof rle4, 4, 8, 1, 4), (Bytes{0x12, 0x12, 0x34, 0x50}));

    // A 24-bit picture (blue, green, red) reaches the module as red, green, blue, 0 cells.
    const Bytes pic = Block(5, 0, 2, 2, 8, {}, {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0});
    const std::int32_t all[4] = {0, 0, 2, 2};
    auto img = JcImageSource(pic.data(), pic.size(), all);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->bitsPerPixel, 24);
    EXPECT_EQ(img->rowBytes, 8);
    EXPECT_EQ(img->pixels, (Bytes{3, 2, 1, 0, 6, 5, 4, 0, 9, 8, 7, 0, 12, 11, 10, 0}));
    // A source rectangle beyond the picture leaves its outside pixels 0.
    const std::int32_t beyond[4] = {1, 1, 3, 3};
    img = JcImageSource(pic.data(), pic.size(), beyond);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->pixels, (Bytes{12, 11, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // A 4-bit picture at an odd left edge is re-packed; its palette goes as red, green, blue, 0.
    const Bytes four = Block(1, 0, 4, 1, 4, {1, 2, 3, 0, 4, 5, 6, 0}, {0x01, 0x10, 0, 0});
    const std::int32_t odd[4] = {1, 0, 4, 1};
    img = JcImageSource(four.data(), four.size(), odd);
    ASSERT_TRUE(img.has_value());
    EXPECT_EQ(img->rowBytes, 2);
    EXPECT_EQ(Bytes(img->pixels.begin(), img->pixels.begin() + 2), (Bytes{0x11, 0x00}));
    ASSERT_EQ(img->palette.size(), 64u);
    EXPECT_EQ(Bytes(img->palette.begin(), img->palette.begin() + 8), (Bytes{3, 2, 1, 0, 6, 5, 4, 0}));
    // 16 and 32 bits reach the output converted: as blocks they fail; so do rows the block lacks.
    for (std::uint16_t format : {std::uint16_t{4}, std::uint16_t{7}}) {
        const Bytes b = Block(format, 0, 1, 1, 4, {}, {0, 0, 0, 0});
        EXPECT_FALSE(JcImageSource(b.data(), b.size(), all).has_value()) << format;
    }
    const Bytes lacking = Block(5, 0, 2, 4, 8, {}, {1, 2, 3, 4, 5, 6, 0, 0});
    EXPECT_FALSE(JcImageSource(lacking.data(), lacking.size(), all).has_value());
}

TEST(ImagePlacement, ClipAgainstThePageAndThePosterTile)
{
    JcClipFrame f;
    f.drawableWidth = f.pageWidth = 1000;
    f.drawableHeight = f.pageHeight = 1000;
    // Inside the page: unchanged.
    JcPlacement p{0, 0, 100, 100, 50, 50, 200, 200};
    EXPECT_TRUE(JcClipPlacement(&p, JcPlacementScale(p), f, 0, true));
    EXPECT_EQ(p, (JcPlacement{0, 0, 100, 100, 50, 50, 200, 200}));
    // Past the right edge: the destination and the source lose the excess (scale 1/4).
    p = {0, 0, 900, 100, 50, 50, 200, 200};
    EXPECT_TRUE(JcClipPlacement(&p, JcPlacementScale(p), f, 0, true));
    EXPECT_EQ(p, (JcPlacement{0, 0, 900, 100, 25, 50, 100, 200}));
    // A poster tile at x 1000: an image wholly left of it is not drawn; one across its left edge
    // is cut there and placed at the tile's left.
    f.poster = true;
    f.tiles = 4;
    f.tile = 1;
    f.cellOrigin = {1000, 0};
    p = {0, 0, 100, 100, 50, 50, 200, 200};
    EXPECT_FALSE(JcClipPlacement(&p, JcPlacementScale(p), f, 0, true));
    p = {0, 0, 900, 100, 50, 50, 200, 200};
    EXPECT_TRUE(JcClipPlacement(&p, JcPlacementScale(p), f, 0, true));
    EXPECT_EQ(p, (JcPlacement{25, 0, 0, 100, 25, 50, 100, 200}));
    // Codings handed on and jobs that switch cutting off: unchanged.
    p = {0, 0, 0, 0, 50, 50, 200, 200};
    EXPECT_TRUE(JcClipPlacement(&p, JcPlacementScale(p), f, 5, true));
    f.noCut = true;
    EXPECT_TRUE(JcClipPlacement(&p, JcPlacementScale(p), f, 0, true));
    EXPECT_EQ(p, (JcPlacement{0, 0, 0, 0, 50, 50, 200, 200}));
}

TEST(ImagePlacement, CutToTheBand)
{
    JcBandFrame f;
    f.band = {0, 64, 1000, 128};
    f.rotation = 2;
    RecordRect window;
    // 512 rows high: the band's rows of the source; 511: drawn whole.
    JcPlacement p{0, 0, 0, 0, 100, 512, 100, 512};
    EXPECT_TRUE(JcCutToBand(&p, 1, f, &window));
    EXPECT_EQ(p, (JcPlacement{0, 64, 0, 64, 100, 64, 100, 64}));
    EXPECT_EQ(window, (RecordRect{0, 64, 100, 128}));
    p = {0, 0, 0, 0, 100, 511, 100, 511};
    EXPECT_TRUE(JcCutToBand(&p, 1, f, &window));
    EXPECT_EQ(p, (JcPlacement{0, 0, 0, 0, 100, 511, 100, 511}));
    // Half scale: the band's 64 destination rows take 128 source rows.
    p = {0, 0, 0, 0, 200, 1024, 100, 512};
    EXPECT_TRUE(JcCutToBand(&p, 1, f, &window));
    EXPECT_EQ(p.sy, 128);
    EXPECT_EQ(p.sh, 128);
    EXPECT_EQ(p.dh, 64);
    // Rotation 1 continues below the previous band's window.
    f.rotation = 1;
    window = {0, 0, 100, 64};
    p = {0, 0, 0, 0, 100, 512, 100, 512};
    EXPECT_TRUE(JcCutToBand(&p, 1, f, &window));
    EXPECT_EQ(p.sy, 64);
    // A minimum not below the destination width leaves the picture uncut.
    p = {0, 0, 0, 0, 100, 5000, 100, 5000};
    EXPECT_TRUE(JcCutToBand(&p, 1000, f, &window));
    EXPECT_EQ(p.dh, 5000);
    // Jobs whose settings keep pictures whole.
    f.noCut = true;
    p = {0, 0, 0, 0, 100, 512, 100, 512};
    EXPECT_TRUE(JcCutToBand(&p, 1, f, &window));
    EXPECT_EQ(p.dh, 512);
}

// A 32-bit image record with a source part.
Bytes ImageRecord32(const Bytes& block, std::array<std::int32_t, 4> dst, std::array<std::int32_t, 4> src, std::uint8_t rop = 0xCC)
{
    Bytes r = {kRecImage32, 0x01, rop, rop};
    for (std::int32_t v : dst) Put32(r, static_cast<std::uint32_t>(v));
    for (std::int32_t v : src) Put32(r, static_cast<std::uint32_t>(v));
    Put32(r, static_cast<std::uint32_t>(block.size()));
    r.insert(r.end(), block.begin(), block.end());
    while (r.size() % 4) r.push_back(0);
    return r;
}

struct NotedImages : JcAcceptingDrawing {
    std::vector<Bytes> records;
    std::vector<bool> withBlock;
    std::int32_t DrawImage(const std::uint8_t* r, std::size_t size, const std::uint8_t* block, std::size_t, const std::uint8_t*) override
    {
        records.emplace_back(r, r + size);
        withBlock.push_back(block != nullptr);
        return 1;
    }
};

TEST(ImageRecord, ReadsItsPartsClassifiesAndDrawsAClippedCopy)
{
    const Bytes pic = Block(5, 0, 2, 2, 8, {}, {0, 0, 0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255, 0, 0}, 77);
    const Bytes record = ImageRecord32(pic, {900, 0, 1100, 200}, {0, 0, 2, 2});
    MemoryPage page(record);
    JcJobWords words;
    JcRecordContext c;
    c.words = &words;
    c.pageWidth = c.pageHeight = c.drawableWidth = c.drawableHeight = 1000;
    auto r = CreateRecord(&c, &page.slot, 0);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->Length(), record.size());
    auto* image = static_cast<CImageRecord*>(r.get());
    ASSERT_NE(image->Source(), nullptr);
    EXPECT_EQ(image->SourceIdentity(), 77u);
    EXPECT_EQ(image->SourceExtent(), (JcPoint{2, 2}));
    ASSERT_EQ(r->Prepare(), 1);
    EXPECT_EQ(r->Bounds(), (RecordRect{900, 0, 1100, 200}));
    EXPECT_TRUE(r->Flags() & kImageBlackWhite) << "black and white pixels";
    EXPECT_TRUE(r->Flags() & kRopClassCopy);
    NotedImages out;
    ASSERT_EQ(r->Draw(out), 1);
    ASSERT_EQ(out.records.size(), 1u);
    EXPECT_TRUE(out.withBlock[0]);
    EXPECT_EQ(ReadI32(out.records[0].data() + 12), 1000) << "the destination cut at the page's right";
    EXPECT_EQ(ReadI32(out.records[0].data() + 28), 1) << "the source cut by the same share";
    EXPECT_EQ(ReadI32(page.bytes.data() + kPageHeaderSize + 12), 1100) << "the recorded page unchanged";
    // Inside a path no image is made.
    c.openPathDepth = 1;
    auto inPath = CreateRecord(&c, &page.slot, 0);
    ASSERT_NE(inPath, nullptr);
    EXPECT_EQ(static_cast<CImageRecord*>(inPath.get())->Source(), nullptr);
}

// A BMP file: file header, info header (40 bytes) or core header (12), table, rows bottom-up.
Bytes Bmp(std::int32_t w, std::int32_t h, std::uint16_t bits, const Bytes& table, const Bytes& pixels, bool core = false)
{
    Bytes b = {'B', 'M'};
    const std::uint32_t header = core ? 12 : 40;
    Put32(b, 14 + header + static_cast<std::uint32_t>(table.size() + pixels.size()));
    Put32(b, 0);
    Put32(b, 14 + header + static_cast<std::uint32_t>(table.size()));
    Put32(b, header);
    if (core) {
        Put16(b, static_cast<std::uint16_t>(w)), Put16(b, static_cast<std::uint16_t>(h)), Put16(b, 1), Put16(b, bits);
    } else {
        Put32(b, static_cast<std::uint32_t>(w)), Put32(b, static_cast<std::uint32_t>(h)), Put16(b, 1), Put16(b, bits);
        for (std::uint32_t v : {0u, static_cast<std::uint32_t>(pixels.size()), 0u, 0u, 0u, 0u}) Put32(b, v);
    }
    b.insert(b.end(), table.begin(), table.end());
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

TEST(Stamps, SizePositionAndTheRecordOfAPicture)
{
    JcStampDescription d;
    d.scale = 100;
    // The 4800 x 7200 page and a 600 x 400 picture: ratio 800, s = 80000, 4800 x 3200, top 2000.
    JcStampPlace p = JcPlaceStamp(d, 4800, 7200, 600, 400, false);
    EXPECT_EQ(p.w, 4800);
    EXPECT_EQ(p.h, 3200);
    EXPECT_EQ(p.x, 0);
    EXPECT_EQ(p.y, 2000);
    const struct {
        std::uint16_t code;
        std::int32_t x, y;
    } positions[] = {{1, 0, 0}, {2, 0, 0}, {3, 0, 4000}, {4, 0, 4000}, {5, 0, 0}, {6, 0, 2000}, {7, 0, 2000}, {8, 0, 4000}, {9, 0, 0}};
    for (const auto& c : positions) {
        d.position = c.code;
        p = JcPlaceStamp(d, 4800, 7200, 600, 400, false);
        EXPECT_EQ(p.x, c.x) << c.code;
        EXPECT_EQ(p.y, c.y) << c.code;
    }
    // Half the scale, centre-right, offsets in hundredths (ten-thousandths on roll media).
    d.scale = 50, d.position = 7, d.offsetX = -10, d.offsetY = 5;
    p = JcPlaceStamp(d, 4800, 7200, 600, 400, false);
    EXPECT_EQ(p.w, 2400);
    EXPECT_EQ(p.x, 2400 - 480);
    EXPECT_EQ(p.y, (7200 - 1600) / 2 + 360);
    p = JcPlaceStamp(d, 4800, 7200, 600, 400, true);
    EXPECT_EQ(p.x, 2400 - 4);

    // A 2 x 2 24-bit picture stored bottom-up: the record holds the top row first.
    d = JcStampDescription{};
    d.scale = 100;
    const Bytes bmp = Bmp(2, 2, 24, {}, {1, 1, 1, 2, 2, 2, 0, 0, 3, 3, 3, 4, 4, 4, 0, 0});
    auto r = JcStampRecord(bmp.data(), bmp.size(), false, d, 200, 100, false);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((*r)[0], kRecImage32);
    EXPECT_EQ((*r)[2], 0x88);
    EXPECT_EQ(ReadI32(r->data() + 4), 50) << "centred: (200 - 100) / 2";
    EXPECT_EQ(ReadI32(r->data() + 12), 150);
    JcImageHeader h;
    ASSERT_TRUE(JcReadImageHeader(r->data() + 40, r->size() - 40, &h));
    EXPECT_EQ(h.format, 5);
    EXPECT_EQ(h.stride, 8u);
    EXPECT_EQ(Bytes(r->data() + 68, r->data() + 76), (Bytes{3, 3, 3, 4, 4, 4, 0, 0}));
    // Lightened to half: 255 - (255 - v) / 2.
    d.density = 50;
    r = JcStampRecord(bmp.data(), bmp.size(), false, d, 200, 100, false);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ((*r)[68], 255 - (255 - 3) * 50 / 100);
    // A core header of 8 bits reads a 1024-byte table (as 256 three-byte entries).
    const Bytes coreBmp = Bmp(4, 1, 8, Bytes(768, 9), {1, 2, 3, 4}, true);
    d.density = 100;
    r = JcStampRecord(coreBmp.data(), coreBmp.size(), false, d, 200, 100, false);
    ASSERT_TRUE(r.has_value());
    ASSERT_TRUE(JcReadImageHeader(r->data() + 40, r->size() - 40, &h));
    EXPECT_EQ(h.tableSize, 1024u);
    EXPECT_EQ((*r)[68 + 3], 0) << "widened entries";
    // Refused: a pixel offset past the file, rows past the pixels, a depth of 2 bits.
    Bytes past = bmp;
    past[10] = 0xFF;
    EXPECT_FALSE(JcStampRecord(past.data(), past.size(), false, d, 200, 100, false).has_value());
    const Bytes shortRows = Bmp(2, 4, 24, {}, {1, 1, 1, 2, 2, 2, 0, 0});
    EXPECT_FALSE(JcStampRecord(shortRows.data(), shortRows.size(), false, d, 200, 100, false).has_value());
    const Bytes twoBits = Bmp(2, 1, 2, Bytes(16, 0), {0, 0, 0, 0});
    EXPECT_FALSE(JcStampRecord(twoBits.data(), twoBits.size(), false, d, 200, 100, false).has_value());
}

}  // namespace
}  // namespace kv::jobcontrol

// Colour translation over a recording translate function: the byte orders of a recorded colour
// and of colour-table entries, pixel data as padded rows, all-or-nothing colour tables, and
// blocks whose parts reach past their bytes.
#include "driver/gd/jobcontrol/ColorTranslation.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "driver/gd/jobcontrol/ColorProfiles.h"
#include "driver/gd/jobcontrol/ImageRecord.h"
#include "driver/gd/jobcontrol/RecordFormat.h"
#include "driver/gd/jobcontrol/RecordObjects.h"
#include "driver/gd/jobcontrol/kit/accepting_drawing.h"

namespace kv::jobcontrol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every byte b becomes b + 1; calls are recorded; the nth call (1-based) fails.
struct Plus1 {
    // One element for each call, so the size of this list is also the call count that failAt is
    // compared with and that the tests read to see how often a translation ran.
    std::vector<Bytes> inputs;
    // 0 means no failure, because the count is at least 1 when it is compared. The count runs over
    // the object's whole life and is not reset between calls.
    int failAt = 0;
    JcColorTransform Transform()
    {
        // The function holds a pointer to this object, so the Plus1 must outlive each transform
        // made from it and must not be moved in between.
        return {[this](const std::uint8_t* in, std::uint8_t* out, std::uint32_t w, std::uint32_t h) -> std::int32_t {
            // Rows are taken as padded to 4 bytes: a width of 1 gives 4 bytes a row, a width of 3
            // gives 12. The pad bytes are therefore recorded and incremented too.
            const std::size_t n = static_cast<std::size_t>((w * 3 + 3) & ~3u) * h;
            inputs.emplace_back(in, in + n);
            // The input is noted before this check, so a failing call counts as well, and it
            // returns with the output untouched.
            if (static_cast<int>(inputs.size()) == failAt) return 0;
            for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] + 1);
            return 1;
        }};
    }
};

// Builds a block with its width at byte 4, height at 8, colour table size at 16 and data size at
// 20; the other header bytes stay zero. The table follows the header and the pixel data follows
// the table.
Bytes ImageBlock(std::uint32_t w, std::uint32_t h, std::uint32_t tableSize, std::uint32_t dataSize)
{
    Bytes b(kImageBlockHeader + tableSize + dataSize);
    WriteU32(b.data() + 4, w), WriteU32(b.data() + 8, h), WriteU32(b.data() + 16, tableSize), WriteU32(b.data() + 20, dataSize);
    // Each byte holds its own offset modulo 256, so neighbouring bytes differ and a translation
    // that hits the wrong place shows up.
    for (std::size_t i = kImageBlockHeader; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i);
    return b;
}

// A name passes only as a plain file name. Separators of either kind, a drive colon, two dots in a
// row even inside a name, a control character, an empty name and null are all refused.
TEST(ColorTranslation, ProfileNamesStayInTheColourDirectory)
{
    for (const char16_t* good : {u"sRGB.icm", u"kv12.icc", u"a.b", u"ECFN0001"}) EXPECT_TRUE(JcIsBareProfileName(good));
    const char16_t* bad[] = {u"", u".", u"..", u"..\\x.icm", u"sub\\x.icm", u"sub/x.icm", u"C:x.icm", u"x..icm",
                             u"\\\\server\\x.icm", u"x\ty.icm"};
    for (std::size_t i = 0; i < std::size(bad); ++i) EXPECT_FALSE(JcIsBareProfileName(bad[i])) << "case " << i;
    EXPECT_FALSE(JcIsBareProfileName(nullptr));
}

TEST(ColorTranslation, RecordedColourGoesInReversed)
{
    Plus1 p;
    const JcColorTransform t = p.Transform();
    // The colour 10, 20, 30 goes in as 30, 20, 10, comes back as 31, 21, 11 and is stored in
    // recorded order as 11, 21, 31.
    std::uint8_t colour[3] = {10, 20, 30};
    EXPECT_EQ(1, TranslateColor(colour, &t));
    ASSERT_EQ(1u, p.inputs.size());
    EXPECT_EQ(30, p.inputs[0][0]) << "the pixel's bytes are c2, c1, c0";
    EXPECT_EQ(10, p.inputs[0][2]);
    EXPECT_EQ((Bytes{11, 21, 31}), Bytes(colour, colour + 3));
    // One call has been recorded already, so 2 makes the very next one fail.
    p.failAt = 2;
    EXPECT_EQ(0, TranslateColor(colour, &t));
    EXPECT_EQ((Bytes{11, 21, 31}), Bytes(colour, colour + 3)) << "a failure leaves the colour";
    // A transform without a function is refused like a null pointer, rather than called.
    const JcColorTransform none;
    EXPECT_EQ(0, TranslateColor(colour, &none));
    EXPECT_EQ(0, TranslateColor(colour, nullptr));
}

TEST(ColorTranslation, ColourTablesAllOrNothing)
{
    Plus1 p;
    const JcColorTransform t = p.Transform();
    // The table takes bytes 28 to 35, two entries of 4 bytes, and the pixels start at 36. Each
    // entry is translated by a call of its own, hence the two inputs expected below.
    Bytes two = ImageBlock(8, 1, 8, 4);   // a 1-bit image with a two-entry table
    const Bytes before = two;
    EXPECT_EQ(1, TranslateImageColors(two.data(), two.size(), &t));
    EXPECT_EQ(2u, p.inputs.size());
    EXPECT_EQ(before[28] + 1, two[28]);
    EXPECT_EQ(before[31], two[31]) << "the fourth byte of an entry is left";
    EXPECT_EQ(before[32] + 1, two[32]) << "second entry translated";
    EXPECT_EQ(before[35], two[35]);
    EXPECT_TRUE(std::equal(before.begin() + 36, before.end(), two.begin() + 36)) << "pixels left alone";
    Plus1 late;
    // 1024 table bytes make 256 entries, so 255 succeed before the failure. Writing entries back
    // as they are translated, without a way to restore them, would fail the comparison with the
    // original.
    late.failAt = 256;
    const JcColorTransform lt = late.Transform();
    Bytes full = ImageBlock(16, 16, 1024, 256);
    const Bytes original = full;
    EXPECT_EQ(0, TranslatePalette(full.data(), full.size(), &lt));
    EXPECT_EQ(original, full) << "a failure on the last of 256 entries restores all of them";
}

TEST(ColorTranslation, PixelDataAndBounds)
{
    Plus1 p;
    const JcColorTransform t = p.Transform();
    Bytes rgb = ImageBlock(3, 2, 0, 24);   // rows of 9 bytes padded to 12
    const Bytes before = rgb;
    EXPECT_EQ(1, TranslateImageColors(rgb.data(), rgb.size(), &t));
    // The loop covers the 3 pad bytes of each row as well, because the data goes through as whole
    // padded rows.
    for (std::size_t i = 28; i < rgb.size(); ++i) EXPECT_EQ(static_cast<std::uint8_t>(before[i] + 1), rgb[i]) << i;
    Bytes shortData = ImageBlock(3, 2, 0, 20);
    EXPECT_EQ(0, TranslateImageColors(shortData.data(), shortData.size(), &t)) << "shorter than the padded rows";
    Bytes lying = ImageBlock(3, 2, 0, 24);
    // The header now claims 4000 data bytes while the block has only 24 after its header; the size
    // given by the caller is what limits the access.
    WriteU32(lying.data() + 20, 4000);
    EXPECT_EQ(0, TranslateImageColors(lying.data(), lying.size(), &t)) << "data past the block";
    // With no table there is nothing for the palette function to translate, and it reports 0
    // rather than success.
    Bytes emptyTable = ImageBlock(3, 2, 0, 24);
    EXPECT_EQ(0, TranslatePalette(emptyTable.data(), emptyTable.size(), &t));
    // Ten bytes do not even hold the 28-byte header, so its fields cannot be relied on.
    EXPECT_EQ(0, TranslateImageColors(rgb.data(), 10, &t));
}

// Records in a page in memory, drawn through entries that keep what reaches them.
struct TranslatedPage {
    // The store reads and writes these bytes in place, so they must not be resized after
    // SetMemory. The declaration order matters too: store takes the address of words, and slot
    // that of store. A copy of this struct would still point into the original.
    Bytes bytes;
    JcJobWords words;
    CRecordStore store{&words, nullptr};
    CRecordStore* slot = &store;
    JcRecordContext context;
    explicit TranslatedPage(const Bytes& records) : bytes(kPageHeaderSize)
    {
        bytes.insert(bytes.end(), records.begin(), records.end());
        // The size given to the store leaves out the page header, although the pointer includes
        // it.
        store.SetMemory(bytes.data(), static_cast<std::uint32_t>(records.size()));
        context.words = &words;
    }
    // Offsets count from the first record, as those passed to CreateRecord do, so a test can use
    // the same number for both.
    std::uint8_t* At(std::size_t offset) { return bytes.data() + kPageHeaderSize + offset; }
};

struct KeptColours : JcAcceptingDrawing {
    Bytes colour, pen, brush;
    // The bytes are copied because the record may pass a temporary translated copy; a pen is 16
    // bytes long. The comma expression then reports the record as drawn.
    std::int32_t SetPen(const std::uint8_t* r, std::size_t) override { return pen.assign(r, r + 16), 1; }
    std::int32_t SetPattern(const std::uint8_t* r, std::size_t size) override { return brush.assign(r, r + size), 1; }
    std::int32_t SetColor(const std::uint8_t* r) override { return colour.assign(r, r + 4), 1; }
};

TEST(ColorTranslation, RecordsTranslateThroughTheirClassOnce)
{
    // Three separate counters show which transform a record chose, not only that its colours
    // changed.
    Plus1 images, graphics, colours;
    const JcColorTransform ti = images.Transform(), tg = graphics.Transform(), tc = colours.Transform();
    // A colour, a pen, a brush of flag bit 0 (the colour transform), a pen already translated.
    const Bytes records = {kRecColor, 10, 20, 30,
                           kRecPen, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 0, 4, 5, 6, 0,
                           kRecBrush, 0x01, 0, 0, 7, 8, 9, 0, 0, 0, 0, 0,
                           kRecPen, 0x80, 0, 0, 0, 0, 1, 0, 1, 2, 3, 0, 4, 5, 6, 0};
    // The records start at offsets 0, 4, 20 and 32, being 4, 16, 12 and 16 bytes long.
    TranslatedPage page(records);
    page.context.imageTransform = &ti, page.context.graphicsTransform = &tg, page.context.colourTransform = &tc;
    KeptColours out;
    auto colour = CreateRecord(&page.context, &page.slot, 0);
    ASSERT_NE(colour, nullptr);
    ASSERT_EQ(colour->Draw(out), 1);
    EXPECT_EQ(out.colour, (Bytes{kRecColor, 11, 21, 31})) << "a translated copy is drawn";
    EXPECT_EQ(Bytes(page.At(0), page.At(4)), (Bytes{kRecColor, 10, 20, 30})) << "the record keeps its colour";
    ASSERT_EQ(colour->Draw(out), 1);
    EXPECT_EQ(colours.inputs.size(), 2u) << "translated again at the next draw";
    auto pen = CreateRecord(&page.context, &page.slot, 4);
    ASSERT_NE(pen, nullptr);
    ASSERT_EQ(pen->Prepare(), 1);
    // The pen's two colours lie at record bytes 8 and 12; the byte between them stays 0.
    EXPECT_EQ(Bytes(page.At(4 + 8), page.At(4 + 15)), (Bytes{2, 3, 4, 0, 5, 6, 7})) << "both colours written back";
    EXPECT_EQ(*page.At(5), 0x80);
    ASSERT_EQ(pen->Prepare(), 1);
    EXPECT_EQ(graphics.inputs.size(), 2u) << "not twice: flag bit 7";
    // The brush is translated in the store while it is created: the bytes are checked without a
    // Prepare or Draw.
    auto brush = CreateRecord(&page.context, &page.slot, 20);
    ASSERT_NE(brush, nullptr);
    EXPECT_EQ(Bytes(page.At(24), page.At(27)), (Bytes{8, 9, 10}));
    EXPECT_EQ(colours.inputs.size(), 3u) << "flag bit 0: the colour transform";
    // This pen carries flag bit 7 from the start, so its colours stay 1, 2, 3 and the graphics
    // count stays at 2.
    auto done = CreateRecord(&page.context, &page.slot, 32);
    ASSERT_EQ(done->Prepare(), 1);
    EXPECT_EQ(Bytes(page.At(32 + 8), page.At(32 + 11)), (Bytes{1, 2, 3}));
    EXPECT_EQ(graphics.inputs.size(), 2u);

    // An image with a two-entry colour table: both entries translated, its pixels left; then
    // flag bit 7 in the record. In a preview nothing is translated.
    Bytes block = {0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 8, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0,
                   0, 0, 0, 0, 250, 250, 250, 0, 0x80, 0, 0, 0};
    // The record head takes 20 bytes and the block length 4, so the block starts at record byte
    // 24, its table at 24 + 28 and its pixels at 24 + 36.
    Bytes image = {kRecImage16, 0x01, 0xCC, 0xCC, 0, 0, 0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 1, 0, 1, 0};
    const std::uint32_t L = static_cast<std::uint32_t>(block.size());
    for (int i = 0; i < 4; ++i) image.push_back(static_cast<std::uint8_t>(L >> (8 * i)));
    image.insert(image.end(), block.begin(), block.end());
    // Each pass builds a fresh page, since the translation writes into the store and sets the flag
    // there. In the preview pass the flag must stay 0x01.
    for (const bool preview : {true, false}) {
        TranslatedPage p(image);
        p.context.imageTransform = &ti;
        if (preview) p.words.m_dwRunFlags = kRunPreview;
        auto r = CreateRecord(&p.context, &p.slot, 0);
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->Prepare(), 1);
        const std::uint8_t* table = p.At(24 + 28);
        if (preview) {
            EXPECT_EQ(Bytes(table, table + 8), (Bytes{0, 0, 0, 0, 250, 250, 250, 0}));
            EXPECT_EQ(*p.At(1), 0x01);
        } else {
            EXPECT_EQ(Bytes(table, table + 8), (Bytes{1, 1, 1, 0, 251, 251, 251, 0}));
            EXPECT_EQ(*p.At(24 + 36), 0x80) << "the pixels are left";
            EXPECT_EQ(*p.At(1), 0x81);
        }
    }
}

TEST(ColorTranslation, PatternBrushesAreEnlargedAndTranslatedInTheirCopy)
{
    Plus1 graphics;
    const JcColorTransform tg = graphics.Transform();
    // A 1 x 1 24-bit pattern in a kind-3 brush at 720 dpi: enlarged four times in a copy.
    Bytes brush = {kRecBrush, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 32, 0, 0, 0};
    const Bytes block = {5, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 10, 20, 30, 0};
    // The pattern block follows the 16-byte brush head, whose last word gives its size: 28 header
    // bytes and one padded row of 4 make 32.
    brush.insert(brush.end(), block.begin(), block.end());
    TranslatedPage page(brush);
    page.context.graphicsTransform = &tg;
    page.context.resX = 720;
    auto r = CreateRecord(&page.context, &page.slot, 0);
    ASSERT_NE(r, nullptr);
    // The enlarged pattern no longer fits the record's place in the store, so the record owns its
    // bytes as soon as it is created.
    EXPECT_TRUE(r->Flags() & kObjOwnsCopy);
    KeptColours out;
    ASSERT_EQ(r->Draw(out), 1);
    // Checked first with ASSERT, because the reads below would otherwise run past a shorter brush.
    ASSERT_GE(out.brush.size(), 16u + 28u);
    EXPECT_EQ(ReadU32(out.brush.data() + 16 + 4), 4u) << "width x 4";
    EXPECT_EQ(ReadU32(out.brush.data() + 16 + 8), 4u);
    EXPECT_EQ(out.brush[1] & 0x80, 0x80) << "the copy's colours translated";
    // Flag bit 7 is set in the copy only. The stored record keeps both its flag and its first
    // pixel byte of 10, so the two still agree.
    EXPECT_EQ(*page.At(1), 0) << "the record in the store is left";
    EXPECT_EQ(*page.At(16 + 28), 10);
}

}  // namespace
}  // namespace kv::jobcontrol

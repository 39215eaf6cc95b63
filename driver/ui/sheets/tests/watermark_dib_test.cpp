// Decoding of watermark pictures and preview files, and the working copy's colours.
#include <gtest/gtest.h>

#include <cstring>

#include "driver/ui/sheets/WatermarkDib.h"

namespace kv::driverui {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Checks the decoding of bitmap files into DIBs, the preview file format, the preview's size and
// aspect, and the recolouring of the working copy, all in memory without files or windows.
// BitmapFile makes a well-formed file from a few parameters, and tests then cut it, enlarge it or
// overwrite single fields with Put. DecodeBitmapFile turns the file into one block of header,
// colour table and pixels; ReadDibLayout and Get then look into that block. Offsets in a file are
// 14 higher than in its DIB, because of the file header.
void Put(Bytes& b, std::size_t at, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t Get(const Bytes& b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i) v = v << 8 | b[at + i];
    return v;
}

// A bitmap file with a 40- or 108-byte header, a table of `colours` entries (0: none written,
// biClrUsed 0) and the pixel bytes its rows need, each pixel byte its row number.
Bytes BitmapFile(int width, int height, int bits, std::uint32_t headerBytes = 40, std::uint32_t colours = 0,
                 std::uint32_t compression = 0, std::size_t extraTable = 0) {
    // Without a count the table is the full one, 4 << 8 = 1024 bytes at 8 bits, and none above 8
    // bits. `extraTable` is added only in that case; the 32-bit case uses it for the three 4-byte
    // masks of bit fields.
    const std::size_t table = colours ? 4 * colours : (bits <= 8 ? 4u << bits : 0) + extraTable;
    const std::size_t stride = (static_cast<std::size_t>(width) * bits + 31) / 32 * 4;
    // A negative height marks rows stored from the top down; the number of rows is its absolute
    // value.
    const std::size_t rows = height < 0 ? -height : height;
    Bytes b(14 + headerBytes + table + stride * rows);
    b[0] = 'B';
    b[1] = 'M';
    Put(b, 2, static_cast<std::uint32_t>(b.size()), 4);
    Put(b, 10, static_cast<std::uint32_t>(14 + headerBytes + table), 4);
    Put(b, 14, headerBytes, 4);
    Put(b, 18, static_cast<std::uint32_t>(width), 4);
    Put(b, 22, static_cast<std::uint32_t>(height), 4);
    Put(b, 26, 1, 2);
    Put(b, 28, bits, 2);
    Put(b, 30, compression, 4);
    Put(b, 46, colours, 4);
    // Counting bytes make a shifted or cut table visible; they start again at 0 after 255.
    for (std::size_t i = 0; i < table; ++i) b[14 + headerBytes + i] = static_cast<std::uint8_t>(i);
    for (std::size_t r = 0; r < rows; ++r)
        std::memset(b.data() + 14 + headerBytes + table + r * stride, static_cast<int>(r), stride);
    return b;
}

// The expected sizes are header, table and padded rows: 5 pixels of 8 bits take 8 bytes a row, and
// 33 pixels of 1 bit also take 8. Masks of bit fields count like a table, and the 108-byte header
// is kept at its full length. 300 colours are more than 8 bits can number.
TEST(WatermarkDib, DecodesTheHeadersItTakes) {
    struct Case { const char* name; Bytes file; int result; std::size_t dibBytes; };
    const Case cases[] = {
        {"8 bits, full table", BitmapFile(5, 3, 8), kWatermarkLoaded, 40 + 1024 + 8 * 3},
        {"8 bits, 16 colours", BitmapFile(5, 3, 8, 40, 16), kWatermarkLoaded, 40 + 64 + 8 * 3},
        {"1 bit top-down", BitmapFile(33, -2, 1), kWatermarkLoaded, 40 + 8 + 8 * 2},
        {"24 bits", BitmapFile(3, 2, 24), kWatermarkLoaded, 40 + 12 * 2},
        {"108-byte header", BitmapFile(2, 2, 24, 108), kWatermarkLoaded, 108 + 8 * 2},
        {"bit fields, 32 bits", BitmapFile(2, 2, 32, 40, 0, 3, 12), kWatermarkLoaded, 40 + 12 + 8 * 2},
        {"width 0", BitmapFile(0, 3, 8), kWatermarkNotBitmap, 0},
        {"height 0", BitmapFile(3, 0, 8), kWatermarkNotBitmap, 0},
        {"bit count 7", BitmapFile(3, 3, 7), kWatermarkNotBitmap, 0},
        {"run-length", BitmapFile(3, 3, 8, 40, 0, 1), kWatermarkNotBitmap, 0},
        {"bit fields of 8 bits", BitmapFile(3, 3, 8, 40, 0, 3), kWatermarkNotBitmap, 0},
        {"300 colours of 8 bits", BitmapFile(3, 3, 8, 40, 300), kWatermarkNotBitmap, 0},
        {"header of 64 bytes", BitmapFile(3, 3, 8, 64), kWatermarkNotBitmap, 0},
    };
    for (const Case& c : cases) {
        Bytes dib;
        EXPECT_EQ(DecodeBitmapFile(c.file.data(), c.file.size(), dib), c.result) << c.name;
        // Refused files expect 0 bytes here, so a failed decode must leave the output empty.
        EXPECT_EQ(dib.size(), c.dibBytes) << c.name;
        if (c.result != kWatermarkLoaded) continue;
        DibLayout layout;
        ASSERT_TRUE(ReadDibLayout(dib.data(), dib.size(), layout)) << c.name;
        // Offset 20 is the header's image size, which BitmapFile leaves at 0.
        EXPECT_EQ(Get(dib, 20, 4), layout.imageBytes) << c.name << ": the image size is filled in";
        // The pixels are the last part of the file, so they are found by counting back from its
        // end.
        EXPECT_EQ(std::memcmp(dib.data() + layout.headerBytes + layout.tableBytes,
                              c.file.data() + c.file.size() - layout.imageBytes, layout.imageBytes), 0)
            << c.name << ": the pixels follow the table";
    }
    const Bytes full = BitmapFile(5, 3, 8);
    Bytes dib;
    // Offset 32 is the colour count. It is seen to be 0 in the file first, so the 256 below must
    // come from the decoder.
    EXPECT_EQ(Get(Bytes(full.begin() + 14, full.end()), 32, 4), 0u);
    ASSERT_EQ(DecodeBitmapFile(full.data(), full.size(), dib), kWatermarkLoaded);
    EXPECT_EQ(Get(dib, 32, 4), 256u) << "a missing colour count is filled in";
}

// The place of the cut decides the result: 13 bytes lack the file header, 30 end inside the
// 40-byte DIB header, 154 end inside the 1024-byte table, and one byte less than the whole cuts
// the pixels.
TEST(WatermarkDib, ShortAndOversizedFiles) {
    Bytes dib;
    const Bytes file = BitmapFile(40, 10, 8);
    EXPECT_EQ(DecodeBitmapFile(file.data(), 13, dib), kWatermarkCannotOpen) << "no whole file header";
    EXPECT_EQ(DecodeBitmapFile(file.data(), 30, dib), kWatermarkNotBitmap) << "no whole DIB header";
    EXPECT_EQ(DecodeBitmapFile(file.data(), 14 + 40 + 100, dib), kWatermarkReadError) << "colour table cut";
    EXPECT_EQ(DecodeBitmapFile(file.data(), file.size() - 1, dib), kWatermarkReadError) << "pixels cut";
    EXPECT_TRUE(dib.empty());
    Bytes notBitmap = file;
    notBitmap[0] = 'P';
    EXPECT_EQ(DecodeBitmapFile(notBitmap.data(), notBitmap.size(), dib), kWatermarkNotBitmap);
    // A file over 15 MB is refused before anything is read from it; so is a header asking for more.
    Bytes big = BitmapFile(8, 8, 8);
    // A single byte over the limit, behind a picture that is otherwise complete.
    big.resize(kMaxWatermarkFileBytes + 1);
    EXPECT_EQ(DecodeBitmapFile(big.data(), big.size(), dib), kWatermarkTooLarge);
    Bytes huge = BitmapFile(8, 8, 8);
    // 40000 x 40000 at 8 bits asks for 1.6 billion bytes. The small file lacks them too, but the
    // size limit must answer before the missing bytes do.
    Put(huge, 18, 40000, 4);
    Put(huge, 22, 40000, 4);
    EXPECT_EQ(DecodeBitmapFile(huge.data(), huge.size(), dib), kWatermarkTooLarge) << "the header's image size is bounded too";
}

TEST(WatermarkDib, OldHeaderBecomesAnInfoHeader) {
    // 4 x 2 pixels, 1 bit, 12-byte header, two 3-byte colour entries.
    Bytes file(14 + 12 + 6 + 8, 0);
    file[0] = 'B';
    file[1] = 'M';
    Put(file, 14, 12, 4);
    Put(file, 18, 4, 2);
    Put(file, 20, 2, 2);
    Put(file, 22, 1, 2);
    Put(file, 24, 1, 2);
    const std::uint8_t colours[6] = {10, 20, 30, 200, 210, 220};
    std::memcpy(file.data() + 26, colours, 6);
    // The pixels start at 14 + 12 + 6 = 32, and each row of 4 pixels is padded to 4 bytes, so the
    // second one starts at 36.
    file[32] = 0xA0;
    file[36] = 0x50;
    Bytes dib;
    ASSERT_EQ(DecodeBitmapFile(file.data(), file.size(), dib), kWatermarkLoaded);
    // The header grows from 12 to 40 bytes and the table from 6 to 8, which puts the two rows at
    // 48 and 52.
    ASSERT_EQ(dib.size(), 40u + 8 + 8);
    EXPECT_EQ(Get(dib, 0, 4), 40u);
    EXPECT_EQ(Get(dib, 4, 4), 4u);
    EXPECT_EQ(Get(dib, 8, 4), 2u);
    EXPECT_EQ(Get(dib, 14, 2), 1u);
    const Bytes table(dib.begin() + 40, dib.begin() + 48);
    EXPECT_EQ(table, (Bytes{10, 20, 30, 0, 200, 210, 220, 0})) << "3-byte entries widened, fourth byte 0";
    EXPECT_EQ(dib[48], 0xA0);
    EXPECT_EQ(dib[52], 0x50);
}

TEST(WatermarkDib, PreviewFiles) {
    const Bytes file = BitmapFile(6, 4, 8, 40, 2);
    Bytes dib;
    ASSERT_EQ(DecodeBitmapFile(file.data(), file.size(), dib), kWatermarkLoaded);
    const Bytes preview = BuildPreviewFile(dib);
    ASSERT_EQ(preview.size(), dib.size() + 14);
    EXPECT_TRUE(IsPreviewFileHeader(preview.data(), preview.size()));
    EXPECT_EQ(Get(preview, 2, 4), dib.size() + 14);
    EXPECT_EQ(Get(preview, 6, 4), 0u);
    Bytes again;
    // The preview's offset field says 14 while its pixels start at 14 + 40 + 8 = 62, so the
    // decoder has to find them by header and table, not by that field.
    ASSERT_EQ(DecodeBitmapFile(preview.data(), preview.size(), again), kWatermarkLoaded);
    EXPECT_EQ(again, dib) << "a preview file decodes to its DIB";
    EXPECT_FALSE(IsPreviewFileHeader(file.data(), file.size())) << "a bitmap file's offset field is not 14";
    EXPECT_FALSE(IsPreviewFileHeader(preview.data(), 13));
    // The size allows one byte per pixel and 512 more at either depth; only the table differs,
    // 1024 bytes or 8.
    EXPECT_EQ(PreviewDibBytes(128, 64, 8), 40u + 1024 + 128 * 64 + 512);
    EXPECT_EQ(PreviewDibBytes(128, 64, 1), 40u + 8 + 128 * 64 + 512);
}

// The longer side becomes 128 and the shorter is scaled with it: 300 * 128 / 600 = 64. For 10000 x
// 3 that would be 0, so it is raised to 1; a picture without width gives 0 x 0.
TEST(WatermarkDib, ThumbnailSizesAndAspect) {
    EXPECT_EQ(ThumbnailSize(600, 300), std::make_pair(128, 64));
    EXPECT_EQ(ThumbnailSize(300, 600), std::make_pair(64, 128));
    EXPECT_EQ(ThumbnailSize(50, 50), std::make_pair(128, 128));
    EXPECT_EQ(ThumbnailSize(10000, 3), std::make_pair(128, 1)) << "a thin picture keeps one row";
    EXPECT_EQ(ThumbnailSize(0, 5), std::make_pair(0, 0));
    // The height is negative on purpose: the aspect takes its absolute value, 300 * 100 / 120 =
    // 250.
    const Bytes file = BitmapFile(300, -120, 24);
    Bytes dib;
    ASSERT_EQ(DecodeBitmapFile(file.data(), file.size(), dib), kWatermarkLoaded);
    EXPECT_EQ(WatermarkAspect(dib), 250);
    // Ten bytes hold no header, and the aspect is then 0.
    EXPECT_EQ(WatermarkAspect(Bytes(10)), 0);
}

// The darker of the two entries is the ink. If it is entry 0, it takes the watermark colour or
// black; if it is entry 1, entry 0 becomes white. Density then lightens both entries: 100 at
// density 50 becomes 255 - 155 * 50 / 100 = 178. A 4-bit display leaves out that step.
TEST(WatermarkDib, WorkingCopyColours) {
    auto oneBit = [](std::uint8_t e0, std::uint8_t e1) {
        Bytes file = BitmapFile(8, 1, 1);
        // The table starts at 14 + 40 = 54 with 4 bytes an entry; equal bytes make greys, so it is
        // plain which entry is darker.
        std::memset(file.data() + 54, e0, 3);
        std::memset(file.data() + 58, e1, 3);
        Bytes dib;
        DecodeBitmapFile(file.data(), file.size(), dib);
        return dib;
    };
    struct Case { const char* name; std::uint8_t e0, e1; int mode; int density; int display; Bytes entry0; Bytes entry1; };
    const Case cases[] = {
        {"entry 1 darker: white", 200, 10, 1, 100, 24, {255, 255, 255}, {10, 10, 10}},
        {"colour mode 1: the watermark colour", 10, 200, 1, 100, 24, {0x10, 0x20, 0x30}, {200, 200, 200}},
        {"other colour mode: black", 10, 200, 0, 100, 24, {0, 0, 0}, {200, 200, 200}},
        {"density 50 lightens", 10, 100, 0, 50, 24, {128, 128, 128}, {178, 178, 178}},
        {"4-bit display keeps density 100", 10, 100, 0, 50, 4, {0, 0, 0}, {100, 100, 100}},
    };
    for (const Case& c : cases) {
        Bytes dib = oneBit(c.e0, c.e1);
        // The colour has blue in its third byte, so 0x102030 appears in the blue-first table as
        // 0x10, 0x20, 0x30.
        PrepareWatermarkColours(dib, c.mode, 0x102030, c.density, c.display);
        EXPECT_EQ(Bytes(dib.begin() + 40, dib.begin() + 43), c.entry0) << c.name;
        EXPECT_EQ(Bytes(dib.begin() + 44, dib.begin() + 47), c.entry1) << c.name;
    }
}

}  // namespace
}  // namespace kv::driverui

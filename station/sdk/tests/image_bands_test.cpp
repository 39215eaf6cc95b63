// The band reader's view of a BMP file: which files are copied band by band (uncompressed
// 24-bit, whole) and where each band's rows lie.
#include "station/sdk/QRMImageBands.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Builds BMP headers in memory, without any pixel data, and hands them to ParseBmp24 together with
// a separately stated file size, so sizes up to UINT64_MAX can be tried without such a file. Put16
// and Put32 write little-endian fields, Header places them, and Whole gives the smallest file size
// that holds all rows. Two tests check what the parser accepts and the layout it fills in. The
// last one fills layouts by hand and checks only the arithmetic of BandRows and BandOffset.
void Put16(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The headers of a BMP: file header and an information header of `infoSize` bytes.
std::vector<uint8_t> Header(int32_t width, int32_t height, uint32_t bits = 24, uint32_t compression = 0,
                            uint32_t infoSize = 40, uint32_t offset = 0)
{
    // The buffer has kBmpHeaderBytes bytes whatever infoSize says, so a V4 or V5 header is
    // announced in its size field but not supplied in full.
    std::vector<uint8_t> b(qrmimage::kBmpHeaderBytes, 0);
    b[0] = 'B';
    b[1] = 'M';
    // Offset 0 means the rows follow the headers directly: 14 + 40 = 54 for the default header.
    Put32(b, 10, offset != 0 ? offset : 14 + infoSize);
    Put32(b, 14, infoSize);
    Put32(b, 18, static_cast<uint32_t>(width));
    // A negative height goes in as its two's complement: -3 becomes 0xFFFFFFFD, which marks a
    // top-down file.
    Put32(b, 22, static_cast<uint32_t>(height));
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    Put32(b, 30, compression);
    return b;
}

// Rounds each row up to a multiple of 4 bytes: width 5 gives (15 + 3) & ~3 = 16, so three rows
// need 54 + 48 = 102 bytes. Pass rows as a positive count even for a top-down image, because the
// product is unsigned. The row size is computed in 32 bits, so this is for small widths.
uint64_t Whole(int32_t width, int32_t rows, uint32_t infoSize = 40)
{
    return 14 + infoSize + static_cast<uint64_t>((width * 3 + 3) & ~3) * rows;
}

}  // namespace

TEST(ImageBands, UncompressedTwentyFourBitFilesAreReadBandByBand)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> header;
        uint64_t fileSize;
        bool banded;
        bool bottomUp;
    };
    // The refused entries keep the stated size out of the way where something else is to be the
    // reason: the 32-bit image would need 54 + 20 * 3 = 114 bytes and is given 204. UINT64_MAX
    // does the same for INT32_MIN, which has no positive counterpart in 32 bits. The bottomUp
    // value of a refused entry is a filler that is not compared.
    const Case cases[] = {
        {"bottom-up, info header", Header(5, 3), Whole(5, 3), true, true},
        {"top-down", Header(5, -3), Whole(5, 3), true, false},
        {"V4 header", Header(7, 2, 24, 0, 108), Whole(7, 2, 108), true, true},
        {"V5 header", Header(7, 2, 24, 0, 124), Whole(7, 2, 124), true, true},
        {"rows after a gap", Header(4, 4, 24, 0, 40, 200), 200 + 12 * 4, true, true},
        {"trailing bytes", Header(5, 3), Whole(5, 3) + 100, true, true},
        {"32-bit", Header(5, 3, 32), Whole(5, 3) * 2, false, true},
        {"8-bit palette", Header(5, 3, 8), Whole(5, 3), false, true},
        {"RLE", Header(5, 3, 24, 1), Whole(5, 3), false, true},
        {"bit fields", Header(5, 3, 24, 3), Whole(5, 3), false, true},
        {"core header", Header(5, 3, 24, 0, 12), Whole(5, 3, 12), false, true},
        {"cut off by one byte", Header(5, 3), Whole(5, 3) - 1, false, true},
        {"width 0", Header(0, 3), Whole(5, 3), false, true},
        {"negative width", Header(-5, 3), Whole(5, 3), false, true},
        {"height 0", Header(5, 0), Whole(5, 3), false, true},
        {"height INT32_MIN", Header(5, INT32_MIN), UINT64_MAX, false, true},
        {"offset inside the headers", Header(5, 3, 24, 0, 40, 20), Whole(5, 3), false, true},
        {"offset past the end", Header(5, 3, 24, 0, 40, 0xFFFFFFF0u), Whole(5, 3), false, true},
        {"huge width", Header(0x7FFFFFFF, 1), UINT64_MAX, false, true},
    };
    for (const Case& c : cases) {
        qrmimage::BmpLayout layout;
        EXPECT_EQ(qrmimage::ParseBmp24(c.header.data(), c.header.size(), c.fileSize, &layout), c.banded) << c.what;
        if (c.banded) {
            EXPECT_EQ(layout.bottomUp, c.bottomUp) << c.what;
        }
    }
    std::vector<uint8_t> notBmp = Header(5, 3);
    notBmp[1] = 'A';
    qrmimage::BmpLayout layout;
    EXPECT_FALSE(qrmimage::ParseBmp24(notBmp.data(), notBmp.size(), Whole(5, 3), &layout));
    const std::vector<uint8_t> good = Header(5, 3);
    // The stated file size is complete here; only the buffer is one byte short of 14 + 40, so its
    // length has to be checked on its own.
    EXPECT_FALSE(qrmimage::ParseBmp24(good.data(), 14 + 39, Whole(5, 3), &layout)) << "a header cut short";
    EXPECT_FALSE(qrmimage::ParseBmp24(nullptr, 0, 0, &layout));
}

TEST(ImageBands, TheLayoutGivesTheRowsStrideAndFirstRow)
{
    const std::vector<uint8_t> h = Header(5, -3, 24, 0, 40, 60);
    qrmimage::BmpLayout layout;
    // The size fits exactly: offset 60 leaves a gap of 6 bytes after the headers, then come three
    // rows of 16 bytes. Height -3 must come back as 3, with the direction kept in bottomUp.
    ASSERT_TRUE(qrmimage::ParseBmp24(h.data(), h.size(), 60 + 16 * 3, &layout));
    EXPECT_EQ(layout.width, 5);
    EXPECT_EQ(layout.height, 3);
    EXPECT_EQ(layout.stride, 16u);  // 15 bytes padded to 4
    EXPECT_EQ(layout.pixelOffset, 60u);
    EXPECT_FALSE(layout.bottomUp);
}

TEST(ImageBands, BandsHoldAtMostTheBandBytesAndLieWhereTheirRowsAreStored)
{
    // bottomUp is not set here, and the first two offsets below rely on it being true by default.
    qrmimage::BmpLayout page;
    page.width = 4800;
    page.height = 7200;
    page.stride = 14400;
    page.pixelOffset = 54;
    const int32_t rows = qrmimage::BandRows(page);
    EXPECT_EQ(rows, static_cast<int32_t>(qrmimage::kBandBytes / 14400));
    EXPECT_LE(static_cast<size_t>(rows) * page.stride, qrmimage::kBandBytes);
    // Bottom up: the top band is the last run of the file, the bottom band the first.
    EXPECT_EQ(qrmimage::BandOffset(page, 0, rows), 54u + static_cast<uint64_t>(7200 - rows) * 14400);
    // Bottom up, the rows stored before a band are those below it: 7200 - (7200 - rows) - rows =
    // 0, which leaves the pixel offset alone.
    EXPECT_EQ(qrmimage::BandOffset(page, 7200 - rows, rows), 54u);
    page.bottomUp = false;
    EXPECT_EQ(qrmimage::BandOffset(page, 0, rows), 54u);
    EXPECT_EQ(qrmimage::BandOffset(page, 100, 5), 54u + 100u * 14400);

    qrmimage::BmpLayout small;
    small.width = 2;
    small.height = 3;
    small.stride = 8;
    EXPECT_EQ(qrmimage::BandRows(small), 3) << "at most the image's rows";
    qrmimage::BmpLayout wide;
    wide.width = 0x7FFFFFFF / 3;
    wide.height = 10;
    // A row of twice the band size makes the division give 0. The result must still be 1, or a
    // loop stepping by it would not advance.
    wide.stride = static_cast<uint32_t>(qrmimage::kBandBytes * 2);
    EXPECT_EQ(qrmimage::BandRows(wide), 1) << "at least one row";
}

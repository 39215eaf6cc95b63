// The hot-folder band writer over a page file in memory: headers and white rows before the first
// band, the top skip, the bottom cut, bands outside the page, gaps and failed writes.
#include "driver/gd/jobcontrol/DataOut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kv::jobcontrol {
namespace {

using Bytes = std::vector<std::uint8_t>;

class MemoryPageFile : public JcPageFile {
public:
    Bytes bytes;
    int failAt = 0, writes = 0;
    bool Write(const std::uint8_t* b, std::uint32_t n) override
    {
        // The count rises before the comparison, so failAt is 1-based and its default 0 lets every
        // write through. A failed write keeps none of its bytes.
        if (++writes == failAt) return false;
        bytes.insert(bytes.end(), b, b + n);
        return true;
    }
};

// The page points at this object's own file member and the logger holds this, so a copied or moved
// Writer would still write and log into the old one.
struct Writer {
    JcDataOutPage page;
    MemoryPageFile file;
    std::vector<std::string> log;
    JcDataOutLog Log()
    {
        return [this](int, const std::string& m) { log.push_back(m); };
    }
    explicit Writer(std::int32_t width = 10, std::int32_t height = 1000)
    {
        page.nPageWidth = width, page.nPageHeight = height, page.nMargin = 2;
        // Pads a row to a multiple of four: width 10 gives 30 bytes, a pad of 2 and a stride of
        // 32. The outer % 4 turns a pad of 4 into 0.
        page.nRowPad = (4 - (3 * width) % 4) % 4;
        page.nRowStride = 3 * width + page.nRowPad;
        page.file = &file;
        page.bfhPage[0] = 'B', page.bfhPage[1] = 'M';
    }
    // Band rows have four bytes per cell, include both margins and round up to eight bytes: width
    // 10 gives 14 cells, 56 bytes.
    std::uint32_t Stride() const { return (4 * (page.nPageWidth + 2 * page.nMargin) + 7) & ~7u; }
    // A band whose cell (x, y) holds red = y, green = x, blue = 7.
    Bytes Band() const
    {
        Bytes b(static_cast<std::size_t>(Stride()) * page.wBandLines);
        for (std::uint32_t y = 0; y < page.wBandLines; ++y)
            for (std::int32_t x = 0; x < page.nPageWidth + 2 * page.nMargin; ++x) {
                std::uint8_t* c = &b[y * Stride() + 4 * x];
                // Red comes first here but last in the bitmap, so a missing channel swap shows up
                // in the tests.
                c[0] = static_cast<std::uint8_t>(y), c[1] = static_cast<std::uint8_t>(x), c[2] = 7;
            }
        return b;
    }
    // The first pixel (blue, green, red) of bitmap row r (after the 54 header bytes).
    std::uint8_t RedOfRow(std::size_t r) const { return file.bytes[54 + r * page.nRowStride + 2]; }
    // Needs the 54 header bytes to be present, as the unsigned subtraction would wrap on an empty
    // file.
    std::size_t Rows() const { return (file.bytes.size() - 54) / page.nRowStride; }
};

TEST(DataOut, TopSkipDropsTheFirstRows)
{
    Writer w;
    w.page.bSkipTop = 1;
    w.page.wResY = 300;   // 42 * 300 / 360 = 35 lines
    Bytes band = w.Band();
    ASSERT_EQ(1, DataOutBand(&w.page, 0, band.data(), w.Log()));
    // 64 band lines less the 35 skipped.
    EXPECT_EQ(29u, w.Rows());
    EXPECT_EQ(35, w.RedOfRow(0)) << "row 0 is the band's row 35";
    EXPECT_EQ(7, w.file.bytes[54]) << "blue first";
    EXPECT_EQ(29u, w.page.nRowsWritten);
    EXPECT_EQ('B', w.file.bytes[0]);
}

TEST(DataOut, WhiteRowsAboveTheFirstBandAndGaps)
{
    Writer w;
    Bytes band = w.Band();
    // Band 2 starts at row 2 * 64 = 128, so 128 white rows and 64 band rows make 192.
    ASSERT_EQ(1, DataOutBand(&w.page, 2, band.data(), w.Log()));
    EXPECT_EQ(128u, w.page.nFirstBandTop);
    EXPECT_EQ(192u, w.Rows());
    EXPECT_EQ(0xFF, w.RedOfRow(127)) << "white above the band";
    EXPECT_EQ(0, w.RedOfRow(128));
    EXPECT_EQ((std::vector<std::string>{"#ExDriver# DataOut first call.", "#ExDriver# Fill top space. @ DataOut"}), w.log);
    // Refilled so that each call starts from the known pattern, whatever the last one left in the
    // buffer.
    band = w.Band();
    // Band 4 starts at row 256 while 192 rows are written, which leaves rows 192 to 255 white.
    ASSERT_EQ(1, DataOutBand(&w.page, 4, band.data(), w.Log()));
    EXPECT_EQ(320u, w.Rows()) << "a gap of 64 white rows, then the band";
    EXPECT_EQ(0xFF, w.RedOfRow(200));
    band = w.Band();
    ASSERT_EQ(1, DataOutBand(&w.page, 4, band.data(), w.Log())) << "a band again: its rows are already written";
    EXPECT_EQ(320u, w.Rows());
}

TEST(DataOut, BottomCutAndBandsOutsideThePage)
{
    Writer w(10, 1000);
    // Stands for a page with bands 0 to 14 already written (15 * 64 rows); the file is filled to
    // match, so Rows() agrees with the counter.
    w.page.nRowsWritten = 960;
    Bytes band = w.Band();
    w.file.bytes.assign(54 + 960 * w.page.nRowStride, 0);
    // Band 15 covers rows 960 to 1023, of which the page height keeps 40.
    ASSERT_EQ(1, DataOutBand(&w.page, 15, band.data(), w.Log()));
    EXPECT_EQ(1000u, w.page.nRowsWritten);
    EXPECT_EQ(1000u, w.Rows());
    EXPECT_EQ((std::vector<std::string>{"#ExDriver# Adjust bottom 1024 -> 1000."}), w.log);
    // Band 16 starts exactly at the page's end, 16 * 64 = 1024: the call succeeds but writes
    // nothing, not even headers.
    Writer edge(10, 1024);
    band = edge.Band();
    ASSERT_EQ(1, DataOutBand(&edge.page, 16, band.data(), edge.Log()));
    EXPECT_TRUE(edge.file.bytes.empty());
    EXPECT_EQ((std::vector<std::string>{"#ExDriver# Out of the printable area. BandRect.top:1024 Printable height:1024."}), edge.log);
}

TEST(DataOut, FailuresAreLoggedAndReported)
{
    Writer noFile;
    noFile.page.file = nullptr;
    Bytes band = noFile.Band();
    EXPECT_EQ(0, DataOutBand(&noFile.page, 0, band.data(), noFile.Log()));
    EXPECT_EQ((std::vector<std::string>{"#ExDriver# Error @ DataOut"}), noFile.log);
    Writer image;
    image.file.failAt = 3;   // headers, then the band
    band = image.Band();
    EXPECT_EQ(0, DataOutBand(&image.page, 0, band.data(), image.Log()));
    // Entry 0 is the first-call message.
    EXPECT_EQ("#ExDriver# WriteFile(Image) error @ DataOut", image.log.at(1));
    Writer top;
    top.file.failAt = 3;     // headers, then the first white row
    band = top.Band();
    // Band 1 needs white rows above it, so the third write is one of those, and the fill message
    // precedes the error in the log.
    EXPECT_EQ(0, DataOutBand(&top.page, 1, band.data(), top.Log()));
    EXPECT_EQ("#ExDriver# WriteFile(Top space) error @ DataOut", top.log.at(2));
}

}  // namespace
}  // namespace kv::jobcontrol

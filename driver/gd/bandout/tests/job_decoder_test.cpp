// The printer's whole-job decoder: the job's commands read back, pieces of any size, and a
// malformed stream failing at its byte offset.
#include <gtest/gtest.h>

#include <cstring>

#include "layers/printer/job_decoder.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes Job()
{
    Bytes b = {0x00, 0x00, 0x00, 0x1B, 0x01};
    const char* exitText = "@QTL 1284.4\n@QTL     \n";
    b.insert(b.end(), exitText, exitText + std::strlen(exitText));
    const Bytes rest = {0x1B, 0x40, 0x1B, 0x28, 0x52, 0x08, 0x00, 0x00, 'R', 'E', 'M', 'O', 'T', 'E', '1',
                        'L', 'B', 0x03, 0x00, 0x00, 0x01, 0x22, 0x1B, 0x00, 0x00, 0x00,
                        0x1B, 0x40, 0x1B, 0x28, 0x47, 0x01, 0x00, 0x01, 0x1B, 0x55, 0x01,
                        0x1B, 0x28, 0x53, 0x08, 0x00, 0x10, 0x00, 0x00, 0x00, 0x20, 0x00, 0x00, 0x00,
                        0x0C, 0x1B, 0x40};
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

kv470emu::JobDecoder Decoder()
{
    return kv470emu::JobDecoder([](std::uint8_t, kv470emu::HeadFacts*) { return false; },
                                [](kv470emu::DecodedPage&) {});
}

TEST(JobDecoder, ReadsTheJobInAnyPieces)
{
    const Bytes job = Job();
    for (std::size_t piece : {job.size(), std::size_t(1), std::size_t(3), std::size_t(7)}) {
        auto d = Decoder();
        for (std::size_t at = 0; at < job.size(); at += piece)
            ASSERT_TRUE(d.Feed(job.data() + at, std::min(piece, job.size() - at))) << d.Error();
        ASSERT_TRUE(d.Finish()) << d.Error();
        const kv470emu::DecodedJob& j = d.Job();
        EXPECT_TRUE(j.exitedPacketMode);
        EXPECT_EQ(j.resets, 3);
        ASSERT_EQ(j.remoteBlocks.size(), 1u);
        ASSERT_EQ(j.remoteBlocks[0].size(), 1u);
        EXPECT_EQ(j.remoteBlocks[0][0].name, "LB");
        EXPECT_EQ(j.remoteBlocks[0][0].parameter, (Bytes{0x00, 0x01, 0x22}));
        EXPECT_EQ(j.graphicsMode, 1);
        EXPECT_EQ(j.unidirectional, 1);
        EXPECT_EQ(j.paperWidth, 16);
        EXPECT_EQ(j.paperLength, 32);
        EXPECT_EQ(j.pages, 1);
        EXPECT_EQ(d.Offset(), job.size());
    }
}

TEST(JobDecoder, MalformedStreamsFailAtTheirOffset)
{
    Bytes job = Job();
    job.insert(job.begin() + 27, 0x7F);   // a stray byte after the exit from packet mode
    auto d = Decoder();
    EXPECT_FALSE(d.Feed(job.data(), job.size()));
    EXPECT_NE(d.Error().find("at byte 27"), std::string::npos) << d.Error();
    // A job that ends inside its remote-mode block.
    const Bytes cut = {0x1B, 0x28, 0x52, 0x08, 0x00, 0x00, 'R', 'E', 'M', 'O', 'T', 'E', '1', 'L', 'B', 0x03};
    auto e = Decoder();
    EXPECT_TRUE(e.Feed(cut.data(), cut.size()));
    EXPECT_FALSE(e.Finish());
    EXPECT_NE(e.Error().find("inside a command"), std::string::npos) << e.Error();
    // Raster data of a mode the printer does not know.
    const Bytes raster = {0x1B, 0x28, 0x6D, 0x01, 0x00, 0x07};
    auto f = Decoder();
    EXPECT_FALSE(f.Feed(raster.data(), raster.size()));
    EXPECT_NE(f.Error().find("unknown print mode 7"), std::string::npos) << f.Error();
    // A carriage return before the print mode, alone in its piece and after two feed units.
    for (const Bytes& early : {Bytes{0x0D}, Bytes{0x1B, 0x2B, 0xFF, 0x1B, 0x2B, 0x80, 0x0D}}) {
        auto g = Decoder();
        EXPECT_FALSE(g.Feed(early.data(), early.size()));
        const std::string at = "raster data before the print mode (ESC ( m) at byte " + std::to_string(early.size() - 1);
        EXPECT_NE(g.Error().find(at), std::string::npos) << g.Error();
    }
}

// A page of two coded raster lines (6 bytes each: a literal run, a no-op control byte and a
// repeat; one repeat) between a reset and a form feed, in print mode 64. damaged: the second
// line's repeat runs two bytes past the line's end.
Bytes CodedPage(bool damaged)
{
    Bytes b = {0x1B, 0x40,
               0x1B, 0x28, 'D', 0x04, 0x00, 0xA0, 0x05, 0x04, 0x02,   // units 1440, rows 4, columns 2
               0x1B, 0x28, 'm', 0x01, 0x00, 64,
               0x1B, 'i', 0x00, 0x01, 0x01, 0x06, 0x00, 0x02, 0x00,   // colour 0, coded, 1 bit, 6 bytes, 2 lines
               0x02, 0xF0, 0x0F, 0x81, 0x80, 0xFE, 0x3C,              // 3 literals, nothing, 3 repeats
               static_cast<std::uint8_t>(damaged ? 0xF9 : 0xFB), 0xFF,  // 6 repeats (8 when damaged)
               0x0C, 0x1B, 0x40};
    return b;
}

kv470emu::JobDecoder Mode64Decoder()
{
    return kv470emu::JobDecoder(
        [](std::uint8_t code, kv470emu::HeadFacts* facts) {
            if (code != 64) return false;
            *facts = kv470emu::HeadFacts{360, 720, 0, {}, {}};
            return true;
        },
        [](kv470emu::DecodedPage&) {});
}

TEST(JobDecoder, CodedRasterLinesInPiecesOfAnySize)
{
    // The coded lines of a command cut anywhere, even inside a run, are read on from where the
    // last piece ended: the same page, and the damaged line fails at the command's offset.
    const Bytes job = CodedPage(false), damaged = CodedPage(true);
    for (std::size_t piece = 1; piece <= job.size(); ++piece) {
        auto d = Mode64Decoder();
        for (std::size_t at = 0; at < job.size(); at += piece)
            ASSERT_TRUE(d.Feed(job.data() + at, std::min(piece, job.size() - at))) << "pieces of " << piece << ": " << d.Error();
        ASSERT_TRUE(d.Finish()) << "pieces of " << piece << ": " << d.Error();
        EXPECT_EQ(d.Job().pages, 1) << "pieces of " << piece;
        EXPECT_EQ(d.Job().resets, 2) << "pieces of " << piece;
        // ESC ( m and the raster header with its lines (ESC ( D waits for the mode, uncounted).
        EXPECT_EQ(d.Job().rasterBytes, 6 + 18) << "pieces of " << piece;
        EXPECT_GT(d.Job().dotsFired, 0) << "pieces of " << piece;
        EXPECT_EQ(d.Offset(), job.size()) << "pieces of " << piece;

        auto e = Mode64Decoder();
        bool fed = true;
        for (std::size_t at = 0; at < damaged.size() && fed; at += piece)
            fed = e.Feed(damaged.data() + at, std::min(piece, damaged.size() - at));
        EXPECT_FALSE(fed && e.Finish()) << "pieces of " << piece;
        EXPECT_NE(e.Error().find("malformed command at byte 17"), std::string::npos) << "pieces of " << piece << ": " << e.Error();
    }
}

// A mode-64 page of two images side by side (black at columns 8..15, cyan at 40..55, lines 0..2)
// and a third below the first after a feed of 10 lines (columns 12..15, lines 10..11), then a form
// feed alone; the paper's unit (ESC ( U) in one form or the other.
Bytes TwoImagePage(const Bytes& unit)
{
    Bytes b = {0x1B, 0x40};
    b.insert(b.end(), unit.begin(), unit.end());
    const Bytes rest = {
        0x1B, 0x28, 'S', 0x08, 0x00, 100, 0x00, 0x00, 0x00, 200, 0x00, 0x00, 0x00,   // 100 x 200 units
        0x1B, 0x28, 'D', 0x04, 0x00, 0xA0, 0x05, 0x04, 0x02,                         // one line, one column
        0x1B, 0x28, 'm', 0x01, 0x00, 64,
        0x1B, 0x28, '$', 0x04, 0x00, 8, 0x00, 0x00, 0x00,
        0x1B, 'i', 0x00, 0x00, 0x01, 0x01, 0x00, 0x03, 0x00, 0xFF, 0xFF, 0xFF,     // black, raw, 1 byte, 3 lines
        0x0D,
        0x1B, 0x28, '$', 0x04, 0x00, 40, 0x00, 0x00, 0x00,
        0x1B, 'i', 0x02, 0x00, 0x01, 0x02, 0x00, 0x02, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,   // cyan, 2 bytes, 2 lines
        0x1B, 0x28, 'v', 0x04, 0x00, 10, 0x00, 0x00, 0x00,
        0x0D,
        0x1B, 0x28, '$', 0x04, 0x00, 8, 0x00, 0x00, 0x00,
        0x1B, 'i', 0x00, 0x00, 0x01, 0x01, 0x00, 0x02, 0x00, 0x0F, 0x0F,            // black, right half
        0x0C, 0x0C, 0x1B, 0x40};
    b.insert(b.end(), rest.begin(), rest.end());
    return b;
}

TEST(JobDecoder, RecordsWhereEachPagesInkLies)
{
    using Run = kv470emu::PrintedArea::Run;
    const struct {
        const char* what;
        Bytes unit;
        int pageUnit;
    } cases[] = {
        {"the one-byte unit (1/360 in)", {0x1B, 0x28, 'U', 0x01, 0x00, 0x0A}, 360},
        {"the five-byte unit (1440 / 2)", {0x1B, 0x28, 'U', 0x05, 0x00, 0x02, 0x02, 0x01, 0xA0, 0x05}, 720},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes job = TwoImagePage(c.unit);
        std::vector<kv470emu::PrintedArea> seen;
        kv470emu::JobDecoder d(
            [](std::uint8_t code, kv470emu::HeadFacts* facts) {
                if (code != 64) return false;
                *facts = kv470emu::HeadFacts{360, 720, 0, {}, {}};
                return true;
            },
            [&seen](kv470emu::DecodedPage& page) { seen.push_back(page.printed); });
        // In pieces that cut the raster headers, the same record.
        for (std::size_t at = 0; at < job.size(); at += 5)
            ASSERT_TRUE(d.Feed(job.data() + at, std::min<std::size_t>(5, job.size() - at))) << d.Error();
        ASSERT_TRUE(d.Finish()) << d.Error();
        EXPECT_EQ(d.Job().pageUnit, c.pageUnit);
        EXPECT_EQ(d.Job().paperWidth, 100);
        ASSERT_EQ(d.Job().pages, 2);
        ASSERT_EQ(d.Job().printedAreas.size(), 2u) << "one record per page, the empty one too";
        const kv470emu::PrintedArea& a = d.Job().printedAreas[0];
        EXPECT_EQ(a.horizontalResolution, 720);
        EXPECT_EQ(a.verticalResolution, 360);
        EXPECT_EQ(a.left, 8);
        EXPECT_EQ(a.right, 56);
        EXPECT_EQ(a.top, 0);
        EXPECT_EQ(a.bottom, 12);
        EXPECT_EQ(a.Width(), 48);
        EXPECT_EQ(a.Height(), 12);
        EXPECT_EQ(a.columnRuns, (std::vector<Run>{{8, 16}, {40, 56}})) << "two images side by side";
        EXPECT_EQ(a.lineRuns, (std::vector<Run>{{0, 3}, {10, 12}})) << "and one below";
        EXPECT_TRUE(d.Job().printedAreas[1].Empty()) << "the form feed alone";
        EXPECT_EQ(d.Job().printedAreas[1].Width(), 0);
        ASSERT_EQ(seen.size(), 1u) << "the page handed out has its record";
        EXPECT_EQ(seen[0].columnRuns, a.columnRuns);
    }
}

}  // namespace

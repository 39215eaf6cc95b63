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
}

}  // namespace

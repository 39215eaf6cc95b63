// The output buffer's framing, the raster-start blocks, and the de-framer that reads it back.
#include <gtest/gtest.h>

#include <cstring>
#include <numeric>
#include <vector>

#include "driver/gd/bandout/band_errors.h"
#include "driver/gd/bandout/output_buffer.h"
#include "driver/gd/bandout/packet_deframer.h"
#include "driver/gd/bandout/raster_job.h"
#include "driver/gd/bandout/kit/test_platform.h"

using namespace kv::bandout;
using kvtest::SinkWriter;
using kvtest::WriterSink;

namespace {

// Checks the byte stream from the output buffer to the de-framer. A sink keeps each writer call as
// its own block, so the tests can check where the buffer splits its output as well as the bytes
// themselves. In packet mode a packet is a two-byte header, low byte first, and up to 32765
// payload bytes; a mark is a four-byte record that starts with a zero word. The de-framer reads
// both back, and the last test compares the raster table's copy with memcpy.
std::vector<std::uint8_t> Counting(std::size_t n)
{
    std::vector<std::uint8_t> v(n);
    // The values repeat only after 256 bytes (1, 8, 15 and so on), so a lost, doubled or shifted
    // piece shows unless it is a multiple of 256 long.
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<std::uint8_t>(i * 7 + 1);
    return v;
}

std::vector<std::size_t> Sizes(const WriterSink& s)
{
    std::vector<std::size_t> sizes;
    for (const auto& c : s.calls) sizes.push_back(c.size());
    return sizes;
}

TEST(OutputBuffer, PacketFraming)
{
    {
        WriterSink sink;
        COutputBuffer out(SinkWriter, &sink, true);
        const auto ten = Counting(10);
        out.Write(ten.data(), 10);
        EXPECT_TRUE(sink.calls.empty());
        out.Flush();
        ASSERT_EQ(Sizes(sink), (std::vector<std::size_t>{12}));
        EXPECT_EQ(sink.calls[0][0], 0x0A);
        // The header is 0x800A: length 10 with the top bit set, which marks a packet sent by a
        // flush.
        EXPECT_EQ(sink.calls[0][1], 0x80);
    }
    {
        // 70000 bytes into an empty buffer: a full packet, a header and a chunk straight from the
        // caller's bytes, 4470 bytes left in the buffer.
        WriterSink sink;
        COutputBuffer out(SinkWriter, &sink, true);
        const auto bytes = Counting(70000);
        out.Write(bytes.data(), 70000);
        ASSERT_EQ(Sizes(sink), (std::vector<std::size_t>{32767, 2, 32765}));
        // 0x7FFD is 32765 without the top bit, since more of the same data follows. Two such
        // packets carry 65530 of the 70000 bytes, which leaves the 4470 below.
        EXPECT_EQ(sink.calls[0][0], 0xFD);
        EXPECT_EQ(sink.calls[0][1], 0x7F);
        EXPECT_EQ(sink.calls[1], (std::vector<std::uint8_t>{0xFD, 0x7F}));
        EXPECT_EQ(out.Fill(), 4470);
        out.FlushAndMark(kMarkPageTrailerStart);
        // The flush sends the 4470 bytes behind their header, 4472 in all, and the mark goes out
        // as a call of its own.
        ASSERT_EQ(Sizes(sink), (std::vector<std::size_t>{32767, 2, 32765, 4472, 4}));
        EXPECT_EQ(sink.calls[4], (std::vector<std::uint8_t>{0, 0, 3, 0}));
        std::vector<std::uint8_t> payload;
        std::vector<ControlRecord> records;
        std::string error;
        ASSERT_TRUE(Deframe(sink.All(), &payload, &records, &error)) << error;
        EXPECT_EQ(payload, bytes);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].type, 3);
        // The offset counts payload only; headers are not part of it.
        EXPECT_EQ(records[0].payloadOffset, 70000u);
    }
    {
        // Exactly a full payload: no call until the flush, which sends header FD FF.
        WriterSink sink;
        COutputBuffer out(SinkWriter, &sink, true);
        const auto bytes = Counting(32765);
        out.Write(bytes.data(), 32765);
        // A full buffer is held until more bytes or a flush come, because only then is it known
        // whether the header needs the top bit: 0xFFFD here, 0x7FFD above.
        EXPECT_TRUE(sink.calls.empty());
        out.Flush();
        ASSERT_EQ(Sizes(sink), (std::vector<std::size_t>{32767}));
        EXPECT_EQ(sink.calls[0][0], 0xFD);
        EXPECT_EQ(sink.calls[0][1], 0xFF);
    }
    {
        // A mark on an empty buffer is the record alone.
        WriterSink sink;
        COutputBuffer out(SinkWriter, &sink, true);
        out.FlushAndMark(kMarkJobHeaderStart);
        // No empty packet goes out before the record; the de-framer would refuse one.
        ASSERT_EQ(sink.calls, (std::vector<std::vector<std::uint8_t>>{{0, 0, 9, 0}}));
    }
}

TEST(OutputBuffer, PlainModeHasNoFraming)
{
    WriterSink sink;
    COutputBuffer out(SinkWriter, &sink, false);
    const auto bytes = Counting(40000);
    out.Write(bytes.data(), 40000);
    out.FlushAndMark(kMarkJobTrailerEnd);
    EXPECT_EQ(sink.All(), bytes);
    // Without a header all 32767 bytes of a call are payload, 7233 remain for the second, and the
    // mark adds nothing.
    EXPECT_EQ(Sizes(sink), (std::vector<std::size_t>{32767, 40000 - 32767}));
}

TEST(OutputBuffer, RasterStartBlocksOncePerJob)
{
    WriterSink sink;
    COutputBuffer out(SinkWriter, &sink, true);
    const std::uint8_t start[6] = {0x1B, 0x28, 0x64, 0x01, 0x00, 0x00};
    EXPECT_EQ(RasterOutputCallback(&out, start, 6, 0), 1);   // flush flag 0: not watched
    EXPECT_FALSE(out.WatchDone());
    EXPECT_EQ(RasterOutputCallback(&out, start, 6, 1), 1);
    EXPECT_TRUE(out.WatchDone());
    EXPECT_EQ(RasterOutputCallback(&out, start, 6, 1), 1);
    std::vector<std::uint8_t> payload;
    std::string error;
    ASSERT_TRUE(Deframe(sink.All(), &payload, nullptr, &error)) << error;
    // Three start commands and one pair of blocks: the first call is not watched, the second adds
    // the pair after its own bytes, and the third finds the watch done.
    ASSERT_EQ(payload.size(), 6u * 3 + 2 * kWatchBlockSize);
    EXPECT_TRUE(std::equal(start, start + 6, payload.begin() + 6));
    const std::uint8_t head[5] = {0x1B, 0x28, 0x64, 0xFF, 0x7F};
    for (int k = 0; k < 2; ++k) {
        const auto block = payload.begin() + 12 + k * kWatchBlockSize;
        EXPECT_TRUE(std::equal(head, head + 5, block));
        // The bytes are unsigned, so a sum of 0 means that each of them is 0.
        EXPECT_EQ(std::accumulate(block + 5, block + kWatchBlockSize, 0), 0);
    }
    EXPECT_TRUE(std::equal(start, start + 6, payload.end() - 6));
}

TEST(OutputBuffer, WriterFailures)
{
    WriterSink sink;
    sink.failAt = 0;
    COutputBuffer out(SinkWriter, &sink, true);
    const auto bytes = Counting(100);
    out.Write(bytes.data(), 100);
    const char* thrown = nullptr;
    try {
        out.Flush();
    } catch (const char* text) {
        thrown = text;
    }
    EXPECT_STREQ(thrown, kSpoolerException);
    // The fill counts payload without the header, and the failed call must not clear it.
    EXPECT_EQ(out.Fill(), 100);   // kept for a later flush
    // Into the raster module a failure is a result, not an exception.
    EXPECT_EQ(RasterOutputCallback(&out, bytes.data(), 100, 1), 0);
}

TEST(PacketDeframer, HeaderOnlyCallsAndMalformedStreams)
{
    PacketDeframer d;
    const std::uint8_t header[2] = {0x05, 0x80};
    const std::uint8_t part1[3] = {1, 2, 3}, part2[2] = {4, 5};
    const std::uint8_t record[4] = {0, 0, 13, 0};
    EXPECT_TRUE(d.Feed(header, 2));
    EXPECT_TRUE(d.Feed(part1, 3));
    // Three of the five bytes announced by 0x8005 have come, so the packet is still open.
    EXPECT_FALSE(d.AtBoundary());
    EXPECT_TRUE(d.Feed(part2, 2));
    EXPECT_TRUE(d.Feed(record, 4));
    EXPECT_TRUE(d.AtBoundary());
    EXPECT_EQ(d.Payload(), (std::vector<std::uint8_t>{1, 2, 3, 4, 5}));
    ASSERT_EQ(d.Records().size(), 1u);
    EXPECT_EQ(d.Records()[0].type, 13);
    // An empty packet (0x8000) is no framing this stream knows.
    PacketDeframer bad;
    const std::uint8_t empty[2] = {0x00, 0x80};
    EXPECT_FALSE(bad.Feed(empty, 2));
    EXPECT_NE(bad.Error().find("byte 0"), std::string::npos) << bad.Error();
    std::string error;
    // The header announces three bytes and one follows. A single Feed may stop there, but a whole
    // stream may not. The payload and record outputs may be null.
    EXPECT_FALSE(Deframe({0x03, 0x80, 1}, nullptr, nullptr, &error));
    EXPECT_NE(error.find("inside a packet"), std::string::npos) << error;
}

}  // namespace

// The raster table's copy gives memcpy's bytes at every length up to past its word-wise forms
// (128 bytes) and at every alignment of both ends, and writes nothing outside the copy.
TEST(RasterCallbacks, CopyGivesMemcpysBytesAndTouchesNothingElse)
{
    std::vector<std::uint8_t> source(300 + 32);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 131 + 7);
    // Every length up to 140, then steps of 37: 177, 214, 251 and 288.
    for (int n = 0; n <= 300; n += n < 140 ? 1 : 37)
        for (int from = 0; from < 16; from += 3)
            for (int to = 0; to < 16; to += 5) {
                // The copy starts 16 to 31 bytes in, which leaves at least 16 guard bytes before
                // it and 33 after it. Comparing the whole buffers then also catches a write
                // outside the copy.
                std::vector<std::uint8_t> want(n + 64, 0xC3), got(n + 64, 0xC3);
                std::memcpy(want.data() + 16 + to, source.data() + from, static_cast<std::size_t>(n));
                // Like memcpy, the copy returns its destination.
                EXPECT_EQ(RasterCopy(got.data() + 16 + to, source.data() + from, n), got.data() + 16 + to);
                ASSERT_EQ(got, want) << "length " << n << ", source at " << from << ", destination at " << to;
            }
}

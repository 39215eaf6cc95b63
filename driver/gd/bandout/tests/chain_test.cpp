// Whole pages through the entry points over the linked engine and pass layout: the stream the
// writer receives, de-framed and decoded as the printer decodes it.
#include <gtest/gtest.h>

#include "driver/gd/bandout/band_errors.h"
#include "driver/gd/bandout/band_job.h"
#include "driver/gd/bandout/packet_deframer.h"
#include "driver/gd/bandout/tests/chain_recorder.h"
#include "driver/gd/bandout/tests/job_fixture.h"
#include "layers/printer/job_decoder.h"
#include "layers/printer/preview_png.h"

using namespace kv::bandout;
using namespace kvtest;

namespace {

// Previews go into the build tree: beside the program under Wine (ctest runs it there), into the
// build's bin folder natively.
#ifdef _WIN32
#define KV_TEST_OUTPUT ""
#else
#define KV_TEST_OUTPUT KV_TEST_OUTPUT_DIR "/"
#endif

// FNV-1a of the stream: the same bytes in the native, x64 and x86 builds.
std::uint64_t Hash(const std::vector<std::uint8_t>& bytes)
{
    std::uint64_t h = 14695981039346656037ull;
    for (std::uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
    return h;
}

struct PrintedJob {
    std::vector<std::uint8_t> stream;       // as the writer received it
    std::vector<std::uint8_t> payload;      // de-framed
    std::vector<ControlRecord> records;
    kv470emu::DecodedJob decoded;
    std::vector<std::map<std::uint8_t, kv::raster::DecodedPlane>> pages;
    ChainRecorder recorder;
    std::string error;
    int results[5] = {};
};

// Prints an RGBx page in bands of 16 lines.
void PrintPage(TestPlatform& platform, JobBlocks& job, int width, int lines, PrintedJob* out, int bandLines = 16)
{
    RecordRasterCalls(platform, &out->recorder);
    CBandJob* handle = nullptr;
    out->results[0] = BandInitJob(platform, &handle, &job.prt, &job.modules);
    ASSERT_EQ(out->results[0], 0);
    out->results[1] = BandInitPage(handle, &job.page);
    for (const auto& line : platform.log) ADD_FAILURE() << line;
    ASSERT_EQ(out->results[1], 0);
    std::vector<std::uint8_t> image = MakePage(width, lines, 4);
    for (int y = 0; y < lines; y += bandLines) {
        const int h = std::min(bandLines, lines - y);
        BandRect data{0, 0, width, h};
        BandRect band{0, y, width, y + h};
        BandData d1{width * 4, image.data() + static_cast<std::size_t>(y) * width * 4};
        BandExtra extra{};
        const int rc = BandBandOut(handle, &data, &d1, nullptr, &band, &extra);
        ASSERT_EQ(rc, 0) << "band at " << y;
    }
    out->results[3] = BandTerminatePage(handle);
    out->results[4] = BandDestroyJob(handle);
    out->stream = job.sink.All();
    std::string error;
    ASSERT_TRUE(Deframe(out->stream, &out->payload, &out->records, &error)) << error;
    kv470emu::JobDecoder decoder(ShippedFacts(platform), [out](kv470emu::DecodedPage& page) {
        out->pages.push_back(page.raster ? page.raster->planes : std::map<std::uint8_t, kv::raster::DecodedPlane>{});
    });
    ASSERT_TRUE(decoder.Feed(out->payload.data(), out->payload.size())) << decoder.Error();
    ASSERT_TRUE(decoder.Finish()) << decoder.Error();
    out->decoded = decoder.Job();
}

TEST(Chain, OnePagePerShippedMode)
{
    const struct {
        int h, v, key;
        std::uint64_t hash;
    } modes[] = {{720, 360, 64, 4155181553955201822ull}, {720, 720, 80, 4497993448549515754ull}, {1440, 720, 112, 16164335692248130954ull}};
    for (const auto& m : modes) {
        SCOPED_TRACE("mode " + std::to_string(m.key));
        TestPlatform platform;
        platform.AddKv470Modules();
        const int width = 96, lines = 40;
        JobBlocks job(ModeChoice{m.h, m.v, 1, 0, 7}, width, lines);
        PrintedJob printed;
        PrintPage(platform, job, width, lines, &printed);
        if (HasFatalFailure()) return;
        EXPECT_EQ(printed.results[3], 0);
        EXPECT_EQ(printed.results[4], 0);
        // Control records around the header, the page trailer and the job trailer.
        std::vector<int> types;
        for (const auto& r : printed.records) types.push_back(r.type);
        EXPECT_EQ(types, (std::vector<int>{9, 10, 3, 4, 1, 2}));
        const kv470emu::DecodedJob& d = printed.decoded;
        EXPECT_TRUE(d.exitedPacketMode);
        EXPECT_EQ(d.pages, 1);
        EXPECT_EQ(d.graphicsMode, 1);
        ASSERT_FALSE(d.remoteBlocks.empty());
        // The page's dots as band output handed them to the pass layout, fired once each.
        ModeFacts facts;
        std::string error;
        ASSERT_TRUE(ReadModeFacts(platform, m.key, &facts, &error)) << error;
        ASSERT_EQ(printed.recorder.pages.size(), 1u);
        ASSERT_EQ(printed.pages.size(), 1u);
        const RecordedPage& sent = printed.recorder.pages[0];
        int inked = 0, wrong = 0, notOnce = 0, unknownKeys = 0;
        const int dots = width * m.h / m.h;   // image and print resolution are equal here
        for (int k = 0; k < sent.planes; ++k) {
            const auto colour = facts.colourOfKey.find(sent.colourKeys[static_cast<std::size_t>(k)]);
            if (colour == facts.colourOfKey.end()) {
                ++unknownKeys;
                continue;
            }
            const auto plane = printed.pages[0].find(colour->second);
            for (const auto& [line, planes] : sent.lines)
                for (int x = 0; x < dots; ++x) {
                    const std::uint8_t want = sent.Dot(line, k, x);
                    std::uint8_t fired = 0;
                    const std::uint8_t got = plane == printed.pages[0].end() ? 0 : plane->second.Dot(line, x, &fired);
                    inked += want != 0;
                    wrong += want != got;
                    notOnce += want != 0 && fired != 1;
                }
        }
        // No dot outside the page's lines.
        int outside = 0;
        for (const auto& [colour, plane] : printed.pages[0])
            for (const auto& [line, row] : plane.dots)
                if (line < 0 || line >= lines)
                    for (std::uint8_t dot : row) outside += dot != 0;
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(unknownKeys, 0) << "plane codes that are no key of the colour list";
        EXPECT_EQ(Hash(printed.stream), m.hash) << std::hex << Hash(printed.stream);
        kv470emu::WritePng(KV_TEST_OUTPUT + std::string("chain_") + std::to_string(m.key) + ".png",
                           kv470emu::RenderPreview(printed.pages[0], 1));
        EXPECT_GT(inked, 0);
        EXPECT_EQ(wrong, 0);
        EXPECT_EQ(notOnce, 0);
    }
}

}  // namespace

// Pages through the entry points over the linked engine and pass layout, from the blocks the
// driver's job-parameter builder makes of the KV470's settings: the stream the writer receives,
// de-framed and decoded as the printer decodes it. A page is a strip of the paper's width.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <thread>

#include "driver/gd/bandout/band_errors.h"
#include "driver/gd/bandout/band_job.h"
#include "driver/gd/bandout/packet_deframer.h"
#include "driver/gd/bandout/tests/chain_recorder.h"
#include "driver/gd/bandout/tests/job_fixture.h"
#include "driver/gd/bandout/kit/real_job_blocks.h"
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
    std::vector<std::int32_t> cutLengths;   // each page's ESC ( g value, -1 without
    bool keepLog = false;                   // the platform's log lines are kept, not failures
    std::vector<std::string> log;
    ChainRecorder recorder;
    std::string error;
    int results[5] = {};
};

// The blocks of a job: from the job-parameter builder, or the fixture's.
struct Blocks {
    const PRTSTRUCT& prt;
    const HTSTRUCT& page;
    const OUTMODSTRUCT& modules;
    WriterSink& sink;
};
Blocks Of(RealJobBlocks& b) { return {*b.prt, *b.page, *b.modules, b.sink}; }

// The KV470 chain's modules on the platform and the builder's blocks of a KV470 job (a failure
// when it has none).
std::unique_ptr<RealJobBlocks> Kv470Blocks(TestPlatform& platform, int modeKey, int media, int colourMode)
{
    platform.AddKv470Modules();
    std::string error;
    std::unique_ptr<RealJobBlocks> b = RealJobBlocks::Make(Kv470Job{modeKey, media, colourMode}, &error);
    EXPECT_TRUE(b) << error;
    return b;
}

// Prints an RGBx page in bands of 16 lines.
void PrintPage(TestPlatform& platform, const Blocks& job, int width, int lines, PrintedJob* out, int bandLines = 16,
               const std::vector<std::uint8_t>* pageImage = nullptr)
{
    RecordRasterCalls(platform, &out->recorder);
    CBandJob* handle = nullptr;
    out->results[0] = BandInitJob(platform, &handle, &job.prt, &job.modules);
    ASSERT_EQ(out->results[0], 0);
    out->results[1] = BandInitPage(handle, &job.page);
    if (out->keepLog)
        out->log = platform.log;
    else
        for (const auto& line : platform.log) ADD_FAILURE() << line;
    ASSERT_EQ(out->results[1], 0);
    std::vector<std::uint8_t> image = pageImage ? *pageImage : MakePage(width, lines, 4);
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
        out->cutLengths.push_back(page.cutLength);
    });
    ASSERT_TRUE(decoder.Feed(out->payload.data(), out->payload.size())) << decoder.Error();
    ASSERT_TRUE(decoder.Finish()) << decoder.Error();
    out->decoded = decoder.Job();
}

// What the printer decoded of one page, compared with what band output handed the pass layout:
// every plane's key in the colour list, every dot the same and fired once, nothing outside
// the page's lines.
struct DotCheck {
    int inked = 0, wrong = 0, notOnce = 0, unknownKeys = 0, outside = 0;
};
DotCheck CheckDots(TestPlatform& platform, const PrintedJob& printed, int key, int dots, int lines)
{
    DotCheck c;
    ModeFacts facts;
    std::string error;
    EXPECT_TRUE(ReadModeFacts(platform, key, &facts, &error)) << error;
    if (printed.recorder.pages.size() != 1 || printed.pages.size() != 1) {
        ADD_FAILURE() << "pages: " << printed.recorder.pages.size() << " sent, " << printed.pages.size() << " decoded";
        return c;
    }
    const RecordedPage& sent = printed.recorder.pages[0];
    for (int k = 0; k < sent.planes; ++k) {
        const auto colour = facts.colourOfKey.find(sent.colourKeys[static_cast<std::size_t>(k)]);
        if (colour == facts.colourOfKey.end()) {
            ++c.unknownKeys;
            continue;
        }
        const auto plane = printed.pages[0].find(colour->second);
        for (const auto& [line, planes] : sent.lines)
            for (int x = 0; x < dots; ++x) {
                const std::uint8_t want = sent.Dot(line, k, x);
                std::uint8_t fired = 0;
                const std::uint8_t got = plane == printed.pages[0].end() ? 0 : plane->second.Dot(line, x, &fired);
                c.inked += want != 0;
                c.wrong += want != got;
                c.notOnce += want != 0 && fired != 1;
            }
    }
    for (const auto& [colour, plane] : printed.pages[0])
        for (const auto& [line, row] : plane.dots)
            if (line < 0 || line >= lines)
                for (std::uint8_t dot : row) c.outside += dot != 0;
    return c;
}

const struct ShippedMode {
    int h, v, key;
} kShippedModes[] = {{720, 360, 64}, {720, 720, 80}, {1440, 720, 112}};

// Golden streams: black (colour mode 0) and colour (colour mode 3) on glossy paper, a strip of
// 40 lines of the paper's width.
const struct GoldenPage {
    int colourMode;
    ShippedMode mode;
    std::uint64_t hash;
} kGoldenPages[] = {
    {0, kShippedModes[0], 18396079388058676920ull},
    {0, kShippedModes[1], 11841159148146651535ull},
    {0, kShippedModes[2], 1853810093415682098ull},
    {3, kShippedModes[0], 7004037577204008023ull},
    {3, kShippedModes[1], 8514228088021827543ull},
    {3, kShippedModes[2], 3052086547921459771ull},
};

TEST(Chain, OnePagePerShippedMode)
{
    for (const auto& p : kGoldenPages) {
        const ShippedMode& m = p.mode;
        SCOPED_TRACE("mode " + std::to_string(m.key) + ", colour mode " + std::to_string(p.colourMode));
        TestPlatform platform;
        const std::unique_ptr<RealJobBlocks> job = Kv470Blocks(platform, m.key, 1, p.colourMode);
        ASSERT_TRUE(job);
        const int width = job->prt->areaWidth, lines = 40;   // a strip of the page's width
        PrintedJob printed;
        ASSERT_NO_FATAL_FAILURE(PrintPage(platform, Of(*job), width, lines, &printed));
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
        EXPECT_FALSE(d.remoteBlocks.empty());
        const DotCheck c = CheckDots(platform, printed, m.key, width, lines);
        EXPECT_EQ(c.outside, 0);
        EXPECT_EQ(c.unknownKeys, 0) << "plane codes that are no key of the colour list";
        EXPECT_GT(c.inked, 0);
        EXPECT_EQ(c.wrong, 0);
        EXPECT_EQ(c.notOnce, 0);
        EXPECT_EQ(printed.pages[0].size(), p.colourMode == 0 ? 1u : 6u) << "inks on the page";
        EXPECT_EQ(Hash(printed.stream), p.hash) << std::hex << Hash(printed.stream);
        kv470emu::WritePng(KV_TEST_OUTPUT + std::string("chain_") + std::to_string(m.key) +
                               (p.colourMode == 0 ? "_black" : "_colour") + ".png",
                           kv470emu::RenderPreview(printed.pages[0], 1));
    }
}

// What the printer made of a job read in pieces ending at `cuts` (increasing offsets): the job's
// findings and every page's dots and firings, as one FNV-1a value.
std::uint64_t DecodeInPieces(TestPlatform& platform, const std::vector<std::uint8_t>& payload,
                             const std::vector<std::size_t>& cuts, std::string* error)
{
    std::uint64_t h = 14695981039346656037ull;
    const auto mix = [&h](const void* p, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<const std::uint8_t*>(p)[i]) * 1099511628211ull;
    };
    const auto mixInt = [&mix](std::int64_t v) { mix(&v, sizeof v); };
    const auto mixLines = [&](const std::map<std::int32_t, std::vector<std::uint8_t>>& lines) {
        mixInt(static_cast<std::int64_t>(lines.size()));
        for (const auto& [line, row] : lines) {
            mixInt(line);
            mixInt(static_cast<std::int64_t>(row.size()));
            mix(row.data(), row.size());
        }
    };
    kv470emu::JobDecoder decoder(ShippedFacts(platform), [&](kv470emu::DecodedPage& page) {
        mixInt(page.index);
        mixInt(page.modeCode);
        mixInt(page.lineFeeds);
        mixInt(page.cutLength);
        if (!page.raster) return;
        for (const auto& [colour, plane] : page.raster->planes) {
            mixInt(colour);
            mixLines(plane.dots);
            mixLines(plane.hits);
        }
    });
    std::vector<std::size_t> ends = cuts;
    ends.push_back(payload.size());
    std::size_t at = 0;
    for (std::size_t end : ends) {
        if (!decoder.Feed(payload.data() + at, end - at)) {
            *error = "piece at " + std::to_string(at) + ": " + decoder.Error();
            return 0;
        }
        at = end;
    }
    if (!decoder.Finish()) {
        *error = "the end: " + decoder.Error();
        return 0;
    }
    const kv470emu::DecodedJob& j = decoder.Job();
    for (std::int64_t v : {std::int64_t{j.exitedPacketMode}, std::int64_t{j.resets}, std::int64_t{j.graphicsMode},
                           std::int64_t{j.unidirectional}, std::int64_t{j.inkFlag}, std::int64_t{j.dotSize},
                           std::int64_t{j.paperWidth}, std::int64_t{j.paperLength}, std::int64_t{j.microWeave},
                           std::int64_t{j.colourSelect}, std::int64_t{j.lineFeeds}, std::int64_t{j.formFeeds},
                           std::int64_t{j.feedUnits}, std::int64_t{j.ejects}, std::int64_t{j.pages}, j.rasterBytes,
                           j.dotsFired})
        mixInt(v);
    for (const std::string& c : j.header) mix(c.data(), c.size() + 1);
    mix(j.unit.data(), j.unit.size());
    for (int v : j.feedUnitLog) mixInt(v);
    for (const auto& block : j.remoteBlocks)
        for (const auto& c : block) {
            mix(c.name.data(), c.name.size() + 1);
            mix(c.parameter.data(), c.parameter.size());
        }
    mixInt(static_cast<std::int64_t>(decoder.Offset()));
    return h;
}

// Each golden stream reads as it does whole when a piece of it ends at any byte offset: fed a
// byte at a time (every offset ends a piece), and cut in two at offsets across the stream. The
// first golden stream is cut in two at every offset of its job header up into its first raster
// command and of its trailers; a decoding costs milliseconds, so the two-piece cuts elsewhere
// are 23 per stream.
TEST(Chain, GoldenStreamsReadTheSameCutAtEveryOffset)
{
    bool first = true;
    for (const auto& p : kGoldenPages) {
        const ShippedMode& m = p.mode;
        SCOPED_TRACE("mode " + std::to_string(m.key) + ", colour mode " + std::to_string(p.colourMode));
        TestPlatform platform;
        const std::unique_ptr<RealJobBlocks> job = Kv470Blocks(platform, m.key, 1, p.colourMode);
        ASSERT_TRUE(job);
        PrintedJob printed;
        ASSERT_NO_FATAL_FAILURE(PrintPage(platform, Of(*job), job->prt->areaWidth, 40, &printed));
        if (HasFatalFailure()) return;
        ASSERT_EQ(Hash(printed.stream), p.hash) << "not the golden stream";
        const std::vector<std::uint8_t>& payload = printed.payload;
        std::string error;
        const std::uint64_t whole = DecodeInPieces(platform, payload, {}, &error);
        ASSERT_NE(whole, 0u) << error;
        const std::size_t n = payload.size();
        std::vector<std::size_t> everyByte;
        for (std::size_t k = 1; k < n; ++k) everyByte.push_back(k);
        EXPECT_EQ(DecodeInPieces(platform, payload, everyByte, &error), whole) << "a byte at a time: " << error;
        std::vector<std::size_t> cuts;
        for (std::size_t k = 1; k < 24; ++k) cuts.push_back(k * n / 24);
        if (first) {
            // The job header and remote-mode block up to the first raster command and into its
            // head, and the page and job trailers.
            const std::uint8_t rasterStart[2] = {0x1B, 'i'};
            const std::size_t raster =
                static_cast<std::size_t>(std::search(payload.begin(), payload.end(), rasterStart, rasterStart + 2) -
                                         payload.begin());
            ASSERT_LT(raster, n);
            for (std::size_t k = 1; k < n; ++k)
                if (k < raster + 48 || k + 256 > n) cuts.push_back(k);
        }
        first = false;
        int differing = 0;
        for (std::size_t k : cuts) {
            error.clear();
            if (DecodeInPieces(platform, payload, {k}, &error) != whole && ++differing <= 5)
                ADD_FAILURE() << "cut at " << k << " of " << n << ": " << error;
        }
        EXPECT_EQ(differing, 0) << "of " << cuts.size() << " cuts";
    }
}

// Every mode the tables give, in black and in colour, on each of the three media: the
// engine starts at once (no retry reported), every plane is a key of the colour list, and the
// printer decodes every dot once.
TEST(Chain, EveryModeColourAndMediaPrints)
{
    for (int colourMode : {0, 3})
        for (int media = 1; media <= 3; ++media)
            for (const ShippedMode& m : kShippedModes) {
                SCOPED_TRACE("mode " + std::to_string(m.key) + ", colour mode " + std::to_string(colourMode) +
                             ", media " + std::to_string(media));
                TestPlatform platform;
                const std::unique_ptr<RealJobBlocks> job = Kv470Blocks(platform, m.key, media, colourMode);
                ASSERT_TRUE(job);
                EXPECT_EQ(job->prt->mediaType, media);
                EXPECT_EQ(job->prt->colourMode, colourMode);
                EXPECT_EQ(job->prt->printResolutionX, m.h);
                EXPECT_EQ(job->prt->printResolutionY, m.v);
                const int width = job->prt->areaWidth, lines = 24;
                PrintedJob printed;
                ASSERT_NO_FATAL_FAILURE(PrintPage(platform, Of(*job), width, lines, &printed, 8));
                if (HasFatalFailure()) return;
                for (const EventRecord& e : platform.events) ADD_FAILURE() << "event " << e.eventId;
                EXPECT_EQ(printed.results[3], 0);
                EXPECT_EQ(printed.results[4], 0);
                ASSERT_EQ(printed.recorder.pages.size(), 1u);
                EXPECT_EQ(printed.recorder.pages[0].planes, colourMode == 0 ? 1 : 6);
                const DotCheck c = CheckDots(platform, printed, m.key, width, lines);
                EXPECT_EQ(c.unknownKeys, 0);
                EXPECT_GT(c.inked, 0);
                EXPECT_EQ(c.wrong, 0);
                EXPECT_EQ(c.notOnce, 0);
                EXPECT_EQ(c.outside, 0);
            }
}

// Blocks fitted to a render job's page (the rendering-module stand-in's and the harness's):
// the page prints at that size in every mode, the cut comes after its lines and nothing lies
// outside them.
TEST(Chain, FittedBlocksPrintThePageOfTheirSize)
{
    const int width = 300, lines = 200;
    for (const ShippedMode& m : kShippedModes) {
        SCOPED_TRACE("mode " + std::to_string(m.key));
        TestPlatform platform;
        const std::unique_ptr<RealJobBlocks> job = Kv470Blocks(platform, m.key, 1, 3);
        ASSERT_TRUE(job);
        ASSERT_GT(job->prt->areaWidth, width) << "the paper is wider than the page";
        job->FitPage(width, lines);
        PrintedJob printed;
        ASSERT_NO_FATAL_FAILURE(PrintPage(platform, Of(*job), width, lines, &printed));
        if (HasFatalFailure()) return;
        EXPECT_EQ(printed.results[3], 0);
        EXPECT_EQ(printed.results[4], 0);
        EXPECT_EQ(printed.decoded.pages, 1);
        // Image and print resolution are equal: the cut 200 lines down in 1/2880 inch.
        EXPECT_EQ(printed.cutLengths, std::vector<std::int32_t>{lines * 2880 / m.v});
        const DotCheck c = CheckDots(platform, printed, m.key, width, lines);
        EXPECT_GT(c.inked, 0);
        EXPECT_EQ(c.wrong, 0);
        EXPECT_EQ(c.notOnce, 0);
        EXPECT_EQ(c.outside, 0);
    }
}

// A magenta ramp from white to full magenta across the page: the printed page darkens evenly
// from left to right, also where the light magenta hands over to magenta (no lighter band).
TEST(Chain, MagentaRampDarkensEvenlyThroughTheLightInkHandOver)
{
    for (const ShippedMode& m : kShippedModes) {
        SCOPED_TRACE("mode " + std::to_string(m.key));
        TestPlatform platform;
        const std::unique_ptr<RealJobBlocks> job = Kv470Blocks(platform, m.key, 1, 3);
        ASSERT_TRUE(job);
        const int width = job->prt->areaWidth, lines = 32;
        std::vector<std::uint8_t> image(static_cast<std::size_t>(width) * lines * 4, 255);
        for (int y = 0; y < lines; ++y)
            for (int x = 0; x < width; ++x) image[(static_cast<std::size_t>(y) * width + x) * 4 + 1] =
                static_cast<std::uint8_t>(255 - 255 * x / (width - 1));
        PrintedJob printed;
        ASSERT_NO_FATAL_FAILURE(PrintPage(platform, Of(*job), width, lines, &printed, 16, &image));
        if (HasFatalFailure()) return;
        ASSERT_EQ(printed.pages.size(), 1u);
        const auto& planes = printed.pages[0];
        const kv470emu::PreviewImage preview = kv470emu::RenderPreview(planes, 1);
        kv470emu::WritePng(KV_TEST_OUTPUT + std::string("magenta_ramp_") + std::to_string(m.key) + ".png", preview);
        ASSERT_TRUE(planes.count(0x01) && planes.count(0x11)) << "magenta and light magenta both print";
        // The green reflectance of windows of 24 columns (one dot per pixel: image and print
        // resolution are equal); each window at least as dark as the one before, within the
        // screen's noise.
        const int columns = preview.width, window = 24;
        ASSERT_GE(columns, width - window);
        double previous = 256;
        int lighter = 0;
        std::string trace;
        for (int x0 = 0; x0 + window <= columns; x0 += window) {
            double sum = 0;
            for (int y = 0; y < preview.height; ++y)
                for (int x = x0; x < x0 + window; ++x)
                    sum += preview.rgb[(static_cast<std::size_t>(y) * preview.width + x) * 3 + 1];
            const double mean = sum / (window * preview.height);
            if (mean > previous + 2.0) {
                ++lighter;
                trace += " " + std::to_string(x0) + ":" + std::to_string(static_cast<int>(previous)) + "->" +
                         std::to_string(static_cast<int>(mean));
            }
            previous = mean;
        }
        EXPECT_EQ(lighter, 0) << "lighter windows (column: green before -> after):" << trace;
    }
}

// One page of a job start to end, without test assertions (it also runs on other threads):
// the stream, or empty when an entry point failed.
std::vector<std::uint8_t> SoloStream(const ShippedMode& m, int colourMode)
{
    TestPlatform platform;
    platform.AddKv470Modules();
    std::string error;
    const std::unique_ptr<RealJobBlocks> job = RealJobBlocks::Make(Kv470Job{m.key, 1, colourMode}, &error);
    if (!job) return {};
    const int width = job->prt->areaWidth, lines = 40;
    std::vector<std::uint8_t> image = MakePage(width, lines, 4);
    CBandJob* handle = nullptr;
    int rc = BandInitJob(platform, &handle, job->prt, job->modules);
    if (rc == 0) rc = BandInitPage(handle, job->page);
    for (int y = 0; rc == 0 && y < lines; y += 16) {
        const int h = std::min(16, lines - y);
        BandRect data{0, 0, width, h}, band{0, y, width, y + h};
        BandData d1{width * 4, image.data() + static_cast<std::size_t>(y) * width * 4};
        BandExtra extra{};
        rc = BandBandOut(handle, &data, &d1, nullptr, &band, &extra);
    }
    if (rc == 0) rc = BandTerminatePage(handle);
    const int end = handle ? BandDestroyJob(handle) : -1;
    return rc == 0 && end == 0 ? job->sink.All() : std::vector<std::uint8_t>{};
}

// Band output keeps no state between jobs: two jobs printed at once on two threads give the
// bytes each gives alone.
TEST(Chain, TwoJobsOnTwoThreadsGiveTheirSoloBytes)
{
    const std::vector<std::uint8_t> colour = SoloStream(kShippedModes[1], 3), black = SoloStream(kShippedModes[2], 0);
    ASSERT_FALSE(colour.empty());
    ASSERT_FALSE(black.empty());
    for (int round = 0; round < 3; ++round) {
        std::vector<std::uint8_t> a, b;
        std::thread first([&] { a = SoloStream(kShippedModes[1], 3); });
        std::thread second([&] { b = SoloStream(kShippedModes[2], 0); });
        first.join();
        second.join();
        EXPECT_TRUE(a == colour) << "round " << round << ": the colour job's bytes differ from its solo bytes";
        EXPECT_TRUE(b == black) << "round " << round << ": the black job's bytes differ from its solo bytes";
    }
}

// Halftone blocks of versions 1 and 2, which the KV470 never yields, from a synthetic model (the
// KV470's data with another halftone-block version): they end before the page kind is set to 6,
// so they carry the model's halftone method, which the halftone engine refuses; band output
// retries with other methods and prints the same dots as from the newest version. Only the
// newest carries the page-length record, so only its page has the cut length (ESC ( g).
TEST(Chain, OlderHalftoneBlocksOfASyntheticModelPrintTheSameDots)
{
    const ShippedMode& m = kShippedModes[1];
    std::map<std::uint8_t, kv::raster::DecodedPlane> newest;
    for (const int version : {3, 2, 1}) {
        SCOPED_TRACE("halftone block version " + std::to_string(version));
        const std::int32_t versions[9] = {10, version, 1, 3, 1, 1, 1, 1, 1};
        Kv470Job request{m.key, 1, 3};
        request.versions = versions;
        std::string error;
        const std::unique_ptr<RealJobBlocks> job = RealJobBlocks::Make(request, &error);
        ASSERT_TRUE(job) << error;
        EXPECT_EQ(job->page->version, version == 3 ? kHtStructVersion : version);
        EXPECT_EQ(job->page->lengthInfo != nullptr, version == 3);
        TestPlatform platform;
        platform.AddKv470Modules();
        const int width = job->prt->areaWidth, lines = 24;
        PrintedJob printed;
        printed.keepLog = true;
        ASSERT_NO_FATAL_FAILURE(PrintPage(platform, Of(*job), width, lines, &printed));
        if (HasFatalFailure()) return;
        EXPECT_EQ(printed.results[3], 0);
        EXPECT_EQ(printed.results[4], 0);
        if (version == 3) {
            EXPECT_TRUE(printed.log.empty()) << printed.log.front();
        } else {
            ASSERT_FALSE(printed.log.empty());
            EXPECT_EQ(printed.log[0].rfind("band output: the halftone engine did not start", 0), 0u) << printed.log[0];
            EXPECT_EQ(job->page->pageKind, 10) << "the halftone method of the KV470 settings";
        }
        ASSERT_EQ(printed.pages.size(), 1u);
        const DotCheck c = CheckDots(platform, printed, m.key, width, lines);
        EXPECT_GT(c.inked, 0);
        EXPECT_EQ(c.wrong, 0);
        EXPECT_EQ(c.notOnce, 0);
        if (version == 3) {
            ASSERT_NE(job->page->lengthInfo, nullptr);
            EXPECT_EQ(printed.cutLengths[0], job->page->lengthInfo->cut_image_length);
            EXPECT_GE(printed.cutLengths[0], 0);
            newest = printed.pages[0];
        } else {
            EXPECT_EQ(printed.cutLengths[0], -1) << "no page-length record, no cut length";
            bool same = printed.pages[0].size() == newest.size();
            for (const auto& [colour, plane] : printed.pages[0])
                same = same && newest.count(colour) && newest.at(colour).dots == plane.dots;
            EXPECT_TRUE(same) << "the dots of the newest version's page";
        }
    }
}

// The last value of the remote command LB of a printed job (-1 without one).
int LastLb(const kv470emu::DecodedJob& job)
{
    int value = -1;
    for (const auto& block : job.remoteBlocks)
        for (const auto& command : block)
            if (command.name == "LB" && !command.parameter.empty()) value = command.parameter.back();
    return value;
}

// Media-option sub-blocks of versions 1, 2 and 3 from a synthetic model (the KV470's data with
// media-option flags of its own): only version 3 carries the firmware's media id, which band
// output sends as the LB remote command's value; with the older versions LB keeps the print
// mode's value, as in a job without the sub-block (a model naming media-option version 0).
TEST(Chain, OlderMediaOptionBlocksOfASyntheticModel)
{
    const ShippedMode& m = kShippedModes[1];
    const auto print = [&](const Kv470Job& request, PrintedJob* printed, std::unique_ptr<RealJobBlocks>* job) {
        std::string error;
        *job = RealJobBlocks::Make(request, &error);
        ASSERT_TRUE(*job) << error;
        TestPlatform platform;
        platform.AddKv470Modules();
        ASSERT_NO_FATAL_FAILURE(PrintPage(platform, Of(**job), (*job)->prt->areaWidth, 16, printed));
        if (::testing::Test::HasFatalFailure()) return;
        EXPECT_EQ(printed->results[3], 0);
        EXPECT_EQ(printed->results[4], 0);
    };
    int distinct = 0;   // media whose firmware id is not the print mode's value
    for (int media = 1; media <= 3; ++media) {
        SCOPED_TRACE("media " + std::to_string(media));
        std::unique_ptr<RealJobBlocks> plainJob;
        PrintedJob plain;
        const std::int32_t noMediaOptions[9] = {10, 3, 1, 0, 1, 1, 1, 1, 1};
        Kv470Job plainRequest{m.key, media, 3};
        plainRequest.versions = noMediaOptions;
        print(plainRequest, &plain, &plainJob);
        if (HasFatalFailure()) return;
        EXPECT_EQ(plainJob->prt->mediaOpt, nullptr) << "no media-option sub-block of version 0";
        const int modeValue = LastLb(plain.decoded);
        ASSERT_GE(modeValue, 0) << "LB in every job";
        {
            // The KV470's own job: its model's flags ask for the printer's paper kind.
            std::unique_ptr<RealJobBlocks> ownJob;
            PrintedJob own;
            print(Kv470Job{m.key, media, 3}, &own, &ownJob);
            if (HasFatalFailure()) return;
            ASSERT_NE(ownJob->prt->mediaOpt, nullptr);
            EXPECT_EQ(ownJob->prt->mediaOpt->flags, 0x40000000u);
            EXPECT_EQ(LastLb(own.decoded), ownJob->prt->mediaOpt->mediaId & 0xFF);
        }
        for (const int version : {3, 2, 1}) {
            SCOPED_TRACE("media-option version " + std::to_string(version));
            const std::int32_t versions[9] = {10, 3, 1, version, 1, 1, 1, 1, 1};
            Kv470Job request{m.key, media, 3};
            request.versions = versions;
            request.mediaOptionFlags = 0x1;
            std::unique_ptr<RealJobBlocks> job;
            PrintedJob printed;
            print(request, &printed, &job);
            if (HasFatalFailure()) return;
            ASSERT_NE(job->prt->mediaOpt, nullptr);
            EXPECT_EQ(job->prt->mediaOpt->version, version);
            EXPECT_EQ(job->prt->mediaOpt->scale, 1024) << "no percentage: scale 1";
            EXPECT_EQ(LastLb(printed.decoded), version == 3 ? (job->prt->mediaOpt->mediaId & 0xFF) : modeValue);
            if (version == 3) distinct += (job->prt->mediaOpt->mediaId & 0xFF) != modeValue;
            ASSERT_EQ(printed.pages.size(), 1u);
            bool same = printed.pages[0].size() == plain.pages[0].size();
            for (const auto& [colour, plane] : printed.pages[0])
                same = same && plain.pages[0].count(colour) && plain.pages[0].at(colour).dots == plane.dots;
            EXPECT_TRUE(same) << "the dots of the job without the sub-block";
        }
    }
    EXPECT_GT(distinct, 0) << "some media must tell the two values apart";
}

// Whether a printed job's remote blocks hold the named command.
bool HasRemoteCommand(const kv470emu::DecodedJob& job, const std::string& name)
{
    for (const auto& block : job.remoteBlocks)
        for (const auto& command : block)
            if (command.name == name) return true;
    return false;
}

// The job-identification sub-block, which the KV470 never yields (its first capability word lacks
// 0x4000), from a synthetic model: only version 1 has a place in the printer block. It carries the
// device-variant bytes the model's mask selects (the KV470's four ink codes 00 12 01 04, which
// band output takes as mode-table parameters) and the job's texts. The printer block's second flag
// word keeps job texts off (bit 23), so band output writes no JS or JU either way, and prints the
// same dots with the sub-block as without it.
TEST(Chain, JobIdentificationOfASyntheticModel)
{
    const ShippedMode& m = kShippedModes[1];
    const std::string document = "Photo 7", user = "kv user";
    const struct {
        const char* what;
        std::int32_t version;
        std::uint32_t capabilities;
        bool block;
    } cases[] = {
        {"the KV470: no capability 0x4000", 1, 0, false},
        {"version 1", 1, 0x4000, true},
        {"version 0", 0, 0x4000, false},
        {"version 2", 2, 0x4000, false},
    };
    std::map<std::uint8_t, kv::raster::DecodedPlane> first;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::int32_t versions[9] = {10, 3, 1, 3, c.version, 1, 1, 1, 1};
        Kv470Job request{m.key, 1, 3};
        request.versions = versions;
        request.extraCapabilities = c.capabilities;
        request.documentText = std::wstring(document.begin(), document.end());
        request.userText = std::wstring(user.begin(), user.end());
        std::string error;
        const std::unique_ptr<RealJobBlocks> job = RealJobBlocks::Make(request, &error);
        ASSERT_TRUE(job) << error;
        ASSERT_EQ(job->prt->jobIdent != nullptr, c.block);
        if (c.block) {
            const PRTJobIdent& ident = *job->prt->jobIdent;
            EXPECT_EQ(ident.version, 1);
            ASSERT_EQ(ident.codeCount, 4);
            EXPECT_EQ(std::vector<std::uint8_t>(ident.codes, ident.codes + 4), (std::vector<std::uint8_t>{0x00, 0x12, 0x01, 0x04}));
            EXPECT_EQ(std::string(ident.documentText), document);
            EXPECT_EQ(ident.documentLength, static_cast<std::int32_t>(document.size()));
            EXPECT_EQ(std::string(ident.userText), user);
            EXPECT_EQ(ident.userLength, static_cast<std::int32_t>(user.size()));
        }
        EXPECT_NE(job->prt->secondFlags & (1u << 23), 0u);
        TestPlatform platform;
        platform.AddKv470Modules();
        PrintedJob printed;
        ASSERT_NO_FATAL_FAILURE(PrintPage(platform, Of(*job), job->prt->areaWidth, 16, &printed));
        if (HasFatalFailure()) return;
        EXPECT_EQ(printed.results[3], 0);
        EXPECT_EQ(printed.results[4], 0);
        EXPECT_TRUE(HasRemoteCommand(printed.decoded, "LB"));
        EXPECT_FALSE(HasRemoteCommand(printed.decoded, "JS"));
        EXPECT_FALSE(HasRemoteCommand(printed.decoded, "JU"));
        ASSERT_EQ(printed.pages.size(), 1u);
        if (first.empty()) {
            first = printed.pages[0];
            continue;
        }
        bool same = printed.pages[0].size() == first.size();
        for (const auto& [colour, plane] : printed.pages[0])
            same = same && first.count(colour) && first.at(colour).dots == plane.dots;
        EXPECT_TRUE(same) << "the dots of the KV470's page";
    }
}

// The printer ID the printer stores (item 147) reaches the raster job as the head adjustment:
// the KV470's print modes place their passes by it, so the stream changes with the ID (band
// output takes it and ends the job well). The emulated printer does not model the adjustment, so
// only the unadjusted page's dots are compared.
TEST(Chain, TheStoredPrinterIdAdjustsThePasses)
{
    const ShippedMode& m = kShippedModes[1];
    std::vector<std::uint8_t> without;
    for (const std::uint8_t id : {0, 60}) {
        SCOPED_TRACE("printer ID " + std::to_string(id));
        Kv470Job request{m.key, 1, 3};
        if (id) request.printerId = {1, id, 0, 0, 0, 0, 0, 0};
        std::string error;
        const std::unique_ptr<RealJobBlocks> job = RealJobBlocks::Make(request, &error);
        ASSERT_TRUE(job) << error;
        ASSERT_NE(job->prt->headInfo, nullptr);
        EXPECT_EQ(job->prt->headInfo->data[0], id ? 1 : 0);
        EXPECT_EQ(job->prt->headInfo->data[1], id);
        TestPlatform platform;
        platform.AddKv470Modules();
        const int width = job->prt->areaWidth, lines = 24;
        PrintedJob printed;
        ASSERT_NO_FATAL_FAILURE(PrintPage(platform, Of(*job), width, lines, &printed));
        if (HasFatalFailure()) return;
        EXPECT_EQ(printed.results[3], 0);
        EXPECT_EQ(printed.results[4], 0);
        if (id == 0) {
            const DotCheck c = CheckDots(platform, printed, m.key, width, lines);
            EXPECT_GT(c.inked, 0);
            EXPECT_EQ(c.wrong, 0);
            EXPECT_EQ(c.notOnce, 0);
            without = printed.stream;
        } else {
            EXPECT_FALSE(printed.stream == without) << "the passes move with the head adjustment";
            EXPECT_GT(printed.decoded.dotsFired, 0);
        }
    }
}

}  // namespace

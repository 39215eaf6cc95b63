// The chain allocates per job and per page, never per band or per line: the program's operator
// new (tools/kit/AllocationCount.h) counts what this thread allocates while a page's later bands go through band output, the
// linked halftone engine and the pass layout, down to the writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "driver/gd/bandout/band_job.h"
#include "driver/gd/bandout/kit/real_job_blocks.h"
#include "driver/gd/bandout/kit/test_platform.h"
#include "driver/gd/bandout/tests/job_fixture.h"
#include "tools/kit/AllocationCount.h"

namespace {

using namespace kv::bandout;

// The writer takes the stream without keeping it (the test platform's sink stores every call).
struct CountingWriter {
    std::uint64_t bytes = 0;
    static int KV_BANDOUT_CALL Write(void* user, const std::uint8_t*, std::uint32_t length)
    {
        static_cast<CountingWriter*>(user)->bytes += length;
        return 1;
    }
};

struct Counted {
    long allocations = 0;
    int bands = 0;
    std::uint64_t bytes = 0;
};

// Prints `lines` lines in bands of `bandLines`; counts the allocations of the bands after the
// first `warmLines` (the page start's buffers, the pass layout's first passes).
Counted PrintCounting(int modeKey, int colourMode, int lines, int bandLines, int warmLines)
{
    Counted c;
    CountingWriter writer;
    kvtest::TestPlatform platform;
    platform.AddKv470Modules();
    std::string error;
    const std::unique_ptr<kvtest::RealJobBlocks> blocks =
        kvtest::RealJobBlocks::Make(kvtest::Kv470Job{modeKey, 1, colourMode, CountingWriter::Write, &writer}, &error);
    EXPECT_TRUE(blocks) << error;
    if (!blocks) return c;
    const int width = blocks->prt->areaWidth;
    std::vector<std::uint8_t> image = kvtest::MakePage(width, lines, 4);
    CBandJob* job = nullptr;
    EXPECT_EQ(BandInitJob(platform, &job, blocks->prt, blocks->modules), 0);
    EXPECT_EQ(BandInitPage(job, blocks->page), 0);
    for (int y = 0; y < lines; y += bandLines) {
        const int h = std::min(bandLines, lines - y);
        BandRect data{0, 0, width, h}, band{0, y, width, y + h};
        BandData d1{width * 4, image.data() + static_cast<std::size_t>(y) * width * 4};
        BandExtra extra{};
        const bool counted = y >= warmLines;
        const std::uint64_t before = kv::kit::ThreadAllocations();
        int rc;
        if (counted) {
            kv::kit::CountAllocations counting;
            rc = BandBandOut(job, &data, &d1, nullptr, &band, &extra);
        } else {
            rc = BandBandOut(job, &data, &d1, nullptr, &band, &extra);
        }
        EXPECT_EQ(rc, 0) << "band at " << y;
        if (counted) {
            c.allocations += static_cast<long>(kv::kit::ThreadAllocations() - before);
            ++c.bands;
        }
    }
    EXPECT_EQ(BandTerminatePage(job), 0);
    EXPECT_EQ(BandDestroyJob(job), 0);
    c.bytes = writer.bytes;
    return c;
}

TEST(ChainAllocations, NoneInTheBandsOfAPage)
{
    const struct {
        int modeKey, colourMode, bandLines;
    } cases[] = {
        {112, 3, 16}, {112, 0, 16}, {80, 3, 16}, {64, 3, 16}, {112, 3, 1}, {112, 3, 64},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE("mode " + std::to_string(k.modeKey) + ", colour mode " + std::to_string(k.colourMode) +
                     ", bands of " + std::to_string(k.bandLines) + " lines");
        // Past the pass layout's first passes: the head spans a few hundred lines.
        const Counted c = PrintCounting(k.modeKey, k.colourMode, 1280, k.bandLines, 640);
        EXPECT_GT(c.bands, 0);
        EXPECT_GT(c.bytes, 0u) << "the page wrote nothing";
        EXPECT_EQ(c.allocations, 0) << "over " << c.bands << " bands";
    }
}

// The counter itself: an allocation made while counting is seen.
TEST(ChainAllocations, TheCounterSeesAnAllocation)
{
    const std::uint64_t before = kv::kit::ThreadAllocations();
    std::unique_ptr<std::vector<int>> p;
    {
        kv::kit::CountAllocations counting;
        p = std::make_unique<std::vector<int>>(100);
    }
    EXPECT_GE(kv::kit::ThreadAllocations() - before, 2u);
    EXPECT_EQ(p->size(), 100u);
}

}  // namespace

// A banded page's image records allocate when read; drawing them band after band allocates
// nothing: the program's operator new counts what this thread allocates while the bands are
// drawn (tools/kit/AllocationCount.h).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include "driver/gd/jobcontrol/ImageRecord.h"
#include "driver/gd/jobcontrol/JobWords.h"
#include "driver/gd/jobcontrol/kit/accepting_drawing.h"
#include "driver/gd/jobcontrol/tests/image_record_bytes.h"
#include "tools/kit/AllocationCount.h"

namespace kv::jobcontrol {
namespace {

using namespace kv::jobcontrol::testing;

// Entries that keep, without allocating, how many images they got and the smallest source
// height of the tall picture, the one 1200 source pixels wide (cut to the band, it has less
// than its whole height).
struct CountedImages : JcAcceptingDrawing {
    long images = 0;
    std::int32_t smallestSourceHeight = INT32_MAX;
    std::int32_t DrawImage(const std::uint8_t* r, std::size_t, const std::uint8_t* block, std::size_t,
                           const std::uint8_t* source) override
    {
        if (block == nullptr || source == nullptr) return 0;
        const bool wide = r[0] == kRecImage32;
        const std::int32_t w = wide ? ReadI32(source + 8) - ReadI32(source) : ReadI16(source + 4) - ReadI16(source);
        const std::int32_t h = wide ? ReadI32(source + 12) - ReadI32(source + 4) : ReadI16(source + 6) - ReadI16(source + 2);
        if (w == 1200) smallestSourceHeight = std::min(smallestSourceHeight, h);
        ++images;
        return 1;
    }
};

TEST(DrawAllocation, BandsDrawImagesWithoutAllocating)
{
    Bytes grey;
    for (int i = 0; i < 256; ++i) grey.insert(grey.end(), {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(i), 0});
    // A tall palette picture cut to each band (a cut piece keeps at least 1000 source pixels each
    // way, so the bands are 1200 lines), a 24-bit strip on every band, a 1-bit picture with 16-bit
    // coordinates.
    Bytes records = ImageRecord(true, Block(2, 1200, 2400, 1200, grey), {0, 0, 1200, 2400}, {0, 0, 1200, 2400});
    const Bytes strip = ImageRecord(true, Block(5, 40, -2400, 120, {}), {1300, 0, 1340, 2400}, {0, 0, 40, 2400});
    const Bytes mono = ImageRecord(false, Block(0, 64, 64, 8, {0, 0, 0, 0, 255, 255, 255, 0}), {1400, 500, 1464, 564},
                                   {0, 0, 64, 64});
    const std::size_t stripAt = records.size(), monoAt = stripAt + strip.size();
    records.insert(records.end(), strip.begin(), strip.end());
    records.insert(records.end(), mono.begin(), mono.end());
    MemoryPage page(records);
    page.words.m_dwRunFlags |= kRunBanded;
    JcRecordContext c;
    c.words = &page.words;
    c.pageWidth = c.drawableWidth = 2000;
    c.pageHeight = c.drawableHeight = 2400;
    std::vector<std::unique_ptr<CRecord>> read;
    for (std::size_t at : {std::size_t{0}, stripAt, monoAt}) {
        read.push_back(CreateRecord(&c, &page.slot, at));
        ASSERT_NE(read.back(), nullptr);
        ASSERT_EQ(read.back()->Prepare(), 1);
    }
    CountedImages out;
    constexpr std::int32_t kBandLines = 1200;
    const std::uint64_t before = kv::kit::ThreadAllocations();
    for (std::int32_t top = 0; top < c.pageHeight; top += kBandLines) {
        const RecordRect band{0, top, c.pageWidth, top + kBandLines};
        c.page.band = &band;
        kv::kit::CountAllocations counting;
        for (const auto& r : read) {
            if (r->Bounds().bottom <= band.top || r->Bounds().top >= band.bottom) continue;
            EXPECT_EQ(r->Draw(out), 1);
        }
    }
    const std::uint64_t allocations = kv::kit::ThreadAllocations() - before;
    EXPECT_EQ(out.images, 2 * (2400 / kBandLines) + 1);
    EXPECT_EQ(out.smallestSourceHeight, kBandLines) << "the tall picture was cut to the bands";
    EXPECT_EQ(allocations, 0u) << "allocations while the bands were drawn";
}

}  // namespace
}  // namespace kv::jobcontrol

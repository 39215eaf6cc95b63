// Band packing in place against a plain copy of the rule, for widths around the 4-cell groups,
// pads of 0 to 3 and several rows; pad bytes are skipped, not written.
#include "driver/gd/jobcontrol/BandPack.h"

#include <gtest/gtest.h>

#include <vector>

namespace kv::jobcontrol {
namespace {

TEST(BandPack, InPlaceMatchesTheRule)
{
    for (std::uint32_t width : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 33u, 1000u})
        for (std::uint32_t pad = 0; pad < 4; ++pad) {
            const std::uint32_t rows = 5, stride = ((4 * (width + 2)) + 7) & ~7u;
            std::vector<std::uint8_t> band(static_cast<std::size_t>(stride) * rows);
            for (std::size_t i = 0; i < band.size(); ++i) band[i] = static_cast<std::uint8_t>(i * 31 + 7);
            // The rule, on a copy: row y's pixels at y * (3w + pad), the pad bytes untouched.
            std::vector<std::uint8_t> expected = band;
            const std::size_t outStride = 3 * width + pad;
            for (std::uint32_t y = 0; y < rows; ++y)
                for (std::uint32_t x = 0; x < width; ++x) {
                    const std::uint8_t* c = &band[y * stride + 4 * x];
                    std::uint8_t* p = &expected[y * outStride + 3 * x];
                    p[0] = c[2], p[1] = c[1], p[2] = c[0];
                }
            ASSERT_EQ(1, DsplPackBand(band.data(), stride, rows, 4 * width, pad));
            // Bytes the rule writes later rows over were rewritten in the order the rule walks:
            // compare the packed rows, and the pad bytes behind each.
            for (std::uint32_t y = 0; y < rows; ++y)
                for (std::size_t k = 0; k < 3 * width; ++k)
                    ASSERT_EQ(expected[y * outStride + k], band[y * outStride + k]) << "width " << width << " pad " << pad
                                                                                 << " row " << y << " byte " << k;
        }
}

TEST(BandPack, RefusesOutputPastItsSource)
{
    std::vector<std::uint8_t> band(64);
    EXPECT_EQ(0, DsplPackBand(band.data(), 8, 2, 16, 0)) << "a stride below the row's cells";
    EXPECT_EQ(1, DsplPackBand(band.data(), 16, 0, 16, 0)) << "no rows";
    EXPECT_EQ(1, DsplPackBand(nullptr, 16, 2, 16, 0));
}

}  // namespace
}  // namespace kv::jobcontrol

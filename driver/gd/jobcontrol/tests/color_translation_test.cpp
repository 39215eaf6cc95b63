// Colour translation over a recording translate function: the byte orders of a recorded colour
// and of colour-table entries, pixel data as padded rows, all-or-nothing colour tables, and
// blocks whose parts reach past their bytes.
#include "driver/gd/jobcontrol/ColorTranslation.h"

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

#include "driver/gd/jobcontrol/ColorProfiles.h"
#include "driver/gd/jobcontrol/RecordFormat.h"

namespace kv::jobcontrol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Every byte b becomes b + 1; calls are recorded; the nth call (1-based) fails.
struct Plus1 {
    std::vector<Bytes> inputs;
    int failAt = 0;
    JcColorTransform Transform()
    {
        return {[this](const std::uint8_t* in, std::uint8_t* out, std::uint32_t w, std::uint32_t h) -> std::int32_t {
            const std::size_t n = static_cast<std::size_t>((w * 3 + 3) & ~3u) * h;
            inputs.emplace_back(in, in + n);
            if (static_cast<int>(inputs.size()) == failAt) return 0;
            for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(in[i] + 1);
            return 1;
        }};
    }
};

Bytes ImageBlock(std::uint32_t w, std::uint32_t h, std::uint32_t tableSize, std::uint32_t dataSize)
{
    Bytes b(kImageBlockHeader + tableSize + dataSize);
    WriteU32(b.data() + 4, w), WriteU32(b.data() + 8, h), WriteU32(b.data() + 16, tableSize), WriteU32(b.data() + 20, dataSize);
    for (std::size_t i = kImageBlockHeader; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i);
    return b;
}

TEST(ColorTranslation, ProfileNamesStayInTheColourDirectory)
{
    for (const char16_t* good : {u"sRGB.icm", u"kv12.icc", u"a.b", u"ECFN0001"}) EXPECT_TRUE(JcIsBareProfileName(good));
    const char16_t* bad[] = {u"", u".", u"..", u"..\\x.icm", u"sub\\x.icm", u"sub/x.icm", u"C:x.icm", u"x..icm",
                             u"\\\\server\\x.icm", u"x\ty.icm"};
    for (std::size_t i = 0; i < std::size(bad); ++i) EXPECT_FALSE(JcIsBareProfileName(bad[i])) << "case " << i;
    EXPECT_FALSE(JcIsBareProfileName(nullptr));
}

TEST(ColorTranslation, RecordedColourGoesInReversed)
{
    Plus1 p;
    const JcColorTransform t = p.Transform();
    std::uint8_t colour[3] = {10, 20, 30};
    EXPECT_EQ(1, TranslateColor(colour, &t));
    ASSERT_EQ(1u, p.inputs.size());
    EXPECT_EQ(30, p.inputs[0][0]) << "the pixel's bytes are c2, c1, c0";
    EXPECT_EQ(10, p.inputs[0][2]);
    EXPECT_EQ((Bytes{11, 21, 31}), Bytes(colour, colour + 3));
    p.failAt = 2;
    EXPECT_EQ(0, TranslateColor(colour, &t));
    EXPECT_EQ((Bytes{11, 21, 31}), Bytes(colour, colour + 3)) << "a failure leaves the colour";
    const JcColorTransform none;
    EXPECT_EQ(0, TranslateColor(colour, &none));
    EXPECT_EQ(0, TranslateColor(colour, nullptr));
}

TEST(ColorTranslation, ColourTablesAllOrNothing)
{
    Plus1 p;
    const JcColorTransform t = p.Transform();
    Bytes two = ImageBlock(8, 1, 8, 4);   // a 1-bit image with a two-entry table
    const Bytes before = two;
    EXPECT_EQ(1, TranslateImageColors(two.data(), two.size(), &t));
    EXPECT_EQ(2u, p.inputs.size());
    EXPECT_EQ(before[28] + 1, two[28]);
    EXPECT_EQ(before[31], two[31]) << "the fourth byte of an entry is left";
    EXPECT_EQ(before[32] + 1, two[32]) << "second entry translated";
    EXPECT_EQ(before[35], two[35]);
    EXPECT_TRUE(std::equal(before.begin() + 36, before.end(), two.begin() + 36)) << "pixels left alone";
    Plus1 late;
    late.failAt = 256;
    const JcColorTransform lt = late.Transform();
    Bytes full = ImageBlock(16, 16, 1024, 256);
    const Bytes original = full;
    EXPECT_EQ(0, TranslatePalette(full.data(), full.size(), &lt));
    EXPECT_EQ(original, full) << "a failure on the last of 256 entries restores all of them";
}

TEST(ColorTranslation, PixelDataAndBounds)
{
    Plus1 p;
    const JcColorTransform t = p.Transform();
    Bytes rgb = ImageBlock(3, 2, 0, 24);   // rows of 9 bytes padded to 12
    const Bytes before = rgb;
    EXPECT_EQ(1, TranslateImageColors(rgb.data(), rgb.size(), &t));
    for (std::size_t i = 28; i < rgb.size(); ++i) EXPECT_EQ(static_cast<std::uint8_t>(before[i] + 1), rgb[i]) << i;
    Bytes shortData = ImageBlock(3, 2, 0, 20);
    EXPECT_EQ(0, TranslateImageColors(shortData.data(), shortData.size(), &t)) << "shorter than the padded rows";
    Bytes lying = ImageBlock(3, 2, 0, 24);
    WriteU32(lying.data() + 20, 4000);
    EXPECT_EQ(0, TranslateImageColors(lying.data(), lying.size(), &t)) << "data past the block";
    Bytes emptyTable = ImageBlock(3, 2, 0, 24);
    EXPECT_EQ(0, TranslatePalette(emptyTable.data(), emptyTable.size(), &t));
    EXPECT_EQ(0, TranslateImageColors(rgb.data(), 10, &t));
}

}  // namespace
}  // namespace kv::jobcontrol

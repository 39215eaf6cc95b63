// kvpreview's work through the job-control module beside the test and the rendering stand-in:
// a recorded job of three sheets becomes three pictures with each page's boxes; a poster page
// becomes its four tiles, each showing its quarter of a picture, and the whole poster in one.
#include "tools/kvpreview/preview_job.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tools/kit/PngWriter.h"
#include "platform/handles.h"
#include "layers/driverinstall/module_names.h"

namespace kv::kvpreview {
namespace {

namespace fs = std::filesystem;

fs::path Self()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path();
}

struct Job {
    fs::path dir = fs::temp_directory_path() / ("kvpreview_test_" + std::to_string(GetCurrentProcessId()));
    kv::platform::UniqueModule northcott{
        LoadLibraryW((Self() / kv::layers::modules::kNorthcott).c_str())};
    std::string description;
    Job()
    {
        const std::wstring info = WriteSampleDriverInfo(Self().wstring());
        description = "print_width = 2100\nprint_height = 2970\nres_x = 360\nres_y = 360\norientation = 1\n"
                      "cache_capacity = 64\ndriver_info = " + fs::path(info).string() + "\n";
    }
    ~Job()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
};

// The pixel (x, y) of a picture: red, green, blue.
std::vector<int> At(const Picture& p, std::uint32_t x, std::uint32_t y)
{
    const std::uint8_t* c = p.rgb.data() + 3 * (static_cast<std::size_t>(y) * p.width + x);
    return {c[0], c[1], c[2]};
}
const std::vector<int> kWhite = {255, 255, 255};
// Red, green and blue as the grey preview shows them.
const std::vector<int> kRedGrey = {76, 76, 76}, kGreenGrey = {150, 150, 150}, kBlueGrey = {28, 28, 28};

bool Near(const std::vector<int>& a, const std::vector<int>& b)
{
    for (int i = 0; i < 3; ++i)
        if (std::abs(a[i] - b[i]) > 2) return false;
    return true;
}

TEST(Kvpreview, EverySheetOfARecordedJobIsOnePicture)
{
    Job job;
    ASSERT_TRUE(job.northcott);
    std::string error;
    const auto pages = WriteRecordedJob(job.dir.wstring(), job.description + "page_width = 2100\npage_height = 2970\n",
                                        {{{200, 200, 1900, 800, 0x0000FF}, {1200, 1200, 1800, 1800, 0x0000FF, true}},
                                         {{200, 200, 1000, 2700, 0x00FF00}},
                                         {{900, 1300, 1200, 1600, 0xFF0000}}},
                                        &error);
    ASSERT_EQ(pages.size(), 3u) << error;
    std::vector<Picture> pictures;
    ASSERT_TRUE(RenderJob(job.northcott.get(), pages, 0.1f, &pictures, &error)) << error;
    ASSERT_EQ(pictures.size(), 3u);
    struct Case {
        std::uint32_t x, y;
        std::vector<int> inside;
    } cases[] = {{100, 50, kRedGrey}, {60, 150, kGreenGrey}, {105, 145, kBlueGrey}};
    for (std::size_t i = 0; i < 3; ++i) {
        const Picture& p = pictures[i];
        EXPECT_EQ(p.width, 210u);
        EXPECT_EQ(p.height, 297u);
        EXPECT_TRUE(Near(At(p, cases[i].x, cases[i].y), cases[i].inside)) << "sheet " << i + 1;
        EXPECT_EQ(At(p, 5, 5), kWhite) << "sheet " << i + 1;
        EXPECT_FALSE(afx::testing::EncodePng(p.width, p.height, p.rgb).empty());
    }
    EXPECT_EQ(At(pictures[0], 60, 150), kWhite) << "the second page's box is not on the first sheet";
    // A 600 x 600 mask (more than the cached objects' 248 x 248, and more than a 16-bit record
    // holds) is drawn, without being kept.
    EXPECT_TRUE(Near(At(pictures[0], 150, 150), kRedGrey)) << "inside the large mask";
    EXPECT_TRUE(Near(At(pictures[0], 121, 121), kRedGrey)) << "its top-left corner";
    EXPECT_EQ(At(pictures[0], 115, 150), kWhite) << "left of it";
    EXPECT_EQ(At(pictures[0], 150, 185), kWhite) << "below it";
}

TEST(Kvpreview, APosterPageIsFourTilesAndTheWholePoster)
{
    Job job;
    ASSERT_TRUE(job.northcott);
    std::string error;
    // A red box over most of the page, and a blue picture over the corner the four tiles share.
    const auto pages = WriteRecordedJob(
        job.dir.wstring(), job.description + "page_width = 4200\npage_height = 5940\nposter_kind = -1\nsetting_flags = 0x1\n",
        {{{200, 200, 4000, 5740, 0x0000FF}, {1980, 2850, 2220, 3090, 0xFF0000, true}}}, &error);
    ASSERT_EQ(pages.size(), 1u) << error;
    std::vector<Picture> pictures;
    ASSERT_TRUE(RenderJob(job.northcott.get(), pages, 0.1f, &pictures, &error)) << error;
    ASSERT_EQ(pictures.size(), 5u);
    EXPECT_EQ(pictures[4].name, L"poster-001");
    // Each tile shows its own quarter of the picture, next to the shared corner; away from the
    // corner the red box.
    struct Tile {
        std::uint32_t nearX, nearY, farX, farY;
    } tiles[] = {{200, 290, 150, 220}, {10, 290, 60, 220}, {200, 10, 150, 80}, {10, 10, 60, 80}};
    for (int t = 0; t < 4; ++t) {
        const Picture& p = pictures[t];
        ASSERT_EQ(p.width, 210u) << t;
        ASSERT_EQ(p.height, 297u) << t;
        EXPECT_TRUE(Near(At(p, tiles[t].nearX, tiles[t].nearY), kBlueGrey)) << "tile " << t;
        EXPECT_TRUE(Near(At(p, tiles[t].farX, tiles[t].farY), kRedGrey)) << "tile " << t;
    }
    const Picture& whole = pictures[4];
    EXPECT_EQ(whole.height, 297u) << "the whole poster in the height of one sheet";
    EXPECT_NEAR(whole.width, 210, 1);
    EXPECT_TRUE(Near(At(whole, 105, 148), kBlueGrey));
    EXPECT_TRUE(Near(At(whole, 30, 30), kRedGrey));
    EXPECT_EQ(At(whole, 3, 3), kWhite);
}

}  // namespace
}  // namespace kv::kvpreview

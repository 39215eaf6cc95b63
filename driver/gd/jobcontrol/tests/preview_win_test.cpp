// A preview render through the rendering stand-in: a page of filled boxes drawn by the page
// object into the host's preview image at half and at full scale, shifted by the rendered area's
// origin; the image is grey (colour mode 3) and white outside the boxes.
#include "driver/gd/jobcontrol/JobPage.h"
#include "driver/gd/jobcontrol/PreviewOutput.h"
#include "driver/gd/jobcontrol/WinRender.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

namespace kv::jobcontrol {
namespace {

namespace fs = std::filesystem;

fs::path Beside(const std::wstring& name)
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path() / name;
}

void Put32(std::vector<std::uint8_t>& v, std::int32_t x)
{
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> (8 * i)));
}

// A page with one filled box (left, top, right, bottom) in the colour 0x00BBGGRR.
std::vector<std::uint8_t> BoxPage(std::int32_t l, std::int32_t t, std::int32_t r, std::int32_t b, std::int32_t colour)
{
    std::vector<std::uint8_t> page(748);
    page.insert(page.end(), {0x13, 0, 0, 0});
    page.insert(page.end(), {0x22, 0x02, 0, 0});
    for (std::int32_t v : {l, t, r, b}) Put32(page, v);
    page.insert(page.end(), 8, 0);
    for (std::int32_t v : {l, t, r, b, colour}) Put32(page, v);
    page.insert(page.end(), {0x14, 0, 0, 0});
    return page;
}

TEST(PreviewRender, APageReachesThePreviewImageScaledAndShifted)
{
    const bool k64 = sizeof(void*) == 8;
    const fs::path info = Beside(L"kvjc_preview_" + std::to_wstring(GetCurrentProcessId()) + L".ini");
    std::ofstream(info) << "[User Mode Printer Driver Information]\nIMMDModule64="
                        << (k64 ? "KvRender64.dll" : "KvRender32.dll") << "\n";
    CRenderBinding render;
    ASSERT_TRUE(render.LoadRendering(info.u16string()));
    const std::vector<std::uint8_t> page = BoxPage(40, 20, 240, 80, 0x0000FF);   // red
    struct Case {
        float scale;
        std::int32_t x, y;
        // A point inside the box, one outside it.
        int insideX, insideY, outsideX, outsideY;
    } cases[] = {{0.5f, 0, 0, 25, 15, 15, 15}, {1.0f, 20, 10, 25, 15, 10, 5}};
    for (const Case& c : cases) {
        CJobCon job;
        job.m_block.m_nPrintWidth = job.m_block.m_nPageWidth = 300;
        job.m_block.m_nPrintHeight = job.m_block.m_nPageHeight = 200;
        job.m_block.m_wResX = job.m_block.m_wResY = 360;
        job.m_block.m_wOrientation = 1;
        job.m_words.m_dwRunFlags = kRunPreview;
        ASSERT_EQ(JCPCreateRenderContext(&job, &render), 1);
        std::vector<std::uint8_t> image(52 + 4 * 150 * 100, 0x11);
        const std::int32_t w = 150, h = 100;
        std::memcpy(image.data() + 4, &w, 4);
        std::memcpy(image.data() + 8, &h, 4);
        JcPreviewRequest request{image.data(), image.size(), c.x, c.y, c.scale};
        ASSERT_EQ(JCPBeginRenderPage(&job, &request), 1);
        {
            CJobPage p(&job, page.data(), static_cast<std::uint32_t>(page.size()), nullptr, 0, &job.m_pStoreSlot[0]);
            p.m_rcTarget = {0, 0, 300, 200};
            ASSERT_EQ(JcPreviewContext(&job)->SetOrigin(&job, {0, 0}), 1);
            ASSERT_EQ(p.RenderPage(), 1);
        }
        ASSERT_EQ(JCPEndRender(&job), 1);
        auto cell = [&](int x, int y) { return image.data() + 52 + 4 * (static_cast<std::size_t>(y) * w + x); };
        const std::uint8_t grey = static_cast<std::uint8_t>(30 * 255 / 100);
        EXPECT_EQ(cell(c.insideX, c.insideY)[0], grey) << c.scale;
        EXPECT_EQ(cell(c.insideX, c.insideY)[1], grey);
        EXPECT_EQ(cell(c.outsideX, c.outsideY)[0], 0xFF) << c.scale;
        // Where the box ends: 80 x scale - y rows down.
        const int lastRow = static_cast<int>(80 * c.scale) - static_cast<int>(c.y * c.scale) - 1;
        EXPECT_EQ(cell(c.insideX, lastRow)[0], grey) << c.scale;
        EXPECT_EQ(cell(c.insideX, lastRow + 2)[0], 0xFF) << c.scale;
    }
    std::error_code ec;
    fs::remove(info, ec);
}

}  // namespace
}  // namespace kv::jobcontrol

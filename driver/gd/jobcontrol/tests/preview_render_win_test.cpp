// Preview renderings through the module's exports over recorded pages in a page folder and the
// rendering stand-in: a sheet's pixels at two scales, a two-page sheet, the whole poster with its
// settings kept (also for page data read while it renders), two duplicates rendering at once from two threads, progress after a rendering
// and a cancel that the next rendering clears.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "driver/gd/jobcontrol/JobBlock.h"
#include "driver/gd/jobcontrol/PreviewRender.h"
#include "layers/driverinstall/module_names.h"
#include "platform/handles.h"

namespace kv::jobcontrol {
namespace {

namespace fs = std::filesystem;

fs::path Self()
{
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return fs::path(self).parent_path();
}

void Put32(std::vector<std::uint8_t>& v, std::int32_t x)
{
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> (8 * i)));
}

// A page folder with a driver-information file naming the rendering stand-in, a job-data file
// and recorded pages of filled boxes.
struct RenderFolder {
    fs::path dir;
    fs::path info;
    explicit RenderFolder(const std::string& tag)
    {
        dir = fs::temp_directory_path() / ("kvjcr_" + tag + "_" + std::to_string(GetCurrentProcessId()));
        fs::create_directories(dir);
        info = Self() / ("kvjcr_" + tag + "_" + std::to_string(GetCurrentProcessId()) + ".ini");
        std::ofstream(info) << "[User Mode Printer Driver Information]\nIMMDModule64="
                            << (sizeof(void*) == 8 ? "KvRender64.dll" : "KvRender32.dll") << "\n";
    }
    ~RenderFolder()
    {
        std::error_code ec;
        fs::remove_all(dir, ec);
        fs::remove(info, ec);
    }
    JCJobBlock Block() const
    {
        JCJobBlock b{};
        b.m_nPrintWidth = b.m_nPageWidth = 300;
        b.m_nPrintHeight = b.m_nPageHeight = 200;
        b.m_wResX = b.m_wResY = 360;
        b.m_wOrientation = 1;
        b.m_nCacheCapacity = 16;
        const std::u16string path = info.u16string();
        std::memcpy(b.m_szDriverInfoPath, path.data(), 2 * std::min<std::size_t>(path.size(), 259));
        return b;
    }
    void JobData(const JCJobBlock& block)
    {
        std::vector<std::uint8_t> file(2448 + 228, 0);
        std::memcpy(file.data() + 32, &block, sizeof block);
        const std::uint16_t dmSize = 220, dmExtra = 8;
        std::memcpy(file.data() + 2448 + 68, &dmSize, 2);
        std::memcpy(file.data() + 2448 + 70, &dmExtra, 2);
        std::ofstream(dir / "job.dat", std::ios::binary).write(reinterpret_cast<const char*>(file.data()), file.size());
    }
    // A page of red boxes (left, top, right, bottom) with its recorded number.
    std::wstring Page(const std::string& name, std::int32_t number, const std::vector<std::array<std::int32_t, 4>>& boxes)
    {
        std::vector<std::uint8_t> page(748, 0);
        const std::u16string jobData = u"job.dat";
        std::memcpy(page.data() + 652, jobData.data(), 2 * jobData.size());
        std::memcpy(page.data() + 716, &number, 4);
        const std::uint32_t devmode = 228;
        std::memcpy(page.data() + 736, &devmode, 4);
        page.insert(page.end(), {0x13, 0, 0, 0});
        for (const auto& b : boxes) {
            page.insert(page.end(), {0x22, 0x02, 0, 0});
            for (std::int32_t v : b) Put32(page, v);
            page.insert(page.end(), 8, 0);
            for (std::int32_t v : b) Put32(page, v);
            Put32(page, 0x0000FF);
        }
        page.insert(page.end(), {0x14, 0, 0, 0});
        std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(page.data()), page.size());
        return (dir / name).wstring();
    }
};

// The exports by ordinal.
struct Northcott {
    kv::platform::UniqueModule module{
        LoadLibraryW((Self() / kv::layers::modules::kNorthcott).c_str())};
    template <class F>
    F At(int ordinal) const
    {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module.get(), MAKEINTRESOURCEA(ordinal))));
    }
    using InitFn = void*(JC_CALL*)(const wchar_t*);
    using FreeFn = void(JC_CALL*)(void*);
    using AnalyzeFn = DWORD(JC_CALL*)(void*, const wchar_t*);
    using DuplicateFn = DWORD(JC_CALL*)(void*, void**);
    using RenderFn = DWORD(JC_CALL*)(void*, std::int32_t, const JcPreviewTarget*, void*, const std::int32_t*, float);
    using RenderExFn = DWORD(JC_CALL*)(void*, std::int32_t, const JcPreviewTarget*, void*, std::int32_t*, float, DWORD);
    using CancelFn = void(JC_CALL*)(void*);
    using ProgressFn = DWORD(JC_CALL*)(void*, std::int32_t*);
    using PageDataFn = DWORD(JC_CALL*)(void*, std::int32_t, std::uint8_t*, std::uint8_t*);
    InitFn init = At<InitFn>(20);
    FreeFn free = At<FreeFn>(21);
    AnalyzeFn analyze = At<AnalyzeFn>(22);
    RenderFn render = At<RenderFn>(32);
    CancelFn cancel = At<CancelFn>(36);
    ProgressFn progress = At<ProgressFn>(37);
    DuplicateFn duplicate = At<DuplicateFn>(38);
    RenderExFn renderEx = At<RenderExFn>(39);
    PageDataFn pageData = At<PageDataFn>(40);
    bool Complete() const
    {
        return init && free && analyze && render && cancel && progress && duplicate && renderEx && pageData;
    }
};

struct PreviewImage {
    std::int32_t w, h;
    std::vector<std::uint8_t> block;
    PreviewImage(std::int32_t width, std::int32_t height)
        : w(width), h(height), block(52 + 4 * static_cast<std::size_t>(width) * height, 0x11)
    {
        std::memcpy(block.data() + 4, &w, 4);
        std::memcpy(block.data() + 8, &h, 4);
    }
    JcPreviewTarget Target() { return {block.data(), static_cast<std::uint32_t>(block.size())}; }
    const std::uint8_t* Cell(int x, int y) const { return block.data() + 52 + 4 * (static_cast<std::size_t>(y) * w + x); }
};

constexpr std::uint8_t kGrey = static_cast<std::uint8_t>(30 * 255 / 100);   // red in the grey preview

TEST(PreviewRenderWin, ASheetsBoxesReachTheImageAtEachScale)
{
    Northcott n;
    ASSERT_TRUE(n.Complete());
    RenderFolder folder("sheet");
    folder.JobData(folder.Block());
    void* h = n.init(nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(n.analyze(h, folder.Page("p1.spl", 1, {{40, 20, 240, 80}}).c_str()), 1u);
    std::int32_t none[2] = {};
    EXPECT_EQ(n.progress(h, none), 0u) << "no progress before a rendering";
    struct Case {
        float scale;
        std::int32_t w, h;
        int insideX, insideY, outsideX, outsideY;
    } cases[] = {{0.5f, 150, 100, 60, 25, 5, 5}, {1.0f, 300, 200, 120, 50, 20, 100}};
    for (const Case& c : cases) {
        PreviewImage image(c.w, c.h);
        const std::int32_t area[4] = {0, 0, 300, 200};
        const JcPreviewTarget target = image.Target();
        ASSERT_EQ(n.render(h, 1, &target, nullptr, area, c.scale), 1u) << c.scale;
        EXPECT_EQ(image.Cell(c.insideX, c.insideY)[0], kGrey) << c.scale;
        EXPECT_EQ(image.Cell(c.insideX, c.insideY)[2], kGrey) << c.scale;
        EXPECT_EQ(image.Cell(c.outsideX, c.outsideY)[0], 0xFF) << c.scale;
        EXPECT_EQ(image.Cell(c.outsideX, c.outsideY)[3], 0) << c.scale;
    }
    // A page number no entry has: an empty white sheet.
    PreviewImage empty(150, 100);
    const std::int32_t area[4] = {0, 0, 300, 200};
    const JcPreviewTarget target = empty.Target();
    ASSERT_EQ(n.render(h, 7, &target, nullptr, area, 0.5f), 1u);
    EXPECT_EQ(empty.Cell(60, 25)[0], 0xFF);
    n.free(h);
}

TEST(PreviewRenderWin, TwoDuplicatesRenderAtOnceAndACancelIsClearedByTheNextRendering)
{
    Northcott n;
    ASSERT_TRUE(n.Complete());
    RenderFolder folder("twice");
    folder.JobData(folder.Block());
    std::vector<std::array<std::int32_t, 4>> boxes;
    for (int i = 0; i < 40; ++i) boxes.push_back({5 * i, 0, 5 * i + 3, 150});
    void* h = n.init(nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(n.analyze(h, folder.Page("p1.spl", 1, boxes).c_str()), 1u);
    void* d = nullptr;
    ASSERT_EQ(n.duplicate(h, &d), 1u);
    PreviewImage a(150, 100), b(150, 100);
    const std::int32_t area[4] = {0, 0, 300, 200};
    DWORD ra = 0, rb = 0;
    for (int round = 0; round < 3; ++round) {
        std::thread second([&] {
            const JcPreviewTarget t = b.Target();
            rb = n.render(d, 1, &t, nullptr, area, 0.5f);
        });
        const JcPreviewTarget t = a.Target();
        ra = n.render(h, 1, &t, nullptr, area, 0.5f);
        second.join();
        ASSERT_EQ(ra, 1u) << round;
        ASSERT_EQ(rb, 1u) << round;
        EXPECT_EQ(a.block, b.block) << "both handles draw the same sheet, round " << round;
        EXPECT_EQ(a.Cell(1, 10)[0], kGrey);
        EXPECT_EQ(a.Cell(2, 10)[0], 0xFF) << "between two boxes";
    }
    std::int32_t p[2] = {};
    EXPECT_EQ(n.progress(h, p), 0u) << "after the sheet no cell is counted";
    // A cancel between renderings is cleared when the next rendering starts.
    n.cancel(h);
    const JcPreviewTarget t = a.Target();
    EXPECT_EQ(n.render(h, 1, &t, nullptr, area, 0.5f), 1u);
    n.free(h);
    // The duplicate goes on alone.
    const JcPreviewTarget tb = b.Target();
    EXPECT_EQ(n.render(d, 1, &tb, nullptr, area, 0.5f), 1u);
    n.free(d);
}

TEST(PreviewRenderWin, TheWholePosterIsOnePictureAndThePostersSettingsStay)
{
    Northcott n;
    ASSERT_TRUE(n.Complete());
    RenderFolder folder("poster");
    JCJobBlock block = folder.Block();
    block.m_wPosterKind = -1;   // four tiles
    block.m_dwSettingFlags = kSettingPoster;
    folder.JobData(block);
    void* h = n.init(nullptr);
    ASSERT_NE(h, nullptr);
    ASSERT_EQ(n.analyze(h, folder.Page("p1.spl", 1, {{0, 0, 100, 100}}).c_str()), 1u);
    std::uint8_t before[176] = {}, after[176] = {};
    ASSERT_EQ(n.pageData(h, 1, before, nullptr), 1u);
    PreviewImage image(200, 200);
    std::int32_t area[4] = {0, 0, 200, 200};
    const JcPreviewTarget target = image.Target();
    ASSERT_EQ(n.renderEx(h, 1, &target, nullptr, area, 1.0f, 1), 1u);
    EXPECT_GT(area[2], 200) << "the area's size becomes the whole poster's";
    ASSERT_EQ(n.pageData(h, 1, after, nullptr), 1u);
    EXPECT_EQ(std::memcmp(before, after, sizeof before), 0) << "the page data as before the call";
    // Page data read from a second thread while whole-poster renderings change the job's poster
    // geometry for their length: never half-changed.
    std::atomic<bool> stop{false};
    std::atomic<int> differing{0}, reads{0};
    std::thread reader([&] {
        std::uint8_t seen[176];
        while (!stop.load()) {
            if (n.pageData(h, 1, seen, nullptr) != 1 || std::memcmp(seen, before, sizeof seen) != 0) ++differing;
            ++reads;
        }
    });
    for (int i = 0; i < 20; ++i) {
        std::int32_t again[4] = {0, 0, 200, 200};
        EXPECT_EQ(n.renderEx(h, 1, &target, nullptr, again, 1.0f, 1), 1u);
    }
    while (reads.load() == 0) std::this_thread::yield();
    stop = true;
    reader.join();
    EXPECT_EQ(differing.load(), 0);
    // A tile of the poster alone renders as a sheet.
    std::int32_t tile[4] = {0, 0, 300, 200};
    EXPECT_EQ(n.renderEx(h, 2, &target, nullptr, tile, 0.5f, 0), 1u);
    EXPECT_EQ(tile[2], 300) << "without the whole-poster flag the area is as given";
    n.free(h);
}

}  // namespace
}  // namespace kv::jobcontrol

// A preview rendering of an A3 sheet (4209 x 5953 pixels at 360 dpi) at screen scale (1000
// pixels high) with a page of 2000 filled boxes, through a rendering module that draws nothing:
// job control's own share of a preview (the page's records parsed, placed and walked, the image
// made white). Once with the sheet's record list kept from the previous rendering, as a host
// redraws, and once parsed anew every time.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "driver/gd/jobcontrol/PreviewRender.h"

namespace {

using namespace kv::jobcontrol;

struct NullModule : JcRenderModule {
    int token = 0;
    void* CreateJob(CHotFolderOutput*, std::uint32_t, std::uint16_t, std::int32_t, std::int32_t, std::int32_t) override
    {
        return nullptr;
    }
    void* CreatePreviewJob(const JcPreviewBand*, std::uint32_t, std::uint16_t, std::int32_t, std::int32_t,
                           std::int32_t) override
    {
        return &token;
    }
    std::int32_t EndJob(void*) override { return 0; }
    std::int32_t StartPage(void*, std::uint16_t) override { return 0; }
    std::int32_t EndPage(void*) override { return 0; }
    std::int32_t AbortPage(void*) override { return 0; }
    std::int32_t PageOption(void*, std::int32_t) override { return 0; }
    std::int32_t SetTransform(void*, const std::int32_t*) override { return 0; }
    std::int32_t StartBand(void*, std::uint32_t) override { return 0; }
    std::int32_t ShiftOrigin(void*, std::int32_t, std::int32_t) override { return 0; }
    std::int32_t SetScale(void*, float) override { return 0; }
    std::int32_t SetColour(void*, std::uint32_t, std::uint32_t) override { return 0; }
    std::int32_t SetBrush(void*, const void*, std::uint32_t) override { return 0; }
    std::int32_t SetRop(void*, std::uint32_t) override { return 0; }
    std::int32_t Rectangle(void*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) override { return 0; }
    std::int32_t Fill(void*, std::uint32_t) override { return 0; }
    std::int32_t Call(void*, std::uint16_t) override { return 0; }
    std::int32_t CallValue(void*, std::uint16_t, std::uint32_t) override { return 0; }
    std::int32_t CallXY(void*, std::uint16_t, std::int32_t, std::int32_t) override { return 0; }
    std::int32_t Points(void*, std::uint16_t, const std::int32_t*, std::uint32_t) override { return 0; }
    std::int32_t Dashes(void*, const std::uint32_t*, std::uint32_t) override { return 0; }
};

struct Services : JcPreviewServices {
    NullModule module;
    std::vector<std::uint8_t> page;
    int heap = 0;
    JcRenderModule* RenderModule(CJobCon*) override { return &module; }
    void AttachRedEye(CJobCon*) override {}
    void DetachRedEye(CJobCon*) override {}
    std::optional<std::int32_t> RecordedPageNumber(const std::u16string&) override { return 1; }
    CJobPage* AllocPage(CJobCon* job, const std::u16string&, std::uint32_t cell, CRecordList* kept) override
    {
        return new CJobPage(job, page.data(), static_cast<std::uint32_t>(page.size()), nullptr, 0,
                            &job->m_pStoreSlot[cell & 3], kept);
    }
    void ReleasePage(CJobCon*, CJobPage* p) override { delete p; }
    void* CreateRecordHeap(std::uint64_t) override { return &heap; }
    std::uint64_t AvailablePhysicalMemory() override { return 1ull << 33; }
    void SetRedEyeReduced(CJobCon*, bool) override {}
};

void Put32(std::vector<std::uint8_t>& v, std::int32_t x)
{
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(x) >> (8 * i)));
}

void BM_PreviewA3(benchmark::State& state)
{
    const bool kept = state.range(0) != 0;
    constexpr std::int32_t kW = 4209, kH = 5953;
    Services services;
    services.page.assign(kPageHeaderSize, 0);
    services.page.insert(services.page.end(), {0x13, 0, 0, 0});
    for (int i = 0; i < 2000; ++i) {
        const std::int32_t x = (i * 97) % (kW - 200), y = (i * 61) % (kH - 200);
        services.page.insert(services.page.end(), {0x22, 0x02, 0, 0});
        for (std::int32_t v : {x, y, x + 150, y + 120}) Put32(services.page, v);
        services.page.insert(services.page.end(), 8, 0);
        for (std::int32_t v : {x, y, x + 150, y + 120, i * 4099}) Put32(services.page, v);
    }
    services.page.insert(services.page.end(), {0x14, 0, 2, 0});
    CJobCon job;
    JCJobBlock& b = job.m_block;
    b.m_nPageWidth = b.m_nPrintWidth = kW;
    b.m_nPageHeight = b.m_nPrintHeight = kH;
    b.m_wResX = b.m_wResY = 360;
    b.m_wOrientation = 1;
    b.m_nCacheCapacity = 64;
    job.m_words.m_dwRunFlags = kRunPreview;
    std::vector<JcAnalysisEntryView> entries{{1, false, u"a3"}};
    const JcPreviewSheet sheet{&entries, 1, nullptr};
    const float scale = 1000.0f / kH;
    const std::int32_t w = static_cast<std::int32_t>(kW * scale), h = 1000;
    std::vector<std::uint8_t> image(52 + 4 * static_cast<std::size_t>(w) * h);
    std::memcpy(image.data() + 4, &w, 4);
    std::memcpy(image.data() + 8, &h, 4);
    const JcPreviewTarget target{image.data(), static_cast<std::uint32_t>(image.size())};
    const std::int32_t area[4] = {0, 0, kW, kH};
    JcPreviewKeptCells cells;
    for (auto _ : state) {
        if (!kept) cells.ForgetAll();
        if (JcPreviewRenderRect(&job, cells, services, sheet, 1, target, area, scale) != 1) {
            state.SkipWithError("the rendering failed");
            break;
        }
        benchmark::DoNotOptimize(image.data());
    }
    state.SetItemsProcessed(state.iterations());   // sheets
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * w * h, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PreviewA3)->Arg(1)->Arg(0)->ArgNames({"kept"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

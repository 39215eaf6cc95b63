// A preview rendering of an A3 sheet (4209 x 5953 pixels at 360 dpi) at screen scale (1000
// pixels high) with a page of 2000 filled boxes, through a rendering module that draws nothing:
// job control's own share of a preview (the page's records parsed, placed and walked, the image
// made white). Once with the sheet's record list kept from the previous rendering, as a host
// redraws, and once parsed anew every time.
#include <benchmark/benchmark.h>

#include <vector>

#include "driver/gd/jobcontrol/PreviewRender.h"
#include "driver/gd/jobcontrol/kit/preview_test_pages.h"

namespace {

using namespace kv::jobcontrol;
using namespace kv::jobcontrol::preview_test;

void BM_PreviewA3(benchmark::State& state)
{
    const bool kept = state.range(0) != 0;
    constexpr std::int32_t kW = 4209, kH = 5953;
    OnePageServices services;
    std::vector<Box> boxes;
    for (int i = 0; i < 2000; ++i) {
        const std::int32_t x = (i * 97) % (kW - 200), y = (i * 61) % (kH - 200);
        boxes.push_back(Box{x, y, x + 150, y + 120, static_cast<std::uint32_t>(i * 4099)});
    }
    services.page = BoxPage(boxes, 0, 0, 2);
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
    Bytes image = Image(w, h);
    const JcPreviewTarget target = TargetOf(image);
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

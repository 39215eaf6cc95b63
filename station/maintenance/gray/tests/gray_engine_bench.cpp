// The gray engine's hot paths: the graph's 256-step ramp through the model, each chart
// composition, and writing a chart of 2220 x 3000 as a bitmap.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>

#include "station/maintenance/gray/ColorAdjust.h"
#include "station/maintenance/gray/ColorGraphGeometry.h"
#include "station/maintenance/gray/GrayDll.h"
#include "station/maintenance/gray/tests/binding_fixture.h"

using namespace ZULGray;

namespace {

// Sets all three kinds of correction. Each of the three pattern calls takes a pattern code, a
// shift and an input level, so code 6 with shift 2 at level 64 gives outputs 62, 66 and 64 for
// red, green and blue.
CColorAdjust Model() {
    CColorAdjust m;
    m.SetBalance(2, -1, 0);
    const int d = 1;
    m.SetDensity(&d);
    const int gc = 6, shift = 2, l1 = 64, l2 = 128, l3 = 191;
    m.SetGradationFromPatterns(&gc, &shift, &l1, &gc, &shift, &l2, &gc, &shift, &l3);
    return m;
}

// Multiplying by 0x010101 copies the level into all three channels (128 becomes 0x808080), so the
// level must stay within 0 to 255.
CRgbImage Gray(int w, int h, int level) {
    CRgbImage image;
    image.whiteBoad(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) image.SetData(x, y, static_cast<std::uint32_t>(level * 0x010101));
    return image;
}

void BM_UpdateColorGraphRamp(benchmark::State& state) {
    // Built before the timed loop, so loading the library is not part of the measurement.
    CDllGray binding(graytest::LibraryPath());
    CColorAdjust m = Model();
    for (auto _ : state) benchmark::DoNotOptimize(RampCurves(m, &binding));
}
BENCHMARK(BM_UpdateColorGraphRamp)->Unit(benchmark::kMicrosecond);

void BM_BalanceChart(benchmark::State& state) {
    CDllGray binding(graytest::LibraryPath());
    CColorAdjust m = Model();
    const CRgbImage sample = Gray(200, 150, 128);
    CRgbImage canvas;
    for (auto _ : state) {
        // The canvas is made white again on every pass, so that cost is counted with the chart's.
        canvas.whiteBoad(6 * 200, 3 * 150 + 180);
        m.MakeBalancePattern(&binding, canvas, sample, 2);
    }
}
BENCHMARK(BM_BalanceChart)->Unit(benchmark::kMillisecond);

void BM_DensityChart(benchmark::State& state) {
    CDllGray binding(graytest::LibraryPath());
    CColorAdjust m = Model();
    const CRgbImage sample = Gray(200, 150, 128);
    CRgbImage canvas;
    for (auto _ : state) {
        canvas.whiteBoad(5 * 200, 3 * 150 + 180);
        m.MakeDensityPattern(&binding, canvas, sample);
    }
}
BENCHMARK(BM_DensityChart)->Unit(benchmark::kMillisecond);

void BM_GradationChart(benchmark::State& state) {
    CDllGray binding(graytest::LibraryPath());
    CColorAdjust m = Model();
    CRgbImage canvas;
    const CRgbImage samples[3] = {Gray(120, 150, 64), Gray(120, 150, 128), Gray(120, 150, 191)};
    for (auto _ : state) {
        canvas.whiteBoad(2180, 1100);
        // The last argument is the chart's left edge: 10, 730 and 1450. Each chart is six columns
        // of 120 wide, which with the margins fills 2180.
        for (int k = 0; k < 3; ++k) m.MakeGradationPattern(&binding, canvas, samples[k], 1, 10 + 720 * k);
    }
}
BENCHMARK(BM_GradationChart)->Unit(benchmark::kMillisecond);

void BM_WriteBmpChart(benchmark::State& state) {
    // A row is 2220 * 3 = 6660 bytes, already a multiple of 4, so the bitmap needs no row padding.
    const CRgbImage chart = Gray(2220, 3000, 100);
    const auto path = std::filesystem::temp_directory_path() / "gray_bench_chart.bmp";
    for (auto _ : state) benchmark::DoNotOptimize(chart.writeBMP(path.wstring()));
    std::filesystem::remove(path);
}
BENCHMARK(BM_WriteBmpChart)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

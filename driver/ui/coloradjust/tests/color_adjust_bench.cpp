// The colour-correction preview (150 x 150, format 2) and a large image in mode 1 with saturation.
#include <benchmark/benchmark.h>

#include <vector>

#include "driver/ui/coloradjust/ColorAdjust.h"

using namespace kv::driverui;

namespace {

void Adjust(benchmark::State& state, int width, int height, int mode) {
    // Rows are padded to a multiple of 4 bytes: width 150 needs 450 and takes 452.
    const int stride = (width * 3 + 3) / 4 * 4;
    std::vector<std::uint8_t> source(static_cast<std::size_t>(stride) * height), out(source.size());
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 37 + (i >> 9));
    ColorAdjustImage image{width, height, 24, 0x80002, stride, {}};
    ColorAdjustWork* work = nullptr;
    CreateColorAdjust(&image, source.data(), &work);
    ColorAdjustParams p{mode, 20, -30, 220, 10, -5, 4, -3, 2, 15, 0};
    // Mode 3 accepts only -50..0 and 0..1 for these two; the values above would be refused and the
    // loop would time nothing but the checks.
    if (mode == 3) p.Channel3 = -10, p.Saturation = 1;
    for (auto _ : state) {
        // The tables are rebuilt on each call, so their cost is part of the time.
        ApplyColorAdjust(&p, &image, out.data(), work);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * width * height);
    FreeColorAdjust(work);
}

void BM_Preview150Mode1(benchmark::State& s) { Adjust(s, 150, 150, 1); }
void BM_Preview150Mode3(benchmark::State& s) { Adjust(s, 150, 150, 3); }
// 16777216 pixels exceed the 393216 at which the pair tables take over, while the 22500 of the
// preview use the direct arithmetic.
void BM_Image4096Mode1Saturation(benchmark::State& s) { Adjust(s, 4096, 4096, 1); }

}  // namespace

BENCHMARK(BM_Preview150Mode1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Preview150Mode3)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Image4096Mode1Saturation)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();

// The hot paths of the colour-correction library: correcting pixels (three table reads a
// pixel) and building the tables of each correction.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "station/colorcorrection/GrayLibrary.h"

using namespace fairholt;

namespace {

const int kBalance[3] = {3, -2, 1};
const int kDensity = 2;
// Per channel three inputs, then three outputs, so inputs start at offsets 0, 6 and 12.
const int kGradation[18] = {64, 128, 191, 80, 140, 200, 64, 128, 191, 60, 130, 185, 64, 128, 191, 70, 120, 195};

void BM_DoEnhance(benchmark::State& state) {
    const auto pixels = static_cast<std::size_t>(state.range(0));
    std::vector<std::uint8_t> image(pixels * 3);
    for (std::size_t i = 0; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(i * 7);
    CColorCorrector* cc = nullptr;
    // Built outside the timed loop, so only the pixel work is measured.
    GavrilInit(kBalance, &kDensity, kGradation, &cc);
    for (auto _ : state) {
        // Runs in place, so each iteration corrects the output of the one before. The values
        // drift, but the number of pixels stays the same.
        GavrilDoEnhance(cc, static_cast<int>(pixels), image.data(), image.data());
        // Makes the compiler treat the written pixels as observed, so it cannot drop the stores.
        benchmark::ClobberMemory();
    }
    GavrilExit(cc);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_DoEnhance)->Arg(2'000'000)->Arg(6'000'000)->Arg(24'000'000)->Unit(benchmark::kMillisecond);

void BM_BalanceTables(benchmark::State& state) {
    for (auto _ : state) {
        // A new corrector per iteration, so the time covers construction, the setter and the
        // composition.
        CColorCorrector cc;
        cc.SetBalance(kBalance[0], kBalance[1], kBalance[2]);
        benchmark::DoNotOptimize(cc.ComposedTables());
    }
}
BENCHMARK(BM_BalanceTables)->Unit(benchmark::kMicrosecond);

void BM_DensityTables(benchmark::State& state) {
    for (auto _ : state) {
        CColorCorrector cc;
        cc.SetDensity(kDensity);
        benchmark::DoNotOptimize(cc.ComposedTables());
    }
}
BENCHMARK(BM_DensityTables)->Unit(benchmark::kMicrosecond);

void BM_GradationTables(benchmark::State& state) {
    for (auto _ : state) {
        CColorCorrector cc;
        // Regroups the blocks into all inputs, then all outputs: offset 9 is {60, 130, 185}, the
        // outputs of channel 1.
        cc.SetGradation(kGradation, kGradation + 6, kGradation + 12, kGradation + 3, kGradation + 9, kGradation + 15);
        benchmark::DoNotOptimize(cc.ComposedTables());
    }
}
BENCHMARK(BM_GradationTables)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

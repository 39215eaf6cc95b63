// Benchmarks of the model data on the KV470 model: single accessors (the hot path: no lock, no
// allocation), a whole load, and the paper list a print dialog asks for.
#include <benchmark/benchmark.h>

#include "driver/ui/modeldata/tests/ModelFixture.h"

namespace kv::modeldata::test {
namespace {

// The host is declared before cfg because cfg is built on a reference to it: members are
// constructed in this order and destroyed in reverse. The constructor body then puts the files in
// place before Init and EnsureLoaded look for them.
struct Bound {
    Bound() {
        InstallDataSet(host, "TAV470.INI", {"TAV470.DAT"});
        cfg.Init(kPrinter, kDriver);
        cfg.EnsureLoaded();
    }
    MemoryModelHost host;
    CCfgDat cfg{host};
};

void BM_CapabilityTest(benchmark::State& state) {
    Bound b;
    std::uint32_t mask = 1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.cfg.HasCapability(mask));
        // Rotates a single set bit through all 32 positions: 0x80000000 comes back as 1, so the
        // mask never becomes zero.
        mask = (mask << 1) | (mask >> 31);
    }
}
BENCHMARK(BM_CapabilityTest);

void BM_PaperValue(benchmark::State& state) {
    Bound b;
    std::uint16_t i = 0;
    std::int32_t v = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.cfg.GetPaperId(i, &v));
        // Keeps the paper index within 0 to 4, with 4 followed by 0.
        i = static_cast<std::uint16_t>((i + 1) % 5);
    }
}
BENCHMARK(BM_PaperValue);

void BM_QualitySubBlockFlag(benchmark::State& state) {
    Bound b;
    std::uint16_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(b.cfg.TestQualitySub34_M1(i, 0x10));
        i = static_cast<std::uint16_t>((i + 1) % 9);
    }
}
BENCHMARK(BM_QualitySubBlockFlag);

void BM_BlockAccessor(benchmark::State& state) {
    Bound b;
    std::uint8_t margins[16];
    for (auto _ : state) benchmark::DoNotOptimize(b.cfg.GetMarginSet(1, margins, 16));
}
BENCHMARK(BM_BlockAccessor);

void BM_ModelLoad(benchmark::State& state) {
    Bound b;
    // Calls Load on an object that Bound has already loaded, so what is timed is a repeated load
    // from the in-memory host.
    for (auto _ : state) benchmark::DoNotOptimize(b.cfg.Load(1));
}
BENCHMARK(BM_ModelLoad);

void BM_PaperList(benchmark::State& state) {
    Bound b;
    for (auto _ : state) {
        std::uint32_t n = 0;
        b.cfg.GetPaperCount(&n);
        std::int32_t ids[64];
        std::uint32_t extents[64][2];
        for (std::uint16_t i = 0; i < n && i < 64; ++i) {
            // A skipped paper leaves its slots in both arrays unwritten, since the arrays are
            // indexed by paper number and not packed. The limit of 64 in the loop matches their
            // size.
            if (!b.cfg.IsPaperUsable(i, 0x3)) continue;
            b.cfg.GetPaperId(i, &ids[i]);
            b.cfg.GetPaperExtent(i, extents[i], 8);
        }
        benchmark::DoNotOptimize(ids);
        benchmark::DoNotOptimize(extents);
    }
}
BENCHMARK(BM_PaperList);

}  // namespace
}  // namespace kv::modeldata::test

BENCHMARK_MAIN();

// Benchmarks of the settings engine on the KV470 model: what every entry point pays (a settings
// object built for a caller's DEVMODE, the import, the first table access) and the defaults of a
// settings object built without one.
#include <benchmark/benchmark.h>

#include <cstring>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/kit/MemoryEngineHost.h"
#include "driver/ui/modeldata/tests/ModelFixture.h"

namespace kv::driverui::test {
namespace {

using modeldata::test::MemoryModelHost;

PrinterHandle const kHandle = reinterpret_cast<PrinterHandle>(0x470);

struct World {
    World() {
        modeldata::test::InstallDataSet(model, "TAV470.INI", {"TAV470.DAT"});
        engine.printers[kHandle] = PrinterInfo{modeldata::test::kPrinter, modeldata::test::kDriver, {}};
        auto data = CreateCData(model, engine, nullptr, kHandle, nullptr, nullptr, 0);
        callerDevMode = *data->GetDevModeBlock();
        callerDevMode.dmCopies = 3;
    }
    MemoryModelHost model;
    MemoryEngineHost engine;
    DriverDevMode callerDevMode;
};

// An entry point's road: construct for the caller's DEVMODE, import it, read the source list.
void BM_ConstructImportFirstAccess(benchmark::State& state) {
    World w;
    for (auto _ : state) {
        DriverDevMode block = w.callerDevMode;
        auto data = CreateCData(w.model, w.engine, &block, kHandle, modeldata::test::kPrinter.c_str(),
                                modeldata::test::kDriver.c_str(), 0);
        data->ImportDevMode(&w.callerDevMode, sizeof w.callerDevMode);
        std::int32_t id = 0;
        for (std::uint16_t i = 0; i < data->SourceCount(); ++i) data->GetSourceId(i, &id);
        benchmark::DoNotOptimize(id);
    }
}
BENCHMARK(BM_ConstructImportFirstAccess)->Unit(benchmark::kMicrosecond);

// A settings object without a caller's DEVMODE: the built-in defaults.
void BM_ConstructWithDefaults(benchmark::State& state) {
    World w;
    for (auto _ : state) {
        auto data = CreateCData(w.model, w.engine, nullptr, kHandle, nullptr, nullptr, 0);
        benchmark::DoNotOptimize(data->GetDevModeBlock()->dmPaperSize);
    }
}
BENCHMARK(BM_ConstructWithDefaults)->Unit(benchmark::kMicrosecond);

// The device-capabilities road of a print dialog: construct for the caller's DEVMODE, import it,
// DC_PAPERS (the counting pass, then the codes).
void BM_ConstructImportDcPapers(benchmark::State& state) {
    World w;
    std::uint16_t codes[64] = {};
    for (auto _ : state) {
        DriverDevMode block = w.callerDevMode;
        auto data = CreateCData(w.model, w.engine, &block, kHandle, modeldata::test::kPrinter.c_str(),
                                modeldata::test::kDriver.c_str(), 0);
        data->ImportDevMode(&w.callerDevMode, sizeof w.callerDevMode);
        const std::uint32_t n = data->dwGet_Papers(nullptr);
        if (n <= 64) data->dwGet_Papers(codes);
        benchmark::DoNotOptimize(codes[0]);
    }
}
BENCHMARK(BM_ConstructImportDcPapers)->Unit(benchmark::kMicrosecond);

// One media change through the item dispatcher under mode entries and under media records (the
// chain the media setters share), alternating between two media so every call changes.
void BM_MediaChangeChain(benchmark::State& state) {
    World w;
    auto data = CreateCData(w.model, w.engine, nullptr, kHandle, nullptr, nullptr, 0);
    data->GetDevModeBlock()->wQualityMode = static_cast<std::uint16_t>(state.range(0));
    data->GetDevModeBlock()->wFavoriteState = 5;
    std::int16_t media = 1;
    for (auto _ : state) {
        data->SetSettingItem(5, media);
        media = static_cast<std::int16_t>(media ^ 1);
        benchmark::DoNotOptimize(data->GetDevModeBlock()->dwMediaId);
    }
}
BENCHMARK(BM_MediaChangeChain)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// An import on a live object (the settings API's road).
void BM_ImportOnly(benchmark::State& state) {
    World w;
    auto data = CreateCData(w.model, w.engine, nullptr, kHandle, nullptr, nullptr, 0);
    for (auto _ : state) benchmark::DoNotOptimize(data->ImportDevMode(&w.callerDevMode, sizeof w.callerDevMode));
}
BENCHMARK(BM_ImportOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv::driverui::test

BENCHMARK_MAIN();

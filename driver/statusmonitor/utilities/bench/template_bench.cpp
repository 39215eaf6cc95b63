// Reading the registry template of a 50 KB model data file and one lookup: what every CDatReader
// call pays.
#include "driver/statusmonitor/utilities/RegTemplate.h"
#include "driver/statusmonitor/utilities/kit/model_data.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string LargeModelData() {
    std::string text = kModelData;
    const size_t install = text.find("[Later]");
    std::string filler;
    for (int i = 0; filler.size() + text.size() < 50 * 1024; ++i)
        filler += "REGENTER = DRV, \"Value" + std::to_string(i) + "\", DRIVERDIR+\"\\file" + std::to_string(i) + ".dat\", WINNT\n";
    text.insert(install, filler);
    return text;
}

void TemplateOfA50KBFile(benchmark::State& state) {
    const std::string text = LargeModelData();
    CRegTemplateEnvironment e;
    e.driverDirectory = L"C:\\windows\\system32\\spool\\drivers\\x64\\3";
    e.systemDirectory = L"C:\\windows\\system32";
    for (auto _ : state) {
        CTextFile file;
        file.SetText(reinterpret_cast<const uint8_t*>(text.data()), text.size());
        CRegTemplate t;
        benchmark::DoNotOptimize(t.Parse(file, e));
        benchmark::DoNotOptimize(t.GetDWORD(L"Software\\Norda\\Ulvex\\Driver\\KV470 Photo", L"ModelID"));
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(TemplateOfA50KBFile)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

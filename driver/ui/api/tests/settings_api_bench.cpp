// Benchmarks of the settings API on the KV470 model: the print manager's road through a bound
// instance (its job DEVMODE set, five items set, the reverse-order custom function, the DEVMODE
// asked for twice), the binding that precedes it, and a full preset selection.
#include <benchmark/benchmark.h>

#include <vector>

#include "driver/ui/api/YotInstance.h"
#include "driver/ui/api/tests/MemoryYotHost.h"
#include "platform/clock.h"

namespace kv::driverui::test {
namespace {

YotSettingsW FiveItems(std::int32_t source, std::int32_t paper, std::int32_t media) {
    YotSettingsW s{};
    for (YotItem& slot : s.stItem) slot.lValue = -1;
    const std::pair<std::int32_t, std::int32_t> items[] = {{1, source}, {2, paper}, {6, 2}, {7, 2}, {9, media}};
    for (auto [item, value] : items) s.stItem[YotSettingsSlot(item)] = YotItem{value, 1};
    return s;
}

void BM_PrintManagersRoad(benchmark::State& state) {
    MemoryYotHost host;
    YotInstance inst(host, 2600);
    YOT_PRINTERTYPEW type{};
    if (inst.PrinterSpecifiesW(&type, u"KV470") != 0) return state.SkipWithError("binding failed");
    std::int32_t size = 0;
    inst.GetDevModeW(nullptr, &size);
    std::vector<std::uint8_t> job(static_cast<std::size_t>(size));
    inst.GetDevModeW(job.data(), &size);
    reinterpret_cast<DriverDevMode*>(job.data())->dmCopies = 3;
    const DriverDevMode& d = *inst.Wrapper()->Data()->GetDevModeBlock();
    const YotSettingsW items = FiveItems(d.dmDefaultSource, d.dmPaperSize, static_cast<std::int32_t>(d.dmMediaType));
    YotFunctionTable* table = type.YOT_EXFUNCPTR_PRINTERSPECIFIES;
    char16_t alert[1024];
    for (auto _ : state) {
        if (inst.SetDevModeW(job.data()) != 0) return state.SkipWithError("DEVMODE refused");
        if (inst.SetDataW(alert, &items) != 0) return state.SkipWithError("items refused");
        std::int32_t on = 2;
        table->customFunction(YOTEX_CUSTOM_FUNCID_REVERSEORDERPRINT, 2, 4, &on, 0, nullptr, table->userData);
        std::int32_t n = 0;
        inst.GetDevModeW(nullptr, &n);
        std::vector<std::uint8_t> out(static_cast<std::size_t>(n));
        inst.GetDevModeW(out.data(), &n);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PrintManagersRoad)->Unit(benchmark::kMillisecond);

void BM_CreateAndBind(benchmark::State& state) {
    MemoryYotHost host;
    for (auto _ : state) {
        YotInstance inst(host, 2600);
        YOT_PRINTERTYPEW type{};
        if (inst.PrinterSpecifiesW(&type, u"KV470") != 0) return state.SkipWithError("binding failed");
        benchmark::DoNotOptimize(type.m_dwExtFunctions);
    }
}
BENCHMARK(BM_CreateAndBind)->Unit(benchmark::kMillisecond);

// A full preset selection: the KV470's preset list read, every preset tried on the settings and
// the settings put back.
void BM_PresetSelection(benchmark::State& state) {
    MemoryYotHost host;
    host.world.model.files[modeldata::test::kDriverFolder + u"TAV470P.TXT"] = modeldata::test::ReadDataSetFile("TAV470P.TXT");
    YotInstance inst(host, 2600);
    YOT_PRINTERTYPEW type{};
    if (inst.PresetSpecifiesW(&type, u"KV470") != 0) return state.SkipWithError("binding failed");
    YotPresetFilter filter{};
    filter.lSource = filter.lSourceOption = filter.lPaperID = filter.lPresetType = filter.lColorSetting = -1;
    for (auto _ : state) {
        std::int32_t count = 0;
        if (inst.SelectPresetW(&count, u"", &filter) != 0) return state.SkipWithError("selection failed");
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_PresetSelection)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kv::driverui::test

BENCHMARK_MAIN();

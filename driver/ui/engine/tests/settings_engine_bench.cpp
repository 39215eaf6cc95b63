// Benchmarks of the settings engine on the KV470 model: what every entry point pays (a settings
// object built for a caller's DEVMODE, the import, the first table access), the defaults of a
// settings object built without one, and the print path's look-ups from several threads at once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <string>

#include "driver/ui/engine/CData.h"
#include "driver/ui/engine/kit/MemoryEngineHost.h"
#include "driver/ui/modeldata/tests/ModelFixture.h"
#include "driver/ui/system/FilePathCache.h"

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

// ---- Under contention ----------------------------------------------------------------------
//
// The settings module is called from several threads of one process at once: the spooler's
// threads (a job's document events and the job-data exports of job control), the property
// sheets' thread and the print manager's. What those threads share is what the module shares:
// the host of the system (one per process, which only passes each call on to the system) and the
// process's list of the utility library's file paths (ProcessPathCache). Each call builds a
// settings object of its own and never hands it to another thread.
//
// BM_PageSettingsOnThreads: the look-ups of every page of a job (the document event's road,
//   DevModeForDeviceContext): a settings object for the job's DEVMODE with the language module,
//   the import, and the fields the page's device context takes. The host in memory keeps
//   caches and call records of its own that are not safe from several threads, so each thread
//   has its own (its files, printers and registry alike): the system's side, not ours.
// BM_JobPathLookupsShared: the look-ups of every job's printer block on the process's path
//   list shared by every thread: the BRS, colour-base and gray-adjustment paths of the job's
//   queue, media and range (four queues, three media, two ranges; the list warm, as after a
//   queue's first job).
// Real time per call: with N threads, 1/N of the rate would mean no contention.

void BM_PageSettingsOnThreads(benchmark::State& state) {
    World w;
    std::int64_t calls = 0;
    for (auto _ : state) {
        DriverDevMode block = w.callerDevMode;
        auto data = CreateCData(w.model, w.engine, &block, kHandle, modeldata::test::kPrinter.c_str(),
                                modeldata::test::kDriver.c_str(), 1);
        if (!data || !data->ImportDevMode(&w.callerDevMode, sizeof w.callerDevMode)) {
            state.SkipWithError("the settings object refused the job's DEVMODE");
            break;
        }
        const DriverDevMode* d = data->GetDevModeBlock();
        benchmark::DoNotOptimize(d->dmPaperSize + d->dmDefaultSource + d->dmMediaType + d->dmCopies);
        ++calls;
    }
    state.SetItemsProcessed(calls);
}
BENCHMARK(BM_PageSettingsOnThreads)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

// The utility library's answers (asked only for a missing entry: never once the list is warm).
class BenchPathLibrary : public driversystem::IPathLibrary {
public:
    int GetBRSFile(const driversystem::PathText& printer, std::int32_t media, std::int32_t range,
                   driversystem::PathText& compressed, driversystem::PathText& expanded, bool& existExpand) override {
        compressed = u"C:\\ProgramData\\KV470\\" + printer + u"\\" + Num(media) + u"_" + Num(range) + u".brz";
        expanded = u"C:\\ProgramData\\KV470\\" + printer + u"\\" + Num(media) + u"_" + Num(range) + u".brs";
        existExpand = true;
        return 0;
    }
    int GetColorBaseFile(const driversystem::PathText& printer, std::int32_t media, std::int32_t,
                         driversystem::PathText& path) override {
        path = u"C:\\ProgramData\\KV470\\" + printer + u"\\cb" + Num(media) + u".dat";
        return 0;
    }
    int GetGrayAdjustFilePath(const driversystem::PathText& printer, std::int32_t media, std::int32_t,
                              driversystem::PathText& module, driversystem::PathText& file) override {
        module = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3\\KVGray.dll";
        file = u"C:\\ProgramData\\KV470\\" + printer + u"\\ga" + Num(media) + u".dat";
        return 0;
    }
    static driversystem::PathText Num(std::int32_t v) {
        const std::string t = std::to_string(v);
        return driversystem::PathText(t.begin(), t.end());
    }
};

void BM_JobPathLookupsShared(benchmark::State& state) {
    static BenchPathLibrary library;
    const driversystem::PathText queues[4] = {u"KV470", u"KV470 (Copy 1)", u"KV470 Studio", u"KV470 Proof"};
    const std::int32_t media[3] = {700, 701, 702};
    driversystem::FilePathCache& cache = driversystem::ProcessPathCache();
    std::int64_t lookups = 0;
    std::size_t k = static_cast<std::size_t>(state.thread_index()) * 5;
    driversystem::PathText compressed, expanded, colorBase, module, file;
    for (auto _ : state) {
        const driversystem::PathText& queue = queues[k % 4];
        const std::int32_t m = media[k % 3], range = static_cast<std::int32_t>(k % 2);
        ++k;
        bool exist = false, abort = false;
        cache.UpdateBRSFilePath(&library, queue, m, range, exist, abort, compressed, expanded);
        cache.UpdateColorBasePath(&library, queue, m, range, abort, colorBase);
        cache.UpdateGrayAdjustmentPath(&library, queue, m, range, abort, module, file);
        if (abort) {
            state.SkipWithError("a path look-up failed");
            break;
        }
        benchmark::DoNotOptimize(expanded.size() + colorBase.size() + file.size());
        lookups += 3;
    }
    state.SetItemsProcessed(lookups);
}
BENCHMARK(BM_JobPathLookupsShared)->Threads(1)->Threads(2)->Threads(4)->Threads(8)->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace kv::driverui::test

BENCHMARK_MAIN();

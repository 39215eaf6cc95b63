// The frame's costs at engine construction: expanding the authored tables, finding the
// parameter row, and building an engine from every table a row names (probe road).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "driver/gd/halftone/tests/zamh_probe_road.h"
#include "driver/gd/halftone/zamh_api.h"
#include "driver/gd/halftone/zamh_memory_tables.h"

namespace {

const ZamhMemoryTables& Tables() {
    static ZamhMemoryTables t = [] {
        ZamhMemoryTables tables;
        std::string error;
        if (!tables.LoadResourceScript(KV_THORNBURY_RC, &error)) std::abort();
        return tables;
    }();
    return t;
}

void BM_ExpandColourTable(benchmark::State& state) {
    // Table 411: a 17 x 17 x 17 x 8 colour grid in a container (about 40 KB expanded).
    const auto& stored = Tables().All().at(511);
    auto work = std::make_unique<ZamhWorkArea>();
    std::int32_t status = 0;
    ZamhPool* pool = ZamhPoolCreate(&status);
    std::size_t size = 0;
    for (auto _ : state) {
        const std::uint8_t* table = nullptr;
        if (ZamhExpandContainer(work.get(), stored.data(), stored.size(), &table, &size, pool) != 0) state.SkipWithError("expand");
        benchmark::DoNotOptimize(table);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * size));
    ZamhPoolDestroy(pool);
}
BENCHMARK(BM_ExpandColourTable);

void BM_FindParameterRow(benchmark::State& state) {
    // The last row of the table: the search reads every row before it.
    std::int32_t status = 0;
    ZamhPool* pool = ZamhPoolCreate(&status);
    ZamhTableAccess* access = ZamhOpenTables(pool, &Tables(), &status);
    std::size_t size = 0;
    const std::uint8_t* text = ZamhLoadTable(access, 0, &status, &size);
    const std::string copy(reinterpret_cast<const char*>(text), size);
    ZamhFreeTable(access);
    const ZamhParamKey key{0, 23, 7, 1, 9, 1440, 720, 1};
    for (auto _ : state) {
        ZamhParamRow row{};
        if (ZamhParseParamTable(&row, &key, copy.data(), copy.size()) != 0) state.SkipWithError("row");
        benchmark::DoNotOptimize(row);
    }
    ZamhCloseTables(access);
    ZamhPoolDestroy(pool);
}
BENCHMARK(BM_FindParameterRow);

void BM_BuildProbeEngine(benchmark::State& state) {
    ZamhProbeLog log;
    const ZamhRoads* roads = ZamhProbeRoads(&log);
    ZamhPlaneDescriptor plane{};
    plane.media = 18;
    plane.document_type = 6;
    ZamhInkRecord ink{};
    ink.input_kind = 3;
    ink.ink_set = 3;
    ink.horizontal = 1440;
    ink.vertical = 720;
    ink.bit_form = 2;
    ink.width = 32000;
    ZamhInitParam param{};
    param.plane = &plane;
    param.ink = &ink;
    for (auto _ : state) {
        ZamhEngine* engine = nullptr;
        if (ZamhInitEngine(&engine, 1, &param, &Tables(), roads) != 0) state.SkipWithError("init");
        ZamhEndEngine(engine);
    }
}
BENCHMARK(BM_BuildProbeEngine);

}  // namespace

BENCHMARK_MAIN();

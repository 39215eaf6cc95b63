// Pixels per second of the standard engine per print mode: one iteration halftones one line
// pair (line kind 2) of a page band, cycling through 64 lines. "page": the gradient test page
// (mostly smooth, some hard edges); "busy": random pixels, so that every block is detailed
// (the worst case of the colour stage and the kernels).
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "driver/gd/halftone/standard/std_fixture.h"
#include "driver/gd/halftone/standard/tool/print_modes.h"

using namespace zamh_std;
using namespace zamh_std::fixture;

namespace {

void BM_Mode(benchmark::State& state, const Mode& mode, bool busy) {
  SyntheticEngine engine(mode);
  if (engine.status() != 0) {
    state.SkipWithError("engine build failed");
    return;
  }
  const int n = static_cast<int>(mode.width);
  Page page = MakeTestPage(static_cast<int>(engine.InputPixels(n)) + 16, 64, engine.InputPixelBytes());
  if (busy) {
    std::uint32_t x = 12345;
    for (auto& b : page.bytes) {
      x = x * 1664525u + 1013904223u;
      b = static_cast<std::uint8_t>(x >> 24);
    }
  }
  const std::size_t lineBytes = engine.OutputLineBytes();
  const int planes = engine.OutputPlanes();
  std::vector<std::uint8_t> out(2 * lineBytes * planes);
  std::uint8_t* o[2] = {out.data(), out.data() + lineBytes * planes};
  int y = 0;
  for (auto _ : state) {
    const std::uint8_t* in[2] = {page.Line(y), page.Line(y + 1)};
    const int rc = ZamhRunStdBand(engine.stages(), in, o, static_cast<std::int64_t>(lineBytes), 0, n, 0, 2, y);
    if (rc != 0) {
      state.SkipWithError("band failed");
      break;
    }
    benchmark::DoNotOptimize(out.data());
    y = (y + 2) % 64;
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 2 * n);
  state.counters["planes"] = planes;
}

const int kRegistered = [] {
  for (bool busy : {false, true})
    for (const Mode& m : PrintModes())
      benchmark::RegisterBenchmark(("Standard/" + m.name + (busy ? "/busy" : "/page")).c_str(),
                                   [m, busy](benchmark::State& s) { BM_Mode(s, m, busy); })
          ->Unit(benchmark::kMicrosecond);
  return 0;
}();

}  // namespace

BENCHMARK_MAIN();

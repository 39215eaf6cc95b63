// Pixels per second of the standard engine per print mode: one iteration halftones one line
// pair (line kind 2) of a page band, cycling through 64 lines. "page": the gradient test page
// (mostly smooth, some hard edges); "busy": random pixels, so that every block is detailed
// (the worst case of the colour stage and the kernels).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "driver/gd/halftone/standard/color_stage.h"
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

// One plane's threshold kernel on a line pair of a Letter page at 1440 dpi (2976 units, 11904
// columns) over a 64 x 64 matrix, nearly every unit flat as in a photograph (3 % detailed);
// items: device pixels (eight a unit). Arguments: the kernel (0 the 2-bit form, 1 the pair form
// of six components), the form (0 unit by unit, the reference; 1 a stretch at a time, as the
// engine runs it) and the parts (0 the AVX2 ones where the processor has them, as the engine
// runs it; 1 the portable ones only).
void BM_ThresholdKernel(benchmark::State& state) {
  const bool pair = state.range(0) == 1;
  const int form = static_cast<int>(state.range(1));
  ClassRecordFixture cells;
  MakeClassRecord(64, 64, 0, pair ? 6 : 3, 2024u, cells);
  if (cells.status != 0) {
    state.SkipWithError("class table failed");
    return;
  }
  constexpr int kUnits = 2976;
  const KernelLine line = MakeKernelLine(kUnits, 3, 99u);
  std::vector<std::int32_t> curve(256);
  for (int v = 0; v < 256; ++v) curve[v] = v * 255;
  std::vector<std::uint8_t> out(4 * kUnits);
  std::uint8_t* o = out.data();
  const ZamhKernel pairForms[2] = {ZamhThreshold2PairEachUnit, ZamhThreshold2Pair};
  const ZamhKernel twoBitForms[2] = {ZamhThreshold2EachUnit, ZamhThreshold2};
  const ZamhKernel kernel = pair ? pairForms[form] : twoBitForms[form];
  ZamhNoiseState noise{{0x12345678u, 0x9ABCDEF0u, 0x0F1E2D3Cu, 0x55AA55AAu}};
  int phase = 0;
  PortableKernelsOnly() = state.range(2) != 0;
  for (auto _ : state) {
    kernel(o, o + kUnits, o + 2 * kUnits, o + 3 * kUnits, &noise, &cells.rec, curve.data(), line.words.data(),
           line.bits.data(), phase, 4 * kUnits);
    benchmark::DoNotOptimize(o);
    phase = (phase + 16) % 512;   // the next line pair's row of cells
  }
  PortableKernelsOnly() = false;
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 8 * kUnits);
}
BENCHMARK(BM_ThresholdKernel)->ArgsProduct({{0, 1}, {0, 1}, {0, 1}});

// The block converter of six planes (two LUT words an entry) on a line pair of a Letter photo
// page at 1440 dpi (11904 columns, 5952 blocks), scale code 0: a smooth gradient with a grain
// of a few levels, so that nearly every block is flat and most are smoothed with the one
// before, and an edge now and then (detailed). Argument: 0 the paired form the engine runs, 1
// block by block (the reference). Items: columns.
void BM_BlockConverter(benchmark::State& state) {
  constexpr int kColumns = 11904;
  constexpr int kPlanes = 6;
  std::uint32_t rng = 0x2545F491u;
  const auto next = [&] { return rng = rng * 1664525u + 1013904223u; };
  std::vector<std::uint32_t> lut(32768 * 2);
  for (auto& w : lut) w = next();
  ZamhColorTable table{};
  for (int v = 0; v < 256; ++v) table.pos[v] = v * 31 * 256 / 255;
  table.lut = table.lut2 = lut.data();
  table.words = 2;
  table.channels = kPlanes;
  std::vector<std::uint8_t> lines[2];
  for (int l = 0; l < 2; ++l) {
    lines[l].assign(4 * kColumns + 64, 0);
    for (int x = 0; x < kColumns; ++x)
      for (int c = 0; c < 3; ++c) {
        const int base = (x * (c + 1) / 97 + 40 * c) % 200 + 20;
        const int edge = (x / 8) % 150 == 0 ? 60 : 0;
        lines[l][4 * x + c] = static_cast<std::uint8_t>(std::min(255, base + edge + static_cast<int>(next() % 4)));
      }
  }
  const int perPlane = kColumns / 2 + 8;
  std::vector<std::uint32_t> words(static_cast<std::size_t>(kPlanes) * perPlane), bits((perPlane + 31) / 32);
  ZamhPlaneBlocks b{words.data(), perPlane, bits.data(), kPlanes};
  ZamhScalePattern pattern{};
  ZamhSetScalePattern(&pattern, 0);
  const ZamhBlockConverter convert = state.range(0) == 0 ? ZamhConvertBlocks<kPlanes> : ZamhConvertBlocksEachBlock<kPlanes>;
  std::uint32_t seed = 0x12345678u;
  for (auto _ : state) {
    ZamhLineCursor cur{lines[0].data(), lines[1].data(), {0, 0}};
    convert(b, &seed, cur, pattern, &table, 0, kColumns);
    benchmark::DoNotOptimize(words.data());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kColumns);
}
BENCHMARK(BM_BlockConverter)->Arg(0)->Arg(1);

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

// Per-pixel stages of the corrector: the lookup-table transform, sharpening, the enlargement
// kernels, both noise-filter passes, the whole chain for factors 1 to 3, and the two table
// builds. Rates are output pixels per second; ms_per_Mpx is milliseconds per output megapixel.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "driver/gd/correction/ac_corrector.h"
#include "driver/gd/correction/ac_engine.h"
#include "driver/gd/correction/ac_enlarge.h"
#include "driver/gd/correction/ac_filters.h"
#include "driver/gd/correction/ac_geometry.h"
#include "driver/gd/correction/ac_int.h"
#include "driver/gd/correction/ac_pipeline.h"
#include "driver/gd/correction/ac_table_set.h"

namespace {

void Rate(benchmark::State& state, double pixels) {
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * pixels));
  state.counters["ms_per_Mpx"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * pixels * 1e-9,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A photograph-like row: smooth ramps with texture; a flat row: one colour.
std::vector<std::uint8_t> PhotoRow(int w, int y = 0) {
  std::vector<std::uint8_t> r(static_cast<std::size_t>(w) * 3);
  std::uint32_t seed = 777u + static_cast<std::uint32_t>(y);
  for (int x = 0; x < w; ++x) {
    seed = seed * 1103515245u + 12345u;
    const int n = static_cast<int>(seed >> 28);
    r[3 * x] = static_cast<std::uint8_t>((x * 255 / w + n + y) & 255);
    r[3 * x + 1] = static_cast<std::uint8_t>((128 + (x >> 5) + n + y / 2) & 255);
    r[3 * x + 2] = static_cast<std::uint8_t>((200 - (x >> 6) + n) & 255);
  }
  return r;
}
std::vector<std::uint8_t> FlatRow(int w) {
  std::vector<std::uint8_t> r(static_cast<std::size_t>(w) * 3);
  for (int x = 0; x < w; ++x) r[3 * x] = 120, r[3 * x + 1] = 130, r[3 * x + 2] = 110;
  return r;
}

// The pipeline of an identity-like correction table on sRGB.
std::unique_ptr<AcColorPipeline> Pipeline(int width, int bits) {
  static std::int32_t counts[3] = {17, 17, 17};
  static std::vector<std::uint8_t> lists[3], samples;
  static const void* pointers[3];
  if (samples.empty()) {
    std::int32_t nodes[17];
    AcUniformNodes(17, nodes);
    for (int i = 0; i < 3; ++i) lists[i].assign(nodes, nodes + 17), pointers[i] = lists[i].data();
    for (int r = 0; r < 17; ++r)
      for (int g = 0; g < 17; ++g)
        for (int b = 0; b < 17; ++b)
          samples.insert(samples.end(), {static_cast<std::uint8_t>(nodes[r] * 0.9 + 10),
                                         static_cast<std::uint8_t>(nodes[g]), static_cast<std::uint8_t>(nodes[b] * 0.95)});
  }
  static const std::int32_t srgb[9] = {4361, 3851, 1431, 2224, 7169, 606, 139, 971, 7141};
  AcSpaceDescriptor chain[3];
  AcMakeSpaceDescriptor(&chain[0], 22, srgb, 0);
  AcMakeSpaceDescriptor(&chain[1], 22, srgb, 1);
  AcMakeTableDescriptor(&chain[2], counts, samples.data(), pointers);
  const int bytes = bits / 8;
  const AcRowGeometry g{width, 1, bits, width * 3 * bytes, 0, bits, width * 3 * bytes, 0};
  const std::int32_t flags = 1;
  std::unique_ptr<AcColorPipeline> p;
  AcCreatePipeline(chain, &g, &flags, &p);
  return p;
}

// A row of range(0) pixels, photograph-like or flat, through the look-up `Row` of 8 or 16 bits a
// channel (the 16-bit row holds the 8-bit row's values times 257).
template <typename Sample, void (*Row)(AcTransform*, const Sample*, Sample*)>
void LutRow(benchmark::State& state, bool photo) {
  const int w = static_cast<int>(state.range(0));
  auto p = Pipeline(w, static_cast<int>(8 * sizeof(Sample)));
  const auto bytes = photo ? PhotoRow(w) : FlatRow(w);
  std::vector<Sample> in(bytes.size()), out(bytes.size());
  for (std::size_t i = 0; i < in.size(); ++i) in[i] = static_cast<Sample>(bytes[i] * (sizeof(Sample) == 2 ? 257 : 1));
  for (auto _ : state) {
    Row(p->transform.get(), in.data(), out.data());
    benchmark::DoNotOptimize(out.data());
  }
  Rate(state, w);
}

void BM_LutRow8(benchmark::State& state) { LutRow<std::uint8_t, AcLutRow8>(state, state.range(1) != 0); }
BENCHMARK(BM_LutRow8)->Args({10000, 1})->Args({20000, 1})->Args({10000, 0})->Args({20000, 0});

// The loop taken on processors without 256-bit integer vectors, for comparison.
void BM_LutRow8Portable(benchmark::State& state) { LutRow<std::uint8_t, AcLutRow8Portable>(state, true); }
BENCHMARK(BM_LutRow8Portable)->Arg(10000);

void BM_LutRow16(benchmark::State& state) { LutRow<std::uint16_t, AcLutRow16>(state, state.range(1) != 0); }
BENCHMARK(BM_LutRow16)->Args({10000, 1})->Args({20000, 0});

// The loop taken on processors without 256-bit integer vectors, for comparison.
void BM_LutRow16Portable(benchmark::State& state) { LutRow<std::uint16_t, AcLutRow16Portable>(state, true); }
BENCHMARK(BM_LutRow16Portable)->Arg(10000);

void BM_SharpenRow(benchmark::State& state) {
  const int w = 10000;
  AcTableSet set;
  set.sharpenAmount = 20;
  set.sharpenThreshold = 2;
  set.sharpenRows.Alloc(5, w + 24);
  std::vector<std::vector<std::uint8_t>> rows;
  for (int i = 0; i < 5; ++i) rows.push_back(PhotoRow(w, i));
  const std::uint8_t* window[5] = {rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data(), rows[4].data()};
  AcWorkConfig c{};
  c.bitsPerChannel = 8;
  c.rowBytes = 3 * w;
  c.fullWidth = w;
  AcPrepareSharpen(&c, &set, window);
  std::vector<std::uint8_t> out(3 * w);
  ac::PortableKernelsOnly() = state.range(0) != 0;
  for (auto _ : state) {
    AcSharpenRow(&c, &set, window, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  ac::PortableKernelsOnly() = false;
  Rate(state, w);
}
// 1: the portable kernels whatever the processor runs.
BENCHMARK(BM_SharpenRow)->Arg(0)->Arg(1);

// The luma of one 10,000-pixel row, as the sharpening stage takes it of each new row.
void BM_LumaRow(benchmark::State& state) {
  const int w = 10000;
  const std::vector<std::uint8_t> row = PhotoRow(w, 3);
  std::vector<std::uint8_t> luma(w);
  AcWorkConfig c{};
  c.bitsPerChannel = 8;
  c.rowBytes = 3 * w;
  c.fullWidth = w;
  ac::PortableKernelsOnly() = state.range(0) != 0;
  for (auto _ : state) {
    AcExtractLuma(&c, row.data(), luma.data());
    benchmark::DoNotOptimize(luma.data());
  }
  ac::PortableKernelsOnly() = false;
  Rate(state, w);
}
BENCHMARK(BM_LumaRow)->Arg(0)->Arg(1);

void BM_Enlarge(benchmark::State& state) {
  const int f = static_cast<int>(state.range(0)), kind = static_cast<int>(state.range(1));
  const int w = 5000;
  AcParams p{};
  p.interpolation = kind == 0 ? -1 : 0;
  p.sharpness = kind == 3 ? 5 : kind == 4 ? 10 : 0;
  AcInterpTables t;
  AcBuildInterpTables(f, p, &t);
  std::vector<std::vector<std::uint8_t>> rows;
  for (int i = 0; i < 5; ++i) {
    auto r = PhotoRow(w + 4, i);
    rows.push_back(r);
  }
  const std::uint8_t* window[5] = {rows[0].data(), rows[1].data(), rows[2].data(), rows[3].data(), rows[4].data()};
  const std::int32_t offsets[5] = {0, 0, 0, 3, 6};
  std::vector<std::vector<std::uint8_t>> out(3, std::vector<std::uint8_t>(static_cast<std::size_t>(w + 4) * f * 3));
  std::uint8_t* list[3] = {out[0].data(), out[1].data(), f == 3 ? out[2].data() : nullptr};
  const AcEnlargeKernel k = f == 2 ? AcEnlarge2Kernel(kind) : AcEnlarge3Pattern(kind);
  for (auto _ : state) {
    k(0, 0, w - 1, window, offsets, 0, w - 1, list, f, 3 * f, 3, 2, 1, 0, t.pointers);
    benchmark::DoNotOptimize(out[0].data());
  }
  Rate(state, static_cast<double>(w) * f * f);
}
BENCHMARK(BM_Enlarge)->Args({2, 0})->Args({2, 2})->Args({2, 4})->Args({3, 0})->Args({3, 3});

// One noise pass over a 2000 x 64 strip, per output pixel.
// A 2000 x 64 photograph-like strip and the configurations a noise pass is prepared and run with.
struct NoiseStrip {
  static constexpr int w = 2000, h = 64;
  std::vector<std::vector<std::uint8_t>> rows;
  AcWorkConfig wide{}, c{};
  AcCorrectionSettings settings{};
  AcSceneParams scene{};
  NoiseStrip() {
    for (int y = 0; y < h; ++y) rows.push_back(PhotoRow(w, y));
    wide.bitsPerChannel = 8;
    wide.fullWidth = w + 20;
    c.bitsPerChannel = 8;
    c.rowBytes = 3 * w;
    c.fullWidth = w;
  }
  // Sets the classes, allocates the buffers and gives the pass's window height.
  int Setup(AcTableSet* set, int lumaClass, int chromaClass) {
    AcSetNoiseClasses(set, lumaClass, chromaClass);
    AcAllocFilterBuffers(&wide, &settings, &scene, set);
    return set->filterFlags == 3 ? set->combinedWindow : set->filterFlags == 1 ? set->gradientWindow : set->regionWindow;
  }
};

void BM_NoisePass(benchmark::State& state) {
  const int lumaClass = static_cast<int>(state.range(0)), chromaClass = static_cast<int>(state.range(1));
  NoiseStrip strip;
  const int w = strip.w, h = strip.h;
  const auto& rows = strip.rows;
  const AcWorkConfig& c = strip.c;
  std::vector<std::uint8_t> out(3 * w);
  for (auto _ : state) {
    AcTableSet set;
    const int r = strip.Setup(&set, lumaClass, chromaClass);
    std::vector<const std::uint8_t*> window(r);
    for (int y = 0; y + r <= h; ++y) {
      for (int k = 0; k < r; ++k) window[k] = rows[y + k].data();
      if (y == 0) AcNoisePrepareEntry(&c, &set, window.data());
      AcNoiseApplyEntry(&c, &set, window.data(), out.data());
    }
    benchmark::DoNotOptimize(out.data());
    state.counters["rows"] = h - r + 1;
  }
  Rate(state, static_cast<double>(w) * (h - 1));   // approximately the rows produced
}
BENCHMARK(BM_NoisePass)
    ->Args({1, 0})->Args({2, 0})->Args({3, 0})->Args({4, 0})
    ->Args({0, 1})->Args({0, 2})->Args({0, 3})->Args({0, 4})->Args({0, 5})->Args({3, 4});

// One noise pass in its steady state: a prepared pass filters row after row of a 2000-pixel
// strip (the window moving down a 64-row picture and starting again at its top), per output
// pixel and without the per-picture preparation that BM_NoisePass includes. A third argument
// of 1 takes the portable kernels whatever the processor runs.
void BM_NoiseRow(benchmark::State& state) {
  const int lumaClass = static_cast<int>(state.range(0)), chromaClass = static_cast<int>(state.range(1));
  ac::PortableKernelsOnly() = state.range(2) != 0;
  NoiseStrip strip;
  const int w = strip.w, h = strip.h;
  const auto& rows = strip.rows;
  const AcWorkConfig& c = strip.c;
  AcTableSet set;
  const int r = strip.Setup(&set, lumaClass, chromaClass);
  std::vector<const std::uint8_t*> window(r);
  for (int k = 0; k < r; ++k) window[k] = rows[k].data();
  AcNoisePrepareEntry(&c, &set, window.data());
  std::vector<std::uint8_t> out(3 * w);
  int y = 0;
  for (auto _ : state) {
    for (int k = 0; k < r; ++k) window[k] = rows[y + k].data();
    AcNoiseApplyEntry(&c, &set, window.data(), out.data());
    benchmark::DoNotOptimize(out.data());
    y = y + r < h ? y + 1 : 0;
  }
  ac::PortableKernelsOnly() = false;
  Rate(state, w);
}
BENCHMARK(BM_NoiseRow)
    ->Args({1, 0, 0})->Args({2, 0, 0})->Args({3, 0, 0})->Args({4, 0, 0})
    ->Args({0, 1, 0})->Args({0, 2, 0})->Args({0, 3, 0})->Args({0, 4, 0})->Args({0, 5, 0})->Args({3, 4, 0})
    ->Args({4, 5, 0})->Args({4, 0, 1})->Args({0, 5, 1})->Args({4, 5, 1});

// The row source assembling the rows of one 4800 x 64 block of 3-byte pixels (one block covers
// every row), per pixel.
void BM_RowSource(benchmark::State& state) {
  const int w = 4800, h = 64;
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < h; ++y) {
    auto r = PhotoRow(w, y);
    rgb.insert(rgb.end(), r.begin(), r.end());
  }
  AcParams p{};
  p.header = 56;
  p.mode = -1;
  p.interpolation = -1;
  p.reserved9 = 1;
  AcEngine* e = nullptr;
  AcCreateEngine(0, 1, &p, nullptr, &e);
  AcContext* c = nullptr;
  AcOpenContext(e, nullptr, &c);
  c->source = AcImage{w, h, 24, 1, w * 3, {}};
  c->sourceBytes = 3;
  {
    AcRowSource rs(c, 2, 0, 2);
    rs.AddBlock(0, 0, c->source, rgb.data());
    for (auto _ : state) {
      rs.Begin(0, 0, w - 1, h - 1);
      const std::uint8_t* row = nullptr;
      rs.FirstRow(&row, nullptr);
      for (int y = 1; y < h; ++y) rs.NextRow(&row, nullptr);
      benchmark::DoNotOptimize(row);
    }
  }
  AcCloseContext(c);
  AcDestroyEngine(e);
  Rate(state, static_cast<double>(w) * h);
}
BENCHMARK(BM_RowSource);

// The whole chain through the entry points on a 1600 x 1200 photograph-like image.
void BM_Chain(benchmark::State& state) {
  const int factor = static_cast<int>(state.range(0));
  const int w = 1600, h = 1200;
  std::vector<std::uint8_t> rgb;
  for (int y = 0; y < h; ++y) {
    auto r = PhotoRow(w, y);
    rgb.insert(rgb.end(), r.begin(), r.end());
  }
  AcParams p{};
  p.header = 56;
  p.mode = 6;
  p.interpolation = 0;
  p.sharpness = 5;
  p.filterLevel = static_cast<std::int32_t>(state.range(1));
  const int destRows = factor == 1 ? h : factor == 2 ? h * 4 : h * 7;
  double pixels = 0;
  for (auto _ : state) {
    AcEngine* e = nullptr;
    AcCreateEngine(0, 1, &p, nullptr, &e);
    AcContext* c = nullptr;
    AcOpenContext(e, nullptr, &c);
    const AcImage src{w, h, 24, 1, w * 3, {}};
    AcImage dst{w, destRows, 24, 1, w * 3, {}};
    std::int32_t res = static_cast<std::int32_t>(AcDpi(720)), a, b, cc, d, f;
    AcSampleImage(c, 1, &src, &dst, &res, 0, &a, &b, &cc, &d, &f, 0, 0);
    AcComputeCorrection(c, 0, 0, &src, rgb.data(), 1);
    AcAddSourceBlock(c, 0, 0, &src, rgb.data());
    AcImage out = dst;
    out.stride = dst.width * 3;
    std::vector<std::uint8_t> o(static_cast<std::size_t>(out.stride) * out.height);
    AcGetCorrectedBlock(c, &out, o.data(), 0, 0);
    benchmark::DoNotOptimize(o.data());
    pixels = static_cast<double>(out.width) * out.height;
    AcCloseContext(c);
    AcDestroyEngine(e);
  }
  Rate(state, pixels);
}
BENCHMARK(BM_Chain)->Args({1, 0})->Args({2, 0})->Args({3, 0})->Args({1, 2})->Unit(benchmark::kMillisecond);

// The two table builds of a picture: the adaptive lookup table and the colour pipeline.
void BM_AdjustLutBuild(benchmark::State& state) {
  AcWorkConfig config{};
  config.bitsPerChannel = 8;
  config.fullWidth = 4020;
  AcCorrectionSettings settings{};
  settings.lutMaxNodes = 17;
  AcSceneParams scene{};
  scene.contrast = 10;
  scene.balance[1] = 5;
  for (auto _ : state) {
    AcTableSet set;
    AcBuildSkinTables(&config, &scene, &set);
    AcAllocFilterBuffers(&config, &settings, &scene, &set);
    AcBuildToneCurves(&scene, &set);
    AcBuildAdjustLut(&settings, &scene, &set);
    benchmark::DoNotOptimize(set.lut.data());
  }
}
BENCHMARK(BM_AdjustLutBuild)->Unit(benchmark::kMillisecond);

void BM_PipelineBuild(benchmark::State& state) {
  for (auto _ : state) {
    auto p = Pipeline(4000, 8);
    benchmark::DoNotOptimize(p.get());
  }
}
BENCHMARK(BM_PipelineBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

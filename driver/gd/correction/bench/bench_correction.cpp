// Hot paths of the correction engine's analysis: the row sampler every photograph passes
// through, the per-pixel HSV and YCbCr conversions, the statistics program, and the analysis
// after sampling. Rates are pixels per second of the source (sampler) or of the sample.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/gd/correction/ac_converter.h"
#include "driver/gd/correction/ac_face_step.h"
#include "driver/gd/correction/ac_int.h"
#include "driver/gd/correction/ac_reference.h"
#include "driver/gd/correction/ac_scene_sample.h"
#include "driver/gd/correction/ac_scene_stats.h"
#include "driver/gd/correction/tools/analysis.h"
#include "layers/rendering/ppm_image.h"

namespace {

std::vector<std::uint8_t> Texture(int w, int h) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  std::uint32_t seed = 12345;
  for (auto& b : rgb) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return rgb;
}

// A 4000-pixel row folded into a 320-wide sample, every row of a 4000 x 3000 photograph.
void BM_SampleRow(benchmark::State& state) {
  const int W = 4000, H = 3000;
  AcSamplingLayout layout{};
  const AcSamplePart src{W, H, 0, 8}, smp{320, 240, 0, 8};
  AcBuildSamplingLayout(&layout, &src, &smp);
  const std::vector<std::uint8_t> row = Texture(W, 1);
  std::vector<std::uint8_t> sample(320 * 240 * 3);
  int y = 0;
  for (auto _ : state) {
    AcSampleRow(&layout, row.data(), sample.data(), 0, y, W);
    y = (y + 1) % H;
    benchmark::DoNotOptimize(sample.data());
  }
  state.SetItemsProcessed(state.iterations() * W);
}
BENCHMARK(BM_SampleRow);

void BM_HsvSample(benchmark::State& state) {
  AcSceneSample s{};
  s.width = 320;
  s.height = 240;
  s.rowBytes = 960;
  std::vector<std::uint8_t> pixels = Texture(320, 240), out(pixels.size());
  s.pixels = pixels.data();
  for (auto _ : state) {
    AcRgbToHsvSample(&s, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetItemsProcessed(state.iterations() * 320 * 240);
}
BENCHMARK(BM_HsvSample);

void BM_YccPixel(benchmark::State& state) {
  AcColorConverter* c = nullptr;
  AcCreateConverter(nullptr, {AC_KIND_YCC, AC_ENC_BYTES, AC_KIND_RGB, AC_ENC_BYTES}, &c);
  const std::vector<std::uint8_t> in = Texture(1024, 1);
  std::uint8_t out[3];
  std::size_t i = 0;
  for (auto _ : state) {
    AcConvertPixel(c, 1, &in[3 * i], out);
    i = (i + 1) & 1023;
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations());
  AcFree(c);
}
BENCHMARK(BM_YccPixel);

void BM_StatsProgram(benchmark::State& state) {
  AcParams p{};
  p.mode = 6;
  AcModeInfo m;
  AcGetModeInfo(p, &m);
  AcWorkConfig cfg{};
  AcEngineSettings settings;
  AcDefaultEngineSettings(&cfg, &m, &settings);
  const AcAnalysisContext ctx{640, 480, 0, 8, 1920, nullptr, nullptr};
  AcSceneSample* s = nullptr;
  AcPrepareSceneSample(&ctx, &settings, &s);
  const std::vector<std::uint8_t> pixels = Texture(320, 240);
  std::memcpy(s->pixels, pixels.data(), pixels.size());
  AcSceneStats stats;
  for (auto _ : state) {
    AcRunStatsProgram(s, &stats);
    benchmark::DoNotOptimize(&stats);
  }
  state.SetItemsProcessed(state.iterations() * 320 * 240);
  AcFreeSceneSample(s);
}
BENCHMARK(BM_StatsProgram)->Unit(benchmark::kMillisecond);

// A photograph-like scene sample: sky over ground, a light oval with two dark spots where a
// face would be, and grain, so that the cascades go past their first stages in places.
std::vector<std::uint8_t> SceneLike(int w, int h) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  std::uint32_t seed = 777;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const int dx = x - w / 2, dy = y - h / 2;
      const bool oval = dx * dx * 4 + dy * dy * 2 < (h / 3) * (h / 3);
      const bool eye = oval && dy > -h / 8 && dy < -h / 16 && (std::abs(dx + w / 14) < w / 40 || std::abs(dx - w / 14) < w / 40);
      int r = y < h / 2 ? 90 + y / 2 : 150 - y / 8, g = y < h / 2 ? 140 + y / 3 : 110, b = y < h / 2 ? 230 - y / 4 : 60;
      if (oval) r = 215, g = 170, b = 140;
      if (eye) r = g = b = 40;
      seed = seed * 1103515245u + 12345u;
      const int grain = static_cast<int>(seed >> 28) - 8;
      std::uint8_t* px = &rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      px[0] = static_cast<std::uint8_t>(std::clamp(r + grain, 0, 255));
      px[1] = static_cast<std::uint8_t>(std::clamp(g + grain, 0, 255));
      px[2] = static_cast<std::uint8_t>(std::clamp(b + grain, 0, 255));
    }
  return rgb;
}

// The face step (the detector's cascades, the corners, the skin colour) on a scene sample with
// the settings of its mode: argument 0 a synthetic 320 x 240 scene (mode 6), 1 the 240 x 300
// sample of the 4800 x 6000 photo page the corrector's whole-program figure is taken on (mode 10;
// its windows pass many more of the cascades' stages). A second argument of 1 takes the portable
// kernels (the windows one by one) whatever the processor runs.
void BM_FaceDetector(benchmark::State& state) {
  const bool photo = state.range(0) == 1;
  const int W = photo ? 4800 : 1280, H = photo ? 6000 : 960;
  AcParams p{};
  p.mode = photo ? 10 : 6;
  AcModeInfo m;
  AcGetModeInfo(p, &m);
  AcWorkConfig cfg{};
  cfg.bitsPerChannel = 8;
  cfg.fullWidth = cfg.partWidth = W;
  cfg.fullHeight = cfg.partHeight = H;
  cfg.rowBytes = W * 3;
  AcEngineSettings settings;
  AcDefaultEngineSettings(&cfg, &m, &settings);
  if (AcFaceSettingsOf(settings).enabled == 0) {
    state.SkipWithError("the mode's settings detect no faces");
    return;
  }
  const AcAnalysisContext ctx{W, H, 0, 8, W * 3, nullptr, nullptr};
  AcSceneSample* s = nullptr;
  if (AcPrepareSceneSample(&ctx, &settings, &s) != 0) {
    state.SkipWithError("no scene sample");
    return;
  }
  if (photo) {
    std::vector<std::uint8_t> row(static_cast<std::size_t>(W) * 3);
    for (int y = 0; y < H; ++y) {
      kvrender::MakePhotoRow(W, H, y, row.data());
      if (AcSampleRow(s->layout, row.data(), s->pixels, 0, y, W) != 0) break;
    }
  } else {
    const std::vector<std::uint8_t> pixels = SceneLike(s->width, s->height);
    std::memcpy(s->pixels, pixels.data(), pixels.size());
  }
  AcSceneStats stats{};
  ac::PortableKernelsOnly() = state.range(1) != 0;
  for (auto _ : state) {
    stats.faceCount = 0;
    if (AcRunFaceStep(s, &ctx, &settings, &stats) != 0) {
      state.SkipWithError("the face step failed");
      break;
    }
    benchmark::DoNotOptimize(&stats);
  }
  ac::PortableKernelsOnly() = false;
  state.counters["faces"] = stats.faceCount;
  state.SetItemsProcessed(state.iterations() * s->width * s->height);
  AcFreeSceneSample(s);
}
BENCHMARK(BM_FaceDetector)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMillisecond);

// Sampling, statistics, classification and amounts of a 1280 x 960 picture.
void BM_Analysis(benchmark::State& state) {
  const std::vector<std::uint8_t> rgb = Texture(1280, 960);
  AcParams p{};
  p.mode = 6;
  for (auto _ : state) {
    kvcorrect::Analysis a;
    kvcorrect::AnalysePicture(rgb.data(), 1280, 960, p, &a);
    benchmark::DoNotOptimize(&a);
  }
  state.SetItemsProcessed(state.iterations() * 1280 * 960);
}
BENCHMARK(BM_Analysis)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Throughput of the method-7 engine (gray or 16-bit ink lines to dot planes) and of the
// error-diffusion kernels alone, on line pairs of KV470 widths.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "driver/gd/halftone/method7/kit/m7_fixture.h"

namespace {

using m7fixture::Options;

// The captureless lambdas in kModes convert to this plain function pointer, so options are built
// when a benchmark runs.
struct Mode {
  const char* name;
  Options (*make)();
};

Options Base() {
  Options o;
  o.width = 32768;
  return o;
}

// A row's position is its benchmark argument, so inserting one renumbers those after it.
const Mode kModes[] = {
    {"threshold_1bit_8planes", [] { return Base(); }},
    {"threshold_2bit_8planes", [] { Options o = Base(); o.bit_form = 2; return o; }},
    {"diffusion_kind7_1bit", [] { Options o = Base(); o.input_kind = 1; return o; }},
    {"diffusion_kind8_1bit", [] { Options o = Base(); o.input_kind = 1; o.horizontal = 1440; return o; }},
    {"diffusion_kind1_2bit_10planes", [] { Options o = Base(); o.input_kind = 1; o.bit_form = 2; o.ink_set = 16; return o; }},
    {"diffusion_kind3_2bit", [] { Options o = Base(); o.input_kind = 1; o.bit_form = 2; o.horizontal = 1440; return o; }},
    {"diffusion_kind5_2bit", [] { Options o = Base(); o.input_kind = 1; o.bit_form = 2; o.horizontal = 2880; return o; }},
    {"ink16_threshold_2bit", [] { Options o = Base(); o.method = 9; o.bit_form = 2; return o; }},
    {"ink16_diffusion_kind5_10planes",
     [] { Options o = Base(); o.method = 9; o.input_kind = 1; o.bit_form = 2; o.horizontal = 2880; o.ink_set = 16; return o; }},
};

void BM_Mode7LinePair(benchmark::State& state) {
  const Mode& mode = kModes[state.range(0)];
  const Options o = mode.make();
  // Built before the timing loop, so table and engine setup stay out of the measurement.
  m7fixture::Engine e(o);
  if (e.status() != 0) {
    state.SkipWithError("engine build failed");
    return;
  }
  // Must match the channel count PutTables picks for the same options, since it sets the pixel
  // size below.
  const int channels = o.ink_set == 16 ? 10 : 8;
  const auto page = m7fixture::Page(o, 2, channels);
  const bool deep = o.method == 9;
  const size_t px = deep ? 2u * channels : 4u;
  // Row bytes rounded up, plus 8 spare: 32768 dots at two bits give 8192 + 8 = 8200.
  const int64_t stride = (static_cast<int64_t>(o.width) * o.bit_form + 7) / 8 + 8;
  std::vector<uint8_t> out(static_cast<size_t>(2 * e.planes() * stride));
  const uint8_t* in[2] = {page.data(), page.data() + o.width * px};
  // All planes of the first line come before those of the second.
  uint8_t* outp[2] = {out.data(), out.data() + e.planes() * stride};
  int y = 0;
  for (auto _ : state) {
    e.Halftone(in, outp, stride, 0, static_cast<int32_t>(o.width), 0, 2, y);
    // Advances by the line pair and wraps from 1022 to 0, so y stays even while the same two input
    // lines are reused.
    y = (y + 2) & 1023;
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(mode.name);
  // Counts pixels of both lines, not dots per plane, so modes with more planes show lower rates
  // for the same work per plane.
  state.SetItemsProcessed(state.iterations() * 2 * static_cast<int64_t>(o.width));
}
// DenseRange includes its upper end, hence the minus one.
BENCHMARK(BM_Mode7LinePair)->DenseRange(0, sizeof(kModes) / sizeof(kModes[0]) - 1)->Unit(benchmark::kMicrosecond);

// One plane, one line pair: the kernel alone on random levels.
void BM_Kernel(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const bool tone = state.range(1) != 0;
  // Has to agree with ZamhKernelFor: a wrong pairing leaves st.kernel null, and the loop calls it
  // without a check.
  const bool two = kind == 1 || kind == 3 || kind == 5;
  const int width = 64000;
  // Two error lines of width + 60 entries; starting each 30 entries in leaves 30 spare on both
  // sides of the line.
  std::vector<int32_t> memory(static_cast<size_t>(2 * (width + 60)), 0);
  ZamhDiffusionState st{};
  ZamhSelectKernel(&st, two ? 2 : 1, tone ? 9 : 0, kind);
  st.errorLine1[0] = memory.data() + 30;
  st.errorLine2[0] = memory.data() + width + 60 + 30;
  // The fixed seed gives identical matrix cells on each run, keeping results comparable.
  std::mt19937 rng(1);
  std::vector<int32_t> levels(256 * 6);
  for (int i = 0; i < 256; ++i) {
    // Fills three falling values per level, the order the dot code tests expect. Level 255 gives
    // 4080, 2040 and 1020 against cells of 0 to 4095.
    const int v = i * 16;
    levels[static_cast<size_t>(6 * i)] = v;
    levels[static_cast<size_t>(6 * i + 1)] = v / 2;
    levels[static_cast<size_t>(6 * i + 2)] = v / 4;
  }
  std::vector<uint32_t> tt(256);
  // An identity table, so tone lookups add their cost without reshaping the ramp.
  for (int i = 0; i < 256; ++i) tt[static_cast<size_t>(i)] = static_cast<uint32_t>(i);
  std::vector<uint32_t> input(static_cast<size_t>(width));
  for (size_t i = 0; i < input.size(); ++i) {
    const uint32_t g = static_cast<uint32_t>((i * 255) / input.size());
    // Tone input puts g in the high byte of both 16-bit halves; byte input repeats it in all four
    // bytes.
    input[i] = tone ? ((g << 24) | (g << 8)) : g * 0x01010101u;
  }
  std::vector<uint32_t> cells(32 * 32 + 2);
  for (auto& c : cells) c = rng() & 4095;
  ZamhMatrix m{cells.data(), 32, 32, 0, 0, nullptr, 0, 0, 0, 0};
  std::vector<uint8_t> up(static_cast<size_t>(width / 2 + 8)), lo(up.size());
  ZamhDotRows rows{up.data(), lo.data()};
  ZamhNoiseState noise{{kZamhNoiseStart[0], kZamhNoiseStart[1], kZamhNoiseStart[2], kZamhNoiseStart[3]}};
  // Noise and error lines aren't reset here, so whatever a kernel leaves in them carries into the
  // next pass.
  for (auto _ : state) {
    st.kernel(&rows, levels.data(), input.data(), &m, 0, width, 0, 0, &noise, &st, tt.data(), 0);
    benchmark::DoNotOptimize(up.data());
  }
  state.SetItemsProcessed(state.iterations() * 2 * width);
}
// Runs each kind with byte and tone input, ten combinations in all.
BENCHMARK(BM_Kernel)
    ->ArgsProduct({{8, 7, 3, 1, 5}, {0, 1}})
    ->ArgNames({"kind", "tone"})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Benchmarks of the run-length coder, the line kernels and whole pages of the three modes.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "driver/gd/raster/dot_tables.h"
#include "driver/gd/raster/irac.h"
#include "driver/gd/raster/kit/byte_callbacks.h"
#include "driver/gd/raster/packbits.h"
#include "driver/gd/raster/paired_rows.h"

namespace {

using Bytes = std::vector<uint8_t>;
using namespace kv::raster;

// Halftone-like content: ink stretches of noise with runs, blank margins.
Bytes MakeLine(size_t n, uint32_t seed) {
    // Starts from zeros, so the margins need no code: for n = 2880 the loop touches bytes 288 to
    // 2591 and leaves 288 blank bytes at either end.
    Bytes b(n, 0);
    std::mt19937 rng(seed);
    for (size_t x = n / 10; x < n - n / 10; ++x) {
        // One draw decides both the case and the value. About a fifth of the bytes become noise, a
        // fifth become 0x55 and the rest stay zero. The fixed seed gives the same line on each
        // run, so timings stay comparable.
        const uint32_t r = rng();
        if (r % 5 == 0) b[x] = static_cast<uint8_t>(r >> 8);
        else if (r % 5 == 1) b[x] = 0x55;
    }
    return b;
}

// Codes one line over and over, the run parameter's sign from the benchmark's argument.
void CodeLine(benchmark::State& state, const Bytes& line) {
    // PackBitsCode is not told how much room it has, so the buffer must cover the worst line; for
    // 2880 bytes this gives 5762.
    Bytes out(2 * line.size() + 2);
    const bool negative = state.range(0) != 0;
    for (auto _ : state) {
        const int n = PackBitsCode(line.data(), static_cast<int>(line.size()), 3, negative, out.data());
        // Keeps the compiler from dropping the call because its result is otherwise unused.
        benchmark::DoNotOptimize(n);
    }
    // Throughput counts the bytes read, not the coded bytes, so lines that pack differently can
    // still be compared.
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}

void BM_PackBits(benchmark::State& state) { CodeLine(state, MakeLine(2880, 1)); }
BENCHMARK(BM_PackBits)->Arg(0)->Arg(1);

// A light ink of a photograph: zeros with a dot byte now and then (one byte in twelve).
Bytes MakeDotsLine(size_t n, uint32_t seed) {
    Bytes b(n, 0);
    std::mt19937 rng(seed);
    // A second draw picks the value from 1 to 255, so a chosen byte is never zero and the share of
    // dots stays at one in twelve.
    for (auto& v : b)
        if (rng() % 12 == 0) v = static_cast<uint8_t>(1 + rng() % 255);
    return b;
}

void BM_PackBitsDots(benchmark::State& state) { CodeLine(state, MakeDotsLine(2880, 3)); }
BENCHMARK(BM_PackBitsDots)->Arg(0)->Arg(1);

void BM_PackedSize(benchmark::State& state) {
    const Bytes line = MakeLine(2880, 2);
    // The sign travels inside the parameter here; -3 is the runParameter that the shipped records
    // carry.
    for (auto _ : state) benchmark::DoNotOptimize(IracPackedSizeFor(-3, line.data(), static_cast<int>(line.size())));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(line.size()));
}
BENCHMARK(BM_PackedSize);

// Kernel slot 0 (plain) and slot 2 (cyclic mask) for factors 1 and 2.
void BM_LineKernel(benchmark::State& state) {
    const int c = static_cast<int>(state.range(0));
    const int slot = static_cast<int>(state.range(1));
    // Sized for factor 2, which needs 2 * 2 sub-tables of 256 entries; factor 1 fills just the
    // first 256.
    uint16_t table[2 * 2 * 256];
    // All c * c sub-tables hold the same ramp from 0 to 255 << 6 = 16320.
    for (int v = 0; v < c * c; ++v)
        for (int k = 0; k < 256; ++k) table[v * 256 + k] = static_cast<uint16_t>(k << 6);
    Bytes line = MakeLine(2880, 3);
    // The kernels may read past the line by up to kKernelReadMargin bytes, so the line is extended
    // with zeros; without them the read would leave the buffer.
    line.resize(line.size() + kKernelReadMargin);
    Bytes out(2880 / c + 2);
    Bytes pattern(64);
    // The product is cut to a byte. Since 73 is odd, the 64 entries are all different.
    for (int i = 0; i < 64; ++i) pattern[i] = static_cast<uint8_t>(i * 73);
    IracMaskContext mc;
    mc.table = table;
    mc.patternRow = pattern.data();
    mc.patternWidth = 64;
    mc.patternColumn = 5;
    LineKernel kernels[6] = {};
    SelectLineKernels(c, kernels);
    for (auto _ : state) {
        kernels[slot](line.data(), 2880, mc, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    // Counts source bytes, so factor 2, with an output buffer of 1442 bytes instead of 2882, is
    // measured on the same scale as factor 1.
    state.SetBytesProcessed(state.iterations() * 2880);
}
// Each pair is the factor followed by the kernel slot.
BENCHMARK(BM_LineKernel)->Args({1, 0})->Args({1, 2})->Args({2, 0})->Args({2, 2});

// The line-merge kernels of paired rows over one, two and three source lines.
void BM_MergeLines(benchmark::State& state) {
    const int u = static_cast<int>(state.range(0));
    uint16_t table[256];
    for (int k = 0; k < 256; ++k) table[k] = static_cast<uint16_t>(k << 6);
    std::vector<Bytes> lines;
    const uint8_t* sources[3];
    // The stored pointers stay valid while `lines` grows, because moving a vector keeps its heap
    // buffer. Seeds 10, 11 and 12 make the three lines differ.
    for (int i = 0; i < 3; ++i) {
        lines.push_back(MakeLine(2880, 10 + i));
        sources[i] = lines.back().data();
    }
    Bytes out(2880 + 2);
    IracMaskContext mc;
    mc.shiftTables = table;
    const MergeKernel kernels[3] = {IracMergeLines1, IracMergeLines2, IracMergeLines3};
    for (auto _ : state) {
        // The kernel for u lines sits at index u - 1, so the argument must be 1, 2 or 3.
        kernels[u - 1](sources, 0, 2880, mc, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * 2880 * u);
}
BENCHMARK(BM_MergeLines)->Arg(1)->Arg(2)->Arg(3);

// ------------------------------------------------------------------ whole pages

std::map<int, Bytes> g_resources;
// Summed by Output over all iterations of a page benchmark and divided by their number at the end.
int64_t g_outputBytes = 0;

void* Alloc(uint32_t n) { return std::malloc(n); }
void* Realloc(void* p, uint32_t n) { return std::realloc(p, n); }
int Free(void* p) {
    std::free(p);
    return 0;
}
// Drops the bytes and counts them, so no disk or memory cost enters the timing; 1 reports success.
int Output(void*, const uint8_t*, int len, int) {
    g_outputBytes += len;
    return 1;
}
// Hands out a pointer into g_resources, which is why Release has nothing to free. The map must
// stay unchanged while a job holds such a pointer.
const uint8_t* Load(void*, int id) {
    auto it = g_resources.find(id);
    return it == g_resources.end() ? nullptr : it->second.data();
}
int Size(void*, int id) {
    auto it = g_resources.find(id);
    return it == g_resources.end() ? -1 : static_cast<int>(it->second.size());
}
void Release(void*, const uint8_t*) {}

// The resources are read on the first page benchmark and kept for the later ones. They must be in
// place before IRAC_StartJob, which gets Load and Size as callbacks.
void LoadResources() {
    if (!g_resources.empty()) return;
    for (int id : {64, 80, 112, 256, 257}) {
        std::ifstream in(std::string(KV_PRINTMODE_DIR) + "/printmode_" + std::to_string(id) + ".bin", std::ios::binary);
        g_resources[id] = Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
}

// A page 4 inches high and 8 inches wide (six planes, two bits per dot).
void BM_Page(benchmark::State& state) {
    LoadResources();
    const int key = static_cast<int>(state.range(0));
    const int hres = key == 112 ? 1440 : 720, vres = key == 64 ? 360 : 720;
    // Four dots share a byte. Mode 112 gives 8 * 1440 / 4 = 2880 bytes per plane line and 4 * 720
    // = 2880 lines, about 50 MB for the six planes.
    const int32_t lineBytes = 8 * hres / 4, lines = 4 * vres, planes = 6;
    std::vector<Bytes> page(lines);
    for (int32_t y = 0; y < lines; ++y) {
        // The planes of a line lie one after another, plane k at k * lineBytes, which is the
        // planeStride given to the band below.
        page[y].resize(static_cast<size_t>(lineBytes) * planes);
        for (int k = 0; k < planes; ++k) {
            // With k below 6, y * 7 + k is a different seed for each line and plane.
            const Bytes l = MakeLine(lineBytes, static_cast<uint32_t>(y * 7 + k));
            std::memcpy(page[y].data() + static_cast<size_t>(k) * lineBytes, l.data(), l.size());
        }
    }
    // The initialiser is positional, so its entries must keep the order in which IracCallbacks
    // declares its fields.
    IracCallbacks cb{Alloc, Realloc, Free, nullptr, nullptr, nullptr, nullptr, nullptr, Output, nullptr,
                     Load, nullptr, Release, nullptr, Size};
    kv::raster::kit::SetByteCallbacks(cb);
    IracJobParam jp{key, 3};
    IracSizeParam size{lineBytes, lines, planes, 0};
    IracOptionParam options{};
    int16_t head[2];
    IracJob* job = nullptr;
    if (IRAC_StartJob(&job, &jp, &size, &options, head, &cb) != 0) {
        state.SkipWithError("job start failed");
        return;
    }
    const uint8_t keys[6] = {0, 1, 2, 3, 4, 5};
    // Reset after the job has started, so that bytes written by the start do not count towards the
    // pages.
    g_outputBytes = 0;
    for (auto _ : state) {
        IRAC_StartPage(job, 0, keys);
        // Reading page[y + 1] needs an even number of lines, which holds for the three modes: 1440
        // or 2880.
        for (int32_t y = 0; y < lines; y += 2) {
            const uint8_t* ptrs[2] = {page[y].data(), page[y + 1].data()};
            IracBand band{ptrs, lineBytes, 2, y};
            IRAC_DrawData(job, &band);
        }
        IRAC_EndPage(job);
    }
    IRAC_EndJob(job);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(lines) * lineBytes * planes);
    state.counters["output_MB_per_page"] =
        static_cast<double>(g_outputBytes) / static_cast<double>(state.iterations()) / 1e6;
}
BENCHMARK(BM_Page)->Arg(64)->Arg(80)->Arg(112)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Band output's hot paths, optimised and without sanitizers: the pixel pre-filters, the output
// buffer's packet framing, the zero scans the pass layout calls, and the whole chain (RGB bands
// to the command stream) per shipped mode, in device pixels per second.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/gd/bandout/band_job.h"
#include "driver/gd/bandout/output_buffer.h"
#include "driver/gd/bandout/pixel_filter.h"
#include "driver/gd/bandout/raster_job.h"
#include "driver/gd/bandout/kit/real_job_blocks.h"
#include "driver/gd/bandout/kit/test_platform.h"
#include "layers/rendering/ppm_image.h"

using namespace kv::bandout;

namespace {

constexpr int kLetterWidth = 12240;   // 8.5 inch at 1440 dpi

std::vector<std::uint8_t> PhotoLine(int width, int y, int height)
{
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * 3), rgbx(static_cast<std::size_t>(width) * 4);
    kvrender::MakePhotoRow(width, height, y, rgb.data());
    for (int x = 0; x < width; ++x) {
        std::memcpy(&rgbx[static_cast<std::size_t>(x) * 4], &rgb[static_cast<std::size_t>(x) * 3], 3);
        rgbx[static_cast<std::size_t>(x) * 4 + 3] = static_cast<std::uint8_t>(x);
    }
    return rgbx;
}

// Colour enhancement (second flag word choice 1 or 2) of a Letter line of 4-byte pixels.
void BM_PixelFilterEnhance(benchmark::State& state)
{
    const std::vector<std::uint8_t> source = PhotoLine(kLetterWidth, 100, 1000);
    std::vector<std::uint8_t> line = source;
    const auto filter = MakePixelFilter(7, 3, false, static_cast<int>(state.range(0)), 8);
    for (auto _ : state) {
        std::memcpy(line.data(), source.data(), line.size());
        filter->Apply(line.data(), kLetterWidth, nullptr);
        benchmark::DoNotOptimize(line.data());
    }
    state.SetItemsProcessed(state.iterations() * kLetterWidth);
}
BENCHMARK(BM_PixelFilterEnhance)->Arg(1)->Arg(2);

// The gray filter of 4-byte pixels (gray output, bit 18): one gray byte per pixel and the
// fourth byte into the side line.
void BM_PixelFilterGray4(benchmark::State& state)
{
    const std::vector<std::uint8_t> source = PhotoLine(kLetterWidth, 100, 1000);
    std::vector<std::uint8_t> line = source, side(kLetterWidth + 8);
    CPixelFilterGray4 filter(8);
    for (auto _ : state) {
        std::memcpy(line.data(), source.data(), line.size());
        filter.Apply(line.data(), kLetterWidth, side.data());
        benchmark::DoNotOptimize(line.data());
    }
    state.SetItemsProcessed(state.iterations() * kLetterWidth);
}
BENCHMARK(BM_PixelFilterGray4);

int KV_BANDOUT_CALL Discard(void* user, const std::uint8_t*, std::uint32_t length)
{
    *static_cast<std::uint64_t*>(user) += length;
    return 1;   // taken
}

// Raster commands of the pass layout's size into the packet buffer (writes of 1 KiB, flushes
// every 64 of them), bytes per second.
void BM_OutputBufferPackets(benchmark::State& state)
{
    std::uint64_t sent = 0;
    COutputBuffer out(Discard, &sent, true);
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(state.range(0)), 0x5A);
    std::int64_t n = 0;
    for (auto _ : state) {
        out.Write(chunk.data(), static_cast<int>(chunk.size()));
        if (++n % 64 == 0) out.Flush();
    }
    out.Flush();
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OutputBufferPackets)->Arg(64)->Arg(1024)->Arg(40000);

// The zero scans over a line of a Letter plane at two bits per dot (3060 bytes): blank but for
// one byte at the far end, as the blank stretches of a page make them.
void BM_LeadingZeroScan(benchmark::State& state)
{
    std::vector<std::uint8_t> line(3061, 0);
    line[3059] = 1;
    const std::uint8_t* p = line.data() + state.range(0);   // aligned and not
    for (auto _ : state) benchmark::DoNotOptimize(LeadingZeroScan(p, 3060));
    state.SetBytesProcessed(state.iterations() * 3060);
}
BENCHMARK(BM_LeadingZeroScan)->Arg(0)->Arg(1);

// The raster table's copy over a line of literals of the lengths the run-length coder copies
// (arguments: the literal length, 3060 bytes a line; 0 memcpy, the copy's reference and its
// form before, 1 the table's copy).
void BM_RasterCopy(benchmark::State& state)
{
    const int length = static_cast<int>(state.range(0));
    void* (*const copy)(void*, const void*, int) =
        state.range(1) == 0 ? [](void* d, const void* s, int n) { return std::memcpy(d, s, static_cast<std::size_t>(n)); }
                            : &RasterCopy;
    std::vector<std::uint8_t> in(3060 + 128, 0x5A), out(3060 + 128);
    for (auto _ : state) {
        for (int at = 0; at + length <= 3060; at += length + 1) copy(out.data() + at, in.data() + at, length);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * 3060);
}
BENCHMARK(BM_RasterCopy)->ArgsProduct({{5, 20, 60, 127}, {0, 1}});

void BM_TrailingZeroScan(benchmark::State& state)
{
    std::vector<std::uint8_t> line(3061, 0);
    line[state.range(0)] = 1;
    const std::uint8_t* p = line.data() + state.range(0);
    for (auto _ : state) benchmark::DoNotOptimize(TrailingZeroScan(p, 3060));
    state.SetBytesProcessed(state.iterations() * 3060);
}
BENCHMARK(BM_TrailingZeroScan)->Arg(0)->Arg(1);

// The whole chain over the linked modules on the blocks the job-parameter builder makes of the
// KV470's settings (colour, the first media, the mode's quality): a strip of a photo page (the
// paper's width, 256 lines) in bands of 64 lines, from InitJob to DestroyJob; items are device
// pixels.
void BM_ChainPerMode(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    std::uint64_t sent = 0;
    std::string error;
    const std::unique_ptr<kvtest::RealJobBlocks> blocks =
        kvtest::RealJobBlocks::Make(kvtest::Kv470Job{mode, 1, 3, Discard, &sent}, &error);
    if (!blocks) {
        state.SkipWithError(error.c_str());
        return;
    }
    const int width = blocks->prt->areaWidth, lines = 256, printY = blocks->prt->printResolutionY;
    constexpr int kBand = 64;
    std::vector<std::vector<std::uint8_t>> bands;
    for (int y = 0; y < lines; y += kBand) {
        std::vector<std::uint8_t> band;
        for (int r = 0; r < kBand; ++r) {
            const std::vector<std::uint8_t> line = PhotoLine(width, y + r, printY * 11);
            band.insert(band.end(), line.begin(), line.end());
        }
        bands.push_back(std::move(band));
    }
    kvtest::TestPlatform platform;
    platform.AddKv470Modules();
    for (auto _ : state) {
        CBandJob* job = nullptr;
        int rc = BandInitJob(platform, &job, blocks->prt, blocks->modules);
        if (rc == 0) rc = BandInitPage(job, blocks->page);
        for (int y = 0, i = 0; rc == 0 && y < lines; y += kBand, ++i) {
            BandRect data{0, 0, width, kBand}, rect{0, y, width, y + kBand};
            BandData band{width * 4, bands[static_cast<std::size_t>(i)].data()};
            BandExtra extra{};
            rc = BandBandOut(job, &data, &band, nullptr, &rect, &extra);
        }
        if (rc == 0) rc = BandTerminatePage(job);
        BandDestroyJob(job);
        if (rc != 0) {
            state.SkipWithError("the chain failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(width) * lines);
    state.counters["stream_bytes_per_page"] =
        benchmark::Counter(static_cast<double>(sent) / static_cast<double>(std::max<std::int64_t>(1, state.iterations())));
}
BENCHMARK(BM_ChainPerMode)->Arg(64)->Arg(80)->Arg(112)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

// Job control's hot paths: packing rendered bands into bitmap rows, and the printer writer's
// packet parser over a band-output stream sent in pieces. Rates are bytes per second of input.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/gd/jobcontrol/BandPack.h"
#include "driver/gd/jobcontrol/OutputWriter.h"

namespace {

using namespace kv::jobcontrol;

// A band of 64 lines of a 10 000-pixel page (margins of 16 cells), packed in place; the band is
// refilled from a template each time, outside the timing.
void BM_PackBand(benchmark::State& state)
{
    const std::uint32_t width = 10000, l = width + 32, stride = (4 * l + 7) & ~7u, rows = 64;
    std::vector<std::uint8_t> source(static_cast<std::size_t>(stride) * rows);
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = static_cast<std::uint8_t>(i * 13);
    std::vector<std::uint8_t> band = source;
    for (auto _ : state) {
        state.PauseTiming();
        band = source;
        state.ResumeTiming();
        DsplPackBand(band.data(), stride, rows, 4 * width, (4 - (3 * width) % 4) % 4);
        benchmark::DoNotOptimize(band.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * 4 * width * rows);
}
BENCHMARK(BM_PackBand);

// A printer that copies what it is given (as the spooler does), so the rate includes the data.
class CopyingPrinter : public WriterPlatform {
public:
    std::vector<std::uint8_t> sink = std::vector<std::uint8_t>(128u << 10);
    std::uint64_t bytes = 0;
    bool WritePrinter(void*, void*, const std::uint8_t* d, std::uint32_t n, std::uint32_t* w) override
    {
        std::memcpy(sink.data(), d, std::min<std::size_t>(n, sink.size()));
        bytes += n;
        *w = n;
        return true;
    }
    bool JobPages(void*, void*, std::uint32_t, std::uint32_t*, std::uint32_t*) override { return false; }
    bool ReadStart(void*, std::uint8_t*, std::uint32_t) override { return false; }
    bool WriteStart(void*, const std::uint8_t*, std::uint32_t) override { return false; }
    bool Write(void*, const std::uint8_t*, std::uint32_t) override { return true; }
    void* CreateSpillFile(const std::u16string&) override { return nullptr; }
    void CloseFile(void*) override {}
};

// 4 MiB of band output: packets of 16 KiB less a header with a control record every 64
// packets, sent in pieces of 64 KiB + 3 bytes so headers split between sends.
void BM_PacketParser(benchmark::State& state)
{
    std::vector<std::uint8_t> stream;
    const std::uint32_t packet = 0x3FFE;
    for (int k = 0; stream.size() < (4u << 20); ++k) {
        if (k % 64 == 0) stream.insert(stream.end(), {0, 0, 2, 0});
        stream.push_back(static_cast<std::uint8_t>(packet & 0xFF));
        stream.push_back(static_cast<std::uint8_t>(0x80 | packet >> 8));
        stream.insert(stream.end(), packet, static_cast<std::uint8_t>(k));
    }
    CopyingPrinter printer;
    int handle = 0;
    for (auto _ : state) {
        JCOutputWriter w{};
        w.hPrinter.value = &handle;
        w.dwFlags = kWriterToPrinter | kWriterPackets;
        JcWriterSession session(&w, &printer);
        const std::uint32_t piece = (64u << 10) + 3;
        for (std::size_t pos = 0; pos < stream.size(); pos += piece) {
            std::uint32_t n = 0;
            OutputWriterSend(&session, stream.data() + pos,
                             static_cast<std::uint32_t>(std::min<std::size_t>(piece, stream.size() - pos)), &n);
        }
    }
    benchmark::DoNotOptimize(printer.bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * stream.size()));
}
BENCHMARK(BM_PacketParser);

}  // namespace

BENCHMARK_MAIN();

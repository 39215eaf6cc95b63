// Job control's hot paths: packing rendered bands into bitmap rows, the printer writer's
// packet parser over a band-output stream sent in pieces (rates are bytes per second of input),
// and the grouping of a page's image pieces into pictures with their placement (pieces per second).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "driver/gd/jobcontrol/BandPack.h"
#include "driver/gd/jobcontrol/Correction.h"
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


// Grouping: a photograph sent as n one-pixel strips of one source, and n strips of sources of
// their own (the candidate walk), each one group; then the pieces placed in the picture. The
// engine answers at once, so the figures are the grouping's and the placement's own.
std::int32_t NoEngineCreate(std::int32_t, std::int32_t, const AcParams*, const AcParamData*, AcEngine** out)
{
    static int token;
    *out = reinterpret_cast<AcEngine*>(&token);
    return 0;
}
std::int32_t NoEngineDestroy(AcEngine*) { return 0; }
std::int32_t NoEngineQuery(std::int32_t* a, std::int32_t* b, std::int32_t* c, std::int32_t* d, std::int32_t* e,
                           std::int32_t, std::int32_t, const AcParams*, std::int32_t)
{
    *a = *b = *d = *e = 1;
    *c = 0;   // nothing to sample: grouping and placement only
    return 0;
}
std::int32_t NoEngineOpen(AcEngine*, const AcParams*, AcContext** out)
{
    static int token;
    *out = reinterpret_cast<AcContext*>(&token);
    return 0;
}
std::int32_t NoEngineSample(AcContext*, std::int32_t, const AcImage*, AcImage*, std::int32_t*, std::int32_t, std::int32_t*,
                            std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t*, std::int32_t, std::int32_t)
{
    return 0;
}
std::int32_t NoEngineCompute(AcContext*, std::int32_t, std::int32_t, const AcImage*, const std::uint8_t*, std::int32_t)
{
    return 0;
}
std::int32_t NoEngineRows(AcContext*, std::int32_t, std::int32_t, const AcImage*, const std::uint8_t*) { return 0; }
std::int32_t NoEngineProduce(AcContext*, const AcImage*, std::uint8_t*, std::int32_t, std::int32_t) { return 0; }
std::int32_t NoEngineApply(AcContext*, const AcImage*, const std::uint8_t*, const AcImage*, std::uint8_t*) { return 0; }
std::int32_t NoEngineRelease(AcContext*, std::int32_t, std::int32_t, std::int32_t, std::int32_t) { return 0; }
std::int32_t NoEngineClose(AcContext*) { return 0; }
const JcCorrectionEngine kNoEngine{NoEngineCreate,  NoEngineDestroy, NoEngineQuery,   NoEngineOpen,
                                   NoEngineSample,  NoEngineCompute, NoEngineRows,    NoEngineProduce,
                                   NoEngineApply,   NoEngineRelease, NoEngineClose};

struct Strip : JcCorrectionImage {
    std::vector<std::uint8_t> pixels;
    std::uint32_t flags = 0;
    bool done = false;
    Strip(std::int32_t y, std::uint32_t identity) : pixels(28 + 1200)
    {
        m_geo.dest = {0, y, 400, y + 1};
        m_geo.sw = 400, m_geo.sh = 1, m_geo.dw = 400, m_geo.dh = 1;
        m_geo.scaleX = m_geo.scaleY = 50000;
        m_geo.format = 5;
        m_geo.identity = identity;
    }
    bool PieceGeometry(Geometry* g) const override
    {
        *g = m_geo;
        return true;
    }
    bool PiecePixels(Pixels* px) override
    {
        *px = {pixels.data(), pixels.data() + 28, 1200, 1200, &flags};
        return true;
    }
    bool RedEyeDone() const override { return done; }
    void SetRedEyeDone() override { done = true; }
};

void GroupStrips(benchmark::State& state, bool oneSource)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    std::vector<Strip> strips;
    strips.reserve(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < n; ++i) strips.emplace_back(i, oneSource ? 7u : static_cast<std::uint32_t>(i + 1));
    for (auto _ : state) {
        state.PauseTiming();
        CCorrectionSet set(&kNoEngine);
        set.Init(360, 0, 6, 0, 1, 0, 0, nullptr);
        for (Strip& s : strips) {
            s.m_nGroup = 0;
            set.Append(&s);
        }
        state.ResumeTiming();
        std::int32_t result = 0;
        set.Run(nullptr, &result, 0);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * n);
}
void BM_GroupOneSourceStrips(benchmark::State& state) { GroupStrips(state, true); }
void BM_GroupStripsOfTheirOwnSources(benchmark::State& state) { GroupStrips(state, false); }
BENCHMARK(BM_GroupOneSourceStrips)->Arg(300)->Arg(1500)->Arg(10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GroupStripsOfTheirOwnSources)->Arg(300)->Arg(1500)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

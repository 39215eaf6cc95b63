// Job control's hot paths: packing rendered bands into bitmap rows, the printer writer's
// packet parser over a band-output stream sent in pieces (rates are bytes per second of input),
// the grouping of a page's image pieces into pictures with their placement (pieces per second),
// and the record walk of a long job's pages (records per second; the banded walk also counts
// what its later bands allocate).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/BandPack.h"
#include "driver/gd/jobcontrol/Correction.h"
#include "driver/gd/jobcontrol/JobPage.h"
#include "driver/gd/jobcontrol/OutputWriter.h"
#include "driver/gd/jobcontrol/kit/accepting_output.h"
#include "layers/printprocessor/page_writer.h"
#include "tools/kit/AllocationCount.h"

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

// ---- The record walk ---------------------------------------------------------------------
//
// A page of a long KV470 job as the recorder spools it: an Arch E poster (36 x 48 in) on the
// 36-inch roll at 360 dpi, 12960 x 17280 device pixels, in page files of 4 MiB segments. On it a
// photograph of 2400 x 3200 pixels sent as 100 strips of 32 rows (one picture, stretched to
// 12240 x 16320), 30 caption lines of 100 glyphs (references to the job's 60 glyphs, which its
// first page defines inline), 400 stroked and filled outlines of two polyline segments each with
// their pens and brushes, 200 filled boxes and the clips, colours and mixes around them: 5,600
// records and 23 MB a page. The job's first page is read before the timing; the pages after it
// are alike, each read anew by a page object of its own as the replay reads them. With
// `redefined:1` every page defines its 60 glyphs again (a recorder that starts its glyphs afresh
// on every page): each definition chains behind the job's earlier ones.
//
// BM_RecordWalk/read:  the page's records read one after another into record objects
//                      (CJobPage::BuildRecordList), what the replay waits on before a page's
//                      first band and what the preview waits on before a page is shown.
// BM_RecordWalk/bands: the page read and then walked band by band (bands of 512 lines, 34 a
//                      page: CJobPage::RenderPage with the band set), every record that touches
//                      the band handed to the output's drawing entries, which draw nothing; the
//                      rate counts the records walked, each band walking the page's list;
//                      allocs/band counts what a band after the first allocates.
// Both also give the page's record bytes per second and pages per second.

using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& b, std::int32_t v)
{
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * i)));
}
void Put16(Bytes& b, std::int32_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> 8));
}

constexpr std::int32_t kPosterWidth = 12960, kPosterHeight = 17280, kBandLines = 512;

struct SpooledPage {
    std::vector<std::pair<std::u16string, Bytes>> segments;
    std::uint32_t records = 0;
    std::uint64_t recordBytes = 0;
};

SpooledPage PosterPage(const std::u16string& stem, bool definesGlyphs)
{
    kv::printprocessor::RecordedPageWriter w;
    std::uint32_t records = 0;
    auto raw = [&](const Bytes& r) {
        w.Raw(r);
        ++records;
    };
    w.PageBegin(), ++records;
    w.ClipAreaReset(), ++records;
    Bytes clip = {kRecClipArea, 0x81, 0, 0};
    for (std::int32_t v : {0, 0, kPosterWidth, kPosterHeight}) Put32(clip, v);
    raw(clip);
    raw({kRecMix, 0, 13, 13});
    // The photograph: 100 strips of one source (identity 7), 24-bit rows, stretched by 5.1.
    constexpr std::int32_t sw = 2400, sh = 3200, strip = 32, dx = 360, dy = 480, dw = 12240, dh = 16320;
    for (std::int32_t k = 0; k < sh / strip; ++k) {
        Bytes r = {kRecImage32, 0x01, 0xCC, 0xCC};
        const std::int32_t top = dy + k * strip * dh / sh, bottom = dy + (k + 1) * strip * dh / sh;
        for (std::int32_t v : {dx, top, dx + dw, bottom}) Put32(r, v);
        for (std::int32_t v : {0, 0, sw, strip}) Put32(r, v);
        const std::int32_t stride = 3 * sw, data = stride * strip;
        Put32(r, static_cast<std::int32_t>(kImageBlockHeader) + data);
        for (std::int32_t v : {5, 0}) Put16(r, v);
        for (std::int32_t v : {sw, strip, stride, 0, data, 7}) Put32(r, v);
        for (std::int32_t i = 0; i < data; ++i) r.push_back(static_cast<std::uint8_t>((i * 7 + k * 13) >> 2));
        raw(r);
    }
    // Captions: 30 lines of 100 glyphs of 40 x 48 pixels in the text colour.
    for (std::int32_t line = 0; line < 30; ++line) {
        raw({kRecColor, static_cast<std::uint8_t>(line * 8), 0x20, 0x40});
        for (std::int32_t g = 0; g < 100; ++g) {
            const std::int32_t x = 600 + g * 116, y = 520 + line * 560;
            const std::uint16_t id = static_cast<std::uint16_t>(1 + (line * 100 + g) % 60);
            if (definesGlyphs && line == 0 && g < 60) w.CachedObject(x, y, id, 40, 48);
            else w.CachedReference(static_cast<std::int16_t>(x), static_cast<std::int16_t>(y), id);
            ++records;
        }
    }
    // Outlines: pen, brush, a path of two eight-point polylines, stroked.
    for (std::int32_t i = 0; i < 400; ++i) {
        const std::int32_t x = 200 + (i * 617) % (kPosterWidth - 1400), y = 200 + (i * 331) % (kPosterHeight - 1400);
        raw({kRecPen, 0, 0, 0, 10, 0, 4, 0, static_cast<std::uint8_t>(i), 0x40, 0x80, 0, 0, 0, 0, 0});
        raw({kRecBrush, 0, 0, 0, 0x10, static_cast<std::uint8_t>(i), 0x90, 0, 0, 0, 0, 0});
        Bytes begin = {kRecPathBegin, 0x81, 0, 0};
        for (std::int32_t v : {x, y, x + 1200, y + 1200}) Put32(begin, v);
        raw(begin);
        for (std::int32_t part = 0; part < 2; ++part) {
            Bytes segment = {kRecPathSegment, static_cast<std::uint8_t>(0x80 | (part == 0 ? 0x1 : 0x0)), 1, 0};
            Put32(segment, 8);
            for (std::int32_t p = 0; p < 8; ++p) {
                Put32(segment, x + (p * 150 + part * 75) % 1200);
                Put32(segment, y + (p * 390 + part * 200) % 1200);
            }
            raw(segment);
        }
        raw({kRecPathEnd, 0x04, 0, 0});
    }
    // Filled boxes (the poster's colour bars).
    for (std::int32_t i = 0; i < 200; ++i) {
        const std::int32_t x = 360 + (i % 50) * 244, y = 16900 + (i / 50) * 90;
        Bytes box = {kRecCompound32, 0x02, 0, 0};
        for (std::int32_t v : {x, y, x + 240, y + 80}) Put32(box, v);
        box.insert(box.end(), 8, 0);
        for (std::int32_t v : {x, y, x + 240, y + 80, i * 0x010203}) Put32(box, v);
        raw(box);
    }
    w.PageEnd(0, 9, 0), ++records;
    SpooledPage page;
    page.recordBytes = w.Block().size() - kPageHeaderSize;
    page.segments = w.Segments(stem, 4u << 20);
    page.records = records;
    return page;
}

// The spool folder in memory: every view is the file's own bytes (no preview, no copy).
class SpoolFolder : public SegmentFiles {
public:
    std::map<std::u16string, Bytes> files;
    bool Open(const std::u16string& path, RecordSegment* s, std::uint64_t* size) override
    {
        auto it = files.find(path);
        if (it == files.end()) return false;
        s->file = &it->second;
        *size = it->second.size();
        return true;
    }
    bool CreateMapping(RecordSegment* s, bool) override
    {
        s->mapping = s->file;
        return true;
    }
    std::uint8_t* MapView(RecordSegment* s, bool) override { return s->view = static_cast<Bytes*>(s->mapping)->data(); }
    void UnmapView(RecordSegment* s) override { s->view = nullptr; }
    void Close(RecordSegment* s) override { s->view = nullptr, s->file = s->mapping = nullptr; }
};

// An output kind whose drawing entries take every record and draw nothing.
class NoDrawing : public JcAcceptingKind, public JcDrawEntries {
public:
    std::uint64_t drawn = 0;
    std::int32_t FeedLines(CJobCon*, RecordRect*, std::int32_t) override { return 1; }
    std::uint32_t CacheMaxWidth() const override { return 256; }
    std::uint32_t CacheMaxHeight() const override { return 256; }
    JcDrawEntries* Drawing() override { return this; }
    std::int32_t DrawBoxCore(const std::int32_t*, std::uint32_t) override { return Took(); }
    std::int32_t SetPen(const std::uint8_t*, std::size_t) override { return Took(); }
    std::int32_t SetPattern(const std::uint8_t*, std::size_t) override { return Took(); }
    std::int32_t SetColor(const std::uint8_t*) override { return Took(); }
    std::int32_t SetMapping(const std::uint8_t*) override { return Took(); }
    std::int32_t BeginPath(const std::uint8_t*) override { return Took(); }
    std::int32_t EndPath(const std::uint8_t*) override { return Took(); }
    std::int32_t SetArea(const std::uint8_t*, std::size_t) override { return Took(); }
    std::int32_t DrawPrimitive(const std::uint8_t*, std::size_t) override { return Took(); }
    std::int32_t AreaOp(const std::uint8_t*, std::size_t, std::int32_t, std::int32_t) override { return Took(); }
    std::int32_t DrawImage(const std::uint8_t*, std::size_t, const std::uint8_t*, std::size_t, const std::uint8_t*) override
    {
        return Took();
    }

private:
    std::int32_t Took() { return ++drawn, 1; }
};

void BM_RecordWalk(benchmark::State& state)
{
    const bool bands = state.range(0) != 0, redefined = state.range(1) != 0;
    static const SpooledPage firstPage = PosterPage(u"kvjob0001", true), referring = PosterPage(u"kvjob0002", false);
    const SpooledPage& spooled = redefined ? firstPage : referring;
    SpoolFolder folder;
    for (const SpooledPage* p : {&firstPage, &referring})
        for (const auto& [name, bytes] : p->segments) folder.files[name] = bytes;
    const std::u16string first = spooled.segments.front().first;
    CJobCon job;
    JCJobBlock& b = job.m_block;
    b.m_nPageWidth = b.m_nPrintWidth = kPosterWidth;
    b.m_nPageHeight = b.m_nPrintHeight = kPosterHeight;
    b.m_wResX = b.m_wResY = 360;
    b.m_wOrientation = 1;
    job.m_pSegmentFiles = &folder;
    b.m_nCacheCapacity = 1024;
    job.m_pObjectTable = std::make_unique<CCachedObjectTable>();
    job.m_pObjectTable->m_nCapacity = b.m_nCacheCapacity;
    job.m_pObjectTable->m_entries.resize(b.m_nCacheCapacity);
    job.m_nCacheMaxWidth = job.m_nCacheMaxHeight = 256;
    auto output = std::make_unique<NoDrawing>();
    NoDrawing* drawing = output.get();
    job.m_pOutputKind[1] = std::move(output);
    {
        CJobPage page(&job, nullptr, 0, firstPage.segments.front().first.c_str(), 0, &job.m_pStoreSlot[0]);
        if (page.BuildRecordList() != 1) return state.SkipWithError("the job's first page was not read");
    }
    const std::int32_t bandCount = (kPosterHeight + kBandLines - 1) / kBandLines;
    std::uint64_t walked = 0, laterBands = 0, laterAllocations = 0;
    for (auto _ : state) {
        CJobPage page(&job, nullptr, 0, first.c_str(), 0, &job.m_pStoreSlot[0]);
        page.m_rcTarget = {0, 0, kPosterWidth, kPosterHeight};
        if (page.BuildRecordList() != 1 || page.m_pRecords->Count() != spooled.records) {
            state.SkipWithError("the page's records were not read");
            break;
        }
        if (!bands) {
            walked += page.m_pRecords->Count();
            continue;
        }
        job.m_words.m_dwRunFlags |= kRunBanded;
        for (std::int32_t k = 0; k < bandCount; ++k) {
            if (k + 1 == bandCount) job.m_words.m_dwRunFlags |= kRunBandAll;
            page.SetBand({0, k * kBandLines, kPosterWidth, std::min((k + 1) * kBandLines, kPosterHeight)});
            // The first band may set up what the page keeps; the others allocate nothing.
            const std::uint64_t before = kv::kit::ThreadAllocations();
            std::int32_t drawn;
            if (k != 0) {
                kv::kit::CountAllocations counting;
                drawn = page.RenderPage();
            } else {
                drawn = page.RenderPage();
            }
            if (drawn != 1) {
                state.SkipWithError("a band failed");
                return;
            }
            if (k != 0) ++laterBands, laterAllocations += kv::kit::ThreadAllocations() - before;
            walked += page.m_pRecords->Count();
        }
        job.m_words.m_dwRunFlags &= ~(kRunBanded | kRunBandAll);
    }
    if (bands && drawing->drawn == 0) state.SkipWithError("nothing reached the drawing entries");
    job.m_pOutputKind[1].reset();
    state.SetItemsProcessed(static_cast<std::int64_t>(walked));
    state.counters["bytes/s"] = benchmark::Counter(static_cast<double>(state.iterations()) * spooled.recordBytes,
                                                   benchmark::Counter::kIsRate);
    state.counters["pages/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    if (bands && laterBands != 0)
        state.counters["allocs/band"] = static_cast<double>(laterAllocations) / static_cast<double>(laterBands);
}
BENCHMARK(BM_RecordWalk)->Args({0, 0})->Args({1, 0})->Args({0, 1})->ArgNames({"bands", "redefined"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

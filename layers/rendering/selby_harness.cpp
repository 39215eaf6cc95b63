/*
 * Plays a page image through Selby's entry points and gathers what its writer is given. The
 * constructor loads the module and resolves its ordinals; the public print calls all end in Print,
 * which runs one job in a fixed order: InitJob, InitPage, BandOut per band, TerminatePage,
 * DestroyJob. During those calls Collect receives the bytes through a Collector on Print's stack.
 * Finished then checks the results and the framing before records and payload reach the caller.
 */
#include "layers/rendering/selby_harness.h"

#include <algorithm>
#include <memory>

namespace kvrender {

namespace {

// Travels as the writer's user pointer; it borrows the caller's RenderedJob and lives for one
// Print call.
struct Collector {
    RenderedJob* job;
    kv::bandout::PacketDeframer deframer;
    bool framingOk = true;
};

int KV_BANDOUT_CALL Collect(void* user, const std::uint8_t* bytes, std::uint32_t length)
{
    auto* c = static_cast<Collector*>(user);
    c->job->stream.insert(c->job->stream.end(), bytes, bytes + length);
    ++c->job->writerCalls;
    // A framing error is only latched here and the answer stays 1, so the job runs on and Finished
    // reports the error.
    if (!c->deframer.Feed(bytes, length)) c->framingOk = false;
    return 1;
}

// After the page and the job have ended: every call answered 0, and the stream de-frames whole.
bool Finished(Collector& collector, RenderedJob* out, std::string* error)
{
    // InitJob is not tested because Print has already returned when it fails.
    if (out->initPage || out->bandOut || out->terminatePage || out->destroyJob) {
        *error = "InitPage = " + std::to_string(out->initPage) + ", BandOut = " + std::to_string(out->bandOut) +
                 ", TerminatePage = " + std::to_string(out->terminatePage) +
                 ", DestroyJob = " + std::to_string(out->destroyJob);
        return false;
    }
    // AtBoundary also refuses a stream that ends inside a packet.
    if (!collector.framingOk || !collector.deframer.AtBoundary()) {
        *error = "the stream does not de-frame: " + collector.deframer.Error();
        return false;
    }
    out->records = collector.deframer.Records();
    out->payload = collector.deframer.TakePayload();
    return true;
}

std::string ProgramFolder()
{
    char path[MAX_PATH];
    const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string p(path, n);
    // The + 1 keeps the trailing backslash; without any backslash npos + 1 wraps to 0 and the
    // folder is empty.
    return p.substr(0, p.find_last_of('\\') + 1);
}

template <typename F>
F Ordinal(HMODULE m, int ordinal)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(m, MAKEINTRESOURCEA(ordinal))));
}

}  // namespace

SelbyHarness::SelbyHarness(const std::string& folder) : folder_(folder.empty() ? ProgramFolder() : folder)
{
    if (!folder_.empty() && folder_.back() != '\\') folder_ += '\\';
    const char* name = sizeof(void*) == 8 ? "Selby.dll" : "Selby32.dll";
    module_ = LoadLibraryA((folder_ + name).c_str());
    if (!module_) return;
    initJob_ = Ordinal<SelbyInitJobFn>(module_, 10);
    initPage_ = Ordinal<SelbyInitPageFn>(module_, 11);
    bandOut_ = Ordinal<SelbyBandOutFn>(module_, 12);
    terminatePage_ = Ordinal<SelbyTerminatePageFn>(module_, 13);
    destroyJob_ = Ordinal<SelbyDestroyJobFn>(module_, 14);
    // initJob_ doubles as the loaded flag, so one missing entry point makes Loaded() false.
    if (!initPage_ || !bandOut_ || !terminatePage_ || !destroyJob_) initJob_ = nullptr;
}

SelbyHarness::~SelbyHarness()
{
    if (module_) FreeLibrary(module_);
}

bool SelbyHarness::RenderBlocks(const PRTSTRUCT& prt, const HTSTRUCT& page, const OUTMODSTRUCT& blockModules,
                                const PpmImage& image, int bandLines, RenderedJob* out, std::string* error)
{
    return Print(prt, page, blockModules, true, image, bandLines, out, error);
}

bool SelbyHarness::RenderNamedModules(const PRTSTRUCT& prt, const HTSTRUCT& page, const OUTMODSTRUCT& blockModules,
                                      const PpmImage& image, int bandLines, RenderedJob* out, std::string* error)
{
    return Print(prt, page, blockModules, false, image, bandLines, out, error);
}

bool SelbyHarness::Print(const PRTSTRUCT& prt, const HTSTRUCT& page, const OUTMODSTRUCT& blockModules, bool besideSelby,
                         const PpmImage& image, int bandLines, RenderedJob* out, std::string* error)
{
    if (!Loaded()) {
        *error = "Selby is not loaded from " + folder_;
        return false;
    }
    const int width = prt.areaWidth, lines = std::min(image.height, prt.areaHeight);
    if (width <= 0 || lines <= 0 || bandLines <= 0) {
        *error = "the blocks give no print area";
        return false;
    }
    // out must come in fresh: stream, writerCalls and bands are added to, and an old nonzero
    // bandOut would keep the band loop from starting.
    Collector collector{out, {}, true};
    // Pembury, Radwell and Thornbury of this architecture beside Selby.
    const bool x64 = sizeof(void*) == 8;
    const std::string halftone = folder_ + (x64 ? "Pembury.dll" : "Pembury32.dll"),
                      raster = folder_ + (x64 ? "Radwell.dll" : "Radwell32.dll"),
                      tables = folder_ + (x64 ? "Thornbury.dll" : "Thornbury32.dll");
    const char* resources[1] = {tables.c_str()};
    // Works on a copy, so the caller's block stays unchanged; the strings and the collector it
    // points to are locals that outlive DestroyJob.
    OUTMODSTRUCT modules = blockModules;
    if (besideSelby) {
        modules.halftoneModule = halftone.c_str();
        modules.rasterModule = raster.c_str();
        modules.resourceModules = resources;
        modules.resourceCount = 1;
    }
    modules.writer = Collect;
    modules.writerUser = &collector;
    void* job = nullptr;
    out->initJob = initJob_(&job, &prt, &modules);
    if (out->initJob != 0) {
        *error = "InitJob = " + std::to_string(out->initJob);
        return false;
    }
    out->initPage = initPage_(job, &page);
    // Print types 3, 4 and 7 take four bytes per pixel, the others three.
    const int bpp = prt.printType == 7 || prt.printType == 3 || prt.printType == 4 ? 4 : 3;
    const int copied = std::min(image.width, width);
    std::vector<uint8_t> band(static_cast<size_t>(width) * bpp * bandLines);
    // The last band may be shorter: 150 lines in bands of 64 give 64, 64 and 22 rows. The first
    // failing band ends the loop.
    for (int y = 0; y < lines && out->initPage == 0 && out->bandOut == 0; y += bandLines) {
        const int h = std::min(bandLines, lines - y);
        // Clears the previous band, so columns beyond a narrower image print white.
        std::fill(band.begin(), band.end(), uint8_t{255});
        for (int r = 0; r < h; ++r)
            for (int x = 0; x < copied; ++x) {
                const uint8_t* s = image.rgb.data() + (static_cast<size_t>(y + r) * image.width + x) * 3;
                uint8_t* t = band.data() + (static_cast<size_t>(r) * width + x) * bpp;
                t[0] = s[0];
                t[1] = s[1];
                t[2] = s[2];
                if (bpp == 4) t[3] = 0;
            }
        // The white fill also set the fourth byte to 255 beyond the image; it must be 0 there as
        // in the copied pixels.
        if (bpp == 4)
            for (int r = 0; r < h; ++r)
                for (int x = copied; x < width; ++x) band[(static_cast<size_t>(r) * width + x) * 4 + 3] = 0;
        // data counts rows within the band buffer, rect within the page: the third band of that
        // example has data rows 0 to 22 and rect rows 128 to 150.
        SelbyRect data{0, 0, width, h}, rect{0, y, width, y + h};
        SelbyBand d1{width * bpp, band.data()};
        SelbyBandExtra extra{};
        out->bandOut = bandOut_(job, &data, &d1, nullptr, &rect, &extra);
        ++out->bands;
    }
    // Both run even after a failed page or band, and before Finished, since closing the job can
    // still send bytes to the writer.
    out->terminatePage = terminatePage_(job);
    out->destroyJob = destroyJob_(job);
    return Finished(collector, out, error);
}

bool SelbyHarness::Render(const kvtest::Kv470Job& job, const PpmImage& image, int bandLines, RenderedJob* out,
                          std::string* error)
{
    // blocks owns the structures passed on, so it has to live until RenderBlocks returns.
    const std::unique_ptr<kvtest::RealJobBlocks> blocks = kvtest::RealJobBlocks::Make(job, error);
    if (!blocks) return false;
    blocks->FitPage(image.width, image.height);
    return RenderBlocks(*blocks->prt, *blocks->page, *blocks->modules, image, bandLines, out, error);
}

}  // namespace kvrender

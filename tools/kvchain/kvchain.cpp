// kvchain: the whole band-output chain on one page, timed. The job, page and module blocks are
// the ones the driver's job-parameter builder makes of the KV470's settings (its installed data
// set, in memory) for the mode, colour and media asked for. Reads an RGB page (PPM, P6) band by
// band, or makes a photo-like page as it goes, prints it through band output on the paper of the
// blocks and writes the printer's command stream (framed as the writer receives it). It prints
// the time, the device pixels per second, the peak memory of the process and its private memory
// after the last band.
//
//   kvchain [--mode 64|80|112] [--colour 0|3] [--media 1..3] [--bands N] [--out FILE]
//           [--blocks installed|builder] (PAGE.ppm | --photo WxH | --letter)
//   kvchain --make-page FILE (WxH | --letter)      write a photo-like page as PPM
//   kvchain --chart [--measure] [--preview FILE.png] [--scale N] ...   the emulated printer's colour chart
//
// --chart prints the colour chart (layers/printer/colour_chart.h) at the mode's resolution;
// --measure hands the stream to the emulated printer's decoder, renders its preview (4 device
// pixels a preview pixel, as the printer writes the chart's; --scale N another scale, 1 as it
// writes a page's) and reads the chart off it: each patch's
// printed colour and CIEDE2000 against its own, the mean and largest difference and the
// neutrals' a* and b*. --preview writes that preview.
//
// The page is printed from the top left of the blocks' print area, as wide as the area (white
// beyond the image) and as long as the image (at most the area's length). --letter is the whole
// print area of the settings' paper (for --make-page: a Letter page at the mode's resolution,
// 8.5 x 11 inch, 12240 x 7920 at 1440 x 720).
// Natively the chain is band output's core over the linked halftone engine and pass layout;
// the Windows builds load Selby.dll (Selby32.dll) and the modules beside the program.
// In the Windows builds the blocks are by default those of the installed driver: the KV470
// driver installed for a queue of the prefix as the demo installs it (with the suite's module
// list and print-mode definition file), its DEVMODE in the colour and media asked for, and the
// blocks of its exchange-block exports; the mode is then the DEVMODE's (--mode, when given, must
// be it). --blocks builder takes the builder's core blocks, as the native form does.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "driver/gd/bandout/kit/real_job_blocks.h"
#include "driver/gd/bandout/packet_deframer.h"
#include "layers/printer/colour_chart.h"
#include "layers/printer/job_decoder.h"
#include "layers/rendering/ppm_image.h"

#ifdef _WIN32
#include <windows.h>
#include <psapi.h>

#include "driver/gd/bandout/selby.h"
#include "tools/demo/demo_steps.h"
#else
#include <sys/resource.h>

#include "driver/gd/bandout/band_job.h"
#include "driver/gd/bandout/kit/test_platform.h"
#endif

namespace {

struct Options {
    int mode = 112, colour = 3, media = 1, bands = 64;   // the driver's band: job control renders 64 lines a band
    int scale = 4;   // device pixels a preview pixel (--measure)
    bool modeGiven = false;
#ifdef _WIN32
    bool installed = true;
#else
    bool installed = false;
#endif
    std::string input, out, makePage, preview;
    int photoW = 0, photoH = 0;
    bool letter = false, chart = false, measure = false;
};

[[noreturn]] void Usage(const std::string& why)
{
    std::fprintf(stderr, "kvchain: %s\n"
                         "usage: kvchain [--mode 64|80|112] [--colour 0|3] [--media 1..3] [--bands N] [--out FILE]\n"
                         "               [--blocks installed|builder] (PAGE.ppm | --photo WxH | --letter)\n"
                         "       kvchain --make-page FILE (WxH | --letter) [--mode M]\n"
                         "       kvchain --chart [--measure] [--preview FILE.png] [--scale N] [--mode ...] [--media ...]\n",
                 why.c_str());
    std::exit(2);
}

bool ParseSize(const std::string& text, int* w, int* h)
{
    return std::sscanf(text.c_str(), "%dx%d", w, h) == 2 && *w > 0 && *h > 0 && *w <= 65535 && *h <= 65535;
}

void Resolution(int mode, int* x, int* y)
{
    *x = mode == 112 ? 1440 : 720;
    *y = mode == 64 ? 360 : 720;
}

// Rows of the page: from a PPM file read row by row, or made as they are asked for.
class PageSource {
public:
    virtual ~PageSource() = default;
    virtual bool Row(std::uint8_t* rgb) = 0;
    int width = 0, height = 0;
};

class PhotoSource : public PageSource {
public:
    PhotoSource(int w, int h) { width = w, height = h; }
    bool Row(std::uint8_t* rgb) override
    {
        if (y_ >= height) return false;
        kvrender::MakePhotoRow(width, height, y_++, rgb);
        return true;
    }

private:
    int y_ = 0;
};

class ChartSource : public PageSource {
public:
    explicit ChartSource(const kv470emu::ChartLayout& layout) : layout_(layout)
    {
        width = layout.width, height = layout.height;
    }
    bool Row(std::uint8_t* rgb) override
    {
        if (y_ >= height) return false;
        kv470emu::ChartRow(layout_, y_++, rgb);
        return true;
    }

private:
    kv470emu::ChartLayout layout_;
    int y_ = 0;
};

class PpmSource : public PageSource {
public:
    explicit PpmSource(const std::string& path) : file_(std::fopen(path.c_str(), "rb")) {}
    ~PpmSource() override
    {
        if (file_) std::fclose(file_);
    }
    bool Open(std::string* error)
    {
        if (!file_) return *error = "cannot open the page", false;
        int fields[3] = {}, n = 0;
        char magic[3] = {};
        if (std::fread(magic, 1, 2, file_) != 2 || std::strcmp(magic, "P6") != 0) return *error = "not a P6 image", false;
        while (n < 3) {
            int c = std::fgetc(file_);
            if (c == '#') {
                while (c != '\n' && c != EOF) c = std::fgetc(file_);
                continue;
            }
            if (c == EOF) return *error = "the header runs short", false;
            if (c >= '0' && c <= '9') {
                long v = c - '0';
                while ((c = std::fgetc(file_)) >= '0' && c <= '9' && v < 1000000) v = v * 10 + (c - '0');
                fields[n++] = static_cast<int>(v);
                if (n == 3 && c == EOF) return *error = "the header runs short", false;
            } else if (c != ' ' && c != '\t' && c != '\n' && c != '\r') {
                return *error = "a bad header", false;
            }
        }
        if (fields[0] <= 0 || fields[1] <= 0 || fields[0] > 65535 || fields[1] > 65535 || fields[2] != 255)
            return *error = "only 8-bit images up to 65535 x 65535", false;
        width = fields[0];
        height = fields[1];
        return true;
    }
    bool Row(std::uint8_t* rgb) override
    {
        return std::fread(rgb, 3, static_cast<std::size_t>(width), file_) == static_cast<std::size_t>(width);
    }

private:
    std::FILE* file_;
};

struct Sink {
    std::FILE* file = nullptr;
    std::uint64_t bytes = 0, hash = 14695981039346656037ull;
    bool failed = false;
    std::vector<std::uint8_t>* keep = nullptr;   // the whole stream, for the printer's decoder
};

// Where the chain's time goes: the halftone engine's band entry (colour conversion and
// screening), the pass layout's line entry (pass layout, its raster commands and their packets,
// the writer's time taken out) and the writer (the file, when one is written). Band output's own
// work is the rest. Natively the engine's and the pass layout's entries are timed through the
// test platform's module table; the Windows form loads them inside Selby and times the writer
// alone.
struct StageClock {
    double halftone = 0, layout = 0, writer = 0;
    double checksum = 0;   // the stream's checksum in the writer, not counted
    bool split = false;   // the engine's and the pass layout's entries are timed
};
StageClock g_stages;

double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The checksum is kvchain's own check of the stream (the tests compare it across the builds),
// no work of the printer writer a user waits for: its time is kept apart, like the page's
// reading, and not counted in the chain's.
int KV_BANDOUT_CALL Write(void* user, const std::uint8_t* data, std::uint32_t length)
{
    const auto start = std::chrono::steady_clock::now();
    Sink* s = static_cast<Sink*>(user);
    s->bytes += length;
    std::uint64_t hash = s->hash;
    for (std::uint32_t i = 0; i < length; ++i) hash = (hash ^ data[i]) * 1099511628211ull;
    s->hash = hash;
    const auto hashed = std::chrono::steady_clock::now();
    g_stages.checksum += std::chrono::duration<double>(hashed - start).count();
    struct Timed {
        std::chrono::steady_clock::time_point start;
        ~Timed() { g_stages.writer += Since(start); }
    } timed{hashed};
    if (s->file && std::fwrite(data, 1, length, s->file) != length) s->failed = true;
    if (s->keep) s->keep->insert(s->keep->end(), data, data + length);
    return s->failed ? 0 : 1;   // 1: taken
}

double PeakMiB()
{
#ifdef _WIN32
    PROCESS_MEMORY_COUNTERS c{};
    c.cb = sizeof c;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c)) return -1;
    return static_cast<double>(c.PeakWorkingSetSize) / (1024.0 * 1024.0);
#else
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_maxrss) / 1024.0;
#endif
}

// The process's private memory now: what it wrote of its own (heap, buffers, the images' written
// pages), without the pages of the program's and the system's files it maps. The peak above is
// the working set's and counts those too: under Wine the Linux process's, with Wine's own
// libraries and the Linux libraries under them (some 6 MiB of kvchain.exe's). Taken after the
// page's last band, when every buffer of the chain is held (none is made or freed per band).
double PrivateMiB()
{
#ifdef _WIN32
    // The commit charge (PagefileUsage): Wine 8 leaves PrivateUsage 0 and gives here the Linux
    // process's anonymous resident pages and its swap.
    PROCESS_MEMORY_COUNTERS c{};
    c.cb = sizeof c;
    if (!GetProcessMemoryInfo(GetCurrentProcess(), &c, sizeof c)) return -1;
    return static_cast<double>(c.PagefileUsage) / (1024.0 * 1024.0);
#else
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return -1;
    char line[256];
    double kib = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "RssAnon:", 8) == 0) kib = std::atof(line + 8);
    std::fclose(f);
    return kib < 0 ? -1 : kib / 1024.0;
#endif
}

// The five entry points, over Selby.dll or over the core.
struct Chain {
#ifdef _WIN32
    HMODULE module = nullptr;
    SelbyInitJobFn initJob = nullptr;
    SelbyInitPageFn initPage = nullptr;
    SelbyBandOutFn bandOut = nullptr;
    SelbyTerminatePageFn terminatePage = nullptr;
    SelbyDestroyJobFn destroyJob = nullptr;
    std::string folder;
    bool Load(std::string* error)
    {
        char path[MAX_PATH];
        const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
        folder.assign(path, n);
        folder.erase(folder.find_last_of("\\/") + 1);
        const bool x64 = sizeof(void*) == 8;
        module = LoadLibraryA((folder + (x64 ? "Selby.dll" : "Selby32.dll")).c_str());
        if (!module) return *error = "Selby cannot be loaded from " + folder, false;
        initJob = reinterpret_cast<SelbyInitJobFn>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(10))));
        initPage = reinterpret_cast<SelbyInitPageFn>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(11))));
        bandOut = reinterpret_cast<SelbyBandOutFn>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(12))));
        terminatePage =
            reinterpret_cast<SelbyTerminatePageFn>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(13))));
        destroyJob = reinterpret_cast<SelbyDestroyJobFn>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(14))));
        if (!initJob || !initPage || !bandOut || !terminatePage || !destroyJob) return *error = "Selby lacks an entry", false;
        return true;
    }
    // The builder names the modules in the driver's folder: here, the ones beside the program.
    std::string halftone, raster, resource;
    const char* resources[1] = {};
    void Name(OUTMODSTRUCT* m)
    {
        const bool x64 = sizeof(void*) == 8;
        halftone = folder + (x64 ? "Pembury.dll" : "Pembury32.dll");
        raster = folder + (x64 ? "Radwell.dll" : "Radwell32.dll");
        resource = folder + (x64 ? "Thornbury.dll" : "Thornbury32.dll");
        resources[0] = resource.c_str();
        m->halftoneModule = halftone.c_str();
        m->rasterModule = raster.c_str();
        m->resourceModules = resources;
        m->resourceCount = 1;
    }
    void* job = nullptr;
    int InitJob(const PRTSTRUCT* p, const OUTMODSTRUCT* m) { return initJob(&job, p, m); }
    int InitPage(const HTSTRUCT* h) { return initPage(job, h); }
    int BandOut(int y, int w, int h, std::uint8_t* pixels)
    {
        SelbyRect data{0, 0, w, h}, rect{0, y, w, y + h};
        SelbyBand band{w * 4, pixels};
        SelbyBandExtra extra{};
        return bandOut(job, &data, &band, nullptr, &rect, &extra);
    }
    int TerminatePage() { return terminatePage(job); }
    int DestroyJob() { return destroyJob(job); }
#else
    kvtest::TestPlatform platform;
    kv::bandout::CBandJob* job = nullptr;
    bool Load(std::string* error)
    {
        platform.AddKv470Modules();
        // The engine's band entry and the pass layout's line entry through timing shims.
        auto& halftone = platform.modules["Pembury.dll"].ordinals;
        auto& layout = platform.modules["Radwell.dll"].ordinals;
        if (!halftone.count(3) || !layout.count(505)) return *error = "the linked modules lack an entry", false;
        s_halftone = reinterpret_cast<HalftoneFn>(halftone[3]);
        s_draw = reinterpret_cast<decltype(&IRAC_DrawData)>(layout[505]);
        halftone[3] = reinterpret_cast<void*>(&TimedHalftone);
        layout[505] = reinterpret_cast<void*>(&TimedDraw);
        g_stages.split = true;
        return true;
    }
    static inline HalftoneFn s_halftone = nullptr;
    static inline decltype(&IRAC_DrawData) s_draw = nullptr;
    static std::int32_t ZAMH_CALL TimedHalftone(ZamhEngine* engine, const std::uint8_t* const* input,
                                                std::uint8_t* const* output, std::int64_t stride, std::int32_t start,
                                                std::int32_t count, std::int32_t column, std::int32_t kind,
                                                std::int32_t line, std::int32_t unused, std::int64_t unused2)
    {
        const auto t = std::chrono::steady_clock::now();
        const std::int32_t rc = s_halftone(engine, input, output, stride, start, count, column, kind, line, unused, unused2);
        g_stages.halftone += Since(t);
        return rc;
    }
    static int TimedDraw(IracJob* job, const IracBand* band)
    {
        const double writer = g_stages.writer + g_stages.checksum;
        const auto t = std::chrono::steady_clock::now();
        const int rc = s_draw(job, band);
        g_stages.layout += Since(t) - (g_stages.writer + g_stages.checksum - writer);
        return rc;
    }
    void Name(OUTMODSTRUCT*) {}   // the test platform serves the modules the builder names
    int InitJob(const PRTSTRUCT* p, const OUTMODSTRUCT* m) { return kv::bandout::BandInitJob(platform, &job, p, m); }
    int InitPage(const HTSTRUCT* h) { return kv::bandout::BandInitPage(job, h); }
    int BandOut(int y, int w, int h, std::uint8_t* pixels)
    {
        kv::bandout::BandRect data{0, 0, w, h}, rect{0, y, w, y + h};
        kv::bandout::BandData band{w * 4, pixels};
        kv::bandout::BandExtra extra{};
        return kv::bandout::BandBandOut(job, &data, &band, nullptr, &rect, &extra);
    }
    int TerminatePage() { return kv::bandout::BandTerminatePage(job); }
    int DestroyJob() { return kv::bandout::BandDestroyJob(job); }
#endif
};

// The job's three blocks: the builder's core over the data set in memory, or (Windows) the
// installed driver's.
struct JobBlocks {
    const PRTSTRUCT* prt = nullptr;
    const HTSTRUCT* page = nullptr;
    const OUTMODSTRUCT* modules = nullptr;
    int mode = 0;
    std::string origin;
    std::unique_ptr<kvtest::RealJobBlocks> core;
#ifdef _WIN32
    std::unique_ptr<kvdemo::Kv470Driver> driver;
    std::unique_ptr<kvdemo::DriverJobBlocks> installed;
#endif

    bool Make(const Options& o, std::string* error)
    {
        if (!o.installed) {
            core = kvtest::RealJobBlocks::Make(kvtest::Kv470Job{o.mode, o.media, o.colour}, error);
            if (!core) return false;
            prt = core->prt;
            page = core->page;
            modules = core->modules;
            mode = o.mode;
            origin = "the job-parameter builder";
            return true;
        }
#ifdef _WIN32
        if (!kvdemo::InstallSuiteFiles([](const std::string&) {}, error)) return false;
        const std::wstring queue = L"KV470 kvchain " + std::to_wstring(GetCurrentProcessId());
        driver = std::make_unique<kvdemo::Kv470Driver>(queue, queue + L" Driver");
        if (!driver->Ok()) return *error = driver->Error(), false;
        installed = std::make_unique<kvdemo::DriverJobBlocks>();
        // Band output's media 1..3 are the driver's 700..702 (the data set's print-mode file).
        if (!installed->Make(*driver, queue, o.colour == 0 ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR, error,
                             static_cast<unsigned long>(699 + o.media)))
            return false;
        prt = installed->Printer();
        page = installed->Page();
        modules = installed->Modules();
        if (prt->mediaType != o.media)
            return *error = "the installed driver's block names media " + std::to_string(prt->mediaType), false;
        mode = prt->printResolutionX == 1440 ? 112 : prt->printResolutionY == 720 ? 80 : 64;
        if (o.modeGiven && mode != o.mode)
            return *error = "the installed driver's DEVMODE prints in mode " + std::to_string(mode) + ", not " +
                            std::to_string(o.mode),
                   false;
        origin = "the installed driver " + kvdemo::Narrow(installed->Module());
        return true;
#else
        return *error = "the installed driver's blocks need the Windows form", false;
#endif
    }
};

int MakePage(const Options& o)
{
    int w = o.photoW, h = o.photoH;
    if (o.letter) {
        Resolution(o.mode, &w, &h);
        w = w * 17 / 2;
        h *= 11;
    }
    if (w <= 0) Usage("--make-page needs WxH or --letter");
    std::FILE* f = std::fopen(o.makePage.c_str(), "wb");
    if (!f) return std::fprintf(stderr, "kvchain: cannot write %s\n", o.makePage.c_str()), 1;
    std::fprintf(f, "P6\n%d %d\n255\n", w, h);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * 3);
    bool ok = true;
    for (int y = 0; y < h && ok; ++y) {
        kvrender::MakePhotoRow(w, h, y, row.data());
        ok = std::fwrite(row.data(), 1, row.size(), f) == row.size();
    }
    ok = std::fclose(f) == 0 && ok;
    if (!ok) return std::fprintf(stderr, "kvchain: cannot write %s\n", o.makePage.c_str()), 1;
    std::printf("%s: %d x %d photo page\n", o.makePage.c_str(), w, h);
    return 0;
}

// The stream as the emulated printer decodes it, its page's preview and the chart read off it.
int MeasureChart(const std::vector<std::uint8_t>& stream, const kv470emu::ChartLayout& layout, const Options& o)
{
    const int scale = o.scale;
    std::vector<std::uint8_t> payload;
    std::vector<kv::bandout::ControlRecord> records;
    std::string error;
    if (!kv::bandout::Deframe(stream, &payload, &records, &error))
        return std::fprintf(stderr, "kvchain: the stream's framing: %s\n", error.c_str()), 1;
    kv470emu::PreviewImage preview;
    int pages = 0;
    kv470emu::JobDecoder decoder(kv470emu::Kv470HeadFacts, [&](kv470emu::DecodedPage& page) {
        if (!page.raster || pages++) return;
        preview = kv470emu::RenderPreview(page.raster->planes, scale);
    });
    if (!decoder.Feed(payload.data(), payload.size()) || !decoder.Finish())
        return std::fprintf(stderr, "kvchain: the printer cannot decode the job: %s\n", decoder.Error().c_str()), 1;
    if (pages != 1) return std::fprintf(stderr, "kvchain: the printer decoded %d pages, not one\n", pages), 1;
    if (!o.preview.empty() && !kv470emu::WritePng(o.preview, preview))
        return std::fprintf(stderr, "kvchain: cannot write %s\n", o.preview.c_str()), 1;
    const kv470emu::ChartReading reading = kv470emu::ReadChart(preview, layout, scale);
    std::fputs(kv470emu::FormatChartFigures(reading).c_str(), stdout);
    return reading.ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) Usage(a + " needs a value");
            return argv[++i];
        };
        if (a == "--mode") o.mode = std::atoi(value().c_str()), o.modeGiven = true;
        else if (a == "--blocks") {
            const std::string kind = value();
            if (kind != "installed" && kind != "builder") Usage("--blocks is installed or builder");
#ifndef _WIN32
            if (kind == "installed") Usage("the installed driver's blocks need the Windows form");
#endif
            o.installed = kind == "installed";
        }
        else if (a == "--colour") o.colour = std::atoi(value().c_str());
        else if (a == "--media") o.media = std::atoi(value().c_str());
        else if (a == "--bands") o.bands = std::atoi(value().c_str());
        else if (a == "--out") o.out = value();
        else if (a == "--make-page") o.makePage = value();
        else if (a == "--letter") o.letter = true;
        else if (a == "--chart") o.chart = true;
        else if (a == "--measure") o.measure = true;
        else if (a == "--preview") o.preview = value();
        else if (a == "--scale") o.scale = std::atoi(value().c_str());
        else if (a == "--photo") {
            if (!ParseSize(value(), &o.photoW, &o.photoH)) Usage("--photo needs WxH");
        } else if (!o.makePage.empty() && ParseSize(a, &o.photoW, &o.photoH)) {
        } else if (a.size() > 1 && a[0] == '-') Usage("unknown option " + a);
        else o.input = a;
    }
    if (o.mode != 64 && o.mode != 80 && o.mode != 112) Usage("--mode is 64, 80 or 112");
    if (o.colour != 0 && o.colour != 3) Usage("--colour is 0 (black) or 3 (colour)");
    if (o.media < 1 || o.media > 3) Usage("--media is 1, 2 or 3");
    if (o.bands < 1 || o.bands > 4096) Usage("--bands is 1 to 4096 lines");
    if (!o.makePage.empty()) return MakePage(o);
    if ((o.measure || !o.preview.empty()) && !o.chart) Usage("--measure and --preview read the chart (--chart)");
    if (o.scale < 1 || o.scale > 16) Usage("--scale is 1 to 16 device pixels a preview pixel");

    Sink sink;
    std::string error;
    JobBlocks blocks;
    if (!blocks.Make(o, &error)) return std::fprintf(stderr, "kvchain: no blocks: %s\n", error.c_str()), 1;
    const int areaWidth = blocks.prt->areaWidth, areaLength = blocks.prt->areaHeight;
    if (areaWidth <= 0 || areaLength <= 0) return std::fprintf(stderr, "kvchain: the blocks give no print area\n"), 1;

    std::unique_ptr<PageSource> source;
    int resX = 0, resY = 0;
    Resolution(blocks.mode, &resX, &resY);
    const kv470emu::ChartLayout chartLayout = kv470emu::MakeChartLayout(resX, resY);
    std::vector<std::uint8_t> stream;
    if (o.chart) {
        source = std::make_unique<ChartSource>(chartLayout);
        if (o.measure || !o.preview.empty()) sink.keep = &stream;
    } else if (!o.input.empty()) {
        auto ppm = std::make_unique<PpmSource>(o.input);
        if (!ppm->Open(&error)) return std::fprintf(stderr, "kvchain: %s: %s\n", o.input.c_str(), error.c_str()), 1;
        source = std::move(ppm);
    } else if (o.letter) {
        source = std::make_unique<PhotoSource>(areaWidth, areaLength);
    } else if (o.photoW > 0) {
        source = std::make_unique<PhotoSource>(o.photoW, o.photoH);
    } else {
        Usage("no page");
    }

    Chain chain;
    if (!chain.Load(&error)) return std::fprintf(stderr, "kvchain: %s\n", error.c_str()), 1;
    OUTMODSTRUCT modules = *blocks.modules;
    chain.Name(&modules);
    modules.writer = Write;
    modules.writerUser = &sink;
    if (!o.out.empty() && !(sink.file = std::fopen(o.out.c_str(), "wb")))
        return std::fprintf(stderr, "kvchain: cannot write %s\n", o.out.c_str()), 1;

    // The image from the top left of the area; white beyond it.
    const int w = areaWidth, lines = std::min(source->height, areaLength), copied = std::min(source->width, areaWidth);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(source->width) * 3);
    std::vector<std::uint8_t> band(static_cast<std::size_t>(w) * 4 * o.bands);
    const auto start = std::chrono::steady_clock::now();
    int rc = chain.InitJob(blocks.prt, &modules);
    if (rc == 0) rc = chain.InitPage(blocks.page);
    double readSeconds = 0;
    for (int y = 0; rc == 0 && y < lines; y += o.bands) {
        const int h = std::min(o.bands, lines - y);
        const auto readStart = std::chrono::steady_clock::now();
        for (int r = 0; r < h; ++r) {
            if (!source->Row(row.data())) {
                std::fprintf(stderr, "kvchain: the page runs short at line %d\n", y + r);
                rc = 1;
                break;
            }
            std::uint8_t* t = band.data() + static_cast<std::size_t>(r) * w * 4;
            std::fill(t + static_cast<std::size_t>(copied) * 4, t + static_cast<std::size_t>(w) * 4, std::uint8_t{255});
            for (int x = 0; x < copied; ++x) {
                t[4 * x] = row[3 * x];
                t[4 * x + 1] = row[3 * x + 1];
                t[4 * x + 2] = row[3 * x + 2];
                t[4 * x + 3] = 0;
            }
        }
        readSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - readStart).count();
        if (rc == 0) rc = chain.BandOut(y, w, h, band.data());
    }
    // The reading of the private memory is kvchain's, as the checksum is: not counted.
    const auto privateStart = std::chrono::steady_clock::now();
    const double privateMiB = PrivateMiB();
    const double privateSeconds = Since(privateStart);
    const int end = chain.TerminatePage();
    const int destroy = chain.DestroyJob();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() - readSeconds - privateSeconds -
        g_stages.checksum;
    if (sink.file && std::fclose(sink.file) != 0) sink.failed = true;
    if (rc != 0 || end != 0 || destroy != 0 || sink.failed) {
        std::fprintf(stderr, "kvchain: the chain failed (band %d, page end %d, job end %d%s)\n", rc, end, destroy,
                     sink.failed ? ", the output could not be written" : "");
        return 1;
    }
    const double px = static_cast<double>(w) * lines;
    std::printf("mode %d, colour mode %d, media %d (blocks of %s: %d x %d dpi, area %d x %d): "
                "%d x %d = %.1f M device px\n",
                blocks.mode, o.colour, o.media, blocks.origin.c_str(), blocks.prt->printResolutionX,
                blocks.prt->printResolutionY, areaWidth, areaLength, w, lines, px / 1e6);
    std::printf("time %.3f s (page reading %.3f s and the stream's checksum %.3f s not counted), %.1f M device px/s, "
                "peak memory %.1f MiB, private memory at the last band %.1f MiB\n",
                seconds, readSeconds, g_stages.checksum, px / seconds / 1e6, PeakMiB(), privateMiB);
    // The stages (the writer's time is in the chain's time: it stands for the printer writer).
    const double others = seconds - g_stages.halftone - g_stages.layout - g_stages.writer;
    if (g_stages.split)
        std::printf("stages: band output %.3f s, halftoning %.3f s, pass layout and packets %.3f s, writer %.3f s\n",
                    others, g_stages.halftone, g_stages.layout, g_stages.writer);
    else
        std::printf("stages: band output, halftoning, pass layout and packets %.3f s, writer %.3f s\n", others,
                    g_stages.writer);
    std::printf("command stream %llu bytes, FNV-1a %016llx\n", static_cast<unsigned long long>(sink.bytes),
                static_cast<unsigned long long>(sink.hash));
    if (sink.keep) return MeasureChart(stream, chartLayout, o);
    return 0;
}

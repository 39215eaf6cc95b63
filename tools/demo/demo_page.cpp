/*
 * Turns an image or a computed gradient into the printer's raster commands and checks what the
 * printer received against the original dots. Pembury halftones the pixels into two-bit dot
 * planes, Thornbury supplies tables and print-mode records as resources, and Radwell lays the
 * planes out as passes, which come back through an output callback. Load must succeed before
 * Print, because Print works through the module handles it sets. Print must fill the PageJob
 * before FeedPrinter, since the final comparison needs its dots, mode facts and stream together.
 */
#include "tools/demo/demo_steps.h"

#include "driver/gd/halftone/pembury.h"
#include "driver/gd/raster/irac.h"
#include "driver/gd/raster/mode_record.h"
#include "driver/gd/raster/stream/raster_stream_decoder.h"
#include "layers/printer/emu_state.h"

#include <cstdlib>
#include <cstring>
#include <fstream>

namespace kvdemo {

namespace {

// ---- Callbacks of the pass layout ------------------------------------------------------------

struct OutputSink {
    Bytes bytes;
    int calls = 0;
};

// malloc(0) may return null, which would look like a lack of memory, so at least one byte is
// requested.
void* Allocate(uint32_t n) { return std::malloc(n ? n : 1); }
// A size of 0 is raised to 1 here as well, because realloc with size 0 may free the block.
void* Reallocate(void* p, uint32_t n) { return std::realloc(p, n ? n : 1); }
int Free(void* p)
{
    std::free(p);
    return 1;
}
void* Copy(void* d, const void* s, int n) { return std::memcpy(d, s, static_cast<size_t>(n)); }
// Source and destination may overlap here, which Copy does not allow.
void* Move(void* d, const void* s, uint32_t n) { return std::memmove(d, s, n); }
void* Fill(void* d, int v, uint32_t n) { return std::memset(d, v, n); }
// Counts the zero bytes at the front and gives n when all are zero. For 00 00 5A 00 the result is
// 2, and Trailing, counting from the end, gives 1.
int Leading(const uint8_t* p, int n)
{
    int i = 0;
    while (i < n && !p[i]) ++i;
    return i;
}
int Trailing(const uint8_t* p, int n)
{
    int i = 0;
    while (i < n && !p[n - 1 - i]) ++i;
    return i;
}
// Appends a copy, so the bytes outlive the caller's buffer. A call with no bytes adds nothing but
// is still counted.
int Output(void* user, const uint8_t* b, int n, int)
{
    auto* sink = static_cast<OutputSink*>(user);
    if (n > 0) sink->bytes.insert(sink->bytes.end(), b, b + n);
    ++sink->calls;
    return 1;
}
// The print-mode records are resources of type 4000 of the resource module (the user value).
HRSRC FindMode(void* user, int id)
{
    return user ? FindResourceW(static_cast<HMODULE>(user), MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(4000)) : nullptr;
}
// The pointer leads into the loaded module's own memory and stays valid until the module is
// unloaded. Nothing is allocated, which is why FreeMode has nothing to do.
const uint8_t* LoadMode(void* user, int id)
{
    HRSRC r = FindMode(user, id);
    HGLOBAL g = r ? LoadResource(static_cast<HMODULE>(user), r) : nullptr;
    return g ? static_cast<const uint8_t*>(LockResource(g)) : nullptr;
}
int ModeSize(void* user, int id)
{
    HRSRC r = FindMode(user, id);
    // A missing record gives -1, which keeps it apart from a record of size 0.
    return r ? static_cast<int>(SizeofResource(static_cast<HMODULE>(user), r)) : -1;
}
void FreeMode(void*, const uint8_t*) {}

IracCallbacks Callbacks(OutputSink* sink, HMODULE resources)
{
    // The fields are filled by position, so the order must match the structure. Only the address
    // of the sink is stored: it has to outlive the job that writes to it.
    return IracCallbacks{Allocate, Reallocate, Free, Copy, Move, Fill, Leading, Trailing, Output, sink,
                         LoadMode, resources, FreeMode, nullptr, ModeSize};
}

// Gives null when the module has no such ordinal. Callers fetch everything they need and check it
// before the first call.
template <typename F>
F Ordinal(HMODULE module, int ordinal)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, MAKEINTRESOURCEA(ordinal))));
}

}  // namespace

PagePrinter::~PagePrinter() = default;

bool PagePrinter::Load(std::string* error)
{
    const bool x64 = sizeof(void*) == 8;
    const wchar_t* pembury = x64 ? L"Pembury.dll" : L"Pembury32.dll";
    const wchar_t* thornbury = x64 ? L"Thornbury.dll" : L"Thornbury32.dll";
    const wchar_t* radwell = x64 ? L"Radwell.dll" : L"Radwell32.dll";
    m_pembury.reset(LoadLibraryW(pembury));
    // Mapped as data only: its resources can be found and read, but none of its code runs.
    m_thornbury.reset(LoadLibraryExW(thornbury, nullptr, LOAD_LIBRARY_AS_DATAFILE));
    m_radwell.reset(LoadLibraryW(radwell));
    if (!m_pembury || !m_thornbury || !m_radwell) {
        *error = "cannot load " + Narrow(!m_pembury ? pembury : !m_thornbury ? thornbury : radwell) + " (error " +
                 std::to_string(GetLastError()) + ")";
        return false;
    }
    return true;
}

// Four bytes a pixel, the last one 0. Width and lines must both be at least 2, because the code
// divides by each less one; Print's size check ensures it. On an 8 x 2 page the bottom right pixel
// has r 255, g 255, b 0 and shade 95, which gives 95, 0, 0.
Bytes PagePrinter::MakeGradient(int width, int lines)
{
    Bytes rgb(static_cast<size_t>(width) * lines * 4, 0);
    for (int y = 0; y < lines; ++y)
        for (int x = 0; x < width; ++x) {
            uint8_t* p = rgb.data() + (static_cast<size_t>(y) * width + x) * 4;
            // Hue across the width, from light at the top to dark at the bottom.
            const int r = 255 * x / (width - 1);
            const int b = 255 - r;
            const int g = 255 * y / (lines - 1);
            const int shade = 255 - 160 * y / (lines - 1);
            p[0] = static_cast<uint8_t>(r * shade / 255);
            p[1] = static_cast<uint8_t>((255 - g) * shade / 255);
            p[2] = static_cast<uint8_t>(b * shade / 255);
            p[3] = 0;
        }
    return rgb;
}

bool PagePrinter::Print(const PageSettings& s, PageJob& job, const Say& say, std::string* error)
{
    // A byte holds four dots of two bits, so this width gives whole bytes for each plane line.
    // Lines go through the halftoning and the pass layout in pairs, so an odd last line would have
    // no partner.
    if (s.width <= 0 || s.width % 8 != 0 || s.lines < 2 || s.lines % 2 != 0) {
        *error = "the page must be a multiple of 8 dots wide and an even number of lines long";
        return false;
    }
    // Halftone indexes the image by width and line without further checks, so a wrong size has to
    // stop here.
    if (s.source && s.source->size() != static_cast<size_t>(s.width) * s.lines * 4) {
        *error = "the page image does not have the page's size";
        return false;
    }
    if (!Halftone(s, job.page, say, error)) return false;
    // Counts the dots whose two bits are not 0. The byte 0xC1 holds the dots 1, 0, 0 and 3 and
    // adds 2.
    for (uint8_t b : job.page.dots)
        for (int k = 0; k < 4; ++k) job.halftonedDots += ((b >> (2 * k)) & 3) != 0;
    if (!ReadMode(s, job.mode, error)) return false;
    return LayPasses(s, job, say, error);
}

bool PagePrinter::Halftone(const PageSettings& s, DotPage& page, const Say& say, std::string* error)
{
    auto init = Ordinal<ZamhInitFn>(m_pembury.get(), 1);
    auto end = Ordinal<ZamhEndFn>(m_pembury.get(), 2);
    auto halftone = Ordinal<HalftoneFn>(m_pembury.get(), 3);
    auto pageEnd = Ordinal<HalftonePageEndFn>(m_pembury.get(), 4);
    auto order = Ordinal<HalftoneOutColorOrderFn>(m_pembury.get(), 6);
    auto count = Ordinal<HalftoneOutColorNumFn>(m_pembury.get(), 7);
    if (!init || !end || !halftone || !pageEnd || !order || !count) {
        *error = "Pembury lacks one of its exports (ordinals 1, 2, 3, 4, 6, 7)";
        return false;
    }
    // The parameter block refers to these locals by address. They stay in scope until the function
    // returns, which is after the engine has been ended.
    ZamhPlaneDescriptor plane{};
    plane.media = s.media;
    plane.document_type = s.document;
    const std::uint32_t gray[9] = {0, 0, 220, 0, 0, 0, 0, 0, 0};
    plane.gray_block = gray;
    ZamhInkRecord ink{};
    ink.input_kind = s.method;
    ink.ink_set = s.inkSet;
    ink.horizontal = s.horizontal;
    ink.vertical = s.vertical;
    ink.bit_form = 2;
    ink.width = static_cast<std::uint32_t>(s.width);
    ZamhInitParam param{};
    param.mode = 0;
    param.plane = &plane;
    param.ink = &ink;
    param.tables = m_thornbury.get();

    const int planes = count(static_cast<std::int32_t>(s.inkSet));
    std::uint8_t codes[16] = {};
    // The number of codes must equal the plane count, because the loops below read one entry of
    // `codes` for each plane.
    const int ordered = order(codes, 16, 1, &param);
    if (planes <= 0 || ordered != planes) {
        *error = "the engine gives no plane order for ink set " + std::to_string(s.inkSet) + " (" +
                 std::to_string(ordered) + ")";
        return false;
    }
    ZamhEngine* engine = nullptr;
    const std::int32_t rc = init(&engine, 1, &param);
    if (rc != 0 || !engine) {
        *error = "ZamhInit failed with " + std::to_string(rc);
        return false;
    }
    std::string order_text;
    for (int i = 0; i < planes; ++i) order_text += (i ? " " : "") + std::to_string(codes[i]);
    say("Pembury: ZamhInit = 0 (tables from Thornbury; " + std::to_string(s.horizontal) + " x " +
        std::to_string(s.vertical) + " dpi, media " + std::to_string(s.media) + ", ink set " +
        std::to_string(s.inkSet) + ", two bits per dot); output planes " + order_text);

    const Bytes rgb = s.source ? *s.source : MakeGradient(s.width, s.lines);
    // At 64 dots a plane line takes 16 bytes, and with four planes a whole line takes 64. The
    // planes of a line lie one after another in `all`.
    const size_t lineBytes = static_cast<size_t>(s.width) / 4;
    const size_t lineSize = lineBytes * static_cast<size_t>(planes);
    Bytes all(lineSize * s.lines, 0);
    std::int32_t status = 0;
    // Hands over two lines a turn and stops at the first non-zero status. The line y + 1 exists
    // because Print accepts only an even number of lines.
    for (int y = 0; y < s.lines && status == 0; y += 2) {
        const std::uint8_t* in[2] = {rgb.data() + static_cast<size_t>(y) * s.width * 4,
                                     rgb.data() + static_cast<size_t>(y + 1) * s.width * 4};
        std::uint8_t* out[2] = {all.data() + lineSize * y, all.data() + lineSize * (y + 1)};
        status = halftone(engine, in, out, static_cast<std::int64_t>(lineBytes), 0, s.width, 0, 2, y, 0, 0);
    }
    // Both calls are made even after a failed Halftone, so that the engine is given back before
    // the error return. A Halftone failure is the one reported if the page end fails too.
    const std::int32_t ended = pageEnd(engine);
    end(engine);
    if (status != 0 || ended != 0) {
        *error = "Halftone failed with " + std::to_string(status != 0 ? status : ended);
        return false;
    }
    // Every plane of the engine has its nozzle row: the plane codes are the keys of the print
    // mode's colour list.
    std::vector<int> used;
    for (int i = 0; i < planes; ++i) {
        used.push_back(i);
        page.planeCodes.push_back(codes[i]);
        page.colourKeys.push_back(codes[i]);
    }
    page.lines = s.lines;
    page.width = s.width;
    page.lineBytes = static_cast<int>(lineBytes);
    page.planes = static_cast<int>(used.size());
    page.dots.assign(lineBytes * used.size() * s.lines, 0);
    for (int y = 0; y < s.lines; ++y)
        for (size_t k = 0; k < used.size(); ++k)
            std::memcpy(page.dots.data() + (static_cast<size_t>(y) * used.size() + k) * lineBytes,
                        all.data() + lineSize * y + lineBytes * used[k], lineBytes);
    say("Pembury: Halftone " + std::to_string(s.lines / 2) + " line pairs of a " + std::to_string(s.width) + " x " +
        std::to_string(s.lines) + (s.source ? " page" : " colour gradient") + " = 0; HalftonePageEnd = 0; " + std::to_string(used.size()) +
        " of " + std::to_string(planes) + " planes go to the print head");
    return true;
}

bool PagePrinter::ReadMode(const PageSettings& s, ModeFacts& facts, std::string* error)
{
    // Reading a record produces no output, but the callback table needs a sink to point to.
    OutputSink unused;
    const IracCallbacks cb = Callbacks(&unused, m_thornbury.get());
    kv::raster::CbMemory memory;
    memory.callbacks = &cb;
    kv::raster::IracModeRecord* record = nullptr;
    const IracJobParam jp{s.modeKey, 3};
    const int rc = kv::raster::IracLoadModeRecord(&memory, jp, &record);
    if (rc != 0 || !record) {
        *error = "the print-mode record " + std::to_string(s.modeKey) + " cannot be read (" + std::to_string(rc) + ")";
        return false;
    }
    facts.horizontalResolution = record->horizontalResolution;
    facts.verticalResolution = record->verticalResolution;
    facts.startLine = record->summary.variantOffset;
    // Offsets are stored with the sign turned, so 12 becomes -12, in the form both decoders take
    // as rowOffsets. The loop stops at the end of the shorter list.
    for (int k = 0; k < record->summary.rowColourCodes.size() && k < record->summary.rowLineOffsets.size(); ++k)
        facts.rowOffsets[record->summary.rowColourCodes[k]] = -record->summary.rowLineOffsets[k];
    // DecodeReceived uses this map to get from a page plane's key to the colour code under which
    // the decoder files its dots.
    for (int k = 0; k < record->colourCount && k < record->colourKeys.size() && k < record->colourCodes.size(); ++k)
        facts.colourOfKey[record->colourKeys[k]] = record->colourCodes[k];
    // Everything needed has been copied into `facts` by now, so the record can go back through the
    // callbacks that allocated it.
    kv::raster::IracFreeModeRecord(&memory, record);
    return true;
}

bool PagePrinter::LayPasses(const PageSettings& s, PageJob& job, const Say& say, std::string* error)
{
    auto startJob = Ordinal<decltype(&IRAC_StartJob)>(m_radwell.get(), 501);
    auto endJob = Ordinal<decltype(&IRAC_EndJob)>(m_radwell.get(), 502);
    auto startPage = Ordinal<decltype(&IRAC_StartPage)>(m_radwell.get(), 503);
    auto endPage = Ordinal<decltype(&IRAC_EndPage)>(m_radwell.get(), 504);
    auto drawData = Ordinal<decltype(&IRAC_DrawData)>(m_radwell.get(), 505);
    auto abortJob = Ordinal<decltype(&IRAC_AbortJob)>(m_radwell.get(), 507);
    if (!startJob || !endJob || !startPage || !endPage || !drawData || !abortJob) {
        *error = "Radwell lacks one of its exports (ordinals 501 to 505, 507)";
        return false;
    }
    DotPage& page = job.page;
    // Declared before the job starts and read after it ends, because the output callback writes
    // here in between.
    OutputSink sink;
    const IracCallbacks cb = Callbacks(&sink, m_thornbury.get());
    const IracJobParam jp{s.modeKey, 3};
    const IracSizeParam size{page.lineBytes, page.lines, static_cast<int16_t>(page.planes), 0};
    const IracOptionParam options{};
    int16_t head[2] = {0, 0};
    IracJob* handle = nullptr;
    int rc = startJob(&handle, &jp, &size, &options, head, &cb);
    if (rc != 0 || !handle) {
        *error = "IRAC_StartJob failed with " + std::to_string(rc);
        return false;
    }
    say("Radwell: IRAC_StartJob = 0 (print mode " + std::to_string(s.modeKey) + ", " +
        std::to_string(job.mode.horizontalResolution) + " x " + std::to_string(job.mode.verticalResolution) +
        " dpi, " + std::to_string(page.planes) + " planes of " + std::to_string(page.lineBytes) + " bytes a line)");
    // The keys are in the order in which the planes lie within a line, so key k belongs to plane
    // k.
    rc = startPage(handle, 0, page.colourKeys.data());
    if (rc != 0) {
        endJob(handle);
        *error = "IRAC_StartPage failed with " + std::to_string(rc);
        return false;
    }
    const size_t lineSize = static_cast<size_t>(page.lineBytes) * page.planes;
    // Each band carries two lines, and each pointer covers all planes of its line. Drawing stops
    // at the first error.
    for (int y = 0; y < page.lines && rc == 0; y += 2) {
        const uint8_t* lines[2] = {page.dots.data() + lineSize * y, page.dots.data() + lineSize * (y + 1)};
        const IracBand band{lines, page.lineBytes, 2, y};
        rc = drawData(handle, &band);
    }
    // The page and the job are closed even when drawing failed, so the handle is always released.
    // Closing may still send output, so the sink is emptied only afterwards.
    const int ended = endPage(handle);
    endJob(handle);
    if (rc != 0 || ended != 0) {
        *error = (rc != 0 ? "IRAC_DrawData failed with " + std::to_string(rc) : "IRAC_EndPage failed with " + std::to_string(ended));
        return false;
    }
    job.stream = std::move(sink.bytes);
    job.outputCalls = sink.calls;
    // Decodes the stream before it goes to the printer, so that a layout error shows up here and
    // not as a transfer error. The decoder takes the vertical resolution first.
    kv::raster::RasterStreamDecoder decoder(job.mode.verticalResolution, job.mode.horizontalResolution, job.mode.startLine);
    decoder.rowOffsets = job.mode.rowOffsets;
    std::string why;
    if (!decoder.Decode(job.stream.data(), job.stream.size(), &why)) {
        *error = "the pass layout's raster stream does not decode: " + why;
        return false;
    }
    job.passes = decoder.stats.headers;
    say("Radwell: IRAC_DrawData " + std::to_string(page.lines / 2) + " bands, IRAC_EndPage = 0, IRAC_EndJob: " +
        std::to_string(job.stream.size()) + " bytes of raster commands (" + std::to_string(job.passes) +
        " plane passes) in " + std::to_string(job.outputCalls) + " output calls");
    return true;
}

// ---- The printer's side ---------------------------------------------------------------------

bool WriteFile(const std::wstring& path, const Bytes& bytes, std::string* error)
{
    std::ofstream f(path.c_str(), std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    f.close();
    // A failed open, write or close leaves the stream in a failed state, so one check after
    // closing covers all three.
    if (!f) {
        *error = "cannot write " + Narrow(path);
        return false;
    }
    return true;
}

// Compares the decoded dots with the halftoned page, plane by plane. False means that the stream
// does not decode or a colour key is unknown; wrong dots still return true and appear only in the
// counts. The dot counters are added to, so the caller should pass a fresh ReceivedJob.
bool DecodeReceived(const Bytes& bytes, const PageJob& job, ReceivedJob& r, std::string* error)
{
    kv::raster::RasterStreamDecoder decoder(job.mode.verticalResolution, job.mode.horizontalResolution, job.mode.startLine);
    decoder.rowOffsets = job.mode.rowOffsets;
    std::string why;
    if (!decoder.Decode(bytes.data(), bytes.size(), &why)) {
        *error = "the printer cannot decode the raster stream it received: " + why;
        return false;
    }
    r.bytes = bytes.size();
    r.headers = decoder.stats.headers;
    r.rasterLines = decoder.stats.rasterLines;
    r.feeds = decoder.stats.feeds;
    r.positions = decoder.stats.positions;
    r.rasterBytes = decoder.stats.rasterBytes;
    r.passesByColour = decoder.headersByColour;
    const DotPage& page = job.page;
    // One flag a line, shared by all planes: an error in any colour spoils the line.
    std::vector<bool> lineRight(page.lines, true);
    for (int k = 0; k < page.planes; ++k) {
        const auto colour = job.mode.colourOfKey.find(page.colourKeys[k]);
        if (colour == job.mode.colourOfKey.end()) {
            *error = "colour key " + std::to_string(page.colourKeys[k]) + " is not in the print mode's colour list";
            return false;
        }
        // A colour the stream never printed is no error in itself. Its dots read as 0, so each
        // inked dot of that plane counts as wrong.
        const auto plane = decoder.planes.find(colour->second);
        for (int y = 0; y < page.lines; ++y) {
            const std::vector<uint8_t>* dots = nullptr;
            const std::vector<uint8_t>* hits = nullptr;
            if (plane != decoder.planes.end()) {
                const auto d = plane->second.dots.find(y);
                const auto h = plane->second.hits.find(y);
                if (d != plane->second.dots.end()) dots = &d->second;
                if (h != plane->second.hits.end()) hits = &h->second;
            }
            for (int x = 0; x < page.width; ++x) {
                const uint8_t want = page.Dot(y, k, x);
                const uint8_t got = dots && static_cast<size_t>(x) < dots->size() ? (*dots)[x] : 0;
                const uint8_t fired = hits && static_cast<size_t>(x) < hits->size() ? (*hits)[x] : 0;
                r.inkedDots += want != 0;
                const bool wrong = got != want;
                // A dot can have the right value and still fail here: wanted 2, got 2, but fired
                // twice. An inked dot that is missing counts in both totals, a stray dot on blank
                // paper only in wrongDots.
                const bool notOnce = want != 0 && fired != 1;
                r.wrongDots += wrong;
                r.dotsNotFiredOnce += notOnce;
                if (wrong || notOnce) lineRight[y] = false;
            }
        }
    }
    // Dots of the stream outside the page.
    for (const auto& [colour, plane] : decoder.planes)
        for (const auto& [line, dots] : plane.dots) {
            // Lines within the page were compared above and are skipped, so no dot is counted
            // twice.
            if (line >= 0 && line < page.lines) continue;
            for (uint8_t d : dots) r.wrongDots += d != 0;
        }
    for (bool right : lineRight) r.linesCovered += right;
    return true;
}

bool FeedPrinter(const std::string& printer, const PageJob& job, ReceivedJob& received, const Say& say,
                 std::string* error)
{
    // The printer's job memory may already hold bytes, so the count before feeding marks where
    // this job begins.
    const uint64_t before = KvEmuJobBytes(printer.c_str(), nullptr, 0);
    if (KvEmuFeedJob(printer.c_str(), job.stream.data(), static_cast<uint32_t>(job.stream.size())) != 0) {
        *error = "the emulated printer refused the job bytes";
        return false;
    }
    const uint64_t total = KvEmuJobBytes(printer.c_str(), nullptr, 0);
    // Tested before the byte count, so that an overflow gets its own message.
    if (total > kv470emu::kJobCapacity) {
        *error = "the job (" + std::to_string(job.stream.size()) + " bytes) overflows the emulated printer's job memory";
        return false;
    }
    if (total - before != job.stream.size()) {
        *error = "the emulated printer took " + std::to_string(total - before) + " of " +
                 std::to_string(job.stream.size()) + " job bytes";
        return false;
    }
    // The printer's memory is read from its start and the older bytes are cut off. With 100 bytes
    // before and 350 in total, the last 250 are this job.
    Bytes all(static_cast<size_t>(total), 0);
    KvEmuJobBytes(printer.c_str(), all.data(), static_cast<uint32_t>(all.size()));
    const Bytes got(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    say("emulated printer received the job: " + std::to_string(got.size()) + " bytes");
    return DecodeReceived(got, job, received, error);
}

}  // namespace kvdemo

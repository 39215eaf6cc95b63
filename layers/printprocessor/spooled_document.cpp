#include "layers/printprocessor/spooled_document.h"

#include "driver/gd/bandout/job_blocks.h"
#include "driver/ui/engine/PrivateDevMode.h"
#include "driver/ui/jobblocks/ExchangeBlocks.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/rendering/selby_harness.h"
#include "platform/handles.h"
#include "platform/spooler.h"

#include <winspool.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace kv::printprocessor {

namespace {

using CreateMabelInfoFn = MabelInfo*(WINAPI*)(const MabelRequest*);
using DestroyMabelInfoFn = int(WINAPI*)(MabelInfo*);
using CreateStructFn = void*(WINAPI*)(int, MabelInfo*, void*, void*);
using DestroyStructFn = void*(WINAPI*)(int, void*, MabelInfo*);

// Band output's sheet in bands of this many lines, as the rendering module hands them over.
constexpr int kBandLines = 64;

template <typename F>
F Export(HMODULE module, const char* name)
{
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

int KV_BANDOUT_CALL TakeNothing(void*, const std::uint8_t*, std::uint32_t) { return 1; }

// The queue's driver as the spooler installed it: its configuration module, in the driver folder.
bool QueueDriver(const std::wstring& queue, std::wstring* config, std::string* error)
{
    // The spooler keeps the queue's driver (the emulated platform's queues are the system's).
    platform::UniquePrinter printer;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, PRINTER_ACCESS_USE};
    if (!OpenPrinterW(const_cast<LPWSTR>(queue.c_str()), printer.put(), &defaults)) {
        *error = "the queue " + Narrow(queue) + " does not open";
        return false;
    }
    DWORD needed = 0;
    GetPrinterDriverW(printer.get(), nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> bytes(needed);
    if (needed == 0 || !GetPrinterDriverW(printer.get(), nullptr, 2, bytes.data(), needed, &needed)) {
        *error = "the queue " + Narrow(queue) + " gives no driver";
        return false;
    }
    const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(bytes.data());
    *config = driver->pDriverPath ? driver->pDriverPath : L"";
    if (config->empty()) {
        *error = "the queue's driver names no configuration module";
        return false;
    }
    return true;
}

// The job blocks the queue's configuration module makes of the document's DEVMODE, destroyed
// with the module's exports when the object goes.
class DriverBlocks {
public:
    DriverBlocks(HMODULE config, const SpooledDocument& d, std::string* error)
        : create_(Export<CreateMabelInfoFn>(config, "CreateMabelInfo")),
          destroy_(Export<DestroyMabelInfoFn>(config, "DestroyMabelInfo")),
          createStruct_(Export<CreateStructFn>(config, "CreateStruct")),
          destroyStruct_(Export<DestroyStructFn>(config, "DestroyStruct"))
    {
        if (!create_ || !destroy_ || !createStruct_ || !destroyStruct_) {
            *error = "the configuration module lacks the exchange-block exports";
            return;
        }
        const MabelRequest request{d.devmode.data(), nullptr, L"", d.name.c_str(), &TakeNothing, d.queue.c_str()};
        info_ = create_(&request);
        if (info_ == nullptr) {
            *error = "the configuration module makes no job of the document's DEVMODE";
            return;
        }
        for (int kind = 0; kind < 3; ++kind) blocks_[kind] = createStruct_(kind, info_, nullptr, nullptr);
        if (!blocks_[0] || !blocks_[1] || !blocks_[2]) *error = "the configuration module refuses a job block";
    }
    ~DriverBlocks()
    {
        for (int kind = 0; kind < 3; ++kind)
            if (blocks_[kind] != nullptr) destroyStruct_(kind, blocks_[kind], info_);
        if (info_ != nullptr) destroy_(info_);
    }
    DriverBlocks(const DriverBlocks&) = delete;
    DriverBlocks& operator=(const DriverBlocks&) = delete;

    bool Ok() const { return blocks_[0] && blocks_[1] && blocks_[2]; }
    const HTSTRUCT& Page() const { return *static_cast<const HTSTRUCT*>(blocks_[0]); }
    const PRTSTRUCT& Job() const { return *static_cast<const PRTSTRUCT*>(blocks_[1]); }
    const OUTMODSTRUCT& Modules() const { return *static_cast<const OUTMODSTRUCT*>(blocks_[2]); }

private:
    CreateMabelInfoFn create_;
    DestroyMabelInfoFn destroy_;
    CreateStructFn createStruct_;
    DestroyStructFn destroyStruct_;
    MabelInfo* info_ = nullptr;
    void* blocks_[3] = {};
};

struct Cell {
    std::int32_t left, top, width, height;
};

// The cells of a sheet for the pages per sheet: the whole sheet, its halves across its longer
// side (as it lies on the paper, the resolutions taken into account) or its quarters.
std::vector<Cell> Cells(std::int32_t width, std::int32_t height, std::int32_t resolutionX, std::int32_t resolutionY,
                        int pages)
{
    if (pages == 2) {
        if (static_cast<std::int64_t>(height) * resolutionX >= static_cast<std::int64_t>(width) * resolutionY) return {{0, 0, width, height / 2}, {0, height / 2, width, height - height / 2}};
        return {{0, 0, width / 2, height}, {width / 2, 0, width - width / 2, height}};
    }
    if (pages == 4) {
        const std::int32_t w = width / 2, h = height / 2;
        return {{0, 0, w, h}, {w, 0, width - w, h}, {0, h, w, height - h}, {w, h, width - w, height - h}};
    }
    return {{0, 0, width, height}};
}

// Draws the page into the cell of the sheet (RGB): alone on the sheet it fills it; in a cell of
// several it is scaled to fit with its proportions kept (its pixels square, the sheet's dots
// `resolutionX` x `resolutionY` a inch) and centred.
void DrawPage(const SpooledPage& page, const Cell& cell, bool fill, std::int32_t resolutionX, std::int32_t resolutionY,
              kvrender::PpmImage* sheet)
{
    if (page.width <= 0 || page.height <= 0 || cell.width <= 0 || cell.height <= 0) return;
    std::int32_t w = cell.width, h = cell.height;
    if (!fill) {
        const std::int64_t byWidth = static_cast<std::int64_t>(cell.width) * page.height * resolutionY /
                                     (static_cast<std::int64_t>(page.width) * resolutionX);
        if (byWidth <= cell.height) {
            h = static_cast<std::int32_t>(byWidth);
        } else {
            w = static_cast<std::int32_t>(static_cast<std::int64_t>(cell.height) * page.width * resolutionX /
                                          (static_cast<std::int64_t>(page.height) * resolutionY));
        }
    }
    const std::int32_t left = cell.left + (cell.width - w) / 2, top = cell.top + (cell.height - h) / 2;
    const std::uint32_t stride = page.Stride();
    for (std::int32_t y = 0; y < h; ++y) {
        const std::int64_t sy = static_cast<std::int64_t>(y) * page.height / h;
        const std::uint8_t* row = page.bgr.data() + static_cast<std::size_t>(sy) * stride;
        std::uint8_t* out = sheet->rgb.data() + (static_cast<std::size_t>(top + y) * sheet->width + left) * 3;
        for (std::int32_t x = 0; x < w; ++x, out += 3) {
            const std::uint8_t* p = row + static_cast<std::size_t>(static_cast<std::int64_t>(x) * page.width / w) * 3;
            out[0] = p[2];
            out[1] = p[1];
            out[2] = p[0];
        }
    }
}

}  // namespace

namespace {

// The recorded pages through one of the emulated platform's readers (this process's pages or the
// shared ones), grouped into documents by queue and job.
using PageCountFn = DWORD (*)();
using PageFn = int (*)(DWORD, KvPeDcPage*, BYTE*, DWORD);
using DevmodeFn = int (*)(DWORD, BYTE*, DWORD*);
std::vector<SpooledDocument> Documents(PageCountFn count, PageFn get, DevmodeFn devmodeOf)
{
    std::vector<SpooledDocument> out;
    std::map<std::pair<std::wstring, DWORD>, std::size_t> index;
    const DWORD pages = count();
    for (DWORD i = 0; i < pages; ++i) {
        KvPeDcPage info{};
        if (get(i, &info, nullptr, 0) != KVPE_OK) continue;
        SpooledPage page;
        page.width = static_cast<std::int32_t>(info.width);
        page.height = static_cast<std::int32_t>(info.height);
        page.bgr.resize(static_cast<std::size_t>(info.stride) * info.height);
        if (info.stride != page.Stride() || get(i, nullptr, page.bgr.data(), static_cast<DWORD>(page.bgr.size())) != KVPE_OK)
            continue;
        const auto key = std::make_pair(std::wstring(info.printer), info.jobId);
        auto found = index.find(key);
        if (found == index.end()) {
            SpooledDocument d;
            d.queue = info.printer;
            d.name = info.document;
            d.job = info.jobId;
            DWORD size = 0;
            if (devmodeOf(i, nullptr, &size) == KVPE_OK && size > 0) {
                d.devmode.resize(size);
                if (devmodeOf(i, d.devmode.data(), &size) != KVPE_OK) d.devmode.clear();
            }
            found = index.emplace(key, out.size()).first;
            out.push_back(std::move(d));
        }
        out[found->second].pages.push_back(std::move(page));
    }
    return out;
}

}  // namespace

std::vector<SpooledDocument> RecordedDocuments()
{
    return Documents(&KvPeDcPageCount, &KvPeGetDcPage, &KvPeGetDcPageDevmode);
}

std::vector<SpooledDocument> SharedRecordedDocuments()
{
    return Documents(&KvPeSharedDcPageCount, &KvPeGetSharedDcPage, &KvPeGetSharedDcPageDevmode);
}

bool PlayDocument(const SpooledDocument& d, PlayedDocument* out, std::string* error)
{
    *out = PlayedDocument{};
    if (d.pages.empty()) {
        *error = "the document has no pages";
        return false;
    }
    if (d.devmode.size() < sizeof(driverui::DriverDevMode)) {
        *error = "the document has no DEVMODE of the driver's";
        return false;
    }
    const auto& dm = *reinterpret_cast<const driverui::DriverDevMode*>(d.devmode.data());
    if ((dm.dmFields & DM_ORIENTATION) && dm.dmOrientation == DMORIENT_LANDSCAPE) {
        *error = "a landscape document is not played";
        return false;
    }
    out->pagesPerSheet = dm.wLayout == 2 ? 2 : dm.wLayout == 3 ? 4 : 1;
    for (const SpooledPage& page : d.pages)
        if (page.width <= 0 || page.height <= 0 || page.bgr.size() < static_cast<std::size_t>(page.Stride()) * page.height) {
            *error = "a page's pixels run short";
            return false;
        }

    std::wstring configPath;
    if (!QueueDriver(d.queue, &configPath, error)) return false;
    platform::UniqueModule config(LoadLibraryW(configPath.c_str()));
    if (!config) {
        *error = "the configuration module " + Narrow(configPath) + " does not load";
        return false;
    }
    const DriverBlocks blocks(config.get(), d, error);
    if (!blocks.Ok()) return false;
    const PRTSTRUCT& job = blocks.Job();
    out->sheetWidth = job.areaWidth;
    out->sheetHeight = job.areaHeight;
    out->resolutionX = job.printResolutionX;
    out->resolutionY = job.printResolutionY;
    if (job.areaWidth <= 0 || job.areaHeight <= 0) {
        *error = "the driver's printer block gives no print area";
        return false;
    }
    // Band output and the modules the blocks name, in the driver folder.
    kvrender::SelbyHarness selby(Narrow(configPath.substr(0, configPath.find_last_of(L'\\') + 1)));
    if (!selby.Loaded()) {
        *error = "band output does not load from " + selby.Folder();
        return false;
    }

    // Each sheet through band output; the printer's stream of every sheet to the port.
    std::vector<std::uint8_t> stream;
    const std::vector<Cell> cells =
        Cells(job.areaWidth, job.areaHeight, job.printResolutionX, job.printResolutionY, out->pagesPerSheet);
    for (std::size_t first = 0; first < d.pages.size(); first += cells.size()) {
        kvrender::PpmImage sheet;
        sheet.width = job.areaWidth;
        sheet.height = job.areaHeight;
        sheet.rgb.assign(static_cast<std::size_t>(sheet.width) * sheet.height * 3, 0xFF);
        for (std::size_t c = 0; c < cells.size() && first + c < d.pages.size(); ++c)
            DrawPage(d.pages[first + c], cells[c], cells.size() == 1, job.printResolutionX, job.printResolutionY, &sheet);
        kvrender::RenderedJob printed;
        if (!selby.RenderNamedModules(job, blocks.Page(), blocks.Modules(), sheet, kBandLines, &printed, error)) {
            *error = "band output refuses sheet " + std::to_string(out->sheets + 1) + ": " + *error;
            return false;
        }
        stream.insert(stream.end(), printed.payload.begin(), printed.payload.end());
        ++out->sheets;
    }

    // The port: a raw job on the queue.
    platform::SpoolerPrinter port(d.queue.c_str(), PRINTER_ACCESS_USE);
    if (!port) {
        *error = "the queue's port does not open";
        return false;
    }
    std::wstring document = d.name;
    wchar_t datatype[] = L"RAW";
    DOC_INFO_1W doc{document.data(), nullptr, datatype};
    out->portJob = port.spooler().StartDocPrinter(port.get(), 1, reinterpret_cast<LPBYTE>(&doc));
    if (out->portJob == 0) {
        *error = "the port refuses the job";
        return false;
    }
    bool written = true;
    for (std::size_t at = 0; at < stream.size() && written;) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(stream.size() - at, 1u << 20));
        DWORD took = 0;
        written = port.spooler().WritePrinter(port.get(), stream.data() + at, piece, &took) && took > 0;
        at += took;
        out->bytes += took;
    }
    const bool ended = port.spooler().EndDocPrinter(port.get()) != FALSE;
    if (!written || !ended || out->bytes != stream.size()) {
        *error = "the port took " + std::to_string(out->bytes) + " of the job's " + std::to_string(stream.size()) + " bytes";
        return false;
    }
    return true;
}

}  // namespace kv::printprocessor

/*
 * Stands in for the printer calls of GDI: a memory DC takes the drawing, and a finished page is
 * kept in this process and, when a control folder is set, written to a file other processes can
 * read. EmuCreateDCW enters the DC in a table; EmuStartDocW opens a spooler job for it,
 * EmuStartPage and EmuEndPage bracket each page, and EmuEndDoc closes the job and reports the
 * document to the emulated printer. A handle that is not in the table goes on to the real GDI
 * call. The KvPe functions at the end set page size, resolution and scripted failures, and read
 * the pages back.
 */
#include "layers/platformemu/emu_dc.h"

#include "layers/platformemu/emu_shared.h"
#include "layers/platformemu/emu_spooler.h"
#include "layers/platformemu/platformemu_control.h"
#include "layers/printer/kv470emu_control.h"
#include "platform/handles.h"

#include <winspool.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <string>
#include <vector>

namespace kvpe {
namespace {

// Bytes of one row of a 24-bit DIB, which GDI pads to a multiple of four: 10 pixels are 30 bytes,
// and (30 + 3) & ~3 gives 32.
int Stride(int width) { return (width * 3 + 3) & ~3; }

// A page's 24-bit DIB section: drawn on while the page is open, then handed whole to the
// recorded page (no copy of its pixels), and a new one is made for the next page.
struct Surface {
    HBITMAP bitmap = nullptr;
    // Memory of the DIB section itself: it is valid as long as the bitmap and is never freed on
    // its own.
    uint8_t* bits = nullptr;
    int width = 0;
    int height = 0;
    Surface() = default;
    // A copy would delete the same bitmap twice, so surfaces are shared through shared_ptr only.
    Surface(const Surface&) = delete;
    Surface& operator=(const Surface&) = delete;
    ~Surface()
    {
        // GDI does not delete a bitmap that is still selected into a DC, so the last owner must
        // let go after TakeSurface or after another bitmap was selected.
        if (bitmap != nullptr) DeleteObject(bitmap);
    }
    size_t Bytes() const { return static_cast<size_t>(Stride(width)) * height; }
};

struct RecordingDC {
    HDC dc = nullptr;
    std::shared_ptr<Surface> surface;  // none between a page's end and the next page's start
    HGDIOBJ previous = nullptr;        // the DC's own bitmap, selected while it has no surface
    // Held apart from the surface's own size: after a reset there may be no surface, and these say
    // how large the next one is to be.
    int width = 0;
    int height = 0;
    std::wstring printer;
    std::vector<uint8_t> devmode;
    // Open from EmuStartDocW to EmuEndDoc, and closed by EmuDeleteDC if the document was never
    // ended.
    HANDLE spooler = nullptr;
    // 0 means no document is open; the calls below test this, not the spooler handle.
    DWORD job = 0;
    std::wstring document;
    DWORD pagesInDoc = 0;
    bool inPage = false;
};

struct RecordedPage {
    KvPeDcPage info;
    std::shared_ptr<const Surface> pixels;  // the page's own surface
    std::vector<uint8_t> devmode;  // the DEVMODE in force, public and private part
};

// Not recursive: ShouldFail takes it itself, so each call below leaves its locked block before
// asking for a scripted failure and locks again afterwards.
std::mutex g_lock;
std::map<HDC, RecordingDC>& Dcs()
{
    static auto* map = new std::map<HDC, RecordingDC>();  // kept for the life of the process
    return *map;
}
std::deque<RecordedPage>& Pages()
{
    static auto* pages = new std::deque<RecordedPage>();
    return *pages;
}
int g_pageWidth = 0, g_pageHeight = 0;  // set by the test (0: from the DEVMODE)
int g_dpi = 60;
std::map<std::wstring, DWORD>& Failures()
{
    static auto* map = new std::map<std::wstring, DWORD>();
    return *map;
}
// The 65th page pushes out the oldest, and every index a test holds then moves down by one.
constexpr size_t kMaxPages = 64;

// The folder of the pages that every process of a test sees: "dcpages" of the shared control
// folder (none when the control folder is this process's own).
std::wstring SharedPageFolder()
{
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetEnvironmentVariableW(KV_PLATFORM_EMU_DIR_VARIABLE, buffer, MAX_PATH);
    // A result of MAX_PATH or more is the length needed, not a length copied, so the buffer holds
    // no usable path then.
    if (n == 0 || n >= MAX_PATH) return {};
    std::wstring folder(buffer);
    while (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) folder.pop_back();
    return folder + L"\\dcpages";
}

// Writes the page (its record, then its pixels) as "<process id>-<sequence>.page" of the shared
// page folder: written under a temporary name and moved in, so a reader sees whole pages only.
DWORD g_sharedSequence = 0;
// Called under g_lock, which also keeps the sequence number unique among threads. A failure at any
// step leaves no page file and is not reported.
void ShareDcPage(const RecordedPage& page)
{
    const std::wstring folder = SharedPageFolder();
    if (folder.empty()) return;
    // The result is ignored because the folder usually exists already; if it could not be made,
    // opening the file below fails.
    CreateDirectoryW(folder.c_str(), nullptr);
    wchar_t name[64];
    // Zero padding makes the order of names the order of numbers: the third page of process 4200
    // is 00004200-000003.page, and SharedPageFiles relies on this when it sorts.
    swprintf(name, 64, L"\\%08lu-%06lu.page", static_cast<unsigned long>(GetCurrentProcessId()),
             static_cast<unsigned long>(++g_sharedSequence));
    // The added ending keeps an unfinished file out of the *.page search of the readers.
    const std::wstring path = folder + name, temporary = path + L".tmp";
    HANDLE file = CreateFileW(temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    BOOL ok = WriteFile(file, &page.info, sizeof(page.info), &written, nullptr) && written == sizeof(page.info);
    const size_t bytes = page.pixels ? page.pixels->Bytes() : 0;
    // Each step runs only if the ones before it succeeded. A page without pixels counts as failed
    // here, so it is never shared.
    ok = ok && bytes > 0 && WriteFile(file, page.pixels->bits, static_cast<DWORD>(bytes), &written, nullptr) && written == bytes;
    // Then the DEVMODE in force: its size and its bytes (a reader of the pixels stops before).
    const DWORD devmodeSize = static_cast<DWORD>(page.devmode.size());
    ok = ok && WriteFile(file, &devmodeSize, sizeof devmodeSize, &written, nullptr) && written == sizeof devmodeSize;
    ok = ok && (devmodeSize == 0 ||
                (WriteFile(file, page.devmode.data(), devmodeSize, &written, nullptr) && written == devmodeSize));
    // The file was opened without sharing, so it must be closed before it can be renamed.
    CloseHandle(file);
    if (!ok || !MoveFileExW(temporary.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING)) DeleteFileW(temporary.c_str());
}

// The shared pages' files, oldest first within each process.
std::vector<std::wstring> SharedPageFiles()
{
    std::vector<std::wstring> files;
    const std::wstring folder = SharedPageFolder();
    if (folder.empty()) return files;
    WIN32_FIND_DATAW found{};
    HANDLE find = FindFirstFileW((folder + L"\\*.page").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return files;
    do {
        files.push_back(folder + L"\\" + found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    // The search promises no order. Sorting by name groups the files by process id, not by time
    // across processes.
    std::sort(files.begin(), files.end());
    return files;
}

// A page's DEVMODE of `needed` bytes as the DEVMODE calls hand it out: its size alone without a
// buffer, a buffer too small refused, else `copy(devmode)` fills the buffer (false: the page's
// file could not be read, KVPE_NOT_FOUND). *size gets the DEVMODE's size unless the page could
// not be read.
template <typename Copy>
int HandOutDevmode(DWORD needed, BYTE* devmode, DWORD* size, Copy copy)
{
    int result = KVPE_OK;
    // The caller's *size is its buffer's capacity and must be read before the next line overwrites
    // it. With 220 bytes needed and a capacity of 100, nothing is copied, the result is
    // KVPE_BAD_ARGUMENT and *size becomes 220.
    if (devmode != nullptr) result = *size < needed ? KVPE_BAD_ARGUMENT : copy(devmode) ? KVPE_OK : KVPE_NOT_FOUND;
    if (result != KVPE_NOT_FOUND) *size = needed;
    return result;
}

// Shared page `index` opened for reading with its header read into `header`, the file at the
// pixels; no file when there is no such page or its header is cut short.
kv::platform::UniqueHandle OpenSharedPage(DWORD index, KvPeDcPage* header)
{
    // The folder is listed afresh on each call, so an index can name another page once a process
    // adds files or the folder is cleared.
    const std::vector<std::wstring> files = SharedPageFiles();
    if (index >= files.size()) return {};
    // Sharing for deletion lets KvPeClearSharedDcPages remove a page while a reader still has it
    // open.
    kv::platform::UniqueHandle file(CreateFileW(files[index].c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE,
                                                nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    DWORD read = 0;
    // The header is the raw bytes of the struct, so the writing and the reading process must be
    // built with the same KvPeDcPage layout.
    if (!file || !ReadFile(file.get(), header, sizeof(*header), &read, nullptr) || read != sizeof(*header)) return {};
    return file;
}

// Uses up one scripted failure of the named call, so ask once per call. A count of 2 fails twice
// and then stays in the map as 0, which reads as no failure. Must not be called with g_lock held.
bool ShouldFail(const wchar_t* call)
{
    std::lock_guard<std::mutex> lock(g_lock);
    auto found = Failures().find(call);
    if (found == Failures().end() || found->second == 0) return false;
    if (found->second != INFINITE) --found->second;
    return true;
}

// Turns each UTF-16 unit outside ASCII into one question mark, so names that differ only in such
// characters become equal.
std::string Narrow(const std::wstring& text)
{
    std::string out;
    for (wchar_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

// The page area of a DEVMODE at the test resolution (or the size the test set).
void PageSize(const DEVMODEW* devmode, int& width, int& height)
{
    // Both sides must be set; one alone is ignored and the DEVMODE decides.
    if (g_pageWidth > 0 && g_pageHeight > 0) {
        width = g_pageWidth;
        height = g_pageHeight;
        return;
    }
    int w = 2100, l = 2970;  // tenths of a millimetre: A4 unless the DEVMODE says
    // dmSize says how much of the structure the caller filled; a shorter one ends before the paper
    // fields, and A4 stays.
    if (devmode != nullptr && devmode->dmSize >= offsetof(DEVMODEW, dmPaperWidth) + sizeof(short)) {
        if ((devmode->dmFields & DM_PAPERWIDTH) && devmode->dmPaperWidth > 0) w = devmode->dmPaperWidth;
        if ((devmode->dmFields & DM_PAPERLENGTH) && devmode->dmPaperLength > 0) l = devmode->dmPaperLength;
        // A landscape page runs along the paper's length.
        if ((devmode->dmFields & DM_ORIENTATION) && devmode->dmOrientation == DMORIENT_LANDSCAPE) std::swap(w, l);
    }
    // An inch is 254 tenths of a millimetre. A4 at 60 dpi gives 2100 * 60 / 254 = 496 by 2970 * 60
    // / 254 = 701 pixels, rounded down.
    width = static_cast<int>(static_cast<int64_t>(w) * g_dpi / 254);
    height = static_cast<int>(static_cast<int64_t>(l) * g_dpi / 254);
    // A tiny paper can round down to 0 (4 tenths at 60 dpi), and a DIB section needs at least one
    // pixel each way.
    if (width < 1) width = 1;
    if (height < 1) height = 1;
}

// Gives the DC a new bitmap and makes it the current surface. On failure the DC and the record
// stay as they were.
bool MakeSurface(RecordingDC& r, int width, int height)
{
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    auto surface = std::make_shared<Surface>();
    void* bits = nullptr;
    surface->bitmap = CreateDIBSection(r.dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (surface->bitmap == nullptr) return false;
    surface->bits = static_cast<uint8_t*>(bits);
    surface->width = width;
    surface->height = height;
    HGDIOBJ old = SelectObject(r.dc, surface->bitmap);
    // Only the first selection hands back the DC's own bitmap; a later one may hand back an older
    // surface, which must not overwrite it, since TakeSurface selects this one again.
    if (r.previous == nullptr) r.previous = old;
    r.surface = std::move(surface);  // the one it replaces is no longer selected
    r.width = width;
    r.height = height;
    return true;
}

// Takes the surface off the DC (the DC's own bitmap selected again) and gives it to the caller.
std::shared_ptr<Surface> TakeSurface(RecordingDC& r)
{
    if (r.surface != nullptr && r.previous != nullptr) SelectObject(r.dc, r.previous);
    // The move leaves r.surface empty, which is how EmuStartPage knows that it has to make a new
    // one.
    return std::move(r.surface);
}

// Copies the public part and the driver's private part behind it, so the caller's memory must
// really hold dmSize + dmDriverExtra bytes. Without a DEVMODE the kept one is dropped.
void KeepDevmode(RecordingDC& r, const DEVMODEW* devmode)
{
    r.devmode.clear();
    if (devmode == nullptr) return;
    const size_t size = static_cast<size_t>(devmode->dmSize) + devmode->dmDriverExtra;
    const auto* bytes = reinterpret_cast<const uint8_t*>(devmode);
    r.devmode.assign(bytes, bytes + size);
}

// Null unless the kept bytes reach through dmPaperWidth; fields further on need a check of their
// own, as dmMediaType gets in EmuEndPage. The pointer goes stale at the next KeepDevmode.
const DEVMODEW* Devmode(const RecordingDC& r)
{
    return r.devmode.size() >= offsetof(DEVMODEW, dmPaperWidth) + sizeof(short)
               ? reinterpret_cast<const DEVMODEW*>(r.devmode.data())
               : nullptr;
}

}  // namespace

// The handle returned is the memory DC itself, so drawing calls work on it directly, and it is
// also the key of the table.
HDC WINAPI EmuCreateDCW(LPCWSTR driver, LPCWSTR device, LPCWSTR output, const DEVMODEW* devmode)
{
    (void)driver;
    (void)output;
    if (device == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (ShouldFail(L"CreateDC")) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    RecordingDC r;
    r.dc = CreateCompatibleDC(nullptr);
    if (r.dc == nullptr) return nullptr;
    r.printer = device;
    KeepDevmode(r, devmode);
    int width = 0, height = 0;
    PageSize(devmode, width, height);
    if (!MakeSurface(r, width, height)) {
        ::DeleteDC(r.dc);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    // The copy shares the surface by count, so the bitmap outlives the local record.
    Dcs()[r.dc] = r;
    return r.dc;
}

HDC WINAPI EmuResetDCW(HDC dc, const DEVMODEW* devmode)
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        if (Dcs().find(dc) == Dcs().end()) return ::ResetDCW(dc, devmode);
    }
    if (devmode == nullptr || ShouldFail(L"ResetDC")) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    RecordingDC& r = Dcs()[dc];
    KeepDevmode(r, devmode);
    int width = 0, height = 0;
    PageSize(devmode, width, height);
    // Within an open page only the kept DEVMODE changes, and the page is finished at the size it
    // began with. An unchanged size keeps the surface.
    if (!r.inPage && (width != r.width || height != r.height)) {
        // The next page's surface is made at its start, in the new size.
        TakeSurface(r);
        r.width = width;
        r.height = height;
    }
    return dc;
}

int WINAPI EmuStartDocW(HDC dc, const DOCINFOW* info)
{
    std::wstring printer;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto found = Dcs().find(dc);
        if (found == Dcs().end()) return ::StartDocW(dc, info);
        if (found->second.job != 0) {
            SetLastError(ERROR_INVALID_PRINTER_STATE);
            return SP_ERROR;
        }
        // Copied out because the spooler calls below run without the lock.
        printer = found->second.printer;
    }
    if (info == nullptr || ShouldFail(L"StartDoc")) {
        SetLastError(ERROR_PRINT_CANCELLED);
        return SP_ERROR;
    }
    HANDLE spooler = nullptr;
    if (!EmuOpenPrinterW(&printer[0], &spooler, nullptr)) return SP_ERROR;
    DOC_INFO_1W doc{};
    // A document without a name is listed under an empty one. The string must live until
    // StartDeviceDocument returns, as doc points into it.
    std::wstring name = info->lpszDocName ? info->lpszDocName : L"";
    doc.pDocName = &name[0];
    wchar_t datatype[] = L"NT EMF 1.008";
    doc.pDatatype = datatype;
    const DWORD job = StartDeviceDocument(spooler, &doc);
    if (job == 0) {
        EmuClosePrinter(spooler);
        return SP_ERROR;
    }
    std::lock_guard<std::mutex> lock(g_lock);
    RecordingDC& r = Dcs()[dc];
    r.spooler = spooler;
    r.job = job;
    r.document = name;
    r.pagesInDoc = 0;
    return static_cast<int>(job);
}

int WINAPI EmuStartPage(HDC dc)
{
    HANDLE spooler = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto found = Dcs().find(dc);
        if (found == Dcs().end()) return ::StartPage(dc);
        RecordingDC& r = found->second;
        // Needs an open document and no open page, so pages cannot nest.
        if (r.job == 0 || r.inPage) {
            SetLastError(ERROR_INVALID_PRINTER_STATE);
            return SP_ERROR;
        }
        spooler = r.spooler;
    }
    // Asked before the spooler is told, so a scripted failure starts no page in the job.
    if (ShouldFail(L"StartPage")) {
        SetLastError(ERROR_PRINT_CANCELLED);
        return SP_ERROR;
    }
    if (!EmuStartPagePrinter(spooler)) return SP_ERROR;  // the job is gone
    std::lock_guard<std::mutex> lock(g_lock);
    RecordingDC& r = Dcs()[dc];
    // The first page uses the surface made with the DC; later ones need a new one, because
    // EmuEndPage gave the last away.
    if (r.surface == nullptr && !MakeSurface(r, r.width, r.height)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return SP_ERROR;
    }
    std::memset(r.surface->bits, 0xFF, r.surface->Bytes());  // white paper
    r.inPage = true;
    return 1;
}

int WINAPI EmuEndPage(HDC dc)
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto found = Dcs().find(dc);
        if (found == Dcs().end()) return ::EndPage(dc);
        if (!found->second.inPage) {
            SetLastError(ERROR_INVALID_PRINTER_STATE);
            return SP_ERROR;
        }
    }
    // A scripted failure returns with the page still open, so the caller can end it again.
    if (ShouldFail(L"EndPage")) {
        SetLastError(ERROR_PRINT_CANCELLED);
        return SP_ERROR;
    }
    // GDI may still hold drawing of this thread in its batch; without the flush the pixels read
    // straight from memory could lack it.
    GdiFlush();
    std::wstring printer, document;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        RecordingDC& r = Dcs()[dc];
        r.inPage = false;
        // Counted before the record is filled in, so the first page of a document is number 1.
        ++r.pagesInDoc;
        RecordedPage page{};
        // Longer names are cut to 127 characters and a terminator, the document's name to 63.
        lstrcpynW(page.info.printer, r.printer.c_str(), 128);
        lstrcpynW(page.info.document, r.document.c_str(), 64);
        page.info.jobId = r.job;
        page.info.pageInDocument = r.pagesInDoc;
        page.info.width = static_cast<DWORD>(r.width);
        page.info.height = static_cast<DWORD>(r.height);
        page.info.stride = static_cast<DWORD>(Stride(r.width));
        if (const DEVMODEW* d = Devmode(r)) {
            page.info.paperSize = d->dmPaperSize;
            page.info.paperLength = d->dmPaperLength;
            page.info.paperWidth = d->dmPaperWidth;
            page.info.mediaType = d->dmSize >= offsetof(DEVMODEW, dmMediaType) + sizeof(DWORD) ? d->dmMediaType : 0;
        }
        // The bitmap leaves the DC here, so nothing drawn afterwards can change the recorded page.
        page.pixels = TakeSurface(r);
        page.devmode = r.devmode;
        // Must come before the move into the list, which empties the page.
        ShareDcPage(page);
        Pages().push_back(std::move(page));
        while (Pages().size() > kMaxPages) Pages().pop_front();
        printer = r.printer;
        document = r.document;
    }
    // The spooled page goes on to a printer that prints while spooling.
    KvEmuReceivePage(Narrow(printer).c_str(), Narrow(document).c_str());
    return 1;
}

int WINAPI EmuEndDoc(HDC dc)
{
    HANDLE spooler = nullptr;
    DWORD job = 0, pages = 0;
    std::wstring printer, document;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto found = Dcs().find(dc);
        if (found == Dcs().end()) return ::EndDoc(dc);
        RecordingDC& r = found->second;
        if (r.job == 0) {
            SetLastError(ERROR_INVALID_PRINTER_STATE);
            return SP_ERROR;
        }
        spooler = r.spooler;
        job = r.job;
        pages = r.pagesInDoc;
        printer = r.printer;
        document = r.document;
        // Cleared under the lock before the spooler is called, so a second EmuEndDoc is refused. A
        // page still open is dropped without being recorded, and its surface is painted white
        // again at the next page start.
        r.spooler = nullptr;
        r.job = 0;
        r.inPage = false;
    }
    // A scripted failure changes only the result: the job is still ended, the handle closed and
    // the document passed on.
    const bool fail = ShouldFail(L"EndDoc");
    KvPeJob listed{};
    // Looked up before the job is ended, so the status is the one the job had while its document
    // was open.
    const bool stillListed = KvPeFindJob(job, &listed) == KVPE_OK;
    EmuEndDocPrinter(spooler);
    EmuClosePrinter(spooler);
    // A document a user deleted before its end never reaches the printer.
    if (stillListed && !(listed.status & JOB_STATUS_DELETED)) {
        KvEmuReceiveDocument(Narrow(printer).c_str(), Narrow(document).c_str(), pages);
    }
    if (fail) {
        SetLastError(ERROR_PRINT_CANCELLED);
        return SP_ERROR;
    }
    return 1;
}

// Deleting the DC with a document open closes the spooler handle but reports no document to the
// printer.
BOOL WINAPI EmuDeleteDC(HDC dc)
{
    RecordingDC r;
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto found = Dcs().find(dc);
        if (found == Dcs().end()) return ::DeleteDC(dc);
        r = found->second;
        Dcs().erase(found);
    }
    if (r.spooler != nullptr) EmuClosePrinter(r.spooler);
    // Held in a local so that the bitmap goes when the function returns, once the DC is gone.
    const std::shared_ptr<Surface> surface = TakeSurface(r);  // deleted after the DC
    return ::DeleteDC(r.dc);
}

int WINAPI EmuGetDeviceCaps(HDC dc, int index)
{
    {
        std::lock_guard<std::mutex> lock(g_lock);
        auto found = Dcs().find(dc);
        if (found != Dcs().end()) {
            switch (index) {
            case HORZRES: return found->second.width;
            case VERTRES: return found->second.height;
            case LOGPIXELSX:
            case LOGPIXELSY: return g_dpi;
            case TECHNOLOGY: return DT_RASPRINTER;
            // Other indexes fall through to the real call and describe the memory DC, not a
            // printer.
            default: break;
            }
        }
    }
    return ::GetDeviceCaps(dc, index);
}

}  // namespace kvpe

using namespace kvpe;

extern "C" {

// Takes effect when a DC is next created or reset. A 0 for either side goes back to the size of
// the DEVMODE.
int KvPeSetDcPageSize(DWORD width, DWORD height)
{
    std::lock_guard<std::mutex> lock(g_lock);
    g_pageWidth = static_cast<int>(width);
    g_pageHeight = static_cast<int>(height);
    return KVPE_OK;
}

int KvPeSetDcResolution(DWORD dpi)
{
    if (dpi == 0 || dpi > 2880) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(g_lock);
    g_dpi = static_cast<int>(dpi);
    return KVPE_OK;
}

// A count of 0 makes the call fail until KvPeClearDcPages. Setting the same call again replaces
// its count, and a name that no ShouldFail above uses has no effect.
int KvPeFailDcCall(const WCHAR* call, DWORD count)
{
    if (call == nullptr) return KVPE_BAD_ARGUMENT;
    std::lock_guard<std::mutex> lock(g_lock);
    Failures()[call] = count == 0 ? INFINITE : count;
    return KVPE_OK;
}

DWORD KvPeDcPageCount(void)
{
    std::lock_guard<std::mutex> lock(g_lock);
    return static_cast<DWORD>(Pages().size());
}

int KvPeGetDcPage(DWORD index, KvPeDcPage* info, BYTE* pixels, DWORD size)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (index >= Pages().size()) return KVPE_NOT_FOUND;
    const RecordedPage& page = Pages()[index];
    // Filled in before the buffer is checked, so a caller can learn stride and height first and
    // then ask again with stride * height bytes.
    if (info != nullptr) *info = page.info;
    if (pixels != nullptr) {
        const size_t bytes = page.pixels ? page.pixels->Bytes() : 0;
        if (size < bytes) return KVPE_BAD_ARGUMENT;
        if (bytes > 0) std::memcpy(pixels, page.pixels->bits, bytes);
    }
    return KVPE_OK;
}

int KvPeGetDcPageDevmode(DWORD index, BYTE* devmode, DWORD* size)
{
    std::lock_guard<std::mutex> lock(g_lock);
    if (size == nullptr) return KVPE_BAD_ARGUMENT;
    if (index >= Pages().size()) return KVPE_NOT_FOUND;
    const std::vector<uint8_t>& bytes = Pages()[index].devmode;
    return kvpe::HandOutDevmode(static_cast<DWORD>(bytes.size()), devmode, size, [&](BYTE* to) {
        if (!bytes.empty()) std::memcpy(to, bytes.data(), bytes.size());
        return true;
    });
}

DWORD KvPeSharedDcPageCount(void)
{
    return static_cast<DWORD>(kvpe::SharedPageFiles().size());
}

int KvPeGetSharedDcPage(DWORD index, KvPeDcPage* info, BYTE* pixels, DWORD size)
{
    KvPeDcPage header{};
    const kv::platform::UniqueHandle file = kvpe::OpenSharedPage(index, &header);
    if (!file) return KVPE_NOT_FOUND;
    const size_t bytes = static_cast<size_t>(header.stride) * header.height;
    if (info != nullptr) *info = header;
    if (pixels == nullptr) return KVPE_OK;
    if (size < bytes) return KVPE_BAD_ARGUMENT;
    DWORD read = 0;
    // OpenSharedPage left the file just behind the header, where the pixels begin.
    if (!ReadFile(file.get(), pixels, static_cast<DWORD>(bytes), &read, nullptr) || read != bytes) return KVPE_NOT_FOUND;
    return KVPE_OK;
}

int KvPeGetSharedDcPageDevmode(DWORD index, BYTE* devmode, DWORD* size)
{
    if (size == nullptr) return KVPE_BAD_ARGUMENT;
    KvPeDcPage header{};
    const kv::platform::UniqueHandle file = kvpe::OpenSharedPage(index, &header);
    if (!file) return KVPE_NOT_FOUND;
    // The DEVMODE's size and bytes follow the pixels.
    LARGE_INTEGER at{};
    // The header gives the length of the pixels, so the reader can skip them and land on the
    // DEVMODE's size.
    at.QuadPart = static_cast<LONGLONG>(sizeof(header)) + static_cast<LONGLONG>(header.stride) * header.height;
    DWORD read = 0, needed = 0;
    if (!SetFilePointerEx(file.get(), at, nullptr, FILE_BEGIN) || !ReadFile(file.get(), &needed, sizeof needed, &read, nullptr) ||
        read != sizeof needed)
        return KVPE_NOT_FOUND;
    return kvpe::HandOutDevmode(needed, devmode, size, [&](BYTE* to) {
        // Reads on from where the size ended, so no other read of this file may come between.
        return needed == 0 || (ReadFile(file.get(), to, needed, &read, nullptr) && read == needed);
    });
}

// Removes the finished pages of every process that shares the folder, not just this one's.
int KvPeClearSharedDcPages(void)
{
    for (const std::wstring& file : kvpe::SharedPageFiles()) DeleteFileW(file.c_str());
    return KVPE_OK;
}

// Puts the settings back to their start values, with 60 dpi, and drops the scripted failures. Open
// DCs and the shared page files stay.
int KvPeClearDcPages(void)
{
    std::lock_guard<std::mutex> lock(g_lock);
    Pages().clear();
    Failures().clear();
    g_pageWidth = g_pageHeight = 0;
    g_dpi = 60;
    return KVPE_OK;
}

}  // extern "C"

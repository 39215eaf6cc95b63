/*
 * Keeps a print preview behind a JCPHandle: analysed pages are listed in a temporary analysis
 * file, and later calls use that list to find the page files they inspect, change or render.
 * JcPreviewInit builds the handle, and JcPreviewAnalyzePage takes the settings, job data and
 * layout from the first pages and appends the entries the other calls depend on. Duplicates share
 * the analysis file, DEVMODE copy and locks through m_shared but have their own job context. The
 * file lock guards the analysis file; where geometryLock is held together with it, geometryLock is
 * taken first.
 */
#include "driver/gd/jobcontrol/WinPreview.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>
#include <optional>

#include "driver/gd/jobcontrol/WinJob.h"
#include "driver/gd/jobcontrol/WinMappedFile.h"

namespace kv::jobcontrol {

namespace {

// Drive and folder (with its closing backslash) and name with extension of a path.
void SplitPath(const std::wstring& path, std::wstring* folder, std::wstring* name)
{
    const std::size_t cut = path.find_last_of(L"\\/");
    *folder = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
    *name = cut == std::wstring::npos ? path : path.substr(cut + 1);
}

// Copies unit by unit, which loses nothing since wchar_t is 16 bits on Windows.
std::u16string U16(const std::wstring& w) { return std::u16string(w.begin(), w.end()); }

bool CreateAnalysisFile(JcPreviewShared& shared, const std::wstring& folder)
{
    wchar_t name[MAX_PATH] = {};
    std::wstring dir = folder;
    if (dir.size() > 259) return false;
    // With the number 0, GetTempFileNameW picks an unused name and also creates the empty file, so
    // the open below finds it already there. The page folder is tried first; when it cannot be
    // used the temporary folder serves, and the Windows folder when even that is unknown.
    if (dir.empty() || GetTempFileNameW(dir.c_str(), L"JCP", 0, name) == 0) {
        wchar_t temp[MAX_PATH] = {};
        if (GetTempPathW(MAX_PATH, temp) == 0 && GetWindowsDirectoryW(temp, MAX_PATH) == 0) return false;
        if (GetTempFileNameW(temp, L"JCP", 0, name) == 0) return false;
    }
    // Without sharing, nobody else can open the analysis file while this handle lives, so the
    // other functions here map it through the same handle.
    HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    // Both are set only once the file is open, because an empty analysisPath is what the readers
    // take as the sign that there is no analysis file yet.
    shared.analysisFile.reset(h);
    shared.analysisPath = name;
    return true;
}

bool Append(HANDLE file, const std::vector<std::uint8_t>& bytes)
{
    LARGE_INTEGER zero{};
    // The position is moved to the end on each call, so entries follow one another wherever the
    // last access left it.
    if (!SetFilePointerEx(file, zero, nullptr, FILE_END)) return false;
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

using GetJobDataEx2Fn = BOOL(WINAPI*)(void* devmode, std::uint8_t* record, const wchar_t* printer);
using GetJobDataExFn = BOOL(WINAPI*)(void* devmode, std::uint8_t* record);
using GetJobDataFn = BOOL(WINAPI*)(void* devmode, std::uint8_t* record);
using ExFunc1Fn = DWORD(WINAPI*)(DWORD operation, DWORD zero, void* in, void* out);

template <class F>
F Function(HMODULE module, const char* name)
{
    // Null when the module has no such export. Nothing checks that F fits the function, so the
    // type must match its parameters and calling convention exactly.
    return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name)));
}

// Stops at the first zero or after room units, so a fixed array filled without a closing zero is
// not read past its end.
std::wstring BoundedText(const char16_t* text, std::size_t room)
{
    std::size_t n = 0;
    while (n < room && text[n] != 0) ++n;
    return std::wstring(text, text + n);
}

// The UI module's job data: the sheet's margins (with their adjustments) and the page length;
// a module that cannot be loaded or answers no leaves them as they are.
void UiJobData(JCPHandle& handle)
{
    if (handle.m_szModulePath.empty()) return;
    kv::platform::UniqueModule module(LoadLibraryW(handle.m_szModulePath.c_str()));
    if (!module) return;
    CJobCon& job = *handle.m_pJob;
    const std::wstring info = BoundedText(job.m_block.m_szDriverInfoPath, 259);
    const std::wstring printer = BoundedText(job.m_block.m_szPrinterName, 259);
    // The newest form found is used: Ex2 also gets the printer name, and Ex fills the same record
    // without it. The oldest form is asked only when neither exists, not when a newer one answers
    // no.
    auto ex2 = Function<GetJobDataEx2Fn>(module.get(), "DRVUIGetJobDataEx2");
    auto ex = Function<GetJobDataExFn>(module.get(), "DRVUIGetJobDataEx");
    if (ex2 || ex) {
        // The record has the version at 0, margins at 4 to 19, the path at 20, the page length at
        // 540 and the adjustments at 544 to 559. A path of 259 characters takes 518 bytes and ends
        // at 538, so the zero-filled record still leaves it a closing zero before the page length.
        std::vector<std::uint8_t> record(2132, 0);
        const std::uint32_t version = 1;
        std::memcpy(record.data(), &version, 4);
        std::memcpy(record.data() + 20, info.data(), 2 * info.size());
        const BOOL ok = ex2 ? ex2(job.m_pDevMode, record.data(), printer.c_str()) : ex(job.m_pDevMode, record.data());
        if (ok) {
            // Each margin is the sum of two fields: for i = 2 these are at 12 and 552, and values
            // of 100 and -20 give 80.
            for (int i = 0; i < 4; ++i) {
                std::int32_t m, a;
                std::memcpy(&m, record.data() + 4 + 4 * i, 4);
                std::memcpy(&a, record.data() + 544 + 4 * i, 4);
                handle.m_rcMargins[i] = m + a;
            }
            std::memcpy(&handle.m_nPageLength, record.data() + 540, 4);
        }
    } else if (auto old = Function<GetJobDataFn>(module.get(), "DRVUIGetJobData")) {
        // In this shorter record the path starts at 16 and ends at 534 at the latest, leaving two
        // zero bytes to close it. Only the four margins come back, without adjustments, so the
        // page length keeps its value.
        std::vector<std::uint8_t> record(536, 0);
        std::memcpy(record.data() + 16, info.data(), 2 * std::min<std::size_t>(info.size(), 259));
        if (old(job.m_pDevMode, record.data())) std::memcpy(handle.m_rcMargins, record.data(), 16);
    }
}

// JCPCallUIExFunc: the print-mark values (the first five of the target mark) through the UI
// module's settings handle; cleared when they cannot be had.
void UiPrintMarks(JCPHandle& handle)
{
    CJobCon& job = *handle.m_pJob;
    // Turns to 1 only when the whole exchange with the module has worked; anything else leads to
    // the clearing at the end.
    std::int32_t result = 0;
    if (!handle.m_szModulePath.empty()) {
        kv::platform::UniqueModule module(LoadLibraryW(handle.m_szModulePath.c_str()));
        if (auto f = module ? Function<ExFunc1Fn>(module.get(), "DRVUIExFunc1") : nullptr) {
            const std::wstring printer = BoundedText(job.m_block.m_szPrinterName, 259);
            void* in[2] = {job.m_pDevMode, const_cast<wchar_t*>(printer.c_str())};
            void* settings = nullptr;
            // Operation 3 gives the settings, 7 fills the marks from them and 4 releases them. The
            // release comes before either answer is judged, so a refused query does not leave the
            // settings behind.
            if (f(3, 0, in, &settings) == 1) {
                std::uint8_t marks[20] = {};
                const DWORD got = f(7, 0, settings, marks);
                const DWORD released = f(4, 0, settings, nullptr);
                // The marks were collected in a local buffer, so an exchange that fails halfway
                // leaves no partial values in the job.
                if (got == 1 && released == 1) {
                    std::memcpy(job.m_targetMark, marks, sizeof marks);
                    result = 1;
                }
            }
        }
    }
    // 20 bytes are the first five 32-bit values; what follows them in m_targetMark is left alone.
    if (result != 1) std::memset(job.m_targetMark, 0, 20);
}

}  // namespace

JcPreviewShared::~JcPreviewShared()
{
    if (analysisFile) {
        // The file was opened without sharing, so it has to be closed before Windows lets it be
        // deleted by name.
        analysisFile.reset();
        DeleteFileW(analysisPath.c_str());
    }
}

JCPHandle* JcPreviewInit(const wchar_t* modulePath)
{
    // No exception leaves this function: a failed allocation becomes a null handle, and the parts
    // built so far go with their owners.
    try {
        auto handle = std::make_unique<JCPHandle>();
        if (modulePath != nullptr) {
            const std::wstring path(modulePath);
            // The longest path accepted is 259 characters, which with its closing zero fills a
            // buffer of 260.
            if (path.size() >= 260) return nullptr;
            handle->m_szModulePath = path;
        }
        handle->m_shared = std::make_shared<JcPreviewShared>();
        handle->m_pJob = std::make_unique<CJobCon>();
        handle->m_pJob->m_nOutputKind = -1;
        handle->m_pJob->m_words.m_dwRunFlags |= kRunPreview;
        // m_win keeps a plain pointer back to the handle, so it must not be used beyond the
        // handle's life. It has to exist before Bind, which connects the job to it.
        handle->m_win = std::make_unique<JcPreviewWin>(handle.get());
        handle->m_win->Bind(handle->m_pJob.get());
        return handle.release();
    } catch (...) {
        return nullptr;
    }
}

std::int32_t JcPreviewDuplicate(JCPHandle* handle, JCPHandle** out)
{
    if (handle == nullptr || out == nullptr || !handle->m_pJob) return 0;
    try {
        auto copy = std::make_unique<JCPHandle>();
        std::memcpy(copy->m_settings, handle->m_settings, sizeof copy->m_settings);
        copy->m_szPageFolder = handle->m_szPageFolder;
        // The state flags come along, so a duplicate of an analysed handle does not take the first
        // page's settings or the UI margins again.
        copy->m_dwFlags = handle->m_dwFlags | kPreviewDuplicate;
        copy->m_nSheetPos = handle->m_nSheetPos;
        copy->m_nPageNumber = handle->m_nPageNumber;
        copy->m_nPagesPerSheet = handle->m_nPagesPerSheet;
        copy->m_nOrientation = handle->m_nOrientation;
        copy->m_wRevise = handle->m_wRevise;
        copy->m_szModulePath = handle->m_szModulePath;
        std::copy(handle->m_rcMargins, handle->m_rcMargins + 4, copy->m_rcMargins);
        copy->m_nPageLength = handle->m_nPageLength;
        // Shares ownership and does not copy, so pages analysed through either handle go into one
        // analysis file, which lasts until the last handle is freed.
        copy->m_shared = handle->m_shared;
        // The job context's values; its output kinds, cells, stores and tables stay its own.
        const CJobCon& from = *handle->m_pJob;
        auto job = std::make_unique<CJobCon>();
        job->m_block = from.m_block;
        job->m_words = from.m_words;
        job->m_dwStampFlags = from.m_dwStampFlags;
        job->m_nOutputKind = -1;
        job->m_nPosterTiles = from.m_nPosterTiles;
        job->m_nUiMarginX = from.m_nUiMarginX, job->m_nUiMarginY = from.m_nUiMarginY;
        job->m_nUiMarginRight = from.m_nUiMarginRight, job->m_nUiMarginBottom = from.m_nUiMarginBottom;
        job->m_nUiWidth = from.m_nUiWidth, job->m_nUiLength = from.m_nUiLength;
        std::memcpy(job->m_targetMark, from.m_targetMark, sizeof job->m_targetMark);
        // Points into the shared DEVMODE copy, which outlives the original handle if that is freed
        // first. Before job data has been read the vector is empty and the pointer is null.
        job->m_pDevMode = copy->m_shared->devmode.empty() ? nullptr : copy->m_shared->devmode.data();
        copy->m_pJob = std::move(job);
        copy->m_win = std::make_unique<JcPreviewWin>(copy.get());
        // The new job is bound to the copy's own file objects; pointers to those of the original
        // would dangle once the original is freed.
        copy->m_win->Bind(copy->m_pJob.get());
        *out = copy.release();
        return 1;
    } catch (...) {
        return 0;
    }
}

void JcPreviewFree(JCPHandle* handle)
{
    // The shared parts (analysis file, DEVMODE copy, locks) go with the last handle holding them.
    delete handle;
}

std::vector<std::uint8_t> JcPreviewAnalysisBytes(JCPHandle* handle)
{
    std::vector<std::uint8_t> out;
    if (handle == nullptr) return out;
    // The bytes are copied while the lock is held, so an entry being appended is not caught
    // halfway. A null handle, no analysis file and a failed mapping all give the same empty
    // result.
    std::lock_guard<std::mutex> hold(handle->m_shared->fileLock);
    if (handle->m_shared->analysisPath.empty()) return out;
    const auto view = JcMappedFile::MapOpen(handle->m_shared->analysisFile.get());
    if (!view) return out;
    out.assign(view->data(), view->data() + view->size());
    return out;
}

std::int32_t JcPreviewAnalyzePage(JCPHandle* handle, const wchar_t* path)
{
    if (handle == nullptr || !handle->m_pJob) return 0;
    CJobCon& job = *handle->m_pJob;
    // A null path adds no entry and only moves the sheet position on, further down. An empty path
    // adds a blank entry without a file name, under the page number the handle already has.
    if (path != nullptr) {
        JcPreviewShared& shared = *handle->m_shared;
        std::lock_guard<std::mutex> hold(shared.fileLock);
        const std::wstring pagePath(path);
        bool blank = pagePath.empty();
        std::wstring folder, name;
        if (!blank) {
            // The header fields below are read at fixed offsets, so a file shorter than the header
            // is refused before the first of them is touched.
            const auto page = JcMappedFile::Open(pagePath, false);
            if (!page || page->size() < kPageHeaderSize) return 0;
            SplitPath(pagePath, &folder, &name);
            // The first page fixes the folder and the settings.
            if (!(handle->m_dwFlags & kPreviewFirstPage)) {
                if (folder.size() > 259) return 0;
                handle->m_szPageFolder = folder;
                std::memcpy(handle->m_settings, page->data() + kHeaderSettingsAt, kHeaderSettingsSize);
                handle->m_dwFlags |= kPreviewFirstPage;
            }
            // The job data, once: only a bare name in the page folder.
            if (handle->m_nPagesPerSheet == 0) {
                // The name is taken from the page file itself. Requiring a bare name keeps the
                // joined path inside the page folder.
                const std::u16string dataName = JcHeaderJobDataName(page->data());
                if (!JcIsBareFileName(dataName)) return 0;
                const std::wstring dataPath = handle->m_szPageFolder + std::wstring(dataName.begin(), dataName.end());
                if (dataPath.size() > 259) return 0;
                std::uint32_t devmodeLength = 0;
                std::memcpy(&devmodeLength, page->data() + kHeaderDevmodeLength, 4);
                JCJobBlock block{};
                // Block and DEVMODE are read into locals, so a job-data file that cannot be read
                // leaves the job as it was.
                std::vector<std::uint8_t> devmode;
                const auto data = JcMappedFile::Open(dataPath, true);
                if (!data || !JcReadJobData(data->data(), data->size(), devmodeLength, &block, &devmode)) return 0;
                job.m_block = block;
                // The bytes move to their final owner before the pointer is taken, and both come
                // before UiJobData, which hands m_pDevMode to the UI module.
                shared.devmode = std::move(devmode);
                job.m_pDevMode = shared.devmode.data();
                UiJobData(*handle);
                JcPreviewLayout layout;
                // Copied after UiJobData, which may have replaced the margins. The layout step
                // gets them as input, and its result is copied back to the handle below.
                std::copy(handle->m_rcMargins, handle->m_rcMargins + 4, layout.margins);
                JcApplyPreviewLayout(&job, &layout);
                // A count other than 0 also marks the job data as taken. A return before this line
                // leaves it at 0, so the next page tries again.
                handle->m_nPagesPerSheet = layout.pagesPerSheet;
                handle->m_nOrientation = layout.orientation;
                std::copy(layout.margins, layout.margins + 4, handle->m_rcMargins);
            }
            // With this layout flag, a page file that holds nothing beyond its header is recorded
            // as blank.
            if ((job.m_block.m_wLayoutFlags & kLayoutRollTurn) && page->size() == kPageHeaderSize) blank = true;
            std::memcpy(&handle->m_nPageNumber, page->data() + kHeaderPageNumber, 4);
        }
        // One entry per tile, numbered on from the page's number.
        if (shared.analysisPath.empty() && !CreateAnalysisFile(shared, handle->m_szPageFolder)) return 0;
        // The file's own size decides whether the signature is due, so it is written once, ahead
        // of the first entry, even when several handles share the file.
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(shared.analysisFile.get(), &size)) return 0;
        if (size.QuadPart == 0 && !Append(shared.analysisFile.get(), JcAnalysisSignature())) return 0;
        // Outside a poster the tile count may be 0, and the page still needs one entry.
        const std::uint32_t tiles = std::max<std::uint32_t>(job.m_nPosterTiles, 1);
        for (std::uint32_t t = 0; t < tiles; ++t) {
            // Page 5 with four tiles gives entries 5, 6, 7 and 8, all with the same file name.
            // TileIndex relies on that run of equal names.
            auto entry = JcAnalysisEntry(handle->m_nPageNumber + static_cast<std::int32_t>(t), blank, U16(name));
            if (!entry || !Append(shared.analysisFile.get(), *entry)) return 0;
        }
    }
    std::int32_t result = 0;
    // With four pages to a sheet, the first three calls return 0 and the fourth returns its page
    // number and starts the count again. So 0 can mean an unfinished sheet as well as a failure.
    // While the layout is unknown the position counts up but no sheet is completed.
    if (++handle->m_nSheetPos >= handle->m_nPagesPerSheet && handle->m_nPagesPerSheet != 0) {
        result = handle->m_nPageNumber;
        handle->m_nSheetPos = 0;
    }
    // The UI module's margins and lengths, once per handle (each call would shrink the sheet).
    const JCJobBlock& b = job.m_block;
    if (!(handle->m_dwFlags & kPreviewUiTaken) && handle->m_nPagesPerSheet != 0 &&
        ((b.m_dwSettingFlags & (kSettingUiLength | kSettingUiMargins)) || (b.m_dwOutputFlags & kOutputUiMargins))) {
        JcUiData ui;
        if (JcQueryUiData(&job, &ui)) {
            // The margins are applied with the orientation found by the layout step in place of
            // the job's own, which is put back straight afterwards.
            const std::int16_t shown = job.m_block.m_wOrientation;
            job.m_block.m_wOrientation = static_cast<std::int16_t>(handle->m_nOrientation);
            JcApplyUiMargins(&job, ui);
            job.m_block.m_wOrientation = shown;
        }
        // Set even when the query gave nothing, so the UI module is not asked again on the next
        // page.
        handle->m_dwFlags |= kPreviewUiTaken;
    }
    // Unlike the margins, the marks are fetched on each call once the layout is known; they
    // replace the old values and do not add up.
    if (handle->m_nPagesPerSheet != 0) UiPrintMarks(*handle);
    return result;
}

namespace {

// The entries of the analysis file (under the file lock); nothing when it cannot be read.
std::optional<std::vector<JcAnalysisEntryView>> LockedEntries(JcPreviewShared& shared)
{
    // No analysis file yet gives an empty list, while a file that cannot be mapped gives nullopt,
    // which callers report as a failure. The caller must already hold fileLock, since it is not
    // taken here.
    std::vector<JcAnalysisEntryView> out;
    if (shared.analysisPath.empty()) return out;
    const auto view = JcMappedFile::MapOpen(shared.analysisFile.get());
    if (!view) return std::nullopt;
    // An entry that cannot be read is left out and the walk continues.
    for (std::uint64_t i = 0; i < JcAnalysisEntryCount(view->size()); ++i)
        if (auto e = JcReadAnalysisEntry(view->data(), view->size(), i)) out.push_back(*e);
    return out;
}

// Reads the header of a page file of the page folder (a bare name), lets `change` work on it and
// writes it back when `change` says so; false when the file cannot be opened, read or written.
template <class F>
bool WithHeader(const JCPHandle& handle, const std::u16string& name, F change)
{
    if (!JcIsBareFileName(name)) return false;
    const std::wstring path = handle.m_szPageFolder + std::wstring(name.begin(), name.end());
    if (path.size() > 259) return false;
    // The file is opened for writing and without sharing even if `change` only looks. A page file
    // that is read-only or open elsewhere therefore fails, and `change` must not open the same
    // file again.
    const auto page = JcMappedFile::Open(path, true);
    if (!page || page->size() < kPageHeaderSize) return false;
    // `change` works on a copy: a change it gives up on never reaches the file.
    std::uint8_t header[kPageHeaderSize];
    std::memcpy(header, page->data(), sizeof header);
    // A false from `change` means that nothing is to be written, not that it failed: the result is
    // still true. A caller that needs to report an error from inside must carry it out in a
    // variable of its own.
    if (change(header)) std::memcpy(page->data(), header, sizeof header);
    return true;
}

template <class T>
T At(const std::uint8_t* header, std::size_t offset)
{
    T v;
    // Copying the bytes avoids reading through a pointer that may not be aligned for T. The offset
    // is not checked, so the caller must keep the whole value inside the buffer.
    std::memcpy(&v, header + offset, sizeof v);
    return v;
}
template <class T>
void Put(std::uint8_t* header, std::size_t offset, T v)
{
    // Writes as many bytes as T has, so the type of the argument decides how much of the header
    // changes; a 16-bit field needs a 16-bit value.
    std::memcpy(header + offset, &v, sizeof v);
}

// Finds the tile by counting how many entries with the same file name follow the page's entry.
// With four tiles recorded as pages 5 to 8, page 5 has three followers and gives 3 - 3 = 0, and
// page 7 has one and gives 2. A page that is not listed gives the last tile, 3.
std::uint32_t TileIndex(const std::vector<JcAnalysisEntryView>& entries, std::uint32_t tiles, std::int32_t page)
{
    const std::uint32_t start = tiles > 0 ? tiles - 1 : 0;
    std::size_t i = 0;
    while (i < entries.size() && entries[i].page != page) ++i;
    if (i == entries.size()) return start;
    std::uint32_t k = start;
    // Looking at no more than start followers keeps k from dropping below 0, even if more entries
    // carry the same name.
    for (std::size_t j = i + 1; j < entries.size() && j <= i + start && entries[j].name == entries[i].name; ++j) --k;
    return k;
}

}  // namespace

std::uint32_t JcPreviewTileIndex(JCPHandle* handle, std::int32_t page)
{
    if (handle == nullptr || !handle->m_pJob) return 0;
    std::lock_guard<std::mutex> hold(handle->m_shared->fileLock);
    const auto entries = LockedEntries(*handle->m_shared);
    // An unreadable analysis file gives 0, the same answer as for the first tile.
    return entries ? TileIndex(*entries, handle->m_pJob->m_nPosterTiles, page) : 0;
}

std::int32_t JcPreviewGetPagePrint(JCPHandle* handle, std::int32_t page, std::uint32_t* print)
{
    if (handle == nullptr || !handle->m_pJob || print == nullptr) return 0;
    std::lock_guard<std::mutex> hold(handle->m_shared->fileLock);
    const auto entries = LockedEntries(*handle->m_shared);
    if (!entries) return 0;
    const std::uint32_t k = TileIndex(*entries, handle->m_pJob->m_nPosterTiles, page);
    for (const auto& e : *entries) {
        if (e.page != page || e.name.empty()) continue;
        // The flag is the page's tile bit in the header's print mask: a mask of 5 gives 1 for tile
        // 2 and 0 for tile 1. The mask has 32 bits, so the index is cut to 0 to 31. If no listed
        // page file matches, *print keeps its value and the result is still 1.
        const bool ok = WithHeader(*handle, e.name, [&](std::uint8_t* h) {
            *print = (At<std::uint32_t>(h, kHeaderPrintMask) >> (k & 31)) & 1;
            return false;
        });
        if (!ok) return 0;
    }
    return 1;
}

std::int32_t JcPreviewSetPagePrint(JCPHandle* handle, std::int32_t page, std::uint32_t print)
{
    if (handle == nullptr || !handle->m_pJob) return 0;
    const JCJobBlock& b = handle->m_pJob->m_block;
    std::lock_guard<std::mutex> hold(handle->m_shared->fileLock);
    const auto entries = LockedEntries(*handle->m_shared);
    if (!entries) return 0;
    const std::uint32_t k = TileIndex(*entries, handle->m_pJob->m_nPosterTiles, page) & 31;
    std::int32_t result = 1;
    bool changed = false;
    for (const auto& e : *entries) {
        if (e.page != page || e.name.empty()) continue;
        const bool ok = WithHeader(*handle, e.name, [&](std::uint8_t* h) {
            const std::uint32_t mask = At<std::uint32_t>(h, kHeaderPrintMask);
            // Clearing tile 1 in a mask of 15 gives 13; setting it again gives 15.
            const std::uint32_t now = print ? (mask | (1u << k)) : (mask & ~(1u << k));
            // A repeated call with the same state writes nothing and leaves `changed` false, so
            // the pages are not renumbered a second time.
            if (now == mask) return false;
            Put(h, kHeaderPrintMask, now);
            changed = true;
            return true;
        });
        if (!ok) result = 0;   // the walk goes on past such a page
    }
    constexpr std::uint32_t kSettingRenumber = 0x800000;
    if (changed && (b.m_dwSettingFlags & kSettingRenumber)) {
        // Renumbering: the pages from `page` on move up or down by one, with their binding shift.
        bool renumbered = true;
        // In this layout the pages still get new numbers but keep the binding shift they have.
        const bool keepShift = (b.m_wLayoutFlags & kLayoutSeveral) && b.m_wLayoutKind == 2;
        for (const auto& e : *entries) {
            // The selection goes by the number in the analysis entry, which is not rewritten; only
            // the number in the page header moves. The comparison is unsigned, so a negative
            // number counts as a very large one.
            if (static_cast<std::uint32_t>(e.page) < static_cast<std::uint32_t>(page) || e.name.empty()) continue;
            const bool ok = WithHeader(*handle, e.name, [&](std::uint8_t* h) {
                const std::int32_t m = At<std::int32_t>(h, kHeaderPageNumber) + (print ? 1 : -1);
                Put(h, kHeaderPageNumber, m);
                if (!keepShift) {
                    // The side of the binding follows from the new number's parity. With feed
                    // direction 0 and bit 13 clear, page 7 gets +m_wPageGap and page 8 gets
                    // -m_wPageGap; direction 2 gives the opposite signs. SetBindingShift has the
                    // same rule counted from 0, so the two must be changed together.
                    const int bit13 = (b.m_wLayoutFlags >> 13) & 1, odd = m & 1;
                    const bool plus = (b.m_wFeedDir == 0 && odd != bit13) || (b.m_wFeedDir == 1 && odd) ||
                                      (b.m_wFeedDir == 2 && odd == bit13);
                    std::int32_t shift = plus ? b.m_wPageGap : -b.m_wPageGap;
                    // Layout bit 0 without bit 1 means no shift at all, whatever the parity gave.
                    if ((b.m_wLayoutFlags & 0x1) && !(b.m_wLayoutFlags & 0x2)) shift = 0;
                    Put(h, kHeaderFeedShift, shift);
                }
                return true;
            });
            if (!ok) renumbered = false;
        }
        // This bit tells JcPreviewRevisePageAttribute that the jobs need to be brought into line.
        // It is set only when all the pages concerned were rewritten.
        if (renumbered) handle->m_wRevise |= 1;
        else result = 0;
    }
    return result;
}

std::int32_t JcPreviewWatermarkIO(JCPHandle* handle, int write, std::uint8_t* record)
{
    if (handle == nullptr || !handle->m_pJob || record == nullptr) return 0;
    // The record: three i16 (header 104, 106, 108), 260 characters of text (header 110), then
    // the 20 bytes of header 632 to 651.
    constexpr std::size_t kText = 110, kTextBytes = 520, kTail = 632, kTailBytes = 20;
    if (write) {
        // Checked before a page file is touched, so a record without a closing zero changes
        // nothing. Character i lies at byte 6 + 2i, the last one at 524.
        bool ended = false;
        for (std::size_t i = 0; i < 260 && !ended; ++i) ended = At<char16_t>(record, 6 + 2 * i) == 0;
        if (!ended) return 0;   // a text without its end within 260 characters
    }
    std::lock_guard<std::mutex> hold(handle->m_shared->fileLock);
    const auto entries = LockedEntries(*handle->m_shared);
    if (!entries) return 0;
    for (const auto& e : *entries) {
        if (e.name.empty()) continue;
        const bool ok = WithHeader(*handle, e.name, [&](std::uint8_t* h) {
            if (!write) {
                std::memcpy(record, h + kHeaderStamp, 6);
                std::memcpy(record + 6, h + kText, kTextBytes);
                std::memcpy(record + 6 + kTextBytes, h + kTail, kTailBytes);
                // A header whose watermark flag is 0 is reported with -1 in the first field, and
                // the write below turns -1 back into 0. A record that is read and written back
                // therefore keeps the flag's state.
                if (At<std::int32_t>(h, kHeaderWatermark) == 0) Put<std::int16_t>(record, 0, -1);
                return false;
            }
            std::memcpy(h + kHeaderStamp, record, 6);
            std::memcpy(h + kText, record + 6, kTextBytes);
            std::memcpy(h + kTail, record + 6 + kTextBytes, kTailBytes);
            Put<std::int32_t>(h, kHeaderWatermark, At<std::int16_t>(record, 0) != -1 ? 1 : 0);
            return true;
        });
        // A page file that fails ends the walk. When writing, the record goes to all the listed
        // pages, not just one; when no entry has a file, the result is 1 and nothing is touched.
        if (!ok) return 0;
        if (!write) return 1;   // the first page only
    }
    return 1;
}

namespace {

constexpr std::uint32_t kOutputSecondSide = 0x800000, kOutputTurnBack = 0x40000000, kOutputKeepGap = 0x4000,
                        kOutputGapAlways = 0x1000000;
// Tests the same bit as kSettingRenumber in JcPreviewSetPagePrint and must stay equal to it, since
// one function leaves the work that the other finishes. kOutputSecondSide has this value too but
// belongs to m_dwOutputFlags.
constexpr std::uint32_t kSettingRenumberPages = 0x800000;
// Byte offsets in JCJobBlock from which the feed direction and gap are reloaded before each
// revision, so that one revision does not build on the result of the last.
constexpr std::size_t kBlockAltFeedDir = 2156, kBlockAltGap = 2158;

// Swaps 1 and 2; a value that is neither becomes 1.
std::int16_t Turn(std::int16_t o) { return o == 1 ? 2 : 1; }

// JCPSetBindingShift: the page's binding shift from its recorded number.
void SetBindingShift(const JCJobBlock& b, std::uint8_t* header)
{
    // For these layouts the header keeps the shift it has.
    if (!(b.m_wLayoutFlags & kLayoutRollTurn) || ((b.m_wLayoutFlags & kLayoutSeveral) && b.m_wLayoutKind == 2)) return;
    const std::int32_t page = At<std::int32_t>(header, kHeaderPageNumber);
    // Counts from 0, so parity is reversed against the page number: page 7 gives 6, which is even,
    // and with feed direction 0 and bit 13 clear the shift is +m_wPageGap. Numbers of 0 and below
    // are treated like page 1.
    const std::int32_t n = page > 0 ? page - 1 : 0;
    const int bit13 = (b.m_wLayoutFlags >> 13) & 1, odd = n & 1;
    const bool plus = (b.m_wFeedDir == 0 && odd == bit13) || (b.m_wFeedDir == 1 && !odd) || (b.m_wFeedDir == 2 && odd != bit13);
    std::int32_t shift = plus ? b.m_wPageGap : -b.m_wPageGap;
    if ((b.m_wLayoutFlags & 0x1) && !(b.m_wLayoutFlags & 0x2)) shift = 0;
    Put(header, kHeaderFeedShift, shift);
}

// JCPReviseBinding: this job's feed direction, gap and second-side flag after the previous job.
void ReviseBinding(JCJobBlock& job, const JCJobBlock& previous, std::int32_t page)
{
    const std::int16_t o = job.m_wOrientation, e = previous.m_wOrientation;
    const std::uint32_t prevOut = previous.m_dwOutputFlags;
    // When the orientation does not change from the previous job, or that job lacks the flag, all
    // three fields stay as the caller set them, including a cleared second-side flag.
    if (!(previous.m_wLayoutFlags & kLayoutRollTurn) || o == e) return;
    const std::int16_t c = previous.m_wFeedDir;
    if (c == 1) {
        if (job.m_wFeedDir != 2) {
            // After direction 1 the job goes to 2 or 0; a job that already has 2 keeps it. 2 needs
            // a previous job of kind 1 without the second-side flag and a change from orientation
            // 1 to 2, and with the turn-back flag also an even page number.
            const bool two = previous.m_wLayoutKind == 1 && !(prevOut & kOutputSecondSide) && e == 1 && o == 2 &&
                             (!(prevOut & kOutputTurnBack) || page % 2 == 0);
            job.m_wFeedDir = two ? 2 : 0;
        }
        if ((prevOut & kOutputKeepGap) && (prevOut & kOutputGapAlways)) job.m_wPageGap = previous.m_wPageGap;
    } else {
        // After direction 0 or 2 the job gets 1. Its gap is taken over from the previous job only
        // with the keep-gap flag, and then either after direction 2 with orientation 1 or 2, or
        // with the gap-always flag.
        job.m_wFeedDir = 1;
        if ((prevOut & kOutputKeepGap) && ((c == 2 && (e == 1 || e == 2)) || (prevOut & kOutputGapAlways)))
            job.m_wPageGap = previous.m_wPageGap;
    }
    const std::int16_t d = job.m_wFeedDir;
    std::int16_t oo = o, ee = e;
    // Kind 1 is judged with both orientations turned. These are copies, so the blocks themselves
    // keep theirs.
    if (previous.m_wLayoutKind == 1) oo = Turn(oo), ee = Turn(ee);
    bool set = false;
    // A previous job that already has the second-side flag leaves `set` false, so the flag does
    // not carry on to the next one. Example with kind 0 and no output flags: from direction 0 and
    // orientation 1 to orientation 2, the direction becomes 1 and the flag is set.
    if (!(prevOut & kOutputSecondSide)) {
        if (prevOut & kOutputTurnBack) set = (c == 2 && d == 1) || (c == 1 && d == 2);
        else if (ee == 1) set = (c == 0 && oo == 2 && d == 1) || (c == 1 && oo == 2 && d == 2);
        else if (ee == 2) set = (c == 1 && oo == 1 && d == 0) || (c == 2 && oo == 1 && d == 1);
    }
    if (set) job.m_dwOutputFlags |= kOutputSecondSide;
    else job.m_dwOutputFlags &= ~kOutputSecondSide;
}

// The job block of a job-data file in the page folder, and writing its binding fields back.
bool ReadJobDataBlock(const JCPHandle& handle, const std::u16string& name, JCJobBlock* block)
{
    if (!JcIsBareFileName(name)) return false;
    const std::wstring path = handle.m_szPageFolder + std::wstring(name.begin(), name.end());
    if (path.size() > 259) return false;
    // The file is opened without sharing and closed again on return, which lets
    // WriteJobDataBinding open the same file right afterwards.
    const auto data = JcMappedFile::Open(path, true);
    if (!data || data->size() < kJobDataDevmodeAt) return false;
    std::memcpy(block, data->data() + kJobDataBlockAt, sizeof *block);
    return true;
}

bool WriteJobDataBinding(const JCPHandle& handle, const std::u16string& name, const JCJobBlock& block)
{
    const std::wstring path = handle.m_szPageFolder + std::wstring(name.begin(), name.end());
    if (!JcIsBareFileName(name) || path.size() > 259) return false;
    const auto data = JcMappedFile::Open(path, true);
    if (!data || data->size() < kJobDataDevmodeAt) return false;
    // Offsets are relative to the block inside the file. Only the three binding fields are
    // written, so the recorded orientation and the rest of the file stay as they are.
    auto write = [&](std::size_t offset, const void* value, std::size_t size) {
        std::memcpy(data->data() + kJobDataBlockAt + offset, value, size);
    };
    write(offsetof(JCJobBlock, m_wFeedDir), &block.m_wFeedDir, 2);
    write(offsetof(JCJobBlock, m_wPageGap), &block.m_wPageGap, 2);
    write(offsetof(JCJobBlock, m_dwOutputFlags), &block.m_dwOutputFlags, 4);
    return true;
}

}  // namespace

std::int32_t JcPreviewRevisePageAttribute(JCPHandle** handles, std::uint32_t count, std::uint32_t index,
                                          std::uint32_t print)
{
    if (handles == nullptr || index >= count || handles[index] == nullptr || !handles[index]->m_pJob) return 0;
    JCPHandle& changed = *handles[index];
    // The mark left by JcPreviewSetPagePrint is used up here, even if the call then finds nothing
    // to do. A second call without another change returns 1 at once.
    const bool wasRevised = (changed.m_wRevise & 1) != 0;
    changed.m_wRevise &= ~1u;
    const JCJobBlock& cb = changed.m_pJob->m_block;
    if (!wasRevised || count < 2 || !(cb.m_dwSettingFlags & kSettingRenumberPages) ||
        ((cb.m_wLayoutFlags & kLayoutSeveral) && cb.m_wLayoutKind == 2))
        return 1;
    // The last job before this one that had a page to print; the binding of the next such job is
    // worked out against it.
    JCJobBlock* previous = nullptr;
    bool turned = false;
    for (std::uint32_t n = 0; n < count; ++n) {
        JCPHandle* h = handles[n];
        // A missing handle ends the walk, but the result is still 1 for the jobs already done.
        if (h == nullptr || !h->m_pJob) break;
        JCJobBlock& job = h->m_pJob->m_block;
        std::optional<std::vector<JcAnalysisEntryView>> entries;
        {
            // Held only while the list is read and taken anew for each page file below. The mutex
            // is not recursive, so it must be free again by then; duplicates in the array even
            // share the same one.
            std::lock_guard<std::mutex> hold(h->m_shared->fileLock);
            entries = LockedEntries(*h->m_shared);
        }
        if (!entries) return 0;
        bool revised = false;
        for (const auto& e : *entries) {
            if (e.name.empty()) continue;
            std::lock_guard<std::mutex> hold(h->m_shared->fileLock);
            // Needed beside `ok`, because WithHeader also returns true when the callback gives up
            // with false.
            bool failed = false;
            const bool ok = WithHeader(*h, e.name, [&](std::uint8_t* header) {
                // Jobs behind the changed one move by one page. The changed job itself was already
                // renumbered by JcPreviewSetPagePrint and must not move twice.
                if (n > index) Put(header, kHeaderPageNumber, At<std::int32_t>(header, kHeaderPageNumber) + (print ? 1 : -1));
                // A page whose first print bit is clear still has its new number written but takes
                // no part in the binding.
                if (!(At<std::uint32_t>(header, kHeaderPrintMask) & 1)) return true;
                // The binding is worked out once per job, on its first printed page; the later
                // pages use the result for their shift.
                if (!revised) {
                    // Remembered so that the job-data file is rewritten only if one of the three
                    // values has really changed.
                    const std::int16_t keptFeed = job.m_wFeedDir, keptGap = job.m_wPageGap;
                    const std::uint32_t keptOut = job.m_dwOutputFlags;
                    std::memcpy(&job.m_wFeedDir, reinterpret_cast<const std::uint8_t*>(&job) + kBlockAltFeedDir, 2);
                    std::memcpy(&job.m_wPageGap, reinterpret_cast<const std::uint8_t*>(&job) + kBlockAltGap, 2);
                    job.m_dwOutputFlags &= ~kOutputSecondSide;
                    JCJobBlock recorded{};
                    const std::u16string dataName = JcHeaderJobDataName(header);
                    if (!ReadJobDataBlock(*h, dataName, &recorded)) {
                        failed = true;
                        return false;
                    }
                    // ReviseBinding has to compare the orientations recorded in the job data,
                    // which may differ from those in memory. They are put into the blocks for that
                    // one call and both blocks get their own back afterwards.
                    const std::int16_t ownOrientation = job.m_wOrientation;
                    const std::int16_t prevOrientation = previous ? previous->m_wOrientation : 0;
                    // `turned` says that the previous job's recorded orientation differed from the
                    // one in memory: a block showing 1 is then compared as 2.
                    if (turned && previous) previous->m_wOrientation = Turn(previous->m_wOrientation);
                    const bool replaced = job.m_wOrientation != recorded.m_wOrientation;
                    if (replaced) job.m_wOrientation = recorded.m_wOrientation;
                    if (previous) ReviseBinding(job, *previous, At<std::int32_t>(header, kHeaderPageNumber));
                    if (previous) previous->m_wOrientation = prevOrientation;
                    job.m_wOrientation = ownOrientation;
                    turned = replaced;
                    if ((job.m_wFeedDir != keptFeed || job.m_wPageGap != keptGap || job.m_dwOutputFlags != keptOut) &&
                        !WriteJobDataBinding(*h, dataName, job)) {
                        failed = true;
                        return false;
                    }
                    revised = true;
                }
                // Comes after the new page number and the revised binding are in place, since the
                // shift is computed from both.
                SetBindingShift(job, header);
                return true;
            });
            if (!ok || failed) return 0;
        }
        // A job without a printed page is passed over, so the next one is compared with the job
        // before it.
        if (revised) previous = &job;
    }
    return 1;
}

std::int32_t JcPreviewGetPageData2(JCPHandle* handle, std::int32_t page, std::uint8_t* data, std::uint8_t* gap)
{
    if (handle == nullptr || !handle->m_pJob || data == nullptr) return 0;
    CJobCon& job = *handle->m_pJob;
    JcPageDataInput in;
    in.page = page;
    // Before the first analysis the count and the orientation are 0; both are replaced by 1.
    in.pagesPerSheet = std::max<std::uint32_t>(handle->m_nPagesPerSheet, 1);
    in.orientation = handle->m_nOrientation ? handle->m_nOrientation : 1;
    std::copy(handle->m_rcMargins, handle->m_rcMargins + 4, in.margins);
    in.pageLength = handle->m_nPageLength;
    // Stays the requested number unless the setting asks for recorded numbers and a page header
    // can be read.
    in.recordedPage = page;
    {
        std::lock_guard<std::mutex> hold(handle->m_shared->fileLock);
        const auto entries = LockedEntries(*handle->m_shared);
        if (!entries) return 0;
        in.tile = TileIndex(*entries, job.m_nPosterTiles, page);
        std::size_t cell = 0;
        for (const auto& e : *entries) {
            if (e.page != page) continue;
            // Keeps the blank marks of the first four entries with this number, in file order;
            // more of them do not fit the array and are ignored.
            if (cell < 4) in.blankCell[cell++] = e.blank;
            // JCPGetPageSide's recorded number: that of the last entry's page file.
            if ((job.m_block.m_dwSettingFlags & kSettingRenumberPages) && !e.name.empty())
                WithHeader(*handle, e.name, [&](std::uint8_t* h) {
                    in.recordedPage = At<std::int32_t>(h, kHeaderPageNumber);
                    return false;
                });
        }
    }
    // Taken after the file lock has been released. JcHandleRenderRectEx holds this lock while it
    // takes the file lock, so nesting them the other way round here could make two threads wait
    // for each other for ever.
    std::lock_guard<std::mutex> geometry(handle->m_shared->geometryLock);
    JcPreviewPageData(&job, in, data, gap);
    return 1;
}

// ---- Renderings ------------------------------------------------------------------------

JcPreviewWin::JcPreviewWin(JCPHandle* handle) : m_handle(handle), m_hPageHeap(HeapCreate(0, 704, 0)) {}

JcPreviewWin::~JcPreviewWin()
{
    // The kept lists before the rendering module and the heaps.
    m_kept.ForgetAll();
}

void JcPreviewWin::Bind(CJobCon* job)
{
    // The job gets plain pointers to members of this object, so the object must stay in place for
    // as long as the job may use them.
    job->m_pSegmentFiles = &m_segmentFiles;
    job->m_pImageFiles = &m_imageFiles;
    job->m_pStampFiles = &m_stampFiles;
    job->m_pDateStamp = &m_dateStamp;
}

JcRenderModule* JcPreviewWin::RenderModule(CJobCon* job)
{
    const JCJobBlock& b = job->m_block;
    auto text = [](const char16_t* p, std::size_t n) { return std::u16string(p, std::find(p, p + n, u'\0')); };
    const std::u16string info = text(b.m_szDriverInfoPath, 260);
    // Refreshed on each call, even when the module is already loaded. AttachRedEye reads the path
    // from here, so this method has to run before it.
    m_stampFiles.driverInfoPath = info;
    m_stampFiles.printerName = text(b.m_szPrinterName, 260);
    if (!m_render) {
        // A text of 260 units has no closing zero in its array and is refused like an empty one.
        if (info.empty() || info.size() >= 260) return nullptr;
        // Becomes the kept module only after loading has succeeded, so a failure is tried again on
        // the next call. Once loaded, it stays even if the path changes.
        auto render = std::make_unique<CRenderBinding>();
        if (!render->LoadRendering(info)) return nullptr;
        m_render = std::move(render);
    }
    return m_render.get();
}

void JcPreviewWin::AttachRedEye(CJobCon* job)
{
    auto redEye = std::make_unique<CRedEye>(&m_moduleLoader);
    // On failure the job simply gets no red-eye object from this call.
    if (redEye->Load(m_stampFiles.driverInfoPath, job->m_block.m_wRedEyeMode, SystemProfileReader()) != 0) return;
    m_redEye = std::move(redEye);
    job->m_pRedEye = m_redEye.get();
}

void JcPreviewWin::DetachRedEye(CJobCon* job)
{
    // The job lets go of the object before it is destroyed, so it is not left with a dangling
    // pointer.
    job->m_pRedEye = nullptr;
    m_redEye.reset();
}

std::optional<std::int32_t> JcPreviewWin::RecordedPageNumber(const std::u16string& name)
{
    if (!JcIsBareFileName(name)) return std::nullopt;
    const std::wstring path = m_handle->m_szPageFolder + std::wstring(name.begin(), name.end());
    if (path.size() > 259) return std::nullopt;
    // Needs no write access and lets other readers in, unlike WithHeader, which opens the file for
    // itself alone.
    const auto page = JcMappedFile::OpenForReading(path);
    if (!page || page->size() < kPageHeaderSize) return std::nullopt;
    return At<std::int32_t>(page->data(), kHeaderPageNumber);
}

CJobPage* JcPreviewWin::AllocPage(CJobCon* job, const std::u16string& name, std::uint32_t cell, CRecordList* kept)
{
    // An empty name is allowed and makes a page without a file: the constructor then gets a null
    // path.
    std::u16string path;
    if (!name.empty()) {
        // Only bare names of the page folder, the whole path within 259 characters.
        if (!JcIsBareFileName(name)) return nullptr;
        path = U16(m_handle->m_szPageFolder) + name;
        if (path.size() > 259) return nullptr;
    }
    HANDLE heap = m_hPageHeap.get();
    // The page lives in heap memory taken here and is constructed in place, so it has to go back
    // through ReleasePage and not through delete.
    void* block = JobHeapAlloc(sizeof(CJobPage), heap, heap);
    if (block == nullptr) return nullptr;
    // The cell picks one of four store slots and wraps round: cell 5 uses slot 1.
    return new (block) CJobPage(job, nullptr, 0, path.empty() ? nullptr : path.c_str(), 0, &job->m_pStoreSlot[cell & 3],
                                kept);
}

void JcPreviewWin::ReleasePage(CJobCon*, CJobPage* page)
{
    // Placement new has no matching delete, so the destructor is called by hand, and before the
    // memory goes.
    page->~CJobPage();
    JobHeapFree(page);
}

void* JcPreviewWin::CreateRecordHeap(std::uint64_t initialSize)
{
    // Matters where SIZE_T has 32 bits: the cast below would otherwise cut the size down.
    if (initialSize > SIZE_MAX) return nullptr;
    // Replaces an earlier record heap, so nothing allocated from that one may still be in use. The
    // maximum of 0 lets the new heap grow.
    m_hRecordHeap.reset(HeapCreate(0, static_cast<SIZE_T>(initialSize), 0));
    return m_hRecordHeap.get();
}

std::uint64_t JcPreviewWin::AvailablePhysicalMemory()
{
    MEMORYSTATUSEX status{};
    // Windows refuses the call if the structure's length is not set first. A failure is reported
    // as 0 bytes available.
    status.dwLength = sizeof status;
    return GlobalMemoryStatusEx(&status) ? status.ullAvailPhys : 0;
}

void JcPreviewWin::SetRedEyeReduced(CJobCon*, bool reduced)
{
    // Without an attached red-eye object there is nothing to switch; the setting is not remembered
    // for one attached later.
    if (!m_redEye) return;
    if (reduced) m_redEye->m_dwFlags |= CRedEye::kSkipImagePath;
    else m_redEye->m_dwFlags &= ~CRedEye::kSkipImagePath;
}

std::int32_t JcHandleRenderRect(JCPHandle* handle, std::int32_t page, const JcPreviewTarget* target,
                                const std::int32_t area[4], float scale)
{
    if (handle == nullptr || !handle->m_pJob || !handle->m_win || target == nullptr || area == nullptr) return 0;
    JcPreviewShared& shared = *handle->m_shared;
    // The entries are copied out and the lock released before rendering, because the renderer is
    // handed the same mutex and could not lock it while it is still held here.
    std::vector<JcAnalysisEntryView> entries;
    {
        std::lock_guard<std::mutex> hold(shared.fileLock);
        auto read = LockedEntries(shared);
        if (!read) return 0;
        entries = std::move(*read);
    }
    // Points to the local list, so the sheet is valid only during this call.
    JcPreviewSheet sheet{&entries, std::max<std::uint32_t>(handle->m_nPagesPerSheet, 1), &shared.fileLock};
    return JcPreviewRenderRect(handle->m_pJob.get(), handle->m_win->m_kept, *handle->m_win, sheet, page, *target, area,
                               scale);
}

std::int32_t JcHandleRenderRectEx(JCPHandle* handle, std::int32_t page, const JcPreviewTarget* target,
                                  std::int32_t area[4], float scale, std::int32_t wholePoster)
{
    if (!wholePoster) return JcHandleRenderRect(handle, page, target, area, scale);
    if (handle == nullptr || !handle->m_pJob || area == nullptr) return 0;
    // Held for the whole rendering: the job's geometry is changed for the poster meanwhile, and
    // JcPreviewGetPageData2, which takes the same lock, must not see those values.
    std::lock_guard<std::mutex> geometry(handle->m_shared->geometryLock);
    JcPosterSaved saved;
    JcPosterWholeArea(handle->m_pJob.get(), area, &scale, &saved);
    const std::int32_t result = JcHandleRenderRect(handle, page, target, area, scale);
    // Runs whether or not the rendering succeeded, and before the lock goes, so the next holder
    // finds the job's own geometry again.
    JcPosterRestore(handle->m_pJob.get(), saved);
    return result;
}

void JcHandleCancelRender(JCPHandle* handle)
{
    // Takes no lock on purpose of timing: a whole-poster rendering holds geometryLock until it
    // ends, and a cancel that waited for it would come too late.
    if (handle != nullptr) JcPreviewCancel(handle->m_pJob.get());
}

std::int32_t JcHandleRenderProgress(JCPHandle* handle, std::int32_t out[2])
{
    if (handle == nullptr) return 0;
    // Takes no lock either, so progress can be asked from another thread while a rendering runs.
    return JcPreviewProgress(handle->m_pJob.get(), out);
}

}  // namespace kv::jobcontrol

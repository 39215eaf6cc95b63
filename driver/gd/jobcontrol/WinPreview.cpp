#include "driver/gd/jobcontrol/WinPreview.h"

#include <algorithm>
#include <cstring>

#include "driver/gd/jobcontrol/WinJob.h"

namespace kv::jobcontrol {

namespace {

constexpr std::uint64_t kFourGiB = 1ull << 32;

// The whole file at `path` (read and write access, not shared, existing), below 4 GiB.
bool ReadWhole(const std::wstring& path, std::vector<std::uint8_t>* out)
{
    kv::platform::UniqueHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                                FILE_ATTRIBUTE_TEMPORARY, nullptr));
    if (!file) return false;
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file.get(), &size) || size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) >= kFourGiB)
        return false;
    out->assign(static_cast<std::size_t>(size.QuadPart), 0);
    std::size_t done = 0;
    while (done < out->size()) {
        DWORD got = 0;
        const DWORD ask = static_cast<DWORD>(std::min<std::size_t>(out->size() - done, 1u << 24));
        if (!ReadFile(file.get(), out->data() + done, ask, &got, nullptr) || got == 0) return false;
        done += got;
    }
    return true;
}

// Drive and folder (with its closing backslash) and name with extension of a path.
void SplitPath(const std::wstring& path, std::wstring* folder, std::wstring* name)
{
    const std::size_t cut = path.find_last_of(L"\\/");
    *folder = cut == std::wstring::npos ? std::wstring() : path.substr(0, cut + 1);
    *name = cut == std::wstring::npos ? path : path.substr(cut + 1);
}

std::u16string U16(const std::wstring& w) { return std::u16string(w.begin(), w.end()); }

bool CreateAnalysisFile(JcPreviewShared& shared, const std::wstring& folder)
{
    wchar_t name[MAX_PATH] = {};
    std::wstring dir = folder;
    if (dir.size() > 259) return false;
    if (dir.empty() || GetTempFileNameW(dir.c_str(), L"JCP", 0, name) == 0) {
        wchar_t temp[MAX_PATH] = {};
        if (GetTempPathW(MAX_PATH, temp) == 0 && GetWindowsDirectoryW(temp, MAX_PATH) == 0) return false;
        if (GetTempFileNameW(temp, L"JCP", 0, name) == 0) return false;
    }
    HANDLE h = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_TEMPORARY, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    shared.analysisFile = h;
    shared.analysisPath = name;
    return true;
}

bool Append(HANDLE file, const std::vector<std::uint8_t>& bytes)
{
    LARGE_INTEGER zero{};
    if (!SetFilePointerEx(file, zero, nullptr, FILE_END)) return false;
    DWORD written = 0;
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

}  // namespace

JcPreviewShared::~JcPreviewShared()
{
    if (analysisFile != INVALID_HANDLE_VALUE) {
        CloseHandle(analysisFile);
        DeleteFileW(analysisPath.c_str());
    }
}

JCPHandle* JcPreviewInit(const wchar_t* modulePath)
{
    try {
        auto handle = std::make_unique<JCPHandle>();
        if (modulePath != nullptr) {
            const std::wstring path(modulePath);
            if (path.size() >= 260) return nullptr;
            handle->m_szModulePath = path;
        }
        handle->m_shared = std::make_shared<JcPreviewShared>();
        handle->m_pJob = std::make_unique<CJobCon>();
        handle->m_pJob->m_nOutputKind = -1;
        handle->m_pJob->m_words.m_dwRunFlags |= kRunPreview;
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
        copy->m_dwFlags = handle->m_dwFlags | kPreviewDuplicate;
        copy->m_nSheetPos = handle->m_nSheetPos;
        copy->m_nPageNumber = handle->m_nPageNumber;
        copy->m_nPagesPerSheet = handle->m_nPagesPerSheet;
        copy->m_nOrientation = handle->m_nOrientation;
        copy->m_wRevise = handle->m_wRevise;
        copy->m_szModulePath = handle->m_szModulePath;
        std::copy(handle->m_rcMargins, handle->m_rcMargins + 4, copy->m_rcMargins);
        copy->m_nPageLength = handle->m_nPageLength;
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
        job->m_pDevMode = copy->m_shared->devmode.empty() ? nullptr : copy->m_shared->devmode.data();
        copy->m_pJob = std::move(job);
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
    std::lock_guard<std::mutex> hold(handle->m_shared->fileLock);
    if (handle->m_shared->analysisPath.empty()) return out;
    HANDLE file = handle->m_shared->analysisFile;
    LARGE_INTEGER size{}, zero{};
    if (!GetFileSizeEx(file, &size) || size.QuadPart < 0 || static_cast<std::uint64_t>(size.QuadPart) >= kFourGiB) return out;
    out.resize(static_cast<std::size_t>(size.QuadPart));
    if (!SetFilePointerEx(file, zero, nullptr, FILE_BEGIN)) return {};
    DWORD got = 0;
    if (!out.empty() && (!ReadFile(file, out.data(), static_cast<DWORD>(out.size()), &got, nullptr) || got != out.size()))
        return {};
    return out;
}

std::int32_t JcPreviewAnalyzePage(JCPHandle* handle, const wchar_t* path)
{
    if (handle == nullptr || !handle->m_pJob) return 0;
    CJobCon& job = *handle->m_pJob;
    if (path != nullptr) {
        JcPreviewShared& shared = *handle->m_shared;
        std::lock_guard<std::mutex> hold(shared.fileLock);
        const std::wstring pagePath(path);
        bool blank = pagePath.empty();
        std::wstring folder, name;
        if (!blank) {
            std::vector<std::uint8_t> page;
            if (!ReadWhole(pagePath, &page) || page.size() < kPageHeaderSize) return 0;
            SplitPath(pagePath, &folder, &name);
            // The first page fixes the folder and the settings.
            if (!(handle->m_dwFlags & kPreviewFirstPage)) {
                if (folder.size() > 259) return 0;
                handle->m_szPageFolder = folder;
                std::memcpy(handle->m_settings, page.data() + kHeaderSettingsAt, kHeaderSettingsSize);
                handle->m_dwFlags |= kPreviewFirstPage;
            }
            // The job data, once: only a bare name in the page folder.
            if (handle->m_nPagesPerSheet == 0) {
                const std::u16string dataName = JcHeaderJobDataName(page.data());
                if (!JcIsBareFileName(dataName)) return 0;
                const std::wstring dataPath = handle->m_szPageFolder + std::wstring(dataName.begin(), dataName.end());
                if (dataPath.size() > 259) return 0;
                std::vector<std::uint8_t> data;
                std::uint32_t devmodeLength = 0;
                std::memcpy(&devmodeLength, page.data() + kHeaderDevmodeLength, 4);
                JCJobBlock block{};
                std::vector<std::uint8_t> devmode;
                if (!ReadWhole(dataPath, &data) || !JcReadJobData(data.data(), data.size(), devmodeLength, &block, &devmode))
                    return 0;
                job.m_block = block;
                shared.devmode = std::move(devmode);
                job.m_pDevMode = shared.devmode.data();
                JcPreviewLayout layout;
                std::copy(handle->m_rcMargins, handle->m_rcMargins + 4, layout.margins);
                JcApplyPreviewLayout(&job, &layout);
                handle->m_nPagesPerSheet = layout.pagesPerSheet;
                handle->m_nOrientation = layout.orientation;
                std::copy(layout.margins, layout.margins + 4, handle->m_rcMargins);
            }
            if ((job.m_block.m_wLayoutFlags & kLayoutRollTurn) && page.size() == kPageHeaderSize) blank = true;
            std::memcpy(&handle->m_nPageNumber, page.data() + kHeaderPageNumber, 4);
        }
        // One entry per tile, numbered on from the page's number.
        if (shared.analysisPath.empty() && !CreateAnalysisFile(shared, handle->m_szPageFolder)) return 0;
        LARGE_INTEGER size{};
        if (!GetFileSizeEx(shared.analysisFile, &size)) return 0;
        if (size.QuadPart == 0 && !Append(shared.analysisFile, JcAnalysisSignature())) return 0;
        const std::uint32_t tiles = std::max<std::uint32_t>(job.m_nPosterTiles, 1);
        for (std::uint32_t t = 0; t < tiles; ++t) {
            auto entry = JcAnalysisEntry(handle->m_nPageNumber + static_cast<std::int32_t>(t), blank, U16(name));
            if (!entry || !Append(shared.analysisFile, *entry)) return 0;
        }
    }
    std::int32_t result = 0;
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
            const std::int16_t shown = job.m_block.m_wOrientation;
            job.m_block.m_wOrientation = static_cast<std::int16_t>(handle->m_nOrientation);
            JcApplyUiMargins(&job, ui);
            job.m_block.m_wOrientation = shown;
        }
        handle->m_dwFlags |= kPreviewUiTaken;
    }
    return result;
}

}  // namespace kv::jobcontrol

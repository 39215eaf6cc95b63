// The preview handle of the preview exports (JCPInit, JCPDuplicateHandle, JCPFree,
// JCPAnalyzePage): the first page's settings and folder, the job data read once from the job-data
// file the page names, the analysis file listing the pages seen, and the preview's job context.
// A duplicate shares the analysis file, the DEVMODE copy and both locks with the handle it was
// copied from; the shared parts are counted, so either may be freed first and the analysis file
// goes with the last of them.
#pragma once

#ifdef _WIN32
#include <windows.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/DateStamp.h"
#include "driver/gd/jobcontrol/JobContext.h"
#include "driver/gd/jobcontrol/PreviewAnalysis.h"
#include "driver/gd/jobcontrol/PreviewRender.h"
#include "driver/gd/jobcontrol/RedEye.h"
#include "driver/gd/jobcontrol/WinPlatform.h"
#include "driver/gd/jobcontrol/WinRender.h"
#include "platform/handles.h"

namespace kv::jobcontrol {

// What a handle shares with its duplicates.
struct JcPreviewShared {
    ~JcPreviewShared();
    std::mutex fileLock;       // the analysis file and every opening of a page or job-data file
    std::mutex geometryLock;   // the job's sheet geometry
    kv::platform::UniqueHandle analysisFile;   // open for reading and writing, not shared
    std::wstring analysisPath;
    std::vector<std::uint8_t> devmode;
};

struct JCPHandle;

// What a handle's renderings use on Windows: the page files through mapped segment files, the
// pages' temporary images, stamp files and the date stamp; page objects from a page heap; the
// rendering module (loaded once, kept until the handle goes); the red-eye binding of one
// rendering; the record heap; the record lists kept per cell between renderings.
class JcPreviewWin : public JcPreviewServices {
public:
    explicit JcPreviewWin(JCPHandle* handle);
    ~JcPreviewWin() override;
    JcPreviewWin(const JcPreviewWin&) = delete;
    JcPreviewWin& operator=(const JcPreviewWin&) = delete;
    // Points the handle's job at the files, stamps and date stamp below.
    void Bind(CJobCon* job);

    JcRenderModule* RenderModule(CJobCon* job) override;
    void AttachRedEye(CJobCon* job) override;
    void DetachRedEye(CJobCon* job) override;
    std::optional<std::int32_t> RecordedPageNumber(const std::u16string& name) override;
    CJobPage* AllocPage(CJobCon* job, const std::u16string& name, std::uint32_t cell, CRecordList* kept) override;
    void ReleasePage(CJobCon* job, CJobPage* page) override;
    void* CreateRecordHeap(std::uint64_t initialSize) override;
    std::uint64_t AvailablePhysicalMemory() override;
    void SetRedEyeReduced(CJobCon* job, bool reduced) override;

    JCPHandle* m_handle;
    Win32SegmentFiles m_segmentFiles;
    Win32ImageFiles m_imageFiles;
    Win32StampFiles m_stampFiles;
    JcGdiDateRenderer m_dateRenderer;
    CDateStamp m_dateStamp{&m_dateRenderer};
    kv::platform::UniqueHeap m_hPageHeap;
    std::unique_ptr<CRenderBinding> m_render;
    Win32ModuleLoader m_moduleLoader;
    std::unique_ptr<CRedEye> m_redEye;
    kv::platform::UniqueHeap m_hRecordHeap;
    JcPreviewKeptCells m_kept;
};

struct JCPHandle {
    std::uint8_t m_settings[kHeaderSettingsSize] = {};
    std::wstring m_szPageFolder;
    std::uint32_t m_dwFlags = 0;   // 0x1 duplicate, 0x2 first page taken, 0x4 UI values taken
    std::uint32_t m_nSheetPos = 0;
    std::int32_t m_nPageNumber = 0;
    std::uint32_t m_nPagesPerSheet = 0;
    std::uint16_t m_nOrientation = 0;
    std::uint16_t m_wRevise = 0;
    std::unique_ptr<CJobCon> m_pJob;
    std::wstring m_szModulePath;
    std::int32_t m_rcMargins[4] = {};
    std::int32_t m_nPageLength = 0;
    std::shared_ptr<JcPreviewShared> m_shared;
    // The renderings' parts; they go before the job (the kept lists' records belong to it).
    std::unique_ptr<JcPreviewWin> m_win;
};

constexpr std::uint32_t kPreviewDuplicate = 0x1, kPreviewFirstPage = 0x2, kPreviewUiTaken = 0x4;

JCPHandle* JcPreviewInit(const wchar_t* modulePath);
std::int32_t JcPreviewDuplicate(JCPHandle* handle, JCPHandle** out);
void JcPreviewFree(JCPHandle* handle);
std::int32_t JcPreviewAnalyzePage(JCPHandle* handle, const wchar_t* path);

// The render exports. JCPRenderRect: the sheet that ends with page number `page` into the
// target, the area (x, y, width, height) at `scale`; 1 or 0. JCPRenderRectEx: with `wholePoster`
// the whole poster as one picture, under the geometry lock (the area's size and the scale
// become the poster's; the job's poster settings are as before once it returns).
std::int32_t JcHandleRenderRect(JCPHandle* handle, std::int32_t page, const JcPreviewTarget* target,
                                const std::int32_t area[4], float scale);
std::int32_t JcHandleRenderRectEx(JCPHandle* handle, std::int32_t page, const JcPreviewTarget* target,
                                  std::int32_t area[4], float scale, std::int32_t wholePoster);
// JCPCancelRender and JCPGetRenderProgress of a handle.
void JcHandleCancelRender(JCPHandle* handle);
std::int32_t JcHandleRenderProgress(JCPHandle* handle, std::int32_t out[2]);
// The analysis file's bytes as they stand (under the file lock).
std::vector<std::uint8_t> JcPreviewAnalysisBytes(JCPHandle* handle);

// Page attributes in the headers of the page files the analysis file names.
// The tile index of page number `page`: 0 for a page's first tile, up to the tile count - 1.
std::uint32_t JcPreviewTileIndex(JCPHandle* handle, std::int32_t page);
// Bit k (the tile) of the print mask of the page's file into `print`; 1, or 0 when a page file
// cannot be opened (no entry: 1 and `print` unchanged).
std::int32_t JcPreviewGetPagePrint(JCPHandle* handle, std::int32_t page, std::uint32_t* print);
// Sets or clears that bit; with the renumbering setting (0x800000) a change renumbers the pages
// from `page` on and marks the handle for revision. 1, or 0 when a page failed.
std::int32_t JcPreviewSetPagePrint(JCPHandle* handle, std::int32_t page, std::uint32_t print);
// The watermark record (546 bytes): read from the first page, or written into every page; 1 or 0.
constexpr std::size_t kPreviewWatermarkRecord = 546;
std::int32_t JcPreviewWatermarkIO(JCPHandle* handle, int write, std::uint8_t* record);
// JCPGetPageData2: the sheet geometry of page number `page` (176 bytes) and, when `gap` is given,
// its gap record (40 bytes), read under the geometry lock; 1, or 0 when the analysis file cannot
// be read.
std::int32_t JcPreviewGetPageData2(JCPHandle* handle, std::int32_t page, std::uint8_t* data, std::uint8_t* gap);
// JCPRevisePageAttribute: after a page of the document at `index` was switched on or off (print),
// the pages of the documents behind it are renumbered and each document's binding (feed direction,
// gap, the second-side output flag) is revised against the document before it; 1 or 0.
std::int32_t JcPreviewRevisePageAttribute(JCPHandle** handles, std::uint32_t count, std::uint32_t index,
                                          std::uint32_t print);

}  // namespace kv::jobcontrol
#endif

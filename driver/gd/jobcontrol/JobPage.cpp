#include "driver/gd/jobcontrol/JobPage.h"

#include <cstring>

#include "driver/gd/jobcontrol/ImageRecord.h"
#include "driver/gd/jobcontrol/PageQueue.h"
#include "driver/gd/jobcontrol/Placement.h"
#include "driver/gd/jobcontrol/SheetPasses.h"

namespace kv::jobcontrol {

constexpr std::uint32_t kRunCancel = 0x1000000;
constexpr std::uint16_t kLayoutFeedShift = 0x4;
constexpr std::uint32_t kSettingFeedShift = 0x40;

std::uint32_t CRecordList::ChunkEntries(std::uint8_t imageClass)
{
    std::uint32_t entries = (imageClass & 1) ? 16384 : 4096;
    return (imageClass & 2) ? entries * 8 : entries;
}

std::uint32_t JcPageRotation(const CJobCon& job)
{
    if (job.m_words.Preview()) return 1;
    const JCJobBlock& b = job.m_block;
    const bool landscape = b.m_wOrientation == 2, turned = (b.m_wLayoutFlags & kLayoutFeedToggle) != 0;
    if (b.m_wRotateSel == 0) return landscape ? (turned ? 3 : 4) : (turned ? 2 : 1);
    return landscape ? (turned ? 2 : 1) : (turned ? 4 : 3);
}

CJobPage::CJobPage(CJobCon* job, const void* data, std::uint32_t dataSize, const char16_t* path, std::uint32_t pageFlag,
                   CRecordStore** storeSlot, CRecordList* records)
    : m_pJob(job), m_ppStore(storeSlot), m_pRecords(records), m_dwFlags(pageFlag ? kPageCallerFlag : 0),
      m_bInMemory(data != nullptr), m_pData(static_cast<const std::uint8_t*>(data)),
      m_nDataSize(data ? static_cast<std::int32_t>(dataSize) : 0)
{
    if (path) {
        std::u16string p(path);
        if (p.size() < CRecordStore::kMaxPath) m_szPagePath = std::move(p);
    }
    m_nRotation = JcPageRotation(*job);
    m_imageFiles.page = this;
}

std::optional<std::vector<std::uint8_t>> CJobPage::PageImageFiles::Read(const std::string& path)
{
    JcImageFileSystem* files = page->m_pJob->m_pImageFiles;
    if (files == nullptr) return std::nullopt;
    return files->Read(page->m_szPagePath, path);
}

void CJobPage::PageImageFiles::Delete(const std::string& path)
{
    if (JcImageFileSystem* files = page->m_pJob->m_pImageFiles) files->Delete(page->m_szPagePath, path);
}

void CJobPage::DeleteTemporaryImages()
{
    for (const std::string& path : m_imageFilesRead) m_imageFiles.Delete(path);
    m_imageFilesRead.clear();
}

CJobPage::~CJobPage()
{
    JcRecordContext& state = m_pJob->m_recordState;
    // The correction set: its engine, every group's cached rows and context.
    if (state.correction == m_pCorrection.get()) state.correction = nullptr;
    m_pCorrection.reset();
    if (state.page.flags == &m_dwFlags) state.page = JcDrawnPage{};
    if (state.imageFiles == &m_imageFiles) state.imageFiles = nullptr, state.imageFilesRead = nullptr;
    if (m_store) {
        if (m_ppStore && *m_ppStore == m_store.get()) *m_ppStore = nullptr;
        m_store.reset();
    }
    if (!(m_dwFlags & kPageBorrowedList) && m_ownList) {
        // The pending path-begin may be one of this list's objects.
        m_pJob->m_recordState.pendingPathBegin = nullptr;
        m_pRecords = nullptr;
        m_ownList.reset();
    }
}

void CJobPage::BindDrawing()
{
    m_pJob->m_recordState.page = {&m_rcTarget, &m_rcBand, &m_ptSheetOffset, &m_ptCellOrigin, &m_dwFlags, &m_nCellIndex};
    m_pJob->m_recordState.words = &m_pJob->m_words;
    m_pJob->m_recordState.pageRotation = m_nRotation;
}

void CJobPage::SetPosterTile(std::uint32_t tile)
{
    m_ptCellOrigin = JcTileOrigin(*m_pJob, tile);
    m_nCellIndex = tile;
}

std::int32_t CJobPage::OpenStore()
{
    if (m_ppStore == nullptr) return 0;
    if (*m_ppStore != nullptr) return 1;
    if (m_pJob->m_pSegmentFiles == nullptr && !m_bInMemory) return 0;
    auto store = std::make_unique<CRecordStore>(&m_pJob->m_words, m_pJob->m_pSegmentFiles);
    if (m_bInMemory) {
        // A block shorter than the page header holds no page.
        if (m_nDataSize < static_cast<std::int32_t>(kPageHeaderSize)) return 0;
        store->SetMemory(const_cast<std::uint8_t*>(m_pData), static_cast<std::uint32_t>(m_nDataSize) - kPageHeaderSize);
    } else if (m_szPagePath.empty() || store->Open(m_szPagePath) == 0) {
        return 0;
    }
    const std::uint64_t size = store->RecordSize();
    m_nDataBytes = size > 0xFFFFFFFFu ? 0 : static_cast<std::uint32_t>(size);
    m_store = std::move(store);
    *m_ppStore = m_store.get();
    return 1;
}

const std::uint8_t* CJobPage::PageEnd()
{
    if (!HasSource() || OpenStore() == 0 || m_nDataBytes <= 4 || *m_ppStore == nullptr) return nullptr;
    const std::uint8_t* end = (*m_ppStore)->EndRecord();
    return end != nullptr && end[0] == kRecPageEnd ? end : nullptr;
}

std::uint8_t CJobPage::SizeHint()
{
    const std::uint8_t* end = PageEnd();
    return end ? end[2] : 0;
}

std::int32_t CJobPage::EndWeight(std::uint32_t* weight)
{
    const std::uint8_t* end = PageEnd();
    if (end == nullptr) return 0;
    if (weight) *weight = end[3] * 500u;
    return (end[1] >> 4) & 1;
}

bool CJobPage::EndRecord(JcPageEnd* out)
{
    const std::uint8_t* end = PageEnd();
    if (end == nullptr) return false;
    out->kind = end[0];
    out->flags = end[1];
    out->imageCount = end[2];
    out->weightFlag = (end[1] & 0x10) != 0;
    out->weight = end[3] * 500u;
    return true;
}

std::uint32_t CJobPage::RecordSize()
{
    if (!HasSource() || OpenStore() == 0 || m_nDataBytes <= 4 || *m_ppStore == nullptr) return 0;
    return m_nDataBytes;
}

int CJobPage::QueryBlank()
{
    if (m_pJob->m_words.m_dwSecondFlags & kSecondNoBlankTest) return 0;
    if (!HasSource()) return 2;
    if (OpenStore() == 0 || m_nDataBytes <= 4) return 0;
    CRecordStore* store = *m_ppStore;
    if (store == nullptr) return 0;
    int begin = 0;
    if (m_nDataBytes == 8) {
        const std::uint8_t* first = store->RecordAt(0);
        if (first == nullptr) return 0;
        begin = first[0] == kRecPageBegin ? 1 : 0;
    }
    const std::uint8_t* end = store->EndRecord();
    if (end != nullptr && end[0] == kRecPageEnd && (end[1] & kPageEndBlankAsk) && !(end[1] & kPageEndNotBlank))
        return 1 + begin;
    return 0;
}

std::int32_t CJobPage::RenderPage()
{
    JcOutputKind* out = m_pJob->m_pOutputKind[1].get();
    JcDrawEntries* entries = out ? out->Drawing() : nullptr;
    JcJobWords& words = m_pJob->m_words;
    BindDrawing();
    // A page without recorded data (no path, not in memory) gets only the sheet cut lines (and
    // the passes that need no page): no watermark, frames or guides.
    if (!m_bInMemory && m_szPagePath.empty()) {
        if (!(words.m_dwRunFlags & kRunCutLines) || entries == nullptr) return 1;
        const std::uint32_t saved = words.m_dwRunFlags;
        words.m_dwRunFlags &= ~(kRunWatermark | kRunFrames | kRunPosterGuides);
        const std::int32_t result = DrawPasses(*entries);
        words.m_dwRunFlags = saved;
        return result;
    }
    if (OpenStore() == 0 || *m_ppStore == nullptr || (*m_ppStore)->Header() == nullptr) return 0;
    // The watermark for this page: the header's first watermark field sets (1) or clears (0)
    // the run flag; other values leave the previous page's decision (never in a preview).
    if (!words.Preview()) {
        std::int32_t watermark = 0;
        std::memcpy(&watermark, (*m_ppStore)->Header() + kHeaderWatermark, sizeof watermark);
        if (watermark == 1) words.m_dwRunFlags |= kRunWatermark;
        else if (watermark == 0) words.m_dwRunFlags &= ~kRunWatermark;
    }
    if (entries == nullptr) return BuildRecordList();
    SetPageArea(*entries);
    if (CorrectionStage() == 0) return 0;
    if (BuildRecordList() == 0) return 0;
    // The page's area lay outside the band: only the passes, without the watermark.
    if (m_dwFlags & kPageClipOutside) {
        const std::uint32_t saved = words.m_dwRunFlags;
        words.m_dwRunFlags &= ~kRunWatermark;
        const std::int32_t result = DrawPasses(*entries);
        words.m_dwRunFlags = (words.m_dwRunFlags & kRunCancel) | saved;
        return result;
    }
    // Draws one record (slot 1); a failure sets error bit 0x4.
    auto draw = [&](CRecord* r) {
        if (r->Draw(*entries) != 0) return true;
        words.m_dwErrorFlags |= kErrorDraw;
        return false;
    };
    bool on = true;
    const bool banded = (words.m_dwRunFlags & kRunBanded) != 0;
    // The drawing's progress counts the records walked (a preview draws its page in one band).
    JcRenderProgress& progress = m_pJob->m_renderProgress;
    progress.bandsDone.store(0, std::memory_order_relaxed);
    progress.bandCount.store(m_pRecords->Count(), std::memory_order_relaxed);
    if (banded) {
        // Banded: only the records that touch the band, a path whose bounds miss it skipped whole.
        m_pJob->m_recordState.drawingState &= ~kDrawPathEndSeen;
        bool inPath = false, pathSkipped = false;
        for (std::uint32_t i = 0; i < m_pRecords->Count(); ++i) {
            if (m_pJob->Cancelled()) break;
            progress.bandsDone.store(i + 1, std::memory_order_relaxed);
            CRecord* r = m_pRecords->At(i);
            const std::uint32_t f = r->Flags();
            if (f & kObjMarker) continue;
            if (f & kObjClipStart) on = true;
            if (!(f & kObjAttribute)) {
                if (inPath) {
                    if (!(f & kObjPath)) {
                        inPath = false;
                        continue;
                    }
                    if (f & kObjPathEnd) inPath = false;
                    if (pathSkipped) {
                        if (f & kObjPathEnd) pathSkipped = false;
                        continue;
                    }
                } else if (f & kObjPath) {
                    inPath = true;
                    if (r->GroupTest()) {
                        m_pJob->m_recordState.drawingState &= ~kDrawPathEndSeen;
                        on = HitsBand(m_rcBand, r->Bounds());
                    }
                    if (!(on && HitsBand(m_rcBand, r->Bounds()))) {
                        pathSkipped = !(f & kObjPathEnd);
                        if (f & kObjPathEnd) inPath = false;
                        continue;
                    }
                } else if (!(on && HitsBand(m_rcBand, r->Bounds())) &&
                           !((f & kObjCached) && (words.m_dwRunFlags & kRunBandAll))) {
                    continue;
                }
            }
            if (!draw(r)) return 0;
            if (r->Flags() & kObjClipEmpty) on = false;
        }
    } else {
        for (std::uint32_t i = 0; i < m_pRecords->Count(); ++i) {
            if (m_pJob->Cancelled()) break;
            progress.bandsDone.store(i + 1, std::memory_order_relaxed);
            CRecord* r = m_pRecords->At(i);
            if (r->Flags() & kObjClipStart) on = true;
            if (!on) continue;
            if (!draw(r)) return 0;
            if (r->Flags() & kObjClipEmpty) on = false;
        }

    }
    // The page's area (its target moved by the sheet offset under the tile rule): in banded
    // replay a band that misses it gets no watermark; then the passes.
    const std::uint32_t saved = words.m_dwRunFlags;
    if (banded) {
        const JcPoint o = m_ptSheetOffset;
        const std::uint32_t d = m_nCellIndex;
        const RecordRect area{m_rcTarget.left + (JcTileAppliesX(*m_pJob, d) ? o.x : 0),
                              m_rcTarget.top + (JcTileAppliesY(*m_pJob, d) ? o.y : 0), m_rcTarget.right + o.x,
                              m_rcTarget.bottom + o.y};
        const RecordRect& b = m_rcBand;
        if (!(area.left < b.right && b.left < area.right && area.top < b.bottom && b.top < area.bottom))
            words.m_dwRunFlags &= ~kRunWatermark;
    }
    DrawPasses(*entries);
    words.m_dwRunFlags = (words.m_dwRunFlags & kRunCancel) | saved;
    return 1;
}

std::int32_t CJobPage::BuildRecordList()
{
    if (OpenStore() == 0) return 0;
    if (m_pRecords != nullptr) return m_listFailed ? 0 : 1;
    m_ownList = std::make_unique<CRecordList>();
    m_pRecords = m_ownList.get();
    JcRecordContext& state = m_pJob->m_recordState;
    state.words = &m_pJob->m_words;
    state.pageWidth = static_cast<std::int32_t>(m_pJob->m_block.m_nPageWidth);
    state.pageHeight = static_cast<std::int32_t>(m_pJob->m_block.m_nPageHeight);
    state.drawableWidth = state.pageWidth;
    state.drawableHeight = state.pageHeight;
    state.target = m_rcTarget;
    state.objectTable = m_pJob->m_pObjectTable.get();
    state.cacheMaxWidth = m_pJob->m_nCacheMaxWidth;
    state.cacheMaxHeight = m_pJob->m_nCacheMaxHeight;
    m_pJob->m_words.m_dwRunFlags = (m_pJob->m_words.m_dwRunFlags & ~0xFFu) | kRunColorPage;
    state.pathEndCounter = 0;
    state.drawingState &= ~(kDrawPathEndSeen | kDrawLargePath);
    state.pendingPathBegin = nullptr;
    state.penInflation = 5;
    // Image records: this page's temporary files, deleted after reading on its last replay.
    const JCJobBlock& b = m_pJob->m_block;
    state.imageFiles = &m_imageFiles;
    state.deleteImageFiles = (m_dwFlags & kPageCallerFlag) != 0;
    state.imageFilesRead = &m_imageFilesRead;
    state.noImageCut = ((b.m_dwSettingFlags & kSettingMargins) && (b.m_wLayoutFlags & kLayoutMargins)) ||
                       (b.m_dwSettingFlags & (kSettingUiLength | kSettingUiMargins));
    state.posterTiles = m_pJob->m_nPosterTiles;
    state.tileSizeGiven = (b.m_dwSettingFlags & 0x1000) != 0;
    state.resX = b.m_wResX;
    state.noBandCut = (b.m_dwSettingFlags & kSettingMargins) && (b.m_wLayoutFlags & kLayoutMargins);
    state.correction = m_pCorrection.get();
    state.traceLevel = b.m_wTraceLevel;
    state.recordHeap = m_hListHeap = m_pJob->RecordHeapHandle();
    state.pageHeap = m_pJob->PageHeapHandle();
    BindDrawing();
    std::uint64_t offset = 0;
    JcRenderProgress& progress = m_pJob->m_renderProgress;
    progress.recordOffset.store(0, std::memory_order_relaxed);
    progress.recordTotal.store(m_nDataBytes, std::memory_order_relaxed);
    while (offset < m_nDataBytes) {
        m_listFailed = true;
        if (m_pJob->Cancelled()) return 0;
        progress.recordOffset.store(static_cast<std::uint32_t>(offset), std::memory_order_relaxed);
        std::unique_ptr<CRecord> record = CreateRecord(&state, m_ppStore, offset);
        if (!record || record->Length() == 0) return 0;
        if (record->Prepare() == 0) {
            m_pJob->m_words.m_dwErrorFlags |= kErrorOpenSegment;
            return 0;
        }
        m_listFailed = false;
        offset += record->Length();
        m_pRecords->Append(std::move(record));
    }
    m_dwFlags |= kPagePrepared;
    if (state.pathEndCounter > 0) {
        // Every member of a path run takes the bounds of the run's end record.
        std::vector<RecordRect> runs;
        for (std::uint32_t i = 0; i < m_pRecords->Count(); ++i)
            if (m_pRecords->At(i)->Flags() & kObjPathEndMark) runs.push_back(m_pRecords->At(i)->Bounds());
        std::size_t at = 0;
        for (std::uint32_t i = 0; i < m_pRecords->Count(); ++i) {
            CRecord* r = m_pRecords->At(i);
            if ((r->Flags() & kObjPathMember) && at < runs.size()) r->m_bounds = runs[at];
            if (r->Flags() & kObjPathEndMark) ++at;
        }
    }
    return 1;
}

namespace {

template <typename T>
T BlockValue(const CJobCon& job, std::size_t at)
{
    T v;
    std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&job.m_block) + at, sizeof v);
    return v;
}

}  // namespace

std::int32_t CJobPage::CorrectionStage()
{
    JcJobWords& words = m_pJob->m_words;
    const JCJobBlock& b = m_pJob->m_block;
    const std::uint32_t run = words.m_dwRunFlags;
    if (!((b.m_dwICMFlags & 0x38) || (run & (kRunBanded | kRunCorrection | kRunRedEye)))) return 1;
    CRecordStore* store = *m_ppStore;
    auto* header = const_cast<std::uint8_t*>(store->Header());
    std::int32_t select = 0;
    std::memcpy(&select, header + kHeaderCorrectionSelect, sizeof select);
    std::uint8_t* at = header + (select != 0 ? kHeaderCorrectionWord2 : kHeaderCorrectionWord);
    std::uint16_t word = 0;
    std::memcpy(&word, at, sizeof word);
    // Without automatic correction the page's word loses it, in the header itself.
    if (!(run & kRunCorrection) && (word & 0x2)) {
        word &= ~0x2;
        std::memcpy(at, &word, sizeof word);
    }
    const bool strict = (m_pJob->m_dwStampFlags & kStampCorrectionSetting) != 0;
    const bool preview = words.Preview();
    JcRecordContext& state = m_pJob->m_recordState;
    const bool trace = b.m_wTraceLevel == 2 && state.trace != nullptr;
    bool made = false;
    if ((word == 2 || strict || (run & kRunRedEye)) && !m_pCorrection) {
        if (trace) state.trace("JobCon", "Tolv PR_Start");
        std::u16string path;
        AcParamData source{};
        if (!preview) {
            if (m_pJob->m_moduleReader) {
                std::size_t n = 0;
                while (n < std::size(b.m_szDriverInfoPath) && b.m_szDriverInfoPath[n] != 0) ++n;
                const std::u16string info(b.m_szDriverInfoPath, n);
                if (GetModuleFilePath(kModuleCorrectionParams, info, &path, m_pJob->m_moduleReader) == 0) path.clear();
            }
            std::int32_t kind = 1;
            if (!(b.m_wColor == 1 || strict)) {
                const std::uint16_t v = BlockValue<std::uint16_t>(*m_pJob, 1326);
                kind = (v == 8 || v == 9) ? 2 : (v == 5 || v == 10) ? 0 : 1;
            }
            const std::uint16_t gamma = static_cast<std::uint16_t>(BlockValue<std::uint16_t>(*m_pJob, 1390) / 10);
            source.version = 1;
            source.jobValue1 = BlockValue<std::int16_t>(*m_pJob, 48);
            source.jobValue2 = static_cast<std::int32_t>(BlockValue<std::uint32_t>(*m_pJob, 2160));
            source.path = path.c_str();
            source.colourSpace = kind;
            source.gammaTenths = gamma ? gamma : 22;
        }
        const JcCorrectionEngine* engine = m_pJob->m_pCorrectionEngine ? m_pJob->m_pCorrectionEngine : &JcLinkedEngine();
        std::unique_ptr<CCorrectionSet> set(new (std::nothrow) CCorrectionSet(engine));
        if (!set) return 0;
        set->Init(b.m_wResY, BlockValue<std::int16_t>(*m_pJob, 1388), BlockValue<std::int16_t>(*m_pJob, 1382),
                  static_cast<std::int32_t>(BlockValue<std::uint32_t>(*m_pJob, 1392)),
                  static_cast<std::int32_t>(BlockValue<std::uint32_t>(*m_pJob, 1396)),
                  BlockValue<std::uint16_t>(*m_pJob, 1384), (preview ? 1 : 0) | (strict ? 2 : 0),
                  preview ? nullptr : &source);
        m_pCorrection = std::move(set);
        made = true;
    }
    const bool listExisted = m_pRecords != nullptr;
    if (BuildRecordList() == 0) return 0;
    if (!made) return 1;
    // A list prepared before the set existed: its pictures are prepared again into the set.
    if (listExisted) {
        state.correction = m_pCorrection.get();
        for (std::uint32_t i = 0; i < m_pRecords->Count(); ++i)
            if (auto* image = dynamic_cast<CImageRecord*>(m_pRecords->At(i))) {
                image->ResetCorrection();
                image->Prepare();
            }
    }
    m_dwFlags |= kPagePrepared;
    std::int32_t result = 1;
    CRedEye* redEye = (words.m_dwRunFlags & kRunRedEye) ? m_pJob->m_pRedEye : nullptr;
    if (m_pCorrection->Run(redEye, &result, b.m_wTraceLevel, state.trace) == 0) return 0;
    // Pages corrected automatically are counted in the monitor block (the usage counter at 1276,
    // behind those at 1268 and 1272).
    if (b.m_wCorrectionMode == 2 && !preview && result == 0 && m_pJob->m_pMonitor)
        if (std::uint32_t* counters = JcMonitorCounters(m_pJob->m_pMonitor)) ++counters[2];
    if (trace) state.trace("JobCon", "Tolv PR_End");
    return 1;
}

std::int32_t CJobPage::GetFeedShift(JcPoint* out)
{
    *out = JcPoint{};
    // A page with neither path nor data has no shift to read (1); one whose data cannot be
    // opened is not placed (0).
    if (OpenStore() == 0) return HasSource() ? 0 : 1;
    if (m_ppStore == nullptr || *m_ppStore == nullptr) return 0;
    const JCJobBlock& b = m_pJob->m_block;
    if (!((b.m_wLayoutFlags & kLayoutFeedShift) && (b.m_dwSettingFlags & kSettingFeedShift))) return 1;
    const std::uint8_t* header = (*m_ppStore)->Header();
    if (header == nullptr) return HasSource() ? 0 : 1;
    std::int32_t shift;
    std::memcpy(&shift, header + kHeaderFeedShift, sizeof shift);
    const bool down = b.m_wLayoutKind == 2 ? b.m_wFeedDir2 == 3 : b.m_wFeedDir == 1;
    (down ? out->y : out->x) = shift;
    return 1;
}

}  // namespace kv::jobcontrol

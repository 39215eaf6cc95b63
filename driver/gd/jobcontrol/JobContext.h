// CJobCon, the job context: the copy of the caller's job block followed by the module's own
// fields, and the plain steps of the job start that derive its flag words, turns, tile count and
// UI lengths from the block, the start flags and the monitor block. The Windows steps of the
// start (module bindings, heaps, colour transforms, red eye, registry) build on these.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "driver/gd/jobcontrol/JobBlock.h"
#include "driver/gd/jobcontrol/JobObjects.h"
#include "driver/gd/jobcontrol/KeptPicture.h"
#include "driver/gd/jobcontrol/ModuleKeys.h"
#include "driver/gd/jobcontrol/RecordObjects.h"
#include "driver/gd/jobcontrol/SheetPasses.h"
#include "driver/gd/jobcontrol/JobWords.h"

namespace kv::jobcontrol {

class CJobPage;
class JcReplayServices;
class JcImageFileSystem;
class JcStampFiles;
class CDateStamp;
class CRedEye;
struct JcCorrectionEngine;

// Stamp flags (m_dwStampFlags).
constexpr std::uint32_t kStampCorrection = 0x10, kStampCorrectionSetting = 0x20, kStampPosterMarks = 0x40,
                        kStampStart10 = 0x1000, kStampDateSetting = 0x2000, kStampStart20 = 0x10000,
                        kStampStart40 = 0x80000, kStampMonitor0 = 0x100000, kStampMonitor1 = 0x400000,
                        kStampDate = 0x800000;
// Run flags set at start (besides those of JobWords.h).
constexpr std::uint32_t kRunFrames = 0x100, kRunWatermarkUnder = 0x400, kRunAutoMono = 0x2000, kRunRoll = 0x10000,
                        kRunPosterGuides = 0x200000, kRunCutLines = 0x800000, kRunRedEye = 0x40000000;
constexpr std::uint32_t kRunCorrection = 0x1000;   // also kRunKeepMapped1: a corrected job keeps its views

// The progress of a preview rendering, read from the host's other thread while the rendering
// thread writes it: the record list being built (offset and total bytes), the page being drawn
// (records drawn and its record count), the sheet's cells, and the last fraction reported
// (numerator in the high 32 bits, denominator in the low; 0: none yet).
struct JcRenderProgress {
    std::atomic<std::uint32_t> recordOffset{0}, recordTotal{0};
    std::atomic<std::uint32_t> bandsDone{0}, bandCount{0};
    std::atomic<std::uint32_t> cellsDone{0}, cellCount{0};
    std::atomic<std::uint64_t> reported{0};
};

struct CJobCon {
    virtual ~CJobCon() = default;
    // The job's private heaps that record objects, page objects and cached objects come from
    // (null: ordinary memory; heaps exist on Windows).
    virtual void* RecordHeapHandle() const { return nullptr; }
    virtual void* PageHeapHandle() const { return nullptr; }
    virtual void* ObjectHeapHandle() const { return nullptr; }
    JCJobBlock m_block{};                   // the copy of the caller's job block (zero past its variable part)
    JCOutputWriter* m_pWriter = nullptr;
    std::uint32_t m_nPagesReceived = 0;
    std::uint32_t m_dwStampFlags = 0;
    void* m_pDevMode = nullptr;
    void* m_pPageParam = nullptr;
    std::int32_t m_nOutputKind = -1;        // kind index of the previous sheet, -1 before the first
    std::uint32_t m_nCurrentCell = 0;
    JcJobWords m_words;                     // m_dwRunFlags, the second flag word, m_dwErrorFlags
    JCMonitorBlock* m_pMonitor = nullptr;
    std::int32_t m_nUiMarginX = 0, m_nUiMarginY = 0, m_nUiMarginRight = 0, m_nUiMarginBottom = 0;
    std::int32_t m_nUiWidth = 0, m_nUiLength = 0;
    std::uint32_t m_nPosterTiles = 1;
    std::uint8_t m_targetMark[32] = {};
    void* m_pIccLock = nullptr;
    std::uint32_t m_bLastSheetMono = 1;

    // The page queue and the replay (sheet cells, output kinds, caches, the sheet's bands).
    JcSheetPage* m_pCellPage[4] = {};       // pages live in the page heap: released through the page Part
    std::unique_ptr<JcOutputKind> m_pOutputKind[4];
    std::unique_ptr<CCachedObjectTable> m_pObjectTable;
    void* m_hRecordHeap = nullptr;
    std::uint8_t m_byImageClass = 0;
    std::uint32_t m_nBandCount = 0;
    std::uint32_t m_nCacheMaxWidth = 0, m_nCacheMaxHeight = 0;
    JcBandPlan m_bandPlan;
    // The record-store slots of the cells (each store owned by the cell's page), the segment
    // files the stores open, and the record-drawing state of the page being built.
    CRecordStore* m_pStoreSlot[4] = {};
    SegmentFiles* m_pSegmentFiles = nullptr;
    JcImageFileSystem* m_pImageFiles = nullptr;   // temporary image files of the pages
    JcStampFiles* m_pStampFiles = nullptr;        // stamp picture files
    CDateStamp* m_pDateStamp = nullptr;           // the date stamp's picture and record
    JcRecordContext m_recordState;
    JcPassMemory m_passMemory;                    // the sheet passes' records, kept from band to band
    JcKeptPicture m_stampPicture;                 // the stamp, built when its description or page changes
    JcKeptPicture m_datePicture;                  // the date stamp, built when its record changes
    // Per-image correction: the red-eye binding (null: none), the engine's entry points (null:
    // the engine linked into the module) and the reader of the driver-information file that
    // finds the correction parameter resources (empty: none are found).
    CRedEye* m_pRedEye = nullptr;
    const JcCorrectionEngine* m_pCorrectionEngine = nullptr;
    ProfileReader m_moduleReader;
    // A preview rendering's cancel request (set from another thread; the rendering clears it
    // when it starts) and its progress.
    std::atomic<bool> m_bRenderCancel{false};
    JcRenderProgress m_renderProgress;
    // True when the record walk is to stop: the run flags' cancel bit or a rendering's cancel.
    bool Cancelled() const
    {
        return (m_words.m_dwRunFlags & 0x1000000u) != 0 || m_bRenderCancel.load(std::memory_order_relaxed);
    }

    // Replays a partly filled last sheet; 1 when there is none (page queue).
    std::uint32_t FlushPages(JcReplayServices& services);
    // Mode 0 drops the output kinds' caches, 1 also ends each kind, 2 aborts each; then the
    // cached-object table goes. 0 when an end or abort failed (the job then fails), else 1.
    std::int32_t ReleaseOutputKinds(std::int32_t mode);
    // Places a page of the sheet (placement). `uiMargins` (may be empty) obtains the UI module's
    // margins when the borderless roll centring needs them and they are still 0.
    void PlacePage(std::uint32_t cell, CJobPage* page, std::uint32_t cellTable,
                   const std::function<void(CJobCon*)>& uiMargins = {});
};

// The block's copy: 1240 + m_wExtraSize bytes; null for a null block or a variable part above
// 1176 bytes (it would reach the module's own fields).
std::unique_ptr<CJobCon> JcCopyJobBlock(const JCJobBlock* block);
// The same copy into a context made by the caller; false where JcCopyJobBlock gives null.
bool JcCopyJobBlockInto(CJobCon* job, const JCJobBlock* block);

// The start's flag steps in their order: layout turns, start flags into the stamp flags, the
// roll-feed toggle, poster, cut lines, watermark, roll media, banded replay (when a DEVMODE was
// given and `pmFlag` is 1), correction, monochrome, date stamp, the monitor block's flags and
// target marks; m_nOutputKind -1 and the UI lengths 0.
void JcDeriveStartFlags(CJobCon* job, std::uint32_t startFlags, bool devmodeGiven, std::int32_t pmFlag);

// True when the record heap is made at start (1 MiB) rather than per sheet (banded replay).
inline bool JcRecordHeapAtStart(const CJobCon& job) { return (job.m_words.m_dwRunFlags & kRunBanded) == 0; }

// The initial size of a sheet's record heap: (sum of the pages' size hints + 1) MiB, the sum kept
// to 8 bits; 4 MiB off while the available physical memory is below it; 1 MiB once below 4 MiB.
std::uint64_t RecordHeapInitialSize(std::uint8_t hintSum, std::uint64_t availablePhysical);

// ReadPMFlag's decision: 1 for a poster job; 0 when the "PMFlag" value was read and its first
// byte has bit 0x4; otherwise 1 unless output flag 0x200 is set.
std::int32_t JcPMFlagDecision(const CJobCon& job, std::optional<std::uint8_t> pmFlagByte);

// The UI module's lengths (1/360 inch) that the margin step reads.
// The UI-data record the UI module fills (DRVUIGetUIData2 / DRVUIGetUIData): four margins, a
// flag, five values and a closing 16-bit value, each at its natural alignment.
struct JcUiData {
    std::int32_t a = 0, b = 0, c = 0, d = 0;   // margins left, top, right, bottom
    std::uint16_t f = 0;                       // nonzero: e and g are given
    std::int32_t e = 0, g = 0;                 // width and length
    std::int32_t more[3] = {};                 // further values the margin step does not read
    std::uint16_t last = 0;
};
static_assert(offsetof(JcUiData, f) == 16 && offsetof(JcUiData, e) == 20 && offsetof(JcUiData, g) == 24 &&
              offsetof(JcUiData, last) == 40 && sizeof(JcUiData) == 44);
// Whether the margin step applies to the job.
bool JcWantsUiMargins(const CJobCon& job);
// The margins and lengths in device pixels and the sheet length along the feed.
void JcApplyUiMargins(CJobCon* job, const JcUiData& ui);

}  // namespace kv::jobcontrol

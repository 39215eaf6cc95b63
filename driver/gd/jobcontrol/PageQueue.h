// The page queue and the sheet replay: JCSendPage's collection of recorded pages into sheets
// (one, two or four pages per sheet, or one page over the tiles of a poster), ReplayJob (colour
// kind, heavy sheets, placement, the output kind's sheet and bands, progress, pause and cancel),
// CJobCon::FlushPages and CJobCon::ReleaseOutputKinds.
//
// Plain C++: the page objects, the output kinds and the Windows services (record heap, monitor
// view, sleeping, trace marks) are reached through the interfaces below, so the replay builds
// and is tested natively; the module's Windows form supplies them.
#pragma once

#include <cstdint>
#include "driver/gd/jobcontrol/JobContext.h"

namespace kv::jobcontrol {

// Layout flag: poster tiles run from the last to the first.
constexpr std::uint16_t kLayoutTilesBackwards = 0x800;
// Output flags read by the replay.
constexpr std::uint32_t kOutputPackets = 0x800, kOutputRollBorderless = 0x40, kOutputWriterMark = 0x10000000;
// Stamp flags of the replay.
constexpr std::uint32_t kStampMonoSheet = 0x800, kStampEndKind = 0x4000, kStampSuspended = 0x20000,
                        kStampFirstSheet = 0x40000;
// Run flags of the replay.
constexpr std::uint32_t kRunLastBand = kRunBandAll;
// Error word: the bit added at the end of a sheet when any other bit is set.
constexpr std::uint32_t kErrorSheetEnded = 0x80000000u;
// Monitor block flag: the output kind changed (ReleaseMonitorModule then keeps the module).
constexpr std::uint32_t kMonitorKindChanged = 0x8;

// Where JCSendPage's page comes from: in-memory data or a page file.
struct JcPageSource {
    const void* data = nullptr;
    std::uint32_t dataSize = 0;
    const char16_t* path = nullptr;
};

// What the queue and the replay need of the rest of the module and of Windows.
class JcReplayServices {
public:
    virtual ~JcReplayServices() = default;
    // CJobPage::Alloc and CJobPage::Init with the cell's store slot; null when the page heap is
    // exhausted (the cell stays empty).
    virtual JcSheetPage* AllocPage(CJobCon* job, const JcPageSource& source, std::uint32_t pageFlag,
                                   std::uint32_t cell) = 0;
    // CJobPage::Release; the block goes back to its heap.
    virtual void ReleasePage(CJobCon* job, JcSheetPage* page) = 0;
    // CJobCon::PlacePage.
    virtual void PlacePage(CJobCon* job, std::uint32_t cell, JcSheetPage* page, std::uint32_t cellTable) = 0;
    // DsplStartDoc: fills the output-kind slot of a hot-folder job; 0 on failure.
    virtual std::int32_t DsplStartDoc(CJobCon* job) = 0;
    // A growable private heap of the given initial size (null on failure) and its end.
    virtual void* CreateRecordHeap(std::uint64_t initialSize) = 0;
    virtual void DestroyRecordHeap(void* heap) = 0;
    virtual std::uint64_t AvailablePhysicalMemory() = 0;
    // The monitor view (each call maps the view for its one access). ReadMonitorSheets leaves
    // `sheets` unchanged when the view cannot be mapped; ReadMonitorControl gives -1 without a
    // mapping or when the mutex cannot be taken at once.
    virtual void ReadMonitorSheets(JCMonitorBlock* block, std::uint32_t sheets[2]) = 0;
    virtual void WriteMonitorProgress(JCMonitorBlock* block, std::uint32_t done, std::uint32_t total) = 0;
    virtual std::int32_t ReadMonitorControl(JCMonitorBlock* block) = 0;
    virtual void WriteMonitorSheets(JCMonitorBlock* block, const std::uint32_t sheets[2]) = 0;
    // OutputWriterSetFlags on the job's writer.
    virtual void SetWriterFlags(CJobCon* job, std::uint32_t bits, bool set) = 0;
    // The pause poll's sleep (the clock seam).
    virtual void Sleep(std::uint32_t ms) = 0;
    virtual void TraceMark(const char* source, const char* marker) = 0;
    // Flag 0x4 of the red-eye binding (per-image removal skipped), when the job has one.
    virtual bool HasRedEye(CJobCon* job) = 0;
    virtual void SetRedEyeReduced(CJobCon* job, bool reduced) = 0;
};

// Pages per sheet: 4 for four pages per sheet, 2 for other layouts with several pages, else 1.
std::uint32_t JcPagesPerSheet(const CJobCon& job);
// The cell of the k-th page of a sheet (k from 0).
std::uint32_t JcCellOfPage(const CJobCon& job, std::uint32_t k);
// The kind index of colour kind 1..4 (1 -> 2; 2, 4 -> 1; 3 -> 0).
std::int32_t JcKindIndex(std::int32_t colorKind);
// The monitor block's usage counters (first, second), null when the block has no holder.
std::uint32_t* JcMonitorCounters(JCMonitorBlock* block);

// JCSendPage's work on a job that is not null: 1 when the page was queued, else ReplayJob's result.
std::uint32_t JcSendPage(CJobCon* job, JcReplayServices& services, const JcPageSource& source, std::uint32_t pageFlag,
                         std::uint32_t tileMask, void* pageParam);
// Replays the cells 0..pageCount-1 of the current sheet; tile is the poster tile. 1 or 0.
std::uint32_t ReplayJob(CJobCon* job, JcReplayServices& services, std::uint32_t pageCount, std::uint32_t tile);
// Releases every occupied cell's page and empties the cell.
void JcReleaseCells(CJobCon* job, JcReplayServices& services, std::uint32_t count);

}  // namespace kv::jobcontrol

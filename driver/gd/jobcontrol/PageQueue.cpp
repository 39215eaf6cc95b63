/*
 * Gathers recorded pages into the cells of a sheet and draws each complete sheet through the
 * output kind that suits its colours. JcSendPage puts a page into its cell and calls ReplayJob
 * once the last cell's turn has come, or once per wanted tile for a poster; CJobCon::FlushPages
 * does the same for a sheet left incomplete at the end. ReplayJob settles the sheet state, the
 * suspended corrections, the colour kind and the placement before it starts the sheet, then feeds
 * bands and renders every occupied cell into each. What it changes for one sheet is put back
 * before it returns, while the output kinds, the object table and the image class stay in the job
 * for later sheets. ReleaseOutputKinds ends or aborts those outputs and drops the caches.
 */
#include "driver/gd/jobcontrol/PageQueue.h"

#include <algorithm>
#include <utility>

namespace kv::jobcontrol {

namespace {

// ReplayJob and JcReleaseCells clamp their counts to this before they index the cells;
// JcPagesPerSheet gives at most the same number.
constexpr std::uint32_t kMaxCells = 4;

// The sheet's feed length with the UI module's temporary changes, undone by the destructor.
class TemporaryLengths {
public:
    // Orientation 2 feeds along the print width, any other along the print height. The old length
    // is saved before the body changes it.
    explicit TemporaryLengths(CJobCon* job)
        : m_feed(job->m_block.m_wOrientation == 2 ? &job->m_block.m_nPrintWidth : &job->m_block.m_nPrintHeight),
          m_saved(*m_feed)
    {
        const JCJobBlock& b = job->m_block;
        // The margin comes off only when the setting and the layout both ask for it and
        // kSettingNoMargins is clear.
        if ((b.m_dwSettingFlags & kSettingMargins) && (b.m_wLayoutFlags & kLayoutMargins) &&
            !(b.m_dwSettingFlags & kSettingNoMargins))
            *m_feed -= static_cast<std::uint32_t>(job->m_nUiMarginY);
        // A length from the UI replaces the value instead of adjusting it. With a height of 5000
        // and a margin of 200 the length is 4800, but with a UI length of 3000 it becomes 3000 and
        // the margin no longer counts.
        if (b.m_dwSettingFlags & (kSettingUiMargins | kSettingUiLength))
            *m_feed = static_cast<std::uint32_t>(job->m_nUiLength);
    }
    // ReplayJob keeps the object in a small block around StartPage and FeedLines, so code outside
    // those calls sees the job's own length.
    ~TemporaryLengths() { *m_feed = m_saved; }
    // A copy would write the saved length back a second time, at a moment nobody expects.
    TemporaryLengths(const TemporaryLengths&) = delete;
    TemporaryLengths& operator=(const TemporaryLengths&) = delete;

private:
    // Must stay declared before m_saved, whose initialiser reads through it.
    std::uint32_t* m_feed;
    std::uint32_t m_saved;
};

// What steps 5 and 6 suspended for the sheet.
struct Suspended {
    // A member is true only when the flag was set and has been cleared, so Restore never switches
    // on something the job did not have.
    bool correctionSetting = false, correction = false, redEye = false;
};

// Clears only flags that are set and only ever turns members of `s` to true, so what an earlier
// step recorded for the sheet is kept. Red-eye removal leaves no kStampSuspended mark, unlike the
// two correction flags.
void Suspend(CJobCon* job, Suspended* s)
{
    std::uint32_t& run = job->m_words.m_dwRunFlags;
    std::uint32_t& stamp = job->m_dwStampFlags;
    if (stamp & kStampCorrectionSetting) {
        stamp = (stamp & ~kStampCorrectionSetting) | kStampSuspended;
        s->correctionSetting = true;
    }
    if (run & kRunCorrection) {
        run &= ~kRunCorrection;
        stamp |= kStampSuspended;
        s->correction = true;
    }
    if (run & kRunRedEye) {
        run &= ~kRunRedEye;
        s->redEye = true;
    }
}

// ReplayJob calls this after its body has finished, whichever way it ended; without it one heavy
// sheet would switch correction off for the rest of the job.
void Restore(CJobCon* job, const Suspended& s)
{
    std::uint32_t& run = job->m_words.m_dwRunFlags;
    std::uint32_t& stamp = job->m_dwStampFlags;
    if (s.correctionSetting) stamp = (stamp | kStampCorrectionSetting) & ~kStampSuspended;
    if (s.correction) {
        run |= kRunCorrection;
        stamp &= ~kStampSuspended;
    }
    if (s.redEye) run |= kRunRedEye;
}

// Index 0 counts sheets found to be monochrome, index 1 sheets suspended for their weight. A block
// without counters is passed over.
void CountUsage(JCMonitorBlock* block, int which)
{
    if (std::uint32_t* counters = JcMonitorCounters(block)) ++counters[which];
}

// Also covers a job without a monitor block, so callers need no null test of their own.
bool HasMapping(const JCMonitorBlock* block) { return block != nullptr && block->hViewMapping.value != nullptr; }

// Step 2: the sheet state of the monitor block and the writer's flags. A packet job's first
// sheet gives 2 and every later sheet 4; sheets of other jobs give 3. The first sheet is the one
// the block does not yet mark as a packet job's (2 or 4): a block at 2 goes on to 4 instead of
// starting over on every sheet (which reset the writer's done counter and asked for the query
// answer each time, and never gave 4), and a block left at 3 by an earlier job starts the packet
// job afresh instead of clearing its packet parsing.
void SheetState(CJobCon* job, JcReplayServices& services)
{
    JCMonitorBlock* block = job->m_pMonitor;
    // The state lives in the monitor block and is written back at the end, which is how the next
    // sheet knows it is not the first. A packet job that finds 3 goes through 2, 4, 4 and so on.
    std::int32_t s = block->nSheetState;
    const std::uint32_t out = job->m_block.m_dwOutputFlags;
    std::uint32_t& stamp = job->m_dwStampFlags;
    if ((out & kOutputPackets) && s != 2 && s != 4) {
        stamp |= kStampFirstSheet;
        services.SetWriterFlags(job, kWriterPackets, true);
        if (job->m_pWriter) {
            // The zeros matter: ReadMonitorSheets leaves the array alone when the view cannot be
            // mapped, and the writer's count then starts at 0.
            std::uint32_t sheets[2] = {0, 0};
            if (HasMapping(block)) services.ReadMonitorSheets(block, sheets);
            job->m_pWriter->nSheetsDone = static_cast<std::int32_t>(sheets[0]);
        }
        // Asked for on the first sheet only, as the later sheets take the other branch.
        if (out & kOutputWriterMark) services.SetWriterFlags(job, kWriterAnswerQuery, true);
        s = 2;
    } else {
        stamp &= ~kStampFirstSheet;
        if (s == 2 || s == 4) {
            services.SetWriterFlags(job, kWriterPackets, true);
            stamp |= kStampStart40;
            s = 4;
        } else {
            services.SetWriterFlags(job, kWriterPackets, false);
            s = 3;
        }
    }
    block->nSheetState = s;
}

// Step 5: heavy sheets lose automatic correction and red-eye removal.
void HeavySheet(CJobCon* job, JcReplayServices& services, std::uint32_t n, Suspended* suspended)
{
    std::uint32_t& run = job->m_words.m_dwRunFlags;
    // With nothing to suspend, the pages are not weighed and the usage counter does not move.
    if (!((job->m_dwStampFlags & kStampCorrectionSetting) || (run & kRunCorrection) || (run & kRunRedEye))) return;
    std::uint32_t records = 0, weights = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        JcSheetPage* page = job->m_pCellPage[i];
        if (page == nullptr) continue;
        records += page->RecordSize();
        // The limit is 256 MiB of records summed over the sheet's pages. This case suspends
        // without counting, whereas the weight limit below also adds to the counter.
        if (records > 0x10000000u) {
            Suspend(job, suspended);
            return;
        }
        JcPageEnd end;
        // A page whose end record cannot be read adds no weight.
        if (!page->EndRecord(&end)) end = JcPageEnd{};
        weights += end.weight;
        // Weights add up over the pages: 3000 and then 2500 give 5500, so the second page suspends
        // everything although neither reaches 5000 alone. A single page with weightFlag set is
        // enough as well.
        if (end.weightFlag || weights >= 5000) {
            Suspend(job, suspended);
            if (job->m_pMonitor) CountUsage(job->m_pMonitor, 1);
            return;
        }
        // The middle steps touch red-eye removal only. Two pages of 600 first set the reduced mode
        // at 600 and then switch the removal off at 1200. ReplayJob undoes both at the end of the
        // sheet.
        if (weights >= 1000) {
            if (run & kRunRedEye) {
                run &= ~kRunRedEye;
                suspended->redEye = true;
            }
        } else if (weights >= 500) {
            if ((run & kRunRedEye) && services.HasRedEye(job)) services.SetRedEyeReduced(job, true);
        }
    }
}

// Step 7: the sheet's colour kind; `kindChange` is set when the monochrome verdict changed.
std::int32_t ColorKind(CJobCon* job, std::uint32_t n, bool* kindChange)
{
    // Media mode 3 gives kind 4 whatever the pages hold and carries the monochrome verdict in
    // kStampMonoSheet; other modes express it in the kind itself, as 1.
    const JCJobBlock& b = job->m_block;
    std::uint32_t& run = job->m_words.m_dwRunFlags;
    std::uint32_t& stamp = job->m_dwStampFlags;
    *kindChange = false;
    if (b.m_wMediaMode == 3) {
        std::uint32_t mono = 0;
        if (run & kRunAutoMono) {
            bool sawZero = false, sawOne = false;
            // One page with mark 0 settles the question, so the search stops there.
            for (std::uint32_t i = 0; i < n && !sawZero; ++i)
                if (JcSheetPage* page = job->m_pCellPage[i]) {
                    const int mark = page->QueryBlank();
                    sawZero = mark == 0;
                    sawOne = sawOne || mark == 1;
                }
            // A mark of 0 makes the sheet not monochrome and otherwise a mark of 1 makes it
            // monochrome; if no page gave either, the previous sheet's verdict holds. The stamp
            // still carries the previous verdict here, so the comparison must come before it is
            // updated.
            mono = sawZero ? 0 : sawOne ? 1 : job->m_bLastSheetMono;
        }
        *kindChange = (mono != 0) != ((stamp & kStampMonoSheet) != 0);
        if (mono) {
            job->m_bLastSheetMono = 1;
            stamp |= kStampMonoSheet;
            if (job->m_pMonitor) CountUsage(job->m_pMonitor, 0);
        } else {
            job->m_bLastSheetMono = 0;
            stamp &= ~kStampMonoSheet;
        }
        bool endKind = false;
        if (stamp & kStampDateSetting)
            for (std::uint32_t i = 0; i < n && !endKind; ++i) {
                JcSheetPage* page = job->m_pCellPage[i];
                JcPageEnd end;
                // The order of the tests matters: the record size is checked before the end record
                // is read, and `end` is looked at only after EndRecord has succeeded.
                endKind = page != nullptr && page->RecordSize() > 4 && page->EndRecord(&end) && end.kind == 0x14 &&
                          (end.flags & 0x60) == 0x60;
            }
        stamp = endKind ? stamp | kStampEndKind : stamp & ~kStampEndKind;
        return 4;
    }
    if (b.m_wColor == 1) return 1;
    if (run & kRunAutoMono) {
        bool printed = false;
        // Here a single page with mark 0 is enough to keep the sheet out of kind 1; empty cells do
        // not count.
        for (std::uint32_t i = 0; i < n && !printed; ++i)
            printed = job->m_pCellPage[i] != nullptr && job->m_pCellPage[i]->QueryBlank() == 0;
        if (!printed) {
            if (job->m_pMonitor) CountUsage(job->m_pMonitor, 0);
            return 1;
        }
        // Restore does not bring this flag back, so after the first such sheet the pages are no
        // longer asked and the job stays with kind 2 or 3.
        run &= ~kRunAutoMono;
    }
    // Kind 2 needs bit 0x2 of m_byColorOptions and m_wColorSelA equal to 1, and no watermark with
    // m_wColorSelB equal to 1; everything else is kind 3.
    if (((run & kRunWatermark) && b.m_wColorSelB == 1) || !(b.m_byColorOptions & 0x2) || b.m_wColorSelA != 1) return 3;
    return 2;
}

// The numbers are those JcCellOrigin understands: 2 fills the four cells column by column, 6
// stacks two pages, and 4 sets two pages side by side.
std::uint32_t CellTable(const CJobCon& job)
{
    if (job.m_block.m_wLayoutKind == 3) return 2;
    return job.m_block.m_wPageOrder == 6 ? 6 : 4;
}

}  // namespace

// Never 0, so the callers may divide by it.
std::uint32_t JcPagesPerSheet(const CJobCon& job)
{
    if (!(job.m_block.m_wLayoutFlags & kLayoutSeveral)) return 1;
    return job.m_block.m_wLayoutKind == 3 ? 4 : 2;
}

std::uint32_t JcCellOfPage(const CJobCon& job, std::uint32_t k)
{
    // Read together with table 2 of JcCellOrigin. Order 0 sends pages 0, 1, 2, 3 to cells 0, 2, 1,
    // 3, which lie top left, top right, bottom left and bottom right, so the pages run along the
    // rows.
    static constexpr std::uint8_t kOrder0[4] = {0, 2, 1, 3}, kOrder1[4] = {2, 0, 3, 1}, kOrder3[4] = {2, 3, 0, 1};
    const std::uint32_t pages = JcPagesPerSheet(job);
    if (k >= pages) return 0;
    const std::int16_t order = job.m_block.m_wPageOrder;
    if (pages == 4) {
        if (order == 0) return kOrder0[k];
        if (order == 1) return kOrder1[k];
        if (order == 3) return kOrder3[k];
        return k;
    }
    // Order 5 swaps the two pages: the first goes to cell 1, the second to cell 0.
    if (pages == 2 && order == 5) return 1 - k;
    return k;
}

// Kinds 2 and 4 share an index, so going from one to the other does not by itself close the
// output.
std::int32_t JcKindIndex(std::int32_t colorKind)
{
    switch (colorKind) {
    case 1: return 2;
    case 3: return 0;
    default: return 1;
    }
}

std::uint32_t* JcMonitorCounters(JCMonitorBlock* block)
{
    auto* holder = static_cast<std::uint8_t*>(block->pCounters.value);
    if (holder == nullptr) return nullptr;
    JcSlot<std::uint32_t*> counters;
    // The counters' address lies 8 bytes into the holder. It is copied bytewise, so the read makes
    // no demand on the holder's alignment.
    std::copy_n(holder + 8, sizeof counters, reinterpret_cast<std::uint8_t*>(&counters));
    return counters.value;
}

void JcReleaseCells(CJobCon* job, JcReplayServices& services, std::uint32_t count)
{
    // Each cell is emptied before its page is released, so no cell ever points to a released page.
    for (std::uint32_t i = 0; i < std::min(count, kMaxCells); ++i)
        if (JcSheetPage* page = std::exchange(job->m_pCellPage[i], nullptr)) services.ReleasePage(job, page);
}

std::uint32_t JcSendPage(CJobCon* job, JcReplayServices& services, const JcPageSource& source, std::uint32_t pageFlag,
                         std::uint32_t tileMask, void* pageParam)
{
    // The count includes this page, hence the n - 1 below. With four pages per sheet, page 6 has k
    // = 1 and is the second page of the second sheet.
    const std::uint32_t n = ++job->m_nPagesReceived;
    job->m_nCurrentCell = 0;
    job->m_pPageParam = pageParam;
    const std::uint32_t pages = JcPagesPerSheet(*job);
    if (pages > 1) {
        const std::uint32_t k = (n - 1) % pages;
        const std::uint32_t cell = JcCellOfPage(*job, k);
        if (JcSheetPage* old = std::exchange(job->m_pCellPage[cell], nullptr)) services.ReleasePage(job, old);
        job->m_pCellPage[cell] = services.AllocPage(job, source, pageFlag, cell);
        job->m_nCurrentCell = cell;
        // The page is only queued and the call succeeds, even when AllocPage gave null; the replay
        // skips an empty cell.
        if (k < pages - 1) return 1;
        return ReplayJob(job, services, pages, 0);
    }
    if (job->m_words.m_dwRunFlags & kRunPoster) {
        // The mask has 32 bits, and a shift by 32 or more would be undefined.
        const std::uint32_t tiles = std::min<std::uint32_t>(job->m_nPosterTiles, 32);
        const bool backwards = (job->m_block.m_wLayoutFlags & kLayoutTilesBackwards) != 0;
        const std::uint32_t last = backwards ? 0 : tiles - 1;
        std::uint32_t result = 1, madeFlag = pageFlag;
        for (std::uint32_t step = 0; step < tiles; ++step) {
            const std::uint32_t t = backwards ? tiles - 1 - step : step;
            if (!(tileMask & (1u << t))) continue;
            if (job->m_pCellPage[0] == nullptr) {
                // One page serves all tiles, so flag 1 may be passed on only when the page is
                // first made at the last tile; otherwise its images could go while tiles still
                // need them. For four wanted tiles the page is made at the first one with flag 0.
                madeFlag = pageFlag == 1 ? (t == last ? 1 : 0) : pageFlag;
                job->m_pCellPage[0] = services.AllocPage(job, source, madeFlag, 0);
            }
            result = ReplayJob(job, services, 1, t);
            // A failed replay has already released the page and emptied the cell, so the block
            // below finds nothing to do.
            if (result == 0) break;
        }
        if (JcSheetPage* page = std::exchange(job->m_pCellPage[0], nullptr)) {
            // The caller asked for the page's temporary images to go once it is printed; a page
            // made at an earlier tile kept flag 0 and would leave them behind.
            if (pageFlag == 1 && madeFlag == 0) page->DeleteTemporaryImages();
            services.ReleasePage(job, page);
        }
        return result;
    }
    if (JcSheetPage* old = std::exchange(job->m_pCellPage[0], nullptr)) services.ReleasePage(job, old);
    job->m_pCellPage[0] = services.AllocPage(job, source, pageFlag, 0);
    return ReplayJob(job, services, 1, 0);
}

std::uint32_t ReplayJob(CJobCon* job, JcReplayServices& services, std::uint32_t n, std::uint32_t tile)
{
    n = std::min(n, kMaxCells);
    const JCJobBlock& b = job->m_block;
    std::uint32_t& run = job->m_words.m_dwRunFlags;
    std::uint32_t& error = job->m_words.m_dwErrorFlags;
    JCMonitorBlock* monitor = job->m_pMonitor;
    const bool poster = (run & kRunPoster) != 0;
    std::uint32_t result = 1;
    Suspended suspended;
    if (b.m_wTraceLevel) services.TraceMark("JobCon", "ReplayJob(JobCon)_Start");

    // The body is a lambda so that each early return still reaches the release, restore and trace
    // steps after it.
    [&] {
        if (monitor) SheetState(job, services);
        // Image class.
        std::uint8_t hints = 0;
        for (std::uint32_t i = 0; i < n; ++i)
            if (job->m_pCellPage[i]) hints = static_cast<std::uint8_t>(hints + job->m_pCellPage[i]->SizeHint());
        // The bits are only added, never cleared, so a later light sheet keeps the class of an
        // earlier heavy one. Two pages with hints of 2 give 4 and set bit 2, which doubles the
        // band height further down.
        if (hints > 8) job->m_byImageClass |= 3;
        else if (hints >= 3) job->m_byImageClass |= 2;
        else if (hints >= 1) job->m_byImageClass |= 1;
        // Record heap.
        if (job->m_hRecordHeap == nullptr) {
            job->m_hRecordHeap = services.CreateRecordHeap(RecordHeapInitialSize(hints, services.AvailablePhysicalMemory()));
            if (job->m_hRecordHeap == nullptr) {
                error |= kErrorDraw;   // the job cannot go on: JCEndDoc aborts it
                result = 0;
                return;
            }
        }
        HeavySheet(job, services, n, &suspended);
        // Correction is suspended on sheets laid out with margins, unless the roll is printed
        // borderless.
        if ((run & kRunCorrection) && (b.m_wLayoutFlags & kLayoutMargins) && !(b.m_dwOutputFlags & kOutputRollBorderless)) {
            run &= ~kRunCorrection;
            job->m_dwStampFlags |= kStampSuspended;
            suspended.correction = true;
        }
        bool kindChange = false;
        const std::int32_t kind = ColorKind(job, n, &kindChange);
        if (poster)
            for (std::uint32_t i = 0; i < n; ++i)
                if (job->m_pCellPage[i]) job->m_pCellPage[i]->SetPosterTile(tile);
        const std::uint32_t table = CellTable(*job);
        for (std::uint32_t i = 0; i < n; ++i)
            if (JcSheetPage* page = job->m_pCellPage[i]) {
                page->SetRenderKind(kind);
                job->m_nCurrentCell = i;
                // A poster page is replayed once per tile but placed only on the first, since its
                // offset would otherwise be worked out anew each time.
                if (!page->Placed()) services.PlacePage(job, i, page, table);
            }
        // Output kind. Hot-folder jobs have one output context, at index 1, for every colour
        // kind (kinds 1 and 3 would otherwise look in slots nothing fills).
        const std::int32_t g = (b.m_wJobFlags & kJobHotFolder) ? 1 : JcKindIndex(kind);
        // An index of -1 means that no output has been chosen yet. A changed index or monochrome
        // verdict ends the open outputs; should that fail, the error is noted and the sheet goes
        // on with a new output.
        if (job->m_nOutputKind != -1 && (g != job->m_nOutputKind || kindChange)) {
            if (monitor) monitor->dwFlags |= kMonitorKindChanged;
            if (job->ReleaseOutputKinds(1) == 0) error |= kErrorDraw;
        } else if (b.m_byReplayOptions & 1) {
            // Mode 0 drops the caches and leaves the outputs open.
            job->ReleaseOutputKinds(0);
        }
        job->m_nOutputKind = g;
        // Both the result and the slot are tested, because `out` below refers straight into the
        // slot.
        if (!job->m_pOutputKind[g] && (services.DsplStartDoc(job) == 0 || !job->m_pOutputKind[g])) {
            error |= kErrorDraw;
            result = 0;
            return;
        }
        JcOutputKind& out = *job->m_pOutputKind[g];
        if (!out.m_bUsed) {
            out.m_bUsed = true;
            job->m_nCacheMaxWidth = out.CacheMaxWidth();
            job->m_nCacheMaxHeight = out.CacheMaxHeight();
        }
        // Caches.
        if (!job->m_pObjectTable) {
            // The table is made again after each ReleaseOutputKinds, and all output kinds use this
            // one, while the slot cache belongs to a single output.
            job->m_pObjectTable = std::make_unique<CCachedObjectTable>();
            job->m_pObjectTable->m_hHeap = job->ObjectHeapHandle();
            job->m_pObjectTable->m_nCapacity = b.m_nCacheCapacity;
            job->m_pObjectTable->m_entries.resize(b.m_nCacheCapacity);
        }
        if (!out.m_pSlotCache) out.m_pSlotCache = std::make_unique<CObjectSlotCache>(out.SlotCount(), out.ByteBudget());
        // The sheet.
        std::uint32_t bands;
        {
            TemporaryLengths lengths(job);
            bands = out.StartPage(job, &job->m_bandPlan);
        }
        job->m_nBandCount = bands;
        if (bands == 0) {
            error |= kErrorDraw;
            result = 0;
            return;
        }
        if (HasMapping(monitor)) services.WriteMonitorProgress(monitor, 0, bands);
        const bool banded = (run & kRunBanded) != 0;
        const std::uint32_t pages = JcPagesPerSheet(*job);
        std::uint32_t units = 0, step = 1;
        bool more = true, draw = true;
        std::int32_t cancelled = 0;
        do {
            if (banded) {
                std::int32_t height = job->m_bandPlan.bandHeight;
                // The first band keeps the planned height. A doubled band counts as two steps, so
                // that progress is still measured in planned bands.
                if (units > 0 && (job->m_byImageClass & 2)) {
                    height *= 2;
                    step = 2;
                }
                std::int32_t fed;
                {
                    TemporaryLengths lengths(job);
                    fed = out.FeedLines(job, &job->m_bandPlan.band, height);
                }
                if (fed == 0) {
                    error |= kErrorDraw;   // the sheet is not ended: the job can only be aborted
                    result = 0;
                    return;
                }
                // A result of 2 marks the last band, which must still be drawn, so only the loop
                // condition changes.
                if (fed == 2) more = false;
            } else {
                more = false;
            }
            run = more ? run & ~kRunLastBand : run | kRunLastBand;
            for (std::uint32_t i = 0; i < n; ++i) {
                JcSheetPage* page = job->m_pCellPage[i];
                if (page == nullptr) continue;
                job->m_nCurrentCell = i;
                if (banded) page->SetBand(job->m_bandPlan.band);
                // After this failure nothing more is drawn, but the bands are still fed and
                // EndPage still runs, so a sheet once started is also ended.
                if (out.SetOrigin(job, page->SheetOffset()) == 0) {
                    result = 0;
                    draw = false;
                }
                if (monitor && draw) {
                    std::int32_t control = services.ReadMonitorControl(monitor);
                    // Polls once a second until the control says run or cancel. Any other value,
                    // including the -1 of a mutex that was busy, keeps the job waiting.
                    if (control == kViewPause)
                        do {
                            services.Sleep(1000);
                            control = services.ReadMonitorControl(monitor);
                        } while (control != kViewRun && control != kViewCancel);
                    if (control == kViewCancel) {
                        cancelled = 1;
                        draw = false;
                        result = 0;
                    }
                }
                // A page that fails to render marks the result but does not stop the other pages
                // or bands.
                if (draw && page->RenderPage() == 0) result = 0;
                if (monitor) {
                    units += step;
                    // `units` grows once per page and band, hence the division: two pages after
                    // one band give 2 / 2 = 1. The cap is needed because doubled bands can run
                    // past the planned count.
                    if (HasMapping(monitor)) services.WriteMonitorProgress(monitor, std::min(units / pages, bands), bands);
                }
                // Pages go as soon as the last band is drawn, except on a poster, where the next
                // tile needs the same page.
                if (!more && !poster) {
                    job->m_pCellPage[i] = nullptr;
                    services.ReleasePage(job, page);
                }
            }
        } while (more);
        if (out.EndPage(job, cancelled) == 0) {
            error |= kErrorDraw;
            result = 0;
        }
        if (HasMapping(monitor)) {
            services.WriteMonitorProgress(monitor, 0, bands);
            std::uint32_t sheets[2] = {0, 0};
            services.ReadMonitorSheets(monitor, sheets);
            // Only the first number changes, and the second is written back as read. Cancelled
            // sheets count too.
            ++sheets[0];
            services.WriteMonitorSheets(monitor, sheets);
        }
        if (error != 0) error |= kErrorSheetEnded;
        // Poster tiles keep the heap for the next tile.
        if (!poster && job->m_hRecordHeap) services.DestroyRecordHeap(std::exchange(job->m_hRecordHeap, nullptr));
    }();

    // After a failure every cell is emptied, a poster's page included.
    if (result == 0) JcReleaseCells(job, services, kMaxCells);
    Restore(job, suspended);
    if (services.HasRedEye(job)) services.SetRedEyeReduced(job, false);
    if (b.m_wTraceLevel) services.TraceMark("JobCon", "ReplayJob(JobCon)_End");
    return result;
}

std::uint32_t CJobCon::FlushPages(JcReplayServices& services)
{
    CJobCon* job = this;
    if (!(job->m_block.m_wLayoutFlags & kLayoutSeveral)) return 1;
    const std::uint32_t pages = JcPagesPerSheet(*job);
    // Six pages received at four per sheet give k = 1, so the half-filled sheet is replayed with
    // its other cells empty; eight give k = 3 and nothing is left to do. With no page received the
    // subtraction wraps around and also yields the last cell, so no empty sheet comes out.
    const std::uint32_t k = (job->m_nPagesReceived - 1) % pages;
    job->m_nCurrentCell = JcCellOfPage(*job, k);
    if (k == pages - 1) return 1;
    return ReplayJob(job, services, pages, 0);
}

// Mode 1 ends each output and mode 2 aborts it, both emptying the slot; any other mode drops only
// the caches.
std::int32_t CJobCon::ReleaseOutputKinds(std::int32_t mode)
{
    CJobCon* job = this;
    std::int32_t result = 1;
    for (auto& slot : job->m_pOutputKind) {
        if (!slot) continue;
        slot->m_pSlotCache.reset();
        if (mode == 1 || mode == 2) {
            // A failure is remembered, but the loop goes on so that the remaining outputs are
            // closed as well.
            if ((mode == 1 ? slot->EndDoc(job) : slot->AbortDoc(job)) == 0) result = 0;
            slot.reset();
        }
    }
    if (job->m_pObjectTable) {
        job->m_pObjectTable->Destroy();
        job->m_pObjectTable.reset();
    }
    return result;
}

}  // namespace kv::jobcontrol

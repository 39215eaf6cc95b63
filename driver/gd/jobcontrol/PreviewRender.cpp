/*
 * Renders one preview sheet of a recorded job into the host's image and reports its progress. The
 * analysis entries of the wanted page are fed one by one into the sheet's cells, and the sheet is
 * drawn when its last cell has been filled, with empty cells padding a short sheet. Parsed record
 * lists are kept per cell under the page file's name, so rendering the same page again can replay
 * them instead of parsing. Run flags, progress counters and the cancel flag live in the job, where
 * the cancel and progress calls reach them during a render. For a poster shown whole, the area is
 * widened before rendering and the job block restored afterwards.
 */
#include "driver/gd/jobcontrol/PreviewRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "driver/gd/jobcontrol/PageQueue.h"
#include "driver/gd/jobcontrol/Placement.h"

namespace kv::jobcontrol {

namespace {

constexpr std::uint32_t kRunRollRules = 0x10000, kRunPreviewSheet = kRunPreview | kRunBanded;
constexpr std::uint32_t kSettingCutLineSheet = 0x8, kSettingTileGiven = 0x1000;
constexpr std::uint16_t kLayoutFitPage = 0x1, kLayoutCentrePage = 0x1000;
constexpr std::uint32_t kOutputBorderlessRoll = 0x40;
constexpr std::uint32_t kRecordLimit = 0x10000000u;   // 256 MiB of records on one sheet

template <typename T>
T BlockValue(const CJobCon& job, std::size_t at)
{
    // Copying the bytes allows any offset, aligned or not, but the caller must keep offset plus
    // size inside the block.
    T v;
    std::memcpy(&v, reinterpret_cast<const std::uint8_t*>(&job.m_block) + at, sizeof v);
    return v;
}

std::int32_t Res360(std::int32_t n, std::int32_t res) { return To360(n, res); }

// The cell pages of the sheet being drawn.
CJobPage* CellPage(CJobCon* job, std::uint32_t i) { return static_cast<CJobPage*>(job->m_pCellPage[i]); }

// The object table goes: every kept list's cached-object records pointed into it.
void FreeObjectTable(CJobCon* job, JcPreviewKeptCells& kept)
{
    kept.ForgetAll();
    if (job->m_pObjectTable) {
        job->m_pObjectTable->Destroy();
        job->m_pObjectTable.reset();
    }
}

// Makes the page of `name` for cell `c`: a kept list of another page is destroyed first (with
// one page per sheet, the object table with it).
bool MakeCellPage(CJobCon* job, JcPreviewKeptCells& kept, JcPreviewServices& services, const std::u16string& name,
                  std::uint32_t c, bool single)
{
    // The slot is emptied before the page is released, so it never holds a released page.
    if (JcSheetPage* old = std::exchange(job->m_pCellPage[c], nullptr)) services.ReleasePage(job, static_cast<CJobPage*>(old));
    // An empty name counts as a change even against an empty kept name, so a padding cell never
    // replays a list.
    if (name.empty() || name != kept.name[c]) {
        // With several cells the object table stays, because the other cells' kept lists may still
        // point into it.
        if (kept.list[c] && single) FreeObjectTable(job, kept);
        kept.list[c].reset();
        kept.name[c] = name;
    }
    CJobPage* page = services.AllocPage(job, name, c, kept.list[c].get());
    if (page == nullptr) return false;
    job->m_pCellPage[c] = page;
    return true;
}

// Releases every cell page; on failure the cells' kept lists and the object table go.
void ReleaseCellPages(CJobCon* job, JcPreviewKeptCells& kept, JcPreviewServices& services, bool failed)
{
    for (std::uint32_t i = 0; i < 4; ++i) {
        CJobPage* page = CellPage(job, i);
        if (page == nullptr) continue;
        job->m_pCellPage[i] = nullptr;
        services.ReleasePage(job, page);
    }
    if (failed) FreeObjectTable(job, kept);
}

// What a heavy sheet switched off for one rendering.
struct Suspended {
    bool correction = false, redEye = false;
};

// The image load limit of a sheet with correction or red-eye removal.
void LoadLimit(CJobCon* job, JcPreviewServices& services, std::uint32_t count, Suspended* suspended)
{
    // Adds up the load of the sheet's pages and switches off costly work in steps. Weights of 300
    // and 400 make 700, which only reduces red-eye removal; 600 and 600 make 1200, which switches
    // it off. More than 256 MiB of records, a page's weight flag or a total of 5000 switches off
    // correction as well. What was cleared is noted in `suspended` so that RenderPage can set it
    // again.
    std::uint32_t& run = job->m_words.m_dwRunFlags;
    if (!(run & (kRunCorrection | kRunRedEye))) return;
    std::uint64_t records = 0;
    std::uint32_t weights = 0;
    bool early = false;
    for (std::uint32_t i = 0; i < count && i < 4 && !early; ++i) {
        CJobPage* page = CellPage(job, i);
        if (page == nullptr) continue;
        records += page->RecordSize();
        if (records > kRecordLimit) {
            early = true;
            break;
        }
        JcPageEnd end;
        if (!page->EndRecord(&end)) continue;
        weights += end.weight;
        if (end.weightFlag || weights >= 5000) early = true;
    }
    if (weights >= 1000 && (run & kRunRedEye)) {
        run &= ~kRunRedEye;
        suspended->redEye = true;
    }
    if (weights >= 500 && job->m_pRedEye != nullptr) services.SetRedEyeReduced(job, true);
    if (early) {
        if (run & kRunCorrection) run &= ~kRunCorrection, suspended->correction = true;
        if (run & kRunRedEye) run &= ~kRunRedEye, suspended->redEye = true;
    }
}

// JCPRenderPage: the page of one cell; the sheet is drawn when its last cell's page arrives.
std::int32_t RenderPage(CJobCon* job, JcPreviewKeptCells& kept, JcPreviewServices& services, const JcPreviewSheet& sheet,
                        const std::int32_t area[4], const std::u16string& name, std::uint32_t count, std::uint32_t cell,
                        std::uint32_t tile)
{
    const JCJobBlock& b = job->m_block;
    job->m_nCurrentCell = 0;
    job->m_recordState.openPathDepth = 0;
    // Pages must arrive in order from cell 0. With a count of 4, the calls for cells 0 to 2 store
    // their page and return 1, and the call for cell 3 draws all four.
    count = std::clamp<std::uint32_t>(count, 1, 4);
    if (count == 1) {
        if (!MakeCellPage(job, kept, services, name, 0, true)) return 0;
    } else {
        // JcCellOfPage turns the order of arrival into a position on the sheet; the mask keeps it
        // within the four slots.
        const std::uint32_t c = JcCellOfPage(*job, cell % count) & 3;
        if (!MakeCellPage(job, kept, services, name, c, false)) return 0;
        job->m_nCurrentCell = c;
        if (cell % count != count - 1) return 1;
    }
    CPreviewOutput* out = JcPreviewContext(job);
    if (out == nullptr) return 0;
    // The table stays in the job after the sheet, since kept lists refer to its entries; the slot
    // cache below belongs to the context and goes with it.
    if (!job->m_pObjectTable) {
        job->m_pObjectTable = std::make_unique<CCachedObjectTable>();
        job->m_pObjectTable->m_hHeap = job->ObjectHeapHandle();
        job->m_pObjectTable->m_nCapacity = b.m_nCacheCapacity;
        job->m_pObjectTable->m_entries.resize(b.m_nCacheCapacity);
    }
    if (!out->m_pSlotCache) out->m_pSlotCache = std::make_unique<CObjectSlotCache>(out->SlotCount(), out->ByteBudget());

    std::unique_lock<std::mutex> hold;
    // The lock is held until the cell pages have been released; an early return gives it up
    // through the destructor.
    if (sheet.fileLock) hold = std::unique_lock<std::mutex>(*sheet.fileLock);
    if (job->m_hRecordHeap == nullptr) {
        std::uint8_t hints = 0;
        for (std::uint32_t i = 0; i < count; ++i)
            if (CJobPage* page = CellPage(job, i)) hints = static_cast<std::uint8_t>(hints + page->SizeHint());
        job->m_hRecordHeap = services.CreateRecordHeap(RecordHeapInitialSize(hints, services.AvailablePhysicalMemory()));
        if (job->m_hRecordHeap == nullptr) {
            // No page has been drawn yet, so the kept lists are still usable and stay.
            ReleaseCellPages(job, kept, services, false);
            return 0;
        }
    }
    Suspended suspended;
    // This needs all the cell pages in place and must come before the first one is drawn, since it
    // changes the run flags for the whole sheet.
    LoadLimit(job, services, count, &suspended);
    std::uint32_t& run = job->m_words.m_dwRunFlags;
    if ((run & kRunPoster) && CellPage(job, 0) != nullptr) CellPage(job, 0)->SetPosterTile(tile);
    const std::uint32_t table = b.m_wLayoutKind == 3 ? 2 : b.m_wPageOrder == 6 ? 6 : 4;
    for (std::uint32_t i = 0; i < count; ++i)
        if (CJobPage* page = CellPage(job, i)) {
            page->SetRenderKind(4);
            job->m_nCurrentCell = i;
            if (!page->Placed()) job->PlacePage(i, page, table);
        }

    JcRenderProgress& progress = job->m_renderProgress;
    progress.cellsDone.store(0);
    progress.cellCount.store(count);
    // JcPreviewProgress never lets the reported fraction fall, so it has to be cleared here or a
    // new sheet would start at the old one's value.
    progress.reported.store(0);
    bool ok = true;
    for (std::uint32_t i = 0; i < count && ok; ++i) {
        CJobPage* page = CellPage(job, i);
        if (page == nullptr) continue;
        job->m_nCurrentCell = i;
        page->m_rcBand = {0, 0, area[2], area[3]};
        // The origin is set before the page draws. The cancel flag is tested after the page, so a
        // cancel fails the sheet even when the last cell was drawn completely.
        if (out->SetOrigin(job, page->m_ptSheetOffset) == 0 || page->RenderPage() == 0 || job->m_bRenderCancel.load()) {
            ok = false;
            break;
        }
        // A poll between these resets and the increment computes a lower fraction, but
        // JcPreviewProgress then returns the higher one already reported.
        progress.bandsDone.store(0);
        progress.bandCount.store(0);
        progress.recordOffset.store(0);
        progress.recordTotal.store(0);
        progress.cellsDone.fetch_add(1);
        // The first rendering of a named page hands its list over to the cell. The list's records
        // are then reset, as they are after a replay, so that they can be played again.
        if (!kept.list[i] && !kept.name[i].empty()) kept.list[i] = page->TakeOwnList();
        if (CRecordList* list = kept.list[i].get())
            for (std::uint32_t r = 0; r < list->Count(); ++r) list->At(r)->ResetForReplay();
    }
    progress.cellsDone.store(0);
    progress.cellCount.store(0);
    // A failed sheet forgets its kept lists (the next rendering parses its pages again).
    ReleaseCellPages(job, kept, services, !ok);
    hold = {};
    // The suspension lasts for one sheet: only flags that LoadLimit cleared are set again.
    if (suspended.correction) run |= kRunCorrection;
    if (suspended.redEye) run |= kRunRedEye;
    if (job->m_pRedEye != nullptr) services.SetRedEyeReduced(job, false);
    return ok ? 1 : 0;
}

// The first entry's flags of a rendering.
void SheetFlags(CJobCon* job, JcPreviewServices& services, const JcPreviewSheet& sheet, const JcAnalysisEntryView& e)
{
    const JCJobBlock& b = job->m_block;
    std::uint32_t& run = job->m_words.m_dwRunFlags;
    std::uint32_t& stamp = job->m_dwStampFlags;
    if (!e.name.empty()) {
        std::unique_lock<std::mutex> hold;
        if (sheet.fileLock) hold = std::unique_lock<std::mutex>(*sheet.fileLock);
        // Without a recorded number the even-page flag keeps its value, which JcPreviewRenderRect
        // has just cleared.
        if (const auto number = services.RecordedPageNumber(e.name)) {
            if (*number % 2 == 0) stamp |= kStampEvenPage;
            else stamp &= ~kStampEvenPage;
        }
    }
    run |= kRunPreviewSheet;
    if (b.m_wMediaMode == 3) run |= kRunRollRules;
    if ((b.m_wCorrectionMode == 2 || (b.m_dwSettingFlags & kSettingCorrection)) && JCPNeedsAutoCorrection(job)) {
        run |= kRunCorrection;
        // The top bit is masked off before the comparison, so 0x8002 counts as 2.
        if ((BlockValue<std::uint16_t>(*job, 1388) & 0x7FFF) >= 2) stamp |= kStampCorrection;
    }
    if (b.m_dwSettingFlags & kSettingPoster) run |= kRunPoster;
    // A blank first entry gets no guides, marks, cut lines or frames, while the poster, red-eye
    // and date flags do not depend on it.
    if (!e.blank) {
        if (b.m_dwPosterFlags & kPosterGuides) run |= kRunPosterGuides;
        if (b.m_dwPosterFlags & kPosterMarks) stamp |= kStampPosterMarks;
        if (b.m_dwSettingFlags & kSettingCutLineSheet) run |= kRunCutLines;
        if (b.m_wLayoutFlags & kLayoutFrames) run |= kRunFrames;
    }
    if (job->m_pRedEye != nullptr) run |= kRunRedEye;
    if (b.m_byStampOptions & 0x4) stamp |= kStampDate;
}

}  // namespace

void JcPreviewKeptCells::ForgetAll()
{
    for (auto& l : list) l.reset();
    for (auto& n : name) n.clear();
}

std::int32_t JcPreviewRenderRect(CJobCon* job, JcPreviewKeptCells& kept, JcPreviewServices& services,
                                 const JcPreviewSheet& sheet, std::int32_t page, const JcPreviewTarget& target,
                                 const std::int32_t area[4], float scale)
{
    if (job == nullptr || area == nullptr || sheet.entries == nullptr) return 0;
    JcRenderModule* render = services.RenderModule(job);
    if (render == nullptr) return 0;
    // The mode is read once, so that attach and detach stay paired on every way out.
    const bool redEye = job->m_block.m_wRedEyeMode != 0;
    if (redEye) services.AttachRedEye(job);
    auto detach = [&] {
        if (redEye) services.DetachRedEye(job);
    };
    if (JCPCreateRenderContext(job, render) == 0) {
        detach();
        return 0;
    }
    CPreviewOutput* out = JcPreviewContext(job);
    job->m_nCacheMaxWidth = out->CacheMaxWidth();
    job->m_nCacheMaxHeight = out->CacheMaxHeight();
    // The render context keeps a pointer to this request, so it is released only after
    // JCPEndRender.
    auto request = std::make_unique<JcPreviewRequest>();
    request->image = target.image;
    request->imageSize = target.size;
    request->x = area[0];
    request->y = area[1];
    request->scale = scale;
    if (JCPBeginRenderPage(job, request.get()) == 0) {
        // JCPBeginRenderPage may already have freed the context; freeing again then merely returns
        // 0.
        JCPFreeRenderContext(job);
        detach();
        return 0;
    }
    // A cancel left from an earlier rendering goes with the flags. The preview run flag stays:
    // the handle's job is a preview's from its start.
    job->m_words.m_dwRunFlags = kRunPreview;
    job->m_dwStampFlags = 0;
    job->m_bRenderCancel.store(false);
    const std::vector<JcAnalysisEntryView>& entries = *sheet.entries;
    const std::uint32_t perSheet = std::clamp<std::uint32_t>(sheet.pagesPerSheet, 1, 4);
    // At least one tile is assumed, so `tiles - 1` cannot wrap below zero.
    const std::uint32_t tiles = std::max<std::uint32_t>(job->m_nPosterTiles, 1);
    std::uint32_t rendered = 0;
    bool ok = true;
    for (std::size_t i = 0; i < entries.size() && ok && rendered < perSheet; ++i) {
        const JcAnalysisEntryView& e = entries[i];
        if (e.page != page) continue;
        // The run and stamp flags hold for the whole sheet and come from its first matching entry.
        if (rendered == 0) SheetFlags(job, services, sheet, e);
        std::uint32_t following = 0;
        // A poster page has consecutive entries of the same name, and the tile follows from how
        // many are still to come. With 4 tiles, the second entry has 2 following, so its tile is 3
        // - 2 = 1.
        for (std::size_t j = i + 1; j < entries.size() && following < tiles - 1 && entries[j].name == e.name; ++j)
            ++following;
        const std::uint32_t tile = tiles - 1 - following;
        const std::int32_t copy[4] = {area[0], area[1], area[2], area[3]};
        ok = RenderPage(job, kept, services, sheet, copy, e.name, perSheet, rendered, tile) != 0;
        ++rendered;
    }
    // Empty cells fill up the sheet, because RenderPage draws only on the last cell: after 3 of 4
    // pages, one more call triggers the drawing. When no entry matched, nothing is padded and the
    // image just ends up white.
    for (; ok && rendered % perSheet != 0; ++rendered) {
        const std::int32_t copy[4] = {area[0], area[1], area[2], area[3]};
        ok = RenderPage(job, kept, services, sheet, copy, std::u16string(), perSheet, rendered, 0) != 0;
    }
    // Pages stored before a later cell failed are still in their slots and are released here.
    if (!ok) ReleaseCellPages(job, kept, services, false);
    // The image is painted white, then the page's bands arrive in it as the page ends.
    if (JCPEndRender(job) == 0) ok = false;
    request.reset();
    detach();
    // A cancel that arrives while the page's bands are being written also counts as a failure.
    if (job->m_bRenderCancel.load()) ok = false;
    return ok ? 1 : 0;
}

// Turns the area of one poster tile into the area of all tiles joined, and adapts the scale and
// the block's printable extent to it. Every call needs a later JcPosterRestore with the same
// `saved`. Here `u` is the border each tile loses in the joined picture, and `t` is the strip that
// neighbouring tiles share.
void JcPosterWholeArea(CJobCon* job, std::int32_t area[4], float* scale, JcPosterSaved* saved)
{
    JCJobBlock& b = job->m_block;
    saved->settingFlags = b.m_dwSettingFlags;
    saved->posterFlags = b.m_dwPosterFlags;
    saved->printWidth = b.m_nPrintWidth;
    saved->printHeight = b.m_nPrintHeight;
    const std::int32_t res = b.m_wResX;
    std::int32_t u = 0, t = 0;
    if ((b.m_dwPosterFlags & kPosterOverlap) && (b.m_dwPosterFlags & kPosterMarks))
        u = Res360(196, res), t = Res360(142, res);
    else if (b.m_dwPosterFlags & kPosterOverlap)
        t = Res360(100, res);
    if (b.m_dwPosterFlags & kPosterGuides) t += Res360(6, res);
    if (!((b.m_wLayoutFlags & kLayoutFitPage) && (b.m_wLayoutFlags & kLayoutCentrePage))) {
        // The scratch page is placed while the poster setting and marks are still on, so this must
        // stay ahead of the lines that clear them. With u = 40 and a sheet offset of 10, the area
        // starts at 20 - 10 = 10.
        CJobPage scratch(job, nullptr, 0, nullptr, 0, &job->m_pStoreSlot[0]);
        job->PlacePage(0, &scratch, 0);
        area[0] = u / 2 - scratch.m_ptSheetOffset.x;
        area[1] = u / 2 - scratch.m_ptSheetOffset.y;
    }
    // With these two bits off, SheetFlags sets neither the poster run flag nor the poster-marks
    // stamp for the rendering that follows.
    b.m_dwSettingFlags &= ~kSettingPoster;
    b.m_dwPosterFlags &= ~kPosterMarks;
    const std::int32_t pw = static_cast<std::int32_t>(b.m_nPrintWidth), ph = static_cast<std::int32_t>(b.m_nPrintHeight);
    std::int32_t tw = pw, th = ph, rw = 0, rh = 0;
    if (b.m_dwSettingFlags & kSettingTileGiven) {
        tw = Res360(b.m_nTileWidth360, b.m_wResX);
        th = Res360(b.m_nTileHeight360, b.m_wResY);
        if (b.m_wOrientation != 1) std::swap(tw, th);
        // What the printable extent has beyond one tile is added once to the joined size, not once
        // per tile: 5000 with a tile of 4800 leaves 200.
        rw = pw - tw;
        rh = ph - th;
    }
    const std::uint32_t tiles = std::max<std::uint32_t>(job->m_nPosterTiles, 1);
    std::int32_t width, height;
    float factor;
    if (tiles == 2) {
        // Two tiles are stacked on a wide page and stand side by side otherwise; the scale follows
        // the doubled direction. With th = 700, rh = 0, u = 40 and t = 30, the height is 1400 - 80
        // - 30 = 1290.
        if (ph < pw) {
            width = rw + tw - u;
            height = 2 * th + rh - 2 * u - t;
            factor = height > 0 ? static_cast<float>(area[3]) / static_cast<float>(height) : 1.0f;
        } else {
            height = rh + th - u;
            width = rw + 2 * tw - 2 * u - t;
            factor = width > 0 ? static_cast<float>(area[2]) / static_cast<float>(width) : 1.0f;
        }
    } else {
        // The tiles form a square, so 9 tiles give n = 3. With tw = 1000, rw = 0, u = 40, t = 30
        // and n = 2, the width is 930 * 2 + 30 = 1890.
        const auto n = static_cast<std::int32_t>(std::lround(std::sqrt(static_cast<double>(tiles))));
        width = rw + (tw - u - t) * n + t;
        height = rh + (th - u - t) * n + t;
        factor = height > 0 ? static_cast<float>(area[3]) / static_cast<float>(height) : 1.0f;
    }
    *scale *= factor;
    area[2] = width;
    area[3] = height;
    b.m_nPrintWidth = static_cast<std::uint32_t>(std::max(width, 0));
    b.m_nPrintHeight = static_cast<std::uint32_t>(std::max(height, 0));
}

void JcPosterRestore(CJobCon* job, const JcPosterSaved& saved)
{
    JCJobBlock& b = job->m_block;
    // Only the two cleared bits are put back; other flag bits changed in the meantime keep their
    // new values.
    b.m_dwSettingFlags = (b.m_dwSettingFlags & ~kSettingPoster) | (saved.settingFlags & kSettingPoster);
    b.m_dwPosterFlags = (b.m_dwPosterFlags & ~kPosterMarks) | (saved.posterFlags & kPosterMarks);
    b.m_nPrintWidth = saved.printWidth;
    b.m_nPrintHeight = saved.printHeight;
}

void JcPreviewCancel(CJobCon* job)
{
    // This only raises the flag, and the render stops where it tests it. The next
    // JcPreviewRenderRect clears it, so a cancel sent before that point has no effect on the new
    // rendering.
    if (job != nullptr) job->m_bRenderCancel.store(true);
}

std::int32_t JcPreviewProgress(CJobCon* job, std::int32_t out[2])
{
    if (job == nullptr || out == nullptr) return 0;
    JcRenderProgress& p = job->m_renderProgress;
    // The counters are read one by one while the render may be changing them, so the later `min`
    // calls hold each part at or below its total.
    const std::uint64_t T = p.recordTotal.load(), O = p.recordOffset.load(), B = p.bandCount.load(),
                        D = p.bandsDone.load(), C = p.cellsDone.load(), N = p.cellCount.load();
    if (T == 0 && B == 0 && N == 0) return 0;
    std::uint64_t d, c;
    // d / c is the progress within the current cell. Reading records fills the first half and
    // bands the second: 50 of 100 records with no bands yet give 50/200, and 5 of 10 bands with
    // records give 15/20. Bands without records use the full range.
    if (T == 0 && B == 0) d = 0, c = 1;
    else if (B == 0) d = std::min(O, T), c = 2 * T;
    else if (T == 0) d = std::min(D, B), c = B;
    else d = B + std::min(D, B), c = 2 * B;
    while (c > 4096) d /= 2, c /= 2;
    // Finished cells count as whole ones: 15/20 with 1 of 4 cells done gives 35/80. Halving has
    // brought c to 4096 or less, which keeps the numbers small enough for the 32-bit halves below.
    const std::uint64_t num = d + c * C, den = c * N;
    std::uint64_t reported = p.reported.load();
    if (den != 0 && num <= 0xFFFFFFFFu && den <= 0xFFFFFFFFu) {
        // Numerator and denominator share one 64-bit word, so a single exchange publishes them
        // together and no reader sees a mixed pair.
        const std::uint64_t mine = (num << 32) | den;
        for (;;) {
            const std::uint64_t rn = reported >> 32, rd = reported & 0xFFFFFFFFu;
            // Fractions are compared in 4096ths: 35/80 is 1792 and loses to a reported 1/2, which
            // is 2048. A failed exchange reloads `reported`, and the comparison runs again.
            if (rd != 0 && num * 4096 / den < rn * 4096 / rd) break;
            if (p.reported.compare_exchange_weak(reported, mine)) {
                reported = mine;
                break;
            }
        }
    }
    const std::uint64_t rd = reported & 0xFFFFFFFFu;
    if (rd == 0) return 0;
    out[0] = static_cast<std::int32_t>(reported >> 32);
    out[1] = static_cast<std::int32_t>(rd);
    return 1;
}

std::int32_t JCPNeedsAutoCorrection(const CJobCon* job)
{
    if (job == nullptr) return 0;
    const JCJobBlock& b = job->m_block;
    // Correction set explicitly needs no automatic decision, and the margins layout rules it out
    // unless the borderless-roll output flag is set.
    if ((b.m_dwSettingFlags & kSettingCorrection) ||
        ((b.m_wLayoutFlags & kLayoutMargins) && !(b.m_dwOutputFlags & kOutputBorderlessRoll)))
        return 0;
    const std::int16_t level = BlockValue<std::int16_t>(*job, 1388);
    const AcParams params =
        CCorrectionSet::Params(level, BlockValue<std::int16_t>(*job, 1382),
                               static_cast<std::int32_t>(BlockValue<std::uint32_t>(*job, 1392)),
                               static_cast<std::int32_t>(BlockValue<std::uint32_t>(*job, 1396)),
                               BlockValue<std::uint16_t>(*job, 1384), false);
    // The job's own engine takes precedence over the linked one.
    const JcCorrectionEngine* engine = job->m_pCorrectionEngine ? job->m_pCorrectionEngine : &JcLinkedEngine();
    std::int32_t format = 0, setUp = 0, measure = 0, correction = 0, prepass = 0;
    const std::int32_t b15 = (static_cast<std::uint16_t>(level) & 0x8000) ? 0 : 1;
    // A failed query counts as no correction needed; otherwise the engine's `measure` answer
    // decides, and only the value 1 means yes.
    if (engine->QuerySampling(&format, &setUp, &measure, &correction, &prepass, 1, b15, &params, 2) != 0) return 0;
    return measure == 1 ? 1 : 0;
}

}  // namespace kv::jobcontrol

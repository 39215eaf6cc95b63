/*
 * Keeps, for each printer name in this process, one whole-job decoder and what has been gathered
 * from its pages. DecodeJobBytes makes the decoder when bytes first arrive and feeds it; the
 * callbacks set up in Start count dots and write previews as pages end, and KvEmuGetDecodedJob
 * copies the result into a flat C struct. One mutex guards the map and its jobs. Preview and
 * nozzle settings belong to the printer rather than to a decoder, so they outlive
 * KvEmuResetDecoding.
 */
#include "layers/printer/emu_jobs.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>

#include "layers/printer/emu_memory.h"
#include "layers/printer/kv470emu_control.h"
#include "layers/printer/preview_png.h"

namespace kv470emu {

namespace {

// The decoder's callbacks keep a raw pointer to this struct, so it must not move: std::map keeps
// its elements in place while others are added, and no entry is erased.
struct PrinterJob {
    std::unique_ptr<JobDecoder> decoder;
    std::string previewPrefix;
    int previewScale = 4;
    std::vector<std::string> previews;
    std::map<uint8_t, std::set<int>> missingNozzles;   // nozzles of the head that do not fire
    size_t seenBlocks = 0;    // remote-mode blocks already handed out, the last one perhaps in part
    size_t seenCommands = 0;  // commands of the last block handed out
    std::vector<std::array<int64_t, 6>> inkDots;   // per page ended, the dots of each ink
};

constexpr uint8_t kInkCodes[6] = KV_EMU_INK_CODES;

// The decoder's callbacks read and change the job without locking, so the decoder may only be used
// with this held.
std::mutex g_mutex;
std::map<std::string, PrinterJob>& Jobs()
{
    static std::map<std::string, PrinterJob> jobs;
    return jobs;
}

void Start(PrinterJob& job)
{
    PrinterJob* self = &job;
    // The missing nozzles are copied when the decoder asks for the head's facts, so a later change
    // shows up only at its next request.
    const auto facts = [self](uint8_t modeCode, HeadFacts* facts) {
        if (!Kv470HeadFacts(modeCode, facts)) return false;
        facts->missingNozzles = self->missingNozzles;
        return true;
    };
    // A reset leaves the old counts behind, so they go here, before the new decoder can add a
    // page.
    job.inkDots.clear();
    job.decoder = std::make_unique<JobDecoder>(facts, [self](DecodedPage& page) {
        std::array<int64_t, 6> dots{};
        if (page.raster)
            for (const auto& [code, plane] : page.raster->planes)
                for (int ink = 0; ink < 6; ++ink)
                    if (kInkCodes[ink] == code)
                        for (const auto& [line, values] : plane.dots)
                            for (const uint8_t d : values) dots[static_cast<size_t>(ink)] += d != 0;
        // Pushed before the early return below, so a page without raster or previews still has its
        // entry (all zeros without raster) and later pages keep their index.
        self->inkDots.push_back(dots);
        if (self->previewPrefix.empty() || !page.raster) return;
        const std::string base = self->previewPrefix + "_page" + std::to_string(page.index + 1);
        // Only the picture of all inks together is listed as a preview; the files for single inks
        // below are not counted.
        if (WritePng(base + ".png", RenderPreview(page.raster->planes, self->previewScale)))
            self->previews.push_back(base + ".png");
        for (const auto& [code, plane] : page.raster->planes) {
            char name[16];
            // Code 0x02 gives "_ink02.png": 10 characters and the terminator, within the 16.
            std::snprintf(name, sizeof name, "_ink%02X.png", code);
            WritePng(base + name, RenderPreview(page.raster->planes, self->previewScale, code));
        }
    });
}

}  // namespace

void DecodeJobBytes(const char* printer, const uint8_t* data, uint32_t size, std::vector<RemoteCommand>* commands)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The name must not be null, since it becomes a std::string key; an unknown name gets a fresh
    // entry.
    PrinterJob& job = Jobs()[printer];
    if (!job.decoder) {
        Start(job);
        job.seenBlocks = job.seenCommands = 0;
    }
    job.decoder->Feed(data, size);
    const auto& blocks = job.decoder->Job().remoteBlocks;
    if (blocks.empty()) return;
    // The last block seen may have grown since, so reading resumes inside it. With seenBlocks 2
    // and seenCommands 3, and blocks now holding 4, 5 and 1 commands, this hands out commands 3
    // and 4 of block 1, then command 0 of block 2, and the marks become 3 and 1.
    size_t block = job.seenBlocks == 0 ? 0 : job.seenBlocks - 1;
    size_t command = job.seenBlocks == 0 ? 0 : job.seenCommands;
    for (; block < blocks.size(); ++block, command = 0) {
        for (size_t i = command; commands && i < blocks[block].size(); ++i) commands->push_back(blocks[block][i]);
    }
    // The marks advance even when `commands` is null, so commands passed over in such a call are
    // not handed out later.
    job.seenBlocks = blocks.size();
    job.seenCommands = blocks.back().size();
}

}  // namespace kv470emu

using namespace kv470emu;

extern "C" {

int KvEmuSetPreview(const char* printer, const char* pathPrefix, int32_t scale)
{
    if (!printer) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    PrinterJob& job = Jobs()[printer];
    // A null or empty prefix turns previews off. The page callback reads both settings as a page
    // ends, so they also apply to a job already under way.
    job.previewPrefix = pathPrefix ? pathPrefix : "";
    job.previewScale = scale > 0 ? scale : 4;
    return 0;
}

int KvEmuSetMissingNozzles(const char* printer, uint8_t colourCode, const uint16_t* nozzles, uint32_t count)
{
    // A null list is accepted when the count is 0, which means that the whole row fires again.
    if (!printer || (count > 0 && !nozzles) || count > 4096) return -1;
    // The head's rows in the order of the nozzle check's result groups.
    static const uint8_t kRows[6] = {0x11, 0x02, 0x04, 0x01, 0x12, 0x00};
    // The index found here also selects the row's entry in nozzleGroups: code 0x04 gives row 2.
    int row = 0;
    while (row < 6 && kRows[row] != colourCode) ++row;
    if (row == 6) return -1;
    {
        // This scope releases the job mutex before WithMemory waits for the printer's own, so the
        // two are not held together.
        std::lock_guard<std::mutex> lock(g_mutex);
        PrinterJob& job = Jobs()[printer];
        if (count == 0) {
            job.missingNozzles.erase(colourCode);
        } else {
            // The new list replaces the earlier one, and the set drops duplicates.
            job.missingNozzles[colourCode] = std::set<int>(nozzles, nozzles + count);
        }
    }
    // The printer's own nozzle check finds the row clogged (or clean again), in every process.
    const bool clogged = count > 0;
    return WithMemory(printer, [&](MachineMemory& m) {
               // The last row's result has two characters, the others three, which just fills the
               // 4-byte entry with its terminator.
               std::snprintf(m.nozzleGroups[row], sizeof(m.nozzleGroups[row]), "%s",
                             row < 5 ? (clogged ? "010" : "000") : (clogged ? "01" : "00"));
           })
               ? 0
               : -1;
}

int KvEmuGetDecodedJob(const char* printer, KvEmuDecodedJob* out)
{
    // The caller fills in `size` beforehand; a struct of another size is refused before anything
    // is written to it.
    if (!printer || !out || out->size != sizeof(KvEmuDecodedJob)) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    PrinterJob& job = Jobs()[printer];
    // Clears everything after `size`, which must stay the first member. The remoteCommands sum
    // below starts from this zero.
    std::memset(reinterpret_cast<uint8_t*>(out) + sizeof(out->size), 0, sizeof *out - sizeof(out->size));
    // Without a decoder the call still succeeds, with every field after `size` zero, `ok`
    // included.
    if (!job.decoder) return 0;
    // The job so far, with a page left open counted as it stands.
    const DecodedJob& d = job.decoder->Job();
    out->ok = job.decoder->Error().empty() ? 1 : 0;
    out->offset = job.decoder->Offset();
    std::snprintf(out->error, sizeof out->error, "%s", job.decoder->Error().c_str());
    out->exitedPacketMode = d.exitedPacketMode ? 1 : 0;
    out->resets = d.resets;
    out->pages = d.pages;
    out->remoteBlocks = static_cast<int32_t>(d.remoteBlocks.size());
    std::string names;
    for (const auto& block : d.remoteBlocks) {
        out->remoteCommands += static_cast<int32_t>(block.size());
        // Blocks {A, B} and {C} give "A B; C;". A list too long for remoteNames is cut off by the
        // snprintf below.
        for (const auto& c : block) names += (names.empty() ? "" : " ") + c.name;
        names += ";";
    }
    std::snprintf(out->remoteNames, sizeof out->remoteNames, "%s", names.c_str());
    out->lineFeeds = d.lineFeeds;
    out->formFeeds = d.formFeeds;
    out->rasterBytes = d.rasterBytes;
    out->dotsFired = d.dotsFired;
    out->previews = static_cast<int32_t>(job.previews.size());
    out->pageUnit = d.pageUnit;
    out->paperWidth = d.paperWidth;
    out->paperLength = d.paperLength;
    // The full count, though just the first four areas are copied; the run counts below work the
    // same way, so a reader must stop at four entries.
    out->printedPages = static_cast<int32_t>(d.printedAreas.size());
    for (size_t i = 0; i < d.printedAreas.size() && i < 4; ++i) {
        const PrintedArea& a = d.printedAreas[i];
        KvEmuPrintedArea& o = out->printed[i];
        o.horizontalResolution = a.horizontalResolution;
        o.verticalResolution = a.verticalResolution;
        o.left = a.left;
        o.top = a.top;
        o.right = a.right;
        o.bottom = a.bottom;
        o.columnRuns = static_cast<int32_t>(a.columnRuns.size());
        o.lineRuns = static_cast<int32_t>(a.lineRuns.size());
        for (size_t r = 0; r < a.columnRuns.size() && r < 4; ++r) {
            o.columnRun[r][0] = a.columnRuns[r].first;
            o.columnRun[r][1] = a.columnRuns[r].second;
        }
        for (size_t r = 0; r < a.lineRuns.size() && r < 4; ++r) {
            o.lineRun[r][0] = a.lineRuns[r].first;
            o.lineRun[r][1] = a.lineRuns[r].second;
        }
    }
    for (size_t i = 0; i < job.inkDots.size() && i < 4; ++i)
        for (size_t ink = 0; ink < 6; ++ink) out->inkDots[i][ink] = job.inkDots[i][ink];
    return 0;
}

int KvEmuResetDecoding(const char* printer)
{
    if (!printer) return -1;
    std::lock_guard<std::mutex> lock(g_mutex);
    PrinterJob& job = Jobs()[printer];
    // The next bytes for this printer build a new decoder, and DecodeJobBytes then sets its marks
    // back to zero.
    job.decoder.reset();
    job.previews.clear();
    return 0;
}

}  // extern "C"

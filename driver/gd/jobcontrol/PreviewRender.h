// Preview rendering: a sheet of a recorded job drawn into the host's 32-bit preview image
// (JCPRenderRect), or the whole poster as one picture (JCPRenderRectEx), through the preview
// output context; the progress another thread reads while it runs (JCPGetRenderProgress) and
// its cancel (JCPCancelRender). The sheet's pages are replayed as the print path replays them
// (page objects, placement, correction, red eye, stamps and passes), and each cell keeps the
// record list of its page between renderings, so that drawing a sheet again parses nothing.
//
// Plain C++: the rendering module, the red-eye binding, the page files and the record heap are
// reached through JcPreviewServices, so the rendering builds and is tested natively; the
// preview handle's Windows form supplies them.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/JobPage.h"
#include "driver/gd/jobcontrol/PreviewAnalysis.h"
#include "driver/gd/jobcontrol/PreviewOutput.h"

namespace kv::jobcontrol {

// Run flags of a preview rendering.
constexpr std::uint32_t kRunRenderCancel = 0x1000000;
// Stamp flags of a preview rendering.
constexpr std::uint32_t kStampEvenPage = 0x200000;

// What a rendering needs of the rest of the module and of Windows.
class JcPreviewServices {
public:
    virtual ~JcPreviewServices() = default;
    // The rendering module of module key 27, loaded on first use and kept until the handle is
    // freed; null when it cannot be loaded.
    virtual JcRenderModule* RenderModule(CJobCon* job) = 0;
    // AttachRedEye and DetachRedEye (the binding lives for one rendering).
    virtual void AttachRedEye(CJobCon* job) = 0;
    virtual void DetachRedEye(CJobCon* job) = 0;
    // The recorded page number in the header of the page file `name` (a bare name in the page
    // folder); nothing when it cannot be read.
    virtual std::optional<std::int32_t> RecordedPageNumber(const std::u16string& name) = 0;
    // CJobPage::Alloc and CJobPage::InitFromFile: the page file `name` of the page folder (empty:
    // a cell without page) with the store slot of `cell` and the kept list (may be null); null
    // when the path is too long or the page cannot be made.
    virtual CJobPage* AllocPage(CJobCon* job, const std::u16string& name, std::uint32_t cell, CRecordList* kept) = 0;
    virtual void ReleasePage(CJobCon* job, CJobPage* page) = 0;
    // A growable private heap (null on failure); the available physical memory.
    virtual void* CreateRecordHeap(std::uint64_t initialSize) = 0;
    virtual std::uint64_t AvailablePhysicalMemory() = 0;
    // Flag 0x4 of the red-eye binding (per-image removal reduced), when the job has one.
    virtual void SetRedEyeReduced(CJobCon* job, bool reduced) = 0;
};

// The record lists a handle keeps per cell between renderings, with the page file name each
// was built from.
struct JcPreviewKeptCells {
    std::unique_ptr<CRecordList> list[4];
    std::u16string name[4];
    // Forgets every kept list (their cached-object records point into the job's object table,
    // so they go whenever the table goes).
    void ForgetAll();
};

// What a rendering reads of the preview handle.
struct JcPreviewSheet {
    const std::vector<JcAnalysisEntryView>* entries = nullptr;   // the analysis file's entries
    std::uint32_t pagesPerSheet = 1;
    std::mutex* fileLock = nullptr;                               // the shared file lock
};

// The caller's target: the 32-bit preview image block (52-byte header, then pixels) and its size.
struct JcPreviewTarget {
    std::uint8_t* image = nullptr;
    std::uint32_t size = 0;
};

// JCPRenderRect: renders the sheet that ends with page number `page` into the target, the area
// (x, y, width, height) of the sheet at `scale`; 1, or 0 on failure or cancel.
std::int32_t JcPreviewRenderRect(CJobCon* job, JcPreviewKeptCells& kept, JcPreviewServices& services,
                                 const JcPreviewSheet& sheet, std::int32_t page, const JcPreviewTarget& target,
                                 const std::int32_t area[4], float scale);

// JCPRenderRectEx's whole-poster geometry: remembers the job's poster settings in `saved`, moves
// the area to the first tile's offset, makes the printable area the whole poster and sets the
// area's size and the scale that fits it; JcPosterRestore puts the settings back.
struct JcPosterSaved {
    std::uint32_t settingFlags = 0, posterFlags = 0;
    std::uint32_t printWidth = 0, printHeight = 0;
};
void JcPosterWholeArea(CJobCon* job, std::int32_t area[4], float* scale, JcPosterSaved* saved);
void JcPosterRestore(CJobCon* job, const JcPosterSaved& saved);

// JCPCancelRender: the job's cancel request (its own atomic flag: the rendering thread saves
// and restores the run flags, so a bit ORed into them could be lost).
void JcPreviewCancel(CJobCon* job);
// JCPGetRenderProgress: 1 with the sheet's fraction (never below one reported before), 0 when
// there is none yet.
std::int32_t JcPreviewProgress(CJobCon* job, std::int32_t out[2]);

// JCPNeedsAutoCorrection: whether the job's pictures need the engine's analysis (1) or not (0).
std::int32_t JCPNeedsAutoCorrection(const CJobCon* job);

}  // namespace kv::jobcontrol

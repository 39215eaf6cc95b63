// The objects of a job that the job context holds and the replay drives: the page of a sheet
// cell (CJobPage as the replay sees it), the output kinds in their slots with their object
// caches, and the job's cached-object table.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "driver/gd/jobcontrol/CachedObjects.h"
#include "driver/gd/jobcontrol/RecordObjects.h"
#include "driver/gd/jobcontrol/RecordFormat.h"

namespace kv::jobcontrol {

struct CJobCon;

// The band plan that the output kind's DsplStartPage fills.
struct JcBandPlan {
    std::int32_t bandHeight = 0;
    RecordRect band;
};

// The page-end record as the replay reads it.
struct JcPageEnd {
    std::uint8_t imageCount = 0;   // byte 2
    bool weightFlag = false;       // bit 4 of byte 1
    std::uint32_t weight = 0;      // byte 3 x 500
    std::uint8_t kind = 0;         // the record's type code
    std::uint8_t flags = 0;        // its flag byte
};

// A recorded page on its way to the sheet (CJobPage), as the queue and the replay use it.
class JcSheetPage {
public:
    virtual ~JcSheetPage() = default;
    // The page-end record's image count (CJobPage::SizeHint).
    virtual std::uint8_t SizeHint() = 0;
    // The page-end record (false: the page has neither a path nor in-memory data, or no end
    // record could be read; the weight then counts as flag 0 and weight 0).
    virtual bool EndRecord(JcPageEnd* end) = 0;
    // The page's record bytes (CJobPage::RecordSize).
    virtual std::uint32_t RecordSize() = 0;
    // The blank mark: 0 something printed, 1 blank, 2 unknown (CJobPage::QueryBlank).
    virtual int QueryBlank() = 0;
    // Page flag 0x1: already placed.
    virtual bool Placed() const = 0;
    virtual void SetRenderKind(std::int32_t kind) = 0;
    virtual void SetBand(const RecordRect& band) = 0;
    // The poster tile's origin and index (Part of placement).
    virtual void SetPosterTile(std::uint32_t tile) = 0;
    virtual JcPoint SheetOffset() const = 0;
    // The page's temporary image files go (a poster page made with page flag 0 whose caller
    // asked for their deletion, after its last tile).
    virtual void DeleteTemporaryImages() = 0;
    // Draws the page into the current band or sheet; 0 on failure.
    virtual std::int32_t RenderPage() = 0;
};

// An output kind in a slot of the job (its entries by number: 1 DsplEndDoc, 2 DsplAbortDoc,
// 3 DsplStartPage, 4 DsplEndPage, 5 DsplFeedLines, 16 DsplSetOrigin).
class JcOutputKind {
public:
    virtual ~JcOutputKind() = default;
    virtual std::int32_t EndDoc(CJobCon* job) = 0;                                           // entry 1
    virtual std::int32_t AbortDoc(CJobCon* job) = 0;                                         // entry 2
    virtual std::uint32_t StartPage(CJobCon* job, JcBandPlan* plan) = 0;                    // entry 3: band count, 0 failure
    virtual std::int32_t EndPage(CJobCon* job, std::int32_t cancelled) = 0;                 // entry 4
    virtual std::int32_t FeedLines(CJobCon* job, RecordRect* band, std::int32_t height) = 0;    // entry 5: 0 failure, 2 last
    virtual std::int32_t SetOrigin(CJobCon* job, JcPoint offset) = 0;                       // entry 16
    virtual std::uint32_t SlotCount() const = 0;
    virtual std::uint32_t ByteBudget() const = 0;
    virtual std::uint32_t CacheMaxWidth() const = 0;
    virtual std::uint32_t CacheMaxHeight() const = 0;
    // The drawing entries of the context, null for a kind that draws nothing.
    virtual JcDrawEntries* Drawing() { return nullptr; }

    std::unique_ptr<CObjectSlotCache> m_pSlotCache;
    bool m_bUsed = false;   // the cache limits were copied to the job at its first use
};

}  // namespace kv::jobcontrol

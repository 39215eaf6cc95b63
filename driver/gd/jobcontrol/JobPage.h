// CJobPage: one recorded page on its way to the sheet. It points at the job, at its cell's
// record-store slot and at the page's data (a page file or a block of memory); it owns the store
// it puts into the slot and the page's list of record objects. The page-end queries of the
// replay (size hint, weight, record size, blank mark) read through the store.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/Correction.h"
#include "driver/gd/jobcontrol/ImageData.h"
#include "driver/gd/jobcontrol/JobContext.h"

namespace kv::jobcontrol {

class JcPassRecords;

// Page flags.
constexpr std::uint32_t kPagePlaced = 0x1, kPageCallerFlag = 0x2, kPageClipOutside = 0x4, kPageBorrowedList = 0x8,
                        kPagePrepared = 0x10;

// The record list of a page: append-only; entries never move once appended.
class CRecordList {
public:
    std::uint32_t Count() const { return static_cast<std::uint32_t>(m_records.size()); }
    CRecord* At(std::uint32_t i) const { return m_records[i].get(); }
    void Append(std::unique_ptr<CRecord> record) { m_records.push_back(std::move(record)); }
    // Entries per chunk by the job's image-count class (the list reserves room in such steps).
    static std::uint32_t ChunkEntries(std::uint8_t imageClass);

private:
    std::vector<std::unique_ptr<CRecord>> m_records;
};

class CJobPage : public JcSheetPage {
public:
    // CJobPage::Init: the page of `job` over in-memory data (when given) or the page file at
    // `path` (used when shorter than 260 characters), with the cell's store slot.
    CJobPage(CJobCon* job, const void* data, std::uint32_t dataSize, const char16_t* path, std::uint32_t pageFlag,
             CRecordStore** storeSlot, CRecordList* records = nullptr);
    ~CJobPage() override;   // CJobPage::Release
    CJobPage(const CJobPage&) = delete;
    CJobPage& operator=(const CJobPage&) = delete;

    // Makes sure the cell's store holds this page: 1 or 0.
    std::int32_t OpenStore();
    // Turns the page's records into record objects once: 1 or 0.
    std::int32_t BuildRecordList();
    // The page header's feed shift along the feed: 1 or 0.
    std::int32_t GetFeedShift(JcPoint* out);
    // Bit 4 of the page-end record's flags (weight x 500 into `weight` when given); 0 and
    // `weight` untouched when there is no page-end record to read.
    std::int32_t EndWeight(std::uint32_t* weight);

    // Whether a record's rectangle touches the band (with the placement).
    bool HitsBand(const RecordRect& band, const RecordRect& record) const;
    // The page's area as a clip through the drawing entries (the rectangle by frames, poster
    // guides, the UI lengths and margins or the target); always 1.
    std::int32_t SetPageArea(JcDrawEntries& out);

    // The sheet passes after the page's records (page frame, overlap marks, cutting guides or
    // cut lines, the roll margin, the target mark, the cutter reserve), each built as records
    // and drawn through record objects; always 1.
    std::int32_t DrawPasses(JcDrawEntries& out);
    // The page header's stamp picture (a BMP file; the stamp resource module is not bound yet),
    // sized, placed and drawn as an image record: 1 when drawn or nothing to draw, 0 on failure.
    std::int32_t DrawStamp(JcDrawEntries& out);
    // The date stamp at the sheet's top corner: always 1 (a failed picture sets error bit 0x1).
    std::int32_t DrawDateStamp(JcDrawEntries& out);
    JcPoint GetDateShift();
    void SetDateStampArea(JcDrawEntries& out);
    std::int32_t BlankRollMargin(JcDrawEntries& out);
    std::int32_t DrawPageFrame(JcDrawEntries& out);
    std::int32_t DrawOverlapMarks(JcDrawEntries& out);
    std::int32_t DrawCuttingGuides(JcDrawEntries& out);
    std::int32_t DrawSheetCutLines(JcDrawEntries& out);
    std::int32_t DrawTargetMark(JcDrawEntries& out);
    std::int32_t BlankCutterReserve(JcDrawEntries& out);
    // Building blocks: a white rectangle; the sheet beside half a disc (side 0 left, 1 right);
    // a circle.
    void BlankRect(JcDrawEntries& out, std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom);
    void BlankBesideHalfCircle(JcPassRecords& records, JcPoint centre, std::int32_t radius, int side);
    void DrawCircle(JcPassRecords& records, JcPoint centre, std::int32_t radius);
    // Hands this page (target, band, sheet offset, cell origin, flags) to the record objects.
    void BindDrawing();
    // The record list the page built, handed to the caller to keep (the page then borrows it:
    // page flag 0x8); null when the page built none.
    std::unique_ptr<CRecordList> TakeOwnList()
    {
        if (m_ownList) m_dwFlags |= kPageBorrowedList;
        return std::move(m_ownList);
    }

    // JcSheetPage.
    std::uint8_t SizeHint() override;
    bool EndRecord(JcPageEnd* end) override;
    std::uint32_t RecordSize() override;
    int QueryBlank() override;
    bool Placed() const override { return (m_dwFlags & kPagePlaced) != 0; }
    void SetRenderKind(std::int32_t kind) override { m_nRenderKind = static_cast<std::uint32_t>(kind); }
    void SetBand(const RecordRect& band) override { m_rcBand = band; }
    void SetPosterTile(std::uint32_t tile) override;
    JcPoint SheetOffset() const override { return m_ptSheetOffset; }
    // Deletes the temporary image files the page's image records read.
    void DeleteTemporaryImages() override;
    // Builds the page's record list; drawing the records comes with the output stage.
    // The record walk: the record list (built on first use), each record drawn through the
    // drawing entries of the output context in slot 1.
    std::int32_t RenderPage() override;

    CJobCon* m_pJob;
    std::u16string m_szPagePath;
    CRecordStore** m_ppStore;
    std::uint32_t m_nDataBytes = 0;
    std::uint32_t m_nRenderKind = 3;
    JcPoint m_ptSheetOffset;
    CRecordList* m_pRecords;
    std::uint32_t m_dwFlags;
    RecordRect m_rcBand, m_rcTarget, m_rcSource;
    JcPoint m_ptCellOrigin;
    std::uint32_t m_nCellIndex = 0;
    std::uint32_t m_nRotation;
    std::uint32_t m_bInMemory;
    const std::uint8_t* m_pData;
    std::int32_t m_nDataSize;
    JcPoint m_ptShortfallShift;
    // The page's correction set, made by the first rendering that needs it.
    std::unique_ptr<CCorrectionSet> m_pCorrection;
    // The heap the page's record objects came from (it outlives them).
    void* m_hListHeap = nullptr;

private:
    // The correction stage of a rendering: 1, or 0 on failure.
    std::int32_t CorrectionStage();
    // The page-end record's 4 bytes, null when the page has none to read.
    const std::uint8_t* PageEnd();
    bool HasSource() const { return m_bInMemory || !m_szPagePath.empty(); }

    std::unique_ptr<CRecordStore> m_store;
    std::unique_ptr<CRecordList> m_ownList;
    // The record list's build stopped at a record (cancel, a bad record, a failed read): the list
    // holds the records before it, and the page stays failed rather than print them as the page.
    bool m_listFailed = false;
    // The page's temporary image files, through the job's file access with this page's path.
    struct PageImageFiles : JcImageFiles {
        CJobPage* page = nullptr;
        std::optional<std::vector<std::uint8_t>> Read(const std::string& path) override;
        void Delete(const std::string& path) override;
    } m_imageFiles;
    std::vector<std::string> m_imageFilesRead;
};

// The rotation code 1..4 of a job's pages.
std::uint32_t JcPageRotation(const CJobCon& job);

}  // namespace kv::jobcontrol

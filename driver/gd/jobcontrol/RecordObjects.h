// Record objects: one small object per drawing record, made by the record dispatcher
// (CJobPage::CreateRecord), knowing its record's length, bounding rectangle and object flags,
// with the prepare step and the queries of the page passes. Every read of the record goes through
// the page cell's store slot (the record's offset, never a pointer into a view), within the bytes
// the store says are readable. Drawing through the output context comes with the output stage.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/gd/jobcontrol/CachedObjects.h"
#include "driver/gd/jobcontrol/JobWords.h"
#include "driver/gd/jobcontrol/RecordFormat.h"
#include "driver/gd/jobcontrol/RecordStore.h"

namespace kv::jobcontrol {

// Object flags.
constexpr std::uint32_t kObjCompound = 0x1, kObjCached = 0x2, kObjImage = 0x8, kObjPath = 0x10, kObjPathMember = 0x20,
                        kObjPathEnd = 0x40, kObjMarker = 0x80, kObjClipStart = 0x100, kObjClipEmpty = 0x200,
                        kObjAttribute = 0x400, kObjPathEndMark = 0x800, kObjColorPageBits = 0x48000,
                        kObjReplaces = 0x4000000, kObjOwnsCopy = 0x20000000;
// Drawing-state word bits.
constexpr std::uint32_t kDrawPathEndSeen = 0x1, kDrawLargePath = 0x2;

class CRecord;

// The output context's drawing entries that record objects call (the context in slot 1).
class JcDrawEntries {
public:
    virtual ~JcDrawEntries() = default;
    // DsplDrawBoxCore: a filled box (left, top, right, bottom) in the colour 0x00BBGGRR; 1 or 0.
    virtual std::int32_t DrawBoxCore(const std::int32_t box[4], std::uint32_t colour) = 0;
    // The state and path records (`size`: the record's readable bytes); 1 or 0.
    virtual std::int32_t SetPen(const std::uint8_t* record, std::size_t size) = 0;        // 0x61
    virtual std::int32_t SetPattern(const std::uint8_t* record, std::size_t size) = 0;    // 0x62
    virtual std::int32_t SetColor(const std::uint8_t* record) = 0;                         // 0x63
    virtual std::int32_t SetMapping(const std::uint8_t* record) = 0;                       // 0x64
    virtual std::int32_t BeginPath(const std::uint8_t* record) = 0;                        // 0x31
    virtual std::int32_t EndPath(const std::uint8_t* record) = 0;                          // 0x33
    virtual std::int32_t SetArea(const std::uint8_t* record, std::size_t size) = 0;       // 0x51, 0x52
    virtual std::int32_t DrawPrimitive(const std::uint8_t* record, std::size_t size) = 0; // 0x32
    // DsplAreaOp16/32: the cached object's block (`size` bytes) at the record's position.
    virtual std::int32_t AreaOp(const std::uint8_t* block, std::size_t size, std::int32_t x, std::int32_t y) = 0;
    // DsplDrawImage (0x41) / DsplDrawImageCore (0x42): the record's fixed part (`size` bytes:
    // the header and, with a source part, the source rectangle after it; the parts' blocks are
    // not in it), the source's image block (null: none) of `blockSize` bytes and the record's
    // source rectangle (null: none; 4 x i16 or 4 x i32 as the record).
    virtual std::int32_t DrawImage(const std::uint8_t* record, std::size_t size, const std::uint8_t* block,
                                   std::size_t blockSize, const std::uint8_t* source) = 0;
};

class JcImageFiles;
struct JcColorTransform;
class CCorrectionSet;

// The page whose records are being drawn, as its rendering hands it over: its target rectangle
// (which the sheet passes change for a while), its band, sheet offset, poster cell origin and
// page flags (a clip area outside the band sets page flag 0x4). Null members: no page.
struct JcDrawnPage {
    const RecordRect* target = nullptr;
    const RecordRect* band = nullptr;
    const JcPoint* sheetOffset = nullptr;
    const JcPoint* cellOrigin = nullptr;
    std::uint32_t* flags = nullptr;
    const std::uint32_t* cellIndex = nullptr;   // the poster tile
};
constexpr std::uint32_t kDrawnPageClipOutside = 0x4;

// What record objects read and change of the job and of the page being built.
struct JcRecordContext {
    JcJobWords* words = nullptr;
    std::int32_t pageWidth = 0, pageHeight = 0;          // the job's page size in device pixels
    std::int32_t drawableWidth = 0, drawableHeight = 0;  // the page's drawable extent
    RecordRect target;                                   // the page's target rectangle (m_rcTarget)
    // Record-drawing state.
    std::int32_t openPathDepth = 0;
    CRecord* pendingPathBegin = nullptr;
    std::uint32_t drawingState = 0;
    std::uint32_t pathEndCounter = 0;
    RecordRect pathRunBounds;
    std::int32_t penInflation = 0;
    std::int32_t pathSizeDivisor = 0;
    // Cached-object records: the job's table and the size limits of objects kept resident.
    CCachedObjectTable* objectTable = nullptr;
    std::uint32_t cacheMaxWidth = 0, cacheMaxHeight = 0;
    // The page being drawn.
    JcDrawnPage page;
    // Image records: the page's temporary image files (read through `imageFiles`, deleted after a
    // good read on the page's last replay; the paths read are noted), the job's settings that
    // switch the cut of pictures off, the tile count and whether the tile size is given.
    JcImageFiles* imageFiles = nullptr;
    bool deleteImageFiles = false;
    std::vector<std::string>* imageFilesRead = nullptr;
    bool noImageCut = false;
    std::uint32_t posterTiles = 1;
    bool tileSizeGiven = false;
    // The job's colour transforms (null: that class is not translated): images, graphics (pens
    // and brushes) and solid colours (colour records, brushes with flag bit 0).
    const JcColorTransform* imageTransform = nullptr;
    const JcColorTransform* graphicsTransform = nullptr;
    const JcColorTransform* colourTransform = nullptr;
    // The page's rotation code and whether the job's settings keep pictures uncut across bands.
    std::uint32_t pageRotation = 1;
    bool noBandCut = false;
    // The job's horizontal resolution (brush patterns are enlarged by it).
    std::uint32_t resX = 360;
    // The page's correction set (null: none): image records chain their pictures into it while
    // prepared and fetch corrected copies while drawn; the timing trace of the fetch.
    CCorrectionSet* correction = nullptr;
    std::int16_t traceLevel = 0;
    // The job's heaps that record objects come from (null: ordinary memory): the record heap, and
    // the page heap compacted before every allocation.
    void* recordHeap = nullptr;
    void* pageHeap = nullptr;
    void (*trace)(const char* module, const char* marker) = nullptr;
    // The copy a path segment's points are moved in (poster printing), kept for its capacity.
    std::vector<std::uint8_t> segmentCopy;
};

class CRecord {
public:
    CRecord(JcRecordContext* context, CRecordStore** storeSlot, std::uint64_t offset)
        : m_context(context), m_storeSlot(storeSlot), m_record(offset) {}
    virtual ~CRecord() = default;
    // Record objects live in the job's record heap (JobHeap.h): null when it is exhausted.
    static void* operator new(std::size_t size, JcRecordContext* context) noexcept;
    static void* operator new(std::size_t size);
    static void operator delete(void* object) noexcept;
    static void operator delete(void* object, JcRecordContext*) noexcept;
    CRecord(const CRecord&) = delete;
    CRecord& operator=(const CRecord&) = delete;

    // Slot 2: measure, and the kind's own preparation. 1 or 0.
    virtual std::int32_t Prepare() { return 1; }
    // Slot 1: draws the record through the output context's entries; 1 or 0. Kinds whose
    // drawing entries are not built yet draw nothing.
    virtual std::int32_t Draw(JcDrawEntries&) { return 1; }
    // Slot 3: the group test (a path-begin record's flag bit 6), 0 for other kinds.
    virtual std::int32_t GroupTest() { return 0; }
    // Slot 5 of clip-area records: the draw with its argument (0: the rectangle is intersected
    // with the page's target rectangle; nonzero: it is not, nor moved for the band test). Other
    // kinds draw.
    virtual std::int32_t ClipWithArgument(JcDrawEntries& out, std::int32_t) { return Draw(out); }
    // Back to the state before the record was first drawn, so that its list can be replayed
    // (cached-object records: the object's first word as read, not resident). Others: nothing.
    virtual void ResetForReplay() {}

    std::uint32_t Length() const { return m_length; }
    std::uint32_t Flags() const { return m_flags; }
    const RecordRect& Bounds() const { return m_bounds; }
    std::uint64_t Offset() const { return m_record; }
    std::int32_t Translate() const { return m_translate; }
    // The record's bytes through the store, with the bytes readable from there; null when gone.
    std::uint8_t* Record(std::size_t* available = nullptr) const;

    // Fields set by the dispatcher.
    std::int32_t m_translate = 0;
    std::uint32_t m_length = 0;
    std::uint32_t m_flags = 0;
    RecordRect m_bounds;

protected:
    JcRecordContext* m_context;
    CRecordStore** m_storeSlot;
    std::uint64_t m_record;
};

// Moves the points of a path-segment record (`size` readable bytes) by (dx, dy) as its kind lays
// them out: 1, 18, 20, 22 all points; 3, 23, 39 the first four; 6, 7, 72 the first two; 256 one;
// 4 the row of entry 0 and the x pairs; 5 each entry's rows and x coordinates; 0x4014 and
// 0x4016 every point behind the counts; other kinds nothing. Stays within `size`.
void JcMoveSegmentPoints(std::uint8_t* record, std::size_t size, std::int32_t dx, std::int32_t dy);

// Room for one record object, made and destroyed in place record after record: what the sheet
// passes draw their records with, so that a band makes no object on the heap. The room owns the
// object it holds until the next one is made there, Clear or its end.
class JcRecordRoom {
public:
    static constexpr std::size_t kSize = 128, kAlign = alignof(std::max_align_t);
    JcRecordRoom() = default;
    ~JcRecordRoom() { Clear(); }
    JcRecordRoom(const JcRecordRoom&) = delete;
    JcRecordRoom& operator=(const JcRecordRoom&) = delete;
    void Clear();
    void* Storage() { return m_storage; }
    void Hold(CRecord* object) { m_object = object; }

private:
    alignas(kAlign) unsigned char m_storage[kSize];
    CRecord* m_object = nullptr;
};

// The record dispatcher: the object of the record at `offset` of the page in `*storeSlot`, with
// its length and flags; null for a type code of no kind, a record that cannot be read or reaches
// past its segment, or no store. With the job's scan flag (error bit 0x100) parts are not located
// and point data not read, as the blank-page scan wants.
std::unique_ptr<CRecord> CreateRecord(JcRecordContext* context, CRecordStore** storeSlot, std::uint64_t offset);
// The dispatcher with the object made in `room` (its earlier object destroyed first); null also
// for a kind whose object does not fit the room (image records), which CreateRecord then makes.
CRecord* CreateRecordIn(JcRecordRoom& room, JcRecordContext* context, CRecordStore** storeSlot, std::uint64_t offset);

}  // namespace kv::jobcontrol

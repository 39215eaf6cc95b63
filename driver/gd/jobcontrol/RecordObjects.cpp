/*
 * Turns the bytes of a recorded page into objects that can be measured and replayed. A dispatcher
 * looks at the type code, works out the record's length and builds the matching CRecord subclass,
 * either on the job's heap or in a reusable room. Prepare then derives bounds and flags, and Draw
 * passes the bytes to JcDrawEntries, shifted where poster printing needs it. The objects keep a
 * store slot and an offset instead of a byte pointer and look the bytes up again when needed. They
 * talk to one another through JcRecordContext (path depth, pending path, pen inflation, drawing
 * state), so records have to be handled in page order.
 */
#include "driver/gd/jobcontrol/RecordObjects.h"

#include "driver/gd/jobcontrol/ColorTranslation.h"
#include "driver/gd/jobcontrol/ImageData.h"
#include "driver/gd/jobcontrol/ImageRecord.h"
#include "driver/gd/jobcontrol/JobHeap.h"

#include <cstring>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace kv::jobcontrol {

namespace {

// Reads 16 bytes in the wide form and 8 in the narrow one without a bounds check, so callers rely
// on the record's measured length. Narrow coordinates are sign-extended: the bytes FE FF become
// -2.
RecordRect ReadRect(const std::uint8_t* p, bool wide)
{
    if (wide) return {ReadI32(p), ReadI32(p + 4), ReadI32(p + 8), ReadI32(p + 12)};
    return {ReadI16(p), ReadI16(p + 2), ReadI16(p + 4), ReadI16(p + 6)};
}

// An empty operand is not skipped: joining an all-zero rectangle with (20,20,30,30) gives
// (0,0,30,30).
RecordRect Union(const RecordRect& a, const RecordRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

// Rectangles that do not meet give the all-zero rectangle, never one with its right edge left of
// its left edge.
RecordRect Intersect(const RecordRect& a, const RecordRect& b)
{
    RecordRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.Empty()) r = RecordRect{};
    return r;
}

// Moves all four sides outward by the given amount. The sums are made in 64 bits and clamped, so a
// side close to the 32-bit limit stops there instead of wrapping to the opposite sign.
RecordRect Widened(const RecordRect& r, std::int32_t by)
{
    auto add = [](std::int32_t v, std::int64_t d) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v + d, INT32_MIN, INT32_MAX));
    };
    return {add(r.left, -std::int64_t{by}), add(r.top, -std::int64_t{by}), add(r.right, by), add(r.bottom, by)};
}

constexpr std::uint32_t kSecondClipToDrawable = 0x40;   // the second flag word's bit (shared with the blank test)

// Subtracts, because it turns a page coordinate into one relative to an origin: 500 seen from a
// cell origin at 300 becomes 200. Callers that want to add pass a negated amount. Results outside
// 32 bits are clamped.
std::int32_t Shifted(std::int32_t v, std::int32_t by)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(std::int64_t{v} - by, INT32_MIN, INT32_MAX));
}

// Writes the low byte first whatever the machine's byte order, which is the order ReadI32 expects.
void PutI32(std::uint8_t* p, std::int32_t v)
{
    for (int k = 0; k < 4; ++k) p[k] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v) >> (8 * k));
}

// The record's bytes for a drawing entry: readable and within the record.
#define KV_RECORD_BYTES(r, size)                                    \
    std::size_t size = 0;                                           \
    const std::uint8_t* r = Record(&size);                          \
    if (r == nullptr || size < 4) return 0;                         \
    size = std::min<std::size_t>(size, m_length)

// Inherits everything from CRecord; the dispatcher gives it the marker flag, and nothing here
// draws it.
class CMarkerRecord : public CRecord {
    using CRecord::CRecord;
};

// Has a bounding rectangle in its header and up to two optional parts. Part A is only stepped over
// here; part B is the box that gets drawn.
class CCompoundRecord : public CRecord {
public:
    using CRecord::CRecord;
    std::int32_t Prepare() override
    {
        std::size_t available = 0;
        const std::uint8_t* r = Record(&available);
        if (r == nullptr) return 0;
        m_bounds = ReadRect(r + 4, r[0] == kRecCompound32);
        if (!(m_context->words->m_dwRunFlags & kRunColorPage)) m_flags |= kObjColorPageBits;
        return 1;
    }
    // Part B, when present, is a filled box (DsplDrawBox widens the 16-bit form). In poster
    // printing the box is moved off the cell origin like the paths, glyphs and clips around it,
    // so that each tile shows its own part of the page's boxes.
    std::int32_t Draw(JcDrawEntries& out) override
    {
        // This counts the bytes up to the end of the segment, which can be more than the record's
        // own length, so the box is checked against both.
        std::size_t available = 0;
        const std::uint8_t* r = Record(&available);
        if (r == nullptr) return 0;
        const bool wide = r[0] == kRecCompound32;
        std::size_t at = wide ? 28 : 16;
        const std::uint8_t parts = r[1];
        auto u32 = [&](std::size_t o) { return std::uint32_t(r[o]) | std::uint32_t(r[o + 1]) << 8 | std::uint32_t(r[o + 2]) << 16 | std::uint32_t(r[o + 3]) << 24; };
        if (parts & 1) {
            // Part A starts with its own u32 length, which must be readable before it can be
            // skipped. In the 16-bit form with a length of 20, the position goes from 16 to 16 + 4
            // + 20 = 40, and the box starts there.
            if (at + 4 > available) return 0;
            at += 4 + std::size_t(u32(at));
        }
        // A record without part B has nothing to draw, and that counts as success.
        if (!(parts & 2)) return 1;
        // Four coordinates and a u32 colour: 4 x 4 + 4 = 20 bytes wide, 4 x 2 + 4 = 12 narrow.
        const std::size_t size = wide ? 20 : 12;
        // An object built in scan mode has only the fixed header as its length (16 or 28), so a
        // record with part B fails here.
        if (at + size > available || at + size > m_length) return 0;
        std::int32_t box[4];
        for (int i = 0; i < 4; ++i)
            box[i] = wide ? static_cast<std::int32_t>(u32(at + 4 * i))
                          : static_cast<std::int16_t>(std::uint16_t(r[at + 2 * i] | r[at + 2 * i + 1] << 8));
        const JcDrawnPage& page = m_context->page;
        if ((m_context->words->m_dwRunFlags & kRunPoster) && page.cellOrigin != nullptr) {
            const JcPoint o = *page.cellOrigin;
            box[0] = Shifted(box[0], o.x), box[1] = Shifted(box[1], o.y);
            box[2] = Shifted(box[2], o.x), box[3] = Shifted(box[3], o.y);
        }
        // The colour lies right behind the coordinates; the mask keeps its low 24 bits.
        return out.DrawBoxCore(box, u32(at + (wide ? 16 : 8)) & 0xFFFFFF);
    }
};

// Stands for a small bitmap that is either stored inline behind the record's header or was
// registered by an earlier record. Resolve has to run before Prepare and Draw, since both work on
// the object it finds.
class CCachedObjectRecord : public CRecord {
public:
    using CRecord::CRecord;
    // The resolve step: the inline object (kept by the job's table when it has an identifier)
    // or the object an earlier record registered.
    void Resolve()
    {
        std::size_t available = 0;
        const std::uint8_t* r = Record(&available);
        if (r == nullptr) return;
        const bool wide = r[0] == kRecCachedObject32;
        std::int32_t reference;
        // The reference is a 32-bit value at offset 4 in the wide form and a signed 16-bit value
        // at offset 2 in the narrow one.
        if (wide) std::memcpy(&reference, r + 4, 4);
        else reference = static_cast<std::int16_t>(r[2] | (r[3] << 8));
        bool replaces = false;
        // The inline object is passed as an offset into the store, just behind the 16-byte or
        // 8-byte header, not as a pointer.
        JcResolveCachedObject(m_context->objectTable, m_storeSlot, m_record + (wide ? 16 : 8), reference,
                              m_context->cacheMaxWidth, m_context->cacheMaxHeight, &m_object, &m_owned, &m_resolved,
                              &replaces);
        if (replaces) m_flags |= kObjReplaces;
    }
    // Succeeds even when no object was resolved; the bounds then keep their earlier value, and it
    // is Draw that reports the failure.
    std::int32_t Prepare() override
    {
        std::size_t available = 0;
        const std::uint8_t* r = Record(&available);
        std::int32_t w = 0, h = 0;
        if (r != nullptr && m_object != nullptr && m_object->Size(&w, &h)) {
            std::int32_t x, y;
            if (r[0] == kRecCachedObject32) {
                std::memcpy(&x, r + 8, 4);
                std::memcpy(&y, r + 12, 4);
            } else {
                x = static_cast<std::int16_t>(r[4] | (r[5] << 8));
                y = static_cast<std::int16_t>(r[6] | (r[7] << 8));
            }
            // The recorded position is the top left corner and the object supplies the extent: a
            // 24 x 32 object at (100, 40) covers (100, 40, 124, 72).
            m_bounds = {x, y, static_cast<std::int32_t>(std::int64_t{x} + w), static_cast<std::int32_t>(std::int64_t{y} + h)};
        }
        if (!(m_context->words->m_dwRunFlags & kRunColorPage)) m_flags |= kObjColorPageBits;
        return 1;
    }

    // The object's 1-bit rows in the text colour at the record's position; no object fails.
    std::int32_t Draw(JcDrawEntries& out) override
    {
        KV_RECORD_BYTES(r, size);
        if (m_object == nullptr || m_object->Block() == nullptr) return 0;
        const bool wide = r[0] == kRecCachedObject32;
        // The size has been cut to the record's length by now, so this makes sure the position
        // fields belong to this record and not to the next one.
        if (size < (wide ? 16u : 8u)) return 0;
        std::int32_t x, y;
        if (wide) {
            std::memcpy(&x, r + 8, 4);
            std::memcpy(&y, r + 12, 4);
        } else {
            x = static_cast<std::int16_t>(r[4] | (r[5] << 8));
            y = static_cast<std::int16_t>(r[6] | (r[7] << 8));
        }
        const JcDrawnPage& page = m_context->page;
        if ((m_context->words->m_dwRunFlags & kRunPoster) && page.cellOrigin != nullptr)
            x = Shifted(x, page.cellOrigin->x), y = Shifted(y, page.cellOrigin->y);
        return out.AreaOp(m_object->Block(), m_object->Length(), x, y);
    }

    // Clears the held bit in the object's header word and bit 0 of its state, so that marks left
    // by one replay do not carry over into the next.
    void ResetForReplay() override
    {
        if (m_object == nullptr) return;
        m_object->SetWord(static_cast<std::uint16_t>(m_object->m_nHeader & ~std::uint32_t{kCachedHeld}));
        m_object->m_dwState &= ~1u;
    }

    // Filled in by the resolve step; it stays 0 for scan objects, which are never resolved.
    std::int32_t m_resolved = 0;
    // Does not own the object; where the record itself is the owner, m_owned holds it. Null until
    // Resolve finds something.
    CCachedObject* m_object = nullptr;
    std::unique_ptr<CCachedObject> m_owned;   // an object without identifier belongs to its record
};

class CPathBeginRecord : public CRecord {
public:
    using CRecord::CRecord;
    std::int32_t Prepare() override
    {
        const std::uint8_t* r = Record();
        if (r == nullptr) return 0;
        // Without bit 0 no rectangle follows the header, so the path neither becomes pending nor
        // takes part in the large-path test.
        if (!(r[1] & 1)) return 1;
        m_bounds = ReadRect(r + 4, (r[1] & kRecFlag32) != 0);
        // Whether the bounds need the pen's width is known only at the path end, which widens them
        // through this pointer. It does not own the object, so this record must still exist when
        // the path end is prepared.
        m_context->pendingPathBegin = this;
        // Guards the division below; the corrected value stays in the context.
        if (m_context->pathSizeDivisor == 0) m_context->pathSizeDivisor = 1;
        const bool tall = m_context->drawableWidth < m_context->drawableHeight;
        const std::int64_t side = tall ? m_context->drawableHeight : m_context->drawableWidth;
        const std::int64_t extent = tall ? std::int64_t{m_bounds.bottom} - m_bounds.top
                                         : std::int64_t{m_bounds.right} - m_bounds.left;
        // Compares the path's extent along the drawable's longer side with five times that side
        // over the divisor. With a drawable of 4800 x 6800 and a divisor of 10 the limit is 5 x
        // 680 = 3400, so a path 3401 high counts as large. The path end clears the bit.
        if (5 * std::llabs(side / m_context->pathSizeDivisor) < std::llabs(extent)) m_context->drawingState |= kDrawLargePath;
        return 1;
    }
    // Reports bit 0x40 of the flag byte; a record that cannot be read counts as not set.
    std::int32_t GroupTest() override
    {
        const std::uint8_t* r = Record();
        return r != nullptr && (r[1] & 0x40) ? 1 : 0;
    }
    std::int32_t Draw(JcDrawEntries& out) override
    {
        KV_RECORD_BYTES(r, size);
        return out.BeginPath(r);
    }
};

class CPathSegmentRecord : public CRecord {
public:
    using CRecord::CRecord;
    std::int32_t Prepare() override
    {
        std::size_t available = 0;
        const std::uint8_t* r = Record(&available);
        if (r == nullptr) return 0;
        std::uint64_t bytes = 0;
        // Works from the bytes left in the segment, not from the record's length, because a scan
        // object's length covers just the 8-byte header.
        if (!PathSegmentData(r, available, &bytes, &m_bounds)) return 0;
        const std::uint16_t kind = ReadU16(r + 2);
        JcRecordContext& c = *m_context;
        // The depth is changed when records are created, the large-path bit when they are
        // prepared. A segment therefore has to be prepared before the path end behind it is
        // created, or the depth no longer shows the path as open.
        if (c.openPathDepth > 0 && (kind == 1 || kind == 18) && (c.drawingState & kDrawLargePath)) {
            m_flags |= kObjPathMember;
            if (r[1] & 0x2) {
                m_flags |= kObjPathEndMark;
                ++c.pathEndCounter;
            }
            // Bit 0 starts a new run; later members take the union of the run so far. After
            // (0,0,10,10), a segment at (20,5,30,15) gets the bounds (0,0,30,15).
            c.pathRunBounds = (r[1] & 0x1) ? m_bounds : Union(c.pathRunBounds, m_bounds);
            m_bounds = c.pathRunBounds;
        }
        // A pending path begin is widened once by the path end, so a segment widens itself only
        // when none is pending. The running union in the context stays without the pen's width.
        if ((r[1] & 0x4) && c.pendingPathBegin == nullptr) m_bounds = Widened(m_bounds, c.penInflation);
        return 1;
    }
    // A path-end mark sets the drawing state's bit 0x1; in poster printing the points move off
    // the page's cell origin, in a copy of the record.
    std::int32_t Draw(JcDrawEntries& out) override
    {
        KV_RECORD_BYTES(r, size);
        // A later clip record without a rectangle checks this bit to decide what area it sends.
        if (r[1] & 0x2) m_context->drawingState |= kDrawPathEndSeen;
        const JcDrawnPage& page = m_context->page;
        // With no shift to apply, the recorded bytes are drawn directly and no copy is made.
        if (!(m_context->words->m_dwRunFlags & kRunPoster) || page.cellOrigin == nullptr || *page.cellOrigin == JcPoint{})
            return out.DrawPrimitive(r, size);
        // The buffer belongs to the context and is reused from segment to segment, so its contents
        // last only until the next shifted segment is drawn.
        std::vector<std::uint8_t>& copy = m_context->segmentCopy;
        copy.assign(r, r + size);
        JcMoveSegmentPoints(copy.data(), copy.size(), -page.cellOrigin->x, -page.cellOrigin->y);
        return out.DrawPrimitive(copy.data(), copy.size());
    }
};

// Closes what the path begin opened in the context: the large-path state and the pending pointer.
class CPathEndRecord : public CRecord {
public:
    using CRecord::CRecord;
    std::int32_t Prepare() override
    {
        const std::uint8_t* r = Record();
        if (r == nullptr) return 0;
        JcRecordContext& c = *m_context;
        c.drawingState &= ~kDrawLargePath;
        // Uses the inflation of the pen prepared last before this record. The widening lands on
        // the path begin, whose rectangle stands for the whole path.
        if ((r[1] & 0x4) && c.pendingPathBegin != nullptr)
            c.pendingPathBegin->m_bounds = Widened(c.pendingPathBegin->m_bounds, c.penInflation);
        // Cleared whether or not anything was widened; otherwise segments after the path would go
        // on leaving out their own widening.
        c.pendingPathBegin = nullptr;
        return 1;
    }
    std::int32_t Draw(JcDrawEntries& out) override
    {
        KV_RECORD_BYTES(r, size);
        return out.EndPath(r);
    }
};

class CClipAreaRecord : public CRecord {
public:
    using CRecord::CRecord;
    std::int32_t Prepare() override
    {
        // The bounds come from the page area cut to the target and not from the record's own
        // rectangle; they are all zero when the two do not meet.
        m_bounds = Intersect(RecordRect{0, 0, m_context->pageWidth, m_context->pageHeight}, m_context->target);
        return 1;
    }
    // Argument 0 limits the clip to the page's target and counts the sheet offset in the band
    // test; other values skip both.
    std::int32_t Draw(JcDrawEntries& out) override { return ClipWithArgument(out, 0); }
    // The clip: within the page's target (argument 0), moved off the poster cell, tested against
    // the band; the rectangle reaches the output in a copy of the record, so the recorded page
    // stays as it was (a page file is shared by every rendering of it).
    std::int32_t ClipWithArgument(JcDrawEntries& out, std::int32_t argument) override
    {
        KV_RECORD_BYTES(r, size);
        JcRecordContext& c = *m_context;
        // Without a rectangle, the record goes out as it is once a path-end mark has been drawn.
        // Otherwise a substitute with left and top at -1 and right and bottom at 0 is sent, which
        // covers no pixel with nonnegative coordinates.
        if (!(r[1] & 1)) {
            if (c.drawingState & kDrawPathEndSeen) return out.SetArea(r, size);
            const std::uint8_t none[12] = {kRecClipArea, 0x01, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
            return out.SetArea(none, sizeof none);
        }
        const bool wide = (r[1] & kRecFlag32) != 0;
        const std::size_t length = wide ? 20 : 12;
        if (size < length) return 0;
        RecordRect rc = ReadRect(r + 4, wide);
        const JcDrawnPage& page = c.page;
        // The target is in page coordinates, so this cut has to come before the shift off the
        // poster cell.
        if (argument == 0 && page.target != nullptr) {
            const RecordRect& t = *page.target;
            const RecordRect i{std::max(rc.left, t.left), std::max(rc.top, t.top), std::min(rc.right, t.right),
                               std::min(rc.bottom, t.bottom)};
            // Nothing is sent to the output, so its clip stays as it was. The call still succeeds,
            // and the flag is what tells that the area is empty.
            if (i.Empty()) {
                m_flags |= kObjClipEmpty;
                return 1;
            }
            // The same object can be drawn again under another target, so an earlier empty result
            // must not linger.
            m_flags &= ~kObjClipEmpty;
            rc = i;
        }
        const std::uint32_t run = c.words->m_dwRunFlags;
        const JcPoint offset = page.sheetOffset ? *page.sheetOffset : JcPoint{};
        if ((run & kRunPoster) && page.cellOrigin != nullptr) {
            const JcPoint o = *page.cellOrigin;
            rc = {Shifted(rc.left, o.x), Shifted(rc.top, o.y), Shifted(rc.right, o.x), Shifted(rc.bottom, o.y)};
            // Caps the right edge at the drawable width less the sheet offset: 4800 with an offset
            // of 100 gives 4700.
            if (c.words->m_dwSecondFlags & kSecondClipToDrawable)
                rc.right = std::min(rc.right, Shifted(c.drawableWidth, offset.x));
        }
        if ((run & kRunBanded) && page.band != nullptr) {
            // The sheet offset is added to a second rectangle used only for the band test; what
            // goes to the output is the rectangle without it. A left edge of 200 with an offset of
            // 50 is tested as 250.
            RecordRect moved = rc;
            if (argument == 0 && !(offset == JcPoint{}))
                moved = {Shifted(rc.left, -offset.x), Shifted(rc.top, -offset.y), Shifted(rc.right, -offset.x),
                         Shifted(rc.bottom, -offset.y)};
            const RecordRect& b = *page.band;
            // Right and bottom are exclusive, so a clip ending at row 100 does not meet a band
            // starting at row 100.
            const bool meet = moved.left < b.right && b.left < moved.right && moved.top < b.bottom && b.top < moved.bottom;
            // With kRunBandAll set, a clip outside the band is still sent; without it, the page's
            // flags record that a clip fell outside.
            if (!meet && !(run & kRunBandAll)) {
                m_flags |= kObjClipEmpty;
                if (page.flags != nullptr) *page.flags |= kDrawnPageClipOutside;
                return 1;
            }
            m_flags &= ~kObjClipEmpty;
        }
        // Large enough for both forms. The first four bytes are copied unchanged, so the output
        // sees the same type and flags with new coordinates.
        std::uint8_t copy[20] = {};
        std::memcpy(copy, r, length);
        const std::int32_t v[4] = {rc.left, rc.top, rc.right, rc.bottom};
        for (int i = 0; i < 4; ++i) {
            // Coordinates go back in the record's own width; the narrow form stores the low 16
            // bits, low byte first, so -2 becomes FE FF.
            if (wide) PutI32(copy + 4 + 4 * i, v[i]);
            else {
                copy[4 + 2 * i] = static_cast<std::uint8_t>(v[i]);
                copy[5 + 2 * i] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(v[i]) >> 8);
            }
        }
        return out.SetArea(copy, length);
    }
};

// Sets the clip to the page's target (in poster printing off the cell origin).
class CClipAreaResetRecord : public CRecord {
public:
    using CRecord::CRecord;
    std::int32_t Draw(JcDrawEntries& out) override
    {
        KV_RECORD_BYTES(r, size);
        const JcDrawnPage& page = m_context->page;
        // The drawn page's target comes first; the context's is used when the page has none.
        RecordRect t = page.target ? *page.target : m_context->target;
        if ((m_context->words->m_dwRunFlags & kRunPoster) && page.cellOrigin != nullptr) {
            const JcPoint o = *page.cellOrigin;
            t = {Shifted(t.left, o.x), Shifted(t.top, o.y), Shifted(t.right, o.x), Shifted(t.bottom, o.y)};
        }
        // Flag 0x81 joins bit 0 (a rectangle follows) with the 32-bit coordinate bit, so the
        // target goes out at full width.
        std::uint8_t area[20] = {kRecClipArea, 0x81, 0, 0};
        const std::int32_t v[4] = {t.left, t.top, t.right, t.bottom};
        for (int i = 0; i < 4; ++i) PutI32(area + 4 + 4 * i, v[i]);
        return out.SetArea(area, sizeof area);
    }
};

class CPenRecord : public CRecord {
public:
    using CRecord::CRecord;
    std::int32_t Prepare() override
    {
        const std::uint8_t* r = Record();
        if (r == nullptr) return 0;
        // The inflation is half the width, multiplied by the miter value once that is 2 or more:
        // width 10 gives 5 with miter 0 and 20 with miter 4. It applies to the paths and segments
        // prepared after this pen until another pen replaces it.
        const std::int32_t miter = ReadU16(r + 4), width = ReadU16(r + 6);
        // W x M / 2 of two 16-bit fields stays below 2^31, but not its product in 32 bits.
        m_context->penInflation =
            miter < 2 ? width / 2 : static_cast<std::int32_t>(std::int64_t{width} * miter / 2);
        // Both colours through the job's graphics transform, once: written back with flag bit 7.
        std::uint8_t* w = Record();
        const JcColorTransform* t = m_context->graphicsTransform;
        if (w != nullptr && t != nullptr && !(w[1] & 0x80) && !m_context->words->Preview()) {
            // Both colours are translated in temporaries first, so if either fails the record
            // keeps both original colours and a clear flag bit, never one of each.
            std::uint8_t first[3] = {w[8], w[9], w[10]}, second[3] = {w[12], w[13], w[14]};
            if (TranslateColor(first, t) == 1 && TranslateColor(second, t) == 1) {
                std::memcpy(w + 8, first, 3);
                std::memcpy(w + 12, second, 3);
                w[1] |= 0x80;
            }
        }
        return 1;
    }
    std::int32_t Draw(JcDrawEntries& out) override
    {
        KV_RECORD_BYTES(r, size);
        return out.SetPen(r, size);
    }
};

class CBrushRecord : public CRecord {
public:
    using CRecord::CRecord;
    // Construction: the foreground (kinds 0, 2) and background (kind 2) colours through the
    // graphics transform (flag bit 0: the colour transform), once, written back with flag bit 7.
    void Translate()
    {
        std::uint8_t* w = Record();
        if (w == nullptr || (w[1] & 0x80) || m_context->words->Preview()) return;
        const JcColorTransform* t = (w[1] & 0x1) ? m_context->colourTransform : m_context->graphicsTransform;
        // Byte 2 is the brush kind; colours are translated here for kinds 0 and 2 only, and kind 3
        // is left to Enlarge.
        if (t == nullptr || (w[2] != 0 && w[2] != 2)) return;
        std::uint8_t fore[3] = {w[4], w[5], w[6]}, back[3] = {w[8], w[9], w[10]};
        if (TranslateColor(fore, t) != 1) return;
        // Checked before anything is written, so a failed background also leaves the foreground as
        // recorded.
        if (w[2] == 2 && TranslateColor(back, t) != 1) return;
        std::memcpy(w + 4, fore, 3);
        if (w[2] == 2) std::memcpy(w + 8, back, 3);
        w[1] |= 0x80;
    }
    // Kind 3: the pattern enlarged for the printer's resolution into a copy of the whole record,
    // its colours translated there (not in a preview); the record in the store stays.
    void Enlarge()
    {
        std::size_t available = 0;
        const std::uint8_t* r = Record(&available);
        if (r == nullptr || r[2] != 3) return;
        std::optional<std::vector<std::uint8_t>> copy =
            JcEnlargePattern(r, std::min<std::size_t>(available, m_length), JcPatternFactor(m_context->resX));
        if (!copy) return;   // the object keeps drawing the record
        m_copy = std::move(*copy);
        m_flags |= kObjOwnsCopy;
        // The image block starts at offset 16, behind the 12-byte header and the u32 length. If
        // its translation fails, the enlarged pattern is still used, with bit 7 left clear.
        const JcColorTransform* t = (r[1] & 0x1) ? m_context->colourTransform : m_context->graphicsTransform;
        if (t != nullptr && !m_context->words->Preview() && !(r[1] & 0x80) &&
            TranslateImageColors(m_copy.data() + 16, m_copy.size() - 16, t) == 1)
            m_copy[1] |= 0x80;
    }
    std::int32_t Draw(JcDrawEntries& out) override
    {
        // An enlarged copy replaces the record entirely, so the store is not read in this case.
        if (!m_copy.empty()) return out.SetPattern(m_copy.data(), m_copy.size());
        KV_RECORD_BYTES(r, size);
        return out.SetPattern(r, size);
    }

private:
    // Empty unless Enlarge succeeded; Draw takes that as the sign to use the record.
    std::vector<std::uint8_t> m_copy;
};
class CColorRecord : public CRecord {
public:
    using CRecord::CRecord;
    // A translated copy is drawn; the record keeps its colour (translated again at every draw).
    std::int32_t Draw(JcDrawEntries& out) override
    {
        KV_RECORD_BYTES(r, size);
        const JcColorTransform* t = m_context->colourTransform;
        // The dispatcher sets m_translate when a colour transform existed at creation; the pointer
        // is tested again because the context may have changed by the time of drawing.
        if (m_translate == 1 && t != nullptr && !m_context->words->Preview()) {
            std::uint8_t copy[4] = {r[0], r[1], r[2], r[3]};
            // The colour is in bytes 1 to 3, behind the type code. If translation fails, the
            // recorded colour is drawn.
            if (TranslateColor(copy + 1, t) == 1) return out.SetColor(copy);
        }
        return out.SetColor(r);
    }
};
class CMixRecord : public CRecord {
public:
    using CRecord::CRecord;
    std::int32_t Draw(JcDrawEntries& out) override
    {
        KV_RECORD_BYTES(r, size);
        return out.SetMapping(r);
    }
};

// Where the dispatcher makes its objects: the job's record heap (`room` null), or `room`, for
// the kinds that fit it (others are not made there: null).
struct RecordPlace {
    JcRecordContext* context;
    JcRecordRoom* room;
    template <typename T, typename... Args>
    T* Make(Args&&... args) const
    {
        if (room == nullptr) return new (context) T(std::forward<Args>(args)...);   // null: the heap is exhausted
        // Decided at compile time, so a class too large for the room compiles to a null result
        // instead of being built over memory it does not fit.
        if constexpr (sizeof(T) <= JcRecordRoom::kSize && alignof(T) <= JcRecordRoom::kAlign) {
            // The previous occupant must be destroyed before its storage is reused; pointers to it
            // are invalid from here on.
            room->Clear();
            // The global form is needed because CRecord declares its own operator new, which hides
            // the standard placement form.
            T* object = ::new (room->Storage()) T(std::forward<Args>(args)...);
            // Once held, the object is destroyed by the room's Clear; nobody else may delete it.
            room->Hold(object);
            return object;
        } else {
            return nullptr;
        }
    }
};

// Sets the length and flags after construction. The length matters at once, since Record() refuses
// bytes that do not cover it and the brush and cached-object steps call it right after this.
template <typename T>
CRecord* Make(const RecordPlace& place, CRecordStore** slot, std::uint64_t offset, std::uint32_t length,
              std::uint32_t flags)
{
    T* o = place.Make<T>(place.context, slot, offset);
    if (o == nullptr) return nullptr;
    o->m_length = length;
    o->m_flags = flags;
    return o;
}

CRecord* Dispatch(const RecordPlace& place, CRecordStore** slot, std::uint64_t offset);

}  // namespace

// Shifts the points in place, choosing by segment kind which values are x and which are y. Counts
// come from the record, so each write is checked against the given size and points beyond it stay
// unchanged. Sums wrap at the coordinate width; they are not clamped as in Shifted.
void JcMoveSegmentPoints(std::uint8_t* r, std::size_t size, std::int32_t dx, std::int32_t dy)
{
    if (size < 8) return;
    const std::uint16_t kind = ReadU16(r + 2);
    const std::uint64_t n = ReadU32(r + 4);
    // Kind 5 is handled with 16-bit values whatever the flag says.
    const bool wide = (r[1] & kRecFlag32) != 0 && kind != 5;
    const std::size_t coord = wide ? 4 : 2;
    std::uint8_t* data = r + 8;
    const std::size_t room = size - 8;
    auto move = [&](std::size_t at, std::int32_t by) {
        if (at + coord > room) return;
        // Adding as unsigned makes an overflow wrap in a defined way, where signed addition would
        // be undefined.
        if (wide) PutI32(data + at, static_cast<std::int32_t>(static_cast<std::uint32_t>(ReadI32(data + at)) + static_cast<std::uint32_t>(by)));
        else {
            const std::uint16_t v = static_cast<std::uint16_t>(ReadU16(data + at) + static_cast<std::uint16_t>(by));
            data[at] = static_cast<std::uint8_t>(v), data[at + 1] = static_cast<std::uint8_t>(v >> 8);
        }
    };
    // Stops at the first pair that does not fit entirely: with 10 bytes of room and 16-bit
    // coordinates two pairs move, even if the count says 1000.
    auto points = [&](std::size_t from, std::uint64_t count) {
        for (std::uint64_t i = 0; i < count && from + (i + 1) * 2 * coord <= room; ++i) {
            move(from + i * 2 * coord, dx);
            move(from + i * 2 * coord + coord, dy);
        }
    };
    switch (kind) {
    case 1: case 18: case 20: case 22: points(0, n); break;
    // These kinds have a fixed number of leading points, so a larger count must not shift the data
    // behind them.
    case 3: case 23: case 39: points(0, std::min<std::uint64_t>(n, 4)); break;
    case 6: case 7: case 72: points(0, std::min<std::uint64_t>(n, 2)); break;
    case 256: points(0, std::min<std::uint64_t>(n, 1)); break;
    case 4:
        // Entry 0 is (x, y): its y moves; later entries are x pairs on that row.
        move(coord, dy);
        for (std::uint64_t i = 1; i < n && (i + 1) * 2 * coord <= room; ++i) {
            move(i * 2 * coord, dx);
            move(i * 2 * coord + coord, dx);
        }
        break;
    case 5: {
        // An entry is a 16-bit count m, two y values, m x values and two more bytes that are left
        // alone: 2m + 8 bytes. With m = 4 the x values lie at 6 to 13 and the next entry starts at
        // 16.
        std::size_t at = 0;
        for (std::uint64_t i = 0; i < n && at + 6 <= room; ++i) {
            const std::int32_t m = ReadI16(data + at);
            // A negative count gives no entry length, so the walk cannot go on.
            if (m < 0) break;
            const std::size_t entry = 2 * static_cast<std::size_t>(m) + 8;
            if (at + entry > room) break;
            move(at + 2, dy);
            move(at + 4, dy);
            for (std::int32_t k = 0; k < m; ++k) move(at + 6 + 2 * static_cast<std::size_t>(k), dx);
            at += entry;
        }
        break;
    }
    // A table of n u32 counts comes first, then the points of all the lists in one row. Counts of
    // 3 and 5 put the first point at offset 8 and move 8 points.
    case 0x4014: case 0x4016: {
        if (4 * n > room) break;
        std::uint64_t total = 0;
        for (std::uint64_t i = 0; i < n; ++i) total += ReadU32(data + 4 * i);
        points(static_cast<std::size_t>(4 * n), total);
        break;
    }
    // Other kinds are left unmoved.
    default: break;
    }
}

// Goes through the slot on each call, so an emptied slot gives null instead of a stale pointer.
// The reported size runs to the end of the segment and can exceed the record's length. The bytes
// are writable, which is how pens and brushes store translated colours.
std::uint8_t* CRecord::Record(std::size_t* available) const
{
    if (m_storeSlot == nullptr || *m_storeSlot == nullptr) return nullptr;
    std::size_t room = 0;
    std::uint8_t* r = (*m_storeSlot)->RecordAt(m_record, &room);
    if (r == nullptr || room < m_length) return nullptr;   // the record must lie inside its segment
    if (available != nullptr) *available = room;
    return r;
}

// Being noexcept lets it report exhaustion with null: the new expression then skips the
// constructor and yields null, which the dispatcher's callers receive.
void* CRecord::operator new(std::size_t size, JcRecordContext* context) noexcept
{
    return JcHeapBlockAlloc(size, context ? context->recordHeap : nullptr, context ? context->pageHeap : nullptr);
}

// The ordinary form may not return null, so failure becomes an exception.
void* CRecord::operator new(std::size_t size)
{
    if (void* p = JcHeapBlockAlloc(size, nullptr, nullptr)) return p;
    throw std::bad_alloc();
}

void CRecord::operator delete(void* object) noexcept { JcHeapBlockFree(object); }

// The counterpart of the context form of new; the language calls it only when a constructor throws
// there.
void CRecord::operator delete(void* object, JcRecordContext*) noexcept { JcHeapBlockFree(object); }

namespace {

// Yields null for a missing context or store, an unknown code, a record that does not measure, or
// failed allocation. It also keeps the count of open paths, so creating records out of order or
// twice changes the flags of later segments.
CRecord* Dispatch(const RecordPlace& place, CRecordStore** slot, std::uint64_t offset)
{
    JcRecordContext* c = place.context;
    if (c == nullptr || c->words == nullptr || slot == nullptr || *slot == nullptr) return nullptr;
    std::size_t available = 0;
    const std::uint8_t* r = (*slot)->RecordAt(offset, &available);
    if (r == nullptr) return nullptr;
    const bool scan = (c->words->m_dwErrorFlags & kErrorScan) != 0;
    const std::uint8_t code = r[0];
    // The fixed length the scan uses for kinds whose parts it does not locate.
    std::uint32_t fixed = 0;
    switch (code) {
    case kRecCompound16: fixed = 16; break;
    case kRecCompound32: fixed = 28; break;
    case kRecCachedObject16: fixed = 8; break;
    case kRecCachedObject32: fixed = 16; break;
    case kRecPathSegment: fixed = 8; break;
    default: break;
    }
    std::uint32_t length = 0;
    if (scan && fixed != 0) {
        // In scan mode the general measure is skipped for these kinds, so the header itself must
        // be shown to fit.
        if (available < fixed) return nullptr;
        length = fixed;
    } else {
        const RecordMeasure m = MeasureRecord(r, available);
        if (m.status != MeasureStatus::Ok) return nullptr;
        length = m.length;
    }
    switch (code) {
    case kRecLongMarker1: case kRecLongMarker2: case kRecPageBegin: case kRecPageEnd: case kRecMarker1: case kRecMarker2:
        return Make<CMarkerRecord>(place, slot, offset, length, kObjMarker);
    case kRecCompound16: case kRecCompound32:
        return Make<CCompoundRecord>(place, slot, offset, length, kObjCompound);
    case kRecCachedObject16: case kRecCachedObject32: {
        auto* o = static_cast<CCachedObjectRecord*>(Make<CCachedObjectRecord>(place, slot, offset, length, kObjCached));
        // A scan leaves the object unresolved, so the job's object table is not touched.
        if (o && !scan) o->Resolve();
        return o;
    }
    case kRecPathBegin:
        // Counted before the object is made, so the depth is right for the following segments even
        // if allocation fails.
        ++c->openPathDepth;
        return Make<CPathBeginRecord>(place, slot, offset, length, kObjPath);
    case kRecPathSegment:
        return Make<CPathSegmentRecord>(place, slot, offset, length, c->openPathDepth != 0 ? kObjPath : 0);
    case kRecPathEnd:
        // A path end without a begin leaves the depth at zero instead of making it negative.
        if (c->openPathDepth > 0) --c->openPathDepth;
        return Make<CPathEndRecord>(place, slot, offset, length, kObjPath | kObjPathEnd);
    case kRecImage16: case kRecImage32:
        // Image records take the length and the scan state in their constructor, so the local Make
        // helper is bypassed.
        return place.Make<CImageRecord>(c, slot, offset, length, scan);
    case kRecClipArea:
        // Only a clip with its own rectangle is marked as a clip start.
        return Make<CClipAreaRecord>(place, slot, offset, length, (r[1] & 1) ? kObjClipStart : 0);
    case kRecClipAreaReset:
        return Make<CClipAreaResetRecord>(place, slot, offset, length, kObjClipStart | kObjAttribute);
    case kRecPen: {
        return Make<CPenRecord>(place, slot, offset, length, kObjAttribute);
    }
    case kRecBrush: {
        auto* o = static_cast<CBrushRecord*>(Make<CBrushRecord>(place, slot, offset, length, kObjAttribute));
        // The two steps handle different kinds, so at most one of them changes anything for a
        // given brush. A scan skips both and leaves the recorded colours alone.
        if (o && !scan) {
            o->Translate();
            o->Enlarge();
        }
        return o;
    }
    case kRecColor: {
        CRecord* o = Make<CColorRecord>(place, slot, offset, length, kObjAttribute);
        if (o) o->m_translate = c->colourTransform != nullptr ? 1 : 0;
        return o;
    }
    case kRecMix:
        return Make<CMixRecord>(place, slot, offset, length, kObjAttribute);
    default:
        return nullptr;
    }
}

}  // namespace

// The caller owns the result. Null covers both an unusable record and an exhausted heap.
std::unique_ptr<CRecord> CreateRecord(JcRecordContext* c, CRecordStore** slot, std::uint64_t offset)
{
    return std::unique_ptr<CRecord>(Dispatch(RecordPlace{c, nullptr}, slot, offset));
}

// The room owns the result, which lasts until the room is cleared or used again. Clearing up front
// means a failed call leaves no older object behind.
CRecord* CreateRecordIn(JcRecordRoom& room, JcRecordContext* c, CRecordStore** slot, std::uint64_t offset)
{
    room.Clear();
    return Dispatch(RecordPlace{c, &room}, slot, offset);
}

void JcRecordRoom::Clear()
{
    if (m_object == nullptr) return;
    // Only the destructor: the storage is the room's own.
    m_object->~CRecord();
    // Makes a second Clear do nothing instead of running the destructor twice.
    m_object = nullptr;
}

}  // namespace kv::jobcontrol

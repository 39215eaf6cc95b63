#include "driver/gd/jobcontrol/RecordObjects.h"

#include <cstring>

#include <algorithm>
#include <cstdlib>

namespace kv::jobcontrol {

namespace {

RecordRect ReadRect(const std::uint8_t* p, bool wide)
{
    if (wide) return {ReadI32(p), ReadI32(p + 4), ReadI32(p + 8), ReadI32(p + 12)};
    return {ReadI16(p), ReadI16(p + 2), ReadI16(p + 4), ReadI16(p + 6)};
}

RecordRect Union(const RecordRect& a, const RecordRect& b)
{
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

RecordRect Intersect(const RecordRect& a, const RecordRect& b)
{
    RecordRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
    if (r.Empty()) r = RecordRect{};
    return r;
}

RecordRect Widened(const RecordRect& r, std::int32_t by)
{
    auto add = [](std::int32_t v, std::int64_t d) {
        return static_cast<std::int32_t>(std::clamp<std::int64_t>(v + d, INT32_MIN, INT32_MAX));
    };
    return {add(r.left, -std::int64_t{by}), add(r.top, -std::int64_t{by}), add(r.right, by), add(r.bottom, by)};
}

// The record's bytes for a drawing entry: readable and within the record.
#define KV_RECORD_BYTES(r, size)                                    \
    std::size_t size = 0;                                           \
    const std::uint8_t* r = Record(&size);                          \
    if (r == nullptr || size < 4) return 0;                         \
    size = std::min<std::size_t>(size, m_length)

class CMarkerRecord : public CRecord {
    using CRecord::CRecord;
};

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
    // Part B, when present, is a filled box (DsplDrawBox widens the 16-bit form).
    std::int32_t Draw(JcDrawEntries& out) override
    {
        std::size_t available = 0;
        const std::uint8_t* r = Record(&available);
        if (r == nullptr) return 0;
        const bool wide = r[0] == kRecCompound32;
        std::size_t at = wide ? 28 : 16;
        const std::uint8_t parts = r[1];
        auto u32 = [&](std::size_t o) { return std::uint32_t(r[o]) | std::uint32_t(r[o + 1]) << 8 | std::uint32_t(r[o + 2]) << 16 | std::uint32_t(r[o + 3]) << 24; };
        if (parts & 1) {
            if (at + 4 > available) return 0;
            at += 4 + std::size_t(u32(at));
        }
        if (!(parts & 2)) return 1;
        const std::size_t size = wide ? 20 : 12;
        if (at + size > available || at + size > m_length) return 0;
        std::int32_t box[4];
        for (int i = 0; i < 4; ++i)
            box[i] = wide ? static_cast<std::int32_t>(u32(at + 4 * i))
                          : static_cast<std::int16_t>(std::uint16_t(r[at + 2 * i] | r[at + 2 * i + 1] << 8));
        return out.DrawBoxCore(box, u32(at + (wide ? 16 : 8)) & 0xFFFFFF);
    }
};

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
        if (wide) std::memcpy(&reference, r + 4, 4);
        else reference = static_cast<std::int16_t>(r[2] | (r[3] << 8));
        bool replaces = false;
        JcResolveCachedObject(m_context->objectTable, m_storeSlot, m_record + (wide ? 16 : 8), reference,
                              m_context->cacheMaxWidth, m_context->cacheMaxHeight, &m_object, &m_owned, &m_resolved,
                              &replaces);
        if (replaces) m_flags |= kObjReplaces;
    }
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
        if (size < (wide ? 16u : 8u)) return 0;
        std::int32_t x, y;
        if (wide) {
            std::memcpy(&x, r + 8, 4);
            std::memcpy(&y, r + 12, 4);
        } else {
            x = static_cast<std::int16_t>(r[4] | (r[5] << 8));
            y = static_cast<std::int16_t>(r[6] | (r[7] << 8));
        }
        return out.AreaOp(m_object->Block(), m_object->Length(), x, y);
    }

    std::int32_t m_resolved = 0;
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
        if (!(r[1] & 1)) return 1;
        m_bounds = ReadRect(r + 4, (r[1] & kRecFlag32) != 0);
        m_context->pendingPathBegin = this;
        if (m_context->pathSizeDivisor == 0) m_context->pathSizeDivisor = 1;
        const bool tall = m_context->drawableWidth < m_context->drawableHeight;
        const std::int64_t side = tall ? m_context->drawableHeight : m_context->drawableWidth;
        const std::int64_t extent = tall ? std::int64_t{m_bounds.bottom} - m_bounds.top
                                         : std::int64_t{m_bounds.right} - m_bounds.left;
        if (5 * std::llabs(side / m_context->pathSizeDivisor) < std::llabs(extent)) m_context->drawingState |= kDrawLargePath;
        return 1;
    }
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
        if (!PathSegmentData(r, available, &bytes, &m_bounds)) return 0;
        const std::uint16_t kind = ReadU16(r + 2);
        JcRecordContext& c = *m_context;
        if (c.openPathDepth > 0 && (kind == 1 || kind == 18) && (c.drawingState & kDrawLargePath)) {
            m_flags |= kObjPathMember;
            if (r[1] & 0x2) {
                m_flags |= kObjPathEndMark;
                ++c.pathEndCounter;
            }
            c.pathRunBounds = (r[1] & 0x1) ? m_bounds : Union(c.pathRunBounds, m_bounds);
            m_bounds = c.pathRunBounds;
        }
        if ((r[1] & 0x4) && c.pendingPathBegin == nullptr) m_bounds = Widened(m_bounds, c.penInflation);
        return 1;
    }
    std::int32_t Draw(JcDrawEntries& out) override
    {
        KV_RECORD_BYTES(r, size);
        return out.DrawPrimitive(r, size);
    }
};

class CPathEndRecord : public CRecord {
public:
    using CRecord::CRecord;
    std::int32_t Prepare() override
    {
        const std::uint8_t* r = Record();
        if (r == nullptr) return 0;
        JcRecordContext& c = *m_context;
        c.drawingState &= ~kDrawLargePath;
        if ((r[1] & 0x4) && c.pendingPathBegin != nullptr)
            c.pendingPathBegin->m_bounds = Widened(c.pendingPathBegin->m_bounds, c.penInflation);
        c.pendingPathBegin = nullptr;
        return 1;
    }
    std::int32_t Draw(JcDrawEntries& out) override
    {
        KV_RECORD_BYTES(r, size);
        return out.EndPath(r);
    }
};

class CImageRecord : public CRecord {
    using CRecord::CRecord;
};

class CClipAreaRecord : public CRecord {
public:
    using CRecord::CRecord;
    std::int32_t Prepare() override
    {
        m_bounds = Intersect(RecordRect{0, 0, m_context->pageWidth, m_context->pageHeight}, m_context->target);
        return 1;
    }
    std::int32_t Draw(JcDrawEntries& out) override
    {
        KV_RECORD_BYTES(r, size);
        return out.SetArea(r, size);
    }
};

class CClipAreaResetRecord : public CRecord {
public:
    using CRecord::CRecord;
    std::int32_t Draw(JcDrawEntries& out) override
    {
        KV_RECORD_BYTES(r, size);
        return out.SetArea(r, size);
    }
};

class CPenRecord : public CRecord {
public:
    using CRecord::CRecord;
    std::int32_t Prepare() override
    {
        const std::uint8_t* r = Record();
        if (r == nullptr) return 0;
        const std::int32_t miter = ReadU16(r + 4), width = ReadU16(r + 6);
        // W x M / 2 of two 16-bit fields stays below 2^31, but not its product in 32 bits.
        m_context->penInflation =
            miter < 2 ? width / 2 : static_cast<std::int32_t>(std::int64_t{width} * miter / 2);
        // Colour translation through the job's graphics transform comes with the colour system.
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
    std::int32_t Draw(JcDrawEntries& out) override
    {
        KV_RECORD_BYTES(r, size);
        return out.SetPattern(r, size);
    }
};
class CColorRecord : public CRecord {
public:
    using CRecord::CRecord;
    std::int32_t Draw(JcDrawEntries& out) override
    {
        KV_RECORD_BYTES(r, size);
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

template <typename T>
std::unique_ptr<CRecord> Make(JcRecordContext* c, CRecordStore** slot, std::uint64_t offset, std::uint32_t length,
                              std::uint32_t flags)
{
    auto o = std::make_unique<T>(c, slot, offset);
    o->m_length = length;
    o->m_flags = flags;
    return o;
}

}  // namespace

std::uint8_t* CRecord::Record(std::size_t* available) const
{
    if (m_storeSlot == nullptr || *m_storeSlot == nullptr) return nullptr;
    std::size_t room = 0;
    std::uint8_t* r = (*m_storeSlot)->RecordAt(m_record, &room);
    if (r == nullptr || room < m_length) return nullptr;   // the record must lie inside its segment
    if (available != nullptr) *available = room;
    return r;
}

std::unique_ptr<CRecord> CreateRecord(JcRecordContext* c, CRecordStore** slot, std::uint64_t offset)
{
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
        if (available < fixed) return nullptr;
        length = fixed;
    } else {
        const RecordMeasure m = MeasureRecord(r, available);
        if (m.status != MeasureStatus::Ok) return nullptr;
        length = m.length;
    }
    switch (code) {
    case kRecLongMarker1: case kRecLongMarker2: case kRecPageBegin: case kRecPageEnd: case kRecMarker1: case kRecMarker2:
        return Make<CMarkerRecord>(c, slot, offset, length, kObjMarker);
    case kRecCompound16: case kRecCompound32:
        return Make<CCompoundRecord>(c, slot, offset, length, kObjCompound);
    case kRecCachedObject16: case kRecCachedObject32: {
        auto o = Make<CCachedObjectRecord>(c, slot, offset, length, kObjCached);
        if (o && !scan) static_cast<CCachedObjectRecord*>(o.get())->Resolve();
        return o;
    }
    case kRecPathBegin:
        ++c->openPathDepth;
        return Make<CPathBeginRecord>(c, slot, offset, length, kObjPath);
    case kRecPathSegment:
        return Make<CPathSegmentRecord>(c, slot, offset, length, c->openPathDepth != 0 ? kObjPath : 0);
    case kRecPathEnd:
        if (c->openPathDepth > 0) --c->openPathDepth;
        return Make<CPathEndRecord>(c, slot, offset, length, kObjPath | kObjPathEnd);
    case kRecImage16: case kRecImage32:
        return Make<CImageRecord>(c, slot, offset, length, kObjImage);
    case kRecClipArea:
        return Make<CClipAreaRecord>(c, slot, offset, length, (r[1] & 1) ? kObjClipStart : 0);
    case kRecClipAreaReset:
        return Make<CClipAreaResetRecord>(c, slot, offset, length, kObjClipStart | kObjAttribute);
    case kRecPen: {
        auto o = Make<CPenRecord>(c, slot, offset, length, kObjAttribute);
        return o;
    }
    case kRecBrush:
        return Make<CBrushRecord>(c, slot, offset, length, kObjAttribute);
    case kRecColor:
        return Make<CColorRecord>(c, slot, offset, length, kObjAttribute);
    case kRecMix:
        return Make<CMixRecord>(c, slot, offset, length, kObjAttribute);
    default:
        return nullptr;
    }
}

}  // namespace kv::jobcontrol

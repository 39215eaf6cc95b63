/*
 * Works out how many bytes a job record occupies from the record's own fields, so that a reader
 * can step from one record to the next. MeasureRecord picks the layout by the first byte, checks
 * that the count fields are present before reading them, and passes the computed length to Result,
 * which turns it into a status. Image and path records go through ImagePartSize and
 * PathSegmentData, which work out the size of one part and can be called on their own. Two lookups
 * stand apart from the measuring: the raster operation table behind RopInfo and the next-segment
 * name taken from a header. Nothing here keeps state between calls; the table is constant.
 */
#include "driver/gd/jobcontrol/RecordFormat.h"

#include <algorithm>
#include <array>
#include <limits>

namespace kv::jobcontrol {

namespace {

constexpr std::uint64_t kMaxRecord = std::numeric_limits<std::uint32_t>::max();

// Lengths are summed in 64 bits and narrowed only here. A length beyond 32 bits is malformed
// however much data there is, while one that merely exceeds `available` is truncated; both report
// length 0.
RecordMeasure Result(std::uint64_t length, std::size_t available)
{
    if (length > kMaxRecord) return {MeasureStatus::Malformed, 0};
    if (length > available) return {MeasureStatus::Truncated, 0};
    return {MeasureStatus::Ok, static_cast<std::uint32_t>(length)};
}
constexpr RecordMeasure kTruncated{MeasureStatus::Truncated, 0};
constexpr RecordMeasure kMalformed{MeasureStatus::Malformed, 0};

std::uint64_t RoundUp4(std::uint64_t v) { return (v + 3) & ~std::uint64_t{3}; }

// Compound records: the parts A, B, C behind the fixed part, each present by its bit.
RecordMeasure MeasureCompound(const std::uint8_t* r, std::size_t available, bool wide)
{
    std::uint64_t length = wide ? 28 : 16;
    if (available < length) return kTruncated;
    const std::uint8_t parts = r[1];
    if (parts & 1) {   // A: u32 L, then L bytes
        if (available < length + 4) return kTruncated;
        length += 4 + static_cast<std::uint64_t>(ReadU32(r + length));
        // Stop here when A runs past the data, because the count of part C would otherwise be read
        // from beyond the buffer.
        if (length > available) return Result(length, available);
    }
    if (parts & 2) length += wide ? 20 : 12;   // B: rectangle and a u32 value
    if (parts & 4) {   // C: i32 count n, then entries (n <= 0) or bytes (n > 0)
        if (available < length + 4) return kTruncated;
        // Held in 64 bits so that negating the smallest 32-bit value stays defined.
        const std::int64_t n = ReadI32(r + length);
        // The positive case is n plus 12 (wide 20) rounded up to 4: n = 5 adds 20 bytes, or 28
        // when wide. With n = -2 there are two entries, adding 8 + 16 = 24 bytes, or 12 + 24 = 36
        // when wide.
        if (n <= 0) length += wide ? 12 + 12 * static_cast<std::uint64_t>(-n) : 8 + 8 * static_cast<std::uint64_t>(-n);
        else length += (static_cast<std::uint64_t>(n) + (wide ? 23 : 15)) & ~std::uint64_t{3};
    }
    return Result(length, available);
}

// Cached-object records: R >= 1 is an inline object of R bytes behind the fixed part.
RecordMeasure MeasureCachedObject(const std::uint8_t* r, std::size_t available, bool wide)
{
    const std::uint64_t fixed = wide ? 16 : 8;
    if (available < fixed) return kTruncated;
    // A reference of zero or below has no inline bytes, so the record is just its fixed part.
    const std::int64_t reference = wide ? ReadI32(r + 4) : ReadI16(r + 2);
    return Result(fixed + (reference >= 1 ? static_cast<std::uint64_t>(reference) : 0), available);
}

RecordMeasure MeasureImage(const std::uint8_t* r, std::size_t available, bool wide)
{
    std::uint64_t length = wide ? 20 : 12;
    if (available < length) return kTruncated;
    const std::uint8_t flags = r[1];
    // The source part (rectangle, length, part), then the mask part (origin, length, part).
    const std::uint64_t lead[2] = {wide ? 16u : 8u, wide ? 8u : 4u};
    for (int k = 0; k < 2; ++k) {
        // Bit 0 announces the source part and bit 1 the mask part; an absent part takes no bytes
        // at all, not even its length field. A narrow record with only a 100-byte source measures
        // 12 + 8 + 4 + 100 = 124.
        if (!(flags & (1 << k))) continue;
        length += lead[k];
        if (available < length + 4) return kTruncated;
        const std::uint32_t partLength = ReadU32(r + length);
        length += 4;
        std::uint64_t size = 0;
        // The check above guarantees that `length` does not exceed `available` here, so the
        // subtraction cannot wrap around.
        if (!ImagePartSize(partLength, r + length, available - length, &size)) return kTruncated;
        length += size;
    }
    return Result(length, available);
}

}  // namespace

bool IsRecordType(std::uint8_t code)
{
    switch (code) {
    case 0x11: case 0x12: case 0x13: case 0x14: case 0x15: case 0x16:
    case 0x21: case 0x22: case 0x23: case 0x24:
    case 0x31: case 0x32: case 0x33:
    case 0x41: case 0x42:
    case 0x51: case 0x52:
    case 0x61: case 0x62: case 0x63: case 0x64:
        return true;
    default:
        return false;
    }
}

// A part length of 0 means no data and 1 means a file path stored in place; other values are the
// byte count itself, taken without padding. False means that the part does not fit or that the
// path has no terminating zero within `available`.
bool ImagePartSize(std::uint32_t partLength, const std::uint8_t* part, std::size_t available, std::uint64_t* size)
{
    *size = 0;
    if (partLength == 0) return true;
    if (partLength != 1) {
        *size = partLength;
        return partLength <= available;
    }
    // A file reference: the path and its zero, padded to 4 bytes.
    const std::uint8_t* end = std::find(part, part + available, std::uint8_t{0});
    // Adding 4 covers the zero and the rounding together: a path of 3 characters takes 4 bytes,
    // one of 4 characters takes 8.
    if (end == part + available) return false;
    *size = (static_cast<std::uint64_t>(end - part) + 4) & ~std::uint64_t{3};
    return *size <= available;
}

// Gives the size of the data behind the 8-byte fixed part and a rectangle around its coordinates.
// Bounds stay empty when the kind has none or there are too few entries. The bounds are worked out
// only after the size has been checked against `room`, since coordAt itself checks nothing.
bool PathSegmentData(const std::uint8_t* r, std::size_t available, std::uint64_t* dataBytes, RecordRect* bounds)
{
    *dataBytes = 0;
    *bounds = RecordRect{};
    if (available < 8) return false;
    const std::uint16_t kind = ReadU16(r + 2);
    const std::uint64_t n = ReadU32(r + 4);
    // Kind 5 has a fixed 16-bit layout, so the wide flag is ignored for it.
    const bool wide = (r[1] & kRecFlag32) != 0 && kind != 5;
    const std::uint64_t coord = wide ? 4 : 2, point = 2 * coord;
    const std::uint8_t* data = r + 8;
    const std::size_t room = available - 8;
    auto coordAt = [&](std::uint64_t byte) -> std::int32_t {
        return wide ? ReadI32(data + byte) : ReadI16(data + byte);
    };
    // Smallest rectangle around `count` points from byte `from`.
    auto around = [&](std::uint64_t from, std::uint64_t count) {
        if (count == 0) return;
        RecordRect b{coordAt(from), coordAt(from + coord), coordAt(from), coordAt(from + coord)};
        for (std::uint64_t i = 1; i < count; ++i) {
            const std::int32_t x = coordAt(from + i * point), y = coordAt(from + i * point + coord);
            b.left = std::min(b.left, x), b.right = std::max(b.right, x);
            b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
        }
        *bounds = b;
    };
    switch (kind) {
    case 5: {   // span lists: i16 m, i16 top, i16 bottom, m u16 x coordinates, one further u16
        std::uint64_t at = 0;
        bool any = false;
        RecordRect u{};
        // Each entry takes at least 8 bytes, so an oversized n ends at the room check instead of
        // looping on.
        for (std::uint64_t i = 0; i < n; ++i) {
            if (room < at + 6) return false;
            const std::int32_t m = ReadI16(data + at);
            if (m < 0) return false;
            // Three 16-bit fields, m coordinates and the further one: m = 2 gives 12 bytes.
            const std::uint64_t entry = 2 * static_cast<std::uint64_t>(m) + 8;
            if (room < at + entry) return false;
            const std::int32_t top = ReadI16(data + at + 2), bottom = ReadI16(data + at + 4);
            for (std::int32_t k = 0; k < m; ++k) {
                const std::int32_t x = ReadU16(data + at + 6 + 2 * k);
                // The first coordinate seeds the rectangle, so the zeros of `u` never widen it; an
                // entry with m = 0 adds nothing to the bounds.
                if (!any) u = {x, top, x, bottom}, any = true;
                u.left = std::min(u.left, x), u.right = std::max(u.right, x);
                u.top = std::min(u.top, top), u.bottom = std::max(u.bottom, bottom);
            }
            at += entry;
        }
        *dataBytes = at;
        if (any) *bounds = u;
        return true;
    }
    case 0x4014:
    case 0x4016: {   // n u32 point counts, then all their points
        // The count table must fit before it is summed. With n = 2, counts 3 and 4 and narrow
        // points, the data is 8 + 7 * 4 = 36 bytes.
        if (room < 4 * n) return false;
        std::uint64_t points = 0;
        for (std::uint64_t i = 0; i < n; ++i) points += ReadU32(data + 4 * i);
        *dataBytes = 4 * n + points * point;
        if (*dataBytes > room) return false;
        around(4 * n, points);
        return true;
    }
    default:
        break;
    }
    *dataBytes = n * point;
    if (*dataBytes > room) return false;
    switch (kind) {
    case 1: case 18: case 20: case 22:
        around(0, n);
        break;
    case 3: case 6: case 7: case 23: case 39: case 72:
        // The first two points are taken as the corners in stored order, without sorting, so left
        // may exceed right.
        if (n >= 2) *bounds = {coordAt(0), coordAt(coord), coordAt(point), coordAt(point + coord)};
        break;
    case 4:   // entry 0 is (x, y), the later entries pairs of x coordinates on row y
        if (n >= 2) {
            // The x of entry 0 is left out of the bounds. Entries (10, 5), (20, 30), (15, 40) give
            // left 15, top 5, right 40, bottom 6. The 64-bit step for y + 1 avoids signed overflow
            // at the largest coordinate.
            const std::int32_t y = coordAt(coord);
            std::int32_t lo = coordAt(point), hi = lo;
            for (std::uint64_t i = 1; i < n; ++i)
                for (int c = 0; c < 2; ++c) {
                    const std::int32_t x = coordAt(i * point + c * coord);
                    lo = std::min(lo, x), hi = std::max(hi, x);
                }
            *bounds = {lo, y, hi, static_cast<std::int32_t>(static_cast<std::int64_t>(y) + 1)};
        }
        break;
    case 256:
        // Only the first point counts, as a rectangle one unit wide and high; further points add
        // to the size but not to the bounds.
        if (n >= 1) {
            const std::int32_t x = coordAt(0), y = coordAt(coord);
            *bounds = {x, y, static_cast<std::int32_t>(static_cast<std::int64_t>(x) + 1),
                       static_cast<std::int32_t>(static_cast<std::int64_t>(y) + 1)};
        }
        break;
    default:   // other kinds: n points, empty bounds
        break;
    }
    return true;
}

// Accepts a null pointer or an empty buffer as truncated. A code without a case is reported as
// unknown with length 0, so a caller cannot skip such a record by its length.
RecordMeasure MeasureRecord(const std::uint8_t* r, std::size_t available)
{
    if (r == nullptr || available < 1) return kTruncated;
    const std::uint8_t code = r[0];
    auto need = [&](std::size_t bytes) { return available >= bytes; };
    switch (code) {
    case kRecLongMarker1:
    case kRecLongMarker2:
        if (!need(1246)) return kTruncated;
        // Two 16-bit lengths, at offsets 2 and 1244, extend the fixed 1244 bytes: 10 and 5 give
        // 1259, rounded up to 1260.
        return Result(RoundUp4(1244 + std::uint64_t{ReadU16(r + 2)} + ReadU16(r + 1244)), available);
    case kRecPageBegin: case kRecPageEnd: case kRecMarker1: case kRecMarker2:
    case kRecPathEnd: case kRecClipAreaReset: case kRecColor: case kRecMix:
        return Result(4, available);
    case kRecCompound16:
    case kRecCompound32:
        return MeasureCompound(r, available, code == kRecCompound32);
    case kRecCachedObject16:
    case kRecCachedObject32:
        return MeasureCachedObject(r, available, code == kRecCachedObject32);
    case kRecPathBegin:
    case kRecClipArea:
        if (!need(2)) return kTruncated;
        // Bit 0 says that a rectangle follows, so the record has 4, 12 or 20 bytes; the wide flag
        // matters only together with that bit.
        return Result(4 + ((r[1] & 1) ? ((r[1] & kRecFlag32) ? 16 : 8) : 0), available);
    case kRecPathSegment: {
        std::uint64_t data = 0;
        RecordRect bounds;
        if (!need(8)) return kTruncated;
        if (!PathSegmentData(r, available, &data, &bounds)) return kTruncated;
        return Result(8 + data, available);
    }
    case kRecImage16:
    case kRecImage32:
        return MeasureImage(r, available, code == kRecImage32);
    case kRecPen: {
        if (!need(16)) return kTruncated;
        // Only the value 7 in the low four bits brings a count and its 4-byte items; three items
        // give 20 + 12 = 32 bytes.
        if ((r[2] & 0x0F) != 7) return Result(16, available);
        if (!need(20)) return kTruncated;
        const std::int32_t n = ReadI32(r + 16);
        if (n < 0) return kMalformed;
        return Result(20 + 4 * static_cast<std::uint64_t>(n), available);
    }
    case kRecBrush:
        if (!need(12)) return kTruncated;
        // Only value 3 carries a byte count at offset 12 with that much data behind it, added
        // without rounding.
        if (r[2] != 3) return Result(12, available);
        if (!need(16)) return kTruncated;
        return Result(16 + std::uint64_t{ReadU32(r + 12)}, available);
    default:
        return {MeasureStatus::Unknown, 0};
    }
}

namespace {

constexpr std::array<std::uint32_t, 256> BuildRopTable()
{
    std::array<std::uint32_t, 256> t{};
    constexpr std::uint8_t copy[] = {0x00, 0x0F, 0x33, 0xAA, 0xCC, 0xF0, 0xFF};
    constexpr std::uint8_t exclusive[] = {0x5A, 0x66};
    constexpr std::uint8_t maskCopy[] = {0xB8, 0xE2};
    constexpr std::uint8_t blend[] = {0x0A, 0x22, 0x88, 0x99, 0xA0, 0xA5, 0xA8, 0xAB, 0xAF, 0xBB,
                                      0xC0, 0xEA, 0xEC, 0xEE, 0xEF, 0xFA, 0xFB, 0xFC, 0xFE};
    for (unsigned c = 0; c < 256; ++c) {
        // Result bit index = 4 * pattern + 2 * source + destination.
        std::uint32_t v = 0;
        // An input matters when flipping it changes some result bit, so each test compares the
        // results with the input at 1 against those with it at 0. For 0xCC only the source test
        // differs: both nibbles are 1100, but bit pairs within a nibble are not alike.
        if (((c >> 4) & 0x0F) != (c & 0x0F)) v |= kRopUsesPattern;
        if (((c >> 2) & 0x33) != (c & 0x33)) v |= kRopUsesSource;
        if (((c >> 1) & 0x55) != (c & 0x55)) v |= kRopUsesDest;
        t[c] = v | kRopClassOther;
    }
    // The mask keeps the three use bits computed above and replaces the class, so the use flags
    // must stay within the low three bits. The lists share no code, hence their order does not
    // matter.
    for (std::uint8_t c : copy) t[c] = (t[c] & 7) | kRopClassCopy;
    for (std::uint8_t c : exclusive) t[c] = (t[c] & 7) | kRopClassXor;
    for (std::uint8_t c : maskCopy) t[c] = (t[c] & 7) | kRopClassMaskCopy;
    for (std::uint8_t c : blend) t[c] = (t[c] & 7) | kRopClassBlend;
    return t;
}
constexpr std::array<std::uint32_t, 256> kRopTable = BuildRopTable();

}  // namespace

std::uint32_t RopInfo(std::uint8_t code) { return kRopTable[code]; }

// Reads the field up to its zero; a zero in first place gives an empty name and still succeeds.
// Without a zero the partial name is dropped and false returned. No size is passed, so the caller
// must supply a header that covers the whole field.
bool HeaderNextSegment(const std::uint8_t* header, std::u16string* name)
{
    name->clear();
    for (std::size_t i = 0; i < kHeaderNextSegmentChars; ++i) {
        const char16_t c = static_cast<char16_t>(ReadU16(header + kHeaderNextSegment + 2 * i));
        if (c == 0) return true;
        name->push_back(c);
    }
    name->clear();
    return false;
}

}  // namespace kv::jobcontrol

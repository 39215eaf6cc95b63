// The recorded-page format that job control replays: the 748-byte page header and the drawing
// records behind it (one-byte type codes, each kind with its own length rule), the point layouts
// of path segments, and the ternary raster-operation table. Plain C++: every reader here is
// bounded by the bytes it is given, because recorded pages come from outside the module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kv::jobcontrol {

// ---- Constants ---------------------------------------------------------------------------

constexpr std::size_t kPageHeaderSize = 748;

// Page header fields (byte offsets from the start of a segment file or in-memory page).
constexpr std::size_t kHeaderNextSegment = 32;      // wide characters, zero-terminated: next segment's file name
constexpr std::size_t kHeaderNextSegmentChars = 32; // room for the name, terminating zero included (offsets 32..95)
constexpr std::size_t kHeaderPrintMask = 96;        // u32: the page's print mask (preview)
constexpr std::size_t kHeaderWatermark = 100;       // 552 bytes: watermark block; i32 at 100 sets/clears run flag 0x200
constexpr std::size_t kHeaderWatermarkSize = 552;
constexpr std::size_t kHeaderStamp = 104;           // bytes 104..651: the stamp description
constexpr std::size_t kHeaderJobDataFile = 652;     // wide characters, zero-terminated: the job-data file's name
constexpr std::size_t kHeaderPageNumber = 716;      // i32
constexpr std::size_t kHeaderCorrectionSelect = 720;// i32: nonzero selects the correction word at 730
constexpr std::size_t kHeaderCorrectionWord = 724;  // u16
constexpr std::size_t kHeaderCorrectionWord2 = 730; // u16
constexpr std::size_t kHeaderDevmodeSize = 736;     // u32: DEVMODE length in the job-data file
constexpr std::size_t kHeaderFeedShift = 740;       // i32: the page's feed shift in device pixels

// Record type codes (byte 0 of a record).
enum RecordType : std::uint8_t {
    kRecLongMarker1 = 0x11,      // (1244 + A + B) rounded up to 4
    kRecLongMarker2 = 0x12,
    kRecPageBegin = 0x13,        // 4
    kRecPageEnd = 0x14,          // 4, the last 4 bytes of the stream
    kRecMarker1 = 0x15,          // 4
    kRecMarker2 = 0x16,
    kRecCompound16 = 0x21,       // 16 + parts
    kRecCompound32 = 0x22,       // 28 + parts
    kRecCachedObject16 = 0x23,   // 8 + inline object
    kRecCachedObject32 = 0x24,   // 16 + inline object
    kRecPathBegin = 0x31,        // 4 (+ 8 or 16 bounds)
    kRecPathSegment = 0x32,      // 8 + point data
    kRecPathEnd = 0x33,          // 4
    kRecImage16 = 0x41,          // 12 + parts
    kRecImage32 = 0x42,          // 20 + parts
    kRecClipArea = 0x51,         // 4 (+ 8 or 16 rectangle)
    kRecClipAreaReset = 0x52,    // 4
    kRecPen = 0x61,              // 16 (+ 4 + 4n dash list)
    kRecBrush = 0x62,            // 12 (+ 4 + L pattern image)
    kRecColor = 0x63,            // 4
    kRecMix = 0x64,              // 4
};

// Page-end record (0x14): byte 1 page flags, byte 2 size hint, byte 3 weight.
constexpr std::uint8_t kPageEndBlankAsk = 0x02;     // blank when set and 0x04 clear
constexpr std::uint8_t kPageEndNotBlank = 0x04;

// Flag bits of byte 1 shared by several kinds.
constexpr std::uint8_t kRecFlag32 = 0x80;           // path-begin, path-segment, clip-area: 32-bit coordinates
constexpr std::uint8_t kRecFlagTranslated = 0x80;   // pen, brush, image: colours already translated

// Image block (also the pattern of brush records and the content of temporary image files).
constexpr std::size_t kImageBlockHeader = 28;       // format, coding, width, height, stride, table, data, identity

// Classes of the ternary raster operations (bits 16-20 of RopInfo).
constexpr std::uint32_t kRopClassCopy = 0x010000;
constexpr std::uint32_t kRopClassXor = 0x020000;
constexpr std::uint32_t kRopClassMaskCopy = 0x040000;
constexpr std::uint32_t kRopClassBlend = 0x080000;
constexpr std::uint32_t kRopClassOther = 0x100000;
constexpr std::uint32_t kRopUsesPattern = 0x1, kRopUsesSource = 0x2, kRopUsesDest = 0x4;

// ---- Types -------------------------------------------------------------------------------

// A rectangle in device pixels, right and bottom exclusive.
struct JcPoint {
    std::int32_t x = 0, y = 0;
    bool operator==(const JcPoint& o) const { return x == o.x && y == o.y; }
};

struct RecordRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool Empty() const { return right <= left || bottom <= top; }
    bool operator==(const RecordRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

enum class MeasureStatus {
    Ok,          // the record's length is known and the record lies within the bytes given
    Unknown,     // not a type code of the format: the page's parsing ends with failure
    Truncated,   // the record (or a length field it needs) reaches past the bytes given
    Malformed,   // a length field that no record can have (negative counts, sizes past 4 GiB)
};

struct RecordMeasure {
    MeasureStatus status = MeasureStatus::Unknown;
    std::uint32_t length = 0;   // bytes of the record, when status is Ok
};

// ---- Functions ---------------------------------------------------------------------------

// Little-endian readers; the caller checks the bounds.
inline std::uint16_t ReadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
inline std::int16_t ReadI16(const std::uint8_t* p) { return static_cast<std::int16_t>(ReadU16(p)); }
inline std::uint32_t ReadU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::int32_t ReadI32(const std::uint8_t* p) { return static_cast<std::int32_t>(ReadU32(p)); }
inline void WriteU32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// True for a type code of the format.
bool IsRecordType(std::uint8_t code);

// The length of the record at `record` by its kind's rule, reading only the `available` bytes
// (the bytes up to the end of the record's segment: a record never crosses segments).
RecordMeasure MeasureRecord(const std::uint8_t* record, std::size_t available);

// Bytes an image part occupies after its u32 part length L: 0 for none, L for an image block,
// and for L = 1 (a file reference) the zero-terminated path padded to a multiple of 4 bytes.
// Returns false when the part reaches past `available` (or the path has no terminator there).
bool ImagePartSize(std::uint32_t partLength, const std::uint8_t* part, std::size_t available, std::uint64_t* size);

// Point data of a path-segment record: its byte length, and the bounds the module uses by kind
// (Part of the format: all points, first two points, span rows, span lists, one point). False
// when the data reaches past `available` or a count is malformed.
bool PathSegmentData(const std::uint8_t* record, std::size_t available, std::uint64_t* dataBytes, RecordRect* bounds);

// Operand bits (bit 0 pattern, bit 1 source, bit 2 destination) and class bit of a ternary
// raster operation code.
std::uint32_t RopInfo(std::uint8_t code);

// The next segment's name in a page header (wide characters at offset 32, at most 31 and a zero
// within offsets 32..95); empty for the last segment. False when no terminator lies there.
bool HeaderNextSegment(const std::uint8_t* header, std::u16string* name);

}  // namespace kv::jobcontrol

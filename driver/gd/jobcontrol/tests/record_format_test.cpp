// The recorded-page format: record lengths by kind, bounded measuring, path-segment bounds, the
// raster-operation table and the header's next-segment name.
#include "driver/gd/jobcontrol/RecordFormat.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

namespace kv::jobcontrol {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Stores v low byte first at offset at, and grows the buffer with zeros when it ends too early. It
// never shrinks the buffer, so passing b.size() as the offset appends.
void Put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = static_cast<std::uint8_t>(v), b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    if (b.size() < at + 4) b.resize(at + 4);
    WriteU32(b.data() + at, v);
}
// The bytes after head are zero, so a field that a case does not set reads as 0. The size wins
// over the head: a smaller one would cut it off.
Bytes Record(std::initializer_list<std::uint8_t> head, std::size_t size)
{
    Bytes b(head);
    b.resize(size);
    return b;
}

// The record buffer may hold more bytes than length, as the 1300-byte long marker does, but never
// fewer. The measurer has to find the end from the record's own fields, not from the buffer.
struct LengthCase {
    const char* what;
    Bytes record;
    std::uint32_t length;
};

std::vector<LengthCase> LengthCases()
{
    std::vector<LengthCase> cases;
    cases.push_back({"page begin", Record({0x13}, 4), 4});
    cases.push_back({"page end", Record({0x14, 0x02}, 4), 4});
    cases.push_back({"colour", Record({0x63, 1, 2, 3}, 4), 4});
    {
        Bytes b = Record({0x11}, 1300);
        // The two part sizes sit at offsets 2 and 1244. 1244 + 5 + 10 = 1259 rounds up to 1260,
        // and the 40 bytes behind it must not be counted.
        Put16(b, 2, 5), Put16(b, 1244, 10);
        cases.push_back({"long marker (1244 + 5 + 10) up to 4", b, 1260});
    }
    cases.push_back({"path begin without bounds", Record({0x31, 0x00}, 4), 4});
    cases.push_back({"path begin, 16-bit bounds", Record({0x31, 0x01}, 12), 12});
    cases.push_back({"path begin, 32-bit bounds", Record({0x31, 0x81}, 20), 20});
    cases.push_back({"clip area, 32-bit rectangle", Record({0x51, 0x81}, 20), 20});
    cases.push_back({"clip area without rectangle", Record({0x51, 0x00}, 4), 4});
    {
        Bytes b = Record({0x23}, 20);
        // The size at offset 2 covers only the data: 8 + 12 = 20.
        Put16(b, 2, 12);
        cases.push_back({"cached object R = 12, 16-bit", b, 20});
    }
    {
        Bytes b = Record({0x24}, 16);
        // A negative value here must not enter the length, which stays at 16 bytes.
        Put32(b, 4, static_cast<std::uint32_t>(-7));
        cases.push_back({"cached object reference, 32-bit", b, 16});
    }
    {
        Bytes b = Record({0x62, 0, 3}, 56);
        // The pattern size at offset 12 ends the fixed part: 12 + 4 + 40 = 56. Kind 0 below has no
        // such field and stops at 12.
        Put32(b, 12, 40);
        cases.push_back({"brush kind 3 with a 40-byte pattern", b, 56});
    }
    cases.push_back({"brush kind 0", Record({0x62, 0, 0}, 12), 12});
    {
        Bytes b = Record({0x61, 0, 7}, 32);
        // The dash count is at offset 16 and each dash takes 4 bytes: 16 + 4 + 3 * 4 = 32. Style 0
        // has no count, so its record ends at 16.
        Put32(b, 16, 3);
        cases.push_back({"pen style 7, three dashes", b, 32});
    }
    cases.push_back({"pen style 0", Record({0x61, 0, 0}, 16), 16});
    {
        // Compound 16-bit with A (L = 5), B and C (n = 2 bytes: (2 + 15) & ~3 = 16).
        Bytes b = Record({0x21, 0x07}, 16);
        // Part A is its 4-byte size plus 5 unpadded bytes, so with the 12 bytes of B the count of
        // part C lands at the odd offset 37. Fields have to be readable at any alignment. The
        // total is 16 + 9 + 12 + 16 = 53.
        Put32(b, 16, 5);
        b.resize(16 + 4 + 5 + 12);
        Put32(b, b.size(), 2);
        b.resize(16 + 4 + 5 + 12 + 16);
        cases.push_back({"compound 16-bit, parts A B C", b, 16 + 9 + 12 + 16});
    }
    {
        Bytes b = Record({0x22, 0x04}, 28);
        // The sign of the count selects its unit. The positive 2 in the case above is a number of
        // bytes, while -3 means three entries of 12 bytes, giving 28 + 12 + 36 = 76.
        Put32(b, 28, static_cast<std::uint32_t>(-3));   // three 12-byte entries
        b.resize(28 + 12 + 36);
        cases.push_back({"compound 32-bit, part C of 3 entries", b, 76});
    }
    {
        // Image 16-bit with a source part that references a 3-character path (4 bytes).
        Bytes b = Record({0x41, 0x01}, 12 + 8);
        // The value 1 at offset 20 announces a file name instead of a data block. The name and its
        // terminator fill whole groups of 4 bytes: three characters end at 24 + 4 = 28.
        Put32(b, 20, 1);
        b.insert(b.end(), {'a', 'b', 'c', 0});
        cases.push_back({"image, file reference of 3 characters", b, 28});
    }
    {
        Bytes b = Record({0x41, 0x01}, 12 + 8);
        Put32(b, 20, 1);
        // With the terminator, four characters need 5 bytes and so take 8, which moves the end to
        // 24 + 8 = 32.
        b.insert(b.end(), {'a', 'b', 'c', 'd', 0, 0, 0, 0});
        cases.push_back({"image, file reference of 4 characters", b, 32});
    }
    {
        // Image 32-bit with a 30-byte source block and a mask reference.
        Bytes b = Record({0x42, 0x03}, 20 + 16);
        // A value other than 1, here 30, is the size of a block that follows directly and is not
        // padded: 40 + 30 + 8 puts the mask's value at 78. That value is 0, so nothing follows it
        // and the record ends at 82.
        Put32(b, 36, 30);
        b.resize(40 + 30 + 8);
        Put32(b, b.size(), 0);
        cases.push_back({"image 32-bit, source block and empty mask", b, 40 + 30 + 8 + 4});
    }
    {
        Bytes b = Record({0x32, 0x80}, 8);
        // The kind is at offset 2 and the number of points at offset 4. Bit 7 of the flag byte
        // makes a point 8 bytes wide: 8 + 3 * 8 = 32.
        Put16(b, 2, 1), Put32(b, 4, 3);
        b.resize(8 + 24);
        cases.push_back({"segment kind 1, three 32-bit points", b, 32});
    }
    {
        // Kind 5 is 16-bit even with bit 7: one entry of m = 2 (2 * 2 + 8 = 12 bytes).
        Bytes b = Record({0x32, 0x80}, 8);
        Put16(b, 2, 5), Put32(b, 4, 1);
        Put16(b, 8, 2), Put16(b, 10, 4), Put16(b, 12, 9), Put16(b, 14, 30), Put16(b, 16, 50), Put16(b, 18, 0);
        cases.push_back({"segment kind 5 with bit 7 set", b, 20});
    }
    {
        Bytes b = Record({0x32, 0x00}, 8);
        // Here the number at offset 4 counts lists, not points. Two 32-bit list sizes follow, and
        // their sum gives the points: 8 + 2 * 4 + (1 + 2) * 4 = 28.
        Put16(b, 2, 0x4014), Put32(b, 4, 2);
        Put32(b, 8, 1), Put32(b, 12, 2);
        b.resize(16 + 3 * 4);
        cases.push_back({"segment kind 0x4014, counts 1 and 2", b, 28});
    }
    return cases;
}

TEST(RecordFormat, LengthsByKind)
{
    for (const LengthCase& c : LengthCases()) {
        const RecordMeasure m = MeasureRecord(c.record.data(), c.record.size());
        EXPECT_EQ(MeasureStatus::Ok, m.status) << c.what;
        EXPECT_EQ(c.length, m.length) << c.what;
        // Any fewer bytes than the record's own: truncated, never read past them.
        for (std::size_t cut = 1; cut < m.length; ++cut) {
            // The copy holds exactly cut bytes, so a read beyond them leaves the allocation and a
            // memory checker can report it.
            const Bytes head(c.record.begin(), c.record.begin() + static_cast<std::ptrdiff_t>(cut));
            EXPECT_EQ(MeasureStatus::Truncated, MeasureRecord(head.data(), head.size()).status) << c.what << " cut at " << cut;
        }
    }
}

TEST(RecordFormat, UnknownAndMalformedRecords)
{
    // These codes lie between and outside the known groups. 64 bytes are plenty for a short
    // record, so a shortage of data cannot be the reason for the refusal.
    for (std::uint8_t code : {0x00, 0x10, 0x17, 0x25, 0x34, 0x43, 0x53, 0x65, 0xFF}) {
        const Bytes b = Record({code}, 64);
        EXPECT_EQ(MeasureStatus::Unknown, MeasureRecord(b.data(), b.size()).status) << int(code);
        EXPECT_FALSE(IsRecordType(code));
    }
    Bytes pen = Record({0x61, 0, 7}, 20);
    // In 32-bit arithmetic 4 * 0x80000000 wraps to 0, and the record would pass as a complete one
    // of 20 bytes.
    Put32(pen, 16, 0x80000000u);
    EXPECT_EQ(MeasureStatus::Malformed, MeasureRecord(pen.data(), pen.size()).status) << "negative dash count";
    Bytes brush = Record({0x62, 0, 3}, 16);
    // 16 + 0xFFFFFFFF wraps to 15 in 32 bits, which would fit the 16 bytes given. Either failing
    // status is accepted here.
    Put32(brush, 12, 0xFFFFFFFFu);
    EXPECT_NE(MeasureStatus::Ok, MeasureRecord(brush.data(), brush.size()).status) << "pattern past 4 GiB";
    Bytes ref = Record({0x41, 0x01}, 20);
    Put32(ref, 20, 1);
    // The search for the terminator has to stop at the size passed in, 26 bytes.
    ref.insert(ref.end(), {'a', 'b'});   // no terminator inside the bytes given
    EXPECT_EQ(MeasureStatus::Truncated, MeasureRecord(ref.data(), ref.size()).status);
}

TEST(RecordFormat, PathSegmentBoundsByKind)
{
    // Kinds 1 and 18 take the smallest and largest coordinates of all points, without adding 1.
    // Kinds 3 and 72 take the first two points as the rectangle, so 99, 99 changes nothing. Kind 4
    // covers row 50 up to 51, with x from 30, 10, 70, 40 and not from the leading 0. Kind 256
    // gives its point an extent of one. Kind 9 succeeds with an empty rectangle.
    struct Case {
        std::uint16_t kind;
        bool wide;
        std::vector<std::int32_t> coords;
        RecordRect bounds;
    } cases[] = {
        {1, false, {10, 20, 5, 40, 30, 25}, {5, 20, 30, 40}},
        {18, true, {-100000, 7, 200000, -9}, {-100000, -9, 200000, 7}},
        {3, false, {1, 2, 3, 4, 99, 99}, {1, 2, 3, 4}},
        {72, true, {11, 12, 13, 14}, {11, 12, 13, 14}},
        {4, false, {0, 50, 30, 10, 70, 40}, {10, 50, 70, 51}},
        {256, false, {8, 9}, {8, 9, 9, 10}},
        {9, false, {1, 2, 3, 4}, {}},
    };
    for (const Case& c : cases) {
        Bytes b = Record({0x32, static_cast<std::uint8_t>(c.wide ? 0x80 : 0)}, 8);
        // The count is in points, so it is half the number of coordinates.
        Put16(b, 2, c.kind), Put32(b, 4, static_cast<std::uint32_t>(c.coords.size() / 2));
        for (std::int32_t v : c.coords) {
            if (c.wide) Put32(b, b.size(), static_cast<std::uint32_t>(v));
            else Put16(b, b.size(), static_cast<std::uint32_t>(v));
        }
        std::uint64_t bytes = 0;
        RecordRect r;
        ASSERT_TRUE(PathSegmentData(b.data(), b.size(), &bytes, &r)) << c.kind;
        // The byte count leaves out the 8 bytes of kind, flags and count in front of the points.
        EXPECT_EQ(b.size() - 8, bytes) << c.kind;
        EXPECT_TRUE(c.bounds == r) << "kind " << c.kind << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom;
    }
}

TEST(RecordFormat, RasterOperationTable)
{
    // A code is the truth table of pattern, source and destination, with the bit index 4P + 2S +
    // D. In 0xCC the bits 2, 3, 6 and 7 are set, exactly those with S = 1, so only the source is
    // an operand.
    struct Case {
        std::uint8_t code;
        std::uint32_t info;
    } cases[] = {
        {0x00, kRopClassCopy},                                                  // black: no operand
        {0xCC, kRopClassCopy | kRopUsesSource},                                 // source copy
        {0xF0, kRopClassCopy | kRopUsesPattern},                                // pattern copy
        {0xAA, kRopClassCopy | kRopUsesDest},                                   // destination
        {0x5A, kRopClassXor | kRopUsesPattern | kRopUsesDest},                  // pattern xor destination
        {0x66, kRopClassXor | kRopUsesSource | kRopUsesDest},                   // source xor destination
        {0xB8, kRopClassMaskCopy | kRopUsesPattern | kRopUsesSource | kRopUsesDest},
        {0x88, kRopClassBlend | kRopUsesSource | kRopUsesDest},                 // source and destination
        {0x8A, kRopClassOther | kRopUsesPattern | kRopUsesSource | kRopUsesDest},
        {0x55, kRopClassOther | kRopUsesDest},                                  // invert destination
    };
    for (const Case& c : cases) EXPECT_EQ(c.info, RopInfo(c.code)) << std::hex << int(c.code);
    // The class is one of the bits 16 to 20 of the info word. The expected totals 7 + 2 + 2 + 19 +
    // 226 make 256, one class for each code, so a code moved to another class shows up here even
    // if the table above does not list it.
    int classes[5] = {};
    for (int c = 0; c < 256; ++c)
        for (int k = 0; k < 5; ++k) classes[k] += (RopInfo(static_cast<std::uint8_t>(c)) >> (16 + k)) & 1;
    EXPECT_EQ(7, classes[0]);
    EXPECT_EQ(2, classes[1]);
    EXPECT_EQ(2, classes[2]);
    EXPECT_EQ(19, classes[3]);
    EXPECT_EQ(256 - 30, classes[4]);
}

TEST(RecordFormat, HeaderNextSegmentName)
{
    Bytes header(kPageHeaderSize);
    std::u16string name;
    EXPECT_TRUE(HeaderNextSegment(header.data(), &name));
    EXPECT_TRUE(name.empty()) << "an empty name: the last segment";
    const std::u16string next = u"page0001.002";
    // No terminator is written; the zeros of the fresh header end the name.
    for (std::size_t i = 0; i < next.size(); ++i) Put16(header, kHeaderNextSegment + 2 * i, next[i]);
    EXPECT_TRUE(HeaderNextSegment(header.data(), &name));
    EXPECT_EQ(next, name);
    // Filling every unit of the field leaves no room for a terminator. The call must then fail
    // instead of reading on into the bytes behind the field.
    for (std::size_t i = 0; i < kHeaderNextSegmentChars; ++i) Put16(header, kHeaderNextSegment + 2 * i, u'x');
    EXPECT_FALSE(HeaderNextSegment(header.data(), &name)) << "no terminator before the print mask";
}

}  // namespace
}  // namespace kv::jobcontrol

/*
 * Turns the stamp settings stored in a page header into a ready image record. The settings are
 * decoded from fixed offsets first; JcStampRecord then checks a bitmap, has JcPlaceStamp work out
 * its rectangle on the page, and copies table and pixels behind a new image header. The suppressed
 * field is only carried along: neither placing nor building looks at it. No state is kept between
 * calls.
 */
#include "driver/gd/jobcontrol/Stamps.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "driver/gd/jobcontrol/ImageData.h"
#include "driver/gd/jobcontrol/RecordFormat.h"

namespace kv::jobcontrol {

namespace {

// Writes the low byte first, one byte at a time, so p needs no alignment.
void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace

// The last field read ends 548 bytes past kHeaderStamp, so h must be readable that far.
JcStampDescription JcReadStampDescription(const std::uint8_t* h)
{
    const std::uint8_t* d = h + kHeaderStamp;
    JcStampDescription s;
    s.suppressed = ReadU16(d + 2);
    s.flags = ReadU16(d + 4);
    // Offset 8 holds either a resource number or a path; this flag alone decides which, and the
    // other member keeps its default.
    if (s.flags & kStampResource) {
        s.resource = ReadU16(d + 8);
    } else {
        // The path stops at a zero or after 262 units, so a field filled to its end needs no
        // terminator.
        for (std::size_t i = 8; i + 1 < 532; i += 2) {
            const char16_t c = static_cast<char16_t>(ReadU16(d + i));
            if (c == 0) break;
            s.path.push_back(c);
        }
    }
    s.colour = ReadU32(d + 532) & 0xFFFFFF;
    s.density = ReadU16(d + 536);
    s.position = ReadU16(d + 540);
    s.scale = ReadI16(d + 542);
    s.offsetX = ReadI16(d + 544);
    s.offsetY = ReadI16(d + 546);
    return s;
}

// Reads just the two fields it needs, without building the path string.
JcStampPresence JcReadStampPresence(const std::uint8_t* h)
{
    const std::uint8_t* d = h + kHeaderStamp;
    JcStampPresence p;
    p.scaled = ReadI16(d + 542) != 0;
    p.suppressed = ReadU16(d + 2) != 0;
    return p;
}

// Page 2000 x 3000, picture 400 x 300, scale 50: the ratio is min(500, 1000) = 500, s is 25000,
// and the stamp becomes 1000 x 750. Position 0 then puts it at 500, 1125. A zero width or height
// returns the default place.
JcStampPlace JcPlaceStamp(const JcStampDescription& d, std::uint32_t PW, std::uint32_t PH, std::int32_t width,
                          std::int32_t height, bool roll)
{
    JcStampPlace p;
    const std::uint64_t aw = static_cast<std::uint64_t>(std::llabs(width)), ah = static_cast<std::uint64_t>(std::llabs(height));
    if (aw == 0 || ah == 0) return p;
    // The smaller ratio keeps the whole picture on the page at scale 100. It is a whole
    // percentage, rounded down.
    const std::uint64_t ratio = std::min(std::uint64_t{PW} * 100 / aw, std::uint64_t{PH} * 100 / ah);
    const std::int64_t s = static_cast<std::int64_t>(ratio) * d.scale;
    const std::int64_t w = static_cast<std::int64_t>(aw) * s / 10000, h = static_cast<std::int64_t>(ah) * s / 10000;
    const std::int64_t pw = PW, ph = PH;
    std::int64_t x = 0, y = 0;
    switch (d.position) {
    case 0: x = (pw - w) / 2, y = (ph - h) / 2; break;
    case 2: x = pw - w; break;
    case 3: y = ph - h; break;
    case 4: x = pw - w, y = ph - h; break;
    case 5: x = (pw - w) / 2; break;
    case 6: y = (ph - h) / 2; break;
    case 7: x = pw - w, y = (ph - h) / 2; break;
    case 8: x = (pw - w) / 2, y = ph - h; break;
    default: break;   // 1 and any other code: top-left
    }
    // Offsets are percent of the page, or hundredths of a percent on a roll: 10 on a width of 2000
    // moves the stamp by 200, or by 2 on a roll.
    const std::int64_t div = roll ? 10000 : 100;
    x += std::int64_t{d.offsetX} * pw / div;
    y += std::int64_t{d.offsetY} * ph / div;
    // Half the 32-bit range, so that x + w and y + h still fit when JcStampRecord adds them.
    auto clamp = [](std::int64_t v) { return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN / 2, INT32_MAX / 2)); };
    p = {clamp(x), clamp(y), clamp(w), clamp(h)};
    return p;
}

std::optional<std::vector<std::uint8_t>> JcStampRecord(const std::uint8_t* bmp, std::size_t size, bool fromResource,
                                                       const JcStampDescription& d, std::uint32_t PW, std::uint32_t PH,
                                                       bool roll)
{
    // 14 bytes of file header and the smallest info header, 12 bytes, must be there before any
    // field is read.
    if (bmp == nullptr || size < 14 + 12) return std::nullopt;
    const std::uint32_t pixelOffset = ReadU32(bmp + 10);
    const std::uint8_t* info = bmp + 14;
    const std::uint32_t headerSize = ReadU32(info);
    const bool core = headerSize == 12;
    if (!core && (headerSize < 40 || 14 + std::uint64_t{headerSize} > size)) return std::nullopt;
    std::int32_t width, height;
    std::uint16_t bits;
    std::uint32_t compression = 0, used = 0, imageSize = 0;
    if (core) {
        width = ReadU16(info + 4);
        height = ReadI16(info + 6);
        bits = ReadU16(info + 10);
    } else {
        width = ReadI32(info + 4);
        height = ReadI32(info + 8);
        bits = ReadU16(info + 14);
        compression = ReadU32(info + 16);
        imageSize = ReadU32(info + 20);
        used = ReadU32(info + 32);
    }
    std::uint16_t format;
    switch (bits) {
    case 1: format = 0; break;
    case 4: format = 1; break;
    case 8: format = 2; break;
    case 16: format = 4; break;
    case 24: format = 5; break;
    case 32: format = 7; break;
    default: return std::nullopt;
    }
    // INT32_MIN is refused because its row count would not fit the signed field in the record.
    if (width <= 0 || height == 0 || height == INT32_MIN) return std::nullopt;
    // The colour table in the record's 4-byte form, and where it lies in the picture.
    std::uint64_t c = 0;
    // c is the table size in the record, at 4 bytes an entry: 8 bits with no count given makes
    // 1024.
    if (bits <= 8) c = (!core && used != 0) ? std::uint64_t{used} * 4 : (std::uint64_t{1} << bits) * 4;
    else if (compression == 3) c = 12;
    if (bits <= 8 && c > 256 * 4) return std::nullopt;   // more colours than the depth holds
    // The 12-byte header's table has 3-byte entries, so those 1024 bytes take up 768 in the
    // picture.
    const std::uint64_t tableAt = 14 + std::uint64_t{headerSize}, tableBytes = core ? c / 4 * 3 : c;
    if (tableAt + tableBytes > size) return std::nullopt;
    // The pixels.
    std::uint64_t pixelsAt, p;
    // A resource's pixels are taken to follow the table directly, with the length from the header;
    // otherwise the file header's offset is used and the pixels run to the end.
    if (fromResource) {
        pixelsAt = tableAt + tableBytes;
        p = imageSize;
    } else {
        if (pixelOffset > size) return std::nullopt;
        pixelsAt = pixelOffset;
        p = size - pixelOffset;
    }
    // Rows are padded to 4 bytes: 5 pixels of 24 bits need 15 bytes and take 16.
    const std::uint64_t stride = ((std::uint64_t{bits} * static_cast<std::uint64_t>(width) + 7) / 8 + 3) / 4 * 4;
    const std::uint64_t rows = static_cast<std::uint64_t>(std::llabs(height));
    const bool rle = compression == 1 || compression == 2;
    // Run-length coded rows have no fixed length, so the stride cannot be checked against them.
    if (!rle) {
        if (p == 0) p = stride * rows;
        if (stride * rows > p) return std::nullopt;   // the rows must lie within the pixels
    }
    if (pixelsAt + p > size || 68 + c + p > kImageMaxCopy) return std::nullopt;
    // 68 is the 40 bytes ahead of the block plus the image header; the two must stay in step with
    // kImageHeader.
    std::vector<std::uint8_t> r(68 + c + p, 0);
    r[0] = kRecImage32;
    r[1] = 0x01;
    r[2] = r[3] = 0x88;
    const JcStampPlace place = JcPlaceStamp(d, PW, PH, width, height, roll);
    // Destination edges, then the source rectangle, which is the whole picture.
    const std::int32_t v[8] = {place.x, place.y, place.x + place.w, place.y + place.h, 0, 0, width, static_cast<std::int32_t>(rows)};
    for (int i = 0; i < 8; ++i) Put32(r.data() + 4 + 4 * i, static_cast<std::uint32_t>(v[i]));
    Put32(r.data() + 36, static_cast<std::uint32_t>(c + p + kImageHeader));
    std::uint8_t* block = r.data() + 40;
    JcImageHeader h;
    h.format = format;
    h.coding = static_cast<std::uint16_t>(compression);
    h.width = static_cast<std::uint32_t>(width);
    h.height = static_cast<std::uint32_t>(height);
    h.stride = static_cast<std::uint32_t>(stride);
    h.tableSize = static_cast<std::uint32_t>(c);
    h.pixelSize = static_cast<std::uint32_t>(p);
    JcWriteImageHeader(block, h);
    std::uint8_t* table = block + kImageHeader;
    if (core) {
        // Widens each entry from 3 to 4 bytes; the fourth stays zero from the vector's fill.
        for (std::uint64_t i = 0; i < c / 4; ++i) std::memcpy(table + 4 * i, bmp + tableAt + 3 * i, 3);
    } else {
        std::memcpy(table, bmp + tableAt, static_cast<std::size_t>(c));
    }
    std::uint8_t* pixels = table + c;
    const std::uint8_t* from = bmp + pixelsAt;
    // Coded data cannot be reversed row by row, and a negative height means the top row already
    // comes first.
    if (rle || height < 0) {
        std::memcpy(pixels, from, static_cast<std::size_t>(p));
    } else {
        // Bottom-up rows are reversed: with three rows, row 0 is taken from source row 2.
        for (std::uint64_t y = 0; y < rows; ++y)
            std::memcpy(pixels + y * stride, from + (rows - 1 - y) * stride, static_cast<std::size_t>(stride));
    }
    // Top first now: the header says so by a negative height only for a top-down source.
    JcLightenBlock(block, c + p + kImageHeader, d.density, d.colour, (d.flags & 0x4) != 0 || (d.flags & 0x2) != 0);
    // Everything needed from bmp has been copied, so the picture may be released afterwards.
    return r;
}

}  // namespace kv::jobcontrol

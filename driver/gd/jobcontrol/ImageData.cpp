/*
 * Parses and writes image blocks (a 28-byte header, a colour table, then pixel rows), converts
 * 16-bit, 32-bit and palette pixels to 24 bits, classifies and lightens colours and enlarges brush
 * patterns. A CImageData settles in its constructor on one of two sources, the block in the record
 * store or a vector it owns, and a conversion swaps the first for the second. Block and
 * MutableBlock choose between them by the kImageOwned flag, so the flag, the slot and the copy
 * must change together. The free functions work on plain bytes and check the header against the
 * block size first.
 */
#include "driver/gd/jobcontrol/ImageData.h"

#include <algorithm>
#include <cstring>

#include "driver/gd/jobcontrol/RecordFormat.h"

namespace kv::jobcontrol {

namespace {

void Put16(std::uint8_t* p, std::uint16_t v)
{
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t TrailingZeros(std::uint32_t v)
{
    // Zero has no set bit to stop at, so the loop would not end. 0xF800 gives 11.
    if (v == 0) return 0;
    std::uint32_t n = 0;
    while (!(v & 1)) v >>= 1, ++n;
    return n;
}

// Scales the distance from white, so d = 100 keeps the value and d = 0 gives 255. With v = 55 and
// d = 50 the distance 200 becomes 100 and the result is 155. d must not exceed 100, or the
// unsigned difference can wrap.
std::uint8_t Lightened(std::uint8_t v, std::uint32_t d)
{
    return static_cast<std::uint8_t>(255 - (255 - v) * d / 100);
}

}  // namespace

// The fields are filled before the sizes are tested, so after false they must not be used as
// bounds. The height is passed on as stored, possibly negative.
bool JcReadImageHeader(const std::uint8_t* b, std::size_t size, JcImageHeader* h)
{
    if (b == nullptr || size < kImageHeader) return false;
    h->format = ReadU16(b);
    h->coding = ReadU16(b + 2);
    h->width = ReadU32(b + 4);
    h->height = ReadU32(b + 8);
    h->stride = ReadU32(b + 12);
    h->tableSize = ReadU32(b + 16);
    h->pixelSize = ReadU32(b + 20);
    h->identity = ReadU32(b + 24);
    // Summed in 64 bits, as two large sizes could wrap a 32-bit sum and pass. Header 28, table
    // 1024 and pixels 100 need at least 1152 bytes.
    return kImageHeader + std::uint64_t{h->tableSize} + h->pixelSize <= size;
}

void JcWriteImageHeader(std::uint8_t* b, const JcImageHeader& h)
{
    Put16(b, h.format);
    Put16(b + 2, h.coding);
    Put32(b + 4, h.width);
    Put32(b + 8, h.height);
    Put32(b + 12, h.stride);
    Put32(b + 16, h.tableSize);
    Put32(b + 20, h.pixelSize);
    Put32(b + 24, h.identity);
}

// Builds a new block of blue, green, red triples without a table and leaves the input alone.
// Format 4 has two bytes a pixel, format 7 four.
std::optional<std::vector<std::uint8_t>> JcConvertTo24(const std::uint8_t* b, std::size_t size)
{
    JcImageHeader h;
    if (!JcReadImageHeader(b, size, &h) || (h.format != 4 && h.format != 7)) return std::nullopt;
    // Masks and shifts of red, green and blue.
    std::uint32_t mask[3], shift[3];
    // Coding 3 keeps three 32-bit masks at the start of the table. A mask of 0x7E0 becomes shift 5
    // and mask 63: a component is shifted down first, then masked.
    if (h.coding == 3 && h.tableSize >= 12) {
        for (int i = 0; i < 3; ++i) {
            const std::uint32_t m = ReadU32(b + kImageHeader + 4 * i);
            shift[i] = TrailingZeros(m);
            mask[i] = m >> shift[i];
        }
    } else if (h.coding == 0) {
        const bool sixteen = h.format == 4;
        mask[0] = mask[1] = mask[2] = sixteen ? 31 : 255;
        shift[0] = sixteen ? 10 : 16;
        shift[1] = sixteen ? 5 : 8;
        shift[2] = 0;
    } else {
        return std::nullopt;
    }
    const std::uint64_t rows = JcImageRows(h.height), inRow = h.stride;
    // The pixel data must hold every row; rows of no bytes hold no picture.
    if (inRow == 0 || inRow * rows > h.pixelSize) return std::nullopt;
    // Pixels per row times three, rounded up to a multiple of 4: a 16-bit row of 12 bytes holds 6
    // pixels, needs 18 bytes and gets 20.
    const std::uint64_t outRow = h.format == 4 ? ((inRow / 2) * 3 + 3) / 4 * 4 : ((inRow / 4) * 3 + 3) / 4 * 4;
    if (outRow * rows > kImageMaxCopy) return std::nullopt;
    std::vector<std::uint8_t> out(kImageHeader + outRow * rows, 0);
    const std::uint8_t* in = b + kImageHeader + h.tableSize;
    auto component = [&](std::uint32_t pixel, int i) -> std::uint8_t {
        if (mask[i] == 0) return 0;
        // Stretches the component to 0..255: with mask 31, the value 31 gives 255 and 16 gives
        // 131.
        return static_cast<std::uint8_t>(((pixel >> shift[i]) & mask[i]) * 255 / mask[i]);
    };
    for (std::uint64_t y = 0; y < rows; ++y) {
        const std::uint8_t* src = in + y * inRow;
        std::uint8_t* dst = out.data() + kImageHeader + y * outRow;
        const std::uint64_t bytes = h.format == 4 ? 2 : 4;
        // 16-bit rows stop at the width, so their padding stays zero, while 32-bit rows are
        // converted over the whole stride. The other two tests keep reads inside the source row
        // and writes inside the output row.
        for (std::uint64_t x = 0; (x + 1) * bytes <= inRow && (h.format == 7 || x < h.width) && (x + 1) * 3 <= outRow; ++x) {
            const std::uint32_t pixel = bytes == 2 ? ReadU16(src + 2 * x) : ReadU32(src + 4 * x);
            dst[3 * x] = component(pixel, 2);
            dst[3 * x + 1] = component(pixel, 1);
            dst[3 * x + 2] = component(pixel, 0);
        }
    }
    JcImageHeader o = h;
    o.format = 5;
    o.coding = 0;
    o.tableSize = 0;
    o.stride = static_cast<std::uint32_t>(outRow);
    o.pixelSize = static_cast<std::uint32_t>(outRow * rows);
    JcWriteImageHeader(out.data(), o);
    return out;
}

// Replaces an 8-bit index with the first three bytes of its table entry. Rows are expanded over
// the full stride, padding included, so the width has to be set anew.
std::optional<std::vector<std::uint8_t>> JcExpandPalette(const std::uint8_t* b, std::size_t size)
{
    JcImageHeader h;
    if (!JcReadImageHeader(b, size, &h) || h.format != 2 || h.coding != 0) return std::nullopt;
    const std::uint64_t rows = JcImageRows(h.height), inRow = h.stride;
    if (inRow == 0 || inRow * rows > h.pixelSize) return std::nullopt;
    const std::uint64_t outRow = (inRow * 3 + 3) / 4 * 4;
    if (outRow * rows > kImageMaxCopy) return std::nullopt;
    std::vector<std::uint8_t> out(kImageHeader + outRow * rows, 0);
    const std::uint8_t* table = b + kImageHeader;
    const std::uint32_t entries = h.tableSize / 4;
    const std::uint8_t* in = table + h.tableSize;
    for (std::uint64_t y = 0; y < rows; ++y)
        for (std::uint64_t x = 0; x < inRow; ++x) {
            std::uint32_t index = in[y * inRow + x];
            if (index >= entries) index = 0;   // past the table: entry 0 (none: black)
            std::uint8_t* dst = out.data() + kImageHeader + y * outRow + 3 * x;
            if (entries > 0) std::memcpy(dst, table + 4 * index, 3);
        }
    JcImageHeader o = h;
    o.format = 5;
    o.coding = 0;
    o.tableSize = 0;
    o.stride = static_cast<std::uint32_t>(outRow);
    o.pixelSize = static_cast<std::uint32_t>(outRow * rows);
    // The width now counts the triples that fit the output row: a stride of 10 gives 32 bytes and
    // a width of 10, even if the source header named fewer.
    o.width = static_cast<std::uint32_t>(outRow / 3);
    JcWriteImageHeader(out.data(), o);
    return out;
}

// A failure shows as an object without an image: the early returns leave neither a slot nor the
// owned flag behind, so Block gives null.
CImageData::CImageData(CRecordStore** slot, std::uint64_t offset, std::uint32_t length, bool deleteFile,
                       std::uint32_t options, JcImageFiles* files)
{
    if (slot == nullptr || *slot == nullptr || length == 0) return;
    std::size_t available = 0;
    const std::uint8_t* part = (*slot)->RecordAt(offset, &available);
    if (part == nullptr) return;
    if (length == 1) {
        // A file reference: the zero-terminated path within the part's bytes.
        const std::uint8_t* end = static_cast<const std::uint8_t*>(std::memchr(part, 0, available));
        if (end == nullptr || files == nullptr) return;
        m_filePath.assign(reinterpret_cast<const char*>(part), static_cast<std::size_t>(end - part));
        std::optional<std::vector<std::uint8_t>> file = files->Read(m_filePath);
        JcImageHeader h;
        if (!file || file->size() > kImageMaxCopy || !JcReadImageHeader(file->data(), file->size(), &h)) return;
        m_copy = std::move(*file);
        m_flags |= kImageOwned;
        m_size = static_cast<std::uint32_t>(m_copy.size());
        // Deleted after the header has passed and the bytes are in m_copy, so a file that could
        // not be used stays on disk.
        if (deleteFile) files->Delete(m_filePath);
    } else {
        JcImageHeader h;
        const std::size_t size = std::min<std::size_t>(available, length);
        if (!JcReadImageHeader(part, size, &h)) return;
        // The slot and offset are kept, not the pointer, because Block looks the record up again
        // on every call.
        m_slot = slot;
        m_offset = offset;
        m_size = static_cast<std::uint32_t>(size);
        if ((options & kExpandPalette) && h.format == 2 && h.coding == 0) {
            std::optional<std::vector<std::uint8_t>> expanded = JcExpandPalette(part, size);
            // Cleared before the result is tested, so a palette picture that fails to expand
            // leaves no image.
            m_slot = nullptr;
            if (!expanded) return;
            m_copy = std::move(*expanded);
            m_flags |= kImageOwned | kImageExpanded;
            m_size = static_cast<std::uint32_t>(m_copy.size());
            return;
        }
    }
    Convert();
}

void CImageData::Convert()
{
    std::size_t size = 0;
    const std::uint8_t* b = Block(&size);
    JcImageHeader h;
    if (b == nullptr || !JcReadImageHeader(b, size, &h) || (h.format != 4 && h.format != 7)) return;
    // Converted into an owned copy: the recorded page stays as it was. Codings without masks are
    // handed on as they are; a picture whose rows the block does not hold gives no image.
    const bool masks = h.coding == 0 || (h.coding == 3 && h.tableSize >= 12);
    std::optional<std::vector<std::uint8_t>> out = JcConvertTo24(b, size);
    if (!out) {
        if (masks) {
            m_copy.clear();
            m_slot = nullptr;
            // With the slot null and this flag off, MutableBlock has no source and returns null.
            m_flags &= ~kImageOwned;
        }
        return;
    }
    // Moved in after the conversion has finished, since b may point into the old m_copy while it
    // is being read.
    m_copy = std::move(*out);
    m_slot = nullptr;
    m_flags |= kImageOwned;
    m_size = static_cast<std::uint32_t>(m_copy.size());
}

const std::uint8_t* CImageData::Block(std::size_t* size) const
{
    return const_cast<CImageData*>(this)->MutableBlock(size);
}

// For a block that is not owned the pointer leads into the record store, so writes through it
// change the recorded page.
std::uint8_t* CImageData::MutableBlock(std::size_t* size)
{
    if (size) *size = 0;
    if (m_flags & kImageOwned) {
        if (m_copy.empty()) return nullptr;
        if (size) *size = m_copy.size();
        return m_copy.data();
    }
    if (m_slot == nullptr || *m_slot == nullptr) return nullptr;
    std::size_t available = 0;
    std::uint8_t* b = (*m_slot)->RecordAt(m_offset, &available);
    if (b == nullptr) return nullptr;
    if (size) *size = std::min<std::size_t>(available, m_size);
    return b;
}

// Classifies by table entries or pixels. One entry that is neither grey nor built of 0 and 255
// makes the picture coloured; failing that, one entry of 0 and 255 bytes makes it black-and-white;
// otherwise the grey and few-colours bits stand. The entries (10,10,10) and (20,20,20) give
// 0x9000.
std::uint32_t CImageData::Analyse(std::uint8_t rop) const
{
    std::size_t size = 0;
    const std::uint8_t* b = Block(&size);
    JcImageHeader h;
    if (!(RopInfo(rop) & 0x2) || b == nullptr || !JcReadImageHeader(b, size, &h)) return 0;
    // The entries examined: the colour table, or without one the pixels of 24-bit rows; 8-bit
    // pictures without a table are grey.
    std::vector<const std::uint8_t*> entries;
    if (h.tableSize >= 4) {
        for (std::uint32_t i = 0; i < h.tableSize / 4; ++i) entries.push_back(b + kImageHeader + 4 * i);
    } else if (h.format == 3) {
        return kImageGrey;
    } else if ((h.format == 5 || h.format == 6) && h.stride > 0) {
        const std::uint8_t* pixels = b + kImageHeader;
        // The height is used as stored: a negative one reads as a huge count, and the pixelSize
        // test ends the loop.
        for (std::uint64_t y = 0; y < h.height && (y + 1) * h.stride <= h.pixelSize; ++y)
            for (std::uint64_t x = 0; x < h.width && 3 * (x + 1) <= h.stride; ++x) entries.push_back(pixels + y * h.stride + 3 * x);
    }
    std::uint32_t result = entries.size() <= 2 ? kImageFewColours : 0;
    bool coloured = false, blackWhite = false;
    for (const std::uint8_t* e : entries) {
        std::uint32_t v = 0;
        if (e[0] == e[1] && e[1] == e[2]) v |= kImageGrey;
        auto bw = [](std::uint8_t c) { return c == 0 || c == 255; };
        if (bw(e[0]) && bw(e[1]) && bw(e[2])) v |= kImageBlackWhite;
        if (v == 0) {
            coloured = true;
            break;
        }
        blackWhite = blackWhite || (v & kImageBlackWhite);
        result |= v;
    }
    if (coloured) return (result & ~(kImageGrey | kImageBlackWhite | kImageFewColours)) | kImageColoured;
    if (blackWhite) return (result & ~(kImageGrey | kImageColoured | kImageFewColours)) | kImageBlackWhite;
    return result;
}

void CImageData::Lighten(std::uint32_t d, std::uint32_t colour, bool replaceBlack)
{
    std::size_t size = 0;
    std::uint8_t* b = MutableBlock(&size);
    JcLightenBlock(b, size, d, colour, replaceBlack);
}

void JcLightenBlock(std::uint8_t* b, std::size_t size, std::uint32_t d, std::uint32_t colour, bool replaceBlack)
{
    JcImageHeader h;
    if (b == nullptr || !JcReadImageHeader(b, size, &h)) return;
    const std::uint8_t black[3] = {static_cast<std::uint8_t>(colour >> 16), static_cast<std::uint8_t>(colour >> 8),
                                   static_cast<std::uint8_t>(colour)};
    // A replaced black is lightened as well: with a blue byte of 128 and d = 50 it becomes 192.
    auto entry = [&](std::uint8_t* e) {
        if (replaceBlack && e[0] == 0 && e[1] == 0 && e[2] == 0)
            for (int i = 0; i < 3; ++i) e[i] = Lightened(black[i], d);
        else
            for (int i = 0; i < 3; ++i) e[i] = Lightened(e[i], d);
    };
    if (!replaceBlack && d == 100) return;
    // With a stride of 0 the row test below would hold for every y, and the loop would run through
    // the whole height.
    if (h.stride == 0 && h.format != 0 && h.format != 1 && h.format != 2) return;   // no rows to lighten
    std::uint8_t* pixels = b + kImageHeader + h.tableSize;
    switch (h.format) {
    case 0: case 1: case 2:
        for (std::uint32_t i = 0; i < h.tableSize / 4; ++i) entry(b + kImageHeader + 4 * i);
        break;
    case 3:
        if (!replaceBlack && d == 100) break;
        for (std::uint64_t y = 0; y < JcImageRows(h.height) && (y + 1) * h.stride <= h.pixelSize; ++y)
            for (std::uint64_t x = 0; x < h.width && x < h.stride; ++x) pixels[y * h.stride + x] = Lightened(pixels[y * h.stride + x], d);
        break;
    case 5:
        for (std::uint64_t y = 0; y < JcImageRows(h.height) && (y + 1) * h.stride <= h.pixelSize; ++y)
            for (std::uint64_t x = 0; x < h.width && 3 * (x + 1) <= h.stride; ++x) entry(pixels + y * h.stride + 3 * x);
        break;
    default:
        break;
    }
}

// Two per full 300 and at least 2: 200 gives 2, 600 gives 4, 1200 gives 8. The formula would give
// 2 for 540, which is set to 3.
std::uint32_t JcPatternFactor(std::uint32_t resX)
{
    if (resX == 540) return 3;
    return std::max<std::uint32_t>(2, 2 * (resX / 300));
}

// Enlarges by repetition: a source pixel becomes a k by k square. The 16 leading bytes and the
// table are carried over, then the sizes are rewritten.
std::optional<std::vector<std::uint8_t>> JcEnlargePattern(const std::uint8_t* r, std::size_t length, std::uint32_t k)
{
    // The brush record: 16 bytes, then the pattern's image block of part length L.
    if (r == nullptr || length < 16 + kImageHeader || r[2] != 3 || k == 0) return std::nullopt;
    const std::uint32_t L = ReadU32(r + 12);
    if (16 + std::uint64_t{L} > length) return std::nullopt;
    const std::uint8_t* b = r + 16;
    JcImageHeader h;
    if (!JcReadImageHeader(b, L, &h)) return std::nullopt;
    std::uint32_t bits = 1;
    switch (h.format) {
    case 1: bits = 4; break;
    case 2: case 3: bits = 8; break;
    case 5: case 6: bits = 24; break;
    default: break;
    }
    const std::uint64_t w = std::uint64_t{k} * h.width, hh = std::uint64_t{k} * h.height;
    // Rows are packed to whole bytes, not to multiples of 4: 8 one-bit pixels with k = 3 make 24
    // bits, so 3 bytes.
    const std::uint64_t rowBytes = (bits * w + 7) / 8, pixelSize = rowBytes * hh;
    if (pixelSize > kImageMaxCopy || w > 0xFFFFFFFFu || hh > 0xFFFFFFFFu) return std::nullopt;
    const std::uint64_t srcRow = (std::uint64_t{bits} * h.width + 7) / 8;
    // A pattern of no pixels or rows of no bytes has nothing to enlarge (its rows would not be
    // bounded by its bytes).
    if (h.width == 0 || h.height == 0 || h.stride == 0) return std::nullopt;
    if (std::uint64_t{h.stride} < srcRow || std::uint64_t{h.stride} * h.height > h.pixelSize) return std::nullopt;
    std::vector<std::uint8_t> out(16 + kImageHeader + h.tableSize + pixelSize, 0);
    std::memcpy(out.data(), r, 16 + kImageHeader + h.tableSize);
    JcImageHeader o = h;
    o.width = static_cast<std::uint32_t>(w);
    o.height = static_cast<std::uint32_t>(hh);
    o.stride = static_cast<std::uint32_t>(rowBytes);
    o.pixelSize = static_cast<std::uint32_t>(pixelSize);
    JcWriteImageHeader(out.data() + 16, o);
    // The part length at byte 12 must grow with the pixels, or a reader would stop at the old
    // size.
    Put32(out.data() + 12, static_cast<std::uint32_t>(pixelSize + h.tableSize + kImageHeader));
    const std::uint8_t* in = b + kImageHeader + h.tableSize;
    std::uint8_t* dst = out.data() + 16 + kImageHeader + h.tableSize;
    for (std::uint64_t y = 0; y < hh; ++y) {
        const std::uint8_t* src = in + (y / k) * h.stride;
        std::uint8_t* row = dst + y * rowBytes;
        for (std::uint64_t x = 0; x < w; ++x) {
            const std::uint64_t sx = x / k;
            switch (h.format) {
            case 0:
                // The leftmost pixel is the highest bit. The row starts as zeros, so setting bits
                // is enough.
                if (src[sx / 8] & (0x80 >> (sx % 8))) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                break;
            case 1: {
                const std::uint8_t v = (sx % 2 == 0) ? (src[sx / 2] >> 4) : (src[sx / 2] & 0xF);
                row[x / 2] |= static_cast<std::uint8_t>(x % 2 == 0 ? v << 4 : v);
                break;
            }
            case 2: case 3: row[x] = src[sx]; break;
            case 5: case 6: std::memcpy(row + 3 * x, src + 3 * sx, 3); break;
            default: break;
            }
        }
    }
    return out;
}

}  // namespace kv::jobcontrol

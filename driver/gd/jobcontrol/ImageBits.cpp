/*
 * Copies a rectangle of an image block into a zero-filled buffer laid out for the renderer.
 * JcImageSource reads the header, sizes the buffer by pixel format and picks where rows come from:
 * the block's own bytes, or a window that JcExpandRleInto decodes into the reusable `expanded`
 * vector. One row loop serves both, working from the picture row and column at which the chosen
 * data starts, and the palette is filled last. JcBandRoom stands apart and only computes how much
 * room to keep.
 */
#include "driver/gd/jobcontrol/ImageBits.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "driver/gd/jobcontrol/ImageData.h"

namespace kv::jobcontrol {

namespace {

// Caps the output pixels and the decoded run-length window alike at 1 GiB; JcBandRoom also stops
// scaling above it, which keeps its product small.
constexpr std::uint64_t kMaxBuffer = 1ull << 30;

}  // namespace

std::uint64_t JcBandRoom(std::uint64_t units, std::int64_t destFrom, std::int64_t destTo, std::int64_t bandFrom,
                         std::int64_t bandTo)
{
    const std::int64_t d = destTo - destFrom, b = bandTo - bandFrom;
    // The d <= 0 test also protects the divisions below.
    if (d <= 0 || d >= b || destFrom < bandFrom || destTo > bandTo || (destFrom != bandFrom && destTo != bandTo))
        return units;
    if (units > kMaxBuffer) return units;
    // Rounds units * b / d up, then adds one destination line's worth and one more unit. 100 rows
    // drawn over 50 lines of a 200-line band give 400 + 2 + 1 = 403.
    return (units * static_cast<std::uint64_t>(b) + static_cast<std::uint64_t>(d) - 1) / static_cast<std::uint64_t>(d) +
           units / static_cast<std::uint64_t>(d) + 1;
}

void DsplCopyBits(const std::uint8_t* s, std::uint8_t* d, std::uint32_t count, std::uint32_t first, std::uint32_t bits)
{
    if (bits == 1) {
        if (first % 8 == 0) {
            std::memcpy(d, s + first / 8, (count + 7) / 8);
            return;
        }
        // The loop only sets bits, so the destination must be cleared first. With `first` 10,
        // pixel 0 is read from bit 0x20 of s[1] and lands in bit 0x80 of d[0].
        std::memset(d, 0, (count + 7) / 8);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t p = first + i;
            if (s[p / 8] & (0x80 >> (p % 8))) d[i / 8] |= static_cast<std::uint8_t>(0x80 >> (i % 8));
        }
    } else if (bits == 4) {
        if (first % 2 == 0) {
            std::memcpy(d, s + first / 2, (count + 1) / 2);
            return;
        }
        std::memset(d, 0, (count + 1) / 2);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t p = first + i;
            const std::uint8_t v = (p % 2 == 0) ? s[p / 2] >> 4 : s[p / 2] & 0xF;
            d[i / 2] |= static_cast<std::uint8_t>(i % 2 == 0 ? v << 4 : v);
        }
    }
}

std::vector<std::uint8_t> JcExpandRle(const std::uint8_t* c, std::size_t size, std::uint32_t bits, std::uint32_t width,
                                      std::uint32_t height, std::uint32_t stride, std::uint32_t firstRow, std::uint32_t rows,
                                      std::uint32_t firstColumn)
{
    std::vector<std::uint8_t> out;
    JcExpandRleInto(&out, c, size, bits, width, height, stride, firstRow, rows, firstColumn);
    return out;
}

void JcExpandRleInto(std::vector<std::uint8_t>* expanded, const std::uint8_t* c, std::size_t size, std::uint32_t bits,
                     std::uint32_t width, std::uint32_t height, std::uint32_t stride, std::uint32_t firstRow,
                     std::uint32_t rows, std::uint32_t firstColumn)
{
    std::vector<std::uint8_t>& out = *expanded;
    if (firstRow >= height) {
        out.clear();
        return;
    }
    rows = std::min(rows, height - firstRow);
    // Cleared on each call, because delta codes and short lines leave pixels unwritten and 4-bit
    // pixels are ORed in.
    out.assign(static_cast<std::size_t>(stride) * rows, 0);
    if (rows == 0 || stride == 0) return;
    const std::uint32_t rowPixels = width;
    const std::uint64_t capacity = bits == 8 ? stride : std::uint64_t{stride} * 2;   // pixels an output row holds
    std::int64_t y = std::int64_t{height} - 1;   // the first encoded row is the bottom row
    std::uint32_t x = 0;
    // Stores a pixel only if it falls in the window but advances x either way, so later codes
    // still land in the right column. Within a line x only grows, and y only falls, so no nibble
    // is ORed twice.
    auto put = [&](std::uint32_t value) {
        if (y >= firstRow && y < std::int64_t{firstRow} + rows && x < rowPixels && x >= firstColumn &&
            x - firstColumn < capacity) {
            std::uint8_t* row = out.data() + static_cast<std::size_t>(y - firstRow) * stride;
            const std::uint32_t at = x - firstColumn;
            if (bits == 8) row[at] = static_cast<std::uint8_t>(value);
            else row[at / 2] |= static_cast<std::uint8_t>(at % 2 == 0 ? (value & 0xF) << 4 : value & 0xF);
        }
        ++x;
    };
    std::size_t at = 0;
    while (at + 2 <= size && y >= firstRow) {   // rows above the window are not needed
        const std::uint8_t count = c[at], value = c[at + 1];
        at += 2;
        if (count > 0) {
            // A 4-bit run alternates the two nibbles of `value`: count 5 with 0x12 gives 1, 2, 1,
            // 2, 1.
            for (std::uint32_t i = 0; i < count && x < rowPixels; ++i)
                put(bits == 8 ? value : (i % 2 == 0 ? value >> 4 : value & 0xF));
            continue;
        }
        if (value == 0) {   // end of line
            x = 0;
            --y;
        } else if (value == 1) {   // end of bitmap
            break;
        } else if (value == 2) {   // delta
            if (at + 2 > size) break;
            // Rows are numbered from the top but encoded from the bottom, so a delta of (5, 2) at
            // row 9 moves five pixels right and to row 7.
            x += c[at];
            y -= c[at + 1];
            at += 2;
        } else {   // absolute run of `value` pixels, padded to a 16-bit boundary
            // Five 4-bit pixels take 3 bytes and step over 4. A run whose data is cut short ends
            // the decoding, and what was decoded before it is kept.
            const std::size_t bytes = bits == 8 ? value : (value + 1u) / 2;
            if (at + bytes > size) break;
            for (std::uint32_t i = 0; i < value; ++i) put(bits == 8 ? c[at + i] : (i % 2 == 0 ? c[at + i / 2] >> 4 : c[at + i / 2] & 0xF));
            at += (bytes + 1) / 2 * 2;
        }
    }
}

std::optional<JcImageBuffer> JcImageSource(const std::uint8_t* b, std::size_t size, const std::int32_t src[4])
{
    JcImageBuffer out;
    if (!JcImageSource(b, size, src, &out)) return std::nullopt;
    // The result needs only `pixels`, which hold their own copy of the decoded rows.
    out.expanded = {};
    return out;
}

bool JcImageSource(const std::uint8_t* b, std::size_t size, const std::int32_t src[4], JcImageBuffer* buffer)
{
    JcImageBuffer& out = *buffer;
    // Emptied before any return, so a reused buffer does not carry the last picture's palette into
    // a format that has none.
    out.palette.clear();
    JcImageHeader h;
    if (!JcReadImageHeader(b, size, &h)) return false;
    const std::int64_t w = std::int64_t{src[2]} - src[0], hh = std::int64_t{src[3]} - src[1];
    if (w <= 0 || hh <= 0) return false;
    std::uint32_t bits;
    std::uint64_t rowBytes;
    // Rows are packed to whole bytes with no further padding: 10 pixels take 2 bytes at 1 bit, 5
    // at 4 bits and 40 in the 24-bit formats, whose cells are four bytes. 255 marks 8-bit pixels
    // without a palette.
    switch (h.format) {
    case 0: bits = 1, rowBytes = (w + 7) / 8; break;
    case 1: bits = 4, rowBytes = (w + 1) / 2; break;
    case 2: bits = 8, rowBytes = w; break;
    case 3: bits = 255, rowBytes = w; break;
    case 5: case 6: bits = 24, rowBytes = 4 * w; break;
    default: return false;   // 16 and 32 bits reach the output converted, other kinds not at all
    }
    if (rowBytes * hh > kMaxBuffer) return false;
    out.width = static_cast<std::int32_t>(w);
    out.height = static_cast<std::int32_t>(hh);
    out.rowBytes = static_cast<std::int32_t>(rowBytes);
    out.bitsPerPixel = static_cast<std::int32_t>(bits);
    // The code below relies on this zero fill for pixels outside the picture, the fourth byte of
    // each cell and the ORed bits. Format 3 also gets four zero bytes after its last row.
    out.pixels.assign(static_cast<std::size_t>(rowBytes * hh + (bits == 255 ? 4 : 0)), 0);
    const std::uint8_t* table = b + kImageHeader;
    const std::uint8_t* data = table + h.tableSize;
    const std::uint32_t height = h.height > 0x7FFFFFFFu ? 0u - h.height : h.height;   // a negative height counts as its size
    std::uint64_t stride = h.stride;
    std::vector<std::uint8_t>& expanded = out.expanded;
    expanded.clear();
    const std::uint32_t storedBits = bits == 255 ? 8 : bits;
    // The rows of the source rectangle inside the picture (RLE pictures expand only those).
    const std::int64_t rowFrom = std::clamp<std::int64_t>(src[1], 0, height);
    std::int64_t rowTo = std::clamp<std::int64_t>(src[3], 0, height);
    std::int64_t dataRow0 = 0, dataCol0 = 0;   // the picture row and pixel that `data` starts with
    std::uint64_t rowLimit = 0;                 // pixels of a stored row (0: by the stride)
    if ((h.format == 1 && h.coding == 2) || (h.format == 2 && h.coding == 1)) {
        // Only the window of the source rectangle is expanded.
        const std::int64_t colFrom = std::clamp<std::int64_t>(src[0], 0, h.width), colTo = std::clamp<std::int64_t>(src[2], 0, h.width);
        const std::uint64_t columns = static_cast<std::uint64_t>(colTo - colFrom);
        stride = storedBits == 8 ? columns : (columns + 1) / 2;
        if (stride * static_cast<std::uint64_t>(rowTo - rowFrom) > kMaxBuffer) return false;
        // A header size of 0 means the codes run to the end of the block; a stated size is cut to
        // what the block holds.
        const std::size_t codes = h.pixelSize != 0 ? h.pixelSize : size - kImageHeader - h.tableSize;
        if (rowTo > rowFrom && stride > 0)
            JcExpandRleInto(&expanded, data, std::min<std::size_t>(codes, size - kImageHeader - h.tableSize), storedBits,
                            h.width, height, static_cast<std::uint32_t>(stride), static_cast<std::uint32_t>(rowFrom),
                            static_cast<std::uint32_t>(rowTo - rowFrom), static_cast<std::uint32_t>(colFrom));
        if (expanded.empty()) rowTo = rowFrom;   // nothing of the picture in the window
        data = expanded.data();
        dataRow0 = rowFrom;
        dataCol0 = colFrom;
        // This is a picture column, not a window column, because x1 below is one too. It is 0 only
        // when the window has no columns, and then rowTo equals rowFrom and no row is reached.
        rowLimit = static_cast<std::uint64_t>(colTo);
    } else {
        const std::uint64_t available = size - kImageHeader - h.tableSize;
        if (stride == 0) return false;
        // Only the rows the block holds.
        if (stride * height > available) return false;
    }
    const std::uint64_t widthPixels = h.width;
    for (std::int64_t y = 0; y < hh; ++y) {
        const std::int64_t sy = std::int64_t{src[1]} + y;
        if (sy < rowFrom || sy >= rowTo) continue;   // rows outside the picture stay 0
        const std::uint8_t* row = data + (sy - dataRow0) * stride;
        std::uint8_t* d = out.pixels.data() + y * rowBytes;
        // The pixels of this row inside the picture and the stored row.
        const std::uint64_t rowPixels =
            rowLimit != 0 ? rowLimit : std::min<std::uint64_t>(widthPixels, stride * 8 / (bits == 24 ? 24 : storedBits));
        // Columns stop at what a stored row can hold: width 100 with a 30-byte stride at 24 bits
        // gives 10 pixels. For a rectangle from -3 to 5 on such a row, x0 is 0, x1 is 5 and `off`
        // is 3, so three blank pixels precede five copied ones.
        const std::int64_t x0 = std::max<std::int64_t>(0, src[0]), x1 = std::min<std::int64_t>(src[2], rowPixels);
        if (x1 <= x0) continue;
        const std::uint32_t n = static_cast<std::uint32_t>(x1 - x0), off = static_cast<std::uint32_t>(x0 - src[0]);
        switch (bits) {
        case 1: case 4:
            // `off` is above 0 only when the rectangle starts left of the picture; DsplCopyBits
            // cannot serve there, as it writes from the start of a byte.
            if (off == 0) DsplCopyBits(row, d, n, static_cast<std::uint32_t>(x0 - dataCol0), bits);
            else {
                // Pixel by pixel from the stored row to `off` pixels into the buffer's row.
                const std::uint32_t from = static_cast<std::uint32_t>(x0 - dataCol0);
                for (std::uint32_t i = 0; i < n; ++i) {
                    const std::uint32_t q = from + i, p = off + i;
                    if (bits == 1) {
                        if (row[q / 8] & (0x80 >> (q % 8))) d[p / 8] |= static_cast<std::uint8_t>(0x80 >> (p % 8));
                    } else {
                        const std::uint8_t v = q % 2 == 0 ? row[q / 2] >> 4 : row[q / 2] & 0xF;
                        d[p / 2] |= static_cast<std::uint8_t>(p % 2 == 0 ? v << 4 : v);
                    }
                }
            }
            break;
        case 8: case 255: std::memcpy(d + off, row + (x0 - dataCol0), n); break;
        // dataCol0 is left out because it stays 0 here: only 4- and 8-bit pictures are expanded.
        // Format 5 swaps the outer bytes, so 10, 20, 30 becomes 30, 20, 10, 0.
        case 24:
            for (std::uint32_t i = 0; i < n; ++i) {
                const std::uint8_t* p = row + 3 * (x0 + i);
                std::uint8_t* q = d + 4 * (off + i);
                if (h.format == 5) q[0] = p[2], q[1] = p[1], q[2] = p[0];
                else q[0] = p[0], q[1] = p[1], q[2] = p[2];
            }
            break;
        default: break;
        }
    }
    if (bits == 1 || bits == 4 || bits == 8) {
        const std::uint32_t entries = bits == 1 ? 2 : bits == 4 ? 16 : 256;
        out.palette.assign(4 * entries, 0);
        // A short table fills only the first entries: 12 bytes for a 4-bit picture give 3 colours
        // and leave the other 13 black. The first and third bytes are swapped and the fourth is
        // not copied.
        const std::uint32_t have = std::min(entries, h.tableSize / 4);
        for (std::uint32_t i = 0; i < have; ++i) {
            out.palette[4 * i] = table[4 * i + 2];
            out.palette[4 * i + 1] = table[4 * i + 1];
            out.palette[4 * i + 2] = table[4 * i];
        }
    }
    return true;
}

}  // namespace kv::jobcontrol

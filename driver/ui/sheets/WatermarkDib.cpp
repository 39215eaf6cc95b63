/*
 * Checks, decodes and recolours bitmaps held as plain bytes, without any GDI call. One set of
 * header checks yields a layout with the sizes of header, colour table and pixels. Decoding turns
 * a bitmap file into a packed DIB, that is header, table and pixels in one buffer, and the colour
 * and aspect functions read the layout again from that buffer before they use it. Further
 * functions compute the size of a preview and wrap a DIB in a file whose header marks it as a
 * preview.
 */
#include "driver/ui/sheets/WatermarkDib.h"

#include <cstring>
#include <limits>
#include <new>

namespace kv::driverui {

namespace {

constexpr std::uint32_t kOldHeader = 12, kInfoHeader = 40, kV4Header = 108;
constexpr std::uint32_t kBitFields = 3;

std::uint16_t Get16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | p[1] << 8); }
std::uint32_t Get32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
void Put16(std::uint8_t* p, std::uint32_t v) {
    p[0] = static_cast<std::uint8_t>(v);
    p[1] = static_cast<std::uint8_t>(v >> 8);
}
void Put32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

bool ValidBitCount(std::uint16_t bits) { return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32; }

// Colour-table bytes of a header: the masks of a 40-byte bit-field header, the colours given,
// else the full table of a palette picture.
bool TableBytes(std::uint32_t headerBytes, std::uint16_t bits, std::uint32_t compression, std::uint32_t colours,
                std::uint32_t& bytes) {
    // The 40-byte header has its three masks behind it, 3 * 4 = 12 bytes; the 108-byte header
    // contains them itself.
    if (headerBytes == kInfoHeader && compression == kBitFields && (bits == 16 || bits == 32)) {
        bytes = 12;
        return true;
    }
    // An 8-bit picture may name at most 256 colours: 16 take 64 bytes, and 0 stands for the full
    // table of 1024 bytes.
    const std::uint32_t limit = bits <= 8 ? (1u << bits) : kMaxDibColours;
    if (colours > limit) return false;
    if (colours) bytes = colours * 4;
    else bytes = bits <= 8 ? (4u << bits) : 0;
    return true;
}

bool ImageBytes(std::int32_t width, std::int32_t height, std::uint16_t bits, std::uint32_t& bytes) {
    // Height 0 and the smallest 32-bit number are refused, so later code can divide by the height
    // and negate it.
    if (width <= 0 || height == 0 || height == std::numeric_limits<std::int32_t>::min()) return false;
    const std::uint64_t rows = height < 0 ? -static_cast<std::int64_t>(height) : height;
    // With 24 bits, 5 pixels take (120 + 31) / 32 * 4 = 16 bytes, so a height of -10 gives 160.
    // Even the largest width and height give a product that fits into 64 bits, so the comparison
    // below sees the true total.
    const std::uint64_t stride = (static_cast<std::uint64_t>(width) * bits + 31) / 32 * 4;
    const std::uint64_t total = stride * rows;
    if (total > std::numeric_limits<std::uint32_t>::max()) return false;
    bytes = static_cast<std::uint32_t>(total);
    return true;
}

// Checks a 40- or 108-byte header's fields and fills the layout (without the byte count check).
bool ReadHeaderFields(const std::uint8_t* h, std::uint32_t headerBytes, DibLayout& layout) {
    layout.headerBytes = headerBytes;
    layout.width = static_cast<std::int32_t>(Get32(h + 4));
    layout.height = static_cast<std::int32_t>(Get32(h + 8));
    layout.bitCount = Get16(h + 14);
    layout.compression = Get32(h + 16);
    if (Get16(h + 12) != 1 || !ValidBitCount(layout.bitCount)) return false;
    // Uncompressed pictures and bit fields of 16 or 32 bits pass; run-length coded ones do not.
    if (layout.compression != 0 && !(layout.compression == kBitFields && (layout.bitCount == 16 || layout.bitCount == 32)))
        return false;
    if (!ImageBytes(layout.width, layout.height, layout.bitCount, layout.imageBytes)) return false;
    if (!TableBytes(headerBytes, layout.bitCount, layout.compression, Get32(h + 32), layout.tableBytes)) return false;
    // For palette pictures the count comes from the table's size, so a 0 in the header becomes 2,
    // 16 or 256.
    layout.colours = layout.bitCount <= 8 ? layout.tableBytes / 4 : Get32(h + 32);
    return true;
}

}  // namespace

bool ReadDibLayout(const std::uint8_t* dib, std::size_t size, DibLayout& layout) {
    layout = DibLayout{};
    if (!dib || size < kInfoHeader) return false;
    const std::uint32_t headerBytes = Get32(dib);
    if (headerBytes != kInfoHeader && headerBytes != kV4Header) return false;
    if (size < headerBytes || !ReadHeaderFields(dib, headerBytes, layout)) return false;
    // Bytes behind the picture are allowed, as a buffer of PreviewDibBytes is larger than its
    // picture.
    return layout.TotalBytes() <= size;
}

// The result has a 40- or 108-byte header whatever the file held. The DIB is empty after each
// failure: it is cleared at the start and again when the pixels turn out short.
int DecodeBitmapFile(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& dib) {
    dib.clear();
    if (!data || size < kBitmapFileHeaderBytes) return kWatermarkCannotOpen;
    if (data[0] != 'B' || data[1] != 'M') return kWatermarkNotBitmap;
    if (size > kMaxWatermarkFileBytes) return kWatermarkTooLarge;
    const std::uint8_t* p = data + kBitmapFileHeaderBytes;
    std::size_t left = size - kBitmapFileHeaderBytes;
    if (left < 4) return kWatermarkNotBitmap;
    const std::uint32_t headerBytes = Get32(p);
    if ((headerBytes != kOldHeader && headerBytes != kInfoHeader && headerBytes != kV4Header) || left < headerBytes)
        return kWatermarkNotBitmap;

    // The header as a 40- or 108-byte one.
    std::uint8_t header[kV4Header] = {};
    std::uint32_t outHeader = headerBytes;
    std::uint32_t sourceTable = 0;  // colour-table bytes as the file holds them
    DibLayout layout;
    if (headerBytes == kOldHeader) {
        outHeader = kInfoHeader;
        Put32(header, kInfoHeader);
        // The 12-byte header holds width and height as unsigned 16-bit numbers, so such a picture
        // is bottom-up. Compression and colour count keep the 0 of the initialiser, which means
        // uncompressed with a full table.
        Put32(header + 4, Get16(p + 4));
        Put32(header + 8, Get16(p + 6));
        Put16(header + 12, Get16(p + 8));
        Put16(header + 14, Get16(p + 10));
        if (!ReadHeaderFields(header, kInfoHeader, layout)) return kWatermarkNotBitmap;
        // Entries have 3 bytes here: an 8-bit table takes 768 bytes in the file and 1024 in the
        // DIB.
        sourceTable = layout.bitCount <= 8 ? 3u << layout.bitCount : 0;
    } else {
        std::memcpy(header, p, headerBytes);
        if (!ReadHeaderFields(header, headerBytes, layout)) return kWatermarkNotBitmap;
        sourceTable = layout.tableBytes;
    }
    // The image size field of an uncompressed bitmap may be 0, so the computed size is written
    // over it.
    Put32(header + 20, layout.imageBytes);
    if (layout.bitCount <= 8) Put32(header + 32, layout.colours);
    p += headerBytes;
    left -= headerBytes;
    if (left < sourceTable) return kWatermarkReadError;
    // Tested before the buffer is allocated, so the dimensions in a header cannot ask for more
    // pixel memory than the limit.
    if (layout.imageBytes > kMaxWatermarkFileBytes) return kWatermarkTooLarge;

    try {
        dib.resize(layout.TotalBytes());
    } catch (const std::bad_alloc&) {
        return kWatermarkNoMemory;
    }
    std::memcpy(dib.data(), header, outHeader);
    std::uint8_t* table = dib.data() + outHeader;
    if (headerBytes == kOldHeader) {
        // The fourth byte is 0 because resize filled the emptied vector with zeros.
        for (std::uint32_t i = 0; i < layout.colours; ++i) std::memcpy(table + 4 * i, p + 3 * i, 3);  // fourth byte 0
    } else {
        std::memcpy(table, p, sourceTable);
    }
    p += sourceTable;
    left -= sourceTable;
    if (left < layout.imageBytes) {
        dib.clear();
        return kWatermarkReadError;
    }
    // The pixels are taken from right behind the table and the offset in the file header is not
    // used, so a preview file with its 14 there decodes as well.
    std::memcpy(table + layout.tableBytes, p, layout.imageBytes);
    return kWatermarkLoaded;
}

bool IsPreviewFileHeader(const std::uint8_t* data, std::size_t size) {
    return data && size >= kBitmapFileHeaderBytes && data[0] == 'B' && data[1] == 'M' && Get32(data + 10) == kBitmapFileHeaderBytes;
}

std::vector<std::uint8_t> BuildPreviewFile(const std::vector<std::uint8_t>& dib) {
    std::vector<std::uint8_t> file(kBitmapFileHeaderBytes + dib.size());
    file[0] = 'B';
    file[1] = 'M';
    Put32(file.data() + 2, static_cast<std::uint32_t>(file.size()));
    // The field for the pixel offset gets 14 and not the true offset. IsPreviewFileHeader knows a
    // preview by this, since in an ordinary bitmap header and table push the pixels further back.
    Put32(file.data() + 10, kBitmapFileHeaderBytes);
    if (!dib.empty()) std::memcpy(file.data() + kBitmapFileHeaderBytes, dib.data(), dib.size());
    return file;
}

std::pair<int, int> ThumbnailSize(int width, int height) {
    if (width <= 0 || height <= 0) return {0, 0};
    const long long longer = width > height ? width : height;
    // 400 x 100 becomes 128 x 32, and 1000 x 2 becomes 128 x 1, since a side of 0 could not be
    // drawn. Small pictures grow: 64 x 32 gives 128 x 64.
    auto side = [&](int v) { const long long s = v * 128LL / longer; return static_cast<int>(s < 1 ? 1 : s); };
    return {side(width), side(height)};
}

std::size_t PreviewDibBytes(int width, int height, int bitCount) {
    const std::size_t colours = bitCount <= 8 ? (std::size_t{1} << bitCount) : 0;
    // Width times height counts one byte per pixel without row padding. At 8 bits and sides up to
    // 128 the padding is at most 3 * 128 = 384 bytes, which the 512 covers.
    return 40 + 4 * colours + static_cast<std::size_t>(width) * static_cast<std::size_t>(height) + 512;
}

void PrepareWatermarkColours(std::vector<std::uint8_t>& dib, int colourMode, std::uint32_t rgb, int density, int displayBits) {
    DibLayout layout;
    if (!ReadDibLayout(dib.data(), dib.size(), layout) || layout.bitCount > 8) return;
    std::uint8_t* table = dib.data() + layout.headerBytes;  // blue, green, red, 0
    const std::uint32_t entries = layout.colours;
    if (layout.bitCount == 1 && entries >= 2) {
        // Only entry 0 is changed. It turns white if entry 1 is the darker one, else black or, in
        // mode 1, the given colour; equal sums belong to the second case.
        const int sum0 = table[0] + table[1] + table[2], sum1 = table[4] + table[5] + table[6];
        std::uint32_t colour = 0;  // black
        if (sum1 < sum0) colour = 0xFFFFFF;
        else if (colourMode == 1) colour = rgb;
        table[0] = static_cast<std::uint8_t>(colour >> 16);  // a COLORREF holds red in its low byte
        table[1] = static_cast<std::uint8_t>(colour >> 8);
        table[2] = static_cast<std::uint8_t>(colour);
    }
    // With 4 bits per pixel or fewer the density has no effect, and the return below leaves the
    // table as it is.
    if (displayBits < 5) density = 100;
    if (density == 100) return;
    if (density < 0) density = 0;
    if (density > 100) density = 100;
    // The distance of each channel from white is scaled: black at density 50 becomes 255 - 255 *
    // 50 / 100 = 128, white stays 255, and density 0 makes the whole table white.
    for (std::uint32_t i = 0; i < entries; ++i)
        for (int c = 0; c < 3; ++c) table[4 * i + c] = static_cast<std::uint8_t>(255 - (255 - table[4 * i + c]) * density / 100);
}

int WatermarkAspect(const std::vector<std::uint8_t>& dib) {
    DibLayout layout;
    if (!ReadDibLayout(dib.data(), dib.size(), layout)) return 0;
    const long long h = layout.height < 0 ? -static_cast<long long>(layout.height) : layout.height;
    // The width in percent of the height: 128 x 32 gives 400 and 32 x 128 gives 25.
    return static_cast<int>(layout.width * 100LL / h);
}

}  // namespace kv::driverui

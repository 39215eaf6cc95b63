// Watermark pictures as the property sheets load them: a bitmap file, a bitmap resource of the UI
// resource module or a preview file ("SWB": a 14-byte file header whose offset field is 14, then
// the preview DIB) decoded into a packed DIB (header, colour table, pixels), bounded by the bytes
// given. Plain C++; the drawing of the preview and the files are the sheets' Windows side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace kv::driverui {

// Results of the picture loading, as the sheets report them.
enum WatermarkLoadResult : int {
    kWatermarkLoaded = 0,
    kWatermarkTooLarge = 1,     // file larger than kMaxWatermarkFileBytes
    kWatermarkNoMemory = 2,
    kWatermarkCannotOpen = 3,   // missing, or its 14-byte file header not read
    kWatermarkNotBitmap = 4,    // not "BM", or a header, size, bit count or compression not taken
    kWatermarkNoResource = 5,
    kWatermarkReadError = 6,    // fewer pixel bytes than the header asks for
};

inline constexpr std::size_t kMaxWatermarkFileBytes = 0xF00000;  // 15 MB
inline constexpr std::size_t kBitmapFileHeaderBytes = 14;
inline constexpr int kThumbnailSide = 128;
inline constexpr std::uint32_t kMaxDibColours = 256;

// What a packed DIB's header says, checked against the bytes that follow it.
struct DibLayout {
    std::uint32_t headerBytes = 0;  // 40 or 108
    std::int32_t width = 0;
    std::int32_t height = 0;        // negative: rows top-down
    std::uint16_t bitCount = 0;
    std::uint32_t compression = 0;  // 0 plain, 3 bit fields
    std::uint32_t tableBytes = 0;   // colour table (or the three bit-field masks)
    std::uint32_t imageBytes = 0;   // rows of 4-byte multiples times |height|
    std::uint32_t colours = 0;      // entries of the colour table
    std::size_t TotalBytes() const { return std::size_t{headerBytes} + tableBytes + imageBytes; }
};

// Decodes a bitmap file or preview file (file header, DIB header, colour table, pixels read one
// after the other) into a packed DIB with a 40- or 108-byte header. An old 12-byte header becomes
// a 40-byte one and its 3-byte colour entries 4-byte entries; a missing image size and colour
// count are filled in.
int DecodeBitmapFile(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& dib);
// The layout of a packed DIB; false when its header or its bytes do not hold together.
bool ReadDibLayout(const std::uint8_t* dib, std::size_t size, DibLayout& layout);

// A preview file starts with "BM" and has 14 in its offset field.
bool IsPreviewFileHeader(const std::uint8_t* data, std::size_t size);
// The preview file of a packed DIB: "BM", DIB size + 14, 0, 14, the DIB.
std::vector<std::uint8_t> BuildPreviewFile(const std::vector<std::uint8_t>& dib);
// The preview's size: the longer side becomes 128, the other side * 128 / the longer (at least 1).
std::pair<int, int> ThumbnailSize(int width, int height);
// The DIB size of a preview as the sheets lay it out: 40 + 4 * colours + width * height + 512.
std::size_t PreviewDibBytes(int width, int height, int bitCount);

// The working copy's colours (1-bit pictures: entry 0 becomes white when entry 1 is darker, else
// the watermark's colour in colour mode 1, else black; then every entry is lightened to the
// density in percent unless it is 100 or the display has fewer than 5 bits per pixel).
void PrepareWatermarkColours(std::vector<std::uint8_t>& dib, int colourMode, std::uint32_t rgb, int density, int displayBits);
// width * 100 / |height|; 0 for a DIB that does not hold together.
int WatermarkAspect(const std::vector<std::uint8_t>& dib);

}  // namespace kv::driverui

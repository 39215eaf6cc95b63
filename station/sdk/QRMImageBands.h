// The rows of an uncompressed 24-bit BMP, read band by band: a page image of this kind goes to
// the printer's device context a band at a time, straight from its file or stream, instead of
// being decoded whole (and converted once more) before the copy. Every other kind of image is
// left to GDI+.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qrmimage {

// The file header and the largest information header read (BITMAPV5HEADER).
constexpr size_t kBmpHeaderBytes = 14 + 124;
// The bytes of rows one band holds at most (a band is at least one row).
constexpr size_t kBandBytes = 4u << 20;

struct BmpLayout {
    int32_t width = 0;
    int32_t height = 0;       // rows, always positive
    bool bottomUp = true;     // rows stored from the bottom row up (a positive biHeight)
    uint64_t pixelOffset = 0; // where the first stored row starts
    uint32_t stride = 0;      // bytes of one stored row (padded to 4)
};

// The layout of a BMP file of `fileSize` bytes from its first `size` bytes: true only for an
// uncompressed 24-bit image (a BITMAPINFOHEADER, V4 or V5 header, one plane, BI_RGB) whose rows
// all lie within the file. Anything else (other depths, compression, a core header, a cut-off
// file) is false.
bool ParseBmp24(const uint8_t* header, size_t size, uint64_t fileSize, BmpLayout* layout);

// The rows of one band: as many as fit in kBandBytes, at least one, at most the image's.
int32_t BandRows(const BmpLayout& layout);

// The band of image rows [top, top + rows) (rows counted from the top of the picture) is one
// run of the stored rows: its offset in the file. Stored bottom up, the run is itself a
// bottom-up picture of `rows` rows.
uint64_t BandOffset(const BmpLayout& layout, int32_t top, int32_t rows);

}  // namespace qrmimage

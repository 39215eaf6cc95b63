// The pixels an image draw hands to the rendering module: the source rectangle of an image block
// copied row by row from its top row into a fresh buffer in the module's form (1, 4 or 8 bits
// with a palette, 8 bits without, or 32-bit cells red, green, blue, 0), with BMP run-length
// encoded 4- and 8-bit pictures expanded first. Plain C++.
//
// Image blocks come from outside the module: run-length codes stay within the block and its
// compressed size, runs are clipped to their row and rows to the picture, a source rectangle
// beyond the picture leaves its outside pixels 0, and the buffer is capped.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "driver/gd/jobcontrol/RecordFormat.h"

namespace kv::jobcontrol {

// Copies `count` pixels of `bits` (1 or 4) bits starting at pixel `first` of `source` to the
// start of `destination` (most significant bit or high nibble first).
void DsplCopyBits(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t count, std::uint32_t first,
                  std::uint32_t bits);

// The BMP run-length codes (RLE8 when `bits` is 8, RLE4 when 4) of `codes` (`size` bytes) of a
// picture of `height` rows of `stride` bytes, expanded from the top (the first encoded row is
// the bottom row); skipped pixels stay 0. Only the window of `rows` rows from `firstRow` and the
// pixels from `firstColumn` are kept (all by default): the result holds them from the top,
// `stride` bytes a row.
std::vector<std::uint8_t> JcExpandRle(const std::uint8_t* codes, std::size_t size, std::uint32_t bits,
                                      std::uint32_t width, std::uint32_t height, std::uint32_t stride,
                                      std::uint32_t firstRow = 0, std::uint32_t rows = 0xFFFFFFFFu,
                                      std::uint32_t firstColumn = 0);
// The same into `out` (its capacity kept: a buffer used again grows only for a larger window).
void JcExpandRleInto(std::vector<std::uint8_t>* out, const std::uint8_t* codes, std::size_t size, std::uint32_t bits,
                     std::uint32_t width, std::uint32_t height, std::uint32_t stride, std::uint32_t firstRow = 0,
                     std::uint32_t rows = 0xFFFFFFFFu, std::uint32_t firstColumn = 0);

// The room to keep for a picture's piece of `units` (rows, or bytes of rows) drawn over
// [destFrom, destTo) along the feed in the band [bandFrom, bandTo): when the piece lies within the
// band and reaches one of its edges (a piece the band cut, of which the next band may hold more),
// the units of a whole band of it; otherwise `units`.
std::uint64_t JcBandRoom(std::uint64_t units, std::int64_t destFrom, std::int64_t destTo, std::int64_t bandFrom,
                         std::int64_t bandTo);

struct JcImageBuffer {
    std::vector<std::uint8_t> pixels;
    std::int32_t width = 0, height = 0, rowBytes = 0;
    std::int32_t bitsPerPixel = 0;                 // 1, 4, 8, 24 or 255
    std::vector<std::uint8_t> palette;             // red, green, blue, 0 per entry; empty: none
    std::vector<std::uint8_t> expanded;            // working memory: a run-length picture's window
};
// The source rectangle (left, top, right, bottom) of the block (`size` bytes) in the module's
// form; nothing for an unsupported kind (4, 7 and others), an empty rectangle or a block whose
// fields do not fit it.
std::optional<JcImageBuffer> JcImageSource(const std::uint8_t* block, std::size_t size, const std::int32_t source[4]);
// The same into `out`, whose buffers keep their capacity: a drawing that makes every picture in
// one buffer allocates only for a larger one. False where the form above gives nothing (`out`
// then holds no picture to draw).
bool JcImageSource(const std::uint8_t* block, std::size_t size, const std::int32_t source[4], JcImageBuffer* out);

}  // namespace kv::jobcontrol

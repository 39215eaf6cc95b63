// Colour translation of recorded colours and image blocks through a job's colour transform (the
// colour system's TranslateBitmapBits on BM_RGBTRIPLETS pixels), and, on Windows, the job heaps'
// blocks that carry their heap's handle in front. The translation logic is plain C++ over a
// translate function, so its byte orders and its all-or-nothing colour tables are tested natively.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace kv::jobcontrol {

// Translates width x height pixels of three bytes (rows padded to 4 bytes) from `in` to `out`:
// the colour system's result, 1 on success. An empty function is "no transform".
using JcTranslateFn = std::function<std::int32_t(const std::uint8_t* in, std::uint8_t* out, std::uint32_t width,
                                                 std::uint32_t height)>;
struct JcColorTransform {
    JcTranslateFn translate;
};

// One recorded colour (c0, c1, c2 as stored): handed over as the pixel c2, c1, c0 and stored
// back the same way on success. 0 without a transform; otherwise the colour system's result.
std::int32_t TranslateColor(std::uint8_t colour[3], const JcColorTransform* transform);

// An image block's colours (`size` bytes readable): its colour table entry by entry, or, without
// a table, its pixel data as BM_RGBTRIPLETS rows. 1 on success; the block is left as it was on
// failure. A block whose table or data reaches past `size`, or whose pixel data is shorter than
// the padded rows the colour system reads and writes, is refused (0).
std::int32_t TranslateImageColors(std::uint8_t* block, std::size_t size, const JcColorTransform* transform);
// The colour table alone: all entries or none (restored when any entry fails).
std::int32_t TranslatePalette(std::uint8_t* block, std::size_t size, const JcColorTransform* transform);

#ifdef _WIN32
// A translate function over a colour-system transform handle.
JcColorTransform SystemColorTransform(void* transform);
// A block of the heap `heap` whose first 8 bytes hold the heap's handle; null when exhausted.
// `compact` (may be null) is compacted first (the job's page heap).
void* JobHeapAlloc(std::size_t size, void* heap, void* compact);
// Frees a block of JobHeapAlloc through the heap named in front of it.
void JobHeapFree(void* block);
#endif

}  // namespace kv::jobcontrol

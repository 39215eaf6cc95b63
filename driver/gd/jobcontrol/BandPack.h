// DsplPackBand: a rendered band of 32-bit cells (red, green, blue, unused) packed in place into
// bitmap rows of 3-byte pixels (blue, green, red), each row followed by pad bytes that are
// skipped; the source advances by its stride per row. Plain C++.
#pragma once

#include <cstdint>

namespace kv::jobcontrol {

// Packs `rows` rows of `cells` (stride `stride` bytes; `rowBytes4` = 4 x the page width in
// cells) in place; each output row is 3 x width bytes, then `rowPad` bytes left as they are. 1;
// 0 when an output row would not fit in its source row (it would overtake the source).
std::int32_t DsplPackBand(std::uint8_t* cells, std::uint32_t stride, std::uint32_t rows, std::uint32_t rowBytes4,
                          std::uint32_t rowPad);

}  // namespace kv::jobcontrol

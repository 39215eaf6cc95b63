// A zlib stream (RFC 1950) of a byte string, deflated (RFC 1951) with matches over a 32 KiB window
// and the fixed Huffman codes: no compression library needed. Screens of flat colours come out at a
// few per cent of their size; it is no general-purpose compressor.
#pragma once

#include <cstdint>
#include <vector>

namespace afx::testing {

std::vector<uint8_t> ZlibDeflate(const std::vector<uint8_t>& data);

}  // namespace afx::testing

// Run-length coding of raster lines (the PackBits scheme) and its decoder.
#pragma once

#include <cstdint>
#include <vector>

namespace kv::raster {

using CopyBytesFn = void* (*)(void* destination, const void* source, int length);

// Codes len bytes with minimum run m. negative = true selects the variant that starts a
// literal with the short run just measured (runParameter <= 0); false starts it with m
// unexamined bytes (runParameter > 0). out may be null to measure only. Returns the coded
// length (never more than 2 x len). copy (may be null) copies the literal bytes.
int PackBitsCode(const uint8_t* in, int len, int m, bool negative, uint8_t* out, CopyBytesFn copy = nullptr);

inline int IracPackBits(const uint8_t* in, int len, int m, uint8_t* out, CopyBytesFn copy = nullptr) {
    return PackBitsCode(in, len, m, false, out, copy);
}
inline int IracPackBitsNeg(const uint8_t* in, int len, int m, uint8_t* out, CopyBytesFn copy = nullptr) {
    return PackBitsCode(in, len, m, true, out, copy);
}
// The coded length with the record's run parameter; the largest int when it is 0 (coding off).
int IracPackedSizeFor(int8_t runParameter, const uint8_t* in, int len);

// Decodes PackBits data until `expected` bytes are produced. Returns the number of coded
// bytes consumed, or -1 when the data ends early or a run overshoots.
int PackBitsDecode(const uint8_t* in, int inLen, int expected, std::vector<uint8_t>* out);

}  // namespace kv::raster

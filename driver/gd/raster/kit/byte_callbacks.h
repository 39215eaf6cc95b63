// The byte entries of a pass-layout callback table (copy, move, fill and the two zero scans) as
// the C library does them, for the raster tests, fuzz target and benchmark: their callers supply
// only their own memory, output and resource entries. Header only; the DLL test includes it
// without linking the core.
#pragma once

#include "driver/gd/raster/irac.h"

#include <cstdint>
#include <cstring>

namespace kv::raster::kit {

inline void* CopyBytes(void* destination, const void* source, int length) {
    return std::memcpy(destination, source, static_cast<size_t>(length));
}
inline void* MoveBytes(void* destination, const void* source, uint32_t length) {
    return std::memmove(destination, source, length);
}
inline void* FillBytes(void* destination, int value, uint32_t length) { return std::memset(destination, value, length); }

// The number of zero bytes at the start (at the end) of the run of `length` bytes.
inline int LeadingZeroBytes(const uint8_t* bytes, int length) {
    int i = 0;
    while (i < length && !bytes[i]) ++i;
    return i;
}
inline int TrailingZeroBytes(const uint8_t* bytes, int length) {
    int i = 0;
    while (i < length && !bytes[length - 1 - i]) ++i;
    return i;
}

// Sets the table's entries 3 to 7 (copy, move, fill, leading and trailing zeros).
inline void SetByteCallbacks(IracCallbacks& callbacks) {
    callbacks.copy = CopyBytes;
    callbacks.move = MoveBytes;
    callbacks.fill = FillBytes;
    callbacks.leadingZeros = LeadingZeroBytes;
    callbacks.trailingZeros = TrailingZeroBytes;
}

}  // namespace kv::raster::kit

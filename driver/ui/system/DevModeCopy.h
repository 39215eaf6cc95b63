// How the entry points hand the driver's DEVMODE to a caller's DEVMODE of another size or version:
// the header-preserving copy and the header words a caller's output takes. Plain C++ over the
// bytes of the two blocks (DEVMODEW header: dmSpecVersion at 64, dmDriverVersion at 66, dmSize at
// 68, dmDriverExtra at 70).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::driversystem {

// The four header words of a DEVMODE.
struct DevModeHeader {
    std::uint16_t specVersion = 0;
    std::uint16_t driverVersion = 0;
    std::uint16_t size = 0;          // dmSize: the public part
    std::uint16_t driverExtra = 0;   // dmDriverExtra: the private part
};

inline constexpr std::size_t kDevModeHeaderEnd = 72;  // the header words end here

DevModeHeader ReadDevModeHeader(const void* devMode);
void WriteDevModeHeader(void* devMode, const DevModeHeader& header);

// The header words of a caller's output for an input of the given header, next to the driver's:
// the input's dmSpecVersion and dmSize when its size is smaller than the driver's, else the
// driver's; the input's driver version and extra when its extra is smaller, else the driver's.
DevModeHeader CallerOutputHeader(const DevModeHeader& input, const DevModeHeader& driver);

// Copies the driver's DEVMODE (source) into a caller's block whose header words are already set:
// the smaller public part from the start, the header words of the destination put back (dmSpecVersion
// 0x320 for a 188-byte public part, 0x401 for 220, else its own), then the smaller
// private part behind each public part. -1 for a null block or another driver version (nothing
// copied); else the bytes copied. The destination must hold its dmSize + dmDriverExtra bytes and
// at least the header words.
long CopyDevModeForCaller(void* destination, const void* source);

}  // namespace kv::driversystem

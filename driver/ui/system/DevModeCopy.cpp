#include "driver/ui/system/DevModeCopy.h"

#include <algorithm>
#include <cstring>

namespace kv::driversystem {

namespace {

std::uint16_t Load16(const void* p, std::size_t at) {
    std::uint16_t v;
    std::memcpy(&v, static_cast<const std::uint8_t*>(p) + at, 2);
    return v;
}

void Store16(void* p, std::size_t at, std::uint16_t v) { std::memcpy(static_cast<std::uint8_t*>(p) + at, &v, 2); }

}  // namespace

DevModeHeader ReadDevModeHeader(const void* devMode) {
    return {Load16(devMode, 64), Load16(devMode, 66), Load16(devMode, 68), Load16(devMode, 70)};
}

void WriteDevModeHeader(void* devMode, const DevModeHeader& header) {
    Store16(devMode, 64, header.specVersion);
    Store16(devMode, 66, header.driverVersion);
    Store16(devMode, 68, header.size);
    Store16(devMode, 70, header.driverExtra);
}

DevModeHeader CallerOutputHeader(const DevModeHeader& input, const DevModeHeader& driver) {
    DevModeHeader out = driver;
    if (input.size < driver.size) {
        out.specVersion = input.specVersion;
        out.size = input.size;
    }
    if (input.driverExtra < driver.driverExtra) {
        out.driverVersion = input.driverVersion;
        out.driverExtra = input.driverExtra;
    }
    return out;
}

long CopyDevModeForCaller(void* destination, const void* source) {
    if (!destination || !source) return -1;
    const DevModeHeader src = ReadDevModeHeader(source);
    DevModeHeader dst = ReadDevModeHeader(destination);
    if (src.driverVersion != dst.driverVersion) return -1;
    if (dst.size == 188) dst.specVersion = 0x320;
    else if (dst.size == 220) dst.specVersion = 0x401;
    // The public part: never less than the header words, so that they are put back in place.
    const std::size_t pub = std::max<std::size_t>(std::min(src.size, dst.size), kDevModeHeaderEnd);
    std::memcpy(destination, source, pub);
    WriteDevModeHeader(destination, dst);
    const std::size_t extra = std::min(src.driverExtra, dst.driverExtra);
    std::memcpy(static_cast<std::uint8_t*>(destination) + dst.size, static_cast<const std::uint8_t*>(source) + src.size,
                extra);
    return static_cast<long>(std::min<std::size_t>(src.size, dst.size) + extra);
}

}  // namespace kv::driversystem

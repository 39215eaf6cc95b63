/*
 * Builds a merged DEVMODE from a block of unknown origin without trusting its declared sizes.
 * CopyCallerDevMode starts from the current settings, asks ReadableDevModeBytes how far the source
 * may be read, and overlays public fields in order until one does not fit. Only after all of them
 * fitted does IsOwnDevModeBytes decide whether the private bytes follow.
 */
#include "driver/ui/engine/DevModeImport.h"

#include <cstring>

namespace kv::driverui {

namespace {

// Assembles a little-endian word from single bytes, so p needs no alignment: DC 00 gives 220.
std::uint16_t Load16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

// The public fields of DEVMODEW in their order: offset and size.
struct PublicField {
    std::uint16_t offset, size;
};
// Offsets must stay ascending, because the copy stops at the first field that does not fit. Size
// 64 also marks a name for CopyName.
constexpr PublicField kPublicFields[] = {
    {0, 64},    {64, 2},   {66, 2},   {68, 2},   {70, 2},   {72, 4},   {76, 2},   {78, 2},   {80, 2},
    {82, 2},    {84, 2},   {86, 2},   {88, 2},   {90, 2},   {92, 2},   {94, 2},   {96, 2},   {98, 2},
    {100, 2},   {102, 64}, {166, 2},  {168, 4},  {172, 4},  {176, 4},  {180, 4},  {184, 4},  {188, 4},
    {192, 4},   {196, 4},  {200, 4},  {204, 4},  {208, 4},  {212, 4},  {216, 4},
};

// A name field of 32 characters: at most 31 of the caller's characters and a zero.
void CopyName(std::uint8_t* dst, const std::uint8_t* src) {
    std::size_t n = 0;
    while (n < 31 && (src[2 * n] | src[2 * n + 1])) ++n;
    // Clearing all 64 bytes supplies the terminator and removes the tail of a longer earlier name.
    std::memset(dst, 0, 64);
    std::memcpy(dst, src, 2 * n);
}

}  // namespace

std::size_t ReadableDevModeBytes(const void* devMode, std::size_t available) {
    // dmDriverExtra ends at byte 72, so with fewer bytes the declared length cannot be read.
    if (!devMode || available < 72) return 0;
    const auto* p = static_cast<const std::uint8_t*>(devMode);
    // Added as size_t, since two 16-bit values can reach 131070.
    const std::size_t declared = std::size_t(Load16(p + 68)) + Load16(p + 70);
    return declared < available ? declared : available;
}

int IsOwnDevModeBytes(const void* devMode, std::size_t size, const DriverDevMode& current) {
    if (!devMode || size < kDevModeSize) return 0;
    DriverDevMode other;
    std::memcpy(&other, devMode, kDevModeSize);
    if (other.dmSpecVersion != kDmSpecVersion || other.dmDriverVersion != kDmDriverVersion ||
        other.dmSize != current.dmSize || other.dmDriverExtra != current.dmDriverExtra ||
        other.dmSize != kDmPublicSize || other.dmDriverExtra != kDmDriverExtra)
        return 0;
    if (other.wPrivVersion != current.wPrivVersion || other.wPrivVersionEnd != current.wPrivVersionEnd) return 0;
    // szDriverName must end within its field and equal ours (case-sensitive).
    for (std::size_t i = 0; i < kDriverNameChars; ++i) {
        // Equality is tested first, so a zero on the next line ends both names.
        if (other.szDriverName[i] != current.szDriverName[i]) return 0;
        if (other.szDriverName[i] == 0) return 1;
    }
    return 0;
}

StagedDevMode CopyCallerDevMode(const void* caller, std::size_t available, const DriverDevMode& current,
                                DriverDevMode& stage) {
    StagedDevMode result;
    if (&stage != &current) std::memcpy(&stage, &current, kDevModeSize);
    const std::size_t readable = ReadableDevModeBytes(caller, available);
    if (readable == 0) return result;
    const auto* src = static_cast<const std::uint8_t*>(caller);
    const std::size_t dmSize = Load16(src + 68);
    if (dmSize == 0) return result;
    const std::size_t n = dmSize < readable ? dmSize : readable;
    auto* dst = reinterpret_cast<std::uint8_t*>(&stage);
    for (const PublicField& f : kPublicFields) {
        // With n = 188 the field at 184 is copied and the one at 188 stops the loop; fields
        // already copied stay in stage and complete stays 0.
        if (std::size_t(f.offset) + f.size > n) return result;
        if (f.size == 64) CopyName(dst + f.offset, src + f.offset);
        else std::memcpy(dst + f.offset, src + f.offset, f.size);
    }
    result.complete = 1;
    // Private bytes come only from this driver's own DEVMODE.
    if (IsOwnDevModeBytes(caller, readable, current)) {
        std::memcpy(dst + kDmPublicSize, src + kDmPublicSize, kDmDriverExtra);
        result.own = 1;
    }
    return result;
}

}  // namespace kv::driverui

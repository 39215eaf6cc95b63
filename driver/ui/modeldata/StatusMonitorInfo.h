// The status-monitor information record: what the status-monitor information module answers for
// information kind 3 (ZUV_GetInfoW; the settings engine and job control ask the same module under
// the names TQM_GetInfoW and NSM_GetInfoW). The caller allocates a zero-filled block of the size
// the first call reports; the strings live inside the same block.
//
// The layout is the x64 one in both builds: every pointer sits in an 8-byte slot (the x86 build
// keeps its 4-byte pointer in the low half, the high half zero), and the slot at 60 is unaligned,
// so slots are read and written with memcpy only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kv::modeldata {

struct StatusMonitorInfoLayout {
    static constexpr std::size_t kInstallArgument = 0;   // wide string: value after " /I:"
    static constexpr std::size_t kReaderProgram = 8;     // wide string: status-reader program (codes 2, 9)
    static constexpr std::size_t kProgram3 = 16;         // wide string: program of code 3
    static constexpr std::size_t kMonitorProgram = 24;   // wide string: print-time monitor program (codes 7, 8)
    static constexpr std::size_t kInstallerProgram = 32; // wide string: installer program (codes 0, 1)
    static constexpr std::size_t kMonitorKind = 48;      // u32: status-monitor kind, 1 or 2
    static constexpr std::size_t kStatusModule = 60;     // wide string: the status module (code 6), unaligned
    static constexpr std::size_t kSize = 68;             // the record; the strings follow it in the block
    static constexpr std::size_t kSlot = 8;              // bytes of a pointer slot in both builds
};
static_assert(StatusMonitorInfoLayout::kStatusModule + StatusMonitorInfoLayout::kSlot == StatusMonitorInfoLayout::kSize);
static_assert(sizeof(void*) <= StatusMonitorInfoLayout::kSlot, "a pointer fits its slot in both builds");

// The pointer in the slot at offset (null when the slot is zero).
template <typename T>
inline const T* LoadInfoPointer(const std::uint8_t* record, std::size_t offset) {
    std::uint64_t slot = 0;
    std::memcpy(&slot, record + offset, sizeof slot);
    return reinterpret_cast<const T*>(static_cast<std::uintptr_t>(slot));
}

// Stores a pointer into the slot at offset (the high half zero in the x86 build).
inline void StoreInfoPointer(std::uint8_t* record, std::size_t offset, const void* pointer) {
    const std::uint64_t slot = reinterpret_cast<std::uintptr_t>(pointer);
    std::memcpy(record + offset, &slot, sizeof slot);
}

}  // namespace kv::modeldata

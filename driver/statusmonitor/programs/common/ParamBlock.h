// ParamBlock: the pop-up parameter block (869 bytes, little-endian) that the launcher and the
// print-time monitor hand to the status module, as an argument of PrStartView /
// PrMonitoringStart or as the data of a WM_COPYDATA message to an open status window.
//
//   0  u32 total size (869)        4  u32 header size (40)       8  u32 directory size (48)
//  12  u32 slot capacity (260)    16  u32 item count (3)        20  u32 flag bytes (1)
//  24  16 zero bytes
//  40  directory: 3 x {u32 item offset, u32 item size in bytes, u32 item id, u32 zero}
//  88  u8 flag: the request (2 job progress, 7 printing to a file port, 8 status pop-up)
//  89  3 slots of 260 bytes: item n at 89 + n * 260, a UTF-16 text with its terminating zero
//
// Slots: 0 id 10 the job ID, 1 id 11 the EPM value, 2 id 12 the genuine job ID. An item is
// added only when its slot is below 3 and its (length + 1) * 2 bytes fit the slot; otherwise
// its directory entry stays zero. Plain C++: the same bytes in every build.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t kParamBlockSize = 869;
constexpr size_t kParamBlockHeader = 40;
constexpr size_t kParamBlockDirectory = 48;
constexpr size_t kParamBlockSlot = 260;
constexpr size_t kParamBlockItems = 3;
constexpr size_t kParamBlockFlagOffset = 88;
constexpr size_t kParamBlockSlotsOffset = 89;
static_assert(kParamBlockSlotsOffset + kParamBlockItems * kParamBlockSlot == kParamBlockSize, "pop-up block layout");
static_assert(kParamBlockHeader + kParamBlockDirectory == kParamBlockFlagOffset, "pop-up block layout");

enum ParamBlockRequest : uint8_t { kParamBlockJobProgress = 2, kParamBlockFilePort = 7, kParamBlockStatusPopup = 8 };
enum ParamBlockItemId : uint32_t { kParamItemJobId = 10, kParamItemEpm = 11, kParamItemGenuineJobId = 12 };

class ParamBlock {
public:
    // A fresh block with its header and the request's flag byte.
    explicit ParamBlock(uint8_t request);
    // False (the entry stays zero) when the slot is 3 or more or the text does not fit it.
    bool AddItem(size_t slot, const std::u16string& text, uint32_t id);
    bool AddItem(size_t slot, const wchar_t* text, uint32_t id);
    // The three usual items: job ID, EPM, genuine job ID.
    void AddJobItems(const wchar_t* jobId, const wchar_t* epm, const wchar_t* genuineJobId);

    const uint8_t* Data() const { return m_bytes.data(); }
    uint8_t* Data() { return m_bytes.data(); }
    static constexpr uint32_t Size() { return static_cast<uint32_t>(kParamBlockSize); }

private:
    void Put32(size_t offset, uint32_t value);
    std::array<uint8_t, kParamBlockSize> m_bytes{};
};

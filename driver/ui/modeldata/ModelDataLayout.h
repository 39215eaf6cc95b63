// Layout of the model data file: the file header, the cfg and dat blocks, the LFP and extension
// blocks and the size of every record. The record fields themselves, with the operation that
// reads each, are listed in CfgDatOps.inc.
//
// All numbers in the file are little-endian; offsets are from the start of the file unless a
// block is named. Plain C++: the same header serves the Windows builds and the native build.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::modeldata {

// Constants ------------------------------------------------------------------------------------

inline constexpr std::uint16_t kCfgVersion = 0x0900;          // cfg head word 0x00
inline constexpr std::uint16_t kDatVersion = 0x0900;          // dat header word 0x02

inline constexpr std::size_t kFileHeaderSize = 32;           // bytes used of the file header
inline constexpr std::size_t kCfgHeadSize = 16;
inline constexpr std::size_t kDatHeaderSize = 156;
inline constexpr std::size_t kLfpHeadSize = 16;
inline constexpr std::size_t kExtHeadSize = 8;

// Record sizes of the tables.
inline constexpr std::size_t kModeEntrySize = 128;
inline constexpr std::size_t kDeviceVariantSize = 40;
inline constexpr std::size_t kPaperSize = 56;
inline constexpr std::size_t kTrimSize = 16;
inline constexpr std::size_t kSourceSize = 80;
inline constexpr std::size_t kFourthSize = 16;
inline constexpr std::size_t kLevelSize = 8;
inline constexpr std::size_t kMediaSize = 56;
inline constexpr std::size_t kSeventhSize = 8;
inline constexpr std::size_t kQualitySize = 344;
inline constexpr std::size_t kLfpRecordSize = 16;
inline constexpr std::size_t kExtRowSize = 16;
inline constexpr std::size_t kQualitySubBlockSize = 96;

// Types ----------------------------------------------------------------------------------------

// File header (the first 32 bytes; a shorter header reads as zero-padded).
namespace file_header {
inline constexpr std::size_t kHeaderSize = 0x00;     // u16 header size in bytes; 0 is invalid
inline constexpr std::size_t kDatOffset = 0x08;      // u32 offset of the dat block
inline constexpr std::size_t kCfgOffset = 0x0C;      // u32 offset of the cfg block
inline constexpr std::size_t kLfpOffset = 0x10;      // u32 offset of the LFP block, 0 = none
inline constexpr std::size_t kExtOffset = 0x18;      // u32 offset of the extension block, 0 = none
}  // namespace file_header

// cfg head (16 bytes) followed by the mode-entry table.
namespace cfg_head {
inline constexpr std::size_t kVersion = 0x00;        // u16, must be 0x0900
inline constexpr std::size_t kGroupA = 0x02;         // u16 mode entries of the first group
inline constexpr std::size_t kGroupB = 0x04;         // u16 mode entries of the second group
inline constexpr std::size_t kGroupC = 0x06;         // u16 mode entries of the third group
inline constexpr std::size_t kFavorites = 0x08;      // u16 favourite records of the user-settings file
inline constexpr std::size_t kUserPapers = 0x0A;     // u16 user-paper records of the user-settings file
}  // namespace cfg_head

// dat header (156 bytes) followed by the device-variant records and the eight tables.
namespace dat_header {
inline constexpr std::size_t kVersion = 0x02;        // u16, must be 0x0900
inline constexpr std::size_t kModelValue0C = 0x0C;   // u32 model value (operations 176, 177)
inline constexpr std::size_t kCaps1 = 0x14;          // u32 capability word 1 (operation 1)
inline constexpr std::size_t kCaps2 = 0x18;          // u32 capability word 2 (operation 2)
inline constexpr std::size_t kCaps3 = 0x1C;          // u32 capability word 3 (operation 178)
inline constexpr std::size_t kCaps4 = 0x20;          // u32 capability word 4 (operation 179)
inline constexpr std::size_t kDeviceKey = 0x24;      // u32 device-key descriptor (operations 38-40)
inline constexpr std::size_t kModelFlags28 = 0x28;   // u32 model flags (operation 41)
inline constexpr std::size_t kVariantCount = 0x2C;   // u16 device-variant records
inline constexpr std::size_t kPaperCount = 0x2E;     // u16 records of the paper table
inline constexpr std::size_t kTrimCount = 0x30;      // u16 records of the trim-margin table
inline constexpr std::size_t kSourceCount = 0x32;    // u16 records of the paper-source table
inline constexpr std::size_t kFourthCount = 0x34;    // u16 records of the fourth table
inline constexpr std::size_t kLevelCount = 0x36;     // u16 records of the paper-level table
inline constexpr std::size_t kMediaCount = 0x38;     // u16 records of the media-type table
inline constexpr std::size_t kSeventhCount = 0x3A;   // u16 records of the seventh table
inline constexpr std::size_t kQualityCount = 0x3C;   // u16 records of the media-quality table
inline constexpr std::size_t kValue3E = 0x3E;        // u16 model value (operation 68): watermark capacity
inline constexpr std::size_t kValue40 = 0x40;        // s16 model value (operation 69)
inline constexpr std::size_t kValue42 = 0x42;        // s16 model value (operation 70)
inline constexpr std::size_t kMediaOptionFlags = 0x44;  // u32 media-option flags (GetMediaOptionFlags)
inline constexpr std::size_t kFlags48 = 0x48;        // u32 model flags and value (operations 3, 64)
inline constexpr std::size_t kByte4C = 0x4C;         // u8 model value (operation 65)
inline constexpr std::size_t kByte4D = 0x4D;         // u8 model value (operation 66)
inline constexpr std::size_t kByte4E = 0x4E;         // u8 model value (operation 67)
inline constexpr std::size_t kColorCount = 0x4F;     // u8 colour count (GetColorCount)
inline constexpr std::size_t kByte50 = 0x50;         // u8 model value, kept, no accessor
inline constexpr std::size_t kColorKind = 0x51;      // u8 colour kind (GetColorKind)
inline constexpr std::size_t kBlock58 = 0x58;        // 16 bytes (operation 181; 0x58-0x61: 182-191)
inline constexpr std::size_t kBlock68 = 0x68;        // 16 bytes (operation 194)
inline constexpr std::size_t kValue78 = 0x78;        // u16 model value (operation 192)
inline constexpr std::size_t kDefaultVariant = 0x7A; // u16 default device-variant record (193)
inline constexpr std::size_t kKeyMask = 0x7C;        // u32 device-key byte mask (operation 195)
inline constexpr std::size_t kByte82 = 0x82;         // u8 bit 0: model flag (GetHeaderByte82)
inline constexpr std::size_t kFlags88 = 0x88;        // u32 model flags (operation 282)
inline constexpr std::size_t kFlags8C = 0x8C;        // u32 model flags (operation 180)
}  // namespace dat_header

// Device-variant record (40 bytes).
namespace device_variant {
inline constexpr std::size_t kKey = 0x08;            // 16 bytes: the ink information of the variant
inline constexpr std::size_t kFlags = 0x1C;          // u32 model value, read from record 0 only
inline constexpr std::size_t kKeySize = 16;
}  // namespace device_variant

// LFP head (16 bytes).
namespace lfp_head {
inline constexpr std::size_t kTableOffset = 0x00;    // u16 offset of the LFP table from the block (71)
inline constexpr std::size_t kValue = 0x02;          // u16 model value (72)
inline constexpr std::size_t kFlags = 0x04;          // u32 LFP flags (30, 73)
inline constexpr std::size_t kCount = 0x08;          // u16 LFP records (62)
}  // namespace lfp_head

// Extension head (8 bytes).
namespace ext_head {
inline constexpr std::size_t kRowOffset = 0x00;      // u16 offset of the rows from the block
inline constexpr std::size_t kCountA = 0x02;         // u16 rows of extension list A
inline constexpr std::size_t kCountB = 0x04;         // u16 rows of extension list B
}  // namespace ext_head

// Colour-mode sub-blocks of a media-quality record.
namespace quality {
inline constexpr std::size_t kSubMode1 = 0x38;       // sub-block of colour mode 1
inline constexpr std::size_t kSubMode0 = 0x98;       // sub-block of colour mode 0
inline constexpr std::size_t kSubMode2 = 0xF8;       // sub-block of colour mode 2
// Fields of a colour sub-block (offsets inside it).
inline constexpr std::size_t kSubKind = 0x08;             // s16 kind value (0 and 3: no quality level)
inline constexpr std::size_t kSubResolution = 0x0C;       // s16 x 2 resolution, horizontal and vertical
inline constexpr std::size_t kSubDefaultControl = 0x10;   // u16 x 6 default colour-control mode for
                                                          //   colour management 0, 1, 2, 3, 6, 7
inline constexpr std::size_t kSubControlModes = 0x1C;     // u16 allowed colour-control modes (bit m)
inline constexpr std::size_t kSubDefaultManagement = 0x1E;// u16 default colour-management mode
inline constexpr std::size_t kSubOptions = 0x20;          // u16 x 13 option record
inline constexpr std::size_t kSubQualityId = 0x3C;        // u16 quality id the record prints with
inline constexpr std::size_t kSubFinestDetailState = 0x3E; // u16 finest-detail option: 0 free, 1 fixed on,
                                                          //   other fixed off
inline constexpr std::size_t kModeValues = 0x40;     // u16 x 7 values by mode code (sub-block)
inline constexpr std::size_t kModeValueBits = 0x4E;  // u16 availability bits of those codes
inline constexpr std::size_t kSubBlockSize = 0x60;
}  // namespace quality

// Current-device block (32 bytes), also the layout of the registry item "INKINF".
struct CurrentDevice {
    std::uint32_t valid;       // 0x00 1 = valid
    std::uint32_t keyWidth;    // 0x04 device-key width in bytes
    std::uint8_t key[16];      // 0x08 device key
    std::uint8_t zero[8];      // 0x18 zero
};
static_assert(sizeof(CurrentDevice) == 32);
static_assert(offsetof(CurrentDevice, key) == 0x08);
static_assert(offsetof(CurrentDevice, zero) == 0x18);

// Device-information block (20 bytes, filled by operation 43).
struct DeviceInfoBlock {
    std::uint32_t keyWidth;    // 0x00 device-key width (operation 38)
    std::uint32_t keyLowByte;  // 0x04 low byte of the device-key descriptor (operation 39)
    std::uint32_t kind;        // 0x08 2 when operation 40 with mask 0x4000 holds, else 1
    std::uint32_t caps4Bit28;  // 0x0C 1 when operation 179 with mask 0x10000000 holds, else 0
    std::uint32_t zero;        // 0x10 0
};
static_assert(sizeof(DeviceInfoBlock) == 20);

// Custom-media summary record as the driver-side utility library returns it (12 bytes).
struct CustomMediaSummary {
    std::uint32_t mediaNumber;      // custom media number
    std::uint32_t baseMediaNumber;  // number of the model media type it is based on
    std::uint32_t flags;            // bit 0: no UI number; bit 1: the media is a base media
};
static_assert(sizeof(CustomMediaSummary) == 12);

// Functions ------------------------------------------------------------------------------------

inline std::uint16_t LoadU16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }
inline std::uint32_t LoadU32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline void StoreU16(std::uint8_t* p, std::uint16_t v) { p[0] = static_cast<std::uint8_t>(v); p[1] = static_cast<std::uint8_t>(v >> 8); }
inline void StoreU32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

}  // namespace kv::modeldata

// The enhancement parameter file: per correction class one record of signed offsets added to
// the scene parameters after the automatic analysis. A 96-byte header and a chain of
// directories of 12-byte entries, all numbers little-endian.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/gd/correction/ac_amounts.h"

// One slot of offsets (22 bytes).
struct AcParamRecord {
  std::uint8_t state;              // 0 empty, 1 filled from the default directory, 2 final
  std::int8_t contrastDelta;       // tag 0x4201, added to contrast
  std::int8_t brightnessDelta;     // 0x4202, brightness
  std::int8_t midDelta[3];         // 0x4203, midR, midG, midB
  std::int8_t saturationDelta[3];  // 0x4204, saturationR, G, B
  std::int8_t sharpenDelta;        // 0x4205, sharpenAmount
  std::int8_t greenDelta[3];       // 0x4206, greenAdjust
  std::int8_t blueDelta[3];        // 0x4207, blueAdjust
  std::int8_t redHighDelta[3];     // 0x4208, redHighAdjust
  std::int8_t redMidDelta[3];      // 0x4209, redMidAdjust
};
static_assert(sizeof(AcParamRecord) == 22, "AcParamRecord is the state byte and 21 bytes of fields");

inline constexpr int kAcParamSlots = 6;
inline constexpr std::size_t kAcParamHeaderSize = 96;
inline constexpr std::uint16_t kAcParamRecordTag = 0x4103;
// Paths of 260 UTF-16 units or more are refused.
inline constexpr std::size_t kAcMaxPath = 260;

// How the parse ended.
enum class AcParamParse {
  NotParsed,   // mode class 0: nothing is parsed
  BadHeader,   // short file, wrong magic or a version of 199 or less: slots unchanged
  Malformed,   // a read outside the file: slots unchanged
  Parsed,      // the walk ended (chain end, a directory not starting with 0x4103, a directory seen before)
};

// Parses a whole file into the slots used by the mode class (1: six slots with the record ids
// 1, 2, 3, 5, 13, 14; 2, 3, 5: slot 0 with the id of the class; 0: none). The slots change only
// when the result is Parsed.
AcParamParse AcParseParamFile(const std::uint8_t* data, std::size_t size, std::int32_t modeClass,
                              AcParamRecord slots[kAcParamSlots]);

// Reads the file of the path (UTF-16, zero-terminated) whole, opened shared for reading, and
// parses it as above. False when the path is empty, 260 units or longer, or the file cannot be
// read; the slots are then unchanged.
bool AcReadParamFile(const char16_t* path, std::int32_t modeClass, AcParamRecord slots[kAcParamSlots]);

// Adds the offsets of a slot whose state is not 0 to the scene parameters, each sum clamped to
// -128 .. 127.
void AcApplyParamSlot(const AcParamRecord& slot, AcCorrectionAmounts* scene);

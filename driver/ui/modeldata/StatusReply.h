// The printer's status reply as the driver reads it: the binary form ("@BDC ST2") and the text
// form ("@BDC ST"), parsed into the fields the driver's status functions read. Plain C++.
//
// KV470 points settled for both forms:
// - In the binary form the 16-bit length T after the header line counts the field bytes after
//   itself (as the printer and its emulator send it). Fields are read from offset 2 up to
//   min(2 + T, body length); a field whose 2 + L bytes do not fit there ends the walk.
// - A binary ink entry (field 0x0F) carries the ink code in its first two bytes and a state letter
//   in its third byte (as machine control reads it); an entry of four or more bytes carries the
//   level in its fourth byte, which counts when the third byte is 'i' (the cartridge is normal) or
//   no letter at all, while 'w', 'r', 'n' and 'g' stay the ink's state. A three-byte entry
//   carries the state or level in its third byte. Entry sizes below 3 are refused; entries beyond
//   the model's ink count are dropped.
// - Two one-byte fields of the KV470's binary form carry what the printer-information dialog reads:
//   0x44 the duplex unit (bit 0x04 set: a unit is attached; the field is there only when the
//   printer can tell) and 0x45 the channel on which the printer takes remote commands (4 when it
//   takes them; the field is there only when the printer answers on a channel at all).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::modeldata {

// The model's ink layout (20 bytes, from the model data).
struct InkLayoutBlock {
    std::uint32_t kind;
    std::uint32_t inkCount;   // inks in a row
    std::uint32_t rowCount;   // 1 or 2 (low 16 bits)
    std::uint32_t reverse;    // non-zero: the printer reports the inks in reverse order
    std::uint32_t reserved;
};
static_assert(sizeof(InkLayoutBlock) == 20);

// Ink state flags, one word per ink.
enum InkState : std::uint32_t {
    kInkRE = 0x01,       // "RE" / 'r'
    kInkWE = 0x02,       // "WE" / 'w'
    kInkNA = 0x04,       // "NA" / 'n'
    kInkCI = 0x08,       // "CI" / 'g', 'i', or another state byte above 100
    kInkLevel = 0x10,    // the level byte is valid (0 to 100)
};

struct DeviceRecord {
    std::uint8_t kind = 0;
    std::uint16_t a = 0;
    std::uint8_t b = 0, c = 0;
    std::uint16_t d = 0;
    std::uint8_t e = 0, f = 0, g = 0;
};

template <typename T>
struct Field {
    bool present = false;
    T value{};
};

// Every parsed field with its present flag.
struct StatusFields {
    Field<std::uint8_t> status, error;
    Field<std::vector<std::uint8_t>> warnings;
    Field<std::array<std::uint8_t, 2>> paperPath;      // 255, 255 when absent
    Field<DeviceRecord> device;
    std::uint8_t cartridgeHead = 0;
    Field<std::vector<std::uint8_t>> cartridge;        // one byte per ink and row
    Field<std::uint8_t> cartridgeTrailing;             // 255 when absent
    Field<std::vector<std::uint8_t>> replacement;
    Field<std::vector<std::uint32_t>> inkCodes;
    Field<std::vector<std::uint8_t>> inkLevels;        // 255 where the ink has a state
    Field<std::vector<std::uint32_t>> inkStates;
    Field<std::vector<std::uint32_t>> threeByteValues;
    Field<std::string> binText;                        // "SB:" and the text
    Field<std::uint8_t> byte14, byte18, byte1C, byte1D, byte27, byte31;
    Field<std::uint8_t> duplexUnit44, remoteChannel45;
    Field<std::vector<std::uint8_t>> list15, binStatus1B, list24, list29, list2A, list39;
    Field<std::vector<std::uint8_t>> record20;         // code, length, payload
    Field<std::string> serial;
    Field<std::uint32_t> value28;
    Field<std::vector<std::uint8_t>> inkField0F;       // the raw field: code, length, payload
};

// The duplex unit as the printer reports it: known 1 when the reply tells, state bit 0x04 when a
// unit is attached.
struct DuplexUnitRecord {
    std::uint16_t known = 0;
    std::uint8_t state = 0;
};
inline constexpr std::uint8_t kDuplexUnitPresent = 0x04;
// The connection the reply came with: connected non-zero when the printer names its channel, the
// channel 4 when remote commands can be exchanged.
struct ConnectionRecord {
    std::uint32_t connected = 0;
    std::uint32_t channel = 0;
};
inline constexpr std::uint32_t kRemoteCommandChannel = 4;
DuplexUnitRecord DuplexUnitOf(const StatusFields& fields);
ConnectionRecord ConnectionOf(const StatusFields& fields);

// 0 parsed and valid, -1 not a status reply or not valid. fields is cleared first.
int ParseStatusReply(const std::uint8_t* reply, std::size_t length, const InkLayoutBlock* layout, StatusFields& fields,
                     bool& binary);

// Low 16 bits: flags of the selected inks, high 16 bits: the others; bit 0 an ink-low warning
// (codes 0x10-0x1F), bit 1 an ink level of 0.
std::uint32_t InkErrorFlags(const StatusFields& fields, bool binary, const InkLayoutBlock* layout, std::uint32_t mask);

// The caller's ink record (32-bit fields).
struct InkRecord {
    std::uint32_t valid;
    std::uint32_t inkCount;
    std::uint32_t firstRow[10];
    std::uint32_t extraFlag;
    std::uint32_t extraValue;
    std::uint32_t paperPathFlag;
    std::uint32_t paperPathValue;
    std::uint32_t reserved[2];
    std::uint32_t secondRow[10];
};
void FillInkLevels(const StatusFields& fields, const InkLayoutBlock* layout, InkRecord& record);

// A stored reply is fresh when it is of today (local time) and 0 to 2 minutes old, counted
// across at most one hour boundary. Times are SYSTEMTIME fields: year, month, day of week, day,
// hour, minute, second, ms.
bool IsStoredReplyFresh(const std::uint16_t stored[8], const std::uint16_t now[8]);

// The argument line of the status-reader program (UTF-16, no terminator).
std::u16string StatusReaderArguments(const std::u16string& printer, const std::u16string& driver);

}  // namespace kv::modeldata

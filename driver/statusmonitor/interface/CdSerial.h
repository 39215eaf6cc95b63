// The printer's serial id in its answer to the "cd" command (data number n): somewhere the
// text "cd:nn", then ":NA", ":BUSY", or a 16-bit length L and the data block. In the block the
// serial is the short form (10 characters at position 32, or 47 when the byte after the "/"
// behind the first L bytes is 17 or more) or the long form (18 characters at position 32).
// Read only within the reply's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

constexpr uint8_t kSerialShortForm = 1;
constexpr uint8_t kSerialLongForm = 0;
constexpr uint8_t kSerialNone = 255;

struct CdSerial {
    std::vector<uint8_t> bytes;   // 10 or 18
    uint8_t kind = kSerialNone;
};

// 0 and the serial; -60 no data (":NA", a zero length, no "cd:nn", a serial past the block);
// -61 busy. The serial's acceptance (AcceptableSerial) is the caller's.
int32_t FindCdSerial(const uint8_t* reply, size_t length, uint8_t dataNumber, CdSerial& out);
// The first ten bytes are '0' to '9' or 'A' to 'Z'.
bool AcceptableSerial(const uint8_t* serial, size_t length);
// The "cd" command of a data number: "cd" 01 00 n.
void CdCommand(uint8_t dataNumber, uint8_t out[5]);

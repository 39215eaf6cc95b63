// Text helpers of the request module: hex text to bytes and numbers, reply results, hex dumps.
#pragma once

#include "station/machinecontrol/MCByte.h"

#include <cstddef>
#include <cstdint>
#include <string>

// Hex text to bytes: an odd length gets a "0" in front; a pair that holds a character that is no
// hex digit gives the byte 0; a character with the top bit set gives -1013.
int ConvertAscii2Bytes(const char* text, size_t length, CMCByte& out);
// ConvertAscii2Bytes, then 1, 2 or 4 bytes most significant first; any other count gives 0.
int ConvertAscii2Int(const char* text, size_t length, int32_t& value);
// Four characters as two hex pairs, least significant pair first ("3412" gives 0x1234);
// shorter text as one hex number; null gives 0.
uint16_t ConvertAscii2Word(const char* text);
// Eight characters as two words, low half first; shorter text as ConvertAscii2Word.
uint32_t ConvertAscii2DWord(const char* text);
// Scans pairs of hex digits into out when the capacity holds digitCount / 2 bytes.
void ConvertHex2Bytes(const char* text, size_t digitCount, uint8_t* out, size_t capacity);
// "%02X " per byte appended to out; a length of 0 leaves it unchanged.
void FormatHexDump(const uint8_t* bytes, size_t length, std::wstring& out);
std::string FormatHexDumpA(const uint8_t* bytes, size_t length);
// "OK" 0, "NA" -1111, "BUSY" -1112, anything else -1110 (case-sensitive).
int ConvertResult(const std::string& text);

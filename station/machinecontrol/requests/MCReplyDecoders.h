// Decoders of the printer's replies into request records, and the range and layout rules of the
// NVRAM and correction-data areas. Plain C++: every input is bytes received from the printer or
// read from a file, so each decoder bounds what it reads and what it writes.
#pragma once

#include "station/machinecontrol/MCByte.h"
#include "station/machinecontrol/requests/MCRecords.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Printer time: 6 bytes {year - 2000, month, day, hour, minute, second} or 7 bytes {year as a
// little-endian u16, month, ...}, local time without daylight saving, as seconds since 1970
// (mktime); any other length converts an all-zero calendar time.
int64_t MCPrinterTimeToTime(const uint8_t* bytes, size_t length);

// ANSI text (the system code page) into a slot of `units` UTF-16 units: at most units - 1
// characters and a terminating zero; the units after it are zero.
void MCAnsiToSlot(const char* text, size_t length, char16_t* slot, size_t units);

// Splits at every delimiter; empty pieces count (",A,,B," gives five pieces, "" one).
std::vector<std::string> MCSplitString(const std::string& text, char delimiter);

// Job information: the reply text after "@BDC PS\r\nji:" (hex digits up to the first ';').
// -1110 without ';' or when the digits decode to fewer than the 103 bytes the record is made of.
constexpr size_t MCJobInfo_DecodedSize = 103;
int MCDecodeJobInfo(const uint8_t* text, size_t length, MC_JobInfo& out);

// The params of the "lb 01H 01H" reply as texts.
struct MCCurrentSettingsTexts {
    std::string serial, id, totalPrint, cutter, time, nc, ch, eco, buzzer;
};
void MCDecodeCurrentSettings(const MCCurrentSettingsTexts& in, MC_CurrentSettings& out);
// The USB id bytes of the id text (1 to 36 characters; else all zero).
void MCDecodeUsbId(const std::string& idText, uint8_t (&out)[18]);

// Cartridge chip reply (raw): 0, -1110 short or without data, -1111 "ii:NA;".
int MCDecodeCsicInfo(const uint8_t* reply, size_t length, MC_CsicInfo& out);
// T-code reply (raw): 0, -1110 short or without data, -1111 another header.
int MCDecodeCsicTCode(const uint8_t* reply, size_t length, MC_CsicTCode& out);
// Colour values: hex numbers separated by ','.
void MCDecodeCsicColorInfo(const std::string& text, MC_CsicColorInfo& out);

// Nozzle groups m1 .. m6: 1 where the text contains "01".
void MCDecodeNozzleResult(const std::string (&groups)[6], uint8_t (&flags)[6]);
// Paper remain params m1 .. m4.
void MCDecodePaperRemain(const std::string (&m)[4], MC_PaperRemain& out);
// One error-history record from its params m1 .. m7.
MC_ErrorHistoryEntry MCDecodeErrorHistoryEntry(const std::string (&m)[7]);

// "lb" data replies read without the table (media table "0A", heater "0B"): the bytes of the hex
// value. -1111 the not-available form, -1112 the busy form, -1110 any other form or no ';'.
int MCDecodeLbDataReply(const uint8_t* reply, size_t length, const char* code, CMCByte& out);

// NVRAM: a range lies within the 8192 bytes (computed in 32 bits).
bool MCNvramRangeValid(uint32_t start, uint32_t count);
// Addresses that a read-back does not compare.
bool MCNvramInVerificationGap(uint32_t address);
// Compares a written piece with the hex text read back: 0, or -1106 for another length or the
// first differing byte outside the gaps (its address and bytes stored when given).
struct MCNvramMismatch {
    uint32_t address = 0;
    uint8_t read = 0;
    uint8_t written = 0;
};
int MCNvramCompare(uint32_t start, const uint8_t* written, size_t count, const CMCByte& readBackText,
                   MCNvramMismatch* mismatch);
// A whole-NVRAM file: two hex characters per byte, exactly 8192 bytes (a file of 16 384 or, with
// a line end, 16 385 characters). 0, or -1002 for any other size.
int MCParseNvramFile(const std::string& content, std::vector<uint8_t>& out);

// Correction areas: block n (from 1) of a chain of blocks that each start with their own u32
// little-endian length. 0 with its offset and length; -1004 for n <= 0; -1002 when the chain is
// broken (fewer than four bytes left, a zero length, a block past `limit`).
int MCFindChainBlock(const uint8_t* area, size_t total, int n, size_t& offset, uint32_t& length);
// A BRS piece's data ends in 3B 0C: 0 with the two bytes cut off (fewer than three bytes: left as
// it is), -1104 when they are missing.
int MCStripPieceTerminator(CMCByte& data);

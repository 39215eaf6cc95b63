// The pass-through commands' network form and the printer's answers as the status module reads
// them: the SNMP request carrying a command, the answer of an SNMP response and the version
// data of a firmware-version reply. Read only within the bytes given.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The object identifier of a network command holds at most this many bytes.
constexpr size_t kD4MaxObjectIdBytes = 128;

// The SNMP GetRequest carrying the command (empty when the command is empty or its object
// identifier would pass 128 bytes).
std::vector<uint8_t> BuildD4CommandPacket(const uint8_t* command, size_t length);
// The answer of an SNMP response: the value content, without its first byte, of the last
// binding whose value holds 2 bytes or more; false when the packet does not decode, reports an
// error, or carries no answer.
bool D4AnswerOfResponse(const uint8_t* packet, size_t length, std::vector<uint8_t>& answer);
// The version data of a "vi" reply (bytes 6 .. length - 2 after the "@BDC PS" 0D 0A header
// when it has one: "vi:00:KV10.00;" 0C gives "KV10.00"); false for the refusal and busy forms
// and for replies under 8 bytes.
bool FirmwareVersionOfReply(const uint8_t* reply, size_t length, std::vector<uint8_t>& version);

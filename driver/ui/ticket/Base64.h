// The base64 codec of the DEVMODE snapshot parameter: standard alphabet, "=" padding, no line
// breaks. Plain C++; the decoder is a reader of outside text (fuzz target ticket_base64_fuzz).
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::ticket {

// Encodes byteCount bytes into text (capacity in characters, updated to the characters written);
// 1 on success, 0 when an argument is missing or the capacity is too small. No terminating zero
// is written.
int EncodeBase64(const std::uint8_t* bytes, int byteCount, char16_t* text, int* capacityInOut);
// The text buffer the encoder needs for n bytes, terminating zero included.
int Base64TextCapacity(int n);
// Decodes up to charCount characters into bytes (capacity in bytes, updated to the bytes
// written); stops at "=" or when the capacity is full; 1 on success, 0 for a character outside
// the alphabet or a missing argument.
int DecodeBase64(const char16_t* text, int charCount, std::uint8_t* bytes, int* capacityInOut);

}  // namespace kv::ticket

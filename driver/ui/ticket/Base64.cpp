/*
 * Turns bytes into base64 text in UTF-16 and back. The encoder works in groups of three bytes,
 * while the decoder gathers six bits per character and emits a byte as soon as eight are there.
 * Both take the capacity through a pointer and overwrite it with the count written only on
 * success; after a 0 it is unchanged, though the buffer may already be partly filled.
 */
#include "driver/ui/ticket/Base64.h"

namespace kv::ticket {

namespace {
constexpr char16_t kAlphabet[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The inverse of kAlphabet: the two must keep the same order. Everything else gives -1, line
// breaks and spaces included.
int Sextet(char16_t c) {
    if (c >= u'A' && c <= u'Z') return c - u'A';
    if (c >= u'a' && c <= u'z') return c - u'a' + 26;
    if (c >= u'0' && c <= u'9') return c - u'0' + 52;
    if (c == u'+') return 62;
    if (c == u'/') return 63;
    return -1;
}
}  // namespace

// Exact for multiples of three (3 bytes: 4 + 0 + 1 = 5), otherwise slightly generous: 1 byte gives
// 1 + 4 + 1 = 6.
int Base64TextCapacity(int n) { return (4 * n) / 3 + (n % 3 ? 4 : 0) + 1; }

int EncodeBase64(const std::uint8_t* bytes, int byteCount, char16_t* text, int* capacityInOut) {
    if (!bytes || byteCount <= 0 || !text || !capacityInOut || *capacityInOut <= 0) return 0;
    int capacity = *capacityInOut, written = 0;
    for (int i = 0; i < byteCount; i += 3) {
        // Keeps one character free beyond each group, so 3 bytes need a capacity of 5, not 4,
        // although no terminator is written.
        if (written + 4 >= capacity) return 0;
        int left = byteCount - i;
        std::uint32_t v = static_cast<std::uint32_t>(bytes[i]) << 16;
        if (left > 1) v |= static_cast<std::uint32_t>(bytes[i + 1]) << 8;
        if (left > 2) v |= bytes[i + 2];
        text[written++] = kAlphabet[(v >> 18) & 63];
        text[written++] = kAlphabet[(v >> 12) & 63];
        // Missing bytes count as zero bits in v and show as padding: the single byte 0x4D becomes
        // "TQ==".
        text[written++] = left > 1 ? kAlphabet[(v >> 6) & 63] : u'=';
        text[written++] = left > 2 ? kAlphabet[v & 63] : u'=';
    }
    *capacityInOut = written;
    return 1;
}

int DecodeBase64(const char16_t* text, int charCount, std::uint8_t* bytes, int* capacityInOut) {
    if (!text || charCount <= 0 || !bytes || !capacityInOut || *capacityInOut <= 0) return 0;
    int capacity = *capacityInOut, written = 0;
    std::uint32_t acc = 0;
    for (int i = 0; i < charCount; ++i) {
        if (text[i] == u'=') break;
        int s = Sextet(text[i]);
        if (s < 0) return 0;
        int pos = i % 4;
        if (pos == 0) {
            // The first character of a group holds only six bits, so it yields no byte; a lone one
            // at the end is dropped.
            acc = static_cast<std::uint32_t>(s);
            continue;
        }
        acc = (acc << 6) | static_cast<std::uint32_t>(s);
        // The second, third and fourth character each complete one byte.
        int bits = 6 * (pos + 1) - 8 * pos;  // bits left over after the completed byte: 4, 2, 0
        // For "TQ", acc is 19 * 64 + 16 = 1232 and bits is 4, so the byte is 1232 >> 4 = 77, or
        // 0x4D.
        bytes[written++] = static_cast<std::uint8_t>(acc >> bits);
        acc &= (1u << bits) - 1;
        // Characters after a full buffer are not examined, and the result is still 1.
        if (written == capacity) break;
    }
    *capacityInOut = written;
    return 1;
}

}  // namespace kv::ticket

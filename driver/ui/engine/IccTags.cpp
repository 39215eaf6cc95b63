/*
 * Turns raw big-endian ICC bytes into host numbers, strings and lists. Each decoder checks the
 * pointer and a minimum size first, then reads at fixed or computed offsets that it compares with
 * the size. Input that is too short gives an empty or false result, while a list that breaks off
 * midway keeps the entries already read.
 */
#include "driver/ui/engine/IccTags.h"

#include <algorithm>

namespace kv::driverui {

namespace {
std::uint16_t Be16(const std::uint8_t* p) { return static_cast<std::uint16_t>((p[0] << 8) | p[1]); }
std::uint32_t Be32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}
}  // namespace

IccHeaderInfo DecodeIccHeader(const std::uint8_t* header, std::size_t size) {
    IccHeaderInfo info;
    if (!header || size < kIccHeaderSize) return info;
    info.valid = Be32(header + 36) == 0x61637370;    // 'acsp'
    info.printer = Be32(header + 12) == 0x70727472;  // 'prtr'
    const std::uint8_t* d = header + 24;             // six 16-bit numbers: year, month, day, hour, minute, second
    // Year 2024 and month 3 give 0x07E80003.
    info.dateTime[0] = (std::uint32_t(Be16(d)) << 16) | Be16(d + 2);
    info.dateTime[1] = (std::uint32_t(Be16(d + 4)) << 16) | Be16(d + 6);
    info.dateTime[2] = (std::uint32_t(Be16(d + 8)) << 16) | Be16(d + 10);
    return info;
}

std::string DecodeDescTag(const std::uint8_t* element, std::size_t size) {
    if (!element || size < 12) return {};
    // The size check above keeps size - 12 from wrapping around in the bound below.
    const std::size_t count = Be32(element + 8);
    // The count is the element's word: bounded by the bytes the element has and by the field.
    std::size_t n = std::min({count, size - 12, kProfileTextChars - 1});
    std::string text(reinterpret_cast<const char*>(element + 12), n);
    const std::size_t zero = text.find('\0');
    if (zero != std::string::npos) text.resize(zero);
    return text;
}

bool DecodeLutiTag(const std::uint8_t* element, std::size_t size, std::uint16_t& value) {
    if (!element || size < 10) return false;
    value = Be16(element + 8);
    return true;
}

std::vector<std::string> DecodeDrvnTag(const std::uint8_t* element, std::size_t size) {
    std::vector<std::string> names;
    if (!element || size < 10) return names;
    const std::uint16_t count = Be16(element + 8);
    std::size_t at = 10;
    for (std::uint16_t i = 0; i < count && at + 2 <= size; ++i) {
        const std::size_t length = Be16(element + at);
        if (length == 0 || at + 2 + length > size) break;
        std::string name(reinterpret_cast<const char*>(element + at + 2), std::min(length, kProfileTextChars - 1));
        const std::size_t zero = name.find('\0');
        if (zero != std::string::npos) name.resize(zero);
        names.push_back(std::move(name));
        // Steps by the full stored length even when the name was cut to 259 bytes or at a zero;
        // otherwise the next length would be read from inside this name.
        at += 2 + length;
    }
    return names;
}

std::vector<std::uint32_t> DecodeMdeaTag(const std::uint8_t* element, std::size_t size) {
    std::vector<std::uint32_t> ids;
    if (!element || size < 10) return ids;
    const std::size_t first = Be16(element + 8);
    // Skips a first table of 4-byte entries: with first = 3 the second count sits at 10 + 12 = 22
    // and its ids start at 24.
    const std::size_t second = 10 + 4 * first;
    if (second + 2 > size) return ids;
    const std::size_t count = std::min<std::size_t>(Be16(element + second), kProfileMediaIds);
    for (std::size_t i = 0; i < count && second + 2 + 4 * (i + 1) <= size; ++i) ids.push_back(Be32(element + second + 2 + 4 * i));
    return ids;
}

}  // namespace kv::driverui

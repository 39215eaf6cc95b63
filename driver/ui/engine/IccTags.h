// Decoders of the ICC profile parts the settings engine reads: the header fields (signature,
// device class, creation date) and the elements of the tags 'desc', 'LUTI', 'drvn' and 'mdea'.
// Plain C++ over the element bytes as the colour system returns them (numbers big-endian); every
// count in an element is bounded by the element's size and by the field it fills.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv::driverui {

inline constexpr std::uint32_t kIccTagDesc = 0x64657363;  // 'desc'
inline constexpr std::uint32_t kIccTagLuti = 0x4C555449;  // 'LUTI'
inline constexpr std::uint32_t kIccTagDrvn = 0x6472766E;  // 'drvn'
inline constexpr std::uint32_t kIccTagMdea = 0x6D646561;  // 'mdea'
inline constexpr std::size_t kIccHeaderSize = 128;
inline constexpr std::size_t kProfileTextChars = 260;      // file-name and description fields
inline constexpr std::size_t kProfileMediaIds = 10;

struct IccHeaderInfo {
    bool valid = false;    // signature "acsp"
    bool printer = false;  // device class "prtr"
    // The creation date-time as the colour system's header gives it: year << 16 | month,
    // day << 16 | hour, minute << 16 | second.
    std::uint32_t dateTime[3] = {};
};

// The header (at least 128 bytes, else nothing valid).
IccHeaderInfo DecodeIccHeader(const std::uint8_t* header, std::size_t size);
// The ASCII text of a 'desc' element, at most kProfileTextChars - 1 bytes; empty when the
// element is too short or its count is 0.
std::string DecodeDescTag(const std::uint8_t* element, std::size_t size);
// The 16-bit value of a 'LUTI' element; false when the element is too short.
bool DecodeLutiTag(const std::uint8_t* element, std::size_t size, std::uint16_t& value);
// The driver names of a 'drvn' element (each at most kProfileTextChars - 1 bytes); the list ends
// at its count, an entry of length 0 or the end of the element.
std::vector<std::string> DecodeDrvnTag(const std::uint8_t* element, std::size_t size);
// The first media ids (at most kProfileMediaIds) of an 'mdea' element, as many as fit.
std::vector<std::uint32_t> DecodeMdeaTag(const std::uint8_t* element, std::size_t size);

}  // namespace kv::driverui

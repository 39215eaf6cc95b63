// The parser of the maker's text profile files (the preset list): an INI-like narrow text in
// the ANSI code page whose keys hold lists of values, values may be quoted, and lines are
// switched per platform with #if / #elif / #else / #endif. Double-byte characters stay whole
// and are never taken for delimiters. Plain C++; the file buffer is the Windows part.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace kv::driverui {

// Error codes of the parser and its buffers.
enum : std::int32_t {
    QYUTIL_OK = 0,
    QYUTIL_OUT_OF_MEMORY = 1,
    QYUTIL_NO_INPUT = 2,   // null or empty text, null token start, no buffer block
    QYUTIL_SYNTAX = 3,     // section header without ']', key line without '='
    QYUTIL_OPEN = 5,       // the file cannot be opened
    QYUTIL_READ = 6,       // size unknown or 2 GiB or more, or the read failed
    QYUTIL_DIRECTIVE = 7,  // unknown directive or symbol, directive out of order, duplicate key
    QYUTIL_OTHER = 12,     // any other exception
};

class QyUtilException {
public:
    explicit QyUtilException(std::int32_t code) : m_code(code) {}
    std::int32_t Code() const { return m_code; }

private:
    std::int32_t m_code;
};

// One heap block, freed with the object.
class QyUtilStackBuffer {
public:
    QyUtilStackBuffer() = default;
    QyUtilStackBuffer(const QyUtilStackBuffer&) = delete;
    QyUtilStackBuffer& operator=(const QyUtilStackBuffer&) = delete;
    virtual ~QyUtilStackBuffer() = default;
    // Frees the block held and allocates `size` bytes (std::bad_alloc when it cannot).
    std::uint8_t* Allocate(std::size_t size);
    std::uint8_t* Data() const { return m_block.get(); }

private:
    std::unique_ptr<std::uint8_t[]> m_block;
};

using ProfileValues = std::vector<std::string>;
// The keys of one section, in byte order (std::string compares bytes as unsigned values).
using ProfileLine = std::map<std::string, ProfileValues>;

class QyUtilProfileFile : public std::map<std::string, ProfileLine> {
public:
    QyUtilProfileFile();
    virtual ~QyUtilProfileFile() = default;

    // Replaces the content with what `length` bytes of text hold (no NUL needed). Never throws.
    std::int32_t Parse(const char* text, std::int32_t length);
    std::int32_t GetValues(const std::string& section, const std::string& key, ProfileValues& values, bool& found) const;
    // Enumeration of one section's keys, on a copy.
    std::int32_t BeginSection(const std::string& section, bool& hasKeys);
    std::int32_t NextKey(std::string& key, ProfileValues& values, bool& isLast);

private:
    std::int32_t ParseLines(const char* text, std::int32_t length);
    std::int32_t InterpretLine(const char* line);
    std::int32_t InterpretDirective(const char* text);

    std::int32_t m_activeMask = 7;
    std::int32_t m_remainingMask = 0;
    std::int32_t m_lastDirective = 3;
    std::map<std::string, std::int32_t> m_symbols;
    std::map<std::string, std::int32_t> m_directives;
    std::string m_section;
    ProfileLine m_enumeration;
    ProfileLine::const_iterator m_position;
};

// Shared narrow-text routines.
bool IsLeadByte(const char* p);
const char* SkipSpaces(const char* p);
// One token from `start` (see the parser): the cursor ends on the delimiter or stop byte that
// ended it, past the white space that ended it, or on the NUL. QYUTIL_NO_INPUT for a null start.
std::int32_t ReadToken(std::string& out, const char* start, char delimiter, bool stopAtSpace, bool doubled,
                       char stop, const char** cursor);

}  // namespace kv::driverui

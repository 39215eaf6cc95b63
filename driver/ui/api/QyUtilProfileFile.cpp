/*
 * Parses a text profile of sections, keys and value lists into the map that the class itself is,
 * with #if blocks selecting lines by platform. Parse clears the map, splits the text into lines
 * and interprets them in order, stopping at the first error with the keys of earlier lines still
 * stored. The section name and directive state carry over from line to line. Double-byte
 * characters are kept whole, so that a trail byte is not taken for a delimiter. Afterwards
 * GetValues looks up one key, while BeginSection and repeated NextKey calls walk a section.
 */
#include "driver/ui/api/QyUtilProfileFile.h"

#include "driver/ui/api/CodePage.h"

#include <new>

namespace kv::driverui {

namespace {

bool IsAsciiSpace(unsigned char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

enum Directive : std::int32_t { kIf = 0, kElif = 1, kElse = 2, kEndif = 3 };

// Every operation's outer frame: the parser's own code, out of memory, anything else.
template <class F>
std::int32_t Guarded(F&& body)
{
    try {
        return body();
    } catch (const QyUtilException& e) {
        return e.Code();
    } catch (const std::bad_alloc&) {
        return QYUTIL_OUT_OF_MEMORY;
    } catch (...) {
        return QYUTIL_OTHER;
    }
}

}  // namespace

// The old block is released first, so pointers from an earlier call die here even if the new
// allocation throws. Size 0 still yields one byte and a non-null pointer.
std::uint8_t* QyUtilStackBuffer::Allocate(std::size_t size)
{
    m_block.reset();
    m_block.reset(new std::uint8_t[size ? size : 1]);
    return m_block.get();
}

// A lead byte counts only with another byte after it, so callers can take two bytes without
// passing the terminator.
bool IsLeadByte(const char* p)
{
    return p != nullptr && p[0] != '\0' && p[1] != '\0' && IsCodePageLeadByte(static_cast<unsigned char>(p[0]));
}

const char* SkipSpaces(const char* p)
{
    if (p == nullptr) return p;
    while (*p != '\0' && !IsLeadByte(p)) {
        const auto c = static_cast<unsigned char>(*p);
        if (c >= 128 || !IsAsciiSpace(c)) break;
        ++p;
    }
    return p;
}

// Leaves the cursor on the character that ended the token, which callers test to tell a complete
// token from a broken one. When a space ends it, the cursor moves past the whole run, so reading
// the key of "key = 1" still ends on the equals sign.
std::int32_t ReadToken(std::string& out, const char* start, char delimiter, bool stopAtSpace, bool doubled, char stop,
                       const char** cursor)
{
    out.clear();
    if (start == nullptr) return QYUTIL_NO_INPUT;
    const char* p = start;
    bool trail = false;
    while (*p != '\0') {
        const char c = *p;
        if (trail) {
            out.push_back(c);
            trail = false;
            ++p;
        } else if (IsLeadByte(p)) {
            out.push_back(c);
            trail = true;
            ++p;
        } else if (stop != '\0' && c == stop) {
            break;
        } else if (delimiter != '\0' && c == delimiter) {
            // With doubled set, two delimiters stand for one literal character: a""b" yields a"b
            // and stops at the last quote.
            if (doubled && p[1] == delimiter) {
                out.push_back(c);
                p += 2;
                continue;
            }
            break;
        } else if (stopAtSpace && static_cast<unsigned char>(c) < 128 && IsAsciiSpace(static_cast<unsigned char>(c))) {
            p = SkipSpaces(p);
            break;
        } else {
            out.push_back(c);
            ++p;
        }
    }
    if (cursor) *cursor = p;
    return QYUTIL_OK;
}

QyUtilProfileFile::QyUtilProfileFile()
    : m_symbols{{"WIN32", 1}, {"MACOSX", 4}, {"MAC", 6}},
      m_directives{{"if", kIf}, {"elif", kElif}, {"else", kElse}, {"endif", kEndif}}
{
    m_position = m_enumeration.end();
}

std::int32_t QyUtilProfileFile::Parse(const char* text, std::int32_t length)
{
    return Guarded([&] {
        clear();
        if (text == nullptr || length <= 0) return static_cast<std::int32_t>(QYUTIL_NO_INPUT);
        return ParseLines(text, length);
    });
}

std::int32_t QyUtilProfileFile::ParseLines(const char* text, std::int32_t length)
{
    // Lines: 0x1A dropped, LF / CR / CR LF end a line, a lead byte takes its next byte along.
    std::vector<std::string> lines;
    std::string line;
    bool pending = false;  // bytes added since the last break
    for (std::int32_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (c == '\x1A') continue;
        if (c == '\n' || c == '\r') {
            if (c == '\r' && i + 1 < length && text[i + 1] == '\n') ++i;
            lines.push_back(std::move(line));
            line.clear();
            pending = false;
            continue;
        }
        line.push_back(c);
        pending = true;
        // The text need not be terminated, so the length is tested before IsLeadByte looks at the
        // next byte.
        if (i + 1 < length && IsLeadByte(text + i)) {
            line.push_back(text[i + 1]);
            ++i;
        }
    }
    if (pending) lines.push_back(std::move(line));

    // Outside a block all three platform bits are active; InterpretLine obeys bit 1, the one WIN32
    // stands for.
    m_activeMask = 7;
    m_remainingMask = 0;
    m_lastDirective = kEndif;
    m_section.clear();
    for (const std::string& l : lines) {
        const std::int32_t code = InterpretLine(l.c_str());  // up to the line's first NUL
        if (code != QYUTIL_OK) return code;
    }
    return static_cast<std::int32_t>(QYUTIL_OK);
}

std::int32_t QyUtilProfileFile::InterpretLine(const char* line)
{
    const char* p = SkipSpaces(line);
    // Directives come before the activity test; otherwise the #else or #endif that ends a skipped
    // block would be skipped too.
    if (*p == '#') return InterpretDirective(p + 1);
    if ((m_activeMask & 1) == 0) return QYUTIL_OK;
    const char* cursor = nullptr;
    if (*p == '[') {
        std::string name;
        ReadToken(name, p + 1, ']', false, false, '\0', &cursor);
        if (*cursor != ']') return QYUTIL_SYNTAX;
        m_section = std::move(name);
        return QYUTIL_OK;
    }
    if (*p == '\0' || *p == ';') return QYUTIL_OK;

    std::string key;
    ReadToken(key, p, '=', true, false, ';', &cursor);
    if (*cursor != '=') return QYUTIL_SYNTAX;
    cursor = SkipSpaces(cursor + 1);

    ProfileValues values;
    // The list a, "b,c", gives three values: a, then b,c whose comma is protected by the quotes,
    // then an empty one for the trailing comma.
    for (;;) {
        if (*cursor == '\0') break;
        bool quoted = false;
        if (!IsLeadByte(cursor)) {
            const auto c = static_cast<unsigned char>(*cursor);
            if (c < 128 && IsAsciiSpace(c)) {
                cursor = SkipSpaces(cursor);
                continue;
            }
            if (c == '"') {
                quoted = true;
                ++cursor;
            } else if (c == ';') {
                break;
            }
        }
        std::string value;
        if (quoted)
            ReadToken(value, cursor, '"', false, true, '\0', &cursor);
        else
            ReadToken(value, cursor, ',', true, false, ';', &cursor);
        values.push_back(std::move(value));
        if (quoted && *cursor == '"') ++cursor;
        cursor = SkipSpaces(cursor);
        if (*cursor != ',') break;
        cursor = SkipSpaces(cursor + 1);
        if (*cursor == '\0') {
            values.emplace_back();
            break;
        }
    }
    if (key.empty()) return QYUTIL_OK;
    const auto section = find(m_section);
    // A key may be set once per section, even if the section heading is repeated further down.
    // Skipped lines do not get here, so separate platform blocks can set the same key.
    if (section != end() && section->second.count(key) != 0) return QYUTIL_DIRECTIVE;
    (*this)[m_section].emplace(std::move(key), std::move(values));
    return QYUTIL_OK;
}

std::int32_t QyUtilProfileFile::InterpretDirective(const char* text)
{
    const char* cursor = nullptr;
    std::string name;
    ReadToken(name, SkipSpaces(text), '\0', true, false, ';', &cursor);
    const auto directive = m_directives.find(name);
    if (directive == m_directives.end()) return QYUTIL_DIRECTIVE;
    const std::int32_t next = directive->second;
    // Blocks do not nest: after if or elif another if is refused, after else only endif fits, and
    // otherwise only if.
    const bool allowed = (m_lastDirective == kIf || m_lastDirective == kElif) ? next != kIf
                         : m_lastDirective == kElse                          ? next == kEndif
                                                                             : next == kIf;
    if (!allowed) return QYUTIL_DIRECTIVE;
    m_lastDirective = next;
    std::string symbol;
    ReadToken(symbol, SkipSpaces(cursor), '\0', true, false, ';', &cursor);
    std::int32_t bits = 0;
    if (next == kIf || next == kElif) {
        const auto found = m_symbols.find(symbol);
        if (found == m_symbols.end()) return QYUTIL_DIRECTIVE;
        bits = found->second;
    }
    switch (next) {
    case kIf:
        m_activeMask = bits;
        // The remaining mask holds the platforms not named so far. With #if MAC the active mask is
        // 6 and 1 remains; #else then activates 1, and lines count again.
        m_remainingMask = ~bits & 7;
        break;
    case kElif:
        m_activeMask = bits;
        m_remainingMask = m_remainingMask & ~bits & 7;
        break;
    case kElse:
        m_activeMask = m_remainingMask;
        m_remainingMask = 0;
        break;
    default:
        m_activeMask = 7;
        m_remainingMask = 0;
        break;
    }
    return QYUTIL_OK;
}

std::int32_t QyUtilProfileFile::GetValues(const std::string& section, const std::string& key, ProfileValues& values,
                                          bool& found) const
{
    // A missing section or key is no error: the result is QYUTIL_OK, found stays false and values
    // is untouched.
    found = false;
    return Guarded([&] {
        const auto s = find(section);
        if (s != end()) {
            const auto k = s->second.find(key);
            if (k != s->second.end()) {
                values = k->second;
                found = true;
            }
        }
        return static_cast<std::int32_t>(QYUTIL_OK);
    });
}

std::int32_t QyUtilProfileFile::BeginSection(const std::string& section, bool& hasKeys)
{
    hasKeys = false;
    return Guarded([&] {
        const auto s = find(section);
        if (s != end()) {
            // The walk uses a copy, so later changes to the map do not disturb it; the position
            // must be set after copying, which invalidates old iterators. An unknown section
            // leaves the previous walk in place, so hasKeys has to be checked before NextKey.
            m_enumeration = s->second;
            m_position = m_enumeration.begin();
            hasKeys = !m_enumeration.empty();
        }
        return static_cast<std::int32_t>(QYUTIL_OK);
    });
}

// isLast arrives together with the last key, not after it: three keys give false, false, true.
// With nothing left it is true as well, but key and values are unchanged.
std::int32_t QyUtilProfileFile::NextKey(std::string& key, ProfileValues& values, bool& isLast)
{
    return Guarded([&] {
        isLast = true;
        if (m_position == m_enumeration.end()) return static_cast<std::int32_t>(QYUTIL_OK);
        key = m_position->first;
        values = m_position->second;
        ++m_position;
        isLast = m_position == m_enumeration.end();
        return static_cast<std::int32_t>(QYUTIL_OK);
    });
}

}  // namespace kv::driverui

/*
 * Builds and reads zip archives wholly in memory, with stored, uncompressed data. WriteZip appends
 * a header, name and data per entry while it collects the central directory on the side, then adds
 * that directory and the end record. ReadZip goes the other way: it finds the end record, walks
 * the central directory and checks each entry against its local header and checksum. It returns
 * all entries or a refusal with its reason, whereas WriteZip throws when a format limit is
 * exceeded. SafeRelativePath decides which names ReadZip accepts, and extraction uses the same
 * function to form paths.
 */
#include "layers/archiver/ZipArchive.h"

#include <stdexcept>

namespace kv::archiver {
namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
// Sizes of the fixed parts of the three records; names, extra fields and comments follow them and
// are counted separately.
constexpr size_t kLocalSize = 30;
constexpr size_t kCentralSize = 46;
constexpr size_t kEndSize = 22;
constexpr uint16_t kUtf8Flag = 0x0800;

// Low byte first, as zip requires: kLocalSignature comes out as 50 4B 03 04. Bits above the low 16
// are dropped, so callers check ranges beforehand.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
// Joins single bytes, so the position needs no alignment. Neither reader checks bounds; the caller
// must have done so.
uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) { return Get16(p) | (static_cast<uint32_t>(Get16(p + 2)) << 16); }

ZipReadResult Refuse(const std::string& why) {
    ZipReadResult r;
    r.error = why;
    return r;
}

}  // namespace

// The usual zip CRC-32. The table is built on the first call and shared afterwards. Empty input
// never touches data and gives 0, the complement of the starting value.
uint32_t Crc32(const uint8_t* data, size_t size) {
    static const auto table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // Eight steps work off one byte's bits, lowest first, folding in the polynomial
            // whenever a 1 is shifted out.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

std::vector<uint8_t> WriteZip(const std::vector<ZipEntry>& entries) {
    std::vector<uint8_t> out, central;
    // The end record holds the entry count in 16 bits; a larger count would be cut off silently.
    if (entries.size() > 0xFFFF) throw std::length_error("too many entries");
    for (const auto& e : entries) {
        if (e.name.size() > 0xFFFF || e.data.size() > 0xFFFFFFFFu) throw std::length_error("entry too large");
        // Where this entry's local header starts. Kept in 64 bits so that the limit is tested
        // before the value is narrowed for the directory.
        uint64_t offset = out.size();
        if (offset > 0xFFFFFFFFu) throw std::length_error("archive too large");
        uint32_t crc = Crc32(e.data.data(), e.data.size());
        auto size = static_cast<uint32_t>(e.data.size());
        Put32(out, kLocalSignature);
        Put16(out, 20);
        Put16(out, kUtf8Flag);
        Put16(out, 0);  // stored
        Put32(out, e.dosTime);
        Put32(out, crc);
        // Packed and unpacked size are the same because the data is stored; ReadZip insists on
        // that.
        Put32(out, size);
        Put32(out, size);
        Put16(out, static_cast<uint32_t>(e.name.size()));
        Put16(out, 0);
        out.insert(out.end(), e.name.begin(), e.name.end());
        out.insert(out.end(), e.data.begin(), e.data.end());

        Put32(central, kCentralSignature);
        Put16(central, 20);
        Put16(central, 20);
        Put16(central, kUtf8Flag);
        Put16(central, 0);
        Put32(central, e.dosTime);
        Put32(central, crc);
        Put32(central, size);
        Put32(central, size);
        Put16(central, static_cast<uint32_t>(e.name.size()));
        // Four empty fields: extra length, comment length, disk number and internal attributes.
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        // Windows file attributes: 0x10 marks a directory, 0x20 an ordinary file with the archive
        // bit.
        Put32(central, e.folder ? 0x10 : 0x20);
        Put32(central, static_cast<uint32_t>(offset));
        central.insert(central.end(), e.name.begin(), e.name.end());
    }
    uint64_t centralOffset = out.size();
    if (centralOffset + central.size() > 0xFFFFFFFFu) throw std::length_error("archive too large");
    out.insert(out.end(), central.begin(), central.end());
    Put32(out, kEndSignature);
    Put16(out, 0);
    Put16(out, 0);
    // Entries on this disk and entries in total. ReadZip takes a difference between the two as a
    // multi-part archive.
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put16(out, static_cast<uint32_t>(entries.size()));
    Put32(out, static_cast<uint32_t>(central.size()));
    Put32(out, static_cast<uint32_t>(centralOffset));
    Put16(out, 0);
    return out;
}

// Turns a stored name into a relative Windows path, or gives empty text if it could lead outside
// the target folder or is no valid name. "docs/a.txt" gives "docs\a.txt"; "docs/../x", "/x" and
// "a//b" give "".
std::string SafeRelativePath(const std::string& name) {
    if (name.empty() || name[0] == '/' || name[0] == '\\') return "";
    std::string path;
    std::string component;
    auto flush = [&](bool last) -> bool {
        if (component.empty()) return last && !path.empty();  // only a trailing separator may be empty
        if (component == "." || component == "..") return false;
        // A colon would name a drive or an alternate data stream.
        if (component.find(':') != std::string::npos) return false;
        // Trailing dots and blanks vanish from Windows names: "..." would become "".
        if (component.find_first_not_of(". ") == std::string::npos) return false;
        if (!path.empty()) path += '\\';
        path += component;
        component.clear();
        return true;
    };
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20) return "";
        // Both slashes separate, as they do for Windows; otherwise "..\x" would pass as one
        // harmless-looking component.
        if (c == '/' || c == '\\') {
            if (!flush(false)) return "";
        } else if (c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|') {
            return "";
        } else {
            component += static_cast<char>(c);
        }
    }
    if (!flush(true)) return "";
    return path;
}

ZipReadResult ReadZip(const uint8_t* data, size_t size) {
    if (!data || size < kEndSize) return Refuse("too short for a zip archive");
    // The end record: the last signature whose comment length reaches the end exactly.
    size_t end = std::string::npos;
    // An archive comment has at most 0xFFFF bytes, so the end record cannot start earlier than
    // this.
    size_t lowest = size > kEndSize + 0xFFFF ? size - kEndSize - 0xFFFF : 0;
    // The decrement happens in the test, so the first position tried is size - kEndSize and the
    // last is lowest. With exactly 22 bytes just position 0 is tried.
    for (size_t at = size - kEndSize + 1; at-- > lowest;) {
        if (Get32(data + at) == kEndSignature && at + kEndSize + Get16(data + at + 20) == size) {
            end = at;
            break;
        }
    }
    if (end == std::string::npos) return Refuse("no end record");
    const uint8_t* e = data + end;
    if (Get16(e + 4) != 0 || Get16(e + 6) != 0 || Get16(e + 8) != Get16(e + 10)) return Refuse("a multi-part archive");
    uint32_t count = Get16(e + 10);
    uint64_t centralSize = Get32(e + 12), centralOffset = Get32(e + 16);
    // The sum is formed in 64 bits; two large 32-bit values could otherwise wrap round and pass.
    if (centralOffset + centralSize > end) return Refuse("central directory outside the archive");

    ZipReadResult result;
    size_t at = static_cast<size_t>(centralOffset);
    size_t centralEnd = static_cast<size_t>(centralOffset + centralSize);
    for (uint32_t i = 0; i < count; ++i) {
        if (at + kCentralSize > centralEnd) return Refuse("central directory truncated");
        const uint8_t* c = data + at;
        if (Get32(c) != kCentralSignature) return Refuse("bad central directory entry");
        uint16_t flags = Get16(c + 8), method = Get16(c + 10);
        uint32_t dosTime = Get32(c + 12), crc = Get32(c + 16), packed = Get32(c + 20), unpacked = Get32(c + 24);
        size_t nameLength = Get16(c + 28), extraLength = Get16(c + 30), commentLength = Get16(c + 32);
        uint32_t localOffset = Get32(c + 42);
        // All three variable parts count towards the next entry, and they must fit before the name
        // is read.
        size_t next = at + kCentralSize + nameLength + extraLength + commentLength;
        if (next > centralEnd) return Refuse("central directory truncated");
        std::string name(reinterpret_cast<const char*>(c + kCentralSize), nameLength);
        if (flags & 0x0001) return Refuse("encrypted entry " + name);
        if (method != 0) return Refuse("unsupported compression in " + name);
        if (packed != unpacked) return Refuse("sizes differ in " + name);
        if (SafeRelativePath(name).empty()) return Refuse("entry leaves the target: " + name);

        uint64_t localAt = localOffset;
        // Local headers and data must lie wholly before the central directory.
        if (localAt + kLocalSize > centralOffset) return Refuse("local header outside the archive");
        const uint8_t* l = data + localAt;
        if (Get32(l) != kLocalSignature) return Refuse("bad local header for " + name);
        if (Get16(l + 6) != flags || Get16(l + 8) != method) return Refuse("local header differs for " + name);
        uint64_t dataAt = localAt + kLocalSize + Get16(l + 26) + Get16(l + 28);
        // The name is compared before the data bound is tested. The read still ends inside the
        // input: it starts no later than centralOffset, and nameLength bytes are known to fit in
        // the directory that begins there.
        if (Get16(l + 26) != nameLength || std::string(reinterpret_cast<const char*>(l + kLocalSize), nameLength) != name) {
            return Refuse("local name differs for " + name);
        }
        if (dataAt + packed > centralOffset) return Refuse("data outside the archive for " + name);
        ZipEntry entry;
        entry.name = name;
        entry.folder = !name.empty() && name.back() == '/';
        entry.dosTime = dosTime;
        entry.data.assign(data + dataAt, data + dataAt + packed);
        if (entry.folder && !entry.data.empty()) return Refuse("a folder with data: " + name);
        // The checksum expected is the one in the central directory; the local header's copy is
        // not consulted.
        if (Crc32(entry.data.data(), entry.data.size()) != crc) return Refuse("checksum differs for " + name);
        result.entries.push_back(std::move(entry));
        at = next;
    }
    // Set only after the last entry has passed, so a refusal on the way never hands out the
    // entries read so far.
    result.ok = true;
    return result;
}

}  // namespace kv::archiver

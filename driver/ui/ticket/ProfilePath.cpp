/*
 * Converts profile locations between file URIs and Windows paths and cuts the stored file name out
 * of them. FileUrlToPath strips the scheme, decodes the escapes and only then tells a drive path
 * from a host path; PathToFileUrl chooses its URI form so that this reading gives the same path
 * back, so the two must change together. ProfileFileNameOfLocation chains the reader with
 * SplitProfilePath and falls back to the raw text when the location is no usable URI. The
 * functions share no state and work on UTF-16 units.
 */
#include "driver/ui/ticket/ProfilePath.h"

namespace kv::ticket {

namespace {

// Folds ASCII letters only, so the result doesn't depend on the locale; other units pass
// unchanged.
char16_t Lower(char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c + 32) : c; }

// Gives -1 for a non-hex unit, which lets the caller reject a bad escape with one sign test.
int Hex(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    c = Lower(c);
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

bool IsSeparator(char16_t c) { return c == u'\\' || c == u'/'; }

}  // namespace

bool FileUrlToPath(const std::u16string& url, std::u16string& path) {
    static const std::u16string kScheme = u"file:";
    if (url.size() < kScheme.size() || url.find(u'\0') != std::u16string::npos) return false;
    // The size test above keeps url[i] in range; folding the input side makes "FILE:" match too.
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (Lower(url[i]) != kScheme[i]) return false;
    std::u16string rest = url.substr(kScheme.size());
    // Percent-decoding (UTF-16 units; an escape names one byte, taken as Latin-1).
    std::u16string decoded;
    for (std::size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == u'%') {
            // Both digits must exist: in "%41" at index 0, 2 is below size 3 and the escape is
            // read, while "%4" is refused.
            if (i + 2 >= rest.size()) return false;
            int hi = Hex(rest[i + 1]);
            int lo = Hex(rest[i + 2]);
            if (hi < 0 || lo < 0) return false;
            char16_t c = static_cast<char16_t>(hi * 16 + lo);
            if (c == 0) return false;
            decoded.push_back(c);
            i += 2;
        } else {
            decoded.push_back(rest[i]);
        }
    }
    std::u16string out;
    if (decoded.rfind(u"//", 0) == 0) {
        std::u16string authority = decoded.substr(2);
        std::size_t slash = authority.find(u'/');
        std::u16string host = authority.substr(0, slash);
        std::u16string local = slash == std::u16string::npos ? std::u16string() : authority.substr(slash);
        std::u16string lowerHost;
        for (char16_t c : host) lowerHost.push_back(Lower(c));
        bool localHost = host.empty() || lowerHost == u"localhost";
        if (localHost) {
            // "/C:/dir" or "/C|/dir": drop the slash before the drive letter.
            if (local.size() >= 3 && local[0] == u'/' && (local[2] == u':' || local[2] == u'|')) {
                out = local.substr(1);
                // Normalises the old "C|" spelling; for "C:" the write changes nothing.
                out[1] = u':';
            } else {
                out = local;
            }
        } else {
            out = u"\\\\" + host + local;
        }
    } else {
        out = decoded;  // file:C:/dir/x.icc
    }
    for (char16_t& c : out)
        if (c == u'/') c = u'\\';
    // The limit counts the terminator, so 259 characters is the longest path accepted. The output
    // argument is written only on success.
    if (out.empty() || out.size() >= kProfilePathChars) return false;
    path = out;
    return true;
}

std::u16string PathToFileUrl(const std::u16string& path) {
    static const char16_t kHexDigits[] = u"0123456789ABCDEF";
    auto escaped = [](const std::u16string& part, bool slashes) {
        std::u16string out;
        for (char16_t c : part) {
            if (slashes && c == u'\\') {
                out.push_back(u'/');
            } else if (c <= 0x20 || c == 0x7F || c == u'%' || c == u'#' || c == u'?') {
                // Only units below 0x80 come here: one escaped byte is one unit again when read.
                out.push_back(u'%');
                out.push_back(kHexDigits[(c >> 4) & 0xF]);
                out.push_back(kHexDigits[c & 0xF]);
            } else {
                out.push_back(c);
            }
        }
        return out;
    };
    // A drive path takes an empty host, hence three slashes.
    if (path.size() >= 2 && path[1] == u':') return u"file:///" + escaped(path, true);
    if (path.size() > 2 && path[0] == u'\\' && path[1] == u'\\') {
        const std::size_t end = path.find(u'\\', 2);
        const std::u16string host = path.substr(2, end == std::u16string::npos ? std::u16string::npos : end - 2);
        std::u16string lowerHost;
        for (char16_t c : host) lowerHost.push_back(Lower(c));
        // A "localhost" host is left to the last form, because FileUrlToPath would drop it and
        // return a path without the host.
        if (!host.empty() && lowerHost != u"localhost") return u"file://" + escaped(path.substr(2), true);
    }
    // Anything else (a relative or rooted path): the path itself after the scheme.
    return u"file:" + escaped(path, false);
}

ProfilePathParts SplitProfilePath(const std::u16string& path) {
    ProfilePathParts p;
    std::size_t at = 0;
    if (path.size() >= 2 && path[1] == u':') {
        p.drive = path.substr(0, 2);
        at = 2;
    }
    std::size_t lastSep = std::u16string::npos;
    // Scanning starts after the drive, so in "C:x.icc" the directory is empty and the name is "x".
    for (std::size_t i = at; i < path.size(); ++i)
        if (IsSeparator(path[i])) lastSep = i;
    std::size_t nameStart = at;
    if (lastSep != std::u16string::npos) {
        p.directory = path.substr(at, lastSep + 1 - at);
        nameStart = lastSep + 1;
    }
    std::u16string file = path.substr(nameStart);
    // Searching the file part alone keeps a dot in a directory name from counting; "a.b.icc" gives
    // "a.b" and ".icc".
    std::size_t dot = file.rfind(u'.');
    if (dot != std::u16string::npos) {
        p.name = file.substr(0, dot);
        p.extension = file.substr(dot);
    } else {
        p.name = file;
    }
    if (p.name.size() >= kProfilePartChars) p.name.resize(kProfilePartChars - 1);
    if (p.extension.size() >= kProfilePartChars) p.extension.resize(kProfilePartChars - 1);
    return p;
}

std::u16string ProfileFileNameOfLocation(const std::u16string& location) {
    if (location.find(u'\0') != std::u16string::npos) return std::u16string();
    std::u16string path;
    // Plain paths land here, as do refused URIs; the latter begin with "file:", show no drive at
    // index 1 and so end as an empty name.
    if (!FileUrlToPath(location, path)) path = location.substr(0, kProfilePathChars - 1);
    ProfilePathParts parts = SplitProfilePath(path);
    if (parts.drive.empty()) return std::u16string();
    std::u16string name = parts.name + parts.extension;
    if (name.size() >= kProfilePathChars) name.resize(kProfilePathChars - 1);
    return name;
}

}  // namespace kv::ticket

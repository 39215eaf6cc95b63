// The profile location of the destination-colour-profile keyword: a file URI (or a plain path)
// from a ticket becomes a local path, and the path is split the way the C run-time splits paths.
// Plain C++; both read outside text (fuzz target ticket_profile_path_fuzz).
#pragma once

#include <string>

namespace kv::ticket {

inline constexpr std::size_t kProfilePathChars = 260;   // path buffer, terminator included
inline constexpr std::size_t kProfilePartChars = 256;   // file name and extension, terminator included

// The local path of a "file:" URI: file:///C:/dir/x.icc -> C:\dir\x.icc, file://host/share/x ->
// \\host\share\x, %XX decoded; false for another scheme, a malformed escape, a NUL (written or escaped) or a
// path of kProfilePathChars characters or more.
bool FileUrlToPath(const std::u16string& url, std::u16string& path);

// The file URI of a local path, the inverse of FileUrlToPath for every path it gives:
// C:\dir\x y.icc -> file:///C:/dir/x%20y.icc, \\host\share\x -> file://host/share/x, any other path
// after "file:" as it is; controls, blanks, '%', '#' and '?' are escaped, other characters kept.
std::u16string PathToFileUrl(const std::u16string& path);

struct ProfilePathParts {
    std::u16string drive;      // "C:" or ""
    std::u16string directory;  // up to and including the last separator
    std::u16string name;       // file name without extension (at most 255 characters)
    std::u16string extension;  // from the last dot of the file name (at most 255 characters)
};
ProfilePathParts SplitProfilePath(const std::u16string& path);

// The stored profile file name of a ticket's profile location: the file name and extension of
// its path, "" when the path has no drive letter or the text holds a NUL (no name is stored then).
std::u16string ProfileFileNameOfLocation(const std::u16string& location);

}  // namespace kv::ticket

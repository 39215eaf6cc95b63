// Zip archives of stored (uncompressed) entries: the writer and the reader of the archive
// extractor that stands in for the outside archiver. Plain C++, no Windows API.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kv::archiver {

struct ZipEntry {
    std::string name;   // as stored: '/' separated, UTF-8, a folder ends with '/'
    bool folder = false;
    uint32_t dosTime = 0;  // MS-DOS date (high 16 bits) and time (low 16 bits)
    std::vector<uint8_t> data;
};

// Builds the bytes of an archive of the entries (stored, one central directory). Throws
// std::length_error when the archive would pass the 32-bit limits of the format.
std::vector<uint8_t> WriteZip(const std::vector<ZipEntry>& entries);

struct ZipReadResult {
    bool ok = false;
    std::string error;            // why the archive was refused
    std::vector<ZipEntry> entries;
};

// Reads an archive: the end record, the central directory, each entry's local header and data,
// whose checksum must match. Refused: anything truncated or inconsistent, a compression method
// other than stored, encrypted entries, and names that would leave the extraction folder (an
// absolute path, a drive, "..", an empty name or component, a control character).
ZipReadResult ReadZip(const uint8_t* data, size_t size);

// The relative path of an entry name inside the extraction folder with '\' separators, or ""
// when the name would leave the folder.
std::string SafeRelativePath(const std::string& name);

uint32_t Crc32(const uint8_t* data, size_t size);

}  // namespace kv::archiver

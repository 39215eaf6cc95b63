/*
 * Builds a PNG in memory from packed RGB rows and optionally writes it to disk. EncodePng puts a
 * filter byte before each row, deflates all rows together, and wraps the results in chunks; Chunk
 * adds the length and CRC around each payload.
 */
#include "tools/kit/PngWriter.h"

#include <array>
#include <cstdio>

#include "tools/kit/Deflate.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace afx::testing {
namespace {

// Passing an earlier result as crc continues it over more data, because the inversion on entry
// undoes the one on exit. No data returns crc unchanged.
uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    Put32(out, static_cast<uint32_t>(data.size()));
    // The CRC covers the type and the data but not the length, so its start is taken after the
    // length is written.
    size_t start = out.size();
    // Exactly four characters are copied, without the terminating null.
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Put32(out, Crc32(out.data() + start, out.size() - start));
}

}  // namespace

// Reads width * height * 3 bytes from rgb without checking its size; WritePng makes that check
// before calling.
std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, width);
    Put32(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    Chunk(out, "IHDR", header);

    // The filtered scan lines (filter 0 before each row).
    std::vector<uint8_t> raw;
    // Each row takes one byte more than its pixels: a 2 by 1 image gives 7 raw bytes.
    raw.reserve(static_cast<size_t>(height) * (width * 3 + 1));
    for (uint32_t y = 0; y < height; ++y) {
        raw.push_back(0);
        const uint8_t* row = rgb.data() + static_cast<size_t>(y) * width * 3;
        raw.insert(raw.end(), row, row + static_cast<size_t>(width) * 3);
    }
    Chunk(out, "IDAT", ZlibDeflate(raw));
    Chunk(out, "IEND", {});
    return out;
}

bool WritePng(const std::wstring& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb) {
    // A larger buffer is accepted and its surplus ignored.
    if (rgb.size() < static_cast<size_t>(width) * height * 3) return false;
    std::vector<uint8_t> png = EncodePng(width, height, rgb);
#ifdef _WIN32
    FILE* f = _wfopen(path.c_str(), L"wb");
#else
    FILE* f = fopen(std::string(path.begin(), path.end()).c_str(), "wb");
#endif
    if (!f) return false;
    bool ok = fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose stands first so the file is closed even after a short write; buffered data may also
    // fail only at this point.
    return fclose(f) == 0 && ok;
}

}  // namespace afx::testing

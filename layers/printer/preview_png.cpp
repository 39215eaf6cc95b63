#include "layers/printer/preview_png.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "layers/printer/ink_model.h"

namespace kv470emu {

namespace {

uint32_t Crc(const uint8_t* p, size_t n, uint32_t crc = 0xFFFFFFFFu)
{
    static const auto table = [] {
        std::vector<uint32_t> t(256);
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    for (size_t i = 0; i < n; ++i) crc = table[(crc ^ p[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

void Be32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

void Chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data)
{
    Be32(out, static_cast<uint32_t>(data.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    Be32(out, Crc(out.data() + start, out.size() - start) ^ 0xFFFFFFFFu);
}

uint32_t Adler32(const std::vector<uint8_t>& bytes)
{
    uint32_t a = 1, b = 0;
    for (uint8_t v : bytes) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    return (b << 16) | a;
}

}  // namespace

Rgb InkColour(uint8_t code)
{
    const InkSpec* ink = InkModel::Find(code);
    if (!ink) return {255, 255, 255};
    return {LinearToSrgb(ink->transmittance[0]), LinearToSrgb(ink->transmittance[1]), LinearToSrgb(ink->transmittance[2])};
}

PreviewImage RenderPreview(const std::map<uint8_t, kv::raster::DecodedPlane>& planes, int scale, int only)
{
    PreviewImage image;
    if (scale < 1) scale = 1;
    int32_t lines = 0, columns = 0;
    // The extent of the inked dots (the decoder also keeps lines that were sent blank).
    for (const auto& [code, plane] : planes)
        for (const auto& [line, dots] : plane.dots) {
            if (line < 0) continue;
            for (size_t x = dots.size(); x > 0; --x)
                if (dots[x - 1]) {
                    lines = std::max(lines, line + 1);
                    columns = std::max(columns, static_cast<int32_t>(x));
                    break;
                }
        }
    image.width = (columns + scale - 1) / scale;
    image.height = (lines + scale - 1) / scale;
    const size_t cells = static_cast<size_t>(image.width) * image.height;
    // Each ink's coverage of every cell (the areas of its dots over the cell's pixels), then the
    // inks' factors multiplied onto the paper in linear light (ink_model.h).
    std::vector<double> reflect(cells * 3, 1.0);
    std::vector<double> cover(cells);
    const double pixels = static_cast<double>(scale) * scale;
    for (const auto& [code, plane] : planes) {
        if (only >= 0 && code != only) continue;
        const InkSpec* ink = InkModel::Find(code);
        if (!ink) continue;   // a code no ink of the head prints
        std::fill(cover.begin(), cover.end(), 0.0);
        for (const auto& [line, dots] : plane.dots) {
            if (line < 0 || line >= lines) continue;
            const size_t row = static_cast<size_t>(line / scale) * image.width;
            const size_t n = std::min(dots.size(), static_cast<size_t>(columns));
            for (size_t x = 0; x < n; ++x)
                if (dots[x]) cover[row + x / scale] += InkModel::DotArea(dots[x]);
        }
        // The factor of each distinct coverage once: a cell holds at most scale^2 dots of three sizes.
        std::map<double, std::array<double, 3>> factors;
        for (size_t i = 0; i < cells; ++i) {
            if (cover[i] <= 0.0) continue;
            const double a = std::min(1.0, cover[i] / pixels);
            auto it = factors.find(a);
            if (it == factors.end()) it = factors.emplace(a, InkModel::Factor(*ink, a)).first;
            for (int c = 0; c < 3; ++c) reflect[3 * i + c] *= it->second[c];
        }
    }
    image.rgb.resize(cells * 3);
    for (size_t i = 0; i < cells * 3; ++i) image.rgb[i] = LinearToSrgb(reflect[i]);
    return image;
}

std::vector<uint8_t> EncodePng(const PreviewImage& image)
{
    std::vector<uint8_t> raw;
    const size_t rowBytes = static_cast<size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);   // filter: none
        raw.insert(raw.end(), image.rgb.begin() + static_cast<std::ptrdiff_t>(y * rowBytes),
                   image.rgb.begin() + static_cast<std::ptrdiff_t>((y + 1) * rowBytes));
    }
    // zlib stream of stored blocks.
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    do {
        const size_t n = std::min<size_t>(65535, raw.size() - at);
        const bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    Be32(z, Adler32(raw));
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    std::vector<uint8_t> ihdr;
    Be32(ihdr, static_cast<uint32_t>(image.width));
    Be32(ihdr, static_cast<uint32_t>(image.height));
    ihdr.insert(ihdr.end(), {8, 2, 0, 0, 0});
    Chunk(png, "IHDR", ihdr);
    Chunk(png, "IDAT", z);
    Chunk(png, "IEND", {});
    return png;
}

bool WritePng(const std::string& path, const PreviewImage& image)
{
    const std::vector<uint8_t> png = EncodePng(image);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(f);
}

namespace {

uint32_t ReadBe32(const uint8_t* p)
{
    return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) | (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

}  // namespace

bool DecodePng(const std::vector<uint8_t>& png, PreviewImage* image)
{
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (png.size() < 8 || !std::equal(kSignature, kSignature + 8, png.begin())) return false;
    uint32_t width = 0, height = 0;
    bool header = false, end = false;
    std::vector<uint8_t> z;
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t n = ReadBe32(&png[at]);
        if (n > png.size() - at - 12) return false;
        // Every chunk's check value covers its type and data: a damaged chunk is refused.
        if ((Crc(&png[at + 4], 4 + size_t(n)) ^ 0xFFFFFFFFu) != ReadBe32(&png[at + 8 + n])) return false;
        const std::string type(reinterpret_cast<const char*>(&png[at + 4]), 4);
        const uint8_t* data = &png[at + 8];
        if (!header && type != "IHDR") return false;  // the header comes first
        if (type == "IHDR") {
            // 8-bit RGB, deflate, the adaptive filter method, not interlaced; only one header.
            if (header || n != 13 || data[8] != 8 || data[9] != 2 || data[10] != 0 || data[11] != 0 || data[12] != 0) return false;
            width = ReadBe32(data);
            height = ReadBe32(data + 4);
            header = true;
        } else if (type == "IDAT") {
            z.insert(z.end(), data, data + n);
        } else if (type == "IEND") {
            end = true;
            break;
        }
        at += 12 + n;
    }
    if (!header || !end || width == 0 || height == 0 || width > 65535 || height > 65535 || z.size() < 2) return false;
    // The zlib stream: deflate without a preset dictionary, its header's check, then stored
    // blocks only and the Adler-32 of what they hold.
    if ((z[0] & 0x0F) != 8 || (z[0] >> 4) > 7 || (z[1] & 0x20) != 0 || ((z[0] << 8) | z[1]) % 31 != 0) return false;
    std::vector<uint8_t> raw;
    const size_t rowBytes = static_cast<size_t>(width) * 3 + 1;
    // The whole image's bytes, counted in 64 bits (a 32-bit size would wrap); no more than the
    // stream can hold.
    const uint64_t imageBytes = static_cast<uint64_t>(rowBytes) * height;
    if (imageBytes > z.size()) return false;
    size_t at = 2;
    for (;;) {
        if (at + 5 > z.size() || (z[at] & 0x06) != 0) return false;
        const bool last = z[at] & 1;
        const size_t n = z[at + 1] | (z[at + 2] << 8);
        if ((n ^ 0xFFFF) != static_cast<size_t>(z[at + 3] | (z[at + 4] << 8)) || at + 5 + n > z.size()) return false;
        raw.insert(raw.end(), z.begin() + static_cast<std::ptrdiff_t>(at + 5), z.begin() + static_cast<std::ptrdiff_t>(at + 5 + n));
        if (raw.size() > imageBytes) return false;
        at += 5 + n;
        if (last) break;
    }
    if (raw.size() != imageBytes || at + 4 > z.size() || ReadBe32(&z[at]) != Adler32(raw)) return false;
    PreviewImage out;
    out.width = static_cast<int>(width);
    out.height = static_cast<int>(height);
    out.rgb.reserve(static_cast<size_t>(width) * height * 3);
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = raw.data() + static_cast<size_t>(y) * rowBytes;
        if (row[0] != 0) return false;
        out.rgb.insert(out.rgb.end(), row + 1, row + rowBytes);
    }
    *image = std::move(out);
    return true;
}

bool ReadPng(const std::string& path, PreviewImage* image)
{
    std::ifstream f(path, std::ios::binary);
    const std::vector<uint8_t> png((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return DecodePng(png, image);
}

}  // namespace kv470emu

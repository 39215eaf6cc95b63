/*
 * Keeps an image as one vector of pixel bytes, and an empty vector is what marks it as having no
 * pixels. Allocate and Adopt put a size through ByteCount before they store it, so the pixel count
 * fits an int. The accessors test coordinates against the stored size and report a miss through
 * Diagnostic. Text goes through one function pointer shared by all images, and writeBMP reorders
 * rows and channels for the file.
 */
#include "station/maintenance/gray/RgbImage.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <new>

namespace {

void Diagnostic(const char* line) {
    std::fputs(line, stdout);
    std::fflush(stdout);
}

#ifdef _WIN32
}  // namespace
// Declared with the unnamed namespace closed, since inside it this would name a different
// function, local to this file.
bool DrawImageTextGdi(CRgbImage& image, const std::wstring& text, int x, int y);  // RgbImageText.cpp
namespace {
CRgbImage::TextRenderer g_textRenderer = &DrawImageTextGdi;
#else
// Native builds have no GDI: text is drawn only by a renderer a test puts in place.
CRgbImage::TextRenderer g_textRenderer = nullptr;
#endif

// Lowest byte first, whatever the machine's own order: 54 in 4 bytes gives 54, 0, 0, 0.
void PutLE(std::vector<std::uint8_t>& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

long long CRgbImage::ByteCount(int width, int height) {
    if (width <= 0 || height <= 0) return -1;
    const long long bytes = static_cast<long long>(width) * height * 3;
    // 30000 x 30000 would need 2,700,000,000 bytes, above 2,147,483,647, and gives -1.
    return bytes > std::numeric_limits<std::int32_t>::max() ? -1 : bytes;
}

bool CRgbImage::Allocate(int width, int height, std::uint8_t fill, const char* what) {
    const long long bytes = ByteCount(width, height);
    try {
        // A refused size takes the same road as exhausted memory: the line is printed and the old
        // image stays whole, because no member changes before the swap.
        if (bytes < 0) throw std::bad_alloc();
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(bytes), fill);
        m_pixels.swap(pixels);
    } catch (const std::bad_alloc&) {
        Diagnostic(what);
        return false;
    }
    m_width = width;
    m_height = height;
    m_count = width * height;
    return true;
}

bool CRgbImage::whiteBoad(int width, int height) {
    return Allocate(width, height, 255, "CAN'T GET MEMORY !! (whiteBoad)\n");
}

bool CRgbImage::blackBoad() { return Allocate(256, 1, 0, "CAN'T GET MEMORY !! (blackBoad)\n"); }

bool CRgbImage::Adopt(int width, int height, std::vector<std::uint8_t> pixels) {
    const long long bytes = ByteCount(width, height);
    // The length must match exactly, as later offsets are computed from the size alone. A refusal
    // leaves this image as it was.
    if (bytes < 0 || static_cast<long long>(pixels.size()) != bytes) return false;
    m_pixels = std::move(pixels);
    m_width = width;
    m_height = height;
    m_count = width * height;
    return true;
}

std::uint32_t CRgbImage::GetData(int x, int y) const {
    if (m_pixels.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height) {
        Diagnostic("FALSE VALUE!! (GetData)\n");
        return 0;
    }
    // Three bytes a pixel, row after row: in an image 4 wide, (1, 2) starts at byte (2 * 4 + 1) *
    // 3 = 27.
    const std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 3];
    return p[0] | (static_cast<std::uint32_t>(p[1]) << 8) | (static_cast<std::uint32_t>(p[2]) << 16);
}

bool CRgbImage::SetData(int x, int y, std::uint32_t colour) {
    if (m_pixels.empty() || x < 0 || y < 0 || x >= m_width || y >= m_height) {
        Diagnostic("FALSE VALUE!! (SetData)\n");
        return false;
    }
    std::uint8_t* p = &m_pixels[(static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) + static_cast<std::size_t>(x)) * 3];
    // The casts keep the low 8 bits, so bits 24..31 of the colour are ignored.
    p[0] = static_cast<std::uint8_t>(colour);
    p[1] = static_cast<std::uint8_t>(colour >> 8);
    p[2] = static_cast<std::uint8_t>(colour >> 16);
    return true;
}

std::uint8_t CRgbImage::Channel(int i, int channel, const char* what) const {
    // The index counts pixels, not bytes. The empty test is needed besides the range, because
    // Release frees the pixels but leaves m_count.
    if (m_pixels.empty() || i < 0 || i >= m_count) {
        Diagnostic(what);
        return 0;
    }
    return m_pixels[static_cast<std::size_t>(i) * 3 + static_cast<std::size_t>(channel)];
}

std::uint8_t CRgbImage::GetDataR(int i) const { return Channel(i, 0, "FALSE VALUE!! (GetDataR)\n"); }
std::uint8_t CRgbImage::GetDataG(int i) const { return Channel(i, 1, "FALSE VALUE!! (GetDataG)\n"); }
std::uint8_t CRgbImage::GetDataB(int i) const { return Channel(i, 2, "FALSE VALUE!! (GetDataB)\n"); }

bool CRgbImage::Assign(const CRgbImage& other) {
    // Tested before self-assignment, so an empty image assigned to itself also gives false. On
    // false the target keeps its old pixels and size.
    if (other.m_pixels.empty()) {
        Diagnostic("NO DATA!! (=)\n");
        return false;
    }
    if (this == &other) return true;
    m_pixels = other.m_pixels;
    m_width = other.m_width;
    m_height = other.m_height;
    m_count = other.m_count;
    return true;
}

// Keeps the top-left corner: growing adds white at the right and bottom, shrinking crops there.
// The new canvas is built apart, so a refused size leaves the image unchanged.
void CRgbImage::ResizeCanvas(int width, int height) {
    CRgbImage resized;
    if (!resized.whiteBoad(width, height)) return;
    if (!m_pixels.empty()) {
        const int w = std::min(width, m_width), h = std::min(height, m_height);
        for (int y = 0; y < h; ++y)
            std::copy_n(Row(y), static_cast<std::size_t>(w) * 3, resized.Row(y));
    }
    *this = std::move(resized);
}

// The temporary takes the storage and frees it at once; clear() would keep the capacity.
void CRgbImage::Release() { std::vector<std::uint8_t>().swap(m_pixels); }

void CRgbImage::ReleaseAll() {
    Release();
    m_width = m_height = m_count = 0;
}

CRgbImage::TextRenderer CRgbImage::SetTextRenderer(TextRenderer renderer) {
    const TextRenderer previous = g_textRenderer;
    g_textRenderer = renderer;
    return previous;
}

bool CRgbImage::DrawImageText(const std::wstring& text, int x, int y) {
    // The renderer's result is dropped: the caller gets true even when there is no renderer or no
    // pixels.
    if (g_textRenderer != nullptr && !m_pixels.empty()) g_textRenderer(*this, text, x, y);
    return true;
}

bool CRgbImage::writeBMP(const std::wstring& path) const {
    if (m_pixels.empty()) {
        Diagnostic("NO DATA!! (writeBMP)\n");
        return false;
    }
    std::ofstream out(std::filesystem::path(path), std::ios::binary | std::ios::trunc);
    if (!out) {
        Diagnostic("CAN'T OPEN FILE!! (writeBMP)\n");
        return false;
    }
    // BMP rows end on a multiple of 4 bytes. Width 5 has 15 bytes and gets 1; width 4 has 12,
    // where the outer % 4 turns 4 into 0.
    const std::uint32_t padding = (4 - (3u * static_cast<std::uint32_t>(m_width)) % 4) % 4;
    const std::uint32_t rowSize = 3u * static_cast<std::uint32_t>(m_width) + padding;
    const std::uint32_t imageSize = rowSize * static_cast<std::uint32_t>(m_height);
    std::vector<std::uint8_t> header;
    header.reserve(54);
    header.push_back('B');
    header.push_back('M');
    // The file size covers the 14-byte file header, the 40-byte info header and the padded rows.
    PutLE(header, imageSize + 54, 4);
    PutLE(header, 0, 2);
    PutLE(header, 0, 2);
    PutLE(header, 54, 4);
    PutLE(header, 40, 4);
    PutLE(header, static_cast<std::uint32_t>(m_width), 4);
    // A positive height declares the rows bottom-up, which the loop below must match.
    PutLE(header, static_cast<std::uint32_t>(m_height), 4);
    PutLE(header, 1, 2);
    PutLE(header, 24, 2);
    PutLE(header, 0, 4);
    PutLE(header, imageSize, 4);
    for (int i = 0; i < 4; ++i) PutLE(header, 0, 4);
    out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
    std::vector<char> row(rowSize, 0);
    // The last row goes first and each pixel turns from red, green, blue to blue, green, red. The
    // padding bytes at the row's end keep their initial zeros.
    for (int y = m_height - 1; y >= 0; --y) {
        const std::uint8_t* src = m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) * 3;
        for (int x = 0; x < m_width; ++x) {
            row[static_cast<std::size_t>(x) * 3 + 0] = static_cast<char>(src[x * 3 + 2]);
            row[static_cast<std::size_t>(x) * 3 + 1] = static_cast<char>(src[x * 3 + 1]);
            row[static_cast<std::size_t>(x) * 3 + 2] = static_cast<char>(src[x * 3 + 0]);
        }
        out.write(row.data(), static_cast<std::streamsize>(rowSize));
    }
    // Closed before the result is taken, so that a failure to flush the last bytes also gives
    // false.
    out.close();
    return static_cast<bool>(out);
}

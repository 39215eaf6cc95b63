// The gray engine's RGB image: width x height pixels of red, green, blue bytes, rows from top
// to bottom without padding. Bad accesses are reported by a diagnostic line on standard output
// and a neutral result, never by an exception.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CRgbImage {
public:
    CRgbImage() = default;
    CRgbImage(const CRgbImage& other) { Assign(other); }
    CRgbImage& operator=(const CRgbImage& other) {
        Assign(other);
        return *this;
    }
    CRgbImage(CRgbImage&&) noexcept = default;
    CRgbImage& operator=(CRgbImage&&) noexcept = default;

    // Copies size and pixels; false ("NO DATA!! (=)") when the source has no pixels.
    bool Assign(const CRgbImage& other);

    bool whiteBoad(int width, int height);
    bool blackBoad();  // 256 x 1, for the caller to fill
    // Packed colour: red in bits 0..7, green 8..15, blue 16..23.
    std::uint32_t GetData(int x, int y) const;
    bool SetData(int x, int y, std::uint32_t colour);
    std::uint8_t GetDataR(int i) const;
    std::uint8_t GetDataG(int i) const;
    std::uint8_t GetDataB(int i) const;
    void ResizeCanvas(int width, int height);
    void Release();     // frees the pixels
    void ReleaseAll();  // and clears the size
    bool DrawImageText(const std::wstring& text, int x, int y);
    bool writeBMP(const std::wstring& path) const;

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Count() const { return m_count; }
    bool HasPixels() const { return !m_pixels.empty(); }
    std::uint8_t* Row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) * 3; }
    const std::uint8_t* Pixels() const { return m_pixels.data(); }
    std::uint8_t* Pixels() { return m_pixels.data(); }

    // Takes decoded pixels (width x height x 3 bytes); false when the size is refused.
    bool Adopt(int width, int height, std::vector<std::uint8_t> pixels);

    // Draws text into an image with its top-left corner at (x, y). Windows builds draw with GDI;
    // a test may put its own in place (returns the previous one).
    using TextRenderer = bool (*)(CRgbImage& image, const std::wstring& text, int x, int y);
    static TextRenderer SetTextRenderer(TextRenderer renderer);

    // The byte count of a width x height image, or -1 when it is not a positive size whose
    // bytes fit in 32 bits.
    static long long ByteCount(int width, int height);

private:
    bool Allocate(int width, int height, std::uint8_t fill, const char* what);
    std::uint8_t Channel(int i, int channel, const char* what) const;

    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::int32_t m_count = 0;
    std::vector<std::uint8_t> m_pixels;
};

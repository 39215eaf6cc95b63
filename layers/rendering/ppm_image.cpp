/*
 * Decodes and encodes binary PPM pixels and computes a synthetic test page. ReadPpm loads a whole
 * file into memory and leaves the checking to ParsePpm, which reads three header numbers through
 * one shared cursor and writes the image only after its checks pass, so a failed call leaves it
 * untouched. MakePhotoPage fills its buffer through MakePhotoRow, so rows made singly match those
 * of the whole page.
 */
#include "layers/rendering/ppm_image.h"

#include <cmath>
#include <fstream>
#include <iterator>

namespace kvrender {

namespace {

// Reads the next header number, skipping white space and comments.
bool HeaderNumber(const uint8_t* d, size_t size, size_t* at, long* value)
{
    // A comment ends at its newline, which the next pass skips as white space, so several comments
    // in a row are handled.
    for (;;) {
        while (*at < size && (d[*at] == ' ' || d[*at] == '\t' || d[*at] == '\r' || d[*at] == '\n')) ++*at;
        if (*at < size && d[*at] == '#') {
            while (*at < size && d[*at] != '\n') ++*at;
            continue;
        }
        break;
    }
    if (*at >= size || d[*at] < '0' || d[*at] > '9') return false;
    long v = 0;
    while (*at < size && d[*at] >= '0' && d[*at] <= '9') {
        v = v * 10 + (d[*at] - '0');
        // Checked at each digit, so v never passes 10000009 and cannot overflow even a 32-bit
        // long.
        if (v > 1000000) return false;
        ++*at;
    }
    *value = v;
    return true;
}

}  // namespace

bool ParsePpm(const uint8_t* d, size_t size, PpmImage* out, std::string* error)
{
    if (size < 2 || d[0] != 'P' || d[1] != '6') {
        *error = "not a binary PPM (P6)";
        return false;
    }
    size_t at = 2;
    long w = 0, h = 0, max = 0;
    if (!HeaderNumber(d, size, &at, &w) || !HeaderNumber(d, size, &at, &h) || !HeaderNumber(d, size, &at, &max)) {
        *error = "damaged PPM header";
        return false;
    }
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535 || max != 255) {
        *error = "unsupported PPM: " + std::to_string(w) + " x " + std::to_string(h) + ", maximum " + std::to_string(max);
        return false;
    }
    // The cursor stands on the byte after the last digit; with none left, the step below would
    // pass the end and the subtraction after it would wrap.
    if (at >= size) {
        *error = "PPM without pixels";
        return false;
    }
    ++at;   // the single white-space byte after the maximum
    const size_t need = static_cast<size_t>(w) * static_cast<size_t>(h) * 3;
    // Surplus bytes after the pixels are ignored; a 2 x 2 image takes 12 bytes.
    if (size - at < need) {
        *error = "PPM pixels run short: " + std::to_string(size - at) + " of " + std::to_string(need) + " bytes";
        return false;
    }
    out->width = static_cast<int>(w);
    out->height = static_cast<int>(h);
    out->rgb.assign(d + at, d + at + need);
    return true;
}

bool ReadPpm(const std::string& path, PpmImage* out, std::string* error)
{
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *error = "cannot read " + path;
        return false;
    }
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    return ParsePpm(bytes.data(), bytes.size(), out, error);
}

// The pixels are written as they stand, so rgb must already hold width * height * 3 bytes.
std::vector<uint8_t> EncodePpm(const PpmImage& image)
{
    const std::string head = "P6\n" + std::to_string(image.width) + " " + std::to_string(image.height) + "\n255\n";
    std::vector<uint8_t> out(head.begin(), head.end());
    out.insert(out.end(), image.rgb.begin(), image.rgb.end());
    return out;
}

void MakePhotoRow(int width, int height, int y, uint8_t* rgb)
{
    const double fy = static_cast<double>(y) / height;
    for (int x = 0; x < width; ++x) {
        const double fx = static_cast<double>(x) / width;
        // A sky over a warm ground, a sun, two soft hills and fine grain.
        double r = fy < 0.55 ? 90 + 120 * fy : 150 + 60 * std::sin(fx * 9.0);
        double g = fy < 0.55 ? 140 + 90 * fy : 110 + 40 * std::cos(fx * 7.0 + fy * 3.0);
        double b = fy < 0.55 ? 230 - 60 * fy : 60 + 30 * fx;
        const double sun = std::exp(-(std::pow(fx - 0.7, 2) + std::pow(fy - 0.2, 2)) * 120.0);
        r += 120 * sun;
        g += 100 * sun;
        b -= 60 * sun;
        // The hill line moves between 0.52 and 0.68 of the height; anything below it is darkened.
        const double hill = 0.6 + 0.08 * std::sin(fx * 6.0);
        if (fy > hill) {
            r *= 0.6;
            g *= 0.8;
            b *= 0.5;
        }
        // Unsigned products wrap harmlessly; the remainder 0 to 12 becomes a repeatable grain of
        // -6 to 6, for example -6 at x = 0, y = 0.
        const int grain = static_cast<int>((static_cast<unsigned>(x * 73856093u) ^ static_cast<unsigned>(y * 19349663u)) % 13) - 6;
        uint8_t* px = rgb + static_cast<size_t>(x) * 3;
        const auto clamp = [](double v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
        px[0] = clamp(r + grain);
        px[1] = clamp(g + grain);
        px[2] = clamp(b + grain);
    }
}

PpmImage MakePhotoPage(int width, int height)
{
    PpmImage p;
    p.width = width;
    p.height = height;
    p.rgb.resize(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) MakePhotoRow(width, height, y, p.rgb.data() + static_cast<size_t>(y) * width * 3);
    return p;
}

}  // namespace kvrender

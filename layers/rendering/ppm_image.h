// Binary PPM (P6, 8-bit) images: the page images the rendering harness feeds band by band.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvrender {

struct PpmImage {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;   // width * height * 3
};

// Parses a P6 image with a maximum value of 255 (comments allowed in the header); false with a
// message for anything else, a size above 65535 x 65535 or pixels that run short.
bool ParsePpm(const uint8_t* data, size_t size, PpmImage* out, std::string* error);
bool ReadPpm(const std::string& path, PpmImage* out, std::string* error);
std::vector<uint8_t> EncodePpm(const PpmImage& image);

// A photo-like page: smooth gradients, a sky, a few soft objects and fine texture, for the
// chain's benchmarks and the demo.
PpmImage MakePhotoPage(int width, int height);
// Row y of that page (width * 3 bytes), for pages too large to hold whole.
void MakePhotoRow(int width, int height, int y, uint8_t* rgb);

}  // namespace kvrender

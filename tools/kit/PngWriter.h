// Writes 24-bit RGB images as PNG files, deflated by Deflate.h (no compression library needed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace afx::testing {

// rgb: height rows of width pixels, 3 bytes each (red, green, blue), top row first.
std::vector<uint8_t> EncodePng(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb);
bool WritePng(const std::wstring& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb);

}  // namespace afx::testing

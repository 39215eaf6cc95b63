// Picture files of the correction tool: PPM (P6, 8 or 16 bits), BMP (uncompressed 24 or 32
// bits, either row order) and, where libpng is present, PNG. Pictures are held as 8-bit RGB.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kvcorrect {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // width * height * 3, top row first
};

// Each returns false with a reason when the bytes are not a picture it reads. Pictures above
// kMaxPixels are refused.
inline constexpr std::int64_t kMaxPixels = 200'000'000;
bool ReadPpm(const std::uint8_t* data, std::size_t size, Picture* out, std::string* error);
bool ReadBmp(const std::uint8_t* data, std::size_t size, Picture* out, std::string* error);
bool ReadPng(const std::uint8_t* data, std::size_t size, Picture* out, std::string* error);
// By the file's first bytes.
bool ReadPicture(const std::uint8_t* data, std::size_t size, Picture* out, std::string* error);
bool ReadPictureFile(const std::string& path, Picture* out, std::string* error);

std::vector<std::uint8_t> WritePpm(const Picture& p);
std::vector<std::uint8_t> WriteBmp(const Picture& p);
bool WritePng(const Picture& p, std::vector<std::uint8_t>* out);
bool HavePng();
// By the name's extension (.ppm, .bmp, .png).
bool WritePictureFile(const std::string& path, const Picture& p, std::string* error);

}  // namespace kvcorrect

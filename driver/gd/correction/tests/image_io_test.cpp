// Picture files of the correction tool: round trips and refusals.
#include "driver/gd/correction/tools/image_io.h"

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

// A picture computed from pixel positions is written by each writer and read back, or its file
// bytes are altered first and the reader's answer is checked. Red follows the column, green the
// row and blue their sum, so a swapped channel or a flipped row shows up in a comparison. The
// expected pixels can be made again at any time by calling Gradient with the same size.
kvcorrect::Picture Gradient(int w, int h) {
  kvcorrect::Picture p;
  p.width = w;
  p.height = h;
  p.rgb.resize(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      std::uint8_t* q = &p.rgb[(static_cast<std::size_t>(y) * w + x) * 3];
      // The cast wraps modulo 256, from column 37 on; the pictures here are at most 13 wide.
      q[0] = static_cast<std::uint8_t>(x * 7);
      q[1] = static_cast<std::uint8_t>(y * 5);
      q[2] = static_cast<std::uint8_t>(x + y);
    }
  }
  return p;
}

TEST(CorrectionPictures, RoundTrips) {
  const kvcorrect::Picture p = Gradient(13, 7);  // odd width: BMP rows are padded
  kvcorrect::Picture q;
  std::string error;
  const std::vector<std::uint8_t> ppm = kvcorrect::WritePpm(p);
  ASSERT_TRUE(kvcorrect::ReadPicture(ppm.data(), ppm.size(), &q, &error)) << error;
  EXPECT_EQ(p.rgb, q.rgb);
  // A BMP row fills a multiple of 4 bytes: 13 * 3 = 39 bytes take 40, and the spare byte must not
  // reach rgb.
  const std::vector<std::uint8_t> bmp = kvcorrect::WriteBmp(p);
  ASSERT_TRUE(kvcorrect::ReadPicture(bmp.data(), bmp.size(), &q, &error)) << error;
  EXPECT_EQ(13, q.width);
  EXPECT_EQ(p.rgb, q.rgb);
  if (kvcorrect::HavePng()) {
    std::vector<std::uint8_t> png;
    ASSERT_TRUE(kvcorrect::WritePng(p, &png));
    ASSERT_TRUE(kvcorrect::ReadPicture(png.data(), png.size(), &q, &error)) << error;
    EXPECT_EQ(p.rgb, q.rgb);
  }
}

TEST(CorrectionPictures, SixteenBitPpmAndTopDownBmp) {
  // A maximum above 255 means two bytes per sample, high byte first, so the 2 x 1 picture needs 12
  // bytes.
  const std::string header = "P6\n# a comment\n2 1\n65535\n";
  std::vector<std::uint8_t> ppm(header.begin(), header.end());
  for (std::uint8_t b : {0xFF, 0xFF, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x7F, 0xFF}) ppm.push_back(b);
  kvcorrect::Picture q;
  std::string error;
  ASSERT_TRUE(kvcorrect::ReadPpm(ppm.data(), ppm.size(), &q, &error)) << error;
  EXPECT_EQ(255, q.rgb[0]);
  // 0x8000 scales as 32768 * 255 / 65535 = 127.5 and is cut to 127; taking the high byte alone
  // would give 128.
  EXPECT_EQ(127, q.rgb[1]);
  EXPECT_EQ(0, q.rgb[2]);
  EXPECT_EQ(127, q.rgb[5]);
  std::vector<std::uint8_t> bmp = kvcorrect::WriteBmp(Gradient(4, 3));
  // Negative height: the first row in the file is the top row.
  const std::int32_t minus3 = -3;
  // Byte 22 of a BMP is the height field: 14 bytes of file header, then 8 into the info header.
  std::memcpy(&bmp[22], &minus3, 4);
  ASSERT_TRUE(kvcorrect::ReadBmp(bmp.data(), bmp.size(), &q, &error)) << error;
  const kvcorrect::Picture g = Gradient(4, 3);
  // WriteBmp stored the bottom row first, so read top-down the first row is row 2 of the gradient,
  // at byte 2 * 4 * 3 = 24.
  for (int x = 0; x < 4 * 3; ++x) EXPECT_EQ(g.rgb[2 * 4 * 3 + x], q.rgb[x]);
}

TEST(CorrectionPictures, DamagedFilesAreRefusedWithAReason) {
  const kvcorrect::Picture p = Gradient(8, 8);
  std::vector<std::uint8_t> ppm = kvcorrect::WritePpm(p), bmp = kvcorrect::WriteBmp(p);
  kvcorrect::Picture q;
  std::string error;
  // Thirty bytes of BMP end just before the compression field, and the ten-digit PPM width does
  // not fit in 32 bits.
  struct Case { std::vector<std::uint8_t> bytes; const char* what; } cases[] = {
      {std::vector<std::uint8_t>(ppm.begin(), ppm.end() - 1), "truncated PPM"},
      {std::vector<std::uint8_t>(bmp.begin(), bmp.end() - 1), "truncated BMP"},
      {std::vector<std::uint8_t>(bmp.begin(), bmp.begin() + 30), "BMP header only"},
      {{'P', '6', ' ', '9', '9', '9', '9', '9', '9', '9', '9', '9', '9', ' ', '1', ' ', '2', '5', '5', '\n'}, "huge PPM"},
      {{'P', '6', '\n', '2', ' ', '2', '\n', '0', '\n'}, "PPM maximum 0"},
      {{'P', '3', '\n'}, "ASCII PPM"},
      {{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0}, "truncated PNG"},
      {{'G', 'I', 'F', '8'}, "GIF"},
      {{}, "empty"},
  };
  for (auto& c : cases) {
    // Cleared so that the reason given for an earlier case cannot satisfy the check.
    error.clear();
    EXPECT_FALSE(kvcorrect::ReadPicture(c.bytes.data(), c.bytes.size(), &q, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
  // A compressed BMP.
  bmp[30] = 1;
  EXPECT_FALSE(kvcorrect::ReadBmp(bmp.data(), bmp.size(), &q, &error));
}

}  // namespace

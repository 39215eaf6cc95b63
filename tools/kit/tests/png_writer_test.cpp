// The PNG writer's files as another reader sees them: libpng decodes each picture to the pixels that
// went in, and a screen of flat colours is stored in a small part of its size.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "tools/kit/PngWriter.h"

namespace {

struct Picture {
    uint32_t width, height;
    std::vector<uint8_t> rgb;
};

// A window-like picture: a face colour, a title bar, framed boxes, some text-like speckle.
Picture Screen(uint32_t width, uint32_t height) {
    Picture p{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
    std::mt19937 random(7);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint8_t c[3] = {212, 208, 200};
            if (y < 20) c[0] = 10, c[1] = 36, c[2] = 106;
            else if ((x / 90) % 3 == 1 && (y / 60) % 2 == 1) c[0] = c[1] = c[2] = 255;
            if (y > 20 && (x % 90 == 0 || y % 60 == 0)) c[0] = c[1] = c[2] = 128;
            if (y % 60 > 20 && y % 60 < 30 && x % 90 > 10 && x % 90 < 70 && random() % 3 == 0) c[0] = c[1] = c[2] = 0;
            for (int k = 0; k < 3; ++k) p.rgb[(size_t{y} * width + x) * 3 + k] = c[k];
        }
    return p;
}

Picture Noise(uint32_t width, uint32_t height, unsigned seed) {
    Picture p{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
    std::mt19937 random(seed);
    for (uint8_t& v : p.rgb) v = static_cast<uint8_t>(random());
    return p;
}

// Runs of every length a match can take, some a window's length back.
Picture Runs(uint32_t width, uint32_t height) {
    Picture p{width, height, std::vector<uint8_t>(size_t{width} * height * 3)};
    std::mt19937 random(11);
    size_t at = 0;
    while (at < p.rgb.size()) {
        const size_t run = 1 + random() % 300;
        const uint8_t v = static_cast<uint8_t>(random() % 4);
        for (size_t k = 0; k < run && at < p.rgb.size(); ++k) p.rgb[at++] = v;
    }
    return p;
}

bool Decode(const std::vector<uint8_t>& png, Picture* out, std::string* why) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
        *why = image.message;
        return false;
    }
    image.format = PNG_FORMAT_RGB;
    out->width = image.width;
    out->height = image.height;
    out->rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, out->rgb.data(), 0, nullptr)) {
        *why = image.message;
        return false;
    }
    return true;
}

TEST(PngWriter, LibpngReadsBackThePixelsThatWentIn) {
    const struct {
        const char* name;
        Picture picture;
    } cases[] = {
        {"one pixel", {1, 1, {9, 200, 31}}},
        {"a screen", Screen(640, 480)},
        {"noise", Noise(257, 131, 3)},
        {"runs of every length", Runs(300, 200)},
        // A row longer than the 32 KiB a match may look back.
        {"a row past the window", Screen(12000, 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> png = afx::testing::EncodePng(c.picture.width, c.picture.height, c.picture.rgb);
        Picture back;
        std::string why;
        ASSERT_TRUE(Decode(png, &back, &why)) << why;
        EXPECT_EQ(back.width, c.picture.width);
        EXPECT_EQ(back.height, c.picture.height);
        EXPECT_TRUE(back.rgb == c.picture.rgb) << "the decoded pixels differ";
    }
}

TEST(PngWriter, AScreenOfFlatColoursIsStoredSmall) {
    const Picture screen = Screen(800, 600);
    const size_t png = afx::testing::EncodePng(screen.width, screen.height, screen.rgb).size();
    EXPECT_LT(png, screen.rgb.size() / 10) << png << " bytes for " << screen.rgb.size() << " of pixels";
    // Noise cannot be compressed; the fixed codes' literals cost at most an eighth more.
    const Picture noise = Noise(200, 100, 5);
    EXPECT_LT(afx::testing::EncodePng(noise.width, noise.height, noise.rgb).size(), noise.rgb.size() * 9 / 8 + 200);
}

}  // namespace

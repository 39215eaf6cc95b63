// The emulator's preview files read back: what the writer writes reads as the same image, and a
// file that is damaged or of another form is refused, whichever part of it is wrong.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "layers/printer/preview_png.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint32_t Be32(const std::uint8_t* p) { return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3]; }

std::uint32_t Crc(const std::uint8_t* p, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// The offset of the first chunk of a type (its length field).
std::size_t ChunkAt(const Bytes& png, const char* type) {
    for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + Be32(&png[at]))
        if (std::string(reinterpret_cast<const char*>(&png[at + 4]), 4) == type) return at;
    ADD_FAILURE() << "no " << type;
    return 0;
}

// Every chunk's CRC made good again after an edit, so that only the edit is wrong.
void Recrc(Bytes& png) {
    for (std::size_t at = 8; at + 12 <= png.size(); at += 12 + Be32(&png[at])) {
        const std::size_t n = Be32(&png[at]);
        if (at + 12 + n > png.size()) return;
        const std::uint32_t c = Crc(&png[at + 4], 4 + n);
        for (int i = 0; i < 4; ++i) png[at + 8 + n + i] = static_cast<std::uint8_t>(c >> (24 - 8 * i));
    }
}

kv470emu::PreviewImage Picture(int w, int h) {
    kv470emu::PreviewImage image;
    image.width = w;
    image.height = h;
    for (int i = 0; i < w * h * 3; ++i) image.rgb.push_back(static_cast<std::uint8_t>(i * 37 + 11));
    return image;
}

TEST(PreviewPng, WhatTheWriterWritesReadsBack) {
    // One pixel, a few rows, and one over a stored block's 65535 bytes (two blocks).
    for (const auto& size : {std::pair{1, 1}, std::pair{5, 3}, std::pair{300, 80}}) {
        const kv470emu::PreviewImage image = Picture(size.first, size.second);
        kv470emu::PreviewImage back;
        ASSERT_TRUE(kv470emu::DecodePng(kv470emu::EncodePng(image), &back)) << size.first << " x " << size.second;
        EXPECT_EQ(back.width, image.width);
        EXPECT_EQ(back.height, image.height);
        EXPECT_EQ(back.rgb, image.rgb);
    }
}

TEST(PreviewPng, DamagedOrOtherFilesAreRefused) {
    const Bytes good = kv470emu::EncodePng(Picture(4, 2));
    const std::size_t ihdr = ChunkAt(good, "IHDR") + 8, idat = ChunkAt(good, "IDAT") + 8;
    // In IDAT: the zlib header (2), the block header (5), then row 0: its filter byte and pixels.
    const std::size_t pixel = idat + 2 + 5 + 1;
    struct Case {
        const char* what;
        std::function<void(Bytes&)> edit;
        bool recrc;  // the chunks' CRCs made good after the edit
    } cases[] = {
        {"a pixel byte changed, the chunk's CRC not", [&](Bytes& b) { b[pixel] ^= 0x40; }, false},
        {"a pixel byte changed with a good CRC: the stream's Adler-32", [&](Bytes& b) { b[pixel] ^= 0x40; }, true},
        {"the header's width changed", [&](Bytes& b) { b[ihdr + 3] ^= 1; }, false},
        {"another compression method", [&](Bytes& b) { b[ihdr + 10] = 1; }, true},
        {"another filter method", [&](Bytes& b) { b[ihdr + 11] = 1; }, true},
        {"interlaced", [&](Bytes& b) { b[ihdr + 12] = 1; }, true},
        {"16 bits a sample", [&](Bytes& b) { b[ihdr + 8] = 16; }, true},
        {"a palette image", [&](Bytes& b) { b[ihdr + 9] = 3; }, true},
        {"a row filter other than none", [&](Bytes& b) { b[pixel - 1] = 1; }, true},
        {"not deflate", [&](Bytes& b) { b[idat] = 0x77; b[idat + 1] = 0x01; }, true},
        {"a zlib header whose check fails", [&](Bytes& b) { b[idat + 1] = 0x02; }, true},
        {"a preset dictionary", [&](Bytes& b) { b[idat + 1] = 0x3C; }, true},  // 0x783C: check good, FDICT set
        {"a compressed block", [&](Bytes& b) { b[idat + 2] = 0x03; }, true},
        {"no IEND", [&](Bytes& b) { b.resize(ChunkAt(b, "IEND")); }, false},
        {"the stream cut before its Adler-32", [&](Bytes& b) {
             const std::size_t n = Be32(&b[idat - 8]);
             b.erase(b.begin() + static_cast<std::ptrdiff_t>(idat + n - 4), b.begin() + static_cast<std::ptrdiff_t>(idat + n));
             const std::uint32_t shorter = static_cast<std::uint32_t>(n - 4);
             for (int i = 0; i < 4; ++i) b[idat - 8 + i] = static_cast<std::uint8_t>(shorter >> (24 - 8 * i));
         }, true},
        {"a chunk before the header", [&](Bytes& b) {
             const Bytes text = {0, 0, 0, 0, 't', 'E', 'X', 't', 0, 0, 0, 0};  // its CRC made good below
             b.insert(b.begin() + 8, text.begin(), text.end());
         }, true},
        {"two headers", [&](Bytes& b) {
             const Bytes header(b.begin() + static_cast<std::ptrdiff_t>(ihdr - 8), b.begin() + static_cast<std::ptrdiff_t>(ihdr + 17));
             b.insert(b.begin() + static_cast<std::ptrdiff_t>(ihdr + 17), header.begin(), header.end());
         }, false},
        {"the signature", [&](Bytes& b) { b[1] = 'p'; }, false},
    };
    for (const Case& c : cases) {
        Bytes bytes = good;
        c.edit(bytes);
        if (c.recrc) Recrc(bytes);
        kv470emu::PreviewImage image;
        image.width = -7;
        EXPECT_FALSE(kv470emu::DecodePng(bytes, &image)) << c.what;
        EXPECT_EQ(image.width, -7) << c.what << ": the image is left as it was";
    }
    kv470emu::PreviewImage image;
    EXPECT_TRUE(kv470emu::DecodePng(good, &image));
}

}  // namespace

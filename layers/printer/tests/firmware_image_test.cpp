// The firmware image of our layout: what the generator writes, and what the check refuses,
// fed at once and in the pieces a spooler job writes.
#include "layers/printer/firmware/firmware_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <stdexcept>

using namespace kv470emu::firmware;

namespace {
// Builds images with MakeImage, checks their layout byte by byte, then damages copies and compares
// verdicts. CheckImage judges a whole buffer, while Streamed takes the same bytes through
// ResetReader, FeedReader and FinishReader, in that order on one state, and both must agree. The
// piece size must be above zero or the loop never advances; the last piece is cut to what remains,
// and an empty image feeds nothing, so its verdict is that of a freshly reset state.
ImageCheck Streamed(const std::vector<uint8_t>& image, size_t piece, std::string* version = nullptr)
{
    ImageReaderState state;
    ResetReader(state);
    for (size_t at = 0; at < image.size(); at += piece)
        FeedReader(state, image.data() + at, std::min(piece, image.size() - at));
    if (version) *version = state.version;
    return FinishReader(state);
}
}  // namespace

TEST(FirmwareImage, TheGeneratorWritesTheLayout) {
    const auto image = MakeImage("KV10.01");
    ASSERT_EQ(image.size(), 1769518u);
    EXPECT_EQ(std::memcmp(image.data(), "KV47FWIM", 8), 0);
    // The length is little-endian: 1769518 is 0x001B002E, stored as 2E 00 1B 00.
    EXPECT_EQ(image[8] | image[9] << 8 | image[10] << 16 | image[11] << 24, 1769518);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&image[1769511]), 7), "KV10.01");
    std::string version;
    EXPECT_EQ(CheckImage(image.data(), image.size(), &version), ImageCheck::Good);
    EXPECT_EQ(version, "KV10.01");
    EXPECT_NE(MakeImage("KV10.01", kMinimumLength, 2), image) << "the seed draws the payload";
    // This text also has seven characters, so its length alone cannot reject it; the dot is one
    // place too early for KVnn.nn.
    EXPECT_THROW(MakeImage("KV1.001"), std::invalid_argument);
    EXPECT_THROW(MakeImage("KV10.01", kMinimumLength - 1), std::invalid_argument);
}

// The checksum field holds the CRC-32 (reflected, 0xEDB88320) of every byte but the field itself,
// here worked out bit by bit; streamed pieces of every length that does not divide the eight-byte
// steps of the check still pass.
TEST(FirmwareImage, TheChecksumIsTheCrc32OfTheOtherBytes) {
    const auto image = MakeImage("KV10.05", kMinimumLength + 13, 3);
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < image.size(); ++i) {
        // The field is left out, not read as zeros: four zero bytes would still advance the
        // register and give another CRC.
        if (i >= 12 && i < kHeaderSize) continue;
        crc ^= image[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    crc ^= 0xFFFFFFFFu;
    // Byte 15 is widened to unsigned before the shift, since a value of 0x80 or more would reach
    // the sign bit of an int.
    EXPECT_EQ(static_cast<uint32_t>(image[12] | image[13] << 8 | image[14] << 16 | uint32_t(image[15]) << 24), crc);
    for (size_t piece : {1u, 3u, 7u, 9u, 4095u})
        EXPECT_EQ(Streamed(image, piece), ImageCheck::Good) << "pieces of " << piece;
}

TEST(FirmwareImage, StreamedPiecesGiveTheSameVerdict) {
    const auto image = MakeImage("KV12.34", kMinimumLength + 1000, 5);
    // Pieces that split the header, the checksum field and the version field.
    for (size_t piece : {1u, 3u, 7u, 13u, 4096u, 65536u, 2000000u}) {
        SCOPED_TRACE(piece);
        std::string version;
        EXPECT_EQ(Streamed(image, piece, &version), ImageCheck::Good);
        EXPECT_EQ(version, "KV12.34");
    }
}

TEST(FirmwareImage, DamagedImagesAreRefused) {
    struct Row {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
        ImageCheck expected;
    };
    // Sealing again after the edit keeps the checksum good, so the length itself must cause the
    // refusal.
    auto setLength = [](std::vector<uint8_t>& image, uint32_t length) {
        for (int i = 0; i < 4; ++i) image[8 + i] = static_cast<uint8_t>(length >> (8 * i));
        SealImage(image);
    };
    // The absolute offsets fit the default image, whose version starts at 1769511: 1769517 is its
    // last digit, so '9' keeps the form valid, while 1769515 is the dot. The oversized length
    // leaves the buffer shorter than it claims, yet BadLength is expected, not Truncated.
    const Row rows[] = {
        {"a print job", [](auto& i) { i[0] = 0x1B; }, ImageCheck::NotAnImage},
        {"one payload bit flipped", [](auto& i) { i[100000] ^= 0x10; }, ImageCheck::BadChecksum},
        {"checksum field changed", [](auto& i) { i[12] ^= 1; }, ImageCheck::BadChecksum},
        {"version changed, not sealed", [](auto& i) { i[1769517] = '9'; }, ImageCheck::BadChecksum},
        {"shorter than its length", [](auto& i) { i.resize(i.size() - 1); }, ImageCheck::Truncated},
        {"longer than its length", [](auto& i) { i.push_back(0); }, ImageCheck::TooLong},
        {"length below the minimum", [&](auto& i) { i.resize(kMinimumLength - 1); setLength(i, kMinimumLength - 1); },
         ImageCheck::BadLength},
        {"length above the maximum", [&](auto& i) { setLength(i, kMaximumLength + 1); }, ImageCheck::BadLength},
        {"version not KVnn.nn, sealed", [](auto& i) { i[1769515] = 'x'; SealImage(i); }, ImageCheck::BadVersion},
        {"only the header", [](auto& i) { i.resize(16); }, ImageCheck::Truncated},
        {"only the magic", [](auto& i) { i.resize(8); }, ImageCheck::Truncated},
        {"empty", [](auto& i) { i.clear(); }, ImageCheck::NotAnImage},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A fresh image for each row keeps one row's damage out of the next.
        auto image = MakeImage("KV10.01");
        row.damage(image);
        EXPECT_EQ(CheckImage(image.data(), image.size()), row.expected);
        EXPECT_EQ(Streamed(image, 4093), row.expected);
    }
}

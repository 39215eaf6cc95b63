/*
 * Builds firmware images and checks them, either in one buffer or piece by piece as a job arrives.
 * MakeImage lays out header, payload and version text, then SealImage writes the checksum last
 * because it covers the rest. Checking takes ResetReader, any number of FeedReader calls and then
 * FinishReader; between calls the ImageReaderState record holds the whole progress, and CheckImage
 * runs that same path on one buffer. Both sides use CrcUpdate and skip the four checksum bytes, so
 * their sums agree only while they skip the same bytes.
 */
#include "layers/printer/firmware/firmware_image.h"

#include <array>
#include <cstring>
#include <stdexcept>

namespace kv470emu::firmware {

namespace {
constexpr size_t kLengthOffset = 8;
constexpr size_t kChecksumOffset = 12;

// The CRC's tables, slicing by eight: table[0] is the byte-wise table; table[k][b] is the CRC of
// byte b followed by k zero bytes, so that eight bytes advance the CRC in one step.
const std::array<std::array<uint32_t, 256>, 8>& CrcTables()
{
    static const std::array<std::array<uint32_t, 256>, 8> tables = [] {
        std::array<std::array<uint32_t, 256>, 8> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[0][i] = c;
        }
        // This needs table[0] complete, since the low byte of an entry can index it anywhere. Each
        // table follows from the one before it by pushing one more zero byte through.
        for (uint32_t i = 0; i < 256; ++i)
            for (int k = 1; k < 8; ++k) t[k][i] = t[0][t[k - 1][i] & 0xFF] ^ (t[k - 1][i] >> 8);
        return t;
    }();
    return tables;
}

// The CRC's loop holds no decision worth a coverage-guided fuzzer's attention, and its
// comparison instrumentation made the check of one 1.7 MB image cost most of a fuzz run: clang's
// coverage is left out of it.
#if defined(__clang__)
__attribute__((no_sanitize("coverage")))
#endif
uint32_t CrcUpdate(uint32_t crc, const uint8_t* data, size_t size)
{
    // Works on the raw register without the inversions at start and end, so a CRC can be carried
    // over from piece to piece: feeding A and then B gives the same value as feeding AB. The
    // callers invert.
    const auto& t = CrcTables();
    size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint8_t b[8];
        std::memcpy(b, data + i, 8);
        // The first four bytes are folded into the register. b[0] still has seven bytes behind it
        // and so uses t[7], while b[7] has none and uses t[0]. Building the word by shifts keeps
        // the result independent of the machine's byte order.
        const uint32_t lo = crc ^ (static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 |
                                   static_cast<uint32_t>(b[2]) << 16 | static_cast<uint32_t>(b[3]) << 24);
        crc = t[7][lo & 0xFF] ^ t[6][(lo >> 8) & 0xFF] ^ t[5][(lo >> 16) & 0xFF] ^ t[4][lo >> 24] ^ t[3][b[4]] ^
              t[2][b[5]] ^ t[1][b[6]] ^ t[0][b[7]];
    }
    for (; i < size; ++i) crc = t[0][(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return crc;
}

uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

void PutLe32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Reads exactly seven characters and stops at the first mismatch, so a shorter NUL-terminated
// string is not read past its end. Longer text passes, which is why MakeImage compares the size as
// well.
bool ValidVersion(const char* v)
{
    return v[0] == 'K' && v[1] == 'V' && IsDigit(v[2]) && IsDigit(v[3]) && v[4] == '.' && IsDigit(v[5]) &&
           IsDigit(v[6]);
}

// The CRC-32 of an image in one buffer, its checksum field left out.
uint32_t ImageCrc(const uint8_t* data, size_t size)
{
    uint32_t crc = 0xFFFFFFFFu;
    crc = CrcUpdate(crc, data, kChecksumOffset);
    if (size > kHeaderSize) crc = CrcUpdate(crc, data + kHeaderSize, size - kHeaderSize);
    return crc ^ 0xFFFFFFFFu;
}
}  // namespace

const char* ImageCheckName(ImageCheck check)
{
    switch (check) {
    case ImageCheck::Good: return "good";
    case ImageCheck::NotAnImage: return "not an image";
    case ImageCheck::BadLength: return "bad length";
    case ImageCheck::Truncated: return "truncated";
    case ImageCheck::TooLong: return "too long";
    case ImageCheck::BadChecksum: return "bad checksum";
    case ImageCheck::BadVersion: return "bad version";
    }
    return "unknown";
}

std::vector<uint8_t> MakeImage(const std::string& version, size_t length, uint32_t seed)
{
    if (version.size() != kVersionLength || !ValidVersion(version.c_str()))
        throw std::invalid_argument("firmware version must read KVnn.nn");
    if (length < kMinimumLength || length > kMaximumLength)
        throw std::invalid_argument("firmware image length out of range");
    std::vector<uint8_t> image(length);
    std::memcpy(image.data(), kMagic, sizeof kMagic);
    PutLe32(image.data() + kLengthOffset, static_cast<uint32_t>(length));
    // Zero is a fixed point of xorshift, so seed 0 is replaced by 1. Seed 1 turns x into 0x42021,
    // and the first payload byte is its low byte, 0x21.
    uint32_t x = seed ? seed : 1;  // xorshift32: a payload that is not all zeros
    for (size_t i = kHeaderSize; i < length; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        image[i] = static_cast<uint8_t>(x);
    }
    // The version overwrites payload bytes and must be in place before sealing, because the CRC
    // covers it.
    std::memcpy(image.data() + kVersionOffset, version.data(), kVersionLength);
    SealImage(image);
    return image;
}

void SealImage(std::vector<uint8_t>& image)
{
    if (image.size() < kHeaderSize) return;
    PutLe32(image.data() + kChecksumOffset, ImageCrc(image.data(), image.size()));
}

void ResetReader(ImageReaderState& state)
{
    // Zeroing also leaves the NUL behind the seven version characters. The CRC must start from all
    // ones, as it does in ImageCrc.
    std::memset(&state, 0, sizeof state);
    state.crc = 0xFFFFFFFFu;
}

void FeedReader(ImageReaderState& state, const uint8_t* data, size_t size)
{
    if (data == nullptr) return;
    for (size_t i = 0; i < size;) {
        const uint64_t at = state.received;
        if (at < kHeaderSize) {
            // The header byte by byte; the checksum field stays out of the running CRC.
            state.header[at] = data[i];
            if (at < kChecksumOffset) state.crc = CrcUpdate(state.crc, data + i, 1);
            ++state.received;
            ++i;
            continue;
        }
        // Past the header, the rest of the piece is taken in one run. A version field split
        // between pieces is gathered by its overlap: with at = 1769508 and run = 5, bytes 3 and 4
        // of the run become version[0] and version[1].
        size_t run = size - i;
        if (at < kVersionOffset + kVersionLength && at + run > kVersionOffset) {
            // Bytes of the version field: copy what falls inside it.
            const uint64_t from = at > kVersionOffset ? at : kVersionOffset;
            const uint64_t to = at + run < kVersionOffset + kVersionLength ? at + run : kVersionOffset + kVersionLength;
            for (uint64_t k = from; k < to; ++k) state.version[k - kVersionOffset] = static_cast<char>(data[i + (k - at)]);
        }
        state.crc = CrcUpdate(state.crc, data + i, run);
        state.received += run;
        i += run;
    }
}

bool LooksLikeImage(const ImageReaderState& state)
{
    return state.received >= sizeof kMagic && std::memcmp(state.header, kMagic, sizeof kMagic) == 0;
}

ImageCheck FinishReader(const ImageReaderState& state)
{
    // The order matters: the length field is tested before it is compared with the count, and the
    // CRC is compared only when exactly that many bytes came. The minimum length then ensures that
    // the whole version field has arrived. Eight to fifteen bytes starting with the magic count as
    // truncated, fewer than eight as not an image.
    if (!LooksLikeImage(state)) return ImageCheck::NotAnImage;
    if (state.received < kHeaderSize) return ImageCheck::Truncated;
    const uint32_t length = Le32(state.header + kLengthOffset);
    if (length < kMinimumLength || length > kMaximumLength) return ImageCheck::BadLength;
    if (state.received < length) return ImageCheck::Truncated;
    if (state.received > length) return ImageCheck::TooLong;
    if ((state.crc ^ 0xFFFFFFFFu) != Le32(state.header + kChecksumOffset)) return ImageCheck::BadChecksum;
    if (!ValidVersion(state.version)) return ImageCheck::BadVersion;
    return ImageCheck::Good;
}

ImageCheck CheckImage(const uint8_t* data, size_t size, std::string* version)
{
    ImageReaderState state;
    ResetReader(state);
    FeedReader(state, data, size);
    const ImageCheck check = FinishReader(state);
    if (version) *version = check == ImageCheck::Good ? std::string(state.version, kVersionLength) : std::string();
    return check;
}

}  // namespace kv470emu::firmware

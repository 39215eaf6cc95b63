// The KV470 firmware image as this suite writes it: our own layout (the printer's own image
// format is not given), checked by the emulated printer before it takes the image.
//
//   offset   size  field
//   0        8     magic "KV47FWIM"
//   8        4     image length in bytes, little-endian (the whole file, header included)
//   12       4     CRC-32 of every byte of the image except these four, little-endian
//   16       ...   payload (bytes of the generator's pattern)
//   1769511  7     version text, "KVnn.nn" (what MC_REQ_ST_VERSION reports after the update)
//
// Plain C++ (no Windows API): the generator, the tests, the emulator and the fuzz target use it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kv470emu::firmware {

constexpr char kMagic[8] = {'K', 'V', '4', '7', 'F', 'W', 'I', 'M'};
constexpr size_t kHeaderSize = 16;
constexpr size_t kVersionOffset = 1769511;
constexpr size_t kVersionLength = 7;
constexpr size_t kMinimumLength = kVersionOffset + kVersionLength;  // 1 769 518
constexpr size_t kMaximumLength = 16u * 1024 * 1024;

// What the check made of an image.
enum class ImageCheck : uint32_t {
    Good = 0,
    NotAnImage = 1,   // the first bytes are not the magic (an ordinary print job)
    BadLength = 2,    // the length field is below the minimum or above the maximum
    Truncated = 3,    // fewer bytes came than the length field says
    TooLong = 4,      // more bytes came than the length field says
    BadChecksum = 5,  // the CRC-32 does not match
    BadVersion = 6,   // the version text is not "KVnn.nn"
};
const char* ImageCheckName(ImageCheck check);

// A new image: `version` (7 characters "KVnn.nn") at its offset, `length` bytes in all (at least
// the minimum), the payload drawn from `seed`. Throws std::invalid_argument on a bad version or
// length.
std::vector<uint8_t> MakeImage(const std::string& version, size_t length = kMinimumLength, uint32_t seed = 1);
// Rewrites the checksum field after a caller changed bytes (a test that damages an image and
// wants only the damage it chose to show).
void SealImage(std::vector<uint8_t>& image);

// The streaming check: bytes come in pieces as a spooler job writes them. The state is a plain
// record so that a printer's shared memory can hold it between the writes of several processes.
struct ImageReaderState {
    uint64_t received;
    uint32_t crc;  // running CRC-32 (pre-inverted) of the bytes but the checksum field
    uint8_t header[kHeaderSize];
    char version[kVersionLength + 1];
    uint8_t pad[4];
};
static_assert(sizeof(ImageReaderState) == 40, "the emulator's shared state holds this record");

void ResetReader(ImageReaderState& state);
void FeedReader(ImageReaderState& state, const uint8_t* data, size_t size);
// True once the first bytes received are the magic (decided after 8 bytes; false before).
bool LooksLikeImage(const ImageReaderState& state);
// The verdict on the bytes received so far, taken as the whole image.
ImageCheck FinishReader(const ImageReaderState& state);

// The whole check on one buffer.
ImageCheck CheckImage(const uint8_t* data, size_t size, std::string* version = nullptr);

}  // namespace kv470emu::firmware

// Fuzzes the emulated printer's firmware-image check. The first byte chooses the form:
// - even: the rest is a raw job, fed in pieces whose sizes the next bytes choose; the streaming
//   verdict must equal the one-shot verdict, and only a buffer that really is a sealed image of
//   the layout may pass;
// - odd: the rest edits a good image (pairs of a 3-byte offset and a byte, then an optional
//   truncation); the image passes exactly when the edits left every byte as it was. The edited
//   image is checked in pieces from the reader's state at the last checkpoint before its first
//   edit (the one-shot check is the streaming check over one piece), long stretches of untouched
//   payload between and after the edits advanced by the CRC's algebra.
#include "layers/printer/firmware/firmware_image.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

using namespace kv470emu::firmware;

namespace {
const std::vector<uint8_t>& GoodImage()
{
    static const std::vector<uint8_t> image = MakeImage("KV10.07", kMinimumLength + 9, 7);
    return image;
}

void RawJob(const uint8_t* data, size_t size)
{
    if (size == 0) return;
    const size_t pieces = data[0] % 8 + 1;
    const uint8_t* job = data + 1;
    const size_t jobSize = size - 1;
    ImageReaderState state;
    ResetReader(state);
    size_t at = 0;
    for (size_t p = 0; p < pieces && at < jobSize; ++p) {
        const size_t want = p + 1 == pieces ? jobSize - at : (job[at] % 17) + 1;
        const size_t take = want < jobSize - at ? want : jobSize - at;
        FeedReader(state, job + at, take);
        at += take;
    }
    FeedReader(state, job + at, jobSize - at);
    std::string version;
    const ImageCheck whole = CheckImage(job, jobSize, &version);
    if (FinishReader(state) != whole) __builtin_trap();
    if (whole == ImageCheck::Good) {
        // Inputs this short cannot hold the version: a pass would be a hole in the check.
        if (jobSize < kMinimumLength || version.size() != kVersionLength) __builtin_trap();
    }
    if ((whole == ImageCheck::NotAnImage) == (jobSize >= 8 && std::memcmp(job, kMagic, 8) == 0)) __builtin_trap();
}

// The reader's state over the good image after every kCheckpoint bytes: an edited image is
// checked from the last checkpoint before its first difference, as a job arriving in pieces is,
// so that an input does not cost the bytes before its edits (the image is 1.7 MB).
constexpr size_t kCheckpoint = 4096;

const std::vector<ImageReaderState>& Checkpoints()
{
    static const std::vector<ImageReaderState> states = [] {
        const std::vector<uint8_t>& image = GoodImage();
        std::vector<ImageReaderState> out;
        ImageReaderState state;
        ResetReader(state);
        for (size_t at = 0; at < image.size(); at += kCheckpoint) {
            out.push_back(state);
            FeedReader(state, image.data() + at, std::min(kCheckpoint, image.size() - at));
        }
        return out;
    }();
    return states;
}

// The offset an edit names: by the top two bits of its third byte the version text (and a few
// bytes either side), the image's last bytes, the header, or anywhere (the low 22 bits spread
// over the whole image). An edit costs the few kilobytes around it (see GoodBytes).
size_t EditOffset(const uint8_t* e, size_t imageSize)
{
    const size_t v = static_cast<size_t>(e[0]) | static_cast<size_t>(e[1]) << 8 | static_cast<size_t>(e[2] & 0x3F) << 16;
    switch (e[2] >> 6) {
    case 0: return kVersionOffset - 4 + v % (kVersionLength + 8);
    case 1: return imageSize - 1 - v % 64;
    case 2: return v % (kHeaderSize + 4);
    default: return v * 7 % imageSize;
    }
}

// The reader's state over the good image after its first `at` bytes.
ImageReaderState GoodStateAt(size_t at)
{
    ImageReaderState state = Checkpoints()[at / kCheckpoint];
    FeedReader(state, GoodImage().data() + at / kCheckpoint * kCheckpoint, at % kCheckpoint);
    return state;
}

// The CRC register after n zero bytes. The register's byte step (table[(crc ^ b) & 0xFF] ^
// crc >> 8) is linear over GF(2) in the register and the byte together, so a stretch of the good
// image read from another register gives the good register at its end plus the difference of
// the two registers carried over as many zero bytes: a 32 x 32 bit matrix per power of two.
uint32_t MatrixTimes(const uint32_t* m, uint32_t v)
{
    uint32_t r = 0;
    for (int i = 0; v != 0; ++i, v >>= 1)
        if (v & 1) r ^= m[i];
    return r;
}

uint32_t AfterZeroBytes(uint32_t crc, size_t n)
{
    // powers[k]: the step over 2^k zero bytes, as the images of the 32 bits of the register.
    static const std::vector<std::array<uint32_t, 32>> powers = [] {
        std::array<uint32_t, 32> bit{};  // one zero bit
        bit[0] = 0xEDB88320u;
        for (int i = 1; i < 32; ++i) bit[i] = 1u << (i - 1);
        auto square = [](const std::array<uint32_t, 32>& m) {
            std::array<uint32_t, 32> out{};
            for (int i = 0; i < 32; ++i) out[i] = MatrixTimes(m.data(), m[i]);
            return out;
        };
        std::array<uint32_t, 32> byte = square(square(square(bit)));
        std::vector<std::array<uint32_t, 32>> out;
        for (size_t k = 0; (size_t{1} << k) <= kMaximumLength; ++k) {
            out.push_back(byte);
            byte = square(byte);
        }
        return out;
    }();
    for (size_t k = 0; n != 0; ++k, n >>= 1)
        if (n & 1) crc = MatrixTimes(powers[k].data(), crc);
    return crc;
}

// Takes the reader over the good image's bytes [from, to) (state.received == from). Inside the
// payload (past the header, before the version) those bytes only advance the CRC and the count,
// so a long stretch there is advanced by the CRC's algebra, not read: an edited image costs the
// few kilobytes around its edits, not the megabyte and a half after them. The good image is read
// through the reader whole once (the checkpoints), the raw jobs read every byte, and the jump
// is held to the reader's own reading of a stretch once at the start.
void GoodBytes(ImageReaderState& state, size_t from, size_t to)
{
    const std::vector<uint8_t>& good = GoodImage();
    if (from < kHeaderSize || to > kVersionOffset || to - from < 2 * kCheckpoint) {
        FeedReader(state, good.data() + from, to - from);
        return;
    }
    const uint32_t atFrom = GoodStateAt(from).crc, atTo = GoodStateAt(to).crc;
    state.crc = atTo ^ AfterZeroBytes(state.crc ^ atFrom, to - from);
    state.received = to;
}

void Edits(const uint8_t* data, size_t size)
{
    const std::vector<uint8_t>& good = GoodImage();
    std::map<size_t, uint8_t> edits;  // offset -> byte; a later edit of an offset wins
    size_t i = 0;
    for (; i + 4 <= size; i += 4) edits[EditOffset(data + i, good.size())] = data[i + 3];
    const size_t length = i < size ? good.size() - (data[i] % 32) : good.size();  // 0: keeps the length
    bool unchanged = length == good.size();
    for (const auto& [offset, byte] : edits) unchanged = unchanged && good[offset] == byte;
    // From the checkpoint before the first edited byte (or the new end), the edited image in
    // pieces: the good image's bytes between the edits, each edited byte on its own.
    const size_t first = std::min(edits.empty() ? length : edits.begin()->first, length);
    ImageReaderState state = Checkpoints()[first / kCheckpoint];
    size_t at = first / kCheckpoint * kCheckpoint;
    for (const auto& [offset, byte] : edits) {
        if (offset >= length) break;
        GoodBytes(state, at, offset);
        FeedReader(state, &byte, 1);
        at = offset + 1;
    }
    if (at < kVersionOffset && length > kVersionOffset) {
        GoodBytes(state, at, kVersionOffset);
        at = kVersionOffset;
    }
    FeedReader(state, good.data() + at, length - at);
    const ImageCheck check = FinishReader(state);
    if (unchanged && (check != ImageCheck::Good || std::string(state.version, kVersionLength) != "KV10.07"))
        __builtin_trap();
    if (!unchanged && check == ImageCheck::Good) __builtin_trap();
}

// The jump over a stretch of payload gives what the reader's own reading of it gives, from a
// register that is not the good image's.
bool JumpMatchesReading()
{
    const std::vector<uint8_t>& good = GoodImage();
    ImageReaderState read = GoodStateAt(kCheckpoint + 5), jumped;
    const uint8_t edit = static_cast<uint8_t>(good[kCheckpoint + 5] ^ 0x5A);
    FeedReader(read, &edit, 1);
    jumped = read;
    FeedReader(read, good.data() + kCheckpoint + 6, 5 * kCheckpoint + 7);
    GoodBytes(jumped, kCheckpoint + 6, 6 * kCheckpoint + 13);
    return std::memcmp(&read, &jumped, sizeof read) == 0;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool jumpHolds = JumpMatchesReading();
    if (!jumpHolds) __builtin_trap();
    if (size == 0) return 0;
    if (data[0] % 2 == 0) RawJob(data + 1, size - 1);
    else Edits(data + 1, size - 1);
    return 0;
}

// Fuzzes the emulated printer's firmware-image check. The first byte chooses the form:
// - even: the rest is a raw job, fed in pieces whose sizes the next bytes choose; the streaming
//   verdict must equal the one-shot verdict, and only a buffer that really is a sealed image of
//   the layout may pass;
// - odd: the rest edits a good image (pairs of a 3-byte offset and a byte, then an optional
//   truncation); the image passes exactly when the edits left every byte as it was. The edited
//   image is checked in pieces from the reader's state at the last checkpoint before its first
//   edit (the one-shot check is the streaming check over one piece).
#include "layers/printer/firmware/firmware_image.h"

#include <algorithm>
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
// so that an input costs the bytes after its edits, not the whole image (1.7 MB) each time.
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
// over the whole image). An edit costs the bytes from its checkpoint on: the header's edits and
// those anywhere cost a whole or half an image, the others a few kilobytes.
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
        FeedReader(state, good.data() + at, offset - at);
        FeedReader(state, &byte, 1);
        at = offset + 1;
    }
    FeedReader(state, good.data() + at, length - at);
    const ImageCheck check = FinishReader(state);
    if (unchanged && (check != ImageCheck::Good || std::string(state.version, kVersionLength) != "KV10.07"))
        __builtin_trap();
    if (!unchanged && check == ImageCheck::Good) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    if (data[0] % 2 == 0) RawJob(data + 1, size - 1);
    else Edits(data + 1, size - 1);
    return 0;
}

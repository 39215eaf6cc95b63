// Fuzzes the emulated printer's firmware-image check. The first byte chooses the form:
// - even: the rest is a raw job, fed in pieces whose sizes the next bytes choose; the streaming
//   verdict must equal the one-shot verdict, and only a buffer that really is a sealed image of
//   the layout may pass;
// - odd: the rest edits a good image (pairs of a 3-byte offset and a byte, then an optional
//   truncation); the image passes exactly when the edits left every byte as it was.
#include "layers/printer/firmware/firmware_image.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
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

void Edits(const uint8_t* data, size_t size)
{
    std::vector<uint8_t> image = GoodImage();
    size_t i = 0;
    for (; i + 4 <= size; i += 4) {
        const size_t offset = (static_cast<size_t>(data[i]) | static_cast<size_t>(data[i + 1]) << 8 |
                               static_cast<size_t>(data[i + 2]) << 16) * 7 % image.size();
        image[offset] = data[i + 3];
    }
    if (i < size) image.resize(image.size() - (data[i] % 32));  // 0: keeps the length
    std::string version;
    const bool unchanged = image == GoodImage();
    const ImageCheck check = CheckImage(image.data(), image.size(), &version);
    if (unchanged && (check != ImageCheck::Good || version != "KV10.07")) __builtin_trap();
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

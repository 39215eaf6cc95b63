// The preview reader on any bytes: it refuses them or gives an image whose pixels it holds, and
// an image it reads is written back to the same image. Each input is read twice: as it is (so
// the checks of damaged chunks and streams run) and with its check values made good (every
// chunk's CRC and the stream's Adler-32), so that mutations reach the header, the stream's
// blocks and the rows behind the checks.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "layers/printer/preview_png.h"

namespace {

std::uint32_t Be32(const std::uint8_t* p) { return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3]; }
void PutBe32(std::uint8_t* p, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

std::uint32_t Crc(const std::uint8_t* p, std::size_t n) {
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < n; ++i) {
        crc ^= p[i];
        for (int k = 0; k < 8; ++k) crc = (crc & 1) ? 0xEDB88320u ^ (crc >> 1) : crc >> 1;
    }
    return crc ^ 0xFFFFFFFFu;
}

// The bytes with the stream's Adler-32 (after its last stored block, across the IDAT chunks) and
// every whole chunk's CRC recomputed.
std::vector<std::uint8_t> WithGoodChecks(std::vector<std::uint8_t> png) {
    struct Chunk { std::size_t at, size; bool idat; };
    std::vector<Chunk> chunks;
    for (std::size_t at = 8; png.size() >= 12 && at <= png.size() - 12;) {
        const std::size_t n = Be32(&png[at]);
        if (n > png.size() - at - 12) break;
        const bool idat = png[at + 4] == 'I' && png[at + 5] == 'D' && png[at + 6] == 'A' && png[at + 7] == 'T';
        chunks.push_back({at, n, idat});
        at += 12 + n;
    }
    // The file offsets of the stream's bytes.
    std::vector<std::size_t> stream;
    for (const Chunk& c : chunks)
        if (c.idat)
            for (std::size_t i = 0; i < c.size; ++i) stream.push_back(c.at + 8 + i);
    auto z = [&](std::size_t i) { return png[stream[i]]; };
    std::uint32_t a = 1, b = 0;
    std::size_t at = 2;
    bool whole = false;
    while (at + 5 <= stream.size()) {
        const std::size_t n = z(at + 1) | (z(at + 2) << 8);
        if (at + 5 + n > stream.size()) break;
        for (std::size_t i = 0; i < n; ++i) {
            a = (a + z(at + 5 + i)) % 65521;
            b = (b + a) % 65521;
        }
        const bool last = z(at) & 1;
        at += 5 + n;
        if (last) {
            whole = true;
            break;
        }
    }
    if (whole && at + 4 <= stream.size()) {
        const std::uint32_t adler = (b << 16) | a;
        for (int i = 0; i < 4; ++i) png[stream[at + i]] = static_cast<std::uint8_t>(adler >> (24 - 8 * i));
    }
    for (const Chunk& c : chunks) PutBe32(&png[c.at + 8 + c.size], Crc(&png[c.at + 4], 4 + c.size));
    return png;
}

void Check(const std::vector<std::uint8_t>& bytes) {
    kv470emu::PreviewImage image;
    if (!kv470emu::DecodePng(bytes, &image)) return;
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3)
        std::abort();
    kv470emu::PreviewImage again;
    if (!kv470emu::DecodePng(kv470emu::EncodePng(image), &again) || again.width != image.width ||
        again.height != image.height || again.rgb != image.rgb)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::vector<std::uint8_t> bytes(data, data + size);
    Check(bytes);
    const std::vector<std::uint8_t> good = WithGoodChecks(bytes);
    if (good != bytes) Check(good);
    return 0;
}

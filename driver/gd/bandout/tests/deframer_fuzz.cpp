// The packet framing both ways: any bytes through the de-framer (no crash, errors with an
// offset), and the same bytes written through the output buffer in pieces and marks, which must
// de-frame to exactly what was written.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "driver/gd/bandout/output_buffer.h"
#include "driver/gd/bandout/packet_deframer.h"

namespace {

struct Sink {
    std::vector<std::uint8_t> bytes;
};
int KV_BANDOUT_CALL Take(void* user, const std::uint8_t* b, std::uint32_t n)
{
    auto* s = static_cast<Sink*>(user);
    s->bytes.insert(s->bytes.end(), b, b + n);
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    kv::bandout::PacketDeframer raw;
    raw.Feed(data, size);

    Sink sink;
    std::vector<std::uint8_t> written;
    {
        kv::bandout::COutputBuffer out(Take, &sink, true);
        std::size_t at = 0;
        unsigned seed = size ? data[0] : 1;
        // Pieces from 1 byte to beyond the buffer, repeated to reach the big sizes: one in eight
        // is big, and an input writes at most 512 KiB, so that a run stays well under a
        // millisecond and the search goes on.
        constexpr std::size_t kBudget = 512 * 1024;
        while (at < size && written.size() < kBudget) {
            seed = seed * 1103515245u + 12345u;
            std::size_t n = 1 + (seed >> 8) % ((seed & 0x700) == 0x700 ? 70000 : 300);
            std::vector<std::uint8_t> piece(n);
            // The input from `at` on, over and over.
            for (std::size_t i = 0; i < n;) {
                const std::size_t from = (at + i) % size, take = std::min(n - i, size - from);
                std::memcpy(piece.data() + i, data + from, take);
                i += take;
            }
            out.Write(piece.data(), static_cast<int>(n));
            written.insert(written.end(), piece.begin(), piece.end());
            at += n > 64 ? 64 : n;
            if (seed & 0x200) out.FlushAndMark(static_cast<std::uint16_t>(1 + (seed >> 20) % 10));
        }
        out.FlushAndMark(2);
    }
    std::vector<std::uint8_t> payload;
    std::string error;
    if (!kv::bandout::Deframe(sink.bytes, &payload, nullptr, &error) || payload != written) std::abort();
    return 0;
}

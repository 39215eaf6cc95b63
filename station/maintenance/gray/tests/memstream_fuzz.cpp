// Fuzzes the memory stream's range rules: the first bytes give the block's size, the rest a
// sequence of reads, seeks and clones. The block is a heap copy of exactly that size, so any
// read past it is caught; the position must always stay within the block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "station/maintenance/gray/MemoryStreamRange.h"

using IO::Private::MemoryStreamRange;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const std::size_t blockSize = (data[0] | data[1] << 8) % 4096;
    std::unique_ptr<std::uint8_t[]> block(new std::uint8_t[blockSize ? blockSize : 1]);
    for (std::size_t i = 0; i < blockSize; ++i) block[i] = static_cast<std::uint8_t>(i * 31);
    std::vector<MemoryStreamRange> streams;
    streams.emplace_back(block.get(), blockSize);
    std::size_t at = 2;
    std::vector<std::uint8_t> buffer(8192);
    while (at + 10 <= size && streams.size() < 64) {
        MemoryStreamRange& s = streams[data[at] % streams.size()];
        const std::uint8_t op = data[at + 1] % 4;
        std::int64_t arg;
        std::memcpy(&arg, data + at + 2, 8);
        at += 10;
        const std::uint64_t before = s.Position();
        if (op == 0) {
            std::uint32_t read = 0xFFFFFFFF;
            const auto count = static_cast<std::uint32_t>(arg) % 8192;
            const std::int32_t r = s.Read(buffer.data(), count, &read);
            if (read > count || s.Position() != before + read) std::abort();
            if ((r == 0) != (read > 0)) std::abort();
            if (read > 0 && std::memcmp(buffer.data(), block.get() + before, read) != 0) std::abort();
        } else if (op == 1) {
            std::uint64_t pos = 0;
            const std::int32_t r = s.Seek(arg % 10000, static_cast<std::uint32_t>(arg >> 40) % 4, &pos);
            if (r == 0 && pos != s.Position()) std::abort();
            if (r != 0 && s.Position() != before) std::abort();
        } else if (op == 2) {
            std::uint64_t pos = 0;
            s.Seek(arg, static_cast<std::uint32_t>(data[at - 1]) % 3, &pos);  // any 64-bit offset
        } else {
            streams.push_back(s.Clone());
            if (streams.back().Position() != 0) std::abort();
        }
        for (const auto& t : streams)
            if (t.Position() > t.Size()) std::abort();
    }
    return 0;
}

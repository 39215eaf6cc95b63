// Container expansion of arbitrary bytes: never a read past the input or the output.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "driver/gd/halftone/zamh_pool.h"
#include "driver/gd/halftone/zamh_tables.h"

namespace {
// The most a run expands an input of `size` bytes to.
std::uint32_t ExpandedCap(std::size_t size) { return static_cast<std::uint32_t>(std::min<std::size_t>(8192, 16 * size + 64)); }
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The decoder on its own, into a bounded output.
    auto state = std::make_unique<ZamhDecoderState>();
    std::vector<std::uint8_t> out(std::min<std::size_t>(4096, ExpandedCap(size)));
    ZamhDecompress(data, size, out.data(), out.size(), state.get());
    // The container: the data behind a container header (expanded sizes capped by the fuzzer's
    // input so a run stays small), and as it stands.
    std::int32_t status = 0;
    ZamhPool* pool = ZamhPoolCreate(&status);
    if (!pool) return 0;
    auto* work = static_cast<ZamhWorkArea*>(ZamhPoolAlloc(pool, sizeof(ZamhWorkArea), 1, &status));
    if (work) {
        std::vector<std::uint8_t> container(kZamhContainerMagic, kZamhContainerMagic + 8);
        if (size > 0) container[7] = data[0] & 1 ? 0xB9 : 0xBA;
        const std::uint32_t stored = static_cast<std::uint32_t>(size + 4);
        for (int i = 0; i < 4; ++i) container.push_back(static_cast<std::uint8_t>(stored >> (8 * i)));
        // At most 16 bytes for each input byte and 8 KB in all: a few rebuilds of the code (every
        // 3704 symbols), without expanding kilobytes of the zeros past a short input's end.
        const std::uint32_t expanded = static_cast<std::uint32_t>((size * 37) % ExpandedCap(size) + 1);
        for (int i = 0; i < 4; ++i) container.push_back(static_cast<std::uint8_t>(expanded >> (8 * i)));
        container.insert(container.end(), data, data + size);
        const std::uint8_t* table = nullptr;
        std::size_t table_size = 0;
        ZamhExpandContainer(work, container.data(), container.size(), &table, &table_size, pool);
        std::vector<std::uint8_t> raw(data, data + size);
        if (size >= 16 && ZamhU32(raw.data() + 12) <= ExpandedCap(size))
            ZamhExpandContainer(work, raw.data(), raw.size(), &table, &table_size, pool);
        std::vector<std::uint8_t> grid(data, data + size);
        ZamhInterleaveGrid(grid.data(), static_cast<std::int64_t>(grid.size()), pool);
    }
    ZamhPoolDestroy(pool);
    return 0;
}

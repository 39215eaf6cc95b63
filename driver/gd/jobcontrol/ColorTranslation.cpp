/*
 * Passes recorded colours, colour tables and pixel rows through a translate function and stores
 * the result back in place. TranslateImageColors checks that table and data fit the block, then
 * hands a block with a table to TranslatePalette and translates the rows of one without. On
 * failure the caller's bytes are left, or put back, as they were. On Windows SystemColorTransform
 * wraps a transform handle as such a function, and JobHeapAlloc and JobHeapFree work as a pair on
 * blocks that remember their heap.
 */
#include "driver/gd/jobcontrol/ColorTranslation.h"

#include <cstring>
#include <vector>

#include "driver/gd/jobcontrol/RecordFormat.h"

#ifdef _WIN32
#include <windows.h>
#include <icm.h>
#endif

namespace kv::jobcontrol {

std::int32_t TranslateColor(std::uint8_t colour[3], const JcColorTransform* t)
{
    if (t == nullptr || !t->translate) return 0;
    // The buffers hold four bytes because a row of one three-byte pixel is padded to four.
    const std::uint8_t in[4] = {colour[2], colour[1], colour[0], 0};
    std::uint8_t out[4] = {};
    const std::int32_t r = t->translate(in, out, 1, 1);
    if (r == 1) colour[2] = out[0], colour[1] = out[1], colour[0] = out[2];
    return r;
}

std::int32_t TranslatePalette(std::uint8_t* block, std::size_t size, const JcColorTransform* t)
{
    if (t == nullptr || !t->translate || block == nullptr || size < kImageBlockHeader) return 0;
    const std::uint32_t tableSize = ReadU32(block + 16);
    if (tableSize / 4 == 0 || tableSize > size - kImageBlockHeader) return 0;
    std::uint8_t* table = block + kImageBlockHeader;
    // Entries are overwritten one by one, so this copy is what puts back the earlier ones when a
    // later entry fails. The fourth byte of an entry is not changed.
    const std::vector<std::uint8_t> saved(table, table + tableSize);
    for (std::uint32_t e = 0; e < tableSize / 4; ++e) {
        std::uint8_t* entry = table + 4 * e;
        const std::uint8_t in[4] = {entry[0], entry[1], entry[2], 0};
        std::uint8_t out[4] = {};
        if (t->translate(in, out, 1, 1) != 1) {
            std::memcpy(table, saved.data(), tableSize);
            return 0;
        }
        entry[0] = out[0], entry[1] = out[1], entry[2] = out[2];
    }
    return 1;
}

std::int32_t TranslateImageColors(std::uint8_t* block, std::size_t size, const JcColorTransform* t)
{
    if (t == nullptr || !t->translate || block == nullptr || size < kImageBlockHeader) return 0;
    const std::uint64_t tableSize = ReadU32(block + 16), dataSize = ReadU32(block + 20);
    if (tableSize + dataSize > size - kImageBlockHeader) return 0;
    if (tableSize != 0) return TranslatePalette(block, size, t);
    const std::uint64_t width = ReadU32(block + 4), height = ReadU32(block + 8);
    // The colour system reads and writes rows of width triplets padded to 4 bytes.
    const std::uint64_t needed = ((width * 3 + 3) & ~std::uint64_t{3}) * height;
    // For width 5 a row takes 15 bytes padded to 16, so height 2 needs 32 bytes of data.
    if (width == 0 || height == 0 || needed > dataSize) return 0;
    std::uint8_t* data = block + kImageBlockHeader + tableSize;
    const std::vector<std::uint8_t> in(data, data + dataSize);
    std::vector<std::uint8_t> out(static_cast<std::size_t>(dataSize), 0);
    const std::int32_t r = t->translate(in.data(), out.data(), static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(height));
    if (r != 1) return r == 0 ? 0 : r;
    std::memcpy(data, out.data(), static_cast<std::size_t>(dataSize));
    return 1;
}

#ifdef _WIN32
// The handle is only borrowed and must outlive the returned function. Strides of 0 tell the colour
// system that rows are padded to four bytes.
JcColorTransform SystemColorTransform(void* transform)
{
    if (transform == nullptr) return {};
    return {[transform](const std::uint8_t* in, std::uint8_t* out, std::uint32_t width, std::uint32_t height) {
        return TranslateBitmapBits(static_cast<HTRANSFORM>(transform), const_cast<std::uint8_t*>(in), BM_RGBTRIPLETS,
                                   width, height, 0, out, BM_RGBTRIPLETS, 0, nullptr, 0)
                   ? 1
                   : 0;
    }};
}

void* JobHeapAlloc(std::size_t size, void* heap, void* compact)
{
    // The bound keeps size + 8 from wrapping round to a small block.
    if (heap == nullptr || size > SIZE_MAX - 8) return nullptr;
    if (compact != nullptr) HeapCompact(static_cast<HANDLE>(compact), 0);
    auto* block = static_cast<std::uint8_t*>(HeapAlloc(static_cast<HANDLE>(heap), 0, size + 8));
    if (block == nullptr) return nullptr;
    const std::uint64_t handle = reinterpret_cast<std::uintptr_t>(heap);
    std::memcpy(block, &handle, 8);
    return block + 8;
}

void JobHeapFree(void* p)
{
    if (p == nullptr) return;
    // `p` must come from JobHeapAlloc: the eight bytes before it are read as the heap's handle,
    // and the heap knows the block by that earlier address.
    auto* block = static_cast<std::uint8_t*>(p) - 8;
    std::uint64_t handle = 0;
    std::memcpy(&handle, block, 8);
    HeapFree(reinterpret_cast<HANDLE>(static_cast<std::uintptr_t>(handle)), 0, block);
}
#endif

}  // namespace kv::jobcontrol

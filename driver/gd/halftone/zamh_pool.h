// Memory pool of a halftone engine: every block an engine allocates is registered in a chain of
// fixed-size chunks of slots, so that the engine is freed with one call and its size is known.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/gd/halftone/zamh_result.h"

struct ZamhPoolSlot {
    void* key;            // the block's address, null when the slot is free
    void* block;          // what is released for the block
    std::uint64_t size;   // bytes requested
};

inline constexpr int kZamhPoolSlots = 30;

// ZamhPool is the first chunk of a chain.
struct ZamhPool {
    ZamhPool* next;       // next chunk, null for the last
    void* self_key;       // the chunk itself
    void* self_block;     // the chunk itself (what is released for the chunk)
    std::uint64_t size;   // sizeof(ZamhPool)
    ZamhPoolSlot slots[kZamhPoolSlots];
};

// x64: 32 + 30 x 24 = 752 bytes. x86 (fixed once here): pointers of 4 bytes, the u64 fields
// 8-aligned: 24 + 30 x 16 = 504 bytes. ZamhWorkSize reports sizeof(ZamhPool) per chunk.
#if UINTPTR_MAX == 0xFFFFFFFFFFFFFFFFu
static_assert(sizeof(ZamhPoolSlot) == 24 && sizeof(ZamhPool) == 752, "x64 pool chunk layout");
#else
static_assert(sizeof(ZamhPoolSlot) == 16 && sizeof(ZamhPool) == 504, "x86 pool chunk layout");
#endif

// Creates a pool; null with status 1 when the heap refuses.
ZamhPool* ZamhPoolCreate(std::int32_t* status);
// Allocates a block (zero-initialised when zero is non-zero). Status 0, 1 (heap), 19 (null
// pool); a null status pointer makes the call return null and do nothing.
void* ZamhPoolAlloc(ZamhPool* pool, std::uint64_t bytes, int zero, std::int32_t* status);
// 0; 2 when the heap refused the release; 19 for a null pool or a block the pool does not hold.
// A null block returns 0.
std::int32_t ZamhPoolFree(ZamhPool* pool, void* block);
// Releases every block and chunk. 0; 2 when any release failed; 19 for a null pool.
std::int32_t ZamhPoolDestroy(ZamhPool* pool);
// Chunk sizes plus the sizes of all blocks held (what ZamhWorkSize reports).
std::uint64_t ZamhPoolSize(const ZamhPool* pool);

// Zeroed allocation of one record.
template <typename T>
T* ZamhPoolNew(ZamhPool* pool, std::int32_t* status) {
    return static_cast<T*>(ZamhPoolAlloc(pool, sizeof(T), 1, status));
}

// Test seam: the heap behind the pool. Production uses the system heap (GlobalAlloc/GlobalFree
// in the Windows builds, calloc/free natively). Tests install a heap that refuses on request.
struct ZamhHeap {
    void* (*alloc)(std::size_t bytes, bool zero);
    bool (*release)(void* block);   // false: the release failed
};
// Installs a heap for the whole process (null restores the system heap). For tests only.
void ZamhSetHeapForTesting(const ZamhHeap* heap);

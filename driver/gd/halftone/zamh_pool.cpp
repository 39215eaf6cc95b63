/*
 * Keeps a chain of chunks whose slots record each heap block handed out, so that one call can
 * release them all and another can total their size. An allocation takes the first empty slot
 * along the chain and appends a chunk when there is none; freeing empties the slot for reuse.
 * Chunks come from the same heap as the blocks, through two wrappers that consult the installed
 * test heap first. The chain itself has no lock, so calls on one pool must not overlap.
 */
#include "driver/gd/halftone/zamh_pool.h"

#include <atomic>
#include <cstdlib>

#ifdef _WIN32
#include <windows.h>
#endif

namespace {

std::atomic<const ZamhHeap*> g_test_heap{nullptr};

void* SystemAlloc(std::size_t bytes, bool zero) {
#ifdef _WIN32
    // A request for 0 bytes is raised to 1, so a null result means failure and not an empty block.
    return GlobalAlloc(zero ? GPTR : GMEM_FIXED, bytes ? bytes : 1);
#else
    return zero ? std::calloc(bytes ? bytes : 1, 1) : std::malloc(bytes ? bytes : 1);
#endif
}

bool SystemRelease(void* block) {
#ifdef _WIN32
    return GlobalFree(block) == nullptr;
#else
    std::free(block);
    return true;
#endif
}

void* HeapAlloc64(std::uint64_t bytes, bool zero) {
    // The bound is checked before the cast to size_t: with 32-bit pointers, a request of 2^32 + 16
    // bytes would otherwise shrink to 16.
    if (bytes > SIZE_MAX / 2) return nullptr;
    const ZamhHeap* heap = g_test_heap.load(std::memory_order_acquire);
    return heap ? heap->alloc(static_cast<std::size_t>(bytes), zero) : SystemAlloc(static_cast<std::size_t>(bytes), zero);
}

bool HeapRelease(void* block) {
    const ZamhHeap* heap = g_test_heap.load(std::memory_order_acquire);
    return heap ? heap->release(block) : SystemRelease(block);
}

ZamhPool* NewChunk(std::int32_t* status) {
    auto* chunk = static_cast<ZamhPool*>(HeapAlloc64(sizeof(ZamhPool), true));
    if (!chunk) {
        *status = kZamhNoMemory;
        return nullptr;
    }
    chunk->next = nullptr;
    chunk->self_key = chunk;
    chunk->self_block = chunk;
    chunk->size = sizeof(ZamhPool);
    *status = kZamhOk;
    return chunk;
}

}  // namespace

// The heap is looked up again at each release, so switch it only while no pool is alive; otherwise
// a block goes back to a heap that did not supply it.
void ZamhSetHeapForTesting(const ZamhHeap* heap) { g_test_heap.store(heap, std::memory_order_release); }

ZamhPool* ZamhPoolCreate(std::int32_t* status) {
    std::int32_t local = 0;
    ZamhPool* pool = NewChunk(&local);
    if (status) *status = local;
    return pool;
}

void* ZamhPoolAlloc(ZamhPool* pool, std::uint64_t bytes, int zero, std::int32_t* status) {
    if (!status) return nullptr;
    if (!pool) {
        *status = kZamhMissing;
        return nullptr;
    }
    ZamhPoolSlot* slot = nullptr;
    ZamhPool* last = pool;
    for (ZamhPool* chunk = pool; chunk && !slot; chunk = chunk->next) {
        last = chunk;
        for (auto& s : chunk->slots) {
            if (!s.key) {
                slot = &s;
                break;
            }
        }
    }
    if (!slot) {
        ZamhPool* chunk = NewChunk(status);
        if (!chunk) return nullptr;
        last->next = chunk;
        slot = &chunk->slots[0];
    }
    // The slot is filled only after this succeeds. If the heap refuses, a chunk just appended
    // stays in the chain, empty, and serves the next call.
    void* block = HeapAlloc64(bytes, zero != 0);
    if (!block) {
        *status = kZamhNoMemory;
        return nullptr;
    }
    slot->key = block;
    slot->block = block;
    slot->size = bytes;
    *status = kZamhOk;
    return block;
}

std::int32_t ZamhPoolFree(ZamhPool* pool, void* block) {
    if (!pool) return kZamhMissing;
    if (!block) return kZamhOk;
    for (ZamhPool* chunk = pool; chunk; chunk = chunk->next) {
        for (auto& s : chunk->slots) {
            if (s.key != block) continue;
            if (!s.block) return kZamhMissing;
            // On failure the slot keeps its entry, so the block still counts in the size and
            // ZamhPoolDestroy tries it again.
            if (!HeapRelease(s.block)) return kZamhFreeFailed;
            s.key = nullptr;
            s.block = nullptr;
            s.size = 0;
            return kZamhOk;
        }
    }
    return kZamhMissing;
}

std::int32_t ZamhPoolDestroy(ZamhPool* pool) {
    if (!pool) return kZamhMissing;
    std::int32_t result = kZamhOk;
    ZamhPool* chunk = pool;
    while (chunk) {
        // The link and the slots lie inside the chunk, so both are read before the chunk is
        // released.
        ZamhPool* next = chunk->next;
        for (auto& s : chunk->slots) {
            if (s.block && !HeapRelease(s.block)) result = kZamhFreeFailed;
        }
        if (!HeapRelease(chunk->self_block)) result = kZamhFreeFailed;
        chunk = next;
    }
    return result;
}

std::uint64_t ZamhPoolSize(const ZamhPool* pool) {
    std::uint64_t total = 0;
    for (const ZamhPool* chunk = pool; chunk; chunk = chunk->next) {
        total += chunk->size;
        for (const auto& s : chunk->slots) {
            if (s.key) total += s.size;
        }
    }
    return total;
}

// The block form of the job's heaps (record objects in the record heap, cached objects in the
// cached-object heap, page objects in the page heap): every block is 8 bytes larger than asked
// and its first 8 bytes hold the handle of the heap it came from, so an object is freed from its
// own address. Without a heap (a handle of 0) the block comes from ordinary memory; heaps exist
// on Windows only (private heaps, HeapAlloc / HeapFree / HeapCompact).
#pragma once

#include <cstddef>

namespace kv::jobcontrol {

// A block of `size` usable bytes from `heap` (null: ordinary memory), after compacting
// `compactHeap` when given; null when the heap is exhausted.
void* JcHeapBlockAlloc(std::size_t size, void* heap, void* compactHeap) noexcept;
// Frees a block of JcHeapBlockAlloc through the heap named in front of it.
void JcHeapBlockFree(void* block) noexcept;
// The heap a block came from (null: ordinary memory).
void* JcHeapOfBlock(const void* block) noexcept;

}  // namespace kv::jobcontrol

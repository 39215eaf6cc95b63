// Movable global memory for the settings engine: blocks it allocates for itself or hands to other
// modules are GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT) blocks, locked while used and freed by
// the side that allocated them. The native builds (tests, fuzzers, benchmarks) use zeroed heap
// blocks in their place.
#pragma once

#include <cstddef>
#include <memory>

namespace kv::driverui {

// A zeroed, locked block of size bytes; null when it cannot be allocated or locked.
void* GlobalAllocLocked(std::size_t size);
// Unlocks and frees a block of GlobalAllocLocked; null is ignored.
void GlobalFreeLocked(void* block);

// The owner of one such block.
struct GlobalBlockFree {
    void operator()(void* p) const { GlobalFreeLocked(p); }
};
using GlobalBlock = std::unique_ptr<void, GlobalBlockFree>;

}  // namespace kv::driverui

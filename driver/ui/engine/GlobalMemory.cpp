/*
 * Hands out zeroed blocks known to callers only by pointer, from movable global memory on Windows
 * and from the heap elsewhere.
 */
#include "driver/ui/engine/GlobalMemory.h"

#ifdef _WIN32
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace kv::driverui {

#ifdef _WIN32
void* GlobalAllocLocked(std::size_t size) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, size);
    if (!h) return nullptr;
    void* p = GlobalLock(h);
    if (!p) GlobalFree(h);
    return p;
}

void GlobalFreeLocked(void* block) {
    if (!block) return;
    // Only the locked pointer was returned, so the handle is looked up from it.
    HGLOBAL h = GlobalHandle(block);
    if (!h) return;
    GlobalUnlock(h);
    GlobalFree(h);
}
#else
// Size 0 becomes 1, so null means only failure.
void* GlobalAllocLocked(std::size_t size) { return std::calloc(1, size ? size : 1); }
void GlobalFreeLocked(void* block) { std::free(block); }
#endif

}  // namespace kv::driverui

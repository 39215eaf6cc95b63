#include "driver/gd/jobcontrol/JobHeap.h"

#include <cstdint>
#include <cstring>
#include <new>

#ifdef _WIN32
#include "driver/gd/jobcontrol/ColorTranslation.h"
#endif

namespace kv::jobcontrol {

void* JcHeapBlockAlloc(std::size_t size, void* heap, void* compactHeap) noexcept
{
#ifdef _WIN32
    if (heap != nullptr) return JobHeapAlloc(size, heap, compactHeap);
#else
    (void)compactHeap;
    if (heap != nullptr) return nullptr;   // no private heaps here
#endif
    if (size > SIZE_MAX - 8) return nullptr;
    auto* block = static_cast<std::uint8_t*>(::operator new(size + 8, std::nothrow));
    if (block == nullptr) return nullptr;
    std::memset(block, 0, 8);
    return block + 8;
}

void* JcHeapOfBlock(const void* p) noexcept
{
    if (p == nullptr) return nullptr;
    std::uint64_t handle = 0;
    std::memcpy(&handle, static_cast<const std::uint8_t*>(p) - 8, 8);
    return reinterpret_cast<void*>(static_cast<std::uintptr_t>(handle));
}

void JcHeapBlockFree(void* p) noexcept
{
    if (p == nullptr) return;
#ifdef _WIN32
    if (JcHeapOfBlock(p) != nullptr) {
        JobHeapFree(p);
        return;
    }
#endif
    ::operator delete(static_cast<std::uint8_t*>(p) - 8);
}

}  // namespace kv::jobcontrol

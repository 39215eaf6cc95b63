/*
 * Replaces the program's global operator new and delete with forms over malloc and free that count
 * per thread. CountAllocations switches its thread's counting on, and a caller takes the
 * difference between two ThreadAllocations readings, since the total is never reset.
 */
#include "tools/kit/AllocationCount.h"

#include <cstdlib>
#include <new>

namespace {

thread_local bool tCounting = false;
thread_local std::uint64_t tAllocations = 0;

void* Allocate(std::size_t n)
{
    // Counted before malloc is tried, so a failed request counts too.
    if (tCounting) ++tAllocations;
    // malloc(0) may return null, which would look like exhaustion here; one byte avoids that.
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}

}  // namespace

namespace kv::kit {

std::uint64_t ThreadAllocations() { return tAllocations; }

// Keeping the former state lets objects nest: an inner one's end leaves counting on for the outer.
CountAllocations::CountAllocations() : m_was(tCounting) { tCounting = true; }

CountAllocations::~CountAllocations() { tCounting = m_was; }

}  // namespace kv::kit

void* operator new(std::size_t n) { return Allocate(n); }
void* operator new[](std::size_t n) { return Allocate(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return Allocate(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

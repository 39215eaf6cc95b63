// Counts what a thread allocates through operator new while it has counting on: a program that
// links kv_allocation_count has its operator new and delete replaced by ones that count (and
// otherwise take malloc and free). For the tests and benchmarks that show a hot path allocates
// nothing per band or per line; native builds.
#pragma once

#include <cstdint>

namespace kv::kit {

// The allocations this thread has made while counting was on, since the program started.
std::uint64_t ThreadAllocations();

// Counting on for this thread while the object lives.
class CountAllocations {
public:
    CountAllocations();
    ~CountAllocations();
    CountAllocations(const CountAllocations&) = delete;
    CountAllocations& operator=(const CountAllocations&) = delete;

private:
    bool m_was;
};

}  // namespace kv::kit

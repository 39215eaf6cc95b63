// Test access to the engine's noise state: a state with given words, freed by the test.
#pragma once

#include <cstdint>
#include <memory>

struct ZamhNoiseState;

namespace testnoise {
struct Deleter {
  void operator()(ZamhNoiseState* s) const;
};
using Ptr = std::unique_ptr<ZamhNoiseState, Deleter>;
Ptr Make(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3);
}  // namespace testnoise

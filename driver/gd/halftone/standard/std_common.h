// Shared helpers of the standard halftone engine: status codes, the allocator through
// which every block of an engine is taken, and the noise-word arithmetic.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/gd/halftone/zamh_noise.h"

namespace zamh_std {

// Result codes of the engine (the halftoning module's common table).
enum : int {
  kOk = 0,
  kBadArgs = 11,
  kBadTable = 14,
  kMissing = 19,
  kUnsupported = 20,
  kBadMatrix = 22,
  kBadChannels = 25,
};

// Where an engine takes its memory. The production form hands every block to the engine's
// pool; tests use a heap form that frees everything when it ends. Called only while an
// engine is built, never per band.
class Arena {
 public:
  virtual ~Arena() = default;
  // Zeroed block of `bytes`, or null with `status` set to the allocator's code.
  virtual void* Allocate(std::size_t bytes, int& status) = 0;
  // 0, or the allocator's code.
  virtual int Release(void* block) = 0;

  template <typename T>
  T* AllocateArray(std::size_t count, int& status) {
    return static_cast<T*>(Allocate(count * sizeof(T), status));
  }
};

// The engine's noise state and its arithmetic are the frame's.
using NoiseWords = ::ZamhNoiseState;
inline std::uint32_t NoiseStep(std::uint32_t x) { return ZamhNoiseStep(x); }
inline std::uint32_t DrawSeed(NoiseWords* st) { return ZamhNoiseSeed(st); }
inline void NoiseReset(NoiseWords* st) { ZamhNoiseReset(st); }

}  // namespace zamh_std

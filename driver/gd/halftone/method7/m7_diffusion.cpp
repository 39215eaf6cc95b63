// Error-diffusion record of the method-7 engine: a pair of error lines per plane, the level
// map (threshold table) and the kernel of the bit form and kind code.
#include "driver/gd/halftone/method7/zamh_mode7.h"

// A null status gives a null result with no report. For input kinds other than 1 the record is
// returned without error lines or a kernel, so those fields must not be used then.
ZamhDiffusionState* ZamhCreateDiffusionState(std::int32_t input_kind, std::int32_t planes, std::int32_t width,
                                              std::int32_t bit_form, std::int32_t method, std::int32_t kind,
                                              ZamhPool* pool, std::int32_t* status) {
  if (!status) return nullptr;
  if (!pool) {
    *status = kZamhMissing;
    return nullptr;
  }
  auto* st = ZamhPoolNew<ZamhDiffusionState>(pool, status);
  if (!st) return nullptr;
  if (input_kind == 1) {
    if (planes < 1 || planes > kZamhMaxPlanes || width < 0) {
      *status = kZamhMissing;
      return nullptr;
    }
    // Counts entries of both lines together: width 1024 gives 2 * 1084 = 2168, or 8672 bytes per
    // plane.
    const std::int32_t length = 2 * (width + 60);
    for (int p = 0; p < planes; ++p) {
      auto* block = static_cast<std::int32_t*>(
          ZamhPoolAlloc(pool, static_cast<std::uint64_t>(length) * sizeof(std::int32_t), 1, status));
      if (!block) return nullptr;
      st->lineMemory[p] = block;
      // Pixel 0 sits kZamhRowMargin entries into each line, so small negative indexes stay inside
      // the block; lineMemory keeps the block's real start.
      st->errorLine1[p] = block + kZamhRowMargin;
      st->errorLine2[p] = block + (width + 60) + kZamhRowMargin;
    }
    st->linePairLength = length;
    if (ZamhSelectDiffusion(st, bit_form, method, kind) != kZamhOk) {
      *status = kZamhMissing;
      return nullptr;
    }
  }
  *status = kZamhOk;
  return st;
}

// Reduces the kernel selector's result to two codes: 0 becomes kZamhOk, anything else
// kZamhMissing.
std::int32_t ZamhSelectDiffusion(ZamhDiffusionState* state, std::int32_t bit_form, std::int32_t method,
                                 std::int32_t kind) {
  return ZamhSelectKernel(state, bit_form, method, kind) == 0 ? kZamhOk : kZamhMissing;
}

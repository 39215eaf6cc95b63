// The noise state for the kernel tests when the engine frame is not linked in: the four
// words and their step, as the engine's generator defines them.
#include "driver/gd/halftone/diffusion/tests/noise_support.h"

struct ZamhNoiseState {
  uint32_t w0, w1, w2, w3;
};

uint32_t ZamhNoiseNext(ZamhNoiseState* s) {
  if (s == nullptr) return 0;
  const uint32_t n = ((s->w3 << 1) | (s->w2 >> 31)) ^ ((s->w1 << 3) | (s->w0 >> 29));
  s->w3 = s->w2;
  s->w2 = s->w1;
  s->w1 = s->w0;
  s->w0 = n;
  return n;
}

namespace testnoise {
void Deleter::operator()(ZamhNoiseState* s) const { delete s; }
Ptr Make(uint32_t w0, uint32_t w1, uint32_t w2, uint32_t w3) { return Ptr(new ZamhNoiseState{w0, w1, w2, w3}); }
}  // namespace testnoise

// The correction amounts on arbitrary working statistics and tuning values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "driver/gd/correction/ac_amounts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Zeroed memory matters here: a short input leaves the fields it doesn't reach at 0, so the same
  // input gives the same run.
  auto* c = static_cast<AcAmountContext*>(std::calloc(1, sizeof(AcAmountContext)));
  if (c == nullptr) return 0;
  // Statistics, settings and amount settings from the input, in that order.
  std::size_t pos = 0;
  auto take = [&](void* dst, std::size_t n) {
    // Copies what is left of the input, at most n bytes. pos never passes size, so size - pos
    // can't wrap, and a used-up input copies nothing.
    const std::size_t k = size - pos < n ? size - pos : n;
    std::memcpy(dst, data + pos, k);
    pos += k;
  };
  take(&c->stats, sizeof c->stats);
  take(&c->settings, sizeof c->settings);
  std::uint8_t a[12] = {};
  take(a, sizeof a);
  // Set after the copies, which would otherwise leave an input byte in this flag.
  c->stats.valid = 1;
  // Sides run from 240 to 255 x 100 + 240 = 25740 pixels.
  c->image = {static_cast<std::int32_t>(a[0]) * 100 + 240, static_cast<std::int32_t>(a[1]) * 100 + 240};
  AcAmountSettings& s = c->amount;
  static const std::int32_t kModes[] = {0, 1, 2, 3, 5, 10, 255};
  s.mode = kModes[a[2] % 7];
  s.level = a[3] % 7;
  s.toneSwitch = a[4] & 1;
  s.brightnessSwitch = a[4] & 2;
  s.castSwitch = a[5] % 6;
  s.saturationSwitch = a[4] & 4;
  s.sharpnessSwitch = a[4] & 8;
  s.region2Switch = a[4] & 16;
  s.region3Switch = a[4] & 32;
  s.region4Switch = a[4] & 64;
  s.tintSwitch = a[4] & 128;
  s.balancePreset = a[6] % 7;
  s.imageFlag = a[7] & 1;
  // A signed byte in sixteenths: -8 to 7.9375 stops.
  s.stopValue = static_cast<std::int8_t>(a[8]) / 16.0;
  s.modeFlag = a[7] >> 7;
  s.classMask = a[9] & 15;
  s.engineFlag = (a[9] >> 4) & 1;
  AcCorrectionAmounts amounts{};
  amounts.skipCode = a[10] & 3;
  AcComputeAmounts(c, &amounts);
  std::free(c);
  return 0;
}

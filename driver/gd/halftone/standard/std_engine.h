// The standard engine assembled from its stages, and the band entry of one call.
#pragma once

#include <cstdint>

#include "driver/gd/halftone/standard/color_stage.h"
#include "driver/gd/halftone/standard/screener.h"
#include "driver/gd/halftone/zamh_engine.h"

namespace zamh_std {

using ::ZamhStdStages;   // the frame's stage record


// Everything an engine is built from, already read from the tables.
struct StdEngineSource {
  StdInkParams ink;
  std::int32_t planes = 0;
  const std::int32_t* codes = nullptr;
  ColorStateView first;
  ColorStateView second;
  std::int32_t mode = 0;  // 1: two plane descriptors
  ScreenerSource screener;
  CurveSource curves;
  ZamhToneCurveCallback callback = nullptr;
  std::uint64_t user = 0;
};

// Builds every stage; null with `status` on failure (what was allocated stays in the arena).
ZamhStdStages* ZamhCreateStdStages(const StdEngineSource& src, Arena* arena, int* status);

// One call: colour stage, screening pass, black edge pass. 0 or a status.
int ZamhRunStdBand(ZamhStdStages* stages, const std::uint8_t* const* input, std::uint8_t* const* output,
                   std::int64_t stride, int s, int n, int x, int lineKind, int line);

// Start values of the engine's noise (the page end).
void ZamhResetStdNoise(ZamhStdStages* stages);

}  // namespace zamh_std

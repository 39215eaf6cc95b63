// Colour table adjustment: brightness, contrast, gamma, saturation and channel offsets of the
// plane descriptor (and the graph-mode hue and density controls) applied to a colour grid by
// resampling it at its own nodes; the gray points follow the same tone curves; duty scaling.
#pragma once

#include <cstdint>

#include "driver/gd/halftone/zamh_color.h"
#include "driver/gd/halftone/zamh_engine.h"
#include "driver/gd/halftone/zamh_pool.h"

// Curve block: base curve and the three channel curves.
struct ZamhAdjustCurves {
  std::int32_t base[256];
  std::int32_t channel[3][256];
};

std::int32_t ZamhApplyColorAdjust(ZamhColorGrid* grid, ZamhPlaneContext* context, ZamhPool* pool);
std::int32_t ZamhScaleDuty(ZamhColorGrid* grid, std::int32_t duty);

// The steps, exposed for their tests.
void ZamhGridBrightness(std::int32_t* curve, std::int32_t v);
void ZamhGridContrast(std::int32_t* curve, std::int32_t v);
std::int32_t ZamhLogTable(std::int32_t n);
void ZamhGammaCurves(std::int32_t channel[3][256], std::int32_t o1, std::int32_t o2, std::int32_t o3,
                     std::int32_t target, std::int32_t source);
// Builds the curves of the adjustment values (steps 2 and 3 of the grid adjustment): 0 or 6.
std::int32_t ZamhBuildAdjustCurves(ZamhAdjustCurves* curves, const std::int32_t adjust[6], std::int32_t gamma,
                                   std::int32_t sourceGamma, bool withOffsets);
// Mode 1: tone curves and saturation; mode 2: graph-mode hue (conversion mode 0) or a copy.
void ZamhResampleGrid(std::uint8_t* out, const ZamhColorGrid* grid, int mode, std::int32_t saturation,
                      const ZamhAdjustCurves* curves, const ZamhAdjustRecord* adjust, std::int32_t conversionMode);
void ZamhAdjustHue(std::int32_t out[3], std::int32_t p, std::int32_t q, std::int32_t r, const ZamhAdjustRecord* adjust);
void ZamhBlendGray(std::int32_t v[3], const std::uint8_t* map);
std::int32_t ZamhAdjustGridHue(ZamhColorGrid* grid, const ZamhAdjustRecord* adjust, std::int32_t conversionMode,
                               ZamhPool* pool);
std::int32_t ZamhAdjustGrid(ZamhColorGrid* grid, ZamhPlaneContext* context, ZamhPool* pool, ZamhAdjustCurves* curves);
std::int32_t ZamhAdjustGrayTable(ZamhGrayPoints* gray, const ZamhPlaneContext* context, ZamhPool* pool,
                                 ZamhAdjustCurves* curves, std::int32_t* status);

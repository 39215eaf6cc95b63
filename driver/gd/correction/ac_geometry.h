// Enlargement geometry of an image (factor, work size, new resolution), the filter-window
// geometry of the noise filter, and the engine's shared multiplication tables (luma weights and
// interpolation weights).
#pragma once

#include <array>
#include <cstdint>

#include "driver/gd/correction/ac_records.h"

// Resolutions are unsigned 16.16 fixed-point dots per inch.
inline constexpr std::uint32_t AcDpi(std::uint32_t dpi) { return dpi << 16; }

// True for the seven supported resolutions (120, 180, 240, 300, 360, 600 and 720 dpi, exact).
bool AcIsSupportedResolution(std::uint32_t resolution);

// Effective resolution of a source of sourceHeight rows placed over destHeight device rows at
// the resolution, in 16.16 dpi. Computed in 64 bits (the 32-bit form wraps for tall sources and
// tiny destinations); a destination height of 0 gives 0.
std::uint64_t AcEffectiveResolution(std::uint32_t resolution, std::uint32_t sourceHeight, std::uint32_t destHeight);

// The enlargement factor (1, 2 or 3) of the resolution for a source over a destination height.
// destHeight must not be 0 (the caller refuses it).
std::int32_t AcEnlargeFactor(std::uint32_t resolution, std::uint32_t sourceHeight, std::uint32_t destHeight);

// Work size of a factor: 1 the source, 2 (2W - 1) x (2H - 1), 3 (3W) x (3H).
void AcWorkSize(std::int32_t factor, std::int32_t width, std::int32_t height, std::int32_t* workWidth,
                std::int32_t* workHeight);

// New resolution after enlargement: factor 1 the effective resolution, 2 or 3
// (resolution / destHeight) * workHeight (32-bit unsigned, as the printer stores it).
std::uint32_t AcNewResolution(std::int32_t factor, std::uint32_t resolution, std::uint32_t sourceHeight,
                              std::uint32_t destHeight, std::int32_t workHeight);

// Noise class N1 (0..4) and size class N2 (0..5) of an image of width x height for the mode.
std::int32_t AcNoiseClass(std::int32_t width, std::int32_t height, const AcModeInfo& mode);
std::int32_t AcSizeClass(std::int32_t width, std::int32_t height, const AcModeInfo& mode);

// The six values of the filter-window geometry.
struct AcFilterWindow {
  std::int32_t left;        // (columns - 1) / 2
  std::int32_t top;         // (rows - 1) / 2
  std::int32_t right;       // (columns - 1) / 2
  std::int32_t bottom;      // (rows - 1) / 2
  std::int32_t rows;        // window rows r
  std::int32_t paddedRow;   // W + 2 * ((columns - 1) / 2)
};

// The filter window of the work configuration's fullWidth x fullHeight; -1 when neither the
// noise window nor the size window applies, else 0.
std::int32_t AcGetFilterWindow(const AcWorkConfig& config, const AcModeInfo& mode, AcFilterWindow* window);

// Luma tables: T_R[v] = 38v, T_G[v] = 76v, T_B[v] = 14v; luma = (T_R + T_G + T_B) >> 7.
struct AcLumaTables {
  std::array<std::uint32_t, 256> r;
  std::array<std::uint32_t, 256> g;
  std::array<std::uint32_t, 256> b;
};
void AcBuildLumaTables(AcLumaTables* tables);

// Interpolation weights (1/1024) of a factor for the engine's parameters: factor 2 gives the
// pair (outer, inner), factor 3 the four weights in table order W(4/3), W(1/3), W(2/3), W(5/3).
// -1 for another factor.
std::int32_t AcInterpolationWeights(std::int32_t factor, const AcParams& params, std::int32_t weights[4]);

// Product tables P_k[v] = w_k * v of one factor: two (outer, inner) for factor 2, four for 3.
struct AcInterpTables {
  std::int32_t factor = 0;
  std::int32_t count = 0;
  std::array<std::array<std::int32_t, 256>, 4> table{};
  const std::int32_t* pointers[4] = {};   // what the kernels take
};
// Builds the tables of a factor; -1 for a factor other than 2 or 3.
std::int32_t AcBuildInterpTables(std::int32_t factor, const AcParams& params, AcInterpTables* tables);

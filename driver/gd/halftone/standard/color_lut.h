// Colour conversion table of the standard engine: 256 grid positions and a 32 x 32 x 32 LUT
// interpolated tetrahedrally from an engine colour table through its density curve.
#pragma once

#include <cstdint>

#include "driver/gd/halftone/standard/std_common.h"

namespace zamh_std {

// Gray points of a colour table (what the LUT build reads of them).
struct GrayView {
  int kind = 0;
  int points = 0;
  int channels = 0;
  const std::uint8_t* breakpoints = nullptr;  // `points` rising input values
  const std::int32_t* values = nullptr;       // points x channels
};

// The colour table as the LUT build reads it.
struct GridView {
  int nodes = 0;                        // per axis (at most 64)
  const std::uint8_t* axis = nullptr;   // node input values of the grid axes
  int channels = 0;
  const std::uint8_t* grid = nullptr;   // nodes^3 x channels, channel-0 axis slowest
  std::uint32_t densityA = 0;
  std::uint32_t densityB = 0;
  const GrayView* gray = nullptr;       // null: no gray section
};

// The conversion table that the block and edge converters read.
struct ZamhColorTable {
  std::int32_t pos[256];        // 8.8 position of every input value on the 32-node axis
  const std::uint32_t* lut;     // 32768 entries of `words` 32-bit words
  const std::uint32_t* lut2;    // the same LUT again
  std::int32_t words;           // 1 (1 and 4 channels), 2 (5 to 8) or 3 (10)
  std::int32_t channels;
};

// The fixed input values of the 32 LUT nodes.
extern const std::uint8_t kLutNodes[32];

// Density curves of a colour table (the work record of the build).
struct DensityCurves {
  std::uint32_t forward[256];
  std::uint32_t inverse[257];
};

// 0, or 1 when B > A, B = 0 or the inverse search runs past the end of the scale.
int ZamhBuildCurves(DensityCurves& curves, std::uint32_t a, std::uint32_t b);
int ZamhBuildInverseCurve(std::uint32_t inverse[257], std::uint32_t a, std::uint32_t b);

// Channel values (0..255) of the grid at the input values (v0, v1, v2).
void ZamhInterpolateNode(const GridView& grid, const DensityCurves& curves, const std::uint8_t cell[256],
                         const std::uint8_t frac[256], int v0, int v1, int v2, int out[16]);

// Cell and fraction of every input value on the grid axis.
void ZamhBuildCellMap(const GridView& grid, std::uint8_t cell[256], std::uint8_t frac[256]);

// Builds `table`: 0, 19 (missing argument, bad grid or curves, bad gray section), 25 (channel
// count does not fit the plane count) or the arena's code. `inkCodes` holds `planes` codes.
int ZamhBuildColorTable(ZamhColorTable& table, const GridView& grid, int planes, const std::int32_t* inkCodes,
                        Arena& arena);

// Words per LUT entry for a channel count (0 for a count without a packing).
int LutWordsForChannels(int channels);

}  // namespace zamh_std

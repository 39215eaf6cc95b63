// The scene statistics program: 20 nodes, each naming a variant of the scene sample, colour
// ranges, a grid of cells and the statistics to collect per cell, and the storage of those
// results.
#pragma once

#include <cstdint>

// Channel result: per channel one value per cell (values[channel * cells + cell]).
struct AcChannelResult {
  std::int32_t channels;
  std::int32_t cells;
  std::int32_t* values;
};

// Count result: one 32-bit counter.
struct AcCountResult {
  std::int32_t count;   // 1
  std::uint32_t counter;
};

// Extrema result: per channel {valley count, positions, heights, peak count, positions,
// heights}, capacity entries each.
struct AcExtremaChannel {
  std::int32_t valleyCount;
  std::int32_t* valleyPos;
  std::uint32_t* valleyHeight;
  std::int32_t peakCount;
  std::int32_t* peakPos;
  std::uint32_t* peakHeight;
};
struct AcExtremaResult {
  std::int32_t channels;
  std::int32_t capacity;
  AcExtremaChannel* channel;
};

// Setting kinds.
enum AcSettingKind : std::int16_t {
  AC_SET_NEUTRAL = 0,
  AC_SET_COLUMNS = 1,
  AC_SET_ROWS = 2,
  AC_SET_LOWER = 3,      // lower percentile, tenths of a percent
  AC_SET_UPPER = 4,      // upper percentile
  AC_SET_RANGE = 7,      // component, low, high
  AC_SET_EXTREMA = 8,    // smoothing radius, minimum step (1/10000 of the cell's pixels), maximum number
};

// Result kinds.
enum AcResultKind : std::int16_t {
  AC_RES_LOWER = 0,
  AC_RES_UPPER = 1,
  AC_RES_MEAN = 2,
  AC_RES_MEDIAN = 3,
  AC_RES_DEVIATION = 5,
  AC_RES_MEAN_LAB = 8,
  AC_RES_MEDIAN_LAB = 9,
  AC_RES_COUNTED = 13,
  AC_RES_LEVELS = 14,
  AC_RES_EXTREMA = 15,
};

struct AcSettingEntry {
  std::int16_t kind;
  std::int32_t value;     // kinds 0-4
  std::int16_t* block;    // kinds 7 and 8: three 16-bit numbers
};

struct AcResultEntry {
  std::int16_t kind;
  void* storage;
};

struct AcStatsNode {
  std::int16_t kind;          // sample variant: 0 RGB, 1 grey, 2 RGB (to HSV), 3 RGB (to L*a*b*), 4 HSV
  std::int16_t settingCount;
  std::int16_t resultCount;
  AcSettingEntry* settings;
  AcResultEntry* results;
};

struct AcStatsProgram {
  std::int16_t count;   // 20
  AcStatsNode* nodes;
};

inline constexpr int kAcStatsNodes = 20;

struct AcEngineSettings;
struct AcSceneStats;

std::int32_t AcBuildStatsProgram(const AcEngineSettings* settings, AcStatsProgram* program);
std::int32_t AcAllocStatsProgram(AcStatsNode* nodes, int count);
std::int32_t AcAllocNodeEntries(AcStatsNode* node, int settings, int results);
std::int32_t AcAllocSettingValue(AcSettingEntry* entry);
std::int32_t AcAllocChannelResult(AcResultEntry* entry, int channels, int cells);
std::int32_t AcAllocExtremaResult(AcResultEntry* entry, int channels, int capacity);
std::int32_t AcAllocCountResult(AcResultEntry* entry);
std::int32_t AcSetRangeSetting(AcSettingEntry* settings, int index, int component, int low, int high);
std::int32_t AcGetResultBlock(const AcResultEntry* results, int index, std::int16_t* kind, void** storage);
void AcFreeStatsNode(AcStatsNode* node);
void AcFreeStatsProgram(AcStatsProgram* program);
std::int32_t AcCollectSceneStats(const AcStatsProgram* program, AcSceneStats* record);

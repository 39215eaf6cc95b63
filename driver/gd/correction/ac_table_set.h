// The colour-adjustment table set of a context: tone curves, hue-selective tone tables, skin
// tables, colour ranges, sharpening and noise-filter state with their buffers, the adaptive
// lookup table and the colour converter built from it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "driver/gd/correction/ac_pipeline.h"
#include "driver/gd/correction/ac_records.h"
#include "driver/gd/correction/ac_scene_params.h"

// A block of n rows of m bytes with its row pointers.
struct AcRowBlock {
  std::vector<std::uint8_t> bytes;
  std::vector<std::uint8_t*> rows;
  void Alloc(std::size_t n, std::size_t m) {
    bytes.assign(n * m, 0);
    rows.assign(n, nullptr);
    for (std::size_t i = 0; i < n && m > 0; ++i) rows[i] = bytes.data() + i * m;
  }
  void Free() {
    bytes.clear();
    bytes.shrink_to_fit();
    rows.clear();
  }
  bool empty() const { return rows.empty(); }
};

using AcCurveTable = std::vector<std::int16_t>;   // 512 entries, the first 256 used (10-bit values)

// Pixel-kind layout: channel count and the offsets of R, G, B and of a filler byte (-1 none).
struct AcKindLayout {
  std::int32_t channels;
  std::int32_t r, g, b, filler;
  std::int32_t kind;   // 6: the luma/chroma byte form (Y, C2, C1 at the three offsets)
};

struct AcTableSet;
using AcNoisePrepareFn = std::int32_t (*)(const AcWorkConfig*, AcTableSet*, const std::uint8_t* const*);
using AcNoiseRowFn = std::int32_t (*)(const AcWorkConfig*, AcTableSet*, const std::uint8_t* const*, std::uint8_t*);
using AcToYCFn = void (*)(const AcWorkConfig*, const AcKindLayout&, const std::uint8_t*, std::uint8_t*, std::uint8_t*,
                          std::uint8_t*, std::int32_t parity, std::int32_t lumaMargin, std::int32_t chromaMargin);
using AcFromYCFn = void (*)(const AcWorkConfig*, const AcKindLayout&, const std::int32_t*, const std::int32_t*,
                            const std::int32_t*, std::uint8_t*);

struct AcColourRange {
  std::int16_t hueShift = 0, satShift = 0, valShift = 0;
  std::int16_t points[12] = {};          // ha hb hc hd sa sb sc sd va vb vc vd
  std::vector<std::int16_t> hue;         // 360
  std::vector<std::int16_t> sat;         // 257
  std::vector<std::int16_t> val;         // 256
};

struct AcTableSet {
  std::int16_t saturation[4] = {};
  std::int32_t sharpenAmount = 0;
  std::int32_t sharpenThreshold = 0;
  std::int32_t sharpenSpan = 0;
  std::int32_t blurKernel[25] = {};
  std::int32_t blurSum = 0;
  std::uint8_t powerTable[256] = {};
  std::int16_t toneFlags = 0;            // bit 0 red-high, 1 green, 2 blue, 3 red-mid tables valid
  std::int32_t rowCounter = 0;
  std::int16_t monoWeightR = 0, monoWeightG = 0, monoWeightB = 0;
  AcCurveTable lumaCurve, curveR, curveG, curveB;
  AcCurveTable greenTables[4], blueTables[4], redHighTables[4], redMidTables[4];   // [0] spare, then R, G, B

  // Noise filter: gradient pass.
  std::int32_t gradientLevel = 0, gradientWindow = 0, gradientLumaRows = 0, gradientChromaRows = 0;
  std::int32_t gradientPrimeSkip = 0, gradientMargin = 0, gradientWide = 0;
  std::int32_t gradientLimits[4] = {};
  std::int32_t gradientRowCount = 0, gradientPrepared = 0;
  AcKindLayout gradientSource{}, gradientDest{};
  AcRowBlock gradientLuma, gradientChroma1, gradientChroma2;
  std::vector<std::int32_t> gradientLumaOut, gradientChroma1Out, gradientChroma2Out;
  // Region pass.
  std::int32_t regionLevel = 0, regionWindow = 0, regionChromaRows = 0, regionChromaCentre = 0,
               regionChromaMargin = 0, regionLumaCentre = 0, regionLumaMargin = 0, regionUpper = 0, regionLower = 0;
  std::int32_t regionRowCount = 0, regionPrepared = 0;
  AcKindLayout regionSource{}, regionDest{};
  AcRowBlock regionLuma, regionChroma1, regionChroma2;
  std::vector<std::int32_t> regionLumaOut, regionChroma1Out, regionChroma2Out;
  std::vector<std::int32_t> regionInside;          // a row's columns inside the colour region
  std::vector<const std::uint8_t*> regionRowList;   // combined mode: the region pass's window
  AcRowBlock sharedRows;
  std::int32_t filterFlags = 0;          // bit 0 gradient pass, bit 1 region pass
  std::int32_t combinedWindow = 0;
  // Combined mode on rows of three 8-bit channels: the gradient pass's values go to the region
  // pass as they are (false: through a row of kind-6 pixels, as for other rows; the tests compare).
  bool combinedHandOver = true;
  // The noise filter's operations, set by the dispatcher. Kept per table set (so per context):
  // passes of different contexts may run on different threads at once.
  AcNoisePrepareFn noisePrepare = nullptr;
  AcNoiseRowFn noiseApply = nullptr;
  AcToYCFn gradientToYC = nullptr;
  AcFromYCFn gradientFromYC = nullptr;
  AcToYCFn regionToYC = nullptr;
  AcFromYCFn regionFromYC = nullptr;

  AcRowBlock sharpenRows;                // five luma rows of W + 4 bytes (int32 triples for a negative amount)

  std::int32_t rangeCount = 0;
  std::array<AcColourRange, 25> ranges;

  std::int32_t lutSizeR = 0, lutSizeG = 0, lutSizeB = 0;
  std::vector<std::uint8_t> lut;
  std::vector<std::uint8_t> lutNodes[3];
  const void* lutGrid[3] = {};           // the three node lists
  std::unique_ptr<AcColorPipeline> preparedLut;

  std::vector<std::uint8_t> skinLumaTable, skinChannelTable;   // 256 each
  std::vector<std::int16_t> skinRadius;                        // 256
  std::int16_t skinOffsetW = 0, skinCentreU = 0, skinIndexScale = 0, skinAxisUNeg = 0, skinAxisUPos = 0,
               skinAxisV = 0;
};

// Builders (0, -1, or a spline failure's code).
std::int32_t AcBuildSkinTables(const AcWorkConfig* config, const AcSceneParams* scene, AcTableSet* set);
std::int32_t AcAllocFilterBuffers(const AcWorkConfig* config, const AcCorrectionSettings* settings,
                                  const AcSceneParams* scene, AcTableSet* set);
std::int32_t AcBuildToneCurves(const AcSceneParams* scene, AcTableSet* set);
std::int32_t AcRefitCurve(const std::uint8_t curve[256], AcCurveTable* table);
std::int32_t AcBuildGreenTables(const AcSceneParams* scene, AcTableSet* set);
std::int32_t AcBuildRedHighTables(const AcSceneParams* scene, AcTableSet* set);
std::int32_t AcBuildBlueTables(const AcSceneParams* scene, AcTableSet* set);
std::int32_t AcBuildRedMidTables(const AcSceneParams* scene, AcTableSet* set);
std::int32_t AcApplyPointCurves(const AcSceneParams* scene, AcTableSet* set);
std::int32_t AcBuildColourRanges(const AcSceneParams* scene, AcTableSet* set);
// Frees every table and buffer of the set.
void AcReleaseTableSet(AcTableSet* set);
// Frees the buffers needed only while building (the lookup table and its node lists).
void AcReleaseBuildBuffers(AcTableSet* set);

// The pixel kernel: a row from source to destination (may be the same), 0.
std::int32_t AcAdjustPixels(const AcWorkConfig* config, const AcCorrectionSettings* settings, AcTableSet* set,
                            const std::uint8_t* source, std::uint8_t* dest);
std::int32_t AcSkinWeight(std::int32_t r, std::int32_t g, std::int32_t b, const AcTableSet* set);
// The adaptive lookup table; -1 frees the whole set.
std::int32_t AcBuildAdjustLut(const AcCorrectionSettings* settings, const AcSceneParams* scene, AcTableSet* set);

// Pixel-kind layout of kinds 0..6 (others: no channels).
AcKindLayout AcDecodePixelKind(std::int32_t kind);

// The noise-filter settings of the table set from the noise class (gradient pass, 0..4) and
// the size class (region pass, 0..5): levels, windows, rows, margins and filterFlags.
void AcSetNoiseClasses(AcTableSet* set, std::int32_t lumaClass, std::int32_t chromaClass);

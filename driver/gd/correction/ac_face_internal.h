// Inside the face detector: its configuration, the cascade scratch and the scan context.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "driver/gd/correction/ac_face_detector.h"

struct AcScaledRect {
  std::uint8_t c[8];
  std::int32_t weight;
  // Per view, the offsets of the rectangle's corners in the integral image the stage was
  // scaled for: top-left, top-right, bottom-left, bottom-right.
  std::int32_t at[4][4];
};

struct AcScaledWeak {
  std::int32_t rectCount;
  std::int32_t rectsUsed;  // the rectangles the feature sums (at most three)
  AcScaledRect rect[3];
};

// A weak classifier of the first block in one view, its corners as offsets into the row
// layout below (AcRowLayout), for the windows of a scan row eight at a time.
struct AcBlockWeak {
  std::int32_t at[3][4];
  std::int32_t weight[3];
  std::int32_t threshold, vote;
};

// The integral image's sums rearranged for one scale's column step: the windows a scan row
// tests (first + j * step) read a corner of eight neighbours j..j+7 as eight consecutive values.
// Row r, phase p (the column modulo the step), index i: sum[r][p + i * step]. The weak
// classifiers of the first block in this layout, per view, for the two first columns a scale's
// rows start at (slots 0 and 1), and in the integral image itself for runs of neighbouring
// windows (slot 2).
struct AcRowLayout {
  static constexpr int kPlain = 2;
  const AcIntegral* integral = nullptr;
  std::vector<std::int32_t> sums;
  std::int32_t step = 0, perPhase = 0, pitch = 0;
  std::int32_t first[2] = {-1, -1};
  std::vector<AcBlockWeak> weak[3][4];
  std::vector<std::uint8_t> packed[3];  // stages whose weak classifiers a slot holds
};

// The cascade prepared for one window size.
struct AcCascadeScratch {
  const AcCascadeData* cascade = nullptr;
  std::vector<std::int32_t> stageFirst;   // first weak classifier of each stage
  std::vector<std::uint8_t> stageScaled;  // scaled at the current size
  std::vector<std::int32_t> stageStride;  // the integral image's width its offsets are for
  std::vector<std::int32_t> entryOfWeak;  // first feature entry of each weak classifier
  std::vector<AcScaledWeak> weak;
  // Run state.
  std::int32_t firstStage = 0, mandatoryEnd = 0, stageEnd = 0, optional = 0, optionalCount = 0;
  std::uint8_t t[256] = {};
  std::int32_t windowSize = 0;
  std::int32_t norm = 0;  // 2^28 / (w' w')
  bool mirror = false;
  // The row layout's limits: its stages' thresholds and vote sums fit 32-bit lanes for windows
  // whose deviation is at most sigmaLimit (blockable false: the cascade's rows go window by window).
  bool blockable = false;
  std::int64_t sigmaLimit = 0;
  // Whether in every stage of the first block a vote sum reaching a record's accept threshold
  // (second half) reaches the final threshold whatever the records after it vote: then a
  // window's stage decision is its final sum's alone.
  bool acceptImpliesFinal = false;
};

struct AcKnownRegion {
  std::int16_t x, y, w, h;
};

struct AcDetectorConfig {
  // The grey image of a run.
  std::uint16_t greyWidth = 0, greyHeight = 0;
  const std::uint8_t* grey = nullptr;
  bool dark = false;
  std::uint8_t maxFaces = 35, maxSize = 240, minSize = 20, viewFlags = 1, rotated = 0, cascades = 1;
  std::int16_t area[4] = {-1, -1, -1, -1};
  std::int16_t search[4] = {-1, -1, -1, -1};
  std::uint16_t threshold = 500;
  std::uint32_t workLimit = 0, workCount = 0;
  std::int32_t stop = 0;
  const AcCascadeData* frontal = nullptr;
  const AcCascadeData* profile = nullptr;
  const AcCascadeData* eyes = nullptr;
  AcCascadeScratch scratch;
  AcIntegral integral;
  AcRowLayout rowLayout;
  std::vector<std::int32_t> rowColumns;  // a scan row's stepped columns
  std::vector<std::uint8_t> rowSkip, rowPassed;
  std::vector<std::uint8_t> maskMap;
  AcDetection store[35] = {};
  std::int32_t storeCount = 0;
  std::vector<AcKnownRegion> known;
  // Weak classifiers evaluated in the scale being scanned (each once per view it ran for): a
  // scale stops taking rows once this passes its share of the region (AcScanScales).
  std::uint64_t scaleWork = 0;
};

struct AcFaceDetector {
  std::unique_ptr<AcDetectorConfig> config;
  std::unique_ptr<AcDetectionList> list;
  const AcCascadeData* frontal = nullptr;  // the cascades; tests put their own here
  const AcCascadeData* profile = nullptr;
  const AcCascadeData* eyes = nullptr;
};

struct AcScanContext {
  std::int32_t column = 0, row = 0;
  std::int32_t viewMask = 0;
  std::int32_t darkWindows = 0;
  std::int32_t maxWindow = 0, minWindow = 0, window = 0;
  std::int32_t topOverlap = 0, leftOverlap = 0;
  std::int32_t columnStep = 0;
  std::int32_t originX = 0, originY = 0;
  std::int32_t rotation = 0, pass = 0;
  std::int32_t firstColumn = 0;
  std::int64_t darkThreshold = 0;
  std::int32_t confidence = 0;
  const AcIntegral* integral = nullptr;  // stride = its width
};

// The weak classifiers one scale of a scan may evaluate per cell of its region (each once per
// view it runs for). A photograph's scales use at most about 35 (the scene sample of a portrait,
// every view, both cascades); a picture whose windows keep passing the cascade's stages
// everywhere would use thousands, and its scan stops taking rows at this share.
inline constexpr std::uint64_t kAcScaleWorkPerCell = 256;

// Cascade (ac_face_cascade.cpp).
std::int32_t AcBuildCascade(AcDetectorConfig* c, const AcCascadeData* cascade);
void AcScaleCascade(AcDetectorConfig* c, std::int32_t scale, bool verification, std::int32_t pass);
// Run the first block only, the stages after it (the last k optional), or all stages.
void AcRunFirstBlock(AcCascadeScratch* s);
void AcRunRemaining(AcCascadeScratch* s, std::int32_t optional);
void AcRunAll(AcCascadeScratch* s);
std::int32_t AcEvalWindow(AcDetectorConfig* c, AcScanContext* ctx, std::int32_t x, std::int32_t y, std::int32_t views);
std::int32_t AcOptionalStages(std::uint16_t threshold);
// The row layout of the scan context's integral image for the current scale's column step
// (where the processor has the wide kernels and the cascade allows it), or none.
void AcPrepareRowLayout(AcDetectorConfig* c, const AcScanContext* ctx);
// Windows at columns first + j * step (j < count) of row y through the first block, as
// AcEvalWindow tests them one by one (its mask map entries, counts and results): passed[j] 1 or
// 0; a window with skip[j] set is not tested. False where the row layout does not serve (the
// caller tests the windows itself).
// The windows from, from + dir, ... (dir 1 or -1) before to of row y tested in turn until one
// fails, as testing each (a known region's overlap, then AcEvalWindow) and stopping at the first
// that does not pass gives them; false where the row layout does not serve.
bool AcEvalWindowRun(AcDetectorConfig* c, AcScanContext* ctx, std::int32_t y, std::int32_t from, std::int32_t to,
                     std::int32_t dir, std::int32_t views);
bool AcEvalRowWindows(AcDetectorConfig* c, AcScanContext* ctx, std::int32_t y, std::int32_t first,
                      std::int32_t count, std::int32_t views, const std::uint8_t* skip, std::uint8_t* passed);

// Scanning (ac_face_scan.cpp).
std::int32_t AcRunCascadePasses(AcDetectorConfig* c, AcScanContext* ctx);
std::int32_t AcScanScales(AcDetectorConfig* c, AcScanContext* ctx);
std::int32_t AcMergeDetections(AcDetectorConfig* c);
std::int32_t AcSuppressNested(AcDetectorConfig* c, std::int32_t n);
std::int32_t AcFindKnownOverlap(const AcDetectorConfig* c, std::int32_t column, std::int32_t row, const AcScanContext* ctx);
std::int32_t AcAddKnownRegion(AcDetectorConfig* c, std::int32_t x, std::int32_t y, std::int32_t w, std::int32_t h);
std::int32_t AcScanRegion(AcDetectorConfig* c, std::int32_t ox, std::int32_t oy, std::int32_t maxWindow,
                          std::int32_t minWindow, std::int32_t top, std::int32_t left, std::int32_t rotation);
std::int32_t AcScanFrame(AcDetectorConfig* c, AcDetectionList* list);
std::int32_t AcMergeRotatedDetections(AcDetection* store, std::int32_t count);
std::int32_t AcFindEyes(AcDetectorConfig* c, AcDetectionList* list);

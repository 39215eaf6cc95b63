// The correction engine's entry points, the engine (one per page) and the context (one per
// image). Job control calls the eleven entry points in-process, in the order of the page code:
//   AcCreateEngine once; per image AcQuerySampling, AcOpenContext, AcSampleImage; when a
//   measurement is needed AcComputeCorrection per band (finish 0) and once with finish 1; then
//   band by band AcAddSourceBlock, AcGetCorrectedBlock (or AcApplyRows for a pass-through
//   image) and AcReleaseRows; AcCloseContext; AcDestroyEngine when the page is released.
#pragma once

#include <cstdint>
#include <memory>

#include "driver/gd/correction/ac_geometry.h"
#include "driver/gd/correction/ac_records.h"
#include "driver/gd/correction/ac_scene_params.h"
#include "driver/gd/correction/ac_table_set.h"

struct AcSceneSample;
struct AcCorrector;
class AcRowSource;

struct AcEngine {
  AcEngine* self = nullptr;
  std::int32_t defaultActive = 1;
  std::int32_t enabled = 0;
  AcParams params{};
  AcParamData paramData{};
  char16_t path[kAcMaxPath] = {};
  std::int32_t wideGamut = 0;
  AcModeInfo modeInfo{};
  AcCorrectionSettings settings{};
  AcWorkConfig workConfig{};
  AcColourSpace referenceSpace{};
  AcColourSpace imageSpace{};
  std::unique_ptr<AcInterpTables> interp2, interp3;   // built on first use
  std::unique_ptr<AcLumaTables> luma;
};

struct AcContext {
  AcContext* self = nullptr;
  AcEngine* engine = nullptr;
  std::unique_ptr<AcCorrector> corrector;
  AcRowSource* rowSource = nullptr;    // the corrector's last stage
  std::int32_t setUp = 0;
  std::int32_t resampled = 0;
  std::int32_t correctionActive = 0;
  std::int32_t state = 0;              // 0 new, 1 measuring, 2 measured, 3 corrector built
  std::int32_t measurePending = 0;
  std::int32_t wideGamut = 0;
  AcImage source{}, destination{}, work{};
  std::int32_t sourceBytes = 0, destinationBytes = 0, workBytes = 0;
  std::int32_t factor = 1;
  std::int32_t plainFactor = 1;
  std::int32_t offsetR = 0, offsetG = 1, offsetB = 2;
  AcModeInfo modeInfo{};
  AcCorrectionSettings settings{};
  AcTableSet tables;
  AcSceneStats measurement{};
  AcSceneSample* workspace = nullptr;  // measurement workspace
  AcWorkConfig workConfig{};
  AcSceneParams sceneParams{};
  std::int32_t interpolation = 0;
  std::int32_t passThrough = 0;
  ~AcContext();
};

std::int32_t AcCreateEngine(std::int32_t ignored, std::int32_t enabled, const AcParams* params,
                            const AcParamData* paramData, AcEngine** out);
std::int32_t AcDestroyEngine(AcEngine* engine);
std::int32_t AcQuerySampling(std::int32_t* format, std::int32_t* needSetUp, std::int32_t* needMeasure,
                             std::int32_t* needCorrection, std::int32_t* needPrepass, std::int32_t hintA,
                             std::int32_t hintB, const AcParams* params, std::int32_t layout);
std::int32_t AcOpenContext(AcEngine* engine, const AcParams* params, AcContext** out);
std::int32_t AcSampleImage(AcContext* context, std::int32_t setUpMode, const AcImage* source, AcImage* destination,
                           std::int32_t* resolution, std::int32_t ignored, std::int32_t* reserved1,
                           std::int32_t* reserved2, std::int32_t* reserved3, std::int32_t* reserved4,
                           std::int32_t* factorOut, std::int32_t ignored2, std::int32_t basicOnly);
std::int32_t AcComputeCorrection(AcContext* context, std::int32_t x, std::int32_t y, const AcImage* tile,
                                 const std::uint8_t* pixels, std::int32_t finish);
std::int32_t AcAddSourceBlock(AcContext* context, std::int32_t x, std::int32_t y, const AcImage* block,
                              const std::uint8_t* pixels);
std::int32_t AcGetCorrectedBlock(AcContext* context, const AcImage* block, std::uint8_t* pixels, std::int32_t x,
                                 std::int32_t y);
std::int32_t AcApplyRows(AcContext* context, const AcImage* in, const std::uint8_t* source, const AcImage* out,
                         std::uint8_t* target);
std::int32_t AcReleaseRows(AcContext* context, std::int32_t ignored1, std::int32_t ignored2, std::int32_t xEnd,
                           std::int32_t yEnd);
std::int32_t AcCloseContext(AcContext* context);

// Inside the engine: the scene parameters and table set of a context (result 0, 1 for a
// memory shortage, another value for a failure), and the working colour conversion of a row.
std::int32_t AcBuildSceneParams(AcContext* context);
std::int32_t AcConvertRow(AcTableSet* set, const AcWorkConfig& config, const std::uint8_t* source,
                          std::uint8_t* target);
// The engine's interpolation tables of a factor (built on first use); null when they cannot be.
const AcInterpTables* AcEngineInterpTables(AcEngine* engine, std::int32_t factor);
// The conversion geometry of a work configuration (pixel kinds 0..3); -1 for another kind.
std::int32_t AcRowGeometryOf(const AcWorkConfig& config, AcRowGeometry* geometry);

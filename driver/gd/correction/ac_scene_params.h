// Correction settings of an engine or context, and the scene parameters of an image: the
// correction amounts of the analysis (field for field), then the noise classes, clamps,
// parameter-file offsets and mode presets.
#pragma once

#include <cstdint>

#include "driver/gd/correction/ac_amounts.h"
#include "driver/gd/correction/ac_param_file.h"
#include "driver/gd/correction/ac_scene_stats.h"

// The scene parameters are the correction amounts, field for field: blackAll..blackB = shadow,
// zero1; whiteAll..whiteB = highlight, highlightCast; contrast; brightness; midAll..midB =
// balance; liftAll..liftB = balance2; saturationAll..saturationB = saturation; sharpenAmount =
// sharpness; sharpenThreshold = sharpnessCompanion; greenAdjustAll.. = region2; blueAdjustAll..
// = region3; redHighAdjustAll.. = region4; redMidAdjustAll.. = tint; gammaAdjust = gamma;
// lumaNoiseClass = gammaCompanion; monoAdjustAll.. = regionCast; rangeCounts = memoryCount,
// memoryZero; ranges = memory; pointFlag = spare; pointCount, pointX, pointY = skin; the skin
// block = faceTone; chromaNoiseClass = beforeSkip; contentClass = skipCode; regionCount,
// sceneKindA, regionFlag, sceneKindB, sceneKindC = decision.
using AcSceneParams = AcCorrectionAmounts;

// Skin block fields (int16 of the face tone's settings).
namespace ac_skin {
inline constexpr int kOffsetW = 3, kCentreU = 4, kAxisWBelow = 5, kAxisWAbove = 6, kAxisUNeg = 7, kAxisUPos = 8,
                     kAxisV = 9;
}

struct AcCorrectionSettings {
  AcEngineSettings engine;               // reference colours and adjustment defaults
  AcParamRecord paramSlots[kAcParamSlots];
  std::int32_t flags;                    // bit 0 preset, bit 1 colour ranges, bit 4 lookup table
  std::int32_t lutMaxNodes;              // 17
  double lutThreshold;                   // 0.4
};

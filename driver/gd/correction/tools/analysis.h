// One picture through the analysis the engine runs before correcting it: scene sample, scene
// statistics, scene class and correction amounts. Used by the correction tool, its fuzz target
// and its benchmark.
#pragma once

#include <cstdint>
#include <string>

#include "driver/gd/correction/ac_amounts.h"
#include "driver/gd/correction/ac_face_step.h"
#include "driver/gd/correction/ac_records.h"
#include "driver/gd/correction/ac_scene_stats.h"
#include "driver/gd/correction/tools/image_io.h"

namespace kvcorrect {

struct Analysis {
  AcModeInfo mode{};
  AcEngineSettings settings{};
  AcSceneStats stats{};          // as collected (L*a*b* colours)
  AcSceneStats working{};        // the amount step's working copy (RGB)
  int sceneClass = 0;            // 0 ordinary, 2 or 3
  AcCorrectionAmounts amounts{};
  AcFaceEyes eyes{};             // the eyes of stats.faces, in sample coordinates
  Picture sample;                // the scene sample
  std::int32_t code = 0;         // first failing step's code
  std::string failedStep;
};

// Analyses an RGB picture (rows of width * 3 bytes, top first) with the correction mode's
// settings; settings may be adjusted by the caller through tune (null: the defaults).
bool AnalysePicture(const std::uint8_t* rgb, int width, int height, const AcParams& params, Analysis* out,
                    void (*tune)(AcEngineSettings*, void*) = nullptr, void* tuneData = nullptr);

// FNV-1a over the statistics, the working copy, the amounts and the sample: the same in every
// build.
std::uint32_t Checksum(const Analysis& a);

// A readable report of the analysis.
std::string Report(const Analysis& a);

// The findings drawn into the sample: each face's box in green, each eye found in red.
void DrawFindings(Analysis* a);

}  // namespace kvcorrect

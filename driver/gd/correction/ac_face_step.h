// The face step of the analysis: detections turned into face entries of the scene statistics
// (corners, size, score, skin colour as L*a*b*, tilt), at most ten, sorted by score.
#pragma once

#include <cstdint>

#include "driver/gd/correction/ac_scene_stats.h"

struct AcAnalysisContext;
struct AcFaceDetector;

struct AcFaceMargins {
  std::int32_t present;
  std::int32_t left, top, right, bottom;
  std::int32_t bytesPerPixel;
  std::int32_t stride;
};

// The face settings of the settings block (from the enabled flag on).
struct AcFaceSettings {
  std::int32_t enabled, maxFaces, minSize, maxSize, viewFlags, rotated, cascades;
  std::int32_t rect[4];
  std::int32_t threshold, workLimit;
};
AcFaceSettings AcFaceSettingsOf(const AcEngineSettings& s);

// The eyes of the face entries, entry by entry (the statistics have no room for them): per eye,
// left then right, its corners top-left, bottom-left, top-right, bottom-right as (x, y) in the
// detector's coordinates; -1 throughout for an eye not found. For callers that show them.
struct AcFaceEyes {
  std::int32_t eyes[10][16];
};

// eyes (optional): filled for the entries found, in their final order.
std::int32_t AcDetectFaces(std::int32_t width, std::int32_t height, const std::uint8_t* pixels,
                           const AcFaceMargins* margins, const AcAnalysisContext* context,
                           const AcEngineSettings* settings, AcSceneStats* stats, AcFaceEyes* eyes = nullptr);
std::int32_t AcRankFaces(std::int32_t width, std::int32_t height, const std::uint8_t* pixels,
                         const AcFaceMargins* margins, const double matrix[9], double exponent,
                         const AcEngineSettings* settings, AcSceneStats* stats, AcFaceEyes* eyes = nullptr);
// detector: the detector to use (null: one opened with the built cascades).
std::int32_t AcFindFaces(std::int32_t width, std::int32_t height, const std::uint8_t* pixels,
                         const AcFaceMargins* margins, const double matrix[9], double exponent,
                         const AcFaceSettings& settings, std::int32_t* faceCount, AcFaceEntry* faces,
                         AcFaceDetector* detector = nullptr, AcFaceEyes* eyes = nullptr);
// The face step of the analysis on a scene sample: detection, then the corners in image
// coordinates; the eyes (optional) stay in sample coordinates.
struct AcSceneSample;
std::int32_t AcRunFaceStep(const AcSceneSample* sample, const AcAnalysisContext* context,
                           const AcEngineSettings* settings, AcSceneStats* stats, AcFaceEyes* eyes = nullptr);
std::int32_t AcFaceCornersToImage(const AcSceneSample* sample, const AcAnalysisContext* context, AcSceneStats* stats);

// 1 with the means (luminance, R, G, B) of the skin-coloured samples of the box, else 0.
std::int32_t AcSampleSkinColour(const std::uint8_t* pixels, const AcFaceMargins* margins, std::int32_t width,
                                const std::int32_t box[4], std::int32_t D, std::int32_t E, std::int32_t means[4]);

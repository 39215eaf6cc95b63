// The face detector: boosted cascades of rectangle features on integral images, evaluated in
// four quarter-turned views at once; a frame scan over a reduced copy, full-resolution tiles
// and turned copies of the grey image; merging of accepted windows into detections; an eye
// search inside frontal detections; and the read-out of a detection as four corners aligned
// with the eyes.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// A cascade as constant data.
struct AcCascadeData {
  std::int32_t id;                  // 0 frontal, 1 profile, 2 eyes
  const std::uint8_t* rects;        // x, y, w, h per rectangle (base-window pixels)
  std::int32_t rectCount;
  const std::int32_t* weights;      // 1024ths
  std::int32_t weightCount;
  std::uint8_t baseWidth;
  std::uint8_t baseHeight;
  const std::int32_t* weak;         // threshold, vote, accept threshold per weak classifier
  std::int32_t weakCount;
  const std::uint16_t* entries;     // low 13 bits rectangle; top 3: count (first) or weight index
  std::int32_t entryCount;
  const std::int16_t* stageSizes;
  std::int32_t stageCount;
  std::int32_t firstBlock;          // stages of the first block
  const std::int32_t* scales;       // 1024ths, decreasing
  std::int32_t scaleCount;
  // Column and row step (thousandths of the window), minimum column and row step, flatness
  // limit of dark and of other windows, merge size ratio and merge distance (1024ths), hits of a
  // known region.
  std::int32_t scan[9];
};

// The cascades the detector uses; null when none was built for a pass (it is then left out).
const AcCascadeData* AcFrontalCascade();
const AcCascadeData* AcProfileCascade();
const AcCascadeData* AcEyeCascade();

struct AcDetection {
  std::int32_t hits;       // windows merged into it (0: deleted)
  std::int32_t x, y, w, h; // 64ths of a pixel during the scan, pixels afterwards
  std::int32_t viewMask;
  std::int32_t confidence; // 100..500
  std::int32_t rotation;   // 0 upright, 1 and 2 turned by 30 degrees either way
  std::int32_t pass;       // 0 frontal, 1 profile, 2 mirrored profile, 3 eyes
};

struct AcDetectionList {
  std::int32_t count = 0;
  std::int32_t offsetX = 0, offsetY = 0;
  AcDetection detections[35] = {};
  std::int32_t eyes[35][16] = {};  // left eye TL, BL, TR, BR, then the right eye's; -1 when missing
};

struct AcDetectorImage {
  const std::uint8_t* pixels;
  std::int32_t width, height, stride;
  std::int32_t format;  // 1 grey, 2 RGB, 3 BGR, 4 RGBx
};

// The caller's handle (its configuration, detection list and cascades).
struct AcFaceDetector;

std::int32_t AcDetectorOpen(AcFaceDetector* handle);
std::int32_t AcDetectorCreateConfig(AcFaceDetector* handle);
std::int32_t AcDetectorClose(AcFaceDetector* handle);
std::int32_t AcDetectorSetSearchRect(AcFaceDetector* handle, int x0, int y0, int x1, int y1);
std::int32_t AcDetectorSetImageArea(AcFaceDetector* handle, int width, int height, int left, int top, int right,
                                    int bottom);
// Settings of the face step: each -1 when out of range.
struct AcDetectorSettings {
  std::int32_t maxFaces, minSize, maxSize, viewFlags, rotated, cascades, threshold, workLimit;
};
std::int32_t AcDetectorApply(AcFaceDetector* handle, const AcDetectorSettings& s);
std::int32_t AcDetectorRun(AcFaceDetector* handle, const AcDetectorImage* image);
std::int32_t AcDetectorGetFaceCorners(const AcDetectionList* list, int index, std::int32_t c0[2], std::int32_t c1[2],
                                      std::int32_t c2[2], std::int32_t c3[2], std::int32_t* score);
std::int32_t AcDetectorGetEyes(const AcFaceDetector* handle, int index, std::int32_t out[16]);

// Geometry helpers.
std::uint32_t AcIsqrt(std::uint32_t n);
void AcRotateCorners(std::int32_t corners[4][2], std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t s);
// Corners A (top-left), B (bottom-left), C (top-right), D (bottom-right) of a detection as the
// face is oriented.
void AcDetectionCorners(const AcDetection& d, std::int32_t out[4][2]);

// Integral images of w x h (w + 1 by h + 1 cells).
struct AcIntegral {
  std::int32_t width = 0, height = 0;  // cells per row and rows
  std::vector<std::int32_t> sum;
  std::vector<std::uint32_t> squares;
};
// Tile of the grey image (x0, y0, w, h), brightened when dark.
void AcIntegralTile(const std::uint8_t* grey, int gw, int gh, int x0, int y0, int w, int h, bool dark, AcIntegral* out);
void AcIntegralDownscaled(const std::uint8_t* grey, int gw, int gh, int w, int h, bool dark, AcIntegral* out);
// Destination rectangle in coordinates centred on the destination; returns the image total.
std::int64_t AcIntegralRotated(const std::uint8_t* grey, int gw, int gh, int sx0, int sy0, int sx1, int sy1,
                               int dx0, int dy0, int dx1, int dy1, std::int32_t sin20, std::int32_t cos20, bool dark,
                               AcIntegral* out);

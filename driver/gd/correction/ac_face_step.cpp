/*
 * Finds faces in a sampled picture, measures a mean skin colour for each and stores them ranked by
 * score. AcRunFaceStep takes a sample through AcDetectFaces, which fetches the input colour space,
 * and AcRankFaces, which calls AcFindFaces and sorts. AcFindFaces runs the detector and keeps only
 * faces for which AcSampleSkinColour finds enough skin-like pixels. AcFaceCornersToImage comes
 * last, since it converts the sample corners stored by detection into source picture coordinates.
 * Faces and eyes are parallel arrays of up to ten entries and must be reordered together.
 */
#include "driver/gd/correction/ac_face_step.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "driver/gd/correction/ac_face_internal.h"
#include "driver/gd/correction/ac_scene_sample.h"
#include "driver/gd/correction/ac_int.h"
#include "driver/gd/correction/ac_scene_sample.h"
#include "driver/gd/exactmath/exact_math.h"

namespace {
constexpr double kDegree = 0.017453292519888888;
}

// The result is filled by position, so the order here has to follow the field order of
// AcFaceSettings.
AcFaceSettings AcFaceSettingsOf(const AcEngineSettings& s) {
  const AcReferenceColours& r = s.reference;
  return {r.detectRegions, r.maxRegions, r.minRegionSize, r.maxRegionSize, r.regionMask, r.regionModeA,
          r.regionModeB, {r.regionArea[0], r.regionArea[1], r.regionArea[2], r.regionArea[3]},
          r.regionThreshold, r.regionLimit};
}

// Takes 16 by 16 samples from the box (left, top, right, bottom) and averages those close to a
// reference skin tone. On success it returns 1 and the means of luma, red, green and blue in that
// order; on 0 the means are untouched.
std::int32_t AcSampleSkinColour(const std::uint8_t* pixels, const AcFaceMargins* margins, std::int32_t width,
                                const std::int32_t box[4], std::int32_t D, std::int32_t E, std::int32_t means[4]) {
  if (pixels == nullptr || box == nullptr || means == nullptr) return 0;
  const int bpp = margins != nullptr && margins->present && margins->bytesPerPixel == 4 ? 4 : 3;
  const int stride = margins != nullptr && margins->present ? margins->stride : width * 3;
  const int x0 = box[0], y0 = box[1], x1 = box[2], y1 = box[3];
  int rowStart = y0, rowEnd = y1, colStart = x0, colEnd = x1;
  // Sampling uses the middle 80 percent of the box to keep hair and background out. A height of
  // 100 gives 40 rows either side of the centre; below 20 the span would be under 16 rows, so the
  // whole box is used.
  const int cy = y1 - (y1 - y0) / 2, hy = 4 * (E / 2) / 5;
  if (2 * hy > 15) {
    rowStart = cy - hy;
    rowEnd = cy + hy;
  }
  const int cx = x1 - (x1 - x0) / 2, hx = 4 * (D / 2) / 5;
  if (!(2 * hx < 16)) {
    colStart = cx - hx;
    colEnd = cx + hx;
  }
  std::int32_t Y[256] = {}, R[256] = {}, G[256] = {}, B[256] = {};
  // Steps in 1/256 pixel, so that spans not divisible by 16 are still covered evenly. A span of 80
  // gives 1280, a sample every 5 pixels.
  const std::int64_t rowStep = (static_cast<std::int64_t>(rowEnd - rowStart) << 8) / 16;
  const std::int64_t colStep = (static_cast<std::int64_t>(colEnd - colStart) << 8) / 16;
  for (int i = 0; i < 16; ++i) {
    for (int k = 0; k < 16; ++k) {
      const std::int64_t row = rowStart + ((128 + i * rowStep) >> 8), col = colStart + ((128 + k * colStep) >> 8);
      if (row < 0 || col < 0) continue;
      const std::uint8_t* p = pixels + row * stride + col * bpp;
      const int y = (76 * p[1] + 38 * p[0] + 14 * p[2]) >> 7;
      // Fully black and fully white samples carry no usable hue. They stay zero in the arrays and
      // are rejected below by v <= 9.
      if (y == 0 || y == 255) continue;
      Y[16 * i + k] = y;
      R[16 * i + k] = p[0];
      G[16 * i + k] = p[1];
      B[16 * i + k] = p[2];
    }
  }
  std::int32_t h0, s0, v0;
  if (AcRgbToHsvBytes(201, 151, 128, &h0, &s0, &v0) != 0) return 0;
  std::int64_t sum[4] = {0, 0, 0, 0};
  int count = 0;
  AcColorConverter* hsv = AcNewRgbToHsvConverter();
  if (hsv == nullptr) return 0;
  for (int i = 0; i < 256; ++i) {
    std::int32_t h, s, v;
    if (AcRgbToHsvValues(hsv, R[i], G[i], B[i], &h, &s, &v) != 0 || v <= 9) continue;
    // The hue difference is brought into 0 to 359, with a negative hue counted as 0.
    int dh = (h < 0 ? 0 : h) - h0;
    while (dh < 0) dh += 360;
    while (dh >= 360) dh -= 360;
    // Hue and saturation are treated as polar coordinates with the reference on the first axis.
    // Accepted colours lie in an ellipse around it, 2 * s0 long along that axis and s0 across. At
    // the reference saturation a hue 60 degrees away gives 0.25 + 3 < 4 and passes; 90 degrees
    // gives 1 + 4 and fails.
    const std::int64_t J = ac::TruncSat(kv_exact::Cos(dh * kDegree) * s) - s0;
    const std::int64_t K = ac::TruncSat(kv_exact::Sin(dh * kDegree) * s);
    if (J * J + 4 * K * K < 4LL * s0 * s0) {
      sum[0] += Y[i];
      sum[1] += R[i];
      sum[2] += G[i];
      sum[3] += B[i];
      ++count;
    }
  }
  AcFree(hsv);
  // Fewer than 51 matching samples out of 256 are too few to call the box a face.
  if (count <= 50) return 0;
  for (int k = 0; k < 4; ++k) means[k] = static_cast<std::int32_t>(sum[k] / count);
  return 1;
}

// Works with the caller's detector, or opens and closes its own when given is null. faces needs
// room for ten entries. With detection disabled it returns 0 and leaves faceCount as it was.
std::int32_t AcFindFaces(std::int32_t width, std::int32_t height, const std::uint8_t* pixels,
                         const AcFaceMargins* margins, const double matrix[9], double exponent,
                         const AcFaceSettings& s, std::int32_t* faceCount, AcFaceEntry* faces,
                         AcFaceDetector* given, AcFaceEyes* foundEyes) {
  if (pixels == nullptr || matrix == nullptr || faceCount == nullptr || faces == nullptr) return -1;
  if (s.enabled == 0) return 0;
  *faceCount = 0;
  AcFaceDetector own;
  AcFaceDetector* det = given;
  if (det == nullptr) {
    if (AcDetectorOpen(&own) != 0) return -1;
    det = &own;
  }
  if (AcDetectorCreateConfig(det) != 0) return -1;
  const AcDetectorSettings ds{s.maxFaces, s.minSize, s.maxSize, s.viewFlags, s.rotated, s.cascades, s.threshold, s.workLimit};
  bool ok = AcDetectorApply(det, ds) == 0 && AcDetectorSetSearchRect(det, s.rect[0], s.rect[1], s.rect[2], s.rect[3]) == 0;
  const bool withMargins = margins != nullptr && margins->present != 0;
  if (ok && withMargins) {
    ok = AcDetectorSetImageArea(det, width, height, margins->left, margins->top, margins->right, margins->bottom) == 0;
  }
  AcDetectorImage image{pixels, width, height, withMargins ? margins->stride : 3 * width,
                        withMargins && margins->bytesPerPixel == 4 ? 4 : 2};
  if (!ok || AcDetectorRun(det, &image) != 0) {
    if (det == &own) AcDetectorClose(&own);
    return -1;
  }
  const int n = std::min(det->list->count, 10);
  AcColorConverter* lab = AcNewRgbToLabConverter(matrix, exponent);
  std::int32_t lastColour[3] = {0, 0, 0};
  for (int i = 0; i < n; ++i) {
    std::int32_t c[4][2], score, eyes[16];
    if (AcDetectorGetFaceCorners(det->list.get(), i, c[0], c[1], c[2], c[3], &score) != 0) continue;
    if (AcDetectorGetEyes(det, i, eyes) != 0) continue;
    // Corners may lie outside the picture; they are clamped before sizes and the sampling box are
    // derived from them.
    for (auto& p : c) {
      p[0] = std::clamp(p[0], 0, width - 1);
      p[1] = std::clamp(p[1], 0, height - 1);
    }
    auto distance = [](const std::int32_t* a, const std::int32_t* b) {
      const double dx = a[0] - b[0], dy = a[1] - b[1];
      return ac::TruncSat(std::sqrt(dx * dx + dy * dy));
    };
    const std::int32_t D = distance(c[0], c[1]), E = distance(c[0], c[2]);
    // The signs tell which way the face is turned and so which corner is outermost on each side.
    // For corners (40,10), (90,40), (10,60) and (60,90), p is 30 and q is 50, and the box becomes
    // 10, 10, 90, 90.
    const std::int32_t p = c[0][0] - c[2][0], q = c[2][1] - c[0][1];
    std::int32_t box[4];
    if (p > 0 && q > 0) { box[0] = c[2][0]; box[1] = c[0][1]; box[2] = c[1][0]; box[3] = c[3][1]; }
    else if (p > 0) { box[0] = c[3][0]; box[1] = c[2][1]; box[2] = c[0][0]; box[3] = c[1][1]; }
    else if (p < 0 && q > 0) { box[0] = c[0][0]; box[1] = c[1][1]; box[2] = c[3][0]; box[3] = c[2][1]; }
    else if (p < 0) { box[0] = c[1][0]; box[1] = c[3][1]; box[2] = c[2][0]; box[3] = c[0][1]; }
    else { box[0] = c[0][0]; box[1] = c[0][1]; box[2] = c[1][0]; box[3] = c[2][1]; }
    std::int32_t means[4];
    // A face without enough skin colour is left out. The count rises only at the end of the loop
    // body, so the kept entries have no gaps.
    if (AcSampleSkinColour(pixels, margins, width, box, D, E, means) != 1) continue;
    AcFaceEntry& f = faces[*faceCount];
    std::memset(&f, 0, sizeof f);
    f.width = D;
    f.height = E;
    f.area = D * E;
    f.score = score;
    for (int k = 0; k < 4; ++k) {
      f.sampleCorners[2 * k] = c[k][0];
      f.sampleCorners[2 * k + 1] = c[k][1];
    }
    std::int32_t l, a, b;
    // If the conversion is unavailable or fails, the face gets the colour of the previous one, or
    // zeros for the first.
    if (lab != nullptr && AcRgbToLabBytes(lab, means[1] & 0xFF, means[2] & 0xFF, means[3] & 0xFF, &l, &a, &b) == 0) {
      lastColour[0] = l;
      lastColour[1] = a;
      lastColour[2] = b;
    }
    std::memcpy(f.colour, lastColour, sizeof lastColour);
    if (foundEyes != nullptr) std::memcpy(foundEyes->eyes[*faceCount], eyes, sizeof eyes);
    ++*faceCount;
  }
  if (lab != nullptr) AcFree(lab);
  if (det == &own) AcDetectorClose(&own);
  return 0;
}

// Sorts by falling score even if detection failed, and returns the detection's code afterwards.
// The count is clamped to ten before it is used as a bound.
std::int32_t AcRankFaces(std::int32_t width, std::int32_t height, const std::uint8_t* pixels,
                         const AcFaceMargins* margins, const double matrix[9], double exponent,
                         const AcEngineSettings* settings, AcSceneStats* stats, AcFaceEyes* eyes) {
  const std::int32_t rc = AcFindFaces(width, height, pixels, margins, matrix, exponent, AcFaceSettingsOf(*settings),
                                      &stats->faceCount, stats->faces, nullptr, eyes);
  const int n = std::clamp(stats->faceCount, 0, 10);
  for (int i = 0; i < n; ++i) {
    int best = i;
    for (int j = i + 1; j < n; ++j) {
      if (stats->faces[j].score > stats->faces[best].score) best = j;
    }
    std::swap(stats->faces[i], stats->faces[best]);
    // Eyes are matched to faces by index alone, so they have to move with them.
    if (eyes != nullptr) std::swap(eyes->eyes[i], eyes->eyes[best]);
  }
  for (int i = 0; i < n; ++i) {
    AcFaceEntry& f = stats->faces[i];
    // Tilt of the top edge in tenths of a degree. Picture rows grow downwards, so dy is taken as
    // first minus second: an edge from (10,20) to (20,10) gives 450.
    const double dy = f.sampleCorners[1] - f.sampleCorners[3], dx = f.sampleCorners[2] - f.sampleCorners[0];
    f.tilt = ac::TruncSat(kv_exact::Atan2(dy, dx) / 3.141592653589793 * 1800);
  }
  return rc;
}

std::int32_t AcDetectFaces(std::int32_t width, std::int32_t height, const std::uint8_t* pixels,
                           const AcFaceMargins* margins, const AcAnalysisContext* context,
                           const AcEngineSettings* settings, AcSceneStats* stats, AcFaceEyes* eyes) {
  if (pixels == nullptr || context == nullptr || settings == nullptr || stats == nullptr) return -1;
  double matrix[9], exponent;
  const std::int32_t rc = AcGetInputColourSpace(context, matrix, &exponent);
  if (rc != 0) return rc;
  return AcRankFaces(width, height, pixels, margins, matrix, exponent, settings, stats, eyes);
}

// Fills corners from sampleCorners. When the sample reuses the source, or has no size, the values
// are copied unscaled, which also avoids dividing by zero.
std::int32_t AcFaceCornersToImage(const AcSceneSample* sample, const AcAnalysisContext* context, AcSceneStats* stats) {
  if (sample == nullptr || stats == nullptr || sample->layout == nullptr) return -1;
  const AcSamplingLayout& l = *sample->layout;
  const std::int64_t W = l.source.width, H = l.source.height, Sw = sample->width, Sh = sample->height;
  for (int i = 0; i < std::clamp(stats->faceCount, 0, 10); ++i) {
    AcFaceEntry& f = stats->faces[i];
    for (int k = 0; k < 4; ++k) {
      const std::int64_t xr = f.sampleCorners[2 * k], yr = f.sampleCorners[2 * k + 1];
      if (sample->reuse != 0 || Sw == 0 || Sh == 0) {
        f.corners[2 * k] = static_cast<std::int32_t>(xr);
        f.corners[2 * k + 1] = static_cast<std::int32_t>(yr);
        continue;
      }
      // 64 bits: the 32-bit products overflow for sources of some 26 000 pixels.
      f.corners[2 * k] = static_cast<std::int32_t>(l.cropLeft + (((W - l.cropLeft - l.cropRight) * xr * 256 / Sw + 128) >> 8));
      f.corners[2 * k + 1] = static_cast<std::int32_t>(l.cropTop + (((H - l.cropTop - l.cropBottom) * yr * 256 / Sh + 128) >> 8));
    }
  }
  (void)context;
  return 0;
}

std::int32_t AcRunFaceStep(const AcSceneSample* sample, const AcAnalysisContext* context,
                           const AcEngineSettings* settings, AcSceneStats* stats, AcFaceEyes* eyes) {
  if (sample == nullptr || sample->pixels == nullptr) return -1;
  AcFaceMargins margins{};
  margins.bytesPerPixel = 3;
  margins.stride = sample->rowBytes;
  const std::int32_t rc =
      AcDetectFaces(sample->width, sample->height, sample->pixels, &margins, context, settings, stats, eyes);
  // After a failed detection the corners are not converted.
  if (rc != 0) return rc;
  return AcFaceCornersToImage(sample, context, stats);
}

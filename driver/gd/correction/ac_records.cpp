/*
 * Checks correction parameters, translates a mode into its information record, and answers
 * questions about pixel layouts and colour space matrices. The functions keep no shared state and
 * each can be called alone. AcGetModeInfo does not validate its input, so parameters should pass
 * AcCheckParams first.
 */
#include "driver/gd/correction/ac_records.h"

#include "driver/gd/correction/ac_spaces.h"

namespace {

bool ValidMode(std::int32_t mode) {
  switch (mode) {
    case -1: case 3: case 6: case 7: case 8: case 9: case 10: case 11: case 12:
      return true;
    default:
      return false;
  }
}

struct ClassLevels {
  std::int32_t a, b, c, d, e, f, g, h;
};

// Level sets for the classes assigned in AcGetModeInfo; any other class gets zeros.
ClassLevels LevelsOfClass(std::int32_t modeClass) {
  switch (modeClass) {
    case 1: return {3, 3, 3, 3, 0, 0, 0, 0};
    case 2: return {2, 4, 3, 2, 0, 0, 2, 0};
    case 3: return {4, 2, 3, 4, 0, 0, 0, 0};
    case 5: return {3, 1, 0, 3, 0, 0, 0, 0};
    default: return {0, 0, 0, 0, 0, 0, 0, 0};
  }
}

}  // namespace

std::int32_t AcCheckParams(const AcParams& p) {
  if (!ValidMode(p.mode)) return AC_BAD_PARAMS;
  if (p.interpolation != 0 && p.interpolation != -1) return AC_BAD_PARAMS;
  // Sharpness matters only with interpolation 0; with -1 any value is accepted.
  if (p.interpolation == 0 && p.sharpness != 0 && p.sharpness != 5 && p.sharpness != 10) return AC_BAD_PARAMS;
  if (p.filterLevel < 0 || p.filterLevel > 2) return AC_BAD_PARAMS;
  return AC_OK;
}

// Fills a zeroed local record and copies it out at the end, so no field keeps an old value. Mode
// 10 with filter level 2 gives class 2 and filter strength 3.
void AcGetModeInfo(const AcParams& p, AcModeInfo* info) {
  AcModeInfo m{};
  switch (p.mode) {
    case 3: case 6: case 7: case 8: case 9: m.modeClass = 1; break;
    case 10: m.modeClass = 2; break;
    case 11: m.modeClass = 3; break;
    case 12: m.modeClass = 5; break;
    default: m.modeClass = 0; break;
  }
  m.infoVersion = 5;
  const ClassLevels l = LevelsOfClass(m.modeClass);
  m.levelA = l.a;
  m.levelB = l.b;
  m.levelC = l.c;
  m.levelD = l.d;
  m.levelE = l.e;
  m.levelF = l.f;
  m.levelG = l.g;
  m.levelH = l.h;
  m.filterStrength = p.filterLevel == 1 ? 1 : p.filterLevel == 2 ? 3 : 0;
  // These modes override the requested filter level. Of class 1, only mode 6 keeps it.
  if (p.mode == 3 || p.mode == 7 || p.mode == 8 || p.mode == 9) m.filterStrength = 0;
  switch (p.mode) {
    case 3: m.preset = 3; break;
    case 7: m.preset = 1; break;
    case 8: m.preset = 4; break;
    case 9: m.preset = 5; break;
    default: m.preset = 0; break;
  }
  if (p.interpolation == 0) {
    m.enlargeKind = p.sharpness == 0 ? 2 : p.sharpness == 5 ? 3 : p.sharpness == 10 ? 4 : 0;
  } else {
    m.enlargeKind = 0;
  }
  *info = m;
}

// Only the low 16 bits select the layout; 0 means an unknown format.
int AcLayoutBytes(std::int32_t format) {
  switch (format & 0xFFFF) {
    case 1: case 2: return 3;
    case 4: case 8: return 4;
    default: return 0;
  }
}

// Unknown formats share kind 1 with format 2, so only AcLayoutBytes can tell them apart.
int AcLayoutPixelKind(std::int32_t format) {
  switch (format & 0xFFFF) {
    case 1: return 0;
    case 4: return 2;
    case 8: return 3;
    default: return 1;
  }
}

namespace {


// Without a space the defaults and a gamma of 2.2 apply. Stored entries are ten-thousandths and
// gamma is in tenths, so 4361 becomes 0.4361 and 22 becomes 2.2. Returns -1 if an output pointer
// is null.
std::int32_t SpaceMatrix(const AcColourSpace* space, const double* defaults, double matrix[9], double* gamma) {
  if (matrix == nullptr || gamma == nullptr) return -1;
  if (space == nullptr) {
    for (int i = 0; i < 9; ++i) matrix[i] = defaults[i];
    *gamma = 2.2;
    return 0;
  }
  for (int i = 0; i < 9; ++i) matrix[i] = space->matrix[i] / 10000.0;
  *gamma = space->gammaTenths / 10.0;
  return 0;
}

}  // namespace

// A null config is treated like a missing space and gives the sRGB default.
std::int32_t AcGetSpaceMatrix(const AcWorkConfig* config, double matrix[9], double* gamma) {
  return SpaceMatrix(config != nullptr ? config->referenceSpace : nullptr, kAcSrgbD50, matrix, gamma);
}

// Same lookup for the image space, with the Adobe matrix as fallback.
std::int32_t AcGetImageSpaceMatrix(const AcWorkConfig* config, double matrix[9], double* gamma) {
  return SpaceMatrix(config != nullptr ? config->imageSpace : nullptr, kAcAdobeD50, matrix, gamma);
}

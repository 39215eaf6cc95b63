// Correction amounts: the signed numbers, curves and colour targets derived from the working
// copy of the scene statistics, one after another, each later amount seeing the statistics as
// if the earlier ones had been applied.
#pragma once

#include <cstddef>
#include <cstdint>

#include "driver/gd/correction/ac_records.h"
#include "driver/gd/correction/ac_scene_stats.h"

// Settings of one amount computation (80 bytes).
struct AcAmountSettings {
  std::int32_t mode;            // correction mode class: the rules test 0, 1, 2, 3, 10 and 255
  std::int32_t level;           // strength 0..5
  std::int32_t toneSwitch;      // tone ends and contrast
  std::int32_t brightnessSwitch;
  std::int32_t castSwitch;      // highlight cast and cast by region 1 (1 or 5 selects a fixed cast)
  std::int32_t saturationSwitch;
  std::int32_t sharpnessSwitch;
  std::int32_t region2Switch;
  std::int32_t region3Switch;
  std::int32_t region4Switch;
  std::int32_t tintSwitch;
  std::int32_t balancePreset;   // 0..5
  std::int32_t imageFlag;       // 0 or 1
  std::int32_t spare52;
  double stopValue;
  std::int32_t modeFlag;
  std::int32_t classMask;       // bit 1 face weight, bit 2 class-2 weight, bit 3 class-3 weight
  std::int32_t engineFlag;
  std::int32_t spare76;
};
static_assert(sizeof(AcAmountSettings) == 80, "AcAmountSettings is 80 bytes");

struct AcSceneDecision {
  std::int32_t faceCount;       // faces whose score is at least the tuning minimum
  std::int32_t ordinaryWeight;
  std::int32_t faceWeight;
  std::int32_t class2Weight;
  std::int32_t class3Weight;
};
static_assert(sizeof(AcSceneDecision) == 20, "AcSceneDecision is 20 bytes");

// Memory-colour entry: hue, saturation, value shift, shape values, kind (1 region 2, 2 region 3).
struct AcMemoryColour {
  std::int32_t v[16];
};

struct AcCurves4 {
  std::uint8_t count[4];
  std::uint8_t x[4][10];
  std::uint8_t y[4][10];
};

struct AcFaceTone {
  std::int16_t settings[10];
  std::uint8_t count[2];
  std::uint8_t x[2][10];
  std::uint8_t y[2][10];
};

struct AcCorrectionAmounts {
  std::int32_t shadow;
  std::int32_t zero1[3];
  std::int32_t highlight;
  std::int32_t highlightCast[3];   // red, green, blue
  std::int32_t contrast;
  std::int32_t brightness;
  std::int32_t balance[4];         // components 0-3, component 0 stays 0
  std::int32_t balance2[4];
  std::int32_t saturation[4];
  std::int32_t sharpness;
  std::int32_t sharpnessCompanion;
  std::int32_t region2[4];
  std::int32_t region3[4];
  std::int32_t region4[4];
  std::int32_t tint[4];
  std::int32_t gamma;
  std::int32_t gammaCompanion;
  std::int32_t regionCast[4];
  std::int32_t memoryCount;
  std::int32_t memoryZero[2];
  AcMemoryColour memory[25];
  std::uint8_t spare;
  AcCurves4 skin;                  // curve 0 luma, 1-3 red, green, blue
  AcFaceTone faceTone;
  std::int32_t beforeSkip;
  std::int32_t skipCode;           // 0 keeps the amounts; 1, 2 or 3 cancels them
  AcSceneDecision decision;
};

// The engine's image description as the amount step reads it.
struct AcAmountImage {
  std::int32_t width;
  std::int32_t height;
};

struct AcAmountContext {
  AcAmountImage image;
  AcSceneStats stats;            // working copy (colours as RGB)
  AcEngineSettings settings;
  AcAmountSettings amount;
  AcSceneDecision decision;
  const AcWorkConfig* config;    // colour spaces of the face colours' conversions
};

// The working copy: L*a*b* colours of the record as RGB of the output colour space, each
// colour group (Y, R, G, B), regions (0, R, G, B), the neutral colour (S, 0, 0, 0), faces Y,
// R, G, B in fields 13-16.
struct AcAnalysisContext;
std::int32_t AcConvertStatsColours(const AcAnalysisContext* context, const AcSceneStats* source, AcSceneStats* target);

// Builds the context (null when memory runs out or the colour conversion fails).
AcAmountContext* AcCreateAmountContext(const AcAnalysisContext* context, const AcAmountImage& image,
                                       const AcSceneStats* stats, const AcEngineSettings* settings,
                                       const AcModeInfo* request, std::int32_t imageFlag, double stopValue,
                                       std::int32_t modeFlag);
void AcFreeAmountContext(AcAmountContext* context);
// The whole step; 0 or the first failing member's code.
std::int32_t AcComputeAmounts(AcAmountContext* context, AcCorrectionAmounts* amounts);

// Members (each 0, or -1 for a null argument, or a conversion's or spline's code).
std::int32_t AcClampTonePoints(AcAmountContext* c);
std::int32_t AcToneEndAmounts(AcAmountContext* c, std::int32_t* shadow, std::int32_t* highlight);
std::int32_t AcContrastAmount(AcAmountContext* c, std::int32_t* contrast);
std::int32_t AcKeyLuma(const AcAmountContext* c);
std::int32_t AcBrightnessAmount(AcAmountContext* c, std::int32_t* brightness);
std::int32_t AcHighlightCastAmounts(AcAmountContext* c, std::int32_t cast[3]);
std::int32_t AcGammaAmount(AcAmountContext* c, std::int32_t* gamma);
std::int32_t AcSharpnessAmount(AcAmountContext* c, std::int32_t* sharpness, std::int32_t* companion);
std::int32_t AcBalanceAmounts(AcAmountContext* c, std::int32_t balance[4], std::int32_t balance2[4]);
std::int32_t AcSaturationAmounts(AcAmountContext* c, std::int32_t saturation[4]);
std::int32_t AcRegionCastAmounts(AcAmountContext* c, std::int32_t cast[4]);
std::int32_t AcRegion2CurveAmounts(AcAmountContext* c, std::int32_t shifts[4]);
std::int32_t AcRegion3CurveAmounts(AcAmountContext* c, std::int32_t shifts[4]);
std::int32_t AcRegion4CurveAmounts(AcAmountContext* c, std::int32_t shifts[4]);
std::int32_t AcTintAmounts(AcAmountContext* c, std::int32_t tint[4]);
std::int32_t AcMemoryColorEntries(AcAmountContext* c, AcCorrectionAmounts* a);
std::int32_t AcMemoryColorA(AcAmountContext* c, AcMemoryColour* entry);
std::int32_t AcMemoryColorB(AcAmountContext* c, AcMemoryColour* entry);
std::int32_t AcFaceToneCurves(AcAmountContext* c, AcFaceTone* tone, std::int32_t region2[4], std::int32_t region3[4],
                              std::int32_t tint[4]);
std::int32_t AcApplyFaceToneToStats(AcAmountContext* c, const AcFaceTone* tone);
std::int32_t AcSkinColorCurves(AcAmountContext* c, AcCurves4* skin);
std::int32_t AcBackgroundLuma(const AcAmountContext* c);
std::int32_t AcPolarToPlane(std::int32_t hue, std::int32_t radius, std::int32_t* x, std::int32_t* y);

// Statistics updates.
std::int32_t AcApplyLevelsToStats(AcAmountContext* c, std::int32_t shadow, std::int32_t highlight);
std::int32_t AcApplyContrastToStats(AcAmountContext* c, std::int32_t contrast);
std::int32_t AcApplyBrightnessToStats(AcAmountContext* c, std::int32_t brightness);
std::int32_t AcApplyCastToStats(AcAmountContext* c, const std::int32_t cast[3]);
std::int32_t AcApplyBalanceToStats(AcAmountContext* c, const std::int32_t* balance);
std::int32_t AcApplyGammaToStats(AcAmountContext* c, std::int32_t gamma);

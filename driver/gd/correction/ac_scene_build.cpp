// The scene parameters of an image (the amount step on its measurement, then the noise
// classes, clamps, parameter-file slot and mode presets), the table-set fill and the working
// colour conversion built from it.
#include <cstring>
#include <new>

#include "driver/gd/correction/ac_engine.h"
#include "driver/gd/correction/ac_int.h"
#include "driver/gd/correction/ac_reference.h"
#include "driver/gd/correction/ac_scene_sample.h"

namespace {

using ac::Clamp;

void ClampGroup(std::int32_t* v, int n, std::int32_t lo, std::int32_t hi) {
  for (int i = 0; i < n; ++i) v[i] = Clamp(v[i], lo, hi);
}

// The analysis context of the amount step: the image's size and the two colour spaces.
struct SpaceBlocks {
  AcSpaceBlock input, output;
};
// Packs a colour space into twelve integers: the two gammas in tenths, the flag that chooses the
// second one, then the matrix from index 3 on. SpaceOf in the scene sample code reads them back,
// so a stored 22 becomes the exponent 2.2.
void MakeBlock(const AcColourSpace& s, AcSpaceBlock* b) {
  b->values[0] = s.gammaTenths;
  b->values[1] = s.gammaTenths2;
  b->values[2] = s.negativeGamma;
  for (int i = 0; i < 9; ++i) b->values[3 + i] = s.matrix[i];
}

// Parameter-file slot of the scene decision (mode class not 0).
int Slot(const AcSceneParams& s, std::int32_t modeClass) {
  // Only a weight of exactly 100 picks a slot of its own; a blend such as 60 and 40 ends in slot
  // 0. A full face weight moves class 2 from slot 2 to 4 and class 3 from slot 3 to 5. An ordinary
  // scene with it gets slot 1 in mode class 1 and slot 0 otherwise.
  const AcSceneDecision& d = s.decision;
  const bool region = d.faceWeight == 100;
  if (d.ordinaryWeight == 100 && region) return modeClass == 1 ? 1 : 0;
  if (d.class2Weight == 100) return region ? 4 : 2;
  if (d.class3Weight == 100) return region ? 5 : 3;
  return 0;
}

// Empties the table set and refills it from the finished scene parameters. Each builder runs only
// while r is 0, so the first failure skips the rest and its code is returned; the caller then
// releases what has been built so far.
std::int32_t FillTableSet(AcContext* ctx, const AcWorkConfig& config) {
  AcTableSet& t = ctx->tables;
  const AcSceneParams& s = ctx->sceneParams;
  AcCorrectionSettings& settings = ctx->settings;
  t = AcTableSet{};
  AcSetNoiseClasses(&t, s.gammaCompanion & 0xFF, s.beforeSkip & 0xFF);
  t.sharpenAmount = s.sharpness;
  t.sharpenThreshold = s.sharpnessCompanion;
  t.sharpenSpan = 5;
  // Turns percent into 128ths. The division cuts toward zero, so the rounding is not symmetric: 50
  // gives 6450 / 100 = 64, but -50 gives -6350 / 100 = -63.
  for (int i = 0; i < 4; ++i) t.saturation[i] = static_cast<std::int16_t>((s.saturation[i] * 128 + 50) / 100);
  // The base weights 38, 76 and 14 add up to 128, the same grey mix the scene sample uses. The
  // total stays 128 only when the three casts cancel out.
  t.monoWeightR = static_cast<std::int16_t>(38 + static_cast<std::int16_t>(s.regionCast[1]));
  t.monoWeightG = static_cast<std::int16_t>(76 + static_cast<std::int16_t>(s.regionCast[2]));
  t.monoWeightB = static_cast<std::int16_t>(14 + static_cast<std::int16_t>(s.regionCast[3]));
  std::int32_t r = AcBuildSkinTables(&config, &s, &t);
  if (r == 0) r = AcAllocFilterBuffers(&config, &settings, &s, &t);
  if (r == 0) r = AcBuildToneCurves(&s, &t);
  if (r == 0) r = AcBuildGreenTables(&s, &t);
  if (r == 0) r = AcBuildRedHighTables(&s, &t);
  if (r == 0) r = AcBuildBlueTables(&s, &t);
  if (r == 0) r = AcBuildRedMidTables(&s, &t);
  if (r == 0) r = AcApplyPointCurves(&s, &t);
  if (r == 0 && (settings.flags & 2) && !(settings.flags & 1)) r = AcBuildColourRanges(&s, &t);
  if (r == 0 && (settings.flags & 16)) r = AcBuildAdjustLut(&settings, &s, &t);
  return r;
}

// The working colour conversion: reference space, image space, the lookup table.
std::int32_t BuildConverter(AcContext* ctx, const AcWorkConfig& config) {
  AcTableSet& t = ctx->tables;
  // The chain ends in the lookup table, so FillTableSet has to run first. preparedLut is assigned
  // only once the pipeline exists, so a failure here leaves it null.
  if (t.lut.empty()) return -1;
  const AcEngine& e = *ctx->engine;
  AcSpaceDescriptor chain[3];
  AcMakeSpaceDescriptor(&chain[0], e.referenceSpace.gammaTenths, e.referenceSpace.matrix, 0);
  AcMakeSpaceDescriptor(&chain[1], e.imageSpace.gammaTenths, e.imageSpace.matrix, 1);
  const std::int32_t counts[3] = {t.lutSizeR, t.lutSizeG, t.lutSizeB};
  AcMakeTableDescriptor(&chain[2], counts, t.lut.data(), t.lutGrid);
  AcRowGeometry g{};
  if (AcRowGeometryOf(config, &g) != 0) return -1;
  const std::int32_t flags = 1;
  std::unique_ptr<AcColorPipeline> p;
  if (AcCreatePipeline(chain, &g, &flags, &p) != 0) return -1;
  t.preparedLut = std::move(p);
  return 0;
}

}  // namespace

// The pixel kinds index the two tables, so they are checked first, and a kind outside 0 to 3
// leaves g untouched. Kinds 0 and 1 have three channels, 2 and 3 have four: 100 pixels of kind 2
// at 16 bits take 100 * 2 * 4 = 800 bytes.
std::int32_t AcRowGeometryOf(const AcWorkConfig& config, AcRowGeometry* g) {
  static constexpr std::int32_t kFormat[4] = {0, 1, 2, 5};
  static constexpr std::int32_t kChannels[4] = {3, 3, 4, 4};
  if (config.pixelKind < 0 || config.pixelKind > 3 || config.outPixelKind < 0 || config.outPixelKind > 3) return -1;
  const std::int32_t bytes = config.bitsPerChannel == 16 ? 2 : config.bitsPerChannel == 8 ? 1 : config.bitsPerChannel / 8;
  g->width = config.fullWidth;
  g->height = config.fullHeight;
  g->inBits = g->outBits = config.bitsPerChannel;
  g->inRowBytes = config.fullWidth * bytes * kChannels[config.pixelKind];
  g->inFormat = kFormat[config.pixelKind];
  g->outRowBytes = config.fullWidth * bytes * kChannels[config.outPixelKind];
  g->outFormat = kFormat[config.outPixelKind];
  return 0;
}

std::int32_t AcConvertRow(AcTableSet* set, const AcWorkConfig& config, const std::uint8_t* source,
                          std::uint8_t* target) {
  // Rows can be converted only after AcBuildSceneParams has succeeded, since that sets
  // preparedLut. It builds the converter 20 pixels wider than the image, so a row at the image's
  // own width differs from it and takes the refresh below.
  if (set == nullptr || set->preparedLut == nullptr || source == nullptr || target == nullptr) return -1;
  AcRowGeometry g{};
  if (AcRowGeometryOf(config, &g) != 0) return -1;
  AcTransform* t = set->preparedLut->transform.get();
  // The geometry is refreshed when the width or a pixel layout changed (a converter built for
  // three-byte rows also converts the caller's four-byte rows on the pass-through path).
  if (t != nullptr && (t->width != g.width || t->inLayout != AcPixelLayoutOf(g.inFormat) ||
                       t->outLayout != AcPixelLayoutOf(g.outFormat))) {
    if (g.width < 1 || AcRefreshPipelineGeometry(set->preparedLut.get(), &g) != 0) return -1;
  }
  return AcRunPipelineRow(set->preparedLut.get(), g, source, target);
}

std::int32_t AcBuildSceneParams(AcContext* ctx) {
  AcWorkConfig& config = ctx->workConfig;
  const AcModeInfo& mode = ctx->modeInfo;
  const std::int32_t keepKind = config.pixelKind, keepOut = config.outPixelKind;
  // The steps below work on kind 0, three channels. Restore puts the caller's kinds back on each
  // way out, early returns included. The wide copy further down is taken before that, so the
  // tables and the converter are built for kind 0 as well.
  config.pixelKind = config.outPixelKind = 0;
  struct Restore {
    AcWorkConfig& c;
    std::int32_t kind, out;
    ~Restore() { c.pixelKind = kind, c.outPixelKind = out; }
  } restore{config, keepKind, keepOut};
  AcCorrectionSettings& settings = ctx->settings;
  AcBuildAdjustDefaults(&config, &mode, &settings.engine);
  settings.flags = mode.preset != 0 ? 1 : 0;
  if (mode.modeClass != 0) AcReadParamFile(ctx->engine->path, mode.modeClass, settings.paramSlots);

  // The amount step on the measurement (scene decision, calculators, content cancellation).
  AcSceneParams& s = ctx->sceneParams;
  std::memset(&s, 0, sizeof s);
  // The analysis context points into these blocks, so they have to outlive the amount context,
  // which is freed before this function returns.
  SpaceBlocks blocks;
  MakeBlock(ctx->engine->referenceSpace, &blocks.input);
  MakeBlock(ctx->engine->imageSpace, &blocks.output);
  const AcAnalysisContext analysis{config.fullWidth, config.fullHeight, 0, 8, config.fullWidth * 3, &blocks.input,
                                   &blocks.output};
  const AcAmountImage image{config.fullWidth, config.fullHeight};
  AcAmountContext* amount =
      AcCreateAmountContext(&analysis, image, &ctx->measurement, &settings.engine, &mode, 0, 0.0,
                            mode.modeClass == 2 && AcTuningLong(settings.engine, 1152) != 1);
  if (amount == nullptr) return -1;
  const std::int32_t rc = AcComputeAmounts(amount, &s);
  AcFreeAmountContext(amount);
  // A 1 from the amount step is passed on as 2, while a failed allocation in the table build below
  // is reported as 1.
  if (rc != 0) return rc == 1 ? 2 : rc;

  // Noise classes and clamps.
  s.gammaCompanion = AcNoiseClass(config.fullWidth, config.fullHeight, mode);   // lumaNoiseClass
  s.beforeSkip = AcSizeClass(config.fullWidth, config.fullHeight, mode);        // chromaNoiseClass
  // The limits apply to the analysis amounts only. The slot, the presets and the enlargement step
  // come later and are not clamped again here: with no slot applied, a sharpness of 50 ends as 65
  // for enlarge kind 4.
  s.shadow = Clamp(s.shadow, -50, 50);
  ClampGroup(s.zero1, 3, -50, 50);
  s.highlight = Clamp(s.highlight, -50, 50);
  ClampGroup(s.highlightCast, 3, -50, 50);
  ClampGroup(s.balance, 4, -50, 50);
  ClampGroup(s.balance2, 4, -50, 50);
  s.contrast = Clamp(s.contrast, -50, 50);
  s.brightness = Clamp(s.brightness, -50, 50);
  ClampGroup(s.saturation, 4, -50, 50);
  s.sharpness = Clamp(s.sharpness, -50, 50);
  s.sharpnessCompanion = Clamp(s.sharpnessCompanion, -50, 50);
  s.gamma = Clamp(s.gamma, -50, 50);
  s.gammaCompanion = Clamp(s.gammaCompanion, -50, 50);
  ClampGroup(s.regionCast, 4, -70, 70);
  // The slot depends on the scene decision, which AcComputeAmounts has filled by now. It is
  // applied before the presets because they overwrite the balance values instead of adding to
  // them.
  if (mode.modeClass != 0) AcApplyParamSlot(settings.paramSlots[Slot(s, mode.modeClass)], &s);

  // Mode presets.
  switch (mode.preset) {
    case 1: s.balance[1] = s.balance[2] = s.balance[3] = s.balance2[1] = s.balance2[2] = s.balance2[3] = 0; break;
    // In presets 3, 4 and 5 the three values cancel out, as in 4 - 1 - 3 = 0, and entry 0 keeps
    // its computed amount.
    case 3: s.balance2[1] = 25, s.balance2[2] = 0, s.balance2[3] = -25; break;
    case 4: s.balance[1] = -6, s.balance[2] = 0, s.balance[3] = 6; break;
    case 5: s.balance[1] = 4, s.balance[2] = -1, s.balance[3] = -3; break;
    default: break;
  }
  if (mode.enlargeKind == 0) s.sharpness = 0;
  else if (mode.enlargeKind == 4) s.sharpness += 15;

  // The table set, built for rows 20 pixels wider than the image.
  AcWorkConfig wide = config;
  wide.fullWidth += 20;
  // A second build on the same context stops here, because FillTableSet would wipe the set in use.
  // The scene parameters and settings have already been rewritten by then.
  if (ctx->tables.preparedLut != nullptr) return -1;
  // The settings have to be complete before FillTableSet, which passes them to its builders and
  // skips the lookup table when bit 4 is clear.
  settings.flags |= 16;
  settings.lutMaxNodes = 17;
  settings.lutThreshold = 0.4;
  // One memory colour with a nonzero component is enough to ask for the colour ranges, yet
  // FillTableSet still leaves them out when a preset has set bit 0.
  for (const AcMemoryColour& r : s.memory)
    if (r.v[0] != 0 || r.v[1] != 0 || r.v[2] != 0) settings.flags |= 16 | 2;
  std::int32_t r;
  try {
    r = FillTableSet(ctx, wide);
    if (r == 0) r = BuildConverter(ctx, wide);
  } catch (const std::bad_alloc&) {
    r = 1;
  }
  // After a failure preparedLut is still null, so the check above lets a later call try again.
  if (r == 0) AcReleaseBuildBuffers(&ctx->tables);
  else AcReleaseTableSet(&ctx->tables);
  return r;
}

// The eleven entry points of the correction engine.
#include "driver/gd/correction/ac_engine.h"

#include <cstring>
#include <new>

#include "driver/gd/correction/ac_corrector.h"
#include "driver/gd/correction/ac_face_step.h"
#include "driver/gd/correction/ac_reference.h"
#include "driver/gd/correction/ac_scene_sample.h"

namespace {

// In both matrices the three groups of three add up to the same totals, 9643, 9999 or 10000, and
// 8251, so equal channel values give nearly the same result in either space and only colours
// differ. An edit to one entry has to keep its group's total.
constexpr std::int32_t kSrgbMatrix[9] = {4361, 3851, 1431, 2224, 7169, 606, 139, 971, 7141};
constexpr std::int32_t kAdobeMatrix[9] = {6098, 2053, 1492, 3111, 6257, 632, 194, 609, 7448};

// The copy length comes from the destination field, so the table passed in must hold at least that
// many bytes; both tables above have nine entries. A negative gamma is stored as it is and flagged
// as well.
void SetSpace(AcColourSpace* s, std::int32_t gammaTenths, const std::int32_t* matrix) {
  s->gammaTenths = s->gammaTenths2 = gammaTenths;
  s->negativeGamma = gammaTenths < 0 ? 1 : 0;
  std::memcpy(s->matrix, matrix, sizeof s->matrix);
}

// Only the low 16 bits name the layout, so flag bits above them neither pass nor fail this test.
bool ValidLayout(std::int32_t format) {
  const std::int32_t l = format & 0xFFFF;
  return l == 1 || l == 2 || l == 4 || l == 8;
}

// Layout 4 puts the colours in bytes 1 to 3 and leaves byte 0 alone. The default branch relies on
// AcSampleImage having run ValidLayout first, as it would also take an unknown layout.
void ChannelOffsets(std::int32_t format, std::int32_t* r, std::int32_t* g, std::int32_t* b) {
  switch (format & 0xFFFF) {
    case 1: *r = 0, *g = 1, *b = 2; break;
    case 4: *r = 1, *g = 2, *b = 3; break;
    default: *r = 2, *g = 1, *b = 0; break;   // 2 and 8
  }
}

// Clearing the pointer makes repeated calls harmless: AcCloseContext releases the workspace, and
// the destructor then comes here again.
void ReleaseWorkspace(AcContext* c) {
  if (c->workspace != nullptr) AcFreeSceneSample(c->workspace);
  c->workspace = nullptr;
}

// The analysis context of the context's source image.
AcAnalysisContext Analysis(const AcContext* c) {
  return AcAnalysisContext{c->source.width, c->source.height, AcLayoutPixelKind(c->source.format), 8,
                           c->source.width * 3, nullptr, nullptr};
}

// Feeds rows to the measurement; 0 or -1.
std::int32_t CollectRows(AcContext* c, const AcWorkConfig& part, const std::uint8_t* row, std::int32_t index) {
  const AcSamplingLayout* layout = c->workspace->layout;
  // A row that would run past the right edge of the sampled image is skipped and still counts as
  // success. With a width of 100, a part at x 90 that is 20 wide adds nothing.
  if (layout->source.width < part.originX + part.partWidth || layout->source.height < part.originY + index) return 0;
  return AcSampleRow(layout, row, c->workspace->pixels, part.originX, part.originY + index, part.partWidth) == 0 ? 0
                                                                                                               : -1;
}

// Completes the measurement; 0 or a failure.
std::int32_t FinishMeasure(AcContext* c) {
  AcSceneStats& m = c->measurement;
  std::memset(&m, 0, sizeof m);
  std::int32_t rc = AcRunStatsProgram(c->workspace, &m);
  if (rc != 0) return rc;
  const AcAnalysisContext a = Analysis(c);
  // Failure of the face step costs only the face count; the statistics gathered before it stay in
  // use and the measurement is still marked valid. Failure of the statistics returns earlier, with
  // valid still 0 unless that call set it.
  if (AcRunFaceStep(c->workspace, &a, &c->settings.engine, &m) != 0) m.faceCount = 0;
  m.valid = 1;
  return 0;
}

// Shared gate of the block calls, in a fixed order: context, pointers, set-up, measurement. While
// measurePending is 1 only state 3 opens the gate, so a context that was measured but whose
// corrector could not be built (state 2) is still refused.
std::int32_t CheckBlockCall(const AcContext* c, bool needsPointers, const void* a, const void* b) {
  if (c == nullptr) return AC_NULL_CONTEXT;
  if (needsPointers && (a == nullptr || b == nullptr)) return AC_MISSING_POINTER;
  if (c->setUp == 0) return AC_NOT_SET_UP;
  if (c->state != 3 && c->measurePending == 1) return AC_MEASURE_PENDING;
  return AC_OK;
}

}  // namespace

AcContext::~AcContext() { ReleaseWorkspace(this); }

const AcInterpTables* AcEngineInterpTables(AcEngine* engine, std::int32_t factor) {
  // The slot is filled only after a successful build, so a failed one leaves it empty and the next
  // call tries again. The engine keeps ownership of the returned tables.
  std::unique_ptr<AcInterpTables>& slot = factor == 2 ? engine->interp2 : engine->interp3;
  if (slot == nullptr) {
    auto t = std::make_unique<AcInterpTables>();
    if (AcBuildInterpTables(factor, engine->params, t.get()) != 0) return nullptr;
    slot = std::move(t);
  }
  return slot.get();
}

std::int32_t AcCreateEngine(std::int32_t, std::int32_t enabled, const AcParams* params, const AcParamData* paramData,
                            AcEngine** out) {
  if (out == nullptr) return AC_MISSING_POINTER;
  *out = nullptr;
  if (params == nullptr) return AC_BAD_PARAMS;
  if (AcCheckParams(*params) != 0) return AC_BAD_PARAMS;
  if (paramData != nullptr && paramData->version != 1) return AC_BAD_PARAMS;
  auto* e = new (std::nothrow) AcEngine;
  if (e == nullptr) return AC_NO_MEMORY;
  e->self = e;
  e->enabled = enabled;
  e->params = *params;
  if (paramData != nullptr) {
    e->paramData = *paramData;
    // Counts the path length without reading beyond kAcMaxPath units. A null path leaves n at 0,
    // and since e->path starts zeroed, the copy below needs no terminator of its own.
    std::size_t n = 0;
    if (paramData->path != nullptr)
      while (n < kAcMaxPath && paramData->path[n] != 0) ++n;
    // A path of 260 units or more is refused rather than cut.
    if (n < kAcMaxPath)
      for (std::size_t i = 0; i < n; ++i) e->path[i] = paramData->path[i];
    // The copied record still points at the caller's string, so it is redirected to the engine's
    // own copy; the caller may then free the string after this call.
    e->paramData.path = e->path;
    e->wideGamut = paramData->colourSpace == 0 || paramData->colourSpace == 2 ? 1 : 0;
  }
  AcGetModeInfo(e->params, &e->modeInfo);
  e->workConfig.bitsPerChannel = 8;
  AcBuildAdjustDefaults(&e->workConfig, &e->modeInfo, &e->settings.engine);
  e->settings.flags = e->modeInfo.preset != 0 ? 1 : 0;
  if (paramData != nullptr && e->modeInfo.modeClass != 0) AcReadParamFile(e->path, e->modeInfo.modeClass, e->settings.paramSlots);
  // A gamma of 0, like a missing record, means the default of 22. A value such as 18 is used as
  // given for the image space, while the reference space stays at 22.
  const std::int32_t gamma = paramData != nullptr && paramData->gammaTenths != 0 ? paramData->gammaTenths : 22;
  SetSpace(&e->referenceSpace, 22, kSrgbMatrix);
  SetSpace(&e->imageSpace, gamma, e->wideGamut ? kAdobeMatrix : kSrgbMatrix);
  // These pointers lead into the engine object itself, and AcSampleImage copies them into each
  // context's workConfig. The engine must therefore stay at its address and outlive its contexts.
  e->workConfig.referenceSpace = &e->referenceSpace;
  e->workConfig.imageSpace = &e->imageSpace;
  e->luma.reset(new (std::nothrow) AcLumaTables);
  if (e->luma == nullptr) {
    delete e;
    return AC_NO_MEMORY;
  }
  AcBuildLumaTables(e->luma.get());
  *out = e;
  return AC_OK;
}

std::int32_t AcDestroyEngine(AcEngine* engine) {
  // self is set on creation and cleared just before deletion. Null gives -1 here, not one of the
  // AC_ codes.
  if (engine == nullptr || engine->self == nullptr) return -1;
  engine->self = nullptr;
  delete engine;
  return 0;
}

std::int32_t AcQuerySampling(std::int32_t* format, std::int32_t* needSetUp, std::int32_t* needMeasure,
                             std::int32_t* needCorrection, std::int32_t* needPrepass, std::int32_t hintA,
                             std::int32_t hintB, const AcParams* params, std::int32_t layout) {
  if (needSetUp == nullptr || format == nullptr || needMeasure == nullptr || needCorrection == nullptr ||
      needPrepass == nullptr || params == nullptr)
    return AC_MISSING_POINTER;
  *format = (layout == 1 || layout == 2 || layout == 4 || layout == 8 ? layout : 0) | kAcBottomUp;
  *needSetUp = *needMeasure = *needCorrection = *needPrepass = 1;
  if (hintB == 0 || (hintB == 1 && hintA == 1)) *needPrepass = 0;
  const bool none = params->mode == -1 && params->interpolation == -1 && params->filterLevel == 0;
  const bool basic = hintA == 1 && params->mode == -1 && (params->interpolation == 0 || params->interpolation == -1);
  // Both shortcuts need mode -1. With hintA 1 and interpolation 0 the basic case applies whatever
  // the filter level; without hintA, interpolation must be -1 and the filter level 0. Set-up is
  // still requested either way.
  if (none || basic) *needMeasure = *needCorrection = 0;
  return AC_OK;
}

std::int32_t AcOpenContext(AcEngine* engine, const AcParams* params, AcContext** out) {
  if (out == nullptr) return AC_MISSING_POINTER;
  *out = nullptr;
  if (engine == nullptr) return AC_NULL_CONTEXT;
  if (params != nullptr && AcCheckParams(*params) != 0) return AC_BAD_PARAMS;
  auto* c = new (std::nothrow) AcContext;
  if (c == nullptr) return AC_NO_MEMORY;
  c->self = c;
  c->engine = engine;
  c->correctionActive = engine->defaultActive;
  c->wideGamut = engine->wideGamut;
  // Parameters given for one image replace only the mode info and the interpolation. The settings
  // and work configuration still come from the engine, copied later in AcSampleImage.
  if (params != nullptr) {
    AcGetModeInfo(*params, &c->modeInfo);
    c->interpolation = params->interpolation;
  } else {
    c->modeInfo = engine->modeInfo;
    c->interpolation = engine->params.interpolation;
  }
  *out = c;
  return AC_OK;
}

std::int32_t AcSampleImage(AcContext* c, std::int32_t setUpMode, const AcImage* source, AcImage* destination,
                           std::int32_t* resolution, std::int32_t, std::int32_t* reserved1, std::int32_t* reserved2,
                           std::int32_t* reserved3, std::int32_t* reserved4, std::int32_t* factorOut, std::int32_t,
                           std::int32_t basicOnly) {
  if (c == nullptr) return AC_NULL_CONTEXT;
  if (source == nullptr || destination == nullptr || resolution == nullptr || factorOut == nullptr)
    return AC_MISSING_POINTER;
  // Only a completed set-up blocks a second call. The early returns below leave setUp at 0, so the
  // caller may try again on the same context.
  if (c->setUp == 1) return AC_ALREADY_DONE;
  c->measurePending = c->correctionActive != 0 ? 1 : 0;
  const std::uint32_t res = static_cast<std::uint32_t>(*resolution);
  if (!AcIsSupportedResolution(res)) return AC_BAD_RESOLUTION;
  if (!ValidLayout(source->format)) return AC_BAD_SOURCE_LAYOUT;
  if (!ValidLayout(destination->format)) return AC_BAD_DEST_LAYOUT;
  if ((source->format & 0xFFFF) != (destination->format & 0xFFFF)) return AC_LAYOUTS_DIFFER;
  if (source->width <= 0 || source->height <= 0 || destination->height <= 0) return AC_BAD_PARAMS;
  // On entry destination->height is the height the caller wants, and the factor follows from it
  // and the source height. plainFactor keeps this value even when mode 0 later works with a factor
  // of 1.
  c->plainFactor = AcEnlargeFactor(res, static_cast<std::uint32_t>(source->height),
                                   static_cast<std::uint32_t>(destination->height));
  if (c->engine->enabled == 0 || basicOnly == 1) setUpMode = 0;
  AcImage work = *source;
  std::int32_t factor = 1;
  auto enlarge = [&] {
    factor = c->plainFactor;
    AcWorkSize(factor, source->width, source->height, &work.width, &work.height);
    work.stride = work.width * (source->bitsPerPixel / 8);
  };
  // Mode 0 keeps the source size. Mode 1 enlarges and writes the enlarged size back to the
  // caller's destination. Mode 2 enlarges into the work image but leaves the destination as
  // requested, so it is marked as resampled even at factor 1.
  switch (setUpMode) {
    case 0:
      if (c->correctionActive == 0) return AC_NOTHING_TO_DO;
      destination->width = source->width;
      destination->height = source->height;
      c->source = *source;
      c->destination = c->work = *destination;
      c->resampled = 0;
      factor = 1;
      break;
    case 1: {
      enlarge();
      if (factor == 1 && c->correctionActive == 0) return AC_NOTHING_TO_DO;
      // This must run before destination->height is overwritten below, because it needs the height
      // the caller asked for and the enlarged height side by side.
      const std::uint32_t newRes = AcNewResolution(factor, res, static_cast<std::uint32_t>(source->height),
                                                   static_cast<std::uint32_t>(destination->height), work.height);
      work.format = destination->format;
      destination->width = work.width;
      destination->height = work.height;
      c->source = *source;
      c->destination = c->work = *destination;
      c->resampled = factor != 1 ? 1 : 0;
      *resolution = static_cast<std::int32_t>(newRes);
      break;
    }
    case 2: {
      enlarge();
      const std::uint32_t newRes = AcNewResolution(factor, res, static_cast<std::uint32_t>(source->height),
                                                   static_cast<std::uint32_t>(destination->height), work.height);
      work.format = destination->format;
      c->source = *source;
      c->destination = *destination;
      c->work = work;
      c->resampled = 1;
      *resolution = static_cast<std::int32_t>(newRes);
      break;
    }
    default:
      return AC_BAD_PARAMS;
  }
  c->factor = factor;
  AcModeInfo& m = c->modeInfo;
  if (basicOnly == 1) {
    if (c->interpolation == 0) c->interpolation = -1;
    m.enlargeKind = 0;
    m.filterStrength = 0;
  }
  if (m.levelA == 0 && c->interpolation == -1 && m.filterStrength == 0) c->measurePending = 0, c->correctionActive = 0;
  // For a basic-only call interpolation 0 has already become -1 and the filter strength 0, so the
  // line above has cleared both flags. What this adds is dropping wideGamut, without which
  // AcApplyRows would still convert the rows.
  if (basicOnly == 1 && m.levelA == 0 && (c->interpolation == 0 || c->interpolation == -1)) {
    c->measurePending = 0;
    c->correctionActive = 0;
    c->wideGamut = 0;
  }
  if (factor == 1 && basicOnly == 1 && c->correctionActive == 0) return AC_NOTHING_TO_DO;
  // Pass-through speaks only of geometry and filtering. Colour correction may still be active, in
  // which case AcApplyRows converts each row instead of copying it.
  c->passThrough = factor == 1 && c->interpolation == -1 && m.filterStrength == 0 ? 1 : 0;
  c->sourceBytes = c->source.bitsPerPixel / 8;
  c->destinationBytes = c->destination.bitsPerPixel / 8;
  c->workBytes = c->work.bitsPerPixel / 8;
  // The caller's stride is saved before the next line replaces it with a packed one of three bytes
  // a pixel. It lives on as workConfig.rowBytes.
  const std::int32_t callerStride = c->source.stride;
  c->source.stride = c->source.width * 3;
  c->settings = c->engine->settings;
  c->workConfig = c->engine->workConfig;
  c->workConfig.rowBytes = callerStride;
  c->workConfig.originX = c->workConfig.originY = 0;
  c->workConfig.partWidth = c->workConfig.fullWidth = c->source.width;
  c->workConfig.partHeight = c->workConfig.fullHeight = c->source.height;
  c->workConfig.pixelKind = c->workConfig.outPixelKind = AcLayoutPixelKind(c->source.format);
  ReleaseWorkspace(c);
  if (reserved1) *reserved1 = 0;
  if (reserved2) *reserved2 = 0;
  if (reserved3) *reserved3 = 0;
  if (reserved4) *reserved4 = 0;
  c->setUp = 1;
  ChannelOffsets(c->source.format, &c->offsetR, &c->offsetG, &c->offsetB);
  *factorOut = factor;
  std::int32_t r = 0;
  // With nothing to measure the corrector is built at once and the context goes straight to state
  // 3. Otherwise this is left to AcComputeCorrection with finish 1. setUp is already 1, so after a
  // failed build a second AcSampleImage answers AC_ALREADY_DONE.
  if (c->measurePending == 0) {
    r = AcBuildCorrector(c, &c->corrector, &c->rowSource);
    if (r == 0) c->state = 3;
  }
  return r == 0 && c->passThrough == 1 ? AC_PASS_THROUGH : r;
}

std::int32_t AcComputeCorrection(AcContext* c, std::int32_t x, std::int32_t y, const AcImage* tile,
                                 const std::uint8_t* pixels, std::int32_t finish) {
  if (c == nullptr) return AC_NULL_CONTEXT;
  if (c->measurePending == 0) return AC_OK;
  if (finish != 0 && finish != 1) return AC_BAD_PARAMS;
  if (c->state == 2 || c->state == 3) return AC_ALREADY_DONE;
  // The first call starts the measurement. State moves to 1 only when both preparations succeed,
  // so after a failure the next call starts again. A result of -1 is reported as a failed start,
  // any other failure as a memory shortage.
  if (c->state == 0) {
    std::int32_t rc = AcPrepareReferenceColours(&c->workConfig, &c->settings.engine.reference);
    const AcAnalysisContext a = Analysis(c);
    if (rc == 0) rc = AcPrepareSceneSample(&a, &c->settings.engine, &c->workspace);
    if (rc != 0) return rc == -1 ? AC_MEASURE_START_FAILED : AC_NO_MEMORY;
    c->state = 1;
  }
  std::int32_t result = 0;
  // A call without a tile or pixels is valid, so the finishing call can come on its own.
  if (tile != nullptr && pixels != nullptr) {
    AcWorkConfig part = c->workConfig;
    part.rowBytes = tile->stride;
    part.pixelKind = part.outPixelKind = AcLayoutPixelKind(tile->format);
    part.originX = x;
    part.originY = y;
    part.partWidth = tile->width;
    part.partHeight = tile->height;
    const bool bottomUp = tile->format & kAcBottomUp;
    for (std::int32_t i = 0; i < tile->height; ++i) {
      // Rows are fed in image order. For a bottom-up tile of height 4, image row 0 is memory row
      // 3. The 64-bit type keeps the product with the stride from overflowing.
      const std::int64_t memRow = bottomUp ? tile->height - 1 - i : i;
      result = CollectRows(c, part, pixels + memRow * tile->stride, i);
    }
  }
  if (finish == 1) {
    // A failed measurement does not fail the job: its values are cleared and correction stays on
    // only when the context has a preset and the engine's mode is not -1.
    if (FinishMeasure(c) != 0) {
      c->correctionActive = c->modeInfo.preset != 0 && c->engine->params.mode != -1 ? 1 : 0;
      std::memset(&c->measurement, 0, sizeof c->measurement);
    }
    result = 0;
    ReleaseWorkspace(c);
    c->state = 2;
    if (c->setUp == 1) {
      result = AcBuildCorrector(c, &c->corrector, &c->rowSource);
      if (result == 0) c->state = 3;
    }
  }
  return result;
}

std::int32_t AcAddSourceBlock(AcContext* c, std::int32_t x, std::int32_t y, const AcImage* block,
                              const std::uint8_t* pixels) {
  const std::int32_t r = CheckBlockCall(c, true, block, pixels);
  if (r != 0) return r;
  if (c->rowSource == nullptr) return -1;
  return c->rowSource->AddBlock(x, y, *block, pixels);
}

std::int32_t AcGetCorrectedBlock(AcContext* c, const AcImage* block, std::uint8_t* pixels, std::int32_t x,
                                 std::int32_t y) {
  const std::int32_t r = CheckBlockCall(c, true, block, pixels);
  if (r != 0) return r;
  if (c->corrector == nullptr) return -1;
  return c->corrector->copyRows ? AcOutputCopyRows(c->corrector.get(), *block, pixels, x, y)
                                : AcOutputPlaceChannels(c->corrector.get(), *block, pixels, x, y);
}

std::int32_t AcApplyRows(AcContext* c, const AcImage* in, const std::uint8_t* source, const AcImage* out,
                         std::uint8_t* target) {
  std::int32_t r = CheckBlockCall(c, true, in, source);
  if (r == 0 && (out == nullptr || target == nullptr)) r = AC_MISSING_POINTER;
  if (r != 0) return r;
  if (c->passThrough == 0) return AC_PASS_THROUGH_REFUSED;
  const AcCorrector* k = c->corrector.get();
  const std::int32_t inBytes = in->bitsPerPixel / 8;
  // The formats held by the corrector take precedence over those of the images passed in. When the
  // two directions differ, the loop below flips the image vertically as it copies.
  const bool inBottomUp = (k != nullptr ? k->inFormat : in->format) & kAcBottomUp;
  const bool outBottomUp = (k != nullptr ? k->outFormat : out->format) & kAcBottomUp;
  AcWorkConfig config = c->workConfig;
  config.partWidth = config.fullWidth = out->width;
  config.partHeight = config.fullHeight = out->height;
  config.rowBytes = inBytes * out->width;
  const bool convert = c->wideGamut == 1 || c->correctionActive == 1;
  for (std::int32_t row = 0; row < out->height; ++row) {
    const std::uint8_t* s = source + static_cast<std::int64_t>(inBottomUp ? in->height - 1 - row : row) * in->stride;
    std::uint8_t* t = target + static_cast<std::int64_t>(outBottomUp ? out->height - 1 - row : row) * out->stride;
    // A row whose conversion fails is copied unchanged. The copy takes out->width pixels of the
    // input's size, so the input must be at least as wide and as high as the output, and both need
    // the same pixel size.
    if (!convert || AcConvertRow(&c->tables, config, s, t) != 0)
      std::memcpy(t, s, static_cast<std::size_t>(out->width) * inBytes);
  }
  return AC_OK;
}

std::int32_t AcReleaseRows(AcContext* c, std::int32_t, std::int32_t, std::int32_t xEnd, std::int32_t yEnd) {
  const std::int32_t r = CheckBlockCall(c, false, nullptr, nullptr);
  if (r != 0) return r;
  if (c->rowSource != nullptr) c->rowSource->Release(xEnd, yEnd);
  return AC_OK;
}

std::int32_t AcCloseContext(AcContext* c) {
  if (c == nullptr) return AC_NULL_CONTEXT;
  if (c->self == nullptr) return -1;
  ReleaseWorkspace(c);
  std::int32_t r = 0;
  // The corrector's release is handed the context, so it has to come before the delete. Its result
  // is returned, but the context is gone whatever that result is.
  if (c->corrector != nullptr) r = AcReleaseCorrector(c, &c->corrector);
  c->self = nullptr;
  delete c;
  return r;
}

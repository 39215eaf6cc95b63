/*
 * Drives the correction engine over one picture held in memory, and offers a checksum and a
 * one-line report for the result. CorrectPicture creates the engine, opens a context on it and
 * sets up the sampling, then measures the picture if the engine asks for it. After that either one
 * call corrects the whole picture, or all source bands are handed in before the output bands are
 * fetched. The first failing call ends the run, with its name and code in the result.
 */
#include "driver/gd/correction/tools/correct.h"

#include <chrono>
#include <cstdio>
#include <cstring>

namespace kvcorrect {

namespace {

bool Fail(CorrectResult* r, const char* step, std::int32_t code) {
  r->failedStep = step;
  r->code = code;
  return false;
}

// Releases the handles on every return path. The context was opened on the engine, so it is closed
// before the engine is destroyed.
struct Handles {
  AcEngine* engine = nullptr;
  AcContext* context = nullptr;
  ~Handles() {
    if (context != nullptr) AcCloseContext(context);
    if (engine != nullptr) AcDestroyEngine(engine);
  }
};

}  // namespace

CorrectOptions DefaultOptions(int mode) {
  CorrectOptions o;
  o.params.header = 56;
  o.params.mode = mode;
  o.params.interpolation = 0;
  o.params.sharpness = 0;
  o.params.filterLevel = 0;
  o.params.reserved9 = 1;
  return o;
}

// The picture must hold width * height * 3 bytes without row padding, and o.bands must be at least
// 1 because the band heights are divided by it.
bool CorrectPicture(const Picture& in, const CorrectOptions& o, CorrectResult* r) {
  const auto start = std::chrono::steady_clock::now();
  Handles h;
  AcParamData data{};
  data.version = 1;
  // The path points into the string held by the options, which stays alive for the whole call.
  data.path = o.paramFile.empty() ? nullptr : o.paramFile.c_str();
  data.colourSpace = o.wideGamut ? 2 : 1;
  data.gammaTenths = static_cast<std::uint16_t>(o.gammaTenths);
  std::int32_t rc = AcCreateEngine(0, 1, &o.params, &data, &h.engine);
  if (rc != 0) return Fail(r, "AcCreateEngine", rc);
  std::int32_t format, setUp, measure, correction, prepass;
  // Of the five answers only measure is used here: it decides whether the measurement pass runs.
  rc = AcQuerySampling(&format, &setUp, &measure, &correction, &prepass, 0, 1, &o.params, 1);
  if (rc != 0) return Fail(r, "AcQuerySampling", rc);
  rc = AcOpenContext(h.engine, nullptr, &h.context);
  if (rc != 0) return Fail(r, "AcOpenContext", rc);
  const AcImage source{in.width, in.height, 24, 1, in.width * 3, {}};
  AcImage dest{o.destWidth > 0 ? o.destWidth : in.width, o.destHeight > 0 ? o.destHeight : in.height, 24, 1, 0, {}};
  // The resolution goes in through res, and the value found there after the call is the one
  // reported.
  std::int32_t res = static_cast<std::int32_t>(AcDpi(o.dpi)), r1, r2, r3, r4;
  rc = AcSampleImage(h.context, 1, &source, &dest, &res, 0, &r1, &r2, &r3, &r4, &r->factor, 0, 0);
  r->sampleResult = rc;
  // A pass-through answer is not an error; it selects the single AcApplyRows call further down.
  if (rc != 0 && rc != AC_PASS_THROUGH) return Fail(r, "AcSampleImage", rc);
  r->resolution = static_cast<std::uint32_t>(res);
  // Rounds up so that no rows are left over: 10 rows in 4 bands give heights 3, 3, 3 and 1. Small
  // pictures may need fewer bands, as 5 rows give 2, 2 and 1.
  const int band = (in.height + o.bands - 1) / o.bands;
  if (measure) {
    for (int y = 0; y < in.height; y += band) {
      const AcImage tile{in.width, std::min(band, in.height - y), 24, 1, in.width * 3, {}};
      rc = AcComputeCorrection(h.context, 0, y, &tile, in.rgb.data() + static_cast<std::size_t>(y) * in.width * 3, 0);
      if (rc != 0) return Fail(r, "AcComputeCorrection", rc);
    }
    // After the last band, a call without a tile and with the final argument 1 finishes the
    // measurement.
    rc = AcComputeCorrection(h.context, 0, 0, nullptr, nullptr, 1);
    if (rc != 0) return Fail(r, "AcComputeCorrection (finish)", rc);
  }
  // Copied here because the context is closed when this function returns.
  r->scene = h.context->sceneParams;
  r->out.width = dest.width;
  r->out.height = dest.height;
  r->out.rgb.assign(static_cast<std::size_t>(dest.width) * dest.height * 3, 0);
  AcImage out{dest.width, dest.height, 24, 1, dest.width * 3, {}};
  if (r->sampleResult == AC_PASS_THROUGH) {
    rc = AcApplyRows(h.context, &source, in.rgb.data(), &out, r->out.rgb.data());
    if (rc != 0) return Fail(r, "AcApplyRows", rc);
  } else {
    for (int y = 0; y < in.height; y += band) {
      const AcImage block{in.width, std::min(band, in.height - y), 24, 1, in.width * 3, {}};
      rc = AcAddSourceBlock(h.context, 0, y, &block, in.rgb.data() + static_cast<std::size_t>(y) * in.width * 3);
      if (rc != 0) return Fail(r, "AcAddSourceBlock", rc);
    }
    const int outBand = (dest.height + o.bands - 1) / o.bands;
    for (int y = 0; y < dest.height; y += outBand) {
      // Each band keeps the full row stride and changes only the height, while the pixel pointer
      // moves down by y rows.
      AcImage b = out;
      b.height = std::min(outBand, dest.height - y);
      rc = AcGetCorrectedBlock(h.context, &b, r->out.rgb.data() + static_cast<std::size_t>(y) * out.stride, 0, y);
      if (rc != 0) return Fail(r, "AcGetCorrectedBlock", rc);
    }
    rc = AcReleaseRows(h.context, 0, 0, in.width, in.height);
    if (rc != 0) return Fail(r, "AcReleaseRows", rc);
  }
  // The clock starts on entry, so the time includes creating the engine and setting up. It is
  // stored only when the run succeeds.
  r->milliseconds =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  return true;
}

// The size is hashed before the pixels, so a 2 x 3 and a 3 x 2 picture with the same bytes get
// different values.
std::uint32_t PictureChecksum(const Picture& p) {
  std::uint32_t h = 2166136261u;
  auto mix = [&](const void* d, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(d);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
  };
  const std::int32_t size[2] = {p.width, p.height};
  mix(size, sizeof size);
  mix(p.rgb.data(), p.rgb.size());
  return h;
}

// Some labels differ from the field names: black and white are shadow and highlight, and regions
// is the decision's face count. The noise classes are the low bytes of gammaCompanion and
// beforeSkip.
std::string SceneReport(const AcSceneParams& s) {
  char line[768];
  std::snprintf(line, sizeof line,
                "black %d  white %d  contrast %d  brightness %d  mid %d %d %d  lift %d %d %d  saturation %d %d %d %d"
                "  sharpen %d/%d  gamma %d  noise classes %d %d  scene %d/%d/%d regions %d  content %d",
                s.shadow, s.highlight, s.contrast, s.brightness, s.balance[1], s.balance[2], s.balance[3], s.balance2[1],
                s.balance2[2], s.balance2[3], s.saturation[0], s.saturation[1], s.saturation[2], s.saturation[3],
                s.sharpness, s.sharpnessCompanion, s.gamma, s.gammaCompanion & 0xFF, s.beforeSkip & 0xFF,
                s.decision.ordinaryWeight, s.decision.class2Weight, s.decision.class3Weight, s.decision.faceCount,
                s.skipCode);
  return line;
}

}  // namespace kvcorrect

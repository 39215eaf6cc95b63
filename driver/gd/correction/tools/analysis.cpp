/*
 * Takes an RGB picture through sampling, statistics, face search and correction amounts, and turns
 * the results into a checksum, a text report or a drawing. AnalysePicture comes first and fills
 * the Analysis step by step, so after a failure the fields of the earlier steps are still there to
 * be reported. The other functions work only on that structure and do not call the engine.
 * DrawFindings paints into the stored sample, whose pixels are part of the checksum, so a checksum
 * meant to describe the analysis has to be taken before drawing.
 */
#include "driver/gd/correction/tools/analysis.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "driver/gd/correction/ac_classifier.h"
#include "driver/gd/correction/ac_face_step.h"
#include "driver/gd/correction/ac_reference.h"
#include "driver/gd/correction/ac_scene_sample.h"

namespace kvcorrect {

namespace {

// Returns false so that a failing step can be recorded and left in a single return statement.
bool Failed(Analysis* out, const char* step, std::int32_t code) {
  out->failedStep = step;
  out->code = code;
  return false;
}

}  // namespace

// The rgb buffer must hold height rows of width * 3 bytes without padding. Give each run a new
// Analysis, because code and failedStep are written only on failure.
bool AnalysePicture(const std::uint8_t* rgb, int width, int height, const AcParams& params, Analysis* out,
                    void (*tune)(AcEngineSettings*, void*), void* tuneData) {
  AcGetModeInfo(params, &out->mode);
  AcWorkConfig cfg{};
  cfg.bitsPerChannel = 8;
  // The picture is analysed as one part that covers all of it.
  cfg.fullWidth = cfg.partWidth = width;
  cfg.fullHeight = cfg.partHeight = height;
  cfg.rowBytes = width * 3;
  std::int32_t rc = AcDefaultEngineSettings(&cfg, &out->mode, &out->settings);
  if (rc != 0) return Failed(out, "settings", rc);
  // The hook runs after the defaults are in place and before the sample is prepared, so its
  // changes reach all later steps that read the settings.
  if (tune != nullptr) tune(&out->settings, tuneData);
  const AcAnalysisContext ctx{width, height, 0, 8, width * 3, nullptr, nullptr};
  AcSceneSample* sample = nullptr;
  rc = AcPrepareSceneSample(&ctx, &out->settings, &sample);
  if (rc != 0) return Failed(out, "scene sample", rc);
  // An error only leaves the loop. From here to AcFreeSceneSample there is no early return, and rc
  // carries the failure past the release of the sample.
  for (int y = 0; y < height; ++y) {
    rc = AcSampleRow(sample->layout, rgb + static_cast<std::size_t>(y) * width * 3, sample->pixels, 0, y, width);
    if (rc != 0) break;
  }
  if (rc == 0) rc = AcRunStatsProgram(sample, &out->stats);
  // A failing face step leaves the picture without faces; the analysis goes on.
  std::memset(&out->eyes, 0xFF, sizeof out->eyes);
  if (rc == 0 && AcRunFaceStep(sample, &ctx, &out->settings, &out->stats, &out->eyes) != 0) out->stats.faceCount = 0;
  out->sample.width = sample->width;
  out->sample.height = sample->height;
  // The pixels are copied because they are released with the sample just below. This happens even
  // when rc is set, so a failed run still shows what was sampled.
  out->sample.rgb.assign(sample->pixels, sample->pixels + static_cast<std::size_t>(sample->width) * sample->height * 3);
  AcFreeSceneSample(sample);
  // The step name "statistics" also covers an error from AcSampleRow, since both share rc.
  if (rc != 0) return Failed(out, "statistics", rc);
  out->stats.valid = 1;
  const AcAmountImage image{width, height};
  AcAmountContext* amount = AcCreateAmountContext(&ctx, image, &out->stats, &out->settings, &out->mode, 0, 0.0,
                                                  out->mode.modeClass == 2 && AcTuningLong(out->settings, 1152) != 1);
  if (amount == nullptr) return Failed(out, "amount context", -1);
  // The working copy is taken before AcComputeAmounts runs, so it shows the statistics that step
  // starts from.
  out->working = amount->stats;
  std::int32_t classes[4] = {};
  const AcClassifierArgs args{nullptr, &amount->stats};
  AcClassifyScene(&args, classes);
  // Class 2 wins when both flags are set, and entries 0 and 1 do not affect the result.
  out->sceneClass = classes[2] ? 2 : classes[3] ? 3 : 0;
  // Checksum hashes the raw bytes of this structure, so it is cleared as a whole, any padding
  // included, before the amounts are filled in.
  std::memset(&out->amounts, 0, sizeof out->amounts);
  rc = AcComputeAmounts(amount, &out->amounts);
  // The context is released before rc is looked at, so success and failure share one release.
  AcFreeAmountContext(amount);
  if (rc != 0) return Failed(out, "amounts", rc);
  return true;
}

// The hash depends on the order of the mix calls and on the memory layout of the structures.
// Adding or moving a field in one of them changes the value even when the analysis is the same.
// The unsigned multiplication wraps at 32 bits, as this hash needs.
std::uint32_t Checksum(const Analysis& a) {
  std::uint32_t h = 2166136261u;
  auto mix = [&](const void* p, std::size_t n) {
    const auto* b = static_cast<const std::uint8_t*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 16777619u;
  };
  mix(&a.stats, sizeof a.stats);
  mix(&a.working, sizeof a.working);
  mix(&a.amounts, sizeof a.amounts);
  mix(a.sample.rgb.data(), a.sample.rgb.size());
  return h;
}

std::string Report(const Analysis& a) {
  std::string s;
  char line[512];
  // Formats one piece into the shared buffer and appends it. A piece longer than 511 characters is
  // cut, so long rows such as the cell values are added one number at a time.
  auto add = [&](const char* fmt, auto... v) {
    std::snprintf(line, sizeof line, fmt, v...);
    s += line;
  };
  const AcSceneStats& t = a.stats;
  add("sample            %d x %d\n", a.sample.width, a.sample.height);
  add("pixels counted    %u\n", t.pixelCount);
  add("low point  L*a*b* %u %u %u    high point %u %u %u\n", t.lowPoint.c[0], t.lowPoint.c[1], t.lowPoint.c[2],
      t.highPoint.c[0], t.highPoint.c[1], t.highPoint.c[2]);
  add("grey spread       %u    grey levels %u    grey max %u\n", t.greySpread, t.greyLevels, t.greyMax);
  add("levels R G B      %u %u %u    saturation levels %u\n", t.redLevels, t.greenLevels, t.blueLevels,
      t.saturationLevels);
  add("hue               %d..%d degrees, %d levels\n", t.hueMin, t.hueMax, t.hueLevels);
  add("shares %%          neutral %u  region2 %u  region3 %u  region4 %u  region5 %u  rgb box %u  outside grey %u"
      "  neutral B %u  saturation %u  hue bands %u %u\n",
      t.neutralShare, t.regionShare2, t.regionShare3, t.regionShare4, t.regionShare5, t.rgbBoxShare,
      t.outsideGreyShare, t.neutralShareB, t.saturationShare, t.hueBandShareA, t.hueBandShareB);
  s += "cell mean L*     ";
  for (int c = 0; c < 25; ++c) add(" %3u", t.cellMean[c].c[0]);
  s += "\ncell hue         ";
  for (int c = 0; c < 25; ++c) add(" %3u", t.cellHue[c]);
  s += "\n";
  add("scene class       %d (%s)\n", a.sceneClass,
      a.sceneClass == 2 ? "saturated green or blue" : a.sceneClass == 3 ? "dark" : "ordinary");
  add("faces             %d\n", t.faceCount);
  // The count is printed as it is, but at most ten faces are listed.
  for (int i = 0; i < t.faceCount && i < 10; ++i) {
    const AcFaceEntry& f = t.faces[i];
    add("  face %d          corners (%d,%d) (%d,%d) (%d,%d) (%d,%d) score %d tilt %d.%d skin L*a*b* %d %d %d\n", i,
        f.corners[0], f.corners[1], f.corners[2], f.corners[3], f.corners[4], f.corners[5], f.corners[6],
        f.corners[7], f.score, f.tilt / 10, (f.tilt < 0 ? -f.tilt : f.tilt) % 10, f.colour[0], f.colour[1],
        f.colour[2]);
    for (int e = 0; e < 2; ++e) {
      // Each face has sixteen numbers, eight per eye, so the left eye starts at 0 and the right
      // eye at 8. A first number of -1 means that the eye was not found.
      const std::int32_t* c = &a.eyes.eyes[i][8 * e];
      if (c[0] == -1) continue;
      add("    %s eye       sample corners (%d,%d) (%d,%d) (%d,%d) (%d,%d)\n", e == 0 ? "left " : "right", c[0], c[1],
          c[2], c[3], c[4], c[5], c[6], c[7]);
    }
  }
  const AcCorrectionAmounts& m = a.amounts;
  add("decision          faces %d  ordinary %d  face %d  class2 %d  class3 %d\n", m.decision.faceCount,
      m.decision.ordinaryWeight, m.decision.faceWeight, m.decision.class2Weight, m.decision.class3Weight);
  add("amounts           shadow %d  highlight %d  contrast %d  brightness %d  gamma %d  sharpness %d\n", m.shadow,
      m.highlight, m.contrast, m.brightness, m.gamma, m.sharpness);
  add("                  highlight cast %d %d %d  balance %d %d %d  second balance %d %d %d\n", m.highlightCast[0],
      m.highlightCast[1], m.highlightCast[2], m.balance[1], m.balance[2], m.balance[3], m.balance2[1], m.balance2[2],
      m.balance2[3]);
  add("                  saturation %d %d %d %d  region cast %d %d %d  tint %d %d %d\n", m.saturation[0],
      m.saturation[1], m.saturation[2], m.saturation[3], m.regionCast[1], m.regionCast[2], m.regionCast[3], m.tint[1],
      m.tint[2], m.tint[3]);
  add("                  region 2 %d %d %d  region 3 %d %d %d  region 4 %d %d %d  memory colours %d\n", m.region2[1],
      m.region2[2], m.region2[3], m.region3[1], m.region3[2], m.region3[3], m.region4[1], m.region4[2], m.region4[3],
      m.memoryCount);
  // The report can also be made from a failed analysis. The failure comes last, after whatever
  // values had been filled in.
  if (!a.failedStep.empty()) add("failed            %s (%d)\n", a.failedStep.c_str(), a.code);
  return s;
}

void DrawFindings(Analysis* a) {
  Picture* p = &a->sample;
  auto line = [&](const std::int32_t* from, const std::int32_t* to, std::uint8_t r, std::uint8_t g) {
    const int x0 = from[0], y0 = from[1], x1 = to[0], y1 = to[1];
    // The longer of the two extents gives the number of steps, so the line has no gaps. From (0,
    // 0) to (10, 4) n is 10, and step 5 lands on (5, 2). Equal end points give n = 0 and a single
    // pixel, which is why the divisions are guarded.
    const int n = std::max(std::abs(x1 - x0), std::abs(y1 - y0));
    for (int i = 0; i <= n; ++i) {
      const int x = x0 + (n ? (x1 - x0) * i / n : 0), y = y0 + (n ? (y1 - y0) * i / n : 0);
      // Clipping is done per pixel, so a box that reaches past the edge still shows its inner
      // part.
      if (x < 0 || y < 0 || x >= p->width || y >= p->height) continue;
      std::uint8_t* q = &p->rgb[(static_cast<std::size_t>(y) * p->width + x) * 3];
      q[0] = r;
      q[1] = g;
      q[2] = 0;
    }
  };
  // Corners 0..3 as (x, y): a face's are top-left, top-right, bottom-left, bottom-right; an
  // eye's top-left, bottom-left, top-right, bottom-right.
  auto box = [&](const std::int32_t* c, int a0, int a1, int a2, int a3, std::uint8_t r, std::uint8_t g) {
    line(c + 2 * a0, c + 2 * a1, r, g);
    line(c + 2 * a1, c + 2 * a2, r, g);
    line(c + 2 * a2, c + 2 * a3, r, g);
    line(c + 2 * a3, c + 2 * a0, r, g);
  };
  for (int i = 0; i < a->stats.faceCount && i < 10; ++i) {
    // The drawing needs sampleCorners, as the target is the sample; Report prints the other set,
    // corners. Eyes come after their face, so red covers green where they meet.
    box(a->stats.faces[i].sampleCorners, 0, 1, 3, 2, 0, 255);
    for (int e = 0; e < 2; ++e) {
      const std::int32_t* c = &a->eyes.eyes[i][8 * e];
      if (c[0] != -1) box(c, 0, 2, 3, 1, 255, 0);
    }
  }
}

}  // namespace kvcorrect

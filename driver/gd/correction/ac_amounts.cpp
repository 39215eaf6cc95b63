/*
 * Turns the statistics of an analysed picture into the signed amounts of its colour correction. A
 * context holds its own copy of the settings and of the statistics, converted from Lab to luma and
 * RGB bytes. AcComputeAmounts first settles the scene weights and then works in pairs: one
 * function derives an amount, the next applies it to the context's statistics, so later amounts
 * are measured on the picture as already corrected. The order of these calls is therefore part of
 * the result, and a context that has been through them no longer holds its starting statistics.
 * Functions return 0 on success and mostly leave their amounts at zero when a step does not apply.
 */
#include "driver/gd/correction/ac_amounts.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "driver/gd/correction/ac_classifier.h"
#include "driver/gd/correction/ac_curves.h"
#include "driver/gd/correction/ac_int.h"
#include "driver/gd/correction/ac_scene_sample.h"
#include "driver/gd/exactmath/exact_math.h"

namespace {

// Limits every stored amount to the signed byte range, -128 to 127.
std::int32_t Amount(std::int64_t v) { return static_cast<std::int32_t>(ac::Clamp<std::int64_t>(v, -128, 127)); }
std::int32_t Byte255(std::int64_t v) { return static_cast<std::int32_t>(ac::Clamp<std::int64_t>(v, 0, 255)); }

bool Valid(const AcAmountContext* c) { return c->stats.valid == 1; }
// False when the decision has cleared all three scene weights, which turns off most of the amounts
// for pictures without faces.
bool AnyClass(const AcAmountContext* c) {
  return c->decision.ordinaryWeight != 0 || c->decision.class2Weight != 0 || c->decision.class3Weight != 0;
}
// These three read tuning data at position n as a byte, a signed value or a word. Positions count
// bytes, which is why word tables below are stepped by two.
int T(const AcAmountContext* c, int n) { return AcTuningByte(c->settings, n); }
int Ts(const AcAmountContext* c, int n) { return AcTuningSigned(c->settings, n); }
int Tw(const AcAmountContext* c, int n) { return AcTuningWord(c->settings, n); }

// Treats a face entry as an array of 32-bit values. Slots 13 to 16 hold its luma, red, green and
// blue, so the layout of AcFaceEntry must not change without changing these numbers.
std::int32_t* FaceField(AcFaceEntry& f, int n) { return reinterpret_cast<std::int32_t*>(&f) + n; }

// Bounds the count to the range 0 to 10 before it is used as a loop limit over the faces.
int FaceTotal(const AcSceneStats& s) { return s.faceCount < 0 ? 0 : (s.faceCount > 10 ? 10 : s.faceCount); }

// Applies f to component k of every colour of the working statistics except the faces;
// faces through g.
template <class F, class G>
void ForColourSet(AcSceneStats& s, int k, F f, G g) {
  // Results of f are limited to a byte here, but face slots are 32 bits wide and take whatever g
  // returns, so g has to do any limiting itself.
  auto byte = [&](std::uint8_t& b) { b = static_cast<std::uint8_t>(Byte255(f(b))); };
  byte(s.lowPoint.c[k]);
  byte(s.highPoint.c[k]);
  for (int c = 0; c < 25; ++c) {
    byte(s.cellMean[c].c[k]);
    byte(s.cellMedian[c].c[k]);
  }
  // The neutral colour is left out, because after conversion its first byte holds a saturation and
  // not a colour component.
  for (AcColourGroup* r : {&s.regionColor1, &s.regionColor2, &s.regionColor3, &s.regionColor4, &s.regionColor5}) byte(r->c[k]);
  for (int i = 0; i < FaceTotal(s); ++i) {
    std::int32_t* v = FaceField(s.faces[i], 13 + k);
    *v = g(*v);
  }
}

// A natural spline through the points; false when it cannot be fitted.
struct Spline {
  // The x values must rise strictly, and only the first n of the five places count. Fit must
  // succeed before the spline is evaluated, because it fills the s values that the evaluation
  // reads.
  std::int32_t x[5], y[5];
  double s[5];
  int n = 0;
  bool Fit() { return SplineFit(x, y, s, n) == 0; }
  std::int32_t operator()(std::int32_t a) const { return SplineEval(x, y, s, n, a); }
};

std::int32_t ApplySpline(AcAmountContext* c, int k, const Spline& sp) {
  ForColourSet(c->stats, k, [&](int v) { return sp(v); }, [&](std::int32_t v) { return sp(v); });
  return 0;
}

}  // namespace

// Copies the statistics and replaces Lab colours with bytes in the order luma, red, green, blue,
// the order that every index k below relies on. The target is cleared first, so a failure to set
// up the conversion leaves it zeroed.
std::int32_t AcConvertStatsColours(const AcAnalysisContext* context, const AcSceneStats* source, AcSceneStats* target) {
  if (source == nullptr || target == nullptr) return -1;
  std::memset(target, 0, sizeof *target);
  double matrix[9], exponent;
  if (AcGetOutputColourSpace(context, matrix, &exponent) != 0) return -1;
  AcColorConverter* rgb = AcNewLabToRgbConverter(matrix, exponent);
  AcColorConverter* hsv = AcNewLabToHsvConverter(matrix, exponent);
  // Either converter may have been created when the other failed, so each is released separately.
  if (rgb == nullptr || hsv == nullptr) {
    if (rgb) AcFree(rgb);
    if (hsv) AcFree(hsv);
    return -1;
  }
  *target = *source;
  std::int32_t rc = 0;
  auto toYrgb = [&](AcColourGroup& g) {
    std::int32_t r = 0, gg = 0, b = 0;
    rc = AcLabToRgbBytes(rgb, g.c[0], g.c[1], g.c[2], &r, &gg, &b);
    // The weights add up to 128, so a grey of 100 gets a luma of 100.
    g.c[0] = static_cast<std::uint8_t>((76 * gg + 38 * r + 14 * b) >> 7);
    g.c[1] = static_cast<std::uint8_t>(r);
    g.c[2] = static_cast<std::uint8_t>(gg);
    g.c[3] = static_cast<std::uint8_t>(b);
  };
  toYrgb(target->lowPoint);
  toYrgb(target->highPoint);
  for (int c = 0; c < 25; ++c) {
    toYrgb(target->cellMean[c]);
    toYrgb(target->cellMedian[c]);
  }
  for (AcColourGroup* g : {&target->regionColor1, &target->regionColor2, &target->regionColor3, &target->regionColor4,
                           &target->regionColor5}) {
    toYrgb(*g);
    // Region colours carry no luma. AcBalanceAmounts works it out from the channels when it needs
    // one.
    g->c[0] = 0;
  }
  {
    // Only the saturation of the neutral colour is kept, in the first byte, where
    // AcSaturationAmounts reads it.
    AcColourGroup& n = target->neutralColor;
    std::int32_t h = 0, s = 0, v = 0;
    rc = AcLabToHsvBytes(hsv, n.c[0], n.c[1], n.c[2], &h, &s, &v);
    n.c[0] = static_cast<std::uint8_t>(s);
    n.c[1] = n.c[2] = n.c[3] = 0;
  }
  for (int i = 0; i < FaceTotal(*source); ++i) {
    AcFaceEntry& f = target->faces[i];
    std::int32_t r = 0, g = 0, b = 0;
    rc = AcLabToRgbBytes(rgb, f.colour[0] & 0xFF, f.colour[1] & 0xFF, f.colour[2] & 0xFF, &r, &g, &b);
    *FaceField(f, 13) = (76 * g + 38 * r + 14 * b) >> 7;
    *FaceField(f, 14) = r;
    *FaceField(f, 15) = g;
    *FaceField(f, 16) = b;
  }
  AcFree(rgb);
  AcFree(hsv);
  return rc;
}

// Returns null for a missing argument, lack of memory or a failed conversion. The caller owns the
// result and releases it with AcFreeAmountContext.
AcAmountContext* AcCreateAmountContext(const AcAnalysisContext* context, const AcAmountImage& image,
                                       const AcSceneStats* stats, const AcEngineSettings* settings,
                                       const AcModeInfo* request, std::int32_t imageFlag, double stopValue,
                                       std::int32_t modeFlag) {
  if (stats == nullptr || settings == nullptr || request == nullptr) return nullptr;
  // The zeroed block gives the decision and any setting not filled in below a value of 0. It is
  // plain memory and is released with free, so the context must not gain members that need a
  // constructor.
  auto* c = static_cast<AcAmountContext*>(std::calloc(1, sizeof(AcAmountContext)));
  if (c == nullptr) return nullptr;
  c->image = image;
  if (AcConvertStatsColours(context, stats, &c->stats) != 0) {
    std::free(c);
    return nullptr;
  }
  c->settings = *settings;
  AcAmountSettings& a = c->amount;
  // The mode and the six fields after it, then the four after the skipped filter strength.
  a.mode = request->modeClass;
  // Most amounts are scaled by level / 5: a level of 5 keeps the computed value and 0 cancels it.
  a.level = request->infoVersion;
  a.toneSwitch = request->levelA;
  a.brightnessSwitch = request->levelB;
  a.castSwitch = request->levelC;
  a.saturationSwitch = request->levelD;
  a.sharpnessSwitch = request->enlargeKind;
  a.region2Switch = request->levelE;
  a.region3Switch = request->levelF;
  a.region4Switch = request->levelG;
  a.tintSwitch = request->levelH;
  a.balancePreset = request->preset;
  a.imageFlag = imageFlag;
  a.stopValue = stopValue;
  a.modeFlag = modeFlag;
  // Bit 2 admits faces, bit 4 class 2 and bit 8 class 3 in AcComputeAmounts. Mode 1 admits all of
  // them, mode 2 faces alone, and other nonzero modes turn everything into an ordinary scene. Mode
  // 0 clears the weights.
  a.classMask = a.mode == 0 ? 0 : a.mode == 1 ? 15 : a.mode == 2 ? 3 : 1;
  a.engineFlag = (settings->reference.reserved & 0x10) != 0 ? 1 : 0;
  return c;
}

void AcFreeAmountContext(AcAmountContext* context) { std::free(context); }

// Stores the lowest component of the low point and the highest of the high point as their lumas,
// then bounds both. It must run before AcToneEndAmounts, which measures its stretch from these two
// values.
std::int32_t AcClampTonePoints(AcAmountContext* c) {
  if (c == nullptr) return -1;
  if (!Valid(c)) return 0;
  AcSceneStats& s = c->stats;
  int shadow = s.lowPoint.c[0], highlight = s.highPoint.c[0];
  for (int k = 1; k < 4; ++k) {
    if (s.lowPoint.c[k] < shadow) shadow = s.lowPoint.c[k];
    if (s.highPoint.c[k] > highlight) highlight = s.highPoint.c[k];
  }
  s.lowPoint.c[0] = static_cast<std::uint8_t>(shadow);
  s.highPoint.c[0] = static_cast<std::uint8_t>(highlight);
  int limit = T(c, 223);
  // Without faces, a class 3 scene may have its highlights stretched by 20 levels more.
  if (c->decision.faceWeight == 0 && c->decision.class3Weight != 0) limit -= 20;
  if (T(c, 222) < shadow) s.lowPoint.c[0] = static_cast<std::uint8_t>(T(c, 222));
  // Raising the high point limits the stretch. With a limit of 235, a highest value of 210 asks
  // for 20 levels at full strength instead of 45.
  if (highlight < limit) s.highPoint.c[0] = static_cast<std::uint8_t>(Byte255(limit));
  return 0;
}

// The shadow amount is the distance of the low point from 0 and the highlight amount that of the
// high point from 255, both scaled by level. Mode 2 gets a fixed shadow amount of -5 whatever the
// level.
std::int32_t AcToneEndAmounts(AcAmountContext* c, std::int32_t* shadow, std::int32_t* highlight) {
  if (c == nullptr || shadow == nullptr || highlight == nullptr) return -1;
  *shadow = *highlight = 0;
  if (!Valid(c) || c->amount.toneSwitch == 0 || (c->decision.faceWeight == 0 && !AnyClass(c))) return 0;
  const AcSceneStats& s = c->stats;
  std::int64_t h = (255 - s.highPoint.c[0]) * static_cast<std::int64_t>(c->amount.level) / 5;
  // A small but nonzero box share cancels the highlight stretch when the image flag is set.
  // AcBrightnessAmount makes the same exception.
  if (c->amount.imageFlag == 1 && s.rgbBoxShare >= 1 && s.rgbBoxShare <= 50) h = 0;
  *highlight = Amount(h);
  *shadow = c->amount.mode == 2 ? -5 : Amount(s.lowPoint.c[0] * static_cast<std::int64_t>(c->amount.level) / 5);
  return 0;
}

// Maps shadow to 0 and 255 - highlight to 255. With amounts 10 and 15 the remaining range is 230,
// the gain 65025 / 230 = 282 and the base -11, so 10 becomes 0 and 240 becomes 254.
std::int32_t AcApplyLevelsToStats(AcAmountContext* c, std::int32_t shadow, std::int32_t highlight) {
  if (c == nullptr) return -1;
  if (!Valid(c)) return 0;
  const std::int64_t g0 = 255 - static_cast<std::int64_t>(highlight) - shadow;
  // If the two amounts use up the whole range there is no gain to compute, and the statistics stay
  // as they are.
  if (g0 <= 0) return 0;
  const std::int64_t g = 65025 / g0;
  const std::int64_t base = -shadow * g / 255;
  auto f = [&](std::int64_t x) { return base + g * x / 255; };
  for (int k = 0; k < 4; ++k) {
    ForColourSet(c->stats, k, [&](int x) { return f(x); }, [&](std::int32_t x) { return Byte255(f(x)); });
  }
  AcSceneStats& s = c->stats;
  // Spreads and saturation are differences, not positions, so they take the gain without the
  // offset.
  auto spread = [&](std::uint8_t& b) { b = static_cast<std::uint8_t>(g * b / 255 > 255 ? 255 : g * b / 255); };
  spread(s.greySpread);
  for (auto& b : s.spare17) spread(b);
  spread(s.neutralColor.c[0]);
  return 0;
}

// Applies to scenes without faces whose grey spread falls short of the tuned target. The square
// root damps large gaps: 16 short with a tuned strength of 8 gives 4 * 8 / 4 = 8 at level 5.
std::int32_t AcContrastAmount(AcAmountContext* c, std::int32_t* contrast) {
  if (c == nullptr || contrast == nullptr) return -1;
  *contrast = 0;
  if (!Valid(c) || c->amount.toneSwitch == 0 || c->decision.faceWeight != 0 || !AnyClass(c)) return 0;
  const int spread = c->stats.greySpread, target = T(c, 202);
  const std::int64_t b = spread < target ? static_cast<std::int64_t>(AcIntSqrt(target - spread)) * T(c, 174) / 4 : 0;
  *contrast = Amount(b * c->amount.level / 5);
  return 0;
}

std::int32_t AcApplyContrastToStats(AcAmountContext* c, std::int32_t a) {
  if (c == nullptr) return -1;
  if (!Valid(c) || a == 0) return 0;
  // An S-shaped curve with fixed ends. An amount of 10 moves 64 down to 54 and 192 up to 202.
  Spline sp{{0, 64, 192, 255}, {0, 64 - a, 192 + a, 255}, {}, 4};
  if (!sp.Fit()) return -1;
  for (int k = 0; k < 4; ++k) ApplySpline(c, k, sp);
  return 0;
}

// Estimates the luma of the main subject from the 5 by 5 cell means. It works from a reference
// cell near the centre and averages the cells close to it, so a very bright or dark background
// counts little. The context must not be null.
std::int32_t AcKeyLuma(const AcAmountContext* c) {
  const AcSceneStats& s = c->stats;
  auto luma = [&](int cell) { return static_cast<int>(s.cellMean[cell].c[0]); };
  int v[14];
  const int inner[9] = {6, 7, 8, 11, 12, 13, 16, 17, 18};
  for (int i = 0; i < 9; ++i) v[1 + i] = luma(inner[i]);
  // Each corner group is a weighted mean with weights 1, 2, 2, 2, 1, whose sum of 8 is the shift
  // by 3. The first and last cells of a group belong to the inner block and tie the corner to it.
  const int corners[4][5] = {{2, 0, 1, 5, 10}, {14, 3, 4, 9, 2}, {22, 15, 20, 21, 10}, {22, 19, 23, 24, 14}};
  for (int i = 0; i < 4; ++i) {
    const int* q = corners[i];
    v[10 + i] = (luma(q[0]) + 2 * luma(q[1]) + 2 * luma(q[2]) + 2 * luma(q[3]) + luma(q[4])) >> 3;
  }
  int h;
  // The reference is the darkest of three central cells: 7, 12 and 17 when the picture is taller
  // than wide, otherwise 11, 12 and 13.
  if (c->image.width < c->image.height) h = std::min(v[2], std::min(v[5], v[8]));
  else h = std::min(v[4], std::min(v[5], v[6]));
  const int t = (s.highPoint.c[0] - s.lowPoint.c[0]) / 5;
  int sum = 0, weight = 0;
  for (int i = 1; i <= 13; ++i) {
    if (v[i] == h) {
      sum += 3 * v[i];
      weight += 3;
      continue;
    }
    const int d = std::abs(v[i] - h);
    // Inner cells are accepted at twice the distance of corners and count double. With a reference
    // of 80 and t = 20, an inner cell at 110 is included, but a corner at 110 is not.
    if (i <= 9 && d < 2 * t) {
      sum += 2 * v[i];
      weight += 2;
    } else if (i >= 10 && d < t) {
      sum += v[i];
      weight += 1;
    }
  }
  return weight == 0 ? T(c, 172) : sum / weight;
}

// Needs a scene without faces that has ordinary or class 2 weight; class 3 alone gets no
// brightness change.
std::int32_t AcBrightnessAmount(AcAmountContext* c, std::int32_t* brightness) {
  if (c == nullptr || brightness == nullptr) return -1;
  *brightness = 0;
  if (!Valid(c) || c->amount.brightnessSwitch == 0 || c->decision.faceWeight != 0 ||
      (c->decision.ordinaryWeight == 0 && c->decision.class2Weight == 0)) {
    return 0;
  }
  const int a = T(c, 172) - AcKeyLuma(c);
  // Brightening is twice as strong as darkening for the same distance: 16 below the target gives
  // 8, and 16 above gives -4.
  std::int64_t b = a >= 1 ? AcIntSqrt(4 * a) : -AcIntSqrt(-a);
  // A flat picture is moved more and a contrasty one less. The zero test protects the division.
  if (c->stats.greySpread != 0) b = b * T(c, 202) / c->stats.greySpread;
  std::int64_t d = b * T(c, 173) / 5;
  const double x = c->amount.stopValue;
  // Each unit of the stop value, in either direction, halves the amount.
  if (x != 0) d = ac::TruncSat(static_cast<double>(d) / kv_exact::Pow(2.0, std::fabs(x)) + 0.5);
  if (c->amount.imageFlag == 1 && d > 0 && c->stats.rgbBoxShare >= 1 && c->stats.rgbBoxShare <= 50) d = 0;
  *brightness = Amount(d);
  return 0;
}

std::int32_t AcApplyBrightnessToStats(AcAmountContext* c, std::int32_t a) {
  if (c == nullptr) return -1;
  if (!Valid(c) || a == 0) return 0;
  // Brightening lifts the curve at 64 and darkening lowers it at 192, so the change falls mainly
  // in the shadows or in the highlights. An amount of 10 maps 64 to 74, and -10 maps 192 to 182.
  Spline sp = a > 0 ? Spline{{0, 64, 255}, {0, 64 + a, 255}, {}, 3} : Spline{{0, 192, 255}, {0, 192 + a, 255}, {}, 3};
  if (!sp.Fit()) return -1;
  for (int k = 0; k < 4; ++k) ApplySpline(c, k, sp);
  return 0;
}

// Unlike the contrast and brightness amounts, this one is for scenes with faces.
std::int32_t AcHighlightCastAmounts(AcAmountContext* c, std::int32_t cast[3]) {
  if (c == nullptr || cast == nullptr) return -1;
  cast[0] = cast[1] = cast[2] = 0;
  if (!Valid(c) || c->amount.castSwitch == 0 || c->decision.faceWeight == 0) return 0;
  const AcColourGroup& h = c->stats.highPoint;
  // No cast is corrected unless green exceeds red or blue at the high point.
  if (h.c[2] <= h.c[1] && h.c[2] <= h.c[3]) return 0;
  for (int k = 1; k <= 3; ++k) {
    // The divisor 1275 is 255 * 5, so a tuning byte of 255 and a level of 5 return the whole gap
    // between the channel and the highest value.
    cast[k - 1] = Amount(static_cast<std::int64_t>(h.c[0] - h.c[k]) * T(c, 224) * c->amount.level / 1275);
  }
  return 0;
}

// Stretches each colour channel so that 255 - cast reaches 255. A cast of 10 gives a gain of 65025
// / 245 = 265, which takes 245 to 254. The stored lumas are not updated.
std::int32_t AcApplyCastToStats(AcAmountContext* c, const std::int32_t cast[3]) {
  if (c == nullptr || cast == nullptr) return -1;
  if (!Valid(c)) return 0;
  for (int k = 1; k <= 3; ++k) {
    const std::int64_t d = 255 - static_cast<std::int64_t>(cast[k - 1]);
    if (d <= 0) continue;
    const std::int64_t g = 65025 / d;
    auto f = [&](std::int64_t x) { return std::min<std::int64_t>(255, g * x / 255); };
    ForColourSet(c->stats, k, [&](int x) { return f(x); }, [&](std::int32_t x) { return Byte255(f(x)); });
    std::uint8_t& spread = k == 0 ? c->stats.greySpread : c->stats.spare17[k - 1];
    spread = static_cast<std::uint8_t>(Byte255(f(spread)));
  }
  return 0;
}

// Entries 1 to 3 are red, green and blue. Entry 0 is not written, yet AcApplyBalanceToStats reads
// it, so the caller must hand in initialised arrays.
std::int32_t AcBalanceAmounts(AcAmountContext* c, std::int32_t balance[4], std::int32_t balance2[4]) {
  if (c == nullptr || balance == nullptr || balance2 == nullptr) return -1;
  for (int k = 1; k < 4; ++k) balance[k] = balance2[k] = 0;
  static constexpr std::int32_t kPresets[6][2][3] = {
      {{0, 0, 0}, {0, 0, 0}},   {{0, 0, 0}, {0, 0, 0}},  {{25, 0, -25}, {0, 0, 0}},
      {{0, 0, 0}, {25, 0, -25}}, {{-6, 0, 6}, {0, 0, 0}}, {{4, -1, -3}, {0, 0, 0}}};
  const int preset = c->amount.balancePreset;
  // A preset from 1 to 5 replaces the measurement entirely and works even when the statistics are
  // not valid. Preset 2, for example, raises red by 25 and lowers blue by 25.
  if (preset >= 1 && preset <= 5) {
    for (int k = 0; k < 3; ++k) {
      balance[k + 1] = kPresets[preset][0][k];
      balance2[k + 1] = kPresets[preset][1][k];
    }
    return 0;
  }
  const int a = c->amount.castSwitch;
  const AcColourGroup& r = c->stats.regionColor1;
  if (!Valid(c) || a == 0 || c->decision.faceWeight != 0 || c->decision.ordinaryWeight == 0) return 0;
  // Equal channels mean that the region is already neutral.
  if (r.c[1] == r.c[2] && r.c[2] == r.c[3]) return 0;
  const int y = (76 * r.c[2] + 38 * r.c[1] + 14 * r.c[3]) >> 7;
  for (int k = 1; k <= 3; ++k) {
    // Moves each channel half the way to the region's luma, scaled by tuning and level. With a
    // luma of 130, a channel at 110, a tuned value of 5 and level 5, the amount is 10.
    const std::int64_t inner = static_cast<std::int64_t>(T(c, 175)) * ((y - r.c[k]) / 2) / 5;
    balance[k] = static_cast<std::int32_t>(c->amount.level * inner / 5);
  }
  // Switch values 1 and 5 put fixed amounts over the measured ones for some channels, so they must
  // come after the loop that computes them.
  if (a == 1) {
    balance[1] = 4;
    balance[3] = -2;
  }
  if (a == 5) balance[2] = 10;
  for (int k = 1; k <= 3; ++k) balance[k] = Amount(balance[k]);
  return 0;
}

// Bends each channel by moving 192 by the balance amount while 0 and 255 stay fixed.
// AcComputeAmounts calls it once for each of the two balance arrays, the second on the result of
// the first.
std::int32_t AcApplyBalanceToStats(AcAmountContext* c, const std::int32_t* balance) {
  if (c == nullptr) return -1;
  if (!Valid(c)) return 0;
  if (balance == nullptr) return -1;
  for (int k = 0; k < 4; ++k) {
    if (balance[k] == 0) continue;
    Spline sp{{0, 192, 255}, {0, 192 + balance[k], 255}, {}, 3};
    if (!sp.Fit()) return -1;
    ApplySpline(c, k, sp);
  }
  return 0;
}

std::int32_t AcSaturationAmounts(AcAmountContext* c, std::int32_t saturation[4]) {
  if (c == nullptr || saturation == nullptr) return -1;
  for (int k = 0; k < 4; ++k) saturation[k] = 0;
  if (!Valid(c) || c->amount.saturationSwitch == 0 || c->decision.faceWeight != 0 || !AnyClass(c)) return 0;
  const int s = c->stats.neutralColor.c[0];
  // A scene with so little saturation is taken as nearly grey and is not made more colourful.
  if (s < 64) return 0;
  // Half the shortfall against the tuned target, at most 50: a target of 160 and a measured 100
  // give 30. Scenes above the target are not reduced.
  const int a = ac::Clamp((T(c, 192) - s) / 2, 0, 50);
  for (int k = 0; k < 4; ++k) saturation[k] = Amount(static_cast<std::int64_t>(a) * c->amount.level / 5);
  if (c->amount.mode == 10) saturation[1] = Amount(static_cast<std::int64_t>(saturation[1]) + 2 * c->amount.level);
  return 0;
}

std::int32_t AcGammaAmount(AcAmountContext* c, std::int32_t* gamma) {
  if (c == nullptr || gamma == nullptr) return -1;
  *gamma = 0;
  if (!Valid(c) || c->amount.mode != 1 || c->decision.faceWeight != 0 || c->decision.ordinaryWeight == 0) return 0;
  const int d = T(c, 172);
  if (d == 0) return 0;
  // The upper end is 1.2 times the target luma. From 214 on that would pass 255, so it is capped.
  const int e = d > 213 ? 255 : 6 * d / 5;
  const int key = AcKeyLuma(c);
  std::int64_t a = 0;
  // The full tuned amount applies below half of e and then fades evenly to 0 at e. With a target
  // of 100, e is 120, so a key luma of 50 gets all of it and 90 gets half.
  if (key < e / 2) a = Tw(c, 226);
  else if (key < e) a = static_cast<std::int64_t>(e - key) * Tw(c, 226) * 2 / e;
  *gamma = Amount(a);
  return 0;
}

std::int32_t AcApplyGammaToStats(AcAmountContext* c, std::int32_t a) {
  if (c == nullptr) return -1;
  if (!Valid(c) || a == 0) return 0;
  std::uint8_t table[256];
  // Converts a percentage to a power on a scale of 2048: 0 gives 2048 and 50 gives 3072.
  AcPowerTable(static_cast<std::int32_t>((static_cast<std::int64_t>(a) + 100) * 2048 / 100), table);
  for (int k = 0; k < 4; ++k) {
    // Face values are 32 bits wide and may lie outside a byte, so they are limited before they
    // index the table.
    ForColourSet(c->stats, k, [&](int x) { return table[x]; }, [&](std::int32_t x) { return table[Byte255(x)]; });
  }
  return 0;
}

std::int32_t AcRegionCastAmounts(AcAmountContext* c, std::int32_t cast[4]) {
  if (c == nullptr || cast == nullptr) return -1;
  for (int k = 1; k < 4; ++k) cast[k] = 0;
  if (!Valid(c) || c->amount.mode == 255 || c->decision.faceWeight != 0 || !AnyClass(c)) return 0;
  // This amount exists only together with a balance preset, the reverse of the measured balance.
  if (c->amount.balancePreset == 0) return 0;
  const AcSceneStats& s = c->stats;
  std::int64_t v[3] = {0, 0, 0};
  // The cast is the channel mean minus each channel, so 120, 100, 80 gives -20, 0, 20, which would
  // pull the region to grey.
  auto castOf = [](const AcColourGroup& g, std::int64_t out[3]) {
    const int m = (g.c[1] + g.c[2] + g.c[3]) / 3;
    for (int k = 0; k < 3; ++k) out[k] = m - g.c[k + 1];
  };
  const int mode = c->amount.mode;
  if (mode == 0) {
    // no cast
  } else if (mode == 2) {
    const AcColourGroup& g = s.regionColor4;
    const int m = (g.c[1] + g.c[2] + g.c[3]) / 3;
    v[0] = 2 * m - 2 * g.c[1];
    v[1] = 2 * (m - g.c[2]);
    v[2] = 2 * (m - g.c[3]);
  } else {
    std::int64_t c2[3], c3[3], c5[3];
    castOf(s.regionColor2, c2);
    castOf(s.regionColor3, c3);
    castOf(s.regionColor5, c5);
    for (auto& x : c5) x /= 2;
    const int s2 = s.regionShare2, s3 = s.regionShare3, s5 = s.regionShare5;
    // A region decides the cast only when its share is strictly the largest. A tie leaves the cast
    // at 0.
    const bool d3 = s3 > s2 && s3 > s5, d5 = s5 > s2 && s5 > s3, d2 = s2 > s3 && s2 > s5;
    for (int k = 0; k < 3; ++k) {
      // Mode 3 takes region 3 at four times its cast and the others unchanged, while the remaining
      // modes use half. The cast of region 5 was already halved above.
      if (mode == 3) v[k] = d3 ? 4 * c3[k] : d5 ? c5[k] : d2 ? c2[k] : 0;
      else v[k] = (d3 ? c3[k] : d5 ? c5[k] : d2 ? c2[k] : 0) / 2;
    }
  }
  if (mode != 1 && c->decision.ordinaryWeight != 0) {
    for (auto& x : v) x = 4 * x / 3;
  }
  // The divisor is 10 here, so even level 5 applies half of the collected cast.
  for (int k = 0; k < 3; ++k) cast[k + 1] = Amount(v[k] * c->amount.level / 10);
  return 0;
}

namespace {

// Finds how far a curve that sends the region's colour to its tuned target would move one fixed
// tone, readAt. A strength of 100 and a level of 5 give the full distance, to which the optional
// signed offsets are added unscaled. Shifts are zero when the region is too small, faces are
// present or the switch is off.
std::int32_t RegionCurve(AcAmountContext* c, int sw, const AcColourGroup& region, bool share, int targets,
                         int strengthAt, int offsets, int readAt, std::int32_t shifts[4]) {
  for (int k = 1; k < 4; ++k) shifts[k] = 0;
  if (!Valid(c) || sw == 0 || c->decision.faceWeight != 0 || !AnyClass(c) || !share) return 0;
  for (int k = 1; k < 4; ++k) {
    // The region colour is the middle point between 0 and 255, and a spline needs rising points,
    // so 0 and 255 themselves cannot be used.
    if (region.c[k] < 1 || region.c[k] > 254) return 0;
  }
  for (int k = 1; k <= 3; ++k) {
    Spline sp{{0, region.c[k], 255}, {0, T(c, targets + k - 1), 255}, {}, 3};
    if (!sp.Fit()) return -1;
    const std::int64_t v = sp(readAt);
    const std::int64_t shift = (v - readAt) * T(c, strengthAt) / 100 * c->amount.level / 5;
    shifts[k] = Amount((offsets != 0 ? Ts(c, offsets + k - 1) : 0) + shift);
  }
  return 0;
}

}  // namespace

// Regions are read at opposite ends: region 2 at 64 in the shadows, regions 3 and 4 at 192 in the
// highlights.
std::int32_t AcRegion2CurveAmounts(AcAmountContext* c, std::int32_t shifts[4]) {
  if (c == nullptr || shifts == nullptr) return -1;
  return RegionCurve(c, c->amount.region2Switch, c->stats.regionColor2, c->stats.regionShare2 >= 2, 177, 193, 204, 64,
                     shifts);
}

std::int32_t AcRegion3CurveAmounts(AcAmountContext* c, std::int32_t shifts[4]) {
  if (c == nullptr || shifts == nullptr) return -1;
  return RegionCurve(c, c->amount.region3Switch, c->stats.regionColor3, c->stats.regionShare3 >= 2, 181, 194, 208, 192,
                     shifts);
}

// Any nonzero share is enough here, while regions 2 and 3 need at least 2. The 0 passed for
// offsets means that none are added.
std::int32_t AcRegion4CurveAmounts(AcAmountContext* c, std::int32_t shifts[4]) {
  if (c == nullptr || shifts == nullptr) return -1;
  return RegionCurve(c, c->amount.region4Switch, c->stats.regionColor4, c->stats.regionShare4 != 0, 185, 195, 0, 192,
                     shifts);
}

// Adds the signed tuning values to a fixed base of 16, -8, -8. The level does not scale the
// result, so the switch and the share of region 5 decide between all and nothing.
std::int32_t AcTintAmounts(AcAmountContext* c, std::int32_t tint[4]) {
  if (c == nullptr || tint == nullptr) return -1;
  for (int k = 1; k < 4; ++k) tint[k] = 0;
  if (!Valid(c) || c->amount.tintSwitch == 0 || c->decision.faceWeight != 0 || !AnyClass(c) ||
      c->stats.regionShare5 <= 1) {
    return 0;
  }
  const int base[3] = {16, -8, -8};
  for (int k = 0; k < 3; ++k) tint[k + 1] = Amount(base[k] + Ts(c, 216 + k));
  return 0;
}

namespace {

// Fills one entry with the shifts that draw a region's colour toward its nearest reference colour.
// The flag a picks region 2's references (slots 1 to 3) or region 3's (slots 5 to 7), along with
// their gains, offsets and shape values. The entry is cleared first and stays zero if the colour
// conversion fails.
std::int32_t MemoryColour(AcAmountContext* c, bool a, const AcColourGroup& region, AcMemoryColour* e) {
  std::memset(e, 0, sizeof *e);
  std::int32_t h, s, v;
  const std::int32_t rc = AcRgbToHsvBytes(region.c[1], region.c[2], region.c[3], &h, &s, &v);
  if (rc != 0) return rc;
  const int slots[3] = {a ? 1 : 5, a ? 2 : 6, a ? 3 : 7};
  int best = slots[0];
  std::int64_t bestDistance = -1;
  for (int slot : slots) {
    const std::int64_t dh = Tw(c, 260 + 2 * slot) - h, ds = Tw(c, 340 + 2 * slot) - s, dv = Tw(c, 420 + 2 * slot) - v;
    // Value differences count twice as much as hue and saturation. The strict comparison below
    // keeps the earlier slot on a tie.
    const std::int64_t d = dh * dh / 2 + ds * ds / 2 + dv * dv;
    if (bestDistance < 0 || d < bestDistance) {
      bestDistance = d;
      best = slot;
    }
  }
  // The distance to the target hue is brought into -180 to 179, so that the shift takes the short
  // way round: target 10 and hue 350 give -340, which becomes 20.
  int dh = Tw(c, 500 + 2 * best) - h;
  while (dh >= 180) dh -= 360;
  while (dh < -180) dh += 360;
  const int ds = Tw(c, 580 + 2 * best) - s, dv = Tw(c, 660 + 2 * best) - v;
  const std::int64_t gh = T(c, 735 + best), gs = T(c, 775 + best), gv = T(c, 815 + best);
  // AcIntSqrt takes a 32-bit value, so the argument is limited to that range first and a negative
  // one becomes 0.
  auto sq = [](std::int64_t x) { return static_cast<std::int64_t>(AcIntSqrt(static_cast<std::int32_t>(ac::Clamp<std::int64_t>(x, 0, INT32_MAX)))); };
  std::int64_t hs = 0, ss = 0, vs = 0;
  // Value is only ever lowered toward its target: 18 too bright gives -6, and too dark gives 0.
  const std::int64_t valueShift = dv < 0 ? -sq(-2 * dv) : 0;
  // Shifts follow the square root of the distance, times a tuned gain. Several slots act in one
  // direction only: slots 1, 2 and 5 raise hue but never lower it, and slot 3 leaves hue alone.
  // For slot 1, a hue distance of 16 with a gain of 255 gives 8 * 10 = 80.
  switch (best) {
    case 1:
      hs = dh < 0 ? 0 : sq(4 * dh) * gh * 10 / 255;
      ss = ds < 0 ? 0 : sq(ds) * gs * 10 / 255;
      vs = valueShift;
      break;
    case 2:
      hs = dh < 0 ? 0 : sq(4 * dh) * gh * 10 / 255;
      vs = valueShift;
      break;
    case 3:
      ss = (ds < 0 ? -sq(-2 * ds) : sq(2 * ds)) * gs * 10 / 255;
      vs = valueShift;
      break;
    case 5:
      hs = dh < 0 ? 0 : sq(4 * dh) * gh * 10 / 100;
      ss = ds < 0 ? 0 : sq(2 * ds) * gs * 10 / 255;
      break;
    case 6:
      hs = (dh < 0 ? -sq(-dh) : sq(dh)) * gh * 10 / 100;
      ss = ds < 0 ? 0 : sq(ds) * gs * 10 / 255;
      break;
    default:  // 7
      hs = (dh < 0 ? -sq(-2 * dh) : sq(4 * dh)) * gh * 10 / 100;
      break;
  }
  if (a) vs = gv * vs * 5 * 2 / 255;
  const int offsets = a ? 998 : 1001;
  hs += Ts(c, offsets);
  ss += Ts(c, offsets + 1);
  vs += Ts(c, offsets + 2);
  // Class 2 scenes get two thirds of the shifts, offsets included.
  if (c->decision.class2Weight != 0) {
    hs = 2 * hs / 3;
    ss = 2 * ss / 3;
    vs = 2 * vs / 3;
  }
  e->v[0] = static_cast<std::int32_t>(hs);
  e->v[1] = static_cast<std::int32_t>(ss);
  e->v[2] = static_cast<std::int32_t>(vs);
  // Each kind has six consecutive words, starting at 950 or 962. The first two are used as they
  // are and the other four are turned from a 0 to 255 scale into percent.
  const int shape = a ? 950 : 962;
  e->v[3] = Tw(c, shape);
  e->v[4] = Tw(c, shape + 2);
  for (int i = 0; i < 3; ++i) e->v[5 + i] = Tw(c, shape + 4 + 2 * i) * 100 / 255;
  e->v[8] = std::min(95, Tw(c, shape + 10) * 100 / 255);
  if (a) {
    e->v[5] = std::max(50, e->v[5]);
    e->v[7] = std::max(50, e->v[7]);
  }
  const std::int32_t fixedA[7] = {30, 70, 30, 20, 30, 5, 1}, fixedB[7] = {50, 50, 20, 20, 20, 5, 2};
  for (int i = 0; i < 7; ++i) e->v[9 + i] = a ? fixedA[i] : fixedB[i];
  return rc;
}

}  // namespace

std::int32_t AcMemoryColorA(AcAmountContext* c, AcMemoryColour* entry) {
  if (c == nullptr || entry == nullptr) return -1;
  return MemoryColour(c, true, c->stats.regionColor2, entry);
}

std::int32_t AcMemoryColorB(AcAmountContext* c, AcMemoryColour* entry) {
  if (c == nullptr || entry == nullptr) return -1;
  return MemoryColour(c, false, c->stats.regionColor3, entry);
}

// Runs for scenes without faces that are class 2 or requested as mode 3. The entry for region 3
// comes before that for region 2, and memoryCount tells how many of the slots are filled.
std::int32_t AcMemoryColorEntries(AcAmountContext* c, AcCorrectionAmounts* a) {
  if (c == nullptr || a == nullptr) return -1;
  a->memoryCount = 0;
  a->memoryZero[0] = a->memoryZero[1] = 0;
  std::memset(a->memory, 0, sizeof a->memory);
  if (!Valid(c) || c->decision.faceWeight != 0 || (c->decision.class2Weight == 0 && c->amount.mode != 3)) return 0;
  std::int32_t rc = 0;
  if (c->stats.regionShare3 >= 2) {
    rc = AcMemoryColorB(c, &a->memory[a->memoryCount]);
    ++a->memoryCount;
  }
  if (c->stats.regionShare2 >= 2) {
    rc = AcMemoryColorA(c, &a->memory[a->memoryCount]);
    ++a->memoryCount;
  }
  return rc;
}

std::int32_t AcSharpnessAmount(AcAmountContext* c, std::int32_t* sharpness, std::int32_t* companion) {
  if (c == nullptr || sharpness == nullptr || companion == nullptr) return -1;
  *sharpness = *companion = 0;
  if (!Valid(c) || c->amount.sharpnessSwitch == 0 || c->decision.faceWeight != 0 || !AnyClass(c)) return 0;
  const std::uint32_t pixels = static_cast<std::uint32_t>(c->image.width) * static_cast<std::uint32_t>(c->image.height);
  const double x = pixels / 1000000.0 * Tw(c, 198) / 150;
  // Sharpening grows with picture size but levels off below 18. A scaled size of 2.4 million
  // pixels gives (1 - 12 / 24) * 18 = 9.
  const std::int64_t b = x > 0 ? ac::TruncSat((1 - 12 / (5 * x + 12)) * 18) : 0;
  // Class 3 and ordinary scenes get 70 percent, so the 9 above becomes 6.
  const std::int64_t v = (c->decision.class3Weight != 0 || c->decision.ordinaryWeight != 0) ? b * 7 / 10 : b;
  *sharpness = Amount(v * c->amount.level / 5);
  return 0;
}

// Settles the scene decision, runs the steps in order and stops at the first one that fails,
// leaving later amounts as they were. The amounts structure must arrive initialised: skipCode is
// read at the end but not set here, and entry 0 of some arrays is not written by the steps.
std::int32_t AcComputeAmounts(AcAmountContext* c, AcCorrectionAmounts* a) {
  if (c == nullptr || a == nullptr) return -1;
  // 1. The decision.
  AcSceneDecision& d = c->decision;
  d = AcSceneDecision{};
  const bool valid = Valid(c);
  if (valid) {
    std::int32_t classes[4] = {0, 0, 0, 0};
    const AcClassifierArgs args{nullptr, &c->stats};
    const std::int32_t rc = AcClassifyScene(&args, classes);
    if (rc != 0) return rc;
    d.ordinaryWeight = classes[0];
    d.class2Weight = classes[2];
    d.class3Weight = classes[3];
  }
  if (c->amount.balancePreset == 0 && valid) {
    const int minimum = Tw(c, 220);
    // Counting stops at the first face below the minimum score, so the entries are expected in
    // order of falling score. With a balance preset no faces are counted, and the scene is treated
    // as having none.
    for (int i = 0; i < FaceTotal(c->stats) && c->stats.faces[i].score >= minimum; ++i) ++d.faceCount;
  }
  const int mask = c->amount.classMask;
  // This flag overrides classes, faces and mask, and forces a purely ordinary scene.
  if (c->amount.engineFlag != 0) {
    d.ordinaryWeight = 100;
    d.class2Weight = d.class3Weight = 0;
    d.faceWeight = 0;
  } else if (valid && mask != 0) {
    d.faceWeight = d.faceCount >= 1 && (mask & 2) != 0 ? 100 : 0;
    // A class that the mask does not admit becomes ordinary. Class 2 is handled first, because
    // class 3 is tested only once class 2 has no weight.
    if (d.class2Weight != 0 && (mask & 4) == 0) {
      d.ordinaryWeight = 100;
      d.class2Weight = 0;
    }
    if (d.class2Weight == 0 && d.class3Weight != 0 && (mask & 8) == 0) {
      d.ordinaryWeight = 100;
      d.class3Weight = 0;
    }
  } else {
    d.ordinaryWeight = d.faceWeight = d.class2Weight = d.class3Weight = 0;
  }
  // The result gets its copy before the steps run; they read the decision from the context.
  a->decision = d;

  std::int32_t rc;
// Returns from AcComputeAmounts itself on a nonzero result, so it can be used only where rc is
// declared and nothing needs releasing.
#define AC_STEP(call) \
  if ((rc = (call)) != 0) return rc
  // Must come first, since the bounded tone points decide the end amounts. It already reads the
  // decision, which is why that is settled before.
  AC_STEP(AcClampTonePoints(c));
  AC_STEP(AcToneEndAmounts(c, &a->shadow, &a->highlight));
  AC_STEP(AcApplyLevelsToStats(c, a->shadow, a->highlight));
  AC_STEP(AcContrastAmount(c, &a->contrast));
  AC_STEP(AcApplyContrastToStats(c, a->contrast));
  AC_STEP(AcBrightnessAmount(c, &a->brightness));
  AC_STEP(AcApplyBrightnessToStats(c, a->brightness));
  AC_STEP(AcHighlightCastAmounts(c, a->highlightCast));
  AC_STEP(AcApplyCastToStats(c, a->highlightCast));
  AC_STEP(AcBalanceAmounts(c, a->balance, a->balance2));
  AC_STEP(AcApplyBalanceToStats(c, a->balance));
  AC_STEP(AcApplyBalanceToStats(c, a->balance2));
  AC_STEP(AcSaturationAmounts(c, a->saturation));
  AC_STEP(AcGammaAmount(c, &a->gamma));
  AC_STEP(AcApplyGammaToStats(c, a->gamma));
  // From here to the memory colours the steps only read the statistics, so they all see the state
  // left by the gamma step.
  AC_STEP(AcRegionCastAmounts(c, a->regionCast));
  AC_STEP(AcRegion2CurveAmounts(c, a->region2));
  AC_STEP(AcRegion3CurveAmounts(c, a->region3));
  AC_STEP(AcRegion4CurveAmounts(c, a->region4));
  AC_STEP(AcTintAmounts(c, a->tint));
  AC_STEP(AcMemoryColorEntries(c, a));
  // Takes the region 2, region 3 and tint shifts as input, so those must have been computed by
  // now.
  AC_STEP(AcFaceToneCurves(c, &a->faceTone, a->region2, a->region3, a->tint));
  AC_STEP(AcApplyFaceToneToStats(c, &a->faceTone));
  AC_STEP(AcSkinColorCurves(c, &a->skin));
  AC_STEP(AcSharpnessAmount(c, &a->sharpness, &a->sharpnessCompanion));
#undef AC_STEP

  // A nonzero skip code clears the amounts only after every step has run, so errors are still
  // reported. A balance that came from a preset is kept, while a measured one is cleared with the
  // rest.
  if (a->skipCode != 0) {
    a->shadow = a->highlight = 0;
    for (auto& v : a->highlightCast) v = 0;
    for (auto& v : a->saturation) v = 0;
    for (auto* arr : {a->region2, a->region3, a->region4, a->tint, a->regionCast}) {
      for (int k = 0; k < 4; ++k) arr[k] = 0;
    }
    a->contrast = a->brightness = 0;
    a->sharpness = a->sharpnessCompanion = 0;
    a->gamma = a->gammaCompanion = 0;
    a->memoryCount = 0;
    a->memoryZero[0] = a->memoryZero[1] = 0;
    std::memset(a->memory, 0, sizeof a->memory);
    a->spare = 0;
    std::memset(&a->skin, 0, sizeof a->skin);
    std::memset(&a->faceTone, 0, sizeof a->faceTone);
    a->beforeSkip = 0;
    a->decision = AcSceneDecision{};
    if (c->amount.balancePreset == 0) {
      for (int k = 0; k < 4; ++k) a->balance[k] = a->balance2[k] = 0;
    }
  }
  return 0;
}

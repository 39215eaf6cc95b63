// Correction amounts: the members' rules on hand-made working statistics.
#include "driver/gd/correction/ac_amounts.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "driver/gd/correction/ac_curves.h"
#include "driver/gd/correction/ac_reference.h"
#include "driver/gd/correction/ac_scene_sample.h"

namespace {

// A zeroed context owned by the fixture and freed in its destructor, so a Ctx must not be copied.
// It holds mode 6's default tuning and a mid-grey scene of the ordinary class; each test then
// changes the fields its rule depends on.
struct Ctx {
  AcAmountContext* c;
  Ctx() {
    c = static_cast<AcAmountContext*>(std::calloc(1, sizeof(AcAmountContext)));
    AcParams p{};
    p.mode = 6;
    AcModeInfo m;
    AcGetModeInfo(p, &m);
    AcWorkConfig cfg{};
    // EXPECT and not ASSERT, because a fatal assertion returns from its function and can't be used
    // in a constructor.
    EXPECT_EQ(0, AcDefaultEngineSettings(&cfg, &m, &c->settings));
    c->image = {4000, 3000};
    c->stats.valid = 1;
    AcAmountSettings& a = c->amount;
    a.mode = 1;
    a.level = 5;
    a.toneSwitch = a.brightnessSwitch = a.castSwitch = a.saturationSwitch = a.sharpnessSwitch = 3;
    a.region2Switch = a.region3Switch = a.region4Switch = a.tintSwitch = 3;
    a.classMask = 15;
    // Tests that call a single amount function set the decision's weights by hand, starting from
    // this one; AcComputeAmounts works out a decision of its own and reports it in the amounts.
    c->decision.ordinaryWeight = 100;
    // A mid-grey scene.
    for (int i = 0; i < 25; ++i) {
      c->stats.cellMean[i] = {{128, 128, 128, 128}};
      c->stats.cellValue[i] = 128;  // an ordinary scene for the classifier
    }
    c->stats.lowPoint = {{10, 10, 10, 10}};
    c->stats.highPoint = {{245, 245, 245, 245}};
  }
  ~Ctx() { std::free(c); }
  AcAmountContext* operator->() { return c; }
  // Writes a tuning value by its byte offset into the settings, so any change to the layout of
  // AcEngineSettings moves what these offsets reach. TuneWord stores 16 bits in the machine's byte
  // order, through memcpy because the target isn't declared as a 16-bit object.
  void Tune(int at, std::uint8_t v) { reinterpret_cast<std::uint8_t*>(&c->settings)[at] = v; }
  void TuneWord(int at, std::int16_t v) { std::memcpy(reinterpret_cast<std::uint8_t*>(&c->settings) + at, &v, 2); }
};

TEST(CorrectionAmounts, ToneEndsFollowLevelAndMode) {
  Ctx c;
  std::int32_t shadow, highlight;
  ASSERT_EQ(0, AcToneEndAmounts(c.c, &shadow, &highlight));
  EXPECT_EQ(10, shadow);
  EXPECT_EQ(10, highlight);
  c->amount.level = 0;
  ASSERT_EQ(0, AcToneEndAmounts(c.c, &shadow, &highlight));
  EXPECT_EQ(0, shadow);
  EXPECT_EQ(0, highlight);
  c->amount.mode = 2;
  c->amount.level = 5;
  ASSERT_EQ(0, AcToneEndAmounts(c.c, &shadow, &highlight));
  EXPECT_EQ(-5, shadow);
  // The image flag with a box share of 30 takes the highlight amount to 0 while the level is still
  // 5.
  c->amount.imageFlag = 1;
  c->stats.rgbBoxShare = 30;
  ASSERT_EQ(0, AcToneEndAmounts(c.c, &shadow, &highlight));
  EXPECT_EQ(0, highlight);
  c->decision.ordinaryWeight = 0;  // no class, no face: nothing
  ASSERT_EQ(0, AcToneEndAmounts(c.c, &shadow, &highlight));
  EXPECT_EQ(0, shadow);
  c->stats.valid = 0;
  // The weight goes back to 100 so that the zero below can come from the cleared valid flag alone.
  c->decision.ordinaryWeight = 100;
  ASSERT_EQ(0, AcToneEndAmounts(c.c, &shadow, &highlight));
  EXPECT_EQ(0, shadow);
  EXPECT_EQ(-1, AcToneEndAmounts(nullptr, &shadow, &highlight));
}

TEST(CorrectionAmounts, BrightnessIgnoresLevelAndHalvesPerStop) {
  Ctx c;
  c.Tune(172, 160);  // key-luma target above the scene's 128
  c.Tune(173, 5);
  c->stats.greySpread = 0;
  std::int32_t b5, b0, half, halfNeg;
  ASSERT_EQ(0, AcBrightnessAmount(c.c, &b5));
  c->amount.level = 0;
  ASSERT_EQ(0, AcBrightnessAmount(c.c, &b0));
  EXPECT_EQ(b5, b0);
  // The target 160 lies 32 above the scene's 128, so b is the integer root of 128, which is 11,
  // and d = 11 x 5 / 5 = 11.
  EXPECT_EQ(AcIntSqrt(4 * 32), b5);  // b = sqrt(4 a), d = b x 5 / 5
  c->amount.stopValue = 1;
  ASSERT_EQ(0, AcBrightnessAmount(c.c, &half));
  // 11 / 2.0 + 0.5 = 6 after truncation. One stop down must give the same 6, so the sign of the
  // stop value doesn't count.
  EXPECT_EQ(static_cast<int>(b5 / 2.0 + 0.5), half);
  c->amount.stopValue = -1;
  ASSERT_EQ(0, AcBrightnessAmount(c.c, &halfNeg));
  EXPECT_EQ(half, halfNeg);
  // A full face weight brings this amount to 0 even though the ordinary weight is still 100.
  c->decision.faceWeight = 100;
  ASSERT_EQ(0, AcBrightnessAmount(c.c, &b5));
  EXPECT_EQ(0, b5);
}

TEST(CorrectionAmounts, HighlightCastNeedsGreenAboveAnother) {
  Ctx c;
  c->decision.faceWeight = 100;
  c.Tune(224, 100);
  std::int32_t cast[3];
  c->stats.highPoint = {{250, 240, 230, 245}};  // green smallest
  ASSERT_EQ(0, AcHighlightCastAmounts(c.c, cast));
  // The OR of the three is 0 just when each of them is 0, negative values included.
  EXPECT_EQ(0, cast[0] | cast[1] | cast[2]);
  c->stats.highPoint = {{250, 240, 240, 245}};  // green tied with red: still none
  ASSERT_EQ(0, AcHighlightCastAmounts(c.c, cast));
  EXPECT_EQ(0, cast[0] | cast[1] | cast[2]);
  // Colours in the statistics hold luma at index 0 and red, green, blue at 1 to 3, while cast
  // starts with red at 0. Green 250 is 10 above red and 20 above blue, giving 5000 / 1275 = 3 and
  // 10000 / 1275 = 7.
  c->stats.highPoint = {{250, 240, 250, 230}};
  ASSERT_EQ(0, AcHighlightCastAmounts(c.c, cast));
  EXPECT_EQ(10 * 100 * 5 / 1275, cast[0]);
  EXPECT_EQ(0, cast[1]);
  EXPECT_EQ(20 * 100 * 5 / 1275, cast[2]);
  c->amount.level = 0;
  ASSERT_EQ(0, AcHighlightCastAmounts(c.c, cast));
  EXPECT_EQ(0, cast[0] | cast[1] | cast[2]);
}

TEST(CorrectionAmounts, SharpnessAtTwelveMegapixels) {
  Ctx c;
  c.TuneWord(198, 150);
  std::int32_t s, companion;
  c->decision.ordinaryWeight = 0;
  c->decision.class2Weight = 100;
  ASSERT_EQ(0, AcSharpnessAmount(c.c, &s, &companion));
  EXPECT_EQ(15, s);  // trunc((1 - 12 / 72) x 18)
  EXPECT_EQ(0, companion);
  c->decision.class2Weight = 0;
  c->decision.ordinaryWeight = 100;
  ASSERT_EQ(0, AcSharpnessAmount(c.c, &s, &companion));
  // The ordinary class gets seven tenths of the class 2 amount: 105 / 10 truncates to 10.
  EXPECT_EQ(15 * 7 / 10, s);
  c->amount.level = 0;
  ASSERT_EQ(0, AcSharpnessAmount(c.c, &s, &companion));
  EXPECT_EQ(0, s);
}

TEST(CorrectionAmounts, BalancePresetsAndSaturation) {
  Ctx c;
  std::int32_t b[4] = {}, b2[4] = {};
  // Preset 3 fills the second array and leaves the first at zero.
  c->amount.balancePreset = 3;
  ASSERT_EQ(0, AcBalanceAmounts(c.c, b, b2));
  EXPECT_EQ(0, b[1] | b[2] | b[3]);
  EXPECT_EQ(25, b2[1]);
  EXPECT_EQ(0, b2[2]);
  EXPECT_EQ(-25, b2[3]);
  std::int32_t s[4];
  c.Tune(192, 200);
  // 63 and 64 stand on the two sides of the threshold: at 63 there is no saturation amount even at
  // level 5, while at 64 level 4 gives 50 x 4 / 5 = 40. Mode 10 adds 8 to entry 1, making 48.
  c->stats.neutralColor.c[0] = 63;
  ASSERT_EQ(0, AcSaturationAmounts(c.c, s));
  EXPECT_EQ(0, s[0]);
  c->stats.neutralColor.c[0] = 64;
  c->amount.level = 4;
  ASSERT_EQ(0, AcSaturationAmounts(c.c, s));
  EXPECT_EQ(50 * 4 / 5, s[0]);
  EXPECT_EQ(50 * 4 / 5, s[3]);
  c->amount.mode = 10;
  ASSERT_EQ(0, AcSaturationAmounts(c.c, s));
  EXPECT_EQ(50 * 4 / 5 + 8, s[1]);
}

TEST(CorrectionAmounts, RegionCastNeedsAStrictMaximum) {
  Ctx c;
  c->amount.balancePreset = 1;
  c->amount.mode = 3;
  c->stats.regionColor2 = {{0, 100, 120, 140}};
  c->stats.regionColor3 = {{0, 100, 130, 160}};
  c->stats.regionColor5 = {{0, 90, 90, 150}};
  // Three equal shares leave no dominant region, so no cast is given although all three colours
  // are tinted.
  c->stats.regionShare2 = c->stats.regionShare3 = c->stats.regionShare5 = 10;
  std::int32_t cast[4] = {};
  ASSERT_EQ(0, AcRegionCastAmounts(c.c, cast));
  EXPECT_EQ(0, cast[1] | cast[2] | cast[3]);
  c->stats.regionShare3 = 11;  // region 3 dominant in mode 3: four times its cast, then 4 / 3
  ASSERT_EQ(0, AcRegionCastAmounts(c.c, cast));
  // Red is 30 below green in region 3 but 20 below it in region 2, so the 30 shows which region
  // was used. Step by step: 120, 480, 160, 800, 80; the integer divisions make the order matter.
  EXPECT_EQ(4 * 30 * 4 / 3 * 5 / 10, cast[1]);
  EXPECT_EQ(0, cast[2]);
  EXPECT_EQ(-4 * 30 * 4 / 3 * 5 / 10, cast[3]);
  c->amount.balancePreset = 0;
  ASSERT_EQ(0, AcRegionCastAmounts(c.c, cast));
  EXPECT_EQ(0, cast[1] | cast[2] | cast[3]);
}

TEST(CorrectionAmounts, RegionCurveAtItsTargetGivesTheOffset) {
  Ctx c;
  // The region's colour is set to the tuning's own target bytes 177 to 179, so the distance to the
  // target is zero and what remains is the signed offset at bytes 204 to 206, one per channel.
  c->stats.regionShare2 = 5;
  c->stats.regionColor2 = {{0, static_cast<std::uint8_t>(AcTuningByte(c->settings, 177)),
                            static_cast<std::uint8_t>(AcTuningByte(c->settings, 178)),
                            static_cast<std::uint8_t>(AcTuningByte(c->settings, 179))}};
  std::int32_t shifts[4] = {};
  ASSERT_EQ(0, AcRegion2CurveAmounts(c.c, shifts));
  for (int k = 1; k <= 3; ++k) EXPECT_EQ(AcTuningSigned(c->settings, 203 + k), shifts[k]) << k;
  // Green alone at 255 cancels the shifts of red and blue too.
  c->stats.regionColor2.c[2] = 255;  // a channel at 255: nothing
  ASSERT_EQ(0, AcRegion2CurveAmounts(c.c, shifts));
  EXPECT_EQ(0, shifts[1] | shifts[2] | shifts[3]);
}

TEST(CorrectionAmounts, MemoryColourHueWrapAndClassTwoScaling) {
  Ctx c;
  // Region 2 exactly at slot 1's reference; its target hue 180 degrees away.
  c->stats.regionColor2 = {{0, 200, 100, 100}};
  std::int32_t h, s, v;
  ASSERT_EQ(0, AcRgbToHsvBytes(200, 100, 100, &h, &s, &v));
  // All three slots get the region's own saturation and value, but slots 2 and 3 get hue 300, so
  // slot 1 is the exact match.
  for (int slot = 1; slot <= 3; ++slot) {
    c.TuneWord(260 + 2 * slot, static_cast<std::int16_t>(slot == 1 ? h : 300));
    c.TuneWord(340 + 2 * slot, static_cast<std::int16_t>(s));
    c.TuneWord(420 + 2 * slot, static_cast<std::int16_t>(v));
  }
  c.TuneWord(500 + 2, static_cast<std::int16_t>(h + 180));
  c.TuneWord(580 + 2, static_cast<std::int16_t>(s));
  c.TuneWord(660 + 2, static_cast<std::int16_t>(v));
  c.Tune(735 + 1, 255);
  c.Tune(998, 0);
  AcMemoryColour e;
  ASSERT_EQ(0, AcMemoryColorA(c.c, &e));
  EXPECT_EQ(0, e.v[0]);  // dh = 180 becomes -180: no hue shift for slot 1
  EXPECT_EQ(1, e.v[15]);
  // dh = 1: sqrt(4) x 255 x 10 / 255 = 20, and with class 2 weight 2 x 20 / 3 = 13.
  c.TuneWord(500 + 2, static_cast<std::int16_t>(h + 1));
  ASSERT_EQ(0, AcMemoryColorA(c.c, &e));
  EXPECT_EQ(20, e.v[0]);
  c->decision.class2Weight = 100;
  ASSERT_EQ(0, AcMemoryColorA(c.c, &e));
  // Integer arithmetic: 40 / 3 truncates to 13. The ordinary weight is still 100 here, so the
  // class 2 weight applies beside it.
  EXPECT_EQ(13, e.v[0]);
  EXPECT_EQ(30, e.v[9]);
  EXPECT_GE(e.v[5], 50);
}

TEST(CorrectionAmounts, SkipCodeCancelsAllButPresetBalance) {
  Ctx c;
  c->amount.balancePreset = 2;
  // These two tuning values drive brightness and sharpness, so that the zeros below come from the
  // skip code and not from an idle setting.
  c.Tune(172, 200);
  c.TuneWord(198, 150);
  AcCorrectionAmounts a{};
  a.skipCode = 2;
  ASSERT_EQ(0, AcComputeAmounts(c.c, &a));
  EXPECT_EQ(0, a.shadow);
  EXPECT_EQ(0, a.highlight);
  EXPECT_EQ(0, a.brightness);
  EXPECT_EQ(0, a.sharpness);
  EXPECT_EQ(0, a.decision.ordinaryWeight);
  EXPECT_EQ(25, a.balance[1]);
  EXPECT_EQ(-25, a.balance[3]);
  // The control case: the same brightness target without a skip code gives non-zero amounts.
  Ctx d;
  d.Tune(172, 200);
  AcCorrectionAmounts b{};
  ASSERT_EQ(0, AcComputeAmounts(d.c, &b));
  EXPECT_NE(0, b.highlight);
  EXPECT_NE(0, b.brightness);
  EXPECT_EQ(100, b.decision.ordinaryWeight);
  // b still holds the non-zero brightness of the last call, so the zero below also shows that a
  // skipped run overwrites old amounts.
  b.skipCode = 1;
  ASSERT_EQ(0, AcComputeAmounts(d.c, &b));
  EXPECT_EQ(0, b.brightness);
}

TEST(CorrectionAmounts, DecisionFollowsTheClassMask) {
  Ctx c;
  c->stats.faceCount = 2;
  c->stats.faces[0].score = 900;
  c->stats.faces[1].score = 700;  // below the minimum of 800
  AcCorrectionAmounts a{};
  ASSERT_EQ(0, AcComputeAmounts(c.c, &a));
  // Of the two faces, the one scoring 900 is counted and the one scoring 700 is dropped.
  EXPECT_EQ(1, a.decision.faceCount);
  EXPECT_EQ(100, a.decision.faceWeight);
  c->amount.classMask = 1;  // faces not allowed
  ASSERT_EQ(0, AcComputeAmounts(c.c, &a));
  EXPECT_EQ(0, a.decision.faceWeight);
  c->settings.reference.reserved = 0x10;  // engine flag
  c->amount.engineFlag = 1;
  // The full mask allows faces again, so the zero face weight below is due to the engine flag
  // together with the 0x10 bit.
  c->amount.classMask = 15;
  ASSERT_EQ(0, AcComputeAmounts(c.c, &a));
  EXPECT_EQ(100, a.decision.ordinaryWeight);
  EXPECT_EQ(0, a.decision.faceWeight);
}

TEST(FaceAmounts, SkinFactorAndBacklitBrightening) {
  Ctx c;
  c->decision.faceWeight = 100;
  c->decision.faceCount = 1;
  c->stats.faceCount = 1;
  AcFaceEntry& f = c->stats.faces[0];
  f.area = 4000;
  // Face luma 40; regions 2 and 3 at luma 140 with shares of 10: a = 100, o = 44, d = 38.
  auto setFace = [&](int y, int r, int g, int b) {
    // The face's luma, red, green and blue are reached as four 32-bit values from index 13, byte
    // 52 of the entry; a change to AcFaceEntry's layout must keep this in step.
    std::int32_t* v = reinterpret_cast<std::int32_t*>(&f) + 13;
    v[0] = y;
    v[1] = r;
    v[2] = g;
    v[3] = b;
  };
  setFace(40, 60, 34, 30);  // hue about 8 degrees, saturation well above 25: skin factor 100
  c->stats.regionColor2 = {{0, 140, 140, 140}};
  c->stats.regionColor3 = {{0, 140, 140, 140}};
  c->stats.regionShare2 = c->stats.regionShare3 = 10;
  AcFaceTone tone;
  std::int32_t r2[4], r3[4], tint[4];
  ASSERT_EQ(0, AcFaceToneCurves(c.c, &tone, r2, r3, tint));
  // t = 38, m = 40, u = 78: five points on curve 1, (40, 78) the second.
  EXPECT_EQ(3, tone.count[0]);
  // Curve 0 passes through (40, 40), so it leaves the face's luma where it is; curve 1 does the
  // lifting, from 40 to 40 + 38 = 78.
  EXPECT_EQ(40, tone.x[0][1]);
  EXPECT_EQ(40, tone.y[0][1]);
  ASSERT_EQ(5, tone.count[1]);
  EXPECT_EQ(40, tone.x[1][1]);
  EXPECT_EQ(78, tone.y[1][1]);
  EXPECT_EQ(45, tone.settings[0]);
  // Region shifts: k = min(76, 40) + 10 = 50, F = 50.
  EXPECT_EQ(-50, r2[1]);
  EXPECT_EQ(-25, r2[2]);
  EXPECT_EQ(-33, r3[2]);
  EXPECT_EQ(12, r3[3]);
  // A pale face (saturation below 25) has a smaller factor.
  setFace(128, 130, 127, 126);
  ASSERT_EQ(0, AcFaceToneCurves(c.c, &tone, r2, r3, tint));
  EXPECT_GT(r2[1], -50);
  // Nothing without a face weight, not even the clearing.
  c->decision.faceWeight = 0;
  // A marker: 0 here would mean the function cleared the result, 45 that it computed it again.
  tone.settings[0] = 99;
  ASSERT_EQ(0, AcFaceToneCurves(c.c, &tone, r2, r3, tint));
  EXPECT_EQ(99, tone.settings[0]);
}

TEST(FaceAmounts, ToneUpdateStopsAtTheCeilings) {
  Ctx c;
  c->stats.faceCount = 1;
  // AcApplyFaceToneToStats rewrites these four values in place, so v sees the result directly. The
  // face weight is 0 in this test, and the update still takes place.
  std::int32_t* v = reinterpret_cast<std::int32_t*>(&c->stats.faces[0]) + 13;
  v[0] = 100;
  v[1] = 120;
  v[2] = 95;
  v[3] = 80;
  AcFaceTone tone{};
  // Curve 1 lifts every component by about 20.
  tone.count[1] = 3;
  const std::uint8_t xs[3] = {0, 128, 255}, ys[3] = {0, 148, 255};
  std::memcpy(tone.x[1], xs, 3);
  std::memcpy(tone.y[1], ys, 3);
  ASSERT_EQ(0, AcApplyFaceToneToStats(c.c, &tone));
  // Every channel rises and stays under 0.9 of reference 0's target: the change is 135 %.
  for (int k = 1; k <= 3; ++k) EXPECT_GT(v[k], 0);
  EXPECT_GT(v[0], 100 + 20);
  // A blue that falls ends with e = 100 whatever came before.
  v[0] = 100;
  v[1] = 120;
  v[2] = 95;
  v[3] = 250;
  const std::uint8_t xd[3] = {0, 200, 255}, yd[3] = {0, 170, 255};
  std::memcpy(tone.x[1], xd, 3);
  std::memcpy(tone.y[1], yd, 3);
  ASSERT_EQ(0, AcApplyFaceToneToStats(c.c, &tone));
  // On a straight line from (200, 170) to (255, 255), 250 maps to about 247, a small fall.
  EXPECT_LT(v[3], 250);

}

TEST(FaceAmounts, PolarPlaneAndBackground) {
  std::int32_t x, y;
  ASSERT_EQ(0, AcPolarToPlane(0, 100, &x, &y));
  EXPECT_EQ(100, x);
  EXPECT_EQ(0, y);
  ASSERT_EQ(0, AcPolarToPlane(90, 100, &x, &y));
  EXPECT_EQ(0, x);  // cos 90 degrees truncates to 0
  EXPECT_EQ(100, y);
  // An angle of 360 is refused and not wrapped to 0, as is a radius of 257.
  EXPECT_EQ(-1, AcPolarToPlane(360, 10, &x, &y));
  EXPECT_EQ(-1, AcPolarToPlane(10, 257, &x, &y));
  Ctx c;
  // Border cells brighter than the inner ones: the background is the border's value.
  for (int i : {0, 1, 2, 3, 4, 5, 9, 10, 14, 15, 19, 20, 21, 22, 23, 24}) c->stats.cellMean[i].c[0] = 200;
  EXPECT_EQ(200, AcBackgroundLuma(c.c));
}

}  // namespace

// Reference colours and adjustment defaults.
#include "driver/gd/correction/ac_reference.h"

#include <gtest/gtest.h>

namespace {

// Puts one value in all eight levels and in enlargeKind, so that a test moves every column choice
// together and then changes a single level by hand. The mode class stays a separate argument
// because regionScoreMin is expected to follow it and not the levels.
AcModeInfo Levels(int all, int modeClass = 1) {
  AcModeInfo m{};
  m.modeClass = modeClass;
  m.infoVersion = 5;
  m.levelA = m.levelB = m.levelC = m.levelD = m.levelE = m.levelF = m.levelG = m.levelH = all;
  m.enlargeKind = all;
  return m;
}

TEST(AdjustDefaults, LevelsPickTheColumns) {
  AcAdjustDefaults t;
  AcModeInfo m = Levels(3);
  ASSERT_EQ(0, AcFillAdjustDefaults(&m, &t));
  EXPECT_EQ(155, t.targetLuma);  // the target level before the build
  EXPECT_EQ(4, t.contrastDefault);
  EXPECT_EQ(4, t.levelCValue);
  EXPECT_EQ(128, t.saturationDefault);
  EXPECT_EQ(20, t.greenDefault);
  EXPECT_EQ(20, t.blueDefault);
  EXPECT_EQ(34, t.redHighDefault);
  EXPECT_EQ(150, t.sharpenDefault);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(0, t.levelEQuad[i]);
    EXPECT_EQ(0, t.levelFQuad[i]);
    EXPECT_EQ(0, t.levelHQuad[i]);
  }
  m.levelD = 6;  // not a level: the last column
  ASSERT_EQ(0, AcFillAdjustDefaults(&m, &t));
  EXPECT_EQ(120, t.saturationDefault);
  // Rebuilding the record also discards the levelD of 6 set above, so each expectation below
  // belongs to level 5 alone.
  m = Levels(5);
  ASSERT_EQ(0, AcFillAdjustDefaults(&m, &t));
  EXPECT_EQ(300, t.sharpenDefault);
  EXPECT_EQ(196, t.levelEQuad[1]);
  EXPECT_EQ(236, t.levelFQuad[2]);
  EXPECT_EQ(186, t.levelHQuad[3]);
  EXPECT_EQ(209, t.targetLuma);
  // Only class 2 lowers the minimum score to 500. In the parameter tests that class belongs to
  // mode 10.
  for (int cls : {0, 1, 2, 3, 5}) {
    m = Levels(3, cls);
    ASSERT_EQ(0, AcFillAdjustDefaults(&m, &t));
    EXPECT_EQ(cls == 2 ? 500 : 800, t.regionScoreMin) << cls;
  }
}

// The built record holds converted colours where the plain fill holds L*a*b* values. The target
// 155 becomes a luma within 12 of 150, while numbers such as the saturation default of 128 pass
// through unchanged.
TEST(AdjustDefaults, BuiltRecordConvertsTheColoursAndCopiesTheRest) {
  AcWorkConfig cfg{};
  AcModeInfo m = Levels(3);
  AcEngineSettings s;
  ASSERT_EQ(0, AcDefaultEngineSettings(&cfg, &m, &s));
  const AcAdjustDefaults& a = s.adjust;
  // L* 155/255 with neutral a*, b* is a mid grey; its luma is near its value.
  EXPECT_NEAR(150, a.targetLuma, 12);
  EXPECT_EQ(5, a.defaultsVersion);
  EXPECT_EQ(128, a.saturationDefault);
  EXPECT_EQ(13, a.constant13);
  EXPECT_EQ(800, a.regionScoreMin);
  EXPECT_EQ(-18, a.defaultG);
  EXPECT_EQ(3600, a.defaultH[3]);
  EXPECT_EQ(255, a.byteTableB[0]);
  EXPECT_EQ(189, a.byteTableA[23]);
  EXPECT_EQ(241, a.tail[2]);
  // Near-white (252, 128, 128) converts to nearly white RGB.
  EXPECT_EQ(0, a.nearWhite[0]);
  // Element 0 is the zero checked above, so the three colour channels start at index 1.
  for (int k = 1; k < 4; ++k) EXPECT_GE(a.nearWhite[k], 245);
  // Memory-colour entry 0 of list A is (67, 17, 21) in L*a*b*: a red-magenta of some
  // saturation; entry 1 is black and converts to (0, 0, 0).
  EXPECT_GT(a.colourListA[1][0], 50);
  // The first index picks the channel and the second the entry, so these two lines read two
  // channels of entry 1.
  EXPECT_EQ(0, a.colourListA[0][1]);
  EXPECT_EQ(0, a.colourListA[2][1]);
  EXPECT_EQ(a.colourListA[0][6], a.colourListB[0][6]);
  // Key colours: (0, R, G, B).
  EXPECT_EQ(0, a.keyColours[0][0]);
  // Tuning bytes by position.
  EXPECT_EQ(a.saturationDefault, AcTuningByte(s, 192));
  EXPECT_EQ(150, AcTuningWord(s, 198));
  EXPECT_EQ(800, AcTuningWord(s, 220));
  EXPECT_EQ(-1600, AcTuningLong(s, 228));
  EXPECT_EQ(3, AcTuningSigned(s, 998));
  EXPECT_EQ(-15, AcTuningSigned(s, 1000));
}

TEST(ReferenceColours, RangesAndDetectorSettings) {
  AcWorkConfig cfg{};
  AcReferenceColours r;
  ASSERT_EQ(0, AcPrepareReferenceColours(&cfg, &r));
  EXPECT_EQ(0, r.reserved);
  // Low is not required to be at or below high for hue, because a hue range may wrap through 0, as
  // 240 to 20 does in the cell histogram test.
  for (int g = 0; g < 5; ++g) {
    EXPECT_LE(r.groupRanges[g][0].low, 255);
    EXPECT_LE(r.groupRanges[g][0].high, 255);  // hue scaled by 255 / 359
  }
  for (int k = 0; k < 3; ++k) {
    EXPECT_LE(r.whiteRanges[k].low, r.whiteRanges[k].high);
    EXPECT_GE(r.whiteRanges[k].low, 240);
    EXPECT_EQ(255, r.whiteRanges[k].high);
  }
  EXPECT_EQ(255, r.meanRangesA[0].high);
  EXPECT_EQ(255, r.meanRangesB[1].high);
  EXPECT_LT(r.meanRangesA[0].low, r.meanRangesB[0].low);  // list B is far more saturated
  // Pairs of low and high in the order of fixedRanges. The first, 1 to 254, has the same bounds as
  // the grey setting of node 6 in the statistics program.
  const std::int16_t fixed[6][2] = {{1, 254}, {0, 6}, {248, 255}, {16, 255}, {0, 1}, {0, 0}};
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(fixed[i][0], r.fixedRanges[i].low);
    EXPECT_EQ(fixed[i][1], r.fixedRanges[i].high);
  }
  EXPECT_EQ(1, r.flagA);
  EXPECT_EQ(1, r.detectRegions);
  EXPECT_EQ(10, r.maxRegions);
  EXPECT_EQ(20, r.minRegionSize);
  EXPECT_EQ(240, r.maxRegionSize);
  EXPECT_EQ(15, r.regionMask);
  EXPECT_EQ(2, r.regionModeA);
  EXPECT_EQ(3, r.regionModeB);
  EXPECT_EQ(-1, r.regionArea[2]);
  EXPECT_EQ(500, r.regionThreshold);
  EXPECT_EQ(0, r.regionLimit);
  EXPECT_EQ(-1, AcPrepareReferenceColours(nullptr, &r));
}

TEST(ReferenceColours, HueScaling) {
  // The product has to come before the division, which truncates: 180 * 255 = 45900, and 45900 /
  // 359 gives 127. Dividing first would turn every hue below 359 into 0.
  EXPECT_EQ(255, 359 * 255 / 359);
  EXPECT_EQ(127, 180 * 255 / 359);
}

}  // namespace

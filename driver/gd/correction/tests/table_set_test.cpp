// The colour-adjustment table set, the pixel kernel and the adaptive lookup table.
#include "driver/gd/correction/ac_table_set.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Build fills the table set from the config, settings and scene. Adjust then runs one row of RGB
// bytes through the pixel kernel with that set. Tests change the scene or settings between
// construction and Build.
struct Fixture {
  AcWorkConfig config{};
  AcCorrectionSettings settings{};
  AcSceneParams scene{};
  AcTableSet set;
  Fixture() {
    config.fullWidth = 100;
    config.fullHeight = 1;
    config.bitsPerChannel = 8;
    settings.lutMaxNodes = 17;
    settings.lutThreshold = 0.4;
  }
  // Each step runs only while r is still 0, so the first failing builder's code is returned and no
  // later builder runs.
  std::int32_t Build() {
    std::int32_t r = AcBuildSkinTables(&config, &scene, &set);
    if (r == 0) r = AcAllocFilterBuffers(&config, &settings, &scene, &set);
    if (r == 0) r = AcBuildToneCurves(&scene, &set);
    if (r == 0) r = AcBuildGreenTables(&scene, &set);
    if (r == 0) r = AcBuildRedHighTables(&scene, &set);
    if (r == 0) r = AcBuildBlueTables(&scene, &set);
    if (r == 0) r = AcBuildRedMidTables(&scene, &set);
    if (r == 0) r = AcApplyPointCurves(&scene, &set);
    // Colour ranges are built only when flag 2 is set and flag 1 is clear, so a test that wants
    // them must set settings.flags first.
    if (r == 0 && (settings.flags & 2) && !(settings.flags & 1)) r = AcBuildColourRanges(&scene, &set);
    return r;
  }
  // The row comes in by value and is adjusted in place, so the caller's vector stays as it was.
  // The work config is new on each call, so nothing that carries over between two calls, such as
  // the dither phase, is held in it.
  std::vector<std::uint8_t> Adjust(std::vector<std::uint8_t> row, std::int32_t kind = 0) {
    AcWorkConfig w{};
    w.bitsPerChannel = 8;
    w.pixelKind = kind;
    w.fullWidth = static_cast<std::int32_t>(row.size() / 3);
    AcAdjustPixels(&w, &settings, &set, row.data(), row.data());
    return row;
  }
};

TEST(CorrectionTableSet, ZeroSceneGivesIdentityCurvesAndSkinTables) {
  Fixture f;
  ASSERT_EQ(0, f.Build());
  // The tone curves hold four steps per 8-bit level, so 255 maps to 1020, while the skin tables
  // stay on the 8-bit scale.
  for (int v = 0; v < 256; ++v) {
    for (const AcCurveTable* t : {&f.set.curveR, &f.set.curveG, &f.set.curveB, &f.set.lumaCurve})
      ASSERT_EQ(4 * v, (*t)[v]) << "entry " << v;
    ASSERT_EQ(v, f.set.skinLumaTable[v]);
    ASSERT_EQ(v, f.set.skinChannelTable[v]);
  }
  EXPECT_EQ(0, f.set.toneFlags);
  EXPECT_EQ(590, f.set.skinIndexScale);
}

TEST(CorrectionTableSet, IdentityKernelKeepsGreyAndMovesOneColourByAStep) {
  Fixture f;
  ASSERT_EQ(0, f.Build());
  std::vector<std::uint8_t> row;
  for (int v = 0; v < 256; v += 5) row.insert(row.end(), {std::uint8_t(v), std::uint8_t(v), std::uint8_t(v)});
  const auto out = f.Adjust(row);
  EXPECT_EQ(row, out) << "greys pass unchanged";
  // A coloured pixel is not returned exactly even with identity curves: green goes from 200 to
  // 201. Comparing the exact bytes pins this rounding.
  EXPECT_EQ((std::vector<std::uint8_t>{10, 201, 50}), f.Adjust({10, 200, 50}));
}

TEST(CorrectionTableSet, DitherPhaseFollowsTheRowCounter) {
  Fixture f;
  ASSERT_EQ(0, f.Build());
  // Level 100 becomes 402. The expected bytes below fit (402 + dither) / 4 rounded down: 405 and
  // 404 give 101, 403 and 402 give 100.
  for (int v = 0; v < 256; ++v) f.set.curveR[v] = static_cast<std::int16_t>(4 * v + 2);   // half a step up
  const std::vector<std::uint8_t> row = {100, 100, 100, 100, 100, 100};
  // The declarators are evaluated from left to right, so first is row 1 and second is row 2 of the
  // same table set.
  const auto first = f.Adjust(row), second = f.Adjust(row);
  EXPECT_EQ(101, first[0]) << "row 1, even pixel: dither 3";
  EXPECT_EQ(100, first[3]) << "row 1, odd pixel: dither 1";
  EXPECT_EQ(100, second[0]) << "row 2, even pixel: dither 0";
  EXPECT_EQ(101, second[3]) << "row 2, odd pixel: dither 2";
  // Pixel kind 7 has no layout: nothing is written.
  std::vector<std::uint8_t> other = {1, 2, 3};
  EXPECT_EQ(other, f.Adjust(other, 7));
}

TEST(CorrectionTableSet, SkinPointListsAndTheirFailures) {
  Fixture one;
  // Only the count is set, so the single point is (0, 0) from the zeroed scene.
  one.scene.faceTone.count[0] = 1;
  ASSERT_EQ(0, one.Build());
  // Steps of 17 reach both ends of the table, since 15 * 17 = 255.
  for (int v = 0; v < 256; v += 17) EXPECT_EQ(v, one.set.skinLumaTable[v]) << "one point: identity";
  Fixture many;
  many.scene.faceTone.count[1] = 11;
  ASSERT_EQ(0, many.Build());
  for (int v = 0; v < 256; v += 17) EXPECT_EQ(v, many.set.skinChannelTable[v]) << "eleven points: identity";
  Fixture equal;
  equal.scene.faceTone.count[0] = 3;
  for (int i = 0; i < 3; ++i) equal.scene.faceTone.x[0][i] = 50, equal.scene.faceTone.y[0][i] = 60;
  EXPECT_NE(0, equal.Build()) << "three points of one x leave one point: the spline fails";
  EXPECT_TRUE(equal.set.skinLumaTable.empty()) << "and the set holds nothing";
  // Two points are enough for a table, and its end entries must hit their y values exactly,
  // without the factor of four that the tone curves use.
  Fixture line;
  line.scene.faceTone.count[0] = 2;
  line.scene.faceTone.x[0][0] = 0, line.scene.faceTone.y[0][0] = 20;
  line.scene.faceTone.x[0][1] = 255, line.scene.faceTone.y[0][1] = 235;
  ASSERT_EQ(0, line.Build());
  EXPECT_EQ(20, line.set.skinLumaTable[0]);
  EXPECT_EQ(235, line.set.skinLumaTable[255]);
}

TEST(CorrectionTableSet, PointCurvesAndTone) {
  Fixture f;
  // List 0 of the skin points shapes the luma curve and list 1 the red curve. The points are given
  // in 8-bit units and appear in the curve times four, so y = 40 becomes 160.
  f.scene.skin.count[0] = 1;
  f.scene.skin.x[0][0] = 0;
  f.scene.skin.y[0][0] = 40;
  ASSERT_EQ(0, f.Build());
  EXPECT_EQ(160, f.set.lumaCurve[0]) << "(0, 40) and the appended (255, 1020): a straight line";
  EXPECT_EQ(1020, f.set.lumaCurve[255]);
  // The integer division cuts off the fraction: 128 * 860 / 255 is 431, so the entry is 591.
  EXPECT_EQ(160 + (128 * (1020 - 160)) / 255, f.set.lumaCurve[128]);
  Fixture s;
  s.scene.skin.count[1] = 1;
  s.scene.skin.x[1][0] = 128;
  s.scene.skin.y[1][0] = 100;
  ASSERT_EQ(0, s.Build());
  EXPECT_EQ(400, s.set.curveR[128]) << "spline through (0, 0), (128, 400), (255, 1020)";
  EXPECT_EQ(0, s.set.curveR[0]);
  EXPECT_EQ(1020, s.set.curveR[255]);
  Fixture lift;
  // A lift of 10 adds 40 to the red curve. At 255 the sum would be 1060, which is held at 1020,
  // and green keeps its zero entry.
  lift.scene.balance2[1] = 10;   // liftR
  ASSERT_EQ(0, lift.Build());
  EXPECT_EQ(40, lift.set.curveR[0]);
  EXPECT_EQ(1020, lift.set.curveR[255]) << "clamped";
  EXPECT_EQ(0, lift.set.curveG[0]);
  Fixture green;
  green.scene.region2[2] = 10;   // greenAdjust G
  ASSERT_EQ(0, green.Build());
  EXPECT_EQ(2, green.set.toneFlags);
  // Entry 64 would be 256 without the adjustment, and the 10 adds four times its value, giving
  // 296.
  EXPECT_EQ(4 * 10 + 256, green.set.greenTables[2][64]);
}

TEST(CorrectionTableSet, HueRangesWrapAndRangeCountCountsRecords) {
  Fixture f;
  f.settings.flags = 2;
  // The count covers memory[0], which stays all zero, and memory[1]. The active record lands in
  // ranges[0] although rangeCount is 2.
  f.scene.memoryCount = 2;   // group 0 has two records, the first inactive
  std::int32_t* r = f.scene.memory[1].v;
  r[0] = 10;                 // hue shift
  // The range runs through 0, so full weight is expected on both sides of it. The feathers reach
  // zero at 10 + 20 = 30 and 350 - 20 = 330, and hue 20 lies halfway down one of them.
  r[3] = 350, r[4] = 10, r[9] = 20, r[10] = 20;   // 350..10 degrees, feathers 20
  r[5] = 0, r[6] = 100, r[7] = 0, r[8] = 100;
  ASSERT_EQ(0, f.Build());
  EXPECT_EQ(2, f.set.rangeCount);
  const AcColourRange& range = f.set.ranges[0];
  ASSERT_EQ(360u, range.hue.size());
  for (int m : {350, 355, 359, 0, 5, 10}) EXPECT_EQ(256, range.hue[m]) << "hue " << m;
  EXPECT_EQ(0, range.hue[30]);
  EXPECT_EQ(0, range.hue[330]);
  EXPECT_GT(range.hue[20], 0);
  EXPECT_LT(range.hue[20], 256);
  EXPECT_EQ(10, range.hueShift);
  EXPECT_TRUE(f.set.ranges[1].hue.empty() || f.set.ranges[1].hueShift == 0) << "one active range";
}

TEST(CorrectionTableSet, IdentityLookupTableNodes) {
  Fixture f;
  ASSERT_EQ(0, f.Build());
  ASSERT_EQ(0, AcBuildAdjustLut(&f.settings, &f.scene, &f.set));
  // Apart from the first, node i is 16 * i - 1, so the last one falls on 255.
  const int want[17] = {0, 15, 31, 47, 63, 79, 95, 111, 127, 143, 159, 175, 191, 207, 223, 239, 255};
  EXPECT_EQ(17, f.set.lutSizeR);
  EXPECT_EQ(17, f.set.lutSizeG);
  EXPECT_EQ(17, f.set.lutSizeB);
  for (int c = 0; c < 3; ++c)
    for (int i = 0; i < 17; ++i) EXPECT_EQ(want[i], f.set.lutNodes[c][i]) << "channel " << c << " node " << i;
  // Grey nodes keep their value through the identity kernel.
  for (int k = 0; k < 17; ++k) {
    // The table is indexed by red * 289 + green * 17 + blue, where 289 is 17 * 17, with three
    // bytes per node. Grey node 1 therefore starts at 3 * 307 = 921.
    const std::size_t at = 3 * (static_cast<std::size_t>(k) * 289 + k * 17 + k);
    EXPECT_EQ(want[k], f.set.lut[at]);
    EXPECT_EQ(want[k], f.set.lut[at + 1]);
    EXPECT_EQ(want[k], f.set.lut[at + 2]);
  }
  // A user point at 3 or 252 is ignored; one at 100 moves the node 95 (less than 5 away) to 100.
  Fixture p;
  // Build runs before the points are set, so the curves stay identity and the points can affect
  // only the lookup table built afterwards.
  ASSERT_EQ(0, p.Build());
  p.scene.skin.count[1] = 3;
  // 98 lies 3 above the regular node 95. The check below asks only that 98 is among the red nodes,
  // not which node gave way to it.
  p.scene.skin.x[1][0] = 3, p.scene.skin.x[1][1] = 252, p.scene.skin.x[1][2] = 98;
  ASSERT_EQ(0, AcBuildAdjustLut(&p.settings, &p.scene, &p.set));
  bool has98 = false;
  for (int i = 0; i < 17; ++i) {
    has98 |= p.set.lutNodes[0][i] == 98;
    EXPECT_NE(3, p.set.lutNodes[0][i]);
    EXPECT_NE(252, p.set.lutNodes[0][i]);
  }
  EXPECT_TRUE(has98);
}

}  // namespace

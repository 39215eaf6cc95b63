// Tone and toning adjustment of the method-7 ink table: the curve formulas at sample points,
// the toning offsets, the settings check, the toning factors and the ink limit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "driver/gd/exactmath/exact_math.h"
#include "driver/gd/halftone/method7/zamh_mode7.h"

namespace {

// Expected values computed separately from the written formulas (double precision).
struct CurveRow {
  // Level in the 256-step ramp; the curve's input there is i / 255.
  int i;
  double v[10];  // midtone 25, -25, contrast 25, -25, shadow 25, -25, highlight 25, -25, lift -50, gamma 18/22
};
// The rows sit around the places where curves begin or stop acting: the shadow columns still
// differ from i / 255 at 59 and equal it from 64 on, and the highlight columns depart from it
// between 128 and 200. The ends need not be 0 and 1: the black lift starts at 0.7232, and midtone
// -25 ends at 0.9999.
const CurveRow kCurves[] = {
    {0, {0, 0, 0, 0, 0, 0, 0, 0, 0.72319999999999995, 0}},
    {1, {0.0074792891663085833, 0.00036384808859337651, 0.00033198833631107195, 0.059852314954102669,
         0.0073214020697167752, 0.00051467200435729836, 0.0039215686274509803, 0.0039215686274509803,
         0.7233238796903152, 0.010740205216500586}},
    {30, {0.22650091593730917, 0.0087932017097496484, 0.019302381437003871, 0.28720812644896082, 0.14213823529411762,
          0.092826470588235302, 0.11764705882352941, 0.11764705882352941, 0.73118554854467732, 0.17360664068759732}},
    {59, {0.44058773265787671, 0.022157365381339, 0.074254800817181943, 0.36668627450980396, 0.23122775479302832,
          0.23150320381263617, 0.23137254901960785, 0.23137254901960785, 0.74680776614725852, 0.30191973265562638}},
    {64, {0.47602510899126277, 0.025935675322462715, 0.089299970261814854, 0.37649019607843137, 0.25098039215686274,
          0.25098039215686274, 0.25098039215686274, 0.25098039215686274, 0.750232389195709, 0.32269794126792029}},
    {128, {0.85191739941952938, 0.15200416920792148, 0.50571588204838247, 0.50198039215686274, 0.50196078431372548,
           0.50196078431372548, 0.50196078431372548, 0.50196078431372548, 0.81090931887132389, 0.56897536605403631}},
    {200, {0.97954314931662789, 0.58908430166376424, 0.93643916216236589, 0.64315686274509809, 0.78431372549019607,
           0.78431372549019607, 0.79352164292877647, 0.77517239468626953, 0.9096544707540839, 0.8197350127474422}},
    {230, {0.99288769100873731, 0.81103387761871359, 0.98579873879578739, 0.73654587252173087, 0.90196078431372551,
           0.90196078431372551, 0.95948366329247747, 0.84614909647809744, 0.95780013870984759, 0.91904199063520797}},
    {254, {0.99977602763944484, 0.99238083510565311, 0.9996680116636889, 0.94062089922505554, 0.99607843137254903,
           0.99607843137254903, 0.99953530083638387, 0.99315664557180861, 0.99847067624970787, 0.99679029820907306}},
    {255, {1, 0.99989999999999968, 1, 1, 1, 1, 1, 0.99995058823529359, 1, 1}},
};

// Checks the curves against the table, then that neutral settings change nothing. The list of
// calls must keep the order of the columns in CurveRow::v, since index k selects both.
TEST(Mode7Adjust, CurveFormulasAtSamplePoints) {
  const std::function<int(double*)> curves[10] = {
      [](double* q) { return ZamhMidtoneCurve(q, 25); },     [](double* q) { return ZamhMidtoneCurve(q, -25); },
      [](double* q) { return ZamhContrastCurve(q, 25); },    [](double* q) { return ZamhContrastCurve(q, -25); },
      [](double* q) { return ZamhShadowCurve(q, 25); },      [](double* q) { return ZamhShadowCurve(q, -25); },
      [](double* q) { return ZamhHighlightCurve(q, 25); },   [](double* q) { return ZamhHighlightCurve(q, -25); },
      [](double* q) { return ZamhBlackLiftCurve(q, -50); },  [](double* q) { return ZamhGammaCurve(q, 18, 22); },
  };
  for (int k = 0; k < 10; ++k) {
    double q[256];
    // The curves work in place, so a fresh ramp is needed for each one.
    for (int i = 0; i < 256; ++i) q[i] = i / 255.0;
    // A return of 1 reports that the curve was applied, 0 that the setting was neutral.
    EXPECT_EQ(1, curves[k](q));
    for (const CurveRow& r : kCurves) EXPECT_NEAR(r.v[k], q[r.i], 1e-13) << "curve " << k << " at " << r.i;
  }
  double q[256];
  for (int i = 0; i < 256; ++i) q[i] = i / 255.0;
  EXPECT_EQ(0, ZamhMidtoneCurve(q, 0));
  EXPECT_EQ(0, ZamhContrastCurve(q, 0));
  EXPECT_EQ(0, ZamhShadowCurve(q, 0));
  EXPECT_EQ(0, ZamhHighlightCurve(q, 0));
  EXPECT_EQ(0, ZamhBlackLiftCurve(q, 0));
  EXPECT_EQ(0, ZamhWhiteScaleCurve(q, 0));
  // Gamma is neutral when both arguments are equal, not when they are zero.
  EXPECT_EQ(0, ZamhGammaCurve(q, 22, 22));
  // One look after all seven neutral calls is enough, because a write by any of them would remain
  // in q. The comparison is exact, since untouched doubles must keep their bits.
  for (int i = 0; i < 256; ++i) EXPECT_EQ(i / 255.0, q[i]);
  // Scale code 1 pulls the top of the ramp from 1 down to 0.9608.
  EXPECT_EQ(1, ZamhWhiteScaleCurve(q, 1));
  EXPECT_DOUBLE_EQ(0.9608, q[255]);
}

// Pins the limits of the two curves: shadow must leave levels from 60 up exactly as they were, and
// highlight the levels up to 192. The single checks at 30 and 230 show that the curves did act, as
// an idle curve would pass the loops too.
TEST(Mode7Adjust, ShadowAndHighlightTouchOnlyTheirRanges) {
  double q[256];
  for (int i = 0; i < 256; ++i) q[i] = i / 255.0;
  ZamhShadowCurve(q, 25);
  for (int i = 60; i < 256; ++i) EXPECT_EQ(i / 255.0, q[i]) << i;
  EXPECT_NE(30 / 255.0, q[30]);
  for (int i = 0; i < 256; ++i) q[i] = i / 255.0;
  ZamhHighlightCurve(q, -25);
  for (int i = 0; i <= 192; ++i) EXPECT_EQ(i / 255.0, q[i]) << i;
  EXPECT_NE(230 / 255.0, q[230]);
}

TEST(Mode7Adjust, OwnMathFunctionsAgreeWithTheLibrary) {
  for (double x : {1e-6, 0.003, 0.25, 0.5, 0.7, 0.99999, 1.0, 2.0, 1234.5}) {
    // The bound is relative to the result, but log(1) is 0 and would leave no tolerance at all,
    // hence the small absolute term.
    EXPECT_NEAR(std::log(x), kv_exact::Log(x), 1e-15 * std::fabs(std::log(x)) + 1e-16) << x;
  }
  for (double x : {-13.8, -5.0, -0.3, 0.0, 0.2, 3.0}) EXPECT_NEAR(std::exp(x), kv_exact::Exp(x), 2e-16 * std::exp(x) * 4);
  for (double x : {-1.0, -0.999, -0.5, 0.0, 0.1, 0.6, 0.95, 1.0}) EXPECT_NEAR(std::asin(x), kv_exact::Asin(x), 1e-15);
}

// The third offset is y itself; the first two are -y/2 minus and plus x times sqrt(3)/2, so the
// three add up to zero. For (30, -40) that is 20 - 25.98 = -5.98 and 20 + 25.98 = 45.98.
TEST(Mode7Adjust, ToningOffsets) {
  struct Row {
    int x, y;
    double o[3];
  } rows[] = {
      {0, 75, {-37.5, -37.5, 75}},
      {0, 0, {0, 0, 0}},
      {30, -40, {-5.9807621135331601, 45.98076211353316, -40}},
      {-50, 20, {33.301270189221924, -53.301270189221931, 20}},
      {75, 0, {-64.9519052838329, 64.9519052838329, 0}},
      {0, -75, {37.5, 37.5, -75}},
  };
  for (const Row& r : rows) {
    double o[3];
    ZamhToningOffsets(o, r.x, r.y);
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(r.o[k], o[k], 1e-12) << r.x << "," << r.y << " axis " << k;
  }
}

// The first two fields must lie in a circle of radius 75, with the edge included: (-45, 60) gives
// 2025 + 3600 = 5625 and passes. The other rows step just outside a range, such as 26 or -26 where
// 25 and -25 are accepted.
TEST(Mode7Adjust, GrayBlockRanges) {
  struct Row {
    // Signed settings travel in unsigned words, which is why negative values are cast.
    std::uint32_t g[9];
    int32_t status;
  } rows[] = {
      {{0, 0, 22, 0, 0, 0, 0, 0, 0}, 0},
      {{60, 60, 22, 0, 0, 0, 0, 0, 0}, 6},                                   // 7200 > 5625
      {{static_cast<std::uint32_t>(-45), 60, 22, 25, -25u, 25, -25u, -50u, 1}, 0},  // 5625
      {{0, 0, 0, 0, 0, 0, 0, 0, 0}, 6},                                     // gamma 0
      {{0, 0, 22, 26, 0, 0, 0, 0, 0}, 6},
      {{0, 0, 22, 0, static_cast<std::uint32_t>(-26), 0, 0, 0, 0}, 6},
      {{0, 0, 22, 0, 0, 0, 0, 1, 0}, 6},                                    // black lift above 0
      {{0, 0, 22, 0, 0, 0, 0, static_cast<std::uint32_t>(-51), 0}, 6},
      {{0, 0, 22, 0, 0, 0, 0, 0, 2}, 6},
  };
  for (const Row& r : rows) EXPECT_EQ(r.status, ZamhCheckGrayBlock(r.g));
}

// Six channels with inks falling linearly from level 0 to zero at level 255. Channel c starts at
// 255 * (c + 10), so the channels can be told apart by value. The last one has code 0 and stands
// for the plane that is left alone.
ZamhInkTable FiveInks() {
  ZamhInkTable t{};
  t.channels = 6;
  t.levels = 256;
  const int codes[6] = {1, 2, 3, 4, 5, 0};
  for (int c = 0; c < 6; ++c) t.codes[c] = codes[c];
  for (int j = 0; j < 256; ++j)
    for (int c = 0; c < 6; ++c) t.values[j * 6 + c] = (255 - j) * (c + 10);
  return t;
}

TEST(Mode7Adjust, InkLimitTakesThreeSeventhsFromFourAndFiveAndOneSeventhFromThree) {
  ZamhInkTable t = FiveInks();
  // Level 0 has the largest sum: 255 x (10 + 11 + ... + 15) = 255 x 75 = 19125.
  ZamhInkTable once = t;
  // Places the limit 700 below the largest sum, an excess that divides evenly by seven: shares of
  // 300, 300 and 100.
  const int32_t limit = 19125 - 700;
  ASSERT_EQ(0, ZamhLimitInk(&t, limit));
  int64_t sum0 = 0;
  for (int c = 0; c < 6; ++c) sum0 += t.values[c];
  EXPECT_LE(sum0, limit);
  // First round by hand: E = 700; code 4 (channel 3) 255 x 13 = 3315 loses 300, code 5
  // (channel 4) 3570 loses 300, code 3 (channel 2) 3060 loses 100; codes 1, 2 follow 4, 5.
  const double f14 = 1 - 300.0 / 3315, f25 = 1 - 300.0 / 3570, f3 = 1 - 100.0 / 3060;
  // These are upper bounds, not equalities, because rounds after the first may cut further.
  EXPECT_LE(t.values[3], static_cast<int32_t>(3315 * f14));
  EXPECT_LE(t.values[0], static_cast<int32_t>(2550 * f14));
  EXPECT_LE(t.values[1], static_cast<int32_t>(2805 * f25));
  EXPECT_LE(t.values[2], static_cast<int32_t>(3060 * f3));
  EXPECT_EQ(once.values[5], t.values[5]);  // the free plane is never cut
  // One round only when the first already brings the sum under the limit.
  ZamhInkTable u = FiveInks();
  // The limit equals the largest sum, so it counts as kept and the table must stay identical byte
  // for byte.
  ASSERT_EQ(0, ZamhLimitInk(&u, 19125));
  EXPECT_EQ(0, std::memcmp(u.values, once.values, sizeof(u.values)));
}

// Covers an ink that the limiter should cut but that is zero: the factor must be defined, here 0,
// rather than come from a division by zero.
TEST(Mode7Adjust, InkLimitWithoutInkToTakeFromIsDefined) {
  ZamhInkTable t = FiveInks();
  for (int j = 0; j < 256; ++j) t.values[j * 6 + 3] = 0;  // no code 4 anywhere
  ASSERT_EQ(0, ZamhLimitInk(&t, 1000));
  // Light levels are included: level 254 holds only 10 + 11 + 12 + 14 + 15 = 62, far below 1000,
  // and its channel 0 must still become 0.
  for (int j = 0; j < 256; ++j) {
    EXPECT_EQ(0, t.values[j * 6 + 0]);  // codes 1 and 4 share the factor 0
  }
  // Missing altogether is a different case from being zero: with no channel of code 5 the limiter
  // refuses the table with 14.
  t.codes[4] = 9;  // no code 5
  EXPECT_EQ(14, ZamhLimitInk(&t, 1000));
}

// Builds a valid control with the same points on all three axes, so tests can use one offset and
// one expected factor for the three.
ZamhToningControl Control() {
  ZamhToningControl c{};
  c.percentage_mode = 1;
  for (auto* r : {c.range_x, c.range_y, c.range_z}) {
    r[0] = -75;
    r[1] = 75;
  }
  const int32_t p[4] = {-50, -20, 20, 50};
  // Values are percent changes and are not listed in the order of the range points; the next test
  // spells out which belongs to which.
  const int32_t y[6] = {-10, 5, 0, 8, -6, 12};
  for (int k = 0; k < 3; ++k) {
    std::memcpy(c.range_points[k], p, sizeof(p));
    std::memcpy(c.curve_points[k], y, sizeof(y));
  }
  return c;
}

TEST(Mode7Adjust, ToningFactorsInterpolateTheSortedPoints) {
  ZamhToningControl c = Control();
  // Points (x: p2, p0, p3, p1, min, max; y: c4, c2, c5, c3, c1, c0) sorted by x:
  // (-75, 5), (-50, 0), (-20, 8), (20, -6), (50, 12), (75, -10).
  struct Row {
    double offset, value;
  } rows[] = {{-75, 5}, {-62.5, 2.5}, {-50, 0}, {0, 1}, {35, 3}, {75, -10}};
  // Most rows are midpoints that can be checked by hand: -62.5 lies between 5 and 0 and gives 2.5,
  // 0 lies between 8 and -6 and gives 1, 35 lies between -6 and 12 and gives 3. A value of 3 means
  // a factor of 1.03.
  for (const Row& r : rows) {
    const double o[3] = {r.offset, r.offset, r.offset};
    double f[3];
    ASSERT_EQ(0, ZamhToningFactors(f, &c, o));
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(1 + r.value * 0.01, f[k], 1e-12) << r.offset;
  }
  // An unsupported percentage mode is refused with 14.
  c.percentage_mode = 3;
  double f[3];
  const double o[3] = {0, 0, 0};
  EXPECT_EQ(14, ZamhToningFactors(f, &c, o));
}

TEST(Mode7Adjust, ToningPointAtTwoEqualSortedValuesHasADefinedFactor) {
  ZamhToningControl c = Control();
  // Index 2 carries the value -6 and the axis minimum carries 5. Both now sit at -75, a segment of
  // zero width in which plain interpolation would divide by zero.
  for (int k = 0; k < 3; ++k) c.range_points[k][2] = -75;  // a range point on the axis minimum
  const double o[3] = {-75, -75, -75};
  double f[3];
  ASSERT_EQ(0, ZamhToningFactors(f, &c, o));
  for (int k = 0; k < 3; ++k) {
    EXPECT_TRUE(std::isfinite(f[k]));
    // The first of the two points at -75 after the stable sort is the range point (c4 = -6).
    EXPECT_NEAR(1 - 0.06, f[k], 1e-12);
  }
}

TEST(Mode7Adjust, ToningScalesTheColourInks) {
  ZamhInkTable t = FiveInks();
  ZamhToningControl c = Control();
  double o[3];
  ZamhToningOffsets(o, 0, 0);
  ASSERT_EQ(0, ZamhApplyToning(&t, &c, o));
  // Offset 0 on every axis: value 1 -> factor 1.01 for all inks but the free one.
  EXPECT_EQ(2575, t.values[0]);
  EXPECT_EQ(3090, t.values[2]);
  EXPECT_EQ(255 * 15, t.values[5]);
  ZamhToningControl empty{};
  ZamhToningOffsets(o, 10, 0);
  // A control left at zero cannot be used for toning and is refused with 19.
  EXPECT_EQ(19, ZamhApplyToning(&t, &empty, o));
}

// Resampling reads the table at x = 255 q and truncates, whereas the duty step multiplies by duty
// / 1024 and rounds halves up. The sample values are chosen so that the two roundings can be told
// apart.
TEST(Mode7Adjust, ResampleAndDuty) {
  ZamhInkTable t{};
  t.channels = 1;
  t.levels = 256;
  for (int j = 0; j < 256; ++j) t.values[j] = j * 100;
  double q[256];
  for (int i = 0; i < 256; ++i) q[i] = i / 256.0;  // x = 255 q is exact
  ZamhResampleInkTable(&t, q);
  EXPECT_EQ(0, t.values[0]);
  EXPECT_EQ(99, t.values[1]);       // x = 0.99609375: 99.6 truncated
  EXPECT_EQ(12750, t.values[128]);  // x = 127.5
  EXPECT_EQ(25400, t.values[255]);  // x = 254.0039
  ZamhScaleInkDuty(&t, 512);
  EXPECT_EQ(50, t.values[1]);       // 49.5 rounds up
  EXPECT_EQ(6375, t.values[128]);
  t.values[2] = 3;
  ZamhScaleInkDuty(&t, 512);
  EXPECT_EQ(2, t.values[2]);  // 1.5 rounds up
  ZamhInkTable u = t;
  // Neither 1024, which is a factor of one, nor -1 may change the table.
  ZamhScaleInkDuty(&u, 1024);
  ZamhScaleInkDuty(&u, -1);
  EXPECT_EQ(0, std::memcmp(u.values, t.values, sizeof(t.values)));
  u.values[0] = 60000;
  // Doubling 60000 would give 120000; the result stops at full scale.
  ZamhScaleInkDuty(&u, 2048);
  EXPECT_EQ(65280, u.values[0]);
}

}  // namespace

namespace {

// With neutral settings the whole adjustment must equal a direct call of the limiter, so no other
// step may leave a trace. The limit of 40 comes to about 10240, below the 19125 of level 0, so the
// limiter does have work here.
TEST(Mode7Adjust, NeutralSettingsLeaveTheTableButForTheInkLimit) {
  auto ctx = std::make_unique<ZamhMode7Context>();
  *ctx = ZamhMode7Context{};
  const std::uint32_t gray[9] = {0, 0, 22, 0, 0, 0, 0, 0, 0};
  // The context keeps a pointer, so the array has to outlive the calls that use it.
  ctx->gray_block = gray;
  ctx->table_gamma = 22;
  ctx->ink_limit = 40;
  ctx->full_scale = 65280;
  ZamhInkTable t = FiveInks();
  ZamhInkTable limited = t;
  // Uses the same double expression and cast for the limit, as a difference of one in rounding
  // would change the cut.
  ASSERT_EQ(0, ZamhLimitInk(&limited, static_cast<int32_t>(40 / 255.0 * 65280)));
  ASSERT_EQ(0, ZamhAdjustInkTable(&t, ctx.get()));
  EXPECT_EQ(0, std::memcmp(t.values, limited.values, sizeof(t.values)));
  // A gamma away from the table's bends the curve and resamples the table.
  ZamhInkTable g = FiveInks();
  const std::uint32_t gamma[9] = {0, 0, 11, 0, 0, 0, 0, 0, 0};
  ctx->gray_block = gamma;
  // 2550 / 255 x 65280 = 652800, far above any sum in this table, so only the gamma can account
  // for a difference.
  ctx->ink_limit = 255 * 10;  // no limit in the way
  ASSERT_EQ(0, ZamhAdjustInkTable(&g, ctx.get()));
  EXPECT_EQ(FiveInks().values[0], g.values[0]);  // q[0] = 0 stays: level 0 keeps its inks
  EXPECT_NE(FiveInks().values[6 * 128], g.values[6 * 128]);
}

}  // namespace

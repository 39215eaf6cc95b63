// The scene classifier: its arithmetic, its decision rule, and the classes of our hand-set
// weights.
#include "driver/gd/correction/ac_classifier.h"

#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "driver/gd/correction/ac_scene_stats.h"
#include "driver/gd/correction/ac_tables.h"

namespace {

AcSceneStats Scene(int value, int hue, int saturation, int greyMax = 200) {
  AcSceneStats s{};
  for (int c = 0; c < 25; ++c) {
    s.cellValue[c] = value;
    s.cellHue[c] = hue;
    s.cellSaturation[c] = saturation;
  }
  s.greyMax = greyMax;
  return s;
}

int ClassOf(const AcSceneStats& s, const std::int8_t* weights = kAcClassifierWeights) {
  std::int32_t classes[4] = {0, 7, 0, 0};
  EXPECT_EQ(0, AcClassifySceneWith(&s, weights, classes));
  EXPECT_EQ(7, classes[1]);  // slot 1 keeps what the caller put there
  int set = -1, count = 0;
  for (int i = 0; i < 4; ++i) {
    if (i != 1 && classes[i] == 100) {
      set = i;
      ++count;
    }
  }
  EXPECT_EQ(1, count);
  return set;
}

TEST(SceneClassifier, SigmoidSteps) {
  AcMatrix m;
  ASSERT_EQ(0, AcMatrixAlloc(&m, 1, 6));
  m.values = {0, 152, -152, 153, 1000000, -1000000};
  AcMatrixSigmoid(&m, 255);
  EXPECT_EQ(34404, m.values[0]);  // index 127
  EXPECT_EQ(34404, m.values[1]);
  EXPECT_EQ(34404, m.values[2]);
  EXPECT_EQ(ac_tables::kActivation[126], m.values[3]);
  EXPECT_EQ(65535, m.values[4]);  // index clamped to 0
  EXPECT_EQ(0, m.values[5]);      // index clamped to 255
  EXPECT_EQ(32767, ac_tables::kActivation[128]);
}

TEST(SceneClassifier, MultiplyChecksShapes) {
  AcMatrix a, b, r;
  ASSERT_EQ(0, AcMatrixAlloc(&a, 2, 3));
  ASSERT_EQ(0, AcMatrixAlloc(&b, 3, 1));
  a.values = {1, 2, 3, -4, 5, -6};
  b.values = {7, 8, 2000000000};
  ASSERT_EQ(0, AcMatrixMultiply(&r, a, b));
  EXPECT_EQ(7 + 16 + 6000000000LL, r.values[0]);  // no 32-bit wrap
  EXPECT_EQ(-28 + 40 - 12000000000LL, r.values[1]);
  EXPECT_EQ(-1, AcMatrixMultiply(&r, b, b));
  EXPECT_EQ(-1, AcMatrixAlloc(&a, 0, 3));
}

TEST(SceneClassifier, DecisionRule) {
  // Zero weights: both outputs at T[127] >= 32767, so the ordinary class.
  std::vector<std::int8_t> zero(1636, 0);
  EXPECT_EQ(0, ClassOf(Scene(100, 50, 50), zero.data()));
  // Output biases alone steer the decision: -128 x 65535 pushes an output below the threshold.
  std::vector<std::int8_t> w = zero;
  w[38 * 41 + 1 * 39 + 38] = -128;  // output 1 off, output 0 on: class 2
  EXPECT_EQ(2, ClassOf(Scene(100, 50, 50), w.data()));
  w = zero;
  w[38 * 41 + 0 * 39 + 38] = -128;  // output 0 off, output 1 on: class 3
  EXPECT_EQ(3, ClassOf(Scene(100, 50, 50), w.data()));
  w[38 * 41 + 1 * 39 + 38] = -128;  // both off: ordinary
  EXPECT_EQ(0, ClassOf(Scene(100, 50, 50), w.data()));
  std::int32_t classes[4] = {};
  EXPECT_EQ(-1, AcClassifyScene(nullptr, classes));
  const AcClassifierArgs none{nullptr, nullptr};
  EXPECT_EQ(-1, AcClassifyScene(&none, classes));
}

TEST(SceneClassifier, HandSetWeightsSortScenes) {
  struct Case { int value, hue, saturation, want; const char* what; } cases[] = {
      {30, 40, 60, 3, "dark"},
      {150, 85, 180, 2, "saturated green"},
      {150, 170, 200, 2, "saturated blue"},
      {150, 5, 200, 0, "saturated red"},
      {150, 85, 20, 0, "pale green"},
      {150, 0, 0, 0, "grey"},
      {30, 85, 200, 0, "dark and saturated green: both outputs"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, ClassOf(Scene(c.value, c.hue, c.saturation))) << c.what;
  std::int32_t classes[4] = {};
  const AcSceneStats dark = Scene(30, 40, 60);
  const AcClassifierArgs args{nullptr, &dark};
  ASSERT_EQ(0, AcClassifyScene(&args, classes));
  EXPECT_EQ(100, classes[3]);
}

}  // namespace

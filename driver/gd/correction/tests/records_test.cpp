// Parameter check and mode information.
#include "driver/gd/correction/ac_records.h"

#include <gtest/gtest.h>

namespace {

// Value-initialising the record zeroes each field not set here, and header and reserved9 get the
// same value in each case. A result of 11 can therefore only come from one of the four arguments.
AcParams Params(int mode, int interpolation, int sharpness, int filter) {
  AcParams p{};
  p.header = 56;
  p.mode = mode;
  p.interpolation = interpolation;
  p.sharpness = sharpness;
  p.filterLevel = filter;
  p.reserved9 = 1;
  return p;
}

// AcCheckParams gives 0 for accepted values and 11 for refused ones. The third row of cases varies
// the mode alone; the last keeps mode 3 and breaks one field at a time. Sharpness 7 passes with
// interpolation -1 but is refused with interpolation 0.
TEST(CorrectionParams, CheckAcceptsOnlyTheListedValues) {
  struct Case { int mode, interpolation, sharpness, filter, want; } cases[] = {
      {-1, -1, 0, 0, 0}, {3, 0, 0, 0, 0}, {6, 0, 5, 1, 0}, {12, 0, 10, 2, 0},
      {7, -1, 7, 0, 0},   // sharpness is not read with plain interpolation
      {0, 0, 0, 0, 11}, {1, 0, 0, 0, 11}, {2, 0, 0, 0, 11}, {4, 0, 0, 0, 11}, {5, 0, 0, 0, 11}, {13, 0, 0, 0, 11},
      {3, 1, 0, 0, 11}, {3, -2, 0, 0, 11}, {3, 0, 7, 0, 11}, {3, 0, 0, 3, 11}, {3, 0, 0, -1, 11},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.want, AcCheckParams(Params(c.mode, c.interpolation, c.sharpness, c.filter)))
        << "mode " << c.mode << " interpolation " << c.interpolation << " sharpness " << c.sharpness
        << " filter " << c.filter;
  }
}

TEST(CorrectionParams, ModeInfoOfEveryMode) {
  struct Case { int mode; int cls, a, b, c, d, g, preset; } cases[] = {
      {-1, 0, 0, 0, 0, 0, 0, 0}, {3, 1, 3, 3, 3, 3, 0, 3}, {6, 1, 3, 3, 3, 3, 0, 0}, {7, 1, 3, 3, 3, 3, 0, 1},
      {8, 1, 3, 3, 3, 3, 0, 4},  {9, 1, 3, 3, 3, 3, 0, 5}, {10, 2, 2, 4, 3, 2, 2, 0}, {11, 3, 4, 2, 3, 4, 0, 0},
      {12, 5, 3, 1, 0, 3, 0, 0},
  };
  for (const auto& c : cases) {
    AcModeInfo m;
    AcGetModeInfo(Params(c.mode, 0, 0, 0), &m);
    EXPECT_EQ(c.cls, m.modeClass) << c.mode;
    EXPECT_EQ(5, m.infoVersion);
    EXPECT_EQ(c.a, m.levelA) << c.mode;
    EXPECT_EQ(c.b, m.levelB) << c.mode;
    EXPECT_EQ(c.c, m.levelC) << c.mode;
    EXPECT_EQ(c.d, m.levelD) << c.mode;
    EXPECT_EQ(0, m.levelE);
    EXPECT_EQ(0, m.levelF);
    EXPECT_EQ(c.g, m.levelG) << c.mode;
    EXPECT_EQ(0, m.levelH);
    EXPECT_EQ(c.preset, m.preset) << c.mode;
  }
}

// One record is reused through all the calls, so the 0 expected for mode 3 also shows that the
// call overwrites the 3 left there by mode 12.
TEST(CorrectionParams, FilterStrengthAndEnlargeKind) {
  AcModeInfo m;
  // Filter level 1 and 2 give 1 and 3, except in the modes that force it off.
  for (int mode : {6, 10, 11, 12}) {
    AcGetModeInfo(Params(mode, 0, 0, 1), &m);
    EXPECT_EQ(1, m.filterStrength) << mode;
    AcGetModeInfo(Params(mode, 0, 0, 2), &m);
    EXPECT_EQ(3, m.filterStrength) << mode;
  }
  for (int mode : {3, 7, 8, 9}) {
    AcGetModeInfo(Params(mode, 0, 0, 2), &m);
    EXPECT_EQ(0, m.filterStrength) << mode;
  }
  // Each row is interpolation, sharpness and expected kind. With interpolation 0, sharpness 0, 5
  // and 10 give 2, 3 and 4, and 7 gives 0 rather than a neighbour's kind. With interpolation -1
  // even sharpness 10 gives 0.
  const int kinds[][3] = {{0, 0, 2}, {0, 5, 3}, {0, 10, 4}, {0, 7, 0}, {-1, 10, 0}};
  for (const auto& k : kinds) {
    AcGetModeInfo(Params(6, k[0], k[1], 0), &m);
    EXPECT_EQ(k[2], m.enlargeKind) << "interpolation " << k[0] << " sharpness " << k[1];
  }
}

// kAcBottomUp is combined with the code by OR and must not change the answer: code 2 is 3 bytes
// with the flag set. An unlisted code such as 3 gives 0 bytes.
TEST(CorrectionParams, LayoutCodes) {
  EXPECT_EQ(3, AcLayoutBytes(1));
  EXPECT_EQ(3, AcLayoutBytes(2 | kAcBottomUp));
  EXPECT_EQ(4, AcLayoutBytes(4));
  EXPECT_EQ(4, AcLayoutBytes(8));
  EXPECT_EQ(0, AcLayoutBytes(3));
  EXPECT_EQ(0, AcLayoutPixelKind(1));
  EXPECT_EQ(1, AcLayoutPixelKind(2));
  EXPECT_EQ(2, AcLayoutPixelKind(4));
  EXPECT_EQ(3, AcLayoutPixelKind(8 | kAcBottomUp));
  EXPECT_EQ(1, AcLayoutPixelKind(16));
}

}  // namespace

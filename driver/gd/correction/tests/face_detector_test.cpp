// The face detector on a small synthetic cascade with planted patterns, and its geometry.
#include "driver/gd/correction/ac_face_detector.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/gd/correction/ac_face_internal.h"
#include "driver/gd/correction/ac_int.h"

namespace {

// One stage of six weak classifiers, each voting when the lower half of the window is darker
// than the whole: a window with a bright upper half and a dark lower half.
const std::uint8_t kRects[] = {0, 0, 20, 20, 0, 10, 20, 10};
const std::int32_t kWeights[] = {0, -1023, 2048, 3072, 1024, 9216, 1792};
const std::int32_t kWeak[] = {-300000, 100, 600, -300000, 100, 600, -300000, 100, 600,
                              -300000, 100, 600, -300000, 100, 600, -300000, 100, 600};
const std::uint16_t kEntries[] = {(2 << 13) | 0, (2 << 13) | 1, (2 << 13) | 0, (2 << 13) | 1, (2 << 13) | 0, (2 << 13) | 1,
                                  (2 << 13) | 0, (2 << 13) | 1, (2 << 13) | 0, (2 << 13) | 1, (2 << 13) | 0, (2 << 13) | 1};
const std::int16_t kStages[] = {6};
const std::int32_t kScales[] = {2048, 1536, 1229, 1024};
const AcCascadeData kBands = {0, kRects, 2, kWeights, 7, 20, 20, kWeak, 6, kEntries, 12, kStages, 1, 1, kScales, 4,
                              {225, 40, 4, 2, 80, 360, 1331, 256, 6}};

struct Image {
  int w, h;
  std::vector<std::uint8_t> grey;
  Image(int w_, int h_) : w(w_), h(h_), grey(static_cast<std::size_t>(w) * h, 125) {}
  // A size x size square, bright on the side the face's top points to.
  void Plant(int x0, int y0, int size, int top) {
    for (int y = 0; y < size; ++y) {
      for (int x = 0; x < size; ++x) {
        bool bright;
        switch (top) {
          case 0: bright = y < size / 2; break;       // upright
          case 1: bright = x >= size / 2; break;      // top to the right
          case 2: bright = x < size / 2; break;       // top to the left
          default: bright = y >= size / 2; break;     // upside down
        }
        grey[static_cast<std::size_t>(y0 + y) * w + x0 + x] = bright ? 200 : 50;
      }
    }
  }
};

struct Detector {
  AcFaceDetector d;
  Detector(int views) {
    EXPECT_EQ(0, AcDetectorOpen(&d));
    EXPECT_EQ(0, AcDetectorCreateConfig(&d));
    d.frontal = &kBands;
    d.profile = nullptr;
    d.eyes = nullptr;
    EXPECT_EQ(0, AcDetectorApply(&d, {35, 20, 240, views, 0, 1, 500, 0}));
  }
  ~Detector() { AcDetectorClose(&d); }
  std::int32_t Run(const Image& im) {
    const AcDetectorImage image{im.grey.data(), im.w, im.h, im.w, 1};
    return AcDetectorRun(&d, &image);
  }
};

TEST(FaceDetector, FindsAPlantedPatternInItsView) {
  Image im(160, 120);
  im.Plant(60, 40, 40, 0);
  Detector det(1);
  ASSERT_EQ(0, det.Run(im));
  ASSERT_GE(det.d.list->count, 1);
  const AcDetection& f = det.d.list->detections[0];
  EXPECT_NEAR(60, f.x, 6);
  EXPECT_NEAR(40, f.y, 6);
  EXPECT_NEAR(40, f.w, 8);
  EXPECT_EQ(1, f.viewMask);
  EXPECT_EQ(0, f.pass);
  EXPECT_GE(f.hits, 3);
  // No eye cascade: the eye record is all -1.
  for (int i = 0; i < 16; ++i) EXPECT_EQ(-1, det.d.list->eyes[0][i]);
  // A flat image holds nothing.
  Image flat(160, 120);
  ASSERT_EQ(0, det.Run(flat));
  EXPECT_EQ(0, det.d.list->count);
}

// Stripes 20 pixels wide: across the image they are "bright above dark" only for the upright
// and upside-down views, along it only for the two quarter turns.
Image Stripes(bool horizontal) {
  Image im(160, 120);
  for (int y = 0; y < im.h; ++y) {
    for (int x = 0; x < im.w; ++x) {
      const int band = (horizontal ? y : x) / 20;
      im.grey[static_cast<std::size_t>(y) * im.w + x] = band % 2 == 0 ? 200 : 50;
    }
  }
  return im;
}

TEST(FaceDetector, ViewsOfTheStripes) {
  for (bool horizontal : {true, false}) {
    const Image im = Stripes(horizontal);
    Detector all(15);
    ASSERT_EQ(0, all.Run(im));
    ASSERT_GE(all.d.list->count, 1) << horizontal;
    for (int i = 0; i < all.d.list->count; ++i) {
      const int m = all.d.list->detections[i].viewMask;
      if (horizontal) {
        EXPECT_TRUE(m == 1 || m == 8) << m;
      } else {
        EXPECT_TRUE(m == 2 || m == 4) << m;
      }
    }
    Detector upright(1);
    ASSERT_EQ(0, upright.Run(im));
    if (horizontal) {
      EXPECT_GE(upright.d.list->count, 1);
    } else {
      EXPECT_EQ(0, upright.d.list->count);
    }
  }
}

TEST(FaceDetector, TwoPatternsAreBothFound) {
  Image im(200, 120);
  im.Plant(20, 30, 40, 0);
  im.Plant(130, 40, 40, 0);
  Detector det(1);
  ASSERT_EQ(0, det.Run(im));
  bool left = false, right = false;
  for (int i = 0; i < det.d.list->count; ++i) {
    const AcDetection& d = det.d.list->detections[i];
    const int cx = d.x + d.w / 2, cy = d.y + d.h / 2;
    // Every detection is centred inside one of the squares.
    const bool inLeft = cx >= 20 && cx < 60 && cy >= 30 && cy < 70;
    const bool inRight = cx >= 130 && cx < 170 && cy >= 40 && cy < 80;
    EXPECT_TRUE(inLeft || inRight) << d.x << "," << d.y << " " << d.w;
    left |= inLeft;
    right |= inRight;
  }
  EXPECT_TRUE(left);
  EXPECT_TRUE(right);
}

TEST(FaceDetector, ImageAreaAndSettingsChecks) {
  Detector det(1);
  // The area: 320 x 240 runs, larger or smaller does not.
  EXPECT_EQ(0, AcDetectorSetImageArea(&det.d, 320, 240, 0, 0, 0, 0));
  EXPECT_EQ(-3, AcDetectorSetImageArea(&det.d, 321, 200, 0, 0, 0, 0));
  EXPECT_EQ(-3, AcDetectorSetImageArea(&det.d, 19, 100, 0, 0, 0, 0));
  EXPECT_EQ(0, AcDetectorSetImageArea(&det.d, 300, 200, -1, -1, 300, 200));
  EXPECT_EQ(-3, AcDetectorSetImageArea(&det.d, 300, 200, -1, 0, 300, 200));
  EXPECT_EQ(0, AcDetectorSetSearchRect(&det.d, -1, -1, -1, -1));
  EXPECT_EQ(0, AcDetectorSetSearchRect(&det.d, 0, 0, 319, 319));
  EXPECT_EQ(-3, AcDetectorSetSearchRect(&det.d, 10, 0, 5, 5));
  EXPECT_EQ(-3, AcDetectorSetSearchRect(&det.d, 0, 0, 320, 10));
  struct Case { AcDetectorSettings s; int want; } cases[] = {
      {{35, 20, 240, 1, 0, 1, 500, 0}, 0},   {{36, 20, 240, 1, 0, 1, 500, 0}, -1}, {{10, 19, 240, 1, 0, 1, 500, 0}, -1},
      {{10, 20, 241, 1, 0, 1, 500, 0}, -1},  {{10, 30, 25, 1, 0, 1, 500, 0}, -1},  {{10, 20, 240, 16, 0, 1, 500, 0}, -1},
      {{10, 20, 240, 1, 3, 1, 500, 0}, -1},  {{10, 20, 240, 1, 0, 0, 500, 0}, -1}, {{10, 20, 240, 1, 0, 4, 500, 0}, -1},
      {{10, 20, 240, 1, 0, 1, 1001, 0}, -1}, {{10, 20, 240, 1, 0, 1, 500, 1000001}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(c.want, AcDetectorApply(&det.d, c.s));
  // The run: more than 320 x 240 (either way round) or past the image is refused.
  Image wide(321, 200);
  EXPECT_EQ(-3, det.Run(wide));
  Image portrait(240, 320);
  EXPECT_EQ(0, det.Run(portrait));
  Image im(100, 100);
  EXPECT_EQ(0, AcDetectorSetImageArea(&det.d, 200, 200, 0, 0, 0, 0));
  EXPECT_EQ(-3, det.Run(im));
}

TEST(FaceDetector, CornersGrowWithTheEyesAndShrinkWithout) {
  AcDetectionList list;
  list.count = 1;
  list.detections[0] = {4, 100, 100, 40, 40, 1, 500, 0, 0};
  for (int i = 0; i < 16; ++i) list.eyes[0][i] = -1;
  std::int32_t a[2], b[2], c[2], d[2], score;
  ASSERT_EQ(0, AcDetectorGetFaceCorners(&list, 0, a, b, c, d, &score));
  // Without eyes: shrunk by 40 / 16 = 2 on each side, axis-aligned.
  EXPECT_EQ(102, a[0]);
  EXPECT_EQ(102, a[1]);
  EXPECT_EQ(138, b[0]);  // corner 1 is the top-right
  EXPECT_EQ(102, b[1]);
  EXPECT_EQ(102, c[0]);  // corner 2 the bottom-left
  EXPECT_EQ(138, c[1]);
  EXPECT_EQ(800, score);  // confidence 500 and four hits
  list.detections[0].confidence = 400;
  ASSERT_EQ(0, AcDetectorGetFaceCorners(&list, 0, a, b, c, d, &score));
  EXPECT_EQ(400, score);
  // Eyes 30 pixels apart, level, at row 110: the box grows by 11 on each side and the point a
  // quarter down from the top edge's middle lands on the eye midpoint.
  const std::int32_t eyes[16] = {105, 108, 105, 112, 111, 108, 111, 112, 135, 108, 135, 112, 141, 108, 141, 112};
  std::memcpy(list.eyes[0], eyes, sizeof eyes);
  ASSERT_EQ(0, AcDetectorGetFaceCorners(&list, 0, a, b, c, d, &score));
  EXPECT_EQ(62, b[0] - a[0]);
  EXPECT_EQ(a[1], b[1]);
  const int midX = (a[0] + b[0]) / 2, quarterY = a[1] + (c[1] - a[1]) / 4;
  EXPECT_NEAR(123, midX, 1);
  EXPECT_NEAR(110, quarterY, 1);
  EXPECT_EQ(-3, AcDetectorGetFaceCorners(&list, 1, a, b, c, d, &score));
}

TEST(FaceDetector, TurnedCornersAndRelabelledViews) {
  AcDetection d{1, 0, 100, 100, 100, 1, 500, 1, 0};
  std::int32_t p[4][2];
  AcDetectionCorners(d, p);
  EXPECT_EQ(0, p[0][0]);
  EXPECT_EQ(50, p[1][0]);    // B = (x + 512 h / 1024, y + 887 h / 1024)
  EXPECT_EQ(186, p[1][1]);
  EXPECT_EQ(86, p[2][0]);    // C = (x + 887 w / 1024, y - 512 w / 1024)
  EXPECT_EQ(50, p[2][1]);
  d.rotation = 0;
  d.viewMask = 2;            // top to the right: A is the old C
  AcDetectionCorners(d, p);
  EXPECT_EQ(100, p[0][0]);
  EXPECT_EQ(100, p[0][1]);
  EXPECT_EQ(0, p[1][0]);     // B is the old A
  EXPECT_EQ(100, p[1][1]);
}

TEST(FaceDetector, IntegerSquareRoot) {
  const std::uint32_t cases[][2] = {{0, 0}, {1, 1}, {15, 3}, {16, 4}, {3686400u, 1920},
                                    {4294836224u, 65534}, {4294836225u, 65535}, {4294967295u, 65535}, {268435455u, 16383}};
  for (const auto& c : cases) EXPECT_EQ(c[1], AcIsqrt(c[0])) << c[0];
}

TEST(FaceDetector, RotatedIntegralStaysInsideTheImage) {
  // Sample positions on the last column and row read their neighbours clamped to the edge.
  std::vector<std::uint8_t> grey(20 * 20, 255);
  AcIntegral in;
  const std::int64_t total = AcIntegralRotated(grey.data(), 20, 20, 0, 0, 19, 19, -10, -10, 9, 9, 0, 1 << 20, false, &in);
  EXPECT_EQ(255 * 400, total);
  EXPECT_EQ(21, in.width);
}

// A cascade of 60 stages of 10 weak classifiers that every textured window passes in every view:
// each classifier votes whatever its feature, and no vote is needed. Its detections never become
// known regions, which would spare the windows they cover.
struct PassingCascade {
  static constexpr int kStages = 60, kPerStage = 10, kWeakCount = kStages * kPerStage;
  std::vector<std::int32_t> weak;
  std::vector<std::uint16_t> entries;
  std::vector<std::int16_t> stages = std::vector<std::int16_t>(kStages, kPerStage);
  const std::int32_t scales[1] = {1024};
  AcCascadeData data{};
  PassingCascade() {
    for (int k = 0; k < kWeakCount; ++k) {
      weak.insert(weak.end(), {0x7FFFFFFF, 100, 0});
      entries.insert(entries.end(), {(2 << 13) | 0, (2 << 13) | 1});
    }
    data = {0, kRects, 2, kWeights, 7, 20, 20, weak.data(), kWeakCount, entries.data(),
            static_cast<std::int32_t>(entries.size()), stages.data(), kStages, 1, scales, 1,
            {225, 40, 4, 2, 80, 360, 1331, 256, 1 << 20}};  // no window count makes a known region
  }
};

TEST(FaceScan, AScaleStopsAtItsShareOfTheRegion) {
  // Noise passes every stage of the cascade at every window in all four views: scanned whole,
  // the one scale would evaluate some 7.7 million weak classifiers on this 100 x 100 region.
  // It takes rows only while it stays within its share (kAcScaleWorkPerCell a cell).
  const PassingCascade cascade;
  AcDetectorConfig c;
  c.viewFlags = 15;
  ASSERT_EQ(0, AcBuildCascade(&c, &cascade.data));
  c.scratch.optional = 0;
  std::vector<std::uint8_t> noise(100 * 100);
  std::uint32_t x = 12345;
  for (auto& v : noise) {
    x = x * 1103515245u + 12345u;
    v = static_cast<std::uint8_t>(x >> 24);
  }
  AcIntegralTile(noise.data(), 100, 100, 0, 0, 100, 100, false, &c.integral);
  AcScanContext ctx;
  ctx.integral = &c.integral;
  ctx.maxWindow = 40;
  ctx.minWindow = 0;
  EXPECT_EQ(0, AcScanScales(&c, &ctx)) << "windows were found";
  const std::uint64_t cells = static_cast<std::uint64_t>(c.integral.width) * c.integral.height;
  const std::uint64_t budget = kAcScaleWorkPerCell * cells;
  // One row may run past the share: every column through the whole cascade in four views (its
  // first stage twice, in the row's coarse pass and again with the rest).
  const std::uint64_t row =
      static_cast<std::uint64_t>(c.integral.width) * (PassingCascade::kWeakCount + PassingCascade::kPerStage) * 4;
  EXPECT_GE(c.scaleWork, budget) << "the scan reached its share";
  EXPECT_LE(c.scaleWork, budget + row) << "and stopped within a row of it";
}

// A grey picture with the structure of a photograph at every scale: soft blobs, edges, bars and
// grain, so that many windows pass the first stages of the real cascades.
std::vector<std::uint8_t> Textured(int w, int h, std::uint32_t seed) {
  std::vector<std::uint8_t> g(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      seed = seed * 1103515245u + 12345u;
      int v = 128 + ((x * 7 + y * 3) % 97) - 48 + static_cast<int>(seed >> 28) * 3;
      if (((x / 9) + (y / 13)) % 3 == 0) v -= 60;
      const int dx = x % 40 - 20, dy = y % 36 - 18;
      if (dx * dx + dy * dy < 120) v += 70;
      g[static_cast<std::size_t>(y) * w + x] = static_cast<std::uint8_t>(std::clamp(v, 0, 255));
    }
  return g;
}

// The scan rows' windows eight at a time against the same windows one by one: for every scale of
// the real cascades, both first columns of a scale's rows, some windows skipped, all four views
// and one, mirrored and not, on regions whose widths leave every tail of a block of eight; and
// runs of neighbouring windows (the walks between a row's stepped columns) both ways.
// One stage whose accept thresholds do not imply its final one (votes against come last): a
// window with a single view may pass by an accept threshold with a final sum below the final
// threshold.
const std::int32_t kEarlyWeak[] = {-300000, 100, 0,   -100000, 100, 0,   0, 100, 0,      100000, 100, 0,
                                   -200000, -150, 200, 50000, -150, 200, -50000, -150, 200, 200000, -150, 150};
const std::uint16_t kEarlyEntries[] = {(2 << 13) | 0, (2 << 13) | 1, (2 << 13) | 0, (2 << 13) | 1,
                                       (2 << 13) | 0, (2 << 13) | 1, (2 << 13) | 0, (2 << 13) | 1,
                                       (2 << 13) | 0, (2 << 13) | 1, (2 << 13) | 0, (2 << 13) | 1,
                                       (2 << 13) | 0, (2 << 13) | 1, (2 << 13) | 0, (2 << 13) | 1};
const std::int16_t kEarlyStages[] = {8};
const std::int32_t kEarlyScales[] = {2048, 1536, 1024};
const AcCascadeData kEarlyAccept = {0, kRects, 2, kWeights, 7, 20, 20, kEarlyWeak, 8, kEarlyEntries, 16, kEarlyStages,
                                    1, 1, kEarlyScales, 3, {225, 40, 4, 2, 80, 360, 1331, 256, 6}};

TEST(FaceScan, RowWindowsEightAtATimeMatchOneByOne) {
  if (!ac::HasAvx2()) GTEST_SKIP() << "no 256-bit kernels on this processor";
  if (AcFrontalCascade() == nullptr) GTEST_SKIP() << "built without the cascades";
  const std::pair<const AcCascadeData*, bool> cascades[] = {
      {AcFrontalCascade(), true}, {AcProfileCascade(), true}, {&kEarlyAccept, false}};
  std::uint64_t windows = 0, passedAll = 0, runWindows = 0;
  for (const auto& [cd, acceptImpliesFinal] : cascades) {
    if (cd == nullptr) continue;
    for (const int width : {61, 97, 150}) {
      const int height = 90;
      const std::vector<std::uint8_t> grey = Textured(width, height, 99u + static_cast<std::uint32_t>(width));
      for (const int views : {15, 1}) {
        for (const int pass : {0, 2}) {
          AcDetectorConfig c;
          c.viewFlags = static_cast<std::uint8_t>(views);
          ASSERT_EQ(0, AcBuildCascade(&c, cd));
          ASSERT_TRUE(c.scratch.blockable);
          ASSERT_EQ(acceptImpliesFinal, c.scratch.acceptImpliesFinal);
          AcIntegralTile(grey.data(), width, height, 0, 0, width, height, false, &c.integral);
          if (views == 15) c.known.push_back({static_cast<std::int16_t>(width / 2), 20, 24, 30});
          const std::int32_t stride = c.integral.width, rows = c.integral.height;
          for (int i = 0; i < cd->scaleCount; ++i) {
            const std::int32_t I = static_cast<std::int32_t>((static_cast<std::int64_t>(cd->scales[i]) * cd->baseWidth + 512) >> 10);
            if (I + 2 >= std::min(stride, rows)) continue;
            AcScanContext ctx;
            ctx.integral = &c.integral;
            ctx.pass = pass;
            ctx.columnStep = std::max<std::int32_t>(cd->scan[2], (I * (cd->scan[0] * 1024 / 1000) + 512) >> 10);
            AcRunFirstBlock(&c.scratch);
            AcScaleCascade(&c, cd->scales[i], false, pass);
            AcPrepareRowLayout(&c, &ctx);
            ctx.darkThreshold = 85LL * I * I;
            const std::int32_t limit = stride - I - 2;
            for (std::int32_t y = 0; y < rows - I - 1; y += 3) {
              std::int32_t passing = -1;
              for (const std::int32_t first : {0, ctx.columnStep >> 1}) {
                std::int32_t count = 0;
                while (first + count * ctx.columnStep < limit) ++count;
                std::vector<std::uint8_t> skip(static_cast<std::size_t>(count)), wide(skip.size()), one(skip.size());
                for (std::int32_t j = 0; j < count; ++j) skip[j] = (j + y) % 7 == 3;
                c.maskMap.assign(static_cast<std::size_t>(stride), 0);
                c.scaleWork = 0;
                ctx.darkWindows = 0;
                ASSERT_TRUE(AcEvalRowWindows(&c, &ctx, y, first, count, views, skip.data(), wide.data()));
                const std::vector<std::uint8_t> wideMap = c.maskMap;
                const std::uint64_t wideWork = c.scaleWork;
                const std::int32_t wideDark = ctx.darkWindows;
                c.maskMap.assign(static_cast<std::size_t>(stride), 0);
                c.scaleWork = 0;
                ctx.darkWindows = 0;
                for (std::int32_t j = 0; j < count; ++j)
                  one[j] = !skip[j] && AcEvalWindow(&c, &ctx, first + j * ctx.columnStep, y, views) == 0;
                const std::string where = "cascade " + std::to_string(cd->id) + ", width " + std::to_string(width) +
                                          ", views " + std::to_string(views) + ", pass " + std::to_string(pass) +
                                          ", window " + std::to_string(I) + ", row " + std::to_string(y) +
                                          ", first column " + std::to_string(first);
                ASSERT_EQ(one, wide) << where;
                ASSERT_EQ(c.maskMap, wideMap) << where;
                ASSERT_EQ(c.scaleWork, wideWork) << where;
                ASSERT_EQ(ctx.darkWindows, wideDark) << where;
                windows += static_cast<std::uint64_t>(count);
                for (std::int32_t j = 0; j < count; ++j)
                  if (one[j]) ++passedAll, passing = first + j * ctx.columnStep;
              }
              // Runs of neighbouring windows both ways, stopping at the first that fails or
              // overlaps the known region, against the windows tested in turn.
              for (const std::int32_t dir : {1, -1}) {
                // From near a window that passed (where the walks between columns go), or anywhere.
                const std::int32_t near = passing >= 0 ? passing : (y * 5 + I) % std::max(1, limit - 1);
                const std::int32_t length = 2 + (y * 7) % 23, shift = y % 3;
                const std::int32_t from = std::clamp(near + dir * shift, 0, limit - 1);
                const std::int32_t to = dir > 0 ? std::min(limit, from + length) : std::max(-1, from - length);
                c.maskMap.assign(static_cast<std::size_t>(stride), 0);
                c.scaleWork = 0;
                ctx.darkWindows = 0;
                ASSERT_TRUE(AcEvalWindowRun(&c, &ctx, y, from, to, dir, views));
                const std::vector<std::uint8_t> wideMap = c.maskMap;
                const std::uint64_t wideWork = c.scaleWork;
                const std::int32_t wideDark = ctx.darkWindows;
                c.maskMap.assign(static_cast<std::size_t>(stride), 0);
                c.scaleWork = 0;
                ctx.darkWindows = 0;
                std::int32_t walked = 0;
                for (std::int32_t q = from; q != to; q += dir, ++walked)
                  if (AcFindKnownOverlap(&c, q, y, &ctx) != 0 || AcEvalWindow(&c, &ctx, q, y, views) != 0) break;
                const std::string where = "run from " + std::to_string(from) + " to " + std::to_string(to) + ", cascade " +
                                          std::to_string(cd->id) + ", width " + std::to_string(width) + ", views " +
                                          std::to_string(views) + ", window " + std::to_string(I) + ", row " +
                                          std::to_string(y);
                ASSERT_EQ(c.maskMap, wideMap) << where;
                ASSERT_EQ(c.scaleWork, wideWork) << where;
                ASSERT_EQ(ctx.darkWindows, wideDark) << where;
                runWindows += static_cast<std::uint64_t>(walked);
              }
            }
          }
        }
      }
    }
  }
  EXPECT_GT(windows, 10000u);
  EXPECT_GT(passedAll, 100u) << "windows through the whole first block";
  EXPECT_GT(runWindows, 1000u) << "windows passed in runs";
}

// The whole detector gives the same list with the wide kernels and without.
TEST(FaceScan, DetectionsTheSameWithAndWithoutTheWideKernels) {
  if (AcFrontalCascade() == nullptr) GTEST_SKIP() << "built without the cascades";
  for (const int w : {320, 203}) {
    const int h = 240;
    std::vector<std::uint8_t> grey = Textured(w, h, 7u + static_cast<std::uint32_t>(w));
    AcDetectionList lists[2];
    for (int portable = 0; portable < 2; ++portable) {
      ac::PortableKernelsOnly() = portable == 1;
      AcFaceDetector d;
      ASSERT_EQ(0, AcDetectorOpen(&d));
      ASSERT_EQ(0, AcDetectorCreateConfig(&d));
      ASSERT_EQ(0, AcDetectorApply(&d, {35, 20, 240, 15, 2, 3, 100, 0}));
      const AcDetectorImage image{grey.data(), w, h, w, 1};
      AcDetectorRun(&d, &image);
      lists[portable] = *d.list;
      AcDetectorClose(&d);
    }
    ac::PortableKernelsOnly() = false;
    ASSERT_EQ(lists[0].count, lists[1].count) << w;
    EXPECT_EQ(0, std::memcmp(&lists[0], &lists[1], sizeof lists[0])) << w;
  }
}

}  // namespace

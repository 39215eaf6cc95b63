// The statistics program, its collection into the statistics record, and whole runs over
// synthetic samples.
#include "driver/gd/correction/ac_stats_program.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "driver/gd/correction/ac_reference.h"
#include "driver/gd/correction/ac_scene_sample.h"
#include "driver/gd/correction/ac_scene_stats.h"

namespace {

// Goes from mode to mode information to engine settings. Only the mode is set in the parameters,
// as AcCheckParams plays no part here.
AcEngineSettings DefaultSettings(int mode = 6) {
  AcParams p{};
  p.mode = mode;
  AcModeInfo m;
  AcGetModeInfo(p, &m);
  AcWorkConfig cfg{};
  AcEngineSettings s;
  EXPECT_EQ(0, AcDefaultEngineSettings(&cfg, &m, &s));
  return s;
}

// Frees the program in its destructor, so the nodes are released even when a failed ASSERT leaves
// the test early.
struct Program {
  AcStatsProgram p{};
  ~Program() { AcFreeStatsProgram(&p); }
};

TEST(StatsProgram, BuildsTheTwentyNodes) {
  const AcEngineSettings s = DefaultSettings();
  Program prog;
  ASSERT_EQ(0, AcBuildStatsProgram(&s, &prog.p));
  ASSERT_EQ(20, prog.p.count);
  // Kind and number of results by node position. The order matters, since the tests below address
  // nodes by fixed index.
  const int kinds[20] = {0, 0, 1, 1, 2, 3, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4, 4};
  const int results[20] = {2, 1, 4, 1, 1, 3, 1, 2, 2, 2, 2, 3, 1, 1, 1, 1, 2, 3, 1, 1};
  for (int n = 0; n < 20; ++n) {
    const AcStatsNode& node = prog.p.nodes[n];
    EXPECT_EQ(kinds[n], node.kind) << n;
    EXPECT_EQ(results[n], node.resultCount) << n;
    EXPECT_EQ(AC_SET_COLUMNS, node.settings[0].kind);
    EXPECT_EQ(AC_SET_ROWS, node.settings[1].kind);
    EXPECT_EQ(node.settings[0].value, node.settings[1].value);
  }
  // Nodes 4 and 16 divide the sample into 5 by 5 cells, which matches the 25 cell entries read in
  // the uniform picture tests.
  EXPECT_EQ(5, prog.p.nodes[4].settings[0].value);
  EXPECT_EQ(5, prog.p.nodes[16].settings[0].value);
  // Node 6: grey range then region 1's hue, saturation and value.
  const AcStatsNode& n6 = prog.p.nodes[6];
  ASSERT_EQ(6, n6.settingCount);
  EXPECT_EQ(0, n6.settings[2].block[0]);
  EXPECT_EQ(1, n6.settings[2].block[1]);
  EXPECT_EQ(254, n6.settings[2].block[2]);
  for (int k = 0; k < 3; ++k) {
    // The first number selects the range, 4 for hue, 5 for saturation and 6 for value; low and
    // high follow. Hue is also range 4 in the cell histogram test.
    EXPECT_EQ(4 + k, n6.settings[3 + k].block[0]);
    EXPECT_EQ(s.reference.groupRanges[0][k].low, n6.settings[3 + k].block[1]);
    EXPECT_EQ(s.reference.groupRanges[0][k].high, n6.settings[3 + k].block[2]);
  }
  // Node 0's extrema parameters and storage.
  EXPECT_EQ(AC_SET_EXTREMA, prog.p.nodes[0].settings[2].kind);
  EXPECT_EQ(2, prog.p.nodes[0].settings[2].block[0]);
  EXPECT_EQ(10, prog.p.nodes[0].settings[2].block[1]);
  EXPECT_EQ(5, prog.p.nodes[0].settings[2].block[2]);
  const auto* x = static_cast<const AcExtremaResult*>(prog.p.nodes[1].results[0].storage);
  EXPECT_EQ(3, x->channels);
  EXPECT_EQ(20, x->capacity);
}

TEST(StatsProgram, RefusesShortProgramsAndMissingStorage) {
  AcStatsNode nodes[19] = {};
  // 19 nodes are one short of the 20 the program needs.
  EXPECT_EQ(-1, AcAllocStatsProgram(nodes, 19));
  EXPECT_EQ(-1, AcAllocStatsProgram(nullptr, 20));
  AcResultEntry none{AC_RES_MEAN, nullptr};
  std::int16_t kind = -1;
  void* storage;
  EXPECT_EQ(-1, AcGetResultBlock(&none, 0, &kind, &storage));
  // The kind is reported even though the call fails for lack of storage; the storage pointer has
  // no value to rely on then.
  EXPECT_EQ(AC_RES_MEAN, kind);
  AcFreeStatsProgram(nullptr);
  AcFreeStatsNode(nullptr);
}

// Fills a result of the program with one value everywhere.
void FillAll(AcStatsProgram& p, std::int32_t value, std::uint32_t count) {
  // Runs over a fixed 20 nodes, so the program must have been built first. Counters take the
  // count, other results the value in each channel and cell, and extrema results stay as they were
  // built.
  for (int n = 0; n < 20; ++n) {
    for (int i = 0; i < p.nodes[n].resultCount; ++i) {
      AcResultEntry& e = p.nodes[n].results[i];
      if (e.kind == AC_RES_COUNTED) {
        static_cast<AcCountResult*>(e.storage)->counter = count;
      } else if (e.kind != AC_RES_EXTREMA) {
        auto* r = static_cast<AcChannelResult*>(e.storage);
        for (int k = 0; k < r->channels * r->cells; ++k) r->values[k] = value;
      }
    }
  }
}

TEST(StatsProgram, CollectionCapsBinsScalesHueAndSkipsSharesWithoutPixels) {
  const AcEngineSettings s = DefaultSettings();
  Program prog;
  ASSERT_EQ(0, AcBuildStatsProgram(&s, &prog.p));
  FillAll(prog.p, 256, 0);
  AcSceneStats st;
  // The fill pattern shows which fields the collection leaves alone. With a pixel count of 0 a
  // share would need a division by zero, so shares are skipped and keep 0x5A.
  std::memset(&st, 0x5A, sizeof st);
  ASSERT_EQ(0, AcCollectSceneStats(&prog.p, &st));
  EXPECT_EQ(0u, st.pixelCount);
  EXPECT_EQ(0x5A, st.regionShare2);  // no pixels: shares keep their contents
  EXPECT_EQ(0x5A, st.rgbBoxShare);
  EXPECT_EQ(255u, st.greyLevels);    // 256 occupied bins are stored as 255
  EXPECT_EQ(255u, st.blueLevels);
  EXPECT_EQ(0, st.lowPoint.c[0]);    // low 8 bits of 256
  FillAll(prog.p, 255, 50);
  ASSERT_EQ(0, AcCollectSceneStats(&prog.p, &st));
  // Hue bytes are scaled back to degrees: 255 * 359 / 255 = 359. With every counter at 50, a
  // region share is 50 of 50, or 100 percent.
  EXPECT_EQ(359, st.hueMax);
  EXPECT_EQ(359, st.hueMin);
  EXPECT_EQ(100, st.regionShare2);
  EXPECT_EQ(0, st.outsideGreyShare);  // (50 - 50) / 50
  FillAll(prog.p, 0, 50);
  ASSERT_EQ(0, AcCollectSceneStats(&prog.p, &st));
  EXPECT_EQ(0, st.hueMax);
  // A result without storage stops the collection with -1.
  void* saved = prog.p.nodes[13].results[0].storage;
  prog.p.nodes[13].results[0].storage = nullptr;
  EXPECT_EQ(-1, AcCollectSceneStats(&prog.p, &st));
  prog.p.nodes[13].results[0].storage = saved;
}

struct Sample {
  AcSceneSample* s = nullptr;
  ~Sample() { AcFreeSceneSample(s); }
};

// A full-size picture of one colour run through sampling and the program.
AcSceneStats RunUniform(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  const AcEngineSettings settings = DefaultSettings();
  // 640 x 480 has the aspect of the 320 x 240 sample, so nothing is cropped and each side is
  // halved.
  AcAnalysisContext ctx{640, 480, 0, 8, 640 * 3, nullptr, nullptr};
  Sample sample;
  EXPECT_EQ(0, AcPrepareSceneSample(&ctx, &settings, &sample.s));
  std::vector<std::uint8_t> row(640 * 3);
  for (int x = 0; x < 640; ++x) {
    row[3 * x] = r;
    row[3 * x + 1] = g;
    row[3 * x + 2] = b;
  }
  // All source rows have to go through the sampler before the program runs, since it reads the
  // finished sample. One buffer serves for every row because the rows are identical.
  for (int y = 0; y < 480; ++y) EXPECT_EQ(0, AcSampleRow(sample.s->layout, row.data(), sample.s->pixels, 0, y, 640));
  AcSceneStats st{};
  EXPECT_EQ(0, AcRunStatsProgram(sample.s, &st));
  return st;
}

TEST(StatsProgram, UniformGreyPicture) {
  const AcSceneStats st = RunUniform(128, 128, 128);
  // Every sample pixel is counted, 320 * 240 = 76800, and a single colour occupies one bin in each
  // histogram.
  EXPECT_EQ(320u * 240u, st.pixelCount);
  EXPECT_EQ(0, st.greySpread);
  EXPECT_EQ(1u, st.greyLevels);
  EXPECT_EQ(1u, st.redLevels);
  EXPECT_EQ(128u, st.greyMax);
  // Both tone points and every cell mean are the L*a*b* of the one colour.
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(st.lowPoint.c[k], st.highPoint.c[k]);
    for (int c = 0; c < 25; ++c) {
      EXPECT_EQ(st.lowPoint.c[k], st.cellMean[c].c[k]) << c;
      EXPECT_EQ(st.lowPoint.c[k], st.cellMedian[c].c[k]) << c;
    }
  }
  EXPECT_NEAR(128, st.lowPoint.c[1], 1);
  EXPECT_NEAR(128, st.lowPoint.c[2], 1);
  EXPECT_EQ(0, st.neutralShare);      // grey pixels never pass a neutral node
  EXPECT_EQ(100, st.saturationShare); // every pixel has saturation 0
  EXPECT_EQ(0, st.cellSaturation[12]);
  // The cell value is 128 although AcHsvBytes writes 0 as the value byte of a grey pixel, so the
  // two must not be taken for the same quantity.
  EXPECT_EQ(128u, st.cellValue[12]);
}

TEST(StatsProgram, UniformSaturatedColour) {
  // Hue 124.6 degrees, saturation 130 / 160, value 160.
  const AcSceneStats st = RunUniform(30, 160, 40);
  EXPECT_EQ(0, st.saturationShare);
  EXPECT_EQ(0, st.greySpread);
  for (int c = 0; c < 25; ++c) {
    EXPECT_NEAR(124.6 * 255 / 359, st.cellHue[c], 1) << c;
    EXPECT_NEAR(130.0 / 160 * 255, st.cellSaturation[c], 1) << c;
    EXPECT_EQ(160u, st.cellValue[c]) << c;
  }
  // A step of one hue byte is 359 / 255, about 1.4 degrees, so the tolerance of 2 covers the
  // rounding to a byte and back.
  EXPECT_NEAR(124.6, st.hueMin, 2);
  EXPECT_EQ(st.hueMin, st.hueMax);
  EXPECT_EQ(1, st.hueLevels);
  // Element 1 is a* and element 2 is b*, both stored with 128 as neutral; the margin of 20 demands
  // a clear tint and not just a rounding difference.
  EXPECT_GT(st.lowPoint.c[2], 128 + 20);  // a* of a green is below 128, b* above
  EXPECT_LT(st.lowPoint.c[1], 128 - 20);
}

}  // namespace

// The engine's entry points in job control's calling order: result codes, the pass-through
// path, the row source's blocks and whole images through every mode and factor.
#include "driver/gd/correction/ac_corrector.h"
#include "driver/gd/correction/ac_engine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// Value-initialised, so the fields not set here stay zero. The defaults give interpolation 0 with
// sharpness and filter off; the tests that want nothing corrected pass -1 for both mode and
// interpolation.
AcParams Params(int mode, int interpolation = 0, int sharpness = 0, int filter = 0) {
  AcParams p{};
  p.header = 56;
  p.mode = mode;
  p.interpolation = interpolation;
  p.sharpness = sharpness;
  p.filterLevel = filter;
  p.reserved9 = 1;
  return p;
}

AcImage Image(int w, int h, int layout = 1, bool bottomUp = false) {
  // Layouts 4 and 8 take four bytes a pixel, the others three, and that includes layout 3, which
  // the tests pass as one to be refused. Rows are packed without padding: 300 pixels in layout 1
  // give a stride of 900. Bottom-up is a flag within the layout value; the stride stays positive.
  const int bpp = layout == 4 || layout == 8 ? 4 : 3;
  return AcImage{w, h, bpp * 8, layout | (bottomUp ? kAcBottomUp : 0), w * bpp, {}};
}

// A photograph-like test picture: smooth gradients with some texture, RGB.
std::vector<std::uint8_t> Picture(int w, int h) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(w) * h * 3);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 3];
      // No channel can wrap in the cast: red ends at 40 + 179 + 8 = 227, green at 30 + 149 + 6 =
      // 185 and blue at 90 + 63 = 153.
      p[0] = static_cast<std::uint8_t>(40 + x * 180 / w + ((x * 7 + y * 3) % 9));
      p[1] = static_cast<std::uint8_t>(30 + y * 150 / h + ((x * 5 + y * 11) % 7));
      p[2] = static_cast<std::uint8_t>(90 + ((x + y) % 64));
    }
  return px;
}

// Owns both handles. The context goes before the engine it was opened on, and null handles are
// skipped, so a test that leaves early through a failed ASSERT still cleans up whatever it had
// created.
struct Engine {
  AcEngine* engine = nullptr;
  AcContext* context = nullptr;
  ~Engine() {
    if (context) AcCloseContext(context);
    if (engine) AcDestroyEngine(engine);
  }
};

// When AcSampleImage returns neither 0 nor AC_PASS_THROUGH, work stays zeroed and out stays empty,
// so callers must check sample before they index out.
struct Outcome {
  std::int32_t sample = -1, factor = 0;
  AcImage work{};
  std::vector<std::uint8_t> out;
};

// The whole calling order for a picture of w x h RGB pixels placed over destRows device rows.
Outcome Correct(const AcParams& p, const std::vector<std::uint8_t>& rgb, int w, int h, int destRows,
            std::uint32_t dpi = 720, int bands = 3) {
  Outcome run;
  Engine e;
  // ASSERT macros return without a value, which a function returning an Outcome can't do, so each
  // check in here is an EXPECT and the run goes on after a failure.
  EXPECT_EQ(0, AcCreateEngine(0, 1, &p, nullptr, &e.engine));
  std::int32_t format, setUp, measure, correction, prepass;
  // Of the five answers only measure is used below: it decides whether the measurement calls are
  // made at all.
  EXPECT_EQ(0, AcQuerySampling(&format, &setUp, &measure, &correction, &prepass, 0, 1, &p, 1));
  EXPECT_EQ(0, AcOpenContext(e.engine, nullptr, &e.context));
  const AcImage source = Image(w, h);
  AcImage dest = Image(w, destRows);
  std::int32_t res = static_cast<std::int32_t>(AcDpi(dpi)), r1, r2, r3, r4;
  // dest goes in as the destination area and comes back as the work image: 300 x 240 pixels over
  // 960 rows return as 599 x 479. Everything after this call has to use run.work, not the size
  // asked for.
  run.sample = AcSampleImage(e.context, 1, &source, &dest, &res, 0, &r1, &r2, &r3, &r4, &run.factor, 0, 0);
  if (run.sample != 0 && run.sample != AC_PASS_THROUGH) return run;
  run.work = dest;
  // The width may have changed in the call above, so the stride is worked out again for packed RGB
  // rows; the old one would make the output rows overlap after an enlargement.
  run.work.stride = dest.width * 3;
  if (measure) {
    // Rounded up, so that at most bands tiles cover the picture: 240 rows in 3 bands give 80 each,
    // 241 rows give 81, 81 and 79. The min below shortens the last one.
    const int band = (h + bands - 1) / bands;
    for (int y = 0; y < h; y += band) {
      AcImage tile = Image(w, std::min(band, h - y));
      EXPECT_EQ(0, AcComputeCorrection(e.context, 0, y, &tile, rgb.data() + static_cast<std::size_t>(y) * w * 3, 0));
    }
    // The closing call carries no picture, only the finish flag. It must come after the last tile
    // and before any output is fetched; releasing rows while the measurement is still pending
    // gives 19.
    EXPECT_EQ(0, AcComputeCorrection(e.context, 0, 0, nullptr, nullptr, 1));
  }
  run.out.assign(static_cast<std::size_t>(run.work.stride) * run.work.height, 0);
  if (run.sample == AC_PASS_THROUGH) {
    // A pass-through takes the whole picture in one call and needs neither source blocks nor a
    // release of rows.
    EXPECT_EQ(0, AcApplyRows(e.context, &source, rgb.data(), &run.work, run.out.data()));
    return run;
  }
  // Source blocks band by band, the output in bands of work rows.
  const int band = (h + bands - 1) / bands;
  for (int y = 0; y < h; y += band) {
    AcImage block = Image(w, std::min(band, h - y));
    // The row source keeps a pointer into rgb instead of a copy, so the picture has to outlive the
    // output calls below.
    EXPECT_EQ(0, AcAddSourceBlock(e.context, 0, y, &block, rgb.data() + static_cast<std::size_t>(y) * w * 3));
  }
  const int outBand = (run.work.height + bands - 1) / bands;
  for (int y = 0; y < run.work.height; y += outBand) {
    AcImage block = run.work;
    // A work height of 479 in 3 bands is fetched as 160, 160 and 159 rows. The output pointer
    // moves on by the same y that is passed as the block's position.
    block.height = std::min(outBand, run.work.height - y);
    EXPECT_EQ(0, AcGetCorrectedBlock(e.context, &block, run.out.data() + static_cast<std::size_t>(y) * run.work.stride, 0, y));
  }
  EXPECT_EQ(0, AcReleaseRows(e.context, 0, 0, w, h));
  return run;
}

// The order of the calls matters, since one context is taken from opened to set up to closed. The
// refused AcSampleImage calls must leave it as it was, or the accepted one further down would
// return 14.
TEST(CorrectionEngine, EntryPointCodes) {
  const AcParams good = Params(-1);
  std::int32_t a, b, c, d, f;
  EXPECT_EQ(13, AcQuerySampling(&f, nullptr, &a, &b, &c, 0, 0, &good, 1));
  // A non-null starting value, never dereferenced, shows that a failing creation really clears the
  // handle; starting from null would prove nothing.
  AcEngine* engine = reinterpret_cast<AcEngine*>(1);
  AcParams bad = Params(3, 0, 7);
  EXPECT_EQ(11, AcCreateEngine(0, 1, &bad, nullptr, &engine));
  EXPECT_EQ(nullptr, engine) << "a failing creation leaves the handle null";
  AcParamData data{};
  data.version = 2;
  EXPECT_EQ(11, AcCreateEngine(0, 1, &good, &data, &engine));
  ASSERT_EQ(0, AcCreateEngine(0, 1, &good, nullptr, &engine));
  AcContext* ctx = nullptr;
  // Parameters given on opening are checked like those on creation: sharpness 7 is refused with 11
  // in both places.
  EXPECT_EQ(11, AcOpenContext(engine, &bad, &ctx));
  EXPECT_EQ(nullptr, ctx);
  ASSERT_EQ(0, AcOpenContext(engine, nullptr, &ctx));
  EXPECT_EQ(10, AcReleaseRows(ctx, 0, 0, 10, 10)) << "before AcSampleImage";
  EXPECT_EQ(12, AcReleaseRows(nullptr, 0, 0, 10, 10));
  AcImage src = Image(300, 240), dst = Image(300, 240);
  std::int32_t res = static_cast<std::int32_t>(AcDpi(150)), factor;
  EXPECT_EQ(15, AcSampleImage(ctx, 1, &src, &dst, &res, 0, &a, &b, &c, &d, &factor, 0, 0));
  res = static_cast<std::int32_t>(AcDpi(720));
  AcImage bgr = Image(300, 240, 2);
  // Source and destination must share a layout: RGB against layout 2 gives 17. A layout that isn't
  // supported at all has its own code for each side, 4 for the source and 6 for the destination.
  EXPECT_EQ(17, AcSampleImage(ctx, 1, &src, &bgr, &res, 0, &a, &b, &c, &d, &factor, 0, 0));
  AcImage odd = Image(300, 240, 3);
  EXPECT_EQ(4, AcSampleImage(ctx, 1, &odd, &dst, &res, 0, &a, &b, &c, &d, &factor, 0, 0));
  EXPECT_EQ(6, AcSampleImage(ctx, 1, &src, &odd, &res, 0, &a, &b, &c, &d, &factor, 0, 0));
  EXPECT_EQ(11, AcSampleImage(ctx, 3, &src, &dst, &res, 0, &a, &b, &c, &d, &factor, 0, 0));
  // Layout 2 with bottom-up rows is accepted.
  AcImage up = Image(300, 240, 2, true), upDst = Image(300, 240, 2, true);
  const std::int32_t r = AcSampleImage(ctx, 1, &up, &upDst, &res, 0, &a, &b, &c, &d, &factor, 0, 0);
  EXPECT_EQ(0, r);
  EXPECT_EQ(14, AcSampleImage(ctx, 1, &up, &upDst, &res, 0, &a, &b, &c, &d, &factor, 0, 0)) << "set up already";
  EXPECT_EQ(11, AcComputeCorrection(ctx, 0, 0, nullptr, nullptr, 2));
  EXPECT_EQ(19, AcReleaseRows(ctx, 0, 0, 10, 10)) << "measurement pending";
  // Closing succeeds although the measurement was never finished.
  EXPECT_EQ(0, AcCloseContext(ctx));
  EXPECT_EQ(12, AcCloseContext(nullptr));
  EXPECT_EQ(0, AcDestroyEngine(engine));
  EXPECT_EQ(-1, AcDestroyEngine(nullptr));
}

TEST(CorrectionEngine, MeasurementFinishesOnceAndNothingToDo) {
  const AcParams p = Params(6);
  Engine e;
  ASSERT_EQ(0, AcCreateEngine(0, 1, &p, nullptr, &e.engine));
  ASSERT_EQ(0, AcOpenContext(e.engine, nullptr, &e.context));
  AcImage src = Image(320, 240), dst = Image(320, 240);
  std::int32_t res = static_cast<std::int32_t>(AcDpi(360)), a, b, c, d, factor;
  ASSERT_EQ(0, AcSampleImage(e.context, 1, &src, &dst, &res, 0, &a, &b, &c, &d, &factor, 0, 0));
  const auto rgb = Picture(320, 240);
  // Picture and finish flag may come in one call; the tile-by-tile form in Correct is the other
  // way to do it.
  ASSERT_EQ(0, AcComputeCorrection(e.context, 0, 0, &src, rgb.data(), 1));
  EXPECT_EQ(14, AcComputeCorrection(e.context, 0, 0, nullptr, nullptr, 1)) << "a second finish";
  // Mode -1 with plain interpolation and no filter: nothing to correct, set-up mode 1 and
  // factor 1 give 18.
  const AcParams none = Params(-1, -1);
  Engine n;
  ASSERT_EQ(0, AcCreateEngine(0, 1, &none, nullptr, &n.engine));
  ASSERT_EQ(0, AcOpenContext(n.engine, nullptr, &n.context));
  AcImage s2 = Image(320, 240), d2 = Image(320, 240);
  // AcSampleImage takes res by address, so it is set afresh for each context and doesn't depend on
  // what an earlier call left there.
  res = static_cast<std::int32_t>(AcDpi(360));
  EXPECT_EQ(AC_PASS_THROUGH, AcSampleImage(n.context, 1, &s2, &d2, &res, 0, &a, &b, &c, &d, &factor, 0, 0))
      << "factor 1: the image passes through";
  // With the finish flag at 0 the call is accepted and returns 0, so a caller may send its tiles
  // without first asking whether they are needed.
  EXPECT_EQ(0, AcComputeCorrection(n.context, 0, 0, &s2, rgb.data(), 0)) << "nothing to measure";
  Engine z;
  ASSERT_EQ(0, AcCreateEngine(0, 1, &none, nullptr, &z.engine));
  ASSERT_EQ(0, AcOpenContext(z.engine, nullptr, &z.context));
  AcImage s3 = Image(320, 240), d3 = Image(320, 240);
  res = static_cast<std::int32_t>(AcDpi(360));
  // Same parameters and geometry as the context before; only the last argument differs, and it
  // turns the pass-through into 18.
  EXPECT_EQ(18, AcSampleImage(z.context, 1, &s3, &d3, &res, 0, &a, &b, &c, &d, &factor, 0, 1))
      << "basic only, factor 1, correction off";
}

TEST(CorrectionEngine, PassThroughCopiesRows) {
  const auto rgb = Picture(300, 240);
  const Outcome run = Correct(Params(-1, -1), rgb, 300, 240, 240, 360);
  ASSERT_EQ(AC_PASS_THROUGH, run.sample);
  // Comparing the vectors also compares their lengths, so a changed work width or height fails
  // here as well as a changed byte.
  EXPECT_EQ(rgb, run.out);
}

TEST(CorrectionEngine, EnlargementByTwoKeepsEverySourcePixel) {
  const int w = 300, h = 240;
  const auto rgb = Picture(w, h);
  // 720 dpi, 240 rows over 960: E = 180 dpi, factor 2.
  const Outcome run = Correct(Params(-1, 0, 0), rgb, w, h, 960);
  ASSERT_EQ(0, run.sample);
  ASSERT_EQ(2, run.factor);
  // Source pixel x lands on output column 2x, and nothing follows the last one: pixel 299 goes to
  // column 598, the last of 599. Rows work the same way, with 239 going to 478.
  EXPECT_EQ(2 * w - 1, run.work.width);
  EXPECT_EQ(2 * h - 1, run.work.height);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < 3; ++c)
        ASSERT_EQ(rgb[(static_cast<std::size_t>(y) * w + x) * 3 + c],
                  run.out[static_cast<std::size_t>(2 * y) * run.work.stride + 2 * x * 3 + c])
            << x << "," << y;
}

TEST(CorrectionEngine, FlatStaysFlatThroughEveryModeAndFactor) {
  const int w = 256, h = 240;
  std::vector<std::uint8_t> flat(static_cast<std::size_t>(w) * h * 3);
  for (std::size_t i = 0; i < flat.size(); i += 3) flat[i] = 120, flat[i + 1] = 130, flat[i + 2] = 110;
  // By the reckoning of the test above, 240 rows over 240, 960 and 1500 at 720 dpi give 720, 180
  // and 115.2 dpi, so the cases cover different factors.
  struct Case { int mode, interpolation, sharpness, filter, destRows; } cases[] = {
      {-1, 0, 0, 0, 240},  {-1, 0, 10, 0, 960}, {-1, 0, 5, 0, 1500}, {3, 0, 0, 0, 240}, {6, 0, 5, 1, 240},
      {10, 0, 10, 2, 960}, {11, 0, 0, 2, 1500}, {12, -1, 0, 1, 240}, {7, -1, 0, 0, 960}, {8, 0, 0, 0, 240},
  };
  for (const auto& c : cases) {
    const Outcome run = Correct(Params(c.mode, c.interpolation, c.sharpness, c.filter), flat, w, h, c.destRows);
    ASSERT_TRUE(run.sample == 0 || run.sample == AC_PASS_THROUGH) << "mode " << c.mode << ": " << run.sample;
    // Exactly flat without colour adjustment. With it, the lookup table's dither may differ by
    // one step from pixel to pixel; an enlargement above it passes that step through its
    // sharpened taps (their overshoot makes at most three steps of it).
    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
    // The extremes are taken over the whole output, edges and band joins included, so a single
    // stray pixel anywhere widens the spread.
    for (int y = 0; y < run.work.height; ++y)
      for (int x = 0; x < run.work.width; ++x)
        for (int k = 0; k < 3; ++k) {
          const int v = run.out[static_cast<std::size_t>(y) * run.work.stride + 3 * x + k];
          lo[k] = std::min(lo[k], v), hi[k] = std::max(hi[k], v);
        }
    const int spread = c.mode == -1 ? 0 : run.factor == 1 ? 1 : 3;
    for (int k = 0; k < 3; ++k)
      EXPECT_LE(hi[k] - lo[k], spread) << "mode " << c.mode << " interpolation " << c.interpolation << " factor "
                                       << run.factor << " filter " << c.filter << " channel " << k;
  }
}

// The row source on its own, through a context set up for factor 1 without correction.
struct Source {
  // Declared before rs, and so destroyed after it: the row source, which was built on the context,
  // is gone before the context closes.
  Engine e;
  std::unique_ptr<AcRowSource> rs;
  explicit Source(int w, int h, bool bottomUp = false) {
    const AcParams p = Params(-1, -1);
    EXPECT_EQ(0, AcCreateEngine(0, 1, &p, nullptr, &e.engine));
    EXPECT_EQ(0, AcOpenContext(e.engine, nullptr, &e.context));
    // These two fields are filled by hand because AcSampleImage is not called here. They have to
    // be set before the row source is constructed on this context.
    e.context->source = Image(w, h, 1, bottomUp);
    e.context->sourceBytes = 3;
    rs = std::make_unique<AcRowSource>(e.context, 2, 0, 2);
  }
};

// A row one block covers is written once; the next rows of the ring, covered in part, are white
// outside their block again (not the last full row's pixels).
TEST(CorrectionRowSource, PartlyCoveredRowsAfterFullOnesAreWhiteOutsideTheirBlock) {
  Source s(16, 6);
  // The values 7, 9 and 255 tell the three origins apart: a 7 in rows 3 to 5 would be a pixel left
  // over from a full row.
  std::vector<std::uint8_t> full(16 * 3 * 3, 7), part(6 * 3 * 3, 9);
  ASSERT_EQ(0, s.rs->AddBlock(0, 0, Image(16, 3), full.data()));
  ASSERT_EQ(0, s.rs->AddBlock(5, 3, Image(6, 3), part.data()));
  s.rs->Begin(0, 0, 15, 5);
  const std::uint8_t* row = nullptr;
  for (int y = 0; y < 6; ++y) {
    // FirstRow starts the area given to Begin and NextRow moves on from there, so the order can't
    // be changed. Begin's bounds are inclusive: 15 and 5 are the last column and row.
    if (y == 0) s.rs->FirstRow(&row, nullptr);
    else s.rs->NextRow(&row, nullptr);
    for (int x = 0; x < 18; ++x) {
      const int want = y < 3 ? 7 : x >= 5 && x <= 10 ? 9 : 255;
      // Columns 16 and 17 are the margin and are compared with what column 15 should hold. The
      // part block starts at 5 and is 6 wide, so it covers columns 5 to 10.
      ASSERT_EQ(want, row[3 * std::min(x, 15) + 1]) << "row " << y << ", column " << x;
    }
    EXPECT_EQ(row[3 * 15], row[3 * 17]) << "row " << y << ": the margin repeats the last pixel";
  }
}

TEST(CorrectionRowSource, BlocksAreClippedAndRowsAssembled) {
  Source s(40, 30);
  std::vector<std::uint8_t> px(20 * 5 * 3);
  // Each byte holds its own offset modulo 256, so a value read back tells where it came from: the
  // clipped block starts at byte 30 in row 0 and at 2 * 60 + 30 = 150 in row 2.
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i);
  const AcImage block = Image(20, 5);
  ASSERT_EQ(0, s.rs->AddBlock(-10, 0, block, px.data()));
  const AcSourceBlock* n = s.rs->Nodes()[0];
  EXPECT_EQ(0, n->x);
  EXPECT_EQ(10, n->width);
  EXPECT_EQ(px.data() + 30, n->pixels) << "advanced by 10 pixels";
  EXPECT_EQ(0, s.rs->AddBlock(40, 0, block, px.data())) << "wholly right of the image: ignored";
  EXPECT_EQ(1, s.rs->BlockCount());
  s.rs->Begin(0, 0, 15, 2);
  const std::uint8_t* row = nullptr;
  s.rs->FirstRow(&row, nullptr);
  EXPECT_EQ(30, row[0]) << "the block's pixel 10";
  EXPECT_EQ(255, row[3 * 12]) << "uncovered columns are white";
  EXPECT_EQ(row[3 * 15], row[3 * 16]) << "two repeats of pixel x1";
  EXPECT_EQ(row[3 * 15 + 2], row[3 * 17 + 2]);
  const std::uint8_t first = row[0];
  s.rs->NextRow(&row, nullptr);
  s.rs->NextRow(&row, nullptr);
  const std::uint8_t third = row[0];
  s.rs->NextRow(&row, nullptr);
  EXPECT_EQ(third, row[0]) << "below the area the last row repeats";
  // Without this check the repeat test above would also pass if NextRow never moved at all.
  EXPECT_NE(first, third);
}

TEST(CorrectionRowSource, BottomUpCutsPoolGrowthAndRelease) {
  Source s(40, 30, true);
  std::vector<std::uint8_t> px(4 * 10 * 3);
  // Every stored row is filled with its own number, 12 bytes for 4 pixels.
  for (int r = 0; r < 10; ++r) std::memset(&px[r * 12], r, 12);
  // Rows 25..34 of a bottom-up image: the first 5 stored rows (34..30) lie below the image.
  ASSERT_EQ(0, s.rs->AddBlock(0, 25, Image(4, 10, 1, true), px.data()));
  EXPECT_EQ(px.data() + 5 * 12, s.rs->Nodes()[0]->pixels);
  EXPECT_EQ(5, s.rs->Nodes()[0]->height);
  EXPECT_EQ(256u, s.rs->PoolSize());
  // No block here is clipped: x reaches 35 and y 25, so the 4 x 4 blocks end at column 39 and row
  // 29 at the latest.
  for (int i = 1; i < 257; ++i) ASSERT_EQ(0, s.rs->AddBlock(i % 36, i % 26, Image(4, 4, 1, true), px.data()));
  EXPECT_EQ(512u, s.rs->PoolSize()) << "the 257th block grows the pool by 256";
  EXPECT_EQ(257, s.rs->BlockCount());
  s.rs->Release(3, 100);   // cuts through every block not ending by column 3
  // Eight blocks end by column 3: the first one, and those with i = 36, 72 and so on to 252, which
  // are also placed at x = 0. Row 100 is below the image, so only the column limits the release.
  EXPECT_EQ(257 - 8, s.rs->BlockCount()) << "only the blocks wholly inside go";
}

}  // namespace

namespace {

// The scene parameters a context ends with: presets, the sharpening of enlargeKind 4, the
// saturation factors of the table set.
TEST(CorrectionEngine, ScenePresetsAndTableFactors) {
  const auto rgb = Picture(320, 240);
  struct Case { int mode, sharpness; } cases[] = {{3, 0}, {6, 10}, {9, 0}};
  for (const auto& c : cases) {
    const AcParams p = Params(c.mode, 0, c.sharpness);
    Engine e;
    ASSERT_EQ(0, AcCreateEngine(0, 1, &p, nullptr, &e.engine));
    ASSERT_EQ(0, AcOpenContext(e.engine, nullptr, &e.context));
    AcImage src = Image(320, 240), dst = Image(320, 240);
    std::int32_t res = static_cast<std::int32_t>(AcDpi(720)), a, b, cc, d, factor;
    ASSERT_EQ(0, AcSampleImage(e.context, 1, &src, &dst, &res, 0, &a, &b, &cc, &d, &factor, 0, 0));
    ASSERT_EQ(0, AcComputeCorrection(e.context, 0, 0, &src, rgb.data(), 1));
    // Read only after the finishing call above. It is a reference into the context, so it is valid
    // only while e lives.
    const AcSceneParams& s = e.context->sceneParams;
    if (c.mode == 3) {
      EXPECT_EQ(25, s.balance2[1]) << "liftR";
      EXPECT_EQ(0, s.balance2[2]);
      EXPECT_EQ(-25, s.balance2[3]) << "liftB";
    }
    if (c.mode == 9) {
      EXPECT_EQ(4, s.balance[1]) << "midR";
      EXPECT_EQ(-1, s.balance[2]);
      EXPECT_EQ(-3, s.balance[3]);
    }
    if (c.sharpness == 10) {
      EXPECT_GE(s.sharpness, 15) << "enlargeKind 4 adds 15";
    }
    // Percent becomes a factor on a scale of 128, rounded to nearest: 100 gives 128, and 110 gives
    // (14080 + 50) / 100 = 141.
    for (int k = 0; k < 4; ++k)
      EXPECT_EQ((s.saturation[k] * 128 + 50) / 100, e.context->tables.saturation[k]) << "mode " << c.mode;
    EXPECT_NE(nullptr, e.context->tables.preparedLut) << "the working colour conversion is built";
    EXPECT_TRUE(e.context->tables.lut.empty()) << "the build-only buffers are released";
  }
}

}  // namespace

namespace {

TEST(CorrectionEngine, ColourSpacesOfTheParameterData) {
  const AcParams p = Params(6);
  struct Case { std::int32_t colourSpace; std::uint16_t gamma; std::int32_t wide, gammaTenths, m0; } cases[] = {
      {1, 0, 0, 22, 4361}, {0, 18, 1, 18, 6098}, {2, 22, 1, 22, 6098},
  };
  for (const auto& c : cases) {
    AcParamData d{};
    d.version = 1;
    d.colourSpace = c.colourSpace;
    d.gammaTenths = c.gamma;
    Engine e;
    // No context is opened, as the colour spaces are already settled when the engine is created. A
    // gamma of 0 in the data leaves the choice to the engine, which takes 22 for colour space 1.
    ASSERT_EQ(0, AcCreateEngine(0, 1, &p, &d, &e.engine));
    EXPECT_EQ(c.wide, e.engine->wideGamut);
    EXPECT_EQ(c.gammaTenths, e.engine->imageSpace.gammaTenths) << "colour space " << c.colourSpace;
    EXPECT_EQ(c.m0, e.engine->imageSpace.matrix[0]);
    // The reference space must not follow the parameter data: it is the same in all three cases.
    EXPECT_EQ(22, e.engine->referenceSpace.gammaTenths);
    EXPECT_EQ(4361, e.engine->referenceSpace.matrix[0]);
  }
}

// Keeps an expected value within a signed byte: -126 with an offset of -4 is expected as -128, not
// -130.
int ac_clamp(int v) { return v < -128 ? -128 : v > 127 ? 127 : v; }

TEST(CorrectionEngine, ParameterFileOffsetsReachTheSceneParameters) {
  const auto rgb = Picture(320, 240);
  // Runs mode 6 on the same picture with only the path differing, so any difference between two
  // results comes from the file. The parameters are returned by value, since the context they sit
  // in closes on return.
  auto scene = [&](const char16_t* path) {
    const AcParams p = Params(6);
    AcParamData d{};
    d.version = 1;
    d.colourSpace = 1;
    d.path = path;
    Engine e;
    EXPECT_EQ(0, AcCreateEngine(0, 1, &p, &d, &e.engine));
    EXPECT_EQ(0, AcOpenContext(e.engine, nullptr, &e.context));
    AcImage src = Image(320, 240), dst = Image(320, 240);
    std::int32_t res = static_cast<std::int32_t>(AcDpi(720)), a, b, cc, dd, factor;
    EXPECT_EQ(0, AcSampleImage(e.context, 1, &src, &dst, &res, 0, &a, &b, &cc, &dd, &factor, 0, 0));
    EXPECT_EQ(0, AcComputeCorrection(e.context, 0, 0, &src, rgb.data(), 1));
    return e.context->sceneParams;
  };
  const AcSceneParams without = scene(nullptr), with = scene(u"TAV470E.DAT");
  // The picture is a saturated scene without people: slot 2, record 3 of the shipped file.
  ASSERT_EQ(100, with.decision.class2Weight);
  // The offsets below belong to one record only. If the picture were classed differently another
  // record would apply, so the test stops here instead of reporting misleading differences.
  ASSERT_EQ(0, with.decision.faceWeight);
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(ac_clamp(without.saturation[c] - 4), with.saturation[c]) << "channel " << c;
  EXPECT_EQ(without.region2[2] - 2, with.region2[2]) << "greenAdjust G";
  EXPECT_EQ(without.region3[3] - 2, with.region3[3]) << "blueAdjust B";
  // This record leaves contrast and brightness alone, so they must match the run without a file
  // exactly.
  EXPECT_EQ(without.contrast, with.contrast);
  EXPECT_EQ(without.brightness, with.brightness);
}

}  // namespace

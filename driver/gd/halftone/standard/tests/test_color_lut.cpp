// Colour LUT construction: density curves, cell map, tetrahedral interpolation, packing,
// single-level clearing, gray axis and grid positions.
#include <gtest/gtest.h>

#include <vector>

#include "driver/gd/halftone/standard/color_lut.h"
#include "driver/gd/halftone/standard/std_fixture.h"

using namespace zamh_std;
using zamh_std::fixture::HeapArena;

namespace {

// The view points into the two vectors of this object. Tests may overwrite elements after
// construction and the view sees the change, but resizing a vector would leave the view with a
// stale pointer.
struct Grid {
  std::vector<std::uint8_t> axis, bytes;
  GridView view;
  Grid(int n, int channels, std::uint32_t a, std::uint32_t b) {
    // Spreads the nodes evenly from exactly 0 to exactly 255, for example 0, 63, 127, 191, 255 for
    // five nodes. At least two nodes are needed, since the step divides by n - 1.
    for (int k = 0; k < n; ++k) axis.push_back(static_cast<std::uint8_t>((255 * k) / (n - 1)));
    bytes.resize(static_cast<std::size_t>(n) * n * n * channels);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((i * 37 + i / 7) % 256);
    view.nodes = n;
    view.axis = axis.data();
    view.channels = channels;
    view.grid = bytes.data();
    view.densityA = a;
    view.densityB = b;
  }
  int At(int x, int y, int z, int ch) const {
    const int n = view.nodes;
    return bytes[static_cast<std::size_t>(((x * n + y) * n + z) * view.channels + ch)];
  }
};

// Reads one packed byte of LUT entry (x, y, z), 32 nodes an axis with x slowest. Bytes count from
// the low end of the first word: offset 5 is bits 8 to 15 of the second word, whatever the byte
// order of the machine.
std::uint32_t ByteOf(const ZamhColorTable& t, int x, int y, int z, int off) {
  const std::uint32_t* e = t.lut + static_cast<std::size_t>(1024 * x + 32 * y + z) * t.words;
  return (e[off / 4] >> ((off % 4) * 8)) & 255u;
}

}  // namespace

// Forward values are 8.8 fixed point, so full input is 255 x 256 = 65280. Inverse values count 32
// to a level, so the end is 255 x 32 = 8160. Entry 256 repeats the end because interpolation from
// level 255 reads one entry further.
TEST(DensityCurves, GainOfThreeHundredPercentGivesTheTabulatedValues) {
  DensityCurves c;
  ASSERT_EQ(ZamhBuildCurves(c, 300, 100), 0);
  EXPECT_EQ(c.forward[1], 85u);
  EXPECT_EQ(c.forward[128], 21902u);
  EXPECT_EQ(c.forward[255], 65280u);
  EXPECT_EQ(c.inverse[128], 5185u);
  EXPECT_EQ(c.inverse[255], 8160u);
  EXPECT_EQ(c.inverse[256], 8160u);
}

TEST(DensityCurves, EqualGainsAreTheIdentity) {
  DensityCurves c;
  ASSERT_EQ(ZamhBuildCurves(c, 100, 100), 0);
  for (int i = 0; i < 256; ++i) {
    EXPECT_EQ(c.forward[i], 256u * i) << i;
    EXPECT_EQ(c.inverse[i], 32u * i) << i;
  }
}

// Equal gains are accepted above, so the second gain may reach the first but not pass it: 101
// against 100 is refused, and so is zero.
TEST(DensityCurves, RefusesFallingGainAndZeroGain) {
  DensityCurves c;
  EXPECT_EQ(ZamhBuildCurves(c, 100, 101), 1);
  EXPECT_EQ(ZamhBuildCurves(c, 100, 0), 1);
}

TEST(ColorLut, GridPositionsOfTheFixedNodes) {
  // The tables' blocks come from the arena, which frees them when the test ends, so no table is
  // released by hand.
  HeapArena arena;
  Grid g(5, 4, 100, 100);
  ZamhColorTable t{};
  const std::int32_t codes[4] = {1, 2, 3, 0};
  ASSERT_EQ(ZamhBuildColorTable(t, g.view, 4, codes, arena), 0);
  EXPECT_EQ(t.pos[0], 0);
  EXPECT_EQ(t.pos[1], 32);
  EXPECT_EQ(t.pos[8], 256);
  EXPECT_EQ(t.pos[239], 27 * 256);
  // Positions are node numbers in 8.8 form, and the nodes are unevenly spaced: 8 input levels
  // apart at the start, 5 apart here. 1024 / 5 is cut to 204, giving 7168 - 204 = 6964; rounding
  // the whole result down would give 6963.
  EXPECT_EQ(t.pos[240], 28 * 256 - 1024 / 5);  // between 239 and 244, truncated toward zero
  EXPECT_EQ(t.pos[255], 7936);
  EXPECT_EQ(t.lut, t.lut2);
}

TEST(ColorLut, NodesOnTheGridReproduceItsBytesWithIdentityCurves) {
  // LUT node values 0 and 255 are grid nodes of a 2-node grid (fractions 0 and 128).
  HeapArena arena;
  Grid g(2, 4, 100, 100);
  ZamhColorTable t{};
  const std::int32_t codes[4] = {1, 2, 3, 0};
  ASSERT_EQ(ZamhBuildColorTable(t, g.view, 4, codes, arena), 0);
  // Byte offset of each channel in the single word: channel 0 sits in the top byte, channel 3 in
  // the lowest.
  const int offs[4] = {3, 2, 1, 0};
  for (int x : {0, 31})
    for (int y : {0, 31})
      for (int z : {0, 31})
        for (int ch = 0; ch < 4; ++ch)
          EXPECT_EQ(ByteOf(t, x, y, z, offs[ch]), static_cast<std::uint32_t>(g.At(x / 31, y / 31, z / 31, ch)));
}

TEST(ColorLut, EqualFractionsInterpolateAlongTheMainDiagonal) {
  // With identity curves, value = (128 - f) * base + f * far corner for the g = 0 tetrahedron.
  Grid g(2, 1, 100, 100);
  DensityCurves c;
  ASSERT_EQ(ZamhBuildCurves(c, 100, 100), 0);
  std::uint8_t cell[256], frac[256];
  ZamhBuildCellMap(g.view, cell, frac);
  EXPECT_EQ(frac[128], 64);
  int out[16];
  ZamhInterpolateNode(g.view, c, cell, frac, 128, 128, 128, out);
  // With three equal fractions the two middle corners of the tetrahedron have weight zero, which
  // leaves only the near and the far corner. In this grid they are bytes 0 and 7, with values 0
  // and 4.
  const int base = g.At(0, 0, 0, 0), far = g.At(1, 1, 1, 0);
  const int s = (64 * 256 * base + 64 * 256 * far) >> 7;
  // Worked through: s = (64 x 256 x 4) >> 7 = 512, which is level 2 with no remainder. The inverse
  // curve gives 2 x 32, and (64 + 16) >> 5 rounds back to 2, the mean of 0 and 4.
  EXPECT_EQ(out[0], ((s >> 8) * 32 + (((32 * ((s >> 8) + 1) - 32 * (s >> 8)) * (s & 255)) >> 8) + 16) >> 5);
}

TEST(ColorLut, PackingAndPlaneCountChecks) {
  HeapArena arena;
  const std::int32_t codes[10] = {1, 2, 3, 0, 4, 5, 7, 11, 14, 15};
  struct Case { int planes, channels, status, words; };
  // Four channel bytes fit a word, so 5 to 8 planes need two words and 10 need three. Seven planes
  // require an eight-channel grid; seven channels are refused. The word count of a refused case is
  // not compared.
  const Case cases[] = {{4, 4, 0, 1}, {5, 5, 0, 2}, {6, 6, 0, 2}, {7, 8, 0, 2}, {8, 8, 0, 2}, {10, 10, 0, 3},
                        {7, 7, kBadChannels, 0}, {4, 5, kBadChannels, 0}, {1, 1, 0, 1}};
  for (const Case& k : cases) {
    Grid g(2, k.channels, 100, 100);
    ZamhColorTable t{};
    EXPECT_EQ(ZamhBuildColorTable(t, g.view, k.planes, codes, arena), k.status) << k.planes << "/" << k.channels;
    if (k.status == 0) {
      EXPECT_EQ(t.words, k.words);
    }
  }
}

TEST(ColorLut, FivePlanePackingPutsEachChannelAtItsByte) {
  HeapArena arena;
  Grid g(2, 5, 100, 100);
  ZamhColorTable t{};
  const std::int32_t codes[5] = {1, 2, 3, 0, 17};
  ASSERT_EQ(ZamhBuildColorTable(t, g.view, 5, codes, arena), 0);
  const int offs[5] = {3, 1, 7, 5, 2};  // channel -> byte
  // LUT node (31, 0, 31) is grid node (1, 0, 1), whose bytes are 160, 197, 234, 16 and 53. They
  // all differ and none is zero, so a swapped or lost channel shows. Offsets 0, 4 and 6 carry no
  // channel and have to stay zero.
  for (int ch = 0; ch < 5; ++ch) EXPECT_EQ(ByteOf(t, 31, 0, 31, offs[ch]), static_cast<std::uint32_t>(g.At(1, 0, 1, ch)));
  EXPECT_EQ(ByteOf(t, 31, 0, 31, 0), 0u);
  EXPECT_EQ(ByteOf(t, 31, 0, 31, 4), 0u);
  EXPECT_EQ(ByteOf(t, 31, 0, 31, 6), 0u);
}

TEST(ColorLut, SingleLevelsAreClearedOnlyWithLightInksAndMoreThanFourPlanes) {
  HeapArena arena;
  for (int planes : {4, 6}) {
    for (bool light : {false, true}) {
      Grid g(2, planes, 100, 100);
      // A grid of ones with identity curves gives level 1 at every node, the single level that may
      // be cleared. The fill keeps the buffer in place, so the view stays valid.
      std::fill(g.bytes.begin(), g.bytes.end(), 1);
      std::vector<std::int32_t> codes = planes == 4 ? std::vector<std::int32_t>{1, 2, 3, 0}
                                                    : std::vector<std::int32_t>{1, 2, 3, 0, light ? 4 : 8, 9};
      // Gives the four-plane set the same code 4 that triggers clearing with six planes, which
      // shows that the code alone is not enough.
      if (planes == 4 && light) codes[3] = 4;
      ZamhColorTable t{};
      ASSERT_EQ(ZamhBuildColorTable(t, g.view, planes, codes.data(), arena), 0);
      const bool cleared = planes > 4 && light;
      EXPECT_EQ(ByteOf(t, 3, 4, 5, 3), cleared ? 0u : 1u);   // channel 0
      EXPECT_EQ(ByteOf(t, 3, 4, 5, 1), cleared ? 0u : 1u);   // channel 2
      EXPECT_EQ(ByteOf(t, 3, 4, 5, 2), 1u);                  // channel 1 is kept
      if (planes == 6) {
        EXPECT_EQ(ByteOf(t, 3, 4, 5, 5), cleared ? 0u : 1u);  // channel 5
      }
    }
  }
}

TEST(ColorLut, GraySectionReplacesTheGrayAxis) {
  HeapArena arena;
  Grid g(2, 4, 100, 100);
  const std::uint8_t bp[2] = {0, 255};
  // One row of four channel values per breakpoint: 10 to 40 at input 0 and 110 to 140 at input
  // 255.
  const std::int32_t values[8] = {10, 20, 30, 40, 110, 120, 130, 140};
  GrayView gray{8, 2, 4, bp, values};
  // The view keeps a pointer, so the later changes to the gray section reach the next build
  // without setting it again.
  g.view.gray = &gray;
  ZamhColorTable t{};
  const std::int32_t codes[4] = {1, 2, 3, 0};
  ASSERT_EQ(ZamhBuildColorTable(t, g.view, 4, codes, arena), 0);
  EXPECT_EQ(ByteOf(t, 0, 0, 0, 3), 10u);
  EXPECT_EQ(ByteOf(t, 0, 0, 0, 0), 40u);
  EXPECT_EQ(ByteOf(t, 31, 31, 31, 3), 110u);
  // Node value 125 (node 14): (10 x 130 + 125 x 110) / 255 = 59 with identity curves.
  EXPECT_EQ(ByteOf(t, 14, 14, 14, 3), 59u);
  // Off the gray axis the interpolated grid stays.
  Grid plain(2, 4, 100, 100);
  ZamhColorTable u{};
  ASSERT_EQ(ZamhBuildColorTable(u, plain.view, 4, codes, arena), 0);
  EXPECT_EQ(ByteOf(t, 14, 13, 14, 3), ByteOf(u, 14, 13, 14, 3));

  gray.kind = 7;
  ZamhColorTable bad{};
  EXPECT_EQ(ZamhBuildColorTable(bad, g.view, 4, codes, arena), kMissing);
  // The kind is restored first, so the second refusal can come only from the breakpoints, which
  // must start at 0.
  gray.kind = 8;
  const std::uint8_t late[2] = {5, 255};
  gray.breakpoints = late;
  EXPECT_EQ(ZamhBuildColorTable(bad, g.view, 4, codes, arena), kMissing);
}

TEST(ColorLut, RefusesGridsThatDoNotSpanTheAxis) {
  HeapArena arena;
  Grid g(3, 4, 100, 100);
  // Moves the last axis value from 255 to 250, so the grid ends short of full input. Besides the
  // status, the test checks that a refused build leaves no block in the arena.
  g.axis[2] = 250;
  ZamhColorTable t{};
  const std::int32_t codes[4] = {1, 2, 3, 0};
  EXPECT_EQ(ZamhBuildColorTable(t, g.view, 4, codes, arena), kMissing);
  EXPECT_EQ(arena.Live(), 0u);
}

TEST(ColorLut, GainsBelowFullAndLargeGrayValuesStayInsideTheCurves) {
  // B = 50: the forward curve passes 65280 before full input; the inverse is held at its end.
  // Gray values of the 12-bit gray-value mode (up to 4079) are held at 255.
  HeapArena arena;
  Grid g(2, 4, 100, 50);
  std::fill(g.bytes.begin(), g.bytes.end(), 255);
  const std::uint8_t bp[2] = {0, 255};
  const std::int32_t values[8] = {4000, 4000, 4000, 4000, 4079, 4079, 4079, 4079};
  GrayView gray{8, 2, 4, bp, values};
  g.view.gray = &gray;
  ZamhColorTable t{};
  const std::int32_t codes[4] = {1, 2, 3, 0};
  ASSERT_EQ(ZamhBuildColorTable(t, g.view, 4, codes, arena), 0);
  // Full ink reads the inverse curve at its last entry: (inverse[255] + 16) >> 5.
  DensityCurves c;
  // Rebuilds the curves from the grid's own gains to obtain the expected byte. The check that it
  // is below 255 makes sure the held end differs from plain full ink; otherwise the two
  // comparisons after it would prove nothing.
  ASSERT_EQ(ZamhBuildCurves(c, 100, 50), 0);
  const std::uint32_t held = (c.inverse[255] + 16) >> 5;
  EXPECT_LT(held, 255u);
  EXPECT_EQ(ByteOf(t, 5, 9, 20, 3), held);
  EXPECT_EQ(ByteOf(t, 14, 14, 14, 3), held);  // gray axis from values held at 255
}

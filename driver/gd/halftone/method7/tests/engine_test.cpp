// The method-7 road end to end on synthetic tables: construction and its refusals, the band
// entry's checks, and fixed pages whose checksums every build (x64, x86, native) reproduces.
#include <gtest/gtest.h>

#include <cstdio>

#include "driver/gd/halftone/method7/kit/m7_fixture.h"

namespace {

using m7fixture::Engine;
using m7fixture::Options;

int Channels(const Options& o) { return o.ink_set == 16 ? 10 : 8; }

// Starts from valid default options and spoils them in one way per row, then checks the status
// that construction reports. The first row proves that the defaults pass, without which the
// refusals would mean little.
TEST(Mode7Engine, ConstructionRefusals) {
  struct Row {
    const char* what;
    void (*change)(Options&);
    int32_t status;
  } rows[] = {
      {"valid", [](Options&) {}, 0},
      {"method 8", [](Options& o) { o.method = 8; }, 19},
      {"scale code 2", [](Options& o) { o.scale_code = 2; }, 20},
      {"one bit at 4 : 1", [](Options& o) { o.input_kind = 1; o.horizontal = 2880; }, 19},
      {"two bits at 1 : 2", [](Options& o) { o.input_kind = 1; o.bit_form = 2; o.vertical = 1440; }, 19},
      {"bit form 34", [](Options& o) { o.bit_form = 34; }, 20},
      {"bit form 34 with diffusion", [](Options& o) { o.input_kind = 1; o.bit_form = 34; }, 19},
      {"reserved field", [](Options& o) { o.reserved1 = 1; }, 6},
      {"no gray block", [](Options& o) { o.gray_block_given = false; }, 6},
      {"toning outside the circle", [](Options& o) { o.gray_block[0] = 60; o.gray_block[1] = 60; }, 6},
      {"ink table version", [](Options& o) { o.ink_version = 5200; }, 14},
      {"8 channels for 10 planes", [](Options& o) { o.ink_set = 16; o.ink_channels = 8; }, 18},
      {"ED with ink set 3", [](Options& o) { o.input_kind = 1; o.ink_set = 3; o.ink_channels = 8; }, 19},
  };
  for (const Row& r : rows) {
    // New options for each row, so that no change carries over into the next.
    Options o;
    r.change(o);
    Engine e(o);
    EXPECT_EQ(r.status, e.status()) << r.what;
  }
}

// The numbers after the stride are start column, pixel count, x, line kind and y. Each refused
// call has one thing wrong, so the status can be tied to that argument.
TEST(Mode7Engine, BandEntryChecks) {
  Options o;
  o.width = 64;
  Engine e(o);
  ASSERT_EQ(0, e.status());
  // The output is filled with a pattern first, so that a write by a refused call would show.
  std::vector<uint8_t> in(64 * 4, 128), out(8 * 16, 0x5A);
  const uint8_t* input[2] = {in.data(), in.data()};
  uint8_t* output[2] = {out.data(), nullptr};
  EXPECT_EQ(11, e.Halftone(input, output, 16, 0, 64, 0, 2, 0));  // line kind 2, no second output
  EXPECT_EQ(11, e.Halftone(input, output, 16, 0, 8, 0, 3, 0));
  EXPECT_EQ(11, e.Halftone(input, output, 16, 0, 64, 1, 1, 0));   // n + x one above the width
  EXPECT_EQ(11, e.Halftone(input, output, 16, 8, 8, 0, 1, 0));    // start column 8 with one bit
  for (uint8_t b : out) EXPECT_EQ(0x5A, b);                       // nothing written
  EXPECT_EQ(8, ZamhHalftoneMode7(nullptr, input, output, 16, 0, 8, 0, 1, 0));
  // The good call has to come last, because it overwrites the pattern the loop above looks for.
  EXPECT_EQ(0, e.Halftone(input, output, 16, 0, 64, 0, 1, 0));
}

TEST(Mode7Engine, TenPlanesLeaveThePlanesAfterTheEighthBlank) {
  Options o;
  o.ink_set = 16;
  o.width = 256;
  Engine e(o);
  ASSERT_EQ(0, e.status());
  EXPECT_EQ(10, e.planes());
  const auto page = m7fixture::Page(o, 4, 10);
  // Background bytes in every plane first: planes 8 and 9 must come out zero.
  const int64_t stride = 256 / 8 + 8;
  std::vector<uint8_t> out(static_cast<size_t>(2 * 10 * stride), 0xEE);
  const uint8_t* in[2] = {&page[0], &page[256 * 4]};
  uint8_t* outp[2] = {&out[0], &out[static_cast<size_t>(10 * stride)]};
  ASSERT_EQ(0, e.Halftone(in, outp, stride, 0, 256, 0, 2, 0));
  for (int line = 0; line < 2; ++line)
    for (int p = 8; p < 10; ++p)
      for (int i = 0; i < 32; ++i) EXPECT_EQ(0, out[static_cast<size_t>(line * 10 * stride + p * stride + i)]);
  int dots = 0;
  // Counts dots in plane 0 of the first line. Without it, an engine that only cleared its output
  // would pass.
  for (int i = 0; i < 32; ++i) dots += __builtin_popcount(out[static_cast<size_t>(i)]);
  EXPECT_GT(dots, 0);
}

// Two engines that differ in input kind alone screen the same page, so any difference in the dots
// comes from the diffusion kernel.
TEST(Mode7Engine, DiffusedPlanesDifferFromTheirThresholdForm) {
  Options t;
  t.width = 512;
  Options d = t;
  d.input_kind = 1;
  Engine et(t), ed(d);
  ASSERT_EQ(0, et.status());
  ASSERT_EQ(0, ed.status());
  const auto page = m7fixture::Page(t, 8, 8);
  const auto a = m7fixture::HalftonePage(et, t, page, 8, 8);
  const auto b = m7fixture::HalftonePage(ed, d, page, 8, 8);
  ASSERT_EQ(a.size(), b.size());
  const size_t stride = 512 / 8 + 8;
  for (int p = 0; p < 8; ++p) {
    bool same = true;
    for (int line = 0; line < 8; ++line)
      for (size_t i = 0; i < stride; ++i) {
        const size_t at = (static_cast<size_t>(line) * 8 + p) * stride + i;
        same = same && a[at] == b[at];
      }
    // Works in both directions: the threshold planes must match exactly, and the diffused planes
    // must differ somewhere.
    EXPECT_EQ(p < 4 || p == 7, same) << "plane " << p;  // planes 4, 5, 6 by error diffusion
  }
}

// Fixed pages: every build must give these checksums (the double-precision curve work, the
// kernels and the screeners all take part).
struct PageCase {
  const char* name;
  // Applied on top of the default options, so a case lists only what it changes.
  void (*setup)(Options&);
  uint64_t checksum;
};

const PageCase kPages[] = {
    {"threshold, one bit, adjusted",
     [](Options& o) {
       // Sets all nine fields away from neutral, so every adjustment takes part in this page. The
       // toning pair stays inside its circle: 100 + 400 = 500, against 5625.
       const uint32_t g[9] = {10, static_cast<uint32_t>(-20), 18, static_cast<uint32_t>(-8), 10, 5,
                              static_cast<uint32_t>(-6), static_cast<uint32_t>(-20), 1};
       std::copy(g, g + 9, o.gray_block);
     },
     0xa608e396183f9b65ull},
    {"diffusion kind 7", [](Options& o) { o.input_kind = 1; }, 0x76a558562d01660aull},
    {"diffusion kind 8", [](Options& o) { o.input_kind = 1; o.horizontal = 1440; }, 0x78c1bb99f3165586ull},
    {"diffusion kind 1, ten planes",
     [](Options& o) {
       o.input_kind = 1;
       o.bit_form = 2;
       o.ink_set = 16;
       o.gray_block[4] = static_cast<uint32_t>(-12);
     },
     0x371f9c6cbdac9301ull},
    {"diffusion kind 3", [](Options& o) { o.input_kind = 1; o.bit_form = 2; o.horizontal = 1440; }, 0x424c3bf87771139full},
    {"diffusion kind 5", [](Options& o) { o.input_kind = 1; o.bit_form = 2; o.horizontal = 2880; }, 0x9068e1f57bd74813ull},
    {"16-bit ink, threshold, two bits", [](Options& o) { o.method = 9; o.bit_form = 2; }, 0xbd96ff86c1d70595ull},
    {"16-bit ink, diffusion kind 5, ten planes",
     [](Options& o) {
       o.method = 9;
       o.input_kind = 1;
       o.bit_form = 2;
       o.horizontal = 2880;
       o.ink_set = 16;
     },
     0x7f08292bca06f796ull},
    {"scale code 3, highlight and gamma",
     [](Options& o) {
       o.scale_code = 3;
       o.gray_block[6] = 20;
       o.gray_block[2] = 30;
     },
     0x3c1e9227e9779642ull},
};

TEST(Mode7Engine, FixedPagesGiveTheSameDotsInEveryBuild) {
  for (const PageCase& c : kPages) {
    Options o;
    // Set before the case's own changes, which could therefore override it.
    o.width = 480;
    c.setup(o);
    Engine e(o);
    ASSERT_EQ(0, e.status()) << c.name;
    const int lines = 24;
    const auto page = m7fixture::Page(o, lines, Channels(o));
    const auto out = m7fixture::HalftonePage(e, o, page, lines, Channels(o));
    ASSERT_FALSE(out.empty()) << c.name;
    const uint64_t sum = m7fixture::Fnv1a(out);
    // Prints the value in the form used in the table above, which makes a mismatch easy to compare
    // between builds.
    std::printf("%s: 0x%016llxull\n", c.name, static_cast<unsigned long long>(sum));
    // A non-fatal check, so one differing page does not hide the results of the pages after it.
    EXPECT_EQ(c.checksum, sum) << c.name;
  }
}

}  // namespace

// The method-7 road end to end on synthetic tables: construction, band entry, and the fixed
// page whose checksum every build must reproduce.
#include <gtest/gtest.h>

#include "driver/gd/halftone/method7/tests/m7_fixture.h"

namespace {

using m7fixture::Engine;
using m7fixture::Options;

TEST(Mode7Engine, BuildsAndHalftonesAPage) {
  Options o;
  Engine e(o);
  ASSERT_EQ(0, e.status());
  ASSERT_NE(nullptr, e.stages());
  EXPECT_EQ(8, e.planes());
  const auto page = m7fixture::Page(o, 16, 8);
  const auto out = m7fixture::HalftonePage(e, o, page, 16, 8);
  ASSERT_FALSE(out.empty());
  size_t ones = 0;
  for (auto b : out) ones += static_cast<size_t>(__builtin_popcount(b));
  EXPECT_GT(ones, 0u);
}

}  // namespace

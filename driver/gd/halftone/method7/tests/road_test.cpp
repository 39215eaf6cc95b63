// The gray engine through the module's entry (ZamhInitEngine, ZamhHalftoneEngine, page end)
// on the authored resource module, for every gray print mode of the KV470.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "driver/gd/halftone/tests/zamh_test_support.h"
#include "driver/gd/halftone/zamh_api.h"

namespace {

std::vector<uint8_t> RgbLines(int width) {
  std::vector<uint8_t> px(static_cast<size_t>(2 * width * 4));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < width; ++x) {
      uint8_t* p = &px[static_cast<size_t>((y * width + x) * 4)];
      p[0] = static_cast<uint8_t>((x * 255) / (width - 1));
      p[1] = static_cast<uint8_t>(p[0] ^ (y * 16));
      p[2] = static_cast<uint8_t>(255 - p[0] / 2);
    }
  return px;
}

// Threshold modes repeat their dots on the next page (the page end resets the noise); the
// diffusion modes keep their error rows across pages, so a second engine is the reference
// for them.
TEST(Mode7Road, EveryGrayPrintModeHalftonesTheSameWayEveryTime) {
  int modes = 0;
  for (const PrintMode& m : KV470Modes()) {
    if (m.document != 7) continue;
    InitBlock block(m);
    const bool diffusion = m.method == 1;
    const std::string what = "method " + std::to_string(m.method) + " " + std::to_string(m.h) + "x" +
                             std::to_string(m.v) + " bits " + std::to_string(m.bits) + " media " +
                             std::to_string(m.media);
    ZamhEngine* engine = nullptr;
    ASSERT_EQ(0, ZamhInitEngine(&engine, 1, &block.param, &ThornburyTables(), ZamhLinkedRoads())) << what;
    const int width = static_cast<int>(block.ink.width);
    const auto px = RgbLines(width);
    const int64_t stride = (width * static_cast<int64_t>(m.bits) + 7) / 8 + 4;
    std::vector<std::vector<uint8_t>> pages;
    ZamhEngine* second = nullptr;
    if (diffusion) {
        ASSERT_EQ(0, ZamhInitEngine(&second, 1, &block.param, &ThornburyTables(), ZamhLinkedRoads()));
    }
    for (int page = 0; page < 2; ++page) {
      ZamhEngine* e = diffusion && page == 1 ? second : engine;
      std::vector<uint8_t> out(static_cast<size_t>(2 * 8 * stride), 0);
      const uint8_t* in[2] = {px.data(), px.data() + width * 4};
      uint8_t* o[2] = {out.data(), out.data() + 8 * stride};
      for (int y = 0; y < 6; y += 2)
        ASSERT_EQ(0, ZamhHalftoneEngine(e, ZamhLinkedRoads(), in, o, stride, 0, width, 0, 2, y)) << what;
      ASSERT_EQ(0, ZamhPageEnd(e));
      pages.push_back(out);
    }
    EXPECT_EQ(pages[0], pages[1]) << what;
    size_t dots = 0;
    for (uint8_t b : pages[0]) dots += static_cast<size_t>(__builtin_popcount(b));
    EXPECT_GT(dots, 0u) << what;
    EXPECT_EQ(0, ZamhEndEngine(engine));
    if (second) {
        EXPECT_EQ(0, ZamhEndEngine(second));
    }
    ++modes;
  }
  EXPECT_GT(modes, 0);
}

}  // namespace

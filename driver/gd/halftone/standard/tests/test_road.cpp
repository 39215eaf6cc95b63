// The standard road end to end on the authored resource module: ZamhInitEngine through the
// linked roads, bands of a test page through ZamhHalftoneEngine, page end and end, for every
// KV470 print mode of the parameter table that the standard engine serves.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "driver/gd/halftone/standard/std_fixture.h"
#include "driver/gd/halftone/tests/zamh_test_support.h"
#include "driver/gd/halftone/zamh_api.h"

namespace {

struct Page {
  zamh_std::fixture::Page page = zamh_std::fixture::MakeTestPage(1040, 8, 4);
};

// Halftones 8 lines in line pairs; the output of all planes.
std::vector<std::uint8_t> RunBands(ZamhEngine* engine, int planes, int bits, std::int32_t* status) {
  static const Page p;
  const std::size_t lineBytes = 1024 * static_cast<std::size_t>(bits) / 8;
  std::vector<std::uint8_t> out(8 * lineBytes * planes, 0);
  for (int y = 0; y < 8; y += 2) {
    const std::uint8_t* in[2] = {p.page.Line(y), p.page.Line(y + 1)};
    std::uint8_t* o[2] = {out.data() + y * lineBytes * planes, out.data() + (y + 1) * lineBytes * planes};
    *status = ZamhHalftoneEngine(engine, ZamhLinkedRoads(), in, o, static_cast<std::int64_t>(lineBytes), 0, 1024, 0,
                                 2, y);
    if (*status != 0) break;
  }
  return out;
}

}  // namespace

TEST(StandardRoad, EveryPrintModeHalftonesAndRepeatsOnTheNextPage) {
  const std::uint32_t resolutions[3][2] = {{720, 360}, {720, 720}, {1440, 720}};
  int engines = 0;
  for (std::uint32_t method : {1u, 3u})
    for (std::uint32_t media : {18u, 23u})
      for (const auto& r : resolutions)
        for (std::uint32_t document : {0u, 1u, 2u, 3u, 5u})
          for (std::uint32_t bits : {1u, 2u}) {
            PrintMode m{method, media, r[0], r[1], document, bits, 3};
            SCOPED_TRACE(testing::Message() << "method " << method << " media " << media << " " << r[0] << "x" << r[1]
                                            << " document " << document << " bits " << bits);
            InitBlock b(m);
            b.plane.adjust[0] = 10;   // brightness
            b.plane.adjust[2] = -20;  // saturation
            ZamhEngine* engine = nullptr;
            const std::int32_t rc = ZamhInitEngine(&engine, 1, &b.param, &ThornburyTables(), ZamhLinkedRoads());
            ASSERT_EQ(rc, 0) << "method " << method << " media " << media << " " << r[0] << "x" << r[1]
                             << " document " << document << " bits " << bits;
            ASSERT_EQ(engine->kind, 0u);
            std::int32_t status = -1;
            const int bitsPer = bits == 1 ? 1 : 2;
            const std::vector<std::uint8_t> first = RunBands(engine, 6, bitsPer, &status);
            ASSERT_EQ(status, 0);
            EXPECT_EQ(ZamhPageEnd(engine), 0);
            const std::vector<std::uint8_t> second = RunBands(engine, 6, bitsPer, &status);
            ASSERT_EQ(status, 0);
            EXPECT_EQ(first, second) << "the same page gives the same dots after the page end";
            // Every plane of the test page prints somewhere (in the 1-bit forms the light inks
            // keep only their large dot, which this light page does not reach).
            const std::size_t lineBytes = 1024 * static_cast<std::size_t>(bitsPer) / 8;
            for (int p = 0; p < (bits == 1 ? 4 : 6); ++p) {
              std::size_t dots = 0;
              for (int y = 0; y < 8; ++y)
                for (std::size_t i = 0; i < lineBytes; ++i) dots += first[(y * 6 + p) * lineBytes + i] != 0;
              EXPECT_GT(dots, 0u) << "plane " << p;
            }
            EXPECT_EQ(ZamhEndEngine(engine), 0);
            ++engines;
          }
  EXPECT_EQ(engines, 2 * 2 * 3 * 5 * 2);
}

TEST(StandardRoad, OnePlaneAndTwoDescriptorEngines) {
  PrintMode m{1, 18, 720, 720, 0, 2, 0};
  InitBlock one(m);
  ZamhEngine* engine = nullptr;
  ASSERT_EQ(ZamhInitEngine(&engine, 1, &one.param, &ThornburyTables(), ZamhLinkedRoads()), 0);
  EXPECT_EQ(ZamhEndEngine(engine), 0);

  PrintMode c{1, 18, 720, 720, 1, 2, 3};
  InitBlock two(c);
  two.param.mode = 1;
  two.param.plane2 = &two.plane2;
  two.param.plane_value = 1;
  two.param.plane2_value = 0;
  ASSERT_EQ(ZamhInitEngine(&engine, 1, &two.param, &ThornburyTables(), ZamhLinkedRoads()), 0);
  std::int32_t status = -1;
  RunBands(engine, 6, 2, &status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ZamhEndEngine(engine), 0);
}

TEST(StandardRoad, BadDescriptorsAndAdjustmentsAreRefused) {
  PrintMode m{1, 18, 720, 720, 0, 2, 9};
  InitBlock b(m);
  b.plane.reserved1 = 1;
  ZamhEngine* engine = nullptr;
  EXPECT_EQ(ZamhInitEngine(&engine, 1, &b.param, &ThornburyTables(), ZamhLinkedRoads()), 6);
  EXPECT_EQ(engine, nullptr);
  InitBlock c(m);
  c.plane.adjust[1] = 51;  // contrast out of range
  EXPECT_EQ(ZamhInitEngine(&engine, 1, &c.param, &ThornburyTables(), ZamhLinkedRoads()), 6);
  InitBlock d(m);
  d.ink.scale_code = 5;
  EXPECT_EQ(ZamhInitEngine(&engine, 1, &d.param, &ThornburyTables(), ZamhLinkedRoads()), 20);
}

// The road's whole arithmetic on the authored tables (adjustment curves with their gamma,
// LUT, class tables) gives the same planes in the x64, x86 and native builds.
TEST(StandardRoad, FixedPageChecksumIsTheSameInEveryBuild) {
  struct Case { std::uint32_t method, media, h, v, document, bits; std::uint64_t sum; };
  const Case cases[] = {{1, 23, 1440, 720, 0, 2, 0x7106149871604164ull},
                        {3, 18, 720, 360, 1, 2, 0x378ffbef2f44a7b7ull},
                        {1, 23, 720, 720, 3, 1, 0xc300a601e03cc640ull}};
  for (const Case& c : cases) {
    PrintMode m{c.method, c.media, c.h, c.v, c.document, c.bits, 3};
    InitBlock b(m);
    const std::int32_t adjust[6] = {10, -5, 15, 3, 0, -4};
    std::memcpy(b.plane.adjust, adjust, sizeof adjust);
    ZamhEngine* engine = nullptr;
    ASSERT_EQ(ZamhInitEngine(&engine, 1, &b.param, &ThornburyTables(), ZamhLinkedRoads()), 0);
    std::int32_t status = -1;
    const std::vector<std::uint8_t> out = RunBands(engine, 6, c.bits == 1 ? 1 : 2, &status);
    ASSERT_EQ(status, 0);
    const std::uint64_t sum = zamh_std::fixture::Checksum(out);
    EXPECT_EQ(sum, c.sum) << std::hex << "document " << c.document << " bits " << c.bits << ": 0x" << sum;
    EXPECT_EQ(ZamhEndEngine(engine), 0);
  }
}

TEST(StandardRoad, DirectInkDataNeedsNoConversionTable) {
  PrintMode m{1, 18, 720, 720, 0, 2, 9};
  InitBlock b(m);
  b.ink.method = 8;  // one byte per ink, eight planes: 8-byte pixels
  ZamhEngine* engine = nullptr;
  ASSERT_EQ(ZamhInitEngine(&engine, 1, &b.param, &ThornburyTables(), ZamhLinkedRoads()), 0);
  std::vector<std::uint8_t> line(1040 * 8);
  for (std::size_t i = 0; i < line.size(); ++i) line[i] = static_cast<std::uint8_t>((i / 8) % 256);
  const std::size_t lineBytes = 256;
  std::vector<std::uint8_t> out(2 * 8 * lineBytes, 0);
  const std::uint8_t* in[2] = {line.data(), line.data()};
  std::uint8_t* o[2] = {out.data(), out.data() + 8 * lineBytes};
  ASSERT_EQ(ZamhHalftoneEngine(engine, ZamhLinkedRoads(), in, o, static_cast<std::int64_t>(lineBytes), 0, 1024, 0, 2, 0),
            0);
  // The ramp prints more dots to the right in every plane.
  for (int p = 0; p < 8; ++p) {
    int left = 0, right = 0;
    for (int x = 0; x < 128; ++x) left += out[p * lineBytes + x / 4] != 0;
    for (int x = 896; x < 1024; ++x) right += out[p * lineBytes + x / 4] != 0;
    EXPECT_LE(left, right) << "plane " << p;
  }
  EXPECT_EQ(ZamhEndEngine(engine), 0);
}

// Synthetic tables and pages for the method-7 engine's tests and benchmark: an ink table
// file, a 511-level curve table and a packed threshold matrix in memory, and an engine built
// on them through the method-7 road.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "driver/gd/halftone/method7/zamh_mode7.h"
#include "driver/gd/halftone/zamh_memory_tables.h"
#include "driver/gd/halftone/zamh_roads.h"

namespace m7fixture {

constexpr std::int32_t kInkTable = 10;
constexpr std::int32_t kCurveTable = 20;
constexpr std::int32_t kMatrix = 30;

struct Options {
  std::uint32_t input_kind = 2;   // 1: error diffusion on planes 4..6
  std::uint32_t method = 0;       // 0: gray from RGB; 9: 16-bit ink pixels
  std::uint32_t ink_set = 9;      // 9: 8 planes, 16: 10 planes
  std::uint32_t bit_form = 1;
  std::uint32_t horizontal = 720, vertical = 720;
  std::int32_t scale_code = 0;
  std::uint32_t width = 1024;
  std::uint32_t gray_block[9] = {0, 0, 22, 0, 0, 0, 0, 0, 0};
  std::int32_t table_gamma = 22;
  std::int32_t ink_limit = 1000;  // of 255 x full scale
  int ink_channels = 0;           // 0: the plane count of the ink set
  int ink_version = 5000;
  bool gray_block_given = true;
  std::uint32_t reserved1 = 0;    // must be 0
};

// Bytes of an ink table file (version "5000" or "5100") with `channels` channels.
std::vector<std::uint8_t> InkTableFile(int channels, int version, std::int32_t gamma, std::int32_t limit);
// A version-3 curve table of 512 levels, `components` 16-bit components, full scale 4080.
std::vector<std::uint8_t> CurveTable(int components);
// A version-3 packed matrix of W x H 12-bit thresholds.
std::vector<std::uint8_t> PackedMatrix(int w, int h);
// The tables above in a memory source.
void PutTables(ZamhMemoryTables* tables, const Options& o);

// A method-7 engine built through ZamhBuildMode7 on the synthetic tables.
class Engine {
public:
  explicit Engine(const Options& o);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  std::int32_t status() const { return status_; }
  ZamhMode7Stages* stages() const { return stages_; }
  std::int32_t planes() const { return planes_.count; }
  // One call of the band entry.
  std::int32_t Halftone(const std::uint8_t* const* input, std::uint8_t* const* output, std::int64_t stride,
                        std::int32_t s, std::int32_t n, std::int32_t x, std::int32_t kind, std::int32_t y);

private:
  ZamhMemoryTables tables_;
  ZamhPool* pool_ = nullptr;
  ZamhMode7Stages* stages_ = nullptr;
  ZamhPlaneList planes_{};
  std::int32_t status_ = 0;
};

// A fixed page: `lines` lines of `width` pixels (RGBx for 8-bit methods, 16-bit ink pixels of
// `channels` channels for methods 9 and 10), smooth ramps with some structure.
std::vector<std::uint8_t> Page(const Options& o, int lines, int channels);
// Halftones the whole page line pair by line pair; returns every plane of every line.
std::vector<std::uint8_t> HalftonePage(Engine& e, const Options& o, const std::vector<std::uint8_t>& page, int lines,
                                       int channels);
std::uint64_t Fnv1a(const std::vector<std::uint8_t>& bytes);

}  // namespace m7fixture

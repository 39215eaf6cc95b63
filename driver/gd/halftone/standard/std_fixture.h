// Synthetic tables and pages for the standard engine's tests, benchmark and page tool: a
// heap arena, a colour grid, threshold matrices and level tables built from formulas, and a
// runner that halftones a whole page. None of this is printer calibration data.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "driver/gd/halftone/standard/std_engine.h"

namespace zamh_std::fixture {

// Arena on the process heap; frees what is left when it ends.
class HeapArena final : public Arena {
 public:
  ~HeapArena() override;
  void* Allocate(std::size_t bytes, int& status) override;
  int Release(void* block) override;
  std::size_t Live() const { return blocks_.size(); }
  std::size_t Bytes() const;
  void FailAfter(int allocations) { failAfter_ = allocations; }

 private:
  std::vector<std::pair<void*, std::size_t>> blocks_;
  int failAfter_ = -1;
};

// A print mode of the synthetic engine.
struct Mode {
  std::string name;
  int planes = 4;
  int bitForm = 2;
  int scaleCode = 0;
  int method = 0;
  int inputKind = 1;
  int horizontal = 720;
  int vertical = 720;
  std::uint32_t width = 0;        // output columns
  std::uint32_t edgeField = 0;
  int gridNodes = 9;
  std::uint32_t densityA = 300;
  std::uint32_t densityB = 100;
  int matrixWidth = 64;
  int matrixHeight = 32;
  std::uint32_t verticalShift = 0;
};

// Plane codes of a plane count (the ink sets' usual lists).
std::vector<std::int32_t> PlaneCodes(int planes);

// The tables of one mode and the engine built from them.
class SyntheticEngine {
 public:
  explicit SyntheticEngine(const Mode& mode);
  int status() const { return status_; }
  ZamhStdStages* stages() const { return stages_; }
  const Mode& mode() const { return mode_; }
  StdEngineSource& source() { return source_; }
  // Builds (again) from the current source; status out.
  int Build();
  // Replaces every plane's base curve (8.8 levels) and rebuilds.
  int SetCurve(std::int32_t (*curve)(int plane, int v));
  // Input pixels one call of n output columns reads (without slack).
  std::size_t InputPixels(int n) const;
  int InputPixelBytes() const;
  int OutputPlanes() const;
  std::size_t OutputLineBytes() const;

 private:
  Mode mode_;
  HeapArena arena_;
  std::vector<std::int32_t> codes_;
  std::vector<std::uint8_t> axis_, grid_;
  GridView gridView_;
  std::vector<std::uint32_t> thresholds_[2], ranks_[2];
  MatrixView matrices_[2];
  std::vector<std::uint32_t> levels_[3];
  LevelView levelViews_[3];
  std::int32_t planeMatrix_[10] = {}, planeLevel_[10] = {};
  std::int32_t offsets_[10][2] = {};
  std::vector<std::int32_t> curves_;
  const std::int32_t* curvePtrs_[10] = {};
  StdEngineSource source_;
  ZamhStdStages* stages_ = nullptr;
  int status_ = 0;
};

// Fills a matrix of W x H thresholds (4 x 2 cells, ranks inside each cell) from a seed.
void MakeMatrix(int width, int height, std::uint32_t seed, std::vector<std::uint32_t>& thresholds,
                std::vector<std::uint32_t>& ranks, MatrixView& view);
// Cumulative level table of `components` components.
void MakeLevels(int components, std::vector<std::uint32_t>& levels, LevelView& view);

// The class table of one synthetic W x H matrix (its vertical shift as given) for a level
// table of `components` components, with the code-word room the screener gives it; `status`
// is ZamhClassTable's.
struct ClassRecordFixture {
  std::vector<std::uint8_t> map;
  std::vector<std::uint32_t> codes;
  std::vector<std::uint16_t> levelCodes;   // three components: the 2-bit kernel's table
  ZamhClassRecord rec{};
  int status = 0;
};
void MakeClassRecord(int width, int height, std::uint32_t verticalShift, int components, std::uint32_t seed,
                     ClassRecordFixture& out);

// Kernel input of one plane over `units` units: two block words a unit (smooth levels with a
// little grain) and pair bits of which about `detailedPercent` are set (their words vary
// pixel by pixel), from a seed.
struct KernelLine {
  std::vector<std::uint32_t> words, bits;
};
KernelLine MakeKernelLine(int units, int detailedPercent, std::uint32_t seed);

// A page of 4-byte pixels (or 1-byte gray for one plane, direct ink bytes for the ink methods).
struct Page {
  int width = 0;        // input pixels per line
  int height = 0;
  int pixelBytes = 4;
  std::vector<std::uint8_t> bytes;
  const std::uint8_t* Line(int y) const { return bytes.data() + static_cast<std::size_t>(y) * width * pixelBytes; }
};
// Smooth gradients with a few hard edges and black-on-white text-like bars.
Page MakeTestPage(int width, int height, int pixelBytes);
// Reads a binary PPM (P6, maxval 255) into 4-byte pixels; empty page on failure.
Page ReadPpm(const std::string& path, std::string* error);

// Output of a page: planes x lines x line bytes.
struct Planes {
  int planes = 0;
  int lines = 0;
  std::size_t lineBytes = 0;
  std::vector<std::uint8_t> bytes;
};

// Halftones the page line pair by line pair (line kind 2; kind 1 for a last odd line, or
// for every line when `kind` is 1). 0 or the first failing call's status.
int RunPage(SyntheticEngine& engine, const Page& page, Planes& out, int kind = 2);

// FNV-1a over the bytes.
std::uint64_t Checksum(const std::vector<std::uint8_t>& bytes);

}  // namespace zamh_std::fixture

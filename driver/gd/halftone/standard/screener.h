// Screening side of the standard engine: class tables built from the threshold matrices
// and level tables, the threshold kernels, the tone curves and the screening pass.
#pragma once

#include <cstdint>

#include "driver/gd/halftone/standard/color_stage.h"
#include "driver/gd/halftone/zamh_engine.h"
#include "driver/gd/halftone/standard/std_common.h"

namespace zamh_std {

// A threshold matrix in stored cell order (what the class-table build reads of it).
struct MatrixView {
  const std::uint32_t* thresholds = nullptr;  // cell after cell, ascending inside a cell
  const std::uint32_t* ranks = nullptr;       // rank of pixel j of the cell
  std::int32_t width = 0, height = 0;
  std::uint32_t horizontalShift = 0, verticalShift = 0;
  std::int32_t cellsAcross = 0, cellsDown = 0, cellWidth = 0, cellHeight = 0;
};

// A 256-level table: six cumulative components per level and the count in use.
struct LevelView {
  const std::uint32_t* levels = nullptr;  // 256 x 6
  std::int32_t components = 0;
};

// Everything the screener build reads, per plane.
struct ScreenerSource {
  std::int32_t planes = 0;
  const MatrixView* matrices = nullptr;
  const std::int32_t* planeMatrix = nullptr;   // matrix of each plane
  const std::int32_t (*offsets)[2] = nullptr;  // start column and row of each plane (may be null)
  const LevelView* levels = nullptr;
  const std::int32_t* planeLevel = nullptr;    // level table of each plane
};

struct ZamhClassRecord {
  std::uint8_t* classMap;     // cells x 256
  std::int32_t classMax;
  std::uint32_t* codeWords;   // cells x classMax
  std::int32_t cellsAcross;
  std::int32_t cellsDown;
  std::int32_t cellWidth;
  std::int32_t cellHeight;
  std::int32_t horizontalShift;
  std::int32_t verticalShift;
  // The low 16 bits of the code word of every cell and level (cells x 256), the class map and
  // the code words in one look-up: what the 2-bit kernel reads. Null where not built (the
  // kernel then reads the two tables).
  std::uint16_t* levelCodes;
};

// Whether the kernels take their AVX2 parts (the same integer steps, so the same bits): where
// the processor has them and PortableKernelsOnly() is not set. Set, every kernel takes its
// portable form (the tests hold the two to each other, the benchmarks time both).
bool& PortableKernelsOnly();
bool HasAvx2Kernels();

using ZamhKernel = int (*)(std::uint8_t* outA, std::uint8_t* outB, std::uint8_t* extraA, std::uint8_t* extraB,
                           NoiseWords* noise, const ZamhClassRecord* rec, const std::int32_t* curve,
                           const std::uint32_t* words, const std::uint32_t* pairBits, int phase, int end);

int ZamhThreshold1(std::uint8_t*, std::uint8_t*, std::uint8_t*, std::uint8_t*, NoiseWords*, const ZamhClassRecord*,
                   const std::int32_t*, const std::uint32_t*, const std::uint32_t*, int, int);
int ZamhThreshold2(std::uint8_t*, std::uint8_t*, std::uint8_t*, std::uint8_t*, NoiseWords*, const ZamhClassRecord*,
                   const std::int32_t*, const std::uint32_t*, const std::uint32_t*, int, int);
int ZamhThreshold2Pair(std::uint8_t*, std::uint8_t*, std::uint8_t*, std::uint8_t*, NoiseWords*,
                       const ZamhClassRecord*, const std::int32_t*, const std::uint32_t*, const std::uint32_t*, int,
                       int);
// The same kernels unit by unit, the walk of the cells stepped at every unit: the reference
// the kernels above are held to (the same bytes and the same noise state).
int ZamhThreshold1EachUnit(std::uint8_t*, std::uint8_t*, std::uint8_t*, std::uint8_t*, NoiseWords*,
                           const ZamhClassRecord*, const std::int32_t*, const std::uint32_t*, const std::uint32_t*,
                           int, int);
int ZamhThreshold2EachUnit(std::uint8_t*, std::uint8_t*, std::uint8_t*, std::uint8_t*, NoiseWords*,
                           const ZamhClassRecord*, const std::int32_t*, const std::uint32_t*, const std::uint32_t*,
                           int, int);
int ZamhThreshold2PairEachUnit(std::uint8_t*, std::uint8_t*, std::uint8_t*, std::uint8_t*, NoiseWords*,
                               const ZamhClassRecord*, const std::int32_t*, const std::uint32_t*,
                               const std::uint32_t*, int, int);

struct ZamhScreener {
  ZamhClassRecord classes[10];
  std::int32_t groupCount;
  std::int32_t planeGroup[10];
  std::int32_t planeOffsets[10][2];
  ZamhKernel kernels[10];
  std::int32_t bitForm;
  NoiseWords* noise;
  std::int32_t planes;
};

// The caller's tone-curve source (the frame's request and callback types).
using ZamhToneCurveRequest = ::ZamhToneRequest;
using ZamhToneCurveCallback = ::ZamhToneCurveFn;

struct ZamhToneCurves {
  ZamhToneCurveCallback callback;
  std::uint64_t user;
  std::int32_t firstCall;
  std::int32_t* base[10];
  std::int32_t codes[10];
  std::int32_t planes;
  std::int32_t** maps;
};

struct ZamhToneCurveSet {
  std::int32_t area[10 * 256];
  ZamhToneCurves* source;
};


}  // namespace zamh_std

struct ZamhScreenStage {
  zamh_std::ZamhToneCurveSet* curves;
  std::int32_t bitForm;
  zamh_std::ZamhScreener* screener;
};

namespace zamh_std {

using ::ZamhScreenStage;

// Base curves of the engine's planes (256 levels each, 8.8 fixed point) and their codes.
struct CurveSource {
  std::int32_t planes = 0;
  const std::int32_t* const* curves = nullptr;  // planes pointers to 256 levels
  const std::int32_t* codes = nullptr;
};

// ---- class tables ---------------------------------------------------------------------
// One class table per component count; 0 success, 1 failure.
int ZamhClassTable(ZamhClassRecord* rec, const MatrixView& m, const LevelView& lv);
int ZamhBuildClassTables(ZamhScreener* sc, const ScreenerSource& src, Arena& arena);
int ZamhScreenFlags(int planes);

ZamhScreener* ZamhCreateScreener(const ScreenerSource& src, int bitForm, const CurveSource& curves, Arena* arena,
                                 int* status);
ZamhToneCurveSet* ZamhCreateToneCurves(const CurveSource& curves, ZamhToneCurveCallback cb, std::uint64_t user,
                                       Arena* arena, int* status);
ZamhScreenStage* ZamhCreateScreenStage(int inputKind, int bitForm, const ScreenerSource& src,
                                       const CurveSource& curves, ZamhToneCurveCallback cb, std::uint64_t user,
                                       Arena* arena, int* status);

// ---- per call ---------------------------------------------------------------------------
int ZamhGetToneCurves(ZamhToneCurves* src, std::int32_t* area, int line);
int ZamhCallCurveSource(ZamhToneCurves* src, std::int32_t* area, int line);
void ZamhPlanePhases(int* phases, const ZamhScreener* sc, int line, int x0, int planes);
int ZamhScreenBandStd(std::uint8_t* const* output, ZamhScreenStage* stage, const NoiseWords* engineNoise,
                      const ZamhPlaneBlocks* blocks, std::int64_t stride, int s, int n, int x, int lineKind,
                      int line);

// ---- black edge pass ----------------------------------------------------------------------
}  // namespace zamh_std

// Black edge pass of the half-width 2-bit forms.
struct ZamhEdgeRecord {
  std::int32_t outputPlanes;   // planes, plus 2 for bit forms 34 and 66
  std::int32_t blackIndex;     // first plane code 0, else first 12, else -1
  std::int32_t enabled;
};

namespace zamh_std {

using ZamhEdgeInfo = ::ZamhEdgeRecord;
int ZamhEdgeDotPass(std::uint8_t* const* output, const ZamhEdgeInfo* edge, const std::uint8_t* const* input, int n,
                    int s, std::int64_t stride, int lineKind);

}  // namespace zamh_std

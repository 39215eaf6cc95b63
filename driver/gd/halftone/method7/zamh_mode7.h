// The method-7 (gray) halftone engine: ink table file and its tone and toning adjustment,
// 511-level curve table, gray and 16-bit ink conversion, threshold screeners of block lines,
// error-diffusion set-up and the per-call screener; and the dot-set correction of the plane
// curves that both engines run while they are built.
//
// Plain C++ on the frame's records (driver/gd/halftone/zamh_*.h); no platform dependency.
#pragma once

#include <cstdint>

#include "driver/gd/halftone/diffusion/zamh_diffusion.h"
#include "driver/gd/halftone/zamh_curve.h"
#include "driver/gd/halftone/zamh_engine.h"
#include "driver/gd/halftone/zamh_levels.h"
#include "driver/gd/halftone/zamh_matrix.h"

// ---- Ink table file ----------------------------------------------------------------------

struct ZamhInkTable {
  std::int32_t channels;         // 8 or 10 for the engine
  std::int32_t levels;           // 256 for the engine
  std::int32_t codes[10];        // plane code of each channel
  std::int32_t values[256 * 10]; // level-major, `channels` per level
  std::int32_t work[256 * 10];
};

struct ZamhToningControl {
  std::int32_t percentage_mode;
  std::int32_t range_x[2], range_y[2], range_z[2];        // min, max
  std::int32_t range_points[3][4];                         // categories 3, 4, 5
  std::int32_t curve_points[3][6];
};

// Build context of the method-7 engine (released at the end of the build).
struct ZamhMode7Context {
  const std::uint32_t* gray_block;      // nine values from the plane descriptor
  std::int32_t duty;                    // option 768, -1 when absent
  const std::uint8_t* dot_corrections;  // option 514
  const std::uint8_t* curve_file;       // option 560
  ZamhInkTable ink;
  std::int32_t ink_limit;               // L of "inkd"
  std::int32_t full_scale;
  std::int32_t table_gamma;             // G of "abwp"
  ZamhToningControl toning;
  double gray_curve[256];
  ZamhCurveTable* curves;
};

// Reads the sections of an ink table file ("inkd", "abwp", "ctcn"); 0, or 14.
std::int32_t ZamhParseInkTable(ZamhInkTable* ink, ZamhMode7Context* context, const std::uint8_t* file,
                               std::size_t size, std::int32_t version);
std::int32_t ZamhParseToneControl(ZamhToningControl* control, const std::uint8_t* section, std::size_t size);
std::int32_t ZamhCheckPair75(std::int32_t range[2], std::int16_t first, std::int16_t second);
std::int32_t ZamhReadRange4(std::int32_t out[4], const std::uint8_t* data, const std::int32_t range[2]);
std::int32_t ZamhReadPointSet(std::int32_t out[6], std::int32_t percentage_mode, const std::uint8_t* data);

// ---- Tone and toning adjustment ------------------------------------------------------------

// Whole adjustment from the context's gray block: 0, 6 (settings), 14 or 19 (toning).
std::int32_t ZamhAdjustInkTable(ZamhInkTable* ink, ZamhMode7Context* context);
std::int32_t ZamhCheckGrayBlock(const std::uint32_t* gray_block);
// Each returns 0 and changes nothing for value 0, else applies its curve to q[0..255] and returns 1.
int ZamhMidtoneCurve(double* q, std::int32_t a);
int ZamhContrastCurve(double* q, std::int32_t a);
int ZamhShadowCurve(double* q, std::int32_t a);
int ZamhHighlightCurve(double* q, std::int32_t a);
int ZamhBlackLiftCurve(double* q, std::int32_t r);
int ZamhWhiteScaleCurve(double* q, std::int32_t flag);
int ZamhGammaCurve(double* q, std::int32_t g, std::int32_t table_gamma);
void ZamhResampleInkTable(ZamhInkTable* ink, const double* q);
void ZamhToningOffsets(double out[3], double x, double y);
std::int32_t ZamhApplyToning(ZamhInkTable* ink, const ZamhToningControl* control, const double offsets[3]);
std::int32_t ZamhToningFactors(double out[3], const ZamhToningControl* control, const double offsets[3]);
void ZamhSortToningPoints(double xs[6], double ys[6], const std::int32_t range_points[4], const std::int32_t range[2],
                          const std::int32_t curve_points[6]);
std::int32_t ZamhScaleToningInks(ZamhInkTable* ink, const double factors[3]);
std::int32_t ZamhLimitInk(ZamhInkTable* ink, std::int32_t limit);

// ---- Curve table of 511 levels --------------------------------------------------------------

std::int32_t ZamhReadInkTable(ZamhCurveTable* table, std::int32_t smb_id, const ZamhPlaneList* planes,
                              std::int32_t bit_form, ZamhPool* pool, ZamhTableAccess* access);
std::int32_t ZamhStoreInkColumns(ZamhCurveTable* table, const ZamhCurveSections* sections, std::int32_t level_count);
const std::uint8_t* ZamhReadColumn16(ZamhLevelRow* rows, const std::uint8_t* samples, std::int32_t count,
                                     std::int32_t component, std::int32_t step);
std::int32_t ZamhSmoothInkTable(ZamhCurveTable* table);
extern const ZamhCurveCallbacks kZamhMode7CurveCallbacks;

// ---- Dot-set correction (both engines) --------------------------------------------------------

struct ZamhDotSetRequest {
  std::int32_t ink_id;                  // -1: no step
  const std::uint8_t* dot_corrections;  // option 514 (null: no step)
  const std::uint8_t* curve_file;       // option 560 (not read here)
  const char* ink_set_text;
  const char* micro_text;
  const ZamhPlaneList* planes;
  std::int32_t ink_set;
  std::int32_t bit_form;
};

// Corrects the curve table's plane curves (level count 256 for the standard engine, 511 for
// method 7): 0 when done or nothing to do; 6, 16, 17, or the accessor's or pool's status.
std::int32_t ZamhApplyDotSet(ZamhCurveTable* curves, const ZamhDotSetRequest* request, ZamhPool* pool,
                             ZamhTableAccess* access, std::int32_t level_count);
// The code of a text in a named-code list, or 254.
std::int32_t ZamhFindNamedCode(const std::uint8_t* list, std::size_t size, const char* text);
// Version-2 plane list: 0, 1 (not applicable) or -1 (bad). components: per plane.
std::int32_t ZamhDotSetPlaneList(std::int32_t* count, std::int32_t codes[10], std::int32_t components[10],
                                 std::int32_t ink_set, std::int32_t bit_form);
// Ink amount of a 16-bit level with the given weights.
std::uint32_t ZamhInkAmount(std::uint32_t v, const ZamhDotSizeTable* table, const std::int32_t* weights,
                            std::int32_t level_count);

// ---- Gray and 16-bit ink conversion ------------------------------------------------------------

struct ZamhScalePattern7 {
  std::int32_t code;
  std::uint32_t word_a;
  std::uint32_t word_b;
  std::int32_t nibbles;
};
std::int32_t ZamhSetScalePattern7(ZamhScalePattern7* pattern, std::int32_t code);

struct ZamhLineCursors {
  const std::uint8_t* a;
  const std::uint8_t* b;
};

using ZamhGrayBlockFn = void (*)(ZamhMode7Stages* stages, ZamhLineCursors* cursor, const ZamhScalePattern7* pattern,
                                 std::int32_t planes, std::int32_t first, std::int32_t end);
using ZamhGrayEdgeFn = void (*)(ZamhMode7Stages* stages, ZamhLineCursors* cursor, const ZamhScalePattern7* pattern,
                                std::int32_t planes, std::int32_t column, std::int32_t end);

struct ZamhGrayStage {
  ZamhGrayBlockFn blocks;
  ZamhGrayEdgeFn edge;
  ZamhScalePattern7 pattern;
};

inline std::uint32_t ZamhGrayOf(const std::uint8_t* px) {
  return (30u * px[0] + 59u * px[1] + 11u * px[2]) / 100u;
}
inline bool ZamhDeepMethod(std::int32_t method) { return method == 6 || (method >= 8 && method <= 12); }

ZamhGrayStage* ZamhCreateGrayStage(const ZamhInkRecord* ink, ZamhPool* pool, std::int32_t* status);
std::int32_t ZamhGrayBand(ZamhMode7Stages* stages, const ZamhGrayStage* gray, const std::uint8_t* const* input,
                          std::int32_t n, std::int32_t s, std::int32_t line_kind, std::int32_t planes);
void ZamhGrayBlocks(ZamhMode7Stages*, ZamhLineCursors*, const ZamhScalePattern7*, std::int32_t, std::int32_t,
                    std::int32_t);
void ZamhGrayEdgeColumn(ZamhMode7Stages*, ZamhLineCursors*, const ZamhScalePattern7*, std::int32_t, std::int32_t,
                        std::int32_t);
void ZamhDeepBlocks(ZamhMode7Stages*, ZamhLineCursors*, const ZamhScalePattern7*, std::int32_t, std::int32_t,
                    std::int32_t);
void ZamhDeepEdgeColumn(ZamhMode7Stages*, ZamhLineCursors*, const ZamhScalePattern7*, std::int32_t, std::int32_t,
                        std::int32_t);
void ZamhUnpackDeepPair(std::uint32_t* const* lines, const std::uint8_t* a, const std::uint8_t* b, std::int32_t x,
                        std::int32_t channels);
void ZamhUnpackDeepSingle(std::uint32_t* const* lines, const std::uint8_t* a, const std::uint8_t* b, std::int32_t x,
                          std::int32_t channels);

// ---- Error-diffusion set-up -------------------------------------------------------------------

ZamhDiffusionState* ZamhCreateDiffusionState(std::int32_t input_kind, std::int32_t planes, std::int32_t width,
                                              std::int32_t bit_form, std::int32_t method, std::int32_t kind,
                                              ZamhPool* pool, std::int32_t* status);
std::int32_t ZamhSelectDiffusion(ZamhDiffusionState* state, std::int32_t bit_form, std::int32_t method,
                                 std::int32_t kind);

// ---- Threshold screeners of block lines (same signature as the kernels) ---------------------------

void ZamhScreen1(const ZamhDotRows*, const int32_t*, const void*, const ZamhMatrix*, int32_t, int32_t, int32_t,
                 int32_t, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t*, int32_t);
void ZamhScreen2(const ZamhDotRows*, const int32_t*, const void*, const ZamhMatrix*, int32_t, int32_t, int32_t,
                 int32_t, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t*, int32_t);
void ZamhScreenDeep1(const ZamhDotRows*, const int32_t*, const void*, const ZamhMatrix*, int32_t, int32_t, int32_t,
                     int32_t, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t*, int32_t);
void ZamhScreenDeep2(const ZamhDotRows*, const int32_t*, const void*, const ZamhMatrix*, int32_t, int32_t, int32_t,
                     int32_t, ZamhNoiseState*, ZamhDiffusionState*, const uint32_t*, int32_t);

// ---- Tone curves of the method-7 engine ---------------------------------------------------------

struct ZamhMode7ToneCurves {
  ZamhToneCurveFn callback;
  std::uint64_t user;
  std::int32_t first_call;
  std::int32_t base[10][256];
  std::int32_t codes[10];
  std::int32_t planes;
  std::int32_t* maps[10];
};
struct ZamhMode7ToneSet {
  std::int32_t area[10 * 256];
  ZamhMode7ToneCurves* source;
};
ZamhMode7ToneSet* ZamhCreateMode7ToneCurves(const ZamhCurveTable* curves, const ZamhToneCallback* tone,
                                            ZamhPool* pool, std::int32_t* status);
// 0, or 1 when the callback fails.
std::int32_t ZamhGetMode7ToneCurves(ZamhMode7ToneCurves* source, std::int32_t* area, std::int32_t line);

// ---- Screener ---------------------------------------------------------------------------------

struct ZamhMode7Screener {
  ZamhPlaneRoutine routines[10];
  ZamhLevels511* levels511;
  std::int32_t* plane_levels;   // 10 x 256 x 6 (8-bit methods)
  std::int32_t* expanded;       // planes x 65535 x 6 (16-bit methods only)
  ZamhMode7ToneSet* tone;
  ZamhMatrixSet* matrices;
  ZamhDiffusionState* diffusion;
  std::int32_t* ink_levels;     // 256 x planes
  std::int32_t* curved_levels;  // 256 x planes
  std::int32_t method;
  std::int32_t bit_form;
  std::int32_t planes;
};

ZamhMode7Screener* ZamhCreateMode7Screener(const ZamhInkTable* ink_table, const ZamhInkRecord* ink,
                                           const ZamhCurveTable* curves, const ZamhToneCallback* tone,
                                           const ZamhScreenerIds* ids, std::int32_t planes,
                                           const std::int32_t* codes, std::int32_t matrix_set,
                                           std::int32_t kind, ZamhPool* pool, ZamhTableAccess* access,
                                           std::int32_t* status);
std::int32_t ZamhReorderLevelTables(std::int32_t* out, const ZamhInkTable* ink_table, std::int32_t planes);
std::int32_t ZamhSelectScreeners(ZamhMode7Screener* screener, ZamhPlaneRoutine kernel, const ZamhInkRecord* ink,
                                 std::int32_t planes);
void ZamhApplyPlaneCurves(std::int32_t* curved, const std::int32_t* ink_levels, const std::int32_t* curves,
                          std::int32_t planes);
void ZamhApplyInkTables(std::int32_t* plane_levels, const ZamhLevels511* levels, const std::int32_t* curved,
                        std::int32_t planes, std::int32_t bit_form);
void ZamhMatrixPhases7(std::int32_t* phases, const ZamhMatrixSet* set, std::int32_t x, std::int32_t y,
                       std::int32_t planes);
std::int32_t ZamhScreenBandMode7(std::uint8_t* const* output, ZamhMode7Screener* screener, ZamhNoiseState* noise,
                                 ZamhMode7Stages* stages, std::int32_t planes, std::int64_t stride, std::int32_t s,
                                 std::int32_t n, std::int32_t x, std::int32_t line_kind, std::int32_t y);

// ---- Construction -----------------------------------------------------------------------------

ZamhMode7Context* ZamhCreateMode7Context(ZamhPool* pool, const ZamhPlaneDescriptor* plane, const ZamhInkRecord* ink,
                                         std::int32_t* status);
ZamhMode7Context* ZamhBuildMode7Tables(ZamhPool* pool, ZamhTableAccess* access, const ZamhBuildInfo* info,
                                       const ZamhPlaneDescriptor* plane, const ZamhInkRecord* ink,
                                       const ZamhPlaneList* planes, std::int32_t* status);
// Scales every value by duty / 1024 (rounded, at most 65280); -1 and 1024 change nothing.
void ZamhScaleInkDuty(ZamhInkTable* ink, std::int32_t duty);
// Kernel kind code of the ink record: 7, 8, 1, 3, 5; 0 for input kinds other than 1; -1 when
// the resolution ratio and bit form have none.
std::int32_t ZamhMode7KindCode(const ZamhInkRecord* ink);
ZamhMode7Stages* ZamhCreateMode7Stages(ZamhPool* pool, ZamhTableAccess* access, const ZamhScreenerIds* ids,
                                       const ZamhInkRecord* ink, const ZamhInkTable* ink_table,
                                       const ZamhCurveTable* curves, const ZamhToneCallback* tone,
                                       const ZamhPlaneList* planes, std::int32_t* status);

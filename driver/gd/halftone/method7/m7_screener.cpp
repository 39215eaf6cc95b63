// Screener of the method-7 engine: per plane the ink amount of every gray level through the
// plane's tone curve and dot-size table, screened by threshold matrix or diffusion kernel.
#include <cstring>

#include "driver/gd/halftone/method7/zamh_mode7.h"

namespace {
// Entry i names the ink table channel that feeds output plane i, so plane 1 reads channel 2 and
// plane 4 reads channel 1. The first eight entries are a permutation of 0 to 7, which lets the
// same table serve eight planes without reaching a channel above 7.
constexpr int kChannelOfPlane[10] = {0, 2, 4, 5, 1, 3, 6, 7, 8, 9};
}

// Copies the table into plane order, keeping it level by level: plane i of level j lands at j *
// planes + i. The channel count must equal the plane count, or the map would read into the next
// level's values.
std::int32_t ZamhReorderLevelTables(std::int32_t* out, const ZamhInkTable* t, std::int32_t planes) {
  if (planes != 8 && planes != 10) return kZamhNoRow;
  if (t->channels != planes) return kZamhNoRow;
  if (t->levels != 256) return kZamhMissing;
  for (int j = 0; j < 256; ++j)
    for (int i = 0; i < planes; ++i) out[j * planes + i] = t->values[j * t->channels + kChannelOfPlane[i]];
  return kZamhOk;
}

// Gives the planes the threshold routine for the bit form, then for input kind 1 puts the
// diffusion kernel on planes 4 to 6. A null kernel is an error only for that input kind. The
// routines are already filled when a later check refuses, so the status decides whether they may
// be used.
std::int32_t ZamhSelectScreeners(ZamhMode7Screener* sc, ZamhPlaneRoutine kernel, const ZamhInkRecord* ink,
                                 std::int32_t planes) {
  const bool deep = ZamhDeepMethod(static_cast<std::int32_t>(ink->method));
  ZamhPlaneRoutine threshold;
  switch (ink->bit_form) {
    case 1: threshold = deep ? ZamhScreenDeep1 : ZamhScreen1; break;
    case 2: threshold = deep ? ZamhScreenDeep2 : ZamhScreen2; break;
    default: return kZamhNoScreenMode;
  }
  for (int p = 0; p < planes; ++p) sc->routines[p] = threshold;
  if (ink->input_kind == 1) {
    if (!kernel) return kZamhNoScreenMode;
    if (ink->ink_set != 9 && ink->ink_set != 16) return kZamhNoScreenMode;
    for (int p = 4; p <= 6; ++p) sc->routines[p] = kernel;
  }
  return kZamhOk;
}

// Runs the ink amounts through the plane curves by linear interpolation. An amount is an index in
// the high byte and a fraction in the low one: 0x0180 gives k = 1, f = 128, halfway from c[1] to
// c[2].
void ZamhApplyPlaneCurves(std::int32_t* curved, const std::int32_t* ink, const std::int32_t* curves,
                          std::int32_t planes) {
  for (int j = 0; j < 256; ++j) {
    for (int i = 0; i < planes; ++i) {
      const std::int32_t* c = curves + 256 * i;
      const std::int32_t v = ink[j * planes + i];
      const std::int32_t k = (v >> 8) & 0xFF, f = v & 0xFF;
      // The end test keeps c[k + 1] inside the 256 entries. It compares v as well as k because
      // 0x10000 would wrap to k = 0 and fall back to the lightest end of the index.
      curved[j * planes + i] = k == 255 || v >= 0xFF00 ? c[255] : c[k] + ((c[k + 1] - c[k]) * f) / 256;
    }
  }
}

// Turns curved amounts into up to six table values per level. The input is ordered by level, the
// output by plane, with 256 x 6 values per plane. Planes may share a block through plane_block.
void ZamhApplyInkTables(std::int32_t* out, const ZamhLevels511* levels, const std::int32_t* curved,
                        std::int32_t planes, std::int32_t bit_form) {
  for (int i = 0; i < planes; ++i) {
    const std::uint32_t* block = levels->blocks[levels->plane_block[i]];
    // The component count is stored right behind the 511 rows of six values.
    const int n = static_cast<int>(block[511 * 6]);
    std::int32_t* plane = out + static_cast<std::size_t>(i) * 256 * 6;
    for (int j = 0; j < 256; ++j) {
      const std::int32_t c = curved[j * planes + i];
      // Rows are 128 apart, so row 510 stands at 510 * 128 = 65280. An amount of 1000 gives k = 7,
      // f = 104, that is 104/128 of the way from row 7 to row 8.
      const std::int32_t k = (c >> 7) & 0x1FF, f = c & 0x7F;
      std::int32_t* e = plane + j * 6;
      // Components beyond n stay zero, so the sums for two bits below can read e[1] and e[2]
      // whatever the count is.
      for (int m = 0; m < 6; ++m) e[m] = 0;
      for (int m = 0; m < n && m < 6; ++m) {
        const std::int32_t lo = static_cast<std::int32_t>(block[(k >= 510 ? 510 : k) * 6 + m]);
        if (k >= 510 || c >= 65280) {
          e[m] = static_cast<std::int32_t>(block[510 * 6 + m]);
        } else {
          const std::int32_t hi = static_cast<std::int32_t>(block[(k + 1) * 6 + m]);
          e[m] = lo + ((hi - lo) * f + 64) / 128;
        }
      }
      if (bit_form == 2) {
        // Makes the values cumulative from the last to the first: 10, 20, 30 become 60, 50, 30.
        // e[1] must be summed first, or e[0] would miss the share of e[2].
        e[1] += e[2];
        e[0] += e[1];
      }
    }
  }
}

// Finds where in its matrix each plane starts for pixel x on line y. Crossing a matrix width
// shifts the row by vshift, crossing a height shifts the column by hshift. Width and height must
// not be zero.
void ZamhMatrixPhases7(std::int32_t* phases, const ZamhMatrixSet* set, std::int32_t x, std::int32_t y,
                       std::int32_t planes) {
  for (int p = 0; p < planes; ++p) {
    const ZamhMatrix& m = set->matrices[set->plane_map[p]];
    const std::int64_t w = m.width, h = m.height, sx = m.hshift, sy = m.vshift;
    const std::int64_t ox = set->offsets[p][0], oy = set->offsets[p][1];
    std::int64_t row = (((x + ox) / w) * sy + oy + y) % h;
    // The row is cut to an even one, so the index counts row pairs of 2 * w entries, two per
    // column. With a 64 x 64 matrix and no shifts or offsets, x = 70, y = 5 gives row 4, column 6
    // and phase 4 * 64 + 12 = 268.
    row &= ~static_cast<std::int64_t>(1);
    const std::int64_t col = (((oy + y) / h) * sx + ox + x) % w;
    phases[p] = static_cast<std::int32_t>(row * w + 2 * col);
  }
}

// Builds the screener in the caller's pool and returns null with the reason in status. Nothing is
// released on failure: parts already made stay with the pool.
ZamhMode7Screener* ZamhCreateMode7Screener(const ZamhInkTable* ink_table, const ZamhInkRecord* ink,
                                           const ZamhCurveTable* curves, const ZamhToneCallback* tone,
                                           const ZamhScreenerIds* ids, std::int32_t planes, const std::int32_t* codes,
                                           std::int32_t matrix_set, std::int32_t kind, ZamhPool* pool,
                                           ZamhTableAccess* access, std::int32_t* status) {
  if (!status) return nullptr;
  if (!ink_table || !ink || !curves || !tone || !ids || !codes || !pool || !access || (planes != 8 && planes != 10)) {
    *status = kZamhMissing;
    return nullptr;
  }
  auto* sc = ZamhPoolNew<ZamhMode7Screener>(pool, status);
  if (!sc) return nullptr;
  sc->method = static_cast<std::int32_t>(ink->method);
  sc->bit_form = static_cast<std::int32_t>(ink->bit_form);
  sc->planes = planes;
  const std::uint64_t inkBytes = 256ull * static_cast<std::uint64_t>(planes) * sizeof(std::int32_t);
  sc->ink_levels = static_cast<std::int32_t*>(ZamhPoolAlloc(pool, inkBytes, 1, status));
  if (!sc->ink_levels) return nullptr;
  if ((*status = ZamhReorderLevelTables(sc->ink_levels, ink_table, planes)) != kZamhOk) return nullptr;
  sc->curved_levels = static_cast<std::int32_t*>(ZamhPoolAlloc(pool, inkBytes, 1, status));
  if (!sc->curved_levels) return nullptr;
  // Sized for ten planes whatever the plane count is, unlike the two ink buffers above.
  sc->plane_levels = static_cast<std::int32_t*>(ZamhPoolAlloc(pool, 10ull * 256 * 6 * sizeof(std::int32_t), 1, status));
  if (!sc->plane_levels) return nullptr;
  sc->levels511 = ZamhCreateLevels511(curves, ink, planes, pool, status);
  if (!sc->levels511) return nullptr;
  if (ZamhDeepMethod(sc->method)) {
    // The expanded tables are read only by the 16-bit routines.
    sc->expanded = static_cast<std::int32_t*>(ZamhPoolAlloc(
        pool, static_cast<std::uint64_t>(planes) * kZamhExpandedLevels * 6 * sizeof(std::int32_t), 1, status));
    if (!sc->expanded) return nullptr;
    if ((*status = ZamhExpandLevels(sc->expanded, sc->levels511, planes, sc->bit_form)) != kZamhOk) return nullptr;
  }
  sc->tone = ZamhCreateMode7ToneCurves(curves, tone, pool, status);
  if (!sc->tone) return nullptr;
  sc->matrices = ZamhCreateMatrixSet(matrix_set, planes, kZamhArranged, pool, access, status);
  if (!sc->matrices) return nullptr;
  // An id of -1 means there are no offsets to load, and the matrix set stays as created.
  if (ids->vinfo != -1) {
    if ((*status = ZamhLoadMatrixOffsets(sc->matrices, ids->vinfo, planes, access)) != kZamhOk) return nullptr;
  }
  sc->diffusion = ZamhCreateDiffusionState(static_cast<std::int32_t>(ink->input_kind), planes,
                                           static_cast<std::int32_t>(ink->width), sc->bit_form, sc->method, kind,
                                           pool, status);
  if (!sc->diffusion) return nullptr;
  // Comes last because the kernel is a product of the diffusion state.
  if ((*status = ZamhSelectScreeners(sc, sc->diffusion->kernel, ink, planes)) != kZamhOk) return nullptr;
  *status = kZamhOk;
  return sc;
}

// Screens one line, or two for line kind 2. The tone curves are fetched again on each call and the
// tables rebuilt in buffers the screener owns, so two calls must not run on one screener at the
// same time.
std::int32_t ZamhScreenBandMode7(std::uint8_t* const* output, ZamhMode7Screener* sc, ZamhNoiseState* noise,
                                 ZamhMode7Stages* stages, std::int32_t planes, std::int64_t stride, std::int32_t s,
                                 std::int32_t n, std::int32_t x, std::int32_t line_kind, std::int32_t y) {
  if (!output || !sc || !noise || !stages || !sc->tone || !sc->matrices || !sc->diffusion || !sc->ink_levels ||
      !sc->curved_levels)
    return kZamhMissing;
  for (int p = 0; p < planes && p < 8; ++p)
    if (!sc->routines[p]) return kZamhMissing;
  // The start column must lie within the first output byte, which holds eight pixels at one bit
  // and four at two bits.
  if (s < 0 || s >= (sc->bit_form == 1 ? 8 : 4)) return kZamhBadBand;
  std::int32_t* area = sc->tone->area;
  // Fetched before any output is written, so a callback that refuses leaves the rows untouched.
  if (ZamhGetMode7ToneCurves(sc->tone->source, area, y) != 0) return kZamhMissing;
  const bool deep = ZamhDeepMethod(sc->method);
  // Deep methods skip this step: their routines get the expanded tables and the plane's curve as a
  // map instead.
  if (!deep) {
    ZamhApplyPlaneCurves(sc->curved_levels, sc->ink_levels, area, planes);
    ZamhApplyInkTables(sc->plane_levels, sc->levels511, sc->curved_levels, planes, sc->bit_form);
  }
  std::int32_t phases[10];
  ZamhMatrixPhases7(phases, sc->matrices, x, y, planes);
  for (int p = 0; p < 8; ++p) {
    std::uint8_t* a = output[0] + p * stride;
    // With a single line both row pointers name the same row.
    std::uint8_t* b = line_kind == 2 ? output[1] + p * stride : a;
    const ZamhDotRows rows{a, b};
    const std::int32_t* levels =
        deep ? sc->expanded + static_cast<std::size_t>(p) * kZamhExpandedLevels * 6 : sc->plane_levels + p * 256 * 6;
    const void* data = deep ? static_cast<const void*>(stages->buffers[p]) : stages->buffers[0];
    const ZamhMatrix* m = &sc->matrices->matrices[sc->matrices->plane_map[p]];
    const std::uint32_t* map = deep ? reinterpret_cast<const std::uint32_t*>(area + 256 * p) : nullptr;
    sc->routines[p](&rows, levels, data, m, x, n, s, phases[p], noise, sc->diffusion, map, p);
  }
  if (planes == 10) {
    // Counts from the start of the row, so the s leading pixels are included: s = 3, n = 10 at two
    // bits is 26 bits, hence 4 bytes.
    const std::size_t bytes = static_cast<std::size_t>(((s + n) * sc->bit_form + 7) / 8);
    for (int p = 8; p < 10; ++p) {
      std::memset(output[0] + p * stride, 0, bytes);
      if (line_kind == 2) std::memset(output[1] + p * stride, 0, bytes);
    }
  }
  return kZamhOk;
}

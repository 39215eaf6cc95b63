// The standard road on the frame's records: ZamhBuildStd reads the tables a parameter row
// names into the views of the engine stages and builds them in the engine pool;
// ZamhHalftoneStd is the band entry of one call.
#include <cstring>

#include "driver/gd/halftone/standard/color_adjust.h"
#include "driver/gd/halftone/standard/std_engine.h"
#include "driver/gd/halftone/zamh_curve.h"
#include "driver/gd/halftone/zamh_levels.h"
#include "driver/gd/halftone/zamh_matrix.h"
#include "driver/gd/halftone/zamh_roads.h"
#ifdef ZAMH_STD_DOT_SET
#include "driver/gd/halftone/method7/zamh_mode7.h"
#endif

using namespace zamh_std;

namespace {

// Every block of the stages comes from the engine pool.
class PoolArena final : public Arena {
 public:
  // Holds a borrowed pointer only. Blocks handed out through the arena belong to the pool, so they
  // last until Release gives them back or the pool itself is destroyed.
  explicit PoolArena(ZamhPool* pool) : pool_(pool) {}
  void* Allocate(std::size_t bytes, int& status) override {
    std::int32_t st = 0;
    void* p = ZamhPoolAlloc(pool_, bytes, 1, &st);
    status = st;
    return p;
  }
  int Release(void* block) override { return ZamhPoolFree(pool_, block); }

 private:
  ZamhPool* pool_;
};

// Builds what one descriptor needs: its context, then the colour grid fitted to it, then the plane
// curves. On failure it returns null with the reason in *status and frees nothing, so blocks
// already taken stay with the pool and the caller must dispose of that.
ZamhPlaneContext* BuildPlaneColor(ZamhPool* pool, ZamhTableAccess* access, const ZamhBuildInfo& info,
                                  const ZamhPlaneDescriptor* desc, const ZamhInkRecord* ink, std::uint32_t value,
                                  const ZamhPlaneList* planes, std::int32_t* status) {
  ZamhPlaneContext* ctx = ZamhCreatePlaneContext(pool, desc, ink, value, status);
  if (!ctx) return nullptr;
  ctx->color = ZamhOpenColorTable(ctx, info.cmm_id, static_cast<std::int32_t>(ink->ink_set), pool, access, status);
  if (!ctx->color) return nullptr;
  ZamhColorGrid* grid = ctx->color;
  // The duty is treated differently by axis count. A three-axis grid is adjusted and then scaled
  // in place, while a four-axis grid is left as read and only carries duty and plane value along.
  // Any other count is refused as a bad colour table.
  if (grid->axes == 3) {
    if ((*status = ZamhApplyColorAdjust(grid, ctx, pool)) != kZamhOk) return nullptr;
    if ((*status = ZamhScaleDuty(grid, ctx->duty)) != kZamhOk) return nullptr;
    grid->plane_value = ctx->plane_value;
  } else if (grid->axes == 4) {
    grid->duty = ctx->duty;
    grid->plane_value = ctx->plane_value;
  } else {
    *status = kZamhBadColorTable;
    return nullptr;
  }
  ctx->curves = ZamhLoadCurveTable(info.smb_id, planes, static_cast<std::int32_t>(ink->bit_form), pool, access, status);
  if (!ctx->curves) return nullptr;
  // A curve file replaces the loaded curves plane by plane. A file the reader chooses to ignore
  // also returns without an error, and the build then goes on with the curves as loaded. When the
  // dot-set branch is compiled in, it runs only without a curve file, so the two never act on the
  // same curves.
  if (ctx->curve_file) {
    std::int32_t done = 0;
    *status = ZamhUseCurveFile(ctx->curves, &done, ctx->curve_file, planes, pool);
    if (*status != kZamhOk) return nullptr;
  }
#ifdef ZAMH_STD_DOT_SET
  else {
    // The dot-set correction of the plane curves (option 514; nothing without it), shared
    // with the method-7 road, over the standard engine's 256 levels.
    const ZamhDotSetRequest request{info.ink_id,      ctx->dot_corrections, ctx->curve_file, info.ink_set_text,
                                    info.micro_text,  planes,               static_cast<std::int32_t>(ink->ink_set),
                                    static_cast<std::int32_t>(ink->bit_form)};
    *status = ZamhApplyDotSet(ctx->curves, &request, pool, access, 256);
    if (*status != kZamhOk) return nullptr;
  }
#endif
  *status = kZamhOk;
  return ctx;
}

// Makes a view that shares the grid's storage, so the grid and the caller's GrayView must outlive
// it. One node count and the first axis stand for all input axes. Without a gray record, *gray is
// left untouched and v.gray keeps its default.
GridView ViewOf(const ZamhColorGrid* g, GrayView* gray) {
  GridView v;
  v.nodes = g->nx;
  v.axis = g->axis[0];
  v.channels = g->channels;
  v.grid = g->grid;
  v.densityA = static_cast<std::uint32_t>(g->density_a);
  v.densityB = static_cast<std::uint32_t>(g->density_b);
  if (g->gray) {
    gray->kind = g->gray->kind;
    gray->points = g->gray->count;
    gray->channels = g->gray->channels;
    gray->breakpoints = g->gray->breakpoints;
    gray->values = g->gray->values;
    v.gray = gray;
  }
  return v;
}

// True for 6 and for 8 to 12; 7 and 13 are false. The caller gives these methods no colour grid,
// so their axis count is not checked either.
bool DirectInk(std::uint32_t method) { return method == 6 || (method >= 8 && method <= 12); }

}  // namespace

// Gathers views of the tables in src, lets ZamhCreateStdStages build from them, then frees the
// working blocks. The returned cell lives in the pool. Error returns free nothing, which leaves
// the pool's owner to release what was already allocated.
ZamhStageCell* ZamhBuildStd(const ZamhPlaneDescriptor* first, const ZamhPlaneDescriptor* second,
                            const ZamhInkRecord* ink, std::uint32_t first_value, std::uint32_t second_value,
                            const ZamhToneCallback* tone, const ZamhParamRow* row, const ZamhPlaneList* planes,
                            ZamhPool* pool, ZamhTableAccess* access, std::int32_t* status) {
  // Tested before the other arguments because their failure is reported through it. The second
  // descriptor is missing from the next test on purpose: null there means a build with one
  // descriptor.
  if (!status) return nullptr;
  if (!row || !first || !ink || !tone || !planes || !pool || !access) {
    *status = kZamhMissing;
    return nullptr;
  }
  ZamhBuildInfo info{};
  ZamhScreenerIds ids{};
  ZamhFillBuildInfo(&info, &ids, row);

  ZamhPlaneContext* c1 = BuildPlaneColor(pool, access, info, first, ink, first_value, planes, status);
  if (!c1) return nullptr;
  if (!c1->color) {
    *status = kZamhMissing;
    return nullptr;
  }
  ZamhPlaneContext* c2 = nullptr;
  // The second descriptor runs through the same preparation with its own plane value. Of its
  // result only that plane value reaches src; grid, curves and levels are taken from the first
  // context.
  if (second) {
    c2 = BuildPlaneColor(pool, access, info, second, ink, second_value, planes, status);
    if (!c2) return nullptr;
  }
  if (!c1->curves) {
    *status = kZamhMissing;
    return nullptr;
  }
  const int count = planes->count;
  // Ten is the length of the local arrays below, which are indexed by plane. This test has to stay
  // ahead of those loops, since an eleventh plane would write past their ends.
  if (count <= 0 || count > 10) {
    *status = kZamhMissing;
    return nullptr;
  }

  // src collects pointers to locals of this function and to pool blocks. They need to stay valid
  // until ZamhCreateStdStages returns, and the stages must not hold on to them afterwards.
  StdEngineSource src;
  src.ink.inputKind = static_cast<std::int32_t>(ink->input_kind);
  src.ink.method = static_cast<std::int32_t>(ink->method);
  src.ink.horizontal = static_cast<std::int32_t>(ink->horizontal);
  src.ink.vertical = static_cast<std::int32_t>(ink->vertical);
  src.ink.bitForm = static_cast<std::int32_t>(ink->bit_form);
  src.ink.scaleCode = ink->scale_code;
  src.ink.width = ink->width;
  src.ink.edgeField = ink->edge_pass;
  src.planes = count;
  src.codes = planes->codes;
  GrayView gray;
  GridView grid = ViewOf(c1->color, &gray);
  if (!DirectInk(ink->method)) {
    // The conversion table is built over three input axes; a four-axis table has no LUT.
    if (c1->color->axes != 3) {
      *status = kZamhBadColorTable;
      return nullptr;
    }
    src.first.grid = &grid;
  }
  src.first.planeValue = c1->color->plane_value;
  src.mode = c2 ? 1 : 0;
  if (c2) src.second.planeValue = c2->color->plane_value;

  // Curves: the screener's planes must be the curve table's, code by code.
  const ZamhCurveTable* ct = c1->curves;
  if (ct->plane_count != count) {
    *status = kZamhMissing;
    return nullptr;
  }
  const std::int32_t* curvePtrs[10];
  std::int32_t curveCodes[10];
  for (int i = 0; i < count; ++i) {
    // Position counts, not just membership: codes 1, 2, 0, 3 in the table against 1, 2, 3, 0 in
    // the list fail at index 2. Later steps pair curves, matrices and levels by this index alone.
    if (ct->planes[i].code != planes->codes[i]) {
      *status = kZamhMissing;
      return nullptr;
    }
    curvePtrs[i] = ct->planes[i].curve;
    curveCodes[i] = ct->planes[i].code;
  }
  src.curves = CurveSource{count, curvePtrs, curveCodes};
  src.callback = tone->callback;
  src.user = tone->user;

  // Matrices (as stored) and the 256-level tables; freed once the class tables exist.
  ZamhMatrixSet* set = nullptr;
  ZamhLevels256* levels = nullptr;
  MatrixView matrices[10];
  LevelView levelViews[10];
  std::int32_t planeMatrix[10] = {}, planeLevel[10] = {};
  // Other input kinds load neither matrices nor levels. Then set and levels stay null,
  // src.screener keeps its defaults and the frees at the end are skipped.
  const bool screened = src.ink.inputKind == 1 || src.ink.inputKind == 3;
  if (screened) {
    // Only the low four bits choose the level layout: bit form 66 gives 66 & 15 = 2. The curve
    // loader, in contrast, was given the whole value.
    levels = ZamhCreateLevels256(ct, static_cast<std::int32_t>(ink->bit_form) & 15, pool, status);
    if (!levels) return nullptr;
    // The stored arrangement is requested because the views below pass on ranks as well as
    // thresholds; an arranged matrix comes without ranks.
    set = ZamhCreateMatrixSet(ids.dither, count, kZamhAsStored, pool, access, status);
    if (!set) return nullptr;
    // An id of -1 means that the row names no offsets, and the set keeps those it was created
    // with.
    if (ids.vinfo != -1 && (*status = ZamhLoadMatrixOffsets(set, ids.vinfo, count, access)) != kZamhOk) return nullptr;
    for (int m = 0; m < set->count && m < 10; ++m) {
      const ZamhMatrix& x = set->matrices[m];
      MatrixView& v = matrices[m];
      v.thresholds = x.thresholds;
      v.ranks = x.ranks;
      v.width = x.width;
      v.height = x.height;
      v.horizontalShift = x.hshift;
      v.verticalShift = x.vshift;
      v.cellsAcross = x.cells_across;
      v.cellsDown = x.cells_down;
      v.cellWidth = x.cell_width;
      v.cellHeight = x.cell_height;
    }
    for (int k = 0; k < levels->count && k < 10; ++k) {
      levelViews[k].levels = levels->blocks[k];
      // A block holds 256 rows of six levels, and the element right after them, index 1536, is the
      // component count.
      levelViews[k].components = static_cast<std::int32_t>(levels->blocks[k][256 * 6]);
    }
    for (int p = 0; p < count; ++p) {
      planeMatrix[p] = set->plane_map[p];
      planeLevel[p] = levels->plane_block[p];
      // Every plane must name a loaded matrix and level table.
      if (planeMatrix[p] < 0 || planeMatrix[p] >= set->count || planeMatrix[p] >= 10 || planeLevel[p] < 0 ||
          planeLevel[p] >= levels->count || planeLevel[p] >= 10) {
        *status = kZamhMissing;
        return nullptr;
      }
    }
    src.screener.planes = count;
    src.screener.matrices = matrices;
    src.screener.planeMatrix = planeMatrix;
    // Unlike the two plane maps, the offsets are not copied, so the set has to survive until the
    // stages are built.
    src.screener.offsets = set->offsets;
    src.screener.levels = levelViews;
    src.screener.planeLevel = planeLevel;
  }

  PoolArena arena(pool);
  ZamhStdStages* stages = ZamhCreateStdStages(src, &arena, status);
  if (!stages) return nullptr;

  if (set) {
    // The matrices go before the set because their records lie inside the set's own block.
    for (int m = 0; m < set->count && m < 10; ++m) ZamhFreeMatrix(&set->matrices[m], pool);
    ZamhPoolFree(pool, set);
  }
  if (levels) ZamhPoolFree(pool, levels);
  ZamhPoolFree(pool, c1);
  if (c2) ZamhPoolFree(pool, c2);
  auto* cell = ZamhPoolNew<ZamhStageCell>(pool, status);
  if (!cell) return nullptr;
  cell->stages = stages;
  *status = kZamhOk;
  return cell;
}

std::int32_t ZamhHalftoneStd(ZamhStdStages* stages, const std::uint8_t* const* input, std::uint8_t* const* output,
                             std::int64_t plane_stride, std::int32_t start, std::int32_t count, std::int32_t column,
                             std::int32_t line_kind, std::int32_t line) {
  return ZamhRunStdBand(stages, input, output, plane_stride, start, count, column, line_kind, line);
}

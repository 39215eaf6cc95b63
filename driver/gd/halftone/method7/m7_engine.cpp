// Construction and band entry of the method-7 engine.
#include <cstring>

#include "driver/gd/halftone/method7/zamh_mode7.h"
#include "driver/gd/halftone/zamh_roads.h"

// Builds the method-7 halftone engine from a plane descriptor, an ink record and loaded tables,
// then runs it one band at a time. ZamhBuildMode7 first makes a temporary context holding the
// parsed ink table and the curves, hands these to the stage builder, and frees the context once
// the stages exist. Band calls need only the finished stages: gray conversion fills the line
// buffers, then the screener works from the same stages. Builders return null on failure, and a
// null status pointer gives null with no report.
ZamhMode7Context* ZamhCreateMode7Context(ZamhPool* pool, const ZamhPlaneDescriptor* plane, const ZamhInkRecord* ink,
                                         std::int32_t* status) {
  if (!status) return nullptr;
  if (!pool || !plane || !ink) {
    *status = kZamhMissing;
    return nullptr;
  }
  // Both reserved fields must be zero; a descriptor that sets either one is refused before
  // anything is allocated.
  if (plane->reserved0 != 0 || plane->reserved1 != 0 || !plane->gray_block) {
    *status = kZamhBadParam;
    return nullptr;
  }
  auto* c = ZamhPoolNew<ZamhMode7Context>(pool, status);
  if (!c) return nullptr;
  c->gray_block = plane->gray_block;
  c->duty = ZamhOptionDuty(plane->options);
  ZamhCurveOptions opts{};
  ZamhGetCurveOptions(&opts, plane->options);
  c->dot_corrections = opts.dot_corrections;
  c->curve_file = opts.curve_file;
  *status = kZamhOk;
  return c;
}

// Scales each ink value in place by duty / 1024, rounded to nearest: 1001 at duty 512 gives
// (512512 + 512) / 1024 = 501. Duties -1 and 1024 leave the table untouched, so the cap is not
// applied either.
void ZamhScaleInkDuty(ZamhInkTable* ink, std::int32_t duty) {
  if (duty == -1 || duty == 1024) return;
  for (int i = 0; i < ink->levels * ink->channels; ++i) {
    // The 64-bit product keeps value times duty from overflowing before the cap at 65280 is
    // applied.
    const std::int64_t v = (static_cast<std::int64_t>(ink->values[i]) * duty + 512) / 1024;
    ink->values[i] = static_cast<std::int32_t>(v > 65280 ? 65280 : v);
  }
}

// Each step relies on the one before: the context supplies the duty and curve options, parsing
// fills the ink table, adjustment and duty scaling rework it in that order, and the curves come
// last.
ZamhMode7Context* ZamhBuildMode7Tables(ZamhPool* pool, ZamhTableAccess* access, const ZamhBuildInfo* info,
                                       const ZamhPlaneDescriptor* plane, const ZamhInkRecord* ink,
                                       const ZamhPlaneList* planes, std::int32_t* status) {
  if (!status) return nullptr;
  if (!pool || !access || !info || !plane || !ink || !planes) {
    *status = kZamhMissing;
    return nullptr;
  }
  ZamhMode7Context* c = ZamhCreateMode7Context(pool, plane, ink, status);
  if (!c) return nullptr;
  std::size_t size = 0;
  const std::uint8_t* file = ZamhLoadTable(access, info->cmm_id, status, &size);
  if (!file) return nullptr;
  std::int32_t version = -1;
  // Bytes 16 to 19 hold the version as ASCII digits, so the text 5100 becomes the number 5100. A
  // shorter file or a non-digit leaves -1, which the check below refuses.
  if (size >= 20) {
    version = 0;
    for (int i = 16; i < 20; ++i) {
      if (file[i] < '0' || file[i] > '9') {
        version = -1;
        break;
      }
      version = version * 10 + (file[i] - '0');
    }
  }
  if (version != 5000 && version != 5100) {
    ZamhFreeTable(access);
    *status = kZamhBadColorTable;
    return nullptr;
  }
  *status = ZamhParseInkTable(&c->ink, c, file, size, version);
  // The parser copies numbers out of the file and keeps no pointers into it, so the table can be
  // released before the result is checked, and success and failure share one release.
  ZamhFreeTable(access);
  if (*status != kZamhOk) return nullptr;
  if ((*status = ZamhAdjustInkTable(&c->ink, c)) != kZamhOk) return nullptr;
  ZamhScaleInkDuty(&c->ink, c->duty);
  c->curves = ZamhPoolNew<ZamhCurveTable>(pool, status);
  if (!c->curves) return nullptr;
  if ((*status = ZamhReadInkTable(c->curves, info->smb_id, planes, static_cast<std::int32_t>(ink->bit_form), pool,
                                  access)) != kZamhOk)
    return nullptr;
  // A curve file from the options takes the place of the dot set step, so the request in the other
  // branch carries a null curve_file.
  if (c->curve_file) {
    std::int32_t done = 0;
    *status = ZamhUseCurveFile(c->curves, &done, c->curve_file, planes, pool);
  } else {
    const ZamhDotSetRequest req{info->ink_id, c->dot_corrections, c->curve_file, info->ink_set_text,
                                info->micro_text, planes, static_cast<std::int32_t>(ink->ink_set),
                                static_cast<std::int32_t>(ink->bit_form)};
    *status = ZamhApplyDotSet(c->curves, &req, pool, access, 511);
  }
  if (*status != kZamhOk) return nullptr;
  return c;
}

// Turns the bit form and the ratio of horizontal to vertical into the kind code for the screener.
// With bit form 2, 1200 by 600 gives 3 and 2400 by 600 gives 5. An unlisted ratio gives -1, which
// makes the stage builder fail. Input kinds other than 1 skip the ratio and give 0.
std::int32_t ZamhMode7KindCode(const ZamhInkRecord* ink) {
  if (ink->input_kind != 1) return 0;
  const std::uint64_t h = ink->horizontal, v = ink->vertical;
  if (ink->bit_form == 1) {
    if (h == v) return 7;
    if (h == 2 * v) return 8;
    return -1;
  }
  if (ink->bit_form == 2) {
    if (h == v) return 1;
    if (h == 2 * v) return 3;
    if (h == 4 * v) return 5;
    return -1;
  }
  return -1;
}

ZamhMode7Stages* ZamhCreateMode7Stages(ZamhPool* pool, ZamhTableAccess* access, const ZamhScreenerIds* ids,
                                       const ZamhInkRecord* ink, const ZamhInkTable* ink_table,
                                       const ZamhCurveTable* curves, const ZamhToneCallback* tone,
                                       const ZamhPlaneList* planes, std::int32_t* status) {
  if (!status) return nullptr;
  if (!pool || !access || !ids || !ink || !ink_table || !curves || !tone || !planes || planes->count <= 0) {
    *status = kZamhMissing;
    return nullptr;
  }
  auto* st = ZamhPoolNew<ZamhMode7Stages>(pool, status);
  if (!st) return nullptr;
  st->width = ink->width;
  const std::uint32_t m = ink->method;
  // Rounds width + 12 down to a multiple of 4, which leaves at least 9 spare columns: a width of
  // 101 gives 113, then 112.
  const std::uint64_t r = (static_cast<std::uint64_t>(ink->width) + 12) & ~static_cast<std::uint64_t>(3);
  if (m <= 3 || m == 7) {
    // Gray lines pack each 2 x 2 block into one 32-bit word, which comes to two bytes per column,
    // all in buffer 0.
    st->buffers[0] = static_cast<std::uint8_t*>(ZamhPoolAlloc(pool, 2 * r, 1, status));
    if (!st->buffers[0]) return nullptr;
  } else if (m == 9 || m == 10) {
    for (int p = 0; p < planes->count && p < 10; ++p) {
      // Deep lines hold one 32-bit word per column for each plane, hence twice the gray size and a
      // buffer per plane, up to ten.
      st->buffers[p] = static_cast<std::uint8_t*>(ZamhPoolAlloc(pool, 4 * r, 1, status));
      if (!st->buffers[p]) return nullptr;
    }
  } else {
    *status = kZamhMissing;
    return nullptr;
  }
  st->plane_count = planes->count;
  st->gray = ZamhCreateGrayStage(ink, pool, status);
  if (!st->gray) return nullptr;
  const std::int32_t kind = ZamhMode7KindCode(ink);
  if (kind < 0) {
    *status = kZamhMissing;
    return nullptr;
  }
  st->screener = ZamhCreateMode7Screener(ink_table, ink, curves, tone, ids, planes->count, planes->codes, ids->dither,
                                         kind, pool, access, status);
  if (!st->screener) return nullptr;
  st->noise = ZamhNoiseCreate(pool, status);
  if (!st->noise) return nullptr;
  *status = kZamhOk;
  return st;
}

ZamhStageCell* ZamhBuildMode7(const ZamhPlaneDescriptor* first, const ZamhInkRecord* ink, const ZamhToneCallback* tone,
                              const ZamhParamRow* row, const ZamhPlaneList* planes, ZamhPool* pool,
                              ZamhTableAccess* access, std::int32_t* status) {
  if (!status) return nullptr;
  // The row is tested here because it is read before the builders below check their own arguments.
  if (!row) {
    *status = kZamhMissing;
    return nullptr;
  }
  ZamhBuildInfo info{};
  ZamhScreenerIds ids{};
  ZamhFillBuildInfo(&info, &ids, row);
  ZamhMode7Context* c = ZamhBuildMode7Tables(pool, access, &info, first, ink, planes, status);
  if (!c) return nullptr;
  ZamhMode7Stages* st = ZamhCreateMode7Stages(pool, access, &ids, ink, &c->ink, c->curves, tone, planes, status);
  if (!st) return nullptr;
  // The ink table is a member of the context and goes with it, so the stages must not hold a
  // pointer into it past this call. The curve table is a separate pool allocation.
  ZamhPoolFree(pool, c);
  auto* cell = ZamhPoolNew<ZamhStageCell>(pool, status);
  if (!cell) return nullptr;
  cell->stages = st;
  *status = kZamhOk;
  return cell;
}

std::int32_t ZamhHalftoneMode7(ZamhMode7Stages* st, const std::uint8_t* const* input, std::uint8_t* const* output,
                               std::int64_t plane_stride, std::int32_t s, std::int32_t n, std::int32_t x,
                               std::int32_t line_kind, std::int32_t y) {
  if (!st) return kZamhNoEngine;
  if (!input || !output) return kZamhBadBand;
  if (line_kind == 1) {
    if (!output[0] || !input[0]) return kZamhBadBand;
  } else if (line_kind == 2) {
    if (!output[0] || !output[1] || !input[0] || !input[1]) return kZamhBadBand;
  } else {
    return kZamhBadBand;
  }
  if (!st->gray || !st->screener || !st->noise) return kZamhMissing;
  // The sum is taken in 64 bits so that two large values cannot wrap to a negative number and pass
  // the comparison.
  if (n < 0 || x < 0 || static_cast<std::int64_t>(n) + x > static_cast<std::int64_t>(st->width)) return kZamhBadBand;
  // Stage creation fills at most ten buffers, so a larger plane count is refused before planes are
  // indexed.
  if (st->plane_count > 10 || !st->buffers[0]) return kZamhMissing;
  // Gray conversion must come first because it writes this band's samples into st->buffers; if it
  // fails, its code is returned and nothing is screened.
  std::int32_t r = ZamhGrayBand(st, st->gray, input, n, s, line_kind, st->plane_count);
  if (r != kZamhOk) return r;
  return ZamhScreenBandMode7(output, st->screener, st->noise, st, st->plane_count, plane_stride, s, n, x, line_kind,
                             y);
}

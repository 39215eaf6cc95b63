// Tone curves of the method-7 engine: the curve table's plane curves, or the caller's
// callback line by line, written into a curve area of 10 x 256 levels.
#include <cstring>

#include "driver/gd/halftone/method7/zamh_mode7.h"

// Keeps pool copies of the plane curves and turns them into the curve area for a given line.
// Creation copies curves and codes, so the getter works from the copies and not from the curve
// table. Without a callback the getter hands out the copies; with one, it reads them through the
// maps the callback returns for that line. The first-call flag and the map pointers persist in the
// source between calls.
ZamhMode7ToneSet* ZamhCreateMode7ToneCurves(const ZamhCurveTable* curves, const ZamhToneCallback* tone,
                                            ZamhPool* pool, std::int32_t* status) {
  if (!status) return nullptr;
  if (!curves || !tone || !pool) {
    *status = kZamhMissing;
    return nullptr;
  }
  if (curves->plane_count < 1 || curves->plane_count > 10) {
    *status = kZamhMissing;
    return nullptr;
  }
  auto* set = ZamhPoolNew<ZamhMode7ToneSet>(pool, status);
  if (!set) return nullptr;
  auto* src = ZamhPoolNew<ZamhMode7ToneCurves>(pool, status);
  if (!src) return nullptr;
  src->callback = tone->callback;
  src->user = tone->user;
  src->planes = curves->plane_count;
  for (int i = 0; i < src->planes; ++i) {
    std::memcpy(src->base[i], curves->planes[i].curve, sizeof(src->base[i]));
    src->codes[i] = curves->planes[i].code;
  }
  set->source = src;
  *status = kZamhOk;
  return set;
}

std::int32_t ZamhGetMode7ToneCurves(ZamhMode7ToneCurves* src, std::int32_t* area, std::int32_t line) {
  if (!src || !area) return 0;
  auto copyBase = [&] {
    for (int i = 0; i < src->planes; ++i) std::memcpy(area + 256 * i, src->base[i], sizeof(src->base[i]));
  };
  if (!src->callback) {
    copyBase();
    return 0;
  }
  ZamhToneRequest request{};
  if (!src->first_call) {
    // Plane count and codes are sent on the first request only, and the flag is set before the
    // call, so a refused first request does not send them again.
    src->first_call = 1;
    request.plane_count = src->planes;
    request.plane_codes = src->codes;
  }
  request.line = line & ~1;
  // Cleared so that a pointer left from an earlier line is not taken for a new map.
  for (auto& m : src->maps) m = nullptr;
  request.maps = src->maps;
  if (src->callback(src->user, &request, request.line) != 0) return 1;
  // No map for plane 0 means base curves for all planes, even if others were given one.
  if (!src->maps[0]) {
    copyBase();
    return 0;
  }
  for (int i = 0; i < src->planes; ++i) {
    const std::int32_t* map = src->maps[i];
    const std::int32_t* base = src->base[i];
    for (int j = 0; j < 256; ++j) {
      // A plane the callback leaves without a map keeps its base curve.
      if (!map) {
        area[256 * i + j] = base[j];
        continue;
      }
      // A map value of 100 gives b = 1600, k = 6, f = 64, a quarter of the way from base[6] to
      // base[7]. From 4080 on the last level is taken, which keeps k + 1 within the curve.
      const std::uint32_t b = 16u * static_cast<std::uint32_t>(map[j]);
      if (b < 0xFF00u) {
        const std::uint32_t k = b / 256, f = b % 256;
        area[256 * i + j] = base[k] + (((base[k + 1] - base[k]) * static_cast<std::int32_t>(f)) >> 8);
      } else {
        area[256 * i + j] = base[255];
      }
    }
  }
  return 0;
}

/*
 * Builds the stages of one engine from a parsed source and runs bands through them. A band goes
 * through the colour stage into the shared plane blocks, from there through the screening pass
 * into the output, and last through the black edge pass. A nonzero status from one stage ends the
 * call before the next. The noise state lives beside the stages and carries over between calls; it
 * takes its start values at build time and on an explicit reset.
 */
#include "driver/gd/halftone/standard/std_engine.h"

namespace zamh_std {

ZamhStdStages* ZamhCreateStdStages(const StdEngineSource& src, Arena* arena, int* status) {
  if (!status) return nullptr;
  if (!arena || !src.codes || src.planes <= 0) {
    *status = kMissing;
    return nullptr;
  }
  auto* st = arena->AllocateArray<ZamhStdStages>(1, *status);
  if (!st) return nullptr;
  st->width = src.ink.width;
  st->blocks = ZamhCreatePlaneBlocks(src.ink.width, src.planes, arena, status);
  if (!st->blocks) return nullptr;
  if (src.ink.inputKind == 1 &&
      ZamhResolutionMode(src.ink.horizontal, src.ink.vertical, src.ink.bitForm, src.planes) == 0) {
    *status = kUnsupported;
    return nullptr;
  }
  st->color = ZamhCreateColorStage(&src.ink, &src.first, src.mode == 1 ? &src.second : nullptr, src.mode,
                                   src.planes, src.codes, arena, status);
  if (!st->color) return nullptr;
  st->screen = ZamhCreateScreenStage(src.ink.inputKind, src.ink.bitForm, src.screener, src.curves, src.callback,
                                     src.user, arena, status);
  if (!st->screen) return nullptr;
  st->noise = arena->AllocateArray<NoiseWords>(1, *status);
  if (!st->noise) return nullptr;
  NoiseReset(st->noise);
  st->edge = arena->AllocateArray<ZamhEdgeRecord>(1, *status);
  if (!st->edge) return nullptr;
  const int bf = src.ink.bitForm;
  const bool extra = bf == 34 || bf == 66;
  st->edge->outputPlanes = src.planes + (extra ? 2 : 0);
  st->edge->blackIndex = -1;
  // Code 0 beats code 12 wherever the two stand, hence two loops: codes {12, 1, 0} give index 2.
  // With neither code the index stays -1.
  for (int i = 0; i < src.planes && st->edge->blackIndex < 0; ++i)
    if (src.codes[i] == 0) st->edge->blackIndex = i;
  for (int i = 0; i < src.planes && st->edge->blackIndex < 0; ++i)
    if (src.codes[i] == 12) st->edge->blackIndex = i;
  st->edge->enabled = src.ink.edgeField == 3 && src.ink.scaleCode == -1 && (bf == 2 || extra) &&
                     (src.planes == 1 || src.planes == 4 || src.planes == 5);
  *status = kOk;
  return st;
}

int ZamhRunStdBand(ZamhStdStages* st, const std::uint8_t* const* input, std::uint8_t* const* output,
                   std::int64_t stride, int s, int n, int x, int lineKind, int line) {
  if (!st) return 8;
  if (!input || !output) return kBadArgs;
  if (lineKind == 1) {
    if (!output[0] || !input[0]) return kBadArgs;
  } else if (lineKind == 2) {
    if (!output[0] || !output[1] || !input[0] || !input[1]) return kBadArgs;
  } else {
    return kBadArgs;
  }
  // A start column outside the first output byte would make the converters index before the
  // block buffer; it is refused before any stage runs.
  if (s < 0 || s > 7) return kBadArgs;
  // The first output byte starts at column x - s; a call whose absolute column lies before its
  // start column would put the matrix phase before the matrix.
  if (x < s) return kBadArgs;
  // The sum is taken in 64 bits, so a large n + x cannot overflow. With a width of 100, x = 10
  // allows n up to 90; n = 0 passes.
  if (!st->blocks || !st->color || !st->screen || !st->noise || n < 0 || x < 0 ||
      static_cast<std::int64_t>(n) + x > static_cast<std::int64_t>(st->width) || !st->blocks->words ||
      !st->blocks->pairBits)
    return kMissing;
  int rc = ZamhColorBandStd(st->blocks, st->color, input, st->noise, n, s, lineKind);
  if (rc != kOk) return rc;
  rc = ZamhScreenBandStd(output, st->screen, st->noise, st->blocks, stride, s, n, x, lineKind, line);
  if (rc != kOk) return rc;
  // The edge pass is given the input lines again after the output has been written, so the output
  // buffers must not overlap them.
  return ZamhEdgeDotPass(output, st->edge, input, n, s, stride, lineKind);
}

void ZamhResetStdNoise(ZamhStdStages* st) {
  if (st && st->noise) NoiseReset(st->noise);
}

}  // namespace zamh_std

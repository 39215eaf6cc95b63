// Screener construction, tone curves and the screening pass of one call.
#include <cstring>

#include "driver/gd/halftone/standard/screener.h"

namespace zamh_std {

// Copies every plane's 256 entries and its code into the arena, so the caller's curves need not
// outlive this call. Each curve pointer must lead to 256 entries. The working area is filled
// later, by ZamhGetToneCurves.
ZamhToneCurveSet* ZamhCreateToneCurves(const CurveSource& curves, ZamhToneCurveCallback cb, std::uint64_t user,
                                       Arena* arena, int* status) {
  if (!status) return nullptr;
  if (!arena || !curves.curves || !curves.codes) {
    *status = kMissing;
    return nullptr;
  }
  if (curves.planes < 1 || curves.planes > 10) {
    *status = kMissing;
    return nullptr;
  }
  auto* set = arena->AllocateArray<ZamhToneCurveSet>(1, *status);
  if (!set) return nullptr;
  auto* src = arena->AllocateArray<ZamhToneCurves>(1, *status);
  if (!src) return nullptr;
  src->maps = static_cast<std::int32_t**>(arena->Allocate(sizeof(std::int32_t*) * curves.planes, *status));
  if (!src->maps) return nullptr;
  for (int i = 0; i < curves.planes; ++i) {
    src->base[i] = arena->AllocateArray<std::int32_t>(256, *status);
    if (!src->base[i]) return nullptr;
    std::memcpy(src->base[i], curves.curves[i], 256 * sizeof(std::int32_t));
    src->codes[i] = curves.codes[i];
  }
  src->planes = curves.planes;
  src->callback = cb;
  src->user = user;
  src->firstCall = 0;
  set->source = src;
  *status = kOk;
  return set;
}

// Asks the callback for the maps of a line pair and writes each base curve, read through its map,
// into the area. The line is rounded down to even, so both lines of a pair get the same curves.
// Returns 1 if there is no callback or it fails.
int ZamhCallCurveSource(ZamhToneCurves* src, std::int32_t* area, int line) {
  if (!src || !src->maps || !src->callback) return 1;
  ZamhToneCurveRequest req{0, nullptr, line & ~1, src->maps};
  // Only the first request carries the plane count and codes; later ones pass 0 and null.
  if (src->firstCall == 0) {
    src->firstCall = 1;
    req.plane_count = src->planes;
    req.plane_codes = src->codes;
  }
  // A callback that leaves the maps must not see (and keep) those of an earlier line.
  src->maps[0] = nullptr;
  if (src->callback(src->user, &req, line & ~1) != 0) return 1;
  // An unset first map means no maps for this line, so all planes get their base curves unchanged.
  if (!src->maps[0]) {
    for (int i = 0; i < src->planes; ++i) std::memcpy(area + 256 * i, src->base[i], 256 * sizeof(std::int32_t));
    return 0;
  }
  for (int i = 0; i < src->planes; ++i) {
    const std::int32_t* base = src->base[i];
    const std::int32_t* map = src->maps[i];
    std::int32_t* out = area + 256 * i;
    for (int j = 0; j < 256; ++j) {
      // A plane whose map the callback left keeps its base curve.
      const std::uint32_t b = 16u * static_cast<std::uint32_t>(map ? map[j] : 16 * j);
      // Map values count sixteenths of a curve entry. 1000 becomes 16000, which is entry 62 with
      // fraction 128, halfway between base[62] and base[63]. From 65280, entry 255, there is no
      // next entry to blend with, so the last one is used. The default 16 * j lands exactly on
      // base[j].
      if (b < 65280u) {
        const std::uint32_t k = b / 256, f = b % 256;
        out[j] = base[k] + ((base[k + 1] - base[k]) * static_cast<std::int32_t>(f) >> 8);
      } else {
        out[j] = base[255];
      }
    }
  }
  return 0;
}

// Fills 256 entries per plane for the given line, directly from the base curves when there is no
// callback. A null source or area returns 0 and writes nothing.
int ZamhGetToneCurves(ZamhToneCurves* src, std::int32_t* area, int line) {
  if (!src || !area) return 0;
  if (!src->callback) {
    for (int i = 0; i < src->planes; ++i) std::memcpy(area + 256 * i, src->base[i], 256 * sizeof(std::int32_t));
    return 0;
  }
  return ZamhCallCurveSource(src, area, line) != 0 ? 1 : 0;
}

// Checks the form and plane counts, builds the class tables and picks one threshold kernel per
// plane. The screener, the curves and later the block buffer must agree on the plane count.
ZamhScreener* ZamhCreateScreener(const ScreenerSource& src, int bitForm, const CurveSource& curves, Arena* arena,
                                 int* status) {
  if (!status) return nullptr;
  if (!arena || !curves.codes || !src.matrices || !src.levels || !src.planeMatrix || !src.planeLevel) {
    *status = kMissing;
    return nullptr;
  }
  if (bitForm != 1 && bitForm != 2 && bitForm != 34 && bitForm != 66) {
    *status = kUnsupported;
    return nullptr;
  }
  auto* sc = arena->AllocateArray<ZamhScreener>(1, *status);
  if (!sc) return nullptr;
  sc->bitForm = bitForm;
  if (src.planes != curves.planes || src.planes < 1 || src.planes > 10) {
    *status = kMissing;
    return nullptr;
  }
  sc->planes = src.planes;
  *status = ZamhBuildClassTables(sc, src, *arena);
  if (*status != kOk) return nullptr;
  // In forms 34 and 66 planes 0 and 1 each write an extra output, so they get the pair kernel.
  // This is also why those forms need at least two planes.
  for (int p = 0; p < src.planes; ++p) {
    if (bitForm == 1)
      sc->kernels[p] = ZamhThreshold1;
    else if (bitForm == 2)
      sc->kernels[p] = ZamhThreshold2;
    else
      sc->kernels[p] = p < 2 ? ZamhThreshold2Pair : ZamhThreshold2;
  }
  if ((bitForm == 34 || bitForm == 66) && src.planes < 2) {
    *status = kUnsupported;
    return nullptr;
  }
  sc->noise = arena->AllocateArray<NoiseWords>(1, *status);
  if (!sc->noise) return nullptr;
  // Only a starting state: ZamhScreenBandStd replaces it with the engine's noise on every call.
  NoiseReset(sc->noise);
  *status = kOk;
  return sc;
}

// Creates the tone curves first and then the screener, both in the same arena.
ZamhScreenStage* ZamhCreateScreenStage(int inputKind, int bitForm, const ScreenerSource& src,
                                       const CurveSource& curves, ZamhToneCurveCallback cb, std::uint64_t user,
                                       Arena* arena, int* status) {
  if (!status) return nullptr;
  if (!arena || src.planes > 10) {
    *status = kMissing;
    return nullptr;
  }
  auto* st = arena->AllocateArray<ZamhScreenStage>(1, *status);
  if (!st) return nullptr;
  st->curves = ZamhCreateToneCurves(curves, cb, user, arena, status);
  if (!st->curves) return nullptr;
  // Input kind 1 is accepted only for plane counts without screen flags; kind 3 is not tested for
  // them.
  if (!(inputKind == 1 || inputKind == 3) || (inputKind == 1 && ZamhScreenFlags(src.planes) != 0)) {
    *status = 6;
    return nullptr;
  }
  st->screener = ZamhCreateScreener(src, bitForm, curves, arena, status);
  if (!st->screener) return nullptr;
  st->bitForm = bitForm;
  *status = kOk;
  return st;
}

void ZamhPlanePhases(int* phases, const ZamhScreener* sc, int line, int x0, int planes) {
  for (int p = 0; p < planes; ++p) {
    const ZamhClassRecord& r = sc->classes[sc->planeGroup[p]];
    const int W = r.cellWidth * r.cellsAcross, H = r.cellsDown * r.cellHeight;
    const int X = x0 + sc->planeOffsets[p][0], Y = line + sc->planeOffsets[p][1];
    // Each whole tile to the right moves the row by verticalShift, and each tile down moves the
    // column by horizontalShift. The row is made even because lines are screened in pairs.
    const int row = ((Y + (X / W) * r.verticalShift) % H) & ~1;
    const int col = (X + (Y / H) * r.horizontalShift) % W;
    phases[p] = (row / r.cellHeight) * r.cellsAcross + col / r.cellWidth;
  }
}

namespace {

// Two lines by twelve positions: up to ten planes plus the two extra outputs.
struct EdgeBytes {
  std::uint8_t head[2][12];
  std::uint8_t tail[2][12];
};

}  // namespace

// Screens one converted line pair into packed output: loads the tone curves, copies the engine's
// noise, runs one kernel per plane and puts back the pixels outside the run. The checks come
// before the first output byte is written, so a call they reject leaves the output as it was.
int ZamhScreenBandStd(std::uint8_t* const* output, ZamhScreenStage* stage, const NoiseWords* engineNoise,
                      const ZamhPlaneBlocks* blocks, std::int64_t stride, int s, int n, int x, int lineKind,
                      int line) {
  if (!output || !stage || !engineNoise || !blocks || !stage->screener || !stage->curves) return kMissing;
  ZamhToneCurveSet* curves = stage->curves;
  if (ZamhGetToneCurves(curves->source, curves->area, line) != 0) return kMissing;
  ZamhScreener* sc = stage->screener;
  const int planes = blocks->planes;
  if (planes > 10 || planes != sc->planes) return kMissing;
  for (int p = 0; p < planes; ++p)
    if (!sc->kernels[p]) return kMissing;
  for (int g = 0; g < sc->groupCount; ++g)
    if (!sc->classes[g].classMap || !sc->classes[g].codeWords) return kMissing;
  const int bf = sc->bitForm;
  const bool bit1 = bf == 1;
  if (bf != 1 && bf != 2 && bf != 34 && bf != 66) return kMissing;
  // s is the pixel offset inside the first output byte, which holds 8 pixels at one bit or 4 at
  // two bits.
  if (s < 0 || s >= (bit1 ? 8 : 4)) return kBadArgs;
  if (!sc->noise) return kMissing;
  *sc->noise = *engineNoise;

  int phases[10];
  // The phase belongs to buffer column 0, which lies s pixels left of x, because the kernels are
  // given the whole range up to e and not just the run.
  ZamhPlanePhases(phases, sc, line, x - s, planes);

  // Output positions: plane p, then for the forms with two extra planes the extra outputs of
  // planes 0 and 1 at positions 4 and 5 and planes from 4 on two positions later.
  const bool extra = bf == 34 || bf == 66;
  // With form 34 and six planes there are 8 positions: planes 0 to 3, the extras of planes 0 and
  // 1, then planes 4 and 5 at positions 6 and 7.
  const int positions = extra ? planes + 2 : planes;
  std::uint8_t* out[2][12];
  for (int j = 0; j < 2; ++j) {
    // For a single output line both pointer rows lead to the same bytes.
    std::uint8_t* base = output[lineKind == 2 ? j : 0];
    for (int q = 0; q < positions; ++q) out[j][q] = base + q * stride;
  }
  auto ownPos = [&](int p) { return extra && p >= 4 ? p + 2 : p; };

  const int e = s + n;
  const int per = bit1 ? 8 : 4;
  const int tailIndex = e / per;
  // When e fills its last byte exactly, tailIndex lies one byte past the run and must be neither
  // read nor written.
  const bool hasHead = s > 0, hasTail = e % per != 0;
  EdgeBytes saved;
  // The shared first and last bytes are saved before a kernel runs, since they also hold pixels
  // outside this call's run.
  for (int j = 0; j < 2; ++j)
    for (int q = 0; q < positions; ++q) {
      if (hasHead) saved.head[j][q] = out[j][q][0];
      if (hasTail) saved.tail[j][q] = out[j][q][tailIndex];
    }

  for (int p = 0; p < planes; ++p) {
    const int g = sc->planeGroup[p];
    const int op = ownPos(p);
    std::uint8_t* xa = nullptr;
    std::uint8_t* xb = nullptr;
    if (extra && p < 2) {
      xa = out[0][4 + p];
      xb = out[1][4 + p];
    }
    const int rc = sc->kernels[p](out[0][op], out[1][op], xa, xb, sc->noise, &sc->classes[g], curves->area + 256 * p,
                                  blocks->words + static_cast<std::size_t>(p) * blocks->wordsPerPlane,
                                  blocks->pairBits, phases[p], e);
    if (rc != 0) return kMissing;
  }

  const unsigned bitsPer = bit1 ? 1u : 2u;
  // The top bits, for the s pixels before the run, come from the saved byte: at two bits and s = 1
  // the mask is 0xC0.
  const std::uint8_t headMask = static_cast<std::uint8_t>(0xFFu << (8 - bitsPer * s));
  // Here the top bits are the new pixels: at one bit with three pixels in the last byte the mask
  // is 0xE0, and the low five bits are restored.
  const std::uint8_t tailMask = static_cast<std::uint8_t>(0xFFu << (8 - bitsPer * (e % per)));
  for (int j = 0; j < 2; ++j)
    for (int q = 0; q < positions; ++q) {
      if (hasHead) out[j][q][0] = static_cast<std::uint8_t>((out[j][q][0] & ~headMask) | (saved.head[j][q] & headMask));
      if (hasTail)
        out[j][q][tailIndex] =
            static_cast<std::uint8_t>((out[j][q][tailIndex] & tailMask) | (saved.tail[j][q] & ~tailMask));
    }
  return kOk;
}

// Replaces output pixels that lie on a hard edge, where one of two neighbouring input samples is
// pure black and the other pure white. It rewrites finished output bits, so it has to run after
// the screening pass.
int ZamhEdgeDotPass(std::uint8_t* const* output, const ZamhEdgeInfo* edge, const std::uint8_t* const* input, int n,
                    int s, std::int64_t stride, int lineKind) {
  if (!edge || edge->enabled != 1 || edge->blackIndex < 0) return 0;
  const int lines = lineKind == 2 ? 2 : 1;
  const int planes = edge->outputPlanes;
  const bool single = planes == 1;
  // Two input samples cover one output pixel: two gray bytes, or two four-byte colour pixels whose
  // fourth byte is ignored.
  const int per = single ? 2 : 8;
  for (int j = 0; j < lines; ++j) {
    const std::uint8_t* in = input[j];
    std::uint8_t* base = output[j];
    for (int i = s; i < s + n; ++i, in += per) {
      bool isEdge;
      if (single) {
        isEdge = (in[0] == 0 && in[1] == 255) || (in[0] == 255 && in[1] == 0);
      } else {
        const bool xBlack = in[0] == 0 && in[1] == 0 && in[2] == 0;
        const bool xWhite = in[0] == 255 && in[1] == 255 && in[2] == 255;
        const bool yBlack = in[4] == 0 && in[5] == 0 && in[6] == 0;
        const bool yWhite = in[4] == 255 && in[5] == 255 && in[6] == 255;
        isEdge = (xBlack && yWhite) || (xWhite && yBlack);
      }
      if (!isEdge) continue;
      // Four pixels share a byte, the leftmost in the top bits: i = 5 is in byte 1 with shift 4.
      const int shift = 6 - 2 * (i % 4);
      const std::uint8_t clear = static_cast<std::uint8_t>(~(3u << shift));
      for (int p = 0; p < planes; ++p) {
        std::uint8_t& byte = base[p * stride + i / 4];
        // The pixel becomes 2 in the black plane and 0 in the others, so no other ink remains on
        // the edge. With a single plane, plane 0 takes the dot whatever blackIndex holds.
        byte = static_cast<std::uint8_t>((byte & clear) | (p == (single ? 0 : edge->blackIndex) ? 2u << shift : 0u));
      }
    }
  }
  return 0;
}

}  // namespace zamh_std

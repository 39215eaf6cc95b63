/*
 * Fills a 32 x 32 x 32 lookup table of packed channel bytes from a colour grid.
 * ZamhBuildColorTable checks the grid, builds a density curve with its inverse and a cell map,
 * then interpolates every node on the density scale and packs the result. After that, bytes of 1
 * may be cleared and the gray axis overwritten, in that order. Last come the positions that place
 * an 8-bit input between table nodes.
 */
#include "driver/gd/halftone/standard/color_lut.h"

#include <algorithm>
#include <cstring>

namespace zamh_std {

// Must rise strictly from 0 to 255: the searches for the first node not below an 8-bit value rely
// on the last entry to stop them.
const std::uint8_t kLutNodes[32] = {0,   8,   17,  26,  35,  44,  53,  62,  71,  80,  89,
                                    98,  107, 116, 125, 134, 143, 152, 161, 170, 179, 188,
                                    197, 206, 215, 224, 233, 239, 244, 248, 252, 255};

namespace {

// Denominator of the density curve at d (0..8160, 1/32 steps of the 0..255 scale).
// Unsigned 32-bit arithmetic as the tables were computed.
std::uint32_t CurveDen(std::uint32_t e, std::uint32_t a, std::uint32_t b, std::uint32_t d) {
  // At d = 8160 the square term is gone and the result is e; with a = 100 and b = 50 it falls from
  // 8160 at d = 0 to 4080 there. Needs b <= a and d <= 8160, or the unsigned differences wrap.
  const std::uint32_t r = 8160u - d;
  return e + (((a - b) * r) / 100u * r) / 8160u;
}

// Inverse curve read at a 16-bit density position with an 8-bit fraction. Positions above the
// last tabulated one (a gain below 100 % at full input) are held at the end of the scale.
int InverseAt(const std::uint32_t inverse[257], std::uint32_t s) {
  if (s > 65280u) s = 65280u;
  const std::uint32_t k = s >> 8, t = s & 255u;
  // The entries are in 1/32 steps, so adding 16 and shifting by 5 rounds to a whole level. At k =
  // 255 the extra entry inverse[256] is read.
  const std::uint32_t lo = inverse[k], hi = inverse[k + 1];
  const std::uint32_t v = lo + (((hi - lo) * t) >> 8) + 16u;
  return static_cast<int>(v >> 5);
}

// The byte order is not always the channel order: with 8 or 10 channels, channel 6 comes before 5,
// and with 5 channels, channel 4 comes before 1. Unlisted counts write nothing. e must have room
// for LutWordsForChannels(channels) words.
void Pack(std::uint32_t* e, int channels, const int* r) {
  auto b = [&](int k) { return static_cast<std::uint32_t>(r[k]) & 255u; };
  switch (channels) {
    case 1:
      e[0] = b(0) << 24;
      break;
    case 4:
      e[0] = b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
      break;
    case 5:
      e[0] = b(0) << 24 | b(4) << 16 | b(1) << 8;
      e[1] = b(2) << 24 | b(3) << 8;
      break;
    case 6:
      e[0] = b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
      e[1] = b(4) << 24 | b(5) << 8;
      break;
    case 8:
      e[0] = b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
      e[1] = b(4) << 24 | b(6) << 16 | b(5) << 8 | b(7);
      break;
    case 10:
      e[0] = b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
      e[1] = b(4) << 24 | b(6) << 16 | b(5) << 8 | b(7);
      e[2] = b(8) << 24 | b(9) << 8;
      break;
    default:
      break;
  }
}

// Single-level clearing: only for more than four planes with the ink codes 4 or 5.
void ClearSingleLevels(std::uint32_t* lut, int words, int planes, const std::int32_t* codes) {
  if (planes <= 4 || words < 2) return;
  bool has = false;
  for (int i = 0; i < planes; ++i) has = has || codes[i] == 4 || codes[i] == 5;
  if (!has) return;
  for (int i = 0; i < 32768; ++i) {
    std::uint32_t* e = lut + static_cast<std::size_t>(i) * words;
    // Only bytes equal to 1 are zeroed, at three fixed places; with 6, 8 or 10 channels these hold
    // channels 0, 2 and 5.
    if ((e[0] >> 24) == 1u) e[0] &= 0x00FFFFFFu;
    if (((e[0] >> 8) & 255u) == 1u) e[0] &= 0xFFFF00FFu;
    if (((e[1] >> 8) & 255u) == 1u) e[1] &= 0xFFFF00FFu;
  }
}

// Gray axis from the gray section; 0 or 1 (bad section).
int OverwriteGrayAxis(std::uint32_t* lut, int words, const GrayView& g, const DensityCurves& curves,
                      int channels) {
  if (g.kind != 8 || LutWordsForChannels(channels) == 0) return 1;
  if (g.points < 1 || g.channels < channels || !g.breakpoints || !g.values) return 1;
  // The section must pin the whole axis: first breakpoint 0, rising, last at least 255.
  if (g.breakpoints[0] != 0 || g.breakpoints[g.points - 1] < 255) return 1;
  for (int j = 1; j < g.points; ++j)
    if (g.breakpoints[j] <= g.breakpoints[j - 1]) return 1;
  // Values index the density curve; a value outside 0..255 is held at the nearest end.
  auto value = [&](int j, int ch) {
    const std::int32_t v = g.values[static_cast<std::size_t>(j) * g.channels + ch];
    return static_cast<int>(std::clamp<std::int32_t>(v, 0, 255));
  };
  for (int node = 0; node < 32; ++node) {
    const int v = kLutNodes[node];
    int j = 0;
    while (g.breakpoints[j] < v) ++j;
    int r[16] = {};
    for (int ch = 0; ch < channels; ++ch) {
      // A node on a breakpoint takes its value directly; others mix both neighbours on the density
      // scale. Between breakpoints 0 and 128, node 62 weighs them 66 and 62 of 128. The first
      // breakpoint of 0 catches v = 0, so j - 1 is never negative.
      if (g.breakpoints[j] == v) {
        r[ch] = value(j, ch);
      } else {
        const std::uint32_t b1 = g.breakpoints[j], b0 = g.breakpoints[j - 1];
        const std::uint32_t f =
            (curves.forward[value(j - 1, ch)] * (b1 - v) + (v - b0) * curves.forward[value(j, ch)]) / (b1 - b0);
        r[ch] = InverseAt(curves.inverse, f);
      }
    }
    // 1057 = 1024 + 32 + 1 is the distance between neighbouring nodes on the diagonal.
    Pack(lut + static_cast<std::size_t>(node) * 1057u * words, channels, r);
  }
  return 0;
}

}  // namespace

// A result of 0 marks a channel count that Pack has no layout for, and callers refuse it.
int LutWordsForChannels(int channels) {
  switch (channels) {
    case 1:
    case 4:
      return 1;
    case 5:
    case 6:
    case 8:
      return 2;
    case 10:
      return 3;
    default:
      return 0;
  }
}

// Stores for each k the smallest d whose curve value reaches 256 * k; d only grows, so one sweep
// serves all k. The curve ends at cap, and higher targets are lowered to it, or d would run past
// 8160 and the call fail. With a = b = 200, cap is 32640 and the entries stay at 8160 from k = 128
// on.
int ZamhBuildInverseCurve(std::uint32_t inverse[257], std::uint32_t a, std::uint32_t b) {
  const std::uint32_t e = (8160u * b) / 100u;
  if (e == 0) return 1;
  const std::uint32_t cap = 532684800u / e;
  std::uint32_t d = 0, c = 0;
  for (std::uint32_t k = 0; k < 256; ++k) {
    const std::uint32_t target = std::min(256u * k, cap);
    while (c < target) {
      ++d;
      if (d * 65280ull > 532684800ull) return 1;
      c = (d * 65280u) / CurveDen(e, a, b, d);
    }
    inverse[k] = d;
  }
  inverse[256] = inverse[255];
  return 0;
}

int ZamhBuildCurves(DensityCurves& curves, std::uint32_t a, std::uint32_t b) {
  // B = 0 would make the curve's gain zero at full input (a division by zero); such a table
  // is refused like B > A.
  if (b > a || b == 0) return 1;
  const std::uint32_t e = (8160u * b) / 100u;
  if (e == 0) return 1;
  // Input i sits at d = 32 * i, the scale the inverse uses; with a = b = 100, forward[i] is 256 *
  // i.
  for (std::uint32_t i = 0; i < 256; ++i) curves.forward[i] = (i * 2088960u) / CurveDen(e, a, b, 32u * i);
  return ZamhBuildInverseCurve(curves.inverse, a, b);
}

// frac runs from 0 to 128, where 128 gives all weight to the upper node, and cell stops at n - 2
// so that this node exists. In a cell from 0 to 16, v = 4 gives (512 + 8) / 16 = 32.
void ZamhBuildCellMap(const GridView& grid, std::uint8_t cell[256], std::uint8_t frac[256]) {
  const int n = grid.nodes;
  int k = 0;
  for (int v = 0; v < 256; ++v) {
    if (v == 255) {
      cell[v] = static_cast<std::uint8_t>(n - 2);
      frac[v] = 128;
      continue;
    }
    while (k < n - 2 && v >= grid.axis[k + 1]) ++k;
    const int lo = grid.axis[k], hi = grid.axis[k + 1];
    cell[v] = static_cast<std::uint8_t>(k);
    frac[v] = static_cast<std::uint8_t>((128 * (v - lo) + (hi - lo) / 2) / (hi - lo));
  }
}

void ZamhInterpolateNode(const GridView& grid, const DensityCurves& curves, const std::uint8_t cell[256],
                         const std::uint8_t frac[256], int v0, int v1, int v2, int out[16]) {
  const int n = grid.nodes, c = grid.channels;
  const int f0 = frac[v0], f1 = frac[v1], f2 = frac[v2];
  const std::size_t s2 = static_cast<std::size_t>(c), s1 = s2 * n, s0 = s1 * n;
  const std::uint8_t* base = grid.grid + cell[v0] * s0 + cell[v1] * s1 + cell[v2] * s2;
  // g encodes the order of the fractions and picks one of six tetrahedra; 2 and 5 would need
  // contradictory comparisons and cannot occur. Fractions 96, 32, 64 give g = 1 and four weights
  // of 32. The weights always add up to 128, hence the shift by 7.
  const int g = 4 * (f0 < f1) + 2 * (f0 < f2) + (f1 < f2);
  std::size_t o1, o2;
  int w0, w1, w2, w3;
  switch (g) {
    case 0: o1 = s0; o2 = s0 + s1; w0 = 128 - f0; w1 = f0 - f1; w2 = f1 - f2; w3 = f2; break;
    case 1: o1 = s0; o2 = s0 + s2; w0 = 128 - f0; w1 = f0 - f2; w2 = f2 - f1; w3 = f1; break;
    case 3: o1 = s2; o2 = s0 + s2; w0 = 128 - f2; w1 = f2 - f0; w2 = f0 - f1; w3 = f1; break;
    case 4: o1 = s1; o2 = s0 + s1; w0 = 128 - f1; w1 = f1 - f0; w2 = f0 - f2; w3 = f2; break;
    case 6: o1 = s1; o2 = s1 + s2; w0 = 128 - f1; w1 = f1 - f2; w2 = f2 - f0; w3 = f0; break;
    default: o1 = s2; o2 = s1 + s2; w0 = 128 - f2; w1 = f2 - f1; w2 = f1 - f0; w3 = f0; break;  // g = 7
  }
  const std::size_t o3 = s0 + s1 + s2;
  for (int ch = 0; ch < c; ++ch) {
    const std::uint32_t s = (static_cast<std::uint32_t>(w0) * curves.forward[base[ch]] +
                             static_cast<std::uint32_t>(w1) * curves.forward[base[o1 + ch]] +
                             static_cast<std::uint32_t>(w2) * curves.forward[base[o2 + ch]] +
                             static_cast<std::uint32_t>(w3) * curves.forward[base[o3 + ch]]) >>
                            7;
    out[ch] = InverseAt(curves.inverse, s);
  }
}

int ZamhBuildColorTable(ZamhColorTable& table, const GridView& grid, int planes, const std::int32_t* inkCodes,
                        Arena& arena) {
  if (!grid.grid || !grid.axis || !inkCodes || grid.nodes < 2 || grid.nodes > 64) return kMissing;
  // The grid axis must run from 0 to 255 and rise strictly; other grids are refused.
  if (grid.axis[0] != 0 || grid.axis[grid.nodes - 1] != 255) return kMissing;
  for (int k = 1; k < grid.nodes; ++k)
    if (grid.axis[k] <= grid.axis[k - 1]) return kMissing;
  const int want = planes == 7 ? 8 : planes;
  if (grid.channels != want) return kBadChannels;
  const int words = LutWordsForChannels(grid.channels);
  if (words == 0) return kBadChannels;

  int status = 0;
  auto* work = static_cast<DensityCurves*>(arena.Allocate(sizeof(DensityCurves) + 512, status));
  if (!work) return status;
  // The cell map and the fractions use the 512 bytes behind the curves, so one release covers all
  // three.
  std::uint8_t* cell = reinterpret_cast<std::uint8_t*>(work + 1);
  std::uint8_t* frac = cell + 256;
  if (ZamhBuildCurves(*work, grid.densityA, grid.densityB) != 0) {
    arena.Release(work);
    return kMissing;
  }
  ZamhBuildCellMap(grid, cell, frac);
  auto* lut = arena.AllocateArray<std::uint32_t>(32768u * words, status);
  if (!lut) {
    arena.Release(work);
    return status;
  }
  int r[16];
  for (int x = 0; x < 32; ++x)
    for (int y = 0; y < 32; ++y)
      for (int z = 0; z < 32; ++z) {
        ZamhInterpolateNode(grid, *work, cell, frac, kLutNodes[x], kLutNodes[y], kLutNodes[z], r);
        Pack(lut + static_cast<std::size_t>(1024 * x + 32 * y + z) * words, grid.channels, r);
      }
  // Runs before the gray axis is written, so values of 1 from the gray section stay.
  ClearSingleLevels(lut, words, planes, inkCodes);
  if (grid.gray && OverwriteGrayAxis(lut, words, *grid.gray, *work, grid.channels) != 0) {
    arena.Release(work);
    return kMissing;
  }
  status = arena.Release(work);
  table.lut = lut;
  table.lut2 = lut;
  table.words = words;
  table.channels = grid.channels;
  for (int v = 0; v < 256; ++v) {
    // k is the first node not below v, so off a node the added term is negative: v = 10 gives k =
    // 2 and 512 - 199 = 313, counted in 1/256 of a node step.
    int k = 0;
    while (kLutNodes[k] < v) ++k;
    if (kLutNodes[k] == v)
      table.pos[v] = 256 * k;
    else
      table.pos[v] = 256 * k + (256 * (v - kLutNodes[k])) / (kLutNodes[k] - kLutNodes[k - 1]);
  }
  return status;
}

}  // namespace zamh_std

/*
 * Builds 256-entry tone curves in integer arithmetic and uses them to move the input position of
 * each grid node, whose new value is then interpolated from the old grid. ZamhApplyColorAdjust
 * sets the order: an optional hue pass, the curves, the grid pass, and last the gray points, which
 * rebuild the same curve block. Each pass fills a fresh pool block before the old one is freed, so
 * its source stays whole while it is read. ZamhScaleDuty stands apart and scales stored values in
 * place.
 */
#include "driver/gd/halftone/standard/color_adjust.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

std::int32_t Clamp255(std::int32_t v) { return std::clamp<std::int32_t>(v, 0, 255); }

bool InRange(std::int32_t v, std::int32_t lo, std::int32_t hi) { return v >= lo && v <= hi; }

std::size_t GridBytes(const ZamhColorGrid* g) {
  std::size_t n = static_cast<std::size_t>(g->nx) * g->ny * g->nz;
  if (g->axes == 4) n *= static_cast<std::size_t>(g->nx);
  return n * static_cast<std::size_t>(g->channels);
}

// round(5000 ln p) for the primes up to 509.
struct PrimeLogs {
  int primes[97];
  int logs[97];
  PrimeLogs() {
    int n = 0;
    for (int p = 2; p < 512 && n < 97; ++p) {
      bool prime = true;
      for (int d = 2; d * d <= p; ++d) prime = prime && p % d != 0;
      if (!prime) continue;
      primes[n] = p;
      logs[n] = static_cast<int>(std::lround(5000.0 * std::log(static_cast<double>(p))));
      ++n;
    }
  }
};

const PrimeLogs& Logs() {
  static const PrimeLogs logs;
  return logs;
}

// First grid point i >= 1 whose axis value is not below v.
int CellOf(const std::uint8_t* axis, int n, std::int32_t v) {
  int i = 1;
  while (i < n - 1 && axis[i] < v) ++i;
  return i;
}

}  // namespace

// Adds the tabulated logs of the prime factors, so products add up exactly: n = 4 gives 3466 +
// 3466 = 6932, where direct rounding would give 6931. A prime factor above 509 adds nothing; the
// callers here stay below 512.
std::int32_t ZamhLogTable(std::int32_t n) {
  if (n <= 1) return 0;
  const PrimeLogs& t = Logs();
  std::int32_t sum = 0;
  for (int k = 0; k < 97 && n > 1; ++k)
    while (n % t.primes[k] == 0) {
      sum += t.logs[k];
      n /= t.primes[k];
    }
  return sum;
}

// Joins a straight line of slope b percent to a cubic at index d. For v = 50, b = 200, d = 64 and
// c = 118: entries below 64 are doubled, and the cubic goes on from 129 at 64 to 256 at the top,
// which the final clamp brings to 255. The range check in ZamhBuildAdjustCurves keeps the divisors
// away from zero.
void ZamhGridBrightness(std::int32_t* curve, std::int32_t v) {
  if (v == 0) return;
  if (v > 0) {
    const std::int32_t b = 10000 / (100 - v);
    const std::int32_t d = ((300 - b) * 256) / (2 * b);
    const std::int32_t c = (b * 65536) / ((d - 256) * (d - 256) * 3);
    for (int i = 0; i < 256; ++i) {
      const std::int64_t x = curve[i];
      curve[i] = i < d ? static_cast<std::int32_t>(x * b / 100)
                       : static_cast<std::int32_t>(((x - 256) * (x - 256) * (x - 256) * c) / 6553600 + 256);
    }
  } else {
    // Here the cubic comes first: v = -50 gives b = 200, d = 192, and the line runs from 128 at
    // 192 to 254 at 255.
    const std::int32_t b = 10000 / (v + 100);
    const std::int32_t d = ((3 * b - 300) * 256) / (2 * b);
    const std::int32_t c = (b * 65536) / (d * d * 3);
    for (int i = 0; i < 256; ++i) {
      const std::int64_t x = curve[i];
      curve[i] = i < d ? static_cast<std::int32_t>((x * x * x * c) / 6553600)
                       : static_cast<std::int32_t>(((x - 256) * b + 25600) / 100);
    }
  }
  for (int i = 0; i < 256; ++i) curve[i] = Clamp255(curve[i]);
}

void ZamhGridContrast(std::int32_t* curve, std::int32_t v) {
  if (v == 0) return;
  if (v < 0) {
    // Pulls values toward 128: with v = -50, 0 becomes 64 and 255 becomes 191.
    for (int i = 0; i < 256; ++i) curve[i] = ((curve[i] - 128) * (v + 100) + 12800) / 100;
  } else {
    const std::int32_t b = 10000 / (100 - v);
    // For v = 50 the middle line has a slope of 200 percent and runs from g = 96 to h = 160. At g
    // = 0 or h = 256 the outer part is empty, so its factor may be 0.
    const std::int32_t g = ((3 * b - 300) * 128) / (2 * b);
    const std::int32_t c1 = g > 0 ? (b * 65536) / (g * g * 3) : 0;
    const std::int32_t h = ((b + 300) * 128) / (2 * b);
    const std::int32_t c2 = h != 256 ? (b * 65536) / ((h - 256) * (h - 256) * 3) : 0;
    for (int i = 0; i < 256; ++i) {
      // The cube needs 64 bits: after a brightness of 50, curve[95] is 181, and with a contrast of
      // 50 the product 181 * 181 * 181 * 474 exceeds 2.8 billion.
      const std::int64_t x = curve[i];
      if (i < g)
        curve[i] = static_cast<std::int32_t>((x * x * x * c1) / 6553600);
      else if (i < h)
        curve[i] = static_cast<std::int32_t>(((x - 128) * b + 12800) / 100);
      else
        curve[i] = static_cast<std::int32_t>(((x - 256) * (x - 256) * (x - 256) * c2) / 6553600 + 256);
    }
  }
  for (int i = 0; i < 256; ++i) curve[i] = Clamp255(curve[i]);
}

// The gamma correction is worked out from the index as out - i and added to what brightness and
// contrast left in the curve. Equal gammas, or a source gamma of 0 or less, leave only the
// offsets.
void ZamhGammaCurves(std::int32_t channel[3][256], std::int32_t o1, std::int32_t o2, std::int32_t o3,
                     std::int32_t t, std::int32_t s) {
  const std::int32_t offsets[3] = {o1, o2, o3};
  // 64-bit so that a malformed table gamma (a very small one) cannot overflow; for the valid
  // ranges the values are those of 32-bit arithmetic.
  const std::int64_t q = s > 0 ? ((static_cast<std::int64_t>(t) * 100 / s) * 2048) / 100 : 0;
  const std::int64_t z = q * 27706 - 63855256;
  for (int i = 0; i < 256; ++i) {
    std::int32_t delta = 0;
    if (t != s && s > 0) {
      std::int32_t out;
      if (i == 0) {
        out = 0;
      } else if (i == 255) {
        out = 255;
      } else {
        const std::int64_t l = ZamhLogTable(i) * q;
        if (l < z) {
          out = 0;
        } else {
          // Only odd k are tried, the midpoints between output values in half steps, so k / 2
          // rounds to the nearest output. If none passes, k ends at 513 and 256 is clamped to 255.
          int k = 3;
          while (k <= 511 && !(static_cast<std::int64_t>(ZamhLogTable(k)) * 2048 + z > l)) k += 2;
          out = Clamp255(k / 2);
        }
      }
      delta = out - i;
    }
    for (int j = 0; j < 3; ++j) channel[j][i] = Clamp255(channel[j][i] + delta + offsets[j]);
  }
}

// All checks come before the first write, so a refused call leaves the block as it was. Without
// offsets only adjust[0] and adjust[1] are checked and used. A gamma of -1 stands for 150.
std::int32_t ZamhBuildAdjustCurves(ZamhAdjustCurves* c, const std::int32_t adjust[6], std::int32_t gamma,
                                   std::int32_t sourceGamma, bool withOffsets) {
  const std::int32_t g = gamma == -1 ? 150 : gamma;
  for (int k = 0; k < 6; ++k)
    if ((withOffsets || k < 2) && !InRange(adjust[k], -50, 50)) return kZamhBadParam;
  if (!InRange(g, 50, 300)) return kZamhBadParam;
  for (int i = 0; i < 256; ++i) c->base[i] = i;
  ZamhGridBrightness(c->base, adjust[0]);
  ZamhGridContrast(c->base, adjust[1]);
  for (int j = 0; j < 3; ++j) std::memcpy(c->channel[j], c->base, sizeof c->base);
  if (withOffsets)
    ZamhGammaCurves(c->channel, adjust[3], adjust[4], adjust[5], g, sourceGamma);
  else
    ZamhGammaCurves(c->channel, 0, 0, 0, g, sourceGamma);
  // Smooths in place from low to high, so the left neighbour is already averaged: 0, 60, 60, 60
  // becomes 0, 40, 53 and so on. Entries 0, 254 and 255 keep their values.
  for (int j = 0; j < 3; ++j)
    for (int i = 1; i <= 253; ++i) c->channel[j][i] = (c->channel[j][i - 1] + c->channel[j][i] + c->channel[j][i + 1]) / 3;
  return kZamhOk;
}

// Keeps each component's excess over the shared minimum m and scales the m part by map[x] / x.
// With v = 200, 100, 100, map[200] = 180 and map[100] = 80 the result is 190, 80, 80. A zero
// component stays 0, which avoids dividing by it.
void ZamhBlendGray(std::int32_t v[3], const std::uint8_t* map) {
  const std::int32_t m = std::min({v[0], v[1], v[2]});
  std::int32_t out[3];
  for (int k = 0; k < 3; ++k) {
    const std::int32_t x = v[k];
    out[k] = x == 0 ? 0 : (x * (x - m) + m * map[Clamp255(x)] + x / 2) / x;
  }
  std::memcpy(v, out, sizeof out);
}

// Works on the complements to 255 and turns the result back at the end. Density runs before hue,
// so the hue step compares the already reduced values.
void ZamhAdjustHue(std::int32_t out[3], std::int32_t p, std::int32_t q, std::int32_t r, const ZamhAdjustRecord* a) {
  std::int32_t c[3] = {255 - p, 255 - q, 255 - r};
  if (a->gray_map[0] != 255) ZamhBlendGray(c, a->gray_map);
  // Density: the strictly largest is pulled toward the larger of the other two.
  for (int k = 0; k < 3; ++k) {
    const std::int32_t o1 = c[(k + 1) % 3], o2 = c[(k + 2) % 3];
    if (c[k] > o1 && c[k] > o2) {
      const std::int32_t other = std::max(o1, o2);
      // Values 200, 120, 80 with density[0] = 50 give 200 - 80 * 50 / 100 = 160. A tie for the
      // largest pulls nothing.
      c[k] = std::max(0, c[k] - (c[k] - other) * a->density[k] / 100);
      break;
    }
  }
  // Hue: the strictly smallest moves one neighbour.
  auto rounded = [](std::int32_t diff, std::int32_t h) { return (diff * h + (h < 0 ? -50 : 50)) / 100; };
  if (c[0] < c[1] && c[0] < c[2]) {
    // A negative hue gives a negative o, so both signs lower a neighbour: a gap of 40 with hue -25
    // gives o = -10, and c[2] drops by 10. The gap to the nearer neighbour is used, so a move of
    // up to 100 percent cannot pass the smallest.
    const std::int32_t o = rounded(std::min(c[1], c[2]) - c[0], a->hue[0]);
    if (a->hue[0] < 0) c[2] += o; else c[1] -= o;
  } else if (c[1] < c[0] && c[1] < c[2]) {
    const std::int32_t o = rounded(std::min(c[0], c[2]) - c[1], a->hue[1]);
    if (a->hue[1] < 0) c[0] += o; else c[2] -= o;
  } else if (c[2] < c[0] && c[2] < c[1]) {
    const std::int32_t o = rounded(std::min(c[0], c[1]) - c[2], a->hue[2]);
    if (a->hue[2] < 0) c[1] += o; else c[0] -= o;
  }
  for (int k = 0; k < 3; ++k) out[k] = 255 - Clamp255(c[k]);
}

// Finds where each node's input moves to, then interpolates the old grid there between four
// corners of the cell. out must not be g->grid, since old nodes are read while new ones are
// written. The axes must rise strictly because cell widths are divisors.
void ZamhResampleGrid(std::uint8_t* out, const ZamhColorGrid* g, int mode, std::int32_t s,
                      const ZamhAdjustCurves* curves, const ZamhAdjustRecord* adjust, std::int32_t conversionMode) {
  const int na = g->nx, nb = g->ny, nc = g->nz, ch = g->channels;
  const std::uint8_t* A1 = g->axis[0];
  const std::uint8_t* A2 = g->axis[1];
  const std::uint8_t* A3 = g->axis[2];
  const std::int32_t u1 = 100 + s, u2 = 100 + (80 * s) / 100;
  const std::size_t s2 = static_cast<std::size_t>(ch), s1 = s2 * nc, s0 = s1 * nb;
  std::size_t node = 0;
  for (int j = 0; j < na; ++j)
    for (int k = 0; k < nb; ++k)
      for (int l = 0; l < nc; ++l, ++node) {
        std::int32_t P = A1[j], Q = A2[k], R = A3[l];
        if (mode == 1) {
          const bool ends = (j == 0 && k == 0 && l == 0) || (j == na - 1 && k == nb - 1 && l == nc - 1);
          if (!ends) {
            std::int32_t p = P, q = Q, r = R;
            if (s != 0 && !(p == q && q == r)) {
              if (p <= q && p <= r) {
                // Saturation holds the smallest component and moves the others relative to it: s =
                // 50 turns 100, 120, 140 into 100, 130, 160. When the third component is strictly
                // the smallest, only 80 percent of s applies.
                q = p + (q - p) * u1 / 100;
                r = p + (r - p) * u1 / 100;
              } else if (q < p && q <= r) {
                p = q + (p - q) * u1 / 100;
                r = q + (r - q) * u1 / 100;
              } else if (r < p && r < q) {
                p = r + (p - r) * u2 / 100;
                q = r + (q - r) * u2 / 100;
              }
            }
            p = std::min(p, 255);
            q = std::min(q, 255);
            r = std::min(r, 255);
            P = curves->channel[0][p];
            Q = curves->channel[1][q];
            R = curves->channel[2][r];
          }
        } else if (mode == 2 && conversionMode == 0 && adjust) {
          std::int32_t v[3];
          ZamhAdjustHue(v, P, Q, R, adjust);
          P = v[0];
          Q = v[1];
          R = v[2];
        }
        const int i1 = CellOf(A1, na, P), i2 = CellOf(A2, nb, Q), i3 = CellOf(A3, nc, R);
        // Offsets on the other two axes are rescaled to the first axis's cell width w so that they
        // can be compared: 4 of 8 with w = 16 becomes 8.
        const std::uint32_t w = static_cast<std::uint32_t>(A1[i1] - A1[i1 - 1]);
        std::uint32_t x[3];
        x[0] = static_cast<std::uint32_t>(std::max(0, P - A1[i1 - 1]));
        x[1] = static_cast<std::uint32_t>(std::max(0, Q - A2[i2 - 1])) * w / static_cast<std::uint32_t>(A2[i2] - A2[i2 - 1]);
        x[2] = static_cast<std::uint32_t>(std::max(0, R - A3[i3 - 1])) * w / static_cast<std::uint32_t>(A3[i3] - A3[i3 - 1]);
        for (auto& v : x) v = std::min(v, w);
        // Axis order of the offsets, largest first (ties in axis order).
        int ord[3] = {0, 1, 2};
        // Descending order keeps z1 >= z2 >= z3; otherwise the unsigned weight differences below
        // would wrap.
        std::stable_sort(ord, ord + 3, [&](int a, int b) { return x[a] > x[b]; });
        const std::size_t step[3] = {s0, s1, s2};
        const std::uint8_t* low = g->grid + (i1 - 1) * s0 + (i2 - 1) * s1 + (i3 - 1) * s2;
        const std::uint8_t* c1 = low + step[ord[0]];
        const std::uint8_t* c2 = c1 + step[ord[1]];
        const std::uint8_t* far = c2 + step[ord[2]];
        const std::uint32_t z1 = x[ord[0]], z2 = x[ord[1]], z3 = x[ord[2]];
        // The four weights add up to w. An unmoved node has offsets of 0 or w, so its old value
        // comes back exactly.
        for (int c = 0; c < ch; ++c)
          out[node * s2 + c] = static_cast<std::uint8_t>(
              ((w - z1) * low[c] + (z1 - z2) * c1[c] + (z2 - z3) * c2[c] + z3 * far[c]) / w);
      }
}

std::int32_t ZamhAdjustGridHue(ZamhColorGrid* grid, const ZamhAdjustRecord* adjust, std::int32_t conversionMode,
                               ZamhPool* pool) {
  if (!grid || !adjust || !grid->grid) return kZamhMissing;
  std::int32_t status = 0;
  auto* fresh = static_cast<std::uint8_t*>(ZamhPoolAlloc(pool, GridBytes(grid), 1, &status));
  if (!fresh) return status;
  ZamhResampleGrid(fresh, grid, 2, 0, nullptr, adjust, conversionMode);
  // Puts the gray table's rows on the diagonal nodes (i, i, i); in a 17 x 17 x 17 grid, i = 1 is
  // node 307. It has to follow the resampling, which writes these nodes too.
  if (adjust->gray_table && adjust->color_flag == 1)
    for (int i = 0; i < grid->nx; ++i) {
      const std::size_t node = (static_cast<std::size_t>(i) * grid->ny + i) * grid->nz + i;
      std::memcpy(fresh + node * grid->channels, adjust->gray_table + static_cast<std::size_t>(i) * grid->channels,
                  static_cast<std::size_t>(grid->channels));
    }
  status = ZamhPoolFree(pool, grid->grid);
  grid->grid = fresh;
  return status;
}

std::int32_t ZamhAdjustGrid(ZamhColorGrid* grid, ZamhPlaneContext* ctx, ZamhPool* pool, ZamhAdjustCurves* curves) {
  std::int32_t status = ZamhBuildAdjustCurves(curves, ctx->adjust, ctx->gamma, grid->gamma, true);
  if (status != kZamhOk) return status;
  auto* fresh = static_cast<std::uint8_t*>(ZamhPoolAlloc(pool, GridBytes(grid), 1, &status));
  if (!fresh) return status;
  ZamhResampleGrid(fresh, grid, 1, ctx->adjust[2], curves, nullptr, 0);
  status = ZamhPoolFree(pool, grid->grid);
  grid->grid = fresh;
  return status;
}

// Returns 1 to have the caller drop the gray section; errors go through *status. Channel offsets
// lead there because all gray channels follow channel[0] alone, which cannot carry three different
// offsets.
std::int32_t ZamhAdjustGrayTable(ZamhGrayPoints* gray, const ZamhPlaneContext* ctx, ZamhPool* pool,
                                 ZamhAdjustCurves* curves, std::int32_t* status) {
  *status = kZamhOk;
  if (ctx->document_key == 4 || ctx->adjust[3] != 0 || ctx->adjust[4] != 0 || ctx->adjust[5] != 0) return 1;
  *status = ZamhBuildAdjustCurves(curves, ctx->adjust, ctx->gamma, gray->gamma, false);
  if (*status != kZamhOk) return 0;
  const int m = gray->count, c = gray->channels;
  const std::uint8_t* B = gray->breakpoints;
  if (m < 2 || c < 1 || B[m - 1] < 255) {
    *status = kZamhBadColorTable;
    return 0;
  }
  // A strict rise keeps the divisor B[j] - B[j - 1] above zero in the interpolation.
  for (int i = 1; i < m; ++i)
    if (B[i] <= B[i - 1]) {
      *status = kZamhBadColorTable;
      return 0;
    }
  auto* fresh = static_cast<std::int32_t*>(ZamhPoolAlloc(pool, sizeof(std::int32_t) * m * c, 1, status));
  if (!fresh) return 0;
  const std::int32_t* old = gray->values;
  for (int i = 0; i < m; ++i) {
    // The end points stay fixed. With B = 0, 128, 255 and a curve that sends 128 to 160, the
    // middle row becomes (95 * row 1 + 32 * row 2) / 127 of the old values.
    const std::int32_t y = (i == 0 || i == m - 1) ? B[i] : curves->channel[0][B[i]];
    int j = 1;
    while (j < m - 1 && B[j] < y) ++j;
    for (int k = 0; k < c; ++k)
      fresh[i * c + k] = (old[(j - 1) * c + k] * (B[j] - y) + old[j * c + k] * (y - B[j - 1])) / (B[j] - B[j - 1]);
  }
  *status = ZamhPoolFree(pool, gray->values);
  gray->values = fresh;
  return 0;
}

std::int32_t ZamhApplyColorAdjust(ZamhColorGrid* grid, ZamhPlaneContext* ctx, ZamhPool* pool) {
  if (!grid || !ctx || !pool) return kZamhMissing;
  std::int32_t status;
  if (ctx->document_key == 2) {
    status = ZamhAdjustGridHue(grid, ctx->adjust_record, ctx->conversion_mode, pool);
    if (status != kZamhOk) return status;
    // Capped at 50 because ZamhBuildAdjustCurves refuses more. The sum is stored in ctx, so
    // another call with the same context adds chroma again. A null record has already been turned
    // away by ZamhAdjustGridHue.
    if (ctx->conversion_mode == 0) ctx->adjust[2] = std::min(50, ctx->adjust[2] + ctx->adjust_record->chroma);
  }
  auto* curves = ZamhPoolNew<ZamhAdjustCurves>(pool, &status);
  if (!curves) return status;
  status = ZamhAdjustGrid(grid, ctx, pool, curves);
  if (status != kZamhOk) return status;
  if (grid->gray) {
    const std::int32_t drop = ZamhAdjustGrayTable(grid->gray, ctx, pool, curves, &status);
    if (status != kZamhOk) return status;
    if (drop) {
      status = ZamhPoolFree(pool, grid->gray->values);
      if (status == kZamhOk) status = ZamhPoolFree(pool, grid->gray);
      grid->gray = nullptr;
      return status;
    }
  }
  return ZamhPoolFree(pool, curves);
}

// duty counts in 1024ths, and -1 or 1024 changes nothing. Products are rounded, so duty 512 turns
// 201 into 101; the caps come into play for duty above 1024.
std::int32_t ZamhScaleDuty(ZamhColorGrid* grid, std::int32_t duty) {
  if (!grid) return kZamhMissing;
  if (duty == -1 || duty == 1024) return kZamhOk;
  if (grid->duty_mode != 0 && grid->duty_mode != 1) return kZamhBadColorTable;
  const std::int64_t u = duty;
  if (grid->grid) {
    const std::size_t n = GridBytes(grid);
    for (std::size_t i = 0; i < n; ++i)
      grid->grid[i] = static_cast<std::uint8_t>(std::min<std::int64_t>(255, (u * grid->grid[i] + 512) / 1024));
  }
  if (ZamhGrayPoints* g = grid->gray) {
    std::int64_t cap;
    if (g->value_mode == 1)
      cap = 255;
    else if (g->value_mode == 0)
      cap = 4079;
    else
      return kZamhBadColorTable;
    for (int i = 0; i < g->count * g->channels; ++i)
      g->values[i] = static_cast<std::int32_t>(std::min<std::int64_t>(cap, (u * g->values[i] + 512) / 1024));
  }
  return kZamhOk;
}

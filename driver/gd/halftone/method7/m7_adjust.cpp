// Tone and toning adjustment of the method-7 ink table: the gray curve bent by the gray-block
// settings (all in double precision), the toning point and the total-ink limit.
#include <cmath>
#include <cstring>

#include "driver/gd/exactmath/exact_math.h"
#include "driver/gd/halftone/method7/zamh_mode7.h"

namespace {

// Both clamps return a value inside the range untouched, so settings that stay in bounds lose no
// precision.
inline double Clamp01(double v) { return v < 0.0 ? 0.0 : v > 1.0 ? 1.0 : v; }
inline double Clamp75(double v) { return v < -75.0 ? -75.0 : v > 75.0 ? 75.0 : v; }

// The gray block is stored as unsigned words but holds signed settings, so 0xFFFFFFF6 reads as
// -10.
std::int32_t Field(const std::uint32_t* g, int i) { return static_cast<std::int32_t>(g[i]); }

// Returns the first channel that carries the code, or -1 if the table has none; the callers turn
// -1 into kZamhBadColorTable before they write to the table.
int ChannelOfCode(const ZamhInkTable* ink, int code) {
  for (int i = 0; i < ink->channels; ++i)
    if (ink->codes[i] == code) return i;
  return -1;
}

}  // namespace

// Checks nine words. Entries 0 and 1 are the toning point, entry 2 the gamma, 3 to 6 the midtone,
// contrast, shadow and highlight strengths, 7 the black lift and 8 the white-scale flag.
std::int32_t ZamhCheckGrayBlock(const std::uint32_t* g) {
  if (!g) return kZamhBadParam;
  const std::int64_t x = Field(g, 0), y = Field(g, 1);
  // The toning point must lie in a circle of radius 75 (75 * 75 = 5625). The 64-bit products
  // matter: in 32 bits, 65536 * 65536 would wrap to 0 and pass.
  if (x * x + y * y > 5625) return kZamhBadParam;
  if (Field(g, 2) <= 0) return kZamhBadParam;
  for (int i = 3; i <= 6; ++i)
    if (Field(g, i) < -25 || Field(g, i) > 25) return kZamhBadParam;
  if (Field(g, 7) < -50 || Field(g, 7) > 0) return kZamhBadParam;
  if (Field(g, 8) != 0 && Field(g, 8) != 1) return kZamhBadParam;
  return kZamhOk;
}

// Blends every entry towards a cubic target, with weight a/25 for positive a and a/-25 for
// negative a, so at 25 or -25 the entry is the target itself. The return value tells
// ZamhAdjustInkTable whether the ink table needs resampling.
int ZamhMidtoneCurve(double* q, std::int32_t a) {
  if (a == 0) return 0;
  for (int i = 0; i < 256; ++i) {
    const double v = q[i];
    double t;
    if (a > 0) {
      // For v = 0.5 the target is about 0.850, so a = 10 gives 0.5 + 0.350 * 0.4 = 0.640. At v = 1
      // the upper piece yields 1.0001, which the clamp brings back to 1.
      t = v <= 0.502 ? ((0.3422 - 1.5101 * v) * v + 1.9059) * v : ((1.3267 * v - 3.7487) * v + 3.6008) * v - 0.1787;
      q[i] = Clamp01(v + (t - v) * a / 25);
    } else {
      // This target is the positive one mirrored about the identity, 2v - t, so equal strengths of
      // opposite sign move an entry by equal amounts before clamping.
      t = v <= 0.502 ? ((1.5101 * v - 0.3422) * v + 0.0941) * v : ((3.7487 - 1.3267 * v) * v - 1.6008) * v + 0.1787;
      q[i] = Clamp01(v + (t - v) * a / -25);
    }
  }
  return 1;
}

// Positive strengths steepen the middle of the curve; negative ones flatten it towards a line of
// slope 0.5 while the two ends stay at 0 and 1.
int ZamhContrastCurve(double* q, std::int32_t a) {
  if (a == 0) return 0;
  for (int i = 0; i < 256; ++i) {
    const double v = q[i];
    if (a > 0) {
      double t;
      if (v <= 0.5) {
        t = ((2.9941 * v + 0.3343) * v + 0.0833) * v;
      } else {
        const double w = 1 - v;
        // The upper half is the lower half turned about the middle, t(v) = 1 - t(1 - v): 0.25 goes
        // to about 0.089 and 0.75 to about 0.911.
        t = (w * (-2.9941) - 0.3343) * (w * w) + 0.0833 * v + 0.9167;
      }
      q[i] = Clamp01(v + (t - v) * a / 25);
    } else {
      const double t = v < 0.000001 ? 0.0 : v > 0.999999 ? 1.0 : 0.5 * v + 0.251;
      double r = v + (t - v) * a / -25;
      // The flat line would start at 0.251 just above black. b runs from 1 at v = 0 to 0 at v =
      // 0.2, so the factor fades the result to 0 without a jump; at v = 0.1, b is 1/3 and the
      // factor 8/9.
      if (v > 0.000001 && v < 0.2) {
        const double b = kv_exact::Asin(1 - 5 * v) * 2 / kv_exact::kPi;
        r = r * (1 - b * b);
      } else if (v > 0.8 && v < 0.999999) {
        // The same fade at the white end: b grows from 0 at v = 0.8 to 1 at v = 1 and pulls the
        // result up to 1.
        const double b = kv_exact::Asin(5 * v - 4) * 2 / kv_exact::kPi;
        r = (1 - b * b) * r + b * b;
      }
      q[i] = Clamp01(r);
    }
  }
  return 1;
}

// Bends just the entries below 60/255, rescaled to u in 0..1. The loop ends at the first entry at
// or above the edge, so it counts on a curve that rises from entry 0.
int ZamhShadowCurve(double* q, std::int32_t a) {
  if (a == 0) return 0;
  const double edge = 60.0 / 255.0;
  for (int i = 0; i < 256 && q[i] < edge; ++i) {
    const double u = q[i] / edge;
    double t, u2;
    if (a < 0) {
      t = ((1.8544 - 0.9551 * u) * u + 0.1006) * u;
      u2 = u + (t - u) * a / -25;
    } else {
      t = ((0.9631 * u - 1.8606) * u + 1.8977) * u;
      u2 = u + (t - u) * a / 25;
    }
    // The inner clamp keeps the result from crossing the edge: at u = 1 the positive target is
    // 1.0002. The part above the edge is not touched.
    q[i] = Clamp01(Clamp01(u2) * edge);
  }
  return 1;
}

// The counterpart for entries above 192/255. It bends from the first such entry to the end, which
// again relies on a rising curve.
int ZamhHighlightCurve(double* q, std::int32_t a) {
  if (a == 0) return 0;
  const double low = 192.0 / 255.0, span = 63.0 / 255.0;
  int first = -1;
  for (int i = 0; i < 255; ++i) {
    if (q[i] > low) {
      first = i;
      break;
    }
  }
  // With no entry of 0..254 above the bound the curve stays as it is, yet the result is 1 and the
  // caller resamples.
  if (first < 0) return 1;
  for (int i = first; i < 256; ++i) {
    const double u = (q[i] - low) / span;
    double t, u2;
    if (a < 0) {
      t = u <= 0.6349 ? ((0.9806 * u - 0.8906) * u + 0.8059) * u : ((16.601 - 6.2314 * u) * u - 12.807) * u + 3.4372;
      u2 = u + (t - u) * a / -25;
    } else {
      t = u <= 0.6349 ? ((0.9372 - 1.0175 * u) * u + 1.1909) * u : ((4.3528 * u - 11.956) * u + 11.02) * u - 2.4163;
      u2 = u + (t - u) * a / 25;
    }
    q[i] = Clamp01(Clamp01(u2) * span + low);
  }
  return 1;
}

// The target starts at 0.7232 for v = 0 and reaches 1 at v = 1, so dark entries are lifted most.
// With r = -50 black becomes 0.7232, with r = -25 half of that, 0.3616.
int ZamhBlackLiftCurve(double* q, std::int32_t r) {
  if (r >= 0) return 0;
  for (int i = 0; i < 256; ++i) {
    const double v = q[i];
    q[i] = Clamp01(v + (((0.3291 - 0.0824 * v) * v + 0.0303) * v + 0.7232 - v) * r / -50);
  }
  return 1;
}

// Scales the whole curve so that its top, 1.0, falls to 0.9608, which reads the ink table at about
// level 245 instead of 255.
int ZamhWhiteScaleCurve(double* q, std::int32_t flag) {
  if (flag != 1) return 0;
  for (int i = 0; i < 256; ++i) q[i] = Clamp01(0.9608 * q[i]);
  return 1;
}

// Raises each entry to the power g / table_gamma: g = 44 on a table of 22 turns 0.5 into 0.25.
// Equal gammas need no work, and a table gamma of 0 is skipped because it is the divisor.
int ZamhGammaCurve(double* q, std::int32_t g, std::int32_t table_gamma) {
  if (g == table_gamma || table_gamma == 0) return 0;
  for (int i = 0; i < 256; ++i) {
    // Entries at or near 0 keep their value, since the logarithm of 0 is not finite.
    if (q[i] > 0.000001) {
      const double v = kv_exact::Exp(kv_exact::Log(q[i]) * g / table_gamma);
      q[i] = Clamp01(v);
    }
  }
  return 1;
}

// Row i of the new table is the old table read at 255 * q[i]. The values must hold 256 rows, as k
// can reach 255 whatever the level count, and at most 256 rows are rebuilt before the copy back.
void ZamhResampleInkTable(ZamhInkTable* ink, const double* q) {
  const int c = ink->channels;
  for (int i = 0; i < ink->levels && i < 256; ++i) {
    const double x = 255 * q[i];
    const int k = static_cast<int>(x);
    const int k2 = k + 1 > 255 ? 255 : k + 1;
    for (int ch = 0; ch < c; ++ch) {
      const std::int32_t a = ink->values[k * c + ch], b = ink->values[k2 * c + ch];
      // Interpolates between neighbouring rows and truncates: q = 0.5 gives x = 127.5, so old
      // values 100 and 104 make 102. Writing to the work array keeps the old rows readable until
      // the loop is done.
      ink->work[i * c + ch] = k == k2 ? a : static_cast<std::int32_t>(a + (x - k) * (b - a));
    }
  }
  std::memcpy(ink->values, ink->work, sizeof(std::int32_t) * static_cast<std::size_t>(ink->levels * c));
}

// Projects the toning point on three axes. Inside the radius of 75 the offsets add up to 0: (0, 0)
// gives 0, 0, 0 and (0, 30) gives -15, -15, 30.
void ZamhToningOffsets(double out[3], double x, double y) {
  const double s = 1.7320508075688772;  // the square root of 3
  out[0] = Clamp75(std::fabs(s * x + y - 150) / 2 - 75);
  out[1] = Clamp75(std::fabs(s * x - y + 150) / 2 - 75);
  out[2] = Clamp75(std::fabs(y + 75) - 75);
}

void ZamhSortToningPoints(double xs[6], double ys[6], const std::int32_t p[4], const std::int32_t range[2],
                          const std::int32_t c[6]) {
  // The order of both lists pairs each position with its value. The low end of the range takes
  // c[1] and the high end c[0], so neither list can be reordered alone.
  const double x0[6] = {double(p[2]), double(p[0]), double(p[3]), double(p[1]), double(range[0]), double(range[1])};
  const double y0[6] = {double(c[4]), double(c[2]), double(c[5]), double(c[3]), double(c[1]), double(c[0])};
  for (int i = 0; i < 6; ++i) {
    xs[i] = x0[i];
    ys[i] = y0[i];
  }
  // Exchange sort by x; equal x keep their order.
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j + 1 < 6 - i; ++j)
      if (xs[j] > xs[j + 1]) {
        std::swap(xs[j], xs[j + 1]);
        // The value travels with its position, or the pairs would come apart.
        std::swap(ys[j], ys[j + 1]);
      }
}

// Reads a piecewise linear curve through the six sorted points at each offset and turns the value
// into an ink factor. In percentage mode 1 a value of -20 gives 1 - 0.2 = 0.8; in mode 2 it gives
// 0.98.
std::int32_t ZamhToningFactors(double out[3], const ZamhToningControl* c, const double offsets[3]) {
  // Axis x: category 4, axis y: category 5, axis z: category 3.
  const int category[3] = {4, 5, 3};
  const std::int32_t* ranges[3] = {c->range_x, c->range_y, c->range_z};
  double d;
  if (c->percentage_mode == 1) d = 0.01;
  else if (c->percentage_mode == 2) d = 0.001;
  else return kZamhBadColorTable;
  for (int a = 0; a < 3; ++a) {
    double xs[6], ys[6];
    ZamhSortToningPoints(xs, ys, c->range_points[category[a] - 3], ranges[a], c->curve_points[category[a] - 3]);
    const double o = offsets[a];
    int k = 0;
    // Counts the points left of the offset to find the segment. For -75, -50, -25, 25, 50, 75 and
    // offset 30, k is 3, the segment from 25 to 50. The cap at 4 keeps k + 1 inside the array.
    for (int i = 1; i < 6; ++i)
      if (xs[i] < o) ++k;
    if (k > 4) k = 4;
    const double dx = xs[k + 1] - xs[k];
    // Two points at the offset: the value of the first (no division by zero).
    const double value = dx == 0.0 ? ys[k] : ys[k] + (ys[k + 1] - ys[k]) * (o - xs[k]) / dx;
    out[a] = 1 + value * d;
    // A negative factor would make negative ink amounts, which ZamhLimitInk does not expect.
    if (out[a] < 0) return kZamhMissing;
  }
  return kZamhOk;
}

// Codes 1 and 4 share the first factor, 2 and 5 the second, and 3 has its own; other channels keep
// their values. The codes are looked up first, so a table that lacks one is refused unchanged.
std::int32_t ZamhScaleToningInks(ZamhInkTable* ink, const double f[3]) {
  const int c1 = ChannelOfCode(ink, 1), c4 = ChannelOfCode(ink, 4), c2 = ChannelOfCode(ink, 2),
            c5 = ChannelOfCode(ink, 5), c3 = ChannelOfCode(ink, 3);
  if (c1 < 0 || c4 < 0 || c2 < 0 || c5 < 0 || c3 < 0) return kZamhBadColorTable;
  const int c = ink->channels;
  for (int l = 0; l < ink->levels; ++l) {
    std::int32_t* v = ink->values + l * c;
    v[c1] = static_cast<std::int32_t>(v[c1] * f[0]);
    v[c4] = static_cast<std::int32_t>(v[c4] * f[0]);
    v[c2] = static_cast<std::int32_t>(v[c2] * f[1]);
    v[c5] = static_cast<std::int32_t>(v[c5] * f[1]);
    v[c3] = static_cast<std::int32_t>(v[c3] * f[2]);
  }
  return kZamhOk;
}

// Refuses offsets outside the axis ranges before any ink changes. As the range ends are among the
// curve points, the factors are then interpolated and not extrapolated.
std::int32_t ZamhApplyToning(ZamhInkTable* ink, const ZamhToningControl* c, const double o[3]) {
  const std::int32_t* ranges[3] = {c->range_x, c->range_y, c->range_z};
  for (int a = 0; a < 3; ++a)
    if (o[a] < ranges[a][0] || o[a] > ranges[a][1]) return kZamhMissing;
  double f[3];
  const std::int32_t r = ZamhToningFactors(f, c, o);
  if (r != kZamhOk) return r;
  return ZamhScaleToningInks(ink, f);
}

// Each round finds the row with the most ink, derives factors from its excess and applies them to
// all rows. The search is repeated because the scaled table can still be over the limit, or have
// another heaviest row.
std::int32_t ZamhLimitInk(ZamhInkTable* ink, std::int32_t limit) {
  const int c1 = ChannelOfCode(ink, 1), c4 = ChannelOfCode(ink, 4), c2 = ChannelOfCode(ink, 2),
            c5 = ChannelOfCode(ink, 5), c3 = ChannelOfCode(ink, 3);
  if (c1 < 0 || c4 < 0 || c2 < 0 || c5 < 0 || c3 < 0) return kZamhBadColorTable;
  const int c = ink->channels, n = ink->levels * c;
  // Channels outside the five codes are not written below, so both arrays must start out equal for
  // the comparison at the end of a round to see real changes alone.
  std::memcpy(ink->work, ink->values, sizeof(std::int32_t) * static_cast<std::size_t>(n));
  // Every round that changes something lowers a value; the values are non-negative integers.
  for (;;) {
    int best = 0;
    // Starting below 0 lets a row without ink be chosen, so best always names a row whose sum was
    // taken.
    std::int64_t bestSum = -1;
    for (int l = 0; l < ink->levels; ++l) {
      std::int64_t s = 0;
      for (int ch = 0; ch < c; ++ch) s += ink->values[l * c + ch];
      if (s > bestSum) {
        bestSum = s;
        best = l;
      }
    }
    if (bestSum <= limit) return kZamhOk;
    const double e = static_cast<double>(bestSum - limit);
    const std::int32_t* vb = ink->values + best * c;
    // A zero divisor leaves no ink of that kind to take from: its factor is 0.
    auto factor = [](double share, std::int32_t divisor) {
      if (divisor == 0) return 0.0;
      const double f = 1 - share / divisor;
      return f < 0 ? 0.0 : f;
    };
    // The excess is split 3/7, 3/7 and 1/7. With an excess of 700 and 1000 in channel c4, the
    // share is 300 and the factor 0.7, which also applies to c1.
    const double f14 = factor(3.0 / 7.0 * e, vb[c4]), f25 = factor(3.0 / 7.0 * e, vb[c5]),
                 f3 = factor(1.0 / 7.0 * e, vb[c3]);
    for (int l = 0; l < ink->levels; ++l) {
      const std::int32_t* v = ink->values + l * c;
      std::int32_t* w = ink->work + l * c;
      w[c1] = static_cast<std::int32_t>(v[c1] * f14);
      w[c4] = static_cast<std::int32_t>(v[c4] * f14);
      w[c2] = static_cast<std::int32_t>(v[c2] * f25);
      w[c5] = static_cast<std::int32_t>(v[c5] * f25);
      w[c3] = static_cast<std::int32_t>(v[c3] * f3);
    }
    // A round without effect ends the loop even above the limit, as when the remaining ink lies in
    // channels that are not scaled.
    if (std::memcmp(ink->work, ink->values, sizeof(std::int32_t) * static_cast<std::size_t>(n)) == 0) return kZamhOk;
    std::memcpy(ink->values, ink->work, sizeof(std::int32_t) * static_cast<std::size_t>(n));
  }
}

// Builds the gray curve, resamples the ink table through it, tones it and limits it. The limit
// comes last because toning can add ink. A failure in toning returns with the table already
// resampled.
std::int32_t ZamhAdjustInkTable(ZamhInkTable* ink, ZamhMode7Context* ctx) {
  const std::uint32_t* g = ctx->gray_block;
  if (ZamhCheckGrayBlock(g) != kZamhOk) return kZamhBadParam;
  double* q = ctx->gray_curve;
  for (int i = 0; i < 256; ++i) q[i] = i / 255.0;
  int changed = 0;
  // Each stage works on the output of the one before, so the order matters: shadow and highlight
  // pick their entries by values already bent by midtone and contrast. The |= runs every stage,
  // where || would stop at the first change.
  changed |= ZamhMidtoneCurve(q, Field(g, 3));
  changed |= ZamhContrastCurve(q, Field(g, 4));
  changed |= ZamhShadowCurve(q, Field(g, 5));
  changed |= ZamhHighlightCurve(q, Field(g, 6));
  changed |= ZamhBlackLiftCurve(q, Field(g, 7));
  changed |= ZamhWhiteScaleCurve(q, Field(g, 8));
  changed |= ZamhGammaCurve(q, Field(g, 2), ctx->table_gamma);
  if (changed) ZamhResampleInkTable(ink, q);
  if (Field(g, 0) != 0 || Field(g, 1) != 0) {
    double o[3];
    ZamhToningOffsets(o, Field(g, 0), Field(g, 1));
    const std::int32_t r = ZamhApplyToning(ink, &ctx->toning, o);
    if (r != kZamhOk) return r;
  }
  // The limit is in units of 1/255 of full scale: 510 at a full scale of 4080 allows a row sum of
  // 8160.
  const std::int32_t limit = static_cast<std::int32_t>(ctx->ink_limit / 255.0 * ctx->full_scale);
  return ZamhLimitInk(ink, limit);
}

// Face members of the correction amounts: the brightening of backlit faces, its effect on the
// working statistics, and the skin-colour curves.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "driver/gd/correction/ac_amounts.h"
#include "driver/gd/correction/ac_curves.h"
#include "driver/gd/correction/ac_int.h"
#include "driver/gd/correction/ac_scene_sample.h"
#include "driver/gd/exactmath/exact_math.h"

namespace {

// Turns the face entries of the scene statistics into curves that brighten a backlit face and move
// its skin towards a reference colour. AcFaceToneCurves compares the faces with their background
// and fills an AcFaceTone. AcApplyFaceToneToStats reloads the curves from it and rewrites the
// faces' luma and RGB in place. AcSkinColorCurves reads the same entries, so its result depends on
// whether that rewrite has already run. Curves pass between the methods as byte control points
// without spline coefficients, so a reader has to fit them again before evaluating.
constexpr double kDegree = 0.017453292519888888;  // 3.14159265358 / 180

int T(const AcAmountContext* c, int n) { return AcTuningByte(c->settings, n); }
int Tw(const AcAmountContext* c, int n) { return AcTuningWord(c->settings, n); }
std::int32_t Tl(const AcAmountContext* c, int n) { return AcTuningLong(c->settings, n); }
// Views the entry as an array of 32-bit integers. The code below takes index 13 as luma and 14 to
// 16 as R, G and B, so a change to the layout of AcFaceEntry silently shifts what is read and
// written here.
std::int32_t* Field(AcFaceEntry& f, int n) { return reinterpret_cast<std::int32_t*>(&f) + n; }
std::int32_t Get(const AcFaceEntry& f, int n) { return reinterpret_cast<const std::int32_t*>(&f)[n]; }
int Clamp255(std::int64_t v) { return static_cast<int>(ac::Clamp<std::int64_t>(v, 0, 255)); }
// The weights add up to 128, hence the shift by 7, and a grey keeps its value: 255, 255, 255 gives
// 255.
int Luma(int r, int g, int b) { return (76 * g + 38 * r + 14 * b) >> 7; }
// The cap of 10 matches the ten-element arrays that AcSkinColorCurves indexes by face.
int FaceTotal(const AcSceneStats& s) { return s.faceCount < 0 ? 0 : (s.faceCount > 10 ? 10 : s.faceCount); }
int Counted(const AcAmountContext* c) { return std::min(c->decision.faceCount, FaceTotal(c->stats)); }

// floor(x / 256)
std::int64_t FloorDiv256(std::int64_t x) { return x >= 0 ? x / 256 : -((-x + 255) / 256); }

// The knee of a curve at y with spans p (left) and q (right).
std::int64_t KneeOf(std::int64_t a, std::int64_t b, int K, int M) {
  // a and b are the slopes left and right of the knee, times 256; the result is the rise over the
  // next ten levels. Knee(100, 50, 205, 7, 5) has a = 512 and b = 193, so 193 * 3391 / 1477 = 443
  // and 4430 / 256 gives 17: a curve through (50, 100) goes on to (60, 117).
  const std::int64_t den = a + M * b;
  if (den == 0) return 0;
  return FloorDiv256(b * (K * a - b) / den * 10);
}
std::int64_t Knee(std::int64_t y, std::int64_t p, std::int64_t q, int K, int M) {
  if (p == 0 || q == 0) return 0;
  return KneeOf((y * 256) / p, ((255 - y) * 256) / q, K, M);
}

// Integer square root of a 64-bit value clamped to the int32 range.
std::int64_t Sqrt(std::int64_t v) { return AcIntSqrt(static_cast<std::int32_t>(ac::Clamp<std::int64_t>(v, INT32_MIN, INT32_MAX))); }

// Up to ten control points and their spline. With two points or fewer the curve counts as absent
// and evaluates to its input. With more, Fit must succeed before the call operator is used,
// because s holds nothing until then.
struct Curve {
  std::int32_t x[10], y[10];
  double s[10];
  int n = 0;
  // Does not check the capacity: the builders here add at most five points and Loaded stops at
  // ten.
  void Add(std::int64_t px, std::int64_t py) {
    x[n] = static_cast<std::int32_t>(px);
    y[n] = static_cast<std::int32_t>(py);
    ++n;
  }
  bool Fit() { return n <= 2 || SplineFit(x, y, s, n) == 0; }
  std::int32_t operator()(std::int32_t a) const { return n > 2 ? SplineEval(x, y, s, n, a) : a; }
  // Clamps to bytes on the way out, so a point that overshot 255 while being built is stored as
  // 255.
  void Store(std::uint8_t* count, std::uint8_t* xs, std::uint8_t* ys) const {
    *count = static_cast<std::uint8_t>(n);
    for (int i = 0; i < n; ++i) {
      xs[i] = static_cast<std::uint8_t>(Clamp255(x[i]));
      ys[i] = static_cast<std::uint8_t>(Clamp255(y[i]));
    }
  }
};

Curve Loaded(std::uint8_t count, const std::uint8_t* xs, const std::uint8_t* ys) {
  Curve c;
  for (int i = 0; i < count && i < 10; ++i) c.Add(xs[i], ys[i]);
  return c;
}

// Plane point of a colour's (hue, saturation); a colour without hue lies at the origin.
void Plane(int hue, int saturation, std::int32_t* x, std::int32_t* y) {
  // A negative hue, or a saturation outside 0 to 256, is refused by AcPolarToPlane, which leaves
  // its outputs unset; the origin takes their place.
  if (AcPolarToPlane(hue, saturation, x, y) != 0) *x = *y = 0;
}

int Distance(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  const std::int64_t dx = x0 - x1, dy = y0 - y1;
  return static_cast<int>(Sqrt(dx * dx + dy * dy));
}

// The luma shift of a colour as the face-tone update applies it: R and B move with the luma,
// G is recomputed from the new luma.
void ShiftLuma(int y, int yNew, int& r, int& g, int& b) {
  // h is the luma of the RGB values themselves, which may differ from the stored luma y. gNew
  // solves the luma formula for G and needs the old r and b, so it is computed before they move.
  // For (200, 100, 80) with y = 127 and yNew = 147, h is 127 and the result is (220, 119, 100).
  const int h = Luma(r, g, b);
  const int delta = yNew - y;
  const int gNew = yNew + h - y - ((129 * r + 47 * b - 176 * h) >> 8);
  r += delta;
  b += delta;
  g = gNew;
}

}  // namespace

std::int32_t AcPolarToPlane(std::int32_t hue, std::int32_t radius, std::int32_t* x, std::int32_t* y) {
  // On failure nothing is written to x or y.
  if (hue < 0 || hue > 359 || radius < 0 || radius > 256 || x == nullptr || y == nullptr) return -1;
  *x = ac::TruncSat(kv_exact::Cos(hue * kDegree) * radius);
  *y = ac::TruncSat(kv_exact::Sin(hue * kDegree) * radius);
  return 0;
}

// Estimates the background from the 5 by 5 grid of cell means as a weighted mean of the cells
// whose luma is close to that of the brightest border cell. Border cells get a wider tolerance and
// twice the weight of the inner nine, where a face is more likely to sit.
std::int32_t AcBackgroundLuma(const AcAmountContext* c) {
  const AcSceneStats& s = c->stats;
  static constexpr int kInner[9] = {6, 7, 8, 11, 12, 13, 16, 17, 18};
  static constexpr int kBorder[16] = {0, 4, 24, 20, 1, 9, 23, 15, 2, 14, 22, 10, 3, 19, 21, 5};
  int v[26];
  for (int i = 0; i < 9; ++i) v[1 + i] = s.cellMean[kInner[i]].c[0];
  for (int i = 0; i < 16; ++i) v[10 + i] = s.cellMean[kBorder[i]].c[0];
  int a = v[10];
  for (int i = 11; i <= 25; ++i) a = std::max(a, v[i]);
  // The tolerance follows the picture's luma range. With points at 220 and 20, t is 40; against a
  // brightest border cell of 200, a border cell of 150 counts (50 < 80) but an inner cell of 150
  // does not.
  const int t = (s.highPoint.c[0] - s.lowPoint.c[0]) / 5;
  int sum = 0, weight = 0;
  for (int i = 1; i <= 25; ++i) {
    if (v[i] == a) {
      sum += 3 * v[i];
      weight += 3;
      continue;
    }
    const int d = std::abs(a - v[i]);
    if (i <= 9 && d < t) {
      sum += v[i];
      weight += 1;
    } else if (i >= 10 && d < 2 * t) {
      sum += 2 * v[i];
      weight += 2;
    }
  }
  return weight == 0 ? T(c, 172) : sum / weight;
}

std::int32_t AcFaceToneCurves(AcAmountContext* c, AcFaceTone* tone, std::int32_t region2[4], std::int32_t region3[4],
                              std::int32_t tint[4]) {
  if (c == nullptr || tone == nullptr || region2 == nullptr || region3 == nullptr || tint == nullptr) return -1;
  // This return comes before the clearing below, so tone, the regions and tint keep whatever the
  // caller had in them. Without a counted face they come back zeroed instead.
  if (c->stats.valid != 1 || c->decision.faceWeight == 0) return 0;
  std::memset(tone, 0, sizeof *tone);
  for (int k = 0; k < 4; ++k) region2[k] = region3[k] = tint[k] = 0;
  const AcSceneStats& s = c->stats;
  const int counted = Counted(c);
  if (counted < 1) return 0;
  int colour[4];
  if (counted == 1) {
    for (int k = 0; k < 4; ++k) colour[k] = Get(s.faces[0], 13 + k);
  } else {
    // Mean colour weighted by area in units of 256; smaller faces weigh nothing, and if no weight
    // is left the first face stands for all.
    std::int64_t w = 0, sum[4] = {0, 0, 0, 0};
    for (int i = 0; i < counted; ++i) {
      const std::int64_t wi = s.faces[i].area >> 8;
      w += wi;
      for (int k = 0; k < 4; ++k) sum[k] += wi * Get(s.faces[i], 13 + k);
    }
    for (int k = 0; k < 4; ++k) colour[k] = w <= 0 ? Get(s.faces[0], 13 + k) : static_cast<int>(sum[k] / w);
  }
  for (int& v : colour) v = Clamp255(v);
  std::int32_t h, sat, val;
  const std::int32_t rc = AcRgbToHsvBytes(colour[1], colour[2], colour[3], &h, &sat, &val);
  if (rc != 0) return rc;
  std::int64_t f;
  // f is the percentage of the lift that the hue allows: full from 330 through 0 to 59, none from
  // 90 to 299, linear between. Hue 75 gives 50. Below saturation 25 it fades further, down to 0
  // for a grey.
  if (h < 60 || h >= 330) f = 100;
  else if (h < 90) f = (90 - h) * 100 / 30;
  else if (h < 300) f = 0;
  else f = (h - 300) * 100 / 30;
  if (sat < 25) f = f * sat / 25;

  // The two regions give the background luma, weighted by share, if they cover enough; a region
  // with a share below 5 is ignored, and with neither left the cell grid decides.
  const int s2 = s.regionShare2, s3 = s.regionShare3;
  const int y2 = Luma(s.regionColor2.c[1], s.regionColor2.c[2], s.regionColor2.c[3]);
  const int y3 = Luma(s.regionColor3.c[1], s.regionColor3.c[2], s.regionColor3.c[3]);
  int bg;
  if (s2 >= 5 && s3 >= 5) bg = (s2 * y2 + s3 * y3) / (s2 + s3);
  else if (s2 >= 5) bg = y2;
  else if (s3 >= 5) bg = y3;
  else bg = AcBackgroundLuma(c);

  // l is the face's luma, m the curve's anchor and a the background's lead over the face. o is the
  // largest lift for that luma, from 50 at black to 0 at 128 and above. d takes a part of o that
  // grows with a: two thirds at a lead of 75, all of it from 150. For l = 40 and bg = 140, o is 44
  // and d is 38.
  const std::int64_t l = colour[0];
  const std::int64_t m = ac::Clamp<std::int64_t>(l, 32, 64);
  const std::int64_t a = bg - l;
  std::int64_t o;
  if (l < 64) o = 50 - 50 * l * l / 12288;
  else if (l < 128) o = (128 - l) * 100 / 192;
  else o = 0;
  std::int64_t d;
  if (a < 0) d = 0;
  else if (a < 75) d = 2 * o * a / 225;
  else if (a < 150) d = o - o * (a - 150) * (a - 150) / 16875;
  else d = o;
  const std::int64_t t = d * f / 100;
  const std::int64_t u = m + t;
  // b is the upper reference of the curve, 9/4 of the lifted anchor u. The first listed histogram
  // valley at most 20 levels below it replaces it.
  const std::int64_t D = std::min<std::int64_t>(255, 9 * u / 4);
  std::int64_t b = D;
  for (int i = 0; i < s.coarseValleyCount[0] && i < 5; ++i) {
    const int p = s.coarseValleyPos[0][i];
    if (D - 20 <= p && p < D) {
      b = p;
      break;
    }
  }
  const std::int16_t settings[10] = {45, -35, 0, 0, 0, 100, static_cast<std::int16_t>((b * 1774) >> 10), 180, 180, 180};
  std::memcpy(tone->settings, settings, sizeof settings);
  // Three points on the diagonal change no tone, but a count above two makes
  // AcApplyFaceToneToStats treat this curve as present.
  Curve c0;
  c0.Add(0, 0);
  c0.Add(m, m);
  c0.Add(255, 255);
  c0.Store(&tone->count[0], tone->x[0], tone->y[0]);
  Curve c1;
  // A strong lift needs two more points to come back to the diagonal gradually. With m = 40, t =
  // 38 and b = 175 the curve is (0, 0), (40, 78), (50, 92), (121, 141), (255, 255). Since t is
  // above 15 here, e stays to the right of m + 10, which keeps the points in order.
  if (t > 15 && t > m / 3) {
    const std::int64_t e = m + 3 * (b - m) / 5;
    c1.Add(0, 0);
    c1.Add(m, u);
    c1.Add(m + 10, u + Knee(u, m, 255 - m, 3, 1));
    c1.Add(e, e + 10 * (255 - e) / 64);
    c1.Add(255, 255);
  } else {
    c1.Add(0, 0);
    c1.Add(m, u);
    c1.Add(255, 255);
  }
  c1.Store(&tone->count[1], tone->x[1], tone->y[1]);

  // k runs from 10 to 50 percent, so F is at most 50. With t = 38 and f = 100, region 2 gets -50,
  // -25, -50 and region 3 gets -50, -33, 12. Element 0 of both and all of tint remain 0.
  const std::int64_t k = std::min<std::int64_t>(2 * t, 40) + 10;
  const std::int64_t F = f * k / 100;
  auto amount = [](std::int64_t v) { return static_cast<std::int32_t>(ac::Clamp<std::int64_t>(v, -128, 127)); };
  if (s2 >= 2) {
    region2[1] = amount(-F);
    region2[2] = amount(-(F / 2));
    region2[3] = amount(-F);
  }
  if (s3 >= 2) {
    region3[1] = amount(-F);
    region3[2] = amount(-2 * F / 3);
    region3[3] = amount(F / 4);
  }
  return 0;
}

std::int32_t AcApplyFaceToneToStats(AcAmountContext* c, const AcFaceTone* tone) {
  if (c == nullptr || tone == nullptr) return -1;
  if (c->stats.valid != 1) return 0;
  Curve c0 = Loaded(tone->count[0], tone->x[0], tone->y[0]);
  Curve c1 = Loaded(tone->count[1], tone->x[1], tone->y[1]);
  const bool use0 = c0.n > 2, use1 = c1.n > 2;
  // Both fits come before the loop, so a failure returns with the statistics unchanged.
  if ((use0 && !c0.Fit()) || (use1 && !c1.Fit())) return -1;
  if (!use0 && !use1) return 0;
  // Covers all stored faces, not just those Counted admits.
  for (int i = 0; i < FaceTotal(c->stats); ++i) {
    AcFaceEntry& face = c->stats.faces[i];
    int old[4], now[4];
    for (int k = 0; k < 4; ++k) old[k] = now[k] = Get(face, 13 + k);
    if (use0) {
      const int yNew = c0(old[0]);
      int r = old[1], g = old[2], b = old[3];
      ShiftLuma(old[0], yNew, r, g, b);
      now[0] = yNew;
      now[1] = r;
      now[2] = g;
      now[3] = b;
    }
    if (use1) {
      for (int k = 0; k < 4; ++k) now[k] = c1(now[k]);
    }
    for (int& v : now) v = Clamp255(v);
    // e is the percentage of the computed move that is applied, starting at 135. A rising channel
    // with too little room below its ceiling lowers it: old 100, new 180 and ceiling 198 leave 98
    // of the 108 wanted, so e becomes 122 and the channel ends at 197. A channel that does not
    // rise, or is already at its ceiling, sets e to 100.
    std::int64_t e = 135;
    for (int k = 1; k <= 3; ++k) {
      const std::int64_t ceiling = static_cast<std::int64_t>(std::floor(0.9 * T(c, 850 + k - 1)));
      const std::int64_t delta = now[k] - old[k], room = ceiling - old[k];
      if (delta <= 0 || room <= 0) e = 100;
      else if (room < e * delta / 100) e = room * 100 / delta;
    }
    // Luma and the three channels share one e, so their changes keep their proportions.
    for (int k = 0; k < 4; ++k) *Field(face, 13 + k) = static_cast<std::int32_t>(old[k] + e * (now[k] - old[k]) / 100);
  }
  return 0;
}

namespace {

struct SkinCurves {
  Curve luma, channel[3];
};

// The curves of a trial push n' with luma lift k (step 7 of the skin-colour curves).
SkinCurves BuildSkin(std::int64_t push, std::int64_t lift, std::int64_t r0, std::int64_t P, const int face[3],
                     const int target[3], std::int64_t lf, std::int64_t lt) {
  SkinCurves out;
  // V and W are the spans from r0 and from r0 + 10... to 255; the caller keeps r0 within 20 to
  // 200, so W is at least 45.
  const std::int64_t V = 255 - r0, W = 245 - r0;
  auto secondKnee = [&](std::int64_t y1, std::int64_t y2) {
    const std::int64_t a = ((y2 - y1) * 256) / 10;
    const std::int64_t b = W == 0 ? 0 : ((255 - y2) * 256) / W;
    return KneeOf(a, b, 7, 5);
  };
  for (int ch = 0; ch < 3; ++ch) {
    Curve& cv = out.channel[ch];
    const std::int64_t fc = face[ch], tc = target[ch];
    // The target's offset from its own luma less the face's offset from its own, scaled by P. With
    // tc = 200, lt = 160, fc = 110, lf = 90 and P = 128 it is 20 * 128 / 255 = 10. At P = 0 the
    // channels all get the plain push.
    const std::int64_t ad = P * (tc - fc + lf - lt) / 255;
    const std::int64_t ae = r0 + push + ad;
    if (fc < 128 && fc < tc && push + ad > 15) {
      const std::int64_t y2 = ae + Knee(ae, r0, V, 7, 5);
      const std::int64_t y3 = y2 + secondKnee(ae, y2);
      cv.Add(0, 0);
      cv.Add(r0, ae);
      cv.Add(r0 + 10, y2);
      cv.Add(r0 + 20, y3);
      cv.Add(255, 255);
    } else if (fc > 128 && fc > tc) {
      // (xa, V) is the point (r0, ae) mirrored across the falling diagonal: (150, 160) gives (95,
      // 105). At xa == r0 the two are the same point, and one is stored because a spline cannot
      // take two points at one x.
      const std::int64_t xa = V - push - ad;
      if (xa == r0) {
        cv.Add(0, 0);
        cv.Add(r0, (V + ae) / 2);
        cv.Add(255, 255);
      } else {
        cv.Add(0, 0);
        cv.Add(xa, V);
        cv.Add(r0, ae);
        cv.Add(255, 255);
      }
    } else {
      cv.Add(0, 0);
      cv.Add(r0, ae);
      cv.Add(255, 255);
    }
  }
  const std::int64_t y1 = r0 + lift;
  if (lift < 4) {
    out.luma.Add(0, 0);
    out.luma.Add(r0, y1);
    out.luma.Add(255, 255);
  } else {
    const std::int64_t y2 = y1 + Knee(y1, r0, V, 7, 5);
    out.luma.Add(0, 0);
    out.luma.Add(r0, y1);
    out.luma.Add(r0 + 10, y2);
    out.luma.Add(r0 + 20, y2 + secondKnee(y1, y2));
    out.luma.Add(255, 255);
  }
  return out;
}

}  // namespace

std::int32_t AcSkinColorCurves(AcAmountContext* c, AcCurves4* skin) {
  if (c == nullptr || skin == nullptr) return -1;
  // Clearing first means that each later early return or failure hands back empty curves.
  std::memset(skin, 0, sizeof *skin);
  if (c->stats.valid != 1 || c->decision.faceWeight == 0) return 0;
  const AcSceneStats& s = c->stats;
  const int counted = Counted(c);
  if (counted < 1) return 0;
  auto hsv = [](int r, int g, int b, std::int32_t* h, std::int32_t* sat) {
    std::int32_t v;
    return AcRgbToHsvBytes(Clamp255(r), Clamp255(g), Clamp255(b), h, sat, &v);
  };
  std::int32_t rc = 0;
  int skinColour[3], face[3];
  std::int64_t lf, area;
  if (counted < 2) {
    for (int k = 0; k < 3; ++k) skinColour[k] = face[k] = Clamp255(Get(s.faces[0], 14 + k));
    lf = Get(s.faces[0], 13);
    area = s.faces[0].area;
  } else {
    std::int32_t h, sat, px, py;
    if ((rc = hsv(T(c, 850), T(c, 851), T(c, 852), &h, &sat)) != 0) return rc;
    Plane(h, sat, &px, &py);
    std::int32_t fx[10], fy[10];
    // main is the face nearest to the first skin reference in the hue and saturation plane; on a
    // tie the earlier one stays. Faces within 40 of it join the group. Their area-weighted mean
    // picks the references further down, while the brightest member supplies the colour and luma
    // that the push is worked out from.
    int main = 0, best = -1;
    for (int i = 0; i < counted; ++i) {
      if ((rc = hsv(Get(s.faces[i], 14), Get(s.faces[i], 15), Get(s.faces[i], 16), &h, &sat)) != 0) return rc;
      Plane(h, sat, &fx[i], &fy[i]);
      const int d = Distance(fx[i], fy[i], px, py);
      if (best < 0 || d < best) {
        best = d;
        main = i;
      }
    }
    bool included[10] = {};
    std::int64_t total = 0;
    for (int i = 0; i < counted; ++i) {
      included[i] = i == main || Distance(fx[i], fy[i], fx[main], fy[main]) <= 40;
      if (included[i]) total += s.faces[i].area;
    }
    if (total < 1) return 0;
    int brightest = main;
    for (int k = 0; k < 3; ++k) {
      std::int64_t sum = 0;
      for (int i = 0; i < counted; ++i) {
        if (included[i]) sum += static_cast<std::int64_t>(Get(s.faces[i], 14 + k)) * s.faces[i].area / total;
      }
      skinColour[k] = Clamp255(sum);
    }
    for (int i = 0; i < counted; ++i) {
      if (included[i] && Get(s.faces[i], 13) > Get(s.faces[brightest], 13)) brightest = i;
    }
    for (int k = 0; k < 3; ++k) face[k] = Clamp255(Get(s.faces[brightest], 14 + k));
    lf = Get(s.faces[brightest], 13);
    area = total;
  }
  // 2. The nearest two skin references.
  std::int32_t hs, ss;
  if ((rc = hsv(skinColour[0], skinColour[1], skinColour[2], &hs, &ss)) != 0) return rc;
  if (hs < 0) return 0;
  std::int32_t sx, sy;
  Plane(hs, ss, &sx, &sy);
  int dist[6], order[6];
  for (int k = 0; k < 6; ++k) {
    std::int32_t rx, ry;
    Plane(Tw(c, 872 + 6 * k), Tw(c, 874 + 6 * k), &rx, &ry);
    dist[k] = Distance(sx, sy, rx, ry);
    order[k] = k;
  }
  // On equal distance the higher index comes first. The nearest reference becomes the target
  // colour; the second takes part just in the membership blend.
  std::stable_sort(order, order + 6, [&](int a, int b) { return dist[a] != dist[b] ? dist[a] < dist[b] : a > b; });
  const int nearest = order[0], second = order[1];
  const int target[3] = {T(c, 850 + 3 * nearest), T(c, 851 + 3 * nearest), T(c, 852 + 3 * nearest)};
  const std::int64_t lt = Luma(target[0], target[1], target[2]);
  // 3. Brightening strength.
  const std::int64_t level = c->amount.level;
  // F stays 0 unless the target is brighter than the face.
  std::int64_t F = 0;
  if (lt > lf) {
    const std::int64_t L = T(c, 244) * level / 5;
    const std::int64_t lo = Tl(c, 228), hi = Tl(c, 232);
    if (c->amount.modeFlag != 0) F = L;
    else if (area < lo) F = 0;
    else if (area >= hi) F = L;
    else {
      const std::int64_t den = Sqrt(hi) - Sqrt(lo);
      // Interpolates on the root of the area, that is on the face's linear size. With limits of
      // 100 and 10000, an area of 3025 gives (55 - 10) / 90, half of L.
      F = den == 0 ? L : (Sqrt(area) - Sqrt(lo)) * L / den;
    }
  }
  // 4. Membership of the two references.
  std::int32_t fh, fs, th, ts;
  if ((rc = hsv(face[0], face[1], face[2], &fh, &fs)) != 0) return rc;
  if ((rc = hsv(target[0], target[1], target[2], &th, &ts)) != 0) return rc;
  if (fh < 0 || th < 0) return 0;
  std::int32_t fx, fy, tx, ty;
  Plane(fh, fs, &fx, &fy);
  Plane(th, ts, &tx, &ty);
  const int M = std::min(Distance(tx, ty, fx, fy), 255);
  // A trapezoid over the distance M between face and target: 0 below a, rising to H at r, level up
  // to f2, back to 0 at e. Both references are asked with the same M but use their own corners.
  auto membership = [&](int k) -> std::int64_t {
    const std::int64_t a = T(c, 914 + 4 * k), r = T(c, 915 + 4 * k), f2 = T(c, 916 + 4 * k), e = T(c, 917 + 4 * k);
    const std::int64_t H = T(c, 942 + k), x = M;
    if (x < a || x >= e) return 0;
    if (x < r) return r == a ? H : (x - a) * H / (r - a);
    if (x < f2) return H;
    return e == f2 ? H : H - H * (x - f2) / (e - f2);
  };
  const std::int64_t Dsum = static_cast<std::int64_t>(dist[nearest]) + dist[second];
  std::int64_t cc = 0;
  if (Dsum > 0) {
    // The nearer reference weighs more: distances of 10 and 30 give weights of 3/4 and 1/4.
    for (int k : {nearest, second}) cc += (((Dsum - dist[k]) * membership(k)) * 256 / Dsum) >> 8;
  }
  cc = ac::Clamp<std::int64_t>(cc, 0, 255);
  // 5. Colour strength.
  std::int64_t O = 0;
  // The same taper by face size as for F, with limits of its own; modeFlag does not bypass this
  // one.
  const std::int64_t lo2 = Tl(c, 236), hi2 = Tl(c, 240);
  if (area >= lo2) {
    O = cc * level / 5;
    if (area < hi2) {
      const std::int64_t den = Sqrt(hi2) - Sqrt(lo2);
      O = den == 0 ? O : O * (Sqrt(area) - Sqrt(lo2)) / den;
    }
  }
  // 6. The push and the colour share.
  const std::int64_t n = F * (lt - lf) / 255;
  std::int64_t P = 0;
  if (n < 145) {
    if (n != 0 || lt == lf) {
      // The colour share shrinks as the push grows, slowly at first: n = 72 still keeps about 81
      // percent of O, and n = 144 keeps none.
      P = ac::TruncSat(kv_exact::Pow((144.0 - n) / 144.0, 0.3) * O);
    } else {
      // No push although the lumas differ, as with a small face or a darker target. A gap of 20
      // keeps 60/80 of O; from 31 on, a share remains just for a face whose channels are all
      // within their tuning limits.
      const std::int64_t g = std::abs(lt - lf);
      if (g < 31) P = (80 - g) * O / 80;
      else if (face[0] <= T(c, 247) && face[1] <= T(c, 248) && face[2] <= T(c, 249)) P = O * T(c, 245) / 255;
    }
  }
  if (lf < 25 || face[0] > 235) P = 0;
  if (c->decision.class2Weight != 0) P = P * 204 / 255;
  const std::int64_t r0 = ac::Clamp<std::int64_t>(lf, 20, 200);
  // 8. Search for the push that lands nearest the target's chroma.
  std::int64_t bestPush = n;
  if (n >= 1) {
    std::int64_t bestDistance = -1;
    // Each trial splits the same total n between channel push and luma lift: n = 5 tries 5 + 0, 3
    // + 2 and 1 + 4.
    for (std::int64_t j = 0; n - 2 * j > 0; ++j) {
      const std::int64_t trial = n - 2 * j;
      SkinCurves sc = BuildSkin(trial, 2 * j, r0, P, face, target, lf, lt);
      if (!sc.luma.Fit() || !sc.channel[0].Fit() || !sc.channel[1].Fit() || !sc.channel[2].Fit()) return -1;
      int r = face[0], g = face[1], b = face[2];
      // Luma moves first and the channel curves act on the shifted colour; the distance found
      // holds for that order.
      ShiftLuma(static_cast<int>(lf), sc.luma(static_cast<std::int32_t>(lf)), r, g, b);
      r = sc.channel[0](r);
      g = sc.channel[1](g);
      b = sc.channel[2](b);
      if (lf > 30) {
        std::int32_t h1, s1;
        if ((rc = hsv(r, g, b, &h1, &s1)) != 0) return rc;
        const double dh = (h1 < 0 ? 0 : h1) - th;
        // Squared distance in the plane by the law of cosines: saturations of 100 and 100 at 60
        // degrees give 10000. The comparison is strict, so a tie keeps the larger push.
        const std::int64_t dd = static_cast<std::int64_t>(s1) * s1 + static_cast<std::int64_t>(ts) * ts -
                                ac::TruncSat(kv_exact::Cos(dh * kDegree) * 2 * s1 * ts);
        if (bestDistance < 0 || dd < bestDistance) {
          bestDistance = dd;
          bestPush = trial;
        }
      }
    }
  }
  // 9. The final curves.
  std::int64_t push;
  // Fades from the full push at luma 30 to the search result at 130. With n = 40, bestPush = 20
  // and lf = 80 the push is 30, and the other 10 go to the luma curve.
  if (lf <= 29) push = n;
  else if (lf > 129) push = bestPush;
  else push = n - (lf - 30) * (n - bestPush) / 100;
  SkinCurves fin = BuildSkin(push, n - push, r0, P, face, target, lf, lt);
  // The fits serve as a check here, since Store writes the points alone. Slot 0 takes the luma
  // curve and slots 1 to 3 take R, G and B.
  if (!fin.luma.Fit() || !fin.channel[0].Fit() || !fin.channel[1].Fit() || !fin.channel[2].Fit()) return -1;
  fin.luma.Store(&skin->count[0], skin->x[0], skin->y[0]);
  for (int k = 0; k < 3; ++k) fin.channel[k].Store(&skin->count[k + 1], skin->x[k + 1], skin->y[k + 1]);
  return 0;
}

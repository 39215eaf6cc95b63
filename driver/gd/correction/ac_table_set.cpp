// Builders of the colour-adjustment table set.
#include "driver/gd/correction/ac_table_set.h"

#include <new>

#include "driver/gd/correction/ac_curves.h"
#include "driver/gd/correction/ac_int.h"

namespace {

using ac::Clamp;

// A spline through n points; Eval gives its value at x.
struct Spline {
  // Room for 16 points. Add does not check the limit, and the largest caller here,
  // AcApplyPointCurves, adds at most 12.
  std::int32_t x[16], y[16];
  // Written by Fit and read by At, so Fit must have run, and returned 0, before At is used.
  double s[16];
  int n = 0;
  std::int32_t Fit() { return SplineFit(x, y, s, n); }
  std::int32_t At(std::int32_t a) const { return SplineEval(x, y, s, n, a); }
  void Add(std::int32_t px, std::int32_t py) {
    x[n] = px;
    y[n] = py;
    ++n;
  }
};

// Sorts the points by x; a later point with the x of the current minimum becomes (256, 256);
// returns the number of leading points with x <= 255.
int PreparePoints(std::int32_t* x, std::int32_t* y, int n) {
  for (int i = 0; i < n; ++i) {
    int min = i;
    for (int j = i + 1; j < n; ++j) {
      // Duplicates are pushed to 256 so that the ongoing sort carries them past the valid points
      // and the count below drops them. For x = 10, 10, 5 the first pass gives 5, 256, 10 and the
      // second 5, 10, 256, so 2 is returned. The kept x values are therefore strictly increasing.
      if (x[j] == x[min]) {
        x[j] = 256;
        y[j] = 256;
      } else if (x[j] < x[min]) {
        min = j;
      }
    }
    std::swap(x[i], x[min]);
    std::swap(y[i], y[min]);
  }
  int m = 0;
  while (m < n && x[m] <= 255) ++m;
  return m;
}

// The neutral 10-bit curve: 255 maps to 1020, which is also the upper clamp of the curve builders.
AcCurveTable Identity() {
  AcCurveTable t(512, 0);
  for (int v = 0; v < 256; ++v) t[v] = static_cast<std::int16_t>(4 * v);
  return t;
}

std::int16_t Skin(const AcSceneParams* s, int field) { return s->faceTone.settings[field]; }

}  // namespace

// Turns the two face-tone point lists into byte tables, then fills the radius table and copies the
// scalar skin settings. On a spline failure the whole set is released, whereas the other builders
// here only return the code.
std::int32_t AcBuildSkinTables(const AcWorkConfig*, const AcSceneParams* scene, AcTableSet* set) {
  set->skinLumaTable.assign(256, 0);
  set->skinChannelTable.assign(256, 0);
  set->skinRadius.assign(256, 0);
  std::vector<std::uint8_t>* tables[2] = {&set->skinLumaTable, &set->skinChannelTable};
  for (int t = 0; t < 2; ++t) {
    const int c = scene->faceTone.count[t];
    std::int32_t x[10], y[10];
    int m;
    // A count outside 2..10 is replaced by the straight line from (0, 0) to (255, 255), so the
    // table becomes the identity and the 10-entry arrays are not overrun.
    if (c < 2 || c > 10) {
      x[0] = 0, y[0] = 0, x[1] = 255, y[1] = 255;
      m = 2;
    } else {
      for (int i = 0; i < c; ++i) {
        x[i] = scene->faceTone.x[t][i];
        y[i] = scene->faceTone.y[t][i];
      }
      m = PreparePoints(x, y, c);
    }
    std::vector<std::uint8_t>& table = *tables[t];
    if (m == 2) {
      // Two points need no spline. PreparePoints left their x values distinct and sorted, so r is
      // above zero.
      const std::int32_t q = y[1] - y[0], r = x[1] - x[0];
      for (int j = 0; j < 256; ++j)
        table[j] = static_cast<std::uint8_t>(Clamp(ac::Div32(j * q, r) + y[0] - ac::Div32(x[0] * q, r), 0, 255));
    } else {
      Spline sp;
      for (int i = 0; i < m; ++i) sp.Add(x[i], y[i]);
      const std::int32_t rc = sp.Fit();
      if (rc != 0) {
        AcReleaseTableSet(set);
        return rc;
      }
      for (int j = 0; j < 256; ++j) table[j] = static_cast<std::uint8_t>(Clamp(sp.At(j), 0, 255));
    }
  }
  for (int j = 0; j < 255; ++j) {
    const std::int32_t a = ((1774 * j) >> 10) + Skin(scene, ac_skin::kOffsetW);
    const std::int32_t b = a < 0 ? Skin(scene, ac_skin::kAxisWBelow) : Skin(scene, ac_skin::kAxisWAbove);
    std::int32_t c = 0;
    // An axis of zero or less leaves c at 0 and so a radius of 0; it also keeps b * b from being a
    // zero divisor.
    if (b > 0) {
      // Ellipse equation in fixed point, with 1048576 (1024 squared) standing for 1: the root of 1
      // - (a / b)^2 is scaled by 1024. For b = 100 and a = 50 the quotient is 104, v is 788576 and
      // its root about 888. The 64-bit product avoids overflow for large a, and v is negative once
      // a lies outside the axis.
      const std::int64_t v = 1048576 - static_cast<std::int64_t>(1048576 / (b * b)) * a * a;
      c = v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(v);
    }
    set->skinRadius[j] = static_cast<std::int16_t>(c > 0 ? AcIntSqrt(c) : 0);
  }
  set->skinOffsetW = Skin(scene, ac_skin::kOffsetW);
  set->skinCentreU = Skin(scene, ac_skin::kCentreU);
  set->skinAxisUNeg = Skin(scene, ac_skin::kAxisUNeg);
  set->skinAxisUPos = Skin(scene, ac_skin::kAxisUPos);
  set->skinAxisV = Skin(scene, ac_skin::kAxisV);
  set->skinIndexScale = 590;
  return 0;
}

// Sizes the buffers from filterFlags and the window, row and margin fields, so AcSetNoiseClasses
// and the sharpening amount must come first. It also resets all curves to the identity, so it has
// to run before the curve builders. On -1 the buffers allocated so far stay in the set.
std::int32_t AcAllocFilterBuffers(const AcWorkConfig* config, const AcCorrectionSettings* settings,
                                  const AcSceneParams* scene, AcTableSet* set) {
  try {
    for (AcCurveTable* t : {&set->lumaCurve, &set->curveR, &set->curveG, &set->curveB}) *t = Identity();
    // Neutral defaults: SelectiveTables returns without writing when its three values are zero.
    for (AcCurveTable* group : {set->greenTables, set->blueTables, set->redHighTables, set->redMidTables})
      for (int k = 0; k < 4; ++k) group[k] = Identity();
    const std::size_t w = static_cast<std::size_t>(config->fullWidth < 0 ? 0 : config->fullWidth);
    if (set->filterFlags & 1) {
      const std::size_t m = static_cast<std::size_t>(set->gradientMargin);
      // A margin on both sides of the row plus one spare byte; chroma rows use half the width,
      // rounded up for odd widths.
      set->gradientLuma.Alloc(static_cast<std::size_t>(set->gradientLumaRows), w + 2 * m + 1);
      set->gradientLumaOut.assign(w + 1, 0);
      set->gradientChroma1.Alloc(static_cast<std::size_t>(set->gradientChromaRows), (w + 1) / 2 + 2 * m + 1);
      set->gradientChroma2.Alloc(static_cast<std::size_t>(set->gradientChromaRows), (w + 1) / 2 + 2 * m + 1);
      set->gradientChroma1Out.assign((w + 1) / 2 + 1, 0);
      set->gradientChroma2Out.assign((w + 1) / 2 + 1, 0);
    }
    if (set->filterFlags & 2) {
      const std::size_t rw = static_cast<std::size_t>(set->regionWindow);
      // Window 9 gives w + 8, four samples a side; level 5 with window 21 gives w + 40, twenty a
      // side.
      const std::size_t lumaBytes = set->regionLevel == 5 ? w + 2 * rw - 2 : w + rw - 1;
      // The luma rows hold lc margin samples on each side (level 5's margin is 20).
      set->regionLuma.Alloc(rw, lumaBytes + 1);
      set->regionLumaOut.assign(w + 1, 0);
      set->regionInside.assign(w + 1, 0);
      const std::size_t cr = static_cast<std::size_t>(set->regionChromaRows);
      const std::size_t chromaBytes = (w + 1) / 2 + cr - 1 + 1;
      set->regionChroma1.Alloc(cr, chromaBytes);
      set->regionChroma2.Alloc(cr, chromaBytes);
      set->regionChroma1Out.assign((w + 1) / 2 + 1, 0);
      set->regionChroma2Out.assign((w + 1) / 2 + 1, 0);
    }
    if ((set->filterFlags & 3) == 3) {
      // Only needed when both passes run: half the region window and its centre row, so 11 rows
      // for window 21.
      const std::size_t rows = static_cast<std::size_t>((set->regionWindow - 1) / 2 + 1);
      set->sharedRows.Alloc(rows, w * 3 + 16);
      set->regionRowList.assign(static_cast<std::size_t>(set->regionWindow), nullptr);
    }
    // The sign selects the element type: byte rows for a positive amount, three int32 values a
    // sample for a negative one, and no buffer for zero.
    if (set->sharpenAmount > 0) set->sharpenRows.Alloc(5, w + 4);
    else if (set->sharpenAmount < 0) set->sharpenRows.Alloc(5, (w + 4) * 3 * sizeof(std::int32_t));
    if (settings->flags & 2) {
      std::int32_t count = scene->memoryCount + scene->memoryZero[0] + scene->memoryZero[1];
      // 25 is the size of the ranges array and the sum of the group limits 8, 9 and 8 in
      // AcBuildColourRanges.
      count = Clamp(count, 0, 25);
      for (std::int32_t i = 0; i < count; ++i) {
        set->ranges[i].hue.assign(360, 0);
        set->ranges[i].sat.assign(257, 0);
        set->ranges[i].val.assign(256, 0);
      }
      set->rangeCount = count;
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return -1;
  }
}

// Smooths an 8-bit curve into a 10-bit one by a spline through a few of its own points. The table
// is written only after the fit succeeds, so a failure leaves it as it was.
std::int32_t AcRefitCurve(const std::uint8_t s[256], AcCurveTable* table) {
  const std::int32_t a = s[0], b = s[255];
  std::int32_t j = 0, i = 0;
  // Counts the entries equal to each end value. On a monotone curve these are the flat runs at the
  // ends, so the spline starts and stops where the curve begins and ceases to move.
  for (int k = 1; k <= 254; ++k) {
    j += s[k] == a;
    i += s[k] == b;
  }
  // The caps keep d at most 127 and g at least 129, on either side of the fixed knot at 128. Even
  // a constant curve gives the increasing knots 127, 128, 129. The tests on 64 and 192 below keep
  // the order for the same reason.
  const std::int32_t d = j < 127 ? j : 127, e = i < 126 ? i : 126, g = 255 - e;
  Spline sp;
  sp.Add(d, 4 * a);
  if (d < 64) sp.Add(64, 4 * s[64]);
  sp.Add(128, 4 * s[128]);
  if (g > 192) sp.Add(192, 4 * s[192]);
  sp.Add(g, 4 * b);
  const std::int32_t rc = sp.Fit();
  if (rc != 0) return rc;
  table->assign(512, 0);
  for (int v = 0; v < 256; ++v) (*table)[v] = static_cast<std::int16_t>(Clamp(sp.At(v), 0, 1020));
  return 0;
}

// For each channel: a level stretch between black and white, then contrast, brightness, balance
// and gamma folded into three mid points, one spline through those points, a refit to 10 bits and
// a final lift. On failure, channels already finished keep their new curves.
std::int32_t AcBuildToneCurves(const AcSceneParams* scene, AcTableSet* set) {
  AcCurveTable* out[3] = {&set->curveR, &set->curveG, &set->curveB};
  const std::int32_t blacks[3] = {scene->zero1[0], scene->zero1[1], scene->zero1[2]};
  for (int c = 0; c < 3; ++c) {
    const std::int32_t black = Clamp(scene->shadow + blacks[c], -128, 127);
    const std::int32_t white = Clamp(scene->highlight + scene->highlightCast[c], -128, 127);
    const std::int64_t span = 255 - white - black;   // at least 1
    // 16711680 is 255 * 65536, so e runs in 16.16 fixed point and level[v] is about (v - black) *
    // 255 / span. The clamps above bound span to 1..511, so it is never a zero divisor.
    const std::int64_t d = 16711680 / span;
    std::int64_t e = -static_cast<std::int64_t>(black) * 16711680 / span;
    std::uint8_t level[256];
    for (int v = 0; v < 256; ++v) {
      const std::int64_t q = e / 65536;
      level[v] = static_cast<std::uint8_t>(q < 0 ? 0 : q > 255 ? 255 : q);
      e += d;
    }
    // Truncation in d can leave the top entry one short. With black 10 and white 0, d is 68210 and
    // e reaches 16711441 at 255, which gives 254.
    if (white == 0) level[255] = 255;
    // The composed curve's values at inputs 64, 128 and 192. Each adjustment passes them through
    // its own spline, so the order of the steps matters. Contrast comes first and can evaluate at
    // the fixed inputs.
    std::int32_t g = 64, h = 128, l = 192;
    auto through = [&](Spline& sp, bool mapGhl) -> std::int32_t {
      const std::int32_t rc = sp.Fit();
      if (rc != 0) return rc;
      if (mapGhl) {
        g = sp.At(g), h = sp.At(h), l = sp.At(l);
      } else {
        g = sp.At(64), h = sp.At(128), l = sp.At(192);
      }
      return 0;
    };
    std::int32_t rc = 0;
    if (scene->contrast != 0) {
      const std::int32_t k = scene->contrast;
      Spline sp;
      sp.Add(0, 0), sp.Add(64, 64 - k), sp.Add(192, 192 + k), sp.Add(255, 255);
      if ((rc = through(sp, false)) != 0) return rc;
    }
    if (scene->brightness != 0) {
      const std::int32_t k = scene->brightness;
      Spline sp;
      sp.Add(0, 0);
      // Brightening lifts the point at 64 and darkening lowers the one at 192, so the stronger
      // change falls in the shadows or the highlights respectively.
      if (k > 0) sp.Add(64, 64 + k);
      else sp.Add(192, 192 + k);
      sp.Add(255, 255);
      if ((rc = through(sp, true)) != 0) return rc;
    }
    const std::int32_t mid = scene->balance[c + 1];
    if (mid != 0) {
      Spline sp;
      sp.Add(0, 0), sp.Add(192, 192 + mid), sp.Add(255, 255);
      if ((rc = through(sp, true)) != 0) return rc;
    }
    if (scene->gamma != 0) {
      // The argument is in 2048ths: a setting of 50 gives 3072. The table is scratch space,
      // rebuilt for each channel; the indexes are clamped because the splines may leave 0..255.
      AcPowerTable(((scene->gamma + 100) << 11) / 100, set->powerTable);
      g = set->powerTable[Clamp(g, 0, 255)];
      h = set->powerTable[Clamp(h, 0, 255)];
      l = set->powerTable[Clamp(l, 0, 255)];
    }
    Spline sp;
    sp.Add(0, 0), sp.Add(64, g), sp.Add(128, h), sp.Add(192, l), sp.Add(255, 255);
    if ((rc = sp.Fit()) != 0) return rc;
    for (int v = 0; v < 256; ++v) level[v] = static_cast<std::uint8_t>(Clamp(sp.At(level[v]), 0, 255));
    if ((rc = AcRefitCurve(level, out[c])) != 0) return rc;
    const std::int32_t lift = scene->balance2[c + 1];
    // The lift is in 8-bit steps, hence the factor 4 on the 10-bit curve.
    if (lift != 0)
      for (int v = 0; v < 256; ++v) (*out[c])[v] = static_cast<std::int16_t>(Clamp((*out[c])[v] + 4 * lift, 0, 1020));
  }
  return 0;
}

namespace {

// Builds the R, G and B tables (entries 1 to 3) of one tone group, each being the group's spline
// applied after the channel curve. The curves are read as they stand at the call, so later changes
// to them do not reach these tables. The flag is set only when all three succeed.
std::int32_t SelectiveTables(const std::int32_t values[3], std::int32_t x, std::int32_t base, AcCurveTable* tables,
                             const AcTableSet& set, std::int16_t flag, std::int16_t* flags) {
  if (values[0] == 0 && values[1] == 0 && values[2] == 0) return 0;
  const AcCurveTable* curves[3] = {&set.curveR, &set.curveG, &set.curveB};
  for (int c = 0; c < 3; ++c) {
    Spline sp;
    // Callers pass base = 4 * x, so a value of 0 puts the middle point on the identity line.
    sp.Add(0, 0), sp.Add(x, 4 * values[c] + base), sp.Add(255, 1020);
    const std::int32_t rc = sp.Fit();
    if (rc != 0) return rc;
    AcCurveTable& t = tables[c + 1];
    t.assign(512, 0);
    // Rounds the 10-bit curve value to the 8-bit spline input: 1020 gives 255.
    for (int v = 0; v < 256; ++v) t[v] = static_cast<std::int16_t>(Clamp(sp.At(((*curves[c])[v] + 2) >> 2), 0, 1020));
  }
  *flags = static_cast<std::int16_t>(*flags | flag);
  return 0;
}

}  // namespace

std::int32_t AcBuildGreenTables(const AcSceneParams* s, AcTableSet* set) {
  return SelectiveTables(s->region2 + 1, 64, 256, set->greenTables, *set, 2, &set->toneFlags);
}
std::int32_t AcBuildRedHighTables(const AcSceneParams* s, AcTableSet* set) {
  return SelectiveTables(s->region4 + 1, 192, 768, set->redHighTables, *set, 1, &set->toneFlags);
}
std::int32_t AcBuildBlueTables(const AcSceneParams* s, AcTableSet* set) {
  return SelectiveTables(s->region3 + 1, 192, 768, set->blueTables, *set, 4, &set->toneFlags);
}
std::int32_t AcBuildRedMidTables(const AcSceneParams* s, AcTableSet* set) {
  return SelectiveTables(s->tint + 1, 128, 512, set->redMidTables, *set, 8, &set->toneFlags);
}

// Applies the user points on top of the existing luma, R, G and B curves, so it must follow
// whatever builds those curves. A list with no points leaves its curve alone.
std::int32_t AcApplyPointCurves(const AcSceneParams* scene, AcTableSet* set) {
  AcCurveTable* curves[4] = {&set->lumaCurve, &set->curveR, &set->curveG, &set->curveB};
  for (int i = 0; i < 4; ++i) {
    // At most 10 points are taken; the arrays hold 12 because an end point may be added on each
    // side.
    const int n = scene->skin.count[i] > 10 ? 10 : scene->skin.count[i];
    if (n == 0) continue;
    std::int32_t x[12], y[12];
    for (int k = 0; k < n; ++k) {
      x[k] = scene->skin.x[i][k];
      y[k] = scene->skin.y[i][k];
    }
    int m = PreparePoints(x, y, n);
    std::int32_t px[12], py[12];
    int count = 0;
    if (m == 0 || x[0] != 0) px[count] = 0, py[count++] = 0;
    for (int k = 0; k < m; ++k) px[count] = x[k], py[count++] = 4 * y[k];
    if (px[count - 1] != 255) px[count] = 255, py[count++] = 1020;
    AcCurveTable& t = *curves[i];
    if (count == 2) {
      // With only the two end points, the line's distance from the identity is added to the curve
      // rather than composed with it. End values 0 and 250 move entry 255 by 1000 - 1020 = -20.
      for (int v = 0; v < 256; ++v)
        t[v] = static_cast<std::int16_t>(Clamp(t[v] + py[0] + (v * (py[1] - py[0])) / 255 - 4 * v, 0, 1020));
    } else {
      Spline sp;
      for (int k = 0; k < count; ++k) sp.Add(px[k], py[k]);
      const std::int32_t rc = sp.Fit();
      if (rc != 0) return rc;
      for (int v = 0; v < 256; ++v) t[v] = static_cast<std::int16_t>(Clamp(sp.At(t[v] >> 2), 0, 1020));
    }
  }
  return 0;
}

// Packs the records that have a shift into consecutive slots and fills their membership tables. It
// stops at rangeCount, which AcAllocFilterBuffers sets, so without that step nothing is built.
std::int32_t AcBuildColourRanges(const AcSceneParams* scene, AcTableSet* set) {
  static constexpr int kGroupStart[3] = {0, 8, 17};
  const std::int32_t counts[3] = {scene->memoryCount, scene->memoryZero[0], scene->memoryZero[1]};
  std::int32_t active = 0;
  for (int g = 0; g < 3; ++g) {
    const std::int32_t members = Clamp(counts[g], 0, g == 1 ? 9 : 8);
    for (std::int32_t k = 0; k < members && active < set->rangeCount; ++k) {
      const std::int32_t* r = scene->memory[kGroupStart[g] + k].v;
      if (r[0] == 0 && r[1] == 0 && r[2] == 0) continue;
      AcColourRange& out = set->ranges[active++];
      out.hue.assign(360, 0);
      out.sat.assign(257, 0);
      out.val.assign(256, 0);
      // Percent to table units, with negative values scaled by 256: 100 gives 255 and -100 gives
      // -256.
      auto shift = [](std::int32_t v) { return static_cast<std::int16_t>(v >= 0 ? v * 255 / 100 : v * 256 / 100); };
      out.hueShift = static_cast<std::int16_t>(r[0]);
      out.satShift = shift(r[1]);
      out.valShift = shift(r[2]);
      // Hue points in degrees: a ramp up from ha to hb, full membership to hc, a ramp down to hd.
      // Wrapping may make a later point smaller than an earlier one, which the branches below test
      // for.
      std::int32_t ha = r[3] - r[9], hb = r[3], hc = r[4], hd = r[4] + r[10];
      if (ha < 0) ha += 360;
      if (hb < 0) hb += 360;
      if (hc > 360) hc -= 360;
      if (hd > 360) hd -= 360;
      const std::int32_t sa = (r[5] - r[11]) * 255 / 100, sb = r[5] * 255 / 100, sc = r[6] * 255 / 100,
                         sd = (r[6] + r[12]) * 255 / 100;
      const std::int32_t va = (r[7] - r[13]) * 255 / 100, vb = r[7] * 255 / 100, vc = r[8] * 255 / 100,
                         vd = (r[8] + r[14]) * 255 / 100;
      const std::int32_t pts[12] = {ha, hb, hc, hd, sa, sb, sc, sd, va, vb, vc, vd};
      for (int i = 0; i < 12; ++i) out.points[i] = static_cast<std::int16_t>(pts[i]);
      for (std::int32_t m = 0; m < 360; ++m) {
        std::int32_t h = 0;
        if (ha <= hb) {
          if (ha <= m && m < hb) h = ((m - ha) * 256) / (hb - ha);
        } else {
          // The ramp crosses 0 degrees. With ha = 350 and hb = 10, hue 0 gives 10 * 256 / 20 =
          // 128, half membership.
          if (m < hb) h = ((m - ha + 360) * 256) / (hb - ha + 360);
          else if (m >= ha) h = ((m - ha) * 256) / (hb - ha + 360);
        }
        std::int32_t t = 0;
        if (hc <= hd) {
          if (hc < m && m <= hd) t = ((hd - m) * 256) / (hd - hc);
        } else {
          if (m <= hd) t = ((hd - m) * 256) / (hd - hc + 360);
          else if (m > hc) t = ((hd - m + 360) * 256) / (hd - hc + 360);
        }
        // Where the two ramps overlap the larger one counts; the plateau then overrides both with
        // 256.
        if (t > h) h = t;
        if (hb <= hc ? (hb <= m && m <= hc) : (m <= hc || m >= hb)) h = 256;
        out.hue[m] = static_cast<std::int16_t>(h);
      }
      // Trapezoid for saturation and value, peaking at 128 where hue peaks at 256. With a = 0 and
      // b = 100, m = 50 gives 128 >> 1 = 64; the falling side likewise reaches 64 halfway and 0 at
      // d.
      auto member = [](std::int32_t m, std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d) {
        if (m < a || m > d) return 0;
        if (m < b) return b == a ? 0 : (((m - a) * 256) / (b - a)) >> 1;
        if (m <= c) return 128;
        return d == c ? 0 : ((((c - m) * 256) / (d - c)) + 256) >> 1;
      };
      for (std::int32_t m = 0; m <= 256; ++m) out.sat[m] = static_cast<std::int16_t>(member(m, sa, sb, sc, sd));
      for (std::int32_t m = 0; m <= 255; ++m) out.val[m] = static_cast<std::int16_t>(member(m, va, vb, vc, vd));
    }
  }
  return 0;
}

void AcReleaseBuildBuffers(AcTableSet* set) {
  set->lut.clear();
  set->lut.shrink_to_fit();
  for (auto& l : set->lutNodes) l.clear();
  // The pointers are dropped together with the node lists' contents, so that none refers to a
  // cleared list.
  for (auto& p : set->lutGrid) p = nullptr;
}

// Assigning a fresh set also resets the scalars, flags and filter function pointers, so the noise
// classes have to be set again before the set is reused.
void AcReleaseTableSet(AcTableSet* set) {
  *set = AcTableSet{};
}

// Derives all window geometry from the two classes; a class out of range turns its pass off.
// filterFlags is rebuilt from scratch, and AcAllocFilterBuffers depends on the result.
void AcSetNoiseClasses(AcTableSet* set, std::int32_t lumaClass, std::int32_t chromaClass) {
  set->gradientLevel = lumaClass >= 1 && lumaClass <= 4 ? lumaClass : 0;
  if (set->gradientLevel == 1 || set->gradientLevel == 2) {
    set->gradientWindow = 5, set->gradientLumaRows = 4, set->gradientChromaRows = 3, set->gradientPrimeSkip = 1;
    set->gradientMargin = 4;
  } else if (set->gradientLevel >= 3) {
    set->gradientWindow = 17, set->gradientLumaRows = 13, set->gradientChromaRows = 9, set->gradientPrimeSkip = 4;
    set->gradientMargin = 4;
  } else {
    set->gradientWindow = set->gradientLumaRows = set->gradientChromaRows = set->gradientPrimeSkip = 0;
    set->gradientMargin = 0;
  }
  set->filterFlags = set->gradientLevel != 0 ? 1 : 0;
  // window, chroma rows, chroma centre, chroma margin, luma centre, luma margin, upper, lower
  static constexpr std::int32_t kRegion[6][8] = {
      {0, 0, 0, 0, 0, 0, 0, 0},          {5, 3, 1, 1, 2, 2, 16, 8},        {9, 5, 2, 2, 4, 4, 16, 8},
      {13, 7, 3, 3, 6, 6, 16, 8},        {21, 11, 5, 5, 10, 10, 18, 9},    {21, 11, 5, 5, 10, 20, 22, 16},
  };
  const std::int32_t c = chromaClass >= 1 && chromaClass <= 5 ? chromaClass : 0;
  set->regionLevel = c;
  const std::int32_t* r = kRegion[c];
  set->regionWindow = r[0], set->regionChromaRows = r[1], set->regionChromaCentre = r[2];
  set->regionChromaMargin = r[3], set->regionLumaCentre = r[4], set->regionLumaMargin = r[5];
  set->regionUpper = r[6], set->regionLower = r[7];
  if (c != 0) set->filterFlags |= 2;
  // Half-widths add when one pass feeds the other: region window 9 and gradient window 5 give (4 +
  // 2) * 2 + 1 = 13. It is 0 unless both passes are on.
  set->combinedWindow = set->gradientLevel != 0 && c != 0 ? (set->regionWindow / 2 + set->gradientWindow / 2) * 2 + 1 : 0;
}

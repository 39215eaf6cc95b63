// The colour-adjustment pixel kernel, the skin weight and the adaptive lookup table.
#include <cstdlib>
#include <new>

#include "driver/gd/correction/ac_int.h"
#include "driver/gd/correction/ac_table_set.h"

namespace {

using ac::Clamp;

// Weights indexed by scaled distance from the skin centre. The scale is 128, to match the >> 7
// blends in AcAdjustPixels, where 128 replaces a value fully and 0 leaves it alone.
constexpr std::uint8_t kSkinFalloff[128] = {
    128, 127, 126, 125, 123, 122, 121, 119, 118, 116, 116, 114, 113, 112, 110, 109, 107, 106, 104, 103, 102, 100,
    99,  98,  97,  96,  95,  92,  91,  90,  88,  87,  86,  84,  82,  81,  80,  78,  77,  77,  76,  74,  73,  72,
    70,  69,  68,  68,  66,  65,  64,  62,  62,  61,  60,  58,  58,  57,  56,  54,  54,  53,  52,  50,  50,  49,
    48,  48,  46,  45,  44,  44,  42,  41,  41,  40,  38,  38,  37,  37,  36,  34,  34,  33,  32,  32,  30,  30,
    29,  28,  28,  26,  26,  25,  24,  24,  22,  22,  21,  20,  20,  18,  18,  17,  17,  16,  16,  14,  13,  13,
    12,  12,  10,  10,  9,   9,   8,   8,   6,   6,   5,   5,   4,   4,   2,   2,   1,   0,
};

// Floor of a / 1024 for any sign.
inline std::int32_t Floor1024(std::int64_t a) { return static_cast<std::int32_t>(a >= 0 ? a >> 10 : -((-a + 1023) >> 10)); }

}  // namespace

// Gives the channel count, the byte positions of red, green and blue, and the position of a fourth
// byte or -1. Kind 3, for example, has blue at byte 0, green at 1, red at 2 and the extra byte at
// 3. An unknown kind gets zero channels, which makes AcAdjustPixels return without touching the
// row.
AcKindLayout AcDecodePixelKind(std::int32_t kind) {
  switch (kind) {
    case 0: return {3, 0, 1, 2, -1, 0};
    case 1: return {3, 2, 1, 0, -1, 1};
    case 2: return {4, 1, 2, 3, 0, 2};
    case 3: return {4, 2, 1, 0, 3, 3};
    case 4: return {4, 3, 2, 1, 0, 4};
    case 5: return {4, 0, 1, 2, 3, 5};
    case 6: return {3, 0, 1, 2, -1, 6};
    default: return {0, 0, 0, 0, -1, kind};
  }
}

// Returns 0 to 128: how strongly a colour counts as skin. The colour is rotated into a lightness w
// and two colour axes u and v, and its place inside an ellipse whose size depends on lightness is
// looked up in the falloff table. An empty radius table switches skin handling off.
std::int32_t AcSkinWeight(std::int32_t r, std::int32_t g, std::int32_t b, const AcTableSet* set) {
  if (set->skinRadius.empty()) return 0;
  const std::int32_t u = Floor1024(724 * (g - r)) + set->skinCentreU;
  // The factors are over 1024. A grey of 100 gives w = 177300 / 1024 = 173 and v = 900 / 1024 = 0,
  // so greys lie on the w axis and u is just the centre offset.
  const std::int32_t w = Floor1024(593 * (r + g) + 587 * b);
  const std::int32_t v = Floor1024(839 * b - 415 * (r + g));
  const std::int32_t idx = Clamp(Floor1024(static_cast<std::int64_t>(w) * set->skinIndexScale), 0, 255);
  const std::int32_t radius = set->skinRadius[idx];
  const std::int32_t su = Floor1024(static_cast<std::int64_t>(u < 0 ? set->skinAxisUNeg : set->skinAxisUPos) * radius);
  const std::int32_t sv = Floor1024(static_cast<std::int64_t>(set->skinAxisV) * radius);
  // The ellipse test (u/su)² + (v/sv)² < 1 is multiplied through by su and sv, so that no division
  // by a zero or tiny axis is needed.
  const std::int64_t p = std::llabs(static_cast<std::int64_t>(u) * sv);
  const std::int64_t q = std::llabs(static_cast<std::int64_t>(v) * su);
  const std::int64_t a = static_cast<std::int64_t>(su) * sv;
  // One common divisor brings p and q below 256 and a below 1024. The ratio stays nearly the same
  // while the squares and the factor 127 fit easily in 64 bits.
  std::int64_t d = (p >> 8) + 1;
  d = std::max(d, (q >> 8) + 1);
  d = std::max(d, (a >> 10) + 1);
  const std::int64_t pd = p / d, qd = q / d, ad = a / d;
  const std::int64_t c = pd * pd + qd * qd, e = ad * ad;
  // A point on or outside the ellipse weighs 0, and so does an ellipse that has shrunk to nothing
  // (e is 0). Inside, half the squared distance gives k = 63.
  if (c < e && e != 0) {
    const std::int64_t k = 127 * c / e;
    return kSkinFalloff[k > 127 ? 127 : k];
  }
  return 0;
}

// Corrects one row of fullWidth pixels. Each pixel is read before it is written, so source and
// dest may be the same buffer, as AcBuildAdjustLut relies on. Channels are read as single bytes,
// and from the channel curves on they are carried at four times that scale, 0 to 1020, until the
// dither brings them back. The fourth byte of a four-byte pixel is not written.
std::int32_t AcAdjustPixels(const AcWorkConfig* config, const AcCorrectionSettings* settings, AcTableSet* set,
                            const std::uint8_t* source, std::uint8_t* dest) {
  const AcKindLayout k = AcDecodePixelKind(config->pixelKind);
  const std::int32_t bpp = k.channels * config->bitsPerChannel / 8;
  if (bpp == 0 || config->fullWidth <= 0) return 0;
  // The counter lives in the table set and picks the dither row, so the function must be called
  // once per row, and one set must not serve two calls at the same time.
  ++set->rowCounter;
  // Thresholds for the two low bits dropped at the end. A value of 4n + 1 becomes n + 1 in one of
  // four neighbouring pixels and n in the others, which keeps the average. The top value 1020 + 3
  // still shifts down to 255.
  static constexpr std::int32_t kDither[4] = {0, 2, 3, 1};
  const bool mono = settings->flags & 1, selective = settings->flags & 2;
  const std::int16_t* tone[4][3] = {};
  if (set->toneFlags != 0) {
    const AcCurveTable* groups[4] = {set->greenTables, set->blueTables, set->redHighTables, set->redMidTables};
    // Entry 0 of each group is passed over; entries 1 to 3 are red, green and blue. An empty table
    // becomes null and leaves that channel unchanged.
    for (int gi = 0; gi < 4; ++gi)
      for (int c = 0; c < 3; ++c) tone[gi][c] = groups[gi][c + 1].empty() ? nullptr : groups[gi][c + 1].data();
  }
  for (std::int32_t x = 0; x < config->fullWidth; ++x) {
    const std::uint8_t* s = source + static_cast<std::size_t>(x) * bpp;
    std::int32_t rgb[3] = {s[k.r], s[k.g], s[k.b]};
    // 1. Hue-selective tone.
    if (set->toneFlags != 0) {
      const std::int32_t r = rgb[0], g = rgb[1], b = rgb[2];
      std::int32_t delta[3] = {};
      // Mixes the identity 4 * xv with the group's table by a / num, where shift is the base-2
      // logarithm of num. With xv = 100, a table value of 440 and a = 128 of 256, the mix is 420
      // and delta grows by 20. Collecting differences lets every group start from the original
      // pixel, so their order does not matter.
      auto blend = [&](int group, std::int32_t a, std::int32_t num, std::int32_t shift) {
        for (int c = 0; c < 3; ++c) {
          if (tone[group][c] == nullptr) continue;
          const std::int32_t xv = rgb[c];
          const std::int32_t xp = ((num - a) * 4 * xv + a * tone[group][c][xv]) >> shift;
          delta[c] += xp - 4 * xv;
        }
      };
      if (set->toneFlags & 2) {
        std::int32_t a = g != 0 ? 2 * g - r - b : 0;
        // The cap keeps the table's share at or below one. A green excess of up to 510 would
        // otherwise make the identity's weight negative.
        a = a > 256 ? 256 : a;
        if (a > 0) blend(0, a, 256, 8);
      }
      if (set->toneFlags & 4) {
        std::int32_t a = b != 0 ? 2 * b - r - g : 0;
        a = a > 256 ? 256 : a;
        if (a > 0) blend(1, a, 256, 8);
      }
      if (set->toneFlags & 1) {
        const std::int32_t a = 2 * r - g - b;
        if (a >= 1 && a <= 255) {
          // A triangular weight: the table counts fully at an excess of 128, half at 64 or 192,
          // and hardly at all near 1 and 255.
          const std::int32_t t = std::abs(128 - a);
          for (int c = 0; c < 3; ++c) {
            if (tone[2][c] == nullptr) continue;
            const std::int32_t xv = rgb[c];
            delta[c] += ((t * 4 * xv + (128 - t) * tone[2][c][xv]) >> 7) - 4 * xv;
          }
        }
      }
      if (set->toneFlags & 8) {
        const std::int32_t a = r != 0 ? 2 * r - g - b : 0;
        // The excess is at most 510, so with 512 as the full weight no cap is needed.
        if (a > 0) blend(3, a, 512, 9);
      }
      for (int c = 0; c < 3; ++c) rgb[c] = (Clamp(4 * rgb[c] + delta[c], 0, 1020) + 2) >> 2;
    }
    // 2. Skin tone.
    const std::int32_t u = AcSkinWeight(rgb[0], rgb[1], rgb[2], set);
    std::int32_t r1, g1, b1;
    {
      // The luma weights 38, 76 and 14 add up to 128, so the shift by 7 leaves a grey exactly as
      // it was.
      const std::int32_t y = (38 * rgb[0] + 76 * rgb[1] + 14 * rgb[2]) >> 7;
      const std::int32_t dr = rgb[0] - y, db = rgb[2] - y;
      const std::int32_t yl = set->skinLumaTable.empty() ? y : y + (((set->skinLumaTable[y] - y) * u) >> 7);
      r1 = Clamp(yl + dr, 0, 255);
      // Green is rebuilt from the other two differences, since the weighted differences from luma
      // cancel out. For 200, 100, 50 the luma is 124, dr is 76 and db is -74, so green is 124 -
      // (6326 >> 8) = 100.
      g1 = Clamp(yl - ((129 * dr + 47 * db) >> 8), 0, 255);
      b1 = Clamp(yl + db, 0, 255);
      if (!set->skinChannelTable.empty()) {
        r1 = Clamp(r1 + (((set->skinChannelTable[r1] - r1) * u) >> 7), 0, 255);
        g1 = Clamp(g1 + (((set->skinChannelTable[g1] - g1) * u) >> 7), 0, 255);
        b1 = Clamp(b1 + (((set->skinChannelTable[b1] - b1) * u) >> 7), 0, 255);
      }
    }
    // 3. Luma curve.
    std::int32_t r2, g2, b2;
    {
      const std::int32_t y2 = (38 * r1 + 76 * g1 + 14 * b1) >> 7;
      const std::int32_t dr = r1 - y2, db = b1 - y2;
      // The luma curve holds values at the 0 to 1020 scale, so adding 2 before the shift rounds to
      // the nearest byte.
      const std::int32_t l = Clamp((set->lumaCurve[y2] + 2) >> 2, 0, 255);
      r2 = Clamp(l + dr, 0, 255);
      g2 = Clamp(l - ((129 * dr + 47 * db) >> 8), 0, 255);
      b2 = Clamp(l + db, 0, 255);
    }
    // 4. Monochrome.
    if (mono) {
      const std::int32_t m = Clamp((set->monoWeightR * r2 + set->monoWeightG * g2 + set->monoWeightB * b2) >> 7, 0, 255);
      // All three channels take the grey value but still pass through their own curves below, so
      // differing curves can tint a monochrome picture.
      r2 = g2 = b2 = m;
    }
    // 5. Channel curves and saturation.
    std::int32_t r3 = set->curveR[r2], g3 = set->curveG[g2], b3 = set->curveB[b2];
    {
      const std::int32_t m = (r3 + g3 + b3) / 3;
      // Moves each channel away from the mean by saturation / 128 of its distance. With a channel
      // at 600, a mean of 400 and an amount of 64 the result is 700; an amount of -128 pulls the
      // channel to the mean.
      r3 = Clamp(r3 + ((set->saturation[1] * (r3 - m) + 64) >> 7), 0, 1020);
      g3 = Clamp(g3 + ((set->saturation[2] * (g3 - m) + 64) >> 7), 0, 1020);
      b3 = Clamp(b3 + ((set->saturation[3] * (b3 - m) + 64) >> 7), 0, 1020);
    }
    // 6. Selective colour.
    if (selective && set->rangeCount > 0) {
      // Hue runs from 0 to 1439, 240 units per sixth of the circle, while saturation and value run
      // to 1020. Shifted right by two, they index range tables by degree and by byte.
      std::int32_t v = std::max(r3, std::max(g3, b3)), n = std::min(r3, std::min(g3, b3));
      std::int32_t sat = 0, hue = 0;
      if (v != 0 && v != n) {
        const std::int32_t d = v - n;
        sat = (v / 2 + 1020 * d) / v;
        const std::int32_t h = d / 2;
        // Half the divisor is added or subtracted according to sign, because integer division cuts
        // toward zero and would otherwise round negative hues differently.
        if (r3 == v) hue = g3 > b3 ? ((g3 - b3) * 240 + h) / d : ((g3 - b3) * 240 - h) / d;
        else if (g3 == v) hue = (b3 > r3 ? ((b3 - r3) * 240 + h) / d : ((b3 - r3) * 240 - h) / d) + 480;
        else hue = (r3 > g3 ? ((r3 - g3) * 240 + h) / d : ((r3 - g3) * 240 - h) / d) + 960;
        if (hue < 0) hue += 1440;
        if (hue >= 1440) hue -= 1440;
      }
      if (sat != 0) {
        const std::int32_t hi = hue >> 2, si = sat >> 2, vi = v >> 2;
        std::int64_t wsum = 0;
        std::int32_t hh = hue, ss = sat, vv = v;
        // Each range is weighed at the pixel's original hue, saturation and value, so overlapping
        // ranges add their shifts and none sees another's result.
        for (std::int32_t i = set->rangeCount - 1; i >= 0; --i) {
          const AcColourRange& rg = set->ranges[i];
          if (rg.hue.empty()) continue;
          const std::int64_t w = static_cast<std::int64_t>(rg.hue[hi]) * rg.sat[si] * rg.val[vi];
          hh += static_cast<std::int32_t>((w * rg.hueShift) >> 20);
          ss += static_cast<std::int32_t>((w * rg.satShift) >> 20);
          vv += static_cast<std::int32_t>((w * rg.valShift) >> 20);
          wsum += w;
        }
        // A pixel that no range touches keeps its channels as they are, which avoids the rounding
        // of a trip to hue and back.
        if (wsum != 0) {
          ss = Clamp(ss, 0, 1024);
          vv = Clamp(vv, 0, 1020);
          if (hh < 0) hh += 1440;
          if (hh >= 1440) hh -= 1440;
          if (ss == 0) {
            r3 = g3 = b3 = vv;
          } else {
            // The sector is hh / 240 and f the position within it, from 0 to 1439. A hue of 300
            // gives t = 1800, sector 1 and f = 360, a quarter of the way from yellow to green.
            const std::int32_t t = 6 * hh, sector = t / 1440, f = t - 1440 * sector;
            const std::int32_t p = ((1024 - ss) * vv + 512) >> 10;
            auto q = [&](std::int32_t qq) { return ((1024 - qq) * vv + 512) >> 10; };
            switch (sector) {
              case 0: r3 = vv; g3 = q(((1440 - f) * ss + 720) / 1440); b3 = p; break;
              case 1: r3 = q((f * ss + 720) / 1440); g3 = vv; b3 = p; break;
              case 2: r3 = p; g3 = vv; b3 = q(((1440 - f) * ss + 720) / 1440); break;
              case 3: r3 = p; g3 = q((f * ss) / 1440); b3 = vv; break;
              case 4: r3 = q(((1440 - f) * ss + 720) / 1440); g3 = p; b3 = vv; break;
              default: r3 = vv; g3 = p; b3 = q((f * ss + 720) / 1440); break;
            }
          }
        }
      } else {
        // A grey has no hue, so only the value shift applies, weighted by the range's value table
        // and its entry for zero saturation. Two factors instead of three explain the smaller
        // shift of 12.
        const std::int32_t vg = Clamp((v + 2) >> 2, 0, 255);
        std::int64_t wsum = 0;
        std::int32_t vv = v;
        for (std::int32_t i = set->rangeCount - 1; i >= 0; --i) {
          const AcColourRange& rg = set->ranges[i];
          if (rg.val.empty()) continue;
          const std::int64_t w = static_cast<std::int64_t>(rg.val[vg]) * rg.sat[0];
          vv += static_cast<std::int32_t>((w * rg.valShift) >> 12);
          wsum += w;
        }
        if (wsum != 0) r3 = g3 = b3 = Clamp(vv, 0, 1020);
      }
    }
    // 7. Dither and store.
    const std::int32_t j = 2 * (set->rowCounter & 1) + (x & 1);
    std::uint8_t* d = dest + static_cast<std::size_t>(x) * bpp;
    d[k.r] = static_cast<std::uint8_t>((r3 + kDither[j]) >> 2);
    d[k.g] = static_cast<std::uint8_t>((g3 + kDither[j]) >> 2);
    d[k.b] = static_cast<std::uint8_t>((b3 + kDither[j]) >> 2);
  }
  return 0;
}

namespace {

// Selection sort; a later node equal to the current minimum becomes 256; returns the number
// of leading nodes <= 255.
std::int32_t Normalise(std::int32_t* nodes, std::int32_t n) {
  // Duplicates become 256 and so sink behind the valid nodes: 0, 9, 9, 255 turns into 0, 9, 255,
  // 256 and the result is 3. ChannelNodes deletes a node by copying its neighbour over it and
  // calling this.
  for (std::int32_t i = 0; i < n; ++i) {
    std::int32_t min = i;
    for (std::int32_t j = i + 1; j < n; ++j) {
      if (nodes[j] == nodes[min]) nodes[j] = 256;
      else if (nodes[j] < nodes[min]) min = j;
    }
    std::swap(nodes[i], nodes[min]);
  }
  std::int32_t c = 0;
  while (c < n && nodes[c] <= 255) ++c;
  return c;
}

bool Contains(const std::int32_t* nodes, std::int32_t n, std::int32_t v) {
  for (std::int32_t i = 0; i < n; ++i)
    if (nodes[i] == v) return true;
  return false;
}

// Node list of one channel: curvature nodes, user points, clip points, gap splits, reduction
// to and filling up to N.
std::int32_t ChannelNodes(const AcTableSet& set, const AcSceneParams* scene, int c, std::int32_t big,
                          std::int32_t* nodes) {
  // The finished list has exactly big entries, starting at 0 and ending at 255. It can be longer
  // on the way, so nodes needs the spare room that AcBuildAdjustLut allocates.
  const AcCurveTable& t = c == 0 ? set.curveR : c == 1 ? set.curveG : set.curveB;
  auto skin = [&](int k) -> std::int32_t { return set.skinChannelTable.empty() ? k : set.skinChannelTable[k]; };
  std::int32_t slope[256], curv[256];
  // Slope is scaled so that 1024 means one output level per input level, since the curve itself is
  // held at four times byte scale. The last entry is copied because there is no input 256.
  for (int k = 0; k < 255; ++k) slope[k] = ((t[skin(k + 1)] - t[skin(k)]) << 10) / 4;
  slope[255] = slope[254];
  // lo ends as the last input in the lower half that maps to black, and hi as the first in the
  // upper half that maps to full white. Curvature nodes are sought between them.
  std::int32_t lo = 0, hi = 255;
  for (int k = 0; k < 128; ++k)
    if (t[k] <= 0) lo = k;
  for (int k = 128; k < 256; ++k)
    if (t[k] >= 1020) {
      hi = k;
      break;
    }
  bool smoothed = false;
  // Averages eight slopes in place. This works because entry m is replaced only after it has been
  // read and later windows start beyond it.
  for (int m = lo + 1; m <= hi - 7; ++m) {
    std::int32_t sum = 0;
    for (int i = 0; i < 8; ++i) sum += slope[m + i];
    slope[m] = sum / 8;
    smoothed = true;
  }
  const int from = smoothed ? hi - 7 : lo;
  // The window does not reach past hi, so the tail takes the last averaged slope and adds no false
  // curvature.
  const std::int32_t fill = slope[hi - 8 < 0 ? 0 : hi - 8];
  for (int k = from; k < 256; ++k) slope[k] = fill;
  for (int k = 1; k < 256; ++k) curv[k] = std::abs(slope[k] - slope[k - 1]);
  curv[0] = curv[1];
  std::int64_t total = curv[1];
  for (int k = 1; k < 256; ++k) total += curv[k];
  // Each node should cover an equal share of the total bend. The floor of 409, about 0.4 of a unit
  // slope, keeps a nearly straight curve from gathering needless nodes.
  const std::int64_t thr = std::max<std::int64_t>(total / big, 409);
  std::int32_t n = 0;
  nodes[n++] = 0;
  std::int64_t acc = 0;
  for (int k = lo; k < hi; ++k) {
    acc += curv[k];
    if (acc > thr) {
      nodes[n++] = k;
      acc = 0;
    }
  }
  nodes[n++] = 255;
  n = Normalise(nodes, n);
  // Nodes fewer than three levels above their neighbour are dropped. The last is left out of the
  // test so that 255 survives.
  for (std::int32_t i = 1; i < n - 1; ++i)
    if (nodes[i] < nodes[i - 1] + 3) nodes[i] = nodes[i - 1];
  n = Normalise(nodes, n);
  // User points of the channel.
  for (int g = 0; g < scene->skin.count[c + 1] && g < 10; ++g) {
    const std::int32_t x = scene->skin.x[c + 1][g];
    // With points limited to 5 to 250 and a replacement distance below 5, a user point can never
    // take the place of the end nodes 0 and 255.
    if (x < 5 || x > 250) continue;
    bool replaced = false;
    for (std::int32_t i = 0; i < n; ++i)
      if (std::abs(nodes[i] - x) < 5) {
        nodes[i] = x;
        replaced = true;
        break;
      }
    if (!replaced && n < big) nodes[n++] = x;
  }
  for (std::int32_t v : {lo, hi})
    if (v >= 1 && v <= 254 && !Contains(nodes, n, v) && n < big) nodes[n++] = v;
  n = Normalise(nodes, n);
  for (std::int32_t i = 0; i < n - 1;) {
    // The index stays put after a split, because the left half may still be too wide. Starting
    // from 0 and 255 the result is 0, 63, 127, 191, 255.
    if (nodes[i + 1] - nodes[i] > 64) {
      nodes[n++] = (nodes[i] + nodes[i + 1]) / 2;
      n = Normalise(nodes, n);
    } else {
      ++i;
    }
  }
  n = Normalise(nodes, n);
  std::int32_t step = 0;
  // Removes the upper node of the closest pairs first. After a removal the step is lowered again,
  // so the same distance is tried once more before wider gaps are considered.
  while (n > big) {
    ++step;
    for (std::int32_t i = 0; i + 1 < n; ++i)
      if (nodes[i + 1] - nodes[i] < step) {
        nodes[i + 1] = nodes[i];
        --step;
        break;
      }
    n = Normalise(nodes, n);
  }
  // The reduction may have merged the last node into its neighbour, so the end of the range is put
  // back.
  nodes[n - 1] = 255;
  // Halves the widest gap, the first one on a tie, until the count is reached: 0, 255 with four
  // wanted becomes 0, 127, 255 and then 0, 127, 191, 255.
  while (n < big) {
    std::int32_t at = 1;
    for (std::int32_t i = 2; i < n; ++i)
      if (nodes[i] - nodes[i - 1] > nodes[at] - nodes[at - 1]) at = i;
    for (std::int32_t i = n; i > at; --i) nodes[i] = nodes[i - 1];
    nodes[at] = (nodes[at - 1] + nodes[at + 1]) / 2;
    ++n;
  }
  return n;
}

}  // namespace

// Builds a three-dimensional table by running its grid points through AcAdjustPixels as if they
// were a picture. The curves, skin tables and ranges in the set must be ready first, since both
// the node choice and the pixel pass read them.
std::int32_t AcBuildAdjustLut(const AcCorrectionSettings* settings, const AcSceneParams* scene, AcTableSet* set) {
  try {
    const std::int32_t big = settings->lutMaxNodes < 2 ? 2 : settings->lutMaxNodes > 255 ? 255 : settings->lutMaxNodes;
    std::int32_t counts[3];
    for (int c = 0; c < 3; ++c) {
      std::vector<std::int32_t> nodes(512 + 2 * static_cast<std::size_t>(big), 0);
      counts[c] = ChannelNodes(*set, scene, c, big, nodes.data());
      set->lutNodes[c].assign(nodes.begin(), nodes.begin() + counts[c]);
      // The grid pointer refers to the vector's own storage, so it must be set again after each
      // assign and is valid only while the vector is unchanged.
      set->lutGrid[c] = set->lutNodes[c].data();
    }
    const std::size_t total = static_cast<std::size_t>(counts[0]) * counts[1] * counts[2];
    set->lut.assign(3 * total, 0);
    std::size_t at = 0;
    for (int r = 0; r < counts[0]; ++r)
      for (int g = 0; g < counts[1]; ++g)
        for (int b = 0; b < counts[2]; ++b) {
          // Red varies slowest and blue fastest, so a node's bytes start at 3 * ((r * counts[1] +
          // g) * counts[2] + b). Readers of the table must use the same order.
          set->lut[at++] = set->lutNodes[0][r];
          set->lut[at++] = set->lutNodes[1][g];
          set->lut[at++] = set->lutNodes[2][b];
        }
    AcWorkConfig work{};
    work.fullWidth = static_cast<std::int32_t>(total);
    work.fullHeight = 1;
    work.bitsPerChannel = 8;
    work.pixelKind = 0;
    // Input and output are the same buffer, so each grid colour is replaced by its corrected
    // value.
    AcAdjustPixels(&work, settings, set, set->lut.data(), set->lut.data());
    set->lutSizeR = counts[0];
    set->lutSizeG = counts[1];
    set->lutSizeB = counts[2];
    return 0;
  } catch (const std::bad_alloc&) {
    // Running out of memory releases the whole table set, not just the lookup table, so the caller
    // must rebuild it before using it again.
    AcReleaseTableSet(set);
    return -1;
  }
}

/*
 * Converts single pixels between colour kinds: the input is decoded to three doubles, taken
 * through RGB or XYZ to the destination kind, then scaled, rounded and clamped into the output
 * encoding. AcNewConverter fills a zeroed block once with the white, matrix and exponent its pair
 * of kinds needs, and the conversion only reads it. The block holds one matrix for one direction,
 * so the inversion chosen in AcLoadConverterMatrix has to agree with the path AcConvertColor
 * takes.
 */
#include "driver/gd/correction/ac_converter.h"

#include <cstdlib>
#include <initializer_list>
#include <cstring>

#include "driver/gd/correction/ac_curves.h"
#include "driver/gd/correction/ac_int.h"
#include "driver/gd/correction/ac_tables.h"
#include "driver/gd/exactmath/exact_math.h"

namespace {

// Rows: source kind 0..8; columns: destination kind 0..8.
constexpr int kConstruction[9][9] = {
    {0, 2, 2, 0, 0, 0, 2, 3, 2},  // RGB
    {2, 0, 0, 2, 2, 2, 1, 4, 1},  // L*a*b*
    {2, 0, 1, 2, 2, 2, 1, 4, 1},  // 2
    {0, 2, 2, 0, 0, 0, 2, 3, 2},  // HSV
    {0, 2, 2, 0, 0, 0, 2, 3, 2},  // YCbCr
    {0, 2, 2, 0, 0, 0, 2, 3, 2},  // HLS
    {2, 1, 0, 2, 2, 2, 0, 4, 1},  // 6
    {3, 4, 4, 3, 3, 3, 4, 0, 4},  // 7
    {2, 1, 1, 2, 2, 2, 1, 4, 0},  // XYZ
};

constexpr AcRational kD50[3] = {{96420, 100000}, {1, 1}, {82491, 100000}};
constexpr AcRational kD65[3] = {{95045, 100000}, {1, 1}, {108905, 100000}};

// Built-in spaces over 100000: P1 Adobe RGB (1998) primaries, P2 sRGB primaries, both
// adapted to D50.
constexpr std::int32_t kP1[3][3] = {{60974, 20528, 14919}, {31111, 62567, 6322}, {1947, 6087, 74457}};
constexpr std::int32_t kP2[3][3] = {{43607, 38515, 14307}, {22249, 71687, 6061}, {1392, 9708, 71410}};

// Above this ratio f is a cube root, below it a line; with slope 7.787 and offset 16/116 the two
// meet at about 0.2069, so the curve has no visible jump.
constexpr double kLabEpsilon = 0.008856;
constexpr double kLabSlope = 7.787037037037037;
constexpr double kLabOffset = 0.13793103448275862;

// A zero denominator reads as 0, which lets the unfilled entries of a zeroed converter be used
// without dividing by zero.
double Value(const AcRational& r) { return r.den == 0 ? 0.0 : static_cast<double>(r.num) / r.den; }

void SetWhite(AcColorConverter* c, std::int32_t selector, const AcRational* custom) {
  const AcRational* w = selector == 1 ? kD50 : selector == 2 ? kD65 : custom;
  for (int i = 0; i < 3; ++i) c->white[i] = w[i];
}

bool InKinds(std::int32_t k, std::initializer_list<int> kinds) {
  for (int x : kinds) {
    if (k == x) return true;
  }
  return false;
}

// Words are copied out with memcpy, so the input needs no alignment. An unknown encoding decodes
// to three zeros and reports no error.
void Decode(const void* in, std::int32_t encoding, double v[3]) {
  if (encoding == AC_ENC_BYTES) {
    const auto* p = static_cast<const std::uint8_t*>(in);
    for (int i = 0; i < 3; ++i) v[i] = p[i] / 255.0;
    return;
  }
  std::uint16_t w[3];
  if (encoding == AC_ENC_WORDS || encoding == AC_ENC_HSV100 || encoding == AC_ENC_HSV255) {
    std::memcpy(w, in, sizeof w);
  }
  switch (encoding) {
    case AC_ENC_WORDS:
      for (int i = 0; i < 3; ++i) v[i] = w[i] / 65535.0;
      break;
    case AC_ENC_HSV100:
      v[0] = w[0] / 359.0;
      v[1] = w[1] / 100.0;
      v[2] = w[2] / 100.0;
      break;
    case AC_ENC_HSV255:
      v[0] = w[0] / 359.0;
      v[1] = w[1] / 255.0;
      v[2] = w[2] / 255.0;
      break;
    default:
      v[0] = v[1] = v[2] = 0.0;
      break;
  }
}

void Copy(const double in[3], double out[3]) {
  for (int i = 0; i < 3; ++i) out[i] = in[i];
}

// Converts an RGB vector to the destination kind; false for a kind without a conversion.
bool FromRgb(const AcColorConverter* c, const double rgb[3], double out[3]) {
  double xyz[3];
  switch (c->dstKind) {
    case AC_KIND_RGB: Copy(rgb, out); return true;
    case AC_KIND_LAB: AcRgbToXyz(c, rgb, xyz); AcXyzToLab(c, xyz, out); return true;
    case AC_KIND_HSV: AcRgbToHsv(rgb, out); return true;
    case AC_KIND_YCC: AcRgbToYcc(rgb, out); return true;
    case AC_KIND_HLS: AcRgbToHls(rgb, out); return true;
    case AC_KIND_XYZ: AcRgbToXyz(c, rgb, out); return true;
    default: return false;
  }
}

// XYZ and L*a*b* are answered before the matrix is touched, because pairs among those two kinds
// load at most a white point and leave the matrix zeroed.
bool FromXyz(const AcColorConverter* c, const double xyz[3], double out[3]) {
  if (c->dstKind == AC_KIND_XYZ) {
    Copy(xyz, out);
    return true;
  }
  if (c->dstKind == AC_KIND_LAB) {
    AcXyzToLab(c, xyz, out);
    return true;
  }
  double rgb[3];
  AcXyzToRgb(c, xyz, rgb);
  switch (c->dstKind) {
    case AC_KIND_RGB: Copy(rgb, out); return true;
    case AC_KIND_HSV: AcRgbToHsv(rgb, out); return true;
    case AC_KIND_YCC: AcRgbToYcc(rgb, out); return true;
    case AC_KIND_HLS: AcRgbToHls(rgb, out); return true;
    default: return false;
  }
}

}  // namespace

int AcConstructionValue(std::int32_t srcKind, std::int32_t dstKind) {
  if (srcKind < 0 || srcKind > 8 || dstKind < 0 || dstKind > 8) return -1;
  return kConstruction[srcKind][dstKind];
}

std::int32_t AcCreateConverter(const AcRgbDefinition* definition, const AcConvRequest& request,
                               AcColorConverter** out) {
  if (out == nullptr) return kAcConvNull;
  *out = nullptr;
  const int value = AcConstructionValue(request.srcKind, request.dstKind);
  if (value < 0) return kAcConvKindRange;
  // A null definition is accepted where the table says 0: RGB to HSV needs no data, RGB to XYZ (2)
  // does.
  if (value != 0 && definition == nullptr) return kAcConvNull;
  AcColorConverter* c = AcNewConverter(definition, request);
  if (c == nullptr) return kAcConvNoMemory;
  *out = c;
  return 0;
}

// The block comes from calloc, so it is released with AcFree and not with delete, and fields the
// pair does not need stay zero. The definition's address is kept, but the values used for
// converting are held in the block itself.
AcColorConverter* AcNewConverter(const AcRgbDefinition* definition, const AcConvRequest& request) {
  auto* c = static_cast<AcColorConverter*>(std::calloc(1, sizeof(AcColorConverter)));
  if (c == nullptr) return nullptr;
  c->srcKind = request.srcKind;
  c->srcEncoding = request.srcEncoding;
  c->dstKind = request.dstKind;
  c->dstEncoding = request.dstEncoding;
  if (definition == nullptr) return c;
  c->definition = definition;
  switch (AcConstructionValue(request.srcKind, request.dstKind)) {
    // The pointer must lead to an AcWhiteRecord here: 28 bytes are read, with the selector at
    // offset 0 instead of 144.
    case 1: {
      // The definition read as a white-point record.
      AcWhiteRecord w;
      std::memcpy(&w, definition, sizeof w);
      SetWhite(c, w.selector, w.custom);
      break;
    }
    case 2:
      AcLoadConverterMatrix(c, definition);
      break;
    case 3:
      std::memcpy(c->block7, definition->block7, sizeof c->block7);
      AcLoadConverterMatrix(c, definition);
      break;
    case 4:
      std::memcpy(c->block7, definition, sizeof c->block7);
      break;
    default:
      break;
  }
  return c;
}

void AcLoadConverterMatrix(AcColorConverter* c, const AcRgbDefinition* d) {
  if (c == nullptr || d == nullptr) return;
  if (d->predefined == 0) {
    c->matrix = d->matrix;
    c->exponent = d->exponent;
    SetWhite(c, d->whiteSelector, d->customWhite);
  } else {
    SetWhite(c, 1, nullptr);
    if (d->predefined >= 1 && d->predefined <= 3) {
      const auto& p = d->predefined == 2 ? kP2 : kP1;
      c->exponent = {d->predefined == 1 ? 18 : 22, 10};
      std::memset(&c->matrix, 0, sizeof c->matrix);
      for (int r = 0; r < 3; ++r) {
        for (int k = 0; k < 3; ++k) c->matrix.m[r][k] = {p[r][k], 100000};
      }
      c->matrix.rows = 3;
      c->matrix.columns = 3;
    }
  }
  const bool inverse = (InKinds(c->srcKind, {1, 2, 6, 7, 8}) && InKinds(c->dstKind, {0, 3, 4, 5})) ||
                       d->invertFlag == 1;
  if (inverse) {
    // Swapping numerator and denominator gives the exact reciprocal: 22/10 becomes 10/22, which
    // AcGammaPow recognises and serves from its second table. Matrix and exponent have to turn
    // together, since AcXyzToRgb undoes both steps of AcRgbToXyz.
    c->exponent = {c->exponent.den, c->exponent.num};
    AcInvertConverterMatrix(&c->matrix);
  }
}

// Works on a copy in doubles and writes back at the end, so a wrong size, a zero denominator or a
// zero determinant leaves the record as it was.
int AcInvertConverterMatrix(AcMatrixRecord* record) {
  if (record == nullptr || record->rows != 3 || record->columns != 3) return 0;
  double a[3][3];
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) {
      if (record->m[r][k].den == 0) return 0;
      a[r][k] = static_cast<double>(record->m[r][k].num) / record->m[r][k].den;
    }
  }
  const double det = a[0][0] * (a[1][1] * a[2][2] - a[1][2] * a[2][1]) -
                     a[0][1] * (a[1][0] * a[2][2] - a[1][2] * a[2][0]) +
                     a[0][2] * (a[1][0] * a[2][1] - a[1][1] * a[2][0]);
  if (det == 0.0) return 0;
  // cofactor(r, k) of the transposed position gives the inverse.
  const double adj[3][3] = {
      {a[1][1] * a[2][2] - a[1][2] * a[2][1], a[0][2] * a[2][1] - a[0][1] * a[2][2], a[0][1] * a[1][2] - a[0][2] * a[1][1]},
      {a[1][2] * a[2][0] - a[1][0] * a[2][2], a[0][0] * a[2][2] - a[0][2] * a[2][0], a[0][2] * a[1][0] - a[0][0] * a[1][2]},
      {a[1][0] * a[2][1] - a[1][1] * a[2][0], a[0][1] * a[2][0] - a[0][0] * a[2][1], a[0][0] * a[1][1] - a[0][1] * a[1][0]},
  };
  for (int r = 0; r < 3; ++r) {
    for (int k = 0; k < 3; ++k) record->m[r][k] = {ac::TruncSat(adj[r][k] / det * 100000), 100000};
  }
  return 1;
}

std::int32_t AcFree(void* block) {
  if (block == nullptr) return kAcConvNull;
  std::free(block);
  return 0;
}

std::int32_t AcConvertPixel(const AcColorConverter* converter, int /*count*/, const void* in, void* out) {
  if (converter == nullptr || in == nullptr || out == nullptr) return kAcConvNull;
  return AcConvertColor(converter, in, out);
}

// The input is decoded in full before anything is written, so in and out may be the same memory.
// On failure out is not touched.
std::int32_t AcConvertColor(const AcColorConverter* c, const void* in, void* out) {
  double v[3], r[3], w[3];
  Decode(in, c->srcEncoding, v);
  bool done = false;
  switch (c->srcKind) {
    case AC_KIND_RGB:
      done = FromRgb(c, v, r);
      break;
    case AC_KIND_LAB:
      // Copying is required and not just quicker: the L*a*b* to L*a*b* pair loads no white, so a
      // trip through XYZ would multiply by zero.
      if (c->dstKind == AC_KIND_LAB) {
        Copy(v, r);
        done = true;
      } else {
        AcLabToXyz(c, v, w);
        done = FromXyz(c, w, r);
      }
      break;
    case AC_KIND_HSV:
      // Skipping RGB keeps the hue of a grey pixel, which AcRgbToHsv would set to 0.
      if (c->dstKind == AC_KIND_HSV) {
        Copy(v, r);
        done = true;
      } else {
        AcHsvToRgb(v, w);
        done = FromRgb(c, w, r);
      }
      break;
    case AC_KIND_YCC:
      if (c->dstKind == AC_KIND_YCC) {
        Copy(v, r);
        done = true;
      } else {
        AcYccToRgb(v, w);
        done = FromRgb(c, w, r);
      }
      break;
    case AC_KIND_HLS:
      if (c->dstKind == AC_KIND_HLS) {
        Copy(v, r);
        done = true;
      } else {
        AcHlsToRgb(v, w);
        done = FromRgb(c, w, r);
      }
      break;
    case AC_KIND_XYZ:
      done = FromXyz(c, v, r);
      break;
    // Kinds 2, 6 and 7 can be constructed but end here as a source; as a destination they leave
    // done false.
    default:
      return kAcConvBadKind;
  }
  if (!done) return kAcConvBadKind;
  AcEncodeColor(r, out, c->dstEncoding);
  return 0;
}

double AcGammaPow(double x, const AcRational& g) {
  if (x > 1) x = 1;
  if (!(x > 0)) x = 0;  // negative (or NaN) arguments are taken as 0
  const double gv = Value(g);
  // The exponent is compared in 16.16 fixed point: 22/10 gives 144179 and 10/22 gives 29789. Other
  // exponents go to kv_exact::Pow.
  const std::int32_t k = ac::TruncSat(gv * 65536);
  double result;
  if (k == 144179) {
    result = ac_tables::kGamma22[ac::TruncSat(255 * x)] / 65535.0;
  } else if (k == 29789) {
    // The index has three step sizes, finest near black where this curve is steepest: c below 4096
    // gives 0..255, below 8192 gives 255..318, and the rest 319..511, with 65536 landing on 511.
    const std::int32_t c = ac::TruncSat(65536 * x);
    int index;
    if (c < 4096) index = c / 16;
    else if (c < 8192) index = c / 64 + 191;
    else index = static_cast<int>((static_cast<std::int64_t>(c) * 3510) >> 20) + 292;
    result = ac_tables::kGamma45[index] / 65535.0;
  } else {
    result = kv_exact::Pow(x, gv);
  }
  return ac::Clamp(result, 0.0, 1.0);
}

void AcRgbToXyz(const AcColorConverter* c, const double in[3], double out[3]) {
  double p[3];
  for (int i = 0; i < 3; ++i) p[i] = AcGammaPow(in[i], c->exponent);
  for (int r = 0; r < 3; ++r) {
    out[r] = Value(c->matrix.m[r][0]) * p[0] + Value(c->matrix.m[r][1]) * p[1] + Value(c->matrix.m[r][2]) * p[2];
  }
}

void AcXyzToRgb(const AcColorConverter* c, const double in[3], double out[3]) {
  for (int r = 0; r < 3; ++r) {
    double v = Value(c->matrix.m[r][0]) * in[0] + Value(c->matrix.m[r][1]) * in[1] + Value(c->matrix.m[r][2]) * in[2];
    if (v < 0) v = 0;
    out[r] = AcGammaPow(v, c->exponent);
  }
}

void AcXyzToLab(const AcColorConverter* c, const double in[3], double out[3]) {
  // Black is stored as 0, 0, 0 instead of with the neutral 128/255 for a and b; AcLabToXyz ignores
  // a and b when L is 0, so it still reads back as black.
  if (in[0] == 0.0 && in[1] == 0.0 && in[2] == 0.0) {
    out[0] = out[1] = out[2] = 0.0;
    return;
  }
  double f[3];
  for (int i = 0; i < 3; ++i) {
    const double wn = Value(c->white[i]);
    const double t = wn == 0.0 ? 0.0 : in[i] / wn;
    f[i] = t > kLabEpsilon ? AcCubeRoot(t) : kLabSlope * t + kLabOffset;
  }
  // L is stored over 100, a and b shifted by 128 over 255: the white point has f 1, 1, 1 and gives
  // 1, 0.502, 0.502.
  out[0] = (116 * f[1] - 16) / 100;
  out[1] = ac::Clamp((500 * (f[0] - f[1]) + 128) / 255, 0.0, 1.0);
  out[2] = ac::Clamp((200 * (f[1] - f[2]) + 128) / 255, 0.0, 1.0);
}

void AcLabToXyz(const AcColorConverter* c, const double in[3], double out[3]) {
  if (in[0] <= 0) {
    out[0] = out[1] = out[2] = 0.0;
    return;
  }
  const double fy = (100 * in[0] + 16) / 116;
  // 0.002 and 0.005 are 1/500 and 1/200, undoing the factors of AcXyzToLab.
  const double fx = (255 * in[1] - 128) * 0.002 + fy;
  const double fz = fy - (255 * in[2] - 128) * 0.005;
  const double f[3] = {fx, fy, fz};
  for (int i = 0; i < 3; ++i) {
    const double cube = AcCube(f[i]);
    out[i] = Value(c->white[i]) * (cube > kLabEpsilon ? cube : (f[i] - kLabOffset) / kLabSlope);
  }
}

// The luma weights add up to 1 and the chroma weights cancel, so greys land at about 0.5 in both
// chroma slots.
void AcRgbToYcc(const double in[3], double out[3]) {
  const double r = in[0], g = in[1], b = in[2];
  out[0] = 0.299001 * r + 0.586998 * g + 0.114001 * b;
  out[1] = 0.499999 * b - (0.33126 * g + 0.16874 * r) + 0.5;
  out[2] = 0.499999 * r - 0.41869 * g - 0.08131 * b + 0.5;
}

// Results may leave 0..1 and are not clamped here: luma 1 with in[2] 1 gives a red of 1.701.
void AcYccToRgb(const double in[3], double out[3]) {
  const double y = in[0], b = in[1] - 0.5, c = in[2] - 0.5;
  out[0] = y + 1.402 * c;
  out[1] = y - 0.34414 * b - 0.71414 * c;
  out[2] = y + 1.772 * b;
}

namespace {

// Hue of an RGB vector with max, min and difference d (d > 0).
double Hue(const double in[3], double max, double d) {
  const double r = in[0], g = in[1], b = in[2];
  // The d / 2 terms cancel in the differences below. Example: (1, 0, 0.5) has red as max, dg 0.667
  // and db 0.583, so h is -0.083 and wraps to 0.917.
  const double dr = ((max - r) / 6 + d / 2) / d;
  const double dg = ((max - g) / 6 + d / 2) / d;
  const double db = ((max - b) / 6 + d / 2) / d;
  double h;
  if (r == max) h = db - dg;
  else if (g == max) h = 1.0 / 3 + dr - db;
  else h = 2.0 / 3 + dg - dr;  // b == max
  if (h < 0) h += 1;
  if (h > 1) h -= 1;
  return h;
}

double Max3(const double v[3]) { return v[0] > v[1] ? (v[0] > v[2] ? v[0] : v[2]) : (v[1] > v[2] ? v[1] : v[2]); }
double Min3(const double v[3]) { return v[0] < v[1] ? (v[0] < v[2] ? v[0] : v[2]) : (v[1] < v[2] ? v[1] : v[2]); }

// Over one turn of h the channel climbs from c1 to c2 in the first sixth, stays at c2 up to one
// half, falls back by two thirds and then rests at c1. AcHlsToRgb shifts h by a third at most, so
// for hues in 0..1 one wrap is enough.
double HueToChannel(double c1, double c2, double h) {
  if (h < 0) h += 1;
  if (h > 1) h -= 1;
  if (6 * h < 1) return c1 + (c2 - c1) * 6 * h;
  if (2 * h < 1) return c2;
  if (3 * h < 2) return c1 + (c2 - c1) * (2.0 / 3 - h) * 6;
  return c1;
}

}  // namespace

void AcRgbToHsv(const double in[3], double out[3]) {
  const double max = Max3(in), min = Min3(in), d = max - min;
  out[2] = max;
  // Greys, black included, leave here, before the divisions by d and max.
  if (d == 0) {
    out[0] = out[1] = 0;
    return;
  }
  out[1] = d / max;
  out[0] = Hue(in, max, d);
}

void AcHsvToRgb(const double in[3], double out[3]) {
  const double hh = in[0], s = in[1], v = in[2];
  if (s == 0) {
    out[0] = out[1] = out[2] = v;
    return;
  }
  double h = 6 * hh;
  // Hue 1 is the same as hue 0. Left at 6 it would reach the default branch with f 0 and turn pure
  // red into magenta.
  if (h == 6) h = 0;
  const std::int32_t i = ac::TruncSat(h);
  const double f = h - i;
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  double r, g, b;
  switch (i) {
    case 0: r = v; g = t; b = p; break;
    case 1: r = q; g = v; b = p; break;
    case 2: r = p; g = v; b = t; break;
    case 3: r = p; g = q; b = v; break;
    case 4: r = t; g = p; b = v; break;
    default: r = v; g = p; b = q; break;
  }
  out[0] = r;
  out[1] = g;
  out[2] = b;
}

void AcRgbToHls(const double in[3], double out[3]) {
  const double max = Max3(in), min = Min3(in), d = max - min;
  const double l = (max + min) / 2;
  out[1] = l;
  if (d == 0) {
    out[0] = out[2] = 0;
    return;
  }
  // The divisor is the largest difference this lightness allows, so s stays in 0..1: (1, 0.5, 0.5)
  // has l 0.75, d 0.5 and s 0.5 / 0.5 = 1. White does not get here, as its d is 0.
  out[2] = l < 0.5 ? d / (max + min) : d / (2 - max - min);
  out[0] = Hue(in, max, d);
}

void AcHlsToRgb(const double in[3], double out[3]) {
  const double h = in[0], l = in[1], s = in[2];
  if (s == 0) {
    out[0] = out[1] = out[2] = l;
    return;
  }
  const double c2 = l < 0.5 ? l * (1 + s) : l + s - l * s;
  const double c1 = 2 * l - c2;
  out[0] = HueToChannel(c1, c2, h + 1.0 / 3);
  out[1] = HueToChannel(c1, c2, h);
  out[2] = HueToChannel(c1, c2, h - 1.0 / 3);
}

// An unknown encoding returns early and leaves out unwritten.
void AcEncodeColor(const double v[3], void* out, std::int32_t encoding) {
  double scale[3];
  switch (encoding) {
    case AC_ENC_BYTES: scale[0] = scale[1] = scale[2] = 255; break;
    case AC_ENC_WORDS: scale[0] = scale[1] = scale[2] = 65535; break;
    case AC_ENC_HSV100: scale[0] = 359; scale[1] = scale[2] = 100; break;
    case AC_ENC_HSV255: scale[0] = 359; scale[1] = scale[2] = 255; break;
    default: return;
  }
  std::int32_t q[3];
  for (int i = 0; i < 3; ++i) {
    // Adding 0.5 rounds to nearest once the cast truncates: 0.5 in bytes is 128.0, stored as 128.
    // A full 1.0 becomes 255.5, and the cap brings it to 255.
    double x = v[i] * scale[i] + 0.5;
    if (!(x > 0)) x = 0;  // NaN included
    if (x > scale[i]) x = scale[i];
    q[i] = static_cast<std::int32_t>(x);
  }
  if (encoding == AC_ENC_BYTES) {
    auto* p = static_cast<std::uint8_t*>(out);
    for (int i = 0; i < 3; ++i) p[i] = static_cast<std::uint8_t>(q[i]);
  } else {
    std::uint16_t w[3];
    for (int i = 0; i < 3; ++i) w[i] = static_cast<std::uint16_t>(q[i]);
    std::memcpy(out, w, sizeof w);
  }
}

int AcEncodingBytes(std::int32_t encoding) {
  switch (encoding) {
    case AC_ENC_BYTES: return 3;
    case AC_ENC_WORDS: case AC_ENC_HSV100: case AC_ENC_HSV255: return 6;
    default: return 0;
  }
}

/*
 * Reduces a picture to a small RGB sample, counts its cells in 256-bin histograms and turns the
 * counts into percentiles, deviations, extrema and Lab or HSV triples. AcPrepareSceneSample must
 * come first: it fixes the sample's size, the statistics program and the sampling layout that
 * AcSampleRow then follows row by row. The sample is next rewritten as HSV, grey or RGB planes,
 * which the cell histograms read, and the result functions work on one cell of an AcChannelResult.
 * A sample passed in again counts as reused: its pixels are read in place with the source's stride
 * and are not freed with it.
 */
#include "driver/gd/correction/ac_scene_sample.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "driver/gd/correction/ac_curves.h"
#include "driver/gd/correction/ac_int.h"
#include "driver/gd/correction/ac_scene_stats.h"
#include "driver/gd/correction/ac_spaces.h"

namespace {

// The histograms below take each pixel of the scene sample (some 60 000 a picture) once per
// statistics node, and their comparisons are of the pixels against the node's ranges: a
// coverage-guided fuzzer's comparison instrumentation of them made them most of the cost of one
// scene analysis, so clang's coverage is left out of these functions (what they count still
// steers the statistics, the amounts and their coverage after them).
#if defined(__clang__)
#define AC_NO_COVERAGE __attribute__((no_sanitize("coverage")))
#else
#define AC_NO_COVERAGE
#endif


std::int32_t SpaceOf(const AcSpaceBlock* block, const double* defaults, double matrix[9], double* exponent) {
  if (matrix == nullptr || exponent == nullptr) return -1;
  if (block == nullptr) {
    for (int i = 0; i < 9; ++i) matrix[i] = defaults[i];
    *exponent = 2.2;
    return 0;
  }
  for (int i = 0; i < 9; ++i) matrix[i] = block->values[i + 3] / 10000.0;
  *exponent = (block->values[2] != 0 ? block->values[1] : block->values[0]) / 10.0;
  return 0;
}

// A converter built from a temporary definition keeps no pointer to it.
AcColorConverter* NewConverter(const double* matrix, double exponent, int invert, AcConvRequest request) {
  AcRgbDefinition d;
  if (AcMakeRgbDefinition(matrix, exponent, invert, &d) != 0) return nullptr;
  AcColorConverter* c = nullptr;
  if (AcCreateConverter(&d, request, &c) != 0) return nullptr;
  // The definition is a local of this function, so a pointer left in the converter would dangle as
  // soon as it returns.
  c->definition = nullptr;
  return c;
}

// The weights add up to 128, so the shift by 7 divides by their sum and white stays 255. For 200,
// 100, 50 the sum is 7600 + 7600 + 700 = 15900, which gives 124.
AC_NO_COVERAGE inline std::uint8_t Grey(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
  return static_cast<std::uint8_t>((76 * g + 38 * r + 14 * b) >> 7);
}

// Rounded reciprocals that replace the divisions in HsvPixel: t1[i] is about 240 * 256 / i for the
// hue and t2[i] about 255 * 256 / i for the saturation. The largest index used is 4 * 255 = 1020,
// and entry 0 is set to 0 to keep clear of a division by zero.
struct HsvTables {
  std::uint16_t t1[1024];
  std::uint16_t t2[1024];
  HsvTables() {
    t1[0] = t2[0] = 0;
    for (int i = 1; i < 1024; ++i) {
      t1[i] = static_cast<std::uint16_t>((i / 2 + 61440) / i);
      t2[i] = static_cast<std::uint16_t>((i / 2 + 65280) / i);
    }
  }
};

// Converts one pixel to hue, saturation and value, each scaled to 0..255. Grey pixels come out as
// 0, 0, 0 whatever their brightness, so white and black look alike and code that needs the
// brightness must go back to the RGB. Example: 200, 100, 50 gives hue 13, saturation 192 and value
// 200.
void HsvPixel(const HsvTables& t, std::uint8_t R, std::uint8_t G, std::uint8_t B, std::uint8_t* out) {
  if (R == G && G == B) {
    out[0] = out[1] = out[2] = 0;
    return;
  }
  const int r = 4 * R, g = 4 * G, b = 4 * B;
  // Hue is counted in quarter degrees, 1440 to the circle and 240 to each sixth, with green at 480
  // and blue at 960. For 200, 100, 50 the scaled values are 800, 400, 200, so h = (102 * 200) >> 8
  // = 79, or 19 degrees.
  int h;
  if (r < g && g < b) h = 960 - ((t.t1[b - r] * (g - r)) >> 8);
  else if (r < b && b <= g) h = 480 + ((t.t1[g - r] * (b - r)) >> 8);
  else if (b <= r && r < g) h = 480 - ((t.t1[g - b] * (r - b)) >> 8);
  else if (g <= r && r < b) h = 960 + ((t.t1[b - g] * (r - g)) >> 8);
  else if (b < g && g <= r) h = (t.t1[r - b] * (g - b)) >> 8;
  else h = (t.t1[r - g] * (g - b)) >> 8;
  // The last case has red on top and blue at or above green, which makes h zero or negative;
  // adding a full circle brings negative hues to just below 1440.
  if (h < 0) h += 1440;
  if (h >= 1440) h -= 1440;
  const int max = r > g ? (r > b ? r : b) : (g > b ? g : b);
  const int min = r < g ? (r < b ? r : b) : (g < b ? g : b);
  const std::uint32_t s = static_cast<std::uint32_t>(max - min) * t.t2[max];
  const int hue = (h >> 2) * 255 / 359;
  out[0] = static_cast<std::uint8_t>(hue > 255 ? 255 : hue);
  out[1] = static_cast<std::uint8_t>(s > 65535 ? 255 : ((s >> 8) > 255 ? 255 : (s >> 8)));
  out[2] = static_cast<std::uint8_t>((max >> 2) > 255 ? 255 : (max >> 2));
}

// Walks the pixels of a sample (new: packed RGB; reused: the source in place).
template <class F>
std::int32_t ForEachPixel(const AcSceneSample* s, bool inPlace, F f) {
  if (s == nullptr || s->pixels == nullptr || s->width <= 0 || s->height <= 0) return -1;
  const int bpp = inPlace ? s->sourceBytesPerPixel : 3;
  const int stride = inPlace ? s->sourceStride : s->rowBytes;
  for (int y = 0; y < s->height; ++y) {
    const std::uint8_t* p = s->pixels + static_cast<std::ptrdiff_t>(y) * stride;
    for (int x = 0; x < s->width; ++x, p += bpp) f(static_cast<std::size_t>(y) * s->width + x, p);
  }
  return 0;
}

// Both ends of the range belong to it.
AC_NO_COVERAGE bool InRange(const AcRangeRecord* r, int component, int v) {
  return v >= r->range[component][0] && v <= r->range[component][1];
}

// Adds one cell to a block of three 256-bin histograms and two totals. Nothing is cleared here, so
// the block must start at zero, and several cells can be gathered in one. Kind 1 counts channel 0
// only, kind 4 counts the pixels that pass the ranges, and other kinds count all three channels
// unfiltered.
AC_NO_COVERAGE std::int32_t Histogram(const AcCellDescriptor* cell, const AcRangeRecord* ranges, std::uint32_t* block,
                                      int rgbBpp, int rgbStride) {
  if (cell == nullptr || ranges == nullptr || block == nullptr || cell->variant == nullptr) return -1;
  if (ranges->kind == 4 && cell->rgb == nullptr) return -1;
  std::uint32_t* h0 = block;
  std::uint32_t* h1 = block + 256;
  std::uint32_t* h2 = block + 512;
  std::uint32_t counted = 0;
  // A cell that gives no pixel size is read as packed three-byte pixels.
  const int vbpp = cell->variantBytesPerPixel > 0 ? cell->variantBytesPerPixel : 3;
  const std::int16_t hueLow = ranges->range[4][0], hueHigh = ranges->range[4][1];
  for (int y = 0; y < cell->height; ++y) {
    const std::uint8_t* v = cell->variant + static_cast<std::ptrdiff_t>(y) * cell->sampleRowBytes;
    const std::uint8_t* c = ranges->kind == 4 ? cell->rgb + static_cast<std::ptrdiff_t>(y) * rgbStride : nullptr;
    for (int x = 0; x < cell->width; ++x, v += vbpp) {
      if (ranges->kind == 1) {
        ++h0[v[0]];
        ++counted;
        continue;
      }
      if (ranges->kind != 4) {
        ++h0[v[0]];
        ++h1[v[1]];
        ++h2[v[2]];
        ++counted;
        continue;
      }
      const std::uint8_t R = c[0], G = c[1], B = c[2];
      // The RGB pointer moves before any of the tests, because each continue below would otherwise
      // leave it behind the variant pointer, which the loop header advances.
      c += rgbBpp;
      // Greys carry no hue and HsvPixel stores them as 0, 0, 0, so counting them here would pile
      // them up in bin 0.
      if (ranges->neutral == 1 && R == G && G == B) continue;
      const int hue = v[0];
      // Limits in rising order form a plain interval. Otherwise the interval runs through the end
      // of the circle: low 240 and high 15 accept 240..255 and 0..15. Equal limits accept every
      // hue.
      if (hueLow < hueHigh) {
        if (hue < hueLow || hue > hueHigh) continue;
      } else if (!(hue <= hueHigh || hue >= hueLow)) {
        continue;
      }
      if (!InRange(ranges, 5, v[1]) || !InRange(ranges, 6, v[2])) continue;
      if (!InRange(ranges, 1, R) || !InRange(ranges, 2, G) || !InRange(ranges, 3, B)) continue;
      if (!InRange(ranges, 0, Grey(R, G, B))) continue;
      // The filter looks at both representations, but only one is counted: the variant's channels
      // when neutral is 1, the RGB values otherwise.
      if (ranges->neutral == 1) {
        ++h0[v[0]];
        ++h1[v[1]];
        ++h2[v[2]];
      } else {
        ++h0[R];
        ++h1[G];
        ++h2[B];
      }
      ++counted;
    }
  }
  // Two totals are kept because a filter can drop pixels: this one takes the whole cell, the next
  // only what was counted. Percentiles, means and deviations use the counted total, the extrema
  // use this one.
  block[kAcHistPixels] += static_cast<std::uint32_t>(cell->width) * static_cast<std::uint32_t>(cell->height);
  block[kAcHistCounted] += counted;
  return 0;
}

// Results are stored channel after channel, so with 4 cells the entry of channel 2, cell 1 is 2 *
// 4 + 1 = 9. There is no bounds check here; callers test the cell with CellOk and the channel
// count themselves.
std::int32_t& Slot(AcChannelResult* r, int channel, int cell) { return r->values[channel * r->cells + cell]; }

bool CellOk(const AcChannelResult* r, int cell) {
  return r != nullptr && r->values != nullptr && cell >= 0 && cell < r->cells;
}

// Walks up from level 0, or down from 255, until the running count passes the given share, which
// is in tenths of a percent: 5 on 60000 counted pixels is 0.5 %, so the level where the count
// first exceeds 300 is taken. If the share is never passed, as in an empty histogram, the result
// is 0 for the low side and 255 for the high side.
std::int32_t Percentile(const std::uint32_t* block, int cell, std::int32_t tenths, AcChannelResult* result, bool low) {
  if (block == nullptr || !CellOk(result, cell)) return -1;
  const std::uint32_t n = block[kAcHistCounted];
  const std::uint32_t threshold = ac::TruncSatU((tenths / 10.0) * n / 100.0);
  for (int ch = 0; ch < result->channels && ch < 3; ++ch) {
    const std::uint32_t* h = block + 256 * ch;
    std::uint64_t run = 0;
    int level = low ? 0 : 255;
    for (int i = 0; i < 256; ++i) {
      const int v = low ? i : 255 - i;
      run += h[v];
      if (run > threshold) {
        level = v;
        break;
      }
    }
    Slot(result, ch, cell) = level;
  }
  return 0;
}

// The cell's triple: the node's own result at the cell when given, else the histograms' means
// (or medians).
void CellTriple(const std::uint32_t* block, int cell, const AcChannelResult* own, bool median, int t[3]) {
  // The choice is made per channel, so an own result with fewer than three channels is completed
  // from the histograms. The mask keeps each value a byte for the converters.
  for (int ch = 0; ch < 3; ++ch) {
    if (own != nullptr && CellOk(own, cell) && ch < own->channels) {
      t[ch] = own->values[ch * own->cells + cell] & 0xFF;
    } else {
      const std::uint32_t* h = block + 256 * ch;
      t[ch] = static_cast<int>(median ? AcHistMedian(h, block[kAcHistCounted])
                                      : AcHistMean(h, static_cast<std::int32_t>(block[kAcHistCounted])));
      t[ch] &= 0xFF;
    }
  }
}

// Converts the cell's triple to Lab and stores it at the same cell of result. The triple is read
// in full before anything is written, so own and result may be the same object, and a failed
// conversion leaves result unchanged.
std::int32_t ToLab(const std::uint32_t* block, int cell, const AcChannelResult* own, bool median,
                   const AcColorConverter* c, AcChannelResult* result) {
  if (block == nullptr || c == nullptr || !CellOk(result, cell) || result->channels < 3) return -1;
  int t[3];
  CellTriple(block, cell, own, median, t);
  std::int32_t l, a, b;
  const std::int32_t rc = AcRgbToLabBytes(c, t[0], t[1], t[2], &l, &a, &b);
  if (rc != 0) return rc;
  Slot(result, 0, cell) = l;
  Slot(result, 1, cell) = a;
  Slot(result, 2, cell) = b;
  return 0;
}

std::int32_t HsvToLab(const std::uint32_t* block, int cell, const AcChannelResult* own, bool median,
                      const AcColorConverter* c, AcChannelResult* result) {
  if (block == nullptr || c == nullptr || !CellOk(result, cell) || result->channels < 3) return -1;
  int t[3];
  CellTriple(block, cell, own, median, t);
  std::int32_t l, a, b;
  // The stored hue is a byte, while the converter is given degrees. The trip is not exact: 19
  // degrees is stored as 13 and comes back as 13 * 359 / 255 = 18.
  const std::int32_t rc = AcHsvToLabBytes(c, &l, &a, &b, t[0] * 359 / 255, t[1], t[2]);
  if (rc != 0) return rc;
  Slot(result, 0, cell) = l;
  Slot(result, 1, cell) = a;
  Slot(result, 2, cell) = b;
  return 0;
}

}  // namespace

// A missing context or input space falls back to the sRGB matrix, while the output side below
// falls back to the Adobe one; both then use the exponent 2.2.
std::int32_t AcGetInputColourSpace(const AcAnalysisContext* context, double matrix[9], double* exponent) {
  return SpaceOf(context != nullptr ? context->inputSpace : nullptr, kAcSrgbD50, matrix, exponent);
}

std::int32_t AcGetOutputColourSpace(const AcAnalysisContext* context, double matrix[9], double* exponent) {
  return SpaceOf(context != nullptr ? context->outputSpace : nullptr, kAcAdobeD50, matrix, exponent);
}

// Writes matrix and exponent as fractions over 65536, cut rather than rounded: 0.5 becomes 32768 /
// 65536 and 2.2 becomes 144179 / 65536. Without a matrix the sRGB one is taken together with 2.2,
// and the exponent passed in is ignored.
std::int32_t AcMakeRgbDefinition(const double* matrix, double exponent, int invert, AcRgbDefinition* out) {
  if (out == nullptr) return -1;
  std::memset(out, 0, sizeof *out);
  const double* m = matrix != nullptr ? matrix : kAcSrgbD50;
  const double e = matrix != nullptr ? exponent : 2.2;
  for (int i = 0; i < 9; ++i) out->matrix.m[i / 3][i % 3] = {ac::TruncSat(m[i] * 65536), 65536};
  out->matrix.rows = out->matrix.columns = 3;
  out->exponent = {ac::TruncSat(e * 65536), 65536};
  out->whiteSelector = 1;
  out->invertFlag = invert != 0 ? 1 : 0;
  out->predefined = 0;
  return 0;
}

// HSV is computed from the RGB values alone, so this converter needs no colour space definition.
// The caller owns the result and releases it with AcFree.
AcColorConverter* AcNewRgbToHsvConverter() {
  AcColorConverter* c = nullptr;
  return AcCreateConverter(nullptr, {AC_KIND_RGB, AC_ENC_BYTES, AC_KIND_HSV, AC_ENC_HSV255}, &c) == 0 ? c : nullptr;
}
AcColorConverter* AcNewRgbToLabConverter(const double matrix[9], double exponent) {
  return NewConverter(matrix, exponent, 0, {AC_KIND_RGB, AC_ENC_BYTES, AC_KIND_LAB, AC_ENC_BYTES});
}
AcColorConverter* AcNewHsvToLabConverter(const double matrix[9], double exponent) {
  return NewConverter(matrix, exponent, 0, {AC_KIND_HSV, AC_ENC_HSV255, AC_KIND_LAB, AC_ENC_BYTES});
}
// Converters that start from Lab ask for the inverted definition, unlike those that end in Lab.
AcColorConverter* AcNewLabToRgbConverter(const double matrix[9], double exponent) {
  return NewConverter(matrix, exponent, 1, {AC_KIND_LAB, AC_ENC_BYTES, AC_KIND_RGB, AC_ENC_BYTES});
}
AcColorConverter* AcNewLabToHsvConverter(const double matrix[9], double exponent) {
  return NewConverter(matrix, exponent, 1, {AC_KIND_LAB, AC_ENC_BYTES, AC_KIND_HSV, AC_ENC_HSV255});
}

// Reports -1 as the hue of a grey, so callers can tell it from red at 0. Inputs are narrowed to
// bytes, so 256 would count as 0, and the outputs are written only on success.
std::int32_t AcRgbToHsvValues(const AcColorConverter* c, int r, int g, int b, std::int32_t* h, std::int32_t* s,
                              std::int32_t* v) {
  if (c == nullptr || h == nullptr || s == nullptr || v == nullptr) return -1;
  const std::uint8_t in[3] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
  std::uint16_t out[3];
  if (AcConvertPixel(c, 1, in, out) != 0) return -1;
  *h = (in[0] == in[1] && in[1] == in[2]) ? -1 : out[0];  // a colour without hue
  *s = out[1];
  *v = out[2];
  return 0;
}

// Creates and frees a converter for each call. Loops over many colours are better served by one
// converter and AcRgbToHsvValues.
std::int32_t AcRgbToHsvBytes(int r, int g, int b, std::int32_t* h, std::int32_t* s, std::int32_t* v) {
  if (h == nullptr || s == nullptr || v == nullptr) return -1;
  AcColorConverter* c = AcNewRgbToHsvConverter();
  if (c == nullptr) return -1;
  std::int32_t hh, ss, vv;
  const std::int32_t rc = AcRgbToHsvValues(c, r, g, b, &hh, &ss, &vv);
  AcFree(c);
  if (rc != 0) return -1;
  *h = hh;
  *s = ss;
  *v = vv;
  return 0;
}

std::int32_t AcRgbToLabBytes(const AcColorConverter* c, int r, int g, int b, std::int32_t* l, std::int32_t* a,
                             std::int32_t* bb) {
  if (c == nullptr || l == nullptr || a == nullptr || bb == nullptr) return -1;
  const std::uint8_t in[3] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
  std::uint8_t out[3];
  if (AcConvertPixel(c, 1, in, out) != 0) return -1;
  *l = out[0];
  *a = out[1];
  *bb = out[2];
  return 0;
}

// The outputs come before the inputs here, unlike in the sibling functions. A negative hue is
// taken as 0, so the -1 that AcRgbToHsvValues gives for greys can be passed straight in.
std::int32_t AcHsvToLabBytes(const AcColorConverter* c, std::int32_t* l, std::int32_t* a, std::int32_t* b, int hue,
                             int s, int v) {
  if (c == nullptr || l == nullptr || a == nullptr || b == nullptr) return -1;
  const std::uint16_t in[3] = {static_cast<std::uint16_t>(hue < 0 ? 0 : hue), static_cast<std::uint16_t>(s),
                               static_cast<std::uint16_t>(v)};
  std::uint8_t out[3];
  if (AcConvertPixel(c, 1, in, out) != 0) return -1;
  *l = out[0];
  *a = out[1];
  *b = out[2];
  return 0;
}

std::int32_t AcLabToRgbBytes(const AcColorConverter* c, int l, int a, int b, std::int32_t* r, std::int32_t* g,
                             std::int32_t* bb) {
  if (c == nullptr || r == nullptr || g == nullptr || bb == nullptr) return -1;
  const std::uint8_t in[3] = {static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
  std::uint8_t out[3];
  if (AcConvertPixel(c, 1, in, out) != 0) return -1;
  *r = out[0];
  *g = out[1];
  *bb = out[2];
  return 0;
}

// The hue is passed on as the converter gives it; greys are not marked with -1 as they are in
// AcRgbToHsvValues.
std::int32_t AcLabToHsvBytes(const AcColorConverter* c, int l, int a, int b, std::int32_t* h, std::int32_t* s,
                             std::int32_t* v) {
  if (c == nullptr || h == nullptr || s == nullptr || v == nullptr) return -1;
  const std::uint8_t in[3] = {static_cast<std::uint8_t>(l), static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
  std::uint16_t out[3];
  if (AcConvertPixel(c, 1, in, out) != 0) return -1;
  *h = out[0];
  *s = out[1];
  *v = out[2];
  return 0;
}

// The short side becomes 240 and the long side follows the picture's shape, up to 320: 3000 by
// 2400 gives 300 by 240, while 6000 by 4000 would need 360 and is held at 320. The sides must not
// both be zero, as the division would then be by zero; AcSetupSceneSample turns away anything
// below 240 beforehand.
void AcSceneSampleSize(std::int32_t w, std::int32_t h, std::int32_t* sw, std::int32_t* sh) {
  const std::int64_t s = w < h ? w : h, l = w < h ? h : w;
  const std::int32_t longSide = l * 240 > s * 320 ? 320 : static_cast<std::int32_t>(l * 240 / s);
  if (w <= h) {
    *sw = 240;
    *sh = longSide;
  } else {
    *sw = longSide;
    *sh = 240;
  }
}

// Fixes size, row length and colour space of the sample. The reuse flag must be set before the
// call: a new sample gets its own zeroed pixels, while a reused one keeps its pixel pointer and
// takes over the source's stride and pixel size for the in-place readers.
std::int32_t AcSetupSceneSample(const AcAnalysisContext* context, AcSceneSample* sample) {
  if (context == nullptr || sample == nullptr || context->width < 240 || context->height < 240) return -1;
  AcSceneSampleSize(context->width, context->height, &sample->width, &sample->height);
  sample->rowBytes = sample->width * 3;
  const std::int32_t rc = AcGetInputColourSpace(context, sample->matrix, &sample->exponent);
  if (rc != 0) return rc;
  if (sample->reuse == 0) {
    sample->pixels = static_cast<std::uint8_t*>(
        std::calloc(static_cast<std::size_t>(sample->height) * static_cast<std::size_t>(sample->rowBytes), 1));
    if (sample->pixels == nullptr) return -1;
  } else {
    sample->sourceStride = context->rowStride;
    sample->sourceBytesPerPixel = context->colourMode == 5 ? 4 : 3;
  }
  return 0;
}

// Describes a pixel layout in one word: bytes per channel in the top four bits, then the channel
// count, then the positions of the three colours at bits 12, 8 and 4, as AcSampleRow unpacks them.
// A 16-bit part replaces the top four bits by 2. A mode above 6 leaves the word as it was and
// still returns 0.
std::int32_t AcPixelLayoutWord(const AcSamplePart* part, std::uint32_t* word) {
  if (part == nullptr || word == nullptr) return -1;
  static constexpr std::uint32_t kWords[7] = {0x13010120, 0x13012100, 0x14111230, 0x14412103,
                                              0x14113213, 0x14410120, 0x13010120};
  if (part->colourMode <= 6) {
    const std::uint32_t w = kWords[part->colourMode];
    *word = part->bitsPerChannel == 16 ? ((w & 0x0FFFFFFF) | 0x20000000) : w;
  }
  return 0;
}

// Crops the source around its centre to the sample's proportions. For 6000 by 4000 and a 320 by
// 240 sample, the width kept is 4000 * 320 / 240 = 5333, so 667 columns go: 333 on the left and
// 334 on the right, the odd one at the far side.
std::int32_t AcBuildSamplingLayout(AcSamplingLayout* layout, const AcSamplePart* source, const AcSamplePart* sample) {
  if (layout == nullptr || source == nullptr || sample == nullptr) return -1;
  layout->source = *source;
  layout->sample = *sample;
  AcPixelLayoutWord(source, &layout->sourceWord);
  AcPixelLayoutWord(sample, &layout->sampleWord);
  const std::int64_t W = source->width, H = source->height, Sw = sample->width, Sh = sample->height;
  if (Sw <= 0 || Sh <= 0) return -1;
  std::int64_t X = 0, Y = 0;
  if (W * Sh > H * Sw) X = W - H * Sw / Sh;
  else Y = H - W * Sh / Sw;
  // The crops are added to what the layout already holds, so it must come in zeroed, as the calloc
  // in AcSetupSampling provides.
  layout->cropLeft += static_cast<std::int32_t>(X / 2);
  layout->cropRight += static_cast<std::int32_t>(X / 2 + (X & 1));
  layout->cropTop += static_cast<std::int32_t>(Y / 2);
  layout->cropBottom += static_cast<std::int32_t>(Y / 2 + (Y & 1));
  return 0;
}

// Needs the sample's width and height, so AcSetupSceneSample has to run first. The source may not
// be smaller than the sample. The layout is attached only when complete; on each failure it is
// freed here.
std::int32_t AcSetupSampling(const AcAnalysisContext* context, AcSceneSample* sample) {
  if (context == nullptr || sample == nullptr) return -1;
  if (context->colourMode < 0 || context->colourMode > 6) return -1;
  if (context->bitsPerChannel != 8 && context->bitsPerChannel != 16) return -1;
  if (context->width < sample->width || context->height < sample->height) return -1;
  auto* layout = static_cast<AcSamplingLayout*>(std::calloc(1, sizeof(AcSamplingLayout)));
  if (layout == nullptr) return -1;
  const AcSamplePart src{context->width, context->height, static_cast<std::uint32_t>(context->colourMode),
                         static_cast<std::uint32_t>(context->bitsPerChannel)};
  const AcSamplePart smp{sample->width, sample->height, 0, 8};
  if (AcBuildSamplingLayout(layout, &src, &smp) != 0) {
    std::free(layout);
    return -1;
  }
  if (context->colourMode == 6) {
    // The converter writes RGB at the source's own byte depth, because AcSampleRow reads the
    // converted pixel with the same layout word as an unconverted one.
    const std::int32_t bytes = static_cast<std::int32_t>(layout->sourceWord >> 28);
    AcColorConverter* c = nullptr;
    if (AcCreateConverter(nullptr, {AC_KIND_YCC, context->bitsPerChannel, AC_KIND_RGB, 8 * bytes}, &c) != 0) {
      std::free(layout);
      return -1;
    }
    layout->converter = c;
  }
  sample->layout = layout;
  return 0;
}

// Frees the sample itself too, so the caller's pointer is dead afterwards. The converter goes
// before the layout that holds it, and pixels are freed only when the sample allocated them.
void AcFreeSceneSample(AcSceneSample* sample) {
  if (sample == nullptr) return;
  AcFreeStatsProgram(&sample->program);
  if (sample->layout != nullptr) {
    if (sample->layout->converter != nullptr) AcFree(sample->layout->converter);
    std::free(sample->layout);
  }
  if (sample->reuse == 0) std::free(sample->pixels);
  std::free(sample);
}

// Creates a sample when the holder is empty and otherwise sets up the one it holds again as
// reused. If a step fails, a new sample is freed and the holder stays null, while an existing one
// remains with the caller.
std::int32_t AcPrepareSceneSample(const AcAnalysisContext* context, const AcEngineSettings* settings,
                                  AcSceneSample** holder) {
  if (holder == nullptr || settings == nullptr) return -1;
  AcSceneSample* s = *holder;
  const bool existing = s != nullptr;
  if (!existing) {
    s = static_cast<AcSceneSample*>(std::calloc(1, sizeof(AcSceneSample)));
    if (s == nullptr) return -1;
  }
  // This has to be set before the set-up, which decides by it whether to allocate pixels, and
  // AcFreeSceneSample later decides by it whether to free them.
  s->reuse = existing ? 1 : 0;
  std::int32_t rc = AcSetupSceneSample(context, s);
  if (rc == 0) rc = AcBuildStatsProgram(settings, &s->program);
  if (rc == 0) rc = AcSetupSampling(context, s);
  if (rc != 0) {
    if (!existing) AcFreeSceneSample(s);
    return rc;
  }
  *holder = s;
  return 0;
}

// Feeds count source pixels, the first at column x0 of row y, into the sample. Rows are picked by
// nearest match, but columns are averaged when the source is wider. The sums last for one call
// only, so a sample column is averaged in full only when its source pixels come together. Rows
// that are not needed return 0 and write nothing.
std::int32_t AcSampleRow(const AcSamplingLayout* layout, const std::uint8_t* row, std::uint8_t* sample,
                         std::int32_t x0, std::int32_t y, std::int32_t count) {
  if (layout == nullptr || row == nullptr || sample == nullptr) return -1;
  const std::int64_t W = layout->source.width, H = layout->source.height;
  const std::int64_t Sw = layout->sample.width, Sh = layout->sample.height;
  const std::int64_t T = layout->cropTop, B = layout->cropBottom, L = layout->cropLeft, R = layout->cropRight;
  const std::int64_t Ch = H - T - B, Cw = W - L - R;
  if (y < T || y >= H - B) return 0;
  if (Ch <= 0 || Cw <= 0 || Sw <= 0 || Sh <= 0) return 0;
  // Nearest source row of each sample row, in 64 bits (32-bit products overflow for sources of
  // some 26 000 pixels).
  const std::int64_t o = Sh * (y - T) * 256 / Ch + 128;
  std::int64_t s = o >> 8;
  // Maps the sample row back and accepts only the source row it came from, so one source row
  // serves each sample row. With 4000 rows for 240, rows 16 and 17 both lead to sample row 1,
  // which maps back to 17; row 16 is skipped.
  if (((Ch * s * 256 / Sh + 128) >> 8) != y - T) return 0;
  s = ac::Clamp<std::int64_t>(s, 0, Sh - 1);
  // Source columns per sample column in 256ths. Above 256 the columns are averaged, otherwise each
  // pixel is written directly.
  const std::int64_t ratio = (Cw << 8) / Sw;
  if (count <= 0) return 0;

  const std::uint32_t sw = layout->sourceWord, dw = layout->sampleWord;
  const int sBytes = static_cast<int>(sw >> 28), sChannels = static_cast<int>((sw >> 24) & 15);
  const int dBytes = static_cast<int>(dw >> 28), dChannels = static_cast<int>((dw >> 24) & 15);
  if (sBytes < 1 || sBytes > 2 || dBytes < 1 || dBytes > 2 || sChannels < 3 || dChannels < 3) return -1;
  const int sPos[3] = {static_cast<int>((sw >> 12) & 3), static_cast<int>((sw >> 8) & 3), static_cast<int>((sw >> 4) & 3)};
  const int dPos[3] = {static_cast<int>((dw >> 12) & 3), static_cast<int>((dw >> 8) & 3), static_cast<int>((dw >> 4) & 3)};
  const int sPixel = sBytes * sChannels, dPixel = dBytes * dChannels;
  std::uint8_t* out = sample + s * Sw * dPixel;
  const bool ycc = layout->source.colourMode == 6;

  // Values are held at 16-bit scale, so a one-byte sample needs the extra division by 256. Two
  // 8-bit pixels of 100 and 103 add up to 51968, and 51968 / (2 * 256) = 101.
  auto write = [&](std::int64_t column, const std::uint64_t v[3], std::uint64_t divisor) {
    std::uint8_t* p = out + column * dPixel;
    for (int k = 0; k < 3; ++k) {
      if (dBytes == 2) {
        const std::uint16_t w = static_cast<std::uint16_t>(v[k] / divisor);
        std::memcpy(p + 2 * dPos[k], &w, 2);
      } else {
        p[dPos[k]] = static_cast<std::uint8_t>(v[k] / (divisor * 256));
      }
    }
  };

  std::uint64_t prev[3] = {0, 0, 0};
  std::uint64_t sum[3] = {0, 0, 0};
  std::uint64_t n = 0;
  std::int64_t group = -1;
  // Sample column of source column x: Sw (x - L) / Cw, kept as a running quotient.
  std::int64_t x = x0;
  std::int64_t column = 0, rest = 0;
  bool started = false;
  for (std::int32_t k = 0; k < count; ++k, ++x) {
    const std::uint8_t* p = row + static_cast<std::int64_t>(k) * sPixel;
    if (x < L || x >= W - R) continue;
    if (!started) {
      const std::int64_t num = Sw * (x - L);
      column = num / Cw;
      rest = num % Cw;
      started = true;
    } else {
      // Steps the quotient without a division per pixel. With 320 sample columns for 5333 source
      // columns, the 17th step makes rest 5440, so column becomes 1 and 107 is left over.
      rest += Sw;
      while (rest >= Cw) {
        rest -= Cw;
        ++column;
      }
    }
    const std::int64_t c = column > Sw - 1 ? Sw - 1 : column;
    std::uint64_t v[3];
    const std::uint8_t* src = p;
    std::uint8_t scratch[8];
    if (ycc) {
      if (AcConvertPixel(layout->converter, 1, p, scratch) != 0) {
        // A pixel that cannot be converted repeats the one before it, or counts as black at the
        // start of the call.
        for (int i = 0; i < 3; ++i) v[i] = prev[i];
        src = nullptr;
      } else {
        src = scratch;
      }
    }
    if (src != nullptr) {
      for (int i = 0; i < 3; ++i) {
        if (sBytes == 2) {
          std::uint16_t w;
          std::memcpy(&w, src + 2 * sPos[i], 2);
          v[i] = w;
        } else {
          v[i] = static_cast<std::uint64_t>(src[sPos[i]]) << 8;
        }
      }
    }
    for (int i = 0; i < 3; ++i) prev[i] = v[i];
    if (ratio > 256) {
      // Source columns arrive in order, so a change of column means the previous average is
      // complete and can be written.
      if (c != group) {
        if (n > 0) write(group, sum, n);
        group = c;
        n = 0;
        sum[0] = sum[1] = sum[2] = 0;
      }
      for (int i = 0; i < 3; ++i) sum[i] += v[i];
      ++n;
    } else {
      write(c, v, 1);
    }
  }
  // The last column has no successor to trigger its write, so it is flushed here.
  if (ratio > 256 && n > 0) write(group, sum, n);
  return 0;
}

// The tables are built once, on the first call, and kept, which suits single pixels. The sample
// walkers below build their own set for each pass.
void AcHsvBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t out[3]) {
  static const HsvTables tables;
  HsvPixel(tables, r, g, b, out);
}

// Reads the sample's own packed RGB and writes three bytes per pixel, so out must hold width *
// height * 3 bytes.
std::int32_t AcRgbToHsvSample(const AcSceneSample* s, std::uint8_t* out) {
  if (out == nullptr) return -1;
  const HsvTables t;
  return ForEachPixel(s, false, [&](std::size_t i, const std::uint8_t* p) { HsvPixel(t, p[0], p[1], p[2], out + 3 * i); });
}

// Reads the pixels in place with the source's stride and pixel size. Those are set only for a
// reused sample; in a new one both are zero.
std::int32_t AcSourceToHsvSample(const AcSceneSample* s, std::uint8_t* out) {
  if (out == nullptr) return -1;
  const HsvTables t;
  return ForEachPixel(s, true, [&](std::size_t i, const std::uint8_t* p) { HsvPixel(t, p[0], p[1], p[2], out + 3 * i); });
}

std::int32_t AcCopySourceRgb(const AcSceneSample* s, std::uint8_t* out) {
  if (out == nullptr) return -1;
  return ForEachPixel(s, true, [&](std::size_t i, const std::uint8_t* p) { std::memcpy(out + 3 * i, p, 3); });
}

// The grey value is written three times to keep the three-byte layout of the other planes, so the
// histograms can read any of them alike.
std::int32_t AcSourceToGreySample(const AcSceneSample* s, std::uint8_t* out) {
  if (out == nullptr) return -1;
  return ForEachPixel(s, true, [&](std::size_t i, const std::uint8_t* p) {
    out[3 * i] = out[3 * i + 1] = out[3 * i + 2] = Grey(p[0], p[1], p[2]);
  });
}

// Here the RGB plane is packed like the variant and shares its row length; the source version
// below walks the RGB with the source's own stride and pixel size.
std::int32_t AcCellHistogram(const AcCellDescriptor* cell, const AcRangeRecord* ranges, std::uint32_t* block) {
  if (cell == nullptr) return -1;
  return Histogram(cell, ranges, block, 3, cell->sampleRowBytes);
}

std::int32_t AcSourceCellHistogram(const AcCellDescriptor* cell, const AcRangeRecord* ranges, std::uint32_t* block) {
  if (cell == nullptr) return -1;
  return Histogram(cell, ranges, block, cell->sourceBytesPerPixel, cell->sourceStride);
}

std::int32_t AcLowPercentile(const std::uint32_t* block, int cell, std::int32_t tenths, AcChannelResult* result) {
  return Percentile(block, cell, tenths, result, true);
}

std::int32_t AcHighPercentile(const std::uint32_t* block, int cell, std::int32_t tenths, AcChannelResult* result) {
  return Percentile(block, cell, tenths, result, false);
}

// Computes the standard deviation in whole numbers, with the mean cut down: half the pixels at 100
// and half at 110 give mean 105, variance 25 and deviation 5. An empty histogram gives 0. For a
// full sample of 320 by 240 the sum of squares reaches about 1.25 billion, which fits 32 bits.
std::int32_t AcChannelDeviation(const std::uint32_t* block, int cell, AcChannelResult* result) {
  if (block == nullptr || !CellOk(result, cell)) return -1;
  const std::uint32_t n = block[kAcHistCounted];
  for (int ch = 0; ch < result->channels && ch < 3; ++ch) {
    const std::uint32_t* h = block + 256 * ch;
    std::uint32_t mean = 0, variance = 0;
    if (n != 0) {
      std::uint32_t sum = 0;
      for (std::uint32_t i = 0; i < 256; ++i) sum += i * h[i];
      mean = sum / n;
      std::uint32_t acc = 0;
      for (std::uint32_t i = 0; i < 256; ++i) {
        const std::uint32_t d = i - mean;  // unsigned: (i - mean)^2 wraps to the same square
        acc += h[i] * (d * d);
      }
      variance = acc / n;
    }
    Slot(result, ch, cell) = AcIntSqrt(static_cast<std::int32_t>(variance & 0x7FFFFFFF));
  }
  return 0;
}

std::int32_t AcChannelExtrema(const std::uint32_t* block, const std::int16_t params[3], AcExtremaResult* result) {
  if (block == nullptr || params == nullptr || result == nullptr || result->channel == nullptr) return -1;
  for (int ch = 0; ch < result->channels && ch < 3; ++ch) {
    AcExtremaChannel& e = result->channel[ch];
    // The finder keeps at most clamp(max, 1, 128) of each; the storage holds capacity.
    const std::int32_t limit = params[2] < result->capacity ? params[2] : result->capacity;
    const std::int32_t rc = AcHistExtrema(block + 256 * ch, block[kAcHistPixels], params[0], params[1],
                                          limit < 1 ? 1 : limit, &e.peakCount, e.peakPos, e.peakHeight,
                                          &e.valleyCount, e.valleyPos, e.valleyHeight);
    if (rc != 0) return rc;
  }
  return 0;
}

// Replaces the cell's RGB by its HSV in place, so it must run once per result; a second run would
// take HSV for RGB. The block is only tested for null and its counts are not read.
std::int32_t AcResultToHsv(const std::uint32_t* block, int cell, const AcColorConverter* converter,
                           AcChannelResult* result) {
  if (block == nullptr || converter == nullptr || !CellOk(result, cell) || result->channels < 3) return -1;
  std::int32_t h, s, v;
  const std::int32_t rc = AcRgbToHsvValues(converter, Slot(result, 0, cell) & 0xFF, Slot(result, 1, cell) & 0xFF,
                                           Slot(result, 2, cell) & 0xFF, &h, &s, &v);
  if (rc != 0) return rc;
  // Brings degrees to the byte scale of the HSV planes. The -1 of a grey becomes -255 / 359, which
  // cuts to 0.
  Slot(result, 0, cell) = h * 255 / 359;
  Slot(result, 1, cell) = s;
  Slot(result, 2, cell) = v;
  return 0;
}

// Works in place like AcResultToHsv, so the cell must still hold RGB when this is called.
std::int32_t AcResultToLab(const std::uint32_t* block, int cell, const AcColorConverter* converter,
                           AcChannelResult* result) {
  if (block == nullptr || converter == nullptr || !CellOk(result, cell) || result->channels < 3) return -1;
  std::int32_t l, a, b;
  const std::int32_t rc = AcRgbToLabBytes(converter, Slot(result, 0, cell) & 0xFF, Slot(result, 1, cell) & 0xFF,
                                          Slot(result, 2, cell) & 0xFF, &l, &a, &b);
  if (rc != 0) return rc;
  Slot(result, 0, cell) = l;
  Slot(result, 1, cell) = a;
  Slot(result, 2, cell) = b;
  return 0;
}

// The mean result may be null; the means are then computed from the histograms, which must hold
// RGB counts for the Lab values to make sense.
std::int32_t AcMeanLab(const std::uint32_t* block, int cell, const AcChannelResult* mean, const AcColorConverter* c,
                       AcChannelResult* result) {
  return ToLab(block, cell, mean, false, c, result);
}
std::int32_t AcMedianLab(const std::uint32_t* block, int cell, const AcChannelResult* median,
                         const AcColorConverter* c, AcChannelResult* result) {
  return ToLab(block, cell, median, true, c, result);
}
// For histograms counted on an HSV plane: the triple is taken as hue, saturation and value, and
// the hue byte is turned into degrees before the conversion.
std::int32_t AcMeanHsvLab(const std::uint32_t* block, int cell, const AcChannelResult* mean,
                          const AcColorConverter* c, AcChannelResult* result) {
  return HsvToLab(block, cell, mean, false, c, result);
}
std::int32_t AcMedianHsvLab(const std::uint32_t* block, int cell, const AcChannelResult* median,
                            const AcColorConverter* c, AcChannelResult* result) {
  return HsvToLab(block, cell, median, true, c, result);
}

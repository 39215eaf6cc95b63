/*
 * Turns fixed L*a*b* byte samples into the RGB bytes and HSV words that the correction settings
 * hold, using the matrix and gamma of a work configuration. The reference colours are converted in
 * the reference space and the adjustment defaults in the image space. For the latter, a default
 * image still in L*a*b* is adjusted by the mode's levels and then converted or copied field by
 * field into the settings. Each conversion pass creates its own pair of converters and frees them
 * on return, so the passes share nothing but constant tables. A failed conversion does not stop a
 * pass; it makes the final result -1.
 */
#include "driver/gd/correction/ac_reference.h"

#include <cstring>

#include "driver/gd/correction/ac_converter.h"
#include "driver/gd/correction/ac_scene_sample.h"

namespace {

using Triple = std::uint8_t[3];

// Range groups: the sample whose component k gives each limit (low 0, high 0, low 1, high 1,
// low 2, high 2).
constexpr std::uint8_t kRangeGroups[5][6][3] = {
    {{142, 131, 159}, {119, 169, 107}, {154, 128, 128}, {147, 115, 125}, {78, 105, 124}, {231, 75, 119}},
    {{145, 108, 161}, {136, 86, 141}, {151, 122, 135}, {133, 75, 189}, {39, 116, 142}, {237, 88, 175}},
    {{138, 95, 118}, {95, 142, 91}, {145, 125, 122}, {80, 121, 81}, {117, 118, 104}, {197, 112, 92}},
    {{116, 164, 135}, {142, 131, 159}, {154, 128, 128}, {123, 152, 149}, {124, 152, 149}, {209, 165, 160}},
    {{116, 164, 135}, {142, 131, 159}, {123, 152, 149}, {98, 178, 181}, {124, 152, 149}, {209, 165, 160}},
};
// L*a*b* byte samples, like the range groups. The averages of their second and third HSV
// components become lower limits; the averaging divides by a literal 6, so the number of samples
// cannot change alone.
constexpr std::uint8_t kMeanListA[6][3] = {{75, 139, 132}, {87, 125, 140}, {81, 113, 136},
                                           {82, 117, 124}, {69, 132, 116}, {76, 142, 121}};
constexpr std::uint8_t kMeanListB[6][3] = {{138, 194, 170}, {204, 115, 200}, {176, 36, 185},
                                           {181, 67, 111}, {89, 166, 52}, {147, 203, 91}};
// Pairs of low and high limit, stored as they stand without any colour conversion.
constexpr std::int16_t kFixedRanges[6][2] = {{1, 254}, {0, 6}, {248, 255}, {16, 255}, {0, 1}, {0, 0}};

// Converter B (L*a*b* bytes to RGB bytes) and D (L*a*b* bytes to HSV words) of one colour space.
struct SpaceConverters {
  // Both converters are owned here and released by the destructor. Copying the object would
  // release them twice, so keep it a local that is not passed by value.
  AcColorConverter* b = nullptr;
  AcColorConverter* d = nullptr;
  // Set by any failing conversion and not cleared again, so a caller can convert a whole table and
  // test once at the end.
  bool failed = false;
  SpaceConverters(const double matrix[9], double gamma) {
    b = AcNewLabToRgbConverter(matrix, gamma);
    d = AcNewLabToHsvConverter(matrix, gamma);
  }
  ~SpaceConverters() {
    if (b) AcFree(b);
    if (d) AcFree(d);
  }
  // Must be tested before B or D is used, because both hand the converter pointer on without a
  // check.
  bool ok() const { return b != nullptr && d != nullptr; }
  void B(const std::uint8_t in[3], std::uint8_t out[3]) {
    std::int32_t r = 0, g = 0, bb = 0;
    // The results start at 0, so they are defined even if a failing call writes nothing. The casts
    // below keep the low 8 bits.
    if (AcLabToRgbBytes(b, in[0], in[1], in[2], &r, &g, &bb) != 0) failed = true;
    out[0] = static_cast<std::uint8_t>(r);
    out[1] = static_cast<std::uint8_t>(g);
    out[2] = static_cast<std::uint8_t>(bb);
  }
  void D(const std::uint8_t in[3], std::int32_t out[3]) {
    out[0] = out[1] = out[2] = 0;
    if (AcLabToHsvBytes(d, in[0], in[1], in[2], &out[0], &out[1], &out[2]) != 0) failed = true;
  }
};

// A level of the mode picks a column; another value takes the last one.
std::int32_t ByLevel(std::int32_t level, const std::int32_t (&column)[7]) {
  // Levels 0 to 5 index directly; for the contrast column, level 5 gives 16 and level 9 or -1
  // gives the last entry, 4. A braced list with fewer than seven values would still compile, with
  // zeros at its end, so write out all seven.
  return level >= 0 && level <= 5 ? column[level] : column[6];
}

// Keeps the low 8 bits. The largest column value passed through it is 209, so nothing is lost.
std::uint8_t Byte(std::int32_t v) { return static_cast<std::uint8_t>(v); }

void Quad(std::uint8_t out[4], std::uint8_t a, std::uint8_t b, std::uint8_t c) {
  out[0] = 0;
  out[1] = a;
  out[2] = b;
  out[3] = c;
}

// The default image: the layout of the adjustment defaults, the target level in its first byte.
AcAdjustDefaults DefaultImage() {
  // Value initialisation matters: the quads and the list entries not assigned below must read as
  // 0.
  AcAdjustDefaults t{};
  t.targetLuma = 155;  // target level
  t.defaultsVersion = 5;
  t.contrastDefault = 4;
  t.levelCValue = 4;
  // Three L*a*b* bytes from index 0. The converted form differs: a zero byte first, then RGB from
  // index 1.
  const std::uint8_t keys[4][3] = {{176, 38, 196}, {54, 151, 66}, {215, 139, 135}, {128, 204, 185}};
  for (int i = 0; i < 4; ++i) std::memcpy(t.keyColours[i], keys[i], 3);
  t.saturationDefault = 120;
  t.greenDefault = 13;
  t.blueDefault = 13;
  t.redHighDefault = 17;
  t.constant13 = 13;
  t.sharpenDefault = 200;
  t.defaultB = 100;
  t.defaultC = 64;
  t.regionScoreMin = 800;
  t.defaultD = 12;
  t.defaultE = 236;
  t.defaultF = 100;
  t.defaultG = -18;
  t.defaultH[0] = -1600;
  t.defaultH[1] = 3600;
  t.defaultH[2] = 400;
  t.defaultH[3] = 3600;
  t.defaultI = 178;
  t.defaultJ = 127;
  t.nearWhite[0] = 252;
  t.nearWhite[1] = 128;
  t.nearWhite[2] = 128;
  // Seven of the 40 entries get a sample; the others stay (0, 0, 0) and are converted like the
  // rest. Storage is by component first, then entry.
  const struct { int entry; std::int16_t v[3]; } list[] = {
      {0, {67, 17, 21}},     {6, {94, 96, 153}},   {7, {115, 104, 160}}, {8, {153, 98, 168}},
      {10, {102, 118, 74}}, {11, {140, 112, 82}}, {12, {179, 114, 97}},
  };
  for (const auto& e : list) {
    for (int k = 0; k < 3; ++k) {
      t.colourListA[k][e.entry] = e.v[k];
      t.colourListB[k][e.entry] = e.v[k];
    }
  }
  for (int i = 0; i < 40; ++i) {
    t.listBytesA[i] = 10;
    t.listBytesB[i] = (i == 5 || i == 6 || (i >= 10 && i <= 14)) ? 10 : 8;
    t.listBytesC[i] = (i >= 10 && i <= 14) ? 0 : 10;
  }
  for (int k = 0; k < 6; ++k) {
    t.refRgb[k][0] = 171;
    t.refRgb[k][1] = 145;
    t.refRgb[k][2] = 148;
  }
  // L*a*b* bytes held in 16-bit fields, because the same fields take HSV words after conversion,
  // where a hue can exceed 255.
  const std::int16_t levels[6][3] = {{165, 131, 142}, {164, 138, 162}, {164, 159, 188},
                                     {166, 161, 152}, {165, 153, 124}, {166, 132, 124}};
  std::memcpy(t.refLevels, levels, sizeof levels);
  const std::uint8_t a[24] = {0, 0, 25, 88, 0, 0, 70, 150, 0, 0, 100, 200, 0, 31, 32, 62, 0, 54, 55, 106, 0, 0, 82, 189};
  std::memcpy(t.byteTableA, a, sizeof a);
  const std::uint8_t b[6] = {255, 204, 204, 204, 153, 255};
  std::memcpy(t.byteTableB, b, sizeof b);
  const std::uint8_t tail[6] = {3, 0, 241, 0, 6, 0};
  std::memcpy(t.tail, tail, sizeof tail);
  return t;
}

}  // namespace

// Null arguments return -1 with the output untouched. Any later failure leaves it cleared or
// filled with unusable values, so the result code must be checked before reading it.
std::int32_t AcPrepareReferenceColours(const AcWorkConfig* config, AcReferenceColours* out) {
  if (config == nullptr || out == nullptr) return -1;
  std::memset(out, 0, sizeof *out);
  double matrix[9], gamma;
  if (AcGetSpaceMatrix(config, matrix, &gamma) != 0) return -1;
  SpaceConverters cv(matrix, gamma);
  if (!cv.ok()) return -1;
  for (int g = 0; g < 5; ++g) {
    for (int k = 0; k < 3; ++k) {
      std::int32_t lo[3], hi[3];
      // For component k, samples 2k and 2k + 1 are converted whole and just component k of each is
      // kept. The limits are stored in table order, not sorted.
      cv.D(kRangeGroups[g][2 * k], lo);
      cv.D(kRangeGroups[g][2 * k + 1], hi);
      std::int32_t l = lo[k], h = hi[k];
      // The hue is scaled from 0..359 to 0..255 so that it fits a byte range; 180 gives 45900 /
      // 359 = 127, truncated.
      if (k == 0) {
        l = l * 255 / 359;
        h = h * 255 / 359;
      }
      out->groupRanges[g][k] = {static_cast<std::int16_t>(l), static_cast<std::int16_t>(h)};
    }
  }
  // Two neutral colours, a and b at 128, differing in lightness alone; their RGB values bound each
  // channel.
  const std::uint8_t lowWhite[3] = {252, 128, 128}, highWhite[3] = {255, 128, 128};
  std::uint8_t lw[3], hw[3];
  cv.B(lowWhite, lw);
  cv.B(highWhite, hw);
  for (int k = 0; k < 3; ++k) out->whiteRanges[k] = {lw[k], hw[k]};
  // Averages components 1 and 2 over the list, leaving out the hue, and opens each range upwards
  // to 255. The division truncates: a sum of 605 gives 100.
  auto means = [&](const std::uint8_t (&list)[6][3], AcRange16 (&pairs)[2]) {
    std::int32_t sum1 = 0, sum2 = 0;
    for (const auto& s : list) {
      std::int32_t d[3];
      cv.D(s, d);
      sum1 += d[1];
      sum2 += d[2];
    }
    pairs[0] = {static_cast<std::int16_t>(sum1 / 6), 255};
    pairs[1] = {static_cast<std::int16_t>(sum2 / 6), 255};
  };
  means(kMeanListA, out->meanRangesA);
  means(kMeanListB, out->meanRangesB);
  for (int i = 0; i < 6; ++i) out->fixedRanges[i] = {kFixedRanges[i][0], kFixedRanges[i][1]};
  out->flagA = 1;
  out->detectRegions = 1;
  out->maxRegions = 10;
  out->minRegionSize = 20;
  out->maxRegionSize = 240;
  out->regionMask = 15;
  out->regionModeA = 2;
  out->regionModeB = 3;
  for (auto& a : out->regionArea) a = -1;
  out->regionThreshold = 500;
  out->regionLimit = 0;
  // Tested last, after every conversion has had its chance to set the flag.
  return cv.failed ? -1 : 0;
}

// The result is still in L*a*b*: targetLuma is a lightness here and becomes an RGB luma in
// AcBuildAdjustDefaults.
std::int32_t AcFillAdjustDefaults(const AcModeInfo* mode, AcAdjustDefaults* t) {
  if (mode == nullptr || t == nullptr) return -1;
  *t = DefaultImage();
  t->targetLuma = Byte(ByLevel(mode->levelB, {155, 113, 130, 155, 177, 209, 155}));
  // Level 0 is a choice of its own, not the default: it gives contrast 0, while a value outside 0
  // to 5 gives 4.
  t->contrastDefault = Byte(ByLevel(mode->levelA, {0, 0, 2, 4, 8, 16, 4}));
  t->levelCValue = Byte(ByLevel(mode->levelC, {0, 4, 2, 4, 6, 4, 4}));
  t->saturationDefault = Byte(ByLevel(mode->levelD, {0, 96, 112, 128, 144, 160, 120}));
  // Stored in 16 bits without Byte, since 300 does not fit in 8.
  t->sharpenDefault = static_cast<std::int16_t>(ByLevel(mode->enlargeKind, {0, 75, 100, 150, 200, 300, 200}));
  t->greenDefault = Byte(ByLevel(mode->levelE, {13, 7, 13, 20, 20, 20, 13}));
  t->blueDefault = Byte(ByLevel(mode->levelF, {13, 7, 13, 20, 20, 20, 13}));
  t->redHighDefault = Byte(ByLevel(mode->levelG, {17, 7, 17, 34, 51, 68, 17}));
  t->constant13 = 13;
  std::memset(t->levelEQuad, 0, 4);
  std::memset(t->levelFQuad, 0, 4);
  std::memset(t->levelHQuad, 0, 4);
  // Levels other than 4 and 5 leave the quad all zero. The quads are later copied without
  // conversion.
  if (mode->levelE == 4) Quad(t->levelEQuad, 216, 226, 216);
  if (mode->levelE == 5) Quad(t->levelEQuad, 196, 211, 196);
  if (mode->levelF == 4) Quad(t->levelFQuad, 241, 246, 246);
  if (mode->levelF == 5) Quad(t->levelFQuad, 226, 236, 236);
  if (mode->levelH == 4) Quad(t->levelHQuad, 231, 206, 206);
  if (mode->levelH == 5) Quad(t->levelHQuad, 211, 191, 186);
  t->regionScoreMin = mode->modeClass == 2 ? 500 : 800;
  // Keeps the low byte: 261 is stored as 5.
  t->defaultsVersion = static_cast<std::uint8_t>(mode->infoVersion & 0xFF);
  return 0;
}

// Writes the adjust part alone and leaves settings->reference as it was. The part is cleared first
// and then filled field by field, so a field added to the defaults stays 0 in the settings until
// it is also copied or converted here.
std::int32_t AcBuildAdjustDefaults(const AcWorkConfig* config, const AcModeInfo* mode, AcEngineSettings* settings) {
  if (config == nullptr || mode == nullptr || settings == nullptr) return -1;
  AcAdjustDefaults& a = settings->adjust;
  std::memset(&a, 0, sizeof a);
  double matrix[9], gamma;
  if (AcGetImageSpaceMatrix(config, matrix, &gamma) != 0) return -1;
  SpaceConverters cv(matrix, gamma);
  if (!cv.ok()) return -1;
  AcAdjustDefaults t;
  AcFillAdjustDefaults(mode, &t);

  const std::uint8_t target[3] = {t.targetLuma, 128, 128};
  std::uint8_t rgb[3];
  cv.B(target, rgb);
  // The weights add up to 128, so the shift by 7 normalises them: a grey of 155 gives 155, and 255
  // stays 255 without overflowing the byte.
  a.targetLuma = static_cast<std::uint8_t>((38 * rgb[0] + 76 * rgb[1] + 14 * rgb[2]) >> 7);
  a.defaultsVersion = t.defaultsVersion;
  a.contrastDefault = t.contrastDefault;
  a.levelCValue = t.levelCValue;
  for (int i = 0; i < 4; ++i) {
    a.keyColours[i][0] = 0;
    cv.B(t.keyColours[i], &a.keyColours[i][1]);
  }
  a.saturationDefault = t.saturationDefault;
  a.greenDefault = t.greenDefault;
  a.blueDefault = t.blueDefault;
  a.redHighDefault = t.redHighDefault;
  a.constant13 = t.constant13;
  a.sharpenDefault = t.sharpenDefault;
  a.defaultB = t.defaultB;
  a.defaultC = t.defaultC;
  std::memcpy(a.levelEQuad, t.levelEQuad, 4);
  std::memcpy(a.levelFQuad, t.levelFQuad, 4);
  std::memcpy(a.fixedQuad, t.fixedQuad, 4);
  std::memcpy(a.levelHQuad, t.levelHQuad, 4);
  a.regionScoreMin = t.regionScoreMin;
  a.defaultD = t.defaultD;
  a.defaultE = t.defaultE;
  a.defaultF = t.defaultF;
  a.defaultG = t.defaultG;
  std::memcpy(a.defaultH, t.defaultH, sizeof a.defaultH);
  a.defaultI = t.defaultI;
  a.defaultJ = t.defaultJ;
  a.nearWhite[0] = 0;
  cv.B(t.nearWhite, &a.nearWhite[1]);
  for (int i = 0; i < 40; ++i) {
    const std::uint8_t inA[3] = {static_cast<std::uint8_t>(t.colourListA[0][i]), static_cast<std::uint8_t>(t.colourListA[1][i]),
                                 static_cast<std::uint8_t>(t.colourListA[2][i])};
    const std::uint8_t inB[3] = {static_cast<std::uint8_t>(t.colourListB[0][i]), static_cast<std::uint8_t>(t.colourListB[1][i]),
                                 static_cast<std::uint8_t>(t.colourListB[2][i])};
    std::int32_t da[3], db[3];
    cv.D(inA, da);
    cv.D(inB, db);
    // Kept as HSV words without the 255 / 359 scaling, so the hue is in degrees here.
    for (int k = 0; k < 3; ++k) {
      a.colourListA[k][i] = static_cast<std::int16_t>(da[k]);
      a.colourListB[k][i] = static_cast<std::int16_t>(db[k]);
    }
  }
  std::memcpy(a.listBytesA, t.listBytesA, 40);
  std::memcpy(a.listBytesB, t.listBytesB, 40);
  std::memcpy(a.listBytesC, t.listBytesC, 40);
  for (int k = 0; k < 6; ++k) {
    cv.B(t.refRgb[k], a.refRgb[k]);
    const std::uint8_t in[3] = {static_cast<std::uint8_t>(t.refLevels[k][0]), static_cast<std::uint8_t>(t.refLevels[k][1]),
                                static_cast<std::uint8_t>(t.refLevels[k][2])};
    std::int32_t d[3];
    cv.D(in, d);
    for (int c = 0; c < 3; ++c) a.refLevels[k][c] = static_cast<std::int16_t>(d[c]);
  }
  std::memcpy(a.byteTableA, t.byteTableA, sizeof a.byteTableA);
  std::memcpy(a.byteTableB, t.byteTableB, sizeof a.byteTableB);
  // Group 0 is left out, so group g goes to row g - 1. j / 2 picks the component: samples 0 and 1
  // give the hue, 2 and 3 the second, 4 and 5 the third. Unlike in groupRanges, the hue is not
  // rescaled.
  for (int g = 1; g < 5; ++g) {
    for (int j = 0; j < 6; ++j) {
      std::int32_t d[3];
      cv.D(kRangeGroups[g][j], d);
      a.groupRanges2[g - 1][j] = static_cast<std::int16_t>(d[j / 2]);
    }
  }
  std::memcpy(a.tail, t.tail, sizeof a.tail);
  return cv.failed ? -1 : 0;
}

// Clears the whole block before filling both parts, so when the reference colours fail, the
// adjustment defaults are left zero. A null config or mode is caught by the functions called; a
// null mode is noticed after the reference part has been filled.
std::int32_t AcDefaultEngineSettings(const AcWorkConfig* config, const AcModeInfo* mode, AcEngineSettings* settings) {
  if (settings == nullptr) return -1;
  std::memset(settings, 0, sizeof *settings);
  const std::int32_t rc = AcPrepareReferenceColours(config, &settings->reference);
  if (rc != 0) return rc;
  return AcBuildAdjustDefaults(config, mode, settings);
}

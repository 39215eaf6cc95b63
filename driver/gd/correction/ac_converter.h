// Colour-space converters: one object fixes the source and destination colour kind, the
// in-memory encoding of both pixels and, where XYZ is involved, a white point, a 3x3 matrix and
// an exponent. Construction chooses those from an RGB-space definition or the built-in spaces;
// conversion decodes one pixel into three doubles, runs a fixed path of primitive conversions
// and encodes the result.
#pragma once

#include <cstddef>
#include <cstdint>

// Colour kinds.
enum AcColourKind : std::int32_t {
  AC_KIND_RGB = 0,
  AC_KIND_LAB = 1,
  AC_KIND_HSV = 3,
  AC_KIND_YCC = 4,
  AC_KIND_HLS = 5,
  AC_KIND_XYZ = 8,
};

// Encodings of a pixel in memory (three components each).
enum AcEncoding : std::int32_t {
  AC_ENC_BYTES = 8,      // three bytes, / 255
  AC_ENC_WORDS = 16,     // three uint16, / 65535
  AC_ENC_HSV100 = -1,    // three uint16: / 359, / 100, / 100
  AC_ENC_HSV255 = -2,    // three uint16: / 359, / 255, / 255
};

// Result codes of the converters.
inline constexpr std::int32_t kAcConvBadKind = -1000;   // source kind the conversion does not run
inline constexpr std::int32_t kAcConvNoMemory = -2000;
inline constexpr std::int32_t kAcConvKindRange = -2400;  // colour kind outside 0..8
inline constexpr std::int32_t kAcConvNull = -2600;       // missing definition or pointer

struct AcRational {
  std::int32_t num;
  std::int32_t den;
};

// A matrix record: four rows of four rationals, of which the 3x3 upper left part is used.
struct AcMatrixRecord {
  AcRational m[4][4];
  std::int32_t rows;
  std::int32_t columns;
};

// White-point record: how a definition is read for pairs that need only a white point.
struct AcWhiteRecord {
  std::int32_t selector;     // 1 D50, 2 D65, else the custom white
  AcRational custom[3];
};

// RGB-space definition handed to the constructor.
struct AcRgbDefinition {
  AcMatrixRecord matrix;       // 0
  AcRational exponent;         // 136
  std::int32_t whiteSelector;  // 144: 1 D50, 2 D65, else customWhite
  AcRational customWhite[3];   // 148
  std::int32_t invertFlag;     // 172: 1 when matrix and exponent describe the opposite direction
  std::int32_t predefined;     // 176: 0 own data, 1..3 a built-in space
  std::uint8_t block7[48];     // 180: read only for colour kind 7
};

// The converter (240 bytes in the 64-bit build, 236 in the 32-bit one).
struct AcColorConverter {
  const AcRgbDefinition* definition;  // null when none was given
  std::int32_t srcKind;
  std::int32_t dstKind;
  std::int32_t srcEncoding;
  std::int32_t dstEncoding;
  std::uint8_t block7[48];
  AcRational white[3];
  AcMatrixRecord matrix;
  AcRational exponent;
};

// Conversion request: source kind, source encoding, destination kind, destination encoding.
struct AcConvRequest {
  std::int32_t srcKind;
  std::int32_t srcEncoding;
  std::int32_t dstKind;
  std::int32_t dstEncoding;
};

// Construction table value of a pair (0 nothing to load, 1 white point, 2 white point, matrix
// and exponent, 3 the 48-byte block then as 2, 4 the definition's first 48 bytes); -1 when a
// kind lies outside 0..8.
int AcConstructionValue(std::int32_t srcKind, std::int32_t dstKind);

// 0, -2400 (kind outside 0..8), -2600 (definition needed, none given) or -2000.
std::int32_t AcCreateConverter(const AcRgbDefinition* definition, const AcConvRequest& request,
                               AcColorConverter** out);
AcColorConverter* AcNewConverter(const AcRgbDefinition* definition, const AcConvRequest& request);
void AcLoadConverterMatrix(AcColorConverter* converter, const AcRgbDefinition* definition);
// 1 when it inverted the matrix, 0 when it left it unchanged.
int AcInvertConverterMatrix(AcMatrixRecord* matrix);
// Frees a block of the engine (converters among them): 0, or -2600 for null.
std::int32_t AcFree(void* block);

// Converts one pixel (count is not consulted): -2600 for a null pointer, else AcConvertColor's code.
std::int32_t AcConvertPixel(const AcColorConverter* converter, int count, const void* in, void* out);
// 0, or -1000 for a kind the conversion does not run.
std::int32_t AcConvertColor(const AcColorConverter* converter, const void* in, void* out);

// The primitives (vectors of three doubles).
void AcRgbToXyz(const AcColorConverter* c, const double in[3], double out[3]);
void AcXyzToRgb(const AcColorConverter* c, const double in[3], double out[3]);
void AcXyzToLab(const AcColorConverter* c, const double in[3], double out[3]);
void AcLabToXyz(const AcColorConverter* c, const double in[3], double out[3]);
void AcRgbToYcc(const double in[3], double out[3]);
void AcYccToRgb(const double in[3], double out[3]);
void AcRgbToHsv(const double in[3], double out[3]);
void AcHsvToRgb(const double in[3], double out[3]);
void AcRgbToHls(const double in[3], double out[3]);
void AcHlsToRgb(const double in[3], double out[3]);
void AcEncodeColor(const double v[3], void* out, std::int32_t encoding);
// x^g in 0..1, the exponents 2.2 and 1/2.2 served from tables.
double AcGammaPow(double x, const AcRational& g);

// Pixel size in bytes of an encoding (3 or 6), 0 for an unknown one.
int AcEncodingBytes(std::int32_t encoding);

static_assert(sizeof(AcMatrixRecord) == 136, "matrix record");
static_assert(offsetof(AcRgbDefinition, exponent) == 136 && offsetof(AcRgbDefinition, whiteSelector) == 144 &&
              offsetof(AcRgbDefinition, invertFlag) == 172 && offsetof(AcRgbDefinition, predefined) == 176,
              "RGB-space definition layout");
#if INTPTR_MAX == INT64_MAX
static_assert(sizeof(AcColorConverter) == 240 && offsetof(AcColorConverter, white) == 72 &&
              offsetof(AcColorConverter, exponent) == 232, "AcColorConverter, 64-bit layout");
#else
static_assert(sizeof(AcColorConverter) == 236 && offsetof(AcColorConverter, white) == 68 &&
              offsetof(AcColorConverter, exponent) == 228, "AcColorConverter, 32-bit layout");
#endif

// Records that cross the correction engine's interface, the mode information derived from the
// parameters, and the engine's result codes.
#pragma once

#include <cstddef>
#include <cstdint>

// Result codes of the entry points.
enum AcResult : std::int32_t {
  AC_OK = 0,
  AC_BAD_SOURCE_LAYOUT = 4,        // source layout is not 1, 2, 4 or 8
  AC_BAD_DEST_LAYOUT = 6,          // destination layout is not 1, 2, 4 or 8
  AC_NO_MEMORY = 7,
  AC_NOT_SET_UP = 10,              // AcSampleImage has not succeeded
  AC_BAD_PARAMS = 11,              // parameters, parameter-data version, set-up mode, finish flag
  AC_NULL_CONTEXT = 12,
  AC_MISSING_POINTER = 13,         // missing result, record or pixel pointer
  AC_ALREADY_DONE = 14,            // set-up already done, or measurement already finished
  AC_BAD_RESOLUTION = 15,          // not one of the seven supported resolutions
  AC_LAYOUTS_DIFFER = 17,
  AC_NOTHING_TO_DO = 18,
  AC_MEASURE_PENDING = 19,
  AC_SCENE_FAILED = 20,            // building the scene parameters of the corrector failed
  AC_PASS_THROUGH_REFUSED = 23,    // pass-through requested but the image was set up for correction
  AC_MEASURE_START_FAILED = 24,
  AC_PASS_THROUGH = 65536,         // success, pass-through image (AcSampleImage only)
};

// The correction parameters, filled by the caller (56 bytes).
struct AcParams {
  std::int32_t header;          // 0: 56, not interpreted
  std::int32_t reserved1;       // 4: carried
  std::int32_t mode;            // 8: -1 (no correction), 3, 6, 7, 8, 9, 10, 11 or 12
  std::int32_t interpolation;   // 12: 0 sharpened interpolation, -1 plain and no sharpening
  std::int32_t sharpness;       // 16: 0, 5 or 10 (read only when interpolation is 0)
  std::int32_t filterLevel;     // 20: 0 off, 1, 2
  std::int32_t reserved6;       // 24: carried; the caller sets 0
  std::int32_t reserved7;       // 28: 0
  std::int32_t reserved8;       // 32: 0
  std::int32_t reserved9;       // 36: 1
  std::int32_t reserved10;      // 40: 0
  std::int32_t reserved11;      // 44: 0
  std::uint8_t reservedTail[8]; // 48: reserved bytes
};

// Describes an image, a band or a block (32 bytes).
struct AcImage {
  std::int32_t width;         // 0: pixels
  std::int32_t height;        // 4: rows
  std::int32_t bitsPerPixel;  // 8: 24 or 32
  std::int32_t format;        // 12: low 16 bits the layout (1 RGB, 2 BGR, 4 xRGB, 8 BGRx), 0x80000 bottom-up
  std::int32_t stride;        // 16: bytes from one row to the next
  std::int32_t reserved[3];   // 20: zero
};

inline constexpr std::int32_t kAcBottomUp = 0x80000;

// Optional description of the parameter file, passed to the engine's creation.
struct AcParamData {
  std::int32_t version;           // must be 1
  std::int32_t jobValue1;         // carried
  std::int32_t jobValue2;         // carried
  const char16_t* path;           // full path of the parameter file (UTF-16), may be null
  std::int32_t colourSpace;       // 1 sRGB; 0 or 2 Adobe RGB (1998)
  std::uint16_t gammaTenths;      // gamma times ten; 0 means 22
  std::uint16_t reserved;         // carried
};

// Mode information derived from AcParams: which stages exist and the default strengths.
struct AcModeInfo {
  std::int32_t modeClass;
  std::int32_t infoVersion;
  std::int32_t levelA;
  std::int32_t levelB;
  std::int32_t levelC;
  std::int32_t levelD;
  std::int32_t enlargeKind;
  std::int32_t filterStrength;
  std::int32_t levelE;
  std::int32_t levelF;
  std::int32_t levelG;
  std::int32_t levelH;
  std::int32_t preset;
};

// 0 when the parameters are acceptable, else AC_BAD_PARAMS.
std::int32_t AcCheckParams(const AcParams& params);
// Fills the mode information of the parameters.
void AcGetModeInfo(const AcParams& params, AcModeInfo* info);

// Bytes per pixel of a layout code (1, 2: 3; 4, 8: 4), 0 for another code.
int AcLayoutBytes(std::int32_t format);
// Pixel-kind number of a layout code for the work configuration: 1 gives 0, 4 gives 2, 8 gives
// 3, every other code 1.
int AcLayoutPixelKind(std::int32_t format);

static_assert(sizeof(AcParams) == 56, "AcParams is 56 bytes");
static_assert(offsetof(AcParams, mode) == 8 && offsetof(AcParams, filterLevel) == 20 &&
              offsetof(AcParams, reserved11) == 44, "AcParams field positions");
static_assert(sizeof(AcImage) == 32 && offsetof(AcImage, stride) == 16, "AcImage layout");
static_assert(sizeof(AcModeInfo) == 52, "AcModeInfo is thirteen int32");
#if INTPTR_MAX == INT64_MAX
static_assert(offsetof(AcParamData, path) == 16 && offsetof(AcParamData, colourSpace) == 24 &&
              offsetof(AcParamData, gammaTenths) == 28 && sizeof(AcParamData) == 32,
              "AcParamData, 64-bit layout");
#else
static_assert(offsetof(AcParamData, path) == 12 && offsetof(AcParamData, colourSpace) == 16 &&
              offsetof(AcParamData, gammaTenths) == 20 && sizeof(AcParamData) == 24,
              "AcParamData, 32-bit layout");
#endif

// A colour space of the work configuration: gamma x 10 (twice), a flag set when the gamma is
// negative, and the RGB-to-XYZ matrix in 1/10000.
struct AcColourSpace {
  std::int32_t gammaTenths;
  std::int32_t gammaTenths2;
  std::int32_t negativeGamma;
  std::int32_t matrix[9];
};

// The description of the rows the engine works on.
struct AcWorkConfig {
  std::int32_t rowBytes;
  std::int32_t bitsPerChannel;   // 8
  std::int32_t pixelKind;        // of the input rows
  std::int32_t originX;
  std::int32_t originY;
  std::int32_t partWidth;        // the rows at hand: a tile, or the whole image
  std::int32_t partHeight;
  std::int32_t fullWidth;        // the whole image
  std::int32_t fullHeight;
  const AcColourSpace* referenceSpace;  // owned by the engine
  const AcColourSpace* imageSpace;
  std::int32_t outPixelKind;     // of the output rows
};

// The reference-space and image-space matrix (nine doubles) and gamma of a work configuration;
// without a record the defaults: sRGB adapted to D50 (reference) and Adobe RGB (1998) adapted
// to D50 (image), gamma 2.2.
std::int32_t AcGetSpaceMatrix(const AcWorkConfig* config, double matrix[9], double* gamma);
std::int32_t AcGetImageSpaceMatrix(const AcWorkConfig* config, double matrix[9], double* gamma);

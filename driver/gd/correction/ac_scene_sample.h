// The scene sample: a reduced RGB copy of a photograph (short side 240, long side at most 320)
// on which the scene statistics are taken; its sampling layout, the row sampler that folds
// source rows into it, its HSV and grey variants, the per-cell histograms and the statistics
// operators computed from them.
#pragma once

#include <cstdint>

#include "driver/gd/correction/ac_converter.h"
#include "driver/gd/correction/ac_stats_program.h"

// An input or output colour-space block of the analysis: exponent x 10, negative-side
// exponent x 10, two-exponent flag, nine matrix entries x 10000 (row by row).
struct AcSpaceBlock {
  std::int32_t values[12];
};

// What the analysis knows of the picture it samples.
struct AcAnalysisContext {
  std::int32_t width;            // pixels
  std::int32_t height;           // rows
  std::int32_t colourMode;       // 0..6 (6: YCbCr)
  std::int32_t bitsPerChannel;   // 8 or 16
  std::int32_t rowStride;        // bytes from one source row to the next
  const AcSpaceBlock* inputSpace;   // null: sRGB adapted to D50, gamma 2.2
  const AcSpaceBlock* outputSpace;  // null: Adobe RGB (1998) adapted to D50, gamma 2.2
};

// One part of the sampling geometry: width, height, colour mode, bits per channel.
struct AcSamplePart {
  std::int32_t width;
  std::int32_t height;
  std::uint32_t colourMode;
  std::uint32_t bitsPerChannel;
};

struct AcSamplingLayout {
  AcSamplePart source;
  AcSamplePart sample;
  std::int32_t cropTop;
  std::int32_t cropBottom;
  std::int32_t cropLeft;
  std::int32_t cropRight;
  std::uint32_t sourceWord;   // pixel layout word of the source
  std::uint32_t sampleWord;   // pixel layout word of the sample
  AcColorConverter* converter;  // YCbCr to RGB, colour mode 6 only
};

struct AcSceneSample {
  std::int32_t width;
  std::int32_t height;
  std::int32_t rowBytes;        // width x 3
  std::int32_t sourceStride;    // reused sample only
  std::uint8_t* pixels;         // RGB, owned unless reused
  double matrix[9];             // the image's colour space, row by row
  double exponent;
  std::int32_t sourceBytesPerPixel;  // reused sample only: 4 for colour mode 5, else 3
  AcStatsProgram program;
  AcSamplingLayout* layout;
  std::uint8_t reuse;           // 1: the pixels designate the source image in place
};

// Range record of a statistics node: kind, neutral flag, seven (low, high) pairs for grey,
// red, green, blue, hue, saturation and value.
struct AcRangeRecord {
  std::int32_t kind;
  std::int32_t neutral;
  std::int16_t range[7][2];
};

// 770 counters: three 256-bin histograms, the cell's pixel count, the counted pixel count.
inline constexpr int kAcHistPixels = 768;
inline constexpr int kAcHistCounted = 769;
inline constexpr int kAcHistSize = 770;

struct AcCellDescriptor {
  std::int32_t width;
  std::int32_t height;
  std::int32_t sampleRowBytes;
  std::int32_t sourceStride;
  std::int32_t variantBytesPerPixel;  // 3
  std::int32_t sourceBytesPerPixel;
  const std::uint8_t* variant;  // first pixel of the cell in the variant buffer
  const std::uint8_t* rgb;      // first pixel of the cell in the RGB pixels
};

std::int32_t AcGetInputColourSpace(const AcAnalysisContext* context, double matrix[9], double* exponent);
std::int32_t AcGetOutputColourSpace(const AcAnalysisContext* context, double matrix[9], double* exponent);

// Sample size of a W x H image (both at least 240).
void AcSceneSampleSize(std::int32_t w, std::int32_t h, std::int32_t* sw, std::int32_t* sh);
std::int32_t AcSetupSceneSample(const AcAnalysisContext* context, AcSceneSample* sample);
std::int32_t AcPixelLayoutWord(const AcSamplePart* part, std::uint32_t* word);
std::int32_t AcBuildSamplingLayout(AcSamplingLayout* layout, const AcSamplePart* source, const AcSamplePart* sample);
std::int32_t AcSetupSampling(const AcAnalysisContext* context, AcSceneSample* sample);
// Creates (or reuses) the scene sample with its statistics program and sampling layout.
struct AcEngineSettings;
std::int32_t AcPrepareSceneSample(const AcAnalysisContext* context, const AcEngineSettings* settings,
                                  AcSceneSample** sample);
// Runs the statistics program over the sample into the statistics record.
struct AcSceneStats;
std::int32_t AcRunStatsProgram(const AcSceneSample* sample, AcSceneStats* stats);
// Frees the sample, its program, layout and converter (not the pixels of a reused sample).
void AcFreeSceneSample(AcSceneSample* sample);

// Folds source row y (count pixels from column x0) into the sample image.
std::int32_t AcSampleRow(const AcSamplingLayout* layout, const std::uint8_t* row, std::uint8_t* sample,
                         std::int32_t x0, std::int32_t y, std::int32_t count);

// Variants of the sample of the scene sample's size (3 bytes per pixel).
std::int32_t AcRgbToHsvSample(const AcSceneSample* sample, std::uint8_t* out);
std::int32_t AcSourceToHsvSample(const AcSceneSample* sample, std::uint8_t* out);
std::int32_t AcCopySourceRgb(const AcSceneSample* sample, std::uint8_t* out);
std::int32_t AcSourceToGreySample(const AcSceneSample* sample, std::uint8_t* out);
// HSV bytes of one RGB pixel by the sample variant's integer method.
void AcHsvBytes(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t out[3]);

std::int32_t AcCellHistogram(const AcCellDescriptor* cell, const AcRangeRecord* ranges, std::uint32_t* block);
std::int32_t AcSourceCellHistogram(const AcCellDescriptor* cell, const AcRangeRecord* ranges, std::uint32_t* block);

// Operators: each writes its channels of the result at index cell.
std::int32_t AcLowPercentile(const std::uint32_t* block, int cell, std::int32_t tenths, AcChannelResult* result);
std::int32_t AcHighPercentile(const std::uint32_t* block, int cell, std::int32_t tenths, AcChannelResult* result);
std::int32_t AcChannelDeviation(const std::uint32_t* block, int cell, AcChannelResult* result);
std::int32_t AcChannelExtrema(const std::uint32_t* block, const std::int16_t params[3], AcExtremaResult* result);
std::int32_t AcResultToHsv(const std::uint32_t* block, int cell, const AcColorConverter* converter, AcChannelResult* result);
std::int32_t AcResultToLab(const std::uint32_t* block, int cell, const AcColorConverter* converter, AcChannelResult* result);
std::int32_t AcMeanLab(const std::uint32_t* block, int cell, const AcChannelResult* mean, const AcColorConverter* converter,
                       AcChannelResult* result);
std::int32_t AcMedianLab(const std::uint32_t* block, int cell, const AcChannelResult* median,
                         const AcColorConverter* converter, AcChannelResult* result);
std::int32_t AcMeanHsvLab(const std::uint32_t* block, int cell, const AcChannelResult* mean,
                          const AcColorConverter* converter, AcChannelResult* result);
std::int32_t AcMedianHsvLab(const std::uint32_t* block, int cell, const AcChannelResult* median,
                            const AcColorConverter* converter, AcChannelResult* result);

// Single-colour conversions of the analysis.
AcColorConverter* AcNewRgbToHsvConverter();
AcColorConverter* AcNewRgbToLabConverter(const double matrix[9], double exponent);
AcColorConverter* AcNewHsvToLabConverter(const double matrix[9], double exponent);
AcColorConverter* AcNewLabToRgbConverter(const double matrix[9], double exponent);
AcColorConverter* AcNewLabToHsvConverter(const double matrix[9], double exponent);
std::int32_t AcRgbToHsvValues(const AcColorConverter* c, int r, int g, int b, std::int32_t* h, std::int32_t* s, std::int32_t* v);
std::int32_t AcRgbToHsvBytes(int r, int g, int b, std::int32_t* h, std::int32_t* s, std::int32_t* v);
std::int32_t AcRgbToLabBytes(const AcColorConverter* c, int r, int g, int b, std::int32_t* l, std::int32_t* a, std::int32_t* bb);
std::int32_t AcHsvToLabBytes(const AcColorConverter* c, std::int32_t* l, std::int32_t* a, std::int32_t* b, int hue, int s, int v);
std::int32_t AcLabToRgbBytes(const AcColorConverter* c, int l, int a, int b, std::int32_t* r, std::int32_t* g, std::int32_t* bb);
std::int32_t AcLabToHsvBytes(const AcColorConverter* c, int l, int a, int b, std::int32_t* h, std::int32_t* s, std::int32_t* v);
// The RGB-space definition of a matrix and exponent (defaults: sRGB adapted to D50, 2.2).
std::int32_t AcMakeRgbDefinition(const double* matrix, double exponent, int invert, AcRgbDefinition* out);

// Stages of a colour chain and their evaluation (internal to the colour pipeline).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "driver/gd/correction/ac_pipeline.h"

// The colour chain's stages (not the corrector's stages of the same name).
namespace ac_pipe {

inline constexpr std::int32_t kAcOne28 = 1 << 28;

struct AcCurve {
  std::int32_t type = 0;      // 0 plain exponent, 5 with a negative-side exponent
  double e = 1.0;
  double e2 = 1.0;
  std::int32_t inverse = 0;
};

struct AcStage {
  std::int32_t type = 0;      // 0 matrix, 1 table, 3 tone curves
  std::int32_t inSpace = kAcSpaceNone;
  std::int32_t outSpace = kAcSpaceNone;
  // Matrix: rationals (numerator, denominator) row by row, optional offsets over a denominator.
  std::int32_t num[9] = {}, den[9] = {};
  bool hasOffsets = false;
  std::int32_t offNum[3] = {}, offDen[3] = {};
  std::int32_t direction = 0;
  // Curves.
  AcCurve curve[3];
  // Table (owned by the descriptor).
  std::int32_t sampleFormat = 0, inputs = 0, sampleBits = 8, outputs = 0;
  const std::int32_t* counts = nullptr;
  const void* const* nodeLists = nullptr;
  const void* samples = nullptr;
};

struct AcStageWork {
  std::int32_t in[16] = {};
  std::int32_t out[16] = {};
  double m[9] = {};
  double off[3] = {};
  std::vector<std::uint8_t> index[4];   // node index per 8-bit value, per input
  std::vector<std::int32_t> corner;     // 2^inputs corner offsets
  std::int32_t stride[4] = {};
};

// Fills the stage list of a chain.
std::int32_t AcMakeStages(std::vector<AcStage>* stages, const AcSpaceDescriptor* chain, std::int32_t count,
                          std::int32_t inFormat, std::int32_t outFormat);
// Working data of every stage; -1200 for a matrix with a zero denominator.
std::int32_t AcPrepareStageWork(const std::vector<AcStage>& stages, std::vector<AcStageWork>* work);
// Evaluates the chain on an input vector; the result is the last stage's output.
void AcEvalChain(const std::vector<AcStage>& stages, std::vector<AcStageWork>* work, const std::int32_t* input,
                 std::int32_t options, std::int32_t* result);

std::int32_t AcInvertMatrix16(std::int32_t num[9], std::int32_t den[9]);
std::int32_t AcNormalizeRgbToXyz(std::int32_t num[9], std::int32_t den[9]);
std::int32_t AcNormalizeXyzToRgb(std::int32_t num[9], std::int32_t den[9]);
void AcXyzToLabJunction(std::int32_t v[3]);
void AcLabToXyzJunction(std::int32_t v[3]);

}  // namespace ac_pipe

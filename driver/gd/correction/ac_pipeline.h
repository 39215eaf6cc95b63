// The colour pipeline: a chain of three colour-space descriptors (input space to XYZ, XYZ to
// the output space, the correction table) folded into one 17 x 17 x 17 table with 8-bit samples,
// balanced on its neutral axis and run per row by trilinear interpolation.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

// Result codes reaching the engine.
inline constexpr std::int32_t kAcPipeOutOfMemory = -72000;
inline constexpr std::int32_t kAcPipeBadTable = -72400;
inline constexpr std::int32_t kAcPipeOutOfRange = -72600;
inline constexpr std::int32_t kAcPipeBadGeometry = -72800;
inline constexpr std::int32_t kAcPipeBadChain = -73000;

// A colour-space descriptor: 82 signed 32-bit words (328 bytes) in both builds; the three
// pointers of a table descriptor sit in 8-byte slots (words 42-43, 46-47, 48-49).
struct AcSpaceDescriptor {
  std::int32_t word[82];
};
static_assert(sizeof(AcSpaceDescriptor) == 328, "AcSpaceDescriptor is 82 words in both builds");

// Word numbers of the descriptor.
namespace ac_desc {
inline constexpr int kPresent = 0, kInSpace = 2, kOutSpace = 3, kKind = 4;
// Kind 0: tone curves and matrix.
inline constexpr int kCurveKind = 6, kExponents = 8, kNegExponents = 14, kMatrix = 38, kDirection = 56;
// Kind 1: table.
inline constexpr int kSampleFormat = 40, kInputs = 41, kNodeCounts = 42, kSampleBits = 44, kOutputs = 45,
                     kSamples = 46, kNodeLists = 48;
}  // namespace ac_desc

inline const void* AcDescPointer(const AcSpaceDescriptor& d, int word) {
  std::uint64_t v;
  std::memcpy(&v, &d.word[word], sizeof v);
  return reinterpret_cast<const void*>(static_cast<std::uintptr_t>(v));
}
inline void AcSetDescPointer(AcSpaceDescriptor* d, int word, const void* p) {
  const std::uint64_t v = reinterpret_cast<std::uintptr_t>(p);
  std::memcpy(&d->word[word], &v, sizeof v);
}

// Geometry of a conversion (eight words).
struct AcRowGeometry {
  std::int32_t width;
  std::int32_t height;
  std::int32_t inBits;       // 8 or 16
  std::int32_t inRowBytes;
  std::int32_t inFormat;     // format code 0..8 (6 YCbCr)
  std::int32_t outBits;
  std::int32_t outRowBytes;
  std::int32_t outFormat;
};
static_assert(sizeof(AcRowGeometry) == 32, "AcRowGeometry is eight words");

// Stage spaces.
enum AcStageSpace : std::int32_t { kAcSpaceNone = -1, kAcSpaceRgb = 1, kAcSpaceLab = 2, kAcSpaceXyz = 3, kAcSpaceYcc = 5 };
// Stage space of a descriptor's space code (0, 2-5 RGB, 6 YCbCr, 7 L*a*b*, 8 XYZ, else none).
std::int32_t AcStageSpaceOf(std::int32_t code);
// Channel count of a stage space.
std::int32_t AcSpaceChannels(std::int32_t space);
// Pixel layout of a format code.
std::int32_t AcPixelLayoutOf(std::int32_t format);

// Node block of a table: byte node lists (node format 0, 8 node bits).
struct AcGridNodes {
  std::int32_t nodeFormat = 0;
  std::int32_t inputs = 0;
  std::int32_t nodeBits = 8;
  std::vector<std::int32_t> counts;
  std::vector<std::vector<std::uint8_t>> lists;
  std::vector<const void*> listPointers;   // what descriptors carry
};

// A table with 8-bit samples, the last input varying fastest.
struct AcLut {
  std::int32_t inSpace = kAcSpaceNone;
  std::int32_t outSpace = kAcSpaceNone;
  std::int32_t sampleFormat = 0;
  std::int32_t inputs = 0;
  std::int32_t sampleBits = 8;
  std::int32_t outputs = 0;
  std::vector<std::int32_t> counts;
  std::vector<std::uint8_t> samples;
  const void* const* nodeLists = nullptr;   // into the node block
};

// Internal codes of the table side and the transform side, and their external codes.
std::int32_t AcMapLutError(std::int32_t code);
std::int32_t AcMapTransformError(std::int32_t code);

// Validation of a chain of three descriptors; 0 or an external code.
std::int32_t AcCheckSpaceDescriptors(const AcSpaceDescriptor chain[3]);
// Validation of the curve part of a kind-0 descriptor.
std::int32_t AcCheckToneCurves(const AcSpaceDescriptor& d);

// Builds a table from a chain (internal code: 0, -1800 memory, -1600 format, -1200 matrix).
// options: bit 2 keeps negative RGB after a YCbCr matrix, bit 3 balances an RGB-to-RGB table.
std::int32_t AcBuildChainLut(std::unique_ptr<AcLut>* table, std::unique_ptr<AcGridNodes>* nodes,
                             const AcSpaceDescriptor* chain, std::int32_t count, std::int32_t inFormat,
                             std::int32_t outFormat, std::int32_t options);

// Node placement helpers.
std::int32_t AcSortNodes(std::int32_t count, std::int32_t* nodes);
std::int32_t AcInsertNode(std::int32_t count, std::int32_t* nodes, std::int32_t v, std::int32_t limit);
std::int32_t AcUniformNodes(std::int32_t n, std::int32_t* nodes);
std::int32_t AcAdaptiveNodes(std::int32_t n, const std::int32_t response[256], std::int32_t* nodes);

// Neutral-axis balancing of a cube-shaped 3-in 3-out table (sample format 0, 1 or 2 for the
// first; 0 only for the second). Both return 0.
std::int32_t AcBalanceNeutralAxis(std::int32_t sampleFormat, std::int32_t n, void* samples);
std::int32_t AcBalanceNeutralAxis8(std::int32_t sampleFormat, std::int32_t n, void* samples);

// The per-row transform through a table with 8-bit samples.
struct AcTransform {
  std::int32_t inputs = 0;
  std::int32_t outputs = 0;
  std::vector<std::int32_t> counts;
  const std::uint8_t* samples = nullptr;   // the pipeline's final table
  std::int32_t noDither = 0;
  // Image format record.
  std::int32_t width = 0, height = 0, inBits = 8, inRowBytes = 0, inLayout = 0, outBits = 8, outRowBytes = 0,
               outLayout = 0;
  // Per input and value: node index and fraction (255 or 65535 ~ 1).
  std::vector<std::uint8_t> index8[3];
  std::vector<std::uint16_t> weight8[3];     // fraction + 1 at the largest value
  // 16-bit inputs: node index << 17 | fraction (+1 at the largest value), one read a value.
  std::vector<std::uint32_t> node16[3];
  // 8-bit inputs, for the loop that takes eight pixels at a time: per input and value the node's
  // offset into the samples (index * stride) << 9 | the fraction (at most 256), one read a
  // value; empty when an offset needs more than 22 bits (that table takes the one-pixel loop).
  std::vector<std::int32_t> node8[3];
  std::int32_t corner[8] = {};
  std::int32_t stride[3] = {};
  std::uint32_t seed = 0;
  std::int32_t rowCounter = 0;
};

// Creates the transform of a final table for a geometry; external code.
std::int32_t AcCreateTransformFor(std::unique_ptr<AcTransform>* out, const AcRowGeometry& geometry,
                                  const AcLut& table, std::int32_t flags);
// Converts one row (width pixels); internal code (0, -1400, -2400, -1600).
std::int32_t AcTransformRow(AcTransform* t, std::int32_t rows, const std::uint8_t* in, std::uint8_t* out);
void AcLutRow8(AcTransform* t, const std::uint8_t* in, std::uint8_t* out);
void AcLutRow16(AcTransform* t, const std::uint16_t* in, std::uint16_t* out);
// The loops AcLutRow8/AcLutRow16 run where the processor has no 256-bit integer vectors (same
// bits).
void AcLutRow8Portable(AcTransform* t, const std::uint8_t* in, std::uint8_t* out);
void AcLutRow16Portable(AcTransform* t, const std::uint16_t* in, std::uint16_t* out);

// The pipeline of one image.
struct AcColorPipeline {
  std::unique_ptr<AcTransform> transform;
  std::unique_ptr<AcLut> finalTable;
  std::unique_ptr<AcGridNodes> nodes;
  std::int32_t transformCount = 0;
  std::int32_t outRowBytes = 0;
  std::int32_t mode = 0;
};

// Builds the pipeline of a chain (flags bit 0 dithers the 8-bit output, bit 1 keeps negative
// RGB from a YCbCr matrix); external code.
std::int32_t AcBuildPipeline(const AcSpaceDescriptor chain[3], const AcRowGeometry& geometry, std::int32_t flags,
                             AcColorPipeline* pipeline);
// Checks the geometry and the chain, then builds; the pipeline is handed out only on success.
std::int32_t AcCreatePipeline(const AcSpaceDescriptor chain[3], const AcRowGeometry* geometry,
                              const std::int32_t* flags, std::unique_ptr<AcColorPipeline>* out);
// Writes a new geometry into the pipeline's transform; external code.
std::int32_t AcRefreshPipelineGeometry(AcColorPipeline* pipeline, const AcRowGeometry* geometry);
// Converts one row: refreshes the geometry when its width changed; 0 or -1.
std::int32_t AcRunPipelineRow(AcColorPipeline* pipeline, const AcRowGeometry& geometry, const std::uint8_t* in,
                              std::uint8_t* out);

// A kind-0 descriptor (tone curves and matrix) of an RGB space: exponents as tenths, matrix in
// 1/10000, direction 0 (RGB to XYZ, space codes 0 and 8) or 1 (XYZ to RGB, codes 8 and 0).
void AcMakeSpaceDescriptor(AcSpaceDescriptor* d, std::int32_t gammaTenths, const std::int32_t matrix[9],
                           std::int32_t direction);
// A kind-1 descriptor of an RGB-to-RGB table with 8-bit samples.
void AcMakeTableDescriptor(AcSpaceDescriptor* d, const std::int32_t* counts, const std::uint8_t* samples,
                           const void* const* nodeLists);

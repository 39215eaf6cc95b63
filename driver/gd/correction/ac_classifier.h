// The scene classifier: a two-layer network over the cell values, hues and saturations and
// the highest grey level of the scene statistics, deciding one of three classes.
#pragma once

#include <cstdint>
#include <vector>

struct AcSceneStats;

// Signed-byte weights: 38 x 41 of the first layer, then 2 x 39 of the second, row by row.
extern const std::int8_t kAcClassifierWeights[1636];

// A matrix of rows x columns values, row-major.
struct AcMatrix {
  std::int32_t rows = 0;
  std::int32_t columns = 0;
  std::vector<std::int64_t> values;
};

std::int32_t AcMatrixAlloc(AcMatrix* m, std::int32_t rows, std::int32_t columns);
// result = a x b (sums in 64 bits).
std::int32_t AcMatrixMultiply(AcMatrix* result, const AcMatrix& a, const AcMatrix& b);
// v -> T[clamp(127 - trunc(trunc(10 v / scale) / 6), 0, 255)].
void AcMatrixSigmoid(AcMatrix* m, std::int64_t scale);

// The classifier's arguments: the statistics record it reads.
struct AcClassifierArgs {
  const void* reserved;
  const AcSceneStats* stats;
};

// Sets exactly one of slots 0, 2 and 3 of the class record to 100 (slot 1 is never touched);
// 0, or -1 for a missing argument.
std::int32_t AcClassifyScene(const AcClassifierArgs* args, std::int32_t classes[4]);
// The same with explicit weights (tests).
std::int32_t AcClassifySceneWith(const AcSceneStats* stats, const std::int8_t* weights, std::int32_t classes[4]);

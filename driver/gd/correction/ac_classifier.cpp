/*
 * Multiplies 41 scene values by a 39 x 41 matrix and the result by a 3 x 39 one, passing both
 * products through an activation table, all in integers. AcMatrixAlloc sizes and clears the
 * matrices, and the rows that get no weights rely on those zeros. Comparing the first two outputs
 * with a threshold then picks the class slot.
 */
#include "driver/gd/correction/ac_classifier.h"

#include "driver/gd/correction/ac_scene_stats.h"
#include "driver/gd/correction/ac_tables.h"

std::int32_t AcMatrixAlloc(AcMatrix* m, std::int32_t rows, std::int32_t columns) {
  if (m == nullptr || rows <= 0 || columns <= 0) return -1;
  m->rows = rows;
  m->columns = columns;
  m->values.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns), 0);
  return 0;
}

std::int32_t AcMatrixMultiply(AcMatrix* result, const AcMatrix& a, const AcMatrix& b) {
  if (result == nullptr || a.columns != b.rows) return -1;
  // The result is resized and cleared here before the operands are read, so it must be a different
  // object from a and b.
  if (AcMatrixAlloc(result, a.rows, b.columns) != 0) return -1;
  for (std::int32_t i = 0; i < a.rows; ++i) {
    for (std::int32_t j = 0; j < b.columns; ++j) {
      std::int64_t sum = 0;  // 64 bits: weights other than the original ones may pass 2^31
      for (std::int32_t k = 0; k < a.columns; ++k) {
        sum += a.values[static_cast<std::size_t>(i) * a.columns + k] * b.values[static_cast<std::size_t>(k) * b.columns + j];
      }
      result->values[static_cast<std::size_t>(i) * result->columns + j] = sum;
    }
  }
  return 0;
}

void AcMatrixSigmoid(AcMatrix* m, std::int64_t scale) {
  if (m == nullptr || scale == 0) return;
  for (auto& v : m->values) {
    // Both divisions truncate toward zero, and larger sums give smaller indices: v 510 at scale
    // 255 gives 20, then 3, so entry 124.
    std::int64_t index = 127 - (10 * v / scale) / 6;
    if (index < 0) index = 0;
    if (index > 255) index = 255;
    v = ac_tables::kActivation[index];
  }
}

std::int32_t AcClassifySceneWith(const AcSceneStats* s, const std::int8_t* weights, std::int32_t classes[4]) {
  if (s == nullptr || weights == nullptr || classes == nullptr) return -1;
  AcMatrix x, w0, w1, h, o;
  if (AcMatrixAlloc(&x, 41, 1) != 0 || AcMatrixAlloc(&w0, 39, 41) != 0 || AcMatrixAlloc(&w1, 3, 39) != 0) return -1;
  for (int i = 0; i < 13; ++i) {
    x.values[i] = s->cellValue[2 * i];
    x.values[13 + i] = s->cellHue[2 * i];
    x.values[26 + i] = s->cellSaturation[2 * i];
  }
  x.values[39] = s->greyMax;
  x.values[40] = 255;
  for (int i = 0; i < 38 * 41; ++i) w0.values[i] = weights[i];             // row 38 stays 0
  for (int i = 0; i < 2 * 39; ++i) w1.values[i] = weights[38 * 41 + i];    // row 2 stays 0
  if (AcMatrixMultiply(&h, w0, x) != 0) return -1;
  AcMatrixSigmoid(&h, 255);
  // Row 38 of w0 is zero, so this slot holds a mere table value until now; set before the sigmoid,
  // the bias would be lost.
  h.values[38] = 65535;  // bias of the second layer
  if (AcMatrixMultiply(&o, w1, h) != 0) return -1;
  AcMatrixSigmoid(&o, 65535);
  // Both outputs high or both low fall to slot 0. The slots not chosen keep the caller's values.
  const bool a = o.values[0] >= 0x7FFF, b = o.values[1] >= 0x7FFF;
  if (a && !b) classes[2] = 100;
  else if (!a && b) classes[3] = 100;
  else classes[0] = 100;
  return 0;
}

std::int32_t AcClassifyScene(const AcClassifierArgs* args, std::int32_t classes[4]) {
  if (args == nullptr || args->stats == nullptr || classes == nullptr) return -1;
  return AcClassifySceneWith(args->stats, kAcClassifierWeights, classes);
}

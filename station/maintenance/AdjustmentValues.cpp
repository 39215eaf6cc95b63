/*
 * Turns a list index into its adjustment value through fixed tables; the bounds check makes -1, an
 * empty selection, give 0.
 */
#include "station/maintenance/AdjustmentValues.h"

namespace {

constexpr int32_t kGapValues[7] = {6, 4, 2, 0, -2, -4, -6};
constexpr int32_t kPaperFeedValues[21] = {16, 14, 12, 10, 8, 6, 4, 3, 2, 1, 0, -1, -2, -3, -4, -6, -8, -10, -12, -14, -16};

}  // namespace

int32_t GapAdjustmentValue(int index) { return index >= 0 && index < 7 ? kGapValues[index] : 0; }

int32_t PaperFeedAdjustmentValue(int index) { return index >= 0 && index < 21 ? kPaperFeedValues[index] : 0; }

// The adjustment values of the print-head alignment and paper-feed adjustment screens, taken by
// the list index (not from the item text). Plain C++.
#pragma once

#include <cstdint>

// Print-head alignment (list of 7): index 0-6 give 6, 4, 2, 0, -2, -4, -6; other indexes 0.
int32_t GapAdjustmentValue(int index);
// Paper-feed adjustment (list of 21): index 0-20 give 16 down to -16 as listed; other indexes 0.
int32_t PaperFeedAdjustmentValue(int index);

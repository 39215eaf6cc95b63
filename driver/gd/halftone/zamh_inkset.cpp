/*
 * Maps an ink-set number to its ordered plane codes. ZamhInkSetRowOf picks the table row, trying
 * the output-order overrides first when asked to, and ZamhInkSetInfo copies that row into the
 * caller's plane list, putting the caller's free code where the row holds the free-plane marker.
 */
#include "driver/gd/halftone/zamh_engine.h"

namespace {

constexpr std::int32_t F = kZamhFreePlane;

// The row position is the ink-set number, so rows must keep their order. Codes past a row's count
// are zero-filled, so readers have to stop at count.
constexpr ZamhInkSetRow kInkSets[kZamhInkSets] = {
    {1, {F}},
    {4, {1, 2, 3, F}},
    {3, {1, 2, 3}},
    {6, {1, 2, 3, F, 4, 5}},
    {7, {1, 2, 3, F, 4, 5, 6}},
    {4, {1, 2, 3, F}},
    {7, {1, 2, 3, F, 4, 5, 7}},
    {7, {1, 2, 3, F, 8, 9, 10}},
    {6, {1, 2, 3, F, 8, 9}},
    {8, {1, 2, 3, F, 4, 5, 7, 11}},
    {8, {1, 2, 3, 12, 8, 9, 10, 13}},
    {4, {1, 2, 3, F}},
    {7, {1, 2, 3, F, 8, 14, 10}},
    {6, {1, 2, 3, F, 8, 14}},
    {8, {1, 2, 3, 12, 8, 14, 10, 13}},
    {8, {1, 2, 3, F, 4, 5, 14, 15}},
    {10, {1, 2, 3, F, 4, 5, 7, 11, 14, 15}},
    {7, {1, 2, 3, F, 15, 14, 10}},
    {5, {1, 2, 3, 12, 13}},
    {8, {1, 2, 3, 12, 15, 14, 10, 13}},
    {9, {1, 2, 3, F, 4, 5, 14, 15, 16}},
    {9, {129, 130, 131, 128, 132, 133, 142, 143, 144}},
    {5, {132, 133, 131, 128, 144}},
    {1, {16}},
    {5, {1, 2, 3, F, 17}},
    {5, {1, 2, 3, F, 17}},
    {4, {1, 2, 3, F}},
    {8, {1, 2, 3, F, 8, 14, 9, 10}},
    {5, {1, 2, 3, 12, 13}},
};

struct Override {
    std::int32_t ink_set;
    ZamhInkSetRow row;
};

// Output-order overrides, searched in this order.
constexpr Override kOverrides[] = {
    {11, {6, {1, 2, 3, F, 4, 5}}},
    {25, {7, {1, 2, 3, F, 4, 5, 17}}},
    {26, {5, {1, 2, 3, F, 18}}},
    {28, {7, {1, 2, 3, 12, 4, 5, 13}}},
};

}  // namespace

const ZamhInkSetRow* ZamhInkSetRowOf(std::int32_t ink_set, bool overrides) {
    if (ink_set < 0 || ink_set >= kZamhInkSets) return nullptr;
    if (overrides) {
        for (const auto& o : kOverrides) {
            if (o.ink_set == ink_set) return &o.row;
        }
    }
    return &kInkSets[ink_set];
}

// The checks come before the first write, so a failure leaves the list as it was. Ink set 3 with
// free code 12 gives count 6, codes 1, 2, 3, 12, 4, 5, then 255 four times, and free index 3.
std::int32_t ZamhInkSetInfo(ZamhPlaneList* list, std::int32_t ink_set, std::int32_t free_code, bool overrides) {
    if (!list) return kZamhMissing;
    if (free_code < 0) return kZamhMissing;
    const ZamhInkSetRow* row = ZamhInkSetRowOf(ink_set, overrides);
    if (!row) return kZamhBadParam;
    list->count = row->count;
    // Stays -1 for rows without the marker, such as ink set 10.
    list->free_index = -1;
    for (int i = 0; i < 10; ++i) {
        if (i >= row->count) {
            list->codes[i] = 255;
        } else if (row->codes[i] == kZamhFreePlane) {
            list->codes[i] = free_code;
            list->free_index = i;
        } else {
            list->codes[i] = row->codes[i];
        }
    }
    return kZamhOk;
}

/*
 * Turns the state of the page's small groups into values and bitmap numbers, without windows or
 * stored state.
 */
#include "driver/ui/sheets/MainPageValues.h"

namespace kv::driverui {

// " 5" and "12x" are not numbers and fall back to the stored count; "-3" becomes 1, and "007"
// gives 7 with rewrite set.
CopiesEntry ReadCopiesText(const std::wstring& text, int stored) {
    CopiesEntry entry;
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == L'-' || text[i] == L'+')) negative = text[i++] == L'-';
    long long n = 0;
    bool digits = false;
    for (; i < text.size() && text[i] >= L'0' && text[i] <= L'9'; ++i) {
        digits = true;
        if (n < 100000) n = n * 10 + (text[i] - L'0');  // far beyond the range: stays beyond it
    }
    if (!digits || i != text.size()) {
        entry.value = stored < kMinCopies ? kMinCopies : stored > kMaxCopies ? kMaxCopies : stored;
    } else {
        if (negative) n = -n;
        entry.value = static_cast<int>(n < kMinCopies ? kMinCopies : n > kMaxCopies ? kMaxCopies : n);
    }
    entry.rewrite = text != std::to_wstring(entry.value);
    return entry;
}

// Each true argument adds its own bit to the index: landscape alone is index 4, picture 2632.
int OrientationPictureId(bool monochrome, bool landscape, bool printOption8, bool flagA100) {
    static const int kIds[16] = {2630, 2638, 2631, 2639, 2632, 2640, 2633, 2641,
                                 2634, 2642, 2635, 2643, 2636, 2644, 2637, 2645};
    return kIds[(printOption8 ? 1 : 0) + (flagA100 ? 2 : 0) + (landscape ? 4 : 0) + (monochrome ? 8 : 0)];
}

// Reverse and collate count when false: collated, not reversed, in colour is index 1, picture
// 2649.
int CollatePictureId(bool monochrome, bool collate, bool reverse) {
    static const int kIds[8] = {2648, 2649, 2646, 2647, 2652, 2653, 2650, 2651};
    return kIds[(reverse ? 0 : 1) + (collate ? 0 : 2) + (monochrome ? 4 : 0)];
}

}  // namespace kv::driverui

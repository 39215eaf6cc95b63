/*
 * Computes how far each row of a group moves when absent rows close up and growing rows push later
 * ones down. MarkLayoutRowAbsent has to run before ComputeLayout, which reads the present flags.
 */
#include "driver/ui/sheets/GroupLayout.h"

#include <vector>

namespace kv::driverui {

void MarkLayoutRowAbsent(std::uint16_t id, LayoutRow* rows, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i)
        if (rows[i].id == id) rows[i].present = 0;
}

void ComputeLayout(LayoutRow* rows, std::size_t count) {
    std::size_t first = count;
    for (std::size_t i = 0; i < count; ++i)
        if (rows[i].top >= 0) {
            first = i;
            break;
        }
    if (first == count) return;
    // Rows without a valid top are absent and take the last valid top.
    std::int32_t lastValid = rows[first].top;
    for (std::size_t i = first; i < count; ++i) {
        if (rows[i].top < 0) {
            rows[i].present = 0;
            rows[i].top = lastValid;
        } else {
            lastValid = rows[i].top;
        }
    }
    // Tops 10, 30 and 50 with the middle row absent give new tops 10, 30 and 30, so the last row
    // shifts by -20; a growth of 5 in the first row makes that -15.
    std::vector<std::int32_t> newTop(count, 0);
    newTop[first] = rows[first].top;
    for (std::size_t i = first + 1; i < count; ++i)
        newTop[i] = rows[i - 1].present ? newTop[i - 1] + (rows[i].top - rows[i - 1].top) : newTop[i - 1];
    std::int32_t lastPresentNewTop = newTop[first], growth = 0;
    for (std::size_t i = first; i < count; ++i) {
        if (rows[i].present) {
            rows[i].shiftY = newTop[i] - rows[i].top + growth;
            growth += rows[i].growth;
            lastPresentNewTop = newTop[i];
        } else {
            rows[i].shiftY = lastPresentNewTop - rows[i].top;
        }
    }
    // Leading rows without a valid top take the first valid one; their shift is not set.
    for (std::size_t i = 0; i < first; ++i) rows[i].top = rows[first].top;
}

}  // namespace kv::driverui

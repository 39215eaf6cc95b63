// The layout of dialogs whose rows of controls depend on the model: rows that are absent give up
// their space, rows that grow push the later ones down. Plain C++.
#pragma once

#include <cstddef>
#include <cstdint>

namespace kv::driverui {

struct LayoutRow {
    std::uint16_t id = 0;
    std::int32_t top = 0;      // in the dialog's client coordinates; negative: no such control
    std::int32_t present = 0;
    std::int32_t shiftX = 0;
    std::int32_t shiftY = 0;
    std::int32_t growth = 0;   // of the row's height
};

void MarkLayoutRowAbsent(std::uint16_t id, LayoutRow* rows, std::size_t count);
// Rows in top order: each present row's vertical shift, with the space of absent rows removed and
// the growths of the present rows above it added.
void ComputeLayout(LayoutRow* rows, std::size_t count);

}  // namespace kv::driverui

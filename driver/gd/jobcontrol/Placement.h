// Placement on the sheet: where a recorded page's drawing lands. CJobCon::PlacePage writes the
// page's sheet offset, target and source rectangles (and the shortfall shift of a short roll
// length) and sets its placed flag; the poster tile origin, the cell origins, the tile rule by
// which tiles apply the sheet offset, and the band hit test of the rendering. Plain C++.
#pragma once

#include <cstdint>
#include <functional>

#include "driver/gd/jobcontrol/JobPage.h"

namespace kv::jobcontrol {

// n x res / 360 in signed 32 bits, truncated toward zero.
inline std::int32_t To360(std::int32_t n, std::int32_t res)
{
    return static_cast<std::int32_t>(static_cast<std::int64_t>(n) * res / 360);
}

// The origin of poster tile `tile` inside the whole poster.
JcPoint JcTileOrigin(const CJobCon& job, std::uint32_t tile);
// Whether a poster tile applies the x (resp. y) component of the sheet offset (always true
// outside poster printing).
bool JcTileAppliesX(const CJobCon& job, std::uint32_t tile);
bool JcTileAppliesY(const CJobCon& job, std::uint32_t tile);
// The origin of a cell of several pages per sheet (cell table as the page queue chooses it).
JcPoint JcCellOrigin(const CJobCon& job, std::uint32_t cell, std::uint32_t table, std::uint32_t halfW,
                     std::uint32_t halfH);
// The cell margins scaled by percent: kind 4 (x, y), kind 2 (y, x), kind 1 (0, 0).
JcPoint ScaleCellMargins(JcPoint margins, std::int32_t kind, std::uint32_t percent);

// CJobCon::PlacePage and CJobPage::HitsBand are defined with the placement.

}  // namespace kv::jobcontrol

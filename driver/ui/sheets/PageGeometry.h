// The page geometry behind the current-settings window's layout picture: the paper, the output
// paper and the document page, each a size (width, height) and four margins (left, top, right,
// bottom) in 1/360 inch, turned for the orientation and the page layout. Plain C++ over the
// settings object.
#pragma once

#include <array>
#include <cstdint>

namespace kv::driverui {

class CData;

struct PageRect {
    bool present = false;  // the paper id names a model or a user-defined paper
    std::int32_t width = 0, height = 0;
    std::array<std::int32_t, 4> margins{};  // left, top, right, bottom
    bool userDefined = false;
    bool operator==(const PageRect& o) const {
        return present == o.present && width == o.width && height == o.height && margins == o.margins && userDefined == o.userDefined;
    }
};

struct PageGeometry {
    PageRect paper;     // the current paper id (wPaperCode)
    PageRect output;    // the same paper as the output paper (no rectangle for an unknown layout)
    PageRect document;  // the document page (dmPaperSize)
};

// A user-defined paper's size in 1/360 inch: in 0.1 mm when bit 0 of its unit word is set, else
// in 0.01 inch (rounded as the model data's conversions).
std::int32_t UserPaperSizeTo360(std::int64_t size, std::uint32_t unitFlags);

// Which of the three rectangles the turning rule turns: orientation o (1 portrait), layout value
// layout, paper across (wider than long in its orientation), and the size for layout 2. The
// output paper gives -1 for a layout that draws no output rectangle.
enum class PageRole { Paper, Output, Document };
int IsTurned(PageRole role, int orientation, int layout, bool across, std::int32_t width, std::int32_t height);

// Turns a rectangle a quarter: width and height exchanged, new left = top, top = right,
// right = bottom, bottom = left.
void TurnQuarter(PageRect& r);

PageGeometry ComputePageGeometry(CData& data);

}  // namespace kv::driverui

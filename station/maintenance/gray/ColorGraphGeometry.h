// Where the gradation graph draws: the grid lines, the curve points, the marker and the
// crosshair, for a client area of width x height. Plain C++; the control draws them with GDI.
#pragma once

#include <array>
#include <vector>

class CRgbImage;

namespace ZULGray {

class CColorAdjust;
class CDllGray;

struct GraphLayout {
    int orientation = 1;  // 1 or 3: vertical axis upwards; 2 or 3: horizontal axis right to left
    int gridOffset = 0;
    int xRange = 256;
    int verticalLines = 16;
    int horizontalLines = 16;

    bool Upwards() const { return orientation == 1 || orientation == 3; }
    bool RightToLeft() const { return orientation == 2 || orientation == 3; }
};

struct GraphPoint {
    int x;
    int y;
};

std::vector<int> VerticalGridX(const GraphLayout& layout, int width);
std::vector<int> HorizontalGridY(const GraphLayout& layout, int height);
// The points of a curve: i from 0 while i <= x range and i < count; values clamped to 0..1.
std::vector<GraphPoint> CurvePoints(const GraphLayout& layout, const float* values, int count, int width, int height);
int ValueY(const GraphLayout& layout, float value, int height);
// The crosshair through (x, y) in 0..1 each, mirrored when the vertical axis runs upwards.
GraphPoint CrosshairPoint(const GraphLayout& layout, float x, float y, int width, int height);

// The three curves the adjustment dialog shows: a 256-step gray ramp corrected with the model,
// each value = channel value / 256 (red, green, blue).
std::array<std::vector<float>, 3> RampCurves(CColorAdjust& model, CDllGray* binding);

}  // namespace ZULGray

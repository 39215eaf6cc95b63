/*
 * Converts grid indices, curve values and fractions into pixel positions for a given client size,
 * with the layout deciding which way each axis runs. These functions keep no state, so the same
 * layout and size give the same points. RampCurves supplies the values instead, by sending a gray
 * ramp through the model's correction.
 */
#include "station/maintenance/gray/ColorGraphGeometry.h"

#include <algorithm>

#include "station/maintenance/gray/ColorAdjust.h"
#include "station/maintenance/gray/RgbImage.h"

namespace ZULGray {

std::vector<int> VerticalGridX(const GraphLayout& layout, int width) {
    const int n = layout.verticalLines;
    std::vector<int> xs;
    if (n <= 0) return xs;
    const int step = layout.xRange / n;
    // The offset moves the grid by its remainder within one step. With width 320, range 256, 16
    // lines and offset 4, the step is 16 and the shift 4 * 20 / 16 = 5, so lines fall at 5, 25, 45
    // and so on. A range smaller than the line count makes the step 0, and the test avoids
    // dividing by it.
    const int shift = step != 0 ? (layout.gridOffset % step) * (width / n) / step : 0;
    for (int i = 0; i < n; ++i) xs.push_back(layout.RightToLeft() ? (n - i) * width / n - shift : shift + i * width / n);
    return xs;
}

std::vector<int> HorizontalGridY(const GraphLayout& layout, int height) {
    const int m = layout.horizontalLines;
    std::vector<int> ys;
    for (int i = 0; i < m; ++i) ys.push_back(layout.Upwards() ? height * (m - i) / m : i * height / m);
    return ys;
}

int ValueY(const GraphLayout& layout, float value, int height) {
    const float v = std::clamp(value, 0.0f, 1.0f);
    return static_cast<int>(layout.Upwards() ? (1.0f - v) * static_cast<float>(height) : v * static_cast<float>(height));
}

std::vector<GraphPoint> CurvePoints(const GraphLayout& layout, const float* values, int count, int width, int height) {
    std::vector<GraphPoint> points;
    if (values == nullptr || layout.xRange <= 0) return points;
    for (int i = 0; i <= layout.xRange && i < count; ++i) {
        const int u = layout.RightToLeft() ? layout.xRange - i : i;
        // NaN is the only value unequal to itself. It must go before ValueY, because clamp would
        // let it through to the int conversion.
        const float v = values[i] != values[i] ? 0.0f : values[i];  // NaN counts as 0
        points.push_back({width * u / layout.xRange, ValueY(layout, v, height)});
    }
    return points;
}

GraphPoint CrosshairPoint(const GraphLayout& layout, float x, float y, int width, int height) {
    if (layout.Upwards()) {
        x = 1.0f - x;
        y = 1.0f - y;
    }
    return {static_cast<int>(x * static_cast<float>(width)), static_cast<int>(y * static_cast<float>(height))};
}

std::array<std::vector<float>, 3> RampCurves(CColorAdjust& model, CDllGray* binding) {
    CRgbImage ramp;
    std::array<std::vector<float>, 3> curves;
    if (!ramp.blackBoad()) return curves;
    // The factor copies i into the three channels, for example 128 becomes 0x808080. A level left
    // unchanged by the correction then reads 128 / 256 = 0.5 on each curve.
    for (int i = 0; i < 256; ++i) ramp.SetData(i, 0, static_cast<std::uint32_t>(i * 0x010101));
    model.ApplyCorrection(binding, ramp);
    for (auto& c : curves) c.resize(256);
    for (int i = 0; i < 256; ++i) {
        curves[0][static_cast<std::size_t>(i)] = ramp.GetDataR(i) / 256.0f;
        curves[1][static_cast<std::size_t>(i)] = ramp.GetDataG(i) / 256.0f;
        curves[2][static_cast<std::size_t>(i)] = ramp.GetDataB(i) / 256.0f;
    }
    return curves;
}

}  // namespace ZULGray

// The gradation graph: a static control, subclassed onto a dialog's control, that draws the
// red, green and blue transfer curves over a grid, optionally with a marker line and a
// crosshair set by a click. Painting is double-buffered.
#pragma once

#include <windows.h>

#include <array>
#include <vector>

#include "station/maintenance/gray/ColorGraphGeometry.h"

namespace ZULGray {

class CGrayAdjustColorGraph {
public:
    CGrayAdjustColorGraph() = default;
    CGrayAdjustColorGraph(const CGrayAdjustColorGraph&) = delete;
    CGrayAdjustColorGraph& operator=(const CGrayAdjustColorGraph&) = delete;
    virtual ~CGrayAdjustColorGraph();

    // Takes over the window procedure of an existing static control (the dialog's item).
    bool SubclassDlgItem(HWND dialog, int id);
    bool SubclassWindow(HWND control);
    HWND Window() const { return m_hWnd; }

    // Draws the whole graph into dc over a client area of width x height.
    void Paint(HDC dc, int width, int height) const;

    // Replaces one curve (0 red, 1 green, 2 blue).
    void SetCurve(int index, std::vector<float> values) { m_curves[static_cast<std::size_t>(index)] = std::move(values); }

    COLORREF m_backgroundColor = RGB(255, 255, 250);
    COLORREF m_gridColor = RGB(192, 192, 192);
    COLORREF m_markerColor = RGB(128, 128, 255);
    COLORREF m_crosshairColor = RGB(255, 0, 0);
    std::array<COLORREF, 3> m_curveColors = {RGB(255, 0, 0), RGB(0, 255, 100), RGB(0, 0, 255)};
    int m_pointCount = 0;
    float m_markerLevel = 0.0f;
    float m_crosshairX = -1.0f;
    float m_crosshairY = -1.0f;
    GraphLayout m_layout;  // orientation 1, grid offset 0, x range 256, 16 x 16 grid lines
    int m_drawMode = 0;    // 0 polyline, 1 bars
    int m_markerShown = 0;
    int m_crosshairEnabled = 0;
    std::array<int, 3> m_curveShown = {0, 0, 0};

private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void OnPaint();
    void OnLButtonDown(LPARAM lParam);

    HWND m_hWnd = nullptr;
    WNDPROC m_previousProc = nullptr;
    std::array<std::vector<float>, 3> m_curves;
};

}  // namespace ZULGray

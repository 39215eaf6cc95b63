/*
 * Puts a drawing object behind an existing window and paints a grid with three curves in it.
 * SubclassWindow ties object and window together through a window property, WindowProc finds the
 * object again by that property, and OnMessage handles painting, clicks and destruction before
 * handing other messages to the former procedure. Drawing is driven by the public fields: callers
 * change them or the curves and then invalidate the window, and the next WM_PAINT reads them
 * through Paint. The link ends with WM_NCDESTROY or with the destructor, whichever comes first.
 */
#include "station/maintenance/gray/ColorGraph.h"

#include "platform/handles.h"

namespace ZULGray {

using kv::platform::UniqueBitmap;
using kv::platform::UniqueBrush;
using kv::platform::UniqueDC;
using kv::platform::UniquePen;
using Selected = kv::platform::SelectedObject;

namespace {
const wchar_t kGraphProperty[] = L"KV.GrayAdjustColorGraph";
}  // namespace

// If the window is already gone, WM_NCDESTROY has cleared m_hWnd and nothing is left to undo.
// Otherwise the window outlives this object, so the former procedure goes back in before the
// property holding this pointer is removed.
CGrayAdjustColorGraph::~CGrayAdjustColorGraph() {
    if (m_hWnd != nullptr && IsWindow(m_hWnd)) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
        RemovePropW(m_hWnd, kGraphProperty);
    }
}

bool CGrayAdjustColorGraph::SubclassDlgItem(HWND dialog, int id) { return SubclassWindow(GetDlgItem(dialog, id)); }

// One object serves one window at a time, so a second call is refused until the first window is
// destroyed. A missing dialog item arrives here as null and gives false.
bool CGrayAdjustColorGraph::SubclassWindow(HWND control) {
    if (control == nullptr || m_hWnd != nullptr) return false;
    // The property must be set before the procedure is swapped, because WindowProc can reach the
    // object only through it.
    if (!SetPropW(control, kGraphProperty, this)) return false;
    m_hWnd = control;
    m_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CGrayAdjustColorGraph::WindowProc)));
    return m_previousProc != nullptr;
}

LRESULT CALLBACK CGrayAdjustColorGraph::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = static_cast<CGrayAdjustColorGraph*>(GetPropW(hwnd, kGraphProperty));
    if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->OnMessage(message, wParam, lParam);
}

LRESULT CGrayAdjustColorGraph::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        OnPaint();
        return 0;
    case WM_LBUTTONDOWN:
        OnLButtonDown(lParam);
        break;  // and the default handling
    // The last message a window receives. The former procedure and the handle are copied to locals
    // because m_hWnd is cleared before the message is passed on; the cleared handle also tells the
    // destructor to leave the window alone.
    case WM_NCDESTROY: {
        const WNDPROC previous = m_previousProc;
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(previous));
        RemovePropW(m_hWnd, kGraphProperty);
        const HWND hwnd = m_hWnd;
        m_hWnd = nullptr;
        return CallWindowProcW(previous, hwnd, message, wParam, lParam);
    }
    default:
        break;
    }
    return CallWindowProcW(m_previousProc, m_hWnd, message, wParam, lParam);
}

// Stores the click as fractions of the client area, so the crosshair keeps its relative place when
// the size changes. With an upward axis both fractions are mirrored, and CrosshairPoint mirrors
// them back: in a 200 x 100 area a click at (50, 25) is stored as (0.75, 0.75) and drawn at (50,
// 25).
void CGrayAdjustColorGraph::OnLButtonDown(LPARAM lParam) {
    if (!m_crosshairEnabled) return;
    RECT client;
    GetClientRect(m_hWnd, &client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    if (w <= 0 || h <= 0) return;
    float x = static_cast<float>(static_cast<short>(LOWORD(lParam))) / static_cast<float>(w);
    float y = static_cast<float>(static_cast<short>(HIWORD(lParam))) / static_cast<float>(h);
    if (m_layout.Upwards()) {
        x = 1.0f - x;
        y = 1.0f - y;
    }
    m_crosshairX = x;
    m_crosshairY = y;
    InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CGrayAdjustColorGraph::OnPaint() {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(m_hWnd, &ps);
    RECT client;
    GetClientRect(m_hWnd, &client);
    const int w = client.right - client.left, h = client.bottom - client.top;
    UniqueDC memory(CreateCompatibleDC(dc));
    UniqueBitmap bitmap(CreateCompatibleBitmap(dc, w, h));
    if (memory && bitmap) {
        Selected keep(memory.get(), bitmap.get());
        Paint(memory.get(), w, h);
        BitBlt(dc, 0, 0, w, h, memory.get(), 0, 0, SRCCOPY);
    }
    // Runs even when the memory bitmap could not be made; without BeginPaint and EndPaint the area
    // would stay invalid and WM_PAINT would keep coming.
    EndPaint(m_hWnd, &ps);
}

// Later layers cover earlier ones: background, grid, red, green, blue, marker, crosshair. It uses
// only the given DC and size, not the window.
void CGrayAdjustColorGraph::Paint(HDC dc, int width, int height) const {
    {
        UniqueBrush background(CreateSolidBrush(m_backgroundColor));
        RECT all = {0, 0, width, height};
        FillRect(dc, &all, background.get());
    }
    {
        UniquePen grid(CreatePen(PS_SOLID, 1, m_gridColor));
        Selected pen(dc, grid.get());
        for (int x : VerticalGridX(m_layout, width)) {
            MoveToEx(dc, x, 0, nullptr);
            LineTo(dc, x, height);
        }
        for (int y : HorizontalGridY(m_layout, height)) {
            MoveToEx(dc, 0, y, nullptr);
            LineTo(dc, width, y);
        }
    }
    for (std::size_t c = 0; c < 3; ++c) {
        if (!m_curveShown[c] || m_curves[c].empty()) continue;
        // Limits the count to the values really held, since CurvePoints gets a bare pointer and
        // cannot check the length itself.
        const int count = std::min<int>(m_pointCount, static_cast<int>(m_curves[c].size()));
        const auto points = CurvePoints(m_layout, m_curves[c].data(), count, width, height);
        if (points.empty()) continue;
        UniquePen curvePen(CreatePen(PS_SOLID, 1, m_curveColors[c]));
        UniqueBrush curveBrush(CreateSolidBrush(m_curveColors[c]));
        Selected pen(dc, curvePen.get());
        if (m_drawMode == 1) {
            const int baseline = m_layout.Upwards() ? height : 0;
            // The extra pixel closes gaps left by integer division: at width 300 and range 256 the
            // points lie 1 or 2 pixels apart, and the bars are 2 wide.
            const int barWidth = m_layout.xRange > 0 ? width / m_layout.xRange + 1 : 1;
            for (const GraphPoint& p : points) {
                // A bar spans from the value to the zero line, which is the bottom edge for an
                // upward axis. At height 100 a value of 0.25 gives y = 75 and a bar from 75 to
                // 100.
                RECT bar = {p.x, std::min(p.y, baseline), p.x + barWidth, std::max(p.y, baseline)};
                FillRect(dc, &bar, curveBrush.get());
            }
        } else {
            MoveToEx(dc, points[0].x, points[0].y, nullptr);
            for (std::size_t i = 1; i < points.size(); ++i) LineTo(dc, points[i].x, points[i].y);
        }
    }
    if (m_markerShown && m_pointCount > 0) {
        UniquePen markerPen(CreatePen(PS_SOLID, 1, m_markerColor));
        Selected pen(dc, markerPen.get());
        const int y = ValueY(m_layout, m_markerLevel, height);
        MoveToEx(dc, 0, y, nullptr);
        LineTo(dc, width, y);
    }
    // The coordinates start at -1, so no crosshair appears before the first click.
    if (m_crosshairEnabled && m_crosshairX >= 0.0f && m_crosshairY >= 0.0f) {
        UniquePen crossPen(CreatePen(PS_SOLID, 1, m_crosshairColor));
        Selected pen(dc, crossPen.get());
        const GraphPoint p = CrosshairPoint(m_layout, m_crosshairX, m_crosshairY, width, height);
        MoveToEx(dc, p.x, 0, nullptr);
        LineTo(dc, p.x, height);
        MoveToEx(dc, 0, p.y, nullptr);
        LineTo(dc, width, p.y);
    }
}

}  // namespace ZULGray

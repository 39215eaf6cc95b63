/*
 * Implements a horizontal track bar as its own window class. Each window keeps its state in a
 * block created in WM_CREATE, reached through its extra bytes and freed in WM_DESTROY. Mouse, key
 * and timer messages change the position in that state, then MoveThumb redraws the moved strip and
 * reports the new position to the parent by WM_HSCROLL. Owners set range, position, ticks and mark
 * through WM_USER, with the command in wParam. Painting only reads the state, so the state must be
 * updated before a redraw is asked for.
 */
#include "driver/statusmonitor/window/TrackBar.h"
#include "platform/handles.h"
#include "platform/window_timers.h"

#include <algorithm>
#include <cwchar>
#include <new>

namespace {

using kv::platform::SelectedObject;

// Lives in global memory, so it is constructed and destroyed by hand in TrackBarProc.
struct BarBlock {
    TrackBarState state;
    HHOOK hook = nullptr;
};

// Null before WM_CREATE has stored the block and after WM_DESTROY has cleared it. The value means
// something only for windows of this class.
BarBlock* BlockOf(HWND hwnd) { return reinterpret_cast<BarBlock*>(GetWindowLongPtrW(hwnd, 0)); }

bool IsTrackBar(HWND hwnd) {
    wchar_t name[32] = {};
    return hwnd != nullptr && GetClassNameW(hwnd, name, 32) != 0 && std::wcscmp(name, kTrackBarClass) == 0;
}

// The thread's dialog loops show the arrows to the control first.
LRESULT CALLBACK MessageFilter(int code, WPARAM wParam, LPARAM lParam) {
    // Hook rules require a negative code to be passed on without processing.
    if (code >= 0) {
        const auto* msg = reinterpret_cast<const MSG*>(lParam);
        if (msg != nullptr && msg->message == WM_KEYDOWN && TrackArrowDirection(static_cast<uint32_t>(msg->wParam)) != 0 &&
            IsTrackBar(msg->hwnd))
            SendMessageW(msg->hwnd, WM_KEYDOWN, msg->wParam, msg->lParam);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// The parent gets one of two layouts. In style 1 the position is the low word of wParam and 8 the
// high word, so position 5 gives 0x00080005, with the window in lParam. Otherwise wParam is 0 and
// lParam holds the position and the low 16 bits of the window handle. Either way the position is
// cut to 16 bits.
void Notify(HWND hwnd, const TrackBarState& s) {
    const int32_t absolute = s.Absolute();
    HWND parent = GetParent(hwnd);
    if (s.notifyStyle == 1)
        SendMessageA(parent, WM_HSCROLL, MAKEWPARAM(static_cast<WORD>(absolute), 8), reinterpret_cast<LPARAM>(hwnd));
    else
        SendMessageA(parent, WM_HSCROLL, 0,
                     MAKELPARAM(static_cast<WORD>(absolute), static_cast<WORD>(reinterpret_cast<uintptr_t>(hwnd))));
}

void RepaintInParent(HWND hwnd) {
    HWND parent = GetParent(hwnd);
    if (parent != nullptr) {
        RECT r{};
        GetWindowRect(hwnd, &r);
        // Two points make up the rectangle, converted here from screen to parent coordinates. The
        // parent's area is invalidated as well, so that what lies under the bar is redrawn.
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
        InvalidateRect(parent, &r, TRUE);
    }
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The thumb moved: the strip between the old and the new place redrawn at once, then the parent
// told.
void MoveThumb(HWND hwnd, TrackBarState& s, bool notify) {
    // Must come before the redraw, because DrawBar places the thumb by thumbX. Callers set
    // previous before they change position; the strip is computed from both. For a move from 3 to
    // 5 it runs from half a thumb and a pixel left of 3 to the same distance right of 5.
    s.thumbX = s.XOf(s.position);
    if (s.position != s.previous) {
        const int32_t lo = std::min(s.position, s.previous), hi = std::max(s.position, s.previous);
        RECT strip{s.XOf(lo) - s.thumbWidth / 2 - 1, s.thumbY + s.insetTop - 9, s.XOf(hi) + s.thumbWidth / 2 + 1,
                   s.thumbY - s.insetBottom + 13};
        RedrawWindow(hwnd, &strip, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    }
    // Sent even if the position did not change, as when End is pressed at the maximum.
    if (notify) Notify(hwnd, s);
}

void StepAndNotify(HWND hwnd, TrackBarState& s, int32_t direction) {
    if (s.Step(direction)) MoveThumb(hwnd, s, true);
}

// In key states 2 and 3 the repeat timer is running. Also needed when focus is lost, since the key
// release then goes to another window.
void StopRepeat(HWND hwnd, TrackBarState& s) {
    if (s.keyState == 2 || s.keyState == 3) kv::platform::KillWindowTimer(hwnd, kTrackRepeatTimer);
    s.keyState = 0;
    s.repeatKey = s.lastKey = 0;
}

// LineTo leaves out the end point, so a line from y - 1 to y + 3 paints the rows y - 1 to y + 2.
void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF c) {
    const kv::platform::UniquePen pen(CreatePen(PS_SOLID, 1, c));
    const SelectedObject selected(dc, pen.get());
    MoveToEx(dc, x0, y0, nullptr);
    LineTo(dc, x1, y1);
}

void DrawBar(HWND hwnd, HDC dc) {
    const BarBlock* block = BlockOf(hwnd);
    if (block == nullptr) return;
    const TrackBarState& s = block->state;
    RECT client{};
    GetClientRect(hwnd, &client);
    {
        const kv::platform::UniqueBrush back(CreateSolidBrush(RGB(0, 128, 128)));
        FillRect(dc, &client, back.get());
    }
    const int half = s.thumbWidth / 2;
    const int right = client.right - half - s.onePixelRest, left = client.left + half, y = s.thumbY;
    const COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), light = GetSysColor(COLOR_BTNHIGHLIGHT),
                   text = GetSysColor(COLOR_WINDOWTEXT), face = GetSysColor(COLOR_BTNFACE);
    // Channel.
    Line(dc, right, y - 1, left, y - 1, shadow);
    Line(dc, left, y - 1, left, y + 3, shadow);
    Line(dc, left, y + 2, right, y + 2, light);
    Line(dc, right, y + 2, right, y - 2, light);
    Line(dc, left + 1, y, right, y, text);
    // Ticks.
    const int tickTop = y - s.insetBottom + 14;
    // Ticks stand at multiples of the frequency, and the two ends get longer marks of their own. A
    // range of 0 to 10 with frequency 4 gives ticks at 0, 4 and 8 and end marks at 0 and 10.
    if (s.ticks)
        for (int p = s.rangeMin; p < s.rangeMax; ++p)
            if (s.tickFrequency > 0 && p % s.tickFrequency == 0) Line(dc, s.XOf(p), tickTop, s.XOf(p), tickTop + 3, text);
    Line(dc, s.XOf(s.rangeMin), tickTop, s.XOf(s.rangeMin), tickTop + 4, text);
    Line(dc, s.XOf(s.rangeMax), tickTop, s.XOf(s.rangeMax), tickTop + 4, text);
    // A mark of 0 or less is not drawn.
    if (s.mark > 0) Line(dc, s.XOf(s.mark), tickTop, s.XOf(s.mark), tickTop + 4, text);
    // Thumb: body, then a pentagon pointing down.
    const int x = s.thumbX;
    // With zero insets and y at 20, w is 5, top 12, point 33 and shoulder 28. Taking the shoulder
    // w above the point makes the lower edges run at 45 degrees.
    const int w = 5 - s.insetX, top = y - 8 + s.insetTop, point = y + 13 - s.insetBottom, shoulder = point - w;
    {
        const kv::platform::UniqueBrush body(CreateSolidBrush(face));
        // No outline from Polygon; the edges are drawn one by one below, in their own colours.
        const kv::platform::UniquePen none(CreatePen(PS_NULL, 0, 0));
        const SelectedObject bodySelected(dc, body.get()), noneSelected(dc, none.get());
        const POINT shape[] = {{x - w, top}, {x + w + 1, top}, {x + w + 1, shoulder}, {x, point + 1}, {x - w, shoulder}};
        Polygon(dc, shape, 5);
    }
    if (s.dragging || !s.enabled) {
        // Every other pixel is lightened in a checkerboard, which marks a dragged or disabled
        // thumb.
        for (int yy = top + 1; yy < shoulder; ++yy)
            for (int xx = x - w + 1; xx < x + w; ++xx)
                if (((xx + yy) & 1) == 0) SetPixelV(dc, xx, yy, light);
    }
    Line(dc, x - w, shoulder, x - w, top, light);
    Line(dc, x - w, top, x + w, top, light);
    Line(dc, x + w - 1, top + 1, x + w - 1, shoulder, shadow);
    Line(dc, x + w - 1, shoulder, x, point, shadow);
    Line(dc, x + w, top, x + w, shoulder, text);
    Line(dc, x + w, shoulder, x, point + 1, text);
    Line(dc, x - w, shoulder, x, point, light);
    if (s.focused) DrawFocusRect(dc, &client);
}

// Draws off screen and copies once, so the background fill does not flicker. The bitmap is made
// from the target because a new memory context is monochrome and would yield a monochrome bitmap.
void PaintInto(HWND hwnd, HDC target) {
    RECT client{};
    GetClientRect(hwnd, &client);
    if (client.right <= 0 || client.bottom <= 0) return;
    const kv::platform::UniqueDC memory(CreateCompatibleDC(target));
    const kv::platform::UniqueBitmap bitmap(CreateCompatibleBitmap(target, client.right, client.bottom));
    const SelectedObject selected(memory.get(), bitmap.get());
    DrawBar(hwnd, memory.get());
    BitBlt(target, 0, 0, client.right, client.bottom, memory.get(), 0, 0, SRCCOPY);
}

LRESULT CALLBACK TrackBarProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    BarBlock* block = BlockOf(hwnd);
    if (message == WM_CREATE) {
        kv::platform::UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(BarBlock)));
        void* place = memory ? GlobalLock(memory.get()) : nullptr;
        // Returning -1 makes the window creation fail.
        if (place == nullptr) return -1;
        block = new (place) BarBlock();
        RECT client{};
        GetClientRect(hwnd, &client);
        block->state.Create(client.left, client.top, client.right, client.bottom);
        const auto* create = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        block->hook = SetWindowsHookExW(WH_MSGFILTER, &MessageFilter, create != nullptr ? create->hInstance : nullptr,
                                        GetCurrentThreadId());
        // Stored last, so BlockOf does not hand out a block that is still being set up.
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(block));
        (void)memory.release();  // locked in the window's extra bytes until WM_DESTROY frees it
        return 0;
    }
    // Messages that arrive before WM_CREATE or after WM_DESTROY have no state and get default
    // handling.
    if (block == nullptr) return DefWindowProcA(hwnd, message, wParam, lParam);
    TrackBarState& s = block->state;
    switch (message) {
    case WM_DESTROY: {
        // Timer, capture and hook are given up while the block still exists.
        StopRepeat(hwnd, s);
        if (s.dragging) ReleaseCapture();
        if (block->hook != nullptr) UnhookWindowsHookEx(block->hook);
        block->~BarBlock();
        // Only the pointer was kept, so the handle is looked up from it. The extra bytes are
        // cleared before the memory is freed, because further messages follow WM_DESTROY.
        HGLOBAL memory = GlobalHandle(block);
        SetWindowLongPtrW(hwnd, 0, 0);
        if (memory != nullptr) {
            GlobalUnlock(memory);
            GlobalFree(memory);
        }
        return 0;
    }
    // Commands that alter the look repaint at once but do not notify the parent; only the step
    // command 7 does, through MoveThumb.
    case WM_USER:
        switch (wParam) {
        // Both limits are signed 16-bit words: a low word of 0xFFFB is -5. Command 8 keeps the
        // base and takes a full 32-bit maximum.
        case 0: s.SetRange(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam))); RepaintInParent(hwnd); return 0;
        case 1: s.pageSize = static_cast<int32_t>(lParam); return 0;
        case 2: s.SetPosition(static_cast<int32_t>(lParam)); RepaintInParent(hwnd); return 0;
        case 3: return s.Absolute();
        case 4: s.ticks = lParam != 0 ? 1 : 0; RepaintInParent(hwnd); return 0;
        case 5: { const bool in = s.SetMark(static_cast<int32_t>(lParam)); RepaintInParent(hwnd); return in ? 1 : 0; }
        // At least 1, since DrawBar divides by it.
        case 6: s.tickFrequency = std::max(static_cast<int32_t>(lParam), 1); RepaintInParent(hwnd); return 0;
        case 7: StepAndNotify(hwnd, s, lParam != 0 ? 1 : -1); return 0;
        case 8: s.SetRange(s.rangeBase, static_cast<int32_t>(lParam)); RepaintInParent(hwnd); return 0;
        case 9: return s.AbsoluteMax();
        case 11: s.notifyStyle = 1; return 0;
        default: return 0;
        }
    case WM_KEYDOWN: {
        const auto key = static_cast<uint32_t>(wParam);
        switch (key) {
        case VK_PRIOR: case VK_NEXT: {
            const int32_t dir = key == VK_PRIOR ? -1 : 1;
            // Already at the limit: no redraw and no message to the parent.
            if ((dir < 0 && s.position <= s.rangeMin) || (dir > 0 && s.position >= s.rangeMax)) return 0;
            s.previous = s.position;
            // A drag in progress uses Snap instead of a page. Otherwise the page is clamped:
            // position 95 in 0 to 100 with page size 10 goes to 100, not 105.
            if (s.dragging) s.position = s.Snap(dir);
            else s.position = std::clamp(s.position + dir * s.pageSize, s.rangeMin, s.rangeMax);
            MoveThumb(hwnd, s, true);
            return 0;
        }
        case VK_END: case VK_HOME:
            s.previous = s.position;
            s.position = s.dragging ? s.Snap(key == VK_END ? 1 : -1) : (key == VK_END ? s.rangeMax : s.rangeMin);
            MoveThumb(hwnd, s, true);
            return 0;
        default: {
            // Bit 30 of lParam is set if the key was already down, which tells auto-repeat from a
            // first press.
            const TrackKeyAction a = TrackKeyDown(s, key, (lParam & (1 << 30)) != 0);
            if (a.startTimer) kv::platform::SetWindowTimer(hwnd, kTrackRepeatTimer, 100);
            if (a.step != 0) StepAndNotify(hwnd, s, a.step);
            return 0;
        }
        }
    }
    case WM_KEYUP:
        if (TrackKeyUp(s, static_cast<uint32_t>(wParam)).killTimer) kv::platform::KillWindowTimer(hwnd, kTrackRepeatTimer);
        return 0;
    case WM_TIMER:
        StepAndNotify(hwnd, s, TrackArrowDirection(s.repeatKey));
        return 0;
    case WM_LBUTTONDOWN: {
        // Read as signed, because with the mouse captured the pointer can be left of or above the
        // window: 0xFFFD is -3.
        const int x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
        if (s.HitsThumb(x, y)) {
            SetCapture(hwnd);
            s.dragging = 1;
            // The whole bar is redrawn so that the thumb shows its dragged pattern.
            RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
        } else if (s.Page(x <= s.thumbX ? -1 : 1)) {
            MoveThumb(hwnd, s, true);
        }
        if (GetFocus() != hwnd) SetFocus(hwnd);
        return 0;
    }
    case WM_MOUSEMOVE:
        if ((wParam & MK_LBUTTON) != 0 && s.dragging) {
            // Measured from the thumb's x, not from where it was grabbed.
            const int d = static_cast<int16_t>(LOWORD(lParam)) - s.thumbX;
            if ((d < 0 && s.position <= s.rangeMin) || (d > 0 && s.position >= s.rangeMax) || d == 0) return 0;
            s.previous = s.position;
            s.position = s.Snap(d);
            // Movement that does not reach another position sends nothing to the parent.
            if (s.position != s.previous) MoveThumb(hwnd, s, true);
        }
        return 0;
    case WM_LBUTTONUP:
        if (s.dragging) {
            ReleaseCapture();
            s.dragging = 0;
            RepaintInParent(hwnd);
        }
        return 0;
    case WM_SETFOCUS:
        // WM_KILLFOCUS takes the focus back while keepFocus is set; the WM_SETFOCUS this causes
        // clears the flag here, so it works once. No repaint is needed, as focused was not
        // cleared.
        if (s.keepFocus) s.keepFocus = 0;
        else {
            s.focused = 1;
            RepaintInParent(hwnd);
        }
        return 0;
    case WM_KILLFOCUS:
        if (s.keepFocus) {
            SetFocus(hwnd);
            return 0;
        }
        StopRepeat(hwnd, s);
        if (s.dragging) {
            ReleaseCapture();
            s.dragging = 0;
        }
        s.focused = 0;
        RepaintInParent(hwnd);
        return 0;
    case WM_ENABLE:
        s.enabled = wParam != 0 ? 1 : 0;
        RepaintInParent(hwnd);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        HDC dc = BeginPaint(hwnd, &paint);
        if (dc != nullptr) PaintInto(hwnd, dc);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        PaintInto(hwnd, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

bool RegisterTrackBarClass(HINSTANCE instance) {
    WNDCLASSW wc{};
    // A repeated call finds the class and succeeds without registering again.
    if (GetClassInfoW(instance, kTrackBarClass, &wc)) return true;
    wc.style = CS_HREDRAW | CS_VREDRAW | CS_GLOBALCLASS;
    wc.lpfnWndProc = &TrackBarProc;
    // TrackBarProc keeps its block pointer at offset 0 of these bytes.
    wc.cbWndExtra = 40;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kTrackBarClass;
    // If the class was registered between the check and this call, that counts as success too.
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The class is checked first, because the extra bytes of other windows hold something else. The
// pointer is valid only until the bar is destroyed, so callers should not keep it.
const TrackBarState* TrackBarStateOf(HWND bar) {
    if (!IsTrackBar(bar)) return nullptr;
    const BarBlock* block = BlockOf(bar);
    return block != nullptr ? &block->state : nullptr;
}

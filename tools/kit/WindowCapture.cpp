/*
 * Copies a window's pixels through GDI into tightly packed RGB bytes. The copying functions build
 * on one another: one repaints the window, the next measures it and gets its DC, and the last
 * blits through a DIB section. ShootWindow chooses where that work runs: directly on the calling
 * thread if it owns the window, inside a message hook on the owning thread elsewhere in this
 * process, or by repeated copying for another process. The hook finds its work through one global
 * pointer, so such shots are serialised by a mutex. An empty pixel vector is the sign of failure
 * throughout.
 */
#include "tools/kit/WindowCapture.h"

#include "platform/handles.h"
#include "tools/kit/PngWriter.h"

#include <atomic>
#include <mutex>

namespace afx::testing {

std::vector<uint8_t> CopyPixels(HDC source, const RECT& area) {
    const int width = area.right - area.left, height = area.bottom - area.top;
    std::vector<uint8_t> rgb;
    if (source == nullptr || width <= 0 || height <= 0) return rgb;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    const kv::platform::UniqueDC memory(CreateCompatibleDC(source));
    const kv::platform::UniqueBitmap dib(CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!memory || !dib || bits == nullptr) return rgb;
    BOOL copied = FALSE;
    {
        const kv::platform::SelectedObject selected(memory.get(), dib.get());
        copied = BitBlt(memory.get(), 0, 0, width, height, source, area.left, area.top, SRCCOPY);
        // GDI may batch drawing calls, and the loop below reads the bitmap's memory directly, so
        // the blit has to be finished first.
        GdiFlush();
    }
    if (!copied) return rgb;
    const size_t pixels = static_cast<size_t>(width) * height;
    rgb.resize(pixels * 3);
    const auto* bgrx = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < pixels; ++i) {
        // Blue comes first in the DIB and the fourth byte is dropped: for i = 1, source bytes 6,
        // 5, 4 become output bytes 3, 4, 5.
        rgb[i * 3 + 0] = bgrx[i * 4 + 2];
        rgb[i * 3 + 1] = bgrx[i * 4 + 1];
        rgb[i * 3 + 2] = bgrx[i * 4 + 0];
    }
    return rgb;
}

std::vector<uint8_t> CopyWindowPixels(HWND window, int& width, int& height) {
    width = height = 0;
    RECT rect{};
    if (!GetWindowRect(window, &rect)) return {};
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    const auto dc = kv::platform::UniqueWindowDC::GetWindow(window);
    // A window DC has its origin at the window's own top left corner, so the area starts at 0, 0
    // wherever the window is on the screen.
    return CopyPixels(dc.get(), RECT{0, 0, width, height});
}

std::vector<uint8_t> WindowPixels(HWND window, int& width, int& height) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return CopyWindowPixels(window, width, height);
}

namespace {

struct ShotRequest {
    HWND window;
    WindowShot* shot;
    const std::function<void()>* alongside;
    bool done;
};
std::atomic<ShotRequest*> g_request{nullptr};
std::mutex g_oneShotAtATime;  // the hook finds the request in one place
constexpr WPARAM kShotMark = 0x53484F54;  // "SHOT"

void Take(HWND window, WindowShot& shot) {
    shot.rgb = WindowPixels(window, shot.width, shot.height);
    GetWindowRect(window, &shot.window);
}

// Runs on the window's thread before it handles the WM_NULL that ShootWindow sends.
LRESULT CALLBACK ShotHook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    ShotRequest* request = g_request.load();
    // The hook sees other messages sent to this thread too; the mark, the request's address and
    // the window together single out the one ShootWindow sent.
    if (code == HC_ACTION && request != nullptr && message->message == WM_NULL && message->wParam == kShotMark &&
        message->lParam == reinterpret_cast<LPARAM>(request) && message->hwnd == request->window) {
        Take(request->window, *request->shot);
        if (*request->alongside) (*request->alongside)();
        request->done = true;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Another process's window: copies until two consecutive copies agree, each after the window's
// thread has handled a message (its pending paint is done then).
bool ShootOfAnotherProcess(HWND window, WindowShot& shot) {
    constexpr int kCopies = 20;
    WindowShot last;
    Take(window, last);
    // The first copy counts, so at most 19 more follow; an empty copy ends the loop with failure.
    for (int copy = 1; copy < kCopies && !last.rgb.empty(); ++copy) {
        DWORD_PTR answer = 0;
        SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_NORMAL, 5000, &answer);
        WindowShot next;
        next.rgb = CopyWindowPixels(window, next.width, next.height);
        GetWindowRect(window, &next.window);
        // Equal bytes alone do not prove equal shape: 2 x 3 and 3 x 2 pixels both take 18 bytes.
        if (next.rgb == last.rgb && next.width == last.width && EqualRect(&next.window, &last.window)) {
            shot = std::move(next);
            return true;
        }
        last = std::move(next);
    }
    return false;
}

}  // namespace

bool ShootWindow(HWND window, WindowShot& shot, const std::function<void()>& alongside) {
    shot = WindowShot{};
    DWORD process = 0;
    const DWORD thread = GetWindowThreadProcessId(window, &process);
    if (thread == 0) return false;
    if (process != GetCurrentProcessId()) {
        const bool agreed = ShootOfAnotherProcess(window, shot);
        if (alongside) alongside();
        return agreed;
    }
    if (thread == GetCurrentThreadId()) {
        Take(window, shot);
        if (alongside) alongside();
        return !shot.rgb.empty();
    }
    std::lock_guard<std::mutex> one(g_oneShotAtATime);
    // The request can live on the stack because SendMessageW returns only after the window's
    // thread has dealt with the message.
    ShotRequest request{window, &shot, &alongside, false};
    const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &ShotHook, nullptr, thread);
    if (hook == nullptr) return false;
    // Published before the send, since the hook reads it during that call, and cleared before the
    // request goes out of scope.
    g_request = &request;
    SendMessageW(window, WM_NULL, kShotMark, reinterpret_cast<LPARAM>(&request));
    g_request = nullptr;
    UnhookWindowsHookEx(hook);
    return request.done && !shot.rgb.empty();
}

bool WriteWindowPng(HWND window, const std::wstring& path) {
    int width = 0, height = 0;
    const std::vector<uint8_t> rgb = WindowPixels(window, width, height);
    // An empty picture stops here, before WritePng is called.
    return !rgb.empty() &&
           WritePng(path, static_cast<uint32_t>(width), static_cast<uint32_t>(height), rgb);
}

}  // namespace afx::testing

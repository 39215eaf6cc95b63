// Screens of the status module's windows for the tests: the window painted and copied from its
// device context as the display shows it, written as <build>/<arch>/screens/<name>.png.
#pragma once

#include "tools/kit/PngWriter.h"
#include "tools/kit/WindowCapture.h"

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace stmtest {

inline std::wstring ScreensFolder() {
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    std::wstring path(program);
    path = path.substr(0, path.rfind(L'\\'));        // bin
    path = path.substr(0, path.rfind(L'\\') + 1);    // the build tree of the architecture
    path += L"screens";
    CreateDirectoryW(path.c_str(), nullptr);
    return path;
}

// Writes the screen (the window painted and copied, WindowCapture.h); true when the file was
// written.
inline bool CaptureScreen(HWND hwnd, const std::wstring& name) {
    return afx::testing::WriteWindowPng(hwnd, ScreensFolder() + L"\\" + name + L".png");
}

// A window painted and copied on its own thread, with one control's text read there at the same
// moment. A copy taken from another thread (WindowPixels) can meet the window's thread half way
// through a repaint of its own, one that a status poll starts: a control's background erased by
// its parent, the control not yet drawn over it.
struct WindowShot {
    std::vector<uint8_t> rgb;  // as WindowPixels gives them
    int width = 0, height = 0;
    RECT window{};             // the window's rectangle when it was copied
    std::wstring text;         // the control's text then
};

namespace detail {
struct ShotRequest {
    HWND window;
    int textId;
    WindowShot* shot;
    bool done;
};
inline std::atomic<ShotRequest*> g_shot{nullptr};
constexpr WPARAM kShotMark = 0x53484F54;  // "SHOT"

// Runs on the window's thread before it handles the WM_NULL that ShootOnItsThread sends.
inline LRESULT CALLBACK ShotHook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
    ShotRequest* request = g_shot.load();
    if (code == HC_ACTION && request != nullptr && message->message == WM_NULL && message->wParam == kShotMark &&
        message->lParam == reinterpret_cast<LPARAM>(request) && message->hwnd == request->window) {
        WindowShot& shot = *request->shot;
        shot.rgb = afx::testing::WindowPixels(request->window, shot.width, shot.height);
        GetWindowRect(request->window, &shot.window);
        wchar_t text[300] = {};
        GetDlgItemTextW(request->window, request->textId, text, 300);
        shot.text = text;
        request->done = true;
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
}  // namespace detail

// Takes the shot of a window of another thread of this process, with the text of its control
// `textId`; true when the pixels were copied.
inline bool ShootOnItsThread(HWND window, int textId, WindowShot& shot) {
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (thread == 0 || thread == GetCurrentThreadId()) return false;
    detail::ShotRequest request{window, textId, &shot, false};
    const HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, &detail::ShotHook, nullptr, thread);
    if (hook == nullptr) return false;
    detail::g_shot = &request;
    SendMessageW(window, WM_NULL, detail::kShotMark, reinterpret_cast<LPARAM>(&request));
    detail::g_shot = nullptr;
    UnhookWindowsHookEx(hook);
    return request.done && !shot.rgb.empty();
}

// Writes pixels a test has already taken of a window (WindowPixels) as its screen, so that the
// screen is the picture the test read; true when the file was written.
inline bool WriteScreen(const std::wstring& name, int width, int height, const std::vector<uint8_t>& rgb) {
    return !rgb.empty() && width > 0 && height > 0 &&
           afx::testing::WritePng(ScreensFolder() + L"\\" + name + L".png", static_cast<uint32_t>(width),
                                  static_cast<uint32_t>(height), rgb);
}

}  // namespace stmtest

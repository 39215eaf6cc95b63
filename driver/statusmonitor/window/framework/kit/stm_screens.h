// Screens of the status module's windows for the tests: the window painted and copied from its
// device context as the display shows it, written as <build>/<arch>/screens/<name>.png.
#pragma once

#include "tools/kit/PngWriter.h"
#include "tools/kit/WindowCapture.h"

#include <windows.h>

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

// A window painted and copied on its own thread (afx::testing::ShootWindow), with one control's
// text read there at the same moment.
struct WindowShot : afx::testing::WindowShot {
    std::wstring text;  // the control's text then
};

// Takes the shot of a window of another thread of this process, with the text of its control
// `textId`; true when the pixels were copied.
inline bool ShootOnItsThread(HWND window, int textId, WindowShot& shot) {
    if (GetWindowThreadProcessId(window, nullptr) == GetCurrentThreadId()) return false;
    std::wstring text;
    const bool taken = afx::testing::ShootWindow(window, shot, [&] {
        wchar_t read[300] = {};
        GetDlgItemTextW(window, textId, read, 300);
        text = read;
    });
    shot.text = text;
    return taken;
}

// Writes pixels a test has already taken of a window (WindowPixels) as its screen, so that the
// screen is the picture the test read; true when the file was written.
inline bool WriteScreen(const std::wstring& name, int width, int height, const std::vector<uint8_t>& rgb) {
    return !rgb.empty() && width > 0 && height > 0 &&
           afx::testing::WritePng(ScreensFolder() + L"\\" + name + L".png", static_cast<uint32_t>(width),
                                  static_cast<uint32_t>(height), rgb);
}

}  // namespace stmtest

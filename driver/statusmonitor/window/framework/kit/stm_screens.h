// Screens of the status module's windows for the tests: the window painted and copied from its
// device context as the display shows it, written as <build>/<arch>/screens/<name>.png.
#pragma once

#include "tools/kit/WindowCapture.h"

#include <windows.h>

#include <string>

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

}  // namespace stmtest

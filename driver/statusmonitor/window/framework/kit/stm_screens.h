// Screens of the status module's windows for the tests: the window painted and copied from its
// device context as the display shows it, written as <build>/<arch>/screens/<name>.png.
#pragma once

#include "tools/kit/PngWriter.h"

#include <windows.h>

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

// The window's pixels (top row first, RGB) as the display shows it: painted at once (frame and
// children too), then copied from the window's device context. Empty when it cannot be read.
inline std::vector<uint8_t> PrintWindowPixels(HWND hwnd, int& width, int& height) {
    RedrawWindow(hwnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    width = rect.right - rect.left;
    height = rect.bottom - rect.top;
    std::vector<uint8_t> rgb;
    if (width <= 0 || height <= 0) return rgb;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HDC window = GetWindowDC(hwnd);
    HDC dc = CreateCompatibleDC(window);
    HBITMAP dib = CreateDIBSection(window, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (dib == nullptr || dc == nullptr) {
        if (dc != nullptr) DeleteDC(dc);
        ReleaseDC(hwnd, window);
        return rgb;
    }
    HGDIOBJ old = SelectObject(dc, dib);
    const BOOL copied = BitBlt(dc, 0, 0, width, height, window, 0, 0, SRCCOPY);
    GdiFlush();
    if (copied && bits != nullptr) {
        rgb.resize(static_cast<size_t>(width) * height * 3);
        const auto* src = static_cast<const uint8_t*>(bits);
        for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
            rgb[i * 3 + 0] = src[i * 4 + 2];
            rgb[i * 3 + 1] = src[i * 4 + 1];
            rgb[i * 3 + 2] = src[i * 4 + 0];
        }
    }
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
    ReleaseDC(hwnd, window);
    return rgb;
}

// Writes the screen; true when the file was written.
inline bool CaptureScreen(HWND hwnd, const std::wstring& name) {
    int width = 0, height = 0;
    const std::vector<uint8_t> rgb = PrintWindowPixels(hwnd, width, height);
    if (rgb.empty()) return false;
    return afx::testing::WritePng(ScreensFolder() + L"\\" + name + L".png", static_cast<uint32_t>(width),
                                  static_cast<uint32_t>(height), rgb);
}

}  // namespace stmtest

// Screens of the status module's windows for the tests: the window printed into a DIB
// (PrintWindow, then each visible child printed at its place where the platform's print leaves
// it out) and written as <build>/<arch>/screens/<name>.png.
#pragma once

#include "layers/afx/testing/PngWriter.h"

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

// The window's pixels (top row first, RGB); empty when it cannot be printed.
inline std::vector<uint8_t> PrintWindowPixels(HWND hwnd, int& width, int& height) {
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
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(nullptr, screen);
    if (dib == nullptr) {
        DeleteDC(dc);
        return rgb;
    }
    HGDIOBJ old = SelectObject(dc, dib);
    PrintWindow(hwnd, dc, 0);
    // Children printed one by one at their places (the platform's PrintWindow may leave them out).
    for (HWND child = GetWindow(hwnd, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
        if (!IsWindowVisible(child)) continue;
        RECT c{};
        GetWindowRect(child, &c);
        const POINT origin{c.left - rect.left, c.top - rect.top};
        const int saved = SaveDC(dc);
        SetViewportOrgEx(dc, origin.x, origin.y, nullptr);
        IntersectClipRect(dc, 0, 0, c.right - c.left, c.bottom - c.top);
        SendMessageW(child, WM_PRINT, reinterpret_cast<WPARAM>(dc),
                     PRF_NONCLIENT | PRF_CLIENT | PRF_ERASEBKGND | PRF_CHILDREN);
        RestoreDC(dc, saved);
    }
    GdiFlush();
    rgb.resize(static_cast<size_t>(width) * height * 3);
    const auto* src = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
        rgb[i * 3 + 0] = src[i * 4 + 2];
        rgb[i * 3 + 1] = src[i * 4 + 1];
        rgb[i * 3 + 2] = src[i * 4 + 0];
    }
    SelectObject(dc, old);
    DeleteObject(dib);
    DeleteDC(dc);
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

#include "tools/kit/WindowCapture.h"

#include "platform/handles.h"
#include "tools/kit/PngWriter.h"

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
        GdiFlush();
    }
    if (!copied) return rgb;
    const size_t pixels = static_cast<size_t>(width) * height;
    rgb.resize(pixels * 3);
    const auto* bgrx = static_cast<const uint8_t*>(bits);
    for (size_t i = 0; i < pixels; ++i) {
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
    return CopyPixels(dc.get(), RECT{0, 0, width, height});
}

std::vector<uint8_t> WindowPixels(HWND window, int& width, int& height) {
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
    return CopyWindowPixels(window, width, height);
}

bool WriteWindowPng(HWND window, const std::wstring& path) {
    int width = 0, height = 0;
    const std::vector<uint8_t> rgb = WindowPixels(window, width, height);
    return !rgb.empty() &&
           WritePng(path, static_cast<uint32_t>(width), static_cast<uint32_t>(height), rgb);
}

}  // namespace afx::testing

// Text drawn into an RGB image with GDI: the image goes into a 24-bit DIB, the text is drawn
// in black, and only the pixels that are not pure white come back, so the text's white cell
// background does not cover the image.
#include <windows.h>

#include <cstring>
#include <vector>

#include "platform/handles.h"
#include "station/maintenance/gray/RgbImage.h"

using kv::platform::UniqueBitmap;
using kv::platform::UniqueDC;
using kv::platform::UniqueFont;

// Gives true on every path: without pixels, a device context or a bitmap the image simply stays
// without the text.
bool DrawImageTextGdi(CRgbImage& image, const std::wstring& text, int x, int y) {
    const int width = image.Width(), height = image.Height();
    if (!image.HasPixels() || width <= 0 || height <= 0) return true;
    // Rounds the row up to the 4-byte boundary a DIB needs: width 5 gives (15 + 3) & ~3 = 16.
    const int stride = (width * 3 + 3) & ~3;

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // bottom-up
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueDC dc(CreateCompatibleDC(nullptr));
    if (!dc) return true;
    UniqueBitmap bitmap(CreateDIBSection(dc.get(), &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || bits == nullptr) return true;
    auto* dib = static_cast<unsigned char*>(bits);
    for (int row = 0; row < height; ++row) {
        const unsigned char* src = image.Row(row);
        // The image's row 0 is the DIB's last row, and blue comes first in each DIB pixel.
        unsigned char* dst = dib + static_cast<size_t>(height - 1 - row) * static_cast<size_t>(stride);
        for (int col = 0; col < width; ++col) {
            dst[col * 3 + 0] = src[col * 3 + 2];
            dst[col * 3 + 1] = src[col * 3 + 1];
            dst[col * 3 + 2] = src[col * 3 + 0];
        }
    }
    UniqueFont font(CreateFontW(30, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, SHIFTJIS_CHARSET, OUT_DEFAULT_PRECIS,
                                CLIP_DEFAULT_PRECIS, PROOF_QUALITY, FF_MODERN, L"Century"));
    HGDIOBJ oldBitmap = SelectObject(dc.get(), bitmap.get());
    // If no font could be made, the device context's default font draws the text and there is none
    // to put back.
    HGDIOBJ oldFont = font ? SelectObject(dc.get(), font.get()) : nullptr;
    SetTextColor(dc.get(), RGB(0, 0, 0));
    TextOutW(dc.get(), x, y, text.c_str(), static_cast<int>(text.size()));
    // GDI may batch drawing calls, so they must be finished before the bits are read directly.
    GdiFlush();
    for (int row = 0; row < height; ++row) {
        unsigned char* dst = image.Row(row);
        const unsigned char* src = dib + static_cast<size_t>(height - 1 - row) * static_cast<size_t>(stride);
        for (int col = 0; col < width; ++col) {
            const unsigned char b = src[col * 3 + 0], g = src[col * 3 + 1], r = src[col * 3 + 2];
            // White pixels are skipped, so what the image had under the text's background
            // survives. Blended grey edges are not pure white and do come back.
            if (r == 255 && g == 255 && b == 255) continue;
            dst[col * 3 + 0] = r;
            dst[col * 3 + 1] = g;
            dst[col * 3 + 2] = b;
        }
    }
    // GDI objects should not be deleted while selected, so the original ones return before the
    // font and bitmap go out of scope.
    if (oldFont) SelectObject(dc.get(), oldFont);
    SelectObject(dc.get(), oldBitmap);
    return true;
}

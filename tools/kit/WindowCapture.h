// Pictures of what the display shows, for the tests' screens and the demo: a rectangle of a
// device context copied through a 32-bit DIB section, a window painted and copied from its
// window DC, and that picture written as a PNG file (PngWriter.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

namespace afx::testing {

// The pixels of `area` of `source` (RGB, 3 bytes each, top row first): empty when the area is
// empty or the pixels cannot be copied.
std::vector<uint8_t> CopyPixels(HDC source, const RECT& area);

// The window's pixels as its window DC holds them now (no painting first), frame included:
// width and height are the window rectangle's. Empty when they cannot be read.
std::vector<uint8_t> CopyWindowPixels(HWND window, int& width, int& height);

// The window painted at once (frame and children too), then copied as CopyWindowPixels does.
std::vector<uint8_t> WindowPixels(HWND window, int& width, int& height);

// The window painted and copied (WindowPixels), written as a PNG at `path`; true when written.
bool WriteWindowPng(HWND window, const std::wstring& path);

}  // namespace afx::testing

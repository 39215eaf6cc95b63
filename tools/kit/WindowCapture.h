// Pictures of what the display shows, for the tests' screens and the demo: a rectangle of a
// device context copied through a 32-bit DIB section, a window painted and copied from its
// window DC, and that picture written as a PNG file (PngWriter.h).
#pragma once

#include <windows.h>

#include <cstdint>
#include <functional>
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

// A window's pixels taken at one moment of its own: a test that checks pixels of a window that
// repaints by itself (a timer, a status poll, an animation, a worker's update) takes them so.
struct WindowShot {
    std::vector<uint8_t> rgb;  // as WindowPixels gives them
    int width = 0, height = 0;
    RECT window{};             // the window's rectangle when it was copied
};

// Paints and copies the window (WindowPixels) on the thread that owns it, and runs `alongside`
// there straight after, to read what the test checks with the pixels (a control's text or
// rectangle) at the same moment. A copy from another thread can meet the window's thread half
// way through a repaint of its own (a control's area erased by its parent, the control not yet
// drawn over it). The window's thread is reached by a message it handles, so it must be pumping
// messages. A window of another process cannot be reached so: it is copied until two
// consecutive copies agree (a repaint in between differs), and `alongside` runs on the caller's
// thread. True when the pixels were copied (and, for another process's window, two agreed).
bool ShootWindow(HWND window, WindowShot& shot, const std::function<void()>& alongside = {});

// The window painted and copied (WindowPixels), written as a PNG at `path`; true when written.
bool WriteWindowPng(HWND window, const std::wstring& path);

}  // namespace afx::testing

// Helpers that the driver's property sheets and dialogs share: placing a window beside its
// parent, the short printer name for titles, bitmaps with a transparent colour, owner-drawn item
// helpers, packed-DIB helpers, showing and hiding controls, text width, and wide text as an ANSI
// block for other modules. No state; every function runs on the caller's dialog thread.
#pragma once

#include <windows.h>

namespace kv::driverui {
class CData;
}

namespace kv::driversystem {

// Moves the window beside its parent, on the side with room (side: 0 right, 1 left; the
// caller keeps it between calls and it decides when both sides have room), at the parent's top
// and height, keeping its own width.
void PlaceBesideParent(HWND window, int* side);
// The printer's display name in out (at most 31 characters); nothing is written when the
// settings object, its printer handle or name is missing.
void GetPrinterShortName(wchar_t* out, std::size_t size, driverui::CData* settings);
// Draws the whole bitmap at (x, y); pixels of the transparent colour leave the target as it was.
void DrawBitmap(HDC target, HBITMAP bitmap, int x, int y, COLORREF transparent);
// The masked copy behind DrawBitmap: source holds the bitmap, width and height in its device units.
void DrawTransparent(HDC target, int x, int y, HDC source, int width, int height, COLORREF transparent);
// The bitmap over a rectangle of the background colour, stretched to the target rectangle.
void DrawBitmapOnColor(HDC target, HBITMAP bitmap, int x, int y, int width, int height, COLORREF transparent,
                       COLORREF background);
// A black dotted line under an owner-drawn item, from x 0 to its right edge.
void DrawDottedUnderline(const DRAWITEMSTRUCT* item);
// itemHeight := the height of the control's font (the system font when it has none).
void GetControlFontHeight(HWND dialog, MEASUREITEMSTRUCT* item);
// A palette for a packed DIB with the 40-byte header (see the source); null otherwise.
HPALETTE CreateDIBPalette(const void* packedDib);
// The number of colour-table entries of a packed DIB.
UINT GetDIBColorCount(const void* packedDib);
// The pixel bits of a packed DIB.
const void* GetDIBBits(const void* packedDib);
// Enables and shows, or disables and hides, a control; ShowWindow's result.
BOOL ShowDlgItem(HWND dialog, int id, BOOL show);
// The width of the text in logical units, counted up to 260 characters (0 for a text that does
// not end within them).
int GetTextWidth(HDC dc, const wchar_t* text);
// A GlobalAlloc'ed copy of the text in the ANSI code page, freed by the caller with GlobalFree;
// null for null text or a failed conversion.
HGLOBAL WideToAnsiAlloc(const wchar_t* text);
// Cuts the text until its length (counted within the buffer) is at most maximum, one character
// at a time from the end, a surrogate pair as a whole; 0.
int TruncateStringW(wchar_t* text, std::size_t bufferChars, int maximum);

}  // namespace kv::driversystem

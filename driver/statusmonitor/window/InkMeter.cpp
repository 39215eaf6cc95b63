/*
 * Implements a child window class that draws an ink level as a framed bar, a tank or a tank split
 * into coloured segments. Each window keeps its state in a MeterBlock, created in WM_CREATE and
 * reached through the window's extra bytes until WM_DESTROY. WM_USER messages and WM_ENABLE change
 * the state and invalidate the window. Painting then goes through PaintInto, which has
 * DrawInkMeter draw into a memory bitmap and copies the result to the screen. DrawInkMeter picks
 * the look from the last command and adds the mark and the percentage label on top.
 * RegisterInkMeterClass has to succeed before such a window can be created.
 */
#include "driver/statusmonitor/window/InkMeter.h"

#include "platform/handles.h"

#include <algorithm>
#include <cwchar>
#include <new>

namespace {

using kv::platform::SelectedObject;
using kv::platform::UniqueBitmap;
using kv::platform::UniqueBrush;
using kv::platform::UniqueDC;
using kv::platform::UniqueFont;
using kv::platform::UniquePen;

// Lives in locked global memory and is built and destroyed by hand in InkMeterProc. The client
// rectangle is the one at creation; the drawing code asks the window for its current size instead.
struct MeterBlock {
    InkMeterState state;
    RECT client{};
    kv::platform::UniqueGdi<HPALETTE> palette;
};

// Null until WM_CREATE has stored the block and again after WM_DESTROY has cleared the slot, so
// callers must test the result.
MeterBlock* BlockOf(HWND hwnd) { return reinterpret_cast<MeterBlock*>(GetWindowLongPtrW(hwnd, 0)); }

COLORREF Sys(int index) { return GetSysColor(index); }

// Right and bottom are exclusive, as in GDI, and an empty or inverted rectangle draws nothing.
// Callers rely on this when a tank is completely full or empty and one of its two parts has no
// height.
void Fill(HDC dc, int l, int t, int r, int b, COLORREF colour) {
    if (r <= l || b <= t) return;
    const RECT rect{l, t, r, b};
    const UniqueBrush brush(CreateSolidBrush(colour));
    FillRect(dc, &rect, brush.get());
}

// An 8 x 8 checkerboard of single pixels of the two colours.
void FillChecker(HDC dc, int l, int t, int r, int b, COLORREF a, COLORREF c) {
    // The colour follows the parity of the device coordinates, not the distance from the corner,
    // so two areas that touch continue one pattern without a seam.
    for (int y = t; y < b; ++y)
        for (int x = l; x < r; ++x) SetPixelV(dc, x, y, ((x + y) & 1) == 0 ? a : c);
}

void Line(HDC dc, int x0, int y0, int x1, int y1, COLORREF colour) {
    const UniquePen pen(CreatePen(PS_SOLID, 1, colour));
    // Declared after the pen so that it is destroyed first: the pen has to be out of the DC before
    // it can be deleted.
    const SelectedObject selected(dc, pen.get());
    MoveToEx(dc, x0, y0, nullptr);
    // LineTo leaves out the end point: from x 2 to x 6 the pixels 2 to 5 are painted. Callers
    // therefore pass the end coordinate one past the last pixel.
    LineTo(dc, x1, y1);
}

void Frame(HDC dc, int l, int t, int r, int b, COLORREF colour) {
    if (r <= l || b <= t) return;
    const RECT rect{l, t, r, b};
    const UniqueBrush brush(CreateSolidBrush(colour));
    FrameRect(dc, &rect, brush.get());
}

// Chooses an outline that stands out from the background. The white commands normally get white,
// but on an own background of pure white or black they get a light gray.
COLORREF FramePen(const InkMeterState& s, bool whiteCommand) {
    if (!whiteCommand) return Sys(COLOR_WINDOWTEXT);
    if (!s.ownBackground) return RGB(255, 255, 255);
    const COLORREF bg = s.background;
    return bg == RGB(255, 255, 255) || bg == RGB(0, 0, 0) ? RGB(192, 192, 192) : RGB(255, 255, 255);
}

void Ticks(HDC dc, const InkMeterState& s, const InkTankGeometry& g, COLORREF pen) {
    const COLORREF tick = s.ownBackground && s.background == RGB(0, 0, 0) ? RGB(255, 255, 255) : pen;
    // Draws five ticks at the quarters of the scale. With insideTop 10 and scaleHeight 40 they lie
    // at y 10, 20, 30, 40 and 50.
    for (int p = 0; p <= 100; p += 25) {
        const int y = g.insideTop + g.scaleHeight * p / 100;
        // When the state is not valid, a highlight line one pixel to the right and below gives the
        // tick the etched look of a disabled control. It goes first so the tick itself stays on
        // top.
        if (!s.valid) Line(dc, g.left + 2, y + 1, g.left + 5, y + 1, Sys(COLOR_BTNHIGHLIGHT));
        Line(dc, g.left + 1, y, g.left + 4, y, tick);
    }
}

// The tank's front (where the ink shows), its top and side faces and edges.
struct Body {
    // Unlike the rectangles passed to Fill, right and bottom here name the pixels of the outline
    // itself, so the interior runs from left + 1 up to but not including right.
    int left, right, top, bottom;
};

Body TankBody(const InkMeterState& s, const InkTankGeometry& g) {
    // The five pixels on the left are room for the ticks, and g.cap on the right is room for the
    // slanted side face. In the Slot family the body ends where the scale ends, not near the
    // bottom of the layout.
    Body b{g.left + 5, g.right - 2 - g.cap, g.insideTop, g.bottom - 3};
    if (s.Family() == InkMeterFamily::Slot) b.bottom = g.insideTop + g.scaleHeight;
    return b;
}

// Draws the box around contents that are already painted. The top and side faces are slanted by c
// pixels to the right and up, which gives the tank its depth.
void Faces(HDC dc, const InkMeterState& s, const InkTankGeometry& g, const Body& b, COLORREF pen) {
    const int c = g.cap;
    // Kept between top and bottom so that neither half of the side face turns inside out when the
    // level lies outside the body.
    const int level = std::clamp(g.levelY, b.top, b.bottom);
    {
        const UniqueBrush face(CreateSolidBrush(Sys(COLOR_BTNFACE)));
        const UniquePen outline(CreatePen(PS_SOLID, 1, pen));
        const SelectedObject faceSelected(dc, face.get()), outlineSelected(dc, outline.get());
        const POINT top[] = {{b.left, b.top}, {b.left + c, b.top - c}, {b.right + c, b.top - c}, {b.right, b.top}};
        Polygon(dc, top, 4);
        // The side face is split at the ink level, with the part beside the ink in the shadow
        // colour, so the surface appears to run around the corner.
        const POINT upper[] = {{b.right, b.top}, {b.right + c, b.top - c}, {b.right + c, level - c}, {b.right, level}};
        Polygon(dc, upper, 4);
        const UniqueBrush shadow(CreateSolidBrush(Sys(COLOR_BTNSHADOW)));
        const SelectedObject shadowSelected(dc, shadow.get());
        const POINT lower[] = {{b.right, level}, {b.right + c, level - c}, {b.right + c, b.bottom - c}, {b.right, b.bottom}};
        Polygon(dc, lower, 4);
    }
    // FrameRect excludes the right and bottom edges, hence the + 1 to put the outline on b.right
    // and b.bottom.
    Frame(dc, b.left, b.top, b.right + 1, b.bottom + 1, pen);
    // Drop shadow along the bottom and the right; the bottom-left corner in the background.
    Line(dc, b.left + 1, b.bottom + 1, b.right + 2, b.bottom + 1, Sys(COLOR_BTNSHADOW));
    SetPixelV(dc, b.left, b.bottom, s.background);
    Line(dc, b.right - 1, b.top + 1, b.right - 1, level, RGB(255, 255, 255));
}

// The contents come first, then the faces and the ticks, because the outline and the highlight
// have to lie over the ink.
void DrawTank(HDC dc, const InkMeterState& s, const InkTankGeometry& g) {
    const bool white = s.command == 18 || s.command == 19;
    const COLORREF pen = FramePen(s, white);
    const Body b = TankBody(s, g);
    const COLORREF face = Sys(COLOR_BTNFACE);
    const COLORREF ink = s.InkColour(face);
    const int level = std::clamp(g.levelY, b.top + 1, b.bottom);
    if (b.bottom - b.top >= 2) {
        if (!s.valid) {
            Fill(dc, b.left + 1, b.top + 1, b.right, b.bottom, face);
        } else {
            if (white) {
                // The ink is mixed with white for these four values and with black for the others.
                // The empty part above is a black and white checker in both cases.
                const bool withWhite = s.values[0] == 1 || s.values[0] == 7 || s.values[0] == 8 || s.values[0] == 11;
                FillChecker(dc, b.left + 1, level, b.right, b.bottom, ink, withWhite ? RGB(255, 255, 255) : RGB(0, 0, 0));
                FillChecker(dc, b.left + 1, b.top + 1, b.right, level, RGB(0, 0, 0), RGB(255, 255, 255));
            } else if (s.values[0] == 11 && s.Family() != InkMeterFamily::Single && s.Family() != InkMeterFamily::None) {
                const int height = b.bottom - level;
                for (int row = 0; row < height; ++row) {
                    // Rows count from the bottom, so the ramp runs from white at the bottom to
                    // nearly black at the surface. With a height of 63, row 0 gives 255, row 31
                    // gives 131 and row 62 gives 7.
                    const int gray = 255 - MulDiv(row, 63, height) * 4;
                    Line(dc, b.left + 1, b.bottom - 1 - row, b.right, b.bottom - 1 - row,
                         RGB(std::max(gray, 0), std::max(gray, 0), std::max(gray, 0)));
                }
                Fill(dc, b.left + 1, b.top + 1, b.right, level, RGB(255, 255, 255));
            } else {
                Fill(dc, b.left + 1, level, b.right, b.bottom, ink);
                Fill(dc, b.left + 1, b.top + 1, b.right, level, RGB(255, 255, 255));
            }
            // The surface line is drawn only strictly inside the tank; on a full or empty tank it
            // would run along the edge.
            if (level > b.top + 1 && level < b.bottom) Line(dc, b.left + 1, level, b.right, level, face);
        }
    }
    Faces(dc, s, g, b, pen);
    Ticks(dc, s, g, pen);
}

// Works like DrawTank, but values[0] selects a set of colours drawn side by side, all at the same
// level.
void DrawSegmented(HDC dc, const InkMeterState& s, const InkTankGeometry& g) {
    const bool white = s.command == 20;
    const COLORREF pen = FramePen(s, white);
    const Body b = TankBody(s, g);
    const COLORREF face = Sys(COLOR_BTNFACE);
    const int level = std::clamp(g.levelY, b.top + 1, b.bottom);
    const int set = s.values[0];
    const int count = SegmentCount(s), percent = SegmentPercent(set);
    const int w = b.right - b.left - 1;
    for (int i = 0; i < count; ++i) {
        // Both edges are computed from the segment number instead of adding up widths, so rounding
        // does not accumulate and neighbours share an edge. With w 50 and percent 33 the edges lie
        // at offsets 0, 16, 33 and 49.
        const int x0 = b.left + 1 + w * percent * i / 100;
        int x1 = b.left + 1 + w * percent * (i + 1) / 100;
        // In these two sets the last segment is stretched to the full width, which closes the gap
        // left by the rounded percentages, such as the last pixel of 50 above.
        if ((set == 4 || set == 7) && i == count - 1) x1 = b.left + 1 + w;
        const COLORREF colour = SegmentColour(set, i);
        if (!s.valid) {
            Fill(dc, x0, b.top + 1, x1, b.bottom, face);
        } else if (white) {
            const bool withWhite = colour == RGB(0, 0, 0) || colour == RGB(128, 128, 0);
            FillChecker(dc, x0, level, x1, b.bottom, colour, withWhite ? RGB(255, 255, 255) : RGB(0, 0, 0));
            FillChecker(dc, x0, b.top + 1, x1, level, RGB(0, 0, 0), RGB(255, 255, 255));
        } else {
            Fill(dc, x0, level, x1, b.bottom, colour);
            Fill(dc, x0, b.top + 1, x1, level, RGB(255, 255, 255));
        }
        if (level > b.top + 1 && level < b.bottom) Line(dc, x0, level, x1, level, face);
        // A light line at the right of each segment and a dark one at its left set the neighbours
        // apart. They come after the fills, which would otherwise cover them.
        Line(dc, x1 - 1, b.top + 1, x1 - 1, b.bottom, Sys(COLOR_BTNHIGHLIGHT));
        Line(dc, x0, b.top + 1, x0, b.bottom, Sys(COLOR_BTNSHADOW));
    }
    Faces(dc, s, g, b, pen);
    Ticks(dc, s, g, pen);
}

// Each channel is limited to 0 to 255 separately, so a chain of shades cannot be replaced by one
// sum. A channel of 250 goes to 232 at -18 and to 255 at +84, and then -114 gives 141, not 202.
COLORREF Shade(COLORREF c, int delta) {
    const auto ch = [delta](int v) { return std::clamp(v + delta, 0, 255); };
    return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

void DrawFramed(HDC dc, const InkMeterState& s, const RECT& client) {
    RECT inner = client;
    // The margins are dropped on a meter of 7 pixels or less, where they would leave no width to
    // draw in.
    if (inner.right - inner.left > 7) {
        inner.left += 3;
        inner.right -= 4;
    }
    const COLORREF face = Sys(COLOR_BTNFACE);
    const int level = s.ShownLevel();
    if (s.command == kQyInkGrayOut) {
        Fill(dc, inner.left, inner.top, inner.right, inner.bottom, RGB(165, 165, 165));
        Frame(dc, inner.left, inner.top, inner.right, inner.bottom, Sys(COLOR_BTNSHADOW));
        if (s.valid) {
            // The two border pixels do not count towards the scale: 52 pixels inside the margins
            // at level 30 give 15 rows. At least one row is drawn even at level 0.
            const int height = std::max(static_cast<int>((inner.bottom - inner.top - 2) * level / 100), 1);
            Fill(dc, inner.left + 1, inner.bottom - 1 - height, inner.right - 1, inner.bottom - 1, face);
        }
        return;
    }
    // The inset well: bands from the shadow colour towards the face colour.
    const int smaller = static_cast<int>(std::min(inner.right - inner.left, inner.bottom - inner.top));
    const COLORREF from = Sys(COLOR_BTNSHADOW), to = face;
    const auto band = [&](int n) {
        // Turns the ring number into a step from 0, the shadow colour, to 31, the face colour.
        // With smaller 20, ring 5 gives 31 * 5 / 20 = 7, doubled to 14. A size of 0 skips the
        // division and takes the last step.
        const int step = smaller > 0 ? std::min(2 * (31 * n / smaller), 31) : 31;
        const auto mix = [step](int a, int b) { return a + (b - a) * step / 31; };
        return RGB(mix(GetRValue(from), GetRValue(to)), mix(GetGValue(from), GetGValue(to)), mix(GetBValue(from), GetBValue(to)));
    };
    int n = 0;
    // Each ring draws only its left and top lines, which makes the well look sunken under light
    // from the top left. Half the smaller side is enough to reach the middle.
    for (; n < smaller / 2; ++n) {
        Line(dc, inner.left + n, inner.top + n, inner.left + n, inner.bottom, band(n));
        Line(dc, inner.left + n, inner.top + n, inner.right, inner.top + n, band(n));
    }
    // The rest takes the colour of the last ring, so no edge shows. When no ring was drawn, band 0
    // is used.
    Fill(dc, inner.left + n, inner.top + n, inner.right, inner.bottom, band(n > 0 ? n - 1 : 0));
    const RECT fill{inner.left + 4, inner.top + 1, inner.right - 1, inner.bottom - 1};
    // This command shows a pattern over the whole well in place of a level, so nothing below
    // applies to it.
    if (s.command == 32) {
        FillChecker(dc, fill.left, fill.top, fill.right, fill.bottom, RGB(255, 255, 255), RGB(0, 0, 0));
        return;
    }
    int rows = static_cast<int>((fill.bottom - fill.top) * level / 100);
    // A small level would round down to nothing: 48 rows at level 1 give 0. One row stays visible,
    // except for command 28, which may show an empty well.
    if (s.command != 28) rows = std::max(rows, 1);
    if (rows <= 0 || !s.valid) return;
    const COLORREF c = s.InkColour(face);
    const int top = fill.bottom - rows;
    // The raised edge needs a row at the top and one at the bottom, so only three rows or more
    // leave an interior. Lower bars are filled flat and get just the two side lines.
    if (rows >= 3) {
        Fill(dc, fill.left + 1, top + 1, fill.right - 1, fill.bottom - 1, c);
        // Each shade is derived from the one before, not from c, and the limits in Shade apply at
        // each step, so the order of the chain matters. The lines come before the corner pixels,
        // which overwrite their ends.
        const COLORREF s1 = Shade(c, -18), s2 = Shade(s1, 84), s3 = Shade(s2, -114), s4 = Shade(s3, 123), s5 = Shade(s4, -158);
        Line(dc, fill.left, top, fill.left, fill.bottom, s2);
        Line(dc, fill.left, top, fill.right, top, s2);
        Line(dc, fill.right - 1, top, fill.right - 1, fill.bottom, s3);
        Line(dc, fill.left, fill.bottom - 1, fill.right, fill.bottom - 1, s3);
        SetPixelV(dc, fill.right - 1, top, s1);
        SetPixelV(dc, fill.left, fill.bottom - 1, s1);
        SetPixelV(dc, fill.left, top, s4);
        SetPixelV(dc, fill.right - 1, fill.bottom - 1, s5);
    } else {
        Fill(dc, fill.left, top, fill.right, fill.bottom, c);
        Line(dc, fill.left, top, fill.left, fill.bottom, Shade(Shade(c, -18), 84));
        Line(dc, fill.right - 1, top, fill.right - 1, fill.bottom, Shade(Shade(Shade(c, -18), 84), -114));
    }
}

// The mark: the first of the four sizes whose width fits the tank's right coordinate, drawn
// at the tank's right inside its top (warnings 15 pixels lower), mask then image.
bool DrawMark(HDC dc, const InkMeterState& s, int tankTop, int tankRight, int layoutBottom) {
    bool error = false;
    // WantsMark also reports through error which of the two image series is meant.
    if (!s.WantsMark(&error)) return false;
    const auto module = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(s.imageModule));
    if (module == nullptr) return false;
    const int base = error ? 15001 : 15000;
    for (int i = 0; i < 4; ++i) {
        // The ids go up by 4 per size, and the mask has the id of its image plus 2. The third
        // error image is 15001 + 8 = 15009 and its mask 15011.
        const UniqueBitmap image(static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(base + 4 * i), IMAGE_BITMAP, 0, 0, 0)));
        if (!image) continue;
        BITMAP info{};
        GetObjectW(image.get(), sizeof(info), &info);
        const int size = info.bmWidth;
        const int y = tankTop + 2 + (s.IsWarningCommand() && !error ? 15 : 0);
        // The image's width serves as its height too. A size that is too wide or would pass
        // layoutBottom is skipped and the next one is tried, so the order of the ids is the order
        // of preference.
        if (size > tankRight || y + size > layoutBottom) continue;
        const UniqueBitmap mask(
            static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(base + 4 * i + 2), IMAGE_BITMAP, 0, 0, 0)));
        const UniqueDC src(CreateCompatibleDC(dc));
        const int x = tankRight - size;
        if (mask) {
            const SelectedObject selected(src.get(), mask.get());
            // MERGEPAINT combines the inverted mask with the target by OR: black mask pixels turn
            // the target white and white ones leave it. The SRCAND copy below then puts the image
            // into the whitened shape, so this must come first.
            BitBlt(dc, x, y, size, size, src.get(), 0, 0, MERGEPAINT);
        }
        const SelectedObject selected(src.get(), image.get());
        BitBlt(dc, x, y, size, size, src.get(), 0, 0, SRCAND);
        return true;
    }
    return false;
}

// Writes the level as a percentage, centred in a strip 15 pixels high. It needs a command that
// carries a label, the label flag and some width.
void DrawLabel(HDC dc, const InkMeterState& s, int x, int y, int width, bool inTank) {
    if (!s.LabelCommand() || !s.labelFlag || width <= 0) return;
    wchar_t text[16] = {};
    std::swprintf(text, 16, L"%d%%", s.ShownLevel());
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY) > 0 ? GetDeviceCaps(dc, LOGPIXELSY) : 96;
    UniqueFont font;
    // Tries sizes from 9 points down until the text fits the width and the 15 pixels; 1 point is
    // used even if it does not fit. At 96 dpi, 9 points make a height of 12, passed as negative to
    // mean character height without the internal leading.
    for (int points = 9; points >= 1; --points) {
        font.reset(CreateFontW(-MulDiv(points, dpi, 72), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                               OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, L"Arial"));
        // Goes out of scope at the end of each pass, so the font is no longer selected when the
        // next reset deletes it.
        const SelectedObject measured(dc, font.get());
        SIZE size{};
        GetTextExtentPoint32W(dc, text, static_cast<int>(std::wcslen(text)), &size);
        if (size.cx <= width && size.cy <= 15) break;
    }
    RECT strip{x, y, x + width, y + 15};
    // The strip is cleared first to keep the text readable over ink: black on white in the tank,
    // the system text colour on the face colour below a framed meter.
    Fill(dc, strip.left, strip.top, strip.right, strip.bottom, inTank ? RGB(255, 255, 255) : Sys(COLOR_BTNFACE));
    const SelectedObject selected(dc, font.get());
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, inTank ? RGB(0, 0, 0) : Sys(COLOR_WINDOWTEXT));
    DrawTextW(dc, text, -1, &strip, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

void Repaint(HWND hwnd, const InkMeterState& s) {
    HWND parent = GetParent(hwnd);
    // With an own background the meter covers its whole area. Otherwise the parent shows through,
    // and old pixels would remain unless the parent repaints that area too.
    if (s.ownBackground || parent == nullptr) {
        InvalidateRect(hwnd, nullptr, TRUE);
        return;
    }
    RECT r{};
    GetWindowRect(hwnd, &r);
    // GetWindowRect gives screen coordinates while InvalidateRect wants the parent's client
    // coordinates. The rectangle is mapped as two points.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&r), 2);
    InvalidateRect(parent, &r, TRUE);
    InvalidateRect(hwnd, nullptr, TRUE);
}

// The meter drawn off screen and copied into dc (opaque, or leaving the key colour out).
void PaintInto(HWND hwnd, HDC target) {
    // Drawing into a bitmap first avoids flicker, since the background, the ink and the outline
    // are laid over each other. A window without a block or without an area paints nothing.
    const MeterBlock* block = BlockOf(hwnd);
    if (block == nullptr) return;
    RECT client{};
    GetClientRect(hwnd, &client);
    const int w = client.right, h = client.bottom;
    if (w <= 0 || h <= 0) return;
    const UniqueDC memory(CreateCompatibleDC(target));
    // Made to match the target and not the memory DC, which starts out with a monochrome bitmap
    // and would yield one without colours.
    const UniqueBitmap bitmap(CreateCompatibleBitmap(target, w, h));
    const SelectedObject selected(memory.get(), bitmap.get());
    DrawInkMeter(hwnd, memory.get());
    const HPALETTE palette = block->palette.get();
    HPALETTE oldPalette = palette != nullptr ? SelectPalette(target, palette, TRUE) : nullptr;
    if (palette != nullptr) RealizePalette(target);
    // With an own background all pixels are copied. Otherwise pixels in the key colour are left
    // out and keep what the target already shows.
    if (block->state.ownBackground) BitBlt(target, 0, 0, w, h, memory.get(), 0, 0, SRCCOPY);
    else TransparentBlt(target, 0, 0, w, h, memory.get(), 0, 0, w, h, kInkMeterTransparent);
    // The old palette goes back before returning, because the DC belongs to the caller and the
    // meter's palette is deleted with its block.
    if (oldPalette != nullptr) SelectPalette(target, oldPalette, TRUE);
}

HPALETTE GrayPalette() {
    // Has the layout of LOGPALETTE with room for 64 entries, as the Windows type declares only
    // one. The grays are spread evenly: entry 0 is 0, entry 21 is 85 and entry 63 is 255.
    struct {
        WORD version, count;
        PALETTEENTRY entries[64];
    } log{0x300, 64, {}};
    for (int i = 0; i < 64; ++i) {
        const BYTE v = static_cast<BYTE>(i * 255 / 63);
        log.entries[i] = {v, v, v, 0};
    }
    return CreatePalette(reinterpret_cast<LOGPALETTE*>(&log));
}

LRESULT CALLBACK InkMeterProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    MeterBlock* block = BlockOf(hwnd);
    switch (message) {
    case WM_CREATE: {
        kv::platform::UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(MeterBlock)));
        void* place = memory ? GlobalLock(memory.get()) : nullptr;
        // Returning -1 from WM_CREATE makes the creation of the window fail, so a window that was
        // created successfully has a block.
        if (place == nullptr) return -1;
        // Zeroed memory alone is not enough; the constructor gives the state its own initial
        // values.
        block = new (place) MeterBlock();
        GetClientRect(hwnd, &block->client);
        block->palette.reset(GrayPalette());
        SetWindowLongPtrW(hwnd, 0, reinterpret_cast<LONG_PTR>(block));
        (void)memory.release();  // locked in the window's extra bytes until WM_DESTROY frees it
        return 0;
    }
    case WM_DESTROY:
        if (block != nullptr) {
            // The destructor must run while the memory is still locked. The slot is then cleared
            // before the memory is freed, so a later message finds null instead of a stale
            // pointer.
            block->~MeterBlock();  // deletes the palette
            HGLOBAL memory = GlobalHandle(block);
            SetWindowLongPtrW(hwnd, 0, 0);
            if (memory != nullptr) {
                GlobalUnlock(memory);
                GlobalFree(memory);
            }
        }
        return 0;
    case WM_ENABLE:
        if (block != nullptr) {
            block->state.Enable(wParam != 0);
            Repaint(hwnd, block->state);
        }
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT paint{};
        // BeginPaint and EndPaint are called even if nothing can be drawn; without them the area
        // stays invalid and WM_PAINT keeps coming.
        HDC dc = BeginPaint(hwnd, &paint);
        if (dc != nullptr) PaintInto(hwnd, dc);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_PRINTCLIENT:
        // Here the caller supplies the DC in wParam, so it is neither obtained nor released.
        PaintInto(hwnd, reinterpret_cast<HDC>(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        // A command id of -1 turns clicks off. Otherwise the parent receives the same WM_COMMAND
        // as from a button click, with notification code 0 and the meter as its sender.
        if (block != nullptr && block->state.clickCommandId != -1)
            SendMessageW(GetParent(hwnd), WM_COMMAND, MAKEWPARAM(block->state.clickCommandId, 0),
                         reinterpret_cast<LPARAM>(hwnd));
        return 0;
    case WM_USER:
        if (block != nullptr) {
            // wParam is the command and lParam a pointer whose type depends on it: 32-bit values
            // for command 26, an InkMeterRecord otherwise. The meter is repainted only when Apply
            // accepts the data.
            const auto command = static_cast<int32_t>(wParam);
            const bool stored = command == 26
                                    ? block->state.Apply(command, nullptr, reinterpret_cast<const uint32_t*>(lParam))
                                    : block->state.Apply(command, reinterpret_cast<const InkMeterRecord*>(lParam));
            if (stored) Repaint(hwnd, block->state);
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

// Can be called repeatedly: a class that already exists counts as success, also when it appears
// between the check and the registration.
bool RegisterInkMeterClass(HINSTANCE instance) {
    WNDCLASSW wc{};
    if (GetClassInfoW(instance, kInkMeterClass, &wc)) return true;
    // A global class can be used by the other modules of the process, not only by the one that
    // registers it.
    wc.style = CS_GLOBALCLASS;
    wc.lpfnWndProc = &InkMeterProc;
    // Reserves the slot that BlockOf reads. Windows sets it to zero for a new window, which is why
    // BlockOf gives null before WM_CREATE.
    wc.cbWndExtra = sizeof(LONG_PTR);
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = kInkMeterClass;
    return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

// The class name is checked first, because slot 0 of another class's window could hold something
// quite different. The result points at the live state and is valid only until the meter is
// destroyed.
const InkMeterState* InkMeterStateOf(HWND meter) {
    wchar_t name[32] = {};
    if (meter == nullptr || GetClassNameW(meter, name, 32) == 0 || std::wcscmp(name, kInkMeterClass) != 0) return nullptr;
    const MeterBlock* block = BlockOf(meter);
    return block != nullptr ? &block->state : nullptr;
}

// Draws the whole meter with its origin at 0, 0 of the DC. The background is filled even when the
// command has no look, so such a meter appears blank.
void DrawInkMeter(HWND meter, HDC dc) {
    const MeterBlock* block = BlockOf(meter);
    if (block == nullptr) return;
    const InkMeterState& s = block->state;
    RECT client{};
    GetClientRect(meter, &client);
    Fill(dc, 0, 0, client.right, client.bottom, s.background);
    const InkMeterLook look = InkMeterState::LookOf(s.command);
    if (look == InkMeterLook::None) return;
    const int layoutBottom = client.bottom - 2;
    if (look == InkMeterLook::Framed) {
        DrawFramed(dc, s, client);
        const bool marked = DrawMark(dc, s, client.top, client.right, layoutBottom);
        DrawLabel(dc, s, 0, client.bottom - 15, client.right, false);
        (void)marked;
        return;
    }
    // The tank, the mark and the label share this one geometry, which keeps them aligned. The
    // label comes last, so its strip lies over the ink.
    const InkTankGeometry g = TankGeometry(s, client.left, client.top, client.right, client.bottom);
    if (look == InkMeterLook::Tank) DrawTank(dc, s, g);
    else DrawSegmented(dc, s, g);
    DrawMark(dc, s, g.top, g.right, layoutBottom);
    DrawLabel(dc, s, 7, g.top + 2, g.right - g.cap - 6, true);
}

// The drawing and window helpers of the driver's dialogs, on memory bitmaps (pixels compared
// whole) and on real windows under the test display.
#include <windows.h>

#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "driver/ui/system/UiHelpers.h"

namespace kv::driversystem {
namespace {

// The colour the drawing tests pass as transparent; source bitmaps are filled with it, so only the
// pixels a test sets afterwards should be drawn.
constexpr COLORREF kMagenta = RGB(255, 0, 255);

// A 32-bit top-down DIB section selected into a memory DC, its pixels readable as 0x00RRGGBB.
class Canvas {
public:
    Canvas(int width, int height, COLORREF fill) : width_(width), height_(height) {
        BITMAPINFO info{};
        // The negative height puts the top row first in memory, and 32-bit rows need no padding,
        // so pixel (x, y) is at index y * width + x.
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        dc_ = CreateCompatibleDC(nullptr);
        bitmap_ = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, reinterpret_cast<void**>(&bits_), nullptr, 0);
        // The bitmap selected before is kept because it has to be put back before this one can be
        // deleted.
        old_ = SelectObject(dc_, bitmap_);
        for (int i = 0; i < width * height; ++i) bits_[i] = Pixel(fill);
    }
    // The bitmap is deselected first, as GDI does not delete one that is selected into a DC. After
    // Release that has already happened, and selecting the null handle changes nothing.
    ~Canvas() {
        SelectObject(dc_, old_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    // A COLORREF holds red in its low byte while the bitmap's pixels hold blue there, so the
    // channels are swapped: RGB(255, 0, 0) is 0x0000FF as a COLORREF and 0xFF0000 here.
    static std::uint32_t Pixel(COLORREF c) { return GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c); }
    HDC dc() const { return dc_; }
    // The bitmap, deselected, for the helpers that select it themselves.
    HBITMAP Release() {
        // A bitmap can be selected into only one memory DC at a time, hence the deselection. The
        // canvas still owns the bitmap and deletes it in its destructor, so it must outlive the
        // handle's use and the caller must not delete it.
        GdiFlush();
        SelectObject(dc_, old_);
        old_ = nullptr;
        return bitmap_;
    }
    std::vector<std::uint32_t> Pixels() const {
        // GDI may batch drawing calls; without the flush, the direct read of the memory could miss
        // the latest ones.
        GdiFlush();
        return std::vector<std::uint32_t>(bits_, bits_ + width_ * height_);
    }
    std::uint32_t* bits() { return bits_; }

private:
    int width_, height_;
    HDC dc_;
    HBITMAP bitmap_;
    HGDIOBJ old_;
    std::uint32_t* bits_ = nullptr;
};

TEST(UiHelpers, DrawBitmapLeavesTheTransparentColour) {
    Canvas source(3, 2, kMagenta);
    // In a bitmap 3 wide, index 0 is pixel (0, 0) and index 4 is (1, 1). Drawn at offset (1, 1),
    // they land on (1, 1) and (2, 2) of the target, and the other four leave its blue untouched.
    source.bits()[0] = Canvas::Pixel(RGB(255, 0, 0));
    source.bits()[4] = Canvas::Pixel(RGB(0, 128, 0));
    HBITMAP bitmap = source.Release();
    Canvas target(5, 4, RGB(0, 0, 255));
    DrawBitmap(target.dc(), bitmap, 1, 1, kMagenta);
    const std::uint32_t B = 0x0000FF, R = 0xFF0000, G = 0x008000;
    const std::vector<std::uint32_t> expected = {
        B, B, B, B, B,
        B, R, B, B, B,
        B, B, G, B, B,
        B, B, B, B, B,
    };
    EXPECT_EQ(target.Pixels(), expected);
}

TEST(UiHelpers, DrawBitmapOnColorStretchesOverTheBackground) {
    Canvas source(2, 1, kMagenta);
    source.bits()[0] = Canvas::Pixel(RGB(255, 0, 0));
    HBITMAP bitmap = source.Release();
    Canvas target(4, 2, RGB(0, 0, 0));
    // Each source pixel covers a 2 by 2 block: the red one fills columns 0 and 1, and the
    // transparent one becomes the white background in columns 2 and 3. None of the target's black
    // may remain.
    DrawBitmapOnColor(target.dc(), bitmap, 0, 0, 4, 2, kMagenta, RGB(255, 255, 255));
    const std::uint32_t R = 0xFF0000, W = 0xFFFFFF;
    const std::vector<std::uint32_t> expected = {R, R, W, W, R, R, W, W};
    EXPECT_EQ(target.Pixels(), expected);
}

TEST(UiHelpers, DottedUnderlineOnTheItemsLastRow) {
    Canvas target(16, 4, RGB(255, 255, 255));
    DRAWITEMSTRUCT item{};
    item.hDC = target.dc();
    item.rcItem = {0, 0, 12, 4};
    DrawDottedUnderline(&item);
    const std::vector<std::uint32_t> pixels = target.Pixels();
    int black = 0, white = 0;
    // Row 3 is the item's last, as the rectangle's bottom of 4 is exclusive. Only the presence of
    // both colours is required, so the spacing and phase of the dots stay free.
    for (int x = 0; x < 12; ++x) (pixels[3 * 16 + x] == 0 ? black : white)++;
    EXPECT_GT(black, 0) << "dots on the last row";
    EXPECT_GT(white, 0) << "a dotted line, not a solid one";
    for (int i = 0; i < 3 * 16; ++i) EXPECT_EQ(pixels[i], 0xFFFFFFu) << "row " << i / 16;
    for (int x = 12; x < 16; ++x) EXPECT_EQ(pixels[3 * 16 + x], 0xFFFFFFu) << "past the right edge, x " << x;
}

// A packed DIB: header, colour table, pixels.
std::vector<std::uint8_t> PackedDib(DWORD headerSize, WORD bits, DWORD used, DWORD compression, std::size_t table) {
    std::vector<std::uint8_t> dib(headerSize + table + 64, 0);
    if (headerSize == sizeof(BITMAPCOREHEADER)) {
        BITMAPCOREHEADER core{sizeof core, 4, 4, 1, bits};
        std::memcpy(dib.data(), &core, sizeof core);
    } else {
        BITMAPINFOHEADER h{headerSize, 4, 4, 1, bits, compression, 0, 0, 0, used, 0};
        std::memcpy(dib.data(), &h, sizeof h);
    }
    return dib;
}

TEST(UiHelpers, PackedDibColourCountsBitsAndPalettes) {
    struct Case {
        const char* what; DWORD header; WORD bits; DWORD used; DWORD compression; UINT colours; std::size_t bitsAt;
        int paletteEntries;  // 0: no palette
    };
    // The pixels start after the header and its table: 4 bytes a colour, but 3 in a core header's
    // table (16 * 3 = 48), or three 4-byte masks with BI_BITFIELDS. A used count of 0 means the
    // full table for the depth, as with 256 at 8 bits.
    const Case cases[] = {
        {"8 bits, no count given", 40, 8, 0, BI_RGB, 256, 40 + 1024, 256},
        {"8 bits, 3 colours used", 40, 8, 3, BI_RGB, 3, 40 + 12, 3},
        {"1 bit", 40, 1, 0, BI_RGB, 2, 40 + 8, 2},
        {"24 bits without a table: the fixed palette", 40, 24, 0, BI_RGB, 0, 40, 256},
        {"16 bits with masks", 40, 16, 0, BI_BITFIELDS, 0, 40 + 12, 256},
        {"4 bits, core header: no palette", 12, 4, 0, BI_RGB, 16, 12 + 48, 0},
        {"4 bits, a larger header", 108, 4, 0, BI_RGB, 16, 108 + 64, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> dib = PackedDib(c.header, c.bits, c.used, c.compression, 1024);
        for (UINT i = 0; i < c.colours && c.header == 40; ++i) {
            // An RGBQUAD is ordered blue, green, red, so entry 1 is blue 1, green 2, red 254;
            // three different values reveal a swapped channel in the palette.
            RGBQUAD q{static_cast<BYTE>(i), static_cast<BYTE>(i * 2), static_cast<BYTE>(255 - i), 0};
            std::memcpy(dib.data() + 40 + 4 * i, &q, 4);
        }
        EXPECT_EQ(GetDIBColorCount(dib.data()), c.colours);
        EXPECT_EQ(static_cast<const std::uint8_t*>(GetDIBBits(dib.data())) - dib.data(), static_cast<std::ptrdiff_t>(c.bitsAt));
        HPALETTE palette = CreateDIBPalette(dib.data());
        if (c.paletteEntries == 0) {
            EXPECT_EQ(palette, nullptr);
            continue;
        }
        ASSERT_NE(palette, nullptr);
        // Asking for more than 256 entries lets an oversized palette show up in the returned
        // count.
        std::vector<PALETTEENTRY> entries(300);
        ASSERT_EQ(GetPaletteEntries(palette, 0, 300, entries.data()), static_cast<UINT>(c.paletteEntries));
        // Without a table, the index itself encodes the colour: 0xC5 is binary 11 000 101, giving
        // blue 3 * 64 = 192, green 0 and red 5 * 32 = 160.
        if (c.colours > 0) {
            EXPECT_EQ(entries[1].peRed, 255 - 1) << "the table's colours";
            EXPECT_EQ(entries[1].peGreen, 2);
            EXPECT_EQ(entries[1].peBlue, 1);
        } else {
            // Eight red levels, eight green levels, four blue levels.
            EXPECT_EQ(entries[0xC5].peRed, (0xC5 & 7) * 32);
            EXPECT_EQ(entries[0xC5].peGreen, ((0xC5 >> 3) & 7) * 32);
            EXPECT_EQ(entries[0xC5].peBlue, (0xC5 >> 6) * 64);
        }
        DeleteObject(palette);
    }
}

TEST(UiHelpers, TextWidthAndAnsiCopies) {
    HDC dc = CreateCompatibleDC(nullptr);
    const int one = GetTextWidth(dc, L"abc");
    EXPECT_GT(one, 0);
    EXPECT_GT(GetTextWidth(dc, L"abcabc"), one);
    std::vector<wchar_t> endless(300, L'a');
    EXPECT_EQ(GetTextWidth(dc, endless.data()), 0) << "no terminator within 260 characters";
    DeleteDC(dc);

    EXPECT_EQ(WideToAnsiAlloc(nullptr), nullptr);
    // The handle is read directly as a pointer, so the memory has to be fixed rather than movable;
    // the caller frees it with GlobalFree.
    HGLOBAL copy = WideToAnsiAlloc(L"KV470 Studio");
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(static_cast<const char*>(copy), "KV470 Studio");
    GlobalFree(copy);
}

TEST(UiHelpers, TruncateStringKeepsWholeCharacters) {
    struct Case { const wchar_t* text; int maximum; const wchar_t* expected; };
    // The maximum counts UTF-16 units without the terminator. In the third case a cut after 3
    // units would leave half a surrogate pair, so 2 remain; in the fourth the pair ends exactly at
    // the limit and stays.
    const Case cases[] = {
        {L"abc", 5, L"abc"},
        {L"abcdef", 3, L"abc"},
        {L"ab\xD83D\xDE00", 3, L"ab"},           // the pair at the cut goes whole
        {L"a\xD83D\xDE00z", 3, L"a\xD83D\xDE00"},
        {L"abc", 0, L""},
    };
    for (const Case& c : cases) {
        wchar_t buffer[16] = {};
        wcscpy(buffer, c.text);
        EXPECT_EQ(TruncateStringW(buffer, 16, c.maximum), 0);
        EXPECT_STREQ(buffer, c.expected) << c.maximum;
    }
}

// The popup has no frame and is not shown, so its window rectangle is exactly the size given. The
// owner is the only link from a window to its parent that the placement helper can follow.
HWND Popup(HWND owner, int x, int y, int width, int height) {
    return CreateWindowExW(0, L"STATIC", L"", WS_POPUP, x, y, width, height, owner, nullptr, GetModuleHandleW(nullptr), nullptr);
}

TEST(UiHelpers, PlaceBesideParentOnTheSideWithRoom) {
    RECT screen{};
    GetWindowRect(GetDesktopWindow(), &screen);
    struct Case { const char* what; int parentX; int storedSide; int side; };
    // Side 0 is right and 1 is left. The first two cases store the side without room, so the
    // helper must write the other one back; in the last two the parent is centred and the stored
    // side must survive.
    const Case cases[] = {
        {"parent at the left edge: right", 0, 1, 0},
        {"parent at the right edge: left", screen.right - 300, 0, 1},
        {"room on both sides: the stored side (left)", screen.right / 2 - 150, 1, 1},
        {"room on both sides: the stored side (right)", screen.right / 2 - 150, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HWND parent = Popup(nullptr, c.parentX, 100, 300, 400);
        ASSERT_NE(parent, nullptr);
        HWND window = Popup(parent, 10, 10, 200, 50);
        ASSERT_NE(window, nullptr);
        int side = c.storedSide;
        PlaceBesideParent(window, &side);
        EXPECT_EQ(side, c.side);
        RECT p{}, w{};
        GetWindowRect(parent, &p);
        GetWindowRect(window, &w);
        EXPECT_EQ(w.right - w.left, 200) << "its own width";
        EXPECT_EQ(w.top, p.top);
        EXPECT_EQ(w.bottom - w.top, p.bottom - p.top) << "the parent's height";
        // Touching the parent or leaving a gap of up to 10 pixels both pass, but overlapping it
        // does not.
        if (c.side == 0) {
            EXPECT_GE(w.left, p.right);
            EXPECT_LE(w.left - p.right, 10);
        } else {
            EXPECT_LE(w.right, p.left);
            EXPECT_GE(w.right, p.left - 10);
        }
        // The owned window goes first, because destroying its owner would destroy it too and leave
        // a stale handle.
        DestroyWindow(window);
        DestroyWindow(parent);
    }
}

}  // namespace
}  // namespace kv::driversystem

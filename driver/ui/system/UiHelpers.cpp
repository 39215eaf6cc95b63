#include "driver/ui/system/UiHelpers.h"

#include <cstring>
#include <cwchar>
#include <vector>

#include "driver/ui/engine/CData.h"
#include "driver/ui/system/CsrPrinterName.h"
#include "platform/handles.h"

namespace kv::driversystem {

namespace {

// A memory DC with a bitmap selected, both freed (the bitmap deselected first) when it goes.
class MemoryBitmapDC {
public:
    MemoryBitmapDC(HDC compatible, HBITMAP bitmap)
        : bitmap_(bitmap), dc_(CreateCompatibleDC(compatible)), selected_(dc_.get(), bitmap_.get()) {}
    HDC get() const { return dc_.get(); }
    bool ok() const { return dc_ && bitmap_ && selected_; }

private:
    // Declared in this order so that the selection goes first, then the DC, then the bitmap.
    platform::UniqueBitmap bitmap_;
    platform::UniqueDC dc_;
    platform::SelectedObject selected_;
};

const BITMAPINFOHEADER* Header(const void* dib) { return static_cast<const BITMAPINFOHEADER*>(dib); }

}  // namespace

void PlaceBesideParent(HWND window, int* side) {
    HWND parent = GetParent(window);
    if (!window || !parent || !side) return;
    RECT self{}, owner{}, area{};
    GetWindowRect(window, &self);
    GetWindowRect(parent, &owner);
    GetWindowRect(GetDesktopWindow(), &area);
    if (HWND foreground = GetForegroundWindow()) {
        MONITORINFO info{};
        info.cbSize = sizeof info;
        if (GetMonitorInfoW(MonitorFromWindow(foreground, MONITOR_DEFAULTTONEAREST), &info) &&
            !(info.dwFlags & MONITORINFOF_PRIMARY))
            area = info.rcWork;
    }
    OSVERSIONINFOW version{};
    version.dwOSVersionInfoSize = sizeof version;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
    const bool vista = GetVersionExW(&version) && version.dwMajorVersion >= 6;
#pragma GCC diagnostic pop
    const int padding = vista && GetSystemMetrics(92 /* SM_CXPADDEDBORDER */) == 0 ? 5 : 0;
    const int width = self.right - self.left;
    const int needed = width + 2 * padding;
    const bool roomLeft = needed <= owner.left - area.left - padding;
    const bool roomRight = needed <= area.right - owner.right - padding;
    if (!roomLeft) *side = 0;
    else if (!roomRight) *side = 1;
    const int x = *side == 0 ? owner.right + 2 * padding : owner.left - needed;
    const int top = owner.top, height = owner.bottom - owner.top;
    if (x != self.left || top != self.top || height != self.bottom - self.top) MoveWindow(window, x, top, width, height, TRUE);
}

void GetPrinterShortName(wchar_t* out, std::size_t size, driverui::CData* settings) {
    if (!out || size == 0 || !settings || !settings->GetPrinterHandle() || !settings->GetPrinterName()[0]) return;
    const auto* name = reinterpret_cast<const wchar_t*>(settings->GetPrinterName());
    HANDLE printer = settings->GetPrinterHandle();
    DWORD bytes = 0;
    const DWORD rc = GetCsrPrinterName(printer, name, nullptr, &bytes);
    const std::size_t limit = std::min<std::size_t>(size, 32);
    // Not of the shared form, or an unlikely long answer: the printer name itself.
    if (rc == ERROR_INVALID_DATA || bytes >= 1024) {
        lstrcpynW(out, name, static_cast<int>(limit));
        return;
    }
    if (rc != ERROR_MORE_DATA) return;
    std::vector<wchar_t> display(bytes / sizeof(wchar_t) + 2, 0);
    DWORD room = static_cast<DWORD>(display.size() * sizeof(wchar_t));
    if (GetCsrPrinterName(printer, name, display.data(), &room) == 0) lstrcpynW(out, display.data(), static_cast<int>(limit));
}

void DrawTransparent(HDC target, int x, int y, HDC source, int width, int height, COLORREF transparent) {
    POINT extent{width, height};
    DPtoLP(source, &extent, 1);
    const int w = extent.x, h = extent.y;
    MemoryBitmapDC save(target, CreateCompatibleBitmap(target, w, h));
    MemoryBitmapDC scratch(target, CreateCompatibleBitmap(target, w, h));
    MemoryBitmapDC mask(target, CreateBitmap(w, h, 1, 1, nullptr));
    MemoryBitmapDC inverse(target, CreateBitmap(w, h, 1, 1, nullptr));
    if (!save.ok() || !scratch.ok() || !mask.ok() || !inverse.ok()) return;
    SetMapMode(source, GetMapMode(target));
    BitBlt(save.get(), 0, 0, w, h, source, 0, 0, SRCCOPY);
    const COLORREF background = SetBkColor(source, transparent);
    BitBlt(mask.get(), 0, 0, w, h, source, 0, 0, SRCCOPY);
    SetBkColor(source, background);
    BitBlt(inverse.get(), 0, 0, w, h, mask.get(), 0, 0, NOTSRCCOPY);
    BitBlt(scratch.get(), 0, 0, w, h, target, x, y, SRCCOPY);
    BitBlt(scratch.get(), 0, 0, w, h, mask.get(), 0, 0, SRCAND);
    BitBlt(source, 0, 0, w, h, inverse.get(), 0, 0, SRCAND);
    BitBlt(scratch.get(), 0, 0, w, h, source, 0, 0, SRCPAINT);
    BitBlt(target, x, y, w, h, scratch.get(), 0, 0, SRCCOPY);
    BitBlt(source, 0, 0, w, h, save.get(), 0, 0, SRCCOPY);
}

void DrawBitmap(HDC target, HBITMAP bitmap, int x, int y, COLORREF transparent) {
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return;
    const platform::UniqueDC source(CreateCompatibleDC(target));
    if (!source) return;
    const platform::SelectedObject selected(source.get(), bitmap);
    DrawTransparent(target, x, y, source.get(), info.bmWidth, info.bmHeight, transparent);
}

void DrawBitmapOnColor(HDC target, HBITMAP bitmap, int x, int y, int width, int height, COLORREF transparent,
                       COLORREF background) {
    BITMAP info{};
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return;
    MemoryBitmapDC canvas(target, CreateCompatibleBitmap(target, info.bmWidth, info.bmHeight));
    if (!canvas.ok()) return;
    RECT all{0, 0, info.bmWidth, info.bmHeight};
    if (const platform::UniqueBrush brush{CreateSolidBrush(background)}) FillRect(canvas.get(), &all, brush.get());
    DrawBitmap(canvas.get(), bitmap, 0, 0, transparent);
    StretchBlt(target, x, y, width, height, canvas.get(), 0, 0, info.bmWidth, info.bmHeight, SRCCOPY);
}

void DrawDottedUnderline(const DRAWITEMSTRUCT* item) {
    if (!item) return;
    const platform::UniquePen pen(CreatePen(PS_DOT, 1, RGB(0, 0, 0)));
    if (!pen) return;
    const platform::SelectedObject selected(item->hDC, pen.get());
    const int y = item->rcItem.bottom - 1;
    MoveToEx(item->hDC, 0, y, nullptr);
    LineTo(item->hDC, item->rcItem.right, y);
}

void GetControlFontHeight(HWND dialog, MEASUREITEMSTRUCT* item) {
    if (!item) return;
    HWND control = GetDlgItem(dialog, static_cast<int>(item->CtlID));
    const auto dc = platform::UniqueWindowDC::Get(control ? control : dialog);
    if (!dc) return;
    HFONT font = control ? reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)) : nullptr;
    const platform::SelectedObject selected(dc.get(), font ? static_cast<HGDIOBJ>(font) : GetStockObject(SYSTEM_FONT));
    TEXTMETRICW metrics{};
    if (GetTextMetricsW(dc.get(), &metrics)) item->itemHeight = static_cast<UINT>(metrics.tmHeight);
}

UINT GetDIBColorCount(const void* packedDib) {
    if (!packedDib) return 0;
    const BITMAPINFOHEADER* h = Header(packedDib);
    WORD bits;
    if (h->biSize == sizeof(BITMAPCOREHEADER)) {
        bits = static_cast<const BITMAPCOREHEADER*>(packedDib)->bcBitCount;
    } else {
        if (h->biClrUsed != 0) return h->biClrUsed;
        bits = h->biBitCount;
    }
    switch (bits) {
    case 1: return 2;
    case 4: return 16;
    case 8: return 256;
    default: return 0;
    }
}

const void* GetDIBBits(const void* packedDib) {
    if (!packedDib) return nullptr;
    const BITMAPINFOHEADER* h = Header(packedDib);
    const auto* base = static_cast<const std::uint8_t*>(packedDib);
    if (h->biSize == sizeof(BITMAPINFOHEADER) && h->biCompression == BI_BITFIELDS &&
        (h->biBitCount == 16 || h->biBitCount == 32))
        return base + h->biSize + 3 * sizeof(DWORD);
    const std::size_t entry = h->biSize == sizeof(BITMAPCOREHEADER) ? sizeof(RGBTRIPLE) : sizeof(RGBQUAD);
    return base + h->biSize + GetDIBColorCount(packedDib) * entry;
}

HPALETTE CreateDIBPalette(const void* packedDib) {
    if (!packedDib || Header(packedDib)->biSize != sizeof(BITMAPINFOHEADER)) return nullptr;
    const BITMAPINFOHEADER* h = Header(packedDib);
    const UINT colours = GetDIBColorCount(packedDib);
    const UINT entries = colours > 0 ? colours : (h->biBitCount >= 16 ? 256 : 0);
    if (entries == 0) return nullptr;
    HGLOBAL block = GlobalAlloc(GHND, sizeof(LOGPALETTE) + entries * sizeof(PALETTEENTRY));
    if (!block) return nullptr;
    auto* palette = static_cast<LOGPALETTE*>(GlobalLock(block));
    HPALETTE result = nullptr;
    if (palette) {
        palette->palVersion = 0x300;
        palette->palNumEntries = static_cast<WORD>(entries);
        const auto* table = reinterpret_cast<const RGBQUAD*>(reinterpret_cast<const std::uint8_t*>(packedDib) + h->biSize);
        for (UINT i = 0; i < entries; ++i) {
            PALETTEENTRY& e = palette->palPalEntry[i];
            if (colours > 0) {
                e.peRed = table[i].rgbRed;
                e.peGreen = table[i].rgbGreen;
                e.peBlue = table[i].rgbBlue;
            } else {
                e.peRed = static_cast<BYTE>((i & 7) * 32);
                e.peGreen = static_cast<BYTE>(((i >> 3) & 7) * 32);
                e.peBlue = static_cast<BYTE>((i >> 6) * 64);
            }
            e.peFlags = 0;
        }
        result = CreatePalette(palette);
        GlobalUnlock(block);
    }
    GlobalFree(block);
    return result;
}

BOOL ShowDlgItem(HWND dialog, int id, BOOL show) {
    HWND control = GetDlgItem(dialog, id);
    EnableWindow(control, show);
    return ShowWindow(control, show ? SW_SHOW : SW_HIDE);
}

int GetTextWidth(HDC dc, const wchar_t* text) {
    if (!dc || !text) return 0;
    const std::size_t length = wcsnlen(text, MAX_PATH);
    if (length >= MAX_PATH) return 0;  // no terminator within 260 characters: nothing measured
    SIZE extent{};
    if (!GetTextExtentPoint32W(dc, text, static_cast<int>(length), &extent)) return 0;
    return extent.cx;
}

HGLOBAL WideToAnsiAlloc(const wchar_t* text) {
    if (!text) return nullptr;
    const int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (bytes <= 0) return nullptr;
    HGLOBAL block = GlobalAlloc(GPTR, static_cast<SIZE_T>(bytes));
    if (!block) return nullptr;
    if (WideCharToMultiByte(CP_ACP, 0, text, -1, static_cast<char*>(block), bytes, nullptr, nullptr) <= 0) {
        GlobalFree(block);
        return nullptr;
    }
    return block;
}

int TruncateStringW(wchar_t* text, std::size_t bufferChars, int maximum) {
    if (!text || bufferChars == 0 || maximum < 0) return 0;
    std::size_t length = wcsnlen(text, bufferChars);
    // One character back at a time; a surrogate pair (CharPrevW steps one code unit under some
    // systems) goes as a whole.
    while (length > static_cast<std::size_t>(maximum)) {
        std::size_t cut = length - 1;
        if (cut > 0 && IS_LOW_SURROGATE(text[cut]) && IS_HIGH_SURROGATE(text[cut - 1])) --cut;
        text[cut] = 0;
        length = cut;
    }
    return 0;
}

}  // namespace kv::driversystem

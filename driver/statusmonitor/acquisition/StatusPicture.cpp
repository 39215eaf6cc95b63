#include "driver/statusmonitor/acquisition/StatusPicture.h"

#include "driver/statusmonitor/interface/StmContext.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// The module this code is linked into (the status module's own resources).
HMODULE OwnModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&OwnModule), &module);
    return module;
}

struct PackedBitmap {
    const BITMAPINFO* info = nullptr;
    const void* bits = nullptr;
    int width = 0;
    int height = 0;
    int bitCount = 0;
    int colours = 0;  // entries of the colour table
    bool core = false;
};

// The bitmap resource's header, colour table and bits; false when it is missing or short.
bool ReadBitmap(HMODULE module, int32_t id, PackedBitmap& out) {
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), reinterpret_cast<LPCWSTR>(RT_BITMAP));
    if (found == nullptr) return false;
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const auto* bytes = static_cast<const uint8_t*>(loaded ? LockResource(loaded) : nullptr);
    if (bytes == nullptr || size < sizeof(BITMAPCOREHEADER)) return false;
    DWORD headerSize = 0;
    std::memcpy(&headerSize, bytes, 4);
    size_t entry = 4;
    if (headerSize == sizeof(BITMAPCOREHEADER)) {
        const auto* core = reinterpret_cast<const BITMAPCOREHEADER*>(bytes);
        out.width = core->bcWidth;
        out.height = core->bcHeight;
        out.bitCount = core->bcBitCount;
        out.colours = out.bitCount <= 8 ? (1 << out.bitCount) : 0;
        out.core = true;
        entry = 3;
    } else if (headerSize >= sizeof(BITMAPINFOHEADER) && size >= headerSize) {
        const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(bytes);
        out.width = info->biWidth;
        out.height = info->biHeight < 0 ? -info->biHeight : info->biHeight;
        out.bitCount = info->biBitCount;
        out.colours = info->biClrUsed != 0 ? static_cast<int>(info->biClrUsed)
                                           : (out.bitCount <= 8 ? (1 << out.bitCount) : 0);
        if (out.bitCount == 24) out.colours = 0;
    } else {
        return false;
    }
    const size_t offset = headerSize + entry * static_cast<size_t>(out.colours);
    if (offset > size || out.width <= 0 || out.height <= 0) return false;
    out.info = reinterpret_cast<const BITMAPINFO*>(bytes);
    out.bits = bytes + offset;
    return true;
}

// A 256-entry logical palette of the bitmap's colour table.
HPALETTE BuildPalette(const PackedBitmap& bmp) {
    struct {
        WORD version;
        WORD count;
        PALETTEENTRY entries[256];
    } block{};
    block.version = 0x300;
    block.count = 256;
    const auto* table = reinterpret_cast<const uint8_t*>(bmp.info) + (bmp.core ? sizeof(BITMAPCOREHEADER)
                                                                                : bmp.info->bmiHeader.biSize);
    const size_t step = bmp.core ? 3 : 4;
    for (int i = 0; i < 256 && i < bmp.colours; ++i) {
        block.entries[i].peBlue = table[i * step];
        block.entries[i].peGreen = table[i * step + 1];
        block.entries[i].peRed = table[i * step + 2];
    }
    return CreatePalette(reinterpret_cast<const LOGPALETTE*>(&block));
}

}  // namespace

CStatusPicture::~CStatusPicture() {
    if (m_hWnd != nullptr && m_nTimerId != 0) ::KillTimer(m_hWnd, m_nTimerId);
    if (m_hWnd != nullptr && m_pPrevProc != nullptr &&
        reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == &CStatusPicture::WindowProc) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pPrevProc));
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    }
    if (m_hIcon != nullptr) DestroyIcon(m_hIcon);
}

void CStatusPicture::Attach(HWND window, bool transparent) {
    if (window != nullptr) m_hWnd = window;
    m_bTransparent = transparent;
    if (m_hWnd == nullptr) return;
    SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_pPrevProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CStatusPicture::WindowProc)));
}

HMODULE CStatusPicture::ResourceModule() const {
    if (m_hResource != nullptr) return m_hResource;
    const CStmContext& context = StmContext();
    if (context.bitmapModule != nullptr) return static_cast<HMODULE>(context.bitmapModule);
    if (context.uiResourceModule != nullptr) return static_cast<HMODULE>(context.uiResourceModule);
    return OwnModule();
}

void CStatusPicture::StartTimer() {
    if (m_hWnd != nullptr && m_nTimerId == 0) m_nTimerId = ::SetTimer(m_hWnd, kStatusPictureTimer, m_nInterval, nullptr);
}

void CStatusPicture::KillTimer() {
    if (m_hWnd != nullptr && m_nTimerId != 0) ::KillTimer(m_hWnd, m_nTimerId);
    m_nTimerId = 0;
}

int CStatusPicture::SetImage(int32_t imageId) {
    if (imageId != m_nImageId) {
        m_nImageId = imageId;
        if (m_hWnd != nullptr) InvalidateRect(m_hWnd, nullptr, TRUE);
    }
    return 1;
}

int CStatusPicture::SetFrames(int32_t count, const int32_t* imageIds) {
    if (imageIds == nullptr) return 0;
    KillTimer();
    m_frames.clear();
    m_nFrameIndex = 0;
    if (count <= 0) return 1;  // nothing to show: the current image stays, no timer
    if (count == 1) return SetImage(imageIds[0]);
    m_frames.assign(imageIds, imageIds + count);
    SetImage(m_frames[0]);
    StartTimer();
    return 1;
}

void CStatusPicture::SetOverlay(const StatusPictureOverlay* overlay) {
    m_overlay = overlay ? *overlay : StatusPictureOverlay{};
    if (m_overlay.blink == 0) {
        if (m_frames.empty() && !m_bIconBlink) KillTimer();
        m_bOverlayVisible = m_overlay.iconId != 0;
        if (m_hWnd != nullptr) InvalidateRect(m_hWnd, nullptr, TRUE);
    } else {
        StartTimer();
    }
}

void CStatusPicture::StopAnimation() {
    KillTimer();
    m_frames.clear();
    m_nFrameIndex = 0;
}

void CStatusPicture::SetIcon(HICON icon, bool blink) {
    if (m_hIcon != nullptr && m_hIcon != icon) DestroyIcon(m_hIcon);
    m_hIcon = icon;
    m_bIconBlink = blink;
    m_bIconVisible = icon != nullptr;
    if (blink) StartTimer();
    if (m_hWnd != nullptr) InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CStatusPicture::OnTimer() {
    bool changed = false;
    if (m_overlay.iconId != 0 && m_overlay.blink != 0) {
        m_bOverlayVisible = !m_bOverlayVisible;
        changed = true;
    }
    if (!m_frames.empty()) {
        m_nFrameIndex = (m_nFrameIndex + 1) % m_frames.size();
        m_nImageId = m_frames[m_nFrameIndex];
        changed = true;
    }
    if (m_bIconBlink) {
        m_bIconVisible = !m_bIconVisible;
        changed = true;
    }
    if (changed && m_hWnd != nullptr) InvalidateRect(m_hWnd, nullptr, TRUE);
}

void CStatusPicture::TransparentDraw(HDC dc, HDC source, int width, int height) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    HBRUSH face = m_hBackground ? nullptr : GetSysColorBrush(COLOR_BTNFACE);
    FillRect(dc, &client, m_hBackground ? m_hBackground : face);
    HDC image = CreateCompatibleDC(dc);
    HBITMAP imageBitmap = CreateCompatibleBitmap(dc, width, height);
    HGDIOBJ oldImage = SelectObject(image, imageBitmap);
    const RECT all{0, 0, width, height};
    HBRUSH magenta = CreateSolidBrush(RGB(255, 0, 255));
    FillRect(image, &all, magenta);
    DeleteObject(magenta);
    BitBlt(image, 0, 0, width, height, source, 0, 0, SRCCOPY);
    HDC maskDc = CreateCompatibleDC(dc);
    HBITMAP mask = CreateBitmap(width, height, 1, 1, nullptr);
    HGDIOBJ oldMask = SelectObject(maskDc, mask);
    const COLORREF oldBack = SetBkColor(image, RGB(255, 0, 255));
    BitBlt(maskDc, 0, 0, width, height, image, 0, 0, SRCCOPY);  // magenta white, the rest black
    SetBkColor(image, oldBack);
    SelectObject(maskDc, oldMask);
    // Where the mask is 1 (magenta) the window stays, elsewhere the image is copied.
    if (!MaskBlt(dc, 0, 0, width, height, image, 0, 0, mask, 0, 0, 0xCCAA0020)) {
        SelectObject(maskDc, mask);
        HDC copy = CreateCompatibleDC(dc);
        HBITMAP copyBitmap = CreateCompatibleBitmap(dc, width, height);
        HGDIOBJ oldCopy = SelectObject(copy, copyBitmap);
        BitBlt(copy, 0, 0, width, height, dc, 0, 0, SRCCOPY);
        BitBlt(copy, 0, 0, width, height, maskDc, 0, 0, SRCAND);
        BitBlt(image, 0, 0, width, height, maskDc, 0, 0, 0x00220326);
        BitBlt(copy, 0, 0, width, height, image, 0, 0, SRCPAINT);
        BitBlt(dc, 0, 0, width, height, copy, 0, 0, SRCCOPY);
        SelectObject(copy, oldCopy);
        DeleteObject(copyBitmap);
        DeleteDC(copy);
        SelectObject(maskDc, oldMask);
    }
    DeleteObject(mask);
    DeleteDC(maskDc);
    SelectObject(image, oldImage);
    DeleteObject(imageBitmap);
    DeleteDC(image);
}

void CStatusPicture::Paint(HDC dc) {
    const HMODULE module = ResourceModule();
    PackedBitmap bmp;
    if (module == nullptr || !ReadBitmap(module, m_nImageId, bmp)) return;
    HPALETTE palette = nullptr;
    if (bmp.colours == 256 || bmp.bitCount == 8) {
        const int depth = GetDeviceCaps(dc, BITSPIXEL);
        if (depth >= 5 && depth <= 8 && (GetDeviceCaps(dc, RASTERCAPS) & RC_PALETTE) != 0) palette = BuildPalette(bmp);
    }
    // The client area takes the bitmap's size.
    RECT client{};
    GetClientRect(m_hWnd, &client);
    if (client.right != bmp.width || client.bottom != bmp.height) {
        RECT want{0, 0, bmp.width, bmp.height};
        AdjustWindowRectEx(&want, static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)), FALSE,
                           static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)));
        SetWindowPos(m_hWnd, nullptr, 0, 0, want.right - want.left, want.bottom - want.top,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
    }
    HPALETTE oldPalette = nullptr;
    if (palette != nullptr) {
        oldPalette = SelectPalette(dc, palette, FALSE);
        RealizePalette(dc);
    }
    HBITMAP device = CreateDIBitmap(dc, &bmp.info->bmiHeader, CBM_INIT, bmp.bits, bmp.info, DIB_RGB_COLORS);
    if (device != nullptr) {
        const int width = m_nWidth > 0 ? m_nWidth : bmp.width;
        const int height = m_nHeight > 0 ? m_nHeight : bmp.height;
        HDC memory = CreateCompatibleDC(dc);
        HGDIOBJ old = SelectObject(memory, device);
        if (m_bTransparent) TransparentDraw(dc, memory, width, height);
        else BitBlt(dc, 0, 0, width, height, memory, 0, 0, SRCCOPY);
        SelectObject(memory, old);
        DeleteDC(memory);
        DeleteObject(device);
    }
    if (palette != nullptr) {
        SelectPalette(dc, oldPalette, FALSE);
        DeleteObject(palette);
    }
    if (m_bIconVisible && m_bIconBlink && m_hIcon != nullptr) DrawIconEx(dc, 0, 0, m_hIcon, 0, 0, 0, nullptr, DI_NORMAL);
    if (m_bOverlayVisible && m_overlay.iconId != 0) {
        HICON overlay = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(m_overlay.iconId), IMAGE_ICON,
                                                      m_overlay.width, m_overlay.height, 0));
        if (overlay != nullptr) {
            DrawIconEx(dc, m_overlay.x, m_overlay.y, overlay, m_overlay.width, m_overlay.height, 0, nullptr, DI_NORMAL);
            DestroyIcon(overlay);
        }
    }
}

LRESULT CALLBACK CStatusPicture::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CStatusPicture*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        self->Paint(dc);
        EndPaint(hwnd, &ps);
    } else if (message == WM_TIMER && wParam == kStatusPictureTimer) {
        self->OnTimer();
    }
    return CallWindowProcW(self->m_pPrevProc, hwnd, message, wParam, lParam);
}

CLevelBar::CLevelBar() : barColor(GetSysColor(COLOR_WINDOWTEXT)), backColor(GetSysColor(COLOR_WINDOW)) {}

CLevelBar::~CLevelBar() {
    if (m_hWnd != nullptr && m_pPrevProc != nullptr &&
        reinterpret_cast<WNDPROC>(GetWindowLongPtrW(m_hWnd, GWLP_WNDPROC)) == &CLevelBar::WindowProc) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pPrevProc));
        SetWindowLongPtrW(m_hWnd, GWLP_USERDATA, 0);
    }
}

void CLevelBar::Attach(HWND window) {
    m_hWnd = window;
    if (window == nullptr) return;
    GetClientRect(window, &m_rcClient);
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_pPrevProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CLevelBar::WindowProc)));
}

void CLevelBar::Update(bool repaint) {
    if (m_hWnd != nullptr) GetClientRect(m_hWnd, &m_rcClient);
    const RECT& c = m_rcClient;
    int s = 0, t = 0;
    switch (direction) {
    case 1: s = c.top, t = c.bottom - 1; break;
    case 2: s = c.right - 1, t = c.left; break;
    case 3: s = c.bottom - 1, t = c.top; break;
    default: s = c.left, t = c.right - 1; break;
    }
    int f = std::min(position, maximum);
    m_bEmpty = f <= minimum;
    if (m_bEmpty) f = minimum;
    const long long span = static_cast<long long>(maximum) - minimum;
    const int e = span > 0 ? static_cast<int>(s + (static_cast<long long>(f) - minimum) * (t - s) / span) : s;
    m_rcBar = c;
    m_rcRest = c;
    switch (direction) {
    case 1: m_rcBar.bottom = m_rcRest.top = e + 1; break;
    case 2: m_rcBar.left = m_rcRest.right = e; break;
    case 3: m_rcBar.top = m_rcRest.bottom = e; break;
    default: m_rcBar.right = m_rcRest.left = e + 1; break;
    }
    if (repaint && m_hWnd != nullptr) InvalidateRect(m_hWnd, nullptr, FALSE);
}

void CLevelBar::OnPaint(HDC dc) {
    RECT client{};
    GetClientRect(m_hWnd, &client);
    if (!EqualRect(&client, &m_rcClient)) {
        m_rcClient = client;
        Update(false);
    }
    auto fill = [dc](const RECT& r, COLORREF colour) {
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &r, brush);
        DeleteObject(brush);
    };
    if (m_bEmpty) {
        fill(m_rcClient, backColor);
    } else {
        fill(m_rcRest, backColor);
        fill(m_rcBar, barColor);
    }
}

void CLevelBar::OnSize() {
    GetClientRect(m_hWnd, &m_rcClient);
    Update(true);
}

LRESULT CALLBACK CLevelBar::WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<CLevelBar*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(hwnd, message, wParam, lParam);
    if (message == WM_SIZE) {
        self->OnSize();
    } else if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        CallWindowProcW(self->m_pPrevProc, hwnd, message, wParam, lParam);
        self->OnPaint(dc);
        EndPaint(hwnd, &ps);
        return 0;
    }
    CallWindowProcW(self->m_pPrevProc, hwnd, message, wParam, lParam);
    return 0;
}
